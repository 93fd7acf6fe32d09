// The production manager: which city a request takes at which priority, what a
// city is told to make, what happens when a city completes a unit, and the
// end-of-turn stage (capitals, spare production, stalls, disbanding).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ai/debug_log.h"
#include "platform/core/files.h"
#include "tests/ai/ai_rest_fixture.h"

using namespace airest;

namespace {

// Commands are recorded and not carried out: a city keeps its old orders after a request until the
// test changes them with produce(). Priorities, however, are updated at once in
// m_producer_priority.
class ProductionManager : public AIRest {
 protected:
  // Cities 10 inland at (1, 1) and 11 on the coast at (6, 1), both "PX".
  std::unique_ptr<PluginAIPlayer> two_cities(const std::string& script = "") {
    auto ai = make_ai(script, {{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(6, 1)}});
    // The manager's own steps stay quiet unless a test opens them.
    ai->m_script.m_pm_extra_prod_tolerance = INT_MAX;
    // The switches point in opposite ways. Spare production is off at INT_MAX and on at INT_MIN,
    // while stall clearing (m_pm_prod_tolerance) and disbanding (m_pm_idle_tolerance) are off at
    // INT_MIN and on at INT_MAX.
    ai->m_script.m_pm_prod_tolerance = INT_MIN;
    ai->m_script.m_pm_idle_tolerance = INT_MIN;
    return ai;
  }
  // Puts a running order straight into the city, with no command recorded. The start turn matters
  // to the tests below: the turn is 1, so 0 means work begun earlier and 1 means work begun this
  // turn.
  static void produce(AIUnit& city, const char* type, int32_t start, int32_t turns_left) {
    city.m_orders.clear();
    city.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(type), start, turns_left,
                                                              INT_MAX, INT_MAX));
    city.m_cur_order = 0;
  }
  // The text describe() gives for one newly ordered production. An order being sent has -1 and -1
  // where produce() passes the start turn and the turns left.
  static std::string producing(const char* type) {
    return "29<" + std::to_string(BasicId(type).Value()) + " -1 -1 " + std::to_string(INT_MAX) + " " +
           std::to_string(INT_MAX) + ">";
  }
};

TEST_F(ProductionManager, PriorityRules) {
  struct Case {
    int32_t requested, held;
    bool may;
  };
  // A higher priority takes the city and a lower one does not: 4 over 2 passes, 2 over 4 fails. A
  // tie is refused at 2 but granted at 14 and 22. Priority 0 marks a free city.
  const Case cases[] = {{2, 0, true},   {2, 2, false},  {2, 14, false}, {2, 22, false}, {22, 22, true},
                        {22, 14, true}, {14, 14, true}, {4, 2, true},   {2, 4, false},  {15, 14, true}};
  for (const Case& c : cases)
    EXPECT_EQ(PluginAIPlayer::may_take_producer(c.requested, c.held), c.may) << c.requested << " on " << c.held;
}

TEST_F(ProductionManager, CitiesJoinFreeAndLeaveTheirPriorityBehind) {
  auto ai = two_cities();
  ASSERT_EQ(ai->m_cities.size(), 2u);
  EXPECT_EQ(ai->own_unit(10)->m_task, 45);
  EXPECT_EQ(ai->m_producer_priority, (std::map<int32_t, int32_t>{{10, 0}, {11, 0}}));
  EXPECT_EQ(ai->own_unit(11)->m_coastal, 1);
  // Leaving has to clear both the city list and the priority map, or a later request could still
  // weigh a city that is gone.
  ai->remove_city(*ai->own_unit(10));
  EXPECT_EQ(ai->m_cities.size(), 1u);
  // Uses count() because operator[] on a std::map would insert the missing entry.
  EXPECT_EQ(ai->m_producer_priority.count(10), 0u);
}

