/*
 * Handles the controls for the map editor's two rectangular areas, one for terrain and one for
 * units: setting corners, showing an area, and copying, pasting, mirroring, turning or clearing
 * its contents. area_page_command() receives the control commands, updates the corners in m_doc
 * and passes most actions to run_area_action(). The edit fields and the corners follow each other
 * in both directions, so g_corner_guard keeps text written by code from being read back as typing.
 * With its include flag set, an action on one area is repeated for the other kind of content.
 */
#include "editor/area_page.h"

#include "editor/map_editor.h"
#include "editor/tool_panel.h"
#include "platform/gui/controls.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

namespace {

bool g_corner_guard = false;

struct CornerField {
  int control;
  bool unit_area, lower_right, y;
};
// Ties each edit field to one coordinate of one corner. Writing the fields and reading them both
// go through this table, so the two directions cannot disagree.
constexpr CornerField kCorners[] = {
    {IDC_TB_UL_X, false, false, false}, {IDC_TB_UL_Y, false, false, true}, {IDC_TB_LR_X, false, true, false},
    {IDC_TB_LR_Y, false, true, true},   {IDC_UB_UL_X, true, false, false}, {IDC_UB_UL_Y, true, false, true},
    {IDC_UB_LR_X, true, true, false},   {IDC_UB_LR_Y, true, true, true},
};

}  // namespace

// Keeps the digits and at most one minus sign, which counts only before the first digit: "-1a2"
// becomes "-12", while "1-2" becomes "12". A lone "-" is kept so that a negative number can be
// typed from its start.
std::string cleaned_number_text(const std::string& text) {
  std::string out;
  bool minus = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      out += c;
    } else if (c == '-' && out.empty() && !minus) {
      minus = true;
    }
  }
  return minus ? "-" + out : out;
}

// Returns a reference into the document, so assigning to the result moves the corner itself.
MapLoc& MapEditor::corner_of(bool unit_area, bool lower_right) {
  if (unit_area) return lower_right ? m_doc.m_unit_area_lower_right : m_doc.m_unit_area_upper_left;
  return lower_right ? m_doc.m_terrain_area_lower_right : m_doc.m_terrain_area_upper_left;
}

void MapEditor::show_area_corners() {
  if (!m_tool_panel) return;
  // Setting a field's text sends EN_CHANGE before the call returns. Without the guard each of the
  // eight writes would be handled as typing and could rebuild the map.
  g_corner_guard = true;
  for (const CornerField& f : kCorners) {
    const MapLoc& corner = corner_of(f.unit_area, f.lower_right);
    set_dialog_item_int(m_tool_panel, f.control, f.y ? corner.y : corner.x);
  }
  g_corner_guard = false;
}

void MapEditor::update_unit_paste() {
  if (m_tool_panel) enable_window(dialog_item(m_tool_panel, IDC_UB_PASTE), !m_doc.m_unit_clipboard.empty());
}

// Makes the four pick buttons exclusive: switching one on clears the other three flags and
// releases their buttons, while switching one off clears only its own flag. The button is toggled
// here, so a call must match one click.
void MapEditor::set_picking(int button) {
  const int buttons[4] = {IDC_TB_UL_PICK, IDC_TB_LR_PICK, IDC_UB_UL_PICK, IDC_UB_LR_PICK};
  bool* flags[4] = {&m_picking_terrain_upper_left, &m_picking_terrain_lower_right, &m_picking_unit_upper_left,
                    &m_picking_unit_lower_right};
  const bool on = toggle_button_state(m_tool_panel, button) == 1;
  for (int i = 0; i < 4; ++i) {
    if (buttons[i] == button) {
      *flags[i] = on;
      continue;
    }
    if (on) {
      *flags[i] = false;
      set_button_state(m_tool_panel, buttons[i], 0);
    }
  }
  if (on)
    show_status(button == IDC_TB_UL_PICK || button == IDC_UB_UL_PICK ? "Select Upper Left Location On The Map"
                                                                      : "Select Lower Right Location On The Map",
                false);
}

// Resets only the look of the buttons; the picking flags are left to the caller.
void MapEditor::release_pick_buttons() {
  if (!m_tool_panel) return;
  for (int b : {IDC_TB_UL_PICK, IDC_TB_LR_PICK, IDC_UB_UL_PICK, IDC_UB_LR_PICK}) set_button_state(m_tool_panel, b, 0);
}

