import type { NavItem } from '../navItems';
import type { Candidate } from './rank';

export interface PaletteTarget {
  to?: string;
  run?: 'shortcuts' | 'create-deadline' | 'new-chat';
}

export type PaletteCandidate = Candidate & PaletteTarget;

export interface PaletteSources {
  canWrite: boolean;
  canCreateDeadline: boolean;
  resolves: (path: string) => boolean;
  views: NavItem[];
  actions: { id: string; title: string; description?: string; hidden?: boolean }[];
  conversations: { id: string; title?: string | null; updatedAt?: string }[];
  documents: { id: string; title: string; hint?: string }[];
}

export function buildCandidates(s: PaletteSources): PaletteCandidate[] {
  const commands: PaletteCandidate[] = [
    { id: 'cmd-new', group: 'Befehle', label: 'Neuer Famlo', hint: 'Strg+Umschalt+O', run: 'new-chat', to: '/' },
    { id: 'cmd-foto', group: 'Befehle', label: 'Foto erfassen', to: '/?kamera=1' },
    ...(s.canWrite && s.canCreateDeadline ? [{ id: 'cmd-frist', group: 'Befehle' as const, label: 'Frist anlegen', run: 'create-deadline' as const }] : []),
    { id: 'cmd-settings', group: 'Befehle', label: 'Einstellungen', to: '/einstellungen' },
    { id: 'cmd-help', group: 'Befehle', label: 'Hilfe & Rundgang', to: '/einstellungen/hilfe' },
    { id: 'cmd-keys', group: 'Befehle', label: 'Tastenkürzel anzeigen', hint: '?', run: 'shortcuts' },
  ];
  const visibleCommands = commands.filter((c) => !c.to || c.run || s.resolves(c.to.split('?')[0]));
  const views: PaletteCandidate[] = s.views.map((v) => ({ id: `view-${v.key}`, group: 'Ansichten', label: v.label, hint: v.hint, to: v.to }));
  const actions: PaletteCandidate[] = s.actions
    .filter((a) => !a.hidden)
    .map((a) => ({ id: `action-${a.id}`, group: 'Aktionen', label: a.title, hint: a.description, to: `/?q=${encodeURIComponent(`Aktion ${a.title}`)}` }));
  const conversations: PaletteCandidate[] = s.conversations
    .slice()
    .sort((a, b) => (b.updatedAt ?? '').localeCompare(a.updatedAt ?? ''))
    .map((c) => ({ id: `conv-${c.id}`, group: 'Famlo', label: c.title?.trim() || 'Famlo', to: `/c/${encodeURIComponent(c.id)}` }));
  const documents: PaletteCandidate[] = s.documents.map((d) => ({ id: `doc-${d.id}`, group: 'Dokumente', label: d.title, hint: d.hint, to: `/dokument/${encodeURIComponent(d.id)}` }));
  return [...visibleCommands, ...views, ...actions, ...conversations, ...documents];
}
