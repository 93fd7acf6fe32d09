// A real game in the play client for the tests that play one: one human seat at
// this machine against the staged Brannock computer player, driven through the
// main window's message loop. The run is seeded, so it repeats.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "Source/command.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "control/game_controller.h"
#include "control/player_manager.h"
#include "engine/screen_services.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/play_game.h"
#include "platform/core/library.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "playclient/main_menu_commands.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/player_prefs.h"
#include "shell/program.h"
#include "shell/window_services.h"
#include "tests/playclient/engine_units.h"
#include "tests/support/main_window_game.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

namespace pgtest {

// Every command the local seat sends, then the game's own sink.
inline std::vector<int32_t> g_sent;
inline int recording_sink(Command* command) {
  if (command) g_sent.push_back(command->m_command_type);
  return send_command_local(command);
}

// Every producer makes its first listed ground unit that can move.
inline bool first_walker_product(GamePlayClient& client, const GameUnit& producer, BasicId& product) {
  for (const TypeValuePair& p : producer.m_type_rec->production) {
    const UnitType* type = client.m_unit_db ? client.m_unit_db->find_type(p.type) : nullptr;
    if (type && type->speed > 0 && type->is_ground_level() && !type->is_producer) {
      product = p.type;
      return true;
    }
  }
  return false;
}

// The program's information window, answering the questions of the turns as the tests need.
class GameWindowPanels : public InfoWindow {
 public:
  using InfoWindow::InfoWindow;
  bool choose_production(GamePlayClient& client, const GameUnit& producer, BasicId& product) override {
    asked_producers.push_back(producer.m_unit_id);
    return first_walker_product(client, producer, product);
  }
  bool ask_start_turn(GamePlayClient&, const TurnReports& reports, bool&) override {
    ++start_prompts;
    start_reports.push_back(reports);
    return true;
  }
  bool ask_end_turn(GamePlayClient&) override {
    ++end_prompts;
    return end_turn_answer;
  }
  int ask_crash_check(GamePlayClient&, const std::vector<std::string>& names) override {
    crash_checks.push_back(names);
    return crash_answer;
  }
  std::vector<int32_t> asked_producers;  // each producer asked what to make, in order
  int start_prompts = 0;
  std::vector<TurnReports> start_reports;  // what each start-of-turn question listed
  int end_prompts = 0;
  bool end_turn_answer = false;  // the end-of-turn prompt: No, so that the turn waits for the test
  std::vector<std::vector<std::string>> crash_checks;  // the names each crash check listed
  int crash_answer = 1;                                // Ditch
};

// Records the queue as each turn begins; answers the end-turn prompt with Yes.
class TestPanels : public InfoPanels {
 public:
  // Each own unit is queued exactly when the rules say it needs the player.
  void turn_started(GamePlayClient& client) override {
    queue_at_start.assign(client.unit_queue().begin(), client.unit_queue().end());
    ++turn_starts;
    const EnemyAdjacentFunc adjacent = [&client](MapLoc s, int32_t l) { return client.enemy_adjacent(s, l); };
    for (const auto& [id, unit] : client.m_units) {
      if (!unit || unit->m_owner != client.player()) continue;
      const bool queued = client.is_unit_queued(unit.get());
      if (queued != unit_wants_player(client, *unit, client.queue_rules(), adjacent)) ++queue_mismatches;
      if (queued) ++queued_units;
    }
  }
  int queue_mismatches = 0;
  int queued_units = 0;
  bool choose_production(GamePlayClient& client, const GameUnit& producer, BasicId& product) override {
    return first_walker_product(client, producer, product);
  }
  void unit_shown(GamePlayClient& client, GameUnit*, int reason) override {
    if (reason == 40 && start_cursor.is_none()) start_cursor = client.cursor_square();
  }
  std::vector<GameUnit*> queue_at_start;
  MapLoc start_cursor;
  // Yes once after each End Turn of the test; the prompts at the end of
  // standing orders are answered No, so the turn waits for the test.
  bool ask_end_turn(GamePlayClient&) override {
    const bool yes = allow_end_turn;
    allow_end_turn = false;
    return yes;
  }
  bool allow_end_turn = false;
  bool ask_start_turn(GamePlayClient&, const TurnReports&, bool&) override { return true; }
  int turn_starts = 0;
};

inline bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::string screenshot(const char* name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

class PlayGameTest : public ::testing::Test, protected testsupport::StagedGameEnvironment {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::open_main_window_at_main_menu(&m_services)); }

