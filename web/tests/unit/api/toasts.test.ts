import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '@/api';

afterEach(() => {
  toast.clear();
  vi.useRealTimers();
});

describe('toasts', () => {
  it('keeps at most three; a fourth pushes out the oldest timed one, never a sticky one', () => {
    const sticky = toast.show({ text: 'Neue Version verfügbar', duration: 0 });
    const a = toast.info('a');
    toast.info('b');
    toast.info('c');
    expect(toast.toasts.map((t) => t.text)).toEqual(['Neue Version verfügbar', 'b', 'c']);
    expect(toast.toasts.some((t) => t.id === a)).toBe(false);
    expect(toast.toasts[0]?.id).toBe(sticky);
  });

  it.each([
    ['info', () => toast.info('x'), 3800],
    ['error', () => toast.error('x'), 6000],
    ['with action', () => toast.show({ text: 'x', action: { label: 'Rückgängig', onClick: () => {} } }), 6000],
    ['explicit', () => toast.show('x', 'success', 1000), 1000],
  ])('%s toast lasts its duration', (_n, make, ms) => {
    vi.useFakeTimers();
    const id = make();
    vi.advanceTimersByTime(ms - 1);
    expect(toast.toasts.some((t) => t.id === id)).toBe(true);
    vi.advanceTimersByTime(1);
    expect(toast.toasts.some((t) => t.id === id)).toBe(false);
  });

  it('counts ids up and dismisses by id', () => {
    const a = toast.info('a');
    const b = toast.info('b');
    expect(b).toBe(a + 1);
    toast.dismiss(a);
    expect(toast.toasts.map((t) => t.id)).toEqual([b]);
  });
});
