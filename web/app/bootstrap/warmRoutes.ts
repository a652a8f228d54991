// Loads the screen modules the first navigation will need while the stores start, instead of after.
import type { RouteLocationRaw, Router } from 'vue-router';

type Loader = () => Promise<unknown>;

function loadersOf(router: Router, to: RouteLocationRaw): Loader[] {
  try {
    return router
      .resolve(to)
      .matched.flatMap((r) => Object.values(r.components ?? {}))
      .filter((c): c is Loader => typeof c === 'function' && !('__name' in c) && !('setup' in c) && !('render' in c));
  } catch {
    return [];
  }
}

/** Starts loading the current address's screens, and the sign-in screen when no session is stored. */
export function warmRoutes(router: Router, signedOut: boolean): void {
  const targets: RouteLocationRaw[] = [location.pathname + location.search];
  if (signedOut) targets.push({ name: 'login' });
  for (const target of targets) {
    for (const load of loadersOf(router, target)) load().catch(() => undefined);
  }
}
