import { resolve } from 'node:path';
import { mergeConfig, type Plugin } from 'vite';
import baseConfig from '../../../vite.config.ts';

// The application's page shell (with its boot script), pointed at the test entry instead of the app.
function harnessEntry(): Plugin {
  return {
    name: 'quandel:harness-entry',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => html.replace('/app/main.ts', '/tests/browser/harness/main.ts'),
    },
  };
}

const webRoot = resolve(import.meta.dirname, '../../..');

export default mergeConfig(baseConfig, {
  root: webRoot,
  plugins: [harnessEntry()],
  logLevel: 'warn',
  build: { outDir: resolve(webRoot, '.cache/harness-dist'), emptyOutDir: true, reportCompressedSize: false },
});
