// Running a unit's standing orders: the driver's statuses and out codes, the
// guard against queues that never stop, the kinds the driver settles itself,
// and a unit that is destroyed by its own order.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "Source/unit_update_event.h"
#include "engine/game_map.h"
#include "platform/core/message_box.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

std::unique_ptr<EngineOrder> plain(int32_t kind) { return std::make_unique<EngineOrder>(kind); }
std::unique_ptr<EngineOrder> move(int32_t direction, bool force = false) {
  return std::make_unique<MoveEngineOrder>(ORDER_MOVE, direction, force);
}
std::unique_ptr<EngineOrder> path(int32_t kind, std::vector<MapLoc> locs, int32_t index = 0) {
  return std::make_unique<PathEngineOrder>(kind, std::move(locs), index);
}

std::vector<int32_t> kinds_of(const EngineUnit* unit) {
  std::vector<int32_t> out;
  for (const auto& o : unit->m_orders.m_list) out.push_back(o->m_kind);
  return out;
}

// The engine with a single-step move the test decides: each call runs the
// script (or refuses, as the base engine does, without one) and is counted.
class ScriptedEngine : public TestEngine {
 public:
  using TestEngine::TestEngine;
  int32_t move_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events) override {
    ++m_steps;
    m_last_direction = direction;
    m_last_flags = flags;
    return m_script ? m_script(unit, events) : GE::move_step(unit, direction, flags, events);
  }
  std::function<int32_t(EngineUnit*, EventQueue&)> m_script;
  int m_steps = 0;
  int32_t m_last_direction = -1;
  uint8_t m_last_flags = 0;
};

// Every assertion box shown while it lives.
struct AssertionRecorder {
  AssertionRecorder() {
    set_assert_switch_on(true);
    m_previous = plat::set_message_box_hook([this](void*, const std::string& text, const std::string&, unsigned) {
      m_texts.push_back(text);
      return plat::IDOK;
    });
  }
  ~AssertionRecorder() {
    plat::set_message_box_hook(m_previous);
    set_assert_switch_on(false);
  }
  std::vector<std::string> m_texts;
  plat::MessageBoxHook m_previous;
};

class OrderExecutionTest : public EngineFixture {
 protected:
  static constexpr int kSize = 10;

  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}}, kSize, kSize);
    // The same game over an engine whose single step the test scripts.
    auto engine = std::make_unique<ScriptedEngine>(m_config);
    engine->m_unit_db.copy_from(m_config.m_unit_db);
    engine->m_unit_db.prepare_for_game();
    engine->m_terr_db.copy_from(m_config.m_terr_db);
    set_current_unit_db(&engine->m_unit_db);
    engine->allocate_player_tables();
    auto map = std::make_unique<GameMap>(kSize, kSize, false, false);
    for (int x = 0; x < kSize; ++x)
      for (int y = 0; y < kSize; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
    engine->set_map(std::move(map));
    m_scripted = engine.get();
    m_engine = std::move(engine);
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }

  // The queue as a command leaves it: the orders in place, the cursor given.
  void set_orders(EngineUnit* unit, std::vector<std::unique_ptr<EngineOrder>> orders, int32_t cursor) {
    for (auto& o : orders) unit->m_orders.append(std::move(o));
    unit->m_orders.m_cursor = cursor;
  }

  // The unit updates about the unit in the event queue.
  std::vector<const UnitUpdateEvent*> updates_of(int32_t unit_id) const {
    std::vector<const UnitUpdateEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
      const auto* u = dynamic_cast<const UnitUpdateEvent*>(e);
      if (u && u->m_unit_id == unit_id) out.push_back(u);
    }
    return out;
  }

  // dispatch_order of the unit's current order: {status, out}.
  std::pair<int32_t, int32_t> run_current(EngineUnit* unit) {
    int32_t out = 0;
    const int32_t status = m_engine->dispatch_order(unit, *unit->m_orders.current(), out, m_events);
    return {status, out};
  }

  ScriptedEngine* m_scripted = nullptr;
};

