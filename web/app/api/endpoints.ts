// The shared catalogue of common server endpoints. Paths are relative to the configured server.
import { documentFileUrl, getBlob, request, stream, uploadDocument, uploadTimeoutMs, type Query, type StreamEvent } from './client';

type Body = Record<string, unknown>;
type OnEvent = (event: StreamEvent) => void;
const enc = encodeURIComponent;

/** Whether a value holds an image data address ("data:image/…") at most five levels deep. */
export function holdsImageData(value: unknown, depth = 0): boolean {
  if (typeof value === 'string') return value.startsWith('data:image/');
  if (depth >= 5 || !value || typeof value !== 'object') return false;
  return Object.values(value as Record<string, unknown>).some((v) => holdsImageData(v, depth + 1));
}

export const api = {
  health: () => request('GET', '/api/health', { auth: false, timeoutMs: 8000 }),
  auth: {
    login: (body: Body) => request('POST', '/api/auth/login', { body, auth: false }),
    me: () => request('GET', '/api/auth/me'),
  },
  documents: {
    list: (query?: Query) => request('GET', '/api/documents', { query }),
    get: (id: string) => request('GET', `/api/documents/${enc(id)}`),
    upload: uploadDocument,
    patch: (id: string, body: Body) => request('PATCH', `/api/documents/${enc(id)}`, { body }),
    confirm: (id: string, body: Body) => request('POST', `/api/documents/${enc(id)}/confirm`, { body }),
    reprocess: (id: string) => request('POST', `/api/documents/${enc(id)}/reprocess`, { body: {} }),
    void: (id: string, reason: string) => request('POST', `/api/documents/${enc(id)}/void`, { body: { reason } }),
    fileToken: (id: string) => request<{ token: string }>('GET', `/api/documents/${enc(id)}/file-token`),
    fileLink: async (id: string) => documentFileUrl(id, (await api.documents.fileToken(id)).token),
    fileBlob: (id: string, signal?: AbortSignal) => getBlob(`/api/documents/${enc(id)}/file`, undefined, signal),
  },
  facts: {
    patch: (id: string, body: Body) => request('PATCH', `/api/facts/${enc(id)}`, { body }),
  },
  links: {
    confirm: (id: string, documentId: string) =>
      request('POST', `/api/links/${enc(id)}/confirm`, { body: {}, query: { documentId } }),
    reject: (id: string, documentId: string) =>
      request('POST', `/api/links/${enc(id)}/reject`, { body: {}, query: { documentId } }),
  },
  today: {
    get: () => request('GET', '/api/today'),
  },
  deadlines: {
    list: (query?: Query) => request('GET', '/api/deadlines', { query }),
    patch: (id: string, status: string) => request('PATCH', `/api/deadlines/${enc(id)}`, { body: { status } }),
    create: (body: Body) => request('POST', '/api/deadlines', { body }),
  },
  tasks: {
    list: (query?: Query) => request('GET', '/api/tasks', { query }),
    action: (id: string, body: Body) => request('POST', `/api/tasks/${enc(id)}/action`, { body }),
    batch: (body: Body) => request('POST', '/api/tasks/batch', { body, timeoutMs: 60_000 }),
    requestApproval: (documentId: string, body: Body) =>
      request('POST', `/api/documents/${enc(documentId)}/request-approval`, { body }),
    requestAdhocApproval: (body: Body) => request('POST', '/api/tasks/request-approval', { body }),
    count: () => request('GET', '/api/tasks/count', { timeoutMs: 15_000 }),
  },
  cases: {
    list: (query?: Query) => request('GET', '/api/cases', { query }),
    get: (id: string) => request('GET', `/api/cases/${enc(id)}`),
    create: (body: Body) => request('POST', '/api/cases', { body }),
    patch: (id: string, body: Body) => request('PATCH', `/api/cases/${enc(id)}`, { body }),
  },
  parties: {
    list: (q: string) => request('GET', '/api/parties', { query: { q } }),
  },
  search: {
    query: (q: string, o: { filters?: Query; limit?: number; cursor?: string } = {}) =>
      request('GET', '/api/search', { query: { q, ...(o.filters ?? {}), limit: o.limit, cursor: o.cursor } }),
  },
  ask: {
    stream: (body: Body, onEvent: OnEvent, signal?: AbortSignal) => stream('/api/ask', body, onEvent, { signal }),
    confirm: (runId: string, body: Body) => request('POST', `/api/ask/${enc(runId)}/confirm`, { body }),
  },
  conversations: {
    list: (query?: Query) => request('GET', '/api/conversations', { query }),
    get: (id: string) => request('GET', `/api/conversations/${enc(id)}`),
    patch: (id: string, body: Body) => request('PATCH', `/api/conversations/${enc(id)}`, { body }),
    remove: (id: string) => request('DELETE', `/api/conversations/${enc(id)}`),
  },
  forms: {
    list: (query?: Query) => request('GET', '/api/forms', { query }),
    get: (id: string) => request('GET', `/api/forms/${enc(id)}`),
    create: (body: Body) => request('POST', '/api/forms', { body }),
    patch: (id: string, body: Body) => request('PATCH', `/api/forms/${enc(id)}`, { body }),
    generate: (body: Body) => request('POST', '/api/forms/generate', { body, timeoutMs: 90_000 }),
    fromDocument: (documentId: string) =>
      request('POST', '/api/forms/from-document', { body: { documentId }, timeoutMs: 90_000 }),
    submit: (formId: string, data: unknown, o: { signal?: AbortSignal; timeoutMs?: number } = {}) => {
      const body = data as Body;
      const timeoutMs = o.timeoutMs ?? (holdsImageData(data) ? uploadTimeoutMs(JSON.stringify(data).length) : 30_000);
      return request('POST', `/api/forms/${enc(formId)}/submissions`, { body, signal: o.signal, timeoutMs });
    },
    workdays: (from: string, to: string) => request('GET', '/api/forms/workdays', { query: { from, to } }),
    people: () => request('GET', '/api/forms/people'),
    prefill: (id: string, caseId?: string) => request('GET', `/api/forms/${enc(id)}/prefill`, { query: { caseId } }),
  },
  workflows: {
    list: (query?: Query) => request('GET', '/api/workflows', { query }),
    get: (id: string) => request('GET', `/api/workflows/${enc(id)}`),
    create: (body: Body) => request('POST', '/api/workflows', { body }),
    patch: (id: string, body: Body) => request('PATCH', `/api/workflows/${enc(id)}`, { body }),
    generate: (body: Body) => request('POST', '/api/workflows/generate', { body, timeoutMs: 90_000 }),
    test: (id: string) => request('POST', `/api/workflows/${enc(id)}/test`, { body: {}, timeoutMs: 60_000 }),
  },
  editorDocs: {
    list: (query?: Query) => request('GET', '/api/editor-docs', { query }),
    get: (id: string) => request('GET', `/api/editor-docs/${enc(id)}`),
    create: (body: Body) => request('POST', '/api/editor-docs', { body }),
    save: (id: string, body: Body) => request('PUT', `/api/editor-docs/${enc(id)}`, { body }),
    export: (id: string, o: { format?: string } = {}) =>
      request('POST', `/api/editor-docs/${enc(id)}/export`, { body: { format: o.format ?? 'pdf' }, timeoutMs: 60_000 }),
  },
  editor: {
    assist: (body: Body, onEvent: OnEvent, signal?: AbortSignal) => stream('/api/editor/assist', body, onEvent, { signal }),
  },
  voice: {
    transcribe: (audio: Blob, fileName = 'aufnahme.webm') => {
      const form = new FormData();
      form.append('audio', audio, fileName);
      return request('POST', '/api/transcribe', { form, timeoutMs: 60_000 });
    },
  },
  settings: {
    company: {
      get: () => request('GET', '/api/settings/company'),
      patch: (body: Body) => request('PATCH', '/api/settings/company', { body }),
    },
  },
  audit: {
    list: (query?: Query) => request('GET', '/api/audit', { query }),
    verify: () => request('GET', '/api/audit/verify', { timeoutMs: 60_000 }),
  },
};
