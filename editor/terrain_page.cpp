/*
 * Runs the terrain side of the editor's tool panel: the terrain and unit palettes, the map layer
 * buttons, the placement level, the brush size and the choice of unit database. Commands arrive in
 * terrain_page_command, which changes the tool state in m_doc and then invalidates the buttons;
 * draw_page_item later paints them from that same state, so the buttons hold no selection of their
 * own. Palettes show eight entries at a time, and an entry's index is the palette's scroll
 * position plus the button's number. Arming a tool first disarms the others through
 * clear_tool_selection.
 */
#include "editor/terrain_page.h"

#include <cstdio>

#include "editor/map_editor.h"
#include "editor/tool_panel.h"
#include "platform/core/files.h"
#include "platform/gui/controls.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// Layer buttons in the order of the document's layer tools, with their names.
struct LayerButton {
  int control;
  // Index into m_doc.m_layer_tools, which holds whether the layer is armed.
  int tool;
  const char* name;
};
constexpr LayerButton kLayerButtons[] = {
    {IDC_TP_LAYER_RESOURCES, TOOL_RESOURCE, "Resources"},
    {IDC_TP_LAYER_MINES, TOOL_MINE, "Mines"},
    {IDC_TP_LAYER_ROADS, TOOL_ROAD, "Roads"},
    {IDC_TP_LAYER_WASTELAND, TOOL_WASTELAND, "Wasteland"},
    {IDC_TP_LAYER_CTF, TOOL_CTF, "Ctf Spawn Points"},
    {IDC_TP_LAYER_KOTH, TOOL_KOTH, "King of the Hill Regions"},
};

// One placement level with its two buttons, one among the neutral units and one among the
// player's. Both set the same m_current_level, so they are captioned and selected as a pair.
struct LevelButton {
  int neutral, player, level;
  const char* text;
  const char* status;
};
constexpr LevelButton kLevelButtons[] = {
    {IDC_TP_LEVEL_SUB, IDC_TP_P_LEVEL_SUB, LEVEL_SUB_GROUND, "Sub", "Sub level placement"},
    {IDC_TP_LEVEL_GROUND, IDC_TP_P_LEVEL_GROUND, LEVEL_GROUND, "Grnd", "Ground level placement"},
    {IDC_TP_LEVEL_AIR, IDC_TP_P_LEVEL_AIR, LEVEL_OVERFLIGHT, "Air", "Air level placement"},
    {IDC_TP_LEVEL_ORBIT, IDC_TP_P_LEVEL_ORBIT, LEVEL_ORBITAL, "Orb", "Orbital level placement"},
};

// True while the program itself fills the resource field, so that the EN_CHANGE this causes is not
// taken for typing and saved as a setting.
bool g_resource_guard = false;

}  // namespace

std::string brush_size_row(int size) {
  char text[64];
  // A size of 3 gives "Brush Size : 3 x 3".
  std::snprintf(text, sizeof text, "%s : %d x %d", "Brush Size", size, size);
  return text;
}

int placement_level_of(const UnitType* type) {
  // Ground stands in for a missing type as well as for types that are neither orbital nor sub
  // level. The air level is never returned, so it has to be picked by its button.
  if (!type) return LEVEL_GROUND;
  if (type->is_orbital()) return LEVEL_ORBITAL;
  if (type->is_sub_level()) return LEVEL_SUB_GROUND;
  return LEVEL_GROUND;
}

