// Loads the desktop host's injected scripts into a fake page global with a scripted host.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

// Vitest runs from web/; the scripts live beside the host's sources.
const scriptDir = resolve(process.cwd(), '..', 'desktop', 'scripts') + '/';
const bridgeSource = readFileSync(scriptDir + 'bridge.js', 'utf8');
const shimSource = readFileSync(scriptDir + 'notification-shim.js', 'utf8');

export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

// What the fake host answers to a command: a value, or an Error to reject with its message.
export type HostAnswer = (call: HostCall) => unknown;

export interface Channel {
  id: number;
  onmessage: (message: unknown) => void;
  toJSON(): string;
}

export interface Bridge {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  Channel: new (onmessage?: (message: unknown) => void) => Channel;
  addPluginListener(
    plugin: string,
    event: string,
    cb: (payload: unknown) => void,
  ): Promise<{ channelId: number; unregister(): Promise<unknown> }>;
  __deliver(id: number, payload: unknown): void;
  config: Record<string, unknown>;
}

export interface FakeNotification {
  new (title: string, options?: unknown): object;
  permission: string;
  requestPermission(): Promise<string>;
}

export interface Page {
  window: Record<string, unknown>;
  bridge: Bridge;
  Notification: FakeNotification;
  calls: HostCall[];
}

export const BRIDGE_URL = 'app://main/__bridge';

// The host's side of the transport: a POST to the bridge address answered with {ok, value} or
// {ok, error}. `raw` replaces the whole answer (a lost request when it throws).
export type RawAnswer = (body: string) => string;

export function loadPage(answer: HostAnswer, options: { windows?: boolean; shim?: boolean; raw?: RawAnswer; noFetch?: boolean } = {}): Page {
  const calls: HostCall[] = [];
  const win: Record<string, unknown> = {
    crypto: globalThis.crypto,
    fetch(url: string, init: { method?: string; body?: string }) {
      if (url !== BRIDGE_URL || init.method !== 'POST') return Promise.reject(new TypeError('Load failed'));
      const body = String(init.body);
      return Promise.resolve().then(() => {
        let text: string;
        if (options.raw) {
          text = options.raw(body);
        } else {
          const call = JSON.parse(body) as HostCall;
          calls.push(call);
          try {
            text = JSON.stringify({ ok: true, value: answer(call) ?? null });
          } catch (error) {
            text = JSON.stringify({ ok: false, error: (error as Error).message });
          }
        }
        return { text: () => Promise.resolve(text) };
      });
    },
  };
  if (options.noFetch) delete win.fetch;
  const bridge = bridgeSource.replace('__QUANDEL_CONFIG__', JSON.stringify({ defaultServerUrl: 'http://localhost:8080', bridge: BRIDGE_URL }));
  const shim = shimSource.replace('__VARNO_WINDOWS__', options.windows ? 'true' : 'false');
  new Function('window', bridge)(win);
  if (options.shim !== false) new Function('window', shim)(win);
  return {
    window: win,
    bridge: win.__VARNO_INTERNALS__ as Bridge,
    Notification: win.Notification as FakeNotification,
    calls,
  };
}

export const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
