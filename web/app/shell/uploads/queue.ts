/*
 * Files the shell uploads (dropped on a screen, picked in the "new" sheet, written by hand) wait here
 * until the server has them: stored on the device first (encrypted, see storage.ts), then sent one
 * after another, again after a failure with growing pauses, and on their own when the network comes
 * back or the app starts again. The banners and the upload status read this state.
 */
import { defineStore } from 'pinia';
import { computed, ref, shallowRef } from 'vue';
import { uploadDocument } from '../../api/client';
import { errorText } from '../../api/errors';
import { isOnline } from '../../api/online';
import { useAuthStore } from '../../auth/store';
import { MAX_RETRIES, OFFLINE_HOLD_MS, failureClass, retryDelayMs } from './rules';
import { IntegrityError, indexedDbStorage, memoryStorage, type CaptureRecord, type CaptureStorage } from './storage';
import type { QueueFacts } from './texts';

export type QueueItem = CaptureRecord;
export type Uploader = (file: File, fields: Record<string, string>) => Promise<unknown>;

export const ARRIVED_SHOWN_MS = 3_500;
export const DEGRADED_TEXT =
  'Offline-Speicher ist voll – Erfassungen sind erst sicher, wenn sie beim Server angekommen sind. Lass die App bis dahin offen.';

function newId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

const defaultUploader: Uploader = (file, fields) => uploadDocument(file, { ...fields });

