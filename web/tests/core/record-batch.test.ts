// Record batches loaded column by column must answer exactly what the JSON evaluation answers,
// whichever order the column groups arrive in, and must refuse broken packs without harm.
import { beforeAll, describe, expect, it } from 'vitest';
import { SmartRecordBatch, filterSmartQuery, type SmartQuery } from '@quandel/core';
import { module } from '../../../packages/shared/ts/runtime';
import { BASE_COLUMNS, DEADLINE_COLUMNS, TEXT_COLUMNS, packRecords } from '../../../packages/shared/ts/record_pack';
import { loadCore } from './loadCore';

beforeAll(loadCore);

const NOW = '2026-03-10T09:00:00Z';
const CASE_ID = '1b4e28ba-2fa1-11d2-883f-0016d3cca427';

// Every few records differ in each member a query reads, including missing and wrongly typed ones.
function sampleDocuments(): unknown[] {
  const kinds = ['rechnung', 'mahnung', 'vertrag', 'quittung', 'brief', 7];
  const statuses = ['filed', 'needs_review', 'processing', 'voided'];
  const senders = [{ name: 'Müller Bau GmbH' }, 'STADTWERKE SÜD', { name: 42 }, ['Liste'], null, { name: 'Ärztekammer Nord' }];
  const docs: unknown[] = [];
  for (let i = 0; i < 150; i++) {
    const d: Record<string, unknown> = {
      id: `doc-${i}`,
      docType: kinds[i % 6],
      status: statuses[i % 4],
      title: `Beleg ${i}${i % 5 === 0 ? ' Dachrinne' : ''}${i % 11 === 0 ? ' 📄 Größe' : ''}`,
      createdAt: `2026-02-${String((i % 28) + 1).padStart(2, '0')}T08:00:00Z`,
      sender: senders[i % 6],
      tags: [i % 2 ? 'Bau' : ' bezahlt ', i % 7 === 0 ? 'PRIVAT' : 3].slice(0, 1 + (i % 3)),
    };
    if (i % 7 !== 1) d.amountGross = i % 13 === 0 ? '120,00' : ((i * 37) % 2000) + 0.5;
    if (i % 5 !== 2) d.documentDate = i % 17 === 0 ? '2026-02-30' : `2026-0${1 + (i % 3)}-15T00:00:00Z`;
    if (i % 6 === 2) d.direction = 'out';
    if (i % 8 === 3) d.paid = true;
    if (i % 10 === 3) d.case = { id: CASE_ID.toUpperCase(), name: 'Neubau Süd' };
    if (i % 10 === 7) d.caseId = CASE_ID;
    if (i % 9 === 1) d.folderId = '3F2504E0-4F89-11D3-9A0C-0305E82C3301';
    if (i % 4 === 0) {
      d.deadlines = [
        { kind: ['payment', 'skonto', 'cancellation', 'eigene'][(i / 4) % 4], status: i % 8 ? 'open' : 'done', dueDate: `2026-03-${10 + (i % 20)}` },
        'kaputt',
      ];
    }
    if (i % 9 === 4) d.deadlines = { kind: 'skonto' };
    if (i % 2 === 0) {
      d.facts = [
        { key: 'total_gross', valueType: 'money', valueText: '1.234,50 €', status: i % 4 ? 'proposed' : 'rejected' },
        { key: 'iban', valueType: 'iban', valueText: 'DE89 3704 Kontoname', status: 'confirmed' },
      ];
    }
    if (i % 3 === 0) d.values = { kostenstelle: { value: 4711, text: '4711' }, geprueft: true };
    if (i % 12 === 5) d.textPreview = 'Sehr geehrte Damen und Herren, anbei die Dachrinne.';
    docs.push(d);
  }
  docs.push(null, 17, 'text', [], { docType: 'rechnung' });
  return docs;
}

const queries: SmartQuery[] = [
  {},
  { docTypes: ['rechnung', 'mahnung'], direction: 'in', unpaid: true },
  { status: ['needs_review'], minAmount: 100, maxAmount: 1500 },
  { tags: ['bau'], notTags: ['Privat'] },
  { anyTags: ['privat', 'bezahlt'] },
  { partyName: 'müller' },
  { partyName: 'süd', from: '2026-02-01', to: '2026-02-28' },
  { dueWithinDays: 5 },
  { deadlineKinds: ['skonto'], dueWithinDays: 14 },
  { deadlineKinds: ['custom'] },
  { caseId: CASE_ID },
  { folderIds: ['3f2504e0-4f89-11d3-9a0c-0305e82c3301'] },
  { text: 'dachrinne beleg' },
  { text: 'größe' },
  { text: 'kontoname' },
  { text: 'neubau', docTypes: ['mahnung'] },
  { fields: [{ key: 'total_gross', op: 'gte', value: 1000 }] },
  { fields: [{ key: 'kostenstelle', op: 'eq', value: '4711' }, { key: '@paid', op: 'eq', value: false }] },
  { fields: [{ key: '@amount', op: 'lt', value: '500,5' }], text: 'beleg' },
];

