/**
 * Redirect targets that come from the address bar (`?redirect=`) are outside input.
 * Only paths on the page's own origin are accepted, and never the sign-in page (that would loop).
 */
const PROBE_ORIGIN = 'https://quandel.invalid'

export function safeRedirect(value: unknown, fallback = '/'): string {
  const raw = Array.isArray(value) ? value[0] : value
  if (typeof raw !== 'string') return fallback
  if (!raw.startsWith('/') || raw.startsWith('//') || raw.startsWith('/\\')) return fallback
  // Browsers drop tabs and newlines inside addresses, which would turn "/\t/evil" into "//evil".
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f]/.test(raw)) return fallback
  let url: URL
  try {
    url = new URL(raw, PROBE_ORIGIN)
  } catch {
    return fallback
  }
  if (url.origin !== PROBE_ORIGIN) return fallback
  const path = url.pathname + url.search + url.hash
  if (raw.startsWith('/login') || path.startsWith('/login')) return fallback
  return path
}
