// The phase machine and the turn order: a game driven only by its commands
// from registration and city selection through buying and placement into
// play; turns in contact and before it; the contact estimate; the regicide
// units; ownerless flying units running out of fuel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "engine/game_map.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Tests set up a game with start(), adjust rules, types and seats, and then drive it with play()
// and commands. What happened is read from the engine's fields and from m_events, which keeps
// growing until clear() is called.
class PhasesTest : public EngineFixture {
 protected:
  // A game whose seats have what the new-game set-up gives them.
  void start(const std::vector<SeatSpec>& seats, bool in_contact = true, int width = 10, int height = 10) {
    // Builds a new engine, so units, type changes and view grids have to be added after start().
    make_engine(seats, width, height);
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) {
      m_engine->m_player_turn[p] = 1;
      m_engine->m_turn_started[p] = 0;
      m_engine->m_bought[p] = 0;
      // No city is to be selected by default; a test that wants the selection phase raises the
      // count before play().
      m_engine->m_cities_to_select[p] = 0;
      // A password on each seat keeps registration from asking for one; the play-by-mail test
      // takes it away again from the seat it wants asked.
      seat(p).m_password = "pw";
    }
    m_engine->m_in_contact = in_contact;
  }

  void make_view_grids() {
    // Needs an engine from start(), since the grids take their number and size from it. The old
    // grids are cleared first so that index p belongs to player p.
    rules().m_def_exp_mode = 1;
    m_engine->m_view_grids.clear();
    for (int32_t p = 0; p < m_engine->m_total_players; ++p)
      m_engine->m_view_grids.push_back(
          std::make_unique<PlayerViewGrid>(m_engine->m_map->width(), m_engine->m_map->height(), false));
  }

  // Points into the current engine's unit database, so a change made through it affects the type
  // for the whole game but not a game started later.
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  RulesRecord& rules() { return m_config.m_rules; }
  PlayerConfig& seat(int32_t p) { return *m_config.m_players[static_cast<std::size_t>(p)]; }

  void play() { m_engine->play(m_events); }
  int32_t run(const Command& command) { return m_engine->execute_command(command, m_events); }
  // Holds the command only until the call returns; a test that wants to look at its command
  // afterwards uses the overload taking a reference.
  int32_t run(std::unique_ptr<Command> command) { return run(*command); }
  // Reads the current player at the time of the call, so repeated calls walk through the turn
  // order whoever is next.
  int32_t end_turn() { return run(Command(CMD_END_TURN, m_engine->m_cur_player)); }

  template <class E>
  std::vector<const E*> events_of(int32_t type) const {
    // The pointers do not own their events. If an event of this type is not an E, the cast yields
    // null, so E has to match the type asked for.
    std::vector<const E*> out;
    for (const GameEvent* e : of_type(m_events, type)) out.push_back(dynamic_cast<const E*>(e));
    return out;
  }
  // Addressees of the events of one type, oldest first.
  std::vector<int32_t> players_of(int32_t type) const {
    std::vector<int32_t> out;
    for (const GameEvent* e : of_type(m_events, type)) out.push_back(e->m_player);
    return out;
  }
  // Without this the helpers above also return events of earlier steps; some tests rely on that
  // and compare the whole sequence so far.
  void clear() { m_events.m_events.clear(); }
};

// ---- set-up driven by commands

