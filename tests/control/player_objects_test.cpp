/*
 * Puts network, local, closed, play-by-e-mail and computer seats through largely the same run of
 * calls: an event, a turn start, a continued turn, a purchase, a placement and a selection. What a
 * seat does with them is read at its far end: bytes on a loopback socket, lines noted by a
 * recording screen, or commands and call counts from a test plug-in. Each request hands its event
 * over as a unique_ptr, so a test that needs the event afterwards sends a clone. The fixtures
 * install process-wide pointers (socket manager, databases, screen, message box) in SetUp or in
 * the test and clear them in TearDown, before the objects behind them are gone or reused. Computer
 * seats work on threads of their own, so those tests wait for the threads to end before they read
 * any result.
 */
#include "control/player_interface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "control/ai_host.h"
#include "control/ai_player.h"
#include "engine/screen_services.h"
#include "packets/event_packets.h"
#include "packets/pregame_packets.h"
#include "platform/core/crash_guard.h"
#include "platform/core/library.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/control/plugins/test_ai_plugin.h"
#include "tests/control/transport_test_support.h"
#include "tests/engine/support/engine_fixture.h"

#include "tests/control/support/test_ai_plugin_handle.h"

namespace {

using controltest::TestPlugin;

using transport_test::Owner;
using transport_test::RawPeer;

// Copies the payload out, so the bytes can be compared after the fragment itself has been freed.
std::vector<uint8_t> bytes_of(const Fragment& f) { return std::vector<uint8_t>(f.data(), f.data() + f.length()); }

// ---- network seats, over a real loopback connection

class RemotePlayerTest : public ::testing::Test {
 protected:
  // The two ends of one connection are split here: the raw peer reads the client end, while the
  // server end is added to the host and then given to the player. A failed ASSERT leaves SetUp
  // early and gtest skips the test body, but TearDown still runs, so it must cope with a
  // half-built fixture.
  void SetUp() override {
    auto [client, server] = transport_test::tcp_pair();
    ASSERT_NE(client, INVALID_SOCKET);
    ASSERT_NE(server, INVALID_SOCKET);
    peer = std::make_unique<RawPeer>(client);
    host.add(server);
    server_socket = server;
    // The manager is static, shared by every RemotePlayer, and points into this fixture's host.
    RemotePlayer::set_socket_manager(&host.manager);
    player.set_socket(server);
  }
  void TearDown() override {
    // The host dies with the fixture and the databases were locals of the test body, already
    // destroyed by now. Pointers left here would dangle into the next test.
    RemotePlayer::set_socket_manager(nullptr);
    RemotePlayer::set_databases(nullptr, nullptr);
  }

  // The next message's type and body, or '?' when none came.
  std::pair<char, std::vector<uint8_t>> next(int timeout_ms = 5000) {
    // A null result means that the timeout passed without a message. The '?' stands apart from
    // every letter the tests expect, so a missing message shows up as a wrong type.
    auto f = peer->read(nullptr, timeout_ms);
    if (!f) return {'?', {}};
    return {f->type(), bytes_of(*f)};
  }

