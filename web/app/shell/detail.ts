// The detail column beside the screens on wide displays. A screen that wants to show something there
// claims it and teleports its content into DETAIL_TARGET; without a claim the column shows the shell's
// own lists, and with nothing to show it stays away.
import { getCurrentScope, onScopeDispose, ref } from 'vue';

export const DETAIL_TARGET = '#detail-slot';
export const detailClaims = ref(0);

export function useDetailColumn(): { target: string } {
  detailClaims.value++;
  if (getCurrentScope()) onScopeDispose(() => (detailClaims.value = Math.max(0, detailClaims.value - 1)));
  return { target: DETAIL_TARGET };
}
