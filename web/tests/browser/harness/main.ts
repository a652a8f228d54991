// A page that mounts the component page and the appearance page without the sign-in, for the
// real-browser tests. It starts like the application: core, pinia, appearance, settings.
import { createApp } from 'vue';
import { createPinia } from 'pinia';
import { createRouter, createWebHistory } from 'vue-router';
import '@fontsource-variable/inter';
import '@fortawesome/fontawesome-free/css/fontawesome.min.css';
import '@fortawesome/fontawesome-free/css/solid.min.css';
import '@fortawesome/fontawesome-free/css/regular.min.css';
import '../../../styles/index.css';
import { initCore } from '@quandel/core';
import App from './HarnessRoot.vue';
import { installPressFeedback } from '../../../app/bootstrap/pressFeedback';
import { useAppearanceStore } from '../../../app/appearance/store';
import { useSettingsStore } from '../../../app/api/settings';
import { setToken } from '../../../app/api/client';

async function start() {
  await initCore();
  const app = createApp(App);
  installPressFeedback();
  app.use(createPinia());
  const appearance = useAppearanceStore();
  appearance.init();
  await useSettingsStore().init();
  setToken('harness-token');
  const router = createRouter({
    history: createWebHistory(),
    routes: [
      { path: '/', component: () => import('../../../app/dev/KomponentenPage.vue') },
      { path: '/darstellung', component: () => import('../../../app/appearance/DarstellungPage.vue') },
      { path: '/:rest(.*)', component: { template: '<p>Andere Seite</p>' } },
    ],
  });
  app.use(router);
  await router.isReady();
  app.mount('#app');
  void appearance.syncFromServer();
}

void start();
