import { isEmail, MIN_PASSWORD } from './loginName';

/** Trades offered at registration (the private household has its own kind of account). */
export const PACK_CHOICES: { id: string; name: string }[] = [
  { id: 'bau', name: 'Bau & Handwerk' },
  { id: 'buero', name: 'Büro & Steuerberater' },
  { id: 'kanzlei', name: 'Anwaltskanzlei' },
  { id: 'hausverwaltung', name: 'Hausverwaltung' },
  { id: 'praxis', name: 'Praxis' },
  { id: 'pflege', name: 'Pflege' },
  { id: 'schule', name: 'Schule & Kita' },
  { id: 'verwaltung', name: 'Verwaltung' },
  { id: 'elektro', name: 'Elektro & SHK' },
  { id: 'architektur', name: 'Architektur & Ingenieure' },
  { id: 'kfz', name: 'Kfz-Werkstatt & Autohaus' },
  { id: 'apotheke', name: 'Apotheke' },
  { id: 'spedition', name: 'Spedition & Logistik' },
  { id: 'versicherungsmakler', name: 'Versicherungsmakler' },
  { id: 'immobilienmakler', name: 'Immobilienmakler' },
  { id: 'zeitarbeit', name: 'Zeitarbeit & Personaldienstleister' },
  { id: 'sicherheitsdienst', name: 'Sicherheitsdienst' },
  { id: 'gebaeudereinigung', name: 'Gebäudereinigung & Facility' },
  { id: 'vermieter', name: 'Private Vermieter' },
];

export interface SignupForm {
  kind: 'company' | 'personal';
  company: string;
  name: string;
  email: string;
  password: string;
  accepted: boolean;
}

/** The first failing check wins. */
export function checkSignup(f: SignupForm): string | null {
  if (f.kind === 'company' && f.company.trim().length < 2) return 'Wie heißt Deine Firma?';
  if (f.name.trim().length < 2) return 'Wie heißt Du?';
  if (!isEmail(f.email)) return 'Bitte gib eine gültige E-Mail an.';
  if (f.password.length < MIN_PASSWORD) return 'Das Passwort braucht mindestens 10 Zeichen.';
  if (!f.accepted) return 'Bitte stimme den Nutzungsbedingungen zu.';
  return null;
}

export interface InviteForm {
  accountExists: boolean;
  email: string;
  name: string;
  password: string;
}

export function checkInvite(f: InviteForm): string | null {
  if (f.accountExists) return f.password ? null : 'Bitte gib Dein Passwort ein.';
  if (!isEmail(f.email)) return 'Bitte gib Deine E-Mail-Adresse an.';
  if (f.name.trim().length < 2) return 'Bitte gib Deinen Namen an.';
  if (f.password.length < MIN_PASSWORD) return 'Das Passwort braucht mindestens 10 Zeichen.';
  return null;
}
