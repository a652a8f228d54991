// Team photos for avatars: loaded once, again on the next lookup when older than ten minutes.
import { ref } from 'vue';
import { request } from '@/api/client';

export const AVATAR_TTL_MS = 600_000;

const photos = ref(new Map<string, string>());
let loadedAt = 0;
let loading: Promise<void> | null = null;

async function load(now: number) {
  try {
    const answer = await request<{ items?: { userId?: unknown; dataUrl?: unknown }[] }>('GET', '/api/team/avatars');
    const next = new Map<string, string>();
    for (const item of answer?.items ?? []) {
      if (typeof item.userId === 'string' && typeof item.dataUrl === 'string' && item.dataUrl.startsWith('data:image/')) {
        next.set(item.userId, item.dataUrl);
      }
    }
    photos.value = next;
    loadedAt = now;
  } catch {
    // Keep the photos we have; initials stand in meanwhile. Try again on a later lookup.
    loadedAt = now - AVATAR_TTL_MS + 30_000;
  }
}

/** The photo of a team member (reactive through the map), starting a load when due. */
export function teamPhoto(userId: string, now = Date.now()): string | null {
  if (!loading && now - loadedAt > AVATAR_TTL_MS) {
    loading = load(now).finally(() => (loading = null));
  }
  return photos.value.get(userId) ?? null;
}

/** Sets or removes the own photo after a change, without waiting for the next load. */
export function setOwnPhoto(userId: string, dataUrl: string | null): void {
  const next = new Map(photos.value);
  if (dataUrl) next.set(userId, dataUrl);
  else next.delete(userId);
  photos.value = next;
}

export function resetTeamPhotos(): void {
  photos.value = new Map();
  loadedAt = 0;
  loading = null;
}

export function initialsOf(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => Array.from(w)[0]!.toUpperCase())
    .join('');
}
