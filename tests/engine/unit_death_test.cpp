// Units leaving the game, changing hands and changing type: cargo dying with
// its carrier, what owners and onlookers are told, the statistics by reason,
// cargo a damaged carrier drops, gifts, owner changes and type changes. Run
// under the sanitizers these also show that no table keeps a dead unit.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

using R = UnitDeathReason;

// Seats 0 and 1 are local humans, seat 2 is an AI. Table-driven tests make a new engine for each
// row, but m_events belongs to the fixture and outlives it, so they empty the queue at the end of
// a row.
class UnitDeathTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}, {SEAT_AI, "C"}});
  }
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  // Indexes directly, so the player must be a real seat: -1 for an ownerless unit would turn into
  // a huge index.
  PlayerStats& stats(int32_t player) { return m_engine->m_stats[static_cast<std::size_t>(player)]; }
  DrainCalculator& drain(int32_t player) { return *m_engine->m_dcalc[static_cast<std::size_t>(player)]; }
  // Returns borrowed pointers to events held in m_events; fetch the list again after clearing the
  // queue. The cast relies on the event kind matching the class.
  std::vector<const UnitUpdateEvent*> updates() const {
    std::vector<const UnitUpdateEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE))
      out.push_back(static_cast<const UnitUpdateEvent*>(e));
    return out;
  }
  // A null name must not reach the std::string constructor, so it is shown as a marker that a
  // failed comparison can print.
  static std::string name_of(const OwnedString& s) { return s.get() ? s.get() : "(none)"; }
};

TEST_F(UnitDeathTest, TransportDiesWithNestedCargoFirst) {
  const MapLoc sea(4, 4);
  // The square must be sea before the transport is placed on it.
  set_terrain(sea, T_SEA);
  EngineUnit* tr = place("TR", 0, sea);
  EngineUnit* lc = place_in("LC", tr);
  EngineUnit* deep = place_in("IN", lc);
  EngineUnit* in = place_in("IN", tr);
  EngineUnit* killer = place("AR", 1, MapLoc(5, 4));
  // Taken before the kill, as the units are gone afterwards, and listed in the expected order of
  // death: infantry in the landing craft, the craft, the loose infantry, the transport.
  const std::vector<int32_t> ids{deep->id(), lc->id(), in->id(), tr->id()};
  // Player 1 has the transport in sight and is told how it died.
  m_engine->make_hard_spot(tr, 1, false, m_events, false);
  ASSERT_NE(m_engine->ground_spot_at(sea, 1), nullptr);
  // Drops the events caused by making the spot, so the counts below cover the death alone.
  m_events.m_events.clear();
  ASSERT_EQ(drain(0).m_cost_rt, 4);

  // The return value counts every unit removed, cargo at both levels included: 3 carried units
  // plus the transport.
  EXPECT_EQ(m_engine->kill_unit(tr, R::DEATH_KILLED_DEFENDING, killer, m_events), 4);

  // Four death events to the owner: the deepest cargo first, each carried unit
  // before its carrier, the cargo as dying with its transport.
  const auto dead = deaths();
  ASSERT_EQ(dead.size(), 4u);
  // Written as numbers to pin the values themselves. Cargo at either depth gets 7, and only the
  // transport gets the reason passed in, which is 2.
  const int32_t reasons[] = {7, 7, 7, 2};
  for (std::size_t i = 0; i < dead.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dead[i]->m_player, 0);
    EXPECT_EQ(dead[i]->m_unit_id, ids[i]);
    EXPECT_EQ(dead[i]->m_reason, reasons[i]);
    EXPECT_EQ(dead[i]->m_killer_owner, 1);
    EXPECT_EQ(name_of(dead[i]->m_killer_name), "AR");
  }
  // No carrier is told of cargo that dies with it.
  EXPECT_TRUE(updates().empty());
  const auto seen = of_type(m_events, EVENT_SIGHTING_DEATH);
  // The onlooker hears of the carrier alone, since its spot was on the transport and not on what
  // was inside.
  ASSERT_EQ(seen.size(), 1u);
  const auto* sd = static_cast<const SightingDeathEvent*>(seen[0]);
  EXPECT_EQ(sd->m_player, 1);
  EXPECT_EQ(sd->m_reason, 2);
  EXPECT_EQ(sd->m_actor, 1);
  EXPECT_EQ(name_of(sd->m_actor_name), "AR");
  EXPECT_EQ(m_engine->ground_spot_at(sea, 1), nullptr);

  for (int32_t id : ids) EXPECT_EQ(m_engine->find_unit(id), nullptr);
  // The killer is the one unit left.
  EXPECT_EQ(m_engine->m_units.size(), 1u);
  EXPECT_EQ(m_engine->ground_unit_at(sea), nullptr);
  EXPECT_FALSE(m_engine->square_has(LOC_GROUND, sea));
  EXPECT_EQ(drain(0).m_cost_rt, 0);

  // Two infantry died, one in the landing craft and one directly in the transport. Cargo is booked
  // against the killer just like the carrier.
  EXPECT_EQ(stats(0).lost_to_count(1, BasicId("IN")), 2);
  EXPECT_EQ(stats(0).lost_to_count(1, BasicId("LC")), 1);
  EXPECT_EQ(stats(0).lost_to_count(1, BasicId("TR")), 1);
  EXPECT_EQ(stats(1).destroyed_count(0, BasicId("IN")), 2);
  EXPECT_EQ(stats(1).destroyed_count(0, BasicId("LC")), 1);
  EXPECT_EQ(stats(1).destroyed_count(0, BasicId("TR")), 1);
}

