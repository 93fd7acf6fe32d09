/*
 * Runs the map editor screen: it turns menu commands, keys and mouse input into changes to one
 * document, m_doc, and paints that document's squares. Menu picks, hot keys and the right-button
 * menu meet in on_command, while tools act through activate_square and on_mouse_move. The document
 * answers through the hooks set in the constructor, which show text or redraw the squares it
 * changed. Opening a file resets m_doc, shows the start panel, loads, and on success calls
 * show_document to build the pictures and panels. Without a document the start panel stands in for
 * the map, so painting, mouse and edit handlers test has_document first.
 */
#include "editor/map_editor.h"

#include "editor/old_map_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/files.h"
#include "platform/gui/gdi.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_names.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/hot_keys.h"
#include "shell/main_menu.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/text_box.h"
#include "editor/new_map.h"
#include "editor/new_units.h"
#include "editor/scenario_dialogs.h"
#include "editor/square_dialogs.h"
#include "editor/start_panel.h"
#include "editor/tool_panel.h"
#include "editor/unit_group_list.h"

using plat::Hdc;
using plat::Hwnd;
using plat::LParam;
using plat::WParam;

// Set by the constructor and cleared by the destructor, there only while it still points to the
// editor being destroyed.
MapEditor* g_map_editor = nullptr;

