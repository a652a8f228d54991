// Packs document records into one buffer for the core's record batches: each column as one typed
// array, every repeated text (kind, status, sender, tag, date) stored once and referred to by
// number, long texts back to back in one UTF-8 block. Only the members the queries read are
// taken, and only for the column groups asked for; the core reads and interprets them.

/** Column groups of a record batch (bit flags, as the core numbers them). */
export const BASE_COLUMNS = 1;
export const DEADLINE_COLUMNS = 2;
export const TEXT_COLUMNS = 4;
export const DETAIL_COLUMNS = 8;

const MAGIC = 0x4b505251;
// Members a field condition can read (the record as the core's record reader sees it).
const DETAIL_MEMBERS = [
  'docType', 'status', 'direction', 'title', 'dataClass', 'paid', 'tags', 'sender', 'amountGross',
  'createdAt', 'documentDate', 'case', 'caseId', 'folderId', 'values', 'facts',
] as const;

type Plain = Record<string, unknown>;

const isPlainObject = (value: unknown): value is Plain =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const member = (value: unknown, key: string): unknown => (isPlainObject(value) ? value[key] : undefined);
const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

class TextNumbers {
  private readonly ids = new Map<string, number>();
  readonly list: string[] = [];

  id(text: string): number {
    let id = this.ids.get(text);
    if (id === undefined) {
      id = this.list.length;
      this.ids.set(text, id);
      this.list.push(text);
    }
    return id;
  }
}

interface TextBlock {
  units: Uint32Array;
  bytes: Uint8Array;
}

const encoder = new TextEncoder();

// Pieces back to back, with their lengths in UTF-16 code units (the core cuts them apart again).
function textBlock(pieces: readonly string[]): TextBlock {
  const units = new Uint32Array(pieces.length);
  for (let i = 0; i < pieces.length; i++) units[i] = pieces[i].length;
  return { units, bytes: encoder.encode(pieces.join('')) };
}

type Part =
  | { kind: 'words'; data: Uint32Array }
  | { kind: 'doubles'; data: Float64Array }
  | { kind: 'text'; block: TextBlock };

const align = (n: number, to: number): number => Math.ceil(n / to) * to;

function packedSize(parts: readonly Part[]): number {
  let size = 0;
  for (const part of parts) {
    if (part.kind === 'words') size += 4 * part.data.length;
    else if (part.kind === 'doubles') size = align(size, 8) + 8 * part.data.length;
    else size += 8 + 4 * part.block.units.length + align(part.block.bytes.length, 4);
  }
  return align(size, 8);
}

function writeParts(parts: readonly Part[]): Uint8Array {
  const size = packedSize(parts);
  const buffer = new ArrayBuffer(size);
  const bytes = new Uint8Array(buffer);
  const words = new Uint32Array(buffer);
  let pos = 0;
  for (const part of parts) {
    if (part.kind === 'words') {
      words.set(part.data, pos / 4);
      pos += 4 * part.data.length;
    } else if (part.kind === 'doubles') {
      pos = align(pos, 8);
      new Float64Array(buffer, pos, part.data.length).set(part.data);
      pos += 8 * part.data.length;
    } else {
      const { units, bytes: text } = part.block;
      words[pos / 4] = units.length;
      words[pos / 4 + 1] = text.length;
      words.set(units, pos / 4 + 2);
      pos += 8 + 4 * units.length;
      bytes.set(text, pos);
      pos += align(text.length, 4);
    }
  }
  // The reader wants the buffer to end with the last part, so trailing padding is cut off.
  return pos === size ? bytes : bytes.subarray(0, pos);
}

