// What the application expects of the mobile shell (the native package that embeds this page).
// The shell installs an object of this shape as `globalThis.QuandelShell` before the page loads.

export interface ShellPhoto {
  /** A file address the shell can convert into a fetchable one. */
  path: string;
  format?: string;
}

export interface ShellSharedFile {
  path: string;
  name?: string;
  mimeType?: string;
}

export interface ShellShare {
  files: ShellSharedFile[];
  title?: string;
  text?: string;
  url?: string;
}

export interface MobileShell {
  getPlatform(): 'android' | 'ios' | 'web';
  preferences: {
    get(key: string): Promise<string | null>;
    set(key: string, value: string): Promise<void>;
    remove(key: string): Promise<void>;
  };
  camera: {
    takePhoto(o: { quality: number; correctOrientation: boolean; saveToGallery: boolean; width: number; height: number }): Promise<ShellPhoto>;
    pickPhotos(o: { limit: number; quality: number; width: number; height: number }): Promise<ShellPhoto[]>;
  };
  share: {
    /** The share that arrived before the page was ready, if any. */
    getPending(): Promise<ShellShare | null>;
    onShare(cb: (share: ShellShare) => void): () => void;
    clear(): Promise<void>;
  };
  network: {
    getStatus(): Promise<{ connected: boolean }>;
    onChange(cb: (status: { connected: boolean }) => void): () => void;
  };
  app: {
    onBackButton(cb: () => void): () => void;
    onResume(cb: () => void): () => void;
    minimize(): Promise<void>;
    exit(): Promise<void>;
  };
  /** Converts a native file address into one the page can fetch. */
  convertFileSrc(path: string): string;
}

export function getShell(): MobileShell | null {
  const shell = (globalThis as { QuandelShell?: MobileShell }).QuandelShell;
  return shell && typeof shell.getPlatform === 'function' ? shell : null;
}
