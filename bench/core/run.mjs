// Core benchmark: WebAssembly against native, against plain JavaScript and against the
// date-holidays package, measured side by side in one run. Usage: node run.mjs NATIVE_BENCH
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, loadavg } from 'node:os';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const nativeBench = process.argv[2];
const wasmDir = join(root, 'packages/shared/wasm');
const wasmBinary = readFileSync(join(wasmDir, 'quandel_core.wasm'));
const { default: createQuandelCore } = await import(pathToFileURL(join(wasmDir, 'quandel_core.mjs')).href);
const core = await createQuandelCore({ wasmBinary });
const webRequire = createRequire(join(root, 'web/package.json'));
const Holidays = webRequire('date-holidays');
const loadBefore = loadavg();
mkdirSync(join(root, 'bench/out'), { recursive: true });
const { facade, baseline } = await loadBundles();
const { filterDocumentsJs, parseAmountJs, workingDaysWithLibrary } = baseline;

// The web app's TypeScript facade and the plain TypeScript baseline, bundled by Vite as the app
// bundles its code, so that record batches are measured with the packing and copying the app
// pays for.
async function loadBundles() {
  const { build } = await import(pathToFileURL(webRequire.resolve('vite')).href);
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    root: join(root, 'web'),
    build: {
      write: false,
      minify: false,
      lib: {
        entry: { 'core-facade': join(root, 'packages/shared/ts/index.ts'), 'core-baseline': join(root, 'bench/core/baseline.ts') },
        formats: ['es'],
        fileName: (_format, name) => `${name}.mjs`,
      },
    },
  });
  for (const out of (Array.isArray(result) ? result[0] : result).output) {
    writeFileSync(join(root, 'bench/out', out.fileName), out.type === 'chunk' ? out.code : out.source);
  }
  const facade = await import(pathToFileURL(join(root, 'bench/out/core-facade.mjs')).href);
  const baseline = await import(pathToFileURL(join(root, 'bench/out/core-baseline.mjs')).href);
  await facade.initCore(wasmBinary);
  return { facade, baseline };
}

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
const deadlineKinds = ['payment', 'skonto', 'cancellation', 'objection'];
const isoDay = (day) => new Date(Date.UTC(2026, 9, day)).toISOString().slice(0, 10);
const records = Array.from({ length: 100000 }, (_, i) => ({
  id: `doc-${i}`,
  title: `${pick(['Rechnung', 'Schreiben', 'Mahnung', 'Vertrag'])} ${i}`,
  docType: pick(docTypes),
  status: rnd() < 0.9 ? 'filed' : 'needs_review',
  direction: rnd() < 0.15 ? 'out' : 'in',
  paid: rnd() < 0.3,
  tags: [pick(tagPool), pick(tagPool)],
  sender: { name: pick(senders) },
  amountGross: Math.round(rnd() * 500000) / 100,
  documentDate: `${2023 + Math.floor(rnd() * 4)}-${String(1 + Math.floor(rnd() * 12)).padStart(2, '0')}-15`,
  createdAt: '2026-03-01T09:00:00Z',
  textPreview: `Sehr geehrte Damen und Herren, anbei erhalten Sie Beleg Nummer ${i} zu Ihrem Auftrag.`,
  deadlines: rnd() < 0.3 ? [{ kind: pick(deadlineKinds), status: rnd() < 0.7 ? 'open' : 'done', dueDate: isoDay(1 + Math.floor(rnd() * 60)) }] : [],
}));
// A search mask query with text, the open-invoices folder and the deadline folder.
const queries = {
  search: { docTypes: ['rechnung', 'mahnung'], anyTags: ['bau', 'strom'], minAmount: 100, from: '2025-01-01', text: 'gmbh' },
  openInvoices: { docTypes: ['rechnung', 'mahnung'], direction: 'in', unpaid: true },
  deadlines: { dueWithinDays: 14 },
};
const query = queries.search;
const now = '2026-10-16T10:00:00Z';
const today = '2026-10-16';

mkdirSync(join(root, 'bench/out'), { recursive: true });
const inputsFile = join(root, 'bench/out/core-inputs.json');
writeFileSync(inputsFile, JSON.stringify({ amounts, dates, now, today, queries, records }));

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

