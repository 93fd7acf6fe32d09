// The unit stages: satellites, threatened cities, idle units, carriers,
// resources, rockets and nukes, engineers, king of the hill and Regicide, and
// that each of them ends when the engine answers unhelpfully.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/ai_rest_fixture.h"

using namespace airest;

namespace {

// Orbital rocket RK and nuke NK, engineer EG (land only), carrier CV (sea only),
// fighter FT (air), holder HD (ground, digs in).
void add_stage_types() {
  auto make = make_test_type;
  UnitType* rk = make("RK", UC_ORBITAL);
  rk->speed = 3;
  rk->range = 2;
  UnitType* nk = make("NK", UC_ORBITAL);
  nk->speed = 3;
  nk->range = 2;
  nk->reentry_speed = 2;
  nk->reentry_range = 1;
  nk->reentry_cost = 1;
  make("EG", UC_LAND_ONLY);
  make("EH", UC_GROUND);
  make("CV", UC_SEA_ONLY);
  make("FT", UC_AIR)->portage_value = 1;
  make("HD", UC_GROUND)->can_dig_in = true;
}

const char* const kScript =
    "[BRN_UT_ROCKET][RK]\n[BRN_UT_NUKE][NK]\n[BRN_UT_SATELLITE][SA]\n[BRN_UT_ENGINEER][EG][EH]\n"
    "[BRN_UT_CARRIER][CV]\n[BRN_UT_CARRIER_GROUP][FT]\n[BRN_UT_RES_FAC][FR]\n[BRN_UT_SUPPLY][SU]\n"
    "[BRN_UT_KOTH_UNIT][HD]\n[BRN_CARRIER_PORTAGE][2]\n";

class UnitStages : public AIRest {
 protected:
  void SetUp() override {
    AIRest::SetUp();
    add_stage_types();
  }
  std::unique_ptr<PluginAIPlayer> world(const std::vector<Placed>& units) { return make_ai(kScript, units); }
  static void orbit(AIUnit& u, int32_t moves, int32_t fuel) {
    u.m_level = LEVEL_ORBITAL;
    u.m_moves = moves;
    u.m_fuel = fuel;
  }
  static AISighting* see(PluginAIPlayer& ai, int32_t id, const char* type, int32_t owner, MapLoc loc,
                         int32_t level = LEVEL_GROUND) {
    ai.add_sighting(aicore::sighted_unit(id, type, owner, loc));
    AISighting* s = ai.sighting(id);
    if (s) s->m_level = level;
    return s;
  }
  // The orders sent to a unit, as describe() texts, in sending order.
  static std::vector<std::string> orders_to(int32_t unit_id) {
    std::vector<std::string> out;
    for (const Recorded& r : recorded())
      if ((r.type == CMD_SET_ORDERS || r.type == CMD_SET_ORDERS_EXECUTE) && r.unit_id == unit_id)
        out.push_back(describe(r.orders));
    return out;
  }
  static int count_type(int32_t type) {
    int n = 0;
    for (const Recorded& r : recorded()) n += r.type == type;
    return n;
  }
};

TEST_F(UnitStages, RocketsCoverTargetsAndTheSurplusSharesTheNearestGoal) {
  auto ai = world({{20, "RK", MapLoc(0, 0)}, {21, "RK", MapLoc(6, 5)}, {22, "RK", MapLoc(1, 1)},
                   {23, "RK", MapLoc(3, 3)}});
  ASSERT_EQ(ai->m_rockets.size(), 4u);
  for (int32_t id : {20, 21, 22, 23}) orbit(*ai->own_unit(id), 3, 2);  // reach 10
  see(*ai, 90, "SA", 2, MapLoc(4, 0), LEVEL_ORBITAL);
  see(*ai, 91, "SA", 2, MapLoc(8, 5), LEVEL_ORBITAL);
  see(*ai, 92, "SA", 2, MapLoc(3, 3), LEVEL_ORBITAL);  // 23 stands on it
  see(*ai, 93, "SA", 2, MapLoc(0, 5));                  // on the ground: no target
  ai->own_unit(23)->m_goal = MapLoc(9, 9);
  recorded().clear();

  EXPECT_EQ(ai->stage_rockets_and_nukes(), STAGE_DONE);
  EXPECT_EQ(ai->own_unit(20)->m_goal, MapLoc(4, 0));
  EXPECT_EQ(ai->own_unit(21)->m_goal, MapLoc(8, 5));
  // 22 found no target of its own: the goal nearest to it among the others'.
  EXPECT_EQ(ai->own_unit(22)->m_goal, MapLoc(4, 0));
  // Standing on a target covers it; its goal stays.
  EXPECT_EQ(ai->own_unit(23)->m_goal, MapLoc(9, 9));
  EXPECT_EQ(orders_to(22), (std::vector<std::string>{"31(4,0)"}));
  EXPECT_EQ(orders_to(20), (std::vector<std::string>{"31(4,0)"}));
}

TEST_F(UnitStages, RocketsLaunchOncePerSquareAndOnlyWithinRange) {
  // Launch range 2 x 3 = 6.
  auto ai = world({{20, "RK", MapLoc(0, 0)}, {21, "RK", MapLoc(0, 0)}, {22, "RK", MapLoc(9, 5)}});
  see(*ai, 90, "SA", -1, MapLoc(2, 0), LEVEL_ORBITAL);  // neutral units are targets too
  see(*ai, 91, "SA", 2, MapLoc(3, 1), LEVEL_ORBITAL);
  recorded().clear();
  EXPECT_EQ(ai->stage_rockets_and_nukes(), STAGE_DONE);
  // One launch from (0, 0); the second target falls to 22, just within range.
  EXPECT_EQ(orders_to(20), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(orders_to(21).empty());
  EXPECT_EQ(orders_to(22), (std::vector<std::string>{"0"}));
  EXPECT_EQ(ai->own_unit(20)->m_goal, MapLoc(2, 0));
  EXPECT_EQ(ai->own_unit(22)->m_goal, MapLoc(3, 1));
}

TEST_F(UnitStages, NukesReenterNearTheirGoalAndSkipNeutralCities) {
  auto ai = world({{30, "NK", MapLoc(3, 3)}, {31, "NK", MapLoc(0, 0)}});
  orbit(*ai->own_unit(30), 2, 3);  // reach 2 + 9 - 1 + 2 + 1 = 13
  orbit(*ai->own_unit(31), 2, 3);
  see(*ai, 90, "CI", 2, MapLoc(3, 3));   // 30 stands on it
  see(*ai, 91, "CI", -1, MapLoc(1, 0));  // neutral: never a target
  see(*ai, 92, "CI", 2, MapLoc(5, 5));
  ai->own_unit(30)->m_goal = MapLoc(3, 3);
  recorded().clear();
  EXPECT_EQ(ai->stage_rockets_and_nukes(), STAGE_DONE);
  // 30 is on its goal: re-enters there and detonates.
  EXPECT_EQ(orders_to(30), (std::vector<std::string>{"1", "22"}));
  // 31 flies for the remaining city, too far to re-enter from here.
  EXPECT_EQ(ai->own_unit(31)->m_goal, MapLoc(5, 5));
  EXPECT_EQ(orders_to(31), (std::vector<std::string>{"31(5,5)"}));
}

TEST_F(UnitStages, ThreatRankingWeighsRecentSightingsByNearestCity) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(5, 1)}, {12, "PX", MapLoc(1, 4)}});
  ai->m_turn = 150;
  see(*ai, 90, "IN", 2, MapLoc(5, 2))->m_seen_turn = 149;  // 99 on city 11
  see(*ai, 91, "IN", 2, MapLoc(1, 2))->m_seen_turn = 140;  // 90 on city 10
  see(*ai, 92, "IN", 2, MapLoc(1, 5))->m_seen_turn = 10;   // too old for city 12
  see(*ai, 93, "IN", -1, MapLoc(1, 5))->m_seen_turn = 150; // neutral: no threat
  see(*ai, 94, "SA", 2, MapLoc(1, 5), LEVEL_ORBITAL)->m_seen_turn = 150;
  ai->m_threatened_cities.push_back(MapLoc(9, 9));
  ai->rank_threatened_cities();
  EXPECT_EQ(ai->m_threatened_cities, (std::deque<MapLoc>{MapLoc(5, 1), MapLoc(1, 1)}));
}

