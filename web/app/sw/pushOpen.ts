// A tapped web push whose window was open: the worker posts PUSH_OPEN and the page goes there.
import type { Router } from 'vue-router';

/** The internal address of a PUSH_OPEN message, or null for anything else. */
export function pushOpenTarget(data: unknown): string | null {
  if (!data || typeof data !== 'object') return null;
  const m = data as { type?: unknown; url?: unknown };
  if (m.type !== 'PUSH_OPEN' || typeof m.url !== 'string') return null;
  return m.url.startsWith('/') && !m.url.startsWith('//') && !m.url.startsWith('/\\') ? m.url : null;
}

/** Answers a function that stops listening. */
export function followPushOpen(router: Router): () => void {
  const sw = typeof navigator !== 'undefined' ? navigator.serviceWorker : undefined;
  if (!sw) return () => {};
  const onMessage = (e: MessageEvent) => {
    const to = pushOpenTarget(e.data);
    if (to) void router.push(to).catch(() => undefined);
  };
  sw.addEventListener('message', onMessage);
  return () => sw.removeEventListener('message', onMessage);
}
