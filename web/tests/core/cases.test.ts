// Every case table of the core, run through the TypeScript facade and the WebAssembly module.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { callCore } from '@quandel/core';
import { sameJson } from '../../../packages/shared/tools/same_json.mjs';
import { caseFiles, loadCore } from './loadCore';

beforeAll(loadCore);

describe('case tables in WebAssembly', () => {
  it.each(caseFiles().map((f) => [basename(f), f]))('%s', (_name, file) => {
    const failures: string[] = [];
    readFileSync(file, 'utf8')
      .split('\n')
      .forEach((line, index) => {
        if (!line.trim()) return;
        const c = JSON.parse(line) as { fn: string; args: unknown[]; expect: unknown };
        let got: unknown;
        try {
          got = callCore(c.fn, c.args);
        } catch (error) {
          got = { thrown: String(error) };
        }
        if (!sameJson(got, c.expect)) {
          failures.push(`${index + 1}: ${c.fn}${JSON.stringify(c.args)}: expected ${JSON.stringify(c.expect)}, got ${JSON.stringify(got)}`);
        }
      });
    expect(failures).toEqual([]);
  });
});
