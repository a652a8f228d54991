// The typed facade: its fast paths must answer exactly what the generic dispatch answers, and
// "no value" must come out as null, never as NaN or an empty string.
import { beforeAll, describe, expect, it } from 'vitest';
import * as core from '@quandel/core';
import { callCore, initCore } from '@quandel/core';
import { loadCore } from './loadCore';

beforeAll(loadCore);

const NOW = '2026-10-16T10:00:00Z';

describe('typed facade', () => {
  it('fast paths agree with the generic dispatch', () => {
    const amounts = ['1.234,56 €', '1,234.56', 'abc', '', '-', '0.1250', '1e5'];
    for (const t of amounts) expect(core.parseAmount(t)).toEqual(callCore('parseAmount', [t]));
    const dates = ['16.10.26', '31.02.2026', '16. Oktober 2026', 'nichts', '2026-10-16'];
    for (const t of dates) expect(core.parseDate(t, NOW)).toEqual(callCore('parseDate', [t, NOW]));
    for (const y of [2017, 2025, 0, 10000]) {
      for (const s of ['NW', 'de', 'SN', '']) {
        expect(core.holidays(y, s)).toEqual(callCore('holidays', [y, s]) ?? []);
      }
    }
    const ranges: [string, string][] = [['2025-12-22', '2025-12-28'], ['2025-12-28', '2025-12-22'], ['2026-02-30', '2026-03-03']];
    for (const [a, b] of ranges) {
      expect(core.workingDays(a, b, 'NW')).toBe(callCore('workingDays', [a, b, 'NW']));
      expect(core.calendarDays(a, b)).toBe(callCore('calendarDays', [a, b]));
      expect(core.dayDiff(a, b)).toEqual(callCore('dayDiff', [a, b]));
    }
    expect(core.addDays('2026-03-01', -1)).toBe('2026-02-28');
    expect(core.addDays('2026-02-30', 1)).toBeNull();
    expect(core.addDays('2026-03-01', 0.5)).toBeNull();
    expect(core.formatDate('2026-10-16T08:00:00Z')).toBe('16.10.2026');
  });

  it('reads the clock only in the facade', () => {
    const before = new Date().toISOString();
    const t = core.today();
    const after = new Date().toISOString();
    expect([callCore('today', [before]), callCore('today', [after])]).toContain(t);
    expect(core.parseTypedDate('heute')).toBe(t);
  });

  it('loads the module once and reports unknown functions as errors', async () => {
    await initCore();
    expect(core.isCoreReady()).toBe(true);
    expect(() => callCore('gibtEsNicht', [])).toThrow(/unknown function/);
  });
});
