// Capture mission execution: the phases that march, gather, board, sail, land
// and escort, the support fire, and how each ends against an engine that
// accepts without moving anything or refuses every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/mission_fixture.h"

using namespace aimission;

namespace {

class Execution : public Missions {
 protected:
  // The enemy city 40 on the island, a coastal home city 10 and an overseas
  // mission against it with a unit in every role (ids in the comments).
  std::unique_ptr<PluginAIPlayer> mission_world() {
    auto ai = make_world({{10, "PX", MapLoc(6, 2)},
                          {20, "DD", MapLoc(8, 2)},   // transport
                          {21, "IN", MapLoc(5, 2)},   // attacker walking to the staging area
                          {22, "IN", MapLoc(11, 3)},  // attacker ashore
                          {23, "FR", MapLoc(11, 4)},  // air support
                          {24, "SU", MapLoc(9, 3)},   // sea support
                          {25, "TR", MapLoc(3, 3)},   // land support walking to the staging area
                          {26, "TR", MapLoc(11, 1)},  // land support ashore
                          {27, "IN", MapLoc(2, 0)},   // attacker of the neutral city
                          {40, "CI", MapLoc(12, 2), 2},
                          {41, "CI", MapLoc(4, 0), -1}});
    ai->create_capture_missions();
    EXPECT_EQ(ai->m_enemy_missions.count(40), 1u);
    EXPECT_EQ(ai->m_neutral_missions.count(41), 1u);
    CaptureMission& m = enemy(*ai);
    put(*ai, m, 20, 19, m.m_stg_tr);
    put(*ai, m, 21, 20, m.m_attackers_for_stg);
    put(*ai, m, 22, 20, m.m_attackers);
    put(*ai, m, 23, 15, m.m_air_supp);
    put(*ai, m, 24, 18, m.m_sea_supp);
    put(*ai, m, 25, 16, m.m_land_supp_stg);
    put(*ai, m, 26, 17, m.m_land_supp);
    CaptureMission& n = *ai->m_neutral_missions.find(41)->second;
    put(*ai, n, 27, 7, n.m_attackers);
    return ai;
  }
  static CaptureMission& enemy(PluginAIPlayer& ai) { return *ai.m_enemy_missions.find(40)->second; }
  static void put(PluginAIPlayer& ai, CaptureMission& m, int32_t id, int32_t task, AIUnitList& list) {
    AIUnit* u = ai.own_unit(id);
    ASSERT_NE(u, nullptr);
    u->m_task = task;
    u->m_task_target = m.m_target_id;
    list.push_back(u);
  }
  // Puts the unit aboard the transport in the model.
  static void board(PluginAIPlayer& ai, int32_t unit, int32_t transport) {
    ai.own_unit(unit)->m_host_id = transport;
    ai.own_unit(unit)->m_loc = ai.own_unit(transport)->m_loc;
    ai.own_unit(transport)->m_cargo.push_back(unit);
  }
};

TEST_F(Execution, EveryStageEndsAgainstAnEngineThatMovesNothing) {
  // Stages called the way the pipeline calls them, and a bound on the calls.
  struct Stage {
    const char* name;
    std::function<StageResult(PluginAIPlayer&)> run;
  };
  const Stage stages[] = {
      {"support fire", [](PluginAIPlayer& ai) { return ai.support_fire_stage(); }},
      {"enemy missions", [](PluginAIPlayer& ai) { return ai.stage_enemy_missions(); }},
      {"neutral missions", [](PluginAIPlayer& ai) { return ai.stage_neutral_missions(); }},
      {"planner", [](PluginAIPlayer& ai) {
         ai.m_missions_dirty = 1;
         ai.plan_capture_missions();
         return STAGE_DONE;
       }},
  };
  constexpr int kBound = 20;
  for (int answer : {0, int{RESULT_BLOCKED}, int{RESULT_NO_MOVES}, 20}) {
    for (const Stage& stage : stages) {
      auto ai = mission_world();
      set_list(*ai, TL_ENEMY_CAP_TR, {"DD"});
      set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
      set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
      fixed_answer() = answer;
      int calls = 0;
      bool done = false;
      while (!done && calls < kBound) {
        ++calls;
        done = stage.run(*ai) == STAGE_DONE;
      }
      EXPECT_TRUE(done) << stage.name << " with " << answer;
      EXPECT_LT(recorded().size(), 200u) << stage.name << " with " << answer;
      // A whole pass once more: the stages stay done.
      for (auto& [id, m] : ai->m_enemy_missions) m->m_done = 0;
      for (auto& [id, m] : ai->m_neutral_missions) m->m_done = 0;
      calls = 0;
      done = false;
      while (!done && calls < kBound) {
        ++calls;
        done = stage.run(*ai) == STAGE_DONE;
      }
      EXPECT_TRUE(done) << stage.name << " again with " << answer;
    }
  }
}

TEST_F(Execution, AStageThatIsAlwaysStoppedRestsAfterItsCap) {
  // Every move stopped by a sighting or a fuel warning: the stage answers again
  // each call until the cap leaves the missions for the next turn.
  for (int answer : {int{RESULT_ENEMY_SIGHTED}, int{RESULT_LOW_FUEL}}) {
    for (auto stage : {&PluginAIPlayer::stage_enemy_missions, &PluginAIPlayer::stage_neutral_missions}) {
      auto ai = mission_world();
      ai->plan_capture_missions();  // starts the turn's count
      fixed_answer() = answer;
      int calls = 0;
      while (((*ai).*stage)() != STAGE_DONE && calls < 2 * PluginAIPlayer::kMaxMissionStageCalls) ++calls;
      EXPECT_EQ(calls, PluginAIPlayer::kMaxMissionStageCalls) << answer;
      // The next planning pass starts a new count.
      ai->plan_capture_missions();
      EXPECT_EQ(((*ai).*stage)(), STAGE_AGAIN) << answer;
    }
  }
}

TEST_F(Execution, TheEnemyMissionDriverRunsEveryPhase) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  // First call: the transport is not at its staging square yet and sails there.
  ai->own_unit(20)->m_loc = m.m_staging_tr_square;  // it arrives
  EXPECT_EQ(ai->stage_enemy_missions(), STAGE_AGAIN);
  EXPECT_EQ(m.m_att_tr.size(), 1u);  // arrived: serves the landing zone now
  EXPECT_TRUE(m.m_stg_tr.empty());
  recorded().clear();
  EXPECT_EQ(ai->stage_enemy_missions(), STAGE_DONE);
  EXPECT_EQ(m.m_done, 1);
  // The attacker ashore marches twice, the walkers go to the staging area, the
  // support escorts the attacker, the sea support the transport.
  EXPECT_EQ(commands_of(22), (std::vector<std::string>{"6:31(12,2)", "6:31(12,2)"}));
  EXPECT_EQ(commands_of(21).front(), "6:31(6,2)");
  EXPECT_EQ(commands_of(25).front(), "6:31(6,2)");
  EXPECT_EQ(commands_of(23), (std::vector<std::string>{"6:41@22"}));
  EXPECT_EQ(commands_of(26), (std::vector<std::string>{"6:41@22"}));
  ASSERT_FALSE(commands_of(24).empty());
  EXPECT_EQ(commands_of(24).front(), "5:41@20");
}

