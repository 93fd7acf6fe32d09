// The engine's answers to the path library, its movement helpers and one step
// of a unit: geometry with wraps, what counts as known, mines, weather, paths
// and bases, fuel and range, and everything a step sets off.
#include <gtest/gtest.h>

#include <climits>

#include "Source/check_move.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/path_terrain.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Drives the engine at three depths: through the callbacks the path library uses, through helpers
// such as step_cost and nearest_base, and through whole steps with execute_step. Most step tests
// go through step(), which prices and checks a move before carrying it out; others call
// execute_step directly with a hand-made outcome. The answers 0, 57, 58 and 61 recur: done, unit
// destroyed, step impossible, no points left. Rules are changed in m_config between calls, so the
// engine must read them afresh. View grids exist only where a test makes them.
class MovementTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}});
    // Mode 2 treats unexplored squares as known, so tests that do not care about exploring can run
    // without grids.
    m_config.m_rules.m_def_exp_mode = 2;
  }

  // A fresh map of plains with the given wraps (before any unit is placed).
  void remap(int w, int h, bool x_wrap, bool y_wrap) {
    auto map = std::make_unique<GameMap>(w, h, x_wrap, y_wrap);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
    m_engine->set_map(std::move(map));
  }

  // One view grid per player, as map initialisation makes them.
  void make_grids(bool explored) {
    m_engine->m_view_grids.clear();
    m_engine->m_resource_memory.clear();
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) {
      m_engine->m_view_grids.push_back(
          std::make_unique<PlayerViewGrid>(m_engine->m_map->width(), m_engine->m_map->height(), explored));
      m_engine->m_resource_memory.emplace_back();
    }
  }
  // Needs make_grids() first and a player number from 0 up to the player count; the index is not
  // checked.
  PlayerViewGrid& grid(int32_t p) { return *m_engine->m_view_grids[static_cast<std::size_t>(p)]; }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  PathCallbacks& cb() { return *m_engine->m_path_callbacks; }
  // The callbacks are plain functions that reach the engine through this pointer, which goes last
  // in each call.
  void* ctx() { return cb().context; }

  // Mines start with 2 charges here, which is why the tests find one left after a first deadly
  // blast. No player's grid is told of it.
  void put_mine(int32_t owner, MapLoc loc) {
    m_engine->m_map->put_mine(std::make_unique<MapMine>(owner, loc.key(), 2), loc);
  }

  // One step as the single-step move makes it: the engine's cost, the move
  // check's verdict and outcome flags, then the step itself.
  int32_t step(EngineUnit* u, int32_t dir, EventQueue& sink) {
    // Returns 58 when the step leads off the map or has no possible price, the move check's own
    // code when that refuses, and otherwise the result of execute_step. The unit stays untouched
    // until that last call.
    MapLoc to = u->m_loc;
    // Moves the local copy, applying the wraps; the unit's own position is still the origin for
    // everything below.
    if (!m_engine->step_location(to, XDir(dir), YDir(dir))) return 58;
    int32_t cost = m_engine->step_cost(*u, to);
    // Describes the square being left, because the price of a step depends on both ends: a road,
    // for example, helps when it runs under both.
    StepOrigin origin;
    origin.loc = u->m_loc;
    origin.road = m_engine->m_map->has_road(u->m_loc);
    origin.category = path_category_id_at(cb(), u->m_loc);
    bool enters = false, airborne = false, with_overflight = false, boards = false, transfer = false;
    bool lands_other = false, raised = false;
    // Starts as impossible, so that the minimum below falls back on step_cost if the check sets no
    // price.
    int32_t checked = IMPOSSIBLE_COST;
    // A single step is both the first and the last of its path, hence both flags. The check fills
    // in the price and the flags that say how the move ends.
    const int rc = check_move(m_engine->path_unit(*u, false), origin, to, PATH_STEP_FIRST | PATH_STEP_LAST, cb(),
                              checked, enters, airborne, false, with_overflight, boards, transfer, lands_other,
                              raised);
    if (rc != 0) return rc;
    // The lower price wins. A square that step_cost calls impossible can still be entered if the
    // check prices it, for instance by boarding a carrier; only when both say impossible is the
    // step given up.
    cost = std::min(cost, checked);
    if (cost == IMPOSSIBLE_COST) return 58;
    // Hands the check's verdict on to the step, which takes it as given. An outcome that does not
    // fit the square would put the unit on the wrong level or fail to load it.
    StepOutcome o;
    o.with_overflight = with_overflight;
    o.mover_boards = boards;
    o.transfer = transfer;
    o.enters = enters;
    o.ends_airborne = airborne;
    o.lands_other = lands_other;
    o.ends_raised = raised;
    // Passes the position as it is before the move as the origin.
    return m_engine->execute_step(u, cost, dir, to, u->m_loc, o, sink);
  }

  // For tests that call execute_step without the move check: a plain entry, with no boarding and
  // no air level at the end.
  static StepOutcome entering() {
    StepOutcome o;
    o.enters = true;
    return o;
  }

  // The unit updates of the queue addressed to the unit's id.
  static std::vector<const UnitUpdateEvent*> updates_of(const EventQueue& q, const EngineUnit* u) {
    std::vector<const UnitUpdateEvent*> out;
    for (const GameEvent* e : of_type(q, EVENT_UNIT_UPDATE)) {
      auto* update = static_cast<const UnitUpdateEvent*>(e);
      if (update->m_unit_id == u->id()) out.push_back(update);
    }
    return out;
  }
  // Answers -1 for a unit without a current order, so a comparison with a real kind simply fails
  // instead of following a null pointer.
  static int32_t current_kind(const EngineUnit* u) {
    const EngineOrder* o = u->m_orders.current();
    return o ? o->m_kind : -1;
  }
};

// ---- geometry

