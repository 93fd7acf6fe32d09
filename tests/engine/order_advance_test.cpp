// The order queue advance: which orders the queue stops at and how they are set
// up, Repeat Orders, the owner's drain figures, the cursor, clearing, keeping a
// re-sent order's progress and the may-make check.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_map.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// An order built from the base class carries only its kind, with no value, path or unit type. That
// suffices for kinds such as Sentry or Land, where the queue decides from the unit's own state.
std::unique_ptr<EngineOrder> plain(int32_t kind) { return std::make_unique<EngineOrder>(kind); }
std::unique_ptr<EngineOrder> value(int32_t kind, int32_t v) { return std::make_unique<ValueEngineOrder>(kind, v); }
// The index can be preset to a leg already under way, which lets a case tell orders that restart
// their path from orders that keep their place in it.
std::unique_ptr<EngineOrder> path(int32_t kind, std::vector<MapLoc> locs, int32_t index = 0) {
  return std::make_unique<PathEngineOrder>(kind, std::move(locs), index);
}
// The turns left start at INT_MAX and the start turn at 0, values the engine would not settle on,
// so a check that reads 3 turns and start turn 5 proves that the advance wrote them. The count
// defaults to INT_MAX for a run without a practical end.
std::unique_ptr<EngineOrder> producing(const char* type, int32_t count = INT_MAX) {
  return std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId(type), INT_MAX, 0, count, 0);
}
// The 77 turns, start turn 0, count 5 and 3 made are deliberately wrong for a fresh order.
// Reaching it must overwrite all four, for example to 6 turns, start turn 5, count 1 and none
// made.
std::unique_ptr<EngineOrder> building(const char* type) {
  return std::make_unique<BuildingEngineOrder>(ORDER_BUILDING, BasicId(type), 77, 0, 5, 3);
}

template <class T>
T* order_at(EngineUnit* unit, int32_t index) {
  // A bad index throws from at(), including a cursor of -1, which turns into a huge size_t. An
  // order of another class gives null instead, so a caller unsure of the class has to check the
  // result.
  return dynamic_cast<T*>(unit->m_orders.m_list.at(static_cast<std::size_t>(index)).get());
}

// Reads the whole list whatever the cursor says, so orders already passed still show up. An empty
// result therefore means that the queue was cleared, not merely that it has run through.
std::vector<int32_t> kinds_of(const EngineUnit* unit) {
  std::vector<int32_t> out;
  for (const auto& o : unit->m_orders.m_list) out.push_back(o->m_kind);
  return out;
}

class OrderAdvanceTest : public EngineFixture {
 protected:
  // The base SetUp has to run before make_engine. With two seats the valid owners are 0 and 1,
  // which is why the tests use -1 and 2 as owners out of range. Turn 5 is the start turn that
  // newly reached orders are expected to record.
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_engine->m_turn = 5;
  }

  // Looks the type up in the current engine's unit table, so an edit made through the result
  // belongs to that engine. Tests that call make_engine again have to repeat their edits
  // afterwards.
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }

  // Appending leaves the cursor where it is. Tests can therefore fill a queue first and advance
  // later, or add an order behind the current one and advance onto it.
  void give(EngineUnit* unit, std::unique_ptr<EngineOrder> order) { unit->m_orders.append(std::move(order)); }

  // A calculator fed by hand, to compare the engine's figures with.
  void expect_same_figures(const DrainCalculator& expected, int32_t player, const std::string& what) {
    const DrainCalculator& got = *m_engine->m_dcalc[static_cast<std::size_t>(player)];
    EXPECT_EQ(got.m_idle_rt, expected.m_idle_rt) << what;
    EXPECT_EQ(got.m_prod_rt, expected.m_prod_rt) << what;
    EXPECT_EQ(got.m_cost_rt, expected.m_cost_rt) << what;
    EXPECT_EQ(got.m_exploit_rt, expected.m_exploit_rt) << what;
  }
};

