import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vite';
import vue from '@vitejs/plugin-vue';
import { aliases, publicIndexHtml, sharedPackageDir } from './aliases.config.ts';
import { serviceWorkerPlugin } from './app/sw/vite-plugin.ts';

/**
 * The page shell lives in public/index.html (it carries the inline boot script). Vite wants its HTML
 * entry at the project root, so this plugin serves that one file as the root entry in dev and build.
 * The public copy of the raw file is overwritten by the processed entry when the bundle is written.
 */
function publicIndexEntry(): Plugin {
  let rootIndex = '';
  return {
    name: 'quandel:public-index-entry',
    enforce: 'pre',
    configResolved(config) {
      rootIndex = resolve(config.root, 'index.html');
    },
    resolveId(id) {
      if (id === rootIndex || id === 'index.html' || id === '/index.html') return rootIndex;
      return null;
    },
    load(id) {
      if (id === rootIndex) return readFileSync(publicIndexHtml, 'utf8');
      return null;
    },
    configureServer(server) {
      // Serve the transformed entry for every page address (history routing), before the public files.
      server.middlewares.use(async (req, res, next) => {
        const url = req.url ?? '/';
        const accept = req.headers.accept ?? '';
        const isPage = req.method === 'GET' && (url === '/' || url === '/index.html' || (accept.includes('text/html') && !url.includes('.')));
        if (!isPage) return next();
        try {
          const html = await server.transformIndexHtml(url, readFileSync(publicIndexHtml, 'utf8'));
          res.setHeader('Content-Type', 'text/html; charset=utf-8');
          res.end(html);
        } catch (e) {
          next(e);
        }
      });
    },
  };
}

/** Starts fetching the domain core's WebAssembly module with the page instead of after the main script. */
function preloadCoreWasm(): Plugin {
  return {
    name: 'quandel:preload-core-wasm',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const wasm = Object.keys(ctx.bundle ?? {}).find((f) => /quandel_core.*\.wasm$/.test(f));
        if (!wasm) return [];
        return [{ tag: 'link', attrs: { rel: 'preload', href: `/${wasm}`, as: 'fetch', type: 'application/wasm', crossorigin: '' }, injectTo: 'head' }];
      },
    },
  };
}

export default defineConfig({
  plugins: [vue(), publicIndexEntry(), preloadCoreWasm(), serviceWorkerPlugin()],
  resolve: {
    alias: Object.entries(aliases).map(([find, replacement]) => ({ find, replacement })),
  },
  server: {
    fs: { allow: ['.', sharedPackageDir] },
  },
  build: {
    target: 'es2022',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: {
      input: { index: resolve(import.meta.dirname, 'index.html') },
    },
  },
});
