// The width class of the screen, followed live.
import { computed, ref, type Ref } from 'vue';

export const WIDE_QUERY = '(min-width: 1024px)';

let wide: Ref<boolean> | null = null;

function watchWide(): Ref<boolean> {
  if (wide) return wide;
  const state = ref(false);
  try {
    const mq = matchMedia(WIDE_QUERY);
    state.value = mq.matches;
    mq.addEventListener('change', (e) => (state.value = e.matches));
  } catch {
    state.value = false;
  }
  wide = state;
  return state;
}

export function useBreakpoint() {
  const w = watchWide();
  return { isDesktop: computed(() => w.value), isMobile: computed(() => !w.value) };
}
