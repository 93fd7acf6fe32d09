// The sighting scan: exploring around units, the weather table of sighting,
// spotting enemy units into hard spots, square rescans and the turn-start
// refresh of a player's spots.
#include <gtest/gtest.h>

#include <set>

#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Each test places units on a small map, calls one scan entry point itself and then reads the
// engine's spot maps or the queue it passed in. Nothing runs a turn in between, so a spot left
// over from an earlier scan stays until the next scan or refresh deals with it.
class SightingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fresh();
  }
  // Three players on a 12 x 12 map; every type scans 2 squares at every sight
  // type and explores 2 squares around itself.
  void fresh() {
    // The seat order gives the player numbers 0, 1 and 2 used throughout. The 12 x 12 size is
    // repeated in grids(), so the two must change together.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}, {SEAT_AI, "C"}}, 12, 12);
    for (const char* t : {"CI", "IN", "AR", "EN", "TR", "LC", "FI", "SA", "SB"}) ranges(t, 2);
  }
  // Call it after fresh(), which sets all the listed types back to 2.
  void ranges(const char* type, int32_t r) {
    UnitType* t = m_engine->m_unit_db.find_type(BasicId(type));
    for (int32_t& v : t->base_scan) v = r;
    // The engine-wide maximum is only ever raised here. After ranges("IN", 1) it still stands at
    // 2, so it is an upper bound for the search and not the range of any one type.
    m_engine->m_unit_db.largest_scan_range = std::max(m_engine->m_unit_db.largest_scan_range, r);
  }
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  // View grids for every player (exploration modes 1 to 3).
  void grids(int32_t mode) {
    // Call this once per fresh engine. A second call would append three more grids behind the
    // first three, and grid(p) would go on returning the old ones.
    m_config.m_rules.m_def_exp_mode = mode;
    const auto n = static_cast<std::size_t>(m_engine->m_total_players);
    // The last constructor argument is false only in mode 1. The tests below rely on the
    // difference: in mode 1 the first scan sends squares, while in mode 3 a first scan over an
    // unchanged map sends none.
    for (std::size_t p = 0; p < n; ++p)
      m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(12, 12, mode != 1));
    m_engine->m_resource_memory.resize(n);
  }
  PlayerViewGrid& grid(int32_t p) { return *m_engine->m_view_grids[static_cast<std::size_t>(p)]; }
  void map_wide_weather(int32_t kind) {
    // Selector 1 goes with a single record that has no square of its own; the per-square test uses
    // selector 2 and fills in m_loc.
    m_config.m_rules.m_def_weather_sel = 1;
    WeatherRecord r;
    r.m_current = kind;
    m_engine->m_map->replace_weather({r});
  }
  void move(EngineUnit* u, MapLoc to) { m_engine->set_unit_location(false, u, to, m_scan); }
  // The squares of every location update for the player in the queue.
  std::vector<MapLoc> updated_squares(const EventQueue& q, int32_t player) {
    // Duplicates are kept and the order of sending is preserved, so size() counts what was sent
    // rather than distinct squares. A square reported twice in one scan would make the counts
    // below fail.
    std::vector<MapLoc> out;
    for (const GameEvent* e : of_type(q, EVENT_LOCATION_UPDATE))
      if (e->m_player == player)
        for (MapLoc l : static_cast<const LocationUpdateEvent*>(e)->m_locs) out.push_back(l);
    return out;
  }
  // Adds up the maps of every level, so a test that expects 0 or 3 spots also notices a stray one
  // at a level it did not think of.
  std::size_t spot_count(int32_t p) {
    const auto i = static_cast<std::size_t>(p);
    return m_engine->m_hardspot_maps[i].size() + m_engine->m_hardspot_maps_ovflt[i].size() +
           m_engine->m_hardspot_maps_orbit[i].size() + m_engine->m_hardspot_maps_sub[i].size();
  }
};

// ---- the weather table

