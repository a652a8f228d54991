// Where an anchored panel goes: preferred side, flip when the other side has more room, clamp to view.

export type Side = 'bottom' | 'top' | 'left' | 'right';
export type Align = 'start' | 'end';
export type Placement = Side | `${Side}-${Align}`;

export interface Rect {
  top: number;
  left: number;
  width: number;
  height: number;
}
export interface Viewport {
  width: number;
  height: number;
  /** Offset of the visible viewport (pinch zoom, on-screen keyboard). */
  top?: number;
  left?: number;
}
export interface Placed {
  top: number;
  left: number;
  side: Side;
  maxHeight: number;
  maxWidth: number;
  minWidth?: number;
}

export const EDGE = 8;
export const MIN_HEIGHT = 120;
const OPPOSITE: Record<Side, Side> = { bottom: 'top', top: 'bottom', left: 'right', right: 'left' };

export function placePanel(
  anchor: Rect,
  panel: { width: number; height: number },
  vp: Viewport,
  placement: Placement = 'bottom-start',
  offset = 6,
  matchWidth = false,
): Placed {
  const [prefSide, align = 'start'] = placement.split('-') as [Side, Align?];
  const vt = vp.top ?? 0;
  const vl = vp.left ?? 0;
  const room: Record<Side, number> = {
    bottom: vt + vp.height - (anchor.top + anchor.height) - offset - EDGE,
    top: anchor.top - vt - offset - EDGE,
    right: vl + vp.width - (anchor.left + anchor.width) - offset - EDGE,
    left: anchor.left - vl - offset - EDGE,
  };
  const vertical = prefSide === 'bottom' || prefSide === 'top';
  const need = vertical ? panel.height : panel.width;
  let side = prefSide;
  if (need > room[prefSide] && room[OPPOSITE[prefSide]] > room[prefSide]) side = OPPOSITE[prefSide];

  const maxWidth = vp.width - 2 * EDGE;
  const minWidth = matchWidth ? Math.min(anchor.width, maxWidth) : undefined;
  const width = Math.min(Math.max(panel.width, minWidth ?? 0), maxWidth);
  const maxHeight = Math.max(MIN_HEIGHT, vertical ? room[side] : vp.height - 2 * EDGE);
  const height = Math.min(panel.height, maxHeight);

  let top: number;
  let left: number;
  if (vertical) {
    top = side === 'bottom' ? anchor.top + anchor.height + offset : anchor.top - offset - height;
    left = align === 'end' ? anchor.left + anchor.width - width : anchor.left;
  } else {
    left = side === 'right' ? anchor.left + anchor.width + offset : anchor.left - offset - width;
    top = align === 'end' ? anchor.top + anchor.height - height : anchor.top;
  }
  const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, Math.max(lo, hi)));
  left = clamp(left, vl + EDGE, vl + vp.width - EDGE - width);
  top = clamp(top, vt + EDGE, vt + vp.height - EDGE - height);
  return { top, left, side, maxHeight: vertical ? maxHeight : vp.height - 2 * EDGE, maxWidth, ...(minWidth !== undefined ? { minWidth } : {}) };
}
