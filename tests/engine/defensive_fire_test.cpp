// Defensive fire and mines: firers left on watch at the end of their owner's
// turn shoot once at an enemy stepping into their range, in the search order
// of rows and columns; mines strike units that end a step on them.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/unit_events.h"
#include "engine/relation_matrix.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Direction index passed to run_move_step. It lowers x by one and keeps y, so two steps from (6,5)
// end on (4,5).
constexpr int32_t kWest = 6;

// Builds a small two-seat game in which seat 0 owns the firers and mines and seat 1 moves. Tests
// reach fire in two ways: through step(), which runs a whole move, or by calling defensive_fire()
// directly, which needs the target to have been made visible to seat 0 first.
class DefensiveFireTest : public EngineFixture {
 protected:
  // Every test starts from fresh(), and some call it again to change the odds or to reset between
  // cases. A repeat call rebuilds the engine, so unit pointers taken before it must not be used
  // afterwards.
  void SetUp() override {
    EngineFixture::SetUp();
    fresh();
  }

  // Two seats on a 12 x 12 map with terrain visible. Armour fires 2 squares at
  // infantry (letter X) and sees 3 squares; defensive fire is on; seat 1 plays.
  void fresh(int32_t probability = 1) {
    // Events pile up across calls, and combats() reads all of them, so leftovers from an earlier
    // case would upset the counts.
    m_events.clear();
    m_scan.clear();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}}, 12, 12);
    m_config.m_rules.m_def_exp_mode = 2;
    m_config.m_rules.m_def_combat_deffire = true;
    // Grids are indexed by seat, so one is pushed for each player in order, with the same 12 x 12
    // size as the map.
    for (int32_t p = 0; p < m_engine->m_total_players; ++p)
      m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(12, 12, true));
    m_engine->m_resource_memory.resize(static_cast<std::size_t>(m_engine->m_total_players));
    arm("AR", 2, probability);
    scans("AR", 3);
    // Runs after arm() and scans() because the search reach, max_fire_range, is worked out here
    // from the types. A test that changes a fire range later has to call it again.
    m_engine->m_unit_db.prepare_for_game();
    m_engine->m_phase = PHASE_PLAYING;
    m_engine->m_turn = 2;
    // The seat to move is the mover's. Tests that act for seat 0 switch this by hand.
    m_engine->m_cur_player = 1;
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  // Overwrites the type's range and damage but appends the attack, so a second call adds a target
  // class and keeps the first. After arm("AR", 2, 1, "SB") the armour can shoot at both IN and SB.
  void arm(const char* id, int32_t range, int32_t probability, const char* target = "IN", char letter = 'X') {
    UnitType* t = type(id);
    t->fire_range = range;
    t->fire_damage = 1;
    t->range_attacks.push_back(UnitAttack(letter, BasicId(target), probability));
  }
  // Sets the same sight radius in every base_scan entry. The database-wide maximum is only ever
  // raised, so lowering one type's sight later leaves it as it was.
  void scans(const char* id, int32_t r) {
    for (int32_t& v : type(id)->base_scan) v = r;
    m_engine->m_unit_db.largest_scan_range = std::max(m_engine->m_unit_db.largest_scan_range, r);
  }

  // A firer of seat 0 left standing watch, as the end of its owner's turn arms it.
  EngineUnit* watch(const char* id, MapLoc loc, int32_t level = LEVEL_GROUND) {
    // Registers the unit directly, without running end_of_turn. The check is an EXPECT because
    // ASSERT macros cannot be used in a function that returns a value.
    EngineUnit* u = place(id, 0, loc, level);
    EXPECT_TRUE(m_engine->register_defensive_fire(u));
    return u;
  }
  // Six moves are enough for several steps in a row, so a step is not refused merely for lack of
  // moves.
  EngineUnit* mover(MapLoc loc, int32_t moves = 6) {
    EngineUnit* u = place("IN", 1, loc);
    u->m_moves = moves;
    return u;
  }
  // The tests see three answers: 0 when the step passes undisturbed, 59 when the unit was fired at
  // and lived, and 57 when it was destroyed, by fire or by a mine. Events are added to m_events.
  int32_t step(EngineUnit* u, int32_t dir) { return m_engine->run_move_step(u, dir, 0, m_events); }

  // The map takes ownership of the mine. It belongs to seat 0 by default, and two charges let a
  // test tell a spent charge from a mine that was removed.
  void put_mine(MapLoc loc, int32_t charges = 2, int32_t owner = 0) {
    m_engine->m_map->put_mine(std::make_unique<MapMine>(owner, loc.key(), charges), loc);
  }

  // The combat reports addressed to the player, oldest first.
  std::vector<const CombatEvent*> combats(int32_t player) const {
    // One shot yields a separate report for each seat that is told of it, so a plain count of
    // combat events would count it twice. Filtering by seat gives one entry per shot. Take the
    // list again after m_events is cleared.
    std::vector<const CombatEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_COMBAT))
      if (e->m_player == player) out.push_back(static_cast<const CombatEvent*>(e));
    return out;
  }
  // Whether the unit is registered in the defensive-fire index of the bit.
  bool on_watch(const EngineUnit* u, uint16_t bit = LOC_DEFFIRE) const {
    // Any bit other than the orbital or submarine one falls back to the ground table.
    const UnitLocationTable& table = bit == LOC_ORBIT_DEFFIRE ? m_engine->m_orbit_df_units
                                     : bit == LOC_SUB_DEFFIRE ? m_engine->m_sub_df_units
                                                              : m_engine->m_ground_df_units;
    // Looks under the square the unit stands on now, so the unit must still exist and must not
    // have moved since it was registered. Several units can share a key, which is why the range is
    // walked and pointers are compared.
    const auto [first, last] = table.equal_range(u->m_loc.key());
    for (auto it = first; it != last; ++it)
      if (it->second == u) return true;
    return false;
  }
};

