/** The views of the navigation ("Ansichten"), in display order. */
export type Tone = 'yellow' | 'gray' | 'violet' | 'teal' | 'rose';

export interface NavItem {
  key: string;
  label: string;
  to: string;
  icon: string;
  hint: string;
  tone: Tone;
  also?: string[];
  packs?: string[];
  adminOnly?: boolean;
}

export const NAV_ITEMS: NavItem[] = [
  { key: 'heute', label: 'Heute', to: '/heute', icon: 'list-check', hint: 'Was Dich braucht, Fristen', tone: 'yellow' },
  { key: 'notizen', label: 'Notizen', to: '/notizen', icon: 'note-sticky', hint: 'Notizbücher, Checklisten, To-dos', tone: 'yellow', also: ['/aufgaben'] },
  { key: 'suche', label: 'Suche', to: '/suche', icon: 'magnifying-glass', hint: 'Alles finden', tone: 'gray' },
  { key: 'dokumente', label: 'Dokumente', to: '/dokumente', icon: 'file-pen', hint: 'Briefe, Angebote, Rechnungen', tone: 'violet' },
  { key: 'erfassen', label: 'Erfassen', to: '/erfassen', icon: 'camera', hint: 'Foto, Scan oder Datei', tone: 'teal' },
  { key: 'formulare', label: 'Formulare', to: '/formulare', icon: 'clipboard-check', hint: 'Anträge, Bautagebuch, Berichte', tone: 'teal' },
  { key: 'automationen', label: 'Automationen', to: '/automationen', icon: 'diagram-project', hint: 'Abläufe, Wächter, Zeitplan', tone: 'violet', also: ['/ablaeufe', '/zeitplan'] },
  { key: 'ablage', label: 'Ablage', to: '/ablage', icon: 'folder-open', hint: 'Ordner, Felder, Ablagezonen', tone: 'yellow', also: ['/dokument'] },
  { key: 'projekte', label: 'Projekte', to: '/projekte', icon: 'helmet-safety', hint: 'Baustellen, Akten, Objekte', tone: 'rose' },
  { key: 'stammdaten', label: 'Stammdaten', to: '/stammdaten', icon: 'address-book', hint: 'Lieferanten, Kostenstellen, Import', tone: 'gray' },
  { key: 'kalender', label: 'Kalender', to: '/kalender', icon: 'calendar-days', hint: 'Termine und Fristen', tone: 'rose' },
  { key: 'mieter', label: 'Mieter & Umlage', to: '/mieter', icon: 'house-chimney', hint: 'Einheiten, Mieter, Umlage auf den Cent', tone: 'teal', packs: ['hausverwaltung'] },
  { key: 'akten', label: 'Akten', to: '/akten', icon: 'folder-open', hint: 'Patienten, Klienten, Kinder, Personal', tone: 'violet', packs: ['praxis', 'pflege', 'schule'] },
  { key: 'mandanten', label: 'Mandanten', to: '/mandanten', icon: 'user-tie', hint: 'Belege, Fristen, DATEV je Mandant', tone: 'gray', packs: ['buero'] },
  { key: 'bruecken', label: 'Brücken', to: '/bruecken', icon: 'file-import', hint: 'Daten aus HV-, Praxis- und E-Akte-Software', tone: 'gray', packs: ['hausverwaltung', 'praxis', 'verwaltung'] },
  { key: 'poststelle', label: 'Poststelle', to: '/poststelle', icon: 'inbox', hint: 'Post verteilen, Mitzeichnung, Bürgeranliegen', tone: 'teal', packs: ['verwaltung'] },
  { key: 'fristenbuch', label: 'Fristenbuch', to: '/fristenbuch', icon: 'scale-balanced', hint: 'Notfristen, Vorfristen, Ausgangskontrolle', tone: 'rose', packs: ['kanzlei'] },
  { key: 'apotheke', label: 'Apotheke', to: '/apotheke', icon: 'temperature-half', hint: 'Kühlkette prüfen, Chargenrückruf abgleichen', tone: 'teal', packs: ['apotheke'] },
  { key: 'lenkzeiten', label: 'Lenkzeiten', to: '/lenkzeiten', icon: 'truck', hint: 'Tacho-Auswertung nach VO 561/2006 prüfen', tone: 'gray', packs: ['spedition'] },
  { key: 'vermietung', label: 'Vermietung', to: '/vermietung', icon: 'house-user', hint: 'Mietverträge, Mieteingänge, Nebenkosten, Anlage V', tone: 'teal', packs: ['vermieter'] },
  { key: 'bank', label: 'Bank & Zahlungen', to: '/bank', icon: 'building-columns', hint: 'Kontoauszug abgleichen, bezahlt übernehmen', tone: 'gray' },
  { key: 'postfach', label: 'Postfach', to: '/postfach', icon: 'envelope', hint: 'Outlook-Mails ablegen', tone: 'violet' },
  { key: 'team', label: 'Team', to: '/team', icon: 'comments', hint: 'Kurz abstimmen, Fotos teilen', tone: 'rose' },
  { key: 'inventar', label: 'Inventar', to: '/inventar', icon: 'toolbox', hint: 'Wer hat was: Werkzeug, Geräte, Schlüssel', tone: 'yellow' },
  { key: 'verwaltung', label: 'Verwaltung', to: '/verwaltung', icon: 'user-gear', hint: 'Personen, Konten ohne E-Mail, Startcodes', tone: 'gray', adminOnly: true },
];

export interface NavContext {
  isAdmin: boolean;
  /** Applied industry packs (empty while unknown). */
  packs: string[];
  /** Whether an address resolves to a route (not to the catch-all). */
  resolves: (path: string) => boolean;
}

export function isHousehold(packs: string[]): boolean {
  return packs.length > 0 && packs.every((p) => p === 'privat');
}

/** The items this user sees, in table order, with the household wording where it applies. */
export function visibleNavItems(ctx: NavContext): NavItem[] {
  const household = isHousehold(ctx.packs);
  const out: NavItem[] = [];
  for (const item of NAV_ITEMS) {
    if (!ctx.resolves(item.to)) continue;
    if (item.adminOnly && !ctx.isAdmin) continue;
    if (item.packs && !item.packs.some((p) => ctx.packs.includes(p))) continue;
    if (household && item.key === 'team') continue;
    if (household && item.key === 'projekte') out.push({ ...item, label: 'Lebensbereiche', icon: 'house', hint: 'Haushalt, Auto, Familie' });
    else if (household && item.key === 'stammdaten') out.push({ ...item, label: 'Kontakte', hint: 'Ämter, Versicherungen, Anbieter' });
    else out.push(item);
  }
  return out;
}

/** An item is active for its target, every address below it, and its extra prefixes. */
export function isNavItemActive(item: NavItem, path: string): boolean {
  return [item.to, ...(item.also ?? [])].some((p) => path === p || path.startsWith(p + '/'));
}
