import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { useAuthStore } from '@/auth/store';
import { ApiError, transportError } from '@/api/errors';
import { useUploadQueue } from '@/shell/uploads/queue';
import { INTEGRITY_TEXT, memoryStorage, vaultSealer, type CaptureRecord, type CaptureStorage } from '@/shell/uploads/storage';
import { failureClass, retryDelayMs } from '@/shell/uploads/rules';
import { bannerText, statusText, type QueueFacts } from '@/shell/uploads/texts';

const calm: QueueFacts = { online: true, flushing: false, pending: 0, failed: 0, retrying: 0, done: 0, total: 0, arrived: 0 };

describe('banner', () => {
  it.each<[string, Partial<QueueFacts>, boolean, string | null, string | undefined]>([
    ['offline without a queue', { online: false }, true, 'Du bist offline · Erfassen klappt trotzdem', undefined],
    ['offline with one waiting', { online: false, pending: 1 }, false, 'Du bist offline · 1 Erfassung gespeichert', undefined],
    ['offline with waiting and failed', { online: false, pending: 2, failed: 1 }, true, 'Du bist offline · 3 Erfassungen gespeichert', undefined],
    ['one failed on a phone', { failed: 1 }, true, '1 Erfassung konnte nicht gesendet werden', 'Erneut versuchen'],
    ['several failed on a phone', { failed: 2, pending: 1 }, true, '2 Erfassungen konnten nicht gesendet werden', 'Erneut versuchen'],
    ['uploading on a phone', { pending: 3, flushing: true }, true, '3 Erfassungen werden hochgeladen …', undefined],
    ['waiting on a phone', { pending: 1 }, true, '1 Erfassung warten auf Upload', 'Jetzt senden'],
    ['the queue on a wide screen is the side navigation’s', { pending: 1, failed: 1 }, false, null, undefined],
    ['nothing to say', {}, true, null, undefined],
  ])('%s', (_label, facts, showQueue, text, action) => {
    const b = bannerText({ ...calm, ...facts }, showQueue);
    expect(b?.text ?? null).toBe(text);
    expect(b?.action?.label).toBe(action);
  });
});

describe('upload status', () => {
  it.each<[string, Partial<QueueFacts>, string | null, string | undefined]>([
    ['offline with items', { online: false, pending: 1, failed: 1 }, '2 Dokumente warten · Werden hochgeladen, sobald Du wieder online bist.', undefined],
    ['offline with nothing', { online: false }, null, undefined],
    ['running: the total is at least done plus remaining', { flushing: true, done: 2, total: 3, pending: 3 }, 'Lade 5 Dokumente hoch … · 2 von 5', undefined],
    ['failed', { failed: 1, pending: 2 }, '1 Dokument nicht hochgeladen · Tippe für Details – oder versuch es nochmal.', 'Erneut'],
    ['waiting after a failure', { pending: 1, retrying: 1 }, '1 Dokument wartet · Der Server antwortet gerade nicht – ich versuche es weiter.', 'Jetzt senden'],
    ['all arrived', { arrived: 1 }, 'Alles hochgeladen · 1 Dokument ist angekommen.', undefined],
    ['several arrived', { arrived: 4 }, 'Alles hochgeladen · 4 Dokumente sind angekommen.', undefined],
    ['waiting for the first try says nothing', { pending: 1 }, null, undefined],
  ])('%s', (_label, facts, text, action) => {
    const s = statusText({ ...calm, ...facts });
    expect(s ? `${s.title} · ${s.detail}` : null).toBe(text);
    expect(s?.action?.label).toBe(action);
  });
});

describe('failure classes and pauses', () => {
  it.each([
    ['a time-out', transportError('timeout'), 'retry'],
    ['no network', transportError('network'), 'offline'],
    ['signed out', new ApiError(401, 'unauthorized', 'x'), 'auth'],
    ['too many requests', new ApiError(429, 'rate', 'x'), 'retry'],
    ['server error', new ApiError(503, 'down', 'x'), 'retry'],
    ['refused file', new ApiError(422, 'invalid', 'Die Datei ist leer.'), 'fatal'],
    ['a plain error', new Error('kaputt'), 'retry'],
  ])('%s → %s', (_label, error, kind) => {
    expect(failureClass(error)).toBe(kind);
  });

  it('pauses 5 s, 15 s, 45 s and at most 15 min', () => {
    expect([1, 2, 3, 4, 5, 6, 7].map(retryDelayMs)).toEqual([5_000, 15_000, 45_000, 135_000, 405_000, 900_000, 900_000]);
  });
});

