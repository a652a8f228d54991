/*
 * Files the shell uploads (dropped on a screen, picked in the "new" sheet, written by hand) wait here
 * until the server has them: one after another, again after a failure with growing pauses, and on
 * their own when the network comes back. The banners and the upload status read this state.
 * The queue lives in this page; files still waiting when the page closes are gone.
 */
import { defineStore } from 'pinia';
import { computed, ref, shallowRef } from 'vue';
import { uploadDocument } from '../../api/client';
import { errorText } from '../../api/errors';
import { isOnline } from '../../api/online';
import { useAuthStore } from '../../auth/store';
import { MAX_RETRIES, OFFLINE_HOLD_MS, failureClass, retryDelayMs } from './rules';
import type { QueueFacts } from './texts';

export interface QueueItem {
  clientId: string;
  ownerId: string | null;
  file: File;
  fields: Record<string, string>;
  status: 'pending' | 'uploading' | 'failed';
  attempts: number;
  lastError: string | null;
  nextTryAt: number;
  createdAt: number;
}

export type Uploader = (file: File, fields: Record<string, string>) => Promise<unknown>;

export const ARRIVED_SHOWN_MS = 3_500;

function newId(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

export const useUploadQueue = defineStore('uploads', () => {
  const all = ref<QueueItem[]>([]);
  const online = ref(isOnline());
  const flushing = ref(false);
  const done = ref(0);
  const total = ref(0);
  const arrived = ref(0);
  const uploadedTick = ref(0);
  const uploader = shallowRef<Uploader>((file, fields) => uploadDocument(file, { ...fields }));

  let holdUntil = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let arrivedTimer: ReturnType<typeof setTimeout> | undefined;
  let running: Promise<void> | null = null;

  const ownerId = () => useAuthStore().user?.id ?? null;
  /** Only the signed-in person's files are shown and sent. */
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

  function update(id: string, patch: Partial<QueueItem>): void {
    all.value = all.value.map((i) => (i.clientId === id ? { ...i, ...patch } : i));
  }
  function remove(id: string): void {
    all.value = all.value.filter((i) => i.clientId !== id);
  }

  function reschedule(): void {
    clearTimeout(timer);
    timer = undefined;
    if (!online.value) return;
    const now = Date.now();
    const due = items.value.filter((i) => i.status === 'pending').map((i) => i.nextTryAt);
    if (holdUntil > now) due.push(holdUntil);
    const next = due.filter((t) => t > now).sort((a, b) => a - b)[0];
    if (next !== undefined) timer = setTimeout(() => void flush(), Math.max(1_000, next - now));
  }

  /** One upload; answers whether the flush may go on. */
  async function uploadOne(item: QueueItem): Promise<boolean> {
    update(item.clientId, { status: 'uploading' });
    try {
      await uploader.value(item.file, { ...item.fields, clientId: item.clientId });
      remove(item.clientId);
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
        const due = items.value.filter((i) => i.status === 'pending' && i.nextTryAt <= now);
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
    if (!online.value || !ownerId()) return Promise.resolve();
    running = run(force).finally(() => (running = null));
    return running;
  }

  function enqueue(files: File[], fields: Record<string, string>): string[] {
    const now = Date.now();
    const added = files.map<QueueItem>((file) => ({
      clientId: newId(),
      ownerId: ownerId(),
      file,
      fields,
      status: 'pending',
      attempts: 0,
      lastError: null,
      nextTryAt: now,
      createdAt: now,
    }));
    all.value = [...all.value, ...added];
    arrived.value = 0;
    void flush();
    return added.map((i) => i.clientId);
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
    remove(clientId);
  }

  function setOnline(value: boolean): void {
    online.value = value;
    if (value) void flush({ force: true });
    else reschedule();
  }

  /** Tests put their own transport here. */
  function setUploader(fn: Uploader | null): void {
    uploader.value = fn ?? ((file, fields) => uploadDocument(file, { ...fields }));
  }

  return { items, online, flushing, done, total, arrived, uploadedTick, pendingCount, failedCount, facts, enqueue, flush, retryAll, sendNow, discard, setOnline, setUploader };
});