TEST_F(MovementTest, DistanceAndDirectionFollowTheWraps) {
  remap(10, 8, true, false);
  // Straight across it is 9 columns, but over the wrapping edge just 1.
  EXPECT_EQ(m_engine->distance(MapLoc(0, 0), MapLoc(9, 0)), 1) << "across the wrapping edge";
  EXPECT_EQ(m_engine->distance(MapLoc(0, 0), MapLoc(0, 7)), 7) << "the rows do not wrap";
  EXPECT_EQ(m_engine->distance(MapLoc(0, 0), kNoLoc), INT_MAX);

  // Directions run clockwise from 0 for north, where y falls, to 7 for north-west; 8 means no
  // direction. The last two cases cross the edge, where the plain difference in x is 9 or -9 and
  // has to be read as one step west or east.
  struct Case {
    MapLoc from, to;
    int32_t dir;
  } cases[] = {
      {{4, 4}, {4, 4}, 8}, {{4, 4}, {4, 3}, 0}, {{4, 4}, {5, 3}, 1}, {{4, 4}, {5, 4}, 2}, {{4, 4}, {5, 5}, 3},
      {{4, 4}, {4, 5}, 4}, {{4, 4}, {3, 5}, 5}, {{4, 4}, {3, 4}, 6}, {{4, 4}, {3, 3}, 7},
      {{0, 4}, {9, 4}, 6},  // west across the edge
      {{9, 2}, {0, 1}, 1},  // north-east across the edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_engine->direction_to(c.from, c.to), c.dir) << c.from.x << "," << c.from.y << " -> " << c.to.x
                                                           << "," << c.to.y;
  // Not adjacent: no direction fits.
  EXPECT_EQ(m_engine->direction_to(MapLoc(0, 0), MapLoc(3, 3)), 8);

  MapLoc loc(0, 0);
  // The location is both input and output: 0 - 1 wraps to column 9.
  EXPECT_TRUE(m_engine->step_location(loc, -1, 0));
  EXPECT_EQ(loc, MapLoc(9, 0));
  // A refusal must not leave a half-changed location behind, since callers go on using the
  // variable.
  EXPECT_FALSE(m_engine->step_location(loc, 0, -1)) << "off the top";
  EXPECT_EQ(loc, MapLoc(9, 0)) << "unchanged";
  EXPECT_FALSE(cb().step(loc, 0, -1, ctx()));
}

// ---- callbacks

TEST_F(MovementTest, KnownSquaresByExplorationMode) {
  make_grids(false);
  // One explored square for player 0, with its neighbour (3, 2) left unexplored for comparison.
  grid(0).set_explored(MapLoc(2, 2));
  struct Case {
    int32_t mode;
    // Mode 1 is the one in which the grid decides; in 2, 3 and 4 both squares count as known.
    bool explored_known, unexplored_known;
  } cases[] = {{1, true, false}, {2, true, true}, {3, true, true}, {4, true, true}};
  for (const Case& c : cases) {
    m_config.m_rules.m_def_exp_mode = c.mode;
    EXPECT_EQ(cb().is_known(0, MapLoc(2, 2), ctx()), c.explored_known) << "mode " << c.mode;
    EXPECT_EQ(cb().is_known(0, MapLoc(3, 2), ctx()), c.unexplored_known) << "mode " << c.mode;
  }
  m_config.m_rules.m_def_exp_mode = 1;
  // Back to the mode that reads the grid, where a player number without a grid or a square outside
  // it must be answered and not used as an index.
  EXPECT_FALSE(cb().is_known(-1, MapLoc(2, 2), ctx())) << "nobody's grid";
  EXPECT_FALSE(cb().is_known(7, MapLoc(2, 2), ctx())) << "no such player";
  EXPECT_FALSE(cb().is_known(0, MapLoc(10, 2), ctx())) << "off the map";
}

TEST_F(MovementTest, KnownMinesBlockGroundClassesOnly) {
  make_grids(true);
  const MapLoc known(4, 4), unknown(5, 5), remembered(6, 6);
  put_mine(1, known);
  // Knowledge of a mine is a bit in the player's grid, separate from the mine on the map. The
  // three squares cover both present, mine without bit, and bit without mine.
  grid(0).set(known, VIEW_MINE_KNOWN);
  put_mine(1, unknown);
  grid(0).set(remembered, VIEW_MINE_KNOWN);  // the mine there is gone
  type("EN")->disables_mines = true;

  // Blocking takes the bit and the mine together, a type that moves over the ground or the water's
  // surface, and no disables_mines. In the last row mode 4 lets even the known mine through.
  struct Case {
    const char* type;
    MapLoc loc;
    int32_t mode;
    bool blocks;
  } cases[] = {
      {"IN", known, 2, true},        {"TR", known, 2, true},   {"LC", known, 2, true},
      {"FI", known, 2, false},       {"SA", known, 2, false},  {"SB", known, 2, false},
      {"EN", known, 2, false},       {"IN", unknown, 2, false}, {"IN", remembered, 2, false},
      {"IN", known, 4, false},
  };
  for (const Case& c : cases) {
    m_config.m_rules.m_def_exp_mode = c.mode;
    EXPECT_EQ(cb().known_mine(type(c.type), 0, c.loc, ctx()), c.blocks) << c.type << " mode " << c.mode;
  }
  m_config.m_rules.m_def_exp_mode = 2;
  // Player 1 laid this mine, yet the answer is no: the callback goes by the grid bit and not by
  // ownership.
  EXPECT_FALSE(cb().known_mine(type("IN"), 1, known, ctx())) << "the other player does not know of it";
  EXPECT_FALSE(cb().known_mine(nullptr, 0, known, ctx()));

  // The path search goes round the known mine and straight over the unknown one.
  EngineUnit* in = place("IN", 0, MapLoc(3, 4));
  std::vector<MapLoc> path;
  int32_t cost = 0;
  ASSERT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(5, 4), path, cost, false, false));
  for (MapLoc l : path) EXPECT_NE(l, known);
  // With the mine as the target there is no way round, and the search fails.
  EXPECT_FALSE(m_engine->find_move_path(*in, in->m_loc, known, path, cost, false, false));
  EngineUnit* in2 = place("IN", 0, MapLoc(4, 5));
  path.clear();
  EXPECT_TRUE(m_engine->find_move_path(*in2, in2->m_loc, unknown, path, cost, false, false))
      << "a mine the player does not know of never blocks";
}

