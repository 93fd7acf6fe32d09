// The command dispatcher: menu items, hot keys and the buttons of the play
// client's windows, by command id.
#include <cstdio>
#include <string>

#include "Source/command.h"
#include "Source/commands.h"
#include "control/game_controller.h"
#include "playclient/end_of_game.h"
#include "playclient/game_lock.h"
#include "playclient/game_play_client.h"
#include "playclient/report_commands.h"
#include "playclient/unit_reports.h"
#include "platform/core/message_box.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/app_messages.h"
#include "shell/colour_organizer.h"
#include "shell/shared_reports.h"
#include "shell/mini_map.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// The three decisions that end a player's part: command, refusal while it is
// not the player's turn, and the question.
struct DecisionRow {
  int id;
  int32_t command;
  const char* not_your_turn;
  const char* question;
  const char* caption;
};
constexpr DecisionRow kDecisions[] = {
    {2301, CMD_END_GAME, "You Can Only End It During Your Turn", "Are you sure you want to end the game?",
     "You Really Want To Stop?"},
    {165, CMD_RESIGN, "You Can Only Resign During Your Turn", "Are you sure you want to give up?",
     "You Really Want To Resign?"},
    {166, CMD_ABDICATE, "You Can Only Abdicate During Your Turn", "Ready to let the computer take over?",
     "You Really Want To Abdicate?"},
};

// Flags toggled by a menu item and kept in a property.
struct ToggleRow {
  int id;
  bool GamePlayClient::*flag;
  PropertyId property;
};

}  // namespace

// Runs the three decisions of the table along one path: turn check, question, then the command to
// the engine. Ending the game goes on to end the turn; the other two record a result instead. An
// id without a row, or a busy client, does nothing.
void GamePlayClient::decision_command(int id) {
  const DecisionRow* row = nullptr;
  for (const DecisionRow& r : kDecisions)
    if (r.id == id) row = &r;
  if (!row || busy()) return;
  if (!my_turn()) {
    show_status(row->not_your_turn, false);
    play_error_sound();
    return;
  }
  // The client is held busy only while the question is open, and is released before the answer is
  // acted on.
  enter_busy();
  const bool yes = message_box(row->question, row->caption, MB_YESNO) == IDYES;
  leave_busy();
  if (!yes) return;
  // The game's figures are the player's before giving up: the command's own
  // events take the units away while it runs.
  const EndGameStats figures = compute_end_game_stats(*this);
  Command command(row->command, m_player_position);
  const int32_t result = send_command(command, false);
  if (row->command == CMD_END_GAME) {
    if (result == 0) {
      m_continue_processing = true;
      end_turn(false);
    } else {
      message_box("You cannot end this game.", "Sorry...", MB_OK);
    }
    return;
  }
  // The loss counts only once the engine took the resignation.
  if (result != 0) return;
  m_panels->record_result(*this, 2, figures);
  m_continue_processing = true;
  m_resigned = true;
}

// A switch the player flips outlives the game and the program: it goes to the
// settings file and into the seat's preferences, which a game applies as it starts.
void GamePlayClient::keep_player_setting(PropertyId id, bool is_int) {
  // Both save calls take only the id and so write what the property store holds: a caller must set
  // the property before coming here.
  if (is_int)
    save_int_property(id);
  else
    save_bool_property(id);
  save_player_prefs();
}

// Flips one rule in the client, the property store, the saved settings and the menu, in that
// order. Switching it on during the player's turn also runs the rule at once; switched on at
// another time it is only stored.
void GamePlayClient::toggle_queue_rule(int command) {
  const QueueRuleRow* row = queue_rule_by_command(command);
  if (!row) return;
  const bool on = !m_rules_on[row->rule];
  m_rules_on.set(row->rule, on);
  set_bool_property(row->property, on);
  keep_player_setting(row->property, false);
  if (m_menu) check_menu_item(m_menu, static_cast<unsigned>(command), MF_BYCOMMAND | (on ? MF_CHECKED : 0));
  if (on && my_turn()) queue_rule_units(row->rule);
}

