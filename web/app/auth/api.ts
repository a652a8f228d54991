import { cachedAt, request, setToken, onTokenRefreshed } from '../api/client';
import { errorText } from '../api/errors';

/**
 * The calls the sign-in screens and frame stores make, through the shared API client. The stores
 * reach it only through this seam, so their tests can answer from a table.
 */
export interface AuthApi {
  request<T = unknown>(
    method: string,
    path: string,
    options?: {
      body?: unknown;
      auth?: boolean;
      timeoutMs?: number;
      query?: Record<string, string | number | boolean | null | undefined>;
      signal?: AbortSignal;
    },
  ): Promise<T>;
  setToken(token: string | null): void;
  onTokenRefreshed(fn: (token: string) => void): void;
  errorText(error: unknown): string;
  /** ISO time of an answer that came from the offline cache, else null. */
  cachedAt?(answer: unknown): string | null;
}

const sharedClient: AuthApi = { request, setToken, onTokenRefreshed, errorText, cachedAt };
let current: AuthApi = sharedClient;

export function setAuthApi(api: AuthApi | null): void {
  current = api ?? sharedClient;
}

export function authApi(): AuthApi {
  return current;
}

/** When the answer came from the offline cache: the ISO time it was stored; null for a live answer. */
export function answerCachedAt(answer: unknown): string | null {
  return current.cachedAt?.(answer) ?? null;
}
