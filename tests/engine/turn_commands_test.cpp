// The turn commands (end turn, resign, abdicate, end the game, buy, place,
// select a city, order points, notes), the turn clock and the single step, with
// a table of hostile commands that must each be refused and change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_map.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Base fixture for all the tests here. SetUp leaves a running engine with two local humans in
// seats 0 and 1 and a computer player in seat 2, and several expected codes rest on that mix, such
// as the refusal to end the game while two humans play. Tests set the phase and the current player
// by hand, send commands through run() and read the outcome from m_engine and m_events.
class TurnCommandsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}, {SEAT_AI, "Cyd"}});
  }

  // A game whose seats have what the new-game set-up gives them; in contact,
  // as a game without play-by-e-mail seats is.
  void start(const std::vector<SeatSpec>& seats) {
    // make_engine comes first because everything below writes into the engine it makes. Tests that
    // need another mix of seats call start() again in mid-test and then have to set the phase
    // anew, with playing() for instance.
    make_engine(seats);
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) {
      m_engine->m_player_turn[p] = 1;
      m_engine->m_bought[p] = 0;
      m_engine->m_cities_to_select[p] = 0;
    }
    m_engine->m_in_contact = true;
  }

  // Player p's turn of the given number is running.
  void playing(int32_t p, int32_t turn = 1) {
    // Sets the phase fields directly, without any start-of-turn work, so no events are sent and no
    // clock is switched.
    m_engine->m_phase = PHASE_PLAYING;
    m_engine->m_turn = turn;
    m_engine->m_next_turn = turn + 1;
    m_engine->m_cur_player = p;
    m_engine->m_continued = true;
    // Players who come before p have already finished this turn, so they stand one turn ahead.
    // With playing(1, 4) player 0 is at turn 5 while players 1 and 2 are still at 4.
    for (int32_t q = 0; q < m_engine->m_total_players; ++q) m_engine->m_player_turn[q] = q < p ? turn + 1 : turn;
  }

  // Every player's view grid, nothing explored.
  void make_view_grids() {
    m_config.m_rules.m_def_exp_mode = 1;
    // Clearing first lets a test call this again without leaving more grids than players; the
    // index in the list is the player number.
    m_engine->m_view_grids.clear();
    for (int32_t p = 0; p < m_engine->m_total_players; ++p)
      m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(10, 10, false));
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  RulesRecord& rules() { return m_config.m_rules; }
  // p must be a seat that exists: a negative number would turn into a huge index in the cast.
  PlayerConfig& seat(int32_t p) { return *m_config.m_players[static_cast<std::size_t>(p)]; }

  // Events pile up in m_events from one call to the next, so the counts in a test cover all its
  // commands so far unless it clears the list itself.
  int32_t run(const Command& command) { return m_engine->execute_turn_command(command, m_events); }
  // The command lives until this call is over, which is long enough because run() hands it on by
  // reference.
  int32_t run(std::unique_ptr<Command> command) { return run(*command); }

  // E must be the class that belongs to the event type. On a mismatch the dynamic_cast puts a null
  // pointer into the list, and the tests read the entries without checking them.
  template <class E>
  std::vector<const E*> events_of(int32_t type) const {
    std::vector<const E*> out;
    for (const GameEvent* e : of_type(m_events, type)) out.push_back(dynamic_cast<const E*>(e));
    return out;
  }
};

// Passes identifiers and counts on unchecked, so zero, negative and huge counts reach the engine.
// The order of the list is kept, which the placement list is later compared with.
std::unique_ptr<BuyUnitsCommand> buy(int32_t player, std::vector<std::pair<const char*, int32_t>> list) {
  auto c = std::make_unique<BuyUnitsCommand>(player);
  for (const auto& [id, count] : list) c->add_purchase(BasicId(id), count);
  return c;
}

// ---- ending, resigning, abdicating, ending the game

TEST_F(TurnCommandsTest, EndTurnOnlyFromTheCurrentPlayerInPlay) {
  playing(0);
  EXPECT_EQ(run(Command(CMD_END_TURN, 1)), ENGINE_REFUSED);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  EXPECT_EQ(m_events.m_events.size(), 0u);

  EXPECT_EQ(run(Command(CMD_END_TURN, 0)), ENGINE_OK);
  // Player 0 moves on from turn 1 to 2 while the turn itself goes on with player 1.
  EXPECT_EQ(m_engine->m_player_turn[0], 2);
  EXPECT_EQ(m_engine->m_cur_player, 1);
  // The others hear who is active; the new player gets its turn report.
  auto others = events_of<TurnEvent>(EVENT_OTHER_TURN);
  // Three seats less the one that is now active make two messages.
  ASSERT_EQ(others.size(), 2u);
  for (const TurnEvent* e : others) {
    EXPECT_NE(e->m_player, 1);
    EXPECT_EQ(e->m_active_player, 1);
  }
  auto reports = of_type(m_events, EVENT_TURN_REPORT);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->m_player, 1);
}

TEST_F(TurnCommandsTest, ResignGivesEveryUnitAwayAndLeavesTheGame) {
  // Player 1 resigns so that there is a seat on either side: player 0 keeps a unit for comparison
  // and player 2 has to receive the turn.
  playing(1);
  EngineUnit* city = place("CI", 1, MapLoc(2, 2));
  EngineUnit* inside = place_in("IN", city);
  EngineUnit* field = place("AR", 1, MapLoc(5, 5));
  EngineUnit* other = place("IN", 0, MapLoc(7, 7));

  EXPECT_EQ(run(Command(CMD_RESIGN, 1)), ENGINE_OK);
  // An owner of -1 marks a unit that belongs to nobody.
  EXPECT_EQ(city->m_owner, -1);
  EXPECT_EQ(inside->m_owner, -1);
  EXPECT_EQ(inside->m_my_host, city);  // went along with its carrier
  EXPECT_EQ(field->m_owner, -1);
  EXPECT_EQ(other->m_owner, 0);
  EXPECT_EQ(m_engine->m_in_play[1], 0);
  auto resigned = events_of<ValueEvent>(EVENT_PLAYER_RESIGNED);
  // One message for each seat, the resigning player's own included, in seat order; the value names
  // who resigned.
  ASSERT_EQ(resigned.size(), 3u);
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(resigned[static_cast<std::size_t>(p)]->m_player, p);
    EXPECT_EQ(resigned[static_cast<std::size_t>(p)]->m_value, 1);
  }
  EXPECT_EQ(m_engine->m_cur_player, 2);
}

