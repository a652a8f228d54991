// Web benchmark: the built app against a plain Vite + Vue starter, both served locally with gzip and
// loaded in headless chromium with a cold cache. Prints the medians and the ratios with the goals.
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = resolve(here, '../..');
const web = resolve(root, 'web');
const requireWeb = createRequire(resolve(web, 'package.json'));
const { build } = await import(requireWeb.resolve('vite'));
const vue = (await import(requireWeb.resolve('@vitejs/plugin-vue'))).default;
const { chromium } = requireWeb('playwright-core');

const RUNS = Number(process.env.QUANDEL_BENCH_RUNS ?? 7);
const ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic'];
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.woff2': 'font/woff2', '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

// Compressed once per file, as a static server with precompressed files would, so that compressing
// does not compete with the browser for the CPU during a measurement.
const bodies = new Map();
function body(file, gzip) {
  const key = `${gzip}:${file}`;
  if (!bodies.has(key)) bodies.set(key, gzip ? gzipSync(readFileSync(file), { level: 9 }) : readFileSync(file));
  return bodies.get(key);
}

function serve(dir) {
  const base = resolve(dir);
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    if (url.pathname.startsWith('/api/')) {
      res.writeHead(503, { 'Content-Type': 'application/json' });
      return res.end('{"error":{"code":"unavailable"}}');
    }
    let file = normalize(join(base, decodeURIComponent(url.pathname)));
    if (!file.startsWith(base) || !existsSync(file) || statSync(file).isDirectory()) file = join(base, 'index.html');
    const type = TYPES[extname(file)] ?? 'application/octet-stream';
    const gzip = /text|javascript|json|wasm|svg/.test(type);
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...(gzip ? { 'Content-Encoding': 'gzip' } : {}) });
    res.end(body(file, gzip));
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r({ url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() })));
}

// Records when the mount element first gets a child, and what was transferred until then.
const PROBE = `
  window.__mounted = new Promise((resolve) => {
    const done = () => {
      const app = document.getElementById('app');
      if (!app || !app.firstElementChild) return false;
      const at = performance.now();
      const res = performance.getEntriesByType('resource');
      let js = 0, css = 0;
      for (const r of res) {
        if (r.startTime > at) continue;
        if (/\\.m?js(\\?|$)/.test(r.name)) js += r.encodedBodySize;
        else if (/\\.css(\\?|$)/.test(r.name)) css += r.encodedBodySize;
      }
      resolve({ mounted: at, js, css });
      return true;
    };
    const watch = () => {
      const app = document.getElementById('app');
      if (!app) return requestAnimationFrame(watch);
      if (done()) return;
      new MutationObserver((_, o) => { if (done()) o.disconnect(); }).observe(app, { childList: true });
    };
    watch();
  });
`;

async function sample(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(PROBE);
  await page.goto(url);
  const m = await page.evaluate(() => window.__mounted);
  await page.waitForTimeout(50);
  const paint = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? performance.getEntriesByName('first-paint')[0]?.startTime ?? null);
  // The document itself counts as part of the first screen too.
  const doc = await page.evaluate(() => performance.getEntriesByType('navigation')[0]?.encodedBodySize ?? 0);
  // The start-up steps the main module marks on its way to the mount (absent for the starter).
  const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').filter((e) => e.name.startsWith('boot:')).map((e) => [e.name, e.startTime])));
  const resources = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => ({ name: r.name, end: r.responseEnd })));
  const mainScript = resources.find((r) => /\/assets\/index-[^/]*\.js$/.test(r.name))?.end ?? null;
  await context.close();
  return { ...m, paint, doc, mainScript, ...marks };
}

