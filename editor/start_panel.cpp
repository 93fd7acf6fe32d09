/*
 * Builds and runs the editor's start panel, a child dialog of the main window. create_start_panel
 * opens it from the registered template, and the dialog procedure hands its messages to the
 * current MapEditor, whose WM_INITDIALOG branch records the handle and fills the controls. From
 * then on button clicks become editor commands, zoom edits go straight into m_zoom_sizes, and a
 * chosen database file is reduced to a folder name relative to the database root and stored as a
 * setting. The template has to be registered before the panel is first created.
 */
#include "editor/start_panel.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "platform/core/user_files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kZoom = ES_NUMBER | ES_CENTER | WS_BORDER | WS_TABSTOP;

// The captions stay empty here because WM_INITDIALOG sets them from its own table; a new button
// needs an entry there as well.
constexpr DialogControl kStartControls[] = {
    {"Button", IDC_SP_MAKING, 18, 12, 93, 174, BS_GROUPBOX, ""},
    {"Button", IDC_SP_NEW_DEFAULT, 24, 24, 81, 14, kButton, ""},
    {"Button", IDC_SP_NEW_SELECT, 24, 43, 81, 14, kButton, ""},
    {"Button", IDC_SP_LOAD_SCENARIO, 24, 63, 81, 14, kButton, ""},
    {"Button", IDC_SP_CONVERT_SCENARIO, 24, 84, 81, 14, kButton, ""},
    {"Button", IDC_SP_LOAD_MAP, 24, 105, 81, 14, kButton, ""},
    {"Button", IDC_SP_CONVERT_MAP, 24, 126, 81, 14, kButton, ""},
    {"Button", IDC_SP_SET_UNIT_DB, 23, 147, 81, 14, kButton, ""},
    {"Button", IDC_SP_SET_TERRAIN_DB, 23, 168, 81, 14, kButton, ""},
    {"Button", IDC_SP_EXIT, 114, 193, 81, 14, kButton, ""},
    {"Button", IDC_SP_DATABASES, 120, 126, 180, 59, BS_GROUPBOX, ""},
    // Two lines each: a database's full path seldom fits on one.
    {"Static", IDC_SP_UNIT_DB, 125, 137, 168, 20, SS_LEFT, ""},
    {"Static", IDC_SP_TERRAIN_DB, 125, 160, 168, 20, SS_LEFT, ""},
    {"Button", IDC_SP_ZOOM, 120, 12, 180, 105, BS_GROUPBOX, ""},
    {"Static", IDC_SP_LVL1, 139, 32, 23, 12, SS_LEFT, ""},
    {"Static", IDC_SP_LVL2, 139, 52, 23, 12, SS_LEFT, ""},
    {"Static", IDC_SP_LVL3, 139, 72, 23, 12, SS_LEFT, ""},
    {"Static", IDC_SP_LVL4, 227, 32, 23, 12, SS_LEFT, ""},
    {"Static", IDC_SP_LVL5, 227, 52, 23, 12, SS_LEFT, ""},
    {"Static", IDC_SP_LVL6, 227, 72, 23, 12, SS_LEFT, ""},
    {"Edit", IDC_SP_ZOOM1, 165, 32, 28, 12, kZoom | ES_READONLY, ""},
    {"Edit", IDC_SP_ZOOM2, 165, 52, 28, 12, kZoom, ""},
    {"Edit", IDC_SP_ZOOM3, 165, 72, 28, 12, kZoom, ""},
    {"Edit", IDC_SP_ZOOM4, 255, 32, 28, 12, kZoom, ""},
    {"Edit", IDC_SP_ZOOM5, 255, 52, 28, 12, kZoom, ""},
    {"Edit", IDC_SP_ZOOM6, 255, 72, 28, 12, kZoom, ""},
    {"Button", IDC_SP_SAVE_ZOOM, 185, 94, 54, 12, kButton, ""},
};

constexpr DialogTemplate kStartTemplate = {IDD_START_PANEL, 308, 215, "Arial Bold", 10, WS_CHILD, "",
                                           kStartControls};

// The -1 ends the list. The controls of kStartControls are all repeated here, so a control added
// to the template has to be added to this list to take part in resizing.
constexpr int kLayoutIds[] = {IDC_SP_MAKING, IDC_SP_NEW_DEFAULT, IDC_SP_NEW_SELECT, IDC_SP_LOAD_SCENARIO,
                              IDC_SP_CONVERT_SCENARIO, IDC_SP_LOAD_MAP, IDC_SP_CONVERT_MAP, IDC_SP_SET_UNIT_DB,
                              IDC_SP_SET_TERRAIN_DB, IDC_SP_EXIT, IDC_SP_DATABASES, IDC_SP_UNIT_DB,
                              IDC_SP_TERRAIN_DB, IDC_SP_ZOOM, IDC_SP_LVL1, IDC_SP_LVL2, IDC_SP_LVL3,
                              IDC_SP_LVL4, IDC_SP_LVL5, IDC_SP_LVL6, IDC_SP_ZOOM1, IDC_SP_ZOOM2, IDC_SP_ZOOM3,
                              IDC_SP_ZOOM4, IDC_SP_ZOOM5, IDC_SP_ZOOM6, IDC_SP_SAVE_ZOOM, -1};

