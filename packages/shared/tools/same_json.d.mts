export function sameJson(a: unknown, b: unknown): boolean;
