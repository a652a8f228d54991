/** Ranking of the command palette: German folding, word-start matches count most. */
export interface Candidate {
  id: string;
  group: PaletteGroup;
  label: string;
  hint?: string;
  words?: string;
}

export type PaletteGroup = 'Befehle' | 'Ansichten' | 'Aktionen' | 'Famlo' | 'Dokumente';
export const GROUP_ORDER: PaletteGroup[] = ['Befehle', 'Ansichten', 'Aktionen', 'Famlo', 'Dokumente'];
export const NOTHING_FOUND = 'Nichts gefunden. Frag einfach Deinen Famlo.';

export function foldGerman(text: string): string {
  return text.toLowerCase().replace(/ä/g, 'ae').replace(/ö/g, 'oe').replace(/ü/g, 'ue').replace(/ß/g, 'ss').trim();
}

const WORD_START = /[\s\-/„“"(]/;

function startsAWord(label: string, word: string): boolean {
  for (let i = label.indexOf(word); i > 0; i = label.indexOf(word, i + 1)) {
    if (WORD_START.test(label[i - 1])) return true;
  }
  return false;
}

/** Score of one candidate, or 0 when a query word matches nowhere. An empty query scores 1. */
export function scoreCandidate(query: string, c: Pick<Candidate, 'label' | 'hint' | 'words'>): number {
  const words = foldGerman(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return 1;
  const label = foldGerman(c.label);
  const rest = foldGerman(`${c.hint ?? ''} ${c.words ?? ''}`);
  let total = 0;
  for (const w of words) {
    let s = 0;
    if (label.startsWith(w)) s = 4;
    else if (startsAWord(label, w)) s = 3;
    else if (label.includes(w)) s = 2;
    else if (rest.includes(w)) s = 1;
    if (s === 0) return 0;
    total += s;
  }
  return total;
}

export interface RankedGroup {
  group: PaletteGroup;
  items: Candidate[];
}

/** Groups in fixed order, each sorted by score (stable) and cut to 6; the empty query shows less. */
export function rankPalette(query: string, candidates: Candidate[]): RankedGroup[] {
  const empty = foldGerman(query) === '';
  const out: RankedGroup[] = [];
  for (const group of GROUP_ORDER) {
    if (empty && (group === 'Aktionen' || group === 'Dokumente')) continue;
    const scored = candidates
      .map((c, i) => ({ c, i, s: c.group === group ? scoreCandidate(query, c) : 0 }))
      .filter((x) => x.s > 0)
      .sort((a, b) => b.s - a.s || a.i - b.i)
      .map((x) => x.c);
    const limit = empty && group === 'Famlo' ? 5 : 6;
    if (scored.length) out.push({ group, items: scored.slice(0, limit) });
  }
  return out;
}
