// Hard spots: one record per player, level group and square, every change told
// to the holder by the spot's own id, passing on to spotting partners, and the
// mirror of exploration mode 4.
#include <gtest/gtest.h>

#include "Source/game_unit.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/relation_matrix.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Gives the tests four players, numbered by their place in the seat list: 0 is the local human, 1
// to 3 are computer players. In most tests player 0 holds the spots. Units are placed directly and
// spots made by explicit calls, so the event queue shows what one call told to whom.
class HardSpotTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_AI, "C"}, {SEAT_AI, "D"}});
  }
  // Spotting on; the treaties given are in force.
  void treaties(std::initializer_list<TreatyRecord> pairs) {
    m_config.m_def_ally_spot = true;
    // Puts a new matrix in place of the engine's own, so treaties from before do not carry over.
    // It must run after make_engine, which builds the engine it changes.
    m_engine->m_relations = std::make_unique<RelationMatrix>(true, true, true, true, true, false, true);
    for (const TreatyRecord& t : pairs) m_engine->m_relations->add_treaty(t.m_player_a, t.m_player_b, t.m_treaty_kind);
  }
  // There is one map per player, indexed by player number, so the player must exist.
  std::size_t spots_held(const std::vector<HardSpotMap>& maps, int32_t player) {
    return maps[static_cast<std::size_t>(player)].size();
  }
  // The event types queued, in order.
  std::vector<int32_t> types_of(const EventQueue& q) {
    std::vector<int32_t> out;
    for (const auto& e : q.m_events) out.push_back(e->m_event_type);
    return out;
  }
};

TEST_F(HardSpotTest, NewSpotIsToldByItsOwnIdWithTheUnitsFields) {
  const MapLoc sq(4, 5);
  EngineUnit* enemy = place("AR", 1, sq);
  // Set before the spot is made, because the sighting has to carry the values the unit has at that
  // moment.
  enemy->m_prod_eff = 70;
  enemy->m_dug_in = true;
  m_engine->m_turn = 6;
  // The arguments are the unit, the player who will hold the spot, whether it is anonymous, the
  // event queue, and whether the spot is passed on to spotting partners.
  m_engine->make_hard_spot(enemy, 0, false, m_events, false);

  HardSpot* spot = m_engine->ground_spot_at(sq, 0);
  ASSERT_NE(spot, nullptr);
  // The spot has an id of its own and keeps the real unit's id in m_unit_id, so the engine can
  // find the unit without telling the holder its id.
  EXPECT_NE(spot->id(), enemy->id());
  EXPECT_EQ(spot->m_unit_id, enemy->id());
  EXPECT_TRUE(spot->m_current);
  EXPECT_TRUE(m_engine->square_has(HS_GROUND, sq));

  auto sightings = of_type(m_events, EVENT_SIGHTING);
  ASSERT_EQ(sightings.size(), 1u);
  const auto& e = static_cast<const SightingEvent&>(*sightings[0]);
  EXPECT_EQ(e.m_player, 0);
  // In the event, m_unit_id holds the spot's id, not the unit's. Later events on this sighting use
  // the same id, so the holder can match them.
  EXPECT_EQ(e.m_unit->m_unit_id, spot->id());
  EXPECT_EQ(e.m_unit->m_type, BasicId("AR"));
  EXPECT_EQ(e.m_unit->m_owner, 1);
  EXPECT_EQ(e.m_unit->m_loc, sq);
  EXPECT_EQ(e.m_unit->m_level, LEVEL_GROUND);
  EXPECT_EQ(e.m_unit->m_seen_turn, 6);
  EXPECT_EQ(e.m_unit->m_prod_eff, 70);
  EXPECT_TRUE(e.m_unit->m_dug_in);
  // The sighting is logged for the player's next turn report.
  EXPECT_EQ(m_engine->m_new_sightings[0].size(), 1u);
}

