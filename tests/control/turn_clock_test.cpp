// The turn clock: a thread only for timed games, ticks that draw on the current
// player's time bank until the turn ends, and a stop that never hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/game_event.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

using controltest::ScriptedPlayer;

// Generous: the clock wakes twice a second and ticks once a second here.
constexpr int kWaitMs = 30000;

// The clock's own seconds, as the controller counts them.
int32_t clock_seconds_now() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

class TurnClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", m_state.path().c_str(), 1);
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 30, 20, 8));
    config.m_rules.m_def_anihilation_vc = true;
    // Timed turns of 1000 seconds, told every second.
    config.m_rules.m_use_clocks = true;
    config.m_rules.m_use_per_player_time = true;
    config.m_rules.m_time_per_player = 1000;
    config.m_rules.m_time_notify_client = 1;
    for (int32_t i = 0; i < 2; ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = i;
      seat->m_seat_type = SEAT_LOCAL_HUMAN;
      seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
      seat->m_start_cities = 2;
      config.m_players.push_back(std::move(seat));
    }
    m_seat.assign(2, nullptr);
    m_controller.set_seat_factory([this](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      auto object = std::make_unique<ScriptedPlayer>(seat.m_seat_index);
      m_seat[static_cast<std::size_t>(seat.m_seat_index)] = object.get();
      return object;
    });
  }
  void TearDown() override {
    m_controller.shut_down_game(true);
    set_screen_services(nullptr);
    unsetenv("XDG_STATE_HOME");
  }

  RulesRecord& rules() { return m_controller.m_config.m_rules; }

  // Starts and begins play; waits until seat 0's first turn has begun.
  void start_and_play() {
    ASSERT_EQ(m_controller.start_game(), 0);
    m_controller.begin_play();
    ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return p.count("start_turn") > 0; }, kWaitMs));
  }

  static int ticks(const ScriptedPlayer& seat) { return seat.count("event", EVENT_CLOCK_TICK); }

  int32_t bank_of(int32_t player) {
    NamedMutexLock game(m_controller.m_player_manager->game_mutex());
    return m_controller.m_engine->m_time_bank[player];
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_state;
  enginetest::RecordingScreenServices m_screen;
  GameController m_controller;
  std::vector<ScriptedPlayer*> m_seat;
};

TEST_F(TurnClock, AGameWithoutClocksHasNoThreadAndNoHook) {
  rules().m_use_clocks = false;
  start_and_play();
  EXPECT_FALSE(m_controller.clock_running());
  EXPECT_FALSE(m_controller.m_engine->m_clock_start);
  // Without the hook the engine keeps no bank for the turn.
  EXPECT_EQ(bank_of(0), 0);
  m_controller.shut_down_game(false);
  EXPECT_FALSE(m_controller.clock_running());
}

TEST_F(TurnClock, TicksDrawOnTheCurrentPlayersBank) {
  start_and_play();
  ASSERT_TRUE(m_controller.clock_running());
  ASSERT_TRUE(m_controller.m_engine->m_clock_start);
  ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return ticks(p) >= 2; }, kWaitMs));
  // Every tick took one second; the turn's allowance was 1000.
  const int32_t bank = bank_of(0);
  EXPECT_LT(bank, 1000);
  EXPECT_GE(bank, 1000 - ticks(*m_seat[0]) - 1);
  EXPECT_EQ(ticks(*m_seat[1]), 0);
}

TEST_F(TurnClock, AnEmptyBankEndsTheTurn) {
  rules().m_time_per_player = 2;
  start_and_play();
  // The first tick leaves one second, the second ends seat 0's turn.
  ASSERT_TRUE(m_seat[1]->wait_for([](const ScriptedPlayer& p) { return p.count("start_turn") > 0; }, kWaitMs));
  EXPECT_EQ(ticks(*m_seat[0]), 1);
  for (const ScriptedPlayer::Call& call : m_seat[0]->calls()) {
    if (call.name == "event" && call.type == EVENT_CLOCK_TICK) {
      EXPECT_EQ(call.player, 0);
    }
  }
}

TEST_F(TurnClock, SwitchingOnStartsAFullIntervalUnderTheGameMutex) {
  rules().m_time_notify_client = 30;
  start_and_play();
  NamedMutex& game = m_controller.m_player_manager->game_mutex();

  // The engine switched the clock on when seat 0's turn began.
  {
    NamedMutexLock hold(game);
    EXPECT_TRUE(m_controller.m_clock_on);
  }
  m_controller.clock_off();
  {
    NamedMutexLock hold(game);
    EXPECT_FALSE(m_controller.m_clock_on);
  }
  const int32_t before = clock_seconds_now();
  m_controller.clock_on();
  const int32_t after = clock_seconds_now();
  {
    NamedMutexLock hold(game);
    EXPECT_TRUE(m_controller.m_clock_on);
    EXPECT_GE(m_controller.m_next_tick, before + 30);
    EXPECT_LE(m_controller.m_next_tick, after + 30);
  }

  // While another thread holds the game, the switch waits for it.
  std::atomic<bool> held{false}, release{false}, switched{false};
  std::thread holder([&] {
    NamedMutexLock hold(game);
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread switcher([&] {
    m_controller.clock_off();
    switched = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(switched.load());
  release = true;
  holder.join();
  switcher.join();
  EXPECT_TRUE(switched.load());
  NamedMutexLock hold(game);
  EXPECT_FALSE(m_controller.m_clock_on);
}

TEST_F(TurnClock, ShutDownStopsTheThreadAndTheNextGameGetsItsOwn) {
  start_and_play();
  ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return ticks(p) >= 1; }, kWaitMs));
  m_controller.shut_down_game(false);
  EXPECT_FALSE(m_controller.clock_running());
  EXPECT_EQ(m_controller.m_engine, nullptr);

  // A new timed game gets a clock of its own.
  start_and_play();
  EXPECT_TRUE(m_controller.clock_running());
  ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return ticks(p) >= 1; }, kWaitMs));
}

TEST_F(TurnClock, StoppingWhileThisThreadHoldsTheGameDoesNotHang) {
  start_and_play();
  ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return ticks(p) >= 1; }, kWaitMs));
  // The clock thread is soon waiting for the game this thread holds.
  NamedMutex& game = m_controller.m_player_manager->game_mutex();
  ASSERT_EQ(game.wait(INFINITE), WAIT_OBJECT_0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  m_controller.stop_clock();
  EXPECT_FALSE(m_controller.clock_running());
  game.release();
  // Stopped twice, or with no game, nothing happens.
  m_controller.stop_clock();
  m_controller.shut_down_game(false);
  m_controller.stop_clock();
  EXPECT_FALSE(m_controller.clock_running());
}

}  // namespace
