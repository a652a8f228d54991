import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vite';
import vue from '@vitejs/plugin-vue';
import { aliases, publicIndexHtml, sharedPackageDir } from './aliases.config.ts';
import { EARLY_COMPILE_KEY } from '../packages/shared/ts/earlyCompile.ts';
import { serviceWorkerPlugin } from './app/sw/vite-plugin.ts';
import { legalPagesPlugin } from './build/legalPages.ts';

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

/**
 * Starts fetching and compiling the domain core's WebAssembly module from the page head, while the
 * style sheet and the scripts still load; the core's loader takes the compiled module from there
 * (see EARLY_COMPILE_KEY) and falls back to its own fetch when that failed. The script sits right
 * after the appearance boot script, before any style sheet, so it never waits for one.
 */
function compileCoreEarly(): Plugin {
  return {
    name: 'quandel:compile-core-early',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, ctx) {
        const wasm = Object.keys(ctx.bundle ?? {}).find((f) => /quandel_core.*\.wasm$/.test(f));
        if (!wasm) return html;
        const key = JSON.stringify(EARLY_COMPILE_KEY);
        const script =
          `<script id="boot-core">(function(){try{var c=window[${key}]=WebAssembly.compileStreaming(fetch(` +
          `${JSON.stringify(`/${wasm}`)},{credentials:"same-origin"}));c.catch(function(){})}catch(e){}})()</script>`;
        const boot = html.indexOf('<script id="boot-appearance">');
        const end = boot < 0 ? -1 : html.indexOf('</script>', boot);
        if (end < 0) throw new Error('index.html: boot-appearance script missing');
        const at = end + '</script>'.length;
        return `${html.slice(0, at)}\n${script}${html.slice(at)}`;
      },
    },
  };
}

/** Screens the first navigation most often needs: the home screen for a stored session, else sign-in. */
const FIRST_SCREENS = ['ChatView', 'ComingSoonView', 'LoginView'];

/**
 * Lets the browser fetch the first screens' modules with the main script, instead of after the main
 * script has run and the router has asked for them. Their style sheets come along the same way.
 */
function preloadFirstScreens(): Plugin {
  return {
    name: 'quandel:preload-first-screens',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const bundle = ctx.bundle ?? {};
        const chunks = new Map<string, { imports: string[]; css: string[]; isEntry: boolean }>();
        const wanted: string[] = [];
        for (const [file, out] of Object.entries(bundle)) {
          if (out.type !== 'chunk') continue;
          const meta = (out as { viteMetadata?: { importedCss?: Set<string> } }).viteMetadata;
          chunks.set(file, { imports: out.imports, css: [...(meta?.importedCss ?? [])], isEntry: out.isEntry });
          const base = out.facadeModuleId?.split('/').pop()?.replace(/\.vue$/, '');
          if (base && FIRST_SCREENS.includes(base)) wanted.push(file);
        }
        const seen = new Set<string>();
        const walk = (file: string) => {
          const c = chunks.get(file);
          if (!c || c.isEntry || seen.has(file)) return;
          seen.add(file);
          c.imports.forEach(walk);
        };
        wanted.forEach(walk);
        const tags: { tag: string; attrs: Record<string, string>; injectTo: 'head' }[] = [];
        for (const file of seen) {
          tags.push({ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: '', href: `/${file}` }, injectTo: 'head' });
          for (const css of chunks.get(file)?.css ?? []) tags.push({ tag: 'link', attrs: { rel: 'preload', as: 'style', crossorigin: '', href: `/${css}` }, injectTo: 'head' });
        }
        return tags;
      },
    },
  };
}

export default defineConfig({
  plugins: [vue(), legalPagesPlugin(), publicIndexEntry(), compileCoreEarly(), preloadFirstScreens(), serviceWorkerPlugin()],
  define: {
    // No component uses the options API, and production builds carry no devtools hooks.
    __VUE_OPTIONS_API__: 'false',
    __VUE_PROD_DEVTOOLS__: 'false',
    __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: 'false',
  },
  resolve: {
    alias: Object.entries(aliases).map(([find, replacement]) => ({ find, replacement })),
  },
  server: {
    fs: { allow: ['.', sharedPackageDir] },
    // The development build (also inside the desktop host's development build) talks to the local
    // server through this origin, so the server needs no extra origin in its allowlist.
    proxy: {
      '/api': { target: process.env.QUANDEL_DEV_API ?? `http://localhost:${process.env.QUANDEL_PORT ?? '8080'}`, ws: true },
    },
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
