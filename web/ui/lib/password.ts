// Rating of a new password.
export type Strength = 'Zu kurz' | 'Geht so' | 'Stark';

export function passwordStrength(pw: string, minLength = 10): Strength | null {
  if (!pw) return null;
  const length = Array.from(pw).length;
  if (length < minLength) return 'Zu kurz';
  const classes = [/\p{Ll}/u, /\p{Lu}/u, /\p{Nd}/u, /[^\p{L}\p{Nd}]/u].filter((re) => re.test(pw)).length;
  return classes >= 3 || length >= minLength + 6 ? 'Stark' : 'Geht so';
}
