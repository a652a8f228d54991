import { describe, expect, it } from 'vitest';
import { isHttpAddress, normaliseServerUrl } from '@/api';

describe('server address normalisation', () => {
  it.each([
    ['', ''],
    ['  //  ', ''],
    ['192.168.1.20:8080/', 'http://192.168.1.20:8080'],
    ['localhost:8080', 'http://localhost:8080'],
    ['LOCALHOST', 'http://LOCALHOST'],
    ['127.0.0.1', 'http://127.0.0.1'],
    ['10.1.2.3/quandel//', 'http://10.1.2.3/quandel'],
    ['172.16.0.1', 'http://172.16.0.1'],
    ['172.31.255.1', 'http://172.31.255.1'],
    ['172.32.0.1', 'https://172.32.0.1'],
    ['[::1]:8080', 'http://[::1]:8080'],
    ['::1', 'http://[::1]'],
    ['10.example.com', 'https://10.example.com'],
    ['localhost.example.com', 'https://localhost.example.com'],
    ['192.168.1.300', 'https://192.168.1.300'],
    ['quandel.example.de', 'https://quandel.example.de'],
    ['http://quandel.example.de/', 'http://quandel.example.de'],
    [' https://x.de ', 'https://x.de'],
  ])('%j becomes %j', (input, expected) => {
    expect(normaliseServerUrl(input)).toBe(expected);
  });

  it.each([
    ['http://[::1]:8080', true],
    ['https://x.de', true],
    ['ftp://x.de', false],
    ['https://', false],
    ['quandel', false],
  ])('%j is an HTTP address: %s', (url, ok) => expect(isHttpAddress(url)).toBe(ok));
});