void set_tool_panel_captions(Hwnd d) {
  static const std::pair<int, const char*> texts[] = {
      {IDC_TP_HIDE, "Hide"}, {IDC_TP_TERRAIN_DB_LABEL, "Terrain Database"}, {IDC_TP_UNIT_DB_LABEL, "Unit Database"},
      {IDC_TP_SET_UNIT_DB, "(set unit database)"}, {IDC_TP_TERRAIN_GROUP, "Terrain"}, {IDC_TP_NEUTRALS, "Neutrals"},
      {IDC_TP_RESOURCE_LABEL, "Resource Def:"}, {IDC_TP_PLAYERS_GROUP, "Player Positions"}, {IDC_TP_ADD, "Add"},
      {IDC_TP_REMOVE, "Remove"}, {IDC_TP_SWITCH, "Switch"}, {IDC_TP_CURRENT_LABEL, "Current:"},
      {IDC_TP_ALLOWED_GROUP, "Allowable Builds"}, {IDC_TP_COLOURS, "Colors"}, {IDC_TP_BP_LABEL, "BP:"},
      {IDC_TP_CS_LABEL, "CS:"}, {IDC_TP_DESCRIPTION, "Description"}, {IDC_TP_ALLIANCES, "Alliances"},
      {IDC_TB_GROUP, "Terrain Box"}, {IDC_TB_WHOLE, "Whole Map"}, {IDC_TB_UL_GROUP, "Upper Left"},
      {IDC_TB_LR_GROUP, "Lower Right"}, {IDC_TB_UL_X_LABEL, "X:"}, {IDC_TB_UL_Y_LABEL, "Y:"},
      {IDC_TB_LR_X_LABEL, "X:"}, {IDC_TB_LR_Y_LABEL, "Y:"}, {IDC_TB_UL_PICK, "From Map"},
      {IDC_TB_LR_PICK, "From Map"}, {IDC_TB_SHOW, "Show"}, {IDC_TB_ACTIONS, "Map Area Actions"},
      {IDC_TB_INCLUDE_UNITS, "Include Units"}, {IDC_TB_COPY, "Copy Area"}, {IDC_TB_PASTE, "Paste Area"},
      {IDC_TB_HFLIP, "Horz.-Flip"}, {IDC_TB_VFLIP, "Vert.-Flip"}, {IDC_TB_ROTATE_CW, "Rotate -90"},
      {IDC_TB_ROTATE_CCW, "Rotate +90"}, {IDC_TB_CLEAR, "Clear To Type"}, {IDC_UB_GROUP, "Units Box"},
      {IDC_UB_WHOLE, "Whole Map"}, {IDC_UB_UL_GROUP, "Upper Left"}, {IDC_UB_LR_GROUP, "Lower Right"},
      {IDC_UB_UL_X_LABEL, "X:"}, {IDC_UB_UL_Y_LABEL, "Y:"}, {IDC_UB_LR_X_LABEL, "X:"}, {IDC_UB_LR_Y_LABEL, "Y:"},
      {IDC_UB_UL_PICK, "From Map"}, {IDC_UB_LR_PICK, "From Map"}, {IDC_UB_SHOW, "Show"},
      {IDC_UB_ACTIONS, "Unit Area Actions"}, {IDC_UB_INCLUDE_TERRAIN, "Include Terrain"}, {IDC_UB_COPY, "Copy"},
      {IDC_UB_PASTE, "Paste"}, {IDC_UB_HFLIP, "Horz.-Flip"}, {IDC_UB_VFLIP, "Vert.-Flip"},
      {IDC_UB_ROTATE_CW, "Rotate -90"}, {IDC_UB_ROTATE_CCW, "Roate +90"}, {IDC_UB_GROUP_LIST, "Unit Group"},
      {IDC_UB_CLEAR, "Clear Units"}};
  for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
  // The level captions come from kLevelButtons, which keeps the neutral and the player button of a
  // level alike.
  for (const LevelButton& b : kLevelButtons) {
    set_dialog_item_text(d, b.neutral, b.text);
    set_dialog_item_text(d, b.player, b.text);
  }
}

void MapEditor::set_tool_panel_texts() {
  Hwnd d = m_tool_panel;
  set_tool_panel_captions(d);
  // The guard must enclose the whole write, since an edit control sends EN_CHANGE while its text
  // is being set.
  g_resource_guard = true;
  set_dialog_item_int(d, IDC_TP_RESOURCE, m_doc.m_default_resource);
  g_resource_guard = false;
}

void MapEditor::fill_brush_sizes() {
  Hwnd list = dialog_item(m_tool_panel, IDC_TP_BRUSH);
  combo_reset(list);
  // Only odd sizes are offered: 1, 3, 5 and so on up to kMaxBrushSize. The size travels as item
  // data, so terrain_page_command need not work it out from the row number or the text.
  for (int size = 1; size <= kMaxBrushSize; size += 2) {
    const int row = combo_add_string(list, brush_size_row(size));
    combo_set_item_data(list, row, size);
  }
  combo_set_cur_sel(list, 0);
  // Selecting a row from code sends no CBN_SELCHANGE, so the document's size is set by hand to
  // match row 0.
  m_doc.m_brush_size = 1;
}

void MapEditor::repaint_palettes() {
  if (!m_tool_panel) return;
  // Each palette's eight buttons must have consecutive control ids, counted from its first one.
  for (int k = 0; k < 8; ++k)
    for (int first : {IDC_TP_TERRAIN_FIRST, IDC_TP_NEUTRAL_FIRST, IDC_TP_PLAYER_FIRST})
      invalidate(dialog_item(m_tool_panel, first + k), nullptr, true);
  for (const LayerButton& b : kLayerButtons) invalidate(dialog_item(m_tool_panel, b.control), nullptr, true);
  if (status_bar()) invalidate(status_bar(), nullptr, true);
}

