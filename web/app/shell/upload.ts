import { uploadDocument } from '../api/client';
import { errorText } from '../api/errors';
import * as toast from '../api/toasts';
import { useShellStore } from './store';

/** Files dropped on a screen or picked in the "new" sheet go in as captures. */
export async function uploadCaptures(files: File[]): Promise<void> {
  if (!files.length) return;
  const shell = useShellStore();
  let done = 0;
  for (const file of files) {
    try {
      await uploadDocument(file, { source: 'upload' });
      done++;
    } catch (e) {
      toast.error(`${file.name}: ${errorText(e)}`);
    }
  }
  if (done) {
    toast.success(done === 1 ? 'Datei ist angekommen – ich lese sie und lege sie ab.' : `${done} Dateien sind angekommen – ich lese sie und lege sie ab.`);
    void shell.refresh(false);
  }
}
