// The core's German money and number texts must be exactly what the browser's Intl gives.
import { beforeAll, describe, expect, it } from 'vitest';
import { formatEuro, formatNumber } from '@quandel/core';
import { loadCore } from './loadCore';

beforeAll(loadCore);

const euro = new Intl.NumberFormat('de-DE', { style: 'currency', currency: 'EUR' });
const number = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 2 });

const fixedValues = [
  0, -0, 0.005, 0.015, 0.125, 0.375, -0.125, 1.005, 1.045, 2.675, 8.345, 999.995, 1000, -1000, 1234.5,
  -1234.567, 123456789.125, 0.1 + 0.2, 1e-7, 5e-324, 1e15 + 0.3, 2 ** 53 + 2, 1e21, 1.5e300,
  -0.001, 4.35, 1.255, 10.235, 100.005, 99999.999, Number.MAX_VALUE, Infinity, -Infinity,
];

// Random amounts of every magnitude, with many halves at the third decimal.
function randomValues(count: number): number[] {
  let seed = 42;
  const next = () => (seed = (seed * 1664525 + 1013904223) % 4294967296) / 4294967296;
  const out: number[] = [];
  for (let i = 0; i < count; i++) {
    const scale = 10 ** Math.floor(next() * 12 - 3);
    const v = Math.round(next() * 1e6) / 1e3 + (i % 4 === 0 ? 0.005 : 0);
    out.push((next() < 0.3 ? -1 : 1) * v * scale);
  }
  return out;
}

describe('German number texts match Intl', () => {
  it('formatEuro and formatNumber agree with Intl for fixed and random values', () => {
    const mismatches: string[] = [];
    for (const v of [...fixedValues, ...randomValues(5000)]) {
      if (formatEuro(v) !== euro.format(v)) mismatches.push(`formatEuro(${v}) = ${formatEuro(v)}, Intl ${euro.format(v)}`);
      if (formatNumber(v) !== number.format(v)) mismatches.push(`formatNumber(${v}) = ${formatNumber(v)}, Intl ${number.format(v)}`);
    }
    expect(mismatches).toEqual([]);
  });

  it('answers a dash for no value', () => {
    expect([formatEuro(null), formatEuro(Number.NaN), formatNumber(undefined)]).toEqual(['–', '–', '–']);
  });
});
