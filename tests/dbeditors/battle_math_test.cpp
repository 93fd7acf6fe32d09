// The battle odds arithmetic: the figures of the odds field, its guards, the
// seeded report, and the simulation against the engine's own hit exchange.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "dbeditors/battle_math.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

// Checks the odds arithmetic at three levels. Single inputs are turned into the text of the odds
// field, including its refusals. A seeded run of battles fills a record, whose win counts the
// report turns into percentages. Finally, the simulated win count is held against battles fought
// through the engine's own hit exchange. The input helper sets only the base probability, so each
// test changes just the factors it is about and leaves the rest at their defaults.
OddsInput at(int probability) {
  OddsInput in;
  in.base = probability;
  return in;
}

// Compares the final text instead of the number, so a refusal and its exact wording are covered
// too; note that "Impossible(Prob)" has no space where "Impossible (Terr)" has one.
std::string odds(const OddsInput& in) { return odds_text(compute_odds(in)); }

TEST(BattleOdds, TheFiguresOfTheOddsField) {
  EXPECT_EQ(odds(at(50)), "50%");
  OddsInput rested = at(50);
  // Five steps of readiness are worth 15 points here, 3 a step: 50 becomes 65.
  rested.readiness_difference = 5 - 0;  // Fresh against Exhausted
  EXPECT_EQ(odds(rested), "65%");
  OddsInput crippled = at(50);
  crippled.crippled = true;
  crippled.dug_in = true;
  // Crippled and dug in each cut the attacker's weight in turn, while the defender's stays at 50.
  // The result is 1400 / 64 = 21.875, and the fraction is dropped, not rounded.
  EXPECT_EQ(odds(crippled), "21%");  // p 50, 26, 14: 14 x 100 / 64
  OddsInput siege;                   // siege letters have no probability
  EXPECT_EQ(odds(siege), "Impossible(Prob)");
  EXPECT_EQ(odds(at(INT_MAX)), "Impossible(Prob)");
  OddsInput extreme = at(99);
  // The bonus would carry 99 past 100 and, below, 1 under 0; the result is held within 1 to 99.
  extreme.readiness_difference = 5;
  EXPECT_EQ(odds(extreme), "99%");
  extreme = at(1);
  extreme.readiness_difference = -5;
  EXPECT_EQ(odds(extreme), "1%");
  OddsInput neutral = at(50);
  neutral.neutral = true;
  neutral.neutral_handicap = 50;  // the defender's weight halves: 50 x 100 / 75
  EXPECT_EQ(odds(neutral), "66%");
}

TEST(BattleOdds, ClearedHandicapsAndOverflowingBonusesHaveNoOdds) {
  OddsInput cleared = at(50);
  // One handicap of 0 is enough to refuse the odds, whichever side it belongs to.
  cleared.attacker_handicap = 0;
  EXPECT_EQ(odds(cleared), "Not computable");
  cleared = at(50);
  cleared.defender_handicap = 0;
  EXPECT_EQ(odds(cleared), "Not computable");
  // Handicaps so large that both weights truncate to 0.
  OddsInput huge = at(50);
  huge.attacker_handicap = 1000000;
  huge.defender_handicap = 1000000;
  EXPECT_EQ(odds(huge), "Not computable");
  // A bonus of the largest int plus a landed factor stays "impossible", not negative.
  OddsInput terrain = at(50);
  // The widening comes before the addition, as INT_MAX + 5 would overflow in int; the field has to
  // hold 64 bits for the same reason.
  terrain.terrain = int64_t{INT_MAX} + 5;
  EXPECT_EQ(odds(terrain), "Impossible (Terr)");
  // Just under the limit the bonus still counts, and the result is held at 99.
  terrain.terrain = int64_t{INT_MAX} - 10;
  EXPECT_EQ(odds(terrain), "99%");
}

TEST(BattleOdds, TerrainFollowsTheEngineForOrbitalAndSubLevelDefenders) {
  UnitAttack entry('K', BasicId("SA"), 50);
  // The entry's only bonus is 20 on terrain 'p', so each 0 below means the bonus was withheld or
  // found no match.
  entry.terrain_bonus = {{'p', 20}};
  UnitType orbital, sub, air, ground;
  orbital.class_info = UC_ORBITAL;
  sub.class_info = UC_SUB_LEVEL;
  air.class_info = UC_AIR;
  EXPECT_EQ(odds_terrain_bonus(entry, orbital, 'p', false, 0), 0);   // in orbit
  EXPECT_EQ(odds_terrain_bonus(entry, orbital, 'p', false, 3), 20);  // on the ground
  EXPECT_EQ(odds_terrain_bonus(entry, sub, 'p', false, 4), 0);       // below ground
  EXPECT_EQ(odds_terrain_bonus(entry, sub, 'p', false, 3), 20);
  EXPECT_EQ(odds_terrain_bonus(entry, air, 'p', false, 2), 0);
  EXPECT_EQ(odds_terrain_bonus(entry, air, 'p', true, 3), 20);
  // 0xFFFF matches no terrain in the entry's list, which gives no bonus instead of an error.
  EXPECT_EQ(odds_terrain_bonus(entry, ground, 0xFFFF, false, 3), 0);
  ground.ignore_terrain_on_defense = true;
  EXPECT_EQ(odds_terrain_bonus(entry, ground, 'p', false, 3), 0);
}