// A Move refused at once goes on (status 1) to Repeat Orders, which brings the
// queue back to the Move: on its twelfth visit the queue is cleared, and the
// one update tells the owner the unit has no orders left.
TEST_F(OrderExecutionTest, RefusedMoveWithRepeatIsClearedOnTheTwelfthVisit) {
  EngineUnit* in = place("IN", 0, MapLoc(5, 5));
  set_orders(in, {}, -1);
  in->m_orders.append(move(2));
  in->m_orders.append(plain(ORDER_REPEAT));
  m_scan.m_events.clear();

  EXPECT_EQ(m_engine->execute_orders(in, m_events), 0);

  EXPECT_EQ(m_scripted->m_steps, 11);
  EXPECT_TRUE(in->m_orders.empty());
  EXPECT_EQ(in->m_orders.m_cursor, -1);
  const auto updates = updates_of(in->id());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(updates[0]->changed(UPDATE_ORDERS));
  EXPECT_TRUE(updates[0]->m_orders.empty());
  EXPECT_EQ(updates[0]->m_player, 0);
  EXPECT_FALSE(m_engine->any_dirty());
}

// A queue whose start order is passed over by the advance on later rounds never
// stands at its start index again: a landed fighter's Land goes on, and from
// then on the advance skips it, so only the refused Move and Repeat Orders are
// left. The run still ends with a cleared queue.
TEST_F(OrderExecutionTest, QueueThatNeverReturnsToItsStartIsClearedToo) {
  EngineUnit* fi = place("FI", 0, MapLoc(4, 4));
  fi->m_landed = true;
  std::vector<std::unique_ptr<EngineOrder>> orders;
  orders.push_back(plain(ORDER_LAND));
  orders.push_back(move(0));
  orders.push_back(plain(ORDER_REPEAT));
  set_orders(fi, std::move(orders), 0);

  m_engine->execute_orders(fi, m_events);

  EXPECT_TRUE(fi->m_orders.empty());
  const auto updates = updates_of(fi->id());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(updates[0]->m_orders.empty());
}

// Kinds that only hold the unit answer 4 at once: the call returns 0, the
// order stays current and nobody is told anything.
TEST_F(OrderExecutionTest, HoldingKindsKeepTheirOrder) {
  const int32_t holding[] = {ORDER_SENTRY,    ORDER_SLEEP,       ORDER_REST_FULL,   ORDER_REST,
                             ORDER_REPAIR_HOST, ORDER_PRODUCING, ORDER_BUILDING,    ORDER_PROD_EFF_TO,
                             ORDER_SKIP_TO_TURN, ORDER_SKIP_TURNS, ORDER_ALERT};
  for (int32_t kind : holding) {
    SCOPED_TRACE(kind);
    EngineUnit* u = place("IN", 0, MapLoc(1, 1));
    std::vector<std::unique_ptr<EngineOrder>> orders;
    if (kind == ORDER_PRODUCING || kind == ORDER_BUILDING)
      orders.push_back(std::make_unique<ProductionEngineOrder>(kind, BasicId("IN"), 3, 1, 1, 0));
    else if (kind >= ORDER_PROD_EFF_TO || kind == ORDER_ALERT)
      orders.push_back(std::make_unique<ValueEngineOrder>(kind, 3));
    else
      orders.push_back(plain(kind));
    orders.push_back(move(0));
    set_orders(u, std::move(orders), 0);
    m_events.m_events.clear();

    EXPECT_EQ(run_current(u), std::make_pair(GE::ORDER_LATER, 0));
    EXPECT_EQ(m_engine->execute_orders(u, m_events), 0);
    EXPECT_EQ(u->m_orders.m_cursor, 0);
    EXPECT_EQ(u->m_orders.size(), 2);
    EXPECT_TRUE(m_events.m_events.empty());
  }
  EXPECT_EQ(m_scripted->m_steps, 0);
}

TEST_F(OrderExecutionTest, EmptyQueueReturnsZeroAndTellsNobody) {
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  m_events.m_events.clear();
  EXPECT_EQ(m_engine->execute_orders(in, m_events), 0);
  EXPECT_TRUE(m_events.m_events.empty());
  EXPECT_EQ(in->m_orders.m_cursor, -1);
}

