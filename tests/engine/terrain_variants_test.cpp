#include "engine/terrain_variants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/screen_services.h"
#include "engine/world_builder_bridge.h"
#include "mapgen/builder_records.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

// Icon bases far apart, so a picture's offset inside its run is plain to read.
constexpr int kSea = 100, kShallow = 200, kLand = 300, kForest = 400, kRiver = 500, kOther = 600, kEdge = 700,
              kOdd = 800;

class TerrainVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    unload_world_builder();
    auto add = [&](char id, int32_t type, int base, int count, std::vector<uint16_t> sisters = {}) {
      const char name[2] = {id, 0};
      m_db.add_category(new TerrainCategory(static_cast<uint16_t>(id), type, base, count, name, "", sisters,
                                            "t.bmp", 0, 0, 0));
    };
    add('S', TCT_WATER, kSea, 32);
    add('s', TCT_SHALLOW, kShallow, 32);
    add('L', TCT_LAND, kLand, 32, {'F'});
    add('F', TCT_LAND, kForest, 32);
    add('R', TCT_RIVER, kRiver, 32);
    add('O', TCT_OTHER, kOther, 3);
    add('E', TCT_EDGE, kEdge, 30);
    add('X', 7, kOdd, 1);  // a type the rule does not know
    // With nothing loaded the bridge refuses, but keeps the database as the current one.
    wb_set_databases(nullptr, &m_db);
    reset_edge_choice();
    seed(77);
  }
  void TearDown() override {
    wb_reset_current_terrain_db();
    reset_edge_choice();
    set_screen_services(nullptr);
  }

  static void seed(uint32_t value) {
    mt_seed_from_time2();  // marks the generator seeded, so no draw reseeds it
    mt_seed2(value);
  }

  // rows[y][x] is the letter of square (x, y).
  static TerrainGrid grid_of(const std::vector<std::string>& rows) {
    TerrainGrid grid(rows[0].size(), std::vector<uint16_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) grid[x][y] = static_cast<uint16_t>(rows[y][x]);
    return grid;
  }
  static bool pretty(TerrainGrid& grid, bool wrap_vertical, bool wrap_horizontal,
                     BuildProgress* progress = nullptr) {
    return make_map_pretty(grid, static_cast<int32_t>(grid.size()), static_cast<int32_t>(grid[0].size()),
                           wrap_vertical, wrap_horizontal, progress);
  }

  uint16_t id_of(uint16_t picture) const {
    const TerrainCategory* c = m_db.category_of_terrain(picture);
    return c ? c->id : 0;
  }
  // The picture's offset inside its category's run.
  int offset_of(uint16_t picture) const {
    const TerrainCategory* c = m_db.category_of_terrain(picture);
    return c ? picture - c->icon_base : -1;
  }
  // The neighbour mask of a picture of a water or land run (the offset without r).
  int mask_of(uint16_t picture) const { return offset_of(picture) & ~1; }

  TerrDB m_db;
};

TEST_F(TerrainVariants, AnIslandInOpenSeaFacesEverySeaNeighbour) {
  TerrainGrid grid = grid_of({"SSSSS", "SSSSS", "SSLSS", "SSSSS", "SSSSS"});
  ASSERT_TRUE(pretty(grid, true, true));
  EXPECT_EQ(id_of(grid[2][2]), 'L');
  EXPECT_EQ(mask_of(grid[2][2]), 0);
  EXPECT_LE(offset_of(grid[2][2]), 1);
  // Each sea square beside it has land on the side that faces it.
  EXPECT_EQ(mask_of(grid[2][1]), 8);   // land below
  EXPECT_EQ(mask_of(grid[3][2]), 16);  // land on the left
  EXPECT_EQ(mask_of(grid[2][3]), 2);   // land above
  EXPECT_EQ(mask_of(grid[1][2]), 4);   // land on the right
  // The map wraps both ways, so the sea squares at the borders see sea all round.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) {
      if (std::abs(x - 2) + std::abs(y - 2) <= 1) continue;
      EXPECT_EQ(id_of(grid[x][y]), 'S');
      EXPECT_EQ(mask_of(grid[x][y]), 0) << x << "," << y;
    }
}

