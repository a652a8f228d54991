// The UI kit in chromium: keyboard paths, focus handling, popover placement and an accessibility scan.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launch } from './chromium';
import { serveStatic, type StaticServer } from './server';

let browser: Browser;
let server: StaticServer;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  [browser, server] = await Promise.all([launch(), serveStatic(resolve(process.cwd(), '.cache/harness-dist'), { api: true })]);
  context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  page = await context.newPage();
});
afterAll(async () => {
  server.stored = null;
  await browser?.close();
  await server?.close();
});
beforeEach(async () => {
  await page.goto(server.url);
  await page.getByRole('heading', { name: 'Komponenten' }).waitFor();
});

const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');
const focusedAttr = (a: string) => page.evaluate((name) => document.activeElement?.getAttribute(name) ?? null, a);
const values = (test: string) => page.locator(`[data-test="${test}"]`).innerText();

describe('popover', () => {
  it('traps focus, closes on Escape and gives the focus back to its trigger', async () => {
    const trigger = page.locator('[data-test="open-popover"]');
    await trigger.click();
    const panel = page.locator('[data-test="popover-panel"]');
    await panel.waitFor();
    expect(await focusedText()).toBe('Anwenden');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect(await focusedText()).toBe('Anwenden');
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    expect(await focusedAttr('data-test')).toBe('open-popover');
  });

  it('closes on a press outside without moving the focus', async () => {
    await page.locator('[data-test="open-popover"]').click();
    await page.locator('[data-test="popover-panel"]').waitFor();
    await page.getByRole('heading', { name: 'Knöpfe' }).click();
    await page.locator('[data-test="popover-panel"]').waitFor({ state: 'detached' });
    expect(await focusedAttr('data-test')).not.toBe('open-popover');
  });

  it('opens above its anchor near the bottom edge and below with room', async () => {
    const trigger = page.locator('[data-test="open-popover-bottom"]');
    await trigger.scrollIntoViewIfNeeded();
    await page.evaluate(() => {
      const el = document.querySelector('[data-test="open-popover-bottom"]')!;
      window.scrollBy(0, el.getBoundingClientRect().bottom - window.innerHeight + 20);
    });
    await trigger.click();
    const panel = page.locator('.e-popover');
    await panel.waitFor();
    await page.waitForTimeout(50);
    const [t, p] = await Promise.all([trigger.boundingBox(), panel.boundingBox()]);
    expect(p!.y + p!.height).toBeLessThanOrEqual(t!.y);
    expect(await panel.getAttribute('data-side')).toBe('top');
    await page.keyboard.press('Escape');

    await page.evaluate(() => window.scrollTo(0, 0));
    await page.locator('[data-test="open-popover"]').click();
    await page.locator('[data-test="popover-panel"]').waitFor();
    expect(await page.locator('.e-popover').getAttribute('data-side')).toBe('bottom');
  });
});

