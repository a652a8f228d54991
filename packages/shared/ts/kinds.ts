// Document kinds, their field schemas and the helpers over extracted values (facts).
import { callCore, type Json } from './runtime';

export type KindKey =
  | 'rechnung'
  | 'gutschrift'
  | 'mahnung'
  | 'lieferschein'
  | 'bestellung'
  | 'angebot'
  | 'auftragsbestaetigung'
  | 'vertrag'
  | 'bescheid'
  | 'brief'
  | 'kontoauszug'
  | 'lohnabrechnung'
  | 'quittung'
  | 'aufmass'
  | 'bautagebuch'
  | 'maengelanzeige'
  | 'protokoll'
  | 'formular'
  | 'sonstiges';

export type FieldType =
  | 'party'
  | 'money'
  | 'date'
  | 'text'
  | 'percent'
  | 'iban'
  | 'vat_id'
  | 'number'
  | 'list'
  | 'boolean';

export type Tone = 'yellow' | 'teal' | 'rose' | 'gray' | 'violet';

export interface KindField {
  key: string;
  label: string;
  type: FieldType;
  required: boolean;
  hint?: string;
}

export interface DocumentKind {
  id: string;
  label: string;
  plural: string;
  icon: string;
  tone: Tone;
  keywords: string[];
  fields: KindField[];
}

export type FactSourceKey = 'einvoice' | 'rule' | 'ai' | 'user' | 'form';
export type FactStatus = 'proposed' | 'confirmed' | 'superseded' | 'rejected';

export interface Fact {
  id: string;
  key: string;
  label: string;
  valueType: string;
  valueText: string;
  valueNum: number | null;
  valueDate: string | null;
  source: FactSourceKey | string;
  status: FactStatus;
  confidence: number;
  page: number | null;
  bbox: { x: number; y: number; w: number; h: number } | null;
  quote: string | null;
}

export interface FactSource {
  key: FactSourceKey;
  label: string;
  tone: Tone;
  hint: string;
}

export type DataClassKey = 'general' | 'finance' | 'personnel' | 'health';

export interface DataClass {
  key: DataClassKey;
  label: string;
  hint: string;
}

export type NeedKey = 'datev' | 'payment' | 'cancel' | 'defect';

export interface Need {
  need: NeedKey;
  label: string;
  /** Kind key to the field keys the follow-up step needs. */
  kinds: Record<string, string[]>;
}

export interface MissingField {
  key: string;
  label: string;
  type: string;
}

export type CustomFieldType = 'text' | 'date' | 'money' | 'number';

export interface CustomField {
  label: string;
  type: CustomFieldType;
}

/** The document fields the status line and the needs look at. */
export interface FactHolder {
  docType?: string;
  status?: string;
  facts?: Partial<Fact>[];
  history?: { action: string; actorKind: string }[];
}

type FactLike = Partial<Fact>;

const asJson = (value: unknown): Json => (value ?? null) as Json;

export function documentKinds(): DocumentKind[] {
  return callCore<DocumentKind[]>('documentKinds');
}

export function kindKeys(): KindKey[] {
  return callCore<KindKey[]>('kindKeys');
}

/** The kind of a key; unknown or empty keys give the catch-all kind "sonstiges". */
export function kindByKey(key: string | null | undefined): DocumentKind {
  return callCore<DocumentKind>('kindByKey', [key ?? '']);
}

export function kindLabel(key: string | null | undefined, plural = false): string {
  return callCore<string>('kindLabel', [key ?? '', plural]);
}

export function requiredKeys(kind: string | null | undefined): string[] {
  return callCore<string[]>('requiredKeys', [kind ?? '']);
}

export function extractableFields(kind: string | null | undefined): KindField[] {
  return callCore<KindField[]>('extractableFields', [kind ?? '']);
}

export function activeFacts<T extends FactLike>(facts: readonly T[]): T[] {
  return callCore<T[]>('activeFacts', [asJson(facts)]);
}

export function factLabel(fact: FactLike, docType: string | null | undefined): string {
  return callCore<string>('factLabel', [asJson(fact), docType ?? '']);
}

export function displayText(fact: FactLike): string {
  return callCore<string>('displayText', [asJson(fact)]);
}

export function editText(fact: FactLike): string {
  return callCore<string>('editText', [asJson(fact)]);
}

export type InputMode = 'decimal' | 'numeric' | 'text';

export function inputMode(valueType: string | FactLike): InputMode {
  return callCore<InputMode>('inputMode', [asJson(valueType)]);
}

export function needsAttention(fact: FactLike): boolean {
  return callCore<boolean>('needsAttention', [asJson(fact)]);
}

export function summaryTone(fact: FactLike): 'ok' | 'warn' {
  return callCore<'ok' | 'warn'>('summaryTone', [asJson(fact)]);
}

export function confidenceText(confidence: number): string {
  return callCore<string | null>('confidenceText', [confidence]) ?? '0 %';
}

/** Teal, yellow or rose; a fact entered by the user is always teal. */
export function confidenceTone(factOrConfidence: FactLike | number): 'teal' | 'yellow' | 'rose' {
  return callCore<'teal' | 'yellow' | 'rose' | null>('confidenceTone', [asJson(factOrConfidence)]) ?? 'rose';
}

export function headlineFacts<T extends FactLike>(
  facts: readonly T[],
  docType: string | null | undefined,
  limit = 6,
): T[] {
  return callCore<T[]>('headlineFacts', [asJson(facts), docType ?? '', limit]);
}

export function isHeadlineAmount(fact: FactLike): boolean {
  return callCore<boolean>('isHeadlineAmount', [asJson(fact)]);
}

export function sourceBadge(source: string | null | undefined): FactSource {
  return callCore<FactSource>('sourceBadge', [source ?? '']);
}

export function statusLine(document: FactHolder): string | null {
  return callCore<string | null>('statusLine', [asJson(document)]);
}

export function factSources(): FactSource[] {
  return callCore<FactSource[]>('factSources');
}

export function dataClasses(): DataClass[] {
  return callCore<DataClass[]>('dataClasses');
}

export function dataClass(key: string | null | undefined): DataClass {
  return callCore<DataClass>('dataClass', [key ?? '']);
}

export function needs(): Need[] {
  return callCore<Need[]>('needs');
}

/** The follow-up purpose that applies to a kind, or null. */
export function needFor(docType: string | null | undefined): NeedKey | null {
  return callCore<NeedKey | null>('needFor', [docType ?? '']);
}

export function missingNeedFields(need: NeedKey, document: FactHolder): MissingField[] {
  return callCore<MissingField[]>('missingNeedFields', [need, asJson(document)]);
}

export function guessFieldType(name: string, hint = ''): CustomFieldType {
  return callCore<CustomFieldType>('guessFieldType', [name, hint]);
}

/** "Beginn (Datum), Kaltmiete (Betrag); Mieter" into typed fields, at most twenty. */
export function parseCustomFields(input: string): CustomField[] {
  return callCore<CustomField[]>('parseCustomFields', [input]);
}

export function parseKeywords(input: string): string[] {
  return callCore<string[]>('parseKeywords', [input]);
}
