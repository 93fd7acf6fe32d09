// A successor seat taking over from a player who abdicated.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Source/commands.h"
#include "Source/game_snapshot.h"
#include "Source/player_events.h"
#include "engine/player_config.h"
#include "engine/relation_matrix.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Sets up a game of three human seats in turn 4 and tests what add_player() does when one of them
// hands over to a new seat. Each test fills engine state by hand, calls abdicate() once and
// compares the state or the events afterwards. As the seats are 0 to 2 before the call, the
// successor is seat 3 throughout. State falls into three groups: moved from the old player, copied
// from it, or started empty.
class AddPlayerTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bo"}, {SEAT_LOCAL_HUMAN, "Cy"}});
    m_engine->m_phase = PHASE_PLAYING;
    m_engine->m_turn = 4;
  }

  // What the controller's abdication hook does: the successor's seat goes last.
  void append_seat(const char* name) {
    auto seat = std::make_unique<PlayerConfig>();
    // Read before the push below, so the index equals the position the seat will have: with three
    // seats present it is 3.
    seat->m_seat_index = static_cast<int32_t>(m_config.m_players.size());
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_name = name;
    // Three different handicaps, so that a mix-up of the fields shows when the player info event
    // is compared.
    seat->m_prod_handicap = 90;
    seat->m_combat_handicap = 80;
    seat->m_neutral_handicap = 70;
    m_config.m_players.push_back(std::move(seat));
  }

  // The seat has to be appended first: add_player() is given just the old player's number and the
  // event list, while the events it sends carry the successor's name and handicaps.
  void abdicate(int32_t player) {
    append_seat("Heir");
    m_engine->add_player(player, m_events);
  }

  // A spot held by the player of the foreign unit, put straight into its map.
  HardSpot* spot(std::vector<HardSpotMap>& maps, int32_t holder, EngineUnit* unit) {
    auto s = std::make_unique<HardSpot>(*unit, m_engine->m_turn, 3, m_engine->m_unit_db);
    // Taken before the move, which leaves s null. The tests compare this address later to tell a
    // moved spot from a copied one.
    HardSpot* raw = s.get();
    // The key is the unit's square, so a second spot for the same holder, map and square would
    // replace the first and leave its returned pointer dangling. The holder must be an existing
    // seat, as operator[] does not check the index.
    maps[static_cast<std::size_t>(holder)][unit->m_loc.key()] = std::move(s);
    return raw;
  }

  // The sizes of the tables that are vectors indexed by player. The view grids and the resource
  // memory stay empty until a test fills them, so the sizes agree only where exploration is in
  // use.
  std::vector<std::size_t> per_player_sizes() const {
    const GE& e = *m_engine;
    return {e.m_view_grids.size(),        e.m_resource_memory.size(),     e.m_hardspot_maps.size(),
            e.m_hardspot_maps_ovflt.size(), e.m_hardspot_maps_orbit.size(), e.m_hardspot_maps_sub.size(),
            e.m_gifts_sent.size(),        e.m_gifts_offered.size(),       e.m_treaty_proposals.size(),
            e.m_treaty_pending.size(),    e.m_order_points.size(),        e.m_terrain_notes.size(),
            e.m_dcalc.size(),             e.m_in_play.size(),             e.m_explore_turn.size(),
            e.m_explore_targets.size(),   e.m_to_place.size(),            e.m_reported_sightings.size(),
            e.m_new_sightings.size(),     e.m_reported_combats.size(),    e.m_new_combats.size(),
            e.m_stats.size()};
  }
};

