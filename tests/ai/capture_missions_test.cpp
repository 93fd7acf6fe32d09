// Capture missions: which sighted cities become missions, the sea route of an
// overseas mission, the room rule per land mass, waiting transports, and the
// planner that hands the missions their units.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/ai/mission_fixture.h"

using namespace aimission;

namespace {

std::set<int32_t> targets(const MissionMap& missions) {
  std::set<int32_t> out;
  for (const auto& [id, m] : missions) out.insert(id);
  return out;
}

TEST_F(Missions, CandidatesAreCutToCitiesTimesFudgePlusFour) {
  struct Case {
    int32_t fudge;
    std::set<int32_t> expected;
  };
  // Six neutral cities on the home land mass, nearest to the home square first.
  const Case cases[] = {{0, {31, 32, 33, 34}}, {1, {31, 32, 33, 34, 35}}, {-9, {}}, {5, {31, 32, 33, 34, 35, 36}}};
  for (const Case& c : cases) {
    auto ai = make_world({{10, "PX", MapLoc(1, 1)},
                          {36, "CI", MapLoc(6, 5), -1},
                          {31, "CI", MapLoc(2, 1), -1},
                          {34, "CI", MapLoc(5, 1), -1},
                          {32, "CI", MapLoc(3, 1), -1},
                          {35, "CI", MapLoc(6, 1), -1},
                          {33, "CI", MapLoc(4, 1), -1}});
    ai->m_script.m_mission_review_fudge = c.fudge;
    ai->create_capture_missions();
    EXPECT_EQ(targets(ai->m_neutral_missions), c.expected) << "fudge " << c.fudge;
    EXPECT_TRUE(ai->m_enemy_missions.empty());
    for (const auto& [id, m] : ai->m_neutral_missions) {
      EXPECT_EQ(m->m_overland_city, 10);
      EXPECT_EQ(m->m_overseas_city, -1);
      EXPECT_EQ(m->m_overseas_distance, INT_MAX);
      EXPECT_EQ(m->m_target_city_count, 7);  // the own city and the six
    }
  }
}

TEST_F(Missions, MissionRoomGrowsWithTheLossesOnALandMass) {
  struct Case {
    int32_t losses, allowed;
  };
  const Case cases[] = {{0, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {10, 4}, {1000, 4}};
  for (const Case& c : cases) {
    LandMass land(true);
    land.m_mission_losses = c.losses;
    land.m_mission_count = c.allowed - 1;
    EXPECT_TRUE(PluginAIPlayer::mission_room_on(land)) << c.losses;
    land.m_mission_count = c.allowed;
    EXPECT_FALSE(PluginAIPlayer::mission_room_on(land)) << c.losses;
  }
}

TEST_F(Missions, ReviewOnlyCountsDownWhileMissionsStand) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {31, "CI", MapLoc(4, 1), -1}});
  ai->m_script.m_eval_start = 3;
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_neutral_missions.size(), 1u);
  EXPECT_EQ(ai->m_mission_review, 3);
  EXPECT_EQ(ai->m_missions_dirty, 0);

  // A new city seen now waits for the review to come round.
  ai->add_sighting(aicore::sighted_unit(32, "CI", -1, MapLoc(5, 3)));
  ai->m_missions_dirty = 0;
  ai->create_capture_missions();
  ai->create_capture_missions();
  EXPECT_EQ(ai->m_mission_review, 1);
  EXPECT_EQ(ai->m_neutral_missions.size(), 1u);
  ai->create_capture_missions();  // reaches 0: reviewed
  EXPECT_EQ(targets(ai->m_neutral_missions), (std::set<int32_t>{31, 32}));
  EXPECT_EQ(ai->m_mission_review, 3);

  // A second review adds no mission for the same target and land mass.
  ai->m_missions_dirty = 1;
  ai->create_capture_missions();
  EXPECT_EQ(ai->m_neutral_missions.size(), 2u);
}

TEST_F(Missions, AlliedAndEnemyCitiesGoToTheirOwnMaps) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {31, "CI", MapLoc(4, 1), 2}, {32, "CI", MapLoc(5, 1), 0}});
  TreatyRecord treaty;
  treaty.m_player_a = 1;
  treaty.m_player_b = 0;
  treaty.m_treaty_kind = TREATY_STACK;
  ai->m_treaties.push_back(treaty);
  ai->create_capture_missions();
  EXPECT_TRUE(ai->m_neutral_missions.empty());
  EXPECT_EQ(targets(ai->m_enemy_missions), (std::set<int32_t>{31}));
  EXPECT_EQ(ai->m_enemy_missions.begin()->second->m_target_owner, 2);
}