// What each reason counts, for the dead unit's owner (0) and the killer's (1).
TEST_F(UnitDeathTest, StatisticsByReason) {
  // The first count is read from the owner's table under the killer's number, destroyed and
  // captured from the killer's table, the remaining five from the owner's.
  struct Case {
    int32_t reason;
    int32_t lost_to_killer, destroyed, captured, disbanded, crashed, consumed, transferred, converted;
  };
  // Reason 5, for example, books a loss for the owner and a capture, not a destruction, for the
  // killer. Reason 0 books a disbanding and nothing for the killer. The last two rows, 13 and -1,
  // lie outside the known reasons and count nothing.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, 0, 0, 0},  {1, 1, 1, 0, 0, 0, 0, 0, 0},  {2, 1, 1, 0, 0, 0, 0, 0, 0},
      {3, 1, 1, 0, 0, 0, 0, 0, 0},  {4, 1, 1, 0, 0, 0, 0, 0, 0},  {5, 1, 0, 1, 0, 0, 0, 0, 0},
      {6, 0, 0, 0, 0, 1, 0, 0, 0},  {7, 1, 1, 0, 0, 0, 0, 0, 0},  {8, 1, 1, 0, 0, 0, 0, 0, 0},
      {9, 0, 0, 0, 0, 0, 1, 0, 0},  {10, 0, 0, 0, 0, 0, 0, 1, 0}, {11, 0, 0, 0, 0, 0, 0, 0, 1},
      {12, 0, 0, 0, 0, 0, 1, 0, 0}, {13, 0, 0, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  const BasicId in_type("IN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new engine starts the statistics at zero, so each row can expect exact figures.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    EngineUnit* victim = place("IN", 0, MapLoc(1, 1));
    EngineUnit* killer = place("AR", 1, MapLoc(2, 1));
    const int32_t id = victim->id();
    // Placing a unit does not book it as held, so it is booked here; otherwise the held count
    // could not be seen to fall.
    stats(0).count_gained(in_type);
    EXPECT_EQ(m_engine->kill_unit(victim, static_cast<UnitDeathReason>(c.reason), killer, m_events), 1);
    EXPECT_EQ(m_engine->find_unit(id), nullptr) << "a refused reason still kills";
    PlayerStats& own = stats(0);
    PlayerStats& theirs = stats(1);
    EXPECT_EQ(own.lost_to_count(1, in_type), c.lost_to_killer);
    EXPECT_EQ(theirs.destroyed_count(0, in_type), c.destroyed);
    EXPECT_EQ(theirs.captured_count(0, in_type), c.captured);
    EXPECT_EQ(own.disbanded_count(in_type), c.disbanded);
    EXPECT_EQ(own.crashed_count(in_type), c.crashed);
    EXPECT_EQ(own.consumed_count(in_type), c.consumed);
    EXPECT_EQ(own.m_transferred[in_type.Value()], c.transferred);
    EXPECT_EQ(own.converted_count(in_type), c.converted);
    const bool counted = c.reason >= 0 && c.reason <= 12;
    // Reasons 0 to 12 take the unit off the held count, 1 to 0. A refused reason removes the unit
    // but leaves the count at 1.
    EXPECT_EQ(own.held_count(in_type), counted ? 0 : 1);
    m_events.m_events.clear();
  }
}

TEST_F(UnitDeathTest, WithoutKillerTheOwnerCountsBothSides) {
  EngineUnit* victim = place("IN", 0, MapLoc(1, 1));
  EXPECT_EQ(m_engine->kill_unit(victim, R::DEATH_KILLED_DEFENDING, nullptr, m_events), 1);
  // With no killer the owner's own number stands in for one, so loss and destruction both land in
  // the owner's table under player 0.
  EXPECT_EQ(stats(0).lost_to_count(0, BasicId("IN")), 1);
  EXPECT_EQ(stats(0).destroyed_count(0, BasicId("IN")), 1);
  const auto dead = deaths();
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0]->m_killer_owner, 0);
  // The killer's owner reads 0 here, as it would for a kill by an own unit; the null name is what
  // tells the two apart.
  EXPECT_TRUE(dead[0]->m_killer_name.is_null());
}

