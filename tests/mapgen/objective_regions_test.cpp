/*
 * Checks the placement of king-of-the-hill regions and capture-the-flag spawns against exact
 * square counts. A Grid is lent to the placer as a BuildGrid, the generator is seeded just before
 * the call so that a failure can be repeated, and the returned squares are tested for being
 * distinct and in bounds.
 */
#include <gtest/gtest.h>

#include <set>

#include "mapgen/objective_regions.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

// The result borrows the column pointers of g, so g has to outlive it.
BuildGrid grid_of(Grid& g, bool wrap_rows, bool wrap_columns) {
  BuildGrid b;
  b.cells = g.cells();
  b.width = g.width();
  b.height = g.height();
  b.wrap_rows = wrap_rows;
  b.wrap_columns = wrap_columns;
  return b;
}

}  // namespace

// The region: as many distinct squares as asked (the centre at least), ring by
// ring around the centre, never more than the map holds.
TEST(KingOfTheHill, DistinctSquaresAsManyAsAsked) {
  struct Case {
    int width, height;
    bool wrap;
    int size;
    size_t expected;
    int max_ring;
  };
  // Without wrapping, a centre at (1,1) reaches 4 x 4 = 16 squares by ring 2 and 5 x 5 = 25 by
  // ring 3, hence ring 3 for 24 squares.
  const Case cases[] = {
      {20, 20, true, 0, 1, 0},     {20, 20, true, 1, 1, 0},    {20, 20, false, 8, 8, 1},
      {20, 20, true, 9, 9, 1},     {20, 20, false, 24, 24, 3}, {10, 10, true, 60, 60, 5},
      {10, 10, true, 1000, 100, 5}, {10, 10, false, 1000, 100, 9},
  };
  for (const Case& c : cases)
    for (uint32_t s = 1; s <= 10; ++s) {
      Grid g(c.width, c.height);
      std::vector<BuilderSquare> region;
      seed(s);
      place_koth_region(grid_of(g, c.wrap, c.wrap), c.size, region);
      SCOPED_TRACE(testing::Message() << "size " << c.size << " seed " << s);
      ASSERT_EQ(region.size(), c.expected);
      std::set<std::pair<int, int>> seen;
      const BuilderSquare centre = region[0];
      for (const BuilderSquare& sq : region) {
        ASSERT_TRUE(sq.x >= 0 && sq.x < c.width && sq.y >= 0 && sq.y < c.height);
        ASSERT_TRUE(seen.insert({sq.x, sq.y}).second);
        int dx = std::abs(sq.x - centre.x), dy = std::abs(sq.y - centre.y);
        if (c.wrap) {
          // On a wrapped width of 20, columns 0 and 19 are min(19, 20 - 19) = 1 apart.
          dx = std::min(dx, c.width - dx);
          dy = std::min(dy, c.height - dy);
        }
        ASSERT_LE(std::max(dx, dy), c.max_ring);
      }
    }
}

TEST(CaptureTheFlag, SpawnsAreDistinctAndAvoidCities) {
  Grid g(12, 12);
  std::vector<BuilderUnit> cities;
  for (int k = 0; k < 6; ++k) {
    BuilderUnit u{};
    // Cities take x = 1, 3, 5, 7, 9 and 11. The last lies on the frame, so 100 - 5 = 95 inner
    // squares stay free, and 144 - 6 = 138 when the map wraps.
    u.x = 1 + 2 * k;
    u.y = 5;
    cities.push_back(u);
  }
  struct Case {
    bool wrap;
    int asked;
    size_t expected;
  };
  // A framed 12 x 12 map has 100 inner squares, 6 of them cities.
  for (const Case& c : {Case{true, 20, 20}, Case{false, 20, 20}, Case{false, 500, 95}, Case{true, 500, 138}}) {
    std::vector<BuilderSquare> spawns;
    seed(12);
    place_ctf_spawns(grid_of(g, c.wrap, c.wrap), cities, c.asked, spawns);
    ASSERT_EQ(spawns.size(), c.expected) << c.asked;
    std::set<std::pair<int, int>> seen;
    for (const BuilderSquare& s : spawns) {
      ASSERT_TRUE(seen.insert({s.x, s.y}).second);
      ASSERT_FALSE(s.y == 5 && s.x % 2 == 1 && s.x <= 11);
      if (!c.wrap) {
        ASSERT_TRUE(s.x >= 1 && s.x <= 10 && s.y >= 1 && s.y <= 10);
      }
    }
  }
}
