// Start-up of the application, in the order the frame depends on.
import { coreLoading } from './bootstrap/coreEarly';
import { createApp, watch } from 'vue';
import { createPinia } from 'pinia';
import '@fontsource-variable/inter';
import '../styles/index.css';
import AppShell from './shell/AppShell.vue';
import EIcon from '../ui/EIcon.vue';
import { vTooltip } from '../ui/lib/tooltip';
import { installPressFeedback } from './bootstrap/pressFeedback';
import { seams } from './bootstrap/seams';
import { installSessionReactions } from './bootstrap/sessionReactions';
import { warmRoutes } from './bootstrap/warmRoutes';
import { useAppearanceStore } from './appearance/store';
import { useSettingsStore } from './api/settings';
import { TOKEN_KEY, useAuthStore } from './auth/store';
import { useShellStore } from './shell/store';
import { createAppRouter } from './router';
import { isBareRoute, loadNavShell } from './shell/navShellModule';

function hasStoredSession(): boolean {
  try {
    return localStorage.getItem(TOKEN_KEY) !== null;
  } catch {
    return true;
  }
}

async function start() {
  performance.mark('boot:start');
  // The domain core answers synchronously once loaded; the stores below call it.
  const core = coreLoading;

  // 1. The application with its root component, icons and press feedback.
  const app = createApp(AppShell);
  app.component('EIcon', EIcon);
  app.directive('tooltip', vTooltip);
  installPressFeedback();

  // 2. Stores; appearance first (the boot script's attributes stay until then, so nothing flickers).
  const pinia = createPinia();
  app.use(pinia);
  // The router is installed in step 7; the screens of the first navigation load meanwhile.
  const router = createAppRouter();
  const signedOut = !hasStoredSession();
  warmRoutes(router, signedOut);
  // A stored session most likely opens a screen inside the navigation shell: fetch it meanwhile.
  if (!signedOut) loadNavShell().catch(() => undefined);
  await core;
  performance.mark('boot:core');
  const appearance = useAppearanceStore();
  appearance.init();

  // 3. Settings, auth and shell stores; settings before auth.
  const settings = useSettingsStore();
  const auth = useAuthStore();
  const shell = useShellStore();
  await settings.init();
  performance.mark('boot:settings');
  await auth.init();
  performance.mark('boot:auth');

  // 4. The filing view's thumbnail writer.
  void seams.thumbnailWriter();

  // 5./6. Unauthorised and setup-required answers.
  if (!(await seams.sessionHooks(router))) {
    installSessionReactions(router, () => auth, () => (shell as unknown as { $reset?: () => void }).$reset?.());
  }

  // 7. Router, first navigation, mount (this ends the boot indicator).
  app.use(router);
  await router.isReady();
  // A screen inside the navigation shell mounts with the shell, never without it for a moment.
  if (!isBareRoute(router.currentRoute.value)) await loadNavShell().catch(() => undefined);
  performance.mark('boot:router');
  app.mount('#app');

  // The icon set's style sheet (70 KB of rules) would hold up the first screen: applying it restyles
  // the whole page. It follows the mount; the glyphs come from a web font that loads late anyway, and
  // without it the icons stay blank while everything else works.
  import('./bootstrap/iconStyles').catch(() => undefined);

  // 8. Profile, and the appearance sync on every new token (also now).
  void auth.refreshMe();
  watch(
    () => auth.token,
    (token) => {
      if (token) void appearance.syncFromServer();
    },
    { immediate: true },
  );

  // 9.–12. Health, network watch, form outbox, service worker, notifications.
  void settings.refreshHealth();
  void seams.networkStore();
  void seams.formOutbox();
  void seams.serviceWorker();
  void seams.notifications(router);
}

void start();
