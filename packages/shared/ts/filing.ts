// Folder templates, filing rules, retention classes and smart queries (model, validation,
// description and evaluation over document records). Only this facade reads the clock.
import { callCore, module, nowIso, type Json } from './runtime';
import { BASE_COLUMNS, packRecords } from './record_pack';

export type Direction = 'in' | 'out';
export type DocumentStatus = 'processing' | 'needs_review' | 'filed' | 'error' | 'voided';
export type FieldOp = 'eq' | 'neq' | 'contains' | 'gt' | 'gte' | 'lt' | 'lte' | 'empty' | 'notEmpty';

export interface FieldCondition {
  key: string;
  op: FieldOp;
  value?: string | number | boolean | null;
}

export interface SmartQuery {
  docTypes?: string[];
  direction?: Direction;
  unpaid?: boolean;
  status?: DocumentStatus[];
  tags?: string[];
  anyTags?: string[];
  notTags?: string[];
  partyName?: string;
  minAmount?: number;
  maxAmount?: number;
  dueWithinDays?: number;
  deadlineKinds?: string[];
  from?: string;
  to?: string;
  caseId?: string;
  folderIds?: string[];
  text?: string;
  fields?: FieldCondition[];
}

export interface QueryIssue {
  path: string;
  message: string;
}

export interface QueryCheck {
  ok: boolean;
  query: SmartQuery | null;
  issues: QueryIssue[];
}

/** The filter model of the filing view. */
export interface FilterModel {
  q?: string;
  type?: string;
  status?: string;
  caseId?: string;
  partyName?: string;
  from?: string;
  to?: string;
  min?: number | string;
  max?: number | string;
}

export type FolderFieldType = 'text' | 'number' | 'money' | 'date' | 'checkbox' | 'select' | 'person' | 'link';

export interface FieldTemplate {
  key: string;
  label: string;
  type: FolderFieldType;
  sourceKey?: string;
  required: boolean;
  options?: string[];
}

export interface FolderTemplate {
  key: string;
  name: string;
  icon: string;
  color: string;
  description: string;
  docTypes: string[];
  direction?: Direction;
  fields: FieldTemplate[];
  kind?: 'smart';
  smartQuery?: SmartQuery;
  retention?: string;
  topics?: string[];
  forms?: string[];
  children?: FolderTemplate[];
}

/** What a pack may change on a base template. */
export interface TemplateOptions {
  name?: string;
  icon?: string;
  projectLabel?: string;
  projectRequired?: boolean;
  extraFields?: (Omit<FieldTemplate, 'required'> & { required?: boolean })[];
  topics?: string[];
  retention?: string;
  /** The N of the deadline smart folder. */
  days?: number;
}

export type FieldConstructor =
  | 'title'
  | 'docType'
  | 'date'
  | 'created'
  | 'amount'
  | 'sender'
  | 'recipient'
  | 'paid'
  | 'project'
  | 'tags'
  | 'status'
  | 'invoiceNumber'
  | 'grossOrDue'
  | 'due'
  | 'skontoDate'
  | 'skontoPercent'
  | 'costCenter'
  | 'subject'
  | 'formName'
  | 'submittedBy';

export interface Labelled {
  key: string;
  label: string;
}

export interface ResolvedValue {
  value: string | number | boolean;
  text: string;
  source: string;
}

export interface FilingRule {
  if: { docTypes?: string[]; sender?: string; minAmount?: number; text?: string };
  then: {
    folderId?: string;
    folderKey?: string;
    tags?: string[];
    fields?: Record<string, string | number | boolean>;
    approval?: { role: string; minAmount?: number };
    workflowId?: string;
  };
}

/** One row of the drop-zone rule editor. */
export interface RuleRow {
  docType?: string;
  sender?: string;
  minAmount?: string | number;
  text?: string;
  folderId?: string;
  tags?: string;
  fields?: Record<string, string | number | boolean>;
  approvalRole?: string;
  approvalMinAmount?: string | number;
  workflowId?: string;
}

export interface RuleIssue {
  index: number;
  message: string;
}

export interface RuleSet {
  ok: boolean;
  rules: FilingRule[] | null;
  issues: RuleIssue[];
}

export interface RuleMatch {
  index: number;
  then: FilingRule['then'];
  approvalRole: string | null;
}

interface BatchBindings {
  filterSmartQueryBatch(query: string, records: string, today: string): string;
  storeSmartRecords(records: string): number;
  filterSmartStored(handle: number, query: string, today: string): string;
  releaseSmartRecords(handle: number): boolean;
  recordPackBuffer(bytes: number): Uint8Array;
  loadRecordPack(handle: number, bytes: number): number;
  filterRecordBatch(handle: number, query: string, today: string): number;
  recordBatchMissing(handle: number, query: string, today: string): number;
  recordBatchHits(): Uint32Array;
}

const asJson = (value: unknown): Json => (value ?? null) as Json;
const batch = (): BatchBindings => module() as unknown as BatchBindings;
const todayOf = (now: string): string => callCore<string>('today', [now]);

export function baseFolderTemplates(options: TemplateOptions = {}): FolderTemplate[] {
  return callCore<FolderTemplate[]>('baseFolderTemplates', [asJson(options)]);
}

export function smartFolderTemplates(options: TemplateOptions = {}): FolderTemplate[] {
  return callCore<FolderTemplate[]>('smartFolderTemplates', [asJson(options)]);
}

export function folderTemplate(key: string, options: TemplateOptions = {}): FolderTemplate | null {
  return callCore<FolderTemplate | null>('folderTemplate', [key, asJson(options)]);
}

export function fieldTemplate(name: FieldConstructor, label?: string, required?: boolean): FieldTemplate {
  return callCore<FieldTemplate>('fieldTemplate', [name, label ?? '', required ?? null]);
}

