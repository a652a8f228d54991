import type { Router } from 'vue-router';
import { onSetupRequired, onUnauthorized } from '../api/client';
import { useShellStore } from '../shell/store';
import { useSpacesStore } from './spaces';
import { useAuthStore } from './store';
import { SETUP_PATH } from '../router/guards';

/**
 * Reactions to the server ending the session (401) or demanding account setup. A 401 that arrives
 * while sign-out runs (the sign-out call itself, calls still in flight) stays quiet.
 */
export function unauthorizedReaction(router: Router): () => Promise<void> {
  return async () => {
    const auth = useAuthStore();
    if (!auth.isAuthenticated || auth.loggingOut) return;
    const here = router.currentRoute.value;
    await auth.logout();
    useShellStore().reset();
    useSpacesStore().reset();
    if (here.meta.public) return;
    const query = here.fullPath === '/' ? undefined : { redirect: here.fullPath };
    await router.replace({ name: 'login', query });
  };
}

export function installSessionHooks(router: Router): void {
  const unauthorized = unauthorizedReaction(router);
  onUnauthorized(() => void unauthorized());
  onSetupRequired(() => {
    const auth = useAuthStore();
    if (!auth.isAuthenticated) return;
    auth.markSetupRequired();
    if (router.currentRoute.value.path !== SETUP_PATH) void router.replace(SETUP_PATH);
  });
}