TEST_F(MovementTest, UnitAtLevelAnswersTheTopUnit) {
  const MapLoc sq(3, 3);
  EngineUnit* sat = place("SA", 1, sq, LEVEL_ORBITAL);
  EngineUnit* tr = place("TR", 0, sq);
  EngineUnit* in = place_in("IN", tr);
  EngineUnit* fi = place("FI", 0, sq, LEVEL_OVERFLIGHT);

  // Odd starting values, so that an output the callback leaves alone can be told from one it sets.
  int32_t owner = 5, level = 77, cargo = 5, id = 5;
  EXPECT_EQ(cb().occupant_at(LEVEL_GROUND, sq, &owner, &level, &cargo, &id, ctx()), tr->m_type_info);
  EXPECT_EQ(owner, 0);
  EXPECT_EQ(level, LEVEL_GROUND);
  // Cargo is reported as space taken, the size of what is aboard, not as a number of units.
  EXPECT_EQ(cargo, in->type_size());
  EXPECT_EQ(id, tr->id()) << "the carrier, not its cargo";

  // Both upper levels are answered from the same slot: asking for re-entry finds the unit in
  // orbit.
  for (int lvl : {int{LEVEL_ORBITAL}, int{LEVEL_REENTRY}}) {
    EXPECT_EQ(cb().occupant_at(lvl, sq, &owner, &level, &cargo, &id, ctx()), sat->m_type_info);
    EXPECT_EQ(id, sat->id());
    EXPECT_EQ(owner, 1);
  }
  EXPECT_EQ(cb().occupant_at(LEVEL_OVERFLIGHT, sq, &owner, &level, &cargo, &id, ctx()), fi->m_type_info);
  EXPECT_EQ(level, LEVEL_OVERFLIGHT);

  // Nothing there: the outs take their defaults and the level is left alone.
  for (int lvl : {int{LEVEL_SUB_GROUND}, 9, -1}) {
    owner = 5, level = 77, cargo = 5, id = 5;
    EXPECT_EQ(cb().occupant_at(lvl, sq, &owner, &level, &cargo, &id, ctx()), nullptr) << lvl;
    EXPECT_EQ(owner, -1);
    EXPECT_EQ(cargo, 0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(level, 77);
  }
  owner = 5;
  // Far outside the map, where the square must be refused before anything is looked up.
  EXPECT_EQ(cb().occupant_at(LEVEL_GROUND, MapLoc(40, 3), &owner, &level, &cargo, &id, ctx()), nullptr);
  EXPECT_EQ(owner, -1);
}

TEST_F(MovementTest, WeatherCost) {
  const MapLoc sq(2, 2);
  struct Case {
    // Selection 1 reads one record for the whole map, selection 2 the record of the square. A
    // record of the wrong sort is ignored, as the last four rows show in both directions.
    int32_t selection;
    bool global_record;  // else the square's own
    int32_t kind;
    const char* type;
    int32_t cost;
  } cases[] = {
      {2, false, WEATHER_RAIN, "IN", 1},
      {2, false, WEATHER_HEAVY_STORMS, "IN", IMPOSSIBLE_COST},
      {2, false, WEATHER_HEAVY_STORMS, "FI", IMPOSSIBLE_COST},
      {2, false, WEATHER_HEAVY_STORMS, "SA", 0},
      {2, false, WEATHER_HEAVY_STORMS, "SB", 0},
      {2, false, WEATHER_FOG, "IN", 0},
      {2, false, WEATHER_SOLAR_FLARES, "IN", 0},
      {2, true, WEATHER_RAIN, "IN", 0},  // weather systems ask the square, which has none
      {1, true, WEATHER_RAIN, "IN", 1},
      {1, false, WEATHER_RAIN, "IN", 0},  // global weather asks the map, which has none
  };
  for (const Case& c : cases) {
    m_config.m_rules.m_def_weather_sel = c.selection;
    WeatherRecord r;
    // A record without a location is the one for the whole map.
    r.m_loc = c.global_record ? kNoLoc : sq;
    r.m_current = c.kind;
    // Replaces the full list, so a case sees its own record and none from the case before.
    m_engine->m_map->replace_weather({r});
    EXPECT_EQ(cb().weather_cost(sq, type(c.type), ctx()), c.cost)
        << "selection " << c.selection << " kind " << c.kind << " " << c.type;
  }
  m_config.m_rules.m_def_weather_sel = 2;
  m_engine->m_map->replace_weather({});
  EXPECT_EQ(m_engine->weather_move_cost(sq, type("IN")), 0) << "no record";
  EXPECT_EQ(m_engine->weather_move_cost(MapLoc(99, 99), type("IN")), 0) << "off the map";
}

TEST_F(MovementTest, RoadsWastelandTerrainAndStacking) {
  const MapLoc a(1, 1), b(2, 1), off(10, 1);
  m_engine->m_map->set_road(a);
  EXPECT_TRUE(cb().has_road(a, ctx()));
  // A link needs a road at both ends; so far only a has one.
  EXPECT_FALSE(cb().road_link(a, b, ctx()));
  m_engine->m_map->set_road(b);
  EXPECT_TRUE(cb().road_link(a, b, ctx()));
  EXPECT_FALSE(cb().road_link(a, off, ctx()));
  EXPECT_FALSE(cb().has_road(off, ctx()));

  m_engine->m_map->set_wasteland(b);
  EXPECT_TRUE(cb().is_wasteland(b, ctx()));
  EXPECT_FALSE(cb().is_wasteland(a, ctx()));
  EXPECT_FALSE(cb().is_wasteland(off, ctx()));

  set_terrain(a, T_MOUNTAIN);
  EXPECT_EQ(cb().terrain_at(a, ctx()), T_MOUNTAIN);
  // terrain_at still returns a value off the map. Callers recognise it by the missing category, so
  // it must not match a real terrain.
  EXPECT_EQ(cb().terr_db->category_of_terrain(cb().terrain_at(off, ctx())), nullptr)
      << "off the map is no terrain at all";
  // Diagonal steps count as one, so the larger difference decides: 3 columns and 4 rows make 4.
  EXPECT_EQ(cb().distance(a, MapLoc(4, 5), ctx()), 4);

  // A player stacks with itself; others only under a stack treaty in force.
  EXPECT_TRUE(cb().allied(1, 1, ctx()));
  // There is no relation matrix yet, and the callback has to cope with that.
  EXPECT_FALSE(cb().allied(0, 1, ctx())) << "no treaty rules at all";
  // The matrix alone changes nothing; a treaty has to be added. It is entered as 0 with 1 and
  // asked as 1 with 0, so it must hold both ways.
  m_engine->m_relations = std::make_unique<RelationMatrix>(false, false, false, true, false, false, false);
  EXPECT_FALSE(cb().allied(0, 1, ctx()));
  m_engine->m_relations->add_treaty(0, 1, TREATY_STACK);
  EXPECT_TRUE(cb().allied(1, 0, ctx()));
}

TEST_F(MovementTest, StepCostFromWhereTheUnitStands) {
  // Without this the road below would not lower the price from 2 to 1.
  type("IN")->uses_roads = true;
  EngineUnit* in = place("IN", 0, MapLoc(2, 2));
  set_terrain(MapLoc(3, 2), T_MOUNTAIN);
  set_terrain(MapLoc(2, 3), T_SEA);
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(3, 3)), 1);
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(3, 2)), 2);
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(2, 3)), IMPOSSIBLE_COST);
  m_engine->m_map->set_road(MapLoc(2, 2));
  // The first road alone is not enough: both the square the unit stands on and the one it enters
  // must have one.
  m_engine->m_map->set_road(MapLoc(3, 2));
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(3, 2)), 1) << "along the road";
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(10, 2)), IMPOSSIBLE_COST) << "off the map";
  // Selection 1 makes the single map-wide record count. The plains step then costs 1 + 1 = 2.
  m_config.m_rules.m_def_weather_sel = 1;
  WeatherRecord rain;
  rain.m_loc = kNoLoc;
  rain.m_current = WEATHER_RAIN;
  m_engine->m_map->replace_weather({rain});
  EXPECT_EQ(m_engine->step_cost(*in, MapLoc(3, 3)), 2) << "rain costs one more";
}

// ---- paths and bases

TEST_F(MovementTest, PathFlagWords) {
  // A lone own unit that cannot be boarded fills the only gap in a wall of sea.
  for (int y = 0; y < 10; ++y)
    if (y != 5) set_terrain(MapLoc(5, y), T_SEA);
  EngineUnit* in = place("IN", 0, MapLoc(3, 5));
  place("AR", 0, MapLoc(5, 5));
  std::vector<MapLoc> path;
  int32_t cost = 0;
  EXPECT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(7, 5), path, cost, false, false))
      << "a move path passes own units";
  // Four plains squares at 1 each, (4, 5) to (7, 5); the start is not charged.
  EXPECT_EQ(cost, 4);
  path.clear();
  EXPECT_FALSE(m_engine->find_plain_path(*in, in->m_loc, MapLoc(7, 5), path, cost)) << "a plain path does not";
  // A failed search resets the cost, so the 4 from the search before does not survive.
  EXPECT_EQ(cost, IMPOSSIBLE_COST);

  // An enemy in the gap: only the search with its extra flag goes through.
  EngineUnit* in2 = place("IN", 0, MapLoc(3, 7));
  // A second wall in column 8 with the enemy in its gap. The mover must first pass the own unit in
  // column 5, which a move path allows, so the enemy is the one obstacle left.
  for (int y = 0; y < 10; ++y) set_terrain(MapLoc(8, y), y == 7 ? T_PLAINS : T_SEA);
  place("IN", 1, MapLoc(8, 7));
  path.clear();
  EXPECT_FALSE(m_engine->find_move_path(*in2, in2->m_loc, MapLoc(9, 7), path, cost, false, false));
  EXPECT_TRUE(m_engine->find_move_path(*in2, in2->m_loc, MapLoc(9, 7), path, cost, true, false));

  // No target, or a target off the map: false at once.
  path.clear();
  // The flag that lets a search through the enemy does not help here; a missing target ends it
  // first.
  EXPECT_FALSE(m_engine->find_move_path(*in, in->m_loc, kNoLoc, path, cost, true, false));
  EXPECT_EQ(cost, IMPOSSIBLE_COST);
  EXPECT_FALSE(m_engine->find_move_path_boarding(*in, in->m_loc, MapLoc(12, 0), path, cost, false, false));
  EXPECT_FALSE(m_engine->find_plain_path(*in, MapLoc(12, 0), in->m_loc, path, cost));
  EXPECT_TRUE(path.empty());
  // Start and target are the same square: a valid path of no steps, not a failure.
  EXPECT_TRUE(m_engine->find_plain_path(*in, in->m_loc, in->m_loc, path, cost));
  EXPECT_EQ(cost, 0);
}

