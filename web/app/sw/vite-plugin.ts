/*
 * For vite.config.ts: `import { serviceWorkerPlugin } from './app/sw/vite-plugin.ts'` and add
 * `serviceWorkerPlugin()` to `plugins`. After the app is written it builds app/sw/sw.ts into
 * dist/sw.js and puts the precache list `{version, urls}` (every built file) in front of it.
 */
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';
import { build, type Plugin, type ResolvedConfig } from 'vite';

/** Files of the built app that belong in the offline copy (the legal pages are the server's). */
export function precacheUrls(files: string[]): string[] {
  const urls = files
    .map((f) => '/' + f.split(sep).join('/'))
    .filter((u) => u !== '/sw.js' && !u.startsWith('/rechtliches/') && !u.endsWith('.map'))
    .filter((u) => u.startsWith('/assets/') || u.startsWith('/icons/') || u === '/index.html' || u === '/icon.svg' || u === '/manifest.webmanifest');
  return ['/', ...urls.sort()];
}

function listFiles(dir: string, root = dir): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) out.push(...listFiles(full, root));
    else out.push(relative(root, full));
  }
  return out;
}

export function serviceWorkerPlugin(): Plugin {
  let config: ResolvedConfig;
  return {
    name: 'quandel:service-worker',
    apply: 'build',
    configResolved(c) {
      config = c;
    },
    async closeBundle() {
      const outDir = resolve(config.root, config.build.outDir);
      const files = listFiles(outDir);
      const urls = precacheUrls(files);
      const hash = createHash('sha256');
      for (const u of urls.slice(1)) hash.update(u).update(readFileSync(join(outDir, u.slice(1))));
      const version = hash.digest('hex').slice(0, 8);
      const result = await build({
        configFile: false,
        logLevel: 'warn',
        root: config.root,
        build: {
          write: false,
          emptyOutDir: false,
          minify: true,
          target: 'es2020',
          lib: { entry: resolve(import.meta.dirname, 'sw.ts'), formats: ['iife'], name: 'quandelServiceWorker', fileName: () => 'sw.js' },
        },
      });
      const outputs = (Array.isArray(result) ? result : [result]) as { output?: { type: string; code?: string }[] }[];
      const chunk = outputs.flatMap((r) => r.output ?? []).find((o) => o.type === 'chunk');
      if (!chunk?.code) throw new Error('service worker build produced no code');
      const head = `self.__PRECACHE__=${JSON.stringify({ version, urls })};\n`;
      writeFileSync(join(outDir, 'sw.js'), head + chunk.code);
    },
  };
}