TEST_F(DefensiveFireTest, AFirerOnWatchShootsOnceAtAMoverSteppingIntoRange) {
  EngineUnit* ar = watch("AR", MapLoc(2, 5));
  EngineUnit* in = mover(MapLoc(6, 5));

  // Three squares off: in sight but out of reach.
  EXPECT_EQ(step(in, kWest), 0);
  // Seat 0 already sees the unit at distance 3, so the silence here comes from the fire range of 2
  // and not from lack of sight.
  EXPECT_TRUE(m_engine->player_sees_unit(*in, 0));
  EXPECT_TRUE(combats(1).empty());
  EXPECT_TRUE(on_watch(ar));

  // Two squares off: the armour fires; the infantry lives and is stopped.
  EXPECT_EQ(step(in, kWest), 59);
  // The step is completed before the shot: the unit stays on the square it entered and is not put
  // back.
  EXPECT_EQ(in->m_loc, MapLoc(4, 5));
  const auto reports = combats(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->m_att_loc, MapLoc(2, 5));
  EXPECT_EQ(reports[0]->m_def_owner, 1);
  EXPECT_EQ(reports[0]->m_attack_type, 'X');
  EXPECT_FALSE(reports[0]->m_attacker_won);
  // The same shot is reported once to each seat.
  EXPECT_EQ(combats(0).size(), 1u) << "the firer's owner sees its own shot";
  EXPECT_TRUE(ar->m_acted);
  EXPECT_FALSE(on_watch(ar)) << "one shot a turn: the firer leaves the index";
  // The flag on the map square must go together with the table entry.
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, ar->m_loc));

  // Closer still in the same turn: nobody fires again.
  m_events.clear();
  // Code 59 ended only the earlier order. The infantry has moves left and may step on, now one
  // square from the armour.
  EXPECT_EQ(step(in, kWest), 0);
  EXPECT_EQ(in->m_loc, MapLoc(3, 5));
  EXPECT_TRUE(of_type(m_events, EVENT_COMBAT).empty());
}

TEST_F(DefensiveFireTest, AMoverKilledByFireAnswers57AndTheMineBelowIsLeftAlone) {
  // Rebuilds the game with a hit chance of 100, before any unit is placed.
  fresh(100);
  EngineUnit* ar = watch("AR", MapLoc(2, 5));
  EngineUnit* in = mover(MapLoc(5, 5));
  put_mine(MapLoc(4, 5));
  // The id is kept because the unit is destroyed during the step and its pointer is dead
  // afterwards.
  const int32_t id = in->id();
  EXPECT_EQ(step(in, kWest), 57);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  const auto reports = combats(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0]->m_attacker_won);
  EXPECT_FALSE(on_watch(ar));
  // Defensive fire is settled before the mine on the same square is looked at. In the other order
  // the mine would have lost a charge or gone.
  ASSERT_NE(m_engine->m_map->mine_at(MapLoc(4, 5)), nullptr);
  EXPECT_EQ(m_engine->m_map->mine_at(MapLoc(4, 5))->m_charges, 2) << "the dead set nothing off";
  EXPECT_TRUE(of_type(m_events, EVENT_DETONATION).empty());
}

