import type { RouteComponent } from 'vue-router';

type ScreenModule = { default: RouteComponent };
type Loader = () => Promise<ScreenModule>;

/**
 * Screen modules are found by file name, one module per screen, loaded on demand. A screen whose
 * module has not been written yet shows the "Kommt bald" placeholder, so the route, its guard and its
 * title already work.
 */
const found = import.meta.glob<ScreenModule>([
  '../*/**/*View.vue',
  '../*/**/*Page.vue',
  '../../{documents,assistant,deadlines,automations,team,packs,editor,settings}/**/*{View,Page}.vue',
]);

const byName = new Map<string, Loader>();
for (const [path, load] of Object.entries(found)) {
  const name = path.slice(path.lastIndexOf('/') + 1, -'.vue'.length);
  if (!byName.has(name)) byName.set(name, load);
}

const placeholder: Loader = () => import('../shell/ComingSoonView.vue');

export function hasScreen(name: string): boolean {
  return byName.has(name);
}

export function screen(name: string): Loader {
  return byName.get(name) ?? placeholder;
}

/** Loaders of every distinct screen module, for background preloading. */
export function screenLoader(name: string): Loader | undefined {
  return byName.get(name);
}
