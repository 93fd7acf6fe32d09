// Starting a game: set-up from the configuration, then the map from the world
// builder, a map file or a scenario, with the shipped databases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Source/game_unit.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/world_builder_bridge.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "platform/core/library.h"
#include "settings/mt_random.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/unit_db_file.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"

namespace {

using enginetest::TestEngine;

// Starts games on a real engine from a configuration that each test edits first, then checks the
// seats, map, units and views that come out. The configuration is the shared state: the helpers
// for seats, map files and scenario files write into it, and start() builds an engine from it and
// returns the engine's result code. The databases must be loaded before those helpers run, because
// the maps take their terrain pictures and city type from them. The engine of the last start stays
// in the fixture, so a test can inspect or alter it until the next start or the tear-down.
class NewGame : public ::testing::Test {
 public:
  // A fatal failure here keeps the test body from running, so a test can count on both databases
  // being complete and on a valid city type.
  void SetUp() override {
    // The services point at a member of the fixture, so TearDown has to take the pointer back
    // before that member is destroyed.
    set_screen_services(&m_screen);
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), m_config.m_terr_db), TerrDbLoad::complete);
    ASSERT_EQ(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), m_config.m_unit_db), UnitDbLoad::complete);
    std::vector<UnitType*> cities;
    m_config.m_unit_db.list_city_types(cities);
    ASSERT_FALSE(cities.empty());
    // The type comes from the database instead of being a fixed id, so the hand-made maps follow
    // whatever city type is listed first.
    m_city = cities.front()->basic_id;
    seats(4);
    // 40 by 30 gives the 1200 squares that the tests without a map file expect.
    m_config.m_def_map_width = 40;
    m_config.m_def_map_height = 30;
    m_config.m_def_map_h_wrap = true;
    m_config.m_def_num_cities = 16;
    m_config.m_def_city_base_eff = 100;
    for (auto* v : {&m_config.m_def_wb_lw, &m_config.m_def_wb_ch, &m_config.m_def_wb_ci, &m_config.m_def_wb_dw,
                    &m_config.m_def_wb_fm, &m_config.m_def_wb_pr})
      *v = 50;
    // Mode 1 leaves most of the checking to the first scan, since a seat then knows only part of
    // the map; process 1 leaves the seats no cities to select.
    m_config.m_rules.m_def_exp_mode = 1;
    m_config.m_rules.m_def_city_sel_process = 1;
    // These seeds serve the test that calls setup_game directly; start() seeds again for the
    // others.
    mt_seed(11);
    mt_seed2(12);
  }
  // The engine goes first, while the builder library and the screen services are still there for
  // whatever its destruction calls.
  void TearDown() override {
    m_engine.reset();
    unload_world_builder();
    set_screen_services(nullptr);
  }

  // Replaces all seats, so it can be called again within a test. Seats from index closed_from on
  // are closed: seats(3, 2) gives local humans at 0 and 1 and a closed seat 2. The default of 99
  // closes none at the sizes used here.
  void seats(int n, int closed_from = 99) {
    m_config.m_players.clear();
    for (int i = 0; i < n; ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = i;
      seat->m_seat_type = i >= closed_from ? SEAT_CLOSED : SEAT_LOCAL_HUMAN;
      seat->m_start_cities = 2;
      m_config.m_players.push_back(std::move(seat));
    }
  }

  // Returns the code of start_game, 0 for success, and leaves the engine in m_engine even when the
  // start failed. Call it after the configuration is complete.
  int32_t start() {
    // The game before goes first: its end leaves the generator unseeded.
    m_engine.reset();
    m_engine = std::make_unique<TestEngine>(m_config);
    // A generator seeds itself from the clock at its first draw unless that
    // happened already; do it first so that the explicit seeds hold.
    mt_seed_from_time2();
    // Seeding after the engine is built also keeps any draw made during construction from shifting
    // the sequence that start_game sees.
    mt_seed(11);
    mt_seed2(12);
    return m_engine->start_game();
  }

  // A map of plains with sea along row 0, written by the map writer.
  MapBody plain_body(int w, int h) {
    // The terrain database must hold the categories 'P' and 'S' when this is called.
    MapBody body;
    body.width = w;
    body.height = h;
    body.wrap_x = true;
    const TerrainCategory* plains = m_config.m_terr_db.find_category('P');
    const TerrainCategory* sea = m_config.m_terr_db.find_category('S');
    // The grid is indexed by column first: w vectors of h squares each, so a square is grid[x][y].
    body.grid.assign(static_cast<std::size_t>(w), std::vector<uint16_t>(static_cast<std::size_t>(h)));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        body.grid[x][y] = static_cast<uint16_t>(y == 0 ? sea->icon_base : plains->icon_base);
    return body;
  }

  // An owner of -1 means that no seat owns the city. Tests that need another type, level or host
  // change the returned record.
  MapCity city(int32_t id, int x, int y, int32_t owner = -1, bool capital = false) {
    MapCity c;
    c.unit_id = id;
    c.loc = MapLoc(x, y);
    c.level = LEVEL_GROUND;
    c.owner = owner;
    c.type = m_city;
    c.capital = capital;
    c.name = "Town";
    return c;
  }

  // Returns void because the ASSERT macros need it. If saving fails, the style and path below stay
  // as they were.
  void write_map(const MapBody& body) {
    ASSERT_EQ(save_map_file(m_dir.path().c_str(), "test.qmp", m_config.m_terr_db, body), 0);
    // Style 2 makes the start read m_map_path; style 3, in the scenario helper, makes it read
    // m_scenario_path.
    m_config.m_rules.m_style = 2;
    m_config.m_map_path = (m_dir.path() + "/test.qmp").c_str();
  }

  // Call this after seats(): the file gets one default side for each configured seat, closed ones
  // included.
  void write_scenario(const MapBody& body, const std::vector<TreatyRecord>& treaties = {}) {
    ScenarioSides sides;
    for (std::size_t i = 0; i < m_config.m_players.size(); ++i) sides.push_back(std::make_unique<ScenarioSide>());
    ASSERT_EQ(save_scenario_file(m_dir.path().c_str(), "test.qsn", m_config.m_terr_db, body, sides,
                                 OwnedString("A short war"), treaties),
              0);
    m_config.m_rules.m_style = 3;
    m_config.m_scenario_path = (m_dir.path() + "/test.qsn").c_str();
  }

  // Every square holds a picture of a category of the game's terrain database.
  void expect_pictures() const {
    // Needs a start that has produced a map. The first square whose terrain number belongs to no
    // category ends the check and is named by its coordinates.
    const GameMap& map = *m_engine->m_map;
    for (int x = 0; x < map.width(); ++x)
      for (int y = 0; y < map.height(); ++y)
        ASSERT_NE(m_engine->m_terr_db.category_of_terrain(map.terrain_at_xy(x, y)), nullptr) << x << "," << y;
  }

  // Goes by the unit's type and not its owner, so cities without an owner count too. Units without
  // type information are passed over.
  int count_cities() const {
    int n = 0;
    for (const auto& [id, unit] : m_engine->m_units)
      if (unit->m_type_info && unit->m_type_info->is_city_type) ++n;
    return n;
  }

  // Keeps the lines sent to the screen, so tests can look for a message or for its absence.
  enginetest::RecordingScreenServices m_screen;
  testsupport::TempDir m_dir;
  GameConfig m_config;
  // Declared after the configuration, so even without TearDown the engine would be destroyed
  // before the configuration it was built from.
  std::unique_ptr<TestEngine> m_engine;
  BasicId m_city;
};

}  // namespace

