// Moving along a planned path: the checks before anything moves, walking and
// re-planning, the fuel warning, stopping for enemies in sight, the Move To leg
// and its waypoints, and Go Home with the landing at the base.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Source/check_move.h"
#include "Source/map_events.h"
#include "Source/path_terrain.h"
#include "Source/unit_update_event.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// The engine with a single-step move of its own: the engine's cost and the move
// check's verdict, then the step itself. A step at a hostile unit only counts
// the attack (combat is not what these tests look at). A script may take over
// any step. Every test also runs with the engine's own single-step move.
class StepEngine : public TestEngine {
 public:
  using TestEngine::TestEngine;

  // One request for a step, as the path code made it: flags is 1 while more steps are to follow
  // and 0 on the last one.
  struct Call {
    int32_t direction;
    uint8_t flags;
  };
  using Script = std::function<std::optional<int32_t>(EngineUnit*, int32_t, uint8_t, EventQueue&)>;

  // The call is recorded before anything is decided, so refused and scripted steps count as well.
  // A script that returns no value lets the normal step go ahead, and scripts are asked first
  // whichever single step is in use.
  int32_t move_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events) override {
    m_calls.push_back({direction, flags});
    if (m_script)
      if (std::optional<int32_t> r = m_script(unit, direction, flags, events)) return *r;
    if (m_engine_step) return run_move_step(unit, direction, flags, events);
    return real_step(unit, direction, flags, events);
  }

  // The refusals come in a fixed order: no movement left (61), no neighbouring square (58), the
  // move check's own verdict, then the cost. Nothing about the unit changes until execute_step at
  // the end.
  int32_t real_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events) {
    if (unit->m_moves <= 0) return 61;
    MapLoc to = unit->m_loc;
    if (!step_location(to, XDir(direction), YDir(direction))) return 58;
    int32_t cost = step_cost(*unit, to);
    StepOrigin origin;
    origin.loc = unit->m_loc;
    origin.road = m_map->has_road(unit->m_loc);
    origin.category = path_category_id_at(*m_path_callbacks, unit->m_loc);
    bool enters = false, airborne = false, with_overflight = false, boards = false, transfer = false;
    bool lands_other = false, raised = false;
    // Starting at the impossible cost means that a check which sets no cost leaves step_cost's
    // figure to win the minimum below.
    int32_t checked = IMPOSSIBLE_COST;
    // A single step is both the first and the last of its path, hence both marks.
    const int32_t rc = check_move(path_unit(*unit, false), origin, to, PATH_STEP_FIRST | PATH_STEP_LAST,
                                  *m_path_callbacks, checked, enters, airborne, flags != 0, with_overflight, boards,
                                  transfer, lands_other, raised);
    // This range of verdicts must be tested before the plain refusal below, or a hostile square
    // would be handed back as an ordinary refusal and no attack counted.
    if (rc >= MOVE_HOSTILE_ORBITAL && rc <= MOVE_HOSTILE_SUB_MIXED) {
      ++m_attacks;
      return COMBAT_ATTACKER_LIVES;
    }
    if (rc != 0) return rc;
    cost = std::min(cost, checked);
    if (cost == IMPOSSIBLE_COST) return 58;
    // The answer is 58 when the type's speed is below the cost, and 60 when just the points left
    // are too few. With cost 3 and 2 points left, a speed of 2 gives 58 and a speed of 3 gives 60.
    if (cost > unit->m_moves) return unit->m_type_info->speed < cost ? 58 : 60;
    // The flags found by the check are handed over by name, since execute_step takes the outcome
    // as decided here.
    StepOutcome o;
    o.with_overflight = with_overflight;
    o.mover_boards = boards;
    o.transfer = transfer;
    o.enters = enters;
    o.ends_airborne = airborne;
    o.lands_other = lands_other;
    o.ends_raised = raised;
    return execute_step(unit, cost, direction, to, unit->m_loc, o, events);
  }

  // Every step asked for, in order; the tests read its length, directions and flags.
  std::vector<Call> m_calls;
  Script m_script;
  int32_t m_attacks = 0;
  // The engine's own single-step move (the round-robin engine's) instead.
  bool m_engine_step = false;
};

// Fog that lifts where the move check looks: a square the owner has not
// explored becomes explored the moment the check asks who stands there, so the
// next plan knows what refused the step. The path search never asks about
// unexplored squares, so only the checks of the steps lift it.
// Every question is counted by square.
PlayerViewGrid* g_fog = nullptr;
// These are globals because the occupant callback is a plain function pointer and cannot capture
// the fixture; its context argument belongs to the real callback.
std::vector<MapLoc>* g_lifted = nullptr;
std::map<int32_t, int32_t>* g_asked = nullptr;
decltype(PathCallbacks::occupant_at) g_real_occupant = nullptr;

// Stands in for the real callback and passes every argument on unchanged, so the answers stay the
// engine's own. The count goes up before the fog is looked at, which makes it independent of
// whether a grid is given.
const UnitType* watching_occupant(int level, MapLoc loc, int32_t* owner, int32_t* out_level, int32_t* cargo,
                                  int32_t* id, void* context) {
  if (g_asked) ++(*g_asked)[loc.key()];
  // A square counts as explored after the first question, so it enters the list once, however
  // often it is asked about afterwards.
  if (g_fog && loc.x < g_fog->width() && loc.y < g_fog->height() && !g_fog->is_explored(loc)) {
    g_fog->set_explored(loc);
    g_lifted->push_back(loc);
  }
  return g_real_occupant(level, loc, owner, out_level, cargo, id, context);
}

