// Orders in which a unit acts where it stands: range fire, digging in and
// out, road destruction, morphing, detonation and supplying a producer.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/player_events.h"
#include "engine/engine_order.h"
#include "engine/game_map.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Builds a two-seat engine for every test. A test switches on the ability it needs in the type
// database, calls one order method directly and reads three results: the return value, the code in
// m_out and the events in m_sink.
class UnitActionsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}});
  }
  // The lookup result is dereferenced at once, so the id must exist in the database. The reference
  // is to the engine's own record: a change made through it also applies to units already placed,
  // which DestroyRoad relies on.
  UnitType& type(const char* id) { return *m_engine->m_unit_db.find_type(BasicId(id)); }
  // Armour fires at infantry up to two squares away.
  void arm_artillery() {
    UnitType& ar = type("AR");
    UnitAttack attack('X', BasicId("IN"), 50);
    attack.damage = 1;
    // Assigning the list replaces whatever the database gave this type, so infantry is the single
    // target class left for range fire.
    ar.range_attacks = {attack};
    ar.fire_range = 2;
    ar.fire_damage = 1;
  }
  // Not emptied between calls, so in a test with several orders it holds the events of all of
  // them.
  EventQueue m_sink;
  // Keeps its value from one call to the next. Tests that must prove which call wrote it, or that
  // none did, set it to 0 first.
  int32_t m_out = 0;
};

