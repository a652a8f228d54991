import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { nextTick } from 'vue';
import { setAuthApi, type AuthApi } from '@/auth/api';
import { useAuthStore } from '@/auth/store';
import { clear as clearToasts, toasts } from '@/api/toasts';
import type { StreamEvent } from '@/api/client';
import { handleNotificationEvent, liveState, markRead, resetNotifications, saveNotifyPrefs, setNotificationSeams, useNotifications } from '@/shell/notifications/live';
import { bellLabel, normalizeNotifyPrefs, unreadBadge } from '@/shell/notifications/model';

const fail = (status: number) => Object.assign(new Error('Der Dienst ist gerade nicht erreichbar.'), { status });

function api(answers: Record<string, () => unknown>): string[] {
  const calls: string[] = [];
  const a: AuthApi = {
    async request(method, path) {
      calls.push(`${method} ${path}`);
      const answer = answers[`${method} ${path}`];
      if (!answer) throw fail(404);
      return answer() as never;
    },
    setToken() {},
    onTokenRefreshed() {},
    errorText: (e) => (e as Error).message,
  };
  setAuthApi(a);
  return calls;
}

const event = (id: string, extra: Record<string, unknown> = {}, unread = 1): StreamEvent => ({
  type: 'notification',
  unread,
  notification: { id, kind: 'document', title: 'Neue Rechnung', body: 'Stadtwerke', createdAt: '2026-12-15T09:00:00Z', ...extra },
});

beforeEach(() => {
  setActivePinia(createPinia());
  resetNotifications();
  clearToasts();
});
afterEach(() => {
  resetNotifications();
  setNotificationSeams(null);
  setAuthApi(null);
});

describe('stream events', () => {
  it('keeps one entry per id, newest first, and takes the unread count of the event', () => {
    handleNotificationEvent(event('a'));
    handleNotificationEvent(event('b', {}, 2));
    handleNotificationEvent(event('a', { title: 'Neue Rechnung (korrigiert)' }, -3));
    expect(liveState.recent.map((n) => [n.id, n.title])).toEqual([
      ['a', 'Neue Rechnung (korrigiert)'],
      ['b', 'Neue Rechnung'],
    ]);
    expect(liveState.unread).toBe(0);
    expect(liveState.live).toBe(true);
  });

  it('ignores event types it does not know', () => {
    handleNotificationEvent({ type: 'ping', unread: 7 });
    expect(liveState.unread).toBe(0);
  });

  it.each([
    ['an internal address offers "Ansehen"', { href: '/dokument/7' }, [], 'Neue Rechnung – Stadtwerke', true],
    ['an address with two slashes offers nothing to open', { href: '//evil.example/x' }, [], 'Neue Rechnung – Stadtwerke', false],
    ['a title alone', { body: null }, [], 'Neue Rechnung', false],
    ['a muted kind shows no toast', { href: '/dokument/7' }, ['document'], null, false],
  ])('%s', (_label, extra, muted, text, action) => {
    const navigate = vi.fn();
    setNotificationSeams({ navigate });
    saveNotifyPrefs({ muted });
    useNotifications({ live: false });
    handleNotificationEvent(event('n1', extra));
    expect(liveState.recent).toHaveLength(1);
    expect(toasts.map((t) => t.text)).toEqual(text ? [text] : []);
    expect(!!toasts[0]?.action).toBe(action);
  });

  it('opening from the toast marks the entry read and goes to its address', async () => {
    const calls = api({ 'POST /api/notifications/n1/read': () => ({ unread: 0 }) });
    const navigate = vi.fn();
    setNotificationSeams({ navigate });
    useNotifications({ live: false });
    handleNotificationEvent(event('n1', { href: '/dokument/7' }));
    toasts[0].action?.onClick();
    await vi.waitFor(() => expect(navigate).toHaveBeenCalledWith('/dokument/7'));
    expect(calls).toEqual(['POST /api/notifications/n1/read']);
    expect([liveState.unread, liveState.recent[0].read]).toEqual([0, true]);
  });

  it('restores an entry when the server refuses to mark it read', async () => {
    api({ 'POST /api/notifications/n1/read': () => Promise.reject(fail(500)) });
    handleNotificationEvent(event('n1', {}, 3));
    await expect(markRead('n1')).rejects.toThrow();
    expect([liveState.unread, liveState.recent[0].read]).toEqual([3, false]);
  });
});

