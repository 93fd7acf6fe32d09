/*
 * Tests the supply arithmetic of DrainCalculator: the drain factor in percent, the production
 * times it lengthens, the cost headroom left before it does so, and the totals these rest on.
 * There are two sets of totals: units change the running ones, and a turn snapshot copies them
 * into the start ones. The factor reads the start totals, while the headroom reads the running
 * ones. The fixture supplies a small unit database and turns on the global drain_switch, which it
 * puts back afterwards.
 */
#include "Source/drain_calculator.h"

#include <gtest/gtest.h>

#include <climits>

#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

class DrainCalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // drain_switch is global and outlives the test, so its value is kept for TearDown to restore.
    saved_switch_ = drain_switch;
    drain_switch = 1;
    auto* city = new UnitType;
    city->basic_id = BasicId("CI");
    city->is_producer = true;
    city->supply_cost = 2;
    city->producing_value = 10;
    city->idle_value = 4;
    // An entry holds the product, the time for a first unit and the time for a repeat: 10 and 5
    // turns for "IN". "AR" has time 0 to reach the lower limit.
    city->production = {{BasicId("IN"), 10, 5}, {BasicId("AR"), 0, 0}};
    db_.add_type(city);
    auto* miner = new UnitType;
    miner->basic_id = BasicId("MI");
    miner->supply_cost = 3;
    miner->can_exploit = true;
    miner->exploit_value = 6;
    db_.add_type(miner);
    calc_.reset(&db_);
    calc_.m_player = 1;
  }
  void TearDown() override { drain_switch = saved_switch_; }

  // Sets the start totals directly, without units or a snapshot, so that a case can use values
  // that no real set of units would give.
  void set_start(int cost, int share, int idle, int exploit, int prod) {
    calc_.m_start_cost = cost;
    calc_.m_ally_share = share;
    calc_.m_start_idle = idle;
    calc_.m_start_exploit = exploit;
    calc_.m_start_prod = prod;
  }

  UnitDB db_;
  DrainCalculator calc_;
  uint8_t saved_switch_ = 0;
};

}  // namespace

