// The reactions to an unauthorised answer and to the server's setup-required answer, used when the
// session part does not bring its own.
import type { Router } from 'vue-router';
import { onSetupRequired, onUnauthorized } from '@/api/client';

export interface SessionLike {
  isAuthenticated: boolean;
  clearLocal?: () => Promise<void> | void;
  markSetupRequired?: () => void;
}

export function installSessionReactions(router: Router, session: () => SessionLike, resetShell: () => void): void {
  onUnauthorized(() => {
    const s = session();
    if (!s.isAuthenticated) return;
    void s.clearLocal?.();
    resetShell();
    const current = router.currentRoute.value.fullPath;
    void router.push({ name: 'login', query: current && current !== '/' ? { redirect: current } : {} });
  });
  onSetupRequired(() => {
    const s = session();
    if (!s.isAuthenticated) return;
    s.markSetupRequired?.();
    if (router.currentRoute.value.path !== '/einstellungen/konto') void router.push('/einstellungen/konto');
  });
}