function summary(samples) {
  const median = (k) => {
    const v = samples.map((s) => s[k]).filter((x) => typeof x === 'number').sort((a, b) => a - b);
    return v.length ? v[Math.floor(v.length / 2)] : NaN;
  };
  return {
    js: median('js'), css: median('css'), doc: median('doc'), paint: median('paint'), mounted: median('mounted'),
    steps: ['mainScript', 'boot:start', 'boot:core', 'boot:settings', 'boot:auth', 'boot:router'].map((k) => [k, median(k)]),
  };
}

// The pages take turns within every round, so a change in the machine's load hits all of them alike.
async function measureInTurns(browser, urls) {
  const samples = urls.map(() => []);
  for (let i = 0; i < RUNS; i++) {
    for (const [k, url] of urls.entries()) samples[k].push(await sample(browser, url));
  }
  return samples.map(summary);
}

const starterOut = resolve(root, 'bench/out/starter-dist');
mkdirSync(starterOut, { recursive: true });
await build({
  configFile: false,
  root: resolve(here, 'starter'),
  plugins: [vue()],
  // The starter takes Vue from the web app's packages, the same version the app uses.
  resolve: { alias: { vue: resolve(web, 'node_modules/vue/dist/vue.runtime.esm-bundler.js') } },
  logLevel: 'warn',
  build: { outDir: starterOut, emptyOutDir: true },
});
if (!existsSync(resolve(web, 'dist/index.html'))) throw new Error('web/dist fehlt: erst bauen');
// The frame's floor: the page head with the boot script and indicator, Vue, Pinia, vue-router and the
// domain core, started in the application's order (core, stores, first navigation, mount) without any
// of the application's own code. It shows what the start-up order itself costs over the starter.
const floorDir = resolve(here, 'floor');
const floorIndex = resolve(floorDir, 'index.html');
const floorOut = resolve(root, 'bench/out/floor-dist');
const appIndex = readFileSync(resolve(web, 'dist/index.html'), 'utf8');
await build({
  configFile: false,
  root: floorDir,
  resolve: {
    alias: {
      '@quandel/core': resolve(root, 'packages/shared/ts/index.ts'),
      vue: resolve(web, 'node_modules/vue/dist/vue.runtime.esm-bundler.js'),
      pinia: requireWeb.resolve('pinia'),
      'vue-router': resolve(web, 'node_modules/vue-router/dist/vue-router.js'),
    },
  },
  plugins: [{
    name: 'floor-page',
    resolveId: (id) => (id === floorIndex || id === '/index.html' ? floorIndex : null),
    load: (id) => (id === floorIndex ? readFileSync(resolve(web, 'public/index.html'), 'utf8').replace('/app/main.ts', '/main.ts') : null),
    transformIndexHtml: {
      order: 'post',
      // The same early compile of the core as the application's page: its script, taken from the
      // built app (the module's file name is a hash of its content, the same in both builds).
      handler(html) {
        const early = appIndex.match(/<script id="boot-core">[\s\S]*?<\/script>/)?.[0] ?? '';
        return html.replace(/(<script id="boot-appearance">[\s\S]*?<\/script>)/, `$1\n${early}`);
      },
    },
  }],
  logLevel: 'warn',
  build: { outDir: floorOut, emptyOutDir: true, rollupOptions: { input: floorIndex } },
});

// QUANDEL_BENCH_WEB_BEFORE names earlier builds of the app (separated by ":") to measure in the same rounds.
const beforeDirs = (process.env.QUANDEL_BENCH_WEB_BEFORE ?? '').split(':').filter(Boolean);
const servers = await Promise.all([serve(resolve(web, 'dist')), serve(starterOut), serve(floorOut), ...beforeDirs.map((d) => serve(d))]);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ARGS });
// Warm up chromium itself once so the first sample is not the browser's own start.
await sample(browser, servers[1].url).catch(() => null);
const [a, s, f, ...before] = await measureInTurns(browser, servers.map((x) => `${x.url}/`));
await browser.close();
for (const x of servers) x.close();

