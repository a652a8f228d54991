/*
 * The service worker: the application's files for offline use, the last answers of the main screens,
 * the share target and push notifications. Built into /sw.js by vite-plugin.ts, which puts the
 * precache list `{version, urls}` in front of this code as `self.__PRECACHE__`.
 */
import {
  API_CACHE,
  SHARE_CACHE,
  SHELL_PREFIX,
  STAMP_HEADER,
  apiCacheKey,
  isCachedApiGet,
  isForeignShare,
  isFresh,
  isServerPage,
  readPrecache,
  readPush,
  shouldStore,
  usableOffline,
} from './swCore';

interface ExtendableEvent extends Event {
  waitUntil(p: Promise<unknown>): void;
}
interface FetchEvent extends ExtendableEvent {
  request: Request;
  respondWith(r: Response | Promise<Response>): void;
}
interface MessageEventLike extends ExtendableEvent {
  data: unknown;
}
interface PushEventLike extends ExtendableEvent {
  data: { text(): string } | null;
}
interface NotificationEventLike extends ExtendableEvent {
  notification: Notification & { data?: { url?: string } };
}
interface WindowClientLike {
  url: string;
  focus(): Promise<unknown>;
  navigate?(url: string): Promise<unknown>;
  postMessage(m: unknown): void;
}
interface WorkerScope {
  __PRECACHE__?: unknown;
  location: Location;
  registration: {
    active: unknown;
    showNotification(title: string, options: Record<string, unknown>): Promise<void>;
  };
  clients: {
    claim(): Promise<void>;
    matchAll(o: { type: string; includeUncontrolled: boolean }): Promise<WindowClientLike[]>;
    openWindow(url: string): Promise<unknown>;
  };
  skipWaiting(): Promise<void>;
  addEventListener(type: string, fn: (e: never) => void): void;
}

const sw = self as unknown as WorkerScope;
const precache = readPrecache(sw.__PRECACHE__);
const SHELL_CACHE = precache ? SHELL_PREFIX + precache.version : null;
const precached = new Set(precache?.urls ?? []);
const origin = sw.location.origin;
let lastMutation = 0;

const digest = (data: Uint8Array) => crypto.subtle.digest('SHA-256', data as Uint8Array<ArrayBuffer>);

sw.addEventListener('install', (event: ExtendableEvent) => {
  event.waitUntil(
    (async () => {
      if (SHELL_CACHE && precache) {
        const cache = await caches.open(SHELL_CACHE);
        await Promise.all(
          precache.urls.map(async (url) => {
            try {
              const res = await fetch(new Request(url, { cache: 'reload' }));
              if (res.ok) await cache.put(url, res);
            } catch {
              /* a missing file is fetched from the network later */
            }
          }),
        );
      }
      // The first worker takes over at once; an update waits until the page asks.
      if (!sw.registration.active) await sw.skipWaiting();
    })(),
  );
});

sw.addEventListener('activate', (event: ExtendableEvent) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(SHELL_PREFIX) && name !== SHELL_CACHE) await caches.delete(name);
      }
      await pruneApiCache();
      await sw.clients.claim();
    })(),
  );
});

sw.addEventListener('message', (event: MessageEventLike) => {
  const type = (event.data as { type?: unknown } | null)?.type;
  if (type === 'SKIP_WAITING') void sw.skipWaiting();
  else if (type === 'CLEAR_API_CACHE') event.waitUntil(caches.delete(API_CACHE));
});

async function pruneApiCache(): Promise<void> {
  try {
    const cache = await caches.open(API_CACHE);
    const now = Date.now();
    for (const req of await cache.keys()) {
      const res = await cache.match(req);
      const at = Number(res?.headers.get(STAMP_HEADER));
      if (!res || !usableOffline(at, now)) await cache.delete(req);
    }
  } catch {
    /* nothing to prune */
  }
}

sw.addEventListener('fetch', (event: FetchEvent) => {
  const req = event.request;
  const url = new URL(req.url);
  if (url.origin !== origin) return;

  if (req.method !== 'GET') {
    if (req.method === 'POST' && url.pathname === '/erfassen') {
      event.respondWith(takeShare(req));
      return;
    }
    if (url.pathname.startsWith('/api/')) {
      lastMutation = Date.now();
      event.waitUntil(caches.delete(API_CACHE).catch(() => false));
    }
    return;
  }

  if (req.mode === 'navigate' && !url.pathname.startsWith('/api/') && !isServerPage(url.pathname) && SHELL_CACHE) {
    event.respondWith(appShell(req));
    return;
  }
  if (url.pathname.startsWith('/api/')) {
    const auth = req.headers.get('Authorization');
    if (auth && isCachedApiGet(url, true)) event.respondWith(apiGet(req, auth));
    return;
  }
  if (SHELL_CACHE && (url.pathname.startsWith('/assets/') || precached.has(url.pathname))) {
    event.respondWith(fromShell(req));
  }
});

