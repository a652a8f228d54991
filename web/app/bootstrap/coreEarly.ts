// Imported first by the main module, so the core starts loading before the other modules are
// evaluated. In the built page the head has already started compiling it; initCore() takes that.
import { initCore } from '@quandel/core';

export const coreLoading: Promise<void> = initCore();
// The start-up awaits it and reports a failure there; this keeps an early failure from being unhandled.
coreLoading.catch(() => undefined);
