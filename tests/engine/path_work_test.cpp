// Walking orders that do work on the way: the work order they put in front of
// themselves, its removal once done, and the squares they pass over.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine/game_map.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Lists the queue in stored order and leaves out the cursor, so tests check m_cursor separately to
// know which order is current.
std::vector<int32_t> kinds_of(const EngineUnit* unit) {
  std::vector<int32_t> out;
  for (const auto& o : unit->m_orders.m_list) out.push_back(o->m_kind);
  return out;
}

// Each test puts one engineer of player 0 on a 10 by 10 map with a single walking order, calls an
// order handler directly through run() or the whole queue through execute_orders(), then checks
// the queue, the cursor and the square reached.
class PathWorkTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    enable();
  }
  // Writes into the current engine's rules and unit types, so a test that calls make_engine()
  // again has to call this again as well.
  void enable() {
    m_engine->m_gsi->m_rules.m_def_ovl_road = true;
    m_engine->m_gsi->m_rules.m_def_ovl_mine = true;
    UnitType* en = m_engine->m_unit_db.find_type(BasicId("EN"));
    en->disables_mines = true;
    en->scans_mines = true;
    // The assignment replaces the whole table, leaving 'P' as the one terrain with a road time;
    // the mountain case below depends on that.
    en->road_times = {{'P', 3}};
  }
  // An engineer at the square whose only order is the walk.
  EngineUnit* worker(MapLoc at, int32_t kind, std::vector<MapLoc> locs, int32_t moves = 2) {
    // The default of 2 moves lets the unit cover two squares of open ground, so a target three
    // squares off stays out of reach in one call.
    EngineUnit* unit = place("EN", 0, at);
    unit->m_moves = moves;
    unit->m_orders.append(std::make_unique<PathEngineOrder>(kind, std::move(locs), 0));
    // The cursor has to point at the walk before walk() or run() is used, because both work on the
    // current order.
    unit->m_orders.m_cursor = 0;
    return unit;
  }
  // The cast is unchecked: the current order must be a PathEngineOrder. Once a handler has put
  // ORDER_MINE or ORDER_BUILD_ROAD in front, the cursor has to be moved back to the walk first.
  PathEngineOrder& walk(EngineUnit* unit) {
    return static_cast<PathEngineOrder&>(*unit->m_orders.current());
  }
  // Makes exactly one handler call, without the queue loop of execute_orders(), and drops the out
  // value; a test that needs out calls the handler itself. Kinds other than the two mine walks go
  // to the road builder.
  int32_t run(EngineUnit* unit) {
    int32_t out = 0;
    PathEngineOrder& order = walk(unit);
    switch (order.m_kind) {
      case ORDER_SWEEP_MINES:
        return m_engine->order_sweep_mines(unit, order, out, m_events);
      case ORDER_LAY_MINES:
        return m_engine->order_lay_mines(unit, order, out, m_events);
      default:
        return m_engine->order_build_road_path(unit, order, out, m_events);
    }
  }
};

