/*
 * The legal pages behind the consent links: one frame (legal/frame.html) around each body in
 * legal/pages/. The build writes them to dist/rechtliches/<name>.html, where the server serves them
 * outside the app; the dev server answers /rechtliches/<name> the same way.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Plugin } from 'vite';

const LEGAL_DIR = resolve(import.meta.dirname, 'legal');
const PAGE_NAME = /^[a-z-]+$/;

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** The page title is the text of the body's first heading. */
export function legalTitle(body: string): string {
  const heading = /<h1[^>]*>([\s\S]*?)<\/h1>/i.exec(body);
  if (!heading) throw new Error('legal page without <h1>');
  return heading[1].replace(/<[^>]+>/g, '').trim();
}

export function renderLegalPage(frame: string, body: string): string {
  // Replacer functions: a "$" inside a body must not be read as a replacement pattern.
  return frame.replace('{{title}}', () => escapeHtml(legalTitle(body))).replace('{{body}}', () => body);
}

export function legalPages(dir = LEGAL_DIR): Map<string, string> {
  const frame = readFileSync(join(dir, 'frame.html'), 'utf8');
  const pages = new Map<string, string>();
  for (const file of readdirSync(join(dir, 'pages')).sort()) {
    const name = file.replace(/\.html$/, '');
    if (!file.endsWith('.html') || !PAGE_NAME.test(name)) continue;
    pages.set(name, renderLegalPage(frame, readFileSync(join(dir, 'pages', file), 'utf8')));
  }
  return pages;
}

export function legalPagesPlugin(): Plugin {
  return {
    name: 'quandel:legal-pages',
    // Before the page entry's history fallback, which would answer these addresses with the app.
    enforce: 'pre',
    generateBundle() {
      for (const [name, html] of legalPages()) this.emitFile({ type: 'asset', fileName: `rechtliches/${name}.html`, source: html });
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const match = /^\/rechtliches\/([a-z-]+)(?:\.html)?\/?(?:\?.*)?$/.exec(req.url ?? '');
        const html = match ? legalPages().get(match[1]) : undefined;
        if (!html) return next();
        res.setHeader('Content-Type', 'text/html; charset=utf-8');
        res.setHeader('X-Content-Type-Options', 'nosniff');
        res.end(html);
      });
    },
  };
}
