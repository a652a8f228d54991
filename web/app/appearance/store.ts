// The appearance store: design, contrast, text size, motion, reading aids and the accent colour.
// The rules (normalisation, attributes, patches) come from the domain core; this store keeps the
// device mirror, sets the document attributes and reconciles with the user's account.
import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import {
  accentColours, appearanceAttributes, mergeAppearance, normaliseAccent, normaliseAppearance,
  type AppearanceAttributes, type AppearanceEnv, type AppearancePrefs,
} from '@quandel/core';
import { request } from '@/api/client';
import { setLegacyThemeSink } from '@/api/settings';
import { error as errorToast } from '@/api/toasts';

export const MIRROR_KEY = 'plimsa.appearance';
export const ACCENT_KEY = 'plimsa.accent';
export const DEFAULT_ACCENT = 'sonne';
export const SAVE_FAILED = 'Konnte nicht speichern – gilt erst mal nur auf diesem Gerät.';
export const ENV_QUERIES: Record<keyof AppearanceEnv, string> = {
  prefersDark: '(prefers-color-scheme: dark)',
  prefersMoreContrast: '(prefers-contrast: more)',
  prefersReducedMotion: '(prefers-reduced-motion: reduce)',
};

export type AppearancePatch = Partial<AppearancePrefs> & { accent?: string };

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readMirror(): { raw: string | null; value: unknown } {
  const raw = storage()?.getItem(MIRROR_KEY) ?? null;
  if (raw === null) return { raw, value: null };
  try {
    return { raw, value: JSON.parse(raw) };
  } catch {
    return { raw, value: null };
  }
}

function mediaMatches(query: string): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(query).matches;
  } catch {
    return false;
  }
}

export function readEnv(): AppearanceEnv {
  return {
    prefersDark: mediaMatches(ENV_QUERIES.prefersDark),
    prefersMoreContrast: mediaMatches(ENV_QUERIES.prefersMoreContrast),
    prefersReducedMotion: mediaMatches(ENV_QUERIES.prefersReducedMotion),
  };
}

/** Sets the derived attributes on the page's root element; "none" removes an attribute. */
export function setDocumentAttributes(attrs: AppearanceAttributes, root: HTMLElement = document.documentElement): void {
  for (const [name, value] of Object.entries(attrs)) {
    if (name.startsWith('--')) root.style.setProperty(name, value);
    else if (value === 'none' || !value) root.removeAttribute(name);
    else root.setAttribute(name, value);
  }
}

/** "auto" under reduced motion (document or platform), else "smooth"; for every programmatic scroll. */
export function scrollBehavior(): ScrollBehavior {
  const reduce = document.documentElement.getAttribute('data-motion') === 'reduce' || mediaMatches(ENV_QUERIES.prefersReducedMotion);
  return reduce ? 'auto' : 'smooth';
}

const PREF_KEYS: readonly (keyof AppearancePrefs)[] = [
  'theme', 'contrast', 'textScale', 'motion', 'underlineLinks', 'strongFocus', 'largeTargets', 'easyReading', 'plainLanguage', 'answerLength',
];

function prefFields(patch: Record<string, unknown>): Partial<AppearancePrefs> {
  const out: Record<string, unknown> = {};
  for (const k of PREF_KEYS) if (k in patch) out[k] = patch[k];
  return out as Partial<AppearancePrefs>;
}

