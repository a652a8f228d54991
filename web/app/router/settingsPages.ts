/** The settings pages, in display order per group. */
export type SettingsGroupId = 'du' | 'famlo' | 'verbunden' | 'firma';

export interface SettingsPage {
  id: string;
  group: SettingsGroupId;
  label: string;
  description: string;
  keywords?: string[];
}

export const SETTINGS_GROUPS: { id: SettingsGroupId; label: string }[] = [
  { id: 'du', label: 'Du' },
  { id: 'famlo', label: 'Assistent & KI' },
  { id: 'verbunden', label: 'Verbunden' },
  { id: 'firma', label: 'Firma' },
];

export const SETTINGS_PAGES: SettingsPage[] = [
  { id: 'persoenlich', group: 'du', label: 'Persönlich', description: 'Rolle, Tätigkeiten, Anrede – und was Quandel über Dich weiß' },
  { id: 'darstellung', group: 'du', label: 'Darstellung', description: 'Hell oder dunkel, Kontrast, Schriftgröße, Bewegung, Einfache Sprache', keywords: ['dunkel', 'theme', 'farbe'] },
  { id: 'sprache', group: 'du', label: 'Sprache', description: 'Diktieren mit Whisper, Vorlesen, Freisprechen', keywords: ['baustelle'] },
  { id: 'benachrichtigungen', group: 'du', label: 'Benachrichtigungen', description: 'Hinweise in der App und auf dem Gerät' },
  { id: 'konto', group: 'du', label: 'Konto', description: 'Anmeldung, Bereich, Foto, Erfassungen auf dem Gerät', keywords: ['passwort', 'zwei-schritt', 'abmelden'] },
  { id: 'tastenkuerzel', group: 'du', label: 'Tastenkürzel', description: 'Schneller arbeiten mit der Tastatur' },
  { id: 'hilfe', group: 'du', label: 'Hilfe & Rundgang', description: 'Rundgang noch einmal, Hilfe fragen, kurze Erklärungen' },
  { id: 'geraet', group: 'du', label: 'Auf diesem Gerät', description: 'Offline-Vorrat und schneller Start – Größe, Stand, Leeren' },
  { id: 'famlo', group: 'famlo', label: 'Fachwissen', description: 'Was Quandel über Deine Branche weiß' },
  { id: 'zeitplan', group: 'famlo', label: 'Zeitplan', description: 'Aufträge und Aktionen nach Plan' },
  { id: 'aktionen', group: 'famlo', label: 'Aktionen', description: 'Welche Aktionen Quandel vorschlägt – aktiv oder ausgeblendet' },
  { id: 'ki', group: 'famlo', label: 'KI & Modelle', description: 'Wer Dir antwortet, Budget und Verbrauch' },
  { id: 'lokale-ki', group: 'famlo', label: 'Lokale KI', description: 'Modell im Browser oder Ollama im eigenen Netz' },
  { id: 'microsoft', group: 'verbunden', label: 'Microsoft 365', description: 'Outlook verbinden, Mail-Regeln, Kalender' },
  { id: 'mail-eingang', group: 'verbunden', label: 'E-Mail-Eingang', description: 'Eigene Adresse für Belege, Absender-Liste, Rückfragen' },
  { id: 'team', group: 'firma', label: 'Team', description: 'Leute einladen, Rollen und wer was sieht' },
  { id: 'abwesenheiten', group: 'firma', label: 'Abwesenheiten', description: 'Urlaubsanspruch, Freigaben und wer was sieht' },
  { id: 'firma', group: 'firma', label: 'Firmendaten', description: 'Anschrift, Bundesland, Steuer- und Bankdaten für den Briefkopf' },
  { id: 'steuerberater', group: 'firma', label: 'Steuerberater', description: 'DATEV-Export: Buchungsstapel und Belegbilder je Monat' },
  { id: 'daten', group: 'firma', label: 'Export & Import', description: 'Alles als ZIP mitnehmen, alte Ablage übernehmen' },
  { id: 'archiv', group: 'firma', label: 'Archiv & Prüfung', description: 'Verfahrensdokumentation (GoBD) und Prüfer-Export' },
  { id: 'dokumentarten', group: 'firma', label: 'Dokumentarten', description: 'Eigene Arten wie Mietvertrag oder Prüfbericht – mit Erkennung und Feldern' },
  { id: 'onboarding', group: 'firma', label: 'Neue Leute', description: 'Personal-Ordner, Checkliste vor dem ersten Tag, Upload-Link' },
  { id: 'schnittstellen', group: 'verbunden', label: 'Schnittstellen', description: 'API-Schlüssel und Webhooks für eigene Programme' },
  { id: 'ki-zugang', group: 'verbunden', label: 'KI-Zugang & Outlook', description: 'Andere KI-Programme lesen lassen (MCP), Outlook-Seitenleiste, Gmail' },
  { id: 'verbundene-apps', group: 'verbunden', label: 'Verbundene Apps', description: 'Welche Apps was dürfen – einzeln zurücknehmen, Vorschläge bestätigen' },
  { id: 'teams-slack', group: 'verbunden', label: 'Teams & Slack', description: 'Meldungen in Euren Kanal und „/plimsa suche …“' },
  { id: 'peppol', group: 'verbunden', label: 'Peppol', description: 'E-Rechnungen direkt ins System des Kunden senden und empfangen' },
  { id: 'pakete', group: 'firma', label: 'Branchen-Pakete', description: 'Ordner, Formulare und Abläufe für Deine Branche' },
  { id: 'kanzlei', group: 'firma', label: 'Kanzlei', description: 'Vier-Augen-Prüfung, Vorfrist, Ausgangskontrolle, Berufsträger' },
  { id: 'wortschatz', group: 'firma', label: 'Wortschatz', description: 'Lieferanten, Projekte und Fachwörter fürs Diktat und die Suche' },
];

/** In a private household the company pages read differently; the usual label stays a keyword. */
const HOUSEHOLD: Record<string, { label: string; description: string }> = {
  firma: { label: 'Meine Daten', description: 'Name, Anschrift, Steuer- und Bankdaten für Deine Briefe' },
  steuerberater: { label: 'Steuer', description: 'Steuerordner je Jahr und Übergabe an die Steuerberatung' },
};

export function settingsPagesFor(household: boolean): SettingsPage[] {
  if (!household) return SETTINGS_PAGES;
  return SETTINGS_PAGES.map((p) => {
    const alt = HOUSEHOLD[p.id];
    return alt ? { ...p, ...alt, keywords: [...(p.keywords ?? []), p.label] } : p;
  });
}

export function settingsGroupLabel(id: SettingsGroupId, household: boolean): string {
  if (household && id === 'firma') return 'Haushalt';
  return SETTINGS_GROUPS.find((g) => g.id === id)?.label ?? id;
}

export function settingsPath(id?: string | null): string {
  return id ? `/einstellungen/${id}` : '/einstellungen';
}

/** Answers the page id an address names, or null for the overview and for unknown pages. */
export function settingsPageFromPath(path: string): string | null {
  const m = /^\/einstellungen\/([a-z-]+)\/?$/.exec(path);
  if (!m) return null;
  return SETTINGS_PAGES.some((p) => p.id === m[1]) ? m[1] : null;
}