TEST_F(DefensiveFireTest, UnitsThatActedInTheirOwnersTurnStandNoWatch) {
  EngineUnit* idle = place("AR", 0, MapLoc(2, 2));
  EngineUnit* moved = place("AR", 0, MapLoc(2, 9));
  moved->m_acted = true;
  m_engine->m_cur_player = 0;
  // Here the real end of turn does the registering instead of watch(), so its choice of units is
  // what is tested.
  m_engine->end_of_turn(0, m_events);
  EXPECT_TRUE(on_watch(idle)) << "the end of the turn arms the idle one";
  EXPECT_FALSE(on_watch(moved));

  // Seat 1 walks up to the one that moved: no shot.
  m_engine->m_cur_player = 1;
  m_events.clear();
  // The step ends on (4,9), two squares from the unit at (2,9) and therefore inside its range,
  // while the idle armour at (2,2) is seven rows away.
  EngineUnit* in = mover(MapLoc(5, 9));
  EXPECT_EQ(step(in, kWest), 0);
  EXPECT_TRUE(m_engine->player_sees_unit(*in, 0)) << "it is seen, so only the watch rule keeps it safe";
  EXPECT_TRUE(of_type(m_events, EVENT_COMBAT).empty());

  // A unit that was armed but has acted since does not fire either.
  idle->m_acted = true;
  EngineUnit* other = mover(MapLoc(5, 2));
  // The target at (4,2) is two squares from the idle armour. Being registered is not enough, since
  // m_acted is looked at again when the shot is due.
  EXPECT_EQ(step(other, kWest), 0);
  EXPECT_TRUE(of_type(m_events, EVENT_COMBAT).empty());
  EXPECT_TRUE(on_watch(idle)) << "a firer that did not fire keeps its place";

  // The owner's next turn starts with the watch taken down.
  idle->m_acted = false;
  m_engine->m_cur_player = 0;
  // The start of the turn takes down even a watch that never fired, so no registration carries
  // over into the owner's own turn.
  m_engine->start_of_turn(0, m_events);
  EXPECT_FALSE(on_watch(idle));
}

TEST_F(DefensiveFireTest, TheLargerRowFiresFirstThenTheSmallerColumn) {
  // Firers around the target, registered in an order unlike the search order.
  EngineUnit* north = watch("AR", MapLoc(5, 3));       // dy -2
  EngineUnit* south_east = watch("AR", MapLoc(6, 6));  // dy +1, dx +1
  EngineUnit* west = watch("AR", MapLoc(3, 5));        // dy 0, dx -2
  EngineUnit* south_west = watch("AR", MapLoc(4, 6));  // dy +1, dx -1
  EngineUnit* in = mover(MapLoc(5, 5));
  // Each of the four shots has to find a living target, otherwise the sequence would be cut short.
  in->m_hits = 1000;  // lives through every shot
  // No step is run, so nothing has revealed the target yet. Without this spot seat 0 would not see
  // it and nobody would fire.
  m_engine->make_hard_spot(in, 0, false, m_scan, false);
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), GE::DEFFIRE_SURVIVED);
  const auto reports = combats(1);
  ASSERT_EQ(reports.size(), 4u);
  // Row 6 comes first, with column 4 before column 6, then row 5, then row 3. Registration order
  // was north, south-east, west, south-west, so it plays no part.
  EXPECT_EQ(reports[0]->m_att_loc, south_west->m_loc);
  EXPECT_EQ(reports[1]->m_att_loc, south_east->m_loc);
  EXPECT_EQ(reports[2]->m_att_loc, west->m_loc);
  EXPECT_EQ(reports[3]->m_att_loc, north->m_loc);
  for (const EngineUnit* u : {north, south_east, west, south_west}) EXPECT_FALSE(on_watch(u));
  m_events.clear();
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), GE::DEFFIRE_NONE) << "nobody is left on watch";
  EXPECT_TRUE(m_events.empty());
}