TEST_F(PhasesTest, ThreeSeatsSelectBuyAndPlaceIntoTurnOne) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}, {SEAT_AI, "Cyd"}});
  rules().m_def_city_sel_process = 3;
  rules().m_def_bp_placement_type = 3;
  make_view_grids();
  // Six ownerless cities for three players with two selections each, so the last selection uses up
  // the last city.
  const std::vector<MapLoc> cities = {MapLoc(1, 1), MapLoc(4, 1), MapLoc(7, 1),
                                      MapLoc(1, 8), MapLoc(4, 8), MapLoc(7, 8)};
  for (MapLoc loc : cities) place("CI", -1, loc);
  for (int32_t p = 0; p < 3; ++p) {
    m_engine->m_cities_to_select[p] = 2;
    seat(p).m_buy_points = 3;
  }
  type("AR")->buy_points = 2;

  // City selection: one city at a time, handed on from player to player.
  play();
  EXPECT_EQ(m_engine->m_phase, PHASE_CITY_SELECTION);
  auto asked = events_of<ValueEvent>(EVENT_CITY_SELECTION);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]->m_value, 2);
  // The player is read anew for each city because a successful selection hands the turn on, giving
  // 0, 1, 2, 0, 1, 2.
  for (MapLoc loc : cities) {
    const int32_t p = m_engine->m_cur_player;
    EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(p, true, loc)), ENGINE_OK);
    EXPECT_EQ(m_engine->ground_unit_at(loc)->m_owner, p);
  }
  EXPECT_EQ(players_of(EVENT_CITY_SELECTION), (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
  // The last selection changes the phase by itself; no further play() is needed between the set-up
  // phases.
  EXPECT_EQ(m_engine->m_phase, PHASE_BUY_POINTS);

  // Buying: each player in seat order, exactly its points.
  for (int32_t p = 0; p < 3; ++p) {
    ASSERT_EQ(m_engine->m_cur_player, p);
    // With 3 points, AR at 2 and IN at 1, two IN and one AR cost 4 and are refused, while one of
    // each costs exactly 3.
    auto c = std::make_unique<BuyUnitsCommand>(p);
    c->add_purchase(BasicId("IN"), 2);
    c->add_purchase(BasicId("AR"), 1);
    EXPECT_EQ(run(*c), GE::BUY_TOO_DEAR) << p;  // one point more than it has
    // Purchases add up within a command, so the second attempt starts from an empty one. The
    // refusal has left the player current with its points unspent.
    c = std::make_unique<BuyUnitsCommand>(p);
    c->add_purchase(BasicId("IN"), 1);
    c->add_purchase(BasicId("AR"), 1);
    EXPECT_EQ(run(*c), ENGINE_OK) << p;
  }
  auto buy_asks = events_of<ValueEvent>(EVENT_BUY_POINTS);
  // Three requests for three players: a refused purchase does not ask again.
  ASSERT_EQ(buy_asks.size(), 3u);
  EXPECT_EQ(buy_asks[2]->m_player, 2);
  EXPECT_EQ(buy_asks[2]->m_value, 3);
  EXPECT_EQ(m_engine->m_phase, PHASE_PLACEMENT);

  // Placement: each player places all it bought, on squares it has explored.
  for (int32_t p = 0; p < 3; ++p) {
    ASSERT_EQ(m_engine->m_cur_player, p);
    auto placing = events_of<PlacementEvent>(EVENT_PLACEMENT);
    ASSERT_FALSE(placing.empty());
    EXPECT_EQ(placing.back()->m_player, p);
    EXPECT_TRUE(placing.back()->m_anywhere);
    // The types are listed as AR, IN although IN was bought first, so the list does not follow the
    // order of purchase.
    EXPECT_EQ(placing.back()->m_types, (std::vector<BasicId>{BasicId("AR"), BasicId("IN")}));
    PlayerViewGrid& grid = *m_engine->m_view_grids[static_cast<std::size_t>(p)];
    // Each player gets its own columns, 2 and 3, 4 and 5, then 6 and 7, in a row without cities,
    // so only exploration can decide whether a square is refused.
    const MapLoc unexplored(2 + 2 * p, 5);
    const MapLoc a(2 + 2 * p, 4), b(3 + 2 * p, 4);
    ASSERT_FALSE(grid.is_explored(unexplored));
    EXPECT_EQ(run(std::make_unique<TypeAtLocationCommand>(p, BasicId("IN"), true, unexplored)),
              GE::PLACE_NOT_HERE);
    // Explored by hand after the refusal. The refused IN is still waiting to be placed, so the
    // same type succeeds on this square.
    grid.set_explored(a);
    grid.set_explored(b);
    EXPECT_EQ(run(std::make_unique<TypeAtLocationCommand>(p, BasicId("IN"), true, a)), ENGINE_OK);
    EXPECT_EQ(run(std::make_unique<TypeAtLocationCommand>(p, BasicId("AR"), true, b)), ENGINE_OK);
    EXPECT_EQ(m_engine->ground_unit_at(b)->m_owner, p);
  }

  // Play begins: turn 1 for everyone, player 0 first.
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  EXPECT_EQ(m_engine->m_turn, 1);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  auto begins = events_of<TurnEvent>(EVENT_TURN_BEGINS);
  // One event for each player, with -1 as the active player: in contact the turn begins for all
  // together, not for one named player.
  ASSERT_EQ(begins.size(), 3u);
  for (const TurnEvent* e : begins) {
    EXPECT_EQ(e->m_turn, 1);
    EXPECT_EQ(e->m_active_player, -1);
  }
  // The current player gets the report while the other two are told that somebody else is playing.
  EXPECT_EQ(players_of(EVENT_OTHER_TURN), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(players_of(EVENT_TURN_REPORT), std::vector<int32_t>{0});
}

TEST_F(PhasesTest, PlayByMailRegistrationAsksEachSeatThenTheFirstHumanOnceMore) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}, {SEAT_AI, "Cyd"}, {SEAT_LOCAL_HUMAN, "Dee"}}, false);
  seat(1).m_password = nullptr;
  seat(3).m_name = "";
  play();
  EXPECT_EQ(players_of(EVENT_REGISTER), std::vector<int32_t>{1});
  EXPECT_EQ(m_engine->m_cur_player, 1);
  seat(1).m_password = "b";
  // Each play() resumes registration and stops at the next seat that still lacks something, so the
  // seat is completed between the calls.
  play();
  EXPECT_EQ(players_of(EVENT_REGISTER), (std::vector<int32_t>{1, 3}));
  seat(3).m_name = "Dee";
  play();
  // Seat 0 was complete from the start and is still asked, once the seats with missing data are
  // done.
  EXPECT_EQ(players_of(EVENT_REGISTER), (std::vector<int32_t>{1, 3, 0}));
  EXPECT_EQ(m_engine->m_phase, PHASE_REGISTRATION);
  play();
  // The count stays at 3, so this call left registration without asking anyone again.
  EXPECT_EQ(players_of(EVENT_REGISTER).size(), 3u);
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
}