TEST_F(MovementTest, BoardingPathMayShareTheFirstSquare) {
  // The only way out of a pocket leads through an own unit right next to the
  // mover: a move path may not share its first square, a boarding path may.
  for (int y = 0; y < 10; ++y)
    if (y != 5) set_terrain(MapLoc(4, y), T_SEA);
  // Together with the wall in column 4 this closes seven of the eight neighbours of (3, 5), the
  // diagonals included.
  for (MapLoc l : {MapLoc(2, 4), MapLoc(2, 5), MapLoc(2, 6), MapLoc(3, 4), MapLoc(3, 6)}) set_terrain(l, T_SEA);
  EngineUnit* in = place("IN", 0, MapLoc(3, 5));
  place("AR", 0, MapLoc(4, 5));
  std::vector<MapLoc> path;
  int32_t cost = 0;
  // The target lies beyond the shared square, so the mover would have to pass through the unit on
  // its very first step.
  EXPECT_FALSE(m_engine->find_move_path(*in, in->m_loc, MapLoc(6, 5), path, cost, false, false));
  path.clear();
  EXPECT_TRUE(m_engine->find_move_path_boarding(*in, in->m_loc, MapLoc(6, 5), path, cost, false, false));
  ASSERT_FALSE(path.empty());
  // A path leaves out the start, so its front is the first square to enter.
  EXPECT_EQ(path.front(), MapLoc(4, 5));
  // Next to the target both may.
  path.clear();
  EXPECT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(4, 5), path, cost, false, false));
}

TEST_F(MovementTest, VisitedSquaresAreAvoidedOnlyWhenAsked) {
  // A corridor along row 1.
  for (int x = 0; x < 10; ++x) {
    // Sea in both neighbouring rows stops the mover from slipping past (2, 1) on a diagonal.
    set_terrain(MapLoc(x, 0), T_SEA);
    set_terrain(MapLoc(x, 2), T_SEA);
  }
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  // Visited squares are kept by key. This one is the only link between (1, 1) and (3, 1), so
  // avoiding it means no path.
  in->m_visited.insert(MapLoc(2, 1).key());
  std::vector<MapLoc> path;
  int32_t cost = 0;
  // The last argument asks for visited squares to be avoided; with false the same search succeeds.
  EXPECT_FALSE(m_engine->find_move_path(*in, in->m_loc, MapLoc(3, 1), path, cost, false, true));
  EXPECT_FALSE(m_engine->find_move_path_boarding(*in, in->m_loc, MapLoc(3, 1), path, cost, false, true));
  ASSERT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(3, 1), path, cost, false, false));
  EXPECT_EQ(path, (std::vector<MapLoc>{MapLoc(2, 1), MapLoc(3, 1)}));
}

TEST_F(MovementTest, UnexploredSquaresCostOneInModeOne) {
  m_config.m_rules.m_def_exp_mode = 1;
  make_grids(false);
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  // The true price is 2, but the planner may not give away terrain that the player has not seen.
  set_terrain(MapLoc(2, 1), T_MOUNTAIN);
  grid(0).set_explored(MapLoc(1, 1));
  std::vector<MapLoc> path;
  int32_t cost = 0;
  ASSERT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(2, 1), path, cost, false, false));
  EXPECT_EQ(cost, 1) << "the mountain is not known yet";
  // After exploring, the same search must answer 2: the price follows the grid and is not kept
  // from the first call.
  grid(0).set_explored(MapLoc(2, 1));
  path.clear();
  ASSERT_TRUE(m_engine->find_move_path(*in, in->m_loc, MapLoc(2, 1), path, cost, false, false));
  EXPECT_EQ(cost, 2);
  // Starts on an explored square, but (3, 1) and the target beyond it are still unknown to the
  // player.
  EXPECT_FALSE(m_engine->find_plain_path(*in, MapLoc(2, 1), MapLoc(4, 1), path, cost))
      << "a plain path never enters unknown squares";
}

