/*
 * Drives an RRobinPlayerManager over an engine whose seats are ScriptedPlayer objects that record
 * the calls they get. Input takes two main roads: execute_command carries a seat's command to the
 * engine and hands the result back to that seat, while dispatch_events delivers a hand-built batch
 * directly. The checks then read the seats' call records, the screen lines, the captured stderr
 * and the engine's own fields. The fixture owns the seats and lends the manager raw pointers, so
 * the manager has to go before them. Several tests hold the game mutex or the controller lock on
 * one thread to see what another thread may still do.
 */
#include "control/player_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "control/player_interface.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

using controltest::ScriptedPlayer;

// The hook is installed as a plain function with no object behind it, so its count lives at
// namespace scope. It outlasts a single test, which is why SetUp has to zero it.
std::atomic<int> g_final_saves{0};
void count_final_save() { g_final_saves.fetch_add(1); }

// A message from the seat to every seat: the engine answers 0 and addresses one
// text event to each receiver.
std::unique_ptr<Command> message_from(int32_t seat, int32_t seats = 5) {
  // The list includes the sender, so a seat also hears its own text. The default of 5 fits the
  // five-seat game; smaller games pass their own count, so message_from(0, 2) addresses seats 0
  // and 1.
  std::vector<int32_t> all;
  for (int32_t p = 0; p < seats; ++p) all.push_back(p);
  return std::make_unique<MessageCommand>(seat, "hi", all);
}

// Matches a whole line exactly, not a part of one, and says nothing about its position or how
// often it occurs.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Declares players before manager, so even plain member destruction would drop the manager first.
// TearDown still does it by hand because the base class part has to come last.
class PlayerManagerTest : public enginetest::EngineFixture {
 protected:
  // The engine fixture comes up first, and the counter is zero before the hook can be called.
  void SetUp() override {
    EngineFixture::SetUp();
    g_final_saves.store(0);
    set_final_save_hook(count_final_save);
  }
  // The order matters. Script threads may still be sending commands, so they are joined while the
  // manager exists. The manager goes next because it holds raw pointers to the seats and to the
  // engine, which the base class part handles last.
  void TearDown() override {
    for (auto& p : players) p->join_scripts();
    manager.reset();
    set_final_save_hook(nullptr);
    players.clear();
    EngineFixture::TearDown();
  }

  // An engine with one seat per kind and a scripted object of that kind in each.
  void make_game(const std::vector<int32_t>& kinds) {
    // The position in kinds is the seat number: {SEAT_LOCAL_HUMAN, SEAT_AI} gives a local human at
    // seat 0 and a computer at seat 1. players must be empty on entry, or seat(i) would find
    // objects of an earlier game.
    std::vector<enginetest::SeatSpec> seats;
    for (int32_t kind : kinds) seats.push_back({static_cast<SeatType>(kind), "Seat"});
    make_engine(seats);
    std::vector<PlayerInterface*> raw;
    // The raw pointers stay good while the vector grows, since only the unique_ptrs move and not
    // the objects they own.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      players.push_back(std::make_unique<ScriptedPlayer>(static_cast<int32_t>(i), kinds[i]));
      raw.push_back(players.back().get());
    }
    manager = std::make_unique<RRobinPlayerManager>(m_engine.get(), raw);
  }

  // Returns the fixture's own object even while set_player has put another one in that seat, so
  // tests can use it to restore the seat afterwards.
  ScriptedPlayer& seat(int i) { return *players[static_cast<std::size_t>(i)]; }

  std::vector<std::unique_ptr<ScriptedPlayer>> players;
  std::unique_ptr<RRobinPlayerManager> manager;
};

