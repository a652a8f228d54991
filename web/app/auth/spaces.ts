import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { answerCachedAt, authApi } from './api';
import { clearServiceWorkerApiCache, clearSessionData } from './sessionData';
import { useAuthStore } from './store';
import type { Session } from './types';

export interface Space {
  tenantId: string;
  kind: 'company' | 'personal';
  name: string;
  home?: boolean;
  current?: boolean;
}

export interface SpaceOverview {
  tenantId: string;
  myTasks?: number;
  myOverdue?: number;
  newDocuments?: number;
}

const collator = new Intl.Collator('de');

export function spaceLabel(space: Pick<Space, 'kind' | 'name'>): string {
  if (space.kind === 'personal') return 'Privat';
  return space.name?.trim() || 'Firma';
}

/** Home company first, the other companies by name, the personal space last. */
export function orderSpaces(items: Space[]): Space[] {
  const rank = (s: Space) => (s.kind === 'personal' ? 2 : s.home ? 0 : 1);
  return items.slice().sort((a, b) => rank(a) - rank(b) || collator.compare(spaceLabel(a), spaceLabel(b)));
}

/** "2 Aufgaben für Dich, 1 überfällig · 3 neue Dokumente" */
export function overviewLine(o: SpaceOverview | undefined): string {
  if (!o) return '';
  const parts: string[] = [];
  const tasks = o.myTasks ?? 0;
  if (tasks > 0) {
    let text = `${tasks} ${tasks === 1 ? 'Aufgabe' : 'Aufgaben'} für Dich`;
    if ((o.myOverdue ?? 0) > 0) text += `, ${o.myOverdue} überfällig`;
    parts.push(text);
  }
  const docs = o.newDocuments ?? 0;
  if (docs > 0) parts.push(`${docs} ${docs === 1 ? 'neues Dokument' : 'neue Dokumente'}`);
  return parts.join(' · ');
}

export const useSpacesStore = defineStore('spaces', () => {
  const items = ref<Space[]>([]);
  const currentTenantId = ref<string | null>(null);
  const hasPersonal = ref(false);
  const loaded = ref(false);
  const loading = ref(false);
  const error = ref<string | null>(null);
  /** Set while the list shown is the offline cache's copy (ISO time it was stored). */
  const cachedAt = ref<string | null>(null);
  const switching = ref<string | null>(null);
  const creating = ref(false);
  const overview = ref<Record<string, SpaceOverview>>({});

  const current = computed(() => items.value.find((s) => s.tenantId === currentTenantId.value) ?? null);
  const companies = computed(() => orderSpaces(items.value.filter((s) => s.kind === 'company')));
  const personal = computed(() => items.value.find((s) => s.kind === 'personal') ?? null);
  const inPersonal = computed(() => current.value?.kind === 'personal');
  const ordered = computed(() => orderSpaces(items.value));

  let loadRun: Promise<void> | null = null;
  let loadedFor: string | null = null;

  function load(options: { force?: boolean } = {}): Promise<void> {
    const auth = useAuthStore();
    if (loadedFor !== (auth.user?.id ?? null)) reset();
    if (loadRun) return loadRun;
    if (loaded.value && !options.force) return Promise.resolve();
    loading.value = true;
    loadRun = (async () => {
      try {
        const answer = await authApi().request<{ items: Space[]; currentTenantId: string; hasPersonal: boolean }>('GET', '/api/spaces');
        items.value = Array.isArray(answer?.items) ? answer.items : [];
        currentTenantId.value = answer?.currentTenantId ?? auth.tenant?.id ?? null;
        hasPersonal.value = !!answer?.hasPersonal || items.value.some((s) => s.kind === 'personal');
        cachedAt.value = answerCachedAt(answer);
        loaded.value = true;
        loadedFor = auth.user?.id ?? null;
        error.value = null;
      } catch (e) {
        error.value = authApi().errorText(e);
      } finally {
        loading.value = false;
        loadRun = null;
      }
    })();
    return loadRun;
  }

  async function loadOverview(): Promise<void> {
    try {
      const answer = await authApi().request<{ items: SpaceOverview[] }>('GET', '/api/spaces/overview');
      overview.value = Object.fromEntries((answer?.items ?? []).map((o) => [o.tenantId, o]));
    } catch {
      /* the lines just stay empty */
    }
  }

  async function ensurePersonal(): Promise<Space> {
    if (personal.value) return personal.value;
    creating.value = true;
    try {
      const answer = await authApi().request<{ space: Space }>('POST', '/api/spaces/personal', { body: {}, timeoutMs: 60_000 });
      const space = { ...answer.space, kind: 'personal' as const };
      items.value = [...items.value.filter((s) => s.tenantId !== space.tenantId), space];
      hasPersonal.value = true;
      return space;
    } finally {
      creating.value = false;
    }
  }

  function applySession(session: Session & { space?: unknown }): void {
    const space = session.space as Space | undefined;
    const id = space?.tenantId ?? session.tenant?.id;
    if (!id) return;
    if (!items.value.some((s) => s.tenantId === id)) {
      items.value = [...items.value, space ?? { tenantId: id, kind: 'company', name: session.tenant.name }];
    }
    items.value = items.value.map((s) => ({ ...s, current: s.tenantId === id }));
    currentTenantId.value = id;
  }

  /** Switches the session to another space; by default the page reloads so every store starts fresh. */
  async function switchTo(tenantId: string, options: { reload?: boolean; path?: string } = {}): Promise<void> {
    if (switching.value) return;
    switching.value = tenantId;
    try {
      const session = await authApi().request<Session>('POST', '/api/auth/switch', { body: { tenantId } });
      const auth = useAuthStore();
      await clearSessionData(); // the old space's caches, offline index, copies and pins
      clearServiceWorkerApiCache();
      await auth.setSession(session);
      applySession(session);
      if (options.reload !== false) window.location.assign(options.path ?? '/');
    } finally {
      switching.value = null;
    }
  }

  async function openPersonal(options: { reload?: boolean; path?: string } = {}): Promise<void> {
    const space = await ensurePersonal();
    await switchTo(space.tenantId, options);
  }

  function reset(): void {
    items.value = [];
    currentTenantId.value = null;
    hasPersonal.value = false;
    loaded.value = false;
    loading.value = false;
    error.value = null;
    cachedAt.value = null;
    switching.value = null;
    creating.value = false;
    overview.value = {};
    loadRun = null;
    loadedFor = null;
  }

  return {
    items,
    ordered,
    currentTenantId,
    hasPersonal,
    loaded,
    loading,
    error,
    cachedAt,
    switching,
    creating,
    overview,
    current,
    companies,
    personal,
    inPersonal,
    load,
    loadOverview,
    ensurePersonal,
    applySession,
    switchTo,
    openPersonal,
    reset,
  };
});