describe('sheet', () => {
  it('focuses the marked field, cycles Tab inside, stacks, and closes on Escape with the focus back', async () => {
    await page.locator('[data-test="open-sheet"]').click();
    const dialog = page.getByRole('dialog', { name: 'Neue Aufgabe' });
    await dialog.waitFor();
    expect(await dialog.getAttribute('aria-modal')).toBe('true');
    expect(await page.evaluate(() => document.body.classList.contains('e-scroll-locked'))).toBe(true);
    await page.waitForFunction(() => document.activeElement?.tagName === 'INPUT');
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press(i % 2 ? 'Shift+Tab' : 'Tab');
      await page.keyboard.press('Tab');
      expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
    }
    await page.locator('[data-test="open-nested"]').click();
    await page.getByRole('dialog', { name: 'Zweites Blatt' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Zweites Blatt' }).waitFor({ state: 'detached' });
    expect(await dialog.isVisible()).toBe(true);
    expect(await page.evaluate(() => document.body.classList.contains('e-scroll-locked'))).toBe(true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await focusedAttr('data-test')).toBe('open-sheet');
    expect(await page.evaluate(() => document.body.classList.contains('e-scroll-locked'))).toBe(false);
  });
});

describe('lists', () => {
  it('shows the search box from eleven options on, and picks by keyboard', async () => {
    const many = page.locator('[data-test="select-many-options"] button[aria-haspopup="listbox"]');
    await many.focus();
    await page.keyboard.press('ArrowDown');
    const search = page.getByRole('combobox', { name: 'Suchen …' });
    await search.waitFor();
    await page.keyboard.type('kir');
    await page.keyboard.press('Enter');
    await search.waitFor({ state: 'detached' });
    expect(await focusedAttr('aria-haspopup')).toBe('listbox');

    const few = page.locator('[data-test="select-few-options"] button[aria-haspopup="listbox"]');
    await few.focus();
    await page.keyboard.press('ArrowDown');
    await page.getByRole('listbox').waitFor();
    expect(await page.getByRole('combobox', { name: 'Suchen …' }).count()).toBe(0);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    // Type-ahead: "b" jumps to Birne; "e" then "r" starts a new search after 500 ms.
    await page.keyboard.press('b');
    await page.keyboard.press('Enter');
    expect(await values('list-values')).toBe('Kirsche | Birne | – | –');
  });

  it('skips disabled options', async () => {
    await page.getByRole('button', { name: 'Person', exact: true }).focus();
    await page.keyboard.press('ArrowDown');
    await page.getByRole('listbox').waitFor();
    // Search box focused, first enabled option active: down to Bernd, over Carla (disabled) to Dieter, and stay.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    expect((await values('list-values')).split(' | ')[3]).toBe('d');
  });
});

describe('suggestions', () => {
  it('filters by the text, walks the list round with the arrows and takes a suggestion with Enter', async () => {
    const input = page.getByRole('combobox', { name: 'Ort' });
    await input.fill('');
    await input.focus();
    await page.keyboard.type('b');
    const list = page.getByRole('listbox', { name: 'Ort' });
    await list.waitFor();
    expect(await list.getByRole('option').allInnerTexts()).toEqual(['Berlin', 'Bremen', 'Bonn']);
    expect(await input.getAttribute('aria-expanded')).toBe('true');
    await page.keyboard.press('ArrowUp');
    const active = () => input.getAttribute('aria-activedescendant').then((id) => page.locator(`[id="${id}"]`).innerText());
    expect(await active()).toBe('Bonn');
    await page.keyboard.press('ArrowDown');
    expect(await active()).toBe('Berlin');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await list.waitFor({ state: 'detached' });
    expect(await input.inputValue()).toBe('Bremen');
    expect(await input.getAttribute('aria-expanded')).toBe('false');
  });
});

describe('calendar', () => {
  it('moves by day, week, month and year and selects by keyboard', async () => {
    const cal = page.locator('[data-test="calendar"]');
    await cal.locator('[data-cursor="true"]').focus();
    expect(await focusedAttr('data-date')).toBe('2026-10-15');
    const steps: [string, string][] = [
      ['ArrowRight', '2026-10-16'],
      ['ArrowDown', '2026-10-23'],
      ['PageDown', '2026-11-23'],
      ['Shift+PageUp', '2025-11-23'],
      ['Home', '2025-11-17'],
      ['End', '2025-11-23'],
      ['ArrowUp', '2025-11-16'],
    ];
    for (const [key, date] of steps) {
      await page.keyboard.press(key);
      expect(await focusedAttr('data-date'), key).toBe(date);
    }
    await page.keyboard.press('Enter');
    expect((await values('date-values')).split(' | ')[4]).toBe('2025-11-16');
  });

  it('switches to the month view and keeps the day in a shorter month', async () => {
    const cal = page.locator('[data-test="calendar"]');
    await cal.locator('[data-cursor="true"]').focus();
    for (let i = 0; i < 16; i++) await page.keyboard.press('ArrowRight'); // 31 October
    await cal.getByRole('button', { name: 'Oktober 2026', exact: true }).click();
    await cal.getByRole('gridcell', { name: 'Februar 2026' }).click();
    await cal.locator('[data-cursor="true"]').focus();
    expect(await focusedAttr('data-date')).toBe('2026-02-28');
  });
});

describe('typed dates and times', () => {
  async function typeInto(test: string, text: string, key = 'Enter') {
    const input = page.locator(`[data-test="${test}"] input`).first();
    await input.fill('');
    await input.focus();
    await page.keyboard.type(text);
    await page.keyboard.press(key);
  }

  it('understands typed dates, rejects impossible ones and keeps the value', async () => {
    const year = new Date().getFullYear();
    await typeInto('date-field', '1710');
    expect(await page.locator('[data-test="date-field"] input').inputValue()).toBe(`17.10.${year}`);
    expect((await values('date-values')).split(' | ')[0]).toBe(`${year}-10-17`);
    await typeInto('date-field', '31.02.');
    await page.getByText('Das Datum verstehe ich nicht – z. B. 17.10.2026.').waitFor();
    expect((await values('date-values')).split(' | ')[0]).toBe(`${year}-10-17`);
    await typeInto('limited-field', '1.4.2026', 'Tab');
    await page.getByText('Bitte zwischen 01.03.2026 und 31.03.2026.').waitFor();
    await typeInto('month-field', 'okt 26');
    expect((await values('date-values')).split(' | ')[1]).toBe('2026-10');
  });

  it('opens the calendar with Alt+Arrow-down and takes a day from it', async () => {
    await typeInto('date-field', '17.10.2026', 'Alt+ArrowDown');
    const dialog = page.getByRole('dialog', { name: 'Datum wählen' });
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-date') === '2026-10-17');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    expect((await values('date-values')).split(' | ')[0]).toBe('2026-10-18');
  });

  it('understands typed times and walks the slot list', async () => {
    await typeInto('time-field', '930');
    expect((await values('date-values')).split(' | ')[3]).toBe('09:30');
    await typeInto('time-field', '9.3');
    await page.getByText('Die Uhrzeit verstehe ich nicht – z. B. 9:30.').waitFor();
    await typeInto('time-field', '24:00');
    await page.getByText('Die Uhrzeit verstehe ich nicht – z. B. 9:30.').waitFor();
    const input = page.locator('[data-test="time-field"] input');
    await input.fill('');
    await input.focus();
    await page.keyboard.type('14:10');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('PageDown');
    await page.keyboard.press('Enter');
    expect((await values('date-values')).split(' | ')[3]).toBe('15:30');
  });
});

describe('menus and confirmation', () => {
  it('runs a menu by keyboard and confirms after a failed action', async () => {
    await page.locator('[data-test="open-menu"]').focus();
    await page.keyboard.press('ArrowDown');
    await page.getByRole('menu', { name: 'Aktionen' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    expect((await values('layer-values')).split(' | ')[0]).toBe('move');
    expect(await focusedAttr('data-test')).toBe('open-menu');

    await page.locator('[data-test="confirm-fail"]').click();
    const dialog = page.getByRole('dialog', { name: 'Dokument löschen?' });
    await dialog.getByRole('button', { name: 'Löschen' }).click();
    await dialog.getByText('Auf dem Server ist etwas schiefgelaufen').waitFor();
    expect((await values('layer-values')).split(' | ')[1]).toBe('–');
    await dialog.getByRole('button', { name: 'Löschen' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect((await values('layer-values')).split(' | ')[1]).toBe('bestätigt');
  });
});

describe('submenus', () => {
  const menu = (name: string) => page.getByRole('menu', { name, exact: true });
  const item = (label: string) => page.locator(`[role="menuitem"][data-label="${label}"]`);

  it('opens to the side with the keys, closes one level at a time and gives the focus back', async () => {
    await page.locator('[data-test="open-action-menu"]').focus();
    await page.keyboard.press('ArrowDown');
    await menu('Dokument').waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await focusedAttr('data-label')).toBe('Verschieben nach');

    await page.keyboard.press('ArrowRight');
    await menu('Verschieben nach').waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-label') === 'Eingang');
    expect(await item('Verschieben nach').getAttribute('aria-expanded')).toBe('true');
    const [parentBox, subBox] = await Promise.all([item('Verschieben nach').boundingBox(), menu('Verschieben nach').boundingBox()]);
    expect(subBox!.x).toBeGreaterThanOrEqual(parentBox!.x + parentBox!.width - 1);

    // Down skips the disabled "Archiv"; a second level opens and Escape closes only that one.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await focusedAttr('data-label')).toBe('Bank');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-label') === 'Steuer 2025');
    await page.keyboard.press('Escape');
    await menu('Steuer').waitFor({ state: 'detached' });
    expect(await focusedAttr('data-label')).toBe('Steuer');
    expect(await menu('Verschieben nach').isVisible()).toBe(true);

    // Arrow-left closes the submenu and goes back to its entry; the main menu stays.
    await page.keyboard.press('ArrowLeft');
    await menu('Verschieben nach').waitFor({ state: 'detached' });
    expect(await focusedAttr('data-label')).toBe('Verschieben nach');
    expect(await menu('Dokument').isVisible()).toBe(true);

    // Enter opens it again; a choice there closes every level and returns to the menu's trigger.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-label') === 'Eingang');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await menu('Dokument').waitFor({ state: 'detached' });
    expect(await page.locator('[role="menu"]').count()).toBe(0);
    expect((await values('layer-values')).split(' | ')[0]).toBe('move-bank');
    expect(await focusedAttr('data-test')).toBe('open-action-menu');
  });

  it('opens on hover, flips to the left at the viewport edge and closes with a press outside', async () => {
    // Put the trigger at the right edge, so that the submenu has no room on its right.
    await page.locator('[data-test="open-action-menu"]').evaluate((el) => Object.assign((el as HTMLElement).style, { position: 'fixed', right: '8px', top: '80px' }));
    await page.locator('[data-test="open-action-menu"]').click();
    await menu('Dokument').waitFor();
    await item('Verschieben nach').hover();
    await menu('Verschieben nach').waitFor();
    const [parentBox, subBox] = await Promise.all([item('Verschieben nach').boundingBox(), menu('Verschieben nach').boundingBox()]);
    expect(subBox!.x + subBox!.width).toBeLessThanOrEqual(parentBox!.x + 1);
    expect(subBox!.x).toBeGreaterThanOrEqual(8);

    // Resting on a sibling closes the submenu; the pointer inside it keeps it.
    await item('Steuer').hover();
    await menu('Steuer').waitFor();
    await item('Eingang').hover();
    await menu('Steuer').waitFor({ state: 'detached' });
    await item('Teilen').hover();
    await menu('Verschieben nach').waitFor({ state: 'detached' });

    await page.mouse.click(5, 5);
    await menu('Dokument').waitFor({ state: 'detached' });
  });
});

describe('tooltip and narrow screens', () => {
  it('shows the shared tooltip on keyboard focus, describes the element and hides on Escape', async () => {
    await page.locator('[data-test="tooltip-target"]').focus();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    const tip = page.getByRole('tooltip');
    await tip.waitFor();
    expect(await tip.innerText()).toBe('Ein Hinweis');
    expect(await page.locator('[data-test="tooltip-target"]').getAttribute('aria-describedby')).toBe('e-tooltip');
    await page.keyboard.press('Escape');
    await tip.waitFor({ state: 'hidden' });
  });

  it('opens a select as a sheet on a phone', async () => {
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await page.locator('[data-test="select-few-options"] button[aria-haspopup="listbox"]').click();
      const sheet = page.getByRole('dialog');
      await sheet.waitFor();
      expect(await sheet.getAttribute('aria-modal')).toBe('true');
      await sheet.getByRole('option', { name: 'Dattel' }).click();
      await sheet.waitFor({ state: 'detached' });
      expect((await values('list-values')).split(' | ')[1]).toBe('Dattel');
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  });

  it('opens a submenu in place inside the menu sheet on a phone', async () => {
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await page.locator('[data-test="open-action-menu"]').click();
      const sheet = page.getByRole('dialog');
      await sheet.waitFor();
      const parent = sheet.locator('[role="menuitem"][data-label="Verschieben nach"]');
      await parent.click();
      expect(await parent.getAttribute('aria-expanded')).toBe('true');
      expect(await page.locator('.e-popover').count()).toBe(0);
      await sheet.locator('[role="menuitem"][data-label="Steuer"]').click();
      await sheet.locator('[role="menuitem"][data-label="Steuer 2026"]').click();
      await sheet.waitFor({ state: 'detached' });
      expect((await values('layer-values')).split(' | ')[0]).toBe('move-tax-2026');
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  });
});

describe('accessibility', () => {
  const axe = readFileSync(resolve(process.cwd(), 'node_modules/axe-core/axe.min.js'), 'utf8');
  it.each([
    ['light', {}],
    ['dark, more contrast, large targets', { 'plimsa.appearance': '{"theme":"dark","contrast":"more","largeTargets":true}' }],
  ])('the component page has no serious or critical violation (%s)', async (_n, stored) => {
    // The account holds the same choice, so the sync after start changes nothing while axe looks.
    const mirror = stored['plimsa.appearance' as keyof typeof stored];
    server.stored = mirror ? (JSON.parse(mirror) as Record<string, unknown>) : null;
    await page.evaluate((entries: Record<string, string>) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, stored);
    await page.reload();
    await page.getByRole('heading', { name: 'Komponenten' }).waitFor();
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(400);
    await page.addScriptTag({ content: axe });
    const violations = await page.evaluate(async () => {
      const result = await (window as unknown as { axe: { run: (o: unknown) => Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe.run({
        resultTypes: ['violations'],
      });
      return result.violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => `${n.target.join(' ')} ${(n as { failureSummary?: string }).failureSummary ?? ''}`).join(', ')}`);
    });
    expect(violations).toEqual([]);
  });
});
