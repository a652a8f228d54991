// The online state: the platform's events and, in the mobile shell, its network status.
import { flags } from '../platform/flags';
import { getShell } from '../platform/shell';

export function isOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false;
}

/** Reports online and offline changes; answers a function that stops watching. */
export function watchOnline(cb: (online: boolean) => void): () => void {
  const on = () => cb(true);
  const off = () => cb(false);
  window.addEventListener('online', on);
  window.addEventListener('offline', off);
  let stopShell = () => {};
  const shell = getShell();
  if (flags().isNative && shell) {
    stopShell = shell.network.onChange((s) => cb(s.connected));
    shell.network
      .getStatus()
      .then((s) => cb(s.connected))
      .catch(() => undefined);
  }
  return () => {
    window.removeEventListener('online', on);
    window.removeEventListener('offline', off);
    stopShell();
  };
}

/** Fires when the page becomes visible again or the mobile app resumes. */
export function onResume(cb: () => void): () => void {
  const onVisible = () => {
    if (document.visibilityState === 'visible') cb();
  };
  document.addEventListener('visibilitychange', onVisible);
  const shell = getShell();
  const stopShell = flags().isNative && shell ? shell.app.onResume(cb) : () => {};
  return () => {
    document.removeEventListener('visibilitychange', onVisible);
    stopShell();
  };
}
