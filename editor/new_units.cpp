/*
 * Runs the dialog that replaces a map's units with ones made by the world builder. The menu entry
 * asks for confirmation and opens the dialog, whose procedure fills the fields, recomputes the
 * city count from the ratio and hands the run button to the editor. That run deletes the old
 * units, checks the fields, gives the builder a private copy of the terrain, lets it work on the
 * worker thread and turns its records into editor units. The builder must stay loaded from the
 * handing over of the databases until its units have been fetched. The ratio state is shared with
 * the New Map dialog through city_ratio().
 */
#include "editor/new_units.h"

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "engine/world_builder_bridge.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/mt_random.h"
#include "settings/property_store.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/progress_window.h"

using namespace plat;

namespace {

constexpr unsigned kNumber = ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;

// The captions are empty because WM_INITDIALOG sets them. The control ids are those of the New Map
// dialog, so a field means the same in both.
constexpr DialogControl kNewUnitsControls[] = {
    {"Button", IDC_NM_EXTRAS, 6, 4, 158, 114, BS_GROUPBOX, ""},
    {"Static", IDC_NM_CITIES_LABEL, 12, 17, 34, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_CITIES, 48, 15, 28, 12, kNumber, ""},
    {"Button", IDC_NM_CITIES_RAND, 82, 15, 70, 12, kCheck, ""},
    {"Edit", IDC_NM_CITIES_LOW, 48, 30, 28, 12, kNumber, ""},
    {"Static", IDC_NM_CITIES_TO, 80, 32, 12, 10, SS_CENTER, ""},
    {"Edit", IDC_NM_CITIES_HIGH, 94, 30, 28, 12, kNumber, ""},
    {"Button", IDC_NM_RATIO_ON, 12, 47, 100, 12, kCheck, ""},
    {"Edit", IDC_NM_RATIO, 118, 47, 28, 12, kNumber, ""},
    {"Static", IDC_NM_BEFF_LABEL, 12, 66, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_BEFF, 64, 64, 28, 12, kNumber, ""},
    {"Static", IDC_NM_VAR_LABEL, 12, 82, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_VAR, 64, 80, 28, 12, kNumber, ""},
    {"Static", IDC_NM_SPEC_LABEL, 12, 98, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_SPEC, 64, 96, 28, 12, kNumber, ""},
    {"Button", IDC_NM_UNIT_DLL, 170, 4, 180, 32, BS_GROUPBOX, ""},
    {"Button", IDC_NM_UNIT_USE, 176, 17, 32, 12, kCheck, ""},
    {"Button", IDC_NM_UNIT_FIND, 210, 17, 32, 12, kButton, ""},
    {"Edit", IDC_NM_UNIT_NAME, 246, 17, 98, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, ""},
    {"Button", IDOK, 112, 124, 60, 14, kButton, ""},
    {"Button", IDCANCEL, 184, 124, 60, 14, kButton, ""},
};
constexpr DialogTemplate kNewUnitsTemplate = {IDD_NEW_UNITS, 356, 144, "Arial Bold", 10,
                                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "New Units",
                                              kNewUnitsControls};

int field(Hwnd d, int id) { return parse_decimal(dialog_item_text(d, id).c_str()); }
bool checked(Hwnd d, int id) { return dialog_button_checked(d, id) == BST_CHECKED; }

// Reads just the fields this dialog has; everything else, the map size included, keeps the
// defaults of NewMapValues.
NewMapValues read_city_values(Hwnd d) {
  NewMapValues v;
  v.cities = field(d, IDC_NM_CITIES);
  v.cities_random = checked(d, IDC_NM_CITIES_RAND);
  v.cities_low = field(d, IDC_NM_CITIES_LOW);
  v.cities_high = field(d, IDC_NM_CITIES_HIGH);
  v.base_efficiency = field(d, IDC_NM_BEFF);
  v.variance = field(d, IDC_NM_VAR);
  v.specialty = field(d, IDC_NM_SPEC);
  return v;
}

}  // namespace

