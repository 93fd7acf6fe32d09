// The start of the local player's turn, the end of it and the crash check.
#include <climits>
#include <cstdio>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/turn_report_event.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "platform/core/message_box.h"
#include "playclient/production_report.h"
#include "playclient/report_dialogs.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

// Setting m_process_sent_lock before posting keeps a second request out of the message queue until
// the lock is released.
void GamePlayClient::request_unit_processing() {
  if (m_turn_lock || m_process_sent_lock || !my_turn() || !g_main_window) return;
  m_process_sent_lock = true;
  post_message(g_main_window, UM_PROCESS_UNITS, 0, 0);
}

// Shows the turn's results, rebuilds the unit queue, asks the player if there is reason to, and
// then starts processing. m_process_sent_lock is held from the first line, so
// request_unit_processing does nothing if a step in between calls it.
void GamePlayClient::turn_start_processing(std::unique_ptr<TurnReportEvent> report) {
  m_process_sent_lock = true;
  bool has_reports = false;
  if (report) {
    UnitPairList produced, constructed;
    turn_report(*report, produced, constructed);
    has_reports = !produced.empty() || !constructed.empty();
    show_unit_info(m_shown_unit, 75);
    m_panels->refresh_score(*this);
    char text[300];
    // Puts one status line per pair, such as "Harbor produces the Destroyer"; a unit that can't be
    // found or has no name reads "Unknown".
    auto say = [this, &text](const UnitPairList& pairs, const char* verb) {
      for (const auto& [source_id, new_id] : pairs) {
        const GameUnit* source = find_unit(source_id);
        const GameUnit* made = find_unit(new_id);
        const char* a = source && source->m_name.get() ? source->m_name.get() : "Unknown";
        const char* b = made && made->m_name.get() ? made->m_name.get() : "Unknown";
        std::snprintf(text, sizeof text, "%s %s the %s", a, verb, b);
        show_status(text, true);
      }
    };
    say(produced, "produces");
    say(constructed, "constructs");
    ::refresh_pending_gifts(*this);
    ::refresh_proposed_treaties(*this);
    // The fill must come before line_count, which counts the rows in the report's list. Pairs
    // whose units are gone add no row, so the count can be 0 although the report had entries.
    ProductionReport::fill(*this, produced, constructed, m_turn);
    if (ProductionReport::line_count() > 0 && get_bool_property(PROP_TOG_PREP)) ProductionReport::show(*this);
  } else {
    set_active_self();
  }
  // What this turn brought that the player would look at before it ends.
  m_turn_news = has_reports || (!m_sighting_reports.empty() && m_prompt_recon_report) ||
                (!m_combat_reports.empty() && m_prompt_combat_report);
  // Starts false and turns true on the first turn, for a unit that wants the player or for a
  // producer at work. If it is still false after the loop, the start question is asked.
  m_continue_processing = false;
  m_cur_active_unit = nullptr;
  if (m_turn <= 1) {
    ask_production_for_idle();
    m_continue_processing = true;
  }

  // The queue holds plain pointers to units that m_units owns, so it is rebuilt from that map; the
  // units are sorted once, after the loop.
  m_unit_queue.clear();
  for (const auto& [id, unit] : m_units) {
    if (!unit || unit->m_owner != m_player_position) continue;
    if (m_turn <= 1) unit->m_alerted = false;
    if (wants_player(*unit)) {
      m_continue_processing = true;
      requeue_unit(unit.get(), false);
    }
    if (!m_continue_processing && unit->m_type_rec && unit->m_type_rec->is_producer &&
        current_order_kind(*unit) == ORDER_PRODUCING)
      m_continue_processing = true;
  }
  sort_unit_queue(m_queue_default_sort);
  m_panels->turn_started(*this);
  if (m_menu) {
    const bool recon = !m_sighting_reports.empty(), combat = !m_combat_reports.empty();
    for (unsigned id : {217u, 219u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (recon ? MF_ENABLED : MF_GRAYED));
    for (unsigned id : {218u, 220u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (combat ? MF_ENABLED : MF_GRAYED));
  }
  rebuild_map();

  // A turn in which no unit wants the player and no producer is producing
  // opens with the question too: it reminds the player that nothing is made.
  const bool prompt = m_prompt_start_turn || (!m_sighting_reports.empty() && m_prompt_recon_report) ||
                      (!m_combat_reports.empty() && m_prompt_combat_report) ||
                      (has_reports && m_stop_on_prod_report) || !m_continue_processing;
  if (prompt) {
    stop_cursor_blink();
    redraw_square(m_cursor);
    enter_busy();
    // Records which kinds of report this turn has, both for the question and for the "don't
    // prompt" answer below.
    TurnReports reports{has_reports, !m_sighting_reports.empty(), !m_combat_reports.empty()};
    bool dont_prompt = false;
    const bool go = m_panels->ask_start_turn(*this, reports, dont_prompt);
    leave_busy();
    // Switches off the prompts of the kinds that were present: with production and combat reports
    // but no sightings, m_prompt_recon_report keeps its value.
    if (dont_prompt) {
      if (reports.production) m_stop_on_prod_report = false;
      if (reports.recon) m_prompt_recon_report = false;
      if (reports.combat) m_prompt_combat_report = false;
      update_menu_checks();
    }
    start_cursor_blink();
    m_continue_processing = go;
    // The player wants to wait. Both locks are released so that continue_with_turn can get its
    // request through later.
    if (!go) {
      m_turn_lock = false;
      m_process_sent_lock = false;
      return;
    }
  }
  if (m_continue_processing && g_main_window) {
    set_timer(g_main_window, TIMER_START_PROCESSING, 50);
  } else {
    // Both locks must go first, since request_unit_processing returns while either is set.
    m_process_sent_lock = false;
    m_turn_lock = false;
    request_unit_processing();
  }
}

// Ends the turn, asking first where the settings call for it. m_turn_lock keeps a second call out
// while a dialog is open; the paths that give up release it, and after a successful command it
// stays set. A forced call comes from end_turn_command, which has made the crash check itself.
void GamePlayClient::end_turn(bool forced) {
  m_processing_halted = true;
  if (m_turn_lock || m_resigned) return;
  m_turn_lock = true;
  bool yes = true;
  // The turn before m_pbem_turn asks whatever the settings say: with m_pbem_turn 10, turn 9 makes
  // both conditions true. Open treaties and gifts are a reason to ask just when the call is not
  // forced.
  const bool consider = m_end_turn_warning || m_prompt_end_turn || m_turn == m_pbem_turn - 1;
  const bool show = consider && (m_prompt_end_turn || !m_continue_processing ||
                                 (!forced && (!m_proposed_treaties.empty() || !m_pending_gifts.empty())) ||
                                 m_turn == m_pbem_turn - 1);
  if (show) {
    m_cursor_phase = true;
    redraw_square(m_cursor);
    enter_busy();
    yes = m_panels->ask_end_turn(*this);
    leave_busy();
    if (g_main_window) set_focus(g_main_window);
  }
  // The End Turn command has asked already; a turn ended from its prompt asks
  // here, so that no flyer crashes without the player being told first.
  if (yes && !forced) {
    m_turn_lock = false;  // a queued unit asks for processing
    if (!pass_crash_check()) {
      // With units in the queue no cancel message is posted; pass_crash_check may have queued the
      // endangered units and requested their processing.
      if (m_unit_queue.empty() && g_main_window) post_message(g_main_window, UM_END_TURN_CANCELLED, 0, 0);
      return;
    }
    m_turn_lock = true;
  }
  if (!yes) {
    m_turn_lock = false;
    if (g_main_window) post_message(g_main_window, UM_END_TURN_CANCELLED, 0, 0);
    return;
  }
  stop_unit_move_sound();
  Command command(CMD_END_TURN, m_player_position);
  const int32_t result = send_command(command, true);
  // A refused command leaves the turn open, with the proposed treaties and pending gifts
  // untouched.
  if (result != 0) {
    m_turn_lock = false;
    return;
  }
  ::clear_proposed_treaties(*this);
  ::refresh_proposed_treaties(*this);
  ::clear_pending_gifts(*this);
}

// Picks the player's units with a range, no fuel left and no host carrying them. A unit with range
// 0 is left out even at fuel 0. The pointers belong to m_units and last no longer than its
// entries.
std::vector<GameUnit*> GamePlayClient::crash_candidates() const {
  std::vector<GameUnit*> out;
  for (const auto& [id, unit] : m_units)
    if (unit && unit->m_owner == m_player_position && unit->m_type_rec && unit->m_type_rec->range != 0 &&
        unit->m_fuel == 0 && unit->m_host_id == NO_UNIT_ID)
      out.push_back(unit.get());
  return out;
}

// Returns 0 to stay in the turn, a negative value to go through the listed units first, and a
// positive one to end the turn. An empty list counts as consent without a dialog.
int GamePlayClient::confirm_crash_check(const std::vector<std::string>& names) {
  if (names.empty()) return 1;
  enter_busy();
  const int answer = m_panels->ask_crash_check(*this, names);
  leave_busy();
  return answer;
}

void GamePlayClient::end_turn_command() {
  if (!my_turn()) {
    show_status("It must be your active turn to end the turn", false);
    play_error_sound();
    return;
  }
  if (!pass_crash_check()) return;
  // Takes away one of end_turn's reasons to ask, the one for a turn that was not continued.
  m_continue_processing = true;
  end_turn(true);
}

bool GamePlayClient::pass_crash_check() {
  const std::vector<GameUnit*> candidates = crash_candidates();
  std::vector<std::string> names;
  for (const GameUnit* u : candidates) names.push_back(describe_unit_line(*u));
  const int answer = confirm_crash_check(names);
  if (answer == 0) return false;
  if (answer < 0) {
    // Replaces the whole queue, so that just the endangered units are left in it.
    m_unit_queue.assign(candidates.begin(), candidates.end());
    set_current_unit(nullptr);
    request_unit_processing();
    return false;
  }
  return true;
}

// Takes processing up again after a pause. If a unit was lost and m_stop_on_range is set, the
// player must first agree to go on; a refusal clears the active unit's orders and requests
// nothing.
void GamePlayClient::continue_with_turn() {
  if (!my_turn()) return;
  if (m_unit_lost && m_stop_on_range) {
    if (!confirm_past_range()) {
      // Its route would take it on at the next pass; it stays and waits instead.
      if (GameUnit* unit = m_cur_active_unit; unit && !unit->m_orders.empty()) clear_orders(unit->m_unit_id);
      m_unit_lost = false;
      start_cursor_blink();
      return;
    }
    m_unit_lost = false;
  }
  m_processing_halted = false;
  m_continue_processing = true;
  request_unit_processing();
}
