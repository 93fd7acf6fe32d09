// Treaty rules and teams, what a treaty shares when it starts, supply links and
// the reveal-treaty update of a square.
#include <gtest/gtest.h>

#include <vector>

#include "Source/map_events.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// The switches go in the order spot, explore, reveal, stack, supply, teams, break, the order the
// refusal table uses too. With all of them on, a refusal or a false answer comes from the pairs
// and not from a rule.
RelationMatrix all_on() { return RelationMatrix(true, true, true, true, true, true, true); }

// ---- the matrix on its own

TEST(RelationMatrixTest, TeamPairsJoinTransitivelyAndSplitWhenOneGoes) {
  RelationMatrix m = all_on();
  EXPECT_TRUE(m.add_treaty(0, 1, TREATY_TEAMS));
  EXPECT_TRUE(m.add_treaty(1, 2, TREATY_TEAMS));
  EXPECT_TRUE(m.same_team(0, 2));
  EXPECT_TRUE(m.same_team(2, 0));
  EXPECT_EQ(m.m_teams, (TeamLists{{0, 1, 2}}));
  // Team mates share every other kind without a pair of it...
  EXPECT_TRUE(m.shares_spotting(0, 2));
  EXPECT_TRUE(m.shares_reveal(2, 0));
  EXPECT_TRUE(m.shares_exploration(0, 2));
  EXPECT_TRUE(m.shares_supply(0, 2));
  EXPECT_TRUE(m.may_stack(0, 2));
  // ...but only the team list names a pair, and only the direct one.
  EXPECT_FALSE(m.treaty_listed(0, 2, TREATY_TEAMS));
  // shares_spotting(0, 2) is true while treaty_listed(0, 2, TREATY_SPOT) is false. Code that asks
  // whether players share something needs the shares_ queries; treaty_listed tells only which
  // pairs were entered.
  EXPECT_FALSE(m.treaty_listed(0, 2, TREATY_SPOT));
  // Already one team: a team pair 0-2 adds nothing.
  EXPECT_FALSE(m.add_treaty(0, 2, TREATY_TEAMS));
  EXPECT_EQ(m.m_team_pairs.size(), 2u);

  EXPECT_TRUE(m.remove_treaty(2, 1, TREATY_TEAMS));  // either order names the pair
  // The teams are derived from the pairs that remain. With 1-2 gone only 0-1 is left, and player 2
  // drops out of the lists instead of forming a team of one.
  EXPECT_EQ(m.m_teams, (TeamLists{{0, 1}}));
  EXPECT_TRUE(m.same_team(0, 1));
  EXPECT_FALSE(m.same_team(0, 2));
  EXPECT_FALSE(m.same_team(1, 2));
  EXPECT_FALSE(m.shares_spotting(0, 2));
  EXPECT_FALSE(m.remove_treaty(1, 2, TREATY_TEAMS)) << "gone already";

  EXPECT_TRUE(m.remove_treaty(0, 1, TREATY_TEAMS));
  EXPECT_TRUE(m.m_teams.empty());
  EXPECT_FALSE(m.same_team(0, 1));
}

TEST(RelationMatrixTest, TeamsAreBuiltFromTheLowestPlayerOutward) {
  RelationMatrix m = all_on();
  // The pairs go in scrambled, with 5-4 first, so lists that followed the order of entry would
  // begin with 5 and 4. The expected order comes from the search alone.
  m.add_treaty(5, 4, TREATY_TEAMS);
  m.add_treaty(3, 1, TREATY_TEAMS);
  m.add_treaty(0, 2, TREATY_TEAMS);
  m.add_treaty(2, 3, TREATY_TEAMS);
  // From 0: its partner 2, then 2's partner 3, then 3's partner 1; 4 starts the next.
  EXPECT_EQ(m.m_teams, (TeamLists{{0, 2, 3, 1}, {4, 5}}));
  EXPECT_TRUE(m.same_team(0, 1));
  EXPECT_FALSE(m.same_team(1, 4));
}

