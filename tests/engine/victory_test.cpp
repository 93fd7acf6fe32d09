// Victory and loss conditions: the counts, the losses and wins, the countdowns,
// the timed end, the shared victory, capture the flag and king of the hill.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/command.h"
#include "Source/player_events.h"
#include "engine/relation_matrix.h"
#include "packets/event_packets.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Each test switches on rules, places units, runs the engine's victory check for a chosen turn,
// and reads the outcome from the events, the phase and the players still in play. Countdowns and
// votes live in the engine and carry over from one check to the next, while the events are cleared
// before each check made through check_at. A new start gives a fresh engine with every seat's turn
// at 1, but the rules and the square counter belong to the test and survive it. Tests that run a
// table of cases therefore reset both themselves.
class VictoryTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    start({{SEAT_AI, "Alice"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Carol"}});
  }

  // Tests call this again when they need other seats or a new position. The phase is set by hand
  // because the victory check does nothing once the game is in an ending phase.
  void start(const std::vector<SeatSpec>& seats) {
    make_engine(seats, 12, 12);
    m_engine->m_phase = PHASE_PLAYING;
    for (int32_t p = 0; p < static_cast<int32_t>(seats.size()); ++p) m_engine->m_player_turn[p] = 1;
  }

  RulesRecord& rules() { return m_config.m_rules; }
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }

  // Units on distinct squares, one per call, in a row from the top left.
  EngineUnit* put(const char* t, int32_t owner) {
    // The counter is read row by row on the 12 wide map: unit 0 goes to (0, 0), unit 11 to (11, 0)
    // and unit 12 to (0, 1). The map holds 144 units this way; one more would land on row 12, past
    // the edge.
    const MapLoc loc(static_cast<uint16_t>(m_next_square % 12), static_cast<uint16_t>(m_next_square / 12));
    ++m_next_square;
    return place(t, owner, loc);
  }
  void put_many(const char* t, int32_t owner, int n) {
    for (int i = 0; i < n; ++i) put(t, owner);
  }

  // Only the given player's turn counter moves, so a countdown test must pass the player whose
  // countdown it follows. The engine's own m_turn, which the timed end uses, is left alone.
  // Clearing the events first means that the readers below see this one check and nothing older.
  void check_at(int32_t turn_of_player, int32_t player = 0) {
    m_engine->m_player_turn[player] = turn_of_player;
    m_events.clear();
    m_engine->check_victory(m_events);
  }

  std::vector<std::string> texts_to(int32_t player) const {
    std::vector<std::string> out;
    for (const GameEvent* e : of_type(m_events, EVENT_MESSAGE))
      if (e->m_player == player) {
        const auto* m = static_cast<const MessageEvent*>(e);
        // A string cannot be built from a null pointer, so an event without text is listed as an
        // empty string and still counts as a message.
        out.emplace_back(m->m_text.get() ? m->m_text.get() : "");
      }
    return out;
  }
  // {receiver, value} of every value event of the type.
  std::vector<std::pair<int32_t, int32_t>> values(int32_t type) const {
    std::vector<std::pair<int32_t, int32_t>> out;
    // The cast below is unchecked, so the type passed in must be one whose events are ValueEvent
    // objects, as the won, lost and game-over events are.
    for (const GameEvent* e : of_type(m_events, type))
      out.emplace_back(e->m_player, static_cast<const ValueEvent*>(e)->m_value);
    return out;
  }
  // Every slot got the event with this value.
  std::vector<std::pair<int32_t, int32_t>> to_all(int32_t value) const {
    std::vector<std::pair<int32_t, int32_t>> out;
    // Slots are counted whether or not their player is still in play. Comparing with this list
    // demands one event per slot, in slot order, with no extras.
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) out.emplace_back(p, value);
    return out;
  }
  int32_t vote(int32_t player) {
    // The vote takes the same road as any player command, so the result code and the phase change
    // both come from execute_command.
    Command c(CMD_AGREE_END_GAME, player);
    return m_engine->execute_command(c, m_events);
  }
  void team(int32_t a, int32_t b) {
    m_config.m_def_ally_teams = true;
    // The matrix is built only when there is none, so a second pact in the same engine would not
    // wipe out the first. An engine made by a later start needs its pact made again.
    if (!m_engine->m_relations) m_engine->init_relations();
    // A failed ASSERT leaves only this helper; the calling test would carry on without the pact.
    ASSERT_TRUE(m_engine->m_relations->add_treaty(a, b, TREATY_TEAMS));
  }
  bool in_play(int32_t p) const { return m_engine->m_in_play[static_cast<size_t>(p)] != 0; }

  // Counts the squares handed out by put. It is not reset by start, so tests that place units
  // again in a new engine set it back to 0.
  int m_next_square = 0;
};

