import type { Router } from 'vue-router';
import { exitApp, minimizeApp, onBackButton } from '../platform/backButton';

export type BackStep = 'close-dialog' | 'history-back' | 'minimize' | 'home';

/** What the phone's back button does, first that applies. */
export function backStep(s: { dialogOpen: boolean; hasPredecessor: boolean; onChat: boolean }): BackStep {
  if (s.dialogOpen) return 'close-dialog';
  if (s.hasPredecessor) return 'history-back';
  if (s.onChat) return 'minimize';
  return 'home';
}

function topDialog(): HTMLElement | null {
  const open = Array.from(document.querySelectorAll<HTMLElement>('dialog[open], [aria-modal="true"]'));
  return open[open.length - 1] ?? null;
}

/** Wires the mobile shell's back button; answers a function that unwires it. */
export function installBackButton(router: Router): () => void {
  return onBackButton(() => {
    const dialog = topDialog();
    const state = (window.history.state ?? {}) as { back?: string | null };
    const step = backStep({ dialogOpen: !!dialog, hasPredecessor: !!state.back, onChat: !!router.currentRoute.value.meta.chat });
    if (step === 'close-dialog') {
      const esc = { key: 'Escape', bubbles: true, cancelable: true };
      dialog?.dispatchEvent(new KeyboardEvent('keydown', esc));
      if (dialog instanceof HTMLDialogElement) dialog.dispatchEvent(new Event('cancel', { cancelable: true }));
    } else if (step === 'history-back') router.back();
    else if (step === 'minimize') void minimizeApp().catch(() => exitApp());
    else void router.replace('/');
  });
}
