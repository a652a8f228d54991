// Retry rules of the upload queue.

export const FIRST_RETRY_MS = 5_000;
export const LONGEST_RETRY_MS = 900_000;
export const MAX_RETRIES = 6;
export const OFFLINE_HOLD_MS = 15_000;

export type FailureClass = 'fatal' | 'retry' | 'offline' | 'auth';

/** Wait after the n-th retryable failure: 5 s, 15 s, 45 s, … at most 15 min. */
export function retryDelayMs(n: number): number {
  return Math.min(FIRST_RETRY_MS * 3 ** Math.max(0, n - 1), LONGEST_RETRY_MS);
}

export function failureClass(error: unknown): FailureClass {
  if (!error || typeof error !== 'object' || !('status' in error)) return 'retry';
  const e = error as { status?: unknown; code?: unknown };
  const status = Number(e.status);
  if (e.code === 'timeout') return 'retry';
  if (status === 0) return 'offline';
  if (status === 401) return 'auth';
  if (status === 408 || status === 425 || status === 429 || status >= 500) return 'retry';
  return 'fatal';
}
