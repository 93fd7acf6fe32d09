// The rules behind the cities: the walk off water, home masses in distinct cells,
// the nearest cities of a capital and the flood fill of the land masses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "mapgen/city_placement.h"
#include "mapgen/land_masses.h"
#include "settings/mt_random.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

const int kCI = BasicId("CI").Value();
const int kCT = BasicId("CT").Value();

bool is_water(uint16_t c) { return c == 'S' || c == 's'; }

BuildGrid grid_of(Grid& grid, bool wrap_rows, bool wrap_columns) {
  BuildGrid g;
  g.cells = grid.cells();
  g.width = grid.width();
  g.height = grid.height();
  g.wrap_rows = wrap_rows;
  g.wrap_columns = wrap_columns;
  return g;
}

CityEntry entry(int x, int y, int index, int efficiency = 50) {
  CityEntry e;
  e.loc = MapLoc(x, y);
  e.efficiency = efficiency;
  e.index = index;
  return e;
}

}  // namespace

// One city replayed draw by draw: the pick inside the frame, the direction draw
// (4 picks again), the walk in the direction's (dx, dy) that wraps whatever the
// flags, skips the frame and gives up after (W x H / 625) x 5 + 1 water squares.
TEST(CityWalk, EndsWhereTheDirectionAndBudgetLeadIt) {
  const int w = 60, h = 45;
  Grid grid(w, h, 'S');
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        grid.set(x, y, 'E');
      else if ((x * 7 + y * 13) % 29 == 0)
        grid.set(x, y, 'C');
    }
  const BuildGrid g = grid_of(grid, false, false);
  auto units = make_unit_db();
  std::vector<UnitType*> types;
  units->list_city_types(types);
  CitySettings cs;
  cs.cities = 1;
  const int dxs[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
  const int dys[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
  int on_water = 0, walked = 0;
  for (uint32_t s = 1; s <= 60; ++s) {
    MersenneTwister twin;
    twin.seed(s);
    auto random = [&](int n) { return static_cast<int>(twin.next() % static_cast<uint32_t>(n)); };
    int x, y;
    while (true) {
      x = random(w - 2) + 1;
      y = random(h - 2) + 1;
      if (!is_water(grid.at(x, y))) break;
      const int d = random(9);
      if (d == 4) continue;
      ++walked;
      int budget = (w * h / 625) * 5 + 1;
      while (true) {
        x = (x + dxs[d] + w) % w;
        y = (y + dys[d] + h) % h;
        const uint16_t c = grid.at(x, y);
        if (is_water(c)) {
          if (--budget == 0) break;
        } else if (c != 'E') {
          break;
        }
      }
      break;
    }
    std::vector<BuilderUnit> cities;
    seed(s);
    place_cities(g, cs, types, ProgressReporter(nullptr), cities);
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].x, x) << "seed " << s;
    EXPECT_EQ(cities[0].y, y) << "seed " << s;
    on_water += is_water(grid.at(x, y));
  }
  // Both endings of the walk occur.
  EXPECT_GT(walked, 20);
  EXPECT_GT(on_water, 0);
  EXPECT_LT(on_water, walked);
}

class CityRules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0); }
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
};

// On a map with land the walk brings nearly every city ashore, and the types are
// drawn from all city types.
TEST_F(CityRules, CitiesStandAshoreWithEveryCityType) {
  for (uint32_t s = 1; s <= 5; ++s) {
    MapParams p;
    p.width = p.height = 50;
    p.water = 50;
    UnitParams u;
    u.cities = 40;
    u.seats = seats(2, 2);
    Grid grid(50, 50);
    seed(s);
    make_map(builder, grid, p);
    make_units(builder, grid, p, u);
    const Generation g = fetch_all(builder, grid);
    ASSERT_EQ(g.units.size(), 40u);
    int ci = 0, ct = 0, wet = 0;
    for (const BuilderUnit& c : g.units) {
      ci += c.type == kCI;
      ct += c.type == kCT;
      wet += is_water(grid.at(c.x, c.y));
    }
    EXPECT_GE(ci, 8) << s;
    EXPECT_GE(ct, 8) << s;
    EXPECT_LE(wet, 4) << s;
  }
}

