/*
 * Pins down the packing of two-letter ids, the arithmetic on map squares (keys, distances, deltas,
 * steps, direction tables) and the small list and buffer helpers. Most tests walk a table whose
 * rows hold the inputs and an answer worked out by hand, so a new edge case is one more row. No
 * test leaves state behind for another, so they can run in any order.
 */
#include "Source/map_loc.h"

#include <gtest/gtest.h>

#include <climits>

#include "Source/list_helpers.h"
#include "settings/basic_id.h"

TEST(BasicIdTest, LettersAreUnsignedAndValuesKeepSixteenBits) {
  EXPECT_EQ(BasicId("IN").Value(), 0x494E);
  EXPECT_EQ(BasicId("IN").FirstChar(), 0x49);
  EXPECT_EQ(BasicId("IN").SecondChar(), 0x4E);
  // 0xC0 would be negative as a signed char, and its sign bits would then spoil the packed value.
  EXPECT_EQ(BasicId(static_cast<unsigned char>(0xC0), static_cast<unsigned char>(0x41)).Value(), 0xC041);
  // Only the low 16 bits stay. A null text and a default id both come out as 65535, and a single
  // letter leaves the low byte zero.
  EXPECT_EQ(BasicId(0x12345).Value(), 0x2345);
  EXPECT_EQ(BasicId::ToInt(BasicId(static_cast<const char*>(nullptr))), 65535);
  EXPECT_EQ(BasicId::ToInt(BasicId()), 65535);
  EXPECT_EQ(BasicId("I").Value(), 'I' * 256);
}

TEST(MapLocTest, KeyPacksXHighAndYLow) {
  MapLoc loc(3, 7);
  EXPECT_EQ(loc.key(), (3 << 16) | 7);
  MapLoc none = MapLoc::from_key(NOLOC);
  EXPECT_EQ(none.x, 0xFFFF);
  EXPECT_EQ(none.y, 0xFFFF);
  EXPECT_TRUE(none.is_none());
  // An x of 65534 sets the top bit of the 32-bit key, so unpacking must not carry the sign into x.
  EXPECT_EQ(MapLoc::from_key(MapLoc(65534, 2).key()), MapLoc(65534, 2));
}

TEST(MapLocTest, Distance) {
  struct Case {
    MapLoc a, b;
    bool wrap_x, wrap_y;
    int width, height, expected;
  };
  // Distance is the larger of the two axis distances, so (0,0) to (3,1) is 3. A wrapping axis
  // takes the shorter way: 2 to 97 is 95 directly but 100 - 95 = 5 round the edge.
  const Case cases[] = {
      {{2, 0}, {97, 0}, true, false, 100, 100, 5},
      {{2, 0}, {97, 0}, false, false, 100, 100, 95},
      {{0, 0}, {3, 1}, false, false, 100, 100, 3},
      {{0, 1}, {0, 48}, false, true, 10, 50, 3},
      {{5, 5}, {5, 5}, true, true, 10, 10, 0},
      // No location on either side, whatever the other coordinate says.
      {MapLoc(0xFFFF, 3), {1, 1}, false, false, 100, 100, INT_MAX},
      {{1, 1}, MapLoc(0xFFFF, 0), true, true, 100, 100, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a.distance(c.b, c.wrap_x, c.wrap_y, c.width, c.height), c.expected)
        << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
}

TEST(MapLocTest, DeltaTakesTheShorterWayAndTiesGoRoundTheEdge) {
  struct Case {
    int from, to;
    bool wrap;
    int expected;
  };
  // From 10 to 60 on a width of 100 both ways are 50 long; with wrapping the answer is -50, the
  // way across the edge.
  const Case cases[] = {
      {5, 95, true, -10}, {95, 5, true, 10}, {10, 60, true, -50}, {60, 10, true, 50},
      {5, 95, false, 90}, {95, 5, false, -90}, {10, 60, false, 50}, {4, 4, true, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so an output that is never written shows up.
    int dx = 99, dy = 99;
    MapLoc(c.from, 3).delta(MapLoc(c.to, 3), dx, dy, c.wrap, false, 100, 10);
    EXPECT_EQ(dx, c.expected) << c.from << " -> " << c.to << " wrap " << c.wrap;
    EXPECT_EQ(dy, 0);
    // The row axis follows the same rule.
    MapLoc(3, c.from).delta(MapLoc(3, c.to), dx, dy, false, c.wrap, 10, 100);
    EXPECT_EQ(dy, c.expected);
  }
  // A missing location must set both outputs to 0, not leave the 7s standing.
  int dx = 7, dy = 7;
  MapLoc().delta(MapLoc(1, 1), dx, dy, true, true, 10, 10);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST(MapLocTest, StepWrapsOrFailsWithoutChangingTheLocation) {
  struct Case {
    MapLoc start;
    int dx, dy;
    bool wrap_x, wrap_y;
    bool ok;
    MapLoc expected;
  };
  // On the 40-wide map, 0 - 81 wraps to 39, since -81 + 3 x 40 = 39.
  const Case cases[] = {
      {{0, 5}, -1, 0, false, false, false, {0, 5}},
      {{0, 5}, -1, 0, true, false, true, {39, 5}},
      {{39, 5}, 1, 0, true, false, true, {0, 5}},
      {{0, 5}, -81, 0, true, false, true, {39, 5}},  // any step size on a wrapping axis
      {{10, 0}, 1, -1, false, false, false, {10, 0}}, // x would succeed, y fails
      {{10, 19}, 0, 1, false, true, true, {10, 0}},
      {{10, 10}, 3, 4, false, false, true, {13, 14}},
  };
  for (const Case& c : cases) {
    MapLoc loc = c.start;
    EXPECT_EQ(step_loc(loc, c.dx, c.dy, 40, 20, c.wrap_x, c.wrap_y), c.ok);
    EXPECT_EQ(loc, c.expected) << c.start.x << "," << c.start.y << " by " << c.dx << "," << c.dy;
  }
}

TEST(MapLocTest, Directions) {
  // Entry 8 is the direction that stays in place; numbers outside 0 to 8 also give no movement.
  const int dx[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  const int dy[] = {-1, -1, 0, 1, 1, 1, 0, -1, 0};
  for (int d = 0; d <= 8; ++d) {
    EXPECT_EQ(XDir(d), dx[d]) << d;
    EXPECT_EQ(YDir(d), dy[d]) << d;
  }
  for (int d : {9, -1, 1000}) {
    EXPECT_EQ(XDir(d), 0);
    EXPECT_EQ(YDir(d), 0);
  }
}

TEST(ListHelpersTest, CopyTeamListsReplacesTheDestination) {
  TeamLists dest = {{5, 6, 7}};
  copy_team_lists(dest, TeamLists{{0, 2}, {1}});
  EXPECT_EQ(dest, (TeamLists{{0, 2}, {1}}));
  copy_team_lists(dest, TeamLists{});
  EXPECT_TRUE(dest.empty());

  std::vector<int32_t> ints = {9, 9};
  EXPECT_EQ(copy_int_list(ints, {1, 2, 3}), 3);
  EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 3}));
}

TEST(ListHelpersTest, AllocAndFree) {
  EXPECT_EQ(alloc_bytes(0), nullptr);
  unsigned char* p = alloc_bytes(4);
  ASSERT_NE(p, nullptr);
  // Takes the pointer's address so that it can clear the caller's own variable.
  free_and_null(&p);
  EXPECT_EQ(p, nullptr);
  free_and_null(&p);  // a null pointer stays null
  EXPECT_EQ(p, nullptr);
}