describe('live stream', () => {
  async function signedIn(): Promise<void> {
    useAuthStore().token = 'tok-1';
    await nextTick();
  }

  it('waits 2, 5, 15, 30 and 60 s between failing attempts, then 60 s each time', async () => {
    api({ 'GET /api/notifications/count': () => ({ unread: 4 }) });
    const waits: number[] = [];
    let attempts = 0;
    setNotificationSeams({
      stream: async () => {
        attempts++;
        throw fail(503);
      },
      sleep: async (ms) => {
        waits.push(ms);
        if (waits.length === 7) resetNotifications();
      },
    });
    await signedIn();
    useNotifications({ toasts: false });
    await vi.waitFor(() => expect(waits).toHaveLength(7));
    expect(waits).toEqual([2000, 5000, 15000, 30000, 60000, 60000, 60000]);
    expect(attempts).toBe(7);
  });

  it('reconnects a stream that ended on its own, after a pause when it ended right away', async () => {
    api({ 'GET /api/notifications/count': () => ({ unread: 0 }) });
    const waits: number[] = [];
    let attempts = 0;
    setNotificationSeams({
      stream: async () => {
        attempts++;
        if (attempts === 3) resetNotifications();
      },
      sleep: async (ms) => void waits.push(ms),
    });
    await signedIn();
    useNotifications({ toasts: false });
    await vi.waitFor(() => expect(attempts).toBe(3));
    expect(waits).toEqual([2000, 2000]);
  });

  it.each([
    ['401 ends it', 401, true],
    ['403 ends it', 403, true],
    ['404 means the server has no event list: the bell goes away', 404, false],
  ])('%s', async (_label, status, available) => {
    api({ 'GET /api/notifications/count': () => ({ unread: 1 }) });
    const stream = vi.fn(async () => {
      throw fail(status);
    });
    const sleep = vi.fn(async () => {});
    setNotificationSeams({ stream, sleep });
    await signedIn();
    useNotifications({ toasts: false });
    await vi.waitFor(() => expect(stream).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 10));
    expect(stream).toHaveBeenCalledTimes(1);
    expect(sleep).not.toHaveBeenCalled();
    expect(liveState.available).toBe(available);
  });

  it('a missing count endpoint hides the bell before the stream is ever opened', async () => {
    api({});
    const stream = vi.fn(async () => {});
    setNotificationSeams({ stream });
    await signedIn();
    useNotifications({ toasts: false });
    await vi.waitFor(() => expect(liveState.available).toBe(false));
    expect(stream).not.toHaveBeenCalled();
  });

  it('clears the list when the token goes away', async () => {
    api({ 'GET /api/notifications/count': () => ({ unread: 2 }) });
    setNotificationSeams({ stream: () => new Promise(() => {}) });
    await signedIn();
    useNotifications({ toasts: false });
    handleNotificationEvent(event('a', {}, 2));
    useAuthStore().token = null;
    await nextTick();
    expect([liveState.unread, liveState.recent, liveState.live]).toEqual([0, [], false]);
  });
});

describe('bell and preferences', () => {
  it.each([
    [0, 'Ereignisse', '0'],
    [1, 'Ereignisse, 1 ungelesen', '1'],
    [99, 'Ereignisse, 99 ungelesen', '99'],
    [100, 'Ereignisse, 100 ungelesen', '99+'],
  ])('%i unread: "%s", badge %s', (n, label, badge) => {
    expect([bellLabel(n), unreadBadge(n)]).toEqual([label, badge]);
  });

  it('reads unusable stored preferences as the defaults and drops unknown kinds', () => {
    expect(normalizeNotifyPrefs({ inApp: 'ja', system: 1, muted: ['mail', 'raumschiff', 'mail'] })).toEqual({ inApp: true, system: false, muted: ['mail'] });
    expect(normalizeNotifyPrefs(null, true)).toEqual({ inApp: true, system: true, muted: [] });
  });
});