TEST_F(DefensiveFireTest, WhenTheFirstShotKillsTheOthersHoldTheirFire) {
  fresh(100);
  EngineUnit* first = watch("AR", MapLoc(5, 7));  // dy +2
  EngineUnit* second = watch("AR", MapLoc(5, 3)); // dy -2
  EngineUnit* in = mover(MapLoc(5, 5));
  const int32_t id = in->id();
  // Placing a unit does not reveal it. The same call fires once scan_square has run, which shows
  // that sight is a condition of its own.
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), 0) << "nobody sees it yet";
  m_engine->scan_square(in->m_loc, m_scan);
  ASSERT_TRUE(m_engine->player_sees_unit(*in, 0));
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), GE::DEFFIRE_DESTROYED);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  ASSERT_EQ(combats(1).size(), 1u);
  EXPECT_EQ(combats(1)[0]->m_att_loc, first->m_loc);
  EXPECT_FALSE(on_watch(first));
  // A firer that had no target left keeps both its place in the index and its right to act.
  EXPECT_TRUE(on_watch(second));
  EXPECT_FALSE(second->m_acted);
}

// Each case changes one thing of the standard set-up (armour on watch at
// (2,5), infantry stepping from (5,5) to (4,5), two squares off).
TEST_F(DefensiveFireTest, WhoHoldsFire) {
  enum Change { NONE, RULE_OFF, STACK_TREATY, SPOT_TREATY, NO_RANGE_ATTACK, UNSEEN, OWN_RANGE_SHORT, SAME_OWNER };
  const struct {
    const char* what;
    Change change;
    bool fires;
  } cases[] = {
      {"standard", NONE, true},
      {"the rule is off", RULE_OFF, false},
      {"a stack treaty", STACK_TREATY, false},
      {"a spotting treaty only", SPOT_TREATY, true},
      {"no range attack on the type", NO_RANGE_ATTACK, false},
      {"the firer cannot see it", UNSEEN, false},
      {"beyond the firer's own range, inside the search", OWN_RANGE_SHORT, false},
      {"the firer's own unit", SAME_OWNER, false},
  };
  // Each case rebuilds the game, so a changed rule, treaty or type does not leak into the next
  // one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    EngineUnit* ar = watch("AR", MapLoc(2, 5));
    EngineUnit* in = mover(MapLoc(5, 5));
    switch (c.change) {
      case NONE: break;
      case RULE_OFF: m_config.m_rules.m_def_combat_deffire = false; break;
      case STACK_TREATY:
      case SPOT_TREATY:
        m_engine->m_relations = std::make_unique<RelationMatrix>(true, true, true, true, true, true, true);
        // Only the kind of treaty differs between the two cases: the stack treaty stops the fire,
        // the spotting treaty does not.
        ASSERT_TRUE(m_engine->m_relations->add_treaty(0, 1, c.change == STACK_TREATY ? TREATY_STACK : TREATY_SPOT));
        break;
      // The attacks are removed after the armour was registered, so it is the check made at firing
      // time that holds the shot.
      case NO_RANGE_ATTACK: type("AR")->range_attacks.clear(); break;
      case UNSEEN:
        // With a sight of 1 the firer cannot see a target two squares off, though its fire range
        // would reach it.
        for (int32_t& v : type("AR")->base_scan) v = 1;
        break;
      case OWN_RANGE_SHORT:
        // Another type reaches farther, so the search still covers the square.
        type("AR")->fire_range = 1;
        type("SB")->fire_range = 3;
        // Recomputes the search reach from the new ranges. It becomes 3, so the armour is found
        // two squares from the target and then held back by its own range of 1.
        m_engine->m_unit_db.prepare_for_game();
        ASSERT_EQ(m_engine->m_unit_db.max_fire_range, 3);
        break;
      // The turn passes to seat 0 as well, so that the unit's new owner is the one moving it.
      case SAME_OWNER: in->m_owner = 0; m_engine->m_cur_player = 0; break;
    }
    const int32_t rc = step(in, kWest);
    EXPECT_EQ(rc, c.fires ? 59 : 0);
    EXPECT_EQ(of_type(m_events, EVENT_COMBAT).empty(), !c.fires);
    // Whoever holds fire stays registered and whoever fires leaves, so this is the exact opposite
    // of the expected shot.
    EXPECT_EQ(on_watch(ar), !c.fires);
  }
}

