/*
 * For main.ts (start-up): the root component is `AppShell` from '@/shell/AppShell.vue'; install this
 * router with `app.use(createAppRouter())` after `await useAuthStore().init()` ('@/auth/store'); the shell
 * store is `useShellStore` ('@/shell/store'); the unauthorised and setup-required reactions are
 * `installSessionHooks(router)` from '@/auth/sessionHooks'; the service worker is registered with
 * `registerServiceWorker()` from '@/sw/register' (it does nothing in the desktop host and mobile shell).
 */
import { createRouter, createWebHistory, START_LOCATION, type Router, type RouterHistory } from 'vue-router';
import { buildRoutes } from './routes';
import { decideNavigation, type GuardContext } from './guards';
import { setTitle } from './title';
import { reloadOnceAfterModuleFailure } from './moduleReload';
import { routeLoading } from './loading';
import { authGuardContext } from '../auth/guardContext';

export { safeRedirect } from './safeRedirect';
export { setTitle, formatTitle } from './title';
export { startRedirect } from './guards';

export interface AppRouterOptions {
  history?: RouterHistory;
  guard?: GuardContext;
}

/** Creates the router with the whole route table, the guards, page titles and module-failure recovery. */
export function createAppRouter(options: AppRouterOptions = {}): Router {
  const router = createRouter({
    history: options.history ?? createWebHistory(),
    routes: buildRoutes(),
    scrollBehavior(to, from, saved) {
      if (saved) return saved;
      // A freshly loaded page is already at the top; scrolling there would force a layout before mount.
      if (from === START_LOCATION) return false;
      if (to.path === from.path) return false;
      if (to.meta.chat && from.meta.chat) return false;
      return { top: 0 };
    },
  });
  const guard = options.guard ?? authGuardContext();

  router.beforeEach((to, from) => {
    routeLoading.start();
    return decideNavigation(to, from, from === START_LOCATION, guard);
  });
  router.afterEach((to, _from, failure) => {
    routeLoading.end();
    if (!failure) setTitle(to.meta.title);
  });
  router.onError((error, to) => {
    routeLoading.end();
    const session = typeof sessionStorage === 'undefined' ? null : sessionStorage;
    reloadOnceAfterModuleFailure(error, to.fullPath, session, (address) => window.location.assign(address));
  });
  return router;
}