async function appShell(req: Request): Promise<Response> {
  try {
    const cache = await caches.open(SHELL_CACHE as string);
    const hit = (await cache.match('/index.html')) ?? (await cache.match('/'));
    if (hit) return hit;
  } catch {
    /* fall through to the network */
  }
  return fetch(req);
}

async function fromShell(req: Request): Promise<Response> {
  try {
    const hit = await caches.match(req, { ignoreSearch: true, cacheName: SHELL_CACHE as string });
    if (hit) return hit;
  } catch {
    /* network */
  }
  return fetch(req);
}

function stamped(res: Response): Promise<Response> {
  return res.clone().blob().then((body) => {
    const headers = new Headers(res.headers);
    headers.set(STAMP_HEADER, String(Date.now()));
    return new Response(body, { status: res.status, statusText: res.statusText, headers });
  });
}

/**
 * A fresh copy stands in for the live answer while that one is fetched, so it goes out without the
 * stamp: the page shows its "stored state" note only for answers that replace an unreachable server.
 */
function unstamped(res: Response): Response {
  const headers = new Headers(res.headers);
  headers.delete(STAMP_HEADER);
  return new Response(res.body, { status: res.status, statusText: res.statusText, headers });
}

async function apiGet(req: Request, authorization: string): Promise<Response> {
  let cache: Cache | null = null;
  let key = '';
  let cached: Response | undefined;
  try {
    key = await apiCacheKey(req.url, authorization, digest);
    cache = await caches.open(API_CACHE);
    cached = await cache.match(key);
  } catch {
    cache = null;
  }
  const stampAt = Number(cached?.headers.get(STAMP_HEADER));

  const fromNetwork = async (): Promise<Response> => {
    const res = await fetch(req);
    if (cache) {
      try {
        if (shouldStore(res.status, res.headers.get('Content-Type'), res.headers.get('Cache-Control'))) {
          // Stored under a plain request of the address: no Authorization header goes into the cache.
          await cache.put(new Request(key), await stamped(res));
        } else if (res.status === 401 || res.status === 403) {
          await cache.delete(key);
        }
      } catch {
        /* storage errors never reach the page */
      }
    }
    return res;
  };

  if (cached && isFresh(stampAt, Date.now(), lastMutation)) {
    void fromNetwork().catch(() => undefined);
    return unstamped(cached);
  }
  try {
    return await fromNetwork();
  } catch (error) {
    if (cached && !req.signal?.aborted && usableOffline(stampAt, Date.now())) return cached;
    throw error;
  }
}

async function takeShare(req: Request): Promise<Response> {
  const done = (shared: boolean) => Response.redirect(shared ? '/erfassen?shared=1' : '/erfassen', 303);
  if (isForeignShare(req.referrer, origin)) return done(false);
  try {
    const form = await req.formData();
    await caches.delete(SHARE_CACHE);
    const cache = await caches.open(SHARE_CACHE);
    const files = form.getAll('files').filter((f): f is File => typeof f !== 'string');
    await Promise.all(
      files.map((file, i) =>
        cache.put(
          `/__shared__/file/${i}`,
          new Response(file, {
            headers: { 'Content-Type': file.type || 'application/octet-stream', 'X-File-Name': encodeURIComponent(file.name || `Datei-${i + 1}`) },
          }),
        ),
      ),
    );
    const text = (name: string) => {
      const v = form.get(name);
      return typeof v === 'string' ? v : '';
    };
    await cache.put(
      '/__shared__/meta',
      new Response(JSON.stringify({ title: text('title'), text: text('text'), url: text('url'), count: files.length }), {
        headers: { 'Content-Type': 'application/json' },
      }),
    );
  } catch (error) {
    console.error('Geteilte Dateien ließen sich nicht lesen', error);
  }
  return done(true);
}

sw.addEventListener('push', (event: PushEventLike) => {
  const shown = readPush(event.data?.text() ?? '', origin);
  event.waitUntil(
    sw.registration.showNotification(shown.title, {
      body: shown.body,
      tag: shown.tag,
      renotify: true,
      icon: '/icons/icon-192.png',
      badge: '/icons/icon-192.png',
      data: { url: shown.url, type: shown.type },
      requireInteraction: shown.requireInteraction,
    }),
  );
});

sw.addEventListener('notificationclick', (event: NotificationEventLike) => {
  event.notification.close();
  const target = event.notification.data?.url || '/ereignisse';
  event.waitUntil(
    (async () => {
      const windows = await sw.clients.matchAll({ type: 'window', includeUncontrolled: true });
      const client = windows.find((c) => new URL(c.url).origin === origin);
      if (!client) {
        await sw.clients.openWindow(target);
        return;
      }
      await client.focus().catch(() => undefined);
      const here = new URL(client.url);
      if (here.pathname + here.search + here.hash === target) return;
      if (client.navigate) {
        try {
          await client.navigate(target);
          return;
        } catch {
          /* not allowed for this client: let the page navigate */
        }
      }
      client.postMessage({ type: 'PUSH_OPEN', url: target });
    })(),
  );
});
