// Standing-order processing: the unit queue is walked, each unit's standing
// order carried out, and the walk stops at the first unit that needs the player.
#include <vector>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "platform/core/message_box.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/message_loop.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"

using namespace plat;

int RRGamePlayClient::on_process_message(Hwnd, unsigned msg, WParam, LParam) {
  if (msg == UM_PROCESS_UNITS) process_units();
  return 0;
}

bool RRGamePlayClient::pre_dispatch_event(GameEvent& event) {
  if (event.m_event_type != EVENT_OTHER_TURN) return false;
  if (auto* e = dynamic_cast<TurnEvent*>(&event)) m_active_player = e->m_active_player;
  redraw_square(m_cursor);
  repaint_turn_pane();
  return true;
}

bool RRGamePlayClient::wants_player(const GameUnit& unit) { return GamePlayClient::wants_player(unit); }

bool GamePlayClient::break_key_held() const {
  return m_break_key.virtual_key >= 0 && key_held(static_cast<unsigned>(m_break_key.virtual_key));
}

bool GamePlayClient::confirm_past_range() {
  enter_busy();
  const int answer = message_box(
      "This unit and its crew  will never come home if you do this...\n\nDo you really want that on your "
      "conscience?\n\n",
      "Beware...", MB_YESNO | MB_DEFBUTTON2);
  leave_busy();
  return answer == IDYES;
}

void GamePlayClient::clear_orders(int32_t unit_id) {
  OrderList none;
  OrdersCommand clear(m_player_position, unit_id, none, -1, false);
  send_command(clear, false);
}

namespace {

enum class Step { next, again, stop };

bool saw_enemy_stops(const GameUnit& unit, const QueueRules& rules) {
  if (!unit.m_alerted) return false;
  const bool can_move = unit.m_type_rec && unit.m_type_rec->speed != 0;
  return (can_move && !rules[12]) || (!can_move && !rules[13]);
}

// Order kinds whose engine answer decides the next step by a rule of their own.
struct SpecialKind {
  std::vector<int32_t> kinds;
  int32_t value;
  Step (*after)(int32_t result, bool event_stop);
};
Step next_on_60_61(int32_t r, bool) { return r == 60 || r == 61 ? Step::next : Step::again; }
Step always_again(int32_t, bool) { return Step::again; }
Step always_next(int32_t, bool) { return Step::next; }
Step stop_on_58(int32_t r, bool) { return r == 58 ? Step::stop : Step::next; }
Step next_or_stop(int32_t r, bool) { return r == 60 || r == 61 ? Step::next : Step::stop; }
Step detonated(int32_t r, bool stop) { return r == 57 || stop ? Step::next : Step::stop; }
Step next_on_0(int32_t r, bool) { return r == 0 ? Step::next : Step::stop; }

const SpecialKind* special_kind(int32_t kind) {
  static const std::vector<SpecialKind> rows = {
      {{ORDER_UNLOAD_ALL}, 1, next_on_60_61},
      {{ORDER_LOAD_ALL, ORDER_LOAD_ALL_ND}, 1, always_again},
      {{ORDER_REPEAT}, 0, always_again},
      {{ORDER_UNLOAD_TILL_EMPTY, ORDER_LOAD_TILL_FULL, ORDER_LOAD_TILL_FULL_ND}, 1, always_next},
      {{ORDER_DIG_IN}, 1, stop_on_58},
      {{ORDER_DROP, ORDER_PICKUP, ORDER_RANGE_FIRE}, 1, next_or_stop},
      {{ORDER_DETONATE}, 1, detonated},
      {{ORDER_LOAD, ORDER_UNLOAD}, 1, next_on_0},
  };
  for (const SpecialKind& row : rows)
    for (int32_t k : row.kinds)
      if (k == kind) return &row;
  return nullptr;
}

}  // namespace

