// Combat: the hit exchange and its chance, terrain, experience, the combat
// report, kill attacks with sieges, melee, detonation and the dispatch. Fights
// run on the seeded main generator; the expected round lists are worked out
// here from the same seed and the chance the rules give, so a fight that draws
// in another order or fights at another chance fails.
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
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/engine/support/fight_replay.h"

namespace enginetest {
namespace {

using Replay = Fight;

// Runs the replay from wherever the main generator stands, so a caller can make draws of its own
// first, as the siege tests do for the pick of the defender. The replay spends draws from that
// same generator, so the engine needs a new mt_seed before it fights the same rounds.
Replay replay_rounds(int32_t chance, int32_t ah, int32_t dh, int32_t ad, int32_t dd) {
  return replay_fight(chance, ah, dh, ad, dd);
}

// Arguments after the chance are attacker hits, defender hits, attacker damage and defender
// damage, all int32_t, so a swapped pair compiles and simply replays another fight. Seeding here
// makes the result independent of earlier draws, but the generator is left advanced when it
// returns.
Replay replay_from_seed(uint32_t seed, int32_t chance, int32_t ah, int32_t dh, int32_t ad, int32_t dd) {
  mt_seed(seed);
  return replay_rounds(chance, ah, dh, ad, dd);
}

// A seed under which a fight at `chance` and one at `other` go differently, so
// that the round list tells the two apart (any seed when other is -1).
uint32_t telling_seed(int32_t chance, int32_t other, int32_t ah, int32_t dh, int32_t ad, int32_t dd) {
  // With no rival chance the loop returns 1000 at once and touches no generator. Otherwise both
  // replays restart from the same seed, so it does not matter which side of the comparison is
  // evaluated first. Either way the caller seeds again before the real fight.
  for (uint32_t seed = 1000; seed < 2000; ++seed) {
    if (other < 0 || replay_from_seed(seed, chance, ah, dh, ad, dd).rounds !=
                         replay_from_seed(seed, other, ah, dh, ad, dd).rounds)
      return seed;
  }
  // A failed search is recorded without ending the test: 1000 goes back as a usable seed and the
  // later expectations still run.
  ADD_FAILURE() << "no seed tells " << chance << " from " << other;
  return 1000;
}

// The first seed whose first rolls (1..100) satisfy the tests in order.
uint32_t seed_where(const std::vector<std::function<bool(int32_t)>>& rolls) {
  // The search works on the main generator and leaves it just past the last roll tested, so each
  // caller passes the returned seed to mt_seed before fighting.
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    mt_seed(seed);
    bool ok = true;
    // One roll is drawn per test, in list order, and the first miss drops the seed. The + 1 turns
    // mt_random's 0..99 into the 1..100 the predicates are written for, so a predicate r <= 50
    // stands for a blow that lands at chance 50.
    for (const auto& test : rolls)
      if (!test(static_cast<int32_t>(mt_random(100)) + 1)) {
        ok = false;
        break;
      }
    if (ok) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 1;
}


class CombatTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fresh();
  }

 public:  // the case tables' set-up functions use these
  // Builds a new engine with a human in seat 0 and an AI in seat 1. Unit and type pointers taken
  // before the call must not be used afterwards, so tests that loop over cases place their units
  // and add their attacks again after it. The cases also count on rules and seat settings being
  // back at their defaults.
  void fresh() { make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}}); }

  // Hands out the engine's own type record, so a write to it changes the rules for each unit of
  // that type, those already on the map included, until fresh() builds a new engine.
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  // Appends an entry and returns a reference into the type's vector. The next give_attack for the
  // same attacker may reallocate that vector, so use the reference at once, as the callers do when
  // they chain .terrain_bonus onto it.
  UnitAttack& give_attack(const char* attacker, const char* defender, char letter, int32_t probability) {
    UnitType* t = type(attacker);
    t->move_attacks.push_back(UnitAttack(letter, BasicId(defender), probability));
    return t->move_attacks.back();
  }
  RulesRecord& rules() { return m_config.m_rules; }
  // The index is cast to an unsigned type, so p has to be a real seat: 0 or 1 with the engine
  // fresh() builds. The owner -1 of a neutral unit has no entry here.
  PlayerConfig& seat_config(int32_t p) { return *m_config.m_players[static_cast<std::size_t>(p)]; }

  // Collects the queued combat reports in queue order, one per player told. The pointers belong to
  // m_events and die with m_events.clear(), so call this again after clearing.
  std::vector<const CombatEvent*> reports() const {
    std::vector<const CombatEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_COMBAT)) out.push_back(static_cast<const CombatEvent*>(e));
    return out;
  }
  // Index of the first event of the type in the queue, -1 when none.
  int index_of(int32_t type, int32_t start = 0) const {
    // The -1 for a missing event is smaller than any real index. An order check such as
    // index_of(A) < index_of(B) therefore proves something only once the test has also asserted
    // that event A exists.
    for (int i = start; i < static_cast<int>(m_events.m_events.size()); ++i)
      if (m_events.m_events[static_cast<std::size_t>(i)]->m_event_type == type) return i;
    return -1;
  }
  // Looks the unit up by id because a killed unit's pointer may no longer be read. Tests for this
  // reason save id() before the fight and ask with the saved number afterwards.
  bool alive(int32_t id) const { return m_engine->find_unit(id) != nullptr; }
};

// ---- the hit exchange

struct ChanceCase {
  const char* name;
  int32_t probability, bonus, att_handicap, def_handicap;
  bool neutral;
  // Readiness is the attacker's value minus the defender's: 5 against 1 is written as 4, and 0
  // against 5 as -5.
  int32_t neutral_handicap, readiness;
  // The first two flags are arguments of the exchange; ueff and digin are the rule options
  // switched on for the case. They are kept apart so that a row can show a dug-in defender or a
  // readiness lead having no effect while its option is off.
  bool crippled, dug_in, ueff, digin;
  int32_t chance;    // what the rules give
  int32_t shortcut;  // what a plain-probability reading would fight at (-1: the same)
};

// The numbers follow from t, probability plus bonus capped at 99, with weights A = t and B = 100 -
// t. Each weight is multiplied by 100 and divided by its side's handicap, and the chance is 100 *
// A / (A + B), rounded down at each step. Attacker handicap 200 at t = 60 gives A = 30, B = 40 and
// 3000 / 70 = 42. The clamp row gives A = 9900 / 200 = 49, B = 1 and 98. A handicap of 0 divides
// by 1: A = 6000 against 40 gives 99. Two weights of 0 give 50, and a chance of 0 is raised to 1.
const ChanceCase kChanceCases[] = {
    {"plain 60", 60, 0, 100, 100, false, 100, 0, false, false, false, false, 60, -1},
    {"readiness 5 against 1", 60, 0, 100, 100, false, 100, 4, false, false, true, false, 72, 60},
    {"readiness 0 against 5", 60, 0, 100, 100, false, 100, -5, false, false, true, false, 45, 60},
    {"readiness without its option", 60, 0, 100, 100, false, 100, 4, false, false, false, false, 60, -1},
    {"crippled attacker halves A", 60, 0, 100, 100, false, 100, 0, true, false, false, false, 43, 60},
    {"crippled and dug in halve A twice", 60, 0, 100, 100, false, 100, 0, true, true, false, true, 28, 60},
    {"dug in without its option", 60, 0, 100, 100, false, 100, 0, false, true, false, false, 60, -1},
    {"neutral handicap 50 halves B", 60, 0, 100, 100, true, 50, 0, false, false, false, false, 75, 60},
    {"neutral handicap needs a neutral defender", 60, 0, 100, 100, false, 50, 0, false, false, false, false, 60, -1},
    {"t clamped to 99 before the weights", 95, 20, 200, 100, false, 100, 0, false, false, false, false, 98, 99},
    {"attacker handicap 200", 60, 0, 200, 100, false, 100, 0, false, false, false, false, 42, 60},
    {"defender handicap 50", 60, 0, 100, 50, false, 100, 0, false, false, false, false, 42, 60},
    {"terrain bonus adds to t", 50, 20, 100, 100, false, 100, 0, false, false, false, false, 70, 50},
    {"zero handicaps count as 1", 60, 0, 0, 0, false, 100, 0, false, false, false, false, 60, -1},
    {"zero attacker handicap", 60, 0, 0, 100, false, 100, 0, false, false, false, false, 99, 60},
    {"both weights 0", 60, 0, 1000000, 1000000, false, 100, 0, false, false, false, false, 50, 60},
    {"chance floor", 1, 0, 1000, 100, false, 100, 0, false, false, false, false, 1, -1},
};