TEST_F(PlayerManagerTest, CommandsAreCheckedAgainstTheSeatAndTheCallerKind) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_AI, SEAT_PBEM_HUMAN, SEAT_REMOTE_HUMAN, SEAT_CLOSED});
  // Constructing the manager is enough to make it the running one; start() has not been called
  // here.
  ASSERT_EQ(running_player_manager(), manager.get());
  struct Case {
    int32_t caller;
    int32_t seat;
    bool accepted;
  };
  // Local and PBEM callers may stand in for each other: a PBEM caller is accepted for seat 0 and a
  // local one for seat 2. Remote and computer seats accept just their own kind here, and a closed
  // seat refuses even its own.
  const Case cases[] = {
      {SEAT_LOCAL_HUMAN, 0, true},   {SEAT_PBEM_HUMAN, 0, true},   {SEAT_REMOTE_HUMAN, 0, false},
      {SEAT_AI, 1, true},            {SEAT_REMOTE_HUMAN, 1, false}, {SEAT_LOCAL_HUMAN, 1, false},
      {SEAT_LOCAL_HUMAN, 2, true},   {SEAT_AI, 2, false},           {SEAT_REMOTE_HUMAN, 3, true},
      {SEAT_LOCAL_HUMAN, 3, false},  {SEAT_CLOSED, 4, false},       {SEAT_LOCAL_HUMAN, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("caller " + std::to_string(c.caller) + " seat " + std::to_string(c.seat));
    // The seats keep their records across the cases, so each case compares against the counts
    // taken before it.
    const int before = seat(0).count("event", EVENT_MESSAGE);
    const int results_before = seat(c.seat).count("command_result");
    const int32_t result = manager->execute_command(c.caller, *message_from(c.seat));
    EXPECT_EQ(result, c.accepted ? 0 : 20);
    // A refused command never reaches the engine: nobody gets the text.
    EXPECT_EQ(seat(0).count("event", EVENT_MESSAGE) - before, c.accepted ? 1 : 0);
    // The answer goes to the seat named in the command, even when it is a refusal, and exactly
    // once. For an accepted command it comes after the text event, which is why the last call is
    // the one to read.
    ASSERT_EQ(seat(c.seat).count("command_result"), results_before + 1);
    EXPECT_EQ(seat(c.seat).calls().back().code, result);
  }

  // A seat outside the game: 20, and no seat hears of it.
  for (int32_t outside : {-1, 5, 1000}) {
    // Summed over the seats because there is no seat object to ask for -1, 5 or 1000.
    int results = 0;
    for (auto& p : players) results += p->count("command_result");
    EXPECT_EQ(manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(outside)), 20);
    int after = 0;
    for (auto& p : players) after += p->count("command_result");
    EXPECT_EQ(after, results);
  }

  // The command functions reach the running manager with their kinds.
  EXPECT_EQ(send_command_remote(message_from(3).get()), 0);
  // Seat 1 is a computer seat, so the same text is refused when it comes in as remote and accepted
  // from the computer function on the next line.
  EXPECT_EQ(send_command_remote(message_from(1).get()), 20);
  EXPECT_EQ(send_command_ai(message_from(1).get()), 0);
  EXPECT_EQ(send_command_closed(message_from(4).get()), 20);
  EXPECT_EQ(send_command_local(nullptr), 20);
  // With no running manager left, the command function answers 20 by itself.
  manager.reset();
  EXPECT_EQ(send_command_local(message_from(0).get()), 20);
}

TEST_F(PlayerManagerTest, CommandIssuedWhileAnotherRunsGets21AndTheBox) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  manager->start();
  ASSERT_TRUE(manager->wait_initialized(10000));
  // Seat 1 answers the first text it hears with a command of its own, on the
  // same thread, while seat 0's command is still being handled.
  auto once = std::make_shared<std::atomic<bool>>(false);
  // exchange returns the old value: the first text finds false and sends a command, later texts
  // find true and send nothing. The flag is shared so that copies of the callback see the same
  // one.
  seat(1).on_event(EVENT_MESSAGE, {[once](int32_t s) -> std::unique_ptr<Command> {
                     if (once->exchange(true)) return nullptr;
                     return message_from(s, 2);
                   }});
  // Starting the game has already written to the screen, so those lines are cleared before looking
  // for the box.
  m_screen.lines.clear();
  EXPECT_EQ(manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(0, 2)), 0);
  // The inner command gets 21 while the outer one still succeeds with 0, so the refusal does not
  // disturb the command in progress.
  EXPECT_EQ(seat(1).script_results(), (std::vector<int>{21}));
  // Seats count from 0 but the box counts players from 1, so seat 1 appears as Player 2.
  EXPECT_TRUE(has_line(m_screen.lines, "box: Please Report: DUP_ERROR = 12 (Player 2)"));
  EXPECT_EQ(seat(1).calls().back().name, "command_result");
  EXPECT_EQ(seat(1).calls().back().code, 21);
  // The refused inner command must leave the depth balanced, or later commands would look nested
  // too.
  EXPECT_EQ(command_depth(), 0);

  // Agreeing to end the game is let through to the engine.
  auto again = std::make_shared<std::atomic<bool>>(false);
  seat(1).on_event(EVENT_MESSAGE, {[again](int32_t s) -> std::unique_ptr<Command> {
                     if (again->exchange(true)) return nullptr;
                     return std::make_unique<Command>(CMD_AGREE_END_GAME, s);
                   }});
  m_screen.lines.clear();
  EXPECT_EQ(manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(0, 2)), 0);
  // The results add up over the test: entry 0 is the earlier 21 and entry 1 belongs to this
  // command. The size is asserted first because the next line indexes entry 1.
  ASSERT_EQ(seat(1).script_results().size(), 2u);
  // Whatever the engine answers will do, as long as it is not the refusal for nesting.
  EXPECT_NE(seat(1).script_results()[1], 21);
  EXPECT_FALSE(has_line(m_screen.lines, "box: Please Report: DUP_ERROR = 29 (Player 2)"));
}