  // Members are destroyed in reverse order, so the player goes first, while the host and its
  // manager still exist. Keep the host declared above the player.
  Owner host{false};
  std::unique_ptr<RawPeer> peer;
  Socket server_socket = INVALID_SOCKET;
  RemotePlayer player{2};
};

// All seven messages are sent before the first is read, so the loop also checks that they arrive
// in the order of the calls.
TEST_F(RemotePlayerTest, EachOperationSendsItsLetterAndBody) {
  const MessageEvent message(2, "hello");
  const TurnReportEvent report(2, 7);
  const ValueEvent buy(EVENT_BUY_POINTS, 2, 150);
  const PlacementEvent place(2, {BasicId("IN"), BasicId("AR")}, true);
  const ValueEvent select(EVENT_CITY_SELECTION, 2, 3);

  // The player consumes what it is given. The originals stay behind to be encoded for the expected
  // bodies.
  player.on_game_event(std::unique_ptr<GameEvent>(message.clone()));
  EXPECT_TRUE(player.start_turn(std::unique_ptr<GameEvent>(report.clone())));
  EXPECT_TRUE(player.continue_turn());
  // Four different bytes make the byte order visible: 0x01020304 must arrive as 1, 2, 3, 4, the
  // highest byte first.
  player.command_result(0x01020304);
  EXPECT_TRUE(player.do_buypoints(std::unique_ptr<GameEvent>(buy.clone())));
  EXPECT_TRUE(player.do_placement(std::unique_ptr<GameEvent>(place.clone())));
  EXPECT_TRUE(player.do_selection(std::unique_ptr<GameEvent>(select.clone())));

  // A continued turn has no event to encode, yet its body is one zero byte rather than empty. The
  // purchase and the selection use the simple encoding, the other events the packet encoding.
  const std::vector<std::pair<char, std::vector<uint8_t>>> expected = {
      {'M', encode_event_packet(message)},
      {'N', encode_event_packet(report)},
      {'n', {0}},
      {'z', {1, 2, 3, 4}},
      {'O', encode_simple_event(buy)},
      {'o', encode_event_packet(place)},
      {'P', encode_simple_event(select)},
  };
  for (const auto& [type, body] : expected) {
    SCOPED_TRACE(std::string(1, type));
    // An encoder that returned nothing would otherwise let an empty message count as a match.
    ASSERT_FALSE(body.empty());
    const auto got = next();
    EXPECT_EQ(got.first, type);
    EXPECT_EQ(got.second, body);
  }
  // Both sides of the loop use the same encoder, so a change of its layout would go unnoticed
  // there. The fixed size catches one that alters the length.
  EXPECT_EQ(encode_simple_event(buy).size(), 12u);
}

// A disabled seat still answers true, so a caller cannot tell from the result that the message was
// dropped.
TEST_F(RemotePlayerTest, DisabledSendsNothingButStillTakesEveryEvent) {
  player.disable();
  EXPECT_FALSE(player.enabled());
  player.on_game_event(std::make_unique<MessageEvent>(2, "lost"));
  EXPECT_TRUE(player.start_turn(std::make_unique<TurnReportEvent>(2, 1)));
  EXPECT_TRUE(player.continue_turn());
  player.command_result(5);
  EXPECT_TRUE(player.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 2, 1)));
  EXPECT_TRUE(player.do_placement(std::make_unique<PlacementEvent>(2, std::vector<BasicId>{}, false)));
  EXPECT_TRUE(player.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 2, 1)));

  // Enabled again, the first message that arrives is the one sent after.
  player.enable();
  // TCP keeps the order, so anything sent while the seat was disabled would be read before this
  // 'z'. That proves the silence without waiting for a timeout. 77 fits in the lowest byte, hence
  // 0, 0, 0, 77.
  player.command_result(77);
  const auto got = next();
  EXPECT_EQ(got.first, 'z');
  EXPECT_EQ(got.second, (std::vector<uint8_t>{0, 0, 0, 77}));
}

