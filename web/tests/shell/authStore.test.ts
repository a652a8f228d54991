import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { setAuthApi, type AuthApi } from '@/auth/api';
import { LOGOUT_CAP_MS, SESSION_KEY, TOKEN_KEY, setTokenSealer, useAuthStore } from '@/auth/store';
import { aesGcmSealer } from '@/auth/tokenVault';
import type { Session } from '@/auth/types';

type Call = { method: string; path: string; body?: unknown; auth?: boolean };

/** A stand-in for the API client that answers from a table and records what was sent. */
function fakeApi(answers: Record<string, (body: unknown) => unknown>) {
  const calls: Call[] = [];
  let refreshed: ((t: string) => void) | null = null;
  const api: AuthApi & { calls: Call[]; token: string | null; refresh(t: string): void } = {
    calls,
    token: null,
    async request(method, path, options = {}) {
      calls.push({ method, path, body: options.body, auth: options.auth });
      const answer = answers[`${method} ${path}`];
      if (!answer) throw Object.assign(new Error('Das wurde nicht gefunden.'), { status: 404 });
      return (await answer(options.body)) as never;
    },
    setToken(t) {
      api.token = t;
    },
    onTokenRefreshed(fn) {
      refreshed = fn;
    },
    errorText: (e) => (e as Error).message,
    refresh(t) {
      refreshed?.(t);
    },
  };
  return api;
}

const session: Session = {
  token: 'tok-1',
  user: { id: 'u1', name: 'Anna Muster', email: 'anna@example.de', role: 'admin' },
  tenant: { id: 't1', name: 'Muster GmbH' },
};

let key: CryptoKey;
beforeEach(async () => {
  setActivePinia(createPinia());
  key ??= await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  setTokenSealer(aesGcmSealer(async () => key));
});
afterEach(() => vi.useRealTimers());

describe('sign-in', () => {
  it('sends the login name trimmed and lower-cased and keeps the token only sealed', async () => {
    const api = fakeApi({ 'POST /api/auth/login': () => session });
    setAuthApi(api);
    const auth = useAuthStore();
    expect(await auth.login('  Firma.Anna.Muster ', 'geheim-genug')).toBeNull();
    expect(api.calls[0]).toMatchObject({ body: { email: 'firma.anna.muster', password: 'geheim-genug' }, auth: false });
    expect([auth.isAuthenticated, auth.isAdmin, auth.firstName, api.token]).toEqual([true, true, 'Anna', 'tok-1']);
    const stored = localStorage.getItem(TOKEN_KEY) ?? '';
    expect(stored).not.toContain('tok-1');
    expect(stored.startsWith('enc1:')).toBe(true);
    expect(JSON.parse(localStorage.getItem(SESSION_KEY) ?? '{}').user.id).toBe('u1');
  });

  it.each([
    ['second factor', { needsTotp: true, ticket: 't' }],
    ['first password', { mustSetPassword: true, ticket: 't', firstName: 'Anna' }],
  ])('hands a %s step back without signing in', async (_label, step) => {
    setAuthApi(fakeApi({ 'POST /api/auth/login': () => step }));
    const auth = useAuthStore();
    expect(await auth.login('anna@example.de', 'x')).toEqual(step);
    expect(auth.isAuthenticated).toBe(false);
  });

  it('removes white space from the second-factor code and copies the setup flags', async () => {
    const api = fakeApi({ 'POST /api/auth/login/2fa': () => ({ ...session, mustPairDevice: true }) });
    setAuthApi(api);
    const auth = useAuthStore();
    await auth.loginWithCode('ticket', ' 123 456 ');
    expect(api.calls[0].body).toEqual({ ticket: 'ticket', code: '123456' });
    expect([auth.isAuthenticated, auth.setupPending]).toEqual([true, true]);
  });
});

describe('restart', () => {
  it('shows the stored user at once and takes refreshed tokens', async () => {
    setAuthApi(fakeApi({ 'POST /api/auth/login': () => session }));
    await useAuthStore().login('anna@example.de', 'x');

    setActivePinia(createPinia());
    let answerMe: (v: unknown) => void = () => {};
    const api = fakeApi({ 'GET /api/auth/me': () => new Promise((r) => (answerMe = r)) });
    setAuthApi(api);
    const auth = useAuthStore();
    await auth.init();
    expect([auth.user?.name, auth.token, api.token]).toEqual(['Anna Muster', 'tok-1', 'tok-1']);
    const me = auth.refreshMe();
    answerMe({ user: { ...session.user, name: 'Anna Neu' }, tenant: session.tenant });
    await me;
    expect(auth.user?.name).toBe('Anna Neu');

    api.refresh('tok-2');
    await vi.waitFor(async () => {
      setActivePinia(createPinia());
      const again = useAuthStore();
      await again.init();
      expect(again.token).toBe('tok-2');
    });
  });

  it.each([
    ['a token stored in the clear', 'tok-1'],
    ['a token sealed with another key', 'enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=='],
  ])('does not accept %s', async (_label, stored) => {
    localStorage.setItem(TOKEN_KEY, stored);
    localStorage.setItem(SESSION_KEY, JSON.stringify({ user: session.user, tenant: session.tenant }));
    setAuthApi(fakeApi({}));
    const auth = useAuthStore();
    await auth.init();
    expect([auth.isAuthenticated, auth.ready, localStorage.getItem(TOKEN_KEY)]).toEqual([false, true, null]);
  });
});