TEST_F(Missions, AnOverseasTargetGetsASeaRoute) {
  // The home city stands on the coast; the target is on the island.
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {40, "CI", MapLoc(12, 2), 2}});
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  const CaptureMission& m = *ai->m_enemy_missions.begin()->second;
  EXPECT_EQ(m.m_overseas_city, 10);
  EXPECT_EQ(m.m_overland_city, -1);
  EXPECT_EQ(m.m_overseas_distance, 6);
  EXPECT_EQ(m.m_overland_distance, INT_MAX);
  // The coastal city joins the sea: units board on its own square.
  EXPECT_EQ(m.m_staging_area, MapLoc(6, 2));
  EXPECT_EQ(m.m_staging_tr_square, MapLoc(6, 2));
  ASSERT_FALSE(m.m_landing_zone.is_none());
  EXPECT_EQ(m.m_landing_zone.x, 11);  // the island's shore
  ASSERT_FALSE(m.m_landing_tr_square.is_none());
  EXPECT_EQ(m.m_landing_tr_square.x, 10);
  EXPECT_NE(m.m_landing_tr_square, m.m_target_square);
  EXPECT_EQ(m.m_approach, 1);
}

TEST_F(Missions, NoSeaBetweenTheLandMassesGivesNoMission) {
  // Both land masses are known, but no square of water joins them.
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {40, "CI", MapLoc(12, 2), 2}});
  ai->m_regions.m_seas.clear();
  std::fill(ai->m_regions.m_sea_grid.begin(), ai->m_regions.m_sea_grid.end(), kNoRegion);
  ai->create_capture_missions();
  EXPECT_TRUE(ai->m_enemy_missions.empty());
}

TEST_F(Missions, ATransportOnItsStagingSquareWaitsForAttackers) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(7, 2)}, {21, "IN", MapLoc(5, 2)},
                        {40, "CI", MapLoc(12, 2), -1}});
  CaptureMission m;
  m.m_target_owner = -1;
  m.m_staging_area = MapLoc(6, 2);
  m.m_staging_tr_square = MapLoc(7, 2);
  AIUnit& ship = *ai->own_unit(20);
  EXPECT_TRUE(ai->transport_must_wait(m, ship));  // no attackers at all
  m.m_attackers_for_tr.push_back(ai->own_unit(21));
  EXPECT_TRUE(ai->transport_must_wait(m, ship));  // nothing aboard yet
  ship.m_cargo.push_back(21);                     // IN: 1 portage point
  EXPECT_FALSE(ai->transport_must_wait(m, ship));
  m.m_losses = ai->m_script.m_losses_range;  // after losses a neutral mission waits for two
  EXPECT_TRUE(ai->transport_must_wait(m, ship));
  ship.m_loc = MapLoc(8, 2);  // away from its staging square it never waits
  EXPECT_FALSE(ai->transport_must_wait(m, ship));
}

TEST_F(Missions, ANeutralCityOnTheHomeLandMassGetsAMissionAndItsUnitsMarch) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {21, "IN", MapLoc(2, 2)}, {22, "IN", MapLoc(0, 4)},
                        {40, "CI", MapLoc(5, 3), -1}});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  ai->m_script.m_num_neutral_attackers = 2;
  ai->plan_capture_missions();
  ASSERT_EQ(ai->m_neutral_missions.count(40), 1u);
  CaptureMission& m = *ai->m_neutral_missions.find(40)->second;
  ASSERT_EQ(m.m_attackers.size(), 2u);
  // The nearer unit first; both get the task and a Move To the city, not run.
  EXPECT_EQ(m.m_attackers[0]->m_unit_id, 21);
  for (AIUnit* unit : m.m_attackers) {
    EXPECT_EQ(unit->m_task, 7);
    EXPECT_EQ(unit->m_task_target, 40);
    EXPECT_EQ(commands_of(unit->m_unit_id), (std::vector<std::string>{"5:31(5,3)"}));
  }

  recorded().clear();
  EXPECT_EQ(ai->stage_neutral_missions(), STAGE_DONE);
  // The march runs first and once more after the other phases (the engine here
  // leaves the units their movement).
  EXPECT_EQ(commands_of(21), (std::vector<std::string>{"6:31(5,3)", "6:31(5,3)"}));
  EXPECT_EQ(commands_of(22), (std::vector<std::string>{"6:31(5,3)", "6:31(5,3)"}));
  EXPECT_EQ(m.m_done, 1);
  // A mission done for the turn is not run again.
  recorded().clear();
  EXPECT_EQ(ai->stage_neutral_missions(), STAGE_DONE);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(Missions, WithoutFreeUnitsTheMissionAsksForProduction) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {40, "CI", MapLoc(5, 3), -1}});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  ai->plan_capture_missions();
  ASSERT_EQ(ai->m_neutral_missions.count(40), 1u);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].unit_id, 10);
  EXPECT_EQ(recorded()[0].orders.front()->m_kind, ORDER_PRODUCING);
  EXPECT_EQ(ai->m_producer_priority[10], 7);
}

