// The settings store: server address, assistant face on this device, and the server's health.
import { defineStore } from 'pinia';
import { computed, ref, watch } from 'vue';
import { flags } from '../platform/flags';
import { getJSON, setJSON } from '../platform/storage';
import { api } from './endpoints';
import { setBaseUrl } from './client';
import { errorText } from './errors';
import { normaliseServerUrl } from './serverUrl';

export const SETTINGS_KEY = 'plimsa.settings';
export const DEFAULT_FACE = 'klassisch';

export interface Health {
  ai?: { configured?: boolean; can?: { transcribe?: boolean } };
  [key: string]: unknown;
}

/** Receives a legacy `theme` field; the appearance store registers itself here to avoid a cycle. */
let legacyThemeSink: ((theme: string) => void) | null = null;
export function setLegacyThemeSink(fn: ((theme: string) => void) | null): void {
  legacyThemeSink = fn;
}

export const useSettingsStore = defineStore('settings', () => {
  const serverUrl = ref('');
  const assistantFace = ref(DEFAULT_FACE);
  const health = ref<Health | null>(null);
  const healthError = ref<string | null>(null);
  const ready = ref(false);
  let initRun: Promise<void> | null = null;

  const effectiveServerUrl = computed(() => serverUrl.value || (flags().isApp ? flags().defaultServerUrl : ''));
  const canTranscribe = computed(() => {
    const v = health.value?.ai?.can?.transcribe;
    return typeof v === 'boolean' ? v : null;
  });
  const aiConfigured = computed(() => health.value?.ai?.configured === true);

  watch(effectiveServerUrl, (url) => setBaseUrl(url), { immediate: true });

  function persist() {
    return setJSON(SETTINGS_KEY, { serverUrl: serverUrl.value, assistantFace: assistantFace.value });
  }

  function init(): Promise<void> {
    initRun ??= (async () => {
      const stored = await getJSON<Record<string, unknown>>(SETTINGS_KEY);
      const rec = stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
      if (typeof rec.serverUrl === 'string') serverUrl.value = normaliseServerUrl(rec.serverUrl);
      if (typeof rec.theme === 'string') legacyThemeSink?.(rec.theme);
      if (typeof rec.assistantFace === 'string' && rec.assistantFace) assistantFace.value = rec.assistantFace;
      setBaseUrl(effectiveServerUrl.value);
      ready.value = true;
    })();
    return initRun;
  }

  async function setServerUrl(text: string) {
    serverUrl.value = normaliseServerUrl(text);
    health.value = null;
    await persist();
  }

  async function setAssistantFace(face: string) {
    assistantFace.value = face;
    await persist();
  }

  async function refreshHealth(): Promise<Health | null> {
    try {
      const answer = (await api.health()) as Health | null;
      health.value = answer && typeof answer === 'object' ? answer : null;
      healthError.value = null;
    } catch (e) {
      health.value = null;
      healthError.value = errorText(e) || 'Server nicht erreichbar.';
    }
    return health.value;
  }

  return {
    serverUrl, assistantFace, health, healthError, ready, effectiveServerUrl, canTranscribe, aiConfigured,
    init, setServerUrl, setAssistantFace, refreshHealth,
  };
});