TEST_F(PlayerManagerTest, NestedDispatchBeforeGameOverShowsTheSyncBoxAndGoesOn) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  // These two values end up in the box text: current player 1 is shown as Player # 2, and turn 6
  // is shown as it is.
  m_engine->m_cur_player = 1;
  m_engine->m_turn = 6;
  // Seat 0 posts a text while it is handed an event: the text's batch is
  // dispatched inside the first one.
  struct Poster : ScriptedPlayer {
    using ScriptedPlayer::ScriptedPlayer;
    // The type is read before the event is moved on, because the pointer is null afterwards. The
    // inner text comes back through this same method, but it is not a supply bonus, so it posts
    // nothing and the nesting stops at one level.
    void on_game_event(std::unique_ptr<GameEvent> event) override {
      const bool first = event && event->m_event_type == EVENT_SUPPLY_BONUS;
      ScriptedPlayer::on_game_event(std::move(event));
      if (first) running_player_manager()->post_message("inner");
    }
  } poster(0);
  // The manager now points at a local object, so the fixture's seat has to be put back before the
  // test ends.
  manager->set_player(0, &poster);
  EventQueue batch;
  batch.push(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, 0, 1));
  manager->dispatch_events(batch);
  EXPECT_TRUE(has_line(m_screen.lines, "box: Please Report: Sync Error: Player # 2 (Turn 6)"));
  // The nested batch is reported but not lost: both seats get the text once.
  EXPECT_EQ(poster.count("event", EVENT_MESSAGE), 1);
  EXPECT_EQ(seat(1).count("event", EVENT_MESSAGE), 1);
  EXPECT_EQ(dispatch_depth(), 0);

  // After game over the nested batch is not reported.
  m_screen.lines.clear();
  m_engine->m_phase = PHASE_GAME_OVER;
  batch.push(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, 0, 1));
  manager->dispatch_events(batch);
  // The count runs on from the first half, so 2 means that one more text arrived.
  EXPECT_EQ(poster.count("event", EVENT_MESSAGE), 2);
  EXPECT_TRUE(m_screen.lines.empty());
  manager->set_player(0, &seat(0));
}

TEST_F(PlayerManagerTest, OnlyOneTurnControlEventOfABatchIsActedOn) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  EventQueue batch;
  // Two events here ask a seat to act: buy points for seat 1 and the turn report for seat 0. The
  // report wins and the other is dropped, while the plain texts before and after it both arrive.
  batch.push(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 1, 100));
  batch.push(std::make_unique<MessageEvent>(1, "before"));
  batch.push(std::make_unique<TurnReportEvent>(0, 3));
  batch.push(std::make_unique<MessageEvent>(0, "after"));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(manager->dispatch_events(batch));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(batch.empty());

  EXPECT_EQ(seat(0).count("start_turn", EVENT_TURN_REPORT), 1);
  EXPECT_EQ(seat(0).count("event", EVENT_MESSAGE), 1);
  EXPECT_EQ(seat(1).count("buypoints"), 0);
  EXPECT_EQ(seat(1).count("event", EVENT_MESSAGE), 1);
  EXPECT_EQ(m_engine->m_turn_started[0], 1);
  // Uses count and not the index operator, which would create the entry it is looking for.
  EXPECT_EQ(m_engine->m_turn_started.count(1), 0u);
  // The request that reached nobody is in the log.
  EXPECT_NE(log.find("event type 23 for player 1 dropped"), std::string::npos) << log;
}