// Mended: the outermost carrier of a resigning player's unit may be an ally's;
// it stays its owner's, and only the resigning player's units become ownerless.
TEST_F(TurnCommandsTest, ResignNeverGivesAwayAnotherPlayersCarrier) {
  playing(1);
  // Stacked in an ally's carriers under a treaty.
  auto hand_to = [&](EngineUnit* u, int32_t owner) {
    // The per-owner tallies must follow the unit. The removal has to run while m_owner still names
    // the old owner, otherwise the type would be taken from the wrong player's tally.
    m_engine->m_dcalc[static_cast<std::size_t>(u->m_owner)]->remove_unit(u->m_type, true, false);
    m_engine->m_dcalc[static_cast<std::size_t>(owner)]->add_unit(u->m_type, true, false);
    u->m_owner = owner;
  };
  EngineUnit* ally_city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* guest = place_in("IN", ally_city);
  // Units put into a carrier begin with the carrier's owner, so the guest is player 0's until it
  // is handed over here.
  hand_to(guest, 1);
  set_terrain(MapLoc(4, 4), T_SEA);
  EngineUnit* ally_ship = place("TR", 0, MapLoc(4, 4));
  // Two levels of stacking: the crew sits in the boat and the boat in the ally's ship. The
  // outermost carrier belongs to player 0 while both units inside are player 1's, so giving away
  // whole stacks by their outermost carrier would take the ship too.
  EngineUnit* boat = place_in("LC", ally_ship);
  EngineUnit* crew = place_in("IN", boat);
  hand_to(boat, 1);
  hand_to(crew, 1);
  // The ordinary case beside the mixed stacks: carrier and cargo both belong to the resigning
  // player.
  EngineUnit* own_city = place("CI", 1, MapLoc(6, 6));
  EngineUnit* own_inside = place_in("IN", own_city);

  EXPECT_EQ(run(Command(CMD_RESIGN, 1)), ENGINE_OK);
  EXPECT_EQ(ally_city->m_owner, 0);
  EXPECT_EQ(ally_ship->m_owner, 0);
  EXPECT_EQ(guest->m_owner, -1);
  EXPECT_EQ(boat->m_owner, -1);
  EXPECT_EQ(crew->m_owner, -1);
  // Losing its owner does not unload the crew; it stays in the boat, which is itself still in play
  // as an ownerless unit.
  EXPECT_EQ(crew->m_my_host, boat);
  EXPECT_EQ(own_city->m_owner, -1);
  EXPECT_EQ(own_inside->m_owner, -1);
  // Nobody was told twice that a unit changed hands.
  int lost_crew = 0;
  // Counts the death messages about the crew over all recipients. The crew can be reached both as
  // a unit of player 1 and as cargo of the boat, and handling it by both routes would give 2.
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_DEATH))
    if (dynamic_cast<const UnitDeathEvent*>(e)->m_unit_id == crew->id()) ++lost_crew;
  EXPECT_EQ(lost_crew, 1);
}

// The engine cannot make a successor seat by itself. With m_abdicate_hook unset the command must
// stop before it touches the seats or the turn, so three players and no events remain.
TEST_F(TurnCommandsTest, AbdicateWithoutTheControllersHookIsRefused) {
  playing(0);
  EXPECT_EQ(run(Command(CMD_ABDICATE, 0)), ENGINE_REFUSED);
  EXPECT_EQ(m_engine->m_cur_player, 0);
  EXPECT_EQ(m_engine->m_total_players, 3);
  EXPECT_EQ(m_events.m_events.size(), 0u);
}