// Lives from WM_INITDIALOG to WM_DESTROY. One is enough because create_start_panel opens no second
// panel while m_start_panel is set.
std::unique_ptr<LayoutManager> g_start_layout;

// The editor commands of the panel's buttons.
int command_of(int control) {
  switch (control) {
    case IDC_SP_NEW_DEFAULT: return 189;
    case IDC_SP_NEW_SELECT: return 173;
    case IDC_SP_LOAD_SCENARIO: return 175;
    case IDC_SP_CONVERT_SCENARIO: return 2919;
    case IDC_SP_LOAD_MAP: return 174;
    case IDC_SP_CONVERT_MAP: return 2920;
    case IDC_SP_EXIT: return 129;
    // Zero means that the control sends no command, and start_panel_proc then goes on to its own
    // cases.
    default: return 0;
  }
}

std::string text_setting(PropertyId id, const char* fallback) {
  // A missing setting and an empty one both give the fallback, so a path built from the result
  // keeps its folder part.
  const char* v = get_string_property(id);
  return v && *v ? v : fallback;
}

}  // namespace

void register_start_panel_template() { register_dialog_template(&kStartTemplate); }

// While there is no editor, messages get 0, the answer for not handled.
LResult start_panel_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return g_map_editor ? g_map_editor->start_panel_proc(d, msg, wp, lp) : 0;
}

std::string relative_database_name(const std::string& chosen, const std::string& root) {
  // Only a folder inside the database folder names a database there; the
  // player's own databases lie in the player's copy of that folder.
  auto same = [](char a, char b) { return a == b || ((a == '\\' || a == '/') && (b == '\\' || b == '/')); };
  // The given root is tried before the player's copy. Trailing separators are cut from either, so
  // that the base ends exactly at a folder name.
  for (std::string base : {root, plat::user_path(root)}) {
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    // The size test has to come first: std::equal reads base.size() characters of the chosen path
    // without checking for its end.
    if (chosen.size() <= base.size() || !std::equal(base.begin(), base.end(), chosen.begin(), same)) continue;
    std::string name = chosen.substr(base.size());
    if (name.front() != '\\' && name.front() != '/') continue;
    const std::size_t first = name.find_first_not_of("\\/");
    // Only separators remain when the root itself was chosen with a separator at its end.
    if (first == std::string::npos) continue;
    name.erase(0, first);
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return name;
  }
  return "";
}

void MapEditor::create_start_panel() {
  // The handle is not taken from create_dialog: WM_INITDIALOG stores it, because the filling and
  // placing done there already need it.
  if (!m_start_panel && g_main_window) create_dialog(IDD_START_PANEL, g_main_window, start_panel_dialog_proc);
}

void MapEditor::destroy_start_panel() {
  // WM_DESTROY clears m_start_panel too; the assignment below also covers a handle whose window is
  // already gone.
  if (m_start_panel && is_window(m_start_panel)) destroy_window(m_start_panel);
  m_start_panel = nullptr;
}

void MapEditor::place_start_panel() {
  if (!m_start_panel || !g_main_window) return;
  const Rect client = client_rect(g_main_window);
  // The panel starts below the status band and stops short of the right panel. In a client area of
  // 1000 x 700 with a band of 20 and a right panel of 200, it is 800 x 680 at 0, 20.
  const int top = g_map_bands.status_bar_height;
  move_window(m_start_panel, 0, top, client.width() - g_map_bands.right_panel_width, client.height() - top);
}

void MapEditor::show_default_databases() {
  if (!m_start_panel) return;
  // The settings hold a name relative to the root, as relative_database_name returns it, so the
  // full path is put together again here.
  const std::string terrain = terrain_root() + "\\" + text_setting(PROP_EDIT_DEFAULT_TDB_NAME, "DORI") + "\\TerrDB.ini";
  const std::string unit = unit_root() + "\\" + text_setting(PROP_EDIT_DEFAULT_UDB_NAME, "DORI") + "\\UnitDB.ini";
  set_dialog_item_text(m_start_panel, IDC_SP_TERRAIN_DB, "Terrain: " + plat::shown_path(terrain));
  set_dialog_item_text(m_start_panel, IDC_SP_UNIT_DB, "Unit: " + plat::shown_path(unit));
}