TEST(RelationMatrixTest, AddTreatyRefusals) {
  // One row is one add_treaty call with the state before it. rule sets the switch of the row's own
  // kind and leaves the other kinds on, so a refusal has a single cause.
  struct Case {
    const char* name;
    bool rule;            // the kind's switch
    bool teams_rule;      // the teams switch
    bool team_0_1;        // players 0 and 1 are team mates first
    int32_t a, b, kind;   // the treaty asked for after a first 0-1 pair of the kind (kind 3 for the team case)
    bool first_pair;      // a pair {0, 1, kind} is there first
    bool added;
  };
  const Case cases[] = {
      {"a new pair", true, true, false, 0, 1, TREATY_SPOT, false, true},
      {"the kind switched off", false, true, false, 0, 1, TREATY_SPOT, false, false},
      {"teams switched off", true, false, false, 0, 1, TREATY_TEAMS, false, false},
      {"a player and itself", true, true, false, 1, 1, TREATY_REVEAL, false, false},
      {"the same pair again", true, true, false, 0, 1, TREATY_EXPLORE, true, false},
      {"the same pair turned round", true, true, false, 1, 0, TREATY_STACK, true, false},
      {"team mates already share it", true, true, true, 1, 0, TREATY_SUPPLY, false, false},
      {"another pair of the kind", true, true, false, 0, 2, TREATY_SUPPLY, true, true},
      {"no such kind", true, true, false, 0, 1, 6, false, false},
      {"negative kind", true, true, false, 0, 1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t kind = c.kind;
    const bool on = c.rule;
    // For a team row none of the five comparisons matches, so only teams_rule counts. For kinds 6
    // and -1 nothing matches either: every kind is on, and the refusal can come only from the
    // unknown kind.
    RelationMatrix m(kind == TREATY_SPOT ? on : true, kind == TREATY_EXPLORE ? on : true,
                     kind == TREATY_REVEAL ? on : true, kind == TREATY_STACK ? on : true,
                     kind == TREATY_SUPPLY ? on : true, c.teams_rule, true);
    if (c.team_0_1) {
      // Asserted, because if this set-up pair were refused the row would go on to test a different
      // situation from the one it names.
      ASSERT_TRUE(m.add_treaty(0, 1, TREATY_TEAMS));
    }
    if (c.first_pair) {
      ASSERT_TRUE(m.add_treaty(0, 1, kind));
    }
    // pairs_of gives a pointer to the matrix's own list, so the same pointer shows the list after
    // the add. It is null for an unknown kind, and both sizes then count as 0.
    const std::vector<TreatyRecord>* list = m.pairs_of(kind);
    const std::size_t before = list ? list->size() : 0;
    EXPECT_EQ(m.add_treaty(c.a, c.b, kind), c.added);
    // A refusal must leave the list alone as well as return false. For "another pair of the kind"
    // the size goes from 1 to 2; for "the same pair again" it stays at 1.
    EXPECT_EQ(list ? list->size() : 0, before + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(list->back(), (TreatyRecord{c.a, c.b, kind}));
    }
  }
}

TEST(RelationMatrixTest, SwitchesDecideWhatListedPairsMean) {
  // Pairs in the lists while their switches are off (as a saved table could
  // hold them): no query other than treaty_listed counts them.
  RelationMatrix m(false, false, false, false, false, false, false);
  // Written straight into the lists, because add_treaty refuses a pair whose kind is switched off.
  for (int32_t kind = 0; kind < TREATY_KIND_COUNT; ++kind) m.pairs_of(kind)->push_back(TreatyRecord{0, 1, kind});
  // A direct write to the team pairs does not update m_teams, so the rebuild has to follow. It
  // ignores the teams switch: m_teams holds {0, 1} while same_team(0, 1) is still false.
  m.rebuild_teams();
  ASSERT_EQ(m.m_teams, (TeamLists{{0, 1}}));
  EXPECT_FALSE(m.same_team(0, 1));
  EXPECT_FALSE(m.shares_spotting(0, 1));
  EXPECT_FALSE(m.shares_reveal(0, 1));
  EXPECT_FALSE(m.shares_exploration(0, 1));
  EXPECT_FALSE(m.shares_supply(0, 1));
  EXPECT_FALSE(m.may_stack(0, 1));
  for (int32_t kind = 0; kind < TREATY_KIND_COUNT; ++kind) {
    EXPECT_FALSE(m.rule_on(kind));
    // Asks for 1-0 although the record says 0-1: the order of the players does not matter in a
    // lookup.
    EXPECT_TRUE(m.treaty_listed(1, 0, kind));
  }
  EXPECT_FALSE(m.break_allowed());

  // The teams switch alone on: team mates still share nothing switched off.
  m.m_teams_rule = 1;
  EXPECT_TRUE(m.same_team(0, 1));
  EXPECT_FALSE(m.shares_spotting(0, 1));
  // Setting the switch is enough, with no rebuild, because the queries read the switches each time
  // they are asked.
  m.m_spot_rule = 1;
  EXPECT_TRUE(m.shares_spotting(0, 1));

  // A player always shares with itself; unknown kinds are never on or listed.
  RelationMatrix none(false, false, false, false, false, false, false);
  EXPECT_TRUE(none.same_team(3, 3));
  EXPECT_TRUE(none.shares_supply(3, 3));
  EXPECT_FALSE(none.rule_on(6));
  EXPECT_FALSE(none.treaty_listed(0, 1, 6));
  // An unknown kind gives null, so a caller with a kind from elsewhere must test the pointer
  // before using it.
  EXPECT_EQ(none.pairs_of(-1), nullptr);
}

// ---- the engine's side

class TreatyTest : public EngineFixture {
 protected:
  // switches() has to run before init_relations(), which takes the rules of the new matrix from
  // m_config. A later change to the configuration reaches the matrix only through another
  // init_relations().
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_AI, "C"}});
    switches(true);
    m_engine->init_relations();
  }
  void switches(bool on) {
    m_config.m_def_ally_spot = m_config.m_def_ally_stack = m_config.m_def_ally_supp = on;
    m_config.m_def_ally_teams = m_config.m_def_ally_break = on;
    m_config.m_def_ally_reveal = m_config.m_def_ally_explore = on;
  }
  // Dereferences m_relations unchecked, so a test that resets the matrix must not call this
  // afterwards.
  RelationMatrix& rel() { return *m_engine->m_relations; }
  // A treaty as the end of the addressee's turn enters it.
  void enter(int32_t a, int32_t b, int32_t kind) {
    // The result is ignored on purpose of the table rows: apply_treaty runs even when the matrix
    // refuses the pair. That is how "entered twice, still one link" reaches the link code a second
    // time.
    rel().add_treaty(a, b, kind);
    m_engine->apply_treaty(a, b, kind, m_events);
  }
  // A treaty as the break command ends it.
  void end(int32_t a, int32_t b, int32_t kind) {
    // Unlike enter(), this goes on only if a pair was really removed. The pair leaves the matrix
    // first, so the engine can judge from the remaining pairs whether a supply link is still
    // covered.
    if (rel().remove_treaty(a, b, kind)) m_engine->treaty_removed(a, b, kind, m_events);
  }
  // Returns null when the player holds no ground spot there; tests assert on that before they read
  // the spot.
  HardSpot* ground_spot(MapLoc loc, int32_t player) { return m_engine->spot_at_level(LEVEL_GROUND, loc, player); }
  // Moves go through the engine's own location change, which also runs the reveal update of the
  // squares involved once play is on.
  void move(EngineUnit* unit, MapLoc to) { m_engine->set_unit_location(false, unit, to, m_scan); }
  // A player's spots are kept in one map per level. Adding up all four catches a stray spot at a
  // level the test does not look at.
  std::size_t spot_count(int32_t player) {
    const auto p = static_cast<std::size_t>(player);
    return m_engine->m_hardspot_maps[p].size() + m_engine->m_hardspot_maps_ovflt[p].size() +
           m_engine->m_hardspot_maps_orbit[p].size() + m_engine->m_hardspot_maps_sub[p].size();
  }
};

