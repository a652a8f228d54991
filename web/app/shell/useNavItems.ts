import { computed } from 'vue';
import { useRouter } from 'vue-router';
import { useAuthStore } from '../auth/store';
import { visibleNavItems } from './navItems';
import { appliedPacks } from './packs';

/** The navigation items this user sees right now. */
export function useNavItems() {
  const router = useRouter();
  const auth = useAuthStore();
  const resolves = (path: string) => router.resolve(path).matched.some((m) => m.path !== '/:pathMatch(.*)*');
  return computed(() => visibleNavItems({ isAdmin: auth.isAdmin, packs: appliedPacks.value, resolves }));
}
