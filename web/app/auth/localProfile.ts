/** The local profile: small preferences on this device that steer the start screen and helpers. */
export const PROFILE_KEY = 'plimsa.profile';
export const PROFILE_VERSION = 2;

export const START_AREAS: Record<string, { label: string; path: string }> = {
  chat: { label: 'Famlo', path: '/' },
  heute: { label: 'Heute', path: '/heute' },
  ablage: { label: 'Ablage', path: '/ablage' },
  projekte: { label: 'Projekte', path: '/projekte' },
  kalender: { label: 'Kalender', path: '/kalender' },
  postfach: { label: 'Postfach', path: '/postfach' },
  formulare: { label: 'Formulare', path: '/formulare' },
  ablaeufe: { label: 'Abläufe', path: '/ablaeufe' },
  dokumente: { label: 'Dokumente', path: '/dokumente' },
  aktionen: { label: 'Aktionen', path: '/aktionen' },
  team: { label: 'Team', path: '/team' },
  suche: { label: 'Suche', path: '/suche' },
};

export const STATES: Record<string, string> = {
  BW: 'Baden-Württemberg',
  BY: 'Bayern',
  BE: 'Berlin',
  BB: 'Brandenburg',
  HB: 'Bremen',
  HH: 'Hamburg',
  HE: 'Hessen',
  MV: 'Mecklenburg-Vorpommern',
  NI: 'Niedersachsen',
  NW: 'Nordrhein-Westfalen',
  RP: 'Rheinland-Pfalz',
  SL: 'Saarland',
  SN: 'Sachsen',
  ST: 'Sachsen-Anhalt',
  SH: 'Schleswig-Holstein',
  TH: 'Thüringen',
};

export interface LocalProfile {
  v: number;
  anrede: 'du' | 'sie';
  view: 'grid' | 'list';
  startArea: string;
  state: string;
  routines: boolean;
  style: boolean;
  vocab: boolean;
  geo: boolean;
  calendar: boolean;
  avatar: string | null;
}

export function defaultProfile(): LocalProfile {
  return {
    v: PROFILE_VERSION,
    anrede: 'du',
    view: 'grid',
    startArea: 'chat',
    state: 'NW',
    routines: true,
    style: true,
    vocab: true,
    geo: true,
    calendar: false,
    avatar: null,
  };
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/** Reads whatever was stored into a valid profile; anything unreadable counts as the default. */
export function normaliseProfile(raw: unknown): LocalProfile {
  const d = defaultProfile();
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return d;
  const r = raw as Record<string, unknown>;
  let startArea = typeof r.startArea === 'string' && r.startArea in START_AREAS ? r.startArea : d.startArea;
  // Older profiles set "heute" as a default nobody chose; they start in the chat.
  if (r.v !== PROFILE_VERSION && startArea === 'heute') startArea = 'chat';
  return {
    v: PROFILE_VERSION,
    anrede: r.anrede === 'sie' ? 'sie' : 'du',
    view: r.view === 'list' ? 'list' : 'grid',
    startArea,
    state: typeof r.state === 'string' && r.state in STATES ? r.state : d.state,
    routines: flag(r.routines, d.routines),
    style: flag(r.style, d.style),
    vocab: flag(r.vocab, d.vocab),
    geo: flag(r.geo, d.geo),
    calendar: flag(r.calendar, d.calendar),
    avatar: typeof r.avatar === 'string' && r.avatar.startsWith('data:image/') ? r.avatar : null,
  };
}

export function startPathOf(profile: LocalProfile): string {
  return START_AREAS[profile.startArea]?.path ?? '/';
}

/** The server's profile: hints win over the top-level values. */
export function serverPreferences(answer: unknown): { salutation?: string; startView?: string } {
  if (!answer || typeof answer !== 'object') return {};
  const a = answer as Record<string, unknown>;
  const hints = (a.hints && typeof a.hints === 'object' ? a.hints : {}) as Record<string, unknown>;
  const pick = (k: string) => (typeof hints[k] === 'string' ? (hints[k] as string) : typeof a[k] === 'string' ? (a[k] as string) : undefined);
  return { salutation: pick('salutation'), startView: pick('startView') };
}

export function describeProfile(p: LocalProfile): { label: string; value: string }[] {
  return [
    { label: 'Anrede', value: p.anrede === 'sie' ? 'Sie' : 'Du' },
    { label: 'Bevorzugte Ansicht', value: p.view === 'list' ? 'Liste' : 'Kacheln' },
    { label: 'Startbereich', value: START_AREAS[p.startArea]?.label ?? 'Famlo' },
    { label: 'Bundesland (Feiertage)', value: STATES[p.state] ?? p.state },
    { label: 'Wortschatz für Sprache', value: p.vocab ? 'an' : 'aus' },
    { label: 'Standort (nur Baustellen)', value: p.geo ? 'an' : 'aus' },
    { label: 'Kalender lesen', value: p.calendar ? 'an' : 'aus' },
    { label: 'Profilfoto', value: p.avatar ? 'gespeichert' : 'keins' },
  ];
}