// One order in front of a Sentry: the queue stops at it (cursor 0) or passes
// over it to the Sentry (cursor 1).
TEST_F(OrderAdvanceTest, WhichOrdersTheQueueStopsAt) {
  // The unit is made by a function, not stored, because it has to be placed in the engine that the
  // loop builds for its case. A unit created while the table is being filled would belong to an
  // engine that is replaced before the advance runs.
  struct Case {
    const char* name;
    std::function<EngineUnit*()> make;  // the unit, its first order given
    bool stops;
    std::function<void(EngineUnit*)> check;
  };
  const MapLoc here(2, 2);
  // Places the unit for seat 0, the seat whose handicap and excluded types the cases change. The
  // level defaults to the ground, so only cases about orbit, re-entry, flight or depth pass one.
  auto with = [&](const char* t, std::unique_ptr<EngineOrder> order, int32_t level = LEVEL_GROUND) {
    EngineUnit* u = place(t, 0, here, level);
    give(u, std::move(order));
    return u;
  };
  // The Move To rows show two steps: the index goes back to 0, then leading squares equal to the
  // unit's own are skipped. A path of own square and (3,2) ends at index 1, and two own squares
  // leave nothing to do. With (5,5) and the own square at index 1, the reset gives index 0;
  // without it the order would look finished and be passed over.
  std::vector<Case> cases = {
      {"Move To own square only", [&] { return with("IN", path(ORDER_MOVE_TO, {here, here})); }, false, nullptr},
      {"Move To past own square", [&] { return with("IN", path(ORDER_MOVE_TO, {here, MapLoc(3, 2)})); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<PathEngineOrder>(u, 0)->m_index, 1); }},
      {"Move To empty", [&] { return with("IN", path(ORDER_MOVE_TO, {})); }, false, nullptr},
      {"Move To restarts its index", [&] { return with("IN", path(ORDER_MOVE_TO, {MapLoc(5, 5), here}, 1)); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<PathEngineOrder>(u, 0)->m_index, 0); }},
      {"Launch on the ground", [&] { return with("SA", plain(ORDER_LAUNCH)); }, true, nullptr},
      {"Launch in orbit", [&] { return with("SA", plain(ORDER_LAUNCH), LEVEL_ORBITAL); }, false, nullptr},
      {"Launch re-entering", [&] { return with("SA", plain(ORDER_LAUNCH), LEVEL_REENTRY); }, false, nullptr},
      {"Re-Enter in orbit", [&] { return with("SA", plain(ORDER_REENTER), LEVEL_ORBITAL); }, true, nullptr},
      {"Re-Enter re-entering", [&] { return with("SA", plain(ORDER_REENTER), LEVEL_REENTRY); }, false, nullptr},
      {"Land flying", [&] { return with("FI", plain(ORDER_LAND), LEVEL_OVERFLIGHT); }, true, nullptr},
      {"Land landed",
       [&] {
         EngineUnit* u = with("FI", plain(ORDER_LAND));
         // The landed mark is set after placing and before the advance, because it is what makes
         // Land pointless here. The flying case without it stops at the same order.
         u->m_landed = true;
         return u;
       },
       false, nullptr},
      {"Land ground type", [&] { return with("IN", plain(ORDER_LAND)); }, false, nullptr},
      {"Takeoff landed",
       [&] {
         EngineUnit* u = with("FI", plain(ORDER_TAKEOFF));
         // Takeoff needs a unit that is landed or carried. The same type on the ground level with
         // neither state is passed over in a later row, so the level alone does not decide.
         u->m_landed = true;
         return u;
       },
       true, nullptr},
      {"Takeoff carried",
       [&] {
         EngineUnit* u = place_in("FI", place("CI", 0, here));
         give(u, plain(ORDER_TAKEOFF));
         return u;
       },
       true, nullptr},
      {"Takeoff flying", [&] { return with("FI", plain(ORDER_TAKEOFF), LEVEL_OVERFLIGHT); }, false, nullptr},
      {"Takeoff neither landed nor carried", [&] { return with("FI", plain(ORDER_TAKEOFF)); }, false, nullptr},
      {"Explore ground unit", [&] { return with("IN", plain(ORDER_EXPLORE)); }, true, nullptr},
      {"Explore speed 0", [&] { return with("CI", plain(ORDER_EXPLORE)); }, false, nullptr},
      {"Explore sub off its level", [&] { return with("SB", plain(ORDER_EXPLORE)); }, false, nullptr},
      {"Explore sub below", [&] { return with("SB", plain(ORDER_EXPLORE), LEVEL_SUB_GROUND); }, true, nullptr},
      {"Explore satellite re-entering", [&] { return with("SA", plain(ORDER_EXPLORE), LEVEL_REENTRY); }, true,
       nullptr},
      {"Explore satellite on the ground", [&] { return with("SA", plain(ORDER_EXPLORE)); }, false, nullptr},
      {"Go Home carried",
       [&] {
         // The city is only a host here. Being carried is the sole difference from the next row,
         // where the same order on the map stops the queue.
         EngineUnit* u = place_in("IN", place("CI", 0, here));
         give(u, plain(ORDER_GO_HOME));
         return u;
       },
       false, nullptr},
      {"Go Home on the map", [&] { return with("IN", plain(ORDER_GO_HOME)); }, true, nullptr},
      {"Producing", [&] { return with("CI", producing("IN")); }, true,
       [&](EngineUnit* u) {
         // The advance replaces the INT_MAX turns with the first-time figure for this product, 3,
         // and stamps the current turn 5 as the start.
         auto* p = order_at<ProductionEngineOrder>(u, 0);
         EXPECT_EQ(p->m_turns_left, 3);  // the initial time
         EXPECT_EQ(p->m_start_turn, 5);
         EXPECT_EQ(p->m_made, 0);
       }},
      {"Producing a forbidden type", [&] { return with("CI", producing("AR")); }, false, nullptr},
      {"Building", [&] { return with("EN", building("CI")); }, true,
       [](EngineUnit* u) {
         // A constructor makes one unit per order, so the count of 5 and the 3 already made are
         // reset to 1 and 0.
         auto* b = order_at<BuildingEngineOrder>(u, 0);
         EXPECT_EQ(b->m_turns_left, 6);
         EXPECT_EQ(b->m_count, 1);
         EXPECT_EQ(b->m_made, 0);
         EXPECT_EQ(b->m_start_turn, 5);
       }},
      {"Building with handicap 150",
       [&] {
         // The handicap is a percentage of the build time: 6 turns * 150 / 100 gives 9. The
         // setting is changed after the engine was built, so the engine has to read it when the
         // order is reached, not copy it earlier.
         m_config.m_players[0]->m_prod_handicap = 150;
         return with("EN", building("CI"));
       },
       true, [](EngineUnit* u) { EXPECT_EQ(order_at<BuildingEngineOrder>(u, 0)->m_turns_left, 9); }},
      {"Building with handicap 1 takes at least a turn",
       [&] {
         // One percent of 6 turns rounds down to 0 in whole numbers, and the result is raised to 1
         // so that the order still takes a turn.
         m_config.m_players[0]->m_prod_handicap = 1;
         return with("EN", building("CI"));
       },
       true, [](EngineUnit* u) { EXPECT_EQ(order_at<BuildingEngineOrder>(u, 0)->m_turns_left, 1); }},
      {"Building a type not in the list", [&] { return with("EN", building("SB")); }, false, nullptr},
      {"Building a forbidden type", [&] { return with("EN", building("AR")); }, false, nullptr},
      {"Building no type", [&] { return with("EN", building("\xFF\xFF")); }, false, nullptr},
      {"Building by a non-constructor", [&] { return with("IN", building("CI")); }, false, nullptr},
      {"Building a type that cannot stand there",
       [&] {
         // The infantry type is added to the constructor's list in the loop below, so the terrain
         // is the only reason left for passing over this order.
         set_terrain(here, T_SEA);
         return with("EN", building("IN"));
       },
       false, nullptr},
      {"Building carried",
       [&] {
         EngineUnit* u = place_in("EN", place("CI", 0, here));
         give(u, building("CI"));
         return u;
       },
       false, nullptr},
      {"Prod. Eff To below target", [&] { return with("CI", value(ORDER_PROD_EFF_TO, 101)); }, true, nullptr},
      {"Prod. Eff To reached", [&] { return with("CI", value(ORDER_PROD_EFF_TO, 100)); }, false, nullptr},
      {"Prod. Eff To non-producer", [&] { return with("IN", value(ORDER_PROD_EFF_TO, 150)); }, false, nullptr},
      {"Skipping to a later turn", [&] { return with("IN", value(ORDER_SKIP_TO_TURN, 6)); }, true, nullptr},
      {"Skipping to this turn", [&] { return with("IN", value(ORDER_SKIP_TO_TURN, 5)); }, false, nullptr},
      {"Skip 1 turn", [&] { return with("IN", value(ORDER_SKIP_TURNS, 1)); }, true, nullptr},
      {"Skip 0 turns", [&] { return with("IN", value(ORDER_SKIP_TURNS, 0)); }, false, nullptr},
      {"Build A Road on plains", [&] { return with("EN", value(ORDER_BUILD_ROAD, 0)); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<ValueEngineOrder>(u, 0)->m_value, 3); }},
      {"Build A Road without a time for the terrain",
       [&] {
         // The loop gives a road time for plains only. Mountain has no entry, and no entry means
         // that the road cannot be built there rather than that it takes no time.
         set_terrain(here, T_MOUNTAIN);
         return with("EN", value(ORDER_BUILD_ROAD, 0));
       },
       false, nullptr},
      {"Build A Road by a non-builder", [&] { return with("IN", value(ORDER_BUILD_ROAD, 0)); }, false, nullptr},
      {"Place a mine", [&] { return with("EN", value(ORDER_MINE, 0)); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<ValueEngineOrder>(u, 0)->m_value, 2); }},
      {"Place a mine, endless time",
       [&] {
         // INT_MAX stands for work that never ends, so the order is passed over instead of holding
         // the unit forever.
         type("EN")->mine_build_time = INT_MAX;
         return with("EN", value(ORDER_MINE, 0));
       },
       false, nullptr},
      {"Clear a mine without the skill",
       [&] {
         // The same order kind means laying or clearing, depending on whether the square already
         // holds a mine. With a mine present the 2 turns for laying no longer count, and a unit
         // unable to disable mines passes over the order.
         m_engine->m_map->put_mine(std::make_unique<MapMine>(1, here.key(), 1), here);
         return with("EN", value(ORDER_MINE, 0));
       },
       false, nullptr},
      {"Clear a mine",
       [&] {
         m_engine->m_map->put_mine(std::make_unique<MapMine>(1, here.key(), 1), here);
         // Both the ability and its time are needed. The expected value 4 comes from the disable
         // time and differs from the laying time 2, so the check tells which of them was used.
         type("EN")->disables_mines = true;
         type("EN")->mine_disable_time = 4;
         return with("EN", value(ORDER_MINE, 0));
       },
       true, [](EngineUnit* u) { EXPECT_EQ(order_at<ValueEngineOrder>(u, 0)->m_value, 4); }},
      {"Patrol Location restarts", [&] { return with("IN", path(ORDER_PATROL_LOCATION, {here, here}, 2)); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<PathEngineOrder>(u, 0)->m_index, 0); }},
      {"Patrol Location empty", [&] { return with("IN", path(ORDER_PATROL_LOCATION, {})); }, false, nullptr},
      {"Range Fire empty", [&] { return with("IN", path(ORDER_RANGE_FIRE, {})); }, false, nullptr},
      {"Sweep Mines keeps its index", [&] { return with("IN", path(ORDER_SWEEP_MINES, {here}, 1)); }, true,
       [](EngineUnit* u) { EXPECT_EQ(order_at<PathEngineOrder>(u, 0)->m_index, 1); }},
      {"Alert", [&] { return with("IN", value(ORDER_ALERT, 0)); }, true, nullptr},
  };
  // Each case gets a new engine, since some of them change terrain, mines or types. The type edits
  // have to follow make_engine, because type() looks in the current engine.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_engine->m_turn = 5;
    type("EN")->road_times = {{'P', 3}};
    type("EN")->mine_build_time = 2;
    // Added so that the case with infantry on sea is refused for its terrain and not for an absent
    // list entry.
    type("EN")->construction.push_back({BasicId("IN"), 4});
    m_config.m_players[0]->m_excluded_types = {BasicId("AR")};
    EngineUnit* u = c.make();
    // Sentry is a stop for the queue in these cases, so it marks the place reached when the first
    // order is passed over. Without it the advance would run off the end and clear the queue,
    // leaving nothing to inspect.
    give(u, plain(ORDER_SENTRY));
    EXPECT_TRUE(m_engine->advance_orders(u));
    EXPECT_EQ(u->m_orders.m_cursor, c.stops ? 0 : 1);
    // Passing over an order moves the cursor but does not remove the order, so both must still be
    // in the list.
    ASSERT_EQ(u->m_orders.size(), 2);
    if (c.check && c.stops) c.check(u);
  }
}