TEST_F(CombatTest, ExchangeFightsAtTheChanceTheRulesGive) {
  for (const ChanceCase& c : kChanceCases) {
    SCOPED_TRACE(c.name);
    // Both options are written for each row, including when false, because the rows share one
    // engine and a true left by the row before would change the chance.
    rules().m_def_combat_ueff = c.ueff;
    rules().m_def_combat_digin = c.digin;
    EXPECT_EQ(m_engine->combat_chance(c.probability, c.bonus, c.att_handicap, c.def_handicap, c.neutral,
                                      c.neutral_handicap, c.readiness, c.crippled, c.dug_in),
              c.chance);

    // Damages 1 and 2 differ on purpose, so that a swap of the two sides shows in the round list.
    // With 12 hits each the fight lasts from 6 to 17 rounds, long enough for two nearby chances to
    // part under one of the seeds tried.
    const uint32_t seed = telling_seed(c.chance, c.shortcut, 12, 12, 1, 2);
    // telling_seed has advanced the generator, so it is set back to the chosen seed right before
    // the exchange. The replay below seeds for itself and can run after it.
    mt_seed(seed);
    int32_t ah = 12;
    int32_t dh = 12;
    std::vector<CombatRound> rounds;
    EXPECT_EQ(m_engine->exchange_hits(ah, dh, 1, 2, c.probability, c.bonus, c.att_handicap, c.def_handicap,
                                      c.neutral, c.neutral_handicap, c.readiness, c.crippled, c.dug_in, rounds),
              0);
    const Replay want = replay_from_seed(seed, c.chance, 12, 12, 1, 2);
    EXPECT_EQ(rounds, want.rounds);
    EXPECT_EQ(ah, want.attacker_hits);
    EXPECT_EQ(dh, want.defender_hits);
    // The exchange is a fight to the end: it returns only when one side is down to 0, never with
    // both still standing.
    EXPECT_TRUE(ah == 0 || dh == 0);
  }
}

TEST_F(CombatTest, ExchangeStopsAtZeroHits) {
  // A defender with 3 hits hit for 5 ends at 0 after one round.
  const uint32_t seed = seed_where({[](int32_t r) { return r <= 99; }});
  // Probability 99 with even handicaps stays at chance 99 (A = 99, B = 1), and the seed's first
  // roll is at most 99, so the attacker's blow lands in round one.
  mt_seed(seed);
  int32_t ah = 4;
  int32_t dh = 3;
  std::vector<CombatRound> rounds;
  m_engine->exchange_hits(ah, dh, 5, 1, 99, 0, 100, 100, false, 100, 0, false, false, rounds);
  EXPECT_EQ(dh, 0);
  EXPECT_EQ(ah, 4);
  ASSERT_EQ(rounds.size(), 1u);
  // The first member is the side that struck, 0 for the attacker and 1 for the defender; the
  // second is the damage of the blow. The full 5 is recorded although the defender had just 3 hits
  // to lose, while dh itself stops at 0 and not at -2.
  EXPECT_EQ(rounds[0], (CombatRound{0, 5}));

  // The same for the attacker's side.
  const uint32_t miss = seed_where({[](int32_t r) { return r > 1; }});
  // At chance 1 a first roll above 1 gives the round to the defender, whose 9 takes the attacker
  // from 2 hits to 0.
  mt_seed(miss);
  ah = 2;
  dh = 7;
  rounds.clear();
  m_engine->exchange_hits(ah, dh, 1, 9, 1, 0, 100, 100, false, 100, 0, false, false, rounds);
  EXPECT_EQ(ah, 0);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0], (CombatRound{1, 9}));

  // A side without hits does not fight at all.
  mt_seed(5);
  // A side that starts at 0 ends the fight before the first roll. The generator must still stand
  // where mt_seed(5) put it, or later fights would shift by a draw.
  ah = 0;
  dh = 4;
  rounds.clear();
  m_engine->exchange_hits(ah, dh, 1, 1, 60, 0, 100, 100, false, 100, 0, false, false, rounds);
  EXPECT_TRUE(rounds.empty());
  expect_no_draw(5);
}

TEST_F(CombatTest, ExchangeWhereNeitherSideCanLoseHitsEnds) {
  // Both damages 0 would loop for ever: no round is fought and nothing drawn.
  mt_seed(77);
  int32_t ah = 5;
  int32_t dh = 5;
  std::vector<CombatRound> rounds;
  EXPECT_EQ(m_engine->exchange_hits(ah, dh, 0, 0, 60, 0, 100, 100, false, 100, 0, false, false, rounds), 0);
  EXPECT_TRUE(rounds.empty());
  EXPECT_EQ(ah, 5);
  EXPECT_EQ(dh, 5);
  expect_no_draw(77);

  // One harmless side still ends: the other wears it down.
  mt_seed(78);
  // Hits and rounds carry over untouched from the call above: 5 against 5 and an empty list. Rolls
  // the attacker wins still add a round, with damage 0, so the list can be longer than the five
  // blows that finish the attacker, and the replay with damages 0 and 1 has to agree on each of
  // them.
  m_engine->exchange_hits(ah, dh, 0, 1, 60, 0, 100, 100, false, 100, 0, false, false, rounds);
  EXPECT_EQ(ah, 0);
  EXPECT_EQ(dh, 5);
  EXPECT_EQ(rounds, replay_from_seed(78, 60, 5, 5, 0, 1).rounds);
}

// ---- terrain, experience, handicaps

