// The start of a player's turn, driven turn by turn: hand-over of gifts and
// proposals, the work lists (production, building, roads, mines, exploitation,
// digging in, host repair), the efficiency step, the supply balance, new units'
// names and what the turn report carries.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_map.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Both helpers return the base pointer, so their results can go straight into give() or be pushed
// into one queue of mixed order types.
std::unique_ptr<EngineOrder> plain(int32_t kind) { return std::make_unique<EngineOrder>(kind); }
std::unique_ptr<EngineOrder> value(int32_t kind, int32_t v) { return std::make_unique<ValueEngineOrder>(kind, v); }

// SetUp gives each test a new two-seat engine. Tests that loop over cases call make_engine again
// and then set types and rules, since type() looks into the current engine's database. A UnitType
// pointer should therefore be fetched again after every make_engine.
class TurnStartTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The seats get indices 0 and 1, so player 2 is the first index outside the tables. The tests
    // for bad players rely on that.
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
  }

  // The pointer leads into the engine's own table, so a change through it applies to the whole
  // type and not to one unit.
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  RulesRecord& rules() { return m_config.m_rules; }

  // The phase machine is not there: the test says whose turn it is.
  std::unique_ptr<TurnReportEvent> start(int32_t player, int32_t turn) {
    // start_of_turn() receives only the player, so the turn number must be stored in the engine
    // before the call. Tests may therefore start at turn 2 directly, or run turn 2 several times.
    m_engine->m_turn = turn;
    m_engine->m_cur_player = player;
    return m_engine->start_of_turn(player, m_events);
  }

  // The orders are given, then the queue settles on the first (as a command does).
  void give(EngineUnit* unit, std::vector<std::unique_ptr<EngineOrder>> orders) {
    // Ownership of each order moves into the unit's queue, so a pointer to one must be taken from
    // the queue afterwards. The cursor is set only once everything is appended, which lets the
    // engine see the whole queue when it settles. Index 0 is the new order only if the queue was
    // empty before.
    for (auto& order : orders) unit->m_orders.append(std::move(order));
    m_engine->set_order_cursor(unit, 0);
  }
  void give(EngineUnit* unit, std::unique_ptr<EngineOrder> order) {
    std::vector<std::unique_ptr<EngineOrder>> orders;
    orders.push_back(std::move(order));
    give(unit, std::move(orders));
  }

  ProductionEngineOrder* produce(EngineUnit* unit, const char* what, int32_t count, int32_t turns_left) {
    // INT_MAX and the zeros are constructor arguments shared by all callers; a test varies only
    // the type, the count and the turns left.
    give(unit, std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId(what), INT_MAX, 0, count, 0));
    auto* order = dynamic_cast<ProductionEngineOrder*>(unit->m_orders.current());
    // A failed ASSERT returns without a value, which a function with a result cannot do. So this
    // is an EXPECT, with a null check before the write.
    EXPECT_NE(order, nullptr);
    // Written after give(), so that the wanted countdown stands whatever the engine stored when
    // the order became current. The returned pointer is borrowed from the queue.
    if (order) order->m_turns_left = turns_left;
    return order;
  }

  BuildingEngineOrder* build(EngineUnit* unit, const char* what, int32_t turns_left) {
    give(unit, std::make_unique<BuildingEngineOrder>(ORDER_BUILDING, BasicId(what), 0, 0, 1, 0));
    auto* order = dynamic_cast<BuildingEngineOrder*>(unit->m_orders.current());
    EXPECT_NE(order, nullptr);
    // As in produce(), the countdown is overwritten after the cursor has settled. With 1 the
    // building is due at the next turn start that works orders.
    if (order) order->m_turns_left = turns_left;
    return order;
  }

  static int32_t current_kind(const EngineUnit* unit) {
    const EngineOrder* order = unit->m_orders.current();
    // -1 stands for a unit without a current order, which lets a test compare "ended" and "still
    // running" in one expression.
    return order ? order->m_kind : -1;
  }

  static std::vector<const UnitUpdateEvent*> updates_of(const EventQueue& queue, int32_t unit_id) {
    std::vector<const UnitUpdateEvent*> out;
    for (const GameEvent* e : of_type(queue, EVENT_UNIT_UPDATE)) {
      // The cast relies on of_type() having filtered by event type. The collected pointers belong
      // to the queue and must not outlive it or the report that holds it.
      const auto* u = static_cast<const UnitUpdateEvent*>(e);
      if (u->m_unit_id == unit_id) out.push_back(u);
    }
    return out;
  }

  static bool any_update_with(const EventQueue& queue, int32_t unit_id, int flag) {
    // One turn start can send several updates for the same unit, so the flag may be in any one of
    // them; looking at the last alone would miss changes.
    for (const UnitUpdateEvent* u : updates_of(queue, unit_id))
      if (u->changed(flag)) return true;
    return false;
  }

  // The events are owned by the report. Assigning the next report to the same variable destroys
  // them, so results must be read before the next start().
  static std::vector<const NewUnitEvent*> new_units(const TurnReportEvent& report) {
    std::vector<const NewUnitEvent*> out;
    for (const GameEvent* e : of_type(report.m_new_units, EVENT_NEW_UNIT))
      out.push_back(static_cast<const NewUnitEvent*>(e));
    return out;
  }
};

// ---- hand-over and turn 1

