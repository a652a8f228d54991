// Type-ahead in lists: letters typed within 500 ms are joined; repeating one letter cycles.
import { fold } from './text';

export const TYPEAHEAD_MS = 500;

export function createTypeahead(now: () => number = () => Date.now()) {
  let buffer = '';
  let last = 0;
  return function find(key: string, labels: string[], disabled: boolean[], current: number): number {
    const t = now();
    buffer = t - last > TYPEAHEAD_MS ? key : buffer + key;
    last = t;
    const q = fold(buffer);
    const repeated = q.length > 1 && [...q].every((c) => c === q[0]);
    const prefix = repeated ? q[0]! : q;
    const n = labels.length;
    // A new search starts after the current option when cycling, at it when extending a prefix.
    const startOffset = repeated || q.length === 1 ? 1 : 0;
    for (let k = 0; k < n; k++) {
      const i = (current + startOffset + k + n) % n;
      if (!disabled[i] && fold(labels[i]!).startsWith(prefix)) return i;
    }
    return -1;
  };
}
