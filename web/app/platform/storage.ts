// The device key-value store: the shell's preferences in the mobile shell, page-local storage elsewhere.
// Every failure is swallowed: reads answer null, writes do nothing.
import { getShell } from './shell';

function local(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export async function getString(key: string): Promise<string | null> {
  try {
    const shell = getShell();
    if (shell && shell.getPlatform() !== 'web') return (await shell.preferences.get(key)) ?? null;
    return local()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export async function setString(key: string, value: string): Promise<void> {
  try {
    const shell = getShell();
    if (shell && shell.getPlatform() !== 'web') return await shell.preferences.set(key, value);
    local()?.setItem(key, value);
  } catch {
    /* storage full or unavailable: the value just is not kept */
  }
}

export async function remove(key: string): Promise<void> {
  try {
    const shell = getShell();
    if (shell && shell.getPlatform() !== 'web') return await shell.preferences.remove(key);
    local()?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

export async function getJSON<T = unknown>(key: string): Promise<T | null> {
  const text = await getString(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

export async function setJSON(key: string, value: unknown): Promise<void> {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  await setString(key, text);
}
