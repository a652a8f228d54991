import { ref } from 'vue';
import { deviceKv } from '../auth/deviceKv';

export const SITE_MODE_KEY = 'plimsa.baustelle';

/** The building-site mode: big capture buttons on every working screen. A device preference. */
export const siteMode = ref(deviceKv.get(SITE_MODE_KEY) === '1');

function apply(on: boolean): void {
  if (typeof document === 'undefined') return;
  if (on) document.documentElement.setAttribute('data-site', 'on');
  else document.documentElement.removeAttribute('data-site');
}
apply(siteMode.value);

export function setSiteMode(on: boolean): void {
  siteMode.value = on;
  if (on) deviceKv.set(SITE_MODE_KEY, '1');
  else deviceKv.remove(SITE_MODE_KEY);
  apply(on);
}
