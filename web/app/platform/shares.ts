// Files shared into the application from other apps.
import { flags } from './flags';
import { getShell, type ShellShare } from './shell';

export const SHARE_CACHE = 'plimsa-share-target';

export interface SharedItems {
  files: File[];
  title?: string;
  text?: string;
  url?: string;
  clear: () => Promise<void>;
}

const none = (): SharedItems => ({ files: [], clear: async () => undefined });

async function readShellShare(share: ShellShare): Promise<File[]> {
  const shell = getShell();
  if (!shell) return [];
  const files: File[] = [];
  for (const [i, f] of share.files.entries()) {
    try {
      const res = await fetch(shell.convertFileSrc(f.path));
      if (!res.ok) throw new Error(`Datei nicht lesbar (${res.status})`);
      const blob = await res.blob();
      files.push(new File([blob], f.name || `Datei-${i + 1}`, { type: f.mimeType || blob.type }));
    } catch {
      // An unreadable file is skipped; the others still arrive.
    }
  }
  return files;
}

async function readShareCache(): Promise<SharedItems> {
  try {
    if (typeof caches === 'undefined') return none();
    const cache = await caches.open(SHARE_CACHE);
    const metaRes = await cache.match('/__shared__/meta');
    if (!metaRes) return none();
    const meta = (await metaRes.json()) as { count?: number; title?: string; text?: string; url?: string };
    const files: File[] = [];
    const count = Number.isInteger(meta.count) ? Math.min(Number(meta.count), 100) : 0;
    for (let i = 0; i < count; i++) {
      const res = await cache.match(`/__shared__/file/${i}`);
      if (!res) continue;
      let name = `Datei-${i + 1}`;
      const header = res.headers.get('X-File-Name');
      if (header) {
        try {
          name = decodeURIComponent(header);
        } catch {
          name = header;
        }
      }
      files.push(new File([await res.blob()], name, { type: res.headers.get('Content-Type') ?? '' }));
    }
    const clear = async () => {
      try {
        for (const req of await cache.keys()) await cache.delete(req);
      } catch {
        /* nothing left to clear */
      }
    };
    return { files, title: meta.title, text: meta.text, url: meta.url, clear };
  } catch {
    return none();
  }
}

export async function takeShared(): Promise<SharedItems> {
  const shell = getShell();
  if (flags().isNative && shell) {
    try {
      const share = await shell.share.getPending();
      if (!share) return none();
      return { files: await readShellShare(share), title: share.title, text: share.text, url: share.url, clear: () => shell.share.clear() };
    } catch {
      return none();
    }
  }
  return readShareCache();
}

/** Calls `onFiles` when files are shared into the mobile shell, also for a share that came before. */
export function watchShares(onFiles: () => void): () => void {
  const shell = getShell();
  if (!flags().isNative || !shell) return () => undefined;
  const stop = shell.share.onShare((s) => {
    if (s.files.length) onFiles();
  });
  shell.share
    .getPending()
    .then((s) => s?.files.length && onFiles())
    .catch(() => undefined);
  return stop;
}
