// Reduces large photos before upload. Never fails: on any problem the given file is returned.

export const PHOTO_MAX_SIDE = 3000;
export const PHOTO_QUALITY = 0.85;
export const DECODE_TIMEOUT_MS = 15_000;

const REDUCIBLE = new Set(['image/jpeg', 'image/jpg', 'image/png', 'image/webp', 'image/heic', 'image/heif']);

interface Decoded {
  width: number;
  height: number;
  source: CanvasImageSource;
  release: () => void;
}

function withTimeout<T>(p: Promise<T>, ms: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error('decode timeout')), ms);
    p.then(
      (v) => (clearTimeout(t), resolve(v)),
      (e) => (clearTimeout(t), reject(e)),
    );
  });
}

async function decode(file: Blob): Promise<Decoded> {
  if (typeof createImageBitmap === 'function') {
    const bmp = await createImageBitmap(file);
    return { width: bmp.width, height: bmp.height, source: bmp, release: () => bmp.close() };
  }
  const url = URL.createObjectURL(file);
  const img = new Image();
  await new Promise<void>((resolve, reject) => {
    img.onload = () => resolve();
    img.onerror = () => reject(new Error('decode failed'));
    img.src = url;
  });
  return { width: img.naturalWidth, height: img.naturalHeight, source: img, release: () => URL.revokeObjectURL(url) };
}

/** "Rechnung.png" → "Rechnung.jpg"; a name that is only an extension becomes "Foto.jpg". */
export function jpegName(name: string): string {
  const stem = name.replace(/\.[A-Za-z0-9]{2,5}$/, '');
  return `${stem || 'Foto'}.jpg`;
}

/** The scaled size whose long side is `maxSide`, each side rounded and at least 1. */
export function scaledSize(width: number, height: number, maxSide: number): { width: number; height: number } {
  const f = maxSide / Math.max(width, height);
  return { width: Math.max(1, Math.round(width * f)), height: Math.max(1, Math.round(height * f)) };
}

export async function reducePhoto(file: File, maxSide = PHOTO_MAX_SIDE, quality = PHOTO_QUALITY): Promise<File> {
  if (!REDUCIBLE.has(file.type.toLowerCase()) || typeof document === 'undefined') return file;
  let decoded: Decoded | null = null;
  try {
    decoded = await withTimeout(decode(file), DECODE_TIMEOUT_MS);
    if (Math.max(decoded.width, decoded.height) <= maxSide) return file;
    const size = scaledSize(decoded.width, decoded.height, maxSide);
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) return file;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, size.width, size.height);
    ctx.drawImage(decoded.source, 0, 0, size.width, size.height);
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality));
    if (!blob || blob.size >= file.size) return file;
    return new File([blob], jpegName(file.name), { type: 'image/jpeg', lastModified: file.lastModified });
  } catch {
    return file;
  } finally {
    decoded?.release();
  }
}