TEST_F(TerrainVariants, WaterCountsSeaShallowAndEdgeAsWaterAndAMissingSquareAsLand) {
  // No horizontal wrap: column 0 has no left neighbour, column 2 no right one.
  TerrainGrid grid = grid_of({"SsS", "SES", "SSR"});
  ASSERT_TRUE(pretty(grid, true, false));
  const struct {
    int x, y, mask;
  } cases[] = {
      {0, 0, 16},  // left missing; the edge square and shallow water count as water
      {0, 1, 16},
      {0, 2, 16},
      {2, 0, 2 + 4},  // the river above, across the wrapping rows
      {2, 1, 4 + 8},  // the river below
      {1, 0, 0},      // shallow water: sea, the edge square and sea (wrapped) around it
  };
  for (const auto& c : cases) EXPECT_EQ(mask_of(grid[c.x][c.y]), c.mask) << c.x << "," << c.y;

  // Without any wrap the top-left square misses its upper and left neighbours.
  TerrainGrid closed = grid_of({"SS", "SS"});
  ASSERT_TRUE(pretty(closed, false, false));
  EXPECT_EQ(mask_of(closed[0][0]), 2 + 16);
  EXPECT_EQ(mask_of(closed[1][1]), 4 + 8);
}

TEST_F(TerrainVariants, LandJoinsItsOwnKindAndItsSisters) {
  // L lists F as its sister, F lists nobody; rivers join rivers only.
  TerrainGrid grid = grid_of({"SSSSSSS", "SLFSLLS", "SRRSRLS", "SSSSSSS"});
  ASSERT_TRUE(pretty(grid, false, false));
  EXPECT_EQ(mask_of(grid[1][1]), 4);  // L beside its sister F, exactly as beside another L ...
  EXPECT_EQ(mask_of(grid[4][1]), 4);  // ... here
  EXPECT_EQ(mask_of(grid[2][1]), 0);  // F does not join L: L is not its sister
  EXPECT_EQ(mask_of(grid[1][2]), 4);  // river beside river
  EXPECT_EQ(mask_of(grid[2][2]), 16);
  EXPECT_EQ(mask_of(grid[4][2]), 0);  // river beside land and below land: no join
  EXPECT_EQ(mask_of(grid[5][1]), 8 + 16);
  EXPECT_EQ(mask_of(grid[5][2]), 2);  // L beside a river joins only the L above it

  // A missing square joins only a category that lists 0xFFFF.
  m_db.find_category('F')->sisters.push_back(0xFFFF);
  TerrainGrid corner = grid_of({"FS", "SL"});
  ASSERT_TRUE(pretty(corner, false, false));
  EXPECT_EQ(mask_of(corner[0][0]), 2 + 16);
  EXPECT_EQ(mask_of(corner[1][1]), 0);
}

TEST_F(TerrainVariants, AClosedMapGivesEveryEdgeSquareOnePictureUntilTheChoiceIsReset) {
  TerrainGrid first = grid_of({"EEEE", "ESSE", "EEEE"});
  ASSERT_TRUE(pretty(first, false, false));
  const int choice = edge_choice();
  ASSERT_TRUE(choice == 0 || choice == 1);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y)
      if (x == 0 || x == 3 || y != 1) {
        EXPECT_EQ(first[x][y], kEdge + 15 * choice) << x << "," << y;
      }

  // A seed whose first draw is the other value: the choice stays as drawn.
  uint32_t other = 1;
  for (;; ++other) {
    seed(other);
    if (static_cast<int>(mt_random2(2)) != choice) break;
  }
  seed(other);
  TerrainGrid second = grid_of({"EE", "EE"});
  ASSERT_TRUE(pretty(second, false, false));
  EXPECT_EQ(second[1][1], kEdge + 15 * choice);

  // A new game draws again.
  reset_edge_choice();
  EXPECT_EQ(edge_choice(), -1);
  seed(other);
  TerrainGrid third = grid_of({"EE", "EE"});
  ASSERT_TRUE(pretty(third, false, false));
  EXPECT_EQ(edge_choice(), 1 - choice);
  EXPECT_EQ(third[0][0], kEdge + 15 * (1 - choice));
}

