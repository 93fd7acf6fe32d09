// The player snapshot: what a joining player, or the observer, is given.
#include <climits>
#include <memory>
#include <vector>

#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "engine/relation_matrix.h"
#include "packets/event_packets.h"
#include "settings/terrain_db.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Has to differ from T_SEA and T_MOUNTAIN, or a square that should be hidden would pass for known
// terrain.
constexpr uint16_t T_BLANK = 9;  // the picture of the unexplored look

// The players are 0 to 2, and number 3, one past the last, stands for the observer. Tests write
// engine state directly, without scans or turns, and then check what build_game_snapshot() lets
// through for a given number.
class SnapshotTest : public EngineFixture {
 protected:
  // Width and height differ so that swapped coordinates or a transposed terrain array show up.
  static constexpr int W = 6;
  static constexpr int H = 4;

  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_AI, "Bo"}, {SEAT_REMOTE_HUMAN, "Cy"}}, W, H);
    // The snapshot needs this category to find the picture for squares a player has not explored.
    m_engine->m_terr_db.add_category(
        new TerrainCategory(CAT_BLANK, TCT_OTHER, T_BLANK, 1, "Blank", "", {}, "b.bmp", 0, 0, 0));
    // Every square a terrain of its own kind, so that copies can be told apart.
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y) set_terrain(MapLoc(x, y), (x + y) % 2 ? T_SEA : T_MOUNTAIN);
    // In mode 1 the grids start unexplored, so terrain is hidden unless a test marks a square or
    // changes the mode.
    rules().m_def_exp_mode = 1;
    for (int p = 0; p < 3; ++p) m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(W, H, false));
    m_engine->m_resource_memory.resize(3);
    m_engine->m_turn = 5;
  }

  RulesRecord& rules() { return m_config.m_rules; }
  PlayerViewGrid& grid(int p) { return *m_engine->m_view_grids[static_cast<std::size_t>(p)]; }
  // The flags must be set before init_relations(), which builds the matrix from them. Tests that
  // add treaties call this first, since they use m_relations directly.
  void with_relations() {
    m_config.m_def_ally_explore = true;
    m_config.m_def_ally_spot = true;
    m_config.m_def_ally_supp = true;
    m_config.m_def_ally_teams = true;
    m_engine->init_relations();
  }
  // Keeps the order of the list, so comparing ids also checks the order in which the snapshot
  // gives its units.
  static std::vector<int32_t> ids(const UnitList& units) {
    std::vector<int32_t> out;
    for (const auto& u : units) out.push_back(u->m_unit_id);
    return out;
  }
  // A hard spot of the unit held by the player.
  HardSpot* spot_for(int32_t player, EngineUnit* unit, std::vector<HardSpotMap>& maps) {
    // Puts the spot straight into the map without a scan, so the caller must pass the maps that
    // fit the unit's level. The map owns the spot; the returned pointer is valid until that entry
    // is removed or another spot is stored for the same player and square.
    auto spot = std::make_unique<HardSpot>(*unit, m_engine->m_turn, 3, m_engine->m_unit_db);
    HardSpot* raw = spot.get();
    maps[static_cast<std::size_t>(player)][unit->m_loc.key()] = std::move(spot);
    return raw;
  }
};

