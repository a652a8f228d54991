// Confirmation before a destructive or weighty step; one host sheet shows the open request.
import { shallowRef } from 'vue';

export interface ConfirmOptions {
  title: string;
  text?: string;
  details?: string[];
  danger?: boolean;
  confirmLabel?: string;
  cancelLabel?: string;
  /** Runs on confirm while the sheet waits; a failure is shown in the sheet. */
  action?: () => Promise<unknown>;
}

export interface ConfirmRequest extends ConfirmOptions {
  resolve: (ok: boolean) => void;
}

export const openConfirm = shallowRef<ConfirmRequest | null>(null);

export function confirm(options: ConfirmOptions): Promise<boolean> {
  // A new confirmation answers false to the one still open.
  openConfirm.value?.resolve(false);
  return new Promise((resolve) => {
    const req: ConfirmRequest = {
      ...options,
      resolve: (ok) => {
        if (openConfirm.value === req) openConfirm.value = null;
        resolve(ok);
      },
    };
    openConfirm.value = req;
  });
}

export function useConfirm() {
  return { confirm };
}
