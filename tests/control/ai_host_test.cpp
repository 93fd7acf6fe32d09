/*
 * These tests check how the AI host loads plug-in libraries, binds them to seats and forwards
 * calls to their exports. Test plug-ins count every call they receive, so a test acts through the
 * host functions and then compares the counters. Turn procedures run on separate threads that are
 * joined before the results are read. Message boxes are redirected into a locked list, which shows
 * whether a fault was reported to the user. Seats that name the same library share one instance,
 * so initialisation, faults and release apply to all of them together.
 */
#include "control/ai_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/game_event.h"
#include "control/ai_player.h"
#include "platform/core/crash_guard.h"
#include "platform/core/library.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/control/plugins/test_ai_plugin.h"

#include "tests/control/support/test_ai_plugin_handle.h"

namespace {

using controltest::TestPlugin;

// The strings are copies, so a recorded box stays valid after the caller's text buffers are gone.
struct Box {
  std::string caption, text;
};
// Guards g_boxes, since a fault may be reported during a call on a turn thread while the test
// reads from its own.
std::mutex g_box_lock;
std::vector<Box> g_boxes;
void record_box(const char* caption, const char* text) {
  std::lock_guard<std::mutex> lock(g_box_lock);
  g_boxes.push_back({caption, text});
}
// Returns a copy made under the lock, so a test can examine it at leisure without holding the
// lock.
std::vector<Box> boxes() {
  std::lock_guard<std::mutex> lock(g_box_lock);
  return g_boxes;
}

// Only its address matters: tests compare it with the pointer the plug-in was given.
int fake_send(Command*) { return 0; }

// The full text expected for seat 2 and a fault at address 0x40, line breaks included.
constexpr const char* kAccessViolationSeat2 =
    "Player 2 @0x40 : The thread attempted to read from or\r\n write to a virtual address for which it\r\n "
    "does not have the appropriate access.";

// Points the loader at the test plug-ins before the fixture opens them.
struct TestPluginFolder {
  // The destructor puts the directory back to empty, so the setting doesn't leak into tests
  // outside this fixture.
  TestPluginFolder() { plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR); }
  ~TestPluginFolder() { plat::set_plugin_directory(""); }
};

class AIHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TestPlugin* p : {&complete, &other, &no_file_req, &refuses})
      ASSERT_TRUE(p->loaded()) << p->name() << ": " << plat::library_error();
    // Set before every test and restored in TearDown(), because the guard is a process-wide
    // setting and one test turns it off.
    plat::set_plugin_guard_enabled(true);
    set_ai_message_box(&record_box);
    std::lock_guard<std::mutex> lock(g_box_lock);
    g_boxes.clear();
  }
  void TearDown() override {
    // Unloading clears the host's list of libraries, so the next test starts with none bound or
    // marked as faulted.
    unload_ai_plugins();
    set_ai_message_box(nullptr);
    plat::set_plugin_guard_enabled(true);
  }

  // Creates the seat's player and checks that it came.
  std::unique_ptr<AIPlayer> seat(const TestPlugin& plugin, int32_t index, const char* script = nullptr) {
    // create_ai_player() hands over a raw pointer, which the unique_ptr owns from here; it is null
    // when the seat was refused.
    std::unique_ptr<AIPlayer> player(create_ai_player(plugin.name(), script, index));
    EXPECT_NE(player, nullptr) << plugin.name() << " seat " << index;
    return player;
  }

  // Runs a turn procedure on a thread of its own, as the player object does.
  static void on_turn_thread(uint32_t (*proc)(void*), void* argument) {
    // The start value differs from the expected 0, so a procedure that returns anything else, or a
    // result never written, fails the check.
    uint32_t result = 99;
    // Joining at once makes the write to result visible here and lets callers pass the address of
    // a local variable as the argument.
    std::thread([&] { result = proc(argument); }).join();
    EXPECT_EQ(result, 0u);
  }

  // Must stay ahead of the plug-in handles: members are built in declaration order, so the
  // directory is set before any handle opens its library, and it is reset only after they are
  // destroyed.
  TestPluginFolder folder;
  TestPlugin complete{"TestAiComplete.dll"};
  TestPlugin other{"TestAiOther.dll"};
  TestPlugin no_file_req{"TestAiNoFileReq.dll"};
  TestPlugin refuses{"TestAiRefuses.dll"};
};