// A second call replaces the first one's results instead of adding to them.
TEST_F(CityRules, MakingUnitsTwiceGivesTheCountsOfOnce) {
  MapParams p;
  p.width = p.height = 40;
  UnitParams u;
  u.cities = 20;
  u.seats = seats(2, 2);
  u.flags = true;
  u.spawn_count = 3;
  u.hill = true;
  u.hill_size = 4;
  Grid grid(40, 40);
  seed(8);
  make_map(builder, grid, p);
  make_units(builder, grid, p, u);
  const Generation once = fetch_all(builder, grid);
  make_units(builder, grid, p, u);
  const Generation twice = fetch_all(builder, grid);
  EXPECT_EQ(once.units.size(), 20u);
  EXPECT_EQ(twice.units.size(), once.units.size());
  EXPECT_EQ(once.ctf.size(), 3u);
  EXPECT_EQ(twice.ctf.size(), once.ctf.size());
  ASSERT_FALSE(once.koth.empty());
  EXPECT_EQ(twice.koth.size(), once.koth.size());
  EXPECT_EQ(twice.resources.size(), once.resources.size());
}

// 40 x 20 with two players: cells of side 20, the left and the right half. Two
// masses in each half: the two home masses always lie in different halves.
TEST(HomeMassRules, ChosenMassesTakeDistinctCells) {
  Grid grid(40, 20);
  const BuildGrid g = grid_of(grid, false, false);
  const std::vector<BuilderSeat> seat_list = seats(2, 2);
  for (uint32_t s = 1; s <= 40; ++s) {
    LandMassTable masses;
    // Sorted by their distance from the centre (20, 10): both left masses come
    // first, then both right ones, so that neighbours in the order share a cell.
    const int xs[4] = {15, 12, 30, 35};
    for (int i = 0; i < 4; ++i) {
      LandMass& m = masses[2 + i];
      m.number = 2 + i;
      m.cities = {entry(xs[i], 4, 2 * i), entry(xs[i] + 2, 12, 2 * i + 1)};
    }
    seed(s);
    const std::vector<LandMass*> chosen = choose_home_masses(masses, 2, seat_list.data(), g);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_LT(chosen[0]->number, chosen[1]->number);
    const bool first_left = chosen[0]->cities[0].loc.x < 20;
    const bool second_left = chosen[1]->cities[0].loc.x < 20;
    EXPECT_NE(first_left, second_left) << "seed " << s;
  }
}

// Seats asking for 1 and 4 cities: a mass of 2 cities can never be a home mass.
TEST(HomeMassRules, MassesWithFewerCitiesThanTheLargestSeatAreNoCandidates) {
  Grid grid(40, 20);
  const BuildGrid g = grid_of(grid, false, false);
  std::vector<BuilderSeat> seat_list = seats(2, 1);
  seat_list[1].city_count = 4;
  for (uint32_t s = 1; s <= 40; ++s) {
    LandMassTable masses;
    auto add = [&](int number, int x, int count) {
      LandMass& m = masses[number];
      m.number = number;
      for (int k = 0; k < count; ++k) m.cities.push_back(entry(x, 2 + 3 * k, number * 10 + k));
    };
    add(2, 3, 2);   // left, too small
    add(3, 8, 4);   // left
    add(4, 30, 5);  // right
    add(5, 25, 2);  // right, too small
    seed(s);
    const std::vector<LandMass*> chosen = choose_home_masses(masses, 2, seat_list.data(), g);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]->number, 3) << "seed " << s;
    EXPECT_EQ(chosen[1]->number, 4) << "seed " << s;
  }
}

