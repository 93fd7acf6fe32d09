// Capture mission recruiting: free units by role, the production budget shared
// by the missions of one planning pass, the transport rules, units found aboard,
// and the support the planner hands enemy missions.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/mission_fixture.h"

using namespace aimission;

namespace {

// Sea Only types with fuel limits: "RT" a transport (Range 4, Speed 2), "RS"
// a sea support (Range 2).
void add_ranged_types() {
  auto& db = const_cast<UnitDB&>(aicore::unit_db());
  auto make = [&db](const char* id, int32_t range, int32_t speed) {
    if (db.find_type(BasicId(id))) return;
    auto* t = new UnitType();
    t->basic_id = BasicId(id);
    t->class_info = UC_SEA_ONLY;
    t->range = range;
    t->speed = speed;
    UnitType::set_string(t->long_name, id);
    UnitType::set_string(t->short_name, id);
    db.add_type(t);
  };
  make("RT", 4, 2);
  make("RS", 2, 1);
}

class Recruiting : public Missions {
 protected:
  void SetUp() override {
    Missions::SetUp();
    add_ranged_types();
  }
  static void produce(AIUnit& city, const char* type) {
    city.m_orders.clear();
    city.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(type), 1, 4, INT_MAX, INT_MAX));
    city.m_cur_order = 0;
  }
  static CaptureMission& only(MissionMap& missions) { return *missions.begin()->second; }
};

TEST_F(Recruiting, UnitsAlreadyOnOrderCountForTheMissionsOfOnePass) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(1, 3)}, {12, "PX", MapLoc(1, 5)},
                        {40, "CI", MapLoc(5, 3), -1}, {41, "CI", MapLoc(5, 1), -1}});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  for (int32_t id : {10, 11, 12}) {
    produce(*ai->own_unit(id), "IN");
    ai->m_producer_priority[id] = 7;
  }
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_neutral_missions.size(), 2u);
  CaptureMission& a = *ai->m_neutral_missions.find(40)->second;
  CaptureMission& b = *ai->m_neutral_missions.find(41)->second;
  const int32_t land = ai->target_land_mass(a);

  PluginAIPlayer::ProductionBudget budget;
  ai->recruit_direct_attackers(a, budget, 2, 7, TL_NEUT_CAP_ATT);
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(budget[land], 1);
  // The next mission takes the one left; every producer is busy at this
  // priority, so no new production starts.
  ai->recruit_direct_attackers(b, budget, 2, 7, TL_NEUT_CAP_ATT);
  EXPECT_EQ(budget[land], 0);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(Recruiting, ATransportWithTooLittleRangeIsNotTaken) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {19, "RT", MapLoc(8, 3)}, {20, "DD", MapLoc(8, 2)},
                        {40, "CI", MapLoc(12, 2), 2}});
  set_list(*ai, TL_ENEMY_CAP_TR, {"RT", "DD"});
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  CaptureMission& m = only(ai->m_enemy_missions);
  ASSERT_GT(ai->distance(m.m_staging_area, m.m_landing_zone), 4);
  ai->recruit_transports(m, 2, 19, TL_ENEMY_CAP_TR);
  EXPECT_EQ(ai->own_unit(19)->m_task, 0);
  ASSERT_EQ(m.m_stg_tr.size(), 1u);
  EXPECT_EQ(m.m_stg_tr[0]->m_unit_id, 20);
  EXPECT_EQ(ai->own_unit(20)->m_task, 19);
  EXPECT_EQ(ai->m_mission_demand, 1);
  EXPECT_EQ(commands_of(20).front().substr(0, 4), "5:31");
}

TEST_F(Recruiting, AnAttackerFoundAboardReadiesItsTransport) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {21, "IN", MapLoc(8, 2)},
                        {40, "CI", MapLoc(12, 2), 2}});
  set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
  ai->own_unit(21)->m_host_id = 20;
  ai->own_unit(20)->m_cargo.push_back(21);
  ai->create_capture_missions();
  CaptureMission& m = only(ai->m_enemy_missions);
  ai->own_unit(20)->m_task = 19;
  ai->own_unit(20)->m_task_target = 40;
  m.m_stg_tr.push_back(ai->own_unit(20));
  ai->recruit_attackers_for_transport(m, 1, 20, TL_ENEMY_CAP_ATT4TR);
  EXPECT_EQ(m.m_attackers_for_tr, (AIUnitList{ai->own_unit(21)}));
  EXPECT_EQ(m.m_att_tr, (AIUnitList{ai->own_unit(20)}));
  EXPECT_TRUE(m.m_stg_tr.empty());
  ASSERT_EQ(recorded().size(), 1u);  // its orders are cleared
  EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS);
  EXPECT_EQ(recorded()[0].cur_order, -1);
  EXPECT_TRUE(recorded()[0].orders.empty());
}

