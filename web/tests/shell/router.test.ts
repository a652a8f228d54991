import { beforeAll, describe, expect, it } from 'vitest';
import { createMemoryHistory } from 'vue-router';
import { createAppRouter, safeRedirect } from '@/router/index';
import type { GuardContext } from '@/router/guards';
import { startRedirect } from '@/router/guards';
import { formatTitle } from '@/router/title';
import { reloadOnceAfterModuleFailure } from '@/router/moduleReload';
import { assembleRoutes } from '@/router/routes';
import { settingsPageFromPath } from '@/router/settingsPages';

beforeAll(() => {
  window.scrollTo = () => {};
});

interface Who {
  signedIn?: boolean;
  setup?: boolean;
  admin?: boolean;
  developer?: boolean;
  start?: string;
}

function guard(who: Who): GuardContext {
  return {
    waitReady: async () => {},
    isAuthenticated: () => !!who.signedIn,
    setupPending: () => !!who.setup,
    isAdmin: () => !!who.admin,
    isDeveloper: () => !!who.developer,
    startPath: async () => who.start ?? '/',
  };
}

async function land(address: string, who: Who, from?: string): Promise<string> {
  const router = createAppRouter({ history: createMemoryHistory(), guard: guard(who) });
  if (from) {
    await router.push(from);
  }
  await router.push(address).catch(() => {});
  return router.currentRoute.value.fullPath;
}

describe('safeRedirect', () => {
  it.each([
    ['/ablage?x=1', '/ablage?x=1'],
    [['/heute', '/ablage'], '/heute'],
    ['//evil.example', '/'],
    ['/\\evil.example', '/'],
    ['/\t/evil.example', '/'],
    ['/\n/evil.example', '/'],
    ['https://evil.example/', '/'],
    ['javascript:alert(1)', '/'],
    ['ablage', '/'],
    ['/login', '/'],
    ['/login?redirect=/ablage', '/'],
    ['/./login', '/'],
    [undefined, '/'],
    [42, '/'],
  ])('%j → %s', (value, expected) => {
    expect(safeRedirect(value)).toBe(expected);
  });

  it('uses the given fallback', () => {
    expect(safeRedirect('//x', '/heute')).toBe('/heute');
  });
});

describe('guard', () => {
  it.each<[string, string, Who, string]>([
    ['signed out goes to login with the address', '/ablage?x=1', {}, '/login?redirect=/ablage?x=1'],
    ['signed out at / goes to login without redirect', '/', {}, '/login'],
    ['public pages open signed out', '/registrieren', {}, '/registrieren'],
    ['login while signed in follows redirect', '/login?redirect=%2Fablage%3Fx%3D1', { signedIn: true }, '/ablage?x=1'],
    ['login while signed in refuses a foreign redirect', '/login?redirect=%2F%2Fevil', { signedIn: true }, '/'],
    ['setup pending sends everything to the account page', '/ablage', { signedIn: true, setup: true }, '/einstellungen/konto'],
    ['setup pending allows the account page', '/einstellungen/konto', { signedIn: true, setup: true }, '/einstellungen/konto'],
    ['admin page refuses members', '/verwaltung', { signedIn: true }, '/heute'],
    ['admin page opens for admins', '/verwaltung', { signedIn: true, admin: true }, '/verwaltung'],
    ['developer page refuses others', '/entwickler/betrieb', { signedIn: true, admin: true }, '/'],
    ['developer page opens for developers', '/entwickler/betrieb', { signedIn: true, developer: true }, '/entwickler/betrieb'],
    ['initial load of / goes to the start area', '/', { signedIn: true, start: '/heute' }, '/heute'],
    ['initial load of / with a query stays', '/?kamera=1', { signedIn: true, start: '/heute' }, '/?kamera=1'],
  ])('%s', async (_label, address, who, expected) => {
    expect(await land(address, who)).toBe(expected);
  });

  it('applies the start area only on the first load or after sign-in', async () => {
    expect(await land('/', { signedIn: true, start: '/heute' }, '/ablage')).toBe('/');
  });
});

