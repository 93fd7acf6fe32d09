// Threat reactions, submarines, the early phase, play without cities,
// exploration, planning and capture the flag, and that each of these stages
// ends when the engine answers without moving anything.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/type_lists.h"
#include "tests/ai/ai_rest_fixture.h"

using namespace airest;

namespace {

// Submarines: SM surfaced (Can Morph), SD submerged (Can Dive); FL a flag unit,
// EX a land explorer, GF a gun that fires two squares: types of their own so
// the other tests' lists stay untouched.
void add_play_types() {
  auto make = make_test_type;
  UnitType* sm = make("SM", UC_SEA_ONLY);
  sm->can_morph = true;
  sm->max_strength = 10;
  make("SD", UC_SEA_ONLY)->can_dive = true;
  make("FL", UC_LAND_ONLY);
  make("GF", UC_GROUND)->fire_range = 2;
  make("EX", UC_LAND_ONLY);
}

const char* const kScript =
    "[BRN_UT_SUBS][SM][SD]\n[BRN_UT_SUB_SURFACE][SM]\n[BRN_UT_SUB_SUBMERGED][SD]\n[BRN_UT_SUB_TARGETS][DD]\n"
    "[BRN_UT_CITY_RETAKE][IN]\n[BRN_UT_CTF_FLAGS][FL]\n[BRN_UT_LAND_EXPLORE][EX]\n"
    "[BRN_UT_EARLY_TR][TR]\n[BRN_UT_EARLY_EX][IN]\n[BRN_UT_EARLY_CQ][DD]\n"
    "[BRN_EVADE_DIST][(SM)(2)(IN)(2)]\n[BRN_SUB_EVADE_COUNT][3]\n[BRN_SUB_LURK_RANGE][2]\n"
    "[BRN_SUB_STALK_COUNT][4]\n";

// A sink that answers every command alike and records it.
int g_answer = 0;
int fixed_answer(Command* command) {
  record(command);
  return g_answer;
}

class PlayStages : public AIRest {
 protected:
  void SetUp() override {
    AIRest::SetUp();
    add_play_types();
    g_answer = 0;
  }
  std::unique_ptr<PluginAIPlayer> world(const std::vector<Placed>& units, const std::string& extra = "") {
    return make_ai(kScript + extra, units);
  }
  static AISighting* see(PluginAIPlayer& ai, int32_t id, const char* type, int32_t owner, MapLoc loc) {
    ai.add_sighting(aicore::sighted_unit(id, type, owner, loc));
    return ai.sighting(id);
  }
  static void threaten(PluginAIPlayer& ai, AIUnit& unit, GameUnit& seen, int32_t action, int32_t priority) {
    unit.m_stage_marks[seen.m_unit_id] = ThreatEntry{action, priority, &seen};
    ai.m_threatened_units[unit.m_unit_id] = &unit;
  }
  static std::vector<std::string> orders_to(int32_t unit_id) {
    std::vector<std::string> out;
    for (const Recorded& r : recorded())
      if ((r.type == CMD_SET_ORDERS || r.type == CMD_SET_ORDERS_EXECUTE) && r.unit_id == unit_id)
        out.push_back(std::to_string(r.type) + ":" + describe(r.orders));
    return out;
  }
  static std::string move_to(MapLoc l, bool run = true) {
    return std::string(run ? "6" : "5") + ":31(" + std::to_string(l.x) + "," + std::to_string(l.y) + ")";
  }
};

// ------------------------------------------------------------------ threats

TEST_F(PlayStages, GeneralReactionsNeverEvadeButOwnReactionsDo) {
  auto ai = world({{5, "IN", MapLoc(3, 3)}});
  AIUnit& unit = *ai->own_unit(5);
  AISighting* enemy = see(*ai, 40, "IN", 2, MapLoc(4, 3));
  ASSERT_NE(enemy, nullptr);
  recorded().clear();
  threaten(*ai, unit, *enemy, ROE_EV, 1000);
  for (int which : {-1, -2}) {
    EXPECT_EQ(ai->react_to_threats(which), STAGE_DONE);
    EXPECT_TRUE(recorded().empty()) << which;
  }
  // Asked for itself, the unit moves away and gets its own orders back.
  EXPECT_EQ(ai->react_to_threats(5), STAGE_DONE);
  const std::vector<std::string> sent = orders_to(5);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].substr(0, 5), "6:31(");
  EXPECT_EQ(sent[1], "5:");
  EXPECT_EQ(unit.m_stage_marks[40].action, ROE_EV);  // an evasion stays active
}

