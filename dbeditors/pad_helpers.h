// Small steps the entry editor's pads share.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "dbeditors/entry_editor.h"
#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/gdi_helpers.h"

namespace pads {

inline UnitType& working() { return *entry_context().working; }

// The decimal value of an edit's leading digits; 0 for an empty edit.
inline int number_in(plat::Hwnd d, int id) { return parse_decimal(plat::dialog_item_text(d, id).c_str()); }

// The two letters of a type id.
inline std::string letters(BasicId id) {
  return {static_cast<char>(id.FirstChar()), static_cast<char>(id.SecondChar())};
}

// The id typed into a two-letter edit; none unless it holds exactly two characters.
inline BasicId typed_id(plat::Hwnd d, int id) {
  const std::string text = plat::dialog_item_text(d, id);
  if (text.size() != 2) return BasicId();
  return BasicId(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]));
}

// The list box row whose item data is value, or -1.
inline int row_with_data(plat::Hwnd list, int value) {
  for (int i = 0, n = plat::list_box_count(list); i < n; ++i)
    if (static_cast<int>(plat::list_box_item_data(list, i)) == value) return i;
  return -1;
}

// Adds a row (in place when the list sorts) with its item data; the row.
inline int add_row(plat::Hwnd list, const std::string& text, int value) {
  const int row = plat::list_box_add_string(list, text);
  plat::list_box_set_item_data(list, row, value);
  return row;
}

// A signed number edit: the text is cleaned in place (digits and one leading
// minus) and its value stored; false for the notification of that rewrite.
inline bool filtered_number(plat::Hwnd d, int id, int32_t& value) {
  if (number_filter_busy) return false;
  number_filter_busy = true;
  char buffer[64] = {}, scratch[64] = {};
  read_number_field(d, id, buffer, scratch, sizeof buffer);
  value = parse_decimal(buffer);
  number_filter_busy = false;
  return true;
}

// Shows a window again, restored when minimised.
inline void show_restored(plat::Hwnd w) {
  if (w) plat::show_window(w, plat::is_minimized(w) ? plat::SW_RESTORE : plat::SW_SHOWNORMAL);
}

inline void enable_items(plat::Hwnd d, std::initializer_list<int> ids, bool on) {
  for (int id : ids) plat::enable_window(plat::dialog_item(d, id), on);
}

}  // namespace pads