// Borrows the New Map checks. The random size flags are cleared on a copy because the map already
// exists and its size is not being chosen here.
std::vector<std::string> new_units_errors(const NewMapValues& values) {
  NewMapValues v = values;
  v.width_random = v.height_random = false;
  std::vector<std::string> errors = new_map_errors(v);
  // Only a text that starts with "city " changes: "city low" would become "City low", while "city
  // " further inside a text stays as it is.
  for (std::string& e : errors)
    if (e.rfind("city ", 0) == 0) e[0] = 'C';
  return errors;
}

void register_new_units_template() { register_dialog_template(&kNewUnitsTemplate); }

void update_new_units_city_count(Hwnd d) {
  const int ratio = field(d, IDC_NM_RATIO);
  // keep_ratio_cities needs a ratio above 0, so at zero or below, as can happen in the middle of
  // typing, the three city fields keep their last numbers.
  if (ratio <= 0 || !g_map_editor) return;
  const MapEditorDocument& doc = g_map_editor->document();
  const CityCount c = keep_ratio_cities(doc.m_map_width, doc.m_map_height, ratio);
  set_dialog_item_int(d, IDC_NM_CITIES, c.cities);
  set_dialog_item_int(d, IDC_NM_CITIES_LOW, c.low);
  set_dialog_item_int(d, IDC_NM_CITIES_HIGH, c.high);
}

LResult new_units_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  // Set while the fields are filled: writing the ratio field raises EN_CHANGE, which comes back
  // into this procedure and would recompute too early. One explicit update follows instead.
  static bool filling = false;
  switch (msg) {
    case WM_INITDIALOG: {
      filling = true;
      static const std::pair<int, const char*> texts[] = {
          {IDC_NM_EXTRAS, "Map Extras"}, {IDC_NM_CITIES_LABEL, "Cities:"}, {IDC_NM_BEFF_LABEL, "Base Eff:"},
          {IDC_NM_VAR_LABEL, "%Var:"}, {IDC_NM_CITIES_RAND, "Randomize"}, {IDC_NM_CITIES_TO, "to"},
          {IDC_NM_SPEC_LABEL, "%Spec:"}, {IDC_NM_RATIO_ON, "Keep City Ratio"},
          {IDC_NM_UNIT_DLL, "Use External DLL For Unit Placement"}, {IDC_NM_UNIT_USE, "Use"},
          {IDC_NM_UNIT_FIND, "Find"}, {IDOK, "Add Units"}, {IDCANCEL, "Cancel"}};
      for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
      set_dialog_item_int(d, IDC_NM_SPEC, get_int_property(PROP_EDIT_MAP_SPEC_PER));
      set_dialog_item_int(d, IDC_NM_BEFF, get_int_property(PROP_EDIT_MAP_BEFF));
      set_dialog_item_int(d, IDC_NM_VAR, get_int_property(PROP_EDIT_MAP_VEFF));
      set_dialog_item_int(d, IDC_NM_RATIO, city_ratio().value);
      check_dialog_button(d, IDC_NM_RATIO_ON, city_ratio().on ? BST_CHECKED : BST_UNCHECKED);
      check_dialog_button(d, IDC_NM_UNIT_USE, BST_UNCHECKED);
      filling = false;
      update_new_units_city_count(d);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      if (id == IDC_NM_CITIES_RAND) {
        // The box toggles itself before its command arrives, so this reads the new state: ticked
        // locks the fixed count.
        edit_set_read_only(dialog_item(d, IDC_NM_CITIES), checked(d, IDC_NM_CITIES_RAND));
      } else if (id == IDC_NM_RATIO_ON) {
        // Flipped rather than read from the box; the two agree because WM_INITDIALOG set the box
        // from this same state.
        city_ratio().on = !city_ratio().on;
        update_new_units_city_count(d);
      } else if (id == IDC_NM_RATIO && code == EN_CHANGE && !filling) {
        city_ratio().value = field(d, IDC_NM_RATIO);
        update_new_units_city_count(d);
      } else if (id == IDC_NM_UNIT_FIND) {
        const std::string name = chosen_builder(d);
        if (!name.empty()) set_dialog_item_text(d, IDC_NM_UNIT_NAME, name);
      } else if (id == IDOK) {
        press_run_button(d, [d] { return g_map_editor && g_map_editor->add_new_units(d); });
      } else if (id == IDCANCEL) {
        end_dialog(d, 1);
      }
      return 0;
    }
  }
  return 0;
}