namespace {

// Each half is read as a signed 16-bit number, since a captured mouse can be left of or above the
// window: 0xFFFF gives -1, not 65535.
plat::Point point_of(LParam lp) {
  return {static_cast<int16_t>(plat::low_word(static_cast<std::uintptr_t>(lp))),
          static_cast<int16_t>(plat::high_word(static_cast<std::uintptr_t>(lp)))};
}

// Falls back in two steps: an owner without a colour takes the entry for -1, and without that
// entry the result is mid grey. Neutral units are drawn with owner -1 and so reach that entry
// directly.
plat::ColorRef colour_of(const std::map<int, SeatColor>& colours, int owner) {
  auto it = colours.find(owner);
  if (it == colours.end()) it = colours.find(-1);
  if (it == colours.end()) return plat::rgb(128, 128, 128);
  return plat::rgb(it->second.red, it->second.green, it->second.blue);
}

// The editor's hot-key command names.
struct EditorKey {
  const char* name;
  int command;
};
// add_hot_key compares these names exactly, case included. A new row also needs its number let
// through by the filter in handle_key, or pressing the key does nothing.
constexpr EditorKey kEditorKeys[] = {
    {"SB_NEXT", 142},       {"SB_PREV", 143},       {"SB_LINE_RIGHT", 2903}, {"SB_LINE_LEFT", 2904},
    {"SB_LINE_UP", 2905},   {"SB_LINE_DOWN", 2908}, {"SB_LINE_RUP", 2906},   {"SB_LINE_LUP", 2907},
    {"SB_LINE_RDOWN", 2909}, {"SB_LINE_LDOWN", 2910}, {"SB_PAGE_RIGHT", 2911}, {"SB_PAGE_LEFT", 2912},
    {"SB_PAGE_UP", 2913},   {"SB_PAGE_DOWN", 2916}, {"SB_PAGE_RUP", 2914},   {"SB_PAGE_LUP", 2915},
    {"SB_PAGE_RDOWN", 2917}, {"SB_PAGE_LDOWN", 2918}, {"SCR_CENTER", 140},    {"SCR_VW_GRND", 145},
    {"SCR_VW_ORB", 144},    {"SCR_VW_TER", 2943},   {"SCR_ZOOM1", 2560},     {"SCR_ZOOM2", 2561},
    {"SCR_ZOOM3", 2562},    {"SCR_ZOOM4", 2563},    {"SCR_ZOOM5", 2564},     {"SCR_ZOOM6", 2565},
    {"ME_UNDO", 2833},      {"ME_REDO", 2834},
};

// The right-button menus: what the square holds picks one.
struct PopupItem {
  const char* text;
  int command;  // 0: separator
};
// The row order is shared with popup_menu_index, which returns a position in this table, and with
// the constructor, which adds the submenus in the same order. A square with a resource and a label
// uses row 5; an empty square uses row 7.
const std::vector<PopupItem> kPopups[8] = {
    {{"Edit Resource", 177}, {"Delete Resource", 2957}, {nullptr, 0}, {"Add Label", 182}},
    {{"Edit Units", 178}, {"Delete All Units", 179}, {nullptr, 0}, {"Add Label", 182}},
    {{"Edit Label", 180}, {"Delete Label", 181}},
    {{"Edit Resource", 177}, {"Delete Resource", 2957}, {nullptr, 0}, {"Edit Units", 178},
     {"Delete All Units", 179}, {nullptr, 0}, {"Add Label", 182}},
    {{"Edit Units", 178}, {"Delete All Units", 179}, {nullptr, 0}, {"Edit Label", 180}, {"Delete Label", 181}},
    {{"Edit Resource", 177}, {"Delete Resource", 2957}, {nullptr, 0}, {"Edit Label", 180}, {"Delete Label", 181}},
    {{"Edit Resource", 177}, {"Delete Resource", 2957}, {nullptr, 0}, {"Edit Units", 178},
     {"Delete All Units", 179}, {nullptr, 0}, {"Edit Label", 180}, {"Delete Label", 181}},
    {{"Add Label", 182}},
};

// Callback for draw_square_links. The user pointer must be the MapEditorDocument that
// draw_square_layers hands over, because the cast is unchecked; the same holds for
// editor_has_road.
bool editor_step(MapLoc& loc, int dx, int dy, void* user) {
  return static_cast<const MapEditorDocument*>(user)->step_location(loc, dx, dy);
}

bool editor_has_road(MapLoc loc, void* user) {
  return static_cast<const MapEditorDocument*>(user)->m_roads.count(loc.key()) != 0;
}

// An unset or empty setting gives the fallback. Backslashes become slashes, so "maps\qmp" comes
// back as "maps/qmp" and joins cleanly with a file name.
std::string folder_setting(PropertyId id, const char* fallback) {
  const char* value = get_string_property(id);
  std::string folder = value && *value ? value : fallback;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

ClientBase* make_map_editor() { return new MapEditor; }

}  // namespace

// The editor's dialogs, registered with the first editor or at start-up.
void register_editor_templates() {
  // A function-local static is initialised once, so the templates are registered on the first call
  // and the call from each later MapEditor constructor does nothing.
  static const bool done = [] {
    register_start_panel_template();
    register_new_map_template();
    register_tool_panel_template();
    register_scenario_dialog_templates();
    register_square_dialog_templates();
    register_new_units_template();
    register_unit_group_templates();
    return true;
  }();
  (void)done;
}

// Command 172 of the main menu leaves that menu for a newly made editor.
void register_map_editor_screen() {
  set_main_menu_command(172, [](MainMenuBase& menu) { menu.switch_to(make_map_editor()); });
}

MapEditor::MapEditor() {
  g_map_editor = this;
  register_editor_templates();
  m_cursor = MapLoc(0, 0);
  m_cursor_phase = false;
  load_default_hot_keys();
  // The hooks let the document report and redraw without knowing this class. They capture this, so
  // they must not be called once the editor is gone.
  m_doc.m_hooks.status = [this](const std::string& text) { show_status(text.c_str(), false); };
  m_doc.m_hooks.error_sound = [] { play_error_sound(); };
  // The view is described anew on each call, because the terrain pointers, map size and databases
  // in it belong to the document of that moment.
  m_doc.m_hooks.redraw_rect = [this](int x0, int y0, int x1, int y1) {
    MapViewInfo info;
    describe_map(info);
    redraw_area(MapLoc(x0, y0), MapLoc(x1, y1), info);
  };
  m_doc.m_hooks.rebuild = [this] { rebuild_map(); };
  m_popup_menus = plat::create_menu();
  // Each row of kPopups becomes one submenu at the same position, which is how open_square_menu
  // finds it again. An item with null text becomes a separator.
  for (const auto& rows : kPopups) {
    plat::Hmenu popup = plat::create_popup_menu();
    for (const PopupItem& item : rows)
      plat::append_menu(popup, item.text ? plat::MF_STRING : plat::MF_SEPARATOR,
                        static_cast<std::uintptr_t>(item.command), item.text ? item.text : "");
    plat::append_popup(m_popup_menus, popup, "");
  }
}

// deactivate destroys the panels, the graphics and the document's contents here as well. The two
// global pointers are cleared only if they still name this object, since a newer view may have
// taken them over.
MapEditor::~MapEditor() {
  m_doc.clear_undo_stacks();
  deactivate();
  // Names given out here do not carry into the next session.
  free_unit_names();
  if (m_popup_menus) plat::destroy_menu(m_popup_menus);
  if (g_current_map_view == this) g_current_map_view = nullptr;
  if (g_map_editor == this) g_map_editor = nullptr;
}

// Builds the screen in order of need: the menu and the band sizes first, then the bars and panels,
// and show_start_panel last, because it lays out and shows what the earlier calls created.
int MapEditor::activate() {
  ClientBase::load_hot_keys("GAME_CLIENT");
  plat::Hmenu menu = create_menu_by_id(171);
  if (g_main_window && menu) {
    plat::Hmenu old = plat::window_menu(g_main_window);
    plat::set_menu(g_main_window, menu);
    // The old menu is destroyed only if this editor had set it earlier, and only after the window
    // has its new one, so the window is not left holding a dead menu.
    if (old && old == m_menu) plat::destroy_menu(old);
  }
  m_menu = menu;
  g_current_map_view = this;
  g_map_bands.status_bar_height = 24;
  g_map_bands.bottom_band_height = 0;
  g_map_bands.right_panel_width = 0;
  create_status_bar();
  create_scroll_bars();
  load_cursor_image();
  create_tool_panel();
  create_start_panel();
  show_start_panel();
  return 0;
}

// A folder in m_terr_root takes precedence over the setting, and the setting over the built-in
// "DB/Terr". unit_root works the same way.
std::string MapEditor::terrain_root() const {
  return m_terr_root.empty() ? folder_setting(PROP_TERR_DATABASE_FILE_PATH, "DB/Terr") : m_terr_root;
}

std::string MapEditor::unit_root() const {
  return m_unit_root.empty() ? folder_setting(PROP_UNIT_DATABASE_FILE_PATH, "DB/Unit") : m_unit_root;
}

void MapEditor::deactivate() {
  destroy_start_panel();
  destroy_tool_panel();
  free_map_graphics();
  m_doc.reset();
  // These are pointers into the terrain columns of the document that was just reset, so they must
  // not outlive it.
  m_columns.clear();
}

// Puts the screen in its state without a document: tool panel hidden, paste and command 2633
// disabled, status panes hidden and the cursor blink stopped. Where a document may be open,
// callers reset m_doc first, so that on_resize lays out the bars and panels but skips the scroll
// bars and the map.
void MapEditor::show_start_panel() {
  hide_tool_panel();
  // Nothing copied survives the document.
  if (m_tool_panel) plat::enable_window(plat::dialog_item(m_tool_panel, IDC_TB_PASTE), false);
  update_unit_paste();
  show_status_panes(false);
  if (m_menu) plat::enable_menu_item(m_menu, 2633, plat::MF_GRAYED);
  on_resize();
  if (m_start_panel) {
    show_default_databases();
    plat::show_window(m_start_panel, plat::SW_SHOW);
  }
  show_status("Please load a map or scenario, or make a new one!", false);
  // The focus goes to the panel unless a dialog over the main window holds it.
  const plat::Hwnd active = plat::active_window();
  if (m_start_panel && (!active || active == g_main_window)) plat::set_focus(m_start_panel);
  stop_cursor_blink();
}

void MapEditor::show_status_panes(bool shown) {
  // The panes are children of the status bar, so before it exists there is nothing to show or
  // hide.
  if (!status_bar()) return;
  for (int id : {IDC_WHEEL_AXIS, IDC_TURN_PANE, IDC_PICTURE_PANE})
    plat::show_window(plat::dialog_item(status_bar(), id), shown ? plat::SW_SHOW : plat::SW_HIDE);
}

void MapEditor::free_database_pictures() {
  for (auto& strips : m_category_strips) delete_bitmap_map(strips);
  free_unit_pictures();
}

// The icon index goes together with the master bitmaps: build_unit_images fills both, and
// draw_unit_image is given both.
void MapEditor::free_unit_pictures() {
  for (plat::Hgdi& master : m_unit_master) delete_object_and_clear(master);
  delete_icon_set_index(m_icon_sets);
}

// Needs a loaded document with a terrain database, which is dereferenced here unchecked. The
// columns and pictures come first, because set_cursor_square already redraws a square. Scroll
// position and panels follow, and on_resize comes after them so that the map is rebuilt for the
// final layout.
void MapEditor::show_document() {
  refresh_columns();
  // The pictures are made anew: this document's databases may not be the last one's.
  free_database_pictures();
  std::string path;
  load_zoom_graphics(*m_doc.m_terr_db, path);
  build_unit_images();
  m_scroll_x = m_scroll_y = 0;
  set_cursor_square(MapLoc(0, 0));
  if (m_menu) plat::enable_menu_item(m_menu, 2633, plat::MF_ENABLED);
  if (m_start_panel) plat::show_window(m_start_panel, plat::SW_HIDE);
  show_status_panes(true);
  fold_tool_panel_for_document();
  update_tab_access();
  refresh_terrain_palette();
  refresh_unit_palettes();
  on_resize();
  start_cursor_blink();
}

void MapEditor::build_unit_images() {
  // A document may have no unit database. The master bitmaps then stay empty, and draw_top_unit
  // and draw_tool_picture test for that before they draw a unit.
  if (!m_doc.m_unit_db) return;
  MapViewInfo info;
  describe_map(info);
  for (int i = 0; i < kZoomLevels; ++i) {
    std::string path;
    build_unit_master_bitmap(m_unit_master[i], m_icon_sets, i == 0, info, path, m_zoom_sizes[i]);
  }
}

// Collects one raw pointer per map column, the form in which MapViewInfo takes terrain. The
// pointers hold only while the document's columns keep their buffers; describe_map checks for that
// and calls this again.
void MapEditor::refresh_columns() {
  m_columns.clear();
  for (const auto& column : m_doc.m_terrain) m_columns.push_back(column.data());
}

// ---- files

void MapEditor::report(const EditorFileResult& result) {
  // A message takes precedence over an error code. A result with neither shows nothing, which lets
  // save_document pass its result here without testing it first.
  if (!result.message.empty()) {
    m_errors.push_back(result.title);
    ask(result.message.c_str(), result.title.c_str(), plat::MB_OK);
  } else if (result.code != 0) {
    m_errors.push_back(result.title);
    show_error(result.title.c_str(), static_cast<ErrorCode>(result.code));
  }
}

// The open document is given up before the load starts, so a failed load ends at the start panel
// and not at the former map. The second show_start_panel puts the prompt back after the error box.
bool MapEditor::load_document(const std::string& path, bool scenario) {
  m_doc.reset();
  show_start_panel();
  const std::string terr = terrain_root();
  const std::string unit = unit_root();
  const EditorFileResult result =
      scenario ? m_doc.load_scenario(path, terr, unit) : m_doc.load_map(path, terr, unit);
  if (!result.ok()) {
    report(result);
    show_start_panel();
    if (result.fold_tool_panel) collapse_tool_panel();
    return false;
  }
  show_document();
  return true;
}

bool MapEditor::save_document(const std::string& folder, const std::string& name, bool scenario) {
  const EditorFileResult result = scenario ? m_doc.save_scenario(folder, name) : m_doc.save_map(folder, name);
  // Saving empties the units clipboard.
  update_unit_paste();
  // Reported on success too, since a result can carry a message either way. The status text is
  // added only when the save went through.
  report(result);
  if (result.ok()) show_status(scenario ? "Scenario Successfully Saved" : "Map Successfully Saved", true);
  return result.ok();
}

// Four commands share this path: 153 saves a map, 174 loads one, 175 loads a scenario and 176
// saves one. Saving needs a terrain database, and a scenario needs a unit database as well;
// otherwise the command is ignored.
void MapEditor::file_command(int id) {
  const bool scenario = id == 175 || id == 176;
  const bool save = id == 153 || id == 176;
  if (save && (!m_doc.m_terr_db || (scenario && !m_doc.m_unit_db))) return;
  // A scenario without players is refused before the file dialog opens, so no name is asked for in
  // vain.
  if (save && scenario && m_doc.m_players.empty()) {
    ask("This scenario has no players. Please save as a map.", "No Players", plat::MB_OK);
    return;
  }
  // Loading closes the current document before a file is chosen, so cancelling the dialog leaves
  // the user at the start panel.
  if (!save) {
    m_doc.reset();
    show_start_panel();
  }
  std::string folder = folder_setting(scenario ? PROP_QSN_FILE_PATH : PROP_QMP_FILE_PATH,
                                      scenario ? "maps_scns/qsn" : "maps_scns/qmp");
  std::string file;
  const char* filter = scenario ? "Quorvale Scenario(*.qsn)" : "Quorvale Map(*.qmp)";
  if (!choose_file_dialog(g_main_window, save, folder, file, filter, scenario ? "qsn" : "qmp",
                          scenario ? "Enter Scenario File Name" : "Enter Map File Name"))
    return;
  if (save)
    save_document(folder, file, scenario);
  else
    load_document(plat::join_path(folder, file), scenario);
}

// Follows the steps of load_document with the importer in place of the loader. The lambda lets the
// importer put the wrap question to the user at the point where it needs the answer; Yes returns
// true.
bool MapEditor::import_old_document(const std::string& path, bool scenario) {
  m_doc.reset();
  show_start_panel();
  const std::string terr = terrain_root();
  const std::string unit = unit_root();
  const OldImportOutcome outcome = import_old_file(m_doc, path, scenario, terr, unit, [this] {
    return ask("Add Vertical Wrap To The Map\r\nIf It Has Horizontal Wrap?", "", plat::MB_YESNO) == plat::IDYES;
  });
  // The file error and the result are separate: this box can appear on its own, or be followed by
  // the one from report when the import failed.
  if (!outcome.file_error.empty()) ask(outcome.file_error.c_str(), "File Error!", plat::MB_OK | plat::MB_ICONERROR);
  if (!outcome.result.ok()) {
    report(outcome.result);
    show_start_panel();
    if (outcome.result.fold_tool_panel) collapse_tool_panel();
    return false;
  }
  show_document();
  // The list of things left out comes after show_document, when the imported document is already
  // set up on the screen.
  if (!outcome.dropped.empty()) ask(outcome.dropped.c_str(), "Left Out", plat::MB_OK);
  return true;
}

// 2919 imports a scenario and 2920 a map. As with loading, the current document is closed before
// the dialog opens.
void MapEditor::old_file_command(int id) {
  const bool scenario = id == 2919;
  m_doc.reset();
  show_start_panel();
  std::string folder = folder_setting(scenario ? PROP_QSN_FILE_PATH : PROP_QMP_FILE_PATH,
                                      scenario ? "maps_scns/qsn" : "maps_scns/qmp");
  std::string file;
  if (!choose_file_dialog(g_main_window, false, folder, file,
                          scenario ? "QRIX Scneario File (*.scn)" : "QRIX Map File (*.map)",
                          scenario ? "scn" : "map", scenario ? "Enter QRIX Scn File Name" : "Enter QRIX Map File Name"))
    return;
  import_old_document(plat::join_path(folder, file), scenario);
}

// ---- commands

void MapEditor::zoom(int index) {
  // index is the zoom level counted from 0, the command id less 2560. The zoom commands are
  // ignored while no document is open.
  if (!m_doc.has_document()) return;
  const int size = zoom_size(index);
  // The old item is unchecked before m_square_size changes, because its id is worked out from the
  // old size. Going from level 1 to level 3 unchecks 2561 and then checks 2563.
  if (m_menu) plat::check_menu_item(m_menu, static_cast<unsigned>(2560 + zoom_index(m_square_size)), plat::MF_UNCHECKED);
  m_square_size = size;
  if (m_menu) plat::check_menu_item(m_menu, static_cast<unsigned>(2560 + index), plat::MF_CHECKED);
  // The level is stored and saved at once, not when the editor closes.
  set_int_property(PROP_LAST_ZOOM, index);
  save_int_property(PROP_LAST_ZOOM);
  update_scroll_bars();
  rebuild_map();
}

// The single entry for commands, whether they come from the menu bar, from handle_key or from
// open_square_menu. Those for one square, 177 to 182 and 2957, work on m_popup_square, so that
// must be set before the call.
int MapEditor::on_command(Hwnd, WParam wp, LParam) {
  const int id = static_cast<int>(plat::low_word(wp));
  const bool doc = m_doc.has_document();
  switch (id) {
    case 129:
    case 130:
      if (doc && ask("Are you ready to leave this map and exit?", "Are You Sure?", plat::MB_YESNO) ==
                     plat::IDNO)
        return 0;
      // Set before leaving so that on_close, which 130 brings about by posting WM_CLOSE, does not
      // ask the same question a second time. 129 goes to the main menu instead.
      m_exit_flag = true;
      if (id == 129)
        switch_to(make_main_menu());
      else if (g_main_window)
        plat::post_message(g_main_window, plat::WM_CLOSE, 0, 0);
      return 0;
    case 173:
    case 189: new_map(id == 189); return 0;
    case 2633: ask_new_units(); return 0;
    case 140:
      if (doc) center_on_cursor();
      return 0;
    case 142: step_status_history(false); return 0;
    case 143: step_status_history(true); return 0;
    case 144:
    case 145:
    case 2943:
      // Choosing the view already shown costs no rebuild. Without a document the choice is still
      // kept for the next one.
      if (m_display_view != id) {
        m_display_view = id;
        if (doc) rebuild_map();
      }
      return 0;
    case 153:
    case 174:
    case 175:
    case 176: file_command(id); return 0;
    case 2919:
    case 2920: old_file_command(id); return 0;
    case 177:
      // Tested again here because the command can arrive by a way other than the popup menu, which
      // offers it only for a square with a resource.
      if (doc && m_doc.m_resources.count(m_popup_square.key())) edit_resource();
      return 0;
    case 178:
      // The same flag bit decides in draw_squares whether a unit is drawn, and in
      // on_left_double_click whether the units are edited.
      if (doc && (m_doc.square_flag(m_popup_square) & 0x80)) edit_square_units();
      return 0;
    case 180:
    case 182:
      // Adding and editing a label are one operation, so both commands end here.
      if (doc) edit_label();
      return 0;
    case 179:
      if (doc) {
        m_doc.delete_square_units(m_popup_square);
        redraw_square(m_popup_square);
      }
      return 0;
    case 181:
      // erase returns the number removed, so a square without a label causes no redraw. The whole
      // map is redrawn because label text can reach past its square; a deleted resource needs just
      // its own square.
      if (doc && m_doc.m_labels.erase(m_popup_square.key())) redraw_map();
      return 0;
    case 2957:
      if (doc && m_doc.m_resources.erase(m_popup_square.key())) redraw_square(m_popup_square);
      return 0;
    case 2497:
      if (doc && ask("Are you ready to leave this map?", "Are You Sure?", plat::MB_YESNO) == plat::IDNO)
        return 0;
      // The document is reset before the panel is shown, since show_start_panel resizes the screen
      // and would otherwise rebuild the map being left.
      m_doc.reset();
      show_start_panel();
      return 0;
    case 2833:
      if (doc) m_doc.undo();
      return 0;
    case 2834:
      if (doc) m_doc.redo();
      return 0;
  }
  // The six zoom ids map straight to levels, so 2562 becomes zoom(2).
  if (id >= 2560 && id <= 2565) zoom(id - 2560);
  if (id == 2621 || (id >= 2623 && id <= 2632)) group_list_command(id);
  return 0;
}

// ---- keys

void MapEditor::load_default_hot_keys() {
  // Replaces the whole global list, so bindings added earlier are lost. The digits 1 to 6 give the
  // zoom commands 2560 to 2565. handle_key stops at the first binding of a key, so the order of
  // the list counts when a key appears twice.
  g_key_bindings.clear();
  for (int i = 0; i < 6; ++i) g_key_bindings.push_back({'1' + i, 2560 + i, 0});
  g_key_bindings.push_back({'C', 140, 0});
  g_key_bindings.push_back({'X', 2833, 0});
  g_key_bindings.push_back({'Y', 2834, 0});
  g_key_bindings.push_back({plat::VK_ADD, 142, 0});
  g_key_bindings.push_back({plat::VK_SUBTRACT, 143, 0});
}

// A missing or one-letter command, an empty or unknown key name and a command not in kEditorKeys
// are all dropped without a message. Null modifiers count as none.
void MapEditor::add_hot_key(const char* command, const char* key, const char* modifiers) {
  if (!command || std::strlen(command) < 2 || !key || !*key) return;
  const int code = key_code_from_name(key);
  if (code == 0) return;
  for (const EditorKey& k : kEditorKeys)
    if (std::strcmp(k.name, command) == 0) {
      g_key_bindings.push_back({code, k.command, key_modifiers_from_text(modifiers ? modifiers : "")});
      return;
    }
}

// The return value says whether the key was taken. While m_key_latch is set, further keys are
// reported as taken and dropped. Shift, Control and Menu return before the latch is set, so
// holding one does not block the key pressed with it.
bool MapEditor::handle_key(unsigned vk, LParam) {
  if (m_key_latch) return true;
  if (vk == plat::VK_SHIFT || vk == plat::VK_CONTROL || vk == plat::VK_MENU) return true;
  m_shift_down = plat::shift_held();
  m_key_latch = true;
  for (const KeyBinding& b : g_key_bindings) {
    if (b.virtual_key != static_cast<int>(vk)) continue;
    const int c = b.command;
    // Lets through only the commands this screen carries out from a key. Pressing 3 under the
    // default bindings finds 2562, passes this test and reaches zoom(2) by way of on_command.
    if (c == 140 || (c >= 142 && c <= 145) || (c >= 2560 && c <= 2565) || c == 2833 || c == 2834 || c == 2943) {
      on_command(g_main_window, static_cast<WParam>(c), 0);
      return true;
    }
    // Scroll commands go to scroll_command and not through on_command. They count as taken even
    // without a document, when there is nothing to scroll.
    if (c >= 2903 && c <= 2918) {
      if (m_doc.has_document()) scroll_command(c);
      return true;
    }
    return false;
  }
  return false;
}

// The flag is cleared first, so an earlier yes does not carry over and a refusal leaves it false.
// Without a document there is nothing to lose and no question is asked.
bool MapEditor::may_exit() {
  m_exit_flag = false;
  if (!m_doc.has_document()) return true;
  if (ask("Are you ready to leave this map and exit?", "Are You Sure?", plat::MB_YESNO) == plat::IDNO)
    return false;
  m_exit_flag = true;
  return true;
}

int MapEditor::on_close(Hwnd w, WParam wp, LParam lp) {
  // With the flag already set the question is skipped. After a refusal the base class does not get
  // the message, and the close goes no further.
  if (m_exit_flag || may_exit()) return ClientBase::on_close(w, wp, lp);
  return 0;
}

// ---- painting

int MapEditor::on_paint(Hdc dc, WParam, LParam) {
  if (!m_doc.has_document()) return 0;
  MapViewInfo info;
  describe_map(info);
  // Starts out empty and is passed down by reference through draw_map, so each paint has its own
  // dirty area.
  plat::Rect dirty = kEmptyDirty;
  draw_map(dc, info, dirty);
  return 0;
}

int MapEditor::on_size(Hwnd, WParam wp, LParam) {
  // A minimised window has no area worth laying out; the size message on restoring does the work.
  if (wp != plat::SIZE_MINIMIZED) on_resize();
  return 0;
}

// The scroll bars, status bar and panels take their places before the map is rebuilt, so that the
// picture is made for the final layout. Without a document the bars and panels are still placed.
void MapEditor::on_resize() {
  if (m_doc.has_document()) update_scroll_bars();
  layout_status_bar();
  place_start_panel();
  place_tool_panel();
  if (m_doc.has_document()) rebuild_map();
}

// Adds the document's part to what describe_view fills in. The database pointers may be null, and
// terrain is null without a document, so code that draws must test them.
void MapEditor::describe_map(MapViewInfo& info) {
  describe_view(info);
  // Finds column pointers that have gone stale, by a changed number of columns or a first column
  // whose buffer has moved. The size test comes first, so m_terrain[0] is read only when that
  // column exists.
  if (m_columns.size() != m_doc.m_terrain.size() ||
      (!m_columns.empty() && m_columns[0] != m_doc.m_terrain[0].data()))
    refresh_columns();
  info.terrain = m_doc.has_document() ? m_columns.data() : nullptr;
  info.width = m_doc.m_map_width;
  info.height = m_doc.m_map_height;
  info.h_wrap = m_doc.m_h_wrap;
  info.v_wrap = m_doc.m_v_wrap;
  info.unit_database = m_doc.m_unit_db.get();
  info.terrain_database = m_doc.m_terr_db.get();
}

void MapEditor::set_bottom_margin(int height) { g_map_bands.bottom_band_height = height; }
void MapEditor::set_left_margin(int) {}

// Paints a rectangle of squares into the memory bitmap. It first sorts the visible squares by
// terrain number, then draws each group with one brush or strip, adding the layers and the unit to
// each square as it goes.
void MapEditor::draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info,
                             plat::Rect& dirty) {
  // When the area can be copied from what is already there, nothing needs drawing.
  if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
  int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
  map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
  if (!info.terrain || !m_doc.m_terr_db) return;
  const int s = info.square_size, base = std::max(1, info.base_square_size);
  // The strips of this zoom level hold cells of the square size itself.
  const CategoryStrips& strips = m_category_strips[zoom_index(s)];
  // At or below the pixel limit a square is filled with its category's colour and no terrain
  // picture is used.
  const bool flat = s <= info.pixel_limit;
  struct Spot {
    MapLoc square;
    int x, y;
  };
  // One pass per terrain number, in the order the column walk meets them, so
  // that each strip or brush is selected once.
  std::vector<uint16_t> numbers;
  std::vector<std::vector<Spot>> passes;
  std::map<uint16_t, std::size_t> pass_of;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      // The pixel position comes from the unwrapped column and row, while sx and sy are wrapped
      // for the lookup. On a map 50 wide that wraps, column 51 shows the terrain of column 1 but
      // is painted to the right of column 49. Without wrap, squares past the edge are skipped.
      const int px = x + c * s, py = y + r * s;
      if (px >= aw || py >= ah) continue;
      int sx = from.x + c, sy = from.y + r;
      if (sx >= info.width) {
        if (!info.h_wrap) continue;
        sx %= info.width;
      }
      if (sy >= info.height) {
        if (!info.v_wrap) continue;
        sy %= info.height;
      }
      const uint16_t t = info.terrain[sx][sy];
      // The value offered is the index the next pass will have, so numbers and passes must grow
      // together. A number seen before keeps its index, and the square joins that pass.
      auto [it, added] = pass_of.try_emplace(t, passes.size());
      if (added) {
        numbers.push_back(t);
        passes.emplace_back();
      }
      passes[it->second].push_back({MapLoc(sx, sy), px, py});
    }
  Hdc source = plat::create_compatible_dc(memory_dc);
  plat::Hgdi old_source = nullptr;
  for (std::size_t p = 0; p < numbers.size(); ++p) {
    const uint16_t t = numbers[p];
    const TerrainCategory* c = m_doc.m_terr_db->category_of_terrain(t);
    plat::Hgdi brush = nullptr, strip = nullptr;
    int offset = -1, cell = s;
    if (flat && c) {
      brush = plat::create_solid_brush(plat::rgb(c->red, c->green, c->blue));
    } else {
      if (c) {
        // A strip holds its pictures side by side, so the offset is the picture's place times the
        // square size. With icon_base 200 and 32-pixel squares, terrain 203 starts at 96. A number
        // below icon_base gives a negative offset and falls through to the blank picture.
        offset = c->id == CAT_BLANK ? 0 : (static_cast<int>(t) - c->icon_base) * s;
        auto found = strips.find(c->id);
        if (found != strips.end()) strip = found->second;
      }
      if (offset < 0 || !plat::is_bitmap(strip)) {
        // The blank picture is kept at the base size.
        strip = info.blank_terrain_image;
        offset = 0;
        cell = base;
      }
      if (plat::is_bitmap(strip)) {
        plat::Hgdi previous = plat::select_object(source, strip);
        // The first select returns the bitmap the context was created with. It is kept so that it
        // can be put back before the context is deleted; later selects return strips, which are
        // not needed.
        if (!old_source) old_source = previous;
      } else {
        strip = nullptr;
      }
    }
    for (const Spot& spot : passes[p]) {
      if (brush) {
        plat::fill_rect(memory_dc, plat::Rect{spot.x, spot.y, spot.x + s, spot.y + s}, brush);
      } else if (strip && cell == s) {
        // A strip made for this zoom level is copied pixel for pixel. The blank picture has the
        // base size and must be stretched, unless the two sizes are equal.
        plat::bit_blt(memory_dc, spot.x, spot.y, s, s, source, offset, 0, plat::SRCCOPY);
      } else if (strip) {
        const int mode = plat::set_stretch_blt_mode(memory_dc, plat::COLORONCOLOR);
        plat::stretch_blt(memory_dc, spot.x, spot.y, s, s, source, offset, 0, cell, cell, plat::SRCCOPY);
        // The stretch mode belongs to the caller's context, so it is put back after each use.
        plat::set_stretch_blt_mode(memory_dc, mode);
      }
      // Each terrain picture covers just its own cell, so a later pass does not paint over layers
      // and units drawn in an earlier one.
      draw_square_layers(spot.square, spot.x, spot.y, memory_dc, memory_dc, true, info);
      if (m_doc.square_flag(spot.square) & 0x80) draw_top_unit(spot.square, spot.x, spot.y, memory_dc, memory_dc, info);
    }
    // The brush was made for this pass and is freed here. The strips belong to the editor and are
    // left alone.
    if (brush) plat::delete_object(brush);
  }
  if (old_source) plat::select_object(source, old_source);
  plat::delete_dc(source);
}