TEST_F(SightingTest, WeatherTableOfSighting) {
  // Per weather kind and spotter level, the target levels seen (bits by level).
  constexpr int O = 1 << 0, R = 1 << 1, A = 1 << 2, G = 1 << 3, S = 1 << 4, ALL = O | R | A | G | S;
  // Every row is symmetric: where level a sees level b, b sees a as well. A level need not see
  // itself, though: in heavy storms a ground unit does not see another ground unit.
  struct Case {
    int32_t kind;
    int seen[5];  // spotter at levels 0..4
  } cases[] = {
      {WEATHER_CLEAR, {ALL, ALL, ALL, ALL, ALL}},
      {WEATHER_FOG, {O | R | A, O | R | A, O | R | A, 0, S}},
      {WEATHER_CLOUDS, {O | R, O | R, 0, G | S, G | S}},
      {WEATHER_RAIN, {O | R, O | R, 0, G | S, G | S}},
      {WEATHER_HEAVY_STORMS, {O | R, O | R, 0, 0, S}},
      {WEATHER_SOLAR_FLARES, {0, 0, A | G | S, A | G | S, A | G | S}},
      {9, {ALL, ALL, ALL, ALL, ALL}},
  };
  // The last row passes a bare 9 and expects full sight, so a kind without a restriction of its
  // own must leave everything visible.
  for (const Case& c : cases) {
    map_wide_weather(c.kind);
    // The shift binds tighter than the mask. For heavy storms and spotter level 4 the entry is S,
    // which is 16: target 3 gives 16 >> 3 & 1 = 0 and target 4 gives 16 >> 4 & 1 = 1.
    for (int32_t spotter = 0; spotter < 5; ++spotter)
      for (int32_t target = 0; target < 5; ++target)
        EXPECT_EQ(m_engine->weather_allows_sight(spotter, target, MapLoc(3, 3)), (c.seen[spotter] >> target & 1) != 0)
            << "kind " << c.kind << " spotter " << spotter << " target " << target;
  }
  // Without weather everything is visible whatever the map holds.
  m_config.m_rules.m_def_weather_sel = 0;
  EXPECT_TRUE(m_engine->weather_allows_sight(LEVEL_GROUND, LEVEL_GROUND, MapLoc(3, 3)));
}

// Runs the heavy storm row of the table through a real scan. All targets are within the range of
// 2, so whatever is missing from a result was held back by the weather.
TEST_F(SightingTest, MapWideHeavyStormsLimitWhatEachLevelSpots) {
  // Targets of player 1 at every level next to the spotter; a re-entering one
  // on the square below.
  struct Case {
    const char* spotter;
    int32_t level;
    std::set<int32_t> spotted;  // levels of the spots player 0 ends with
  } cases[] = {
      {"IN", LEVEL_GROUND, {}},
      {"FI", LEVEL_OVERFLIGHT, {}},
      {"SB", LEVEL_SUB_GROUND, {LEVEL_SUB_GROUND}},
      {"SA", LEVEL_ORBITAL, {LEVEL_ORBITAL, LEVEL_REENTRY}},
  };
  for (const Case& c : cases) {
    // A new engine for each case, because the spots player 0 gained in one case would otherwise be
    // counted in the next.
    fresh();
    map_wide_weather(WEATHER_HEAVY_STORMS);
    const MapLoc here(5, 5), next(6, 5), below(6, 6);
    place("SA", 1, next, LEVEL_ORBITAL);
    place("FI", 1, next, LEVEL_OVERFLIGHT);
    place("IN", 1, next, LEVEL_GROUND);
    place("SB", 1, next, LEVEL_SUB_GROUND);
    // Spots are kept by square, and the five levels share four maps. The re-entering unit
    // therefore stands on another square, where its spot cannot compete with one from the stack at
    // (6, 5).
    place("SA", 1, below, LEVEL_REENTRY);
    EngineUnit* spotter = place(c.spotter, 0, here, c.level);
    m_engine->scan_after_move(spotter, m_events);

    std::set<int32_t> levels;
    // Index 0 picks the maps of player 0, the spotter's owner. Collecting levels in a set makes
    // the result independent of the order in which maps and squares are visited.
    for (const auto* maps : {&m_engine->m_hardspot_maps, &m_engine->m_hardspot_maps_ovflt,
                             &m_engine->m_hardspot_maps_orbit, &m_engine->m_hardspot_maps_sub})
      for (const auto& [key, spot] : (*maps)[0]) levels.insert(spot->m_level);
    EXPECT_EQ(levels, c.spotted) << c.spotter;
    // The flag on the spotter must follow the outcome: a scan that finds nothing leaves it false,
    // even with enemies next to it.
    EXPECT_EQ(spotter->m_spotted, !c.spotted.empty()) << c.spotter;
  }
}

// The units stand one square apart in every case and only the storm moves. A storm at either end
// of the line of sight is enough to block it, while one at (0, 11) has no effect.
TEST_F(SightingTest, PerSquareWeatherCountsAtTheTargetAndTheSpotter) {
  struct Case {
    const char* where;
    MapLoc storm;
    bool spotted;
  } cases[] = {{"elsewhere", MapLoc(0, 11), true}, {"on the target", MapLoc(6, 5), false},
               {"on the spotter", MapLoc(5, 5), false}};
  for (const Case& c : cases) {
    fresh();
    // This has to follow fresh() and come before the scan, since the selector decides whether the
    // record is read for its own square.
    m_config.m_rules.m_def_weather_sel = 2;
    WeatherRecord r;
    r.m_loc = c.storm;
    r.m_current = WEATHER_HEAVY_STORMS;
    m_engine->m_map->replace_weather({r});
    place("IN", 1, MapLoc(6, 5));
    EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
    m_engine->scan_after_move(spotter, m_events);
    EXPECT_EQ(m_engine->ground_spot_at(MapLoc(6, 5), 0) != nullptr, c.spotted) << c.where;
  }
}

