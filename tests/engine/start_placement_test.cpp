// Start placement: the unit placer's records taken into the engine, owners for
// the cities of a stored map, and one run through the built-in builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/world_builder_bridge.h"
#include "mapgen/builder_records.h"
#include "settings/mt_random.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

using enginetest::EngineFixture;
using enginetest::SeatSpec;

// Builds one placement record in the form take_builder_units() reads, on ground level with
// efficiency 100 and no specialty. The braces zero whatever is not set below, and the type is
// stored as the numeric value of its BasicId, so an unknown name such as "ZZ" still gives a valid
// record.
BuilderUnit record(const char* type, int32_t owner, int32_t x, int32_t y, bool capital = false,
                   bool important = false) {
  BuilderUnit r{};
  r.owner = owner;
  r.type = BasicId(type).Value();
  r.x = x;
  r.y = y;
  r.important = important ? 1 : 0;
  r.capital = capital ? 1 : 0;
  r.efficiency = 100;
  r.specialty = BasicId::kNone;
  r.reserved = -1;
  r.unit_id = -1;
  r.level = LEVEL_GROUND;
  return r;
}

class StartPlacement : public EngineFixture {
 protected:
  // Makes a fresh 10 x 10 engine with n seats; a closed index of 0 or more turns that seat into
  // SEAT_CLOSED. Tests call it again to start over with no units, so unit pointers taken before
  // the call must not be used after it.
  void seats(int n, int closed = -1) {
    std::vector<SeatSpec> seat_list(static_cast<std::size_t>(n));
    if (closed >= 0) seat_list[static_cast<std::size_t>(closed)].seat_type = SEAT_CLOSED;
    make_engine(seat_list, 10, 10);
    // The closed seat is marked in play as well, so what a test sees for it comes from its seat
    // type and not from this flag.
    m_engine->m_in_play.assign(static_cast<std::size_t>(n), 1);
  }
  // The rules sit in m_config, which is passed to the engine with each call. A test can therefore
  // change them after seats(), and they stay set through a second seats() until something resets
  // them.
  RulesRecord& rules() { return m_config.m_rules; }

  // Compares locations only, so cargo is found along with its carrier: a city holding one infantry
  // yields two units.
  std::vector<EngineUnit*> units_at(MapLoc loc) const {
    std::vector<EngineUnit*> out;
    for (const auto& [id, unit] : m_engine->m_units)
      if (unit->m_loc == loc) out.push_back(unit.get());
    return out;
  }
  // Records a failure unless exactly one unit is on the square, cargo included. The failure does
  // not end the test: with several units the first comes back, and null comes back only for an
  // empty square.
  EngineUnit* only_unit_at(MapLoc loc) const {
    std::vector<EngineUnit*> units = units_at(loc);
    EXPECT_EQ(units.size(), 1u) << loc.x << "," << loc.y;
    return units.empty() ? nullptr : units.front();
  }
  int capitals_of(int32_t owner) const {
    int n = 0;
    for (const auto& [id, unit] : m_engine->m_units)
      if (unit->m_capital && unit->m_owner == owner) ++n;
    return n;
  }
  // The engine's city type holds only this much.
  void city_capacity(int32_t capacity) {
    // This edits the type inside the current engine's own database, so it belongs after seats().
    // An infantry takes one place, so a capacity of 2 holds two of them.
    m_engine->m_unit_db.find_type(BasicId("CI"))->portage_capacity = capacity;
  }
};

// ---- the builder's unit records

