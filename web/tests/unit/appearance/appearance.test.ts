import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { appearanceAttributes, normaliseAppearance, type AppearanceEnv } from '@quandel/core';
import { resetClient } from '@/api/client';
import { toasts, clear as clearToasts } from '@/api/toasts';
import { useSettingsStore } from '@/api/settings';
import { ACCENT_KEY, MIRROR_KEY, SAVE_FAILED, useAppearanceStore } from '@/appearance/store';
import { caseRows, loadCore } from '../core';
import { installMedia } from '../media';
import { installFetch, json, type Seen } from '../fakeFetch';
import { documentAttributes, resetDocument, runBootScript } from './boot';

const QUERIES: Record<keyof AppearanceEnv, string> = {
  prefersDark: '(prefers-color-scheme: dark)',
  prefersMoreContrast: '(prefers-contrast: more)',
  prefersReducedMotion: '(prefers-reduced-motion: reduce)',
};
const NO_ENV: AppearanceEnv = { prefersDark: false, prefersMoreContrast: false, prefersReducedMotion: false };

function mediaFor(env: Partial<AppearanceEnv>) {
  return installMedia(Object.fromEntries(Object.entries(QUERIES).map(([k, q]) => [q, env[k as keyof AppearanceEnv] === true])));
}

function freshStore() {
  setActivePinia(createPinia());
  return useAppearanceStore();
}

beforeAll(loadCore);
beforeEach(() => {
  resetClient();
  resetDocument();
  clearToasts();
});
afterEach(() => vi.unstubAllGlobals());

// One table of cases drives the core, the store and the boot script.
describe('appearance case table', () => {
  const normalise = caseRows('appearance.jsonl', ['normaliseAppearance']);
  const attributes = caseRows('appearance.jsonl', ['appearanceAttributes']);

  it('has cases', () => expect(normalise.length + attributes.length).toBeGreaterThan(0));

  it.each(normalise.map((r) => [r.line, r] as const))('normalise, line %i: store and boot script', (_l, row) => {
    const stored = row.args[0];
    if (stored !== undefined) localStorage.setItem(MIRROR_KEY, JSON.stringify(stored));
    mediaFor(NO_ENV);
    expect(freshStore().prefs).toEqual(row.expect);
    resetDocument();
    runBootScript();
    expect(documentAttributes()).toEqual(appearanceAttributes(row.expect, NO_ENV, null));
  });

  it.each(attributes.map((r) => [r.line, r] as const))('attributes, line %i: store and boot script', (_l, row) => {
    const [prefs, env, accent] = row.args as [unknown, Partial<AppearanceEnv>, string | null];
    localStorage.setItem(MIRROR_KEY, JSON.stringify(prefs ?? null));
    if (typeof accent === 'string') localStorage.setItem(ACCENT_KEY, accent);
    mediaFor(env ?? {});
    freshStore().init();
    expect(documentAttributes()).toEqual(row.expect);
    resetDocument();
    runBootScript();
    expect(documentAttributes()).toEqual(row.expect);
  });
});

describe('boot script', () => {
  it.each([
    ['unparsable mirror', 'not json', null, {}, { 'data-theme': 'light', '--text-scale': '1' }],
    ['array mirror', '[1]', null, { prefersDark: true }, { 'data-theme': 'dark' }],
    ['text scale 95 shows 100', '{"textScale":95}', null, {}, { '--text-scale': '1' }],
    ['text scale 117.5 shows 110', '{"textScale":117.5}', null, {}, { '--text-scale': '1.1' }],
    ['legacy dark theme without mirror', null, '{"theme":"dark"}', {}, { 'data-theme': 'dark' }],
    ['legacy light theme is not taken', null, '{"theme":"light"}', { prefersDark: true }, { 'data-theme': 'dark' }],
    ['mirror wins over legacy', '{"theme":"light"}', '{"theme":"dark"}', {}, { 'data-theme': 'light' }],
    ['motion follows the device', '{"motion":"system"}', null, { prefersReducedMotion: true }, { 'data-motion': 'reduce' }],
  ])('%s', (_n, mirror, legacy, env, expected) => {
    if (mirror !== null) localStorage.setItem(MIRROR_KEY, mirror);
    if (legacy !== null) localStorage.setItem('plimsa.settings', legacy);
    mediaFor(env);
    runBootScript();
    expect(documentAttributes()).toMatchObject(expected);
  });

  it('sets only the nine non-default accents', () => {
    mediaFor({});
    for (const [stored, attr] of [['kirsche', 'kirsche'], ['sonne', null], ['pink', null]] as const) {
      resetDocument();
      localStorage.setItem(ACCENT_KEY, stored);
      runBootScript();
      expect(document.documentElement.getAttribute('data-accent')).toBe(attr);
    }
  });

  it('falls back to the light design when storage throws', () => {
    vi.stubGlobal('localStorage', { getItem: () => { throw new Error('denied'); } });
    runBootScript();
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });
});