// ---- spotting

TEST_F(SightingTest, SightingIdIsTheSpotsObjectIdNotTheUnits) {
  // The enemy's engine id and the spot's id are different numbers. Events to the spotting player
  // name the spot, so anything that later updates or removes the sighting has to use the spot's id
  // too.
  EngineUnit* enemy = place("AR", 1, MapLoc(4, 4));
  EngineUnit* spotter = place("IN", 0, MapLoc(3, 3));
  m_engine->scan_after_move(spotter, m_events);
  HardSpot* spot = m_engine->ground_spot_at(enemy->m_loc, 0);
  ASSERT_NE(spot, nullptr);
  auto sightings = of_type(m_events, EVENT_SIGHTING);
  ASSERT_EQ(sightings.size(), 1u);
  const auto& e = static_cast<const SightingEvent&>(*sightings[0]);
  EXPECT_EQ(e.m_unit->m_unit_id, spot->id());
  EXPECT_NE(e.m_unit->m_unit_id, enemy->id());
  EXPECT_TRUE(spotter->m_spotted);
  // Seen again: no second spot, no second sighting.
  m_engine->scan_after_move(spotter, m_events);
  // The queue was not cleared after the first scan, so a count of 1 covers both scans together.
  EXPECT_EQ(of_type(m_events, EVENT_SIGHTING).size(), 1u);
  EXPECT_EQ(spot_count(0), 1u);
}

// All three targets lie on a straight line from (5, 5): near_one at 2 squares, far_one at 3 and
// armour at 2. With a base range of 2, only the entry for the armour type can keep that one
// hidden.
TEST_F(SightingTest, OnlyUnitsInReachAreSpotted) {
  // The spotter reaches ground targets 2 squares away, and the range counts
  // per target type.
  EngineUnit* near_one = place("IN", 1, MapLoc(7, 5));
  EngineUnit* far_one = place("IN", 1, MapLoc(8, 5));
  EngineUnit* armour = place("AR", 1, MapLoc(5, 7));
  // An entry for a target type takes the place of the base range instead of adding to it. Here AR
  // is seen at 1 square only, so the armour 2 squares away stays unseen although the infantry at
  // the same distance is spotted.
  type("IN")->scan_ranges.push_back(TypeValuePair{BasicId("AR"), 1, SIGHT_GROUND});
  EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(spotter, m_events);
  EXPECT_NE(m_engine->ground_spot_at(near_one->m_loc, 0), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(far_one->m_loc, 0), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(armour->m_loc, 0), nullptr);
}

// Both spotters are one square from the target square and look at it again in every round, by
// their own scans and by the square scan. Only the first look may create a spot or a sighting, one
// for each of the two levels.
TEST_F(SightingTest, OneSpotPerLevelAndSquareWhateverTheScans) {
  const MapLoc sq(6, 6);
  place("IN", 1, sq);
  place("FI", 1, sq, LEVEL_OVERFLIGHT);
  EngineUnit* a = place("IN", 0, MapLoc(5, 5));
  EngineUnit* b = place("AR", 0, MapLoc(7, 7));
  for (int i = 0; i < 3; ++i) {
    m_engine->scan_after_move(a, m_events);
    m_engine->scan_after_move(b, m_events);
    m_engine->scan_square(sq, m_events);
  }
  EXPECT_EQ(m_engine->m_hardspot_maps[0].size(), 1u);
  EXPECT_EQ(m_engine->m_hardspot_maps_ovflt[0].size(), 1u);
  EXPECT_EQ(of_type(m_events, EVENT_SIGHTING).size(), 2u);
}

TEST_F(SightingTest, ReplacementOfTheSameTypeKeepsTheSpotAnotherTypeReplacesIt) {
  const MapLoc sq(6, 5);
  EngineUnit* first = place("IN", 1, sq);
  EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(spotter, m_events);
  // The id is copied out because the spot itself is replaced later in the test, and a pointer to
  // it could not be used after that.
  const int32_t spot_id = m_engine->ground_spot_at(sq, 0)->id();

  // Removing the unit leaves player 0's spot in place. The next scan has to reconcile the old spot
  // with whatever stands on the square now.
  m_engine->unregister_unit(first);
  EngineUnit* second = place("IN", 1, sq);
  // Clearing here limits the check for lost sightings to the scan of the replacement.
  m_events.clear();
  m_engine->scan_after_move(spotter, m_events);
  ASSERT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0)->id(), spot_id);
  // The spot keeps its own id but now points at the new unit, so the player sees no change while
  // the engine follows the right unit.
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0)->m_unit_id, second->id());
  EXPECT_TRUE(of_type(m_events, EVENT_SIGHTING_LOST).empty());

  m_engine->unregister_unit(second);
  EngineUnit* third = place("AR", 1, sq);
  m_events.clear();
  m_engine->scan_after_move(spotter, m_events);
  ASSERT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  EXPECT_NE(m_engine->ground_spot_at(sq, 0)->id(), spot_id);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0)->m_unit_id, third->id());
  std::vector<int32_t> order;
  // The scan also queues location updates, so other event types are left out before the order is
  // compared. The loss has to come first: both sightings concern the same square and level, and a
  // receiver must drop the old one before it adds the new.
  for (const auto& e : m_events.m_events)
    if (e->m_event_type == EVENT_SIGHTING || e->m_event_type == EVENT_SIGHTING_LOST) order.push_back(e->m_event_type);
  EXPECT_EQ(order, (std::vector<int32_t>{EVENT_SIGHTING_LOST, EVENT_SIGHTING}));
}

