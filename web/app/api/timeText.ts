// Texts for server times in local time: day, relative, date-and-time and short forms.

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const pad = (n: number) => String(n).padStart(2, '0');

function parse(text: string): Date | null {
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}
const day = (d: Date) => `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()}`;
const clock = (d: Date) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

export function dayText(text: string | null | undefined): string {
  if (!text) return '–';
  const iso = ISO_DAY.exec(text);
  if (iso) return `${iso[3]}.${iso[2]}.${iso[1]}`;
  const d = parse(text);
  if (d) return day(d);
  const head = ISO_DAY.exec(text.slice(0, 10));
  return head ? `${head[3]}.${head[2]}.${head[1]}` : text;
}

export function relativeText(text: string | null | undefined, now: Date = new Date()): string {
  if (!text) return '';
  const d = parse(text);
  if (!d) return '';
  const diff = now.getTime() - d.getTime();
  if (diff < -60_000) return dayText(text);
  if (diff < 60_000) return 'gerade eben';
  if (diff < 3_600_000) return `vor ${Math.floor(diff / 60_000)} Min.`;
  if (diff < 86_400_000) return `vor ${Math.floor(diff / 3_600_000)} Std.`;
  if (diff < 2 * 86_400_000) return 'gestern';
  const days = Math.floor(diff / 86_400_000);
  return days <= 6 ? `vor ${days} Tagen` : dayText(text);
}

export function dateTimeText(text: string | null | undefined): string {
  const d = text ? parse(text) : null;
  return d ? `${day(d)}, ${clock(d)}` : '';
}

export function shortTimeText(text: string | null | undefined, now: Date = new Date()): string {
  const d = text ? parse(text) : null;
  if (!d) return '';
  const same = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (same(d, now)) return `heute, ${clock(d)}`;
  if (same(d, yesterday)) return `gestern, ${clock(d)}`;
  return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}., ${clock(d)}`;
}
