import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { setAuthApi, type AuthApi } from '@/auth/api';
import { activeCasesByActivity, useShellStore } from '@/shell/store';

function api(answers: Record<string, () => unknown>) {
  const calls: string[] = [];
  const a: AuthApi = {
    async request(method, path) {
      calls.push(`${method} ${path}`);
      const answer = answers[path];
      if (!answer) throw Object.assign(new Error('Das wurde nicht gefunden.'), { status: 404 });
      return answer() as never;
    },
    setToken() {},
    onTokenRefreshed() {},
    errorText: (e) => String(e),
  };
  setAuthApi(a);
  return calls;
}

const fail = (status: number) => () => {
  throw Object.assign(new Error('x'), { status });
};

beforeEach(() => setActivePinia(createPinia()));
afterEach(() => {
  setAuthApi(null);
  vi.useRealTimers();
});

describe('shell store', () => {
  it('falls back to the today summary once the count endpoint is missing, and stops asking it', async () => {
    const calls = api({ '/api/tasks/count': fail(404), '/api/today': () => ({ needsYou: [1, 2, 3] }), '/api/cases': () => ({ items: [] }) });
    const shell = useShellStore();
    await shell.refresh({ tasks: true });
    expect(shell.openTasks).toBe(3);
    vi.useFakeTimers();
    vi.advanceTimersByTime(5_000);
    await shell.refresh({ tasks: true });
    expect(calls.filter((c) => c.endsWith('/api/tasks/count'))).toHaveLength(1);
  });

  it('stays calm when neither counts nor cases exist', async () => {
    api({});
    const shell = useShellStore();
    shell.setOpenTasks(2);
    await shell.refresh(true);
    expect([shell.openTasks, shell.cases, shell.loading]).toEqual([2, [], false]);
  });

  it('keeps the last count on a server failure', async () => {
    let fails = false;
    api({ '/api/tasks/count': () => (fails ? fail(500)() : { open: 4, needsReview: 1 }), '/api/cases': () => [] });
    const shell = useShellStore();
    await shell.refresh(true);
    fails = true;
    vi.useFakeTimers();
    vi.advanceTimersByTime(2_000);
    await shell.refresh(true);
    expect([shell.openTasks, shell.needsReview]).toEqual([4, 1]);
  });

  it('merges forced refreshes within 1.5 s and loads only stale data otherwise', async () => {
    const calls = api({ '/api/tasks/count': () => ({ open: 1 }), '/api/cases': () => [] });
    const shell = useShellStore();
    await Promise.all([shell.refresh(true), shell.refresh(true)]);
    await shell.refresh(true);
    expect(calls).toHaveLength(2);
    await shell.refresh(false);
    expect(calls).toHaveLength(2);
  });

  it('never counts below zero and forgets everything on reset except the side bar', async () => {
    api({});
    const shell = useShellStore();
    shell.setOpenTasks(-3);
    expect(shell.openTasks).toBe(0);
    shell.setSideCollapsed(true);
    shell.setOpenTasks(5);
    shell.reset();
    expect([shell.openTasks, shell.sideCollapsed, localStorage.getItem('plimsa.side.collapsed')]).toEqual([0, true, '1']);
    shell.toggleSide();
    expect(localStorage.getItem('plimsa.side.collapsed')).toBeNull();
  });

  it('lists active cases by latest activity, missing last, then by name', () => {
    const sorted = activeCasesByActivity([
      { id: 'a', name: 'Bau Nord' },
      { id: 'b', name: 'Altbau', lastActivity: '2026-12-01T10:00:00Z' },
      { id: 'c', name: 'Dach', lastActivity: '2026-12-10T10:00:00Z' },
      { id: 'd', name: 'Anbau' },
      { id: 'e', name: 'Fertig', status: 'closed', lastActivity: '2026-12-12T10:00:00Z' },
    ]);
    expect(sorted.map((c) => c.id)).toEqual(['c', 'b', 'd', 'a']);
  });
});
