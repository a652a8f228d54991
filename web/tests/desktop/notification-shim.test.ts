import { describe, expect, it } from 'vitest';
import { flush, loadPage } from './host-scripts';

describe('desktop notification shim', () => {
  it.each([
    { granted: true, permission: 'granted' },
    { granted: false, permission: 'denied' },
    { granted: null, permission: 'default' },
  ])('settles the permission at page start ($granted → $permission)', async ({ granted, permission }) => {
    const page = loadPage((call) => (call.cmd === 'plugin:notification|is_permission_granted' ? granted : null));
    await flush();
    expect(page.Notification.permission).toBe(permission);
  });

  it('counts as granted on Windows without asking the host', () => {
    const page = loadPage(() => false, { windows: true });
    expect(page.Notification.permission).toBe('granted');
    expect(page.calls).toEqual([]);
  });

  it.each([
    { answer: 'prompt', stored: 'default' },
    { answer: 'prompt-with-rationale', stored: 'default' },
    { answer: 'granted', stored: 'granted' },
    { answer: 'denied', stored: 'denied' },
  ])('maps the requestPermission answer $answer', async ({ answer, stored }) => {
    const page = loadPage((call) => (call.cmd === 'plugin:notification|request_permission' ? answer : true));
    await flush();
    await expect(page.Notification.requestPermission()).resolves.toBe(answer);
    expect(page.Notification.permission).toBe(stored);
  });

  it('refuses assignments to the permission', async () => {
    const page = loadPage(() => true);
    await flush();
    expect(() => {
      page.Notification.permission = 'denied';
    }).toThrow('Readonly property');
    expect(page.Notification.permission).toBe('granted');
  });

  it('sends a constructed notification with frozen options and the title set', async () => {
    const page = loadPage(() => true);
    const options = { body: 'Frist läuft ab', id: 7, extra: { url: '/fristenbuch' } };
    new page.Notification('Quandel', options);
    await flush();
    expect(Object.isFrozen(options)).toBe(true);
    expect(page.calls.at(-1)).toMatchObject({
      cmd: 'plugin:notification|notify',
      args: { options: { ...options, title: 'Quandel' } },
    });

    new page.Notification('Nur Titel');
    await flush();
    expect(page.calls.at(-1)?.args).toEqual({ options: { title: 'Nur Titel' } });
  });
});
