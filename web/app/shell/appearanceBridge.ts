// The shell's few uses of the appearance store: the design switch and the accent picker.
import { computed, type WritableComputedRef } from 'vue';
import { useAppearanceStore } from '../appearance/store';

/** Switches to the opposite of the design now shown; kept on the account like every other choice. */
export async function toggleTheme(): Promise<void> {
  const store = useAppearanceStore();
  await store.update({ theme: store.isDark ? 'light' : 'dark' });
}

/** The chosen accent as a model for the accent picker. */
export function useAccentModel(): WritableComputedRef<string> {
  const store = useAppearanceStore();
  return computed({
    get: () => store.accent,
    set: (id: string) => void store.update({ accent: id }),
  });
}
