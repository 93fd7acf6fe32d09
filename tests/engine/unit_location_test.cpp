// The location index: tables per category, the square masks, and cargo moving
// and changing level with its host.
#include <gtest/gtest.h>

#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// The tests put units on the squares of a two-player engine and read back two things that must
// agree: the location tables, keyed by square, and the mask that holds one bit per category for
// each square. A unit enters through a placing helper, moves by a change of location or level, and
// leaves by removal. After each step the tests ask the lookups, the mask, or both. A bit may stay
// only as long as its category still has an entry on the square.
class UnitLocationTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
  }
  // Several units can share a key, so the whole range is searched and entries for this one unit
  // are counted. 1 means registered once, 0 means absent, and 2 would reveal a duplicate that a
  // plain lookup hides.
  std::size_t registered(const UnitLocationTable& table, MapLoc loc, const EngineUnit* unit) {
    std::size_t n = 0;
    auto [first, last] = table.equal_range(loc.key());
    for (auto it = first; it != last; ++it) n += it->second == unit;
    return n;
  }
};

TEST_F(UnitLocationTest, LookupAnswersFirstRegisteredAndMaskClearsWithTheLast) {
  const MapLoc sq(4, 4);
  EngineUnit* first = place("IN", 0, sq);
  EngineUnit* second = place("AR", 0, sq);
  EXPECT_EQ(m_engine->ground_unit_at(sq), first);
  m_engine->remove_ground_unit(first);
  EXPECT_EQ(m_engine->ground_unit_at(sq), second);
  // One unit has gone but the other is still in the table, so clearing the bit on the first
  // removal would fail here.
  EXPECT_TRUE(m_engine->square_has(LOC_GROUND, sq));
  m_engine->remove_ground_unit(second);
  EXPECT_FALSE(m_engine->square_has(LOC_GROUND, sq));
  EXPECT_EQ(m_engine->ground_unit_at(sq), nullptr);
  m_engine->remove_ground_unit(second);  // not registered: nothing changes
  EXPECT_EQ(m_engine->square_categories(sq), 0);
}

TEST_F(UnitLocationTest, EachLevelHasItsOwnTableAndBit) {
  const MapLoc sq(1, 8);
  struct Case {
    const char* type;
    int32_t level;
    uint16_t bit;
  } cases[] = {{"SA", LEVEL_ORBITAL, LOC_ORBIT}, {"SA", LEVEL_REENTRY, LOC_ORBIT},
               {"FI", LEVEL_OVERFLIGHT, LOC_OVERFLIGHT}, {"IN", LEVEL_GROUND, LOC_GROUND},
               {"SB", LEVEL_SUB_GROUND, LOC_SUB}};
  for (const Case& c : cases) {
    EngineUnit* u = place(c.type, 0, sq, c.level);
    // Equality with the single bit also proves that no other category was marked.
    EXPECT_EQ(m_engine->square_categories(sq), c.bit) << c.type << " at level " << c.level;
    // Each lookup must find the unit exactly when the case names its category, so a unit in a
    // wrong table fails just like a missing one.
    EXPECT_EQ(m_engine->orbit_unit_at(sq) == u, c.bit == LOC_ORBIT);
    EXPECT_EQ(m_engine->overflight_unit_at(sq) == u, c.bit == LOC_OVERFLIGHT);
    EXPECT_EQ(m_engine->ground_unit_at(sq) == u, c.bit == LOC_GROUND);
    EXPECT_EQ(m_engine->sub_unit_at(sq) == u, c.bit == LOC_SUB);
    // The next case reuses the square and expects one bit, so this unit has to be gone by then.
    m_engine->unregister_unit(u);
  }
}

TEST_F(UnitLocationTest, TopUnitClimbsToTheOutermostHost) {
  const MapLoc sq(3, 3);
  EngineUnit* tr = place("TR", 0, sq);
  EngineUnit* lc = place_in("LC", tr);
  EngineUnit* in = place_in("IN", lc);
  // Removal takes out only the named unit: the cargo links stay, and so does the entry of the
  // cargo inside.
  m_engine->remove_ground_unit(tr);
  m_engine->remove_ground_unit(lc);
  // Only the innermost is registered now; the lookup still answers its outermost host.
  EXPECT_EQ(m_engine->top_unit_in_category(m_engine->m_ground_units, sq), tr);
  EXPECT_EQ(m_engine->ground_unit_at(sq), tr);
  EXPECT_EQ(registered(m_engine->m_ground_units, sq, in), 1u);
}