TEST_F(TreatyTest, RelationsFollowTheConfiguration) {
  m_config.m_def_ally_spot = false;
  m_config.m_def_ally_break = false;
  m_engine->init_relations();
  EXPECT_FALSE(rel().rule_on(TREATY_SPOT));
  EXPECT_TRUE(rel().rule_on(TREATY_EXPLORE));
  EXPECT_FALSE(rel().break_allowed());
  EXPECT_TRUE(rel().m_spot_pairs.empty());
  EXPECT_TRUE(rel().m_teams.empty());
}

// Two players have at most one supply link, however many treaties call for it. It lasts while a
// supply pair or a team pair covers them: after supply and team are entered, ending supply leaves
// 1 link, and ending the team as well leaves 0.
TEST_F(TreatyTest, SupplyLinks) {
  struct Step {
    bool enter;  // enter, else end
    int32_t a, b, kind;
  };
  struct Case {
    const char* name;
    bool supply_rule;
    std::vector<Step> steps;
    std::size_t links;  // left between 0 and 1 afterwards
  };
  const Case cases[] = {
      {"a supply treaty links once", true, {{true, 0, 1, TREATY_SUPPLY}}, 1},
      {"entered twice, still one link", true, {{true, 0, 1, TREATY_SUPPLY}, {true, 1, 0, TREATY_SUPPLY}}, 1},
      {"the link goes with the treaty", true, {{true, 0, 1, TREATY_SUPPLY}, {false, 1, 0, TREATY_SUPPLY}}, 0},
      {"a team treaty starts supply", true, {{true, 0, 1, TREATY_TEAMS}}, 1},
      {"a team over a supply pair adds none", true, {{true, 0, 1, TREATY_SUPPLY}, {true, 0, 1, TREATY_TEAMS}}, 1},
      {"breaking the team keeps the supply pair's link",
       true,
       {{true, 0, 1, TREATY_SUPPLY}, {true, 0, 1, TREATY_TEAMS}, {false, 0, 1, TREATY_TEAMS}},
       1},
      {"breaking the team ends its link", true, {{true, 0, 1, TREATY_TEAMS}, {false, 0, 1, TREATY_TEAMS}}, 0},
      {"breaking supply keeps the team pair's link",
       true,
       {{true, 0, 1, TREATY_SUPPLY}, {true, 0, 1, TREATY_TEAMS}, {false, 0, 1, TREATY_SUPPLY}},
       1},
      {"both broken, no link left",
       true,
       {{true, 0, 1, TREATY_SUPPLY},
        {true, 0, 1, TREATY_TEAMS},
        {false, 0, 1, TREATY_SUPPLY},
        {false, 0, 1, TREATY_TEAMS}},
       0},
      {"supply switched off", false, {{true, 0, 1, TREATY_SUPPLY}, {true, 0, 1, TREATY_TEAMS}}, 0},
      {"team over supply switched off, broken", false, {{true, 0, 1, TREATY_TEAMS}, {false, 0, 1, TREATY_TEAMS}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.m_def_ally_supp = c.supply_rule;
    // This drops the previous row's pairs as well as reading the new rule. "Breaking the team
    // keeps the supply pair's link" leaves a 0-1 supply pair behind, and the next row could not
    // reach 0 links if it survived.
    m_engine->init_relations();
    for (const Step& s : c.steps) {
      if (s.enter)
        enter(s.a, s.b, s.kind);
      else
        end(s.a, s.b, s.kind);
    }
    ASSERT_EQ(m_engine->m_supply_pairs.size(), c.links);
    std::vector<AllySupplyLink*> expected;
    // m_supply_pairs owns the link, while the calculators of both players hold plain pointers to
    // that same object. Comparing pointers therefore checks identity, not just equal contents.
    if (c.links) expected.push_back(m_engine->m_supply_pairs.front().get());
    EXPECT_EQ(m_engine->m_dcalc[0]->m_links, expected);
    EXPECT_EQ(m_engine->m_dcalc[1]->m_links, expected);
    EXPECT_TRUE(m_engine->m_dcalc[2]->m_links.empty());
    // Start the next case afresh.
    while (!m_engine->m_supply_pairs.empty()) {
      AllySupplyLink* link = m_engine->m_supply_pairs.front().get();
      // init_relations() leaves the links standing, so they are removed here. This call also takes
      // the pointers out of the two calculators; erasing the owner alone would leave them
      // dangling. The loop reads front() anew each time because the removed link no longer exists.
      m_engine->remove_supply_link(link->m_player_a, link->m_player_b);
    }
  }
}

TEST_F(TreatyTest, SupplySharesFollowHeadroomAndReachTheCalculators) {
  // Shares are worked out only while the drain rule is on; the end of the test turns it off and
  // expects zeros.
  m_config.m_rules.m_def_prod_drain = true;
  UnitType* city_type = m_engine->m_unit_db.find_type(BasicId("CI"));
  city_type->producing_value = 10;
  city_type->idle_value = 5;
  city_type->supply_cost = 0;
  m_engine->m_unit_db.find_type(BasicId("AR"))->supply_cost = 8;
  // Player 0 produces and is short of nothing; player 1 pays for an army.
  place("CI", 0, MapLoc(1, 1));
  place("CI", 0, MapLoc(2, 1));
  // Twelve armies at a supply cost of 8 make 96, against one city whose producing value is 10, so
  // player 1 ends well below player 0.
  for (int i = 0; i < 12; ++i) place("AR", 1, MapLoc(5, 5));
  place("CI", 1, MapLoc(6, 6));
  // Taken after the last unit is placed and before the headrooms are read, so that the figures
  // cover the whole set-up.
  for (auto& calc : m_engine->m_dcalc) calc->take_turn_snapshot();
  const int32_t head0 = m_engine->m_dcalc[0]->drain_headroom();
  const int32_t head1 = m_engine->m_dcalc[1]->drain_headroom();
  ASSERT_GT(head0, head1);

  m_engine->add_supply_link(0, 1);
  ASSERT_EQ(m_engine->m_supply_pairs.size(), 1u);
  // This reference is used again after balance_all_supply_links(), which relies on balancing
  // changing the link in place and not replacing it.
  const AllySupplyLink& link = *m_engine->m_supply_pairs.front();
  EXPECT_EQ(link.m_share_a + link.m_share_b, 0);
  EXPECT_LE(link.m_share_a, 0) << "the richer side gives";
  EXPECT_GE(link.m_share_b, 0);
  // Side a is brought to half the total, and a positive odd unit goes to it. With headrooms 10 and
  // 3 the total is 13, so the share is 6 - 10 + 1 = -3, leaving 7 and 6. With 3 and -10 the total
  // is -7; division truncates to -3 and the remainder -1 adds nothing, so the share is -6, leaving
  // -3 and -4.
  EXPECT_EQ(link.m_share_a, (head0 + head1) / 2 - head0 + ((head0 + head1) % 2 > 0 ? (head0 + head1) % 2 : 0));
  // Each side's snapshot carries the share credited to it.
  EXPECT_EQ(m_engine->m_dcalc[0]->m_ally_share, link.m_share_a);
  EXPECT_EQ(m_engine->m_dcalc[1]->m_ally_share, link.m_share_b);
  EXPECT_EQ(m_engine->m_dcalc[2]->m_ally_share, 0);

  // Without the drain rule nobody shares anything.
  m_config.m_rules.m_def_prod_drain = false;
  // Turning the rule off does not touch shares already given; the new balancing resets both the
  // link and the copies in the calculators.
  m_engine->balance_all_supply_links();
  EXPECT_EQ(link.m_share_a, 0);
  EXPECT_EQ(link.m_share_b, 0);
  EXPECT_EQ(m_engine->m_dcalc[1]->m_ally_share, 0);
}

TEST_F(TreatyTest, PlayersFromOutsideAreRangeChecked) {
  // The game has players 0 to 2, so -1, 3, 99 and 7 are all outside it. The 2-2 link is refused
  // for another reason: a player cannot be linked to itself.
  m_engine->apply_treaty(-1, 1, TREATY_SUPPLY, m_events);
  m_engine->apply_treaty(0, 3, TREATY_TEAMS, m_events);
  m_engine->add_supply_link(0, 99);
  m_engine->add_supply_link(2, 2);
  m_engine->treaty_removed(7, 0, TREATY_SUPPLY, m_events);
  EXPECT_TRUE(m_engine->m_supply_pairs.empty());
  // Pairs naming players the game does not have are skipped and not counted.
  const std::vector<TreatyRecord> pairs = {{0, 1, TREATY_SUPPLY}, {0, 42, TREATY_SUPPLY}, {-5, 1, TREATY_SPOT}};
  EXPECT_EQ(m_engine->apply_treaties(pairs, m_events), 1);
  EXPECT_EQ(m_engine->m_supply_pairs.size(), 1u);
  // A table that names such players (as a file could) is passed over too.
  m_engine->m_phase = PHASE_PLAYING;
  rel().m_reveal_pairs.push_back(TreatyRecord{0, 40, TREATY_REVEAL});
  rel().m_team_pairs.push_back(TreatyRecord{-3, 1, TREATY_TEAMS});
  place("IN", 0, MapLoc(4, 4));
  m_engine->update_reveal_at(MapLoc(4, 4), m_events);
  // A square off the map and kNoLoc must return without effect, since the update looks up a square
  // by its location.
  m_engine->update_reveal_at(MapLoc(400, 4), m_events);
  m_engine->update_reveal_at(kNoLoc, m_events);
  EXPECT_EQ(spot_count(1), 0u);
}

TEST_F(TreatyTest, WithoutAMatrixNoTreatyActs) {
  m_engine->m_relations.reset();
  m_engine->m_phase = PHASE_PLAYING;
  m_engine->apply_treaty(0, 1, TREATY_SUPPLY, m_events);
  // The count is of pairs that name players in the game, not of treaties that had an effect: it is
  // 1 here although no link, spot or event follows.
  EXPECT_EQ(m_engine->apply_treaties({{0, 1, TREATY_TEAMS}}, m_events), 1);
  m_engine->treaty_removed(0, 1, TREATY_TEAMS, m_events);
  place("IN", 1, MapLoc(3, 3));
  m_engine->update_reveal_at(MapLoc(3, 3), m_events);
  m_engine->reveal_all_units(m_events);
  EXPECT_TRUE(m_engine->m_supply_pairs.empty());
  EXPECT_EQ(spot_count(0), 0u);
  EXPECT_EQ(m_events.m_events.size(), 0u);
}

// ---- reveal

TEST_F(TreatyTest, RevealReconcilesOneSquare) {
  enum Holder { NO_SPOT, SPOT_OF_R, SPOT_OF_OTHER_PARTNER_UNIT, SPOT_OF_THIRD_PARTY };
  enum Outcome { NONE_LEFT, UPDATED, NEW_SPOT_OF_R, KEPT };
  struct Case {
    const char* name;
    int32_t r_owner;  // the unit on the square; -2 none
    Holder holder;    // what player 0 holds there before
    Outcome outcome;  // for player 0, partner 1
  };
  const Case cases[] = {
      {"partner's unit, no spot", 1, NO_SPOT, NEW_SPOT_OF_R},
      {"partner's unit, its own spot", 1, SPOT_OF_R, UPDATED},
      {"partner's unit, a spot of another of its units", 1, SPOT_OF_OTHER_PARTNER_UNIT, NEW_SPOT_OF_R},
      {"partner's unit, a third party's old spot", 1, SPOT_OF_THIRD_PARTY, NEW_SPOT_OF_R},
      {"empty square, a spot of the partner's", -2, SPOT_OF_OTHER_PARTNER_UNIT, NONE_LEFT},
      {"empty square, a third party's spot", -2, SPOT_OF_THIRD_PARTY, KEPT},
      {"third party's unit, a spot of the partner's", 2, SPOT_OF_OTHER_PARTNER_UNIT, NONE_LEFT},
      {"third party's unit, a third party's spot", 2, SPOT_OF_THIRD_PARTY, KEPT},
      {"empty square, no spot", -2, NO_SPOT, NONE_LEFT},
  };
  const MapLoc sq(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own engine, so neither units nor spots from the row before can be on the
    // square.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_AI, "C"}});
    m_engine->init_relations();
    // Set up before play starts, when nothing is revealed yet.
    ASSERT_EQ(m_engine->m_phase, PHASE_REGISTRATION);
    if (c.holder == SPOT_OF_OTHER_PARTNER_UNIT || c.holder == SPOT_OF_THIRD_PARTY) {
      // The unit has to stand on the square while its spot is made. Moving it off afterwards
      // leaves player 0 with a spot that no longer matches what is there.
      EngineUnit* old = place("IN", c.holder == SPOT_OF_THIRD_PARTY ? 2 : 1, sq);
      m_engine->make_hard_spot(old, 0, false, m_events, false);
      move(old, MapLoc(9, 9));  // the spot stays as a last-known position
    }
    EngineUnit* r = c.r_owner >= 0 ? place("IN", c.r_owner, sq) : nullptr;
    // Needs a unit on the square: a row that combines SPOT_OF_R with r_owner -2 would pass null
    // here.
    if (c.holder == SPOT_OF_R) m_engine->make_hard_spot(r, 0, false, m_events, false);
    HardSpot* before = ground_spot(sq, 0);
    // The id is kept because the update may destroy the spot. After it, the pointer is only tested
    // for null and must not be followed.
    const int32_t before_id = before ? before->id() : -1;
    // Changed after the spot was made, so the spot can show 77 only if the update copied it.
    if (r) r->m_prod_eff = 77;  // an update carries it over

    m_engine->m_phase = PHASE_PLAYING;
    // Entered in the matrix alone. apply_treaty would reveal the partner's units by itself and
    // hide what update_reveal_at does for this one square.
    rel().add_treaty(0, 1, TREATY_REVEAL);
    m_events.m_events.clear();
    m_engine->update_reveal_at(sq, m_events);

    HardSpot* after = ground_spot(sq, 0);
    // The spot's id tells the outcomes apart. An update keeps the id and sends one
    // EVENT_UNIT_UPDATE; a replacement has a new id, one sighting, and one lost sighting if there
    // was an old spot; a kept spot sends nothing.
    switch (c.outcome) {
      case NONE_LEFT: EXPECT_EQ(after, nullptr); break;
      case UPDATED:
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->id(), before_id);
        EXPECT_EQ(after->m_prod_eff, 77);
        EXPECT_EQ(of_type(m_events, EVENT_UNIT_UPDATE).size(), 1u);
        break;
      case NEW_SPOT_OF_R:
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_unit_id, r->id());
        EXPECT_NE(after->id(), before_id);
        EXPECT_EQ(of_type(m_events, EVENT_SIGHTING).size(), 1u);
        EXPECT_EQ(of_type(m_events, EVENT_SIGHTING_LOST).size(), before ? 1u : 0u);
        break;
      case KEPT:
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->id(), before_id);
        EXPECT_TRUE(m_events.m_events.empty());
        break;
    }
    // The partner sees nothing of its own unit, and player 2 has no treaty.
    EXPECT_EQ(ground_spot(sq, 1), nullptr);
    EXPECT_EQ(spot_count(2), 0u);
    for (const auto& e : m_events.m_events) EXPECT_EQ(e->m_player, 0);
  }
}

