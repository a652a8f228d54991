import type { InjectionKey, Ref } from 'vue';
import type { CloseReason } from './popoverStack';

export interface MenuContext {
  close: (reason: CloseReason) => void;
  onSelect: (value: unknown) => void;
  /** The menu shows as a sheet (narrow screens): submenus open in place instead of to the side. */
  inSheet: () => boolean;
}

/** The submenu of one level that is open; opening another one closes it (hover or keys). */
export const SUBMENU_KEY: InjectionKey<{ open: Ref<symbol | null> }> = Symbol('submenu');

/** Marks every menu panel, so that focus inside any level counts as focus in the menu. */
export const MENU_PANEL_ATTR = 'data-menu-panel';

/** The item a navigation key moves to in a menu of `count` items: arrows go round, Home and End. */
export function menuKeyIndex(key: string, count: number, current: number): number | null {
  if (!count) return null;
  if (key === 'ArrowDown') return (current + 1 + count) % count;
  if (key === 'ArrowUp') return current < 0 ? count - 1 : (current - 1 + count) % count;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return null;
}

/** The enabled items of one menu panel, in order (not those of nested panels). */
export function menuItemsOf(panel: HTMLElement | null): HTMLElement[] {
  if (!panel) return [];
  return Array.from(panel.querySelectorAll<HTMLElement>('[role^="menuitem"]:not([aria-disabled="true"])')).filter(
    (el) => el.closest(`[${MENU_PANEL_ATTR}]`) === panel,
  );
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
  /** Items of a submenu that opens beside this item. */
  submenu?: ActionItem[];
  onSelect?: () => void;
}

/** The props of an `EMenuItem` that shows an action item; every menu renders its items this way. */
export function menuItemProps(item: ActionItem) {
  return {
    label: item.label,
    icon: item.icon,
    description: item.description,
    danger: item.danger,
    disabled: item.disabled,
    checked: item.checked,
    kbd: item.kbd,
    to: item.to,
    submenu: item.submenu,
    value: item.id ?? item.label,
  };
}
