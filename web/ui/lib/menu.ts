import type { InjectionKey } from 'vue';
import type { CloseReason } from './popoverStack';

export interface MenuContext {
  close: (reason: CloseReason) => void;
  onSelect: (value: unknown) => void;
}
export const MENU_KEY: InjectionKey<MenuContext> = Symbol('menu');

export interface ActionItem {
  id?: string;
  label: string;
  icon?: string;
  description?: string;
  danger?: boolean;
  disabled?: boolean;
  checked?: boolean;
  kbd?: string;
  to?: string;
  group?: string;
  separator?: boolean;
  onSelect?: () => void;
}