TEST_F(StartPlacement, OwnersOutsideTheSeatsBecomeNobodyAndSquaresOffTheMapAreDropped) {
  // For a record that is not placed, owner and loc are fillers: the loop moves on before reading
  // them.
  struct Case {
    const char* what;
    BuilderUnit rec;
    bool placed;
    int32_t owner;
    MapLoc loc;
  };
  // Owner 4 is the first value past four seats and turns into -1, while owner 3 is kept.
  // Coordinates lose their upper 16 bits before the range test: 65536 + 4 becomes 4 and 65536 * 3
  // + 5 becomes 5, which is on the map. An x of -1 is off a map of width 10 whether it is read as
  // -1 or as 65535.
  const std::vector<Case> cases = {
      {"owner 7 of four seats", record("IN", 7, 2, 3), true, -1, MapLoc(2, 3)},
      {"owner -5", record("IN", -5, 2, 3), true, -1, MapLoc(2, 3)},
      {"owner 4 of four seats", record("IN", 4, 2, 3), true, -1, MapLoc(2, 3)},
      {"owner 3", record("IN", 3, 2, 3), true, 3, MapLoc(2, 3)},
      {"x = width", record("IN", 0, 10, 3), false, 0, kNoLoc},
      {"y = height", record("IN", 0, 3, 10), false, 0, kNoLoc},
      {"x = -1", record("IN", 0, -1, 3), false, 0, kNoLoc},
      {"only the low 16 bits count", record("IN", 1, 65536 + 4, 65536 * 3 + 5), true, 1, MapLoc(4, 5)},
      {"a type the database lacks", record("ZZ", 0, 2, 3), false, 0, kNoLoc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seats(4);
    // A dropped record is not an error: the result is 0 for the rows that place nothing too.
    EXPECT_EQ(m_engine->take_builder_units(m_config, {c.rec}), 0);
    if (!c.placed) {
      EXPECT_TRUE(m_engine->m_units.empty());
      continue;
    }
    // Has to be fatal, since the next line dereferences begin().
    ASSERT_EQ(m_engine->m_units.size(), 1u);
    const EngineUnit& unit = *m_engine->m_units.begin()->second;
    EXPECT_EQ(unit.m_owner, c.owner);
    EXPECT_EQ(unit.m_loc, c.loc);
    EXPECT_EQ(unit.m_level, LEVEL_GROUND);
    EXPECT_EQ(m_engine->ground_unit_at(c.loc), &unit);
    EXPECT_FALSE(unit.m_name.is_null());
  }
}

// Both records ask for a changed efficiency and a specialty. The city takes them as current and as
// starting values; the infantry produces nothing, so its 12 and "AR" are ignored and it stays at
// 100 with no specialty.
TEST_F(StartPlacement, ProducersTakeTheRecordsEfficiencyAndSpecialty) {
  seats(2);
  BuilderUnit city = record("CI", 0, 1, 1);
  city.efficiency = 73;
  city.specialty = BasicId("AR").Value();
  BuilderUnit infantry = record("IN", 0, 4, 4);
  infantry.efficiency = 12;
  infantry.specialty = BasicId("AR").Value();
  ASSERT_EQ(m_engine->take_builder_units(m_config, {city, infantry}), 0);
  EngineUnit* c = only_unit_at(MapLoc(1, 1));
  EXPECT_EQ(c->m_prod_eff, 73);
  EXPECT_EQ(c->m_start_prod_eff, 73);
  EXPECT_EQ(c->m_specialty, BasicId("AR"));
  EXPECT_EQ(c->m_start_specialty, BasicId("AR"));
  EngineUnit* in = only_unit_at(MapLoc(4, 4));
  EXPECT_EQ(in->m_prod_eff, 100);
  EXPECT_TRUE(in->m_specialty.IsNone());
}

TEST_F(StartPlacement, TheFirstClaimOnASeatsCapitalWins) {
  seats(2);
  // With this rule the call also checks that the seats have capitals. It returns 0 here because
  // seat 0 is served by its first city and seat 1 by its only one.
  rules().m_def_cap_kill_vc = true;
  ASSERT_EQ(m_engine->take_builder_units(m_config, {record("CI", 0, 1, 1, true), record("CI", 0, 3, 3, true),
                                                    record("CI", 1, 5, 5, true)}),
            0);
  EngineUnit* first = only_unit_at(MapLoc(1, 1));
  EngineUnit* second = only_unit_at(MapLoc(3, 3));
  EXPECT_TRUE(first->m_capital);
  EXPECT_EQ(first->m_capital_of, 0);
  // Losing the claim costs the second city just the capital flag; it is still placed and still
  // belongs to seat 0.
  EXPECT_FALSE(second->m_capital);
  EXPECT_EQ(second->m_capital_of, -1);
  EXPECT_EQ(second->m_owner, 0);
  EXPECT_EQ(capitals_of(1), 1);
}

TEST_F(StartPlacement, AClosedSeatNeverGetsACapitalAndNeverMissesOne) {
  seats(3, 2);
  rules().m_def_cap_bomb_vc = true;
  // Without a record for the closed seat the capitals are complete.
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("CI", 0, 1, 1, true), record("CI", 1, 3, 3, true)}), 0);
  // The first call has already filled (1, 1) and (3, 3), so the second set of records needs a new
  // engine.
  seats(3, 2);
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("CI", 0, 1, 1, true), record("CI", 1, 3, 3, true),
                                                    record("CI", 2, 5, 5, true)}),
            0);
  // The closed seat's city is placed like the others, but its capital flag is dropped without
  // turning the result into an error.
  EngineUnit* closed_city = only_unit_at(MapLoc(5, 5));
  EXPECT_FALSE(closed_city->m_capital);
  EXPECT_EQ(capitals_of(2), 0);
}

