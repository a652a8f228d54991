import { describe, expect, it } from 'vitest';
import { effectScope, nextTick } from 'vue';
import { ApiError, useAsyncLoad } from '@/api';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('useAsyncLoad', () => {
  it('takes only the newest result, aborts the older load and keeps stale data', async () => {
    const loads: { d: ReturnType<typeof deferred<string>>; signal: AbortSignal }[] = [];
    const l = useAsyncLoad((signal) => {
      const d = deferred<string>();
      loads.push({ d, signal });
      return d.promise;
    });
    loads[0]!.d.resolve('erst');
    await nextTick();
    await Promise.resolve();
    expect(l.data.value).toBe('erst');

    const second = l.reload();
    const third = l.reload();
    expect(loads[1]!.signal.aborted).toBe(true);
    expect(l.data.value).toBe('erst');
    loads[2]!.d.resolve('drei');
    loads[1]!.d.resolve('zwei');
    await Promise.all([second, third]);
    expect(l.data.value).toBe('drei');
    expect(l.loading.value).toBe(false);
  });

  it('stores errors but not aborts, and clears data without keepStale', async () => {
    let fail: unknown = new ApiError(500, 'x', 'Kaputt');
    const l = useAsyncLoad(async () => {
      if (fail) throw fail;
      return 1;
    }, { immediate: false, keepStale: false });
    await l.reload();
    expect(l.error.value).toBeInstanceOf(ApiError);
    fail = new ApiError(0, 'aborted', 'Abgebrochen.');
    await l.reload();
    expect(l.error.value).toBeNull();
    fail = null;
    await l.reload();
    expect(l.data.value).toBe(1);
    fail = new Error('x');
    const p = l.reload();
    expect(l.data.value).toBeNull();
    await p;
  });

  it('aborts the running load when its owner goes away', () => {
    let signal!: AbortSignal;
    const scope = effectScope();
    scope.run(() => useAsyncLoad((s) => ((signal = s), new Promise(() => {}))));
    scope.stop();
    expect(signal.aborted).toBe(true);
  });
});
