// The Prod/Const pad (2296), the type's own production and construction lists,
// and the Prod/Const By pad (2297), the other types that produce or construct
// it. Both halves of each pad behave alike: production has two times
// (initial, repeat), construction one.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

namespace {

using pads::letters;
using pads::number_in;
using pads::working;

// The entry's times and the text of its list rows.
void set_times(TypeValuePair& e, int a, int b) { e.value = a, e.value2 = b; }
// Drops the second time, so that own_command and by_command can make the same call for both entry
// types.
void set_times(TypeValue& e, int a, int) { e.value = a; }
void show_times(Hwnd d, const TypeValuePair& e, const int* edits) {
  set_dialog_item_text(d, edits[0], std::to_string(e.value));
  set_dialog_item_text(d, edits[1], std::to_string(e.value2));
}
// Uses edits[0] alone, because edits[1] is 0 in the construction halves and names no control.
void show_times(Hwnd d, const TypeValue& e, const int* edits) { set_dialog_item_text(d, edits[0], std::to_string(e.value)); }
// An entry for AB with times 6 and 3 reads "[AB (6, 3)]"; the overload for one time gives "[AB
// (6)]".
std::string own_row(const TypeValuePair& e) { return "[" + letters(e.type) + " (" + std::to_string(e.value) + ", " + std::to_string(e.value2) + ")]"; }
std::string own_row(const TypeValue& e) { return "[" + letters(e.type) + " (" + std::to_string(e.value) + ")]"; }
// The shown type comes from the map key, since the entry itself holds the edited type. AB with 6
// and 3 reads "[AB]: (6, 3)", and with a single time of 6 "[AB]: 6".
std::string by_row(BasicId other, const TypeValuePair& e) {
  return "[" + letters(other) + "]: (" + std::to_string(e.value) + ", " + std::to_string(e.value2) + ")";
}
std::string by_row(BasicId other, const TypeValue& e) { return "[" + letters(other) + "]: " + std::to_string(e.value); }

// A row of -1 clears the selection; by_command relies on this for a type that has no row.
void select_row(Hwnd list, int row) {
  list_box_set_cur_sel(list, row);
}

// ---- the type's own lists

struct OwnHalf {
  // An id of 0 in times or time_labels means that this half has no such control, so code that uses
  // times[1] has to allow for 0.
  int check, id_label, id_edit, times[2], time_labels[2], add, del, up, down, list;
  const char *check_text, *add_text, *del_text;
  bool UnitType::*flag;
};
constexpr OwnHalf kProduction = {IDC_PC_PRODUCER, IDC_PC_PROD_ID_LABEL, IDC_PC_PROD_ID, {IDC_PC_INIT, IDC_PC_REP},
                                 {IDC_PC_INIT_LABEL, IDC_PC_REP_LABEL}, IDC_PC_PROD_ADD, IDC_PC_PROD_DEL,
                                 IDC_PC_PROD_UP, IDC_PC_PROD_DOWN, IDC_PC_PROD_LIST, "Is A Producer",
                                 "Add Production", "Delete Production", &UnitType::is_producer};
constexpr OwnHalf kConstruction = {IDC_PC_CONSTRUCTOR, IDC_PC_CONST_ID_LABEL, IDC_PC_CONST_ID, {IDC_PC_TIME, 0},
                                   {IDC_PC_TIME_LABEL, 0}, IDC_PC_CONST_ADD, IDC_PC_CONST_DEL,
                                   IDC_PC_CONST_UP, IDC_PC_CONST_DOWN, IDC_PC_CONST_LIST, "Is A Constructor",
                                   "Add Construction", "Delete Construction", &UnitType::is_constructor};

// Leaves out the check box, which must stay usable to switch the half on again. Ids of 0 are
// skipped, as construction has no second time.
void enable_half(Hwnd d, const OwnHalf& h, bool on) {
  for (int id : {h.id_edit, h.times[0], h.times[1], h.add, h.del, h.up, h.down, h.list})
    if (id) enable_window(dialog_item(d, id), on);
}

// Row n shows entry n after this, and own_command keeps it so. The Up and Down branch depends on
// it, because it swaps entries by row number.
template <class E>
void fill_own(Hwnd d, const OwnHalf& h, const std::vector<E>& entries) {
  set_dialog_item_text(d, h.check, h.check_text);
  set_dialog_item_text(d, h.id_label, "ID");
  set_dialog_item_text(d, h.add, h.add_text);
  set_dialog_item_text(d, h.del, h.del_text);
  set_dialog_item_text(d, h.up, "Up In Order");
  set_dialog_item_text(d, h.down, "Down In Order");
  edit_set_limit(dialog_item(d, h.id_edit), 2);
  const bool on = working().*h.flag;
  check_dialog_button(d, h.check, on ? 1 : 0);
  Hwnd list = dialog_item(d, h.list);
  list_box_reset(list);
  // Inserting at -1 appends without sorting, so the rows keep the order of the entries. The type
  // value kept as row data leads from a row back to its entry.
  for (const E& e : entries) list_box_set_item_data(list, list_box_insert_string(list, -1, own_row(e)), e.type.Value());
  enable_half(d, h, on);
}

// Handles one half, so each branch compares against the ids in h. Typing is ignored: the ID and
// the times are read when Add is pressed, which is why this pad needs no flag to guard its
// filling.
template <class E>
void own_command(Hwnd d, const OwnHalf& h, std::vector<E>& entries, int id, unsigned code) {
  Hwnd list = dialog_item(d, h.list);
  const int sel = list_box_cur_sel(list);
  auto find = [&](int value) {
    return std::find_if(entries.begin(), entries.end(), [&](const E& e) { return e.type.Value() == value; });
  };
  if (id == h.check) {
    working().*h.flag = dialog_button_checked(d, h.check) != 0;
    // Clearing the box disables the half but leaves its entries in the type.
    enable_half(d, h, working().*h.flag);
  } else if (id == h.list && code == LBN_SELCHANGE && sel >= 0) {
    // The entry is looked up by type value; a row with no matching entry leaves the edits alone.
    auto it = find(static_cast<int>(list_box_item_data(list, sel)));
    if (it == entries.end()) return;
    set_dialog_item_text(d, h.id_edit, letters(it->type));
    show_times(d, *it, h.times);
  } else if (id == h.add) {
    E entry;
    entry.type = pads::typed_id(d, h.id_edit);
    // Nothing has been changed up to here, so a missing id leaves both the list and the entries as
    // they were.
    if (entry.type.IsNone()) return;
    // A half with one time passes 0, which its set_times ignores.
    set_times(entry, number_in(d, h.times[0]), h.times[1] ? number_in(d, h.times[1]) : 0);
    auto it = find(entry.type.Value());
    if (it != entries.end()) {
      // A type that is already listed is replaced and moves to the end: AA, BB, CC with AA added
      // again becomes BB, CC, AA. The entry and its row go together, so that positions still
      // match.
      entries.erase(it);
      const int row = pads::row_with_data(list, entry.type.Value());
      if (row >= 0) list_box_delete_string(list, row);
    }
    entries.push_back(entry);
    const int row = list_box_insert_string(list, -1, own_row(entry));
    list_box_set_item_data(list, row, entry.type.Value());
    select_row(list, row);
  } else if (id == h.del && sel >= 0) {
    // Read before the row is deleted, since the data goes with the row.
    const int value = static_cast<int>(list_box_item_data(list, sel));
    list_box_delete_string(list, sel);
    auto it = find(value);
    if (it != entries.end()) entries.erase(it);
  } else if ((id == h.up || id == h.down) && sel >= 0) {
    const int to = id == h.up ? sel - 1 : sel + 1;
    // Up on row 0 gives -1, and Down on the last of three rows gives 3; both stop here. The test
    // of sel keeps the swap from reaching past the entries.
    if (to < 0 || to >= static_cast<int>(entries.size()) || sel >= static_cast<int>(entries.size())) return;
    std::swap(entries[static_cast<std::size_t>(sel)], entries[static_cast<std::size_t>(to)]);
    const E& moved = entries[static_cast<std::size_t>(to)];
    // Only the moved row is made anew. With AA, BB, CC and Down on row 0, the swap gives BB, AA,
    // CC; deleting row 0 leaves BB, CC, and inserting AA at 1 brings the rows into the same order.
    list_box_delete_string(list, sel);
    list_box_set_item_data(list, list_box_insert_string(list, to, own_row(moved)), moved.type.Value());
    // The selection went with the deleted row. Setting it again lets repeated presses carry the
    // same entry further.
    select_row(list, to);
  }
}

// ---- the other types' relations

struct ByHalf {
  // Like OwnHalf, but with a combo box of types in place of the ID edit, and without a flag or
  // order buttons. The ids of the times, buttons and lists are those of the other pad.
  int label, combo, times[2], time_labels[2], set, del, list;
  const char *set_text, *del_text;
};
constexpr ByHalf kProducers = {IDC_PCB_PROD_LABEL, IDC_PCB_PROD_TYPES, {IDC_PC_INIT, IDC_PC_REP},
                               {IDC_PC_INIT_LABEL, IDC_PC_REP_LABEL}, IDC_PC_PROD_ADD, IDC_PC_PROD_DEL,
                               IDC_PC_PROD_LIST, "Set Production", "Delete Production"};
constexpr ByHalf kConstructors = {IDC_PCB_CONST_LABEL, IDC_PCB_CONST_TYPES, {IDC_PC_TIME, 0}, {IDC_PC_TIME_LABEL, 0},
                                  IDC_PC_CONST_ADD, IDC_PC_CONST_DEL, IDC_PC_CONST_LIST, "Set Construction",
                                  "Delete Construction"};

// The map key is the id of the other type, while e.type is the edited type, so another type can
// have at most one entry in a relation.
template <class E>
void fill_by(Hwnd d, const ByHalf& h, const std::map<int, E>& relation) {
  fill_other_types_combo(d, h.label, h.combo);
  set_dialog_item_text(d, h.set, h.set_text);
  set_dialog_item_text(d, h.del, h.del_text);
  Hwnd list = dialog_item(d, h.list);
  list_box_reset(list);
  for (const auto& [key, e] : relation)  // ascending id order
    list_box_set_item_data(list, list_box_insert_string(list, -1, by_row(BasicId(key), e)), key);
}

// The list and the combo follow each other: picking a row selects its type and shows its times,
// picking a type selects its row. A selection set from code sends no change notification, so the
// two branches do not set each other off.
template <class E>
void by_command(Hwnd d, const ByHalf& h, std::map<int, E>& relation, int id, unsigned code) {
  Hwnd list = dialog_item(d, h.list);
  const int sel = list_box_cur_sel(list);
  if (id == h.list && code == LBN_SELCHANGE && sel >= 0) {
    const int key = static_cast<int>(list_box_item_data(list, sel));
    select_type_in_combo(d, h.combo, BasicId(key));
    auto it = relation.find(key);
    if (it != relation.end()) show_times(d, it->second, h.times);
  } else if (id == h.combo && code == CBN_SELCHANGE) {
    const BasicId type = selected_type_in_combo(d, h.combo);
    // No type, or a type without a row, clears the selection, and Delete then has nothing to act
    // on.
    select_row(list, type.IsNone() ? -1 : pads::row_with_data(list, type.Value()));
  } else if (id == h.set) {
    const BasicId type = selected_type_in_combo(d, h.combo);
    if (type.IsNone()) return;
    const int a = number_in(d, h.times[0]);
    // A half with one time uses 1 here, so that the check below rests on the first time alone.
    // Production times of 6 and 0 are refused, while a construction time of 6 is accepted.
    const int b = h.times[1] ? number_in(d, h.times[1]) : 1;
    if (a < 1 || b < 1) return;
    const int row = pads::row_with_data(list, type.Value());
    // The old row has to go before the new one is appended, or the type would be listed twice. The
    // map needs no such step, as the assignment overwrites the entry.
    if (row >= 0) list_box_delete_string(list, row);
    E entry;
    entry.type = working().basic_id;
    set_times(entry, a, b);
    relation[type.Value()] = entry;
    // Appended whatever the id. Rows are found by their data, so their order need not match that
    // of the map.
    const int added = list_box_insert_string(list, -1, by_row(type, entry));
    list_box_set_item_data(list, added, type.Value());
    select_row(list, added);
  } else if (id == h.del && sel >= 0) {
    // The key is in the row data, so the entry must be erased before the row is deleted.
    relation.erase(static_cast<int>(list_box_item_data(list, sel)));
    list_box_delete_string(list, sel);
  }
}

void label_times(Hwnd d) {
  set_dialog_item_text(d, IDC_PC_PROD_GROUP, "Production");
  set_dialog_item_text(d, IDC_PC_CONST_GROUP, "Construction");
  set_dialog_item_text(d, IDC_PC_INIT_LABEL, "Init.");
  set_dialog_item_text(d, IDC_PC_REP_LABEL, "Rep.");
  set_dialog_item_text(d, IDC_PC_TIME_LABEL, "Time");
}

void fill_own_lists(Hwnd d) {
  label_times(d);
  fill_own(d, kProduction, working().production);
  fill_own(d, kConstruction, working().construction);
}
// Both halves get every notification, and the half whose ids do not match does nothing.
void own_lists_command(Hwnd d, int id, unsigned code) {
  own_command(d, kProduction, working().production, id, code);
  own_command(d, kConstruction, working().construction, id, code);
}
void fill_by_lists(Hwnd d) {
  label_times(d);
  // Starting times that pass the minimum of 1 in by_command, so Set can be pressed for production
  // before any time is typed.
  set_dialog_item_text(d, IDC_PC_INIT, "6");
  set_dialog_item_text(d, IDC_PC_REP, "6");
  // The pad edits these relations and not the lists in the working type, which it uses just for
  // its id.
  fill_by(d, kProducers, relation_sets().producers);
  fill_by(d, kConstructors, relation_sets().constructors);
}
void by_lists_command(Hwnd d, int id, unsigned code) {
  by_command(d, kProducers, relation_sets().producers, id, code);
  by_command(d, kConstructors, relation_sets().constructors, id, code);
}

}  // namespace

LResult prod_const_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_PROD_CONST, fill_own_lists, own_lists_command);
}

LResult prod_const_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_PROD_CONST_BY, fill_by_lists, by_lists_command);
}