TEST_F(CombatTest, TerrainDefenceBonus) {
  UnitAttack entry('K', BasicId("IN"), 50);
  // The list names 'M' twice with different values, so the lookup has to stop at the first match:
  // 20, neither 99 nor the sum 119.
  entry.terrain_bonus = {{'M', 20}, {'P', 5}, {'M', 99}};
  set_terrain(MapLoc(2, 2), T_MOUNTAIN);
  set_terrain(MapLoc(5, 5), T_SEA);
  EngineUnit* mountain = place("IN", 1, MapLoc(2, 2));
  EngineUnit* plains = place("IN", 1, MapLoc(3, 3));
  EngineUnit* sea = place("TR", 1, MapLoc(5, 5));
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *mountain), 20) << "the first matching pair counts";
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *plains), 5);
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *sea), 0) << "no pair for the terrain";

  // The flag sits on the defender's type, so it would take the bonus from the IN on the plains as
  // well. It is reset before the next checks, which share the same engine.
  type("IN")->ignore_terrain_on_defense = true;
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *mountain), 0);
  type("IN")->ignore_terrain_on_defense = false;

  // Same mountain square as the IN above, other level: a flyer in the air gets nothing from the
  // ground, and once landed it gets the 20 of the terrain beneath it.
  EngineUnit* flying = place("FI", 1, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *flying), 0);
  flying->m_landed = true;
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *flying), 20);

  EngineUnit* orbiting = place("SA", 1, MapLoc(2, 2), LEVEL_ORBITAL);
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *orbiting), 0);
  EngineUnit* grounded = place("SA", 1, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *grounded), 5) << "an orbital type out of orbit";
  EngineUnit* sub = place("SB", 1, MapLoc(5, 5), LEVEL_SUB_GROUND);
  EXPECT_EQ(m_engine->terrain_defence_bonus(entry, *sub), 0);
}

TEST_F(CombatTest, ExperienceLevels) {
  type("IN")->proven_hits = 10;
  type("IN")->hardened_hits = 25;
  EngineUnit* u = place("IN", 0, MapLoc(1, 1));
  rules().m_def_combat_uexp = true;
  // The return value reports a rise in level, not that experience was added. 9 stays below 10, the
  // next point reaches it, 24 stays below 25 and 25 is the second step, so each threshold counts
  // as reached when met exactly.
  EXPECT_FALSE(m_engine->add_experience(u, 9));
  EXPECT_EQ(u->m_experience_level, 0);
  EXPECT_TRUE(m_engine->add_experience(u, 1));
  EXPECT_EQ(u->m_experience_level, 1);
  EXPECT_FALSE(m_engine->add_experience(u, 14));
  EXPECT_TRUE(m_engine->add_experience(u, 1));
  EXPECT_EQ(u->m_experience_level, 2);
  EXPECT_FALSE(m_engine->add_experience(u, 100)) << "hardened is the top";
  EXPECT_EQ(u->m_experience, 125);

  EngineUnit* v = place("IN", 0, MapLoc(1, 2));
  // 30 points are past both thresholds, 10 and 25, so a level still at 0 can only come from the
  // option being off.
  rules().m_def_combat_uexp = false;
  EXPECT_FALSE(m_engine->add_experience(v, 30));
  EXPECT_EQ(v->m_experience, 30) << "the hits add up without the option";
  EXPECT_EQ(v->m_experience_level, 0);
}

TEST_F(CombatTest, HandicapsComeFromTheSeats) {
  seat_config(0).m_combat_handicap = 150;
  seat_config(1).m_neutral_handicap = 70;
  // Each seat sets just one of its two handicaps, so the other reading shows the default: 100 for
  // combat and 50 against neutrals.
  EXPECT_EQ(m_engine->combat_handicap(0), 150);
  EXPECT_EQ(m_engine->combat_handicap(1), 100);
  EXPECT_EQ(m_engine->neutral_handicap(1), 70);
  EXPECT_EQ(m_engine->neutral_handicap(0), 50);
  // Owners outside the two seats get 100, which leaves a weight unchanged. -1 is the owner of
  // neutral units and so an everyday argument here; 2 is the first number past the seats.
  for (int32_t p : {-1, 2, 99, INT_MIN}) {
    EXPECT_EQ(m_engine->combat_handicap(p), 100) << p;
    EXPECT_EQ(m_engine->neutral_handicap(p), 100) << p;
  }
}

// ---- the combat report

TEST_F(CombatTest, ReportGoesToBothOwners) {
  m_engine->m_turn = 7;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  d->m_prod_eff = 60;
  std::vector<CombatRound> rounds = {{0, 1}, {1, 2}};
  // The number after each unit is the hits it has left, and the one with 0 is the loser. Here it
  // is 5 against 0, so the attacker wins. Each list of types holds the cargo lost on the side it
  // follows, and the three lists used differ so that mixed-up sides would show.
  m_engine->send_combat_report(true, 'K', *a, 5, {BasicId("IN")}, *d, 0, {BasicId("AR"), BasicId("EN")}, rounds,
                               m_events);
  EXPECT_TRUE(rounds.empty()) << "the rounds move into the report";
  auto got = reports();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->m_player, 0);
  EXPECT_EQ(got[1]->m_player, 1);
  for (const CombatEvent* r : got) {
    EXPECT_TRUE(r->m_attacker_won);
    EXPECT_EQ(r->m_loser_id, d->id());
    EXPECT_EQ(r->m_att_loc, MapLoc(3, 3));
    EXPECT_EQ(r->m_def_loc, MapLoc(4, 3));
    EXPECT_EQ(r->m_att_type, BasicId("AR"));
    EXPECT_EQ(r->m_def_type, BasicId("IN"));
    EXPECT_STREQ(r->m_att_name.get(), "AR");
    EXPECT_STREQ(r->m_def_name.get(), "IN");
    EXPECT_EQ(r->m_att_owner, 0);
    EXPECT_EQ(r->m_def_owner, 1);
    EXPECT_EQ(r->m_att_eff, 100);
    // The defender's 60 is the m_prod_eff set above. The attacker keeps its 100, so the two
    // efficiencies cannot be exchanged unnoticed.
    EXPECT_EQ(r->m_def_eff, 60);
    EXPECT_EQ(r->m_attack_type, 'K');
    EXPECT_EQ(r->m_rounds, (std::vector<CombatRound>{{0, 1}, {1, 2}}));
    EXPECT_EQ(r->m_att_losses, (std::vector<BasicId>{BasicId("IN")}));
    EXPECT_EQ(r->m_def_losses, (std::vector<BasicId>{BasicId("AR"), BasicId("EN")}));
    EXPECT_EQ(r->m_turn, 7);
  }
  // Both players' combat logs keep a packed copy for their turn reports.
  EXPECT_EQ(m_engine->m_new_combats[0].size(), 1u);
  EXPECT_EQ(m_engine->m_new_combats[1].size(), 1u);

  // A lost fight names the attacker as the loser.
  m_events.clear();
  // The hits are turned round, 0 for the attacker and 2 for the defender. The round list was
  // emptied by the first call, and a report without rounds is still sent.
  m_engine->send_combat_report(true, 'K', *a, 0, {}, *d, 2, {}, rounds, m_events);
  EXPECT_FALSE(reports()[0]->m_attacker_won);
  EXPECT_EQ(reports()[0]->m_loser_id, a->id());
}