// Once the square holds a unit of the scanning player, a leftover enemy spot there would
// contradict what the player owns. The scan has to delete it and must not put a spot of the
// player's own unit in its place.
TEST_F(SightingTest, ASpotOfTheScannersOwnUnitIsRemoved) {
  const MapLoc sq(6, 5);
  EngineUnit* enemy = place("IN", 1, sq);
  EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(spotter, m_events);
  ASSERT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  m_engine->unregister_unit(enemy);
  place("IN", 0, sq);
  m_engine->scan_after_move(spotter, m_events);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 0), nullptr);
}

TEST_F(SightingTest, UnitInAHostWithoutScanWhileLoadedNeitherExploresNorSpots) {
  place("IN", 1, MapLoc(6, 5));
  EngineUnit* ship = place("TR", 2, MapLoc(5, 5));
  EngineUnit* cargo = place_in("IN", ship);
  // The ship belongs to player 2 and the cargo is handed to player 0, so the scan works for the
  // cargo's owner. An enemy is one square away, which leaves the host as the only obstacle.
  cargo->m_owner = 0;
  m_engine->scan_after_move(cargo, m_events);
  EXPECT_TRUE(m_events.empty());
  EXPECT_EQ(spot_count(0), 0u);

  // The permission belongs to the host's type and is read at each scan. The same two units now
  // explore and spot without being moved or unloaded.
  type("TR")->scan_while_loaded = true;
  m_engine->scan_after_move(cargo, m_events);
  EXPECT_FALSE(updated_squares(m_events, 0).empty());
  EXPECT_NE(m_engine->ground_spot_at(MapLoc(6, 5), 0), nullptr);
}

TEST_F(SightingTest, SpotterOutsideItsOwnLevelExploresNothing) {
  struct Case {
    const char* type;
    int32_t level;
    bool explores;
  } cases[] = {{"SA", LEVEL_GROUND, false}, {"SA", LEVEL_ORBITAL, true}, {"SB", LEVEL_GROUND, false},
               {"SB", LEVEL_OVERFLIGHT, false}, {"SB", LEVEL_SUB_GROUND, true}, {"IN", LEVEL_GROUND, true}};
  for (const Case& c : cases) {
    fresh();
    // Fresh grids are needed for each case. Squares explored by SA in orbit would otherwise
    // already be marked when SB looks from below ground, and that case would send nothing.
    grids(1);
    EventQueue q;
    // The same queue serves as both sinks, so output on either of them counts as exploring.
    m_engine->explore_around(BasicId(c.type), c.level, 0, MapLoc(2, 2), q, q);
    EXPECT_EQ(!q.empty(), c.explores) << c.type << " at level " << c.level;
  }
}

// ---- exploring squares

TEST_F(SightingTest, UnexploredSquaresAreSentOnceAndMarked) {
  // Mode 1 starts with nothing explored, which makes the first scan report every square it reaches
  // and the second one none.
  grids(1);
  ranges("IN", 1);
  EngineUnit* u = place("IN", 0, MapLoc(0, 0));
  m_engine->scan_after_move(u, m_events);
  // Off the edge of a non-wrapping map nothing is sent: 2 x 2 squares remain.
  auto squares = updated_squares(m_events, 0);
  // Range 1 around (0, 0) covers x and y from -1 to 1. The five squares with a negative coordinate
  // drop out and leave 9 - 5 = 4.
  EXPECT_EQ(squares.size(), 4u);
  EXPECT_TRUE(grid(0).is_explored(MapLoc(1, 1)));
  EXPECT_FALSE(grid(0).is_explored(MapLoc(2, 2)));
  m_events.clear();
  m_engine->scan_after_move(u, m_events);
  EXPECT_TRUE(updated_squares(m_events, 0).empty());
}

