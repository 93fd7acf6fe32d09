/*
 * Tests which units an order point accepts, when its commands count as leading away, and whether
 * copies of points and notes stand on their own. Filters and commands are set directly on the
 * public fields, while the copy test starts from a shared sample record.
 */
#include "Source/order_point.h"

#include <gtest/gtest.h>

#include "Source/map_note.h"
#include "sample_records.h"

TEST(OrderPointTest, AcceptsUnitNeedsALevelAndATypeMatch) {
  const int IN = BasicId("IN").Value();
  struct Case {
    std::vector<OrderPointFilter> filter;
    int level;
    const char* type;
    int type_class;
    bool accepted;
  };
  // A unit passes only if one entry accepts its level and another its type or class; neither kind
  // makes up for the other. The fourth argument is the class: with FILTER_GROUND_CLASS, class 2
  // passes and class 3 does not.
  const Case cases[] = {
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, IN}}, 0, "IN", 0, true},
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, IN}}, 4, "IN", 0, true},
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, IN}}, 3, "AR", 0, false},
      {{{FILTER_LEVEL, 3}, {FILTER_ANY_TYPE, 0}}, 3, "AR", 1, true},
      {{{FILTER_LEVEL, 3}, {FILTER_ANY_TYPE, 0}}, 2, "AR", 1, false},
      {{{FILTER_ORBIT_LEVEL, 0}, {FILTER_CLASS, 4}}, 1, "SA", 4, true},
      {{{FILTER_ORBIT_LEVEL, 0}, {FILTER_CLASS, 4}}, 2, "SA", 4, false},
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_GROUND_CLASS, 0}}, 3, "SH", 2, true},
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_GROUND_CLASS, 0}}, 2, "FI", 3, false},
      {{}, 3, "IN", 0, false},                                          // empty filter
      {{{FILTER_ANY_LEVEL, 0}, {FILTER_LEVEL, 3}}, 3, "IN", 0, false},  // levels only
      {{{FILTER_ANY_TYPE, 0}, {FILTER_TYPE, IN}}, 3, "IN", 0, false},   // types only
  };
  int i = 0;
  for (const Case& c : cases) {
    OrderPoint p(1, 0, MapLoc(1, 1), "p");
    p.m_filter = c.filter;
    EXPECT_EQ(p.accepts_unit(c.level, BasicId(c.type), c.type_class), c.accepted) << "case " << i;
    ++i;
  }
}

TEST(OrderPointTest, HasMovingCommand) {
  const MapLoc here(5, 5);
  // Puts a sentry order in front, so the check has to look beyond the first command.
  auto point_with = [&](std::unique_ptr<UnitOrder> o) {
    auto p = std::make_unique<OrderPoint>(1, 0, here, "p");
    p->m_commands.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
    p->m_commands.push_back(std::move(o));
    return p;
  };
  // Direction 8 has no offset, so this move stays on the square.
  EXPECT_FALSE(point_with(std::make_unique<MoveOrder>(ORDER_MOVE, 8, false))->has_moving_command());
  EXPECT_TRUE(point_with(std::make_unique<MoveOrder>(ORDER_MOVE, 2, false))->has_moving_command());
  // A path counts as moving once one of its squares differs from the point's own; repeating the
  // own square does not.
  EXPECT_FALSE(point_with(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{here, here}, 0))
                   ->has_moving_command());
  EXPECT_TRUE(point_with(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{here, {5, 6}}, 0))
                  ->has_moving_command());
  // Other path kinds do not lead away in this sense.
  EXPECT_FALSE(point_with(std::make_unique<PathOrder>(ORDER_PATROL_LOCATION, std::vector<MapLoc>{{9, 9}}, 0))
                   ->has_moving_command());
}

TEST(OrderPointTest, CopyIsDeep) {
  auto original = std::make_unique<OrderPoint>(samples::order_point());
  OrderPoint copy(*original);
  EXPECT_EQ(copy, *original);
  // Equality compares contents, so only the addresses show that commands and name were duplicated.
  EXPECT_NE(copy.m_commands[0].get(), original->m_commands[0].get());
  EXPECT_NE(copy.m_op_name.get(), original->m_op_name.get());
  // With the original gone, the copy must still match a newly built sample, which fails if it
  // borrowed anything.
  original.reset();
  EXPECT_EQ(copy, samples::order_point());
  EXPECT_TRUE(copy.has_filter_entry(FILTER_TYPE, BasicId("IN").Value()));
  // A value of 0 is matched literally here, not as a wildcard.
  EXPECT_FALSE(copy.has_filter_entry(FILTER_TYPE, 0));

  OrderPoint fresh(-1, 2, MapLoc(1, 2), nullptr);
  EXPECT_EQ(fresh.m_start_index, -1);
  EXPECT_TRUE(fresh.m_op_name.is_null());
  // Assigning over a point with a null name and no copied contents must give the same result as
  // copy construction.
  fresh = copy;
  EXPECT_EQ(fresh, copy);
}

// A note without text is not equal to one with an empty text, and copying must keep that
// difference.
TEST(MapNoteTest, NullAndEmptyTextsDiffer) {
  MapNote a(0, MapLoc(1, 2), nullptr);
  MapNote b(0, MapLoc(1, 2), "");
  EXPECT_FALSE(a == b);
  MapNote c = b;
  EXPECT_EQ(c, b);
  EXPECT_FALSE(c.m_text.is_null());
}