TEST_F(UnitDeathTest, OwnerlessAndStrayOwnersAreNotTold) {
  EngineUnit* neutral = place("IN", -1, MapLoc(1, 1));
  EngineUnit* killer = place("AR", 1, MapLoc(2, 1));
  EXPECT_EQ(m_engine->kill_unit(neutral, R::DEATH_KILLED_DEFENDING, killer, m_events), 1);
  EXPECT_TRUE(deaths().empty());
  // The killer is credited even for an ownerless victim, so the statistics must accept -1 as the
  // victim's owner.
  EXPECT_EQ(stats(1).destroyed_count(-1, BasicId("IN")), 1);

  // An owner that names no seat must neither index a table nor reach a player.
  EngineUnit* stray = place("IN", 0, MapLoc(3, 1));
  // Written straight into the field, because change_owner ignores numbers without a seat. The unit
  // must still be removed and counted as 1.
  stray->m_owner = 7;
  EXPECT_EQ(m_engine->kill_unit(stray, R::DEATH_KILLED_DEFENDING, nullptr, m_events), 1);
  EXPECT_TRUE(deaths().empty());
  EXPECT_EQ(m_engine->kill_unit(nullptr, R::DEATH_DISBANDED, nullptr, m_events), 0);
}

TEST_F(UnitDeathTest, CarriedUnitLeavesItsHostWhichIsReported) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  // Two passengers, so that the checks show the dead one leaving the list and the other staying.
  EngineUnit* a = place_in("IN", city);
  EngineUnit* b = place_in("AR", city);
  EXPECT_EQ(m_engine->kill_unit(a, R::DEATH_BOMBED, nullptr, m_events), 1);
  EXPECT_EQ(city->m_cargo, std::vector<EngineUnit*>{b});
  const auto up = updates();
  // One report, for the host and not for the dead unit. It lists the cargo as it is after the
  // removal.
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0]->m_unit_id, city->id());
  EXPECT_EQ(up[0]->m_player, 0);
  EXPECT_TRUE(up[0]->changed(UPDATE_CARGO));
  EXPECT_EQ(up[0]->m_cargo, std::vector<int32_t>{b->id()});
  // The kill sends its own update, leaving no changed field for a caller to report.
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(UnitDeathTest, NoListKeepsTheDeadUnit) {
  EngineUnit* flag = place("IN", -1, MapLoc(1, 1));
  EngineUnit* gift = place("AR", -1, MapLoc(2, 2));
  // The flag pointer and the gift lists refer to units without owning them, so an entry left
  // behind would point at freed memory.
  m_engine->m_flag_unit = flag;
  m_engine->m_gifts_sent[1].push_back(gift);
  m_engine->m_gifts_offered[2].push_back(gift);
  // Player 2's list now holds both units, so it must lose one entry with each death, and an entry
  // at either position.
  m_engine->m_gifts_offered[2].push_back(flag);
  m_engine->kill_unit(flag, R::DEATH_CAPTURED, nullptr, m_events);
  m_engine->kill_unit(gift, R::DEATH_KILLED_DEFENDING, nullptr, m_events);
  EXPECT_EQ(m_engine->m_flag_unit, nullptr);
  for (const auto& list : m_engine->m_gifts_sent) EXPECT_TRUE(list.empty());
  for (const auto& list : m_engine->m_gifts_offered) EXPECT_TRUE(list.empty());
  EXPECT_TRUE(m_engine->m_units.empty());
}