// The results tell three outcomes apart. 3 means a city took the type, 2 that no city open at this
// priority suits it, and 1 that no city gives way to the priority or that the type is ignored.
TEST_F(ProductionManager, RequestsTakeCitiesByPriority) {
  auto ai = two_cities();
  // Equal efficiency: the first city in id order.
  EXPECT_EQ(ai->request_production(BasicId("IN"), true, -1, MapLoc(), false, 5), 3);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS);
  EXPECT_EQ(recorded()[0].unit_id, 10);
  EXPECT_EQ(recorded()[0].cur_order, 0);
  EXPECT_EQ(describe(recorded()[0].orders), producing("IN"));
  // The raised priority is what shields city 10 from here on. A second request at 5 ties with it
  // and moves to city 11; a third finds both cities held at 5 and gets 1.
  EXPECT_EQ(ai->m_producer_priority[10], 5);

  // The same priority cannot take the city again: the other one goes.
  EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 5), 3);
  EXPECT_EQ(recorded().back().unit_id, 11);
  EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 5), 1);
  EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 2), 1);
  // 22 overrides everything.
  EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 22), 3);
  // Both cities are held at 5, so 22 may take either, and id order picks city 10. That is the
  // third and last command.
  EXPECT_EQ(ai->m_producer_priority[10], 22);
  EXPECT_EQ(recorded().size(), 3u);

  // None and unknown types are ignored.
  EXPECT_EQ(ai->request_production(BasicId(), true, -1, MapLoc(), false, 22), 1);
  EXPECT_EQ(ai->request_production(BasicId("ZZ"), true, -1, MapLoc(), false, 22), 1);
  EXPECT_EQ(recorded().size(), 3u);
}

TEST_F(ProductionManager, RequestsChooseAmongTheAcceptableCities) {
  // A Sea Only type never goes to an inland city, even the only one.
  {
    auto ai = make_ai("", {{10, "PX", MapLoc(1, 1)}});
    // The city is free, so priority is no obstacle; the refusal comes from the place, and the
    // result is 2 rather than 1.
    EXPECT_EQ(ai->request_production(BasicId("DD"), false, -1, MapLoc(), false, 2), 2);
    EXPECT_TRUE(recorded().empty());
  }
  // The coast city makes it.
  {
    auto ai = two_cities();
    EXPECT_EQ(ai->request_production(BasicId("DD"), false, -1, MapLoc(), false, 2), 3);
    EXPECT_EQ(recorded().back().unit_id, 11);
  }
  // A city that cannot make the type is not asked.
  {
    auto ai = make_ai("", {{10, "PY", MapLoc(1, 1)}});
    EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 2), 2);
    EXPECT_TRUE(recorded().empty());
  }
  // The more efficient city wins.
  {
    auto ai = two_cities();
    // With equal efficiency city 10 would win by id order, so raising city 11 to 120 is what turns
    // the choice.
    ai->own_unit(11)->m_prod_eff = 120;
    EXPECT_EQ(ai->request_production(BasicId("IN"), true, -1, MapLoc(), false, 2), 3);
    EXPECT_EQ(recorded().back().unit_id, 11);
  }
  // A region: only its cities are taken.
  {
    auto ai = two_cities();
    const LandMass* land = ai->m_regions.land_mass_at(MapLoc(1, 1));
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(ai->request_production(BasicId("IN"), true, land->id(), MapLoc(), false, 2), 3);
    EXPECT_EQ(recorded().back().unit_id, 10);
    EXPECT_EQ(ai->count_producing(BasicId("IN"), true, land->id(), 2), 0);  // the order is not applied here
    // No city lies in a region with this id, which counts as finding no suitable city, not as an
    // ignored request.
    EXPECT_EQ(ai->request_production(BasicId("IN"), true, 9999, MapLoc(), false, 2), 2);
  }
}