TEST_F(DefensiveFireTest, HostedFirersNeedEveryHostToAllowIt) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    fresh();
    type("CI")->allow_hosted_fire = allowed;
    // The city gets its own sight, so that seeing the target does not depend on the armour inside
    // it and only the permission differs.
    scans("CI", 3);
    EngineUnit* city = place("CI", 0, MapLoc(2, 5));
    EngineUnit* ar = place_in("AR", city);
    // Registration succeeds with or without the permission. The host is asked only when a shot is
    // due.
    ASSERT_TRUE(m_engine->register_defensive_fire(ar));
    EngineUnit* in = mover(MapLoc(5, 5));
    EXPECT_EQ(step(in, kWest), allowed ? 59 : 0);
    EXPECT_EQ(on_watch(ar), !allowed);
  }
}

TEST_F(DefensiveFireTest, ACarriedTargetIsNeverFiredAt) {
  EngineUnit* ar = watch("AR", MapLoc(2, 5));
  EngineUnit* lc = place("LC", 1, MapLoc(4, 5));
  EngineUnit* in = place_in("IN", lc);
  m_engine->make_hard_spot(in, 0, false, m_scan, false);
  // Makes sure the target is visible, so that being carried is the only reason left for holding
  // fire.
  ASSERT_TRUE(m_engine->player_sees_unit(*in, 0));
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), GE::DEFFIRE_NONE);
  EXPECT_TRUE(of_type(m_events, EVENT_COMBAT).empty());
  EXPECT_TRUE(on_watch(ar));

  // Set down where it stands, it is fair game.
  m_engine->unload_unit(in);
  // Unit, square and visibility are unchanged and only the carrier is gone. The armour can fire
  // now because the earlier attempt did not use up its watch.
  EXPECT_EQ(m_engine->defensive_fire(in, m_events), GE::DEFFIRE_SURVIVED);
  EXPECT_EQ(combats(1).size(), 1u);
}

TEST_F(DefensiveFireTest, EachLevelDrawsFireFromItsOwnClass) {
  // Ground armour and a submarine both on watch; each fires only at its level.
  arm("SB", 2, 1, "SB");
  // The armour also gets an attack on submarines, so its silence below cannot be put down to a
  // missing attack.
  arm("AR", 2, 1, "SB");
  m_engine->m_unit_db.prepare_for_game();
  EngineUnit* ar = place("AR", 0, MapLoc(2, 5));
  // Both firers are two columns and one row away from the diver at (4,6), so distance favours
  // neither. The level decides which index each is registered in.
  EngineUnit* sb = place("SB", 0, MapLoc(2, 7), LEVEL_SUB_GROUND);
  ASSERT_TRUE(m_engine->register_defensive_fire(ar));
  ASSERT_TRUE(m_engine->register_defensive_fire(sb));
  EXPECT_TRUE(on_watch(sb, LOC_SUB_DEFFIRE));

  EngineUnit* diver = place("SB", 1, MapLoc(4, 6), LEVEL_SUB_GROUND);
  m_engine->make_hard_spot(diver, 0, false, m_scan, false);
  EXPECT_EQ(m_engine->defensive_fire(diver, m_events), GE::DEFFIRE_SURVIVED);
  ASSERT_EQ(combats(1).size(), 1u);
  EXPECT_EQ(combats(1)[0]->m_att_loc, sb->m_loc) << "only the submarine reaches below";
  EXPECT_TRUE(on_watch(ar));
  EXPECT_FALSE(on_watch(sb, LOC_SUB_DEFFIRE));

  // An index class that does not exist answers nothing.
  EXPECT_EQ(m_engine->defensive_fire_class(diver, LOC_GROUND, m_events), GE::DEFFIRE_NONE);
}

