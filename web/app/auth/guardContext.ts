import type { GuardContext } from '../router/guards';
import { useLocalProfileStore } from './profileStore';
import { useAuthStore } from './store';

/** Connects the router's guard to the auth store and the local profile. */
export function authGuardContext(): GuardContext {
  return {
    waitReady: () => useAuthStore().init(),
    isAuthenticated: () => useAuthStore().isAuthenticated,
    setupPending: () => useAuthStore().setupPending,
    isAdmin: () => useAuthStore().isAdmin,
    isDeveloper: () => useAuthStore().isDeveloper,
    startPath: async () => {
      const profile = useLocalProfileStore();
      await profile.init();
      return profile.startPath;
    },
  };
}