// Continuing counts as success (3) though nothing is sent: the city keeps its order and only its
// priority rises, here from 0 to 4.
TEST_F(ProductionManager, ACityAlreadyMakingTheTypeContinuesWithoutACommand) {
  auto ai = two_cities();
  produce(*ai->own_unit(11), "IN", 1, 3);
  ai->own_unit(11)->m_prod_eff = 50;  // continuation beats efficiency
  EXPECT_EQ(ai->request_production(BasicId("IN"), true, -1, MapLoc(), false, 4), 3);
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(ai->m_producer_priority[11], 4);
  EXPECT_EQ(ai->m_producer_priority[10], 0);
  // The last argument selects by the priority a city holds. City 11 now holds 4, so it is counted
  // when 4 is asked for and not when 0 is.
  EXPECT_EQ(ai->count_producing(BasicId("IN"), true, -1, 4), 1);
  EXPECT_EQ(ai->count_producing(BasicId("IN"), true, -1, 0), 0);
  EXPECT_EQ(ai->count_producing(BasicId("TR"), true, -1, 4), 0);

  // Among cities continuing the type, the one that made it last goes first.
  auto other = two_cities();
  produce(*other->own_unit(10), "IN", 1, 3);
  produce(*other->own_unit(11), "IN", 1, 3);
  // Without this both cities would be equal and id order would pick city 10.
  other->own_unit(11)->m_specialty = BasicId("IN");
  EXPECT_EQ(other->request_production(BasicId("IN"), true, -1, MapLoc(), false, 4), 3);
  EXPECT_EQ(other->m_producer_priority[11], 4);
  EXPECT_EQ(other->m_producer_priority[10], 0);
}

TEST_F(ProductionManager, WorkWorthFinishingIsNotTakenAway) {
  struct Case {
    const char* name;
    int32_t held, start, turns_left;
    int result;
  };
  // The script preserves TR work that needs fewer than 5 turns; the turn is 1.
  const Case cases[] = {
      {"held, started earlier, nearly done", 3, 0, 2, 2},
      {"free city", 0, 0, 4, 3},
      {"started this turn", 3, 1, 2, 3},
      {"far from done", 3, 0, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ai = make_ai("[BRN_PRESERVE_PROD][(TR)(5)]\n", {{10, "PX", MapLoc(1, 1)}});
    produce(*ai->own_unit(10), "TR", c.start, c.turns_left);
    // Held at 3 or 0 against a request at 4, so priority would let the request through in each
    // row, and a refusal can only come from the work itself.
    ai->m_producer_priority[10] = c.held;
    EXPECT_EQ(ai->request_production(BasicId("IN"), true, -1, MapLoc(), false, 4), c.result);
    EXPECT_EQ(recorded().size(), c.result == 3 ? 1u : 0u);
  }
}

TEST_F(ProductionManager, AUnitATurnOrTwoFromDoneIsFinishedFirst) {
  struct Case {
    const char* name;
    int32_t held, start, turns_left, priority;
    const char* type;
    int result;
  };
  // The turn is 1; nothing is preserved by the script.
  const Case cases[] = {
      {"free city, one turn left", 0, 0, 1, 4, "TR", 2},
      {"held city, two turns left", 3, 0, 2, 4, "TR", 2},
      {"three turns left", 0, 0, 3, 4, "TR", 3},
      {"started this turn", 0, 1, 1, 4, "TR", 3},
      {"priority 22 takes it anyway", 3, 0, 1, 22, "TR", 3},
      {"the same type continues", 0, 0, 1, 4, "IN", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ai = make_ai("", {{10, "PX", MapLoc(1, 1)}});
    produce(*ai->own_unit(10), "IN", c.start, c.turns_left);
    ai->m_producer_priority[10] = c.held;
    EXPECT_EQ(ai->request_production(BasicId(c.type), true, -1, MapLoc(), false, c.priority), c.result);
    // A result of 3 comes with a command unless the type is "IN", which the city already makes and
    // simply continues.
    EXPECT_EQ(recorded().size(), c.result == 3 && std::string(c.type) != "IN" ? 1u : 0u);
  }
  // With another city free, the request goes there instead.
  auto ai = two_cities();
  produce(*ai->own_unit(10), "IN", 0, 2);
  // At 150 city 10 would be the first choice, so the request reaching city 11 shows that
  // unfinished work rules a city out before efficiency is compared.
  ai->own_unit(10)->m_prod_eff = 150;
  EXPECT_EQ(ai->request_production(BasicId("TR"), true, -1, MapLoc(), false, 5), 3);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].unit_id, 11);
  EXPECT_EQ(ai->m_producer_priority[10], 0);
}

