// Strokes of the handwriting pad: points in the pad's own pixels, drawn onto a canvas.

export interface Point {
  x: number;
  y: number;
}
export type Stroke = Point[];

export const PEN_WIDTH = 3;
export const PAPER = '#ffffff';
export const INK = '#16181d';

/** "Handschrift-<YYYYMMDD>-<HHMMSS>.png" in local time. */
export function handwritingFileName(at: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `Handschrift-${at.getFullYear()}${p(at.getMonth() + 1)}${p(at.getDate())}-${p(at.getHours())}${p(at.getMinutes())}${p(at.getSeconds())}.png`;
}

/** Paper and ink regardless of the app's colours: the page goes to the reader as written on white. */
export function drawStrokes(ctx: CanvasRenderingContext2D, strokes: readonly Stroke[], width: number, height: number): void {
  ctx.fillStyle = PAPER;
  ctx.fillRect(0, 0, width, height);
  ctx.strokeStyle = INK;
  ctx.fillStyle = INK;
  ctx.lineWidth = PEN_WIDTH;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  for (const stroke of strokes) {
    if (stroke.length === 1) {
      ctx.beginPath();
      ctx.arc(stroke[0].x, stroke[0].y, PEN_WIDTH / 2, 0, Math.PI * 2);
      ctx.fill();
      continue;
    }
    ctx.beginPath();
    stroke.forEach((pt, i) => (i === 0 ? ctx.moveTo(pt.x, pt.y) : ctx.lineTo(pt.x, pt.y)));
    ctx.stroke();
  }
}