// The order of the calls is the stacking order: the resource lies lowest, then roads, mines,
// wasteland, the CTF and KOTH icons, and the area marks on top.
void MapEditor::draw_square_layers(MapLoc square, int x, int y, Hdc reference, Hdc target, bool scale,
                                   const MapViewInfo& info) {
  const int32_t key = square.key();
  if (m_doc.m_resources.count(key)) draw_masked_icon(m_resource_image, x, y, reference, target, scale, info);
  if (m_doc.m_roads.count(key))
    draw_square_links(square, editor_has_road, editor_step, &m_doc, x, y, reference, target, scale, info);
  if (m_doc.m_mines.count(key)) draw_masked_icon(m_mine_image, x, y, reference, target, scale, info);
  if (m_doc.m_wasteland.count(key)) draw_masked_icon(m_wasteland_image, x, y, reference, target, scale, info);
  if (m_doc.m_ctf_spawns.count(key)) draw_masked_icon(m_ctf_image, x, y, reference, target, scale, info);
  if (m_doc.m_koth_squares.count(key)) draw_masked_icon(m_koth_image, x, y, reference, target, scale, info);
  // Draws the ring of a selected area on one square, and nothing if the area is hidden, invalid or
  // does not contain the square. The upper left corner is tested first, so an area of a single
  // square gets the first colour.
  auto mark = [&](bool shown, MapLoc ul, MapLoc lr, plat::ColorRef first, plat::ColorRef last, plat::ColorRef mid) {
    if (!shown || !m_doc.area_is_valid(ul, lr) || !m_doc.area_contains(square, ul, lr)) return;
    const plat::ColorRef colour = square == ul ? first : square == lr ? last : mid;
    const int s = info.square_size;
    plat::Hgdi pen = plat::create_pen(plat::PS_SOLID, 4, colour);
    plat::Hgdi old_pen = plat::select_object(target, pen);
    // The null brush leaves the inside open, so the square shows through the ring.
    plat::Hgdi old_brush = plat::select_object(target, plat::stock_object(plat::NULL_BRUSH));
    // The ring fills the middle half of the square: with 32-pixel squares it runs from 8 to 24
    // both ways.
    plat::ellipse(target, x + s / 4, y + s / 4, x + 3 * s / 4, y + 3 * s / 4);
    plat::select_object(target, old_brush);
    // The pen must be out of the context before it can be deleted.
    plat::select_object(target, old_pen);
    plat::delete_object(pen);
  };
  mark(m_doc.m_show_terrain_area, m_doc.m_terrain_area_upper_left, m_doc.m_terrain_area_lower_right,
       plat::rgb(48, 0, 0), plat::rgb(255, 0, 0), plat::rgb(128, 0, 0));
  mark(m_doc.m_show_unit_area, m_doc.m_unit_area_upper_left, m_doc.m_unit_area_lower_right, plat::rgb(48, 0, 48),
       plat::rgb(255, 0, 255), plat::rgb(128, 0, 172));
}