// Pairs of records share a square, and their order matters: the later unit boards the earlier one,
// or takes it aboard, or is discarded. Eight records leave six units: two each on the first two
// squares and one each on the last two.
TEST_F(StartPlacement, TwoUnitsOnOneSquareShareItOnlyWhenOneCarriesTheOther) {
  seats(2);
  ASSERT_EQ(m_engine->take_builder_units(m_config,
                                         {
                                             record("CI", 0, 1, 1), record("IN", 0, 1, 1),  // boards the city
                                             record("IN", 0, 3, 3), record("CI", 0, 3, 3),  // the city takes it on
                                             record("CI", 0, 5, 5), record("CI", 1, 5, 5),  // neither: later goes
                                             record("CI", 0, 7, 7), record("IN", 1, 7, 7),  // foreign: later goes
                                         }),
            0);
  // Gives the unit standing on the square itself. On the shared squares that must be the city,
  // whichever of the two records came first.
  auto city_at = [&](MapLoc loc) { return m_engine->ground_unit_at(loc); };

  std::vector<EngineUnit*> boarded = units_at(MapLoc(1, 1));
  ASSERT_EQ(boarded.size(), 2u);
  EXPECT_EQ(city_at(MapLoc(1, 1))->m_type, BasicId("CI"));
  ASSERT_EQ(city_at(MapLoc(1, 1))->m_cargo.size(), 1u);
  EXPECT_EQ(city_at(MapLoc(1, 1))->m_cargo[0]->m_type, BasicId("IN"));

  std::vector<EngineUnit*> taken = units_at(MapLoc(3, 3));
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(city_at(MapLoc(3, 3))->m_type, BasicId("CI"));
  ASSERT_EQ(city_at(MapLoc(3, 3))->m_cargo.size(), 1u);
  EXPECT_EQ(city_at(MapLoc(3, 3))->m_cargo[0]->m_my_host, city_at(MapLoc(3, 3)));

  // The type alone could not tell the two cities apart; owner 0 shows that the earlier record
  // stayed.
  EXPECT_EQ(only_unit_at(MapLoc(5, 5))->m_owner, 0);
  EXPECT_EQ(only_unit_at(MapLoc(7, 7))->m_type, BasicId("CI"));
  EXPECT_EQ(m_engine->m_units.size(), 6u);
}

// A capital or important city that is discarded on its square serves nobody.
TEST_F(StartPlacement, ADiscardedCapitalOrImportantCityDoesNotCount) {
  // The infantry of seat 1 holds (2, 2), so seat 0's city can neither board it nor take it aboard
  // and is discarded. Its claim must go with it, which leaves seat 0 without a capital.
  seats(2);
  rules().m_def_cap_kill_vc = true;
  // The seat-0 capital lands on a seat-1 unit and is discarded.
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("IN", 1, 2, 2), record("CI", 0, 2, 2, true),
                                                    record("CI", 1, 4, 4, true)}),
            GE::START_NO_CAPITALS);
  seats(2);
  // A later claim then makes the capital.
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("IN", 1, 2, 2), record("CI", 0, 2, 2, true),
                                                    record("CI", 1, 4, 4, true), record("CI", 0, 6, 6, true)}),
            0);
  // Had the discarded city used up seat 0's claim, this one would have come second and stayed an
  // ordinary city.
  EXPECT_TRUE(only_unit_at(MapLoc(6, 6))->m_capital);

  seats(2);
  // The rules outlive seats(), so the capital rule is switched off by hand to leave the
  // important-city check on its own.
  rules().m_def_cap_kill_vc = false;
  rules().m_def_i_cities_vc = true;
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("CI", 1, 2, 2), record("CI", 0, 2, 2, false, true)}),
            GE::START_NO_IMPORTANT_CITIES);
}

TEST_F(StartPlacement, MissingImportantCitiesAndCapitalsAreReported) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one switches on just the rules its row is about.
    void (*rule)(RulesRecord&);
    std::vector<BuilderUnit> records;
    int32_t result;
  };
  const auto capital_pair = std::vector<BuilderUnit>{record("CI", 0, 1, 1, true), record("CI", 1, 3, 3, true)};
  // Seat 1 owns a city here but has no capital, and neither city is important. The list therefore
  // fails both checks, and the result shows which rule was applied.
  const auto one_capital = std::vector<BuilderUnit>{record("CI", 0, 1, 1, true), record("CI", 1, 3, 3)};
  // Each row pairs rules with records and the expected result. In "capital owned by nobody" owner
  // 9 lies outside the two seats and becomes -1, so that capital serves no seat and seat 1 goes
  // without.
  const std::vector<Case> cases = {
      {"important on, none", [](RulesRecord& r) { r.m_def_i_cities_vc = true; }, capital_pair,
       GE::START_NO_IMPORTANT_CITIES},
      {"important flag on a unit that is no city", [](RulesRecord& r) { r.m_def_i_cities_vc = true; },
       {record("IN", 0, 1, 1, false, true)}, GE::START_NO_IMPORTANT_CITIES},
      {"important on, one placed", [](RulesRecord& r) { r.m_def_i_cities_vc = true; },
       {record("CI", 0, 1, 1, false, true)}, 0},
      {"important before capitals",
       [](RulesRecord& r) {
         // The records break both rules at once, so the single code returned shows that important
         // cities are checked before capitals.
         r.m_def_i_cities_vc = true;
         r.m_def_cap_kill_vc = true;
       },
       one_capital, GE::START_NO_IMPORTANT_CITIES},
      {"capital kill", [](RulesRecord& r) { r.m_def_cap_kill_vc = true; }, one_capital, GE::START_NO_CAPITALS},
      {"capital bomb", [](RulesRecord& r) { r.m_def_cap_bomb_vc = true; }, one_capital, GE::START_NO_CAPITALS},
      {"capture the flag", [](RulesRecord& r) { r.m_def_ctf_vc = true; }, one_capital, GE::START_NO_CAPITALS},
      {"regicide", [](RulesRecord& r) { r.m_def_regi_vc = true; }, one_capital, GE::START_NO_CAPITALS},
      {"capital owned by nobody",
       [](RulesRecord& r) { r.m_def_cap_kill_vc = true; },
       {record("CI", 0, 1, 1, true), record("CI", 9, 3, 3, true)}, GE::START_NO_CAPITALS},
      {"every seat served", [](RulesRecord& r) { r.m_def_cap_kill_vc = true; }, capital_pair, 0},
      {"no rule needs capitals", [](RulesRecord&) {}, one_capital, 0},
      {"cities chosen later",
       [](RulesRecord& r) {
         r.m_def_cap_kill_vc = true;
         // With selection process 3 the seats pick their cities later, so a missing capital is no
         // error yet even though the rule is on.
         r.m_def_city_sel_process = 3;
       },
       one_capital, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each row from default rules; otherwise the switches of earlier rows would pile up and
    // change later results.
    rules() = RulesRecord();
    c.rule(rules());
    seats(2);
    EXPECT_EQ(m_engine->take_builder_units(m_config, c.records), c.result);
  }
}