// Gives each player different contents before the hand-over, so that an entry landing in the wrong
// slot, or taken from the wrong player, cannot go unnoticed.
TEST_F(AddPlayerTest, EveryTableGrowsByOneSlotAndTheOthersKeepTheirEntries) {
  GE& e = *m_engine;
  // Exploration grids in use: each player has explored something else.
  for (int32_t p = 0; p < 3; ++p) {
    e.m_view_grids.push_back(std::make_unique<PlayerViewGrid>(10, 10, false));
    e.m_view_grids.back()->set_explored(MapLoc(p, p));
    // emplace_back() returns the new map, which gets its one entry at once. Player 1 remembers 10
    // + 1 = 11 at (1, 0), the value looked for after the hand-over.
    e.m_resource_memory.emplace_back()[MapLoc(p, 0).key()] = 10 + p;
  }
  // Adds flags besides exploration to player 1's grid, so the byte comparison below covers those
  // too.
  e.m_view_grids[1]->set(MapLoc(5, 6), VIEW_ROAD_KNOWN | VIEW_MINE_KNOWN);

  EngineUnit* foreign = place("IN", 0, MapLoc(7, 7));
  EngineUnit* air = place("FI", 2, MapLoc(8, 8), LEVEL_OVERFLIGHT);
  EngineUnit* gift = place("IN", -1, MapLoc(9, 9));
  // Despite its name this is a spot held by player 2. It must stay where it is, while the two held
  // by player 1 move.
  HardSpot* spot0 = spot(e.m_hardspot_maps, 2, foreign);
  HardSpot* spot1 = spot(e.m_hardspot_maps, 1, foreign);
  HardSpot* spot1_air = spot(e.m_hardspot_maps_ovflt, 1, air);
  e.m_gifts_sent[1].push_back(gift);
  e.m_gifts_offered[1].push_back(gift);
  // The same unit is offered in the lists of players 0 and 1; just player 1's entry may move.
  e.m_gifts_offered[0].push_back(gift);
  e.m_treaty_proposals[1] = {{0, -1, 2}, {2, -1, 3}};
  e.m_treaty_pending[1] = {{2, 0, 1}};
  // This entry starts with 1 but sits in player 2's list; it is expected back unchanged.
  e.m_treaty_proposals[2] = {{1, -1, 0}};
  for (int32_t p = 0; p < 3; ++p) {
    e.m_order_points[static_cast<std::size_t>(p)].push_back(std::make_unique<OrderPoint>(p, p, MapLoc(p, 1), "op"));
    e.m_terrain_notes[static_cast<std::size_t>(p)][MapLoc(p, 2).key()] =
        std::make_unique<MapNote>(p, MapLoc(p, 2), "note");
    e.m_explore_turn[static_cast<std::size_t>(p)] = 20 + p;
    e.m_explore_targets[static_cast<std::size_t>(p)] = {MapLoc(p, 3), MapLoc(p, 4)};
    e.m_new_sightings[static_cast<std::size_t>(p)].push_back({uint8_t(p), 1});
    e.m_reported_combats[static_cast<std::size_t>(p)].push_back({uint8_t(p), 2});
    e.m_stats[static_cast<std::size_t>(p)].set_city_owner(MapLoc(p, 5), p);
    // Gives turns 5, 4 and 4, so a successor that took over player 0's turn instead of player 1's
    // would be seen.
    e.m_player_turn[p] = 4 + (p == 0);
  }
  e.m_to_place[1] = {BasicId("IN"), BasicId("AR")};
  e.m_in_play[2] = 0;
  e.m_scores = {{0, 5}, {1, 7}, {2, 9}};
  // These tables get an entry for player 1, so that finding none for player 3 later proves that it
  // was not carried over.
  e.m_time_bank = {{0, 60}, {1, 60}, {2, 60}};
  e.m_bought = {{1, 1}};
  e.m_cities_to_select = {{1, 2}};
  e.m_turn_started = {{1, 1}};
  e.m_victory_votes = {{1, 1}};
  // A copy of the bytes, not a reference, so that it still holds the state from before if the
  // hand-over touches the grid.
  const std::vector<uint8_t> grid1 = e.m_view_grids[1]->bytes();
  // Raw addresses of owned objects. When a vector of unique_ptr grows, the pointers move but the
  // objects stay, so equal addresses later mean that nothing was rebuilt.
  const OrderPoint* op1 = e.m_order_points[1].front().get();
  DrainCalculator* calc0 = e.m_dcalc[0].get();
  DrainCalculator* calc1 = e.m_dcalc[1].get();

  abdicate(1);

  EXPECT_EQ(e.m_total_players, 4);
  for (std::size_t size : per_player_sizes()) EXPECT_EQ(size, 4u);

  // The successor has explored what player 1 had, in a grid of its own.
  ASSERT_TRUE(e.m_view_grids[3]);
  // Equal contents in two distinct grids: with a shared one, whatever either player explored later
  // would show up for the other.
  EXPECT_NE(e.m_view_grids[3].get(), e.m_view_grids[1].get());
  EXPECT_EQ(e.m_view_grids[3]->bytes(), grid1);
  EXPECT_EQ(e.m_view_grids[1]->bytes(), grid1);
  EXPECT_TRUE(e.m_view_grids[0]->is_explored(MapLoc(0, 0)));
  EXPECT_FALSE(e.m_view_grids[0]->is_explored(MapLoc(1, 1)));
  // Resource memory is not copied along with the grid: slot 3 starts empty and player 1 keeps its
  // 11.
  EXPECT_TRUE(e.m_resource_memory[3].empty());
  EXPECT_EQ(e.m_resource_memory[1].at(MapLoc(1, 0).key()), 11);

  // Spots, gifts, proposals and units to place move over; player 1 keeps none.
  ASSERT_EQ(e.m_hardspot_maps[3].size(), 1u);
  // The same object as before, so the spot was moved and not made anew.
  EXPECT_EQ(e.m_hardspot_maps[3].begin()->second.get(), spot1);
  EXPECT_EQ(e.m_hardspot_maps_ovflt[3].begin()->second.get(), spot1_air);
  EXPECT_TRUE(e.m_hardspot_maps[1].empty());
  EXPECT_TRUE(e.m_hardspot_maps_ovflt[1].empty());
  EXPECT_EQ(e.m_hardspot_maps[2].begin()->second.get(), spot0);
  EXPECT_EQ(e.m_gifts_sent[3], std::vector<EngineUnit*>{gift});
  EXPECT_EQ(e.m_gifts_offered[3], std::vector<EngineUnit*>{gift});
  EXPECT_TRUE(e.m_gifts_sent[1].empty());
  EXPECT_TRUE(e.m_gifts_offered[1].empty());
  EXPECT_EQ(e.m_gifts_offered[0], std::vector<EngineUnit*>{gift});
  EXPECT_EQ(e.m_treaty_proposals[3], (std::vector<TreatyProposal>{{0, -1, 2}, {2, -1, 3}}));
  EXPECT_EQ(e.m_treaty_pending[3], (std::vector<TreatyProposal>{{2, 0, 1}}));
  EXPECT_TRUE(e.m_treaty_proposals[1].empty());
  EXPECT_TRUE(e.m_treaty_pending[1].empty());
  EXPECT_EQ(e.m_treaty_proposals[2], (std::vector<TreatyProposal>{{1, -1, 0}}));
  EXPECT_EQ(e.m_to_place[3], (std::vector<BasicId>{BasicId("IN"), BasicId("AR")}));
  EXPECT_TRUE(e.m_to_place[1].empty());

  // Order points and notes stay with their players; the successor starts without.
  EXPECT_TRUE(e.m_order_points[3].empty());
  EXPECT_TRUE(e.m_terrain_notes[3].empty());
  EXPECT_EQ(e.m_order_points[1].front().get(), op1);
  for (int32_t p = 0; p < 3; ++p) {
    const auto i = static_cast<std::size_t>(p);
    EXPECT_EQ(e.m_order_points[i].size(), 1u);
    EXPECT_EQ(e.m_terrain_notes[i].size(), 1u);
    EXPECT_EQ(e.m_explore_turn[i], 20 + p);
    EXPECT_EQ(e.m_explore_targets[i], (std::vector<MapLoc>{MapLoc(p, 3), MapLoc(p, 4)}));
    EXPECT_EQ(e.m_new_sightings[i], (std::vector<std::vector<uint8_t>>{{uint8_t(p), 1}}));
    EXPECT_EQ(e.m_reported_combats[i], (std::vector<std::vector<uint8_t>>{{uint8_t(p), 2}}));
    EXPECT_EQ(e.m_stats[i].m_city_owners, (std::map<int32_t, int32_t>{{MapLoc(p, 5).key(), p}}));
  }
  // Copied from player 1, whose value is 20 + 1; the loop above has shown that player 1 keeps its
  // own.
  EXPECT_EQ(e.m_explore_turn[3], 21);
  EXPECT_EQ(e.m_explore_targets[3], (std::vector<MapLoc>{MapLoc(1, 3), MapLoc(1, 4)}));
  EXPECT_TRUE(e.m_new_sightings[3].empty());
  EXPECT_TRUE(e.m_reported_sightings[3].empty());
  EXPECT_TRUE(e.m_new_combats[3].empty());
  EXPECT_TRUE(e.m_reported_combats[3].empty());
  // The statistics are copied as they are: the city at (1, 5) is still recorded under owner 1 in
  // both slots, not under 3.
  EXPECT_EQ(e.m_stats[3].m_city_owners, e.m_stats[1].m_city_owners);

  // In play as player 1 is; the calculators of the others are the same objects.
  EXPECT_EQ(e.m_in_play, (std::vector<uint8_t>{1, 1, 0, 1}));
  EXPECT_EQ(e.m_dcalc[0].get(), calc0);
  EXPECT_EQ(e.m_dcalc[1].get(), calc1);
  // Includes the new calculator, which must carry its own seat number and not that of the player
  // it takes over from.
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(e.m_dcalc[static_cast<std::size_t>(p)]->m_player, p);
  EXPECT_EQ(e.m_dcalc[3]->m_db, &e.m_unit_db);

  // Keyed tables: the turn and the score go along; the others get no entry.
  EXPECT_EQ(e.m_player_turn.at(3), e.m_player_turn.at(1));
  // The 7 points move from player 1 to player 3. Player 1 keeps an entry with 0, so the total is
  // unchanged.
  EXPECT_EQ(e.m_scores, (std::map<int32_t, int32_t>{{0, 5}, {1, 0}, {2, 9}, {3, 7}}));
  EXPECT_FALSE(e.m_time_bank.count(3));
  EXPECT_FALSE(e.m_bought.count(3));
  EXPECT_FALSE(e.m_cities_to_select.count(3));
  EXPECT_FALSE(e.m_turn_started.count(3));
  EXPECT_FALSE(e.m_victory_votes.count(3));
  EXPECT_FALSE(e.any_dirty());
}