  void TearDown() override { testsupport::close_main_window_game(m_controller); }

  void configure() {
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_staged_small_game(config, 24, 16, 6));
    config.m_rules.m_def_cap_kill_vc = true;  // the seats get capitals
    const int32_t brannock = testsupport::register_brannock(config);
    testsupport::add_local_seats(config, 1);
    testsupport::add_computer_seat(config, brannock, "Brannock");
    config.m_players[0]->m_primary_color = SeatColor{230, 40, 40};
    config.m_players[0]->m_secondary_color = SeatColor{250, 240, 200};
    config.m_players[1]->m_primary_color = SeatColor{40, 80, 230};
    config.m_players[1]->m_secondary_color = SeatColor{240, 220, 40};
    // The players' files (records, preferences) are this test's own.
    set_string_property(PROP_PLAYER_FILE_PATH, m_players.path().c_str());
    // Every end of turn asks; the test answers.
    set_bool_property(PROP_ETURN_ALWAYS, true);
    g_game_controller = &m_controller;
  }

  GamePlayClient* client() { return GamePlayClient::instance(); }

  // The seats' players take the test's settings as their preferences (the
  // play client applies a player's preferences when the game arrives), then
  // the game starts.
  int start_game() {
    for (const auto& seat : m_controller.m_config.m_players)
      if (seat && seat->m_seat_type == SEAT_LOCAL_HUMAN && seat->m_name.get()) {
        PlayerPrefs prefs(PREFS_NAMED_PLAYER, seat->m_name.get());
        prefs.capture();
        prefs.save();
      }
    return start_game_in_play_client(m_controller);
  }

  // The local turn has begun and standing orders stopped: a unit waits, or the
  // turn ended on its own.
  bool wait_for_my_turn(int32_t turn, int timeout_ms) {
    return pump_until(
        [&] {
          GamePlayClient* c = client();
          if (c && c->command_sink() != &recording_sink && c->command_sink()) GamePlayClient::set_command_sink(&recording_sink);
          return c && c->my_turn() && c->m_turn >= turn && !c->turn_locked() && !c->busy();
        },
        timeout_ms);
  }

  // The pixel centre of a square in the main window.
  plat::Point centre_of(MapLoc square) {
    MapViewInfo info;
    client()->describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    return {x + info.square_size / 2, y + info.square_size / 2};
  }

  // End Turn from the menu; the prompt is answered Yes this once.
  void end_turn_by_menu() {
    m_panels->allow_end_turn = true;
    plat::trigger_menu_item(client()->menu(), 2237);
  }
  TestPanels* m_panels = nullptr;

  // A new game with the program's information window, at the local seat's
  // first turn; the capital of the seat.
  void start_with_window(GameWindowPanels*& window, GameUnit*& capital) {
    configure();
    set_bool_property(PROP_ETURN_ALWAYS, false);
    ASSERT_EQ(start_game(), 0);
    attach_window(window, capital);
  }

  // The same game with an empty troop transport in the local seat's capital:
  // the engine gets it in the first turn, the game is saved with it and loaded
  // again from the main menu's path, so that the play client knows it from the
  // loaded game's first view. Its id.
  void start_with_transport(GameWindowPanels*& window, GameUnit*& capital, int32_t& transport) {
    ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
    GamePlayClient* c = client();
    transport = pctest::put_in_capital(m_controller, c->player(), "TR", "Ferry");
    ASSERT_GE(transport, 0);
    ASSERT_EQ(c->save_game_to(m_saves.path().c_str(), "ferry.qsg"), 0);
    c->set_panels(std::make_unique<InfoPanels>());  // the window goes before the game's databases
    plat::post_message(g_main_window, plat::WM_COMMAND, 162, 0);
    ASSERT_TRUE(pump_until([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; }, 10000));
    plat::pump_pending();
    ASSERT_EQ(open_saved_game((m_saves.path() + "/ferry.qsg").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(attach_window(window, capital));
  }

  pctest::EngineView engine_view(int32_t id) { return pctest::engine_view(m_controller, id); }

  void choose_tab(GameWindowPanels& window, int tab) {
    plat::Hwnd strip = plat::dialog_item(window.docked(), 1234);
    const plat::Rect r = plat::tab_item_rect(strip, tab);
    plat::simulate_click(strip, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    plat::pump_pending();
  }

  // Saved under the name, back to the main menu and loaded from there by "Load
  // Saved Game", the file picked in its file dialog (whose title comes back).
  // The menu's command runs here, as the menu runs it, so that new test panels
  // are in place before the loaded game's first message is handled.
  void save_and_load_from_main_menu(const char* name, std::string& asked_title) {
    ASSERT_EQ(client()->save_game_to(m_saves.path().c_str(), name), 0);
    plat::post_message(g_main_window, plat::WM_COMMAND, 162, 0);
    ASSERT_TRUE(pump_until([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; }, 10000));
    plat::pump_pending();
    register_play_client_menu_commands();
    const std::string path = m_saves.path() + "/" + name;
    auto old_hook = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
      asked_title = r.title;
      return path;
    });
    auto* menu = dynamic_cast<MainMenuBase*>(g_current_screen);
    const MainMenuHandler load = menu ? main_menu_command(155) : nullptr;
    if (load) load(*menu);
    plat::set_file_dialog_hook(old_hook);
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(GamePlayClient::instance() != nullptr && g_current_screen == GamePlayClient::instance());
    auto again = std::make_unique<TestPanels>();
    m_panels = again.get();
    client()->set_panels(std::move(again));
  }

  // The play client's information window on the game, at the local seat's
  // first turn; the capital of the seat.
  void attach_window(GameWindowPanels*& window, GameUnit*& capital) {
    GamePlayClient* c = client();
    ASSERT_NE(c, nullptr);
    auto owned = std::make_unique<GameWindowPanels>(*c);
    window = owned.get();
    c->set_panels(std::move(owned));
    window->create_info_windows();
    ASSERT_TRUE(wait_for_my_turn(1, 60000)) << "the first turn never reached the local seat";
    for (const auto& [id, unit] : c->m_units)
      if (unit && unit->m_owner == c->player() && unit->m_capital) capital = unit.get();
    ASSERT_NE(capital, nullptr);
    // Turns ended by End Turn until the capital has made two units, which
    // wait in it.
    const int32_t capital_id = capital->m_unit_id;
    while (capital->m_cargo.size() < 2 && c->m_turn < 16) {
      const int32_t turn = c->m_turn;
      plat::trigger_menu_item(c->menu(), 2237);
      ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
      capital = c->find_unit(capital_id);
      ASSERT_NE(capital, nullptr);
    }
    // The units offered are put on sentry, as a player leaves them to guard
    // the capital, so that the capital is what its square shows.
    for (int k = 0; k < 8; ++k) {
      GameUnit* u = c->current_unit();
      if (!u || u->m_host_id != capital_id) break;
      const int32_t id = u->m_unit_id;
      plat::post_message(g_main_window, plat::WM_COMMAND, 2028, 0);
      ASSERT_TRUE(pump_until([&] { return c->current_unit() == nullptr || c->current_unit()->m_unit_id != id; }, 5000));
      ASSERT_TRUE(wait_for_my_turn(c->m_turn, 5000));
    }
  }

  testsupport::TempDir m_saves;
  testsupport::TempDir m_players;
};

}  // namespace pgtest