// Every kind of private data is filled in first, so that an empty list in the result means it was
// held back and not that there was nothing to give.
TEST_F(SnapshotTest, TheObserverSeesTheWholeMapAndEveryUnitButNothingPrivate) {
  with_relations();
  m_engine->m_relations->add_treaty(0, 1, TREATY_SPOT);
  EngineUnit* a = place("AR", 0, MapLoc(1, 1));
  EngineUnit* b = place("IN", 1, MapLoc(4, 2));
  EngineUnit* stray = place("IN", -1, MapLoc(5, 3));
  spot_for(0, b, m_engine->m_hardspot_maps);
  m_engine->m_gifts_offered[0].push_back(stray);
  m_engine->m_treaty_pending[0].push_back(TreatyProposal{1, -1, TREATY_SUPPLY});
  // Gifts and proposals are given out only during a player's own turn. Making it player 0's turn
  // leaves them ready to be sent to that player, and the observer must still get none.
  m_engine->m_cur_player = 0;
  m_engine->m_dcalc[0]->take_turn_snapshot();
  m_engine->m_reported_sightings[0].push_back({1, 2, 3});
  m_engine->m_map_labels[MapLoc(2, 2).key()] = "Ford";
  m_engine->m_scores[1] = 12;

  auto s = m_engine->build_game_snapshot(3);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->m_player, 3);
  EXPECT_EQ(s->m_view_player, 3);
  ASSERT_EQ(s->m_width, W);
  ASSERT_EQ(s->m_height, H);
  // All grids are unexplored in this mode, so real terrain everywhere shows that the observer's
  // view does not go through them.
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) EXPECT_EQ(s->m_terrain[x][y], m_engine->m_map->terrain_at(MapLoc(x, y)));
  // The unit with owner -1 is included too; the list is not built player by player from the seats.
  EXPECT_EQ(ids(s->m_units), (std::vector<int32_t>{a->id(), b->id(), stray->id()}));
  EXPECT_EQ(s->m_players.size(), 3u);
  EXPECT_EQ(s->m_scores, (std::map<int32_t, int32_t>{{0, 0}, {1, 12}, {2, 0}}));

  EXPECT_TRUE(s->m_sightings.empty());
  EXPECT_TRUE(s->m_treaties.empty());
  EXPECT_TRUE(s->m_teams.empty());
  EXPECT_TRUE(s->m_pending_gifts.empty());
  EXPECT_TRUE(s->m_proposed_treaties.empty());
  EXPECT_TRUE(s->m_sighting_reports.empty());
  EXPECT_TRUE(s->m_road_squares.empty());
  EXPECT_TRUE(s->m_weather_odds.empty());
  EXPECT_TRUE(s->m_map_labels.empty());
  EXPECT_EQ(s->m_cost, 0);
  EXPECT_EQ(s->m_production, 0);
  EXPECT_EQ(s->m_idle, 0);
  EXPECT_EQ(s->m_exploit, 0);
  EXPECT_EQ(s->m_ally_share, 0);

  // The player whose units cost supply is shown its figures.
  auto own = m_engine->build_game_snapshot(0);
  ASSERT_TRUE(own);
  // The counterpart to the zeros above: the same engine state gives a cost above 0 to its owner,
  // so the observer's 0 is a matter of hiding.
  EXPECT_GT(own->m_cost, 0);
  EXPECT_EQ(own->m_cost, m_engine->m_dcalc[0]->m_start_cost);
}