TEST_F(MovementTest, NearestBaseAndRange) {
  EngineUnit* fi = place("FI", 0, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  fi->m_moves = 10;
  fi->m_fuel = 0;
  MapLoc base;
  // Reports failure as kNoLoc. The unit has 10 points in hand, so it is the lack of a base that
  // decides.
  EXPECT_EQ(m_engine->nearest_base(base, *fi, fi->m_loc, false, false), kNoLoc);
  // Three answers are told apart: 0 when a base can still be reached afterwards, 1 when there is
  // one but too far, 2 when there is none.
  EXPECT_EQ(m_engine->out_of_range_after_move(*fi, 10, MapLoc(3, 2)), 2) << "no base at all";

  EngineUnit* city = place("CI", 0, MapLoc(6, 2));
  EXPECT_EQ(m_engine->nearest_base(base, *fi, fi->m_loc, false, false), city->m_loc);
  // The result comes back twice, as the return value and through the first argument, and the two
  // must agree.
  EXPECT_EQ(base, city->m_loc);
  EXPECT_EQ(m_engine->nearest_base(base, *fi, MapLoc(22, 2), false, false), kNoLoc) << "off the map";

  // The way out and the way on to the base at (6, 2) are added and compared with the budget. To
  // (3, 2) that is 1 + 3 = 4, so 4 is enough and 3 is not; to (1, 2) it is 1 + 5 = 6.
  struct Case {
    int32_t budget;
    MapLoc target;
    int32_t answer;
  } cases[] = {
      {10, MapLoc(3, 2), 0},  // 1 there, 3 on to the base
      {4, MapLoc(3, 2), 0},   // exactly enough
      {3, MapLoc(3, 2), 1},   // cannot get back
      {2, MapLoc(1, 2), 1},   // away from the base: 1 + 5
      {6, MapLoc(1, 2), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_engine->out_of_range_after_move(*fi, c.budget, c.target), c.answer)
        << "budget " << c.budget << " to " << c.target.x;

  // A second base beyond the target rescues a move that cannot get back to the
  // first one.
  EngineUnit* fi2 = place("FI", 0, MapLoc(5, 7), LEVEL_OVERFLIGHT);
  fi2->m_moves = 10;
  place("CI", 0, MapLoc(7, 7));
  // 2 + 4 = 6 exceeds the budget of 5. The city at (6, 2) does not help, being 5 squares from the
  // target.
  EXPECT_EQ(m_engine->out_of_range_after_move(*fi2, 5, MapLoc(3, 7)), 1) << "2 there, 4 back";
  place("CI", 0, MapLoc(1, 7));
  // The base is looked for from the target, not from the start: 2 + 2 = 4 fits into 5.
  EXPECT_EQ(m_engine->out_of_range_after_move(*fi2, 5, MapLoc(3, 7)), 0) << "2 there, 2 on";

  // Types without a range never run out.
  EngineUnit* in = place("IN", 0, MapLoc(8, 8));
  // Even a budget of 0 gives the answer 0, because a unit without a range needs no base.
  EXPECT_EQ(m_engine->out_of_range_after_move(*in, 0, MapLoc(9, 9)), 0);
}

TEST_F(MovementTest, GroundRangeCountsFuelAsSquares) {
  // A ground type with a range: movement and fuel together make the budget.
  type("IN")->range = 3;
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  place("CI", 0, MapLoc(5, 1));
  in->m_moves = 1;
  in->m_fuel = 2;
  MapLoc base;
  // 1 point and 2 fuel add up to 3, one short of the city 4 columns away. One more fuel closes the
  // gap.
  EXPECT_EQ(m_engine->nearest_base(base, *in, in->m_loc, false, false), kNoLoc) << "4 away, 3 to go";
  in->m_fuel = 3;
  EXPECT_EQ(m_engine->nearest_base(base, *in, in->m_loc, false, false), MapLoc(5, 1));
}

// ---- fuel, exploring

TEST_F(MovementTest, OutOfFuel) {
  // Gives the type a range, so that the orbit row tests the empty tanks and not a type that needs
  // no fuel.
  type("SA")->range = 2;
  // A unit is out when points and fuel are both 0 while it is off the ground. One point or one
  // fuel left, m_landed, a host, the ground level or a type without a range each saves it.
  struct Case {
    const char* type;
    int32_t level;
    bool landed;
    int32_t moves, fuel;
    bool hosted;
    bool out;
  } cases[] = {
      {"FI", LEVEL_OVERFLIGHT, false, 0, 0, false, true},  {"FI", LEVEL_OVERFLIGHT, false, 1, 0, false, false},
      {"FI", LEVEL_OVERFLIGHT, false, 0, 1, false, false}, {"FI", LEVEL_GROUND, true, 0, 0, false, false},
      {"FI", LEVEL_GROUND, false, 0, 0, true, false},      {"SA", LEVEL_ORBITAL, false, 0, 0, false, true},
      {"SA", LEVEL_GROUND, false, 0, 0, false, false},     {"IN", LEVEL_GROUND, false, 0, 0, false, false},
      {"SB", LEVEL_SUB_GROUND, false, 0, 0, false, false},  // no range
  };
  EngineUnit* city = place("CI", 0, MapLoc(8, 8));
  int i = 0;
  for (const Case& c : cases) {
    // The case number picks the square, eight to a row, so that no two units share one. The city
    // stands in column 8, outside that block.
    EngineUnit* u = c.hosted ? place_in(c.type, city) : place(c.type, 0, MapLoc(i % 8, i / 8), c.level);
    u->m_landed = c.landed;
    u->m_moves = c.moves;
    u->m_fuel = c.fuel;
    EXPECT_EQ(m_engine->out_of_fuel(*u), c.out) << "case " << i;
    ++i;
  }
}

TEST_F(MovementTest, CountUnexploredAround) {
  // All terrain visible: there are no grids and nothing left to explore.
  m_config.m_rules.m_def_exp_mode = 4;
  // Radius 2 with no grid made yet: the mode has to be looked at before the grid is.
  EXPECT_EQ(m_engine->count_unexplored_around(2, 0, MapLoc(5, 5)), 0);

  m_config.m_rules.m_def_exp_mode = 1;
  make_grids(false);
  // Radius 1 covers the square and its neighbours, 3 x 3 = 9.
  EXPECT_EQ(m_engine->count_unexplored_around(1, 0, MapLoc(5, 5)), 9);
  grid(0).set_explored(MapLoc(5, 5));
  grid(0).set_explored(MapLoc(6, 6));
  // Two of the nine are explored, the centre among them, which shows that the centre is counted.
  EXPECT_EQ(m_engine->count_unexplored_around(1, 0, MapLoc(5, 5)), 7);
  EXPECT_EQ(m_engine->count_unexplored_around(1, 1, MapLoc(5, 5)), 9) << "another player's grid";
  // Radius 0 is the square itself, and that is already explored.
  EXPECT_EQ(m_engine->count_unexplored_around(0, 0, MapLoc(5, 5)), 0);
  // Five of the nine positions fall off a flat map at its corner and are not counted.
  EXPECT_EQ(m_engine->count_unexplored_around(1, 0, MapLoc(0, 0)), 4) << "the corner of a flat map";
  EXPECT_EQ(m_engine->count_unexplored_around(1, 5, MapLoc(5, 5)), 0) << "no such player";
  EXPECT_EQ(m_engine->count_unexplored_around(1, 0, MapLoc(50, 5)), 0) << "off the map";

  remap(10, 10, true, true);
  // The new map needs new grids, which also forget what was explored above.
  make_grids(false);
  EXPECT_EQ(m_engine->count_unexplored_around(1, 0, MapLoc(0, 0)), 9) << "the corner of a wrapping map";
}

// ---- mines on arrival

TEST_F(MovementTest, MineOnArrivalStrikesGroundAndLandedUnitsOnly) {
  // A strength of 100 makes hits nearly certain, 0 nearly rules them out. The mine tests choose
  // one end or the other, so that random rolls do not blur the result.
  m_engine->m_unit_db.mine = 100;
  const MapLoc sq(4, 4);
  put_mine(1, sq);
  EngineUnit* flying = place("FI", 0, sq, LEVEL_OVERFLIGHT);
  EXPECT_FALSE(m_engine->check_mine_on_arrival(flying, m_events));
  EXPECT_NE(m_engine->m_map->mine_at(sq), nullptr) << "an airborne unit passes over";
  EXPECT_TRUE(of_type(m_events, EVENT_DETONATION).empty());

  EngineUnit* landed = place("FI", 0, MapLoc(5, 5), LEVEL_GROUND);
  // The level alone would not tell it from an aircraft that shares the ground level while still
  // airborne; the flag says it stands on the square.
  landed->m_landed = true;
  put_mine(1, MapLoc(5, 5));
  // Kept before the blast, because the unit is destroyed and its pointer must not be read again.
  const int32_t landed_id = landed->id();
  const bool destroyed = m_engine->check_mine_on_arrival(landed, m_events);
  const auto blasts = of_type(m_events, EVENT_DETONATION);
  ASSERT_EQ(blasts.size(), 1u) << "a landed aircraft sets the mine off";
  // Addressed to the owner of the unit that set it off, not to player 1 who laid the mine.
  EXPECT_EQ(blasts[0]->m_player, 0);
  EXPECT_EQ(static_cast<const DetonationEvent*>(blasts[0])->m_loc, MapLoc(5, 5));
  EXPECT_FALSE(static_cast<const DetonationEvent*>(blasts[0])->m_nuclear);
  EXPECT_TRUE(destroyed) << "a mine of probability 100 against 3 hits";
  EXPECT_EQ(m_engine->find_unit(landed_id), nullptr);
}

TEST_F(MovementTest, MineThatDisabledTypesPassUnharmed) {
  type("EN")->disables_mines = true;
  const MapLoc sq(4, 4);
  put_mine(1, sq);
  EngineUnit* en = place("EN", 0, sq);
  EXPECT_FALSE(m_engine->check_mine_on_arrival(en, m_events));
  EXPECT_NE(m_engine->m_map->mine_at(sq), nullptr) << "the mine stays";
  // The pass is silent: neither a blast nor a square update is sent.
  EXPECT_TRUE(m_events.empty());
}

TEST_F(MovementTest, MineExplosionOutcomes) {
  m_config.m_rules.m_def_exp_mode = 2;
  // The grids are needed to check that the blast records the mine as known.
  make_grids(true);
  // Nearly certain hits: the infantry (2 hits) dies, the mine keeps a charge.
  m_engine->m_unit_db.mine = 100;
  const MapLoc sq(4, 4);
  put_mine(1, sq);
  EngineUnit* in = place("IN", 0, sq);
  const int32_t id = in->id();
  EXPECT_TRUE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  auto deaths = of_type(m_events, EVENT_UNIT_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  // Reason 11 is what a death by mine carries, unlike the 6 of an aircraft that runs dry.
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_reason, 11);
  ASSERT_NE(m_engine->m_map->mine_at(sq), nullptr);
  // Of the 2 charges one is spent, so the mine stays on the map for the next unit.
  EXPECT_EQ(m_engine->m_map->mine_at(sq)->m_charges, 1);
  EXPECT_TRUE(grid(0).test(sq, VIEW_MINE_KNOWN)) << "the owner now knows of the mine";

  // Nearly certain misses: the armour survives and the mine is gone at once.
  m_events.clear();
  // The next unit meets the same mine, down to its last charge.
  m_engine->m_unit_db.mine = 0;
  EngineUnit* ar = place("AR", 0, sq);
  EXPECT_FALSE(m_engine->check_mine_on_arrival(ar, m_events));
  EXPECT_EQ(m_engine->m_map->mine_at(sq), nullptr);
  EXPECT_EQ(ar->m_hits, 9);
  const auto squares = of_type(m_events, EVENT_LOCATION_UPDATE);
  // A lower bound, because further updates may follow; the checks depend on the order of the first
  // two.
  ASSERT_GE(squares.size(), 2u);
  auto* shown = static_cast<const LocationUpdateEvent*>(squares[0]);
  // m_mine_known says that the player has knowledge of the square, m_mine what that knowledge is.
  // The survivor's owner therefore ends with known set and no mine.
  EXPECT_TRUE(shown->m_mine_known[0]);
  EXPECT_TRUE(shown->m_mine[0]) << "first the mine shows";
  auto* gone = static_cast<const LocationUpdateEvent*>(squares[1]);
  EXPECT_FALSE(gone->m_mine[0]) << "then the survivor sees it gone";
}

TEST_F(MovementTest, ArrivalWithoutMineCorrectsAFalseMemory) {
  make_grids(true);
  const MapLoc sq(3, 3);
  // Sets the memory without a mine on the map, as when another unit has already cleared it.
  grid(0).set(sq, VIEW_MINE_KNOWN);
  m_engine->m_map->set_road(sq);
  EngineUnit* in = place("IN", 0, sq);
  EXPECT_FALSE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_FALSE(grid(0).test(sq, VIEW_MINE_KNOWN));
  auto updates = of_type(m_events, EVENT_LOCATION_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  auto* u = static_cast<const LocationUpdateEvent*>(updates[0]);
  EXPECT_EQ(u->m_player, 0);
  ASSERT_EQ(u->size(), 1u);
  EXPECT_EQ(u->m_locs[0], sq);
  // The update describes the whole square, so the road must be sent along or the player's picture
  // would lose it.
  EXPECT_TRUE(u->m_road[0]);
  EXPECT_TRUE(u->m_mine_known[0]);
  EXPECT_FALSE(u->m_mine[0]);

  // Nothing remembered, nothing said.
  m_events.clear();
  // The first arrival cleared the bit, so a second one on the same square has nothing left to
  // correct.
  EXPECT_FALSE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_TRUE(m_events.empty());

  // All visible: no grids, and the owner is told each time.
  m_engine->m_view_grids.clear();
  m_config.m_rules.m_def_exp_mode = 4;
  EXPECT_FALSE(m_engine->check_mine_on_arrival(in, m_events));
  EXPECT_EQ(of_type(m_events, EVENT_LOCATION_UPDATE).size(), 1u);
}

// ---- one step

TEST_F(MovementTest, PlainStepPaysAndReports) {
  EngineUnit* in = place("IN", 0, MapLoc(2, 2));
  in->m_moves = 3;
  // Cost, direction, destination and origin are given by hand, so the engine is tested on what it
  // does with them and not on how they are found.
  EXPECT_EQ(m_engine->execute_step(in, 1, 2, MapLoc(3, 2), MapLoc(2, 2), entering(), m_events), 0);
  EXPECT_EQ(in->m_loc, MapLoc(3, 2));
  EXPECT_EQ(in->m_moves, 2);
  EXPECT_TRUE(in->m_acted);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(3, 2)), in);
  // The old square has to be cleared, or one unit would be found in two places.
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(2, 2)), nullptr);
  auto ups = updates_of(m_events, in);
  // Points, acted and location travel in one event, so the player never sees a half-finished step.
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_TRUE(ups[0]->changed(UPDATE_MOVES));
  EXPECT_TRUE(ups[0]->changed(UPDATE_ACTED));
  EXPECT_TRUE(ups[0]->changed(UPDATE_LOC));
  EXPECT_EQ(ups[0]->m_loc, MapLoc(3, 2));
  // Nothing may wait unsent after a step; a change left pending would be reported late, along with
  // some other action.
  EXPECT_FALSE(m_engine->any_dirty());

  // The last points spent: 61, though nothing is wrong with the unit.
  EXPECT_EQ(m_engine->execute_step(in, 2, 2, MapLoc(4, 2), MapLoc(3, 2), entering(), m_events), 61);
  EXPECT_EQ(in->m_moves, 0);
  EXPECT_EQ(in->m_loc, MapLoc(4, 2));

  // A step that costs more than is left (a crippled unit's last move) leaves 0.
  in->m_moves = 1;
  // 1 - 3 would be -2; the points stop at 0 instead.
  EXPECT_EQ(m_engine->execute_step(in, 3, 2, MapLoc(5, 2), MapLoc(4, 2), entering(), m_events), 61);
  EXPECT_EQ(in->m_moves, 0);

  // Staying in place (direction 8) pays and scans where it stands.
  in->m_moves = 2;
  // A default outcome has enters unset, which suits a unit that does not change squares.
  EXPECT_EQ(m_engine->execute_step(in, 1, 8, in->m_loc, in->m_loc, StepOutcome{}, m_events), 0);
  EXPECT_EQ(in->m_loc, MapLoc(5, 2));
  EXPECT_EQ(in->m_moves, 1);
}

