import type { RouteRecordRaw } from 'vue-router';
import { screen } from './screens';
import { SETTINGS_PAGES } from './settingsPages';

declare module 'vue-router' {
  interface RouteMeta {
    title?: string;
    public?: boolean;
    layout?: 'bare';
    hideNav?: boolean;
    chat?: boolean;
    /** Owners and admins only; others land on /heute. */
    admin?: boolean;
    /** Signed-in developers only; others land on /. */
    developer?: boolean;
    /** The screen module, for preloading. */
    screen?: string;
  }
}

type Row = [path: string, name: string, screen: string, title: string, extra?: Partial<RouteRecordRaw['meta']>];

const bare = { layout: 'bare' as const };
const pub = { public: true, layout: 'bare' as const };

const BASE: Row[] = [
  ['/', 'chat', 'ChatView', 'Famlo', { chat: true }],
  ['/c/:id', 'chat-c', 'ChatView', 'Famlo', { chat: true }],
  ['/heute', 'heute', 'HeuteView', 'Heute'],
  ['/notizen/:id?', 'notizen', 'NotizenView', 'Notizen'],
  ['/aufgaben', 'aufgaben', 'MeineAufgabenView', 'Meine Aufgaben'],
  ['/ablage', 'ablage', 'AblageView', 'Ablage'],
  ['/dokument/:id', 'dokument', 'DokumentView', 'Dokument'],
  ['/erfassen', 'erfassen', 'ErfassenView', 'Erfassen'],
  ['/projekte', 'projekte', 'ProjekteView', 'Projekte'],
  ['/projekte/:id', 'projekt', 'ProjektView', 'Projekt'],
  ['/stammdaten', 'stammdaten', 'StammdatenView', 'Stammdaten'],
  ['/verwaltung', 'verwaltung', 'VerwaltungView', 'Verwaltung', { admin: true }],
  ['/suche', 'suche', 'SucheView', 'Suche'],
  ['/akten', 'akten', 'AktenView', 'Akten'],
  ['/fristenbuch', 'fristenbuch', 'FristenbuchView', 'Fristenbuch'],
  ['/mieter', 'mieter', 'HvView', 'Mieter & Umlage'],
  ['/bank', 'bank', 'BankView', 'Bank & Zahlungen'],
  ['/apotheke', 'apotheke', 'ApothekeView', 'Apotheke'],
  ['/lenkzeiten', 'lenkzeiten', 'LenkzeitenView', 'Lenkzeiten'],
  ['/vermietung', 'vermietung', 'VermietungView', 'Vermietung'],
  ['/vermietung/:id', 'mietvertrag', 'VertragView', 'Mietvertrag'],
  ['/inventar', 'inventar', 'InventarView', 'Inventar'],
  ['/inventar/etiketten', 'inventar-etiketten', 'EtikettenView', 'QR-Etiketten', bare],
  ['/inventar/s/:token', 'inventar-scan', 'ScanOpenView', 'Inventar'],
  ['/inventar/:id', 'gegenstand', 'GegenstandView', 'Gegenstand'],
  ['/mandanten', 'mandanten', 'MandantenView', 'Mandanten'],
  ['/bruecken', 'bruecken', 'BrueckenView', 'Brücken'],
  ['/poststelle', 'poststelle', 'PoststelleView', 'Poststelle'],
  ['/formulare', 'formulare', 'FormulareView', 'Formulare'],
  ['/formulare/:id', 'formular', 'FormularView', 'Formular'],
  ['/automationen', 'automationen', 'AutomationenView', 'Automationen'],
  ['/dokumente', 'editor-liste', 'EditorListView', 'Dokumente'],
  ['/dokumente/:id', 'editor', 'EditorView', 'Dokument schreiben', { hideNav: true }],
  ['/verbinden/:requestId', 'app-verbinden', 'VerbindenView', 'App verbinden', bare],
  ['/outlook-verbinden', 'outlook-verbinden', 'OutlookVerbindenView', 'Outlook verbinden', bare],
  ['/qr', 'qr-bestaetigen', 'QrBestaetigenView', 'Anmeldung bestätigen', bare],
  ['/login', 'login', 'LoginView', 'Anmelden', pub],
  ['/f/:token', 'web-formular', 'PublicFormView', 'Formular', pub],
  ['/eltern/:token', 'eltern', 'ElternView', 'Eltern', pub],
  ['/einladung/:token', 'einladung', 'EinladungView', 'Einladung', pub],
  ['/registrieren', 'registrieren', 'RegistrierenView', 'Firma anlegen', pub],
  ['/e-rechnung-pruefen', 'e-rechnung-pruefen', 'EInvoiceCheckView', 'E-Rechnung prüfen', pub],
  ['/demo', 'demo', 'DemoView', 'Demo', pub],
  ['/s/:token', 'freigabe-link', 'ShareLinkView', 'Geteilt', pub],
];

