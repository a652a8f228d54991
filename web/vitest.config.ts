import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';
import { aliases, sharedPackageDir } from './aliases.config.ts';

const resolve = { alias: Object.entries(aliases).map(([find, replacement]) => ({ find, replacement })) };

// Two projects: component and store tests in jsdom, domain-core tests in node.
// Real-browser tests have their own configuration (vitest.browser.config.ts).
export default defineConfig({
  plugins: [vue()],
  resolve,
  server: { fs: { allow: ['.', sharedPackageDir] } },
  test: {
    passWithNoTests: true,
    projects: [
      {
        plugins: [vue()],
        resolve,
        test: {
          name: 'dom',
          environment: 'jsdom',
          include: ['tests/**/*.test.ts', 'app/**/*.test.ts', 'ui/**/*.test.ts'],
          exclude: ['tests/core/**', 'tests/browser/**', 'node_modules/**'],
          setupFiles: ['tests/unit/setup.ts'],
        },
      },
      {
        resolve,
        test: {
          name: 'core',
          environment: 'node',
          include: ['tests/core/**/*.test.ts'],
        },
      },
    ],
  },
});
