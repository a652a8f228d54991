// The toast queue: short messages at the edge of the screen, at most three at a time.
import { reactive, readonly } from 'vue';

export type ToastTone = 'info' | 'success' | 'error';
export interface ToastAction {
  label: string;
  onClick: () => void;
}
export interface Toast {
  id: number;
  text: string;
  tone: ToastTone;
  /** Milliseconds; 0 keeps the toast until it is dismissed. */
  duration: number;
  action?: ToastAction;
}

export const MAX_TOASTS = 3;
const DEFAULT_MS = 3800;
const LONG_MS = 6000;

const queue = reactive<Toast[]>([]);
const timers = new Map<number, ReturnType<typeof setTimeout>>();
let nextId = 1;

export const toasts = readonly(queue) as readonly Readonly<Toast>[];

export interface ToastInput {
  text: string;
  tone?: ToastTone;
  duration?: number;
  action?: ToastAction;
}

export function show(input: string | ToastInput, tone: ToastTone = 'info', duration?: number, action?: ToastAction): number {
  const t: ToastInput = typeof input === 'string' ? { text: input, tone, duration, action } : input;
  const toneOf = t.tone ?? 'info';
  const toast: Toast = {
    id: nextId++,
    text: t.text,
    tone: toneOf,
    duration: t.duration ?? (toneOf === 'error' || t.action ? LONG_MS : DEFAULT_MS),
    ...(t.action ? { action: t.action } : {}),
  };
  if (queue.length >= MAX_TOASTS) {
    // A sticky toast (such as a new-version notice) stays; the oldest timed one makes room.
    const victim = queue.find((q) => q.duration !== 0) ?? queue[0];
    if (victim) dismiss(victim.id);
  }
  queue.push(toast);
  if (toast.duration > 0) timers.set(toast.id, setTimeout(() => dismiss(toast.id), toast.duration));
  return toast.id;
}

export const info = (text: string) => show(text, 'info');
export const success = (text: string) => show(text, 'success');
export const error = (text: string) => show(text, 'error');

export function dismiss(id: number): void {
  const i = queue.findIndex((t) => t.id === id);
  if (i >= 0) queue.splice(i, 1);
  clearTimeout(timers.get(id));
  timers.delete(id);
}

export function clear(): void {
  for (const t of [...queue]) dismiss(t.id);
}
