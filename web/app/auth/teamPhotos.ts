/** The team photo list of the UI kit, reached lazily so the account page also works without it. */
type AvatarsModule = { setOwnPhoto?: (userId: string, dataUrl: string | null) => void; teamPhoto?: (userId: string) => string | null };
const modules = import.meta.glob<AvatarsModule>('../../ui/lib/avatars.ts', { eager: true });
const avatars: AvatarsModule = Object.values(modules)[0] ?? {};

export function setOwnTeamPhoto(userId: string, dataUrl: string | null): void {
  avatars.setOwnPhoto?.(userId, dataUrl);
}

export function teamPhotoOf(userId: string): string | null {
  return avatars.teamPhoto?.(userId) ?? null;
}