// disable() waits for the seat's lock only for a limited time. When it does not get the lock it
// must still mark the seat disabled, and it must not release a lock that belongs to another
// thread.
TEST_F(RemotePlayerTest, DisableThatTimesOutLeavesTheOtherHoldersLockAlone) {
  std::atomic<bool> held{false};
  std::atomic<bool> let_go{false};
  std::atomic<bool> released{false};
  std::thread sender([&] {
    // The lock is taken on a second thread because a mutex belongs to the thread that took it: the
    // test thread could simply take its own lock again, and disable() would never have to wait.
    if (player.m_mutex.wait(INFINITE) != WAIT_OBJECT_0) return;
    held = true;
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Succeeds only if this thread still owns the lock, so the stored result shows that disable()
    // did not give it away.
    released = player.m_mutex.release();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  player.disable();  // gives up after its bounded wait
  EXPECT_FALSE(player.enabled());
  // The lock is still the sender's, held once.
  EXPECT_EQ(player.m_mutex.wait(0), WAIT_TIMEOUT);
  let_go = true;
  sender.join();
  EXPECT_TRUE(released.load());
  // The sender released once, so the lock must now be free. Had its count been raised meanwhile,
  // this would fail.
  ASSERT_EQ(player.m_mutex.wait(0), WAIT_OBJECT_0);
  player.m_mutex.release();
}

TEST_F(RemotePlayerTest, DatabaseWithoutIconSetsOrTypesSendsHeadersThenCategories) {
  UnitDB units;
  TerrDB terrain;
  enginetest::build_terrain_db(terrain);
  ASSERT_EQ(terrain.categories.size(), 3u);
  // Only the addresses are handed over, so both databases must outlive the streaming below.
  RemotePlayer::set_databases(&units, &terrain);
  // Streaming goes on while the seat is disabled: the client is loading.
  player.disable();

  std::vector<char> sent;
  int calls = 0;
  // Each call that still had something to send answers false. Two headers and three categories
  // give five false answers; the sixth call answers true and, as && stops there, is not counted.
  // The limit of 20 ends a stream that would never finish.
  while (!player.send_next_database_packet() && ++calls < 20) {
  }
  EXPECT_EQ(calls, 5);
  std::vector<std::pair<char, std::vector<uint8_t>>> expected = {{'e', encode_unit_db_header(units)},
                                                                 {'f', encode_terrain_db_header(terrain)}};
  for (const TerrainCategory* c : terrain.categories) expected.push_back({'c', encode_terrain_category(*c)});
  for (const auto& [type, body] : expected) {
    const auto got = next();
    EXPECT_EQ(got.first, type);
    EXPECT_EQ(got.second, body);
  }
  // Finished: a further call answers true and sends nothing.
  EXPECT_TRUE(player.send_next_database_packet());
  // Here silence is the expected result and the whole timeout is spent, so it is kept short.
  EXPECT_EQ(next(200).first, '?');
}

TEST_F(RemotePlayerTest, DatabaseStreamsIconSetsThenTypesAndStartsAgainAfterReset) {
  UnitDB units;
  enginetest::build_unit_db(units);
  // The ids 4 and 9 leave gaps, so exactly two 'd' messages show that the stream follows the
  // stored sets and not a run of numbers.
  units.icon_sets[4] = new IconSet(4, "four.bmp");
  units.icon_sets[9] = new IconSet(9, "nine.bmp");
  TerrDB terrain;
  RemotePlayer::set_databases(&units, &terrain);

  std::vector<char> types;
  // Only the second round's letters are compared, since the list is cleared at the start of each.
  // Without a working reset the second round would find the stream finished and collect nothing.
  // Reading one message after each false answer also ties one message to one call.
  for (int round = 0; round < 2; ++round) {
    types.clear();
    while (!player.send_next_database_packet() && types.size() < 100) types.push_back(next().first);
    player.reset_database_sync();
  }
  // The terrain database is empty here, so its header 'f' comes last with no 'c' after it.
  std::string expected = "edd" + std::string(units.types.size(), 'a') + "f";
  EXPECT_EQ(std::string(types.begin(), types.end()), expected);
}

// ---- local and play-by-e-mail seats, through the recording screen

class LocalSeatTest : public ::testing::Test {
 protected:
  // Both settings are global. With -1 no seat used in these tests is the current one, so a test of
  // a play-by-e-mail seat has to choose one itself.
  void SetUp() override {
    set_screen_services(&screen);
    set_current_pbem_seat(-1);
  }
  void TearDown() override {
    // The recording screen is a member of the fixture and must not be reachable after it is
    // destroyed.
    set_screen_services(nullptr);
    set_current_pbem_seat(-1);
  }
  enginetest::RecordingScreenServices screen;
};

// Does nothing with the command. The tests need only a function whose address can be handed over
// and compared.
int no_send(Command*) { return 0; }

// The lines appear in the order of the calls. In "21/1" the second number is the seat and the
// first the event type, the same numbers the play-by-e-mail test below finds in its held events.
TEST_F(LocalSeatTest, LocalPlayerHandsEverythingToTheScreens) {
  LocalPlayer local(1);
  local.on_game_event(std::make_unique<MessageEvent>(1, "hi"));
  EXPECT_TRUE(local.start_turn(std::make_unique<TurnReportEvent>(1, 3)));
  EXPECT_TRUE(local.continue_turn());
  local.set_send_command(no_send);
  EXPECT_TRUE(local.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 1, 10)));
  EXPECT_TRUE(local.do_placement(std::make_unique<PlacementEvent>(1, std::vector<BasicId>{}, false)));
  EXPECT_TRUE(local.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 1, 1)));
  local.queue_event(std::make_unique<MessageEvent>(1, "a"));
  local.queue_event(std::make_unique<MessageEvent>(1, "b"));
  // An event for player -1 is left out: three are queued, but the flush reports "1536: 2". The
  // second flush adds no line at all.
  local.queue_event(std::make_unique<MessageEvent>(-1, "nobody"));
  local.flush_events();
  EXPECT_TRUE(local.m_pending.empty());
  local.flush_events();  // nothing held: nothing posted

  EXPECT_EQ(screen.lines, (std::vector<std::string>{"deliver 1526: 21/1", "deliver 1525: 4/1", "deliver 1529",
                                                    "deliver 1530", "deliver 1532: 23/1", "deliver 1533: 24/1",
                                                    "deliver 1534: 25/1", "deliver 1536: 2"}));
}