TEST_F(UnitStages, IdleUnitsKeepOnlyAGoHomeOrderAndAirOrSeaDefendThreatenedCities) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {40, "IN", MapLoc(3, 3)}, {41, "IN", MapLoc(3, 4)},
                   {42, "FT", MapLoc(4, 4)}});
  AIUnit* home = ai->own_unit(40);
  home->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_GO_HOME));
  home->m_cur_order = 0;
  AIUnit* other = ai->own_unit(41);
  other->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_EXPLORE));
  other->m_cur_order = 0;
  ai->m_threatened_cities = {MapLoc(1, 1), MapLoc(6, 1)};
  recorded().clear();
  EXPECT_EQ(ai->stage_idle_units(), STAGE_DONE);
  // 40 is run with its Go Home; 41 is cleared first.
  std::vector<std::string> to41;
  for (const Recorded& r : recorded())
    if (r.unit_id == 41) to41.push_back(std::to_string(r.type) + ":" + describe(r.orders));
  ASSERT_GE(to41.size(), 1u);
  EXPECT_EQ(to41[0], std::to_string(CMD_SET_ORDERS) + ":");
  EXPECT_TRUE(orders_to(40).empty());
  bool ran40 = false;
  for (const Recorded& r : recorded()) ran40 = ran40 || (r.type == CMD_EXECUTE_ORDERS && r.unit_id == 40);
  EXPECT_TRUE(ran40);
  // The fighter heads for the most threatened city and the deque rotates (the
  // recording host keeps no orders, so it is idle again afterwards).
  EXPECT_EQ(ai->own_unit(42)->m_goal, MapLoc(1, 1));
  EXPECT_EQ(orders_to(42).front(), "31(1,1)");
  EXPECT_EQ(ai->m_threatened_cities, (std::deque<MapLoc>{MapLoc(6, 1), MapLoc(1, 1)}));
}