TEST_F(PlayStages, ReactionsAttackTheNearestThenTheHigherPriority) {
  struct Case {
    MapLoc a, b;
    int32_t pa, pb;
    int32_t expected;  // sighting attacked
  };
  const Case cases[] = {
      {MapLoc(4, 3), MapLoc(2, 3), 1, 9, 41},  // equal distance: higher priority
      {MapLoc(4, 3), MapLoc(2, 3), 9, 1, 40},
      {MapLoc(4, 3), MapLoc(1, 3), 1, 9, 40},  // nearer wins over priority
  };
  for (const Case& c : cases) {
    auto ai = world({{5, "IN", MapLoc(3, 3)}});
    AIUnit& unit = *ai->own_unit(5);
    AISighting* a = see(*ai, 40, "IN", 2, c.a);
    AISighting* b = see(*ai, 41, "IN", 2, c.b);
    recorded().clear();
    threaten(*ai, unit, *a, ROE_ME, c.pa);
    threaten(*ai, unit, *b, ROE_ME, c.pb);
    EXPECT_EQ(ai->react_to_threats(-1), STAGE_DONE);
    const std::vector<std::string> sent = orders_to(5);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], move_to(c.expected == 40 ? c.a : c.b));
    EXPECT_EQ(sent[1], "5:");  // its own (empty) queue back
    // Both attacks happen, one after the other, each once: entries go inactive.
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(unit.m_stage_marks[40].action, ROE_NA);
    EXPECT_EQ(unit.m_stage_marks[41].action, ROE_NA);
  }
}

// A unit stopped short of the one it attacks (the next square costs more than
// it has left) must not spend the rest on the other: stepping back toward it,
// it would stand where it began, and do the same every turn.
TEST_F(PlayStages, AUnitDoneForTheTurnAfterAnAttackMoveAttacksNothingElse) {
  for (int answer : {RESULT_ALREADY_ACTED, RESULT_NO_MOVES}) {
    auto ai = world({{5, "IN", MapLoc(3, 3)}});
    AIUnit& unit = *ai->own_unit(5);
    AISighting* a = see(*ai, 40, "IN", 2, MapLoc(5, 3));
    AISighting* b = see(*ai, 41, "IN", 2, MapLoc(0, 3));
    recorded().clear();
    threaten(*ai, unit, *a, ROE_ME, 1);
    threaten(*ai, unit, *b, ROE_ME, 1);
    answers() = {answer};
    EXPECT_EQ(ai->react_to_threats(-1), STAGE_DONE);
    EXPECT_EQ(orders_to(5), (std::vector<std::string>{move_to(MapLoc(5, 3)), "5:"})) << answer;
    EXPECT_EQ(unit.m_stage_marks[40].action, ROE_NA);
    EXPECT_EQ(unit.m_stage_marks[41].action, ROE_ME);  // left for the next turn
  }
}

TEST_F(PlayStages, ReactionRestoresTheQueueAndAnswersAgainAfterALostUnitOrSighting) {
  auto ai = world({{5, "IN", MapLoc(3, 3)}});
  AIUnit& unit = *ai->own_unit(5);
  unit.m_orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{MapLoc(0, 0)}, 0));
  unit.m_cur_order = 0;
  AISighting* enemy = see(*ai, 40, "IN", 2, MapLoc(4, 3));
  recorded().clear();
  threaten(*ai, unit, *enemy, ROE_ME, 1);
  answers() = {RESULT_ENEMY_SIGHTED};
  EXPECT_EQ(ai->react_to_threats(-1), STAGE_AGAIN);
  EXPECT_EQ(orders_to(5), (std::vector<std::string>{move_to(MapLoc(4, 3)), "5:31(0,0)"}));
  EXPECT_EQ(unit.m_stage_marks[40].action, ROE_ME);  // 59 leaves the entry for the next call

  recorded().clear();
  answers() = {RESULT_UNIT_GONE};
  EXPECT_EQ(ai->react_to_threats(-1), STAGE_AGAIN);
  EXPECT_EQ(recorded().size(), 1u);  // nothing more for a unit that is gone
}

TEST_F(PlayStages, FireReactionsNeedRangeAndAFreshUnit) {
  struct Case {
    MapLoc enemy;
    bool acted;
    bool fires;
  };
  const Case cases[] = {{MapLoc(5, 3), false, true}, {MapLoc(6, 3), false, false}, {MapLoc(4, 3), true, false}};
  for (const Case& c : cases) {
    auto ai = world({{5, "GF", MapLoc(3, 3)}});
    AIUnit& gun = *ai->own_unit(5);
    gun.m_acted = c.acted;
    AISighting* enemy = see(*ai, 40, "IN", 2, c.enemy);
    recorded().clear();
    threaten(*ai, gun, *enemy, ROE_FE, 1);
    EXPECT_EQ(ai->react_to_threats(-1), STAGE_DONE);
    const std::vector<std::string> expected =
        c.fires ? std::vector<std::string>{"6:37(" + std::to_string(c.enemy.x) + ",3)", "5:"}
                : std::vector<std::string>{};
    // The engine changed nothing, so the gun does not fire again in this pass.
    EXPECT_EQ(orders_to(5), expected) << c.enemy.x;
    EXPECT_EQ(gun.m_stage_marks[40].action, ROE_FE);
  }
}