TEST_F(StartPlacement, RegicideUnitsFillTheCapitalsAndTheOneThatDoesNotFitStaysOutside) {
  seats(2);
  city_capacity(2);
  rules().m_def_regi_vc = true;
  rules().m_def_regi_vc_id = BasicId("IN");
  // Three units for a capital that holds two: two go aboard and the third is left on the square.
  // That makes four units there, counting the capital, and the misfit is reported.
  rules().m_def_regi_vc_num = 3;
  // The builder's own regicide-type unit is left out: they come from the rule.
  EXPECT_EQ(m_engine->take_builder_units(m_config, {record("CI", 0, 1, 1, true), record("IN", 0, 5, 5),
                                                    record("CI", 1, 3, 3, true)}),
            GE::START_REGICIDE_MISFIT);
  EXPECT_TRUE(units_at(MapLoc(5, 5)).empty());
  // Both capitals are filled although the first already has a misfit. take_city_owners() differs
  // here: it stops at the first unit that does not fit.
  for (MapLoc loc : {MapLoc(1, 1), MapLoc(3, 3)}) {
    EngineUnit* capital = m_engine->ground_unit_at(loc);
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->m_cargo.size(), 2u);
    std::vector<EngineUnit*> here = units_at(loc);
    ASSERT_EQ(here.size(), 4u);
    int outside = 0;
    for (EngineUnit* u : here)
      if (u != capital && !u->m_my_host) ++outside;
    EXPECT_EQ(outside, 1);
  }
}

// ---- mines and special squares

TEST_F(StartPlacement, MinesGoOnlyOnSquaresOfTheMapThatHaveNone) {
  seats(2);
  // Six records leave two mines. (10, 3), (3, 10) and (-1, 0) are off the map, and the second
  // record for (2, 3) finds a mine already there.
  m_engine->take_builder_mines({{0, 2, 3}, {5, 10, 3}, {0, 3, 10}, {0, -1, 0}, {7, 2, 3}, {0, 9, 9}});
  int count = 0;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      if (m_engine->m_map->mine_at(MapLoc(x, y))) ++count;
  EXPECT_EQ(count, 2);
  const MapMine* mine = m_engine->m_map->mine_at(MapLoc(2, 3));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->m_owner, -1);
  // The charges come from the unit database, not from the builder's record.
  EXPECT_EQ(mine->m_charges, m_engine->m_unit_db.charges);
  // The mine keeps its location as the packed key of the square, not as a MapLoc.
  EXPECT_EQ(mine->m_location, MapLoc(2, 3).key());
  EXPECT_NE(m_engine->m_map->mine_at(MapLoc(9, 9)), nullptr);
}

TEST_F(StartPlacement, SpecialSquaresOffTheMapAreSkippedEvenWhenItWraps) {
  seats(2);
  // On a wrapping map (10, 2) could be folded back to (0, 2). The builder's squares are tested
  // against the plain bounds instead, so it is skipped.
  m_engine->set_map(std::make_unique<GameMap>(10, 10, true, true));
  std::vector<MapLoc> into;
  m_engine->take_builder_squares({{1, 2}, {10, 2}, {2, 10}, {-1, 4}, {9, 9}}, into);
  // The squares that remain keep the builder's order.
  EXPECT_EQ(into, (std::vector<MapLoc>{MapLoc(1, 2), MapLoc(9, 9)}));
}