TEST_F(TurnCommandsTest, AbdicateHandsTheSeatToASuccessorAndEndsTheTurn) {
  playing(0);
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  std::vector<int32_t> hooked;
  // The hook stands in for the controller: it copies the leaving player's configuration and
  // appends it as a new seat. It captures local variables by reference, so it may only be called
  // while this test runs.
  m_engine->m_abdicate_hook = [&](int32_t player) {
    hooked.push_back(player);
    auto successor = std::make_unique<PlayerConfig>(seat(player));
    // Must be read before the push_back: with three seats the size is 3, which is the index the
    // successor is about to get.
    successor->m_seat_index = static_cast<int32_t>(m_config.m_players.size());
    m_config.m_players.push_back(std::move(successor));
  };
  EXPECT_EQ(run(Command(CMD_ABDICATE, 0)), ENGINE_OK);
  // Comparing the whole vector also proves that the hook ran exactly once.
  EXPECT_EQ(hooked, std::vector<int32_t>{0});
  EXPECT_EQ(m_engine->m_total_players, 4);
  // The city passes to the new seat 3, not to nobody as it does on a resignation.
  EXPECT_EQ(city->m_owner, 3);
  EXPECT_EQ(m_engine->m_cur_player, 1);
  EXPECT_FALSE(of_type(m_events, EVENT_PLAYER_ABDICATED).empty());
  // The successor plays the turn its predecessor did not finish.
  EXPECT_EQ(run(Command(CMD_END_TURN, 1)), ENGINE_OK);
  // The order is now 1, 2, 3. The new seat comes last and still owes turn 1, so the turn number
  // must not rise before it has played.
  EXPECT_EQ(run(Command(CMD_END_TURN, 2)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_cur_player, 3);
  EXPECT_EQ(m_engine->m_turn, 1);
}

// Mended: the controller's own command ends the game even while humans play.
TEST_F(TurnCommandsTest, EndGameFromTheControllerOrTheLastHuman) {
  // Turn 4 is chosen so that the value in the game-over events can be told from the player numbers
  // 0 to 2.
  playing(1, 4);
  EXPECT_EQ(run(Command(CMD_END_GAME, 1)), ENGINE_MISSING);  // two humans are in play
  EXPECT_EQ(m_engine->m_phase, PHASE_PLAYING);

  // Sender -1 is the controller, which has no seat; the count of humans in play does not hold it
  // back.
  EXPECT_EQ(run(Command(CMD_END_GAME, -1)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
  auto over = events_of<ValueEvent>(EVENT_GAME_OVER);
  ASSERT_EQ(over.size(), 3u);
  // The event carries the turn in which the game ended.
  for (const ValueEvent* e : over) EXPECT_EQ(e->m_value, 4);

  // One human left: it may end the game on its own turn, not on another's.
  start({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_AI, "Bob"}, {SEAT_AI, "Cyd"}});
  // The computer player in seat 1 is on turn. Neither the human in seat 0 nor the other computer
  // player in seat 2 may end the game now.
  playing(1);
  EXPECT_EQ(run(Command(CMD_END_GAME, 0)), ENGINE_MISSING);
  EXPECT_EQ(run(Command(CMD_END_GAME, 2)), ENGINE_MISSING);
  playing(0);
  EXPECT_EQ(run(Command(CMD_END_GAME, 0)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);

  // Only computer players: any of them may.
  start({{SEAT_AI, "Ann"}, {SEAT_AI, "Bob"}});
  playing(0);
  // Player 0 is on turn, yet player 1's command is accepted: with no human in play the sender need
  // not be the current player.
  EXPECT_EQ(run(Command(CMD_END_GAME, 1)), ENGINE_OK);
}

// ---- buying

TEST_F(TurnCommandsTest, BuyingExactlyTheSeatsPointsWorksOneMoreDoesNot) {
  // IN costs 1 point here, so two IN and two AR cost 2 + 4 = 6, one over the budget of 5, and one
  // IN with two AR cost exactly 5.
  type("AR")->buy_points = 2;
  seat(0).m_buy_points = 5;
  m_engine->m_phase = PHASE_BUY_POINTS;
  m_engine->m_cur_player = 0;

  EXPECT_EQ(run(buy(0, {{"IN", 2}, {"AR", 2}})), GE::BUY_TOO_DEAR);  // 6 points
  // A purchase is all or nothing: the affordable part of a refused list is not kept, and the
  // player does not count as having bought.
  EXPECT_TRUE(m_engine->m_to_place[0].empty());
  EXPECT_EQ(m_engine->m_bought[0], 0);

  EXPECT_EQ(run(buy(0, {{"IN", 1}, {"AR", 2}})), ENGINE_OK);  // 5 points
  // Counts are spread out into one entry for each unit, in the order of the purchase.
  EXPECT_EQ(m_engine->m_to_place[0], (std::vector<BasicId>{BasicId("IN"), BasicId("AR"), BasicId("AR")}));
  EXPECT_EQ(m_engine->m_bought[0], 1);
}

TEST_F(TurnCommandsTest, BuyingAnExcludedOrUnknownTypeOrABadCountIsRefused) {
  seat(0).m_buy_points = 100;
  seat(0).m_excluded_types = {BasicId("AR")};
  type("TR")->buy_points = 0;
  // Each row would pass if one check were absent. One excluded type sinks the whole list, and an
  // unknown type gets the same code. The negative EN count would lower the bill to 50 - 40 = 10.
  // Twice INT_MAX does not fit into 32 bits, so a sum kept there could wrap to something small. TR
  // costs nothing, so its row can be stopped only by a limit that does not depend on the price.
  struct Case {
    std::vector<std::pair<const char*, int32_t>> list;
    int32_t code;
  } cases[] = {
      {{{"IN", 1}, {"AR", 1}}, GE::BUY_EXCLUDED},
      {{{"ZZ", 1}}, GE::BUY_EXCLUDED},
      {{{"IN", 0}}, GE::BUY_TOO_DEAR},
      {{{"IN", 50}, {"EN", -40}}, GE::BUY_TOO_DEAR},  // would pay for 50 with 10 points
      {{{"IN", INT_MAX}, {"IN", INT_MAX}}, GE::BUY_TOO_DEAR},
      {{{"TR", 2000000000}}, GE::BUY_TOO_DEAR},       // free, but no endless list
  };
  for (const Case& c : cases) {
    // Set again for each row, so that a purchase accepted by mistake cannot move the phase on and
    // upset the rows after it.
    m_engine->m_phase = PHASE_BUY_POINTS;
    m_engine->m_cur_player = 0;
    EXPECT_EQ(run(buy(0, c.list)), c.code) << c.list[0].first;
    EXPECT_TRUE(m_engine->m_to_place[0].empty());
    EXPECT_EQ(m_engine->m_bought[0], 0);
    EXPECT_EQ(m_engine->m_cur_player, 0);
  }
}

// ---- placement

class PlacementTest : public TurnCommandsTest {
 protected:
  // The base SetUp must run first, because it creates the engine whose lists are filled here.
  void SetUp() override {
    TurnCommandsTest::SetUp();
    // With 3 units may stand on open squares; the refusal test switches to 2, where they may go
    // only into hosts.
    rules().m_def_bp_placement_type = 3;
    m_engine->m_phase = PHASE_PLACEMENT;
    m_engine->m_cur_player = 0;
    // IN is listed twice so that the tests can see that one command takes off a single entry and
    // not all of its type.
    m_engine->m_to_place[0] = {BasicId("IN"), BasicId("IN"), BasicId("SB")};
    // Player 1 still has something to place, so the machine stays in placement.
    m_engine->m_to_place[1] = {BasicId("IN")};
  }
  // The sender is always player 0, the current player. A false flag gives the unit up instead of
  // placing it.
  int32_t place_cmd(const char* what, MapLoc loc, bool flag = true) {
    return run(std::make_unique<TypeAtLocationCommand>(0, BasicId(what), flag, loc));
  }
};

TEST_F(PlacementTest, WithoutTheFlagOneUnitIsDroppedAndNothingPlaced) {
  EXPECT_EQ(place_cmd("IN", MapLoc(1, 1), false), ENGINE_OK);
  // One of the two IN entries is gone although no unit came into being; the location plays no
  // part.
  EXPECT_EQ(m_engine->m_to_place[0], (std::vector<BasicId>{BasicId("IN"), BasicId("SB")}));
  EXPECT_TRUE(m_engine->m_units.empty());
}

TEST_F(PlacementTest, AnUnexploredSquareGives81UnlessAllIsVisible) {
  make_view_grids();
  EXPECT_EQ(place_cmd("IN", MapLoc(1, 1)), GE::PLACE_NOT_HERE);
  EXPECT_TRUE(m_engine->m_units.empty());
  // The refused unit stays on the list and can be tried on another square.
  EXPECT_EQ(m_engine->m_to_place[0].size(), 3u);

  // Only the grid of player 0 is changed, since what the placing player has explored is what
  // counts.
  m_engine->m_view_grids[0]->set_explored(MapLoc(1, 1));
  EXPECT_EQ(place_cmd("IN", MapLoc(1, 1)), ENGINE_OK);
  ASSERT_EQ(m_engine->m_units.size(), 1u);

  rules().m_def_exp_mode = 4;
  // With the grids gone the success on the next line cannot come from an explored square; in mode
  // 4 the engine has to manage without them.
  m_engine->m_view_grids.clear();
  EXPECT_EQ(place_cmd("IN", MapLoc(4, 4)), ENGINE_OK);
  EXPECT_EQ(m_engine->m_units.size(), 2u);
}

TEST_F(PlacementTest, APlacedUnitIsRegisteredAnnouncedAndTakenOffTheList) {
  rules().m_def_exp_mode = 4;
  EXPECT_EQ(place_cmd("IN", MapLoc(3, 3)), ENGINE_OK);
  EngineUnit* unit = m_engine->ground_unit_at(MapLoc(3, 3));
  // An assertion that stops the test, as the lines below read through the pointer.
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->m_owner, 0);
  EXPECT_EQ(unit->m_type, BasicId("IN"));
  auto news = of_type(m_events, EVENT_NEW_UNIT);
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(dynamic_cast<const NewUnitEvent*>(news[0])->m_how, NEW_UNIT_PLACED);
  EXPECT_EQ(m_engine->m_to_place[0], (std::vector<BasicId>{BasicId("IN"), BasicId("SB")}));

  // A sub-level type goes below the surface, on the sea.
  set_terrain(MapLoc(6, 6), T_SEA);
  // The command names no level, so the engine has to derive it from the type.
  EXPECT_EQ(place_cmd("SB", MapLoc(6, 6)), ENGINE_OK);
  EngineUnit* sub = m_engine->sub_unit_at(MapLoc(6, 6));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->m_level, LEVEL_SUB_GROUND);
}

TEST_F(PlacementTest, IntoAnOwnHostThatCarriesTheType) {
  rules().m_def_exp_mode = 4;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  // The command is the same as for an open square. Finding an own host there is what turns it into
  // loading.
  EXPECT_EQ(place_cmd("IN", MapLoc(2, 2)), ENGINE_OK);
  ASSERT_EQ(city->m_cargo.size(), 1u);
  EXPECT_EQ(city->m_cargo[0]->m_type, BasicId("IN"));
  // Cargo takes over the level of its host.
  EXPECT_EQ(city->m_cargo[0]->m_level, city->m_level);
  // The owner hears of the city's new cargo.
  bool cargo_update = false;
  // Searches all the updates, because others may have been sent; what counts is one for this city
  // with the cargo bit set.
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
    const auto* u = dynamic_cast<const UnitUpdateEvent*>(e);
    if (u->m_unit_id == city->id() && u->changed(UPDATE_CARGO)) cargo_update = true;
  }
  EXPECT_TRUE(cargo_update);
}

