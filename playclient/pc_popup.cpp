// The right-click popup menu of a square, the actions on a carrier's cargo and
// on a group boxed on the map, escort selection and survey mode, and the
// commands of the map's modes.
#include <algorithm>
#include <string>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "playclient/available_orders.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/report_commands.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Builds the right-click menu of a map square, carries out what is picked from it, and runs the
// group, escort and survey modes. build_map_popup_menu records the unit and the item numbers it
// offers, and map_mode_command later turns a picked number back into a unit or an action. Cargo
// and group picks both end in run_group_command and differ in where the list of ids comes from.
// Orders leave as commands, and units are remembered by id and looked up again when a pick or a
// list is worked through.
constexpr int kFirstPopupUnit = 5000;

// The transported-action items of the popup.
struct GroupItem {
  int id;
  const char* label;
};
// One table feeds the submenu and is_group_command, so a new entry is both offered and recognised.
// It also needs a case in run_group_command, whose default does nothing.
constexpr GroupItem kCargoItems[] = {{2006, "CLEAR ORDERS"}, {2010, "WAIT"},    {2009, "SENTRY"}, {2534, "WAKE"},
                                     {2538, "SUSPEND"},      {2008, "IGNORE"}, {2007, "DISBAND"}};

bool is_group_command(int id) {
  for (const GroupItem& g : kCargoItems)
    if (g.id == id) return true;
  return false;
}

// Null when the unit has no orders or when m_cur_order lies outside the list, such as the -1 that
// goes with an empty one. The pointer belongs to the unit's list and must not outlive a change to
// it.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_orders.empty() || u.m_cur_order < 0 || static_cast<size_t>(u.m_cur_order) >= u.m_orders.size())
    return nullptr;
  return u.m_orders[static_cast<size_t>(u.m_cur_order)].get();
}

}  // namespace

bool GamePlayClient::map_mode_key(int id) {
  bool force = false, fast = false;
  const int direction = move_command_direction(id, force, fast);
  if (direction >= 0 && direction < 8) {
    // The fast keys step by the player's Key Step Value; the group box corner always by one.
    const int steps = fast ? std::max(1, get_int_property(PROP_KEY_STEP_FACTOR)) : 1;
    // The first mode that is on takes the key, since each call answers false when its mode is off
    // and the || chain then tries the next. Changing the order changes which mode wins.
    return move_range_end(direction, steps) || move_path_end(direction, steps) || move_group_corner(direction) ||
           move_hover_square(direction, steps);
  }
  switch (id) {
    case 2444: manual_move_to(false); return true;
    case 2447: manual_move_to(true); return true;
    case 2445: add_route_point(); return true;
    case 2446: erase_route_point(); return true;
    case 2757:
      // The key counts as handled even with no pending quick order, so it is not passed on for
      // another meaning.
      if (!m_quick_pending.is_none()) add_quick_point(m_quick_pending);
      return true;
    case 2758: erase_quick_point(); return true;
    case 2457: reset_group_box(); return true;
    case 2552: toggle_survey(); return true;
    case 2637: survey_click(false); return true;
    case 2638: survey_click(true); return true;
    default: return false;
  }
}

bool GamePlayClient::map_mode_command(int id) {
  if (display_command(id)) return true;
  // The number must also be in m_popup_units, so an item number of 5000 or more that the menu
  // never gave out falls through to the tests below.
  if (id >= kFirstPopupUnit && m_popup_units.count(id)) {
    run_popup_command(id);
    return true;
  }
  if (is_group_command(id)) {
    // The same item numbers serve both uses: with group select on they act on the boxed units,
    // otherwise on the shown unit's cargo.
    if (m_group_select)
      group_action(id);
    else
      cargo_action(id);
    return true;
  }
  // Item 140 is kept out here and has no case below, so it returns false and is left to the
  // caller.
  if (id != 140 && command_of_menu_item(id) >= 0) {
    shown_unit_action(id);
    return true;
  }
  switch (id) {
    case 2770: toggle_show_path(); return true;
    case 2756: toggle_quick_order_point(); return true;
    case 2448: toggle_group_select(); return true;
    case 2949: toggle_escort_selection(); return true;
    default: return false;
  }
}

// ---- the popup

