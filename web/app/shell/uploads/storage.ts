/*
 * Where waiting captures lie on the device: the records in `plimsa-offline` (store `captures`) and
 * their bytes apart from them (store `blobs`), so that listing the queue never reads file contents.
 * The bytes are encrypted with the device vault's key and checked against their SHA-256 when read.
 * Without a local database (or when it breaks) everything lies in memory for as long as the page lives.
 */
import { vaultKey } from '../../auth/tokenVault';

export interface CaptureRecord {
  clientId: string;
  ownerId: string | null;
  fileName: string;
  mime: string;
  size: number;
  fields: Record<string, string>;
  status: 'pending' | 'uploading' | 'failed';
  attempts: number;
  lastError: string | null;
  nextTryAt: number;
  createdAt: number;
  sha256?: string;
  enc?: boolean;
}

export const INTEGRITY_TEXT = 'Die gespeicherte Datei ist auf diesem Gerät beschädigt. Bitte neu aufnehmen.';

export class IntegrityError extends Error {
  constructor() {
    super(INTEGRITY_TEXT);
    this.name = 'IntegrityError';
  }
}

export interface CaptureStorage {
  list(): Promise<CaptureRecord[]>;
  /** Stores a new record with its bytes; answers the record as stored (with `enc`/`sha256`). */
  add(record: CaptureRecord, bytes: Blob): Promise<CaptureRecord>;
  update(record: CaptureRecord): Promise<void>;
  /** The plain bytes, null when they are gone; IntegrityError when they were changed. */
  bytes(record: CaptureRecord): Promise<Blob | null>;
  remove(clientId: string): Promise<void>;
}

export interface Sealer {
  seal(plain: ArrayBuffer): Promise<{ data: ArrayBuffer; sha256: string } | null>;
  open(data: ArrayBuffer, sha256: string): Promise<ArrayBuffer>;
}

function hex(buf: ArrayBuffer): string {
  return Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
}

/** AES-GCM with a fresh 12-byte nonce in front of the ciphertext. */
export function vaultSealer(getKey: () => Promise<CryptoKey | null> = vaultKey): Sealer {
  return {
    async seal(plain) {
      try {
        const key = await getKey();
        if (!key || !crypto?.subtle) return null;
        const bytes = new Uint8Array(plain);
        const sha256 = hex(await crypto.subtle.digest('SHA-256', bytes));
        const nonce = crypto.getRandomValues(new Uint8Array(12));
        const cipher = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce }, key, bytes));
        const data = new Uint8Array(12 + cipher.length);
        data.set(nonce);
        data.set(cipher, 12);
        return { data: data.buffer, sha256 };
      } catch {
        return null;
      }
    },
    async open(data, sha256) {
      try {
        const key = await getKey();
        if (!key) throw new IntegrityError();
        const bytes = new Uint8Array(data);
        const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: bytes.slice(0, 12) }, key, bytes.slice(12));
        if (hex(await crypto.subtle.digest('SHA-256', plain)) !== sha256) throw new IntegrityError();
        return plain;
      } catch {
        throw new IntegrityError();
      }
    },
  };
}

async function sealed(record: CaptureRecord, bytes: Blob, sealer: Sealer): Promise<{ record: CaptureRecord; data: ArrayBuffer | Blob }> {
  const plain = await bytes.arrayBuffer();
  const s = await sealer.seal(plain);
  if (!s) {
    const { sha256: _s, enc: _e, ...rest } = record;
    return { record: rest, data: plain };
  }
  return { record: { ...record, sha256: s.sha256, enc: true }, data: s.data };
}

async function opened(record: CaptureRecord, data: ArrayBuffer | Blob | undefined, sealer: Sealer): Promise<Blob | null> {
  if (data === undefined || data === null) return null;
  const buf = data instanceof Blob ? await data.arrayBuffer() : data;
  const plain = record.enc ? await sealer.open(buf, record.sha256 ?? '') : buf;
  return new Blob([plain], { type: record.mime });
}

export function memoryStorage(sealer: Sealer = vaultSealer()): CaptureStorage & { raw: Map<string, ArrayBuffer | Blob> } {
  const records = new Map<string, CaptureRecord>();
  const raw = new Map<string, ArrayBuffer | Blob>();
  return {
    raw,
    async list() {
      return [...records.values()].map((r) => ({ ...r }));
    },
    async add(record, bytes) {
      const s = await sealed(record, bytes, sealer);
      records.set(record.clientId, s.record);
      raw.set(record.clientId, s.data);
      return { ...s.record };
    },
    async update(record) {
      if (records.has(record.clientId)) records.set(record.clientId, { ...record });
    },
    async bytes(record) {
      return opened(record, raw.get(record.clientId), sealer);
    },
    async remove(id) {
      records.delete(id);
      raw.delete(id);
    },
  };
}

const DB_NAME = 'plimsa-offline';
const DB_VERSION = 2;

function done<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}
function finished(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('aborted'));
  });
}

/** Version 1 kept the bytes inside the record (`data`); version 2 keeps them in `blobs`. */
function upgrade(db: IDBDatabase, tx: IDBTransaction, oldVersion: number): void {
  const captures = db.objectStoreNames.contains('captures') ? tx.objectStore('captures') : db.createObjectStore('captures', { keyPath: 'clientId' });
  const blobs = db.objectStoreNames.contains('blobs') ? tx.objectStore('blobs') : db.createObjectStore('blobs');
  if (oldVersion !== 1) return;
  const cursorReq = captures.openCursor();
  cursorReq.onsuccess = () => {
    const cursor = cursorReq.result;
    if (!cursor) return;
    const { data, ...record } = cursor.value as CaptureRecord & { data?: ArrayBuffer | Blob };
    if (data !== undefined) blobs.put(data, record.clientId);
    cursor.update(record);
    cursor.continue();
  };
}

export async function indexedDbStorage(sealer: Sealer = vaultSealer()): Promise<CaptureStorage> {
  if (typeof indexedDB === 'undefined') throw new Error('no local database');
  const open = indexedDB.open(DB_NAME, DB_VERSION);
  open.onupgradeneeded = (e) => upgrade(open.result, open.transaction as IDBTransaction, e.oldVersion);
  const db = await done(open);
  return {
    async list() {
      return (await done(db.transaction('captures').objectStore('captures').getAll())) as CaptureRecord[];
    },
    async add(record, bytes) {
      const s = await sealed(record, bytes, sealer);
      const tx = db.transaction(['captures', 'blobs'], 'readwrite');
      tx.objectStore('captures').put(s.record);
      tx.objectStore('blobs').put(s.data, record.clientId);
      await finished(tx);
      return { ...s.record };
    },
    async update(record) {
      const tx = db.transaction('captures', 'readwrite');
      tx.objectStore('captures').put({ ...record });
      await finished(tx);
    },
    async bytes(record) {
      const data = await done(db.transaction('blobs').objectStore('blobs').get(record.clientId));
      return opened(record, data as ArrayBuffer | Blob | undefined, sealer);
    },
    async remove(id) {
      const tx = db.transaction(['captures', 'blobs'], 'readwrite');
      tx.objectStore('captures').delete(id);
      tx.objectStore('blobs').delete(id);
      await finished(tx);
    },
  };
}
