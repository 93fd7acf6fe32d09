// Roads and mines on squares: building and destroying roads, laying and
// clearing mines, and who is told of the change in each exploration mode.
#include <gtest/gtest.h>

#include "Source/map_events.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Fixture with three local human seats, numbered 0 to 2. The tests call the engine's road and mine
// methods directly, let them append to m_events, and then check both the map and the queued
// updates.
class RoadsMinesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}, {SEAT_LOCAL_HUMAN, "C"}});
  }

  // Appends one view grid and one resource memory per player, so the index in both lists is the
  // player number. Because it only appends, it has to run once on a freshly made engine; a second
  // call would leave six entries for three players.
  void make_grids() {
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) {
      m_engine->m_view_grids.push_back(
          std::make_unique<PlayerViewGrid>(m_engine->m_map->width(), m_engine->m_map->height(), true));
      m_engine->m_resource_memory.emplace_back();
    }
  }

  // The pointers refer to events still held by m_events, so read them before the queue is cleared.
  // The downcast relies on the event type having been filtered first.
  std::vector<const LocationUpdateEvent*> square_updates() const {
    std::vector<const LocationUpdateEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE))
      out.push_back(static_cast<const LocationUpdateEvent*>(e));
    return out;
  }

  GameMap& map() { return *m_engine->m_map; }
};

TEST_F(RoadsMinesTest, RoadsChangeOnlyWhenThereIsSomethingToChange) {
  // In mode 4 all three players are told of a change, and the test needs no view grids for that.
  m_config.m_rules.m_def_exp_mode = 4;
  const MapLoc sq(3, 3);
  m_engine->destroy_road(sq, m_events);
  EXPECT_TRUE(m_events.empty()) << "no road to destroy";

  m_engine->build_road(sq, m_events);
  EXPECT_TRUE(map().has_road(sq));
  EXPECT_EQ(square_updates().size(), 3u) << "one update per player";
  m_events.clear();
  m_engine->build_road(sq, m_events);
  EXPECT_TRUE(m_events.empty()) << "already a road";

  m_engine->destroy_road(sq, m_events);
  EXPECT_FALSE(map().has_road(sq));
  auto updates = square_updates();
  ASSERT_EQ(updates.size(), 3u);
  // The update carries the state after the change, so a destroyed road is reported as absent.
  EXPECT_FALSE(updates[0]->m_road[0]);
}

TEST_F(RoadsMinesTest, ToggleLaysThenClearsWhoeverOwnsIt) {
  m_config.m_rules.m_def_exp_mode = 4;
  const MapLoc sq(2, 5);
  m_engine->toggle_mine(1, sq, m_events);
  const MapMine* mine = map().mine_at(sq);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->m_owner, 1);
  EXPECT_EQ(mine->m_charges, 2) << "the database's default charges";
  EXPECT_EQ(mine->m_location, sq.key());
  auto laid = square_updates();
  ASSERT_EQ(laid.size(), 3u);
  for (const LocationUpdateEvent* u : laid) {
    EXPECT_TRUE(u->m_mine_known[0]);
    EXPECT_TRUE(u->m_mine[0]);
  }

  m_events.clear();
  // Player 0 toggles a mine that player 1 owns. An occupied square is cleared whoever asks; the
  // mine does not change hands.
  m_engine->toggle_mine(0, sq, m_events);
  EXPECT_EQ(map().mine_at(sq), nullptr) << "another player clears it";
  auto cleared = square_updates();
  ASSERT_EQ(cleared.size(), 3u);
  EXPECT_FALSE(cleared[2]->m_mine[0]);

  // A mine of nobody, with the charges the database asks for.
  m_engine->m_unit_db.charges = 5;
  // Charges are taken from the database when the mine is laid, so this one gets 5 where the first
  // got 2. Owner -1 is accepted and stored as it is.
  m_engine->toggle_mine(-1, sq, m_events);
  ASSERT_NE(map().mine_at(sq), nullptr);
  EXPECT_EQ(map().mine_at(sq)->m_owner, -1);
  EXPECT_EQ(map().mine_at(sq)->m_charges, 5);
}

