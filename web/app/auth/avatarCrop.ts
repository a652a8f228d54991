/** The square crop of a profile picture: a 240 px frame, zoom 1 to 3, output 160 × 160. */
export const FRAME = 240;
export const OUTPUT = 160;
export const ZOOM_MIN = 1;
export const ZOOM_MAX = 3;
export const ZOOM_STEP = 0.05;
export const KEY_STEP = 8;

/** The image fills the frame with its shorter side, times the zoom. */
export function scaleFor(width: number, height: number, zoom: number): number {
  return (FRAME / Math.min(width, height)) * zoom;
}

/** How far the image may move on one axis before the frame shows an edge. */
export function maxOffset(side: number, scale: number): number {
  return Math.max(0, (side * scale - FRAME) / 2);
}

export function clampOffset(value: number, side: number, scale: number): number {
  const m = maxOffset(side, scale);
  return Math.min(m, Math.max(-m, value));
}

/** The square to cut out, in image pixels. */
export function cropRect(width: number, height: number, zoom: number, x: number, y: number): { sx: number; sy: number; size: number } {
  const scale = scaleFor(width, height, zoom);
  const size = FRAME / scale;
  const cx = width / 2 - x / scale;
  const cy = height / 2 - y / scale;
  return { sx: cx - size / 2, sy: cy - size / 2, size };
}
