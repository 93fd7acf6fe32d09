// The Orders tab of the information window: its command queue editor over
// both twins, the Select buttons that pick squares and units on the map, the
// orders script buttons and the order point buttons of the Terrain tab.
#include <string>

#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/order_points.h"
#include "playclient/orders_script_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// The window's pick modes and their Select buttons.
int select_button_of_mode(int mode) { return mode == 1 ? 1307 : mode == 5 ? 2431 : mode == 6 ? 2432 : -1; }
// The reverse of select_button_of_mode; a new Select button needs an entry in both. The 0 for
// other ids is what orders_tab_command takes as "not a Select button".
int mode_of_select_button(int id) { return id == 1307 ? 1 : id == 2431 ? 5 : id == 2432 ? 6 : 0; }

// Controls whose notifications go straight to the queue editor.
bool is_panel_control(int id) {
  static const int kIds[] = {1295, 1308, 1312, 1313, 1317, 1322, 1324, 1325, 1326, 1331, 1332, 1333, 1334, 2412, 2423,
                             2428, 2429, 2430};
  for (int k : kIds)
    if (k == id) return true;
  return id >= 1433 && id <= 1441;
}

}  // namespace

void InfoWindow::set_edited_orders(OrderList orders, int current) { m_editor.replace(std::move(orders), current); }

// Ends whatever pick is running, including those of the order point editor.
void InfoWindow::end_running_pick() { m_client.end_pick_mode(m_client.pick_mode()); }

// Narrower than end_running_pick: only the modes that have a Select button here are ended, and a
// pick in mode 2, 4 or 7 goes on.
void InfoWindow::end_window_picks() {
  for (int mode : {1, 5, 6})
    if (m_client.pick_mode() == mode) m_client.end_pick_mode(mode);
}

