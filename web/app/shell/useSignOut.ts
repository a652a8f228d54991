import { useRouter } from 'vue-router';
import { useAuthStore } from '../auth/store';
import { useSpacesStore } from '../auth/spaces';
import { useShellStore } from './store';

/** Signing out from anywhere in the frame: session, shell data, spaces, then the sign-in page. */
export function useSignOut() {
  const router = useRouter();
  return async () => {
    await useAuthStore().logout();
    useShellStore().reset();
    useSpacesStore().reset();
    await router.replace({ name: 'login' });
  };
}
