// The game controller: starting a game from its configuration, playing it headless
// with scripted seats to its end, the failures that leave no game behind, the pause
// the user-interface thread takes, and ending, closing and replaying a game.
#include "control/game_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/game_event.h"
#include "control/ai_player.h"
#include "engine/ge.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

using controltest::ScriptedPlayer;

using testsupport::StateHome;

class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 30, 20, 8));
    config.m_rules.m_def_anihilation_vc = true;
    seats({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
    m_controller.set_seat_factory([this](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      if (!m_scripted || (seat.m_seat_type != SEAT_LOCAL_HUMAN && seat.m_seat_type != SEAT_PBEM_HUMAN))
        return nullptr;
      auto object = std::make_unique<ScriptedPlayer>(seat.m_seat_index);
      m_seat[static_cast<std::size_t>(seat.m_seat_index)] = object.get();
      return object;
    });
  }
  void TearDown() override {
    m_controller.shut_down_game(true);
    plat::set_plugin_directory("");
    set_screen_services(nullptr);
  }

  void seats(const std::vector<SeatType>& types) {
    GameConfig& config = m_controller.m_config;
    config.m_players.clear();
    m_seat.assign(types.size(), nullptr);
    for (std::size_t i = 0; i < types.size(); ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = static_cast<int32_t>(i);
      seat->m_seat_type = types[i];
      seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
      seat->m_start_cities = 2;
      config.m_players.push_back(std::move(seat));
    }
  }

  // An AI registry entry for the test plug-in; the seat plays it.
  void ai_seat(std::size_t seat, const char* dll) {
    plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR);
    GameConfig& config = m_controller.m_config;
    auto* entry = new AIRegistryEntry;
    replace_string(entry->dll_name, dll);
    config.m_ai_registry.entries.push_back(entry);
    config.m_players[seat]->m_seat_type = SEAT_AI;
    config.m_players[seat]->m_ai_index = static_cast<int32_t>(config.m_ai_registry.entries.size() - 1);
  }

  void expect_no_game() const {
    EXPECT_EQ(m_controller.m_engine, nullptr);
    EXPECT_EQ(m_controller.m_player_manager, nullptr);
    EXPECT_TRUE(m_controller.m_players.empty());
    EXPECT_EQ(running_player_manager(), nullptr);
  }

  // Starts and begins play; waits until seat 0's first turn has begun.
  void start_and_play() {
    ASSERT_EQ(m_controller.start_game(), 0);
    m_controller.begin_play();
    ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return p.count("start_turn") > 0; }));
  }

  testsupport::TempInstall m_install;
  StateHome m_state;
  enginetest::RecordingScreenServices m_screen;
  GameController m_controller;
  bool m_scripted = true;
  std::vector<ScriptedPlayer*> m_seat;
};

// ---- a whole game

TEST_F(GameControllerTest, PlaysFromStartToVictoryWhenTheOtherSeatResigns) {
  m_controller.m_config.m_record_game = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  ASSERT_NE(m_seat[0], nullptr);
  ASSERT_NE(m_seat[1], nullptr);
  m_seat[0]->on_turn({ScriptedPlayer::end_turn()});
  m_seat[1]->on_turn({ScriptedPlayer::command(CMD_RESIGN)});
  int batches = 0;
  m_controller.set_event_observer([&batches](const EventQueue&) { ++batches; });
  EXPECT_TRUE(m_controller.has_human_in_play());
  // The engine reaches the controller through the hooks it was given.
  EXPECT_TRUE(m_controller.m_engine->m_abdicate_hook);
  ASSERT_TRUE(m_controller.m_engine->m_summary_hook);
  EXPECT_TRUE(m_controller.m_engine->m_summary_hook().is_null());
  EXPECT_EQ(game_controller(), &m_controller);
  EventQueue replay;
  EXPECT_FALSE(m_controller.begin_replay(replay));  // not over yet

  m_controller.begin_play();
  ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return p.count("event", EVENT_PLAYER_WON) > 0; }));
  m_seat[1]->join_scripts();
  m_seat[0]->join_scripts();

  EXPECT_TRUE(m_controller.is_game_over());
  EXPECT_EQ(m_seat[0]->script_results(), std::vector<int>{0});
  EXPECT_EQ(m_seat[1]->script_results(), std::vector<int>{0});
  EXPECT_GT(m_seat[1]->count("event", EVENT_PLAYER_WON), 0);
  EXPECT_EQ(m_seat[0]->count("set_send_command"), 1);
  EXPECT_GT(batches, 0);
  // Seat 0 is still in play; the seat that resigned is not.
  EXPECT_TRUE(m_controller.has_human_in_play());
  EXPECT_EQ(m_controller.m_engine->m_in_play[1], 0);

  // The recording plays back once the game is over.
  ASSERT_TRUE(m_controller.begin_replay(replay));
  EXPECT_FALSE(replay.empty());
  EventQueue more;
  m_controller.continue_replay(more);  // what is left, if anything; never fails

  m_controller.shut_down_game(false);
  expect_no_game();
  EXPECT_EQ(m_controller.m_config.m_players.size(), 2u);
  m_controller.shut_down_game(true);
  EXPECT_TRUE(m_controller.m_config.m_players.empty());
}