TEST_F(TurnStartTest, FirstTurnHandsOverGiftsAndProposalsButWorksNoOrder) {
  EngineUnit* city = place("CI", 0, MapLoc(1, 1));
  // One turn left means that any progress at all would complete the order. A countdown still at 1
  // after turn 1 thus proves that orders were not worked.
  ProductionEngineOrder* order = produce(city, "IN", 1, 1);
  EngineUnit* gift = place("IN", -1, MapLoc(5, 5));
  EngineUnit* lapsed = place("AR", -1, MapLoc(6, 6));
  // The three kinds of state differ on purpose: one gift newly sent, another offered earlier, and
  // one treaty record in each of the two treaty lists. The hand-over must replace the older
  // entries, not add to them.
  m_engine->m_gifts_sent[0] = {gift};
  m_engine->m_gifts_offered[0] = {lapsed};
  m_engine->m_treaty_proposals[0] = {{1, -1, TREATY_SPOT}};
  m_engine->m_treaty_pending[0] = {{1, 0, TREATY_SUPPLY}};

  auto report = start(0, 1);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_event_type, EVENT_TURN_REPORT);
  EXPECT_EQ(report->m_player, 0);
  EXPECT_EQ(report->m_turn, 1);
  // The offer list is the new gifts only; last turn's offer lapsed.
  EXPECT_TRUE(m_engine->m_gifts_sent[0].empty());
  EXPECT_EQ(m_engine->m_gifts_offered[0], std::vector<EngineUnit*>{gift});
  ASSERT_EQ(report->m_pending_gifts.size(), 1u);
  const GameUnit& record = *report->m_pending_gifts[0];
  EXPECT_EQ(record.m_gunit_type, GUNIT_SIGHTING);
  EXPECT_EQ(record.m_view_player, 0);
  EXPECT_EQ(record.m_unit_id, gift->id());
  EXPECT_EQ(record.m_type, BasicId("IN"));
  // An offered unit still has owner -1. The offer changes no ownership, which is also why the
  // player's count below stays at 1, the city alone.
  EXPECT_EQ(record.m_owner, -1);
  EXPECT_EQ(record.m_loc, MapLoc(5, 5));
  EXPECT_EQ(record.m_seen_turn, 1);
  EXPECT_STREQ(record.m_name.get(), "IN");
  // Proposals: the old open one is gone, the new one is open and reported.
  EXPECT_TRUE(m_engine->m_treaty_proposals[0].empty());
  EXPECT_EQ(m_engine->m_treaty_pending[0], (std::vector<TreatyProposal>{{1, -1, TREATY_SPOT}}));
  EXPECT_EQ(report->m_proposed_treaties, (std::vector<TreatyRecord>{{1, -1, TREATY_SPOT}}));
  // Nothing progresses on turn 1.
  EXPECT_EQ(order->m_turns_left, 1);
  EXPECT_TRUE(new_units(*report).empty());
  EXPECT_EQ(m_engine->count_units(0), 1);

  // Next turn: nothing new was sent, so nothing is offered or open any more,
  // and the order that had one turn left completes.
  auto second = start(0, 2);
  EXPECT_TRUE(m_engine->m_gifts_offered[0].empty());
  EXPECT_TRUE(second->m_pending_gifts.empty());
  EXPECT_TRUE(m_engine->m_treaty_pending[0].empty());
  EXPECT_TRUE(second->m_proposed_treaties.empty());
  EXPECT_EQ(new_units(*second).size(), 1u);
  // After the report is built no unit may still be marked as changed; a mark left over would mean
  // a change that was not sent out.
  EXPECT_FALSE(m_engine->any_dirty());
}

// ---- production

TEST_F(TurnStartTest, ProducingRunsOverSeveralTurnsAndEndsWithItsCount) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  // Count 2 with one turn left runs like this: turn 2 takes 1 to 0 and makes the first unit, the
  // repeat time sets 2, turn 3 leaves 1, and turn 4 reaches 0 and makes the second.
  ProductionEngineOrder* order = produce(city, "IN", 2, 1);

  // One turn left: it becomes 0 and the unit is made in the same pass.
  auto report = start(0, 2);
  auto made = new_units(*report);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->m_player, 0);
  EXPECT_EQ(made[0]->m_how, NEW_UNIT_PRODUCED);
  EXPECT_EQ(made[0]->m_source_id, city->id());
  EXPECT_EQ(made[0]->m_other_player, 0);
  ASSERT_NE(made[0]->m_unit, nullptr);
  EngineUnit* first = m_engine->find_unit(made[0]->m_unit->m_unit_id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_type, BasicId("IN"));
  EXPECT_EQ(first->m_owner, 0);
  EXPECT_EQ(first->m_loc, city->m_loc);
  EXPECT_EQ(first->m_my_host, city);
  // Hosting is stored on both sides: the new unit points to the city and the city lists it as
  // cargo. Both must agree.
  EXPECT_EQ(city->m_cargo, std::vector<EngineUnit*>{first});
  ASSERT_FALSE(first->m_name.is_null());
  EXPECT_NE(std::string(first->m_name.get()).find(" IN"), std::string::npos) << first->m_name.get();
  // The next unit of the run takes the repeat time from now on.
  EXPECT_EQ(order->m_made, 1);
  EXPECT_EQ(order->m_start_turn, 2);
  EXPECT_EQ(order->m_turns_left, m_engine->production_time(*city, BasicId("IN"), false));
  // The line above checks where the value comes from, this one pins the number. The turns 3 and 4
  // below depend on the repeat time being 2.
  EXPECT_EQ(order->m_turns_left, 2);
  EXPECT_TRUE(any_update_with(report->m_updates, city->id(), UPDATE_ORDERS));
  EXPECT_TRUE(any_update_with(report->m_updates, city->id(), UPDATE_CARGO));
  EXPECT_FALSE(m_engine->any_dirty());

  report = start(0, 3);
  EXPECT_TRUE(new_units(*report).empty());
  EXPECT_EQ(order->m_turns_left, 1);

  report = start(0, 4);
  ASSERT_EQ(new_units(*report).size(), 1u);
  // The count is reached: the queue moved past its last order.
  EXPECT_EQ(city->m_orders.current(), nullptr);
  EXPECT_EQ(city->m_cargo.size(), 2u);
  // The city and its two units. The extra turn that follows shows that a finished run does not
  // start again.
  EXPECT_EQ(m_engine->count_units(0), 3);

  report = start(0, 5);
  EXPECT_TRUE(new_units(*report).empty());
  EXPECT_EQ(m_engine->count_units(0), 3);
}