TEST_F(HardSpotTest, EachLevelGroupHasItsOwnMapAndBit) {
  const MapLoc sq(2, 2);
  // Each row names the map to check through a pointer to member. Orbital and reentry share one map
  // and one bit; the other levels have their own.
  struct Case {
    const char* type;
    int32_t level;
    const std::vector<HardSpotMap> GE::*maps;
    uint16_t bit;
  } cases[] = {{"SA", LEVEL_ORBITAL, &GE::m_hardspot_maps_orbit, HS_ORBIT},
               {"SA", LEVEL_REENTRY, &GE::m_hardspot_maps_orbit, HS_ORBIT},
               {"FI", LEVEL_OVERFLIGHT, &GE::m_hardspot_maps_ovflt, HS_OVERFLIGHT},
               {"IN", LEVEL_GROUND, &GE::m_hardspot_maps, HS_GROUND},
               {"SB", LEVEL_SUB_GROUND, &GE::m_hardspot_maps_sub, HS_SUB}};
  for (const Case& c : cases) {
    EngineUnit* u = place(c.type, 1, sq, c.level);
    m_engine->make_hard_spot(u, 0, false, m_events, false);
    EXPECT_EQ(spots_held((*m_engine).*c.maps, 0), 1u) << c.type << " at level " << c.level;
    EXPECT_TRUE(m_engine->square_has(c.bit, sq));
    HardSpot* spot = m_engine->spot_at_level(c.level, sq, 0);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_unit_id, u->id());
    // Here the arguments are the level, the owner of the spotted unit, the square, the holder, the
    // queue and the passing-on switch.
    m_engine->remove_hard_spot(c.level, 1, sq, 0, m_events, false);
    EXPECT_FALSE(m_engine->square_has(c.bit, sq));
    // Clears the square for the next row, as the rows share it and two of them place the same
    // type.
    m_engine->unregister_unit(u);
  }
  // A player of -1 and levels just outside the range on both sides must give null and not index a
  // map.
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_GROUND, sq, -1), nullptr);
  EXPECT_EQ(m_engine->spot_at_level(-1, sq, 0), nullptr);
  EXPECT_EQ(m_engine->spot_at_level(5, sq, 0), nullptr);
}

TEST_F(HardSpotTest, GroundAndOverflightUnitsOnOneSquareGiveTwoSpots) {
  const MapLoc sq(6, 1);
  EngineUnit* ground = place("IN", 1, sq);
  EngineUnit* air = place("FI", 1, sq, LEVEL_OVERFLIGHT);
  m_engine->make_hard_spot(ground, 0, false, m_events, false);
  m_engine->make_hard_spot(air, 0, false, m_events, false);
  // Spots replace each other only within a level group, so the second call leaves the first spot
  // alone.
  ASSERT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  ASSERT_NE(m_engine->overflight_spot_at(sq, 0), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0)->m_unit_id, ground->id());
  EXPECT_EQ(m_engine->overflight_spot_at(sq, 0)->m_unit_id, air->id());
}

// A spot added where the player already holds one replaces it, and the player is
// told of the removal first, so that it never keeps a sighting the engine lost.
TEST_F(HardSpotTest, AddingOverAnExistingSpotRemovesTheOldOneFirst) {
  const MapLoc sq(3, 3);
  EngineUnit* first = place("IN", 1, sq);
  m_engine->make_hard_spot(first, 0, false, m_events, false);
  // Copied now, because the old spot is destroyed when the new one takes its place.
  const int32_t old_id = m_engine->ground_spot_at(sq, 0)->id();
  m_events.m_events.clear();

  EngineUnit* second = place("AR", 2, sq);
  // Goes straight to add_hard_spot, which takes ownership, so the replacement has to happen there
  // and cannot rely on make_hard_spot.
  m_engine->add_hard_spot(std::make_unique<HardSpot>(*second, 0, 1, m_engine->m_unit_db), 0, m_events);

  ASSERT_EQ(spots_held(m_engine->m_hardspot_maps, 0), 1u);
  HardSpot* now = m_engine->ground_spot_at(sq, 0);
  EXPECT_EQ(now->m_unit_id, second->id());
  // The other order would leave the player with two sightings on one square for a moment.
  ASSERT_EQ(types_of(m_events), (std::vector<int32_t>{EVENT_SIGHTING_LOST, EVENT_SIGHTING}));
  EXPECT_EQ(static_cast<const SightingLostEvent&>(*m_events.m_events[0]).m_sighting_id, old_id);
  EXPECT_EQ(static_cast<const SightingEvent&>(*m_events.m_events[1]).m_unit->m_unit_id, now->id());
  EXPECT_TRUE(m_engine->square_has(HS_GROUND, sq));
}

TEST_F(HardSpotTest, AnonymousSpotIsNeutralAndOutOfSight) {
  // Under rule 3 a city's spot normally carries its name, as the next test shows, so a missing
  // name here comes from the spot being anonymous.
  m_config.m_rules.m_def_sight_rule = 3;
  EngineUnit* city = place("CI", 1, MapLoc(5, 5));
  // Set so that the check below proves the mark is withheld, not just absent from the unit.
  city->m_capital = true;
  m_engine->make_hard_spot(city, 0, true, m_events, false);
  HardSpot* spot = m_engine->ground_spot_at(MapLoc(5, 5), 0);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->m_owner, -1);
  EXPECT_FALSE(spot->m_capital);
  EXPECT_FALSE(spot->m_current);
  EXPECT_EQ(spot->m_name.get(), nullptr);
  const auto& e = static_cast<const SightingEvent&>(*of_type(m_events, EVENT_SIGHTING).at(0));
  EXPECT_EQ(e.m_unit->m_owner, -1);
  // Out of sight: the unit is not seen through it.
  EXPECT_EQ(m_engine->find_in_sight_spot(0, *city), nullptr);
}