// With no grids in use, add_player() must not create one for the successor alone: it would land in
// slot 0 instead of slot 3. Tables kept for each player regardless, such as the spot maps, still
// grow.
TEST_F(AddPlayerTest, WithoutExplorationGridsNoneAreMade) {
  abdicate(0);
  EXPECT_TRUE(m_engine->m_view_grids.empty());
  EXPECT_TRUE(m_engine->m_resource_memory.empty());
  EXPECT_EQ(m_engine->m_hardspot_maps.size(), 4u);
}

// Covers a unit in a city, a boat in a ship and a unit in that boat. The last is two levels down,
// so handing over a carrier's direct cargo alone would miss it.
TEST_F(AddPlayerTest, EveryUnitCargoIncludedGoesToTheSuccessorWithoutOrders) {
  GE& e = *m_engine;
  set_terrain(MapLoc(5, 5), T_SEA);
  EngineUnit* capital = place("CI", 1, MapLoc(2, 2));
  capital->m_capital = true;
  capital->m_capital_of = 1;
  EngineUnit* garrison = place_in("IN", capital);
  EngineUnit* ship = place("TR", 1, MapLoc(5, 5));
  EngineUnit* boat = place_in("LC", ship);
  EngineUnit* rider = place_in("IN", boat);
  EngineUnit* walker = place("IN", 1, MapLoc(3, 3));
  walker->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  // Makes the sentry order the current one, so that both the list and the cursor have something to
  // lose.
  e.set_order_cursor(walker, 0);
  EngineUnit* other = place("AR", 0, MapLoc(4, 4));
  EngineUnit* city2 = place("CI", 2, MapLoc(6, 2));
  city2->m_capital = true;
  city2->m_capital_of = 2;

  abdicate(1);

  for (EngineUnit* u : {capital, garrison, ship, boat, rider, walker}) {
    EXPECT_EQ(u->m_owner, 3) << u->id();
    EXPECT_EQ(u->m_orders.current(), nullptr);
    EXPECT_TRUE(u->m_orders.m_list.empty());
  }
  EXPECT_EQ(e.count_units(1), 0);
  // The six units of the loop above; the count includes those being carried.
  EXPECT_EQ(e.count_units(3), 6);
  EXPECT_EQ(other->m_owner, 0);
  // The capital stays a capital under its new owner; nobody else's changes.
  EXPECT_TRUE(capital->m_capital);
  EXPECT_EQ(capital->m_capital_of, 3);
  EXPECT_TRUE(city2->m_capital);
  EXPECT_EQ(city2->m_owner, 2);
  // Carried units are still where their carriers hold them.
  EXPECT_EQ(rider->m_my_host, boat);
  EXPECT_EQ(boat->m_my_host, ship);
  EXPECT_EQ(e.ground_unit_at(MapLoc(2, 2)), capital);
  // The hand-over is not announced as new units or lost ones.
  EXPECT_TRUE(of_type(m_events, EVENT_NEW_UNIT).empty());
  EXPECT_TRUE(of_type(m_events, EVENT_UNIT_DEATH).empty());
}

