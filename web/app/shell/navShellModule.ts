// The navigation shell with everything it brings (menus, upload queue, notifications, sheets) is only
// needed once someone is signed in; the sign-in and public pages start without it.
import { defineAsyncComponent, type Component } from 'vue';
import type { RouteLocationNormalizedLoaded } from 'vue-router';

let loading: Promise<Component> | null = null;
let loaded: Component | null = null;

/** Loads the navigation shell's module once; a failed load may be tried again. */
export function loadNavShell(): Promise<Component> {
  if (!loading) {
    loading = import('./NavShell.vue').then(
      (m) => (loaded = m.default),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

/**
 * The shell as a component. Once the module is loaded (start-up awaits it before mounting a signed-in
 * screen) it renders at once; otherwise it renders when the module arrives.
 */
export const NavShell = defineAsyncComponent({
  loader: () => (loaded ? Promise.resolve(loaded) : loadNavShell()),
  // A shell that cannot load leaves the screen empty; the next navigation tries again.
  onError: (_error, retry, fail, attempts) => (attempts <= 3 ? setTimeout(retry, 500 * attempts) : fail()),
});

/** Bare routes (sign-in, public pages, `?embed=1`, unknown addresses) show without the navigation shell. */
export function isBareRoute(route: Pick<RouteLocationNormalizedLoaded, 'meta' | 'query' | 'matched'>): boolean {
  return route.meta.layout === 'bare' || route.query.embed === '1' || route.matched.length === 0;
}