// One island per player, five cities on a row at gaps 1, 2, 4 and 8, so that every
// city has distinct distances to the others: each owner holds its capital and the
// two cities nearest to it.
TEST_F(CityRules, NearestCitiesSurroundTheCapital) {
  const int w = 60, h = 10;
  Grid grid(w, h);
  for (int x = 2; x <= 21; ++x)
    for (int y = 3; y <= 6; ++y) grid.set(x, y, 'C');
  for (int x = 30; x <= 49; ++x)
    for (int y = 3; y <= 6; ++y) grid.set(x, y, 'C');
  const int offsets[5] = {0, 1, 3, 7, 15};
  std::vector<BuilderCity> cities;
  for (int island = 0; island < 2; ++island)
    for (int k = 0; k < 5; ++k)
      cities.push_back(BuilderCity{k, kCI, 3 + 28 * island + offsets[k], 4, -1, 0, 0, {0, 0}, 60, 0xFFFF});
  for (uint32_t s = 1; s <= 30; ++s) {
    std::vector<BuilderCity> copy = cities;
    std::vector<BuilderSeat> seat_list = seats(2, 3);
    seed(s);
    builder.AssignOwnersToCities(grid.cells(), w, h, 0, 0, static_cast<int>(copy.size()), 1, copy.data(), 1, 2,
                                 seat_list.data(), nullptr);
    for (int owner = 0; owner < 2; ++owner) {
      std::vector<const BuilderCity*> owned;
      const BuilderCity* capital = nullptr;
      for (const BuilderCity& c : copy)
        if (c.owner == owner) {
          owned.push_back(&c);
          if (c.capital) capital = &c;
        }
      ASSERT_EQ(owned.size(), 3u) << "seed " << s;
      ASSERT_NE(capital, nullptr) << "seed " << s;
      std::vector<int> distances;
      for (const BuilderCity& c : copy)
        if ((c.x < 25) == (capital->x < 25)) distances.push_back(std::abs(c.x - capital->x));
      std::sort(distances.begin(), distances.end());
      for (const BuilderCity* c : owned)
        EXPECT_LE(std::abs(c->x - capital->x), distances[2]) << "seed " << s << " owner " << owner;
    }
  }
}

// Flood fill over the eight neighbours with the map's wrap rules; a city on water
// counts as land and joins the land it touches.
TEST(LandMassRules, FloodFillJoinsCornersCitiesOnWaterAndWrappedEdges) {
  auto terrain = make_terrain_db();
  const TerrainKinds kinds(terrain.get());
  {
    Grid grid(12, 12);
    for (int x = 1; x <= 2; ++x)
      for (int y = 1; y <= 2; ++y) grid.set(x, y, 'C');
    for (int x = 3; x <= 4; ++x)
      for (int y = 3; y <= 4; ++y) grid.set(x, y, 'C');  // touches the first block at a corner only
    for (int x = 8; x <= 9; ++x)
      for (int y = 8; y <= 9; ++y) grid.set(x, y, 'M');
    grid.set(10, 8, 's');  // reached from the island, after the scan started it
    const std::vector<CityEntry> cities = {entry(1, 1, 0), entry(4, 4, 1), entry(10, 8, 2), entry(9, 9, 3),
                                           entry(6, 1, 4)};
    const LandMassTable masses = define_land_masses(grid_of(grid, false, false), kinds, cities);
    ASSERT_EQ(masses.size(), 3u);
    std::map<int, std::set<int>> by_mass;
    std::map<int, int> squares;
    for (const auto& [number, mass] : masses) {
      squares[number] = mass.square_count;
      for (const CityEntry& c : mass.cities) by_mass[number].insert(c.index);
    }
    // Numbered in scan order (x + W y): the corner blocks first, then the lone
    // city on open water at (6, 1), then the island with its shore city.
    EXPECT_EQ(by_mass[2], (std::set<int>{0, 1}));
    EXPECT_EQ(squares[2], 8);
    EXPECT_EQ(by_mass[3], (std::set<int>{4}));
    EXPECT_EQ(squares[3], 1);
    EXPECT_EQ(by_mass[4], (std::set<int>{2, 3}));
    EXPECT_EQ(squares[4], 5);
  }
  struct Case {
    bool wrap_rows, wrap_columns;
    size_t masses;
  };
  for (const Case& c : {Case{false, false, 4}, Case{false, true, 2}, Case{true, false, 2}, Case{true, true, 1}}) {
    // Four blocks at the four corners of the map.
    Grid grid(10, 8);
    for (int x : {0, 1, 8, 9})
      for (int y : {0, 1, 6, 7}) grid.set(x, y, 'C');
    const LandMassTable masses = define_land_masses(grid_of(grid, c.wrap_rows, c.wrap_columns), kinds, {});
    EXPECT_EQ(masses.size(), c.masses) << c.wrap_rows << c.wrap_columns;
  }
}