// The bool parameter picks the single step: false for real_step, true for the engine's own. Both
// must satisfy the same expectations, except where a test branches on GetParam().
class PathMovementTest : public EngineFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fresh();
  }
  // The globals point into this fixture and its engine, so they are cleared before either goes
  // away.
  void TearDown() override {
    g_fog = nullptr;
    g_lifted = nullptr;
    g_asked = nullptr;
    g_real_occupant = nullptr;
    EngineFixture::TearDown();
  }

  // Two players on a map of plains, the engine with its own single step.
  void fresh(int w = 10, int h = 10) {
    // The engine made here is dropped at once; the config and databases it leaves in m_config are
    // what the StepEngine below is built from.
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}}, w, h);
    m_engine.reset();
    auto e = std::make_unique<StepEngine>(m_config);
    e->m_unit_db.copy_from(m_config.m_unit_db);
    e->m_unit_db.prepare_for_game();
    e->m_terr_db.copy_from(m_config.m_terr_db);
    // The old engine's database went with the reset, so the current one has to be set to the new
    // engine's copy.
    set_current_unit_db(&e->m_unit_db);
    e->allocate_player_tables();
    auto map = std::make_unique<GameMap>(w, h, false, false);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
    e->set_map(std::move(map));
    e->m_cur_player = 0;
    e->m_engine_step = GetParam();
    m_engine = std::move(e);
    // Reseeding here gives each case of a table the same random numbers, whatever the cases before
    // it used up.
    mt_seed(1);
    mt_seed2(2);
    // The lists of lifted and asked squares are not cleared here, and the watch is not put on the
    // new engine. A test that calls fresh() again has to see to both.
    m_events.clear();
    m_scan.clear();
  }

  // The cast holds because fresh() installs a StepEngine before any test body runs.
  StepEngine& engine() { return static_cast<StepEngine&>(*m_engine); }
  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }

  EngineUnit* unit(const char* t, int32_t owner, MapLoc loc, int32_t moves, int32_t level = LEVEL_GROUND) {
    EngineUnit* u = place(t, owner, loc, level);
    // Set after placing, so the test's number replaces whatever movement placing gave.
    u->m_moves = moves;
    return u;
  }

  // Row y between sea rows: a corridor of plains.
  void corridor(int32_t y) {
    // Both neighbouring rows are written, so y must lie between 1 and the height less 2.
    for (int x = 0; x < m_engine->m_map->width(); ++x) {
      set_terrain(MapLoc(x, y - 1), T_SEA);
      set_terrain(MapLoc(x, y + 1), T_SEA);
    }
  }
  // A ring of sea around the square.
  void sea_ring(MapLoc centre) {
    // The centre keeps its own terrain and must be at least one square from the edge: around (8,
    // 8) on a 10 by 10 map the ring covers 7 to 9 both ways.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx != 0 || dy != 0) set_terrain(MapLoc(centre.x + dx, centre.y + dy), T_SEA);
  }
  // Changes the type, so every unit of it is affected. The database's largest range is raised
  // along with it but not lowered.
  void scan_range(const char* t, int32_t r) {
    for (int32_t& v : type(t)->base_scan) v = r;
    m_engine->m_unit_db.largest_scan_range = std::max(m_engine->m_unit_db.largest_scan_range, r);
  }
  // Exploration mode 1 with one view grid per player; player 0 knows only the
  // squares given.
  PlayerViewGrid& fog(const std::vector<MapLoc>& unknown_to_player0) {
    m_config.m_rules.m_def_exp_mode = 1;
    const int w = m_engine->m_map->width(), h = m_engine->m_map->height();
    m_engine->m_view_grids.clear();
    m_engine->m_resource_memory.clear();
    for (int32_t p = 0; p < m_engine->m_total_players; ++p) {
      m_engine->m_view_grids.push_back(std::make_unique<PlayerViewGrid>(w, h, p != 0));
      m_engine->m_resource_memory.emplace_back();
    }
    PlayerViewGrid& g = *m_engine->m_view_grids[0];
    // The list names the squares player 0 does not know; all others are marked explored. The other
    // players' grids are created with the flag set instead.
    std::set<int32_t> unknown;
    for (MapLoc l : unknown_to_player0) unknown.insert(l.key());
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (!unknown.count(MapLoc(x, y).key())) g.set_explored(MapLoc(x, y));
    return g;
  }
  // Who stands where is asked through a watch that counts the questions and,
  // given a grid, lifts the fog where it is asked.
  void watch_checks(PlayerViewGrid* lift) {
    // Call this after fresh(), which brings new callbacks, and once per engine: a second call
    // would save the watch itself as the real callback, and it would then call itself without end.
    g_fog = lift;
    g_lifted = &m_lifted;
    g_asked = &m_asked;
    g_real_occupant = m_engine->m_path_callbacks->occupant_at;
    m_engine->m_path_callbacks->occupant_at = watching_occupant;
  }

  int32_t move(EngineUnit* u, MapLoc to, bool avoid = false) {
    return m_engine->move_along_path(u, to, avoid, m_events);
  }
  // Counts calls of move_step, refused ones included. A square turned down by the path code's own
  // check beforehand does not appear here.
  std::size_t steps() { return engine().m_calls.size(); }
  std::vector<uint8_t> step_flags() {
    std::vector<uint8_t> out;
    for (const auto& c : engine().m_calls) out.push_back(c.flags);
    return out;
  }
  static std::set<int32_t> keys(std::initializer_list<MapLoc> locs) {
    std::set<int32_t> out;
    for (MapLoc l : locs) out.insert(l.key());
    return out;
  }
  std::size_t events_for(int32_t type, int32_t player) {
    std::size_t n = 0;
    for (const GameEvent* e : of_type(m_events, type)) n += e->m_player == player;
    return n;
  }
  // A unit can be reported several times in one queue, so the latest update is returned, or null
  // when there is none.
  static const UnitUpdateEvent* last_update_of(const EventQueue& q, const EngineUnit* u) {
    const UnitUpdateEvent* found = nullptr;
    for (const GameEvent* e : of_type(q, EVENT_UNIT_UPDATE)) {
      auto* update = static_cast<const UnitUpdateEvent*>(e);
      if (update->m_unit_id == u->id()) found = update;
    }
    return found;
  }
  bool dirty_clear() const { return !m_engine->any_dirty(); }

  std::vector<MapLoc> m_lifted;
  std::map<int32_t, int32_t> m_asked;
};

