// Incremental parser for server-sent event streams.

export interface SseEvent {
  event: string;
  data: string;
  id?: string;
}

function parseBlock(block: string): SseEvent | null {
  let event = 'message';
  let id: string | undefined;
  const data: string[] = [];
  for (const line of block.split('\n')) {
    if (!line || line.startsWith(':')) continue;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'event') event = value;
    else if (field === 'data') data.push(value);
    else if (field === 'id') id = value;
  }
  if (data.length === 0) return null;
  return id === undefined ? { event, data: data.join('\n') } : { event, data: data.join('\n'), id };
}

/**
 * Feeds decoded text in arbitrary chunks; events come out once their block is complete.
 * A CR at the very end of a chunk is held back because the next chunk may start with its LF.
 */
export function createEventParser(onEvent: (e: SseEvent) => void) {
  let buffer = '';
  let heldCr = false;

  function drain(final: boolean) {
    let cut: number;
    while ((cut = buffer.indexOf('\n\n')) >= 0) {
      const ev = parseBlock(buffer.slice(0, cut));
      buffer = buffer.slice(cut + 2);
      if (ev) onEvent(ev);
    }
    if (final && buffer.trim()) {
      const ev = parseBlock(buffer);
      buffer = '';
      if (ev) onEvent(ev);
    }
  }

  return {
    push(chunk: string) {
      let text = (heldCr ? '\r' : '') + chunk;
      heldCr = text.endsWith('\r');
      if (heldCr) text = text.slice(0, -1);
      buffer += text.replace(/\r\n?/g, '\n');
      drain(false);
    },
    end() {
      if (heldCr) buffer += '\n';
      heldCr = false;
      drain(true);
    },
  };
}
