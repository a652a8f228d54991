import { describe, expect, it } from 'vitest';
import { placePanel } from '../../../ui/lib/placement';
import { passwordStrength } from '../../../ui/lib/password';
import { createTypeahead } from '../../../ui/lib/typeahead';
import { matchesQuery } from '../../../ui/lib/text';
import { moveBy, nextEnabled } from '../../../ui/lib/options';
import { addMonthsIso, monthGrid, nearestSlot, timeSlots } from '../../../ui/lib/dates';
import { initialsOf } from '../../../ui/lib/avatars';
import { pressScale } from '@/bootstrap/pressFeedback';
import { faceLook } from '../../../ui/lib/faces';

const vp = { width: 1000, height: 800 };
const anchor = (top: number, left = 100, width = 120, height = 36) => ({ top, left, width, height });

describe('popover placement', () => {
  it.each([
    ['room below', anchor(100), { width: 200, height: 300 }, 'bottom-start', { side: 'bottom', top: 142, left: 100 }],
    ['near the bottom flips up', anchor(700), { width: 200, height: 300 }, 'bottom-start', { side: 'top', top: 394 }],
    ['no room either side keeps the side and clamps', anchor(380, 100, 120, 36), { width: 200, height: 700 }, 'bottom-start', { side: 'bottom' }],
    ['end alignment', anchor(100, 600), { width: 200, height: 100 }, 'bottom-end', { left: 520 }],
    ['clamped to the right edge', anchor(100, 950, 40), { width: 300, height: 100 }, 'bottom-start', { left: 692 }],
    ['right side flips left', anchor(100, 850, 100), { width: 200, height: 100 }, 'right', { side: 'left', left: 644 }],
  ] as const)('%s', (_n, a, panel, placement, expected) => {
    expect(placePanel(a, panel, vp, placement)).toMatchObject(expected);
  });

  it('keeps at least 120 px of height and matches the anchor width', () => {
    const p = placePanel(anchor(760, 10, 400), { width: 100, height: 50 }, vp, 'bottom-start', 6, true);
    expect(p.side).toBe('top');
    expect(p.minWidth).toBe(400);
    expect(placePanel(anchor(700), { width: 100, height: 50 }, { width: 1000, height: 760 }, 'bottom-start').maxHeight).toBeGreaterThanOrEqual(120);
    expect(p.maxWidth).toBe(984);
  });
});

describe('password strength', () => {
  it.each([
    ['', 10, null],
    ['kurz', 10, 'Zu kurz'],
    ['abcdefghij', 10, 'Geht so'],
    ['abcdefGH12', 10, 'Stark'],
    ['abcdefghijklmnop', 10, 'Stark'],
    ['abcdefghijklmno', 10, 'Geht so'],
    ['äöüßÄÖÜ12!', 10, 'Stark'],
    ['Ab1!', 4, 'Stark'],
  ])('%j with minimum %i', (pw, min, rating) => expect(passwordStrength(pw, min)).toBe(rating));
});

describe('lists', () => {
  const labels = ['Apfel', 'Banane', 'Birne', 'Brombeere', 'Dattel'];
  const disabled = [false, false, true, false, false];
  it('type-ahead joins letters within 500 ms and cycles on a repeated letter', () => {
    let t = 0;
    const find = createTypeahead(() => t);
    expect(find('b', labels, disabled, 0)).toBe(1);
    t += 100;
    expect(find('r', labels, disabled, 1)).toBe(3);
    t += 1000;
    expect(find('b', labels, disabled, 3)).toBe(1);
    t += 100;
    expect(find('b', labels, disabled, 1)).toBe(3);
    t += 100;
    expect(find('b', labels, disabled, 3)).toBe(1);
    t += 1000;
    expect(find('x', labels, disabled, 1)).toBe(-1);
  });

  it.each([
    ['Müller', undefined, 'muller', true],
    ['Anna', 'Buchhaltung', ' BUCH ', true],
    ['Café', undefined, 'cafe', true],
    ['Anna', undefined, 'x', false],
  ])('%s / %s matches %j: %s', (label, desc, q, ok) => expect(matchesQuery(label, desc, q)).toBe(ok));

  it('moves over disabled options and stops at the ends', () => {
    expect(nextEnabled(disabled, 1, 1)).toBe(3);
    expect(nextEnabled(disabled, 4, 1)).toBe(4);
    expect(nextEnabled(disabled, 4, 1, true)).toBe(0);
    expect(moveBy(disabled, 0, 10)).toBe(4);
    expect(moveBy(disabled, 4, -2)).toBe(1);
  });
});

describe('calendar arithmetic', () => {
  it.each([
    ['2026-01-31', 1, '2026-02-28'],
    ['2024-02-29', 12, '2025-02-28'],
    ['2026-12-15', 1, '2027-01-15'],
    ['2026-01-15', -1, '2025-12-15'],
  ])('%s plus %i months is %s', (from, n, to) => expect(addMonthsIso(from, n)).toBe(to));

  it('builds six Monday-first weeks', () => {
    const grid = monthGrid(2026, 10);
    expect(grid).toHaveLength(42);
    expect(grid[0]).toBe('2026-09-28');
    expect(grid[41]).toBe('2026-11-08');
  });

  it('offers the time slots of a step between the limits', () => {
    expect(timeSlots(15).length).toBe(96);
    expect(timeSlots(30, '08:10', '10:00')).toEqual(['08:30', '09:00', '09:30', '10:00']);
    expect(timeSlots(0).length).toBe(96);
    expect(timeSlots(720)).toEqual(['00:00', '12:00']);
    expect(nearestSlot(timeSlots(15), '14:10')).toBe(57);
  });
});

describe('small rules', () => {
  it.each([
    ['Anna Becker', 'AB'],
    ['  bernd  de  vries ', 'BD'],
    ['Ölaf', 'Ö'],
    ['', ''],
  ])('initials of %j', (name, expected) => expect(initialsOf(name)).toBe(expected));

  it.each([
    [null, 0.97],
    ['0.9', 0.9],
    ['off', null],
    ['2', 0.97],
    ['x', 0.97],
  ])('press scale for data-press=%j', (value, scale) => {
    const el = document.createElement('button');
    if (value !== null) el.setAttribute('data-press', value);
    expect(pressScale(el)).toBe(scale);
  });
});

describe('assistant face colour', () => {
  it.each([
    ['the product yellow in lower case', '#ffd23f', { mascot: true, color: '#4F46E5' }],
    ['no colour', undefined, { mascot: true, color: '#4F46E5' }],
    ['a malformed colour', '#ffd23', { mascot: true, color: '#4F46E5' }],
    ['a name instead of a colour', 'red', { mascot: true, color: '#4F46E5' }],
    ['any other colour', '#7ea6f4', { mascot: false, color: '#7EA6F4' }],
  ])('%s', (_name, color, expected) => expect(faceLook(color)).toEqual(expected));
});
