import { describe, expect, it } from 'vitest';
import { dateTimeText, dayText, relativeText, shortTimeText } from '@/api';

// Local times throughout: the texts show local time, so the cases are built from local dates.
const at = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);
const now = at(2026, 3, 20, 12, 0);
const iso = (d: Date) => d.toISOString();

describe('time texts', () => {
  it.each([
    ['', '–'],
    ['2026-10-17', '17.10.2026'],
    [iso(at(2026, 1, 5, 23, 30)), '05.01.2026'],
    ['2026-10-17Tkaputt', '17.10.2026'],
    ['bald', 'bald'],
  ])('day text of %j', (text, expected) => expect(dayText(text)).toBe(expected));

  it.each([
    ['', ''],
    ['kaputt', ''],
    [iso(at(2026, 3, 20, 12, 2)), '20.03.2026'],
    [iso(at(2026, 3, 20, 12, 0, 30)), 'gerade eben'],
    [iso(at(2026, 3, 20, 11, 59, 30)), 'gerade eben'],
    [iso(at(2026, 3, 20, 11, 15)), 'vor 45 Min.'],
    [iso(at(2026, 3, 20, 11, 0)), 'vor 1 Std.'],
    [iso(at(2026, 3, 19, 13, 0)), 'vor 23 Std.'],
    [iso(at(2026, 3, 19, 12, 0)), 'gestern'],
    [iso(at(2026, 3, 18, 12, 0)), 'vor 2 Tagen'],
    [iso(at(2026, 3, 14, 12, 0)), 'vor 6 Tagen'],
    [iso(at(2026, 3, 13, 12, 0)), '13.03.2026'],
  ])('relative text of %j', (text, expected) => expect(relativeText(text, now)).toBe(expected));

  it.each([
    [iso(at(2026, 3, 20, 8, 5)), 'heute, 08:05', '20.03.2026, 08:05'],
    [iso(at(2026, 3, 19, 23, 59)), 'gestern, 23:59', '19.03.2026, 23:59'],
    [iso(at(2025, 12, 31, 7, 0)), '31.12., 07:00', '31.12.2025, 07:00'],
    ['x', '', ''],
  ])('short and full time text of %j', (text, short, full) => {
    expect(shortTimeText(text, now)).toBe(short);
    expect(dateTimeText(text)).toBe(full);
  });
});