TEST_F(AIHostTest, ValidationNeedsEveryExportAndReleasesWithoutInitialising) {
  EXPECT_TRUE(validate_ai_plugin("TestAiComplete.dll"));
  EXPECT_TRUE(validate_ai_plugin("TestAiComplete.DLL"));
  // Both spellings of the suffix validated, and each validation released the library once, hence
  // two.
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 2);
  EXPECT_EQ(complete.calls(AI_INITIALIZE), 0);

  EXPECT_FALSE(validate_ai_plugin("TestAiNoFileReq.dll"));
  // A library that fails the export check has still been loaded, so it gets its release call as
  // well.
  EXPECT_EQ(no_file_req.calls(AI_RELEASE_ALL), 1);
  EXPECT_EQ(no_file_req.calls(AI_INITIALIZE), 0);

  // The cast gives the null the same type as the other entries; a bare nullptr would stop the
  // list's element type from being deduced.
  for (const char* bad : {"Absent.dll", "../TestAiComplete.dll", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(validate_ai_plugin(bad)) << (bad ? bad : "<null>");
}

TEST_F(AIHostTest, TwoSeatsOnOneLibraryInitialiseItOnce) {
  // Setting the databases overwrites these global costs, so the old values are kept and put back
  // once the new ones have been checked.
  const int32_t air = default_air_move_cost(), orbital = default_orbital_move_cost(),
                ground = default_ground_move_cost();
  UnitDB units;
  // Three different values, so that a mix-up between air, orbital and ground costs would show.
  units.ovflt = 3;
  units.orb = 5;
  units.grnd = 7;
  TerrDB terrain_db;
  TerrDB* terrain = &terrain_db;
  set_ai_databases(&units, terrain);
  EXPECT_EQ(default_air_move_cost(), 3);
  EXPECT_EQ(default_orbital_move_cost(), 5);
  EXPECT_EQ(default_ground_move_cost(), 7);
  set_default_move_costs(air, orbital, ground);

  auto first = seat(complete, 0, "Data\\AIScripts\\Edge.qai");
  auto second = seat(complete, 2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->m_player, 0);
  EXPECT_EQ(second->m_player, 2);
  EXPECT_EQ(second->m_kind, SEAT_AI);

  // A snapshot taken after both seats exist: one initialisation and one database call serve two
  // built players.
  TestAICounts c = complete.counts();
  EXPECT_EQ(c.calls[AI_INITIALIZE], 1);
  EXPECT_EQ(c.calls[AI_SET_DATABASES], 1);
  EXPECT_EQ(c.units, &units);
  EXPECT_EQ(c.terrain, terrain);
  EXPECT_EQ(c.calls[AI_BUILD_NEW_AI], 2);
  EXPECT_EQ(c.last_player, 2);
  // The last build was for seat 2, which passed no script, although seat 0 before it had one.
  EXPECT_TRUE(c.last_script_null);

  // One library, so one SetSendCommand; the other library gets its own.
  auto third = seat(other, 1);
  ai_set_send_command_all(&fake_send);
  EXPECT_EQ(complete.calls(AI_SET_SEND_COMMAND), 1);
  EXPECT_EQ(complete.counts().send, &fake_send);
  EXPECT_EQ(other.calls(AI_SET_SEND_COMMAND), 1);

  unload_ai_plugins();
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 1);
  EXPECT_EQ(other.calls(AI_RELEASE_ALL), 1);
  // The next game starts from nothing: the library is initialised afresh, and
  // without the last game's databases.
  auto again = seat(complete, 0);
  // The count runs on across the unload: one initialisation from the first round plus one from
  // this seat.
  EXPECT_EQ(complete.calls(AI_INITIALIZE), 2);
  EXPECT_EQ(complete.counts().units, nullptr);
  EXPECT_EQ(complete.counts().terrain, nullptr);
}