TEST_F(SnapshotTest, UnexploredSquaresAreBlankAndExplorationPartnersLendTerrainOnly) {
  with_relations();
  m_engine->m_relations->add_treaty(0, 1, TREATY_EXPLORE);
  grid(0).set_explored(MapLoc(0, 0));
  grid(0).set_explored(MapLoc(1, 0));
  grid(0).set(MapLoc(1, 0), VIEW_ROAD_KNOWN);
  grid(0).set(MapLoc(0, 0), VIEW_RESOURCE_KNOWN);
  // This square is marked as having a known mine and wasteland but not as explored. Its terrain
  // stays blank and yet it appears in both lists, because they follow their own flags.
  grid(0).set(MapLoc(3, 3), VIEW_MINE_KNOWN | VIEW_WASTELAND_KNOWN);
  // The value sent is the remembered one. No resource is put on the map here, so 7 can only come
  // from the player's memory.
  m_engine->m_resource_memory[0][MapLoc(0, 0).key()] = 7;
  grid(1).set_explored(MapLoc(5, 3));
  // The partner also knows a road here. It must not show up in player 0's road list, since the
  // treaty shares terrain alone.
  grid(1).set(MapLoc(5, 3), VIEW_ROAD_KNOWN);
  grid(2).set_explored(MapLoc(2, 2));  // not a partner

  auto s = m_engine->build_game_snapshot(0);
  ASSERT_TRUE(s);
  for (int x = 0; x < W; ++x) {
    for (int y = 0; y < H; ++y) {
      const MapLoc loc(x, y);
      // Two squares of the player's own and one of the partner's. Player 2's square (2, 2) must
      // stay blank, as there is no treaty with that player.
      const bool known = loc == MapLoc(0, 0) || loc == MapLoc(1, 0) || loc == MapLoc(5, 3);
      EXPECT_EQ(s->m_terrain[x][y], known ? m_engine->m_map->terrain_at(loc) : T_BLANK) << x << "," << y;
    }
  }
  EXPECT_EQ(s->m_road_squares, std::vector<MapLoc>{MapLoc(1, 0)});
  EXPECT_EQ(s->m_resource_squares, std::vector<MapLoc>{MapLoc(0, 0)});
  EXPECT_EQ(s->m_resource_values, std::vector<int32_t>{7});
  EXPECT_EQ(s->m_mine_squares, std::vector<MapLoc>{MapLoc(3, 3)});
  EXPECT_EQ(s->m_wasteland_squares, std::vector<MapLoc>{MapLoc(3, 3)});

  // With any other mode the whole map's terrain is sent.
  rules().m_def_exp_mode = 2;
  // Player 2 has explored a single square, so full terrain can only come from the mode.
  s = m_engine->build_game_snapshot(2);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) EXPECT_EQ(s->m_terrain[x][y], m_engine->m_map->terrain_at(MapLoc(x, y)));
}

TEST_F(SnapshotTest, WithAllUnitsVisibleTheKnownSquaresComeFromTheMap) {
  rules().m_def_exp_mode = 4;
  // Mode 4 works without grids or remembered values, so the snapshot must not index either vector.
  m_engine->m_view_grids.clear();
  m_engine->m_resource_memory.clear();
  GameMap& map = *m_engine->m_map;
  // Each feature gets a square of its own. A list filled from the wrong layer would then name the
  // wrong square.
  map.set_road(MapLoc(2, 1));
  map.set_resource(4, MapLoc(3, 0));
  map.set_wasteland(MapLoc(0, 3));
  map.put_mine(std::make_unique<MapMine>(1, MapLoc(5, 1).key(), 2), MapLoc(5, 1));

  auto s = m_engine->build_game_snapshot(1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->m_terrain[4][2], map.terrain_at(MapLoc(4, 2)));
  EXPECT_EQ(s->m_road_squares, std::vector<MapLoc>{MapLoc(2, 1)});
  EXPECT_EQ(s->m_resource_squares, std::vector<MapLoc>{MapLoc(3, 0)});
  EXPECT_EQ(s->m_resource_values, std::vector<int32_t>{4});
  EXPECT_EQ(s->m_wasteland_squares, std::vector<MapLoc>{MapLoc(0, 3)});
  EXPECT_EQ(s->m_mine_squares, std::vector<MapLoc>{MapLoc(5, 1)});
}