// ---- set-up

TEST_F(NewGame, SetUpFillsTheSeatTablesFromTheConfiguration) {
  // Runs set-up alone, without a map, once for each way of handing out the start cities.
  seats(2);
  m_config.m_players[0]->m_start_cities = 2;
  m_config.m_players[1]->m_start_cities = 0;
  for (int process : {3, 1}) {
    m_config.m_rules.m_def_city_sel_process = process;
    m_engine = std::make_unique<TestEngine>(m_config);
    EXPECT_EQ(m_engine->setup_game(), 0);
    EXPECT_EQ(m_engine->m_total_players, 2);
    EXPECT_EQ(m_engine->m_cur_player, -1);
    // Under process 3 the count is the seat's own m_start_cities, so 2 for seat 0 and 0 for seat
    // 1. Under process 1 it is 0 whatever the seat asks for.
    EXPECT_EQ(m_engine->m_cities_to_select[0], process == 3 ? 2 : 0);
    EXPECT_EQ(m_engine->m_cities_to_select[1], 0);
    EXPECT_EQ(m_engine->m_explore_turn, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(m_engine->m_in_play, (std::vector<uint8_t>{1, 1}));
    // Every seat has its points from the start: the score table goes out by index.
    EXPECT_EQ(m_engine->m_scores, (std::map<int32_t, int32_t>{{0, 0}, {1, 0}}));
    EXPECT_EQ(m_engine->m_dcalc.size(), 2u);
    // Before any map exists, the table is sized from the configured width and height.
    EXPECT_EQ(m_engine->m_square_categories.size(), 40u * 30u);
    // The game plays on its own copy of the databases.
    EXPECT_EQ(current_unit_db, &m_engine->m_unit_db);
    // The same id must lead to two different objects, which shows that the types themselves were
    // copied and not just the list of pointers.
    EXPECT_NE(m_engine->m_unit_db.find_type(m_city), m_config.m_unit_db.find_type(m_city));
  }
}

// ---- the three sources

TEST_F(NewGame, RandomMapWithTheBuiltInBuilder) {
  ASSERT_EQ(start(), 0);
  const GameMap& map = *m_engine->m_map;
  EXPECT_EQ(map.width(), 40);
  EXPECT_EQ(map.height(), 30);
  EXPECT_TRUE(map.x_wrap());
  expect_pictures();
  // Sixteen cities are asked for, but the test only demands more than four, so it does not depend
  // on how many the placer finds room for.
  EXPECT_GT(count_cities(), 4);
  ASSERT_EQ(m_engine->m_view_grids.size(), 4u);
  EXPECT_EQ(m_engine->m_view_grids[0]->width(), 40);
  EXPECT_EQ(m_engine->m_square_categories.size(), 40u * 30u);
  // With no library loaded, the map can only have come from the built-in builder.
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_NE(std::find(m_screen.lines.begin(), m_screen.lines.end(), "line1: Map Initialization"), m_screen.lines.end());
}

TEST_F(NewGame, RandomMapThroughTheBuilderLibrary) {
  // The directory is a global setting, so it is cleared again at the end of the test.
  plat::set_plugin_directory(QUORVALE_STAGE_DIR);
  // One library serves as both the world builder and the unit placer.
  m_config.m_def_wb_dll = "Terravane.dll";
  m_config.m_def_up_dll = "Terravane.dll";
  ASSERT_EQ(start(), 0);
  expect_pictures();
  EXPECT_GT(count_cities(), 4);
  // rfind with position 0 can match only at the start of the string, so this says that no recorded
  // line begins with "box:".
  for (const std::string& line : m_screen.lines) EXPECT_EQ(line.rfind("box:", 0), std::string::npos) << line;
  plat::set_plugin_directory("");
}

TEST_F(NewGame, RandomSizeAndCityCountAreDrawnAndKept) {
  m_config.m_def_map_width_rand = true;
  // Equal bounds pin the width, so it can be compared with an exact 30. The height has a real
  // range, 20 to 26, and is checked by its bounds and then against the map.
  m_config.m_def_map_width_rand_low = 30;
  m_config.m_def_map_width_rand_high = 30;
  m_config.m_def_map_height_rand = true;
  m_config.m_def_map_height_rand_low = 20;
  m_config.m_def_map_height_rand_high = 26;
  m_config.m_def_num_cities_rand = true;
  m_config.m_def_num_cities_rand_low = 10;
  m_config.m_def_num_cities_rand_high = 14;
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(m_config.m_def_map_width, 30);
  EXPECT_EQ(m_engine->m_map->width(), 30);
  EXPECT_GE(m_config.m_def_map_height, 20);
  EXPECT_LE(m_config.m_def_map_height, 26);
  EXPECT_EQ(m_engine->m_map->height(), m_config.m_def_map_height);
  // The table follows the drawn size and not the 40 by 30 set at first: a height of 23, for
  // example, gives 690 squares.
  EXPECT_EQ(m_engine->m_square_categories.size(), static_cast<std::size_t>(30 * m_config.m_def_map_height));
  // The drawn count stays in the configuration that saves and summaries read.
  EXPECT_GE(m_config.m_def_num_cities, 10);
  EXPECT_LE(m_config.m_def_num_cities, 14);
}

// Relies on start() setting the same two seeds each time; otherwise the second game would go on
// from where the first left the generators.
TEST_F(NewGame, TheSameSeedsGiveTheSameGame) {
  ASSERT_EQ(start(), 0);
  // A copy, because the grid itself goes away with the first engine.
  std::vector<std::vector<uint16_t>> first = m_engine->m_map->terrain_grid();
  std::vector<int32_t> first_units;
  // Locations are gathered in the order the engine holds its units, so a change in either position
  // or order shows up.
  for (const auto& [id, unit] : m_engine->m_units) first_units.push_back(unit->m_loc.key());
  m_engine.reset();
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(m_engine->m_map->terrain_grid(), first);
  std::vector<int32_t> second_units;
  for (const auto& [id, unit] : m_engine->m_units) second_units.push_back(unit->m_loc.key());
  EXPECT_EQ(second_units, first_units);
}

TEST_F(NewGame, MapFileWithCitiesGetsOwnersFromThePlacer) {
  MapBody body = plain_body(24, 20);
  body.unit_db_name = "Veldmark";
  // Ids 100 to 107 stand at x = 2, 5 and so on up to 23, with y cycling through 5, 9 and 13. The
  // last, i = 7, is at (23, 9), still inside the 24 by 20 map.
  for (int i = 0; i < 8; ++i) body.units.push_back(city(100 + i, 2 + 3 * i, 5 + (i % 3) * 4));
  body.roads = {MapLoc(3, 3), MapLoc(30, 3)};  // the second is off the map
  body.resources[MapLoc(4, 4).key()] = 180;
  body.labels[MapLoc(5, 5).key()] = "Ford";
  write_map(body);
  m_config.m_rules.m_def_ovl_road = true;
  // With this setting at 0 the amount stored in the file, 180, must arrive unchanged.
  m_config.m_rules.m_def_ovl_resource = 0;
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(m_engine->m_map->width(), 24);
  // The size in the file replaces the configured one, so the table has 480 squares and not 1200.
  EXPECT_EQ(m_engine->m_square_categories.size(), 24u * 20u);
  expect_pictures();
  EXPECT_EQ(count_cities(), 8);
  std::set<int32_t> owners;
  for (const auto& [id, unit] : m_engine->m_units) owners.insert(unit->m_owner);
  // The file names no owners, so finding the first and the last seat here shows that owners were
  // handed out during the start.
  EXPECT_TRUE(owners.count(0) && owners.count(3));
  EXPECT_NE(m_engine->find_unit(100), nullptr);  // stored ids are kept
  EXPECT_TRUE(m_engine->m_map->has_road(MapLoc(3, 3)));
  EXPECT_EQ(m_engine->m_map->resource_amount(MapLoc(4, 4)), 180);
  EXPECT_EQ(m_engine->m_map_labels.size(), 1u);
}

TEST_F(NewGame, MapFileWithoutCitiesGetsThemFromThePlacer) {
  write_map(plain_body(30, 24));
  ASSERT_EQ(start(), 0);
  expect_pictures();
  // The body holds no units at all, so any city found was placed during the start.
  EXPECT_GT(count_cities(), 0);
}

TEST_F(NewGame, ScenarioKeepsOwnersCapitalsAndTreaties) {
  // Two open seats and a closed one, so that a treaty with a closed seat can be told from one with
  // a seat that does not exist.
  seats(3, 2);
  m_config.m_def_ally_spot = true;
  MapBody body = plain_body(20, 16);
  body.unit_db_name = "Veldmark";
  body.units = {city(7, 3, 3, 0, true), city(8, 12, 9, 1, true), city(9, 15, 3, 9)};
  write_scenario(body, {TreatyRecord{0, 1, TREATY_SPOT}, TreatyRecord{0, 2, TREATY_SPOT}, TreatyRecord{0, 7, 0}});
  // This rule wants a capital for each open seat, which cities 7 and 8 provide. The closed seat 2
  // has none and must not make the start fail.
  m_config.m_rules.m_def_cap_kill_vc = true;
  ASSERT_EQ(start(), 0);
  expect_pictures();
  EXPECT_STREQ(m_engine->m_scenario_text.get(), "A short war");
  EXPECT_EQ(m_engine->find_unit(7)->m_owner, 0);
  EXPECT_TRUE(m_engine->find_unit(7)->m_capital);
  EXPECT_EQ(m_engine->find_unit(7)->m_capital_of, 0);
  EXPECT_EQ(m_engine->find_unit(9)->m_owner, -1);  // seat 9 is not in this game
  EXPECT_TRUE(m_engine->m_relations->shares_spotting(0, 1));
  EXPECT_EQ(m_engine->m_relations->m_spot_pairs.size(), 1u);  // the closed seat's treaty and seat 7's are ignored
}

// Two uncarried units on one square and level: the first in the file stays; a
// unit at another level of the square stays too; a second unit under a used id
// is refused; carried units board outside-in whatever the file order.
TEST_F(NewGame, StoredUnitsAreDroppedInAsTheFileHasThem) {
  seats(2);
  const UnitDB& db = m_config.m_unit_db;
  // A chain outer > middle > inner of the database's own carrying rules.
  BasicId outer, middle, inner;
  for (UnitType* a : db.types)
    for (UnitType* b : db.types)
      for (UnitType* c : db.types)
        if (outer.Value() == BasicId().Value() && a != b && b != c && a != c && db.can_carry(a->basic_id, b->basic_id) &&
            db.can_carry(b->basic_id, c->basic_id) && a->portage_capacity >= b->portage_value + c->portage_value &&
            b->portage_capacity >= c->portage_value) {
          outer = a->basic_id;
          middle = b->basic_id;
          inner = c->basic_id;
        }
  // Without a chain the stored units below would have default types and the test would prove
  // nothing.
  ASSERT_NE(outer.Value(), BasicId().Value()) << "the database has no chain of carriers";
  MapBody body = plain_body(20, 16);
  body.unit_db_name = "Veldmark";
  // Starts from a city record owned by seat 0 and overwrites what makes it a city. All these units
  // stand in row 5, so x alone tells the groups apart.
  auto unit = [&](int32_t id, BasicId type, int x, int32_t level, int32_t host) {
    MapCity c = city(id, x, 5, 0);
    c.type = type;
    c.level = level;
    c.host_id = host;
    return c;
  };
  // Units 3, 4 and 5 are listed from the inside out, so each cargo comes before the host it names.
  // A host of -1 means the unit is not carried.
  body.units = {
      city(1, 2, 5, 0, true), city(2, 2, 5, 1),               // same square and level: 2 is dropped
      unit(3, inner, 8, LEVEL_GROUND, 4), unit(4, middle, 8, LEVEL_GROUND, 5), unit(5, outer, 8, LEVEL_GROUND, -1),
      city(6, 11, 5, 1, true), city(6, 14, 5, 1),             // a second unit 6 is refused
      unit(10, inner, 16, LEVEL_GROUND, 99),                  // its host does not exist
  };
  write_scenario(body);
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(m_engine->find_unit(2), nullptr);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(2, 5)), m_engine->find_unit(1));
  // These two must exist before their hosts are read through the pointers below.
  ASSERT_NE(m_engine->find_unit(3), nullptr);
  ASSERT_NE(m_engine->find_unit(4), nullptr);
  EXPECT_EQ(m_engine->find_unit(3)->m_my_host, m_engine->find_unit(4));
  EXPECT_EQ(m_engine->find_unit(4)->m_my_host, m_engine->find_unit(5));
  // Two records carry id 6; the surviving unit has to be the earlier one at x = 11, and the square
  // of the later one stays empty.
  EXPECT_EQ(m_engine->find_unit(6)->m_loc, MapLoc(11, 5));
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(14, 5)), nullptr);
  EXPECT_EQ(m_engine->find_unit(10), nullptr);
}