TEST_F(AIHostTest, NamesThatReachTheSameLibraryShareItsInstance) {
  // Initialising the instance again would drop the AI players it has built.
  auto first = seat(complete, 0);
  // Calls the host directly because seat() would pass the handle's own spelling; here only the
  // case of the suffix differs.
  auto second = create_ai_player("TestAiComplete.DLL", nullptr, 1);
  std::unique_ptr<AIPlayer> owned(second);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(complete.calls(AI_INITIALIZE), 1);
  EXPECT_EQ(complete.calls(AI_BUILD_NEW_AI), 2);
  ai_set_send_command_all(&fake_send);
  EXPECT_EQ(complete.calls(AI_SET_SEND_COMMAND), 1);
  unload_ai_plugins();
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 1);
}

TEST_F(AIHostTest, TheScriptPathReachesBuildNewAI) {
  auto player = seat(complete, 1, "Data\\AIScripts\\Edge.qai");
  TestAICounts c = complete.counts();
  // Seat numbers and script paths are recorded at build time, so this checks the arguments as they
  // arrived in the plug-in.
  EXPECT_FALSE(c.last_script_null);
  EXPECT_STREQ(c.last_script, "Data\\AIScripts\\Edge.qai");
  EXPECT_EQ(c.last_player, 1);
}

TEST_F(AIHostTest, ALibraryThatRefusesItsOnlySeatIsReleasedAtOnce) {
  EXPECT_EQ(create_ai_player("TestAiRefuses.dll", nullptr, 0), nullptr);
  TestAICounts c = refuses.counts();
  EXPECT_EQ(c.calls[AI_INITIALIZE], 1);
  EXPECT_EQ(c.calls[AI_BUILD_NEW_AI], 1);
  EXPECT_EQ(c.calls[AI_RELEASE_ALL], 1);
  // It never joined the list: neither the sink nor the unload reaches it.
  ai_set_send_command_all(&fake_send);
  unload_ai_plugins();
  EXPECT_EQ(refuses.calls(AI_SET_SEND_COMMAND), 0);
  EXPECT_EQ(refuses.calls(AI_RELEASE_ALL), 1);
}

TEST_F(AIHostTest, ARefusedSeatLeavesALibraryThatServesOthersLoaded) {
  auto first = seat(complete, 0);
  // Only seat 1 is refused, so seat 0 keeps the library in use and the refusal must not release
  // it.
  complete.refuse_player(1);
  EXPECT_EQ(create_ai_player(complete.name(), nullptr, 1), nullptr);
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 0);
  EXPECT_EQ(complete.calls(AI_INITIALIZE), 1);
  EXPECT_STREQ(ai_player_name(0), "Test Wedge");
  EXPECT_EQ(ai_player_name(1), nullptr);  // the refused seat is not bound
  unload_ai_plugins();
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 1);
}

