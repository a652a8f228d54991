// The browser's own German number formatting (chromium's Intl) must give the same texts as the core.
import { existsSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium, type Browser } from 'playwright-core';
import { formatEuro, formatNumber } from '@quandel/core';
import { loadCore } from './loadCore';

const CHROMIUM = '/usr/bin/chromium';
const values = [
  0, -0, 0.005, 0.015, 0.125, -0.125, 1.005, 2.675, 8.345, 999.995, 1234.5, -1234.567, 123456789.125,
  0.1 + 0.2, 1e-7, 2 ** 53 + 2, 1e21, -0.001, 1.255, 10.235, 100.005, 99999.999,
];

let browser: Browser | null = null;

beforeAll(async () => {
  await loadCore();
  if (existsSync(CHROMIUM)) {
    browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless=new'] });
  }
}, 60_000);

afterAll(async () => {
  await browser?.close();
});

describe.skipIf(!existsSync(CHROMIUM))('German number texts in chromium', () => {
  it('formatEuro and formatNumber equal chromium Intl.NumberFormat de-DE', async () => {
    const page = await browser!.newPage();
    const fromBrowser = await page.evaluate((list: number[]) => {
      const euro = new Intl.NumberFormat('de-DE', { style: 'currency', currency: 'EUR' });
      const number = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 2 });
      return list.map((v) => [euro.format(v), number.format(v)]);
    }, values);
    expect(values.map((v) => [formatEuro(v), formatNumber(v)])).toEqual(fromBrowser);
  }, 60_000);
});
