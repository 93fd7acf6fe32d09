// The Transport pad (2292), the type as a carrier, and the Transported By pad
// (2293), the other types that carry it and on what terms.
#include <algorithm>
#include <climits>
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

// Needed for more than saving work: fill_transport writes "1" into the capacity edit of an
// unlimited type and into the cost edit under override_terrain. Without the flag,
// transport_command would store that 1 over the real value.
bool g_filling = false;

using pads::add_row;
using pads::number_in;
using pads::working;
const char* tf(bool b) { return b ? "T" : "F"; }

// Shared by the rows of both pads. Stop and default load set, no refuelling and a repair of 5 read
// "S:T R:F Rp:5 Df:T".
std::string terms(const TransportEntry& e) {
  char text[96];
  std::snprintf(text, sizeof text, "S:%s R:%s Rp:%d Df:%s", tf(e.stops), tf(e.refuels), e.repair, tf(e.default_load));
  return text;
}
// A row for AB starts with "AB- ", followed by the terms.
std::string own_row(const TransportEntry& e) {
  char text[120];
  std::snprintf(text, sizeof text, "%c%c- %s", static_cast<char>(e.type.FirstChar()), static_cast<char>(e.type.SecondChar()),
                terms(e).c_str());
  return text;
}
// Rows made at opening have two blanks after the colon, rows set later one.
std::string by_row(BasicId other, const TransportEntry& e, const char* gap) {
  char text[120];
  std::snprintf(text, sizeof text, "[%c%c]:%s%s", static_cast<char>(other.FirstChar()), static_cast<char>(other.SecondChar()),
                gap, terms(e).c_str());
  return text;
}


// The entry's terms from the check boxes and the repair edit, and back.
TransportEntry read_terms(Hwnd d, BasicId type) {
  // The type passed in is the one being carried: the typed id on the Transport pad, the edited
  // type on the other pad, where the carrier is the map key.
  TransportEntry e;
  e.type = type;
  e.stops = dialog_button_checked(d, IDC_TP_STOP) != 0;
  e.refuels = dialog_button_checked(d, IDC_TP_REFUEL) != 0;
  e.default_load = dialog_button_checked(d, IDC_TP_DEFAULT) != 0;
  e.repair = number_in(d, IDC_TP_REPAIR);
  return e;
}
// The exact reverse of read_terms, so picking a row and pressing Set stores the same terms again.
// Writing the repair edit raises EN_CHANGE, but transport_command has no case for that edit and
// stores nothing.
void show_terms(Hwnd d, const TransportEntry& e) {
  check_dialog_button(d, IDC_TP_STOP, e.stops ? 1 : 0);
  check_dialog_button(d, IDC_TP_REFUEL, e.refuels ? 1 : 0);
  check_dialog_button(d, IDC_TP_DEFAULT, e.default_load ? 1 : 0);
  set_dialog_item_text(d, IDC_TP_REPAIR, std::to_string(e.repair));
}

// The texts of the controls found on both pads.
void carry_texts(Hwnd d) {
  set_dialog_item_text(d, IDC_TP_CARRY_GROUP, "Can Carry");
  set_dialog_item_text(d, IDC_TP_STOP, "Stop");
  set_dialog_item_text(d, IDC_TP_REFUEL, "Refuel");
  set_dialog_item_text(d, IDC_TP_DEFAULT, "Def. Ld");
  set_dialog_item_text(d, IDC_TP_REPAIR_LABEL, "Repair:");
  set_dialog_item_text(d, IDC_TP_SET, "Set");
  set_dialog_item_text(d, IDC_TP_REMOVE, "Remove");
}

struct Flag {
  int id;
  const char* text;
  bool UnitType::*field;
};
// fill_transport and transport_command both run through this table, so a plain new check box needs
// only a row. The override box is the one with a further effect, which transport_command handles
// by its id.
constexpr Flag kFlags[] = {
    {IDC_TP_OVERRIDE, "Override Terrain", &UnitType::override_terrain},
    {IDC_TP_LOAD_STILL, "Load Still Only", &UnitType::load_not_moving_only},
    {IDC_TP_DROP_UNHOSTED, "Drop Unhosted Only", &UnitType::drop_unhosted_only},
    {IDC_TP_CANNOT_DROP, "Cannot Drop Units", &UnitType::cannot_drop_units},
    {IDC_TP_UNLOAD_HOSTED, "Unload Hosted Only", &UnitType::unload_hosted_only},
    {IDC_TP_SUSPEND, "Suspend Load", &UnitType::sentry_loaded},
    {IDC_TP_HOSTED_FIRE, "Allow Hosted R-Fire", &UnitType::allow_hosted_fire},
    {IDC_TP_HOSTED_BOMBARD, "Allow Hosted Bmbrd", &UnitType::allow_hosted_bombard},
    {IDC_TP_HOSTED_SCANS, "Allow Hosted Scans", &UnitType::scan_while_loaded},
};