TEST_F(UnitDeathTest, DefensiveFireTablesForgetTheDead) {
  EngineUnit* ar = place("AR", 0, MapLoc(3, 3));
  // Registration enters the unit in a table and flags its square; the death has to undo both.
  ASSERT_TRUE(m_engine->register_defensive_fire(ar));
  ASSERT_TRUE(m_engine->square_has(LOC_DEFFIRE, MapLoc(3, 3)));
  m_engine->kill_unit(ar, R::DEATH_MINE, nullptr, m_events);
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE | LOC_GROUND, MapLoc(3, 3)));
  EXPECT_TRUE(m_engine->m_ground_df_units.empty());
}

// The killer rides in the dying carrier and dies before the carrier's other
// cargo: every later death still names it.
TEST_F(UnitDeathTest, KillerInsideTheDyingCarrier) {
  const MapLoc sea(1, 1);
  set_terrain(sea, T_SEA);
  EngineUnit* tr = place("TR", 0, sea);
  EngineUnit* first = place_in("IN", tr);
  place_in("AR", tr);
  // The killer is destroyed partway through this call, so its name and owner have to be taken
  // before the first death. It counts among the 3 dead as well.
  EXPECT_EQ(m_engine->kill_unit(tr, R::DEATH_CONSUMED, first, m_events), 3);
  const auto dead = deaths();
  ASSERT_EQ(dead.size(), 3u);
  for (const UnitDeathEvent* d : dead) {
    EXPECT_EQ(name_of(d->m_killer_name), "IN");
    EXPECT_EQ(d->m_killer_owner, 0);
  }
}

// Cargo listed by a carrier but linked to none dies as that carrier's cargo.
TEST_F(UnitDeathTest, InconsistentCargoLinksDoNotLoop) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* in = place_in("IN", city);
  // The city still lists the infantry, but the infantry no longer knows its host. A loop waiting
  // for such a unit to take itself off the city's list would never end.
  in->m_my_host = nullptr;
  EXPECT_EQ(m_engine->kill_unit(city, R::DEATH_KILLED_DEFENDING, nullptr, m_events), 2);
  EXPECT_TRUE(m_engine->m_units.empty());
}

