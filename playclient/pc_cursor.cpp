// The cursor, the unit that takes orders, the shown unit and the unit queue.
#include <algorithm>
#include <cstdio>
#include <set>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/map_loc.h"
#include "Source/unit_order.h"
#include "settings/unit_type.h"
#include "playclient/game_play_client.h"
#include "platform/core/message_box.h"
#include "shell/program.h"
#include "shell/sound.h"

GameUnit* GamePlayClient::top_unit_at(MapLoc square) const {
  for (int level = 0; level <= 4; ++level)
    if (GameUnit* unit = find_unit_at(square, level)) return unit;
  return nullptr;
}

bool GamePlayClient::enemy_adjacent(MapLoc square, int32_t level) const {
  if (level < 0 || level > 4 || m_overlay.empty()) return false;
  static const int kLevels[5][3] = {{0, 1, -1}, {0, 1, -1}, {2, 3, -1}, {2, 3, 4}, {3, 4, -1}};
  for (int d = 0; d < 8; ++d) {
    MapLoc next = square;
    if (!valid_loc(next, XDir(d), YDir(d))) continue;
    const size_t i = static_cast<size_t>(next.x + next.y * m_width);
    if (i >= m_overlay.size() || !(m_overlay[i] & 0x80)) continue;
    for (int l : kLevels[level]) {
      if (l < 0) continue;
      const GameUnit* unit = find_unit_at(next, l);
      if (!unit || unit->m_owner == m_player_position) continue;
      if (!has_stack_treaty(unit->m_owner) && !has_team_treaty(unit->m_owner)) return true;
    }
  }
  return false;
}

bool GamePlayClient::is_unit_queued(const GameUnit* unit) const {
  return std::find(m_unit_queue.begin(), m_unit_queue.end(), unit) != m_unit_queue.end();
}

bool GamePlayClient::dequeue_unit(GameUnit* unit) {
  if (!unit) return false;
  bool found = false;
  for (auto it = std::find(m_unit_queue.begin(), m_unit_queue.end(), unit); it != m_unit_queue.end();
       it = std::find(m_unit_queue.begin(), m_unit_queue.end(), unit)) {
    // A second copy is a fault of whoever queued it; every copy goes.
    if (found && g_show_assertions) std::fprintf(stderr, "quorvale: assertion GPCCursor: unit queued twice\n");
    m_unit_queue.erase(it);
    found = true;
  }
  return found;
}

void GamePlayClient::requeue_unit(GameUnit* unit, bool front) {
  if (!unit) return;
  if (auto it = std::find(m_unit_queue.begin(), m_unit_queue.end(), unit); it != m_unit_queue.end())
    m_unit_queue.erase(it);
  if (front)
    m_unit_queue.push_front(unit);
  else
    m_unit_queue.push_back(unit);
}

void GamePlayClient::queue_rule_units(int rule) {
  const EnemyAdjacentFunc adjacent = [this](MapLoc s, int32_t l) { return enemy_adjacent(s, l); };
  std::set<GameUnit*> matching;
  for (const auto& [id, unit] : m_units)
    if (unit && unit->m_owner == m_player_position && unit_matches_rule(*unit, rule, adjacent))
      matching.insert(unit.get());
  for (GameUnit* unit : m_unit_queue) matching.erase(unit);
  for (GameUnit* unit : matching) m_unit_queue.push_back(unit);
}

void GamePlayClient::sort_unit_queue(int mode) { sort_queue(m_unit_queue, mode, *this, m_cursor); }

void GamePlayClient::show_unit_info(GameUnit* unit, int reason) {
  if (!unit) {
    // The cursor square: an own unit first, else what is seen there.
    unit = nullptr;
    for (int level = 0; level <= 4 && !unit; ++level) {
      GameUnit* u = find_unit_at(m_cursor, level);
      if (u && u->m_owner == m_player_position) unit = u;
    }
    if (!unit) unit = top_unit_at(m_cursor);
  }
  m_shown_unit = unit;
  m_panels->unit_shown(*this, unit, reason);
}