TEST_F(PhasesTest, WithoutPlayByMailSeatsRegistrationIsSkipped) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, nullptr}});
  // Seat 1 has neither name nor password, which would matter if registration ran; with local seats
  // only, the game goes straight to city selection.
  seat(1).m_password = nullptr;
  place("CI", -1, MapLoc(3, 3));
  // Only player 1 has a city to select, so player 0 is passed over without a request.
  m_engine->m_cities_to_select[1] = 1;
  play();
  EXPECT_TRUE(of_type(m_events, EVENT_REGISTER).empty());
  EXPECT_EQ(m_engine->m_phase, PHASE_CITY_SELECTION);
  EXPECT_EQ(players_of(EVENT_CITY_SELECTION), std::vector<int32_t>{1});
}

TEST_F(PhasesTest, WithoutBuyPointsNobodyIsAskedToBuy) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_AI, "Bob"}});
  rules().m_def_bp_placement_type = 1;
  // Both seats have points to spend, so it is the placement rule and not an empty purse that skips
  // the buying.
  seat(0).m_buy_points = 10;
  seat(1).m_buy_points = 10;
  play();
  EXPECT_TRUE(of_type(m_events, EVENT_BUY_POINTS).empty());
  // Skipped players are still marked as having bought, and the game moves on into turn 1.
  EXPECT_EQ(m_engine->m_bought[0], 1);
  EXPECT_EQ(m_engine->m_bought[1], 1);
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  EXPECT_EQ(m_engine->m_turn, 1);
}