// Player 1 is the second side of one link and the first side of the other, so both places have to
// be renamed.
TEST_F(AddPlayerTest, ASupplyPartnerSharesSupplyWithTheSuccessor) {
  GE& e = *m_engine;
  e.add_supply_link(0, 1);
  e.add_supply_link(1, 2);
  ASSERT_EQ(e.m_supply_pairs.size(), 2u);
  AllySupplyLink* with0 = e.m_supply_pairs[0].get();
  AllySupplyLink* with2 = e.m_supply_pairs[1].get();

  abdicate(1);

  EXPECT_EQ(e.m_supply_pairs.size(), 2u);
  // The links are changed in place and each side keeps its position: (0, 1) becomes (0, 3) and (1,
  // 2) becomes (3, 2).
  EXPECT_EQ(with0->m_player_a, 0);
  EXPECT_EQ(with0->m_player_b, 3);
  EXPECT_EQ(with2->m_player_a, 3);
  EXPECT_EQ(with2->m_player_b, 2);
  EXPECT_EQ(e.m_dcalc[3]->m_links, (std::vector<AllySupplyLink*>{with0, with2}));
  EXPECT_EQ(e.m_dcalc[0]->m_links, std::vector<AllySupplyLink*>{with0});
  EXPECT_EQ(e.m_dcalc[2]->m_links, std::vector<AllySupplyLink*>{with2});
  // The links no longer name player 1, so its calculator lets go of them.
  EXPECT_TRUE(e.m_dcalc[1]->m_links.empty());
}

