// The shell's own parts in chromium against the real server: event bell, upload queue with its
// banners and status, detail column, handwriting sheet, guided tour, legal pages. Features the
// server does not offer yet are answered by the page's routes from small fixtures.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page, Route } from 'playwright-core';
import { NARROW, WIDE, axeFindings, launchBrowser, screenshot, serverBinary, startServer, type RunningServer } from './harness';

const bin = serverBinary();
const person = { company: 'Kanzlei Rot', name: 'Rita Rot', email: 'rita@kanzlei-rot.example', password: 'Rita-Passwort-123' };

const uploaded = { id: '0b4a4c3e-7b7a-4f55-9d3f-3a1d8f0c2b11', status: 'processing', title: 'Beleg' };

describe.skipIf(!bin)('shell parts in the browser', () => {
  let server: RunningServer;
  let browser: Browser;
  const url = (path: string) => server.origin + path;

  async function context(viewport = WIDE, colorScheme: 'light' | 'dark' = 'light'): Promise<BrowserContext> {
    // Without the service worker, so that the page's routes see every call.
    return browser.newContext({ viewport, colorScheme, locale: 'de-DE', timezoneId: 'Europe/Berlin', serviceWorkers: 'block' });
  }

  async function signIn(p: Page): Promise<void> {
    await p.goto(url('/login'));
    await p.getByLabel('Benutzername').fill(person.email);
    await p.getByLabel('Passwort', { exact: true }).fill(person.password);
    await p.getByRole('button', { name: 'Anmelden', exact: true }).click();
    await p.waitForURL((u) => u.pathname === '/');
  }

  /** Uploads answer from the fixture; `offline` makes them fail like a lost connection. */
  async function acceptUploads(p: Page, seen: string[], state = { offline: false }): Promise<{ offline: boolean }> {
    await p.route('**/api/documents', async (route: Route) => {
      if (route.request().method() !== 'POST') return route.fallback();
      if (state.offline) return route.abort('internetdisconnected');
      const body = route.request().postDataBuffer()?.toString('latin1') ?? '';
      seen.push(/filename="([^"]+)"/.exec(body)?.[1] ?? '?');
      await route.fulfill({ status: 201, contentType: 'application/json', body: JSON.stringify(uploaded) });
    });
    return state;
  }

  beforeAll(async () => {
    server = await startServer(bin as string);
    browser = await launchBrowser();
    const res = await fetch(url('/api/auth/signup'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ kind: 'company', company: person.company, name: person.name, email: person.email, password: person.password, acceptTerms: true }),
    });
    if (!res.ok) throw new Error(`sign-up failed: ${res.status} ${await res.text()}`);
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  it('stays calm on a server without events, projects and uploads', async () => {
    const ctx = await context();
    const p = await ctx.newPage();
    await signIn(p);
    await p.goto(url('/ablage'));
    await p.getByRole('heading', { name: 'Ablage' }).waitFor();
    await p.waitForLoadState('networkidle');
    expect(await p.getByRole('link', { name: /^Ereignisse/ }).count()).toBe(0);
    expect(await p.getByRole('complementary', { name: 'Details' }).isVisible()).toBe(false);
    expect(await p.locator('.e-toast').count()).toBe(0);

    // An upload the server refuses stays in the queue with the reason and can be discarded.
    await p.getByRole('button', { name: 'Neu', exact: true }).click();
    const chooser = p.waitForEvent('filechooser');
    await p.getByRole('dialog', { name: 'Neu' }).getByRole('button', { name: 'Dateien hochladen' }).click();
    await (await chooser).setFiles({ name: 'rechnung.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n') });
    const status = p.getByRole('navigation', { name: 'Seitenleiste' }).getByRole('button', { name: /1 Dokument nicht hochgeladen/ });
    await status.waitFor();
    await screenshot(p, 'upload-fehler-breit');
    await status.click();
    await p.waitForURL(/\/einstellungen\/konto$/);
    const card = p.locator('section', { has: p.getByRole('heading', { name: 'Erfassungen' }) });
    await card.getByText(/rechnung\.pdf/).waitFor();
    await card.getByText(/Fehler – /).waitFor();
    expect(await axeFindings(p)).toEqual([]);
    await card.getByRole('button', { name: 'Erfassung verwerfen: rechnung.pdf' }).click();
    await card.getByText('Alles beim Server – hier wartet nichts.').waitFor();
    expect(await status.count()).toBe(0);
    await ctx.close();
  });

  it('keeps captures on the device while offline and across a reload, and sends them when asked', async () => {
    const ctx = await context(NARROW);
    const p = await ctx.newPage();
    const seen: string[] = [];
    const state = await acceptUploads(p, seen);
    await signIn(p);
    await p.goto(url('/heute'));
    await ctx.setOffline(true);
    state.offline = true;
    const banner = p.locator('.offline-banner');
    await banner.getByText('Du bist offline · Erfassen klappt trotzdem').waitFor();
    await p.getByRole('button', { name: 'Neu', exact: true }).click();
    const chooser = p.waitForEvent('filechooser');
    await p.getByRole('dialog', { name: 'Neu' }).getByRole('button', { name: 'Dateien hochladen' }).click();
    await (await chooser).setFiles([
      { name: 'quittung-1.jpg', mimeType: 'image/jpeg', buffer: Buffer.from([0xff, 0xd8, 0xff]) },
      { name: 'quittung-2.jpg', mimeType: 'image/jpeg', buffer: Buffer.from([0xff, 0xd8, 0xff]) },
    ]);
    await banner.getByText('Du bist offline · 2 Erfassungen gespeichert').waitFor();
    const stored = await p.evaluate(
      () =>
        new Promise<unknown>((resolve, reject) => {
          const open = indexedDB.open('plimsa-offline');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const all = open.result.transaction('captures').objectStore('captures').getAll();
            all.onsuccess = () =>
              resolve(
                all.result
                  .map((r: { fileName: string; enc?: boolean; sha256?: string }) => [r.fileName, r.enc === true, /^[0-9a-f]{64}$/.test(r.sha256 ?? '')])
                  .sort(),
              );
          };
        }),
    );
    expect(stored).toEqual([
      ['quittung-1.jpg', true, true],
      ['quittung-2.jpg', true, true],
    ]);
    await screenshot(p, 'banner-offline-schmal');
    expect(await axeFindings(p)).toEqual([]);

    // The page goes away with the captures unsent; the server still cannot be reached afterwards.
    await ctx.setOffline(false);
    await p.reload();
    await banner.getByText('2 Erfassungen warten auf Upload').waitFor();
    expect(seen).toEqual([]);
    state.offline = false;
    await banner.getByRole('button', { name: 'Jetzt senden' }).click();
    await p.getByText(/2 Dokumente sind angekommen/).waitFor();
    expect(seen).toEqual(['quittung-1.jpg', 'quittung-2.jpg']);
    expect(await banner.count()).toBe(0);
    await ctx.close();
  });

  for (const scheme of ['light', 'dark'] as const) {
    it(`shows the bell, live events and the detail column (${scheme})`, async () => {
      const ctx = await context(WIDE, scheme);
      const p = await ctx.newPage();
      // Signed in first: the routes then serve the next page load from its first request on.
      await signIn(p);
      let streams = 0;
      await p.route('**/api/notifications/count', (r) => r.fulfill({ json: { unread: 3 } }));
      await p.route('**/api/cases?**', (r) =>
        r.fulfill({ json: { items: [{ id: 'c1', name: 'Müller ./. Schmidt', status: 'active', lastActivity: '2026-12-14T10:00:00Z' }] } }),
      );
      await p.route('**/api/notifications/stream', async (r) => {
        if (streams++ > 0) return; // later reconnects stay open and quiet
        const note = { id: 'n1', kind: 'deadline', title: 'Frist läuft ab', body: 'Berufung bis Freitag', href: '/fristenbuch', createdAt: new Date().toISOString() };
        await r.fulfill({ status: 200, contentType: 'text/event-stream', body: `event: notification\ndata: ${JSON.stringify({ unread: 4, notification: note })}\n\n` });
      });
      // The signed-in page is left first, so a reconnect of its own stream cannot take the one event.
      await p.goto('about:blank');
      streams = 0;
      await p.goto(url('/heute'));
      const bell = p.getByRole('navigation', { name: 'Seitenleiste' }).getByRole('link', { name: 'Ereignisse, 4 ungelesen' });
      await bell.waitFor();
      expect(await bell.textContent()).toContain('4');
      const toast = p.getByText('Frist läuft ab – Berufung bis Freitag');
      await toast.waitFor();
      const details = p.getByRole('complementary', { name: 'Details' });
      await details.getByRole('link', { name: /Müller \.\/\. Schmidt/ }).waitFor();
      await details.getByText('Frist läuft ab').waitFor();
      await screenshot(p, `glocke-details-${scheme}`);
      expect(await axeFindings(p)).toEqual([]);
      await details.getByRole('link', { name: /Frist läuft ab/ }).click();
      await p.waitForURL(/\/fristenbuch$/);
      await ctx.close();
    });
  }

  it('picks the accent in the profile menu with the keys, and the settings page shows the same choice', async () => {
    const ctx = await context();
    const p = await ctx.newPage();
    await signIn(p);
    await p.getByRole('button', { name: /^Profil und Konto/ }).click();
    const group = p.locator('#profile-popup').getByRole('radiogroup', { name: 'Akzentfarbe' });
    await group.getByRole('radio', { name: /^Himmel/ }).click();
    await group.getByRole('radio', { name: /^Himmel/ }).press('ArrowRight');
    const root = p.locator('html');
    await expect.poll(() => root.getAttribute('data-accent')).toBe('tiefblau');
    expect(await group.getByRole('radio', { checked: true }).getAttribute('data-accent-id')).toBe('tiefblau');
    await screenshot(p, 'profilmenue-akzent');
    await p.keyboard.press('Escape');
    await p.goto(url('/einstellungen/darstellung'));
    const page = p.getByRole('radiogroup', { name: 'Akzentfarbe' });
    expect(await page.getByRole('radio', { checked: true }).getAttribute('data-accent-id')).toBe('tiefblau');
    await ctx.close();
  });

  it('reads handwriting written on a phone', async () => {
    const ctx = await context(NARROW, 'dark');
    const p = await ctx.newPage();
    const seen: string[] = [];
    await acceptUploads(p, seen);
    await signIn(p);
    await p.goto(url('/heute'));
    await p.getByRole('button', { name: 'Neu', exact: true }).click();
    await p.getByRole('dialog', { name: 'Neu' }).getByRole('button', { name: 'Handschrift lesen' }).click();
    const sheet = p.getByRole('dialog', { name: 'Handschrift lesen' });
    const send = sheet.getByRole('button', { name: 'Lesen lassen' });
    await send.waitFor();
    expect(await send.isDisabled()).toBe(true);
    const pad = (await sheet.getByRole('img', { name: 'Schreibfläche' }).boundingBox())!;
    for (const [dx, dy] of [
      [0.2, 0.3],
      [0.5, 0.6],
    ]) {
      await p.mouse.move(pad.x + pad.width * dx, pad.y + pad.height * dy);
      await p.mouse.down();
      await p.mouse.move(pad.x + pad.width * (dx + 0.2), pad.y + pad.height * (dy + 0.1), { steps: 6 });
      await p.mouse.up();
    }
    await sheet.getByText('2 Striche geschrieben.').waitFor();
    await sheet.getByRole('button', { name: 'Rückgängig' }).click();
    await sheet.getByText('1 Strich geschrieben.').waitFor();
    await screenshot(p, 'handschrift-schmal-dunkel');
    expect(await axeFindings(p)).toEqual([]);
    await send.click();
    await sheet.waitFor({ state: 'hidden' });
    await p.getByText(/1 Dokument ist angekommen/).waitFor();
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatch(/^Handschrift-\d{8}-\d{6}\.png$/);
    await ctx.close();
  });

  it('takes a new user on the tour through the screens, back and forth, and Escape ends it', async () => {
    const ctx = await context(WIDE);
    const p = await ctx.newPage();
    await signIn(p);
    await p.getByRole('button', { name: /^Profil und Konto/ }).click();
    await p.locator('#profile-popup').getByRole('button', { name: 'Rundgang starten' }).click();
    const card = p.getByRole('dialog', { name: 'Neuen Famlo anfangen' });
    await card.waitFor();
    await card.getByText('Schritt 1 von 7').waitFor();
    expect(await p.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('dialog');
    await screenshot(p, 'rundgang-breit');
    expect(await axeFindings(p)).toEqual([]);
    await card.getByRole('button', { name: 'Weiter' }).click();
    await p.getByRole('dialog', { name: 'Datei ablegen' }).waitFor();
    await p.waitForURL(/\/ablage$/);
    await p.getByRole('dialog', { name: 'Datei ablegen' }).getByRole('button', { name: 'Zurück' }).click();
    await p.waitForURL((u) => u.pathname === '/');
    await p.getByRole('dialog', { name: 'Neuen Famlo anfangen' }).waitFor();
    for (let i = 0; i < 6; i++) await p.getByRole('dialog').getByRole('button', { name: 'Weiter' }).click();
    await p.getByRole('dialog', { name: 'Kalender' }).getByText('Schritt 7 von 7').waitFor();
    await p.waitForURL(/\/kalender$/);
    await p.keyboard.press('Escape');
    await p.getByRole('dialog', { name: 'Kalender' }).waitFor({ state: 'detached' });
    await ctx.close();
  });

  it('starts the tour from the help page on a phone, in dark', async () => {
    const ctx = await context(NARROW, 'dark');
    const p = await ctx.newPage();
    await signIn(p);
    await p.goto(url('/einstellungen/hilfe'));
    await p.getByRole('button', { name: 'Rundgang starten' }).click();
    const card = p.getByRole('dialog', { name: 'Neuen Famlo anfangen' });
    await card.getByText('Schritt 1 von 7').waitFor();
    await p.waitForURL((u) => u.pathname === '/');
    await card.getByRole('button', { name: 'Weiter' }).click();
    const second = p.getByRole('dialog', { name: 'Datei ablegen' });
    await second.waitFor();
    await p.waitForURL(/\/ablage$/);
    await screenshot(p, 'rundgang-schmal-dunkel');
    expect(await axeFindings(p)).toEqual([]);
    await second.getByRole('button', { name: 'Überspringen' }).click();
    await second.waitFor({ state: 'detached' });
    expect(new URL(p.url()).pathname).toBe('/ablage');
    await ctx.close();
  });

  it('serves the legal pages from one frame outside the app', async () => {
    for (const [path, title] of [
      ['/rechtliches/agb', 'Nutzungsbedingungen · Quandel'],
      ['/rechtliches/avv', 'Vertrag zur Auftragsverarbeitung · Quandel'],
      ['/rechtliches/datenschutz', 'Datenschutzhinweise · Quandel'],
    ]) {
      const res = await fetch(url(path));
      const html = await res.text();
      expect(res.status, path).toBe(200);
      expect(html.match(/<title>(.*)<\/title>/)?.[1], path).toBe(title);
      expect(html, path).not.toContain('id="app"');
    }
  });
});
