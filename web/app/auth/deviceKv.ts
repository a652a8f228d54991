/**
 * Small device-level key-value storage (the page's local storage). Failures are swallowed: without
 * storage the session simply lasts only for this page.
 */
export interface DeviceKv {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  keys(): string[];
}

function local(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export const deviceKv: DeviceKv = {
  get(key) {
    try {
      return local()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  set(key, value) {
    try {
      local()?.setItem(key, value);
    } catch {
      /* full or blocked storage */
    }
  },
  remove(key) {
    try {
      local()?.removeItem(key);
    } catch {
      /* blocked storage */
    }
  },
  keys() {
    const s = local();
    if (!s) return [];
    const out: string[] = [];
    for (let i = 0; i < s.length; i++) {
      const k = s.key(i);
      if (k !== null) out.push(k);
    }
    return out;
  },
};

export function readJson<T>(key: string): T | null {
  const raw = deviceKv.get(key);
  if (!raw) return null;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return null;
  }
}