TEST_F(PlayStages, AssessmentRecordsTheRulesAnswerForUnitsNearEnemies) {
  auto ai = world({{5, "IN", MapLoc(3, 3)}, {6, "IN", MapLoc(0, 0)}}, "[BRN_ROE][IN][][ME]\n");
  ai->set_active_self();
  ai->m_script.m_threat_eval_distance = 2;
  see(*ai, 40, "IN", 2, MapLoc(4, 4));
  see(*ai, 41, "IN", -1, MapLoc(9, 5));
  ai->assess_threats();
  ASSERT_EQ(ai->m_threatened_units.size(), 1u);
  EXPECT_EQ(ai->m_threatened_units.begin()->first, 5);
  EXPECT_EQ(ai->own_unit(5)->m_stage_marks.count(40), 1u);
  EXPECT_TRUE(ai->own_unit(6)->m_stage_marks.empty());
}

// ------------------------------------------------------------------ submarines

TEST_F(PlayStages, SubmarineThatAttackedEvadesOnItsNextPass) {
  auto ai = world({{7, "SM", MapLoc(8, 2)}});
  AIUnit& sub = *ai->own_unit(7);
  ASSERT_EQ(ai->m_subs.count(7), 1u);
  EXPECT_EQ(sub.m_task, 34);
  AISighting* ship = see(*ai, 40, "DD", 2, MapLoc(9, 2));
  recorded().clear();
  threaten(*ai, sub, *ship, ROE_ME, 1);
  EXPECT_EQ(ai->react_to_threats(-1), STAGE_DONE);
  EXPECT_EQ(sub.m_aux, -1);
  EXPECT_EQ(sub.m_goal2, MapLoc(8, 2));

  recorded().clear();
  EXPECT_EQ(ai->run_submarines(), STAGE_DONE);
  EXPECT_EQ(sub.m_aux, 3);  // BRN_SUB_EVADE_COUNT turns away
  EXPECT_NE(sub.m_goal, MapLoc());
  EXPECT_EQ(sub.m_goal, sub.m_goal2);
  EXPECT_EQ(ai->distance(sub.m_goal, MapLoc(8, 2)), 2);  // as far as BRN_EVADE_DIST allows
  EXPECT_EQ(orders_to(7), (std::vector<std::string>{"6:21"}));  // it changes to its submerged type at once
}

TEST_F(PlayStages, SubmarinesShareNoQuarryAndSurfacedOnesChangeNearTheirGoal) {
  auto ai = world({{7, "SM", MapLoc(8, 1)}, {8, "SM", MapLoc(8, 4)}});
  see(*ai, 40, "DD", 2, MapLoc(9, 2));
  AIUnit& first = *ai->own_unit(7);
  AIUnit& second = *ai->own_unit(8);
  ai->choose_sub_target(first);
  EXPECT_EQ(first.m_goal2, MapLoc(9, 2));
  EXPECT_EQ(first.m_aux, 1);  // a target without an enemy city
  EXPECT_TRUE(ai->square_is_stalked(MapLoc(9, 2)));
  ai->choose_sub_target(second);
  EXPECT_EQ(second.m_goal2, MapLoc());  // nothing else to hunt

  // Within BRN_SUBMERGE_TOLERANCE (1) of the goal it changes instead of moving.
  recorded().clear();
  second.m_goal = MapLoc(9, 4);
  second.m_goal2 = MapLoc(9, 4);
  first.m_acted = true;  // cannot change: it moves
  first.m_goal = MapLoc(9, 3);
  EXPECT_EQ(ai->run_submarines(), STAGE_DONE);
  EXPECT_EQ(orders_to(7), (std::vector<std::string>{move_to(MapLoc(9, 3), false)}));
  EXPECT_EQ(orders_to(8), (std::vector<std::string>{"5:21"}));
}

