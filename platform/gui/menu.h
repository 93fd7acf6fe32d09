// Menus built in code: bars and popups with separators, sub-menus, check marks
// and greyed items. A choice arrives at the window as WM_COMMAND with the
// item's id (high word 0). Text after a tab is the key label.
#pragma once
#include <string>

#include "platform/gui/types.h"

namespace plat {

inline constexpr unsigned MF_STRING = 0x0;
inline constexpr unsigned MF_BYCOMMAND = 0x0;
inline constexpr unsigned MF_ENABLED = 0x0;
inline constexpr unsigned MF_UNCHECKED = 0x0;
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_BYPOSITION = 0x400;
inline constexpr unsigned MF_SEPARATOR = 0x800;

Hmenu create_menu();        // a menu bar
Hmenu create_popup_menu();  // a popup or sub-menu
// Sub-menus given to append_menu belong to their menu and go with it.
void destroy_menu(Hmenu m);
// With MF_POPUP, id_or_submenu is the sub-menu (reinterpret_cast<std::uintptr_t>(sub)).
bool append_menu(Hmenu m, unsigned flags, std::uintptr_t id_or_submenu, const std::string& text = "");
inline bool append_popup(Hmenu m, Hmenu sub, const std::string& text, unsigned flags = 0) {
  return append_menu(m, flags | MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), text);
}
// By command id (searching sub-menus) or by position with MF_BYPOSITION.
// Each returns the previous state (MF_CHECKED or MF_GRAYED), or -1 for no item.
int check_menu_item(Hmenu m, unsigned item, unsigned flags);
int enable_menu_item(Hmenu m, unsigned item, unsigned flags);
int menu_item_state(Hmenu m, unsigned item, unsigned flags = MF_BYCOMMAND);  // MF_ bits, -1 for no item
bool modify_menu_text(Hmenu m, unsigned item, unsigned flags, const std::string& text);
bool delete_menu_item(Hmenu m, unsigned item, unsigned flags);
int menu_item_count(Hmenu m);
unsigned menu_item_id(Hmenu m, int position);  // 0xFFFFFFFF for a separator or sub-menu
std::string menu_item_text(Hmenu m, unsigned item, unsigned flags = MF_BYCOMMAND);
Hmenu sub_menu(Hmenu m, int position);

// A window's menu bar (top-level windows only); the old bar is returned, not destroyed.
Hmenu set_menu(Hwnd w, Hmenu m);
Hmenu window_menu(Hwnd w);
void draw_menu_bar(Hwnd w);

// Shows a popup menu at screen coordinates and waits for a choice while
// messages keep being dispatched. With TPM_RETURNCMD the chosen id is
// returned (0 for none); otherwise the choice is posted as WM_COMMAND to the
// window and the result is non-zero when an item was chosen. WM_EXITMENULOOP
// follows in both cases.
inline constexpr unsigned TPM_LEFTALIGN = 0x0;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x2;
inline constexpr unsigned TPM_RETURNCMD = 0x100;
int track_popup_menu(Hmenu m, unsigned flags, int x, int y, Hwnd w);

}  // namespace plat
