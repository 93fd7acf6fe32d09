/*
 * Drives a PluginAIPlayer through the calls a game makes: a first snapshot, later events, set-up
 * questions and whole turns. The fixture points the library's command callback at a recorder, so
 * tests read the player's decisions from the sent commands and steer it with prepared answers,
 * where 0 accepts and the other numbers used refuse. Other tests send events and look straight at
 * the player's containers, which must stay in step when units, sightings, owners or squares
 * change. Recorder and library settings are shared, so they are reset before a test, and a test
 * that counts commands anew clears the recorder first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "ai/ai_library.h"
#include "ai/debug_log.h"
#include "ai/plugin_ai_player.h"
#include "platform/core/files.h"
#include "tests/ai/core_fixture.h"
#include "tests/support/temp_install.h"

using namespace aicore;

namespace {

class TurnDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    AILibraryState& lib = ai_library();
    lib.send_command = &record_command;
    lib.player_names.clear();
    lib.debug_flag = -1;
    lib.debug_dir.clear();
    command_log() = CommandLog{};
  }
  void TearDown() override {
    ai_library().send_command = nullptr;
    ai_library().debug_flag = -1;
    ai_library().debug_dir.clear();
  }

  // A player on a 10 x 6 map whose columns 7 to 9 are water.
  std::unique_ptr<PluginAIPlayer> make_ai(const std::string& script, std::unique_ptr<GameSnapshot> state = nullptr) {
    testsupport::write_file(dir.file("test.qai"), script);
    auto ai = std::make_unique<PluginAIPlayer>(1, dir.file("test.qai").c_str(), &unit_db(), &terrain_db());
    // The snapshot belongs to this function and is freed on return, so the player handed back has
    // to live without it.
    if (!state) state = make_state(1, 10, 6, 7);
    ai->SetGameEvent(state.get());
    return ai;
  }
  // Returns the live list inside the recorder, so a count grows with further commands until a test
  // assigns a new CommandLog.
  static std::vector<SentCommand>& sent() { return command_log().sent; }

  testsupport::TempDir dir;
};

const char* const kScript =
    "[BRN_UT_PLACEMENT][IN][DD]\n"
    "[BRN_UT_SELECTION][CI]\n"
    "[BRN_UT_SATELLITE][SA]\n"
    "[BRN_BUYPOINT_TYPES][IN][DD]\n";

}  // namespace

TEST_F(TurnDriver, PipelineHasTwentyFiveCallsOverTwentyOneStagesInTheirOrder) {
  // Once (O) or until done (U), stage by stage.
  const std::string expected = "OUOOUOUUUUUUOUUOUUUUUUOUO";
  std::string got;
  std::vector<StageResult (PluginAIPlayer::*)()> distinct;
  // 25 calls name 22 different functions, because three functions appear twice: at 0 and 24, at 3
  // and 12, and at 2 and 22. Moving a table entry can change both these indexes and the letter
  // string.
  for (const auto& stage : PluginAIPlayer::kPipeline) {
    got += stage.repeat ? 'U' : 'O';
    if (std::find(distinct.begin(), distinct.end(), stage.run) == distinct.end()) distinct.push_back(stage.run);
  }
  EXPECT_EQ(got, expected);
  // The reactions run with -1 and with -2: two entry points, one stage.
  EXPECT_EQ(distinct.size(), 22u);
  EXPECT_EQ(PluginAIPlayer::kPipeline[0].run, PluginAIPlayer::kPipeline[24].run);
  EXPECT_EQ(PluginAIPlayer::kPipeline[3].run, PluginAIPlayer::kPipeline[12].run);
  EXPECT_EQ(PluginAIPlayer::kPipeline[2].run, PluginAIPlayer::kPipeline[22].run);
}

TEST_F(TurnDriver, TurnReportIsAppliedAndTheTurnEnds) {
  auto ai = make_ai(kScript);
  TurnReportEvent report(1, 4);
  report.m_new_units.push(new NewUnitEvent(1, own_unit(70, "SA", 1, MapLoc(2, 2)), NEW_UNIT_PRODUCED, 12, 1));
  // The report's units and turn number are applied before the stages run, so a satellite that
  // arrives with the report can get orders in the same turn.
  ai->StartYourTurn(&report);

  EXPECT_EQ(ai->m_turn, 4);
  ASSERT_NE(ai->own_unit(70), nullptr);
  EXPECT_EQ(ai->m_satellites.count(70), 1u);
  // The stages may give units orders first (the new satellite is launched);
  // the turn ends with one end-turn command.
  auto end_turns = [] {
    return std::count_if(sent().begin(), sent().end(), [](const SentCommand& c) { return c.type == CMD_END_TURN; });
  };
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(end_turns(), 1);
  EXPECT_EQ(sent().back().type, CMD_END_TURN);
  EXPECT_EQ(sent().back().player, 1);

  // Without a report the player makes itself active and plays the turn again.
  ai->m_active_player = 0;
  ai->ContYourTurn();
  EXPECT_EQ(ai->m_active_player, 1);
  EXPECT_EQ(end_turns(), 2);
  EXPECT_EQ(sent().back().type, CMD_END_TURN);

  // With nothing left to do, even the stages that may repeat are called just once per table entry.
  const std::vector<int> calls = ai->run_pipeline();
  EXPECT_EQ(calls, std::vector<int>(PluginAIPlayer::kStageCallCount, 1));
}

TEST_F(TurnDriver, BuyPointsFollowTheRotationBudgetAndCoast) {
  struct Case {
    const char* name;
    const char* rotation;
    MapLoc placement_site;
    int budget;
    std::vector<UnitPurchase> expected;
  };
  // The counts fit a price of 2 for IN and 1 for DD. Inland, 5 points buy two IN; at the coast IN,
  // DD, IN uses up all 5. With 3 points one IN is bought and 1 point is left over.
  const Case cases[] = {
      {"inland: no Sea Only type", "[BRN_BUYPOINT_TYPES][IN][DD]\n", MapLoc(1, 1), 5, {{BasicId("IN"), 2}}},
      {"coastal site", "[BRN_BUYPOINT_TYPES][IN][DD]\n", MapLoc(6, 1), 5, {{BasicId("DD"), 1}, {BasicId("IN"), 2}}},
      {"empty rotation", "", MapLoc(1, 1), 5, {}},
      {"budget too small", "[BRN_BUYPOINT_TYPES][IN]\n", MapLoc(1, 1), 1, {}},
      // A type that costs nothing would be bought without end.
      {"free type", "[BRN_BUYPOINT_TYPES][FR][IN]\n", MapLoc(1, 1), 3, {{BasicId("IN"), 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command_log() = CommandLog{};
    auto state = make_state(1, 10, 6, 7);
    // The placement list holds IN, so this unit's square is the placement site. Column 7 is water,
    // which makes (6, 1) coastal and (1, 1) inland.
    state->m_units.push_back(own_unit(5, "IN", 1, c.placement_site));
    auto ai = make_ai(std::string("[BRN_UT_PLACEMENT][IN]\n") + c.rotation, std::move(state));
    ValueEvent budget(EVENT_BUY_POINTS, 1, c.budget);
    ai->DoBuypoints(&budget);
    // One purchase command goes out even when nothing can be bought; its list is then empty.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].type, CMD_BUY_UNITS);
    EXPECT_EQ(sent()[0].purchases, c.expected);
  }
}

TEST_F(TurnDriver, BuyPointsSkipTypesThePlayerMayNotBuy) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(5, "IN", 1, MapLoc(1, 1)));
  auto ai = make_ai(kScript, std::move(state));
  // IN is excluded, and the only site is inland, which rules out DD as well, so even 10 points buy
  // nothing.
  ai->m_excluded_types.push_back(BasicId("IN"));
  ValueEvent budget(EVENT_BUY_POINTS, 1, 10);
  ai->DoBuypoints(&budget);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_TRUE(sent()[0].purchases.empty());
}

TEST_F(TurnDriver, PlacementTriesSitesUntilOneIsAcceptedElseDeclines) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(5, "IN", 1, MapLoc(1, 1)));
  state->m_units.push_back(own_unit(6, "IN", 1, MapLoc(2, 3)));
  state->m_units.push_back(own_unit(7, "TR", 1, MapLoc(4, 4)));  // not a placement type
  auto ai = make_ai(kScript, std::move(state));

  PlacementEvent land(1, {BasicId("IN"), BasicId("DD")}, false);
  // The first command is refused with 20 and the second accepted with 0, so a second site is tried
  // and no decline follows.
  command_log().answers = {20, 0};
  ai->DoPlacement(&land);
  ASSERT_EQ(sent().size(), 2u);
  for (const SentCommand& c : sent()) {
    EXPECT_EQ(c.type, CMD_PLACE_UNIT);
    EXPECT_TRUE(c.flag);
    EXPECT_EQ(c.unit_type, BasicId("IN"));
    // Either site may come first; what counts is that the second try uses the other one.
    EXPECT_TRUE(c.loc == MapLoc(1, 1) || c.loc == MapLoc(2, 3));
  }
  EXPECT_NE(sent()[0].loc, sent()[1].loc);

  // Every site refused: one try each, then the decline.
  command_log() = CommandLog{};
  command_log().answers = {20, 20};
  ai->DoPlacement(&land);
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_FALSE(sent()[2].flag);
  EXPECT_EQ(sent()[2].loc, MapLoc(0, 0));

  // A Sea Only type needs a coastal site; an empty list has nothing to place.
  for (PlacementEvent* e : {new PlacementEvent(1, {BasicId("DD")}, false), new PlacementEvent(1, {}, false)}) {
    command_log() = CommandLog{};
    ai->DoPlacement(e);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].type, CMD_PLACE_UNIT);
    EXPECT_FALSE(sent()[0].flag);
    EXPECT_EQ(sent()[0].loc, MapLoc(0, 0));
    delete e;
  }
}

// At set-up a seat owns only its cities: they are where bought units go.
TEST_F(TurnDriver, PlacementAndBuyPointsUseTheSeatsCitiesAtSetUp) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(5, "CI", 1, MapLoc(1, 1)));
  state->m_units.push_back(own_unit(6, "CI", 1, MapLoc(6, 2)));  // next to the water
  // CI is not in this script's placement list, so the cities become sites by another rule than the
  // IN units in the tests above.
  auto ai = make_ai(kScript, std::move(state));

  ValueEvent budget(EVENT_BUY_POINTS, 1, 5);
  ai->DoBuypoints(&budget);
  ASSERT_EQ(sent().size(), 1u);
  // One coastal city is enough to let DD be bought, although the other city lies inland.
  EXPECT_EQ(sent()[0].purchases, (std::vector<UnitPurchase>{{BasicId("DD"), 1}, {BasicId("IN"), 2}}));

  command_log() = CommandLog{};
  command_log().answers = {0};
  PlacementEvent land(1, {BasicId("IN")}, false);
  ai->DoPlacement(&land);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_TRUE(sent()[0].flag);
  EXPECT_TRUE(sent()[0].loc == MapLoc(1, 1) || sent()[0].loc == MapLoc(6, 2));

  command_log() = CommandLog{};
  command_log().answers = {0};
  PlacementEvent sea(1, {BasicId("DD")}, false);
  ai->DoPlacement(&sea);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_TRUE(sent()[0].flag);
  // For a Sea Only type the choice is no longer open: of the two cities just this one touches the
  // water.
  EXPECT_EQ(sent()[0].loc, MapLoc(6, 2));
}

TEST_F(TurnDriver, PlacementWithoutSitesDeclinesAtOnce) {
  auto ai = make_ai(kScript);
  PlacementEvent e(1, {BasicId("IN")}, false);
  ai->DoPlacement(&e);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_FALSE(sent()[0].flag);
  EXPECT_EQ(sent()[0].unit_type, BasicId("IN"));
}

TEST_F(TurnDriver, SelectionTriesNearestNeutralCitiesWhileTheyAreTaken) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(5, "IN", 1, MapLoc(0, 0)));
  state->m_units.push_back(own_unit(6, "IN", 1, MapLoc(4, 0)));  // mean (2, 0)
  state->m_sightings.push_back(sighted_unit(20, "CI", -1, MapLoc(8, 0)));  // 6 away
  state->m_sightings.push_back(sighted_unit(21, "CI", -1, MapLoc(2, 5)));  // 5
  state->m_sightings.push_back(sighted_unit(22, "CI", -1, MapLoc(3, 0)));  // 1
  state->m_sightings.push_back(sighted_unit(23, "CI", 2, MapLoc(2, 1)));   // owned: no candidate
  // Distances count from the mean of the player's units, where (0 + 4) / 2 = 2. City 22 comes
  // first at 1, then 21 at 5 and 20 at 6. City 23 is as near as 22 but belongs to player 2.
  auto ai = make_ai(kScript, std::move(state));

  // 84 is the answer for a city that is already taken and leads to the next candidate. 0 accepts
  // the second one, so the third is not tried.
  command_log().answers = {84, 0};
  ai->DoSelection(nullptr);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[0].loc, MapLoc(3, 0));
  EXPECT_EQ(sent()[1].loc, MapLoc(2, 5));
  EXPECT_TRUE(sent()[1].flag);

  // Any other refusal ends the tries.
  command_log() = CommandLog{};
  command_log().answers = {20};
  ai->DoSelection(nullptr);
  // There are two commands again, but the second is the decline: after 20 the remaining candidates
  // are not tried.
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[0].loc, MapLoc(3, 0));
  EXPECT_FALSE(sent()[1].flag);
  EXPECT_EQ(sent()[1].loc, MapLoc(0, 0));
}

TEST_F(TurnDriver, SelectionWithoutCandidatesDeclines) {
  auto ai = make_ai(kScript);
  ai->DoSelection(nullptr);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].type, CMD_SELECT_CITY);
  EXPECT_FALSE(sent()[0].flag);
}

TEST_F(TurnDriver, NewSatellitesAlternateWhileSquaresAreUnknown) {
  auto state = make_state(1, 10, 6, 7);
  state->m_terrain[0][0] = kUnknown;
  auto ai = make_ai(kScript, std::move(state));
  ASSERT_GT(ai->m_unexplored, 0);
  // While a square is unknown, the tasks start with 24 and switch with each new satellite. On the
  // fully known map further down they stay at 24.
  std::vector<int32_t> tasks;
  for (int id = 30; id < 34; ++id) {
    NewUnitEvent e(1, own_unit(id, "SA", 1, MapLoc(1, 1)), NEW_UNIT_PRODUCED, 5, 1);
    ai->SetGameEvent(&e);
    tasks.push_back(ai->own_unit(id)->m_task);
  }
  EXPECT_EQ(tasks, (std::vector<int32_t>{24, 23, 24, 23}));

  auto known = make_ai(kScript);
  ASSERT_EQ(known->m_unexplored, 0);
  for (int id = 30; id < 33; ++id) {
    NewUnitEvent e(1, own_unit(id, "SA", 1, MapLoc(1, 1)), NEW_UNIT_PRODUCED, 5, 1);
    known->SetGameEvent(&e);
    EXPECT_EQ(known->own_unit(id)->m_task, 24);
  }
}

TEST_F(TurnDriver, LossesUndoTasksAndMarkMines) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(40, "SU", 1, MapLoc(8, 2)));
  state->m_units.push_back(own_unit(41, "IN", 1, MapLoc(3, 3)));
  auto ai = make_ai(kScript, std::move(state));
  AIUnit* sub = ai->own_unit(40);
  sub->m_task = 4;
  // Both counters start at 1 with one explorer filed, so the checks can tell which one a loss
  // lowers. The unit stands on water at (8, 2), and it is the sea counter that falls.
  ai->m_explorers[40] = sub;
  ai->m_sea_explorer_count = 1;
  ai->m_land_explorer_count = 1;

  UnitDeathEvent sunk(1, 40, 2, nullptr, 0);
  // The player removes the unit here, so sub must not be used after this call.
  ai->SetGameEvent(&sunk);
  EXPECT_EQ(ai->own_unit(40), nullptr);
  EXPECT_EQ(ai->m_sea_explorer_count, 0);
  EXPECT_EQ(ai->m_land_explorer_count, 1);
  EXPECT_TRUE(ai->m_explorers.empty());

  // The third argument 11 is what gets the unit's square marked as mined. The first loss passed 2,
  // and its square (8, 2) is absent from the set checked below.
  UnitDeathEvent mined(1, 41, 11, nullptr, -1);
  ai->SetGameEvent(&mined);
  EXPECT_EQ(ai->m_mined_squares, (std::set<int32_t>{MapLoc(3, 3).key()}));

  // A death of a unit the model does not hold marks nothing.
  UnitDeathEvent unknown(1, 99, 11, nullptr, -1);
  ai->SetGameEvent(&unknown);
  EXPECT_EQ(ai->m_mined_squares.size(), 1u);
}

// Removal can't go by the unit's task to find the containers that hold it, because a pointer left
// behind would outlive the unit. The engineer map, the koth squares and the mission's attackers
// must each let go of it.
TEST_F(TurnDriver, RemovedUnitLeavesEveryContainerWhateverItsTask) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(50, "IN", 1, MapLoc(2, 2)));
  state->m_sightings.push_back(sighted_unit(60, "CI", 2, MapLoc(4, 4)));
  auto ai = make_ai(kScript, std::move(state));
  AIUnit* unit = ai->own_unit(50);
  // Filed where its task does not say: the saved state of another build could do this.
  ai->m_engineers[50] = unit;
  ai->m_koth_squares[MapLoc(1, 1).key()] = unit;
  auto mission = std::make_unique<CaptureMission>(ai->sighting(60), -1);
  mission->m_attackers.push_back(unit);
  // The raw pointer is taken before the move. Moving the unique_ptr into the map leaves the
  // mission at the same address, so m stays valid until the mission is dropped.
  CaptureMission* m = mission.get();
  ai->m_enemy_missions.emplace(60, std::move(mission));

  UnitDeathEvent lost(1, 50, 1, nullptr, 2);
  ai->SetGameEvent(&lost);
  EXPECT_TRUE(ai->m_engineers.empty());
  EXPECT_EQ(ai->m_koth_squares.at(MapLoc(1, 1).key()), nullptr);
  EXPECT_TRUE(m->m_attackers.empty());
  EXPECT_GT(ai->PrepSavedData(), 0);  // walks every container

  // The target leaving the view drops its missions.
  SightingLostEvent gone(1, 60);
  ai->SetGameEvent(&gone);
  EXPECT_TRUE(ai->m_enemy_missions.empty());
  EXPECT_EQ(ai->m_missions_changed, 1);
}

TEST_F(TurnDriver, ASecondRecordUnderAHeldIdReplacesTheFirstEverywhere) {
  auto ai = make_ai("[BRN_UT_ENGINEER][TR]\n");
  // Both rounds use id 90, first at (1, 0) and then at (1, 1). The engineer entry must lead to the
  // second record, since that is the one the player now holds.
  for (int round = 0; round < 2; ++round) {
    NewUnitEvent e(1, own_unit(90, "TR", 1, MapLoc(1, round)), NEW_UNIT_PRODUCED, 5, 1);
    ai->SetGameEvent(&e);
  }
  ASSERT_EQ(ai->m_engineers.size(), 1u);
  EXPECT_EQ(ai->m_engineers.at(90), ai->own_unit(90));
  EXPECT_EQ(ai->own_unit(90)->m_loc, MapLoc(1, 1));
  SightingEvent seen(1, *sighted_unit(61, "CI", 2, MapLoc(4, 4)));
  ai->SetGameEvent(&seen);
  ai->own_unit(90)->m_stage_marks[61] = ThreatEntry{1, 1, ai->sighting(61)};
  ai->m_threatened_units[90] = ai->own_unit(90);
  // The same sighting again replaces record 61. The mark keeps its entry, but its sighting becomes
  // null and is not moved over to the new record.
  ai->SetGameEvent(&seen);
  EXPECT_EQ(ai->own_unit(90)->m_stage_marks.at(61).sighting, nullptr);
  EXPECT_GT(ai->PrepSavedData(), 0);
}

TEST_F(TurnDriver, CapturedNeutralCitiesMoveTheirMissionsOrDropThem) {
  auto state = make_state(1, 10, 6, 7);
  state->m_sightings.push_back(sighted_unit(60, "CI", -1, MapLoc(2, 2)));
  state->m_sightings.push_back(sighted_unit(61, "CI", -1, MapLoc(4, 4)));
  auto ai = make_ai(kScript, std::move(state));
  for (int target : {60, 61}) ai->m_neutral_missions.emplace(target, std::make_unique<CaptureMission>(ai->sighting(target), -1));
  TreatyEvent stack(EVENT_TREATY_ENTERED, 1, 0, 4, 0);  // player 0 is an ally
  ai->SetGameEvent(&stack);
  ASSERT_TRUE(ai->is_ally(0));

  UnitUpdateEvent by_enemy(1, 60);
  by_enemy.mark(UPDATE_OWNER);
  by_enemy.m_owner = 2;
  // The mission for 60 moves from the neutral to the enemy map and takes the new owner 2 along.
  // The one for 61, taken by an ally below, ends up in neither map.
  ai->SetGameEvent(&by_enemy);
  EXPECT_EQ(ai->sighting(60)->m_owner, 2);
  EXPECT_EQ(ai->m_neutral_missions.count(60), 0u);
  ASSERT_EQ(ai->m_enemy_missions.count(60), 1u);
  EXPECT_EQ(ai->m_enemy_missions.find(60)->second->m_target_owner, 2);
  EXPECT_EQ(ai->m_missions_changed, 1);

  UnitUpdateEvent by_ally(1, 61);
  by_ally.mark(UPDATE_OWNER);
  by_ally.m_owner = 0;
  ai->SetGameEvent(&by_ally);
  EXPECT_TRUE(ai->m_neutral_missions.empty());
  EXPECT_EQ(ai->m_enemy_missions.count(61), 0u);

  // From one player to another: the enemy mission follows, and goes with an ally.
  UnitUpdateEvent to_ally(1, 60);
  to_ally.mark(UPDATE_OWNER);
  to_ally.m_owner = 0;
  ai->SetGameEvent(&to_ally);
  EXPECT_TRUE(ai->m_enemy_missions.empty());
}

TEST_F(TurnDriver, SquareUpdatesGrowRegionsMarkMinesAndReleaseExplorers) {
  auto state = make_state(1, 10, 6, 7);
  // One unknown square within the land keeps the whole land mass incomplete, so there is still
  // something to explore.
  state->m_terrain[3][3] = kUnknown;
  state->m_units.push_back(own_unit(81, "IN", 1, MapLoc(2, 2)));
  auto ai = make_ai(kScript, std::move(state));
  ASSERT_EQ(ai->m_regions.land_mass_at(MapLoc(3, 3)), nullptr);
  ASSERT_FALSE(ai->m_regions.land_mass_at(MapLoc(2, 2))->is_complete());
  AIUnit* scout = ai->own_unit(81);
  scout->m_task = 4;
  scout->m_task_target = 7;
  ai->m_explorers[81] = scout;
  ai->m_land_explorer_count = 1;

  // Once (3, 3) is known it joins the land mass of (2, 2) and completes it. The scout is then
  // released: task 0, target -1, and out of both the explorer map and the counter.
  LocationUpdateEvent update(1);
  update.add_square(MapLoc(3, 3), kLand, false, 0, false, false, false);
  update.add_square(MapLoc(4, 2), kLand, false, 0, true, true, false);  // a known mine
  ai->SetGameEvent(&update);
  EXPECT_EQ(ai->m_unexplored, 0);
  EXPECT_EQ(ai->m_regions.land_mass_at(MapLoc(3, 3)), ai->m_regions.land_mass_at(MapLoc(2, 2)));
  EXPECT_TRUE(ai->m_regions.land_mass_at(MapLoc(2, 2))->is_complete());
  EXPECT_TRUE(ai->m_explorers.empty());
  EXPECT_EQ(scout->m_task, 0);
  EXPECT_EQ(scout->m_task_target, -1);
  EXPECT_EQ(ai->m_land_explorer_count, 0);
  EXPECT_EQ(ai->m_missions_changed, 1);
  EXPECT_EQ(ai->m_mined_squares, (std::set<int32_t>{MapLoc(4, 2).key()}));
}

TEST_F(TurnDriver, CitiesJoinTheProductionListAndSetTheHomeSquare) {
  auto state = make_state(1, 10, 6, 7);
  state->m_units.push_back(own_unit(80, "CI", 1, MapLoc(1, 1), "Alpha"));
  state->m_units.push_back(own_unit(81, "CI", 1, MapLoc(5, 5), "Beta"));
  state->m_units.push_back(own_unit(82, "CI", 1, MapLoc(3, 1), "Gamma"));
  auto ai = make_ai(kScript, std::move(state));
  ASSERT_EQ(ai->m_cities.size(), 3u);
  EXPECT_EQ(ai->own_unit(80)->m_task, 45);
  EXPECT_TRUE(ai->m_regions.m_land_masses_ready);
  EXPECT_NE(ai->own_unit(80)->m_land_mass, -1);
  // Mean (3, 2): Gamma is nearest.
  EXPECT_EQ(ai->m_home_square, MapLoc(3, 1));

  // A capital wins over the mean: Beta is the city farthest from (3, 2) and still becomes the home
  // square.
  ai->own_unit(81)->m_capital = true;
  ai->update_home_square();
  EXPECT_EQ(ai->m_home_square, MapLoc(5, 5));

  // A captured city is placed on its land mass at once.
  NewUnitEvent captured(1, own_unit(83, "CI", 1, MapLoc(6, 3), "Delta"), NEW_UNIT_CAPTURED, -1, 2);
  ai->SetGameEvent(&captured);
  EXPECT_EQ(ai->m_cities.size(), 4u);
  EXPECT_EQ(ai->own_unit(83)->m_coastal, 1);
  EXPECT_EQ(ai->own_unit(83)->m_land_mass, ai->own_unit(80)->m_land_mass);
}

TEST_F(TurnDriver, DebugLogIsWrittenOnlyWhenTheSettingsAskForIt) {
  testsupport::TempDir logs;
  {
    // A folder is set, but with debug_flag at -1 no file may appear in it. The same folder then
    // serves the second block, where the flag is 0.
    ai_library().debug_flag = -1;
    ai_library().debug_dir = logs.path();
    auto ai = make_ai(kScript);
    NewUnitEvent e(1, own_unit(30, "IN", 1, MapLoc(1, 1)), NEW_UNIT_PRODUCED, 5, 1);
    ai->SetGameEvent(&e);
  }
  EXPECT_TRUE(plat::list_directory(logs.path()).empty());

  std::string path;
  {
    ai_library().debug_flag = 0;
    auto ai = make_ai(kScript);
    NewUnitEvent e(1, own_unit(31, "IN", 1, MapLoc(1, 1), "Scout"), NEW_UNIT_PRODUCED, 5, 1);
    ai->SetGameEvent(&e);
    NewUnitEvent city(1, own_unit(32, "CI", 1, MapLoc(2, 2), "Harbour"), NEW_UNIT_CAPTURED, -1, 2);
    ai->SetGameEvent(&city);
    ai->ContYourTurn();  // the turn report closes the turn
    // The path is read while the player lives, because it is empty once the log is closed. Leaving
    // the block destroys the player, and the file then ends with its closing line.
    path = debug_log_path();
  }
  const auto files = plat::list_directory(logs.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(logs.file(files[0]), plat::resolve_path(path));
  EXPECT_EQ(files[0].rfind("ai_", 0), 0u);
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".txt");
  const std::string text = testsupport::read_file(logs.file(files[0]));
  EXPECT_EQ(text.rfind("FILE OPEN\n", 0), 0u);
  EXPECT_NE(text.find("[1 # 1](31) : Unit Added: Scout\n"), std::string::npos);
  EXPECT_NE(text.find("[1 # 1](32) : City Captured: Harbour\n"), std::string::npos);
  const auto report = text.find("PRODUCTION REPORT:\n");
  ASSERT_NE(report, std::string::npos);
  // The search starts at the report's heading, so the city's line must stand in the report and not
  // in an earlier entry.
  EXPECT_NE(text.find("Harbour : Nothing\n", report), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 12), "File Closed\n");
  EXPECT_EQ(debug_log_path(), "");
}

TEST_F(TurnDriver, RelativeDebugFolderLiesInThePerUserStateFolder) {
  testsupport::TempDir home;
  const char* old = std::getenv("XDG_STATE_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Later old is only
  // compared with null, to tell whether the variable existed.
  const std::string saved = old ? old : "";
  setenv("XDG_STATE_HOME", home.path().c_str(), 1);
  // The relative folder ends up below XDG_STATE_HOME, and the backslash in the setting becomes a
  // slash.
  EXPECT_EQ(debug_log_folder("ailogs\\run"), home.path() + "/Quorvale/ailogs/run");
  EXPECT_EQ(debug_log_folder(""), "");
  // A variable that did not exist is removed again, since one set to an empty string is not the
  // same as none.
  if (old)
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}
