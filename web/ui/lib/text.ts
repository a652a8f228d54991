// Text matching for list search and type-ahead: diacritics removed, lower case, trimmed.
export function fold(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

export function matchesQuery(label: string, description: string | undefined, query: string): boolean {
  const q = fold(query);
  if (!q) return true;
  return fold(label).includes(q) || (!!description && fold(description).includes(q));
}
