import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { createMemoryHistory, createRouter } from 'vue-router';
import { defineComponent, h } from 'vue';
import UploadStatus from '@/shell/UploadStatus.vue';
import { useAuthStore } from '@/auth/store';
import { useUploadQueue } from '@/shell/uploads/queue';
import { memoryStorage, vaultSealer } from '@/shell/uploads/storage';

const Blank = defineComponent({ render: () => h('div') });

beforeEach(() => {
  setActivePinia(createPinia());
  useAuthStore().user = { id: 'u1', name: 'Anna', email: 'anna@example.de', role: 'owner' } as never;
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('upload status in the side navigation', () => {
  it('shows a running upload only after 300 ms, then what arrived, then nothing', async () => {
    const queue = useUploadQueue();
    await queue.init(memoryStorage(vaultSealer(async () => null)));
    let finish: () => void = () => {};
    queue.setUploader(() => new Promise<void>((resolve) => (finish = resolve)));
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:p(.*)', component: Blank }] });
    const wrapper = mount(UploadStatus, { global: { plugins: [router] } });

    await queue.enqueue([new File(['x'], 'a.pdf')], { source: 'upload' });
    await vi.advanceTimersByTimeAsync(250);
    expect(wrapper.text()).toBe('');
    await vi.advanceTimersByTimeAsync(100);
    expect(wrapper.text()).toContain('Lade 1 Dokument hoch …');
    expect(wrapper.get('[role="progressbar"]').attributes('aria-valuenow')).toBe('0');

    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(wrapper.text()).toContain('Alles hochgeladen1 Dokument ist angekommen.');
    await vi.advanceTimersByTimeAsync(3_500);
    expect(wrapper.text()).toBe('');
  });
});