TEST_F(Recruiting, SeaSupportOnTheLandingSquareNeedsNoFuelCheck) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {40, "CI", MapLoc(12, 2), 2}});
  ai->create_capture_missions();
  CaptureMission& m = only(ai->m_enemy_missions);
  // An "RS" with no fuel left stands on the landing transport square, another
  // one next to it cannot get anywhere.
  ai->add_unit(aicore::own_unit(24, "RS", 1, m.m_landing_tr_square));
  MapLoc beside = m.m_landing_tr_square;
  ASSERT_TRUE(ai->valid_loc(beside, -1, 0));
  ai->add_unit(aicore::own_unit(23, "RS", 1, beside));
  ai->own_unit(23)->m_moves = 0;
  set_list(*ai, TL_ENEMY_CAP_SEA_SUPPORT, {"RS"});
  ai->own_unit(20)->m_task = 19;
  m.m_stg_tr.push_back(ai->own_unit(20));
  recorded().clear();
  ai->recruit_sea_support(m, 2, 18, TL_ENEMY_CAP_SEA_SUPPORT);
  EXPECT_EQ(m.m_sea_supp, (AIUnitList{ai->own_unit(24)}));
  EXPECT_EQ(ai->own_unit(23)->m_task, 0);
  EXPECT_EQ(commands_of(24), (std::vector<std::string>{"5:41@20"}));
}

TEST_F(Recruiting, AnEnemyMissionGetsAtMostTwiceItsAttackersInAirSupport) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {21, "IN", MapLoc(2, 2)}, {30, "FR", MapLoc(3, 3)},
                        {31, "FR", MapLoc(3, 4)}, {32, "FR", MapLoc(3, 5)}, {33, "FR", MapLoc(4, 5)},
                        {40, "CI", MapLoc(5, 3), 2}});
  set_list(*ai, TL_ENEMY_CAP_ATT, {"IN"});
  set_list(*ai, TL_ENEMY_CAP_AIR_SUPPORT, {"FR"});
  ai->plan_capture_missions();
  CaptureMission& m = only(ai->m_enemy_missions);
  ASSERT_EQ(m.m_attackers.size(), 1u);
  ASSERT_EQ(m.m_air_supp.size(), 2u);
  for (AIUnit* u : m.m_air_supp) {
    EXPECT_EQ(u->m_task, 15);
    EXPECT_EQ(u->m_task_target, 40);
  }
  // The next pass counts what the mission has.
  ai->plan_capture_missions();
  EXPECT_EQ(m.m_air_supp.size(), 2u);
}

TEST_F(Recruiting, AnOverseasMissionWithoutUnitsIsDoneForTheTurn) {
  // A transport exists but no attacker can board it: the mission gives its
  // transport back and is not run this turn.
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {40, "CI", MapLoc(12, 2), -1},
                        {41, "CI", MapLoc(3, 3), -1}, {21, "IN", MapLoc(1, 3)}});
  set_list(*ai, TL_NEUT_CAP_TR, {"DD"});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  ai->plan_capture_missions();
  ASSERT_EQ(ai->m_neutral_missions.count(40), 1u);
  CaptureMission& m = *ai->m_neutral_missions.find(40)->second;
  EXPECT_EQ(m.total_count(), 0);
  EXPECT_EQ(m.m_done, 1);
  EXPECT_EQ(ai->own_unit(20)->m_task, 0);
  // The overland mission is served and kept.
  EXPECT_EQ(ai->own_unit(21)->m_task, 7);
  recorded().clear();
  EXPECT_EQ(ai->stage_neutral_missions(), STAGE_DONE);
  EXPECT_TRUE(commands_of(20).empty());
}