TEST_F(GameControllerTest, ReplayIsRefusedWithoutRecordingOrBeforeTheEnd) {
  EventQueue events;
  EXPECT_FALSE(m_controller.begin_replay(events));  // no game
  start_and_play();
  EXPECT_FALSE(m_controller.begin_replay(events));  // recording off, game running
  m_controller.end_game();
  ASSERT_TRUE(m_controller.is_game_over());
  EXPECT_FALSE(m_controller.begin_replay(events));  // over, but nothing was recorded
  EXPECT_TRUE(events.empty());
}

// ---- failed starts leave no game

TEST_F(GameControllerTest, CaptureTheFlagWithoutAFlagUnitFailsWith85) {
  m_controller.m_config.m_rules.m_def_ctf_vc = true;
  m_controller.m_config.m_unit_db.remove_type(BasicId("FG"));
  ASSERT_EQ(m_controller.m_config.m_unit_db.find_type(BasicId("FG")), nullptr);
  EXPECT_EQ(m_controller.start_game(), 85);
  EXPECT_EQ(m_controller.errors(), std::deque<ErrorCode>{85});
  EXPECT_FALSE(m_controller.ok());
  expect_no_game();
  EXPECT_EQ(m_controller.m_config.m_players.size(), 2u);  // the seats stay

  m_controller.clear_errors();
  EXPECT_TRUE(m_controller.ok());
  EXPECT_TRUE(m_controller.errors().empty());
}

TEST_F(GameControllerTest, AFailedEngineStartPushesItsCodeAndLeavesNoGame) {
  m_controller.m_config.m_rules.m_style = 2;  // a map file that is not there
  m_controller.m_config.m_map_path = m_install.path("Data/maps_scns/missing.qmp").c_str();
  const int32_t result = m_controller.start_game();
  EXPECT_NE(result, 0);
  EXPECT_EQ(m_controller.errors(), std::deque<ErrorCode>{result});
  expect_no_game();
}