void MapEditor::clear_tool_selection() {
  // The state changes before the repaint, because the buttons are drawn from m_doc.
  m_doc.disarm_tools();
  repaint_palettes();
}

void MapEditor::show_current_level() {
  if (!m_tool_panel) return;
  for (const LevelButton& b : kLevelButtons) {
    // A current level that is none of the four in the table selects the ground buttons, so the
    // groups always show a level.
    const bool on = b.level == m_doc.m_current_level ||
                    (b.level == LEVEL_GROUND && m_doc.m_current_level != LEVEL_ORBITAL &&
                     m_doc.m_current_level != LEVEL_OVERFLIGHT && m_doc.m_current_level != LEVEL_SUB_GROUND);
    if (on) {
      select_button_in_group(m_tool_panel, b.neutral);
      select_button_in_group(m_tool_panel, b.player);
    }
  }
}

void MapEditor::refresh_terrain_palette() {
  // With no terrain database there is nothing to pick, so the right panel is narrowed to its
  // hidden width and the window laid out again.
  if (!m_doc.m_terr_db) {
    g_map_bands.right_panel_width = kToolPanelHidden;
    on_resize();
    return;
  }
  if (!m_tool_panel) return;
  set_dialog_item_text(m_tool_panel, IDC_TP_TERRAIN_DB, m_doc.m_terr_db->db_name ? m_doc.m_terr_db->db_name : "");
  // Selection and scroll position are indexes into the category list, so both start afresh when
  // the list may have changed.
  m_doc.m_selected_terrain = -1;
  m_terrain_palette_scroll = 0;
  ScrollInfo info;
  info.min = 0;
  info.max = std::max(0, static_cast<int>(m_doc.m_terr_db->categories.size()) - 3);
  info.page = 8;
  info.pos = 0;
  scroll_set_info(dialog_item(m_tool_panel, IDC_TP_TERRAIN_SCROLL), info);
  m_doc.set_terrain_area_to_map();
  Hwnd types = dialog_item(m_tool_panel, IDC_TB_TYPES);
  combo_reset(types);
  for (const TerrainCategory* c : m_doc.m_terrain_categories) {
    const int row = combo_add_string(types, c->name ? c->name : "");
    // The row carries the category's id, which need not equal its place in the list.
    combo_set_item_data(types, row, c->id);
  }
  if (combo_count(types) > 0) combo_set_cur_sel(types, 0);
  m_doc.set_unit_area_to_map();
  show_area_corners();
  repaint_palettes();
}

// A palette button: arm or disarm the entry it shows.
void MapEditor::arm_palette_entry(int palette, int k) {
  // Palette 0 is terrain, 1 the neutral units and 2 the player's units. The pointer lets the rest
  // of the method treat the three alike.
  int* selection = palette == 0   ? &m_doc.m_selected_terrain
                   : palette == 1 ? &m_doc.m_selected_neutral_unit
                                  : &m_doc.m_selected_player_unit;
  const int scroll = palette == 0 ? m_terrain_palette_scroll
                     : palette == 1 ? m_neutral_palette_scroll
                                    : m_player_palette_scroll;
  // With the palette scrolled to 5, button 2 means entry 7. In a list of 7 entries that is one
  // past the end, and the click does nothing.
  const int index = scroll + k;
  const int length = palette == 0 ? static_cast<int>(m_doc.m_terrain_categories.size())
                     : m_doc.m_unit_db ? static_cast<int>(m_doc.m_unit_db->types.size())
                                       : 0;
  if (index < 0 || index >= length) return;
  // Read before clear_tool_selection, which drops the old selection. A second click on the armed
  // entry therefore only disarms it, while a click on another entry moves the selection there.
  const bool same = *selection == index;
  clear_tool_selection();
  if (!same) *selection = index;
  const char* word = same ? "Unselected" : "Selected";
  char text[256];
  if (palette == 0) {
    const TerrainCategory* c = m_doc.m_terrain_categories[static_cast<std::size_t>(index)];
    std::snprintf(text, sizeof text, "%s %s", c->name ? c->name : "", word);
  } else {
    const UnitType* type = m_doc.m_unit_db->types[static_cast<std::size_t>(index)];
    // Picking a unit also moves the placement level to the one that suits its type. This happens
    // on unselecting too, and it replaces a level chosen by button.
    m_doc.m_current_level = placement_level_of(type);
    show_current_level();
    const char* name = type->short_name ? type->short_name : "";
    // Players count from 0 inside and from 1 on screen, so player 0 reads "Player # 1". With no
    // current player the neutral wording is used.
    if (palette == 2 && m_doc.m_current_player >= 0)
      std::snprintf(text, sizeof text, "%s # %d %s %s", "Player", m_doc.m_current_player + 1, name, word);
    else
      std::snprintf(text, sizeof text, "%s %s %s", "Neutral", name, word);
  }
  show_status(text, false);
  repaint_palettes();
}

