/*
 * Checks the AI's script type lists, its rotating production queues, the numeric script queries
 * and the text of the turn report. Settings are either read from script text through a temporary
 * file or set field by field, and the query functions are then called on them. Some queries change
 * what they read: taking a type from a rotation reorders the deque, so consecutive calls depend on
 * each other. The report tests fill a TurnReport, pass it to the writer together with a sink, and
 * compare the pieces of text the sink collected.
 */
#include "ai/type_lists.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "Source/unit_order.h"
#include "ai/ai_script.h"
#include "tests/ai/ai_parts_fixture.h"

namespace {

using ai_test::World;

std::vector<BasicId> ids(std::initializer_list<const char*> texts) {
  std::vector<BasicId> out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

std::deque<BasicId> rotation(std::initializer_list<const char*> texts) {
  std::deque<BasicId> out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

// The ASSERT inside needs a function returning void, and it leaves this helper alone: if no
// temporary file can be opened, the calling test goes on with unfilled settings.
void read_script(const std::string& text, AIScriptSettings& settings, const UnitDB* units) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  // Writing leaves the position at the end of the file, and a stream must be repositioned between
  // writing and reading, so without this the reader would not see the script.
  std::rewind(file);
  read_ai_script_file(file, settings, units, nullptr);
  std::fclose(file);
}

TEST(TypeLists, EachListIsFilledByTheKeywordOfItsName) {
  World world;
  EXPECT_STREQ(type_list_name(TL_AIR_EXPLORE), "AIR_EXPLORE");
  EXPECT_STREQ(type_list_name(TL_SUB_DEEP), "SUB_DEEP");
  EXPECT_STREQ(type_list_name(TL_PLACEMENT), "PLACEMENT");
  EXPECT_EQ(type_list_name(TYPE_LIST_COUNT), nullptr);
  EXPECT_EQ(type_list_name(-1), nullptr);
  // The lookup is case sensitive: the lower-case form of a valid name gives -1.
  EXPECT_EQ(type_list_by_name("placement"), -1);
  // List n gets n + 1 entries, so every keyword lands in its own list.
  std::string script;
  for (int n = 0; n < TYPE_LIST_COUNT; ++n) {
    EXPECT_EQ(type_list_by_name(type_list_name(n)), n);
    script += std::string("[BRN_UT_") + type_list_name(n) + "]";
    // The same type is repeated, so the sizes match only if the reader keeps duplicates: list 0
    // gets one IN, list 2 gets three.
    for (int k = 0; k <= n; ++k) script += "[IN]";
    script += "\n";
  }
  AIScriptSettings settings;
  read_script(script, settings, &world.units);
  for (int n = 0; n < TYPE_LIST_COUNT; ++n)
    EXPECT_EQ(settings.m_type_lists[static_cast<size_t>(n)].size(), static_cast<size_t>(n + 1)) << n;
}

TEST(TypeLists, GetTypeListCopiesInScriptOrderAndLeavesOtherNumbersAlone) {
  AIScriptSettings settings;
  settings.m_type_lists[TL_PORTS] = ids({"PT", "IN", "PT"});
  // The out list starts with an entry to show that the copy replaces the contents instead of
  // appending to them.
  std::vector<BasicId> out = ids({"AR"});
  EXPECT_TRUE(get_type_list(settings, TL_PORTS, out));
  EXPECT_EQ(out, ids({"PT", "IN", "PT"}));
  // A script without the placement list.
  EXPECT_FALSE(get_type_list(settings, TL_PLACEMENT, out));
  EXPECT_TRUE(out.empty());
  // Outside 0 .. 51 the out list is kept and answers for itself.
  out = ids({"AR"});
  EXPECT_TRUE(get_type_list(settings, TYPE_LIST_COUNT, out));
  EXPECT_EQ(out, ids({"AR"}));
  // With an invalid number the result just tells whether the out list holds anything: true above
  // with AR in it, false once it is empty.
  out.clear();
  EXPECT_FALSE(get_type_list(settings, -3, out));
}

// The first acceptable type is returned and moved to the back, while skipped types keep their
// places. From PB, IN, AR with sea-only types refused, PB is passed over, IN is returned and the
// deque becomes PB, AR, IN. When nothing is acceptable, the answer is a default BasicId and the
// order does not change.
TEST(TypeLists, RotationsTurnAndSkipSeaOnlyTypesWhenAsked) {
  World world;
  struct Case {
    std::deque<BasicId> before;
    // True accepts the front type whatever it is; false passes over Sea Only types.
    bool any;
    const char* answer;  // null: none
    std::deque<BasicId> after;
  };
  const Case cases[] = {
      {{}, true, nullptr, {}},
      {{}, false, nullptr, {}},
      {rotation({"PB", "IN", "AR"}), true, "PB", rotation({"IN", "AR", "PB"})},
      {rotation({"PB", "IN", "AR"}), false, "IN", rotation({"PB", "AR", "IN"})},
      {rotation({"PB", "DD"}), false, nullptr, rotation({"PB", "DD"})},
      {rotation({"PB", "DD"}), true, "PB", rotation({"DD", "PB"})},
      {rotation({"DD", "ZZ"}), false, "ZZ", rotation({"DD", "ZZ"})},  // unknown types are not Sea Only
  };
  for (const Case& c : cases) {
    std::deque<BasicId> r = c.before;
    const BasicId got = next_from_rotation(r, c.any, &world.units);
    EXPECT_EQ(got, c.answer ? BasicId(c.answer) : BasicId());
    EXPECT_EQ(r, c.after);
  }
  AIScriptSettings settings;
  settings.m_spare_types = rotation({"PB", "IN"});
  settings.m_next_cap_prod = rotation({"DD", "BB"});
  settings.m_next_imp_prod = rotation({"AR"});
  settings.m_buypoint_types = rotation({"PB", "IN"});
  EXPECT_EQ(next_spare_type(settings, false, &world.units), BasicId("IN"));
  EXPECT_EQ(next_cap_prod(settings, false, &world.units), BasicId());
  EXPECT_EQ(settings.m_next_cap_prod, rotation({"DD", "BB"}));
  EXPECT_EQ(next_imp_prod(settings, false, &world.units), BasicId("AR"));
  // This query has no flag and accepts sea-only types, so PB comes first. The second call gives IN
  // because the first one moved PB to the back.
  EXPECT_EQ(next_buypoint_type(settings, &world.units), BasicId("PB"));
  EXPECT_EQ(next_buypoint_type(settings, &world.units), BasicId("IN"));
}

TEST(TypeLists, MissionSizesFollowTheHeadroom) {
  AIScriptSettings s;
  s.m_num_enemy_cap_attackers = 2;
  s.m_num_neutral_attackers = 3;
  s.m_drain_limit = 10;
  // With the flag set, reaching m_drain_limit adds attackers to the scripted number. With a limit
  // of 10, an argument of 9 leaves 2, 10 gives 3 and 16 gives 5. With the flag off the result
  // stays 2 even at 16.
  EXPECT_EQ(enemy_attackers(s, true, 16), 5);
  EXPECT_EQ(enemy_attackers(s, false, 16), 2);
  EXPECT_EQ(enemy_attackers(s, true, 10), 3);
  EXPECT_EQ(enemy_attackers(s, true, 9), 2);
  EXPECT_EQ(neutral_attackers(s, true, 10), 4);
  EXPECT_EQ(neutral_attackers(s, true, 9), 3);
  EXPECT_EQ(neutral_attackers(s, false, 100), 3);
  // Extreme script values stay within the int range.
  s.m_drain_limit = INT_MIN;
  s.m_num_enemy_cap_attackers = INT_MAX;
  s.m_num_neutral_attackers = INT_MAX;
  // The distance from INT_MIN to INT_MAX does not fit in an int, nor does anything added to
  // INT_MAX, so the result has to stop at INT_MAX. In the neutral case even 0 minus INT_MIN would
  // overflow.
  EXPECT_EQ(enemy_attackers(s, true, INT_MAX), INT_MAX);
  EXPECT_EQ(neutral_attackers(s, true, 0), INT_MAX);

  // All eight values differ, so a query that reads a neighbouring field fails. True selects the
  // _max field and false the _reg field.
  s.m_neut_transports_max = 4;
  s.m_neut_transports_reg = 1;
  s.m_enemy_transports_max = 5;
  s.m_enemy_transports_reg = 2;
  s.m_num_offshore_supp_max = 6;
  s.m_num_offshore_supp_reg = 3;
  s.m_num_naval_supp_max = 7;
  s.m_num_naval_supp_reg = 0;
  EXPECT_EQ(neutral_transports(s, true), 4);
  EXPECT_EQ(neutral_transports(s, false), 1);
  EXPECT_EQ(enemy_transports(s, true), 5);
  EXPECT_EQ(enemy_transports(s, false), 2);
  EXPECT_EQ(offshore_support(s, true), 6);
  EXPECT_EQ(offshore_support(s, false), 3);
  EXPECT_EQ(naval_support(s, true), 7);
  EXPECT_EQ(naval_support(s, false), 0);
}

TEST(TypeLists, PerTypeValueQueries) {
  World world;
  AIScriptSettings s;
  s.m_evade_dist[BasicId("TR").Value()] = 3;
  s.m_needs_repair[BasicId("BB").Value()] = 8;
  s.m_preserve_prod[BasicId("CI").Value()] = 50;
  EXPECT_EQ(evade_distance(s, BasicId("TR")), 3);
  EXPECT_EQ(evade_distance(s, BasicId("IN")), 0);
  GameUnit* ship = world.add_unit(1, "BB", MapLoc(0, 0));
  // The threshold is exclusive: 7 hits are below 8 and call for repair, 8 do not. A type without
  // an entry never qualifies.
  ship->m_hits = 7;
  EXPECT_TRUE(needs_repair(s, *ship));
  ship->m_hits = 8;
  EXPECT_FALSE(needs_repair(s, *ship));
  EXPECT_FALSE(needs_repair(s, *world.add_unit(2, "IN", MapLoc(0, 0))));
  EXPECT_TRUE(preserve_production(s, BasicId("CI"), 49));
  EXPECT_FALSE(preserve_production(s, BasicId("CI"), 50));
  // A type without an entry counts as 0, and 0 is not below 0.
  EXPECT_FALSE(preserve_production(s, BasicId("IN"), 0));
}

TEST(TypeLists, ProductionAndSpawnQueries) {
  World world;
  EXPECT_TRUE(can_produce(world.units, BasicId("CI"), BasicId("IN")));
  EXPECT_TRUE(can_produce(world.units, BasicId("CI"), BasicId("TR")));
  EXPECT_FALSE(can_produce(world.units, BasicId("CI"), BasicId("AR")));
  EXPECT_FALSE(can_produce(world.units, BasicId("IN"), BasicId("IN")));
  EXPECT_FALSE(can_produce(world.units, BasicId("ZZ"), BasicId("IN")));
  // A producer whose flag is off produces nothing, whatever its list says.
  world.units.find_type(BasicId("CI"))->is_producer = false;
  EXPECT_FALSE(can_produce(world.units, BasicId("CI"), BasicId("IN")));

  world.model.m_ctf_spawns = {MapLoc(2, 3).key()};
  EXPECT_TRUE(is_ctf_spawn_square(world.model, MapLoc(2, 3)));
  // Swapped coordinates must not match, so the key has to keep x and y apart.
  EXPECT_FALSE(is_ctf_spawn_square(world.model, MapLoc(3, 2)));
}

// ---- the turn report ----

std::vector<std::string> logged(const std::function<void(const DebugLogSink&)>& write) {
  // Each call of the sink becomes one element, even if its text contains several line breaks. The
  // sink refers to this local vector, so it must not be kept after write returns.
  std::vector<std::string> lines;
  write([&](const std::string& text) { lines.push_back(text); });
  return lines;
}

TEST(TurnReport, APlayerWithNothingStillWritesTheFrame) {
  TurnReport report;
  report.turn = 3;
  report.player = 2;
  const auto lines = logged([&](const DebugLogSink& log) { write_turn_report(report, log); });
  // An ASSERT, because the lines below index into the vector.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "************************\n");
  EXPECT_EQ(lines[1],
            "Turn 3 \nPlayer # 2\n Cities: 0 \nINF: 0 \nTR: 0 \nFI: 0\nBO: 0 \nAR: 0\nLA: 0\nBB: 0\nCR: 0\nDD: "
            "0\nPB: 0\nHA: 0\nAT: 0\nAA: 0\n OTH: 0 \n Sightings: 0 \n Neutral Missions: 0 (0 active)\nEnemy "
            "Missions: 0 (0 active)\n");
  EXPECT_EQ(lines[2], "PRODUCTION REPORT:");
  EXPECT_EQ(lines[3], "************************");
}

TEST(TurnReport, CountsMissionsAndProductionLines) {
  World world;
  world.set_map({"#####", "#####"});
  world.model.m_turn = 12;
  world.add_unit(1, "CI", MapLoc(1, 1), 0, "Oxley");
  world.add_unit(2, "CI", MapLoc(2, 1), 0, "Brint");
  world.add_unit(3, "IN", MapLoc(2, 1));
  world.add_unit(4, "IN", MapLoc(2, 1));
  world.add_unit(5, "AA", MapLoc(2, 1));
  // SU has no column of its own in the report, so it is counted under other.
  world.add_unit(6, "SU", MapLoc(2, 1));
  // A sighting is counted apart from the units: the IN total below stays 2.
  world.add_sighting(7, "IN", MapLoc(3, 1), 1);
  GameUnit* oxley = world.model.find_unit(1);
  oxley->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("TR"), 4, 6, INT_MAX, INT_MAX));
  // Makes the order just added the current one. The second city gets no order and is reported as
  // Nothing.
  oxley->m_cur_order = 0;

