/**
 * The sign-in token is kept on the device only encrypted, with an AES-GCM key that cannot be
 * exported and lives in the device vault database (the same key that protects offline captures).
 * Without the cryptography interface the token is not stored at all.
 */
const VAULT_DB = 'plimsa-vault';
const VAULT_STORE = 'keys';
const VAULT_KEY = 'queue';
const PREFIX = 'enc1:';

export interface TokenSealer {
  seal(plain: string): Promise<string | null>;
  open(sealed: string): Promise<string | null>;
}

function subtle(): SubtleCrypto | null {
  return typeof crypto !== 'undefined' && crypto.subtle ? crypto.subtle : null;
}

function requestToPromise<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

let keyPromise: Promise<CryptoKey | null> | null = null;

/** The vault key, created on first use and kept non-extractable in IndexedDB. */
export function vaultKey(): Promise<CryptoKey | null> {
  if (!keyPromise) {
    keyPromise = loadOrCreateKey().catch(() => null);
    void keyPromise.then((k) => {
      if (!k) keyPromise = null; // try again next time (e.g. the database was busy)
    });
  }
  return keyPromise;
}

async function loadOrCreateKey(): Promise<CryptoKey | null> {
  const s = subtle();
  if (!s || typeof indexedDB === 'undefined') return null;
  const open = indexedDB.open(VAULT_DB, 1);
  open.onupgradeneeded = () => {
    if (!open.result.objectStoreNames.contains(VAULT_STORE)) open.result.createObjectStore(VAULT_STORE);
  };
  const db = await requestToPromise(open);
  try {
    const existing = await requestToPromise(db.transaction(VAULT_STORE).objectStore(VAULT_STORE).get(VAULT_KEY));
    if (existing instanceof CryptoKey) return existing;
    const key = await s.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
    const tx = db.transaction(VAULT_STORE, 'readwrite');
    // add() keeps a key another tab created meanwhile; then read back the winner.
    tx.objectStore(VAULT_STORE).add(key, VAULT_KEY);
    await new Promise<void>((resolve) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => resolve();
      tx.onabort = () => resolve();
    });
    const stored = await requestToPromise(db.transaction(VAULT_STORE).objectStore(VAULT_STORE).get(VAULT_KEY));
    return stored instanceof CryptoKey ? stored : null;
  } finally {
    db.close();
  }
}

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}

function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export function aesGcmSealer(getKey: () => Promise<CryptoKey | null> = vaultKey): TokenSealer {
  return {
    async seal(plain) {
      const s = subtle();
      const key = await getKey();
      if (!s || !key) return null;
      try {
        const nonce = crypto.getRandomValues(new Uint8Array(12));
        const cipher = new Uint8Array(await s.encrypt({ name: 'AES-GCM', iv: nonce }, key, new TextEncoder().encode(plain)));
        const joined = new Uint8Array(nonce.length + cipher.length);
        joined.set(nonce);
        joined.set(cipher, nonce.length);
        return PREFIX + toBase64(joined);
      } catch {
        return null;
      }
    },
    async open(sealed) {
      if (!sealed.startsWith(PREFIX)) return null; // a token stored in the clear is not trusted
      const s = subtle();
      const key = await getKey();
      if (!s || !key) return null;
      try {
        const bytes = fromBase64(sealed.slice(PREFIX.length));
        const plain = await s.decrypt({ name: 'AES-GCM', iv: bytes.slice(0, 12) }, key, bytes.slice(12));
        return new TextDecoder().decode(plain);
      } catch {
        return null;
      }
    },
  };
}

const SHELL_PREFIX = 'shell1:';

/**
 * In the mobile shell the preferences live in the platform's secure storage (keystore/keychain),
 * which already protects the token; the page adds no second layer there.
 */
export function secureShellSealer(): TokenSealer {
  return {
    seal: async (plain) => SHELL_PREFIX + plain,
    open: async (sealed) => (sealed.startsWith(SHELL_PREFIX) ? sealed.slice(SHELL_PREFIX.length) : null),
  };
}