TEST_F(PathWorkTest, SweeperOnAMineInsertsTheClearingAndRemovesItWhenDone) {
  m_engine->toggle_mine(1, MapLoc(2, 2), m_scan);
  EngineUnit* unit = worker(MapLoc(2, 2), ORDER_SWEEP_MINES, {MapLoc(5, 2)});
  EXPECT_EQ(run(unit), GE::ORDER_LATER);
  // The clearing goes in front of the walk while the cursor stays 0, so the cursor now means the
  // inserted order and the walk waits at position 1.
  EXPECT_EQ(kinds_of(unit), (std::vector<int32_t>{ORDER_MINE, ORDER_SWEEP_MINES}));
  EXPECT_EQ(unit->m_orders.m_cursor, 0);
  EXPECT_EQ(unit->m_loc, MapLoc(2, 2));

  // The start of turn cleared the mine and the walk is current again.
  m_engine->toggle_mine(1, MapLoc(2, 2), m_scan);
  // toggle_mine() lays or removes depending on what is there, so this makes sure the second call
  // really took the mine away.
  ASSERT_EQ(m_engine->m_map->mine_at(MapLoc(2, 2)), nullptr);
  unit->m_orders.m_cursor = 1;
  // A start value of -1 shows that the handler itself wrote OUT_NO_MOVES.
  int32_t out = -1;
  // It walks on; the step that takes the last point ends the call.
  EXPECT_EQ(m_engine->order_sweep_mines(unit, walk(unit), out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(out, GE::OUT_NO_MOVES);
  // The finished ORDER_MINE in front of the walk is dropped by the walk's own handler, which moves
  // the cursor from 1 back to 0 so that it still means the walk.
  EXPECT_EQ(kinds_of(unit), (std::vector<int32_t>{ORDER_SWEEP_MINES}));
  EXPECT_EQ(unit->m_orders.m_cursor, 0);
  // Two moves take the unit from x = 2 to x = 4, one square short of the target at x = 5.
  EXPECT_EQ(unit->m_loc, MapLoc(4, 2));
}

TEST_F(PathWorkTest, SweeperStopsOnAMineFoundOnTheWay) {
  // The mine lies on the straight line to the target, but the path search may avoid it, so the
  // test accepts both outcomes.
  m_engine->toggle_mine(0, MapLoc(3, 2), m_scan);
  EngineUnit* unit = worker(MapLoc(2, 2), ORDER_SWEEP_MINES, {MapLoc(6, 2)});
  const int32_t status = run(unit);
  if (unit->m_loc == MapLoc(3, 2)) {
    EXPECT_EQ(status, GE::ORDER_LATER);
    EXPECT_EQ(kinds_of(unit), (std::vector<int32_t>{ORDER_MINE, ORDER_SWEEP_MINES}));
  } else {
    // The path went round the mine.
    EXPECT_EQ(kinds_of(unit), (std::vector<int32_t>{ORDER_SWEEP_MINES}));
  }
}

TEST_F(PathWorkTest, BuilderOnAListedSquareWithoutRoadInsertsTheRoadWork) {
  // The unit already stands on the first listed square, so the road work has to come before any
  // step towards (3, 2).
  EngineUnit* unit = worker(MapLoc(2, 2), ORDER_BUILD_ROAD_PATH, {MapLoc(2, 2), MapLoc(3, 2)});
  EXPECT_EQ(run(unit), GE::ORDER_LATER);
  EXPECT_EQ(kinds_of(unit).front(), ORDER_BUILD_ROAD);
  EXPECT_EQ(unit->m_orders.m_cursor, 0);
}

TEST_F(PathWorkTest, SquaresPassedOverLeaveNothingToDo) {
  struct Case {
    const char* name;
    int32_t kind;
    bool road, mine;
    std::vector<MapLoc> locs;
    // Start value for m_index; 9 lies past a list of one square and -3 lies before the start of an
    // empty one, and neither may be used to read the list.
    int32_t index;
  };
  const Case cases[] = {
      {"road builder on its own square with a road", ORDER_BUILD_ROAD_PATH, true, false, {MapLoc(2, 2)}, 0},
      {"mine layer on its own square with a mine", ORDER_LAY_MINES, false, true, {MapLoc(2, 2)}, 0},
      {"sweeper with only its own square", ORDER_SWEEP_MINES, false, false, {MapLoc(2, 2)}, 0},
      {"squares off the map", ORDER_LAY_MINES, false, false, {MapLoc(40, 2), MapLoc(2, 70)}, 0},
      {"index past the end", ORDER_BUILD_ROAD_PATH, false, false, {MapLoc(5, 5)}, 9},
      {"empty list", ORDER_SWEEP_MINES, false, false, {}, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps the road or mine of one case from deciding the next.
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    enable();
    if (c.road) m_engine->build_road(MapLoc(2, 2), m_scan);
    if (c.mine) m_engine->toggle_mine(0, MapLoc(2, 2), m_scan);
    EngineUnit* unit = worker(MapLoc(2, 2), c.kind, c.locs);
    // Overwrites the index after worker() has built the order, since worker() has no parameter for
    // it.
    walk(unit).m_index = c.index;
    EXPECT_EQ(run(unit), GE::ORDER_GO_ON);
    // The handler reports the end of the walk through its status alone; the order itself stays in
    // the queue.
    EXPECT_EQ(unit->m_orders.size(), 1);
    EXPECT_EQ(unit->m_loc, MapLoc(2, 2));
  }
}

TEST_F(PathWorkTest, WorkThatCannotBeDoneOnTheSquareIsPassedAndTheWalkGoesOn) {
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<MapLoc> locs;
    MapLoc ends_at;
    std::vector<int32_t> kinds;  // the queue afterwards, Sentry last
    // Tells whether the walk is over: 1 in the mine layer's case means Sentry is current, while 0
    // means the inserted road work or the unfinished walk still is.
    int32_t cursor;
  };
  const Case cases[] = {
      // The mountain has no road time; the plains next to it have one.
      {"road builder on terrain without a road time", ORDER_BUILD_ROAD_PATH, {MapLoc(2, 2), MapLoc(3, 2)},
       MapLoc(3, 2), {ORDER_BUILD_ROAD, ORDER_BUILD_ROAD_PATH, ORDER_SENTRY}, 0},
      {"mine layer whose laying never ends", ORDER_LAY_MINES, {MapLoc(2, 2), MapLoc(3, 2)}, MapLoc(3, 2),
       {ORDER_LAY_MINES, ORDER_SENTRY}, 1},
      {"sweeper whose clearing never ends", ORDER_SWEEP_MINES, {MapLoc(4, 2)}, MapLoc(4, 2),
       {ORDER_SWEEP_MINES, ORDER_SENTRY}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_engine({{}, {}}, 10, 10);
    m_engine->m_cur_player = 0;
    enable();
    UnitType* en = m_engine->m_unit_db.find_type(BasicId("EN"));
    // INT_MAX stands for work that cannot end; both times are set in each case, though only the
    // mine cases use them.
    en->mine_build_time = INT_MAX;
    en->mine_disable_time = INT_MAX;
    // Has to follow make_engine(), which supplies a new map. The mountain is missing from
    // road_times, so the builder passes (2, 2) and starts its road on (3, 2).
    set_terrain(MapLoc(2, 2), T_MOUNTAIN);
    if (c.kind == ORDER_SWEEP_MINES) m_engine->toggle_mine(1, MapLoc(2, 2), m_scan);
    EngineUnit* unit = worker(MapLoc(2, 2), c.kind, c.locs);
    // The order behind the walk shows whether execute_orders() moved past the walk or stayed on
    // it.
    unit->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
    m_engine->execute_orders(unit, m_events);
    EXPECT_EQ(unit->m_loc, c.ends_at);
    EXPECT_EQ(kinds_of(unit), c.kinds);
    EXPECT_EQ(unit->m_orders.m_cursor, c.cursor);
  }
}

TEST_F(PathWorkTest, WithoutMovementTheWalkIsFinished) {
  // With 0 moves the walk is given up, not kept for a later turn: the cursor goes on to Sentry
  // although (5, 2) was not reached.
  EngineUnit* unit = worker(MapLoc(2, 2), ORDER_LAY_MINES, {MapLoc(5, 2)}, 0);
  unit->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  m_engine->execute_orders(unit, m_events);
  EXPECT_EQ(unit->m_orders.m_cursor, 1);
  EXPECT_EQ(unit->m_loc, MapLoc(2, 2));
}

TEST_F(PathWorkTest, ATypeWithoutTheAbilityGoesOn) {
  EngineUnit* unit = place("IN", 0, MapLoc(2, 2));
  unit->m_moves = 3;
  for (const int32_t kind : {ORDER_SWEEP_MINES, ORDER_LAY_MINES, ORDER_BUILD_ROAD_PATH}) {
    // The order is built outside the queue because this unit has none; run() could not be used, as
    // it takes the current order from the queue.
    PathEngineOrder order(kind, {MapLoc(5, 2)}, 0);
    int32_t out = 0;
    const int32_t status = kind == ORDER_SWEEP_MINES ? m_engine->order_sweep_mines(unit, order, out, m_events)
                           : kind == ORDER_LAY_MINES ? m_engine->order_lay_mines(unit, order, out, m_events)
                                                     : m_engine->order_build_road_path(unit, order, out, m_events);
    EXPECT_EQ(status, GE::ORDER_GO_ON);
  }
  EXPECT_EQ(unit->m_loc, MapLoc(2, 2));
}

TEST_F(PathWorkTest, LayerWalksToTheListedSquareThenLaysTheMine) {
  EngineUnit* unit = worker(MapLoc(2, 2), ORDER_LAY_MINES, {MapLoc(3, 2)});
  // One call does both steps: the unit uses one of its two moves to reach (3, 2), then puts
  // ORDER_MINE in front. Laying and clearing share that order kind.
  EXPECT_EQ(run(unit), GE::ORDER_LATER);
  EXPECT_EQ(unit->m_loc, MapLoc(3, 2));
  EXPECT_EQ(kinds_of(unit).front(), ORDER_MINE);
}

}  // namespace
}  // namespace enginetest