TEST_F(SightingTest, ExploredUnchangedSquaresAddNothingButChangesAreSent) {
  grids(3);
  ranges("IN", 1);
  EngineUnit* u = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(u, m_events);
  EXPECT_TRUE(of_type(m_events, EVENT_LOCATION_UPDATE).empty());

  // The map is changed behind the grid's back. The scan finds the changes by comparing the map
  // with what the grid remembers, and it reports only the squares that differ.
  m_engine->m_map->set_road(MapLoc(6, 6));
  m_engine->m_map->set_resource(5, MapLoc(4, 4));
  m_engine->scan_after_move(u, m_events);
  auto updates = of_type(m_events, EVENT_LOCATION_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  const auto& e = static_cast<const LocationUpdateEvent&>(*updates[0]);
  // With centre (5, 5) and range 1, (6, 6) is the last square of the first row, y = 6, and (4, 4)
  // the first square of the last row, y = 4. That is why the road comes before the resource.
  ASSERT_EQ(e.size(), 2u);
  // Rows are scanned from +radius down, columns from -radius up.
  EXPECT_EQ(e.m_locs[0], MapLoc(6, 6));
  EXPECT_TRUE(e.m_road[0]);
  EXPECT_EQ(e.m_locs[1], MapLoc(4, 4));
  EXPECT_EQ(e.m_resource[1], 5);
  EXPECT_TRUE(grid(0).test(MapLoc(6, 6), VIEW_ROAD_KNOWN));
  EXPECT_TRUE(grid(0).test(MapLoc(4, 4), VIEW_RESOURCE_KNOWN));
  // The grid holds only a flag that the resource is known; its value is stored apart, by square
  // key. A scan that reports a resource has to write both.
  EXPECT_EQ(m_engine->m_resource_memory[0].at(MapLoc(4, 4).key()), 5);
  m_events.clear();
  m_engine->scan_after_move(u, m_events);
  EXPECT_TRUE(of_type(m_events, EVENT_LOCATION_UPDATE).empty());
}

TEST_F(SightingTest, ScanMinesClearsARemovedMineOthersLeaveTheMemory) {
  for (bool scans_mines : {false, true}) {
    fresh();
    grids(3);
    // Narrowed after fresh(), which would put the range back to 2 and make the count below 25
    // instead of 9.
    ranges("EN", 1);
    type("EN")->scans_mines = scans_mines;
    const MapLoc sq(5, 6);
    // Sets only the player's memory and puts no mine on the map, so the memory is out of date from
    // the start.
    grid(0).set(sq, VIEW_MINE_KNOWN);  // remembered; the mine is gone
    EngineUnit* u = place("EN", 0, MapLoc(5, 5));
    m_engine->scan_after_move(u, m_events);
    EXPECT_EQ(grid(0).test(sq, VIEW_MINE_KNOWN), !scans_mines) << scans_mines;
    auto squares = updated_squares(m_events, 0);
    // A mine scanner reports every square it looks at.
    EXPECT_EQ(squares.size(), scans_mines ? 9u : 0u);
  }
}

// The infantry is given no mine scanning here, so the knowledge must come from owning the mine.
// The mine is the only news, which makes one square in the update and not nine.
TEST_F(SightingTest, OwnMineIsAlwaysKnown) {
  grids(3);
  ranges("IN", 1);
  const MapLoc sq(5, 6);
  m_engine->m_map->put_mine(std::make_unique<MapMine>(0, sq.key(), 2), sq);
  EngineUnit* u = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(u, m_events);
  auto updates = of_type(m_events, EVENT_LOCATION_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  const auto& e = static_cast<const LocationUpdateEvent&>(*updates[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e.m_mine_known[0]);
  EXPECT_TRUE(e.m_mine[0]);
  EXPECT_TRUE(grid(0).test(sq, VIEW_MINE_KNOWN));
}

TEST_F(SightingTest, ModeFourHasNoGridsAndSendsEveryScannedSquare) {
  m_config.m_rules.m_def_exp_mode = 4;
  // grids() is not called on purpose: mode 4 has to work with an empty grid vector, so any code
  // that indexes it must check first.
  ASSERT_TRUE(m_engine->m_view_grids.empty());
  ranges("IN", 1);
  EngineUnit* u = place("IN", 0, MapLoc(5, 5));
  m_engine->scan_after_move(u, m_events);
  EXPECT_EQ(updated_squares(m_events, 0).size(), 9u);
  m_events.clear();
  m_engine->scan_after_move(u, m_events);
  // Without a grid nothing records what was sent, so the second scan repeats all nine squares.
  EXPECT_EQ(updated_squares(m_events, 0).size(), 9u);
  // Every square operation that would look at a grid finds none and goes on.
  LocationUpdateEvent e(0);
  EXPECT_TRUE(m_engine->update_square_view(BasicId("IN"), LEVEL_GROUND, 2, MapLoc(0, 0), e));
  // These two calls have no expectation of their own; what counts is that they run to the end
  // although there is no grid to look at.
  m_engine->scan_from(BasicId("IN"), LEVEL_GROUND, 0, MapLoc(1, 1), m_events);
  m_engine->refresh_player_spots(0, m_events, m_events);
}

TEST_F(SightingTest, ModeFourSquareScanMirrorsTheSquare) {
  m_config.m_rules.m_def_exp_mode = 4;
  const MapLoc sq(9, 9);
  place("IN", 1, sq);
  // In this mode the square scan gives a spot to every player but the unit's owner, whatever the
  // distance.
  m_engine->scan_square(sq, m_events);
  // No unit of player 0 or 2 is anywhere near; the mirror sees it all the same.
  EXPECT_NE(m_engine->ground_spot_at(sq, 0), nullptr);
  EXPECT_NE(m_engine->ground_spot_at(sq, 2), nullptr);
  EXPECT_EQ(m_engine->ground_spot_at(sq, 1), nullptr);
}

TEST_F(SightingTest, ExplorationIsCopiedToExplorePartnersOnTheSecondSink) {
  // Both the setting and a relation matrix that tracks this kind of treaty are needed before
  // add_treaty() can have an effect.
  m_config.m_def_ally_explore = true;
  m_engine->m_relations = std::make_unique<RelationMatrix>(false, true, false, false, false, false, false);
  m_engine->m_relations->add_treaty(0, 2, TREATY_EXPLORE);
  ranges("IN", 1);
  EngineUnit* u = place("IN", 0, MapLoc(5, 5));
  EventQueue own, partners;
  // The form with two sinks keeps what the scanning player learns apart from what partners
  // receive. Player 1 has no treaty with player 0 and must appear in neither.
  m_engine->scan_after_move(u, own, partners);
  EXPECT_EQ(updated_squares(own, 0).size(), 9u);
  EXPECT_TRUE(updated_squares(own, 2).empty());
  EXPECT_EQ(updated_squares(partners, 2).size(), 9u);
  EXPECT_TRUE(updated_squares(partners, 1).empty());
}

// ---- square rescans

TEST_F(SightingTest, SquareScanLetsEveryUnitInReachLookAgain) {
  EngineUnit* watcher = place("IN", 0, MapLoc(3, 3));
  EngineUnit* enemy = place("IN", 1, MapLoc(9, 9));
  // The enemy comes from (9, 9), out of the watcher's reach, to a square next to it. The watcher
  // itself does not move, so only the rescan of that square can make it look.
  move(enemy, MapLoc(4, 4));
  m_engine->scan_square(MapLoc(4, 4), m_events);
  EXPECT_NE(m_engine->ground_spot_at(MapLoc(4, 4), 0), nullptr);
  EXPECT_TRUE(watcher->m_spotted);
  // The enemy's owner spots the watcher from its side of the same rescan.
  m_engine->scan_square(MapLoc(3, 3), m_events);
  EXPECT_NE(m_engine->ground_spot_at(MapLoc(3, 3), 1), nullptr);
  // The rescan sends square news only to the owner of the unit that looked.
  for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE)) EXPECT_NE(e->m_player, 2);
}

TEST_F(SightingTest, SquaresOffTheMapAreRefusedBeforeAnyMapWork) {
  EngineUnit* u = place("IN", 0, MapLoc(5, 5));
  // Column 200 lies outside the 12 columns of the map. Each entry point below has to refuse it by
  // itself, because they are called directly and nothing checks the square before them.
  const MapLoc off(200, 3);
  m_engine->scan_square(off, m_events);
  m_engine->scan_square(kNoLoc, m_events);
  // Both orders are tried, since a bad square can be the start or the end of the move.
  m_engine->rescan_by_category(LOC_GROUND, u->m_loc, off, m_events);
  m_engine->rescan_by_category(LOC_GROUND, off, u->m_loc, m_events);
  m_engine->scan_from(BasicId("IN"), LEVEL_GROUND, 0, off, m_events);
  m_engine->explore_around(BasicId("IN"), LEVEL_GROUND, 0, off, m_events, m_events);
  EXPECT_FALSE(m_engine->sightings_at(BasicId("IN"), LEVEL_GROUND, u->m_loc, 0, off, m_events, m_events));
  LocationUpdateEvent e(0);
  EXPECT_FALSE(m_engine->update_square_view(BasicId("IN"), LEVEL_GROUND, 0, off, e));
  // Here the square is good and the player number 9 is not: only 0 to 2 exist, so the check must
  // cover both arguments.
  EXPECT_FALSE(m_engine->update_square_view(BasicId("IN"), LEVEL_GROUND, 9, MapLoc(1, 1), e));
  EXPECT_TRUE(m_events.empty());
}

TEST_F(SightingTest, ScanFromASquareUsesTheGivenTypeAndLevel) {
  place("SA", 1, MapLoc(6, 6), LEVEL_ORBITAL);
  // An infantry type cannot see into orbit from the ground; the satellite
  // type at orbital level can.
  type("IN")->base_scan[SIGHT_ORBITAL] = 0;
  // Player 0 has no unit on the map at all; type, level and square come from the arguments alone.
  // The target is one square away in both calls, so the different results come from the type and
  // level.
  m_engine->scan_from(BasicId("IN"), LEVEL_GROUND, 0, MapLoc(6, 7), m_events);
  EXPECT_EQ(m_engine->orbit_spot_at(MapLoc(6, 6), 0), nullptr);
  m_engine->scan_from(BasicId("SA"), LEVEL_ORBITAL, 0, MapLoc(6, 7), m_events);
  EXPECT_NE(m_engine->orbit_spot_at(MapLoc(6, 6), 0), nullptr);
}

// ---- the turn-start refresh and the unit's own spots

TEST_F(SightingTest, TurnStartRefreshKeepsLastKnownRemovesGoneRenewsSeen) {
  const MapLoc seen(5, 6), gone(6, 5), left(9, 9);
  EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
  EngineUnit* stays = place("IN", 1, seen);
  EngineUnit* vanishes = place("IN", 1, gone);
  EngineUnit* far_watch = place("IN", 0, MapLoc(10, 10));
  EngineUnit* out_of_reach = place("IN", 1, left);
  m_engine->scan_after_move(spotter, m_events);
  m_engine->scan_after_move(far_watch, m_events);
  // The first watcher accounts for the spots at (5, 6) and (6, 5). The unit at (9, 9) is 4 squares
  // from it and is spotted by far_watch alone.
  ASSERT_EQ(spot_count(0), 3u);

  // Creates the cases to tell apart: at (6, 5) the watcher sees an empty square, and at (9, 9) the
  // unit still stands but nobody of player 0 can look there any more.
  m_engine->unregister_unit(vanishes);
  m_engine->unregister_unit(far_watch);
  (void)out_of_reach;
  m_engine->refresh_player_spots(0, m_events, m_events);
  ASSERT_NE(m_engine->ground_spot_at(seen, 0), nullptr);
  EXPECT_TRUE(m_engine->ground_spot_at(seen, 0)->m_current);
  EXPECT_EQ(m_engine->ground_spot_at(gone, 0), nullptr);
  ASSERT_NE(m_engine->ground_spot_at(left, 0), nullptr);
  EXPECT_FALSE(m_engine->ground_spot_at(left, 0)->m_current);
  // Being seen follows the spot's current state and not its mere presence: the unit at (9, 9)
  // still has a spot but does not count as seen.
  EXPECT_TRUE(m_engine->player_sees_unit(*stays, 0));
  EXPECT_FALSE(m_engine->player_sees_unit(*out_of_reach, 0));
}

TEST_F(SightingTest, TurnStartRefreshPassesOnIntoThePartnersSink) {
  // What the refresh passes on to a spotting partner must not land in the
  // refreshing player's own queue (its turn report).
  m_config.m_def_ally_spot = true;
  m_engine->m_relations = std::make_unique<RelationMatrix>(true, false, false, false, false, false, false);
  m_engine->m_relations->add_treaty(0, 1, TREATY_SPOT);
  EngineUnit* enemy = place("IN", 2, MapLoc(6, 5));
  EngineUnit* spotter = place("IN", 0, MapLoc(5, 5));
  // Player 0 gets its spot beforehand, so that the refresh meets a known unit. Player 1 has none
  // yet, which is why the same refresh yields an update for one and a first sighting for the
  // other.
  m_engine->make_hard_spot(enemy, 0, false, m_events, false);
  // A change after the spot was made gives the refresh something to report to player 0.
  enemy->m_dug_in = true;
  EventQueue report, others;
  m_engine->refresh_player_spots(0, report, others);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report.m_events[0]->m_event_type, EVENT_UNIT_UPDATE);
  EXPECT_EQ(report.m_events[0]->m_player, 0);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others.m_events[0]->m_event_type, EVENT_SIGHTING);
  EXPECT_EQ(others.m_events[0]->m_player, 1);
  ASSERT_NE(m_engine->ground_spot_at(enemy->m_loc, 1), nullptr);
  EXPECT_TRUE(m_engine->ground_spot_at(enemy->m_loc, 1)->m_dug_in);
  (void)spotter;
}