// ---- before anything moves

TEST_P(PathMovementTest, RefusedBeforeAnythingMoves) {
  struct Case {
    const char* what;
    const char* type;
    int32_t level;
    int32_t moves;
    MapLoc target;
    int32_t result;
  } cases[] = {
      {"a type without speed", "CI", LEVEL_GROUND, 3, MapLoc(5, 5), 58},
      {"an orbital unit on the ground", "SA", LEVEL_GROUND, 3, MapLoc(5, 5), 58},
      {"a sub-level unit on the ground", "SB", LEVEL_GROUND, 3, MapLoc(5, 5), 58},
      {"a ground unit in orbit", "IN", LEVEL_ORBITAL, 3, MapLoc(5, 5), 58},
      {"a ground unit below ground", "IN", LEVEL_SUB_GROUND, 3, MapLoc(5, 5), 58},
      {"an air unit re-entering", "FI", LEVEL_REENTRY, 3, MapLoc(5, 5), 58},
      {"a target off the map", "IN", LEVEL_GROUND, 3, MapLoc(10, 2), 58},
      {"a target of none", "IN", LEVEL_GROUND, 3, kNoLoc, 58},
      // Movement is looked at before any plan: the target cannot be reached.
      {"no movement points", "IN", LEVEL_GROUND, 0, MapLoc(8, 8), 61},
  };
  // Each case gets a new engine, since the step log and the units would otherwise carry over into
  // the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // The ring cuts (8, 8) off for a ground unit. A plan made first would answer 58, so the 61 of
    // the last case shows that movement is tested earlier.
    sea_ring(MapLoc(8, 8));
    EngineUnit* u = unit(c.type, 0, MapLoc(2, 2), c.moves, c.level);
    EXPECT_EQ(move(u, c.target), c.result);
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(u->m_loc, MapLoc(2, 2));
    EXPECT_EQ(u->m_moves, c.moves);
  }
}

// The first call uses up the request and answers 59 without a step; the second, with the same
// three points, walks the two squares.
TEST_P(PathMovementTest, StopRequestedByTheLastStepEndsTheNextMoveAtOnce) {
  EngineUnit* u = unit("IN", 0, MapLoc(2, 2), 3);
  u->m_stop_next_step = true;
  EXPECT_EQ(move(u, MapLoc(4, 2)), 59);
  EXPECT_FALSE(u->m_stop_next_step);
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(move(u, MapLoc(4, 2)), 0) << "asked once only";
  EXPECT_EQ(u->m_loc, MapLoc(4, 2));
}

// ---- walking

