// Menu bars and popups built at run time from tables of MenuRow records. Item
// texts of menu-bar tables are message-text ids; each item shows the key bound
// to its command through g_menu_hot_key_lookup.
#pragma once
#include <cstdint>

#include "platform/gui/menu.h"
#include "platform/gui/types.h"

enum MenuRowKind : int32_t {
  MENU_POPUP = 1,
  MENU_SEPARATOR = 2,
  MENU_ITEM = 3,
  MENU_END = 4,
  MENU_RECENT_GAMES = 5,
};

struct MenuRow {
  int32_t kind;
  intptr_t text;  // a message-text id, or for popup tables a pointer to the text
  int32_t command;
};

// Virtual key (-1 for none) and modifier bits (1 Shift, 2 Alt, 4 Ctrl) of a command.
using MenuHotKeyLookup = void (*)(int command, int& virtual_key, int& modifiers);
extern MenuHotKeyLookup g_menu_hot_key_lookup;

// The recent-games popup rows (commands 2824 to 2827), filled each time it is built.
extern MenuRow g_recent_menu_rows[5];

// The built-in menu bars: 104, 105, 128, 148, 151, 161, 171, 205, 214, 237, 238,
// 2433 and 2946. Any other id gives null.
plat::Hmenu create_menu_by_id(int menu_id);
plat::Hmenu create_menu_bar(const MenuRow* table);
plat::Hmenu create_popup_menu(const MenuRow* table);
void append_menu_row(plat::Hmenu menu, const MenuRow* table, int& index);
void append_popup_row(plat::Hmenu menu, const MenuRow* table, int& index);

// The item text for a command: the text, then a tab and the bound key when there is one.
const char* menu_item_text_for(const char* text, int command);
