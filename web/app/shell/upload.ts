import { errorText } from '../api/errors';
import * as toast from '../api/toasts';
import { DEGRADED_TEXT, useUploadQueue } from './uploads/queue';

let degradedSaid = false;

/** Files dropped on a screen or picked in the "new" sheet go in as captures, through the upload queue. */
export function uploadCaptures(files: File[], source = 'upload'): void {
  if (!files.length) return;
  const queue = useUploadQueue();
  queue
    .enqueue(files, { source, capturedAt: new Date().toISOString() })
    .then(() => {
      if (queue.storageDegraded && !degradedSaid) {
        degradedSaid = true;
        toast.show({ text: DEGRADED_TEXT, tone: 'error', duration: 0 });
      }
    })
    .catch((e) => toast.error(errorText(e)));
}