TEST_F(PlayStages, DamagedSubmergedSubsHeadForAPortAndDeepOnesRiseAtTheirGoal) {
  auto ai = world({{11, "PX", MapLoc(6, 2)}, {8, "SD", MapLoc(9, 5)}}, "[BRN_NEEDS_REPAIR][(SD)(5)]\n");
  AIUnit& sub = *ai->own_unit(8);
  sub.m_hits = 2;
  recorded().clear();
  EXPECT_EQ(ai->run_submarines(), STAGE_DONE);
  // Too far to surface (BRN_SUB_SURFACE_RANGE 1): it sails to the port's first sea neighbour.
  EXPECT_EQ(sub.m_goal, MapLoc(7, 1));
  EXPECT_EQ(sub.m_goal2, MapLoc(7, 1));
  EXPECT_EQ(orders_to(8), (std::vector<std::string>{move_to(MapLoc(7, 1), false)}));
  EXPECT_EQ(recorded().back().type, CMD_EXECUTE_ORDERS);

  // A deep type waits out its count at the goal, then rises.
  ai->m_script.m_type_lists[TL_SUB_DEEP] = {BasicId("DD")};
  ai->m_script.m_type_lists[TL_SUBS].push_back(BasicId("DD"));
  ai->add_unit(aicore::own_unit(20, "DD", 1, MapLoc(8, 3)));
  AIUnit& deep = *ai->own_unit(20);
  ASSERT_EQ(ai->m_subs.count(20), 1u);
  deep.m_goal = MapLoc(8, 3);
  deep.m_aux = 1;
  ai->m_subs.erase(8);
  recorded().clear();
  ai->run_submarines();
  EXPECT_EQ(deep.m_aux, 0);
  EXPECT_TRUE(orders_to(20).empty());
  ai->run_submarines();
  EXPECT_EQ(orders_to(20), (std::vector<std::string>{"5:25"}));
}

TEST_F(PlayStages, LurkSquaresLieOnTheWidestRingOfTheCitysSea) {
  auto ai = world({{11, "PX", MapLoc(6, 2)}});
  // BRN_SUB_LURK_RANGE 2: a sea square two squares from the coastal city.
  for (int i = 0; i < 10; ++i) {
    const MapLoc l = ai->lurk_square(MapLoc(6, 2));
    EXPECT_EQ(ai->distance(l, MapLoc(6, 2)), 2);
    EXPECT_GE(l.x, 7);
  }
  // No sea at all: the centre itself.
  EXPECT_EQ(ai->lurk_square(MapLoc(2, 2)), MapLoc(2, 2));
}

TEST_F(PlayStages, RepairAboardAHostThatRepairs) {
  auto& db = const_cast<UnitDB&>(aicore::unit_db());
  UnitType* host = db.find_type(BasicId("PX"));
  ASSERT_NE(host, nullptr);
  if (host->can_carry.empty()) {
    TransportEntry entry;
    entry.type = BasicId("SM");
    entry.repair = 2;
    host->can_carry.push_back(entry);
  }
  auto ai = world({{11, "PX", MapLoc(6, 2)}, {7, "SM", MapLoc(6, 2)}, {8, "SD", MapLoc(6, 2)}});
  AIUnit& sub = *ai->own_unit(7);
  sub.m_host_id = 11;
  sub.m_hits = 4;
  EXPECT_TRUE(ai->stays_for_repair(sub));
  sub.m_hits = 10;
  EXPECT_FALSE(ai->stays_for_repair(sub));
  sub.m_hits = 4;
  sub.m_host_id = NO_UNIT_ID;
  EXPECT_FALSE(ai->stays_for_repair(sub));
  // A type whose Max Strength is 1 is never kept.
  AIUnit& other = *ai->own_unit(8);
  other.m_host_id = 11;
  other.m_hits = 0;
  EXPECT_FALSE(ai->stays_for_repair(other));
}

// ------------------------------------------------------------------ early phase and no cities

TEST_F(PlayStages, EarlyTransportIsOrderedOnceFromTheSecondTurn) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(6, 1)}});
  ai->m_turn = 1;
  ai->stage_early_phase();
  EXPECT_EQ(ai->m_early_phase_done, 0);
  EXPECT_EQ(ai->m_producer_priority[10], 14);  // an early explorer meanwhile
  ai->m_producer_priority[10] = 0;
  ai->m_producer_priority[11] = 0;

  ai->m_turn = 2;
  recorded().clear();
  ai->stage_early_phase();
  EXPECT_EQ(ai->m_early_phase_done, 1);
  EXPECT_EQ(ai->m_early_transport_pending, 1);
  EXPECT_EQ(ai->m_producer_priority[10], 22);  // TR, the first city
  EXPECT_EQ(ai->m_producer_priority[11], 14);  // IN, no explorer owned yet
  const size_t after = recorded().size();
  ai->m_turn = 3;
  ai->stage_early_phase();
  // Only the transport watch asks again (for DD, which it already has at 14).
  EXPECT_EQ(ai->m_producer_priority[10], 22);
  EXPECT_LE(recorded().size(), after + 1);
}

