/** Commands that other areas contribute to the palette once they are built. */
export const paletteHooks: { createDeadline: (() => void) | null } = { createDeadline: null };
