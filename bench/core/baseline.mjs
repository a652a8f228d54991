// Plain JavaScript versions of the core's hot paths: what the web app would run without the
// WebAssembly module. Used as the baseline of the core benchmark.

// Amount reading, step by step as German papers need it.
export function parseAmountJs(text) {
  let s = String(text).replace(/[^\d,.-]/g, '');
  if (!s) return null;
  if (/,\d{1,2}$/.test(s)) s = s.replace(/\./g, '').replace(',', '.');
  else if (/\.\d{1,2}$/.test(s) && s.includes(',')) s = s.replace(/,/g, '');
  else s = s.replace(/[.,](?=\d{3}(?:\D|$))/g, '').replace(',', '.');
  const n = Number(s);
  if (!Number.isFinite(n)) return null;
  return Math.round(n * 100) / 100;
}