bool GamePlayClient::build_map_popup_menu(int sections, Hwnd window, Hwnd owner, int x, int y, MapLoc square) {
  // A menu stays alive after it has been shown and is destroyed only when the next one is built.
  if (m_popup_menu) {
    destroy_menu(m_popup_menu);
    m_popup_menu = nullptr;
  }
  // Kept as an id, -1 for none, so that shown_unit_action can look the unit up when the pick
  // arrives and notice if it is gone by then.
  m_popup_unit = m_shown_unit ? m_shown_unit->m_unit_id : -1;
  m_popup_items.clear();
  // The shown unit's enabled actions, in command order, as their popup items.
  std::vector<std::pair<int, std::string>> actions;
  // The sections value is a set of bits: 1 asks for the shown unit's actions, 2 for the Activate
  // list, 4 for the transported actions. The last appear only together with the first, as they are
  // added inside the same block.
  if ((sections & 1) && m_shown_unit && m_shown_unit->m_loc == square) {
    AvailableOrders orders;
    list_available_orders(*this, m_shown_unit, my_turn(), orders);
    for (const auto& [command, enabled] : orders) {
      int menu_id = 0;
      std::string label;
      if (enabled && command != 140 && order_menu_item(m_shown_unit->m_type_rec, command, menu_id, label))
        actions.emplace_back(menu_id, label);
    }
  }
  std::vector<int32_t> activate;
  if (sections & 2) {
    std::vector<GameUnit*> tops;
    // Levels 0 and 1 share one place in the list: level 1 is looked at only when level 0 is empty.
    // Levels 2 to 4 each add their own entry, which may be null.
    GameUnit* orbit = find_unit_at(square, 0);
    if (!orbit) orbit = find_unit_at(square, 1);
    tops.push_back(orbit);
    for (int level = 2; level <= 4; ++level) tops.push_back(find_unit_at(square, level));
    const int32_t shown = m_shown_unit ? m_shown_unit->m_unit_id : -1;
    for (GameUnit* top : tops) {
      if (!top || top->m_owner != m_player_position) continue;
      // The shown unit is left out, as there is nothing to activate, but its cargo is still
      // listed. With unit 7 shown and carrying 8 and 9, the list gets 8 and 9.
      if (top->m_unit_id != shown) activate.push_back(top->m_unit_id);
      for (int32_t id : top->m_cargo)
        if (id != shown) activate.push_back(id);
    }
  }
  if (actions.empty() && activate.empty()) return false;

  std::vector<std::string> texts;  // kept alive until the menu is built
  texts.reserve(64);
  std::vector<MenuRow> rows;
  auto text = [&](const std::string& t) {
    texts.push_back(t);
    return reinterpret_cast<intptr_t>(texts.back().c_str());
  };
  auto item = [&](int command, const std::string& label) {
    rows.push_back({MENU_ITEM, text(label), command});
    m_popup_items.emplace_back(command, label);
  };
  if (!actions.empty()) {
    // With both parts present the actions go into a submenu titled with the unit's name. With no
    // units to activate they stand directly in the menu, and the closing MENU_END for the title
    // must then be left out too.
    const bool titled = !activate.empty();
    if (titled) rows.push_back({MENU_POPUP, text(m_shown_unit->m_name.get() ? m_shown_unit->m_name.get() : ""), 0});
    for (const auto& [menu_id, label] : actions) item(menu_id, label);
    item(140, "Center On Location");
    if ((sections & 4) && !m_shown_unit->m_cargo.empty()) {
      rows.push_back({MENU_SEPARATOR, 0, 0});
      rows.push_back({MENU_POPUP, text("Transported Action"), 0});
      for (const GroupItem& g : kCargoItems) item(g.id, g.label);
      rows.push_back({MENU_END, 0, 0});
    }
    if (titled) rows.push_back({MENU_END, 0, 0});
  }
  if (!activate.empty()) {
    m_popup_units.clear();
    rows.push_back({MENU_POPUP, text("Activate"), 0});
    // Units are numbered in list order: ids 7 and 12 become items 5000 and 5001, and
    // run_popup_command reads the map back the other way.
    int next = kFirstPopupUnit;
    for (int32_t id : activate) {
      const GameUnit* u = find_unit(id);
      m_popup_units[next] = id;
      item(next++, u && u->m_name.get() ? u->m_name.get() : "");
    }
    rows.push_back({MENU_END, 0, 0});
  }
  rows.push_back({MENU_END, 0, 0});
  m_popup_menu = ::create_popup_menu(rows.data());
  m_popup_square = square;
  // Without a window or an owner the menu is built but not shown, and the result is still true.
  if (m_popup_menu && window && owner) {
    const Point p = client_to_screen(window, Point{x, y});
    // No map tip may come over the menu's first items while it is open.
    hide_hover_tip();
    m_popup_open = true;
    track_popup_menu(m_popup_menu, TPM_RIGHTBUTTON, p.x, p.y, owner);
    m_popup_open = false;
  }
  return true;
}