  TurnReport report;
  count_report_units(world.model, report);
  EXPECT_EQ(report.turn, 12);
  EXPECT_EQ(report.player, 0);
  // The indexes follow the order of the labels in the printed summary: with Cities as 0 and INF as
  // 1, AA is 13.
  EXPECT_EQ(report.type_counts[0], 2);   // CI
  EXPECT_EQ(report.type_counts[1], 2);   // IN
  EXPECT_EQ(report.type_counts[13], 1);  // AA
  EXPECT_EQ(report.other, 1);
  EXPECT_EQ(report.sightings, 1);
  report.neutral_missions = 2;
  report.neutral_active = 1;
  MissionDescription mission;
  mission.target_name = "Dunmere";
  mission.target = MapLoc(7, 8);
  mission.losses = 2;
  mission.lists[0] = {{"Inf 1", MapLoc(1, 2)}};
  report.active_neutral.push_back(mission);
  report.production.push_back(city_production_line(*oxley, &world.units));
  report.production.push_back(city_production_line(*world.model.find_unit(2), &world.units));

  const auto lines = logged([&](const DebugLogSink& log) { write_turn_report(report, log); });
  // One star row, the summary, four pieces for the mission (rule, heading, one attacker, rule),
  // the production heading, two cities and the closing row make 10. Roles without units and the
  // unset staging area add nothing.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_NE(lines[1].find(" Cities: 2 \nINF: 2 \n"), std::string::npos);
  EXPECT_NE(lines[1].find("AA: 1\n OTH: 1 \n Sightings: 1 \n Neutral Missions: 2 (1 active)\n"), std::string::npos);
  EXPECT_EQ(lines[2], "--------------------------");
  EXPECT_EQ(lines[3], "Neutral Mission: Dunmere [ 7, 8 ] Losses: 2");
  EXPECT_EQ(lines[4], "Attacker: Inf 1 (1, 2)");
  EXPECT_EQ(lines[6], "PRODUCTION REPORT:");
  EXPECT_EQ(lines[7], "Oxley : TR ( TS: 4 TC: 6)");
  EXPECT_EQ(lines[8], "Brint : Nothing");
}