TEST_F(MovementTest, StepIntoACarrierAndOutAgain) {
  // The sea under the carrier is closed to the IN itself; boarding is what makes the step
  // possible.
  set_terrain(MapLoc(3, 2), T_SEA);
  type("TR")->override_terrain = true;  // land units may board it afloat
  EngineUnit* tr = place("TR", 0, MapLoc(3, 2));
  EngineUnit* in = place("IN", 0, MapLoc(2, 2));
  in->m_moves = 3;
  EXPECT_EQ(step(in, 2, m_events), 0);
  EXPECT_EQ(in->m_my_host, tr);
  ASSERT_EQ(tr->m_cargo.size(), 1u);
  EXPECT_EQ(in->m_loc, tr->m_loc);
  auto tr_ups = updates_of(m_events, tr);
  ASSERT_EQ(tr_ups.size(), 1u);
  EXPECT_TRUE(tr_ups[0]->changed(UPDATE_CARGO));
  // Two units change in this step, and each one's event may carry its own changes only.
  EXPECT_FALSE(tr_ups[0]->changed(UPDATE_MOVES)) << "the mover's fields stay the mover's";
  auto in_ups = updates_of(m_events, in);
  ASSERT_EQ(in_ups.size(), 1u);
  EXPECT_TRUE(in_ups[0]->changed(UPDATE_HOST));
  EXPECT_EQ(in_ups[0]->m_host_id, tr->id());

  // A stopping carry ends the boarder's turn.
  m_engine->m_unit_db.find_type(BasicId("TR"))->can_carry[0].stops = true;
  EngineUnit* in2 = place("IN", 0, MapLoc(2, 3));
  in2->m_moves = 3;
  EXPECT_EQ(step(in2, 1, m_events), 61);
  EXPECT_EQ(in2->m_my_host, tr);
  // All 3 points go, not just the price of the step, and that is why the answer was 61.
  EXPECT_EQ(in2->m_moves, 0);

  // Off the carrier onto land: unloaded, the carrier reports its cargo.
  m_events.clear();
  in->m_moves = 2;
  EXPECT_EQ(step(in, 6, m_events), 0);
  EXPECT_EQ(in->m_my_host, nullptr);
  EXPECT_EQ(in->m_loc, MapLoc(2, 2));
  // The second boarder stays: unloading takes out the mover alone.
  EXPECT_EQ(tr->m_cargo.size(), 1u);
  tr_ups = updates_of(m_events, tr);
  ASSERT_EQ(tr_ups.size(), 1u);
  EXPECT_TRUE(tr_ups[0]->changed(UPDATE_CARGO));
  in_ups = updates_of(m_events, in);
  ASSERT_EQ(in_ups.size(), 1u);
  EXPECT_TRUE(in_ups[0]->changed(UPDATE_HOST));
  // -1 stands for no host in the event.
  EXPECT_EQ(in_ups[0]->m_host_id, -1);
}

