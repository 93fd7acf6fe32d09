// Checking a game's settings before it starts: each check's code, the order in
// which several come out, and the map sizes that decide how many cities fit.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/game_controller.h"
#include "engine/screen_services.h"
#include "engine/world_builder_bridge.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"

namespace {

using Codes = std::vector<ErrorCode>;

// A deque does not compare with a braced list of codes, so the errors are copied into a vector in
// the order they were pushed.
Codes codes_of(const std::deque<ErrorCode>& errors) { return Codes(errors.begin(), errors.end()); }

// Each test starts from a configuration that passes, changes what it wants to see fail and calls
// validate(), so a code that comes out belongs to the change. The members are public because the
// table's functions reach the fixture through a reference to this base class, and protected
// members cannot be reached that way from the test class derived from it.
class ConfigValidation : public ::testing::Test {
 public:
  void SetUp() override {
    set_screen_services(&m_screen);
    // The tests name plug-ins by bare file name, so the directory has to be set before the first
    // validation.
    plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR);
    testsupport::write_file(m_files.file("Coast.qmp"), "map");
    testsupport::write_file(m_files.file("Siege.qsn"), "scenario");
    testsupport::write_file(m_files.file("Plan.qai"), "script");
    fresh_configuration();
  }
  // The controller goes first, while the screen and the plug-in directory it was used with are
  // still set. The screen pointer is cleared last because m_screen dies with the fixture and the
  // global setting would otherwise point at a dead object.
  void TearDown() override {
    m_controller.reset();
    unload_world_builder();
    plat::set_plugin_directory("");
    set_screen_services(nullptr);
  }

  // A new controller with a configuration that passes every check.
  void fresh_configuration() {
    // The old controller is destroyed before the new one is built. The assignment below alone
    // would construct the new one while the old one still lived.
    m_controller.reset();
    m_controller = std::make_unique<GameController>();
    // Table rows share one screen, so messages from the row before are dropped here.
    m_screen.lines.clear();
    GameConfig& c = config();
    // In these tests style 1 is a random map, 2 a stored map and 3 a scenario; the style decides
    // which checks apply.
    c.m_rules.m_style = 1;
    c.m_def_map_width = 30;
    c.m_def_map_height = 20;
    // Two seats with two starting cities need 4 cities. Eight are on offer, and a 20 by 30 map
    // without wrap has 18 x 28 = 504 usable squares, so the count and room checks both pass with a
    // margin.
    c.m_def_num_cities = 8;
    c.m_def_city_base_eff = 100;
    c.m_def_city_var_eff = 50;
    c.m_def_city_spec_per = 10;
    seats({SEAT_LOCAL_HUMAN, SEAT_LOCAL_HUMAN});
  }

  GameConfig& config() { return m_controller->m_config; }

  // The seat plays a plug-in that needs a script, naming the file in m_files.
  void script_seat(std::size_t seat, const char* file) {
    // ai_seat() must run first: it appends the registry entry that back() then finds, and a call
    // in between that added another entry would mark the wrong one.
    ai_seat(seat, "TestAiComplete.dll");
    config().m_ai_registry.entries.back()->needs_file = true;
    config().m_players[seat]->m_ai_script_folder = m_files.path().c_str();
    // A null file stands for a seat with no script named, which one of the rows uses.
    config().m_players[seat]->m_ai_script_file = file;
  }

  // Seats with two starting cities each.
  void seats(const std::vector<SeatType>& types) {
    // Replaces every seat, so it has to be called before ai_seat() or script_seat(); their changes
    // to earlier seats would be lost.
    config().m_players.clear();
    for (std::size_t i = 0; i < types.size(); ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = static_cast<int32_t>(i);
      seat->m_seat_type = types[i];
      seat->m_start_cities = 2;
      config().m_players.push_back(std::move(seat));
    }
  }