TEST_F(TurnStartTest, ProducerWithAFullHoldDeletesTheNewUnitButCountsIt) {
  struct Case {
    int32_t count;
    bool order_ends;
  };
  // With a count of 1 the deleted unit uses up the order. With a count of 2 the order stays
  // current with one made and the repeat time of 2 set, just as if the unit had been kept.
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.count);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    // Capacity 0 leaves no room for the product, so it is created and then removed within the same
    // turn start.
    type("CI")->portage_capacity = 0;
    EngineUnit* city = place("CI", 0, MapLoc(2, 2));
    produce(city, "IN", c.count, 1);
    const std::size_t units_before = m_engine->m_units.size();
    // The running cost is noted before the turn because a unit that is made and deleted must leave
    // no upkeep behind in the player's calculator.
    const int32_t cost_before = m_engine->m_dcalc[0]->m_cost_rt;

    auto report = start(0, 2);
    EXPECT_TRUE(new_units(*report).empty());
    EXPECT_EQ(m_engine->m_units.size(), units_before);
    EXPECT_TRUE(city->m_cargo.empty());
    EXPECT_EQ(m_engine->m_dcalc[0]->m_cost_rt, cost_before);
    if (c.order_ends) {
      EXPECT_EQ(city->m_orders.current(), nullptr);
    } else {
      auto* order = dynamic_cast<ProductionEngineOrder*>(city->m_orders.current());
      ASSERT_NE(order, nullptr);
      EXPECT_EQ(order->m_made, 1);
      EXPECT_EQ(order->m_turns_left, 2);
    }
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

TEST_F(TurnStartTest, ProducingStopsForAForbiddenTypeAndWaitsForAnImpossibleOne) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  produce(city, "IN", 5, 1);
  EngineUnit* other = place("CI", 0, MapLoc(4, 4));
  ProductionEngineOrder* impossible = produce(other, "AR", 5, -1);
  // The exclusion is set after the order was given, so the order was current first and has to be
  // stopped by the turn start itself. One turn left means a unit would otherwise have been made.
  m_config.m_players[0]->m_excluded_types = {BasicId("IN")};

  auto report = start(0, 2);
  EXPECT_TRUE(new_units(*report).empty());
  EXPECT_EQ(city->m_orders.current(), nullptr);
  // Turns left -1 never count down and never complete.
  EXPECT_EQ(impossible->m_turns_left, -1);
  // An empty production list makes the city unable to build the type, unlike the exclusion above,
  // which forbids it to the player. The order stays current and its countdown goes from 3 to -1,
  // not to 2.
  type("CI")->production.clear();
  impossible->m_turns_left = 3;
  start(0, 3);
  EXPECT_EQ(impossible->m_turns_left, -1) << "a producer that cannot make the type stops counting";
  start(0, 4);
  EXPECT_EQ(impossible->m_turns_left, -1);
  // Only the two cities exist: neither the forbidden nor the impossible order produced a unit.
  EXPECT_EQ(m_engine->count_units(0), 2);
}

TEST_F(TurnStartTest, ProducedUnitsGetASentryOrderFromAHostThatSentriesThem) {
  // The flag belongs to the host's type, so the product gets its order from where it was made and
  // not from its own type.
  type("CI")->sentry_loaded = true;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  produce(city, "IN", 1, 1);
  auto report = start(0, 2);
  ASSERT_EQ(city->m_cargo.size(), 1u);
  EXPECT_EQ(current_kind(city->m_cargo[0]), ORDER_SENTRY);
}

// ---- the efficiency step

TEST_F(TurnStartTest, EfficiencyStepDueFollowsEfficiencyHandicapAndDrain) {
  // The table follows this sum: 100 up to efficiency 100, plus 10 for each point above it, scaled
  // by handicap and drain percentages, then rounded to whole turns by adding 50 and dividing by
  // 100. For 115 that is 250, so (250 + 50) / 100 = 3 turns.
  struct Case {
    int32_t turns, efficiency, handicap, cost;
    bool due;
  };
  const Case cases[] = {
      {1, 100, 100, 0, true},     // one point a turn up to 100
      {1, 50, 100, 0, true},
      {1, 105, 100, 0, false},    // (150 + 50) / 100 = 2 turns
      {2, 105, 100, 0, true},
      {2, 115, 100, 0, false},    // 250 -> 3 turns
      {3, 115, 100, 0, true},
      {1, 100, 200, 0, false},    // handicap 200 doubles the base
      {2, 100, 200, 0, true},
      {1, 100, 50, 0, true},      // 50 -> at least 1 turn
      {3, 100, 100, 8, false},    // drain 400 % -> 4 turns
      {4, 100, 100, 8, true},
      // Large values never wrap into a small number of turns.
      {INT_MAX, INT_MAX, 100, 0, true},
      {INT_MAX, INT_MAX, INT_MAX, 0, false},
      {INT_MAX, INT_MAX, INT_MAX, 8, false},
      {1000000, 200, INT_MAX, 8, false},  // 1100 x handicap x 4 / 10000 turns
  };
  // drain_switch lives outside the engine, so make_engine does not reset it and a changed value
  // would reach later tests. The loop uses only EXPECT, so a failed case still gets to the line
  // that restores it.
  const uint8_t saved_switch = drain_switch;
  drain_switch = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turns << " turns, efficiency " << c.efficiency << ", handicap "
                                    << c.handicap << ", cost " << c.cost);
    m_config.m_players[0]->m_prod_handicap = c.handicap;
    DrainCalculator& calc = *m_engine->m_dcalc[0];
    calc.m_start_cost = c.cost;
    // With production, idle, exploitation and ally share at 0, the drain in a case depends on its
    // cost alone.
    calc.m_start_prod = calc.m_start_idle = calc.m_start_exploit = calc.m_ally_share = 0;
    EXPECT_EQ(m_engine->efficiency_step_due(c.turns, c.efficiency, 0), c.due);
  }
  drain_switch = saved_switch;
  rules().m_def_prod_eff = false;
  EXPECT_FALSE(m_engine->efficiency_step_due(100, 100, 0)) << "the rule is off";
  rules().m_def_prod_eff = true;
  // A player outside the tables gets false before any lookup by index could matter; 2 is the first
  // index past the two seats.
  for (int32_t player : {-1, 2, INT_MAX, INT_MIN}) EXPECT_FALSE(m_engine->efficiency_step_due(100, 100, player));
}

