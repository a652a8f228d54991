/**
 * The calls the sign-in screens and stores make. They go through the shared API client; this module
 * is the one place that knows its shape, so the stores can be tested with a stand-in.
 */
export interface AuthApi {
  request<T = unknown>(method: string, path: string, options?: { body?: unknown; auth?: boolean; timeoutMs?: number }): Promise<T>;
  setToken(token: string | null): void;
  onTokenRefreshed(fn: (token: string) => void): void;
  errorText(error: unknown): string;
}

let current: AuthApi | null = null;

export function setAuthApi(api: AuthApi): void {
  current = api;
}

export function authApi(): AuthApi {
  if (!current) current = fetchApi();
  return current;
}

/** Minimal stand-in used until the shared client is wired in (and by tests). */
function fetchApi(): AuthApi {
  let token: string | null = null;
  return {
    async request(method, path, options = {}) {
      const headers: Record<string, string> = { Accept: 'application/json' };
      if (options.body !== undefined) headers['Content-Type'] = 'application/json';
      if (options.auth !== false && token) headers.Authorization = `Bearer ${token}`;
      const res = await fetch(path, { method, headers, body: options.body === undefined ? undefined : JSON.stringify(options.body) });
      const text = await res.text();
      const data = text ? JSON.parse(text) : null;
      if (!res.ok) {
        const err = new Error(data?.error?.message ?? 'Das hat nicht geklappt. Versuche es noch einmal.') as Error & { status: number; code?: string };
        err.status = res.status;
        err.code = data?.error?.code;
        throw err;
      }
      return data;
    },
    setToken(t) {
      token = t;
    },
    onTokenRefreshed() {},
    errorText(error) {
      return error instanceof Error ? error.message : 'Das hat nicht geklappt. Versuche es noch einmal.';
    },
  };
}