// Runs the loading rule over a table: after damage a carrier keeps only the cargo that its
// remaining hits can hold. Armour has size 2 and infantry size 1.
TEST_F(UnitDeathTest, CargoLostToDamage) {
  struct Case {
    const char* what;
    int32_t capacity, max_hits;
    std::vector<const char*> cargo;
    int32_t new_hits;
    int32_t dead;
    std::vector<const char*> lost;  // in order; empty: not checked (random pick)
  };
  // In the first row capacity 6 over 3 hits gives 2 a hit, so 2 hits hold 4 and one of three
  // armour units (size 6) goes. In the fifth, one hit holds 1: the armour is too big by itself and
  // goes first, then one of the two infantry.
  const std::vector<Case> cases = {
      {"two size units a hit, one of three drops at random", 6, 3, {"AR", "AR", "AR"}, 2, 1, {}},
      {"at full capacity hits nothing drops", 2, 4, {"AR"}, 3, 0, {}},
      {"at as many hits as capacity nothing drops", 2, 4, {"AR"}, 2, 0, {}},
      {"at one hit a size-2 unit no longer fits", 2, 4, {"AR"}, 1, 1, {"AR"}},
      {"oversized first, then at random", 2, 4, {"AR", "IN", "IN"}, 1, 2, {"AR"}},
      {"hits unchanged", 6, 6, {"AR", "AR"}, 6, 0, {}},
      {"no hits at all left", 6, 6, {"AR", "IN"}, 0, 2, {"AR", "IN"}},
      {"unlimited capacity", INT_MAX, 6, {"AR", "AR"}, 1, 0, {}},
      {"a type without hits shares nothing out", 6, 0, {"AR"}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also restores the transport type, whose capacity and strength the previous row changed.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    UnitType* t = type("TR");
    t->portage_capacity = INT_MAX;  // load first, then the rule under test
    t->max_strength = 6;
    const MapLoc sea(3, 3);
    set_terrain(sea, T_SEA);
    EngineUnit* tr = place("TR", 0, sea);
    // Loading order matters where the expected losses are listed in order, as in the row with no
    // hits left.
    for (const char* id : c.cargo) place_in(id, tr);
    t->portage_capacity = c.capacity;
    t->max_strength = c.max_hits;
    // Starts undamaged, so new_hits is the full measure of the damage.
    tr->m_hits = c.max_hits;
    EngineUnit* killer = place("AR", 1, MapLoc(4, 3));
    std::vector<BasicId> lost;
    const std::size_t before = tr->m_cargo.size();
    EXPECT_EQ(m_engine->lose_cargo_to_damage(tr, c.new_hits, killer, lost, m_events), c.dead);
    EXPECT_EQ(tr->m_cargo.size(), before - static_cast<std::size_t>(c.dead));
    EXPECT_EQ(lost.size(), static_cast<std::size_t>(c.dead));
    // Both bounds are needed: an empty expectation skips the check, and a lost list that came out
    // too short must not be read past its end.
    for (std::size_t i = 0; i < c.lost.size() && i < lost.size(); ++i) EXPECT_EQ(lost[i], BasicId(c.lost[i]));
    EXPECT_EQ(tr->m_hits, c.max_hits) << "the caller writes the hits";
    const auto dead = deaths();
    ASSERT_EQ(dead.size(), static_cast<std::size_t>(c.dead));
    for (const UnitDeathEvent* d : dead) {
      // Dropped cargo has its own reason, distinct from the 7 of cargo that dies with its carrier.
      EXPECT_EQ(d->m_reason, 8);
      EXPECT_EQ(d->m_killer_owner, 1);
    }
    // The carrier's owner sees its cargo shrink, once per unit dropped.
    EXPECT_EQ(updates().size(), static_cast<std::size_t>(c.dead));
    // Without this the next row would count the deaths and updates of this one.
    m_events.m_events.clear();
  }
}

TEST_F(UnitDeathTest, DroppedCarrierTakesItsCargoAlong) {
  const MapLoc sea(3, 3);
  set_terrain(sea, T_SEA);
  EngineUnit* tr = place("TR", 0, sea);
  // The landing craft alone is too big for one hit, and its two infantry go with it, hence 3 dead
  // from a single dropped unit.
  EngineUnit* lc = place_in("LC", tr);
  place_in("IN", lc);
  place_in("IN", lc);
  std::vector<BasicId> lost;
  // Six hits for four size units: at one hit nothing of size 4 fits.
  EXPECT_EQ(m_engine->lose_cargo_to_damage(tr, 1, nullptr, lost, m_events), 3);
  // The lost list names the carrier before its cargo, whereas the death events below come cargo
  // first.
  EXPECT_EQ(lost, (std::vector<BasicId>{BasicId("LC"), BasicId("IN"), BasicId("IN")}));
  EXPECT_TRUE(tr->m_cargo.empty());
  const auto dead = deaths();
  ASSERT_EQ(dead.size(), 3u);
  EXPECT_EQ(dead[0]->m_reason, 7);
  EXPECT_EQ(dead[1]->m_reason, 7);
  // Only the craft was dropped for lack of room; the infantry died because their carrier did.
  EXPECT_EQ(dead[2]->m_reason, 8);
  EXPECT_EQ(m_engine->m_units.size(), 1u);
}

TEST_F(UnitDeathTest, GiftOfACarriedUnitIsRefused) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* in = place_in("IN", city);
  EXPECT_EQ(m_engine->give_away_unit(in, 1, m_events), GE::ENGINE_GIFT_CARRIED);
  // A refusal leaves no trace: same owner, no entry in the gift list, no event.
  EXPECT_EQ(in->m_owner, 0);
  EXPECT_TRUE(m_engine->m_gifts_sent[1].empty());
  EXPECT_TRUE(m_events.m_events.empty());
  EngineUnit* free_unit = place("IN", 0, MapLoc(5, 5));
  // Seats run from 0 to 2 here, so 3 is the first number without one.
  EXPECT_EQ(m_engine->give_away_unit(free_unit, 3, m_events), ENGINE_MISSING) << "no such seat";
  EXPECT_EQ(free_unit->m_owner, 0);
  EXPECT_EQ(m_engine->give_away_unit(nullptr, 1, m_events), ENGINE_MISSING);
}