void GamePlayClient::run_popup_command(int id) {
  auto it = m_popup_units.find(id);
  if (it == m_popup_units.end()) return;
  GameUnit* unit = find_unit(it->second);
  // The unit may have been lost between building the menu and the pick.
  if (!unit) return;
  set_cursor_square(unit->m_loc);
  set_current_unit(unit);
  if (m_shown_unit != m_cur_active_unit && m_cur_active_unit) show_unit_info(m_cur_active_unit, 80);
}

void GamePlayClient::shown_unit_action(int id) {
  // Works on the unit the menu was built for, which need not be the one shown by now.
  GameUnit* unit = m_popup_unit >= 0 ? find_unit(m_popup_unit) : nullptr;
  if (!unit || unit->m_owner != m_player_position) return;
  switch (id) {
    case 1977:  // Wait
      requeue_unit(unit, false);
      break;
    case 1978:  // Ignore
      dequeue_unit(unit);
      break;
    case 1979:  // Sentry
    case 1980: {  // Sleep
      OrderList orders;
      orders.push_back(make_order_of_kind(id == 1979 ? ORDER_SENTRY : ORDER_SLEEP));
      OrdersCommand command(m_player_position, unit->m_unit_id, orders, 0, false);
      // Only an answer of 0 takes the unit out of the queue; after any other answer it stays there
      // to be offered again.
      if (send_command(command, true) == 0) dequeue_unit(unit);
      break;
    }
    case 1984:  // Disband
      if (message_box("Disband this unit?", "Are you sure?", MB_YESNO) == IDYES) disband_unit(unit);
      break;
    case 1985: {  // Clear Orders
      OrderList none;
      // An empty list with a current index of -1 is how orders are cleared; run_group_command and
      // ask_production send the same form.
      OrdersCommand command(m_player_position, unit->m_unit_id, none, -1, false);
      send_command(command, false);
      break;
    }
    case 2005:  // Production Menu
      if (unit != m_shown_unit) show_unit_info(unit, 80);
      ask_production(*unit);
      break;
    case 2504:  // the queue centred on the unit
      if (my_turn()) requeue_unit(unit, true);
      break;
    default: {
      // Every other item is the information window's action for the unit.
      const int action = command_of_menu_item(id);
      if (action < 0) break;
      // window_command is given no unit, so the window has to show the right one before the action
      // runs.
      if (unit != m_shown_unit) show_unit_info(unit, 80);
      m_panels->window_command(*this, action);
      break;
    }
  }
  redraw_map();
}

// ---- groups

void GamePlayClient::run_group_command(int id, const std::vector<int32_t>& ids) {
  for (int32_t unit_id : ids) {
    // Looked up afresh for each id, because a command sent for an earlier unit can take a later
    // one away.
    GameUnit* unit = find_unit(unit_id);
    if (!unit) continue;
    switch (id) {
      case 2006: {
        OrderList none;
        OrdersCommand command(m_player_position, unit_id, none, -1, false);
        send_command(command, false);
        break;
      }
      case 2007: disband_unit(unit); break;
      case 2008: dequeue_unit(unit); break;
      case 2009: {
        OrderList orders;
        orders.push_back(make_order_of_kind(ORDER_SENTRY));
        OrdersCommand command(m_player_position, unit_id, orders, 0, false);
        if (send_command(command, true) == 0) dequeue_unit(unit);
        break;
      }
      case 2010:
        dequeue_unit(unit);
        requeue_unit(unit, false);
        break;
      case 2534: wake_unit(unit); break;
      case 2538: sentry_unit(unit); break;
      default: break;
    }
  }
}