// The native side runs as a child that measures on request, so that native and WebAssembly
// rounds alternate and see the same machine load.
const nativeChild = spawn(nativeBench, [inputsFile], { stdio: ['pipe', 'pipe', 'inherit'] });
const nativeLines = createInterface({ input: nativeChild.stdout })[Symbol.asyncIterator]();
const nextNative = async () => JSON.parse((await nativeLines.next()).value);
const askNative = (command) => {
  nativeChild.stdin.write(`${command}\n`);
  return nextNative();
};
const native = await nextNative();
const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
const quantile = (list, q) => [...list].sort((x, y) => x - y)[Math.min(list.length - 1, Math.floor(q * list.length))];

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
// Three alternating rounds; each figure is the median, each ratio the median of the rounds' ratios.
const loopRounds = [];
for (let r = 0; r < 3; r++) {
  const n = await askNative('loops');
  const w = {
    batchParseAmount: batch('parseAmount', amounts, ''),
    batchParseDate: batch('parseDate', dates, now),
    batchWorkingDaysYear: batch('workingDaysYear', years, 'NW'),
  };
  loopRounds.push({ n, w });
}
const loopRatio = {};
for (const key of ['batchParseAmount', 'batchParseDate', 'batchWorkingDaysYear']) {
  wasm[key] = median(loopRounds.map((round) => round.w[key]));
  native[key] = median(loopRounds.map((round) => round.n[key]));
  loopRatio[key] = median(loopRounds.map((round) => round.w[key] / round.n[key]));
}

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

// ---- smart queries over 100,000 records ----
// Alternating rounds: each round runs A and B back to back, so both see the same machine load;
// the ratio B/A is the median of the rounds' ratios, with the 10 % and 90 % quantiles.
function paired(a, b, rounds = 31) {
  for (let r = 0; r < 5; r++) (a(), b());
  const ta = [];
  const tb = [];
  const ratios = [];
  for (let r = 0; r < rounds; r++) {
    let t0 = performance.now();
    a();
    const da = performance.now() - t0;
    t0 = performance.now();
    b();
    const db = performance.now() - t0;
    ta.push(da);
    tb.push(db);
    ratios.push(db / da);
  }
  return { a: median(ta), b: median(tb), ratio: median(ratios), low: quantile(ratios, 0.1), high: quantile(ratios, 0.9) };
}
// Median milliseconds of `op` over `rounds` runs after one warm-up run.
function medianMs(op, rounds = 7) {
  op();
  const times = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    op();
    times.push(performance.now() - t0);
  }
  return median(times);
}

const queryNames = Object.keys(queries);
const open = (prepared) => {
  const b = new facade.SmartRecordBatch(records);
  for (const name of prepared) b.prepare(queries[name], now);
  return b;
};
const load = {
  base: medianMs(() => open([]).release()),
  deadlines: medianMs(() => open(['deadlines']).release()),
  text: medianMs(() => open(['search']).release()),
  all: medianMs(() => open(queryNames).release()),
};
// The earlier way in, for comparison: the records as JSON text, parsed and read in the module.
const jsonText = JSON.stringify(records);
let t0 = performance.now();
const jsonHandle = core.storeSmartRecords(jsonText);
load.json = performance.now() - t0;
core.releaseSmartRecords(jsonHandle);

const recordBatch = open(queryNames);
const smart = {};
for (const name of queryNames) {
  const q = queries[name];
  let wasmHits = [];
  let jsHits = [];
  const pair = paired(() => (wasmHits = recordBatch.filter(q, now)), () => (jsHits = filterDocumentsJs(q, records, today)));
  smart[name] = { ...pair, wasmHits: wasmHits.length, jsHits: jsHits.length, same: JSON.stringify(wasmHits) === JSON.stringify(jsHits) };
}
// WebAssembly against native, evaluation only, in alternating rounds as above.
const smartRounds = [];
for (let r = 0; r < 3; r++) {
  const n = await askNative('smart');
  const w = {};
  for (const name of queryNames) w[name] = measure(() => recordBatch.filter(queries[name], now), 1000);
  smartRounds.push({ n, w });
}
nativeChild.stdin.end();
const nativeSmart = {};
for (const name of queryNames) {
  nativeSmart[name] = {
    ns: median(smartRounds.map((round) => round.n[name].ns)),
    wasmNs: median(smartRounds.map((round) => round.w[name])),
    ratio: median(smartRounds.map((round) => round.w[name] / round.n[name].ns)),
    hits: smartRounds[0].n[name].hits,
  };
}
recordBatch.release();
const evalWasm = queryNames.reduce((sum, n) => sum + smart[n].a, 0);
const evalJs = queryNames.reduce((sum, n) => sum + smart[n].b, 0);