TEST_F(UnitDeathTest, GiftWithCargo) {
  // A gift to a player and a gift to nobody must behave alike except for the list checked at the
  // end.
  for (const int32_t recipient : {1, -1}) {
    SCOPED_TRACE(recipient);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    const MapLoc sq(2, 2);
    EngineUnit* lc = place("LC", 0, sq);
    EngineUnit* in = place_in("IN", lc);
    // Given a current order so that the later check shows the gift wiping it.
    lc->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
    lc->m_orders.advance();
    EXPECT_EQ(m_engine->give_away_unit(lc, recipient, m_events), 0);
    // The gift becomes ownerless even when it is meant for player 1. The recipient is recorded
    // only in m_gifts_sent.
    EXPECT_EQ(lc->m_owner, -1);
    EXPECT_EQ(in->m_owner, -1);
    EXPECT_EQ(lc->m_orders.m_list.size(), 0u);
    EXPECT_EQ(drain(0).m_cost_rt, 0);
    // The old owner loses both, cargo first, as given away.
    const auto dead = deaths();
    ASSERT_EQ(dead.size(), 2u);
    EXPECT_EQ(dead[0]->m_unit_id, in->id());
    EXPECT_EQ(dead[1]->m_unit_id, lc->id());
    for (const UnitDeathEvent* d : dead) {
      EXPECT_EQ(d->m_player, 0);
      EXPECT_EQ(d->m_reason, 10);
      // The giver is named as the killer's owner and the killer's name is null, as for a death
      // without a killer.
      EXPECT_EQ(d->m_killer_owner, 0);
      EXPECT_TRUE(d->m_killer_name.is_null());
    }
    EXPECT_EQ(stats(0).m_transferred[BasicId("IN").Value()], 1);
    EXPECT_EQ(stats(0).m_transferred[BasicId("LC").Value()], 1);
    // Announcements to nobody are dropped; the old owner now sees the unit.
    EXPECT_TRUE(of_type(m_events, EVENT_NEW_UNIT).empty());
    HardSpot* spot = m_engine->ground_spot_at(sq, 0);
    // The old owner no longer gets the unit's own reports, so a spot has to keep it visible. It
    // names the carrier and the new owner, -1.
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_unit_id, lc->id());
    EXPECT_EQ(spot->m_owner, -1);
    for (int32_t p = 0; p < 2; ++p) {
      const auto& sent = m_engine->m_gifts_sent[static_cast<std::size_t>(p)];
      // Only the carrier is listed, not its cargo, and only for the recipient. With recipient -1
      // both lists stay empty.
      EXPECT_EQ(sent, p == recipient ? std::vector<EngineUnit*>{lc} : std::vector<EngineUnit*>{}) << p;
    }
    m_events.m_events.clear();
  }
}

TEST_F(UnitDeathTest, OwnerChangeOfACapitalCity) {
  m_config.m_rules.m_def_prod_drain = true;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* in = place_in("IN", city);
  // Player 0 holds a city that is player 1's capital. This field survives every change of hands
  // below and decides m_capital each time.
  city->m_capital_of = 1;
  ASSERT_EQ(drain(0).m_cost_rt, 2);

  m_engine->change_owner(city, 1, m_events);
  EXPECT_EQ(city->m_owner, 1);
  EXPECT_EQ(in->m_owner, 1);
  EXPECT_TRUE(city->m_capital) << "back with the player whose capital it is";
  EXPECT_EQ(drain(0).m_cost_rt, 0);
  // The whole cost of 2, city and infantry, moves from the old owner to the new one.
  EXPECT_EQ(drain(1).m_cost_rt, 2);
  const auto news = of_type(m_events, EVENT_NEW_UNIT);
  ASSERT_EQ(news.size(), 2u);
  const auto* first = static_cast<const NewUnitEvent*>(news[0]);
  const auto* second = static_cast<const NewUnitEvent*>(news[1]);
  // The carrier first, then its cargo naming it as host.
  EXPECT_EQ(first->m_player, 1);
  EXPECT_EQ(first->m_unit->m_unit_id, city->id());
  EXPECT_EQ(first->m_how, NEW_UNIT_RECEIVED);
  // A unit that came out of no host has -1 here; the infantry below carries the city's id instead.
  EXPECT_EQ(first->m_source_id, -1);
  EXPECT_EQ(first->m_other_player, 1);
  EXPECT_EQ(second->m_unit->m_unit_id, in->id());
  EXPECT_EQ(second->m_source_id, city->id());
  // Both sides are booked: the new owner holds the city, the old one has a transfer.
  EXPECT_EQ(stats(1).held_count(BasicId("CI")), 1);
  EXPECT_EQ(stats(0).m_transferred[BasicId("CI").Value()], 1);

  m_engine->change_owner(city, 2, m_events);
  // Player 2 is not the one in m_capital_of, so the city loses its capital status again.
  EXPECT_FALSE(city->m_capital);
  m_engine->change_owner(city, -1, m_events);
  EXPECT_FALSE(city->m_capital) << "nobody's capital";

  // A player number that names no seat changes nothing.
  m_engine->change_owner(city, 9, m_events);
  EXPECT_EQ(city->m_owner, -1);
}