TEST_F(PlayStages, ACityAlreadyMakingTheTransportEndsTheTransportLoop) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(6, 1)}});
  AIUnit& city = *ai->own_unit(10);
  city.m_orders.push_back(
      std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("TR"), 1, 3, INT_MAX, INT_MAX));
  city.m_cur_order = 0;
  ai->m_producer_priority[10] = 22;
  ai->m_turn = 2;
  recorded().clear();
  ai->stage_early_phase();
  EXPECT_EQ(ai->m_early_phase_done, 1);
  // No new transport: only the other city is asked, for the explorer and then
  // (the transport being awaited) for a conqueror.
  ASSERT_FALSE(recorded().empty());
  for (const Recorded& r : recorded()) EXPECT_EQ(r.unit_id, 11);
  EXPECT_EQ(ai->m_producer_priority[10], 22);
  EXPECT_EQ(ai->m_producer_priority[11], 14);
}

TEST_F(PlayStages, RetakingCities) {
  {
    auto ai = world({{10, "PX", MapLoc(1, 1)}, {5, "IN", MapLoc(3, 3)}});
    EXPECT_EQ(ai->stage_retake_cities(), STAGE_DONE);
    EXPECT_TRUE(recorded().empty());
  }
  {
    auto ai = world({{6, "TR", MapLoc(3, 3)}});
    EXPECT_EQ(ai->stage_retake_cities(), STAGE_DONE);
    EXPECT_TRUE(recorded().empty());
  }
  // Two enemy cities next to the unit: the later one of the land mass's list.
  auto ai = world({{5, "IN", MapLoc(3, 3)}});
  see(*ai, 40, "CI", 2, MapLoc(2, 3));
  see(*ai, 41, "CI", 2, MapLoc(4, 3));
  see(*ai, 42, "CI", 0, MapLoc(3, 2));
  ai->m_treaties.push_back(TreatyRecord{1, 0, TREATY_STACK});  // player 0's city is passed over
  recorded().clear();
  EXPECT_EQ(ai->stage_retake_cities(), STAGE_DONE);
  const std::vector<std::string> sent = orders_to(5);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], move_to(MapLoc(4, 3), false));
  EXPECT_EQ(recorded().back().type, CMD_EXECUTE_ORDERS);
}

// ------------------------------------------------------------------ exploration and planning

TEST_F(PlayStages, ExplorersAreReleasedWhenNothingIsLeftOrTheyNeedRepair) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {5, "EX", MapLoc(3, 3)}, {6, "EX", MapLoc(4, 3)}},
                  "[BRN_NEEDS_REPAIR][(EX)(5)]\n");
  for (int id : {5, 6}) {
    AIUnit* e = ai->own_unit(id);
    e->m_task = 4;
    ai->m_explorers[id] = e;
  }
  ai->m_land_explorer_count = 2;
  ai->own_unit(5)->m_hits = 2;
  recorded().clear();
  EXPECT_EQ(ai->run_explorers(), STAGE_AGAIN);
  EXPECT_EQ(ai->m_explorers.count(5), 0u);
  EXPECT_EQ(ai->own_unit(5)->m_task, 0);
  EXPECT_EQ(ai->m_land_explorer_count, 1);
  EXPECT_TRUE(orders_to(5).empty());  // released before it moved

  ai->m_unexplored = 0;
  ai->plan_exploration();
  EXPECT_TRUE(ai->m_explorers.empty());
  EXPECT_EQ(ai->own_unit(6)->m_task, 0);
  EXPECT_EQ(ai->m_land_explorer_count, 0);
}

TEST_F(PlayStages, TheFirstAirExplorerGoesBeforeNeutralAttackersButNotEnemyOnes) {
  struct Case {
    int32_t held;
    int32_t priority_after;
  };
  // 7: a neutral mission's attacker; 15: an enemy mission's.
  const Case cases[] = {{0, PluginAIPlayer::kLoneAirExplorerPriority},
                        {7, PluginAIPlayer::kLoneAirExplorerPriority},
                        {15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    auto ai = world({{10, "PX", MapLoc(1, 1)}}, "[BRN_UT_AIR_EXPLORE][TR]\n");
    ai->m_unexplored = 10;
    ai->m_early_phase_done = 1;
    ai->m_producer_priority[10] = c.held;
    ai->plan_exploration();
    EXPECT_EQ(ai->m_producer_priority[10], c.priority_after);
  }
}

TEST_F(PlayStages, ARefusedSeaExplorerTriesTheFirstOpenSquareOfItsSea) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {20, "DD", MapLoc(8, 2)}, {5, "EX", MapLoc(3, 3)}});
  LandMass* sea = ai->m_regions.sea_at(MapLoc(8, 2));
  ASSERT_NE(sea, nullptr);
  sea->m_complete = 0;
  sea->m_open_squares.insert(MapLoc(9, 5).key());
  const MapLoc first = MapLoc::from_key(*sea->m_open_squares.begin());
  for (int id : {5, 20}) {
    AIUnit* e = ai->own_unit(id);
    e->m_task = 4;
    ai->m_explorers[id] = e;
  }
  ai->m_sea_explorer_count = 1;
  ai->m_land_explorer_count = 1;
  recorded().clear();
  answers() = {RESULT_NOT_POSSIBLE, RESULT_NOT_POSSIBLE};
  // The land explorer is released; the sea explorer stays with new orders.
  EXPECT_EQ(ai->run_explorers(), STAGE_AGAIN);
  EXPECT_EQ(ai->m_explorers.count(5), 0u);
  EXPECT_EQ(ai->m_land_explorer_count, 0);
  EXPECT_EQ(ai->run_explorers(), STAGE_DONE);
  EXPECT_EQ(ai->m_explorers.count(20), 1u);
  EXPECT_EQ(orders_to(20), (std::vector<std::string>{"6:17", "5:31(" + std::to_string(first.x) + "," +
                                                                   std::to_string(first.y) + ") 17"}));
}

