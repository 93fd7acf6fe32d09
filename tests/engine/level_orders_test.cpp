// Moving units between the levels of a square: take-off, landing, launch,
// re-entry, diving and rising, with their refusals.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Source/weather_record.h"
#include "engine/game_map.h"
#include "engine/unit_death_reason.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Gives each test a fresh two-player engine, places units on chosen levels of a square, issues one
// level order at a time and checks both the answer and the state left behind. ORDER_FINISHED goes
// with a changed level or host, ORDER_BLOCKED and ORDER_GO_ON with a unit that stays where it was.
// The reason for a refusal arrives through m_out, events go to m_sink. Edits to a unit type act on
// the engine's own database, so they affect both players' units of that type.
class LevelOrdersTest : public EngineFixture {
 protected:
  // The base fixture comes first, then the engine, because type() and place() work on m_engine.
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}});
  }
  // Returns the engine's own record, not a copy, so an edit takes effect at the next order. The id
  // must exist, since the lookup result is dereferenced directly.
  UnitType& type(const char* id) { return *m_engine->m_unit_db.find_type(BasicId(id)); }
  EventQueue m_sink;
  // Shared by successive orders within a test. Where a later refusal expects the same reason as an
  // earlier one, the test sets it back to 0 first, so that a left-over value cannot pass the
  // check.
  int32_t m_out = 0;
};

TEST_F(LevelOrdersTest, TakeoffWithExactlyTheCostLeftLeavesNoMovementPoints) {
  EngineUnit* fi = place("FI", 0, MapLoc(3, 3));
  fi->m_landed = true;
  // Exactly ovflt points, the edge of being able to pay: ovflt - ovflt = 0 must still count as
  // enough.
  fi->m_moves = m_engine->m_unit_db.ovflt;
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(fi->m_level, LEVEL_OVERFLIGHT);
  EXPECT_FALSE(fi->m_landed);
  EXPECT_TRUE(fi->m_acted);
  EXPECT_EQ(fi->m_moves, 0);
  // The lookup by square has to agree with the unit's own m_level after the change.
  EXPECT_EQ(m_engine->overflight_unit_at(MapLoc(3, 3)), fi);
}