TEST_F(UnitDeathTest, TypeChangeKeepsHitsMovesAndFuelInRange) {
  struct Case {
    const char* from;
    const char* to;
    int32_t hits, fuel;
    int32_t to_range;
    int32_t want_hits, want_fuel;
  };
  // Hits are cut to the new type's maximum but not raised to it. Fuel is cut to one less than the
  // range: with range 3, 4 becomes 2 while 1 stays 1.
  const Case cases[] = {
      {"AR", "IN", 9, 0, 0, 2, 0},  // maximum 2 now
      {"AR", "IN", 1, 0, 0, 1, 0},  // already below
      {"FI", "FI", 3, 4, 3, 3, 2},  // range 3 leaves at most 2
      {"FI", "FI", 3, 1, 3, 3, 1},
      {"FI", "IN", 3, 4, 0, 2, 0},  // no range: no fuel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    EngineUnit* u = place(c.from, 0, MapLoc(2, 2));
    u->m_hits = c.hits;
    u->m_fuel = c.fuel;
    u->m_moves = 3;
    // Must come before the change, as the fuel limit is worked out from the target type's range.
    type(c.to)->range = c.to_range;
    // The last two arguments ask for a new name and for an announcement. Here the name stays and
    // the update is sent by the call.
    m_engine->change_unit_type(u, BasicId(c.to), false, true, m_events);
    EXPECT_EQ(u->m_type, BasicId(c.to));
    // The cached record has to follow the id, or the unit would go on using its old type's
    // figures.
    EXPECT_EQ(u->m_type_info, type(c.to));
    EXPECT_EQ(u->m_hits, c.want_hits);
    EXPECT_EQ(u->m_fuel, c.want_fuel);
    EXPECT_EQ(u->m_moves, 0);
    const auto up = updates();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(up[0]->changed(UPDATE_TYPE));
    EXPECT_TRUE(up[0]->changed(UPDATE_MOVES));
    // A field is flagged only if its value moved: hits going from 9 to 2 are flagged, hits staying
    // at 1 are not.
    EXPECT_EQ(up[0]->changed(UPDATE_HITS), c.want_hits != c.hits);
    EXPECT_EQ(up[0]->changed(UPDATE_FUEL), c.want_fuel != c.fuel);
    EXPECT_FALSE(m_engine->any_dirty());
    m_events.m_events.clear();
  }
}

TEST_F(UnitDeathTest, TypeChangeBooksStatisticsDrainAndOrders) {
  EngineUnit* ar = place("AR", 0, MapLoc(2, 2));
  type("IN")->supply_cost = 3;
  ar->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  ar->m_orders.advance();
  // A value other than 100, so that the later check proves the change wrote it.
  ar->m_prod_eff = 0;
  stats(0).count_gained(BasicId("AR"));
  m_engine->change_unit_type(ar, BasicId("CI"), true, false, m_events);
  EXPECT_TRUE(ar->m_orders.m_list.empty());
  // With the list empty the cursor must not point at an entry.
  EXPECT_EQ(ar->m_orders.m_cursor, -1);
  EXPECT_EQ(ar->m_prod_eff, 100) << "a producer starts at full efficiency";
  EXPECT_EQ(ar->m_start_prod_eff, 100);
  EXPECT_EQ(stats(0).held_count(BasicId("AR")), 0);
  EXPECT_EQ(stats(0).held_count(BasicId("CI")), 1);
  EXPECT_STRNE(ar->m_name.get(), "AR") << "renamed";
  EXPECT_TRUE(updates().empty()) << "no announcement asked";
  EXPECT_TRUE(m_engine->any_dirty()) << "the caller reports the fields";
  // Stands in for the caller's report, so the next change starts without pending fields.
  m_engine->clear_dirty();
  m_engine->change_unit_type(ar, BasicId("IN"), false, false, m_events);
  // Exactly 3, the cost set for infantry above: the costs of the earlier types were taken off, not
  // added up.
  EXPECT_EQ(drain(0).m_cost_rt, 3);
  EXPECT_STRNE(ar->m_name.get(), "AR");

  // Into a type the database lacks: nothing changes, the type record stays.
  m_engine->clear_dirty();
  m_engine->change_unit_type(ar, BasicId("ZZ"), true, true, m_events);
  EXPECT_EQ(ar->m_type, BasicId("IN"));
  EXPECT_NE(ar->m_type_info, nullptr);
}