const settingsIds = SETTINGS_PAGES.map((p) => p.id).filter((id) => id !== 'firma');

const AREA: Row[] = [
  ['/einstellungen', 'einstellungen', 'EinstellungenView', 'Einstellungen'],
  ['/einstellungen/firma', 'firma', 'EinstellungenView', 'Firmendaten'],
  [`/einstellungen/:seite(${settingsIds.join('|')})`, 'einstellungen-seite', 'EinstellungenView', 'Einstellungen'],
  ['/postfach', 'postfach', 'PostfachView', 'Postfach'],
  ['/kalender', 'kalender', 'KalenderView', 'Kalender'],
  ['/ereignisse', 'ereignisse', 'EreignisseView', 'Ereignisse'],
  ['/team', 'team', 'TeamView', 'Team'],
  ['/team/:channelId', 'team-kanal', 'TeamView', 'Team', { hideNav: true }],
  ['/aktionen', 'aktionen', 'AktionenView', 'Aktionen'],
  ['/aktionen/neu', 'aktion-neu', 'AktionenView', 'Neue Aktion'],
  ['/aktionen/:id', 'aktion', 'AktionenView', 'Aktion'],
  ['/entwickler/handbuch', 'dev-handbuch', 'HandbuchView', 'Entwickler-Handbuch', { developer: true, hideNav: true }],
  ['/entwickler/speicher', 'dev-speicher', 'SpeicherView', 'Speicherorte', { developer: true }],
  ['/entwickler/betrieb', 'dev-betrieb', 'BetriebView', 'Betrieb', { developer: true }],
];

function firstValue(v: unknown): string | undefined {
  const first = Array.isArray(v) ? v[0] : v;
  return typeof first === 'string' && first !== '' ? first : undefined;
}

/** Old addresses that live on as redirects. */
const REDIRECTS: RouteRecordRaw[] = [
  {
    path: '/fragen/:conversationId?',
    name: 'fragen',
    redirect: (to) => {
      const id = firstValue(to.params.conversationId);
      return { path: id ? `/c/${id}` : '/', query: to.query, hash: to.hash };
    },
  },
  { path: '/ablaeufe', name: 'ablaeufe', redirect: (to) => ({ path: '/automationen', query: { ...to.query, filter: 'ablaeufe' } }) },
  { path: '/zeitplan', name: 'zeitplan', redirect: (to) => ({ path: '/automationen', query: { ...to.query, filter: 'zeitplan' } }) },
];

function toRecord([path, name, module, title, extra]: Row): RouteRecordRaw {
  return { path, name, component: screen(module), meta: { title, screen: module, ...extra } };
}

/**
 * Base rows that an area row redefines (same name or path) give way; among the area rows the first
 * of a name or path wins; the catch-all comes last.
 */
export function assembleRoutes(base: RouteRecordRaw[], area: RouteRecordRaw[], tail: RouteRecordRaw[]): RouteRecordRaw[] {
  const areaNames = new Set(area.map((r) => r.name).filter(Boolean));
  const areaPaths = new Set(area.map((r) => r.path));
  const kept = base.filter((r) => !(r.name && areaNames.has(r.name)) && !areaPaths.has(r.path));
  const seenNames = new Set<unknown>();
  const seenPaths = new Set<string>();
  const areaKept = area.filter((r) => {
    if ((r.name && seenNames.has(r.name)) || seenPaths.has(r.path)) return false;
    if (r.name) seenNames.add(r.name);
    seenPaths.add(r.path);
    return true;
  });
  return [...kept, ...areaKept, ...tail];
}

/** Plain pages the server serves; the app hands them back to the browser instead of routing them. */
export const SERVER_PAGES = /^\/rechtliches\//;

export function buildRoutes(): RouteRecordRaw[] {
  const base = [...BASE.map(toRecord), ...REDIRECTS];
  // Place the redirects where the table has them (before /formulare) does not matter for matching.
  const area = [
    ...AREA.map(toRecord),
    { path: '/einstellungen/:rest(.*)', redirect: '/einstellungen' },
    // The component gallery of the UI kit, for the people who build screens.
    { path: '/entwickler/komponenten', name: 'dev-komponenten', component: devGallery(), meta: { title: 'Komponenten' } },
  ] as RouteRecordRaw[];
  const tail: RouteRecordRaw[] = [
    {
      path: '/rechtliches/:page(.*)',
      name: 'rechtliches',
      component: screen('ComingSoonView'),
      beforeEnter: (to) => {
        if (typeof window !== 'undefined') window.location.assign(to.fullPath);
        return false;
      },
    },
    { path: '/:pathMatch(.*)*', redirect: '/' },
  ];
  return assembleRoutes(base, area, tail);
}

const galleries = import.meta.glob<{ default: unknown }>('../dev/*.vue');

function devGallery() {
  const first = Object.keys(galleries).sort()[0];
  return first ? galleries[first] : screen('ComingSoonView');
}