TEST_F(LevelOrdersTest, TakeoffRefusals) {
  // Storm on the square, another flyer above, no movement points: blocked.
  EngineUnit* fi = place("FI", 0, MapLoc(3, 3));
  fi->m_landed = true;
  fi->m_moves = 10;
  // The unit has 10 points and free air above it, which leaves the storm as the one obstacle in
  // this first case.
  m_engine->m_map->replace_weather({WeatherRecord{MapLoc(3, 3), -1, WEATHER_HEAVY_STORMS, WEATHER_HEAVY_STORMS}});
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  EXPECT_EQ(fi->m_level, LEVEL_GROUND);
  // Clears the storm so that the next refusal can come from the missing points alone.
  m_engine->m_map->replace_weather({});

  fi->m_moves = 0;
  m_out = 0;
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);

  // Points are restored before the second flyer is placed, so the occupied air level is what
  // blocks now.
  fi->m_moves = 10;
  place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_BLOCKED);

  // Already flying, or a satellite: the next order.
  EngineUnit* flyer = place("FI", 0, MapLoc(5, 5), LEVEL_OVERFLIGHT);
  // Given points, so that the answer comes from its level and not from an empty budget.
  flyer->m_moves = 10;
  EXPECT_EQ(m_engine->order_takeoff(flyer, m_out, m_sink), GE::ORDER_GO_ON);
  EngineUnit* sa = place("SA", 0, MapLoc(6, 6), LEVEL_ORBITAL);
  EXPECT_EQ(m_engine->order_takeoff(sa, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
}

TEST_F(LevelOrdersTest, TakeoffFromAHostLeavesItUnlessTheHostOnlyDropsUnhosted) {
  EngineUnit* ci = place("CI", 0, MapLoc(2, 2));
  EngineUnit* fi = place_in("FI", ci);
  fi->m_moves = 10;
  // Same unit, same order, one flag changed between two calls: the first must leave the unit
  // aboard, the second must take it out.
  type("CI").drop_unhosted_only = true;
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(fi->m_my_host, ci);
  type("CI").drop_unhosted_only = false;
  EXPECT_EQ(m_engine->order_takeoff(fi, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(fi->m_my_host, nullptr);
  // Leaving a host has two sides, the unit's m_my_host and the host's m_cargo, and both must be
  // undone together.
  EXPECT_TRUE(ci->m_cargo.empty());
  EXPECT_EQ(fi->m_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(fi->m_moves, 10 - m_engine->m_unit_db.ovflt);
}

TEST_F(LevelOrdersTest, ReenteringUnitLandsOnOpenTerrainAndKeepsItsLevel) {
  UnitType& sa = type("SA");
  sa.can_land = true;
  sa.land_terrain = {'P'};  // the plains category
  EngineUnit* unit = place("SA", 0, MapLoc(4, 4), LEVEL_REENTRY);
  unit->m_moves = 5;
  unit->m_fuel = 3;
  EXPECT_EQ(m_engine->order_land(unit, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_TRUE(unit->m_landed);
  // Landing from re-entry is recorded by m_landed alone; code that asks for LEVEL_GROUND will not
  // find such a unit.
  EXPECT_EQ(unit->m_level, LEVEL_REENTRY);
  // Both budgets are emptied, 5 points and 3 fuel, rather than charged a fixed cost.
  EXPECT_EQ(unit->m_moves, 0);
  EXPECT_EQ(unit->m_fuel, 0);

  // Terrain it may not land on: blocked.
  set_terrain(MapLoc(6, 6), T_SEA);
  EngineUnit* other = place("SA", 0, MapLoc(6, 6), LEVEL_REENTRY);
  other->m_moves = 5;
  EXPECT_EQ(m_engine->order_land(other, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  EXPECT_FALSE(other->m_landed);
}

TEST_F(LevelOrdersTest, AirUnitLandingIntoAHostPaysOrStopsByTheCarryEntry) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    // A new engine for each pass, so that the units on (2, 2) and the changed carry entry of the
    // first pass do not reach the second.
    make_engine({{}, {}});
    for (TransportEntry& e : type("CI").can_carry)
      if (e.type == BasicId("FI")) e.stops = stop;
    EngineUnit* ci = place("CI", 0, MapLoc(2, 2));
    EngineUnit* fi = place("FI", 0, MapLoc(2, 2), LEVEL_OVERFLIGHT);
    fi->m_moves = 7;
    EXPECT_EQ(m_engine->order_land(fi, m_out, m_sink), GE::ORDER_FINISHED);
    EXPECT_EQ(fi->m_my_host, ci);
    EXPECT_EQ(fi->m_level, LEVEL_GROUND);
    // Inside a host the unit is on the ground level but not m_landed; that flag belongs to
    // standing on open terrain.
    EXPECT_FALSE(fi->m_landed);
    // Without stops the landing costs ovflt, leaving 7 - ovflt; with stops the remaining points
    // are lost.
    EXPECT_EQ(fi->m_moves, stop ? 0 : 7 - m_engine->m_unit_db.ovflt);
  }
}

TEST_F(LevelOrdersTest, LandRefusesGroundUnitsAndLandedOnes) {
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  EXPECT_EQ(m_engine->order_land(in, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  EngineUnit* fi = place("FI", 0, MapLoc(2, 2), LEVEL_GROUND);
  fi->m_landed = true;
  EXPECT_EQ(m_engine->order_land(fi, m_out, m_sink), GE::ORDER_GO_ON);
}

// Adds a launcher to the base set-up: a CI at (4, 4) that can launch and holds one SA. The type
// edits come before the units are placed, so the SA has a matching carry entry when it goes
// aboard.
class LaunchTest : public LevelOrdersTest {
 protected:
  void SetUp() override {
    LevelOrdersTest::SetUp();
    type("CI").can_launch = true;
    type("CI").can_carry.push_back(TransportEntry{BasicId("SA"), false, false, 0, false});
    // Becomes the launched unit's fuel, which is where the 6 in the launch test comes from.
    type("SA").range = 6;
    m_ci = place("CI", 0, MapLoc(4, 4));
    m_sa = place_in("SA", m_ci);
  }
  EngineUnit* m_ci = nullptr;
  // Points to a unit that an order may destroy. After ORDER_UNIT_GONE it must not be followed;
  // keep the id beforehand and ask find_unit.
  EngineUnit* m_sa = nullptr;
};

TEST_F(LaunchTest, LaunchPutsTheUnitInOrbitWithItsRangeAsFuel) {
  EXPECT_EQ(m_engine->order_launch(m_sa, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(m_sa->m_level, LEVEL_ORBITAL);
  EXPECT_EQ(m_sa->m_my_host, nullptr);
  EXPECT_EQ(m_sa->m_fuel, 6);
  EXPECT_EQ(m_sa->m_moves, 0);
  EXPECT_TRUE(m_sa->m_acted);
  // A launch uses up the host's action as well as the unit's own.
  EXPECT_TRUE(m_ci->m_acted);
  EXPECT_EQ(m_engine->orbit_unit_at(MapLoc(4, 4)), m_sa);
  EXPECT_TRUE(m_ci->m_cargo.empty());
}

TEST_F(LaunchTest, LaunchRefusals) {
  // A friendly unit already in orbit.
  place("SA", 0, MapLoc(4, 4), LEVEL_ORBITAL);
  EXPECT_EQ(m_engine->order_launch(m_sa, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  EXPECT_EQ(m_sa->m_my_host, m_ci);

  // A host that has acted; storms on the square.
  EngineUnit* ci2 = place("CI", 0, MapLoc(7, 7));
  EngineUnit* sa2 = place_in("SA", ci2);
  ci2->m_acted = true;
  EXPECT_EQ(m_engine->order_launch(sa2, m_out, m_sink), GE::ORDER_BLOCKED);
  // Undoes the first cause before the storm is set, so that each refusal has a single reason.
  ci2->m_acted = false;
  m_engine->m_map->replace_weather({WeatherRecord{MapLoc(7, 7), -1, WEATHER_HEAVY_STORMS, WEATHER_HEAVY_STORMS}});
  EXPECT_EQ(m_engine->order_launch(sa2, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(sa2->m_my_host, ci2);

  // No Can Launch on the host: the next order.
  type("CI").can_launch = false;
  m_engine->m_map->replace_weather({});
  EXPECT_EQ(m_engine->order_launch(sa2, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
}

TEST_F(LaunchTest, LaunchIntoAnEnemyOrbitThatDestroysTheLauncherMarksTheHost) {
  // A hopeless attack: the launcher scores one round in a hundred.
  type("SA").move_attacks = {UnitAttack('K', BasicId("SA"), 1)};
  type("SA").damage = 1;
  // The edits above apply to both sides, since both are SA. What tips the fight is the 50 hits
  // given to this unit alone.
  EngineUnit* enemy = place("SA", 1, MapLoc(4, 4), LEVEL_ORBITAL);
  enemy->m_hits = 50;
  const int32_t id = m_sa->id();
  EXPECT_EQ(m_engine->order_launch(m_sa, m_out, m_sink), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  // The host has spent its action even though the launched unit did not survive.
  EXPECT_TRUE(m_ci->m_acted);
  EXPECT_EQ(m_engine->orbit_unit_at(MapLoc(4, 4)), enemy);
}

TEST_F(LevelOrdersTest, ReentryNeedsTheReentryCostAndSetsItsRange) {
  UnitType& sa = type("SA");
  sa.can_reenter = true;
  sa.reentry_cost = 3;
  sa.reentry_range = 2;
  EngineUnit* unit = place("SA", 0, MapLoc(4, 4), LEVEL_ORBITAL);
  unit->m_moves = 2;
  EXPECT_EQ(m_engine->order_reenter(unit, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  // 2 points fall short of the cost of 3, and 3 are just enough.
  unit->m_moves = 3;
  EXPECT_EQ(m_engine->order_reenter(unit, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(unit->m_level, LEVEL_REENTRY);
  // Fuel is taken from reentry_range, not from what the unit had in orbit.
  EXPECT_EQ(unit->m_fuel, 2);
  EXPECT_EQ(unit->m_moves, 0);
  // Already re-entering: the next order.
  EXPECT_EQ(m_engine->order_reenter(unit, m_out, m_sink), GE::ORDER_GO_ON);
}

TEST_F(LevelOrdersTest, DiveOfACrippledUnitNeedsCanDiveCrippledUnderTheOption) {
  UnitType& lc = type("LC");
  lc.can_dive = true;
  EngineUnit* unit = place("LC", 0, MapLoc(3, 3));
  unit->m_hits = 1;  // of 3: crippled
  // Stops the test here if 1 hit no longer counts as crippled, since the refusal below would then
  // prove nothing.
  ASSERT_TRUE(unit->is_crippled());
  m_engine->m_gsi->m_rules.m_def_move_crippled = true;
  EXPECT_EQ(m_engine->order_dive(unit, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
  // Changes the type after the unit was placed; the order must consult the type when it runs.
  lc.can_dive_crippled = true;
  EXPECT_EQ(m_engine->order_dive(unit, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(unit->m_level, LEVEL_SUB_GROUND);
  EXPECT_EQ(m_engine->sub_unit_at(MapLoc(3, 3)), unit);
}

TEST_F(LevelOrdersTest, DiveRefusesAnActedUnitAndAnOccupiedSubLevel) {
  type("LC").can_dive = true;
  EngineUnit* unit = place("LC", 0, MapLoc(3, 3));
  unit->m_acted = true;
  EXPECT_EQ(m_engine->order_dive(unit, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_ALREADY_ACTED);
  // Clears the first cause and the old reason, so that the occupied sub level has to produce its
  // own answer.
  unit->m_acted = false;
  place("SB", 0, MapLoc(3, 3), LEVEL_SUB_GROUND);
  m_out = 0;
  EXPECT_EQ(m_engine->order_dive(unit, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
  EXPECT_EQ(unit->m_level, LEVEL_GROUND);
}

TEST_F(LevelOrdersTest, RiseUnderAGroundUnitIsRefusedAndOnAClearSquareSucceeds) {
  type("LC").can_rise = true;
  EngineUnit* unit = place("LC", 0, MapLoc(3, 3), LEVEL_SUB_GROUND);
  EngineUnit* above = place("IN", 0, MapLoc(3, 3));
  EXPECT_EQ(m_engine->order_rise(unit, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(unit->m_level, LEVEL_SUB_GROUND);
  // Takes the unit off the square at once, after which the pointer above must not be used. The
  // rising unit's second order then meets no other obstacle.
  m_engine->kill_unit(above, UnitDeathReason::DEATH_DISBANDED, nullptr, m_sink);
  EXPECT_EQ(m_engine->order_rise(unit, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(unit->m_level, LEVEL_GROUND);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(3, 3)), unit);
}

}  // namespace
}  // namespace enginetest