// Rows that do not wrap take the top and bottom rules, columns that do not wrap
// the left and right ones; the diagonals wrap along the border.
TEST_F(TerrainVariants, BorderRulesOfMapsWrappingOneWay) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool wrap_vertical, wrap_horizontal;
    int x, y;
    int offset;   // the picture's offset from the edge base
    bool plus_r;  // offset or offset + 1
  };
  const Case cases[] = {
      {"top, land below", {"EEE", "SLS", "SSS"}, false, true, 1, 0, 5, true},
      {"top, water below and both diagonals", {"EEE", "SSS", "SSS"}, false, true, 1, 0, 1, true},
      {"top, only the right diagonal water", {"EEE", "LSS", "SSS"}, false, true, 1, 0, 10, false},
      {"top, only the left diagonal water", {"EEE", "SSL", "SSS"}, false, true, 1, 0, 9, false},
      {"top, neither diagonal water", {"EEE", "LSL", "SSS"}, false, true, 1, 0, 13, false},
      {"top, the left diagonal wraps", {"EEE", "SSL", "SSS"}, false, true, 0, 0, 10, false},
      {"top, shallow water counts, the edge not", {"EEE", "ssE", "SSS"}, false, true, 1, 0, 9, false},
      {"bottom, land above", {"SSS", "SLS", "EEE"}, false, true, 1, 2, 7, true},
      {"bottom, water above and both diagonals", {"SSS", "SSS", "EEE"}, false, true, 1, 2, 3, true},
      {"bottom, only the right diagonal water", {"SSS", "LSS", "EEE"}, false, true, 1, 2, 12, false},
      {"bottom, only the left diagonal water", {"SSS", "SSL", "EEE"}, false, true, 1, 2, 11, false},
      {"bottom, neither diagonal water", {"SSS", "LSL", "EEE"}, false, true, 1, 2, 14, false},
      {"bottom, the right diagonal wraps", {"SSS", "LSS", "EEE"}, false, true, 2, 2, 11, false},
      {"left, land to the right", {"ESS", "ELS", "ESS"}, true, false, 0, 1, 20, true},
      {"left, water to the right and both diagonals", {"ESS", "ESS", "ESS"}, true, false, 0, 1, 16, true},
      {"left, only the lower diagonal water", {"ELS", "ESS", "ESS"}, true, false, 0, 1, 24, false},
      {"left, only the upper diagonal water", {"ESS", "ESS", "ELS"}, true, false, 0, 1, 25, false},
      {"left, neither diagonal water", {"ELS", "ESS", "ELS"}, true, false, 0, 1, 28, false},
      {"left, the upper diagonal wraps", {"ESS", "ESS", "ELS"}, true, false, 0, 0, 24, false},
      {"right, land to the left", {"SSE", "SLE", "SSE"}, true, false, 2, 1, 22, true},
      {"right, water to the left and both diagonals", {"SSE", "SSE", "SSE"}, true, false, 2, 1, 18, true},
      {"right, only the lower diagonal water", {"SLE", "SSE", "SSE"}, true, false, 2, 1, 26, false},
      {"right, only the upper diagonal water", {"SSE", "SSE", "SLE"}, true, false, 2, 1, 27, false},
      {"right, neither diagonal water", {"SLE", "SSE", "SLE"}, true, false, 2, 1, 29, false},
      {"right, the lower diagonal wraps", {"SLE", "SSE", "SSE"}, true, false, 2, 2, 27, false},
      // On a border that wraps no rule applies: the square keeps its base picture.
      {"left border of wrapping columns", {"SSS", "ESS", "SSS"}, false, true, 0, 1, 0, false},
      {"top border of wrapping rows", {"SES", "SSS", "SSS"}, true, false, 1, 0, 0, false},
      {"border of a map wrapping both ways", {"SES", "SSS", "SSS"}, true, true, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainGrid grid = grid_of(c.rows);
    ASSERT_TRUE(pretty(grid, c.wrap_vertical, c.wrap_horizontal));
    ASSERT_EQ(id_of(grid[c.x][c.y]), 'E');
    const int offset = offset_of(grid[c.x][c.y]);
    if (c.plus_r)
      EXPECT_TRUE(offset == c.offset || offset == c.offset + 1) << offset;
    else
      EXPECT_EQ(offset, c.offset);
  }
  // Inside a map that wraps, an edge square takes the uniform rule.
  TerrainGrid grid = grid_of({"SSS", "SES", "SSS"});
  ASSERT_TRUE(pretty(grid, true, false));
  EXPECT_EQ(grid[1][1], kEdge + 15 * edge_choice());
}

TEST_F(TerrainVariants, DrawsOnlyWhereTheRuleDoesInSquareOrder) {
  // Column 0: other, edge (the first uniform one), an unknown type; column 1:
  // land, edge (choice already drawn), shallow.
  TerrainGrid grid = grid_of({"OL", "EE", "Xs"});
  seed(5);
  ASSERT_TRUE(pretty(grid, false, false));
  const uint32_t after = mt_next2();

  seed(5);
  const int other = static_cast<int>(mt_random2(3));
  const int choice = static_cast<int>(mt_random2(2));
  const int land_r = static_cast<int>(mt_random2(2));
  const int shallow_r = static_cast<int>(mt_random2(2));
  EXPECT_EQ(grid[0][0], kOther + other);
  EXPECT_EQ(grid[0][1], kEdge + 15 * choice);
  EXPECT_EQ(grid[1][1], kEdge + 15 * choice);
  EXPECT_EQ(grid[0][2], kOdd);
  EXPECT_EQ(grid[1][0], kLand + land_r);  // nothing of its own kind around it
  // Above it the edge counts as water; right and below are missing, left is no water.
  EXPECT_EQ(grid[1][2], kShallow + 4 + 8 + 16 + shallow_r);
  // Nothing else was drawn.
  EXPECT_EQ(mt_next2(), after);
}