TEST(TurnReport, MissionDescriptionListsEveryRoleInOrder) {
  MissionDescription m;
  m.neutral = false;
  m.target_name = "Hask";
  m.target = MapLoc(3, 4);
  m.staging_area = MapLoc(1, 1);
  m.staging_tr_square = MapLoc(1, 2);
  m.landing_zone = MapLoc(2, 3);
  m.landing_tr_square = MapLoc(2, 4);
  // Fills the lists from last to first, so u0 lands in list 9 and u9 in list 0. The output must
  // therefore follow the list index, starting with u9 at (9, 10), not the order of filling.
  for (int i = 0; i < 10; ++i) m.lists[9 - i].push_back({"u" + std::to_string(i), MapLoc(i, i + 1)});
  const auto lines = logged([&](const DebugLogSink& log) { describe_mission(m, log); });
  const std::vector<std::string> expected = {
      "--------------------------",
      "Enemy Mission: Hask [ 3, 4 ] Losses: 0",
      "SA- [ 1, 1 ], SA-TR[ 1, 2 ], LZ- [ 2, 3 ], LZ-TR [ 2, 4 ]",
      "Attacker: u9 (9, 10)",
      "Attacker For TR: u8 (8, 9)",
      "Attacker For STG: u7 (7, 8)",
      "Att TR: u6 (6, 7)",
      "Stg TR: u5 (5, 6)",
      "Land Supp: u4 (4, 5)",
      "Land Supp TR: u3 (3, 4)",
      "Land Supp Stg: u2 (2, 3)",
      "Air Supp: u1 (1, 2)",
      "Sea Supp: u0 (0, 1)",
      "--------------------------",
  };
  EXPECT_EQ(lines, expected);
  // Without a staging area its line is left out.
  m.staging_area = MapLoc();
  // The landing zone is still set but shares that line, so it disappears too: 13 pieces remain of
  // 14.
  EXPECT_EQ(logged([&](const DebugLogSink& log) { describe_mission(m, log); }).size(), expected.size() - 1);
}

}  // namespace
