// The assistant's appearance directive carries a patch as "key=value;key=value"; the rules are the core's.
export { parseAppearancePatch as parseRemotePatch, writeAppearancePatch as writeRemotePatch } from '@quandel/core';
