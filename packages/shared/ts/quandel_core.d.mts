// Types of the generated WebAssembly loader (copied next to it by the core's WebAssembly build).
export interface QuandelCoreModule {
  call(name: string, argsJson: string): string;
  parseAmount(text: string): number;
  parseDate(text: string, now: string): string;
  formatEuro(value: number): string;
  formatNumber(value: number): string;
  formatDate(iso: string): string;
  workingDays(from: string, to: string, state: string): number;
  calendarDays(from: string, to: string): number;
  dayDiff(a: string, b: string): number;
  addDays(date: string, n: number): string;
  holidayList(year: number, state: string): string;
  echo(text: string): string;
  benchBatch(fn: string, inputs: string, extra: string, rounds: number): number;
  // Smart-query batches (filing module): records stored once, many queries over them.
  filterSmartQueryBatch(queryJson: string, recordsJson: string, today: string): string;
  storeSmartRecords(recordsJson: string): number;
  filterSmartStored(handle: number, queryJson: string, today: string): string;
  releaseSmartRecords(handle: number): boolean;
  // Packed record batches: staging area, loading, filtering and the hits of the last filter.
  recordPackBuffer(bytes: number): Uint8Array;
  loadRecordPack(handle: number, bytes: number): number;
  filterRecordBatch(handle: number, query: string, today: string): number;
  recordBatchMissing(handle: number, query: string, today: string): number;
  recordBatchHits(): Uint32Array;
}

export interface QuandelCoreOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
  /** Instantiates the module itself; calls receive with the instance and answers {} (asynchronous). */
  instantiateWasm?: (
    imports: WebAssembly.Imports,
    receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ) => Record<string, never>;
}

declare function createQuandelCore(options?: QuandelCoreOptions): Promise<QuandelCoreModule>;
export default createQuandelCore;
