// Bomb runs, bombardments, range fire, shots at nothing and nuclear
// explosions. Fights run on the seeded main generator; the seeds are picked
// by replaying the draws the rules give, in their order, so a routine that
// draws in another order or at another chance fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/relation_matrix.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/engine/support/fight_replay.h"

namespace enginetest {
namespace {

// Predicts a fight by drawing from the main generator: ah and dh are the hits of the two sides, ad
// and dd the damage each deals. It must be called with the generator where the engine's first roll
// would find it, so draws made before the fight have to be repeated first.
Fight replay(int32_t chance, int32_t ah, int32_t dh, int32_t ad, int32_t dd) {
  return replay_fight(chance, ah, dh, ad, dd);
}

// Runs each fight between seat 0 and seat 1 from a seed chosen for its outcome. find_seed() tries
// a predicate that repeats the expected draws, the test seeds the generator with the result, and
// the engine call then has to arrive at the same outcome. Attacks are granted by editing the unit
// types of the current engine, so a test that calls fresh() must grant them again.
class BombingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fresh();
  }
  // Replaces the engine and drops the events collected so far. Units and types obtained from the
  // previous engine must not be used after this.
  void fresh() {
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_events.clear();
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  // Adds an entry to the list used for moving attacks and returns it, so that the caller can set
  // more fields, such as damage. The reference holds until the next entry is added to the same
  // type.
  UnitAttack& give_attack(const char* attacker, const char* defender, char letter, int32_t probability) {
    UnitType* t = type(attacker);
    t->move_attacks.push_back(UnitAttack(letter, BasicId(defender), probability));
    return t->move_attacks.back();
  }
  // Same for the separate list that range fire reads.
  UnitAttack& give_range_attack(const char* firer, const char* target, char letter, int32_t probability) {
    UnitType* t = type(firer);
    t->range_attacks.push_back(UnitAttack(letter, BasicId(target), probability));
    return t->range_attacks.back();
  }
  RulesRecord& rules() { return m_config.m_rules; }
  // Looks the unit up by id, as its pointer may no longer be valid after a fight. Tests therefore
  // save the id before they attack.
  bool alive(int32_t id) const { return m_engine->find_unit(id) != nullptr; }

  std::vector<const CombatEvent*> reports_for(int32_t player) const {
    std::vector<const CombatEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_COMBAT))
      if (e->m_player == player) out.push_back(static_cast<const CombatEvent*>(e));
    return out;
  }
  // Finds the first death event for the unit, whichever player receives it, or null if it did not
  // die.
  const UnitDeathEvent* death_of(int32_t id) const {
    for (const GameEvent* e : of_type(m_events, EVENT_UNIT_DEATH))
      if (static_cast<const UnitDeathEvent*>(e)->m_unit_id == id) return static_cast<const UnitDeathEvent*>(e);
    return nullptr;
  }
  std::vector<const DetonationEvent*> explosions() const {
    std::vector<const DetonationEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_DETONATION))
      out.push_back(static_cast<const DetonationEvent*>(e));
    return out;
  }

  // The engineer as a gun: range 2, damage 2, firing at armour.
  void make_gun(char letter, int32_t probability) {
    UnitType* en = type("EN");
    en->fire_range = 2;
    en->fire_damage = 2;
    give_range_attack("EN", "AR", letter, probability);
  }
};

// ---- range fire

TEST_F(BombingTest, RangeFireHitsUntilTheFirstMiss) {
  // Chance 60, damage 2, against 5 hits. The target draw (one number below the
  // cargo count + 1) comes first, then one roll per round.
  const uint32_t hit_then_miss = find_seed([] {
    // A draw below 1 can only give 0, but it is repeated so that the rolls after it stay in step
    // with the engine's.
    mt_random(1);
    return roll() <= 60 && roll() > 60;
  });
  // Three hits of damage 2 are needed to destroy 5 hits: 3 are left after the first, 1 after the
  // second, none after the third.
  const uint32_t three_hits = find_seed([] {
    mt_random(1);
    return roll() <= 60 && roll() <= 60 && roll() <= 60;
  });
  struct Case {
    char letter;
    uint32_t seed;
    int32_t hits_after;  // -1: destroyed
  };
  // After one hit and a miss, X and L leave the target 5 - 2 = 3 hits, while Y and Z leave it all
  // 5. Three hits in a row destroy it under X, L and Z alike.
  const Case cases[] = {
      {'X', hit_then_miss, 3}, {'L', hit_then_miss, 3}, {'Y', hit_then_miss, 5}, {'Z', hit_then_miss, 5},
      {'X', three_hits, -1},   {'L', three_hits, -1},   {'Z', three_hits, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " seed " + std::to_string(c.seed));
    fresh();
    make_gun(c.letter, 60);
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    EngineUnit* target = place("AR", 1, MapLoc(4, 3));
    gun->m_moves = 2;
    target->m_hits = 5;
    // Saved now because the target is gone in the cases with three hits.
    const int32_t tid = target->id();
    mt_seed(c.seed);
    mt_random(1);
    // Range fire is a fight in which the shooter stakes a single hit: the first miss uses it up
    // and ends the fight. The real unit has 2 hits and keeps them.
    const Fight expected = replay(60, 1, 5, 2, 1);

    // Rewinds the generator, which the prediction has advanced.
    mt_seed(c.seed);
    // The result speaks for the shooter, so it is the same whether or not the target is destroyed.
    EXPECT_EQ(m_engine->range_fire(gun, true, target, m_events), GE::COMBAT_ATTACKER_LIVES);
    const auto mine = reports_for(0);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]->m_attack_type, c.letter);
    EXPECT_EQ(mine[0]->m_rounds, expected.rounds);
    ASSERT_EQ(reports_for(1).size(), 1u) << "the target's owner hears of it too";
    if (c.hits_after < 0) {
      EXPECT_TRUE(mine[0]->m_attacker_won);
      EXPECT_FALSE(alive(tid));
      ASSERT_NE(death_of(tid), nullptr);
      EXPECT_EQ(death_of(tid)->m_reason, 2);
    } else {
      // Round one is the hit for 2 and round two the miss, which costs the shooter's side its 1.
      EXPECT_EQ(expected.rounds, (std::vector<CombatRound>{{0, 2}, {1, 1}}));
      EXPECT_FALSE(mine[0]->m_attacker_won);
      ASSERT_TRUE(alive(tid));
      EXPECT_EQ(target->m_hits, c.hits_after);
      EXPECT_EQ(target->m_experience, 1) << "the target scored the miss";
    }
    // The shooter is never hurt and its shot is spent.
    EXPECT_TRUE(alive(gun->id()));
    EXPECT_EQ(gun->m_hits, 2);
    EXPECT_EQ(gun->m_moves, 0);
    EXPECT_TRUE(gun->m_acted);
    // Experience for the hits it inflicted, worn down or not.
    EXPECT_EQ(gun->m_experience, c.hits_after < 0 ? 5 : 2);
    // The target's owner now knows where the shot came from.
    HardSpot* spot = m_engine->ground_spot_at(gun->m_loc, 1);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_unit_id, gun->id());
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