TEST_F(AddPlayerTest, TheSuccessorHoldsEveryTreatyOfTheAbdicatingPlayerAndCanEndEach) {
  GE& e = *m_engine;
  m_config.m_def_ally_spot = m_config.m_def_ally_reveal = m_config.m_def_ally_explore = true;
  m_config.m_def_ally_supp = m_config.m_def_ally_stack = m_config.m_def_ally_teams = true;
  m_config.m_def_ally_break = true;
  // Called after the treaty options are switched on and before rel is bound, so the matrix under
  // test is the one set up with those options.
  e.init_relations();
  RelationMatrix& rel = *e.m_relations;
  const int32_t with_0[] = {TREATY_SPOT, TREATY_REVEAL, TREATY_EXPLORE, TREATY_SUPPLY, TREATY_STACK};
  // Records the treaty and then carries out its effects, such as the supply link. A failed
  // ASSERT_TRUE leaves just the lambda, not the test.
  auto enter = [&](int32_t a, int32_t b, int32_t kind) {
    ASSERT_TRUE(rel.add_treaty(a, b, kind));
    e.apply_treaty(a, b, kind, m_scan);
  };
  for (int32_t kind : with_0) enter(1, 0, kind);
  enter(2, 1, TREATY_TEAMS);  // brings a supply link of its own
  enter(0, 2, TREATY_SPOT);   // names neither side of the hand-over
  // One link from the supply treaty with player 0, one from the team treaty with player 2.
  ASSERT_EQ(e.m_supply_pairs.size(), 2u);

  abdicate(1);

  for (int32_t kind : with_0) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(rel.treaty_listed(3, 0, kind));
    EXPECT_FALSE(rel.treaty_listed(1, 0, kind));
  }
  EXPECT_TRUE(rel.treaty_listed(3, 2, TREATY_TEAMS));
  EXPECT_TRUE(rel.same_team(2, 3));
  EXPECT_FALSE(rel.same_team(1, 2));
  EXPECT_TRUE(rel.treaty_listed(0, 2, TREATY_SPOT));
  // Walks each treaty kind, not just those entered above, so that a record naming player 1 on
  // either side is found.
  for (int32_t kind = 0; kind < TREATY_KIND_COUNT; ++kind)
    for (const TreatyRecord& pair : *rel.pairs_of(kind)) {
      EXPECT_NE(pair.m_player_a, 1);
      EXPECT_NE(pair.m_player_b, 1);
    }

  // Makes the player the current one before it issues the command, so that either partner can end
  // a treaty without turns being played. Returns the command's result.
  auto end = [&](int32_t player, int32_t kind, int32_t other) {
    e.m_cur_player = player;
    return e.execute_command(PairCommand(CMD_BREAK_TREATY, player, kind, other), m_events);
  };
  // The player who left holds nothing any more.
  EXPECT_EQ(end(0, TREATY_SUPPLY, 1), 19);
  EXPECT_EQ(e.m_supply_pairs.size(), 2u);
  for (int32_t kind : with_0) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(end(3, kind, 0), 0);
    EXPECT_FALSE(rel.treaty_listed(3, 0, kind));
  }
  // The supply treaty took its link along; the one from the team treaty with player 2 remains.
  EXPECT_EQ(e.m_supply_pairs.size(), 1u);
  EXPECT_TRUE(e.m_dcalc[0]->m_links.empty());
  // Ended from the partner's side this time, where the loop above had the successor end its
  // treaties.
  EXPECT_EQ(end(2, TREATY_TEAMS, 3), 0);
  EXPECT_FALSE(rel.same_team(2, 3));
  EXPECT_TRUE(e.m_supply_pairs.empty());
  EXPECT_TRUE(e.m_dcalc[2]->m_links.empty());
  EXPECT_TRUE(e.m_dcalc[3]->m_links.empty());
}

