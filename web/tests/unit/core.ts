// Loads the domain core's WebAssembly module for tests that run in jsdom.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { initCore } from '@quandel/core';

// Vitest runs from web/.
export const WASM_PATH = resolve(process.cwd(), '../packages/shared/wasm/quandel_core.wasm');

export function loadCore(): Promise<void> {
  return initCore(readFileSync(WASM_PATH));
}

/** The rows of a case table of the core for the given function names. */
export function caseRows(file: string, fns: string[]): { fn: string; args: unknown[]; expect: unknown; line: number }[] {
  const path = resolve(process.cwd(), '../packages/shared/cases', file);
  let text: string;
  try {
    text = readFileSync(path, 'utf8');
  } catch {
    return [];
  }
  return text
    .split('\n')
    .map((line, i) => ({ line, n: i + 1 }))
    .filter(({ line }) => line.trim() && !line.trim().startsWith('//'))
    .map(({ line, n }) => ({ ...(JSON.parse(line) as { fn: string; args: unknown[]; expect: unknown }), line: n }))
    .filter((row) => fns.includes(row.fn));
}
