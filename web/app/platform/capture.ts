// Picking files and taking photos in every setting.
import { flags } from './flags';
import { reducePhoto, PHOTO_MAX_SIDE } from './photo';
import { getShell, type ShellPhoto } from './shell';

export const DEFAULT_PICK_TYPES = 'image/*,application/pdf,.pdf,.xml,.txt,.eml,.msg,.heic,.docx,.xlsx,.zip';
export const BROWSER_CAPTURE_TYPES = 'image/*,application/pdf';
const SHELL_QUALITY = 85;
const GALLERY_LIMIT = 20;

const pad = (n: number, w = 2) => String(n).padStart(w, '0');

/** Local time as "YYYYMMDD-HHMMSS". */
export function stamp(d: Date = new Date()): string {
  return `${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}-${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}`;
}

export function isCancel(e: unknown): boolean {
  const msg = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  return /cancel/i.test(msg);
}

export interface PickOptions {
  accept?: string;
  multiple?: boolean;
  capture?: 'user' | 'environment';
}

/** Opens a hidden file input; answers the chosen files, empty when the user cancels. */
export function pickFiles(o: PickOptions = {}): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = o.accept ?? DEFAULT_PICK_TYPES;
    input.multiple = o.multiple ?? true;
    if (o.capture) input.setAttribute('capture', o.capture);
    input.style.display = 'none';
    let done = false;
    const finish = (files: File[]) => {
      if (done) return;
      done = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.appendChild(input);
    input.click();
  });
}

async function shellPhotoFile(photo: ShellPhoto, name: string): Promise<File> {
  const shell = getShell();
  if (!shell) throw new Error('Keine App-Umgebung');
  const res = await fetch(shell.convertFileSrc(photo.path));
  if (!res.ok) throw new Error(`Datei nicht lesbar (${res.status})`);
  const blob = await res.blob();
  return new File([blob], name, { type: blob.type || 'image/jpeg' });
}

const reduceAll = (files: File[]) => Promise.all(files.map((f) => reducePhoto(f)));

export async function scanPhoto(): Promise<File | null> {
  const shell = getShell();
  if (flags().isNative && shell) {
    try {
      const photo = await shell.camera.takePhoto({
        quality: SHELL_QUALITY,
        correctOrientation: true,
        saveToGallery: false,
        width: PHOTO_MAX_SIDE,
        height: PHOTO_MAX_SIDE,
      });
      return await reducePhoto(await shellPhotoFile(photo, `Scan-${stamp()}.jpg`));
    } catch (e) {
      if (isCancel(e)) return null;
      throw e;
    }
  }
  const [file] = await pickFiles({ accept: 'image/*', multiple: false, capture: 'environment' });
  return file ? reducePhoto(file) : null;
}

export async function pickPhotos(): Promise<File[]> {
  const shell = getShell();
  if (flags().isNative && shell) {
    try {
      const photos = await shell.camera.pickPhotos({ limit: GALLERY_LIMIT, quality: SHELL_QUALITY, width: PHOTO_MAX_SIDE, height: PHOTO_MAX_SIDE });
      const s = stamp();
      const files = await Promise.all(photos.map((p, i) => shellPhotoFile(p, `Foto-${s}-${i + 1}.jpg`)));
      return reduceAll(files);
    } catch (e) {
      if (isCancel(e)) return [];
      throw e;
    }
  }
  return reduceAll(await pickFiles({ accept: 'image/*', multiple: true }));
}

export async function capture(): Promise<File[]> {
  if (flags().isNative && getShell()) {
    const file = await scanPhoto();
    return file ? [file] : [];
  }
  return reduceAll(await pickFiles({ accept: BROWSER_CAPTURE_TYPES, multiple: true, capture: 'environment' }));
}
