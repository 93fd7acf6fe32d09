// Following, escorting and patrolling: the refusals that let the queue go on,
// a follower whose target is gone, the wandering of escorts and patrols, and a
// patrol round a base unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/game_map.h"
#include "engine/unit_death_reason.h"
#include "settings/mt_random.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Sets up a fresh engine of two players on a 10 x 10 map for each test, so coordinates run from 0
// to 9. The tests call the order methods directly and set m_moves by hand, so they decide how far
// a unit can get in one call.
class FollowOrdersTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}}, 10, 10);
    // Comes after make_engine because the field belongs to the engine that call has just built;
    // tests that build another engine set it again.
    m_engine->m_cur_player = 0;
    // A fixed seed makes draws from this generator repeat from run to run. The tests of wandering
    // still check bounds and not exact squares.
    mt_seed2(7);
  }
  // A diagonal step counts as one, so the distance is the larger of the two axis differences: (5,
  // 5) to (7, 6) is 2.
  int32_t chebyshev(MapLoc a, MapLoc b) { return m_engine->distance(a, b); }
};

// A refusal must cost nothing: the unit keeps its square and its 3 moves for the next order in the
// queue.
TEST_F(FollowOrdersTest, FollowRefusesTargetsItMayNotFollow) {
  EngineUnit* unit = place("IN", 0, MapLoc(2, 2));
  unit->m_moves = 3;
  EngineUnit* foreign = place("IN", 1, MapLoc(4, 2));
  EngineUnit* friendly = place("IN", 0, MapLoc(9, 5));
  struct Case {
    const char* name;
    int32_t target;
    bool keep;
    int32_t dx, dy;
  };
  // The first three rows pass a zero offset, so the target alone has to bring the refusal. In the
  // last row the target is fine, but 9 + 1 gives column 10, one past the edge.
  const Case cases[] = {
      {"another owner", foreign->id(), false, 0, 0},
      {"no such unit", 99999, false, 0, 0},
      {"itself", unit->id(), false, 0, 0},
      {"offset off the map edge", friendly->id(), true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t out = 0;
    EXPECT_EQ(m_engine->order_follow_unit(unit, c.target, c.keep, c.dx, c.dy, out, m_events), GE::ORDER_GO_ON);
    // The cases share one unit, so a case that moved it would also upset the ones after it.
    EXPECT_EQ(unit->m_loc, MapLoc(2, 2));
    EXPECT_EQ(unit->m_moves, 3);
  }
}

TEST_F(FollowOrdersTest, FollowingAUnitThatDiedGoesOnToTheNextOrder) {
  EngineUnit* unit = place("IN", 0, MapLoc(2, 2));
  unit->m_moves = 3;
  EngineUnit* target = place("IN", 0, MapLoc(6, 2));
  // Read before the kill, since the pointer must not be used once the unit is gone.
  const int32_t target_id = target->id();
  unit->m_orders.append(std::make_unique<UnitTargetEngineOrder>(ORDER_MOVE_TO_UNIT, target_id));
  unit->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  // Starts at the follow order, entry 0. The sentry order is entry 1, where the cursor has to
  // stand afterwards.
  unit->m_orders.m_cursor = 0;
  m_engine->kill_unit(target, UnitDeathReason::DEATH_DISBANDED, nullptr, m_events);
  ASSERT_EQ(m_engine->find_unit(target_id), nullptr);

  m_engine->execute_orders(unit, m_events);
  EXPECT_EQ(unit->m_orders.m_cursor, 1);
  EXPECT_EQ(unit->m_loc, MapLoc(2, 2));
}

TEST_F(FollowOrdersTest, MoveToUnitFinishesOnArrivalMaintainPositionNever) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "maintain position" : "move to unit");
    // A new engine for each pass keeps the units of the first pass off the squares used by the
    // second.
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    EngineUnit* unit = place("IN", 0, MapLoc(2, 2));
    unit->m_moves = 3;
    EngineUnit* target = place("IN", 0, MapLoc(4, 2));
    int32_t out = 0;
    // The offset is added to the target's square: (4 - 1, 2) = (3, 2), one step from the start, so
    // both passes arrive with moves to spare. Patrol paths subtract their offsets instead.
    const int32_t status = m_engine->order_follow_unit(unit, target->id(), keep, -1, 0, out, m_events);
    EXPECT_EQ(unit->m_loc, MapLoc(3, 2));
    // Arrival ends a plain move, while keeping position stays in force so the unit can follow
    // again when the target moves.
    EXPECT_EQ(status, keep ? GE::ORDER_LATER : GE::ORDER_FINISHED);
  }
}