TEST_F(UnitActionsTest, RangeFireBeyondRangeGoesOnWithNothingHappened) {
  arm_artillery();
  EngineUnit* ar = place("AR", 0, MapLoc(1, 1));
  ar->m_moves = 4;
  // Four columns from the firer against a range of 2, so distance alone decides the outcome; the
  // movement set above rules out a spent unit.
  place("IN", 1, MapLoc(5, 1));
  EXPECT_EQ(m_engine->order_range_fire(ar, MapLoc(5, 1), m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_FIRE_NOTHING);
  // A shot that is out of range must not use up the unit's action.
  EXPECT_FALSE(ar->m_acted);
  // In range but already acted: blocked.
  ar->m_acted = true;
  EXPECT_EQ(m_engine->order_range_fire(ar, MapLoc(2, 1), m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_ALREADY_ACTED);
  // A square off the map never reaches the map.
  EXPECT_EQ(m_engine->order_range_fire(ar, MapLoc(-3, 40), m_out, m_sink), GE::ORDER_GO_ON);
  // The firer still has m_acted set here, yet the code is OUT_FIRE_NOTHING and not
  // OUT_ALREADY_ACTED: an impossible target is turned down before the unit's own state is looked
  // at.
  EXPECT_EQ(m_out, GE::OUT_FIRE_NOTHING);
}

TEST_F(UnitActionsTest, RangeFireAtAFriendlyOnlySquareExplodesThereAndEndsTheFire) {
  arm_artillery();
  EngineUnit* ar = place("AR", 0, MapLoc(1, 1));
  ar->m_moves = 4;
  EngineUnit* friend_in = place("IN", 0, MapLoc(2, 1));
  // The order ends and the shot is spent, movement going from 4 to 0, although no enemy stands on
  // the square and the friendly infantry survives.
  EXPECT_EQ(m_engine->order_range_fire(ar, MapLoc(2, 1), m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_TRUE(ar->m_acted);
  EXPECT_EQ(ar->m_moves, 0);
  EXPECT_EQ(m_engine->find_unit(friend_in->id()), friend_in);
  bool exploded = false;
  // The queue may hold detonation events for several players, so the loop looks for at least one
  // addressed to the firer's owner.
  for (const GameEvent* e : of_type(m_sink, EVENT_DETONATION)) exploded = exploded || e->m_player == 0;
  EXPECT_TRUE(exploded);
}

TEST_F(UnitActionsTest, RangeFireAtAnEnemyOnTheGroundFinishesAndSpendsTheShot) {
  arm_artillery();
  EngineUnit* ar = place("AR", 0, MapLoc(1, 1));
  ar->m_moves = 4;
  // One diagonal step away, which is within the range of 2.
  EngineUnit* enemy = place("IN", 1, MapLoc(2, 2));
  enemy->m_hits = 50;  // survives whatever the shot does
  EXPECT_EQ(m_engine->order_range_fire(ar, MapLoc(2, 2), m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_TRUE(ar->m_acted);
  EXPECT_EQ(ar->m_moves, 0);
  EXPECT_EQ(m_engine->find_unit(enemy->id()), enemy);
}

TEST_F(UnitActionsTest, RangeFireFromOrbitAtAnOwnUnitGoesOn) {
  UnitType& sa = type("SA");
  UnitAttack attack('X', BasicId("SA"), 50);
  // The attack names the firer's own type, so the refusal below comes from who owns the target and
  // not from what it is.
  sa.range_attacks = {attack};
  sa.fire_range = 3;
  sa.fire_damage = 1;
  EngineUnit* firer = place("SA", 0, MapLoc(1, 1), LEVEL_ORBITAL);
  place("SA", 0, MapLoc(2, 1), LEVEL_ORBITAL);
  // Differs from ground fire, where a square with only a friendly unit ends the order and spends
  // the shot. Here nothing is spent, which lets the same unit fire again below.
  EXPECT_EQ(m_engine->order_range_fire(firer, MapLoc(2, 1), m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_FALSE(firer->m_acted);
  // Nothing in orbit there: a shot at nothing that finishes.
  EXPECT_EQ(m_engine->order_range_fire(firer, MapLoc(3, 1), m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_TRUE(firer->m_acted);
}

TEST_F(UnitActionsTest, DigInHoldsAndDigOutFinishes) {
  type("IN").can_dig_in = true;
  // Digging needs both the type's ability and this rule; the last part of the test switches the
  // rule off alone.
  m_engine->m_gsi->m_rules.m_def_combat_digin = true;
  EngineUnit* in = place("IN", 0, MapLoc(3, 3));
  in->m_moves = 3;
  // ORDER_LATER leaves the unit as it was: not dug in, still 3 moves, not acted. This call accepts
  // the order but does not dig the unit in.
  EXPECT_EQ(m_engine->order_dig(in, 0, m_out, m_sink), GE::ORDER_LATER);
  EXPECT_FALSE(in->m_dug_in);
  EXPECT_EQ(in->m_moves, 3);
  EXPECT_FALSE(in->m_acted);
  // Not at full movement: blocked.
  in->m_moves = 2;
  EXPECT_EQ(m_engine->order_dig(in, 0, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_ALREADY_ACTED);
  // Set by hand because the order itself has not dug the unit in. The same call now digs out, and
  // does so with 2 moves left, so full movement is needed for digging in but not for leaving.
  in->m_dug_in = true;
  EXPECT_EQ(m_engine->order_dig(in, 0, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_FALSE(in->m_dug_in);
  EXPECT_EQ(in->m_moves, 0);
  EXPECT_TRUE(in->m_acted);
  // The option off: not here.
  m_engine->m_gsi->m_rules.m_def_combat_digin = false;
  // Cleared so that the code checked below must come from this call.
  m_out = 0;
  EXPECT_EQ(m_engine->order_dig(in, 0, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
}

TEST_F(UnitActionsTest, DestroyRoad) {
  EngineUnit* en = place("EN", 0, MapLoc(3, 3));
  EXPECT_EQ(m_engine->order_destroy_road(en, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOT_ALLOWED);
  type("EN").destroys_roads = true;
  // A square without a road counts as work already done, not as a refusal.
  EXPECT_EQ(m_engine->order_destroy_road(en, m_out, m_sink), GE::ORDER_FINISHED);  // no road
  m_engine->build_road(MapLoc(3, 3), m_sink);
  ASSERT_TRUE(m_engine->m_map->has_road(MapLoc(3, 3)));
  // Tried with a road present, because without one the order finishes before lack of movement
  // could matter.
  en->m_moves = 0;
  EXPECT_EQ(m_engine->order_destroy_road(en, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_ALREADY_ACTED);
  en->m_moves = 2;
  EXPECT_EQ(m_engine->order_destroy_road(en, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_FALSE(m_engine->m_map->has_road(MapLoc(3, 3)));
  // Destruction costs one move, 2 down to 1, and marks the unit as acted; it does not use up the
  // remaining movement as range fire does.
  EXPECT_EQ(en->m_moves, 1);
  EXPECT_TRUE(en->m_acted);
}

TEST_F(UnitActionsTest, ChangeMorphsTheUnitWhereItsNewTypeMayStand) {
  UnitType& in_type = type("IN");
  in_type.can_morph = true;
  in_type.morph_type = BasicId("AR");
  in_type.morph_changes_name = false;
  EngineUnit* in = place("IN", 0, MapLoc(3, 3));
  in->m_acted = true;
  EXPECT_EQ(m_engine->order_change(in, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_ALREADY_ACTED);
  in->m_acted = false;
  EXPECT_EQ(m_engine->order_change(in, m_out, m_sink), GE::ORDER_FINISHED);
  // The same unit object takes the new type, so the pointer stays usable after the morph.
  EXPECT_EQ(in->m_type, BasicId("AR"));
  // A carried unit whose host would have no room for the new size.
  EngineUnit* lc = place("LC", 0, MapLoc(6, 6));
  EngineUnit* in2 = place_in("IN", lc);
  // The second infantry takes the room that the first would need once it became the larger armour.
  place_in("IN", lc);
  // This and the new carry entry below remove the other grounds for refusal, leaving lack of room
  // as the one under test.
  in_type.morph_while_hosted = true;
  type("LC").can_carry.push_back(TransportEntry{BasicId("AR"), false, false, 0, false});
  EXPECT_EQ(m_engine->order_change(in2, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(in2->m_type, BasicId("IN"));
}

TEST_F(UnitActionsTest, DetonateByAUnitThatIsNotReenteringGoesOnWithoutAnOutCode) {
  type("SA").can_detonate = true;
  EngineUnit* sa = place("SA", 0, MapLoc(3, 3), LEVEL_ORBITAL);
  // Cleared first, so the check after the call shows that a refusal for not reentering reports no
  // code.
  m_out = 0;
  EXPECT_EQ(m_engine->order_detonate(sa, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, 0);
  EXPECT_EQ(m_engine->find_unit(sa->id()), sa);
}

// Adds a city of player 0 with a supplying infantry inside. The base SetUp must run first, since
// type() and place() need the engine it makes.
class SupplyTest : public UnitActionsTest {
 protected:
  void SetUp() override {
    UnitActionsTest::SetUp();
    type("IN").can_supply = true;
    type("IN").supply_value = 5;
    m_engine->m_gsi->m_rules.m_def_prod_supp = true;
    m_ci = place("CI", 0, MapLoc(4, 4));
    m_in = place_in("IN", m_ci);
  }
  EngineUnit* m_ci = nullptr;
  // Borrowed from the engine. A successful supply order destroys this unit, after which the
  // pointer must not be followed.
  EngineUnit* m_in = nullptr;
};

TEST_F(SupplyTest, SupplyProducerLeavesAtLeastOneTurnAndKillsTheSupplier) {
  m_ci->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 1, INT_MAX, 0));
  // Makes the production order the current one; appending alone is not relied on for that.
  m_ci->m_orders.m_cursor = 0;
  // Copied before the call because the unit no longer exists after it.
  const int32_t id = m_in->id();
  EXPECT_EQ(m_engine->order_supply(m_in, false, m_out, m_sink), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  auto* production = dynamic_cast<ProductionEngineOrder*>(m_ci->m_orders.current());
  ASSERT_NE(production, nullptr);
  // The supplier is worth 5, but the count stops at 1: supply shortens production without
  // completing it on the spot.
  EXPECT_EQ(production->m_turns_left, 1);
  EXPECT_TRUE(m_ci->m_cargo.empty());
}

TEST_F(SupplyTest, SupplyAnIdleProducerCountsAnIdleTurn) {
  // The city has no orders here, so the supplier's worth goes into the idle count, by 1 and not by
  // its supply value of 5.
  const int32_t before = m_ci->m_idle_turns;
  EXPECT_EQ(m_engine->order_supply(m_in, false, m_out, m_sink), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(m_ci->m_idle_turns, before + 1);
}

TEST_F(SupplyTest, SupplyDrainRaisesTheHostOwnersBonusAndTellsIt) {
  const int32_t before = m_engine->m_dcalc[0]->m_supply_bonus;
  // The second argument selects drain relief instead of production; the supplier is used up either
  // way.
  EXPECT_EQ(m_engine->order_supply(m_in, true, m_out, m_sink), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(m_engine->m_dcalc[0]->m_supply_bonus, before + 5);
  const auto events = of_type(m_sink, EVENT_SUPPLY_BONUS);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->m_player, 0);
  // The event carries the new total, not the 5 that was added.
  EXPECT_EQ(static_cast<const ValueEvent*>(events[0])->m_value, before + 5);
}

TEST_F(SupplyTest, SupplyRefusals) {
  m_engine->m_gsi->m_rules.m_def_prod_supp = false;
  EXPECT_EQ(m_engine->order_supply(m_in, false, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOT_ALLOWED);
  m_engine->m_gsi->m_rules.m_def_prod_supp = true;
  // Type and rule both permit supply now, so the missing host is what turns this unit away. A
  // refused supplier must survive.
  EngineUnit* loose = place("IN", 0, MapLoc(7, 7));
  EXPECT_EQ(m_engine->order_supply(loose, false, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_engine->find_unit(loose->id()), loose);
}

}  // namespace
}  // namespace enginetest
