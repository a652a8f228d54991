// The least a start-up in the application's order does before its first screen: the domain core
// loaded and asked for the appearance, the stores created, the router's first navigation resolved,
// then the mount. None of the application's own screens, stores or styles.
import { appearanceAttributes, initCore, normaliseAppearance } from '@quandel/core';
import { createApp, h } from 'vue';
import { createPinia, defineStore } from 'pinia';
import { createRouter, createWebHistory, RouterView } from 'vue-router';

const coreLoading = initCore();

const useAppearance = defineStore('appearance', () => ({
  prefs: normaliseAppearance(JSON.parse(localStorage.getItem('plimsa.appearance') ?? '{}')),
}));

async function start() {
  performance.mark('boot:start');
  const app = createApp({ render: () => h(RouterView) });
  app.use(createPinia());
  await coreLoading;
  performance.mark('boot:core');
  const appearance = useAppearance();
  appearanceAttributes(appearance.prefs, { prefersDark: false, prefersMoreContrast: false, prefersReducedMotion: false }, null);
  const router = createRouter({
    history: createWebHistory(),
    routes: [{ path: '/:rest(.*)*', component: { render: () => h('main', [h('h1', 'Anmelden')]) } }],
  });
  app.use(router);
  await router.isReady();
  performance.mark('boot:router');
  app.mount('#app');
}

void start();