TEST_F(TreatyTest, RevealFollowsUnitsAsTheyMove) {
  m_engine->m_phase = PHASE_PLAYING;
  // Phase and pair are set before any unit is placed, so placing and moving run the reveal update
  // themselves. The test never calls it directly.
  rel().add_treaty(0, 1, TREATY_REVEAL);
  // Each side sees the other's units at every level, and only the outermost host.
  EngineUnit* city = place("CI", 1, MapLoc(2, 2));
  EngineUnit* inside = place_in("IN", city);
  EngineUnit* fighter = place("FI", 1, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EngineUnit* sat = place("SA", 1, MapLoc(3, 3), LEVEL_ORBITAL);
  EngineUnit* mine = place("AR", 0, MapLoc(5, 5));
  ASSERT_NE(ground_spot(MapLoc(2, 2), 0), nullptr);
  EXPECT_EQ(ground_spot(MapLoc(2, 2), 0)->m_unit_id, city->id());
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_OVERFLIGHT, MapLoc(3, 3), 0)->m_unit_id, fighter->id());
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_ORBITAL, MapLoc(3, 3), 0)->m_unit_id, sat->id());
  EXPECT_EQ(spot_count(0), 3u);
  EXPECT_EQ(ground_spot(MapLoc(5, 5), 1)->m_unit_id, mine->id());
  EXPECT_EQ(spot_count(1), 1u);
  EXPECT_EQ(spot_count(2), 0u);

  // Moving: the old square's spot goes, the new square gets one.
  move(fighter, MapLoc(7, 3));
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_OVERFLIGHT, MapLoc(3, 3), 0), nullptr);
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_OVERFLIGHT, MapLoc(7, 3), 0)->m_unit_id, fighter->id());
  // Cargo is never revealed on its own: it leaves with its host.
  m_engine->unload_unit(inside);
  move(city, MapLoc(2, 6));
  EXPECT_EQ(ground_spot(MapLoc(2, 2), 0)->m_unit_id, inside->id()) << "the unloaded unit is the top unit now";
  EXPECT_EQ(ground_spot(MapLoc(2, 6), 0)->m_unit_id, city->id());

  // The treaty broken: the update leaves the old partner's spots alone.
  rel().remove_treaty(0, 1, TREATY_REVEAL);
  move(fighter, MapLoc(8, 8));
  EXPECT_NE(m_engine->spot_at_level(LEVEL_OVERFLIGHT, MapLoc(7, 3), 0), nullptr);
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_OVERFLIGHT, MapLoc(8, 8), 0), nullptr);
}