// Mended: the scenario's treaties are applied once, not on every set-up step;
// a supply treaty applied twice would hold two supply links.
TEST_F(PhasesTest, ScenarioTreatiesAreAppliedOnceDuringSetUp) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
  m_config.m_def_ally_supp = true;
  // Comes before the treaty is added, since the record goes into m_relations.
  m_engine->init_relations();
  m_engine->m_relations->m_supply_pairs.push_back(TreatyRecord{0, 1, TREATY_SUPPLY});
  place("CI", -1, MapLoc(2, 2));
  m_engine->m_cities_to_select = {{0, 2}, {1, 2}};
  play();
  // Two players with two selections each make four commands. All of them decline a city, and each
  // is one more set-up step at which the treaty could be applied again.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(m_engine->m_cur_player, false, kNoLoc)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);
  EXPECT_EQ(m_engine->m_supply_pairs.size(), 1u);
}

TEST_F(PhasesTest, RegicideUnitsGoIntoEveryCapitalAfterSelection) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
  rules().m_def_city_sel_process = 3;
  rules().m_def_regi_vc = true;
  rules().m_def_regi_vc_id = BasicId("IN");
  // The number counts for each capital: two capitals with two units each give the four placement
  // events checked below.
  rules().m_def_regi_vc_num = 2;
  EngineUnit* a = place("CI", -1, MapLoc(2, 2));
  EngineUnit* b = place("CI", -1, MapLoc(7, 7));
  m_engine->m_cities_to_select = {{0, 1}, {1, 1}};
  play();
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(0, true, MapLoc(2, 2))), ENGINE_OK);
  // The second selection is the last one, and the units are placed as part of that same command.
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(1, true, MapLoc(7, 7))), ENGINE_OK);
  ASSERT_EQ(a->m_cargo.size(), 2u);
  ASSERT_EQ(b->m_cargo.size(), 2u);
  EXPECT_EQ(a->m_cargo[0]->m_owner, 0);
  EXPECT_EQ(b->m_cargo[1]->m_type, BasicId("IN"));
  int placed = 0;
  for (const auto* e : events_of<NewUnitEvent>(EVENT_NEW_UNIT)) placed += e->m_how == NEW_UNIT_PLACED ? 1 : 0;
  EXPECT_EQ(placed, 4);

  // A capital that cannot carry the type gets none, and the fault is told.
  rules().m_def_regi_vc_id = BasicId("SA");
  // Called directly, because selection is over. The cargo of the first capital stays at 2: the
  // failed call neither adds units nor removes those already there.
  EXPECT_EQ(m_engine->place_regicide_units(m_events), 18);
  EXPECT_EQ(a->m_cargo.size(), 2u);
}

// ---- turns in contact

TEST_F(PhasesTest, InContactEveryTurnIsPlayedInSeatOrder) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Cyd"}});
  int hooks = 0;
  // The hook refers to a local counter, so no turn may be started once the test body has ended.
  m_engine->m_turn_hook = [&] { ++hooks; };
  // Setting the phase by hand skips registration, selection, buying and placement; play() then
  // starts turn 1 directly.
  m_engine->m_phase = PHASE_PLAYING;
  play();
  EXPECT_EQ(m_engine->m_turn, 1);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  EXPECT_EQ(hooks, 0);  // no auto-save before the first turn

  std::vector<int32_t> order;
  for (int i = 0; i < 3; ++i) {
    order.push_back(m_engine->m_cur_player);
    // Clearing before each end of turn leaves only the events of the last one, which starts turn
    // 2.
    clear();
    EXPECT_EQ(end_turn(), ENGINE_OK);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
  // Three ended turns but one call: the hook runs when a new turn number begins, not when play
  // passes from one player to the next.
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(m_engine->m_turn, 2);
  // In contact the next turn is simply the one after the current; before contact it can lie many
  // turns ahead, as in the weather test below.
  EXPECT_EQ(m_engine->m_next_turn, 3);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  auto begins = events_of<TurnEvent>(EVENT_TURN_BEGINS);
  ASSERT_EQ(begins.size(), 3u);
  for (const TurnEvent* e : begins) {
    EXPECT_EQ(e->m_turn, 2);
    EXPECT_EQ(e->m_active_player, -1);
  }
  EXPECT_EQ(players_of(EVENT_TURN_REPORT), std::vector<int32_t>{0});
  EXPECT_TRUE(of_type(m_events, EVENT_COMING_TURN).empty());  // no play-by-e-mail seat
}

