// Pull to refresh on touch devices, only at the top of the page and of the main region, one finger.
import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue';

export function usePullToRefresh(refresh: () => Promise<unknown>, { threshold = 72, max = 120 } = {}, target?: Ref<HTMLElement | null>) {
  const distance = ref(0);
  const refreshing = ref(false);
  let startY: number | null = null;

  const atTop = () => window.scrollY <= 0 && (document.querySelector('main')?.scrollTop ?? 0) <= 0;
  function onStart(e: TouchEvent) {
    if (refreshing.value || e.touches.length !== 1 || !atTop()) return;
    startY = e.touches[0]!.clientY;
  }
  function onMove(e: TouchEvent) {
    if (startY === null || e.touches.length !== 1) return;
    distance.value = Math.min(max, Math.max(0, (e.touches[0]!.clientY - startY) / 2));
  }
  async function onEnd() {
    if (startY === null) return;
    startY = null;
    if (distance.value > threshold) {
      refreshing.value = true;
      distance.value = threshold * 0.8;
      try {
        await refresh();
      } finally {
        refreshing.value = false;
        distance.value = 0;
      }
    } else distance.value = 0;
  }
  onMounted(() => {
    const el = target?.value ?? document;
    el.addEventListener('touchstart', onStart as EventListener, { passive: true });
    el.addEventListener('touchmove', onMove as EventListener, { passive: true });
    el.addEventListener('touchend', onEnd as EventListener);
  });
  onBeforeUnmount(() => {
    const el = target?.value ?? document;
    el.removeEventListener('touchstart', onStart as EventListener);
    el.removeEventListener('touchmove', onMove as EventListener);
    el.removeEventListener('touchend', onEnd as EventListener);
  });
  return {
    distance,
    refreshing,
    /** The arrow turns at the threshold; the indicator shows from 6 px on. */
    armed: () => distance.value >= threshold,
    visible: () => distance.value >= 6 || refreshing.value,
  };
}
