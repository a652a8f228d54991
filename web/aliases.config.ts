// Module aliases shared by the Vite and Vitest configurations.
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export const aliases = {
  '@quandel/core': here('../packages/shared/ts/index.ts'),
  '@/': here('./app/'),
  '@ui/': here('./ui/'),
};

export const sharedPackageDir = here('../packages/shared');
export const publicIndexHtml = here('./public/index.html');