// The priority is stored as given, without asking may_take_producer, so it can also fall: 7 with
// the unchanged type, then 2 with the new one. A type of none is dropped before the priority is
// touched, which leaves 2 instead of 9.
TEST_F(ProductionManager, SetCityProductionSendsOnlyAChange) {
  auto ai = two_cities();
  produce(*ai->own_unit(10), "IN", 1, 3);
  ai->set_city_production(BasicId("IN"), *ai->own_unit(10), 7);
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(ai->m_producer_priority[10], 7);
  ai->set_city_production(BasicId("TR"), *ai->own_unit(10), 2);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(describe(recorded()[0].orders), producing("TR"));
  EXPECT_EQ(ai->m_producer_priority[10], 2);
  ai->set_city_production(BasicId(), *ai->own_unit(10), 9);
  EXPECT_EQ(ai->m_producer_priority[10], 2);
}

TEST_F(ProductionManager, FinishedProductionStopsWhatNobodyAskedFor) {
  auto ai = two_cities();
  // A free city: its production is cleared, even without any.
  ai->review_finished_production(10);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS);
  EXPECT_EQ(recorded()[0].unit_id, 10);
  // An empty order list has no current order, so the index sent with it is -1.
  EXPECT_EQ(recorded()[0].cur_order, -1);
  EXPECT_TRUE(recorded()[0].orders.empty());
  EXPECT_EQ(ai->m_producer_priority[10], 0);

  recorded().clear();
  struct Case {
    int32_t held;
    bool early_pending;
    int32_t after;
  };
  // A held city sends no command and is only set free, so its priority drops to 0. The exception
  // is 14, which stays while an early transport is pending; 22 is released even then.
  const Case cases[] = {{5, false, 0}, {14, false, 0}, {14, true, 14}, {22, true, 0}};
  for (const Case& c : cases) {
    ai->m_producer_priority[11] = c.held;
    ai->m_early_transport_pending = c.early_pending;
    ai->review_finished_production(11);
    EXPECT_EQ(ai->m_producer_priority[11], c.after) << c.held;
  }
  EXPECT_TRUE(recorded().empty());
  // A producer that is not a city is left alone.
  ai->review_finished_production(99);
  EXPECT_TRUE(recorded().empty());
  // The priority map must not gain an entry for a producer that is not a city.
  EXPECT_EQ(ai->m_producer_priority.count(99), 0u);
}

// The script's lists do nothing by themselves: each is used only when its victory rule is on. A
// city then gets the first type of its list that it can make, at priority 2.
TEST_F(ProductionManager, CapitalsAndImportantCitiesOnlyUnderTheirRules) {
  const std::string script = "[BRN_NEXT_CAP_PROD][DD][IN]\n[BRN_NEXT_IMP_PROD][TR]\n";
  struct Case {
    const char* name;
    bool capital_rule, important_rule;
    std::vector<int32_t> cities;
    std::vector<std::string> orders;
  };
  const Case cases[] = {
      {"both rules off", false, false, {}, {}},
      // The inland capital skips the Sea Only type; the important city is not a capital.
      {"capital rule", true, false, {10}, {producing("IN")}},
      {"both rules", true, true, {10, 11}, {producing("IN"), producing("TR")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Spare production, stalls and disbanding are closed by two_cities(), so the recorded commands
    // come from the capital and important-city steps alone.
    auto ai = two_cities(script);
    ai->own_unit(10)->m_capital = true;
    ai->own_unit(11)->m_important = true;
    ai->m_rules.m_def_cap_kill_vc = c.capital_rule;
    ai->m_rules.m_def_i_cities_vc = c.important_rule;
    EXPECT_EQ(ai->manage_production(), STAGE_DONE);
    // Must be an ASSERT: the loop below indexes recorded() by the expected count and would run
    // past its end.
    ASSERT_EQ(recorded().size(), c.cities.size());
    for (std::size_t i = 0; i < c.cities.size(); ++i) {
      EXPECT_EQ(recorded()[i].unit_id, c.cities[i]);
      EXPECT_EQ(describe(recorded()[i].orders), c.orders[i]);
      EXPECT_EQ(ai->m_producer_priority[c.cities[i]], 2);
    }
  }
}

// The commands follow the order of the type list, not of the city ids: DD comes first and needs
// the coast, so city 11 is served before city 10. The loop ends when no city is free, or when none
// of the types can be placed.
TEST_F(ProductionManager, SpareProductionFillsFreeCitiesAndEnds) {
  {
    auto ai = two_cities("[BRN_SPARE_TYPES][DD][IN]\n");
    ai->m_script.m_pm_extra_prod_tolerance = INT_MIN;
    ai->manage_production();
    // DD to the coast city, IN to the inland one; then no city is free.
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].unit_id, 11);
    EXPECT_EQ(describe(recorded()[0].orders), producing("DD"));
    EXPECT_EQ(recorded()[1].unit_id, 10);
    EXPECT_EQ(describe(recorded()[1].orders), producing("IN"));
  }
  // Spare types that no city can make end the loop too.
  {
    auto ai = two_cities("[BRN_SPARE_TYPES][SU][SA]\n");
    ai->m_script.m_pm_extra_prod_tolerance = INT_MIN;
    EXPECT_EQ(ai->manage_production(), STAGE_DONE);
    EXPECT_TRUE(recorded().empty());
  }
}