// Tests a square against an inclusive box that may run over the map's seam. On a wrapping map 100
// wide with columns 95 to 5, last becomes 105: column 2 counts as 102 and is inside, 97 is inside
// as it stands, and 50 counts as 150 and is outside. Without wrapping, a last below first holds
// nothing.
bool square_in_box(MapLoc square, int first_col, int last_col, int first_row, int last_row, bool wrap_x, bool wrap_y,
                   int width, int height) {
  auto inside = [](int v, int first, int last, bool wrap, int size) {
    if (wrap && last < first) last += size;
    if (wrap && v < first) v += size;
    return v >= first && v <= last;
  };
  return inside(square.x, first_col, last_col, wrap_x, width) && inside(square.y, first_row, last_row, wrap_y, height);
}

void GamePlayClient::cargo_action(int id) {
  if (!m_shown_unit || m_shown_unit->m_cargo.empty()) return;
  // A copy, since the commands sent while walking the list may change the carrier's own m_cargo.
  const std::vector<int32_t> ids = m_shown_unit->m_cargo;
  if (id == 2007) {
    const std::string question =
        std::string("Disband all units carried by ") + (m_shown_unit->m_name.get() ? m_shown_unit->m_name.get() : "");
    if (message_box(question.c_str(), "Are you sure?", MB_YESNO) != IDYES) return;
  }
  run_group_command(id, ids);
  redraw_map();
}

void GamePlayClient::group_action(int id) {
  if (!m_group_select) return;
  // The mode ends before anything can fail or be refused, so an empty box or a No also leaves it.
  // group_box needs just the two corner squares, not the flag.
  m_group_select = false;
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  if (!group_box(c0, c1, r0, r1)) return;
  std::vector<int32_t> ids;
  // Ids are gathered before the first command goes out, so m_units is not being walked while
  // commands change it. Only the player's own units are taken, unlike the report in
  // toggle_group_select, which also lists sightings.
  for (const auto& [uid, unit] : m_units)
    if (unit && unit->m_owner == m_player_position &&
        square_in_box(unit->m_loc, c0, c1, r0, r1, m_wrap_x, m_wrap_y, m_width, m_height))
      ids.push_back(uid);
  if (id == 2007 && message_box("Disband all grouped units?", "Are you sure?", MB_YESNO) != IDYES) return;
  run_group_command(id, ids);
  redraw_map();
}

int32_t GamePlayClient::disband_unit(GameUnit* unit) {
  if (!unit) return 0;
  IdListCommand command(28, m_player_position, {unit->m_unit_id});
  return send_command(command, false);
}

int32_t GamePlayClient::wake_unit(GameUnit* unit) {
  if (!unit || unit->m_owner != m_player_position) return 0;
  const UnitOrder* o = current_order(*unit);
  // Only a unit whose current order is sentry or sleep is woken. The 0 returned here is the same
  // value callers take for a successful send, so it does not show that anything was sent.
  if (!o || (o->m_kind != ORDER_SENTRY && o->m_kind != ORDER_SLEEP)) return 0;
  IdListCommand command(0, m_player_position, {unit->m_unit_id});
  const int32_t result = send_command(command, false);
  // A woken unit goes back into the queue only during the player's turn, and not if it already
  // stands there.
  if (my_turn() && !is_unit_queued(unit)) requeue_unit(unit, true);
  return result;
}

int32_t GamePlayClient::sentry_unit(GameUnit* unit) {
  if (!unit || unit->m_owner != m_player_position) return 0;
  IdListCommand command(1, m_player_position, {unit->m_unit_id});
  return send_command(command, false);
}

void GamePlayClient::toggle_group_select() {
  if (!m_group_select) {
    // Entry is refused while another map mode is on, as the modes share the direction keys.
    // Leaving, below, has no such test.
    if (any_map_mode()) return;
    m_group_select = true;
    m_group_anchor = m_cursor;
    m_group_corner = m_cursor;
    show_status("Now In Group Select Mode", false);
  } else {
    m_group_select = false;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (group_box(c0, c1, r0, r1)) {
      m_group_list.clear();
      for (const auto* family : {&m_units, &m_sightings})
        for (const auto& [uid, unit] : *family)
          if (unit && square_in_box(unit->m_loc, c0, c1, r0, r1, m_wrap_x, m_wrap_y, m_width, m_height))
            m_group_list.push_back(uid);
      show_group_report(*this, m_group_list);
    }
    show_status("No Longer In Group Select Mode", false);
  }
  redraw_map();
}

