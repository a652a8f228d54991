/**
 * The shell's few uses of the appearance store (theme switch, accent picker), reached without a
 * hard import so the frame also builds where that store is not part of the bundle.
 */
export const ACCENTS: { id: string; label: string; swatch: string }[] = [
  { id: 'sonne', label: 'Sonne', swatch: '#ffd23f' },
  { id: 'gold', label: 'Sand', swatch: '#e9cb6b' },
  { id: 'himmel', label: 'Himmel', swatch: '#7cc6f6' },
  { id: 'tiefblau', label: 'Tiefblau', swatch: '#7ea6f4' },
  { id: 'indigo', label: 'Indigo', swatch: '#9aa2ff' },
  { id: 'lavendel', label: 'Lavendel', swatch: '#bdaef6' },
  { id: 'flieder', label: 'Flieder', swatch: '#d4a3f0' },
  { id: 'beere', label: 'Beere', swatch: '#f190cb' },
  { id: 'rose', label: 'Rose', swatch: '#f8a5bf' },
  { id: 'kirsche', label: 'Kirsche', swatch: '#f4848f' },
];

interface AppearanceStoreLike {
  isDark?: boolean;
  accent?: string;
  update?: (patch: Record<string, unknown>) => unknown;
  setAccent?: (id: string) => unknown;
  syncFromServer?: () => unknown;
}

type StoreModule = { useAppearanceStore?: () => AppearanceStoreLike };
const modules = import.meta.glob<StoreModule>('../appearance/*.ts');

let storeHook: Promise<(() => AppearanceStoreLike) | null> | null = null;

function findStore(): Promise<(() => AppearanceStoreLike) | null> {
  storeHook ??= (async () => {
    for (const load of Object.values(modules)) {
      try {
        const m = await load();
        if (typeof m.useAppearanceStore === 'function') return m.useAppearanceStore;
      } catch {
        /* not this one */
      }
    }
    return null;
  })();
  return storeHook;
}

export function isDarkNow(): boolean {
  return typeof document !== 'undefined' && document.documentElement.dataset.theme === 'dark';
}

export function currentAccent(): string {
  return (typeof document !== 'undefined' && document.documentElement.dataset.accent) || 'sonne';
}

/** Switches to the opposite of the design now shown. */
export async function toggleTheme(): Promise<void> {
  const theme = isDarkNow() ? 'light' : 'dark';
  const use = await findStore();
  const store = use?.();
  if (store?.update) await store.update({ theme });
  else document.documentElement.dataset.theme = theme;
}

export async function chooseAccent(id: string): Promise<void> {
  const use = await findStore();
  const store = use?.();
  if (store?.update) await store.update({ accent: id });
  else if (store?.setAccent) await store.setAccent(id);
  else if (id === 'sonne') delete document.documentElement.dataset.accent;
  else document.documentElement.dataset.accent = id;
}