TEST_F(Execution, ATransportArrivingAtTheStagingAreaAnswersAgain) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  AIUnit* ship = ai->own_unit(20);
  // The engine moves the ship onto its staging square when it is run.
  airest::answers() = {};
  ship->m_loc = MapLoc(7, 2);
  EXPECT_EQ(ai->advance_staging_transports(m), STAGE_DONE);  // not there: it sails, nothing arrives
  EXPECT_EQ(commands_of(20), (std::vector<std::string>{"6:31(" + std::to_string(m.m_staging_tr_square.x) + "," +
                                                       std::to_string(m.m_staging_tr_square.y) + ")"}));
  ship->m_loc = m.m_staging_tr_square;
  EXPECT_EQ(ai->advance_staging_transports(m), STAGE_AGAIN);
  EXPECT_EQ(m.m_att_tr, (AIUnitList{ship}));
  EXPECT_EQ(ai->advance_staging_transports(m), STAGE_DONE);
}

TEST_F(Execution, AnAttackerOnTheTransportsSquareIsLoadedAndCountsOnceCarried) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  AIUnit* ship = ai->own_unit(20);
  ship->m_loc = m.m_staging_tr_square;
  m.m_stg_tr.clear();
  m.m_att_tr.push_back(ship);
  m.m_land_supp_stg.clear();
  ai->own_unit(21)->m_loc = ship->m_loc;
  EXPECT_EQ(ai->board_transports(m), STAGE_DONE);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].type, CMD_TRANSFER);
  // The engine did not report it aboard: it still walks.
  EXPECT_EQ(m.m_attackers_for_stg.size(), 1u);
  EXPECT_TRUE(m.m_attackers_for_tr.empty());

  board(*ai, 21, 20);
  recorded().clear();
  EXPECT_EQ(ai->board_transports(m), STAGE_DONE);
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(m.m_attackers_for_stg.empty());
  EXPECT_EQ(m.m_attackers_for_tr.size(), 1u);
}

