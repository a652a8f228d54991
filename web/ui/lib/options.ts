// Options of selection components: a plain text stands for an option with that value and label.
export interface Person {
  name: string;
  userId?: string;
}
export interface Option<V = unknown> {
  value: V;
  label: string;
  description?: string;
  group?: string;
  disabled?: boolean;
  avatar?: string | Person;
  icon?: string;
}
export type OptionInput<V = unknown> = Option<V> | string;

export function toOptions<V>(list: readonly OptionInput<V>[] | undefined): Option<V>[] {
  return (list ?? []).map((o) => (typeof o === 'string' ? ({ value: o as unknown as V, label: o } as Option<V>) : o));
}

/** Groups in order of first appearance; options without group first in their own bucket. */
export function groupOptions<V>(options: Option<V>[]): { group: string | undefined; options: Option<V>[] }[] {
  const out: { group: string | undefined; options: Option<V>[] }[] = [];
  for (const o of options) {
    let bucket = out.find((b) => b.group === o.group);
    if (!bucket) out.push((bucket = { group: o.group, options: [] }));
    bucket.options.push(o);
  }
  return out;
}

/** Next enabled index from `from` in direction `dir`; `wrap` cycles round, else stops at the ends. */
export function nextEnabled(disabled: boolean[], from: number, dir: number, wrap = false): number {
  const n = disabled.length;
  if (!n) return -1;
  let i = from;
  for (let steps = 0; steps < n; steps++) {
    i += dir;
    if (wrap) i = (i + n) % n;
    else if (i < 0 || i >= n) return from >= 0 && from < n && !disabled[from] ? from : -1;
    if (!disabled[i]) return i;
  }
  return from;
}

/** Moves by up to `count` enabled options (Page Up/Down), stopping at the last enabled one. */
export function moveBy(disabled: boolean[], from: number, count: number): number {
  let at = from;
  const dir = Math.sign(count);
  for (let k = 0; k < Math.abs(count); k++) {
    const next = nextEnabled(disabled, at, dir);
    if (next === at || next < 0) break;
    at = next;
  }
  return at;
}

export const firstEnabled = (disabled: boolean[]) => disabled.findIndex((d) => !d);
export const lastEnabled = (disabled: boolean[]) => {
  for (let i = disabled.length - 1; i >= 0; i--) if (!disabled[i]) return i;
  return -1;
};

/** Arrow, Home and End keys of a radio-like group that wraps around; answers the new index or null. */
export function rovingIndex(e: KeyboardEvent, disabled: boolean[], current: number, horizontalOnly = false): number | null {
  const prev = horizontalOnly ? ['ArrowLeft'] : ['ArrowLeft', 'ArrowUp'];
  const next = horizontalOnly ? ['ArrowRight'] : ['ArrowRight', 'ArrowDown'];
  if (prev.includes(e.key)) return nextEnabled(disabled, current < 0 ? 0 : current, -1, true);
  if (next.includes(e.key)) return nextEnabled(disabled, current < 0 ? -1 : current, 1, true);
  if (e.key === 'Home') return firstEnabled(disabled);
  if (e.key === 'End') return lastEnabled(disabled);
  return null;
}