TEST_F(CombatTest, UnseenReportShowsOnlyAnExplosionAndNeutralsGetNone) {
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  std::vector<CombatRound> rounds = {{0, 1}};
  // With the first argument false the attacker's owner does not learn who fired: player 0 gets a
  // plain explosion on the defender's square, queued ahead of the full report that player 1 still
  // receives. Player 0's combat log stays empty too, or the turn report would give away what the
  // event held back.
  m_engine->send_combat_report(false, 'X', *a, 1, {}, *d, 0, {}, rounds, m_events);
  ASSERT_EQ(m_events.size(), 2u);
  const auto* boom = static_cast<const DetonationEvent*>(m_events.m_events[0].get());
  ASSERT_EQ(boom->m_event_type, EVENT_DETONATION);
  EXPECT_EQ(boom->m_player, 0);
  EXPECT_EQ(boom->m_loc, MapLoc(4, 3));
  EXPECT_FALSE(boom->m_nuclear);
  EXPECT_EQ(m_events.m_events[1]->m_event_type, EVENT_COMBAT);
  EXPECT_EQ(m_events.m_events[1]->m_player, 1);
  EXPECT_TRUE(m_engine->m_new_combats[0].empty());

  m_events.clear();
  EngineUnit* neutral = place("IN", -1, MapLoc(5, 5));
  // The rounds are filled again because the call above moved them out. With a defender owned by -1
  // there is nobody on that side to tell, so one event is left.
  rounds = {{0, 1}};
  m_engine->send_combat_report(true, 'K', *a, 1, {}, *neutral, 0, {}, rounds, m_events);
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events.m_events[0]->m_player, 0);
}

// ---- kill attacks

TEST_F(CombatTest, KillAttackThatAdvances) {
  m_engine->m_turn = 3;
  // At 99 the fight is short, but the win does not hang on the seed: with its damage at 0 the
  // defender can win rounds and never lower the attacker's 9 hits.
  give_attack("AR", "IN", 'K', 99);
  type("IN")->damage = 0;  // the defender cannot hurt: the attacker wins
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_moves = 4;
  // The id is saved now because d points at a dead unit once resolve_attack returns.
  const int32_t did = d->id();
  mt_seed(9);
  EXPECT_EQ(m_engine->resolve_attack(a, d, true, m_events), GE::COMBAT_ATTACKER_LIVES);

  EXPECT_FALSE(alive(did));
  EXPECT_EQ(a->m_loc, MapLoc(4, 3));
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(4, 3)), a);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(3, 3)), nullptr);
  // The step costs 1 of the 4 points. Moving into the square is paid for once, by the attack
  // itself.
  EXPECT_EQ(a->m_moves, 3);
  EXPECT_TRUE(a->m_acted);
  EXPECT_EQ(a->m_experience, 2) << "experience counts the hits dealt";
  EXPECT_EQ(a->m_hits, 9);

  auto got = reports();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->m_player, 0);
  EXPECT_EQ(got[1]->m_player, 1);
  EXPECT_TRUE(got[0]->m_attacker_won);
  EXPECT_EQ(got[0]->m_loser_id, did);
  EXPECT_EQ(got[0]->m_def_loc, MapLoc(4, 3));
  EXPECT_EQ(got[0]->m_turn, 3);
  // 9 hits against 2 at damages 1 and 0, from the seed set just before the attack. Any draw made
  // by resolve_attack ahead of the exchange would shift this list.
  EXPECT_EQ(got[0]->m_rounds, replay_from_seed(9, 99, 9, 2, 1, 0).rounds);

  const UnitDeathEvent* death = death_of(did);
  ASSERT_NE(death, nullptr);
  EXPECT_EQ(death->m_player, 1);
  EXPECT_EQ(death->m_reason, 2);
  EXPECT_EQ(death->m_killer_owner, 0);
  EXPECT_LT(index_of(EVENT_COMBAT), index_of(EVENT_UNIT_DEATH)) << "the report comes first";

  // The defender's owner knows the victor where its unit stood.
  const HardSpot* spot = m_engine->ground_spot_at(MapLoc(4, 3), 1);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->m_unit_id, a->id());
  // A finished attack leaves no changed field waiting: whatever it altered has to have been sent
  // within the same call.
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(CombatTest, KillAttackWithoutAdvancePaysAndStays) {
  give_attack("AR", "IN", 'K', 99);
  type("IN")->damage = 0;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_moves = 1;
  const int32_t did = d->id();
  // The third argument, false, keeps the victor on its own square, yet the cost of the step is
  // charged all the same: 1 point less 1 is 0. The answer is then 61 in place of
  // COMBAT_ATTACKER_LIVES, although the attacker did win.
  EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), 61) << "the step's own answer: no moves left";
  EXPECT_FALSE(alive(did));
  EXPECT_EQ(a->m_loc, MapLoc(3, 3));
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(3, 3)), a);
  EXPECT_EQ(a->m_moves, 0);
  EXPECT_TRUE(a->m_acted);
}

