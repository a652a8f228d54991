/** The keyboard shortcuts, as shown in the palette and on the settings page. */
export interface ShortcutGroup {
  title: string;
  items: { action: string; keys: string }[];
}

export const SHORTCUTS: ShortcutGroup[] = [
  {
    title: 'Überall',
    items: [
      { action: 'Befehlspalette: Ansichten, Aktionen, Famlo, Dokumente – auch mitten beim Tippen', keys: 'Strg + K' },
      { action: 'Suche öffnen', keys: '/' },
      { action: 'Neuer Famlo', keys: 'Strg + Umschalt + O' },
      { action: 'Diese Übersicht der Tastenkürzel', keys: '?' },
      { action: 'Menü, Blatt oder Arbeitsfläche schließen', keys: 'Esc' },
    ],
  },
  {
    title: 'Beim Famlo',
    items: [
      { action: 'Nachricht senden', keys: 'Enter' },
      { action: 'Neue Zeile in der Nachricht', keys: 'Umschalt + Enter' },
      { action: 'Senden, auch mit Bildschirmtastatur', keys: 'Strg + Enter' },
    ],
  },
  {
    title: 'In der Suche',
    items: [
      { action: 'Treffer auswählen', keys: '↑ oder ↓' },
      { action: 'Ausgewählten Treffer öffnen', keys: 'Enter' },
      { action: 'Suchfeld leeren', keys: 'Esc' },
    ],
  },
  { title: 'In der Ablage', items: [{ action: 'Auswahl aufheben bzw. Vorschau schließen', keys: 'Esc' }] },
];

export const NARROW_NOTE = 'Tastenkürzel brauchst Du nur mit einer Tastatur – am Computer oder am Tablet mit Tastatur.';

export function isApplePlatform(nav: { platform?: string; userAgent?: string } = typeof navigator === 'undefined' ? {} : navigator): boolean {
  return /Mac|iPhone|iPad|iPod/.test(`${nav.platform ?? ''} ${nav.userAgent ?? ''}`);
}

/** On Apple devices the keys carry their own symbols. */
export function keyLabel(keys: string, apple: boolean): string {
  if (!apple) return keys;
  return keys.replace(/Strg/g, '⌘').replace(/Umschalt/g, '⇧').replace(/Enter/g, '↩');
}

export type GlobalKeyAction = 'palette' | 'new-chat' | 'search' | 'shortcuts' | null;

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]');
}

/** Maps a key press on a wide screen to a shell action. */
export function globalKeyAction(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'target' | 'defaultPrevented'>): GlobalKeyAction {
  if (e.defaultPrevented) return null;
  const mod = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  if (mod && !e.altKey && !e.shiftKey && key === 'k') return 'palette';
  if (mod && e.shiftKey && !e.altKey && key === 'o') return 'new-chat';
  if (mod || e.altKey || inTextField(e.target)) return null;
  if (e.key === '/') return 'search';
  if (e.key === '?') return 'shortcuts';
  return null;
}