void fill_transport(Hwnd d) {
  g_filling = true;
  UnitType& w = working();
  set_dialog_item_text(d, IDC_TP_GROUP, "Transporting");
  set_dialog_item_text(d, IDC_TP_VALUE_LABEL, "Portage Value:");
  set_dialog_item_text(d, IDC_TP_CAP_LABEL, "Portage Cap.:");
  set_dialog_item_text(d, IDC_TP_UNLIMITED, "U");
  set_dialog_item_text(d, IDC_TP_BOARD_LABEL, "Boarding Cost:");
  set_dialog_item_text(d, IDC_TP_TYPE_LABEL, "Type");
  carry_texts(d);
  set_dialog_item_text(d, IDC_TP_VALUE, std::to_string(w.portage_value));
  // INT_MAX as the capacity stands for no limit; there is no separate flag in the type.
  const bool unlimited = w.portage_capacity == INT_MAX;
  check_dialog_button(d, IDC_TP_UNLIMITED, unlimited ? 1 : 0);
  // The edit shows 1 instead of INT_MAX. If the box is then cleared, transport_command reads the
  // edit and the capacity becomes 1.
  set_dialog_item_text(d, IDC_TP_CAP, unlimited ? "1" : std::to_string(w.portage_capacity));
  enable_window(dialog_item(d, IDC_TP_CAP), !unlimited);
  // Under override_terrain the cost is shown as 1 in a disabled edit, while the stored
  // boarding_cost stays as it is.
  set_dialog_item_text(d, IDC_TP_BOARD, w.override_terrain ? "1" : std::to_string(w.boarding_cost));
  enable_window(dialog_item(d, IDC_TP_BOARD), !w.override_terrain);
  for (const Flag& f : kFlags) {
    set_dialog_item_text(d, f.id, f.text);
    check_dialog_button(d, f.id, w.*f.field ? 1 : 0);
  }
  edit_set_limit(dialog_item(d, IDC_TP_TYPE), 2);
  Hwnd list = dialog_item(d, IDC_TP_LIST);
  list_box_reset(list);
  // The row data is the type value, by which transport_command finds the entry again, so a row's
  // position carries no meaning.
  for (const TransportEntry& e : w.can_carry) add_row(list, own_row(e), e.type.Value());
  g_filling = false;
}