// Once halted, a seat's turn does not begin, but the units and views its turn
// start already made reach its model, as they would have with the turn.
TEST_F(PlayerManagerTest, AHaltedGamesTurnReportStillBringsItsNewUnitsAndUpdates) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  manager->halt();
  EventQueue batch;
  auto report = std::make_unique<TurnReportEvent>(1, 3);
  // The unit belongs to its event, the event to the report's queue, and the report to the batch
  // once it is moved in below.
  report->m_new_units.push(std::make_unique<NewUnitEvent>(1, std::make_unique<GameUnit>(GameUnit::ToBeRead{}), NEW_UNIT_PRODUCED, 7, -1));
  report->m_updates.push(std::make_unique<LocationUpdateEvent>(1));
  batch.push(std::move(report));
  // False because no seat was asked to act, even though events were delivered.
  EXPECT_FALSE(manager->dispatch_events(batch));
  EXPECT_EQ(seat(1).count("start_turn"), 0);
  EXPECT_EQ(seat(1).count("event", EVENT_NEW_UNIT), 1);
  EXPECT_EQ(seat(1).count("event", EVENT_LOCATION_UPDATE), 1);
  // The events inside the report go to the seat they name and are not spread to the others.
  EXPECT_EQ(seat(0).count("event", EVENT_NEW_UNIT), 0);
  EXPECT_EQ(m_engine->m_turn_started.count(1), 0u);
}

TEST_F(PlayerManagerTest, TurnControlEventsAreActedOnInTheirOrder) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  struct Case {
    std::vector<int32_t> types;  // all for seat 1, in batch order
    std::string call;            // the one call seat 1 gets
  };
  // In each pair the winner is the event pushed last. The final row shows that a registration
  // request on its own is acted on as well.
  const Case cases[] = {
      {{EVENT_TURN_REPORT, EVENT_CONTINUE_TURN}, "continue_turn"},
      {{EVENT_PLACEMENT, EVENT_BUY_POINTS}, "buypoints"},
      {{EVENT_REGISTER, EVENT_CITY_SELECTION}, "selection"},
      {{EVENT_REGISTER, EVENT_CONTINUE_TURN_ALT}, "continue_turn"},
      {{EVENT_REGISTER, EVENT_PLACEMENT}, "placement"},
      {{EVENT_REGISTER}, "registration"},
  };
  for (const Case& c : cases) {
    // A new seat object per case keeps the record down to that case, so its size can be compared
    // with 1. The fixture's seat goes back in before this object is destroyed.
    ScriptedPlayer fresh(1);
    manager->set_player(1, &fresh);
    EventQueue batch;
    for (int32_t type : c.types) {
      // Types that carry data are built with the class that holds it; the rest, such as
      // EVENT_REGISTER, are a bare GameEvent.
      if (type == EVENT_TURN_REPORT)
        batch.push(std::make_unique<TurnReportEvent>(1, 1));
      else if (type == EVENT_PLACEMENT)
        batch.push(std::make_unique<PlacementEvent>(1, std::vector<BasicId>{}, false));
      else if (type == EVENT_BUY_POINTS || type == EVENT_CITY_SELECTION)
        batch.push(std::make_unique<ValueEvent>(type, 1, 1));
      else
        batch.push(std::make_unique<GameEvent>(type, 1));
    }
    EXPECT_TRUE(manager->dispatch_events(batch));
    const auto calls = fresh.calls();
    // Exactly one call: the losing event does not reach the seat in some other form either.
    ASSERT_EQ(calls.size(), 1u) << c.call;
    EXPECT_EQ(calls[0].name, c.call);
    manager->set_player(1, &seat(1));
  }

  // Of two of one type the later one counts.
  EventQueue batch;
  batch.push(std::make_unique<TurnReportEvent>(0, 1));
  batch.push(std::make_unique<TurnReportEvent>(1, 1));
  EXPECT_TRUE(manager->dispatch_events(batch));
  EXPECT_EQ(seat(0).count("start_turn"), 0);
  EXPECT_EQ(seat(1).count("start_turn"), 1);

  EventQueue plain;
  plain.push(std::make_unique<MessageEvent>(0, "x"));
  // Texts alone ask nobody to act, so the result is false. This call also empties the queue, which
  // makes the next one the empty case.
  EXPECT_FALSE(manager->dispatch_events(plain));
  EXPECT_FALSE(manager->dispatch_events(plain));  // empty
}