describe('sign-out', () => {
  async function signedIn(answers: Record<string, (body: unknown) => unknown>) {
    const api = fakeApi({ 'POST /api/auth/login': () => session, ...answers });
    setAuthApi(api);
    const auth = useAuthStore();
    await auth.login('anna@example.de', 'x');
    return { api, auth };
  }

  it('tells the server once, drops the user data and keeps device preferences', async () => {
    const { api, auth } = await signedIn({ 'POST /api/auth/logout': () => null });
    for (const k of ['plimsa.cache.today', 'plimsa.pins', 'plimsa.offline-index.v1', 'plimsa.offline-vocab.v1', 'plimsa.appearance', 'plimsa.side.collapsed']) {
      localStorage.setItem(k, '1');
    }
    await Promise.all([auth.logout(), auth.logout(), auth.logout()]);
    expect(api.calls.filter((c) => c.path === '/api/auth/logout')).toHaveLength(1);
    expect([auth.isAuthenticated, auth.user, api.token]).toEqual([false, null, null]);
    const left = Object.keys(localStorage).sort();
    expect(left).toEqual(['plimsa.appearance', 'plimsa.side.collapsed']);
  });

  it('does not wait longer than the cap for a hanging server and hooks', async () => {
    const { auth } = await signedIn({ 'POST /api/auth/logout': () => new Promise(() => {}) });
    const hook = vi.fn(() => new Promise(() => {}));
    auth.addBeforeLogout(hook);
    vi.useFakeTimers();
    let done = false;
    const run = auth.logout().then(() => (done = true));
    expect(auth.loggingOut).toBe(true);
    await vi.advanceTimersByTimeAsync(LOGOUT_CAP_MS - 10);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(20);
    vi.useRealTimers();
    await run;
    expect([done, hook.mock.calls.length, auth.isAuthenticated, auth.loggingOut]).toEqual([true, 1, false, false]);
  });

  it('still signs out when the server refuses', async () => {
    const { auth } = await signedIn({
      'POST /api/auth/logout': () => {
        throw Object.assign(new Error('x'), { status: 401 });
      },
    });
    await auth.logout();
    expect(auth.isAuthenticated).toBe(false);
  });
});

describe('account setup', () => {
  it.each([
    ['nothing left', () => session, true, false, false],
    [
      'second factor missing',
      () => {
        throw Object.assign(new Error('Richte zuerst die Zwei-Schritt-Anmeldung ein.'), { status: 409, code: 'setup_incomplete' });
      },
      false,
      true,
      true,
    ],
    [
      'phone missing',
      () => {
        throw Object.assign(new Error('Koppel erst ein Handy.'), { status: 409, code: 'setup_incomplete' });
      },
      false,
      false,
      true,
    ],
  ])('completeSetup with %s', async (_label, answer, ok, twoFa, pair) => {
    setAuthApi(fakeApi({ 'POST /api/auth/login': () => ({ ...session, mustPairDevice: true }), 'POST /api/auth/setup/complete': answer }));
    const auth = useAuthStore();
    await auth.login('anna@example.de', 'x');
    expect(await auth.completeSetup()).toBe(ok);
    expect([auth.mustSetup2fa, auth.mustPairDevice]).toEqual([twoFa, pair]);
  });

  it('marks setup as required only when nothing is pending', async () => {
    setAuthApi(fakeApi({ 'POST /api/auth/login': () => ({ ...session, mustSetup2fa: true }) }));
    const auth = useAuthStore();
    await auth.login('anna@example.de', 'x');
    auth.markSetupRequired();
    expect([auth.mustSetup2fa, auth.mustPairDevice]).toEqual([true, false]);
  });
});

describe('reaction to an ended session', () => {
  it('signs out once, goes to the sign-in page with the address, and stays quiet during a sign-out', async () => {
    const { createMemoryHistory } = await import('vue-router');
    const { createAppRouter } = await import('@/router/index');
    const { unauthorizedReaction } = await import('@/auth/sessionHooks');
    window.scrollTo = () => {};
    let releaseLogout: () => void = () => {};
    const api = fakeApi({
      'POST /api/auth/login': () => session,
      'POST /api/auth/logout': () => new Promise<void>((r) => (releaseLogout = r)),
    });
    setAuthApi(api);
    const auth = useAuthStore();
    await auth.login('anna@example.de', 'x');
    const router = createAppRouter({ history: createMemoryHistory() });
    await router.push('/ablage?x=1');
    const react = unauthorizedReaction(router);

    const first = react();
    await vi.waitFor(() => expect(auth.loggingOut).toBe(true));
    await react(); // a second 401 while signing out: nothing more happens
    releaseLogout();
    await first;
    expect(api.calls.filter((c) => c.path === '/api/auth/logout')).toHaveLength(1);
    expect(router.currentRoute.value.fullPath).toBe('/login?redirect=/ablage?x=1');
  }, 20_000);
});