TEST_F(TreatyTest, RevealUpdateGates) {
  struct Case {
    const char* name;
    int32_t phase;
    bool reveal_rule;
    int32_t exp_mode;
    int32_t pair_kind;  // -1 none
    bool revealed;
  };
  const Case cases[] = {
      {"a reveal pair", PHASE_PLAYING, true, 1, TREATY_REVEAL, true},
      {"a team pair", PHASE_PLAYING, true, 1, TREATY_TEAMS, true},
      {"already during set-up phases", PHASE_PLACEMENT, true, 1, TREATY_REVEAL, true},
      {"before play has started", PHASE_REGISTRATION, true, 1, TREATY_REVEAL, false},
      {"reveal switched off", PHASE_PLAYING, false, 1, TREATY_TEAMS, false},
      {"every unit is visible anyway", PHASE_PLAYING, true, 4, TREATY_REVEAL, false},
      {"a spot pair only", PHASE_PLAYING, true, 1, TREATY_SPOT, false},
      {"no pair at all", PHASE_PLAYING, true, 1, -1, false},
  };
  const MapLoc sq(6, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_config.m_def_ally_reveal = c.reveal_rule;
    m_config.m_rules.m_def_exp_mode = c.exp_mode;
    m_engine->init_relations();
    place("IN", 1, sq);
    // Written straight into the list as 1-0, with the viewer second, so the reveal must work
    // whichever side of the record the viewer is on.
    if (c.pair_kind >= 0) rel().pairs_of(c.pair_kind)->push_back(TreatyRecord{1, 0, c.pair_kind});
    // Needed for the rows with a team pair, because a direct write to the pairs does not update
    // the teams.
    rel().rebuild_teams();
    m_engine->m_phase = c.phase;
    m_engine->update_reveal_at(sq, m_events);
    EXPECT_EQ(ground_spot(sq, 0) != nullptr, c.revealed);
  }
}