function baseParts(records: readonly unknown[], texts: TextNumbers): Part[] {
  const n = records.length;
  // docType, status, direction, sender, case id, folder id, documentDate, createdAt, flags
  const columns = new Uint32Array(9 * n);
  const tagStart = new Uint32Array(n + 1);
  const tags: number[] = [];
  const amounts = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const record = records[i];
    const sender = member(record, 'sender');
    const legalCase = member(record, 'case');
    const caseId = isPlainObject(legalCase) ? textOf(legalCase.id) : '';
    columns[i] = texts.id(textOf(member(record, 'docType')));
    columns[n + i] = texts.id(textOf(member(record, 'status')));
    columns[2 * n + i] = texts.id(textOf(member(record, 'direction')));
    columns[3 * n + i] = texts.id(typeof sender === 'string' ? sender : textOf(member(sender, 'name')));
    columns[4 * n + i] = texts.id(caseId !== '' ? caseId : textOf(member(record, 'caseId')));
    columns[5 * n + i] = texts.id(textOf(member(record, 'folderId')));
    columns[6 * n + i] = texts.id(textOf(member(record, 'documentDate')).slice(0, 10));
    columns[7 * n + i] = texts.id(textOf(member(record, 'createdAt')).slice(0, 10));
    columns[8 * n + i] = member(record, 'paid') === true ? 1 : 0;
    const list = member(record, 'tags');
    if (Array.isArray(list)) {
      for (const tag of list) if (typeof tag === 'string') tags.push(texts.id(tag));
    }
    tagStart[i + 1] = tags.length;
    const amount = member(record, 'amountGross');
    amounts[i] = typeof amount === 'number' && Number.isFinite(amount) ? amount : NaN;
  }
  return [
    { kind: 'words', data: columns },
    { kind: 'words', data: tagStart },
    { kind: 'words', data: Uint32Array.from(tags) },
    { kind: 'doubles', data: amounts },
  ];
}

function deadlineParts(records: readonly unknown[], texts: TextNumbers): Part[] {
  const starts = new Uint32Array(records.length + 1);
  const triples: number[] = [];
  records.forEach((record, i) => {
    const list = member(record, 'deadlines');
    if (Array.isArray(list)) {
      for (const deadline of list) {
        triples.push(
          texts.id(textOf(member(deadline, 'kind'))),
          texts.id(textOf(member(deadline, 'dueDate'))),
          member(deadline, 'status') === 'open' ? 1 : 0,
        );
      }
    }
    starts[i + 1] = triples.length / 3;
  });
  return [
    { kind: 'words', data: starts },
    { kind: 'words', data: Uint32Array.from(triples) },
  ];
}

function textParts(records: readonly unknown[]): Part[] {
  const pieces: string[] = new Array<string>(5 * records.length);
  records.forEach((record, i) => {
    const legalCase = member(record, 'case');
    const facts = member(record, 'facts');
    pieces[5 * i] = textOf(member(record, 'title'));
    pieces[5 * i + 1] = textOf(member(record, 'textPreview'));
    pieces[5 * i + 2] = textOf(member(record, 'fileName'));
    pieces[5 * i + 3] = isPlainObject(legalCase) ? textOf(legalCase.name) : '';
    pieces[5 * i + 4] = Array.isArray(facts) && facts.length > 0 ? JSON.stringify(facts) : '';
  });
  return [{ kind: 'text', block: textBlock(pieces) }];
}

function detailParts(records: readonly unknown[]): Part[] {
  const pieces = records.map((record) => {
    if (!isPlainObject(record)) return '';
    const picked: Plain = {};
    for (const key of DETAIL_MEMBERS) if (key in record) picked[key] = record[key];
    return JSON.stringify(picked);
  });
  return [{ kind: 'text', block: textBlock(pieces) }];
}

/** The column groups `groups` of `records` as one buffer for the core. */
export function packRecords(records: readonly unknown[], groups: number): Uint8Array {
  const texts = new TextNumbers();
  const body: Part[] = [];
  if (groups & BASE_COLUMNS) body.push(...baseParts(records, texts));
  if (groups & DEADLINE_COLUMNS) body.push(...deadlineParts(records, texts));
  if (groups & TEXT_COLUMNS) body.push(...textParts(records));
  if (groups & DETAIL_COLUMNS) body.push(...detailParts(records));
  const header = Uint32Array.of(MAGIC, records.length, groups & 15);
  return writeParts([{ kind: 'words', data: header }, { kind: 'text', block: textBlock(texts.list) }, ...body]);
}
