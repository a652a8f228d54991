import { describe, expect, it } from 'vitest';
import { defaultProfile, normaliseProfile, serverPreferences, startPathOf } from '@/auth/localProfile';
import { checkLoginForm, classifyLoginName, normaliseLoginName } from '@/auth/loginName';
import { checkInvite, checkSignup } from '@/auth/signup';
import { orderSpaces, overviewLine, spaceLabel, type Space } from '@/auth/spaces';
import { clampOffset, cropRect, maxOffset, scaleFor } from '@/auth/avatarCrop';

describe('local profile', () => {
  it.each<[string, unknown, Partial<ReturnType<typeof defaultProfile>>]>([
    ['nothing stored', null, defaultProfile()],
    ['garbage', 'kaputt', defaultProfile()],
    ['an array', [1, 2], defaultProfile()],
    ['current version keeps heute', { v: 2, startArea: 'heute' }, { startArea: 'heute' }],
    ['older version with heute starts in the chat', { v: 1, startArea: 'heute' }, { startArea: 'chat' }],
    ['older version keeps other areas', { startArea: 'ablage' }, { startArea: 'ablage' }],
    ['unknown area', { v: 2, startArea: 'keller' }, { startArea: 'chat' }],
    ['unknown state', { state: 'XX' }, { state: 'NW' }],
    ['state code in lower case', { state: 'by' }, { state: 'NW' }],
    ['known state', { state: 'BY' }, { state: 'BY' }],
    ['Sie and list', { anrede: 'sie', view: 'list' }, { anrede: 'sie', view: 'list' }],
    ['switches of the wrong type', { routines: 'ja', calendar: 1 }, { routines: true, calendar: false }],
    ['a picture that is no image', { avatar: 'javascript:alert(1)' }, { avatar: null }],
  ])('%s', (_label, raw, expected) => {
    expect(normaliseProfile(raw)).toMatchObject({ ...expected, v: 2 });
  });

  it('maps start areas to paths', () => {
    expect([startPathOf(normaliseProfile({ v: 2, startArea: 'heute' })), startPathOf(defaultProfile())]).toEqual(['/heute', '/']);
  });

  it('lets the server hints win over the top-level values', () => {
    expect(serverPreferences({ salutation: 'du', startView: 'chat', hints: { salutation: 'sie', startView: 'ablage' } })).toEqual({ salutation: 'sie', startView: 'ablage' });
    expect(serverPreferences({ salutation: 'sie' })).toEqual({ salutation: 'sie', startView: undefined });
  });
});

describe('login names', () => {
  it.each([
    ['anna@example.de', 'email'],
    ['firma.anna', 'company'],
    ['Firma.Anna.Muster', 'company'],
    ['  firma.anna.muster  ', 'company'],
    ['muster', 'legacy'],
    ['an', 'invalid'],
    ['firma.anna.maria.muster', 'invalid'],
    ['firma..anna', 'invalid'],
    ['1firma.anna', 'invalid'],
    ['anna muster', 'invalid'],
  ])('%j is %s', (name, kind) => {
    expect(classifyLoginName(name)).toBe(kind);
  });

  it('normalises before sending', () => {
    expect(normaliseLoginName('  Firma.Anna.Muster ')).toBe('firma.anna.muster');
  });

  it.each([
    ['', 'x', { error: 'Bitte gib Deinen Benutzernamen und Dein Passwort ein.' }],
    ['anna@example.de', '', { error: 'Bitte gib Deinen Benutzernamen und Dein Passwort ein.' }],
    ['an', 'geheim', { hint: true }],
    ['firma.anna', 'geheim', {}],
  ])('form %j / %j', (name, password, expected) => {
    expect(checkLoginForm(name, password)).toEqual(expected);
  });
});