TEST_F(TreatyTest, RevealAllUnitsOnlyAtTurnZero) {
  EngineUnit* a = place("IN", 0, MapLoc(1, 1));
  EngineUnit* b = place("AR", 1, MapLoc(8, 8));
  place("IN", -1, MapLoc(5, 5));  // ownerless: nobody's partner
  rel().add_treaty(0, 1, TREATY_REVEAL);
  // Set only after the units are placed, so that placing them has revealed nothing and the counts
  // start from 0.
  m_engine->m_phase = PHASE_PLAYING;
  m_engine->m_turn = 1;
  // The turn that must do nothing is tried first; spots made at turn 0 would spoil the check for
  // zero.
  m_engine->reveal_all_units(m_events);
  EXPECT_EQ(spot_count(0) + spot_count(1), 0u);
  m_engine->m_turn = 0;
  m_engine->reveal_all_units(m_events);
  EXPECT_EQ(ground_spot(MapLoc(8, 8), 0)->m_unit_id, b->id());
  EXPECT_EQ(ground_spot(MapLoc(1, 1), 1)->m_unit_id, a->id());
  EXPECT_EQ(spot_count(0), 1u);
  EXPECT_EQ(spot_count(1), 1u);
  EXPECT_EQ(spot_count(2), 0u);
}