// The single step's result becomes the out code and decides the status.
TEST_F(OrderExecutionTest, MoveStatusFollowsTheStepResult) {
  struct Case {
    int32_t step;
    int32_t status;
  };
  const Case cases[] = {{0, GE::ORDER_FINISHED},  {61, GE::ORDER_FINISHED}, {49, GE::ORDER_FINISHED},
                        {57, GE::ORDER_UNIT_GONE}, {63, GE::ORDER_BLOCKED},  {58, GE::ORDER_GO_ON},
                        {60, GE::ORDER_GO_ON},     {62, GE::ORDER_GO_ON},    {59, GE::ORDER_GO_ON}};
  EngineUnit* in = place("IN", 0, MapLoc(5, 5));
  set_orders(in, {}, -1);
  in->m_orders.append(move(3, true));
  in->m_orders.m_cursor = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    m_scripted->m_script = [&](EngineUnit*, EventQueue&) { return c.step; };
    EXPECT_EQ(run_current(in), std::make_pair(c.status, c.step));
  }
  EXPECT_EQ(m_scripted->m_last_direction, 3);
  EXPECT_EQ(m_scripted->m_last_flags, 1);
}

// Through the driver: a finished Move advances and stops; a refused one goes on
// to the next order with the out code set back; a blocked one stays current.
TEST_F(OrderExecutionTest, DriverActsOnTheMoveStatus) {
  auto unit_with_move = [&] {
    EngineUnit* u = place("IN", 0, MapLoc(5, 5));
    std::vector<std::unique_ptr<EngineOrder>> orders;
    orders.push_back(move(2));
    orders.push_back(move(4));
    orders.push_back(plain(ORDER_SENTRY));
    set_orders(u, std::move(orders), 0);
    return u;
  };

  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 61; };
  EngineUnit* a = unit_with_move();
  EXPECT_EQ(m_engine->execute_orders(a, m_events), 61);
  EXPECT_EQ(a->m_orders.m_cursor, 1);
  EXPECT_EQ(m_scripted->m_steps, 1);
  ASSERT_EQ(updates_of(a->id()).size(), 1u);

  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 58; };
  EngineUnit* b = unit_with_move();
  EXPECT_EQ(m_engine->execute_orders(b, m_events), 0);
  EXPECT_EQ(b->m_orders.m_cursor, 2);  // both Moves refused, the Sentry holds
  EXPECT_EQ(m_scripted->m_steps, 3);

  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 63; };
  EngineUnit* c = unit_with_move();
  m_events.m_events.clear();
  EXPECT_EQ(m_engine->execute_orders(c, m_events), 63);
  EXPECT_EQ(c->m_orders.m_cursor, 0);
  EXPECT_TRUE(updates_of(c->id()).empty());

  // The last order refused: nothing follows, so its out code is the answer.
  EngineUnit* d = place("IN", 0, MapLoc(6, 6));
  set_orders(d, {}, -1);
  d->m_orders.append(move(2));
  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 58; };
  EXPECT_EQ(m_engine->execute_orders(d, m_events), 58);
  EXPECT_TRUE(d->m_orders.empty());
}

// A landed unit takes off before it moves; a refused take-off lets the driver
// go on with the take-off's out code and makes no step.
TEST_F(OrderExecutionTest, LandedUnitThatCannotTakeOffGoesOnWithCode46) {
  EngineUnit* fi = place("FI", 0, MapLoc(3, 3));
  fi->m_landed = true;
  set_orders(fi, {}, -1);
  fi->m_orders.append(move(1));
  fi->m_orders.m_cursor = 0;
  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 0; };

  EXPECT_EQ(m_engine->execute_orders(fi, m_events), GE::OUT_NOT_HERE);
  EXPECT_EQ(m_scripted->m_steps, 0);
  EXPECT_TRUE(fi->m_orders.empty());
}

// A unit destroyed by its own step: the driver stops at once and touches
// neither the unit nor its queue again (the sanitizers watch this), whatever
// the step answered; the owner gets no update of a unit that is gone.
TEST_F(OrderExecutionTest, UnitDestroyedByItsOwnOrderStopsCleanly) {
  for (int32_t answer : {57, 0, 58}) {
    SCOPED_TRACE(answer);
    EngineUnit* in = place("IN", 0, MapLoc(5, 5));
    const int32_t id = in->id();
    set_orders(in, {}, -1);  // the first advance changes the queue
    in->m_orders.append(move(0));
    in->m_orders.append(move(0));
    in->m_orders.append(plain(ORDER_REPEAT));
    m_scripted->m_steps = 0;
    m_scripted->m_script = [&](EngineUnit* u, EventQueue& events) {
      m_engine->kill_unit(u, UnitDeathReason::DEATH_MINE, nullptr, events);
      return answer;
    };
    m_events.m_events.clear();

    EXPECT_EQ(m_engine->execute_orders(in, m_events), answer);
    EXPECT_EQ(m_scripted->m_steps, 1);
    EXPECT_EQ(m_engine->find_unit(id), nullptr);
    EXPECT_TRUE(updates_of(id).empty());
  }
}

