// Typed facade over the domain core's WebAssembly module: German amounts, dates and periods, the
// holiday calendar, appearance rules and typed-input parsers. Only this facade reads the clock;
// the core receives the moment as its last argument.
import { callCore, module, nowIso, type Json } from './runtime';

export { initCore, isCoreReady, callCore, type Json } from './runtime';
export * from './kinds';
export * from './filing';

export interface Period {
  from: string;
  to: string;
  label: string;
}

export interface PeriodPreset {
  key: string;
  label: string;
}

// ---- amounts and numbers ----

export function parseAmount(text: string | null | undefined): number | null {
  if (typeof text !== 'string') return null;
  const v = module().parseAmount(text);
  return Number.isNaN(v) ? null : v;
}

export function formatEuro(value: number | null | undefined): string {
  if (typeof value !== 'number' || Number.isNaN(value)) return '–';
  return module().formatEuro(value);
}

export function formatNumber(value: number | null | undefined): string {
  if (typeof value !== 'number' || Number.isNaN(value)) return '–';
  return module().formatNumber(value);
}

// ---- dates ----

export function formatDate(iso: string | null | undefined): string {
  if (typeof iso !== 'string' || iso === '') return '–';
  return module().formatDate(iso);
}

export function longDate(iso: string): string {
  return callCore<string>('longDate', [iso]);
}

export function parseDate(text: string | null | undefined, now: string = nowIso()): string | null {
  if (typeof text !== 'string') return null;
  return module().parseDate(text, now) || null;
}

export function makeDate(year: number, month: number, day: number): string | null {
  return callCore<string | null>('makeDate', [year, month, day]);
}

export function dayDiff(a: string, b: string): number | null {
  const d = module().dayDiff(a, b);
  return Number.isNaN(d) ? null : d;
}

export function addDays(date: string, n: number): string | null {
  return module().addDays(date, n) || null;
}

export function today(now: string = nowIso()): string {
  return callCore<string>('today', [now]);
}

export function initials(name: string | null | undefined): string {
  return callCore<string>('initials', [name ?? '']);
}

export function periodPresets(): PeriodPreset[] {
  return callCore<PeriodPreset[]>('periodPresets');
}

export function resolvePeriod(text: string, now: string = nowIso()): Period | null {
  return callCore<Period | null>('resolvePeriod', [text, now]);
}

// ---- holiday calendar ----

export interface HolidayState {
  code: string;
  name: string;
}

/** Public holidays of a year as ISO dates in ascending order ("DE": nationwide only). */
export function holidays(year: number, state = 'NW'): string[] {
  const list = module().holidayList(year, state);
  return list ? list.split(',') : [];
}

export function workingDays(from: string, to: string, state = 'NW'): number {
  return module().workingDays(from, to, state);
}

export function calendarDays(from: string, to: string): number {
  return module().calendarDays(from, to);
}

/** "3 Arbeitstage (Feiertage geprüft)", or with the state's name when the server counted. */
export function workingDaysText(n: number, serverState?: string): string {
  return callCore<string>('workingDaysText', serverState ? [n, serverState] : [n]);
}

export function calendarDaysText(n: number): string {
  return callCore<string>('calendarDaysText', [n]);
}

export function holidayStates(): HolidayState[] {
  return callCore<HolidayState[]>('holidayStates');
}

export function stateName(code: string): string {
  return callCore<string>('stateName', [code]);
}

// ---- appearance ----

export type Theme = 'system' | 'light' | 'dark';
export type Contrast = 'system' | 'normal' | 'more';
export type TextScale = 90 | 100 | 110 | 125 | 150;
export type Motion = 'system' | 'reduce';
export type AnswerLength = 'kurz' | 'normal' | 'ausfuehrlich';

export interface AppearancePrefs {
  theme: Theme;
  contrast: Contrast;
  textScale: TextScale;
  motion: Motion;
  underlineLinks: boolean;
  strongFocus: boolean;
  largeTargets: boolean;
  easyReading: boolean;
  plainLanguage: boolean;
  answerLength: AnswerLength;
}

export interface AppearanceEnv {
  prefersDark: boolean;
  prefersMoreContrast: boolean;
  prefersReducedMotion: boolean;
}

/** Attribute name to value; "none" means the attribute is removed. */
export type AppearanceAttributes = Record<
  | 'data-theme'
  | 'data-contrast'
  | 'data-motion'
  | 'data-links'
  | 'data-focus'
  | 'data-targets'
  | 'data-reading'
  | '--text-scale'
  | 'data-accent',
  string
>;

export interface AccentColour {
  id: string;
  label: string;
  swatch: string;
  swatchDark: string;
  hint: string | null;
}

export function normaliseAppearance(value: unknown): AppearancePrefs {
  return callCore<AppearancePrefs>('normaliseAppearance', [value ?? null]);
}

export function mergeAppearance(stored: unknown, patch: unknown): AppearancePrefs {
  return callCore<AppearancePrefs>('mergeAppearance', [stored ?? null, patch ?? null]);
}

export function appearanceAttributes(
  prefs: unknown,
  env: Partial<AppearanceEnv>,
  accent?: string | null,
): AppearanceAttributes {
  return callCore<AppearanceAttributes>('appearanceAttributes', [prefs ?? null, env, accent ?? null]);
}

export function normaliseAccent(value: unknown): string {
  return callCore<string>('normaliseAccent', [value ?? null]);
}

export function accentColours(): AccentColour[] {
  return callCore<AccentColour[]>('accentColours');
}

export function parseAppearancePatch(text: string): Partial<AppearancePrefs> | null {
  return callCore<Partial<AppearancePrefs> | null>('parseAppearancePatch', [text]);
}

export function writeAppearancePatch(patch: Partial<AppearancePrefs>): string {
  return callCore<string>('writeAppearancePatch', [patch as unknown as Json]);
}

// ---- typed input of date, month and time fields ----

export function parseTypedDate(text: string, now: string = nowIso()): string | null {
  return callCore<string | null>('parseTypedDate', [text, now]);
}

export function parseTypedMonth(text: string, now: string = nowIso()): string | null {
  return callCore<string | null>('parseTypedMonth', [text, now]);
}

export function parseTypedTime(text: string, now: string = nowIso()): string | null {
  return callCore<string | null>('parseTypedTime', [text, now]);
}
