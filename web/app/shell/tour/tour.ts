/*
 * The running tour: which steps, which one shows, going back and forth between the screens, and
 * telling listeners how it ended. The guide layer of the shell draws it.
 */
import { computed, reactive } from 'vue';
import type { Router } from 'vue-router';
import { RUNDGANG, type TourStep } from './steps';

export interface TourEnd {
  completed: boolean;
  /** Index of the step showing when it ended. */
  at: number;
}

export const tour = reactive({ steps: [] as TourStep[], index: -1 });
export const activeStep = computed(() => (tour.index >= 0 ? (tour.steps[tour.index] ?? null) : null));

const listeners = new Set<(end: TourEnd) => void>();
let router: Router | null = null;

/** The shell hands over its router once; steps with an address go there. */
export function bindTourRouter(r: Router | null): void {
  router = r;
}

export function onTourEnd(fn: (end: TourEnd) => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

async function show(index: number): Promise<void> {
  tour.index = index;
  const route = tour.steps[index]?.route;
  if (route && router && router.currentRoute.value.path !== route) {
    try {
      await router.push(route);
    } catch {
      /* a refused address keeps the current screen; the step still shows */
    }
  }
}

export function startTour(steps: readonly TourStep[] = RUNDGANG): Promise<void> {
  if (tour.index >= 0) finish(false);
  if (!steps.length) return Promise.resolve();
  tour.steps = [...steps];
  return show(0);
}

function finish(completed: boolean): void {
  const at = tour.index;
  tour.index = -1;
  tour.steps = [];
  for (const fn of [...listeners]) fn({ completed, at });
}

export function nextStep(): Promise<void> {
  if (tour.index < 0) return Promise.resolve();
  if (tour.index >= tour.steps.length - 1) {
    finish(true);
    return Promise.resolve();
  }
  return show(tour.index + 1);
}

export function previousStep(): Promise<void> {
  return tour.index > 0 ? show(tour.index - 1) : Promise.resolve();
}

export function skipTour(): void {
  if (tour.index >= 0) finish(false);
}