void MapEditor::ask_new_units() {
  if (!m_doc.has_document()) return;
  if (ask("Remove current units and place new ones?", "", MB_YESNO) == IDNO) return;
  show_modal_dialog_plain(IDD_NEW_UNITS, g_main_window, new_units_dialog_proc);
  // Done whatever the dialog's result, since a run that returned false has already deleted the
  // units.
  rebuild_map();
}

bool MapEditor::add_new_units(Hwnd d) {
  m_doc.clear_unit_clipboard();
  update_unit_paste();
  // The deletion works on the selected area, so the area has to cover the whole map first.
  m_doc.set_unit_area_to_map();
  show_area_corners();
  m_doc.delete_units_in_area();
  const NewMapValues v = read_city_values(d);
  bool failed = false;
  auto refuse = [&](const std::string& text) {
    m_errors.push_back(text);
    ask(text.c_str(), "Error", MB_OK);
    failed = true;
  };
  // Every error gets its own box before the run gives up, so the user sees all of them at once.
  for (const std::string& e : new_units_errors(v)) refuse(e);
  std::string plugin;
  // An empty name stands for the built-in builder and is passed on as a null pointer.
  if (v.cities != 0 && checked(d, IDC_NM_UNIT_USE)) plugin = builder_library(dialog_item_text(d, IDC_NM_UNIT_NAME));
  if (!failed) {
    // A trial load that only shows whether the builder can be loaded; the real load comes once the
    // terrain copy is ready.
    if (!load_world_builder(plugin.empty() ? nullptr : plugin.c_str())) refuse("Cannot Initialize Scn World-Building DLL");
    unload_world_builder();
  }
  if (failed) return false;
  // With no cities wanted the run ends here as a success, leaving the map without units.
  if (v.cities <= 0 && !v.cities_random) return true;
  // The builder places units on category letters.
  MapEditorDocument::Grid grid = m_doc.m_terrain;
  // Works on the copy, so the document's terrain keeps its own values; a square whose terrain has
  // no category becomes 0.
  for (auto& column : grid)
    for (uint16_t& square : column) {
      const TerrainCategory* c = m_doc.m_terr_db->category_of_terrain(square);
      square = c ? c->id : 0;
    }
  // These pointers reach into grid, which must be neither resized nor destroyed before the worker
  // is done.
  std::vector<uint16_t*> columns;
  for (auto& column : grid) columns.push_back(column.data());
  if (!load_world_builder(plugin.empty() ? nullptr : plugin.c_str())) {
    refuse("Cannot Initialize Scn World-Building DLL");
    return false;
  }
  if (int code = wb_set_databases(m_doc.m_unit_db.get(), m_doc.m_terr_db.get())) {
    m_errors.push_back("Database Check");
    show_error("Database Check", static_cast<ErrorCode>(code));
    unload_world_builder();
    return false;
  }
  // The + 1 makes both ends count: 10 to 14 asks for one of 5 values and adds it to 10. High must
  // not be below low, as a negative span would wrap to a huge unsigned number.
  const int cities = v.cities_random
                         ? v.cities_low + static_cast<int>(mt_random2(static_cast<uint32_t>(v.cities_high - v.cities_low + 1)))
                         : v.cities;
  const int width = m_doc.m_map_width, height = m_doc.m_map_height;
  // Capturing locals by reference works because the job is waited for even when the program quits,
  // so the builder is idle by the time it is unloaded.
  if (!run_on_map_worker([&] {
        wb_make_units_and_mines(columns.data(), width, height, m_doc.m_v_wrap, m_doc.m_h_wrap, cities,
                                v.base_efficiency, v.variance, v.specialty, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0,
                                editor_build_progress());
      })) {
    unload_world_builder();
    return false;
  }
  // The buffer is sized by the announced count, then cut to the number really fetched; a negative
  // answer from either call counts as none.
  std::vector<BuilderUnit> units(static_cast<std::size_t>(std::max(0, wb_number_of_units())));
  units.resize(static_cast<std::size_t>(std::max(0, wb_fetch_units(units.data()))));
  place_builder_units(m_doc, units);
  unload_world_builder();
  progress_end();
  return true;
}