describe('upload queue', () => {
  const file = (name: string) => new File(['%PDF-1.4'], name, { type: 'application/pdf' });
  const plain = () => memoryStorage(vaultSealer(async () => null));

  async function queueWith(storage: CaptureStorage = plain()) {
    const queue = useUploadQueue();
    await queue.init(storage);
    return queue;
  }

  beforeEach(() => {
    setActivePinia(createPinia());
    useAuthStore().user = { id: 'u1', name: 'Anna', email: 'anna@example.de', role: 'owner' } as never;
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it('retries a server error after 5, 15 and 45 s and gives up after the sixth failure', async () => {
    const queue = await queueWith();
    const tries: number[] = [];
    queue.setUploader(async () => {
      tries.push(Date.now());
      throw new ApiError(503, 'down', 'Der Dienst ist gerade nicht erreichbar.');
    });
    const start = Date.now();
    await queue.enqueue([file('a.pdf')], { source: 'upload' });
    for (let i = 0; i < 8; i++) await vi.advanceTimersByTimeAsync(1_000_000);
    expect(tries.map((t) => Math.round((t - start) / 1000))).toEqual([0, 5, 20, 65, 200, 605]);
    expect(queue.items.map((i) => [i.status, i.attempts, i.lastError])).toEqual([['failed', 6, 'Der Dienst ist gerade nicht erreichbar.']]);
  });

  it('holds the rest while offline and sends everything in order when the network returns', async () => {
    const queue = await queueWith();
    const sent: string[] = [];
    let reachable = false;
    queue.setUploader(async (f) => {
      if (!reachable) throw transportError('network');
      sent.push(f.name);
    });
    await queue.enqueue([file('a.pdf'), file('b.pdf')], { source: 'upload' });
    await vi.advanceTimersByTimeAsync(0);
    expect(queue.items.map((i) => i.status)).toEqual(['pending', 'pending']);
    expect(queue.facts.retrying).toBe(0);
    reachable = true;
    queue.setOnline(false);
    queue.setOnline(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['a.pdf', 'b.pdf']);
    expect([queue.items.length, queue.arrived, queue.uploadedTick]).toEqual([0, 2, 2]);
    await vi.advanceTimersByTimeAsync(3_500);
    expect(queue.arrived).toBe(0);
  });

  it('fails a refused file at once, keeps the server’s text and sends the next one', async () => {
    const queue = await queueWith();
    const sent: string[] = [];
    queue.setUploader(async (f) => {
      if (f.name === 'leer.pdf') throw new ApiError(422, 'invalid', 'Die Datei ist leer.');
      sent.push(f.name);
    });
    await queue.enqueue([file('leer.pdf'), file('gut.pdf')], { source: 'upload' });
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['gut.pdf']);
    expect(queue.items.map((i) => [i.fileName, i.status, i.lastError])).toEqual([['leer.pdf', 'failed', 'Die Datei ist leer.']]);
    expect(queue.arrived).toBe(0);
  });

  it('neither shows nor sends the captures of someone who signed out', async () => {
    const queue = await queueWith();
    const uploader = vi.fn(async () => {
      throw transportError('network');
    });
    queue.setUploader(uploader);
    await queue.enqueue([file('a.pdf')], { source: 'upload' });
    await vi.advanceTimersByTimeAsync(0);
    useAuthStore().user = { id: 'u2', name: 'Ben', email: 'ben@example.de', role: 'member' } as never;
    expect(queue.items).toEqual([]);
    uploader.mockClear();
    await queue.flush({ force: true });
    expect(uploader).not.toHaveBeenCalled();
  });

  it('sends at start what a closed page left behind, also a capture it was uploading', async () => {
    const storage = plain();
    const left = (clientId: string, status: CaptureRecord['status']): CaptureRecord => ({
      clientId,
      ownerId: 'u1',
      fileName: `${clientId}.pdf`,
      mime: 'application/pdf',
      size: 8,
      fields: { source: 'upload' },
      status,
      attempts: 0,
      lastError: null,
      nextTryAt: 0,
      createdAt: clientId === 'erst' ? 1 : 2,
    });
    await storage.add(left('zweit', 'pending'), file('x'));
    await storage.add(left('erst', 'uploading'), file('x'));
    const queue = useUploadQueue();
    const sent: string[] = [];
    queue.setUploader(async (f, fields) => void sent.push(`${f.name} ${fields.clientId}`));
    await queue.init(storage);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['erst.pdf erst', 'zweit.pdf zweit']);
    expect(await storage.list()).toEqual([]);
  });

  it('keeps files captured together in their order across a restart', async () => {
    const storage = plain();
    const first = useUploadQueue();
    first.setUploader(async () => {
      throw transportError('network');
    });
    await first.init(storage);
    await first.enqueue(['c.pdf', 'a.pdf', 'b.pdf'].map(file), { source: 'upload' });
    const shuffled: CaptureStorage = { ...storage, list: async () => (await storage.list()).reverse() };

    setActivePinia(createPinia());
    useAuthStore().user = { id: 'u1', name: 'Anna', email: 'anna@example.de', role: 'owner' } as never;
    const second = useUploadQueue();
    const sent: string[] = [];
    second.setUploader(async (f) => void sent.push(f.name));
    await second.init(shuffled);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['c.pdf', 'a.pdf', 'b.pdf']);
  });

  it('keeps a capture in memory when the device store refuses it, and still sends it', async () => {
    const broken: CaptureStorage = { ...plain(), add: () => Promise.reject(new DOMException('full', 'QuotaExceededError')) };
    const queue = await queueWith(broken);
    const sent: string[] = [];
    queue.setUploader(async (f) => void sent.push(f.name));
    await queue.enqueue([file('a.pdf')], { source: 'upload' });
    await vi.advanceTimersByTimeAsync(0);
    expect([queue.storageDegraded, sent]).toEqual([true, ['a.pdf']]);
  });
});

