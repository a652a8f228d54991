import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createEventParser, resetClient, stream, type SseEvent } from '@/api';
import { hang, installFetch, json } from '../fakeFetch';

beforeEach(() => resetClient());
afterEach(() => vi.unstubAllGlobals());

function parseChunks(chunks: string[]): SseEvent[] {
  const out: SseEvent[] = [];
  const p = createEventParser((e) => out.push(e));
  for (const c of chunks) p.push(c);
  p.end();
  return out;
}

describe('event parser', () => {
  const whole = 'event: progress\r\ndata: {"a":1}\r\n\r\n: comment\r\ndata: x\r\ndata:  y\r\nid: 7\r\n\r\n';
  const expected = [
    { event: 'progress', data: '{"a":1}' },
    { event: 'message', data: 'x\n y', id: '7' },
  ];
  const splits: [string, string[]][] = [
    ['one chunk', [whole]],
    ['CR LF split between chunks', ['event: progress\r', '\ndata: {"a":1}\r\n\r', '\n: comment\r\ndata: x\r\ndata:  y\r\nid: 7\r\n\r\n']],
    ['every character alone', whole.split('')],
    ['blank line split', ['event: progress\r\ndata: {"a":1}\r\n', '\r\n: comment\r\ndata: x\r\ndata:  y\r\nid: 7\r\n', '\r\n']],
    ['lone CR line ends', [whole.replace(/\r\n/g, '\r')]],
    ['lone CR at chunk ends', whole.replace(/\r\n/g, '\r').match(/[^\r]*\r/g)!],
  ];
  it.each(splits)('%s gives the same events', (_n, chunks) => {
    expect(parseChunks(chunks)).toEqual(expected);
  });

  it.each([
    ['rest without blank line is parsed at the end', ['data: last'], [{ event: 'message', data: 'last' }]],
    ['a held-back CR at the very end still ends the block', ['data: a\r'], [{ event: 'message', data: 'a' }]],
    ['block without data yields nothing', ['event: ping\n\n'], []],
    ['field without colon and unknown fields are ignored', ['retry: 5\nfoo\ndata\n\n'], [{ event: 'message', data: '' }]],
  ])('%s', (_n, chunks, events) => expect(parseChunks(chunks)).toEqual(events));
});

function sseResponse(chunks: string[], status = 200): Response {
  const enc = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(c) {
      for (const ch of chunks) c.enqueue(enc.encode(ch));
      c.close();
    },
  });
  return new Response(body, { status, headers: { 'Content-Type': 'text/event-stream' } });
}

describe('stream', () => {
  it('hands JSON objects on with their type and drops other data', async () => {
    const seen = installFetch(() =>
      sseResponse(['event: progress\ndata: {"a":1}\n\n', 'data: [1,2]\n\n', 'data: {"type":"done","b":2}\n\n', 'data: nope\n\n']),
    );
    const events: unknown[] = [];
    await stream('/api/ask', { q: 'x' }, (e) => events.push(e));
    expect(events).toEqual([{ type: 'progress', a: 1 }, { type: 'done', b: 2 }]);
    expect(seen[0]).toMatchObject({ method: 'POST', body: '{"q":"x"}', headers: { accept: 'text/event-stream' } });
  });

  it('decodes UTF-8 split inside a character', async () => {
    const bytes = new TextEncoder().encode('data: {"t":"Übergabe"}\n\n');
    installFetch(() => new Response(new ReadableStream({
      start(c) {
        c.enqueue(bytes.slice(0, 14));
        c.enqueue(bytes.slice(14));
        c.close();
      },
    })));
    const events: unknown[] = [];
    await stream('/api/ask', {}, (e) => events.push(e));
    expect(events).toEqual([{ type: 'message', t: 'Übergabe' }]);
  });

  it('maps a failed answer and ends quietly on 204 or a caller abort', async () => {
    installFetch(() => json(404, {}));
    await expect(stream('/api/ask', {}, () => {})).rejects.toMatchObject({ status: 404 });
    installFetch(() => new Response(null, { status: 204 }));
    await expect(stream('/api/ask', {}, () => {})).resolves.toBeUndefined();
    installFetch((_r, s) => hang(s));
    const ctrl = new AbortController();
    const p = stream('/api/ask', {}, () => {}, { signal: ctrl.signal });
    ctrl.abort();
    await expect(p).resolves.toBeUndefined();
  });

  it('fails with the interrupted-connection text when the stream stays idle', async () => {
    installFetch(() => new Response(new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode('data: {}\n\n')); } })));
    await expect(stream('/api/ask', {}, () => {}, { idleTimeoutMs: 30 })).rejects.toMatchObject({
      status: 0,
      code: 'network',
      message: 'Die Verbindung wurde unterbrochen. Bitte frag noch einmal.',
    });
  });
});