// The same when the unit dies inside a carrier that its step destroys.
TEST_F(OrderExecutionTest, CargoLostWithItsHostDuringItsOwnMoveStopsCleanly) {
  EngineUnit* tr = place("TR", 0, MapLoc(2, 2));
  set_terrain(MapLoc(2, 2), T_SEA);
  EngineUnit* in = place_in("IN", tr);
  const int32_t id = in->id();
  set_orders(in, {}, -1);
  in->m_orders.append(move(4));
  in->m_orders.append(plain(ORDER_SENTRY));
  m_scripted->m_script = [&](EngineUnit* u, EventQueue& events) {
    m_engine->kill_unit(u->m_my_host, UnitDeathReason::DEATH_KILLED_DEFENDING, nullptr, events);
    return 57;
  };

  EXPECT_EQ(m_engine->execute_orders(in, m_events), 57);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  EXPECT_TRUE(updates_of(id).empty());
}

// A finished movement order of a unit whose host sentries its cargo leaves the
// unit on Sentry; other finished orders do not.
TEST_F(OrderExecutionTest, FinishedMoveInsideASentryingHostSentriesTheUnit) {
  set_terrain(MapLoc(2, 2), T_SEA);
  EngineUnit* tr = place("TR", 0, MapLoc(2, 2));
  EngineUnit* in = place_in("IN", tr);
  set_orders(in, {}, -1);
  in->m_orders.append(move(8));
  in->m_orders.m_cursor = 0;
  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 0; };

  EXPECT_EQ(m_engine->execute_orders(in, m_events), 0);
  EXPECT_EQ(kinds_of(in), std::vector<int32_t>{ORDER_SENTRY});
  ASSERT_NE(in->m_orders.current(), nullptr);
  EXPECT_EQ(in->m_orders.current()->m_kind, ORDER_SENTRY);

  // An empty landing craft in the same transport finishes Unload Till Empty.
  EngineUnit* lc = place_in("LC", tr);
  set_orders(lc, {}, -1);
  lc->m_orders.append(plain(ORDER_UNLOAD_TILL_EMPTY));
  lc->m_orders.m_cursor = 0;
  EXPECT_EQ(m_engine->execute_orders(lc, m_events), 0);
  EXPECT_TRUE(lc->m_orders.empty());
}