TEST_F(AIHostTest, ALibraryThatLacksAnExportIsNotUsed) {
  // Its missing export would be called through a null pointer.
  EXPECT_EQ(create_ai_player("TestAiNoFileReq.dll", nullptr, 0), nullptr);
  EXPECT_EQ(no_file_req.calls(AI_INITIALIZE), 0);
  EXPECT_EQ(create_ai_player("Absent.dll", nullptr, 0), nullptr);
  // A negative seat fails even with a complete library, and the check below shows that it was
  // turned away before initialisation.
  EXPECT_EQ(create_ai_player(complete.name(), nullptr, -1), nullptr);
  EXPECT_EQ(create_ai_player(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(complete.calls(AI_INITIALIZE), 0);
}

TEST_F(AIHostTest, EachCallReachesTheSeatsExport) {
  auto player = seat(complete, 1);
  // Expects exactly one call so far, so every export may be exercised only once in this test. An
  // event type of -1 skips the event check for exports that receive no event.
  auto expect_call = [&](AIExport which, int event_type) {
    TestAICounts c = complete.counts();
    EXPECT_EQ(c.calls[which], 1) << kAIExportNames[which];
    EXPECT_EQ(c.last_player, 1) << kAIExportNames[which];
    if (event_type >= 0) {
      EXPECT_EQ(c.last_event_type, event_type) << kAIExportNames[which];
    }
  };
  // The event passes to the host, which deletes it; the test must not touch it afterwards.
  ai_set_game_event(new GameEvent(EVENT_MESSAGE, 1), 1);
  expect_call(AI_SET_GAME_EVENT, EVENT_MESSAGE);
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 1));
  expect_call(AI_START_YOUR_TURN, EVENT_TURN_REPORT);
  on_turn_thread(&ai_buypoints_proc, new GameEvent(EVENT_BUY_POINTS, 1));
  expect_call(AI_DO_BUYPOINTS, EVENT_BUY_POINTS);
  on_turn_thread(&ai_placement_proc, new GameEvent(EVENT_PLACEMENT, 1));
  expect_call(AI_DO_PLACEMENT, EVENT_PLACEMENT);
  on_turn_thread(&ai_selection_proc, new GameEvent(EVENT_CITY_SELECTION, 1));
  expect_call(AI_DO_SELECTION, EVENT_CITY_SELECTION);
  // The continue procedure takes a pointer to the seat number where the others take an event. The
  // local stays valid because the helper joins the thread before returning.
  int32_t seat_number = 1;
  on_turn_thread(&ai_continue_turn_proc, &seat_number);
  expect_call(AI_CONT_YOUR_TURN, -1);

  // The test plug-in reports four bytes, the first of which is 7, as checked below.
  EXPECT_EQ(ai_prep_saved_data(1), 4);
  expect_call(AI_PREP_SAVED_DATA, -1);
  const uint8_t* bytes = ai_get_saved_data(1);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 7);
  expect_call(AI_GET_SAVED_DATA, -1);
  ai_release_saved_data(1);
  expect_call(AI_RELEASE_SAVED_DATA, -1);
  const uint8_t saved[3] = {42, 1, 2};
  ai_load_saved_data(1, saved, 3);
  expect_call(AI_LOAD_SAVED_DATA, -1);
  EXPECT_EQ(complete.counts().load_length, 3);
  EXPECT_EQ(complete.counts().load_first_byte, 42);
  EXPECT_STREQ(ai_player_name(1), "Test Wedge");
  expect_call(AI_GET_PLAYER_NAME, -1);
  EXPECT_FALSE(ai_seat_faulted(1));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(AIHostTest, CallsForASeatWithoutAPluginAnswerTheFallbacks) {
  auto player = seat(complete, 1);
  // Events are still deleted (the sanitizer would report a leak).
  ai_set_game_event(new GameEvent(EVENT_MESSAGE, 4), 4);
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 4));
  // Seat -1 is out of range and, like an unbound seat, must end with the normal result 0.
  on_turn_thread(&ai_buypoints_proc, new GameEvent(EVENT_BUY_POINTS, -1));
  on_turn_thread(&ai_start_turn_proc, nullptr);
  on_turn_thread(&ai_continue_turn_proc, nullptr);
  EXPECT_EQ(ai_prep_saved_data(4), 0);
  EXPECT_EQ(ai_get_saved_data(4), nullptr);
  ai_release_saved_data(4);
  ai_load_saved_data(4, nullptr, 0);
  EXPECT_EQ(ai_player_name(4), nullptr);
  EXPECT_FALSE(ai_seat_faulted(4));
  int total = 0;
  for (int n : complete.counts().calls) total += n;
  // Summing all counters shows that none of the calls above leaked through to seat 1's library.
  EXPECT_EQ(total, 3);  // Initialize, SetDatabases and BuildNewAI of seat 1
}

TEST_F(AIHostTest, ANegativeSavedDataSizeIsNoData) {
  auto player = seat(complete, 0);
  // The plug-in now reports a negative size, which the host must turn into 0 so that callers never
  // see a negative length.
  complete.set_saved_size(-8);
  EXPECT_EQ(ai_prep_saved_data(0), 0);
}

