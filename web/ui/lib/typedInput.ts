// Understanding typed dates, months and times: the rules are the domain core's; this adds the
// field texts and limit messages of the date and time fields.
import { parseTypedDate, parseTypedMonth, parseTypedTime } from '@quandel/core';
import { germanDate, germanMonth } from './dates';

export type DateMode = 'day' | 'month';

export const DATE_NOT_UNDERSTOOD = 'Das Datum verstehe ich nicht – z. B. 17.10.2026.';
export const MONTH_NOT_UNDERSTOOD = 'Den Monat verstehe ich nicht – z. B. 10.2026.';
export const TIME_NOT_UNDERSTOOD = 'Die Uhrzeit verstehe ich nicht – z. B. 9:30.';

export function formatDateValue(value: string | null | undefined, mode: DateMode): string {
  if (!value) return '';
  return mode === 'month' ? germanMonth(value.slice(0, 7)) : germanDate(value.slice(0, 10));
}

function limitText(iso: string, mode: DateMode): string {
  if (mode === 'month') {
    const [y, m] = iso.split('-');
    return `${m}.${y}`;
  }
  return germanDate(iso);
}

export type Commit<T> = { ok: true; value: T } | { ok: false; error: string };

/** The date field's reading of a typed text: value (empty clears) or the error to show. */
export function commitDate(text: string, mode: DateMode, min: string | null | undefined, max: string | null | undefined, now: Date = new Date()): Commit<string> {
  const t = text.trim();
  if (!t) return { ok: true, value: '' };
  const parsed = mode === 'month' ? parseTypedMonth(t, now.toISOString()) : parseTypedDate(t, now.toISOString());
  if (!parsed) return { ok: false, error: mode === 'month' ? MONTH_NOT_UNDERSTOOD : DATE_NOT_UNDERSTOOD };
  const lo = min ? (mode === 'month' ? min.slice(0, 7) : min) : null;
  const hi = max ? (mode === 'month' ? max.slice(0, 7) : max) : null;
  if ((lo && parsed < lo) || (hi && parsed > hi)) {
    if (lo && hi) return { ok: false, error: `Bitte zwischen ${limitText(lo, mode)} und ${limitText(hi, mode)}.` };
    if (lo) return { ok: false, error: `Frühestens ${limitText(lo, mode)}.` };
    return { ok: false, error: `Spätestens ${limitText(hi!, mode)}.` };
  }
  return { ok: true, value: parsed };
}

export function commitTime(text: string, min: string | null | undefined, max: string | null | undefined, now: Date = new Date()): Commit<string> {
  const t = text.trim();
  if (!t) return { ok: true, value: '' };
  const parsed = parseTypedTime(t, localIso(now));
  if (!parsed) return { ok: false, error: TIME_NOT_UNDERSTOOD };
  if ((min && parsed < min) || (max && parsed > max)) {
    if (min && max) return { ok: false, error: `Bitte zwischen ${min} und ${max} Uhr.` };
    if (min) return { ok: false, error: `Frühestens ${min} Uhr.` };
    return { ok: false, error: `Spätestens ${max} Uhr.` };
  }
  return { ok: true, value: parsed };
}

/**
 * "jetzt" means the wall-clock time the user sees, so the moment is passed with the local clock
 * reading (as if it were UTC) rather than the UTC instant.
 */
function localIso(d: Date): string {
  return new Date(d.getTime() - d.getTimezoneOffset() * 60_000).toISOString();
}
