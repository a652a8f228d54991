/*
 * The live event list: unread count, the 20 newest entries, the event stream with its reconnects and
 * the in-app toasts. Shared by every screen that uses it; the stream runs while at least one screen
 * with `live` is mounted and someone is signed in. A server without the event list (404/405) is left
 * alone for the rest of the page session and the bell stays hidden.
 */
import { getCurrentScope, onScopeDispose, reactive, watch } from 'vue';
import { stream as clientStream, type StreamEvent, type StreamOptions } from '../../api/client';
import * as toast from '../../api/toasts';
import { authApi } from '../../auth/api';
import { deviceKv } from '../../auth/deviceKv';
import { useAuthStore } from '../../auth/store';
import {
  NOTIFY_PREFS_KEY,
  isInternalAddress,
  normalizeNotifyPrefs,
  readNotification,
  reconnectDelay,
  toastPlan,
  withRecent,
  type AppNotification,
  type NotifyPrefs,
} from './model';

export const RECONNECT_DELAYS_MS = [2000, 5000, 15000, 30000, 60000] as const;
const COUNT_TIMEOUT_MS = 15_000;
const QUICK_END_MS = 2_000;

export interface LiveState {
  unread: number;
  recent: AppNotification[];
  live: boolean;
  error: string | null;
  /** true once the server answered with its event list, false when it has none, null until then. */
  available: boolean | null;
}

export const liveState: LiveState = reactive({ unread: 0, recent: [], live: false, error: null, available: null });

type StreamFn = (path: string, body: unknown, onEvent: (e: StreamEvent) => void, opts: StreamOptions) => Promise<void>;

interface Seams {
  stream: StreamFn;
  navigate: (to: string) => void;
  sleep: (ms: number, signal: AbortSignal) => Promise<void>;
  pageVisible: () => boolean;
}

function abortableSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const t = setTimeout(resolve, ms);
    signal.addEventListener('abort', () => (clearTimeout(t), resolve()), { once: true });
  });
}

const defaults: Seams = {
  stream: clientStream,
  navigate: (to) => window.location.assign(to),
  sleep: abortableSleep,
  pageVisible: () => typeof document === 'undefined' || document.visibilityState === 'visible',
};
let seams: Seams = { ...defaults };

/** Tests and the app frame replace the transport, the navigator and the clock here. */
export function setNotificationSeams(next: Partial<Seams> | null): void {
  seams = next ? { ...seams, ...next } : { ...defaults };
}

let prefs: NotifyPrefs | null = null;
export function loadNotifyPrefs(): NotifyPrefs {
  if (!prefs) {
    let raw: unknown;
    try {
      raw = JSON.parse(deviceKv.get(NOTIFY_PREFS_KEY) ?? 'null');
    } catch {
      raw = null;
    }
    prefs = normalizeNotifyPrefs(raw);
  }
  return prefs;
}

export function saveNotifyPrefs(patch: Partial<NotifyPrefs>): NotifyPrefs {
  prefs = normalizeNotifyPrefs({ ...loadNotifyPrefs(), ...patch });
  deviceKv.set(NOTIFY_PREFS_KEY, JSON.stringify(prefs));
  return prefs;
}

function statusOf(error: unknown): number {
  return typeof error === 'object' && error !== null ? Number((error as { status?: unknown }).status) || 0 : 0;
}

function noteMissing(error: unknown): boolean {
  const status = statusOf(error);
  if (status !== 404 && status !== 405) return false;
  liveState.available = false;
  liveState.live = false;
  return true;
}

let toastSinks = 0;

function showSystemNotification(n: AppNotification): void {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted' || seams.pageVisible()) return;
  try {
    const shown = new Notification(n.title || 'Quandel', { body: n.body ?? '', tag: n.id });
    shown.onclick = () => {
      window.focus();
      if (isInternalAddress(n.href)) seams.navigate(n.href);
      shown.close();
    };
  } catch {
    /* the platform refused; the list still has it */
  }
}

/** Applies one event of the stream (`count` or `notification`); other types are ignored. */
export function handleNotificationEvent(event: StreamEvent): void {
  if (event.type !== 'count' && event.type !== 'notification') return;
  liveState.live = true;
  liveState.available = true;
  liveState.error = null;
  liveState.unread = Math.max(0, Math.floor(Number(event.unread) || 0));
  if (event.type !== 'notification') return;
  const n = readNotification(event.notification);
  if (!n) return;
  liveState.recent = withRecent(liveState.recent, n);
  const p = loadNotifyPrefs();
  if (p.muted.includes(n.kind)) return;
  const plan = toastSinks > 0 ? toastPlan(n, p) : null;
  if (plan) {
    const href = plan.href;
    toast.show({ text: plan.text, tone: plan.tone, action: href ? { label: 'Ansehen', onClick: () => void open(n) } : undefined });
  }
  if (p.system) showSystemNotification(n);
}