void RRGamePlayClient::process_units() {
  if (m_turn_lock) return;
  int repeats = 0;
  const GameUnit* last_unit = nullptr;
  MapLoc last_square;
  int32_t last_moves = -1;
  m_process_sent_lock = false;
  if (!my_turn()) return;
  // A pick armed for one unit must not take a square meant for the next.
  end_pick_mode(m_pick_mode);
  m_unit_lost = false;
  m_unit_event_stop = false;
  m_saw_enemy_copy = false;
  int32_t last_result = 0;

  for (;;) {
    if (g_quit) return;
    if (break_key_held()) {
      start_cursor_blink();
      beep_warning();
      return;
    }
    if (m_pause_when_done) {
      m_pause_when_done = false;
      if (m_cur_active_unit) {
        start_cursor_blink();
        return;
      }
    }
    stop_cursor_blink();
    if (!m_cur_active_unit || m_cur_active_unit->m_moves == 0) {
      GameUnit* found = nullptr;
      while (!m_unit_queue.empty() && !found) {
        GameUnit* front = m_unit_queue.front();
        if (front && wants_player(*front))
          found = front;
        else
          m_unit_queue.pop_front();
      }
      if (found) {
        set_cursor_square(found->m_loc);
        set_current_unit(found);
      }
    } else if (m_shown_unit != m_cur_active_unit) {
      bring_into_view(m_cur_active_unit->m_loc, 2);
      set_cursor_square(m_cur_active_unit->m_loc);
      const bool same = m_shown_unit && m_shown_unit->m_loc == m_cur_active_unit->m_loc;
      m_shown_unit = m_cur_active_unit;
      m_panels->unit_shown(*this, m_cur_active_unit, same ? 70 : 80);
    }
    if ((!m_cur_active_unit || m_cur_active_unit->m_moves == 0) && m_unit_queue.empty()) {
      // Nothing left that wants the player. The turn ends by itself only when
      // the player has switched the end warning off and the turn brought
      // nothing to look at; otherwise the player is asked.
      m_continue_processing = !m_end_turn_warning && !m_turn_news;
      m_cur_active_unit = nullptr;
      if (g_main_window) post_message(g_main_window, UM_END_TURN_PROMPT, 0, 0);
      return;
    }
    GameUnit* unit = m_cur_active_unit;
    if (!unit) {
      // The queue's front is waiting without movement points; offer the next.
      if (!m_unit_queue.empty()) m_unit_queue.pop_front();
      continue;
    }
    show_status(::describe_unit(*unit, *this, at_range_limit(*unit)).c_str(), false);
    bring_into_view(unit->m_loc, 2);
    if (!m_continue_processing) {
      m_continue_processing = true;
      start_cursor_blink();
      return;
    }
    // A unit whose orders change nothing, pass after pass, is left to the player.
    if (unit == last_unit && unit->m_loc == last_square && unit->m_moves == last_moves) {
      if (++repeats > kRepeatLimit) {
        show_status("Unable To Currently Process These Orders", false);
        play_error_sound();
        start_cursor_blink();
        return;
      }
    } else if (unit == last_unit) {
      last_unit = nullptr;
    } else {
      last_unit = unit;
      last_square = unit->m_loc;
      last_moves = unit->m_moves;
      repeats = 0;
    }
    // An idle unit on an order point takes the point's orders; it stays queued
    // and a new run carries them out once the engine has answered.
    if (apply_order_point(*this, *unit)) {
      start_cursor_blink();
      m_cur_active_unit = nullptr;
      request_unit_processing();
      return;
    }

    const int32_t kind = current_order_kind(*unit);
    // The command's events may take the unit away: only its id is safe after one.
    const int32_t unit_id = unit->m_unit_id;
    Step step = Step::stop;
    if (saw_enemy_stops(*unit, m_rules_on) || kind < 0) {
      step = Step::stop;
    } else {
      if (m_pause_on_process && g_main_window) {
        start_cursor_blink();
        m_turn_lock = true;
        enter_busy();
        set_timer(g_main_window, TIMER_PROCESS_PAUSE, static_cast<unsigned>(std::max(1, m_pause_process_ms)));
        m_pause_waiting = true;
        while (m_pause_waiting && !g_quit) ClientBase::pump_message();
        leave_busy();
        m_turn_lock = false;
        if (g_quit) return;
        if (break_key_held()) {
          beep_warning();
          return;
        }
      }
      if (const int rule = standing_kind_rule(kind); rule != 0 && kind != ORDER_PRODUCING && kind != ORDER_PROD_EFF_TO) {
        step = m_rules_on[rule] ? Step::next : Step::stop;
      } else if (kind == ORDER_PRODUCING || kind == ORDER_PROD_EFF_TO || kind == ORDER_REPAIR_HOST ||
                 kind == ORDER_SUPPLY_PRODUCER || kind == ORDER_SUPPLY_DRAIN) {
        const int r = standing_kind_rule(kind);
        step = r == 0 || m_rules_on[r] ? Step::next : Step::stop;
      } else if (kind >= ORDER_KIND_COUNT) {
        step = Step::stop;
      } else if (kind == ORDER_ALERT) {
        // A producer whose run is done is asked what to make next.
        step = Step::stop;
        if (unit->m_type_rec && unit->m_type_rec->is_producer) {
          m_pause_when_done = false;
          ask_production(*unit);
          step = m_pause_when_done ? Step::stop : Step::next;
          if (find_unit(unit_id) != unit || m_cur_active_unit != unit) continue;
        }
      } else if (const SpecialKind* row = special_kind(kind)) {
        const int32_t value = kind == ORDER_DIG_IN ? (unit->m_dug_in ? 0 : 1) : row->value;
        last_result = execute_unit_order(*unit, kind, value);
        step = row->after(last_result, m_unit_event_stop);
        if (kind != ORDER_DETONATE && (last_result == 57 || m_unit_event_stop)) step = Step::stop;
        if (step == Step::next && (kind == ORDER_DROP || kind == ORDER_PICKUP || kind == ORDER_RANGE_FIRE))
          m_cmd_from_processing = true;
        if (find_unit(unit_id) != unit || m_cur_active_unit != unit) continue;
      } else {
        m_cmd_from_processing = false;
        last_result = execute_unit_order(*unit, kind, 0);
        if (last_result == 60 || last_result == 61) {
          step = Step::next;
        } else {
          bool mark = last_result == 0 && kind != ORDER_MAINTAIN_POS;
          if (last_result == 0 && kind == ORDER_MAINTAIN_POS) step = Step::next;
          if ((last_result == 59 && m_stop_on_sighting) || last_result == 62 || last_result == 58 ||
              last_result == 46 || last_result == 63 || last_result == 48 || last_result == 49 || last_result == 20)
            mark = false;
          if (last_result == 62) m_unit_lost = true;
          if (step != Step::next) step = mark && !m_unit_event_stop ? Step::again : Step::stop;
          // The range stop: the next pass would take the unit on past its way
          // home, so the player is asked here, at the stop. No keeps it there.
          if (last_result == 62 && m_stop_on_range && find_unit(unit_id) == unit) {
            const bool past = confirm_past_range();
            m_unit_lost = false;
            if (past) {
              step = Step::again;
            } else {
              clear_orders(unit_id);
              step = Step::stop;
            }
          }
        }
        // The unit may be gone with the command's events.
        if (find_unit(unit_id) != unit || m_cur_active_unit != unit) continue;
      }
    }
    if (step == Step::next) {
      dequeue_unit(unit);
      m_cur_active_unit = nullptr;
      continue;
    }
    if (step == Step::again) continue;

    // Stop: the unit waits for the player.
    if (must_reenter_or_detonate(*unit)) {
      show_status(unit->is_reentering() ? "Unit must be detonated or ignored..."
                                        : "Needs To Reenter atmosphere or ignore to crash",
                  false);
      start_cursor_blink();
      return;
    }
    if (saw_enemy_stops(*unit, m_rules_on)) {
      m_saw_enemy_copy = unit->m_alerted;
      unit->m_alerted = false;
      start_cursor_blink();
      return;
    }
    if (unit->m_acted && unit->m_moves == 0 && !(last_result == 59 && m_stop_on_sighting)) continue;
    start_cursor_blink();
    return;
  }
}
