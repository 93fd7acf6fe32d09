// "Save Map..." and "Save Scenario..." of a running game: what each file holds,
// and that a game starts from it with the same map, cities and (scenario) owners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "control/game_controller.h"
#include "engine/engine_unit.h"
#include "engine/game_map.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "platform/core/files.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

// One unit as both files and the engine can show it.
using UnitKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // square key, level, type, owner

// Runs a two-seat game inside the test process and compares the live engine with what a save file
// holds, then with a second game started from that file. Tests change engine state directly, save,
// take value snapshots through categories() and units(), and restart the same controller.
class SaveAsMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 24, 18, 8));
    config.m_def_ally_spot = true;
    config.m_def_ally_teams = true;
    config.m_rules.m_def_anihilation_vc = true;
    for (int i = 0; i < 2; ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = i;
      seat->m_seat_type = SEAT_LOCAL_HUMAN;
      seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
      // The scenario test needs a city of seat 0 that is not a capital, so one city per seat could
      // leave it nothing to capture.
      seat->m_start_cities = 2;
      // The seat index goes into one component of each colour: seat 0 gets 10, 20, 30 and seat 1
      // gets 11, 20, 30. Sides stored in the wrong order therefore fail the comparison.
      seat->m_primary_color = {static_cast<uint8_t>(10 + i), 20, 30};
      seat->m_secondary_color = {40, static_cast<uint8_t>(50 + i), 60};
      config.m_players.push_back(std::move(seat));
    }
    config.m_players[1]->m_excluded_types = {BasicId("FG")};
  }
  // Also runs after a failed assertion and after the test that starts no game. The controller
  // shuts down while the screen services are still registered; they are cleared only afterwards.
  void TearDown() override {
    m_controller.shut_down_game(true);
    set_screen_services(nullptr);
  }

  // Dereferences the controller's current engine, so call it only after start_game has returned 0,
  // and don't keep the reference across a restart.
  RRGE& engine() { return *m_controller.m_engine; }

  static bool is_city(const EngineUnit& unit) { return unit.m_type_info && unit.m_type_info->is_city_type; }

  // The terrain category of every square, column by column.
  std::vector<uint16_t> categories() {
    std::vector<uint16_t> out;
    const GameMap& map = *engine().m_map;
    for (int32_t x = 0; x < map.width(); ++x)
      for (int32_t y = 0; y < map.height(); ++y) {
        const TerrainCategory* category = engine().m_terr_db.category_of_terrain(map.terrain_at_xy(x, y));
        out.push_back(category ? category->id : 0);
      }
    return out;
  }
  // Keys leave out unit ids, and sorting removes the engine's own order, so lists from two
  // separate games can be compared. Two identical units stay two entries. Without with_owner every
  // owner reads -1, for comparisons where ownership is expected to differ.
  std::vector<UnitKey> units(bool cities_only, bool with_owner) {
    std::vector<UnitKey> out;
    for (const auto& [id, unit] : engine().m_units)
      if (!cities_only || is_city(*unit))
        out.emplace_back(unit->m_loc.key(), unit->m_level, BasicId::ToInt(unit->m_type),
                         with_owner ? unit->m_owner : -1);
    std::sort(out.begin(), out.end());
    return out;
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_files;
  enginetest::RecordingScreenServices m_screen;
  // Declared last and so destroyed first, while the screen and the temporary directories it may
  // use still exist.
  GameController m_controller;
};

TEST_F(SaveAsMapTest, WithoutAGameNothingIsWritten) {
  EXPECT_EQ(m_controller.save_as_map(m_files.path().c_str(), "none.qmp"), 20);
  EXPECT_EQ(m_controller.save_as_scenario(m_files.path().c_str(), "none.qsn"), 20);
  EXPECT_TRUE(plat::list_directory(m_files.path()).empty());
}

