// Explore: nothing left to explore, ranged units without a base, the choice of
// a target and the dropping of one that is never reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/game_map.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

class ExploreOrderTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    mt_seed2(11);
  }
  // Everything explored for player 0 except the squares given.
  void explore_all_but(const std::vector<MapLoc>& unexplored) {
    const int w = m_engine->m_map->width();
    const int h = m_engine->m_map->height();
    m_engine->m_view_grids.clear();
    while (m_engine->m_view_grids.size() < 2)
      m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(w, h, false));
    auto& grid = *m_engine->m_view_grids[0];
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const MapLoc loc(x, y);
        if (std::find(unexplored.begin(), unexplored.end(), loc) == unexplored.end()) grid.set_explored(loc);
      }
  }
};

TEST_F(ExploreOrderTest, NothingUnexploredGives58AndTheNextOrder) {
  explore_all_but({});
  EngineUnit* unit = place("IN", 0, MapLoc(4, 4));
  unit->m_moves = 3;
  unit->m_orders.append(std::make_unique<EngineOrder>(ORDER_EXPLORE));
  unit->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  unit->m_orders.m_cursor = 0;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
  m_engine->execute_orders(unit, m_events);
  EXPECT_EQ(unit->m_orders.m_cursor, 1);
  EXPECT_EQ(unit->m_loc, MapLoc(4, 4));
}

TEST_F(ExploreOrderTest, EverythingVisibleModeRefuses) {
  m_engine->m_gsi->m_rules.m_def_exp_mode = 4;
  EngineUnit* unit = place("IN", 0, MapLoc(4, 4));
  unit->m_moves = 3;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
}

TEST_F(ExploreOrderTest, RangedUnitWithoutABaseRefuses) {
  EngineUnit* unit = place("FI", 0, MapLoc(4, 4), LEVEL_OVERFLIGHT);
  unit->m_moves = 10;
  unit->m_fuel = 4;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
  EXPECT_EQ(unit->m_loc, MapLoc(4, 4));
}

TEST_F(ExploreOrderTest, HeadsForTheUnexploredCornerAndNeverFinishes) {
  explore_all_but({MapLoc(9, 9)});
  EngineUnit* unit = place("IN", 0, MapLoc(0, 0));
  unit->m_moves = 3;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(unit->m_loc, MapLoc(3, 3));
  EXPECT_EQ(unit->m_explore_target, MapLoc(9, 9));
  ASSERT_FALSE(m_engine->m_explore_targets[0].empty());
  EXPECT_EQ(m_engine->m_explore_targets[0].back(), MapLoc(9, 9));
  EXPECT_EQ(m_engine->m_explore_turn[0], m_engine->m_turn);
}

// The ring search reaches much farther than a path search can: a deep target
// is approached through the square of the search's route at depth 16, which
// the path search finds at once.
TEST_F(ExploreOrderTest, ADeepTargetIsApproachedThroughItsRouteAtDepthSixteen) {
  make_engine({{}, {}}, 60, 5);
  m_engine->m_cur_player = 0;
  explore_all_but({MapLoc(50, 2)});
  EngineUnit* unit = place("IN", 0, MapLoc(0, 2));
  unit->m_moves = 3;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(unit->m_explore_target.x, 16);
  EXPECT_EQ(unit->m_loc.x, 3);
  ASSERT_FALSE(m_engine->m_explore_targets[0].empty());
  EXPECT_EQ(m_engine->m_explore_targets[0].back(), unit->m_explore_target);

  // Met again turn after turn, the waypoint gives way to the next one deeper.
  for (int turn = 0; turn < 5; ++turn) {
    unit->m_moves = 3;
    m_engine->order_explore(unit, out, m_events);
  }
  EXPECT_EQ(unit->m_loc.x, 18);
  EXPECT_GT(unit->m_explore_target.x, 18);
}

TEST_F(ExploreOrderTest, ReachingTheTargetSearchesAgainFromThere) {
  explore_all_but({MapLoc(2, 0), MapLoc(6, 0)});
  EngineUnit* unit = place("IN", 0, MapLoc(0, 0));
  unit->m_moves = 3;
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_LATER);
  // (2, 0) was reached with one point left, and the walk went on toward (6, 0).
  EXPECT_EQ(unit->m_loc, MapLoc(3, 0));
  EXPECT_EQ(unit->m_explore_target, MapLoc(6, 0));
  EXPECT_EQ(m_engine->m_explore_targets[0].size(), 2u);
}

TEST_F(ExploreOrderTest, ATargetTriedSixTimesIsDropped) {
  // Unranged and not of a ground class, so that the tries are counted.
  m_engine->m_unit_db.find_type(BasicId("FI"))->range = 0;
  struct Case {
    int32_t tries;
    bool kept;
  };
  for (const Case c : {Case{5, true}, Case{6, false}}) {
    SCOPED_TRACE(c.tries);
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    m_engine->m_unit_db.find_type(BasicId("FI"))->range = 0;
    explore_all_but({MapLoc(9, 9), MapLoc(0, 5)});
    EngineUnit* unit = place("FI", 0, MapLoc(0, 0), LEVEL_OVERFLIGHT);
    unit->m_moves = 1;
    unit->m_explore_target = MapLoc(9, 9);
    unit->m_explore_tries = c.tries;
    int32_t out = 0;
    EXPECT_EQ(m_engine->order_explore(unit, out, m_events), GE::ORDER_LATER);
    if (c.kept) {
      EXPECT_EQ(unit->m_explore_target, MapLoc(9, 9));
      EXPECT_EQ(unit->m_explore_tries, 6);
    } else {
      // The new search finds the nearer unexplored square.
      EXPECT_EQ(unit->m_explore_target, MapLoc(0, 5));
      EXPECT_EQ(unit->m_explore_tries, 0);
    }
  }
}

TEST_F(ExploreOrderTest, EqualBestScoresArePickedAmongAtRandom) {
  // Two squares at the same distance, each worth one: both are chosen over many draws.
  bool seen_left = false, seen_right = false;
  for (uint32_t seed = 1; seed <= 40 && !(seen_left && seen_right); ++seed) {
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    mt_seed2(seed);
    explore_all_but({MapLoc(2, 5), MapLoc(8, 5)});
    EngineUnit* unit = place("IN", 0, MapLoc(5, 5));
    unit->m_moves = 1;
    int32_t out = 0;
    m_engine->order_explore(unit, out, m_events);
    seen_left = seen_left || unit->m_explore_target == MapLoc(2, 5);
    seen_right = seen_right || unit->m_explore_target == MapLoc(8, 5);
  }
  EXPECT_TRUE(seen_left);
  EXPECT_TRUE(seen_right);
}

}  // namespace
}  // namespace enginetest