TEST_F(Recruiting, APathOrderNeedsAWayThere) {
  auto ai = make_world({{21, "IN", MapLoc(2, 2)}, {24, "RS", MapLoc(8, 2)}, {25, "WX", MapLoc(9, 3)}});
  // "WX" cannot enter land; a ranged ship without fuel cannot sail far.
  EXPECT_FALSE(ai->order_path_to(*ai->own_unit(25), MapLoc(4, 2)));
  ai->own_unit(24)->m_moves = 1;
  std::vector<MapLoc> reached;
  EXPECT_FALSE(ai->can_reach_with_fuel(*ai->own_unit(24), MapLoc(10, 5), reached));
  EXPECT_TRUE(ai->can_reach_with_fuel(*ai->own_unit(24), MapLoc(9, 2), reached));
  EXPECT_EQ(reached, (std::vector<MapLoc>{MapLoc(9, 2)}));
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(ai->order_path_to(*ai->own_unit(21), MapLoc(4, 2)));
  EXPECT_EQ(commands_of(21), (std::vector<std::string>{"5:31(4,2)"}));
}

}  // namespace

namespace {

// The planner asks the same unit's way to the same square again and again
// within one pass; nothing moves while it plans, so the first answer is kept
// for the rest of the pass, and only for it.
TEST_F(Recruiting, PathAnswersAreKeptWithinOnePlanningPassOnly) {
  auto ai = make_world({{21, "IN", MapLoc(2, 2)}});
  const AIUnit& unit = *ai->own_unit(21);
  auto way = [&] {
    std::vector<MapLoc> path;
    int32_t cost = 0;
    const bool found = ai->path_cost(unit, unit.m_loc, MapLoc(5, 2), path, cost, true);
    return found ? static_cast<int32_t>(path.size()) : -1;
  };
  // A wall of enemy units across the way (attacking is only for the last step).
  int32_t wall_id = 90;
  auto wall = [&] {
    for (int32_t y = 0; y < 6; ++y) ai->add_sighting(aicore::sighted_unit(wall_id++, "IN", 2, MapLoc(3, y), "IN"));
  };
  auto unwall = [&] {
    for (int32_t id = 90; id < wall_id; ++id) ai->remove_sighting(id, 0, -1);
  };
  ASSERT_EQ(way(), 3);
  wall();
  const int32_t walled = way();
  ASSERT_NE(walled, 3);
  unwall();

  ai->m_keep_planned_paths = true;
  EXPECT_EQ(way(), 3);
  wall();
  EXPECT_EQ(way(), 3);  // kept
  ai->m_keep_planned_paths = false;
  EXPECT_EQ(way(), walled);

  // The planner's own pass starts afresh and forgets its answers at the end.
  unwall();
  ai->plan_capture_missions();
  EXPECT_FALSE(ai->m_keep_planned_paths);
  EXPECT_TRUE(ai->m_planned_paths.empty());
  wall();
  EXPECT_EQ(way(), walled);
}

// Within one pass a way found not to exist is not searched again for a like
// unit on the same square; a unit elsewhere still searches.
TEST_F(Recruiting, ADeadEndIsSharedByLikeUnitsOnTheSameSquareWithinOnePass) {
  auto ai = make_world({{21, "IN", MapLoc(2, 2)}, {22, "IN", MapLoc(2, 2)}, {23, "IN", MapLoc(2, 3)}});
  auto way = [&](int32_t id) {
    const AIUnit& unit = *ai->own_unit(id);
    std::vector<MapLoc> path;
    int32_t cost = 0;
    return ai->path_cost(unit, unit.m_loc, MapLoc(5, 2), path, cost, false);
  };
  // A wall of enemy units across the way, not to be attacked.
  int32_t wall_id = 90;
  for (int32_t y = 0; y < 6; ++y) ai->add_sighting(aicore::sighted_unit(wall_id++, "IN", 2, MapLoc(3, y), "IN"));
  ai->m_keep_planned_paths = true;
  ASSERT_FALSE(way(21));
  EXPECT_EQ(ai->m_planned_dead_ends.size(), 1u);
  // The wall goes: the answer for the like unit on that square stands for the
  // pass, the unit elsewhere looks again.
  for (int32_t id = 90; id < wall_id; ++id) ai->remove_sighting(id, 0, -1);
  EXPECT_FALSE(way(22));
  EXPECT_TRUE(way(23));
  ai->m_keep_planned_paths = false;
  EXPECT_TRUE(way(22));
  ai->plan_capture_missions();
  EXPECT_TRUE(ai->m_planned_dead_ends.empty());
}

TEST_F(Recruiting, AttackersThatMustStepIntoTheCityGoOnlyWhereGroundBesideItLetsThemFight) {
  // "TG" lays siege and cannot enter water; "TF" storms the city from anywhere.
  auto make = [](const char* id, char letter) {
    UnitType* t = airest::make_test_type(id, UC_GROUND);
    t->move_costs = {TerrainValue{'W', INT_MAX}};
    t->move_attacks = {UnitAttack(letter, BasicId("PY"), 50)};
  };
  make("TG", 'S');
  make("TF", 's');
  struct Case {
    MapLoc city;
    int32_t owner;
    int32_t taken;
  };
  // An enemy city on the island can be fought from the ground beside it; a
  // city standing in the sea cannot, and a neutral one only falls to a capture.
  for (const Case& c : {Case{MapLoc(12, 2), 2, 21}, Case{MapLoc(9, 2), 2, 22}, Case{MapLoc(12, 2), -1, 22}}) {
    auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {21, "TG", MapLoc(5, 2)}, {22, "TF", MapLoc(4, 2)},
                          {40, "PY", c.city, c.owner}});
    set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"TG", "TF"});
    CaptureMission m;
    m.m_target_id = 40;
    m.m_target_owner = c.owner;
    m.m_target_square = c.city;
    m.m_target = m.m_target_unit = ai->find_unit(40);
    ASSERT_NE(m.m_target, nullptr);
    m.m_staging_area = MapLoc(6, 2);
    m.m_staging_tr_square = MapLoc(7, 2);
    ai->recruit_attackers_for_transport(m, 1, 20, TL_ENEMY_CAP_ATT4TR);
    ASSERT_EQ(m.m_attackers_for_stg.size(), 1u) << c.city.x << " " << c.owner;
    EXPECT_EQ(m.m_attackers_for_stg.front()->m_unit_id, c.taken) << c.city.x << " " << c.owner;
  }
}

