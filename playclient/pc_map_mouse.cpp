// What the map's clicks, holds, drags and releases do in the map's modes: the
// set-up phase's placing and selecting, escort targets, picks, routes dragged
// with the held button, and the survey square's tool tip.
#include <algorithm>
#include <string>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "platform/gui/controls.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

// Turns clicks, held drags and right clicks on the map into commands, picks and routes. The click
// methods return true when they took the click and false to let the caller try something else.
// hover_square begins a drag, drag_to and scroll_at_edge move its end, right_click_modes adds or
// drops points on the way, and release_square passes the route on according to the mode. They
// share m_drag_route, m_drag_end and the mode flags; m_quick_route stands in for the drag route
// while m_quick_op is set.
bool GamePlayClient::set_up_phase_click(MapLoc square) {
  if (m_placement_dialog && m_placement_armed) {
    const BasicId type = selected_placement_type();
    TypeAtLocationCommand command(m_player_position, type, true, square);
    // 0 is taken as accepted, and only then is the dialog closed here. After a refusal this branch
    // leaves it open, so another square can be tried.
    if (send_command(command, false) == 0) {
      const UnitType* t = m_unit_db ? m_unit_db->find_type(type) : nullptr;
      const std::string text = std::string(t && t->long_name ? t->long_name : "") + " placed at [" +
                               std::to_string(square.x) + ", " + std::to_string(square.y) + "]";
      show_status(text.c_str(), true);
      if (m_placement_dialog) {
        show_window(m_placement_dialog, SW_HIDE);
        destroy_window(m_placement_dialog);
      }
    } else {
      show_status("Placement Error", false);
      play_error_sound();
    }
    return true;
  }
  if (m_selection_dialog && m_selection_armed) {
    LocationFlagCommand command(m_player_position, true, square);
    // The top unit is read before sending, so that a refusal can tell an occupied square from an
    // empty one, and read again after success to name the unit selected.
    const GameUnit* unit = top_unit_at(square);
    if (send_command(command, false) == 0) {
      if (m_selection_dialog) {
        show_window(m_selection_dialog, SW_HIDE);
        destroy_window(m_selection_dialog);
      }
      if ((unit = top_unit_at(square)) != nullptr)
        show_status((std::string("Selected ") + unit_name(*unit)).c_str(), true);
    } else {
      show_status(unit ? "Selection Error - it may have been selected by the enemy..." : "Selection Error", false);
      play_error_sound();
    }
    return true;
  }
  return false;
}

bool GamePlayClient::escort_click(MapLoc square) {
  if (!m_escort_select_mode) return false;
  GameUnit* target = top_unit_at(square);
  GameUnit* shown = m_shown_unit;
  if (!target || !shown) {
    toggle_escort_selection();
    play_error_sound();
  } else if (target == shown) {
    // Picking the shown unit itself, or one on its square, leaves the mode on for another try.
    show_status("Must select different unit for escort", false);
    play_error_sound();
  } else if (target->m_loc == shown->m_loc) {
    show_status("Target unit must be in different location", false);
    play_error_sound();
  } else {
    OrderList orders;
    orders.push_back(std::make_unique<TargetUnitOrder>(ORDER_ESCORT, target->m_unit_id));
    OrdersCommand command(m_player_position, shown->m_unit_id, orders, 0, false);
    // Result 20 alone brings the error sound; the mode ends whatever the answer.
    if (send_command(command, false) == 20) play_error_sound();
    m_escort_select_mode = false;
    if (my_turn()) request_unit_processing();
  }
  return true;
}

bool GamePlayClient::map_pick(MapLoc square, bool left, bool select) {
  // An open order point editor that picks takes the square first.
  if (left && order_point_editor_picking()) {
    order_point_editor_pick(square, !select);
    redraw_map();
    return true;
  }
  return pick_square(square, left, select);
}

void GamePlayClient::hover_square(MapLoc square) {
  m_drag_route.clear();
  if (m_quick_op) m_quick_route.assign(1, square);
  if (m_group_select) {
    m_group_anchor = m_group_corner = square;
  } else if (m_manual_move) {
    m_manual_move = false;
    m_drag_route = m_route_points;
  } else {
    // With an own unit at (5, 5) and the button held on (8, 5), the route starts as (5, 5) and the
    // drag end is (8, 5), so the range is taken from the unit.
    m_drag_route.push_back(m_shown_unit && m_shown_unit->m_owner == m_player_position ? m_shown_unit->m_loc
                                                                                        : square);
  }
  m_dragging = true;
  m_drag_end = square;
  m_hover_frame = square;
  show_drag_range();
  // on_timer answers this timer with scroll_at_edge and does not kill it, so it repeats. The lower
  // bound of 1 keeps a negative property from turning into a huge unsigned period.
  if (g_main_window)
    set_timer(g_main_window, TIMER_DRAG_TIP, static_cast<unsigned>(std::max(1, get_int_property(PROP_MAP_SCROLL_TIME))));
  redraw_map();
}

namespace {

// +1 (towards lower columns or rows) on the first visible one, -1 within one
// of the last visible one, otherwise 0.
int edge_step(int at, int origin, int visible, int size, bool wrap) {
  int offset = at - origin;
  // The remainder keeps the sign of a negative offset, hence the second step: square 2 with origin
  // 95 on a map 100 wide gives -93, then 7.
  if (wrap && size > 0) offset = ((offset % size) + size) % size;
  if (offset == 0) return 1;
  // The caller rounds the visible count up, so the last square may be cut off: 1010 pixels with
  // squares of 50 count as 21, and offsets 19 and 20 both scroll.
  if (offset >= visible - 2 && offset <= visible - 1) return -1;
  return 0;
}

}  // namespace

