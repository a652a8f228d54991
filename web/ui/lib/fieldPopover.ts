// The popover of a text field (date, time, suggestions): open state, the active entry of its list,
// the keys that walk the list, the combobox attributes of the field and the focus back to the field.
import { computed, nextTick, ref, useId, type Ref } from 'vue';
import { firstEnabled, lastEnabled, moveBy, nextEnabled } from './options';

export interface FieldPopoverOptions {
  /** Number of entries in the popover's list (0 when the popover holds no list). */
  count?: () => number;
  /** Entries that the keys step over. */
  isDisabled?: (index: number) => boolean;
  /** Arrows go round from the last entry to the first and back. */
  wrap?: boolean;
  /** Entries Page Up and Page Down move by. */
  pageSize?: number;
  /** The scrolling list, so that the active entry stays in view. */
  list?: Ref<HTMLElement | null>;
  /** Whether the list is really shown while open (a suggestion list without entries is not). */
  shown?: () => boolean;
}

export type ListMove = 'next' | 'previous' | 'pageDown' | 'pageUp' | 'first' | 'last';

const KEY_MOVES: Record<string, ListMove> = {
  ArrowDown: 'next',
  ArrowUp: 'previous',
  PageDown: 'pageDown',
  PageUp: 'pageUp',
  Home: 'first',
  End: 'last',
};

/** The list move a key stands for, if any (keys with modifiers stay with the field). */
export function listMoveOf(e: Pick<KeyboardEvent, 'key' | 'altKey' | 'ctrlKey' | 'metaKey'>): ListMove | null {
  if (e.altKey || e.ctrlKey || e.metaKey) return null;
  return KEY_MOVES[e.key] ?? null;
}

/** The entry a move lands on, stepping over disabled entries (the list rules of every listbox). */
export function stepIndex(from: number, move: ListMove, disabled: boolean[], opts: { wrap?: boolean; pageSize?: number } = {}): number {
  const page = opts.pageSize ?? 10;
  switch (move) {
    case 'first':
      return firstEnabled(disabled);
    case 'last':
      return lastEnabled(disabled);
    case 'pageDown':
      return from < 0 ? firstEnabled(disabled) : moveBy(disabled, from, page);
    case 'pageUp':
      return from < 0 ? lastEnabled(disabled) : moveBy(disabled, from, -page);
    case 'next':
      return nextEnabled(disabled, from, 1, opts.wrap);
    case 'previous':
      return from < 0 ? lastEnabled(disabled) : nextEnabled(disabled, from, -1, opts.wrap);
  }
}

export function useFieldPopover(options: FieldPopoverOptions = {}) {
  const id = useId();
  const open = ref(false);
  const active = ref(-1);
  const listId = `${id}-l`;
  const optionId = (i: number) => `${id}-o${i}`;
  const count = () => options.count?.() ?? 0;

  /** Keeps the active entry in view; `center` puts it in the middle (on opening). */
  function reveal(center = false) {
    void nextTick(() => {
      const list = options.list?.value;
      const el = list?.querySelector<HTMLElement>(`[data-index="${active.value}"]`);
      if (!list || !el) return;
      if (center) list.scrollTop = el.offsetTop - list.clientHeight / 2 + el.offsetHeight / 2;
      else el.scrollIntoView?.({ block: 'nearest' });
    });
  }

  function show(activeIndex = active.value) {
    open.value = true;
    active.value = activeIndex;
    if (activeIndex >= 0) reveal(true);
  }

  /** Closes; `field` gets the focus back (after a choice, so typing goes on where it was). */
  function hide(field?: HTMLElement | null) {
    open.value = false;
    field?.focus({ preventScroll: true });
  }

  function setActive(i: number) {
    active.value = i;
    reveal();
  }

  function move(m: ListMove) {
    const disabled = Array.from({ length: count() }, (_, i) => options.isDisabled?.(i) ?? false);
    setActive(stepIndex(active.value, m, disabled, { wrap: options.wrap, pageSize: options.pageSize }));
  }

  /**
   * Walks the list for the list keys while the popover is open and answers true when it took the
   * key. Closed, Arrow-down and Arrow-up call `onOpen` (the field decides what opening means).
   */
  function handleListKey(e: KeyboardEvent, onOpen: () => void): boolean {
    const m = listMoveOf(e);
    if (!m) return false;
    if (!open.value) {
      if (m !== 'next' && m !== 'previous') return false;
      e.preventDefault();
      onOpen();
      return true;
    }
    e.preventDefault();
    move(m);
    return true;
  }

  /** The combobox attributes of the text field that owns the list. */
  const fieldAttrs = computed(() => {
    const shown = open.value && (options.shown?.() ?? true);
    return {
      role: 'combobox',
      'aria-autocomplete': 'list' as const,
      'aria-expanded': (shown ? 'true' : 'false') as 'true' | 'false',
      'aria-controls': listId,
      'aria-activedescendant': shown && active.value >= 0 ? optionId(active.value) : undefined,
    };
  });

  return { id, open, active, listId, optionId, show, hide, setActive, move, reveal, handleListKey, fieldAttrs };
}
