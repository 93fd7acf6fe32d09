/*
 * Checks the engine's weather simulation from its weighted transition table, through placing,
 * drifting and ageing weather systems, to the records on the map and the odds and forecasts made
 * from it. Tests choose a mode through the rules, build an engine, then either call one step
 * directly or play whole turns. Exact results rest on the shared main random generator: a test
 * seeds it, copies it, and replays the expected draws on the copy, so the number and order of
 * draws in the engine are part of what is checked. The weather intensity is also shared outside
 * the engine, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/weather_tables.h"
#include "settings/mt_random.h"
#include "support/engine_fixture.h"

using namespace enginetest;

namespace {

using Weights = std::map<int32_t, int32_t>;

// Takes the two kinds in the order the tests compare them: current is the kind of the painted
// cell, system_kind the kind of the transition that was in force for the step. The two can differ,
// as in a live cell of kind 4 under a transition of kind 1.
WeatherRecord record(MapLoc loc, int32_t heading, int32_t current, int32_t system_kind) {
  WeatherRecord r;
  r.m_loc = loc;
  r.m_heading = heading;
  r.m_current = current;
  r.m_forecast = system_kind;
  return r;
}

// The first seed whose draws fit; the generator keeps its seeded flag.
uint32_t find_seed(const std::function<bool(MersenneTwister&)>& fits) {
  // Seeds are tried in ascending order, so a given predicate gives the same seed on every run. The
  // predicate must make its draws in the same order as the code under test, or the seed found will
  // not steer that code to the wanted branch.
  for (uint32_t s = 1; s < 200000; ++s) {
    // Works on a copy, so the search draws nothing from the main generator. The caller still has
    // to pass the result to mt_seed.
    MersenneTwister g = mt_main_instance();
    g.seed(s);
    if (fits(g)) return s;
  }
  // ADD_FAILURE marks the test as failed without stopping it, so the caller goes on with seed 0
  // and may report further mismatches that only follow from this one.
  ADD_FAILURE() << "no seed fits";
  return 0;
}

// Fixture that adds weather setup to the engine fixture. Calling make_weather_engine again inside
// one test replaces the engine, which the looped cases use to start from an unbuilt table and no
// systems.
class WeatherTest : public EngineFixture {
 protected:
  // The intensity is reached through free functions and outlives the engine, so a test that sets
  // 25 would otherwise scale weights in the next test.
  void TearDown() override {
    reset_weather_intensity();
    EngineFixture::TearDown();
  }

  // The rules are filled in before make_engine so that the new engine starts with them. sel picks
  // the mode: 0 is no weather, 1 one map-wide system, 2 separate systems spread over the map. An
  // intensity of 50 leaves the table weights unscaled.
  void make_weather_engine(int32_t sel, int width, int height, int32_t radius = 3, int32_t intensity = 50) {
    m_config.m_rules.m_def_weather_sel = sel;
    m_config.m_rules.m_def_weather_radius = radius;
    m_config.m_rules.m_def_weather_intensity = intensity;
    make_engine({SeatSpec{}, SeatSpec{}}, width, height);
  }

  // Swaps in an all-plains map that wraps on both axes or on neither. Systems are placed according
  // to the map's size, so call this before start_weather if they are to fit the new map.
  void use_map(int width, int height, bool wrap) {
    auto map = std::make_unique<GameMap>(width, height, wrap, wrap);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
    m_engine->set_map(std::move(map));
  }

  // Reads back what the map holds after it has taken a list in, so squares named twice in that
  // list appear once here.
  std::vector<WeatherRecord> map_weather() const {
    std::vector<WeatherRecord> out;
    m_engine->m_map->export_weather(out);
    return out;
  }

  // Every turn's map weather in contact, after the weather started.
  std::vector<std::vector<WeatherRecord>> play_turns(int turns) {
    // In contact, advance_weather puts the turn straight on the map, which is what lets
    // map_weather read each turn's result right after the call.
    m_engine->m_in_contact = true;
    m_engine->start_weather();
    std::vector<std::vector<WeatherRecord>> all;
    for (int t = 1; t <= turns; ++t) {
      m_engine->m_turn = t;
      // Keeps the window from m_turn up to but excluding m_next_turn at exactly one turn.
      m_engine->m_next_turn = t + 1;
      EXPECT_TRUE(m_engine->advance_weather());
      all.push_back(map_weather());
    }
    return all;
  }

  // Returns a reference into the engine's table, so take a copy if the value must be compared
  // after the table or the engine changes.
  const Weights& next_of(int32_t kind) { return m_engine->m_weather_kinds.at(kind)->m_next_weights; }
  const Weights& cells_of(int32_t kind) { return m_engine->m_weather_kinds.at(kind)->m_cell_weights; }
};

// ---- the transition table

TEST_F(WeatherTest, IntensityScalesEveryWeightButKindZerosAsTheTableIsBuilt) {
  // One intensity setting with the factor it is held to (1 to 99) and the resulting weights of
  // kinds 0 and 5. The expected weights are weight * factor / 50 rounded down, with entries for
  // kind 0 left alone: at factor 99 a weight of 4 gives 396 / 50 = 7, and 10 gives 990 / 50 = 19.
  struct Case {
    int32_t setting;
    int32_t factor;
    Weights next0, cell0, next5, cell5;
  };
  const Case cases[] = {
      {50, 50, {{0, 20}, {1, 2}, {2, 4}, {5, 1}}, {{0, 96}, {1, 2}, {2, 2}, {5, 1}}, {{0, 10}, {5, 10}},
       {{0, 50}, {5, 50}}},
      // Halved; a weight of 1 becomes 0 and stays an entry.
      {25, 25, {{0, 20}, {1, 1}, {2, 2}, {5, 0}}, {{0, 96}, {1, 1}, {2, 1}, {5, 0}}, {{0, 10}, {5, 5}},
       {{0, 50}, {5, 25}}},
      {0, 1, {{0, 20}, {1, 0}, {2, 0}, {5, 0}}, {{0, 96}, {1, 0}, {2, 0}, {5, 0}}, {{0, 10}, {5, 0}},
       {{0, 50}, {5, 1}}},
      {-7, 1, {{0, 20}, {1, 0}, {2, 0}, {5, 0}}, {{0, 96}, {1, 0}, {2, 0}, {5, 0}}, {{0, 10}, {5, 0}},
       {{0, 50}, {5, 1}}},
      {150, 99, {{0, 20}, {1, 3}, {2, 7}, {5, 1}}, {{0, 96}, {1, 3}, {2, 3}, {5, 1}}, {{0, 10}, {5, 19}},
       {{0, 50}, {5, 99}}},
      {100, 99, {{0, 20}, {1, 3}, {2, 7}, {5, 1}}, {{0, 96}, {1, 3}, {2, 3}, {5, 1}}, {{0, 10}, {5, 19}},
       {{0, 50}, {5, 99}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // A new engine is needed for each case because the table is built only once per engine.
    make_weather_engine(1, 10, 10, 3, c.setting);
    m_engine->init_weather_table();
    EXPECT_EQ(weather_intensity(), c.factor);
    ASSERT_EQ(m_engine->m_weather_kinds.size(), 6u);  // the end mark is not loaded
    EXPECT_EQ(next_of(0), c.next0);
    EXPECT_EQ(cells_of(0), c.cell0);
    EXPECT_EQ(next_of(5), c.next5);
    EXPECT_EQ(cells_of(5), c.cell5);
  }
}

TEST_F(WeatherTest, TableAtIntensityFiftyIsTheBuiltInTable) {
  make_weather_engine(2, 10, 10);
  m_engine->init_weather_table();
  for (const WeatherTableRow* row = kWeatherTable; row->m_kind != WEATHER_NO_KIND; ++row) {
    SCOPED_TRACE(row->m_kind);
    Weights next, cell;
    // Zero weights get no entry when the table is built, so the expected maps leave them out too.
    // That differs from a weight scaled down to 0, which keeps its entry.
    for (int j = 0; j < 6; ++j) {
      if (row->m_next[j]) next[j] = row->m_next[j];
      if (row->m_cell[j]) cell[j] = row->m_cell[j];
    }
    EXPECT_EQ(m_engine->m_weather_kinds.at(row->m_kind)->m_kind, row->m_kind);
    EXPECT_EQ(next_of(row->m_kind), next);
    EXPECT_EQ(cells_of(row->m_kind), cell);
  }
}

TEST_F(WeatherTest, TableIsBuiltOnceAndKeepsItsIntensity) {
  make_weather_engine(1, 10, 10, 3, 25);
  m_engine->init_weather_table();
  // A copy, not a reference: comparing a reference to the same map with itself would pass even if
  // the second call had rebuilt the table.
  const Weights before = next_of(0);
  m_config.m_rules.m_def_weather_intensity = 90;
  m_engine->init_weather_table();
  EXPECT_EQ(weather_intensity(), 25);
  EXPECT_EQ(next_of(0), before);
}

TEST_F(WeatherTest, AddingWeightsSkipsZerosAndScalesByKind) {
  // Sets the factor directly, without an engine or a table, so the weights below are halved.
  set_weather_intensity(25);
  WeatherTransition t(3);
  t.add_next_weight(3, 0);
  t.add_cell_weight(3, 0);
  EXPECT_TRUE(t.m_next_weights.empty());
  EXPECT_TRUE(t.m_cell_weights.empty());
  t.add_next_weight(6, 10);  // kind 6 keeps its next-kind weight ...
  t.add_cell_weight(6, 10);  // ... but not its cell weight
  t.add_next_weight(4, 10);
  t.add_next_weight(4, 8);  // a later weight replaces the entry
  // Kind 4 ends at 8 * 25 / 50 = 4: the second weight is scaled by itself and replaces the 5 from
  // the first call instead of adding to it.
  EXPECT_EQ(t.m_next_weights, (Weights{{4, 4}, {6, 10}}));
  EXPECT_EQ(t.m_cell_weights, (Weights{{6, 5}}));
}

// ---- the weighted pick

TEST_F(WeatherTest, PickAnswersTheFirstKindWhoseRunningSumReachesR) {
  const Weights w{{0, 20}, {1, 2}};
  // The running sums are 20 and 22. An r of 20 still reaches kind 0's sum, while 21 and 22 reach
  // only kind 1's.
  const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {20, 0}, {21, 1}, {22, 1}};
  for (const auto& [r, kind] : cases) EXPECT_EQ(weighted_pick(w, r), kind) << "r = " << r;

  // Over every r of mt_random (S + 1) the lowest kind gets one extra chance.
  std::map<int32_t, int> counts;
  // The weights add up to 22, so r takes 23 values: 0 to 20 give kind 0 and the last two give kind
  // 1.
  for (uint32_t r = 0; r <= 22; ++r) ++counts[weighted_pick(w, r)];
  EXPECT_EQ(counts, (std::map<int32_t, int>{{0, 21}, {1, 2}}));

  // With no entries there is no sum to reach, so the answer is the no-kind mark. Entries whose
  // weights are all 0 are different: the first one's sum of 0 already reaches r = 0.
  EXPECT_EQ(weighted_pick({}, 0), WEATHER_NO_KIND);
  EXPECT_EQ(weighted_pick({{3, 0}, {4, 0}}, 0), 3);  // all weights scaled to 0
}

TEST_F(WeatherTest, PickDrawsOnceFromTheMainGeneratorOverSumPlusOne) {
  make_weather_engine(1, 10, 10);
  WeatherTransition t(0);
  t.m_next_weights = {{0, 1}, {1, 1}, {2, 1}};  // r 0, 1: kind 0; 2: kind 1; 3: kind 2
  t.m_cell_weights = {{1, 2}, {3, 3}, {4, 0}};
  mt_seed(99);
  // The copy is taken after seeding, so both generators stand at the same point and give the same
  // numbers as long as they are asked for the same draws.
  MersenneTwister expect = mt_main_instance();
  std::set<int32_t> seen;
  for (int i = 0; i < 50; ++i) {
    const int32_t next = t.pick_next_kind();
    seen.insert(next);
    // The next-kind weights add up to 3 and the cell weights to 5, hence the bounds 4 and 6. The
    // two picks alternate on one stream, so an extra or missing draw in either would put all later
    // rounds out of step.
    EXPECT_EQ(next, weighted_pick(t.m_next_weights, expect.random(4)));
    EXPECT_EQ(t.pick_cell_kind(), weighted_pick(t.m_cell_weights, expect.random(6)));
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(mt_next(), expect.next());  // nothing else drawn
  EXPECT_EQ(WeatherTransition(2).pick_next_kind(), WEATHER_NO_KIND);
}

TEST_F(WeatherTest, NextKindPercentagesAreSharesOfTheNextKindWeights) {
  make_weather_engine(1, 10, 10);
  m_engine->init_weather_table();
  Weights percent;
  m_engine->m_weather_kinds.at(0)->next_kind_percentages(percent);
  // The weights 20, 2, 4 and 1 add up to 27 and each share is rounded down: 2000 / 27 = 74, 200 /
  // 27 = 7, 400 / 27 = 14, 100 / 27 = 3. The shares therefore need not add up to 100; here they
  // give 98.
  EXPECT_EQ(percent, (Weights{{0, 74}, {1, 7}, {2, 14}, {5, 3}}));

  WeatherTransition zeros(4);
  zeros.m_next_weights = {{1, 0}, {2, 0}};
  // The odd entry shows that the output map is left as it was when the sum is zero, whether from
  // zero weights or from no weights, which also avoids a division by zero.
  Weights none{{9, 9}};
  zeros.next_kind_percentages(none);
  WeatherTransition(4).next_kind_percentages(none);
  EXPECT_EQ(none, (Weights{{9, 9}}));  // nothing written
}

// ---- placing and starting the systems

TEST_F(WeatherTest, SixtyByFortyMapHasTwentyFourSystemsTenSquaresApart) {
  make_weather_engine(2, 60, 40, 4);
  mt_seed(5);
  MersenneTwister expect = mt_main_instance();
  m_engine->place_weather_systems();
  ASSERT_EQ(m_engine->m_weather_systems.size(), 24u);
  for (int j = 0; j < 24; ++j) {
    SCOPED_TRACE(j);
    const WeatherSystem& s = *m_engine->m_weather_systems[static_cast<std::size_t>(j)];
    // Systems are numbered along a row of six first, then down: system 7 has column 1 and row 1,
    // so its centre is (15, 15).
    EXPECT_EQ(s.m_centre, MapLoc(5 + 10 * (j % 6), 5 + 10 * (j / 6)));
    EXPECT_EQ(s.m_n, 4);
    // Drawn x extent first, then y, system by system.
    EXPECT_EQ(s.m_x_extent, static_cast<int32_t>(expect.random(4)) + 1);
    EXPECT_EQ(s.m_y_extent, static_cast<int32_t>(expect.random(4)) + 1);
    EXPECT_EQ(s.m_direction, WEATHER_STILL);
    EXPECT_EQ(s.m_kind, 0);
    EXPECT_TRUE(s.m_queue.empty());
    // A system of size 4 holds a square of 4 * 4 cells, all in their default state until the first
    // refill.
    EXPECT_EQ(s.m_cells, std::vector<WeatherCell>(16));
  }
  EXPECT_EQ(mt_next(), expect.next());
}

TEST_F(WeatherTest, SystemCountFollowsTheMapInTensOfSquares) {
  const struct {
    int width, height;
    // The count is (width / 10) * (height / 10) in whole numbers: 19 x 29 gives 1 * 2 = 2, and a
    // side shorter than 10 gives no systems at all.
    std::size_t systems;
  } cases[] = {{100, 100, 100}, {19, 29, 2}, {9, 40, 0}, {60, 9, 0}, {10, 10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    make_weather_engine(2, c.width, c.height);
    m_engine->place_weather_systems();
    EXPECT_EQ(m_engine->m_weather_systems.size(), c.systems);
  }
}

TEST_F(WeatherTest, EverySystemStartsOnTheMapInRowsTenSquaresApart) {
  const struct {
    int width, height;
  } cases[] = {{64, 40}, {15, 25}, {99, 31}, {60, 40}, {10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    make_weather_engine(2, c.width, c.height, 4);
    mt_seed(9);
    MersenneTwister expect = mt_main_instance();
    m_engine->place_weather_systems();
    // The row length must come from the map's own width. For 99 x 31 that is 9 columns and 3 rows,
    // so system 26 sits at (85, 25), and the squares left over at the right and bottom edges hold
    // no centre.
    const int columns = c.width / 10;
    ASSERT_EQ(m_engine->m_weather_systems.size(), static_cast<std::size_t>(columns * (c.height / 10)));
    for (std::size_t j = 0; j < m_engine->m_weather_systems.size(); ++j) {
      SCOPED_TRACE(j);
      const WeatherSystem& s = *m_engine->m_weather_systems[j];
      EXPECT_TRUE(m_engine->valid_loc(s.m_centre));
      const int i = static_cast<int>(j);
      EXPECT_EQ(s.m_centre, MapLoc(5 + 10 * (i % columns), 5 + 10 * (i / columns)));
      // Two draws per system, as ever.
      EXPECT_EQ(s.m_x_extent, static_cast<int32_t>(expect.random(4)) + 1);
      EXPECT_EQ(s.m_y_extent, static_cast<int32_t>(expect.random(4)) + 1);
    }
    EXPECT_EQ(mt_next(), expect.next());
  }
}

TEST_F(WeatherTest, GlobalModeHasOneSystemWithoutCentre) {
  // A radius of 7 is asked for to show that the global mode ignores it: its one system has size 1.
  make_weather_engine(1, 60, 40, 7);
  m_engine->place_weather_systems();
  ASSERT_EQ(m_engine->m_weather_systems.size(), 1u);
  const WeatherSystem& s = *m_engine->m_weather_systems[0];
  EXPECT_TRUE(s.m_centre.is_none());
  EXPECT_EQ(s.m_n, 1);
  EXPECT_EQ(s.m_direction, WEATHER_STILL);
}

TEST_F(WeatherTest, RadiusOutsideItsRangeIsHeld) {
  // Pairs of the radius in the rules and the size the system ends up with. Values below 1 are
  // raised to 1 and large ones cut to WEATHER_MAX_RADIUS, which matters because the cell storage
  // grows with the square of the size.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 1}, {-3, 1}, {1, 1}, {10, 10}, {100000, WEATHER_MAX_RADIUS}};
  for (const auto& [radius, n] : cases) {
    SCOPED_TRACE(radius);
    make_weather_engine(2, 10, 10, radius);
    m_engine->start_weather();
    ASSERT_EQ(m_engine->m_weather_systems.size(), 1u);
    const WeatherSystem& s = *m_engine->m_weather_systems[0];
    EXPECT_EQ(s.m_n, n);
    EXPECT_EQ(s.m_cells.size(), static_cast<std::size_t>(n * n));
    EXPECT_GE(s.m_x_extent, 1);
    EXPECT_LE(s.m_x_extent, n);
    std::vector<WeatherRecord> out;
    // Takes a step with each size on a 10 x 10 map, so that the larger systems reach well past the
    // edge and only squares on the map may come out.
    m_engine->weather_step(out, m_engine->m_weather_systems, m_engine->m_weather_forecast, 1);
    for (const WeatherRecord& r : out) EXPECT_TRUE(m_engine->valid_loc(r.m_loc));
  }
}

TEST_F(WeatherTest, StartWeatherQueuesThirtyTurnsPerSystem) {
  make_weather_engine(2, 60, 40, 3);
  m_engine->start_weather();
  ASSERT_EQ(m_engine->m_weather_systems.size(), 24u);
  for (const auto& s : m_engine->m_weather_systems) {
    EXPECT_TRUE(m_engine->valid_loc(s->m_centre));  // drifted, still on the map
    ASSERT_EQ(s->m_queue.size(), 30u);
    for (int32_t kind : s->m_queue) {
      EXPECT_GE(kind, 0);
      EXPECT_LE(kind, 5);
    }
  }
  EXPECT_TRUE(m_engine->m_weather_forecast.empty());  // systems mode forecasts nothing
  int moved = 0;
  for (int j = 0; j < 24; ++j) {
    // The same grid formula as for placing, so a centre that differs from it was moved by drift.
    const MapLoc placed(5 + 10 * (j % 6), 5 + 10 * (j / 6));
    if (m_engine->m_weather_systems[static_cast<std::size_t>(j)]->m_centre != placed) ++moved;
  }
  EXPECT_GT(moved, 0);  // the warm-up drifts them

  make_weather_engine(1, 60, 40);
  m_engine->start_weather();
  ASSERT_EQ(m_engine->m_weather_systems.size(), 1u);
  EXPECT_EQ(m_engine->m_weather_systems[0]->m_queue.size(), 30u);
  ASSERT_EQ(m_engine->m_weather_forecast.size(), 30u);
  // The forecast is keyed by turn number and starts at turn 1, giving one entry for each of the 30
  // queued turns.
  EXPECT_EQ(m_engine->m_weather_forecast.begin()->first, 1);
  EXPECT_EQ(m_engine->m_weather_forecast.rbegin()->first, 30);
}

TEST_F(WeatherTest, NoWeatherStartsNothing) {
  make_weather_engine(0, 60, 40);
  m_engine->start_weather();
  EXPECT_TRUE(m_engine->m_weather_kinds.empty());
  EXPECT_TRUE(m_engine->m_weather_systems.empty());
  EXPECT_TRUE(m_engine->m_weather_forecast.empty());
  // In contact and still false: with weather off, advance_weather reports that there was nothing
  // to do and leaves the map empty.
  m_engine->m_in_contact = true;
  EXPECT_FALSE(m_engine->advance_weather());
  EXPECT_TRUE(map_weather().empty());
}

// ---- drift

TEST_F(WeatherTest, StillSystemThatDrawsStillStaysPut) {
  make_weather_engine(2, 20, 20);
  // A still system draws its new direction from nine values, and 8 is the one that means still.
  // The seed is chosen to hit it.
  mt_seed(find_seed([](MersenneTwister& g) { return g.random(9) == 8; }));
  WeatherSystem s(3);
  s.m_centre = MapLoc(10, 10);
  s.drift(&GE::weather_loc_step, *m_engine, 3);
  EXPECT_EQ(s.m_centre, MapLoc(10, 10));
  EXPECT_EQ(s.m_direction, WEATHER_STILL);
}

TEST_F(WeatherTest, SystemPushedAgainstAnEdgeStopsAndWrapsWhereTheMapWraps) {
  make_weather_engine(2, 20, 20);
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    use_map(20, 20, wrap);
    mt_seed(11);
    MersenneTwister expect = mt_main_instance();
    WeatherSystem s(3);
    s.m_centre = MapLoc(0, 10);
    s.m_direction = 6;  // west
    // Square (0, 10) has no western neighbour unless the map wraps, so one call covers both
    // outcomes: a blocked move or a move to x = 19.
    s.drift(&GE::weather_loc_step, *m_engine, 3);
    if (wrap) {
      EXPECT_EQ(s.m_centre, MapLoc(19, 10));
      // Replays the draws of a moving system: the first decides whether it stops, and only when it
      // goes on is there a second one for the turn. Leaving out the condition would put the copy
      // out of step in the stopping case.
      if (expect.random(100) > 4) expect.random(3);  // moving on: keep course, turn or stop
    } else {
      EXPECT_EQ(s.m_centre, MapLoc(0, 10));
      // Stopped: the new direction is drawn as for a still system.
      EXPECT_EQ(s.m_direction, static_cast<int32_t>(expect.random(9)));
    }
    expect.random(100);  // the two extents
    expect.random(100);
    EXPECT_EQ(mt_next(), expect.next());
  }
}

TEST_F(WeatherTest, DirectionTurnsAroundTheCompassOrStops) {
  make_weather_engine(2, 20, 20);
  // Each case has the direction before, a predicate that describes the wanted draws, and the
  // direction after. Directions run clockwise from 0 for north to 7, so a turn wraps from 7 to 0
  // and back. After the stop check, a draw of 0 turns left, 1 keeps straight on and 2 turns right.
  const struct {
    int32_t before;
    std::function<bool(MersenneTwister&)> draws;
    int32_t after;
  } cases[] = {
      {7, [](MersenneTwister& g) { return g.random(100) > 4 && g.random(3) == 2; }, 0},  // right past north
      {0, [](MersenneTwister& g) { return g.random(100) > 4 && g.random(3) == 0; }, 7},  // left past north
      {3, [](MersenneTwister& g) { return g.random(100) > 4 && g.random(3) == 1; }, 3},  // straight on
      {3, [](MersenneTwister& g) { return g.random(100) == 4; }, WEATHER_STILL},  // 5 in 100 stop
      {3, [](MersenneTwister& g) { return g.random(100) == 5 && g.random(3) == 2; }, 4},
      {-2, [](MersenneTwister& g) { return g.random(9) == 5; }, 5},  // out of range: drawn afresh
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    mt_seed(find_seed(c.draws));
    WeatherSystem s(3);
    s.m_centre = MapLoc(10, 10);
    s.m_direction = c.before;
    s.drift(&GE::weather_loc_step, *m_engine, 3);
    EXPECT_EQ(s.m_direction, c.after);
    // The move uses the direction held before the call. The newly drawn one shows only in the next
    // drift.
    EXPECT_EQ(s.m_centre, MapLoc(10 + XDir(c.before), 10 + YDir(c.before)));
  }
}

TEST_F(WeatherTest, ExtentsShrinkAndGrowByTheirOwnOdds) {
  make_weather_engine(2, 20, 20);
  // A still system draws its direction, then d for x, then d for y.
  const struct {
    int32_t n, before, lo, hi, after;
  } cases[] = {
      {3, 3, 30, 60, 2},  // at the size: shrinks below 60
      {3, 3, 60, 100, 3},
      {3, 2, 30, 60, 2},  // in between: only below 30 or from 70
      {3, 2, 0, 30, 1},
      {3, 2, 70, 100, 3},
      {3, 1, 0, 70, 1},  // at 1: grows from 70, never shrinks
      {3, 1, 70, 100, 2},
      {1, 1, 0, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " extent " << c.before << " d from " << c.lo);
    mt_seed(find_seed([&](MersenneTwister& g) {
      // Discards the direction draw so that the next number is the d that the x extent will see.
      g.random(9);
      const uint32_t d = g.random(100);
      return d >= static_cast<uint32_t>(c.lo) && d < static_cast<uint32_t>(c.hi);
    }));
    WeatherSystem s(c.n);
    s.m_centre = MapLoc(10, 10);
    s.m_x_extent = c.before;
    s.drift(&GE::weather_loc_step, *m_engine, c.n);
    EXPECT_EQ(s.m_x_extent, c.after);
    // The y extent uses a draw of its own that the seed search does not control, so only its range
    // can be checked.
    EXPECT_GE(s.m_y_extent, 1);
    EXPECT_LE(s.m_y_extent, c.n);
  }
}

TEST_F(WeatherTest, GlobalSystemNeverDrifts) {
  make_weather_engine(1, 20, 20);
  mt_seed(3);
  MersenneTwister expect = mt_main_instance();
  WeatherSystem s(1);
  // Gives the system a real direction, so that staying put can only come from its missing centre
  // and not from being still.
  s.m_direction = 2;
  s.drift(&GE::weather_loc_step, *m_engine, 5);
  EXPECT_TRUE(s.m_centre.is_none());
  EXPECT_EQ(s.m_direction, 2);
  EXPECT_EQ(mt_next(), expect.next());  // drew nothing
}

// ---- ageing, refill and the records

TEST_F(WeatherTest, ExtentsChooseTheCellsRefilledFromTheCentresCorner) {
  make_weather_engine(2, 20, 20);
  WeatherSystem s(3);
  s.m_centre = MapLoc(10, 10);
  s.m_x_extent = 2;
  s.m_y_extent = 1;
  WeatherTransition t(2);
  t.m_cell_weights = {{2, 10}};
  std::vector<WeatherRecord> out;
  s.age_and_refill(t, out, &GE::weather_loc_step, *m_engine);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(testing::Message() << r << ", " << c);
      // The extents count back from the last cell, which lies on the centre. With size 3, an x
      // extent of 2 covers first indices 1 and 2, and a y extent of 1 covers second index 2 only.
      // The first index is x, so cell (1, 2) lies one square to the left of the centre.
      const bool refilled = (r == 1 || r == 2) && c == 2;
      EXPECT_EQ(s.cell(r, c).m_kind, refilled ? 2 : 0);
      if (refilled) {
        EXPECT_GE(s.cell(r, c).m_life, 1);
        EXPECT_LE(s.cell(r, c).m_life, 5);
      } else {
        EXPECT_EQ(s.cell(r, c).m_life, 0);
      }
    }
  // One column left of the centre, and the centre itself.
  const std::vector<WeatherRecord> expected = {record(MapLoc(9, 10), WEATHER_STILL, 2, 2),
                                               record(MapLoc(10, 10), WEATHER_STILL, 2, 2)};
  EXPECT_EQ(out, expected);
}

TEST_F(WeatherTest, CellsAgeAndOnlyExpiredCellsAreRefilled) {
  make_weather_engine(2, 20, 20);
  WeatherSystem s(3);
  s.m_centre = MapLoc(10, 10);
  s.m_direction = 4;
  s.cell(0, 0) = {3, 1};  // outside the extents: expires unrefilled
  // Traced over three calls, the lifetime goes 3, 2, 1, 0. The cell is painted while some lifetime
  // remains after ageing, so it shows in the first two calls and expires in the third.
  s.cell(2, 2) = {4, 3};
  WeatherTransition t(1);
  t.m_cell_weights = {{0, 10}};  // refills show nothing
  mt_seed(8);
  MersenneTwister expect = mt_main_instance();

  std::vector<WeatherRecord> out;
  s.age_and_refill(t, out, &GE::weather_loc_step, *m_engine);
  // The record carries the system's direction 4, the cell's own kind 4 and the transition's kind
  // 1. A cell thus keeps its kind when the system has moved on to another.
  EXPECT_EQ(out, std::vector<WeatherRecord>{record(MapLoc(10, 10), 4, 4, 1)});
  EXPECT_EQ(s.cell(0, 0), (WeatherCell{3, 0}));
  out.clear();
  s.age_and_refill(t, out, &GE::weather_loc_step, *m_engine);
  EXPECT_EQ(out, std::vector<WeatherRecord>{record(MapLoc(10, 10), 4, 4, 1)});
  EXPECT_EQ(mt_next(), expect.next());  // no live cell was refilled

  out.clear();
  // Seeds again just before the call in which the cell expires, so that its draws can be counted
  // from a known point.
  mt_seed(8);
  s.age_and_refill(t, out, &GE::weather_loc_step, *m_engine);
  EXPECT_TRUE(out.empty());  // expired, refilled with kind 0: lifetime stays 0
  EXPECT_EQ(s.cell(2, 2), (WeatherCell{0, 0}));
  expect.seed(8);
  expect.random(11);  // the one refill pick, no lifetime for kind 0
  EXPECT_EQ(mt_next(), expect.next());
}

TEST_F(WeatherTest, CellsOffTheMapAreDroppedUnlessTheMapWraps) {
  make_weather_engine(2, 20, 20);
  WeatherTransition t(3);
  // A single non-zero kind means each refilled cell is painted, so the number of records depends
  // on the geometry alone.
  t.m_cell_weights = {{1, 10}};
  const struct {
    int width, height;
    bool wrap;
    MapLoc centre;
    int n;
    // records counts what the system puts out, squares what the map keeps. In the 3 x 3 case with
    // size 5 the cells span -3 to 1 on both axes: without wrapping only 0 and 1 count, giving 2 *
    // 2 = 4, and with wrapping all 25 land on the 9 squares. A centre at x = 15 on a width of 15
    // still paints its column at x = 14, for two rows.
    std::size_t records, squares;
  } cases[] = {
      {20, 20, false, MapLoc(0, 0), 3, 1, 1},
      {20, 20, true, MapLoc(0, 0), 3, 9, 9},
      {3, 3, false, MapLoc(1, 1), 5, 4, 4},     // a map smaller than the system
      {3, 3, true, MapLoc(1, 1), 5, 25, 9},     // wraps onto itself; first record wins
      {15, 15, false, MapLoc(15, 5), 2, 2, 2},  // a centre past the edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wrap " << c.wrap << " n " << c.n);
    use_map(c.width, c.height, c.wrap);
    WeatherSystem s(c.n);
    s.m_centre = c.centre;
    // Full extents make the whole square of cells due for refill at once.
    s.m_x_extent = c.n;
    s.m_y_extent = c.n;
    std::vector<WeatherRecord> out;
    s.age_and_refill(t, out, &GE::weather_loc_step, *m_engine);
    EXPECT_EQ(out.size(), c.records);
    for (const WeatherRecord& r : out) EXPECT_TRUE(m_engine->valid_loc(r.m_loc));
    m_engine->m_map->replace_weather(out);
    EXPECT_EQ(map_weather().size(), c.squares);
  }
}

TEST_F(WeatherTest, RadiusOneSystemsPaintOnlyTheirCentre) {
  make_weather_engine(2, 60, 40, 1);
  m_engine->start_weather();
  auto& systems = m_engine->m_weather_systems;
  ASSERT_EQ(systems.size(), 24u);
  for (int turn = 1; turn <= 20; ++turn) {
    for (auto& system : systems) {
      // Each system is moved into a list of its own, so the records in out can belong only to it.
      // It must be moved back before the next turn, or the engine's list would be left with an
      // empty pointer.
      std::vector<std::unique_ptr<WeatherSystem>> one;
      one.push_back(std::move(system));
      // Read before the step, because the step takes this kind off the front of the queue.
      const int32_t kind = one[0]->m_queue.front();
      std::vector<WeatherRecord> out;
      m_engine->weather_step(out, one, m_engine->m_weather_forecast, turn);
      ASSERT_LE(out.size(), 1u);
      if (!out.empty()) {
        EXPECT_EQ(out[0].m_loc, one[0]->m_centre);
        EXPECT_EQ(out[0].m_heading, one[0]->m_direction);
        EXPECT_EQ(out[0].m_forecast, kind);  // this turn's kind, off the queue
        EXPECT_NE(out[0].m_current, 0);
      }
      // One kind is taken from the front and one added at the back, so the queue stays 30 turns
      // deep.
      EXPECT_EQ(one[0]->m_queue.size(), 30u);
      system = std::move(one[0]);
    }
  }
}

// ---- the turns

TEST_F(WeatherTest, GlobalWeatherIsOneMapWideRecordPerTurn) {
  make_weather_engine(1, 30, 20);
  m_engine->m_in_contact = true;
  m_engine->start_weather();
  // A copy of the forecast made before any turn is played. It is the promise that each later turn
  // is checked against.
  std::map<int32_t, int32_t> seen = m_engine->m_weather_forecast;
  for (int t = 1; t <= 40; ++t) {
    SCOPED_TRACE(t);
    const int32_t kind = m_engine->m_weather_systems[0]->m_queue.front();
    m_engine->m_turn = t;
    ASSERT_TRUE(m_engine->advance_weather());
    const std::vector<WeatherRecord> weather = map_weather();
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_TRUE(weather[0].m_loc.is_none());
    EXPECT_EQ(weather[0].m_heading, WEATHER_STILL);
    EXPECT_EQ(weather[0].m_current, seen.at(t));  // as forecast
    EXPECT_EQ(weather[0].m_forecast, kind);
    WeatherRecord here;
    // The map-wide record has no square of its own, so it is looked up with kNoLoc.
    EXPECT_TRUE(m_engine->m_map->weather_at(kNoLoc, here));
    // The forecast only grows: one turn further out, earlier turns kept.
    EXPECT_EQ(m_engine->m_weather_forecast.count(t + 30), 1u);
    for (const auto& [turn, cell] : seen) EXPECT_EQ(m_engine->m_weather_forecast.at(turn), cell);
    seen = m_engine->m_weather_forecast;
  }
  // The arguments are the first turn and the number of turns, so 2 and 3 cover turns 2 to 4.
  EXPECT_EQ(m_engine->weather_forecast_kinds(2, 3),
            (std::vector<int32_t>{seen.at(2), seen.at(3), seen.at(4)}));
}

TEST_F(WeatherTest, GlobalQueueAndForecastFollowTheTransitions) {
  // A scripted table: kind k always follows with (k + 1) mod 4 and paints cells
  // of kind k, so every pick shows which transition it came from.
  make_weather_engine(1, 30, 20);
  // Built first so that it can be overwritten: start_weather finds the table already there and
  // keeps the scripted weights.
  m_engine->init_weather_table();
  for (int32_t k = 0; k < 6; ++k) {
    WeatherTransition& t = *m_engine->m_weather_kinds.at(k);
    // With a single entry of weight 1, both possible values of r lead to the same kind, so the
    // outcome does not depend on the seed. Starting from kind 0 the cycle runs through 0 to 3 and
    // does not enter kinds 4 and 5.
    t.m_next_weights = {{(k + 1) % 4, 1}};
    t.m_cell_weights = {{k, 1}};
  }
  m_engine->start_weather();
  const WeatherSystem& s = *m_engine->m_weather_systems[0];
  EXPECT_EQ(s.m_kind, 0);  // 100 warm-up steps round a cycle of 4
  ASSERT_EQ(s.m_queue.size(), 30u);
  for (int32_t i = 0; i < 30; ++i) {
    // The queue starts at kind 1, the follower of the kind 0 reached in the warm-up, and ends with
    // 30 % 4 = 2.
    EXPECT_EQ(s.m_queue[static_cast<std::size_t>(i)], (i + 1) % 4);
    // Each forecast cell comes from the transition the queued kind came from.
    EXPECT_EQ(m_engine->m_weather_forecast.at(i + 1), i % 4);
  }

  std::vector<WeatherRecord> out;
  m_engine->weather_step(out, m_engine->m_weather_systems, m_engine->m_weather_forecast, 1);
  EXPECT_EQ(out, std::vector<WeatherRecord>{record(kNoLoc, WEATHER_STILL, 0, 1)});
  // The last queued kind was 2, so its follower 3 is added. Turn 31 is then forecast as 3, where
  // the pattern of the starting forecast would have given 30 % 4 = 2.
  EXPECT_EQ(s.m_queue.back(), 3);
  // The new turn at the queue's end is forecast from the kind just queued.
  EXPECT_EQ(m_engine->m_weather_forecast.at(31), 3);
}

TEST_F(WeatherTest, SameSeedGivesTheSameWeather) {
  for (int32_t sel : {1, 2}) {
    SCOPED_TRACE(sel);
    std::vector<std::vector<std::vector<WeatherRecord>>> runs;
    for (uint32_t seed : {1234u, 1234u, 4321u}) {
      make_weather_engine(sel, 60, 40, 4);
      // Seeded after the engine is built and before start_weather, so placement, warm-up and all
      // turns draw from the same starting point in each run.
      mt_seed(seed);
      runs.push_back(play_turns(25));
    }
    // Equal seeds must agree on all turns, record by record and in order. The different seed
    // guards against weather that ignores the generator, and the record count below against runs
    // that agree only because they are empty.
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(runs[0], runs[2]);
    std::size_t records = 0;
    for (const auto& turn : runs[0]) records += turn.size();
    EXPECT_GT(records, 0u);
  }
}

TEST_F(WeatherTest, EveryRecordLiesOnTheMap) {
  // A width that is no multiple of ten, with and without wrapping.
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    make_weather_engine(2, 15, 25, 5);
    // Replaces the map before play_turns starts the weather, so the systems are placed on the map
    // being tested. At 15 x 25 that is one column of two.
    use_map(15, 25, wrap);
    for (const auto& turn : play_turns(30))
      for (const WeatherRecord& r : turn) EXPECT_TRUE(m_engine->valid_loc(r.m_loc));
  }
}

TEST_F(WeatherTest, OutOfContactEachTurnOfTheCycleIsKept) {
  make_weather_engine(2, 40, 40);
  m_engine->start_weather();
  m_engine->m_in_contact = false;
  m_engine->m_weather_by_turn[1] = {record(MapLoc(1, 1), 0, 1, 1)};
  m_engine->m_weather_by_turn[2] = {record(MapLoc(2, 2), 0, 1, 1)};
  m_engine->m_turn = 3;
  // The cycle covers m_turn up to but excluding m_next_turn, here turns 3, 4 and 5. The lists for
  // turns 1 and 2 lie before it and are dropped.
  m_engine->m_next_turn = 6;
  ASSERT_TRUE(m_engine->advance_weather());
  std::vector<int32_t> turns;
  for (const auto& [turn, list] : m_engine->m_weather_by_turn) turns.push_back(turn);
  EXPECT_EQ(turns, (std::vector<int32_t>{3, 4, 5}));

  // The map holds the current turn's list, a square once each.
  m_engine->m_map->replace_weather(m_engine->m_weather_by_turn.at(3));
  const std::vector<WeatherRecord> third = map_weather();
  // Empties the map, so that finding turn 3's weather again below proves that the second
  // advance_weather call put it there.
  m_engine->m_map->replace_weather({});
  m_engine->m_turn = 3;
  m_engine->m_next_turn = 3;  // an empty cycle: nothing computed
  ASSERT_TRUE(m_engine->advance_weather());
  EXPECT_EQ(map_weather(), third);

  // A player's own turn brings its stored list; a turn without one clears it.
  ASSERT_TRUE(m_engine->install_turn_weather(5));
  std::vector<WeatherRecord> fifth = map_weather();
  m_engine->m_map->replace_weather(m_engine->m_weather_by_turn.at(5));
  EXPECT_EQ(map_weather(), fifth);
  // The result is true although turn 9 has no list: it tells that weather is on, not that a list
  // was found.
  ASSERT_TRUE(m_engine->install_turn_weather(9));
  EXPECT_TRUE(map_weather().empty());

  m_engine->m_turn = 5;
  // Drops the lists for turns before m_turn. Turns 3 and 4 go, while the current turn 5 stays.
  m_engine->drop_past_weather();
  EXPECT_EQ(m_engine->m_weather_by_turn.size(), 1u);
  EXPECT_EQ(m_engine->m_weather_by_turn.begin()->first, 5);
}

TEST_F(WeatherTest, InContactTheStoredTurnsGoAndTheTurnGoesStraightOnTheMap) {
  make_weather_engine(2, 40, 40, 5);
  m_engine->start_weather();
  // Even a list stored for the current turn is thrown away in contact, since the turn is computed
  // afresh.
  m_engine->m_weather_by_turn[4] = {record(MapLoc(1, 1), 0, 1, 1)};
  m_engine->m_in_contact = true;
  m_engine->m_turn = 4;
  m_engine->m_next_turn = 5;
  ASSERT_TRUE(m_engine->advance_weather());
  EXPECT_TRUE(m_engine->m_weather_by_turn.empty());
  for (const WeatherRecord& r : map_weather()) {
    EXPECT_TRUE(m_engine->valid_loc(r.m_loc));
    EXPECT_GE(r.m_current, 1);  // only live cells are painted
    EXPECT_LE(r.m_current, 5);
  }
}

TEST_F(WeatherTest, WeatherOffDropsPastListsAndTouchesNothingElse) {
  make_weather_engine(0, 20, 20);
  m_engine->m_map->replace_weather({record(MapLoc(3, 3), 8, 2, 2)});
  // Empty lists are enough here, because dropping goes by the turn number: 1 lies before turn 4
  // and goes, 7 stays.
  m_engine->m_weather_by_turn[1] = {};
  m_engine->m_weather_by_turn[7] = {};
  m_engine->m_turn = 4;
  m_engine->m_next_turn = 6;
  EXPECT_FALSE(m_engine->advance_weather());
  EXPECT_EQ(m_engine->m_weather_by_turn.size(), 1u);
  // False although turn 7 has a stored list, and the record put on the map at the start must
  // survive the call.
  EXPECT_FALSE(m_engine->install_turn_weather(7));
  EXPECT_EQ(map_weather().size(), 1u);
}

// ---- what players receive

TEST_F(WeatherTest, OddsRowsComeFromTheTableBuiltOnDemand) {
  // Weather is off and no table has been built, yet the odds must come out, so
  // make_weather_odds_rows has to build the table itself.
  make_weather_engine(0, 10, 10);
  std::vector<WeatherOddsRow> rows;
  m_engine->make_weather_odds_rows(rows);
  ASSERT_EQ(rows.size(), 6u);
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(rows[static_cast<std::size_t>(kind)].m_kind, kind);
  EXPECT_EQ(rows[0].m_pairs, (std::vector<WeatherOdds>{{0, 74}, {1, 7}, {2, 14}, {5, 3}}));
  EXPECT_EQ(rows[5].m_pairs, (std::vector<WeatherOdds>{{0, 50}, {5, 50}}));

  // At the lowest intensity kind 4's next-kind weights all become 0: no row.
  make_weather_engine(0, 10, 10, 3, 0);
  rows.clear();
  m_engine->make_weather_odds_rows(rows);
  std::vector<int32_t> kinds;
  for (const auto& row : rows) kinds.push_back(row.m_kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 5}));
  // With kind 4 left out, index 4 holds kind 5, so rows must be looked up by m_kind and not by
  // position. At factor 1, kind 5's weight of 10 for itself becomes 10 / 50 = 0, which leaves kind
  // 0 with the whole share, while the zero entry is still listed.
  EXPECT_EQ(rows[4].m_pairs, (std::vector<WeatherOdds>{{0, 100}, {5, 0}}));
}

TEST_F(WeatherTest, ForecastKindsFillMissingTurnsWithZero) {
  make_weather_engine(1, 10, 10);
  // Turns 3 and 4 are left out on purpose, so the answer has a gap to fill.
  m_engine->m_weather_forecast = {{1, 2}, {2, 3}, {5, 4}};
  EXPECT_EQ(m_engine->weather_forecast_kinds(1, 5), (std::vector<int32_t>{2, 3, 0, 0, 4}));
  EXPECT_TRUE(m_engine->weather_forecast_kinds(1, 0).empty());
  EXPECT_EQ(m_engine->m_weather_forecast.size(), 3u);  // asking adds no entries
}

}  // namespace
