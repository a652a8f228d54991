import { describe, expect, it } from 'vitest';
import { flush, loadPage, type RawAnswer } from './host-scripts';

describe('desktop bridge', () => {
  it('exposes both bridge objects with the default server address', () => {
    const page = loadPage(() => null);
    expect(page.window.__VARNO__).toBeDefined();
    expect(page.bridge.config.defaultServerUrl).toBe('http://localhost:8080');
  });

  it('resolves with the host value, rejects with the host error and serialises channels', async () => {
    const page = loadPage((call) => {
      if (call.cmd === 'plugin:notification|notify') return true;
      throw new Error('Befehl nicht erlaubt');
    });
    await expect(page.bridge.invoke('plugin:notification|notify', { options: { title: 'x' } })).resolves.toBe(true);
    await expect(page.bridge.invoke('plugin:fs|read_file', {})).rejects.toBe('Befehl nicht erlaubt');

    const channel = new page.bridge.Channel();
    await page.bridge.invoke('plugin:notification|notify', { handler: channel }).catch(() => {});
    expect(page.calls.at(-1)?.args).toEqual({ handler: `__CHANNEL__:${channel.id}` });
  });

  const broken: [string, RawAnswer][] = [
    ['the request is lost', () => { throw new TypeError('Load failed'); }],
    ['the answer is no JSON', () => '<html>Fehler</html>'],
    ['the answer carries neither value nor error', () => '{"ok":false}'],
  ];
  it.each(broken)('rejects with a German message when %s', async (name, raw) => {
    const page = loadPage(() => null, { shim: false, raw });
    const expected = name.startsWith('the answer carries') ? 'Unbekannter Fehler des Quandel-Programms.' : 'Die Verbindung zum Quandel-Programm fehlt.';
    await expect(page.bridge.invoke('plugin:notification|notify', {})).rejects.toBe(expected);
  });

  it('keeps sending through the fetch it found, whatever the page puts there later', async () => {
    const page = loadPage(() => 'ok', { shim: false });
    let seen = 0;
    page.window.fetch = () => {
      seen += 1;
      return Promise.reject(new Error('page wrapper'));
    };
    await expect(page.bridge.invoke('plugin:notification|is_permission_granted')).resolves.toBe('ok');
    expect(seen).toBe(0);
  });

  it.each([
    { name: 'in order', order: [0, 1, 2] },
    { name: 'reversed', order: [2, 1, 0] },
    { name: 'end before the messages', order: [3, 1, 0, 2] },
    { name: 'middle first', order: [1, 3, 2, 0] },
  ])('hands channel messages on in index order ($name)', ({ order }) => {
    const page = loadPage(() => null);
    const seen: unknown[] = [];
    const channel = new page.bridge.Channel((m) => seen.push(m));
    const raw = (i: number) => (i === 3 ? { index: 3, end: true } : { index: i, message: `m${i}` });
    for (const i of order) page.bridge.__deliver(channel.id, raw(i));
    expect(seen).toEqual(['m0', 'm1', 'm2']);
    // After the end marker the callback is gone: later messages are dropped.
    page.bridge.__deliver(channel.id, { index: 4, message: 'late' });
    expect(seen).toHaveLength(3);
  });

  it('keeps a callback for repeated calls unless registered once', () => {
    const page = loadPage(() => null);
    const hits: unknown[] = [];
    const many = page.bridge.transformCallback((p) => hits.push(['many', p]));
    const once = page.bridge.transformCallback((p) => hits.push(['once', p]), true);
    for (const id of [many, once, many, once]) page.bridge.__deliver(id, 1);
    page.bridge.unregisterCallback(many);
    page.bridge.__deliver(many, 2);
    expect(hits).toEqual([['many', 1], ['once', 1], ['many', 1]]);
  });

  it.each([
    { name: 'first name works', failing: [] as string[], expected: ['register_listener'] },
    { name: 'retries the camel-case name', failing: ['register_listener'], expected: ['register_listener', 'registerListener'] },
  ])('registers a plugin listener ($name) and removes it', async ({ failing, expected }) => {
    const page = loadPage(
      (call) => {
        if (failing.some((f) => call.cmd.endsWith(`|${f}`))) throw new Error('unknown');
        return null;
      },
      { shim: false },
    );
    const events: unknown[] = [];
    const listener = await page.bridge.addPluginListener('notification', 'actionPerformed', (e) => events.push(e));
    expect(page.calls.map((c) => c.cmd.split('|')[1])).toEqual(expected);
    expect(page.calls.at(-1)?.args).toEqual({ event: 'actionPerformed', handler: `__CHANNEL__:${listener.channelId}` });

    page.bridge.__deliver(listener.channelId, { index: 0, message: { actionId: 'default' } });
    expect(events).toEqual([{ actionId: 'default' }]);

    await listener.unregister();
    expect(page.calls.at(-1)).toEqual({
      cmd: 'plugin:notification|remove_listener',
      args: { event: 'actionPerformed', channelId: listener.channelId },
      options: {},
    });
  });

  it('rejects the listener when both registration names fail', async () => {
    const page = loadPage(
      () => {
        throw new Error('Befehl nicht erlaubt');
      },
      { shim: false },
    );
    await expect(page.bridge.addPluginListener('notification', 'actionPerformed', () => {})).rejects.toBe(
      'Befehl nicht erlaubt',
    );
    expect(page.calls).toHaveLength(2);
  });

  it('rejects instead of throwing when the host transport is missing', async () => {
    const page = loadPage(() => null, { shim: false, noFetch: true });
    await expect(page.bridge.invoke('plugin:notification|notify')).rejects.toMatch(/Verbindung/);
    await flush();
  });
});
