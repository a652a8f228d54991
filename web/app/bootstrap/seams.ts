// Start-up steps whose code comes with other parts of the application. Each is looked up by file so
// that the frame starts (and builds) before those parts exist; a missing step is skipped.
import type { Router } from 'vue-router';

type Mod = Record<string, unknown>;
// The session reactions are needed before the first navigation, so they come with the main bundle.
const eager = import.meta.glob<Mod>('../auth/sessionHooks.ts', { eager: true });
const modules = import.meta.glob<Mod>([
  '../sw/register.ts',
  '../offline/network.ts',
  '../offline/formOutbox.ts',
  '../notifications/wire.ts',
  '../documents/thumbnails.ts',
  '../../documents/thumbnails.ts',
]);

async function find<T>(fileEnd: string, name: string): Promise<T | null> {
  for (const [path, m] of Object.entries(eager)) {
    if (path.endsWith(fileEnd) && typeof m[name] === 'function') return m[name] as T;
  }
  for (const [path, load] of Object.entries(modules)) {
    if (!path.endsWith(fileEnd)) continue;
    try {
      const m = await load();
      if (typeof m[name] === 'function') return m[name] as T;
    } catch (e) {
      console.warn(`Start-up step ${name} not loaded`, e);
    }
  }
  return null;
}

export async function runSeam(fileEnd: string, name: string, ...args: unknown[]): Promise<boolean> {
  const fn = await find<(...a: unknown[]) => unknown>(fileEnd, name);
  if (!fn) return false;
  try {
    await fn(...args);
  } catch (e) {
    console.warn(`Start-up step ${name} failed`, e);
  }
  return true;
}

export const seams = {
  sessionHooks: (router: Router) => runSeam('auth/sessionHooks.ts', 'installSessionHooks', router),
  thumbnailWriter: () => runSeam('documents/thumbnails.ts', 'startThumbnailWriter'),
  networkStore: () => runSeam('offline/network.ts', 'startNetworkStore'),
  formOutbox: () => runSeam('offline/formOutbox.ts', 'startFormOutbox'),
  serviceWorker: () => runSeam('sw/register.ts', 'registerServiceWorker'),
  notifications: (router: Router) => runSeam('notifications/wire.ts', 'wireNotifications', router),
};