TEST_F(SnapshotTest, APlayerGetsItsOwnUnitsItsSightingsAndItsTreatiesOnly) {
  with_relations();
  m_engine->m_relations->add_treaty(1, 2, TREATY_SPOT);
  // Added before the spot treaty with player 1 but expected after it: the list is ordered by kind
  // of treaty and not by when each was made.
  m_engine->m_relations->add_treaty(0, 2, TREATY_EXPLORE);
  m_engine->m_relations->add_treaty(0, 1, TREATY_SPOT);
  m_config.m_players[0]->m_excluded_types = {BasicId("SB")};
  EngineUnit* mine = place("AR", 0, MapLoc(1, 1));
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* aboard = place_in("IN", city);
  EngineUnit* theirs = place("FI", 1, MapLoc(4, 2), LEVEL_OVERFLIGHT);
  EngineUnit* sub = place("SB", 2, MapLoc(4, 3), LEVEL_SUB_GROUND);
  // The submarine is spotted first and listed last, since the order of sightings comes from the
  // level maps and not from when they were seen.
  HardSpot* seen_sub = spot_for(0, sub, m_engine->m_hardspot_maps_sub);
  HardSpot* seen_plane = spot_for(0, theirs, m_engine->m_hardspot_maps_ovflt);
  // A spot held by player 1 on one of player 0's units. It must not reach player 0, who would
  // otherwise learn that the unit has been seen.
  spot_for(1, mine, m_engine->m_hardspot_maps);

  auto s = m_engine->build_game_snapshot(0);
  ASSERT_TRUE(s);
  // The unit aboard the city is listed like any other, and host and cargo name each other by id,
  // so the receiver can rebuild the nesting.
  EXPECT_EQ(ids(s->m_units), (std::vector<int32_t>{mine->id(), city->id(), aboard->id()}));
  EXPECT_EQ(s->m_units[2]->m_host_id, city->id());
  EXPECT_EQ(s->m_units[1]->m_cargo, std::vector<int32_t>{aboard->id()});
  // Ground, overflight, orbit, sub-ground; each known by the spot's own id.
  ASSERT_EQ(s->m_sightings.size(), 2u);
  EXPECT_EQ(s->m_sightings[0]->m_unit_id, seen_plane->id());
  EXPECT_EQ(s->m_sightings[0]->m_gunit_type, GUNIT_SIGHTING);
  EXPECT_EQ(s->m_sightings[0]->m_view_player, 0);
  EXPECT_EQ(s->m_sightings[0]->m_owner, 1);
  EXPECT_EQ(s->m_sightings[1]->m_unit_id, seen_sub->id());
  // Spot, stack, supply, teams, explore, reveal; only pairs naming the player.
  const std::vector<TreatyRecord> treaties = {{0, 1, TREATY_SPOT}, {0, 2, TREATY_EXPLORE}};
  EXPECT_EQ(s->m_treaties, treaties);
  EXPECT_EQ(s->m_excluded_types, std::vector<BasicId>{BasicId("SB")});
  EXPECT_EQ(s->m_players[1].m_seat_type, SEAT_AI);
  EXPECT_STREQ(s->m_players[2].m_name.get(), "Cy");
  EXPECT_EQ(s->m_players[0].m_neutral_handicap, 50);
}

TEST_F(SnapshotTest, GiftsAndProposalsGoOnlyToThePlayerWhoseTurnItIs) {
  EngineUnit* gift = place("AR", -1, MapLoc(3, 1));
  gift->m_dug_in = true;
  m_engine->m_gifts_offered[1].push_back(gift);
  m_engine->m_treaty_pending[1].push_back(TreatyProposal{2, -1, TREATY_STACK});

  // The gift and the proposal are waiting for player 1, but it is player 2's turn, so they stay in
  // the engine and are left out of the snapshot.
  m_engine->m_cur_player = 2;
  auto s = m_engine->build_game_snapshot(1);
  EXPECT_TRUE(s->m_pending_gifts.empty());
  EXPECT_TRUE(s->m_proposed_treaties.empty());

  m_engine->m_cur_player = 1;
  s = m_engine->build_game_snapshot(1);
  ASSERT_EQ(s->m_pending_gifts.size(), 1u);
  const GameUnit& g = *s->m_pending_gifts[0];
  EXPECT_EQ(g.m_gunit_type, GUNIT_SIGHTING);
  // A gift has the form of a sighting but carries the unit's real id, unlike a spot, which is
  // known by its own. Its seen turn is the current turn, 5.
  EXPECT_EQ(g.m_unit_id, gift->id());
  EXPECT_EQ(g.m_seen_turn, 5);
  EXPECT_TRUE(g.m_dug_in);
  EXPECT_EQ(s->m_proposed_treaties, (std::vector<TreatyRecord>{{2, -1, TREATY_STACK}}));
}

