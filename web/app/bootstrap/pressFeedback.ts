// Press feedback for buttons: a press scales the element down a little and release brings it back.
// `data-press="0.9"` sets another scale, `data-press="off"` switches the effect off.

export const PRESS_SCALE = 0.97;
const DOWN_MS = 120;
const UP_MS = 180;
const EASING = 'cubic-bezier(0.2, 0.8, 0.2, 1)';
const TARGETS = 'button, [role="button"], .e-button, [data-press]';

export function pressScale(el: Element): number | null {
  const raw = el.getAttribute('data-press');
  if (raw === 'off') return null;
  if (raw !== null && raw !== '') {
    const v = Number(raw);
    return Number.isFinite(v) && v > 0 && v < 1 ? v : PRESS_SCALE;
  }
  return PRESS_SCALE;
}

function reducedMotion(): boolean {
  if (document.documentElement.getAttribute('data-motion') === 'reduce') return true;
  try {
    return matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

function isDisabled(el: Element): boolean {
  return (el as HTMLButtonElement).disabled === true || el.getAttribute('aria-disabled') === 'true';
}

/** Installs the behaviour for the whole page; answers a function that removes it. */
export function installPressFeedback(root: Document = document): () => void {
  let pressed: HTMLElement | null = null;
  const release = () => {
    const el = pressed;
    pressed = null;
    if (!el) return;
    el.style.transition = `transform ${UP_MS}ms ${EASING}`;
    el.style.transform = '';
  };
  const onDown = (e: PointerEvent) => {
    if (e.button !== 0) return;
    const el = (e.target as Element | null)?.closest?.(TARGETS) as HTMLElement | null;
    if (!el || isDisabled(el) || reducedMotion()) return;
    const scale = pressScale(el);
    if (scale === null) return;
    pressed = el;
    el.style.transition = `transform ${DOWN_MS}ms ${EASING}`;
    el.style.transform = `scale(${scale})`;
  };
  root.addEventListener('pointerdown', onDown as EventListener, true);
  for (const type of ['pointerup', 'pointercancel', 'dragstart']) root.addEventListener(type, release, true);
  return () => {
    root.removeEventListener('pointerdown', onDown as EventListener, true);
    for (const type of ['pointerup', 'pointercancel', 'dragstart']) root.removeEventListener(type, release, true);
  };
}