TEST_F(CombatTest, LostKillAttack) {
  rules().m_def_combat_ueff = true;
  give_attack("AR", "IN", 'K', 1);
  type("AR")->damage = 0;  // the attacker cannot hurt: it loses
  // One blow of 9 takes all of the attacker's 9 hits, and the attacker's own blows do no damage,
  // so the defender ends with its full 2 hits whatever is rolled.
  type("IN")->damage = 9;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_moves = 4;
  const int32_t aid = a->id();
  EXPECT_EQ(m_engine->resolve_attack(a, d, true, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(aid));
  EXPECT_EQ(d->m_hits, 2);
  EXPECT_EQ(d->m_experience, 9) << "the attacker's hits lost";
  EXPECT_EQ(d->m_readiness, 2);
  EXPECT_EQ(d->m_loc, MapLoc(4, 3));
  const UnitDeathEvent* death = death_of(aid);
  ASSERT_NE(death, nullptr);
  EXPECT_EQ(death->m_reason, 1);
  EXPECT_EQ(death->m_killer_owner, 1);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_FALSE(reports()[0]->m_attacker_won);
  EXPECT_EQ(reports()[0]->m_loser_id, aid);
  // The defender's bookkeeping reached its owner.
  bool updated = false;
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
    const auto* u = static_cast<const UnitUpdateEvent*>(e);
    // Both fields have to arrive in one update for player 1. Experience sent without the
    // readiness, or in a separate event, would not pass.
    if (u->m_player == 1 && u->changed(UPDATE_EXP_POINTS) && u->changed(UPDATE_COMBAT_EFF)) updated = true;
  }
  EXPECT_TRUE(updated);
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(CombatTest, AttackThatCannotEnter) {
  // An armour unit cannot enter the sea: K is refused, nothing changes and
  // nothing is drawn; D and l bombard from where the attacker stands instead.
  for (char letter : {'K', 'D', 'l'}) {
    SCOPED_TRACE(std::string(1, letter));
    fresh();
    set_terrain(MapLoc(4, 3), T_SEA);
    give_attack("AR", "TR", letter, 99);
    EngineUnit* a = place("AR", 0, MapLoc(3, 3));
    EngineUnit* d = place("TR", 1, MapLoc(4, 3));
    a->m_moves = 4;
    // INT_MAX is how step_cost says the square cannot be entered. The precondition is asserted so
    // that the refusal below cannot come from a missing attack entry or too few points.
    ASSERT_EQ(m_engine->step_cost(*a, d->m_loc), INT_MAX);
    // Setting the scene may queue events of its own. They are dropped here so that an empty queue
    // after a refusal really means nothing was sent.
    m_events.clear();
    mt_seed(31);
    const int32_t aid = a->id();
    const int32_t result = m_engine->kill_attack(letter, a, d, true, false, false, m_events);
    if (letter != 'K') {
      EXPECT_NE(result, GE::COMBAT_NOT_POSSIBLE);
      ASSERT_FALSE(reports().empty());
      EXPECT_EQ(reports()[0]->m_attack_type, letter);
      // The fight may go either way for D and l, and a may be read only while the attacker lives,
      // which is looked up by the saved id.
      if (alive(aid)) {
        EXPECT_EQ(a->m_loc, MapLoc(3, 3));
      }
      continue;
    }
    EXPECT_EQ(result, GE::COMBAT_NOT_POSSIBLE);
    expect_no_draw(31);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(a->m_moves, 4);
    EXPECT_EQ(d->m_hits, 6);
    EXPECT_EQ(a->m_loc, MapLoc(3, 3));
  }
}

TEST_F(CombatTest, KillAttackRefusals) {
  give_attack("AR", "IN", 'S', 60);
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_moves = 4;
  // Seeded once for the five refusals that follow. The single expect_no_draw(3) at the end covers
  // them all, since one draw in any of them would move the generator.
  mt_seed(3);
  EXPECT_EQ(m_engine->kill_attack('K', a, d, true, false, false, m_events), GE::COMBAT_NOT_POSSIBLE)
      << "the entry's letter differs";
  // The IN gets points so that the missing entry is the one thing left to refuse it for.
  d->m_moves = 3;
  EXPECT_EQ(m_engine->kill_attack('K', d, a, true, false, false, m_events), GE::COMBAT_NOT_POSSIBLE)
      << "no entry";
  a->m_moves = 0;
  EXPECT_EQ(m_engine->kill_attack('S', a, d, true, false, false, m_events), GE::COMBAT_NOT_POSSIBLE)
      << "no movement points";
  a->m_moves = 4;
  // INT_MAX marks a number the unit data never set. It has to be caught before the arithmetic,
  // where adding a bonus to it would overflow int32_t.
  type("AR")->move_attacks.back().probability = INT_MAX;
  EXPECT_EQ(m_engine->kill_attack('S', a, d, true, false, false, m_events), GE::COMBAT_NOT_POSSIBLE)
      << "a probability never set";
  type("AR")->move_attacks.back().probability = 60;
  // The probability is valid again, so this tests the bonus alone. The pair must name 'P', the
  // terrain the defender stands on, because a pair for another terrain is not looked at.
  type("AR")->move_attacks.back().terrain_bonus = {{'P', INT_MAX}};
  EXPECT_EQ(m_engine->kill_attack('S', a, d, true, false, false, m_events), GE::COMBAT_NOT_POSSIBLE)
      << "a bonus never set";
  expect_no_draw(3);
  EXPECT_TRUE(m_events.empty());
  EXPECT_TRUE(alive(d->id()));
}

TEST_F(CombatTest, CrippledAttackerMaySpendItsLastPoint) {
  // Speed 6, one point left, an attack costing 3 (mountains cost armour 3 here).
  for (bool option : {true, false}) {
    SCOPED_TRACE(option ? "option on" : "option off");
    fresh();
    rules().m_def_move_crippled = option;
    type("AR")->speed = 6;
    for (TerrainValue& mc : type("AR")->move_costs)
      if (mc.terrain == 'M') mc.value = 3;
    give_attack("AR", "IN", 'K', 99);
    type("IN")->damage = 0;
    set_terrain(MapLoc(4, 3), T_MOUNTAIN);
    EngineUnit* a = place("AR", 0, MapLoc(3, 3));
    EngineUnit* d = place("IN", 1, MapLoc(4, 3));
    // Crippled means fewer than half the type's hits: 4 of 9 is below half and 5 of 9 is not, a
    // border the next test crosses during a fight.
    a->m_hits = 4;  // of 9: crippled
    a->m_moves = 1;
    ASSERT_EQ(m_engine->step_cost(*a, d->m_loc), 3);
    const int32_t did = d->id();
    if (option) {
      // The single point is all that is taken for a cost of 3, so the balance ends at 0 and not at
      // -2. With the option off the same attack is refused and the point is kept.
      EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), 61);
      EXPECT_FALSE(alive(did));
      EXPECT_EQ(a->m_moves, 0);
    } else {
      EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), GE::COMBAT_NOT_POSSIBLE);
      EXPECT_TRUE(alive(did));
      EXPECT_EQ(a->m_moves, 1);
    }
  }
  // An attacker that has acted gets no such allowance.
  fresh();
  rules().m_def_move_crippled = true;
  give_attack("AR", "IN", 'K', 99);
  set_terrain(MapLoc(4, 3), T_MOUNTAIN);
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_hits = 4;
  a->m_moves = 1;
  a->m_acted = true;
  EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), GE::COMBAT_NOT_POSSIBLE);
}

TEST_F(CombatTest, AttackerCrippledInTheFightLosesHalfItsSpeed) {
  // 5 of 9 hits, one hit lost and then the win: crippled now, not before.
  give_attack("AR", "IN", 'K', 50);
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_hits = 5;
  d->m_hits = 1;
  a->m_moves = 4;
  // The two rolls script the fight at chance 50: the first goes to the defender, taking the
  // attacker from 5 hits to 4, and the second finishes the defender's only hit.
  const uint32_t seed = seed_where({[](int32_t r) { return r > 50; }, [](int32_t r) { return r <= 50; }});
  mt_seed(seed);
  EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(a->m_hits, 4);
  // 4 points, less 1 for the step, less 2 for half the speed, leaves 1. Both deductions apply
  // after the win, so a unit crippled by its own attack cannot travel on as if unhurt.
  EXPECT_EQ(a->m_moves, 4 - 1 - 4 / 2);
}

