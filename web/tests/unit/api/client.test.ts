import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ApiError, MESSAGES, buildUrl, errorText, getToken, isAbort, onSetupRequired, onTokenRefreshed, onUnauthorized,
  request, resetClient, setBaseUrl, setToken, cachedAt, useAsyncLoad,
} from '@/api';
import { hang, installFetch, json, tokenExpiringIn } from '../fakeFetch';

const DAY = 86_400;

beforeEach(() => resetClient());
afterEach(() => vi.unstubAllGlobals());

describe('error mapping', () => {
  const cases: [number, unknown, string, string][] = [
    [422, { error: { code: 'x', message: 'Invalid input' } }, 'x', MESSAGES.invalid],
    [422, { error: { code: 'x', message: 'Datei fehlt' } }, 'x', 'Datei fehlt'],
    [400, null, 'http_400', MESSAGES.invalid],
    [403, { error: { message: 'Access denied' } }, 'http_403', MESSAGES.forbidden],
    [404, 'not found', 'http_404', MESSAGES.notFound],
    [409, {}, 'http_409', MESSAGES.conflict],
    [413, {}, 'http_413', MESSAGES.tooLarge],
    [415, {}, 'http_415', MESSAGES.unsupportedType],
    [429, {}, 'http_429', MESSAGES.tooMany],
    [500, {}, 'http_500', MESSAGES.server],
    [501, {}, 'http_501', MESSAGES.notImplemented],
    [503, { error: { code: 'down', message: '' } }, 'down', MESSAGES.unavailable],
    [507, {}, 'http_507', MESSAGES.server],
    [418, {}, 'http_418', MESSAGES.unknown],
    [500, { error: { message: 'Die Ablage ist voll' } }, 'http_500', 'Die Ablage ist voll'],
    [500, { error: { message: 'Konnte X nicht lesen' } }, 'http_500', 'Konnte X nicht lesen'],
    [500, { error: { message: 'Undefined index in database' } }, 'http_500', MESSAGES.server],
  ];
  it.each(cases)('status %i with body %j gives code %s and message %s', async (status, body, code, message) => {
    installFetch(() => json(status, body));
    const err = await request('GET', '/api/x').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(ApiError);
    expect(err).toMatchObject({ status, code, message });
  });

  it('carries the details of the error object', async () => {
    installFetch(() => json(422, { error: { code: 'v', message: 'x', details: { field: 'name' } } }));
    await expect(request('POST', '/api/x', { body: {} })).rejects.toMatchObject({ details: { field: 'name' } });
  });

  it('reports a failed sign-in as a wrong password, without the unauthorised hook', async () => {
    const hook = vi.fn();
    onUnauthorized(hook);
    installFetch(() => json(401, {}));
    await expect(request('POST', '/api/auth/login', { body: {}, auth: false })).rejects.toMatchObject({
      code: 'unauthorized',
      message: 'E-Mail oder Passwort stimmt nicht.',
    });
    expect(hook).not.toHaveBeenCalled();
  });

  it('calls the setup hook on setup_required', async () => {
    const hook = vi.fn();
    onSetupRequired(hook);
    installFetch(() => json(403, { error: { code: 'setup_required' } }));
    await expect(request('GET', '/api/x')).rejects.toMatchObject({ status: 403, code: 'setup_required' });
    expect(hook).toHaveBeenCalledOnce();
  });
});

describe('answers', () => {
  const cases: [string, Response, unknown][] = [
    ['204 gives nothing', new Response(null, { status: 204 }), undefined],
    ['empty text gives null', new Response('', { status: 200 }), null],
    ['JSON is parsed', json(200, { a: [1] }), { a: [1] }],
    ['other text stays text', new Response('plain', { status: 200 }), 'plain'],
  ];
  it.each(cases)('%s', async (_name, res, expected) => {
    installFetch(() => res);
    expect(await request('GET', '/api/x')).toEqual(expected);
  });

  it('sends JSON with headers and the token', async () => {
    setBaseUrl('https://q.example.de/');
    setToken(tokenExpiringIn(30 * DAY));
    const seen = installFetch(() => json(200, {}));
    await request('PUT', '/api/x', { body: { a: 1 }, query: { q: 'a b', skip: '', tags: ['x', 'y'], n: 0 } });
    expect(seen[0]).toMatchObject({
      url: 'https://q.example.de/api/x?q=a%20b&tags=x&tags=y&n=0',
      method: 'PUT',
      body: '{"a":1}',
      headers: { accept: 'application/json', 'content-type': 'application/json', authorization: `Bearer ${getToken()}` },
    });
  });
});

