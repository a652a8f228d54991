// The one module that talks to the Quandel server: addresses, sign-in token, time-outs, errors, streams.
import { ApiError, MESSAGES, errorFromBody, transportError } from './errors';
import { createEventParser } from './sse';

export type QueryValue = string | number | boolean | null | undefined;
export type Query = Record<string, QueryValue | QueryValue[]>;

export interface RequestOptions {
  query?: Query;
  body?: unknown;
  form?: FormData;
  /** false: no token, no refresh, no unauthorised handling (sign-in, health). */
  auth?: boolean;
  signal?: AbortSignal;
  timeoutMs?: number;
}

export interface StreamOptions {
  signal?: AbortSignal;
  method?: 'POST' | 'GET';
  idleTimeoutMs?: number;
}

export type StreamEvent = Record<string, unknown> & { type: string };

const DEFAULT_TIMEOUT_MS = 30_000;
const BLOB_TIMEOUT_MS = 120_000;
const REFRESH_WITHIN_MS = 21_600_000;
const STREAM_IDLE_MS = 45_000;
const STREAM_IDLE_TEXT = 'Die Verbindung wurde unterbrochen. Bitte frag noch einmal.';
const STREAM_BROKEN_TEXT = 'Die Verbindung wurde unterbrochen.';

let baseUrl = '';
let token: string | null = null;
let refreshing: Promise<boolean> | null = null;

const hooks: {
  unauthorized?: () => void;
  setupRequired?: () => void;
  tokenRefreshed?: (token: string) => void;
  uploaded?: (file: File, answer: unknown) => void;
} = {};

export function setBaseUrl(url: string): void {
  baseUrl = url.trim().replace(/\/+$/, '');
}
export function getBaseUrl(): string {
  return baseUrl;
}
export function setToken(next: string | null | undefined): void {
  token = next || null;
}
export function getToken(): string | null {
  return token;
}
export function onUnauthorized(fn: (() => void) | undefined): void {
  hooks.unauthorized = fn;
}
export function onSetupRequired(fn: (() => void) | undefined): void {
  hooks.setupRequired = fn;
}
export function onTokenRefreshed(fn: ((token: string) => void) | undefined): void {
  hooks.tokenRefreshed = fn;
}
export function onUploaded(fn: ((file: File, answer: unknown) => void) | undefined): void {
  hooks.uploaded = fn;
}

const ABSOLUTE = /^https?:\/\//i;

export function apiUrl(path: string): string {
  return baseUrl + (path.startsWith('/') ? path : `/${path}`);
}

export function buildUrl(path: string, query?: Query): string {
  const url = ABSOLUTE.test(path) ? path : apiUrl(path);
  const parts: string[] = [];
  for (const [key, raw] of Object.entries(query ?? {})) {
    for (const value of Array.isArray(raw) ? raw : [raw]) {
      if (value === null || value === undefined || value === '') continue;
      parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
    }
  }
  if (!parts.length) return url;
  return url + (url.includes('?') ? '&' : '?') + parts.join('&');
}

function pageOrigin(): string {
  return typeof location !== 'undefined' ? location.origin : '';
}

function originOf(url: string): string | null {
  try {
    return new URL(url, pageOrigin() || undefined).origin;
  } catch {
    return null;
  }
}

/** Only calls to the configured server carry the token; an absolute address elsewhere gets none. */
export function isServerAddress(path: string): boolean {
  if (!ABSOLUTE.test(path)) return true;
  const server = baseUrl ? originOf(baseUrl) : pageOrigin();
  return server !== null && originOf(path) === server;
}

/** Expiry of a bearer token in ms since the epoch, read from its payload's `exp`; null if unknown. */
export function tokenExpiry(t: string): number | null {
  const payload = t.split('.')[1];
  if (!payload) return null;
  try {
    const json = atob(payload.replace(/-/g, '+').replace(/_/g, '/').padEnd(Math.ceil(payload.length / 4) * 4, '='));
    const exp = (JSON.parse(json) as { exp?: unknown }).exp;
    return typeof exp === 'number' && Number.isFinite(exp) ? exp * 1000 : null;
  } catch {
    return null;
  }
}

