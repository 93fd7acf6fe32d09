/*
 * Keeps a list box and the edited data in step for two kinds of list: a vector of entries keyed by
 * their own type, and a map keyed by another type's id. Each kind has a fill function that
 * rebuilds the rows and a command function that takes the pad's control id and notification code.
 * Rows carry the type id's value as item data, and that value, not the row index, links a row to
 * its entry.
 */
#include "dbeditors/pad_type_lists.h"

#include <algorithm>
#include <climits>

#include "dbeditors/pad_helpers.h"
#include "dbeditors/relations.h"
#include "platform/gui/messages.h"

using namespace plat;
using pads::add_row;
using pads::letters;
using pads::number_in;

namespace {

// Takes the letters from the map key, because the entry's own type holds the edited type (see
// by_type_values_command).
std::string by_row(int key, const TypeValue& e) { return "[" + letters(BasicId(key)) + "]: " + std::to_string(e.value); }

}  // namespace

void fill_own_type_values(Hwnd d, const OwnTypeValueList& ids, const std::vector<TypeValue>& entries) {
  // Two characters is also the exact length typed_id accepts.
  edit_set_limit(dialog_item(d, ids.id_edit), 2);
  Hwnd list = dialog_item(d, ids.list);
  list_box_reset(list);
  for (const TypeValue& e : entries) add_row(list, ids.row(e), e.type.Value());
}

void own_type_values_command(Hwnd d, const OwnTypeValueList& ids, std::vector<TypeValue>& entries, int id, unsigned code) {
  Hwnd list = dialog_item(d, ids.list);
  const int sel = list_box_cur_sel(list);
  auto find = [&](int value) {
    return std::find_if(entries.begin(), entries.end(), [&](const TypeValue& e) { return e.type.Value() == value; });
  };
  auto show = [&](const TypeValue& e) {
    set_dialog_item_text(d, ids.id_edit, letters(e.type));
    set_dialog_item_text(d, ids.value_edit, std::to_string(e.value));
  };
  if (id == ids.list && code == LBN_SELCHANGE && sel >= 0) {
    if (auto it = find(static_cast<int>(list_box_item_data(list, sel))); it != entries.end()) show(*it);
  } else if (id == ids.add) {
    const BasicId type = pads::typed_id(d, ids.id_edit);
    if (type.IsNone()) return;
    const TypeValue entry{type, number_in(d, ids.value_edit)};
    // Adding a type already listed replaces it: with A1=5 and B2=3, adding A1=9 drops the old row
    // and entry, then appends, leaving B2=3, A1=9.
    if (const int row = pads::row_with_data(list, type.Value()); row >= 0) list_box_delete_string(list, row);
    if (auto it = find(type.Value()); it != entries.end()) entries.erase(it);
    entries.push_back(entry);
    add_row(list, ids.row(entry), type.Value());
  } else if (id == ids.del && sel >= 0) {
    const int value = static_cast<int>(list_box_item_data(list, sel));
    list_box_delete_string(list, sel);
    auto it = find(value);
    if (it == entries.end()) return;
    // Must come before the erase, which invalidates the iterator.
    if (ids.refill_on_delete) show(*it);
    entries.erase(it);
  }
}

void fill_by_type_values(Hwnd d, const ByTypeValueList& ids, const std::map<int, TypeValue>& relation) {
  fill_other_types_combo(d, ids.label, ids.combo);
  Hwnd list = dialog_item(d, ids.list);
  list_box_reset(list);
  for (const auto& [key, e] : relation) add_row(list, by_row(key, e), key);
}

void by_type_values_command(Hwnd d, const ByTypeValueList& ids, std::map<int, TypeValue>& relation, int id, unsigned code) {
  Hwnd list = dialog_item(d, ids.list);
  const int sel = list_box_cur_sel(list);
  if (id == ids.list && code == LBN_SELCHANGE && sel >= 0) {
    const int key = static_cast<int>(list_box_item_data(list, sel));
    select_type_in_combo(d, ids.combo, BasicId(key));
    if (auto it = relation.find(key); it != relation.end())
      set_dialog_item_text(d, ids.value_edit, std::to_string(it->second.value));
  } else if (id == ids.combo && code == CBN_SELCHANGE && ids.combo_selects_row) {
    const BasicId type = selected_type_in_combo(d, ids.combo);
    // A row of -1 clears the selection, when no type is chosen or the type has no row yet.
    list_box_set_cur_sel(list, type.IsNone() ? -1 : pads::row_with_data(list, type.Value()));
  } else if (id == ids.add) {
    const BasicId type = selected_type_in_combo(d, ids.combo);
    if (type.IsNone()) return;
    const TypeValue entry{pads::working().basic_id, number_in(d, ids.value_edit)};
    // Returns before anything is removed, so with a least value of 1 an empty edit, read as 0,
    // leaves an existing row and entry as they were.
    if (entry.value < ids.least_value) return;
    if (const int row = pads::row_with_data(list, type.Value()); row >= 0) list_box_delete_string(list, row);
    relation[type.Value()] = entry;
    list_box_set_cur_sel(list, add_row(list, by_row(type.Value(), entry), type.Value()));
  } else if (id == ids.del && sel >= 0) {
    // The key is read from the row, so the map entry goes before the row is deleted.
    relation.erase(static_cast<int>(list_box_item_data(list, sel)));
    list_box_delete_string(list, sel);
  }
}