// The order of the tests matters: edit changes leave first, then the unlimited box and the flags,
// and what remains concerns the list and its buttons.
void transport_command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  Hwnd list = dialog_item(d, IDC_TP_LIST);
  const int sel = list_box_cur_sel(list);
  if (code == EN_CHANGE) {
    if (g_filling) return;
    if (id == IDC_TP_VALUE) w.portage_value = number_in(d, id);
    else if (id == IDC_TP_CAP) w.portage_capacity = number_in(d, id);
    else if (id == IDC_TP_BOARD) w.boarding_cost = number_in(d, id);
    // Typing a type or a repair value ends here unstored; both are read when Set is pressed.
    return;
  }
  if (id == IDC_TP_UNLIMITED) {
    const bool on = dialog_button_checked(d, id) != 0;
    enable_window(dialog_item(d, IDC_TP_CAP), !on);
    // Setting the box leaves the number in the edit. A capacity of 40 becomes INT_MAX, and
    // clearing the box reads the edit and gives 40 again.
    w.portage_capacity = on ? INT_MAX : number_in(d, IDC_TP_CAP);
    return;
  }
  for (const Flag& f : kFlags)
    if (f.id == id) {
      w.*f.field = dialog_button_checked(d, id) != 0;
      // The table knows nothing of other controls, so the cost edit is switched here, after the
      // flag has been stored.
      if (id == IDC_TP_OVERRIDE) enable_window(dialog_item(d, IDC_TP_BOARD), !w.override_terrain);
      return;
    }
  auto find = [&](int value) {
    return std::find_if(w.can_carry.begin(), w.can_carry.end(), [&](const TransportEntry& e) { return e.type.Value() == value; });
  };
  if (id == IDC_TP_LIST && code == LBN_SELCHANGE && sel >= 0) {
    auto it = find(static_cast<int>(list_box_item_data(list, sel)));
    // A row without an entry leaves the controls as they are.
    if (it == w.can_carry.end()) return;
    set_dialog_item_text(d, IDC_TP_TYPE, pads::letters(it->type));
    show_terms(d, *it);
  } else if (id == IDC_TP_SET) {
    const BasicId type = pads::typed_id(d, IDC_TP_TYPE);
    // Leaves before anything is removed, so a missing id costs no entry.
    if (type.IsNone()) return;
    const TransportEntry e = read_terms(d, type);
    // Setting a type that is already listed replaces it: its row and its entry are both removed,
    // then both are appended. AA, BB with AA set again becomes BB, AA in the list and in
    // can_carry.
    if (const int row = pads::row_with_data(list, e.type.Value()); row >= 0) list_box_delete_string(list, row);
    if (auto it = find(e.type.Value()); it != w.can_carry.end()) w.can_carry.erase(it);
    w.can_carry.push_back(e);
    // The new row is selected, so Remove can follow at once.
    list_box_set_cur_sel(list, add_row(list, own_row(e), e.type.Value()));
  } else if (id == IDC_TP_REMOVE && sel >= 0) {
    // The type value has to be read before the row, and its data with it, is deleted.
    const int value = static_cast<int>(list_box_item_data(list, sel));
    list_box_delete_string(list, sel);
    if (auto it = find(value); it != w.can_carry.end()) w.can_carry.erase(it);
  }
}

// Edits a map whose key is the carrier's id and whose entry holds the terms for the edited type.
// Carriers are chosen from a combo box, not typed.
void transported_by_command(Hwnd d, int id, unsigned code) {
  auto& carriers = relation_sets().carriers;
  Hwnd list = dialog_item(d, IDC_TP_LIST);
  const int sel = list_box_cur_sel(list);
  if (id == IDC_TP_LIST && code == LBN_SELCHANGE && sel >= 0) {
    const int key = static_cast<int>(list_box_item_data(list, sel));
    select_type_in_combo(d, IDC_TPB_TYPES, BasicId(key));
    if (auto it = carriers.find(key); it != carriers.end()) show_terms(d, it->second);
  } else if (id == IDC_TPB_TYPES && code == CBN_SELCHANGE) {
    const BasicId type = selected_type_in_combo(d, IDC_TPB_TYPES);
    // A carrier without a row clears the selection, so Remove cannot hit the row chosen before.
    // The boxes keep their state, which lets the same terms be set for several carriers in turn.
    list_box_set_cur_sel(list, type.IsNone() ? -1 : pads::row_with_data(list, type.Value()));
  } else if (id == IDC_TP_SET) {
    const BasicId type = selected_type_in_combo(d, IDC_TPB_TYPES);
    if (type.IsNone()) return;
    // Only the row is removed by hand; the assignment to the map below overwrites an existing
    // entry, so a carrier appears once in both.
    if (const int row = pads::row_with_data(list, type.Value()); row >= 0) list_box_delete_string(list, row);
    const TransportEntry e = read_terms(d, working().basic_id);
    carriers[type.Value()] = e;
    list_box_set_cur_sel(list, add_row(list, by_row(type, e, " "), type.Value()));
  } else if (id == IDC_TP_REMOVE && sel >= 0) {
    // The key is taken from the row, so this must come before the row is deleted.
    carriers.erase(static_cast<int>(list_box_item_data(list, sel)));
    list_box_delete_string(list, sel);
  }
}

void fill_transported_by(Hwnd d) {
  carry_texts(d);
  fill_other_types_combo(d, IDC_TPB_LABEL, IDC_TPB_TYPES);
  Hwnd list = dialog_item(d, IDC_TP_LIST);
  list_box_reset(list);
  // The map gives the rows in ascending id order. A row set later is appended at the end, which is
  // harmless because rows are found by their data.
  for (const auto& [key, e] : relation_sets().carriers) add_row(list, by_row(BasicId(key), e, "  "), key);
}

}  // namespace

LResult transport_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_TRANSPORT, fill_transport, transport_command);
}

LResult transported_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_TRANSPORTED_BY, fill_transported_by, transported_by_command);
}
