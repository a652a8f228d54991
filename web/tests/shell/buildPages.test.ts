import { describe, expect, it } from 'vitest';
import { legalPages, legalTitle, renderLegalPage } from '../../build/legalPages';
import { handwritingFileName } from '@/shell/handwriting/strokes';

describe('legal pages', () => {
  it('builds every page from the one frame, titled by its heading', () => {
    const pages = legalPages();
    expect([...pages.keys()]).toEqual(['agb', 'avv', 'datenschutz']);
    for (const [name, html] of pages) {
      expect(html, name).toMatch(/^<!doctype html>\n<html lang="de">/);
      expect(html, name).toContain('<a href="/">Zurück zu Quandel</a>');
      expect(html, name).not.toContain('{{');
      expect(html.match(/<title>(.*)<\/title>/)?.[1], name).toBe(`${legalTitle(html)} · Quandel`);
    }
  });

  it('keeps a body literally, even with replacement patterns, and escapes the title', () => {
    const html = renderLegalPage('<title>{{title}} · Quandel</title><main>{{body}}</main>', '<h1>Preise & <em>Kosten</em></h1><p>5 $& im Monat $1</p>');
    expect(html).toBe('<title>Preise &amp; Kosten · Quandel</title><main><h1>Preise & <em>Kosten</em></h1><p>5 $& im Monat $1</p></main>');
  });

  it('refuses a body without a heading', () => {
    expect(() => renderLegalPage('{{title}}{{body}}', '<p>ohne</p>')).toThrow();
  });
});

describe('handwriting', () => {
  it('names the page by its local time', () => {
    expect(handwritingFileName(new Date(2026, 0, 5, 7, 8, 9))).toBe('Handschrift-20260105-070809.png');
  });
});
