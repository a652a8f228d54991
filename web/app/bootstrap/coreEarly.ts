// Imported first by the main module: the domain core's WebAssembly module compiles in the background
// while the rest of the application's modules are evaluated, instead of after them.
import { initCore } from '@quandel/core';

export const coreLoading: Promise<void> = initCore();
// The start-up awaits it and reports a failure there; this keeps an early failure from being unhandled.
coreLoading.catch(() => undefined);