// Draws one unit per square, the first found going from orbital down to sub-ground, so a unit in
// orbit hides one on the ground. The terrain view shows no units.
void MapEditor::draw_top_unit(MapLoc square, int x, int y, Hdc reference, Hdc target, const MapViewInfo& info) {
  if (info.display_view == SCR_VW_TER) return;
  const EditorUnit* unit = nullptr;
  for (int level : {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND})
    if (!unit) unit = m_doc.find_square_unit(square, level);
  if (!unit) return;
  const int z = zoom_index(info.square_size);
  if (!m_unit_master[z]) return;
  UnitIconKey key;
  key.type = unit->m_type;
  key.owner = unit->m_owner;
  key.marker_a = unit->m_flag_a;
  key.marker_b = unit->m_flag_b;
  key.efficiency = unit->m_efficiency;
  key.flags = (unit->m_cargo.empty() ? 0 : int{ICON_LOADED}) | (unit->m_level <= 1 ? int{ICON_REENTERING} : 0);
  draw_unit_image(key, x, y, reference, target, m_unit_master[z], info.square_size, false,
                  colour_of(m_doc.m_primary_colours, unit->m_owner), colour_of(m_doc.m_secondary_colours, unit->m_owner),
                  info.display_view, m_icon_sets, info);
}

