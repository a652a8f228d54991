import { onResume } from '../api/online';
import { show } from '../api/toasts';
import { flags } from '../platform/flags';

/** Where a worker may run: HTTPS, or the local host names used while developing. */
export function mayRegister(location: { protocol: string; hostname: string }): boolean {
  return location.protocol === 'https:' || location.hostname === 'localhost' || location.hostname === '127.0.0.1';
}

let registered: Promise<ServiceWorkerRegistration | null> | null = null;

/**
 * Registers the service worker in a production build in the browser. The desktop host serves its
 * own files and the mobile shell bundles them, so neither gets one. Errors are ignored.
 */
export function registerServiceWorker(): Promise<ServiceWorkerRegistration | null> {
  registered ??= (async () => {
    if (!import.meta.env.PROD || flags().isApp) return null;
    if (typeof navigator === 'undefined' || !('serviceWorker' in navigator) || !mayRegister(window.location)) return null;
    try {
      const reg = await navigator.serviceWorker.register('/sw.js', { scope: '/', updateViaCache: 'none' });
      watchForUpdate(reg);
      onResume(() => void reg.update().catch(() => undefined));
      return reg;
    } catch {
      return null;
    }
  })();
  return registered;
}

/** A waiting new version is offered once; taking it activates the worker, the page reloads once. */
function watchForUpdate(reg: ServiceWorkerRegistration): void {
  let offered: ServiceWorker | null = null;
  const offer = (worker: ServiceWorker) => {
    if (!navigator.serviceWorker.controller || offered === worker) return;
    offered = worker;
    show({ text: 'Neue Version verfügbar', duration: 0, action: { label: 'Neu laden', onClick: () => worker.postMessage({ type: 'SKIP_WAITING' }) } });
  };
  if (reg.waiting) offer(reg.waiting);
  reg.addEventListener('updatefound', () => {
    const worker = reg.installing;
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed') offer(worker);
    });
  });
  let hadController = !!navigator.serviceWorker.controller;
  let reloaded = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadController) {
      hadController = true; // the first worker taking over an uncontrolled page is no new version
      return;
    }
    if (reloaded) return;
    reloaded = true;
    window.location.reload();
  });
}

/** Deletes the cached API answers (sign-out does this through a message as well). */
export async function clearApiCache(): Promise<void> {
  try {
    await caches.delete('plimsa-api-v1');
  } catch {
    /* no cache storage */
  }
}

/** Bytes held in this application's caches, for the device page. */
export async function appCacheSize(): Promise<number> {
  let total = 0;
  try {
    for (const name of await caches.keys()) {
      if (!name.startsWith('plimsa-')) continue;
      const cache = await caches.open(name);
      for (const req of await cache.keys()) {
        const res = await cache.match(req);
        if (!res) continue;
        const len = Number(res.headers.get('Content-Length'));
        total += Number.isFinite(len) && len > 0 ? len : (await res.blob()).size;
      }
    }
  } catch {
    /* no cache storage */
  }
  return total;
}