TEST_F(HardSpotTest, SightRuleDecidesWhichNamesSpotsCarry) {
  // Rule 3 names both units, rule 2 the city only, and rules 1 and 0 neither.
  struct Case {
    int32_t rule;
    bool city_named;
    bool infantry_named;
  } cases[] = {{3, true, true}, {2, true, false}, {1, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    m_events.clear();
    // A new engine per rule, so no spot made under the rule before is left on these squares.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    // Has to be set before the spots are made, since the name is settled when a spot is created.
    m_config.m_rules.m_def_sight_rule = c.rule;
    EngineUnit* city = place("CI", 1, MapLoc(1, 1));
    EngineUnit* inf = place("IN", 1, MapLoc(2, 1));
    m_engine->make_hard_spot(city, 0, false, m_events, false);
    m_engine->make_hard_spot(inf, 0, false, m_events, false);
    EXPECT_EQ(m_engine->ground_spot_at(MapLoc(1, 1), 0)->m_name.get() != nullptr, c.city_named) << c.rule;
    EXPECT_EQ(m_engine->ground_spot_at(MapLoc(2, 1), 0)->m_name.get() != nullptr, c.infantry_named) << c.rule;
  }
}

TEST_F(HardSpotTest, RemovalClearsTheBitOnlyWithTheLastHolder) {
  const MapLoc sq(7, 7);
  EngineUnit* enemy = place("IN", 3, sq);
  // Two players now hold a spot of the same unit. The square's bit is shared between them, so it
  // says that someone holds a spot there, not who.
  m_engine->make_hard_spot(enemy, 0, false, m_events, false);
  m_engine->make_hard_spot(enemy, 1, false, m_events, false);
  const int32_t id0 = m_engine->ground_spot_at(sq, 0)->id();
  m_events.m_events.clear();

  m_engine->remove_hard_spot(LEVEL_GROUND, 3, sq, 0, m_events, false);
  // Player 1 still holds a spot. Clearing the bit now would make the square look empty to code
  // that tests the bit before the maps.
  EXPECT_TRUE(m_engine->square_has(HS_GROUND, sq));
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0), nullptr);
  ASSERT_EQ(types_of(m_events), std::vector<int32_t>{EVENT_SIGHTING_LOST});
  EXPECT_EQ(static_cast<const SightingLostEvent&>(*m_events.m_events[0]).m_sighting_id, id0);

  const int32_t id1 = m_engine->ground_spot_at(sq, 1)->id();
  // The 2, the 0 and the name are the reason, the actor and the actor's name. The holder gets them
  // in a death event in place of the plain loss event.
  m_engine->remove_hard_spot_reported(LEVEL_GROUND, 3, sq, 1, 2, 0, "Victor", m_events, false);
  EXPECT_FALSE(m_engine->square_has(HS_GROUND, sq));
  auto deaths = of_type(m_events, EVENT_SIGHTING_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  const auto& d = static_cast<const SightingDeathEvent&>(*deaths[0]);
  EXPECT_EQ(d.m_player, 1);
  EXPECT_EQ(d.m_sighting_id, id1);
  EXPECT_EQ(d.m_reason, 2);
  EXPECT_EQ(d.m_actor, 0);
  EXPECT_STREQ(d.m_actor_name.get(), "Victor");

  // Nothing left to remove: nothing happens and nothing is told.
  m_events.m_events.clear();
  // The spot was removed just above, so a second removal must be harmless and must not report a
  // loss twice.
  m_engine->remove_hard_spot(LEVEL_GROUND, 3, sq, 1, m_events, false);
  EXPECT_EQ(m_events.m_events.size(), 0u);
}

