// WebAssembly case-table runner: node run_cases.mjs FILE... runs every {fn, args, expect} line
// through the built module, prints one line per failing case and ends with "N passed, M failed".
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sameJson } from './same_json.mjs';

const wasmDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'wasm');
const { default: createQuandelCore } = await import(join(wasmDir, 'quandel_core.mjs'));
const core = await createQuandelCore({ wasmBinary: readFileSync(join(wasmDir, 'quandel_core.wasm')) });

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('Aufruf: node run_cases.mjs DATEI...');
  process.exit(2);
}

let passed = 0;
let failed = 0;
for (const file of files) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    console.log(`${file}: Datei nicht lesbar`);
    failed++;
    continue;
  }
  text.split('\n').forEach((line, index) => {
    if (!line.trim()) return;
    const where = `${file}:${index + 1}`;
    let c;
    try {
      c = JSON.parse(line);
    } catch {
      console.log(`${where}: unreadable line: ${line}`);
      failed++;
      return;
    }
    if (typeof c?.fn !== 'string' || !Array.isArray(c.args) || !('expect' in c)) {
      console.log(`${where}: line needs fn (text), args (array) and expect: ${line}`);
      failed++;
      return;
    }
    const got = JSON.parse(core.call(c.fn, JSON.stringify(c.args)));
    if (sameJson(got, c.expect)) {
      passed++;
    } else {
      console.log(`${where}: ${c.fn}${JSON.stringify(c.args)}: expected ${JSON.stringify(c.expect)}, got ${JSON.stringify(got)}`);
      failed++;
    }
  });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
