import type { Router } from 'vue-router';

type Loader = () => Promise<unknown>;

const done = new Set<Loader>();

function loadersOf(router: Router, path: string): Loader[] {
  const out: Loader[] = [];
  for (const record of router.resolve(path).matched) {
    const c = record.components?.default;
    if (typeof c === 'function') out.push(c as Loader);
  }
  return out;
}

/** Loads the screen modules behind an address once; a failed load may be tried again. */
export function preloadPath(router: Router, path: string): void {
  for (const load of loadersOf(router, path)) {
    if (done.has(load)) continue;
    done.add(load);
    load().catch(() => done.delete(load));
  }
}

function slowConnection(): boolean {
  const c = (navigator as { connection?: { saveData?: boolean; effectiveType?: string } }).connection;
  return !!c && (c.saveData === true || /(^|-)2g$/.test(c.effectiveType ?? ''));
}

const SKIP = new Set(['login', 'dev-handbuch', 'dev-speicher', 'dev-betrieb', 'dev-komponenten']);

/**
 * After mount, loads the modules of every signed-in screen (and the given extra modules first) one
 * after another in idle time so later navigation does not wait. Answers a function that stops it.
 */
export function preloadInIdle(router: Router, extra: readonly Loader[] = []): () => void {
  if (slowConnection()) return () => {};
  let stopped = false;
  const queue: Loader[] = [...extra];
  for (const r of router.getRoutes()) {
    if (r.meta.public || (r.name && SKIP.has(String(r.name)))) continue;
    const c = r.components?.default;
    if (typeof c === 'function' && !queue.includes(c as Loader)) queue.push(c as Loader);
  }
  const idle = (fn: () => void) => {
    const w = window as { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number };
    if (w.requestIdleCallback) w.requestIdleCallback(fn, { timeout: 2000 });
    else setTimeout(fn, 200);
  };
  const next = () => {
    if (stopped) return;
    const load = queue.shift();
    if (!load) return;
    if (done.has(load)) return idle(next);
    done.add(load);
    load()
      .catch(() => done.delete(load))
      .finally(() => idle(next));
  };
  idle(next);
  return () => {
    stopped = true;
  };
}