TEST_F(StartPlacement, ABuildersCountIsBoundedByTheMapBeforeAnythingIsFetched) {
  seats(2);
  const GameMap& map = *m_engine->m_map;  // 10 x 10
  EXPECT_EQ(GE::builder_count(-3, map), 0u);
  EXPECT_EQ(GE::builder_count(0, map), 0u);
  EXPECT_EQ(GE::builder_count(7, map), 7u);
  // For the 100 squares of this map 400 is the highest count accepted, four per square. One more
  // gives 0 rather than 400: an impossible count is refused whole, not trimmed. Negative counts
  // give 0 as well.
  EXPECT_EQ(GE::builder_count(400, map), 400u);
  EXPECT_EQ(GE::builder_count(401, map), 0u);
  EXPECT_EQ(GE::builder_count(0x7FFFFFFF, map), 0u);
}

// ---- what the builder is asked for

TEST_F(StartPlacement, AMapFromAFileAsksForNoMinesFlagsOrHill) {
  seats(3);
  m_config.m_def_num_cities = 12;
  m_config.m_def_city_base_eff = 80;
  m_config.m_def_city_var_eff = 20;
  m_config.m_def_city_spec_per = 30;
  rules().m_def_ovl_mine = true;
  rules().m_def_ctf_vc = true;
  rules().m_def_ctf_vc_spawns = 4;
  rules().m_def_koth_vc = true;
  rules().m_def_koth_vc_size = 6;
  // Set while the important-city rule itself is still off, to show that the request then carries 0
  // and not 5.
  rules().m_def_i_cities_vc_total = 5;
  rules().m_def_city_sel_process = 2;

  // The flag tells whether the map came from a file; false stands for a random map, which gets the
  // full request.
  const GE::UnitPlacementRequest random = m_engine->unit_placement_request(m_config, false);
  EXPECT_EQ(random.cities, 12);
  EXPECT_EQ(random.base_efficiency, 80);
  EXPECT_EQ(random.efficiency_spread, 20);
  EXPECT_EQ(random.specialty_share, 30);
  EXPECT_TRUE(random.nearest_cities);
  EXPECT_EQ(random.players, 3);
  EXPECT_TRUE(random.mines);
  EXPECT_TRUE(random.capitals);  // capture the flag needs them
  EXPECT_FALSE(random.important_cities);
  EXPECT_EQ(random.important_count, 0);  // the count only goes with the rule
  EXPECT_TRUE(random.ctf);
  EXPECT_EQ(random.ctf_spawns, 4);
  EXPECT_TRUE(random.koth);
  EXPECT_EQ(random.koth_size, 6);

  // Same settings, but now the map is from a file. Mines, flags and hill are switched off and
  // their counts go to 0, while capitals and the number of players are still asked for.
  const GE::UnitPlacementRequest file = m_engine->unit_placement_request(m_config, true);
  EXPECT_FALSE(file.mines);
  EXPECT_FALSE(file.ctf);
  EXPECT_EQ(file.ctf_spawns, 0);
  EXPECT_FALSE(file.koth);
  EXPECT_EQ(file.koth_size, 0);
  EXPECT_TRUE(file.capitals);
  EXPECT_EQ(file.players, 3);

  rules().m_def_i_cities_vc = true;
  // Process 2 asked for the nearest cities; process 3 turns that off and sends 0 players, so the
  // builder has no seats to hand cities to.
  rules().m_def_city_sel_process = 3;
  const GE::UnitPlacementRequest selecting = m_engine->unit_placement_request(m_config, false);
  EXPECT_EQ(selecting.players, 0);  // the seats choose their cities on the map
  EXPECT_FALSE(selecting.nearest_cities);
  EXPECT_TRUE(selecting.important_cities);
  EXPECT_EQ(selecting.important_count, 5);
}

// ---- owners for the cities of a stored map

TEST_F(StartPlacement, WithoutCitiesThereIsNothingToAssign) {
  seats(2);
  // An infantry on the map is not enough: with no city there is nothing to give away, and the call
  // returns without leaving a builder loaded.
  place("IN", -1, MapLoc(1, 1));
  EXPECT_EQ(m_engine->assign_owners_to_cities(m_config), GE::START_NO_CITY_TYPES);
  EXPECT_FALSE(world_builder_loaded());
}

