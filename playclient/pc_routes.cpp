// The map's modes: square picks, show path, manual move to, routes dragged
// with the mouse and quick order points with their creation dialog 268.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/order_point.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "playclient/square_texts.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/square_marks.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// The ids must match between kQuickControls, which creates the controls, and
// quick_order_point_proc, which fills and reads them by id.
enum QuickOrderPointId : int {
  IDD_QUICK_ORDER_POINT = 268,
  IDC_QOP_NAME = 1939,
  IDC_QOP_CANCEL = 2759,
  IDC_QOP_LEVELS = 2760,
  IDC_QOP_TYPES = 2761,
  IDC_QOP_LEVEL_TEXT = 2762,
  IDC_QOP_TYPE_TEXT = 2763,
  IDC_QOP_ORB = 2764,
  IDC_QOP_AIR = 2765,
  IDC_QOP_LAND = 2766,
  IDC_QOP_SUB = 2767,
  IDC_QOP_SEA = 2768,
  IDC_QOP_GRND = 2769,
};

// Both list boxes must keep LBS_MULTIPLESEL, because quick_order_point_proc sets rows with
// list_box_set_sel and reads back whole sets of chosen rows, which a single-selection list does
// not support.
constexpr DialogControl kQuickControls[] = {
    {"Static", IDC_QOP_LEVEL_TEXT, 7, 7, 70, 9, SS_LEFT, "Level"},
    {"Static", IDC_QOP_TYPE_TEXT, 84, 7, 130, 9, SS_LEFT, "Unit Types"},
    {"ListBox", IDC_QOP_LEVELS, 7, 18, 70, 60, LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"ListBox", IDC_QOP_TYPES, 84, 18, 130, 100, LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_QOP_GRND, 7, 84, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Grnd"},
    {"Button", IDC_QOP_LAND, 43, 84, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Land"},
    {"Button", IDC_QOP_SEA, 7, 99, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Sea"},
    {"Button", IDC_QOP_AIR, 43, 99, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Air"},
    {"Button", IDC_QOP_ORB, 7, 114, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Orb"},
    {"Button", IDC_QOP_SUB, 43, 114, 34, 13, BS_PUSHBUTTON | WS_TABSTOP, "Sub"},
    {"Edit", IDC_QOP_NAME, 7, 132, 207, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDOK, 40, 151, 64, 14, BS_PUSHBUTTON | WS_TABSTOP, "Save and Close"},
    {"Button", IDC_QOP_CANCEL, 117, 151, 64, 14, BS_PUSHBUTTON | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kQuick{IDD_QUICK_ORDER_POINT, 221, 172, "MS Sans Serif", 8,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, "Quick Move To Order Point Creation",
                                kQuickControls};

// The class buttons and their unit class.
struct ClassButton {
  int id;
  int unit_class;
};
// The second number is compared with UnitType::class_info when a button is pressed, so a new class
// button needs an entry here as well as a control in kQuickControls.
constexpr ClassButton kClassButtons[] = {{IDC_QOP_GRND, 0}, {IDC_QOP_LAND, 1}, {IDC_QOP_SEA, 2},
                                         {IDC_QOP_AIR, 3},  {IDC_QOP_ORB, 4},  {IDC_QOP_SUB, 5}};

// A dialog procedure has to be a plain function, so this forwards each message to the one client
// instance. Without a client it answers 0, meaning not handled.
LResult quick_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GamePlayClient* client = GamePlayClient::instance();
  return client ? client->quick_order_point_proc(d, msg, wp, lp) : 0;
}

bool own_unit(const GameUnit* u, int32_t player) { return u && u->m_owner == player; }

// The error sounds and texts of a refused order.
void answer_refusal(GamePlayClient& client, int32_t result) {
  if (result == 58 || result == 63 || result == 20) {
    if (result == 20) client.show_status("Cannot Execute Command", false);
    play_error_sound();
  } else if (result != 59) {
    client.request_unit_processing();
  }
}


}  // namespace

std::string GamePlayClient::range_text(const GameUnit* unit, const std::vector<MapLoc>& route, MapLoc end) {
  return format_path_range(unit, *this, route, end);
}

// Used when a manual move is finished. Here 62 counts as a refusal with a sound, and 59 leads to
// unit processing, so this is not interchangeable with answer_refusal.
void GamePlayClient::answer_move_result(int32_t result) {
  if (result == 20) {
    show_status("Cannot Execute Command", false);
    play_error_sound();
  } else if (result == 58 || result == 62 || result == 63) {
    play_error_sound();
  } else {
    request_unit_processing();
  }
}

// Guards entry to show path, manual move and quick order point modes, so that these do not
// overlap. The square picks in m_pick_mode are not part of it, nor is an open quick order point
// dialog, which toggle_quick_order_point tests separately.
bool GamePlayClient::any_map_mode() const {
  return m_dragging || m_group_select || m_manual_move || m_quick_op || m_show_path_mode || m_escort_select_mode;
}

// ---- picks

bool GamePlayClient::begin_pick_mode(int mode) {
  if (m_pick_mode != 0) return false;
  if (mode == 3) {
    const GameUnit* u = m_shown_unit;
    if (!own_unit(u, m_player_position) || !u->m_type_rec || !u->m_type_rec->has_range_attack(0)) return false;
    show_status("Select a location for your fire.", false);
  }
  if (mode == 1 || mode == 5) m_pick_active = true;
  m_pick_mode = mode;
  if (m_panels) m_panels->pick_mode_changed(*this, mode, true);
  return true;
}

// The caller must name the mode that is running, so a late call for mode 5 cannot end a mode 3
// pick. The state is reset before the panels are told, so a panel that reacts by calling
// begin_pick_mode is not turned away by the old mode.
bool GamePlayClient::end_pick_mode(int mode) {
  if (mode != m_pick_mode || mode == 0) return false;
  m_pick_mode = 0;
  if (mode == 1 || mode == 5) m_pick_active = false;
  if (m_panels) m_panels->pick_mode_changed(*this, mode, false);
  if (mode == 1 || mode == 3 || mode == 5 || mode == 6) redraw_map();
  return true;
}

// Returns false only when no pick mode is on, which tells the caller that the click is still free
// for other uses. In every other mode the click counts as used, even if it changed nothing.
bool GamePlayClient::pick_square(MapLoc square, bool left, bool select) {
  switch (m_pick_mode) {
    case 0: return false;
    case 1:
    case 5:
      // The panels get the first chance at the square. Only if they decline does the click edit
      // m_pick_path: left with select appends the square, a click that is not left removes the
      // last one, and left without select does nothing.
      if (m_panels && m_panels->map_pick(*this, m_pick_mode, square, left, select)) {
        redraw_map();
        return true;
      }
      if (left && select) {
        m_pick_path.push_back(square);
        redraw_map();
      } else if (!left && !m_pick_path.empty()) {
        m_pick_path.pop_back();
        redraw_map();
      }
      return true;
    case 3: {
      GameUnit* unit = m_shown_unit;
      if (unit) {
        OrderList orders;
        orders.push_back(std::make_unique<PathOrder>(ORDER_RANGE_FIRE, std::vector<MapLoc>{square}, 0));
        OrdersCommand command(m_player_position, unit->m_unit_id, orders, 0, false);
        const int32_t result = send_command(command, true);
        if (result == 20 || result == 19) {
          show_status("Could not execute command", false);
          play_error_sound();
        }
      }
      // A fire pick is good for one click: the mode ends whether the command was accepted,
      // refused, or not sent because no unit is shown.
      end_pick_mode(3);
      request_unit_processing();
      return true;
    }
    default:  // the windows that entered the mode take the square
      if (m_panels) m_panels->map_pick(*this, m_pick_mode, square, left, select);
      return true;
  }
}

// ---- show path

void GamePlayClient::toggle_show_path() {
  if (m_show_path_mode) {
    m_show_path_mode = false;
    m_path_squares.clear();
    show_status("No Longer In Show Path Mode", false);
  } else {
    // Entering needs a shown unit of the player's own and no other map mode. Leaving has no
    // conditions, so show_path_through can use this toggle to drop the mode once the shown unit no
    // longer qualifies.
    if (!own_unit(m_shown_unit, m_player_position) || any_map_mode()) {
      show_status("Cannot Enter Show Path Mode", false);
      play_error_sound();
      return;
    }
    show_status("Now In Show Path Mode", false);
    m_show_path_mode = true;
    m_path_squares.clear();
  }
  redraw_map();
}

void GamePlayClient::show_path_to(MapLoc square) { show_path_through({square}); }

// Chains one path search per square, starting at the unit's own square, and joins the legs into
// m_path_squares. Two squares whose legs cost 3 and 4 are reported as 7 movement points. The first
// leg without a path stops the work, and no total is shown.
void GamePlayClient::show_path_through(const std::vector<MapLoc>& squares) {
  if (squares.empty()) return;
  if (!own_unit(m_shown_unit, m_player_position)) {
    if (m_show_path_mode) toggle_show_path();
    return;
  }
  m_path_squares.clear();
  int32_t total = 0;
  MapLoc from = m_shown_unit->m_loc;
  for (MapLoc to : squares) {
    std::vector<MapLoc> leg;
    int32_t cost = 0;
    if (!path_cost(*m_shown_unit, from, to, leg, cost, true)) {
      show_status("No Path To Location (In Path Mode)", false);
      play_error_sound();
      return;
    }
    m_path_squares.insert(m_path_squares.end(), leg.begin(), leg.end());
    total += cost;
    // The next leg starts where this one ended; without this, each leg would be measured from the
    // unit.
    from = to;
  }
  char text[120];
  std::snprintf(text, sizeof text, "Path cost estimated to be %d movement points", static_cast<int>(total));
  show_status(text, false);
  redraw_map();
}

// ---- manual move to

void GamePlayClient::manual_move_to(bool repeat) {
  if (m_manual_move) {
    m_manual_move = false;
    if (g_main_window) kill_timer(g_main_window, TIMER_DRAG_TIP);
    // The moving end becomes the last point unless add_route_point has already fixed it. With
    // points A and B and the end at C, the route is A, B, C; with the end still at B, it stays A,
    // B.
    if (m_route_points.empty() || m_route_points.back() != m_route_end) m_route_points.push_back(m_route_end);
    if (GameUnit* unit = m_shown_unit; own_unit(unit, m_player_position)) {
      answer_move_result(order_move_to(*unit, m_route_points, my_turn(), repeat));
    }
    show_status("No Longer In Manual Move To Mode", false);
    redraw_map();
    return;
  }
  if (any_map_mode()) return;
  m_route_points.clear();
  m_manual_move = true;
  m_route_points.push_back(m_cursor);
  m_route_end = m_cursor;
  show_status(range_text(m_shown_unit, m_route_points, m_route_end).c_str(), false);
  const int period = get_int_property(PROP_MAP_SCROLL_TIME);
  // A missing or negative scroll time falls back to 100, so the timer never gets a zero or
  // negative period. The timer runs until the second call kills it.
  if (g_main_window) set_timer(g_main_window, TIMER_DRAG_TIP, static_cast<unsigned>(period > 0 ? period : 100));
  show_status("Now In Manual Move To Mode", false);
  redraw_map();
}

// The result says whether manual move mode took the key, not whether the end moved, so a step off
// the map still returns true. The step is tried on a copy, which leaves m_route_end untouched when
// valid_loc refuses it.
bool GamePlayClient::move_path_end(int direction, int steps) {
  if (!m_manual_move) return false;
  MapLoc end = m_route_end;
  if (valid_loc(end, XDir(direction) * steps, YDir(direction) * steps)) {
    m_route_end = end;
    bring_into_view(end, 1);
    redraw_map();
    show_status(range_text(m_shown_unit, m_route_points, m_route_end).c_str(), false);
  }
  return true;
}

void GamePlayClient::add_route_point() {
  // Fixing the same end twice in a row would add a leg of no length, so the repeat is ignored.
  if (!m_manual_move || (!m_route_points.empty() && m_route_points.back() == m_route_end)) return;
  m_route_points.push_back(m_route_end);
  show_status(range_text(m_shown_unit, m_route_points, m_route_end).c_str(), false);
  redraw_map();
}

void GamePlayClient::erase_route_point() {
  // The starting point stays, so the route is never empty while the mode is on.
  if (!m_manual_move || m_route_points.size() <= 1) return;
  m_route_points.pop_back();
  show_status(range_text(m_shown_unit, m_route_points, m_route_end).c_str(), false);
  redraw_map();
}

// ---- dragged routes

void GamePlayClient::drag_route(GameUnit* unit, const std::vector<MapLoc>& squares, bool repeat) {
  if (!unit || squares.empty()) return;
  // A route of exactly two squares that ends on an occupied square may mean boarding a carrier.
  // Longer routes skip this test and are sent as plain moves.
  if (squares.size() == 2 && overlay_bit(squares.back(), *this, m_overlay, OVERLAY_OCCUPIED)) {
    GameUnit* top = nullptr;
    for (int level = 0; level <= 4 && !top; ++level) top = find_unit_at(squares.back(), level);
    if (!top) {
      if (assert_switch_on()) show_assertion("gu", "GPCManualMove", 0);
      update_square_presence(squares.back());
      // The overlay marked the square as occupied, but no unit was found on levels 0 to 4. The
      // stale mark is cleared and the drag goes on as an ordinary move.
      set_overlay_bit(squares.back(), OVERLAY_OCCUPIED, false);
    } else if (top->m_owner == m_player_position && m_unit_db && m_unit_db->can_carry(top->m_type, unit->m_type)) {
      OrderList orders;
      orders.push_back(std::make_unique<TargetUnitOrder>(ORDER_MOVE_TO_UNIT, top->m_unit_id));
      OrdersCommand command(m_player_position, unit->m_unit_id, orders, 0, my_turn());
      send_command(command, false);
      request_unit_processing();
      return;
    }
  }
  const int32_t result = order_move_to(*unit, squares, my_turn(), repeat);
  // With m_stop_on_range set, result 62 makes the player confirm; declining clears the unit's
  // orders. With it off, processing goes ahead without a question.
  if (result == 62) {
    if (m_stop_on_range) {
      if (confirm_past_range())
        request_unit_processing();
      else
        clear_orders(unit->m_unit_id);
    } else {
      request_unit_processing();
    }
    return;
  }
  answer_refusal(*this, result);
}

// Gives a unit that has a host a patrol path stored as offsets from the host's current square, not
// as map squares. Nothing is sent if the unit has no host or the host cannot be found.
void GamePlayClient::drag_host_route(GameUnit* unit, const std::vector<MapLoc>& squares) {
  if (!unit || unit->m_host_id == NO_UNIT_ID || squares.empty()) return;
  const GameUnit* host = find_unit(unit->m_host_id);
  if (!host) return;
  std::vector<Waypoint> offsets;
  for (MapLoc square : squares) {
    Waypoint w;
    // The wrap flags and map size are passed so that offsets can be worked out on a map whose
    // edges join.
    host->m_loc.delta(square, w.dx, w.dy, m_wrap_x, m_wrap_y, m_width, m_height);
    offsets.push_back(w);
  }
  OrderList orders;
  orders.push_back(std::make_unique<TargetPathOrder>(ORDER_PATROL_PATH, host->m_unit_id, 0, offsets));
  OrdersCommand command(m_player_position, unit->m_unit_id, orders, 0, my_turn());
  answer_refusal(*this, send_command(command, false));
}

// ---- quick order point

void GamePlayClient::toggle_quick_order_point() {
  if (m_quick_op) {
    if (!m_quick_pending.is_none() && m_quick_route.size() > 1) {
      // The pending end must join the route before the dialog opens, because opening copies
      // m_quick_route and the lines below then clear it.
      m_quick_route.push_back(m_quick_pending);
      open_quick_order_point_dialog();
    }
    m_quick_op = false;
    m_quick_pending = MapLoc();
    m_quick_route.clear();
    show_status("No Longer In Quick Order Point Mode", false);
  } else {
    m_quick_route.clear();
    // The open dialog is tested as well, since the mode is already off while the dialog still
    // holds the previous route.
    if (any_map_mode() || m_quick_op_dialog) {
      show_status("Cannot Enter Quick Order Point Mode", false);
      play_error_sound();
      return;
    }
    m_quick_op = true;
    m_quick_pending = MapLoc();
    show_status("Now In Quick Order Point Mode", false);
  }
  redraw_map();
}

void GamePlayClient::add_quick_point(MapLoc square) {
  if (!m_quick_op) return;
  // Only a repeat of the last square is dropped, so a route may cross or return to an earlier
  // square.
  if (m_quick_route.empty() || m_quick_route.back() != square) m_quick_route.push_back(square);
  redraw_map();
}

void GamePlayClient::erase_quick_point() {
  if (!m_quick_op) return;
  if (m_quick_route.size() > 1) m_quick_route.pop_back();
  redraw_map();
}

void GamePlayClient::finish_quick_order_point() {
  if (!m_quick_op) return;
  if (m_quick_route.size() > 1) open_quick_order_point_dialog();
  // With no pending end, the toggle below only leaves the mode; otherwise it would append that end
  // and try to open the dialog a second time.
  m_quick_pending = MapLoc();  // the route went to the dialog
  toggle_quick_order_point();
}

bool GamePlayClient::move_range_end(int direction, int steps) {
  if (!m_quick_op) return false;
  // The first step takes the cursor as both the start of the route and its moving end. Later steps
  // move only the end, so corners must be fixed with add_quick_point.
  if (m_quick_pending.is_none()) {
    m_quick_pending = m_cursor;
    add_quick_point(m_cursor);
  }
  MapLoc end = m_quick_pending;
  if (valid_loc(end, XDir(direction) * steps, YDir(direction) * steps)) {
    m_quick_pending = end;
    bring_into_view(end, 1);
    redraw_map();
    // No unit is passed, because a quick route belongs to an order point and not to the shown
    // unit.
    show_status(range_text(nullptr, m_quick_route, m_quick_pending).c_str(), false);
  }
  return true;
}

void register_quick_order_point_template() { register_dialog_template(&kQuick); }

// Allows one dialog at a time, since m_quick_op_dialog_route holds a single route. That copy lets
// the dialog outlive the map mode, whose own route is cleared on leaving.
void GamePlayClient::open_quick_order_point_dialog() {
  if (m_quick_op_dialog) return;
  register_quick_order_point_template();
  m_quick_op_dialog_route = m_quick_route;
  m_quick_op_dialog = create_dialog(IDD_QUICK_ORDER_POINT, g_main_window, quick_proc, 0);
  if (m_quick_op_dialog) {
    register_modeless_dialog(m_quick_op_dialog);
    show_window(m_quick_op_dialog, SW_SHOW);
  }
}

// WM_INITDIALOG arrives while create_dialog is still running and m_quick_op_dialog is not yet set,
// so the handlers work with d.
LResult GamePlayClient::quick_order_point_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      set_dialog_item_text(d, IDC_QOP_NAME, "Movement Path");
      edit_set_limit(dialog_item(d, IDC_QOP_NAME), 10000);
      Hwnd levels = dialog_item(d, IDC_QOP_LEVELS);
      // Level 1 is not offered, so row numbers and levels differ: row 1 holds level 2. The level
      // is therefore kept as item data and read back from there.
      for (int level : {0, 2, 3, 4}) {
        const int i = list_box_add_string(levels, level_text(level));
        list_box_set_item_data(levels, i, level);
      }
      // Index -1 addresses all rows, so every level starts chosen, while the type list starts with
      // nothing chosen.
      list_box_set_sel(levels, -1, true);
      Hwnd types = dialog_item(d, IDC_QOP_TYPES);
      if (m_unit_db)
        for (const UnitType* t : m_unit_db->types) {
          if (!t) continue;
          char text[200];
          std::snprintf(text, sizeof text, "[%c%c] %s", t->basic_id.FirstChar(), t->basic_id.SecondChar(),
                        t->long_name ? t->long_name : "");
          const int i = list_box_add_string(types, text);
          list_box_set_item_data(types, i, t->basic_id.Value());
        }
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      for (const ClassButton& b : kClassButtons)
        if (b.id == id && m_unit_db) {
          Hwnd types = dialog_item(d, IDC_QOP_TYPES);
          // The first listed type of the class decides whether the class is chosen or dropped.
          int state = -1;
          for (int i = 0; i < list_box_count(types); ++i) {
            const UnitType* t = m_unit_db->find_type(BasicId(static_cast<int>(list_box_item_data(types, i))));
            if (!t || t->class_info != b.unit_class) continue;
            // If the first row of the class is not selected, state becomes 1 and all rows of that
            // class are selected; pressing again finds it selected and clears them all. A partly
            // chosen class thus ends up uniform, and rows of other classes keep their state.
            if (state < 0) state = list_box_selected(types, i) ? 0 : 1;
            list_box_set_sel(types, i, state == 1);
          }
          return 1;
        }
      if (id == IDOK || id == IDCANCEL) {
        Hwnd levels = dialog_item(d, IDC_QOP_LEVELS), types = dialog_item(d, IDC_QOP_TYPES);
        const std::vector<int> chosen_levels = list_box_selected_items(levels);
        const std::vector<int> chosen_types = list_box_selected_items(types);
        // The dialog stays open after this refusal, so the player's choices and the name are kept.
        if (chosen_levels.empty() || chosen_types.empty()) {
          play_error_sound();
          show_status("Need atleast one selection form each list", false);
          return 1;
        }
        const std::vector<MapLoc>& route = m_quick_op_dialog_route;
        // An order point needs a start and at least one square to move to.
        if (route.size() < 2) {
          destroy_window(d);
          return 1;
        }
        std::string name = dialog_item_text(d, IDC_QOP_NAME);
        if (name.size() > 10000) name.resize(10000);
        auto point = std::make_unique<OrderPoint>(-1, m_player_position, route.front(), name.c_str());
        point->m_commands.push_back(
            std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>(route.begin() + 1, route.end()), 0));
        point->m_start_index = 0;
        for (int i : chosen_levels)
          point->m_filter.push_back(OrderPointFilter{1, static_cast<int32_t>(list_box_item_data(levels, i))});
        for (int i : chosen_types)
          point->m_filter.push_back(OrderPointFilter{5, static_cast<int32_t>(list_box_item_data(types, i))});
        OrderPointCommand command(m_player_position, std::move(point));
        send_command(command, false);
        destroy_window(d);
        return 1;
      }
      if (id == IDC_QOP_CANCEL) {
        destroy_window(d);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE: destroy_window(d); return 1;
    case WM_DESTROY:
      // Every way of closing ends here, so the cleanup is done once. Resetting the handle is what
      // lets the quick order point mode be entered again.
      if (m_quick_op_dialog == d) {
        unregister_modeless_dialog(d);
        m_quick_op_dialog = nullptr;
        m_quick_op_dialog_route.clear();
      }
      return 0;
  }
  return 0;
}