export async function refreshCount(): Promise<void> {
  if (liveState.available === false) return;
  try {
    const answer = await authApi().request<{ unread?: number }>('GET', '/api/notifications/count', { timeoutMs: COUNT_TIMEOUT_MS });
    liveState.available = true;
    liveState.unread = Math.max(0, Math.floor(Number(answer?.unread) || 0));
  } catch (e) {
    noteMissing(e);
  }
}

export async function refresh(): Promise<void> {
  if (liveState.available === false) return;
  try {
    const answer = await authApi().request<{ items?: unknown[]; unread?: number }>('GET', '/api/notifications', { query: { status: 'all', limit: 20 } });
    liveState.available = true;
    liveState.recent = (answer?.items ?? []).map(readNotification).filter((n): n is AppNotification => !!n);
    liveState.unread = Math.max(0, Math.floor(Number(answer?.unread) || 0));
  } catch (e) {
    noteMissing(e);
  }
}

export async function markRead(id: string): Promise<void> {
  const before = liveState.recent.find((n) => n.id === id);
  const snapshot = before ? { ...before } : null;
  const unreadBefore = liveState.unread;
  if (before && !before.read) {
    before.read = true;
    before.readAt = new Date().toISOString();
    liveState.unread = Math.max(0, liveState.unread - 1);
  }
  try {
    const answer = await authApi().request<{ unread?: number }>('POST', `/api/notifications/${encodeURIComponent(id)}/read`, { body: {} });
    liveState.unread = Math.max(0, Math.floor(Number(answer?.unread) || 0));
  } catch (e) {
    if (snapshot) liveState.recent = liveState.recent.map((n) => (n.id === id ? snapshot : n));
    liveState.unread = unreadBefore;
    throw e;
  }
}

export async function markAllRead(): Promise<void> {
  const answer = await authApi().request<{ unread?: number }>('POST', '/api/notifications/read-all', { body: {} });
  liveState.unread = Math.max(0, Math.floor(Number(answer?.unread) || 0));
  const now = new Date().toISOString();
  liveState.recent = liveState.recent.map((n) => (n.read ? n : { ...n, read: true, readAt: now }));
}

export async function open(n: AppNotification): Promise<void> {
  try {
    await markRead(n.id);
  } catch {
    /* reading it still works */
  }
  if (isInternalAddress(n.href)) seams.navigate(n.href);
}

// The one stream of this page.
let liveUsers = 0;
let runCtrl: AbortController | null = null;
let stopTokenWatch: (() => void) | null = null;

async function runStream(signal: AbortSignal): Promise<void> {
  let failures = 0;
  await refreshCount();
  while (!signal.aborted && liveState.available !== false) {
    const opened = Date.now();
    try {
      await seams.stream('/api/notifications/stream', undefined, handleNotificationEvent, { method: 'GET', signal });
      if (signal.aborted) return;
      failures = 0;
      // A stream that the server closes right away is not reopened in a tight loop.
      if (Date.now() - opened < QUICK_END_MS) await seams.sleep(RECONNECT_DELAYS_MS[0], signal);
    } catch (e) {
      if (signal.aborted) return;
      const status = statusOf(e);
      liveState.live = false;
      if (noteMissing(e) || status === 401 || status === 403) return;
      liveState.error = authApi().errorText(e);
      failures++;
      if (status !== 0) void refreshCount();
      await seams.sleep(reconnectDelay(failures, RECONNECT_DELAYS_MS), signal);
    }
  }
}

function startStream(): void {
  if (runCtrl || liveState.available === false) return;
  const ctrl = new AbortController();
  runCtrl = ctrl;
  void runStream(ctrl.signal).finally(() => {
    if (runCtrl === ctrl) runCtrl = null;
  });
}

function stopStream(): void {
  runCtrl?.abort();
  runCtrl = null;
  liveState.live = false;
}

function follow(): void {
  if (stopTokenWatch) return;
  const auth = useAuthStore();
  stopTokenWatch = watch(
    () => auth.token,
    (token) => {
      stopStream();
      if (!token) {
        liveState.unread = 0;
        liveState.recent = [];
        return;
      }
      if (liveUsers > 0) startStream();
    },
    { immediate: true },
  );
}

/** Forgets everything (tests, sign-out of the page). */
export function resetNotifications(): void {
  stopStream();
  stopTokenWatch?.();
  stopTokenWatch = null;
  liveUsers = 0;
  toastSinks = 0;
  prefs = null;
  Object.assign(liveState, { unread: 0, recent: [], live: false, error: null, available: null });
}

export function useNotifications({ toasts = true, live = true }: { toasts?: boolean; live?: boolean } = {}) {
  if (toasts) toastSinks++;
  if (live) {
    liveUsers++;
    follow();
    if (useAuthStore().token) startStream();
  }
  if (getCurrentScope()) {
    onScopeDispose(() => {
      if (toasts) toastSinks = Math.max(0, toastSinks - 1);
      if (live) {
        liveUsers = Math.max(0, liveUsers - 1);
        if (liveUsers === 0) stopStream();
      }
    });
  }
  return { state: liveState, refresh, refreshCount, markRead, markAllRead, open };
}