// ---- report ----
const us = (ns) => (ns / 1000).toFixed(3);
const ratio = (a, b) => (a / b).toFixed(2);
const rows = [
  ['parseAmount, loop inside the module: WebAssembly / native', us(wasm.batchParseAmount), us(native.batchParseAmount), loopRatio.batchParseAmount.toFixed(2), '≤ 3', loopRatio.batchParseAmount <= 3],
  ['parseDate, loop inside the module: WebAssembly / native', us(wasm.batchParseDate), us(native.batchParseDate), loopRatio.batchParseDate.toFixed(2), '≤ 3', loopRatio.batchParseDate <= 3],
  ['workingDays (1 year), loop inside: WebAssembly / native', us(wasm.batchWorkingDaysYear), us(native.batchWorkingDaysYear), loopRatio.batchWorkingDaysYear.toFixed(2), '≤ 3', loopRatio.batchWorkingDaysYear <= 3],
  ['parseAmount, one call from JavaScript: WebAssembly / native', us(wasm.parseAmount), us(native.parseAmount), ratio(wasm.parseAmount, native.parseAmount), 'info', true],
  ['parseDate, one call from JavaScript: WebAssembly / native', us(wasm.parseDate), us(native.parseDate), ratio(wasm.parseDate, native.parseDate), 'info', true],
  ['workingDays (1 year), one call from JS: WebAssembly / native', us(wasm.workingDaysYear), us(native.workingDaysYear), ratio(wasm.workingDaysYear, native.workingDaysYear), 'info', true],
  ['parseAmount, one call: JavaScript / WebAssembly', us(js.parseAmount), us(wasm.parseAmount), ratio(js.parseAmount, wasm.parseAmount), 'baseline', true],
  ['holidays (1 year): date-holidays / WebAssembly', us(library.holidaysYear), us(wasm.holidaysYear), ratio(library.holidaysYear, wasm.holidaysYear), '≥ 10', library.holidaysYear >= 10 * wasm.holidaysYear],
  ['workingDays (1 year): date-holidays / WebAssembly', us(library.workingDaysYear), us(wasm.workingDaysYear), ratio(library.workingDaysYear, wasm.workingDaysYear), '≥ 10', library.workingDaysYear >= 10 * wasm.workingDaysYear],
];
for (const name of queryNames) {
  const m = smart[name];
  const n = nativeSmart[name];
  rows.push(
    [`smart query "${name}", 100,000 records: WebAssembly / native`, us(n.wasmNs), us(n.ns), n.ratio.toFixed(2), '≤ 3', n.ratio <= 3],
    [`smart query "${name}": JavaScript / WebAssembly (p10-p90 ${m.low.toFixed(1)}-${m.high.toFixed(1)})`, us(m.b * 1e6), us(m.a * 1e6), m.ratio.toFixed(2), '≥ 2', m.ratio >= 2],
  );
}
console.log('\nDomain core benchmark (best of repeated rounds, medians over alternating rounds where marked; times in µs per call)\n');
const header = ['measurement', 'A µs', 'B µs', 'A/B', 'goal', 'met'];
const table = [header, ...rows.map((r) => [r[0], r[1], r[2], r[3], r[4], ['info', 'baseline'].includes(r[4]) ? '–' : r[5] ? 'ja' : 'NEIN'])];
const widths = header.map((_, i) => Math.max(...table.map((r) => String(r[i]).length)));
for (const r of table) console.log(r.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  '));
console.log(`\nstring in, string out from JavaScript (echo): ${us(wasm.echo)} µs per call (goal < 1 µs): ${wasm.echo < 1000 ? 'ja' : 'NEIN'}`);
console.log('\nsmart queries over 100,000 records (median of alternating rounds):');
for (const name of queryNames) {
  const m = smart[name];
  const agree = m.same && m.wasmHits === nativeSmart[name].hits ? 'same hits' : 'HITS DIFFER';
  console.log(`  ${name.padEnd(12)} ${JSON.stringify(queries[name])}: ${m.wasmHits} hits (${agree} in WebAssembly, native, JavaScript)`);
}
console.log(`loading 100,000 records into a WebAssembly batch (pack in JavaScript, copy, read; median ms):`);
console.log(`  base columns ${load.base.toFixed(1)} · with deadlines ${load.deadlines.toFixed(1)} · with searchable text ${load.text.toFixed(1)} · all three queries ${load.all.toFixed(1)}`);
console.log(`  as JSON text, read in the module (the earlier way): ${load.json.toFixed(0)} ms; native from JSON text: ${native.smartStoreMs.toFixed(0)} ms`);
const breakEven = evalJs > evalWasm ? Math.ceil(load.all / (evalJs - evalWasm)) : Infinity;
console.log(`load and evaluate together, the three queries once: WebAssembly ${(load.all + evalWasm).toFixed(1)} ms (load ${load.all.toFixed(1)} + evaluate ${evalWasm.toFixed(1)}), JavaScript ${evalJs.toFixed(1)} ms: JavaScript / WebAssembly ${(evalJs / (load.all + evalWasm)).toFixed(2)}; the batch pays off from ${breakEven} rounds of the three queries`);
const loadAfter = loadavg();
console.log(`machine: ${cpus().length} cores, load average ${loadBefore[0].toFixed(1)} at the start, ${loadAfter[0].toFixed(1)} at the end`);
if (sink === 42.4242) console.log('');