TEST_F(HardSpotTest, PassingOnReachesPartnersButNotTheirPartners) {
  // 0 and 1 share spotting, 1 and 2 share spotting; 3 owns the unit.
  treaties({{0, 1, TREATY_SPOT}, {1, 2, TREATY_SPOT}});
  const MapLoc sq(5, 2);
  EngineUnit* enemy = place("IN", 3, sq);
  // The last argument turns passing on. Player 1 gets a spot through its treaty with 0, but 2,
  // which shares only with 1, does not: sharing goes one step and no further.
  m_engine->make_hard_spot(enemy, 0, false, m_events, true);
  ASSERT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  ASSERT_NE(m_engine->ground_spot_at(sq, 1), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1)->m_unit_id, enemy->id());
  // The partner gets a record with its own id, not a share in the holder's, so each can be removed
  // or updated alone.
  EXPECT_NE(m_engine->ground_spot_at(sq, 1)->id(), m_engine->ground_spot_at(sq, 0)->id());
  EXPECT_EQ(m_engine->ground_spot_at(sq, 2), nullptr);

  // The removal passes on the same way.
  m_engine->remove_hard_spot(LEVEL_GROUND, 3, sq, 0, m_events, true);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1), nullptr);
  EXPECT_FALSE(m_engine->square_has(HS_GROUND, sq));
}

TEST_F(HardSpotTest, PassingOnReplacesAPartnersSpotOfAnotherUnit) {
  treaties({{0, 1, TREATY_SPOT}});
  const MapLoc sq(1, 6);
  EngineUnit* old_unit = place("IN", 3, sq);
  m_engine->make_hard_spot(old_unit, 1, false, m_events, false);
  // Takes the unit off the square but leaves player 1's spot of it in place. That stale spot is
  // what the passing on has to replace.
  m_engine->remove_ground_unit(old_unit);
  EngineUnit* enemy = place("AR", 3, sq);
  m_events.m_events.clear();

  m_engine->make_hard_spot(enemy, 0, false, m_events, true);
  ASSERT_NE(m_engine->ground_spot_at(sq, 1), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1)->m_unit_id, enemy->id());
  // Player 1 first loses the old sighting, then gets the new one.
  std::vector<int32_t> for_1;
  // Player 0 gets a sighting in the same queue, so the list is narrowed to player 1 before the
  // order is compared.
  for (const auto& e : m_events.m_events)
    if (e->m_player == 1) for_1.push_back(e->m_event_type);
  EXPECT_EQ(for_1, (std::vector<int32_t>{EVENT_SIGHTING_LOST, EVENT_SIGHTING}));
}

TEST_F(HardSpotTest, NoPassingOnWhenTheSpottedOwnerRevealsToTheHolder) {
  // Player 3 reveals its units to player 0, while 0 shares spotting with 1. The spot itself is
  // still made for 0, but knowledge gained by that treaty does not flow on to 1.
  treaties({{0, 1, TREATY_SPOT}, {0, 3, TREATY_REVEAL}});
  const MapLoc sq(8, 8);
  EngineUnit* unit = place("IN", 3, sq);
  m_engine->make_hard_spot(unit, 0, false, m_events, true);
  EXPECT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1), nullptr);
}

TEST_F(HardSpotTest, UpdateTellsOnlyWhatChangedByTheSpotsId) {
  // This rule lets infantry spots carry names, so the renaming below can reach the holder.
  m_config.m_rules.m_def_sight_rule = 3;
  const MapLoc sq(4, 4);
  EngineUnit* enemy = place("IN", 1, sq);
  m_engine->make_hard_spot(enemy, 0, false, m_events, false);
  HardSpot* spot = m_engine->ground_spot_at(sq, 0);
  // Puts the spot out of sight by hand, so that the update has something to restore.
  spot->m_current = false;
  m_events.m_events.clear();

  // Unchanged: back in sight, nothing told.
  m_engine->update_hard_spot(0, spot, enemy, m_events, false);
  EXPECT_TRUE(spot->m_current);
  EXPECT_EQ(m_events.m_events.size(), 0u);

  // Another report's marks survive the update in the middle of it.
  m_engine->mark_dirty(UPDATE_HITS);
  enemy->m_dug_in = true;
  enemy->m_name = "Renamed";
  m_engine->m_turn = 3;
  m_engine->update_hard_spot(0, spot, enemy, m_events, false);
  // Three changes, dug in, name and turn, travel in a single event.
  ASSERT_EQ(m_events.m_events.size(), 1u);
  const auto& u = static_cast<const UnitUpdateEvent&>(*m_events.m_events[0]);
  EXPECT_EQ(u.m_unit_id, spot->id());
  EXPECT_EQ(u.m_player, 0);
  EXPECT_TRUE(u.changed(UPDATE_DUG_IN));
  EXPECT_TRUE(u.changed(UPDATE_NAME));
  EXPECT_TRUE(u.changed(UPDATE_SEEN_TURN));
  // The mark set beforehand must not leak into this event, as the holder would then be told of a
  // change in hits that never took place.
  EXPECT_FALSE(u.changed(UPDATE_HITS));
  EXPECT_FALSE(u.changed(UPDATE_OWNER));
  EXPECT_STREQ(u.m_name.get(), "Renamed");
  EXPECT_EQ(u.m_seen_turn, 3);
  EXPECT_TRUE(m_engine->m_dirty[UPDATE_HITS]);
  // Removes the mark the test itself set, so no later report picks it up.
  m_engine->clear_dirty();
}