// 70 % of the cities under a 60 %, 3-turn rule, from first warning to the last vote.
TEST_F(VictoryTest, CityShareWarnsEachTurnThenWinsAndTheTwoHumansAgree) {
  // Two humans are needed here: a win in a game of AI seats ends it at once, without a vote.
  start({{SEAT_LOCAL_HUMAN, "Alice"}, {SEAT_REMOTE_HUMAN, "Bob"}});
  rules().m_def_city_owned_vc = true;
  rules().m_def_city_owned_vc_per = 60;
  rules().m_def_city_owned_vc_turns = 3;
  put_many("CI", 0, 7);
  put_many("CI", 1, 3);
  // The share is first met on turn 1 and the rule asks for 3 turns, so the deadline is 1 + 3 = 4.
  // The text names that deadline and not the turns left, which is why the same line is expected
  // three times.
  const std::vector<std::string> warning{"Achieved the needed percentage of cities to win on turn 4"};

  for (int32_t t = 1; t <= 3; ++t) {
    check_at(t);
    EXPECT_EQ(texts_to(0), warning) << "turn " << t;
    EXPECT_TRUE(texts_to(1).empty());
    EXPECT_TRUE(values(EVENT_PLAYER_WON).empty());
    // Control passes again within the same turn: no second warning.
    m_events.clear();
    // The countdown remembers the last turn it warned on, so repeating the check on that turn must
    // stay silent.
    m_engine->check_victory(m_events);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  }

  check_at(4);
  const std::vector<std::string> won{"Alice has achieved the needed percentage of cities to win!"};
  EXPECT_EQ(texts_to(0), won);
  EXPECT_EQ(texts_to(1), won);
  // Every slot hears of the win, and the value carried is the winner's index, not the receiver's.
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_TRUE(values(EVENT_GAME_OVER).empty());
  EXPECT_EQ(m_engine->m_phase, PHASE_SHARED_VICTORY);
  // Both humans are entered with a vote of 0, meaning not yet agreed. The game ends only when the
  // second of them has voted.
  EXPECT_EQ(m_engine->m_victory_votes, (std::map<int32_t, uint8_t>{{0, 0}, {1, 0}}));

  // Nothing more is checked while the humans are asked.
  m_events.clear();
  m_engine->check_victory(m_events);
  EXPECT_TRUE(m_events.empty());

  EXPECT_EQ(vote(0), ENGINE_OK);
  // One vote of two is not enough to leave the shared victory.
  EXPECT_EQ(m_engine->m_phase, PHASE_SHARED_VICTORY);
  EXPECT_EQ(vote(1), ENGINE_OK);
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
}

TEST_F(VictoryTest, DroppingBelowTheShareRemovesTheCountdownAndALaterOneHasANewDeadline) {
  start({{SEAT_LOCAL_HUMAN, "Alice"}, {SEAT_REMOTE_HUMAN, "Bob"}});
  rules().m_def_city_owned_vc = true;
  rules().m_def_city_owned_vc_per = 60;
  rules().m_def_city_owned_vc_turns = 3;
  std::vector<EngineUnit*> mine;
  for (int i = 0; i < 7; ++i) mine.push_back(put("CI", 0));
  put_many("CI", 1, 3);

  check_at(1);
  ASSERT_NE(m_engine->find_countdown(GE::VC_CITY_SHARE_WIN, 0), nullptr);
  // Met on turn 1 with 3 turns to hold, hence 4.
  EXPECT_EQ(m_engine->find_countdown(GE::VC_CITY_SHARE_WIN, 0)->m_deadline, 4);

  // Two cities lost: 50 %.
  m_engine->change_owner(mine[0], 1, m_events);
  m_engine->change_owner(mine[1], 1, m_events);
  check_at(2);
  // The countdown is dropped, not paused, and the player is not told.
  EXPECT_EQ(m_engine->find_countdown(GE::VC_CITY_SHARE_WIN, 0), nullptr);
  EXPECT_TRUE(texts_to(0).empty());

  // Back at 70 % on turn 3: the rule counts three turns from here.
  m_engine->change_owner(mine[0], 0, m_events);
  m_engine->change_owner(mine[1], 0, m_events);
  check_at(3);
  EXPECT_EQ(texts_to(0),
            std::vector<std::string>{"Achieved the needed percentage of cities to win on turn 6"});
  // Turn 4 was the first deadline. A countdown that had survived the dip would win here, two turns
  // early.
  check_at(4);
  check_at(5);
  EXPECT_TRUE(values(EVENT_PLAYER_WON).empty());
  // The second countdown began on turn 3, so it falls due on 3 + 3 = 6.
  check_at(6);
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_EQ(m_engine->m_phase, PHASE_SHARED_VICTORY);
}

