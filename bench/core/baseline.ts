// Plain TypeScript versions of the core's hot paths: what the web app would run without the
// WebAssembly module. Used as the baseline of the core benchmark (bundled by Vite like the app).

interface Deadline {
  kind?: string;
  status?: string;
  dueDate?: string;
}

export interface BenchDocument {
  docType?: string;
  status?: string;
  direction?: string;
  paid?: boolean;
  tags?: string[];
  title?: string;
  textPreview?: string;
  fileName?: string;
  sender?: { name?: string };
  case?: { name?: string };
  amountGross?: number;
  documentDate?: string;
  createdAt?: string;
  deadlines?: Deadline[];
}

export interface BenchQuery {
  docTypes?: string[];
  status?: string[];
  direction?: string;
  unpaid?: boolean;
  anyTags?: string[];
  minAmount?: number;
  from?: string;
  dueWithinDays?: number;
  deadlineKinds?: string[];
  text?: string;
}

interface HolidayLibrary {
  isHoliday(day: Date): false | { type: string }[];
}

// Amount reading, step by step as German papers need it.
export function parseAmountJs(text: string): number | null {
  let s = String(text).replace(/[^\d,.-]/g, '');
  if (!s) return null;
  if (/,\d{1,2}$/.test(s)) s = s.replace(/\./g, '').replace(',', '.');
  else if (/\.\d{1,2}$/.test(s) && s.includes(',')) s = s.replace(/,/g, '');
  else s = s.replace(/[.,](?=\d{3}(?:\D|$))/g, '').replace(',', '.');
  const n = Number(s);
  if (!Number.isFinite(n)) return null;
  return Math.round(n * 100) / 100;
}

// The smart-query filter as the web app would write it over plain document objects: every
// condition of the query checked per record, texts lower-cased on the way.
export function filterDocumentsJs(query: BenchQuery, records: readonly BenchDocument[], today: string): number[] {
  const types = query.docTypes ?? [];
  const statuses = query.status ?? [];
  const anyTags = (query.anyTags ?? []).map((t) => t.toLowerCase());
  const words = (query.text ?? '').toLowerCase().split(/\s+/).filter(Boolean);
  const deadlineKinds = query.deadlineKinds ?? [];
  let dueLimit: string | null = null;
  if (query.dueWithinDays != null) {
    const limit = new Date(`${today}T00:00:00Z`);
    limit.setUTCDate(limit.getUTCDate() + query.dueWithinDays);
    dueLimit = limit.toISOString().slice(0, 10);
  }
  const needTags = query.unpaid === true || anyTags.length > 0;
  const hits: number[] = [];
  for (let i = 0; i < records.length; i++) {
    const r = records[i];
    if (types.length && !types.includes(r.docType ?? '')) continue;
    if (statuses.length && !statuses.includes(r.status ?? '')) continue;
    if (query.direction && (r.direction === 'out' ? 'out' : 'in') !== query.direction) continue;
    const tags = needTags ? (r.tags ?? []).map((t) => t.trim().toLowerCase()) : [];
    if (query.unpaid && (r.paid === true || tags.includes('bezahlt'))) continue;
    if (anyTags.length && !anyTags.some((t) => tags.includes(t))) continue;
    if (query.minAmount != null && !(typeof r.amountGross === 'number' && r.amountGross >= query.minAmount)) continue;
    const date = r.documentDate || (r.createdAt ?? '').slice(0, 10);
    if (query.from && (!date || date < query.from)) continue;
    if (dueLimit || deadlineKinds.length) {
      const found = (r.deadlines ?? []).some(
        (d) => d.status === 'open' && (!deadlineKinds.length || deadlineKinds.includes(d.kind ?? '')) && (!dueLimit || (d.dueDate && d.dueDate <= dueLimit)),
      );
      if (!found) continue;
    }
    if (words.length) {
      const hay = [r.title, r.textPreview, r.fileName, r.sender?.name, r.case?.name, ...(r.tags ?? [])]
        .filter(Boolean)
        .join('\n')
        .toLowerCase();
      if (!words.every((w) => hay.includes(w))) continue;
    }
    hits.push(i);
  }
  return hits;
}

// Working days of a range with a holiday library's per-day check.
export function workingDaysWithLibrary(hd: HolidayLibrary, from: string, to: string): number {
  let count = 0;
  const day = new Date(`${from}T12:00:00Z`);
  const end = new Date(`${to}T12:00:00Z`);
  for (; day <= end; day.setUTCDate(day.getUTCDate() + 1)) {
    const w = day.getUTCDay();
    if (w === 0 || w === 6) continue;
    const hit = hd.isHoliday(day);
    if (!hit || !hit.some((h) => h.type === 'public')) count++;
  }
  return count;
}