TEST_F(AddPlayerTest, EveryPlayerHearsOfTheAbdicationAndOnlyTheSuccessorGetsASnapshot) {
  m_engine->m_scores = {{1, 12}};
  abdicate(1);

  std::vector<int32_t> snapshots;
  for (const GameEvent* ev : of_type(m_events, EVENT_SNAPSHOT)) snapshots.push_back(ev->m_player);
  EXPECT_EQ(snapshots, std::vector<int32_t>{3});

  // Per receiver, in ascending order: the abdication, then (not to the
  // successor) the successor's seat.
  std::vector<std::pair<int32_t, int32_t>> told;
  // Reads the whole list in order, not one type at a time, because the interleaving of the two
  // kinds of notice is part of what is checked.
  for (const auto& ev : m_events.m_events) {
    if (ev->m_event_type == EVENT_PLAYER_ABDICATED) {
      EXPECT_EQ(static_cast<const ValueEvent&>(*ev).m_value, 1);
      told.emplace_back(ev->m_player, EVENT_PLAYER_ABDICATED);
    } else if (ev->m_event_type == EVENT_PLAYER_INFO) {
      const PlayerEntry& entry = static_cast<const PlayerInfoEvent&>(*ev).m_entry;
      EXPECT_EQ(entry.m_seat_index, 3);
      // The name is held as a C string, so the text is compared and not the pointer.
      EXPECT_STREQ(entry.m_name.get(), "Heir");
      EXPECT_EQ(entry.m_prod_handicap, 90);
      EXPECT_EQ(entry.m_combat_handicap, 80);
      EXPECT_EQ(entry.m_neutral_handicap, 70);
      told.emplace_back(ev->m_player, EVENT_PLAYER_INFO);
    }
  }
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, int32_t>>{{0, EVENT_PLAYER_ABDICATED},
                                                            {0, EVENT_PLAYER_INFO},
                                                            {1, EVENT_PLAYER_ABDICATED},
                                                            {1, EVENT_PLAYER_INFO},
                                                            {2, EVENT_PLAYER_ABDICATED},
                                                            {2, EVENT_PLAYER_INFO},
                                                            {3, EVENT_PLAYER_ABDICATED}}));

  // The snapshot comes first, then the notices, then everybody's score table.
  EXPECT_EQ(m_events.m_events.front()->m_event_type, EVENT_SNAPSHOT);
  const auto scores = of_type(m_events, EVENT_SCORE);
  // Stops the test on a wrong count, before the loop indexes the list.
  ASSERT_EQ(scores.size(), 4u);
  for (int32_t p = 0; p < 4; ++p) {
    const auto& table = static_cast<const ScoreEvent&>(*scores[static_cast<std::size_t>(p)]);
    EXPECT_EQ(table.m_player, p);
    EXPECT_EQ(table.m_scorer, 3);
    // As in the table test, the 12 points have moved to the successor and player 1 is left with 0.
    EXPECT_EQ(table.m_scores.at(3), 12);
    EXPECT_EQ(table.m_scores.at(1), 0);
  }
}

}  // namespace
}  // namespace enginetest