describe('redirects and unknown addresses', () => {
  it.each([
    ['/fragen/42', '/c/42'],
    ['/fragen', '/'],
    ['/fragen/42?q=hallo', '/c/42?q=hallo'],
    ['/ablaeufe?x=1', '/automationen?x=1&filter=ablaeufe'],
    ['/zeitplan', '/automationen?filter=zeitplan'],
    ['/einstellungen/gibtsnicht', '/einstellungen'],
    ['/einstellungen/konto', '/einstellungen/konto'],
    ['/einstellungen/firma', '/einstellungen/firma'],
    ['/irgendwo/weit/weg', '/'],
  ])('%s → %s', async (address, expected) => {
    expect(await land(address, { signedIn: true })).toBe(expected);
  });

  it('names the right route and title for table rows', async () => {
    const router = createAppRouter({ history: createMemoryHistory(), guard: guard({ signedIn: true }) });
    const cases: [string, string, string][] = [
      ['/inventar/etiketten', 'inventar-etiketten', 'QR-Etiketten'],
      ['/inventar/s/abc', 'inventar-scan', 'Inventar'],
      ['/inventar/7', 'gegenstand', 'Gegenstand'],
      ['/aktionen/neu', 'aktion-neu', 'Neue Aktion'],
      ['/aktionen/9', 'aktion', 'Aktion'],
      ['/notizen', 'notizen', 'Notizen'],
      ['/notizen/3', 'notizen', 'Notizen'],
      ['/einstellungen/firma', 'firma', 'Firmendaten'],
    ];
    for (const [address, name, title] of cases) {
      await router.push(address);
      expect([router.currentRoute.value.name, document.title]).toEqual([name, formatTitle(title)]);
    }
  });
});

describe('scroll on navigation', () => {
  it('leaves a freshly loaded page alone, then scrolls to the top on a new screen but not for a query change', async () => {
    const scrolls: unknown[] = [];
    const before = window.scrollTo;
    window.scrollTo = ((...args: unknown[]) => void scrolls.push(args[0])) as typeof window.scrollTo;
    const settle = () => new Promise((r) => setTimeout(r, 0));
    try {
      const router = createAppRouter({ history: createMemoryHistory(), guard: guard({ signedIn: true }) });
      await router.push('/notizen');
      await settle();
      expect(scrolls).toEqual([]);
      await router.push('/notizen?q=miete');
      await settle();
      expect(scrolls).toEqual([]);
      await router.push('/einstellungen/firma');
      await settle();
      expect(scrolls).toEqual([expect.objectContaining({ top: 0 })]);
    } finally {
      window.scrollTo = before;
    }
  });
});

describe('route assembly', () => {
  it('lets area rows replace base rows and keeps the first of duplicates', () => {
    const c = {} as never;
    const routes = assembleRoutes(
      [{ path: '/a', name: 'a', component: c }, { path: '/team', name: 'old-team', component: c }, { path: '/b', name: 'b', component: c }],
      [{ path: '/team', name: 'team', component: c }, { path: '/b2', name: 'b', component: c }, { path: '/team', name: 'team2', component: c }],
      [{ path: '/:all(.*)', redirect: '/' }],
    );
    expect(routes.map((r) => r.name ?? r.path)).toEqual(['a', 'team', 'b', '/:all(.*)']);
  });
});

describe('start redirect, titles and settings addresses', () => {
  it.each<[string, Record<string, string>, boolean, string, string | null]>([
    ['/', {}, true, '/heute', '/heute'],
    ['/', {}, true, '/', null],
    ['/', { q: 'x' }, true, '/heute', null],
    ['/', {}, false, '/heute', null],
    ['/ablage', {}, true, '/heute', null],
  ])('startRedirect(%s, %j, %s, %s) = %s', (path, query, fromStart, start, expected) => {
    expect(startRedirect({ path, query }, fromStart, start)).toBe(expected);
  });

  it('formats titles', () => {
    expect([formatTitle('Ablage'), formatTitle(''), formatTitle(undefined)]).toEqual(['Ablage · Quandel', 'Quandel', 'Quandel']);
  });

  it.each([
    ['/einstellungen/konto', 'konto'],
    ['/einstellungen/konto/', 'konto'],
    ['/einstellungen/lokale-ki', 'lokale-ki'],
    ['/einstellungen/Konto', null],
    ['/einstellungen/gibtsnicht', null],
    ['/einstellungen', null],
  ])('settings page of %s is %s', (path, id) => {
    expect(settingsPageFromPath(path)).toBe(id);
  });
});

describe('reload after a failed module load', () => {
  function session() {
    const data = new Map<string, string>();
    return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
  }

  it('reloads once per address and only for module failures', () => {
    const s = session();
    const loads: string[] = [];
    const load = (a: string) => loads.push(a);
    const chunk = new TypeError('Failed to fetch dynamically imported module: /assets/AblageView-1.js');
    expect(reloadOnceAfterModuleFailure(new Error('boom'), '/ablage', s, load)).toBe(false);
    expect(reloadOnceAfterModuleFailure(chunk, '/ablage', s, load)).toBe(true);
    expect(reloadOnceAfterModuleFailure(chunk, '/ablage', s, load)).toBe(false);
    expect(reloadOnceAfterModuleFailure(new Error('Loading chunk 7 failed'), '/heute', s, load)).toBe(true);
    expect(reloadOnceAfterModuleFailure(chunk, '/x', null, load)).toBe(false);
    expect(loads).toEqual(['/ablage', '/heute']);
  });
});
