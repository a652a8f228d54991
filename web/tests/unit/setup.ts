// Shared set-up for the jsdom tests: a clean local storage and document attributes per test.
import { afterEach } from 'vitest';

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  for (const attr of Array.from(document.documentElement.attributes)) {
    if (attr.name.startsWith('data-')) document.documentElement.removeAttribute(attr.name);
  }
});
