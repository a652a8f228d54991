// Core benchmark: WebAssembly against native, against plain JavaScript and against the
// date-holidays package, measured side by side in one run. Usage: node run.mjs NATIVE_BENCH
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { filterDocumentsJs, parseAmountJs, workingDaysWithLibrary } from './baseline.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const nativeBench = process.argv[2];
const wasmDir = join(root, 'packages/shared/wasm');
const { default: createQuandelCore } = await import(join(wasmDir, 'quandel_core.mjs'));
const core = await createQuandelCore({ wasmBinary: readFileSync(join(wasmDir, 'quandel_core.wasm')) });
const Holidays = createRequire(join(root, 'web/package.json'))('date-holidays');

// ---- deterministic inputs shared with the native run ----
let seed = 20261016;
const rnd = () => (seed = (seed * 1664525 + 1013904223) % 4294967296) / 4294967296;
const pick = (list) => list[Math.floor(rnd() * list.length)];
const amountShapes = [
  (v) => `${v.toLocaleString('de-DE', { minimumFractionDigits: 2 })} €`,
  (v) => v.toLocaleString('en-US', { minimumFractionDigits: 2 }),
  (v) => `EUR ${v.toFixed(2).replace('.', ',')}`,
  (v) => `Summe: ${Math.round(v)}`,
];
const amounts = Array.from({ length: 1000 }, () => pick(amountShapes)(Math.round(rnd() * 1e7) / 100));
const months = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const dateShapes = [
  (d, m, y) => `Rechnungsdatum ${d}.${m}.${y}`,
  (d, m, y) => `vom ${d}. ${months[m - 1]} ${y}`,
  (d, m, y) => `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`,
  (d, m, y) => `fällig am ${String(d).padStart(2, '0')}.${String(m).padStart(2, '0')}.${y % 100}`,
];
const dates = Array.from({ length: 1000 }, () =>
  pick(dateShapes)(1 + Math.floor(rnd() * 28), 1 + Math.floor(rnd() * 12), 2000 + Math.floor(rnd() * 30)),
);
const docTypes = ['rechnung', 'mahnung', 'vertrag', 'bescheid', 'kontoauszug', 'brief'];
const senders = ['Dachdeckerei Hoffmann GmbH', 'Stadtwerke Köln', 'Finanzamt Bonn', 'Müller & Söhne KG', 'Büro Schmidt GmbH'];
const tagPool = ['Bau', 'Strom', 'Miete', 'Steuer', 'bezahlt', 'Auto'];
const records = Array.from({ length: 100000 }, (_, i) => ({
  id: `doc-${i}`,
  title: `${pick(['Rechnung', 'Schreiben', 'Mahnung', 'Vertrag'])} ${i}`,
  docType: pick(docTypes),
  status: 'filed',
  tags: [pick(tagPool), pick(tagPool)],
  sender: { name: pick(senders) },
  amountGross: Math.round(rnd() * 500000) / 100,
  documentDate: `${2023 + Math.floor(rnd() * 4)}-${String(1 + Math.floor(rnd() * 12)).padStart(2, '0')}-15`,
  createdAt: '2026-03-01T09:00:00Z',
}));
const query = { docTypes: ['rechnung', 'mahnung'], anyTags: ['bau', 'strom'], minAmount: 100, from: '2025-01-01', text: 'gmbh' };
const now = '2026-10-16T10:00:00Z';
const today = '2026-10-16';

mkdirSync(join(root, 'bench/out'), { recursive: true });
const inputsFile = join(root, 'bench/out/core-inputs.json');
writeFileSync(inputsFile, JSON.stringify({ amounts, dates, now, today, query, records }));

// ---- measurement ----
let sink = 0;
// Best nanoseconds per call over rounds of about budgetMs in total.
function measure(op, budgetMs = 400) {
  let best = Infinity;
  let calls = 1;
  const start = performance.now();
  while (performance.now() - start < budgetMs) {
    const t0 = performance.now();
    for (let i = 0; i < calls; i++) op();
    const ms = performance.now() - t0;
    best = Math.min(best, (ms * 1e6) / calls);
    if (ms < 5) calls *= 2;
  }
  return best;
}

const native = JSON.parse(execFileSync(nativeBench, [inputsFile], { encoding: 'utf8' }));

let ai = 0;
let di = 0;
let year = 2000;
const wasm = {
  parseAmount: measure(() => (sink += core.parseAmount(amounts[ai++ % amounts.length]) || 0)),
  parseDate: measure(() => (sink += core.parseDate(dates[di++ % dates.length], now).length)),
  workingDaysYear: measure(() => {
    const y = 2000 + (year++ % 50);
    sink += core.workingDays(`${y}-01-01`, `${y}-12-31`, 'NW');
  }),
  holidaysYear: measure(() => (sink += core.holidayList(2000 + (year++ % 50), 'BY').length)),
  echo: measure(() => (sink += core.echo('2026-10-16').length)),
};
// The same loops inside the module, without the JavaScript boundary: nanoseconds per item.
const years = Array.from({ length: 50 }, (_, i) => String(2000 + i));
const batch = (fn, items, extra) => {
  const text = items.join('\n') + '\n';
  return measure(() => (sink += core.benchBatch(fn, text, extra, 4)), 800) / (4 * items.length);
};
wasm.batchParseAmount = batch('parseAmount', amounts, '');
wasm.batchParseDate = batch('parseDate', dates, now);
wasm.batchWorkingDaysYear = batch('workingDaysYear', years, 'NW');

