export type Role = 'owner' | 'admin' | 'member' | 'guest';

export interface User {
  id: string;
  name: string;
  email?: string | null;
  role: Role;
  developer?: boolean;
}

export interface Tenant {
  id: string;
  name: string;
  slug?: string;
  sandbox?: boolean;
}

export interface Session {
  token: string;
  user: User;
  tenant: Tenant;
  mustSetup2fa?: boolean;
  mustPairDevice?: boolean;
  space?: unknown;
}

export interface SecondStep {
  needsTotp: true;
  ticket: string;
  app?: { id: string; number?: number | string } | null;
  totp?: boolean;
}

export interface FirstPassword {
  mustSetPassword: true;
  ticket: string;
  firstName?: string;
  loginName?: string;
}

export type LoginStep = SecondStep | FirstPassword;

export const ROLE_INFO: Record<Role, { label: string; description: string }> = {
  owner: { label: 'Inhaber', description: 'Darf alles, auch Inhaber ernennen.' },
  admin: { label: 'Admin', description: 'Verwaltet Team, Ordner und Rechte.' },
  member: { label: 'Mitarbeiter', description: 'Arbeitet mit allem, was die Firma sieht.' },
  guest: { label: 'Gast/Extern', description: 'Sieht nur, was für ihn freigegeben ist, und kann nichts ändern.' },
};

export function isSession(x: unknown): x is Session {
  return !!x && typeof x === 'object' && typeof (x as Session).token === 'string' && !!(x as Session).user;
}