TEST_F(PlayerManagerTest, NothingAfterTheFinalSaveReachesAnybody) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  EventQueue batch;
  batch.push(std::make_unique<MessageEvent>(0, "first"));
  batch.push(std::make_unique<GameEvent>(EVENT_GAME_ENDED_BY_AGREEMENT, 0));
  batch.push(std::make_unique<MessageEvent>(1, "late"));
  batch.push(std::make_unique<TurnReportEvent>(1, 4));
  batch.push(std::make_unique<GameEvent>(EVENT_GAME_ENDED_BY_AGREEMENT, 1));
  // True although no seat was asked to act: a final save counts as well.
  EXPECT_TRUE(manager->dispatch_events(batch));
  // The batch holds two end events but the save runs once, because the second one comes after it
  // and is dropped with the rest.
  EXPECT_EQ(g_final_saves.load(), 1);
  // The one call is the text "first"; the end event itself is not passed to the seat.
  EXPECT_EQ(seat(0).calls().size(), 1u);
  EXPECT_EQ(seat(0).count("event", EVENT_MESSAGE), 1);
  EXPECT_TRUE(seat(1).calls().empty());
}

TEST_F(PlayerManagerTest, EventsForSeatsOutsideTheGameAreDroppedAndLogged) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  // Seat 1 is inside the range but has no object, while 7 and 2 lie outside a two-seat game. They
  // are treated and logged alike.
  manager->set_player(1, nullptr);  // a seat without an object
  EventQueue batch;
  batch.push(std::make_unique<MessageEvent>(7, "far"));
  batch.push(std::make_unique<TurnReportEvent>(1, 1));
  batch.push(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 2, 5));
  batch.push(std::make_unique<MessageEvent>(0, "near"));
  testing::internal::CaptureStderr();
  // Both requests to act have no receiver, so nobody is asked. The last text still arrives, which
  // shows that a dropped event does not stop the batch.
  EXPECT_FALSE(manager->dispatch_events(batch));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seat(0).count("event", EVENT_MESSAGE), 1);
  EXPECT_NE(log.find("event type 21 for player 7 dropped: no such seat"), std::string::npos) << log;
  EXPECT_NE(log.find("event type 4 for player 1 dropped: no such seat"), std::string::npos) << log;
  EXPECT_NE(log.find("event type 23 for player 2 dropped: no such seat"), std::string::npos) << log;
  manager->set_player(1, &seat(1));
}

TEST_F(PlayerManagerTest, TextPostedWhileTheGameIsBusyOpensTheNextBatch) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  std::atomic<bool> held{false};
  std::atomic<bool> let_go{false};
  // The lock is taken on a second thread so that post_message finds the game held by someone else.
  // The two flags fix the order: the text is posted only once the lock is held, and the lock is
  // released only after the check that nothing went out.
  std::thread busy([&] {
    if (manager->game_mutex().wait(INFINITE) != WAIT_OBJECT_0) return;
    held = true;
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    manager->game_mutex().release();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Returns without waiting for the game; the text is kept in m_messages until the next dispatch.
  manager->post_message("queued text");
  EXPECT_TRUE(seat(0).calls().empty());
  let_go = true;
  busy.join();

  EventQueue batch;
  batch.push(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, 0, 1));
  batch.push(std::make_unique<TurnReportEvent>(1, 2));
  // The kept text goes out ahead of the batch's own events. Seat 0 sees text then supply bonus,
  // and seat 1 sees text then turn start.
  manager->dispatch_events(batch);
  const auto zero = seat(0).calls();
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_EQ(zero[0].type, EVENT_MESSAGE);
  EXPECT_EQ(zero[1].type, EVENT_SUPPLY_BONUS);
  const auto one = seat(1).calls();
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].type, EVENT_MESSAGE);
  EXPECT_EQ(one[1].name, "start_turn");
  EXPECT_TRUE(manager->m_messages.empty());

  // With the game free, a text goes out at once.
  manager->post_message("direct");
  // 2 is the queued text plus this direct one.
  EXPECT_EQ(seat(0).count("event", EVENT_MESSAGE), 2);
  EXPECT_EQ(seat(1).count("event", EVENT_MESSAGE), 2);
}