void GamePlayClient::scroll_at_edge() {
  if (busy()) return;
  MapLoc square;
  const bool over = square_under_mouse(square);
  // A manual move goes by its last route end, so it can scroll with the pointer off the map; a
  // drag needs the pointer over a square.
  if (m_manual_move) square = m_route_end;
  else if (!over || !m_dragging) return;
  MapViewInfo info;
  describe_map(info);
  const plat::Size area = map_area_size(info);
  const int s = std::max(1, info.square_size);
  const int dx = edge_step(square.x, m_scroll_x, (area.cx + s - 1) / s, info.width, info.h_wrap != 0);
  const int dy = edge_step(square.y, m_scroll_y, (area.cy + s - 1) / s, info.height, info.v_wrap != 0);
  const int x = m_scroll_x, y = m_scroll_y;
  // The wheel's axis is borrowed to scroll each way in turn, and the old setting is put back
  // afterwards.
  const bool axis = m_wheel_vertical;
  if (dx != 0) {
    m_wheel_vertical = false;
    wheel_scroll(dx);
  }
  if (dy != 0) {
    m_wheel_vertical = true;
    wheel_scroll(dy);
  }
  m_wheel_vertical = axis;
  // Scrolling puts a different square under a still pointer, so the end is read afresh. If the
  // origin did not move, there is nothing to update.
  if ((x == m_scroll_x && y == m_scroll_y) || !square_under_mouse(square)) return;
  if (m_manual_move) {
    m_route_end = square;
    show_status(range_text(m_shown_unit, m_route_points, m_route_end).c_str(), false);
  } else {
    m_drag_end = square;
    show_drag_range();
  }
  redraw_map();
}

void GamePlayClient::show_drag_range() {
  show_status(range_text(m_shown_unit, m_quick_op ? m_quick_route : m_drag_route, m_drag_end).c_str(), false);
}

void GamePlayClient::drag_to(int x, int y) {
  MapLoc square;
  if (!square_at_point(x, y, square)) return;
  if (m_group_select) {
    m_group_corner = square;
  } else {
    m_drag_end = square;
    show_drag_range();
  }
  redraw_map();
}

bool GamePlayClient::release_square(int x, int y) {
  m_hover_frame = MapLoc();
  MapLoc square;
  if (!square_at_point(x, y, square)) return true;
  const auto append = [&] {
    // A right click may already have put this square at the end of the route; it must not stand
    // there twice in a row.
    if (m_drag_route.empty() || m_drag_route.back() != square) m_drag_route.push_back(square);
  };
  if (m_show_path_mode) {
    append();
    show_path_through(m_drag_route);
    redraw_map();
  } else if (m_group_select) {
    m_group_corner = square;
    redraw_map();
  } else if (m_quick_op) {
    add_quick_point(square);
    finish_quick_order_point();
  } else if (m_shown_unit && m_shown_unit->m_owner == m_player_position) {
    append();
    // Ctrl is tested first, so with Ctrl and Shift both held the route goes to drag_host_route and
    // Shift has no effect.
    if (ctrl_held())
      drag_host_route(m_shown_unit, m_drag_route);
    else
      drag_route(m_shown_unit, m_drag_route, shift_held());
  }
  return true;
}

bool GamePlayClient::right_click_modes(MapLoc square) {
  if (m_quick_op) {
    if (shift_held())
      erase_quick_point();
    else
      add_quick_point(square);
    show_status(range_text(nullptr, m_quick_route, m_quick_pending).c_str(), false);
    return true;
  }
  if (m_dragging) {
    if (shift_held()) {
      // The route's first point cannot be erased: three points shrink to two, then to one, and
      // stay there.
      if (m_drag_route.size() > 1) m_drag_route.pop_back();
    } else if (m_drag_route.empty() || m_drag_route.back() != square) {
      m_drag_route.push_back(square);
      m_drag_end = square;
    }
    show_drag_range();
    redraw_map();
    return true;
  }
  return false;
}

// ---- the survey square's tool tip

void GamePlayClient::place_survey_tip() {
  if (!m_survey || !g_main_window) return;
  if (!m_survey_tip) {
    m_survey_tip = tooltip_create(g_main_window);
    tooltip_add_tool(m_survey_tip, g_main_window, 1, "");
    tooltip_set_max_width(m_survey_tip, 300);
  }
  MapViewInfo info;
  describe_map(info);
  Point at;
  if (!square_top_left(m_survey_square, at, info, 0, 0)) return;
  refresh_survey_tip();
  // With a top left of (100, 200) and squares of 40 pixels the tip stands at (145, 220) in the
  // window, which is then turned into screen coordinates.
  const Point screen = client_to_screen(g_main_window, {at.x + m_square_size + 5, at.y + m_square_size / 2});
  tooltip_track_position(m_survey_tip, screen.x, screen.y);
  tooltip_track_activate(m_survey_tip, g_main_window, 1, true);
}

void GamePlayClient::refresh_survey_tip() {
  if (m_survey && m_survey_tip) tooltip_set_text(m_survey_tip, g_main_window, 1, map_tip_text(m_survey_square));
}

void GamePlayClient::hide_survey_tip() {
  if (m_survey_tip) tooltip_track_activate(m_survey_tip, g_main_window, 1, false);
}
