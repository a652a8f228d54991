import { deviceKv } from './deviceKv';

/**
 * What the device keeps for one signed-in user in one space. It is dropped on sign-out and on a space
 * switch; device-level preferences (appearance, voice, local AI, side bar) stay.
 */
export const SESSION_KEY_PREFIXES = ['plimsa.cache.'];
export const SESSION_KEYS = ['plimsa.offline-index.v1', 'plimsa.offline-vocab.v1', 'plimsa.pins'];
export const SESSION_DATABASES = ['plimsa-offline-docs', 'plimsa-offline-stock'];

const extraCleaners = new Set<() => void | Promise<void>>();

/** Stores of other areas that hold user data register how to drop it. */
export function onSessionDataCleared(fn: () => void | Promise<void>): () => void {
  extraCleaners.add(fn);
  return () => extraCleaners.delete(fn);
}

/** The tag every device record of user data carries, so a record of another session is never shown. */
export interface SessionTag {
  userId: string;
  tenantId: string;
}

export function sameSession(a: Partial<SessionTag> | null | undefined, b: SessionTag | null): boolean {
  return !!a && !!b && a.userId === b.userId && a.tenantId === b.tenantId;
}

export function clearSessionKeys(): void {
  for (const key of deviceKv.keys()) {
    if (SESSION_KEYS.includes(key) || SESSION_KEY_PREFIXES.some((p) => key.startsWith(p))) deviceKv.remove(key);
  }
}

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve) => {
    try {
      if (typeof indexedDB === 'undefined') return resolve();
      const req = indexedDB.deleteDatabase(name);
      req.onsuccess = req.onerror = req.onblocked = () => resolve();
    } catch {
      resolve();
    }
  });
}

/** Drops every trace of the old session on this device. Never throws. */
export async function clearSessionData(): Promise<void> {
  clearSessionKeys();
  await Promise.all([
    ...SESSION_DATABASES.map(deleteDatabase),
    ...[...extraCleaners].map(async (fn) => {
      try {
        await fn();
      } catch {
        /* one failing store must not keep the others */
      }
    }),
  ]);
}

/** Asks the service worker to forget its cached API answers. */
export function clearServiceWorkerApiCache(): void {
  try {
    navigator.serviceWorker?.controller?.postMessage({ type: 'CLEAR_API_CACHE' });
  } catch {
    /* no service worker */
  }
}
