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
const NOTHING: Plain = Object.freeze({});
// Anything but a plain object reads as a record without members.
const asRecord = (value: unknown): Plain => (isPlainObject(value) ? value : NOTHING);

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

// A list of numbers that grows as needed, without boxing them in a JavaScript array.
class Numbers {
  private data: Uint32Array;
  length = 0;

  constructor(capacity: number) {
    this.data = new Uint32Array(Math.max(16, capacity));
  }

  push(value: number): void {
    if (this.length === this.data.length) {
      const bigger = new Uint32Array(2 * this.data.length);
      bigger.set(this.data);
      this.data = bigger;
    }
    this.data[this.length++] = value;
  }

  values(): Uint32Array {
    return this.data.subarray(0, this.length);
  }
}

interface TextBlock {
  units: Uint32Array;
  bytes: Uint8Array;
}

const encoder = new TextEncoder();

// Pieces back to back, with their lengths in UTF-16 code units (the core cuts them apart again).
// The pieces of one record (`perRecord` of them) are encoded in one go: one large joined string
// costs far more than many small ones.
function textBlock(pieces: readonly string[], perRecord = 1): TextBlock {
  const units = new Uint32Array(pieces.length);
  let total = 0;
  for (let i = 0; i < pieces.length; i++) {
    units[i] = pieces[i].length;
    total += units[i];
  }
  let bytes = new Uint8Array(Math.ceil(total * 1.2) + 64);
  let used = 0;
  for (let i = 0; i < pieces.length; i += perRecord) {
    let text = pieces[i];
    for (let k = 1; k < perRecord; k++) text += pieces[i + k];
    for (;;) {
      const { read, written } = encoder.encodeInto(text, bytes.subarray(used));
      if (read === text.length) {
        used += written;
        break;
      }
      const bigger = new Uint8Array(2 * bytes.length + 3 * text.length);
      bigger.set(bytes.subarray(0, used));
      bytes = bigger;
    }
  }
  return { units, bytes: bytes.subarray(0, used) };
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

const bytesOf = (data: Uint32Array | Float64Array): Uint8Array =>
  new Uint8Array(data.buffer, data.byteOffset, data.byteLength);

// Writes the parts into the area `allocate` hands out (any alignment; padding left as it is).
function writeParts(parts: readonly Part[], allocate: (bytes: number) => Uint8Array): Uint8Array | null {
  const size = packedSize(parts);
  const area = allocate(size);
  if (area.length < size) return null;
  const view = new DataView(area.buffer, area.byteOffset, size);
  let pos = 0;
  for (const part of parts) {
    if (part.kind === 'words') {
      area.set(bytesOf(part.data), pos);
      pos += 4 * part.data.length;
    } else if (part.kind === 'doubles') {
      pos = align(pos, 8);
      area.set(bytesOf(part.data), pos);
      pos += 8 * part.data.length;
    } else {
      const { units, bytes } = part.block;
      view.setUint32(pos, units.length, true);
      view.setUint32(pos + 4, bytes.length, true);
      area.set(bytesOf(units), pos + 8);
      pos += 8 + 4 * units.length;
      area.set(bytes, pos);
      pos += align(bytes.length, 4);
    }
  }
  // The reader wants the pack to end with its last part, so trailing padding is cut off.
  return area.subarray(0, pos);
}

function baseParts(records: readonly unknown[], texts: TextNumbers): Part[] {
  const n = records.length;
  // docType, status, direction, sender, case id, folder id, documentDate, createdAt, flags
  const columns = new Uint32Array(9 * n);
  const tagStart = new Uint32Array(n + 1);
  const tags = new Numbers(2 * n);
  const amounts = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const record = asRecord(records[i]);
    const sender = record.sender;
    const legalCase = record.case;
    const caseId = isPlainObject(legalCase) ? textOf(legalCase.id) : '';
    columns[i] = texts.id(textOf(record.docType));
    columns[n + i] = texts.id(textOf(record.status));
    columns[2 * n + i] = texts.id(textOf(record.direction));
    columns[3 * n + i] = texts.id(typeof sender === 'string' ? sender : textOf(member(sender, 'name')));
    columns[4 * n + i] = texts.id(caseId !== '' ? caseId : textOf(record.caseId));
    columns[5 * n + i] = texts.id(textOf(record.folderId));
    columns[6 * n + i] = texts.id(textOf(record.documentDate).slice(0, 10));
    columns[7 * n + i] = texts.id(textOf(record.createdAt).slice(0, 10));
    columns[8 * n + i] = record.paid === true ? 1 : 0;
    const list = record.tags;
    if (Array.isArray(list)) {
      for (let k = 0; k < list.length; k++) {
        const tag: unknown = list[k];
        if (typeof tag === 'string') tags.push(texts.id(tag));
      }
    }
    tagStart[i + 1] = tags.length;
    const amount = record.amountGross;
    amounts[i] = typeof amount === 'number' && Number.isFinite(amount) ? amount : NaN;
  }
  return [
    { kind: 'words', data: columns },
    { kind: 'words', data: tagStart },
    { kind: 'words', data: tags.values() },
    { kind: 'doubles', data: amounts },
  ];
}

function deadlineParts(records: readonly unknown[], texts: TextNumbers): Part[] {
  const starts = new Uint32Array(records.length + 1);
  const triples = new Numbers(records.length);
  records.forEach((record, i) => {
    const list = asRecord(record).deadlines;
    if (Array.isArray(list)) {
      for (const deadline of list) {
        const entry = asRecord(deadline);
        triples.push(texts.id(textOf(entry.kind)));
        triples.push(texts.id(textOf(entry.dueDate)));
        triples.push(entry.status === 'open' ? 1 : 0);
      }
    }
    starts[i + 1] = triples.length / 3;
  });
  return [
    { kind: 'words', data: starts },
    { kind: 'words', data: triples.values() },
  ];
}

function textParts(records: readonly unknown[]): Part[] {
  const pieces: string[] = new Array<string>(5 * records.length);
  records.forEach((value, i) => {
    const record = asRecord(value);
    const legalCase = record.case;
    const facts = record.facts;
    pieces[5 * i] = textOf(record.title);
    pieces[5 * i + 1] = textOf(record.textPreview);
    pieces[5 * i + 2] = textOf(record.fileName);
    pieces[5 * i + 3] = isPlainObject(legalCase) ? textOf(legalCase.name) : '';
    pieces[5 * i + 4] = Array.isArray(facts) && facts.length > 0 ? JSON.stringify(facts) : '';
  });
  return [{ kind: 'text', block: textBlock(pieces, 5) }];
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

/**
 * The column groups `groups` of `records` as one buffer for the core, written into the area that
 * `allocate` hands out for the given size (by default a fresh array). Null when the area is too small.
 */
export function packRecords(
  records: readonly unknown[],
  groups: number,
  allocate: (bytes: number) => Uint8Array = (bytes) => new Uint8Array(bytes),
): Uint8Array | null {
  const texts = new TextNumbers();
  const body: Part[] = [];
  if (groups & BASE_COLUMNS) body.push(...baseParts(records, texts));
  if (groups & DEADLINE_COLUMNS) body.push(...deadlineParts(records, texts));
  if (groups & TEXT_COLUMNS) body.push(...textParts(records));
  if (groups & DETAIL_COLUMNS) body.push(...detailParts(records));
  const header = Uint32Array.of(MAGIC, records.length, groups & 15);
  return writeParts([{ kind: 'words', data: header }, { kind: 'text', block: textBlock(texts.list) }, ...body], allocate);
}