TEST_F(Missions, APassWithoutAnyUsefulMissionDropsThemAll) {
  // The only target lies overseas and no unit can serve it.
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {21, "IN", MapLoc(2, 2)}, {40, "CI", MapLoc(12, 2), 2}});
  ai->create_capture_missions();
  ASSERT_EQ(ai->m_enemy_missions.size(), 1u);
  ai->m_missions_dirty = 0;
  ai->m_mission_review = 5;
  ai->m_missions_changed = 0;
  ai->plan_capture_missions();
  EXPECT_TRUE(ai->m_enemy_missions.empty());
  EXPECT_EQ(ai->m_missions_changed, 1);
}

TEST_F(Missions, DroppingAMissionFreesItsUnits) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {21, "IN", MapLoc(2, 2)}, {40, "CI", MapLoc(5, 3), -1}});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  ai->plan_capture_missions();
  ASSERT_EQ(ai->own_unit(21)->m_task, 7);
  ai->m_missions_changed = 0;
  ai->drop_mission(*ai->m_neutral_missions.begin()->second);
  EXPECT_TRUE(ai->m_neutral_missions.empty());
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
  EXPECT_EQ(ai->own_unit(21)->m_task_target, -1);
  EXPECT_EQ(ai->m_missions_changed, 1);

  // A target that disappears (taken, say) frees the units of its missions too.
  ai->m_missions_dirty = 1;
  ai->plan_capture_missions();
  ASSERT_EQ(ai->own_unit(21)->m_task, 7);
  ai->remove_sighting(40, 0, -1);
  EXPECT_TRUE(ai->m_neutral_missions.empty());
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
}

TEST_F(Missions, ATargetChangingHandsSwitchesTheTasks) {
  auto ai = make_world({{20, "DD", MapLoc(7, 2)}, {21, "IN", MapLoc(5, 2)}, {22, "IN", MapLoc(4, 2)},
                        {23, "FR", MapLoc(3, 2)}});
  CaptureMission m;
  m.m_target_id = 40;
  auto give = [&](int32_t id, int32_t task, AIUnitList& list) {
    AIUnit* u = ai->own_unit(id);
    u->m_task = task;
    u->m_task_target = 40;
    list.push_back(u);
  };
  give(20, 5, m.m_stg_tr);
  give(21, 6, m.m_attackers_for_stg);
  give(22, 7, m.m_attackers);
  give(23, 15, m.m_air_supp);
  ai->switch_mission_kind(m);
  EXPECT_EQ(ai->own_unit(20)->m_task, 19);
  EXPECT_EQ(ai->own_unit(21)->m_task, 20);
  EXPECT_EQ(ai->own_unit(22)->m_task, 21);
  EXPECT_TRUE(m.m_air_supp.empty());  // support leaves
  EXPECT_EQ(ai->own_unit(23)->m_task, 0);
  ai->switch_mission_kind(m);
  EXPECT_EQ(ai->own_unit(20)->m_task, 5);
  EXPECT_EQ(ai->own_unit(22)->m_task, 7);

}

TEST_F(Missions, AnAttackerThatHadToReactLeavesItsMission) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {21, "IN", MapLoc(2, 2)}, {22, "IN", MapLoc(2, 3)},
                        {40, "CI", MapLoc(5, 3), -1}});
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  ai->m_script.m_num_neutral_attackers = 2;
  ai->plan_capture_missions();
  CaptureMission& m = *ai->m_neutral_missions.begin()->second;
  ASSERT_EQ(m.m_attackers.size(), 2u);
  ai->leave_mission(*ai->own_unit(21));
  EXPECT_EQ(m.m_attackers, (AIUnitList{ai->own_unit(22)}));
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
  EXPECT_FALSE(PluginAIPlayer::is_in_mission(m, *ai->own_unit(21)));
  // A unit of another task is left alone.
  ai->own_unit(22)->m_task = 4;
  ai->leave_mission(*ai->own_unit(22));
  EXPECT_EQ(m.m_attackers.size(), 1u);
}

TEST_F(Missions, ReplanningAfterLossesKeepsTheLandingOnTheTargetShore) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {40, "CI", MapLoc(12, 2), 2}});
  ai->create_capture_missions();
  CaptureMission& m = *ai->m_enemy_missions.begin()->second;
  for (int i = 0; i < 5; ++i) {
    m.m_landing_zone = MapLoc();
    ai->replan_after_losses(m);
    ASSERT_FALSE(m.m_landing_zone.is_none());
    EXPECT_EQ(m.m_landing_zone.x, 11);
  }
  // An overland mission has no sea route to plan again.
  CaptureMission overland;
  overland.m_target_square = MapLoc(3, 3);
  ai->replan_after_losses(overland);
  EXPECT_TRUE(overland.m_landing_zone.is_none());
}

}  // namespace
