// The Build/Repair pad (2300): mines, roads with a time per terrain letter and
// the types the edited type repairs; and the Repaired By pad (2301), the other
// types that repair it.
#include <algorithm>
#include <climits>
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "dbeditors/pad_type_lists.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::add_row;
using pads::letters;
using pads::number_in;
using pads::working;

namespace {

// True while fill writes the controls. Setting the text of an edit box raises EN_CHANGE just as
// typing does, and command would store that text back into the edited type if this flag did not
// stop it.
bool g_filling = false;

// An amount of 3 for a type whose letters are AB gives "[AB (3)]".
std::string repair_row(const TypeValue& e) { return "[" + letters(e.type) + " (" + std::to_string(e.value) + ")]"; }
// The initialisers are positional, so their order must follow the struct. The list box, buttons
// and boxes named here all work on the repair list of the edited type.
constexpr OwnTypeValueList kRepairs = {IDC_BR_REPAIR_ID, IDC_BR_AMOUNT, IDC_BR_REPAIR_ADD, IDC_BR_REPAIR_DEL,
                                       IDC_BR_REPAIR_LIST, repair_row, true};
// Four control ids are the same as in kRepairs. They do not clash because each pad is its own
// dialog and controls are looked up through its handle.
constexpr ByTypeValueList kRepairers = {IDC_RB_LABEL, IDC_RB_TYPES, IDC_BR_AMOUNT, IDC_BR_REPAIR_ADD, IDC_BR_REPAIR_DEL,
                                        IDC_BR_REPAIR_LIST, INT_MIN, false};
// Only the low byte of the terrain code is printed: code 82 with time 5 gives "R = 5".
std::string road_row(const TerrainValue& e) {
  return std::string(1, static_cast<char>(e.terrain & 0xFF)) + " = " + std::to_string(e.value);
}

// With the ability off the box is blank and disabled, whatever time is stored. The blank must not
// be written back, so call this only while g_filling is set, as fill does.
void show_mine_time(Hwnd d, int edit, bool on, int32_t time) {
  set_dialog_item_text(d, edit, on ? std::to_string(time) : "");
  enable_window(dialog_item(d, edit), on);
}

// The road list itself is not in this set, so its rows can still be selected and shown while road
// building is off.
void enable_roads(Hwnd d, bool on) {
  pads::enable_items(d, {IDC_BR_ROAD_ID, IDC_BR_ROAD_TIME, IDC_BR_ROAD_ADD, IDC_BR_ROAD_DEL}, on);
}

void fill(Hwnd d) {
  g_filling = true;
  UnitType& w = working();
  set_dialog_item_text(d, IDC_BR_MINES_GROUP, "Mines");
  set_dialog_item_text(d, IDC_BR_SEE_MINES, "Can See Mines");
  set_dialog_item_text(d, IDC_BR_BUILD_MINES, "Can Build Mines");
  set_dialog_item_text(d, IDC_BR_MINE_TIME_LABEL, "Time");
  set_dialog_item_text(d, IDC_BR_DISABLE_MINES, "Can Disable Mines");
  set_dialog_item_text(d, IDC_BR_DISABLE_TIME_LABEL, "Time");
  set_dialog_item_text(d, IDC_BR_REPAIR_GROUP, "Repair");
  set_dialog_item_text(d, IDC_BR_REPAIR_ID_LABEL, "ID:");
  set_dialog_item_text(d, IDC_BR_AMOUNT_LABEL, "Amt:");
  set_dialog_item_text(d, IDC_BR_AMOUNT, "1");
  set_dialog_item_text(d, IDC_BR_REPAIR_ADD, "Add");
  set_dialog_item_text(d, IDC_BR_REPAIR_DEL, "Del");
  set_dialog_item_text(d, IDC_BR_ROADS_GROUP, "Roads");
  set_dialog_item_text(d, IDC_BR_BUILD_ROADS, "Can Build Roads");
  set_dialog_item_text(d, IDC_BR_DESTROY_ROADS, "Can Destroy Roads");
  set_dialog_item_text(d, IDC_BR_ROAD_ID_LABEL, "Id:");
  set_dialog_item_text(d, IDC_BR_ROAD_TIME_LABEL, "Time:");
  set_dialog_item_text(d, IDC_BR_ROAD_ADD, "Add");
  set_dialog_item_text(d, IDC_BR_ROAD_DEL, "Del");
  set_dialog_item_text(d, IDC_BR_TERRAIN_REF, "Terrain Reference");
  check_dialog_button(d, IDC_BR_SEE_MINES, w.scans_mines ? 1 : 0);
  check_dialog_button(d, IDC_BR_BUILD_MINES, w.builds_mines ? 1 : 0);
  check_dialog_button(d, IDC_BR_DISABLE_MINES, w.disables_mines ? 1 : 0);
  // Disabling mines depends on seeing them: the box can be ticked only while See Mines is on. The
  // same rule is applied in command when See Mines changes.
  enable_window(dialog_item(d, IDC_BR_DISABLE_MINES), w.scans_mines);
  show_mine_time(d, IDC_BR_MINE_TIME, w.builds_mines, w.mine_build_time);
  show_mine_time(d, IDC_BR_DISABLE_TIME, w.disables_mines, w.mine_disable_time);
  check_dialog_button(d, IDC_BR_BUILD_ROADS, w.builds_roads ? 1 : 0);
  check_dialog_button(d, IDC_BR_DESTROY_ROADS, w.destroys_roads ? 1 : 0);
  // A road time is keyed by a single letter, and the Add case refuses text of any other length.
  edit_set_limit(dialog_item(d, IDC_BR_ROAD_ID), 1);
  fill_own_type_values(d, kRepairs, w.repair);
  Hwnd roads = dialog_item(d, IDC_BR_ROAD_LIST);
  list_box_reset(roads);
  // Each row carries its terrain code as item data. Selecting and deleting find the entry by that
  // code, so the row order need not match the vector order.
  for (const TerrainValue& e : w.road_times) add_row(roads, road_row(e), e.terrain & 0xFFFF);
  enable_roads(d, w.builds_roads);
  g_filling = false;
}

// Takes a predicate and removes at most one element, the first match. No match leaves the list as
// it was.
template <class E, class Key>
void erase_first(std::vector<E>& list, Key&& same) {
  auto it = std::find_if(list.begin(), list.end(), same);
  if (it != list.end()) list.erase(it);
}

void command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  // Text changes are dealt with first and always return here, so the switch below sees only other
  // notifications.
  if (code == EN_CHANGE) {
    if (g_filling) return;
    if (id == IDC_BR_MINE_TIME) w.mine_build_time = number_in(d, id);
    else if (id == IDC_BR_DISABLE_TIME) w.mine_disable_time = number_in(d, id);
    return;
  }
  // The repair controls are handled entirely by this shared helper; the switch has no case for
  // them. It is given every command that is not a text change, whatever the id.
  own_type_values_command(d, kRepairs, w.repair, id, code);
  // Read for whichever control sent the command, but meaningful only in the check box cases.
  const bool checked = dialog_button_checked(d, id) != 0;
  Hwnd roads = dialog_item(d, IDC_BR_ROAD_LIST);
  switch (id) {
    case IDC_BR_SEE_MINES:
      w.scans_mines = checked;
      enable_window(dialog_item(d, IDC_BR_DISABLE_MINES), checked);
      return;
    case IDC_BR_BUILD_MINES:
      w.builds_mines = checked;
      enable_window(dialog_item(d, IDC_BR_MINE_TIME), checked);
      return;
    case IDC_BR_DISABLE_MINES:
      w.disables_mines = checked;
      enable_window(dialog_item(d, IDC_BR_DISABLE_TIME), checked);
      return;
    case IDC_BR_BUILD_ROADS:
      w.builds_roads = checked;
      enable_roads(d, checked);
      return;
    case IDC_BR_DESTROY_ROADS: w.destroys_roads = checked; return;
    case IDC_BR_TERRAIN_REF: pads::show_restored(entry_context().terrain_ref_window); return;
    case IDC_BR_ROAD_LIST: {
      const int sel = list_box_cur_sel(roads);
      // A list box also reports events other than a new selection, and a negative index means that
      // no row is selected.
      if (code != LBN_SELCHANGE || sel < 0) return;
      const int letter = static_cast<int>(list_box_item_data(roads, sel));
      for (const TerrainValue& e : w.road_times)
        if ((e.terrain & 0xFFFF) == letter) {
          set_dialog_item_text(d, IDC_BR_ROAD_ID, std::string(1, static_cast<char>(letter)));
          set_dialog_item_text(d, IDC_BR_ROAD_TIME, std::to_string(e.value));
          break;
        }
      return;
    }
    case IDC_BR_ROAD_ADD: {
      const std::string text = dialog_item_text(d, IDC_BR_ROAD_ID);
      if (text.size() != 1) return;
      // The cast to unsigned char keeps letters above 127 positive. Character 0xE9 becomes 233; as
      // a signed char it would be -23, which no longer equals its own value masked with 0xFFFF.
      const TerrainValue entry{static_cast<unsigned char>(text[0]), number_in(d, IDC_BR_ROAD_TIME)};
      // Adding a letter that is already listed replaces it: row and entry are removed, then added
      // anew. With R = 5 and F = 3 stored, adding R with 7 leaves F = 3, R = 7 in the vector.
      if (const int row = pads::row_with_data(roads, entry.terrain); row >= 0) list_box_delete_string(roads, row);
      erase_first(w.road_times, [&](const TerrainValue& e) { return (e.terrain & 0xFFFF) == entry.terrain; });
      w.road_times.push_back(entry);
      add_row(roads, road_row(entry), entry.terrain);
      return;
    }
    case IDC_BR_ROAD_DEL: {
      const int sel = list_box_cur_sel(roads);
      if (sel < 0) return;
      // The letter must be read before the row is deleted, because afterwards the same index
      // belongs to another row or to none.
      const int letter = static_cast<int>(list_box_item_data(roads, sel));
      list_box_delete_string(roads, sel);
      erase_first(w.road_times, [&](const TerrainValue& e) { return (e.terrain & 0xFFFF) == letter; });
      return;
    }
  }
}

// The data comes from the shared relation sets and not from the working type, since each entry
// belongs to another type.
void fill_repaired_by(Hwnd d) {
  set_dialog_item_text(d, IDC_BR_REPAIR_GROUP, "Repair");
  set_dialog_item_text(d, IDC_BR_AMOUNT_LABEL, "Amt:");
  set_dialog_item_text(d, IDC_BR_AMOUNT, "1");
  set_dialog_item_text(d, IDC_BR_REPAIR_ADD, "Add");
  set_dialog_item_text(d, IDC_BR_REPAIR_DEL, "Del");
  fill_by_type_values(d, kRepairers, relation_sets().repairers);
}

void repaired_by_command(Hwnd d, int id, unsigned code) {
  by_type_values_command(d, kRepairers, relation_sets().repairers, id, code);
}

}  // namespace

// pad_proc receives the two callbacks: fill loads the controls and command stores the user's
// changes.
LResult build_repair_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_BUILD_REPAIR, fill, command);
}

LResult repaired_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_REPAIRED_BY, fill_repaired_by, repaired_by_command);
}