// Two groups of ids share this method. The first sorts the queue now, and does nothing outside the
// player's turn; the second changes and keeps the default mode without sorting. A lookup answers
// below 0 for an id outside its group.
void GamePlayClient::sort_queue_command(int command) {
  if (const int mode = sort_mode_of_command(command); mode >= 0) {
    if (my_turn()) sort_unit_queue(mode);
    return;
  }
  if (const int mode = default_sort_mode_of_command(command); mode >= 0) {
    m_queue_default_sort = mode;
    set_int_property(PROP_Q_DEF_SORT, mode);
    keep_player_setting(PROP_Q_DEF_SORT, true);
    update_menu_checks();
  }
}

// Ids 2560 to 2565 stand for levels 0 to 5, so 2563 asks for level 3. The range is checked in
// on_command, not here.
void GamePlayClient::zoom_command(int command) {
  zoom_to_level(command - 2560, m_shown_unit, *this);
  update_menu_checks();
}

void GamePlayClient::refresh_unit_cursor() {
  if (m_shown_unit) set_unit_cursor(m_shown_unit, *this);
}

// Stops the running processing, then leaves the map modes tested below. The tests are separate and
// not a chain, so a single Break can end several modes at once.
void GamePlayClient::break_command() {
  m_continue_processing = false;
  if (m_manual_move) {
    m_manual_move = false;
    m_route_points.clear();
    if (g_main_window) kill_timer(g_main_window, TIMER_DRAG_TIP);
    redraw_map();
  }
  if (m_dragging) {
    m_dragging = false;
    m_drag_route.clear();
    if (g_main_window) kill_timer(g_main_window, TIMER_DRAG_TIP);
    redraw_map();
  }
  if (m_group_select) {
    // Break cancels the box: nothing is grouped.
    m_group_select = false;
    redraw_map();
  }
  if (m_quick_op) {
    // The pending square is emptied before the toggle, so leaving the mode this way finds nothing
    // waiting.
    m_quick_pending = MapLoc();
    toggle_quick_order_point();
  }
  // The toggle is called only while the mode is on; without the test Break would switch it on.
  if (m_escort_select_mode) toggle_escort_selection();
}

// Answers 20 when there is no controller or the game lock is not obtained, else the controller's
// own result, where 0 is success. The lock is a local object, so it is held until the save has
// returned.
int32_t GamePlayClient::save_game_to(const char* folder, const char* name) {
  if (!g_game_controller) return 20;
  PumpingGameLock game(g_game_controller);
  return game.ok() ? g_game_controller->save_game(folder, name) : 20;
}

void GamePlayClient::save_game_command() {
  if (!g_game_controller || busy()) return;
  enter_busy();
  // The property may be null, and a std::string must not be built from a null pointer; the dialog
  // then starts with an empty folder.
  std::string folder = get_string_property(PROP_QSG_FILE_PATH) ? get_string_property(PROP_QSG_FILE_PATH) : "";
  std::string name;
  if (m_panels->choose_save_file(*this, "Please Enter Saved Game Name", "qsg", folder, name)) {
    const int32_t result = save_game_to(folder.c_str(), name.c_str());
    if (result != 0) {
      show_error("While Saving A Game", result);
    } else {
      add_recent_file(name.c_str(), folder.c_str());
      message_box("Game Successfully Saved", "", MB_OK);
    }
  }
  leave_busy();
}

void GamePlayClient::save_map_command(bool scenario) {
  // A map would show every player's secrets while more than one human plays.
  if (!g_game_controller || busy()) return;
  // A finished game passes whatever its number of human players; a running one passes with at most
  // one.
  if (!g_game_controller->is_game_over() && human_player_count() > 1) return;
  enter_busy();
  const PropertyId folder_id = scenario ? PROP_QSN_FILE_PATH : PROP_QMP_FILE_PATH;
  std::string folder = get_string_property(folder_id) ? get_string_property(folder_id) : "";
  std::string name;
  if (m_panels->choose_save_file(*this, scenario ? "Enter Scenario File Name" : "Enter Map File Name",
                                 scenario ? "qsn" : "qmp", folder, name)) {
    const int32_t result = scenario ? g_game_controller->save_as_scenario(folder.c_str(), name.c_str())
                                    : g_game_controller->save_as_map(folder.c_str(), name.c_str());
    if (result != 0) show_error(scenario ? "While Saving Scenario" : "While Saving A Map", result);
  }
  leave_busy();
}