TEST_F(MovementTest, CarrierTakesAUnitAboard) {
  // A transport sails onto a landing craft afloat: the craft is loaded, put on
  // sentry (the transport sentries loaded units), and no longer dug in.
  set_terrain(MapLoc(2, 2), T_SEA);
  set_terrain(MapLoc(3, 2), T_SEA);
  EngineUnit* tr = place("TR", 0, MapLoc(2, 2));
  EngineUnit* lc = place("LC", 0, MapLoc(3, 2));
  lc->m_dug_in = true;
  lc->m_moves = 3;
  // By position again: the third entry of TR's carry list has to be the one for LC.
  m_engine->m_unit_db.find_type(BasicId("TR"))->can_carry[2].stops = true;
  tr->m_moves = 5;
  // The mover is the carrier this time, and the unit that goes aboard is the one already on the
  // square.
  EXPECT_EQ(step(tr, 2, m_events), 0);
  EXPECT_EQ(lc->m_my_host, tr);
  EXPECT_FALSE(lc->m_dug_in);
  EXPECT_EQ(lc->m_moves, 0) << "a stopping carry";
  EXPECT_TRUE(lc->m_acted);
  EXPECT_EQ(current_kind(lc), ORDER_SENTRY);
  bool reported = false;
  // Several updates for the loaded unit are allowed, but one of them must carry host, dug-in and
  // landed together.
  for (const UnitUpdateEvent* e : updates_of(m_events, lc))
    if (e->changed(UPDATE_HOST) && e->changed(UPDATE_DUG_IN) && e->changed(UPDATE_LANDED)) reported = true;
  EXPECT_TRUE(reported);
  auto tr_ups = updates_of(m_events, tr);
  ASSERT_FALSE(tr_ups.empty());
  // Looks at the last update, because the carrier's cargo and its new place belong in its closing
  // report.
  EXPECT_TRUE(tr_ups.back()->changed(UPDATE_CARGO));
  EXPECT_TRUE(tr_ups.back()->changed(UPDATE_LOC));
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(MovementTest, AircraftLevels) {
  // Leaving a square, the fighter lets an airborne fighter below it rise.
  const MapLoc s(2, 2), d(3, 2);
  EngineUnit* fi = place("FI", 0, s, LEVEL_OVERFLIGHT);
  // Shares the square with the one above, yet is not m_landed: it is still airborne and was merely
  // pushed down. That makes it free to rise.
  EngineUnit* below = place("FI", 0, s, LEVEL_GROUND);
  EngineUnit* parked = place("FI", 0, MapLoc(6, 6), LEVEL_GROUND);
  parked->m_landed = true;
  fi->m_moves = 5;
  // One fuel in reserve keeps running dry out of this test.
  fi->m_fuel = 1;
  EXPECT_EQ(step(fi, 2, m_events), 0);
  EXPECT_EQ(fi->m_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(below->m_level, LEVEL_OVERFLIGHT) << "the last one above has gone";
  EXPECT_EQ(m_engine->overflight_unit_at(s), below);
  bool level_reported = false;
  // Any one of its updates may carry the level, so the results are joined by or.
  for (const UnitUpdateEvent* e : updates_of(m_events, below)) level_reported |= e->changed(UPDATE_LEVEL);
  EXPECT_TRUE(level_reported);

  // A landed fighter stays put when the one above leaves.
  EngineUnit* above = place("FI", 0, MapLoc(6, 6), LEVEL_OVERFLIGHT);
  above->m_moves = 5;
  above->m_fuel = 1;
  EXPECT_EQ(step(above, 2, m_events), 0);
  EXPECT_EQ(parked->m_level, LEVEL_GROUND);

  // Joining an air stack above an empty ground: the one there goes down.
  EngineUnit* second = place("FI", 0, MapLoc(4, 2), LEVEL_OVERFLIGHT);
  second->m_moves = 5;
  second->m_fuel = 1;
  EXPECT_EQ(step(second, 6, m_events), 0);
  EXPECT_EQ(second->m_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(fi->m_level, LEVEL_GROUND);
  EXPECT_EQ(m_engine->overflight_unit_at(d), second);

  // Without ends_airborne an aircraft comes down to the ground.
  StepOutcome down = entering();
  // The level at the end comes from the outcome that is passed in. These two calls differ in
  // ends_airborne and end on different levels.
  EXPECT_EQ(m_engine->execute_step(second, 1, 2, MapLoc(5, 2), d, down, m_events), 0);
  EXPECT_EQ(second->m_level, LEVEL_GROUND);
  StepOutcome up = entering();
  up.ends_airborne = true;
  EXPECT_EQ(m_engine->execute_step(second, 1, 2, MapLoc(6, 2), MapLoc(5, 2), up, m_events), 0);
  EXPECT_EQ(second->m_level, LEVEL_OVERFLIGHT);
}

TEST_F(MovementTest, RaisedGroundUnits) {
  // Passing over an own unit on a road raises the mover; the next step down.
  for (int x = 1; x <= 4; ++x) m_engine->m_map->set_road(MapLoc(x, 1));
  type("IN")->uses_roads = true;
  EngineUnit* blocker = place("AR", 0, MapLoc(2, 1));
  EngineUnit* in = place("IN", 0, MapLoc(1, 1));
  in->m_moves = 5;
  EXPECT_EQ(step(in, 2, m_events), 0);
  EXPECT_EQ(in->m_loc, blocker->m_loc);
  // A ground unit on the overflight level is not flying. The raised level just lets two units
  // share a square for the time being.
  EXPECT_EQ(in->m_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(step(in, 2, m_events), 0);
  EXPECT_EQ(in->m_level, LEVEL_GROUND);

  // A raised unit left alone on a square comes down.
  EngineUnit* raised = place("IN", 0, MapLoc(6, 6), LEVEL_OVERFLIGHT);
  EngineUnit* leaving = place("AR", 0, MapLoc(6, 6));
  leaving->m_moves = 4;
  // The unit underneath leaves to the south, and the one above must drop without having moved
  // itself.
  EXPECT_EQ(step(leaving, 4, m_events), 0);
  EXPECT_EQ(raised->m_level, LEVEL_GROUND);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(6, 6)), raised);

  // Settling into an own carrier in place.
  EngineUnit* city = place("CI", 0, MapLoc(8, 8));
  EngineUnit* hover = place("IN", 0, MapLoc(8, 8), LEVEL_OVERFLIGHT);
  hover->m_moves = 2;
  // Direction 8 with a default outcome names no boarding, yet the unit ends up inside the city:
  // staying in place also settles what is hovering.
  EXPECT_EQ(m_engine->execute_step(hover, 1, 8, hover->m_loc, hover->m_loc, StepOutcome{}, m_events), 0);
  EXPECT_EQ(hover->m_my_host, city);
  EXPECT_EQ(hover->m_level, LEVEL_GROUND);
}

TEST_F(MovementTest, AircraftOutOfFuelCrashes) {
  EngineUnit* fi = place("FI", 0, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  const int32_t id = fi->id();
  // The step takes the last point, and with fuel at 0 there is nothing to draw on: 57 instead of
  // 61.
  fi->m_moves = 1;
  fi->m_fuel = 0;
  EXPECT_EQ(step(fi, 2, m_events), 57);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  auto deaths = of_type(m_events, EVENT_UNIT_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_unit_id, id);
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_reason, 6);
  // The arrival square must be empty too, or lookups would lead to a destroyed unit.
  EXPECT_EQ(m_engine->overflight_unit_at(MapLoc(3, 2)), nullptr);

  // A type that can re-enter keeps flying on empty.
  type("FI")->can_reenter = true;
  EngineUnit* glider = place("FI", 0, MapLoc(5, 5), LEVEL_OVERFLIGHT);
  glider->m_moves = 1;
  EXPECT_EQ(step(glider, 2, m_events), 61);
  EXPECT_NE(m_engine->find_unit(glider->id()), nullptr);

  // Landing in an own city on the last point is no crash either.
  type("FI")->can_reenter = false;
  EngineUnit* city = place("CI", 0, MapLoc(8, 2));
  EngineUnit* home = place("FI", 0, MapLoc(7, 2), LEVEL_OVERFLIGHT);
  home->m_moves = 1;
  EXPECT_EQ(step(home, 2, m_events), 61);
  // Going aboard has to be settled before the fuel check. Judged while still in the air with 0
  // points, the unit would be lost.
  EXPECT_EQ(home->m_my_host, city);
  EXPECT_EQ(home->m_level, LEVEL_GROUND);
}

TEST_F(MovementTest, AirborneOverAMineLandedOnOne) {
  m_engine->m_unit_db.mine = 100;
  put_mine(1, MapLoc(3, 2));
  EngineUnit* fi = place("FI", 0, MapLoc(2, 2), LEVEL_OVERFLIGHT);
  fi->m_moves = 5;
  fi->m_fuel = 1;
  EXPECT_EQ(step(fi, 2, m_events), 0);
  EXPECT_NE(m_engine->m_map->mine_at(MapLoc(3, 2)), nullptr);
  EXPECT_TRUE(of_type(m_events, EVENT_DETONATION).empty());
}

TEST_F(MovementTest, OffMapDestinationIsRefused) {
  EngineUnit* in = place("IN", 0, MapLoc(2, 2));
  in->m_moves = 3;
  // The square is refused before anything is paid or moved, so position and points are as they
  // were.
  EXPECT_EQ(m_engine->execute_step(in, 1, 2, MapLoc(10, 2), in->m_loc, entering(), m_events), 58);
  EXPECT_EQ(in->m_loc, MapLoc(2, 2));
  EXPECT_EQ(in->m_moves, 3);
}

// The scripted run: one step explores and spots an enemy, the next sets off a
// mine, and an aircraft without fuel crashes.
TEST_F(MovementTest, ScriptedStepsExploreSpotMineAndCrash) {
  // Mode 1 with blank grids, so that what player 0 knows can come from this run alone.
  m_config.m_rules.m_def_exp_mode = 1;
  make_grids(false);
  for (const char* id : {"IN", "FI"}) {
    UnitType* t = type(id);
    // A scan radius of 1 in each entry makes the reach easy to follow: from (2, 1) it covers
    // columns 1 to 3 and rows 0 to 2.
    for (int32_t& r : t->base_scan) r = 1;
  }
  // Follows the scan edits, so the database is prepared with the radius of 1.
  m_engine->m_unit_db.prepare_for_game();
  m_engine->m_unit_db.mine = 100;  // the mine nearly always scores
  m_engine->m_phase = PHASE_PLAYING;
  m_engine->m_turn = 3;

  EngineUnit* scout = place("IN", 0, MapLoc(1, 1));
  scout->m_moves = 3;
  EngineUnit* enemy = place("IN", 1, MapLoc(3, 2));
  // Two squares east of the scout's start, so the first step brings it next to the mine and the
  // second onto it.
  put_mine(1, MapLoc(3, 1));

  // Step 1: east to (2,1). New squares around it are explored, the enemy two
  // squares off the start is spotted.
  ASSERT_EQ(step(scout, 2, m_events), 0);
  bool explored_new = false;
  for (const GameEvent* e : of_type(m_events, EVENT_LOCATION_UPDATE)) {
    auto* u = static_cast<const LocationUpdateEvent*>(e);
    // Updates for the other player are skipped; just what player 0 is told counts as exploring
    // here.
    if (u->m_player != 0) continue;
    for (MapLoc l : u->m_locs) explored_new |= l == MapLoc(3, 1);
  }
  EXPECT_TRUE(explored_new);
  EXPECT_TRUE(grid(0).is_explored(MapLoc(3, 2)));
  // Column 4 lies one beyond the reach of a scan from column 2.
  EXPECT_FALSE(grid(0).is_explored(MapLoc(4, 1))) << "out of reach";
  bool spotted = false;
  for (const GameEvent* e : of_type(m_events, EVENT_SIGHTING)) {
    auto* s = static_cast<const SightingEvent*>(e);
    // The event's unit is tested for null before its owner and place are read.
    spotted |= s->m_player == 0 && s->m_unit && s->m_unit->m_owner == 1 && s->m_unit->m_loc == enemy->m_loc;
  }
  EXPECT_TRUE(spotted);
  // Besides the event, the engine keeps a record of the sighting for player 0, and it must name
  // the same unit.
  const HardSpot* spot = m_engine->ground_spot_at(enemy->m_loc, 0);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->m_unit_id, enemy->id());
  // Spotting works both ways: the enemy at (3, 2) is next to the scout and sees it as well.
  EXPECT_TRUE(scout->m_spotted);
  EXPECT_FALSE(grid(0).test(MapLoc(3, 1), VIEW_MINE_KNOWN)) << "the enemy's mine is not seen";

  // Step 2: onto the unknown mine, which destroys the scout.
  m_events.clear();
  const int32_t scout_id = scout->id();
  EXPECT_EQ(step(scout, 2, m_events), 57);
  EXPECT_EQ(m_engine->find_unit(scout_id), nullptr);
  ASSERT_EQ(of_type(m_events, EVENT_DETONATION).size(), 1u);
  auto deaths = of_type(m_events, EVENT_UNIT_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_reason, 11);
  // The knowledge outlives the scout, so the player's next path can avoid the square.
  EXPECT_TRUE(grid(0).test(MapLoc(3, 1), VIEW_MINE_KNOWN));
  ASSERT_NE(m_engine->m_map->mine_at(MapLoc(3, 1)), nullptr);
  EXPECT_EQ(m_engine->m_map->mine_at(MapLoc(3, 1))->m_charges, 1);

  // Step 3: a fighter on its last point and no fuel crashes where it arrives.
  m_events.clear();
  EngineUnit* fi = place("FI", 0, MapLoc(6, 6), LEVEL_OVERFLIGHT);
  const int32_t fi_id = fi->id();
  fi->m_moves = 1;
  // North from (6, 6) to (6, 5). A scan of 1 from there reaches row 4, so seeing (6, 4) explored
  // proves the scan ran at the arrival square before the crash.
  EXPECT_EQ(step(fi, 0, m_events), 57);
  EXPECT_EQ(m_engine->find_unit(fi_id), nullptr);
  deaths = of_type(m_events, EVENT_UNIT_DEATH);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(static_cast<const UnitDeathEvent*>(deaths[0])->m_reason, 6);
  EXPECT_TRUE(grid(0).is_explored(MapLoc(6, 4))) << "it explored before it fell";
  // Holds even when the mover was destroyed during the step: no unsent change may be left behind
  // for a unit that is gone.
  EXPECT_FALSE(m_engine->any_dirty());
}

}  // namespace
}  // namespace enginetest