TEST_F(UnitDeathTest, TypeChangeConsumesCargoThatNoLongerFits) {
  const MapLoc sea(3, 3);
  set_terrain(sea, T_SEA);
  EngineUnit* tr = place("TR", 0, sea);
  EngineUnit* ar = place_in("AR", tr);
  EngineUnit* in = place_in("IN", tr);
  // Saved now, because the armour is destroyed by the type change.
  const int32_t ar_id = ar->id();
  m_engine->change_unit_type(tr, BasicId("LC"), false, true, m_events);
  // A landing craft carries infantry only: the armour is used up.
  EXPECT_EQ(tr->m_cargo, std::vector<EngineUnit*>{in});
  // The infantry that stays must keep its link to the carrier, which is the same object under a
  // new type.
  EXPECT_EQ(in->m_my_host, tr);
  EXPECT_EQ(m_engine->find_unit(ar_id), nullptr);
  const auto dead = deaths();
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0]->m_unit_id, ar_id);
  EXPECT_EQ(dead[0]->m_reason, 9);
  // The carrier itself is named as the killer. Its name is still TR, since no new name was asked
  // for.
  EXPECT_EQ(dead[0]->m_killer_owner, 0);
  EXPECT_EQ(name_of(dead[0]->m_killer_name), "TR");
  EXPECT_EQ(stats(0).consumed_count(BasicId("AR")), 1);
  // The last update of the carrier carries its new type.
  const auto up = updates();
  // Calling back() on an empty list is undefined, hence the hard stop. Losing cargo may add
  // updates of its own, so the count is left open and the last one is checked.
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up.back()->m_unit_id, tr->id());
  EXPECT_TRUE(up.back()->changed(UPDATE_TYPE));
  EXPECT_EQ(up.back()->m_type, BasicId("LC"));
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(UnitDeathTest, OrdinalNamesWidenTheirNumbersEveryFiftyOneNames) {
  for (int i = 0; i < 51; ++i) {
    const OwnedString name = m_engine->new_unit_name(BasicId("IN"));
    ASSERT_FALSE(name.is_null());
    // A name without a leading number gives 0, which the lower bound catches.
    const int n = std::atoi(name.get());
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 100);
    EXPECT_NE(std::strstr(name.get(), " IN"), nullptr) << name.get();
  }
  // The limit of 100 held for all 51 names above, so the wider numbers can show from the next name
  // on. The countdown has been set anew to 100.
  EXPECT_EQ(m_engine->m_name_scale, 2);
  EXPECT_EQ(m_engine->m_name_countdown, 100);
  EXPECT_FALSE(m_engine->new_unit_name(BasicId("ZZ")).is_null()) << "an unknown type still gets a name";
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Whatever a transfer adds to the new owner's cost, the later death has to take off again, with
// the drain rule on or off. Booking one side but not the other would leave a figure that never
// returns to 0.
TEST_F(UnitDeathTest, TransferredUnitLeavesTheDrainFiguresWhenItDiesWhateverTheRule) {
  for (const bool drain_rule : {false, true}) {
    SCOPED_TRACE(drain_rule);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    m_config.m_rules.m_def_prod_drain = drain_rule;
    EngineUnit* ar = place("AR", 0, MapLoc(3, 3));
    m_engine->transfer_ownership(ar, 1, m_events);
    EXPECT_EQ(drain(0).m_cost_rt, 0);
    EXPECT_GT(drain(1).m_cost_rt, 0);
    // The unit now belongs to player 1, so the cost must come off that player's figure and leave
    // player 0's at 0.
    m_engine->kill_unit(ar, UnitDeathReason::DEATH_DISBANDED, nullptr, m_events);
    EXPECT_EQ(drain(0).m_cost_rt, 0);
    EXPECT_EQ(drain(1).m_cost_rt, 0);
  }
}

}  // namespace
}  // namespace enginetest