TEST_F(PlayerManagerTest, CommandWaitsForTheFrozenControllerAfterItsEngineWork) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  // Held by the test thread, so the command has to run on another thread to be seen waiting.
  ASSERT_EQ(manager->controller_lock().wait(INFINITE), WAIT_OBJECT_0);
  std::atomic<bool> returned{false};
  std::atomic<int32_t> result{-1};
  std::thread sender([&] {
    result = manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(0, 2));
    returned = true;
  });
  // The engine work is done: the seat has its answer, and the game is free.
  ASSERT_TRUE(seat(0).wait_for([](const ScriptedPlayer& p) { return p.count("command_result") == 1; }));
  manager->post_message("while frozen");
  // One text from the sender's command and one posted here. The second gets through at once only
  // because the waiting sender no longer holds the game.
  EXPECT_EQ(seat(1).count("event", EVENT_MESSAGE), 2);
  // Gives a sender that failed to wait the time to return and be caught by the next check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  manager->controller_lock().release();
  sender.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(result.load(), 0);
}

TEST_F(PlayerManagerTest, AHaltedGamePlaysNoFurtherUntilItIsOver) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_AI, SEAT_REMOTE_HUMAN});
  manager->halt();
  // No seat's command reaches the engine: nobody hears the text, and the sender
  // is told 20.
  const int32_t kinds[] = {SEAT_LOCAL_HUMAN, SEAT_AI, SEAT_REMOTE_HUMAN};
  // Each command comes from the kind that fits its seat, so the 20 is due to the halt and not to
  // the caller check.
  for (int32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(manager->execute_command(kinds[s], *message_from(s, 3)), 20) << "seat " << s;
    EXPECT_EQ(seat(s).calls().back().name, "command_result");
    EXPECT_EQ(seat(s).calls().back().code, 20);
  }
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(seat(s).count("event", EVENT_MESSAGE), 0);

  // A batch still reaches its seats, but nobody is asked to act; the final save runs.
  EventQueue batch;
  batch.push(std::make_unique<MessageEvent>(1, "news"));
  batch.push(std::make_unique<TurnReportEvent>(1, 4));
  // The text is delivered but the turn report starts no turn, hence false. The final save below
  // returns true even in a halted game.
  EXPECT_FALSE(manager->dispatch_events(batch));
  EXPECT_EQ(seat(1).count("event", EVENT_MESSAGE), 1);
  EXPECT_EQ(seat(1).count("start_turn"), 0);
  EventQueue final_save;
  final_save.push(std::make_unique<GameEvent>(EVENT_GAME_ENDED_BY_AGREEMENT, 0));
  EXPECT_TRUE(manager->dispatch_events(final_save));
  EXPECT_EQ(g_final_saves.load(), 1);

  // While another thread holds the game, a computer player's command is answered
  // at once; a human's waits for the game and is refused then.
  ASSERT_EQ(manager->game_mutex().wait(INFINITE), WAIT_OBJECT_0);
  // -1 stands for no answer yet, since the expected answer is 20.
  std::atomic<int32_t> ai_result{-1};
  std::atomic<int32_t> human_result{-1};
  std::thread ai([&] { ai_result = manager->execute_command(SEAT_AI, *message_from(1, 3)); });
  std::thread human([&] { human_result = manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(0, 3)); });
  // This join ends while the test thread still holds the game, so the computer's command cannot
  // have waited for it. Otherwise the join would hang.
  ai.join();
  EXPECT_EQ(ai_result.load(), 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Still unanswered after the pause: the human's command gets its 20 only after the release
  // below.
  EXPECT_EQ(human_result.load(), -1);
  manager->game_mutex().release();
  human.join();
  EXPECT_EQ(human_result.load(), 20);

  // Once the game is over, what the engine allows after the end goes through again.
  m_engine->m_phase = PHASE_GAME_OVER;
  // The halt has not been lifted; the phase alone lets the command through. Seat 2 has heard no
  // text before this one, so its count is 1.
  EXPECT_EQ(manager->execute_command(SEAT_LOCAL_HUMAN, *message_from(0, 3)), 0);
  EXPECT_EQ(seat(2).count("event", EVENT_MESSAGE), 1);
}