// Drawn over the finished squares: the cursor first, and only in the shown half of its blink, then
// the labels, so that text stays readable above it.
void MapEditor::draw_orders(Hdc dc, MapViewInfo& info, int x0, int y0, int, int) {
  if (m_cursor_phase) draw_cursor_image_at(dc, info, m_cursor, x0, y0);
  if (!m_show_labels) return;
  for (const auto& [key, text] : m_doc.m_labels) {
    const MapLoc s = MapLoc::from_key(key);
    // Without wrap, a label left of or above the scroll position is out of view. With wrap it can
    // still come into view at the opposite edge, so it is not skipped.
    if ((!info.h_wrap && s.x < info.scroll_x) || (!info.v_wrap && s.y < info.scroll_y)) continue;
    int x = 0, y = 0;
    square_to_map_offset(s, x, y, info);
    draw_text_box(dc, nullptr, text.c_str(), x + x0, y + y0, plat::rgb(0, 0, 0), plat::rgb(255, 255, 255));
  }
}

// Shows the brush size, for instance "3 x 3", and must draw the background and frame as well,
// since the pane is owner-drawn.
void MapEditor::draw_turn_pane(const plat::DrawItemStruct* item) {
  if (!item || !item->hdc) return;
  plat::Rect r = item->rc_item;
  plat::Hgdi white = plat::create_solid_brush(plat::rgb(255, 255, 255));
  plat::fill_rect(item->hdc, r, white);
  plat::delete_object(white);
  // A 2-pixel frame: dark top and left, darker bottom and right.
  auto band = [&](plat::Rect edge, plat::ColorRef colour) {
    plat::Hgdi brush = plat::create_solid_brush(colour);
    plat::fill_rect(item->hdc, edge, brush);
    plat::delete_object(brush);
  };
  band({r.left, r.top, r.right, r.top + 2}, plat::rgb(12, 12, 12));
  band({r.left, r.top, r.left + 2, r.bottom}, plat::rgb(12, 12, 12));
  // Drawn after the top and left bands, so the darker shade takes the corners where the bands
  // overlap.
  band({r.left, r.bottom - 2, r.right, r.bottom}, plat::rgb(4, 4, 4));
  band({r.right - 2, r.top, r.right, r.bottom}, plat::rgb(4, 4, 4));
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", m_doc.m_brush_size, m_doc.m_brush_size);
  plat::set_bk_color(item->hdc, plat::rgb(255, 255, 255));
  plat::draw_text(item->hdc, text, r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

// The armed tool's picture, made at the image size and stretched over the pane.
void MapEditor::draw_picture_pane(const plat::DrawItemStruct* item) {
  // Picks one picture when several selections are set: a player's unit, then a neutral unit, then
  // terrain, then a layer tool. A neutral unit has owner -1, which leads to the neutral colours.
  // Among layer tools wasteland comes last, as the one left once the other five are ruled out.
  const int player_entry = m_doc.m_selected_player_unit, neutral_entry = m_doc.m_selected_neutral_unit;
  const auto& t = m_doc.m_layer_tools;
  if (!m_doc.m_unit_db)
    draw_tool_picture(item, PICTURE_NONE, -1, -1, false);  // plain grey without a unit database
  else if (player_entry >= 0 || neutral_entry >= 0)
    draw_tool_picture(item, PICTURE_UNIT, player_entry >= 0 ? player_entry : neutral_entry,
                      player_entry >= 0 ? m_doc.m_current_player : -1, true);
  else if (m_doc.m_selected_terrain >= 0)
    draw_tool_picture(item, PICTURE_TERRAIN, m_doc.m_selected_terrain, -1, true);
  else if (m_doc.layer_tool_armed())
    draw_tool_picture(item, PICTURE_LAYER,
                      t[TOOL_RESOURCE] ? TOOL_RESOURCE
                      : t[TOOL_CTF]    ? TOOL_CTF
                      : t[TOOL_ROAD]   ? TOOL_ROAD
                      : t[TOOL_KOTH]   ? TOOL_KOTH
                      : t[TOOL_MINE]   ? TOOL_MINE
                                       : TOOL_WASTELAND,
                      -1, true);
  else
    draw_tool_picture(item, PICTURE_NONE, -1, -1, false);
}

// The meaning of entry depends on kind: an index into the unit types, into the terrain categories,
// or a layer tool. An entry out of range leaves plain grey without a frame.
void MapEditor::draw_tool_picture(const plat::DrawItemStruct* item, ToolPicture kind, int entry, int owner,
                                  bool selected) {
  if (!item || !item->hdc) return;
  // At least 1, so that the bitmap has a valid size even when no base size has been set.
  const int size = std::max(1, m_base_square_size);
  plat::Hgdi picture = plat::create_bitmap(size, size);
  Hdc mem = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(mem, picture);
  auto fill = [&](plat::ColorRef colour) {
    plat::Hgdi brush = plat::create_solid_brush(colour);
    plat::fill_rect(mem, {0, 0, size, size}, brush);
    plat::delete_object(brush);
  };
  fill(plat::rgb(128, 128, 128));
  bool framed = false;
  MapViewInfo info;
  describe_map(info);
  // describe_map fills in the size of the current zoom, but this picture is made at the base size,
  // so the value is replaced before anything is drawn with it.
  info.square_size = size;
  if (kind == PICTURE_UNIT) {
    if (m_doc.m_unit_db && entry >= 0 && entry < static_cast<int>(m_doc.m_unit_db->types.size())) {
      UnitIconKey key;
      // entry is a position in the type list, while the icon is looked up by the type's own id.
      key.type = m_doc.m_unit_db->types[static_cast<std::size_t>(entry)]->basic_id;
      key.owner = owner;
      key.efficiency = 100;
      const int z = zoom_index(size);
      if (m_unit_master[z])
        draw_unit_image(key, 0, 0, mem, mem, m_unit_master[z], size, false, colour_of(m_doc.m_primary_colours, owner),
                        colour_of(m_doc.m_secondary_colours, owner), SCR_VW_GRND, m_icon_sets, info);
      framed = true;
    }
  } else if (kind == PICTURE_TERRAIN && entry >= 0 &&
             entry < static_cast<int>(m_doc.m_terrain_categories.size())) {
    const TerrainCategory* c = m_doc.m_terrain_categories[static_cast<std::size_t>(entry)];
    const CategoryStrips& strips = m_category_strips[zoom_index(size)];
    auto it = strips.find(c->id);
    if (it != strips.end() && it->second) {
      Hdc strip = plat::create_compatible_dc();
      plat::Hgdi old_strip = plat::select_object(strip, it->second);
      // Copies the first picture of the strip to stand for the whole category. A category without
      // a strip keeps the grey fill but still gets its frame.
      plat::bit_blt(mem, 0, 0, size, size, strip, 0, 0, plat::SRCCOPY);
      plat::select_object(strip, old_strip);
      plat::delete_dc(strip);
    }
    framed = true;
  } else if (kind == PICTURE_LAYER && entry >= 0 && entry < 6) {
    fill(plat::rgb(168, 168, 168));
    // Indexed by the TOOL_ value that draw_picture_pane passes as entry, so the order here must
    // match those values.
    const plat::Hgdi images[6] = {m_resource_image, m_mine_image, m_road_images,
                                  m_wasteland_image, m_ctf_image, m_koth_image};
    draw_masked_icon(images[entry], 0, 0, mem, mem, true, info);
    framed = true;
  }
  if (framed) {
    plat::Hgdi pen = plat::create_pen(plat::PS_SOLID, 4, get_color_property(selected ? PROP_276 : PROP_277));
    draw_3d_frame(0, 0, size - 1, size - 1, pen, pen, mem);
    plat::delete_object(pen);
  }
  // The bitmap is taken out of this context before painting, because GDI allows a bitmap in only
  // one device context at a time.
  plat::select_object(mem, old);
  plat::delete_dc(mem);
  paint_stretched_image(picture, item->hwnd_item, item->hdc);
  plat::delete_object(picture);
}

// ---- mouse

void MapEditor::show_location(MapLoc square) {
  // The cursor is moved, and its square redrawn, only when the square differs; the status text,
  // such as "Location [ 12, 7 ]", is shown either way.
  if (square != m_cursor) set_cursor_square(square);
  char text[64];
  std::snprintf(text, sizeof text, "%s [ %d, %d ]", "Location", square.x, square.y);
  show_status(text, false);
}

// The base class moves the cursor, and the new square is then redrawn to show it. Without a
// document just the position changes.
void MapEditor::set_cursor_square(MapLoc square) {
  MapView::set_cursor_square(square);
  if (m_doc.has_document()) redraw_square(square);
}

// The capture keeps mouse messages coming when the pointer leaves the window. m_dragging stays
// false here and is set by hover_square, so movement straight after the press does not paint yet.
int MapEditor::on_left_down(Hwnd w, WParam, LParam lp) {
  const plat::Point p = point_of(lp);
  m_dragging = false;
  plat::kill_timer(g_main_window, TIMER_DRAG_TIP);
  plat::set_capture(w);
  if (!m_doc.has_document()) return 0;
  MapLoc square;
  if (m_picking_terrain_upper_left || m_picking_terrain_lower_right || m_picking_unit_upper_left ||
      m_picking_unit_lower_right) {
    // While a corner is being picked, a press sets the corner and does not start the hold timer,
    // so no tool is applied. A press off the map leaves the pick waiting.
    if (square_at_point(p.x, p.y, square)) pick_corner(square);
    return 0;
  }
  start_hold_timer(p.x, p.y);
  return 0;
}

// Ends a pick started from the tool panel. g_swallow_release marks the button release that is
// still to come for this press. If both corners are being picked, the upper left one gets the
// square.
bool MapEditor::pick_corner(MapLoc square) {
  g_swallow_release = true;
  if (m_picking_terrain_upper_left || m_picking_terrain_lower_right) {
    const bool upper = m_picking_terrain_upper_left;
    (upper ? m_doc.m_terrain_area_upper_left : m_doc.m_terrain_area_lower_right) = square;
    show_status(upper ? "Upper Left Corner Of Terrain Select Area Picked"
                      : "Lower Right Corner Of Terrain Select Area Picked",
                false);
    // The rings are visible only while the area is shown, so otherwise no rebuild is needed.
    if (m_doc.m_show_terrain_area) rebuild_map();
  }
  if (m_picking_unit_upper_left || m_picking_unit_lower_right) {
    const bool upper = m_picking_unit_upper_left;
    (upper ? m_doc.m_unit_area_upper_left : m_doc.m_unit_area_lower_right) = square;
    show_status(upper ? "Upper Left Corner Of Unit Select Area Picked" : "Lower Right Corner Of Unit Select Area Picked",
                false);
    if (m_doc.m_show_unit_area) rebuild_map();
  }
  // The pick ends here for all four corners, before the buttons and the corner display are brought
  // up to date.
  m_picking_terrain_upper_left = m_picking_terrain_lower_right = false;
  m_picking_unit_upper_left = m_picking_unit_lower_right = false;
  release_pick_buttons();
  show_area_corners();
  return true;
}

int MapEditor::on_left_double_click(Hwnd, WParam, LParam lp) {
  const plat::Point p = point_of(lp);
  MapLoc square;
  if (!m_doc.has_document() || !square_at_point(p.x, p.y, square)) return 0;
  // Done first because it makes this square the m_popup_square. Units then take precedence over a
  // resource, and a square with neither opens the label dialog.
  select_square(square);
  if (m_doc.square_flag(square) & 0x80)
    edit_square_units();
  else if (m_doc.m_resources.count(square.key()))
    edit_resource();
  else
    edit_label();
  return 0;
}

int MapEditor::on_left_up(Hwnd, WParam, LParam lp) {
  plat::release_capture();
  const plat::Point p = point_of(lp);
  on_pointer_released(p.x, p.y);
  return 0;
}

// Ends a drag of either button before anything new starts. open_square_menu sets m_right_drag
// again if a layer tool turns this press into erasing.
int MapEditor::on_right_down(Hwnd, WParam, LParam lp) {
  m_dragging = false;
  m_right_drag = false;
  plat::release_capture();
  const plat::Point p = point_of(lp);
  MapLoc square;
  if (m_doc.has_document() && square_at_point(p.x, p.y, square)) open_square_menu(square, p);
  return 0;
}

int MapEditor::on_right_up(Hwnd, WParam, LParam) {
  m_right_drag = false;
  return 0;
}

int MapEditor::on_middle_down(Hwnd, WParam, LParam) {
  toggle_wheel_axis();
  return 0;
}

// Continues a drag: the left button applies the armed tool and the right one erases layers, or
// either moves the cursor when no such tool is armed. Leaving the map ends the drag, and coming
// back does not resume it.
int MapEditor::on_mouse_move(Hwnd, WParam, LParam lp) {
  const plat::Point p = point_of(lp);
  note_pointer_position(p.x, p.y);
  if (!m_doc.has_document()) return 0;
  MapLoc square;
  const bool over = square_at_point(p.x, p.y, square);
  if (m_dragging) {
    if (!over) {
      m_dragging = false;
      plat::release_capture();
    } else if (!m_doc.tool_armed()) {
      show_location(square);
    } else {
      // Passes false, where activate_square passes true for the square on which the stroke began.
      m_doc.apply_tool(square, false);
    }
  } else if (m_right_drag) {
    if (!over) {
      m_right_drag = false;
      plat::release_capture();
    } else if (!m_doc.layer_tool_armed()) {
      show_location(square);
    } else {
      m_doc.erase_layers(square);
    }
  }
  // Moving over the map takes the focus back from the panels, so keys go to the main window again.
  // Without a document this point is not reached, and the start panel keeps its focus.
  if (g_main_window) plat::set_focus(g_main_window);
  return 0;
}

int MapEditor::on_timer(Hwnd, WParam wp, LParam) {
  if (wp == TIMER_CURSOR_BLINK) toggle_cursor();
  if (wp == TIMER_LEFT_HOLD) on_hold_timer();
  return 0;
}

int MapEditor::on_mouse_wheel(Hwnd, unsigned, WParam wp, LParam) {
  // The high word is signed and counts 120 per wheel notch: -240 gives -2, and a turn of less than
  // 120 gives 0.
  wheel_scroll(static_cast<int16_t>(plat::high_word(wp)) / 120);
  return 0;
}

// Starts the drag that on_mouse_move carries on, and handles the first square itself.
void MapEditor::hover_square(MapLoc square) {
  m_dragging = true;
  activate_square(square);
}

void MapEditor::activate_square(MapLoc square) {
  if (!m_doc.tool_armed())
    show_location(square);
  else
    m_doc.apply_tool(square, true);
}

void MapEditor::select_square(MapLoc square) {
  MapView::select_square(square);
  show_location(square);
  // Remembered for the square commands, which on_command runs without being told a square.
  m_popup_square = square;
}

// Combinations are tested before single contents; the other way round, a square with units and a
// label would stop at the units menu. The results are row numbers of kPopups.
int MapEditor::popup_menu_index(bool resource, bool units, bool label) const {
  if (resource && units && label) return 6;
  if (resource && units) return 3;
  if (units && label) return 4;
  if (resource && label) return 5;
  if (resource) return 0;
  if (units) return 1;
  if (label) return 2;
  return 7;
}

// With a layer tool armed the right button erases, and m_right_drag stays set so that
// on_mouse_move goes on erasing. Otherwise the flag is dropped before the menu opens, so movement
// afterwards does not count as a drag.
void MapEditor::open_square_menu(MapLoc square, plat::Point client_point) {
  m_right_drag = true;
  if (m_doc.layer_tool_armed()) {
    m_doc.erase_layers(square);
    return;
  }
  m_right_drag = false;
  bool units = false;
  // Looks through the units of each level, so a unit at a single level is enough to offer the unit
  // commands.
  for (const auto& map : m_doc.m_units_by_level) units = units || map.count(square.key());
  const int index =
      popup_menu_index(m_doc.m_resources.count(square.key()) != 0, units, m_doc.m_labels.count(square.key()) != 0);
  // Set before the menu opens, because the chosen command reads it.
  m_popup_square = square;
  const plat::Point screen = plat::client_to_screen(g_main_window, client_point);
  plat::Hmenu popup = plat::sub_menu(m_popup_menus, index);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message.
  // Closing the menu without a choice gives 0, and nothing runs.
  const int chosen = plat::track_popup_menu(popup, plat::TPM_RIGHTBUTTON | plat::TPM_RETURNCMD, screen.x, screen.y,
                                            g_main_window);
  if (chosen > 0) on_command(g_main_window, static_cast<WParam>(chosen), 0);
}
