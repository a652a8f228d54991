const PRODUCT = 'Quandel'

/** Formats the document title: "<text> · Quandel", or the product name alone. */
export function formatTitle(text: string | null | undefined): string {
  const t = (text ?? '').trim()
  return t ? `${t} · ${PRODUCT}` : PRODUCT
}

export function setTitle(text: string | null | undefined): void {
  if (typeof document !== 'undefined') document.title = formatTitle(text)
}
