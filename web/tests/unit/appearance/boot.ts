// Runs the page's inline boot script against the jsdom document.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const html = readFileSync(resolve(process.cwd(), 'public/index.html'), 'utf8');
const match = /<script id="boot-appearance">([\s\S]*?)<\/script>/.exec(html);
if (!match) throw new Error('boot script not found in public/index.html');
export const BOOT_SCRIPT = match[1]!;

export function runBootScript(): void {
  new Function(BOOT_SCRIPT)();
}

export const ATTRIBUTE_NAMES = ['data-theme', 'data-contrast', 'data-motion', 'data-links', 'data-focus', 'data-targets', 'data-reading', 'data-accent'];

/** The document's appearance attributes in the core's shape ("none" for an absent attribute). */
export function documentAttributes(): Record<string, string> {
  const root = document.documentElement;
  const out: Record<string, string> = {};
  for (const name of ATTRIBUTE_NAMES) out[name] = root.getAttribute(name) ?? 'none';
  out['--text-scale'] = root.style.getPropertyValue('--text-scale');
  return out;
}

export function resetDocument(): void {
  const root = document.documentElement;
  for (const name of ATTRIBUTE_NAMES) root.removeAttribute(name);
  root.style.removeProperty('--text-scale');
}
