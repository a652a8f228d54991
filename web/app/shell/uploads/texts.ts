// Texts of the offline banner and the upload status, from the state of the upload queue.

export interface QueueFacts {
  online: boolean;
  flushing: boolean;
  /** Items waiting (not failed for good). */
  pending: number;
  failed: number;
  /** Pending items that already failed at least once. */
  retrying: number;
  /** Finished and total count of the running flush. */
  done: number;
  total: number;
  /** Items that arrived in the flush that just emptied the queue (0 when none). */
  arrived: number;
}

export type QueueAction = 'retry' | 'send';

export interface BannerText {
  text: string;
  action?: { label: string; run: QueueAction };
}

export interface StatusText {
  title: string;
  detail: string;
  action?: { label: string; run: QueueAction };
  progress?: { done: number; total: number };
  tone: 'offline' | 'busy' | 'error' | 'waiting' | 'done';
}

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
export const erfassungen = (n: number) => count(n, 'Erfassung', 'Erfassungen');
export const dokumente = (n: number) => count(n, 'Dokument', 'Dokumente');
const wartet = (n: number) => (n === 1 ? 'wartet' : 'warten');

/**
 * The banner at the top of the shell. Offline it always shows; the queue states only where the side
 * navigation's upload status is not there to show them (`showQueue` on phones).
 */
export function bannerText(f: QueueFacts, showQueue: boolean): BannerText | null {
  const queued = f.pending + f.failed;
  if (!f.online) return { text: queued > 0 ? `Du bist offline · ${erfassungen(queued)} gespeichert` : 'Du bist offline · Erfassen klappt trotzdem' };
  if (!showQueue) return null;
  if (f.failed > 0) {
    return {
      text: f.failed === 1 ? '1 Erfassung konnte nicht gesendet werden' : `${f.failed} Erfassungen konnten nicht gesendet werden`,
      action: { label: 'Erneut versuchen', run: 'retry' },
    };
  }
  if (f.pending > 0) {
    if (f.flushing) return { text: `${erfassungen(f.pending)} werden hochgeladen …` };
    return { text: `${erfassungen(f.pending)} warten auf Upload`, action: { label: 'Jetzt senden', run: 'send' } };
  }
  return null;
}

/** The upload status in the side navigation; the first state that applies wins. */
export function statusText(f: QueueFacts): StatusText | null {
  const queued = f.pending + f.failed;
  if (!f.online && queued > 0) {
    return { tone: 'offline', title: `${dokumente(queued)} ${wartet(queued)}`, detail: 'Werden hochgeladen, sobald Du wieder online bist.' };
  }
  if (f.flushing) {
    const total = Math.max(f.total, f.done + f.pending);
    return { tone: 'busy', title: `Lade ${dokumente(total)} hoch …`, detail: `${f.done} von ${total}`, progress: { done: f.done, total } };
  }
  if (f.failed > 0) {
    return {
      tone: 'error',
      title: `${dokumente(f.failed)} nicht hochgeladen`,
      detail: 'Tippe für Details – oder versuch es nochmal.',
      action: { label: 'Erneut', run: 'retry' },
    };
  }
  if (f.online && f.retrying > 0) {
    return {
      tone: 'waiting',
      title: `${dokumente(f.pending)} ${wartet(f.pending)}`,
      detail: 'Der Server antwortet gerade nicht – ich versuche es weiter.',
      action: { label: 'Jetzt senden', run: 'send' },
    };
  }
  if (f.arrived > 0 && queued === 0) {
    return { tone: 'done', title: 'Alles hochgeladen', detail: f.arrived === 1 ? '1 Dokument ist angekommen.' : `${f.arrived} Dokumente sind angekommen.` };
  }
  return null;
}

export function chipCount(n: number): string {
  return n > 99 ? '99+' : String(n);
}