TEST_F(StartPlacement, TheBuildersAnswersGiveTheCitiesOwnersAndCapitals) {
  seats(3);
  rules().m_def_cap_kill_vc = true;
  EngineUnit* a = place("CI", -1, MapLoc(1, 1));
  EngineUnit* b = place("CI", -1, MapLoc(3, 3));
  EngineUnit* c = place("CI", -1, MapLoc(5, 5));
  EngineUnit* d = place("CI", -1, MapLoc(7, 7));
  // Cargo and its cargo follow the city's new owner.
  EngineUnit* carried = place_in("IN", d);
  place("IN", -1, MapLoc(9, 9));

  std::vector<EngineUnit*> cities;
  std::vector<BuilderCity> records;
  // Starts as true so that the false expected below can only have been written by
  // collect_cities().
  bool had_capital = true;
  m_engine->collect_cities(cities, records, had_capital);
  EXPECT_FALSE(had_capital);
  // cities and records run in parallel: records[i] describes cities[i], and take_city_owners()
  // relies on that match. The loose infantry at (9, 9) and the one carried by d are not collected.
  ASSERT_EQ(cities, (std::vector<EngineUnit*>{a, b, c, d}));
  EXPECT_EQ(records[1].unit_id, b->id());
  EXPECT_EQ(records[1].x, 3);
  EXPECT_EQ(records[1].type, BasicId("CI").Value());
  EXPECT_EQ(records[1].owner, -1);

  // The records are now edited by hand as the builder would fill them in, so the test needs no
  // builder.
  records[0].owner = 0, records[0].capital = 1, records[0].efficiency = 61, records[0].specialty = BasicId("AR").Value();
  records[1].owner = 1, records[1].capital = 1;
  records[2].owner = 17, records[2].capital = 1;  // no such seat
  records[3].owner = 1;
  // The missing capital is noticed after the owners are handed out, so the changes checked below
  // stand in spite of the error result. The last argument is the had_capital answer from
  // collect_cities().
  EXPECT_EQ(m_engine->take_city_owners(m_config, cities, records, false), GE::START_NO_CAPITALS);  // seat 2 has none
  EXPECT_EQ(a->m_owner, 0);
  EXPECT_TRUE(a->m_capital);
  EXPECT_EQ(a->m_capital_of, 0);
  // No city was a capital before: the capital's efficiency and specialty become its starting ones.
  EXPECT_EQ(a->m_start_prod_eff, 61);
  // Only the starting values take the record's 61 and "AR"; the current efficiency and specialty
  // stay as they were.
  EXPECT_EQ(a->m_prod_eff, 100);
  EXPECT_EQ(a->m_start_specialty, BasicId("AR"));
  EXPECT_TRUE(a->m_specialty.IsNone());
  EXPECT_TRUE(b->m_capital);
  EXPECT_EQ(c->m_owner, -1);
  EXPECT_FALSE(c->m_capital);
  EXPECT_EQ(d->m_owner, 1);
  EXPECT_FALSE(d->m_capital);
  EXPECT_EQ(carried->m_owner, 1);
}

TEST_F(StartPlacement, CapitalsAreKeptOnlyWhenTheRulesOrTheMapHaveThem) {
  seats(2);
  EngineUnit* a = place("CI", -1, MapLoc(1, 1));
  EngineUnit* b = place("CI", -1, MapLoc(3, 3));
  std::vector<EngineUnit*> cities{a, b};
  // Both calls below use the same records and cities. What differs is the last argument, whether
  // the map had capitals before, and that alone decides if the flag on a is taken.
  std::vector<BuilderCity> records(2);
  records[0].owner = 0, records[0].capital = 1, records[0].efficiency = 100;
  records[1].owner = 1, records[1].capital = 0;
  // No rule needs capitals and the map had none: the flag is not taken.
  EXPECT_EQ(m_engine->take_city_owners(m_config, cities, records, false), 0);
  EXPECT_FALSE(a->m_capital);
  // The map had capitals: the builder's flags stand.
  EXPECT_EQ(m_engine->take_city_owners(m_config, cities, records, true), 0);
  EXPECT_TRUE(a->m_capital);
  EXPECT_EQ(a->m_capital_of, 0);
  EXPECT_FALSE(b->m_capital);
}

TEST_F(StartPlacement, AssigningStopsAtTheFirstRegicideUnitThatDoesNotFit) {
  seats(2);
  city_capacity(2);
  rules().m_def_regi_vc = true;
  rules().m_def_regi_vc_id = BasicId("IN");
  rules().m_def_regi_vc_num = 3;
  EngineUnit* a = place("CI", -1, MapLoc(1, 1));
  EngineUnit* b = place("CI", -1, MapLoc(3, 3));
  std::vector<BuilderCity> records(2);
  records[0].owner = 0, records[0].capital = 1;
  records[1].owner = 1, records[1].capital = 1;
  // The third infantry finds a full, since the capacity is 2, and the call ends there. Seat 1's
  // city gets no regicide units, unlike in take_builder_units(), which goes on to the next
  // capital.
  EXPECT_EQ(m_engine->take_city_owners(m_config, {a, b}, records, false), GE::START_REGICIDE_MISFIT);
  EXPECT_EQ(a->m_cargo.size(), 2u);
  EXPECT_EQ(units_at(MapLoc(1, 1)).size(), 4u);  // the third stays outside
  EXPECT_TRUE(b->m_cargo.empty());                // the next seat is not reached
  EXPECT_EQ(units_at(MapLoc(3, 3)).size(), 1u);

  // A capital that cannot carry the type at all.
  seats(2);
  rules().m_def_regi_vc_id = BasicId("TR");
  EngineUnit* c = place("CI", -1, MapLoc(1, 1));
  std::vector<BuilderCity> one(1);
  one[0].owner = 0, one[0].capital = 1;
  // Seat 1 has no capital here either, yet the result is the misfit of seat 0: that one is
  // reported first.
  EXPECT_EQ(m_engine->take_city_owners(m_config, {c}, one, false), GE::START_REGICIDE_MISFIT);
  EXPECT_TRUE(c->m_cargo.empty());
}