  // The seat plays the library through a registry entry of its own.
  void ai_seat(std::size_t seat, const char* dll) {
    auto* entry = new AIRegistryEntry;
    replace_string(entry->dll_name, dll);
    config().m_ai_registry.entries.push_back(entry);
    config().m_players[seat]->m_seat_type = SEAT_AI;
    // The index is that of the entry just appended: with n entries before the call, the seat gets
    // n. Seats given the same library therefore still have separate entries.
    config().m_players[seat]->m_ai_index = static_cast<int32_t>(config().m_ai_registry.entries.size() - 1);
  }

  // Runs the checks and returns their codes, and also holds the controller to one answer: the
  // return value, the emptiness of the error list and ok() must agree. These are EXPECTs, so the
  // codes still reach the caller when they do not.
  Codes validate() {
    const bool ok = m_controller->validate_config();
    EXPECT_EQ(ok, m_controller->errors().empty());
    EXPECT_EQ(ok, m_controller->ok());
    return codes_of(m_controller->errors());
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_files;
  enginetest::RecordingScreenServices m_screen;
  std::unique_ptr<GameController> m_controller;
};

TEST_F(ConfigValidation, AValidConfigurationPassesAndLeavesNoBuilderLoaded) {
  m_controller->push_error(29);  // a code left from an earlier start goes
  EXPECT_EQ(validate(), Codes{});
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_TRUE(m_screen.lines.empty());
}

// A row lists the complete result, not just a code that must be present, so it also shows that no
// other check fires on the same change.
TEST_F(ConfigValidation, EachCheckGivesItsCode) {
  struct Row {
    const char* name;
    std::function<void(ConfigValidation&)> change;
    Codes expected;
  };
  const std::vector<Row> rows = {
      // 1: the terrain builder, for random maps only
      {"terrain builder that does not load", [](ConfigValidation& t) { t.config().m_def_wb_dll = "Missing.dll"; },
       {23}},
      {"terrain builder without the builder's operations",
       [](ConfigValidation& t) { t.config().m_def_wb_dll = "TestAiComplete.dll"; }, {23}},
      {"terrain builder named by a path", [](ConfigValidation& t) { t.config().m_def_wb_dll = "../Missing.dll"; },
       {23}},
      {"terrain builder is not needed for a stored map",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         // The file has to exist, or code 1 would join the result and hide that the builder is
         // left alone.
         t.config().m_map_path = t.m_files.file("Coast.qmp").c_str();
         t.config().m_def_wb_dll = "Missing.dll";
       },
       {}},
      // 2: the unit placer, for random and stored maps
      {"unit placer that does not load", [](ConfigValidation& t) { t.config().m_def_up_dll = "Missing.dll"; }, {24}},
      {"unit placer for a stored map",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         t.config().m_map_path = t.m_files.file("Coast.qmp").c_str();
         t.config().m_def_up_dll = "Missing.dll";
       },
       {24}},
      {"unit placer is not needed for a scenario",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 3;
         t.config().m_scenario_path = t.m_files.file("Siege.qsn").c_str();
         t.config().m_def_up_dll = "Missing.dll";
       },
       {}},
      // 3: somebody must play
      {"no seats", [](ConfigValidation& t) { t.seats({}); }, {28}},
      {"only closed seats", [](ConfigValidation& t) { t.seats({SEAT_CLOSED, SEAT_CLOSED, SEAT_CLOSED}); }, {28}},
      // 4: every AI seat's plug-in, one code per seat
      {"AI plug-in lacking an export", [](ConfigValidation& t) { t.ai_seat(1, "TestAiNoFileReq.dll"); }, {22}},
      {"three failing AI seats",
       [](ConfigValidation& t) {
         // Equal codes are not merged: seats 0, 2 and 3 each fail in a different way and each adds
         // its own 22, while the human seat 1 adds none.
         t.seats({SEAT_AI, SEAT_LOCAL_HUMAN, SEAT_AI, SEAT_AI});
         t.ai_seat(0, "Missing.dll");
         t.ai_seat(2, "TestAiNoFileReq.dll");
         // The same library passes when named without a path, so here it is the path that gives
         // the 22.
         t.ai_seat(3, "../TestAiComplete.dll");
       },
       {22, 22, 22}},
      {"AI seat without a registry entry",
       [](ConfigValidation& t) {
         t.config().m_players[1]->m_seat_type = SEAT_AI;
         t.config().m_players[1]->m_ai_index = 7;
       },
       {22}},
      {"complete AI plug-in", [](ConfigValidation& t) { t.ai_seat(1, "TestAiComplete.dll"); }, {}},
      // a plug-in that needs its script: the named file must be there
      {"script needed and there", [](ConfigValidation& t) { t.script_seat(1, "Plan.qai"); }, {}},
      {"script needed and missing", [](ConfigValidation& t) { t.script_seat(1, "Gone.qai"); }, {1}},
      {"script needed and none named", [](ConfigValidation& t) { t.script_seat(1, nullptr); }, {1}},
      {"script needed, a folder named", [](ConfigValidation& t) { t.script_seat(1, "."); }, {1}},
      {"script not needed and missing",
       [](ConfigValidation& t) {
         t.script_seat(1, "Gone.qai");
         // Must follow script_seat(), which sets the flag to true.
         t.config().m_ai_registry.entries.back()->needs_file = false;
       },
       {}},
      // 5 and 6: enough cities for the seats' starting cities (4)
      {"fixed city count below the starting cities", [](ConfigValidation& t) { t.config().m_def_num_cities = 3; },
       {33}},
      {"fixed city count equal to them", [](ConfigValidation& t) { t.config().m_def_num_cities = 4; }, {}},
      {"random city count whose low end is below them",
       [](ConfigValidation& t) {
         // A fixed count of 0 would be below the 4 starting cities and give 33. Only 34 is
         // expected, so the fixed count plays no part once the count is random.
         t.config().m_def_num_cities = 0;
         t.config().m_def_num_cities_rand = true;
         // The low end is what counts: 3 is below 4, and the high end of 10 does not make up for
         // it.
         t.config().m_def_num_cities_rand_low = 3;
         t.config().m_def_num_cities_rand_high = 10;
       },
       {34}},
      // 7 to 10: map sides
      {"random height range upside down",
       [](ConfigValidation& t) {
         t.config().m_def_map_height_rand = true;
         t.config().m_def_map_height_rand_low = 30;
         t.config().m_def_map_height_rand_high = 20;
       },
       {38}},
      {"fixed height below 10", [](ConfigValidation& t) { t.config().m_def_map_height = 9; }, {40}},
      {"fixed height plays no part when the height is random",
       [](ConfigValidation& t) {
         t.config().m_def_map_height = 9;
         t.config().m_def_map_height_rand = true;
         // The limit of 10 holds for the fixed height only. A low end of 5 still leaves 3 x 28 =
         // 84 squares for 4 cities, so the room check stays quiet too.
         t.config().m_def_map_height_rand_low = 5;
         t.config().m_def_map_height_rand_high = 20;
       },
       {}},
      {"random width range upside down",
       [](ConfigValidation& t) {
         t.config().m_def_map_width_rand = true;
         t.config().m_def_map_width_rand_low = 40;
         t.config().m_def_map_width_rand_high = 35;
       },
       {39}},
      {"fixed width below 10", [](ConfigValidation& t) { t.config().m_def_map_width = 9; }, {41}},
      // 11: room for the starting cities; the random sizes count by their low ends
      {"random size too small for the cities",
       [](ConfigValidation& t) {
         t.config().m_def_map_height_rand = true;
         // With height 2 both rows are edges: 0 x 28 = 0 squares for 4 cities. The high end of 40
         // does not help.
         t.config().m_def_map_height_rand_low = 2;
         t.config().m_def_map_height_rand_high = 40;
       },
       {35}},
      // 12 to 14: city efficiency
      {"base efficiency 0", [](ConfigValidation& t) { t.config().m_def_city_base_eff = 0; }, {43}},
      {"base efficiency 1", [](ConfigValidation& t) { t.config().m_def_city_base_eff = 1; }, {}},
      {"variance 101", [](ConfigValidation& t) { t.config().m_def_city_var_eff = 101; }, {44}},
      {"variance -1", [](ConfigValidation& t) { t.config().m_def_city_var_eff = -1; }, {44}},
      {"variance 100", [](ConfigValidation& t) { t.config().m_def_city_var_eff = 100; }, {}},
      {"special share -1", [](ConfigValidation& t) { t.config().m_def_city_spec_per = -1; }, {45}},
      {"special share 101", [](ConfigValidation& t) { t.config().m_def_city_spec_per = 101; }, {45}},
      {"special share 0", [](ConfigValidation& t) { t.config().m_def_city_spec_per = 0; }, {}},
      // 15: the random city range, for generated and stored maps
      {"random city range upside down",
       [](ConfigValidation& t) {
         t.config().m_def_num_cities_rand = true;
         // The low end of 10 covers the 4 starting cities, so 34 stays out and 37 comes alone.
         t.config().m_def_num_cities_rand_low = 10;
         t.config().m_def_num_cities_rand_high = 5;
       },
       {37}},
      {"random city range is not looked at for a scenario",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 3;
         t.config().m_scenario_path = t.m_files.file("Siege.qsn").c_str();
         t.config().m_def_num_cities_rand = true;
         t.config().m_def_num_cities_rand_low = 10;
         t.config().m_def_num_cities_rand_high = 5;
       },
       {}},
      // 16 and 17: the map or scenario file
      {"map file moved away",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         t.config().m_map_path = t.m_files.file("Gone.qmp").c_str();
       },
       {1}},
      {"no map file named",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         t.config().m_map_path.clear();
       },
       {1}},
      {"map path naming a folder",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         // The folder exists, so this row shows that a path must lead to a file and not merely to
         // something present.
         t.config().m_map_path = t.m_files.path().c_str();
       },
       {1}},
      {"existing map file",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 2;
         t.config().m_map_path = t.m_files.file("Coast.qmp").c_str();
       },
       {}},
      {"scenario file moved away",
       [](ConfigValidation& t) {
         t.config().m_rules.m_style = 3;
         t.config().m_scenario_path = t.m_files.file("Gone.qsn").c_str();
       },
       {1}},
      {"no scenario named", [](ConfigValidation& t) { t.config().m_rules.m_style = 3; }, {1}},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without a new configuration the rows' changes would pile up and later rows would report the
    // codes of earlier ones.
    fresh_configuration();
    row.change(*this);
    EXPECT_EQ(validate(), row.expected);
    // Holds for failing rows as well: validation leaves no builder loaded whichever way it ends.
    EXPECT_FALSE(world_builder_loaded());
  }
}