bool GamePlayClient::wants_player(const GameUnit& unit) {
  const EnemyAdjacentFunc adjacent = [this](MapLoc s, int32_t l) { return enemy_adjacent(s, l); };
  return unit_wants_player(*this, const_cast<GameUnit&>(unit), m_rules_on, adjacent);
}

void GamePlayClient::set_current_unit(GameUnit* unit) {
  GameUnit* old = m_cur_active_unit;
  if (unit && unit->m_owner != m_player_position) {
    m_cur_active_unit = nullptr;
    m_shown_unit = unit;
    m_panels->unit_shown(*this, unit, 80);
    ensure_unit_master();
    set_unit_cursor(unit, *this);
    return;
  }
  m_cur_active_unit = unit;
  if (!m_cur_active_unit) {
    request_unit_processing();
    return;
  }
  m_shown_unit = unit;
  m_panels->unit_shown(*this, unit, old && old->m_loc == unit->m_loc ? 70 : 80);
  ensure_unit_master();
  set_unit_cursor(unit, *this);
  redraw_square(unit->m_loc);
}

void GamePlayClient::place_cursor(MapLoc square, bool select) {
  if (square == m_cursor) {
    show_unit_info(m_shown_unit, select ? 20 : 50);
    return;
  }
  GameUnit* current = m_cur_active_unit;
  if (current && m_single_click_move && current->m_moves != 0 && current->m_owner == m_player_position && !select &&
      my_turn() && distance(square, m_cursor) == 1 && !top_unit_at(square)) {
    answer_move_result(order_move_to(*current, {square}, true, false));
    return;
  }
  const MapLoc old = m_cursor;
  m_cursor = square;
  if (m_cur_active_unit && !is_unit_queued(m_cur_active_unit)) requeue_unit(m_cur_active_unit, true);
  m_cur_active_unit = nullptr;
  show_unit_info(nullptr, select ? 10 : 40);
  if (m_shown_unit) set_current_unit(m_shown_unit);
  m_cursor_phase = false;
  redraw_square(old);
  redraw_square(square);
  redraw_picture_pane();
}

// ---- orders as commands

int32_t GamePlayClient::execute_unit_order(GameUnit& unit, int32_t kind, int32_t value) {
  UnitIdCommand command(m_player_position, unit.m_unit_id);
  return send_command(command, true);
}

int32_t GamePlayClient::order_move_to(GameUnit& unit, const std::vector<MapLoc>& path, bool execute_now,
                                      bool repeat) {
  if (!unit.m_type_rec || unit.m_type_rec->speed == 0 || path.empty()) return 20;
  OrderList orders;
  orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, path, 0));
  if (repeat) orders.push_back(make_order_of_kind(ORDER_REPEAT));
  OrdersCommand command(m_player_position, unit.m_unit_id, orders, 0, execute_now && my_turn());
  return send_command(command, false);
}

// ---- unit commands of the keys

namespace {

// Direction of each move command (MV_*, their fast and forced forms); -1 for none.
int move_direction(int command) {
  // Each family runs NW, N, NE, W, (in place), E, SW, S, SE.
  static const int kFirsts[] = {2402, 2543, 2393};
  // Compass directions of XDir/YDir: 0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW.
  static const int kDirs[9] = {7, 0, 1, 6, -1, 2, 5, 4, 3};
  for (int first : kFirsts)
    if (command >= first && command < first + 9) return kDirs[command - first];
  return -1;
}

}  // namespace

