/** Rules of the service worker, kept free of worker globals so they can be tested. */
import offlineApiReads from '../../../packages/shared/tables/offline_api_reads.json';

export const SHELL_PREFIX = 'plimsa-shell-';
export const API_CACHE = 'plimsa-api-v1';
export const SHARE_CACHE = 'plimsa-share-target';
export const FRESH_MS = 20_000;
export const MUTATION_GRACE_MS = 30_000;
export const MAX_OFFLINE_AGE_MS = 604_800_000;
export const STAMP_HEADER = 'X-Plimsa-Cached-At';
export const USER_PARAM = '__sw_u';

/**
 * The signed-in reads kept for offline use: the everyday screens' lists and the account page's own
 * answers. The server marks exactly these as cacheable, from the same table.
 */
export const CACHED_API_PATHS: ReadonlySet<string> = new Set(offlineApiReads);

/** Pages the server serves itself; never answered with the application's index. */
export function isServerPage(pathname: string): boolean {
  return pathname.startsWith('/rechtliches/') || pathname === '/rechtliches';
}

export function isCachedApiGet(url: URL, hasAuthorization: boolean): boolean {
  return hasAuthorization && CACHED_API_PATHS.has(url.pathname);
}

export function toHex(bytes: ArrayBuffer | Uint8Array): string {
  return Array.from(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * The cache key: the address plus a per-sign-in tag derived from the Authorization header. Only
 * this address is stored – the header itself never reaches Cache Storage.
 */
export async function apiCacheKey(url: string, authorization: string, digest: (data: Uint8Array) => Promise<ArrayBuffer>): Promise<string> {
  const hash = new Uint8Array(await digest(new TextEncoder().encode(authorization)));
  const key = new URL(url);
  key.searchParams.set(USER_PARAM, toHex(hash.slice(0, 12)));
  return key.toString();
}

/** Fresh: younger than 20 s and stored more than 30 s after the last change this worker saw. */
export function isFresh(stampedAt: number, now: number, lastMutation: number): boolean {
  return now - stampedAt < FRESH_MS && stampedAt - lastMutation > MUTATION_GRACE_MS;
}

export function usableOffline(stampedAt: number, now: number): boolean {
  return Number.isFinite(stampedAt) && now - stampedAt < MAX_OFFLINE_AGE_MS;
}

export function shouldStore(status: number, contentType: string | null, cacheControl: string | null): boolean {
  return status === 200 && /json/i.test(contentType ?? '') && !/no-store/i.test(cacheControl ?? '');
}

/** A share posted by another site (its referrer names another origin) is not taken. */
export function isForeignShare(referrer: string, origin: string): boolean {
  if (!referrer || referrer === 'about:client' || referrer === 'no-referrer') return false;
  try {
    return new URL(referrer).origin !== origin;
  } catch {
    return true;
  }
}

export interface PushShown {
  title: string;
  body: string;
  tag: string;
  url: string;
  type: string | null;
  requireInteraction: boolean;
}

export const PUSH_TAG = 'quandel';

/** Only internal addresses of this origin are opened from a notification. */
export function pushTarget(url: unknown, origin: string): string {
  if (typeof url !== 'string' || !url) return '/ereignisse';
  try {
    const u = new URL(url, origin);
    if (u.origin !== origin) return '/ereignisse';
    return u.pathname + u.search + u.hash;
  } catch {
    return '/ereignisse';
  }
}

export function readPush(text: string, origin: string): PushShown {
  let data: Record<string, unknown> | null = null;
  try {
    const parsed = JSON.parse(text);
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) data = parsed;
  } catch {
    data = null;
  }
  if (!data) {
    return { title: 'Quandel', body: text.trim() ? text.slice(0, 300) : 'Es gibt etwas Neues.', tag: PUSH_TAG, url: '/ereignisse', type: null, requireInteraction: false };
  }
  const type = typeof data.type === 'string' ? data.type : null;
  return {
    title: (typeof data.title === 'string' && data.title ? data.title : 'Quandel').slice(0, 120),
    body: (typeof data.body === 'string' ? data.body : '').slice(0, 300),
    tag: typeof data.tag === 'string' && data.tag ? data.tag : PUSH_TAG,
    url: pushTarget(data.url, origin),
    type,
    requireInteraction: type === 'approval',
  };
}

export interface Precache {
  version: string;
  urls: string[];
}

export function readPrecache(value: unknown): Precache | null {
  if (!value || typeof value !== 'object') return null;
  const v = value as { version?: unknown; urls?: unknown };
  if (typeof v.version !== 'string' || !Array.isArray(v.urls)) return null;
  return { version: v.version, urls: v.urls.filter((u): u is string => typeof u === 'string') };
}
