// Builds the test page once before the browser tests (the app itself is built by the web build).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

export default function setup() {
  const web = resolve(import.meta.dirname, '../..');
  if (!existsSync(resolve(web, 'dist/index.html'))) {
    execFileSync('npx', ['vite', 'build', '--logLevel', 'warn'], { cwd: web, stdio: 'inherit' });
  }
  execFileSync('npx', ['vite', 'build', '-c', 'tests/browser/harness/vite.config.ts'], { cwd: web, stdio: 'inherit' });
}