TEST_F(TreatyTest, RevealTreatyReplacesSpotsOfThePartnerByAllItsUnits) {
  // Player 0 remembers player 1's infantry where it stood; player 1 holds nothing.
  EngineUnit* in = place("IN", 1, MapLoc(1, 1));
  m_engine->make_hard_spot(in, 0, false, m_events, false);
  // Play has not started, so this move does not update the spot: player 0 keeps the old position
  // at (1, 1) until the treaty clears it.
  move(in, MapLoc(1, 5));
  EngineUnit* city = place("CI", 1, MapLoc(6, 6));
  EngineUnit* cargo = place_in("AR", city);
  EngineUnit* own = place("AR", 0, MapLoc(3, 3));
  // A third party's spot stays whatever happens.
  EngineUnit* other = place("IN", 2, MapLoc(8, 1));
  m_engine->make_hard_spot(other, 0, false, m_events, false);
  m_events.m_events.clear();

  enter(0, 1, TREATY_REVEAL);
  EXPECT_EQ(ground_spot(MapLoc(1, 1), 0), nullptr);
  EXPECT_EQ(ground_spot(MapLoc(1, 5), 0)->m_unit_id, in->id());
  EXPECT_EQ(ground_spot(MapLoc(6, 6), 0)->m_unit_id, city->id());
  EXPECT_NE(ground_spot(MapLoc(8, 1), 0), nullptr);
  EXPECT_EQ(spot_count(0), 3u) << "no spot of the carried " << cargo->id();
  EXPECT_EQ(ground_spot(MapLoc(3, 3), 1)->m_unit_id, own->id());
  EXPECT_EQ(spot_count(1), 1u);
  EXPECT_EQ(spot_count(2), 0u);
  EXPECT_EQ(of_type(m_events, EVENT_SIGHTING_LOST).size(), 1u);
  // Player 0 gets the infantry at (1, 5) and the city, player 1 gets the army at (3, 3). The one
  // loss is the old spot at (1, 1); the carried army causes no event.
  EXPECT_EQ(of_type(m_events, EVENT_SIGHTING).size(), 3u);
}

// ---- spotting and exploration

TEST_F(TreatyTest, SpottingTreatySharesSpotsInSight) {
  // Player 0 alone holds spots at seen0, old0 and of_one, player 1 alone at seen1, and both of
  // them at both.
  const MapLoc seen0(2, 2), old0(3, 3), seen1(7, 7), both(5, 5), of_one(8, 2);
  EngineUnit* e1 = place("IN", 2, seen0);
  EngineUnit* e2 = place("IN", 2, old0);
  EngineUnit* e3 = place("AR", 2, seen1);
  EngineUnit* e4 = place("FI", 2, both, LEVEL_OVERFLIGHT);
  EngineUnit* partner = place("IN", 1, of_one);
  m_engine->make_hard_spot(e1, 0, false, m_events, false);
  m_engine->make_hard_spot(e2, 0, false, m_events, false);
  // Only current spots are passed on, so this one must not reach player 1.
  ground_spot(old0, 0)->m_current = false;  // a last-known position only
  m_engine->make_hard_spot(e3, 1, false, m_events, false);
  m_engine->make_hard_spot(e4, 0, false, m_events, false);
  m_engine->make_hard_spot(e4, 1, false, m_events, false);
  m_engine->make_hard_spot(partner, 0, false, m_events, false);
  const int32_t ones_own = m_engine->spot_at_level(LEVEL_OVERFLIGHT, both, 1)->id();
  m_events.m_events.clear();

  enter(0, 1, TREATY_SPOT);
  ASSERT_NE(ground_spot(seen0, 1), nullptr);
  EXPECT_EQ(ground_spot(seen0, 1)->m_unit_id, e1->id());
  EXPECT_NE(ground_spot(seen0, 1)->id(), ground_spot(seen0, 0)->id()) << "a copy of its own";
  EXPECT_EQ(ground_spot(old0, 1), nullptr);
  ASSERT_NE(ground_spot(seen1, 0), nullptr);
  EXPECT_EQ(ground_spot(seen1, 0)->m_unit_id, e3->id());
  EXPECT_EQ(m_engine->spot_at_level(LEVEL_OVERFLIGHT, both, 1)->id(), ones_own) << "kept, not replaced";
  EXPECT_EQ(ground_spot(of_one, 1), nullptr) << "nobody spots its own unit";
  // Player 1 had seen1 and both and gains seen0, which makes 3. Player 0 had four and gains seen1,
  // which makes 5.
  EXPECT_EQ(spot_count(1), 3u);
  EXPECT_EQ(spot_count(0), 5u);
  const auto sightings = of_type(m_events, EVENT_SIGHTING);
  ASSERT_EQ(sightings.size(), 2u);
  // The first-named player's spots are passed on first, so player 1 is told before player 0.
  EXPECT_EQ(sightings[0]->m_player, 1);
  EXPECT_EQ(sightings[1]->m_player, 0);
}

class ExploreTest : public TreatyTest {
 protected:
  // A 10 x 4 map: player 0 explored the west half, player 1 the east half.
  void SetUp() override {
    // Calls the base fixture and not TreatyTest::SetUp, because the map needs its own size; the
    // switches and the matrix therefore have to be set up again here.
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_AI, "C"}}, 10, 4);
    switches(true);
    m_engine->init_relations();
    m_config.m_rules.m_def_exp_mode = 1;
    // Grids are found by player number, so they must be added in player order and before the first
    // use of grid().
    for (int p = 0; p < 3; ++p) m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(10, 4, false));
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 4; ++y) grid(x < 5 ? 0 : 1).set_explored(MapLoc(x, y));
    // The mountain is set on the map, while the road, resource, mine and wasteland below are
    // marked only in a player's grid. The shared squares thus show what the giver remembers of
    // those features.
    set_terrain(MapLoc(7, 2), T_MOUNTAIN);
    grid(1).set(MapLoc(7, 1), VIEW_ROAD_KNOWN);
    grid(1).set(MapLoc(6, 2), VIEW_RESOURCE_KNOWN);
    grid(1).set(MapLoc(8, 3), VIEW_MINE_KNOWN);
    grid(1).set(MapLoc(9, 0), VIEW_WASTELAND_KNOWN);
    grid(0).set(MapLoc(1, 1), VIEW_ROAD_KNOWN);
  }
  PlayerViewGrid& grid(int p) { return *m_engine->m_view_grids[static_cast<std::size_t>(p)]; }
  // Gives the first update addressed to the player, or null. The cast holds because of_type has
  // already picked out that event type. The pointer refers to an event in m_events and is no good
  // after a clear.
  const LocationUpdateEvent* update_for(int32_t player) {
    for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE))
      if (e->m_player == player) return static_cast<const LocationUpdateEvent*>(e);
    return nullptr;
  }
};