TEST_F(ProductionManager, StallsClearHaltedProductionOfFreeCities) {
  auto ai = make_ai("[BRN_UT_PROD_HALT][TR]\n",
                    {{10, "PX", MapLoc(1, 1)}, {11, "PX", MapLoc(2, 1)}, {12, "PX", MapLoc(3, 1)},
                     {13, "PX", MapLoc(4, 1)}});
  ai->m_script.m_pm_extra_prod_tolerance = INT_MAX;
  ai->m_script.m_pm_idle_tolerance = INT_MIN;
  ai->m_script.m_pm_prod_tolerance = INT_MAX;
  produce(*ai->own_unit(10), "TR", 0, 3);
  produce(*ai->own_unit(11), "TR", 0, 3);
  produce(*ai->own_unit(12), "IN", 0, 3);
  produce(*ai->own_unit(13), "TR", 0, 3);
  // Of the four cities, 10 is free and 13 is held at 4; both make the halted TR and are cleared,
  // and 13 falls back to 0. City 11 also makes TR but keeps it at priority 5, and city 12 makes
  // IN, which is not on the halt list.
  ai->m_producer_priority[11] = 5;
  ai->m_producer_priority[13] = 4;
  ai->manage_production();
  ASSERT_EQ(recorded().size(), 2u);
  EXPECT_EQ(recorded()[0].unit_id, 10);
  EXPECT_TRUE(recorded()[0].orders.empty());
  EXPECT_EQ(recorded()[1].unit_id, 13);
  EXPECT_EQ(ai->m_producer_priority[13], 0);
  EXPECT_EQ(ai->m_producer_priority[11], 5);
}

TEST_F(ProductionManager, DisbandingTakesIdleUnitsLongestIdleFirst) {
  auto ai = make_ai("[BRN_UT_UNIT_DISBAND][IN]\n", {{20, "IN", MapLoc(1, 1)},
                                                     {21, "IN", MapLoc(1, 2)},
                                                     {22, "IN", MapLoc(1, 3)},
                                                     {23, "TR", MapLoc(1, 4)},
                                                     {24, "IN", MapLoc(2, 4)}});
  ai->m_script.m_pm_extra_prod_tolerance = INT_MAX;
  ai->m_script.m_pm_prod_tolerance = INT_MIN;
  ai->m_script.m_pm_idle_tolerance = INT_MAX;
  // Task 0 is what makes a unit idle here, and m_task_turns says for how long.
  for (int32_t id : {20, 21, 22, 23, 24}) ai->own_unit(id)->m_task = 0;
  ai->own_unit(20)->m_task_turns = 1;
  ai->own_unit(21)->m_task_turns = 5;
  ai->own_unit(22)->m_task = 3;
  // Unit 24 has been idle longest, 9 turns, yet is spared because it carries cargo. Unit 22 is
  // busy with task 3, and 23 is a TR, which the script does not list. That leaves 21 with 5 turns
  // and then 20 with 1.
  ai->own_unit(24)->m_cargo.push_back(20);
  ai->own_unit(24)->m_task_turns = 9;
  ai->manage_production();
  std::vector<int32_t> disbanded;
  for (const Recorded& r : recorded()) {
    EXPECT_EQ(r.type, CMD_DISBAND);
    // The ids are joined across commands, so the check holds whether the units go in one command
    // or in several.
    disbanded.insert(disbanded.end(), r.ids.begin(), r.ids.end());
  }
  EXPECT_EQ(disbanded, (std::vector<int32_t>{21, 20}));
}

