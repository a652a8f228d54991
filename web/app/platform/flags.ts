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

export function detectFlags(g: Record<string, unknown> = globalThis as unknown as Record<string, unknown>): PlatformFlags {
  let isNative: boolean;
  try {
    const p = getShell()?.getPlatform();
    isNative = p === 'android' || p === 'ios';
  } catch {
    isNative = false;
  }
  const isDesktop = '__VARNO_INTERNALS__' in g || '__VARNO__' in g;
  const defaultServerUrl = hostDefaultServer(g).trim().replace(/\/+$/, '') || LOCAL_DEV_SERVER;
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