TEST_F(ConfigValidation, AMissingScriptIsNamedInTheErrorList) {
  // The texts are loaded before error_text() is asked for the wording compared below.
  load_texts();
  script_seat(1, "Gone.qai");
  EXPECT_FALSE(m_controller->validate_config());
  const std::string text = m_controller->error_text(0);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(text.rfind("File Not Found: ", 0), 0u) << text;
  EXPECT_NE(text.find("Gone.qai"), std::string::npos) << text;
  // There is one error, so index 1 is past the end and gives an empty text.
  EXPECT_EQ(m_controller->error_text(1), "");
}

TEST_F(ConfigValidation, EveryFailingCheckReportsInOrder) {
  config().m_def_wb_dll = "Missing.dll";
  config().m_def_up_dll = "Missing.dll";
  seats({SEAT_AI, SEAT_CLOSED});
  ai_seat(0, "Missing.dll");
  // Forty starting cities exceed the 8 cities of the configuration, which gives 33.
  config().m_players[0]->m_start_cities = 40;
  config().m_def_map_width = 9;
  config().m_def_city_base_eff = 0;
  config().m_def_city_var_eff = 101;
  config().m_def_city_spec_per = 101;
  // 9 x 20 without wrap: 180 - 18 - 40 + 4 = 126 squares, enough for 40 cities.
  EXPECT_EQ(validate(), (Codes{23, 24, 22, 33, 41, 43, 44, 45}));
  // The builder's failures were told to the user as well.
  int boxes = 0;
  for (const std::string& line : m_screen.lines)
    if (line.rfind("box:", 0) == 0) ++boxes;
  // One box for the terrain builder and one for the unit placer; the failing AI plug-in adds none.
  EXPECT_EQ(boxes, 2);

  // A second run starts from an empty list.
  config().m_def_wb_dll.clear();
  // With both builder names cleared, 23 and 24 go and the other codes keep their order, each
  // appearing once despite the first run.
  config().m_def_up_dll.clear();
  EXPECT_EQ(validate(), (Codes{22, 33, 41, 43, 44, 45}));
}