bool MapEditor::area_page_command(int id, unsigned code) {
  Hwnd d = m_tool_panel;
  for (const CornerField& f : kCorners)
    if (f.control == id) {
      // Other notifications from a corner field, and changes made by code, count as handled, so
      // they do not reach the button cases below.
      if (code != EN_CHANGE || g_corner_guard) return true;
      g_corner_guard = true;
      const std::string typed = dialog_item_text(d, id);
      const std::string clean = cleaned_number_text(typed);
      // Written back only when something was removed, since replacing the text moves the caret to
      // the start. The guard is already up, so this write does not come back in here.
      if (clean != typed) set_dialog_item_text(d, id, clean);
      MapLoc& corner = corner_of(f.unit_area, f.lower_right);
      const int value = parse_decimal(clean.c_str());
      (f.y ? corner.y : corner.x) = static_cast<int16_t>(value);
      // The map is redrawn only if this area is being shown. The guard is lowered after that, so
      // field updates during the redraw are ignored too.
      if (f.unit_area ? m_doc.m_show_unit_area : m_doc.m_show_terrain_area) rebuild_map();
      g_corner_guard = false;
      return true;
    }
  switch (id) {
    case IDC_TB_WHOLE:
      m_doc.set_terrain_area_to_map();
      show_area_corners();
      if (m_doc.m_show_terrain_area) rebuild_map();
      return true;
    case IDC_UB_WHOLE:
      m_doc.set_unit_area_to_map();
      show_area_corners();
      if (m_doc.m_show_unit_area) rebuild_map();
      return true;
    case IDC_TB_UL_PICK:
    case IDC_TB_LR_PICK:
    case IDC_UB_UL_PICK:
    case IDC_UB_LR_PICK: set_picking(id); return true;
    case IDC_TB_SHOW:
      m_doc.m_show_terrain_area = toggle_button_state(d, id) == 1;
      rebuild_map();
      return true;
    case IDC_UB_SHOW:
      m_doc.m_show_unit_area = toggle_button_state(d, id) == 1;
      rebuild_map();
      return true;
    // The flag is flipped on each command instead of being read from the control, so the two have
    // to start out equal.
    case IDC_TB_INCLUDE_UNITS: m_terrain_area_flag1 = !m_terrain_area_flag1; return true;
    case IDC_UB_INCLUDE_TERRAIN: m_terrain_area_flag2 = !m_terrain_area_flag2; return true;
  }
  // The button ids from copy to counter-clockwise must run in the order of the action numbers,
  // because id minus the copy id is passed on as the action: copy gives 0, the next id 1.
  const bool terrain_action = (id >= IDC_TB_COPY && id <= IDC_TB_ROTATE_CCW) || id == IDC_TB_CLEAR;
  const bool unit_action = (id >= IDC_UB_COPY && id <= IDC_UB_ROTATE_CCW) || id == IDC_UB_GROUP_LIST || id == IDC_UB_CLEAR;
  if (!terrain_action && !unit_action) return false;
  if (terrain_action) {
    if (!m_doc.area_is_valid(m_doc.m_terrain_area_upper_left, m_doc.m_terrain_area_lower_right)) {
      ask("The Terrain Area Is Invalid", "", MB_OK);
      return true;
    }
    // Clear is no numbered action and returns here; the subtraction below would give it a
    // meaningless number.
    if (id == IDC_TB_CLEAR) {
      Hwnd list = dialog_item(d, IDC_TB_TYPES);
      const int row = combo_cur_sel(list);
      if (row < 0) {
        ask("Must Select a Terrain Type", "", MB_OK);
        return true;
      }
      m_doc.fill_terrain_area(static_cast<uint16_t>(combo_item_data(list, row)));
      return true;
    }
    run_area_action(id - IDC_TB_COPY, false);
    // The unit area takes over the terrain corners after the terrain action has run, then the same
    // action is applied to the units there.
    if (m_terrain_area_flag1) {
      m_doc.m_unit_area_upper_left = m_doc.m_terrain_area_upper_left;
      m_doc.m_unit_area_lower_right = m_doc.m_terrain_area_lower_right;
      run_area_action(id - IDC_TB_COPY, true);
    }
    if (id == IDC_TB_COPY || id == IDC_TB_PASTE) rebuild_map();
    return true;
  }
  if (!m_doc.area_is_valid(m_doc.m_unit_area_upper_left, m_doc.m_unit_area_lower_right)) {
    ask("The Unit Area Is Invalid", "", MB_OK);
    return true;
  }
  if (id == IDC_UB_CLEAR) {
    if (ask("Delete all the units in the unit area?", "", MB_YESNO) == IDNO) return true;
    m_doc.delete_units_in_area();
    rebuild_map();
    return true;
  }
  if (id == IDC_UB_GROUP_LIST) {
    open_unit_group_list();
    return true;
  }
  run_area_action(id - IDC_UB_COPY, true);
  if (m_terrain_area_flag2) {
    m_doc.m_terrain_area_upper_left = m_doc.m_unit_area_upper_left;
    m_doc.m_terrain_area_lower_right = m_doc.m_unit_area_lower_right;
    // The last argument keeps a copy made from the unit controls from enabling the terrain Paste
    // button, though the terrain is still copied.
    run_area_action(id - IDC_UB_COPY, false, false);
  }
  if (id == IDC_UB_COPY || id == IDC_UB_PASTE) rebuild_map();
  return true;
}

// Action 0 copy, 1 paste, 2 left-right mirror, 3 top-bottom mirror, 4 clockwise, 5 counter-clockwise.
void MapEditor::run_area_action(int action, bool units, bool enable_paste) {
  if (units) {
    switch (action) {
      case 0: m_doc.copy_unit_area(); break;
      case 1: m_doc.paste_unit_area(); break;
      case 2: m_doc.flip_unit_area(true); break;
      case 3: m_doc.flip_unit_area(false); break;
      case 4: m_doc.rotate_unit_area(false); break;
      case 5: m_doc.rotate_unit_area(true); break;
    }
    // The unit Paste button depends on whether the clipboard holds units, so it is checked again
    // after each unit action; terrain copy enables its own button directly.
    update_unit_paste();
    return;
  }
  switch (action) {
    case 0:
      if (enable_paste && m_tool_panel) enable_window(dialog_item(m_tool_panel, IDC_TB_PASTE), true);
      m_doc.copy_terrain_area();
      break;
    case 1: m_doc.paste_terrain_area(); break;
    case 2: m_doc.flip_terrain_area(true); break;
    case 3: m_doc.flip_terrain_area(false); break;
    case 4: m_doc.rotate_terrain_area(false); break;
    case 5: m_doc.rotate_terrain_area(true); break;
  }
}
