// Loading data for a screen, keeping the last good data while a reload runs or fails.
import { getCurrentScope, onScopeDispose, shallowRef, type ShallowRef } from 'vue';
import { isAbort } from './errors';
import { cachedAt } from './client';

export interface AsyncLoad<T> {
  data: ShallowRef<T | null>;
  loading: ShallowRef<boolean>;
  error: ShallowRef<unknown>;
  /** ISO time of the cached copy when the data came from the offline cache, else null. */
  cachedAt: ShallowRef<string | null>;
  reload: () => Promise<void>;
  abort: () => void;
}

export function useAsyncLoad<T>(
  loader: (signal: AbortSignal) => Promise<T>,
  { immediate = true, keepStale = true }: { immediate?: boolean; keepStale?: boolean } = {},
): AsyncLoad<T> {
  const data = shallowRef<T | null>(null);
  const loading = shallowRef(false);
  const error = shallowRef<unknown>(null);
  const cachedAtRef = shallowRef<string | null>(null);
  let seq = 0;
  let ctrl: AbortController | null = null;

  function abort() {
    ctrl?.abort();
    ctrl = null;
  }

  async function reload() {
    abort();
    const mine = ++seq;
    const c = new AbortController();
    ctrl = c;
    error.value = null;
    if (!keepStale) data.value = null;
    loading.value = true;
    try {
      const result = await loader(c.signal);
      if (mine === seq) {
        data.value = result;
        cachedAtRef.value = cachedAt(result);
      }
    } catch (e) {
      if (mine === seq && !isAbort(e) && !c.signal.aborted) error.value = e;
    } finally {
      if (mine === seq) {
        loading.value = false;
        ctrl = null;
      }
    }
  }

  if (getCurrentScope()) onScopeDispose(abort);
  if (immediate) void reload();
  return { data, loading, error, cachedAt: cachedAtRef, reload, abort };
}
