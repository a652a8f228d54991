import type { SettingsPage } from '../../router/settingsPages';

/** Lower case, diacritics removed: "Schlüssel" and "schlussel" match. */
export function foldForSearch(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

export function matchesSettingsPage(page: SettingsPage, query: string): boolean {
  const q = foldForSearch(query);
  if (!q) return true;
  return [page.label, page.description, ...(page.keywords ?? [])].some((t) => foldForSearch(t).includes(q));
}