// The kinds the driver settles without an order family of their own.
TEST_F(OrderExecutionTest, InlineKinds) {
  m_engine->m_gsi->m_rules.m_def_ovl_road = true;
  m_engine->m_gsi->m_rules.m_def_ovl_mine = true;
  type("IN")->can_exploit = true;
  m_engine->m_map->set_resource(40, MapLoc(7, 7));

  struct Case {
    const char* name;
    std::function<EngineUnit*()> make;  // the unit with its order current
    int32_t status;
    int32_t out;
  };
  auto with = [&](const char* t, MapLoc loc, std::unique_ptr<EngineOrder> order) {
    EngineUnit* u = place(t, 0, loc);
    set_orders(u, {}, -1);
    u->m_orders.append(std::move(order));
    u->m_orders.m_cursor = 0;
    return u;
  };
  auto mined = [&](MapLoc loc) {
    m_engine->m_map->put_mine(std::make_unique<MapMine>(1, loc.key(), 1), loc);
  };
  const std::vector<Case> cases = {
      {"exploit on a resource", [&] { return with("IN", MapLoc(7, 7), plain(ORDER_EXPLOIT)); }, 4, 0},
      {"exploit without one", [&] { return with("IN", MapLoc(6, 7), plain(ORDER_EXPLOIT)); }, 1, 0},
      {"exploit by a type that cannot", [&] { return with("AR", MapLoc(7, 7), plain(ORDER_EXPLOIT)); }, 1, 0},
      {"road to build", [&] { return with("EN", MapLoc(1, 1), plain(ORDER_BUILD_ROAD)); }, 4, 0},
      {"road already there",
       [&] {
         m_engine->m_map->set_road(MapLoc(1, 2));
         return with("EN", MapLoc(1, 2), plain(ORDER_BUILD_ROAD));
       },
       5, 0},
      {"road by a type that cannot", [&] { return with("IN", MapLoc(1, 3), plain(ORDER_BUILD_ROAD)); }, 1, 0},
      {"mine to lay", [&] { return with("EN", MapLoc(2, 1), plain(ORDER_MINE)); }, 4, 0},
      {"mine to clear without the skill",
       [&] {
         mined(MapLoc(2, 2));
         return with("EN", MapLoc(2, 2), plain(ORDER_MINE));
       },
       1, GE::OUT_NOT_ALLOWED},
      {"mine by a type that cannot", [&] { return with("IN", MapLoc(2, 3), plain(ORDER_MINE)); }, 1,
       GE::OUT_NOT_ALLOWED},
      {"mine work while carried",
       [&] {
         EngineUnit* ci = place("CI", 0, MapLoc(2, 4));
         EngineUnit* en = place_in("EN", ci);
         en->m_orders.append(plain(ORDER_MINE));
         en->m_orders.m_cursor = 0;
         return en;
       },
       1, GE::OUT_NOT_ALLOWED},
      {"unload till empty, cargo aboard",
       [&] {
         EngineUnit* ci = with("CI", MapLoc(3, 1), plain(ORDER_UNLOAD_TILL_EMPTY));
         place_in("IN", ci);
         return ci;
       },
       4, 0},
      {"unload till empty, nothing aboard", [&] { return with("CI", MapLoc(3, 2), plain(ORDER_UNLOAD_TILL_EMPTY)); },
       5, 0},
      {"load till full, room left", [&] { return with("LC", MapLoc(9, 5), plain(ORDER_LOAD_TILL_FULL_ND)); }, 4, 0},
      {"load till full, full",
       [&] {
         EngineUnit* lc = with("LC", MapLoc(9, 8), plain(ORDER_LOAD_TILL_FULL));
         place_in("IN", lc);
         place_in("IN", lc);
         return lc;
       },
       5, 0},
      {"range fire without targets", [&] { return with("AR", MapLoc(4, 1), path(ORDER_RANGE_FIRE, {})); }, 1, 0},
      {"range fire at an index past the list",
       [&] { return with("AR", MapLoc(4, 2), path(ORDER_RANGE_FIRE, {MapLoc(4, 4)}, 1)); }, 1, GE::OUT_FIRE_NOTHING},
      {"range fire at a negative index",
       [&] { return with("AR", MapLoc(4, 3), path(ORDER_RANGE_FIRE, {MapLoc(4, 4)}, -1)); }, 1,
       GE::OUT_FIRE_NOTHING},
      {"range fire off the map",
       [&] { return with("AR", MapLoc(4, 5), path(ORDER_RANGE_FIRE, {MapLoc(40, 4)}, 0)); }, 1,
       GE::OUT_FIRE_NOTHING},
      {"patrol round an index past the list",
       [&] { return with("IN", MapLoc(5, 1), path(ORDER_PATROL_LOCATION, {MapLoc(5, 5)}, 3)); }, 1,
       GE::OUT_IMPOSSIBLE},
      {"patrol round an empty list", [&] { return with("IN", MapLoc(5, 2), path(ORDER_PATROL_LOCATION, {}, 0)); }, 1,
       GE::OUT_IMPOSSIBLE},
      {"move to, nothing on the map",
       [&] { return with("IN", MapLoc(6, 1), path(ORDER_MOVE_TO, {MapLoc(60, 1), MapLoc(1, 60)})); }, 1, 0},
      {"move to, negative index",
       [&] { return with("IN", MapLoc(6, 2), path(ORDER_MOVE_TO, {MapLoc(6, 4)}, -2)); }, 1, 0},
      {"move to, index past the list",
       [&] { return with("IN", MapLoc(6, 3), path(ORDER_MOVE_TO, {MapLoc(6, 4)}, 1)); }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineUnit* u = c.make();
    EXPECT_EQ(run_current(u), std::make_pair(c.status, c.out));
  }

  // Without the overlays the work orders have nothing to do.
  m_engine->m_gsi->m_rules.m_def_ovl_road = false;
  m_engine->m_gsi->m_rules.m_def_ovl_mine = false;
  EXPECT_EQ(run_current(with("EN", MapLoc(8, 1), plain(ORDER_BUILD_ROAD))), std::make_pair(1, 0));
  EXPECT_EQ(run_current(with("EN", MapLoc(8, 2), plain(ORDER_MINE))), std::make_pair(1, GE::OUT_NOT_ALLOWED));
}

// Off-map waypoints are passed over; a Move To with none left goes on.
TEST_F(OrderExecutionTest, MoveToSkipsWaypointsOffTheMap) {
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  set_orders(in, {}, -1);
  in->m_orders.append(path(ORDER_MOVE_TO, {MapLoc(30, 1), MapLoc(1, 30)}));
  in->m_orders.append(plain(ORDER_SENTRY));
  in->m_orders.m_cursor = 0;
  EXPECT_EQ(m_engine->execute_orders(in, m_events), 0);
  EXPECT_EQ(kinds_of(in), (std::vector<int32_t>{ORDER_MOVE_TO, ORDER_SENTRY}));
  EXPECT_EQ(in->m_orders.m_cursor, 1);
  EXPECT_EQ(m_scripted->m_steps, 0);
}

// Each waypoint reached ends the call: the next leg starts at the next one.
TEST_F(OrderExecutionTest, MoveToStopsAtEachWaypoint) {
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  set_orders(in, {}, -1);
  in->m_orders.append(path(ORDER_MOVE_TO, {MapLoc(1, 1), MapLoc(1, 4), MapLoc(4, 4)}));
  in->m_orders.m_cursor = 0;
  in->m_visited.insert(MapLoc(2, 2).key());
  in->m_stop_next_step = true;

  EXPECT_EQ(m_engine->execute_orders(in, m_events), 0);

  const auto* order = dynamic_cast<const PathEngineOrder*>(in->m_orders.current());
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_index, 1);
  EXPECT_TRUE(in->m_visited.empty());
  EXPECT_FALSE(in->m_stop_next_step);
  const auto updates = updates_of(in->id());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(updates[0]->changed(UPDATE_ORDERS));
}