TEST_F(SnapshotTest, OrdersTravelOnlyWithUnitsThatHaveThem) {
  EngineUnit* idle = place("IN", 0, MapLoc(0, 0));
  EngineUnit* city = place("CI", 0, MapLoc(1, 1));
  // A count of INT_MAX must come through unchanged: m_remaining is expected to be INT_MAX as well,
  // although the order is built with a last argument of 3.
  city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 4, INT_MAX, 3));
  city->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  city->m_orders.m_cursor = 0;

  auto s = m_engine->build_game_snapshot(0);
  ASSERT_EQ(s->m_units.size(), 2u);
  EXPECT_EQ(s->m_units[0]->m_unit_id, idle->id());
  EXPECT_TRUE(s->m_units[0]->m_orders.empty());
  // A unit without orders reports -1, so that 0 can mean its first order, as it does for the city
  // below.
  EXPECT_EQ(s->m_units[0]->m_cur_order, -1);
  const GameUnit& c = *s->m_units[1];
  ASSERT_EQ(c.m_orders.size(), 2u);
  EXPECT_EQ(c.m_cur_order, 0);
  const auto* p = dynamic_cast<const ProductionOrder*>(c.m_orders[0].get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->m_remaining, INT_MAX);
  EXPECT_EQ(p->m_count, INT_MAX);
  EXPECT_EQ(p->m_turns_left, 2);
  EXPECT_EQ(p->m_start_turn, 4);
  EXPECT_EQ(c.m_orders[1]->m_kind, ORDER_SENTRY);

  // Back into the engine: the type and the number to make, nothing made yet.
  auto back = GE::make_engine_order(*p);
  const auto* e = dynamic_cast<const ProductionEngineOrder*>(back.get());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_unit_type, BasicId("IN"));
  EXPECT_EQ(e->m_count, INT_MAX);
  EXPECT_EQ(e->m_made, 0);
  // The 2 turns left are not taken over. A rebuilt order starts again at INT_MAX, and nothing may
  // rely on its progress surviving the way back.
  EXPECT_EQ(e->m_turns_left, INT_MAX);
  // ORDER_KIND_COUNT is one past the last kind; an order that cannot be rebuilt gives null, which
  // callers have to check.
  EXPECT_EQ(GE::make_engine_order(UnitOrder(ORDER_KIND_COUNT)), nullptr);
}

TEST_F(SnapshotTest, RulesSummaryAndRefusedPlayerNumbers) {
  rules().m_def_sight_rule = 2;
  rules().m_def_koth_vc = true;
  rules().m_def_regi_vc_id = BasicId("CI");
  rules().m_turn_one_bonus = 30;
  rules().m_scenario_desc = "Two rivers";
  rules().m_def_prod_drain = true;
  m_engine->m_koth_region = {MapLoc(1, 1), MapLoc(1, 2)};
  // The summary text comes from outside through this hook. Without one the text is null, which is
  // not the same as empty.
  m_engine->m_summary_hook = [] { return OwnedString("Game Summary:"); };

  auto s = m_engine->build_game_snapshot(2);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->m_rules == m_config.m_rules);
  EXPECT_STREQ(s->m_rules.m_scenario_desc.get(), "Two rivers");
  EXPECT_STREQ(s->m_summary_text.get(), "Game Summary:");
  EXPECT_TRUE(s->m_track_drain);
  EXPECT_TRUE(s->m_koth_on);
  EXPECT_EQ(s->m_koth_region, m_engine->m_koth_region);
  EXPECT_EQ(s->m_turn, 5);

  m_engine->m_summary_hook = nullptr;
  EXPECT_TRUE(m_engine->build_game_snapshot(3)->m_summary_text.is_null());
  // With three players the accepted numbers are 0 to 3, where 3 is the observer. Anything on
  // either side gives null instead of a snapshot.
  EXPECT_EQ(m_engine->build_game_snapshot(-1), nullptr);
  EXPECT_EQ(m_engine->build_game_snapshot(4), nullptr);
}