const js = {
  parseAmount: measure(() => (sink += parseAmountJs(amounts[ai++ % amounts.length]) || 0)),
};
const hdBY = new Holidays('DE', 'BY');
const hdNW = new Holidays('DE', 'NW');
const library = {
  holidaysYear: measure(() => {
    const list = hdBY.getHolidays(2000 + (year++ % 50)).filter((h) => h.type === 'public');
    sink += list.length;
  }),
  workingDaysYear: measure(() => {
    const y = 2000 + (year++ % 50);
    sink += workingDaysWithLibrary(hdNW, `${y}-01-01`, `${y}-12-31`);
  }, 1500),
};

// Smart queries: records are loaded once (not timed), then one call filters the whole batch.
let smart = null;
if (typeof core.storeSmartRecords === 'function') {
  const recordsText = JSON.stringify(records);
  const t0 = performance.now();
  const handle = core.storeSmartRecords(recordsText);
  const storeMs = performance.now() - t0;
  const queryText = JSON.stringify(query);
  let hits = '';
  const batch = measure(() => (hits = core.filterSmartStored(handle, queryText, today)), 2000);
  core.releaseSmartRecords(handle);
  let jsHits = [];
  const jsBatch = measure(() => (jsHits = filterDocumentsJs(query, records)), 2000);
  smart = { batch, storeMs, hits: JSON.parse(hits).length, jsBatch, jsHits: jsHits.length };
}

// ---- report ----
const us = (ns) => (ns / 1000).toFixed(3);
const ratio = (a, b) => (a / b).toFixed(2);
const rows = [
  ['parseAmount, loop inside the module: WebAssembly / native', us(wasm.batchParseAmount), us(native.batchParseAmount), ratio(wasm.batchParseAmount, native.batchParseAmount), '≤ 3', wasm.batchParseAmount <= 3 * native.batchParseAmount],
  ['parseDate, loop inside the module: WebAssembly / native', us(wasm.batchParseDate), us(native.batchParseDate), ratio(wasm.batchParseDate, native.batchParseDate), '≤ 3', wasm.batchParseDate <= 3 * native.batchParseDate],
  ['workingDays (1 year), loop inside: WebAssembly / native', us(wasm.batchWorkingDaysYear), us(native.batchWorkingDaysYear), ratio(wasm.batchWorkingDaysYear, native.batchWorkingDaysYear), '≤ 3', wasm.batchWorkingDaysYear <= 3 * native.batchWorkingDaysYear],
  ['parseAmount, one call from JavaScript: WebAssembly / native', us(wasm.parseAmount), us(native.parseAmount), ratio(wasm.parseAmount, native.parseAmount), 'info', true],
  ['parseDate, one call from JavaScript: WebAssembly / native', us(wasm.parseDate), us(native.parseDate), ratio(wasm.parseDate, native.parseDate), 'info', true],
  ['workingDays (1 year), one call from JS: WebAssembly / native', us(wasm.workingDaysYear), us(native.workingDaysYear), ratio(wasm.workingDaysYear, native.workingDaysYear), 'info', true],
  ['parseAmount, one call: JavaScript / WebAssembly', us(js.parseAmount), us(wasm.parseAmount), ratio(js.parseAmount, wasm.parseAmount), 'baseline', true],
  ['holidays (1 year): date-holidays / WebAssembly', us(library.holidaysYear), us(wasm.holidaysYear), ratio(library.holidaysYear, wasm.holidaysYear), '≥ 10', library.holidaysYear >= 10 * wasm.holidaysYear],
  ['workingDays (1 year): date-holidays / WebAssembly', us(library.workingDaysYear), us(wasm.workingDaysYear), ratio(library.workingDaysYear, wasm.workingDaysYear), '≥ 10', library.workingDaysYear >= 10 * wasm.workingDaysYear],
];
if (smart) {
  rows.push(
    ['smart query, 100,000 records: WebAssembly / native', us(smart.batch), us(native.smartQueryBatch), ratio(smart.batch, native.smartQueryBatch), '≤ 3', smart.batch <= 3 * native.smartQueryBatch],
    ['smart query, 100,000 records: JavaScript / WebAssembly', us(smart.jsBatch), us(smart.batch), ratio(smart.jsBatch, smart.batch), '≥ 2', smart.jsBatch >= 2 * smart.batch],
  );
}
console.log('\nDomain core benchmark (best of repeated rounds; times in µs per call)\n');
const header = ['measurement', 'A µs', 'B µs', 'A/B', 'goal', 'met'];
const table = [header, ...rows.map((r) => [r[0], r[1], r[2], r[3], r[4], ['info', 'baseline'].includes(r[4]) ? '–' : r[5] ? 'ja' : 'NEIN'])];
const widths = header.map((_, i) => Math.max(...table.map((r) => String(r[i]).length)));
for (const r of table) console.log(r.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  '));
console.log(`\nstring in, string out from JavaScript (echo): ${us(wasm.echo)} µs per call (goal < 1 µs): ${wasm.echo < 1000 ? 'ja' : 'NEIN'}`);
if (smart) {
  console.log(`smart query: ${smart.hits} hits in WebAssembly, ${native.smartQueryHits} native, ${smart.jsHits} in JavaScript; loading the batch once took ${smart.storeMs.toFixed(0)} ms (WebAssembly) and ${native.smartQueryStoreMs.toFixed(0)} ms (native)`);
} else {
  console.log('smart query rows left out: the WebAssembly module has no batch filter bindings');
}
if (sink === 42.4242) console.log('');