TEST(BattleReport, ASeededReportIsPinnedAndRepeats) {
  BattleRecord r;
  r.attacker_hits = 4;
  r.defender_hits = 3;
  r.attacker_damage = 1;
  r.defender_damage = 2;
  r.odds = 55;
  // The attacker has 4 hits and loses 2 a strike, so it falls to the second one and can win only
  // with 0 or 2 lost. The defender has 3 and loses 1 a strike, so it can win with 0, 1 or 2 lost.
  simulate_battles(r);
  // Copied before the second run below, which writes into the same record.
  const std::vector<int32_t> attacker_wins = r.attacker_wins, defender_wins = r.defender_wins;
  // Damage taken by the winner: the attacker loses 2 a strike, the defender 1.
  EXPECT_EQ(attacker_wins, (std::vector<int32_t>{1764, 0, 2236, 0}));
  // The index is the damage the winner took. Both lists together make 10000 battles: 1764 + 2236 =
  // 4000 and 2032 + 2123 + 1845 = 6000. A change to the generator, its seed or the order of draws
  // changes these figures.
  EXPECT_EQ(defender_wins, (std::vector<int32_t>{2032, 2123, 1845, 0}));
  // The lines are cumulative: 2032 + 2123 = 4155 gives 41.55% for one hit or less. An amount that
  // cannot occur, such as 1 for the attacker, gets no line.
  EXPECT_EQ(battle_report(r),
            "Odds For Attacker Victory: 40.0000%\r\n\r\n"
            "Takes no hits                  : 17.6400%\r\n"
            "Takes 2 hits or less       : 40.0000%\r\n"
            "\r\nOdds For Defender Victory: 60.0000%\r\n\r\n"
            "Takes no hits                  : 20.3200%\r\n"
            "Takes 1 hit  or less        : 41.5500%\r\n"
            "Takes 2 hits or less       : 60.0000%\r\n");
  // The second run must start its counts and its random sequence afresh; counts added to the old
  // ones would double.
  simulate_battles(r);
  EXPECT_EQ(r.attacker_wins, attacker_wins);
}

TEST(BattleReport, AZeroDamageCountsOnlyNoHitsAndNeverDivides) {
  // A banner captured by an attacker it cannot hurt back.
  BattleRecord r;
  r.attacker_hits = 3;
  r.defender_hits = 2;
  r.attacker_damage = 1;
  r.defender_damage = 0;
  r.odds = 40;
  simulate_battles(r);
  // The attacker loses nothing from a strike, so it wins all 10000 battles, each at index 0, even
  // with odds of 40.
  EXPECT_EQ(r.attacker_wins[0], 10000);
  EXPECT_EQ(battle_report(r),
            "Odds For Attacker Victory: 100.0000%\r\n\r\nTakes no hits                  : 100.0000%\r\n"
            "\r\nOdds For Defender Victory: Hopeless\r\n\r\n");
  BattleRecord stuck;
  stuck.attacker_damage = 0;
  stuck.defender_damage = 0;
  // Neither side can hurt the other, so the run has to end without a winner, and both sides are
  // reported as hopeless.
  simulate_battles(stuck);
  EXPECT_EQ(battle_report(stuck),
            "Odds For Attacker Victory: Hopeless\r\n\r\n\r\nOdds For Defender Victory: Hopeless\r\n\r\n");
}

class OddsAgainstEngine : public enginetest::EngineFixture {};

TEST_F(OddsAgainstEngine, TheSimulationWinsAsOftenAsTheEnginesHitExchange) {
  make_engine({{}, {}});
  // Each damage is what that side deals, so the attacker's hits fall by def_damage.
  struct Pair {
    int att_hits, def_hits, att_damage, def_damage, probability;
  };
  // In the first pair the attacker falls to the second strike and the defender to the third. In
  // the last the attacker falls to the first, and must land two in a row to take 6 hits at 3 each.
  for (const Pair& p : {Pair{4, 3, 1, 2, 55}, Pair{9, 2, 1, 1, 30}, Pair{1, 6, 3, 1, 70}}) {
    OddsInput in = at(p.probability);
    const int32_t chance = compute_odds(in).odds;
    // With neutral values for the other factors, both sides must agree on the chance of one strike
    // before whole battles can be compared.
    EXPECT_EQ(chance, m_engine->combat_chance(p.probability, 0, 100, 100, false, 100, 0, false, false));
    BattleRecord r;
    r.attacker_hits = p.att_hits;
    r.defender_hits = p.def_hits;
    r.attacker_damage = p.att_damage;
    r.defender_damage = p.def_damage;
    r.odds = chance;
    simulate_battles(r);
    int64_t simulated = 0;
    for (int32_t w : r.attacker_wins) simulated += w;
    // Seeded anew for each pair, so a pair's result does not depend on the ones before it and the
    // tolerance below gives the same verdict on each run.
    mt_seed(11);
    int engine_wins = 0;
    for (int i = 0; i < 10000; ++i) {
      // Fresh copies for each battle, because the exchange counts them down and the survivor is
      // read from them afterwards.
      int32_t a = p.att_hits, d = p.def_hits;
      std::vector<CombatRound> rounds;
      m_engine->exchange_hits(a, d, p.att_damage, p.def_damage, p.probability, 0, 100, 100, false, 100, 0, false,
                              false, rounds);
      if (a > 0) ++engine_wins;
    }
    // Two generators, one chance: within two percentage points of 10000 battles.
    EXPECT_NEAR(static_cast<double>(simulated), static_cast<double>(engine_wins), 200.0)
        << p.att_hits << "/" << p.def_hits << " at " << p.probability;
  }
}

}  // namespace