/** Runs the token refresh; concurrent callers share one running refresh. Never throws. */
export function refreshToken(): Promise<boolean> {
  refreshing ??= runRefresh().finally(() => {
    refreshing = null;
  });
  return refreshing;
}

async function runRefresh(): Promise<boolean> {
  const sent = token;
  if (!sent) return false;
  try {
    const { res, text } = await exchange(
      apiUrl('/api/auth/refresh'),
      { method: 'POST', headers: jsonHeaders(sent, true), body: '{}' },
      DEFAULT_TIMEOUT_MS,
      undefined,
      (r) => r.text(),
    );
    if (!res.ok) return false;
    const next = (parseBody(text) as { token?: unknown } | null)?.token;
    if (typeof next !== 'string' || !next || token !== sent) return false;
    token = next;
    hooks.tokenRefreshed?.(next);
    return true;
  } catch {
    return false;
  }
}

async function refreshIfExpiring(): Promise<void> {
  if (!token) return;
  const exp = tokenExpiry(token);
  if (exp !== null && exp - Date.now() < REFRESH_WITHIN_MS) await refreshToken();
}

function jsonHeaders(bearer: string | null, jsonBody: boolean): Record<string, string> {
  const h: Record<string, string> = { Accept: 'application/json' };
  if (jsonBody) h['Content-Type'] = 'application/json';
  if (bearer) h.Authorization = `Bearer ${bearer}`;
  return h;
}

function parseBody(text: string): unknown {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/**
 * Sends one request and reads its answer under one abort signal that joins the caller's signal and a
 * time-out; transport failures become status-0 errors with code timeout, aborted or network.
 */
async function exchange<R>(
  url: string,
  init: RequestInit,
  timeoutMs: number,
  signal: AbortSignal | undefined,
  read: (res: Response) => Promise<R>,
): Promise<{ res: Response; text: R }> {
  const ctrl = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    ctrl.abort();
  }, timeoutMs);
  const onAbort = () => ctrl.abort();
  if (signal?.aborted) ctrl.abort();
  else signal?.addEventListener('abort', onAbort, { once: true });
  try {
    if (ctrl.signal.aborted) throw new DOMException('Aborted', 'AbortError');
    const res = await fetch(url, { ...init, signal: ctrl.signal });
    const text = await read(res);
    return { res, text };
  } catch {
    if (timedOut) throw transportError('timeout');
    if (signal?.aborted) throw transportError('aborted');
    throw transportError('network');
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', onAbort);
  }
}

/** Maps a non-OK answer to an `ApiError` and runs the unauthorised and setup hooks. */
function failure(status: number, body: unknown, withAuth: boolean, signInCall: boolean): ApiError {
  if (status === 401 && withAuth) {
    hooks.unauthorized?.();
    return new ApiError(401, 'unauthorized', MESSAGES.unauthorized);
  }
  const err = errorFromBody(status, body);
  if (status === 401 && signInCall && err.code === 'http_401') {
    return new ApiError(401, 'unauthorized', MESSAGES.badLogin, err.details);
  }
  if (status === 403 && err.code === 'setup_required') hooks.setupRequired?.();
  return err;
}

interface Call<R> {
  method: string;
  path: string;
  opts: RequestOptions;
  makeBody: () => BodyInit | undefined;
  contentType?: string;
  readOk: (res: Response) => Promise<R>;
}