TEST_F(DefensiveFireTest, AReenteringUnitFacesTheOrbitalWatchFirstThenTheGround) {
  enum Watch { BOTH_MISS, ORBIT_KILLS, ORBIT_ONLY };
  for (Watch w : {BOTH_MISS, ORBIT_KILLS, ORBIT_ONLY}) {
    SCOPED_TRACE(w);
    fresh();
    UnitType* sa = type("SA");
    sa->defensive_fire = true;
    sa->max_strength = 3;
    // The orbital firer hits for certain only in the case where it has to kill. Otherwise its
    // chance is 1.
    arm("SA", 1, w == ORBIT_KILLS ? 100 : 1, "SA");
    arm("AR", 2, 1, "SA");
    m_engine->m_unit_db.prepare_for_game();
    EngineUnit* sat = watch("SA", MapLoc(5, 4), LEVEL_ORBITAL);
    EXPECT_TRUE(on_watch(sat, LOC_ORBIT_DEFFIRE));
    // In ORBIT_ONLY there is no ground firer and this stays null, so only the other two cases may
    // use it.
    EngineUnit* ar = w == ORBIT_ONLY ? nullptr : watch("AR", MapLoc(5, 7));
    EngineUnit* target = place("SA", 1, MapLoc(5, 5), LEVEL_REENTRY);
    const int32_t id = target->id();
    m_engine->make_hard_spot(target, 0, false, m_scan, false);
    const int32_t rc = m_engine->defensive_fire(target, m_events);
    const auto reports = combats(1);
    ASSERT_FALSE(reports.empty());
    // By rows alone the armour in row 7 would come before the satellite in row 4. The satellite
    // still fires first, so the orbital index is searched completely before the ground one.
    EXPECT_EQ(reports[0]->m_att_loc, sat->m_loc) << "orbit first";
    switch (w) {
      case ORBIT_KILLS:
        EXPECT_EQ(rc, GE::DEFFIRE_DESTROYED);
        EXPECT_EQ(m_engine->find_unit(id), nullptr);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(on_watch(ar)) << "the ground watch never fired";
        break;
      case BOTH_MISS:
        EXPECT_EQ(rc, GE::DEFFIRE_SURVIVED);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1]->m_att_loc, ar->m_loc);
        EXPECT_FALSE(on_watch(ar));
        break;
      case ORBIT_ONLY:
        // The two searches are combined: an empty ground search must not overwrite the result of
        // the shots from orbit.
        EXPECT_EQ(rc, GE::DEFFIRE_SURVIVED) << "shots from orbit count though nobody below fired";
        EXPECT_EQ(reports.size(), 1u);
        break;
    }
    EXPECT_FALSE(on_watch(sat, LOC_ORBIT_DEFFIRE));
  }
}

TEST_F(DefensiveFireTest, ARefusedShotLeavesTheFirerOnWatch) {
  // Letter L cannot reach a flying aircraft: the shot is refused.
  arm("AR", 2, 50, "FI", 'L');
  EngineUnit* ar = watch("AR", MapLoc(2, 5));
  EngineUnit* fi = place("FI", 1, MapLoc(4, 5), LEVEL_OVERFLIGHT);
  m_engine->make_hard_spot(fi, 0, false, m_scan, false);
  // An attack on the type, range and sight are all present, yet a refused shot counts as no shot
  // at all and costs the firer nothing.
  EXPECT_EQ(m_engine->defensive_fire(fi, m_events), GE::DEFFIRE_NONE);
  EXPECT_TRUE(on_watch(ar));
  EXPECT_FALSE(ar->m_acted);
}

// ---- mines

TEST_F(DefensiveFireTest, AFiftyPercentMineKillsAThreeHitUnitAboutOneTimeInEight) {
  m_config.m_rules.m_def_combat_deffire = false;
  // The chance in percent that the mine takes a hit. For three hits that gives 0.5 x 0.5 x 0.5 =
  // 1/8, or about 500 kills in 4000 trials.
  m_engine->m_unit_db.mine = 50;
  type("IN")->max_strength = 3;
  const MapLoc sq(6, 6);
  mt_seed(12345);
  constexpr int kTrials = 4000;
  int killed = 0;
  EngineUnit* in = nullptr;
  for (int i = 0; i < kTrials; ++i) {
    // A survivor is used again with its hits restored, and a new unit is placed only after a kill.
    if (!in) in = place("IN", 1, sq);
    in->m_hits = 3;
    // A kill leaves a mine with one charge behind, so it is removed to let each trial start with a
    // full one.
    if (m_engine->m_map->mine_at(sq)) m_engine->m_map->remove_mine(sq);
    put_mine(sq, 2);
    // True means the unit was destroyed and the pointer is dead, so it is cleared before the next
    // trial.
    if (m_engine->check_mine_on_arrival(in, m_events)) {
      ++killed;
      in = nullptr;
      ASSERT_NE(m_engine->m_map->mine_at(sq), nullptr) << "a kill costs one charge";
      ASSERT_EQ(m_engine->m_map->mine_at(sq)->m_charges, 1);
    } else {
      ASSERT_EQ(m_engine->m_map->mine_at(sq), nullptr) << "a survivor clears the mine";
      ASSERT_GT(in->m_hits, 0);
    }
    m_events.clear();
    m_scan.clear();
  }
  // The seed fixes the count; it lies well inside the band around 1/8.
  EXPECT_EQ(killed, 509);
  // The band is 400 to 600. It still states the intended odds if the exact count ever has to be
  // updated for a different order of random draws.
  EXPECT_GT(killed, kTrials / 8 - 100);
  EXPECT_LT(killed, kTrials / 8 + 100);
}

