/*
 * Checks the computer-player library as its host meets it: both builds are loaded at run time,
 * their exports are bound by name, and seats are built, given a game state, played, saved and
 * loaded through function pointers. The calls follow one order: Initialize, the databases, a
 * player for a seat, its game state, and ReleaseAll before the library is unloaded. Commands
 * travel back through a callback into a log that the fixture empties before each test. The last
 * test goes past the exports and drives the manager class directly, counting live players to see
 * when one is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <thread>

#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "ai/plugin_manager.h"
#include "control/ai_interface.h"
#include "platform/core/library.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/profile.h"
#include "tests/ai/core_fixture.h"
#include "tests/support/temp_install.h"

using namespace aicore;

namespace {

typedef int (*AIVersionNumberFunc)();

// Logs nothing, so if this sink ever replaced record_command the command log would stay empty and
// the turn checks would fail.
int refuse_everything(Command*) { return 20; }

// One loaded build of the computer-player library with every export bound.
class AILibrary {
 public:
  // The plugin directory must be set before the load, which is given a bare file name. A failed
  // load returns early with all symbols null, so a test has to assert loaded() before it calls
  // anything through get().
  explicit AILibrary(const char* name) {
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
    m_lib = plat::load_library(name);
    if (!m_lib) return;
    for (int i = 0; i < AI_EXPORT_COUNT; ++i) m_symbols[i] = plat::library_symbol(m_lib, kAIExportNames[i]);
    m_major_number = plat::library_symbol(m_lib, "MajorVersionNumber");
    m_minor_number = plat::library_symbol(m_lib, "MinorVersionNumber");
  }
  // ReleaseAll runs while the library is still mapped, because the players' destructors are code
  // inside it. The plugin directory is reset even when the load failed, so the next test starts
  // without it.
  ~AILibrary() {
    if (m_lib) {
      get<AIReleaseAllFunc>(AI_RELEASE_ALL)();
      plat::free_library(m_lib);
    }
    plat::set_plugin_directory("");
  }
  bool loaded() const { return m_lib != nullptr; }
  void* symbol(int i) const { return m_symbols[i]; }
  template <class Fn>
  Fn get(int i) const {
    // Nothing ties Fn to index i: the caller pairs the function type with its AI_ index by hand,
    // and a wrong pair still compiles.
    return reinterpret_cast<Fn>(m_symbols[i]);
  }

  plat::LibraryHandle m_lib = nullptr;
  void* m_symbols[AI_EXPORT_COUNT] = {};
  void* m_major_number = nullptr;
  void* m_minor_number = nullptr;
};

class PluginBoundary : public ::testing::Test {
 protected:
  // The command log is shared by the whole process, so commands left by an earlier test would
  // shift the indexes and counts checked here.
  void SetUp() override {
    command_log() = CommandLog{};
    boxes.clear();
    // Answering IDOK at once keeps a message box from halting the run. The hook holds this
    // fixture's address, so TearDown has to remove it before the fixture is destroyed.
    plat::set_message_box_hook([this](void*, const std::string& text, const std::string&, unsigned) {
      boxes.push_back(text);
      return plat::IDOK;
    });
  }
  void TearDown() override { plat::set_message_box_hook({}); }
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(PluginBoundary, BothBuildsExportEverythingTheHostBindsAndDescribeThemselves) {
  struct Build {
    const char* file;
    const char* name;
    const char* description;
    bool file_req;
  };
  // The second file name is spelled in another case than the "Oskelund.dll" of the tests below;
  // both spellings have to load the same build.
  const Build builds[] = {
      {"Brannock.dll", "Brannock",
       "This is the standard AI player, using the Default.qai script (no files required)", false},
      {"oskelund.DLL", "Oskelund", "This is the standard AI player, but it requires an external script", true},
  };
  testsupport::TempInstall install;  // Initialize reads its settings
  for (const Build& b : builds) {
    SCOPED_TRACE(b.name);
    // Built anew in each pass, so one build is released and unloaded before the next one is
    // loaded.
    AILibrary lib(b.file);
    ASSERT_TRUE(lib.loaded()) << plat::library_error();
    for (int i = 0; i < AI_EXPORT_COUNT; ++i) EXPECT_NE(lib.symbol(i), nullptr) << kAIExportNames[i];
    ASSERT_NE(lib.m_major_number, nullptr);
    ASSERT_NE(lib.m_minor_number, nullptr);
    // Safe before Initialize, as the host's library check calls it.
    lib.get<AIReleaseAllFunc>(AI_RELEASE_ALL)();
    ASSERT_NE(lib.get<AIInitializeFunc>(AI_INITIALIZE)(), nullptr);
    EXPECT_EQ(std::string(lib.get<AIGetNameFunc>(AI_GET_NAME)()), b.name);
    EXPECT_EQ(std::string(lib.get<AIGetDescFunc>(AI_GET_DESC)()), b.description);
    EXPECT_EQ(lib.get<AIFileReqFunc>(AI_FILE_REQ)(), b.file_req);
    EXPECT_EQ(lib.get<AIMajorVFunc>(AI_MAJOR_V)(), 1);
    EXPECT_EQ(lib.get<AIMinorVFunc>(AI_MINOR_V)(), 0);
    EXPECT_EQ(reinterpret_cast<AIVersionNumberFunc>(lib.m_major_number)(), 1);
    EXPECT_EQ(reinterpret_cast<AIVersionNumberFunc>(lib.m_minor_number)(), 0);
    // Seats the library never built: nothing happens, and the answers are empty.
    EXPECT_EQ(lib.get<AIPrepSavedDataFunc>(AI_PREP_SAVED_DATA)(3), 0);
    EXPECT_EQ(lib.get<AIGetSavedDataFunc>(AI_GET_SAVED_DATA)(3), nullptr);
    EXPECT_EQ(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(3), nullptr);
    // There is no result to compare: the check is that a turn for a seat without a player returns
    // normally.
    lib.get<AIContYourTurnFunc>(AI_CONT_YOUR_TURN)(3);
  }
}

// A null or empty path is refused and leaves the seat without a player, while a path that cannot
// be opened still builds one.
TEST_F(PluginBoundary, OskelundNeedsTheScriptTheHostNames) {
  testsupport::TempInstall install;
  AILibrary lib("Oskelund.dll");
  ASSERT_TRUE(lib.loaded()) << plat::library_error();
  lib.get<AIInitializeFunc>(AI_INITIALIZE)();
  lib.get<AISetDatabasesFunc>(AI_SET_DATABASES)(const_cast<UnitDB*>(&unit_db()), const_cast<TerrDB*>(&terrain_db()));
  auto build = lib.get<AIBuildNewAIFunc>(AI_BUILD_NEW_AI);
  EXPECT_FALSE(build(0, nullptr));
  EXPECT_FALSE(build(0, ""));
  EXPECT_EQ(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(0), nullptr);
  // A script that cannot be opened: the defaults, and the default name.
  EXPECT_TRUE(build(0, install.path("Data/AIScripts/missing.qai").c_str()));
  EXPECT_EQ(std::string(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(0)), "Iron Wedge");
  // The name list belongs to the library and not to the seat. Building seat 5 from this script
  // also turns seat 0 from "Iron Wedge" into "Ash", although seat 0 is not rebuilt. Seat 5 lies
  // past the end of three names and gets index 2, "Cedar".
  install.write("Data/AIScripts/mine.qai", "[BRN_PLAYER_NAMES][Ash][Birch][Cedar]\n");
  EXPECT_TRUE(build(5, install.path("Data/AIScripts/mine.qai").c_str()));
  EXPECT_EQ(std::string(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(5)), "Cedar");
  EXPECT_EQ(std::string(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(0)), "Ash");
}

TEST_F(PluginBoundary, BrannockReadsTheInstallationsScriptWhateverPathItIsGiven) {
  testsupport::TempInstall install;
  // The script is copied from the source tree, so the name expected below changes whenever the
  // second name of that file does.
  install.write("Data/AIScripts/Brannock.qai",
                testsupport::read_file(std::string(QUORVALE_SOURCE_DIR) + "/Data/AIScripts/Brannock.qai"));
  AILibrary lib("Brannock.dll");
  ASSERT_TRUE(lib.loaded()) << plat::library_error();
  lib.get<AIInitializeFunc>(AI_INITIALIZE)();
  lib.get<AISetDatabasesFunc>(AI_SET_DATABASES)(const_cast<UnitDB*>(&unit_db()), const_cast<TerrDB*>(&terrain_db()));
  // The path leads nowhere on purpose: a build that followed it would find no script and could not
  // know the name checked next.
  ASSERT_TRUE(lib.get<AIBuildNewAIFunc>(AI_BUILD_NEW_AI)(1, "/nowhere/else.qai"));
  // The second name of the script's list serves seat 1.
  EXPECT_EQ(std::string(lib.get<AIGetPlayerNameFunc>(AI_GET_PLAYER_NAME)(1)), "Merrabel");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginBoundary, ATestHostPlaysTurnsAndSetUpRequestsThroughTheExports) {
  testsupport::TempInstall install;
  install.write("Data/AIScripts/host.qai",
                "[BRN_UT_PLACEMENT][IN]\n[BRN_UT_SELECTION][CI]\n[BRN_BUYPOINT_TYPES][IN]\n");
  AILibrary lib("Oskelund.dll");
  ASSERT_TRUE(lib.loaded()) << plat::library_error();
  lib.get<AIInitializeFunc>(AI_INITIALIZE)();
  lib.get<AISetDatabasesFunc>(AI_SET_DATABASES)(const_cast<UnitDB*>(&unit_db()), const_cast<TerrDB*>(&terrain_db()));
  // The first sink that is not null wins. Null is ignored, record_command is stored and returned,
  // and refuse_everything comes too late, which the filled log proves further down.
  auto set_send = lib.get<AISetSendCommandFunc>(AI_SET_SEND_COMMAND);
  set_send(nullptr);  // stores nothing
  EXPECT_EQ(set_send(&record_command), &record_command);
  set_send(&refuse_everything);  // the first sink stays for the life of the library
  ASSERT_TRUE(lib.get<AIBuildNewAIFunc>(AI_BUILD_NEW_AI)(2, install.path("Data/AIScripts/host.qai").c_str()));

  auto state = make_state(2, 10, 6, 7);
  // These two units give the later answers their places: the placement is expected at (1, 1),
  // where unit 5 stands, and the city selection at (4, 4), where the CI was sighted.
  state->m_units.push_back(own_unit(5, "IN", 2, MapLoc(1, 1)));
  state->m_sightings.push_back(sighted_unit(9, "CI", -1, MapLoc(4, 4)));
  lib.get<AISetGameEventFunc>(AI_SET_GAME_EVENT)(state.get(), 2);
  // The host's event stays the host's.
  EXPECT_EQ(state->m_units.size(), 1u);

  // The host runs each turn on a thread of its own.
  TurnReportEvent report(2, 3);
  // The join comes before the log is read, so the two threads do not touch it at the same time,
  // and it keeps report alive for as long as the turn uses it. The end-turn command must already
  // be there when the export returns.
  std::thread turn([&] { lib.get<AIStartYourTurnFunc>(AI_START_YOUR_TURN)(&report, 2); });
  turn.join();
  // The idle unit may be sent home first; each turn ends with one end-turn command.
  auto end_turns = [] {
    // Reads the log afresh at each call, so the same lambda gives 1 after the started turn and 2
    // after the continued one.
    const auto& log = command_log().sent;
    return std::count_if(log.begin(), log.end(), [](const SentCommand& c) { return c.type == CMD_END_TURN; });
  };
  ASSERT_FALSE(command_log().sent.empty());
  EXPECT_EQ(end_turns(), 1);
  EXPECT_EQ(command_log().sent.back().type, CMD_END_TURN);
  EXPECT_EQ(command_log().sent.back().player, 2);
  lib.get<AIContYourTurnFunc>(AI_CONT_YOUR_TURN)(2);
  EXPECT_EQ(end_turns(), 2);
  EXPECT_EQ(command_log().sent.back().type, CMD_END_TURN);

  // Emptied so that the three requests below land at indexes 0, 1 and 2.
  command_log() = CommandLog{};
  ValueEvent budget(EVENT_BUY_POINTS, 2, 4);
  lib.get<AIDoBuypointsFunc>(AI_DO_BUYPOINTS)(&budget, 2);
  PlacementEvent placement(2, {BasicId("IN")}, false);
  lib.get<AIDoPlacementFunc>(AI_DO_PLACEMENT)(&placement, 2);
  ValueEvent selection(EVENT_CITY_SELECTION, 2, 0);
  lib.get<AIDoSelectionFunc>(AI_DO_SELECTION)(&selection, 2);
  const auto& sent = command_log().sent;
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].type, CMD_BUY_UNITS);
  EXPECT_EQ(sent[0].purchases, (std::vector<UnitPurchase>{{BasicId("IN"), 2}}));
  EXPECT_EQ(sent[1].type, CMD_PLACE_UNIT);
  EXPECT_TRUE(sent[1].flag);
  EXPECT_EQ(sent[1].loc, MapLoc(1, 1));
  EXPECT_EQ(sent[2].type, CMD_SELECT_CITY);
  EXPECT_EQ(sent[2].loc, MapLoc(4, 4));

  // Saving and loading through the exports.
  const int size = lib.get<AIPrepSavedDataFunc>(AI_PREP_SAVED_DATA)(2);
  ASSERT_GT(size, 0);
  EXPECT_EQ(size % 4096, 0);
  // The bytes belong to the library and are gone after ReleaseSavedData, hence the copy into block
  // first. Once released, the pointer stays null until the data is prepared again.
  const uint8_t* bytes = lib.get<AIGetSavedDataFunc>(AI_GET_SAVED_DATA)(2);
  ASSERT_NE(bytes, nullptr);
  const std::vector<uint8_t> block(bytes, bytes + size);
  lib.get<AIReleaseSavedDataFunc>(AI_RELEASE_SAVED_DATA)(2);
  EXPECT_EQ(lib.get<AIGetSavedDataFunc>(AI_GET_SAVED_DATA)(2), nullptr);
  // Round trip: the copy is loaded, the same state is given again, and a second save must match
  // the first in size and in every byte.
  lib.get<AILoadSavedDataFunc>(AI_LOAD_SAVED_DATA)(2, size, block.data());
  lib.get<AISetGameEventFunc>(AI_SET_GAME_EVENT)(state.get(), 2);
  EXPECT_EQ(lib.get<AIPrepSavedDataFunc>(AI_PREP_SAVED_DATA)(2), size);
  EXPECT_EQ(std::vector<uint8_t>(lib.get<AIGetSavedDataFunc>(AI_GET_SAVED_DATA)(2),
                                 lib.get<AIGetSavedDataFunc>(AI_GET_SAVED_DATA)(2) + size),
            block);
}

TEST_F(PluginBoundary, InitializeReadsTheDebugSettingsOfTheInstallation) {
  testsupport::TempInstall install;
  testsupport::TempDir logs;
  const std::string ini = install.path("Data/Properties.ini");
  // Both settings must be in the file before Initialize runs, since that is the call that reads
  // them.
  ASSERT_TRUE(plat::write_profile_string("AI_DLL", "PROP_AI_DEBUG_FLAG", "0", ini));
  ASSERT_TRUE(plat::write_profile_string("AI_DLL", "PROP_AI_DEBUG_DIR", logs.path().c_str(), ini));
  install.write("Data/AIScripts/log.qai", "[BRN_DRAIN_LIMIT][2]\n");
  {
    AILibrary lib("Oskelund.dll");
    ASSERT_TRUE(lib.loaded()) << plat::library_error();
    lib.get<AIInitializeFunc>(AI_INITIALIZE)();
    lib.get<AISetDatabasesFunc>(AI_SET_DATABASES)(const_cast<UnitDB*>(&unit_db()), const_cast<TerrDB*>(&terrain_db()));
    ASSERT_TRUE(lib.get<AIBuildNewAIFunc>(AI_BUILD_NEW_AI)(1, install.path("Data/AIScripts/log.qai").c_str()));
    auto state = make_state(1, 6, 4, 5);
    state->m_units.push_back(own_unit(3, "IN", 1, MapLoc(1, 1), "Picket"));
    lib.get<AISetGameEventFunc>(AI_SET_GAME_EVENT)(state.get(), 1);
  }  // ReleaseAll destroys the player, which closes the log
  const auto files = plat::list_directory(logs.path());
  // One player was built, so there is one log file.
  ASSERT_EQ(files.size(), 1u);
  const std::string text = testsupport::read_file(logs.file(files[0]));
  EXPECT_EQ(text.rfind("FILE OPEN\n", 0), 0u);
  EXPECT_NE(text.find("(3) : Unit Added: Picket\n"), std::string::npos);
  // The tail "File Closed\n" is 12 characters long, newline included.
  EXPECT_EQ(text.substr(text.size() - 12), "File Closed\n");
}

namespace {

// Counts the players alive, so that a test can see when one is destroyed.
int g_live_players = 0;
// The count goes up in make() and not in the constructor, so players have to come from make() or
// the destructor would take the count below zero. If construction throws, neither side runs and
// the count stays right.
class CountedPlayer : public PluginAIPlayer {
 public:
  using PluginAIPlayer::PluginAIPlayer;
  static std::unique_ptr<PluginAIPlayer> make(int player, const char* path) {
    auto ai = std::make_unique<CountedPlayer>(player, path, ai_library().units, ai_library().terrain);
    ++g_live_players;
    return ai;
  }
  ~CountedPlayer() override { --g_live_players; }
};
// Replaces the step in which build_new_ai creates the player, so that each seat of this manager
// holds a counted one.
class CountingManager : public OskelundManager {
 public:
  std::unique_ptr<PluginAIPlayer> build_player(int player, const char* script_path) override {
    return CountedPlayer::make(player, script_path);
  }
};

}  // namespace

TEST_F(PluginBoundary, ManagerForwardsByPlayerAndDestroysAReplacedPlayer) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("a.qai"), "[BRN_PLAYER_NAMES][One][Two][Three]\n");
  // No export sets the databases here, so they are put into the shared library state by hand
  // before make() reads them, and taken out again at the end.
  ai_library().units = &unit_db();
  ai_library().terrain = &terrain_db();
  g_live_players = 0;
  {
    CountingManager manager;
    ASSERT_TRUE(manager.build_new_ai(4, dir.file("a.qai").c_str()));
    PluginAIPlayer* first = manager.find(4);
    EXPECT_EQ(g_live_players, 1);
    ASSERT_TRUE(manager.build_new_ai(4, dir.file("a.qai").c_str()));
    // The old address is compared but not followed, as its player is gone. The two are sure to
    // differ only if the new player is created while the old one still lives; otherwise the
    // allocator could hand out the same address.
    EXPECT_NE(manager.find(4), first);
    EXPECT_EQ(g_live_players, 1);  // the first player of seat 4 is gone
    EXPECT_EQ(manager.find(4)->m_player, 4);
    // Player 5 of a three-name list: the third name.
    ASSERT_TRUE(manager.build_new_ai(5, dir.file("a.qai").c_str()));
    EXPECT_EQ(std::string(manager.player_name(5)), "Three");
    EXPECT_EQ(manager.player_name(6), nullptr);
    EXPECT_EQ(manager.prep_saved_data(6), 0);
    // Seat 6 has no player, so the three bytes must be dropped without effect.
    manager.load_saved_data(6, 3, reinterpret_cast<const uint8_t*>("abc"));
  }
  // Destroying the manager destroys the players of seats 4 and 5 and empties the shared name list.
  EXPECT_EQ(g_live_players, 0);
  EXPECT_TRUE(ai_library().player_names.empty());
  ai_library().units = nullptr;
  ai_library().terrain = nullptr;
}