void GamePlayClient::reset_group_box() {
  if (!m_group_select) return;
  // The box starts again from the corner the player has reached, so both ends lie on one square.
  m_group_anchor = m_group_corner;
  redraw_map();
}

bool GamePlayClient::move_group_corner(int direction) {
  if (!m_group_select) return false;
  MapLoc corner = m_group_corner;
  // valid_loc moves the copy it is given, and the corner takes the new place only if the step is
  // allowed. At the map's edge the key is still reported as handled, so no other mode reacts to
  // it.
  if (valid_loc(corner, XDir(direction), YDir(direction))) m_group_corner = corner;
  redraw_map();
  return true;
}

bool GamePlayClient::group_box(int& first_col, int& last_col, int& first_row, int& last_row) {
  MapViewInfo info;
  describe_map(info);
  Point a, b;
  // Directions are judged by screen position, so both ends must be in view. A box drawn over the
  // seam still has its anchor on the left and yields a first column greater than the last, which
  // square_in_box expects.
  if (!square_top_left(m_group_anchor, a, info, 0, 0) || !square_bottom_right(m_group_corner, b, info, 0, 0) ||
      !square_well_in_view(m_group_anchor, 0) || !square_well_in_view(m_group_corner, 0))
    return false;
  if (a.x == b.x || a.y == b.y) return false;
  if (a.x < b.x) {
    first_col = m_group_anchor.x;
    last_col = m_group_corner.x;
  } else {
    // Here the corner lies west of the anchor. The box runs from the corner's right edge to the
    // anchor's left edge, so neither end's column belongs to it: anchor 10 and corner 7 give
    // columns 8 to 9. Rows follow the same rule below.
    MapLoc east = m_group_corner, west = m_group_anchor;
    if (!valid_loc(east, 1, 0) || !valid_loc(west, -1, 0)) return false;
    first_col = east.x;
    last_col = west.x;
  }
  if (a.y < b.y) {
    first_row = m_group_anchor.y;
    last_row = m_group_corner.y;
  } else {
    MapLoc south = m_group_corner, north = m_group_anchor;
    if (!valid_loc(south, 0, 1) || !valid_loc(north, 0, -1)) return false;
    first_row = south.y;
    last_row = north.y;
  }
  return true;
}

// ---- escort and survey

void GamePlayClient::toggle_escort_selection() {
  if (m_escort_select_mode) {
    m_escort_select_mode = false;
    show_status("No longer in Escort Selection Mode", false);
    return;
  }
  const char* refusal = nullptr;
  // The tests go from the most basic to the most general, and the first that fails gives the
  // message. The ownership test relies on the null test before it.
  if (!m_shown_unit)
    refusal = "Must have selected unit to Enter Escort Selection Mode";
  else if (m_shown_unit->m_owner != m_player_position)
    refusal = "Must own selected unit to Enter Escort Selection Mode";
  else if (any_map_mode())
    refusal = "Cannot Enter Escort Selection Mode";
  if (refusal) {
    show_status(refusal, false);
    play_error_sound();
    return;
  }
  m_escort_select_mode = true;
  show_status("Now in Escort Selection Mode", false);
}

void GamePlayClient::toggle_survey() {
  if (m_survey) {
    leave_survey();
    return;
  }
  m_survey = true;
  m_survey_square = m_cursor;
  bring_into_view(m_survey_square, 2);
  redraw_map();
  place_survey_tip();
}

void GamePlayClient::leave_survey() {
  if (!m_survey) return;
  hide_survey_tip();
  m_survey = false;
  redraw_map();
}

void GamePlayClient::survey_click(bool select) {
  if (m_survey) place_cursor(m_survey_square, select);
}

bool GamePlayClient::move_hover_square(int direction, int steps) {
  if (!m_survey) return false;
  MapLoc square = m_survey_square;
  // The whole jump must be allowed: if a fast step of several squares is not valid, the square
  // stays where it is rather than going part of the way.
  if (valid_loc(square, XDir(direction) * steps, YDir(direction) * steps)) {
    m_survey_square = square;
    bring_into_view(square, 1);
    if (m_show_path_mode) show_path_to(square);
    redraw_map();
    place_survey_tip();
  }
  return true;
}