TEST_F(DefensiveFireTest, MineChargesAndWhatTheOwnerIsTold) {
  m_config.m_rules.m_def_combat_deffire = false;
  m_engine->m_unit_db.mine = 99;
  const MapLoc sq(6, 6);
  // A kill with the last charge takes the mine away too.
  put_mine(sq, 1);
  EngineUnit* in = place("IN", 1, sq);
  in->m_hits = 1;
  mt_seed(7);
  int32_t id = in->id();
  ASSERT_TRUE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  EXPECT_EQ(m_engine->m_map->mine_at(sq), nullptr);
  // The mine is gone, but the seat that lost the unit keeps the square marked as one where it
  // learned of a mine.
  EXPECT_TRUE(m_engine->m_view_grids[1]->test(sq, VIEW_MINE_KNOWN));
  const auto deaths = of_type(m_events, EVENT_UNIT_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_reason, 11);

  // A survivor of a nearly harmless mine: hit, then told the mine is gone.
  m_events.clear();
  m_engine->m_unit_db.mine = 1;
  put_mine(sq, 2);
  in = place("IN", 1, sq);
  id = in->id();
  // The generator is not seeded again, so this result depends on the draws made since mt_seed(7).
  // Adding a draw above could change it.
  EXPECT_FALSE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_EQ(m_engine->m_map->mine_at(sq), nullptr);
  // Living through a mine earns the unit one point of experience.
  EXPECT_EQ(in->m_experience, 1);
  std::vector<bool> shown;
  for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE))
    if (e->m_player == 1) shown.push_back(static_cast<const LocationUpdateEvent*>(e)->m_mine[0]);
  // Only the first two updates are checked, since their order matters: the mine has to be shown
  // before it is shown as gone. Further updates may follow.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(shown[0]) << "the blast shows the mine";
  EXPECT_FALSE(shown[1]) << "then its end";
  const auto blasts = of_type(m_events, EVENT_DETONATION);
  // The list is not filtered by seat, so this also proves that seat 0, the owner of the mine, gets
  // no detonation event.
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->m_player, 1);
}

TEST_F(DefensiveFireTest, TypesThatDisableMinesPassUnharmed) {
  m_config.m_rules.m_def_combat_deffire = false;
  m_engine->m_unit_db.mine = 99;
  type("EN")->disables_mines = true;
  const MapLoc sq(4, 5);
  put_mine(sq, 2);
  EngineUnit* en = place("EN", 1, MapLoc(5, 5));
  en->m_moves = 2;
  mt_seed(3);
  EXPECT_EQ(step(en, kWest), 0);
  EXPECT_EQ(en->m_loc, sq);
  ASSERT_NE(m_engine->m_map->mine_at(sq), nullptr);
  EXPECT_EQ(m_engine->m_map->mine_at(sq)->m_charges, 2);
  EXPECT_TRUE(of_type(m_events, EVENT_DETONATION).empty());
  // The explosion itself also spares such a unit when called directly, not only the check made on
  // arrival.
  EXPECT_EQ(m_engine->mine_explosion(en, m_engine->m_map->mine_at(sq), m_events), 0);
  // Compares the next random number with the first one after the same seed. They match only if
  // neither the step nor the explosion drew anything, which keeps later random results unchanged.
  const uint32_t after = mt_next();
  mt_seed(3);
  EXPECT_EQ(after, mt_next()) << "nothing was drawn for the mine";

  // The same step by infantry sets a mine off.
  const MapLoc other(4, 8);
  put_mine(other, 2);
  EngineUnit* in = place("IN", 1, MapLoc(5, 8));
  in->m_moves = 3;
  m_events.clear();
  // Both hits are lost with a chance of 0.99 x 0.99, about 98 percent. The seed set just above
  // makes the outcome repeatable.
  EXPECT_EQ(step(in, kWest), 57) << "a 99 percent mine against 2 hits";
  EXPECT_FALSE(of_type(m_events, EVENT_DETONATION).empty());
}

}  // namespace
}  // namespace enginetest
