/*
 * Checks the unit record as a value: what its two constructors fill in by themselves, that copies
 * own their orders, and that equality covers text, orders and flags. It also covers the queries on
 * a unit's level and the cached type record, which is looked up in a global current database that
 * the last test switches.
 */
#include "Source/game_unit.h"

#include <gtest/gtest.h>

#include "sample_records.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

TEST(GameUnitTest, SightingFixesWhatAnObserverCannotLearn) {
  GameUnit s(1, BasicId("AR"), 3, 0, MapLoc(4, 5), 33, 17, nullptr, true, nullptr, 90, 0xFFFF,
             true, true, true);
  EXPECT_EQ(s.m_gunit_type, GUNIT_SIGHTING);
  EXPECT_EQ(s.m_view_player, 1);
  EXPECT_EQ(s.m_owner, 0);
  EXPECT_EQ(s.m_unit_id, 33);
  EXPECT_EQ(s.m_seen_turn, 17);
  EXPECT_EQ(s.m_hits, 0);
  EXPECT_TRUE(s.m_acted);
  EXPECT_EQ(s.m_moves, 0);
  EXPECT_EQ(s.m_fuel, 0);
  EXPECT_EQ(s.m_host_id, -1);
  EXPECT_EQ(s.m_cur_order, -1);
  EXPECT_EQ(s.m_exp_level, 0);
  EXPECT_EQ(s.m_exp_points, 0);
  EXPECT_EQ(s.m_combat_eff, 0);
  EXPECT_FALSE(s.m_alerted);
  EXPECT_TRUE(s.m_cargo.empty());
  EXPECT_TRUE(s.m_orders.empty());
  EXPECT_TRUE(s.m_name.is_null());
  EXPECT_TRUE(s.m_prod_text.is_null());
  EXPECT_TRUE(s.m_specialty.IsNone());

  GameUnit copy(s);
  // Text that is null must stay null in a copy and not become an empty string.
  EXPECT_TRUE(copy.m_name.is_null());
  EXPECT_TRUE(copy.m_prod_text.is_null());
  EXPECT_EQ(copy, s);
}

TEST(GameUnitTest, OwnUnitDefaults) {
  GameUnit u(7, BasicId("IN"), 3, 2, 9, false, false, 4, 5, -1, {}, MapLoc(1, 1), false, false,
             100, 0xFFFF, "x", 0, 0, 3, false, false);
  EXPECT_EQ(u.m_gunit_type, GUNIT_UNIT);
  // The single owner argument 2 fills both members, and an own unit has no turn of sighting, hence
  // -1.
  EXPECT_EQ(u.m_view_player, 2);
  EXPECT_EQ(u.m_owner, 2);
  EXPECT_EQ(u.m_seen_turn, -1);
  EXPECT_EQ(u.m_cur_order, -1);
  EXPECT_TRUE(u.m_prod_text.is_null());
}

TEST(GameUnitTest, CopyClonesTheOrders) {
  auto original = samples::own_unit();
  ASSERT_EQ(original->m_orders.size(), 3u);
  GameUnit copy(*original);
  for (std::size_t i = 0; i < 3; ++i) {
    // New addresses with equal content: the orders are held by pointer, so a copied record needs
    // its own.
    EXPECT_NE(copy.m_orders[i].get(), original->m_orders[i].get());
    EXPECT_EQ(*copy.m_orders[i], *original->m_orders[i]);
  }
  EXPECT_EQ(copy.m_cur_order, 1);
  copy.clear_orders();
  EXPECT_EQ(original->m_orders.size(), 3u);  // the source keeps its own
  original.reset();
  EXPECT_TRUE(copy.m_orders.empty());
  // The index goes back to -1 with the queue; the old value 1 would point past the end.
  EXPECT_EQ(copy.m_cur_order, -1);
  copy.clear_orders();  // an empty queue stays empty
  EXPECT_EQ(copy.m_cur_order, -1);

  GameUnit assigned = *samples::sighting();
  assigned = *samples::own_unit();
  EXPECT_EQ(assigned, *samples::own_unit());
}

TEST(GameUnitTest, EqualityNoticesStringsAndOrders) {
  auto a = samples::own_unit();
  auto b = samples::own_unit();
  EXPECT_EQ(*a, *b);
  b->m_name = nullptr;
  EXPECT_FALSE(*a == *b);
  b = samples::own_unit();
  // The cast relies on the sample's second order being a PathOrder.
  static_cast<PathOrder&>(*b->m_orders[1]).m_path_index = 0;
  EXPECT_FALSE(*a == *b);
  b = samples::own_unit();
  b->m_alerted = false;
  EXPECT_FALSE(*a == *b);
}

TEST(GameUnitTest, LevelQueries) {
  auto u = samples::own_unit();
  const struct {
    int level;
    bool orbit, reentering, sub;
  } table[] = {{0, true, false, false}, {1, true, true, false}, {2, false, false, false},
               {3, false, false, false}, {4, false, false, true}};
  // Levels 0 and 1 count as orbit, only 1 as reentering and only 4 as sub level; 2 and 3 answer no
  // to all three.
  for (const auto& row : table) {
    u->m_level = row.level;
    EXPECT_EQ(u->in_orbit(), row.orbit) << row.level;
    EXPECT_EQ(u->is_reentering(), row.reentering) << row.level;
    EXPECT_EQ(u->is_sub_level(), row.sub) << row.level;
  }
}

TEST(GameUnitTest, TypeRecordComesFromTheCurrentDatabase) {
  UnitDB db;
  auto* type = new UnitType;
  type->basic_id = BasicId("IN");
  db.add_type(type);

  set_current_unit_db(nullptr);
  EXPECT_EQ(samples::own_unit()->m_type_rec, nullptr);

  set_current_unit_db(&db);
  auto known = samples::own_unit();
  EXPECT_EQ(known->m_type_rec, type);
  EXPECT_EQ(GameUnit(*known).m_type_rec, type);
  EXPECT_EQ(samples::sighting()->m_type_rec, nullptr);  // "CI" is not in the database
  known->m_type = BasicId("CI");
  // Assigning m_type leaves the cached pointer as it was, so a new lookup has to follow.
  known->refresh_type_rec();
  EXPECT_EQ(known->m_type_rec, nullptr);
  // db is a local object, so the global pointer is cleared before it goes; later tests would look
  // types up through a dangling pointer.
  set_current_unit_db(nullptr);
}
