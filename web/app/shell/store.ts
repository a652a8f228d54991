import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { authApi } from '../auth/api';
import { deviceKv } from '../auth/deviceKv';
import { skipTour } from './tour/tour';

export const SIDE_COLLAPSED_KEY = 'plimsa.side.collapsed';
export const STALE_AFTER_MS = 30_000;
export const MERGE_FORCED_MS = 1_500;

export interface CaseSummary {
  id: string;
  name: string;
  kind?: string;
  status?: string;
  lastActivity?: string | null;
}

type Force = boolean | { tasks?: boolean; cases?: boolean };

function statusOf(error: unknown): number {
  return typeof error === 'object' && error !== null ? Number((error as { status?: unknown }).status) || 0 : 0;
}

const collator = new Intl.Collator('de');

/** Active cases, latest activity first (missing last), then by name. */
export function activeCasesByActivity(items: CaseSummary[]): CaseSummary[] {
  return items
    .filter((c) => !c.status || c.status === 'active')
    .slice()
    .sort((a, b) => {
      const la = a.lastActivity ?? '';
      const lb = b.lastActivity ?? '';
      if (la !== lb) return la === '' ? 1 : lb === '' ? -1 : lb.localeCompare(la);
      return collator.compare(a.name ?? '', b.name ?? '');
    });
}

export const useShellStore = defineStore('shell', () => {
  const openTasks = ref(0);
  const needsReview = ref<number | null>(null);
  const cases = ref<CaseSummary[]>([]);
  const loading = ref(false);
  const newOpen = ref(false);
  const viewsOpen = ref(false);
  const handwritingOpen = ref(false);
  const paletteOpen = ref(false);
  const shortcutsOpen = ref(false);
  const sideCollapsed = ref(deviceKv.get(SIDE_COLLAPSED_KEY) === '1');

  const sidebarCases = computed(() => activeCasesByActivity(cases.value).slice(0, 8));

  const loadedAt = { tasks: 0, cases: 0 };
  // Endpoints of features this server does not offer are not asked again in this page session.
  let countMissing = false;
  let casesMissing = false;
  let forcedRun: Promise<void> | null = null;
  let forcedEndedAt = -Infinity;
  let generation = 0;

  async function loadTasks(gen: number): Promise<void> {
    const api = authApi();
    if (!countMissing) {
      try {
        const answer = await api.request<{ open?: number; needsReview?: number }>('GET', '/api/tasks/count', { timeoutMs: 15_000 });
        if (gen !== generation) return;
        setOpenTasks(Number(answer?.open) || 0);
        needsReview.value = typeof answer?.needsReview === 'number' ? answer.needsReview : null;
        loadedAt.tasks = Date.now();
        return;
      } catch (error) {
        const status = statusOf(error);
        if (status !== 404 && status !== 405) return; // 401 is the client's business; others keep the last count
        countMissing = true;
      }
    }
    try {
      const today = await api.request<{ needsYou?: unknown[] }>('GET', '/api/today');
      if (gen !== generation) return;
      if (Array.isArray(today?.needsYou)) setOpenTasks(today.needsYou.length);
      loadedAt.tasks = Date.now();
    } catch {
      /* no summary either: the badge stays as it was */
    }
  }

  async function loadCases(gen: number): Promise<void> {
    if (casesMissing) return;
    try {
      const answer = await authApi().request<{ items?: CaseSummary[] } | CaseSummary[]>('GET', '/api/cases', { query: { status: 'active' } });
      if (gen !== generation) return;
      const items = Array.isArray(answer) ? answer : Array.isArray(answer?.items) ? answer.items : [];
      cases.value = items;
      loadedAt.cases = Date.now();
    } catch (error) {
      if (statusOf(error) === 404 || statusOf(error) === 405) casesMissing = true;
    }
  }

  async function run(tasks: boolean, cs: boolean): Promise<void> {
    if (!tasks && !cs) return;
    const gen = generation;
    loading.value = true;
    try {
      await Promise.all([tasks ? loadTasks(gen) : null, cs ? loadCases(gen) : null]);
    } finally {
      if (gen === generation) loading.value = false;
    }
  }

  /**
   * `true` loads everything, `false` only what is older than 30 s. Forced refreshes that arrive
   * while one runs or within 1.5 s after it join that run.
   */
  function refresh(force: Force = false): Promise<void> {
    const now = Date.now();
    if (force === false) {
      return run(now - loadedAt.tasks > STALE_AFTER_MS, now - loadedAt.cases > STALE_AFTER_MS);
    }
    if (forcedRun) return forcedRun;
    if (now - forcedEndedAt < MERGE_FORCED_MS && lastForced) return lastForced;
    const which = force === true ? { tasks: true, cases: true } : force;
    const p = run(!!which.tasks, !!which.cases).finally(() => {
      forcedRun = null;
      forcedEndedAt = Date.now();
    });
    forcedRun = p;
    lastForced = p;
    return p;
  }
  let lastForced: Promise<void> | null = null;

  function setOpenTasks(n: number): void {
    openTasks.value = Math.max(0, Math.floor(Number(n) || 0));
  }

  function openNew(): void {
    newOpen.value = true;
  }
  function openViews(): void {
    viewsOpen.value = true;
  }
  function openHandwriting(): void {
    handwritingOpen.value = true;
  }
  function setSideCollapsed(on: boolean): void {
    sideCollapsed.value = on;
    if (on) deviceKv.set(SIDE_COLLAPSED_KEY, '1');
    else deviceKv.remove(SIDE_COLLAPSED_KEY);
  }
  function toggleSide(): void {
    setSideCollapsed(!sideCollapsed.value);
  }

  /** Forgets what belonged to the signed-out user; the side bar state is a device preference. */
  function reset(): void {
    generation++;
    skipTour();
    openTasks.value = 0;
    needsReview.value = null;
    cases.value = [];
    loading.value = false;
    newOpen.value = false;
    viewsOpen.value = false;
    handwritingOpen.value = false;
    paletteOpen.value = false;
    shortcutsOpen.value = false;
    loadedAt.tasks = 0;
    loadedAt.cases = 0;
    forcedRun = null;
    lastForced = null;
    forcedEndedAt = -Infinity;
  }

  return {
    openTasks,
    needsReview,
    cases,
    sidebarCases,
    loading,
    newOpen,
    viewsOpen,
    handwritingOpen,
    paletteOpen,
    shortcutsOpen,
    sideCollapsed,
    refresh,
    setOpenTasks,
    openNew,
    openViews,
    openHandwriting,
    setSideCollapsed,
    toggleSide,
    reset,
  };
});