TEST_F(PhasesTest, APlayerWhoLeavesDuringItsTurnIsSkippedFromThenOn) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Cyd"}});
  m_engine->m_phase = PHASE_PLAYING;
  play();
  EXPECT_EQ(end_turn(), ENGINE_OK);
  // Player 1 resigns while it is current, so the command also has to pass play on to player 2
  // without a separate end of turn.
  EXPECT_EQ(run(Command(CMD_RESIGN, 1)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_cur_player, 2);
  EXPECT_EQ(end_turn(), ENGINE_OK);
  EXPECT_EQ(m_engine->m_turn, 2);
  clear();
  // In turn 2 play goes from player 0 straight to player 2. The player who resigned gets neither a
  // report nor the notice about another's turn.
  EXPECT_EQ(end_turn(), ENGINE_OK);
  EXPECT_EQ(m_engine->m_cur_player, 2);
  EXPECT_EQ(players_of(EVENT_TURN_REPORT), std::vector<int32_t>{2});
  EXPECT_EQ(players_of(EVENT_OTHER_TURN), std::vector<int32_t>{0});
}

TEST_F(PhasesTest, WithATimedVictoryTheTurnAfterTheLastIsNotStarted) {
  start({{SEAT_AI, "Ann"}, {SEAT_AI, "Bob"}});
  rules().m_def_timed_vc = true;
  // With a limit of one turn, the first end of turn passes play to the second seat and the second
  // one would begin turn 2.
  rules().m_def_timed_vc_turns = 1;
  m_engine->m_phase = PHASE_PLAYING;
  play();
  EXPECT_EQ(end_turn(), ENGINE_OK);
  clear();
  EXPECT_EQ(end_turn(), ENGINE_OK);
  EXPECT_TRUE(of_type(m_events, EVENT_TURN_BEGINS).empty());
  EXPECT_TRUE(of_type(m_events, EVENT_TURN_REPORT).empty());
}