void GamePlayClient::unit_key_command(int command) {
  if (map_mode_key(command)) return;
  if (m_panels->window_command(*this, command)) return;
  GameUnit* unit = m_shown_unit && m_shown_unit->m_owner == m_player_position ? m_shown_unit : nullptr;
  if (command == 2027) {
    on_command(g_main_window, 2027, 0);
    return;
  }
  if (!unit || !my_turn()) return;
  if (const int d = move_direction(command); d >= 0) {
    // As the information window's pad moves a unit: the player hears why a
    // move is refused, and is warned before a flyer goes beyond its way home.
    if (unit->m_moves <= 0) {
      show_status("Unit has no movement points", false);
      play_error_sound();
      return;
    }
    MapLoc next = unit->m_loc;
    if (!valid_loc(next, XDir(d), YDir(d))) {
      show_status("Cannot Move There", false);
      play_error_sound();
      return;
    }
    if (m_stop_on_range) {
      const UnitType* t = unit->m_type_rec;
      const int32_t reach = t && t->is_ground_level() ? unit->m_fuel + unit->m_moves
                                                      : unit->m_fuel * (t ? t->speed : 1) + unit->m_moves;
      if (out_of_range_after_move(*unit, reach, next)) {
        if (!confirm_past_range()) return;
      }
    }
    const MapLoc from = unit->m_loc;
    const int32_t unit_id = unit->m_unit_id;
    stop_cursor_blink();
    const int32_t result = order_move_to(*unit, {next}, true, false);
    GameUnit* moved = find_unit(unit_id);
    // A step the unit could not pay for leaves it where it stood.
    const bool refused = result != 0 && result != 49 && result != 57 && result != 61 && result != 62;
    if (refused || (moved && moved->m_loc == from && (result == 0 || result == 61))) {
      // Logged, so that it stays while the unit is shown again.
      show_status(result == 20 ? "Cannot Execute Command" : "Cannot Move There", true);
      play_error_sound();
      start_cursor_blink();
    }
    if (moved && moved->m_loc == from && result != 57 && result != 62) {
      // The order the refused step left behind would only be tried again.
      clear_orders(unit_id);
    }
    m_cur_active_unit = find_unit(unit_id);
    request_unit_processing();
    return;
  }
  switch (command) {
    case 2028: {  // sentry
      OrderList orders;
      orders.push_back(make_order_of_kind(ORDER_SENTRY));
      OrdersCommand set(m_player_position, unit->m_unit_id, orders, 0, false);
      if (send_command(set, false) != 0) play_error_sound();
      dequeue_unit(unit);
      m_cur_active_unit = nullptr;
      request_unit_processing();
      return;
    }
    case 2025:  // wait: to the back of the queue
      requeue_unit(unit, false);
      m_cur_active_unit = nullptr;
      request_unit_processing();
      return;
    case 2026:  // ignore for this turn
      dequeue_unit(unit);
      m_cur_active_unit = nullptr;
      request_unit_processing();
      return;
    default: return;
  }
}

// ---- picking a unit on the cursor square

namespace {

// The unit takes orders in the player's own turn; outside it, it is only shown.
void take_or_show(GamePlayClient& c, GameUnit* unit) {
  if (c.my_turn())
    c.set_current_unit(unit);
  else
    c.show_unit_info(unit, 80);
}

}  // namespace

void GamePlayClient::select_producer_at_cursor() {
  GameUnit* producer = nullptr;
  for (int level = LEVEL_ORBITAL; level <= LEVEL_SUB_GROUND && !producer; ++level) {
    GameUnit* unit = find_unit_at(m_cursor, level);
    if (unit && unit->m_type_rec && unit->m_type_rec->is_producer) producer = unit;
  }
  if (!producer || producer->m_owner != m_player_position) return;
  take_or_show(*this, producer);
  m_panels->window_command(*this, 2021);
}

void GamePlayClient::select_host_of_current_unit() {
  GameUnit* shown = m_shown_unit;
  if (!shown || shown->m_owner != m_player_position || shown->m_host_id == NO_UNIT_ID) return;
  if (GameUnit* host = find_unit(shown->m_host_id)) take_or_show(*this, host);
}
