// Loads the built WebAssembly core once for the node-side tests (the bytes are passed in, as the
// module is built for the browser).
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { initCore } from '@quandel/core';

export const sharedDir = fileURLToPath(new URL('../../../packages/shared/', import.meta.url));

export async function loadCore(): Promise<void> {
  await initCore(readFileSync(`${sharedDir}wasm/quandel_core.wasm`));
}

export function caseFiles(): string[] {
  return readdirSync(`${sharedDir}cases`)
    .filter((f) => f.endsWith('.jsonl'))
    .sort()
    .map((f) => `${sharedDir}cases/${f}`);
}
