// An in-page stand-in for the mobile shell: the same calls, backed by memory, so the mobile paths of
// the application run in tests and in a browser for development.
import type { MobileShell, ShellPhoto, ShellShare } from './shell';

export interface ShellStandIn extends MobileShell {
  /** Test controls. */
  readonly prefs: Map<string, string>;
  readonly files: Map<string, Blob>;
  nextPhotos: ShellPhoto[] | Error;
  emitShare(share: ShellShare): void;
  setConnected(connected: boolean): void;
  pressBack(): void;
  resume(): void;
}

export function createShellStandIn(platform: 'android' | 'ios' = 'android'): ShellStandIn {
  const prefs = new Map<string, string>();
  const files = new Map<string, Blob>();
  const shareListeners = new Set<(s: ShellShare) => void>();
  const netListeners = new Set<(s: { connected: boolean }) => void>();
  const backListeners = new Set<() => void>();
  const resumeListeners = new Set<() => void>();
  let pending: ShellShare | null = null;
  let connected = true;
  const listen = <T>(set: Set<T>, cb: T) => {
    set.add(cb);
    return () => void set.delete(cb);
  };
  const photos = () => {
    if (shell.nextPhotos instanceof Error) return Promise.reject(shell.nextPhotos);
    return Promise.resolve(shell.nextPhotos);
  };

  const shell: ShellStandIn = {
    prefs,
    files,
    nextPhotos: [],
    getPlatform: () => platform,
    preferences: {
      get: async (key) => prefs.get(key) ?? null,
      set: async (key, value) => void prefs.set(key, value),
      remove: async (key) => void prefs.delete(key),
    },
    camera: {
      takePhoto: async () => {
        const list = await photos();
        if (!list[0]) throw new Error('User cancelled photos app');
        return list[0];
      },
      pickPhotos: async (o) => (await photos()).slice(0, o.limit),
    },
    share: {
      getPending: async () => pending,
      onShare: (cb) => listen(shareListeners, cb),
      clear: async () => {
        pending = null;
      },
    },
    network: {
      getStatus: async () => ({ connected }),
      onChange: (cb) => listen(netListeners, cb),
    },
    app: {
      onBackButton: (cb) => listen(backListeners, cb),
      onResume: (cb) => listen(resumeListeners, cb),
      minimize: async () => undefined,
      exit: async () => undefined,
    },
    convertFileSrc: (path) => {
      const blob = files.get(path);
      // Pages get a fetchable object address; where there is none (tests) the path stands for itself.
      return blob && typeof URL.createObjectURL === 'function' ? URL.createObjectURL(blob) : `shell-file:${path}`;
    },
    emitShare(share) {
      pending = share;
      for (const cb of shareListeners) cb(share);
    },
    setConnected(next) {
      connected = next;
      for (const cb of netListeners) cb({ connected: next });
    },
    pressBack() {
      for (const cb of backListeners) cb();
    },
    resume() {
      for (const cb of resumeListeners) cb();
    },
  };
  return shell;
}

/** Installs a stand-in as the page's shell and answers it; `uninstallShellStandIn` removes it. */
export function installShellStandIn(platform: 'android' | 'ios' = 'android'): ShellStandIn {
  const shell = createShellStandIn(platform);
  (globalThis as { QuandelShell?: MobileShell }).QuandelShell = shell;
  return shell;
}

export function uninstallShellStandIn(): void {
  delete (globalThis as { QuandelShell?: MobileShell }).QuandelShell;
}
