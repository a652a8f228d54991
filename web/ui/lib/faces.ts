// The assistant's faces and how a persona colour draws them.

export interface AssistantFace {
  id: string;
  label: string;
}

export const DEFAULT_FACE_ID = 'klassisch';

/** Faces on offer, in the order of the picker. */
export const ASSISTANT_FACES: readonly AssistantFace[] = [{ id: 'klassisch', label: 'Klassisch' }];

/** Moods a face can show; anything else shows the idle face. */
export const FACE_MOODS = ['idle', 'happy', 'calm', 'thinking'] as const;
export type FaceMood = (typeof FACE_MOODS)[number];

/** The product yellow and the indigo the mascot is drawn in instead. */
export const PRODUCT_YELLOW = '#FFD23F';
export const MASCOT_INDIGO = '#4F46E5';

/** A known face id, else the default one. */
export function faceOf(id: unknown): AssistantFace {
  return ASSISTANT_FACES.find((f) => f.id === id) ?? ASSISTANT_FACES.find((f) => f.id === DEFAULT_FACE_ID)!;
}

export function moodOf(mood: unknown): FaceMood {
  return (FACE_MOODS as readonly unknown[]).includes(mood) ? (mood as FaceMood) : 'idle';
}

/**
 * How a persona colour draws the face: a missing or malformed colour, or the product yellow, gives
 * the mascot in indigo; any other colour gives the simple face in that colour.
 */
export function faceLook(color: unknown): { mascot: boolean; color: string } {
  if (typeof color !== 'string' || !/^#[0-9a-f]{6}$/i.test(color) || color.toUpperCase() === PRODUCT_YELLOW) {
    return { mascot: true, color: MASCOT_INDIGO };
  }
  return { mascot: false, color: color.toUpperCase() };
}