TEST_F(DrainCalculatorTest, DrainPercent) {
  struct Case {
    int cost, share, idle, exploit, prod, expected;
  };
  // Expected value: n = (cost - share) / 2 - idle - exploit - 2, not below 0; q = n * 100 / (prod
  // + exploit + 1); the factor is q * q / 100, kept within 1 and 10000. Divisions drop the
  // fraction. When the divisor is 0, the result is 10000 if n is positive and 1 otherwise. In the
  // 222 row the divisor is negative and q is -149, but squaring removes the sign: 22201 / 100 =
  // 222.
  const Case cases[] = {
      {10, 0, 0, 0, 0, 900},   // n = 3, q = 300
      {4, 0, 0, 0, 0, 1},      // n = 0
      {6, 0, 0, 0, 0, 100},    // q = 100 exactly
      {206, 0, 0, 0, 99, 102}, // q = 101
      {-3, 0, -5, 0, 0, 400},  // -3 / 2 is -1: n = 2
      {20, 10, 0, 0, 0, 900},  // the ally share comes off the cost
      {30, 0, 3, 2, 7, 64},    // n = 15 - 3 - 2 - 2 = 8, q = 800 / 10 = 80
      {INT_MAX, 0, 0, 0, 0, 10000},
      {INT_MAX, INT_MIN, INT_MIN, INT_MIN, INT_MIN, 222},  // n and the divisor pass 32 bits
      {INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1},
      {10, 0, 0, 0, -1, 10000},  // nothing produced at all and cost to pay
      {4, 0, 0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    set_start(c.cost, c.share, c.idle, c.exploit, c.prod);
    EXPECT_EQ(calc_.drain_percent(), c.expected) << "cost " << c.cost << " prod " << c.prod;
  }
  // The same totals gave 10000 with the switch on; off, the factor is 1 whatever they are.
  drain_switch = 0;
  set_start(INT_MAX, 0, 0, 0, 0);
  EXPECT_EQ(calc_.drain_percent(), 1);
}

TEST_F(DrainCalculatorTest, ProductionTurns) {
  struct Case {
    int time, handicap, efficiency, kind, expected;
  };
  // Expected value: t = time * handicap * 100 / efficiency, then 80 percent of it for a wanted
  // specialty or 110 for another one, and at last (t + 50) / 100. So t = 1049 gives 10 and 1050
  // gives 11. Results stay within 1 and 9999, and -1 means that there is no answer. No start
  // totals are set here, so drain adds nothing although the switch is on.
  const Case cases[] = {
      {10, 100, 100, SPECIALTY_NONE, 10},
      {10, 100, 50, SPECIALTY_NONE, 20},
      {10, 100, 100, SPECIALTY_WANTED, 8},  // t = 800
      {10, 100, 100, SPECIALTY_OTHER, 11},  // t = 1100
      {10, 100, 100, 7, 11},                // any other kind counts as another specialty
      {10, 150, 100, SPECIALTY_NONE, 15},
      {1049, 1, 100, SPECIALTY_NONE, 10},     // t = 1049
      {1050, 1, 100, SPECIALTY_NONE, 11},     // t = 1050
      {998499, 1, 100, SPECIALTY_NONE, 9985}, // one below the cap
      {998500, 1, 100, SPECIALTY_NONE, 9999},
      {10, 100, -100, SPECIALTY_NONE, 1},   // negative times end at the floor
      {10, 100, 0, SPECIALTY_NONE, -1},     // no efficiency: not computable
      // 32-bit factors whose product passes 64 bits still give the right answer.
      {INT_MAX, INT_MAX, 1, SPECIALTY_OTHER, 9999},
      {INT_MAX, 1, INT_MAX, SPECIALTY_NONE, 1},
      {INT_MAX, 100, INT_MAX, SPECIALTY_NONE, 100},
  };
  for (const Case& c : cases) {
    auto* city = db_.find_type(BasicId("CI"));
    // Writes into the fixture's own city type, so the last case's time stays there. The checks
    // after the loop avoid that entry's first time.
    city->production[0].value = c.time;
    EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("CI"), true, c.efficiency, c.kind, c.handicap),
              c.expected)
        << "time " << c.time << " handicap " << c.handicap << " eff " << c.efficiency;
  }
  EXPECT_EQ(calc_.production_turns(BasicId("AR"), BasicId("CI"), true, 100, 2, 100), 1);  // time 0
  EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("CI"), false, 100, 2, 100), 5);  // repeat time
}

TEST_F(DrainCalculatorTest, ProductionTurnsUnanswerable) {
  // Three different gaps: the producer does not list this product, the producer is unknown, and
  // there is no database at all.
  EXPECT_EQ(calc_.production_turns(BasicId("FI"), BasicId("CI"), true, 100, 2, 100), -1);
  EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("XX"), true, 100, 2, 100), -1);
  DrainCalculator no_db;
  EXPECT_EQ(no_db.production_turns(BasicId("IN"), BasicId("CI"), true, 100, 2, 100), -1);
}

TEST_F(DrainCalculatorTest, DrainLengthensTimesOnlyWhenTheSwitchIsOn) {
  set_start(10, 0, 0, 0, 0);  // factor 900
  // 10 turns at 900 percent make 90.
  EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("CI"), true, 100, 2, 100), 90);
  set_start(INT_MAX, 0, 0, 0, 0);  // factor 10000
  auto* city = db_.find_type(BasicId("CI"));
  city->production[0].value = INT_MAX;
  // Largest time, handicap and drain factor with the lowest efficiency: the product far exceeds 64
  // bits and must still end at the cap.
  EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("CI"), true, 1, 3, INT_MAX), 9999);
  city->production[0].value = 10;
  // The start totals still stand for a factor of 10000, so the plain 10 turns come from the switch
  // alone.
  drain_switch = 0;
  EXPECT_EQ(calc_.production_turns(BasicId("IN"), BasicId("CI"), true, 100, 2, 100), 10);
}