TEST_F(Execution, CargoGoesAshoreAndTheEmptiedTransportHeadsBack) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  AIUnit* ship = ai->own_unit(20);
  m.m_stg_tr.clear();
  m.m_att_tr.push_back(ship);
  m.m_attackers.clear();
  m.m_attackers_for_stg.clear();
  m.m_attackers_for_tr.push_back(ai->own_unit(21));
  board(*ai, 21, 20);
  ship->m_loc = m.m_landing_tr_square;
  for (GameUnit* u : {static_cast<GameUnit*>(ship), static_cast<GameUnit*>(ai->own_unit(21))})
    u->m_loc = m.m_landing_tr_square;

  EXPECT_EQ(ai->sail_and_land(m), STAGE_DONE);
  // Ashore: an attacker now, told (not run) to take the city.
  EXPECT_EQ(m.m_attackers, (AIUnitList{ai->own_unit(21)}));
  EXPECT_TRUE(m.m_attackers_for_tr.empty());
  EXPECT_EQ(commands_of(21), (std::vector<std::string>{"5:31(12,2)"}));
  // Still carrying its cargo with attackers in the field: it stays.
  EXPECT_EQ(m.m_att_tr.size(), 1u);

  // Once the cargo is off and the ship has no movement, it is only told to go back.
  ship->m_cargo.clear();
  ai->own_unit(21)->m_host_id = NO_UNIT_ID;
  ship->m_moves = 0;
  recorded().clear();
  EXPECT_EQ(ai->sail_and_land(m), STAGE_DONE);
  EXPECT_TRUE(m.m_att_tr.empty());
  EXPECT_EQ(m.m_stg_tr, (AIUnitList{ship}));
  const MapLoc back = m.m_staging_tr_square;
  EXPECT_EQ(commands_of(20), (std::vector<std::string>{"5:31(" + std::to_string(back.x) + "," +
                                                       std::to_string(back.y) + ")"}));
}

// The landing transport square held by one of our own ships (its escort came
// first): the transport unloads from another free square beside the landing
// zone, and when there is none the ship there makes way.
TEST_F(Execution, AShipOfOurOwnOnTheLandingSquareIsSailedAroundOrMakesWay) {
  auto to = [](MapLoc l) { return "6:31(" + std::to_string(l.x) + "," + std::to_string(l.y) + ")"; };
  for (bool others_taken : {false, true}) {
    // The ships that will stand in the way wait off the home coast until the mission is planned.
    auto ai = make_world({{10, "PX", MapLoc(6, 2)},
                          {20, "DD", MapLoc(8, 2)},  // the transport
                          {21, "IN", MapLoc(8, 2)},  // its cargo
                          {24, "SU", MapLoc(7, 0)},
                          {30, "SU", MapLoc(7, 4)},
                          {31, "SU", MapLoc(7, 5)},
                          {40, "CI", MapLoc(12, 2), 2}});
    ai->create_capture_missions();
    ASSERT_EQ(ai->m_enemy_missions.count(40), 1u);
    CaptureMission& m = enemy(*ai);
    const MapLoc planned = m.m_landing_tr_square;
    std::vector<MapLoc> others;  // the other sea squares beside the landing zone
    for (int dir = 0; dir < 8; ++dir) {
      MapLoc next = m.m_landing_zone;
      if (ai->valid_loc(next, XDir(dir), YDir(dir)) && next.x >= 7 && next.x <= 10 && next != planned)
        others.push_back(next);
    }
    ASSERT_TRUE(!others.empty() && others.size() <= 2u) << others.size();
    put(*ai, m, 20, 19, m.m_att_tr);
    put(*ai, m, 21, 20, m.m_attackers_for_tr);
    board(*ai, 21, 20);
    ai->move_unit(ai->own_unit(24), planned);
    if (others_taken)
      for (std::size_t k = 0; k < others.size(); ++k) ai->move_unit(ai->own_unit(30 + static_cast<int32_t>(k)), others[k]);
    for (int32_t id : {30, 31}) ai->own_unit(id)->m_moves = 0;
    ai->own_unit(20)->m_moves = 3;
    ai->own_unit(24)->m_moves = 2;
    recorded().clear();
    ai->sail_and_land(m);
    const std::vector<std::string> escort = commands_of(24);
    const std::vector<std::string> ship = commands_of(20);
    ASSERT_FALSE(ship.empty()) << others_taken;
    if (!others_taken) {
      EXPECT_TRUE(escort.empty());
      EXPECT_NE(std::find_if(others.begin(), others.end(), [&](MapLoc l) { return to(l) == ship.front(); }),
                others.end())
          << ship.front();
    } else {
      ASSERT_EQ(escort.size(), 1u);
      EXPECT_EQ(escort.front().substr(0, 5), "6:31(");
      EXPECT_NE(escort.front(), to(planned));
      EXPECT_EQ(ship.front(), to(planned));
    }
  }
}

