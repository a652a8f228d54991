/** The forms a login name can take; anything else never reaches the server. */
export type LoginNameKind = 'email' | 'company' | 'legacy' | 'invalid';

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const NAME_CHARS = /^[a-z][a-z0-9._-]{2,39}$/;

/** Login names are case-insensitive and often pasted with blanks around them. */
export function normaliseLoginName(raw: string): string {
  return raw.trim().toLowerCase();
}

export function classifyLoginName(raw: string): LoginNameKind {
  const name = normaliseLoginName(raw);
  if (EMAIL.test(name)) return 'email';
  if (!NAME_CHARS.test(name)) return 'invalid';
  const parts = name.split('.');
  if (parts.length === 1) return 'legacy';
  if ((parts.length === 2 || parts.length === 3) && parts.every((p) => p.length > 0)) return 'company';
  return 'invalid';
}

export function isEmail(raw: string): boolean {
  return EMAIL.test(raw.trim());
}

export const LOGIN_NAME_HINT = 'So sieht Dein Benutzername aus:';

/** Checks the sign-in form before anything is sent. */
export function checkLoginForm(name: string, password: string): { error?: string; hint?: boolean } {
  if (!name.trim() || !password) return { error: 'Bitte gib Deinen Benutzernamen und Dein Passwort ein.' };
  if (classifyLoginName(name) === 'invalid') return { hint: true };
  return {};
}

export const MIN_PASSWORD = 10;

export function checkNewPassword(password: string, repeat?: string): string | null {
  if (password.length < MIN_PASSWORD) return 'Das Passwort braucht mindestens 10 Zeichen.';
  if (repeat !== undefined && password !== repeat) return 'Die beiden Passwörter sind nicht gleich.';
  return null;
}