namespace {

// The headroom as counted one cost point at a time, for small totals.
int stepped_headroom(int64_t prod, int64_t idle, int64_t exploit, int64_t bonus, int64_t cost) {
  // Exploitation and bonus count on both sides: they raise the divisor and lower the cost that is
  // left to cover.
  const int64_t p = prod + exploit + bonus, u = idle + exploit + bonus;
  auto f = [&](int64_t c) {
    int64_t n = c / 2 - u - 2;
    if (n < 0) n = 0;
    // The caller must rule out p = -1, which would divide by zero.
    int64_t q = n * 100 / (p + 1);
    int64_t d = q * q / 100;
    return d > 10000 ? 10000 : d < 1 ? 1 : d;
  };
  // Finds the highest cost whose factor is still at most 100 and returns its distance from the
  // given cost. From 204 with production 99 the climb stops at 206, the first cost above the
  // limit, so the answer is 206 - 204 - 1 = 1. If the start is already too high, the second loop
  // walks down and the answer is negative: 206 gives -1.
  int64_t c = cost;
  while (f(c) <= 100) ++c;
  if (c > cost) return static_cast<int>(c - cost - 1);
  while (f(c) > 100) --c;
  return static_cast<int>(c - cost);
}

}  // namespace

TEST_F(DrainCalculatorTest, HeadroomAroundTheThreshold) {
  // Production 99 and no idle: q = n, so the factor is 100 up to cost 205 (n = 100)
  // and 102 at 206.
  calc_.m_prod_rt = 99;
  struct Case {
    int cost, expected;
  };
  // Each answer is 205 - cost, negative costs included.
  const Case cases[] = {{205, 0}, {204, 1}, {206, -1}, {210, -5}, {0, 205}, {-40, 245}};
  for (const Case& c : cases) {
    calc_.m_cost_rt = c.cost;
    EXPECT_EQ(calc_.drain_headroom(), c.expected) << "cost " << c.cost;
  }
  // The switch and the ally share do not count here.
  drain_switch = 0;
  // A share of 1000 would leave ample room if it were taken off the cost.
  calc_.m_ally_share = 1000;
  calc_.m_cost_rt = 206;
  EXPECT_EQ(calc_.drain_headroom(), -1);
}

TEST_F(DrainCalculatorTest, HeadroomMatchesCountingStepByStep) {
  for (int prod = -3; prod <= 40; prod += 7)
    for (int idle = -4; idle <= 12; idle += 4)
      for (int exploit = 0; exploit <= 6; exploit += 3)
        for (int bonus = 0; bonus <= 2; bonus += 2)
          for (int cost = -30; cost <= 300; cost += 37) {
            // Happens for instance at production -3, exploitation 0 and bonus 2.
            if (prod + exploit + bonus + 1 == 0) continue;  // no divisor in the counted form
            calc_.m_prod_rt = prod;
            calc_.m_idle_rt = idle;
            calc_.m_exploit_rt = exploit;
            calc_.m_supply_bonus = bonus;
            calc_.m_cost_rt = cost;
            // An assertion, so that a wrong formula reports its first mismatch instead of
            // hundreds.
            ASSERT_EQ(calc_.drain_headroom(), stepped_headroom(prod, idle, exploit, bonus, cost))
                << prod << " " << idle << " " << exploit << " " << bonus << " " << cost;
          }
}

TEST_F(DrainCalculatorTest, HeadroomAtExtremeTotalsEnds) {
  calc_.m_prod_rt = INT_MAX;
  calc_.m_exploit_rt = INT_MAX;
  calc_.m_cost_rt = INT_MIN;
  // The true distance does not fit an int, so the result stops at INT_MAX.
  EXPECT_EQ(calc_.drain_headroom(), INT_MAX);  // more than 32 bits of room
  calc_.m_prod_rt = 0;
  calc_.m_exploit_rt = 0;
  calc_.m_cost_rt = INT_MAX;
  // With nothing produced the divisor is 1, and n = 1 already gives exactly 100. That allows cost
  // / 2 up to 3, hence a cost of 7. Counting down one by one from INT_MAX would take about two
  // billion steps.
  EXPECT_EQ(calc_.drain_headroom(), static_cast<int>(7 - static_cast<int64_t>(INT_MAX)));
}