TEST_F(SightingTest, InSightQueriesAndClearing) {
  EngineUnit* enemy = place("IN", 1, MapLoc(6, 5));
  place("IN", 0, MapLoc(5, 5));
  place("IN", 2, MapLoc(7, 5));
  m_engine->scan_player_units(0, m_events);
  m_engine->scan_player_units(2, m_events);
  EXPECT_TRUE(m_engine->player_sees_unit(*enemy, 0));
  EXPECT_TRUE(m_engine->player_sees_unit(*enemy, 1));   // its owner
  // With -1 the query answers true without any spot, so callers can pass it where no particular
  // player is meant.
  EXPECT_TRUE(m_engine->player_sees_unit(*enemy, -1));
  EXPECT_NE(m_engine->find_in_sight_spot(2, *enemy), nullptr);
  // Clears the in-sight state for all players at once, here 0 and 2, and leaves the spots in the
  // maps.
  m_engine->clear_in_sight(*enemy);
  EXPECT_FALSE(m_engine->player_sees_unit(*enemy, 0));
  EXPECT_EQ(m_engine->find_in_sight_spot(2, *enemy), nullptr);
  // The spots stay as last-known positions.
  EXPECT_NE(m_engine->ground_spot_at(MapLoc(6, 5), 0), nullptr);
}