TEST_F(UnitLocationTest, MovingACarrierMovesItsWholeLoad) {
  EngineUnit* tr = place("TR", 0, MapLoc(2, 2));
  EngineUnit* lc = place_in("LC", tr);
  EngineUnit* in = place_in("IN", lc);
  m_engine->set_unit_location(false, tr, MapLoc(7, 6), m_events);
  for (EngineUnit* u : {tr, lc, in}) {
    EXPECT_EQ(u->m_loc, MapLoc(7, 6));
    EXPECT_EQ(registered(m_engine->m_ground_units, MapLoc(7, 6), u), 1u);
    // A stale entry under the old key would make the old square answer with a unit that has left.
    EXPECT_EQ(registered(m_engine->m_ground_units, MapLoc(2, 2), u), 0u);
  }
  EXPECT_FALSE(m_engine->square_has(LOC_GROUND, MapLoc(2, 2)));

  // Changing the carrier's level changes the level of its whole load.
  m_engine->set_unit_level(tr, LEVEL_SUB_GROUND, m_events);
  for (EngineUnit* u : {tr, lc, in}) {
    EXPECT_EQ(u->m_level, LEVEL_SUB_GROUND);
    EXPECT_EQ(registered(m_engine->m_sub_units, MapLoc(7, 6), u), 1u);
  }
  EXPECT_EQ(m_engine->square_categories(MapLoc(7, 6)), LOC_SUB);

  // A level outside 0..4 is stored but registers nothing.
  m_engine->set_unit_level(in, 9, m_events);
  // The infantry was in this table a moment ago, so 0 shows that the old entry goes even when no
  // new one is made.
  EXPECT_EQ(registered(m_engine->m_sub_units, MapLoc(7, 6), in), 0u);
}

TEST_F(UnitLocationTest, OffMapUnitsAreNeverRegistered) {
  auto unit = std::make_unique<EngineUnit>(m_engine->m_unit_db, BasicId("IN"), 0, "x");
  EngineUnit* in = m_engine->register_unit(std::move(unit));
  m_engine->set_unit_location(true, in, MapLoc(10, 3), m_events);  // one past the edge
  EXPECT_TRUE(m_engine->m_ground_units.empty());
  // The mask query must also cope with a square outside the map, whatever bits are asked for.
  EXPECT_FALSE(m_engine->square_has(0xFFFF, MapLoc(10, 3)));
}

TEST_F(UnitLocationTest, DefensiveFireRegistration) {
  const MapLoc sq(5, 1);
  EngineUnit* ar = place("AR", 0, sq);
  EXPECT_TRUE(m_engine->register_defensive_fire(ar));
  EXPECT_TRUE(m_engine->square_has(LOC_DEFFIRE, sq));
  m_engine->unregister_defensive_fire(ar);
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, sq));

  ar->m_acted = true;
  EXPECT_FALSE(m_engine->register_defensive_fire(ar)) << "a unit that acted this turn";
  EngineUnit* sb = place("SB", 0, sq, LEVEL_SUB_GROUND);
  EXPECT_TRUE(m_engine->register_defensive_fire(sb));
  // The same call files a submerged unit under a bit of its own, apart from LOC_DEFFIRE.
  EXPECT_TRUE(m_engine->square_has(LOC_SUB_DEFFIRE, sq));
  EngineUnit* in = place("IN", 0, sq);
  EXPECT_FALSE(m_engine->register_defensive_fire(in)) << "not defensive-fire capable";
  // Removing a unit takes it out of the defensive-fire table too.
  m_engine->unregister_unit(sb);
  // Only the two sub bits are asked for, because the armor and the infantry still stand on this
  // square at ground level.
  EXPECT_FALSE(m_engine->square_has(LOC_SUB_DEFFIRE | LOC_SUB, sq));
}

TEST_F(UnitLocationTest, HardSpotBitFollowsEveryPlayersMap) {
  const MapLoc sq(6, 2);
  EngineUnit* in = place("IN", 1, sq);
  m_engine->m_hardspot_maps[0][sq.key()] = std::make_unique<HardSpot>(*in, 1, 3, m_engine->m_unit_db);
  m_engine->m_hardspot_maps[1][sq.key()] = std::make_unique<HardSpot>(*in, 1, 3, m_engine->m_unit_db);
  // The maps are edited directly here, so the bit is stale until this call derives it again from
  // them.
  m_engine->refresh_hard_spot_bit(m_engine->m_hardspot_maps, sq, HS_GROUND);
  EXPECT_TRUE(m_engine->square_has(HS_GROUND, sq));
  m_engine->m_hardspot_maps[0].erase(sq.key());
  m_engine->refresh_hard_spot_bit(m_engine->m_hardspot_maps, sq, HS_GROUND);
  // Player 1 still has an entry, so erasing player 0's must not clear the bit they share.
  EXPECT_TRUE(m_engine->square_has(HS_GROUND, sq));
  m_engine->m_hardspot_maps[1].erase(sq.key());
  m_engine->refresh_hard_spot_bit(m_engine->m_hardspot_maps, sq, HS_GROUND);
  EXPECT_FALSE(m_engine->square_has(HS_GROUND, sq));
  // The infantry's own bit lives in the same mask and must survive the clearing of the hard spot
  // bit.
  EXPECT_TRUE(m_engine->square_has(LOC_GROUND, sq));
}

}  // namespace
}  // namespace enginetest