TEST_F(ConfigValidation, CitiesMustFitTheSquaresAwayFromEdgesThatDoNotWrap) {
  config().m_def_map_width = 10;
  config().m_def_map_height = 10;
  // Larger than any sum of starting cities below, the highest being 33 + 68 = 101, so 33 never
  // mixes with the room check.
  config().m_def_num_cities = 200;
  config().m_players[0]->m_start_cities = 33;
  // 33 + 32 = 65, one more than the 8 x 8 = 64 squares inside the edges. With 31 the sum is
  // exactly 64, which still fits.
  config().m_players[1]->m_start_cities = 32;
  EXPECT_EQ(validate(), Codes{35});
  config().m_players[1]->m_start_cities = 31;
  EXPECT_EQ(validate(), Codes{});

  // Wrapping both ways every square counts.
  config().m_def_map_v_wrap = true;
  config().m_def_map_h_wrap = true;
  // 33 + 67 = 100 fills the 10 by 10 map exactly; 68 makes it 101.
  config().m_players[1]->m_start_cities = 67;
  EXPECT_EQ(validate(), Codes{});
  config().m_players[1]->m_start_cities = 68;
  EXPECT_EQ(validate(), Codes{35});
}

TEST_F(ConfigValidation, UsableSquaresLeaveOutTheEdgesThatDoNotWrap) {
  struct Row {
    int32_t height, width;
    bool wrap_rows, wrap_columns;
    int64_t squares;
  };
  // Rows that do not wrap cost two lines of the map's width, columns that do not wrap two lines of
  // its height, and the four corners taken off twice are added back. For 20 by 30, wrapping rows
  // leaves 600 - 2 x 20 = 560 and wrapping columns 600 - 2 x 30 = 540. The square maps cannot tell
  // the two flags apart; these can.
  for (const Row& r : {Row{10, 10, false, false, 64}, Row{10, 10, true, true, 100}, Row{10, 10, true, false, 80},
                       Row{10, 10, false, true, 80}, Row{20, 30, false, false, 504}, Row{20, 30, true, false, 560},
                       Row{20, 30, false, true, 540}, Row{1000, 1000, false, false, 996004}}) {
    SCOPED_TRACE(std::to_string(r.height) + " x " + std::to_string(r.width));
    EXPECT_EQ(GameController::usable_squares(r.height, r.width, r.wrap_rows, r.wrap_columns), r.squares);
  }
}

TEST_F(ConfigValidation, HugeStartingCityCountsDoNotWrapAround) {
  // The highest 32-bit count, so no sum held in 32 bits could exceed it. The true sum is
  // 4294967294; wrapped to 32 bits it would be -2 and pass both checks.
  config().m_def_num_cities = 2147483647;
  config().m_players[0]->m_start_cities = 2147483647;
  config().m_players[1]->m_start_cities = 2147483647;
  // The sum is larger than any count of cities or squares.
  EXPECT_EQ(validate(), (Codes{33, 35}));
}

}  // namespace