TEST_F(TerrainVariants, TheEditorsOneSquareCallChangesOnlyThatSquare) {
  TerrainGrid grid = grid_of({"SSSS", "SSSS", "SSSS", "SSSS"});
  ASSERT_TRUE(pretty(grid, false, false));
  TerrainGrid before = grid;
  // The editor paints land as its category's first picture, then asks for the square alone.
  grid[1][2] = kLand;
  ASSERT_TRUE(make_map_region_pretty(grid, 1, 2, 0, 0, 4, 4, false, false, false, nullptr));
  EXPECT_EQ(id_of(grid[1][2]), 'L');
  EXPECT_EQ(mask_of(grid[1][2]), 0);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      if (x != 1 || y != 2) {
        EXPECT_EQ(grid[x][y], before[x][y]) << x << "," << y;
      }

  // A rectangle: its squares see their neighbours outside it.
  grid[2][2] = kLand;
  grid[3][2] = kLand;
  ASSERT_TRUE(make_map_region_pretty(grid, 1, 2, 1, 0, 4, 4, false, false, false, nullptr));
  EXPECT_EQ(mask_of(grid[1][2]), 4);
  EXPECT_EQ(mask_of(grid[2][2]), 4 + 16);
  EXPECT_EQ(grid[3][2], kLand);  // outside the rectangle, untouched
}

TEST_F(TerrainVariants, ProgressRunsFromZeroAtTheFirstColumnToAThousandAtTheLast) {
  enginetest::RecordingScreenServices screen;
  set_screen_services(&screen);
  TerrainGrid grid = grid_of({"SSS", "SSS"});
  ASSERT_TRUE(pretty(grid, false, false, engine_build_progress()));
  const std::vector<std::string> column_lines = {"title: Making The Map Pretty", "line2: Checking Form",
                                                 "line1: Examining Categories"};
  std::vector<std::string> expected = {"title: Making The Map Pretty", "line2: ", "line1: ", "position: 0"};
  for (const char* position : {"position: 0", "position: 500", "position: 1000"}) {
    expected.push_back(position);
    expected.insert(expected.end(), column_lines.begin(), column_lines.end());
  }
  EXPECT_EQ(screen.lines, expected);

  // A wider map: every column reports x * 1000 / (width - 1).
  screen.lines.clear();
  TerrainGrid wide(7, std::vector<uint16_t>(2, 'S'));
  ASSERT_TRUE(pretty(wide, false, false, engine_build_progress()));
  std::vector<std::string> positions;
  for (const std::string& line : screen.lines)
    if (line.rfind("position: ", 0) == 0) positions.push_back(line.substr(10));
  EXPECT_EQ(positions, (std::vector<std::string>{"0", "0", "166", "333", "500", "666", "833", "1000"}));
}

TEST_F(TerrainVariants, ASquareOfNoCategoryIsLeftAndTheCallAnswersFalse) {
  // An unknown letter: the square keeps it, the others are resolved.
  TerrainGrid grid = grid_of({"SSS", "SZS", "SSS"});
  EXPECT_FALSE(pretty(grid, true, true));
  EXPECT_EQ(grid[1][1], 'Z');
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      if (x != 1 || y != 1) {
        EXPECT_EQ(id_of(grid[x][y]), 'S') << x << "," << y;
      }

  // An unknown letter whose code is also some category's picture is still left:
  // 'x' is 120, a sea picture.
  TerrainGrid lookalike = grid_of({"SSS", "SxS", "SSS"});
  EXPECT_FALSE(pretty(lookalike, true, true));
  EXPECT_EQ(lookalike[1][1], 'x');

  // A picture number that no category owns (the editor's call, no conversion).
  TerrainGrid pictures(2, std::vector<uint16_t>(2, kSea));
  pictures[0][1] = 50;
  EXPECT_FALSE(make_map_region_pretty(pictures, 0, 0, 1, 1, 2, 2, false, false, false, nullptr));
  EXPECT_EQ(pictures[0][1], 50);
  EXPECT_EQ(id_of(pictures[1][1]), 'S');

  // A rectangle or grid that does not fit the map changes nothing.
  TerrainGrid small = grid_of({"SS", "SS"});
  const TerrainGrid untouched = small;
  EXPECT_FALSE(make_map_region_pretty(small, 1, 1, 1, 0, 2, 2, false, false, true, nullptr));
  EXPECT_FALSE(make_map_region_pretty(small, 0, 0, 0, 0, 3, 2, false, false, true, nullptr));
  EXPECT_FALSE(make_map_region_pretty(small, -1, 0, 0, 0, 2, 2, false, false, true, nullptr));
  EXPECT_EQ(small, untouched);

  // Without a current terrain database nothing happens.
  wb_reset_current_terrain_db();
  EXPECT_FALSE(pretty(small, false, false));
  EXPECT_EQ(small, untouched);
}

}  // namespace
