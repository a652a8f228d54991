// The built application in chromium: the stored appearance is on the page before the first frame.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { launch } from './chromium';
import { serveStatic, type StaticServer } from './server';

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  [browser, server] = await Promise.all([launch(), serveStatic(resolve(process.cwd(), 'dist'))]);
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Records the page's appearance at the first animation frame, before anything is painted. */
const FIRST_FRAME = `
  window.__firstFrame = new Promise((resolve) => requestAnimationFrame(() => {
    const root = document.documentElement;
    resolve({
      theme: root.getAttribute('data-theme'),
      accent: root.getAttribute('data-accent'),
      contrast: root.getAttribute('data-contrast'),
      scale: root.style.getPropertyValue('--text-scale'),
      background: getComputedStyle(root).backgroundColor,
      boot: !!document.getElementById('boot'),
    });
  }));
`;

describe('boot', () => {
  it.each([
    ['stored dark design with accent and scale', { 'plimsa.appearance': '{"theme":"dark","textScale":125,"contrast":"more"}', 'plimsa.accent': 'beere' }, 'light',
      { theme: 'dark', accent: 'beere', contrast: 'more', scale: '1.25', background: 'rgb(15, 17, 21)' }],
    ['system design on a dark device', { 'plimsa.appearance': '{"theme":"system"}' }, 'dark', { theme: 'dark', accent: null, scale: '1' }],
    ['stored light design on a dark device', { 'plimsa.appearance': '{"theme":"light"}' }, 'dark', { theme: 'light', background: 'rgb(255, 255, 255)' }],
    ['only the legacy setting', { 'plimsa.settings': '{"theme":"dark"}' }, 'light', { theme: 'dark' }],
    ['broken mirror', { 'plimsa.appearance': '{oops' }, 'dark', { theme: 'dark', scale: '1' }],
  ])('%s is in place at the first frame', async (_n, stored, scheme, expected) => {
    const context = await browser.newContext({ colorScheme: scheme as 'light' | 'dark' });
    const page = await context.newPage();
    await page.addInitScript((entries: Record<string, string>) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, stored);
    await page.addInitScript(FIRST_FRAME);
    await page.goto(`${server.url}/login`);
    const first = await page.evaluate(() => (window as unknown as { __firstFrame: Promise<unknown> }).__firstFrame);
    expect(first).toMatchObject(expected);
    await context.close();
  });

  it('mounts the application and ends the boot indicator', async () => {
    const page = await browser.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${server.url}/login`);
    await page.waitForFunction(() => !!document.querySelector('#app')?.firstElementChild, undefined, { timeout: 15_000 });
    await page.waitForFunction(() => !document.getElementById('boot'), undefined, { timeout: 5000 });
    expect(errors).toEqual([]);
    // Fonts and icons come from our own origin only.
    const foreign = await page.evaluate(() =>
      performance.getEntriesByType('resource').map((r) => r.name).filter((n) => !n.startsWith(location.origin)),
    );
    expect(foreign).toEqual([]);
    // The sign-in screen's module is requested with the main script, not after the main module ran.
    const timing = await page.evaluate(() => ({
      start: performance.getEntriesByName('boot:start')[0]?.startTime ?? null,
      screen: performance.getEntriesByType('resource').filter((r) => /\/LoginView-[^/]*\.js$/.test(r.name)).map((r) => r.startTime),
    }));
    expect(timing.screen).toHaveLength(1);
    expect(timing.screen[0]!).toBeLessThan(timing.start!);
    // The core is fetched once, by the page head, and the loader took the module compiled there.
    const core = await page.evaluate(() => ({
      fetches: performance.getEntriesByType('resource').filter((r) => /\/quandel_core-[^/]*\.wasm$/.test(r.name)).map((r) => r.startTime),
      left: '__quandelCoreCompile' in window,
      // A script after a style sheet would wait for it.
      headOrder: [...document.head.querySelectorAll('script, link[rel="stylesheet"]')].map((e) => e.id || e.tagName.toLowerCase()),
    }));
    expect(core.fetches).toHaveLength(1);
    expect(core.left).toBe(false);
    expect(core.headOrder.slice(0, 2)).toEqual(['boot-appearance', 'boot-core']);
    // The icon set's rules arrive after the start, and the icons take their font.
    await page.waitForFunction(() => {
      const i = document.createElement('i');
      i.className = 'fa-solid fa-house';
      document.body.append(i);
      const font = getComputedStyle(i).fontFamily;
      i.remove();
      return font.includes('Font Awesome');
    }, undefined, { timeout: 5000 });
    await page.close();
  });
});