// Returns true when the control belongs to this page, even if nothing changed, and false to leave
// the command to others. The player palette's buttons are not taken here, though the player level
// buttons are.
bool MapEditor::terrain_page_command(int id, unsigned code) {
  Hwnd d = m_tool_panel;
  if (id >= IDC_TP_TERRAIN_FIRST && id < IDC_TP_TERRAIN_FIRST + 8) {
    arm_palette_entry(0, id - IDC_TP_TERRAIN_FIRST);
    return true;
  }
  if (id >= IDC_TP_NEUTRAL_FIRST && id < IDC_TP_NEUTRAL_FIRST + 8) {
    arm_palette_entry(1, id - IDC_TP_NEUTRAL_FIRST);
    return true;
  }
  for (const LayerButton& b : kLayerButtons)
    if (b.control == id) {
      // The new state is worked out before the disarm wipes the old one; otherwise a second click
      // could never switch a layer off.
      const bool armed = !m_doc.m_layer_tools[static_cast<std::size_t>(b.tool)];
      clear_tool_selection();
      m_doc.m_layer_tools[static_cast<std::size_t>(b.tool)] = armed;
      char text[128];
      std::snprintf(text, sizeof text, "%s %s", b.name, armed ? "Selected" : "Unselected");
      show_status(text, false);
      repaint_palettes();
      return true;
    }
  for (const LevelButton& b : kLevelButtons)
    if (b.neutral == id || b.player == id) {
      m_doc.m_current_level = b.level;
      char text[128];
      std::snprintf(text, sizeof text, "%s %s", b.status, "now selected");
      show_status(text, false);
      show_current_level();
      return true;
    }
  if (id == IDC_TP_BRUSH && code == CBN_SELCHANGE) {
    Hwnd list = dialog_item(d, IDC_TP_BRUSH);
    const int row = combo_cur_sel(list);
    // Without a selected row the brush keeps its size, but the command still counts as handled.
    if (row < 0) return true;
    m_doc.m_brush_size = static_cast<int>(combo_item_data(list, row));
    char text[128];
    std::snprintf(text, sizeof text, "%s %d x %d", "Brush size changed to", m_doc.m_brush_size, m_doc.m_brush_size);
    show_status(text, false);
    if (status_bar()) invalidate(status_bar(), nullptr, true);
    return true;
  }
  if (id == IDC_TP_RESOURCE && code == EN_CHANGE) {
    // The text was set by set_tool_panel_texts, not typed, so there is nothing to save.
    if (g_resource_guard) return true;
    set_int_property(PROP_MAP_EDIT_DEF_RES, parse_decimal(dialog_item_text(d, IDC_TP_RESOURCE).c_str()));
    save_int_property(PROP_MAP_EDIT_DEF_RES);
    return true;
  }
  if (id == IDC_TP_SET_UNIT_DB) {
    replace_unit_database();
    return true;
  }
  return false;
}

void MapEditor::replace_unit_database() {
  // The question is asked only when a database is loaded, as only then can units be lost.
  // Answering no leaves everything as it was.
  if (m_doc.m_unit_db) {
    if (ask("Loading a new Unit Database will remove all units currently on the map. Do you wish to continue?",
            "Are You Sure?", MB_YESNO) == IDNO)
      return;
    // What refers to the placed units is emptied before m_units, and the units go before the
    // database, so that none of them outlives the types it was made from.
    m_doc.m_units_by_level = {};
    std::fill(m_doc.m_square_flags.begin(), m_doc.m_square_flags.end(), 0);
    m_doc.m_unit_clipboard.clear();
    m_doc.m_units.clear();
    m_doc.m_unit_db.reset();
    free_unit_pictures();
    update_unit_paste();
  }
  // Starts the file dialog in the unit database folder and afterwards holds the folder that was
  // chosen.
  std::string folder = unit_root(), file;
  if (choose_file_dialog(g_main_window, false, folder, file, "Quorvale Unit Database File(UnitDB.ini)",
                         "ini", "Select The Database File To Load")) {
    m_doc.m_unit_db = std::make_unique<UnitDB>();
    load_unit_db(join_path(folder, file).c_str(), *m_doc.m_unit_db);
    replace_string(m_doc.m_unit_db->directory, folder.c_str());
    build_unit_images();
  }
  // These run whether or not a file was picked, because the old database and its units may already
  // be gone and the palettes and map have to show that.
  update_tab_access();
  refresh_unit_palettes();
  if (m_tool_panel) invalidate(m_tool_panel, nullptr, true);
  rebuild_map();
}

