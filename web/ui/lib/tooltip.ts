// One shared tooltip element for the whole page, and the `v-tooltip` behaviour on any element.
import type { Directive } from 'vue';

export interface TooltipValue {
  text: string;
  placement?: 'top' | 'bottom';
  disabled?: boolean;
}
type Binding = string | TooltipValue | null | undefined;

const SHOW_DELAY = 400;
const HIDE_DELAY = 100;
const LONG_PRESS = 500;
const MOVE_CANCEL = 10;
const GAP = 6;
export const TOOLTIP_ID = 'e-tooltip';

let layer: HTMLElement | null = null;
let owner: HTMLElement | null = null;
let described: HTMLElement | null = null;
let showTimer: ReturnType<typeof setTimeout> | undefined;
let hideTimer: ReturnType<typeof setTimeout> | undefined;
const values = new WeakMap<HTMLElement, TooltipValue>();
const INTERACTIVE = 'a,button,input,select,textarea,[role="button"],[tabindex]';

function normalise(b: Binding): TooltipValue | null {
  if (!b) return null;
  const v = typeof b === 'string' ? { text: b } : b;
  return v.text && !v.disabled ? v : null;
}

function ensureLayer(): HTMLElement {
  if (layer && layer.isConnected) return layer;
  layer = document.createElement('div');
  layer.id = TOOLTIP_ID;
  layer.setAttribute('role', 'tooltip');
  layer.className = 'e-tooltip';
  layer.hidden = true;
  layer.addEventListener('pointerenter', () => clearTimeout(hideTimer));
  layer.addEventListener('pointerleave', () => scheduleHide());
  document.body.appendChild(layer);
  document.addEventListener('keydown', (e) => e.key === 'Escape' && hideTooltip(), true);
  document.addEventListener('pointerdown', (e) => {
    if (owner && !owner.contains(e.target as Node) && !layer?.contains(e.target as Node)) hideTooltip();
  }, true);
  window.addEventListener('scroll', () => hideTooltip(), true);
  return layer;
}

function position(el: HTMLElement, tip: HTMLElement, placement: 'top' | 'bottom') {
  const r = el.getBoundingClientRect();
  const w = tip.offsetWidth;
  const h = tip.offsetHeight;
  const vw = document.documentElement.clientWidth || window.innerWidth;
  const vh = window.innerHeight;
  let side = placement;
  if (side === 'top' && r.top - GAP - h < 0 && vh - r.bottom > r.top) side = 'bottom';
  if (side === 'bottom' && r.bottom + GAP + h > vh && r.top > vh - r.bottom) side = 'top';
  const top = side === 'top' ? r.top - GAP - h : r.bottom + GAP;
  const left = Math.max(8, Math.min(r.left + r.width / 2 - w / 2, vw - 8 - w));
  tip.style.top = `${Math.round(top)}px`;
  tip.style.left = `${Math.round(left)}px`;
  tip.dataset.side = side;
}

export function tooltipVisible(): boolean {
  return !!layer && !layer.hidden;
}

export function showTooltip(el: HTMLElement): void {
  const v = values.get(el);
  if (!v) return;
  clearTimeout(showTimer);
  clearTimeout(hideTimer);
  const tip = ensureLayer();
  described?.removeAttribute('aria-describedby');
  owner = el;
  // A wrapper describes the control it wraps, which is what gets the focus.
  described = el.matches(INTERACTIVE) ? el : (el.querySelector<HTMLElement>(INTERACTIVE) ?? el);
  tip.textContent = v.text;
  tip.hidden = false;
  described.setAttribute('aria-describedby', TOOLTIP_ID);
  position(el, tip, v.placement ?? 'top');
}

export function hideTooltip(): void {
  clearTimeout(showTimer);
  clearTimeout(hideTimer);
  if (layer) layer.hidden = true;
  described?.removeAttribute('aria-describedby');
  described = null;
  owner = null;
}

function scheduleHide() {
  clearTimeout(hideTimer);
  hideTimer = setTimeout(hideTooltip, HIDE_DELAY);
}

function bind(el: HTMLElement) {
  let pressTimer: ReturnType<typeof setTimeout> | undefined;
  let start: { x: number; y: number } | null = null;
  let longPressed = false;
  el.addEventListener('pointerenter', (e) => {
    if (e.pointerType === 'touch') return;
    clearTimeout(hideTimer);
    clearTimeout(showTimer);
    if (tooltipVisible()) showTooltip(el);
    else showTimer = setTimeout(() => showTooltip(el), SHOW_DELAY);
  });
  el.addEventListener('pointerleave', (e) => {
    if (e.pointerType === 'touch') return;
    clearTimeout(showTimer);
    if (owner === el) scheduleHide();
  });
  // focusin/focusout so that a wrapper (ETooltip) also reacts to the focus of what it wraps.
  el.addEventListener('focusin', (e) => {
    let visible: boolean;
    try {
      visible = (e.target as HTMLElement).matches(':focus-visible');
    } catch {
      visible = true;
    }
    if (visible) showTooltip(el);
  });
  el.addEventListener('focusout', (e) => {
    if (owner === el && !el.contains(e.relatedTarget as Node | null)) hideTooltip();
  });
  el.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    start = { x: e.clientX, y: e.clientY };
    longPressed = false;
    pressTimer = setTimeout(() => {
      longPressed = true;
      showTooltip(el);
    }, LONG_PRESS);
  });
  el.addEventListener('pointermove', (e) => {
    if (start && Math.hypot(e.clientX - start.x, e.clientY - start.y) > MOVE_CANCEL) clearTimeout(pressTimer);
  });
  el.addEventListener('pointerup', (e) => {
    if (e.pointerType !== 'touch') return;
    clearTimeout(pressTimer);
    start = null;
    if (!longPressed && !el.matches(INTERACTIVE)) {
      if (owner === el) hideTooltip();
      else showTooltip(el);
    }
  });
}

export const vTooltip: Directive<HTMLElement, Binding> = {
  mounted(el, { value }) {
    const v = normalise(value);
    if (v) values.set(el, v);
    if (el.title) el.removeAttribute('title');
    bind(el);
  },
  updated(el, { value }) {
    const v = normalise(value);
    if (v) values.set(el, v);
    else values.delete(el);
    if (el.title) el.removeAttribute('title');
    if (owner === el) {
      if (v) showTooltip(el);
      else hideTooltip();
    }
  },
  beforeUnmount(el) {
    if (owner === el) hideTooltip();
    values.delete(el);
  },
};
