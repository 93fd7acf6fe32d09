#include <gtest/gtest.h>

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
  ASSERT_GE(g.units.size(), 8u);
  int capitals = 0;
  for (const BuilderUnit& c : g.units) {
    const UnitType* type = units.find_type(BasicId(c.type));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_city_type);
    capitals += c.capital;
  }
  EXPECT_EQ(capitals, 4);
  for (int x = 0; x < 40; ++x) ASSERT_NE(terrain.find_category(grid.at(x, 15)), nullptr);
  builder.SetDatabases(nullptr, nullptr);
}