TEST_F(PlacementTest, RefusalsByHostTerrainClassAndPlacementRule) {
  rules().m_def_exp_mode = 4;
  place("CI", 1, MapLoc(2, 2));                 // foreign host
  place("LC", 0, MapLoc(3, 3));                 // own, but does not carry SB
  set_terrain(MapLoc(5, 5), T_SEA);
  // All three types are put on the list, so that none of the commands is refused merely because
  // its type was not bought.
  m_engine->m_to_place[0] = {BasicId("IN"), BasicId("SB"), BasicId("FI")};
  EXPECT_EQ(place_cmd("IN", MapLoc(2, 2)), GE::PLACE_BAD_HOST);
  EXPECT_EQ(place_cmd("SB", MapLoc(3, 3)), GE::PLACE_BAD_HOST);
  EXPECT_EQ(place_cmd("IN", MapLoc(5, 5)), GE::PLACE_BAD_TERRAIN);
  EXPECT_EQ(place_cmd("FI", MapLoc(6, 6)), GE::PLACE_NOT_HERE);  // an air unit needs a host
  rules().m_def_bp_placement_type = 2;
  // The square is the open one of the line above, but IN needs no host under rule 3, so this
  // refusal comes from the changed rule alone.
  EXPECT_EQ(place_cmd("IN", MapLoc(6, 6)), GE::PLACE_NOT_HERE);  // only into hosts
  EXPECT_EQ(m_engine->m_to_place[0].size(), 3u);
  // Just the two hosts set up above: none of the five refusals left a unit behind.
  EXPECT_EQ(m_engine->m_units.size(), 2u);
}

// ---- city selection

TEST_F(TurnCommandsTest, SelectingACityMakesItTheSendersCapitalAndPassesTheChoiceOn) {
  EngineUnit* first = place("CI", -1, MapLoc(2, 2));
  EngineUnit* second = place("CI", -1, MapLoc(6, 6));
  // Ownerless but not a city, so the first refusal below shows that being free to take is not
  // enough.
  place("IN", -1, MapLoc(4, 4));
  m_engine->m_phase = PHASE_CITY_SELECTION;
  m_engine->m_cur_player = 1;
  // The selections each player has left: none for player 0, two for player 1, one for player 2.
  m_engine->m_cities_to_select = {{0, 0}, {1, 2}, {2, 1}};

  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(1, true, MapLoc(4, 4))), GE::SELECT_NO_CITY);
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(1, true, MapLoc(5, 5))), GE::SELECT_NO_CITY);
  // A wrong square does not use up a selection, and the player stays on turn to try again.
  EXPECT_EQ(m_engine->m_cities_to_select[1], 2);

  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(1, true, MapLoc(2, 2))), ENGINE_OK);
  EXPECT_EQ(first->m_owner, 1);
  EXPECT_TRUE(first->m_capital);
  EXPECT_EQ(m_engine->m_cities_to_select[1], 1);
  EXPECT_EQ(m_engine->m_cur_player, 2);
  auto news = of_type(m_events, EVENT_NEW_UNIT);
  ASSERT_FALSE(news.empty());
  EXPECT_EQ(dynamic_cast<const NewUnitEvent*>(news[0])->m_how, NEW_UNIT_SELECTED);
  EXPECT_EQ(news[0]->m_player, 1);

  // An owned city is no choice any more; a pass still counts as a selection.
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(2, true, MapLoc(2, 2))), GE::SELECT_NO_CITY);
  // A false flag passes: the count drops from 1 to 0, but the free city named in the command stays
  // ownerless.
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(2, false, MapLoc(6, 6))), ENGINE_OK);
  EXPECT_EQ(second->m_owner, -1);
  EXPECT_EQ(m_engine->m_cities_to_select[2], 0);
  // After player 2 the search wraps round, skips player 0 and comes back to player 1, who has one
  // left.
  EXPECT_EQ(m_engine->m_cur_player, 1);  // player 0 has none to select

  // The second city of a player with a capital is an ordinary one.
  EXPECT_EQ(run(std::make_unique<LocationFlagCommand>(1, true, MapLoc(6, 6))), ENGINE_OK);
  EXPECT_EQ(second->m_owner, 1);
  EXPECT_FALSE(second->m_capital);
}

// ---- order points and notes

