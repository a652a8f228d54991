// Rules of the event list: kinds, device preferences, the recent list, bell texts. No state here.

export interface AppNotification {
  id: string;
  kind: string;
  title: string;
  body?: string | null;
  href?: string | null;
  tone?: string | null;
  read: boolean;
  readAt?: string | null;
  createdAt: string;
  forEveryone?: boolean;
}

export const EVENT_KINDS = [
  { id: 'document', label: 'Neue Dokumente', icon: 'file-lines' },
  { id: 'review', label: 'Zum Prüfen', icon: 'magnifying-glass' },
  { id: 'approval', label: 'Freigaben', icon: 'circle-check' },
  { id: 'task', label: 'Aufgaben', icon: 'list-check' },
  { id: 'workflow', label: 'Abläufe', icon: 'diagram-project' },
  { id: 'schedule', label: 'Zeitplan', icon: 'clock' },
  { id: 'mail', label: 'Mails', icon: 'envelope' },
  { id: 'deadline', label: 'Fristen', icon: 'calendar-day' },
  { id: 'error', label: 'Fehler', icon: 'triangle-exclamation' },
  { id: 'info', label: 'Hinweise', icon: 'circle-info' },
] as const;

const KIND_IDS = new Set<string>(EVENT_KINDS.map((k) => k.id));

export const RECENT_LIMIT = 20;
export const NOTIFY_PREFS_KEY = 'plimsa.notifyPrefs';

export interface NotifyPrefs {
  inApp: boolean;
  system: boolean;
  muted: string[];
}

/** Anything unreadable counts as the default; unknown kinds are dropped from the muted list. */
export function normalizeNotifyPrefs(raw: unknown, inDesktopHost = false): NotifyPrefs {
  const v = raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  return {
    inApp: typeof v.inApp === 'boolean' ? v.inApp : true,
    system: typeof v.system === 'boolean' ? v.system : inDesktopHost,
    muted: Array.isArray(v.muted) ? [...new Set(v.muted.filter((k): k is string => typeof k === 'string' && KIND_IDS.has(k)))] : [],
  };
}

/** Only addresses inside the application are ever navigated to. */
export function isInternalAddress(value: unknown): value is string {
  return typeof value === 'string' && value.startsWith('/') && !value.startsWith('//') && !value.startsWith('/\\');
}

/** A notification read from the wire, or null when it lacks what the list needs. */
export function readNotification(raw: unknown): AppNotification | null {
  if (!raw || typeof raw !== 'object') return null;
  const v = raw as Record<string, unknown>;
  if (typeof v.id !== 'string' || !v.id) return null;
  return {
    id: v.id,
    kind: typeof v.kind === 'string' ? v.kind : 'info',
    title: typeof v.title === 'string' ? v.title : '',
    body: typeof v.body === 'string' ? v.body : null,
    href: typeof v.href === 'string' ? v.href : null,
    tone: typeof v.tone === 'string' ? v.tone : null,
    read: v.read === true,
    readAt: typeof v.readAt === 'string' ? v.readAt : null,
    createdAt: typeof v.createdAt === 'string' ? v.createdAt : '',
    forEveryone: v.forEveryone === true,
  };
}

/** The new entry in front, an older one with the same id removed, at most 20. */
export function withRecent(recent: readonly AppNotification[], entry: AppNotification): AppNotification[] {
  return [entry, ...recent.filter((n) => n.id !== entry.id)].slice(0, RECENT_LIMIT);
}

export interface ToastPlan {
  text: string;
  tone: 'error' | 'success' | 'info';
  href: string | null;
}

/** What the in-app toast shows for an event, or null when the kind is muted or toasts are off. */
export function toastPlan(n: AppNotification, prefs: NotifyPrefs): ToastPlan | null {
  if (!prefs.inApp || prefs.muted.includes(n.kind)) return null;
  return {
    text: n.body ? `${n.title} – ${n.body}` : n.title,
    tone: n.tone === 'error' ? 'error' : n.tone === 'success' ? 'success' : 'info',
    href: isInternalAddress(n.href) ? n.href : null,
  };
}

export function unreadBadge(unread: number): string {
  return unread > 99 ? '99+' : String(unread);
}

export function bellLabel(unread: number): string {
  return unread > 0 ? `Ereignisse, ${unread} ungelesen` : 'Ereignisse';
}

/** Position in the reconnect delays after the n-th failure in a row (counted from 1). */
export function reconnectDelay(failures: number, delays: readonly number[]): number {
  return delays[Math.min(Math.max(failures, 1), delays.length) - 1];
}