export const useAppearanceStore = defineStore('appearance', () => {
  const mirror = readMirror();
  const mirrorExisted = mirror.raw !== null;
  const prefs = ref<AppearancePrefs>(normaliseAppearance(mirror.value));
  const env = ref<AppearanceEnv>({ prefersDark: false, prefersMoreContrast: false, prefersReducedMotion: false });
  const accent = ref(normaliseAccent(storage()?.getItem(ACCENT_KEY) ?? null));
  const synced = ref(false);
  // Read from the core when first needed, not on the way to the first screen.
  const accents = computed(() => accentColours());
  let pending: Partial<AppearancePrefs> = {};
  let legacyAdopted = false;
  let watching = false;
  // Counts local changes, so that an answer that started before a change does not undo it.
  let localVersion = 0;

  const attrs = computed(() => appearanceAttributes(prefs.value, env.value, accent.value));
  const reducedMotion = computed(() => attrs.value['data-motion'] === 'reduce');
  const isDark = computed(() => attrs.value['data-theme'] === 'dark');

  function setAttributes() {
    if (typeof document !== 'undefined') setDocumentAttributes(attrs.value);
  }

  function apply() {
    setAttributes();
    try {
      storage()?.setItem(MIRROR_KEY, JSON.stringify(prefs.value));
    } catch {
      /* storage full: the page still shows the choice */
    }
  }

  function init() {
    env.value = readEnv();
    if (!watching && typeof matchMedia === 'function') {
      watching = true;
      for (const [key, query] of Object.entries(ENV_QUERIES) as [keyof AppearanceEnv, string][]) {
        try {
          matchMedia(query).addEventListener('change', (e) => {
            env.value = { ...env.value, [key]: e.matches };
            setAttributes();
          });
        } catch {
          /* a query that cannot be watched stays as read */
        }
      }
    }
    apply();
  }

  function isAccent(id: unknown): id is string {
    return typeof id === 'string' && accents.value.some((a) => a.id === id);
  }

  function setAccent(id: string) {
    accent.value = normaliseAccent(id);
    setAttributes();
    try {
      if (accent.value === DEFAULT_ACCENT) storage()?.removeItem(ACCENT_KEY);
      else storage()?.setItem(ACCENT_KEY, accent.value);
    } catch {
      /* not kept on this device */
    }
  }

  function takeServer(p: unknown) {
    prefs.value = normaliseAppearance(p);
    synced.value = true;
    apply();
  }

  /** Sends fields to the account; answers whether the server stored them. */
  async function put(fields: Partial<AppearancePrefs>, silent: boolean): Promise<boolean> {
    const version = localVersion;
    try {
      const answer = await request<{ prefs?: unknown }>('PUT', '/api/profile/appearance', { body: fields });
      for (const [k, v] of Object.entries(fields)) {
        if ((pending as Record<string, unknown>)[k] === v) delete (pending as Record<string, unknown>)[k];
      }
      if (version === localVersion) takeServer(answer?.prefs);
      else synced.value = true;
      return true;
    } catch {
      pending = { ...pending, ...fields };
      if (!silent) errorToast(SAVE_FAILED);
      return false;
    }
  }

  async function update(patch: AppearancePatch): Promise<boolean> {
    const { accent: nextAccent, ...rest } = patch;
    if (isAccent(nextAccent)) setAccent(nextAccent);
    const fields = prefFields(rest);
    if (!Object.keys(fields).length) return true;
    localVersion++;
    prefs.value = mergeAppearance(prefs.value, fields);
    apply();
    return put(fields, false);
  }

  function applyRemote(patch: AppearancePatch) {
    const { accent: nextAccent, ...rest } = patch;
    if (isAccent(nextAccent)) setAccent(nextAccent);
    const fields = prefFields(rest);
    if (!Object.keys(fields).length) return;
    localVersion++;
    prefs.value = mergeAppearance(prefs.value, fields);
    apply();
  }

  async function syncFromServer(): Promise<void> {
    const version = localVersion;
    let answer: { prefs?: unknown; updatedAt?: unknown } | null;
    try {
      answer = await request<{ prefs?: unknown; updatedAt?: unknown }>('GET', '/api/profile/appearance');
    } catch {
      return;
    }
    const legacy: Partial<AppearancePrefs> = legacyAdopted && (answer?.updatedAt ?? null) === null ? { theme: prefs.value.theme } : {};
    legacyAdopted = false;
    const toWrite = { ...legacy, ...pending };
    if (Object.keys(toWrite).length) {
      await put(toWrite, true);
      return;
    }
    // A change made while the answer was on its way wins; its own save brings the server along.
    if (version !== localVersion) return;
    takeServer(answer?.prefs);
  }

  function reset(): Promise<boolean> {
    return update({ ...normaliseAppearance({}), accent: DEFAULT_ACCENT });
  }

  function adoptLegacyTheme(theme: string) {
    if (mirrorExisted || synced.value || (theme !== 'dark' && theme !== 'system') || theme === prefs.value.theme) return;
    prefs.value = { ...prefs.value, theme };
    legacyAdopted = true;
    apply();
  }
  setLegacyThemeSink(adoptLegacyTheme);

  return {
    prefs, env, accent, synced, accents, attrs, reducedMotion, isDark,
    init, apply, setAccent, update, applyRemote, syncFromServer, reset, adoptLegacyTheme,
    pendingPatch: () => ({ ...pending }),
  };
});