TEST_F(UnitStages, SatellitesWatchTheNearestEnemyAndWaitWithoutOne) {
  auto ai = world({{50, "SA", MapLoc(0, 0)}, {51, "SA", MapLoc(9, 5)}});
  ai->m_unexplored = 0;
  for (int32_t id : {50, 51}) {
    orbit(*ai->own_unit(id), 4, 0);
    ai->own_unit(id)->m_task = 23;
  }
  recorded().clear();
  EXPECT_EQ(ai->stage_satellites(), STAGE_DONE);
  EXPECT_TRUE(recorded().empty());

  see(*ai, 90, "CI", 2, MapLoc(1, 1));
  see(*ai, 91, "IN", -1, MapLoc(0, 1));
  see(*ai, 92, "IN", 2, MapLoc(8, 5));
  recorded().clear();
  EXPECT_EQ(ai->stage_satellites(), STAGE_DONE);
  // An enemy unit first, then a city; a watched square is not taken twice.
  EXPECT_EQ(ai->own_unit(50)->m_goal, MapLoc(8, 5));
  EXPECT_EQ(ai->own_unit(51)->m_goal, MapLoc(1, 1));
}

TEST_F(UnitStages, ACarrierGroupTakesOnlyTheFirstTypeAndTheCarrierExplores) {
  auto ai = world({{60, "CV", MapLoc(8, 2)}, {61, "FT", MapLoc(2, 2)}, {62, "IN", MapLoc(3, 3)}});
  ASSERT_EQ(ai->m_carriers.size(), 1u);
  ai->own_unit(61)->m_fuel = 5;
  recorded().clear();
  EXPECT_EQ(ai->stage_carriers(), STAGE_DONE);
  // One fighter is all there is: the group stays smaller than the portage.
  EXPECT_EQ(ai->own_unit(61)->m_task, 3);
  EXPECT_EQ(ai->own_unit(61)->m_task_target, 60);
  EXPECT_EQ(ai->own_unit(62)->m_task, 0);
  EXPECT_EQ(orders_to(60), (std::vector<std::string>{"17"}));
  EXPECT_EQ(orders_to(61), (std::vector<std::string>{"31(8,2)"}));
  ai->break_up_carrier_group(*ai->own_unit(60));
  EXPECT_EQ(ai->own_unit(61)->m_task, 0);
  EXPECT_EQ(ai->own_unit(61)->m_task_target, -1);
}

TEST_F(UnitStages, ResourceFacilitiesWithoutAResourceAreDisbanded) {
  auto ai = world({{70, "FR", MapLoc(2, 2)}, {71, "FR", MapLoc(3, 3)}});
  ai->set_resource(MapLoc(3, 3), 5);
  AIUnit* busy = ai->own_unit(70);
  busy->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_EXPLOIT));
  busy->m_cur_order = 0;
  recorded().clear();
  // The recording host never removes a unit: the refused disband does not
  // hold the stage.
  EXPECT_EQ(ai->stage_resources_and_supply(), STAGE_DONE);
  ASSERT_GE(recorded().size(), 2u);
  EXPECT_EQ(recorded()[0].type, CMD_DISBAND);
  EXPECT_EQ(recorded()[0].ids, (std::vector<int32_t>{70}));
  EXPECT_EQ(orders_to(71), (std::vector<std::string>{"26"}));
}

