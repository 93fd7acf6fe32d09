/*
 * Loads terrain and unit databases from disk and runs a full generation with each pair, to show
 * that real data files work with the builder and not just the small ones built in memory. Both
 * tests load, attach, make the map, place the units and then look every result up again in the
 * database it came from. The databases are locals that the builder only points to, so they are
 * declared before it and detached at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/mapgen/mapgen_fixture.h"
#include "tests/support/temp_install.h"

using namespace mapgentest;

// The databases as an installation holds them drive a whole generation.
TEST(InstalledDatabases, GenerateAMapWithCitiesOfTheDatabase) {
  testsupport::TempInstall install;
  TerrDB terrain;
  UnitDB units;
  ASSERT_EQ(load_terr_db(install.path("Data/DB/Terr/Testbed/TerrDB.ini").c_str(), terrain), TerrDbLoad::complete);
  ASSERT_EQ(load_unit_db(install.path("Data/DB/Unit/Testbed/UnitDB.ini").c_str(), units), UnitDbLoad::complete);
  std::vector<UnitType*> city_types;
  units.list_city_types(city_types);
  // Without a city type no city could be placed, so this stops the test before the later checks
  // fail for a less obvious reason.
  ASSERT_FALSE(city_types.empty());

  RandomMapBuilder builder;
  ASSERT_EQ(builder.SetDatabases(&units, &terrain), 0);
  MapParams p;
  p.width = 40;
  p.height = 30;
  p.wrap_rows = false;
  UnitParams u;
  u.cities = 24;
  u.seats = seats(4, 2);
  Grid grid(40, 30);
  seed(17);
  make_map(builder, grid, p);
  make_units(builder, grid, p, u);
  const Generation g = fetch_all(builder, grid);
  // Four seats with two cities each need at least 8, even if fewer than the 24 requested find
  // room.
  ASSERT_GE(g.units.size(), 8u);
  int capitals = 0;
  for (const BuilderUnit& c : g.units) {
    // A generated unit carries its type as a number, which is wrapped in an id again for the
    // lookup. The null check must come before the type is read.
    const UnitType* type = units.find_type(BasicId(c.type));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_city_type);
    capitals += c.capital;
  }
  EXPECT_EQ(capitals, 4);
  // One row through the middle of the map serves as a sample; the next test checks the whole map.
  for (int x = 0; x < 40; ++x) ASSERT_NE(terrain.find_category(grid.at(x, 15)), nullptr);
  builder.SetDatabases(nullptr, nullptr);
}

// The databases the game ships drive a map of the default settings: 64 x 48, columns
// wrapping, 55 % water, masses 10, relief 55, wetness and heat 50, 40 cities.
TEST(InstalledDatabases, DefaultSettingsOnTheShippedDatabases) {
  TerrDB terrain;
  UnitDB units;
  const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
  ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), terrain), TerrDbLoad::complete);
  ASSERT_EQ(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), units), UnitDbLoad::complete);

  RandomMapBuilder builder;
  ASSERT_EQ(builder.SetDatabases(&units, &terrain), 0);
  MapParams p;
  p.width = 64;
  p.height = 48;
  p.wrap_rows = false;
  p.wrap_columns = true;
  p.water = 55;
  p.masses = 10;
  p.relief = 55;
  p.wetness = 50;
  p.heat = 50;
  p.resources = 50;
  UnitParams u;
  u.cities = 40;
  u.base_efficiency = 100;
  u.efficiency_spread = 20;
  u.specialty_share = 12;
  u.capitals = false;
  u.seats = seats(2, 1);
  Grid grid(64, 48);
  seed(2024);
  make_map(builder, grid, p);
  make_units(builder, grid, p, u);
  const Generation g = fetch_all(builder, grid);

  // Division comes first and drops the remainder: 3072 / 70 = 43, 43 * 50 = 2150, and 2150 / 100 =
  // 21 resources.
  EXPECT_EQ(g.resources.size(), static_cast<size_t>(64 * 48 / 70 * 50 / 100));
  for (uint16_t letter : g.squares) ASSERT_NE(terrain.find_category(letter), nullptr) << letter;
  ASSERT_EQ(g.units.size(), 40u);
  std::set<int> owners;
  for (const BuilderUnit& c : g.units) {
    const UnitType* type = units.find_type(BasicId(c.type));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_city_type);
    // Rows do not wrap here, so rows 0 and 47 belong to the frame and no city may stand there.
    // Columns wrap and need no such limit.
    EXPECT_TRUE(c.y >= 1 && c.y < 47);
    if (c.owner >= 0) owners.insert(c.owner);
  }
  // Comparing the whole set shows both that each seat got a city and that no other owner number
  // appears.
  EXPECT_EQ(owners, (std::set<int>{0, 1}));
  builder.SetDatabases(nullptr, nullptr);
}