describe('captures on the device', () => {
  const key = () => crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  const record: CaptureRecord = {
    clientId: 'c1',
    ownerId: 'u1',
    fileName: 'beleg.pdf',
    mime: 'application/pdf',
    size: 8,
    fields: {},
    status: 'pending',
    attempts: 0,
    lastError: null,
    nextTryAt: 0,
    createdAt: 0,
  };

  it('are stored encrypted with their hash and read back unchanged', async () => {
    const k = await key();
    const storage = memoryStorage(vaultSealer(async () => k));
    const stored = await storage.add(record, new Blob(['%PDF-1.4']));
    expect(stored.enc).toBe(true);
    expect(stored.sha256).toMatch(/^[0-9a-f]{64}$/);
    const raw = new Uint8Array(storage.raw.get('c1') as ArrayBuffer);
    expect(new TextDecoder().decode(raw)).not.toContain('%PDF');
    expect(await (await storage.bytes(stored))!.text()).toBe('%PDF-1.4');
  });

  it('fail with the integrity text when one byte was changed, and the queue does not send them', async () => {
    const k = await key();
    const storage = memoryStorage(vaultSealer(async () => k));
    const stored = await storage.add(record, new Blob(['%PDF-1.4']));
    new Uint8Array(storage.raw.get('c1') as ArrayBuffer)[20] ^= 1;
    await expect(storage.bytes(stored)).rejects.toThrow(INTEGRITY_TEXT);

    setActivePinia(createPinia());
    useAuthStore().user = { id: 'u1', name: 'Anna', email: 'anna@example.de', role: 'owner' } as never;
    const queue = useUploadQueue();
    const uploader = vi.fn(async () => {});
    queue.setUploader(uploader);
    await queue.init(storage);
    await vi.waitFor(() => expect(queue.items.map((i) => [i.status, i.lastError])).toEqual([['failed', INTEGRITY_TEXT]]));
    expect(uploader).not.toHaveBeenCalled();
  });
});