TEST_F(UnitStages, EngineersTakeDifferentWorkAndDropClearedMines) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {80, "EG", MapLoc(2, 2)}, {81, "EH", MapLoc(2, 3)}});
  ai->set_resource(MapLoc(4, 2), 5);
  ai->m_mined_squares = {MapLoc(5, 5).key(), MapLoc(3, 4).key()};
  ai->set_mine(MapLoc(3, 4));
  recorded().clear();
  EXPECT_EQ(ai->stage_engineers(), STAGE_DONE);
  EXPECT_EQ(ai->own_unit(80)->m_goal, MapLoc(4, 2));
  // The resource square is taken: the other engineer looks for a mine to clear;
  // (5, 5) shows no mine any more and was dropped on the way. (No path leads
  // onto the mine itself here, so it lays one where it stands.)
  EXPECT_EQ(ai->m_mined_squares, (std::set<int32_t>{MapLoc(3, 4).key()}));
  EXPECT_EQ(ai->own_unit(81)->m_goal, MapLoc(2, 3));
  EXPECT_EQ(orders_to(81).front(), "31(2,3) 47=0");
}

TEST_F(UnitStages, KothHoldersDigInOnceAndRegicideUnitsWithoutGoalGoHome) {
  auto ai = world({{85, "HD", MapLoc(2, 2)}, {86, "HD", MapLoc(3, 3)}, {87, "IN", MapLoc(4, 4)}});
  AIUnit* holder = ai->own_unit(85);
  holder->m_task = 39;
  holder->m_goal = MapLoc(2, 2);
  ai->m_koth_squares[MapLoc(2, 2).key()] = holder;
  AIUnit* dug = ai->own_unit(86);
  dug->m_task = 39;
  dug->m_goal = MapLoc(3, 3);
  dug->m_dug_in = true;
  ai->m_koth_squares[MapLoc(3, 3).key()] = dug;
  AIUnit* king = ai->own_unit(87);
  king->m_task = 44;
  ai->m_regicide_units[87] = king;
  recorded().clear();
  EXPECT_EQ(ai->stage_koth(), STAGE_DONE);
  EXPECT_EQ(orders_to(85), (std::vector<std::string>{"14"}));
  EXPECT_TRUE(orders_to(86).empty());
  ai->choose_regicide_goals();  // no city of the player on its land mass
  EXPECT_TRUE(ai->own_unit(87)->m_goal.is_none());
  EXPECT_EQ(ai->stage_regicide_units(), STAGE_DONE);
  EXPECT_EQ(orders_to(87), (std::vector<std::string>{"18"}));
}

TEST_F(UnitStages, KothPlannerSendsLandAndSeaHoldersAndReleasesItsExplorers) {
  auto ai = make_ai(std::string(kScript) + "[BRN_UT_KOTH_UNIT_SEA][DD]\n[BRN_UT_KOTH_AIR_EXP][FT]\n",
                    {{10, "PX", MapLoc(1, 1)}, {85, "HD", MapLoc(3, 3)}, {86, "DD", MapLoc(9, 5)},
                     {87, "FT", MapLoc(5, 5)}});
  ai->m_koth_on = true;
  for (MapLoc s : {MapLoc(2, 2), MapLoc(8, 3)}) ai->m_koth_squares[s.key()] = nullptr;
  // An explorer from an earlier turn: every square is known now.
  ai->own_unit(87)->m_task = 42;
  ai->m_koth_a = 87;
  ai->plan_koth();
  EXPECT_EQ(ai->m_koth_explored, 1);
  EXPECT_EQ(ai->m_koth_a, -1);
  EXPECT_EQ(ai->own_unit(87)->m_task, 0);
  // The square on the home land mass gets a land holder, the one at sea a ship;
  // nothing needs a mission from over the sea.
  EXPECT_EQ(ai->m_koth_squares[MapLoc(2, 2).key()], ai->own_unit(85));
  EXPECT_EQ(ai->own_unit(85)->m_task, 39);
  EXPECT_EQ(ai->own_unit(85)->m_goal, MapLoc(2, 2));
  EXPECT_EQ(ai->m_koth_squares[MapLoc(8, 3).key()], ai->own_unit(86));
  EXPECT_EQ(ai->own_unit(86)->m_goal, MapLoc(8, 3));
  EXPECT_TRUE(ai->m_koth_missions.empty());
  // Held squares are not planned again; no new explorers once all is known.
  ai->plan_koth();
  EXPECT_EQ(ai->m_koth_a, -1);
  EXPECT_EQ(ai->own_unit(87)->m_task, 0);

  // Without the rule nothing is planned.
  auto off = world({{85, "HD", MapLoc(3, 3)}});
  off->m_koth_squares[MapLoc(2, 2).key()] = nullptr;
  off->plan_koth();
  EXPECT_EQ(off->own_unit(85)->m_task, 0);
}