// Losses that take effect at once: player 1 meets the condition, player 0 does not.
TEST_F(VictoryTest, ImmediateLosses) {
  struct Case {
    const char* name;
    // Rule and position are kept as functions because they must run after start, against the
    // engine of their own case.
    std::function<void(RulesRecord&)> rule;
    std::function<void()> position;
    std::vector<std::string> texts;  // to every slot
  };
  const std::vector<Case> cases = {
      {"annihilation", [](RulesRecord& r) { r.m_def_anihilation_loss_vc = true; },
       [&] { put("IN", 0); put("IN", 2); },
       {"Bob has no more units!"}},
      {"capital captured", [](RulesRecord& r) { r.m_def_cap_kill_vc = true; },
       [&] {
         put("CI", 0)->m_capital = true;
         put("CI", 1);  // a city, but not a capital
         put("CI", 2)->m_capital = true;
       },
       {"Bob has lost his capital!"}},
      {"no conquest units", [](RulesRecord& r) { r.m_def_cty_kill_vc = true; },
       [&] { put("CI", 0); put("IN", 1); put("EN", 2); },  // the engineer builds cities
       {"Bob has lost his city conquest capability!"}},
      {"regicide", [](RulesRecord& r) {
         // Regicide asks for one unit type to be alive. Bob still owns an infantry, so he loses
         // for lack of an EN and not for lack of units.
         r.m_def_regi_vc = true;
         r.m_def_regi_vc_id = BasicId("EN");
       },
       [&] { put("EN", 0); put("IN", 1); put("EN", 2); },
       {"Bob has no more EN"}},
      {"several at once", [](RulesRecord& r) {
         // Bob has nothing at all, so both conditions hold for him in one check. Both texts are
         // expected, but he is declared lost only once.
         r.m_def_anihilation_loss_vc = true;
         r.m_def_cap_kill_vc = true;
       },
       [&] { put("CI", 0)->m_capital = true; put("CI", 2)->m_capital = true; },
       {"Bob has no more units!", "Bob has lost his capital!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules outlive start, so a rule left on from the previous case would add its own losses to
    // this one.
    rules() = RulesRecord{};
    start({{SEAT_AI, "Alice"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Carol"}});
    m_next_square = 0;
    c.rule(rules());
    c.position();
    check_at(1);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(texts_to(p), c.texts) << "to " << p;
    // One event per slot even in the case with two reasons, since a player can only go out once.
    EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(1));
    EXPECT_TRUE(in_play(0));
    EXPECT_FALSE(in_play(1));
    EXPECT_TRUE(in_play(2));
    // Two players are left and no win rule is on, so one loss does not end the game.
    EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  }
}

TEST_F(VictoryTest, TheLostEventReachesPlayersAlreadyOut) {
  rules().m_def_anihilation_loss_vc = true;
  put("IN", 0);
  // Carol is taken out by hand before the check. She has no units either, so she would meet the
  // condition again if players already out were examined.
  m_engine->m_in_play[2] = 0;
  check_at(1);
  EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(1));
  // Player 2 was out already: no second announcement of its loss.
  EXPECT_EQ(texts_to(0), std::vector<std::string>{"Bob has no more units!"});
}

// The conditions with a countdown: N = 2 turns, so the player is warned on
// turns 1 and 2 for turn 3, when the condition takes effect.
TEST_F(VictoryTest, CountdownConditions) {
  // The warning goes to the subject alone, while the effect text goes to every slot once the
  // deadline comes.
  struct Case {
    const char* name;
    int32_t condition;
    std::function<void(RulesRecord&)> rule;
    std::function<void()> position;
    int32_t subject;  // the player who meets it
    const char* warning;
    const char* effect;
    bool win;
  };
  const std::vector<Case> cases = {
      {"capital bombing", GE::VC_CAPITAL_EFF_LOSS,
       [](RulesRecord& r) {
         r.m_def_cap_bomb_vc = true;
         r.m_def_cap_bomb_vc_eff = 50;
         r.m_def_cap_bomb_vc_turns = 2;
       },
       [&] {
         put("CI", 0)->m_capital = true;
         EngineUnit* c = put("CI", 1);
         c->m_capital = true;
         c->m_prod_eff = 50;  // at the setting: too low
         put("CI", 2)->m_capital = true;
       },
       1, "Your Capital's production efficiency low, will lose on turn 3",
       "Bob's capital production efficiency too low", false},
      {"capital bombing, no capital at all", GE::VC_CAPITAL_EFF_LOSS,
       [](RulesRecord& r) {
         // Bob's city is not a capital. Having no capital counts as having one whose efficiency is
         // too low, so the countdown runs and the warning is the same.
         r.m_def_cap_bomb_vc = true;
         r.m_def_cap_bomb_vc_eff = 50;
         r.m_def_cap_bomb_vc_turns = 2;
       },
       [&] { put("CI", 0)->m_capital = true; put("CI", 1); put("CI", 2)->m_capital = true; },
       1, "Your Capital's production efficiency low, will lose on turn 3",
       "Bob's capital production efficiency too low", false},
      {"efficiency drop", GE::VC_AVERAGE_EFF_LOSS,
       [](RulesRecord& r) {
         r.m_def_ep_drop_vc = true;
         r.m_def_ep_drop_vc_eff = 60;
         r.m_def_ep_drop_vc_turns = 2;
       },
       [&] {
         put("CI", 0);
         put("CI", 1)->m_prod_eff = 80;
         // 80 + 41 is 121, which over two cities is 60.5. Only the average cut down to 60 reaches
         // the setting of 60, so this case also pins the rounding.
         put("CI", 1)->m_prod_eff = 41;  // average 60
         put("CI", 2);
       },
       1, "Average production efficiency low, will lose on turn 3",
       "Bob's average production efficiency too low", false},
      {"efficiency drop, no producers", GE::VC_AVERAGE_EFF_LOSS,
       [](RulesRecord& r) {
         // Bob has an infantry and no city. For this loss, no producers means too low an average,
         // even with a setting of 10. The win by average works the other way round: without
         // producers it does not hold.
         r.m_def_ep_drop_vc = true;
         r.m_def_ep_drop_vc_eff = 10;
         r.m_def_ep_drop_vc_turns = 2;
       },
       [&] { put("CI", 0); put("IN", 1); put("CI", 2); },
       1, "Average production efficiency low, will lose on turn 3",
       "Bob's average production efficiency too low", false},
      {"city share", GE::VC_CITY_SHARE_WIN,
       [](RulesRecord& r) {
         // 3 of 4 cities is exactly 75 %, so reaching the setting is enough and exceeding it is
         // not required.
         r.m_def_city_owned_vc = true;
         r.m_def_city_owned_vc_per = 75;
         r.m_def_city_owned_vc_turns = 2;
       },
       [&] { put_many("CI", 0, 3); put("CI", 1); },
       0, "Achieved the needed percentage of cities to win on turn 3",
       "Alice has achieved the needed percentage of cities to win!", true},
      {"important cities", GE::VC_IMPORTANT_SHARE_WIN,
       [](RulesRecord& r) {
         // Alice has 2 of the 3 important cities, 66 %. Of all the cities she has only 2 of 6, so
         // counting ordinary ones would leave her short.
         r.m_def_i_cities_vc = true;
         r.m_def_i_cities_vc_per = 60;
         r.m_def_i_cities_vc_turns = 2;
       },
       [&] {
         put("CI", 0)->m_important = true;
         put("CI", 0)->m_important = true;
         put("CI", 1)->m_important = true;
         put_many("CI", 1, 3);  // more cities, but not important ones
       },
       0, "Achieved the needed percentage of important cities to win on turn 3",
       "Alice has achieved the needed percentage of important cities to win!", true},
      {"total efficiency", GE::VC_TOTAL_EFF_WIN,
       [](RulesRecord& r) {
         // The sum decides here, not the average: two cities together reach 200 at the efficiency
         // they are placed with, while Bob's single one does not.
         r.m_def_fp_total_raise_vc = true;
         r.m_def_fp_total_raise_vc_eff = 200;
         r.m_def_fp_total_raise_vc_turns = 2;
       },
       [&] { put_many("CI", 0, 2); put("CI", 1); put("IN", 2); },
       0, "Achieved the needed level of production efficiency to win on turn 3",
       "Alice has achieved the needed level of production efficiency to win!", true},
      {"average efficiency", GE::VC_AVERAGE_EFF_WIN,
       [](RulesRecord& r) {
         // Alice's 95 and 85 average exactly 90 and meet the setting. Bob's 89 stays one below it,
         // so he must get no warning.
         r.m_def_fp_avg_raise_vc = true;
         r.m_def_fp_avg_raise_vc_eff = 90;
         r.m_def_fp_avg_raise_vc_turns = 2;
       },
       [&] {
         put("CI", 0)->m_prod_eff = 95;
         put("CI", 0)->m_prod_eff = 85;  // average 90
         put("CI", 1)->m_prod_eff = 89;
       },
       0, "Achieved the needed level of average production efficiency to win on turn 3",
       "Alice has achieved the needed level of average production efficiency to win!", true},
      {"unit count", GE::VC_UNIT_COUNT_WIN,
       [](RulesRecord& r) {
         // Cities count as units: three infantry and one city make 4. Bob's three infantry are one
         // short.
         r.m_def_ustr_vc = true;
         r.m_def_ustr_vc_num = 4;
         r.m_def_ustr_vc_turns = 2;
       },
       [&] { put_many("IN", 0, 3); put("CI", 0); put_many("IN", 1, 3); },
       0, "Achieved the needed number of units to win on turn 3",
       "Alice has achieved the needed number of units to win!", true},
      {"damage strength", GE::VC_DAMAGE_WIN,
       [&](RulesRecord& r) {
         r.m_def_udam_vc = true;
         r.m_def_udam_vc_points = 9;
         r.m_def_udam_vc_turns = 2;
         UnitType* in = type("IN");
         // A unit adds its damage only if its type has an attack, so the infantry needs one before
         // its 3 points count. Alice then has 3 x 3 = 9 and meets the setting, while Bob has 3 + 4
         // = 7. His engineer's 50 would carry him past it if units without attacks counted.
         in->move_attacks.push_back(UnitAttack('K', BasicId("IN"), 50));
         in->damage = 3;
         type("EN")->damage = 50;  // cannot attack: does not count
         UnitType* ar = type("AR");
         ar->range_attacks.push_back(UnitAttack('X', BasicId("IN"), 50));
         ar->damage = 4;
       },
       [&] { put_many("IN", 0, 3); put("IN", 1); put("AR", 1); put("EN", 1); },
       0, "Achieved the needed cumulative damage strength to win on turn 3",
       "Alice has achieved the needed cumulative damage strength to win!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules() = RulesRecord{};
    start({{SEAT_AI, "Alice"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Carol"}});
    m_next_square = 0;
    // This has to follow start, because the damage case edits unit types and those belong to the
    // engine just made.
    c.rule(rules());
    c.position();
    for (int32_t t = 1; t <= 2; ++t) {
      check_at(t, c.subject);
      EXPECT_EQ(texts_to(c.subject), std::vector<std::string>{c.warning}) << "turn " << t;
      for (int32_t p = 0; p < 3; ++p) {
        if (p == c.subject) continue;
        EXPECT_TRUE(texts_to(p).empty()) << "to " << p;
      }
      EXPECT_TRUE(values(EVENT_PLAYER_LOST).empty());
      EXPECT_TRUE(values(EVENT_PLAYER_WON).empty());
      const VictoryCountdown* cd = m_engine->find_countdown(c.condition, c.subject);
      ASSERT_NE(cd, nullptr);
      // The deadline is fixed when the condition is first met, 1 + 2 = 3, and stays there while
      // the last warned turn moves along with t.
      EXPECT_EQ(cd->m_deadline, 3);
      EXPECT_EQ(cd->m_last_warned, t);
    }
    // On the deadline the effect replaces the warning: the subject gets the effect text alone.
    check_at(3, c.subject);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(texts_to(p), std::vector<std::string>{c.effect}) << "to " << p;
    if (c.win) {
      EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(c.subject));
      EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);  // no humans
    } else {
      EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(c.subject));
      EXPECT_FALSE(in_play(c.subject));
      EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
    }
  }
}

TEST_F(VictoryTest, ACountdownOfZeroTurnsTakesEffectAtOnce) {
  rules().m_def_ustr_vc = true;
  rules().m_def_ustr_vc_num = 1;
  rules().m_def_ustr_vc_turns = 0;
  put("IN", 2);
  // Met on turn 5 with 0 turns to hold, the deadline is turn 5 itself, so there is no warning
  // before the win.
  check_at(5, 2);
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(2));
  EXPECT_TRUE(texts_to(2) == std::vector<std::string>{"Carol has achieved the needed number of units to win!"});
}

// The average itself meets the setting: with the default 150 no city's
// efficiency of at most 100 ever wins, and 90 needs an average of 90.
TEST_F(VictoryTest, AverageEfficiencyComparesTheAverage) {
  rules().m_def_fp_avg_raise_vc = true;
  rules().m_def_fp_avg_raise_vc_turns = 0;
  // Each pass adds another pair of 100 and 80, so the average stays at 90 while the sum grows. A
  // comparison with the sum would win on the first pass, 180 against 150, and on the second, 360
  // against 300. The last setting, 91, misses the true average by one.
  for (int32_t setting : {150, 300, 91}) {
    rules().m_def_fp_avg_raise_vc_eff = setting;
    put("CI", 0)->m_prod_eff = 100;
    put("CI", 0)->m_prod_eff = 80;  // average 90
    check_at(1);
    EXPECT_EQ(m_engine->find_countdown(GE::VC_AVERAGE_EFF_WIN, 0), nullptr) << setting;
    EXPECT_TRUE(values(EVENT_PLAYER_WON).empty()) << setting;
  }
}

TEST_F(VictoryTest, AnAllAiGameWhoseLastOpponentIsGoneEndsAtOnce) {
  rules().m_def_anihilation_vc = true;
  rules().m_def_anihilation_loss_vc = true;
  put("IN", 0);
  m_engine->m_in_play[2] = 0;
  // Bob still counts as an opponent when this check begins. He goes out for want of units, and the
  // same check must then notice that Alice is alone, so losses have to be settled before this win
  // is examined.
  check_at(1);
  EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(1));
  EXPECT_EQ(texts_to(2), (std::vector<std::string>{"Bob has no more units!", "Alice has no opponents left!"}));
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_TRUE(values(EVENT_GAME_OVER).empty());
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
  // No human is in play, so nobody is asked and the game ends directly.
  EXPECT_TRUE(m_engine->m_victory_votes.empty());
}

TEST_F(VictoryTest, TeamMatesAreNoOpponentsAndAddTheirCities) {
  rules().m_def_anihilation_vc = true;
  rules().m_def_city_owned_vc = true;
  rules().m_def_city_owned_vc_per = 80;
  rules().m_def_city_owned_vc_turns = 0;
  // With the pact, Alice and Bob are each credited with 2 + 2 of the 5 cities, which is exactly
  // the 80 % asked for. Alone, each would have 40 %.
  team(0, 1);
  put_many("CI", 0, 2);
  put_many("CI", 1, 2);
  put("CI", 2);
  check_at(1);
  // 4 of 5 cities each; with Carol still about nobody is alone.
  EXPECT_EQ(values(EVENT_PLAYER_WON), (std::vector<std::pair<int32_t, int32_t>>{
                                          {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));

  // Only the city rule is switched off. The rule about having no opponents stays on through the
  // new start, and this second half relies on it.
  rules().m_def_city_owned_vc = false;
  start({{SEAT_AI, "Alice"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Carol"}});
  // The new engine starts without treaties. Without this pact Alice and Bob would be opponents and
  // neither would win.
  team(0, 1);
  m_engine->m_in_play[2] = 0;
  check_at(1);
  EXPECT_EQ(texts_to(0), (std::vector<std::string>{"Alice has no opponents left!", "Bob has no opponents left!"}));
}

TEST_F(VictoryTest, ScoreCountsTheWholeTeamAlsoPlayersOut) {
  rules().m_score_vc = true;
  rules().m_score_vc_points = 10;
  team(0, 1);
  // Alice and Bob have 4 + 6 = 10 together, just what is needed, and Carol's 9 falls short. Bob's
  // points still count although he is out, but he is not named a winner himself.
  m_engine->m_scores = {{0, 4}, {1, 6}, {2, 9}};
  m_engine->m_in_play[1] = 0;
  check_at(1);
  EXPECT_EQ(texts_to(2), std::vector<std::string>{"Alice has achieved the needed score to win!"});
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
}

TEST_F(VictoryTest, TimedEndOnlyInContactAndAfterTheLastTurn) {
  rules().m_def_timed_vc = true;
  rules().m_def_timed_vc_turns = 10;
  put("IN", 0);
  // The turn is already past the limit of 10, so only the lack of contact holds the end back.
  m_engine->m_turn = 11;
  check_at(1);
  EXPECT_TRUE(m_events.empty()) << "out of contact";
  m_engine->m_in_contact = true;
  // Turn 10 is the last one played, so the end must wait for turn 11.
  m_engine->m_turn = 10;
  check_at(1);
  EXPECT_TRUE(m_events.empty());
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  m_engine->m_turn = 11;
  check_at(1);
  // The game-over event carries the turn number, and no player is declared the winner.
  EXPECT_EQ(values(EVENT_GAME_OVER), to_all(11));
  EXPECT_TRUE(values(EVENT_PLAYER_WON).empty());
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
}

TEST_F(VictoryTest, NobodyLeftEndsTheGame) {
  rules().m_def_anihilation_loss_vc = true;
  m_engine->m_turn = 7;
  check_at(1);
  // Nobody has a unit, so three players lose and each loss is sent to three slots: 9 events.
  EXPECT_EQ(values(EVENT_PLAYER_LOST).size(), 9u);
  // With no winner to name, the end is announced by the game-over event, whose value is the turn.
  EXPECT_EQ(values(EVENT_GAME_OVER), to_all(7));
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
}

TEST_F(VictoryTest, SharedVictoryBringsTheRememberedHumansBackAndASecondEndIsFinal) {
  start({{SEAT_LOCAL_HUMAN, "Alice"}, {SEAT_AI, "Bob"}, {SEAT_PBEM_HUMAN, "Carol"}});
  rules().m_def_anihilation_vc = true;
  rules().m_def_anihilation_loss_vc = true;
  put("IN", 0);
  put("IN", 1);
  // Carol has no unit, so this first check already puts her out.
  check_at(1);
  // Carol lost, Bob is still about: no winner yet.
  EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(2));
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);

  // Bob gone too: Alice alone. Carol, human and in play when this check began,
  // is no longer remembered (she left before), so only one human: game over.
  m_engine->kill_unit(m_engine->ground_unit_at(MapLoc(1, 0)), UnitDeathReason::DEATH_DISBANDED, nullptr,
                      m_events);
  check_at(2);
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);

  // Both humans in play as the check begins: the loser is back for the vote.
  start({{SEAT_LOCAL_HUMAN, "Alice"}, {SEAT_PBEM_HUMAN, "Carol"}});
  // The new engine has an empty map, so placing starts again from the top left.
  m_next_square = 0;
  put("IN", 0);
  check_at(1);
  EXPECT_EQ(values(EVENT_PLAYER_LOST), to_all(1));
  EXPECT_EQ(values(EVENT_PLAYER_WON), to_all(0));
  EXPECT_EQ(m_engine->m_phase, PHASE_SHARED_VICTORY);
  // Carol lost in this very check, yet she is in play again, because she was a human in play when
  // it began and has a vote to cast.
  EXPECT_TRUE(in_play(1));
  EXPECT_EQ(m_engine->m_victory_votes, (std::map<int32_t, uint8_t>{{0, 0}, {1, 0}}));

  // A game resumed with votes held: the next end is final.
  m_engine->m_phase = PHASE_PLAYING;
  check_at(2);
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
}

TEST_F(VictoryTest, EmptyTotalsAndForeignOwnersAreHarmless) {
  // Shares of nothing, averages of no producers, an owner outside the table.
  rules().m_def_city_owned_vc = true;
  // A setting of 0 is met by a share of 0 %, so only the handling of an empty total can keep these
  // rules from holding.
  rules().m_def_city_owned_vc_per = 0;
  rules().m_def_city_owned_vc_turns = 5;
  rules().m_def_i_cities_vc = true;
  rules().m_def_i_cities_vc_per = 0;
  rules().m_def_fp_avg_raise_vc = true;
  rules().m_def_fp_avg_raise_vc_eff = 0;
  put("IN", 0);
  put("IN", 1);
  put("IN", 2);
  EngineUnit* foreign = put("CI", -1);
  // The owner is written directly to get an index beyond the three slots. The counting must leave
  // such a city out of every player's tally instead of using 7 as an index.
  foreign->m_owner = 7;  // no such player
  put("CI", -1);         // ownerless
  check_at(1);
  // The cities are on the map but nobody's: 0 % >= 0 % holds for all.
  EXPECT_NE(m_engine->find_countdown(GE::VC_CITY_SHARE_WIN, 0), nullptr);
  // There is no important city on the map, so there is no share to compare and the rule fails even
  // at 0 %.
  EXPECT_EQ(m_engine->find_countdown(GE::VC_IMPORTANT_SHARE_WIN, 0), nullptr);
  // No player has a producer, and an average of nothing does not win, even against a setting of 0.
  EXPECT_EQ(m_engine->find_countdown(GE::VC_AVERAGE_EFF_WIN, 0), nullptr);
  EXPECT_TRUE(values(EVENT_PLAYER_WON).empty());

  // No cities at all: the share rule cannot hold, the countdown goes.
  foreign->m_owner = -1;
  for (auto it = m_engine->m_units.begin(); it != m_engine->m_units.end();) {
    EngineUnit* u = it->second.get();
    // The iterator moves on before the kill, because killing a unit takes it out of the container
    // being walked.
    ++it;
    if (u->m_type == BasicId("CI")) m_engine->kill_unit(u, UnitDeathReason::DEATH_DISBANDED, nullptr, m_events);
  }
  check_at(2);
  // The countdown from turn 1 must go: with a total of 0 cities the rule no longer holds, although
  // 0 % was enough while cities existed.
  EXPECT_EQ(m_engine->find_countdown(GE::VC_CITY_SHARE_WIN, 0), nullptr);
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
}

TEST_F(VictoryTest, NothingIsCheckedOnceTheGameIsEnding) {
  // No player has a unit, so in the playing phase this rule would put everyone out. Silence can
  // only come from the phase.
  rules().m_def_anihilation_loss_vc = true;
  for (int32_t phase : {PHASE_SHARED_VICTORY, PHASE_GAME_OVER}) {
    m_engine->m_phase = phase;
    check_at(1);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(in_play(1));
  }
}

TEST_F(VictoryTest, CountHumansInPlay) {
  start({{SEAT_LOCAL_HUMAN, "A"},
         {SEAT_AI, "B"},
         {SEAT_REMOTE_HUMAN, "C"},
         {SEAT_PBEM_HUMAN, "D"},
         {SEAT_CLOSED, "E"},
         {SEAT_LOCAL_HUMAN, "F"}});
  // F is human but out of play, so together with the AI and the closed seat it is left out. Seats
  // 0, 2 and 3 remain, and the returned count agrees with the set.
  m_engine->m_in_play[5] = 0;
  std::set<int32_t> humans;
  EXPECT_EQ(m_engine->count_humans_in_play(humans), 3);
  EXPECT_EQ(humans, (std::set<int32_t>{0, 2, 3}));
}

TEST_F(VictoryTest, ConquestTypes) {
  type("AR")->move_attacks.push_back(UnitAttack('K', BasicId("CI"), 50));  // attacks cities
  type("FI")->move_attacks.push_back(UnitAttack('B', BasicId("CI"), 50));  // only bombs them
  type("SB")->range_attacks.push_back(UnitAttack('Y', BasicId("CI"), 50)); // only shells them
  // SA has no attack on cities of its own and counts only because it can morph into AR.
  type("SA")->can_morph = true;
  type("SA")->morph_type = BasicId("AR");
  // Rising is followed as morphing is, but it leads to a type that only shells cities, so TR stays
  // out.
  type("TR")->rise_changes_type = true;
  type("TR")->rise_type = BasicId("SB");  // a type that cannot
  m_engine->collect_conquest_types();
  std::set<int32_t> got;
  for (BasicId id : m_engine->m_conquest_types) got.insert(id.Value());
  std::set<int32_t> expected;
  // CI is a city itself, EN builds cities, AR attacks them and SA can become AR. FI, SB and TR
  // stay out.
  for (const char* id : {"CI", "AR", "EN", "SA"}) expected.insert(BasicId(id).Value());
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(m_engine->m_conquest_ready);

  // Once per game: later changes to the database are not seen.
  type("IN")->move_attacks.push_back(UnitAttack('K', BasicId("CI"), 50));
  // The ready flag set by the first call makes this one do nothing. Otherwise IN would be the
  // fifth type.
  m_engine->collect_conquest_types();
  EXPECT_EQ(m_engine->m_conquest_types.size(), 4u);

  // A database without a city type: nothing conquers.
  type("CI")->is_city_type = false;
  // The set remembers the types already looked at and is filled by the call below, so a fresh
  // question needs an empty set.
  std::set<int32_t> examined;
  EXPECT_FALSE(m_engine->can_conquer_cities(BasicId("AR"), examined));
  // A type examined already answers false (cycles end).
  type("CI")->is_city_type = true;
  // AR could conquer again now that there is a city type, but it is still in the set from the call
  // before.
  EXPECT_FALSE(m_engine->can_conquer_cities(BasicId("AR"), examined));
}

TEST_F(VictoryTest, CountdownListOperations) {
  m_engine->add_countdown(3, 0, 5);
  m_engine->add_countdown(7, 1, 6);
  // Starts at a value no entry has, so that the 1 expected below must have been written by the
  // lookup.
  size_t index = 99;
  VictoryCountdown* c = m_engine->find_countdown(7, 1, &index);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(index, 1u);
  // -1 is no turn number, so a new countdown can give its warning on the turn it is made.
  EXPECT_EQ(c->m_last_warned, -1);
  // Condition and player must both match: 7 is in the list only for player 1.
  EXPECT_EQ(m_engine->find_countdown(7, 0), nullptr);
  m_engine->remove_countdown(5);  // no such index: nothing happens
  // Removing entry 0 moves the later one down to its place, so an index found earlier no longer
  // holds.
  m_engine->remove_countdown(0);
  EXPECT_EQ(m_engine->m_countdowns.size(), 1u);
  EXPECT_EQ(m_engine->find_countdown(3, 0), nullptr);
}

// Adds a flag type to the three-player engine and runs the end-of-turn rules for capture the flag
// and king of the hill. Both award points into the engine's score table, and a score event
// carrying that table goes to every slot. The flag type sits in the unit database of the engine
// made by SetUp, so a test that called start again would have to add it again.
class FlagAndHillTest : public VictoryTest {
 protected:
  void SetUp() override {
    VictoryTest::SetUp();
    add_flag_type();
  }
  void add_flag_type() {
    auto* fg = new UnitType();
    fg->basic_id = BasicId("FG");
    fg->class_info = UC_LAND_ONLY;
    UnitType::set_string(fg->long_name, "Flag");
    UnitType::set_string(fg->short_name, "Flag");
    fg->move_costs = {{'P', 1}};
    m_engine->m_unit_db.add_type(fg);
    UnitType* ci = type("CI");
    // The transport entries form a chain: a city can hold an LC or the flag, and an LC can hold
    // the flag. The tests need this to put the flag two levels deep.
    ci->can_carry.push_back(TransportEntry{BasicId("LC"), false, false, 0, false});
    ci->can_carry.push_back(TransportEntry{BasicId("FG"), false, false, 0, false});
    type("LC")->can_carry.push_back(TransportEntry{BasicId("FG"), false, false, 0, false});
  }
  std::vector<const ScoreEvent*> scores() const {
    std::vector<const ScoreEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_SCORE)) out.push_back(static_cast<const ScoreEvent*>(e));
    return out;
  }
};

TEST_F(FlagAndHillTest, TheFlagInATransportInACapitalScores) {
  rules().m_def_ctf_vc = true;
  rules().m_def_ctf_vc_points = 5;
  EngineUnit* capital = place("CI", 1, MapLoc(4, 4));
  capital->m_capital = true;
  EngineUnit* boat = place_in("LC", capital);
  EngineUnit* flag = place_in("FG", boat);
  // Scoring takes the flag out of the game, so its id is read while the unit still exists.
  const int32_t flag_id = flag->id();
  m_engine->m_flag_unit = flag;
  // Alice has points already, which shows that the award adds to the table and leaves the others'
  // points alone.
  m_engine->m_scores[0] = 2;
  m_engine->end_of_turn_rules(m_events);
  // Every seat is in the table that goes out, the third one too.
  EXPECT_EQ(m_engine->m_scores, (std::map<int32_t, int32_t>{{0, 2}, {1, 5}, {2, 0}}));
  const auto s = scores();
  ASSERT_EQ(s.size(), 3u);
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(s[static_cast<size_t>(p)]->m_player, p);
    EXPECT_EQ(s[static_cast<size_t>(p)]->m_scorer, 1);
    EXPECT_EQ(s[static_cast<size_t>(p)]->m_scores, m_engine->m_scores);
  }
  // The flag must be gone from all three places: the unit list, the engine's own pointer and the
  // boat's cargo. Any one left over would point to a unit that no longer exists.
  EXPECT_EQ(m_engine->find_unit(flag_id), nullptr);
  EXPECT_EQ(m_engine->m_flag_unit, nullptr);
  EXPECT_EQ(boat->m_cargo.size(), 0u);
}

// The second seat scores before anyone else: the table every player gets
// holds every seat, so that its readers, which take the points by player
// index, find the scorer's at its own.
TEST_F(FlagAndHillTest, ASecondSeatScoringFirstSendsEverySeatsPoints) {
  m_engine->award_points(1, 5, m_events);
  const auto s = scores();
  ASSERT_EQ(s.size(), 3u);
  const std::map<int32_t, int32_t> table{{0, 0}, {1, 5}, {2, 0}};
  for (const ScoreEvent* e : s) EXPECT_EQ(e->m_scores, table);
  // The table also has to survive the trip through the packet. The event to the third slot is
  // encoded and decoded again, and the seats with 0 points must still be in it.
  const std::vector<uint8_t> bytes = encode_event_packet(*s[2]);
  const std::unique_ptr<GameEvent> back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back && back->m_event_type == EVENT_SCORE);
  EXPECT_EQ(static_cast<const ScoreEvent&>(*back).m_scores, table);
}

