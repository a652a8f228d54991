// The shell loads the command palette on its first opening, so it mounts already open and must do its
// opening work then (focus, sources), not only on a later change.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { createMemoryHistory, createRouter } from 'vue-router';
import { defineComponent, h } from 'vue';
import CommandPalette from '@/shell/CommandPalette.vue';

const Blank = defineComponent({ render: () => h('div') });

function routerWith(load: () => Promise<unknown>) {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/kalender', component: load },
      { path: '/:p(.*)', component: Blank },
    ],
  });
}

beforeEach(() => {
  setActivePinia(createPinia());
  vi.stubGlobal('fetch', vi.fn(async () => new Response('[]', { status: 200, headers: { 'Content-Type': 'application/json' } })));
});
afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('command palette mounted open', () => {
  it('the palette takes the focus in its search field and asks for its sources', async () => {
    const wrapper = mount(CommandPalette, {
      props: { open: true, showShortcuts: false, views: [] },
      global: { plugins: [routerWith(async () => Blank)] },
      attachTo: document.body,
    });
    await flushPromises();
    expect(document.activeElement?.getAttribute('role')).toBe('combobox');
    expect(vi.mocked(fetch).mock.calls.map(([url]) => String(url))).toEqual(expect.arrayContaining([expect.stringContaining('/api/conversations')]));
    wrapper.unmount();
  });
});