TEST_F(TurnStartTest, IdleProducerGainsEfficiencyTurnByTurn) {
  struct Case {
    int32_t start;
    std::vector<int32_t> after;  // efficiency after turns 2, 3, 4, 5
  };
  // From 100 to 103 one idle turn is enough, so each turn adds a point. At 105 the need is 2
  // turns: turn 2 only counts, turn 3 raises it to 106 and the count starts again, so turn 4 adds
  // nothing and turn 5 gives 107.
  const Case cases[] = {{100, {101, 102, 103, 104}}, {105, {105, 106, 106, 107}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    EngineUnit* city = place("CI", 0, MapLoc(3, 3));
    city->m_prod_eff = c.start;
    start(0, 1);
    EXPECT_EQ(city->m_prod_eff, c.start) << "turn 1";
    EXPECT_EQ(city->m_idle_turns, 0);
    for (int turn = 2; turn <= 5; ++turn) {
      const int32_t before = city->m_prod_eff;
      auto report = start(0, turn);
      EXPECT_EQ(city->m_prod_eff, c.after[static_cast<std::size_t>(turn - 2)]) << "turn " << turn;
      // The efficiency flag must appear exactly when the value moved. A turn that merely counts an
      // idle turn sends none.
      EXPECT_EQ(any_update_with(report->m_updates, city->id(), UPDATE_PROD_EFF), city->m_prod_eff != before)
          << "turn " << turn;
    }
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

TEST_F(TurnStartTest, DamagedProducerWithoutOrdersRestsInsteadOfGainingEfficiency) {
  EngineUnit* city = place("CI", 0, MapLoc(3, 3));
  // Both cities have the same damage and differ only in their orders. The one without orders
  // rests, so its efficiency and idle count stay put, while the one on alert is treated as idle
  // and gains.
  city->m_hits = 2;
  city->m_readiness = 0;
  EngineUnit* alert = place("CI", 0, MapLoc(6, 6));
  alert->m_hits = 2;
  give(alert, value(ORDER_ALERT, 0));

  start(0, 2);
  EXPECT_EQ(city->m_prod_eff, 100);
  EXPECT_EQ(city->m_idle_turns, 0);
  // Refreshed twice in one turn start: two readiness points.
  EXPECT_EQ(city->m_readiness, 2);
  // A standing order is no rest: that producer gains its point.
  EXPECT_EQ(alert->m_prod_eff, 101);
  EXPECT_EQ(current_kind(alert), ORDER_ALERT);
}

TEST_F(TurnStartTest, IdleOrdersOfProducersEndAndAreReported) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t value;
    int32_t turn;
    bool ends;
  };
  const Case cases[] = {
      {"rest", ORDER_REST, 0, 2, true},
      {"skip one turn", ORDER_SKIP_TURNS, 1, 2, true},
      {"efficiency reached", ORDER_PROD_EFF_TO, 101, 2, true},
      {"turn not reached", ORDER_SKIP_TO_TURN, 4, 3, false},
      {"turn reached", ORDER_SKIP_TO_TURN, 4, 4, true},
      {"alert", ORDER_ALERT, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool efficiency_rule : {true, false}) {
      SCOPED_TRACE(efficiency_rule);
      // Reaching 101 needs the step from 100 that the rule provides, so this case cannot end with
      // the rule off. The others must behave the same under both settings.
      if (!efficiency_rule && c.kind == ORDER_PROD_EFF_TO) continue;
      make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
      rules().m_def_prod_eff = efficiency_rule;
      // The turn is set before the orders are given because settling the cursor already looks at
      // the queue. The ASSERT below makes sure that the order was not skipped at that point.
      m_engine->m_turn = 2;
      EngineUnit* city = place("CI", 0, MapLoc(3, 3));
      std::vector<std::unique_ptr<EngineOrder>> orders;
      orders.push_back(value(c.kind, c.value));
      // The sentry order behind the tested one shows that ending means moving on to the next
      // order. An emptied queue would fail the check.
      orders.push_back(plain(ORDER_SENTRY));
      give(city, std::move(orders));
      ASSERT_EQ(current_kind(city), c.kind);

      auto report = start(0, c.turn);
      EXPECT_EQ(current_kind(city), c.ends ? ORDER_SENTRY : c.kind);
      // The change of orders is told even when the efficiency did not rise.
      if (c.ends) {
        EXPECT_TRUE(any_update_with(report->m_updates, city->id(), UPDATE_ORDERS));
      }
      EXPECT_FALSE(m_engine->any_dirty());
    }
  }
}

// ---- building

TEST_F(TurnStartTest, BuilderPlacesTheNewUnitWhereItFits) {
  struct Case {
    const char* what;
    const char* built;
    bool aircraft_above;  // an overflight unit on the square: the builder cannot rise
    bool kept;
    int32_t builder_level;
    bool builder_in_new;
  };
  const Case cases[] = {
      {"builder rises, city stays on the ground", "CI", false, true, LEVEL_OVERFLIGHT, false},
      {"builder boards the new city", "CI", true, true, LEVEL_GROUND, true},
      {"nothing fits: deleted", "IN", true, false, LEVEL_GROUND, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    // Infantry is added to the engineer's construction list so that the third case can be ordered
    // at all. It cannot take the engineer aboard, so with the air level occupied there is no place
    // left for both.
    type("EN")->construction.push_back({BasicId("IN"), 6});
    m_engine->m_turn = 2;
    const MapLoc at(3, 3);
    EngineUnit* engineer = place("EN", 0, at);
    // The square has one ground place and one overflight place. Filling the upper one with player
    // 1's aircraft removes the builder's first way out, and boarding the new unit is what remains.
    if (c.aircraft_above) place("FI", 1, at, LEVEL_OVERFLIGHT);
    build(engineer, c.built, 1);
    const std::size_t units_before = m_engine->m_units.size();

    auto report = start(0, 2);
    const auto made = new_units(*report);
    EXPECT_EQ(made.size(), c.kept ? 1u : 0u);
    // The engine's unit total is checked besides the report, so a deleted unit that was merely
    // left out of the events would still be noticed.
    EXPECT_EQ(m_engine->m_units.size(), units_before + (c.kept ? 1u : 0u));
    EXPECT_EQ(engineer->m_level, c.builder_level);
    EXPECT_EQ(engineer->m_loc, at);
    // The order ends whether the unit stayed or not.
    EXPECT_EQ(engineer->m_orders.current(), nullptr);
    EXPECT_TRUE(any_update_with(report->m_updates, engineer->id(), UPDATE_ORDERS));
    if (c.kept) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0]->m_how, NEW_UNIT_BUILT);
      EXPECT_EQ(made[0]->m_source_id, engineer->id());
      EngineUnit* city = m_engine->find_unit(made[0]->m_unit->m_unit_id);
      ASSERT_NE(city, nullptr);
      EXPECT_EQ(city->m_level, LEVEL_GROUND);
      EXPECT_EQ(city->m_loc, at);
      // The square's lookup must name the city and no longer the engineer, in both kept cases:
      // once the builder has risen above it, once it sits inside.
      EXPECT_EQ(m_engine->ground_unit_at(at), city);
      EXPECT_EQ(engineer->m_my_host == city, c.builder_in_new);
      if (c.builder_in_new) {
        EXPECT_TRUE(any_update_with(report->m_updates, engineer->id(), UPDATE_HOST));
      }
      if (c.builder_level == LEVEL_OVERFLIGHT) {
        EXPECT_EQ(m_engine->overflight_unit_at(at), engineer);
        EXPECT_TRUE(any_update_with(report->m_updates, engineer->id(), UPDATE_LEVEL));
      }
    }
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

TEST_F(TurnStartTest, BuildingCountsDownOnlyFromTheSecondTurn) {
  EngineUnit* engineer = place("EN", 0, MapLoc(3, 3));
  m_engine->m_turn = 1;
  // Given on turn 1 with 3 turns left: turn 1 leaves 3, then 2 after turn 2, 1 after turn 3, and
  // the city stands at turn 4.
  BuildingEngineOrder* order = build(engineer, "CI", 3);
  start(0, 1);
  EXPECT_EQ(order->m_turns_left, 3);
  start(0, 2);
  EXPECT_EQ(order->m_turns_left, 2);
  start(0, 3);
  EXPECT_EQ(order->m_turns_left, 1);
  auto report = start(0, 4);
  EXPECT_EQ(new_units(*report).size(), 1u);
  EXPECT_EQ(engineer->m_orders.current(), nullptr);
}

TEST_F(TurnStartTest, ForbiddenBuildingFinishesTheWorkInHandAndEnds) {
  EngineUnit* engineer = place("EN", 0, MapLoc(3, 3));
  m_engine->m_turn = 2;
  build(engineer, "CI", 1);
  // Excluding the type after the order was given does not cancel a building, unlike production,
  // where the same change ends the order without a unit.
  m_config.m_players[0]->m_excluded_types = {BasicId("CI")};
  auto report = start(0, 2);
  EXPECT_EQ(new_units(*report).size(), 1u);
  EXPECT_EQ(engineer->m_orders.current(), nullptr);
  EXPECT_FALSE(m_engine->any_dirty());
}

// ---- roads, mines, resources, digging in, host repair

TEST_F(TurnStartTest, RoadsAndMinesAreFinishedWhenTheirTimeRunsOut) {
  // Two turns for the road and one for the mine, so a single pass must finish one order and leave
  // the other half done.
  type("EN")->road_times = {{'P', 2}};
  type("EN")->mine_build_time = 1;
  const MapLoc road_at(2, 2), mine_at(5, 5);
  EngineUnit* roads = place("EN", 0, road_at);
  EngineUnit* mines = place("EN", 0, mine_at);
  m_engine->m_turn = 2;
  give(roads, value(ORDER_BUILD_ROAD, 0));
  give(mines, value(ORDER_MINE, 0));
  ASSERT_EQ(current_kind(roads), ORDER_BUILD_ROAD);
  ASSERT_EQ(current_kind(mines), ORDER_MINE);
  // The rules are switched on only after the orders were given and accepted, since they matter
  // when the work is done.
  rules().m_def_ovl_road = true;
  rules().m_def_ovl_mine = true;

  auto report = start(0, 2);
  EXPECT_FALSE(m_engine->m_map->has_road(road_at));
  // After one of the two turns the order holds 1 and the square has no road yet. The progress is
  // kept in the order and reported as a change of orders.
  EXPECT_EQ(dynamic_cast<ValueEngineOrder*>(roads->m_orders.current())->m_value, 1);
  EXPECT_TRUE(any_update_with(report->m_updates, roads->id(), UPDATE_ORDERS));
  ASSERT_NE(m_engine->m_map->mine_at(mine_at), nullptr);
  EXPECT_EQ(m_engine->m_map->mine_at(mine_at)->m_owner, 0);
  EXPECT_EQ(mines->m_orders.current(), nullptr);

  report = start(0, 3);
  EXPECT_TRUE(m_engine->m_map->has_road(road_at));
  EXPECT_EQ(roads->m_orders.current(), nullptr);
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(TurnStartTest, RoadAndMineWorkWaitsForItsRuleAndEndsInAHost) {
  type("EN")->road_times = {{'P', 1}};
  type("EN")->mine_build_time = 1;
  type("CI")->speed = 1;  // a host that moves
  EngineUnit* free_roads = place("EN", 0, MapLoc(1, 1));
  EngineUnit* city = place("CI", 0, MapLoc(5, 5));
  EngineUnit* carried_roads = place_in("EN", city);
  EngineUnit* carried_mines = place_in("EN", city);
  m_engine->m_turn = 2;
  give(free_roads, value(ORDER_BUILD_ROAD, 0));
  give(carried_roads, value(ORDER_BUILD_ROAD, 0));
  give(carried_mines, value(ORDER_MINE, 0));

  // With the rules off nothing is examined, so even the order of a carried unit stays current
  // here. It ends only in the next pass, when the rules are on.
  start(0, 2);  // both rules off
  EXPECT_EQ(current_kind(free_roads), ORDER_BUILD_ROAD);
  EXPECT_FALSE(m_engine->m_map->has_road(MapLoc(1, 1)));
  EXPECT_EQ(current_kind(carried_mines), ORDER_MINE);

  rules().m_def_ovl_road = true;
  rules().m_def_ovl_mine = true;
  start(0, 3);
  EXPECT_TRUE(m_engine->m_map->has_road(MapLoc(1, 1)));
  EXPECT_EQ(carried_roads->m_orders.current(), nullptr);
  EXPECT_EQ(carried_mines->m_orders.current(), nullptr);
  // The carried orders ended without doing their work: the host's square has neither a road nor a
  // mine.
  EXPECT_FALSE(m_engine->m_map->has_road(MapLoc(5, 5)));
  EXPECT_EQ(m_engine->m_map->mine_at(MapLoc(5, 5)), nullptr);
}

TEST_F(TurnStartTest, ExploitingTakesOneResourcePointATurn) {
  type("EN")->can_exploit = true;
  rules().m_def_prod_drain = true;
  // This rule is a level and not a switch: at 2 the resource is worked, at 1, further down, the
  // order just waits.
  rules().m_def_ovl_resource = 2;
  struct Case {
    int32_t amount;
    int32_t left;
    bool ends;
  };
  // Amount 1 gives its last point and ends the order at once, 3 drops to 2 and goes on, and 0 ends
  // without falling below zero.
  for (const Case c : {Case{1, 0, true}, Case{3, 2, false}, Case{0, 0, true}}) {
    SCOPED_TRACE(c.amount);
    // The engine is not rebuilt between these cases, so the column comes from the amount to give
    // every case its own square.
    const MapLoc at(static_cast<uint16_t>(c.amount + 1), 4);
    m_engine->m_map->set_resource(c.amount, at);
    EngineUnit* engineer = place("EN", 0, at);
    give(engineer, plain(ORDER_EXPLOIT));
    ASSERT_EQ(current_kind(engineer), ORDER_EXPLOIT);
    auto report = start(0, 2);
    EXPECT_EQ(m_engine->m_map->resource_amount(at), c.left);
    if (c.left == 0) {
      EXPECT_EQ(m_engine->m_map->resources().count(at.key()), 0u) << "0 removes the resource";
    }
    EXPECT_EQ(current_kind(engineer), c.ends ? -1 : ORDER_EXPLOIT);
    // Taking a point while the order goes on sends no change of orders; only its end does.
    EXPECT_EQ(any_update_with(report->m_updates, engineer->id(), UPDATE_ORDERS), c.ends);
    // Without this the engineer of the case with 3 would still be exploiting in the turn starts
    // that follow.
    engineer->m_orders.clear();
  }

  // Without the resource rule the order waits.
  rules().m_def_ovl_resource = 1;
  const MapLoc at(8, 8);
  m_engine->m_map->set_resource(3, at);
  EngineUnit* engineer = place("EN", 0, at);
  give(engineer, plain(ORDER_EXPLOIT));
  start(0, 3);
  EXPECT_EQ(m_engine->m_map->resource_amount(at), 3);
  EXPECT_EQ(current_kind(engineer), ORDER_EXPLOIT);
}

TEST_F(TurnStartTest, DigInNeedsFullMovementAndAlwaysEndsTheOrder) {
  type("IN")->can_dig_in = true;
  rules().m_def_combat_digin = true;
  struct Case {
    const char* what;
    int32_t moves;
    bool digs;
  };
  const Case cases[] = {{"full movement", 3, true}, {"moved a little", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineUnit* infantry = place("IN", 0, MapLoc(2, 2));
    give(infantry, plain(ORDER_DIG_IN));
    // Set after the order was given, so this is the movement the turn start finds. 3 is the
    // infantry's full allowance, and 2 is enough to refuse the digging.
    infantry->m_moves = c.moves;
    auto report = start(0, 2);
    EXPECT_EQ(infantry->m_dug_in, c.digs);
    if (c.digs) {
      // Digging in uses up the whole movement of the turn.
      EXPECT_EQ(infantry->m_moves, 0);
      EXPECT_TRUE(any_update_with(report->m_updates, infantry->id(), UPDATE_DUG_IN));
    }
    EXPECT_EQ(infantry->m_orders.current(), nullptr);
    EXPECT_TRUE(any_update_with(report->m_updates, infantry->id(), UPDATE_ORDERS));
    infantry->m_owner = 1;  // out of the way of the next case
  }

  rules().m_def_combat_digin = false;
  EngineUnit* infantry = place("IN", 0, MapLoc(6, 6));
  give(infantry, plain(ORDER_DIG_IN));
  // Full movement, so the rule alone holds the digging back. While it is off the order waits,
  // whereas with the rule on it ends even for a unit that could not dig.
  infantry->m_moves = 3;
  start(0, 3);
  EXPECT_FALSE(infantry->m_dug_in);
  EXPECT_EQ(current_kind(infantry), ORDER_DIG_IN);
}

TEST_F(TurnStartTest, RepairingUnitMendsItsHostUntilFull) {
  // The entry for another type comes first and has a larger amount. A city must use its own entry,
  // so hits go from 2 to 3 and not to 7.
  type("EN")->repair = {{BasicId("TR"), 5}, {BasicId("CI"), 1}};
  EngineUnit* city = place("CI", 0, MapLoc(4, 4));
  city->m_hits = 2;
  EngineUnit* engineer = place_in("EN", city);
  give(engineer, plain(ORDER_REPAIR_HOST));

  start(0, 2);
  EXPECT_EQ(city->m_hits, 3);
  // The host's update is looked up in the general event queue, while the engineer's own change of
  // orders is read from the report. The last entry is taken because the queue may hold older
  // updates.
  const auto host_updates = updates_of(m_events, city->id());
  ASSERT_FALSE(host_updates.empty());
  EXPECT_TRUE(host_updates.back()->changed(UPDATE_HITS));
  EXPECT_EQ(host_updates.back()->m_hits, 3);
  EXPECT_EQ(current_kind(engineer), ORDER_REPAIR_HOST);

  auto report = start(0, 3);
  // 4 is the city's maximum. Reaching it ends the order in the same pass, with no further turn
  // needed to notice it.
  EXPECT_EQ(city->m_hits, 4);
  EXPECT_EQ(engineer->m_orders.current(), nullptr);
  EXPECT_TRUE(any_update_with(report->m_updates, engineer->id(), UPDATE_ORDERS));
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(TurnStartTest, RepairEndsAtOnceWithoutAnAmountAndNeverPassesTheMaximum) {
  struct Case {
    const char* what;
    std::vector<TypeValue> list;
    int32_t hits_after;
  };
  const Case cases[] = {
      {"no entry for the host", {{BasicId("TR"), 1}}, 2},
      {"no list", {}, 2},
      {"a huge amount", {{BasicId("CI"), INT_MAX}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    type("EN")->repair = c.list;
    EngineUnit* city = place("CI", 0, MapLoc(4, 4));
    city->m_hits = 2;
    EngineUnit* engineer = place_in("EN", city);
    give(engineer, plain(ORDER_REPAIR_HOST));
    start(0, 2);
    EXPECT_EQ(city->m_hits, c.hits_after);
    EXPECT_EQ(engineer->m_orders.current(), nullptr);
  }
}

// ---- supply balance

TEST_F(TurnStartTest, SupplyBalanceSplitsTheHeadroomOfPartners) {
  // Half the difference in headroom, cut towards zero, goes from the richer partner to the poorer.
  // Headroom 7 and 2 differ by 5, so 2 is passed on: -2 for the giver, 2 for the receiver. A
  // difference of 1 moves nothing.
  struct Case {
    const char* what;
    int32_t cost_a, cost_b;  // headroom 7 - cost without producers
    int32_t share_a, share_b;
  };
  const Case cases[] = {
      {"headroom 7 and 2", 0, 5, -2, 2},
      {"headroom -3 and 0", 10, 7, 1, -1},
      {"equal headroom", 3, 3, 0, 0},
      {"headroom 6 and 7", 1, 0, 0, 0},
      {"headroom at the 32-bit limit on both sides", INT_MIN, INT_MIN, 0, 0},
      {"headroom at opposite limits", INT_MIN, INT_MAX, -2147483643, 2147483643},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    auto owned = std::make_unique<AllySupplyLink>(0, 1);
    // The raw pointer is taken before the move. The engine's pair list owns the link, and both
    // players' calculators only refer to it, so it has to be entered in all three places.
    AllySupplyLink* link = owned.get();
    m_engine->m_supply_pairs.push_back(std::move(owned));
    m_engine->m_dcalc[0]->m_links.push_back(link);
    m_engine->m_dcalc[1]->m_links.push_back(link);
    m_engine->m_dcalc[0]->m_cost_rt = c.cost_a;
    m_engine->m_dcalc[1]->m_cost_rt = c.cost_b;

    auto report = start(0, 2);
    EXPECT_EQ(link->m_share_a, c.share_a);
    EXPECT_EQ(link->m_share_b, c.share_b);
    EXPECT_EQ(report->m_ally_share, c.share_a);
    EXPECT_EQ(report->m_cost, c.cost_a);
    EXPECT_EQ(report->m_supply_links, (std::vector<SupplyLinkShare>{{1, c.share_a}}));
    // The partner's own report names the first player and its own share.
    report = start(1, 2);
    // Player 1's turn start balances the same link again. The result is unchanged, so shares set
    // earlier do not feed into the headroom.
    EXPECT_EQ(report->m_ally_share, c.share_b);
    EXPECT_EQ(report->m_supply_links, (std::vector<SupplyLinkShare>{{0, c.share_b}}));
  }
}

TEST_F(TurnStartTest, SupplyHeadroomIsSplitOverEveryLinkOfAPlayer) {
  make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}, {SEAT_LOCAL_HUMAN, "Cy"}});
  std::vector<AllySupplyLink*> links;
  for (int32_t partner : {1, 2}) {
    auto owned = std::make_unique<AllySupplyLink>(0, partner);
    links.push_back(owned.get());
    m_engine->m_dcalc[0]->m_links.push_back(owned.get());
    m_engine->m_dcalc[static_cast<std::size_t>(partner)]->m_links.push_back(owned.get());
    m_engine->m_supply_pairs.push_back(std::move(owned));
  }
  // A link naming a seat that does not exist (a damaged saved game) gets no shares.
  m_engine->m_supply_pairs.push_back(std::make_unique<AllySupplyLink>(0, 7));
  // These two links are entered only in the pair list and not in a calculator, so they do not add
  // to the number of links by which player 0's headroom is divided.
  m_engine->m_supply_pairs.push_back(std::make_unique<AllySupplyLink>(-1, 1));
  m_engine->m_dcalc[0]->m_cost_rt = 0;  // 7 over two links: 3 each
  m_engine->m_dcalc[1]->m_cost_rt = 5;  // 2
  m_engine->m_dcalc[2]->m_cost_rt = 7;  // 0

  auto report = start(0, 2);
  // Player 0 offers 3 per link. Against 2 the difference of 1 halves to 0; against 0 the
  // difference of 3 halves to 1, which gives the -1 and 1 on the second link and a total of -1.
  EXPECT_EQ(links[0]->m_share_a, 0);
  EXPECT_EQ(links[0]->m_share_b, 0);
  EXPECT_EQ(links[1]->m_share_a, -1);
  EXPECT_EQ(links[1]->m_share_b, 1);
  EXPECT_EQ(m_engine->m_supply_pairs[2]->m_share_a, 0);
  EXPECT_EQ(m_engine->m_supply_pairs[2]->m_share_b, 0);
  EXPECT_EQ(m_engine->m_supply_pairs[3]->m_share_a, 0);
  EXPECT_EQ(report->m_ally_share, -1);
  EXPECT_EQ(report->m_supply_links, (std::vector<SupplyLinkShare>{{1, 0}, {2, -1}}));
  // Only the player whose turn starts takes its snapshot.
  EXPECT_EQ(m_engine->m_dcalc[2]->m_ally_share, 0);
  // Player 2's link already holds its share, but the calculator's own total stays 0 until the
  // balance is run for that player.
  m_engine->balance_supply_links(2);
  EXPECT_EQ(m_engine->m_dcalc[2]->m_ally_share, 1);
  m_engine->balance_supply_links(9);  // no such player: the links are balanced, nothing else
  m_engine->balance_supply_links(-1);
}

// ---- the report's records

TEST_F(TurnStartTest, ReportCarriesTheRecordsLoggedSinceTheLastTurn) {
  m_engine->m_new_sightings[0] = {{1, 2}, {3}};
  // An old entry is put in first, so the check below can tell replacing the reported list from
  // appending to it.
  m_engine->m_reported_sightings[0] = {{9}};
  m_engine->m_new_combats[0] = {{4, 5, 6}};
  m_engine->m_new_sightings[1] = {{7}};

  auto report = start(0, 1);
  EXPECT_EQ(report->m_sighting_reports, (ReportBlocks{{1, 2}, {3}}));
  EXPECT_EQ(report->m_combat_reports, (ReportBlocks{{4, 5, 6}}));
  EXPECT_EQ(m_engine->m_reported_sightings[0], (ReportBlocks{{1, 2}, {3}}));
  EXPECT_EQ(m_engine->m_reported_combats[0], (ReportBlocks{{4, 5, 6}}));
  // The logs stay until the turn ends; another player's log is not touched.
  EXPECT_EQ(m_engine->m_new_sightings[0], (ReportBlocks{{1, 2}, {3}}));
  EXPECT_EQ(m_engine->m_new_combats[0], (ReportBlocks{{4, 5, 6}}));
  EXPECT_TRUE(m_engine->m_reported_sightings[1].empty());

  // An empty log empties what was reported.
  m_engine->m_new_sightings[0].clear();
  report = start(0, 2);
  EXPECT_TRUE(report->m_sighting_reports.empty());
  EXPECT_TRUE(m_engine->m_reported_sightings[0].empty());
}

TEST_F(TurnStartTest, SpottedUnitsAreListedUnlessAsleep) {
  EngineUnit* asleep = place("IN", 0, MapLoc(1, 1));
  give(asleep, plain(ORDER_SLEEP));
  asleep->m_spotted = true;
  EngineUnit* sentry = place("IN", 0, MapLoc(2, 1));
  give(sentry, plain(ORDER_SENTRY));
  sentry->m_spotted = true;
  EngineUnit* idle = place("AR", 0, MapLoc(3, 1));
  idle->m_spotted = true;
  EngineUnit* foreign = place("IN", 1, MapLoc(4, 1));
  foreign->m_spotted = true;

  auto report = start(0, 1);
  // The list follows the order in which the units were placed. The sleeper and player 1's unit are
  // left out although both were spotted.
  EXPECT_EQ(report->m_alerted_ids, (std::vector<int32_t>{sentry->id(), idle->id()}));
  // The sleeper's mark is dropped at the start of the turn, so it cannot be listed later, while
  // the marks of listed units stay.
  EXPECT_FALSE(asleep->m_spotted);
  EXPECT_TRUE(sentry->m_spotted) << "the end of the turn clears it";
  EXPECT_TRUE(foreign->m_spotted);
}

TEST_F(TurnStartTest, DefensiveFireIsDisarmedForUnitsThatDidNotAct) {
  const MapLoc rested_at(2, 2), acted_at(5, 5);
  EngineUnit* rested = place("AR", 0, rested_at);
  EngineUnit* acted = place("AR", 0, acted_at);
  EngineUnit* enemy = place("AR", 1, MapLoc(7, 7));
  for (EngineUnit* u : {rested, acted, enemy}) ASSERT_TRUE(m_engine->register_defensive_fire(u));
  // All three register alike. Only the unit of player 0 that did not act loses its mark; the enemy
  // has not acted either but keeps its own, since it is not that player's turn.
  acted->m_acted = true;
  start(0, 1);
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, rested_at));
  EXPECT_TRUE(m_engine->square_has(LOC_DEFFIRE, acted_at));
  EXPECT_TRUE(m_engine->square_has(LOC_DEFFIRE, MapLoc(7, 7)));
}

TEST_F(TurnStartTest, SeatOutsideTheTablesGetsAnEmptyReport) {
  EngineUnit* city = place("CI", 0, MapLoc(1, 1));
  // The work waiting for player 0 would show at once if a bad index were mapped to a real seat:
  // the order would complete and the sent gift would be handed over.
  ProductionEngineOrder* order = produce(city, "IN", 1, 1);
  m_engine->m_gifts_sent[0] = {place("IN", -1, MapLoc(5, 5))};
  m_engine->m_new_sightings[0] = {{1}};
  for (int32_t player : {-1, 2, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(player);
    auto report = start(player, 2);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_player, player);
    EXPECT_TRUE(report->m_new_units.empty());
    EXPECT_TRUE(report->m_updates.empty());
    EXPECT_TRUE(report->m_pending_gifts.empty());
    EXPECT_TRUE(report->m_sighting_reports.empty());
  }
  EXPECT_EQ(order->m_turns_left, 1);
  EXPECT_EQ(m_engine->m_gifts_sent[0].size(), 1u);
}

// ---- names of new units

TEST_F(TurnStartTest, FiftySecondOrdinalNameDrawsFromOneToTwoHundred) {
  constexpr int kNames = 52;
  // A seed whose 52nd draw below 200 is above 100 shows the wider range.
  auto expected_numbers = [](uint32_t seed) {
    mt_seed2(seed);
    std::vector<int> numbers;
    // The first 51 names draw below 100 and the 52nd below 200, each plus 1. The draws must be
    // made in this sequence, since the generator's state carries over from one to the next.
    for (int i = 0; i < kNames; ++i) numbers.push_back(static_cast<int>(mt_random2(i < 51 ? 100 : 200)) + 1);
    return numbers;
  };
  mt_seed_from_time2();  // marks the generator seeded, so that our seed holds
  uint32_t seed = 1;
  std::vector<int> expected = expected_numbers(seed);
  while (expected.back() <= 100) expected = expected_numbers(++seed);

  std::vector<EngineUnit*> cities;
  for (int i = 0; i < kNames; ++i) {
    // Ten cities to a row, so all 52 stand on different squares; the last, i = 51, is at (1, 5).
    EngineUnit* city = place("CI", 0, MapLoc(static_cast<uint16_t>(i % 10), static_cast<uint16_t>(i / 10)));
    produce(city, "IN", 1, 1);
    cities.push_back(city);
  }
  // The search for a seed used up draws, so the generator is set back to the chosen seed right
  // before the turn. The turn start must then draw exactly one number per new unit, in the order
  // of the cities, or the later names no longer match.
  mt_seed2(seed);
  auto report = start(0, 2);
  const auto made = new_units(*report);
  ASSERT_EQ(made.size(), static_cast<std::size_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    ASSERT_NE(made[static_cast<std::size_t>(i)]->m_unit, nullptr);
    const char* name = made[static_cast<std::size_t>(i)]->m_unit->m_name.get();
    ASSERT_NE(name, nullptr);
    // atoi reads the leading digits and stops at the first other character, so the ordinal ending
    // and the type in the name do not matter here.
    EXPECT_EQ(std::atoi(name), expected[static_cast<std::size_t>(i)]) << "name " << i + 1 << ": " << name;
    EXPECT_EQ(made[static_cast<std::size_t>(i)]->m_source_id, cities[static_cast<std::size_t>(i)]->id());
  }
  EXPECT_GT(std::atoi(made.back()->m_unit->m_name.get()), 100);
}

}  // namespace
}  // namespace enginetest
