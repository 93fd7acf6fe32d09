/*
 * Checks the counters of PlayerStats per unit type: what each count call changes, which table it
 * lands in, and what the readers return. Each test builds its own objects, so none depends on
 * another. Some checks look into the public tables directly, because a reader can create the entry
 * it asks for.
 */
#include "Source/player_stats.h"

#include <gtest/gtest.h>

TEST(PlayerStatsTest, DecrementOfAnAbsentEntryCreatesZero) {
  const BasicId IN("IN");
  PlayerStats s;
  s.count_lost(IN);
  // at throws when the key is absent, so this also proves that the entry exists.
  EXPECT_EQ(s.m_held.at(IN.Value()), 0);

  PlayerStats t;
  t.count_lost_to(2, IN);
  t.count_lost_to(2, IN);
  EXPECT_EQ(t.lost_to_count(2, IN), 2);
  EXPECT_EQ(t.held_count(IN), -1);  // first decrement made 0, the second -1
}

TEST(PlayerStatsTest, LossesByReasonGoToTheirTables) {
  const BasicId IN("IN");
  struct Row {
    void (PlayerStats::*count)(BasicId);
    int32_t (PlayerStats::*read)(BasicId);
  };
  const Row rows[] = {
      {&PlayerStats::count_lost_reason0, &PlayerStats::disbanded_count},
      {&PlayerStats::count_lost_reason6, &PlayerStats::crashed_count},
      {&PlayerStats::count_lost_reason9, &PlayerStats::consumed_count},
      {&PlayerStats::count_lost_reason11, &PlayerStats::converted_count},
  };
  // A new object per row keeps the counts apart. One gain and one loss bring the held count back
  // to 0.
  for (const Row& row : rows) {
    PlayerStats s;
    s.count_gained(IN);
    (s.*row.count)(IN);
    EXPECT_EQ((s.*row.read)(IN), 1);
    EXPECT_EQ(s.held_count(IN), 0);
  }
  PlayerStats s;
  s.count_lost_reason10(IN);
  EXPECT_EQ(s.m_transferred.at(IN.Value()), 1);
}

TEST(PlayerStatsTest, CountersAndReaders) {
  const BasicId AR("AR");
  PlayerStats s;
  s.count_producing(AR, true);
  s.count_producing(AR, true);
  s.count_producing(AR, false);
  s.count_building(AR, true);
  s.count_destroyed(AR, 3);
  s.count_captured(AR, 4);
  s.set_city_owner(MapLoc(2, 3), 1);
  // Two starts and one stop of producing leave 2 - 1 = 1.
  EXPECT_EQ(s.order_count(2, AR), 1);
  EXPECT_EQ(s.order_count(1, AR), 1);
  EXPECT_EQ(s.order_count(0, AR), 0);
  EXPECT_EQ(s.destroyed_count(3, AR), 1);
  EXPECT_EQ(s.captured_count(4, AR), 1);
  EXPECT_EQ(s.captured_count(5, AR), 0);
  // Must follow the captured_count(5, AR) call above, which made this entry.
  EXPECT_EQ(s.m_captured.count(5), 1u);  // readers create the entry they ask for
  EXPECT_EQ(s.m_city_owners.at(MapLoc(2, 3).key()), 1);
}

TEST(PlayerStatsTest, AssignMakesIndependentTables) {
  const BasicId IN("IN");
  PlayerStats a;
  a.count_lost_to(3, IN);
  a.count_destroyed(IN, 1);
  PlayerStats b;
  b.count_captured(IN, 9);  // replaced by the assignment
  b.assign(a);
  EXPECT_EQ(b, a);
  // The size shows that the entry for 9 is gone, not merely zero.
  EXPECT_EQ(b.m_captured.size(), 0u);
  b.count_lost_to(3, IN);
  EXPECT_EQ(a.lost_to_count(3, IN), 1);
  EXPECT_EQ(b.lost_to_count(3, IN), 2);
  PlayerStats c(a);
  EXPECT_EQ(c, a);
}
