// The back button and app lifetime of the mobile shell.
import { getShell } from './shell';

export function onBackButton(cb: () => void): () => void {
  const shell = getShell();
  return shell ? shell.app.onBackButton(cb) : () => undefined;
}

export async function minimizeApp(): Promise<void> {
  await getShell()?.app.minimize().catch(() => undefined);
}

export async function exitApp(): Promise<void> {
  await getShell()?.app.exit().catch(() => undefined);
}