TEST_F(FlagAndHillTest, TheFlagNextToOrInsideANonCapitalDoesNotScore) {
  rules().m_def_ctf_vc = true;
  rules().m_def_ctf_vc_points = 5;
  place("CI", 1, MapLoc(4, 4))->m_capital = true;
  // The flag stands on the square beside the capital, not inside it, and being near is not enough.
  EngineUnit* flag = place("FG", 1, MapLoc(5, 4));
  m_engine->m_flag_unit = flag;
  m_engine->end_of_turn_rules(m_events);
  EXPECT_EQ(m_engine->m_flag_unit, flag);

  // This city belongs to the same player but is not a capital, so carrying the flag into it earns
  // nothing either.
  EngineUnit* city = place("CI", 1, MapLoc(8, 8));
  EngineUnit* inside = place_in("FG", city);
  m_engine->m_flag_unit = inside;
  m_engine->end_of_turn_rules(m_events);
  EXPECT_EQ(m_engine->m_flag_unit, inside);
  EXPECT_TRUE(scores().empty());
  // Without an award the table is not even filled with zeros.
  EXPECT_TRUE(m_engine->m_scores.empty());
}

TEST_F(FlagAndHillTest, TheFlagSpawnsOnAFreeSpawnSquare) {
  rules().m_def_ctf_vc = true;
  // The first square is taken by the infantry and the second lies outside the 12 x 12 map. That
  // leaves (6, 6), so the result does not depend on how a square is picked.
  m_engine->m_ctf_spawns = {MapLoc(1, 1), MapLoc(500, 500), MapLoc(6, 6)};
  place("IN", 0, MapLoc(1, 1));
  m_engine->end_of_turn_rules(m_events);
  EngineUnit* flag = m_engine->m_flag_unit;
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->m_type, BasicId("FG"));
  EXPECT_EQ(flag->m_owner, -1);
  EXPECT_EQ(flag->m_loc, MapLoc(6, 6));
  EXPECT_EQ(m_engine->find_unit(flag->id()), flag);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(6, 6)), flag);
  ASSERT_NE(flag->m_name.get(), nullptr);

  // One flag at a time.
  const size_t units = m_engine->m_units.size();
  // A flag is already in play, so the second end of turn must not create another unit.
  m_engine->end_of_turn_rules(m_events);
  EXPECT_EQ(m_engine->m_units.size(), units);
}

