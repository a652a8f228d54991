// The device's location for captures, only where the user allows it.
import { getString } from './storage';

export const GEO_SETTING_KEY = 'plimsa.capture.geo';

export interface Position {
  lat: number;
  lng: number;
  accuracy: number;
}

async function permissionGranted(): Promise<boolean> {
  try {
    const status = await navigator.permissions.query({ name: 'geolocation' as PermissionName });
    return status.state === 'granted';
  } catch {
    return false;
  }
}

/** The capture setting: "1" on, "0" off; absent means on exactly when access is already granted. */
export async function captureGeoEnabled(): Promise<boolean> {
  const stored = await getString(GEO_SETTING_KEY);
  if (stored === '1') return true;
  if (stored === '0') return false;
  return permissionGranted();
}

export function getPosition(timeoutMs = 4000): Promise<Position | null> {
  const geo = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
  if (!geo) return Promise.resolve(null);
  return new Promise((resolve) => {
    let settled = false;
    const finish = (p: Position | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(guard);
      resolve(p);
    };
    const guard = setTimeout(() => finish(null), timeoutMs + 500);
    try {
      geo.getCurrentPosition(
        (pos) => finish({ lat: pos.coords.latitude, lng: pos.coords.longitude, accuracy: pos.coords.accuracy }),
        () => finish(null),
        { enableHighAccuracy: false, timeout: timeoutMs, maximumAge: 60_000 },
      );
    } catch {
      finish(null);
    }
  });
}

/**
 * The position for a capture, or null when the local profile's location switch (`profileGeo`) or the
 * capture setting forbids it.
 */
export async function captureLocation(profileGeo: boolean, timeoutMs = 3500): Promise<Position | null> {
  if (!profileGeo || !(await captureGeoEnabled())) return null;
  return getPosition(timeoutMs);
}