// The seat answers true to every request so that the game can go on without it, and the empty
// screen shows that nothing was passed along, not even by the flush.
TEST_F(LocalSeatTest, ClosedSeatTakesEveryCallAndShowsNothing) {
  ClosedSeatPlayer closed(3);
  closed.on_game_event(std::make_unique<MessageEvent>(3, "x"));
  EXPECT_TRUE(closed.start_turn(std::make_unique<TurnReportEvent>(3, 1)));
  EXPECT_TRUE(closed.continue_turn());
  closed.set_send_command(no_send);
  // The function is stored although this seat has no command to send.
  EXPECT_EQ(closed.m_send_command, &no_send);
  EXPECT_TRUE(closed.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 3, 1)));
  EXPECT_TRUE(closed.do_placement(std::make_unique<PlacementEvent>(3, std::vector<BasicId>{}, false)));
  EXPECT_TRUE(closed.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 3, 1)));
  closed.queue_event(std::make_unique<MessageEvent>(3, "held"));
  closed.flush_events();
  EXPECT_EQ(closed.m_kind, SEAT_CLOSED);
  EXPECT_TRUE(screen.lines.empty());
}

// Records what a play-by-e-mail seat asks of its host. Only the type of a queued event is kept;
// the event itself is freed when the call returns.
class FakePbemHost : public PbemHost {
 public:
  void queue_pbem_event(std::unique_ptr<GameEvent> event) override { held.push_back(event->m_event_type); }
  void hand_off_pbem_game(int32_t player) override { hand_offs.push_back(player); }
  bool ask_seat_credentials(int32_t player, const char* text) override {
    // Seat and text are joined into one string, such as "1 Ready To Buy?", so one comparison
    // checks both.
    questions.push_back(std::to_string(player) + " " + text);
    return answer;
  }
  std::vector<int32_t> held;
  std::vector<int32_t> hand_offs;
  std::vector<std::string> questions;
  bool answer = true;
};

