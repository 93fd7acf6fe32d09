/*
 * Checks what a caller of RandomMapBuilder relies on: which terrain databases it accepts, that the
 * databases are shared between builders, the byte layout of fetched units, and that results depend
 * only on the seed and the parameters. The list tests follow one order: databases stored, random
 * numbers seeded, map made, units made on that map, lists fetched. Making a map empties the lists
 * of the generation before it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mapgen/terrain_letters.h"
#include "settings/texts.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

TEST(SetDatabases, RefusesATerrainDatabaseThatLacksARequiredLetter) {
  struct Case {
    uint16_t omit;
    int expected;
  };
  // An omit of 0 leaves the database complete. Lacking 'E' is accepted as well, while lacking any
  // of the other letters listed gives error 25.
  const Case cases[] = {{0, 0},    {'E', 0},  {'C', 25}, {'D', 25}, {'P', 25}, {'N', 25}, {'h', 25},
                        {'M', 25}, {'K', 25}, {'r', 25}, {'f', 25}, {'S', 25}, {'s', 25}};
  auto units = make_unit_db();
  for (const Case& c : cases) {
    auto terrain = make_terrain_db(c.omit);
    RandomMapBuilder builder;
    EXPECT_EQ(builder.SetDatabases(units.get(), terrain.get()), c.expected) << "without " << char(c.omit);
    // Refused or not, the databases are stored.
    EXPECT_EQ(MapBuilder::terrain_db(), terrain.get());
    EXPECT_EQ(MapBuilder::unit_db(), units.get());
  }
  load_texts();
  EXPECT_STREQ(get_error_text(WB_TERRAIN_DB_UNSUPPORTED), "World Builder does not Support Terrain DB");
  // The loop's builders are gone, but the pointers they stored are shared, so a temporary builder
  // clears them before the unit database is freed.
  RandomMapBuilder().SetDatabases(nullptr, nullptr);
}

TEST(SetDatabases, SharedByEveryBuilderOfTheLibrary) {
  auto units = make_unit_db();
  auto terrain = make_terrain_db();
  RandomMapBuilder first;
  ASSERT_EQ(first.SetDatabases(units.get(), terrain.get()), 0);
  RandomMapBuilder second;
  // The second builder was never given a database; it sees the one stored through the first.
  EXPECT_EQ(second.unit_db(), units.get());
  EXPECT_EQ(second.ReservedQueryOne(), 1);
  EXPECT_EQ(second.ReservedQueryTwo(), 0);
  first.SetDatabases(nullptr, nullptr);
}

class BuilderLists : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running without databases.
  void SetUp() override { ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0); }
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
};

TEST_F(BuilderLists, FetchUnitsWritesTheFortyByteLayoutAndLeavesThePaddingAlone) {
  MapParams p;
  p.width = p.height = 20;
  Grid grid(20, 20);
  UnitParams u;
  u.cities = 3;
  u.seats = seats(1, 1);
  seed(7);
  make_map(builder, grid, p);
  make_units(builder, grid, p, u);
  ASSERT_EQ(builder.NumberOfUnits(), 3);

  // Three records of 40 bytes, filled with 0xAB so that a byte FetchUnits does not write keeps
  // that value.
  std::vector<unsigned char> bytes(3 * 40, 0xAB);
  EXPECT_EQ(builder.FetchUnits(reinterpret_cast<BuilderUnit*>(bytes.data())), 3);
  std::vector<BuilderUnit> units_out(3);
  // Fetching does not empty the builder's list: this second call supplies the field values from
  // which the expected bytes are built.
  builder.FetchUnits(units_out.data());
  for (int i = 0; i < 3; ++i) {
    const BuilderUnit& u0 = units_out[i];
    // Little-endian int32 fields at their offsets, built by hand.
    auto le = [](int32_t v) {
      // Going through unsigned makes the shifts well defined for negatives: -1 becomes FF FF FF
      // FF, and 100 becomes 64 00 00 00.
      const uint32_t w = static_cast<uint32_t>(v);
      return std::vector<unsigned char>{static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                        static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
    };
    std::vector<unsigned char> expected;
    // The layout is four integers in bytes 0 to 15, the two flags at 16 and 17, padding at 18 and
    // 19, and five integers in bytes 20 to 39.
    for (int32_t v : {u0.owner, u0.type, u0.x, u0.y}) {
      auto b = le(v);
      expected.insert(expected.end(), b.begin(), b.end());
    }
    expected.push_back(u0.important);
    expected.push_back(u0.capital);
    expected.push_back(0xAB);
    expected.push_back(0xAB);
    // The last three integers are the same for every unit here: -1, -1 and 3.
    for (int32_t v : {u0.efficiency, u0.specialty, -1, -1, 3}) {
      auto b = le(v);
      expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 40 * i, bytes.begin() + 40 * (i + 1)), expected)
        << "unit " << i;
  }
}

TEST_F(BuilderLists, RoadsAndMinesStayEmpty) {
  MapParams p;
  p.width = p.height = 30;
  Grid grid(30, 30);
  UnitParams u;
  u.seats = seats(2, 2);
  seed(3);
  make_map(builder, grid, p);
  make_units(builder, grid, p, u);
  EXPECT_EQ(builder.NumberOfRoads(), 0);
  EXPECT_EQ(builder.NumberOfMines(), 0);
  // The -7 values would change if a fetch from an empty list wrote anything.
  BuilderSquare road{-7, -7};
  BuilderMine mine{-7, -7, -7};
  EXPECT_EQ(builder.FetchRoads(&road), 0);
  EXPECT_EQ(builder.FetchMines(&mine), 0);
  EXPECT_EQ(road.x, -7);
  EXPECT_EQ(mine.value, -7);
}

// A second generation on the same builder hands out only its own results.
TEST_F(BuilderLists, EveryGenerationStartsFromEmptyLists) {
  MapParams p;
  p.width = p.height = 40;
  UnitParams u;
  u.seats = seats(2, 3);
  u.flags = true;
  u.spawn_count = 4;
  u.hill = true;
  u.hill_size = 5;

  Grid first(40, 40);
  seed(11);
  make_map(builder, first, p);
  make_units(builder, first, p, u);
  const Generation once = fetch_all(builder, first);
  // Without these two checks, comparing empty lists further down would pass and prove nothing.
  ASSERT_FALSE(once.units.empty());
  ASSERT_FALSE(once.resources.empty());

  Grid second(40, 40);
  // The same seed on the used builder must give equal lists; leftovers from the first run would
  // make them longer.
  seed(11);
  make_map(builder, second, p);
  make_units(builder, second, p, u);
  const Generation twice = fetch_all(builder, second);
  EXPECT_TRUE(same_resources(once.resources, twice.resources));
  EXPECT_TRUE(same_units(once.units, twice.units));
  EXPECT_TRUE(same_squares(once.koth, twice.koth));
  EXPECT_TRUE(same_squares(once.ctf, twice.ctf));

  // A new map alone drops the units and regions of the last one.
  Grid third(40, 40);
  // No units are made after this map, so the zero counts below come from making the map alone. It
  // needs no seed, since its content is not compared.
  make_map(builder, third, p);
  EXPECT_EQ(builder.NumberOfUnits(), 0);
  EXPECT_EQ(builder.NumberOfKothRegionSquares(), 0);
  EXPECT_EQ(builder.NumberOfCTFSpawns(), 0);
}

TEST_F(BuilderLists, SeededGenerationsRepeatAndAnotherSeedDiffers) {
  MapParams p;
  p.width = 60;
  p.height = 45;
  p.wrap_rows = false;
  UnitParams u;
  u.cities = 40;
  u.seats = seats(4, 3);
  u.important_cities = true;
  u.important_count = 5;
  u.flags = true;
  u.spawn_count = 6;
  u.hill = true;
  u.hill_size = 9;
  auto run = [&](uint32_t s) {
    // Each run has its own builder, so equal results cannot come from state kept in one. It gets
    // its databases through the shared pointers that SetUp stored.
    RandomMapBuilder b;
    Grid grid(p.width, p.height);
    seed(s);
    make_map(b, grid, p);
    make_units(b, grid, p, u);
    return fetch_all(b, grid);
  };
  const Generation a = run(1234);
  const Generation b = run(1234);
  const Generation c = run(1235);
  EXPECT_EQ(a.squares, b.squares);
  EXPECT_TRUE(same_resources(a.resources, b.resources));
  EXPECT_TRUE(same_units(a.units, b.units));
  EXPECT_TRUE(same_squares(a.koth, b.koth));
  EXPECT_TRUE(same_squares(a.ctf, b.ctf));
  // Seed 1235 must change the squares, resources, units and flag spawns. The hill squares are
  // compared only between the two runs with seed 1234.
  EXPECT_NE(a.squares, c.squares);
  EXPECT_FALSE(same_resources(a.resources, c.resources));
  EXPECT_FALSE(same_units(a.units, c.units));
  EXPECT_FALSE(same_squares(a.ctf, c.ctf));
}