TEST_P(PathMovementTest, WalksThePathOneStepAtATime) {
  // From (1, 1) to (4, 1) is three steps of one point each. With 3 points the unit arrives and
  // still gets 61; with 2 it stops at (3, 1), and both steps carry flag 1 because the target was
  // still ahead.
  struct Case {
    int32_t moves;
    bool avoid;
    int32_t result;
    MapLoc ends;
    std::vector<uint8_t> flags;  // the continue flag of each step
  } cases[] = {
      {5, false, 0, MapLoc(4, 1), {1, 1, 0}},
      {5, true, 0, MapLoc(4, 1), {1, 1, 0}},
      {3, false, 61, MapLoc(4, 1), {1, 1, 0}},  // the last step used the last point
      {2, true, 61, MapLoc(3, 1), {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moves << " moves, avoid " << c.avoid);
    fresh();
    corridor(1);
    EngineUnit* u = unit("IN", 0, MapLoc(1, 1), c.moves);
    EXPECT_EQ(move(u, MapLoc(4, 1), c.avoid), c.result);
    EXPECT_EQ(u->m_loc, c.ends);
    EXPECT_EQ(step_flags(), c.flags);
    for (const auto& call : engine().m_calls) EXPECT_EQ(call.direction, 2) << "east";
    std::set<int32_t> expected;
    // The squares are collected only when avoiding is asked for. With 2 points they are (1, 1),
    // (2, 1) and (3, 1).
    if (c.avoid)
      for (int x = 1; x <= c.ends.x; ++x) expected.insert(MapLoc(x, 1).key());
    EXPECT_EQ(u->m_visited, expected) << "every square of the leg, the start included";
    EXPECT_TRUE(dirty_clear());
  }
}

TEST_P(PathMovementTest, StandingOnTheTargetEndsAtOnce) {
  EngineUnit* u = unit("IN", 0, MapLoc(3, 3), 3);
  EXPECT_EQ(move(u, MapLoc(3, 3)), 0);
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(u->m_moves, 3);
}

TEST_P(PathMovementTest, VisitedSquaresAreAvoidedOnlyWhenAsked) {
  corridor(1);
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  // Marked by hand as if the leg had already passed here. The corridor has no way round, so
  // avoiding leaves no path, while the second call ignores the mark and takes four steps.
  u->m_visited.insert(MapLoc(3, 1).key());
  EXPECT_EQ(move(u, MapLoc(5, 1), true), 58) << "the only way runs over a square of this leg";
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(move(u, MapLoc(5, 1), false), 0);
  EXPECT_EQ(u->m_loc, MapLoc(5, 1));
}

TEST_P(PathMovementTest, NoWayIsImpossibleAndAWayOnlyThroughAnOwnUnitIsBlocked) {
  struct Case {
    const char* what;
    MapLoc own_unit;  // none: no unit in the way
    MapLoc target;
    int32_t result;
    MapLoc ends;
  } cases[] = {
      {"the target is cut off", kNoLoc, MapLoc(8, 5), 58, MapLoc(1, 1)},
      // The plain search may not share the first square; the boarding search may.
      {"an own unit on the first square", MapLoc(2, 1), MapLoc(5, 1), 63, MapLoc(1, 1)},
      // Passing an own unit is planned; stepping onto it is the single step's refusal.
      {"an own unit further on", MapLoc(3, 1), MapLoc(5, 1), 63, MapLoc(2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    corridor(1);
    sea_ring(MapLoc(8, 5));
    // A blocker at (2, 1) stops the unit before its first step. One at (3, 1) lets it take a step
    // to (2, 1) first, so the same 63 comes with a different end square.
    if (!c.own_unit.is_none()) place("AR", 0, c.own_unit);
    EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
    EXPECT_EQ(move(u, c.target), c.result);
    EXPECT_EQ(u->m_loc, c.ends);
  }
}

// ---- re-planning

TEST_P(PathMovementTest, RefusedSquaresArePlannedAround) {
  // Hidden enemies around (5, 5) on its way south to (5, 9): each plan's first
  // square is refused until the only free way out, over the mountain north,
  // is the cheapest left. Six re-plans are allowed; the seventh refusal ends it.
  struct Case {
    int32_t blockers;
    int32_t result;
    MapLoc ends;
  } cases[] = {{1, 0, MapLoc(5, 9)}, {6, 0, MapLoc(5, 9)}, {7, 58, MapLoc(5, 5)}};
  // All neighbours of (5, 5) except the mountain at (5, 4), beginning on the side of the target. A
  // case uses the first entries, as many as it has blockers.
  const MapLoc order[] = {{5, 6}, {4, 6}, {6, 6}, {4, 5}, {6, 5}, {6, 4}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blockers << " blockers");
    fresh();
    // fresh() leaves this list alone, and squares from the previous case would spoil the
    // comparison below.
    m_lifted.clear();
    set_terrain(MapLoc(5, 4), T_MOUNTAIN);
    std::vector<MapLoc> hidden(order, order + c.blockers);
    if (c.blockers == 1) {
      // The straight way is the cheapest by far.
      set_terrain(MapLoc(4, 6), T_MOUNTAIN);
      set_terrain(MapLoc(6, 6), T_MOUNTAIN);
    }
    // Six blockers leave (4, 4) and (5, 4) open. Sea on the first leaves the mountain as the one
    // way out, which the plan after the sixth refusal must take.
    if (c.blockers == 6) set_terrain(MapLoc(4, 4), T_SEA);
    std::vector<EngineUnit*> enemies;
    for (MapLoc l : hidden) enemies.push_back(place("IN", 1, l));
    // The grid is owned by the engine, so this reference is good until the next fresh().
    watch_checks(&fog(hidden));
    EngineUnit* u = unit("IN", 0, MapLoc(5, 5), 20);

    EXPECT_EQ(move(u, MapLoc(5, 9)), c.result);
    EXPECT_EQ(u->m_loc, c.ends);
    std::set<int32_t> lifted, expected;
    for (MapLoc l : m_lifted) lifted.insert(l.key());
    for (MapLoc l : hidden) expected.insert(l.key());
    // Equal sets show that each hidden enemy was met; the equal list length below adds that none
    // was entered again.
    EXPECT_EQ(lifted, expected) << "every hidden enemy refused one plan";
    EXPECT_EQ(m_lifted.size(), hidden.size()) << "none of them twice";
    EXPECT_EQ(engine().m_attacks, 0);
    // The hits are those the infantry was placed with, so being refused by an enemy did it no
    // harm.
    for (EngineUnit* e : enemies) EXPECT_EQ(e->m_hits, 2);
  }
}

TEST_P(PathMovementTest, TheSameSquareRefusedTwiceEndsAtOnce) {
  // Nothing is learnt of the hidden enemy: the new plan runs into it again.
  corridor(1);
  EngineUnit* enemy = place("IN", 1, MapLoc(3, 1));
  // The enemy's square stays hidden for the whole test, because the watch below gets no grid and
  // just counts. The planner keeps seeing a free corridor.
  fog({MapLoc(3, 1)});
  watch_checks(nullptr);
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  EXPECT_EQ(move(u, MapLoc(5, 1)), 58);
  EXPECT_EQ(u->m_loc, MapLoc(2, 1)) << "it stops in front of the enemy";
  // The one recorded step leads to (2, 1). The refusals of (3, 1) come from the check made before
  // a step is asked for, so they are counted through the occupant questions instead.
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(engine().m_attacks, 0) << "a square on the way is never attacked";
  EXPECT_EQ(enemy->m_loc, MapLoc(3, 1));

  // The square was put to the move check twice, not once per allowed re-plan.
  const int32_t asked = m_asked[MapLoc(3, 1).key()];
  m_asked.clear();
  StepOrigin origin;
  origin.loc = u->m_loc;
  origin.category = path_category_id_at(*m_engine->m_path_callbacks, u->m_loc);
  int32_t cost = 0;
  bool f1 = false, f2 = false, f4 = false, f5 = false, f6 = false, f7 = false, f8 = false;
  // One direct check from the same square measures how many questions a single check asks. If that
  // is 2, the move must have asked 4; a larger total would mean that further plans ran into the
  // same enemy. The true stands where real_step passes flags != 0, so this is a step with more to
  // follow.
  EXPECT_EQ(check_move(m_engine->path_unit(*u, false), origin, MapLoc(3, 1), PATH_STEP_FIRST | PATH_STEP_LAST,
                       *m_engine->m_path_callbacks, cost, f1, f2, true, f4, f5, f6, f7, f8),
            MOVE_HOSTILE_GROUND);
  const int32_t per_check = m_asked[MapLoc(3, 1).key()];
  ASSERT_GT(per_check, 0);
  EXPECT_EQ(asked, 2 * per_check);
}

TEST_P(PathMovementTest, SquaresThatBecomeKnownOnTheWayMakeANewPlan) {
  // A wall of sea at x = 3 with a gap at the top, none of it known: the first
  // plan runs straight through the wall, and each step's exploring shows more.
  std::vector<MapLoc> unknown;
  // Only the start and the target are left out, so at first player 0 knows nothing of what lies
  // between them.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      if (MapLoc(x, y) != MapLoc(1, 5) && MapLoc(x, y) != MapLoc(5, 5)) unknown.push_back(MapLoc(x, y));
  for (int y = 1; y < 10; ++y) set_terrain(MapLoc(3, y), T_SEA);
  fog(unknown);
  // A range of 1 shows just the neighbouring squares, so the wall comes to light piece by piece
  // and not in one go.
  scan_range("IN", 1);
  EngineUnit* u = unit("IN", 0, MapLoc(1, 5), 30);
  EXPECT_EQ(move(u, MapLoc(5, 5)), 0);
  EXPECT_EQ(u->m_loc, MapLoc(5, 5));
  EXPECT_GT(events_for(EVENT_LOCATION_UPDATE, 0), 0u);
  // Straight through the wall would be four steps. By the gap at (3, 0) it takes at least five up
  // and five down, so eight or more rules out the direct way.
  EXPECT_GE(steps(), 8u) << "round by the gap";
}

// ---- fuel

TEST_P(PathMovementTest, FuelWarningComesOnceAndTheNextMoveGoesOn) {
  // Two points and no fuel: one square east and back to the city costs three.
  place("CI", 0, MapLoc(1, 2));
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 2, LEVEL_OVERFLIGHT);
  fi->m_fuel = 0;

  EXPECT_EQ(move(fi, MapLoc(3, 2)), 62);
  // The mark is what lets the next call through. The step clears it again, so a later move can be
  // warned anew.
  EXPECT_TRUE(fi->m_fuel_warned);
  EXPECT_EQ(steps(), 0u) << "the warning comes before the step";
  EXPECT_EQ(fi->m_loc, MapLoc(2, 2));

  EXPECT_EQ(move(fi, MapLoc(3, 2)), 0) << "warned once; the next move goes on";
  EXPECT_FALSE(fi->m_fuel_warned);
  EXPECT_EQ(fi->m_loc, MapLoc(3, 2));
  EXPECT_EQ(steps(), 1u);
}

TEST_P(PathMovementTest, FuelWarningThroughTheMoveToLeg) {
  place("CI", 0, MapLoc(1, 2));
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 2, LEVEL_OVERFLIGHT);
  int32_t out = 0;
  // The warning is not an end for the order: it answers later and stays to be run again. The
  // second run finds the mark set, makes the step and finishes.
  EXPECT_EQ(m_engine->order_move_to_step(fi, MapLoc(3, 2), out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(out, 62);
  EXPECT_EQ(m_engine->order_move_to_step(fi, MapLoc(3, 2), out, m_events), GE::ORDER_FINISHED);
  EXPECT_EQ(out, 0);
}

TEST_P(PathMovementTest, TypesWithoutRangeAreNeverWarned) {
  corridor(1);
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  // Set by hand, since this type would not get the mark by itself; the test shows that walking
  // clears it all the same.
  u->m_fuel_warned = true;
  EXPECT_EQ(move(u, MapLoc(3, 1)), 0);
  EXPECT_FALSE(u->m_fuel_warned) << "the mark goes with the first step";
}

// ---- enemies in sight

class SightingStopTest : public PathMovementTest {
 protected:
  // The enemy stands beyond the sea row, so it can be seen but is not in the way. With range 2 it
  // is out of sight from (1, 5), three columns off, and in sight from (2, 5), two columns and two
  // rows off.
  void SetUp() override {
    PathMovementTest::SetUp();
    corridor(5);
    scan_range("IN", 2);
    m_enemy = place("IN", 1, MapLoc(4, 3));
    m_scan.clear();
  }
  EngineUnit* m_enemy = nullptr;
};

TEST_P(SightingStopTest, AnEnemyComingIntoSightStopsTheMove) {
  EngineUnit* u = unit("IN", 0, MapLoc(1, 5), 3);
  // If the enemy were known from the start, it would not be newly sighted on the way and nothing
  // would stop the move.
  ASSERT_TRUE(m_engine->m_hardspot_maps[0].empty()) << "not seen from the start";
  EXPECT_EQ(move(u, MapLoc(6, 5)), 59);
  EXPECT_EQ(u->m_loc, MapLoc(2, 5)) << "the enemy is two squares off from here";
  EXPECT_EQ(u->m_moves, 2);
  EXPECT_FALSE(u->m_stop_next_step) << "movement is left: the player decides now";
  EXPECT_EQ(events_for(EVENT_SIGHTING, 0), 1u) << "the step's events are handed on";
  EXPECT_TRUE(dirty_clear());
}

TEST_P(SightingStopTest, SightedWithTheLastPointTheNextMoveStopsAtOnce) {
  EngineUnit* u = unit("IN", 0, MapLoc(1, 5), 1);
  // The step uses the last point and shows the enemy at once: the sighting's 59 is answered and
  // not 61. As no movement is left to decide about, the stop is kept for the next move.
  EXPECT_EQ(move(u, MapLoc(6, 5)), 59);
  EXPECT_TRUE(u->m_stop_next_step);
  EXPECT_EQ(u->m_loc, MapLoc(2, 5));

  u->m_moves = 3;  // a new turn
  // This call does nothing but use up the kept stop; all three points are still there afterwards.
  EXPECT_EQ(move(u, MapLoc(6, 5)), 59);
  EXPECT_FALSE(u->m_stop_next_step);
  EXPECT_EQ(steps(), 1u) << "no step was made";

  // Three steps lead from (2, 5) to (5, 5) with the enemy in sight, so it is the spent movement
  // that ends this one.
  EXPECT_EQ(move(u, MapLoc(6, 5)), 61) << "an enemy already in sight stops nothing";
  EXPECT_EQ(u->m_loc, MapLoc(5, 5));
}

TEST_P(SightingStopTest, EventsForOtherPlayersStopNothing) {
  // The step is scripted to tell the enemy's owner of a sighting.
  EngineUnit* u = unit("FI", 0, MapLoc(1, 5), 3, LEVEL_OVERFLIGHT);
  u->m_fuel = 2;
  // The script wraps real_step and adds an event for player 1 after each step. It answers every
  // step itself, so both parameter values run the same step here.
  engine().m_script = [this](EngineUnit* mover, int32_t dir, uint8_t flags,
                             EventQueue& events) -> std::optional<int32_t> {
    const int32_t r = engine().real_step(mover, dir, flags, events);
    events.push(std::make_unique<GameEvent>(EVENT_SIGHTING, 1));
    return r;
  };
  EXPECT_EQ(move(u, MapLoc(3, 5)), 0);
  EXPECT_EQ(u->m_loc, MapLoc(3, 5));
  // Two squares are two steps, and each adds one such event, so neither was lost or ended the
  // move.
  EXPECT_GE(events_for(EVENT_SIGHTING, 1), 2u);
}

// ---- the Move To leg

TEST_P(PathMovementTest, MoveToLeg) {
  struct Case {
    const char* what;
    // Runs after the terrain is laid and before the moving unit is placed, so a case can put
    // something in its way.
    std::function<void()> prepare;
    int32_t moves;
    MapLoc target;
    // The status does not follow from the result code alone: 61 is finished when the unit arrived
    // with its last point, and later when it is still short of the target.
    int32_t status;
    int32_t out;
    MapLoc ends;
  } cases[] = {
      {"already at the target", [] {}, 3, MapLoc(1, 1), GE::ORDER_FINISHED, -1, MapLoc(1, 1)},
      {"reaches the target", [] {}, 5, MapLoc(4, 1), GE::ORDER_FINISHED, 0, MapLoc(4, 1)},
      {"reaches it with the last point", [] {}, 3, MapLoc(4, 1), GE::ORDER_FINISHED, 61, MapLoc(4, 1)},
      {"movement runs out on the way", [] {}, 2, MapLoc(4, 1), GE::ORDER_LATER, 61, MapLoc(3, 1)},
      {"an own unit blocks the way", [this] { place("AR", 0, MapLoc(2, 1)); }, 5, MapLoc(4, 1),
       GE::ORDER_BLOCKED, 63, MapLoc(1, 1)},
      {"no way to a far target", [] {}, 5, MapLoc(8, 5), GE::ORDER_GO_ON, 58, MapLoc(1, 1)},
      {"a target off the map", [] {}, 5, MapLoc(1, 12), GE::ORDER_GO_ON, 58, MapLoc(1, 1)},
      {"no movement left", [] {}, 0, MapLoc(4, 1), GE::ORDER_LATER, 61, MapLoc(1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    corridor(1);
    sea_ring(MapLoc(8, 5));
    c.prepare();
    EngineUnit* u = unit("IN", 0, MapLoc(1, 1), c.moves);
    // A value no step returns, so the case that starts on its target shows that out is left
    // untouched.
    int32_t out = -1;
    EXPECT_EQ(m_engine->order_move_to_step(u, c.target, out, m_events), c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(u->m_loc, c.ends);
    EXPECT_TRUE(dirty_clear());
  }
}

TEST_P(PathMovementTest, MoveToLegStepsAtAnEnemyOnTheNeighbouringTarget) {
  corridor(1);
  EngineUnit* enemy = place("IN", 1, MapLoc(2, 1));
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  int32_t out = -1;
  const int32_t status = m_engine->order_move_to_step(u, enemy->m_loc, out, m_events);
  // Checked fatally because back() on an empty list is undefined.
  ASSERT_FALSE(engine().m_calls.empty());
  EXPECT_EQ(engine().m_calls.back().direction, 2);
  EXPECT_EQ(engine().m_calls.back().flags, 0) << "the last step, which may attack";
  // The two single steps part here: real_step counts the attack and answers COMBAT_ATTACKER_LIVES,
  // while the engine's own asks its combat rules. The unit stays where it is either way.
  if (!GetParam()) {
    EXPECT_EQ(engine().m_attacks, 1);
    EXPECT_EQ(out, 49);
    EXPECT_EQ(status, GE::ORDER_FINISHED) << "an attack made counts as the step made";
  } else {
    // The tiny database gives infantry no attack on infantry: nothing happens.
    EXPECT_EQ(out, 48);
    EXPECT_EQ(status, GE::ORDER_GO_ON);
  }
  EXPECT_EQ(u->m_loc, MapLoc(1, 1));
}

// A hostile target further away is walked up to and met by the last step, as a
// neighbouring one is; the plan may end on it.
TEST_P(PathMovementTest, MoveToLegWalksUpToADistantEnemyTargetAndStepsAtIt) {
  corridor(1);
  EngineUnit* enemy = place("IN", 1, MapLoc(4, 1));
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  int32_t out = -1;
  const int32_t status = m_engine->order_move_to_step(u, enemy->m_loc, out, m_events);
  EXPECT_NE(out, GE::OUT_IMPOSSIBLE) << "the enemy on the target does not make the way impossible";
  // Two steps bring it next to the enemy at (4, 1), and the third is aimed at the enemy's square,
  // so the unit must still be at (3, 1).
  EXPECT_EQ(u->m_loc, MapLoc(3, 1));
  ASSERT_FALSE(engine().m_calls.empty());
  EXPECT_EQ(engine().m_calls.back().flags, 0) << "the last step, which may attack";
  if (!GetParam()) {
    EXPECT_EQ(engine().m_attacks, 1);
    EXPECT_EQ(status, GE::ORDER_FINISHED);
  } else {
    EXPECT_EQ(out, 48);
    EXPECT_EQ(status, GE::ORDER_GO_ON);
  }
}

TEST_P(PathMovementTest, MoveToLegOfAUnitDestroyedOnTheWay) {
  corridor(1);
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  // Taken now, because u must not be read once the script has killed the unit.
  const int32_t id = u->id();
  // The unit dies inside its own step, so the code that asked for the step must find this out
  // before it touches the unit again.
  engine().m_script = [this](EngineUnit* mover, int32_t, uint8_t, EventQueue& events) -> std::optional<int32_t> {
    m_engine->kill_unit(mover, UnitDeathReason::DEATH_MINE, nullptr, events);
    return 57;
  };
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_move_to_step(u, MapLoc(4, 1), out, m_events), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(out, 57);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  EXPECT_EQ(steps(), 1u);
  EXPECT_GT(events_for(EVENT_UNIT_DEATH, 0), 0u) << "the step's events still reach the sink";
}

TEST_P(PathMovementTest, MoveToOrderStopsOncePerWaypoint) {
  corridor(5);
  EngineUnit* u = unit("IN", 0, MapLoc(0, 5), 20);
  u->m_orders.append(std::make_unique<PathEngineOrder>(
      ORDER_MOVE_TO, std::vector<MapLoc>{MapLoc(2, 5), MapLoc(4, 5), MapLoc(6, 5)}, 0));
  // Makes the appended order the current one, which the check below and the first execution depend
  // on.
  m_engine->advance_orders(u);
  ASSERT_NE(u->m_orders.current(), nullptr);

  const MapLoc reached[] = {{2, 5}, {4, 5}, {6, 5}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "execution " << i + 1);
    // Each run covers one leg of two squares, so the step count goes 2, 4, 6 although there is
    // movement for far more.
    EXPECT_EQ(m_engine->execute_orders(u, m_events), 0);
    EXPECT_EQ(u->m_loc, reached[i]) << "one waypoint per execution";
    EXPECT_EQ(steps(), static_cast<std::size_t>(2 * (i + 1)));
    EXPECT_TRUE(u->m_visited.empty()) << "a new leg starts with nothing visited";
    // After the last waypoint there is no current order left to look at; the index is compared
    // just for the first two runs.
    if (i < 2) {
      auto* order = dynamic_cast<PathEngineOrder*>(u->m_orders.current());
      ASSERT_NE(order, nullptr);
      EXPECT_EQ(order->m_index, i + 1);
    }
  }
  EXPECT_EQ(u->m_orders.current(), nullptr) << "the last waypoint finishes the order";
  // Six squares at one point each, out of 20.
  EXPECT_EQ(u->m_moves, 14);
}

// ---- Go Home

TEST_P(PathMovementTest, GoHomeReachesTheNearestBase) {
  // This city is four squares away, the one at (9, 9) seven. The foreign city at (3, 2) is nearest
  // of all and lies on the straight way, so ending at (6, 2) shows that the owner counts.
  EngineUnit* near_city = place("CI", 0, MapLoc(6, 2));
  place("CI", 0, MapLoc(9, 9));
  place("CI", 1, MapLoc(3, 2));  // no base of this owner
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 10, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_go_home(fi, out, m_events), GE::ORDER_FINISHED);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(fi->m_loc, MapLoc(6, 2));
  EXPECT_EQ(fi->m_my_host, near_city) << "the last step boards it";
  // The fighter set out in overflight; boarding brings it down to the ground level.
  EXPECT_EQ(fi->m_level, LEVEL_GROUND);
  EXPECT_TRUE(dirty_clear());
}

TEST_P(PathMovementTest, GoHomeOverItsBaseLandsInIt) {
  // City and fighter share the square but sit in different level tables, so there is no path to
  // walk, just the landing to make.
  EngineUnit* city = place("CI", 0, MapLoc(4, 4));
  EngineUnit* fi = unit("FI", 0, MapLoc(4, 4), 10, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  int32_t out = -1;
  EXPECT_EQ(m_engine->order_go_home(fi, out, m_events), GE::ORDER_FINISHED);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(fi->m_my_host, city);
  EXPECT_EQ(fi->m_level, LEVEL_GROUND);
  // Host and cargo are two ends of one link, and the tables are a third record of it. Landing has
  // to change all of them, so each is looked at by itself.
  EXPECT_NE(std::find(city->m_cargo.begin(), city->m_cargo.end(), fi), city->m_cargo.end());
  EXPECT_EQ(m_engine->overflight_unit_at(MapLoc(4, 4)), nullptr) << "it left the overflight table";
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(4, 4)), city);

  // Both sides of the landing must be reported: the city for its cargo, the fighter for its host
  // and level.
  const UnitUpdateEvent* city_update = last_update_of(m_events, city);
  ASSERT_NE(city_update, nullptr);
  EXPECT_TRUE(city_update->changed(UPDATE_CARGO));
  const UnitUpdateEvent* fi_update = last_update_of(m_events, fi);
  ASSERT_NE(fi_update, nullptr);
  EXPECT_TRUE(fi_update->changed(UPDATE_HOST));
  EXPECT_TRUE(fi_update->changed(UPDATE_LEVEL));
  EXPECT_FALSE(fi_update->changed(UPDATE_CARGO)) << "the carrier's flag stays with the carrier's update";
  EXPECT_TRUE(dirty_clear());
}

TEST_P(PathMovementTest, GoHomeOfAGroundUnitBoardsItsCity) {
  corridor(1);
  EngineUnit* city = place("CI", 0, MapLoc(4, 1));
  EngineUnit* u = unit("IN", 0, MapLoc(1, 1), 5);
  int32_t out = -1;
  // Three steps along the corridor, the last of which goes into the city; no separate landing is
  // needed.
  EXPECT_EQ(m_engine->order_go_home(u, out, m_events), GE::ORDER_FINISHED);
  EXPECT_EQ(u->m_my_host, city);
  EXPECT_EQ(u->m_loc, MapLoc(4, 1));
}

TEST_P(PathMovementTest, GoHomeWithoutABaseFailsCleanly) {
  struct Case {
    const char* what;
    MapLoc city;  // none: no city at all
    int32_t city_owner;
    int32_t moves;
    int32_t fuel;
  } cases[] = {
      {"no base anywhere", kNoLoc, 0, 10, 1},
      {"a base out of reach", MapLoc(7, 2), 0, 2, 0},
      {"a foreign city is no base", MapLoc(4, 2), 1, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (!c.city.is_none()) place("CI", c.city_owner, c.city);
    EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), c.moves, LEVEL_OVERFLIGHT);
    fi->m_fuel = c.fuel;
    // Placing the units may have queued events, and the test for an empty queue below is meant for
    // Go Home alone.
    m_events.clear();
    int32_t out = 0;
    // Without a base the order gives up and lets the next one run, with 58 as the reason and the
    // unit's square and points as they were.
    EXPECT_EQ(m_engine->order_go_home(fi, out, m_events), GE::ORDER_GO_ON);
    EXPECT_EQ(out, 58);
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(fi->m_loc, MapLoc(2, 2));
    EXPECT_EQ(fi->m_moves, c.moves);
  }
}

TEST_P(PathMovementTest, GoHomeWaitsOverABaseWithNothingToLandIn) {
  // An air carrier with room for one fighter, already holding one: a second
  // one over it cannot board, and nothing stands below.
  auto* carrier_type = new UnitType();
  carrier_type->basic_id = BasicId("CV");
  carrier_type->class_info = UC_AIR;
  carrier_type->speed = 6;
  carrier_type->max_strength = 5;
  carrier_type->portage_value = 5;
  carrier_type->portage_capacity = 1;
  carrier_type->move_costs = {{'P', 1}, {'M', 1}, {'S', 1}};
  carrier_type->can_carry.push_back(TransportEntry{BasicId("FI"), false, false, 0, false});
  UnitType::set_string(carrier_type->long_name, "CV");
  UnitType::set_string(carrier_type->short_name, "CV");
  UnitType::set_string(carrier_type->abbreviation, "CV");
  m_engine->m_unit_db.add_type(carrier_type);

  EngineUnit* cv = place("CV", 0, MapLoc(6, 2), LEVEL_OVERFLIGHT);
  // Takes the single place, so the carrier over which the fighter waits has no room for it.
  place_in("FI", cv);
  EngineUnit* fi = unit("FI", 0, MapLoc(6, 2), 10, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  int32_t out = -1;
  // The answer is later and not a failure: the fighter is at its base already, and a place may
  // come free on another turn.
  EXPECT_EQ(m_engine->order_go_home(fi, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(fi->m_loc, MapLoc(6, 2));
  EXPECT_EQ(fi->m_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(fi->m_my_host, nullptr);
  EXPECT_TRUE(dirty_clear());
}

TEST_P(PathMovementTest, GoHomeUntilClearTurnsFinishedIntoLater) {
  EngineUnit* city = place("CI", 0, MapLoc(6, 2));
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 10, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  int32_t out = -1;
  // The same flight answers finished when Go Home is run directly. The wrapper turns that into
  // later, although the fighter is already in the city and out is 0.
  EXPECT_EQ(m_engine->go_home_until_clear(fi, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(fi->m_my_host, city);
}

TEST_P(PathMovementTest, GoHomeUntilClearGoesOnWhileEnemiesComeIntoSight) {
  // The first step uses the last point and shows an enemy: Go Home answers 59
  // and is run again, which finds the movement used up.
  scan_range("FI", 2);
  place("CI", 0, MapLoc(6, 2));
  // Three columns from the start and two from x = 3, so with range 2 it comes into sight on the
  // first step.
  place("IN", 1, MapLoc(5, 2));
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 1, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  m_scan.clear();
  int32_t out = -1;
  EXPECT_EQ(m_engine->go_home_until_clear(fi, out, m_events), GE::ORDER_LATER);
  EXPECT_EQ(out, 61);
  // The row is left open because (3, 1), (3, 2) and (3, 3) are all three steps from the city, so
  // each is a shortest way.
  EXPECT_EQ(fi->m_loc.x, 3) << "one step toward the base";
  EXPECT_FALSE(fi->m_stop_next_step) << "the stop was used up by the second run";
  // Repeating the order must not make a second step: the one point was spent in the first run.
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(events_for(EVENT_SIGHTING, 0), 1u);
}

TEST_P(PathMovementTest, GoHomeOfAUnitDestroyedOnTheWay) {
  place("CI", 0, MapLoc(6, 2));
  EngineUnit* fi = unit("FI", 0, MapLoc(2, 2), 10, LEVEL_OVERFLIGHT);
  fi->m_fuel = 1;
  // As in the Move To test, the unit is killed inside its step, so Go Home must report it gone
  // without trying to land it.
  engine().m_script = [this](EngineUnit* mover, int32_t, uint8_t, EventQueue& events) -> std::optional<int32_t> {
    m_engine->kill_unit(mover, UnitDeathReason::DEATH_CRASHED, nullptr, events);
    return 57;
  };
  int32_t out = 0;
  EXPECT_EQ(m_engine->order_go_home(fi, out, m_events), GE::ORDER_UNIT_GONE);
  EXPECT_EQ(out, 57);
  EXPECT_EQ(steps(), 1u);
}

// Gives the two runs of each test readable endings in place of 0 and 1, so a failure shows which
// single step was in use.
std::string step_name(const testing::TestParamInfo<bool>& info) { return info.param ? "EngineStep" : "OwnStep"; }
INSTANTIATE_TEST_SUITE_P(Steps, PathMovementTest, testing::Bool(), step_name);
// The derived fixture is a test suite of its own and does not take over the line above; without
// this one its tests would not be run.
INSTANTIATE_TEST_SUITE_P(Steps, SightingStopTest, testing::Bool(), step_name);

}  // namespace
}  // namespace enginetest