// Returns true for the controls of this page, including a palette button left blank because its
// index lies past the end of the list.
bool MapEditor::draw_page_item(const DrawItemStruct* item) {
  const int id = static_cast<int>(item->ctl_id);
  auto palette = [&](int first, int scroll, int length, int selection, ToolPicture kind, int owner) {
    const int index = scroll + id - first;
    if (index >= length) return;  // a button without an entry is not painted
    draw_tool_picture(item, kind, index, owner, index == selection);
  };
  // Zero without a unit database, which leaves all the unit buttons unpainted.
  const int types = m_doc.m_unit_db ? static_cast<int>(m_doc.m_unit_db->types.size()) : 0;
  if (id >= IDC_TP_TERRAIN_FIRST && id < IDC_TP_TERRAIN_FIRST + 8) {
    palette(IDC_TP_TERRAIN_FIRST, m_terrain_palette_scroll, static_cast<int>(m_doc.m_terrain_categories.size()),
            m_doc.m_selected_terrain, PICTURE_TERRAIN, -1);
    return true;
  }
  if (id >= IDC_TP_NEUTRAL_FIRST && id < IDC_TP_NEUTRAL_FIRST + 8) {
    palette(IDC_TP_NEUTRAL_FIRST, m_neutral_palette_scroll, types, m_doc.m_selected_neutral_unit, PICTURE_UNIT, -1);
    return true;
  }
  if (id >= IDC_TP_PLAYER_FIRST && id < IDC_TP_PLAYER_FIRST + 8) {
    palette(IDC_TP_PLAYER_FIRST, m_player_palette_scroll, types, m_doc.m_selected_player_unit, PICTURE_UNIT,
            m_doc.m_current_player);
    return true;
  }
  for (const LayerButton& b : kLayerButtons)
    if (b.control == id) {
      draw_tool_picture(item, PICTURE_LAYER, b.tool, -1, m_doc.m_layer_tools[static_cast<std::size_t>(b.tool)]);
      return true;
    }
  if (id == IDC_TP_PRIMARY || id == IDC_TP_SECONDARY) {
    const auto& colours = id == IDC_TP_PRIMARY ? m_doc.m_primary_colours : m_doc.m_secondary_colours;
    auto it = colours.find(m_doc.m_current_player);
    // A player without a colour of their own gets the entry under -1, and if that is missing too,
    // a middle grey.
    if (it == colours.end()) it = colours.find(-1);
    const SeatColor c = it == colours.end() ? SeatColor{128, 128, 128} : it->second;
    draw_colour_swatch(item, rgb(c.red, c.green, c.blue), false);
    return true;
  }
  return false;
}

void MapEditor::scroll_palette(int bar, unsigned request, int thumb) {
  // An unknown bar gives a null pointer and the request is dropped.
  int* position = bar == IDC_TP_TERRAIN_SCROLL   ? &m_terrain_palette_scroll
                  : bar == IDC_TP_NEUTRAL_SCROLL ? &m_neutral_palette_scroll
                  : bar == IDC_TP_PLAYER_SCROLL  ? &m_player_palette_scroll
                                                 : nullptr;
  if (!position || !m_tool_panel) return;
  const int length = bar == IDC_TP_TERRAIN_SCROLL ? static_cast<int>(m_doc.m_terrain_categories.size())
                     : m_doc.m_unit_db            ? static_cast<int>(m_doc.m_unit_db->types.size())
                                                  : 0;
  *position = scrolled_position(*position, request, thumb, 8, length);
  // The bar is set to the corrected position rather than to the requested one, so that it agrees
  // with the entries the buttons now show.
  scroll_set_pos(dialog_item(m_tool_panel, bar), *position);
  repaint_palettes();
}
