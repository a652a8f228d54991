// Loading the core's WebAssembly module once and calling its functions. Other facade files use
// callCore() or module() from here; only initCore() is asynchronous.
import createQuandelCore, { type QuandelCoreModule } from '../wasm/quandel_core.mjs';
import { EARLY_COMPILE_KEY } from './earlyCompile';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

let instance: QuandelCoreModule | null = null;
let loading: Promise<void> | null = null;

/**
 * Loads the module; later calls wait for the same load. In node pass the bytes of
 * quandel_core.wasm, in the browser the file is fetched next to the bundled loader.
 */
export function initCore(wasmBinary?: ArrayBuffer | Uint8Array): Promise<void> {
  if (instance) return Promise.resolve();
  if (!loading) {
    const early = wasmBinary ? null : takeEarlyCompile();
    const creating = early
      ? early.then((compiled) => (compiled ? fromCompiled(compiled) : fetchAndCreate()))
      : fetchAndCreate(wasmBinary);
    loading = creating.then(
      (m) => {
        instance = m;
      },
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

function fetchAndCreate(wasmBinary?: ArrayBuffer | Uint8Array): Promise<QuandelCoreModule> {
  return createQuandelCore(
    wasmBinary ? { wasmBinary } : { locateFile: () => new URL('../wasm/quandel_core.wasm', import.meta.url).href },
  );
}

/**
 * The page head may start compiling the module while the scripts still load (a promise of the
 * compiled module under EARLY_COMPILE_KEY). Taken once; a failed early compile answers null and the
 * module is then fetched the usual way.
 */
function takeEarlyCompile(): Promise<WebAssembly.Module | null> | null {
  const holder = globalThis as unknown as Record<string, unknown>;
  const early = holder[EARLY_COMPILE_KEY];
  delete holder[EARLY_COMPILE_KEY];
  if (!early || typeof (early as Promise<unknown>).then !== 'function') return null;
  return (early as Promise<unknown>).then(
    (m) => (m instanceof WebAssembly.Module ? m : null),
    () => null,
  );
}

function fromCompiled(compiled: WebAssembly.Module): Promise<QuandelCoreModule> {
  return new Promise((resolve, reject) => {
    createQuandelCore({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((inst) => receive(inst, compiled), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

export function isCoreReady(): boolean {
  return instance !== null;
}

/** The loaded module; throws when initCore() has not finished yet. */
export function module(): QuandelCoreModule {
  if (!instance) throw new Error('Quandel core not loaded: await initCore() first');
  return instance;
}

/** Calls any exported core function by name with JSON arguments. */
export function callCore<T = Json>(name: string, args: readonly unknown[] = []): T {
  const answer = JSON.parse(module().call(name, JSON.stringify(args))) as T;
  if (answer !== null && typeof answer === 'object' && !Array.isArray(answer)) {
    const error = (answer as { error?: unknown }).error;
    if (typeof error === 'string' && Object.keys(answer).length === 1) throw new Error(error);
  }
  return answer;
}

/** The reference moment the core expects: the current time as an ISO timestamp. */
export function nowIso(): string {
  return new Date().toISOString();
}
