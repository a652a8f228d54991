import { describe, expect, it } from 'vitest';
import { listMoveOf, stepIndex, type ListMove } from '../../../ui/lib/fieldPopover';

describe('field popover list keys', () => {
  // Five entries, the third one disabled.
  const disabled = [false, false, true, false, false];
  it.each<[string, number, ListMove, { wrap?: boolean; pageSize?: number }, number]>([
    ['next steps over a disabled entry', 1, 'next', {}, 3],
    ['next stops at the end', 4, 'next', {}, 4],
    ['next goes round with wrap', 4, 'next', { wrap: true }, 0],
    ['previous goes round with wrap', 0, 'previous', { wrap: true }, 4],
    ['previous from nothing active takes the last', -1, 'previous', {}, 4],
    ['next from nothing active takes the first', -1, 'next', {}, 0],
    ['page down by four stops at the last', 1, 'pageDown', { pageSize: 4 }, 4],
    ['page up counts only enabled entries', 4, 'pageUp', { pageSize: 2 }, 1],
    ['home and end', 3, 'first', {}, 0],
    ['end', 0, 'last', {}, 4],
  ])('%s', (_name, from, move, opts, expected) => {
    expect(stepIndex(from, move, disabled, opts)).toBe(expected);
  });

  it('leaves keys with modifiers to the field', () => {
    const key = (k: string, mods: Partial<KeyboardEvent> = {}) => ({ key: k, altKey: false, ctrlKey: false, metaKey: false, ...mods });
    expect(listMoveOf(key('ArrowDown'))).toBe('next');
    expect(listMoveOf(key('ArrowDown', { altKey: true }))).toBeNull();
    expect(listMoveOf(key('Home', { ctrlKey: true }))).toBeNull();
    expect(listMoveOf(key('a'))).toBeNull();
  });
});