TEST_F(PlayStages, HomeExpansionEndsWithACityOnAnotherLandMass) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(2, 1)}});
  ai->m_unexplored = 5;
  ai->m_script.m_pri_exp_city_criteria = 100;
  ai->m_script.m_pri_exp_land_criteria = 100000;
  LandMass* home = ai->m_regions.land_mass_by_id(ai->own_unit(10)->m_land_mass);
  ASSERT_NE(home, nullptr);
  home->m_complete = 0;
  home->m_open_squares.insert(MapLoc(0, 0).key());
  ai->plan_turn();
  EXPECT_EQ(ai->m_home_expansion_done, 0);
  ai->own_unit(11)->m_land_mass = home->id() + 1000;
  ai->plan_turn();
  EXPECT_EQ(ai->m_home_expansion_done, 1);
}

// ------------------------------------------------------------------ capture the flag

TEST_F(PlayStages, FlagOnTheHomeLandMassWalksHome) {
  auto ai = world({{10, "PX", MapLoc(1, 1)}, {9, "FL", MapLoc(4, 4)}});
  ai->m_ctf_on = true;
  ai->m_home_square = MapLoc(1, 1);
  ASSERT_EQ(ai->m_flag_units.count(9), 1u);
  ai->plan_flag_return();
  EXPECT_EQ(ai->own_unit(9)->m_goal, MapLoc(1, 1));
  recorded().clear();
  EXPECT_EQ(ai->run_ctf(), STAGE_DONE);
  EXPECT_EQ(orders_to(9), (std::vector<std::string>{move_to(MapLoc(1, 1))}));
}

TEST_F(PlayStages, WithoutCaptureTheFlagNothingIsPlanned) {
  auto ai = world({{9, "FL", MapLoc(4, 4)}});
  ai->plan_flag_return();
  ai->plan_ctf_spawns();
  EXPECT_EQ(ai->own_unit(9)->m_goal, MapLoc());
  EXPECT_EQ(ai->run_ctf(), STAGE_DONE);
  EXPECT_TRUE(recorded().empty());
}

// Land in columns 0 to 3 and on an island in columns 8 and 9, water between.
std::unique_ptr<PluginAIPlayer> island_ai(testsupport::TempDir& dir, const std::string& script,
                                          const std::vector<std::pair<int32_t, std::pair<const char*, MapLoc>>>& units) {
  testsupport::write_file(dir.file("island.qai"), script);
  auto ai = std::make_unique<PluginAIPlayer>(1, dir.file("island.qai").c_str(), &aicore::unit_db(),
                                             &aicore::terrain_db());
  auto state = aicore::make_state(1, 10, 6, 4);
  for (int x = 8; x < 10; ++x)
    for (int y = 0; y < 6; ++y) state->m_terrain[x][y] = aicore::kLand;
  state->m_ctf_on = true;
  state->m_ctf_spawns.push_back(MapLoc(9, 3));
  for (const auto& [id, what] : units) state->m_units.push_back(aicore::own_unit(id, what.first, 1, what.second));
  ai->SetGameEvent(state.get());
  return ai;
}

