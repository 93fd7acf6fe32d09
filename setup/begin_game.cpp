// Starting the game from the set-up screen: the network checks, handing the
// seats to the controller, pruning the databases with backups, building the
// game on a worker thread while the progress window runs, and the outcome.
#include <chrono>
#include <thread>

#include "control/ai_host.h"
#include "control/game_controller.h"
#include "control/named_mutex.h"
#include "control/threads.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/progress_window.h"

using namespace plat;

namespace {

std::vector<ErrorCode> controller_errors(const GameController& c) { return {c.errors().begin(), c.errors().end()}; }

}  // namespace

void GameSetupClient::restore_libraries(const OwnedString& wb, const OwnedString& up) {
  if (!wb.is_null()) config().m_def_wb_dll = wb;
  if (!up.is_null()) config().m_def_up_dll = up;
}

void GameSetupClient::restore_databases() {
  GameConfig& c = config();
  c.m_terr_db.clear();
  c.m_terr_db.copy_from(m_terr_db_backup);
  c.m_unit_db.clear();
  c.m_unit_db.copy_from(m_unit_db_backup);
}

void GameSetupClient::begin_game() {
  GameConfig& c = config();
  // 1. The button reads "Cancel Game" while a started network game waits for its players.
  if (start_pending()) {
    cancel_start();
    broadcast_control_line("CONTROL: " + chat_name() + " requested cancellation.");
    return;
  }
  // A network game's opponents must all be there and seated.
  if (c.m_rules.m_oppo_type == 3) {
    show_tab(tab_position(96));
    const std::size_t connections = logged_in_count();
    std::size_t remote = 0, named = 0;
    for (const auto& s : m_seats)
      if (s->m_seat_type == SEAT_REMOTE_HUMAN) {
        ++remote;
        if (s->m_name.get()) ++named;
      }
    std::vector<ErrorCode> codes;
    if (connections == 0) codes.push_back(74);
    if (remote == 0) codes.push_back(71);
    if (remote != connections) codes.push_back(73);
    if (named < remote) codes.push_back(72);
    if (!codes.empty()) {
      report_errors("While Verifying Connected Opponents", codes);
      return;
    }
  }
  // 2. A game the controller still holds goes first: its seats are about to be replaced.
  if (m_controller->m_engine || !m_controller->m_players.empty()) m_controller->shut_down_game(true);
  // The seats go to the controller; the unchecked libraries are left out.
  commit_seats();
  OwnedString wb_aside, up_aside;
  if (m_dialog && dialog_button_checked(m_dialog, 1163) != 1 && c.m_def_wb_dll.get()) {
    wb_aside = c.m_def_wb_dll;
    c.m_def_wb_dll.clear();
  }
  if (m_dialog && dialog_button_checked(m_dialog, 2332) != 1 && c.m_def_up_dll.get()) {
    up_aside = c.m_def_up_dll;
    c.m_def_up_dll.clear();
  }
  if (!m_controller->validate_config()) {
    restore_seats();
    restore_libraries(wb_aside, up_aside);
    report_errors("While Validating Game Setup", controller_errors(*m_controller));
    return;
  }
  // 3. Pruning, with backups of both databases and of every seat's exclusions,
  // so that a failed start gives everything back as it was.
  m_unit_db_backup.clear();
  m_unit_db_backup.copy_from(c.m_unit_db);
  for (const auto& row : m_unit_rows)
    if (!row->included) c.m_unit_db.remove_type(row->id);
  std::vector<std::vector<BasicId>> excluded_before;
  for (auto& seat : c.m_players) {
    excluded_before.push_back(seat->m_excluded_types);
    std::erase_if(seat->m_excluded_types, [&](const BasicId& id) { return !c.m_unit_db.find_type(id); });
  }
  m_terr_db_backup.clear();
  m_terr_db_backup.copy_from(c.m_terr_db);
  for (const auto& row : m_terrain_rows)
    if (!row->included) c.m_terr_db.remove_category(row->id);
  auto undo = [&] {
    restore_databases();
    for (std::size_t i = 0; i < c.m_players.size() && i < excluded_before.size(); ++i)
      c.m_players[i]->m_excluded_types = excluded_before[i];
    restore_libraries(wb_aside, up_aside);
    restore_seats();
    unload_ai_plugins();
  };

  // 4. The game is built on a worker while the windows keep running.
  create_progress_window(nullptr);
  progress_set_title("Starting A Game");
  progress_set_line1("Game Initialization");
  progress_set_line2("Preparing Game");
  show_progress_window();
  if (m_dialog) enable_window(m_dialog, false);
  if (g_main_window) set_menu(g_main_window, nullptr);
  NamedMutex start_mutex;
  start_mutex.create("START_MUTEX");
  int32_t result = -1;
  {
    WorkerThread worker;
    GameController* controller = m_controller;
    worker.create_suspended("game start", [controller, &start_mutex, &result](const std::atomic<bool>&) {
      const int32_t r = controller->start_game();
      start_mutex.wait(INFINITE);
      result = r;
      start_mutex.release();
    });
    worker.resume();
    auto read_result = [&] {
      start_mutex.wait(INFINITE);
      const int32_t r = result;
      start_mutex.release();
      return r;
    };
    while (read_result() < 0 && !g_quit) {
      pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Leaving the block waits for the worker: a quitting program still gets a
    // finished start to take apart.
  }
  if (g_quit) {
    m_controller->shut_down_game(false);
    undo();
    return;
  }
  close_progress_window();
  if (m_dialog) enable_window(m_dialog, true);
  if (g_main_window) set_menu(g_main_window, m_menu);

  if (result != 0 && result != 30) {
    undo();
    report_errors("While Setting Up The Game", controller_errors(*m_controller));
    return;
  }
  if (result == 30) {
    undo();
    if (m_dialog) show_window(m_dialog, SW_HIDE);
    switch_to(make_main_menu());
    return;
  }
  // Started: the copies of the library names are dropped, the game is handed on;
  // a network game first waits for its players to take the databases.
  if (c.m_rules.m_oppo_type == 3) {
    start_network_game();
    return;
  }
  hand_game_to_play_client(*this);
}
