const RELOADED_KEY = 'plimsa.reloaded';
const MODULE_LOAD_FAILURE = /dynamically imported module|Importing a module script failed|Loading chunk/i;

export function isModuleLoadError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error ?? '');
  return MODULE_LOAD_FAILURE.test(text);
}

/**
 * A new release replaces the screen modules under a running page; one full load of the address
 * fetches the new ones. Only once per address and page session, so a truly missing module
 * cannot loop. Answers whether it reloaded.
 */
export function reloadOnceAfterModuleFailure(
  error: unknown,
  address: string,
  session: Pick<Storage, 'getItem' | 'setItem'> | null,
  load: (address: string) => void,
): boolean {
  if (!isModuleLoadError(error)) return false;
  try {
    if (!session || session.getItem(RELOADED_KEY) === address) return false;
    session.setItem(RELOADED_KEY, address);
  } catch {
    return false; // without a place to remember the reload it could loop
  }
  load(address);
  return true;
}