TEST_F(ProductionManager, EveryDecisionIsLoggedInItsOwnWords) {
  testsupport::TempDir logs;
  // The log settings are shared by the whole process and must be in place before the player is
  // made. They are put back after the block, with -1 turning logging off, so that later tests
  // write no files.
  ai_library().debug_flag = 0;
  ai_library().debug_dir = logs.path();
  {
    auto ai = make_ai("[BRN_UT_PROD_HALT][TR]\n", {{10, "PX", MapLoc(1, 1)}, {11, "PY", MapLoc(2, 1)}});
    ai->m_script.m_pm_extra_prod_tolerance = INT_MAX;
    ai->m_script.m_pm_idle_tolerance = INT_MIN;
    ai->m_script.m_pm_prod_tolerance = INT_MAX;
    ai->own_unit(10)->m_name = "Ashford";
    ai->own_unit(11)->m_name = "Brill";
    // Brill has no production yet, which the log writes as NP.
    ai->set_city_production(BasicId("IN"), *ai->own_unit(11), 0);
    // Start turn 0 and 3 turns left reappear in the log as TS: 0 / TC: 3.
    produce(*ai->own_unit(10), "TR", 0, 3);
    ai->set_city_production(BasicId("IN"), *ai->own_unit(10), 0);
    produce(*ai->own_unit(11), "IN", 1, 4);
    ai->request_production(BasicId("IN"), true, -1, MapLoc(), false, 3);
    // The request just before raised Brill to 3. It has to be free again, because a held city is
    // only released and its production is not cleared.
    ai->m_producer_priority[11] = 0;
    ai->review_finished_production(11);
    // Ashford still makes TR, as the recorded change to IN was not carried out. Setting 2 turns
    // left gives the stall line its own TC 2, apart from the earlier 3.
    produce(*ai->own_unit(10), "TR", 0, 2);
    ai->manage_production();
  }
  ai_library().debug_flag = -1;
  ai_library().debug_dir.clear();
  const auto files = plat::list_directory(logs.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = testsupport::read_file(logs.file(files[0]));
  // Matched character by character, spacing and spelling included, so a reworded message makes
  // this fail. The logs end up in one file, complete because the player was destroyed before it is
  // read.
  for (const char* line : {
           "[1 # 1]Production Changed from NP for Brill changed IN \n",
           "[1 # 1]Production Changed for Ashford changed from TR to IN (TS: 0 / TC: 3)\n",
           "[1 # 1]Production Contiuation of IN ordered for Brill\n",
           "[1 # 1]Post-Production Changed for Brill changed from IN to NP (TS: 1 / TC: 4)\n",
           "[ 1 # 1]Production Stall (cleared) for Ashford - was producing TR [TS: 0  TC 2]\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(ProductionManager, TheProductionStageRunsInTheTurn) {
  auto ai = two_cities("[BRN_SPARE_TYPES][IN]\n");
  ai->m_script.m_pm_extra_prod_tolerance = INT_MIN;
  ai->run_pipeline();
  ASSERT_FALSE(recorded().empty());
  // Looks at the first command only, since the check is that production is reached from the whole
  // turn, not what other stages may send after it.
  EXPECT_EQ(describe(recorded()[0].orders), producing("IN"));
}

}  // namespace
