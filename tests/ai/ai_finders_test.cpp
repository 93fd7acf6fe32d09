// The unit finders and square choices of the computer player, the mission
// counts and the orderings its stages sort by.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_finders.h"
#include "tests/ai/ai_rest_fixture.h"

using namespace airest;

namespace {

// idle_units builds the group most of the search tests start from: three IN and one TR, of which
// only unit 21 is outside the land region.
class AIFinders : public AIRest {
 protected:
  // 20 and 22 on land, 21 at sea (outside the land mass), 23 a TR on land.
  std::unique_ptr<PluginAIPlayer> idle_units(const std::string& script = "") {
    auto ai = make_ai(script, {{20, "IN", MapLoc(1, 1)},
                               {21, "IN", MapLoc(8, 1)},
                               {22, "IN", MapLoc(5, 1)},
                               {23, "TR", MapLoc(2, 2)}});
    // The finders pass over a unit whose task is not 0, so this makes all four candidates whatever
    // task the first game event left them with.
    for (int32_t id : {20, 21, 22, 23}) ai->own_unit(id)->m_task = 0;
    return ai;
  }
};

TEST_F(AIFinders, FindFreeUnitByRegionNearnessAndStrictness) {
  auto ai = idle_units();
  const LandMass* land = ai->m_regions.land_mass_at(MapLoc(1, 1));
  ASSERT_NE(land, nullptr);
  // The region number is read from the live map, so the cases do not depend on how regions are
  // numbered.
  const int32_t L = land->id();
  struct Case {
    const char* name;
    const char* type;
    int32_t region;
    bool strict;
    MapLoc near;
    std::set<int32_t> skip;
    int32_t found;  // -1 none
    int code;
  };
  // Code 3 goes with a unit found and 2 with free units of which none qualifies. From (5,2), unit
  // 22 is 1 square away, 21 is 3 and 20 is 4, so the strict search gives 22 while the loose one
  // stops at 21.
  const Case cases[] = {
      {"anywhere: the first of the type", "IN", -1, false, MapLoc(), {}, 20, 3},
      {"in the region, no near square", "IN", L, false, MapLoc(), {}, 20, 3},
      // Not strict: the first unit outside the region is taken although a
      // nearer one inside was seen earlier.
      {"not strict takes the outsider at once", "IN", L, false, MapLoc(5, 2), {}, 21, 3},
      {"strict: the nearest inside", "IN", L, true, MapLoc(5, 2), {}, 22, 3},
      {"strict: on the near square", "IN", L, true, MapLoc(1, 1), {}, 20, 3},
      {"all of the type skipped", "IN", -1, false, MapLoc(), {20, 21, 22}, -1, 2},
      {"no unit of the type", "DD", -1, false, MapLoc(), {}, -1, 2},
      {"strict in an unknown region", "IN", 9999, true, MapLoc(), {}, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int code = 0;
    AIUnit* u = ai->find_free_unit(BasicId(c.type), true, c.region, c.strict, c.near, code, c.skip);
    EXPECT_EQ(u ? u->m_unit_id : -1, c.found);
    EXPECT_EQ(code, c.code);
  }

  // Busy units and units that need repair are no candidates at all.
  for (int32_t id : {20, 21, 22}) ai->own_unit(id)->m_task = 4;
  // The TR must be busy as well: one idle unit of another type would make the code 2 instead of 1.
  // The tasks 4 and 1 show that different non-zero tasks count as busy.
  ai->own_unit(23)->m_task = 1;
  int code = 0;
  EXPECT_EQ(ai->find_free_unit(BasicId("IN"), true, -1, false, MapLoc(), code, {}), nullptr);
  EXPECT_EQ(code, 1);
  // The limit of 20 is above the hits of every unit, and both types are named so that no candidate
  // is left.
  auto repair = idle_units("[BRN_NEEDS_REPAIR][(IN)(20)][(TR)(20)]\n");  // every unit has 10 hits
  EXPECT_EQ(repair->find_free_unit(BasicId("IN"), true, -1, false, MapLoc(), code, {}), nullptr);
  EXPECT_EQ(code, 1);
}

TEST_F(AIFinders, FindIdleCargoLooksInTheTransportsInOrder) {
  auto ai = idle_units();
  AIUnit* staging = ai->own_unit(23);
  AIUnit* attack = ai->own_unit(22);
  // Cargo 99 is no unit of this player, so the search has to step over it. As 21 is busy at first,
  // it goes on to the attack transport and finds 20 there.
  staging->m_cargo = {21, 99};
  attack->m_cargo = {20};
  ai->own_unit(21)->m_task = 7;
  CaptureMission mission(nullptr, -1);
  mission.m_att_tr.push_back(attack);
  mission.m_stg_tr.push_back(staging);
  EXPECT_EQ(ai->find_idle_cargo(mission, {BasicId("IN")}), ai->own_unit(20));
  ai->own_unit(21)->m_task = 0;
  EXPECT_EQ(ai->find_idle_cargo(mission, {BasicId("IN")}), ai->own_unit(21));  // staging transports first
  EXPECT_EQ(ai->find_idle_cargo(mission, {}), nullptr);
  EXPECT_EQ(ai->find_idle_cargo(mission, {BasicId("DD")}), nullptr);
}

TEST_F(AIFinders, EvadeDestinationStaysInTheUnitsRegionAndGoesFarthest) {
  // TR has no entry here, which is what keeps unit 22 in place in the first check.
  auto ai = make_ai("[BRN_EVADE_DIST][(IN)(2)][(DD)(2)]\n",
                    {{20, "IN", MapLoc(3, 3)}, {21, "DD", MapLoc(8, 3)}, {22, "TR", MapLoc(4, 4)}});
  // Without an evade distance the unit stays where it is.
  EXPECT_EQ(ai->evade_destination(*ai->own_unit(22), MapLoc(4, 3)), MapLoc(4, 4));
  for (int round = 0; round < 10; ++round) {
    const MapLoc land = ai->evade_destination(*ai->own_unit(20), MapLoc(1, 3));
    // From (3,3) two steps reach columns 1 to 5. Column 5 is 4 squares from the threat at (1,3) in
    // each row within reach, so x is fixed while y may vary.
    EXPECT_EQ(land.x, 5);
    EXPECT_LE(std::abs(land.y - 3), 2);
    // The Sea Only unit may not step onto the land of column 6, although
    // squares there lie as far from the threat.
    const MapLoc sea = ai->evade_destination(*ai->own_unit(21), MapLoc(8, 1));
    EXPECT_GE(sea.x, 7);
    // Two steps down from (8,3) reach row 5, the last row of the map and 4 squares from the threat
    // at (8,1).
    EXPECT_EQ(sea.y, 5);
  }
  // A huge distance from the script is no endless search.
  ai->m_script.m_evade_dist[BasicId("IN").Value()] = 2000000000;
  const MapLoc far = ai->evade_destination(*ai->own_unit(20), MapLoc(0, 0));
  EXPECT_TRUE(ai->on_map(far));
}

TEST_F(AIFinders, ApproachSquaresAndLandingZones) {
  auto ai = make_ai("");
  LandMass* land = ai->m_regions.land_mass_at(MapLoc(1, 1));
  LandMass* sea = ai->m_regions.sea_at(MapLoc(8, 1));
  ASSERT_NE(land, nullptr);
  ASSERT_NE(sea, nullptr);
  std::vector<MapLoc> squares;
  ai->collect_approach_squares(*land, *sea, squares);
  // Column 6 is the last land column beside the sea that starts at column 7, and the map has six
  // rows.
  ASSERT_EQ(squares.size(), 6u);  // the coast column
  for (MapLoc l : squares) EXPECT_EQ(l.x, 6);

  for (int round = 0; round < 10; ++round) {
    MapLoc zone(0, 0);
    ai->choose_landing_zone(*sea, *land, MapLoc(6, 0), zone, MapLoc(6, 5));
    EXPECT_EQ(zone.x, 6);
    MapLoc a, b;
    ai->choose_landing_pair(*sea, *land, MapLoc(6, 0), a, *land, b);
    EXPECT_EQ(a.x, 6);
    EXPECT_EQ(b.x, 6);
  }

  // Wasteland never counts; where only mined squares touch, they are marked for the engineers.
  ai->set_wasteland(MapLoc(6, 0));
  // Row 0 is wasteland and rows 1 to 5 are mined, so the whole coast column is now closed to a
  // landing.
  for (int y = 1; y < 6; ++y) ai->set_mine(MapLoc(6, y));
  squares.clear();
  ai->collect_approach_squares(*land, *sea, squares);
  EXPECT_TRUE(squares.empty());
  // Five and not six: the wasteland square is not put on the mined list.
  EXPECT_EQ(ai->m_mined_squares.size(), 5u);
  MapLoc zone(0, 0);
  ai->choose_landing_zone(*sea, *land, MapLoc(6, 0), zone, MapLoc(6, 5));
  // The zone went in as (0,0), so a failed choice overwrites it with none and leaves no stale
  // square behind.
  EXPECT_TRUE(zone.is_none());
}

TEST_F(AIFinders, MissionCountsAndOrderings) {
  auto ai = make_ai("", {{20, "IN", MapLoc(1, 1)}, {21, "DD", MapLoc(8, 1)}, {22, "TR", MapLoc(5, 5)},
                         {23, "DD", MapLoc(9, 5)}});
  ai->m_home_square = MapLoc(0, 0);
  AIUnit* in = ai->own_unit(20);
  AIUnit* dd = ai->own_unit(21);
  AIUnit* tr = ai->own_unit(22);
  AIUnit* dd2 = ai->own_unit(23);

  CaptureMission m(nullptr, 4);
  EXPECT_EQ(m.m_target_id, -1);
  EXPECT_TRUE(m.m_target_square.is_none());
  // The counts add up list lengths, not distinct units: attackers 1 + 2, land support 1,
  // transports 2 + 1 and air support 1 make 8, although unit 20 is in four lists. Of the three
  // transports the two DD count as sea transports and the TR does not.
  m.m_attackers = {in};
  m.m_attackers_for_tr = {in, in};
  m.m_land_supp_stg = {in};
  m.m_att_tr = {dd, tr};
  m.m_stg_tr = {dd2};
  m.m_air_supp = {in};
  EXPECT_EQ(m.attacker_count(), 3);
  EXPECT_EQ(m.land_support_count(), 1);
  EXPECT_EQ(m.transport_count(), 3);
  EXPECT_EQ(m.total_count(), 8);
  EXPECT_EQ(m.sea_transport_count(), 2);

  // Remaining transport travel.
  CaptureMission none(nullptr, -1), near(nullptr, -1), far(nullptr, -1), staged(nullptr, -1);
  // Travel is 1 for near, from (5,5) to (5,4), and 4 for far, from (1,1) to (1,5). Staged goes by
  // way of (5,3) to (5,2), which makes 3.
  near.m_att_tr = {tr};
  near.m_landing_zone = MapLoc(5, 4);
  far.m_att_tr = {in};
  far.m_landing_zone = MapLoc(1, 5);
  staged.m_stg_tr = {tr};
  staged.m_staging_area = MapLoc(5, 3);
  staged.m_landing_zone = MapLoc(5, 2);
  EXPECT_TRUE(ai->mission_less_travel(near, far));
  EXPECT_FALSE(ai->mission_less_travel(far, near));
  EXPECT_TRUE(ai->mission_less_travel(far, none));
  EXPECT_FALSE(ai->mission_less_travel(none, far));
  // A mission without transports sorts behind those with some and is not less than itself, as a
  // comparison used for sorting requires.
  EXPECT_FALSE(ai->mission_less_travel(none, none));
  EXPECT_TRUE(ai->mission_less_travel(near, staged));  // 1 against 2 + 1
  EXPECT_TRUE(ai->mission_less_travel(staged, far));   // 3 against 4

  near.m_target_square = MapLoc(1, 1);
  far.m_target_square = MapLoc(4, 4);
  // From home at (0,0) the targets lie 1 and 4 squares away.
  EXPECT_TRUE(ai->mission_nearer_home(near, far));
  EXPECT_FALSE(ai->mission_nearer_home(far, near));
  EXPECT_TRUE(ai->unit_nearer_home(*in, *tr));
  EXPECT_FALSE(ai->unit_nearer_home(*in, *in));

  in->m_task_turns = 1;
  tr->m_task_turns = 3;
  // The unit with more task turns comes first, here 3 before 1.
  EXPECT_TRUE(disband_before(*tr, *in));
  EXPECT_FALSE(disband_before(*in, *tr));
}

TEST_F(AIFinders, ListAndCitySquareRemovalTakeTheFirstMatchOnly) {
  auto ai = make_ai("", {{20, "IN", MapLoc(1, 1)}, {21, "IN", MapLoc(2, 1)}});
  AIUnit* a = ai->own_unit(20);
  AIUnit* b = ai->own_unit(21);
  AIUnitList list = {a, b, a};
  EXPECT_TRUE(remove_unit_from_list(list, a));
  // Only the leading copy of a goes; the later one and the order of the rest stay.
  EXPECT_EQ(list, (AIUnitList{b, a}));
  AIUnitList empty;
  EXPECT_FALSE(remove_unit_from_list(empty, a));

  LandMass region(true);
  region.m_city_squares = {MapLoc(1, 1), MapLoc(2, 2), MapLoc(1, 1)};
  remove_city_square(region, MapLoc(1, 1));
  EXPECT_EQ(region.m_city_squares, (std::vector<MapLoc>{MapLoc(2, 2), MapLoc(1, 1)}));
  // Removing a square that is not listed leaves the list as it is.
  remove_city_square(region, MapLoc(5, 5));
  EXPECT_EQ(region.m_city_squares.size(), 2u);
}

}  // namespace
