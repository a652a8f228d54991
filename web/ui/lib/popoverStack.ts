// Open popovers form a stack: Escape closes the topmost, a press outside closes every popover that
// does not contain it, focus leaving closes them, scrolling closes those that ask for it.

export type CloseReason = 'escape' | 'outside' | 'focus' | 'scroll' | 'select' | 'program';

export interface StackEntry {
  panel: () => HTMLElement | null;
  trigger: () => HTMLElement | null;
  closeOnScroll: boolean;
  close: (reason: CloseReason) => void;
}

const stack: StackEntry[] = [];
let listening = false;

const inside = (entry: StackEntry, node: Node | null) =>
  !!node && (!!entry.panel()?.contains(node) || !!entry.trigger()?.contains(node));

/** A panel nested in another belongs to it: a press inside the child keeps the parent open. */
function containsTarget(entry: StackEntry, target: Node | null): boolean {
  if (inside(entry, target)) return true;
  const i = stack.indexOf(entry);
  return stack.slice(i + 1).some((child) => inside(child, target));
}

function onKey(e: KeyboardEvent) {
  if (e.key !== 'Escape' || !stack.length) return;
  e.stopPropagation();
  e.preventDefault();
  stack[stack.length - 1]!.close('escape');
}

function onPointer(e: PointerEvent | MouseEvent) {
  const target = e.target as Node | null;
  for (const entry of [...stack].reverse()) if (!containsTarget(entry, target)) entry.close('outside');
}

function onFocus(e: FocusEvent) {
  const target = e.target as Node | null;
  if (!target || target === document || target === document.body) return;
  for (const entry of [...stack].reverse()) if (!containsTarget(entry, target)) entry.close('focus');
}

function onScroll(e: Event) {
  const target = e.target as Node | null;
  for (const entry of [...stack].reverse()) {
    if (entry.closeOnScroll && !entry.panel()?.contains(target)) entry.close('scroll');
  }
}

function listen(on: boolean) {
  const m = on ? 'addEventListener' : 'removeEventListener';
  document[m]('keydown', onKey as EventListener, true);
  document[m]('pointerdown', onPointer as EventListener, true);
  document[m]('focusin', onFocus as EventListener, true);
  window[m]('scroll', onScroll, true);
  listening = on;
}

export function pushPopover(entry: StackEntry): () => void {
  stack.push(entry);
  if (!listening) listen(true);
  return () => {
    const i = stack.indexOf(entry);
    if (i >= 0) stack.splice(i, 1);
    if (!stack.length && listening) listen(false);
  };
}

export function openPopoverCount(): number {
  return stack.length;
}

/** Whether focus should go back to the trigger after closing for this reason. */
export function returnsFocus(reason: CloseReason, panel: HTMLElement | null): boolean {
  if (reason === 'outside' || reason === 'focus' || reason === 'scroll') return false;
  const active = document.activeElement;
  return !active || active === document.body || !!panel?.contains(active);
}
