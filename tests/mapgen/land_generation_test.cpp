/*
 * Makes maps without units and checks the squares, the resources and the progress log. Each map
 * test fills in parameters, seeds, calls `make_map` and then reads the letters straight from the
 * grid, which the builder writes in place; resources are fetched from the builder afterwards. Most
 * expectations are rules that hold for any seed, such as where the frame lies or how deep a
 * climate band may reach, so they survive a change in the order of random draws better than fixed
 * maps would.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mapgen/land_generation.h"
#include "mapgen/terrain_letters.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

// Whatever is not open water, shore water or frame counts as land, so an unknown letter would too;
// the tests check for known letters separately.
bool is_land_letter(uint16_t c) { return c != 'S' && c != 's' && c != 'E'; }

// The builder only borrows the databases, which are declared before it so that they are destroyed
// after it.
class LandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0); }
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
};

struct Shape {
  int width, height;
  bool wrap_rows, wrap_columns;
};

// The shapes cover all four wrap combinations, with unequal sides among them so that a mix-up of
// width and height shows.
const Shape kShapes[] = {{10, 10, true, true},  {10, 10, false, false}, {13, 10, true, false},
                         {10, 17, false, true}, {64, 40, true, true},   {200, 200, false, false}};

}  // namespace

TEST_F(LandTest, WaterHundredGivesOnlySeaAndTheFrame) {
  for (const Shape& s : kShapes) {
    MapParams p;
    p.width = s.width;
    p.height = s.height;
    p.wrap_rows = s.wrap_rows;
    p.wrap_columns = s.wrap_columns;
    p.water = 100;
    p.make_resources = false;
    // The grid starts full of land, so a square that the builder fails to overwrite stands out as
    // 'C'.
    Grid grid(s.width, s.height, 'C');
    seed(5);
    make_map(builder, grid, p);
    for (int x = 0; x < s.width; ++x)
      for (int y = 0; y < s.height; ++y) {
        // Row wrapping governs the top and bottom edges, column wrapping the left and right ones.
        // An axis that wraps has no frame.
        const bool frame = (!s.wrap_rows && (y == 0 || y == s.height - 1)) ||
                           (!s.wrap_columns && (x == 0 || x == s.width - 1));
        ASSERT_EQ(grid.at(x, y), frame ? 'E' : 'S') << s.width << "x" << s.height << " at " << x << "," << y;
      }
  }
}

// Over many seeds and shapes: known letters only, the frame exactly where an axis
// does not wrap, no open water touching land (shore marks wrap on both axes), no
// more land than the target, and resources inside the frame.
TEST_F(LandTest, InvariantsOverSeedsAndShapes) {
  const std::set<uint16_t> letters = {'S', 's', 'C', 'K', 'M', 'h', 'N', 'D', 'f', 'P', 'r', 'E'};
  for (const Shape& s : kShapes)
    for (uint32_t seed_value = 1; seed_value <= 6; ++seed_value) {
      MapParams p;
      p.width = s.width;
      p.height = s.height;
      p.wrap_rows = s.wrap_rows;
      p.wrap_columns = s.wrap_columns;
      // Even seeds draw the water share at random, so the land limit below can be checked for odd
      // seeds only.
      p.water_random = seed_value % 2 == 0;
      p.water = 30;
      p.relief_random = p.heat_random = p.wetness_random = p.masses_random = true;
      p.resources_random = seed_value % 3 == 0;
      Grid grid(s.width, s.height);
      seed(seed_value);
      make_map(builder, grid, p);
      const Generation g = fetch_all(builder, grid);
      SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " seed " << seed_value);
      long long land = 0;
      for (int x = 0; x < s.width; ++x)
        for (int y = 0; y < s.height; ++y) {
          const uint16_t c = grid.at(x, y);
          ASSERT_TRUE(letters.count(c)) << c;
          const bool frame = (!s.wrap_rows && (y == 0 || y == s.height - 1)) ||
                             (!s.wrap_columns && (x == 0 || x == s.width - 1));
          ASSERT_EQ(c == 'E', frame) << x << "," << y;
          if (is_land_letter(c)) ++land;
          if (c != 'S') continue;
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
              // Adding the width keeps the value from going negative before the remainder is
              // taken: column 0 with dx = -1 on width 10 gives 9. Neighbours wrap even on maps
              // that do not, where the frame letter does not count as land.
              const int nx = (x + dx + s.width) % s.width;
              const int ny = (y + dy + s.height) % s.height;
              ASSERT_FALSE(is_land_letter(grid.at(nx, ny))) << "open water at " << x << "," << y;
            }
        }
      if (!p.water_random) {
        // With 30 % water the land may reach 70 %: on 13 x 10 that is 9100 / 100 = 91 squares.
        EXPECT_LE(land, 70LL * s.width * s.height / 100);
      }
      for (const BuilderResource& r : g.resources) {
        ASSERT_GE(r.value, 150);
        ASSERT_LE(r.value, 250);
        // On an axis that does not wrap, the first and last positions are frame and must hold no
        // resource.
        ASSERT_TRUE(s.wrap_columns ? r.x >= 0 && r.x < s.width : r.x >= 1 && r.x < s.width - 1);
        ASSERT_TRUE(s.wrap_rows ? r.y >= 0 && r.y < s.height : r.y >= 1 && r.y < s.height - 1);
      }
    }
}

TEST(LandMassCount, FollowsTheRule) {
  struct Case {
    int masses;
    int expected;
  };
  // The numbers follow 2 * masses + 7, so 50 gives 107 and the result is always odd.
  for (const Case& c : {Case{0, 7}, Case{1, 9}, Case{50, 107}, Case{100, 207}}) {
    LandSettings s;
    s.masses = c.masses;
    EXPECT_EQ(land_mass_count(s), c.expected) << c.masses;
  }
  LandSettings random;
  random.masses_random = true;
  seed(99);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int m = land_mass_count(random);
    ASSERT_EQ(m % 2, 1);
    // The random range of 9 to 207 corresponds to settings 1 to 100; the 7 of setting 0 is never
    // drawn.
    ASSERT_GE(m, 9);
    ASSERT_LE(m, 207);
    seen.insert(m);
  }
  // There are 100 possible odd values, and 2000 draws should reach more than 90 of them, which
  // rules out a draw stuck in part of the range.
  EXPECT_GT(seen.size(), 90u);
}

// The cold bands reach no deeper than 30 % of the height less the hot band's half
// width, and the hot band stays within its rows.
TEST_F(LandTest, BandsStayInTheirRows) {
  struct Case {
    int heat, wetness;
  };
  for (const Case& c : {Case{0, 100}, Case{0, 0}, Case{50, 50}, Case{100, 0}, Case{100, 100}})
    for (uint32_t seed_value = 1; seed_value <= 3; ++seed_value) {
      MapParams p;
      p.width = 80;
      p.height = 60;
      // No water and no relief leave as much flat land as possible for the bands to show on.
      p.water = 0;
      p.heat = c.heat;
      p.wetness = c.wetness;
      p.relief = 0;
      p.make_resources = false;
      Grid grid(80, 60);
      seed(seed_value);
      make_map(builder, grid, p);
      // At heat 50 the half width is 50 * 60 / 500 = 6 and the cold depth 12 + 6 - 6 = 12: cold in
      // rows 0 to 11 and 48 to 59, hot in rows 24 to 35. At heat 0 the cold depth grows to 18 and
      // the hot band has no rows.
      const int band = c.heat * 60 / 500;
      const int depth = 60 * 20 / 100 + 60 * 10 / 100 - band;
      int hot = 0, cold = 0;
      for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 60; ++y) {
          if (grid.at(x, y) == 'N') {
            ++cold;
            ASSERT_TRUE(y < depth || y >= 60 - depth) << "heat " << c.heat << " row " << y;
          }
          if (grid.at(x, y) == 'D') {
            ++hot;
            ASSERT_TRUE(y >= 30 - band && y < 30 + band) << "heat " << c.heat << " row " << y;
          }
        }
      if (c.heat == 0) {
        EXPECT_EQ(hot, 0);
      }
      if (c.heat >= 50) {
        EXPECT_GT(hot, 0);
      }
      // Cold terrain must appear in every case, even at heat 100, where only the outer 6 rows on
      // each side remain.
      EXPECT_GT(cold, 0);
    }
}

TEST_F(LandTest, ReliefDecidesWhichRaisedLettersAppear) {
  struct Case {
    int relief;
    bool core, middle, outer;
  };
  // K needs relief 12 or more, M 3, h 2.
  for (const Case& c : {Case{0, false, false, false}, Case{2, false, false, true}, Case{11, false, true, true},
                        Case{55, true, true, true}, Case{99, true, true, true}}) {
    MapParams p;
    p.width = p.height = 60;
    p.water = 20;
    p.relief = c.relief;
    p.wetness = 0;
    p.make_resources = false;
    Grid grid(60, 60);
    seed(21);
    make_map(builder, grid, p);
    // Only the presence of a letter matters, so the squares are reduced to a set. Relief 2 and 11
    // lie one below the thresholds for M and K.
    std::set<uint16_t> present;
    for (uint16_t v : grid.squares()) present.insert(v);
    EXPECT_EQ(present.count('K') == 1, c.core) << c.relief;
    EXPECT_EQ(present.count('M') == 1, c.middle) << c.relief;
    EXPECT_EQ(present.count('h') == 1, c.outer) << c.relief;
  }
}

TEST_F(LandTest, ResourceCountAndValues) {
  struct Case {
    int resources;
    bool random;
  };
  for (const Case& c : {Case{0, false}, Case{50, false}, Case{100, false}, Case{0, true}}) {
    MapParams p;
    p.width = 70;
    p.height = 50;
    p.resources = c.resources;
    p.resources_random = c.random;
    Grid grid(70, 50);
    seed(8);
    make_map(builder, grid, p);
    const Generation g = fetch_all(builder, grid);
    if (!c.random) {
      // The area gives exactly 3500 / 70 = 50, so settings of 50 and 100 must yield 25 and 50
      // resources, with values 200 and 250.
      EXPECT_EQ(static_cast<int>(g.resources.size()), 70 * 50 / 70 * c.resources / 100);
      for (const BuilderResource& r : g.resources) ASSERT_EQ(r.value, c.resources + 150);
    } else {
      std::set<int> values;
      for (const BuilderResource& r : g.resources) values.insert(r.value);
      // A random setting is drawn per resource and not once per map, so different values must
      // occur.
      EXPECT_GT(values.size(), 1u);
    }
  }
  MapParams none;
  none.make_resources = false;
  Grid grid(50, 50);
  make_map(builder, grid, none);
  // The builder still held the resources of the last case, so 0 also shows that a new map discards
  // old ones.
  EXPECT_EQ(builder.NumberOfResources(), 0);
}

TEST_F(LandTest, ProgressTextsAndLandSteps) {
  // 100 x 100 with no water: a land target of 10000, so both land phases count in
  // steps of 10 up to 1000.
  MapParams p;
  p.width = p.height = 100;
  p.water = 0;
  BuildProgress block = ProgressLog::block();
  ProgressLog::lines().clear();
  Grid grid(100, 100);
  seed(4);
  make_map(builder, grid, p, &block);
  // This refers to the shared log itself, so nothing may clear it before the checks are done.
  const std::vector<std::string>& log = ProgressLog::lines();
  const std::vector<std::string> opening = {"title:Making A Map With the World Builder", "stage:Building Land",
                                            "pct:0", "sub:Determining Terrain Types", "pct:0",
                                            "stage:Terrain Building", "sub:Building Land Masses"};
  ASSERT_GE(log.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + opening.size()), opening);
  // Phase 4: exactly the counter 1 .. 1000, then the fill phase opens.
  for (int i = 1; i <= 1000; ++i) ASSERT_EQ(log[opening.size() + i - 1], "pct:" + std::to_string(i));
  // The opening has 7 lines, so the counter fills entries 7 to 1006 and the reset follows at 1007.
  EXPECT_EQ(log[opening.size() + 1000], "pct:0");
  EXPECT_EQ(log[opening.size() + 1001], "sub:Filling Land Masses");

  std::vector<std::string> subs;
  for (const std::string& line : log)
    if (line.rfind("sub:", 0) == 0) subs.push_back(line);
  const std::vector<std::string> expected_subs = {"sub:Determining Terrain Types", "sub:Building Land Masses",
                                                  "sub:Filling Land Masses", "sub:Elevated Terrain",
                                                  "sub:Hot and Cold Terrain", "sub:Resources...."};
  // Comparing the complete list fixes the order of the phases and shows that none is announced
  // twice.
  EXPECT_EQ(subs, expected_subs);
  for (const std::string& line : log)
    if (line.rfind("pct:", 0) == 0) {
      // The first four characters are the "pct:" mark, and the rest is the number in thousandths.
      const int v = std::stoi(line.substr(4));
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 1000);
    }
}