TEST_F(TurnCommandsTest, OrderPointsAreNumberedReplacedAndRemoved) {
  // The sender is fixed as player 1. A negative id asks for a new number, and which negative value
  // is sent makes no difference.
  auto point = [](int32_t id, int32_t owner, MapLoc loc) {
    return std::make_unique<OrderPointCommand>(1, std::make_unique<OrderPoint>(id, owner, loc, "gate"));
  };
  EXPECT_EQ(run(point(-1, 1, MapLoc(1, 1))), ENGINE_OK);
  EXPECT_EQ(run(point(-5, 1, MapLoc(2, 2))), ENGINE_OK);
  // A reference, so the later checks see the list as it is after each command.
  auto& points = m_engine->m_order_points[1];
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->m_op_id, 0);
  EXPECT_EQ(points[1]->m_op_id, 1);
  auto added = events_of<OrderPointEvent>(EVENT_ORDER_POINT_ADDED);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1]->m_order_point->m_op_id, 1);

  // Id 0 exists, so this replaces it: the old point goes out and the new one is appended. The list
  // changes from ids 0, 1 to 1, 0, which is why the next lines look at index 1.
  EXPECT_EQ(run(point(0, 1, MapLoc(3, 3))), ENGINE_OK);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1]->m_op_id, 0);
  EXPECT_EQ(points[1]->m_op_loc, MapLoc(3, 3));
  EXPECT_EQ(events_of<OrderPointEvent>(EVENT_ORDER_POINT_CHANGED).size(), 1u);

  EXPECT_EQ(run(std::make_unique<ValueCommand>(CMD_REMOVE_ORDER_POINT, 1, 1)), ENGINE_OK);
  // Removing an id that is not there still succeeds and is still announced, so removal may be
  // repeated without harm to the list.
  EXPECT_EQ(run(std::make_unique<ValueCommand>(CMD_REMOVE_ORDER_POINT, 1, 42)), ENGINE_OK);
  ASSERT_EQ(points.size(), 1u);
  auto removed = events_of<ValueEvent>(EVENT_ORDER_POINT_REMOVED);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[1]->m_value, 42);

  // Mended: with the highest id taken no new point can be numbered.
  EXPECT_EQ(run(point(INT_MAX, 1, MapLoc(4, 4))), ENGINE_OK);
  EXPECT_EQ(run(point(-1, 1, MapLoc(5, 5))), ENGINE_REFUSED);
  EXPECT_EQ(points.size(), 2u);
}

TEST_F(TurnCommandsTest, NotesAreAddedChangedAndRemovedByAnEmptyText) {
  // Player and square are fixed, so each call after the first meets the note left by the one
  // before.
  auto note = [](const char* text) {
    return std::make_unique<MapNoteCommand>(2, std::make_unique<MapNote>(2, MapLoc(4, 5), text));
  };
  EXPECT_EQ(run(note("ford")), ENGINE_OK);
  auto& notes = m_engine->m_terrain_notes[2];
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(events_of<MapNoteEvent>(EVENT_MAP_NOTE_ADDED).size(), 1u);

  // A square holds one note per player: a second text replaces the first and is announced as a
  // change, not as an addition.
  EXPECT_EQ(run(note("bridge")), ENGINE_OK);
  EXPECT_STREQ(notes.begin()->second->m_text.get(), "bridge");
  EXPECT_EQ(run(note("")), ENGINE_OK);
  EXPECT_TRUE(notes.empty());
  auto changed = events_of<MapNoteEvent>(EVENT_MAP_NOTE_CHANGED);
  // There is no separate event for a removal. It counts as the second change, with an empty text,
  // and still carries the square so that the receiver knows which note to drop.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_STREQ(changed[0]->m_note->m_text.get(), "bridge");
  EXPECT_STREQ(changed[1]->m_note->m_text.get(), "");
  EXPECT_EQ(changed[1]->m_note->m_note_loc, MapLoc(4, 5));
}

// ---- hostile commands

// A summary of everything a refused command must leave alone.
std::string state_of(const GE& ge) {
  // Two summaries are compared as strings, so a field not written here is not watched. When
  // commands come to change more of the engine's state, that state has to be added.
  std::string s = std::to_string(ge.m_phase) + "/" + std::to_string(ge.m_cur_player) + "/" +
                  std::to_string(ge.m_turn) + "/" + std::to_string(ge.m_total_players) + "|";
  for (const auto& list : ge.m_to_place) s += std::to_string(list.size()) + ",";
  // The key is written beside the value, so an entry that a mere lookup creates for a stranger's
  // number would show up too, as b3=0 for example.
  for (const auto& [p, b] : ge.m_bought) s += "b" + std::to_string(p) + "=" + std::to_string(b);
  for (const auto& [p, n] : ge.m_cities_to_select) s += "c" + std::to_string(p) + "=" + std::to_string(n);
  for (const auto& [p, t] : ge.m_player_turn) s += "t" + std::to_string(p) + "=" + std::to_string(t);
  for (uint8_t in : ge.m_in_play) s += in ? "I" : "o";
  for (const auto& [id, unit] : ge.m_units) s += "u" + std::to_string(id) + ":" + std::to_string(unit->m_owner);
  for (const auto& points : ge.m_order_points) s += "p" + std::to_string(points.size());
  for (const auto& notes : ge.m_terrain_notes) s += "n" + std::to_string(notes.size());
  return s;
}