// A wrap goes back to index 0 and looks for a stop once more; reaching a Repeat a second time
// clears the queue, which keeps a loop without real orders from running forever. With Skip 0, Dig
// In, Repeat and the cursor on 1, the advance meets the Repeat, wraps, passes Skip 0 and settles
// on 1 again.
TEST_F(OrderAdvanceTest, RepeatOrdersWrapsOnceAndClearsAnEmptyLoop) {
  struct Case {
    const char* name;
    std::vector<int32_t> kinds;  // 45 gets value 0, so it is always skipped
    int32_t start_cursor;
    int32_t cursor;  // -1: the queue was cleared
  } cases[] = {
      {"Skip 0 then Repeat clears", {ORDER_SKIP_TURNS, ORDER_REPEAT}, -1, -1},
      {"Repeat wraps to the first order", {ORDER_SENTRY, ORDER_REPEAT}, 0, 0},
      {"Repeat wraps past skipped orders", {ORDER_SKIP_TURNS, ORDER_DIG_IN, ORDER_REPEAT}, 1, 1},
      {"Only Repeat clears", {ORDER_REPEAT}, -1, -1},
      {"Two Repeats in a row clear", {ORDER_SKIP_TURNS, ORDER_REPEAT, ORDER_REPEAT}, -1, -1},
      {"Past the end clears", {ORDER_SENTRY, ORDER_DIG_IN}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineUnit* u = place("IN", 0, MapLoc(1, 1));
    for (int32_t k : c.kinds) give(u, k == ORDER_SKIP_TURNS ? value(k, 0) : plain(k));
    u->m_orders.m_cursor = c.start_cursor;
    // The advance reports true even when it ends by clearing the queue. False is kept for a unit
    // with no orders at all and for a null unit, as checked after the loop.
    EXPECT_TRUE(m_engine->advance_orders(u));
    EXPECT_EQ(u->m_orders.m_cursor, c.cursor);
    EXPECT_EQ(u->m_orders.empty(), c.cursor == -1);
  }
  EngineUnit* idle = place("IN", 0, MapLoc(1, 1));
  EXPECT_FALSE(m_engine->advance_orders(idle));
  EXPECT_FALSE(m_engine->advance_orders(nullptr));
}

// The turns show which figure was chosen: infantry takes 3 turns at the start of a run and 2 when
// it continues one. The continuation rule has to be on, and the order before has to be Producing
// of the same type.
TEST_F(OrderAdvanceTest, FirstOfRunFlagFollowsThePreviousOrder) {
  struct Case {
    const char* name;
    std::function<void(EngineUnit*)> fill;  // the queue, cursor on the first order
    bool continuation_rule;
    int32_t turns;  // of the order the queue settles on
  } cases[] = {
      {"same type continues the run", [](EngineUnit* u) { u->m_orders.append(producing("IN"));
                                                          u->m_orders.append(producing("IN")); },
       true, 2},
      {"rule off: always the first time", [](EngineUnit* u) { u->m_orders.append(producing("IN"));
                                                              u->m_orders.append(producing("IN")); },
       false, 3},
      {"another type starts afresh", [](EngineUnit* u) { u->m_orders.append(producing("AR"));
                                                         u->m_orders.append(producing("IN")); },
       true, 3},
      {"a skipped Skip turns breaks the run",
       [](EngineUnit* u) {
         // The passed-over Skip counts as the previous order once the search moves beyond it. The
         // second Producing then follows a Skip and gets the first-time 3 turns.
         u->m_orders.append(producing("IN"));
         u->m_orders.append(value(ORDER_SKIP_TURNS, 0));
         u->m_orders.append(producing("IN"));
       },
       true, 3},
      {"a skipped Move To does not",
       [](EngineUnit* u) {
         // An empty Move To is passed over without becoming the previous order, so the second
         // Producing still continues the run and gets 2 turns.
         u->m_orders.append(producing("IN"));
         u->m_orders.append(path(ORDER_MOVE_TO, {}));
         u->m_orders.append(producing("IN"));
       },
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.m_rules.m_def_prod_cont = c.continuation_rule;
    EngineUnit* u = place("CI", 0, MapLoc(4, 4));
    c.fill(u);
    // Put on the first order by hand, so the advance leaves it without ever having set it up. Only
    // the order it settles on has its turns worked out.
    u->m_orders.m_cursor = 0;
    m_engine->advance_orders(u);
    auto* p = order_at<ProductionEngineOrder>(u, u->m_orders.m_cursor);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_turns_left, c.turns);
  }
}

// Efficiency divides and the handicap multiplies: from 3 turns, efficiency 50 gives 3 * 100 / 50 =
// 6, and handicap 200 gives 3 * 200 / 100 = 6. A specialty in the product itself grants the
// shorter time of 2 even on the first run, while a specialty in another type changes nothing.
TEST_F(OrderAdvanceTest, ProductionTurnsUsesSpecialtyEfficiencyAndHandicap) {
  EngineUnit* ci = place("CI", 1, MapLoc(4, 4));
  struct Case {
    const char* specialty;
    int32_t eff, handicap;
    bool first;
    int32_t turns;
  } cases[] = {
      {"\xFF\xFF", 100, 100, true, 3}, {"\xFF\xFF", 100, 100, false, 2}, {"IN", 100, 100, true, 2},
      {"AR", 100, 100, true, 3},       {"\xFF\xFF", 50, 100, true, 6},   {"\xFF\xFF", 100, 200, true, 6},
  };
  for (const Case& c : cases) {
    ci->m_specialty = BasicId(c.specialty);
    ci->m_prod_eff = c.eff;
    m_config.m_players[1]->m_prod_handicap = c.handicap;
    EXPECT_EQ(m_engine->production_turns(*ci, BasicId("IN"), c.first), c.turns)
        << c.specialty << " " << c.eff << " " << c.handicap << " " << c.first;
  }
  // -1 says that no time can be given, so callers have to test for it before using the result as a
  // number of turns. An owner of -1 or past the last seat gives the same answer as a type the city
  // cannot make.
  EXPECT_EQ(m_engine->production_turns(*ci, BasicId("SB"), true), -1);  // not a product of CI
  ci->m_owner = -1;
  EXPECT_EQ(m_engine->production_turns(*ci, BasicId("IN"), true), -1);
  ci->m_owner = 2;
  EXPECT_EQ(m_engine->production_turns(*ci, BasicId("IN"), true), -1);
  ci->m_owner = 1;
}

// The ban belongs to one player: seat 1 may not make the type while seat 0 still may. An owner
// outside the seats is refused even for a type that nobody has banned.
TEST_F(OrderAdvanceTest, MayMakeType) {
  m_config.m_players[1]->m_excluded_types = {BasicId("AR")};
  EXPECT_TRUE(m_engine->may_make_type(0, BasicId("AR")));
  EXPECT_FALSE(m_engine->may_make_type(1, BasicId("AR")));
  EXPECT_TRUE(m_engine->may_make_type(1, BasicId("IN")));
  EXPECT_FALSE(m_engine->may_make_type(-1, BasicId("IN")));
  EXPECT_FALSE(m_engine->may_make_type(2, BasicId("IN")));
}

// The engine's drain figures against a calculator fed the calls the rules ask for.
TEST_F(OrderAdvanceTest, DrainFiguresFollowBusyProducersAndExploiters) {
  type("IN")->can_exploit = true;
  type("IN")->exploit_value = 5;
  type("CI")->idle_value = 7;
  // Names the one calculator call that a step should cause. NONE matters as much as the others,
  // since a second START or STOP for the same unit would make the figures drift.
  enum Call { NONE, START, STOP, START_EXPLOIT, STOP_EXPLOIT };
  struct Step {
    std::function<void(GE&, EngineUnit*)> act;
    Call call;
  };
  struct Case {
    const char* name;
    const char* type;
    std::function<void(EngineUnit*)> fill;
    std::vector<Step> steps;
    std::vector<int32_t> left;  // order kinds left at the end
  };
  auto advance = [](GE& ge, EngineUnit* u) { ge.advance_orders(u); };
  auto clear = [](GE& ge, EngineUnit* u) { ge.clear_orders(u); };
  std::vector<Case> cases = {
      {"producing, then past the last order",
       "CI",
       [](EngineUnit* u) { u->m_orders.append(producing("IN", 1)); },
       {{advance, START}, {advance, STOP}},
       {}},
      {"an idle order is not producing",
       "CI",
       [](EngineUnit* u) {
         // A Skip with turns left does hold the queue, but the city counts as idle during it. The
         // start is booked only when the next advance reaches Producing.
         u->m_orders.append(value(ORDER_SKIP_TURNS, 2));
         u->m_orders.append(producing("IN"));
       },
       {{advance, NONE}, {advance, START}, {advance, STOP}},
       {}},
      {"busy to busy counts nothing",
       "CI",
       [](EngineUnit* u) {
         // Sentry keeps a producer counted as busy, so moving from Producing to Sentry books
         // nothing. The single stop comes when the queue is cleared.
         u->m_orders.append(producing("IN", 1));
         u->m_orders.append(plain(ORDER_SENTRY));
       },
       {{advance, START}, {advance, NONE}, {clear, STOP}},
       {}},
      {"clearing a busy producer",
       "CI",
       [](EngineUnit* u) { u->m_orders.append(producing("IN")); },
       {{advance, START}, {clear, STOP}, {clear, NONE}},
       {}},
      {"a carried producer stays idle",
       "CI-carried",
       [](EngineUnit* u) {
         // The host is what keeps this producer idle in the figures. Both orders stay in the list,
         // as the advance does not run past its end.
         u->m_orders.append(producing("IN"));
         u->m_orders.append(value(ORDER_ALERT, 0));
       },
       {{advance, NONE}},
       {ORDER_PRODUCING, ORDER_ALERT}},
      {"exploiting in and out",
       "IN",
       [](EngineUnit* u) {
         u->m_orders.append(plain(ORDER_EXPLOIT));
         u->m_orders.append(plain(ORDER_SENTRY));
       },
       {{advance, START_EXPLOIT}, {advance, STOP_EXPLOIT}},
       {ORDER_EXPLOIT, ORDER_SENTRY}},
      {"clearing an exploiter",
       "IN",
       [](EngineUnit* u) { u->m_orders.append(plain(ORDER_EXPLOIT)); },
       {{advance, START_EXPLOIT}, {clear, STOP_EXPLOIT}},
       {}},
      // Settling at an index counts from the order that was really current,
      // not from the one before the index.
      {"cursor set after clearing",
       "CI",
       [](EngineUnit* u) {
         // The unit has no current order when the cursor is set to 1, so one start is due.
         // Treating the order at index 0 as the one being left would make this look like busy to
         // busy and lose that start.
         u->m_orders.append(producing("IN"));
         u->m_orders.append(producing("AR"));
       },
       {{[](GE& ge, EngineUnit* u) { ge.set_order_cursor(u, 1); }, START}, {advance, STOP}},
       {}},
      {"cursor cleared on a busy producer",
       "CI",
       [](EngineUnit* u) { u->m_orders.append(producing("IN")); },
       {{advance, START}, {[](GE& ge, EngineUnit* u) { ge.set_order_cursor(u, -1); }, STOP}, {advance, START}},
       {ORDER_PRODUCING}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    // Repeated for the engine just built, and done before the orders run so that exploiting and
    // idling have figures to compare.
    type("IN")->can_exploit = true;
    type("IN")->exploit_value = 5;
    type("CI")->idle_value = 7;
    const std::string t = c.type;
    EngineUnit* u = nullptr;
    if (t == "CI-carried") {
      // The carrier's type has to accept the city and have room for it before place_in can put one
      // aboard. The sea square is set first for the same reason, so that the carrier has somewhere
      // to stand.
      type("TR")->can_carry.push_back(TransportEntry{BasicId("CI"), false, false, 0, false});
      type("TR")->portage_capacity = INT_MAX;
      set_terrain(MapLoc(3, 3), T_SEA);
      u = place_in("CI", place("TR", 1, MapLoc(3, 3)));
    } else {
      u = place(c.type, 1, MapLoc(3, 3));
    }
    DrainCalculator expected;
    expected.reset(&m_engine->m_unit_db);
    // A carrier belongs to the same player and adds to that player's figures, so it has to be
    // counted too. For a unit on the map the host is null and is left out.
    for (const EngineUnit* other : {u, u->m_my_host})
      if (other) expected.add_unit(other->m_type, true, false);
    c.fill(u);
    int step = 0;
    for (const Step& s : c.steps) {
      s.act(*m_engine, u);
      switch (s.call) {
        case START: expected.start_producing(u->m_type); break;
        case STOP: expected.stop_producing(u->m_type); break;
        case START_EXPLOIT: expected.start_exploiting(u->m_type); break;
        case STOP_EXPLOIT: expected.stop_exploiting(u->m_type); break;
        case NONE: break;
      }
      // Compared after each step, not just at the end, because a wrong start followed by a wrong
      // stop could cancel out. The step number in the message tells which call went astray.
      expect_same_figures(expected, 1, "step " + std::to_string(step++));
    }
    EXPECT_EQ(kinds_of(u), c.left);
    // The other seat's figures are untouched.
    EXPECT_EQ(m_engine->m_dcalc[0]->m_idle_rt, 0);
    EXPECT_EQ(m_engine->m_dcalc[0]->m_exploit_rt, 0);
  }
}

// The list is Skip 0, Sentry, Repeat, Dig In. Index 0 passes the Skip and settles on 1; index 2 is
// the Repeat, which wraps to 0 and also ends on 1. Index 3 is taken directly, and 9 runs past the
// end and clears. Only -1 drops the current order while keeping the list.
TEST_F(OrderAdvanceTest, SetOrderCursorSettlesAtOrAfterTheIndex) {
  struct Case {
    const char* name;
    int32_t index;
    int32_t cursor;  // -1: no current order (cleared when the list is empty)
    bool cleared;
  } cases[] = {
      {"index 0 with its first order skipped", 0, 1, false},
      {"index right after the Repeat", 3, 3, false},
      {"index on the Repeat wraps", 2, 1, false},
      {"past the end clears", 9, -1, true},
      {"-1 only drops the cursor", -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineUnit* u = place("IN", 0, MapLoc(1, 1));
    give(u, value(ORDER_SKIP_TURNS, 0));
    give(u, plain(ORDER_SENTRY));
    give(u, plain(ORDER_REPEAT));
    give(u, plain(ORDER_DIG_IN));
    // Starting on a real order makes the -1 case meaningful, as the cursor has to change to pass.
    u->m_orders.m_cursor = 1;
    m_engine->set_order_cursor(u, c.index);
    EXPECT_EQ(u->m_orders.m_cursor, c.cursor);
    EXPECT_EQ(u->m_orders.empty(), c.cleared);
  }
  EngineUnit* empty = place("IN", 0, MapLoc(1, 1));
  // With nothing to settle on, an index of 2 must not be stored; the cursor stays at -1. The null
  // call below only has to return.
  m_engine->set_order_cursor(empty, 2);
  EXPECT_EQ(empty->m_orders.m_cursor, -1);
  m_engine->set_order_cursor(nullptr, 0);
}

// The visited squares and the stop mark describe one walk. If they outlived it, a later Move To
// would start with squares already ruled out or halt at its first step.
TEST_F(OrderAdvanceTest, LeavingAMoveToForgetsItsLeg) {
  EngineUnit* u = place("IN", 0, MapLoc(2, 2));
  give(u, path(ORDER_MOVE_TO, {MapLoc(4, 4)}));
  give(u, plain(ORDER_SENTRY));
  u->m_orders.m_cursor = 0;
  u->m_visited = {MapLoc(3, 3).key()};
  u->m_stop_next_step = true;
  m_engine->advance_orders(u);
  EXPECT_EQ(u->m_orders.m_cursor, 1);
  EXPECT_TRUE(u->m_visited.empty());
  EXPECT_FALSE(u->m_stop_next_step);

  // Leaving any other order keeps the stop mark.
  give(u, plain(ORDER_DIG_IN));
  u->m_stop_next_step = true;
  m_engine->advance_orders(u);
  EXPECT_EQ(u->m_orders.m_cursor, 2);
  EXPECT_TRUE(u->m_stop_next_step);
}

// Units the tables do not know: no owner, an owner past the seats, an unknown
// type, a square off the map, no map at all. Nothing crashes and orders that
// need what is missing are passed over.
TEST_F(OrderAdvanceTest, MissingOwnerTypeOrSquareSkipsSafely) {
  // Set once, since this test keeps the engine from SetUp. With a road time for plains, Build A
  // Road becomes the first order that a constructor with an unknown owner can stop at.
  type("EN")->road_times = {{'P', 3}};
  auto queue = [](EngineUnit* u) {
    u->m_orders.append(building("CI"));
    u->m_orders.append(value(ORDER_BUILD_ROAD, 0));
    u->m_orders.append(value(ORDER_MINE, 0));
    u->m_orders.append(plain(ORDER_LAND));
    u->m_orders.append(plain(ORDER_EXPLORE));
    u->m_orders.append(value(ORDER_PROD_EFF_TO, 500));
    u->m_orders.append(plain(ORDER_DIG_IN));
  };
  // The cursor tells which orders survive. Building needs a valid owner but a road does not, so
  // owner 7 stops at 1. Without a usable square, building, road and mine are all passed, Land
  // fails for a ground type, and Explore at 4 holds. An unknown type reaches only Dig In at 6.
  struct Case {
    const char* name;
    const char* type;
    int32_t owner;
    MapLoc loc;
    int32_t cursor;
  } cases[] = {
      {"no owner", "CI", -1, MapLoc(1, 1), 5},  // Prod. Eff To needs no owner
      {"owner past the seats", "EN", 7, MapLoc(1, 1), 1},
      {"unknown type", "ZZ", 0, MapLoc(1, 1), 6},
      {"off the map", "EN", 0, MapLoc(50, 50), 4},
      {"no square", "EN", 0, MapLoc(), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built directly and never placed, so the unit can have an owner, type or square that the map
    // would not take. It lives on the stack, and its orders go with it.
    EngineUnit u(m_engine->m_unit_db, BasicId(c.type), c.owner, "x");
    u.m_loc = c.loc;
    queue(&u);
    EXPECT_TRUE(m_engine->advance_orders(&u));
    EXPECT_EQ(u.m_orders.m_cursor, c.cursor);
    m_engine->clear_orders(&u);
    EXPECT_TRUE(u.m_orders.empty());
  }
  // Has to come last in the test, because nothing after it can place units or set terrain. The
  // result equals that of a square off the map: Explore at index 4.
  m_engine->m_map.reset();
  EngineUnit en(m_engine->m_unit_db, BasicId("EN"), 0, "x");
  en.m_loc = MapLoc(1, 1);
  queue(&en);
  m_engine->advance_orders(&en);
  EXPECT_EQ(en.m_orders.m_cursor, 4);
}

TEST_F(OrderAdvanceTest, KeepOrderProgressTakesOnlyWhatThePlayerMayChange) {
  EngineUnit* ci = place("CI", 0, MapLoc(2, 2));
  m_engine->m_turn = 9;

  // Producing, same type: only the count.
  ProductionEngineOrder running(ORDER_PRODUCING, BasicId("IN"), 2, 4, 5, 3);
  m_engine->keep_order_progress(ci, running, ProductionEngineOrder(ORDER_PRODUCING, BasicId("IN"), INT_MAX, 0, 8, 0));
  EXPECT_EQ(running.m_count, 8);
  EXPECT_EQ(running.m_made, 3);
  EXPECT_EQ(running.m_turns_left, 2);
  EXPECT_EQ(running.m_start_turn, 4);
  // Another type: a new run.
  m_engine->keep_order_progress(ci, running, ProductionEngineOrder(ORDER_PRODUCING, BasicId("AR"), INT_MAX, 0, 2, 0));
  EXPECT_EQ(running.m_unit_type, BasicId("AR"));
  EXPECT_EQ(running.m_count, 2);
  EXPECT_EQ(running.m_made, 0);
  EXPECT_EQ(running.m_turns_left, 5);
  EXPECT_EQ(running.m_start_turn, 9);

  BuildingEngineOrder build(ORDER_BUILDING, BasicId("CI"), 3, 4, 1, 0);
  // Nothing is taken over from a re-sent Building order, not even the type, so work under way
  // cannot be turned into another unit.
  m_engine->keep_order_progress(ci, build, BuildingEngineOrder(ORDER_BUILDING, BasicId("IN"), 9, 9, 9, 9));
  EXPECT_EQ(build.m_unit_type, BasicId("CI"));
  EXPECT_EQ(build.m_turns_left, 3);

  PathEngineOrder walk(ORDER_BUILD_ROAD_PATH, {MapLoc(1, 1), MapLoc(2, 1)}, 1);
  // Squares and index are taken together. Keeping the old index 1 with the new path of a single
  // square would point past its last entry.
  m_engine->keep_order_progress(ci, walk, PathEngineOrder(ORDER_BUILD_ROAD_PATH, {MapLoc(5, 5)}, 0));
  EXPECT_EQ(walk.m_locs, std::vector<MapLoc>{MapLoc(5, 5)});
  EXPECT_EQ(walk.m_index, 0);

  PatrolPathEngineOrder patrol(ORDER_PATROL_PATH, 1, {{1, 0}}, 0);
  m_engine->keep_order_progress(ci, patrol, PatrolPathEngineOrder(ORDER_PATROL_PATH, 4, {{0, 1}, {1, 1}}, 1));
  EXPECT_EQ(patrol.m_base_id, 4);
  EXPECT_EQ(patrol.m_offsets.size(), 2u);
  EXPECT_EQ(patrol.m_index, 1);

  CargoEngineOrder load(ORDER_LOAD, 3);
  load.add_pair(BasicId("IN").Value(), 1);
  CargoEngineOrder load2(ORDER_LOAD, INT_MAX);
  // The pairs are replaced as a whole, not merged: the old entry for infantry with count 1 gives
  // way to two entries, and the turn limit changes from 3 to INT_MAX.
  load2.add_pair(BasicId("AR").Value(), INT_MAX);
  load2.add_pair(BasicId("IN").Value(), 2);
  m_engine->keep_order_progress(ci, load, load2);
  EXPECT_EQ(load.m_unit_types, load2.m_unit_types);
  EXPECT_EQ(load.m_counts, load2.m_counts);
  EXPECT_EQ(load.m_turn_limit, INT_MAX);

  UnitTargetEngineOrder escort(ORDER_ESCORT, 1);
  m_engine->keep_order_progress(ci, escort, UnitTargetEngineOrder(ORDER_ESCORT, 6));
  EXPECT_EQ(escort.m_target_id, 6);
  MaintainPosEngineOrder keep(ORDER_MAINTAIN_POS, 1, 0, 0);
  m_engine->keep_order_progress(ci, keep, MaintainPosEngineOrder(ORDER_MAINTAIN_POS, 2, -1, 3));
  EXPECT_EQ(keep.m_target_id, 2);
  EXPECT_EQ(keep.m_dx, -1);
  EXPECT_EQ(keep.m_dy, 3);
  MoveEngineOrder move(ORDER_MOVE, 2, false);
  m_engine->keep_order_progress(ci, move, MoveEngineOrder(ORDER_MOVE, 6, true));
  EXPECT_EQ(move.m_direction, 6);
  EXPECT_TRUE(move.m_force);

  ValueEngineOrder skip(ORDER_SKIP_TURNS, 3);
  // A Skip's value is the player's choice, so the new 7 replaces 3. The work orders below use the
  // same class, so the kind has to decide whether the value is copied.
  m_engine->keep_order_progress(ci, skip, ValueEngineOrder(ORDER_SKIP_TURNS, 7));
  EXPECT_EQ(skip.m_value, 7);
  // The work time of a work order is the engine's; a re-sent order brings 0.
  ValueEngineOrder road(ORDER_BUILD_ROAD, 4);
  m_engine->keep_order_progress(ci, road, ValueEngineOrder(ORDER_BUILD_ROAD, 0));
  EXPECT_EQ(road.m_value, 4);
  ValueEngineOrder mine(ORDER_MINE, 2);
  m_engine->keep_order_progress(ci, mine, ValueEngineOrder(ORDER_MINE, 0));
  EXPECT_EQ(mine.m_value, 2);

  // Kinds that differ or a plain order leave the current one alone.
  ValueEngineOrder alert(ORDER_ALERT, 1);
  m_engine->keep_order_progress(ci, alert, ValueEngineOrder(ORDER_SKIP_TURNS, 9));
  EXPECT_EQ(alert.m_value, 1);
  // The kinds match here, but the order sent is a base object without a value. The class has to be
  // checked as well as the kind before anything is copied.
  m_engine->keep_order_progress(ci, alert, EngineOrder(ORDER_ALERT));
  EXPECT_EQ(alert.m_value, 1);
}

}  // namespace
}  // namespace enginetest
