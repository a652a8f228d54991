import { afterEach, describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { defineComponent, h, nextTick } from 'vue';
import { createMemoryHistory, createRouter, type Router } from 'vue-router';
import { createPinia, setActivePinia } from 'pinia';
import GuideLayer from '@/shell/GuideLayer.vue';
import { useShellStore } from '@/shell/store';
import { RUNDGANG, guideSteps, type TourStep } from '@/shell/tour/steps';
import { activeStep, bindTourRouter, nextStep, onTourEnd, previousStep, skipTour, startTour, tour, type TourEnd } from '@/shell/tour/tour';

const Blank = defineComponent({ render: () => h('div') });

function router(): Router {
  return createRouter({
    history: createMemoryHistory(),
    routes: ['/', '/ablage', '/heute', '/kalender'].map((path) => ({ path, component: Blank })),
  });
}

const steps: TourStep[] = [
  { title: 'Eins', text: 'Hier geht es los.', route: '/', target: '#ziel' },
  { title: 'Zwei', text: 'Dann die Ablage.', route: '/ablage' },
  { title: 'Drei', text: 'Zum Schluss.' },
];

afterEach(() => {
  skipTour();
  bindTourRouter(null);
  document.body.innerHTML = '';
});

describe('tour', () => {
  it('moves between the screens of its steps, forth and back, and reports a finished tour', async () => {
    const r = router();
    bindTourRouter(r);
    const ends: TourEnd[] = [];
    const stop = onTourEnd((e) => ends.push(e));
    await startTour(steps);
    expect([activeStep.value?.title, r.currentRoute.value.path]).toEqual(['Eins', '/']);
    await nextStep();
    expect([activeStep.value?.title, r.currentRoute.value.path]).toEqual(['Zwei', '/ablage']);
    await previousStep();
    expect([activeStep.value?.title, r.currentRoute.value.path]).toEqual(['Eins', '/']);
    await nextStep();
    await nextStep();
    expect(activeStep.value?.title).toBe('Drei');
    expect(r.currentRoute.value.path).toBe('/ablage');
    await nextStep();
    expect([activeStep.value, ends]).toEqual([null, [{ completed: true, at: 2 }]]);
    stop();
  });

  it('reports a skipped tour as not completed, also when a new one replaces it', async () => {
    const ends: TourEnd[] = [];
    onTourEnd((e) => ends.push(e));
    await startTour(steps);
    await nextStep();
    await startTour();
    expect(activeStep.value?.title).toBe(RUNDGANG[0].title);
    skipTour();
    expect(ends).toEqual([
      { completed: false, at: 1 },
      { completed: false, at: 0 },
    ]);
  });

  it('ends with the session: resetting the shell skips a running tour', async () => {
    setActivePinia(createPinia());
    const ends: TourEnd[] = [];
    onTourEnd((e) => ends.push(e));
    await startTour(steps);
    useShellStore().reset();
    expect([activeStep.value, ends]).toEqual([null, [{ completed: false, at: 0 }]]);
  });

  it('has the seven steps of the standard tour', () => {
    expect(RUNDGANG.map((s) => s.title)).toEqual(['Neuen Famlo anfangen', 'Datei ablegen', 'Aktionen und Durchsuchen', 'Arbeitsfläche', 'Bestätigung', 'Ansichten', 'Kalender']);
  });

  it.each([
    ['Belege scannen', ['Foto', 'Ablegen'], ['Belege scannen · 1/2', 'Belege scannen · 2/2']],
    ['  ', ['Foto', 'Ablegen'], ['Schritt 1', 'Schritt 2']],
    [undefined, ['Foto'], ['Schritt 1']],
  ])('help guide "%s" titles its steps', (title, texts, titles) => {
    expect(guideSteps(title, texts.map((text) => ({ text }))).map((s) => s.title)).toEqual(titles);
  });

  it('does not take a foreign address from a help guide', () => {
    expect(guideSteps('x', [{ text: 'a', route: '//evil.example' }, { text: 'b', route: '/heute' }]).map((s) => s.route)).toEqual([undefined, '/heute']);
  });
});

describe('guide layer', () => {
  it('shows the step as a labelled dialog with focus, and Escape skips the tour', async () => {
    const r = router();
    await r.push('/');
    const target = document.createElement('button');
    target.id = 'ziel';
    document.body.appendChild(target);
    const wrapper = mount(GuideLayer, { global: { plugins: [r] }, attachTo: document.body });
    const ends: TourEnd[] = [];
    onTourEnd((e) => ends.push(e));
    await startTour(steps);
    await nextTick();
    await nextTick();
    const dialog = wrapper.get('[role="dialog"]');
    expect(dialog.attributes('aria-labelledby')).toBe('guide-title');
    expect(wrapper.get('#guide-title').text()).toBe('Eins');
    expect(wrapper.text()).toContain('Schritt 1 von 3');
    expect(document.activeElement).toBe(dialog.element);
    expect(wrapper.findAll('button').map((b) => b.text())).toEqual(['Überspringen', 'Weiter']);

    await wrapper.findAll('button')[1].trigger('click');
    await nextTick();
    expect(wrapper.findAll('button').map((b) => b.text())).toEqual(['Überspringen', 'Zurück', 'Weiter']);

    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await nextTick();
    expect(wrapper.find('[role="dialog"]').exists()).toBe(false);
    expect(ends).toEqual([{ completed: false, at: 1 }]);
    expect(tour.index).toBe(-1);
    wrapper.unmount();
  });
});