TEST_F(FollowOrdersTest, EscortRefusesWithoutAValidTarget) {
  EngineUnit* unit = place("IN", 0, MapLoc(2, 2));
  unit->m_moves = 3;
  EngineUnit* foreign = place("IN", 1, MapLoc(4, 2));
  for (const int32_t target : {unit->id(), foreign->id(), 99999}) {
    int32_t out = 0;
    EXPECT_EQ(m_engine->order_escort(unit, target, out, m_events), GE::ORDER_GO_ON);
    EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
  }
  // A unit that cannot move cannot escort.
  EngineUnit* city = place("CI", 0, MapLoc(7, 7));
  int32_t out = 0;
  // The target is a valid one here, so the refusal comes from the city itself.
  EXPECT_EQ(m_engine->order_escort(city, unit->id(), out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
}

TEST_F(FollowOrdersTest, EscortNextToItsTargetWandersNearItAndWaits) {
  EngineUnit* target = place("IN", 0, MapLoc(5, 5));
  EngineUnit* escort = place("IN", 0, MapLoc(5, 6));
  escort->m_moves = 3;
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_escort(escort, target->id(), out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(escort->m_moves, 0);
  // The escort starts at distance 1 with 3 moves, so walking straight away would bring it to
  // distance 4. The limit of 3 is therefore a real restraint.
  EXPECT_LE(chebyshev(escort->m_loc, target->m_loc), 3);
}

TEST_F(FollowOrdersTest, EscortFarFromItsTargetClosesIn) {
  EngineUnit* target = place("IN", 0, MapLoc(9, 2));
  EngineUnit* escort = place("IN", 0, MapLoc(1, 2));
  escort->m_moves = 3;
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_escort(escort, target->id(), out, m_events), GE::ORDER_LATER);
  // The distance is 8, beyond the wandering range, so the three moves go straight towards the
  // target: 1 + 3 = 4.
  EXPECT_EQ(escort->m_loc, MapLoc(4, 2));
}

TEST_F(FollowOrdersTest, PatrolLocationWandersRoundTheCentreAndNeverFinishes) {
  EngineUnit* unit = place("IN", 0, MapLoc(5, 5));
  unit->m_moves = 3;
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_patrol_location(unit, MapLoc(5, 5), out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(out, GE::OUT_NO_MOVES);
  EXPECT_EQ(unit->m_moves, 0);
  EXPECT_LE(chebyshev(unit->m_loc, MapLoc(5, 5)), 3);
  // Shows that the moves were spent on walking and not merely set to zero.
  EXPECT_NE(unit->m_loc, MapLoc(5, 5));
}

TEST_F(FollowOrdersTest, PatrolLocationOnASingleSquareMapStaysPut) {
  make_engine({{}, {}}, 1, 1);
    m_engine->m_cur_player = 0;
  EngineUnit* unit = place("IN", 0, MapLoc(0, 0));
  unit->m_moves = 3;
  EXPECT_TRUE(m_engine->neighbour_rings(MapLoc(0, 0)).empty());
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_patrol_location(unit, MapLoc(0, 0), out, m_events), GE::ORDER_LATER);
  // With no neighbouring square to pick, the moves stay unspent, and the order still waits instead
  // of refusing.
  EXPECT_EQ(unit->m_moves, 3);
  // A unit that cannot move refuses.
  EngineUnit* city = place("CI", 0, MapLoc(0, 0));
  EXPECT_EQ(m_engine->order_patrol_location(city, MapLoc(0, 0), out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_IMPOSSIBLE);
}

TEST_F(FollowOrdersTest, NeighbourRingsHoldEachSquareWithinThreeOnce) {
  const std::vector<MapLoc> rings = m_engine->neighbour_rings(MapLoc(5, 5));
  // The 7 x 7 block around the centre without the centre itself: 49 - 1 = 48.
  EXPECT_EQ(rings.size(), 48u);
  for (const MapLoc loc : rings) {
    EXPECT_GE(chebyshev(loc, MapLoc(5, 5)), 1);
    EXPECT_LE(chebyshev(loc, MapLoc(5, 5)), 3);
    EXPECT_EQ(std::count(rings.begin(), rings.end(), loc), 1);
  }
  // In a corner only the on-map squares are kept.
  EXPECT_EQ(m_engine->neighbour_rings(MapLoc(0, 0)).size(), 15u);
}

using Offset = PatrolPathEngineOrder::Offset;

TEST_F(FollowOrdersTest, PatrolPathRefusals) {
  EngineUnit* base = place("CI", 0, MapLoc(5, 5));
  EngineUnit* foreign = place("CI", 1, MapLoc(1, 1));
  EngineUnit* unit = place("IN", 0, MapLoc(5, 6));
  unit->m_moves = 3;
  int32_t out = 0;
  // The offset is usable, so only the missing base can cause the refusal; the next two orders
  // likewise have one fault each.
  PatrolPathEngineOrder no_base(ORDER_PATROL_PATH, 99999, {{1, 0}}, 0);
  EXPECT_EQ(m_engine->order_patrol_path(unit, no_base, out, m_events), GE::ORDER_GO_ON);
  PatrolPathEngineOrder other_owner(ORDER_PATROL_PATH, foreign->id(), {{1, 0}}, 0);
  EXPECT_EQ(m_engine->order_patrol_path(unit, other_owner, out, m_events), GE::ORDER_GO_ON);
  PatrolPathEngineOrder empty(ORDER_PATROL_PATH, base->id(), {}, 0);
  EXPECT_EQ(m_engine->order_patrol_path(unit, empty, out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(unit->m_loc, MapLoc(5, 6));
  // The only offset is the base itself: nothing to patrol, once the unit is home.
  EngineUnit* inside = place_in("IN", base);
  inside->m_moves = 3;
  PatrolPathEngineOrder zero(ORDER_PATROL_PATH, base->id(), {{0, 0}}, 0);
  EXPECT_EQ(m_engine->order_patrol_path(inside, zero, out, m_events), GE::ORDER_GO_ON);
  EXPECT_EQ(out, GE::OUT_NOT_HERE);
  EXPECT_EQ(inside->m_moves, 3);
}

TEST_F(FollowOrdersTest, PatrolPathSkipsSquaresOffTheMap) {
  EngineUnit* base = place("CI", 0, MapLoc(5, 5));
  EngineUnit* unit = place("IN", 0, MapLoc(5, 5));
  unit->m_moves = 2;
  // (5 - 20, 5) is off the map; (5 - -2, 5) = (7, 5) is two steps away.
  PatrolPathEngineOrder order(ORDER_PATROL_PATH, base->id(), {{20, 0}, {-2, 0}}, 0);
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_patrol_path(unit, order, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(unit->m_loc, MapLoc(7, 5));
  // Equal to the number of offsets: the first was passed over, the second reached, and only the
  // way home is left.
  EXPECT_EQ(order.m_index, 2);
}

TEST_F(FollowOrdersTest, PatrolPathRoundABaseComesBackAndStartsAgain) {
  EngineUnit* base = place("CI", 0, MapLoc(5, 5));
  EngineUnit* unit = place_in("IN", base);
  unit->m_moves = 3;
  PatrolPathEngineOrder order(ORDER_PATROL_PATH, base->id(), {{-2, 0}}, 0);
  int32_t out = 0;
  // Out to (7, 5), then one step back with the last point.
  EXPECT_EQ(m_engine->order_patrol_path(unit, order, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(unit->m_loc, MapLoc(6, 5));
  EXPECT_EQ(order.m_index, 1);
  // Next turn: home, and the round starts again.
  unit->m_moves = 3;
  // Stops as soon as the index is back at 0, before another round can begin; the limit of 3 turns
  // keeps a patrol that never gets home from looping forever.
  for (int turn = 0; turn < 3 && order.m_index != 0; ++turn) {
    EXPECT_EQ(m_engine->order_patrol_path(unit, order, out, m_events), GE::ORDER_LATER);
    unit->m_moves = 3;
  }
  EXPECT_EQ(unit->m_loc, MapLoc(5, 5));
  EXPECT_EQ(order.m_index, 0);
  // An index from a broken order never reads outside the offsets.
  order.m_index = 57;
  EXPECT_EQ(m_engine->order_patrol_path(unit, order, out, m_events), GE::ORDER_LATER);
  // The unit is already home, so an index past the end finishes like the way back: the round is
  // reset and the order stays in force.
  EXPECT_EQ(order.m_index, 0);
}

}  // namespace
}  // namespace enginetest