TEST_F(CombatTest, KillAttackFeedsTheExchange) {
  // Each case changes one input where the engine reads it, on a unit, a seat, a rule or the attack
  // entry, and names the chance that must come out. This checks that resolve_attack passes that
  // input on to the exchange; shortcut is the chance a fight would have if it were dropped.
  struct Case {
    const char* name;
    std::function<void(CombatTest&, EngineUnit*, EngineUnit*)> setup;
    int32_t chance;
    int32_t shortcut;
  };
  const Case cases[] = {
      {"plain", [](CombatTest&, EngineUnit*, EngineUnit*) {}, 60, -1},
      {"neutral defender, neutral handicap 50",
       [](CombatTest&, EngineUnit*, EngineUnit* d) { d->m_owner = -1; },
       75, 60},
      {"defender's seat handicap 50",
       [](CombatTest& t, EngineUnit*, EngineUnit*) { t.seat_config(1).m_combat_handicap = 50; }, 42, 60},
      {"attacker's seat handicap 200",
       [](CombatTest& t, EngineUnit*, EngineUnit*) { t.seat_config(0).m_combat_handicap = 200; }, 42, 60},
      {"readiness 5 against 1",
       [](CombatTest& t, EngineUnit* a, EngineUnit* d) {
         t.rules().m_def_combat_ueff = true;
         a->m_readiness = 5;
         d->m_readiness = 1;
       },
       72, 60},
      {"readiness 0 against 5",
       [](CombatTest& t, EngineUnit* a, EngineUnit* d) {
         t.rules().m_def_combat_ueff = true;
         a->m_readiness = 0;
         d->m_readiness = 5;
       },
       45, 60},
      {"crippled attacker",
       [](CombatTest& t, EngineUnit* a, EngineUnit*) {
         t.rules().m_def_combat_crippled = true;
         a->m_hits = 4;
       },
       43, 60},
      {"dug-in defender",
       [](CombatTest& t, EngineUnit*, EngineUnit* d) {
         t.rules().m_def_combat_digin = true;
         d->m_dug_in = true;
       },
       43, 60},
      {"crippled attacker against a dug-in defender",
       [](CombatTest& t, EngineUnit* a, EngineUnit* d) {
         t.rules().m_def_combat_crippled = true;
         t.rules().m_def_combat_digin = true;
         a->m_hits = 4;
         d->m_dug_in = true;
       },
       28, 60},
      {"terrain bonus",
       [](CombatTest& t, EngineUnit*, EngineUnit*) {
         t.type("AR")->move_attacks.back().terrain_bonus = {{'P', 15}};
       },
       75, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules, seat handicaps and attack entries changed by the case before must not leak into this
    // one.
    fresh();
    give_attack("AR", "IN", 'K', 60);
    EngineUnit* a = place("AR", 0, MapLoc(3, 3));
    EngineUnit* d = place("IN", 1, MapLoc(4, 3));
    a->m_moves = 4;
    // More hits than the placed IN starts with, to make the fight long enough for the chances to
    // show in the rounds.
    d->m_hits = 8;
    // The set-up has to follow give_attack, because the terrain case edits the newest entry
    // through move_attacks.back().
    c.setup(*this, a, d);
    // Read after the set-up, since the crippled cases lower the attacker to 4 hits and the replay
    // has to start from that number.
    const int32_t ah = a->m_hits;
    const uint32_t seed = telling_seed(c.chance, c.shortcut, ah, 8, 1, 1);
    m_events.clear();
    mt_seed(seed);
    m_engine->resolve_attack(a, d, false, m_events);
    ASSERT_FALSE(reports().empty());
    const std::vector<CombatRound>& got = reports()[0]->m_rounds;
    EXPECT_EQ(got, replay_from_seed(seed, c.chance, ah, 8, 1, 1).rounds);
  }
}

TEST_F(CombatTest, LandedDefenderAddsItsCombatFactor) {
  give_attack("AR", "FI", 'K', 50).terrain_bonus = {{'M', 20}};
  type("FI")->land_combat_factor = 10;
  set_terrain(MapLoc(4, 3), T_MOUNTAIN);
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("FI", 1, MapLoc(4, 3));
  d->m_landed = true;
  a->m_moves = 4;
  mt_seed(55);
  m_engine->resolve_attack(a, d, false, m_events);
  ASSERT_FALSE(reports().empty());
  // 50 from the entry, 20 for the mountain and 10 from the landed type make 80. The check against
  // 70 below makes sure this seed would show it if the 10 were left out.
  EXPECT_EQ(reports()[0]->m_rounds, replay_from_seed(55, 80, 9, 3, 1, 1).rounds);
  EXPECT_NE(reports()[0]->m_rounds, replay_from_seed(55, 70, 9, 3, 1, 1).rounds);
}

TEST_F(CombatTest, ReportComesBeforeTheCargoLostToDamage) {
  // A transport with two armour units (capacity 4 of 6 hits: one size unit per
  // hit below 4) wins at 1 hit: both are dropped. The defender's cargo is listed
  // as lost with it.
  set_terrain(MapLoc(3, 3), T_SEA);
  set_terrain(MapLoc(4, 3), T_SEA);
  give_attack("TR", "TR", 'K', 50);
  // Damage 3 sets up the numbers: the defender's one blow takes the attacker from 4 hits to 1, and
  // the attacker's reply ends a defender with 1 hit.
  type("TR")->damage = 3;
  EngineUnit* a = place("TR", 0, MapLoc(3, 3));
  // Cargo is kept by id, as these units are gone once the ship can no longer carry them.
  const int32_t cargo1 = place_in("AR", a)->id();
  const int32_t cargo2 = place_in("AR", a)->id();
  EngineUnit* d = place("TR", 1, MapLoc(4, 3));
  place_in("IN", d);
  a->m_hits = 4;
  a->m_moves = 5;
  d->m_hits = 1;
  const uint32_t seed = seed_where({[](int32_t r) { return r > 50; }, [](int32_t r) { return r <= 50; }});
  mt_seed(seed);
  EXPECT_EQ(m_engine->resolve_attack(a, d, false, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(a->m_hits, 1);
  EXPECT_TRUE(a->m_cargo.empty());
  auto got = reports();
  ASSERT_EQ(got.size(), 2u);
  // The winner has losses to report as well. That list can be filled only if the cargo the damaged
  // ship will drop is worked out before the report goes out, while the deaths themselves are
  // queued later.
  EXPECT_EQ(got[0]->m_att_losses, (std::vector<BasicId>{BasicId("AR"), BasicId("AR")}));
  EXPECT_EQ(got[0]->m_def_losses, (std::vector<BasicId>{BasicId("IN")}));
  const UnitDeathEvent* lost = death_of(cargo1);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->m_reason, 8);
  ASSERT_NE(death_of(cargo2), nullptr);
  const int report = index_of(EVENT_COMBAT);
  const int second_report = index_of(EVENT_COMBAT, report + 1);
  // Measured from the second report, so both players have theirs before the first death of any
  // unit appears in the queue.
  EXPECT_LT(second_report, index_of(EVENT_UNIT_DEATH));
}

// ---- sieges

TEST_F(CombatTest, SiegeKillsOneGarrisonUnitAndSparesTheCity) {
  rules().m_def_combat_ueff = true;
  give_attack("AR", "CI", 'S', 99);
  type("CI")->damage = 0;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  // The order of placing is the order in the cargo list, so a drawn index of 2 stands for the EN.
  std::vector<EngineUnit*> garrison = {place_in("IN", city), place_in("AR", city), place_in("EN", city)};
  std::vector<int32_t> ids;
  std::vector<BasicId> types;
  for (EngineUnit* g : garrison) {
    ids.push_back(g->id());
    types.push_back(g->m_type);
  }
  a->m_moves = 4;

  // A seed that picks the last of the three, so that a pick that is not drawn
  // (or drawn later) shows.
  uint32_t seed = 11;
  for (;; ++seed) {
    mt_seed(seed);
    if (mt_random(3) == 2) break;
  }
  mt_seed(seed);
  // Repeats the engine's first draw to learn its choice and leaves the generator exactly where the
  // fight should begin. replay_rounds then carries on from there; seeding again in between would
  // replay the wrong rolls.
  const uint32_t chosen = mt_random(3);  // the siege defender is drawn first
  // The chosen unit fights with the city's 4 hits, not its own, and with the city's damage, which
  // is 0 here. The attacker's experience of 4 further down is the same number.
  const Replay want = replay_rounds(99, 9, 4, 1, 0);
  mt_seed(seed);
  EXPECT_EQ(m_engine->resolve_attack(a, city, true, m_events), GE::COMBAT_ATTACKER_LIVES);

  EXPECT_EQ(city->m_hits, 4) << "a siege never lowers the city's hits";
  EXPECT_EQ(city->m_cargo.size(), 2u);
  EXPECT_EQ(city->m_readiness, 2);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(alive(ids[i]), i != chosen) << i;
  const UnitDeathEvent* death = death_of(ids[chosen]);
  ASSERT_NE(death, nullptr);
  EXPECT_EQ(death->m_reason, 2);
  EXPECT_EQ(death->m_killer_owner, 0);

  auto got = reports();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->m_loser_id, ids[chosen]) << "the report names the chosen unit";
  EXPECT_EQ(got[0]->m_def_type, types[chosen]);
  // The losses list the whole garrison in cargo order, the two survivors included, while
  // m_loser_id and m_def_type name just the unit that was drawn.
  EXPECT_EQ(got[0]->m_def_losses, (std::vector<BasicId>{BasicId("IN"), BasicId("AR"), BasicId("EN")}));
  EXPECT_EQ(got[0]->m_rounds, want.rounds);

  EXPECT_EQ(a->m_loc, MapLoc(3, 3)) << "a siege never advances";
  EXPECT_EQ(a->m_moves, 3);
  EXPECT_TRUE(a->m_acted);
  EXPECT_EQ(a->m_experience, 4);
  EXPECT_EQ(a->m_readiness, 2);
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(CombatTest, HeldSiegeLeavesTheCitysHitsAsTheyWere) {
  give_attack("AR", "CI", 'S', 1);
  // One blow of 9 is enough to destroy the attacker, so the siege fails unless the 1 in 100 chance
  // comes up four times first.
  type("CI")->damage = 9;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  place_in("IN", city);
  a->m_moves = 4;
  mt_seed(5);
  EXPECT_EQ(m_engine->resolve_attack(a, city, true, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_EQ(city->m_hits, 4) << "the garrison held; the city's hits only stood for it";
  EXPECT_EQ(city->m_cargo.size(), 1u);
}

TEST_F(CombatTest, SiegeDefenderValueAndDigInBonus) {
  rules().m_def_combat_digin = true;
  give_attack("AR", "CI", 'S', 80);
  type("CI")->siege_defenders = {{BasicId("IN"), 20}};
  type("CI")->dig_in_siege_bonus = true;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  place_in("IN", city);
  a->m_moves = 4;
  mt_seed(21);
  // Even a garrison of one costs a draw for the pick. It is spent here so that the replay starts
  // at the first combat roll.
  mt_random(1);
  // 80 - 20 = 60; the garrison digs in: A = 60 / 2 + 1 = 31, B = 40.
  const Replay want = replay_rounds(43, 9, 4, 1, 1);
  mt_seed(21);
  m_engine->resolve_attack(a, city, false, m_events);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0]->m_rounds, want.rounds);
  mt_seed(21);
  // The replay above used up rolls, so seed and pick are repeated before the second one. It runs
  // at 60, the chance without the dig-in bonus, and has to differ for the check to mean anything.
  mt_random(1);
  EXPECT_NE(reports()[0]->m_rounds, replay_rounds(60, 9, 4, 1, 1).rounds);
}

TEST_F(CombatTest, SiegeOfAnEmptyCityKillsTheCity) {
  give_attack("AR", "CI", 'S', 99);
  type("CI")->damage = 0;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  a->m_moves = 4;
  const int32_t cid = city->id();
  // With no garrison to stand in front, the siege is an ordinary kill: the city itself dies with
  // reason 2 and the attacker moves in, both of which a garrison prevents.
  EXPECT_EQ(m_engine->resolve_attack(a, city, true, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_FALSE(alive(cid));
  ASSERT_NE(death_of(cid), nullptr);
  EXPECT_EQ(death_of(cid)->m_reason, 2);
  EXPECT_EQ(a->m_loc, MapLoc(4, 3));
}

TEST_F(CombatTest, SiegeCaptureOfAGarrisonedHostIsASiegeKill) {
  give_attack("AR", "CI", 's', 99);
  type("CI")->damage = 0;
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* city = place("CI", 1, MapLoc(4, 3));
  EngineUnit* g = place_in("IN", city);
  a->m_moves = 4;
  const int32_t gid = g->id();
  EXPECT_EQ(m_engine->resolve_attack(a, city, true, m_events), GE::COMBAT_ATTACKER_LIVES);
  EXPECT_FALSE(alive(gid));
  EXPECT_TRUE(alive(city->id()));
  EXPECT_EQ(city->m_owner, 1) << "nothing is captured while a garrison holds";
  // The boarding cost of a city that overrides terrain is what the attack costs.
  EXPECT_EQ(a->m_moves, 4 - type("CI")->boarding_cost);
}

TEST_F(CombatTest, ConsumedAttackerDiesWhenItWins) {
  // The flag is on the attacker's type, so it holds for both attacks in this test. The win is
  // still carried out in full, and then the attacker dies with reason 9 and not 1, the reason for
  // a lost fight.
  type("AR")->consumed_on_attack = true;
  give_attack("AR", "IN", 'K', 99);
  give_attack("AR", "CI", 'S', 99);
  type("IN")->damage = 0;
  type("CI")->damage = 0;
  // A plain kill.
  EngineUnit* a = place("AR", 0, MapLoc(3, 3));
  EngineUnit* d = place("IN", 1, MapLoc(4, 3));
  a->m_moves = 4;
  const int32_t aid = a->id();
  const int32_t did = d->id();
  EXPECT_EQ(m_engine->resolve_attack(a, d, true, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(aid));
  EXPECT_FALSE(alive(did));
  ASSERT_NE(death_of(aid), nullptr);
  EXPECT_EQ(death_of(aid)->m_reason, 9);
  EXPECT_FALSE(m_engine->any_dirty());

  // A siege: the attacker's pending fields do not outlive it.
  m_events.clear();
  EngineUnit* b = place("AR", 0, MapLoc(6, 6));
  EngineUnit* city = place("CI", 1, MapLoc(7, 6));
  place_in("IN", city);
  place_in("IN", city);
  b->m_moves = 4;
  const int32_t bid = b->id();
  EXPECT_EQ(m_engine->resolve_attack(b, city, true, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(bid));
  EXPECT_EQ(death_of(bid)->m_reason, 9);
  // One of the two garrison units fell, so the siege did take effect although its attacker is gone
  // as well.
  EXPECT_EQ(city->m_cargo.size(), 1u);
  EXPECT_FALSE(m_engine->any_dirty());
}

// ---- melee, detonation, dispatch

TEST_F(CombatTest, MeleeAttack) {
  rules().m_def_combat_digin = true;
  give_attack("SA", "SA", 'K', 60).terrain_bonus = {{'P', 30}};
  // Both units share one square on different levels, which is what sets a melee apart from an
  // attack on a neighbouring square.
  EngineUnit* a = place("SA", 0, MapLoc(3, 3), LEVEL_GROUND);
  EngineUnit* d = place("SA", 1, MapLoc(3, 3), LEVEL_ORBITAL);
  // Dug in with the option on, and on plains that would add 30: either, if it counted, would move
  // the chance off 60 and change the rounds.
  d->m_dug_in = true;
  d->m_hits = 5;
  a->m_hits = 5;
  type("SA")->max_strength = 5;
  const int32_t aid = a->id();
  const int32_t did = d->id();
  // No movement points needed, no terrain bonus, no dig-in: the plain 60.
  mt_seed(66);
  // The replay decides which branch below applies, so the test holds for whichever side this seed
  // lets win.
  const Replay want = replay_rounds(60, 5, 5, 1, 1);
  mt_seed(66);
  const int32_t result = m_engine->melee_attack(a, d, m_events);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0]->m_rounds, want.rounds);
  EXPECT_EQ(reports()[0]->m_attack_type, 'K');
  if (want.attacker_hits > 0) {
    EXPECT_EQ(result, GE::COMBAT_ATTACKER_LIVES);
    EXPECT_FALSE(alive(did));
    EXPECT_EQ(a->m_hits, want.attacker_hits);
  } else {
    EXPECT_EQ(result, GE::COMBAT_ATTACKER_GONE);
    EXPECT_FALSE(alive(aid));
    EXPECT_EQ(d->m_hits, want.defender_hits);
  }
  EXPECT_FALSE(m_engine->any_dirty());

  // Only K melees, and only with a probability that is set.
  fresh();
  give_attack("SA", "SA", 'S', 60);
  EngineUnit* s1 = place("SA", 0, MapLoc(3, 3), LEVEL_GROUND);
  EngineUnit* s2 = place("SA", 1, MapLoc(3, 3), LEVEL_ORBITAL);
  EXPECT_EQ(m_engine->melee_attack(s1, s2, m_events), GE::COMBAT_NOT_POSSIBLE);
  // The same entry is turned into a K with its probability unset, so the two refusals have
  // separate causes: first the letter, then INT_MAX.
  type("SA")->move_attacks.back().attack_type = 'K';
  type("SA")->move_attacks.back().probability = INT_MAX;
  EXPECT_EQ(m_engine->melee_attack(s1, s2, m_events), GE::COMBAT_NOT_POSSIBLE);
}

TEST_F(CombatTest, DetonationWithoutTarget) {
  type("EN")->can_detonate = true;
  EngineUnit* charge = place("EN", 0, MapLoc(3, 3));
  const int32_t cid = charge->id();
  // A null target means the unit blows up where it stands. No fight takes place, and
  // COMBAT_ATTACKER_GONE is the answer because the charge is always spent.
  EXPECT_EQ(m_engine->detonate(charge, nullptr, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(cid));
  ASSERT_NE(death_of(cid), nullptr);
  EXPECT_EQ(death_of(cid)->m_reason, 9);
  // Has to be asserted before the cast below: a -1 turned into size_t would index far past the end
  // of the queue.
  ASSERT_GE(index_of(EVENT_DETONATION), 0);
  const auto* boom = static_cast<const DetonationEvent*>(m_events.m_events[static_cast<std::size_t>(index_of(EVENT_DETONATION))].get());
  EXPECT_EQ(boom->m_player, 0);
  EXPECT_EQ(boom->m_loc, MapLoc(3, 3));
  EXPECT_FALSE(boom->m_nuclear);
  EXPECT_LT(index_of(EVENT_DETONATION), index_of(EVENT_UNIT_DEATH)) << "the explosion is shown first";
}

TEST_F(CombatTest, NuclearDetonationWipesOutTheSquareBelowOrbit) {
  rules().m_def_nuke_change = true;
  type("EN")->is_nuke = true;
  const MapLoc sq(3, 3);
  // Road and mine are laid first, so that finding neither afterwards shows the blast removed them.
  m_engine->m_map->set_road(sq);
  m_engine->toggle_mine(1, sq, m_scan);
  EngineUnit* nuke = place("EN", 0, sq);
  EngineUnit* plane = place("FI", 1, sq, LEVEL_OVERFLIGHT);
  EngineUnit* sat = place("SA", 1, sq, LEVEL_ORBITAL);
  const int32_t nid = nuke->id();
  const int32_t pid = plane->id();
  EXPECT_EQ(m_engine->detonate(nuke, nullptr, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(nid));
  EXPECT_FALSE(alive(pid));
  ASSERT_NE(death_of(pid), nullptr);
  EXPECT_EQ(death_of(pid)->m_reason, 9);
  EXPECT_TRUE(alive(sat->id())) << "orbit is out of reach";
  EXPECT_FALSE(m_engine->m_map->has_road(sq));
  EXPECT_EQ(m_engine->m_map->mine_at(sq), nullptr);
  EXPECT_TRUE(m_engine->m_map->is_wasteland(sq));
  std::vector<int32_t> told;
  for (const GameEvent* e : of_type(m_events, EVENT_DETONATION)) {
    EXPECT_TRUE(static_cast<const DetonationEvent*>(e)->m_nuclear);
    told.push_back(e->m_player);
  }
  // One event for each player and in seat order: the owner of the charge and the owner of the
  // units hit are both told once.
  EXPECT_EQ(told, (std::vector<int32_t>{0, 1}));
  bool square_update = false;
  for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE))
    if (e->m_player == 0) square_update = true;
  EXPECT_TRUE(square_update) << "the owner learns the square afresh";
}

TEST_F(CombatTest, DetonationAgainstATarget) {
  // A suicide kill: no movement points needed, no terrain bonus.
  give_attack("EN", "IN", 'K', 50).terrain_bonus = {{'P', 40}};
  type("IN")->damage = 0;
  EngineUnit* charge = place("EN", 0, MapLoc(3, 3));
  EngineUnit* target = place("IN", 1, MapLoc(4, 3));
  const int32_t cid = charge->id();
  const int32_t tid = target->id();
  mt_seed(8);
  EXPECT_EQ(m_engine->detonate(charge, target, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_FALSE(alive(cid));
  EXPECT_FALSE(alive(tid));
  // The target does no damage, so the charge wins its fight for certain and still dies, with
  // reason 9 for being used up, while the target gets reason 2 for being killed.
  EXPECT_EQ(death_of(cid)->m_reason, 9);
  EXPECT_EQ(death_of(tid)->m_reason, 2);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0]->m_rounds, replay_from_seed(8, 50, 2, 2, 1, 0).rounds);

  // Letters other than K, S and B are refused, and nothing happens.
  for (char letter : {'C', 'k', 'D'}) {
    SCOPED_TRACE(std::string(1, letter));
    fresh();
    give_attack("EN", "IN", letter, 99);
    EngineUnit* c = place("EN", 0, MapLoc(3, 3));
    EngineUnit* t = place("IN", 1, MapLoc(4, 3));
    m_events.clear();
    mt_seed(4);
    EXPECT_EQ(m_engine->detonate(c, t, m_events), GE::COMBAT_NOT_POSSIBLE);
    expect_no_draw(4);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(alive(c->id()));
  }
}

TEST_F(CombatTest, DispatchRefusesWhatItCannotResolve) {
  // Range-fire letters, "Can't" and unknown letters are no move attack.
  // (Capture, bomb and bombard letters reach their own rules; their tests
  // check the dispatch.)
  for (char letter : {'X', '0', 'Q'}) {
    SCOPED_TRACE(std::string(1, letter));
    fresh();
    // For '0' no entry is added: attack_letter answers '0' when the attacker's type lists nothing
    // against the defender's. The other two have an entry at 99, so it is the letter that gets
    // them refused.
    if (letter != '0') give_attack("AR", "CI", letter, 99);
    EngineUnit* a = place("AR", 0, MapLoc(3, 3));
    EngineUnit* city = place("CI", 1, MapLoc(4, 3));
    a->m_moves = 4;
    EXPECT_EQ(m_engine->attack_letter(*a, *city), letter);
    m_events.clear();
    mt_seed(2);
    EXPECT_EQ(m_engine->resolve_attack(a, city, true, m_events), GE::COMBAT_NOT_POSSIBLE);
    expect_no_draw(2);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(a->m_moves, 4);
    // A refusal has to leave everything as it was: no draw, no event, no points spent, and the
    // city still with its owner.
    EXPECT_EQ(city->m_owner, 1);
  }
}

}  // namespace
}  // namespace enginetest
