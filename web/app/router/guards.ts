import type { RouteLocationNormalized, RouteLocationRaw } from 'vue-router';
import { safeRedirect } from './safeRedirect';

export const SETUP_PATH = '/einstellungen/konto';

/** What the guard needs to know about the session; the auth store and local profile provide it. */
export interface GuardContext {
  waitReady(): Promise<void>;
  isAuthenticated(): boolean;
  setupPending(): boolean;
  isAdmin(): boolean;
  isDeveloper(): boolean;
  /** The path of the user's start area (loads the local profile first). */
  startPath(): Promise<string>;
}

/**
 * After the initial load or sign-in, a bare "/" opens the user's chosen start area instead.
 * Answers the path to go to, or null to stay.
 */
export function startRedirect(target: { path: string; query: Record<string, unknown> }, fromStart: boolean, startPath: string): string | null {
  if (!fromStart || target.path !== '/' || Object.keys(target.query).length > 0) return null;
  return startPath && startPath !== '/' ? startPath : null;
}

/** Decides one navigation: true allows it, anything else is where to go instead. */
export async function decideNavigation(
  to: RouteLocationNormalized,
  from: RouteLocationNormalized,
  fromInitialLoad: boolean,
  ctx: GuardContext,
): Promise<true | RouteLocationRaw> {
  await ctx.waitReady();
  if (to.meta.public) {
    if (to.name === 'login' && ctx.isAuthenticated()) return safeRedirect(to.query.redirect);
    return true;
  }
  if (!ctx.isAuthenticated()) {
    return to.fullPath === '/' ? { name: 'login' } : { name: 'login', query: { redirect: to.fullPath } };
  }
  if (ctx.setupPending() && to.path !== SETUP_PATH) return SETUP_PATH;
  const fromStart = fromInitialLoad || from.name === 'login';
  if (fromStart && to.path === '/') {
    const target = startRedirect(to, fromStart, await ctx.startPath());
    if (target) return target;
  }
  if (to.meta.admin && !ctx.isAdmin()) return '/heute';
  if (to.meta.developer && !ctx.isDeveloper()) return '/';
  return true;
}
