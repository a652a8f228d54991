/**
 * The window property under which the page head leaves a promise of the core's compiled
 * WebAssembly module, started before the scripts load. Kept apart so the build can import it
 * without the loader.
 */
export const EARLY_COMPILE_KEY = '__quandelCoreCompile';
