// A scripted stand-in for fetch: each handler answers one request; calls are recorded.
import { vi } from 'vitest';

export interface Seen {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Handler = (req: Seen, signal: AbortSignal | undefined) => Response | Promise<Response>;

export function json(status: number, body: unknown): Response {
  return new Response(body === undefined ? null : JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json' },
  });
}

/** Installs a fetch that routes by handler; answers the list of seen requests. */
export function installFetch(route: Handler) {
  const seen: Seen[] = [];
  const fn = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const headers = Object.fromEntries(new Headers(init.headers).entries());
    const req: Seen = { url: String(input), method: init.method ?? 'GET', headers, body: init.body };
    seen.push(req);
    if (init.signal?.aborted) throw new DOMException('Aborted', 'AbortError');
    return route(req, init.signal ?? undefined);
  });
  vi.stubGlobal('fetch', fn);
  return seen;
}

/** A token whose payload carries `exp` seconds from now. */
export function tokenExpiringIn(seconds: number, tag = 'a'): string {
  const payload = btoa(JSON.stringify({ exp: Math.floor(Date.now() / 1000) + seconds, tag }))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
  return `h.${payload}.s`;
}

/** A promise that never settles until the signal aborts (a server that never answers). */
export function hang(signal: AbortSignal | undefined): Promise<Response> {
  return new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError'))));
}
