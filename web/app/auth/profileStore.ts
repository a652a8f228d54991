import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { authApi } from './api';
import { deviceKv, readJson } from './deviceKv';
import {
  PROFILE_KEY,
  START_AREAS,
  defaultProfile,
  describeProfile,
  normaliseProfile,
  serverPreferences,
  startPathOf,
  type LocalProfile,
} from './localProfile';
import { useAuthStore } from './store';

export const useLocalProfileStore = defineStore('localProfile', () => {
  const profile = ref<LocalProfile>(defaultProfile());
  const loaded = ref(false);
  let initRun: Promise<void> | null = null;
  let mirrored = false;

  const startPath = computed(() => startPathOf(profile.value));

  function save(): void {
    deviceKv.set(PROFILE_KEY, JSON.stringify(profile.value));
  }

  function init(): Promise<void> {
    if (!initRun) {
      initRun = (async () => {
        profile.value = normaliseProfile(readJson(PROFILE_KEY));
        loaded.value = true;
        const auth = useAuthStore();
        if (auth.isAuthenticated && !mirrored) {
          mirrored = true;
          try {
            mirrorServerProfile(serverPreferences(await authApi().request('GET', '/api/profile')));
          } catch {
            /* the device profile stays as it is */
          }
        }
      })();
    }
    return initRun;
  }

  function set<K extends keyof LocalProfile>(key: K, value: LocalProfile[K]): void {
    profile.value = normaliseProfile({ ...profile.value, [key]: value });
    save();
  }

  function mirrorServerProfile(prefs: { salutation?: string; startView?: string }): void {
    const anrede = prefs.salutation === 'sie' ? 'sie' : 'du';
    const startArea = prefs.startView && prefs.startView in START_AREAS ? prefs.startView : 'chat';
    if (profile.value.anrede === anrede && profile.value.startArea === startArea) return;
    profile.value = { ...profile.value, anrede, startArea };
    save();
  }

  function clearAll(): void {
    profile.value = defaultProfile();
    deviceKv.remove(PROFILE_KEY);
  }

  return { profile, loaded, startPath, init, set, mirrorServerProfile, describe: () => describeProfile(profile.value), clearAll };
});