TEST_F(Execution, ATransportThatCannotSailDropsItsMission) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  AIUnit* ship = ai->own_unit(20);
  m.m_stg_tr.clear();
  m.m_att_tr.push_back(ship);
  m.m_attackers_for_stg.clear();
  m.m_attackers_for_tr.push_back(ai->own_unit(21));
  board(*ai, 21, 20);
  ship->m_loc = m.m_staging_tr_square;
  ai->own_unit(21)->m_loc = ship->m_loc;
  airest::answers() = {RESULT_NOT_POSSIBLE};
  EXPECT_EQ(ai->sail_and_land(m), STAGE_AGAIN);
  EXPECT_EQ(ai->m_enemy_missions.count(40), 0u);
  EXPECT_EQ(ai->own_unit(20)->m_task, 0);
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
}

TEST_F(Execution, AnEngineAnswerTakesAUnitOutOrStopsThePhase) {
  struct Case {
    int answer;
    StageResult result;
    bool still_in;
  };
  const Case cases[] = {{0, STAGE_DONE, true},
                        {RESULT_NOT_POSSIBLE, STAGE_DONE, false},
                        {RESULT_UNIT_GONE, STAGE_AGAIN, true},
                        {RESULT_LOW_FUEL, STAGE_AGAIN, true},
                        {RESULT_ENEMY_SIGHTED, STAGE_AGAIN, true},
                        {RESULT_NO_MOVES, STAGE_DONE, true}};
  for (const Case& c : cases) {
    auto ai = mission_world();
    CaptureMission& m = enemy(*ai);
    airest::answers() = {c.answer};
    EXPECT_EQ(ai->advance_attackers(m), c.result) << c.answer;
    EXPECT_EQ(!m.m_attackers.empty(), c.still_in) << c.answer;
    EXPECT_EQ(ai->own_unit(22)->m_task, c.still_in ? 20 : 0) << c.answer;
  }
}

// A move to the staging area that the engine refuses frees the unit; like
// units on its square are then passed over when attackers are recruited for
// the staging area until the refusal is some turns old, while a unit
// elsewhere is still taken.
TEST_F(Execution, AUnitWithNoWayToTheStagingAreaIsNotRecruitedAgainForAWhile) {
  struct Case {
    const char* name;
    int32_t turns_later;
    std::vector<int32_t> recruited;  // in recruiting order
  };
  for (const Case& c : {Case{"next turn", 1, {29}},
                        Case{"just before it is forgotten", PluginAIPlayer::kDeadEndTurns - 1, {29}},
                        Case{"once it is forgotten", PluginAIPlayer::kDeadEndTurns, {21, 28}}}) {
    SCOPED_TRACE(c.name);
    auto ai = mission_world();
    CaptureMission& m = enemy(*ai);
    ai->add_unit(aicore::own_unit(28, "IN", 1, MapLoc(5, 2)));  // beside the refused one
    ai->add_unit(aicore::own_unit(29, "IN", 1, MapLoc(4, 1)));  // farther from the staging area
    set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
    airest::answers() = {RESULT_NOT_POSSIBLE};
    EXPECT_EQ(ai->advance_to_staging(m), STAGE_DONE);
    EXPECT_TRUE(m.m_attackers_for_stg.empty());
    EXPECT_EQ(ai->own_unit(21)->m_task, 0);

    ai->m_turn += c.turns_later;
    recorded().clear();
    ai->recruit_attackers_for_transport(m, static_cast<int32_t>(c.recruited.size()), 20, TL_ENEMY_CAP_ATT4TR);
    AIUnitList expected;
    for (int32_t id : c.recruited) expected.push_back(ai->own_unit(id));
    EXPECT_EQ(m.m_attackers_for_stg, expected);
    EXPECT_EQ(ai->own_unit(21)->m_task, c.recruited.front() == 21 ? 20 : 0);
    EXPECT_EQ(ai->own_unit(28)->m_task, c.recruited.front() == 21 ? 20 : 0);
  }
}