TEST_F(PhasesTest, OwnerlessFlyingUnitsBurnFuelAndCrash) {
  start({{SEAT_AI, "Ann"}, {SEAT_AI, "Bob"}});
  EngineUnit* dry = place("FI", -1, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  dry->m_fuel = 1;
  dry->m_moves = 5;
  // The id is kept because the unit is gone after the call and its pointer may no longer be used;
  // 1 fuel falls to 0 and the unit crashes.
  const int32_t dry_id = dry->id();
  EngineUnit* full = place("FI", -1, MapLoc(4, 4), LEVEL_OVERFLIGHT);
  full->m_fuel = 3;
  full->m_moves = 5;
  EngineUnit* abandoned = place("FI", 1, MapLoc(6, 6), LEVEL_OVERFLIGHT);
  abandoned->m_fuel = 2;
  // A unit whose owner is out of play counts as ownerless too, so its fuel falls from 2 to 1.
  m_engine->m_in_play[1] = 0;
  EngineUnit* owned = place("FI", 0, MapLoc(8, 8), LEVEL_OVERFLIGHT);
  owned->m_fuel = 2;
  EngineUnit* city = place("CI", -1, MapLoc(1, 8));
  // Carried by a city, this unit is not in the air. With 1 fuel left it would be lost if cargo
  // burned fuel as well.
  EngineUnit* parked = place_in("FI", city);
  parked->m_fuel = 1;

  m_engine->burn_fuel_of_ownerless_units(m_events);
  EXPECT_EQ(m_engine->find_unit(dry_id), nullptr);
  EXPECT_EQ(full->m_fuel, 2);
  // A unit that survives loses its remaining moves as well as one point of fuel.
  EXPECT_EQ(full->m_moves, 0);
  EXPECT_EQ(abandoned->m_fuel, 1);
  EXPECT_EQ(owned->m_fuel, 2);
  EXPECT_EQ(parked->m_fuel, 1);
}

// ---- before contact

TEST_F(PhasesTest, BeforeContactANewTurnStartsWithTheLastHumanPlayer) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}, {SEAT_AI, "Cyd"}}, false);
  m_engine->m_phase = PHASE_PLAYING;
  play();
  std::vector<int32_t> order;
  for (int i = 0; i < 6; ++i) {
    order.push_back(m_engine->m_cur_player);
    EXPECT_EQ(end_turn(), ENGINE_OK);
  }
  // Turn 1 in seat order; turn 2 from the last human of turn 1 on.
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 1, 2, 0}));
  EXPECT_EQ(m_engine->m_last_human, 0);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  EXPECT_EQ(m_engine->m_turn, 3);
  // Each player's own turn start names it; the coming turn goes to all.
  int named = 0;
  for (const TurnEvent* e : events_of<TurnEvent>(EVENT_TURN_BEGINS))
    named += e->m_active_player == e->m_player ? 1 : 0;
  // The first play() and the six ended turns start seven player turns, and each start names its
  // own player once.
  EXPECT_EQ(named, 7);
  auto coming = events_of<ValueEvent>(EVENT_COMING_TURN);
  // Turns 1, 2 and 3 each announce the coming turn to three players; the last announcement is sent
  // in turn 3 and names turn 4.
  ASSERT_EQ(coming.size(), 9u);
  EXPECT_EQ(coming.back()->m_value, 4);
}

// Decision 24: nothing of one game carries over into the next.
TEST_F(PhasesTest, TheLastHumanPlayerStartsFreshInEveryGame) {
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}}, false);
  m_engine->m_phase = PHASE_PLAYING;
  play();
  EXPECT_EQ(end_turn(), ENGINE_OK);
  // The value is already 1 when player 1's turn has only begun, so it is set at the start of a
  // human's turn and not at its end.
  EXPECT_EQ(m_engine->m_last_human, 1);

  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}}, false);
  // Had the 1 been kept, the new game would begin with player 1 instead of player 0.
  EXPECT_EQ(m_engine->m_last_human, -1);
  m_engine->m_phase = PHASE_PLAYING;
  play();
  EXPECT_EQ(m_engine->m_cur_player, 0);
}

TEST_F(PhasesTest, BeforeContactEachPlayerPlaysTheEstimatedTurnsInARowUnderTheSameWeather) {
  start({{SEAT_PBEM_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}}, false, 50, 10);
  rules().m_oppo_type = 2;
  rules().m_def_weather_sel = 1;
  // The estimate needs these grids: without them everything is visible, which counts as contact
  // and would end the run of turns at once.
  make_view_grids();
  type("CI")->production.clear();  // nothing mobile: the cities cannot meet
  place("CI", 0, MapLoc(2, 5));
  place("CI", 1, MapLoc(42, 5));
  m_engine->start_weather();
  m_engine->m_phase = PHASE_PLAYING;
  play();
  // An estimate of 30 turns from turn 1 on puts the next common turn at 31.
  EXPECT_EQ(m_engine->m_next_turn, 31);
  std::vector<std::vector<WeatherRecord>> seen[2];
  for (int i = 0; i < 60; ++i) {
    const int32_t p = m_engine->m_cur_player;
    ASSERT_EQ(p, i < 30 ? 0 : 1) << i;
    // For i = 29 player 0 is in turn 30; for i = 30 player 1 is current and the count is back at
    // turn 1.
    EXPECT_EQ(m_engine->m_turn, 1 + i % 30) << i;
    clear();
    EXPECT_EQ(end_turn(), ENGINE_OK);
    const int32_t next = m_engine->m_cur_player;
    // Keeps only the start a player gets for its own turn. The bound of 30 leaves out the last
    // pass, which already begins turn 31.
    for (const TurnEvent* e : events_of<TurnEvent>(EVENT_TURN_BEGINS))
      if (e->m_active_player == next && e->m_player == next && m_engine->m_turn <= 30)
        seen[next].push_back(e->m_weather);
  }
  // Turns 2..30 of player 0, then 1..30 of player 1: the same turn shows the
  // same weather to both.
  ASSERT_EQ(seen[0].size(), 29u);
  ASSERT_EQ(seen[1].size(), 30u);
  // Player 0's turn 1 began before the loop and is not recorded, so seen[0][t] and seen[1][t + 1]
  // both belong to turn t + 2.
  for (std::size_t t = 0; t < 29; ++t) EXPECT_EQ(seen[0][t], seen[1][t + 1]) << t;
  EXPECT_EQ(m_engine->m_turn, 31);
}