TEST_F(AIHostTest, AFaultInStartYourTurnIsShownOnceAndTheLibraryIsNotCalledAgain) {
  auto seat1 = seat(complete, 1);
  auto seat2 = seat(complete, 2);
  auto elsewhere = seat(other, 3);
  ai_set_send_command_all(&fake_send);
  // Arms the export for the whole library; the fault is then triggered through seat 2, which is
  // why the text names player 2.
  complete.fault_in(AI_START_YOUR_TURN, 0x40);

  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 2));
  std::vector<Box> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "AI DLL Error");
  EXPECT_EQ(shown[0].text, kAccessViolationSeat2);
  EXPECT_TRUE(ai_seat_faulted(2));
  EXPECT_TRUE(ai_seat_faulted(1));  // the same instance
  // Seat 3 runs on another library, so the fault doesn't reach it.
  EXPECT_FALSE(ai_seat_faulted(3));

  // Nothing of that library is called again, for any seat; the calls answer
  // their fallbacks and nothing more is shown.
  const TestAICounts before = complete.counts();
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 2));
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 1));
  int32_t seat_number = 1;
  on_turn_thread(&ai_continue_turn_proc, &seat_number);
  ai_set_game_event(new GameEvent(EVENT_MESSAGE, 1), 1);
  EXPECT_EQ(ai_prep_saved_data(1), 0);
  EXPECT_EQ(ai_get_saved_data(1), nullptr);
  ai_release_saved_data(1);
  ai_load_saved_data(2, nullptr, 0);
  EXPECT_EQ(ai_player_name(2), nullptr);
  ai_set_send_command_all(&fake_send);
  // A later seat naming it is bound without a call and plays as a faulted seat.
  auto seat4 = seat(complete, 4);
  EXPECT_TRUE(ai_seat_faulted(4));
  const TestAICounts after = complete.counts();
  // Comparing every counter also covers the build and send-command exports, so neither the new
  // seat nor the second sink reached the faulted library.
  for (int i = 0; i < AI_EXPORT_COUNT; ++i) EXPECT_EQ(after.calls[i], before.calls[i]) << kAIExportNames[i];
  EXPECT_EQ(boxes().size(), 1u);

  // The game goes on: the other library still plays.
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 3));
  EXPECT_EQ(other.calls(AI_START_YOUR_TURN), 1);
  // The sink was set twice, once before and once after the fault, and the healthy library received
  // it both times.
  EXPECT_EQ(other.calls(AI_SET_SEND_COMMAND), 2);

  unload_ai_plugins();
  // Release is an export too, so a faulted library is unloaded without that call, while the other
  // one gets it as usual.
  EXPECT_EQ(complete.calls(AI_RELEASE_ALL), 0);
  EXPECT_EQ(other.calls(AI_RELEASE_ALL), 1);
}

