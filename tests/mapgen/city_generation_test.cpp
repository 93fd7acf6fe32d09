/*
 * Generates whole maps through the builder and checks the cities, spawn points and hill squares
 * that come back. The usual path is parameters, then `generate`, which seeds, makes the map,
 * places the units on it and fetches the results into a plain `Generation` that the test inspects.
 * Two tests go round that path: the home mass test draws its own islands and asks only for owners,
 * and the progress test records the texts sent while units are placed. The databases must be
 * attached to the builder before a run and are detached after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "mapgen/land_masses.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

const int kCI = BasicId("CI").Value();
const int kCT = BasicId("CT").Value();

// Holds both databases and the builder. The builder gets raw pointers while the fixture keeps
// ownership, so the databases are declared first and outlive it: members are destroyed in reverse
// order.
class CityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0); }
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  // Seeding comes before the map and is not repeated for the units, so one seed decides both. The
  // units need the finished squares, and the results are fetched while the local grid still
  // exists.
  Generation generate(const MapParams& p, UnitParams& u, uint32_t seed_value) {
    Grid grid(p.width, p.height);
    seed(seed_value);
    make_map(builder, grid, p);
    make_units(builder, grid, p, u);
    return fetch_all(builder, grid);
  }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
};

// Neighbours by the always-wrapping rule that placement uses.
bool touching(const BuilderUnit& a, const BuilderUnit& b, int w, int h) {
  // The shorter way round the map counts. With w = 10, columns 0 and 9 differ by 9, and min(9, 10
  // - 9) = 1 makes them neighbours. Two cities on one square give 0 and 0, so they count as
  // touching too.
  int dx = std::abs(a.x - b.x);
  int dy = std::abs(a.y - b.y);
  dx = std::min(dx, w - dx);
  dy = std::min(dy, h - dy);
  return dx <= 1 && dy <= 1;
}

}  // namespace

// Over many seeds and sizes, from the smallest map the set-up accepts to the
// largest it offers: spacing, owners, capitals, records and regions.
TEST_F(CityTest, InvariantsOverSeedsAndSizes) {
  struct Case {
    int width, height;
    bool wrap_rows, wrap_columns;
    int players, each, cities;
    bool nearest;
    int water;
  };
  // Some cases ask for more than fits. Cities that may not touch on a wrapping 10 x 10 board each
  // use up four squares, so at most 25 fit where 40 are requested. That is why the test bounds the
  // city count from above instead of expecting it exactly.
  const Case cases[] = {
      {10, 10, true, true, 2, 2, 12, false, 40},      {10, 10, false, false, 8, 3, 40, false, 40},
      {10, 10, true, false, 16, 1, 30, true, 20},     {12, 10, false, true, 3, 4, 60, true, 60},
      {50, 50, true, true, 8, 4, 60, false, 40},      {50, 30, false, false, 5, 6, 50, true, 70},
      {100, 100, true, true, 8, 5, 150, false, 40},   {200, 200, false, false, 8, 6, 300, true, 40},
      {200, 200, true, true, 8, 8, 400, false, 95},   {10, 10, true, true, 4, 2, 30, false, 100},
  };
  // Maps 200 wide run with two seeds, the smaller ones with eight, which limits the time spent on
  // the pairwise city check.
  for (const Case& c : cases)
    for (uint32_t seed_value = 1; seed_value <= (c.width >= 200 ? 2u : 8u); ++seed_value) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " players " << c.players << " seed "
                                      << seed_value);
      MapParams p;
      p.width = c.width;
      p.height = c.height;
      p.wrap_rows = c.wrap_rows;
      p.wrap_columns = c.wrap_columns;
      p.water = c.water;
      p.masses_random = seed_value % 2 == 0;
      UnitParams u;
      u.cities = c.cities;
      u.base_efficiency = 80;
      u.efficiency_spread = 50;
      u.nearest_cities = c.nearest;
      u.seats = seats(c.players, c.each);
      // Seat 1 is excluded only when at least two other seats remain; the two-player case keeps
      // both seats in play.
      if (c.players > 2) u.seats[1].excluded = 1;
      u.important_cities = true;
      u.flags = true;
      u.spawn_count = 5;
      u.hill = true;
      u.hill_size = 9;
      const Generation g = generate(p, u, seed_value);

      ASSERT_FALSE(g.units.empty());
      ASSERT_LE(static_cast<int>(g.units.size()), c.cities);
      std::map<int, int> capitals, owned;
      std::set<std::pair<int, int>> city_squares;
      int important = 0;
      for (size_t i = 0; i < g.units.size(); ++i) {
        const BuilderUnit& a = g.units[i];
        ASSERT_TRUE(a.x >= 0 && a.x < c.width && a.y >= 0 && a.y < c.height);
        ASSERT_TRUE(a.type == kCI || a.type == kCT);
        ASSERT_EQ(a.level, 3);
        // A fresh city carries -1 in both fields, and an owner of -1 likewise means that nobody
        // holds it.
        ASSERT_EQ(a.reserved, -1);
        ASSERT_EQ(a.unit_id, -1);
        ASSERT_GE(a.owner, -1);
        ASSERT_LT(a.owner, c.players);
        if (c.players > 2) {
          ASSERT_NE(a.owner, 1) << "excluded seat got a city";
        }
        // 0xFFFF stands for no specialty. A "CT" city must therefore carry that value.
        if (a.specialty != 0xFFFF) {
          ASSERT_EQ(a.type, kCI);
        }
        if (a.capital) {
          ASSERT_GE(a.owner, 0);
          ++capitals[a.owner];
        }
        if (a.owner >= 0) ++owned[a.owner];
        important += a.important;
        city_squares.insert({a.x, a.y});
        // Starting at i + 1 visits each pair once and never compares a city with itself, which
        // `touching` would report as a neighbour.
        for (size_t j = i + 1; j < g.units.size(); ++j)
          ASSERT_FALSE(touching(a, g.units[j], c.width, c.height)) << "cities " << i << " and " << j;
      }
      // Only players who own a city are looked at, so a seat left without cities needs no capital.
      // The index operator yields 0 for an owner with no capital, and the comparison then fails.
      for (const auto& entry : owned) EXPECT_EQ(capitals[entry.first], 1) << "player " << entry.first;
      EXPECT_GE(important, 1);
      std::set<std::pair<int, int>> spawns;
      for (const BuilderSquare& s : g.ctf) {
        ASSERT_FALSE(city_squares.count({s.x, s.y}));
        // `insert` returns false in `second` when the square is already in the set, which exposes
        // a spawn point given out twice.
        ASSERT_TRUE(spawns.insert({s.x, s.y}).second) << "repeated spawn";
      }
      // The full number of spawns is expected even on the crowded 10 x 10 maps, and so is the full
      // hill below.
      EXPECT_EQ(g.ctf.size(), 5u);
      std::set<std::pair<int, int>> hill;
      for (const BuilderSquare& s : g.koth) {
        ASSERT_TRUE(s.x >= 0 && s.x < c.width && s.y >= 0 && s.y < c.height);
        ASSERT_TRUE(hill.insert({s.x, s.y}).second) << "repeated hill square";
      }
      EXPECT_EQ(g.koth.size(), 9u);
    }
}

TEST_F(CityTest, NothingPlacedWithoutCityTypesOrCities) {
  MapParams p;
  UnitParams u;
  u.seats = seats(2, 2);
  u.flags = u.hill = true;
  u.spawn_count = u.hill_size = 3;
  // Flags and hill stay switched on, so the empty lists show that spawns and hill squares depend
  // on there being cities.
  u.cities = 0;
  Generation g = generate(p, u, 1);
  EXPECT_TRUE(g.units.empty());
  EXPECT_TRUE(g.ctf.empty());
  EXPECT_TRUE(g.koth.empty());

  auto no_cities = make_unit_db(false);
  ASSERT_EQ(builder.SetDatabases(no_cities.get(), terrain.get()), 0);
  // With 20 cities requested again, the lack of city types in the second database is the only
  // reason left for an empty result.
  u.cities = 20;
  g = generate(p, u, 1);
  EXPECT_TRUE(g.units.empty());
  EXPECT_TRUE(g.ctf.empty());
  EXPECT_TRUE(g.koth.empty());
}

TEST_F(CityTest, NoPlayersLeavesEveryCityUnowned) {
  MapParams p;
  UnitParams u;
  u.cities = 25;
  // Capitals are requested although there are no seats: without an owner no city may become one.
  u.capitals = true;
  const Generation g = generate(p, u, 2);
  ASSERT_FALSE(g.units.empty());
  for (const BuilderUnit& c : g.units) {
    EXPECT_EQ(c.owner, -1);
    EXPECT_EQ(c.capital, 0);
  }
}

TEST_F(CityTest, CapitalsOffGivesNone) {
  MapParams p;
  UnitParams u;
  u.seats = seats(3, 3);
  u.capitals = false;
  const Generation g = generate(p, u, 3);
  int owned = 0;
  for (const BuilderUnit& c : g.units) {
    EXPECT_EQ(c.capital, 0);
    owned += c.owner >= 0;
  }
  // Three seats asking for three cities each give 9, so switching capitals off must not reduce
  // what the seats receive.
  EXPECT_EQ(owned, 9);
}

TEST_F(CityTest, EfficiencyAndSpecialtyRules) {
  struct Case {
    int base, spread, share;
    // The upper bound is one less than base plus spread: 100 with spread 40 gives 60 to 139. In
    // the last row 149 is 50 + 100 - 1, so a spread of 200 is expected to act like 100, and the
    // low end is raised to 1.
    int low, high;  // efficiency bounds of owner-less cities
    bool specialties;
  };
  const Case cases[] = {
      {100, 0, 100, 100, 100, true},  // no spread: exactly the base
      {100, 40, 1, 60, 139, false},   // a share of 1 never gives a specialty
      {-20, 0, 0, 1, 1, false},       // raised to 1
      {50, 200, 50, 1, 149, true},
  };
  for (const Case& c : cases) {
    MapParams p;
    UnitParams u;
    u.cities = 40;
    u.base_efficiency = c.base;
    u.efficiency_spread = c.spread;
    u.specialty_share = c.share;
    const Generation g = generate(p, u, 4);
    // Enough cities must exist for the specialty check below to mean something, since a share of
    // 50 has to show up at least once.
    ASSERT_GE(g.units.size(), 30u);
    bool any_specialty = false;
    for (const BuilderUnit& city : g.units) {
      ASSERT_GE(city.efficiency, c.low) << c.base << "/" << c.spread;
      ASSERT_LE(city.efficiency, c.high) << c.base << "/" << c.spread;
      if (city.specialty == 0xFFFF) continue;
      any_specialty = true;
      // Only "CI" produces anything.
      ASSERT_EQ(city.type, kCI);
      ASSERT_TRUE(city.specialty == BasicId("IN").Value() || city.specialty == BasicId("AR").Value());
    }
    EXPECT_EQ(any_specialty, c.specialties) << c.share;
  }
}

TEST_F(CityTest, StartCitiesGetFullEfficiencyAndNoSpecialty) {
  MapParams p;
  UnitParams u;
  u.cities = 40;
  u.base_efficiency = 60;
  u.efficiency_spread = 0;
  // A share of 100 would favour specialties everywhere, which makes their absence on capitals a
  // real exception.
  u.specialty_share = 100;
  u.seats = seats(4, 2);
  const Generation g = generate(p, u, 5);
  int capitals = 0;
  for (const BuilderUnit& c : g.units) {
    if (c.capital) {
      ++capitals;
      EXPECT_EQ(c.efficiency, 100);
      EXPECT_EQ(c.specialty, 0xFFFF);
    } else {
      // Each seat holds two cities but has one capital. The second one keeps the base of 60, exact
      // because the spread is 0.
      EXPECT_EQ(c.efficiency, 60);
    }
  }
  EXPECT_EQ(capitals, 4);
}

TEST_F(CityTest, ImportantCityCount) {
  struct Case {
    int count;
    int expected;  // -1: between 1 and the city count
  };
  // A count of 0 leaves the number to the builder, and 1000 exceeds the 20 cities, so both are
  // only held between 1 and the number placed.
  for (const Case& c : {Case{3, 3}, Case{0, -1}, Case{1000, -1}}) {
    MapParams p;
    UnitParams u;
    u.cities = 20;
    u.important_cities = true;
    u.important_count = c.count;
    const Generation g = generate(p, u, 6);
    int important = 0;
    for (const BuilderUnit& city : g.units) important += city.important;
    if (c.expected >= 0)
      EXPECT_EQ(important, c.expected);
    else
      EXPECT_TRUE(important >= 1 && important <= static_cast<int>(g.units.size())) << important;
  }
}

TEST(HomeCells, SideIsNeverZero) {
  struct Case {
    int width, height, players, side;
  };
  // The expected sides match the whole part of the square root of area per player: 2500 / 8 =
  // 312.5 gives 17. For 100 squares and 200 players that would be 0, and the side is raised to 1.
  for (const Case& c : {Case{50, 50, 8, 17}, Case{200, 200, 8, 70}, Case{10, 10, 3, 5}, Case{10, 10, 200, 1},
                        Case{3, 3, 9, 1}, Case{1, 1, 2, 1}})
    EXPECT_EQ(home_cell_side(c.width, c.height, c.players), c.side)
        << c.width << "x" << c.height << " players " << c.players;
}

// Two islands, one player on each: every player's cities lie on one island.
TEST(HomeMasses, EachPlayerStartsOnItsOwnMass) {
  auto terrain = make_terrain_db();
  auto units = make_unit_db();
  RandomMapBuilder builder;
  ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0);
  Grid grid(30, 12);
  for (int x = 2; x < 12; ++x)
    for (int y = 2; y < 10; ++y) grid.set(x, y, 'C');
  for (int x = 18; x < 28; ++x)
    for (int y = 2; y < 10; ++y) grid.set(x, y, 'C');
  std::vector<BuilderCity> cities;
  // Each island gets four cities, on columns 3 to 9 and 19 to 25. A seat wants three, so either
  // island can serve a whole seat by itself.
  for (int island = 0; island < 2; ++island)
    for (int k = 0; k < 4; ++k)
      cities.push_back(BuilderCity{100 + island * 4 + k, kCI, 3 + island * 16 + 2 * k, 3 + 2 * (k % 2), -1, 0, 0,
                                   {0, 0}, 70, 0xFFFF});
  for (uint32_t s = 1; s <= 20; ++s) {
    // Owners are written into the array passed in, so each seed starts from an unowned copy.
    std::vector<BuilderCity> copy = cities;
    std::vector<BuilderSeat> seat_list = seats(2, 3);
    seed(s);
    builder.AssignOwnersToCities(grid.cells(), 30, 12, 0, 0, static_cast<int>(copy.size()), 0, copy.data(), 1, 2,
                                 seat_list.data(), nullptr);
    std::map<int, std::set<int>> islands;
    std::map<int, int> counts;
    for (const BuilderCity& c : copy)
      if (c.owner >= 0) {
        // Column 15 lies in the water between the islands, so it tells them apart.
        islands[c.owner].insert(c.x < 15 ? 0 : 1);
        ++counts[c.owner];
      }
    ASSERT_EQ(counts[0], 3);
    ASSERT_EQ(counts[1], 3);
    ASSERT_EQ(islands[0].size(), 1u);
    ASSERT_EQ(islands[1].size(), 1u);
    ASSERT_NE(*islands[0].begin(), *islands[1].begin());
  }
  builder.SetDatabases(nullptr, nullptr);
}

TEST_F(CityTest, ProgressTexts) {
  MapParams p;
  UnitParams u;
  u.cities = 4;
  u.seats = seats(2, 1);
  Grid grid(50, 50);
  seed(9);
  make_map(builder, grid, p);
  BuildProgress block = ProgressLog::block();
  // The map was made without a progress block, and clearing the shared log here leaves only the
  // lines of unit placement.
  ProgressLog::lines().clear();
  make_units(builder, grid, p, u, &block);
  // Percentages run in thousandths: four cities report 0, 250, 500 and 750, and the three owner
  // steps reach 333, 667 and 1000.
  const std::vector<std::string> expected = {
      "title:Placing Units and Mines", "stage:", "sub:", "pct:0",
      "stage:Placing Cities", "pct:0", "sub:Determining City Types",
      "pct:0", "pct:250", "pct:500", "pct:750",
      "stage:Assigning Owners", "pct:0", "sub:Defining Land Masses",
      "stage:Assigning Owners", "pct:333", "sub:Refining Land Masses",
      "stage:Assigning Owners", "pct:667", "sub:Positioning Units",
      "stage:Clean Up", "pct:1000", "sub:"};
  std::vector<std::string> log = ProgressLog::lines();
  // Refused picks repeat the placement percent; keep one of each.
  log.erase(std::unique(log.begin(), log.end()), log.end());
  EXPECT_EQ(log, expected);
}