TEST_F(PlayerManagerTest, StartGivesEverySeatItsFunctionAndSnapshotThenPlayBegins) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_AI, SEAT_CLOSED});
  manager->start();
  ASSERT_TRUE(manager->wait_initialized(10000));

  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const auto calls = seat(s).calls();
    ASSERT_FALSE(calls.empty());
    // The function comes before any event, so a seat can already send a command when its first
    // event arrives.
    EXPECT_EQ(calls[0].name, "set_send_command");
    EXPECT_EQ(seat(s).count("event", EVENT_SNAPSHOT), 1);
    // Every seat hears of each seat's initialisation: two texts per snapshot.
    EXPECT_EQ(seat(s).count("event", EVENT_MESSAGE), 6);
  }
  EXPECT_EQ(seat(0).send_command(), &send_command_local);
  EXPECT_EQ(seat(1).send_command(), &send_command_ai);
  EXPECT_EQ(seat(2).send_command(), &send_command_closed);
  // The snapshot comes between its two texts.
  const auto calls = seat(0).calls();
  // Entry 0 is the command function, entry 1 the first text and entry 2 the seat's own snapshot.
  EXPECT_EQ(calls[1].type, EVENT_MESSAGE);
  EXPECT_EQ(calls[2].type, EVENT_SNAPSHOT);
  EXPECT_EQ(calls[2].player, 0);

  EXPECT_TRUE(has_line(m_screen.lines, "deliver 1528"));
  EXPECT_TRUE(has_line(m_screen.lines, "deliver 1527"));
  EXPECT_TRUE(has_line(m_screen.lines, "title: Initializing Players"));
  EXPECT_TRUE(has_line(m_screen.lines, "line2: Player 3 initialization complete."));
  EXPECT_TRUE(has_line(m_screen.lines, "end"));

  // Play began: some seat was asked to act.
  int asked = 0;
  // Adds up the kinds of request over the seats, so the test does not depend on which seat is
  // asked first or for what.
  for (auto& p : players)
    for (const char* call : {"start_turn", "buypoints", "placement", "selection", "continue_turn", "registration"})
      asked += p->count(call);
  EXPECT_GE(asked, 1);
  EXPECT_GT(m_engine->m_phase, PHASE_REGISTRATION);
}

TEST_F(PlayerManagerTest, StartSkipsSeatsWhoseSnapshotWasKeptAndAIsOfAFinishedGame) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN, SEAT_AI});
  // A snapshot kept for seat 1 marks it as already served: start() hands over the kept one, builds
  // no second one and does not set the seat's function.
  m_config.m_pending_events.push_back(m_engine->build_game_snapshot(1));
  manager->start();
  ASSERT_TRUE(manager->wait_initialized(10000));
  EXPECT_EQ(seat(1).count("set_send_command"), 0);
  EXPECT_EQ(seat(1).count("event", EVENT_SNAPSHOT), 1);  // the kept one
  EXPECT_EQ(seat(0).count("set_send_command"), 1);
  EXPECT_EQ(seat(0).count("event", EVENT_SNAPSHOT), 1);
  EXPECT_TRUE(m_config.m_pending_events.empty());

  // A finished game: the computer seat gets its function but no snapshot.
  TearDown();
  SetUp();
  make_game({SEAT_LOCAL_HUMAN, SEAT_AI});
  // Set before start(), which decides from the phase whether a computer seat gets a snapshot. The
  // human seat still gets one.
  m_engine->m_phase = PHASE_GAME_OVER;
  manager->start();
  ASSERT_TRUE(manager->wait_initialized(10000));
  EXPECT_EQ(seat(1).count("set_send_command"), 1);
  EXPECT_EQ(seat(1).count("event", EVENT_SNAPSHOT), 0);
  EXPECT_EQ(seat(0).count("event", EVENT_SNAPSHOT), 1);
}

TEST_F(PlayerManagerTest, ScriptedSeatsPlayTheirTurnsThroughTheManager) {
  make_game({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  // The scripts run on their own threads, so ending a turn is not a command nested in the one that
  // started it, which would be answered 21. The 2 limits each seat to two scripted turns.
  for (auto& p : players) p->on_turn({ScriptedPlayer::end_turn()}, ScriptedPlayer::Run::THREAD, 2);
  manager->start();
  ASSERT_TRUE(manager->wait_initialized(10000));
  // Each seat ends its first two turns; the third turn start of seat 0 ends the chain.
  ASSERT_TRUE(seat(0).wait_for([](const ScriptedPlayer& p) { return p.count("start_turn") >= 3; }))
      << "phase " << m_engine->m_phase;
  // The third start can reach seat 0 while seat 1's last command is still returning, so the
  // scripts are joined before their results are read.
  for (auto& p : players) p->join_scripts();
  EXPECT_EQ(seat(0).script_results(), (std::vector<int>{0, 0}));
  EXPECT_EQ(seat(1).script_results(), (std::vector<int>{0, 0}));
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
}

}  // namespace
