// The engine's state: construction, unit admission and removal, and a second
// game in the same process starting like the first.
#include <gtest/gtest.h>

#include "settings/mt_random.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

class EngineStateTest : public EngineFixture {};

TEST_F(EngineStateTest, FreshEngineAndUnitLookup) {
  make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_PBEM_HUMAN, "C"}});
  EXPECT_EQ(m_engine->m_phase, PHASE_REGISTRATION);
  EXPECT_EQ(m_engine->m_turn, 0);
  EXPECT_EQ(m_engine->m_next_turn, 1);
  EXPECT_EQ(m_engine->m_cur_player, -1);
  EXPECT_EQ(m_engine->m_total_players, 3);
  // Every per-player table has one slot per seat.
  EXPECT_EQ(m_engine->m_dcalc.size(), 3u);
  EXPECT_EQ(m_engine->m_hardspot_maps_sub.size(), 3u);
  EXPECT_EQ(m_engine->m_new_combats.size(), 3u);
  EXPECT_TRUE(m_engine->pbem_seat_in_play());
  // Seat 2 is the one PBEM seat here. Taking it out of play is enough to turn the answer false,
  // although the seat itself stays configured.
  m_engine->m_in_play[2] = 0;
  EXPECT_FALSE(m_engine->pbem_seat_in_play());

  EngineUnit* in = place("IN", 1, MapLoc(3, 3));
  EXPECT_EQ(m_engine->find_unit(in->id()), in);
  EXPECT_EQ(m_engine->find_unit(-1), nullptr);
  EXPECT_EQ(m_engine->find_unit(in->id() + 100), nullptr);
  EXPECT_EQ(m_engine->m_units.size(), 1u);
  EXPECT_EQ(m_engine->count_units(1), 1);
  EXPECT_EQ(m_engine->count_units(0), 0);
}

// The two rules act independently inside register_unit. With the specialty rule off, a valid "IN"
// is stripped to none while efficiency 80 stays. With the efficiency rule off, 70 is raised to 100
// while the specialty "AR" stays. An unknown specialty is dropped even when its rule is on.
TEST_F(EngineStateTest, AdmissionRulesForSpecialtyAndEfficiency) {
  make_engine({{SEAT_LOCAL_HUMAN, "A"}});
  struct Case {
    bool spec_rule, eff_rule;
    const char* specialty;
    int32_t eff;
    int expected_specialty;  // -1: none
    int32_t expected_eff;
  } cases[] = {
      {true, true, "IN", 80, BasicId("IN").Value(), 80},
      {true, true, "ZZ", 80, -1, 80},  // a type the database lacks
      {false, true, "IN", 80, -1, 80},
      {true, false, "AR", 70, BasicId("AR").Value(), 100},
  };
  for (const Case& c : cases) {
    // The rules change after make_engine, so the test depends on register_unit reading them at the
    // time of the call.
    m_config.m_rules.m_def_prod_spec = c.spec_rule;
    m_config.m_rules.m_def_prod_eff = c.eff_rule;
    // Built by hand rather than through place(), because specialty and efficiency must be set
    // before the unit is admitted.
    auto unit = std::make_unique<EngineUnit>(m_engine->m_unit_db, BasicId("CI"), 0, "City");
    unit->m_specialty = BasicId(c.specialty);
    unit->m_prod_eff = c.eff;
    EngineUnit* u = m_engine->register_unit(std::move(unit));
    if (c.expected_specialty < 0)
      EXPECT_TRUE(u->m_specialty.IsNone()) << c.specialty;
    else
      EXPECT_EQ(u->m_specialty.Value(), c.expected_specialty);
    EXPECT_EQ(u->m_prod_eff, c.expected_eff);
  }
}