TEST_F(ExploreTest, EachSideGetsTheOtherHalfAsTheOtherRemembersIt) {
  enter(0, 1, TREATY_EXPLORE);
  ASSERT_EQ(of_type(m_events, EVENT_LOCATION_UPDATE).size(), 2u);
  const LocationUpdateEvent* to0 = update_for(0);
  const LocationUpdateEvent* to1 = update_for(1);
  ASSERT_NE(to0, nullptr);
  ASSERT_NE(to1, nullptr);
  // The event keeps its squares in parallel lists. This must hold before the loop uses one index
  // for all of them.
  ASSERT_TRUE(to0->lists_in_step());
  ASSERT_EQ(to0->size(), 20u);
  ASSERT_EQ(to1->size(), 20u);
  // Five columns of four squares make 20. For example, i = 9 gives x = 5 + 9 / 4 = 7 and y = 9 % 4
  // = 1, the road square, and i = 10 gives the mountain at (7, 2).
  for (std::size_t i = 0; i < 20; ++i) {
    // Column by column: x outer, y inner.
    const MapLoc want(static_cast<int>(5 + i / 4), static_cast<int>(i % 4));
    EXPECT_EQ(to0->m_locs[i], want);
    EXPECT_EQ(to1->m_locs[i], MapLoc(static_cast<int>(i / 4), static_cast<int>(i % 4)));
    EXPECT_EQ(to0->m_terrain[i], want == MapLoc(7, 2) ? T_MOUNTAIN : T_PLAINS);
    EXPECT_EQ(to0->m_road[i], want == MapLoc(7, 1));
    EXPECT_EQ(to0->m_resource[i], want == MapLoc(6, 2) ? 1 : 0);
    EXPECT_EQ(to0->m_mine_known[i], want == MapLoc(8, 3));
    EXPECT_EQ(to0->m_wasteland[i], want == MapLoc(9, 0));
  }
  EXPECT_TRUE(to1->m_road[1 * 4 + 1]);
  // Sharing tells; it does not explore the receiver's grid.
  EXPECT_FALSE(grid(0).is_explored(MapLoc(9, 3)));
}

TEST_F(ExploreTest, TeamOverAnExplorePairSendsNoSquaresButStartsSupply) {
  enter(0, 1, TREATY_EXPLORE);
  m_events.m_events.clear();
  // The explore pair already shares the squares, so the team treaty adds only what was not shared
  // yet, here the supply link.
  enter(0, 1, TREATY_TEAMS);
  EXPECT_TRUE(of_type(m_events, EVENT_LOCATION_UPDATE).empty());
  EXPECT_EQ(m_engine->m_supply_pairs.size(), 1u);
  // Without an explore pair a team treaty shares the squares as well.
  enter(1, 2, TREATY_TEAMS);
  EXPECT_EQ(of_type(m_events, EVENT_LOCATION_UPDATE).size(), 1u) << "player 2 has nothing to give";
  // 20 and not 40: player 1 passes on just the half it explored itself, because player 0's squares
  // reached it as an event and never entered its grid.
  EXPECT_EQ(update_for(2)->size(), 20u);
  // The links are 0-1 and 1-2. Players 0 and 2 are now in one team through player 1, but a link is
  // made only for the pair the treaty names.
  EXPECT_EQ(m_engine->m_supply_pairs.size(), 2u);
}

TEST_F(ExploreTest, NothingToTellSendsNothing) {
  struct Case {
    const char* name;
    int32_t exp_mode;
    bool explore_rule;
    int32_t a, b;
  };
  const Case cases[] = {
      {"all units visible", 4, true, 0, 1},
      {"explore switched off", 1, false, 0, 1},
      {"a player and itself", 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.m_rules.m_def_exp_mode = c.exp_mode;
    m_config.m_def_ally_explore = c.explore_rule;
    m_engine->init_relations();
    m_events.m_events.clear();
    // Called without entering a pair first, so the silence comes from the checks in apply_treaty
    // and not from a refusal by the matrix.
    m_engine->apply_treaty(c.a, c.b, TREATY_EXPLORE, m_events);
    EXPECT_TRUE(m_events.m_events.empty());
  }
  // Two players who explored the same squares exchange nothing.
  m_config.m_rules.m_def_exp_mode = 1;
  m_config.m_def_ally_explore = true;
  m_engine->init_relations();
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) grid(2).set_explored(MapLoc(x, y));
  // Players 0 and 1 each get their own copy of a fully explored grid. This must come after the
  // loop above has filled grid(2).
  m_engine->m_view_grids[1] = std::make_unique<PlayerViewGrid>(grid(2));
  m_engine->m_view_grids[0] = std::make_unique<PlayerViewGrid>(grid(2));
  m_engine->share_explored_squares(0, 1, m_events);
  EXPECT_TRUE(m_events.m_events.empty());
}

}  // namespace
}  // namespace enginetest
