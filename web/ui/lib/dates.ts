// Calendar arithmetic on ISO dates (UTC-based so that no local time-zone shift creeps in).

const pad = (n: number, w = 2) => String(n).padStart(w, '0');

export function isoOf(y: number, m: number, d: number): string {
  return `${pad(y, 4)}-${pad(m)}-${pad(d)}`;
}

export function parts(iso: string): [number, number, number] {
  const [y, m, d] = iso.split('-').map(Number);
  return [y ?? 1970, m ?? 1, d ?? 1];
}

function utc(iso: string): Date {
  const [y, m, d] = parts(iso);
  const dt = new Date(Date.UTC(2000, m - 1, d));
  dt.setUTCFullYear(y);
  return dt;
}

function fromUtc(dt: Date): string {
  return isoOf(dt.getUTCFullYear(), dt.getUTCMonth() + 1, dt.getUTCDate());
}

export function daysInMonth(y: number, m: number): number {
  const dt = new Date(Date.UTC(2000, m, 0));
  dt.setUTCFullYear(y, m, 0);
  return dt.getUTCDate();
}

export function addDaysIso(iso: string, n: number): string {
  const dt = utc(iso);
  dt.setUTCDate(dt.getUTCDate() + n);
  return fromUtc(dt);
}

/** Moves by whole months, keeping the day where possible (else the last day of the month). */
export function addMonthsIso(iso: string, n: number): string {
  const [y, m, d] = parts(iso);
  const total = y * 12 + (m - 1) + n;
  const ny = Math.floor(total / 12);
  const nm = (total % 12) + 1;
  return isoOf(ny, nm, Math.min(d, daysInMonth(ny, nm)));
}

/** Monday = 0 … Sunday = 6. */
export function weekdayIndex(iso: string): number {
  return (utc(iso).getUTCDay() + 6) % 7;
}

export function todayIso(now: Date = new Date()): string {
  return isoOf(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** The 42 days of a six-week grid that starts on the Monday on or before the first of the month. */
export function monthGrid(y: number, m: number): string[] {
  const first = isoOf(y, m, 1);
  const start = addDaysIso(first, -weekdayIndex(first));
  return Array.from({ length: 42 }, (_, i) => addDaysIso(start, i));
}

export function clampIso(iso: string, min?: string | null, max?: string | null): string {
  if (min && iso < min) return min;
  if (max && iso > max) return max;
  return iso;
}

export function inLimits(iso: string, min?: string | null, max?: string | null): boolean {
  return !(min && iso < min) && !(max && iso > max);
}

/** "17.10.2026" for an ISO date. */
export function germanDate(iso: string): string {
  const [y, m, d] = parts(iso);
  return `${pad(d)}.${pad(m)}.${pad(y, 4)}`;
}

const monthFmt = new Intl.DateTimeFormat('de-DE', { month: 'long', timeZone: 'UTC' });
const monthShortFmt = new Intl.DateTimeFormat('de-DE', { month: 'short', timeZone: 'UTC' });
const weekdayFmt = new Intl.DateTimeFormat('de-DE', { weekday: 'short', timeZone: 'UTC' });
const weekdayLongFmt = new Intl.DateTimeFormat('de-DE', { weekday: 'long', timeZone: 'UTC' });
const longDateFmt = new Intl.DateTimeFormat('de-DE', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });

export const MONTH_NAMES = Array.from({ length: 12 }, (_, i) => monthFmt.format(new Date(Date.UTC(2026, i, 1))));
export const MONTH_SHORT = Array.from({ length: 12 }, (_, i) => monthShortFmt.format(new Date(Date.UTC(2026, i, 1))).replace(/\.$/, ''));
// 5 January 2026 is a Monday.
export const WEEKDAY_SHORT = Array.from({ length: 7 }, (_, i) => weekdayFmt.format(new Date(Date.UTC(2026, 0, 5 + i))).replace(/\.$/, ''));
export const WEEKDAY_LONG = Array.from({ length: 7 }, (_, i) => weekdayLongFmt.format(new Date(Date.UTC(2026, 0, 5 + i))));

export function longGermanDate(iso: string): string {
  return longDateFmt.format(utc(iso));
}

/** "Oktober 2026" for "2026-10". */
export function germanMonth(month: string): string {
  const [y, m] = month.split('-').map(Number);
  return `${MONTH_NAMES[(m ?? 1) - 1]} ${y}`;
}

/** Time texts "HH:MM" ↔ minutes since midnight. */
export function toMinutes(time: string): number {
  const [h, m] = time.split(':').map(Number);
  return (h ?? 0) * 60 + (m ?? 0);
}
export function fromMinutes(total: number): string {
  return `${pad(Math.floor(total / 60))}:${pad(total % 60)}`;
}

/** The time slots of a list: every `step` minutes from `min` (rounded up to the step) to `max`. */
export function timeSlots(step = 15, min?: string | null, max?: string | null): string[] {
  const s = Math.min(720, Math.max(1, Math.round(step) || 15));
  const lo = Math.ceil(toMinutes(min || '00:00') / s) * s;
  const hi = toMinutes(max || '23:59');
  const out: string[] = [];
  for (let t = lo; t <= hi; t += s) out.push(fromMinutes(t));
  return out;
}

/** Index of the slot nearest to a time. */
export function nearestSlot(slots: string[], time: string): number {
  const t = toMinutes(time);
  let best = 0;
  slots.forEach((s, i) => {
    if (Math.abs(toMinutes(s) - t) < Math.abs(toMinutes(slots[best]!) - t)) best = i;
  });
  return best;
}