TEST_F(PlayStages, SpawnOnAnIslandIsPlannedOverseasUntilACityStandsThere) {
  auto ai = island_ai(m_dir, "[BRN_UT_CTF_ATT][IN]\n[BRN_UT_CTF_TR][DD]\n[BRN_CTF_ATTACK][2]\n",
                      {{10, {"PX", MapLoc(3, 2)}}, {5, {"IN", MapLoc(1, 2)}}, {20, {"DD", MapLoc(5, 2)}}});
  ASSERT_TRUE(ai->m_ctf_on);
  ASSERT_EQ(ai->m_ctf_spawns.size(), 1u);
  CtfSpawnMission& m = *ai->m_ctf_spawns.begin()->second;
  LandMass* island = ai->m_regions.land_mass_at(MapLoc(9, 3));
  ASSERT_NE(island, nullptr);
  EXPECT_EQ(m.m_home_land_mass, island->id());
  recorded().clear();
  ai->plan_ctf_spawns();
  EXPECT_EQ(m.m_spawn_value, 2);
  EXPECT_EQ(m.m_staging_area, MapLoc(3, 2));  // the coastal city, which is in the sea itself
  EXPECT_EQ(m.m_staging_tr_square, MapLoc(3, 2));
  EXPECT_EQ(m.m_landing_zone.x, 8);
  EXPECT_TRUE(ai->m_regions.sea_at(m.m_landing_tr_square) != nullptr);
  EXPECT_NE(m.m_landing_tr_square, MapLoc(9, 3));
  EXPECT_EQ(m.m_approach, 1);
  EXPECT_EQ(m.m_attackers.size(), 0u);  // nobody walks to an island

  // A city of its own on the island: attackers walk there from then on.
  ai->add_unit(aicore::own_unit(11, "PX", 1, MapLoc(8, 0)));
  island->add_city_square(MapLoc(8, 0));
  ai->add_unit(aicore::own_unit(6, "IN", 1, MapLoc(9, 1)));
  ai->plan_ctf_spawns();
  EXPECT_EQ(m.m_spawn_value, 1);
  ASSERT_EQ(m.m_attackers.size(), 1u);
  AIUnit* attacker = m.m_attackers[0];
  EXPECT_EQ(attacker->m_unit_id, 6);
  EXPECT_EQ(attacker->m_task, 8);
  EXPECT_EQ(ai->distance(attacker->m_goal, MapLoc(9, 3)), 1);
}

TEST_F(PlayStages, FlagAcrossTheSeaIsPickedUpAtAPortCityByACarrier) {
  auto ai = island_ai(m_dir, std::string(kScript) + "[BRN_UT_CTF_TR][DD]\n",
                      {{10, {"PX", MapLoc(3, 2)}}, {11, {"PX", MapLoc(8, 2)}}, {9, {"FL", MapLoc(9, 4)}},
                       {20, {"DD", MapLoc(5, 2)}}});
  ai->m_home_square = MapLoc(3, 2);
  ai->plan_flag_return();
  const MapLoc* sq = ai->m_ctf_plan.squares;
  // Both ends at own port cities: each is its own carrier square.
  EXPECT_EQ(sq[PluginAIPlayer::CTF_PICKUP], MapLoc(8, 2));
  EXPECT_EQ(sq[PluginAIPlayer::CTF_PICKUP_TR], MapLoc(8, 2));
  EXPECT_EQ(sq[PluginAIPlayer::CTF_DROPOFF], MapLoc(3, 2));
  EXPECT_EQ(sq[PluginAIPlayer::CTF_DROPOFF_TR], MapLoc(3, 2));
  EXPECT_EQ(ai->m_ctf_plan.values[PluginAIPlayer::CTF_PICKUP_KIND], 1);
  EXPECT_EQ(ai->m_ctf_plan.values[PluginAIPlayer::CTF_DROPOFF_KIND], 1);
  EXPECT_EQ(ai->m_ctf_plan.unit_id, 20);
  EXPECT_EQ(ai->own_unit(20)->m_task, 35);
  EXPECT_EQ(ai->own_unit(9)->m_goal, MapLoc(8, 2));

  recorded().clear();
  EXPECT_EQ(ai->run_ctf(), STAGE_DONE);
  EXPECT_EQ(orders_to(9), (std::vector<std::string>{move_to(MapLoc(8, 2))}));
  EXPECT_EQ(orders_to(20), (std::vector<std::string>{move_to(MapLoc(8, 2))}));

  // Both at the pickup: the flag unit is loaded into the carrier.
  ai->move_unit(ai->own_unit(9), MapLoc(8, 2));
  ai->move_unit(ai->own_unit(20), MapLoc(8, 2));
  recorded().clear();
  EXPECT_EQ(ai->run_ctf(), STAGE_DONE);
  ASSERT_FALSE(recorded().empty());
  EXPECT_EQ(recorded()[0].type, CMD_TRANSFER);
}

// ------------------------------------------------------------------ bounds