TEST_F(UnitStages, RegicideUnitsGoToTheNearestFreeOwnCity) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(5, 1)}, {87, "IN", MapLoc(4, 2)},
                   {88, "IN", MapLoc(6, 2)}});
  for (int32_t id : {87, 88}) {
    ai->own_unit(id)->m_task = 44;
    ai->m_regicide_units[id] = ai->own_unit(id);
  }
  ai->choose_regicide_goals();
  // 87 takes the city nearest to it; 88 finds it taken and goes to the other.
  EXPECT_EQ(ai->own_unit(87)->m_goal, MapLoc(5, 1));
  EXPECT_EQ(ai->own_unit(88)->m_goal, MapLoc(1, 1));
  recorded().clear();
  EXPECT_EQ(ai->stage_regicide_units(), STAGE_DONE);
  EXPECT_EQ(orders_to(87), (std::vector<std::string>{"31(5,1)"}));
}

// ---- hostile answers: every stage still ends ----

int g_answer = 0;
int answer_always(Command* command) {
  record(command);
  return g_answer;
}

TEST_F(UnitStages, EveryStageEndsWhenTheEngineAnswersWithoutMovingUnits) {
  struct Stage {
    const char* name;
    std::function<StageResult(PluginAIPlayer&)> run;
  };
  const Stage stages[] = {
      {"satellites", [](PluginAIPlayer& a) { return a.stage_satellites(); }},
      {"idle units", [](PluginAIPlayer& a) { return a.stage_idle_units(); }},
      {"carriers", [](PluginAIPlayer& a) { return a.stage_carriers(); }},
      {"engineers", [](PluginAIPlayer& a) { return a.stage_engineers(); }},
      {"rockets and nukes", [](PluginAIPlayer& a) { return a.stage_rockets_and_nukes(); }},
      {"resources and supply", [](PluginAIPlayer& a) { return a.stage_resources_and_supply(); }},
      {"king of the hill", [](PluginAIPlayer& a) { return a.stage_koth(); }},
      {"Regicide units", [](PluginAIPlayer& a) { return a.stage_regicide_units(); }},
      {"home land mass", [](PluginAIPlayer& a) { return a.explore_home_land_mass(); }},
  };
  // 20 is what the host answers a seat whose game has ended.
  for (int answer : {0, 20, int{RESULT_BLOCKED}, int{RESULT_ALREADY_ACTED}, int{RESULT_NO_MOVES}}) {
    for (const Stage& stage : stages) {
      SCOPED_TRACE(std::string(stage.name) + " answered " + std::to_string(answer));
      auto ai = world({{10, "PX", MapLoc(1, 1)},
                       {20, "RK", MapLoc(0, 0)},
                       {21, "RK", MapLoc(5, 5)},
                       {30, "NK", MapLoc(2, 2)},
                       {50, "SA", MapLoc(3, 0)},
                       {51, "SA", MapLoc(4, 0)},
                       {60, "CV", MapLoc(8, 2)},
                       {61, "FT", MapLoc(8, 2)},
                       {70, "FR", MapLoc(2, 4)},
                       {80, "EG", MapLoc(3, 3)},
                       {85, "HD", MapLoc(4, 4)},
                       {87, "IN", MapLoc(5, 4)},
                       {88, "FT", MapLoc(6, 4)},
                       {89, "IN", MapLoc(0, 5)}});
      orbit(*ai->own_unit(21), 3, 2);
      orbit(*ai->own_unit(30), 3, 2);
      orbit(*ai->own_unit(51), 3, 0);
      ai->own_unit(61)->m_host_id = 60;
      see(*ai, 90, "SA", 2, MapLoc(6, 0), LEVEL_ORBITAL);
      see(*ai, 91, "CI", 2, MapLoc(6, 3));
      see(*ai, 92, "IN", 2, MapLoc(5, 3));
      ai->m_threatened_cities = {MapLoc(1, 1)};
      AIUnit* holder = ai->own_unit(85);
      holder->m_task = 39;
      holder->m_goal = MapLoc(0, 4);
      ai->m_koth_squares[MapLoc(0, 4).key()] = holder;
      ai->m_regicide_units[87] = ai->own_unit(87);
      ai->own_unit(87)->m_task = 44;
      ai->own_unit(87)->m_goal = MapLoc(1, 1);
      ai->m_explorers[89] = ai->own_unit(89);
      ai->own_unit(89)->m_task = 4;
      ai->set_resource(MapLoc(4, 3), 3);
      g_answer = answer;
      ai_library().send_command = &answer_always;
      recorded().clear();
      int calls = 0;
      StageResult result = STAGE_AGAIN;
      while (result != STAGE_DONE && calls < 10) {
        ++calls;
        result = stage.run(*ai);
      }
      EXPECT_EQ(result, STAGE_DONE);
      EXPECT_LE(recorded().size(), 400u);
      ai_library().send_command = &record;
    }
  }
}

}  // namespace