TEST_F(StartPlacement, CargoOwnersFollowTheirHostAllTheWayDown) {
  seats(2);
  EngineUnit* ship = place("TR", 1, MapLoc(2, 2));
  EngineUnit* craft = place_in("LC", ship);
  EngineUnit* soldier = place_in("IN", craft);
  EngineUnit* beside = place("IN", 1, MapLoc(2, 2));
  // The ship's own owner is changed first, because set_cargo_owner() passes on the owner of the
  // unit it is given. It reaches the soldier through the craft. The infantry beside them shares
  // the square but is nobody's cargo, so it keeps owner 1.
  ship->m_owner = 0;
  GE::set_cargo_owner(ship);
  EXPECT_EQ(craft->m_owner, 0);
  EXPECT_EQ(soldier->m_owner, 0);
  EXPECT_EQ(beside->m_owner, 1);
}

// ---- through the built-in builder

class StartPlacementBuilder : public ::testing::Test {
 protected:
  // Prepares a full game: the databases from the source tree, three open seats and a closed one,
  // and the capital, important-city, flag, hill and mine rules all on. One builder run then has to
  // serve every one of them, and a test switches off what it wants to see missing.
  void SetUp() override {
    set_screen_services(&m_screen);
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), m_config.m_terr_db), TerrDbLoad::complete);
    ASSERT_EQ(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), m_config.m_unit_db), UnitDbLoad::complete);
    for (int i = 0; i < 4; ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = i;
      // Seat 3 is closed, which is why the capital counts below end in 0.
      seat->m_seat_type = i == 3 ? SEAT_CLOSED : SEAT_LOCAL_HUMAN;
      seat->m_start_cities = 2;
      m_config.m_players.push_back(std::move(seat));
    }
    m_config.m_def_map_width = 36;
    m_config.m_def_map_height = 28;
    m_config.m_def_num_cities = 14;
    m_config.m_def_city_base_eff = 100;
    for (auto* v : {&m_config.m_def_wb_lw, &m_config.m_def_wb_ch, &m_config.m_def_wb_ci, &m_config.m_def_wb_dw,
                    &m_config.m_def_wb_fm, &m_config.m_def_wb_pr})
      *v = 50;
    RulesRecord& r = m_config.m_rules;
    r.m_def_city_sel_process = 1;
    r.m_def_cap_kill_vc = true;
    r.m_def_i_cities_vc = true;
    r.m_def_i_cities_vc_total = 3;
    r.m_def_ctf_vc = true;
    r.m_def_ctf_vc_spawns = 2;
    r.m_def_koth_vc = true;
    r.m_def_koth_vc_size = 4;
    r.m_def_ovl_mine = true;
  }
  // The engine goes first, while the builder and the screen services are still there. The services
  // are cleared last because m_screen is a member of this fixture and dies with it.
  void TearDown() override {
    m_engine.reset();
    unload_world_builder();
    set_screen_services(nullptr);
  }

  // A set-up engine with a map made by the built-in builder.
  void make_map() {
    // The game before goes first: its end leaves the generator unseeded.
    m_engine.reset();
    // Without the reset above, this assignment would build the new engine before destroying the
    // old one.
    m_engine = std::make_unique<enginetest::TestEngine>(m_config);
    // Fixed seeds keep the map and the placements the same from run to run. They are set once the
    // old engine is gone, because its end would undo them.
    mt_seed(5);
    mt_seed2(6);
    ASSERT_EQ(m_engine->setup_game(), 0);
    const int w = m_config.m_def_map_width, h = m_config.m_def_map_height;
    m_engine->set_map(std::make_unique<GameMap>(w, h, false, false));
    ASSERT_EQ(m_engine->load_world_builder_plugin(), 0);
    // The builder writes terrain straight into the map through one pointer per column. The
    // pointers hold only as long as the grid is neither replaced nor resized, so they are
    // collected after set_map() and used at once.
    std::vector<uint16_t*> columns;
    for (auto& column : m_engine->m_map->terrain_grid()) columns.push_back(column.data());
    wb_make_map(columns.data(), w, h, 0, 0, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 0, nullptr);
    // Leaves no builder loaded, so make_units_and_mines() has to load its own and the tests can
    // check that it unloads it again.
    unload_world_builder();
  }

  int cities() const {
    int n = 0;
    for (const auto& [id, unit] : m_engine->m_units)
      if (unit->m_type_info && unit->m_type_info->is_city_type) ++n;
    return n;
  }

  enginetest::RecordingScreenServices m_screen;
  GameConfig m_config;
  std::unique_ptr<enginetest::TestEngine> m_engine;
};