describe('appearance store', () => {
  function server(handler: (req: Seen) => Response | Promise<Response>) {
    return installFetch(handler);
  }

  it('applies at once, saves, and takes the stored record', async () => {
    mediaFor({});
    const seen = server((req) => json(200, { prefs: { ...normaliseAppearance({}), ...JSON.parse(String(req.body)) } }));
    const store = freshStore();
    store.init();
    const pending = store.update({ theme: 'dark', textScale: 125 });
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(await pending).toBe(true);
    expect(seen[0]).toMatchObject({ method: 'PUT', url: '/api/profile/appearance', body: '{"theme":"dark","textScale":125}' });
    expect(store.synced).toBe(true);
    expect(JSON.parse(localStorage.getItem(MIRROR_KEY)!)).toMatchObject({ theme: 'dark', textScale: 125 });
  });

  it('keeps a failed change locally, says so once, and sends it on the next sync', async () => {
    mediaFor({});
    server(() => Promise.reject(new TypeError('Failed to fetch')));
    const store = freshStore();
    store.init();
    expect(await store.update({ contrast: 'more' })).toBe(false);
    expect(document.documentElement.getAttribute('data-contrast')).toBe('more');
    expect(toasts.map((t) => t.text)).toEqual([SAVE_FAILED]);
    expect(store.pendingPatch()).toEqual({ contrast: 'more' });

    const seen = server((req) =>
      req.method === 'GET'
        ? json(200, { prefs: normaliseAppearance({}), updatedAt: '2026-01-01T00:00:00Z' })
        : json(200, { prefs: { ...normaliseAppearance({}), contrast: 'more' } }),
    );
    await store.syncFromServer();
    expect(seen.map((s) => s.method)).toEqual(['GET', 'PUT']);
    expect(seen[1]?.body).toBe('{"contrast":"more"}');
    expect(store.prefs.contrast).toBe('more');
    expect(store.pendingPatch()).toEqual({});
  });

  it('syncs silently offline and keeps the pending patch', async () => {
    mediaFor({});
    server(() => Promise.reject(new TypeError('offline')));
    const store = freshStore();
    store.init();
    await store.update({ strongFocus: true });
    clearToasts();
    await store.syncFromServer();
    server((req) => (req.method === 'GET' ? json(200, { prefs: normaliseAppearance({}), updatedAt: null }) : Promise.reject(new TypeError('offline'))));
    await store.syncFromServer();
    expect(toasts).toHaveLength(0);
    expect(store.pendingPatch()).toEqual({ strongFocus: true });
    expect(store.prefs.strongFocus).toBe(true);
  });

  it('does not let a late server answer undo a change made meanwhile', async () => {
    mediaFor({});
    let answer!: (r: Response) => void;
    server((req) => {
      if (req.method === 'GET') return new Promise<Response>((r) => (answer = r));
      return json(200, { prefs: { ...normaliseAppearance({}), theme: 'dark' } });
    });
    const store = freshStore();
    store.init();
    const sync = store.syncFromServer();
    await store.update({ theme: 'dark' });
    answer(json(200, { prefs: normaliseAppearance({ theme: 'light' }), updatedAt: '2026-01-01T00:00:00Z' }));
    await sync;
    expect(store.prefs.theme).toBe('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
  });

  it('follows the device without rewriting the mirror', () => {
    const media = mediaFor({ prefersDark: true });
    const store = freshStore();
    store.init();
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    localStorage.removeItem(MIRROR_KEY);
    media.set(QUERIES.prefersDark, false);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(localStorage.getItem(MIRROR_KEY)).toBeNull();
  });

  it('keeps the accent on the device only', async () => {
    mediaFor({});
    const seen = server(() => json(200, {}));
    const store = freshStore();
    store.init();
    expect(await store.update({ accent: 'beere' })).toBe(true);
    expect(seen).toHaveLength(0);
    expect(localStorage.getItem(ACCENT_KEY)).toBe('beere');
    expect(document.documentElement.getAttribute('data-accent')).toBe('beere');
    await store.update({ accent: 'sonne' });
    expect(localStorage.getItem(ACCENT_KEY)).toBeNull();
    expect(document.documentElement.hasAttribute('data-accent')).toBe(false);
  });

  it('applies a remote patch without sending it', () => {
    mediaFor({});
    const seen = server(() => json(200, {}));
    const store = freshStore();
    store.init();
    store.applyRemote({ theme: 'dark', strongFocus: true, accent: 'himmel' });
    expect(store.prefs).toMatchObject({ theme: 'dark', strongFocus: true });
    expect(store.accent).toBe('himmel');
    expect(seen).toHaveLength(0);
  });

  it('writes an adopted legacy theme to an account without a stored choice', async () => {
    mediaFor({});
    localStorage.setItem('plimsa.settings', JSON.stringify({ theme: 'dark', serverUrl: '' }));
    setActivePinia(createPinia());
    const store = useAppearanceStore();
    store.init();
    await useSettingsStore().init();
    expect(store.prefs.theme).toBe('dark');
    const seen = server((req) =>
      req.method === 'GET'
        ? json(200, { prefs: normaliseAppearance({}), updatedAt: null })
        : json(200, { prefs: { ...normaliseAppearance({}), theme: 'dark' } }),
    );
    await store.syncFromServer();
    expect(seen.map((s) => [s.method, s.body ?? null])).toEqual([['GET', null], ['PUT', '{"theme":"dark"}']]);
    expect(store.prefs.theme).toBe('dark');
  });

  it('ignores a legacy theme when a mirror exists', async () => {
    mediaFor({});
    localStorage.setItem(MIRROR_KEY, JSON.stringify({ theme: 'light' }));
    const store = freshStore();
    store.adoptLegacyTheme('dark');
    expect(store.prefs.theme).toBe('light');
  });
});
