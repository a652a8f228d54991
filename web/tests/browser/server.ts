// A small static server for the built pages, with history fallback and an in-memory stand-in for the
// appearance endpoints of the Quandel server.
import { createServer, type Server } from 'node:http';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { createGzip } from 'node:zlib';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

export interface StaticServer {
  url: string;
  /** Bodies of PUT /api/profile/appearance in order. */
  puts: unknown[];
  stored: Record<string, unknown> | null;
  close(): Promise<void>;
}

export async function serveStatic(dir: string, opts: { gzip?: boolean; api?: boolean } = {}): Promise<StaticServer> {
  const root = resolve(dir);
  const state: StaticServer = { url: '', puts: [], stored: null, close: async () => {} };
  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    if (url.pathname.startsWith('/api/')) {
      if (opts.api && url.pathname === '/api/profile/appearance') {
        if (req.method === 'PUT') {
          let body = '';
          req.on('data', (c) => (body += c));
          req.on('end', () => {
            const patch = JSON.parse(body || '{}') as Record<string, unknown>;
            state.puts.push(patch);
            state.stored = { ...(state.stored ?? {}), ...patch };
            res.writeHead(200, { 'Content-Type': 'application/json' });
            res.end(JSON.stringify({ prefs: state.stored }));
          });
          return;
        }
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ prefs: state.stored ?? {}, updatedAt: state.stored ? '2026-01-01T00:00:00Z' : null }));
        return;
      }
      res.writeHead(503, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ error: { code: 'unavailable', message: 'test server' } }));
      return;
    }
    let file = normalize(join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, 'index.html');
    const type = TYPES[extname(file)] ?? 'application/octet-stream';
    const headers: Record<string, string> = { 'Content-Type': type, 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-store' };
    const compress = opts.gzip && /text|javascript|json|wasm|svg/.test(type);
    if (compress) headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    const stream = createReadStream(file);
    if (compress) stream.pipe(createGzip()).pipe(res);
    else stream.pipe(res);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const addr = server.address();
  state.url = `http://127.0.0.1:${typeof addr === 'object' && addr ? addr.port : 0}`;
  state.close = () => new Promise((r) => server.close(() => r()));
  return state;
}