TEST_F(StartPlacementBuilder, ARandomMapGetsCitiesCapitalsAndSpecialSquares) {
  make_map();
  ASSERT_EQ(m_engine->make_units_and_mines(m_config, false), 0);
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_GT(cities(), 0);
  std::vector<int> capitals(4, 0);
  int important = 0;
  for (const auto& [id, unit] : m_engine->m_units) {
    EXPECT_TRUE(m_engine->valid_loc(unit->m_loc));
    if (unit->m_capital) {
      // Must be fatal: the owner is used as an index on the next line, and a capital without an
      // owner would give -1.
      ASSERT_TRUE(m_engine->valid_player(unit->m_owner));
      ++capitals[static_cast<std::size_t>(unit->m_owner)];
      EXPECT_EQ(unit->m_capital_of, unit->m_owner);
    }
    if (unit->m_important) ++important;
  }
  // One capital for each open seat and none for the closed one.
  EXPECT_EQ(capitals, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_GT(important, 0);
  EXPECT_FALSE(m_engine->m_ctf_spawns.empty());
  EXPECT_FALSE(m_engine->m_koth_region.empty());
  for (MapLoc loc : m_engine->m_ctf_spawns) EXPECT_TRUE(m_engine->valid_loc(loc));
  for (MapLoc loc : m_engine->m_koth_region) EXPECT_TRUE(m_engine->valid_loc(loc));
}

TEST_F(StartPlacementBuilder, AMapFromAFileGetsNoSpecialSquaresFromTheBuilder) {
  make_map();
  // The flag and hill rules are still on, and the result is 0 all the same.
  ASSERT_EQ(m_engine->make_units_and_mines(m_config, true), 0);
  EXPECT_GT(cities(), 0);
  // Neither list was asked for, so their absence is no failure.
  EXPECT_TRUE(m_engine->m_ctf_spawns.empty());
  EXPECT_TRUE(m_engine->m_koth_region.empty());
}

TEST_F(StartPlacementBuilder, CaptureTheFlagWithoutSpawnsFails) {
  m_config.m_rules.m_def_ctf_vc_spawns = 0;  // the builder then places none
  make_map();
  EXPECT_EQ(m_engine->make_units_and_mines(m_config, false), GE::START_NO_CTF_SPAWNS);
  // The hill squares are already stored when the missing spawns end the call, so a failed call can
  // leave part of its results in the engine. The builder is unloaded on this path too.
  EXPECT_FALSE(m_engine->m_koth_region.empty());  // the hill came first
  EXPECT_FALSE(world_builder_loaded());
  // A map from a file brought its own: nothing is asked, nothing is missing.
  make_map();
  EXPECT_EQ(m_engine->make_units_and_mines(m_config, true), 0);
}

TEST_F(StartPlacementBuilder, APlacerThatDoesNotLoadIsReported) {
  make_map();
  // Changed only after make_map(), so the map itself is still made with the settings from SetUp().
  m_config.m_def_up_dll = "NoSuchPlacer.dll";
  EXPECT_EQ(m_engine->make_units_and_mines(m_config, false), GE::INIT_NO_UNIT_PLACER);
  // The load fails before anything is placed, so the engine keeps no units.
  EXPECT_TRUE(m_engine->m_units.empty());
  EXPECT_FALSE(world_builder_loaded());
}

TEST_F(StartPlacementBuilder, TheCitiesOfAStoredMapGetOwnersFromTheBuilder) {
  make_map();
  ASSERT_EQ(m_engine->make_units_and_mines(m_config, true), 0);
  // Every city ownerless again, as a map file brings them.
  for (const auto& [id, unit] : m_engine->m_units) {
    // Only the owner and capital fields are put back; the cities stay where the builder placed
    // them.
    unit->m_owner = -1;
    unit->m_capital = false;
    unit->m_capital_of = -1;
  }
  // Runs the whole path in one call: collect the cities, ask the builder, take over its owners and
  // capitals. Unlike the tests above, the records here are filled in by the real builder.
  ASSERT_EQ(m_engine->assign_owners_to_cities(m_config), 0);
  EXPECT_FALSE(world_builder_loaded());
  std::vector<int> capitals(4, 0);
  for (const auto& [id, unit] : m_engine->m_units)
    if (unit->m_capital) ++capitals[static_cast<std::size_t>(unit->m_owner)];
  EXPECT_EQ(capitals, (std::vector<int>{1, 1, 1, 0}));
}

}  // namespace
