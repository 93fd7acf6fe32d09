// The Movement pad (2290): speed, range, roads, the cost of each terrain letter
// ("I" for impassable) and landing.
#include <algorithm>
#include <climits>
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::add_row;
using pads::number_in;
using pads::working;

namespace {

// Set while fill writes the edit boxes, so that the EN_CHANGE messages this raises are not taken
// for typing and stored.
bool g_filling = false;

// Uses the low byte only, which turns a stored terrain code back into its one-character text.
std::string letter_of(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }
// INT_MAX is the stored form of an impassable terrain: M with that value is listed as "M = I",
// with 3 as "M = 3".
std::string cost_row(const TerrainValue& e) {
  return letter_of(e.terrain) + " = " + (e.value == INT_MAX ? std::string("I") : std::to_string(e.value));
}
std::string land_row(uint16_t letter) { return "[ " + letter_of(letter) + " ]"; }

// Landing controls follow can_land. Delete also needs at least one landing terrain, so call this
// after can_land changes.
void enable_landing(Hwnd d) {
  const UnitType& w = working();
  pads::enable_items(d, {IDC_MV_BONUS, IDC_MV_LAND_LETTER, IDC_MV_LAND_SET, IDC_MV_LAND_LIST}, w.can_land);
  enable_window(dialog_item(d, IDC_MV_LAND_DELETE), w.can_land && !w.land_terrain.empty());
}

void fill(Hwnd d) {
  g_filling = true;
  UnitType& w = working();
  set_dialog_item_text(d, IDC_MV_GROUP, "Movement");
  set_dialog_item_text(d, IDC_MV_SPEED_LABEL, "Speed:");
  set_dialog_item_text(d, IDC_MV_RANGE_LABEL, "Range:");
  set_dialog_item_text(d, IDC_MV_ROADS, "Can Use Roads");
  set_dialog_item_text(d, IDC_MV_TERRAIN_REF, "Terrain Reference");
  set_dialog_item_text(d, IDC_MV_COST_GROUP, "Terrain Costs");
  set_dialog_item_text(d, IDC_MV_LETTER_LABEL, "Terrain:");
  set_dialog_item_text(d, IDC_MV_COST_LABEL, "Cost:");
  set_dialog_item_text(d, IDC_MV_IMPASSABLE, "I");
  set_dialog_item_text(d, IDC_MV_SET, "Set");
  set_dialog_item_text(d, IDC_MV_REMOVE, "Remove");
  set_dialog_item_text(d, IDC_MV_LAND_GROUP, "Landing");
  set_dialog_item_text(d, IDC_MV_CAN_LAND, "Can Land");
  set_dialog_item_text(d, IDC_MV_LAND_LETTER_LABEL, "Terrain");
  set_dialog_item_text(d, IDC_MV_LAND_SET, "Set");
  set_dialog_item_text(d, IDC_MV_LAND_DELETE, "Delete");
  set_dialog_item_text(d, IDC_MV_BONUS_LABEL, "Att. Bonus:");
  set_dialog_item_text(d, IDC_MV_SPEED, std::to_string(w.speed));
  set_dialog_item_text(d, IDC_MV_RANGE, std::to_string(w.range));
  check_dialog_button(d, IDC_MV_ROADS, w.uses_roads ? 1 : 0);
  check_dialog_button(d, IDC_MV_CAN_LAND, w.can_land ? 1 : 0);
  // Terrain is keyed by one letter, and the Set cases read only the first character.
  edit_set_limit(dialog_item(d, IDC_MV_LETTER), 1);
  edit_set_limit(dialog_item(d, IDC_MV_LAND_LETTER), 1);
  Hwnd costs = dialog_item(d, IDC_MV_COST_LIST);
  list_box_reset(costs);
  // The item data holds the terrain code by which command finds the entry again, independent of
  // the row order.
  for (const TerrainValue& e : w.move_costs) add_row(costs, cost_row(e), e.terrain & 0xFFFF);
  Hwnd lands = dialog_item(d, IDC_MV_LAND_LIST);
  list_box_reset(lands);
  for (uint16_t letter : w.land_terrain) add_row(lands, land_row(letter), letter);
  set_dialog_item_text(d, IDC_MV_BONUS, std::to_string(w.land_combat_factor));
  // Reads the working type and not the controls, so it gives the right state whatever the dialog
  // showed before.
  enable_landing(d);
  g_filling = false;
}

void command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  Hwnd costs = dialog_item(d, IDC_MV_COST_LIST);
  Hwnd lands = dialog_item(d, IDC_MV_LAND_LIST);
  if (code == EN_CHANGE) {
    if (g_filling) return;
    if (id == IDC_MV_SPEED) w.speed = number_in(d, id);
    else if (id == IDC_MV_RANGE) w.range = number_in(d, id);
    else if (id == IDC_MV_BONUS) pads::filtered_number(d, id, w.land_combat_factor);
    return;
  }
  const bool checked = dialog_button_checked(d, id) != 0;
  switch (id) {
    case IDC_MV_ROADS: w.uses_roads = checked; return;
    case IDC_MV_TERRAIN_REF: pads::show_restored(entry_context().terrain_ref_window); return;
    // Ticking the box only locks the cost field; the cost is stored when Set is pressed.
    case IDC_MV_IMPASSABLE: enable_window(dialog_item(d, IDC_MV_COST), !checked); return;
    case IDC_MV_COST_LIST: {
      const int sel = list_box_cur_sel(costs);
      // Other list box events arrive with the same id, and a negative index means that no row is
      // selected.
      if (code != LBN_SELCHANGE || sel < 0) return;
      const int letter = static_cast<int>(list_box_item_data(costs, sel));
      for (const TerrainValue& e : w.move_costs)
        if ((e.terrain & 0xFFFF) == letter) {
          const bool impassable = e.value == INT_MAX;
          check_dialog_button(d, IDC_MV_IMPASSABLE, impassable ? 1 : 0);
          enable_window(dialog_item(d, IDC_MV_COST), !impassable);
          // For an impassable terrain the cost box keeps its old text, so INT_MAX is never shown
          // as a number.
          if (!impassable) set_dialog_item_text(d, IDC_MV_COST, std::to_string(e.value));
          set_dialog_item_text(d, IDC_MV_LETTER, letter_of(letter));
          break;
        }
      return;
    }
    case IDC_MV_SET: {
      // The check box wins over the cost box, whose text is then not read at all.
      const int32_t cost = dialog_button_checked(d, IDC_MV_IMPASSABLE) ? INT_MAX : number_in(d, IDC_MV_COST);
      const std::string text = dialog_item_text(d, IDC_MV_LETTER);
      // Costs start at 1: 0 and negative numbers are refused without any change. INT_MAX passes
      // this test, so impassable needs no exception.
      if (cost < 1 || text.empty()) return;
      // Going through unsigned char keeps codes above 127 positive, so they compare equal to the
      // masked code of a stored entry.
      const TerrainValue entry{static_cast<unsigned char>(text[0]), cost};
      // A letter keeps at most one row and one cost. The old pair is removed before the new one is
      // appended, so setting M to 4 when it was 2 moves M to the end of the vector.
      if (const int row = pads::row_with_data(costs, entry.terrain); row >= 0) list_box_delete_string(costs, row);
      auto it = std::find_if(w.move_costs.begin(), w.move_costs.end(),
                             [&](const TerrainValue& e) { return (e.terrain & 0xFFFF) == entry.terrain; });
      if (it != w.move_costs.end()) w.move_costs.erase(it);
      w.move_costs.push_back(entry);
      add_row(costs, cost_row(entry), entry.terrain);
      return;
    }
    case IDC_MV_REMOVE: {
      const int sel = list_box_cur_sel(costs);
      if (sel < 0) return;
      // Read the letter before deleting the row; the index afterwards points to the next row or to
      // nothing.
      const int letter = static_cast<int>(list_box_item_data(costs, sel));
      list_box_delete_string(costs, sel);
      auto it = std::find_if(w.move_costs.begin(), w.move_costs.end(),
                             [&](const TerrainValue& e) { return (e.terrain & 0xFFFF) == letter; });
      if (it != w.move_costs.end()) w.move_costs.erase(it);
      return;
    }
    case IDC_MV_CAN_LAND:
      // The landing letters are kept when the box is cleared; only their controls are disabled.
      w.can_land = checked;
      enable_landing(d);
      return;
    case IDC_MV_LAND_LIST: {
      const int sel = list_box_cur_sel(lands);
      if (code == LBN_SELCHANGE && sel >= 0)
        set_dialog_item_text(d, IDC_MV_LAND_LETTER, letter_of(static_cast<int>(list_box_item_data(lands, sel))));
      return;
    }
    case IDC_MV_LAND_SET: {
      const std::string text = dialog_item_text(d, IDC_MV_LAND_LETTER);
      if (text.empty()) return;
      const auto letter = static_cast<uint16_t>(static_cast<unsigned char>(text[0]));
      // A landing terrain has no value to replace, so a letter already present is simply ignored
      // and never listed twice.
      if (std::find(w.land_terrain.begin(), w.land_terrain.end(), letter) != w.land_terrain.end()) return;
      w.land_terrain.push_back(letter);
      add_row(lands, land_row(letter), letter);
      // The vector now holds at least one letter, which is the condition enable_landing sets for
      // Delete.
      enable_window(dialog_item(d, IDC_MV_LAND_DELETE), true);
      return;
    }
    case IDC_MV_LAND_DELETE: {
      const int sel = list_box_cur_sel(lands);
      if (sel < 0) return;
      // The letter is taken from the row first, as the deletion that follows makes the index
      // stale.
      const auto letter = static_cast<uint16_t>(list_box_item_data(lands, sel));
      list_box_delete_string(lands, sel);
      auto it = std::find(w.land_terrain.begin(), w.land_terrain.end(), letter);
      if (it != w.land_terrain.end()) w.land_terrain.erase(it);
      return;
    }
  }
}

}  // namespace

// Hands the two functions above to the shared pad procedure as callbacks for loading and for
// commands.
LResult movement_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_MOVEMENT, fill, command);
}