// Offers the id to one handler after another. The first that accepts it ends the search, so the
// order decides who gets an id that two of them know. The tables come before the switch, which
// holds the single commands. The answer is 0 on every path, also for an id that nothing accepts.
int GamePlayClient::on_command(Hwnd w, WParam wp, LParam lp) {
  // The low word is the id; in a Windows command message the high word carries a notification code
  // or accelerator mark, which would spoil the comparisons.
  const int id = static_cast<int>(low_word(static_cast<std::uintptr_t>(wp)));
  static const ToggleRow kToggles[] = {
      {2309, &GamePlayClient::m_stop_on_prod_report, PROP_STOP_PROD},
      {2232, &GamePlayClient::m_stop_on_sighting, PROP_STOP_SPOT},
      {2236, &GamePlayClient::m_end_turn_warning, PROP_STOP_ETURN},
      {2278, &GamePlayClient::m_prompt_end_turn, PROP_ETURN_ALWAYS},
      {2279, &GamePlayClient::m_prompt_start_turn, PROP_STURN_ALWAYS},
      {2280, &GamePlayClient::m_prompt_recon_report, PROP_STURN_RECON},
      {2281, &GamePlayClient::m_prompt_combat_report, PROP_STURN_COMBAT},
      {2944, &GamePlayClient::m_single_click_move, PROP_SINGLE_CLICK_MOVE},
      {2231, &GamePlayClient::m_stop_on_range, PROP_STOP_FUEL},
  };
  // An order chosen in a unit report acts on the report's unit, not the shown one.
  if (run_popup_unit_order(*this, id)) return 0;
  if (map_mode_key(id)) return 0;
  if (m_panels->window_command(*this, id)) return 0;
  for (const ToggleRow& row : kToggles)
    if (row.id == id) {
      // The flag flips first, since the property, the saved setting and the check mark all follow
      // from its new value.
      this->*row.flag = !(this->*row.flag);
      set_bool_property(row.property, this->*row.flag);
      keep_player_setting(row.property, false);
      if (m_menu) check_menu_item(m_menu, static_cast<unsigned>(id), MF_BYCOMMAND | (this->*row.flag ? MF_CHECKED : 0));
      return 0;
    }
  // Display toggles of the map view: not stored, only shown.
  static const std::pair<int, bool MapView::*> kDisplay[] = {
      {2130, &GamePlayClient::m_show_moved}, {2131, &GamePlayClient::m_show_readiness}, {2234, &GamePlayClient::m_show_crippled},
      {2148, &GamePlayClient::m_map_tooltips}, {2952, &GamePlayClient::m_location_text}, {2956, &GamePlayClient::m_blanked}};
  for (const auto& [toggle, flag] : kDisplay)
    if (toggle == id) {
      this->*flag = !(this->*flag);
      if (m_menu) check_menu_item(m_menu, static_cast<unsigned>(id), MF_BYCOMMAND | (this->*flag ? MF_CHECKED : 0));
      // Tooltips are no part of the drawn map, so this toggle needs no rebuild, only the removal
      // of a tip still showing when it is switched off.
      if (id == 2148) {
        if (!m_map_tooltips) hide_map_tip();
      } else {
        // The cursor's picture shows the marks these toggles switch.
        if (id == 2130 || id == 2131 || id == 2234) refresh_unit_cursor();
        rebuild_map();
      }
      return 0;
    }
  if (queue_rule_by_command(id)) {
    toggle_queue_rule(id);
    return 0;
  }
  if (map_mode_command(id)) return 0;
  if (sort_mode_of_command(id) >= 0 || default_sort_mode_of_command(id) >= 0) {
    sort_queue_command(id);
    return 0;
  }
  if (id >= 2560 && id <= 2565) {
    zoom_command(id);
    return 0;
  }
  if (run_report_menu_command(*this, id)) return 0;
  switch (id) {
    case 129:
      // The argument is false only when lp is 1 and there is no game controller; in the other
      // cases it is true.
      if (!busy()) leave_game(!(lp == 1 && !g_game_controller));
      return 0;
    case 130:
      if (!busy()) {
        leave_game(true);
        // Posted rather than sent, so the close is handled after this command has returned to the
        // message loop.
        if (g_main_window) post_message(g_main_window, WM_CLOSE, 0, 0);
      }
      return 0;
    case 162:
      if (!busy()) leave_game(false);
      return 0;
    case 154: save_game_command(); return 0;
    case 153: save_map_command(false); return 0;
    case 176: save_map_command(true); return 0;
    case 2301:
    case 165:
    case 166: decision_command(id); return 0;
    case 2237: end_turn_command(); return 0;
    case 2027: continue_with_turn(); return 0;
    case 2233: break_command(); return 0;
    case 163:
      if (g_game_controller) g_game_controller->final_save();
      return 0;
    case 2338: show_status_log(); return 0;
    case 2304: open_sighting_age_dialog(); return 0;
    case 2505: m_chat.focus_line(); return 0;
    case 2823:
      apply_player_color_sets(*this);
      refresh_unit_cursor();
      rebuild_map();
      return 0;
    case 2370:
      if (m_unit_db && m_terr_db) {
        // The window is made on first use, once both databases are present, and kept for later
        // calls. The factory's result is tested again before it is shown.
        if (!m_battle_odds) m_battle_odds = call_shared(shared_report_windows().make_battle_odds, *m_unit_db, *m_terr_db);
        if (m_battle_odds) m_battle_odds->show();
      }
      return 0;
    case 2754:
      if (!save_player_prefs()) show_status("The preferences could not be saved", false);
      return 0;
    case 140: center_on_cursor(); return 0;
    case 142: step_status_history(false); return 0;
    case 143: step_status_history(true); return 0;
    case 144:
    case 145:
    case 2943:
      // The command id itself is the stored view, so picking the view already shown costs no
      // rebuild.
      if (id != m_display_view) {
        m_display_view = id;
        refresh_unit_cursor();
        rebuild_map();
      }
      return 0;
    case 2942: open_mini_map(); return 0;
    case 2273:
      // Writes the default sort to the settings only; unlike keep_player_setting, this case and
      // the next do not save the seat's preferences.
      set_int_property(PROP_Q_DEF_SORT, m_queue_default_sort);
      save_int_property(PROP_Q_DEF_SORT);
      return 0;
    case 2286:
      for (const QueueRuleRow& row : g_queue_rules) {
        set_bool_property(row.property, m_rules_on[row.rule]);
        save_bool_property(row.property);
      }
      return 0;
    case 217:
    case 219:
    case 218:
    case 220: {
      // Odd ids are recon and even ones combat, and 219 and 220 are the area walks. For 219 recon
      // is true, the walk starts in area mode, and an empty list shows caption 219 - 217 = 2,
      // "Area Recon Report".
      const bool recon = id == 217 || id == 219;
      if (!recon && !m_combat_reports.empty()) {
        start_combat_walk(id == 220);
        return 0;
      }
      if (recon && !m_sighting_reports.empty()) {
        start_recon_walk(id == 219);
        return 0;
      }
      if (busy() || !(recon ? m_sighting_reports.empty() : m_combat_reports.empty())) return 0;
      static const char* const kCaptions[] = {"Recon Report", "Combat Report", "Area Recon Report",
                                              "Area Combat Report"};
      message_box("Nothing to Report!", kCaptions[id - 217], MB_OK);
      return 0;
    }
    case 2390:
    case 2391:
      if (g_game_controller) {
        if (id == 2390)
          g_game_controller->toggle_auto_save_by_turn();
        else
          g_game_controller->toggle_auto_save();
      }
      update_menu_checks();
      return 0;
    default: break;
  }
  return 0;
}
