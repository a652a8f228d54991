import { ref } from 'vue';

/** Navigations slower than this show "Seite wird geladen …". */
export const LOADING_DELAY_MS = 280;

function createRouteLoading() {
  const visible = ref(false);
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    visible,
    start() {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => (visible.value = true), LOADING_DELAY_MS);
    },
    end() {
      if (timer) clearTimeout(timer);
      timer = null;
      visible.value = false;
    },
  };
}

export const routeLoading = createRouteLoading();
