import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { detectFlags, LOCAL_DEV_SERVER, refreshFlags } from '@/platform/flags';
import { getJSON, getString, remove, setJSON, setString } from '@/platform/storage';
import { captureGeoEnabled, captureLocation, GEO_SETTING_KEY } from '@/platform/location';
import { jpegName, scaledSize, reducePhoto } from '@/platform/photo';
import { isCancel, stamp, pickPhotos, scanPhoto } from '@/platform/capture';
import { takeShared, watchShares } from '@/platform/shares';
import { copyText, COPY_FAILED } from '@/platform/clipboard';
import { installShellStandIn, uninstallShellStandIn } from '@/platform/shellStandIn';
import { useSettingsStore } from '@/api/settings';
import { getBaseUrl, resetClient } from '@/api/client';
import { clear as clearToasts, toasts } from '@/api/toasts';
import { installFetch, json } from '../fakeFetch';

beforeEach(() => {
  resetClient();
  clearToasts();
});
afterEach(() => {
  uninstallShellStandIn();
  for (const k of ['__VARNO__', '__VARNO_INTERNALS__']) delete (globalThis as Record<string, unknown>)[k];
  refreshFlags();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('setting flags', () => {
  it.each([
    ['browser', {}, null, { isNative: false, isDesktop: false, isApp: false }],
    ['desktop host', { __VARNO_INTERNALS__: {} }, null, { isNative: false, isDesktop: true, isApp: true }],
    ['desktop host, server in the bridge config', { __VARNO_INTERNALS__: { config: { defaultServerUrl: 'http://localhost:8080' } } }, null, { isDesktop: true, defaultServerUrl: 'http://localhost:8080' }],
    ['desktop host, public bridge only', { __VARNO__: { defaultServerUrl: 'http://10.0.0.5:8080//' } }, null, { isDesktop: true, defaultServerUrl: 'http://10.0.0.5:8080' }],
    ['mobile shell', {}, 'android', { isNative: true, isDesktop: false, isApp: true }],
    ['shell that reports the web', {}, 'web', { isNative: false, isApp: false }],
  ] as const)('%s', (_n, globals, shell, expected) => {
    if (shell === 'android') installShellStandIn('android');
    if (shell === 'web') (globalThis as Record<string, unknown>).QuandelShell = { getPlatform: () => 'web' };
    expect(detectFlags({ ...globals } as Record<string, unknown>)).toMatchObject(expected);
    delete (globalThis as Record<string, unknown>).QuandelShell;
  });

  it.each([
    ['built-in address first, also in development', { config: { defaultServerUrl: 'http://10.0.0.5:8080/' } }, 'http://localhost:5173', true, 'http://10.0.0.5:8080'],
    ['development host on the development server: its own origin', { config: { defaultServerUrl: '' } }, 'http://localhost:5173', true, 'http://localhost:5173'],
    ['development server on 127.0.0.1', { config: { defaultServerUrl: ' ' } }, 'http://127.0.0.1:5173', true, 'http://127.0.0.1:5173'],
    ['development build on a page elsewhere: the local server', {}, 'app://main', true, LOCAL_DEV_SERVER],
    ['development server reached over the network: the local server', {}, 'http://192.168.1.5:5173', true, LOCAL_DEV_SERVER],
    ['look-alike host name: the local server', {}, 'http://localhost.example.com', true, LOCAL_DEV_SERVER],
    ['production build: the local server', {}, 'http://localhost:5173', false, LOCAL_DEV_SERVER],
  ] as const)('default server address: %s', (_n, bridge, origin, dev, expected) => {
    expect(detectFlags({ __VARNO_INTERNALS__: bridge, location: { origin } }, dev).defaultServerUrl).toBe(expected);
  });

  it('counts a failing platform check as not native', () => {
    (globalThis as Record<string, unknown>).QuandelShell = { getPlatform: () => { throw new Error('bridge gone'); } };
    expect(detectFlags({}).isNative).toBe(false);
    delete (globalThis as Record<string, unknown>).QuandelShell;
  });
});

describe('device key-value store', () => {
  it.each([['browser', false], ['mobile shell', true]])('%s: text and JSON values, malformed JSON reads as none', async (_n, native) => {
    const shell = native ? installShellStandIn() : null;
    await setString('plimsa.a', 'x');
    await setJSON('plimsa.b', { n: 1 });
    expect(await getString('plimsa.a')).toBe('x');
    expect(await getJSON('plimsa.b')).toEqual({ n: 1 });
    await setString('plimsa.c', '{kaputt');
    expect(await getJSON('plimsa.c')).toBeNull();
    await remove('plimsa.a');
    expect(await getString('plimsa.a')).toBeNull();
    expect(localStorage.getItem('plimsa.b') !== null).toBe(!native);
    if (shell) expect(shell.prefs.get('plimsa.b')).toBe('{"n":1}');
  });

  it('swallows storage failures', async () => {
    const shell = installShellStandIn();
    shell.preferences.get = () => Promise.reject(new Error('io'));
    shell.preferences.set = () => Promise.reject(new Error('io'));
    await expect(setJSON('plimsa.x', 1)).resolves.toBeUndefined();
    await expect(getJSON('plimsa.x')).resolves.toBeNull();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(setJSON('plimsa.y', cyclic)).resolves.toBeUndefined();
  });
});

describe('settings store', () => {
  it.each([
    ['browser: the page origin', {}, '', ''],
    ['desktop host: the default server', { __VARNO__: { defaultServerUrl: 'http://localhost:8080' } }, '', 'http://localhost:8080'],
    ['stored address wins', { __VARNO__: {} }, '192.168.0.9:8080/', 'http://192.168.0.9:8080'],
  ])('%s', async (_n, globals, stored, base) => {
    Object.assign(globalThis, globals);
    refreshFlags();
    localStorage.setItem('plimsa.settings', JSON.stringify({ serverUrl: stored, assistantFace: 'eule' }));
    setActivePinia(createPinia());
    const s = useSettingsStore();
    await s.init();
    expect(s.effectiveServerUrl).toBe(base);
    expect(getBaseUrl()).toBe(base);
    expect(s.assistantFace).toBe('eule');
  });

  it('reads the health answer and reports an unreachable server', async () => {
    setActivePinia(createPinia());
    const s = useSettingsStore();
    installFetch(() => json(200, { ok: true, ai: { configured: true, can: { transcribe: false } } }));
    await s.refreshHealth();
    expect([s.aiConfigured, s.canTranscribe]).toEqual([true, false]);
    installFetch(() => Promise.reject(new TypeError('Failed to fetch')));
    expect(await s.refreshHealth()).toBeNull();
    expect(s.healthError).toBe('Keine Verbindung zum Server. Prüfe Dein Netz und versuche es noch einmal.');
    expect(s.canTranscribe).toBeNull();
  });

  it('stores a normalised address and forgets the health', async () => {
    setActivePinia(createPinia());
    const s = useSettingsStore();
    s.health = { ok: true };
    await s.setServerUrl(' quandel.example.de/ ');
    expect(s.serverUrl).toBe('https://quandel.example.de');
    expect(s.health).toBeNull();
    expect(JSON.parse(localStorage.getItem('plimsa.settings')!)).toEqual({ serverUrl: 'https://quandel.example.de', assistantFace: 'klassisch' });
  });
});

describe('photos', () => {
  it.each([
    [4000, 3000, 3000, { width: 3000, height: 2250 }],
    [3000, 4000, 3000, { width: 2250, height: 3000 }],
    [100000, 1, 3000, { width: 3000, height: 1 }],
  ])('%i × %i scales to the long side %i', (w, h, max, expected) => expect(scaledSize(w, h, max)).toEqual(expected));

  it.each([
    ['Rechnung.png', 'Rechnung.jpg'],
    ['scan.HEIC', 'scan.jpg'],
    ['.jpeg', 'Foto.jpg'],
    ['archiv.tar.gz', 'archiv.tar.jpg'],
    ['ohne', 'ohne.jpg'],
    ['name.toolongext', 'name.toolongext.jpg'],
  ])('%s becomes %s', (name, expected) => expect(jpegName(name)).toBe(expected));

  it('never touches a PDF and gives the file back when decoding fails', async () => {
    const pdf = new File(['%PDF'], 'a.pdf', { type: 'application/pdf' });
    expect(await reducePhoto(pdf)).toBe(pdf);
    const broken = new File(['nope'], 'a.jpg', { type: 'image/jpeg' });
    vi.stubGlobal('createImageBitmap', () => Promise.reject(new Error('bad image')));
    expect(await reducePhoto(broken)).toBe(broken);
  });

  it('names and stamps shell photos and treats a cancel as nothing', async () => {
    const shell = installShellStandIn();
    refreshFlags();
    shell.files.set('/p/1', new Blob(['a'], { type: 'image/png' }));
    shell.files.set('/p/2', new Blob(['b'], { type: 'image/png' }));
    shell.nextPhotos = [{ path: '/p/1' }, { path: '/p/2' }];
    vi.stubGlobal('fetch', async () => new Response('img', { headers: { 'Content-Type': 'image/png' } }));
    // Small test images: decoding is not the point here, so it fails fast and the file stays as it is.
    vi.stubGlobal('createImageBitmap', () => Promise.reject(new Error('no decoder')));
    const files = await pickPhotos();
    expect(files.map((f) => f.name)).toEqual([expect.stringMatching(/^Foto-\d{8}-\d{6}-1\.jpg$/), expect.stringMatching(/^Foto-\d{8}-\d{6}-2\.jpg$/)]);
    shell.nextPhotos = new Error('User cancelled photos app');
    expect(await scanPhoto()).toBeNull();
    expect(await pickPhotos()).toEqual([]);
    shell.nextPhotos = new Error('camera broken');
    await expect(scanPhoto()).rejects.toThrow('camera broken');
  });

  it('stamps local time and recognises cancellations', () => {
    expect(stamp(new Date(2026, 2, 5, 7, 8, 9))).toBe('20260305-070809');
    expect([isCancel(new Error('User CANCELLED')), isCancel('cancel'), isCancel(new Error('denied'))]).toEqual([true, true, false]);
  });
});

describe('location', () => {
  function grant(state: 'granted' | 'prompt') {
    vi.stubGlobal('navigator', {
      ...navigator,
      permissions: { query: async () => ({ state }) },
      geolocation: { getCurrentPosition: (ok: PositionCallback) => ok({ coords: { latitude: 52.5, longitude: 13.4, accuracy: 20 } } as GeolocationPosition) },
    });
  }
  it.each([
    [null, 'granted', true],
    [null, 'prompt', false],
    ['1', 'prompt', true],
    ['0', 'granted', false],
  ] as const)('setting %s with access %s: position %s', async (stored, state, expected) => {
    grant(state);
    if (stored) localStorage.setItem(GEO_SETTING_KEY, stored);
    expect(await captureGeoEnabled()).toBe(expected);
    expect(await captureLocation(true)).toEqual(expected ? { lat: 52.5, lng: 13.4, accuracy: 20 } : null);
  });

  it('never reads the position when the profile switch is off', async () => {
    grant('granted');
    const spy = vi.spyOn(navigator.geolocation, 'getCurrentPosition');
    expect(await captureLocation(false)).toBeNull();
    expect(spy).not.toHaveBeenCalled();
  });
});

describe('shares in the mobile shell', () => {
  it('takes a share that came before the page, skips unreadable files and clears', async () => {
    const shell = installShellStandIn();
    refreshFlags();
    vi.stubGlobal('fetch', async (url: string) => (url.includes('missing') ? new Response('', { status: 404 }) : new Response('pdf', { headers: { 'Content-Type': 'application/pdf' } })));
    shell.emitShare({ files: [{ path: '/s/a', name: 'Rechnung.pdf', mimeType: 'application/pdf' }, { path: '/s/missing' }], title: 'Geteilt' });
    const seen = vi.fn();
    const stop = watchShares(seen);
    await vi.waitFor(() => expect(seen).toHaveBeenCalledTimes(1));
    const items = await takeShared();
    expect(items.files.map((f) => [f.name, f.type])).toEqual([['Rechnung.pdf', 'application/pdf']]);
    expect(items.title).toBe('Geteilt');
    await items.clear();
    expect((await takeShared()).files).toEqual([]);
    shell.emitShare({ files: [{ path: '/s/b' }] });
    expect(seen).toHaveBeenCalledTimes(2);
    stop();
  });
});

describe('copying', () => {
  it('falls back to a hidden field, gives the focus back and reports failure', async () => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: () => Promise.reject(new Error('denied')) } });
    const button = document.createElement('button');
    document.body.appendChild(button);
    button.focus();
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    expect(await copyText('IBAN DE02')).toBe(true);
    expect(exec).toHaveBeenCalledWith('copy');
    expect(document.activeElement).toBe(button);
    expect(document.querySelector('textarea')).toBeNull();
    expect(toasts.at(-1)?.text).toBe('Kopiert.');
    exec.mockReturnValue(false);
    expect(await copyText('x', 'IBAN kopiert.')).toBe(false);
    expect(toasts.at(-1)?.text).toBe(COPY_FAILED);
    button.remove();
  });
});
