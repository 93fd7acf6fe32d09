/*
 * Describes a unit type in text and shows it in a single modeless window with a list for picking
 * another type. The current type and the two databases are held in file-wide variables:
 * show_unit_type_info sets them, the dialog procedure changes the type on a new selection, and
 * refill turns them into title and text. They must be set before the dialog is created, because
 * its WM_INITDIALOG already reads them. The databases are borrowed, so they must live as long as
 * the window can be used. The title and description functions depend only on their arguments and
 * work without a window.
 */
#include "playclient/unit_type_info.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "playclient/report_window_base.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr DialogControl kControls[] = {
    {"ComboBox", IDC_TYPE_INFO_LIST, 6, 6, 228, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Edit", IDC_TYPE_INFO_TEXT, 6, 24, 228, 200, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDOK, 93, 230, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Close"},
};
constexpr DialogTemplate kTemplate{IDD_UNIT_TYPE_INFO, 240, 250, "MS Sans Serif", 8,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "No Data Available", kControls};

// Set in WM_INITDIALOG and cleared when the window is destroyed; non-null means that the window is
// open.
Hwnd g_window = nullptr;
// Survives closing the window, so that reopening it with the none id shows the last type again.
BasicId g_current = BasicId(BasicId::kNone);
const UnitDB* g_units = nullptr;
const TerrDB* g_terrain = nullptr;

// Formats that use fewer than four numbers are fine, since printf ignores surplus arguments. The
// result is cut at 255 characters, so longer texts are appended as strings instead.
std::string format(const char* f, int a, int b = 0, int c = 0, int d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, f, a, b, c, d);
  return text;
}

std::string type_name(const UnitDB& units, BasicId id) {
  const UnitType* t = units.find_type(id);
  return t && t->long_name ? t->long_name : "";
}

void attack_lines(std::string& out, const UnitDB& units, const std::vector<UnitAttack>& attacks) {
  char line[256];
  for (const UnitAttack& a : attacks) {
    // Leaves out targets that cannot be attacked and those whose type the database lacks, which
    // would have no name to print.
    if (a.attack_type == ATT_CANT || !units.find_type(a.defender)) continue;
    std::snprintf(line, sizeof line, "vs. %s at %d%%\r\n", type_name(units, a.defender).c_str(), static_cast<int>(a.probability));
    out += line;
  }
}

// Does nothing until both the window and the databases are there, so it can be called at any
// stage.
void refill() {
  if (!g_window || !g_units || !g_terrain) return;
  set_window_text(g_window, unit_type_title(g_current, *g_units));
  set_dialog_item_text(g_window, IDC_TYPE_INFO_TEXT, unit_type_description(g_current, *g_units, *g_terrain));
}

// The shared helpers see each message first and may answer it, in which case the switch below is
// not reached.
LResult proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  take_focus_on_hover(d, msg);
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_button_answer(d, msg, lp)) return 1;
  if (layout_answer(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      // Stored here because create_dialog has not returned yet, and the refill at the end of this
      // case needs the handle.
      g_window = d;
      register_modeless_dialog(d);
      attach_layout(d, {IDC_TYPE_INFO_LIST});
      set_dialog_item_text(d, IDOK, "Close");
      Hwnd box = dialog_item(d, IDC_TYPE_INFO_LIST);
      if (g_units) {
        // With no type chosen so far, the first one of the database becomes current, so the window
        // opens with a description.
        if (g_current.Value() == BasicId::kNone && !g_units->types.empty()) g_current = g_units->types.front()->basic_id;
        for (const UnitType* t : g_units->types) {
          if (!t) continue;
          char text[200];
          std::snprintf(text, sizeof text, "[%c%c] %s", t->basic_id.FirstChar(), t->basic_id.SecondChar(),
                        t->long_name ? t->long_name : "");
          const int i = combo_add_string(box, text);
          // The id travels with the list entry, so a selection leads back to its type without
          // parsing the text or relying on database order.
          combo_set_item_data(box, i, static_cast<LParam>(t->basic_id.Value()));
          if (t->basic_id == g_current) combo_set_cur_sel(box, i);
        }
      }
      refill();
      return 1;
    }
    case WM_COMMAND: {
      // The low word of wp is the control id and the high word the notification code.
      const int id = static_cast<int>(low_word(wp));
      if (id == IDOK || id == IDCANCEL) {
        close_unit_type_info();
        return 1;
      }
      if (id == IDC_TYPE_INFO_LIST && high_word(wp) == CBN_SELCHANGE) {
        Hwnd box = dialog_item(d, IDC_TYPE_INFO_LIST);
        const int i = combo_cur_sel(box);
        // An index below 0 means that nothing is selected; the current type then stays.
        if (i >= 0) g_current = BasicId(static_cast<int>(combo_item_data(box, i)));
        refill();
        return 1;
      }
      return 0;
    }
    case WM_CLOSE: close_unit_type_info(); return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Also covers a window destroyed by other means than close_unit_type_info, such as along
      // with its owner, so no stale handle remains.
      if (g_window == d) g_window = nullptr;
      return 0;
  }
  return 0;
}

}  // namespace

std::string unit_type_title(BasicId type, const UnitDB& units) {
  const UnitType* t = units.find_type(type);
  if (!t) return "No Data Available";
  char text[200];
  std::snprintf(text, sizeof text, "[%c%c] : %s", t->basic_id.FirstChar(), t->basic_id.SecondChar(),
                t->long_name ? t->long_name : "");
  return text;
}