TEST_F(DrainCalculatorTest, UnitsMoveTheRunningTotals) {
  calc_.add_unit(BasicId("CI"), true, false);
  calc_.add_unit(BasicId("MI"), false, true);
  calc_.add_unit(BasicId("MI"), false, false);  // not exploiting
  calc_.add_unit(BasicId("ZZ"), true, true);    // unknown type: left out
  // A miner that does not exploit still costs its 3; the flags decide about the other totals.
  EXPECT_EQ(calc_.m_cost_rt, 2 + 3 + 3);
  EXPECT_EQ(calc_.m_prod_rt, 10);
  EXPECT_EQ(calc_.m_idle_rt, 4);
  EXPECT_EQ(calc_.m_exploit_rt, 6);

  calc_.start_producing(BasicId("CI"));
  // A city that starts producing gives up its idle value of 4; stopping brings it back.
  EXPECT_EQ(calc_.m_idle_rt, 0);
  calc_.stop_producing(BasicId("CI"));
  calc_.start_producing(BasicId("MI"));  // not a producer
  EXPECT_EQ(calc_.m_idle_rt, 4);
  // Returns the new exploitation total: 6 from the unit added above plus 6. A type that cannot
  // exploit gets 0 below, not the current total.
  EXPECT_EQ(calc_.start_exploiting(BasicId("MI")), 12);
  EXPECT_EQ(calc_.stop_exploiting(BasicId("MI")), 6);
  EXPECT_EQ(calc_.start_exploiting(BasicId("CI")), 0);

  // Removal subtracts by the same flags, so they must match those used when adding for the totals
  // to return to 0.
  calc_.remove_unit(BasicId("CI"), true, false);
  calc_.remove_unit(BasicId("MI"), false, true);
  calc_.remove_unit(BasicId("MI"), false, false);
  EXPECT_EQ(calc_.m_cost_rt, 0);
  EXPECT_EQ(calc_.m_prod_rt, 0);
  EXPECT_EQ(calc_.m_idle_rt, 0);
  EXPECT_EQ(calc_.m_exploit_rt, 0);
}

TEST_F(DrainCalculatorTest, TurnSnapshotAndLinks) {
  AllySupplyLink mine(1, 2);
  mine.m_share_a = 5;
  mine.m_share_b = 50;
  AllySupplyLink theirs(3, 1);  // this player is b here
  theirs.m_share_a = 70;
  theirs.m_share_b = 7;
  // Player 1 is side a of the first link and side b of the second, so the shares that count are 5
  // and 7; 50 and 70 belong to the other players. The calculator holds plain pointers, so the
  // links must outlive their use.
  calc_.m_links = {&mine, &theirs};
  calc_.m_idle_rt = 2;
  calc_.m_supply_bonus = 5;
  calc_.m_cost_rt = 9;
  calc_.take_turn_snapshot();
  // The snapshot adds the bonus to the idle total, 2 + 5 = 7, and then clears it. The bonus thus
  // counts for one turn: the second snapshot gives 2.
  EXPECT_EQ(calc_.m_start_idle, 7);
  EXPECT_EQ(calc_.m_supply_bonus, 0);
  EXPECT_EQ(calc_.m_start_cost, 9);
  EXPECT_EQ(calc_.m_ally_share, 12);
  calc_.take_turn_snapshot();
  EXPECT_EQ(calc_.m_start_idle, 2);

  DrainCalculator other;
  AllySupplyLink own(4, 5);
  other.m_links = {&own};
  other.m_player = 4;
  other.copy_from(calc_);
  // Copying appends the same link pointers after the ones already there and leaves the player
  // number alone, while totals and database are taken over.
  EXPECT_EQ(other.m_links, (std::vector<AllySupplyLink*>{&own, &mine, &theirs}));
  EXPECT_EQ(other.m_player, 4);
  EXPECT_EQ(other.m_start_idle, 2);
  EXPECT_EQ(other.m_db, &db_);

  mine.clear_shares();
  EXPECT_EQ(mine.m_share_a, 0);
  EXPECT_EQ(mine.m_share_b, 0);

  calc_.reset(nullptr);
  EXPECT_TRUE(calc_.m_links.empty());
  // A reset clears links and totals but keeps the player.
  EXPECT_EQ(calc_.m_player, 1);
  EXPECT_EQ(calc_.m_start_idle, 0);
}