// Ids of the Orders tab and of the order point buttons; false for any other.
bool InfoWindow::orders_tab_command(Hwnd twin, int id, int code) {
  // The editor is given the shown unit before the button acts, so that the change is made for that
  // unit.
  if ((id >= 1296 && id <= 1303) || id == 1321) {
    end_running_pick();
    m_editor.set_unit(info_unit());
    // Copy fills the panel, which gives up the window's location picks first.
    const bool changed = m_editor.queue_button(id, twin);
    // The id was handled, but an unchanged queue must not be marked as a pending edit.
    if (!changed) return true;
    if (id != 1302 && id != 1303) {
      update_production_counts();
      update_construction_counts();
    }
    mark_pending_edit(1295, true);
    return true;
  }
  if (id == 1305) {
    // Only a new selection ends the picks and refills the panel; other notifications, such as a
    // focus change, go just to focus_changed.
    if (code == CBN_SELCHANGE) {
      end_window_picks();
      m_editor.set_unit(info_unit());
      m_editor.kind_selected(twin);
      if (g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
    }
    m_editor.focus_changed(id, static_cast<unsigned>(code), twin);
    return true;
  }
  if (const int mode = mode_of_select_button(id)) {
    // A toggle that stays down while its pick runs.
    const bool pressed = button_state(twin, id) == 0;
    bool on = false;
    if (!pressed)
      m_client.end_pick_mode(mode);
    else
      on = m_client.pick_mode() == mode || m_client.begin_pick_mode(mode);
    // Shows the real outcome: if the pick could not begin, the button comes back up.
    set_info_button(id, on);
    return true;
  }
  if (is_panel_control(id)) {
    m_editor.control(id, static_cast<unsigned>(code), twin);
    // The control may have changed the location list, so a running location pick gets the new path
    // drawn on the map.
    if (m_client.pick_mode() == 1 || m_client.pick_mode() == 5) {
      m_client.set_pick_path(m_editor.locations());
      m_client.redraw_map();
    }
    return true;
  }
  switch (id) {
    case 1484: open_order_point_editor(m_client, -1); return true;
    case 1485: {
      Hwnd list = dialog_item(twin, 1483);
      const int row = list_box_cur_sel(list);
      // With no row selected there is nothing to open, yet the command still counts as handled.
      if (row >= 0) open_order_point_editor(m_client, static_cast<int32_t>(list_box_item_data(list, row)));
      return true;
    }
    case 1487: {
      end_running_pick();
      const UnitOrder* current = m_editor.current();
      load_orders_script(m_client, m_editor.orders(), current);
      // The current order is set before the list is filled again, so the refill works from the
      // loaded state.
      m_editor.set_current(current);
      m_editor.fill_queue_list(-1);
      if (own_shown_unit()) mark_pending_edit(1295, true);
      return true;
    }
    case 1488:
      end_running_pick();
      save_orders_script(m_client, m_editor.orders(), m_editor.current());
      return true;
    default: return false;
  }
}

// ---- picks on the map

void InfoWindow::pick_mode_changed(GamePlayClient&, int mode, bool on) {
  if (!m_initialised) return;
  if (const int button = select_button_of_mode(mode); button > 0) set_info_button(button, on);
  // Ending a location pick hands over an empty path, which clears the one drawn on the map.
  if (mode == 1 || mode == 5) m_client.set_pick_path(on ? m_editor.locations() : std::vector<MapLoc>{});
}

// Returns true when the click was used, even if it changed nothing. In modes 1 and 5 a left click
// without select just fills the coordinate fields, with select it appends the square, and another
// click removes the last one: A, B becomes A, B, C and then A, B again.
bool InfoWindow::map_pick(GamePlayClient&, int mode, MapLoc square, bool left, bool select) {
  if (!m_initialised) return false;
  switch (mode) {
    case 1:
    case 5: {
      const int list = mode == 1 ? IDC_PATH_LIST : IDC_PATROL_LIST;
      // A reference to the editor's own list, so the edits below change the editor directly.
      std::vector<MapLoc>& squares = m_editor.locations();
      if (left && !select) {
        set_info_text(mode == 1 ? IDC_PATH_X : IDC_PATROL_X, std::to_string(square.x));
        set_info_text(mode == 1 ? IDC_PATH_Y : IDC_PATROL_Y, std::to_string(square.y));
        return true;
      }
      if (left)
        squares.push_back(square);
      else if (!squares.empty())
        squares.pop_back();
      m_editor.fill_location_list(list);
      m_client.set_pick_path(squares);
      return true;
    }
    // Clicking an own unit selects its row in the target lists of both twins; a unit that is not
    // listed changes nothing.
    case 6: {
      if (!left) return true;
      const GameUnit* top = m_client.top_unit_at(square);
      if (!own_unit(top)) return true;
      for (Hwnd t : {m_docked, m_floating}) {
        Hwnd list = dialog_item(t, IDC_TARGET_LIST);
        for (int row = 0; row < list_view_count(list); ++row)
          if (static_cast<int32_t>(list_view_item_data(list, row)) == top->m_unit_id) {
            list_view_set_selected(list, row, true);
            list_view_ensure_visible(list, row);
            break;
          }
      }
      return true;
    }
    case 2:
    case 4:
    case 7: return left ? order_point_editor_pick(square, !select) : order_point_editor_unpick();
    default: return false;
  }
}

plat::Hwnd InfoWindow::focus_keeper() const { return m_docked ? plat::dialog_item(m_docked, 1226) : nullptr; }

void InfoWindow::map_note_changed(GamePlayClient&, const char* text) {
  if (m_initialised) set_info_text(1482, text ? text : "");
}

// Changing the tab ends the running pick, while asking for the tab already shown leaves it alone
// and just restores the window. A disabled tab is refused before anything changes.
bool InfoWindow::choose_tab(GamePlayClient&, int tab) {
  if (!m_initialised || !tab_enabled(tab)) return false;
  if (tab != m_tab) {
    end_running_pick();
    select_info_tab(tab);
  }
  restore_info_window();
  return true;
}