async function perform<R>(call: Call<R>): Promise<R | null | undefined> {
  const { opts } = call;
  const withAuth = opts.auth !== false && isServerAddress(call.path);
  if (withAuth) await refreshIfExpiring();
  const url = buildUrl(call.path, opts.query);
  const timeoutMs = opts.timeoutMs ?? DEFAULT_TIMEOUT_MS;

  const attempt = async (bearer: string | null) => {
    const headers = jsonHeaders(bearer, false);
    if (call.contentType) headers['Content-Type'] = call.contentType;
    return exchange(url, { method: call.method, headers, body: call.makeBody() }, timeoutMs, opts.signal, async (res) =>
      res.ok && res.status !== 204 ? { ok: await call.readOk(res) } : { raw: res.status === 204 ? '' : await res.text() },
    );
  };

  let sent = withAuth ? token : null;
  let { res, text } = await attempt(sent);
  if (res.status === 401 && sent) {
    if (token !== sent || (await refreshToken())) {
      sent = token;
      ({ res, text } = await attempt(sent));
    }
  }
  if (res.status === 204) return undefined;
  if (!res.ok) throw failure(res.status, parseBody((text as { raw: string }).raw), withAuth, opts.auth === false);
  const value = (text as { ok: R }).ok;
  markIfCached(value, res.headers.get(CACHED_AT_HEADER));
  return value;
}

/** Set by the service worker on an answer that came from its API cache (milliseconds when stored). */
export const CACHED_AT_HEADER = 'X-Plimsa-Cached-At';
const cachedStamps = new WeakMap<object, string>();

function markIfCached(value: unknown, header: string | null): void {
  if (header === null || value === null || typeof value !== 'object') return;
  const ms = Number(header);
  if (!Number.isFinite(ms) || ms <= 0) return;
  cachedStamps.set(value, new Date(ms).toISOString());
}

/** When an answer came from the offline cache: the ISO time it was stored, else null. */
export function cachedAt(value: unknown): string | null {
  return value !== null && typeof value === 'object' ? (cachedStamps.get(value) ?? null) : null;
}

export async function request<T = unknown>(method: string, path: string, opts: RequestOptions = {}): Promise<T> {
  const hasJson = !opts.form && opts.body !== undefined;
  const result = await perform<unknown>({
    method,
    path,
    opts,
    makeBody: () => opts.form ?? (hasJson ? JSON.stringify(opts.body) : undefined),
    contentType: hasJson ? 'application/json' : undefined,
    readOk: async (res) => parseBody(await res.text()),
  });
  return result as T;
}

export async function getBlob(path: string, query?: Query, signal?: AbortSignal): Promise<Blob> {
  const result = await perform<Blob>({
    method: 'GET',
    path,
    opts: { query, signal, timeoutMs: BLOB_TIMEOUT_MS },
    makeBody: () => undefined,
    readOk: (res) => res.blob(),
  });
  return result ?? new Blob([]);
}

export async function sendRaw<T = unknown>(method: string, path: string, blob: Blob, query?: Query, signal?: AbortSignal): Promise<T> {
  const result = await perform<unknown>({
    method,
    path,
    opts: { query, signal },
    makeBody: () => blob,
    contentType: blob.type || 'application/octet-stream',
    readOk: async (res) => parseBody(await res.text()),
  });
  return result as T;
}

export function documentFileUrl(id: string, fileToken: string): string {
  return buildUrl(`/api/documents/${encodeURIComponent(id)}/file`, { token: fileToken });
}

/** Time-out of a large upload: 120 s plus 1 s per started 100,000 bytes. */
export function uploadTimeoutMs(bytes: number): number {
  return 120_000 + Math.ceil(Math.max(0, bytes) / 100_000) * 1000;
}

export interface UploadOptions {
  signal?: AbortSignal;
  onProgress?: (fraction: number) => void;
}

/** Multipart document upload with progress (XMLHttpRequest, because fetch reports no upload progress). */
export async function uploadDocument<T = unknown>(file: File, fields: Record<string, string> = {}, opts: UploadOptions = {}): Promise<T> {
  await refreshIfExpiring();
  const form = new FormData();
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  form.append('file', file, file.name);
  const answer = await new Promise<{ status: number; text: string }>((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('POST', apiUrl('/api/documents'));
    xhr.setRequestHeader('Accept', 'application/json');
    if (token) xhr.setRequestHeader('Authorization', `Bearer ${token}`);
    xhr.timeout = uploadTimeoutMs(file.size);
    xhr.upload.onprogress = (e) => {
      if (e.lengthComputable && e.total > 0) opts.onProgress?.(Math.min(1, e.loaded / e.total));
    };
    xhr.onload = () => resolve({ status: xhr.status, text: xhr.responseText });
    xhr.onerror = () => reject(transportError('network'));
    xhr.ontimeout = () => reject(transportError('timeout'));
    xhr.onabort = () => reject(transportError('aborted'));
    if (opts.signal?.aborted) return reject(transportError('aborted'));
    opts.signal?.addEventListener('abort', () => xhr.abort(), { once: true });
    xhr.send(form);
  });
  const body = parseBody(answer.text);
  if (answer.status < 200 || answer.status >= 300) throw failure(answer.status, body, true, false);
  opts.onProgress?.(1);
  hooks.uploaded?.(file, body);
  return body as T;
}