// After every leg a carried unit must belong to its host's owner: a mismatch
// is reported as an internal error and execution goes on.
TEST_F(OrderExecutionTest, MoveToChecksThatCargoBelongsToItsHostsOwner) {
  AssertionRecorder asserts;
  set_terrain(MapLoc(2, 2), T_SEA);
  EngineUnit* tr = place("TR", 0, MapLoc(2, 2));
  EngineUnit* in = place_in("IN", tr);
  in->m_orders.append(path(ORDER_MOVE_TO, {MapLoc(2, 2), MapLoc(5, 5)}));
  in->m_orders.m_cursor = 0;

  in->m_owner = 0;
  m_engine->execute_orders(in, m_events);
  EXPECT_TRUE(asserts.m_texts.empty());

  in->m_owner = 1;  // as a faulty owner change would leave it
  dynamic_cast<PathEngineOrder*>(in->m_orders.current())->m_index = 0;
  m_engine->execute_orders(in, m_events);
  ASSERT_EQ(asserts.m_texts.size(), 1u);
  EXPECT_NE(asserts.m_texts[0].find("unit->m_owner == unit->m_my_host->m_owner"), std::string::npos);
  EXPECT_EQ(dynamic_cast<PathEngineOrder*>(in->m_orders.current())->m_index, 1);
  in->m_owner = 0;
}

// A Move To whose step destroys the unit ends the call with 57 and leaves
// nothing that points at the unit.
TEST_F(OrderExecutionTest, UnitDestroyedOnItsMoveToStopsCleanly) {
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  in->m_moves = 3;
  const int32_t id = in->id();
  set_orders(in, {}, -1);
  in->m_orders.append(path(ORDER_MOVE_TO, {MapLoc(1, 4)}));
  in->m_orders.append(plain(ORDER_REPEAT));
  m_scripted->m_script = [&](EngineUnit* u, EventQueue& events) {
    m_engine->kill_unit(u, UnitDeathReason::DEATH_MINE, nullptr, events);
    return 57;
  };

  EXPECT_EQ(m_engine->execute_orders(in, m_events), 57);
  EXPECT_EQ(m_scripted->m_steps, 1);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  EXPECT_TRUE(updates_of(id).empty());
}

