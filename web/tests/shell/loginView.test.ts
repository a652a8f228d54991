import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { createMemoryHistory } from 'vue-router';
import { createAppRouter } from '@/router/index';
import { setAuthApi, type AuthApi } from '@/auth/api';
import { setTokenSealer, useAuthStore } from '@/auth/store';
import LoginView from '@/auth/LoginView.vue';

type Answer = (body: unknown) => unknown;

function fakeApi(answers: Record<string, Answer>) {
  const calls: { path: string; body: unknown }[] = [];
  const api: AuthApi = {
    async request(method, path, options = {}) {
      calls.push({ path, body: options.body });
      const a = answers[`${method} ${path}`];
      if (!a) throw Object.assign(new Error('Das wurde nicht gefunden.'), { status: 404 });
      return a(options.body) as never;
    },
    setToken() {},
    onTokenRefreshed() {},
    errorText: (e) => (e as Error).message,
  };
  setAuthApi(api);
  return calls;
}

const session = { token: 't', user: { id: 'u', name: 'Anna Muster', role: 'member' }, tenant: { id: 'x', name: 'Firma' } };

async function mountAt(address: string) {
  window.scrollTo = () => {};
  const router = createAppRouter({
    history: createMemoryHistory(),
    guard: { waitReady: async () => {}, isAuthenticated: () => useAuthStore().isAuthenticated, setupPending: () => false, isAdmin: () => false, isDeveloper: () => false, startPath: async () => '/' },
  });
  await router.push(address);
  const wrapper = mount(LoginView, { global: { plugins: [router] } });
  await flushPromises();
  return { wrapper, router };
}

async function submit(wrapper: Awaited<ReturnType<typeof mountAt>>['wrapper'], name: string, password: string) {
  await wrapper.get('#login-name').setValue(name);
  await wrapper.get('#login-password').setValue(password);
  await wrapper.get('form').trigger('submit');
  await flushPromises();
}

beforeEach(() => {
  setActivePinia(createPinia());
  setTokenSealer({ seal: async (p) => `enc1:${p}`, open: async (s) => s.slice(5) });
});

describe('sign-in screen', () => {
  it('shows the name hint for an invalid name without asking the server', async () => {
    const calls = fakeApi({});
    const { wrapper } = await mountAt('/login');
    await submit(wrapper, 'an', 'geheim');
    expect(wrapper.text()).toContain('So sieht Dein Benutzername aus:');
    expect(calls.filter((c) => c.path === '/api/auth/login')).toHaveLength(0);
  });

  it('asks for both fields first', async () => {
    fakeApi({});
    const { wrapper } = await mountAt('/login');
    await submit(wrapper, 'anna@example.de', '');
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte gib Deinen Benutzernamen und Dein Passwort ein.');
  });

  it('signs in with the normalised name and follows a safe redirect only', async () => {
    const calls = fakeApi({ 'POST /api/auth/login': () => session });
    const { wrapper, router } = await mountAt('/login?redirect=%2F%2Fevil.example');
    await submit(wrapper, ' Firma.Anna.Muster ', 'geheim-genug');
    expect(calls.find((c) => c.path === '/api/auth/login')?.body).toEqual({ email: 'firma.anna.muster', password: 'geheim-genug' });
    await vi.waitFor(() => expect(router.currentRoute.value.fullPath).toBe('/'));
  });

  it('shows the server message, empties the password, and walks the code step', async () => {
    let wrong = true;
    fakeApi({
      'POST /api/auth/login': () => {
        if (wrong) throw Object.assign(new Error('E-Mail oder Passwort stimmt nicht.'), { status: 401 });
        return { needsTotp: true, ticket: 'tk' };
      },
      'POST /api/auth/login/2fa': () => {
        throw Object.assign(new Error('Der Code stimmt nicht.'), { status: 422 });
      },
    });
    const { wrapper } = await mountAt('/login');
    await submit(wrapper, 'anna@example.de', 'falsch');
    expect(wrapper.get('[role=alert]').text()).toBe('E-Mail oder Passwort stimmt nicht.');
    expect((wrapper.get('#login-password').element as HTMLInputElement).value).toBe('');

    wrong = false;
    await submit(wrapper, 'anna@example.de', 'richtig-genug');
    await wrapper.get('#login-code').setValue('123');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte gib den Code aus Deiner App ein.');
    await wrapper.get('#login-code').setValue('123 456');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Der Code stimmt nicht.');
    expect((wrapper.get('#login-code').element as HTMLInputElement).value).toBe('');
  });

  it('checks the first password before sending it', async () => {
    const calls = fakeApi({ 'POST /api/auth/login': () => ({ mustSetPassword: true, ticket: 'tk', firstName: 'Anna' }) });
    const { wrapper } = await mountAt('/login');
    await submit(wrapper, 'firma.anna', 'STARTCODE');
    expect(wrapper.text()).toContain('Willkommen, Anna!');
    for (const [a, b, message] of [
      ['kurz', 'kurz', 'Das Passwort braucht mindestens 10 Zeichen.'],
      ['lang-genug-1', 'lang-genug-2', 'Die beiden Passwörter sind nicht gleich.'],
    ]) {
      await wrapper.get('#login-new').setValue(a);
      await wrapper.get('#login-new2').setValue(b);
      await wrapper.get('form').trigger('submit');
      await flushPromises();
      expect(wrapper.get('[role=alert]').text()).toBe(message);
    }
    expect(calls.filter((c) => c.path === '/api/auth/login/password')).toHaveLength(0);
  });
});
