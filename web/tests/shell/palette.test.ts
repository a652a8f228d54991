import { describe, expect, it } from 'vitest';
import { foldGerman, rankPalette, scoreCandidate, type Candidate } from '@/shell/palette/rank';
import { buildCandidates } from '@/shell/palette/candidates';
import { NAV_ITEMS, isNavItemActive, visibleNavItems } from '@/shell/navItems';
import { globalKeyAction, keyLabel } from '@/shell/shortcuts';

describe('palette ranking', () => {
  it.each([
    ['Übersicht', 'uebersicht'],
    ['  Straße ', 'strasse'],
    ['Größe', 'groesse'],
  ])('folds %s to %s', (text, folded) => {
    expect(foldGerman(text)).toBe(folded);
  });

  it.each<[string, Partial<Candidate>, number]>([
    ['fri', { label: 'Frist anlegen' }, 4],
    ['anl', { label: 'Frist anlegen' }, 3],
    ['ist', { label: 'Frist anlegen' }, 2],
    ['fri', { label: 'Kalender', hint: 'Termine und Fristen' }, 1],
    ['neu fri', { label: 'Frist anlegen' }, 0],
    ['frist anl', { label: 'Frist anlegen' }, 7],
    ['ueb', { label: 'Übersicht' }, 4],
    ['umlage', { label: 'Mieter & Umlage' }, 3],
    ['vorlage', { label: 'Brief „Vorlage“' }, 3],
    ['', { label: 'egal' }, 1],
  ])('query %j scores %j as %i', (query, c, score) => {
    expect(scoreCandidate(query, { label: c.label ?? '', hint: c.hint, words: c.words })).toBe(score);
  });

  const c = (id: string, group: Candidate['group'], label: string, hint?: string): Candidate => ({ id, group, label, hint });

  it('orders groups, sorts by score, keeps candidate order on ties and cuts to six', () => {
    const cands = [
      c('k', 'Ansichten', 'Kalender', 'Termine und Fristen'),
      c('f', 'Befehle', 'Frist anlegen'),
      ...Array.from({ length: 8 }, (_, i) => c(`a${i}`, 'Aktionen', `Fristen prüfen ${i}`)),
    ];
    const ranked = rankPalette('fri', cands);
    expect(ranked.map((g) => g.group)).toEqual(['Befehle', 'Ansichten', 'Aktionen']);
    expect(ranked[2].items.map((i) => i.id)).toEqual(['a0', 'a1', 'a2', 'a3', 'a4', 'a5']);
  });

  it('leaves out actions and documents for the empty query and shows five conversations', () => {
    const cands = [
      c('x', 'Aktionen', 'Aktion'),
      c('d', 'Dokumente', 'Rechnung'),
      ...Array.from({ length: 7 }, (_, i) => c(`c${i}`, 'Famlo', `Gespräch ${i}`)),
    ];
    const ranked = rankPalette('  ', cands);
    expect(ranked.map((g) => [g.group, g.items.length])).toEqual([['Famlo', 5]]);
  });

  it('offers commands only when their target exists and deadlines only to writers', () => {
    const base = { views: [], actions: [{ id: '1', title: 'Rechnung prüfen' }, { id: '2', title: 'Versteckt', hidden: true }], conversations: [], documents: [] };
    const labels = (canWrite: boolean, resolves: (p: string) => boolean) =>
      buildCandidates({ ...base, canWrite, canCreateDeadline: true, resolves }).map((x) => x.label);
    expect(labels(true, () => true)).toEqual(['Neuer Famlo', 'Foto erfassen', 'Frist anlegen', 'Einstellungen', 'Hilfe & Rundgang', 'Tastenkürzel anzeigen', 'Rechnung prüfen']);
    expect(labels(false, (p) => p !== '/einstellungen/hilfe')).toEqual(['Neuer Famlo', 'Foto erfassen', 'Einstellungen', 'Tastenkürzel anzeigen', 'Rechnung prüfen']);
  });
});

describe('navigation items', () => {
  const keys = (isAdmin: boolean, packs: string[]) => visibleNavItems({ isAdmin, packs, resolves: () => true }).map((i) => i.key);

  it('shows pack views only with their pack and the admin view only to admins', () => {
    const plain = keys(false, []);
    expect(plain).not.toContain('verwaltung');
    expect(plain).not.toContain('fristenbuch');
    expect(keys(true, ['kanzlei'])).toEqual(expect.arrayContaining(['verwaltung', 'fristenbuch']));
    expect(keys(false, ['praxis'])).toEqual(expect.arrayContaining(['akten', 'bruecken']));
  });

  it('speaks the household language when only the private pack is applied', () => {
    const items = visibleNavItems({ isAdmin: true, packs: ['privat'], resolves: () => true });
    const byKey = Object.fromEntries(items.map((i) => [i.key, i.label]));
    expect([byKey.projekte, byKey.stammdaten, byKey.team]).toEqual(['Lebensbereiche', 'Kontakte', undefined]);
  });

  it('drops items whose target has no route', () => {
    expect(visibleNavItems({ isAdmin: false, packs: [], resolves: (p) => p !== '/bank' }).some((i) => i.key === 'bank')).toBe(false);
  });

  it.each([
    ['ablage', '/ablage', true],
    ['ablage', '/dokument/7', true],
    ['ablage', '/ablagezonen', false],
    ['automationen', '/zeitplan', true],
    ['notizen', '/aufgaben', true],
    ['heute', '/', false],
  ])('%s is active at %s: %s', (key, path, active) => {
    const item = NAV_ITEMS.find((i) => i.key === key)!;
    expect(isNavItemActive(item, path)).toBe(active);
  });
});

describe('global keys', () => {
  const input = document.createElement('input');
  const div = document.createElement('div');
  const press = (key: string, mods: Partial<KeyboardEvent> = {}, target: EventTarget = div) =>
    globalKeyAction({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, defaultPrevented: false, target, ...mods });

  it.each<[string, Partial<KeyboardEvent>, EventTarget, string | null]>([
    ['k', { ctrlKey: true }, input, 'palette'],
    ['k', { metaKey: true }, div, 'palette'],
    ['k', { ctrlKey: true, shiftKey: true }, div, null],
    ['O', { ctrlKey: true, shiftKey: true }, input, 'new-chat'],
    ['/', {}, div, 'search'],
    ['/', {}, input, null],
    ['?', { shiftKey: true }, div, 'shortcuts'],
    ['?', {}, input, null],
    ['k', { ctrlKey: true, defaultPrevented: true }, div, null],
  ])('%s %j', (key, mods, target, action) => {
    expect(press(key, mods, target)).toBe(action);
  });

  it('shows Apple key symbols', () => {
    expect(keyLabel('Strg + Umschalt + Enter', true)).toBe('⌘ + ⇧ + ↩');
    expect(keyLabel('Strg + K', false)).toBe('Strg + K');
  });
});

describe('back button of the mobile shell', async () => {
  const { backStep } = await import('@/shell/backButton');
  it.each([
    [{ dialogOpen: true, hasPredecessor: true, onChat: true }, 'close-dialog'],
    [{ dialogOpen: false, hasPredecessor: true, onChat: true }, 'history-back'],
    [{ dialogOpen: false, hasPredecessor: false, onChat: true }, 'minimize'],
    [{ dialogOpen: false, hasPredecessor: false, onChat: false }, 'home'],
  ])('%j → %s', (state, step) => {
    expect(backStep(state)).toBe(step);
  });
});