TEST_F(FlagAndHillTest, NoFlagWithoutAFreeSquareOrWithoutTheFlagType) {
  rules().m_def_ctf_vc = true;
  m_engine->m_ctf_spawns = {MapLoc(1, 1), MapLoc(2, 2)};
  place("IN", 0, MapLoc(1, 1));
  // A unit flying over the square blocks it just as one on the ground does.
  place("FI", 0, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  m_engine->end_of_turn_rules(m_events);
  EXPECT_EQ(m_engine->m_flag_unit, nullptr);

  // This square is free, so now only the missing flag type can prevent the spawn.
  m_engine->m_ctf_spawns = {MapLoc(3, 3)};
  m_engine->m_unit_db.remove_type(BasicId("FG"));
  m_engine->end_of_turn_rules(m_events);
  EXPECT_EQ(m_engine->m_flag_unit, nullptr);
}

TEST_F(FlagAndHillTest, KingOfTheHill) {
  rules().m_def_koth_vc = true;
  rules().m_def_koth_vc_points = 3;
  team(1, 2);
  // The last square is off the map and must be skipped without harm.
  m_engine->m_koth_region = {MapLoc(3, 3), MapLoc(3, 4), MapLoc(4, 3), MapLoc(900, 3)};

  m_engine->end_of_turn_rules(m_events);
  EXPECT_TRUE(scores().empty()) << "an empty hill scores nothing";

  place("IN", 1, MapLoc(3, 3));
  place("IN", 2, MapLoc(3, 4));
  place("IN", -1, MapLoc(4, 3));  // ownerless: ignored
  m_engine->end_of_turn_rules(m_events);
  // Bob and Carol are team mates, so holding the hill together does not make it contested. The 3
  // points are awarded once, to Bob, and not once for each of them.
  EXPECT_EQ(m_engine->m_scores, (std::map<int32_t, int32_t>{{0, 0}, {1, 3}, {2, 0}}));
  ASSERT_EQ(scores().size(), 3u);
  EXPECT_EQ(scores()[0]->m_scorer, 1);

  // An air unit standing on the hill without having landed does not count.
  m_events.clear();
  EngineUnit* fighter = place("FI", 0, MapLoc(5, 5));
  m_engine->m_koth_region.push_back(MapLoc(5, 5));
  m_engine->end_of_turn_rules(m_events);
  // 3 + 3: Bob scores again, so the fighter in the air does not contest the hill.
  EXPECT_EQ(m_engine->m_scores[1], 6);
  // Once landed it does, and it is an enemy.
  fighter->m_landed = true;
  m_events.clear();
  m_engine->end_of_turn_rules(m_events);
  // With an enemy on the hill nobody scores, and Bob stays at 6.
  EXPECT_TRUE(scores().empty());
  EXPECT_EQ(m_engine->m_scores[1], 6);
}

}  // namespace
}  // namespace enginetest
