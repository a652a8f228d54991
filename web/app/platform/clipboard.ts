// Copying text, with a fallback for platforms whose clipboard is missing or refuses.
import { error as errorToast, success as successToast } from '../api/toasts';

export const COPY_FAILED = 'Kopieren hat nicht geklappt. Markier den Text und kopier ihn selbst.';

function copyByField(text: string): boolean {
  const previous = document.activeElement as HTMLElement | null;
  const field = document.createElement('textarea');
  field.value = text;
  field.readOnly = true;
  field.setAttribute('aria-hidden', 'true');
  field.style.cssText = 'position:fixed;top:0;left:0;opacity:0;pointer-events:none';
  document.body.appendChild(field);
  field.select();
  let ok: boolean;
  try {
    ok = document.execCommand('copy');
  } catch {
    ok = false;
  }
  field.remove();
  previous?.focus?.({ preventScroll: true });
  return ok;
}

export async function copyText(text: string, successText = 'Kopiert.'): Promise<boolean> {
  let ok = false;
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      ok = true;
    }
  } catch {
    ok = false;
  }
  if (!ok) ok = copyByField(text);
  if (ok) successToast(successText);
  else errorToast(COPY_FAILED);
  return ok;
}