TEST_F(EngineStateTest, RegisterThenUnregisterLeavesDrainFiguresAsTheyWere) {
  make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
  // This city stays registered throughout, so the figures have to return to a baseline that
  // already contains a producer.
  place("CI", 0, MapLoc(1, 1));
  // A reference, so later reads see the live calculator, whereas the three figures below are
  // copied as the baseline.
  const DrainCalculator& d = *m_engine->m_dcalc[0];
  const int32_t cost = d.m_cost_rt, prod = d.m_prod_rt, idle = d.m_idle_rt;

  EngineUnit* city = place("CI", 0, MapLoc(4, 4));
  EngineUnit* ar = place("AR", 0, MapLoc(4, 5));
  EXPECT_GT(d.m_cost_rt, cost);
  EXPECT_GT(d.m_idle_rt, idle);  // a producer without orders stands idle
  // unregister_unit hands ownership back. Holding both results keeps the units alive, so a->id()
  // can still be read after the engine has forgotten them.
  std::unique_ptr<EngineUnit> a = m_engine->unregister_unit(ar);
  std::unique_ptr<EngineUnit> c = m_engine->unregister_unit(city);
  ASSERT_TRUE(a && c);
  EXPECT_EQ(d.m_cost_rt, cost);
  EXPECT_EQ(d.m_prod_rt, prod);
  EXPECT_EQ(d.m_idle_rt, idle);
  // Out of every table: the squares are empty again.
  EXPECT_EQ(m_engine->find_unit(a->id()), nullptr);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(4, 4)), nullptr);
  EXPECT_FALSE(m_engine->square_has(LOC_GROUND | LOC_DEFFIRE, MapLoc(4, 5)));
}

TEST_F(EngineStateTest, PerSquareTablesFollowTheMapsOwnSize) {
  make_engine({{SEAT_LOCAL_HUMAN, "A"}}, 10, 10);
  // A map file brings another size than the configuration's.
  m_engine->set_map(std::make_unique<GameMap>(37, 21, true, false));
  EXPECT_EQ(m_engine->m_square_categories.size(), 37u * 21u);
  for (int x = 0; x < 37; ++x)
    for (int y = 0; y < 21; ++y) m_engine->m_map->terrain_at(MapLoc(x, y)) = T_PLAINS;
  EngineUnit* far = place("IN", 0, MapLoc(36, 20));
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(36, 20)), far);
  // Squares are numbered row by row as x + y * width. The far corner gives 36 + 20 * 37 = 776, the
  // last of the 777 slots. The configured width of 10 would give 236 instead.
  EXPECT_EQ(m_engine->square_index(MapLoc(36, 20)), 36 + 20 * 37);
}

TEST_F(EngineStateTest, SecondGameInOneProcessStartsLikeTheFirst) {
  auto first_ids = [this] {
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    std::vector<int32_t> ids;
    ids.push_back(place("CI", 0, MapLoc(1, 1))->id());
    ids.push_back(place("IN", 1, MapLoc(2, 2))->id());
    ids.push_back(place("AR", 1, MapLoc(3, 2))->id());
    return ids;
  };
  const std::vector<int32_t> one = first_ids();
  const std::vector<int32_t> two = first_ids();
  EXPECT_EQ(one, two);
  // Equal lists alone would also pass if both games began at the same wrong id, so the first unit
  // placed is pinned to 0.
  EXPECT_EQ(one.front(), 0);
}

TEST_F(EngineStateTest, AGameThatEndsLeavesTheGeneratorToReseedAtItsNextDraw) {
  make_engine({{SEAT_LOCAL_HUMAN, "A"}});
  ASSERT_TRUE(mt_main_instance().seeded());
  // A full copy taken while the game still runs, so it can later show what the generator would
  // have drawn next.
  const MersenneTwister before = mt_main_instance();
  m_engine.reset();
  EXPECT_FALSE(mt_main_instance().seeded());
  // The words stay as the game left them; only the next draw reseeds.
  MersenneTwister expect = before;
  // Ending the game may clear the seeded mark but must not disturb the generator's state, so this
  // value has to match the copy's next one.
  EXPECT_EQ(mt_next(), expect.next());
  mt_random(10);
  EXPECT_TRUE(mt_main_instance().seeded());
}

}  // namespace
}  // namespace enginetest