std::string unit_type_description(BasicId type, const UnitDB& units, const TerrDB& terrain) {
  const UnitType* t = units.find_type(type);
  if (!t) return "No Data Available";
  // The usual cost for the way this type moves; terrain with just this cost is left out below, so
  // the list shows exceptions only. With a usual cost of 1, a terrain at 1 is skipped and one at 3
  // is listed.
  const int32_t default_cost = t->is_air() ? default_air_move_cost() : t->is_orbital() ? default_orbital_move_cost() : default_ground_move_cost();
  std::string text = " --------------------\r\nMovement\r\n";
  std::vector<std::pair<std::string, int32_t>> costs;
  std::vector<std::string> cannot;
  for (const TerrainValue& e : t->move_costs) {
    const TerrainCategory* cat = terrain.find_category(static_cast<uint16_t>(e.terrain));
    const std::string name = cat && cat->name ? cat->name : "";
    // INT_MAX marks terrain the type cannot enter. Terrain 'E' is dropped from that list without a
    // line.
    if (e.value == INT_MAX) {
      if (e.terrain != 'E') cannot.push_back(name);
    } else if (e.value != default_cost) {
      costs.emplace_back(name, e.value);
    }
  }
  // Writes the heading only when there are names to follow. It is called once, from whichever
  // branch below applies, with wording for a moving or an immobile type.
  const auto cannot_lines = [&](const char* heading) {
    if (cannot.empty()) return;
    text += heading;
    for (const std::string& n : cannot) text += "     " + n + "\r\n";
  };
  if (t->speed != 0) {
    // A range of 0 prints no range line, and re-entry values appear only for a type that has both
    // a range and can_reenter.
    if (t->range == 0)
      text += format("\r\nSpeed : %d\r\n\r\n", t->speed);
    else if (t->can_reenter)
      text += format("\r\nSpeed : %d (Re-Entry : %d)\r\nRange : %d turns (Re-Entry: %d turns)\r\n\r\n", t->speed,
                     t->reentry_speed, t->range, t->reentry_range);
    else
      text += format("\r\nSpeed : %d\r\nRange : %d turns\r\n\r\n", t->speed, t->range);
    for (const auto& [name, cost] : costs) text += name + format(" : %d\r\n", cost);
    cannot_lines("\r\nCannot Move In:\r\n");
  } else {
    // The terrain costs are not printed for a type with speed 0, but the terrain it cannot be
    // placed in is.
    text += "\r\nCannot Move By Itself\r\n";
    cannot_lines("\r\nCannot Be Placed In:\r\n");
  }
  text += "--------------------\r\n\r\n--------------------\r\nCombat\r\n\r\n";
  text += format("Damage: %d \r\nHit Points: %d\r\n\r\n", t->damage, t->max_strength);
  if (t->has_move_attack(0)) {
    text += "Movement Attacks:\r\n";
    attack_lines(text, units, t->move_attacks);
  } else {
    text += "No Movement Attacks\r\n";
  }
  if (t->has_range_attack(0)) {
    text += format("\r\nRange Fire Damage: %d\r\n", t->fire_damage);
    if (t->defensive_fire) text += "Can Do Defensive Fire\r\n";
    text += "\r\nRange Fire Attacks:\r\n";
    attack_lines(text, units, t->range_attacks);
  }
  text += "--------------------\r\n\r\n";
  if (t->builds_roads && !t->road_times.empty()) {
    text += "--------------------\r\nRoad Building Times:\r\n\r\n";
    for (const TerrainValue& e : t->road_times) {
      const TerrainCategory* cat = terrain.find_category(static_cast<uint16_t>(e.terrain));
      text += std::string(cat && cat->name ? cat->name : "") + format(" : %d\r\n", e.value);
    }
    text += "--------------------\r\n\r\n";
  }
  if (t->description && *t->description)
    text += std::string("--------------------\r\nDescription:\r\n\r\n") + t->description +
            "\r\n\r\n--------------------\r\n\r\n";
  return text;
}

void register_unit_type_info_template() { register_dialog_template(&kTemplate); }

void show_unit_type_info(BasicId type, const UnitDB& units, const TerrDB& terrain) {
  // The none id means "keep the current type", not "show nothing".
  if (type.Value() != BasicId::kNone) g_current = type;
  g_units = &units;
  g_terrain = &terrain;
  if (g_window) {
    Hwnd box = dialog_item(g_window, IDC_TYPE_INFO_LIST);
    // Selecting an entry from code sends no CBN_SELCHANGE in Win32, so the text is refreshed by
    // the explicit refill that follows.
    for (int i = 0; i < combo_count(box); ++i)
      if (static_cast<int>(combo_item_data(box, i)) == g_current.Value()) combo_set_cur_sel(box, i);
    refill();
    // Restoring comes first so that a minimized window opens up again.
    show_window(g_window, SW_RESTORE);
    show_window(g_window, SW_SHOW);
    return;
  }
  register_unit_type_info_template();
  Hwnd d = create_dialog(IDD_UNIT_TYPE_INFO, g_main_window, proc, 0);
  if (d) show_window(d, SW_SHOW);
}

void close_unit_type_info() {
  // Destroying the window runs WM_DESTROY, which takes it off the modeless dialog list; calling
  // this with no window open is harmless.
  if (g_window) destroy_window(g_window);
  g_window = nullptr;
}

Hwnd unit_type_info_window() { return g_window; }
BasicId unit_type_info_current() { return g_current; }
