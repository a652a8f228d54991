// The page head may compile the core before the scripts arrive; the loader must take that module,
// and fall back to its own fetch when the early compile failed or left something unusable.
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EARLY_COMPILE_KEY } from '../../../packages/shared/ts/earlyCompile';
import { sharedDir } from './loadCore';

const bytes = readFileSync(`${sharedDir}wasm/quandel_core.wasm`);
const holder = globalThis as unknown as Record<string, unknown>;

async function freshCore() {
  vi.resetModules();
  return import('@quandel/core');
}

afterEach(() => {
  delete holder[EARLY_COMPILE_KEY];
  vi.unstubAllGlobals();
});

describe('early compile of the core', () => {
  it('instantiates the module the page head compiled, without fetching it again', async () => {
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    holder[EARLY_COMPILE_KEY] = WebAssembly.compile(bytes);
    const core = await freshCore();
    await core.initCore();
    expect(core.addDays('2026-03-01', -1)).toBe('2026-02-28');
    expect(fetch).not.toHaveBeenCalled();
    expect(holder[EARLY_COMPILE_KEY]).toBeUndefined();
  });

  it.each([
    ['a failed compile', () => Promise.reject(new Error('offline'))],
    ['something that is no module', () => Promise.resolve({})],
  ])('fetches the module itself after %s', async (_label, early) => {
    const fetch = vi.fn(async () => new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } }));
    vi.stubGlobal('fetch', fetch);
    holder[EARLY_COMPILE_KEY] = early();
    const core = await freshCore();
    await core.initCore();
    expect(core.addDays('2024-02-28', 1)).toBe('2024-02-29');
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