// A fault in each other guarded call: whether the user is told, and the fallback.
TEST_F(AIHostTest, AFaultInAnyGuardedCallGivesItsFallback) {
  // One case: the export made to fault, whether a box must appear, and the host call that reaches
  // that export. Calls with a return value check their own fallback inside the lambda.
  struct Row {
    AIExport fault_in;
    bool box;
    std::function<void()> call;
  };
  const uint8_t saved[2] = {1, 2};
  // Declared before the rows because some lambdas capture it by reference.
  int32_t seat_number = 0;
  const Row rows[] = {
      {AI_SET_GAME_EVENT, true, [] { ai_set_game_event(new GameEvent(EVENT_MESSAGE, 0), 0); }},
      {AI_DO_BUYPOINTS, true, [] { on_turn_thread(&ai_buypoints_proc, new GameEvent(EVENT_BUY_POINTS, 0)); }},
      {AI_DO_PLACEMENT, true, [] { on_turn_thread(&ai_placement_proc, new GameEvent(EVENT_PLACEMENT, 0)); }},
      {AI_DO_SELECTION, true,
       [] { on_turn_thread(&ai_selection_proc, new GameEvent(EVENT_CITY_SELECTION, 0)); }},
      {AI_CONT_YOUR_TURN, true, [&] { on_turn_thread(&ai_continue_turn_proc, &seat_number); }},
      {AI_LOAD_SAVED_DATA, true, [&] { ai_load_saved_data(0, saved, 2); }},
      {AI_PREP_SAVED_DATA, false, [] { EXPECT_EQ(ai_prep_saved_data(0), 0); }},
      {AI_GET_SAVED_DATA, false, [] { EXPECT_EQ(ai_get_saved_data(0), nullptr); }},
      {AI_GET_PLAYER_NAME, false, [] { EXPECT_EQ(ai_player_name(0), nullptr); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kAIExportNames[row.fault_in]);
    {
      std::lock_guard<std::mutex> lock(g_box_lock);
      // Each row counts its own boxes, so those of the row before have to go first.
      g_boxes.clear();
    }
    // The unload at the end of each round drops the faulted instance, so this seat is bound to a
    // fresh one that can be called again.
    auto player = seat(complete, 0);
    complete.fault_in(row.fault_in, 0x40);
    row.call();
    // The faulting call is counted too. Each row uses a different export, so the expected count
    // stays 1 throughout the loop.
    EXPECT_EQ(complete.calls(row.fault_in), 1);
    EXPECT_TRUE(ai_seat_faulted(0));
    const std::vector<Box> shown = boxes();
    // Turn, event and load calls report the fault in one box; the three queries fail silently,
    // though the seat is marked as faulted all the same.
    ASSERT_EQ(shown.size(), row.box ? 1u : 0u);
    if (row.box) {
      EXPECT_EQ(shown[0].text,
                "Player 0 @0x40 : The thread attempted to read from or\r\n write to a virtual address for which "
                "it\r\n does not have the appropriate access.");
    }
    unload_ai_plugins();
    // No export has the index -1, so this disarms the fault before the next round.
    complete.fault_in(static_cast<AIExport>(-1), 0);
  }
}

TEST_F(AIHostTest, WithoutTheGuardTheCallsGoStraightThrough) {
  // A fault would end the test program here, so nothing faults.
  plat::set_plugin_guard_enabled(false);
  auto player = seat(complete, 0);
  EXPECT_STREQ(ai_player_name(0), "Test Wedge");
  EXPECT_EQ(ai_prep_saved_data(0), 4);
  on_turn_thread(&ai_start_turn_proc, new GameEvent(EVENT_TURN_REPORT, 0));
  EXPECT_EQ(complete.calls(AI_START_YOUR_TURN), 1);
  EXPECT_EQ(complete.calls(AI_GET_PLAYER_NAME), 1);
  EXPECT_FALSE(ai_seat_faulted(0));
  EXPECT_TRUE(boxes().empty());
}

TEST(AIExceptionText, KnownKindsNameThePlayerFirstAndOthersSayTheGameCannotContinue) {
  // Each row pairs a player, a crash kind and an address with the exact message. Addresses appear
  // in upper-case hex without padding, for example 0x13 as @0x13.
  struct Row {
    int player, kind;
    std::uintptr_t address;
    const char* text;
  } rows[] = {
      {2, plat::CRASH_ACCESS_VIOLATION, 0x40,
       "Player 2 @0x40 : The thread attempted to read from or\r\n write to a virtual address for which it\r\n "
       "does not have the appropriate access."},
      {0, plat::CRASH_INT_DIVIDE_BY_ZERO, 0xABCDEF,
       "Player 0 @0xABCDEF :  The thread attempted to divide\r\n an integer value by an integer divisor of zero. "},
      {5, plat::CRASH_BREAKPOINT, 0x1000, "Player 5 @0x1000 :  A breakpoint was encountered. "},
      {1, plat::CRASH_DATATYPE_MISALIGNMENT, 0x13,
       "Player 1 @0x13 :  The thread attempted to read or\r\n write data that is misaligned on hardware\r\n "
       "that does not provide alignment."},
      {3, plat::CRASH_OTHER, 0x1234,
       "@0x1234: An unknown exception occurred with player 3 (17)\r\nThe Game Cannot Continue."},
      // A 64-bit address is shown whole.
      {4, plat::CRASH_ACCESS_VIOLATION, 0x7F0000001234ull,
       "Player 4 @0x7F0000001234 : The thread attempted to read from or\r\n write to a virtual address for which "
       "it\r\n does not have the appropriate access."},
  };
  // Converting to std::string compares the characters; comparing two char pointers would only
  // compare addresses.
  for (const Row& r : rows) EXPECT_EQ(std::string(ai_exception_text(r.player, r.kind, r.address)), r.text);
}

TEST(AIExceptionText, TheGuardsAddressIsTheFaultingAddress) {
  plat::CrashInfo info;
  info.kind = plat::CRASH_ACCESS_VIOLATION;
  info.address = 0x40;
  // Starts at 0 so that the value 0x40 can only have come from the call, which returns 1 and
  // delivers the address through the pointer.
  std::uintptr_t address = 0;
  EXPECT_EQ(get_exception_address(info, &address), 1);
  EXPECT_EQ(address, 0x40u);
}

}  // namespace
