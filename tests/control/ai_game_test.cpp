// A real game between two computer seats on the staged default plug-in: the
// game goes on turn after turn, nobody is shown a message box, and the seats'
// cities are kept producing. Ending it stops the computer players where they stand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "control/ai_player.h"
#include "control/game_controller.h"
#include "control/named_mutex.h"
#include "control/player_manager.h"
#include "engine/engine_order.h"
#include "engine/engine_unit.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

using testsupport::ScopedEnv;

struct Watch {
  std::mutex lock;
  std::condition_variable changed;
  int32_t turn = 0;
  bool over = false;
  std::map<int32_t, int32_t> producing;  // seat -> most cities seen producing at a turn start
};

class AIGame : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
  }
  void TearDown() override {
    plat::set_plugin_directory("");
    set_screen_services(nullptr);
  }

  // Two computer seats of the default plug-in on a small map.
  static void configure(GameController& controller) {
    GameConfig& config = controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 30, 20, 8));
    config.m_rules.m_def_anihilation_vc = true;
    auto* entry = new AIRegistryEntry;
    replace_string(entry->dll_name, "Brannock.dll");
    config.m_ai_registry.entries.push_back(entry);
    for (int32_t i = 0; i < 2; ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = i;
      seat->m_seat_type = SEAT_AI;
      seat->m_ai_index = 0;
      seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
      seat->m_start_cities = 2;
      config.m_players.push_back(std::move(seat));
    }
  }

  // The computer players' turn calls that have not returned yet.
  static std::size_t running_turn_calls(GameController& controller) {
    std::size_t n = 0;
    for (const auto& object : controller.m_players)
      if (auto* ai = dynamic_cast<AIPlayer*>(object.get())) n += ai->turn_thread_count();
    return n;
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_state;
  // The plug-in reads its default script from the staged installation.
  ScopedEnv m_install_dir{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  ScopedEnv m_state_home{"XDG_STATE_HOME", m_state.path()};
  ScopedEnv m_seed{"QUORVALE_SEED", "11"};
  enginetest::RecordingScreenServices m_screen;
};

TEST_F(AIGame, TwoComputerSeatsPlayOnAndKeepTheirCitiesProducing) {
  Watch watch;
  {
    GameController controller;
    configure(controller);
    ASSERT_EQ(controller.start_game(), 0);
    const GE* engine = controller.m_engine.get();
    // Called with the game mutex held: the engine may be read here.
    controller.set_event_observer([&watch, engine](const EventQueue&) {
      std::lock_guard<std::mutex> g(watch.lock);
      if (engine->m_phase < PHASE_PLAYING || engine->m_turn <= watch.turn) return;
      watch.turn = engine->m_turn;
      std::map<int32_t, int32_t> producing;
      for (const auto& [id, unit] : engine->m_units) {
        if (!unit || !unit->m_type_info || !unit->m_type_info->is_city_type) continue;
        const EngineOrder* order = unit->m_orders.current();
        if (order && order->m_kind == ORDER_PRODUCING) ++producing[unit->m_owner];
      }
      for (const auto& [seat, n] : producing) watch.producing[seat] = std::max(watch.producing[seat], n);
      watch.changed.notify_all();
    });
    controller.begin_play();

    {
      std::unique_lock<std::mutex> g(watch.lock);
      // Generous: sanitised builds are slow, and the wait ends as soon as turn 4 begins.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
      while (watch.turn < 4 && std::chrono::steady_clock::now() < deadline) {
        g.unlock();
        const bool over = controller.is_game_over();
        g.lock();
        if (over) {
          watch.over = true;
          break;
        }
        watch.changed.wait_for(g, std::chrono::milliseconds(100));
      }
    }
    EXPECT_FALSE(watch.over);
    if (!controller.is_game_over()) controller.end_game();
    controller.shut_down_game(true);
  }

  std::lock_guard<std::mutex> g(watch.lock);
  EXPECT_GE(watch.turn, 4);
  for (int32_t seat = 0; seat < 2; ++seat) EXPECT_GT(watch.producing[seat], 0) << "seat " << seat;
  for (const std::string& line : m_screen.lines) EXPECT_NE(line.rfind("box: ", 0), 0u) << line;
}

TEST_F(AIGame, EndingTheGameStopsTheComputerPlayersWhereTheyStand) {
  // Ended while paused in the middle of the computer players' play, and ended
  // while they play on: either way no turn call is left running when the game
  // is over, and nothing more is played after; the paused game ends in the turn
  // it was paused in.
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    GameController controller;
    configure(controller);
    ASSERT_EQ(controller.start_game(), 0);
    const GE* engine = controller.m_engine.get();
    std::atomic<int32_t> turn{0};
    std::atomic<int> batches{0};
    controller.set_event_observer([&turn, &batches, engine](const EventQueue&) {
      ++batches;
      if (engine->m_phase >= PHASE_PLAYING) turn.store(engine->m_turn);
    });
    controller.begin_play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (turn.load() < 2 && !controller.is_game_over() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(turn.load(), 2);
    ASSERT_FALSE(controller.is_game_over());

    if (paused) controller.lock_game();
    const int32_t ending_turn = turn.load();
    controller.end_game();
    EXPECT_EQ(running_turn_calls(controller), 0u);
    EXPECT_TRUE(controller.is_game_over());
    if (paused) {
      // Nothing could be played during the pause.
      EXPECT_EQ(turn.load(), ending_turn);
      controller.unlock_game();
    }
    const int after_end = batches.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(batches.load(), after_end);
    EXPECT_EQ(running_turn_calls(controller), 0u);
    controller.shut_down_game(true);
  }
  for (const std::string& line : m_screen.lines) EXPECT_NE(line.rfind("box: ", 0), 0u) << line;
}

}  // namespace