TEST_F(TurnCommandsTest, HostileCommandsGetTheirCodeAndChangeNothing) {
  // This set-up makes the commands in the table valid but for the one thing each row is about: a
  // free city, a unit to place, 10 points, a selection for each seat, open placement and full
  // sight. A refusal thus comes from the intended check.
  place("CI", -1, MapLoc(2, 2));
  place("CI", 1, MapLoc(6, 6));
  m_engine->m_to_place[0] = {BasicId("IN")};
  seat(0).m_buy_points = 10;
  m_engine->m_cities_to_select = {{0, 1}, {1, 1}, {2, 1}};
  rules().m_def_bp_placement_type = 3;
  rules().m_def_exp_mode = 4;

  using Make = std::function<std::unique_ptr<Command>()>;
  // The inner lambda copies its captures because it is called long after this one has returned. A
  // plain Command can also carry the type number of a richer command, as with CMD_BUY_UNITS; it
  // then has no payload, and the engine must notice that before using one.
  auto plain = [](int32_t type, int32_t player) -> Make {
    return [=] { return std::make_unique<Command>(type, player); };
  };
  auto buying = [](int32_t player, const char* what, int32_t count) -> Make {
    return [=] {
      auto c = std::make_unique<BuyUnitsCommand>(player);
      c->add_purchase(BasicId(what), count);
      return c;
    };
  };
  // The flag is always true, so the row goes through the placement checks; with false the unit
  // would simply be dropped.
  auto placing = [](int32_t player, const char* what, MapLoc loc) -> Make {
    return [=] { return std::make_unique<TypeAtLocationCommand>(player, BasicId(what), true, loc); };
  };
  auto selecting = [](int32_t player, MapLoc loc) -> Make {
    return [=] { return std::make_unique<LocationFlagCommand>(player, true, loc); };
  };
  // Sender and owner are separate arguments, so that a player can be made to send a point in
  // another's name.
  auto point = [](int32_t player, int32_t owner, MapLoc loc) -> Make {
    return [=] {
      return std::make_unique<OrderPointCommand>(player, std::make_unique<OrderPoint>(-1, owner, loc, ""));
    };
  };
  // The point itself lies on a valid square; only the step inside its path order is bad, so the
  // engine has to look into the orders as well.
  auto path_point = [](int32_t player, MapLoc step) -> Make {
    return [=] {
      auto p = std::make_unique<OrderPoint>(-1, player, MapLoc(1, 1), "");
      p->m_commands.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{step}, 0));
      return std::make_unique<OrderPointCommand>(player, std::move(p));
    };
  };
  auto note = [](int32_t player, MapLoc loc) -> Make {
    return [=] { return std::make_unique<MapNoteCommand>(player, std::make_unique<MapNote>(player, loc, "x")); };
  };
  // Column 10 is the first one past the edge, as columns run from 0 to 9; it catches a comparison
  // that is off by one.
  const MapLoc off_map(10, 3);
  // Far beyond both edges, where an unchecked index would land well outside any table of squares.
  const MapLoc far_off(60000, 60000);
  // Phase and current player are set before the command is made and sent. The exact code matters:
  // a real seat out of turn gets ENGINE_REFUSED for ending the turn but ENGINE_MISSING for
  // resigning or abdicating.
  struct Case {
    const char* what;
    int32_t phase;
    int32_t current;
    Make make;
    int32_t code;
  } cases[] = {
      {"end turn, sender past the seats", PHASE_PLAYING, 0, plain(CMD_END_TURN, 3), ENGINE_MISSING},
      {"end turn, sender -1", PHASE_PLAYING, 0, plain(CMD_END_TURN, -1), ENGINE_MISSING},
      {"end turn, sender far out", PHASE_PLAYING, 0, plain(CMD_END_TURN, 1000000), ENGINE_MISSING},
      {"end turn, not the current player", PHASE_PLAYING, 0, plain(CMD_END_TURN, 1), ENGINE_REFUSED},
      {"end turn in set-up", PHASE_PLACEMENT, 0, plain(CMD_END_TURN, 0), ENGINE_REFUSED},
      {"resign, not the current player", PHASE_PLAYING, 0, plain(CMD_RESIGN, 1), ENGINE_MISSING},
      {"resign in set-up", PHASE_BUY_POINTS, 0, plain(CMD_RESIGN, 0), ENGINE_REFUSED},
      {"resign, sender past the seats", PHASE_PLAYING, 0, plain(CMD_RESIGN, 3), ENGINE_MISSING},
      {"abdicate, not the current player", PHASE_PLAYING, 0, plain(CMD_ABDICATE, 2), ENGINE_MISSING},
      {"abdicate, sender -7", PHASE_PLAYING, 0, plain(CMD_ABDICATE, -7), ENGINE_MISSING},
      {"end game in set-up", PHASE_PLACEMENT, 0, plain(CMD_END_GAME, -1), ENGINE_REFUSED},
      {"end game, a human while two play", PHASE_PLAYING, 0, plain(CMD_END_GAME, 0), ENGINE_MISSING},
      {"end game, sender -2", PHASE_PLAYING, 0, plain(CMD_END_GAME, -2), ENGINE_MISSING},
      {"buy while playing", PHASE_PLAYING, 0, buying(0, "IN", 1), ENGINE_REFUSED},
      {"buy, not the current player", PHASE_BUY_POINTS, 0, buying(1, "IN", 1), ENGINE_MISSING},
      {"buy, sender past the seats", PHASE_BUY_POINTS, 0, buying(3, "IN", 1), ENGINE_MISSING},
      {"buy an unknown type", PHASE_BUY_POINTS, 0, buying(0, "QQ", 1), GE::BUY_EXCLUDED},
      {"buy a negative count", PHASE_BUY_POINTS, 0, buying(0, "IN", -3), GE::BUY_TOO_DEAR},
      {"buy too many", PHASE_BUY_POINTS, 0, buying(0, "IN", 11), GE::BUY_TOO_DEAR},
      {"buy as a plain command", PHASE_BUY_POINTS, 0, plain(CMD_BUY_UNITS, 0), ENGINE_REFUSED},
      {"place in buying", PHASE_BUY_POINTS, 0, placing(0, "IN", MapLoc(1, 1)), ENGINE_REFUSED},
      {"place, not the current player", PHASE_PLACEMENT, 0, placing(1, "IN", MapLoc(1, 1)), ENGINE_MISSING},
      {"place, sender past the seats", PHASE_PLACEMENT, 0, placing(5, "IN", MapLoc(1, 1)), ENGINE_MISSING},
      {"place a type not bought", PHASE_PLACEMENT, 0, placing(0, "AR", MapLoc(1, 1)), ENGINE_REFUSED},
      {"place off the map", PHASE_PLACEMENT, 0, placing(0, "IN", off_map), GE::PLACE_NOT_HERE},
      {"place far off the map", PHASE_PLACEMENT, 0, placing(0, "IN", far_off), GE::PLACE_NOT_HERE},
      {"place on no square", PHASE_PLACEMENT, 0, placing(0, "IN", kNoLoc), GE::PLACE_NOT_HERE},
      {"place into a foreign city", PHASE_PLACEMENT, 0, placing(0, "IN", MapLoc(6, 6)), GE::PLACE_BAD_HOST},
      {"select while placing", PHASE_PLACEMENT, 0, selecting(0, MapLoc(2, 2)), ENGINE_REFUSED},
      {"select, not the current player", PHASE_CITY_SELECTION, 0, selecting(2, MapLoc(2, 2)), ENGINE_MISSING},
      {"select, sender past the seats", PHASE_CITY_SELECTION, 0, selecting(3, MapLoc(2, 2)), ENGINE_MISSING},
      {"select off the map", PHASE_CITY_SELECTION, 0, selecting(0, off_map), GE::SELECT_NO_CITY},
      {"select on no square", PHASE_CITY_SELECTION, 0, selecting(0, kNoLoc), GE::SELECT_NO_CITY},
      {"select an empty square", PHASE_CITY_SELECTION, 0, selecting(0, MapLoc(3, 3)), GE::SELECT_NO_CITY},
      {"select an owned city", PHASE_CITY_SELECTION, 0, selecting(0, MapLoc(6, 6)), GE::SELECT_NO_CITY},
      {"order point of another player", PHASE_PLAYING, 0, point(1, 2, MapLoc(1, 1)), ENGINE_MISSING},
      {"order point of a player past the seats", PHASE_PLAYING, 0, point(1, 9, MapLoc(1, 1)), ENGINE_MISSING},
      {"order point, sender past the seats", PHASE_PLAYING, 0, point(3, 3, MapLoc(1, 1)), ENGINE_MISSING},
      {"order point off the map", PHASE_PLAYING, 0, point(1, 1, off_map), ENGINE_REFUSED},
      {"order point with a path off the map", PHASE_PLAYING, 0, path_point(1, far_off), ENGINE_REFUSED},
      {"order point without a point", PHASE_PLAYING, 0, plain(CMD_SET_ORDER_POINT, 1), ENGINE_REFUSED},
      {"order point after the game", PHASE_GAME_OVER, 0, point(1, 1, MapLoc(1, 1)), ENGINE_REFUSED},
      {"remove order point after the game", PHASE_GAME_OVER, 0,
       [] { return std::make_unique<ValueCommand>(CMD_REMOVE_ORDER_POINT, 1, 0); }, ENGINE_REFUSED},
      {"remove order point, sender -1", PHASE_PLAYING, 0,
       [] { return std::make_unique<ValueCommand>(CMD_REMOVE_ORDER_POINT, -1, 0); }, ENGINE_MISSING},
      {"note off the map", PHASE_PLAYING, 0, note(1, far_off), ENGINE_REFUSED},
      {"note, sender past the seats", PHASE_PLAYING, 0, note(4, MapLoc(1, 1)), ENGINE_MISSING},
      {"note without a note", PHASE_PLAYING, 0, plain(CMD_SET_MAP_NOTE, 1), ENGINE_REFUSED},
      {"type 9", PHASE_PLAYING, 0, plain(CMD_FLAG_PAIR, 0), ENGINE_REFUSED},
      {"type 30", PHASE_PLAYING, 0, plain(30, 0), ENGINE_REFUSED},
      {"type -1", PHASE_PLAYING, 0, plain(-1, 0), ENGINE_REFUSED},
  };
  for (const Case& c : cases) {
    m_engine->m_phase = c.phase;
    m_engine->m_cur_player = c.current;
    // Taken after the phase and the current player are set, since both are part of the summary.
    const std::string before = state_of(*m_engine);
    EXPECT_EQ(run(c.make()), c.code) << c.what;
    EXPECT_EQ(state_of(*m_engine), before) << c.what;
    EXPECT_EQ(m_events.m_events.size(), 0u) << c.what;
    // Keeps one failing row from making the rows after it fail on its leftover events.
    m_events.m_events.clear();
  }
}