TEST_F(SnapshotTest, WeatherRecordsForecastAndOdds) {
  // Off: no records and no forecast; the odds rows all the same.
  auto off = m_engine->build_game_snapshot(0);
  EXPECT_FALSE(off->m_global_weather);
  EXPECT_TRUE(off->m_weather.empty());
  EXPECT_TRUE(off->m_weather_forecast.empty());
  // The expected rows come from the engine's own function and not from fixed numbers, so this
  // checks that they are passed on unchanged and not what the odds are.
  std::vector<WeatherOddsRow> rows;
  m_engine->make_weather_odds_rows(rows);
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(off->m_weather_odds, rows);

  // Global: the map-wide record and the forecast kinds from the current turn,
  // as many as there are entries beyond the turn number.
  rules().m_def_weather_sel = 1;
  WeatherRecord global;
  global.m_current = WEATHER_RAIN;
  m_engine->m_map->replace_weather({global});
  // Four entries less turn 2 leaves two to send. They begin with the entry of turn 2 itself, which
  // gives the kinds 2 and 3, and the entry of turn 4 is not sent.
  m_engine->m_turn = 2;
  m_engine->m_weather_forecast = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  auto on = m_engine->build_game_snapshot(0);
  EXPECT_TRUE(on->m_global_weather);
  EXPECT_EQ(on->m_weather, std::vector<WeatherRecord>{global});
  EXPECT_EQ(on->m_weather_forecast, (std::vector<int32_t>{2, 3}));
}