TEST_F(Recruiting, AnOverseasCityGetsATransportForceAndSupport) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {21, "IN", MapLoc(5, 2)},
                        {22, "IN", MapLoc(4, 1)}, {23, "TR", MapLoc(5, 4)}, {24, "SU", MapLoc(9, 4)},
                        {40, "CI", MapLoc(12, 2), 2}});
  set_list(*ai, TL_ENEMY_CAP_TR, {"DD"});
  set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
  set_list(*ai, TL_ENEMY_CAP_LAND_SUPPORT, {"TR"});
  set_list(*ai, TL_ENEMY_CAP_SEA_SUPPORT, {"SU"});
  ai->m_script.m_num_enemy_cap_attackers = 2;
  ai->plan_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  CaptureMission& m = only(ai->m_enemy_missions);
  EXPECT_EQ(m.m_stg_tr, (AIUnitList{ai->own_unit(20)}));
  EXPECT_EQ(m.m_attackers_for_stg.size(), 2u);
  EXPECT_EQ(m.m_land_supp_stg, (AIUnitList{ai->own_unit(23)}));
  EXPECT_EQ(m.m_sea_supp, (AIUnitList{ai->own_unit(24)}));
  EXPECT_EQ(ai->own_unit(20)->m_task, 19);
  EXPECT_EQ(ai->own_unit(21)->m_task, 20);
  EXPECT_EQ(ai->own_unit(23)->m_task, 16);
  EXPECT_EQ(ai->own_unit(24)->m_task, 18);
  EXPECT_EQ(commands_of(21), (std::vector<std::string>{"5:31(6,2)"}));
  EXPECT_EQ(commands_of(24), (std::vector<std::string>{"5:41@20"}));
}

}  // namespace

namespace {

TEST_F(Recruiting, ASailingNeutralMissionTakesFreeShipsUpToTheLargerNumber) {
  // Two free ships at the port and four walkers: the regular number gives the
  // mission one ship, the larger number a second one beside it.
  for (const int32_t larger : {1, 2}) {
    auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {23, "DD", MapLoc(8, 3)},
                          {21, "IN", MapLoc(5, 2)}, {22, "IN", MapLoc(5, 3)}, {24, "IN", MapLoc(4, 2)},
                          {25, "IN", MapLoc(4, 3)}, {40, "CI", MapLoc(12, 1), -1}});
    set_list(*ai, TL_NEUT_CAP_TR, {"DD"});
    set_list(*ai, TL_NEUT_CAP_ATT4TR, {"IN"});
    ai->m_script.m_neut_transports_reg = 1;
    ai->m_script.m_neut_transports_max = larger;
    ai->plan_capture_missions();
    ASSERT_EQ(ai->m_neutral_missions.size(), 1u);
    EXPECT_EQ(only(ai->m_neutral_missions).transport_count(), larger);
  }
}