// ---- the clock

class ClockTest : public TurnCommandsTest {
 protected:
  void SetUp() override {
    TurnCommandsTest::SetUp();
    // Each unit of player 0 is worth 10 seconds, and each tick takes 5 off the bank.
    rules().m_time_per_unit = 10;
    rules().m_time_notify_client = 5;
    rules().m_time_save_each_turn = true;
    // Replaces the real clock by a record of its switching, 1 for on and 0 for off, so the tests
    // need not wait for time to pass.
    m_engine->m_clock_start = [this](int32_t on) { m_switches.push_back(on); };
    place("IN", 0, MapLoc(1, 1));
    place("IN", 0, MapLoc(2, 1));  // an allowance of 20 seconds
  }
  void tick() { m_engine->clock_tick(m_events); }
  std::vector<int32_t> m_switches;
};

TEST_F(ClockTest, TimeSavedEachTurnAddsUpAndTurnOneHasItsBonus) {
  rules().m_turn_one_bonus = 7;
  playing(0, 1);
  m_engine->start_player_turn(m_events);
  // The bank starts empty: 2 units at 10 seconds give 20, and the bonus adds 7.
  EXPECT_EQ(m_engine->m_time_bank[0], 20 + 7);
  EXPECT_EQ(m_switches, std::vector<int32_t>{1});

  // Half the allowance used: the next turn starts with one and a half.
  m_engine->m_time_bank[0] = 10;
  playing(0, 2);
  m_engine->start_player_turn(m_events);
  // The 10 seconds left over plus a new allowance of 20; the bonus is not added again in turn 2.
  EXPECT_EQ(m_engine->m_time_bank[0], 30);

  // Without saving, every turn starts with the allowance alone.
  rules().m_time_save_each_turn = false;
  m_engine->start_player_turn(m_events);
  // The 30 seconds in the bank are replaced, not added to.
  EXPECT_EQ(m_engine->m_time_bank[0], 20);
  rules().m_use_per_player_time = true;
  rules().m_time_per_player = 90;
  m_engine->start_player_turn(m_events);
  // A fixed time per player takes the place of the sum over units, so the two units no longer
  // matter.
  EXPECT_EQ(m_engine->m_time_bank[0], 90);
}

TEST_F(ClockTest, TicksTellTheTimeLeftAndATickReachingZeroEndsTheTurn) {
  playing(0, 3);
  // Enough for two ticks: the first leaves 5 and is reported, the second leaves 0.
  m_engine->m_time_bank[0] = 10;
  tick();
  auto left = events_of<ValueEvent>(EVENT_CLOCK_TICK);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->m_player, 0);
  EXPECT_EQ(left[0]->m_value, 5);
  EXPECT_EQ(m_engine->m_cur_player, 0);

  // Cleared so that the check below speaks of the second tick alone.
  m_events.m_events.clear();
  tick();
  // The tick that reaches zero sends no time left. It ends the turn instead, and player 0 goes
  // from turn 3 to 4.
  EXPECT_TRUE(of_type(m_events, EVENT_CLOCK_TICK).empty());
  EXPECT_EQ(m_engine->m_cur_player, 1);
  EXPECT_EQ(m_engine->m_player_turn[0], 4);
  // The end of the turn switched the clock off; the next turn's start on.
  EXPECT_EQ(m_switches, (std::vector<int32_t>{0, 1}));

  // Outside a player's turn the clock changes nothing.
  m_engine->m_phase = PHASE_PLACEMENT;
  const int32_t bank = m_engine->m_time_bank[1];
  tick();
  EXPECT_EQ(m_engine->m_time_bank[1], bank);
}

// ---- the single step

class StepTest : public TurnCommandsTest {
 protected:
  void SetUp() override {
    TurnCommandsTest::SetUp();
    // move_step is called for the current player, so player 0's units may move and those of player
    // 1 may not.
    playing(0);
  }
  EngineUnit* unit(const char* what, MapLoc loc, int32_t moves, int32_t owner = 0, int32_t level = LEVEL_GROUND) {
    EngineUnit* u = place(what, owner, loc, level);
    // Overrides whatever place() gave the unit, so each test states the points it starts with.
    u->m_moves = moves;
    return u;
  }
  // Direction 0 is north, 2 is east and 8 stands still; 9 and -1 lie outside the range and are
  // refused.
  int32_t step(EngineUnit* u, int32_t direction, uint8_t force = 0) {
    return m_engine->move_step(u, direction, force, m_events);
  }
};

