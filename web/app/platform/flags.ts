// Which setting the page runs in: browser, mobile shell or desktop host.
import { getShell } from './shell';

/** The local development server, used when no default address is built in. */
export const LOCAL_DEV_SERVER = 'http://localhost:8080';

export interface PlatformFlags {
  isNative: boolean;
  isDesktop: boolean;
  isApp: boolean;
  defaultServerUrl: string;
  isCoarsePointer: boolean;
}

function matches(query: string): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(query).matches;
  } catch {
    return false;
  }
}

function hostDefaultServer(g: Record<string, unknown>): string {
  for (const key of ['__VARNO__', '__VARNO_INTERNALS__']) {
    const bridge = g[key] as { defaultServerUrl?: unknown; config?: { defaultServerUrl?: unknown } } | undefined;
    if (bridge && typeof bridge.defaultServerUrl === 'string') return bridge.defaultServerUrl;
    // The desktop host hands its build settings over in the bridge's config object.
    const configured = bridge?.config?.defaultServerUrl;
    if (typeof configured === 'string') return configured;
  }
  const built = g.__QUANDEL_DEFAULT_SERVER__;
  return typeof built === 'string' ? built : '';
}

const LOOPBACK_ORIGIN = /^https?:\/\/(localhost|127\.0\.0\.1|\[::1\])(:\d+)?$/;

/**
 * Where an app without a built-in server address sends its requests. A development build served by
 * the development server on this machine stays on that origin, which hands `/api` on to the local
 * server (so no other origin needs to be allowed there); everything else gets the local server.
 */
function localDevServer(g: Record<string, unknown>, dev: boolean): string {
  const origin = (g.location as { origin?: unknown } | undefined)?.origin;
  return dev && typeof origin === 'string' && LOOPBACK_ORIGIN.test(origin) ? origin : LOCAL_DEV_SERVER;
}

export function detectFlags(g: Record<string, unknown> = globalThis as unknown as Record<string, unknown>, dev: boolean = import.meta.env.DEV): PlatformFlags {
  let isNative: boolean;
  try {
    const p = getShell()?.getPlatform();
    isNative = p === 'android' || p === 'ios';
  } catch {
    isNative = false;
  }
  const isDesktop = '__VARNO_INTERNALS__' in g || '__VARNO__' in g;
  const defaultServerUrl = hostDefaultServer(g).trim().replace(/\/+$/, '') || localDevServer(g, dev);
  return { isNative, isDesktop, isApp: isNative || isDesktop, defaultServerUrl, isCoarsePointer: matches('(pointer: coarse)') };
}

let current: PlatformFlags | null = null;

/** The flags, computed once on first use. */
export function flags(): PlatformFlags {
  current ??= detectFlags();
  return current;
}

/** Computes the flags again (after a test installs a shell or host bridge). */
export function refreshFlags(): PlatformFlags {
  current = detectFlags();
  return current;
}