namespace {

// A unit on its way to a threatened city that has no way there is free again
// (its orders cleared), instead of trying the way every turn; one that gets on
// stays on its way.
TEST_F(UnitStages, AUnitInTransitWithNoWayThereIsFreedAgain) {
  for (const int answer : {0, static_cast<int>(RESULT_NOT_POSSIBLE)}) {
    SCOPED_TRACE(answer);
    auto ai = world({{10, "PX", MapLoc(1, 1)}, {42, "FT", MapLoc(4, 4)}});
    AIUnit* u = ai->own_unit(42);
    u->m_task = 1;
    u->m_goal = MapLoc(1, 1);
    u->m_moves = 3;
    u->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_GO_HOME));
    u->m_cur_order = 0;
    g_answer = answer;
    ai_library().send_command = &answer_always;
    recorded().clear();
    EXPECT_EQ(ai->stage_idle_units(), STAGE_DONE);
    ai_library().send_command = &record;
    std::vector<std::string> to42;
    for (const Recorded& r : recorded())
      if (r.unit_id == 42) to42.push_back(std::to_string(r.type) + ":" + describe(r.orders));
    const bool freed = answer == RESULT_NOT_POSSIBLE;
    ASSERT_EQ(to42.size(), freed ? 2u : 1u);
    EXPECT_EQ(to42[0].rfind(std::to_string(CMD_EXECUTE_ORDERS) + ":", 0), 0u);
    if (freed) {
      EXPECT_EQ(to42[1], std::to_string(CMD_SET_ORDERS) + ":");
    }
    EXPECT_EQ(ai->own_unit(42)->m_task, freed ? 0 : 1);
  }
}

// An idle unit whose Go Home finds no base asks again from the same square only
// once the wait is over; a unit that has moved asks at once.
TEST_F(UnitStages, AnIdleUnitWithNoBaseWaitsBeforeItAsksAgain) {
  struct Case {
    const char* name;
    int32_t turns_later;
    bool moved;
    bool asks;
  };
  for (const Case& c : {Case{"next turn", 1, false, false},
                        Case{"just before the wait is over", PluginAIPlayer::kHomelessTurns - 1, false, false},
                        Case{"once the wait is over", PluginAIPlayer::kHomelessTurns, false, true},
                        Case{"next turn, from another square", 1, true, true}}) {
    SCOPED_TRACE(c.name);
    auto ai = world({{10, "PX", MapLoc(1, 1)}, {40, "IN", MapLoc(3, 3)}});
    auto go_home_sent = [] {
      for (const Recorded& r : recorded())
        if (r.unit_id == 40 && !r.orders.empty() && r.orders[0]->m_kind == ORDER_GO_HOME) return true;
      return false;
    };
    g_answer = RESULT_NOT_POSSIBLE;
    ai_library().send_command = &answer_always;
    recorded().clear();
    EXPECT_EQ(ai->stage_idle_units(), STAGE_DONE);
    EXPECT_TRUE(go_home_sent());

    ai->m_turn += c.turns_later;
    if (c.moved) ai->own_unit(40)->m_loc = MapLoc(3, 4);
    recorded().clear();
    EXPECT_EQ(ai->stage_idle_units(), STAGE_DONE);
    ai_library().send_command = &record;
    EXPECT_EQ(go_home_sent(), c.asks);
  }
}

}  // namespace
