// Normalisation of the server address the user types.

function isPrivateIpv4(host: string): boolean {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(host);
  if (!m) return false;
  const [a, b, c, d] = m.slice(1).map(Number) as [number, number, number, number];
  if ([a, b, c, d].some((n) => n > 255)) return false;
  return a === 127 || a === 10 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168);
}

/** The host part of an address without scheme: before the first "/", "?" or "#", without port. */
function hostOf(rest: string): string {
  const authority = rest.split(/[/?#]/, 1)[0] ?? '';
  const hostPort = authority.slice(authority.lastIndexOf('@') + 1);
  if (hostPort.startsWith('[')) {
    const end = hostPort.indexOf(']');
    return hostPort.slice(1, end < 0 ? undefined : end).toLowerCase();
  }
  if (hostPort === '::1' || hostPort.startsWith('::1:')) return '::1';
  return hostPort.replace(/:\d*$/, '').toLowerCase();
}

/**
 * Trims, strips trailing slashes and adds a scheme when none is given: plain HTTP only for local and
 * private-network hosts (decided on the parsed host, so "10.example.com" stays HTTPS), else HTTPS.
 */
export function normaliseServerUrl(text: string): string {
  const url = text.trim().replace(/\/+$/, '');
  if (!url) return '';
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(url)) return url;
  const host = hostOf(url);
  const local = host === 'localhost' || host === '::1' || isPrivateIpv4(host);
  // A bare IPv6 loopback needs brackets to be an address at all.
  const address = url.startsWith('::1') ? `[::1]${url.slice(3)}` : url;
  return `${local ? 'http' : 'https'}://${address}`;
}

/** Whether a normalised address parses as an HTTP or HTTPS address. */
export function isHttpAddress(url: string): boolean {
  try {
    const u = new URL(url);
    return (u.protocol === 'http:' || u.protocol === 'https:') && !!u.hostname;
  } catch {
    return false;
  }
}
