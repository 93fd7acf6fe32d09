// A real game between two computer seats on the staged default plug-in: the
// game goes on turn after turn, nobody is shown a message box, and the seats'
// cities are kept producing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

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

TEST(AIGame, TwoComputerSeatsPlayOnAndKeepTheirCitiesProducing) {
  testsupport::TempInstall install;
  testsupport::TempDir state;
  // The plug-in reads its default script from the staged installation.
  ScopedEnv install_dir("QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR);
  ScopedEnv state_home("XDG_STATE_HOME", state.path());
  ScopedEnv seed("QUORVALE_SEED", "11");
  enginetest::RecordingScreenServices screen;
  set_screen_services(&screen);
  plat::set_plugin_directory(QUORVALE_STAGE_DIR);

  Watch watch;
  {
    GameController controller;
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
  plat::set_plugin_directory("");
  set_screen_services(nullptr);

  std::lock_guard<std::mutex> g(watch.lock);
  EXPECT_GE(watch.turn, 4);
  for (int32_t seat = 0; seat < 2; ++seat) EXPECT_GT(watch.producing[seat], 0) << "seat " << seat;
  for (const std::string& line : screen.lines) EXPECT_NE(line.rfind("box: ", 0), 0u) << line;
}

}  // namespace
