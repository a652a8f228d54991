import { flags } from '../platform/flags';
import { getShell } from '../platform/shell';

/** True inside the mobile shell or the desktop host (not in a plain browser). */
export function isAppHost(): boolean {
  return flags().isApp;
}

export function isMobileShell(): boolean {
  return flags().isNative;
}

/** The native shell keeps its preferences in the platform's secure store. */
export function nativeShell() {
  const shell = getShell();
  return shell && shell.getPlatform() !== 'web' ? shell : null;
}