describe('transport failures', () => {
  it('maps a refused connection, a time-out and the caller abort', async () => {
    installFetch(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(request('GET', '/api/x')).rejects.toMatchObject({ status: 0, code: 'network', message: MESSAGES.network });

    installFetch((_r, signal) => hang(signal));
    await expect(request('GET', '/api/x', { timeoutMs: 20 })).rejects.toMatchObject({ code: 'timeout', message: MESSAGES.timeout });

    const ctrl = new AbortController();
    const pending = request('GET', '/api/x', { signal: ctrl.signal });
    ctrl.abort();
    const err = await pending.catch((e: unknown) => e);
    expect(err).toMatchObject({ status: 0, code: 'aborted' });
    expect(isAbort(err)).toBe(true);
    expect((err as ApiError).isNetwork).toBe(false);
  });
});

describe('sign-in token', () => {
  it('refreshes once for two calls that both get 401 and sends both again', async () => {
    const old = tokenExpiringIn(30 * DAY, 'old');
    const fresh = tokenExpiringIn(30 * DAY, 'new');
    setToken(old);
    const refreshed = vi.fn();
    onTokenRefreshed(refreshed);
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const seen = installFetch(async (req) => {
      if (req.url.endsWith('/api/auth/refresh')) {
        await gate;
        return json(200, { token: fresh });
      }
      return req.headers.authorization === `Bearer ${fresh}` ? json(200, { ok: req.url }) : json(401, {});
    });
    const a = request('GET', '/api/a');
    const b = request('GET', '/api/b');
    await vi.waitFor(() => expect(seen.filter((s) => s.url.endsWith('/refresh'))).toHaveLength(1));
    release();
    expect(await Promise.all([a, b])).toEqual([{ ok: '/api/a' }, { ok: '/api/b' }]);
    expect(seen.filter((s) => s.url.endsWith('/refresh'))).toHaveLength(1);
    expect(refreshed).toHaveBeenCalledExactlyOnceWith(fresh);
    expect(getToken()).toBe(fresh);
  });

  it('signs out through the hook when the refresh fails', async () => {
    setToken(tokenExpiringIn(30 * DAY));
    const hook = vi.fn();
    onUnauthorized(hook);
    const seen = installFetch((req) => (req.url.endsWith('/refresh') ? json(401, {}) : json(401, {})));
    await expect(request('GET', '/api/a')).rejects.toMatchObject({ status: 401, code: 'unauthorized', message: MESSAGES.unauthorized });
    expect(hook).toHaveBeenCalledOnce();
    expect(seen.map((s) => s.url)).toEqual(['/api/a', '/api/auth/refresh']);
  });

  it('refreshes before a call when the token runs out within six hours', async () => {
    setToken(tokenExpiringIn(3600));
    const fresh = tokenExpiringIn(30 * DAY, 'n');
    const seen = installFetch((req) => (req.url.endsWith('/refresh') ? json(200, { token: fresh }) : json(200, {})));
    await request('GET', '/api/a');
    expect(seen.map((s) => s.url)).toEqual(['/api/auth/refresh', '/api/a']);
    expect(seen[1]?.headers.authorization).toBe(`Bearer ${fresh}`);
  });

  it('drops a refresh answer when the token changed meanwhile', async () => {
    setToken(tokenExpiringIn(60));
    const seen = installFetch((req) => {
      if (req.url.endsWith('/refresh')) {
        setToken('other');
        return json(200, { token: 'late' });
      }
      return json(200, {});
    });
    await request('GET', '/api/a');
    expect(getToken()).toBe('other');
    expect(seen[1]?.headers.authorization).toBe('Bearer other');
  });

  it('sends no token, no refresh and no sign-out to another origin', async () => {
    setBaseUrl('https://q.example.de');
    setToken(tokenExpiringIn(60));
    const hook = vi.fn();
    onUnauthorized(hook);
    const seen = installFetch(() => json(401, {}));
    await expect(request('GET', 'https://evil.example.com/api/x')).rejects.toMatchObject({ status: 401 });
    expect(seen).toHaveLength(1);
    expect(seen[0]?.headers.authorization).toBeUndefined();
    expect(hook).not.toHaveBeenCalled();

    installFetch(() => json(200, {}));
    const same = installFetch(() => json(200, {}));
    setToken(tokenExpiringIn(30 * DAY));
    await request('GET', 'https://q.example.de/api/y');
    expect(same[0]?.headers.authorization).toMatch(/^Bearer /);
  });
});

describe('buildUrl', () => {
  it.each([
    ['', '/api/a', undefined, '/api/a'],
    ['http://10.0.0.2:8080//', 'api/a', { x: null, y: undefined }, 'http://10.0.0.2:8080/api/a'],
    ['https://s', '/api/a?x=1', { y: 'ä&' }, 'https://s/api/a?x=1&y=%C3%A4%26'],
    ['https://s', 'https://other/p', { b: true }, 'https://other/p?b=true'],
  ])('base %s, path %s', (base, path, query, expected) => {
    setBaseUrl(base);
    expect(buildUrl(path, query)).toBe(expected);
  });
});

describe('errorText', () => {
  it.each([
    [new ApiError(409, 'c', 'Eigene Meldung'), 'Eigene Meldung'],
    [new DOMException('x', 'AbortError'), 'Abgebrochen.'],
    [new TypeError('Failed to fetch'), MESSAGES.network],
    [new Error('Die Datei ist kaputt'), 'Die Datei ist kaputt'],
    [new Error('Cannot read properties of undefined'), MESSAGES.unknown],
    [42, MESSAGES.unknown],
  ])('%s', (err, text) => expect(errorText(err)).toBe(text));
});

describe('answers from the offline cache', () => {
  const stamped = (stamp: string | null) => {
    const res = json(200, { items: [] });
    if (stamp !== null) res.headers.set('X-Plimsa-Cached-At', stamp);
    return res;
  };
  it.each([
    ['a stamped answer counts as cached', '1765800000000', new Date(1765800000000).toISOString()],
    ['a fresh answer does not', null, null],
    ['an unreadable stamp does not', 'gestern', null],
  ] as const)('%s', async (_name, stamp, expected) => {
    installFetch(() => stamped(stamp));
    const value = await request('GET', '/api/folders');
    expect(cachedAt(value)).toBe(expected);
  });

  it('shows the cached time in the screen loader', async () => {
    installFetch(() => stamped('1765800000000'));
    const load = useAsyncLoad((signal) => request('GET', '/api/folders', { signal }), { immediate: false });
    await load.reload();
    expect(load.cachedAt.value).toBe(new Date(1765800000000).toISOString());
  });
});