// ---- the contact estimate

TEST_F(PhasesTest, TheContactEstimate) {
  start({{SEAT_PBEM_HUMAN, "Ann"}, {SEAT_PBEM_HUMAN, "Bob"}}, false, 50, 10);
  EXPECT_EQ(m_engine->estimate_contact_turns(), 1);  // not a play-by-e-mail game
  EXPECT_FALSE(m_engine->m_in_contact);

  rules().m_oppo_type = 2;
  EXPECT_EQ(m_engine->estimate_contact_turns(), 1);  // everything visible
  EXPECT_TRUE(m_engine->m_in_contact);

  // The estimate sets this flag as a side effect, so it is reset before the cases that expect no
  // contact.
  m_engine->m_in_contact = false;
  make_view_grids();
  EngineUnit* a = place("CI", 0, MapLoc(2, 5));
  place("CI", 1, MapLoc(42, 5));
  const int32_t with_production = m_engine->estimate_contact_turns();
  // What the cities can build shortens the estimate; with production cleared below, nothing can
  // move and the result is 30.
  EXPECT_GT(with_production, 1);
  EXPECT_LT(with_production, 30);
  EXPECT_FALSE(m_engine->m_in_contact);
  type("CI")->production.clear();
  EXPECT_EQ(m_engine->estimate_contact_turns(), 30);

  place("IN", 0, MapLoc(20, 5));
  place("IN", 1, MapLoc(21, 5));
  // Two units on neighbouring squares give the shortest estimate, yet the flag stays false: being
  // about to meet is not contact.
  EXPECT_EQ(m_engine->estimate_contact_turns(), 1);
  EXPECT_FALSE(m_engine->m_in_contact);

  // A sighting of another player's unit is contact.
  m_engine->m_hardspot_maps[1][a->m_loc.key()] = std::make_unique<HardSpot>(*a, 1, 3, m_engine->m_unit_db);
  EXPECT_EQ(m_engine->estimate_contact_turns(), 1);
  EXPECT_TRUE(m_engine->m_in_contact);
}

TEST_F(PhasesTest, TypeSpeedsFollowWhatATypeCanTurnInto) {
  start({{SEAT_AI, "Ann"}});
  // Builds a chain in which IN turns into AR and AR into FI, so the speed found for IN has to come
  // through two changes.
  type("IN")->can_morph = true;
  type("IN")->morph_type = BasicId("AR");
  type("AR")->can_dive = true;
  type("AR")->dive_changes_type = true;
  type("AR")->dive_type = BasicId("FI");
  // The speeds go into a table indexed by type number, so this has to run after the types have
  // been changed.
  m_engine->compute_type_speeds();
  EXPECT_EQ(m_engine->m_type_speed[BasicId::ToInt(BasicId("IN"))], 10);
  EXPECT_EQ(m_engine->m_type_speed[BasicId::ToInt(BasicId("AR"))], 10);
  // EN is given no other type to turn into here and serves as the comparison outside the chain.
  EXPECT_EQ(m_engine->m_type_speed[BasicId::ToInt(BasicId("EN"))], 2);
}

}  // namespace
}  // namespace enginetest