// An attacker whose march on the target the engine refuses leaves the mission.
// From far away the engine's search found no way, and the unit is not sent
// there again for a while; near the target, units before it only block the
// way for a time.
TEST_F(Execution, AnAttackerRefusedFromAfarIsNotSentAgainForAWhile) {
  for (const bool far : {false, true}) {
    SCOPED_TRACE(far);
    auto ai = mission_world();
    CaptureMission& m = enemy(*ai);
    AIUnit* attacker = ai->own_unit(22);
    if (far) attacker->m_loc = MapLoc(0, 3);
    ASSERT_EQ(ai->distance(attacker->m_loc, m.m_target_square) > PluginAIPlayer::kNearTarget, far);
    airest::answers() = {RESULT_NOT_POSSIBLE};
    EXPECT_EQ(ai->advance_attackers(m), STAGE_DONE);
    EXPECT_TRUE(m.m_attackers.empty());
    EXPECT_EQ(attacker->m_task, 0);
    EXPECT_EQ(ai->refused(*attacker, m.m_target_square), far);
    ai->m_turn += PluginAIPlayer::kDeadEndTurns;
    EXPECT_FALSE(ai->refused(*attacker, m.m_target_square));
  }
}

// An escort that finds no way to the unit it covers leaves the mission and is
// not taken again for a while, rather than search every turn.
TEST_F(Execution, AnEscortWithNoWayToItsUnitLeavesTheMission) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  fixed_answer() = RESULT_NOT_POSSIBLE;
  EXPECT_EQ(ai->escort_and_support(m), STAGE_DONE);
  EXPECT_TRUE(m.m_air_supp.empty());
  EXPECT_TRUE(m.m_land_supp.empty());
  EXPECT_TRUE(m.m_sea_supp.empty());
  for (int32_t id : {23, 24, 26}) {
    EXPECT_EQ(ai->own_unit(id)->m_task, 0) << id;
    EXPECT_TRUE(ai->refused(*ai->own_unit(id), id == 24 ? m.m_landing_tr_square : m.m_target_square)) << id;
  }
  // The sea support is not taken again for the same landing square.
  fixed_answer() = 0;
  set_list(*ai, TL_ENEMY_CAP_SEA_SUPPORT, {"SU"});
  ai->recruit_sea_support(m, 1, 18, TL_ENEMY_CAP_SEA_SUPPORT);
  EXPECT_TRUE(m.m_sea_supp.empty());
}

TEST_F(Execution, AnEscortForNoUnitIsNeverSent) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  // No Sea Only transport to escort and no attacker to cover.
  m.m_stg_tr.clear();
  m.m_attackers.clear();
  EXPECT_EQ(ai->sea_escort_target(m), -1);
  EXPECT_EQ(ai->escort_and_support(m), STAGE_DONE);
  for (const auto& r : recorded())
    for (const auto& o : r.orders) EXPECT_NE(o->m_kind, ORDER_ESCORT) << r.unit_id;
  // The sea support leaves the mission; support without fuel limits is passed over.
  EXPECT_TRUE(m.m_sea_supp.empty());
  EXPECT_EQ(ai->own_unit(24)->m_task, 0);
  EXPECT_EQ(m.m_air_supp.size(), 1u);

  // Recruiting sea support with no transport to escort sends nothing either.
  set_list(*ai, TL_ENEMY_CAP_SEA_SUPPORT, {"SU"});
  recorded().clear();
  ai->recruit_sea_support(m, 1, 18, TL_ENEMY_CAP_SEA_SUPPORT);
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(m.m_sea_supp.empty());
}

TEST_F(Execution, SupportFireNeedsAttackers) {
  auto ai = mission_world();
  CaptureMission& m = enemy(*ai);
  ai->add_sighting(aicore::sighted_unit(50, "IN", 2, MapLoc(12, 3)));
  m.m_attackers.clear();
  EXPECT_EQ(ai->support_fire_stage(), STAGE_DONE);
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