LResult MapEditor::start_panel_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // The shared dialog handling goes first; a nonzero result from it ends the message here.
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_INITDIALOG: {
      // This must precede show_default_databases and place_start_panel, which both return at once
      // while m_start_panel is null.
      m_start_panel = d;
      register_modeless_dialog(d);
      g_start_layout = std::make_unique<LayoutManager>(d, kLayoutIds);
      static const std::pair<int, const char*> texts[] = {
          {IDC_SP_MAKING, "Map/Scenario Making"}, {IDC_SP_NEW_DEFAULT, "New With Default DB's"},
          {IDC_SP_NEW_SELECT, "New With Select DB's"}, {IDC_SP_LOAD_SCENARIO, "Load Scenario"},
          {IDC_SP_CONVERT_SCENARIO, "Convert QRIX Scn"}, {IDC_SP_LOAD_MAP, "Load Map"},
          {IDC_SP_CONVERT_MAP, "Convert QRIX Map"}, {IDC_SP_SET_UNIT_DB, "Set Default Unit DB"},
          {IDC_SP_SET_TERRAIN_DB, "Set Default Terrain DB"}, {IDC_SP_EXIT, "Exit To Main Menu"},
          {IDC_SP_DATABASES, "Default Databases"}, {IDC_SP_ZOOM, "Zoom Levels"}, {IDC_SP_LVL1, "Lvl 1"},
          {IDC_SP_LVL2, "Lvl 2"}, {IDC_SP_LVL3, "Lvl 3"}, {IDC_SP_LVL4, "Lvl 4"}, {IDC_SP_LVL5, "Lvl 5"},
          {IDC_SP_LVL6, "Lvl 6"}, {IDC_SP_SAVE_ZOOM, "Save"}};
      for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
      show_default_databases();
      // Relies on the ids of the six zoom fields being consecutive. The id after IDC_SP_ZOOM6
      // belongs to a label, so a seventh level could not simply be added to the loop.
      for (int i = 0; i < kZoomLevels; ++i) set_dialog_item_int(d, IDC_SP_ZOOM1 + i, m_zoom_sizes[i]);
      place_start_panel();
      return 1;
    }
    case WM_DESTROY:
      g_start_layout.reset();
      unregister_modeless_dialog(d);
      // Compared with d so that the end of an older window does not clear the handle of a newer
      // one.
      if (m_start_panel == d) m_start_panel = nullptr;
      return 0;
    case WM_SIZE:
      // A size of zero in both directions is skipped, so the controls are not laid out into
      // nothing.
      if (lp != 0 && g_start_layout)
        g_start_layout->resize(d, static_cast<int>(low_word(static_cast<std::uintptr_t>(lp))),
                               static_cast<int>(high_word(static_cast<std::uintptr_t>(lp))));
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // Returns straight after the command, and nothing of the panel is touched once on_command
      // has run.
      if (const int command = command_of(id)) {
        on_command(g_main_window, static_cast<WParam>(command), 0);
        return 0;
      }
      // The first level is read-only and left out. Each change is taken over as it is typed, so
      // IDC_SP_ZOOM4 writes m_zoom_sizes[3], but it is stored as a setting only by the Save
      // button.
      if (id >= IDC_SP_ZOOM2 && id <= IDC_SP_ZOOM6 && high_word(wp) == EN_CHANGE) {
        m_zoom_sizes[id - IDC_SP_ZOOM1] = parse_decimal(dialog_item_text(d, id).c_str());
        return 0;
      }
      if (id == IDC_SP_SAVE_ZOOM) {
        // Index 1 goes to PROP_ZOOM_LEVEL_2, index 2 to the property after it, so these property
        // ids must stay consecutive. Level 1 has no stored setting here.
        for (int i = 1; i < kZoomLevels; ++i) {
          set_int_property(PROP_ZOOM_LEVEL_2 + i - 1, m_zoom_sizes[i]);
          save_int_property(PROP_ZOOM_LEVEL_2 + i - 1);
        }
        return 0;
      }
      if (id == IDC_SP_SET_UNIT_DB || id == IDC_SP_SET_TERRAIN_DB) {
        const bool unit = id == IDC_SP_SET_UNIT_DB;
        const std::string root = unit ? unit_root() : terrain_root();
        // Goes in as the folder to start from and is read back afterwards as the folder chosen.
        std::string folder = root, file;
        const char* ini = unit ? "UnitDB.ini" : "TerrDB.ini";
        const std::string filter = std::string(unit ? "Quorvale Unit Database File(UnitDB.ini)"
                                                    : "Quorvale Terrain Database File(TerrDB.ini)") +
                                   "|" + ini;
        if (!choose_file_dialog(g_main_window, false, folder, file, filter, "ini",
                                unit ? "Select The Unit Database File To Have As Default"
                                     : "Select The Terrain Database File To Have As Default"))
          return 0;
        const std::string name = relative_database_name(folder, root);
        // A folder outside both roots has no relative name, and the old default then stays without
        // a message.
        if (name.empty()) return 0;
        const PropertyId setting = unit ? PROP_EDIT_DEFAULT_UDB_NAME : PROP_EDIT_DEFAULT_TDB_NAME;
        set_string_property(setting, name.c_str());
        save_string_property(setting);
        char text[2048];
        std::snprintf(text, sizeof text, unit ? "Default Unit DB now: %s" : "Default Terrain DB now: %s",
                      (folder + ini).c_str());
        show_status(text, false);
        // Reads the setting just stored, so it has to come after set_string_property.
        show_default_databases();
      }
      return 0;
    }
  }
  return 0;
}
