import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { authApi } from './api';
import { getJSON, getString, remove, setString } from '../platform/storage';
import { nativeShell } from './hostInfo';
import { normaliseLoginName } from './loginName';
import { clearServiceWorkerApiCache, clearSessionData } from './sessionData';
import { aesGcmSealer, secureShellSealer, type TokenSealer } from './tokenVault';
import { isSession, type LoginStep, type Session, type Tenant, type User } from './types';

export const TOKEN_KEY = 'plimsa.token';
export const SESSION_KEY = 'plimsa.session';
/** Sign-out waits at most this long for the server and the before-logout hooks. */
export const LOGOUT_CAP_MS = 3000;

let customSealer: TokenSealer | null = null;
/** Tests plug in their own token protection. */
export function setTokenSealer(s: TokenSealer | null): void {
  customSealer = s;
}
function sealer(): TokenSealer {
  return customSealer ?? (nativeShell() ? secureShellSealer() : aesGcmSealer());
}

function withCap(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    work.then(
      () => {
        clearTimeout(timer);
        resolve();
      },
      () => {
        clearTimeout(timer);
        resolve();
      },
    );
  });
}

export const useAuthStore = defineStore('auth', () => {
  const token = ref<string | null>(null);
  const user = ref<User | null>(null);
  const tenant = ref<Tenant | null>(null);
  const ready = ref(false);
  const loggingIn = ref(false);
  const loggingOut = ref(false);
  const mustSetup2fa = ref(false);
  const mustPairDevice = ref(false);

  const isAuthenticated = computed(() => !!token.value);
  const firstName = computed(() => (user.value?.name ?? '').trim().split(/\s+/)[0] ?? '');
  const canWrite = computed(() => !!user.value && user.value.role !== 'guest');
  const isAdmin = computed(() => user.value?.role === 'owner' || user.value?.role === 'admin');
  const isDeveloper = computed(() => user.value?.developer === true);
  const setupPending = computed(() => mustSetup2fa.value || mustPairDevice.value);

  const beforeLogout = new Set<() => unknown>();
  let initRun: Promise<void> | null = null;
  let logoutRun: Promise<void> | null = null;
  // Writes of the sealed token are chained so an older one never lands after a newer one.
  let tokenWrite: Promise<void> = Promise.resolve();

  function persistToken(value: string | null): Promise<void> {
    tokenWrite = tokenWrite.then(async () => {
      if (!value) return remove(TOKEN_KEY);
      const sealed = await sealer().seal(value);
      // Never fall back to the clear text: without a vault the session lasts only for this page.
      if (sealed && token.value === value) await setString(TOKEN_KEY, sealed);
      else if (!sealed) await remove(TOKEN_KEY);
    });
    return tokenWrite;
  }

  function persistSession(): void {
    if (user.value && tenant.value) void setString(SESSION_KEY, JSON.stringify({ user: user.value, tenant: tenant.value }));
  }

  function init(): Promise<void> {
    if (!initRun) {
      initRun = (async () => {
        const api = authApi();
        api.onTokenRefreshed((fresh) => {
          if (!user.value) return;
          token.value = fresh;
          void persistToken(fresh);
        });
        try {
          const sealed = await getString(TOKEN_KEY);
          const plain = sealed ? await sealer().open(sealed) : null;
          if (plain) {
            const stored = await getJSON<{ user?: User; tenant?: Tenant }>(SESSION_KEY);
            token.value = plain;
            api.setToken(plain);
            user.value = stored?.user ?? null;
            tenant.value = stored?.tenant ?? null;
          } else if (sealed) {
            await remove(TOKEN_KEY); // unreadable (other device key, old clear copy): sign in again
          }
        } finally {
          ready.value = true;
        }
      })();
    }
    return initRun;
  }

  async function refreshMe(): Promise<void> {
    if (!token.value) return;
    try {
      const me = await authApi().request<{ user: User; tenant: Tenant }>('GET', '/api/auth/me');
      if (me?.user && token.value) {
        user.value = me.user;
        tenant.value = me.tenant ?? tenant.value;
        persistSession();
      }
    } catch {
      /* a 401 is handled by the client's hook; anything else keeps the stored user */
    }
  }

  function setSession(session: Session): Promise<void> {
    token.value = session.token;
    user.value = session.user;
    tenant.value = session.tenant;
    authApi().setToken(session.token);
    persistSession();
    return persistToken(session.token);
  }

  function finishLogin(session: Session): Promise<void> {
    mustSetup2fa.value = !!session.mustSetup2fa;
    mustPairDevice.value = !!session.mustPairDevice;
    return setSession(session);
  }

  async function login(name: string, password: string): Promise<LoginStep | null> {
    loggingIn.value = true;
    try {
      const answer = await authApi().request<Session | LoginStep>('POST', '/api/auth/login', {
        body: { email: normaliseLoginName(name), password },
        auth: false,
      });
      if (isSession(answer)) {
        await finishLogin(answer);
        return null;
      }
      return answer as LoginStep;
    } finally {
      loggingIn.value = false;
    }
  }

  async function continueWith(path: string, body: unknown): Promise<LoginStep | null> {
    loggingIn.value = true;
    try {
      const answer = await authApi().request<Session | LoginStep>('POST', path, { body, auth: false });
      if (isSession(answer)) {
        await finishLogin(answer);
        return null;
      }
      return answer as LoginStep;
    } finally {
      loggingIn.value = false;
    }
  }

  function setFirstPassword(ticket: string, password: string): Promise<LoginStep | null> {
    return continueWith('/api/auth/login/password', { ticket, password });
  }

  async function loginWithCode(ticket: string, code: string): Promise<void> {
    await continueWith('/api/auth/login/2fa', { ticket, code: code.replace(/\s+/g, '') });
  }

  function markSetupRequired(): void {
    if (!mustSetup2fa.value && !mustPairDevice.value) mustPairDevice.value = true;
  }

  async function completeSetup(): Promise<boolean> {
    if (!setupPending.value) return true;
    try {
      const session = await authApi().request<Session>('POST', '/api/auth/setup/complete', { body: {} });
      await finishLogin(session);
      return !setupPending.value;
    } catch (error) {
      const e = error as { status?: number; code?: string; message?: string };
      if (e.status !== 409) throw error;
      if (e.code === 'setup_incomplete' && /Zwei-Schritt/.test(e.message ?? '')) mustSetup2fa.value = true;
      else mustPairDevice.value = true;
      return false;
    }
  }

  function addBeforeLogout(fn: () => unknown): () => void {
    beforeLogout.add(fn);
    return () => beforeLogout.delete(fn);
  }

  /** Drops the session here and on the device; only what belongs to the user goes. */
  async function clearLocal(): Promise<void> {
    token.value = null;
    user.value = null;
    tenant.value = null;
    mustSetup2fa.value = false;
    mustPairDevice.value = false;
    authApi().setToken(null);
    await persistToken(null);
    await remove(SESSION_KEY);
    await clearSessionData();
    clearServiceWorkerApiCache();
  }

  /**
   * Signs out. Runs once even when several places ask at the same time (a 401 arriving during
   * sign-out joins the running one). The server and the hooks get at most three seconds together.
   */
  function logout(): Promise<void> {
    if (logoutRun) return logoutRun;
    loggingOut.value = true;
    logoutRun = (async () => {
      try {
        if (token.value) {
          const hooks = [...beforeLogout].map(async (fn) => fn());
          const server = authApi().request('POST', '/api/auth/logout', { body: {}, timeoutMs: LOGOUT_CAP_MS });
          await withCap(Promise.allSettled([server, ...hooks]), LOGOUT_CAP_MS);
        }
        await clearLocal();
      } finally {
        loggingOut.value = false;
        logoutRun = null;
      }
    })();
    return logoutRun;
  }

  return {
    token,
    user,
    tenant,
    ready,
    loggingIn,
    loggingOut,
    mustSetup2fa,
    mustPairDevice,
    isAuthenticated,
    firstName,
    canWrite,
    isAdmin,
    isDeveloper,
    setupPending,
    init,
    refreshMe,
    setSession,
    finishLogin,
    login,
    setFirstPassword,
    loginWithCode,
    markSetupRequired,
    completeSetup,
    addBeforeLogout,
    logout,
    clearLocal,
  };
});