// Seat 1 is called while seat 0 is current. Requests then answer false, meaning not carried out
// now, and their events go to the host to be kept.
TEST_F(LocalSeatTest, PbemSeatThatIsNotCurrentKeepsEventsAndHandsTheGameOn) {
  FakePbemHost controller;
  PbemPlayer pbem(1, &controller);
  set_current_pbem_seat(0);
  // The seat gives its kind as a local human, so m_kind alone does not reveal the play-by-e-mail
  // handling.
  EXPECT_EQ(pbem.m_kind, SEAT_LOCAL_HUMAN);

  pbem.on_game_event(std::make_unique<MessageEvent>(1, "x"));
  EXPECT_FALSE(pbem.start_turn(std::make_unique<TurnReportEvent>(1, 2)));
  EXPECT_FALSE(pbem.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 1, 1)));
  EXPECT_FALSE(pbem.do_placement(std::make_unique<PlacementEvent>(1, std::vector<BasicId>{}, false)));
  EXPECT_FALSE(pbem.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 1, 1)));
  EXPECT_FALSE(pbem.continue_turn());
  pbem.request_registration();

  // Five of the seven calls carry an event, and the host holds them in the order of the calls.
  // continue_turn and request_registration have none to keep.
  EXPECT_EQ(controller.held, (std::vector<int32_t>{21, 4, 23, 24, 25}));
  EXPECT_EQ(controller.hand_offs, (std::vector<int32_t>{1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(controller.questions.empty());
  EXPECT_TRUE(screen.lines.empty());
}

// Once the question has been answered with yes, the seat is ready and later calls go straight to
// the screen. A no leaves it unready, so the next request asks again.
TEST_F(LocalSeatTest, CurrentPbemSeatAsksItsReadyQuestionOnce) {
  FakePbemHost controller;
  PbemPlayer pbem(1, &controller);
  set_current_pbem_seat(1);

  controller.answer = false;
  // The refused purchase is dropped from the screen's point of view: no line for event type 23
  // appears in the list below.
  EXPECT_FALSE(pbem.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 1, 1)));
  EXPECT_EQ(pbem.m_ready, 0);
  controller.answer = true;
  EXPECT_TRUE(pbem.start_turn(std::make_unique<TurnReportEvent>(1, 2)));
  EXPECT_TRUE(pbem.continue_turn());
  EXPECT_TRUE(pbem.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 1, 1)));
  pbem.on_game_event(std::make_unique<MessageEvent>(1, "x"));
  pbem.request_registration();

  // Two questions for seven calls: the refused one and the accepted one. The remaining calls find
  // the seat ready.
  EXPECT_EQ(controller.questions, (std::vector<std::string>{"1 Ready To Buy?", "1 Ready To Start?"}));
  EXPECT_TRUE(controller.held.empty());
  EXPECT_TRUE(controller.hand_offs.empty());
  EXPECT_EQ(screen.lines, (std::vector<std::string>{"deliver 1525: 4/1", "deliver 1529", "deliver 1534: 25/1",
                                                    "deliver 1526: 21/1"}));
}

TEST_F(LocalSeatTest, ReadyQuestionTextsFollowTheRequest) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "Ready To Start?"}, {1, "Ready To Buy?"}, {2, "Ready To Place Units?"},
      {3, "Ready To Select?"}, {4, "Ready To continue?"}};
  // Each case gets a new seat and host, so exactly one question is recorded and no earlier answer
  // can suppress it. Answering no also keeps the request from reaching the screen.
  for (const auto& [which, text] : cases) {
    FakePbemHost controller;
    controller.answer = false;
    PbemPlayer pbem(0, &controller);
    set_current_pbem_seat(0);
    switch (which) {
      case 0: pbem.start_turn(std::make_unique<TurnReportEvent>(0, 1)); break;
      case 1: pbem.do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 0, 1)); break;
      case 2: pbem.do_placement(std::make_unique<PlacementEvent>(0, std::vector<BasicId>{}, false)); break;
      case 3: pbem.do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 0, 1)); break;
      default: pbem.continue_turn(); break;
    }
    EXPECT_EQ(controller.questions, (std::vector<std::string>{"0 " + text}));
  }
}

// ---- computer seats

struct SentCommand {
  int32_t type;
  int32_t player;
  // Starts as true so that a false in a test must have been read from a command.
  bool select_or_place = true;  // the flag of a selection or a placement
  // With -1 for a command that is no purchase, 0 can only mean a purchase with an empty list.
  int32_t purchases = -1;
  int placed_type = -1;
};
// Commands may be recorded on a seat's turn thread while the test thread reads them. The list is
// global because the send function is a plain pointer with no room for a context.
std::mutex g_sent_lock;
std::vector<SentCommand> g_sent;