TEST_F(RoadsMinesTest, AllVisibleReportsTheWholeSquare) {
  m_config.m_rules.m_def_exp_mode = 4;
  const MapLoc sq(6, 1);
  // The square is filled directly through the map, which queues no updates, so the single road
  // event has to carry all of these details.
  set_terrain(sq, T_MOUNTAIN);
  map().set_resource(7, sq);
  map().set_wasteland(sq);
  map().put_mine(std::make_unique<MapMine>(2, sq.key(), 2), sq);
  m_engine->build_road(sq, m_events);
  auto updates = square_updates();
  ASSERT_EQ(updates.size(), 3u);
  for (int32_t p = 0; p < 3; ++p) {
    // Updates are queued in player order, so entry p belongs to player p.
    const LocationUpdateEvent& u = *updates[static_cast<std::size_t>(p)];
    EXPECT_EQ(u.m_player, p);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u.m_locs[0], sq);
    EXPECT_EQ(u.m_terrain[0], T_MOUNTAIN);
    EXPECT_TRUE(u.m_road[0]);
    EXPECT_EQ(u.m_resource[0], 7);
    EXPECT_TRUE(u.m_mine_known[0]);
    EXPECT_TRUE(u.m_mine[0]) << "a road built on a mined square";
    EXPECT_TRUE(u.m_wasteland[0]);
  }
}

TEST_F(RoadsMinesTest, WithViewsOnlyPlayersWhoseUnitsReachTheSquareLearnOfIt) {
  for (int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    // A new engine for each mode keeps units, roads and known flags of the previous pass out of
    // this one.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}, {SEAT_LOCAL_HUMAN, "C"}});
    m_config.m_rules.m_def_exp_mode = mode;
    make_grids();
    for (int32_t& r : m_engine->m_unit_db.find_type(BasicId("IN"))->base_scan) r = 2;
    m_engine->m_unit_db.prepare_for_game();
    const MapLoc sq(4, 4);
    // One column and one row from the square, within the scan of 2; the other unit is five away
    // both ways.
    place("IN", 0, MapLoc(5, 5));  // in reach
    place("IN", 1, MapLoc(9, 9));  // too far
    m_events.clear();

    m_engine->build_road(sq, m_events);
    auto updates = square_updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->m_player, 0);
    EXPECT_EQ(updates[0]->m_locs[0], sq);
    EXPECT_TRUE(updates[0]->m_road[0]);
    EXPECT_TRUE(m_engine->m_view_grids[0]->test(sq, VIEW_ROAD_KNOWN));
    EXPECT_FALSE(m_engine->m_view_grids[1]->test(sq, VIEW_ROAD_KNOWN));

    // The player's own mine is always known to it; that it is gone only a
    // unit that scans for mines can tell.
    m_events.clear();
    m_engine->toggle_mine(0, sq, m_events);
    EXPECT_TRUE(m_engine->m_view_grids[0]->test(sq, VIEW_MINE_KNOWN));
    // The mine is gone from the map, but the flag stays set because the unit near it cannot scan
    // for mines.
    m_engine->toggle_mine(0, sq, m_events);
    EXPECT_TRUE(m_engine->m_view_grids[0]->test(sq, VIEW_MINE_KNOWN));
    m_engine->toggle_mine(0, sq, m_events);
    // The third toggle has laid a mine again, so with scanning on the fourth clears it and the
    // flag drops.
    m_engine->m_unit_db.find_type(BasicId("IN"))->scans_mines = true;
    m_engine->toggle_mine(0, sq, m_events);
    EXPECT_FALSE(m_engine->m_view_grids[0]->test(sq, VIEW_MINE_KNOWN));
  }
}

TEST_F(RoadsMinesTest, SquaresAndOwnersFromOutsideAreChecked) {
  m_config.m_rules.m_def_exp_mode = 4;
  // Coordinates run from 0 to 9 here, so 10 is the first value past the edge on either axis.
  for (MapLoc bad : {MapLoc(10, 0), MapLoc(0, 10), kNoLoc}) {
    m_engine->build_road(bad, m_events);
    m_engine->destroy_road(bad, m_events);
    m_engine->toggle_mine(0, bad, m_events);
  }
  EXPECT_TRUE(m_events.empty());
  EXPECT_TRUE(map().mines().empty());

  // A mine for a player who is not in the game is not laid.
  m_engine->toggle_mine(3, MapLoc(1, 1), m_events);
  // Accepted owners are -1 to 2 with three seats, so 3 and -2 lie just outside. The square itself
  // is valid, which leaves the owner as the only reason for refusal.
  m_engine->toggle_mine(-2, MapLoc(1, 1), m_events);
  EXPECT_EQ(map().mine_at(MapLoc(1, 1)), nullptr);
  EXPECT_TRUE(m_events.empty());
}

}  // namespace
}  // namespace enginetest