// Fills as many parts of the snapshot as possible, sends it through the encoder and back, and
// compares the whole. A new snapshot field belongs in this setup too, or losing it on the way
// would go unnoticed.
TEST_F(SnapshotTest, APlayersSnapshotSurvivesThePacketRoundTrip) {
  with_relations();
  m_engine->m_relations->add_treaty(0, 1, TREATY_SPOT);
  m_engine->m_relations->add_treaty(0, 1, TREATY_TEAMS);
  m_engine->add_supply_link(0, 2);
  rules().m_def_weather_sel = 1;
  rules().m_scenario_desc = "Desc";
  m_engine->m_summary_hook = [] { return OwnedString("Summary"); };
  // Needed for the gift and the proposal below, which would be left out in another player's turn.
  m_engine->m_cur_player = 0;

  grid(0).set_explored(MapLoc(2, 1));
  grid(0).set(MapLoc(2, 1), VIEW_ROAD_KNOWN | VIEW_RESOURCE_KNOWN);
  m_engine->m_resource_memory[0][MapLoc(2, 1).key()] = 3;
  EngineUnit* city = place("CI", 0, MapLoc(2, 1));
  city->m_name = "Harbour";
  city->m_capital = true;
  EngineUnit* inf = place_in("IN", city);
  inf->m_orders.append(std::make_unique<ValueEngineOrder>(ORDER_SKIP_TURNS, 2));
  auto path = std::make_unique<PathEngineOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{MapLoc(3, 1), MapLoc(4, 1)}, 1);
  inf->m_orders.append(std::move(path));
  // Points at the second order, the path, so that a cursor lost on the way and read back as 0
  // would be noticed.
  inf->m_orders.m_cursor = 1;
  EngineUnit* other = place("FI", 1, MapLoc(4, 2), LEVEL_OVERFLIGHT);
  spot_for(0, other, m_engine->m_hardspot_maps_ovflt);
  EngineUnit* gift = place("AR", -1, MapLoc(0, 3));
  m_engine->m_gifts_offered[0].push_back(gift);
  m_engine->m_treaty_pending[0].push_back(TreatyProposal{2, -1, TREATY_SUPPLY});
  m_engine->m_order_points[0].push_back(std::make_unique<OrderPoint>(4, 0, MapLoc(1, 2), "Rally"));
  m_engine->m_terrain_notes[0][MapLoc(3, 3).key()] = std::make_unique<MapNote>(0, MapLoc(3, 3), "Ford");
  m_engine->m_reported_sightings[0] = {{1, 2, 3, 4}};
  m_engine->m_reported_combats[0] = {{9, 8}};
  m_engine->m_stats[0].count_gained(BasicId("IN"));
  m_engine->m_stats[0].count_lost_reason6(BasicId("FI"));
  m_engine->m_stats[0].count_destroyed(BasicId("AR"), 1);
  m_engine->m_map_labels[MapLoc(5, 0).key()] = "North Cape";
  m_engine->m_ctf_spawns = {MapLoc(0, 1)};
  WeatherRecord global;
  global.m_heading = 2;
  global.m_current = WEATHER_FOG;
  global.m_forecast = WEATHER_CLOUDS;
  m_engine->m_map->replace_weather({global});
  // The turn is 5, so seven entries leave two to send. Five or fewer would leave the forecast
  // empty and the check below would fail.
  m_engine->m_weather_forecast = {{5, 1}, {6, 2}, {7, 0}, {8, 1}, {9, 3}, {10, 0}, {11, 4}};

  auto s = m_engine->build_game_snapshot(0);
  ASSERT_TRUE(s);
  // Every part is filled, so that the round trip covers them all.
  EXPECT_FALSE(s->m_units.empty());
  EXPECT_FALSE(s->m_sightings.empty());
  EXPECT_FALSE(s->m_treaties.empty());
  EXPECT_FALSE(s->m_teams.empty());
  EXPECT_FALSE(s->m_supply_links.empty());
  EXPECT_FALSE(s->m_pending_gifts.empty());
  EXPECT_FALSE(s->m_proposed_treaties.empty());
  EXPECT_FALSE(s->m_order_points.empty());
  EXPECT_FALSE(s->m_map_notes.empty());
  EXPECT_FALSE(s->m_road_squares.empty());
  EXPECT_FALSE(s->m_resource_squares.empty());
  EXPECT_FALSE(s->m_weather_forecast.empty());
  EXPECT_FALSE(s->m_weather_odds.empty());
  EXPECT_FALSE(s->m_map_labels.empty());
  ASSERT_EQ(s->m_supply_links.size(), 1u);
  EXPECT_EQ(s->m_supply_links[0].m_player, 2);

  const std::vector<uint8_t> bytes = encode_event_packet(*s);
  ASSERT_FALSE(bytes.empty());
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->m_event_type, EVENT_SNAPSHOT);
  // The packet carries the loss, destruction and capture tables of the
  // statistics; what the player holds and makes its model counts itself.
  GameSnapshot carried(*s);
  // Works on a copy, since s itself must stay as it was encoded. The tables that do not travel are
  // emptied here because the decoded snapshot has nothing in them.
  carried.m_stats.m_held.clear();
  carried.m_stats.m_producing.clear();
  carried.m_stats.m_building.clear();
  carried.m_stats.m_city_owners.clear();
  EXPECT_TRUE(*back == carried);
  // Makes sure that at least one table that does travel had content, so the comparison above is
  // not just between empty ones.
  EXPECT_FALSE(static_cast<const GameSnapshot&>(*back).m_stats.m_crashed.empty());
  // Encoding the decoded snapshot again must give the same bytes, which also catches a difference
  // that the equality operator does not look at.
  EXPECT_EQ(encode_event_packet(*back), bytes);

  // The observer's form goes through as well.
  auto observer = m_engine->build_game_snapshot(3);
  const std::vector<uint8_t> observer_bytes = encode_event_packet(*observer);
  auto observer_back = decode_event_message(observer_bytes.data(), observer_bytes.size());
  ASSERT_TRUE(observer_back);
  // Compared without emptying any tables first, so the observer's snapshot must not hold
  // statistics that the packet leaves out.
  EXPECT_TRUE(*observer_back == *observer);
}

}  // namespace
}  // namespace enginetest