TEST_F(Recruiting, MissionsBeyondTheRoomOfTheirLandMassWaitForTheLastCycles) {
  // Two neutral cities on the island, one ship: the nearer mission takes it.
  // The other one is served in the waiting cycles only when the losses on the
  // island leave room; only there does it ask for a ship of its own.
  struct Case {
    int32_t losses;
    bool ship_ordered;
  };
  for (const Case& c : {Case{0, false}, Case{5, true}}) {
    auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {21, "IN", MapLoc(5, 2)},
                          {22, "IN", MapLoc(5, 3)}, {40, "CI", MapLoc(12, 1), -1}, {41, "CI", MapLoc(12, 5), -1}});
    ai->m_home_square = MapLoc(6, 0);
    set_list(*ai, TL_NEUT_CAP_TR, {"DD"});
    set_list(*ai, TL_NEUT_CAP_ATT4TR, {"IN"});
    ai->create_capture_missions();
    ASSERT_EQ(ai->m_neutral_missions.size(), 2u);
    CaptureMission& near = *ai->m_neutral_missions.find(40)->second;
    CaptureMission& far = *ai->m_neutral_missions.find(41)->second;
    near.m_losses = c.losses;
    recorded().clear();
    ai->plan_capture_missions();
    EXPECT_EQ(near.m_stg_tr, (AIUnitList{ai->own_unit(20)})) << c.losses;
    // The second pass fills it up to the larger number: both walkers.
    EXPECT_EQ(near.m_attackers_for_stg.size(), 2u) << c.losses;
    bool ship_ordered = false;
    for (const auto& r : recorded())
      if (r.unit_id == 10 && !r.orders.empty() && r.orders.front()->m_kind == ORDER_PRODUCING) ship_ordered = true;
    EXPECT_EQ(ship_ordered, c.ship_ordered) << c.losses;
    // Without a ship of its own the far mission keeps no unit this turn.
    EXPECT_EQ(far.total_count(), 0) << c.losses;
    EXPECT_EQ(far.m_done, 1) << c.losses;
  }
}

}  // namespace

namespace {

// A mission that has its transport but no attackers keeps the transport while
// the only producer is busy with a weightier request (an enemy mission's, say),
// so that a mission with nothing yet cannot take it over; with attackers that
// cannot be had at all it lets the transport go.
TEST_F(Recruiting, ATransportWaitsForABusyProducerButNotForAnAttackerNoneCanMake) {
  struct Case {
    const char* name;
    int32_t held;             // the producer's priority
    const char* attacker;     // the attackers' type
    bool kept;
    bool production_ordered;
  };
  for (const Case& c : {Case{"busy with a weightier request", 19, "IN", true, false},
                        Case{"free", 0, "IN", true, true},
                        Case{"no such type", 0, "ZZ", false, false}}) {
    SCOPED_TRACE(c.name);
    auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {40, "CI", MapLoc(12, 2), -1}});
    set_list(*ai, TL_NEUT_CAP_TR, {"DD"});
    set_list(*ai, TL_NEUT_CAP_ATT4TR, {c.attacker});
    produce(*ai->own_unit(10), "DD");
    ai->m_producer_priority[10] = c.held;
    ai->create_capture_missions();
    ASSERT_EQ(ai->m_neutral_missions.size(), 1u);
    CaptureMission& m = only(ai->m_neutral_missions);
    recorded().clear();
    PluginAIPlayer::ProductionBudget attackers, transports;
    ai->recruit_transport_force(m, attackers, transports, 1, 4, 5, TL_NEUT_CAP_TR, 6, TL_NEUT_CAP_ATT4TR);
    EXPECT_EQ(m.m_stg_tr, c.kept ? AIUnitList{ai->own_unit(20)} : AIUnitList{});
    EXPECT_EQ(ai->own_unit(20)->m_task, c.kept ? 5 : 0);
    bool ordered = false;
    for (const auto& r : recorded())
      if (r.unit_id == 10 && !r.orders.empty() && r.orders.front()->m_kind == ORDER_PRODUCING) ordered = true;
    EXPECT_EQ(ordered, c.production_ordered);
  }
}

}  // namespace