TEST_F(SaveAsMapTest, TheMapHoldsTheCitiesAsPlacedAndAGameStartsFromIt) {
  ASSERT_EQ(m_controller.start_game(), 0);
  // A captured city: its owner, efficiency and production type changed in play.
  EngineUnit* captured = nullptr;
  for (const auto& [id, unit] : engine().m_units)
    if (is_city(*unit) && unit->m_owner == 0) captured = unit.get();
  ASSERT_NE(captured, nullptr);
  captured->m_owner = 1;
  // The offset makes the current value differ from the starting one: a start of 50 would become
  // 57. Only then can the check on the stored city tell which of the two was written.
  captured->m_prod_eff = captured->m_start_prod_eff + 7;
  const MapLoc waste(3, 4);
  // Set before the terrain snapshot is taken, so both the snapshot and the file describe the map
  // with this square.
  engine().m_map->set_wasteland(waste);
  const int32_t width = engine().m_map->width();
  const int32_t height = engine().m_map->height();
  const std::vector<uint16_t> terrain = categories();
  const std::vector<UnitKey> cities = units(true, false);
  ASSERT_FALSE(cities.empty());

  ASSERT_EQ(m_controller.save_as_map(m_files.path().c_str(), "saved.qmp"), 0);

  // The stored cities are nobody's and as they were placed.
  MapBody body;
  std::FILE* file = plat::open_file(m_files.file("saved.qmp"), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(read_map_body(file, body));
  std::fclose(file);
  // The expected list holds cities alone, so an equal count also means that no other unit was
  // written to the map.
  EXPECT_EQ(body.units.size(), cities.size());
  bool found = false;
  for (const MapCity& city : body.units) {
    EXPECT_EQ(city.owner, -1);
    EXPECT_EQ(city.host_id, -1);
    EXPECT_FALSE(city.capital);
    if (city.unit_id == captured->id()) {
      found = true;
      EXPECT_EQ(city.prod_eff, captured->m_start_prod_eff);
      EXPECT_EQ(city.specialty, captured->m_start_specialty);
    }
  }
  // Without this the checks on the captured city could be skipped unnoticed, because the loop
  // passes when no stored id matches.
  EXPECT_TRUE(found);
  EXPECT_EQ(body.wasteland, std::vector<MapLoc>{waste});

  // A new game on the saved map.
  m_controller.shut_down_game(false);
  m_controller.m_config.m_rules.m_style = 2;
  m_controller.m_config.m_map_path = m_files.file("saved.qmp").c_str();
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_EQ(engine().m_map->width(), width);
  EXPECT_EQ(engine().m_map->height(), height);
  EXPECT_EQ(categories(), terrain);
  // Owners are left out: the file stores every city with owner -1, so the new game need not give
  // them to the same seats.
  EXPECT_EQ(units(true, false), cities);
  EXPECT_TRUE(engine().m_map->is_wasteland(waste));
}

TEST_F(SaveAsMapTest, TheScenarioHoldsTheWholeSituationAndAGameStartsFromIt) {
  ASSERT_EQ(m_controller.start_game(), 0);
  EngineUnit* captured = nullptr;
  for (const auto& [id, unit] : engine().m_units)
    if (is_city(*unit) && unit->m_owner == 0 && !unit->m_capital) captured = unit.get();
  ASSERT_NE(captured, nullptr);
  captured->m_owner = 1;
  captured->m_prod_eff = captured->m_start_prod_eff + 7;
  // A spot treaty made before a team treaty is still listed after it.
  ASSERT_NE(engine().m_relations, nullptr);
  ASSERT_TRUE(engine().m_relations->add_treaty(0, 1, TREATY_SPOT));
  ASSERT_TRUE(engine().m_relations->add_treaty(0, 1, TREATY_TEAMS));
  // A unit carried by a city is stored with its host.
  EngineUnit* cargo = nullptr;
  // Keeps the last unit found that has a host, or null if none has one; the separate cargo check
  // below is then skipped.
  for (const auto& [id, unit] : engine().m_units)
    if (unit->m_my_host) cargo = unit.get();
  const int32_t width = engine().m_map->width();
  const int32_t height = engine().m_map->height();
  const std::vector<uint16_t> terrain = categories();
  // Taken after the capture and with owners, so the restarted game has to show the captured city
  // under seat 1.
  const std::vector<UnitKey> everything = units(false, true);

  ASSERT_EQ(m_controller.save_as_scenario(m_files.path().c_str(), "saved.qsn"), 0);

  ScenarioSides sides;
  OwnedString description;
  std::vector<TreatyRecord> treaties;
  MapBody body;
  std::FILE* file = plat::open_file(m_files.file("saved.qsn"), "rb");
  ASSERT_NE(file, nullptr);
  // Header and body are read one after the other from the same open file, so the header has to be
  // consumed first.
  ASSERT_TRUE(read_scenario_header(file, sides, description, treaties));
  ASSERT_TRUE(read_map_body(file, body));
  std::fclose(file);
  EXPECT_STREQ(description.get(), "From A Saved Game");
  ASSERT_EQ(sides.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sides[i]->primary, m_controller.m_config.m_players[i]->m_primary_color);
    EXPECT_EQ(sides[i]->secondary, m_controller.m_config.m_players[i]->m_secondary_color);
    EXPECT_EQ(sides[i]->excluded_types, m_controller.m_config.m_players[i]->m_excluded_types);
    EXPECT_EQ(sides[i]->first_value, 0);
    EXPECT_EQ(sides[i]->second_value, 0);
  }
  // Fatal on a mismatch, since front() and back() on an empty list would be undefined.
  ASSERT_EQ(treaties.size(), 2u);
  EXPECT_EQ(treaties.front().m_treaty_kind, TREATY_TEAMS);
  EXPECT_EQ(treaties.back().m_treaty_kind, TREATY_SPOT);
  EXPECT_EQ(body.units.size(), engine().m_units.size());
  for (const MapCity& stored : body.units) {
    // An id the engine doesn't know makes at() throw, which fails the test.
    const EngineUnit& unit = *engine().m_units.at(stored.unit_id);
    EXPECT_EQ(stored.owner, unit.m_owner);
    // The reverse of the map test: a scenario keeps the efficiency as changed in play, 7 above the
    // start for the captured city.
    EXPECT_EQ(stored.prod_eff, unit.m_prod_eff);
    EXPECT_EQ(stored.capital, unit.m_capital);
    EXPECT_EQ(stored.host_id, unit.m_my_host ? unit.m_my_host->id() : -1);
  }
  if (cargo) {
    EXPECT_NE(body.units.end(), std::find_if(body.units.begin(), body.units.end(), [&](const MapCity& c) {
                return c.unit_id == cargo->id() && c.host_id == cargo->m_my_host->id();
              }));
  }

  // A new game on the saved scenario: the same map, units and owners.
  m_controller.shut_down_game(false);
  m_controller.m_config.m_rules.m_style = 3;
  m_controller.m_config.m_scenario_path = m_files.file("saved.qsn").c_str();
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_EQ(engine().m_map->width(), width);
  EXPECT_EQ(engine().m_map->height(), height);
  EXPECT_EQ(categories(), terrain);
  EXPECT_EQ(units(false, true), everything);
  EXPECT_STREQ(engine().m_scenario_text.get(), "From A Saved Game");
}

}  // namespace