// Fires with the second argument false. The target's owner gets its report as usual, while the
// shooter learns just that something exploded at the square.
TEST_F(BombingTest, UnseenShotGetsNoReportAndNoExperience) {
  make_gun('X', 60);
  EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
  EngineUnit* target = place("AR", 1, MapLoc(4, 3));
  target->m_hits = 5;
  mt_seed(find_seed([] {
    mt_random(1);
    return roll() <= 60 && roll() > 60;
  }));
  EXPECT_EQ(m_engine->range_fire(gun, false, target, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_TRUE(reports_for(0).empty());
  EXPECT_EQ(reports_for(1).size(), 1u);
  const auto booms = explosions();
  ASSERT_EQ(booms.size(), 1u);
  EXPECT_EQ(booms[0]->m_player, 0);
  EXPECT_EQ(booms[0]->m_loc, MapLoc(4, 3));
  EXPECT_FALSE(booms[0]->m_nuclear);
  EXPECT_EQ(gun->m_experience, 0);
  EXPECT_EQ(target->m_hits, 3) << "the shot still struck";
  EXPECT_TRUE(gun->m_acted);
}

TEST_F(BombingTest, RangeBombHitsTheTargetOrItsCargo) {
  // Y against a landing craft carrying two infantry: the draw below 3 picks
  // the unit hit (2 the craft itself); a won shot kills a hit cargo unit with
  // reason 3 and leaves the craft's own hits alone.
  give_range_attack("EN", "LC", 'Y', 60);
  type("EN")->fire_range = 2;
  // More than the craft's 3 hits, so a single hit wins the fight.
  type("EN")->fire_damage = 5;
  // 0 is the first unit aboard; 2 equals the number of units carried and so stands for the craft.
  for (uint32_t pick : {0u, 2u}) {
    SCOPED_TRACE("pick " + std::to_string(pick));
    fresh();
    give_range_attack("EN", "LC", 'Y', 60);
    type("EN")->fire_range = 2;
    type("EN")->fire_damage = 5;
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    EngineUnit* craft = place("LC", 1, MapLoc(3, 3));
    EngineUnit* first = place_in("IN", craft);
    place_in("IN", craft);
    const int32_t first_id = first->id();
    // The pick is drawn before the roll. In the other range tests its value does not matter, here
    // it decides who is hit.
    mt_seed(find_seed([&] { return mt_random(3) == pick && roll() <= 60; }));
    EXPECT_EQ(m_engine->range_fire(gun, true, craft, m_events), GE::COMBAT_ATTACKER_LIVES);
    EXPECT_EQ(craft->m_hits, 3);
    if (pick == 0) {
      EXPECT_FALSE(alive(first_id));
      EXPECT_EQ(death_of(first_id)->m_reason, 3);
      EXPECT_EQ(craft->m_cargo.size(), 1u);
      ASSERT_EQ(reports_for(0).size(), 1u);
      EXPECT_EQ(reports_for(0)[0]->m_def_type, BasicId("IN")) << "the report names the unit hit";
    } else {
      EXPECT_EQ(craft->m_cargo.size(), 2u);
      EXPECT_TRUE(reports_for(0).empty()) << "a won shot at a carrier that is no producer is not reported";
    }
  }
}

// Each case starts from a shot that would be possible and spoils one condition. A refusal must
// leave no trace: no draw, no event, no movement spent and no hits lost.
TEST_F(BombingTest, RangeFireRefusals) {
  struct Case {
    const char* name;
    std::function<void(EngineUnit*, EngineUnit*)> set_up;
  };
  // In the first case the target stands three squares away from (2, 2), one beyond the gun's range
  // of 2.
  const Case cases[] = {
      {"out of range", [](EngineUnit*, EngineUnit* t) { t->m_loc = MapLoc(5, 2); }},
      {"has acted", [](EngineUnit* g, EngineUnit*) { g->m_acted = true; }},
      {"no range", [this](EngineUnit*, EngineUnit*) { type("EN")->fire_range = 0; }},
      {"no damage", [this](EngineUnit*, EngineUnit*) { type("EN")->fire_damage = 0; }},
      {"own unit", [](EngineUnit*, EngineUnit* t) { t->m_owner = 0; }},
      {"kill letter of the move list", [this](EngineUnit*, EngineUnit*) {
         type("EN")->range_attacks.back().attack_type = 'K';
       }},
      {"no entry for the target", [this](EngineUnit*, EngineUnit*) {
         // The sole entry now names infantry, so there is none left for the armour that is shot
         // at.
         type("EN")->range_attacks.back().defender = BasicId("IN");
       }},
      {"unset probability", [this](EngineUnit*, EngineUnit*) {
         // INT_MAX marks a probability that was not filled in; it must not be taken for a certain
         // hit.
         type("EN")->range_attacks.back().probability = INT_MAX;
       }},
      {"squares shared by treaty", [this](EngineUnit*, EngineUnit*) {
         m_engine->m_relations =
             std::make_unique<RelationMatrix>(false, false, false, true, false, false, true);
         // The treaty alone rules out the shot: the two units stand on different squares here.
         m_engine->m_relations->add_treaty(0, 1, TREATY_STACK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    make_gun('X', 60);
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    EngineUnit* target = place("AR", 1, MapLoc(4, 2));
    gun->m_moves = 2;
    // Runs after the gun, its attack entry and the target exist, because the cases change any of
    // the three.
    c.set_up(gun, target);
    mt_seed(9);
    EXPECT_EQ(m_engine->range_fire(gun, true, target, m_events), GE::COMBAT_NOT_POSSIBLE);
    // Checks that the generator is still where seeding it with 9 put it, so the refusal came
    // before the first draw.
    expect_no_draw(9);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(gun->m_moves, 2);
    EXPECT_EQ(target->m_hits, 9);
  }
}

TEST_F(BombingTest, OnlyAKillShotThatMissesWearsACarrierDown) {
  // A landing craft (3 hits, room 2) carrying two infantry, hit once for 2
  // and then missed. Under X it keeps 1 hit and room for one: one of the two,
  // drawn at random, is lost. A siege shot (Z) takes neither hits nor cargo.
  for (char letter : {'X', 'Z'}) {
    SCOPED_TRACE(std::string(1, letter));
    fresh();
    give_range_attack("EN", "LC", letter, 60);
    type("EN")->fire_range = 2;
    type("EN")->fire_damage = 2;
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    EngineUnit* craft = place("LC", 1, MapLoc(3, 3));
    place_in("IN", craft);
    place_in("IN", craft);
    // A siege has one draw more at the start, for the defender among the two units aboard. Leaving
    // it out would put the rolls one draw off. The draw for the unit lost under X comes after the
    // fight and needs no seed, as both units aboard are infantry.
    mt_seed(find_seed([&] {
      if (letter == 'Z') mt_random(2);  // the siege defender
      mt_random(3);                     // the unit a range bomb would hit
      return roll() <= 60 && roll() > 60;
    }));
    EXPECT_EQ(m_engine->range_fire(gun, true, craft, m_events), GE::COMBAT_ATTACKER_LIVES);
    if (letter == 'X') {
      EXPECT_EQ(craft->m_hits, 1);
      EXPECT_EQ(craft->m_cargo.size(), 1u);
      ASSERT_EQ(reports_for(0).size(), 1u);
      // The loss is reported by type, apart from the defender itself.
      EXPECT_EQ(reports_for(0)[0]->m_def_losses, (std::vector<BasicId>{BasicId("IN")}));
    } else {
      EXPECT_EQ(craft->m_hits, 3);
      EXPECT_EQ(craft->m_cargo.size(), 2u);
      ASSERT_EQ(reports_for(0).size(), 1u);
      EXPECT_TRUE(reports_for(0)[0]->m_def_losses.empty());
      EXPECT_EQ(reports_for(0)[0]->m_def_type, BasicId("IN")) << "the report names the siege defender";
    }
  }
}

// No seed is set, because the rolls do not matter: a shot that is possible returns the same result
// for a hit and a miss. The case sets both the level and the landed flag, as a landed aircraft has
// them.
TEST_F(BombingTest, LandedOnlyLettersSpareFlyingAircraft) {
  for (bool landed : {false, true}) {
    SCOPED_TRACE(landed ? "landed" : "flying");
    fresh();
    type("EN")->fire_range = 2;
    type("EN")->fire_damage = 5;
    give_range_attack("EN", "FI", 'L', 60);
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    EngineUnit* plane = place("FI", 1, MapLoc(3, 3), landed ? LEVEL_GROUND : LEVEL_OVERFLIGHT);
    plane->m_landed = landed;
    const int32_t result = m_engine->range_fire(gun, true, plane, m_events);
    EXPECT_EQ(result, landed ? GE::COMBAT_ATTACKER_LIVES : GE::COMBAT_NOT_POSSIBLE);
  }
}

// ---- shots at nothing

TEST_F(BombingTest, ShotAtAnEmptySquareMayDestroyItsMineOrRoad) {
  const MapLoc sq(4, 4);
  struct Case {
    const char* name;
    bool mine, road, empty_square;
    int32_t kmine, kroad;
    std::vector<uint32_t> draws;  // bounds of the draws, in order
    bool mine_after, road_after;
  };
  // In the last case a unit had been on the square: both mine and road survive and nothing is
  // drawn, although both chances are 100.
  const Case cases[] = {
      {"mine only, sure", true, false, true, 100, 0, {100}, false, false},
      {"mine only, never", true, false, true, 0, 100, {100}, true, false},
      {"road only, sure", false, true, true, 0, 100, {100}, false, false},
      {"neither", false, false, true, 100, 100, {}, false, false},
      {"a unit was there", true, true, false, 100, 100, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    m_engine->m_unit_db.kmine = c.kmine;
    m_engine->m_unit_db.kroad = c.kroad;
    if (c.mine) m_engine->toggle_mine(1, sq, m_scan);
    if (c.road) m_engine->m_map->set_road(sq);
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    gun->m_moves = 2;
    mt_seed(3);
    m_engine->shot_at_nothing(gun, sq, c.empty_square, m_events);
    // The draws were exactly these.
    const uint32_t next = mt_next();
    mt_seed(3);
    for (uint32_t bound : c.draws) mt_random(bound);
    EXPECT_EQ(next, mt_next());
    EXPECT_EQ(m_engine->m_map->mine_at(sq) != nullptr, c.mine_after);
    EXPECT_EQ(m_engine->m_map->has_road(sq), c.road_after);
    // The explosion is shown to the shooter even when nothing was there to be struck.
    ASSERT_EQ(explosions().size(), 1u);
    EXPECT_EQ(explosions()[0]->m_player, 0);
    EXPECT_EQ(gun->m_moves, 0);
    EXPECT_TRUE(gun->m_acted);
  }

  // With both, a coin picks the one struck: 0 the mine, 1 the road.
  for (uint32_t coin : {0u, 1u}) {
    SCOPED_TRACE("coin " + std::to_string(coin));
    fresh();
    // With both chances at 100 the coin alone decides what is destroyed, so the seed needs to fix
    // no more than the first draw.
    m_engine->m_unit_db.kmine = 100;
    m_engine->m_unit_db.kroad = 100;
    m_engine->toggle_mine(1, sq, m_scan);
    m_engine->m_map->set_road(sq);
    EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
    mt_seed(find_seed([&] { return mt_random(2) == coin; }));
    m_engine->shot_at_nothing(gun, sq, true, m_events);
    EXPECT_EQ(m_engine->m_map->mine_at(sq) != nullptr, coin == 1);
    EXPECT_EQ(m_engine->m_map->has_road(sq), coin == 0);
  }
}

// Calls the clean-up step of a shot by itself: movement goes to 0, the unit counts as having
// acted, and with the option switched on below its readiness drops by one, here from 3 to 2.
TEST_F(BombingTest, EndOfFireSpendsTheShot) {
  rules().m_def_combat_ueff = true;
  EngineUnit* gun = place("EN", 0, MapLoc(2, 2));
  gun->m_moves = 2;
  gun->m_readiness = 3;
  m_engine->end_fire(gun, true, m_events);
  EXPECT_EQ(gun->m_moves, 0);
  EXPECT_TRUE(gun->m_acted);
  EXPECT_EQ(gun->m_readiness, 2);
  const auto updates = of_type(m_events, EVENT_UNIT_UPDATE);
  // The three changes arrive in one update, not in one each.
  ASSERT_EQ(updates.size(), 1u);
  const auto* u = static_cast<const UnitUpdateEvent*>(updates[0]);
  EXPECT_TRUE(u->changed(UPDATE_MOVES));
  EXPECT_TRUE(u->changed(UPDATE_ACTED));
  EXPECT_TRUE(u->changed(UPDATE_COMBAT_EFF));

  m_events.clear();
  // With false the same step sends nothing, which leaves the telling to the caller.
  m_engine->end_fire(gun, false, m_events);
  EXPECT_TRUE(m_events.empty());
  // Drops whatever marks the silent call above has left on the unit.
  m_engine->clear_dirty();
}

// ---- bomb runs

TEST_F(BombingTest, BombRunOnATransportHitsItOrOneOfItsCargo) {
  // A fighter bombs a transport holding three units: a draw below 4 picks the
  // unit hit, 3 the transport itself.
  set_terrain(MapLoc(4, 3), T_SEA);
  for (uint32_t pick : {1u, 3u}) {
    SCOPED_TRACE("pick " + std::to_string(pick));
    fresh();
    // Terrain belongs to the engine's map, so it is set again for each new engine.
    set_terrain(MapLoc(4, 3), T_SEA);
    give_attack("FI", "TR", 'B', 90);
    EngineUnit* bomber = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
    bomber->m_moves = 5;
    bomber->m_fuel = 2;
    EngineUnit* ship = place("TR", 1, MapLoc(4, 3));
    std::vector<int32_t> cargo;
    for (int i = 0; i < 3; ++i) cargo.push_back(place_in("IN", ship)->id());
    // In a bomb run the unit hit is drawn after the fight, whereas range fire draws it before. The
    // fight is also required to leave the bomber's 3 hits untouched.
    const uint32_t seed = find_seed([&] {
      const Fight f = replay(90, 3, 6, 1, 1);
      return f.attacker_hits == 3 && mt_random(4) == pick;
    });
    mt_seed(seed);
    EXPECT_EQ(m_engine->bomb_attack(bomber, ship, false, false, m_events), GE::COMBAT_ATTACKER_LIVES);
    EXPECT_EQ(ship->m_hits, 6) << "the defender's own hits are not reduced";
    if (pick == 3) {
      EXPECT_EQ(ship->m_cargo.size(), 3u);
      EXPECT_TRUE(reports_for(0).empty()) << "nothing happened worth a report";
    } else {
      // The draw is an index into the cargo in loading order, so 1 is the second infantry.
      EXPECT_FALSE(alive(cargo[pick]));
      EXPECT_EQ(death_of(cargo[pick])->m_reason, 3);
      EXPECT_EQ(ship->m_cargo.size(), 2u);
      ASSERT_EQ(reports_for(0).size(), 1u);
      EXPECT_EQ(reports_for(0)[0]->m_attack_type, 'B');
      EXPECT_TRUE(reports_for(0)[0]->m_def_losses.empty());
    }
    // The bomber pays the bomb cost and has acted; it stays where it was.
    EXPECT_EQ(bomber->m_moves, 4);
    EXPECT_TRUE(bomber->m_acted);
    EXPECT_EQ(bomber->m_loc, MapLoc(3, 3));
    // The 6 are the transport's full hits. The fight counts as won against all of them, even
    // though the ship itself keeps them.
    EXPECT_EQ(bomber->m_experience, 6) << "experience for the hits it took off in the fight";
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

// Bombing a city without cargo: the city itself is hit, but it is damaged through its production
// and not through its hits.
TEST_F(BombingTest, BombedProducerLosesEfficiencyAndRestartsItsUnit) {
  // Damage 10 takes the efficiency from 100 to 90 below.
  give_attack("FI", "CI", 'B', 90).damage = 10;
  EngineUnit* bomber = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  bomber->m_moves = 5;
  bomber->m_fuel = 2;
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  city->m_prod_eff = 100;
  city->m_idle_turns = 4;
  city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 1, 0, INT_MAX, 0));
  // Makes the production order the current one, which is the order the bombing has to restart.
  city->m_orders.m_cursor = 0;
  // The pick after the fight has one candidate, the city, so its value is sure to be 0; it is
  // listed to show the order of the draws.
  mt_seed(find_seed([] { return replay(90, 3, 4, 1, 1).attacker_hits != 0 && mt_random(1) == 0; }));
  EXPECT_EQ(m_engine->bomb_attack(bomber, city, false, false, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(city->m_prod_eff, 90);
  EXPECT_EQ(city->m_idle_turns, 0);
  const auto* order = dynamic_cast<const ProductionEngineOrder*>(city->m_orders.current());
  ASSERT_NE(order, nullptr);
  // Compared with a time computed now, after the efficiency has dropped, and not with a fixed
  // number.
  EXPECT_EQ(order->m_turns_left, m_engine->production_time(*city, BasicId("IN"), true));
  EXPECT_EQ(city->m_hits, 4);
  EXPECT_EQ(reports_for(0).size(), 1u) << "a bombed producer is always reported";
  bool told = false;
  // Looks for a single update to the city's owner that carries both changes; other updates may
  // surround it.
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
    const auto* u = static_cast<const UnitUpdateEvent*>(e);
    if (u->m_unit_id == city->id() && u->m_player == 1 && u->changed(UPDATE_PROD_EFF) && u->changed(UPDATE_ORDERS))
      told = true;
  }
  EXPECT_TRUE(told);
}

// Goes through two refusals, then the same bomber as a charge, then the Detonate order, which must
// end like the charge.
TEST_F(BombingTest, BomberNeedsTheBombCostUnlessItDetonates) {
  give_attack("FI", "IN", 'B', 90);
  EngineUnit* bomber = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EngineUnit* target = place("IN", 1, MapLoc(4, 3));
  bomber->m_moves = 0;
  mt_seed(4);
  EXPECT_EQ(m_engine->bomb_attack(bomber, target, false, false, m_events), GE::COMBAT_NOT_POSSIBLE);
  expect_no_draw(4);
  EXPECT_TRUE(m_events.empty());
  // A letter other than B is refused as well.
  bomber->m_moves = 5;
  type("FI")->move_attacks.back().attack_type = 'K';
  EXPECT_EQ(m_engine->bomb_attack(bomber, target, false, false, m_events), GE::COMBAT_NOT_POSSIBLE);
  type("FI")->move_attacks.back().attack_type = 'B';

  // A detonation bombs regardless and uses the bomber up.
  bomber->m_moves = 0;
  const int32_t bid = bomber->id();
  mt_seed(find_seed([] { return replay(90, 3, 2, 1, 1).attacker_hits != 0; }));
  // The bomber wins the fight and is gone all the same, because detonating uses it up. Its death
  // has reason 9, unlike that of a bomber shot down.
  EXPECT_EQ(m_engine->bomb_attack(bomber, target, true, false, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(bid));
  EXPECT_EQ(death_of(bid)->m_reason, 9);

  // The Detonate order's B target is such a bomb run.
  fresh();
  give_attack("FI", "IN", 'B', 90);
  EngineUnit* charge = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EngineUnit* victim = place("IN", 1, MapLoc(4, 3));
  const int32_t cid = charge->id();
  mt_seed(find_seed([] { return replay(90, 3, 2, 1, 1).attacker_hits != 0; }));
  EXPECT_EQ(m_engine->detonate(charge, victim, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(cid));
  EXPECT_EQ(death_of(cid)->m_reason, 9);
}

// A chance of 10 makes the bomber likely to lose. The seed search also asks for at least one hit
// on the target, since otherwise there would be no loss of hits to see.
TEST_F(BombingTest, LostBombRunKillsTheBomber) {
  give_attack("FI", "AR", 'B', 10);
  EngineUnit* bomber = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  bomber->m_moves = 5;
  EngineUnit* target = place("AR", 1, MapLoc(4, 3));
  const int32_t bid = bomber->id();
  const uint32_t seed = find_seed([] {
    const Fight f = replay(10, 3, 9, 1, 1);
    return f.attacker_hits == 0 && f.defender_hits < 9;
  });
  mt_seed(seed);
  // Repeats the chosen fight to learn the exact hits left, then the seed is set again for the
  // engine.
  const Fight f = replay(10, 3, 9, 1, 1);
  mt_seed(seed);
  EXPECT_EQ(m_engine->bomb_attack(bomber, target, false, false, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(bid));
  EXPECT_EQ(death_of(bid)->m_reason, 1);
  EXPECT_EQ(target->m_hits, f.defender_hits) << "the surviving defender's hits are written back";
  // The 3 hits the bomber lost are the defender's experience.
  EXPECT_EQ(target->m_experience, 3);
  ASSERT_EQ(reports_for(0).size(), 1u);
  EXPECT_FALSE(reports_for(0)[0]->m_attacker_won);
}

// ---- nuclear explosions

TEST_F(BombingTest, NuclearBombWipesOutTheSquareButSparesOrbit) {
  for (bool nuke_change : {true, false}) {
    SCOPED_TRACE(nuke_change ? "wasteland option on" : "wasteland option off");
    fresh();
    rules().m_def_nuke_change = nuke_change;
    // Set on the type, so player 1's fighter on the square is nuclear too; the explosion still
    // comes from the attacker alone.
    type("FI")->is_nuke = true;
    give_attack("FI", "IN", 'B', 90);
    const MapLoc sq(4, 3);
    m_engine->m_map->set_road(sq);
    m_engine->toggle_mine(1, sq, m_scan);
    EngineUnit* nuke = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
    nuke->m_moves = 5;
    EngineUnit* target = place("IN", 1, sq);
    EngineUnit* city = place("CI", 1, MapLoc(4, 4));
    EngineUnit* plane = place("FI", 1, sq, LEVEL_OVERFLIGHT);
    EngineUnit* sub = place("SB", 1, sq, LEVEL_SUB_GROUND);
    EngineUnit* sat = place("SA", 1, sq, LEVEL_ORBITAL);
    // Includes the bomber, which is used up although it stands on the neighbouring square.
    const std::vector<int32_t> doomed = {nuke->id(), target->id(), plane->id(), sub->id()};
    mt_seed(find_seed([] { return replay(90, 3, 2, 1, 1).attacker_hits != 0; }));
    EXPECT_EQ(m_engine->bomb_attack(nuke, target, false, false, m_events), GE::COMBAT_ATTACKER_GONE);
    for (int32_t id : doomed) {
      EXPECT_FALSE(alive(id));
      ASSERT_NE(death_of(id), nullptr);
      EXPECT_EQ(death_of(id)->m_reason, 9);
    }
    EXPECT_TRUE(alive(sat->id())) << "orbit is out of reach";
    EXPECT_TRUE(alive(city->id())) << "the next square is untouched";
    EXPECT_FALSE(m_engine->m_map->has_road(sq));
    EXPECT_EQ(m_engine->m_map->mine_at(sq), nullptr);
    // Wasteland appears exactly when the option is on; road and mine are gone either way.
    EXPECT_EQ(m_engine->m_map->is_wasteland(sq), nuke_change);
    std::vector<int32_t> told;
    for (const DetonationEvent* e : explosions()) {
      EXPECT_TRUE(e->m_nuclear);
      EXPECT_EQ(e->m_loc, sq);
      told.push_back(e->m_player);
    }
    // One explosion event for each player, in ascending order.
    EXPECT_EQ(told, (std::vector<int32_t>{0, 1}));
    // Both sides learn the square afresh, as it now is.
    for (int32_t p : {0, 1}) {
      bool square = false;
      for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE)) {
        const auto* u = static_cast<const LocationUpdateEvent*>(e);
        if (u->m_player != p) continue;
        // The event holds parallel lists, so index i names the same square in each. The square may
        // be one of several, hence the search.
        for (std::size_t i = 0; i < u->m_locs.size(); ++i)
          if (u->m_locs[i] == sq && !u->m_road[i] && u->m_wasteland[i] == nuke_change) square = true;
      }
      EXPECT_TRUE(square) << "player " << p;
    }
  }
}

// ---- bombardment

TEST_F(BombingTest, BombardmentKillsFromWhereTheAttackerStands) {
  give_attack("AR", "IN", 'k', 90);
  EngineUnit* gun = place("AR", 0, MapLoc(3, 3));
  gun->m_moves = 4;
  EngineUnit* target = place("IN", 1, MapLoc(4, 3));
  const int32_t tid = target->id();
  // Asks for an attacker without a scratch, 9 of 9 hits, against the infantry's 2.
  const uint32_t seed = find_seed([] { return replay(90, 9, 2, 1, 1).attacker_hits == 9; });
  mt_seed(seed);
  EXPECT_EQ(m_engine->bombard_attack('k', gun, target, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_FALSE(alive(tid));
  EXPECT_EQ(death_of(tid)->m_reason, 2);
  EXPECT_EQ(gun->m_loc, MapLoc(3, 3));
  EXPECT_EQ(gun->m_moves, 3) << "the bombard cost";
  EXPECT_TRUE(gun->m_acted);
  // The infantry's 2 hits, all taken off in the fight.
  EXPECT_EQ(gun->m_experience, 2);
  ASSERT_EQ(reports_for(0).size(), 1u);
  EXPECT_EQ(reports_for(0)[0]->m_attack_type, 'k');
  EXPECT_FALSE(m_engine->any_dirty());
}

// The city changes hands, but the armour that took it stays outside on its own square, where it
// pays the bombard cost of 1.
TEST_F(BombingTest, BombardCaptureDoesNotAbsorbTheAttacker) {
  // Damage works as a share of the efficiency here: 50 percent of 80 leaves 40, where subtracting
  // 50 points would leave 30.
  give_attack("AR", "CI", 'c', 90).damage = 50;
  give_attack("AR", "IN", 'K', 50);  // infantry cannot be captured
  EngineUnit* gun = place("AR", 0, MapLoc(3, 3));
  gun->m_moves = 4;
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  EngineUnit* inside = place_in("IN", city);
  const int32_t inside_id = inside->id();
  city->m_prod_eff = 80;
  // Any win will do, however many hits the attacker has left.
  mt_seed(find_seed([] { return replay(90, 9, 4, 1, 1).attacker_hits != 0; }));
  EXPECT_EQ(m_engine->bombard_attack('c', gun, city, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(city->m_owner, 0);
  EXPECT_EQ(city->m_prod_eff, 40);
  EXPECT_FALSE(alive(inside_id));
  EXPECT_EQ(death_of(inside_id)->m_reason, 8);
  EXPECT_TRUE(alive(gun->id()));
  EXPECT_EQ(gun->m_loc, MapLoc(3, 3));
  EXPECT_EQ(gun->m_moves, 3);
}

TEST_F(BombingTest, BombardSiegeKillsOneOfTheGarrison) {
  give_attack("AR", "CI", 'M', 90);
  EngineUnit* gun = place("AR", 0, MapLoc(3, 3));
  gun->m_moves = 4;
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  place_in("IN", city);
  place_in("IN", city);
  // The defender is drawn from the two units of the garrison before the fight, which is then
  // fought against the city's 4 hits.
  mt_seed(find_seed([] {
    mt_random(2);
    return replay(90, 9, 4, 1, 1).attacker_hits != 0;
  }));
  EXPECT_EQ(m_engine->bombard_attack('M', gun, city, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(city->m_cargo.size(), 1u);
  // The price of a lost siege is one unit of the garrison; the city keeps its hits and its owner.
  EXPECT_EQ(city->m_hits, 4);
  EXPECT_EQ(city->m_owner, 1);
  ASSERT_EQ(reports_for(0).size(), 1u);
  EXPECT_EQ(reports_for(0)[0]->m_def_type, BasicId("IN")) << "the report names the siege defender";

  // A held siege leaves the city's hits as they were.
  fresh();
  give_attack("AR", "CI", 'M', 5);
  EngineUnit* weak = place("AR", 0, MapLoc(3, 3));
  weak->m_moves = 4;
  weak->m_hits = 1;
  EngineUnit* town = place("CI", 1, MapLoc(4, 3));
  place_in("IN", town);
  // With one unit in the garrison the first draw can only give 0. The fight is then to be lost,
  // but not before the city has been struck, so that hits wrongly written back would show.
  mt_seed(find_seed([] {
    mt_random(1);
    const Fight f = replay(5, 1, 4, 1, 1);
    return f.attacker_hits == 0 && f.defender_hits < 4;  // the city was struck before
  }));
  const int32_t wid = weak->id();
  EXPECT_EQ(m_engine->bombard_attack('M', weak, town, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(wid));
  // Unlike the defender of a lost bomb run, the city does not keep the damage from the fight.
  EXPECT_EQ(town->m_hits, 4);
  EXPECT_EQ(town->m_cargo.size(), 1u);
}

// As with range fire, a refused bombardment must draw nothing and send nothing. After the cases,
// the hosted one is repeated with the carrier's type allowing it.
TEST_F(BombingTest, BombardmentRefusals) {
  struct Case {
    const char* name;
    // Called after the attack has been granted, as one case edits that entry, and places the unit
    // itself, as one case needs it inside a carrier.
    std::function<EngineUnit*()> attacker;  // returns the bombarding unit
    char letter;
  };
  const Case cases[] = {
      {"no movement points", [this] {
         EngineUnit* g = place("AR", 0, MapLoc(3, 3));
         g->m_moves = 0;
         return g;
       }, 'k'},
      {"inside a carrier without hosted bombard", [this] {
         EngineUnit* host = place("CI", 0, MapLoc(3, 3));
         EngineUnit* g = place_in("AR", host);
         g->m_moves = 4;
         return g;
       }, 'k'},
      {"not a bombard letter", [this] {
         // The entry and the letter passed in agree on K here, so the refusal is due to the letter
         // itself and not to a mismatch.
         type("AR")->move_attacks.back().attack_type = 'K';
         EngineUnit* g = place("AR", 0, MapLoc(3, 3));
         g->m_moves = 4;
         return g;
       }, 'K'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    give_attack("AR", "IN", 'k', 90);
    EngineUnit* gun = c.attacker();
    EngineUnit* target = place("IN", 1, MapLoc(4, 3));
    // Clears what the set-up may have sent, so that the list shows the bombardment alone.
    m_events.clear();
    mt_seed(6);
    EXPECT_EQ(m_engine->bombard_attack(c.letter, gun, target, m_events), GE::COMBAT_NOT_POSSIBLE);
    expect_no_draw(6);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(alive(target->id()));
  }

  // The same carrier with hosted bombard lets it fire.
  fresh();
  give_attack("AR", "IN", 'k', 90);
  // The permission belongs to the carrier's type, not to the gun's.
  type("CI")->allow_hosted_bombard = true;
  EngineUnit* host = place("CI", 0, MapLoc(3, 3));
  EngineUnit* gun = place_in("AR", host);
  gun->m_moves = 4;
  EngineUnit* target = place("IN", 1, MapLoc(4, 3));
  // No seed is set, so the fight may go either way; what counts is that it took place.
  EXPECT_NE(m_engine->bombard_attack('k', gun, target, m_events), GE::COMBAT_NOT_POSSIBLE);
}

// The bombard counterpart of the range fire test for landed aircraft. Here the attacker can be
// lost in the fight, so with no seed set the landed case accepts any result but a refusal.
TEST_F(BombingTest, LandedBombardmentOnlyReachesLandedAircraft) {
  for (bool landed : {false, true}) {
    SCOPED_TRACE(landed ? "landed" : "flying");
    fresh();
    give_attack("AR", "FI", 'l', 90);
    EngineUnit* gun = place("AR", 0, MapLoc(3, 3));
    gun->m_moves = 4;
    EngineUnit* plane = place("FI", 1, MapLoc(4, 3), landed ? LEVEL_GROUND : LEVEL_OVERFLIGHT);
    plane->m_landed = landed;
    const int32_t result = m_engine->bombard_attack('l', gun, plane, m_events);
    if (landed)
      EXPECT_NE(result, GE::COMBAT_NOT_POSSIBLE);
    else
      EXPECT_EQ(result, GE::COMBAT_NOT_POSSIBLE);
  }
}

// ---- the dispatch

TEST_F(BombingTest, DispatchSendsBombAndBombardLettersHere) {
  // B from the dispatch is a bomb run; D at a square the attacker cannot
  // enter becomes a bombardment from where it stands.
  give_attack("FI", "IN", 'B', 90);
  EngineUnit* bomber = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  bomber->m_moves = 5;
  bomber->m_fuel = 2;
  EngineUnit* target = place("IN", 1, MapLoc(4, 3));
  mt_seed(find_seed([] { return replay(90, 3, 2, 1, 1).attacker_hits != 0; }));
  EXPECT_EQ(m_engine->resolve_attack(bomber, target, true, m_events), GE::COMBAT_ATTACKER_LIVES);
  // The one point of the bomb cost shows that the attack was carried out as a bomb run.
  EXPECT_EQ(bomber->m_moves, 4);

  fresh();
  // Armour cannot enter the sea, which is what turns the D attack into a bombardment. The terrain
  // is set after fresh(), on the new engine's map.
  set_terrain(MapLoc(4, 3), T_SEA);
  give_attack("AR", "TR", 'D', 90);
  EngineUnit* gun = place("AR", 0, MapLoc(3, 3));
  gun->m_moves = 4;
  EngineUnit* ship = place("TR", 1, MapLoc(4, 3));
  const int32_t sid = ship->id();
  mt_seed(find_seed([] { return replay(90, 9, 6, 1, 1).attacker_hits != 0; }));
  EXPECT_EQ(m_engine->resolve_attack(gun, ship, true, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_FALSE(alive(sid));
  // The ship is destroyed and its square is free, yet the armour has not moved and has paid 1 of
  // its 4 points.
  EXPECT_EQ(gun->m_loc, MapLoc(3, 3));
  EXPECT_EQ(gun->m_moves, 3);
}

}  // namespace
}  // namespace enginetest
