import { afterEach, describe, expect, it } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { ApiError } from '@/api/errors';
import EAsyncState from '../../../ui/EAsyncState.vue';
import EStaleNote from '../../../ui/EStaleNote.vue';
import EConfirmHost from '../../../ui/EConfirmHost.vue';
import ECombobox from '../../../ui/ECombobox.vue';
import { confirm, openConfirm } from '../../../ui/lib/confirm';

const now = new Date();
const todayAt = (h: number, m: number) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), h, m).toISOString();

afterEach(() => {
  openConfirm.value?.resolve(false);
  document.body.innerHTML = '';
});

describe('EStaleNote', () => {
  it.each([
    [{ error: new Error('x'), at: todayAt(8, 5) }, 'Konnte nicht aktualisieren – Du siehst den Stand von heute, 08:05.', true],
    [{ error: 'x' }, 'Konnte nicht aktualisieren – Du siehst einen älteren Stand.', true],
    [{ fromCache: true, at: todayAt(7, 0) }, 'Zuletzt gespeicherter Stand von heute, 07:00 – ich aktualisiere, sobald Netz da ist.', false],
    [{ fromCache: true, at: 'kaputt' }, 'Zuletzt gespeicherter Stand – ich aktualisiere, sobald Netz da ist.', false],
  ])('%o', (props, text, retry) => {
    const w = mount(EStaleNote, { props });
    expect(w.text()).toContain(text);
    expect(w.find('button').exists()).toBe(retry);
  });

  it('shows nothing without error or cached data', () => {
    expect(mount(EStaleNote, { props: { at: todayAt(8, 0) } }).html()).not.toContain('Stand');
  });
});

describe('EAsyncState', () => {
  it.each([
    [{ loading: true, error: new Error('x'), empty: true }, 'Lädt …'],
    [{ error: new ApiError(0, 'network', 'Keine Verbindung zum Server. Prüfe Dein Netz und versuche es noch einmal.'), empty: true }, 'Keine Verbindung zum Server'],
    [{ error: { weird: true } }, 'Das hat gerade nicht geklappt.'],
    [{ error: 'Eigener Text' }, 'Eigener Text'],
    [{ empty: true }, 'Hier ist noch nichts.'],
    [{}, 'Inhalt'],
  ])('shows exactly one state for %o', (props, text) => {
    const w = mount(EAsyncState, { props, slots: { default: '<p>Inhalt</p>' } });
    expect(w.text()).toContain(text);
    expect(w.findAll('.e-async > *')).toHaveLength(1);
  });

  it('focuses the content after a retry that works', async () => {
    const w = mount(EAsyncState, { props: { error: 'x' }, slots: { default: '<p>Inhalt</p>' }, attachTo: document.body });
    await w.find('button').trigger('click');
    expect(w.emitted('retry')).toHaveLength(1);
    await w.setProps({ error: null, loading: true });
    await w.setProps({ loading: false });
    await flushPromises();
    expect(document.activeElement?.classList.contains('e-async__content')).toBe(true);
  });
});

describe('confirmation', () => {
  it('answers false to an open confirmation when a new one comes', async () => {
    const first = confirm({ title: 'Eins' });
    const second = confirm({ title: 'Zwei' });
    expect(await first).toBe(false);
    expect(openConfirm.value?.title).toBe('Zwei');
    openConfirm.value?.resolve(true);
    expect(await second).toBe(true);
  });

  it('keeps the sheet open with the error of a failed action and answers after a retry', async () => {
    mount(EConfirmHost, { attachTo: document.body });
    let attempts = 0;
    const answer = confirm({
      title: 'Löschen?',
      danger: true,
      confirmLabel: 'Löschen',
      action: async () => {
        if (++attempts === 1) throw new ApiError(409, 'c', 'Das wurde zwischenzeitlich geändert. Lade neu und versuche es noch einmal.');
      },
    });
    await flushPromises();
    const confirmButton = () => Array.from(document.querySelectorAll('button')).find((b) => b.textContent?.trim() === 'Löschen')!;
    confirmButton().click();
    await flushPromises();
    expect(document.body.textContent).toContain('Das wurde zwischenzeitlich geändert.');
    let settled = false;
    void answer.then(() => (settled = true));
    await flushPromises();
    expect(settled).toBe(false);
    confirmButton().click();
    expect(await answer).toBe(true);
    expect(attempts).toBe(2);
  });
});

describe('ECombobox without free text', () => {
  const cities = ['Berlin', 'Bremen', 'Düsseldorf'];
  it.each([
    ['a suggestion typed in another case and without accents', 'dusseldorf', 'Düsseldorf', ['Düsseldorf']],
    ['a text that is no suggestion goes back to the last one', 'Berl', 'Bremen', []],
    ['an empty field clears the value', '', '', ['']],
  ])('%s', async (_name, typed, expected, commits) => {
    const wrapper = mount(ECombobox, { props: { suggestions: cities, allowFree: false, modelValue: 'Bremen', label: 'Ort' }, attachTo: document.body });
    await wrapper.setProps({ 'onUpdate:modelValue': (v: string) => wrapper.setProps({ modelValue: v }) });
    const input = wrapper.get('input');
    await input.setValue(typed);
    await input.trigger('blur');
    await flushPromises();
    expect(wrapper.props('modelValue')).toBe(expected);
    expect((wrapper.emitted('commit') ?? []).map(([v]) => v)).toEqual(commits);
    wrapper.unmount();
  });
});