namespace {

// A host that finds nothing to do for a Move To the square a unit stands on may
// refuse it; the transport and the attacker already at the staging area are
// taken all the same, as having arrived.
TEST_F(Recruiting, UnitsAlreadyAtTheStagingAreaAreTakenWhateverTheMoveAnswers) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {21, "IN", MapLoc(5, 2)},
                        {40, "CI", MapLoc(12, 2), 2}});
  set_list(*ai, TL_ENEMY_CAP_TR, {"DD"});
  set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  CaptureMission& m = only(ai->m_enemy_missions);
  ai->own_unit(20)->m_loc = m.m_staging_tr_square;
  ai->own_unit(21)->m_loc = m.m_staging_area;
  fixed_answer() = 58;
  ai->recruit_transports(m, 1, 19, TL_ENEMY_CAP_TR);
  EXPECT_EQ(m.m_stg_tr, (AIUnitList{ai->own_unit(20)}));
  ai->recruit_attackers_for_transport(m, 1, 20, TL_ENEMY_CAP_ATT4TR);
  EXPECT_EQ(m.m_attackers_for_stg, (AIUnitList{ai->own_unit(21)}));
  // One square away, the same answer is a refusal.
  ai->release_mission_units(m);
  ai->own_unit(21)->m_loc = MapLoc(4, 2);
  ai->recruit_attackers_for_transport(m, 1, 20, TL_ENEMY_CAP_ATT4TR);
  EXPECT_TRUE(m.m_attackers_for_stg.empty());
}

}  // namespace


// A search for a path gives up long before the far end of a large continent:
// a free unit that far from the target is not tried, and the recruiting asks
// for production instead, as when no unit is free.
TEST_F(Recruiting, AFreeUnitTooFarToWalkToTheTargetIsNotTried) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, MapLoc>> infantry;
    std::vector<int32_t> recruited;
  };
  for (const Case& c : {Case{"near and far", {{20, MapLoc(2, 1)}, {21, MapLoc(70, 1)}}, {21}},
                        Case{"only far", {{20, MapLoc(2, 1)}}, {}},
                        Case{"at the farthest walk", {{20, MapLoc(80 - PluginAIPlayer::kFarthestWalk, 1)}}, {20}}}) {
    SCOPED_TRACE(c.name);
    // One strip of land 100 squares long, the own city at its west end and a
    // neutral city near its east end.
    std::vector<Placed> units{{10, "PX", MapLoc(1, 1)}, {40, "CI", MapLoc(80, 1), -1}};
    for (const auto& [id, loc] : c.infantry) units.push_back({id, "IN", loc});
    auto ai = make_world(units, 100, 4, 100, 100);
    set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
    ai->create_capture_missions();
    ASSERT_EQ(ai->m_neutral_missions.size(), 1u);
    CaptureMission& m = only(ai->m_neutral_missions);
    recorded().clear();
    PluginAIPlayer::ProductionBudget budget;
    ai->recruit_direct_attackers(m, budget, 2, 7, TL_NEUT_CAP_ATT);
    AIUnitList expected;
    for (int32_t id : c.recruited) expected.push_back(ai->own_unit(id));
    EXPECT_EQ(m.m_attackers, expected);
    if (c.recruited.empty() || c.recruited.front() != 20) {
      EXPECT_TRUE(commands_of(20).empty());
      EXPECT_EQ(ai->own_unit(20)->m_task, 0);
    }
  }
}

// The same holds for the walk to the staging area of an overseas mission.
TEST_F(Recruiting, AFreeUnitTooFarToWalkToTheStagingAreaIsNotTried) {
  // Home land in columns 0 to 89, water in 90 to 95, the island beyond.
  auto ai = make_world({{10, "PX", MapLoc(88, 2)},
                        {20, "DD", MapLoc(90, 2)},
                        {21, "IN", MapLoc(10, 2)},  // far
                        {22, "IN", MapLoc(80, 2)},  // near
                        {40, "CI", MapLoc(98, 2), 2}},
                       100, 6, 90, 96);
  ai->m_home_square = MapLoc(88, 2);
  set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  CaptureMission& m = only(ai->m_enemy_missions);
  ASSERT_FALSE(m.m_staging_tr_square.is_none());
  ai->own_unit(20)->m_task = 19;
  ai->own_unit(20)->m_task_target = 40;
  m.m_stg_tr.push_back(ai->own_unit(20));
  recorded().clear();
  ai->recruit_attackers_for_transport(m, 2, 20, TL_ENEMY_CAP_ATT4TR);
  EXPECT_EQ(m.m_attackers_for_stg, (AIUnitList{ai->own_unit(22)}));
  EXPECT_TRUE(commands_of(21).empty());
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
}
