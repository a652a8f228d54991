import { describe, expect, it } from 'vitest';
import { createHash } from 'node:crypto';
import { pushOpenTarget } from '@/sw/pushOpen';
import { apiCacheKey, isCachedApiGet, isForeignShare, isFresh, isServerPage, readPush, shouldStore, usableOffline } from '@/sw/swCore';
import { precacheUrls } from '@/sw/vite-plugin';

const ORIGIN = 'https://app.quandel.test';
const digest = async (data: Uint8Array) => {
  const b = createHash('sha256').update(data).digest();
  return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) as ArrayBuffer;
};

describe('API cache keys', () => {
  it('tag each sign-in differently and never carry the token', async () => {
    const url = `${ORIGIN}/api/today?x=1`;
    const a = await apiCacheKey(url, 'Bearer token-of-anna', digest);
    const b = await apiCacheKey(url, 'Bearer token-of-ben', digest);
    expect(a).not.toBe(b);
    expect(a).not.toContain('token-of-anna');
    expect(new URL(a).searchParams.get('__sw_u')).toMatch(/^[0-9a-f]{24}$/);
    expect(new URL(a).searchParams.get('x')).toBe('1');
  });

  it.each([
    ['/api/today', true, true],
    ['/api/actions/library', true, true],
    ['/api/spaces', true, true],
    ['/api/today', false, false],
    ['/api/auth/me', true, false],
    ['/api/documents/7', true, false],
  ])('%s with token %s is cached: %s', (path, auth, cached) => {
    expect(isCachedApiGet(new URL(path, ORIGIN), auth)).toBe(cached);
  });
});

describe('freshness', () => {
  const now = 1_000_000_000;
  it.each([
    ['young, long after the last change', now - 5_000, 0, true],
    ['older than 20 s', now - 21_000, 0, false],
    ['stored within 30 s after a change', now - 5_000, now - 20_000, false],
  ])('%s', (_l, stamped, lastMutation, fresh) => {
    expect(isFresh(stamped, now, lastMutation)).toBe(fresh);
  });

  it('keeps offline answers for seven days only', () => {
    expect([usableOffline(now - 6 * 86_400_000, now), usableOffline(now - 8 * 86_400_000, now), usableOffline(NaN, now)]).toEqual([true, false, false]);
  });

  it.each<[number, string | null, string | null, boolean]>([
    [200, 'application/json; charset=utf-8', null, true],
    [200, 'application/json', 'private, no-store', false],
    [200, 'text/html', null, false],
    [304, 'application/json', null, false],
  ])('stores %i %s %s: %s', (status, type, cc, store) => {
    expect(shouldStore(status, type, cc)).toBe(store);
  });
});

describe('share target and pages', () => {
  it.each([
    ['', false],
    ['about:client', false],
    ['no-referrer', false],
    [`${ORIGIN}/erfassen`, false],
    ['https://evil.example/form', true],
    ['not a url', true],
  ])('referrer %j is foreign: %s', (referrer, foreign) => {
    expect(isForeignShare(referrer, ORIGIN)).toBe(foreign);
  });

  it('leaves the legal pages to the server', () => {
    expect([isServerPage('/rechtliches/agb'), isServerPage('/ablage')]).toEqual([true, false]);
  });

  it('precaches the app files but not the worker, maps or legal pages', () => {
    const urls = precacheUrls(['index.html', 'sw.js', 'assets/a.js', 'assets/a.js.map', 'icons/icon-192.png', 'icon.svg', 'manifest.webmanifest', 'rechtliches/agb.html']);
    expect(urls).toEqual(['/', '/assets/a.js', '/icon.svg', '/icons/icon-192.png', '/index.html', '/manifest.webmanifest']);
  });
});

describe('push', () => {
  it.each([
    ['{"title":"Frist","body":"Morgen fällig","url":"/heute","type":"approval"}', { title: 'Frist', url: '/heute', requireInteraction: true }],
    ['{"title":"x","url":"https://evil.example/phish"}', { url: '/ereignisse' }],
    ['{"url":"//evil.example/x"}', { url: '/ereignisse', title: 'Quandel' }],
    ['{"url":"/dokument/7?seite=2#f"}', { url: '/dokument/7?seite=2#f' }],
    ['Nur Text', { title: 'Quandel', body: 'Nur Text', url: '/ereignisse' }],
    ['', { body: 'Es gibt etwas Neues.' }],
  ])('%s', (payload, expected) => {
    expect(readPush(payload, ORIGIN)).toMatchObject(expected);
  });

  it('cuts long texts', () => {
    const shown = readPush(JSON.stringify({ title: 't'.repeat(200), body: 'b'.repeat(400) }), ORIGIN);
    expect([shown.title.length, shown.body.length]).toEqual([120, 300]);
  });
});

describe('tapped push in an open window', () => {
  it.each([
    [{ type: 'PUSH_OPEN', url: '/fristenbuch?id=3' }, '/fristenbuch?id=3'],
    [{ type: 'PUSH_OPEN', url: '//evil.example/x' }, null],
    [{ type: 'PUSH_OPEN', url: '/\\evil.example' }, null],
    [{ type: 'PUSH_OPEN', url: 'https://evil.example/' }, null],
    [{ type: 'SKIP_WAITING' }, null],
    ['PUSH_OPEN', null],
  ])('%j → %s', (message, target) => {
    expect(pushOpenTarget(message)).toBe(target);
  });
});
