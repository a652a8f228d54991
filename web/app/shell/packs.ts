import { ref } from 'vue';
import { authApi } from '../auth/api';

/** The applied industry packs, loaded once; empty while unknown or where packs are not offered. */
export const appliedPacks = ref<string[]>([]);
let loaded: Promise<void> | null = null;

export function loadAppliedPacks(force = false): Promise<void> {
  if (loaded && !force) return loaded;
  loaded = (async () => {
    try {
      const answer = await authApi().request<{ applied?: unknown }>('GET', '/api/packs');
      appliedPacks.value = Array.isArray(answer?.applied) ? answer.applied.filter((x): x is string => typeof x === 'string') : [];
    } catch {
      loaded = null; // a later use may try again
    }
  })();
  return loaded;
}

export function resetAppliedPacks(): void {
  appliedPacks.value = [];
  loaded = null;
}
