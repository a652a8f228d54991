import { useUploadQueue } from './uploads/queue';

/** Files dropped on a screen or picked in the "new" sheet go in as captures, through the upload queue. */
export function uploadCaptures(files: File[], source = 'upload'): void {
  if (!files.length) return;
  useUploadQueue().enqueue(files, { source, capturedAt: new Date().toISOString() });
}