export const useUploadQueue = defineStore('uploads', () => {
  const all = ref<QueueItem[]>([]);
  const online = ref(isOnline());
  const ready = ref(false);
  const flushing = ref(false);
  const storageDegraded = ref(false);
  const done = ref(0);
  const total = ref(0);
  const arrived = ref(0);
  const uploadedTick = ref(0);
  const uploader = shallowRef<Uploader>(defaultUploader);

  let storage: CaptureStorage | null = null;
  const memory = memoryStorage();
  /** Captures the device store refused; they live in `memory` while the page does. */
  const heldInMemory = new Set<string>();
  /** The bytes of this page's own captures, so sending them needs no read back. */
  const pageBytes = new Map<string, Blob>();
  const inFlight = new Set<string>();
  let initRun: Promise<void> | null = null;
  let holdUntil = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let arrivedTimer: ReturnType<typeof setTimeout> | undefined;
  let running: Promise<void> | null = null;
  let lastCreatedAt = 0;

  const ownerId = () => useAuthStore().user?.id ?? null;
  /** Only the signed-in person's captures are shown and sent. */
  const items = computed(() => all.value.filter((i) => i.ownerId === ownerId()));
  const pendingCount = computed(() => items.value.filter((i) => i.status !== 'failed').length);
  const failedCount = computed(() => items.value.filter((i) => i.status === 'failed').length);
  const facts = computed<QueueFacts>(() => ({
    online: online.value,
    flushing: flushing.value,
    pending: pendingCount.value,
    failed: failedCount.value,
    retrying: items.value.filter((i) => i.status === 'pending' && i.attempts > 0).length,
    done: done.value,
    total: total.value,
    arrived: arrived.value,
  }));

  const storeOf = (id: string): CaptureStorage => (heldInMemory.has(id) || !storage ? memory : storage);

  /**
   * Opens the device store (or the given one, for tests) once; captures a closed page left in
   * `uploading` go back to waiting, and what is due is sent.
   */
  function init(given?: CaptureStorage): Promise<void> {
    initRun ??= (async () => {
      try {
        storage = given ?? (await indexedDbStorage());
      } catch {
        storage = memory;
      }
      let records: CaptureRecord[] = [];
      try {
        records = await storage.list();
      } catch {
        storage = memory;
      }
      for (const r of records) {
        if (r.status !== 'uploading') continue;
        r.status = 'pending';
        await storage.update(r).catch(() => undefined);
      }
      const known = new Set(all.value.map((i) => i.clientId));
      all.value = [...records.filter((r) => !known.has(r.clientId)), ...all.value].sort((a, b) => a.createdAt - b.createdAt);
      ready.value = true;
      void flush();
    })();
    return initRun;
  }

  function update(id: string, patch: Partial<QueueItem>): void {
    let changed: QueueItem | null = null;
    all.value = all.value.map((i) => (i.clientId === id ? (changed = { ...i, ...patch }) : i));
    if (changed) void storeOf(id).update(changed).catch(() => undefined);
  }
  function forget(id: string): void {
    all.value = all.value.filter((i) => i.clientId !== id);
    pageBytes.delete(id);
    void storeOf(id)
      .remove(id)
      .catch(() => undefined)
      .finally(() => heldInMemory.delete(id));
  }

  function reschedule(): void {
    clearTimeout(timer);
    timer = undefined;
    if (!online.value) return;
    const now = Date.now();
    const due = items.value.filter((i) => i.status === 'pending' && !inFlight.has(i.clientId)).map((i) => i.nextTryAt);
    if (holdUntil > now) due.push(holdUntil);
    const next = due.filter((t) => t > now).sort((a, b) => a - b)[0];
    if (next !== undefined) timer = setTimeout(() => void flush(), Math.max(1_000, next - now));
  }

  async function readBytes(item: QueueItem): Promise<Blob | null> {
    return pageBytes.get(item.clientId) ?? (await storeOf(item.clientId).bytes(item));
  }

  /** One upload; answers whether the flush may go on. */
  async function uploadOne(item: QueueItem): Promise<boolean> {
    inFlight.add(item.clientId);
    try {
      let bytes: Blob | null;
      try {
        bytes = await readBytes(item);
      } catch (e) {
        update(item.clientId, { status: 'failed', lastError: e instanceof IntegrityError ? e.message : errorText(e), nextTryAt: Date.now() });
        return true;
      }
      if (!bytes) {
        // Nothing left to send: the capture goes, as it cannot be sent any more.
        forget(item.clientId);
        return true;
      }
      update(item.clientId, { status: 'uploading' });
      try {
        await uploader.value(new File([bytes], item.fileName, { type: item.mime }), { ...item.fields, clientId: item.clientId });
        forget(item.clientId);
        holdUntil = 0;
        done.value++;
        uploadedTick.value++;
        return true;
      } catch (e) {
        const kind = failureClass(e);
        const attempts = item.attempts + (kind === 'retry' ? 1 : 0);
        const failed = kind === 'fatal' || (kind === 'retry' && attempts >= MAX_RETRIES);
        if (kind === 'offline') holdUntil = Date.now() + OFFLINE_HOLD_MS;
        else if (kind !== 'retry') holdUntil = 0;
        update(item.clientId, {
          status: failed ? 'failed' : 'pending',
          attempts,
          lastError: errorText(e),
          nextTryAt: Date.now() + (kind === 'retry' ? retryDelayMs(attempts) : 0),
        });
        return kind !== 'offline' && kind !== 'auth';
      }
    } finally {
      inFlight.delete(item.clientId);
    }
  }

  async function run(force: boolean): Promise<void> {
    if (force) holdUntil = 0;
    if (holdUntil > Date.now()) return reschedule();
    flushing.value = true;
    done.value = 0;
    total.value = pendingCount.value;
    try {
      for (let round = 0; round < 5; round++) {
        const now = Date.now();
        const due = items.value.filter((i) => i.status === 'pending' && i.nextTryAt <= now && !inFlight.has(i.clientId));
        if (!due.length) break;
        let goOn = true;
        for (const item of due) {
          if (!(await uploadOne(item))) {
            goOn = false;
            break;
          }
        }
        if (!goOn) break;
      }
    } finally {
      flushing.value = false;
      if (done.value > 0 && pendingCount.value + failedCount.value === 0) {
        arrived.value = done.value;
        clearTimeout(arrivedTimer);
        arrivedTimer = setTimeout(() => (arrived.value = 0), ARRIVED_SHOWN_MS);
      }
      reschedule();
    }
  }

  /** Sends what is due; one flush at a time (a second call joins the running one). */
  function flush({ force = false }: { force?: boolean } = {}): Promise<void> {
    if (running) return running;
    if (!ready.value || !online.value || !ownerId()) return Promise.resolve();
    running = run(force).finally(() => (running = null));
    return running;
  }

  /** Stores the files on the device, then sends them. A capture the device cannot store is kept in memory. */
  async function enqueue(files: File[], fields: Record<string, string>): Promise<string[]> {
    await init();
    const ids: string[] = [];
    for (const file of files) {
      const now = Date.now();
      // Strictly increasing, so files captured together keep their order after a restart.
      const createdAt = Math.max(now, lastCreatedAt + 1);
      lastCreatedAt = createdAt;
      const record: CaptureRecord = {
        clientId: newId(),
        ownerId: ownerId(),
        fileName: file.name || 'Erfassung',
        mime: file.type || 'application/octet-stream',
        size: file.size,
        fields,
        status: 'pending',
        attempts: 0,
        lastError: null,
        nextTryAt: now,
        createdAt,
      };
      let stored: CaptureRecord;
      try {
        stored = await (storage ?? memory).add(record, file);
      } catch {
        heldInMemory.add(record.clientId);
        storageDegraded.value = true;
        stored = await memory.add(record, file);
      }
      pageBytes.set(record.clientId, file);
      all.value = [...all.value, stored];
      ids.push(record.clientId);
    }
    arrived.value = 0;
    void flush();
    return ids;
  }

  function retryAll(): Promise<void> {
    for (const i of items.value) if (i.status === 'failed') update(i.clientId, { status: 'pending', attempts: 0, lastError: null, nextTryAt: Date.now() });
    return flush({ force: true });
  }

  function sendNow(): Promise<void> {
    for (const i of items.value) if (i.status === 'pending') update(i.clientId, { nextTryAt: Date.now() });
    return flush({ force: true });
  }

  function discard(clientId: string): void {
    forget(clientId);
  }

  function setOnline(value: boolean): void {
    online.value = value;
    if (value) void flush({ force: true });
    else reschedule();
  }

  /** Tests put their own transport here. */
  function setUploader(fn: Uploader | null): void {
    uploader.value = fn ?? defaultUploader;
  }

  return {
    items,
    online,
    ready,
    flushing,
    storageDegraded,
    done,
    total,
    arrived,
    uploadedTick,
    pendingCount,
    failedCount,
    facts,
    init,
    enqueue,
    flush,
    retryAll,
    sendNow,
    discard,
    setOnline,
    setUploader,
  };
});