TEST_F(NewGame, ExplorationModesGiveTheSeatsTheirViews) {
  // Each pass starts a new game, which also shows that one start leaves nothing behind that
  // disturbs the next.
  for (int mode : {1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    m_config.m_rules.m_def_exp_mode = mode;
    ASSERT_EQ(start(), 0);
    // In mode 4 there are no per-seat views or resource memories, so the pass ends before seat 0's
    // grid is indexed.
    if (mode == 4) {
      EXPECT_TRUE(m_engine->m_view_grids.empty());
      EXPECT_TRUE(m_engine->m_resource_memory.empty());
      continue;
    }
    ASSERT_EQ(m_engine->m_view_grids.size(), 4u);
    EXPECT_EQ(m_engine->m_resource_memory.size(), 4u);
    const PlayerViewGrid& grid = *m_engine->m_view_grids[0];
    // Counts the squares seat 0 has explored: some but fewer than 1200 in mode 1, exactly 1200 in
    // modes 2 and 3.
    int explored = 0;
    for (int x = 0; x < grid.width(); ++x)
      for (int y = 0; y < grid.height(); ++y) explored += grid.test(x, y, VIEW_EXPLORED) ? 1 : 0;
    if (mode == 1) {
      EXPECT_GT(explored, 0);  // the first scan showed the seat its surroundings
      EXPECT_LT(explored, 40 * 30);
    } else {
      EXPECT_EQ(explored, 40 * 30);
    }
  }
}

TEST_F(NewGame, CitiesOnlySpotsAreAnonymousAndSkipOwnCitiesAndCargo) {
  seats(3);
  m_config.m_rules.m_def_exp_mode = 2;
  m_config.m_rules.m_def_city_sel_process = 3;
  MapBody body = plain_body(20, 16);
  body.unit_db_name = "Veldmark";
  body.units = {city(1, 3, 3), city(2, 10, 10)};
  write_map(body);
  ASSERT_EQ(start(), 0);
  // Seat 2 leaves play after the start, so only the direct call below can show that such a seat is
  // skipped.
  m_engine->m_in_play[2] = 0;
  // Spots recorded during the start are removed, so what is found afterwards comes from the one
  // call under test.
  for (auto& maps : m_engine->m_hardspot_maps) maps.clear();
  // Giving city 1 to seat 0 by hand makes the same city an own city for seat 0 and a foreign one
  // for seat 1.
  m_engine->find_unit(1)->m_owner = 0;
  m_engine->reveal_units_at_start(true);
  EXPECT_TRUE(m_engine->m_hardspot_maps[0].count(MapLoc(10, 10).key()));
  EXPECT_FALSE(m_engine->m_hardspot_maps[0].count(MapLoc(3, 3).key()));  // its own city
  ASSERT_TRUE(m_engine->m_hardspot_maps[1].count(MapLoc(3, 3).key()));
  // The city belongs to seat 0, yet the spot that seat 1 receives must not tell it so.
  EXPECT_EQ(m_engine->m_hardspot_maps[1][MapLoc(3, 3).key()]->m_owner, -1);
  EXPECT_TRUE(m_engine->m_hardspot_maps[2].empty());  // out of play
}

// ---- failures

// Each failure of a start, provoked by one configuration or file.
TEST_F(NewGame, EachFailureHasItsCode) {
  // arrange changes the fixture's configuration or writes a file just before the start; code is
  // the result that start must then give.
  struct Case {
    const char* what;
    int32_t code;
    std::function<void(NewGame&)> arrange;
  };
  // Only seat 0 gets a city, a capital, although four seats are open. The cases built on this each
  // switch on one more rule that the scenario cannot satisfy; with capitals required, seats 1 to 3
  // lack theirs and the code is 8.
  auto empty_scenario = [](NewGame& t) {
    MapBody body = t.plain_body(20, 16);
    body.unit_db_name = "Veldmark";
    body.units = {t.city(1, 3, 3, 0, true)};
    t.write_scenario(body);
  };
  const std::vector<Case> cases = {
      {"no map file named", 1, [](NewGame& t) { t.m_config.m_rules.m_style = 2; }},
      {"a scenario that is not there", 1,
       [](NewGame& t) {
         t.m_config.m_rules.m_style = 3;
         t.m_config.m_scenario_path = (t.m_dir.path() + "/gone.qsn").c_str();
       }},
      {"a truncated map file", 16,
       [](NewGame& t) {
         // A valid file is written first and then cut to half its length, so the failure comes
         // from the missing end and not from a bad path or a wrong style.
         t.write_map(t.plain_body(20, 16));
         const std::string path = t.m_dir.path() + "/test.qmp";
         std::FILE* f = std::fopen(path.c_str(), "r+b");
         std::fseek(f, 0, SEEK_END);
         const long size = std::ftell(f);
         std::fclose(f);
         ASSERT_EQ(truncate(path.c_str(), size / 2), 0);
       }},
      {"a terrain letter the database lacks", 16,
       [](NewGame& t) {
         // The file is written with a copy of the database that has one category more. It is
         // therefore well formed, and only the game's own database, which was left alone, cannot
         // place the letter 'Q'.
         TerrDB other;
         other.copy_from(t.m_config.m_terr_db);
         other.add_category(new TerrainCategory('Q', TCT_LAND, 2000, 32, "Quag", "", {}, "q.bmp", 0, 0, 0));
         MapBody body = t.plain_body(20, 16);
         // 2000 is the number given to the added category, so this one square brings the unknown
         // letter into the file.
         body.grid[4][4] = 2000;
         ASSERT_EQ(save_map_file(t.m_dir.path().c_str(), "test.qmp", other, body), 0);
         t.m_config.m_rules.m_style = 2;
         t.m_config.m_map_path = (t.m_dir.path() + "/test.qmp").c_str();
       }},
      {"a scenario seat without a capital", 8,
       [&](NewGame& t) {
         empty_scenario(t);
         t.m_config.m_rules.m_def_cap_kill_vc = true;
       }},
      {"capture the flag without spawns", 9,
       [&](NewGame& t) {
         empty_scenario(t);
         t.m_config.m_rules.m_def_ctf_vc = true;
       }},
      {"king of the hill without a region", 11,
       [&](NewGame& t) {
         empty_scenario(t);
         t.m_config.m_rules.m_def_koth_vc = true;
       }},
      {"fewer cities than seats that need capitals", 12,
       [](NewGame& t) {
         MapBody body = t.plain_body(20, 16);
         body.unit_db_name = "Veldmark";
         // One city cannot give four seats a capital each. In a map file this is code 12, while a
         // scenario with missing capitals gives 8.
         body.units = {t.city(1, 3, 3)};
         t.write_map(body);
         t.m_config.m_rules.m_def_cap_kill_vc = true;
       }},
      {"a regicide unit no capital can hold", 18,
       [](NewGame& t) {
         t.m_config.m_rules.m_def_cap_kill_vc = true;
         t.m_config.m_rules.m_def_regi_vc = true;
         t.m_config.m_rules.m_def_regi_vc_num = 1;
         // A type that no city can carry.
         const UnitDB& db = t.m_config.m_unit_db;
         std::vector<UnitType*> cities;
         db.list_city_types(cities);
         // Looks for a type that none of the city types can carry. City types themselves are
         // skipped, and if several types qualify the last one is used.
         for (UnitType* type : db.types) {
           if (type->is_city_type) continue;
           bool carried = false;
           for (UnitType* c : cities) carried = carried || db.can_carry(c->basic_id, type->basic_id);
           if (!carried) t.m_config.m_rules.m_def_regi_vc_id = type->basic_id;
         }
         ASSERT_NE(t.m_config.m_rules.m_def_regi_vc_id.Value(), BasicId().Value());
       }},
      {"a placer that places no important city", 14,
       [](NewGame& t) {
         t.m_config.m_def_up_dll = "TestBuilderPlacesNothing.dll";
         t.m_config.m_rules.m_def_i_cities_vc = true;
         t.m_config.m_rules.m_def_i_cities_vc_total = 3;
       }},
      {"a placer that gives no hill", 15,
       [](NewGame& t) {
         t.m_config.m_def_up_dll = "TestBuilderPlacesNothing.dll";
         // The hill has to come from the placer here, which gives code 15; a scenario that lacks
         // its region gives 11.
         t.m_config.m_rules.m_def_koth_vc = true;
         t.m_config.m_rules.m_def_koth_vc_size = 8;
       }},
      {"capture the flag without spawns to place", 13,
       [](NewGame& t) {
         t.m_config.m_rules.m_def_ctf_vc = true;
         // On a generated map the lack of spawns is code 13, while a scenario without them is code
         // 9.
         t.m_config.m_rules.m_def_ctf_vc_spawns = 0;
       }},
      {"a builder that refuses the unit database", 26,
       [](NewGame& t) { t.m_config.m_def_wb_dll = "TestBuilderRefusesUnits.dll"; }},
      {"a builder that faults taking the databases", 27,
       [](NewGame& t) { t.m_config.m_def_wb_dll = "TestBuilderFaultDatabases.dll"; }},
      {"a world builder that does not load", 23, [](NewGame& t) { t.m_config.m_def_wb_dll = "Missing.dll"; }},
      {"a unit placer that does not load", 24, [](NewGame& t) { t.m_config.m_def_up_dll = "Missing.dll"; }},
      {"a path as builder name", 23, [](NewGame& t) { t.m_config.m_def_wb_dll = "../Terravane.dll"; }},
      {"a terrain database the builder cannot draw with", 25,
       [](NewGame& t) { t.m_config.m_terr_db.remove_category('S'); }},
      {"a map file whose cities all lie off the map", 42,
       [](NewGame& t) {
         MapBody body = t.plain_body(20, 16);
         body.unit_db_name = "Veldmark";
         MapCity off = t.city(1, 3, 3);
         // The square (3, 3) lies within the 20 by 16 map, so it is the level of 9 that puts the
         // city out of reach.
         off.level = 9;
         body.units = {off};
         t.write_map(body);
       }},
  };
  plat::set_plugin_directory(QUORVALE_TEST_BUILDER_DIR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameConfig fresh;
    // Rules go back to the defaults before each case, so that a rule switched on by one case
    // cannot cause the failure of the next. The two values that SetUp chose are then put back.
    m_config.m_rules = fresh.m_rules;
    m_config.m_rules.m_def_exp_mode = 1;
    m_config.m_rules.m_def_city_sel_process = 1;
    m_config.m_def_wb_dll = "";
    m_config.m_def_up_dll = "";
    m_config.m_map_path = "";
    m_config.m_scenario_path = "";
    seats(4);
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    // One case removes a category from this database, so it is loaded afresh each time. The unit
    // database is only read by the cases and can stay.
    m_config.m_terr_db.clear();
    ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), m_config.m_terr_db), TerrDbLoad::complete);
    c.arrange(*this);
    EXPECT_EQ(start(), c.code);
    // A failed start must have let go of the builder library by the time it returns, while the
    // engine itself still exists.
    EXPECT_FALSE(world_builder_loaded());
  }
  plat::set_plugin_directory("");
}