TEST_F(PlayStages, EveryStageEndsWhenTheEngineAnswersWithoutMovingUnits) {
  using Stage = StageResult (PluginAIPlayer::*)();
  struct Row {
    const char* name;
    Stage stage;
  };
  const Row rows[] = {
      {"reactions", &PluginAIPlayer::react_to_all_threats},
      {"late reactions", &PluginAIPlayer::react_to_late_threats},
      {"play without cities", &PluginAIPlayer::stage_retake_cities},
      {"exploration", &PluginAIPlayer::run_explorers},
      {"submarines", &PluginAIPlayer::run_submarines},
      {"capture the flag", &PluginAIPlayer::run_ctf},
      {"early phase", &PluginAIPlayer::stage_early_phase},
      {"planning", &PluginAIPlayer::plan_turn},
  };
  ai_library().send_command = &fixed_answer;
  for (int answer : {0, 58, 60, 61, 62, 63}) {
    size_t total = 0;
    for (const Row& row : rows) {
      g_answer = answer;
      auto ai = world({{5, "IN", MapLoc(3, 3)},
                       {6, "IN", MapLoc(5, 3)},
                       {7, "SM", MapLoc(8, 1)},
                       {8, "SD", MapLoc(8, 4)},
                       {9, "FL", MapLoc(4, 4)},
                       {12, "EX", MapLoc(2, 2)},
                       {13, "TR", MapLoc(5, 5)},
                       {14, "TR", MapLoc(6, 5)}},
                      "[BRN_ROE][IN][][ME]\n[BRN_ROE][SM][][FE]\n[BRN_UT_CTF_ATT][TR]\n[BRN_CTF_ATTACK][2]\n");
      ai->m_turn = 3;
      ai->m_ctf_on = true;
      ai->m_home_square = MapLoc(1, 1);
      ai->set_active_self();
      see(*ai, 40, "IN", 2, MapLoc(4, 3));
      see(*ai, 41, "DD", 2, MapLoc(9, 2));
      see(*ai, 42, "CI", 2, MapLoc(2, 4));
      ai->m_unexplored = 10;
      AIUnit* e = ai->own_unit(12);
      e->m_task = 4;
      ai->m_explorers[12] = e;
      ai->own_unit(9)->m_goal = MapLoc(0, 0);
      const MapLoc spawn(0, 5);
      ai->m_ctf_spawns[spawn.key()] = std::make_unique<CtfSpawnMission>(spawn);
      ai->set_spawn_region(spawn);
      ai->m_ctf_spawns[spawn.key()]->m_spawn_value = 2;  // already planned overseas
      ai->plan_ctf_spawns();
      ai->plan_flag_return();
      ai->own_unit(6)->m_stage_marks[40] = ThreatEntry{ROE_EV, 5, ai->sighting(40)};
      ai->m_threatened_units[6] = ai->own_unit(6);
      ai->assess_threats();
      ai->own_unit(6)->m_stage_marks[40] = ThreatEntry{ROE_EV, 5, ai->sighting(40)};
      ai->m_threatened_units[6] = ai->own_unit(6);
      recorded().clear();
      int calls = 0;
      bool done = false;
      while (!done && calls < 100) {
        ++calls;
        done = (ai.get()->*row.stage)() == STAGE_DONE;
      }
      EXPECT_TRUE(done) << row.name << " answering " << answer;
      EXPECT_LT(recorded().size(), 2000u) << row.name << " answering " << answer;
      total += recorded().size();
      // The reaction for one unit, as the other stages call it, ends as well.
      recorded().clear();
      ai->react_until_done(6);
      EXPECT_LE(recorded().size(), 200u) << "own reaction answering " << answer;
      if (row.stage == &PluginAIPlayer::run_ctf) {
        const CtfSpawnMission& m = *ai->m_ctf_spawns.begin()->second;
        // Refused and out of fuel, attackers leave the mission; otherwise they stay.
        const bool leave = answer == RESULT_NOT_POSSIBLE || answer == RESULT_LOW_FUEL;
        EXPECT_EQ(m.m_attackers.size(), leave ? 0u : 2u) << answer;
      }
    }
    // The stages had work to do: the bounds were reached, not skipped. (A unit
    // done for the turn after an attack move reacts no more, hence fewer for 60, 61.)
    EXPECT_GT(total, 15u) << answer;
  }
}

TEST_F(PlayStages, AWholeTurnEndsWithItsEndTurnCommand) {
  ai_library().send_command = &fixed_answer;
  for (int answer : {0, static_cast<int>(RESULT_BLOCKED)}) {
    g_answer = answer;
    auto ai = world({{10, "PX", MapLoc(1, 1)},
                     {5, "IN", MapLoc(3, 3)},
                     {7, "SM", MapLoc(8, 1)},
                     {8, "SD", MapLoc(8, 4)},
                     {9, "FL", MapLoc(4, 4)},
                     {12, "EX", MapLoc(2, 2)}},
                    "[BRN_ROE][IN][][ME]\n[BRN_UT_CTF_ATT][IN]\n");
    ai->m_ctf_on = true;
    see(*ai, 40, "IN", 2, MapLoc(4, 3));
    see(*ai, 41, "DD", 2, MapLoc(9, 2));
    recorded().clear();
    ai->StartYourTurn(nullptr);
    ASSERT_FALSE(recorded().empty());
    EXPECT_EQ(recorded().back().type, CMD_END_TURN) << answer;
  }
}

}  // namespace
