// The one error type of every server call, its German texts and the helpers screens use to show errors.

export const MESSAGES = {
  network: 'Keine Verbindung zum Server. Prüfe Dein Netz und versuche es noch einmal.',
  timeout: 'Der Server antwortet gerade nicht. Versuche es gleich noch einmal.',
  aborted: 'Abgebrochen.',
  unauthorized: 'Deine Sitzung ist abgelaufen. Bitte melde Dich neu an.',
  badLogin: 'E-Mail oder Passwort stimmt nicht.',
  forbidden: 'Dafür fehlt Dir die Berechtigung.',
  notFound: 'Das wurde nicht gefunden.',
  conflict: 'Das wurde zwischenzeitlich geändert. Lade neu und versuche es noch einmal.',
  tooLarge: 'Die Datei ist zu groß (höchstens 50 MB).',
  unsupportedType: 'Dieses Dateiformat wird nicht unterstützt.',
  invalid: 'Die Eingabe ist nicht vollständig oder ungültig.',
  tooMany: 'Zu viele Anfragen. Warte einen Moment und versuche es erneut.',
  notImplemented: 'Diese Funktion ist auf dem Server nicht eingerichtet.',
  server: 'Auf dem Server ist etwas schiefgelaufen. Versuche es gleich noch einmal.',
  unavailable: 'Der Server ist gerade nicht erreichbar. Versuche es gleich noch einmal.',
  unknown: 'Das hat nicht geklappt. Versuche es noch einmal.',
} as const;

export type MessageKey = keyof typeof MESSAGES;

const STATUS_KEYS: Record<number, MessageKey> = {
  0: 'network',
  400: 'invalid',
  401: 'unauthorized',
  403: 'forbidden',
  404: 'notFound',
  409: 'conflict',
  413: 'tooLarge',
  415: 'unsupportedType',
  422: 'invalid',
  429: 'tooMany',
  501: 'notImplemented',
  502: 'unavailable',
  503: 'unavailable',
  504: 'unavailable',
};

export function statusKey(status: number): MessageKey {
  return STATUS_KEYS[status] ?? (status >= 500 ? 'server' : 'unknown');
}

export function statusMessage(status: number): string {
  return MESSAGES[statusKey(status)];
}

const GERMAN_WORDS = new Set([
  'nicht', 'bitte', 'oder', 'und', 'der', 'die', 'das', 'ist', 'sind', 'kein', 'keine', 'fehlt', 'fehler',
  'zu', 'ein', 'eine', 'dem', 'den', 'wurde', 'konnte', 'kann', 'für', 'von', 'mit', 'dokument', 'datei',
  'passwort', 'anmeldung', 'gefunden', 'ungültig', 'erforderlich', 'zugriff', 'sitzung',
]);

/** Whether a server message reads as German and may be shown to the user as it stands. */
export function looksGerman(text: string): boolean {
  if (/[äöüß]/i.test(text)) return true;
  const words = text.toLowerCase().split(/[^\p{L}]+/u);
  return words.some((w) => GERMAN_WORDS.has(w));
}

export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly details: unknown;

  constructor(status: number, code: string, message: string, details?: unknown) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
    this.details = details;
  }

  get isNetwork(): boolean {
    return this.status === 0 && this.code !== 'aborted';
  }

  get isAborted(): boolean {
    return this.code === 'aborted';
  }
}

export function transportError(code: 'network' | 'timeout' | 'aborted', message?: string): ApiError {
  return new ApiError(0, code, message ?? MESSAGES[code]);
}

/** Builds the error for a non-OK answer from its status and parsed body (no hooks run here). */
export function errorFromBody(status: number, body: unknown): ApiError {
  let code = `http_${status}`;
  let message = statusMessage(status);
  let details: unknown;
  const err = body && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>).error : undefined;
  if (err && typeof err === 'object' && !Array.isArray(err)) {
    const e = err as Record<string, unknown>;
    if (typeof e.code === 'string' && e.code) code = e.code;
    if (typeof e.message === 'string' && e.message.trim() && looksGerman(e.message)) message = e.message;
    details = e.details;
  }
  return new ApiError(status, code, message, details);
}

function isPlatformAbort(e: unknown): boolean {
  return typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'AbortError';
}

export function isAbort(e: unknown): boolean {
  return (e instanceof ApiError && e.isAborted) || isPlatformAbort(e);
}

/** The text every screen shows for a failure. */
export function errorText(e: unknown): string {
  if (e instanceof ApiError) return e.message;
  if (isPlatformAbort(e)) return MESSAGES.aborted;
  if (e instanceof TypeError) return MESSAGES.network;
  if (e instanceof Error && e.message && looksGerman(e.message)) return e.message;
  if (typeof e === 'string' && e && looksGerman(e)) return e;
  return MESSAGES.unknown;
}