/** Reads a server-sent event stream and hands every JSON-object event to `onEvent`. */
export async function stream(
  path: string,
  body: unknown,
  onEvent: (event: StreamEvent) => void,
  opts: StreamOptions = {},
): Promise<void> {
  const method = opts.method ?? 'POST';
  const withAuth = isServerAddress(path);
  if (withAuth) await refreshIfExpiring();
  const ctrl = new AbortController();
  let idleFired = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let reader: ReadableStreamDefaultReader<Uint8Array> | null = null;
  // Aborting the request does not end every body stream, so the reader is cancelled too.
  const stop = () => {
    ctrl.abort();
    reader?.cancel().catch(() => undefined);
  };
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      idleFired = true;
      stop();
    }, opts.idleTimeoutMs ?? STREAM_IDLE_MS);
  };
  const onAbort = stop;
  if (opts.signal?.aborted) return;
  opts.signal?.addEventListener('abort', onAbort, { once: true });

  const headers: Record<string, string> = { Accept: 'text/event-stream' };
  if (method === 'POST') headers['Content-Type'] = 'application/json';
  if (withAuth && token) headers.Authorization = `Bearer ${token}`;

  const parser = createEventParser((ev) => {
    let data: unknown;
    try {
      data = JSON.parse(ev.data);
    } catch {
      return;
    }
    if (!data || typeof data !== 'object' || Array.isArray(data)) return;
    const obj = data as Record<string, unknown>;
    if (typeof obj.type !== 'string') obj.type = ev.event;
    onEvent(obj as StreamEvent);
  });

  try {
    arm();
    let res: Response;
    try {
      res = await fetch(buildUrl(path), {
        method,
        headers,
        body: method === 'POST' ? JSON.stringify(body ?? {}) : undefined,
        signal: ctrl.signal,
      });
    } catch {
      if (idleFired) throw transportError('network', STREAM_IDLE_TEXT);
      if (opts.signal?.aborted) return;
      throw transportError('network');
    }
    if (!res.ok) {
      const text = await res.text().catch(() => '');
      throw failure(res.status, parseBody(text), withAuth, false);
    }
    if (res.status === 204) return;
    if (!res.body) {
      parser.push(await res.text());
      parser.end();
      return;
    }
    const bodyReader = res.body.getReader();
    reader = bodyReader;
    const decoder = new TextDecoder();
    for (;;) {
      arm();
      let chunk: ReadableStreamReadResult<Uint8Array>;
      try {
        chunk = await bodyReader.read();
      } catch {
        bodyReader.cancel().catch(() => undefined);
        if (idleFired) throw transportError('network', STREAM_IDLE_TEXT);
        if (opts.signal?.aborted) return;
        throw transportError('network', STREAM_BROKEN_TEXT);
      }
      if (idleFired) throw transportError('network', STREAM_IDLE_TEXT);
      if (opts.signal?.aborted) return;
      if (chunk.done) break;
      parser.push(decoder.decode(chunk.value, { stream: true }));
    }
    parser.push(decoder.decode());
    parser.end();
  } finally {
    clearTimeout(timer);
    opts.signal?.removeEventListener('abort', onAbort);
  }
}

/** Forgets all client state (tests and sign-out of the whole page). */
export function resetClient(): void {
  baseUrl = '';
  token = null;
  refreshing = null;
  hooks.unauthorized = hooks.setupRequired = hooks.tokenRefreshed = hooks.uploaded = undefined;
}