// Copies the fields of interest and keeps no pointer to the command, so its lifetime does not
// matter afterwards. Fields that do not belong to the command's class keep their defaults. The
// lock covers only the append.
int record_send(Command* c) {
  SentCommand s{c->m_command_type, c->m_player};
  if (auto* buy = dynamic_cast<BuyUnitsCommand*>(c)) s.purchases = static_cast<int32_t>(buy->m_purchases.size());
  if (auto* place = dynamic_cast<TypeAtLocationCommand*>(c)) {
    s.select_or_place = place->m_place;
    s.placed_type = place->m_type.Value();
  }
  if (auto* select = dynamic_cast<LocationFlagCommand*>(c)) s.select_or_place = select->m_select;
  std::lock_guard<std::mutex> g(g_sent_lock);
  g_sent.push_back(s);
  return 0;
}
// Returns a copy, so the caller can go through it without holding the lock.
std::vector<SentCommand> sent() {
  std::lock_guard<std::mutex> g(g_sent_lock);
  return g_sent;
}

// Installed as the host's message box, so that a plug-in fault cannot open a dialog and stall the
// run.
void quiet_box(const char*, const char*) {}

class AIPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.loaded()) << plat::library_error();
    // One test makes the plug-in write to a bad address. The guard turns that into a faulted seat
    // instead of the end of the test process.
    plat::set_plugin_guard_enabled(true);
    set_ai_message_box(&quiet_box);
    std::lock_guard<std::mutex> g(g_sent_lock);
    g_sent.clear();
  }
  void TearDown() override {
    // The seats are locals of the test bodies and already destroyed, so no seat outlives the
    // library it calls.
    unload_ai_plugins();
    set_ai_message_box(nullptr);
  }
  // Waits until every turn thread of the seat has ended.
  static bool settled(AIPlayer& ai) {
    // Polls, because the threads belong to the seat and the test has no handle to join. Callers
    // assert the result, so a thread that hangs fails the test.
    return transport_test::wait_until([&] { return ai.turn_thread_count() == 0; });
  }

  // Declared above the plugin because members are built in order: the directory must be set before
  // the library is looked up by name. SetUp would be too late, as it runs after the members exist.
  struct Folder {
    Folder() { plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR); }
    ~Folder() { plat::set_plugin_directory(""); }
  } folder;
  TestPlugin plugin{"TestAiComplete.dll"};
};

// The seat is number 1, while the events name 0, 2, 0 and 3. Such a request counts as taken and
// answers true, but neither a thread nor the plug-in sees it.
TEST_F(AIPlayerTest, RequestsForAnotherPlayerAreDeletedAndStartNoThread) {
  std::unique_ptr<AIPlayer> ai(create_ai_player(plugin.name(), nullptr, 1));
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->m_kind, SEAT_AI);
  EXPECT_TRUE(ai->start_turn(std::make_unique<TurnReportEvent>(0, 1)));
  EXPECT_TRUE(ai->do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 2, 1)));
  EXPECT_TRUE(ai->do_placement(std::make_unique<PlacementEvent>(0, std::vector<BasicId>{}, false)));
  EXPECT_TRUE(ai->do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 3, 1)));
  EXPECT_EQ(ai->m_turn_thread, nullptr);
  EXPECT_EQ(ai->turn_thread_count(), 0u);
  EXPECT_EQ(plugin.calls(AI_START_YOUR_TURN) + plugin.calls(AI_DO_BUYPOINTS) + plugin.calls(AI_DO_PLACEMENT) +
                plugin.calls(AI_DO_SELECTION),
            0);
}