const kb = (b) => `${(b / 1024).toFixed(1)} KB`;
const ms = (t) => `${t.toFixed(0)} ms`;
const rows = [
  ['JavaScript vor dem ersten Bild (gzip)', kb(a.js), kb(s.js), (a.js / s.js).toFixed(1) + '×', `< 150 KB: ${a.js < 150 * 1024 ? 'ja' : 'NEIN'}`],
  ['CSS vor dem ersten Bild (gzip)', kb(a.css), kb(s.css), (a.css / Math.max(1, s.css)).toFixed(1) + '×', ''],
  ['HTML (gzip)', kb(a.doc), kb(s.doc), '', ''],
  ['Erstes Bild (first contentful paint)', ms(a.paint), ms(s.paint), (a.paint / s.paint).toFixed(2) + '×', ''],
  ['App eingehängt', ms(a.mounted), ms(s.mounted), (a.mounted / s.mounted).toFixed(2) + '×', `≤ 1,5×: ${a.mounted <= 1.5 * s.mounted ? 'ja' : 'NEIN'}`],
];
console.log(`\nWeb (Median aus ${RUNS} kalten Ladevorgängen, chromium headless, gzip, lokal)`);
const widths = [40, 12, 12, 8, 16];
const line = (r) => r.map((c, i) => String(c).padEnd(widths[i])).join(' ');
console.log(line(['Messgröße', 'Quandel', 'Vite+Vue', 'Faktor', 'Ziel']));
for (const r of rows) console.log(line(r));

console.log(`\nUntergrenze der Startreihenfolge (Kopf mit Boot-Skript, Vue, Pinia, Router, Kern; ohne eigenen Code)`);
console.log(`${'JavaScript vor dem ersten Bild (gzip)'.padEnd(42)} ${kb(f.js)}`);
console.log(`${'App eingehängt'.padEnd(42)} ${ms(f.mounted)} (${(f.mounted / s.mounted).toFixed(2)}× Vite+Vue; Quandel ${(a.mounted / f.mounted).toFixed(2)}× davon)`);

console.log('\nQuandel: Start-up steps (Median, ms seit Navigationsbeginn)');
const STEP_LABELS = {
  mainScript: 'Hauptskript geladen',
  'boot:start': 'Hauptmodul läuft (geparst, ausgewertet)',
  'boot:core': 'Kern (WebAssembly) bereit',
  'boot:settings': 'Einstellungen gelesen',
  'boot:auth': 'Anmeldung wiederhergestellt',
  'boot:router': 'Erste Navigation aufgelöst',
};
console.log(`${''.padEnd(42)} ${'Quandel'.padEnd(10)} Untergrenze`);
const floorSteps = new Map(f.steps);
for (const [k, v] of a.steps) {
  if (!Number.isFinite(v)) continue;
  const fv = floorSteps.get(k);
  console.log(`${STEP_LABELS[k].padEnd(42)} ${ms(v).padEnd(10)} ${Number.isFinite(fv) ? ms(fv) : '–'}`);
}
console.log(`${'App eingehängt'.padEnd(42)} ${ms(a.mounted).padEnd(10)} ${ms(f.mounted)}`);
for (const [i, b] of before.entries()) {
  console.log(`\nFrüherer Stand (${beforeDirs[i]}), in denselben Runden gemessen`);
  console.log(`${'JavaScript vor dem ersten Bild (gzip)'.padEnd(42)} ${kb(b.js)}`);
  console.log(`${'Erstes Bild'.padEnd(42)} ${ms(b.paint)} (${(b.paint / s.paint).toFixed(2)}× Vite+Vue)`);
  console.log(`${'App eingehängt'.padEnd(42)} ${ms(b.mounted)} (${(b.mounted / s.mounted).toFixed(2)}× Vite+Vue)`);
}
const load = (await import('node:os')).loadavg().map((x) => x.toFixed(1)).join(' ');
console.log(`\nLast der Maschine (loadavg 1/5/15 min): ${load}`);
