import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Server } from 'node:http';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { NARROW, WIDE, axeFindings, freePort, launchBrowser, newContext, screenshot, serverBinary, startServer, totp, type RunningServer } from './harness';

const bin = serverBinary();
if (!bin) console.log('e2e übersprungen: kein Server-Binary unter build/release/server oder build/debug/server gefunden');

const owner = { company: 'Muster Bau GmbH', name: 'Anna Muster', email: 'anna@muster-bau.example', password: 'Sicheres-Passwort-1' };
const colleague = { name: 'Ben Kollege', email: 'ben@muster-bau.example', password: 'Anderes-Passwort-2' };

describe.skipIf(!bin)('Quandel in the browser', () => {
  let server: RunningServer;
  let browser: Browser;
  let ownerContext: BrowserContext;
  let page: Page;
  let totpSecret = '';

  const url = (path: string) => server.origin + path;
  const pathOf = (p: Page) => new URL(p.url()).pathname + new URL(p.url()).search;

  async function signIn(p: Page, name: string, password: string): Promise<void> {
    await p.goto(url('/login'));
    await p.getByLabel('Benutzername').fill(name);
    await p.getByLabel('Passwort', { exact: true }).fill(password);
    await p.getByRole('button', { name: 'Anmelden', exact: true }).click();
  }

  async function signOut(p: Page): Promise<void> {
    await p.getByRole('button', { name: /^Profil und Konto/ }).click();
    await p.locator('#profile-popup').getByRole('button', { name: 'Abmelden' }).click();
    await p.waitForURL(/\/login/);
  }

  async function apiSession(email: string, password: string): Promise<string> {
    const res = await fetch(url('/api/auth/login'), { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email, password }) });
    const body = (await res.json()) as { token?: string };
    if (!body.token) throw new Error(`no session: ${JSON.stringify(body)}`);
    return body.token;
  }

  beforeAll(async () => {
    server = await startServer(bin as string);
    browser = await launchBrowser();
    ownerContext = await newContext(browser, WIDE);
    page = await ownerContext.newPage();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  it('shows the sign-in and registration pages without serious accessibility findings', async () => {
    await page.goto(url('/'));
    await page.waitForURL(/\/login$/);
    await expect(page.title()).resolves.toBe('Anmelden · Quandel');
    await page.getByRole('heading', { name: 'Schön, dass Du da bist' }).waitFor();
    await screenshot(page, 'anmeldung');
    expect(await axeFindings(page)).toEqual([]);

    await page.goto(url('/registrieren?art=firma'));
    await page.getByLabel('Name der Firma').waitFor();
    expect(await axeFindings(page)).toEqual([]);
  });

  it('registers a new company and lands on the home route', async () => {
    await page.goto(url('/registrieren?art=firma'));
    const opened = Date.now();
    await page.getByLabel('Name der Firma').fill(owner.company);
    await page.getByLabel('Dein Name').fill(owner.name);
    await page.getByLabel('E-Mail-Adresse').fill(owner.email);
    await page.getByLabel('Passwort').fill(owner.password);
    await page.getByRole('checkbox', { name: /Ich stimme/ }).check();
    // People need a moment for the form; the server refuses robots that are faster.
    await page.waitForTimeout(Math.max(0, 3300 - (Date.now() - opened)));
    await page.getByRole('button', { name: 'Firma anlegen' }).click();
    await page.waitForURL((u) => u.pathname === '/');
    await page.getByRole('navigation', { name: 'Seitenleiste' }).waitFor();
    await expect(page.title()).resolves.toBe('Famlo · Quandel');
  });

  it('finds its way around the route table in the shell', async () => {
    await page.getByRole('link', { name: /Ablage/ }).first().click();
    await page.waitForURL(/\/ablage$/);
    await page.getByRole('heading', { name: 'Ablage' }).waitFor();
    await screenshot(page, 'shell-breit');
    expect(await axeFindings(page)).toEqual([]);

    for (const [address, landed] of [
      ['/fragen/42', '/c/42'],
      ['/verwaltung', '/verwaltung'],
      ['/gibt/es/nicht', '/'],
      ['/einstellungen/unbekannt', '/einstellungen'],
    ]) {
      await page.goto(url(address));
      await page.waitForURL((u) => u.pathname === landed);
    }

    await page.keyboard.press('Control+k');
    const palette = page.getByRole('combobox', { name: 'Befehlspalette' });
    await palette.fill('kalen');
    await page.keyboard.press('Enter');
    await page.waitForURL(/\/kalender$/);
  });

  it('signs out, refuses a wrong password and signs in again', async () => {
    await signOut(page);
    await signIn(page, owner.email, 'falsches-passwort');
    await page.getByText('E-Mail oder Passwort stimmt nicht.').waitFor();
    await signIn(page, `  ${owner.email.toUpperCase()} `, owner.password);
    await page.waitForURL((u) => u.pathname === '/');
    const stored = await page.evaluate(() => localStorage.getItem('plimsa.token') ?? '');
    expect(stored.startsWith('enc1:')).toBe(true);
  });

  it('lets an invited colleague accept and see the company, then switch to a personal space', async () => {
    const token = await apiSession(owner.email, owner.password);
    const res = await fetch(url('/api/invites'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ email: colleague.email, role: 'member' }),
    });
    const invite = (await res.json()) as { token: string };
    expect(res.status).toBe(201);

    const context = await newContext(browser, WIDE);
    const p = await context.newPage();
    await p.goto(url(`/einladung/${invite.token}`));
    await p.getByRole('heading', { name: `Anna Muster lädt Dich zu „${owner.company}“ ein` }).waitFor();
    await p.getByLabel('Dein Name').fill(colleague.name);
    await p.getByLabel('Neues Passwort').fill(colleague.password);
    await p.getByRole('button', { name: 'Einladung annehmen' }).click();
    await p.waitForURL((u) => u.pathname === '/');

    await p.goto(url('/einstellungen/konto'));
    await p.getByRole('region', { name: 'Dein Profil' }).getByText(owner.company).waitFor();

    await p.getByRole('button', { name: 'Privaten Bereich einrichten' }).click();
    await p.waitForURL((u) => u.pathname === '/');
    await p.goto(url('/einstellungen/konto'));
    await expect(p.getByRole('main').getByRole('button', { name: /^Privat/ }).getAttribute('aria-pressed')).resolves.toBe('true');
    await context.close();
  });

  it('carries a design change to a second browser after its sync', async () => {
    await page.goto(url('/einstellungen/konto'));
    await page.getByRole('region', { name: 'Dein Profil' }).waitFor();
    await screenshot(page, 'konto-hell');
    expect(await axeFindings(page)).toEqual([]);

    const saved = page.waitForResponse((r) => r.url().includes('/api/profile/appearance') && r.request().method() === 'PUT');
    await page.getByRole('button', { name: /^Profil und Konto/ }).click();
    await page.getByRole('button', { name: 'Dunkel schalten' }).click();
    await saved;
    await page.keyboard.press('Escape');
    await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe('dark');
    await screenshot(page, 'konto-dunkel');

    const second = await newContext(browser, WIDE);
    const p = await second.newPage();
    await signIn(p, owner.email, owner.password);
    await p.waitForURL((u) => u.pathname === '/');
    await p.waitForFunction(() => document.documentElement.dataset.theme === 'dark', undefined, { timeout: 15_000 });
    await second.close();

    await page.getByRole('button', { name: /^Profil und Konto/ }).click();
    await page.getByRole('button', { name: 'Hell schalten' }).click();
    await page.keyboard.press('Escape');
  });

  it('switches on the second factor and signs in with a code', async () => {
    await page.goto(url('/einstellungen/konto'));
    await page.getByRole('button', { name: 'Einrichten', exact: true }).click();
    totpSecret = (await page.getByTestId('totp-secret').innerText()).replace(/\s+/g, '');
    await page.getByLabel('2. Gib den 6-stelligen Code aus der App ein:').fill(totp(totpSecret));
    await page.getByRole('button', { name: 'Einschalten' }).click();
    await page.getByRole('heading', { name: 'Deine Wiederherstellungs-Codes' }).waitFor();

    await signOut(page);
    await signIn(page, owner.email, owner.password);
    await page.getByLabel('Code', { exact: true }).waitFor();
    // The next time step: a code already used once is not taken again.
    await page.getByLabel('Code', { exact: true }).fill(totp(totpSecret, Math.floor(Date.now() / 30_000) + 1));
    await page.getByRole('button', { name: 'Bestätigen' }).click();
    await page.waitForURL((u) => u.pathname === '/');
  });

  it('opens a visited screen from the service worker without network', async () => {
    await page.goto(url('/ablage'));
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) await page.reload();
    await page.waitForFunction(() => !!navigator.serviceWorker.controller);
    // The worker keeps the spaces list by itself (the server lets it store that read privately).
    // Its copy is then dated a minute back, so the page has to show its age once offline.
    const authorization = page.waitForRequest((r) => r.url().endsWith('/api/spaces') && !!r.headers().authorization).then((r) => r.headers().authorization);
    await page.goto(url('/einstellungen/konto'));
    const spaces = page.getByRole('list', { name: 'Bereiche' });
    await spaces.getByRole('button', { name: new RegExp(owner.company) }).waitFor();
    await expect(page.getByText(/Zuletzt gespeicherter Stand/).count()).resolves.toBe(0);
    const stored = await page.evaluate(async (auth) => {
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(auth)));
      const key = new URL('/api/spaces', location.origin);
      key.searchParams.set('__sw_u', Array.from(hash.slice(0, 12), (b) => b.toString(16).padStart(2, '0')).join(''));
      const cache = await caches.open('plimsa-api-v1');
      let copy: Response | undefined;
      for (let i = 0; i < 50 && !copy; i++) {
        copy = await cache.match(key.toString());
        if (!copy) await new Promise((r) => setTimeout(r, 100));
      }
      if (!copy) return false;
      const headers = new Headers(copy.headers);
      headers.set('X-Plimsa-Cached-At', String(Date.now() - 60_000));
      await cache.put(key.toString(), new Response(await copy.text(), { status: 200, headers }));
      return true;
    }, await authorization);
    expect(stored).toBe(true);
    await ownerContext.setOffline(true);
    try {
      await page.goto(url('/ablage'));
      await page.getByRole('heading', { name: 'Ablage' }).waitFor();
      await page.getByText('Du bist offline · Erfassen klappt trotzdem').waitFor();
      await page.goto(url('/einstellungen/konto'));
      await spaces.getByRole('button', { name: new RegExp(owner.company) }).waitFor();
      await page.getByText(/^Zuletzt gespeicherter Stand von .* – ich aktualisiere, sobald Netz da ist\.$/).first().waitFor();
      await screenshot(page, 'konto-offline');
    } finally {
      await ownerContext.setOffline(false);
    }
  });

  it('stores nothing from a share posted by a foreign site', async () => {
    const port = await freePort();
    const foreign: Server = createServer((_req, res) => {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(`<!doctype html><form id="f" method="post" enctype="multipart/form-data" action="${url('/erfassen')}">
        <input name="title" value="Fremd"><input id="file" type="file" name="files"></form>
        <script>const dt = new DataTransfer(); dt.items.add(new File(['boese'], 'boese.pdf', {type: 'application/pdf'}));
        document.getElementById('file').files = dt.files; document.getElementById('f').submit();</script>`);
    });
    await new Promise<void>((r) => foreign.listen(port, '127.0.0.1', r));
    try {
      await page.goto(`http://localhost:${port}/`);
      await page.waitForURL((u) => u.origin === server.origin && u.pathname === '/erfassen');
      expect(pathOf(page)).toBe('/erfassen');
      const stored = await page.evaluate(async () => (await (await caches.open('plimsa-share-target')).keys()).length);
      expect(stored).toBe(0);
    } finally {
      foreign.close();
    }
  });

  it('works on a narrow screen', async () => {
    const context = await newContext(browser, NARROW);
    const p = await context.newPage();
    await signIn(p, colleague.email, colleague.password);
    await p.waitForURL((u) => u.pathname === '/');
    await p.goto(url('/ablage'));
    await p.getByRole('heading', { name: 'Ablage' }).waitFor();
    await p.getByRole('link', { name: 'Famlo', exact: true }).waitFor();
    await screenshot(p, 'shell-schmal');
    expect(await axeFindings(p)).toEqual([]);
    await p.getByRole('button', { name: 'Ansichten' }).click();
    await p.getByRole('dialog', { name: 'Ansichten' }).getByRole('link', { name: /Kalender/ }).click();
    await p.waitForURL(/\/kalender$/);
    await context.close();
  });
});