// The calls return before the plug-in has necessarily run, so the counts mean something only after
// the seat has settled.
TEST_F(AIPlayerTest, TurnCallsRunThePluginOnThreadsOfTheirOwn) {
  std::unique_ptr<AIPlayer> ai(create_ai_player(plugin.name(), nullptr, 1));
  ASSERT_NE(ai, nullptr);
  ai->set_send_command(record_send);
  EXPECT_TRUE(ai->start_turn(std::make_unique<TurnReportEvent>(1, 1)));
  EXPECT_NE(ai->m_turn_thread, nullptr);
  EXPECT_TRUE(ai->continue_turn());
  EXPECT_TRUE(ai->do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 1, 1)));
  EXPECT_TRUE(ai->do_placement(std::make_unique<PlacementEvent>(1, std::vector<BasicId>{}, false)));
  EXPECT_TRUE(ai->do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 1, 1)));
  ai->on_game_event(std::make_unique<MessageEvent>(1, "x"));
  ASSERT_TRUE(settled(*ai));
  EXPECT_EQ(plugin.calls(AI_START_YOUR_TURN), 1);
  EXPECT_EQ(plugin.calls(AI_CONT_YOUR_TURN), 1);
  EXPECT_EQ(plugin.calls(AI_DO_BUYPOINTS), 1);
  EXPECT_EQ(plugin.calls(AI_DO_PLACEMENT), 1);
  EXPECT_EQ(plugin.calls(AI_DO_SELECTION), 1);
  EXPECT_EQ(plugin.calls(AI_SET_GAME_EVENT), 1);
  EXPECT_EQ(plugin.calls(AI_SET_SEND_COMMAND), 1);
  // A sound plug-in ends its turns itself: the seat sends nothing for it.
  EXPECT_TRUE(sent().empty());
}

TEST_F(AIPlayerTest, FaultedSeatEndsWhatItWasAskedAtOnce) {
  std::unique_ptr<AIPlayer> ai(create_ai_player(plugin.name(), nullptr, 0));
  ASSERT_NE(ai, nullptr);
  ai->set_send_command(record_send);
  // Arms a write to address 0x40 in the next StartYourTurn, an address in the normally unmapped
  // first page.
  plugin.fault_in(AI_START_YOUR_TURN, 0x40);

  // The turn whose call faults ends at once; so does every later request.
  EXPECT_TRUE(ai->start_turn(std::make_unique<TurnReportEvent>(0, 1)));
  // Commands are sent from turn threads. Settling after each request fixes their order, which the
  // indexes below depend on.
  ASSERT_TRUE(settled(*ai));
  EXPECT_TRUE(ai_seat_faulted(0));
  EXPECT_TRUE(ai->continue_turn());
  ASSERT_TRUE(settled(*ai));
  EXPECT_TRUE(ai->do_buypoints(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, 0, 100)));
  ASSERT_TRUE(settled(*ai));
  // Of the two units only the first, AR, is answered for; IN appears in no command.
  EXPECT_TRUE(ai->do_placement(std::make_unique<PlacementEvent>(0, std::vector<BasicId>{BasicId("AR"), BasicId("IN")}, false)));
  ASSERT_TRUE(settled(*ai));
  EXPECT_TRUE(ai->do_placement(std::make_unique<PlacementEvent>(0, std::vector<BasicId>{}, false)));  // nothing left
  ASSERT_TRUE(settled(*ai));
  EXPECT_TRUE(ai->do_selection(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, 0, 1)));
  ASSERT_TRUE(settled(*ai));

  const std::vector<SentCommand> s = sent();
  // Six requests give five commands, as the placement with nothing left sends none. This is an
  // ASSERT because the lines below index up to 4.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].type, CMD_END_TURN);
  EXPECT_EQ(s[1].type, CMD_END_TURN);
  EXPECT_EQ(s[2].type, CMD_BUY_UNITS);
  // The 100 points stay unspent: an empty purchase is enough to end the request.
  EXPECT_EQ(s[2].purchases, 0);
  EXPECT_EQ(s[3].type, CMD_PLACE_UNIT);
  EXPECT_FALSE(s[3].select_or_place);
  EXPECT_EQ(s[3].placed_type, BasicId("AR").Value());
  EXPECT_EQ(s[4].type, CMD_SELECT_CITY);
  EXPECT_FALSE(s[4].select_or_place);
  for (const SentCommand& c : s) EXPECT_EQ(c.player, 0);
  // The faulted library is called no more.
  EXPECT_EQ(plugin.calls(AI_START_YOUR_TURN), 1);
  EXPECT_EQ(plugin.calls(AI_DO_BUYPOINTS), 0);
}

}  // namespace