TEST_F(StepTest, AStepMovesTheUnitAndCostsItsTerrain) {
  EngineUnit* in = unit("IN", MapLoc(2, 2), 3);
  EXPECT_EQ(step(in, 2), ENGINE_OK);  // east
  EXPECT_EQ(in->m_loc, MapLoc(3, 2));
  EXPECT_EQ(in->m_moves, 2);
  set_terrain(MapLoc(3, 1), T_MOUNTAIN);
  // The mountain costs 2 points and the unit has just 2. STEP_NO_MOVES here means that it moved
  // and is now spent; two lines later the same code comes back for a unit that had nothing left to
  // begin with.
  EXPECT_EQ(step(in, 0), GE::STEP_NO_MOVES);  // north, onto the mountain, with its last points
  EXPECT_EQ(in->m_loc, MapLoc(3, 1));
  EXPECT_EQ(in->m_moves, 0);
  EXPECT_EQ(step(in, 4), GE::STEP_NO_MOVES);
}

TEST_F(StepTest, RefusedSteps) {
  EngineUnit* foreign = unit("IN", MapLoc(5, 5), 3, 1);
  EXPECT_EQ(step(foreign, 2), ENGINE_IMPOSSIBLE);
  EngineUnit* corner = unit("IN", MapLoc(0, 0), 3);
  // North of row 0 there is no square.
  EXPECT_EQ(step(corner, 0), ENGINE_IMPOSSIBLE);  // off the edge
  EXPECT_EQ(step(corner, 9), ENGINE_IMPOSSIBLE);
  EXPECT_EQ(step(corner, -1), ENGINE_IMPOSSIBLE);
  // Wasteland lies inside the map but cannot be entered, which makes this a different check from
  // the edge.
  m_engine->m_map->set_wasteland(MapLoc(1, 0));
  EXPECT_EQ(step(corner, 2), ENGINE_IMPOSSIBLE);
  EXPECT_EQ(corner->m_loc, MapLoc(0, 0));
  // None of the refused steps cost anything.
  EXPECT_EQ(corner->m_moves, 3);
  // Class and level must fit; a landed air unit stays put.
  EXPECT_EQ(step(unit("SA", MapLoc(7, 7), 8), 2), ENGINE_IMPOSSIBLE);
  EXPECT_EQ(step(unit("SB", MapLoc(7, 8), 4, 0, LEVEL_GROUND), 2), ENGINE_IMPOSSIBLE);
  EngineUnit* landed = unit("FI", MapLoc(8, 8), 10);
  landed->m_landed = true;
  // It has 10 points left, so a lack of moves is not what holds it.
  EXPECT_EQ(step(landed, 2), ENGINE_IMPOSSIBLE);
  EXPECT_EQ(step(nullptr, 2), ENGINE_IMPOSSIBLE);
}

TEST_F(StepTest, TooDearStepsAndTheCrippledRule) {
  set_terrain(MapLoc(3, 2), T_MOUNTAIN);
  EngineUnit* in = unit("IN", MapLoc(2, 2), 1);
  // One point left for a step that costs 2. The code says that the unit could do it with more
  // points, in contrast to ENGINE_IMPOSSIBLE.
  EXPECT_EQ(step(in, 2), GE::STEP_SHORT_OF_MOVES);
  // Speed belongs to the type, not to the unit, so it is put back two lines below for the rest of
  // the test. At speed 1 even a fresh unit could not pay 2.
  type("IN")->speed = 1;
  EXPECT_EQ(step(in, 2), ENGINE_IMPOSSIBLE);  // never enough, whatever is left
  type("IN")->speed = 3;

  // Crippled, not yet acted, and the rule on: it pays what it has.
  in->m_hits = 1;
  // The conditions are met one after another: damaged with the rule off, then the rule on but the
  // unit has acted, and last all of them together.
  EXPECT_EQ(step(in, 2), GE::STEP_SHORT_OF_MOVES);
  rules().m_def_move_crippled = true;
  in->m_acted = true;
  EXPECT_EQ(step(in, 2), GE::STEP_SHORT_OF_MOVES);
  in->m_acted = false;
  // It pays its single point for the step that costs 2, and the points stop at 0 instead of going
  // below.
  EXPECT_EQ(step(in, 2), GE::STEP_NO_MOVES);  // moved, and nothing is left
  EXPECT_EQ(in->m_loc, MapLoc(3, 2));
  EXPECT_EQ(in->m_moves, 0);
}

TEST_F(StepTest, StandingStillWarnsOnceWhenTheFuelJustReachesABase) {
  place("CI", 0, MapLoc(2, 2));
  // No fuel left and just the points to fly home.
  EngineUnit* fi = unit("FI", MapLoc(5, 2), 3, 0, LEVEL_OVERFLIGHT);
  fi->m_fuel = 0;
  // The city is three columns away and the unit has 3 points. Standing still costs one, and 2
  // would no longer bring it home. The warning comes before anything is paid.
  EXPECT_EQ(step(fi, 8), GE::STEP_FUEL_WARNING);
  EXPECT_TRUE(fi->m_fuel_warned);
  EXPECT_EQ(fi->m_moves, 3);
  EXPECT_EQ(step(fi, 8), ENGINE_OK);  // told once: now it goes ahead
  // The mark is taken off once the step has been carried out.
  EXPECT_FALSE(fi->m_fuel_warned);
  EXPECT_EQ(fi->m_moves, 2);
  EXPECT_EQ(fi->m_loc, MapLoc(5, 2));

  // Fuel to spare: no warning.
  EngineUnit* spare = unit("FI", MapLoc(6, 2), 5, 0, LEVEL_OVERFLIGHT);
  // Four columns from the city with 5 points: after standing still it has 4 left, still enough to
  // get there, and fuel besides.
  spare->m_fuel = 3;
  EXPECT_EQ(step(spare, 8), ENGINE_OK);
  EXPECT_EQ(spare->m_moves, 4);
}

TEST_F(StepTest, AStepOntoAnEnemyIsAnAttack) {
  EngineUnit* in = unit("IN", MapLoc(2, 2), 3);
  EngineUnit* enemy = unit("IN", MapLoc(3, 2), 3, 1);
  const int32_t rc = step(in, 2);
  // Only success is ruled out. Which other code comes back is up to the combat code, so this test
  // does not pin it down.
  EXPECT_NE(rc, ENGINE_OK);
  EXPECT_EQ(in->m_loc, MapLoc(2, 2));  // no move: the combat code decides what happens
  EXPECT_EQ(enemy->m_loc, MapLoc(3, 2));
}

}  // namespace
}  // namespace enginetest