TEST_F(GameControllerTest, AnAIPlayerThatCannotBeBuiltFailsWith29AndLeavesNoSeats) {
  // Seat 0's plug-in builds its player; seat 1's refuses, and seat 0's goes again.
  ai_seat(0, "TestAiComplete.dll");
  ai_seat(1, "TestAiRefuses.dll");
  EXPECT_EQ(m_controller.start_game(), 29);
  EXPECT_EQ(m_controller.errors(), std::deque<ErrorCode>{29});
  expect_no_game();
  // A library that is not there fails alike.
  seats({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  ai_seat(1, "NoSuchAi.dll");
  EXPECT_EQ(m_controller.start_game(), 29);
  EXPECT_EQ(m_controller.errors(), std::deque<ErrorCode>{29});
  expect_no_game();
}

TEST_F(GameControllerTest, AnAISeatTakesThePlayerNameItsPluginGives) {
  ai_seat(1, "TestAiComplete.dll");
  ASSERT_EQ(m_controller.start_game(), 0);
  ASSERT_NE(dynamic_cast<AIPlayer*>(m_controller.m_players[1].get()), nullptr);
  EXPECT_EQ(m_controller.m_player_manager->player(1), m_controller.m_players[1].get());
  const char* name = m_controller.m_players[1]->player_name();
  if (name) {
    EXPECT_STREQ(m_controller.m_config.m_players[1]->m_name.get(), name);
  }
}

// ---- play by e-mail

TEST_F(GameControllerTest, AnEmailGameTurnsLocalSeatsIntoEmailSeats) {
  m_scripted = false;
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  for (auto& seat : config.m_players) seat->m_password = "secret";
  m_screen.password_answer = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(config.m_players[i]->m_seat_type, SEAT_PBEM_HUMAN);
    EXPECT_NE(dynamic_cast<PbemPlayer*>(m_controller.m_players[i].get()), nullptr);
  }
  // Only the first seat is asked, and it becomes the seat played here.
  EXPECT_EQ(current_pbem_seat(), 0);
  EXPECT_EQ(static_cast<PbemPlayer*>(m_controller.m_players[0].get())->m_ready, 1);
  EXPECT_EQ(static_cast<PbemPlayer*>(m_controller.m_players[1].get())->m_ready, 0);
  int asked = 0;
  for (const std::string& line : m_screen.lines)
    if (line == "password: Enter Player Name And Password") ++asked;
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(m_controller.has_pbem_seat());
  EXPECT_FALSE(m_controller.needs_pbem_registration());
}

TEST_F(GameControllerTest, RefusingTheFirstEmailCredentialsAnswers20AndLeavesNoGame) {
  m_scripted = false;
  m_controller.m_config.m_rules.m_oppo_type = 2;
  for (auto& seat : m_controller.m_config.m_players) seat->m_password = "secret";
  m_screen.password_answer = false;
  EXPECT_EQ(m_controller.start_game(), 20);
  expect_no_game();
  EXPECT_EQ(current_pbem_seat(), -1);
}

TEST_F(GameControllerTest, CredentialsQuestionAndRegistrationNeeds) {
  m_scripted = false;
  GameConfig& config = m_controller.m_config;
  EXPECT_FALSE(m_controller.has_pbem_seat());
  EXPECT_FALSE(m_controller.needs_pbem_registration());
  config.m_players[1]->m_seat_type = SEAT_PBEM_HUMAN;
  EXPECT_TRUE(m_controller.has_pbem_seat());
  EXPECT_TRUE(m_controller.needs_pbem_registration());  // no passwords yet
  for (auto& seat : config.m_players) seat->m_password = "secret";
  EXPECT_FALSE(m_controller.needs_pbem_registration());

  // A seat without a password is asked for both, whatever the caller's text.
  config.m_players[0]->m_password.clear();
  m_screen.password_answer = true;
  EXPECT_TRUE(m_controller.ask_seat_credentials(0, "Ready To Buy?"));
  EXPECT_TRUE(m_controller.ask_seat_credentials(1, "Ready To Buy?"));
  m_screen.password_answer = false;
  EXPECT_FALSE(m_controller.ask_seat_credentials(1, "Ready To Start?"));
  EXPECT_FALSE(m_controller.ask_seat_credentials(7, "Ready To Start?"));
  const std::vector<std::string> expected = {"password: Please Enter User Name And Password",
                                             "password: Ready To Buy?", "password: Ready To Start?"};
  EXPECT_EQ(m_screen.lines, expected);

  auto event = std::make_unique<GameEvent>(EVENT_MESSAGE, 1);
  const GameEvent* raw = event.get();
  m_controller.queue_pbem_event(std::move(event));
  ASSERT_EQ(config.m_pending_events.size(), 1u);
  EXPECT_EQ(config.m_pending_events[0].get(), raw);
}

TEST_F(GameControllerTest, TheReadyQuestionAnswersYesOnceTheGameIsOver) {
  start_and_play();
  m_controller.end_game();
  ASSERT_TRUE(m_controller.is_game_over());
  m_screen.password_answer = false;
  m_screen.lines.clear();
  EXPECT_TRUE(m_controller.ask_seat_credentials(0, "Ready To continue?"));
  EXPECT_TRUE(m_screen.lines.empty());
}

// ---- humans in play

TEST_F(GameControllerTest, HumanInPlayNeedsAHumanSeatStillInPlay) {
  EXPECT_FALSE(m_controller.has_human_in_play());  // no game
  seats({SEAT_CLOSED, SEAT_LOCAL_HUMAN, SEAT_CLOSED});
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_EQ(m_controller.m_engine->m_in_play[0], 0);  // closed seats are out of play
  EXPECT_NE(dynamic_cast<ClosedSeatPlayer*>(m_controller.m_players[0].get()), nullptr);
  EXPECT_TRUE(m_controller.has_human_in_play());
  m_controller.m_engine->m_in_play[1] = 0;
  EXPECT_FALSE(m_controller.has_human_in_play());
  m_controller.shut_down_game(false);

  m_scripted = false;
  seats({SEAT_CLOSED, SEAT_REMOTE_HUMAN});
  ai_seat(0, "TestAiComplete.dll");
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_NE(dynamic_cast<RemotePlayer*>(m_controller.m_players[1].get()), nullptr);
  EXPECT_FALSE(m_controller.has_human_in_play());
}

// ---- pausing

// True when another thread can take the mutex at once (it lets it go again).
bool free_elsewhere(NamedMutex& mutex) {
  bool free = false;
  std::thread([&] {
    free = mutex.wait(0) == WAIT_OBJECT_0;
    if (free) mutex.release();
  }).join();
  return free;
}

TEST_F(GameControllerTest, LockingTwiceTakesTheLocksOnceAndUnlockingWithoutALockDoesNothing) {
  m_controller.unlock_game();  // no game, nothing held: nothing happens
  m_controller.lock_game();    // no game: nothing to hold
  EXPECT_FALSE(m_controller.game_locked());
  ASSERT_EQ(m_controller.start_game(), 0);
  NamedMutex& game = m_controller.m_player_manager->game_mutex();
  NamedMutex& controller = m_controller.m_player_manager->controller_lock();

  m_controller.lock_game();
  m_controller.lock_game();
  EXPECT_TRUE(m_controller.game_locked());
  EXPECT_FALSE(free_elsewhere(game));
  EXPECT_FALSE(free_elsewhere(controller));
  m_controller.unlock_game();
  EXPECT_FALSE(m_controller.game_locked());
  EXPECT_TRUE(free_elsewhere(game));  // one unlock frees both: they were taken once
  EXPECT_TRUE(free_elsewhere(controller));

  // A lock this thread holds for itself is not released by an unlock it did not pair.
  ASSERT_EQ(game.wait(0), WAIT_OBJECT_0);
  m_controller.unlock_game();
  EXPECT_FALSE(free_elsewhere(game));
  EXPECT_TRUE(game.release());
}

TEST_F(GameControllerTest, LockingPumpsMessagesWhileTheGameIsBusy) {
  ASSERT_EQ(m_controller.start_game(), 0);
  NamedMutex& game = m_controller.m_player_manager->game_mutex();
  std::atomic<int> pumped{0};
  std::atomic<bool> holding{false};
  m_controller.set_message_pump([&pumped] { ++pumped; });
  // Another thread holds the game until the pump has run a few times.
  std::thread busy([&] {
    ASSERT_EQ(game.wait(INFINITE), WAIT_OBJECT_0);
    holding = true;
    while (pumped.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    game.release();
  });
  while (!holding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_controller.lock_game();
  busy.join();
  EXPECT_GE(pumped.load(), 3);
  EXPECT_TRUE(m_controller.game_locked());
  m_controller.unlock_game();
}

// A resume chosen while the pause still waits for a busy game (the wait pumps
// the windows' messages, so a person's click can run it) ends that pause: the
// game is not taken afterwards with nobody left to let it go. A second pause
// chosen in the same pump is the one that holds.
TEST_F(GameControllerTest, AResumeWhileThePauseStillWaitsLeavesTheGameFree) {
  ASSERT_EQ(m_controller.start_game(), 0);
  NamedMutex& game = m_controller.m_player_manager->game_mutex();
  NamedMutex& controller = m_controller.m_player_manager->controller_lock();
  for (const bool pause_again : {false, true}) {
    SCOPED_TRACE(pause_again ? "resume, then pause again" : "resume");
    std::atomic<bool> holding{false}, resumed{false};
    std::thread busy([&] {
      ASSERT_EQ(game.wait(INFINITE), WAIT_OBJECT_0);
      holding = true;
      while (!resumed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      game.release();
    });
    while (!holding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool in_pump = false;
    m_controller.set_message_pump([&] {
      if (resumed.load() || in_pump) return;
      in_pump = true;
      m_controller.unlock_game();
      resumed = true;
      if (pause_again) m_controller.lock_game();  // waits here until the busy thread lets go
      in_pump = false;
    });
    m_controller.lock_game();
    busy.join();
    m_controller.set_message_pump(nullptr);
    EXPECT_EQ(m_controller.game_locked(), pause_again);
    if (pause_again) {
      EXPECT_FALSE(free_elsewhere(game));
      m_controller.unlock_game();
    }
    EXPECT_TRUE(free_elsewhere(game));
    EXPECT_TRUE(free_elsewhere(controller));
  }
}

TEST_F(GameControllerTest, ACommandFromAnotherThreadWaitsWhileTheGameIsLocked) {
  start_and_play();
  m_controller.lock_game();
  std::atomic<bool> returned{false};
  int result = -1;
  std::thread sender([&] {
    Command end_turn(CMD_END_TURN, 0);
    result = send_command_local(&end_turn);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  m_controller.unlock_game();
  sender.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(result, 0);  // seat 0's turn: the engine ended it
}

TEST_F(GameControllerTest, ShuttingDownWhileLockedLetsGoOfTheLocks) {
  start_and_play();
  m_controller.lock_game();
  m_controller.shut_down_game(false);
  EXPECT_FALSE(m_controller.game_locked());
  expect_no_game();
  // The next game pauses again.
  ASSERT_EQ(m_controller.start_game(), 0);
  m_controller.lock_game();
  EXPECT_TRUE(m_controller.game_locked());
  m_controller.unlock_game();
}

// ---- ending and closing

TEST_F(GameControllerTest, EndGameIsAcceptedAndTellsEveryPlayer) {
  start_and_play();
  m_controller.end_game();
  EXPECT_TRUE(m_controller.is_game_over());
  for (ScriptedPlayer* seat : m_seat) EXPECT_EQ(seat->count("event", EVENT_GAME_OVER), 1);
  // Outside a pause this thread is left holding nothing.
  NamedMutex& controller = m_controller.m_player_manager->controller_lock();
  EXPECT_FALSE(controller.release());
  // A finished game is not ended twice.
  m_controller.end_game();
  for (ScriptedPlayer* seat : m_seat) EXPECT_EQ(seat->count("event", EVENT_GAME_OVER), 1);
}

TEST_F(GameControllerTest, EndGameDuringAPauseKeepsThePause) {
  start_and_play();
  m_controller.lock_game();
  m_controller.end_game();
  EXPECT_TRUE(m_controller.is_game_over());
  EXPECT_TRUE(m_controller.game_locked());
  NamedMutex& controller = m_controller.m_player_manager->controller_lock();
  bool free = true;
  std::thread([&] {
    free = controller.wait(0) == WAIT_OBJECT_0;
    if (free) controller.release();
  }).join();
  EXPECT_FALSE(free);  // taken back after the short release
  m_controller.unlock_game();
  EXPECT_FALSE(controller.release());  // and held only once
}

TEST_F(GameControllerTest, CloseAllSeatsPutsClosedSeatsInEveryPlace) {
  start_and_play();
  m_controller.close_all_seats();
  ASSERT_EQ(m_controller.m_players.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    PlayerInterface* object = m_controller.m_players[static_cast<std::size_t>(i)].get();
    EXPECT_NE(dynamic_cast<ClosedSeatPlayer*>(object), nullptr);
    EXPECT_EQ(m_controller.m_player_manager->player(i), object);
  }
  // A closed seat speaks for nobody; the game can still be ended.
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(send_command_local(&end_turn), 20);
  m_controller.end_game();
  EXPECT_TRUE(m_controller.is_game_over());
}

}  // namespace