describe('record batches', () => {
  const docs = sampleDocuments();

  it('answer what the JSON evaluation answers, one batch for all queries', () => {
    const batch = new SmartRecordBatch(docs as object[]);
    for (const query of queries) {
      const hits = batch.filter(query, NOW);
      expect(hits, JSON.stringify(query)).toEqual(filterSmartQuery(query, docs as object[], NOW));
      // Every condition must keep some records and drop others, or the sample cannot tell.
      if (Object.keys(query).length > 0) expect(hits?.length, JSON.stringify(query)).toBeGreaterThan(0);
      expect(hits?.length ?? 0, JSON.stringify(query)).toBeLessThan(Object.keys(query).length > 0 ? docs.length : docs.length + 1);
    }
    batch.release();
  });

  it('answer the same when each query loads its own column groups', () => {
    for (const query of queries) {
      const batch = new SmartRecordBatch(JSON.stringify(docs));
      expect(batch.prepare(query, NOW)).toBe(true);
      expect(batch.filter(query, NOW), JSON.stringify(query)).toEqual(filterSmartQuery(query, docs as object[], NOW));
      batch.release();
    }
  });

  it('keeps records apart whatever their texts hold', () => {
    const odd = [
      { title: 'Ende mit halbem Zeichen \ud800', textPreview: '\udc00 Anfang' },
      { title: '🧾🧾 Dachrinne', fileName: 'scan\u0000.pdf' },
      { title: 'Größe', sender: 'Ölhandel' },
      { title: '' },
    ];
    const batch = new SmartRecordBatch(odd);
    expect(batch.filter({ text: 'dachrinne' }, NOW)).toEqual([1]);
    expect(batch.filter({ text: 'größe ölhandel' }, NOW)).toEqual([2]);
    expect(batch.filter({ text: 'anfang' }, NOW)).toEqual([0]);
    expect(batch.filter({ text: 'scan' }, NOW)).toEqual([1]);
    batch.release();
  });

  it('refuses invalid queries, bad lists and released batches', () => {
    expect(() => new SmartRecordBatch('{"kein": "array"}')).toThrow('Die Dokumentliste ist kein JSON-Array.');
    expect(() => new SmartRecordBatch('[1,')).toThrow('Die Dokumentliste ist kein JSON-Array.');
    const batch = new SmartRecordBatch([]);
    expect(batch.filter({}, NOW)).toEqual([]);
    expect(batch.filter({ docTypes: 'rechnung' } as unknown as SmartQuery, NOW)).toBeNull();
    expect(batch.prepare({ docTypes: 'rechnung' } as unknown as SmartQuery, NOW)).toBe(false);
    batch.release();
    expect(batch.filter({}, NOW)).toBeNull();
  });

  it('refuses broken packs and keeps the batch as it was', () => {
    const core = module();
    const load = (handle: number, pack: Uint8Array): number => {
      const area = core.recordPackBuffer(pack.length + 8);
      area.set(pack);
      return core.loadRecordPack(handle, pack.length);
    };
    const packed = (groups: number, records = docs): Uint8Array => packRecords(records, groups) ?? new Uint8Array(0);
    const base = packed(BASE_COLUMNS);
    const handle = load(0, base);
    expect(handle).toBeGreaterThan(0);
    const seen = core.filterRecordBatch(handle, '{"unpaid":true}', '2026-03-10');
    const text = packed(TEXT_COLUMNS);
    const broken = [
      base.subarray(0, base.length - 4), // cut short
      base, // the base group again
      packed(DEADLINE_COLUMNS, docs.slice(1)), // another record count
      Uint8Array.from(text, (b, i) => (i === 8 ? b ^ 0xf0 : b)), // unknown column groups
      text.subarray(0, 40),
      new Uint8Array(0),
      Uint8Array.from({ length: 64 }, (_, i) => (i * 37) & 0xff),
    ];
    for (const pack of broken) expect(load(handle, pack)).toBe(0);
    expect(load(0, packed(DEADLINE_COLUMNS))).toBe(0); // a batch starts with the base group
    expect(core.filterRecordBatch(handle, '{"unpaid":true}', '2026-03-10')).toBe(seen);
    expect(core.filterRecordBatch(handle, '{"text":"beleg"}', '2026-03-10')).toBe(-2);
    expect(core.recordBatchMissing(handle, '{"text":"beleg","dueWithinDays":3}', '2026-03-10')).toBe(
      TEXT_COLUMNS | DEADLINE_COLUMNS,
    );
    expect(load(handle, text)).toBe(handle);
    expect(core.filterRecordBatch(handle, '{"text":"beleg"}', '2026-03-10')).toBeGreaterThan(0);
    expect(core.recordPackBuffer(-1).length).toBe(0);
    expect(core.loadRecordPack(handle, 8)).toBe(0); // more than the staging area holds
    expect(packRecords(docs, BASE_COLUMNS, () => new Uint8Array(16))).toBeNull();
    expect(core.releaseSmartRecords(handle)).toBe(true);
  });
});