describe('registration and invitation checks', () => {
  const ok = { kind: 'company' as const, company: 'Muster GmbH', name: 'Anna', email: 'anna@example.de', password: 'lang-genug-1', accepted: true };
  it.each([
    [{}, null],
    [{ company: 'M' }, 'Wie heißt Deine Firma?'],
    [{ kind: 'personal' as const, company: '' }, null],
    [{ name: ' A ' }, 'Wie heißt Du?'],
    [{ email: 'anna@example' }, 'Bitte gib eine gültige E-Mail an.'],
    [{ password: 'kurz' }, 'Das Passwort braucht mindestens 10 Zeichen.'],
    [{ accepted: false }, 'Bitte stimme den Nutzungsbedingungen zu.'],
    [{ company: '', name: '' }, 'Wie heißt Deine Firma?'],
  ])('signup %j → %s', (patch, error) => {
    expect(checkSignup({ ...ok, ...patch })).toBe(error);
  });

  it.each([
    [{ accountExists: true, email: '', name: '', password: '' }, 'Bitte gib Dein Passwort ein.'],
    [{ accountExists: true, email: '', name: '', password: 'x' }, null],
    [{ accountExists: false, email: 'x', name: 'Ben', password: 'lang-genug-1' }, 'Bitte gib Deine E-Mail-Adresse an.'],
    [{ accountExists: false, email: 'ben@example.de', name: 'B', password: 'lang-genug-1' }, 'Bitte gib Deinen Namen an.'],
    [{ accountExists: false, email: 'ben@example.de', name: 'Ben', password: 'kurz' }, 'Das Passwort braucht mindestens 10 Zeichen.'],
  ])('invite %j → %s', (form, error) => {
    expect(checkInvite(form)).toBe(error);
  });
});

describe('spaces', () => {
  it('orders home company, other companies by name, personal last', () => {
    const items: Space[] = [
      { tenantId: 'p', kind: 'personal', name: 'Anna' },
      { tenantId: 'z', kind: 'company', name: 'Zimmerei' },
      { tenantId: 'h', kind: 'company', name: 'Zuhause GmbH', home: true },
      { tenantId: 'a', kind: 'company', name: 'Ärzte AG' },
    ];
    expect(orderSpaces(items).map((s) => s.tenantId)).toEqual(['h', 'a', 'z', 'p']);
    expect([spaceLabel(items[0]), spaceLabel({ kind: 'company', name: ' ' })]).toEqual(['Privat', 'Firma']);
  });

  it.each([
    [{ tenantId: 't', myTasks: 1, myOverdue: 0, newDocuments: 0 }, '1 Aufgabe für Dich'],
    [{ tenantId: 't', myTasks: 3, myOverdue: 2, newDocuments: 1 }, '3 Aufgaben für Dich, 2 überfällig · 1 neues Dokument'],
    [{ tenantId: 't', myTasks: 0, newDocuments: 4 }, '4 neue Dokumente'],
    [undefined, ''],
  ])('overview %j', (o, line) => {
    expect(overviewLine(o)).toBe(line);
  });
});

describe('avatar crop', () => {
  it('fills the frame with the shorter side and keeps the image over the frame', () => {
    const scale = scaleFor(800, 400, 1);
    expect(scale).toBeCloseTo(0.6);
    expect([maxOffset(800, scale), maxOffset(400, scale)]).toEqual([120, 0]);
    expect([clampOffset(500, 800, scale), clampOffset(-500, 800, scale), clampOffset(30, 400, scale)]).toEqual([120, -120, 0]);
  });

  it('cuts the square under the frame in image pixels', () => {
    expect(cropRect(800, 400, 1, 0, 0)).toEqual({ sx: 200, sy: 0, size: 400 });
    // Moving the image right by the whole margin shows its left edge.
    expect(cropRect(800, 400, 1, 120, 0)).toEqual({ sx: 0, sy: 0, size: 400 });
    const zoomed = cropRect(400, 400, 2, 0, 0);
    expect(zoomed.size).toBeCloseTo(200);
    expect(zoomed.sx).toBeCloseTo(100);
  });
});