TEST_F(HardSpotTest, UpdateFollowsAReplacementOfTheSameType) {
  const MapLoc sq(2, 8);
  EngineUnit* first = place("IN", 1, sq);
  m_engine->make_hard_spot(first, 0, false, m_events, false);
  HardSpot* spot = m_engine->ground_spot_at(sq, 0);
  const int32_t spot_id = spot->id();
  EngineUnit* second = place("IN", 1, sq);
  // The spot is updated with a unit other than the one it was made from, but of the same type and
  // owner on the same square.
  m_engine->update_hard_spot(0, spot, second, m_events, false);
  EXPECT_EQ(spot->m_unit_id, second->id());
  // The link moves to the new unit while the spot's id stays, so the sighting the holder knows by
  // that id remains valid.
  EXPECT_EQ(spot->id(), spot_id);
}

TEST_F(HardSpotTest, SquaresOffTheMapAreRefused) {
  const MapLoc off(40, 3);
  EXPECT_EQ(m_engine->ground_spot_at(off, 0), nullptr);
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_SUB_GROUND, kNoLoc, 0), nullptr);
  // Passing on is switched on here, so the partners' part of the removal has to turn down the
  // square as well.
  m_engine->remove_hard_spot(LEVEL_GROUND, 1, off, 0, m_events, true);
  m_engine->mirror_square(off, m_events);
  EXPECT_EQ(m_events.m_events.size(), 0u);
  // The square is fine, but players run from 0 to 3, so 7 would reach past the end of the maps.
  EXPECT_EQ(m_engine->ground_spot_at(MapLoc(3, 3), 7), nullptr);  // no such player
}

TEST_F(HardSpotTest, MirrorInExplorationModeFourFollowsTheSquare) {
  m_config.m_rules.m_def_exp_mode = 4;
  // No player has a view grid here, so the mirror must work from the units on the square and not
  // from what has been explored.
  ASSERT_TRUE(m_engine->m_view_grids.empty());
  const MapLoc sq(6, 6);
  EngineUnit* enemy = place("IN", 1, sq);
  EngineUnit* sat = place("SA", 1, sq, LEVEL_ORBITAL);
  m_engine->mirror_square(sq, m_events);
  // Everyone but the owner sees both units; the owner holds nothing.
  for (int32_t p : {0, 2, 3}) {
    ASSERT_NE(m_engine->ground_spot_at(sq, p), nullptr) << p;
    EXPECT_EQ(m_engine->ground_spot_at(sq, p)->m_unit_id, enemy->id());
    ASSERT_NE(m_engine->orbit_spot_at(sq, p), nullptr);
    EXPECT_EQ(m_engine->orbit_spot_at(sq, p)->m_unit_id, sat->id());
  }
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1), nullptr);

  // Another unit takes the square: the old spot goes before the new one.
  m_engine->remove_ground_unit(enemy);
  // The new unit belongs to player 2, so the roles change as well: 2 must lose its spot, and 1,
  // the former owner, may now hold one.
  EngineUnit* other = place("AR", 2, sq);
  m_events.m_events.clear();
  m_engine->mirror_square(sq, m_events);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0)->m_unit_id, other->id());
  EXPECT_EQ(m_engine->ground_spot_at(sq, 2), nullptr);  // its own unit now
  std::vector<int32_t> for_0;
  for (const auto& e : m_events.m_events)
    if (e->m_player == 0) for_0.push_back(e->m_event_type);
  // Just two events for player 0: the satellite has not changed, so its spot is left alone and
  // nothing is told about it.
  EXPECT_EQ(for_0, (std::vector<int32_t>{EVENT_SIGHTING_LOST, EVENT_SIGHTING}));

  // Emptied: every spot there goes.
  m_engine->remove_ground_unit(other);
  m_engine->remove_orbit_unit(sat);
  // With no unit left on either level, the same call that made the spots now has to remove them
  // for each holder, or the bits would stay set.
  m_engine->mirror_square(sq, m_events);
  EXPECT_FALSE(m_engine->square_has(HS_GROUND | HS_ORBIT, sq));
}

}  // namespace
}  // namespace enginetest