// Internal errors: a kind outside the table, an order of the wrong class, and
// Repeat Orders met as the order to run: 20, with an assertion, nothing changed.
TEST_F(OrderExecutionTest, OrdersTheDriverCannotRunAnswer20) {
  AssertionRecorder asserts;
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  set_orders(in, {}, -1);
  in->m_orders.append(plain(50));
  in->m_orders.m_cursor = 0;
  m_events.m_events.clear();
  EXPECT_EQ(m_engine->execute_orders(in, m_events), 20);
  EXPECT_EQ(in->m_orders.m_cursor, 0);
  EXPECT_TRUE(m_events.m_events.empty());

  EngineUnit* ar = place("AR", 0, MapLoc(2, 1));
  set_orders(ar, {}, -1);
  ar->m_orders.append(plain(ORDER_MOVE));  // a Move without its direction
  ar->m_orders.m_cursor = 0;
  EXPECT_EQ(m_engine->execute_orders(ar, m_events), 20);
  EXPECT_EQ(m_scripted->m_steps, 0);

  EngineUnit* en = place("EN", 0, MapLoc(3, 1));
  set_orders(en, {}, -1);
  en->m_orders.append(plain(ORDER_REPEAT));
  int32_t out = 0;
  EXPECT_EQ(m_engine->dispatch_order(en, *en->m_orders.m_list.front(), out, m_events), -1);
  EXPECT_EQ(asserts.m_texts.size(), 3u);
}

// Every kind of the table runs on a plain unit without touching anything it
// should not, and answers a status the driver knows.
TEST_F(OrderExecutionTest, EveryKindAnswersAKnownStatus) {
  m_scripted->m_script = [](EngineUnit*, EventQueue&) { return 58; };
  for (int32_t kind = 0; kind < ORDER_KIND_COUNT; ++kind) {
    if (kind == ORDER_REPEAT) continue;
    SCOPED_TRACE(kind);
    EngineUnit* u = place("IN", 0, MapLoc(kind % kSize, kind / kSize));
    std::unique_ptr<EngineOrder> order;
    switch (kind) {
      case ORDER_PRODUCING:
      case ORDER_BUILDING:
        order = std::make_unique<ProductionEngineOrder>(kind, BasicId("IN"), 2, 0, 1, 0);
        break;
      case ORDER_MOVE_TO:
      case ORDER_SWEEP_MINES:
      case ORDER_PATROL_LOCATION:
      case ORDER_BUILD_ROAD_PATH:
      case ORDER_LAY_MINES:
      case ORDER_RANGE_FIRE:
        order = path(kind, {MapLoc(9, 9)});
        break;
      case ORDER_PATROL_PATH:
        order = std::make_unique<PatrolPathEngineOrder>(kind, u->id(), std::vector<PatrolPathEngineOrder::Offset>{{1, 0}},
                                                        0);
        break;
      case ORDER_LOAD:
      case ORDER_UNLOAD:
        order = std::make_unique<CargoEngineOrder>(kind, 1);
        break;
      case ORDER_MOVE_TO_UNIT:
      case ORDER_ESCORT:
        order = std::make_unique<UnitTargetEngineOrder>(kind, u->id());
        break;
      case ORDER_MAINTAIN_POS:
        order = std::make_unique<MaintainPosEngineOrder>(kind, u->id(), 1, 1);
        break;
      case ORDER_PROD_EFF_TO:
      case ORDER_SKIP_TO_TURN:
      case ORDER_SKIP_TURNS:
      case ORDER_BUILD_ROAD:
      case ORDER_MINE:
      case ORDER_ALERT:
        order = std::make_unique<ValueEngineOrder>(kind, 1);
        break;
      case ORDER_MOVE:
        order = move(0);
        break;
      default:
        order = plain(kind);
    }
    set_orders(u, {}, -1);
    u->m_orders.append(std::move(order));
    u->m_orders.m_cursor = 0;
    const auto [status, out] = run_current(u);
    EXPECT_TRUE(status == 1 || status == 2 || status == 4 || status == 5 || status == 6) << status;
    (void)out;
    if (status != GE::ORDER_UNIT_GONE) {
      EXPECT_NE(m_engine->find_unit(u->id()), nullptr);
    }
  }
}

}  // namespace
}  // namespace enginetest