TEST_F(SightingTest, DeadUnitsSpotsGoWithADeathReport) {
  EngineUnit* enemy = place("IN", 1, MapLoc(6, 5));
  place("IN", 0, MapLoc(5, 5));
  m_engine->scan_player_units(0, m_events);
  // Saved now because the spot is gone by the time the event is checked, and the event names the
  // spot's id rather than the unit's.
  const int32_t spot_id = m_engine->ground_spot_at(MapLoc(6, 5), 0)->id();
  m_events.clear();
  m_engine->spots_of_dead_unit(enemy, 2, 0, "Killer", m_events);
  EXPECT_EQ(m_engine->ground_spot_at(MapLoc(6, 5), 0), nullptr);
  auto deaths = of_type(m_events, EVENT_SIGHTING_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  const auto& d = static_cast<const SightingDeathEvent&>(*deaths[0]);
  EXPECT_EQ(d.m_sighting_id, spot_id);
  EXPECT_EQ(d.m_player, 0);
  EXPECT_EQ(d.m_reason, 2);
  EXPECT_STREQ(d.m_actor_name.get(), "Killer");
}

TEST_F(SightingTest, RefreshOfSpotsAfterTheUnitChanged) {
  m_config.m_rules.m_def_sight_rule = 3;
  EngineUnit* enemy = place("IN", 1, MapLoc(6, 5));
  place("IN", 0, MapLoc(5, 5));
  m_engine->scan_player_units(0, m_events);
  m_events.clear();
  enemy->m_name = "New name";
  // No new scan takes place: the spots that already exist pass the changed name on, under the
  // spot's id.
  m_engine->refresh_spots_of(enemy, m_events);
  auto updates = of_type(m_events, EVENT_UNIT_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  const auto& u = static_cast<const UnitUpdateEvent&>(*updates[0]);
  EXPECT_EQ(u.m_unit_id, m_engine->ground_spot_at(MapLoc(6, 5), 0)->id());
  EXPECT_STREQ(u.m_name.get(), "New name");
}

TEST_F(SightingTest, RespotShowsTheUnitUnlessItsHostIsShownThere) {
  EngineUnit* ship = place("TR", 1, MapLoc(8, 2));
  EngineUnit* cargo = place_in("IN", ship);
  m_engine->make_hard_spot(ship, 0, false, m_events, false);
  // The cargo shares the host's square and level, where there is room for one spot only. Showing
  // the cargo would push out the ship's spot.
  m_engine->respot_unit(cargo, 0, m_events);
  EXPECT_EQ(m_engine->ground_spot_at(MapLoc(8, 2), 0)->m_unit_id, ship->id());

  EngineUnit* lone = place("IN", 1, MapLoc(2, 9));
  // Player -1 owns no spot maps, so the call must do nothing.
  m_engine->respot_unit(lone, -1, m_events);
  EXPECT_EQ(m_engine->ground_spot_at(MapLoc(2, 9), 0), nullptr);
  m_engine->respot_unit(lone, 0, m_events);
  ASSERT_NE(m_engine->ground_spot_at(MapLoc(2, 9), 0), nullptr);
  EXPECT_TRUE(m_engine->ground_spot_at(MapLoc(2, 9), 0)->m_current);
}

TEST_F(SightingTest, SightTypesByClassAndLevel) {
  // A re-entering satellite counts as 1, the same as an aircraft in flight, and a landed unit of
  // either class counts as 0 like any ground unit.
  struct Case {
    const char* type;
    int32_t level;
    bool landed;
    int32_t sight;
  } cases[] = {{"IN", LEVEL_GROUND, false, 0},   {"FI", LEVEL_OVERFLIGHT, false, 1}, {"FI", LEVEL_GROUND, true, 0},
               {"SA", LEVEL_ORBITAL, false, 2},  {"SA", LEVEL_REENTRY, false, 1},    {"SA", LEVEL_GROUND, true, 0},
               {"SB", LEVEL_SUB_GROUND, false, 3}, {"SB", LEVEL_GROUND, false, 0}};
  for (const Case& c : cases) {
    EngineUnit* u = place(c.type, 1, MapLoc(1, 1), c.level);
    // Has to be set before the spot is built, because the spot is made from the unit's state and
    // both functions must give the same answer.
    u->m_landed = c.landed;
    EXPECT_EQ(m_engine->sight_type(*u), c.sight) << c.type << " at " << c.level;
    HardSpot spot(*u, 0, 0, m_engine->m_unit_db);
    EXPECT_EQ(m_engine->spot_sight_type(spot), c.sight) << c.type << " spot at " << c.level;
    m_engine->unregister_unit(u);
  }
}

}  // namespace
}  // namespace enginetest