export function sourceAlternatives(sourceKey: string): string[] {
  return callCore<string[]>('sourceAlternatives', [sourceKey]);
}

/** The value a folder column shows: the first alternative of the source key that has one. */
export function resolveSourceKey(sourceKey: string, document: object, fieldKey = ''): ResolvedValue | null {
  return callCore<ResolvedValue | null>('resolveSourceKey', [sourceKey, asJson(document), fieldKey]);
}

export function retentionClasses(): Labelled[] {
  return callCore<Labelled[]>('retentionClasses');
}

export function isRetentionClass(key: string): boolean {
  return callCore<boolean>('isRetentionClass', [key]);
}

export function deadlineKinds(): Labelled[] {
  return callCore<Labelled[]>('deadlineKinds');
}

export function documentStatuses(): Labelled[] {
  return callCore<Labelled[]>('documentStatuses');
}

export function tagVocabulary(): { tag: string; words: string[] }[] {
  return callCore<{ tag: string; words: string[] }[]>('tagVocabulary');
}

export function tagsForText(text: string): string[] {
  return callCore<string[]>('tagsForText', [text]);
}

export function parseTagInput(input: string, limit = 20): string[] {
  return callCore<string[]>('parseTagInput', [input, limit]);
}

export function validateSmartQuery(query: unknown): QueryCheck {
  return callCore<QueryCheck>('validateSmartQuery', [asJson(query)]);
}

export function isEmptySmartQuery(query: SmartQuery): boolean {
  return callCore<boolean | null>('isEmptySmartQuery', [asJson(query)]) ?? true;
}

export function describeSmartQuery(query: SmartQuery): string {
  return callCore<string | null>('describeSmartQuery', [asJson(query)]) ?? '';
}

export function smartQueryFromFilter(filter: FilterModel): SmartQuery {
  return callCore<SmartQuery>('smartQueryFromFilter', [asJson(filter)]);
}

/** Whether one document matches; null when the query is invalid. */
export function evaluateSmartQuery(query: SmartQuery, document: object, now: string = nowIso()): boolean | null {
  return callCore<boolean | null>('evaluateSmartQuery', [asJson(query), asJson(document), todayOf(now)]);
}

/** Indices of the matching documents in one call; null when the query is invalid. */
export function filterSmartQuery(query: SmartQuery, documents: readonly object[], now: string = nowIso()): number[] | null {
  const answer = batch().filterSmartQueryBatch(JSON.stringify(query), JSON.stringify(documents), todayOf(now));
  return JSON.parse(answer) as number[] | null;
}

// Packs the groups straight into the module's staging area and reads them into batch `handle`
// (0 starts a new batch). Answers the batch's handle, or 0 when the module refuses.
function loadPack(handle: number, records: readonly unknown[], groups: number): number {
  const pack = packRecords(records, groups, (bytes) => batch().recordPackBuffer(bytes));
  return pack ? batch().loadRecordPack(handle, pack.length) : 0;
}

/**
 * Documents prepared once in the module, for running many queries over the same batch. The batch
 * starts with the columns most queries read and takes the rest (deadlines, searchable text,
 * fields) from the documents when a query first needs them, so keep the list unchanged while the
 * batch lives. Call release() when done; the records stay in the module's memory until then.
 */
export class SmartRecordBatch {
  private handle: number;
  private readonly documents: readonly unknown[];

  constructor(documents: readonly object[] | string) {
    let list: unknown = documents;
    if (typeof documents === 'string') {
      try {
        list = JSON.parse(documents);
      } catch {
        list = null;
      }
    }
    if (!Array.isArray(list)) throw new Error('Die Dokumentliste ist kein JSON-Array.');
    this.documents = list;
    this.handle = loadPack(0, list, BASE_COLUMNS);
    if (this.handle === 0) throw new Error('Die Dokumente passen nicht in den Speicher. Lade weniger auf einmal.');
  }

  get size(): number {
    return this.documents.length;
  }

  /** Loads what the query reads, so that the next filter() only evaluates; false when it is invalid. */
  prepare(query: SmartQuery, now: string = nowIso()): boolean {
    if (this.handle === 0) return false;
    const missing = batch().recordBatchMissing(this.handle, JSON.stringify(query), todayOf(now));
    if (missing > 0) this.load(missing);
    return missing >= 0;
  }

  filter(query: SmartQuery, now: string = nowIso()): number[] | null {
    if (this.handle === 0) return null;
    const text = JSON.stringify(query);
    const today = todayOf(now);
    let count = batch().filterRecordBatch(this.handle, text, today);
    if (count === -2) {
      this.load(batch().recordBatchMissing(this.handle, text, today));
      count = batch().filterRecordBatch(this.handle, text, today);
    }
    return count < 0 ? null : Array.from(batch().recordBatchHits());
  }

  release(): void {
    if (this.handle !== 0) batch().releaseSmartRecords(this.handle);
    this.handle = 0;
  }

  private load(groups: number): void {
    if (loadPack(this.handle, this.documents, groups) === 0) {
      throw new Error('Die Dokumente passen nicht in den Speicher. Lade weniger auf einmal.');
    }
  }
}

export function buildFilingRules(rows: readonly RuleRow[]): RuleSet {
  return callCore<RuleSet>('buildFilingRules', [asJson(rows)]);
}

export function validateFilingRules(rules: unknown): RuleSet {
  return callCore<RuleSet>('validateFilingRules', [asJson(rules)]);
}

/** The first rule whose conditions the document meets, with its actions, or null. */
export function matchFilingRules(rules: readonly FilingRule[], document: object): RuleMatch | null {
  return callCore<RuleMatch | null>('matchFilingRules', [asJson(rules), asJson(document)]);
}
