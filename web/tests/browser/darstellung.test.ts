// The appearance page in chromium: every control changes the page at once, is saved to the account
// and is in place again after a reload, before the first frame.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launch } from './chromium';
import { serveStatic, type StaticServer } from './server';

let browser: Browser;
let server: StaticServer;
let page: Page;

beforeAll(async () => {
  [browser, server] = await Promise.all([launch(), serveStatic(resolve(process.cwd(), '.cache/harness-dist'), { api: true })]);
  page = await (await browser.newContext({ colorScheme: 'light' })).newPage();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const attr = (name: string) => page.evaluate((n) => document.documentElement.getAttribute(n), name);

describe('DarstellungPage', () => {
  it('changes, saves and keeps every preference', async () => {
    await page.goto(`${server.url}/darstellung`);
    await page.getByRole('radiogroup', { name: 'Design' }).waitFor();
    expect(await page.getByText('Dein Gerät ist gerade auf hell gestellt.').count()).toBe(1);

    // Keyboard: the design tiles wrap around with the arrow keys.
    await page.getByRole('radio', { name: /Wie mein Gerät/ }).first().focus();
    await page.keyboard.press('ArrowUp');
    expect(await attr('data-theme')).toBe('dark');

    const steps: [string, () => Promise<void>, string, string | null][] = [
      ['contrast', () => page.getByRole('radio', { name: 'Hoch' }).click(), 'data-contrast', 'more'],
      ['text size', () => page.getByRole('radio', { name: '125 %' }).click(), '--text-scale', '1.25'],
      ['reading', () => page.getByRole('switch', { name: 'Leichter lesen' }).click(), 'data-reading', 'easy'],
      ['links', () => page.getByRole('switch', { name: 'Links unterstreichen' }).click(), 'data-links', 'underline'],
      ['motion', () => page.getByRole('radio', { name: 'Weniger' }).click(), 'data-motion', 'reduce'],
      ['focus', () => page.getByRole('switch', { name: 'Deutliche Fokus-Rahmen' }).click(), 'data-focus', 'strong'],
      ['targets', () => page.getByRole('switch', { name: 'Größere Tippflächen' }).click(), 'data-targets', 'large'],
      ['accent', () => page.getByRole('radio', { name: /^Kirsche/ }).click(), 'data-accent', 'kirsche'],
    ];
    for (const [name, act, attribute, value] of steps) {
      await act();
      const got = attribute.startsWith('--')
        ? await page.evaluate((n) => document.documentElement.style.getPropertyValue(n), attribute)
        : await attr(attribute);
      expect(got, name).toBe(value);
    }
    await page.getByRole('switch', { name: 'Einfache Sprache' }).click();
    await page.getByRole('radio', { name: 'Ausführlich' }).click();
    await page.waitForLoadState('networkidle');
    expect(server.stored).toEqual({
      theme: 'dark', contrast: 'more', textScale: 125, easyReading: true, underlineLinks: true, motion: 'reduce',
      strongFocus: true, largeTargets: true, plainLanguage: true, answerLength: 'ausfuehrlich',
    });
    expect(server.puts.some((p) => 'accent' in (p as object))).toBe(false);

    await page.reload();
    expect(await attr('data-theme')).toBe('dark');
    expect(await attr('data-accent')).toBe('kirsche');
    await page.getByRole('switch', { name: 'Einfache Sprache' }).waitFor();
    expect(await page.getByRole('switch', { name: 'Einfache Sprache' }).getAttribute('aria-checked')).toBe('true');

    await page.getByRole('button', { name: 'Auf Standard zurücksetzen' }).click();
    await page.waitForLoadState('networkidle');
    expect(await attr('data-theme')).toBe('light');
    expect(await attr('data-accent')).toBeNull();
    expect(await attr('data-motion')).toBeNull();
  });

  it('shows the assistant face picker and keeps the face on this device only', async () => {
    // A face this version does not know shows as the default one until a face is chosen.
    await page.evaluate(() => localStorage.setItem('plimsa.settings', JSON.stringify({ assistantFace: 'eule' })));
    await page.goto(`${server.url}/darstellung`);
    const group = page.getByRole('radiogroup', { name: 'Gesicht' });
    const klassisch = group.getByRole('radio', { name: 'Klassisch' });
    await klassisch.waitFor();
    expect(await klassisch.getAttribute('aria-checked')).toBe('true');
    expect(await klassisch.getAttribute('tabindex')).toBe('0');
    expect(await klassisch.locator('svg').getAttribute('data-mood')).toBe('happy');

    const putsBefore = server.puts.length;
    await klassisch.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('plimsa.settings') ?? '{}').assistantFace === 'klassisch');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-face-id'))).toBe('klassisch');
    expect(server.puts.length).toBe(putsBefore);
  });
});
