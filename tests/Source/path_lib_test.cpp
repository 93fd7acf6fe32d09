#include "Source/path_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <queue>
#include <random>
#include <string>

#include "tests/Source/path_reference.h"
#include "tests/Source/path_test_world.h"

using namespace pathtest;

namespace {

constexpr uint16_t kPlanFlags = 0x1C30;  // the player model's path query

struct Found {
  bool ok;
  int32_t cost;
  std::vector<MapLoc> path;
};

Found search(World& w, const PathUnit& u, MapLoc from, MapLoc to, uint16_t flags = kPlanFlags) {
  Found f{false, 0, {}};
  f.ok = find_path(u, flags, from, to, f.path, f.cost, 0, *w.cb);
  return f;
}

// The step flags the search gives a step from `from` to `to`.
uint16_t step_flags(uint16_t flags, MapLoc from, MapLoc to, MapLoc start, MapLoc goal) {
  return static_cast<uint16_t>(flags | (from == start ? PATH_STEP_FIRST : 0) |
                               (to == goal ? PATH_STEP_LAST : PATH_STEP_INNER));
}

StepOrigin origin_of(World& w, const PathUnit& u, MapLoc loc) {
  StepOrigin o;
  o.loc = loc;
  if (w.cb->is_known(u.owner, loc, w.cb->context)) {
    o.road = w.roads.count(loc.key()) > 0;
    o.category = w.terr_db.category_of_terrain(w.at(loc))->id;
  }
  return o;
}

// Dijkstra over the same step costs the search uses; INT_MAX when unreachable.
int64_t brute_force(World& w, const PathUnit& u, uint16_t flags, MapLoc start, MapLoc goal) {
  std::map<int32_t, int64_t> best;
  using Item = std::pair<int64_t, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  best[start.key()] = 0;
  open.push({0, start.key()});
  while (!open.empty()) {
    auto [g, key] = open.top();
    open.pop();
    if (g != best[key]) continue;
    MapLoc loc = MapLoc::from_key(key);
    if (loc == goal) return g;
    StepOrigin o = origin_of(w, u, loc);
    for (int dir = 0; dir < 8; ++dir) {
      MapLoc n = loc;
      if (!w.cb->step(n, XDir(dir), YDir(dir), w.cb->context)) continue;
      int32_t c = step_edge_cost(u, step_flags(flags, loc, n, start, goal), o, n, *w.cb);
      if (c < 0 || c == IMPOSSIBLE_COST) continue;
      auto it = best.find(n.key());
      if (it == best.end() || g + c < it->second) {
        best[n.key()] = g + c;
        open.push({g + c, n.key()});
      }
    }
  }
  return INT_MAX;
}

// The squares are adjacent one after the other, end on the goal, and their step
// costs add up to the cost.
void expect_valid_path(World& w, const PathUnit& u, uint16_t flags, MapLoc start, MapLoc goal,
                       const Found& f) {
  ASSERT_FALSE(f.path.empty());
  EXPECT_EQ(f.path.back(), goal);
  int64_t sum = 0;
  MapLoc prev = start;
  for (MapLoc loc : f.path) {
    EXPECT_EQ(w.dist(prev, loc), 1);
    sum += step_edge_cost(u, step_flags(flags, prev, loc, start, goal), origin_of(w, u, prev), loc,
                          *w.cb);
    prev = loc;
  }
  EXPECT_EQ(sum, f.cost);
}

}  // namespace

TEST(FindPath, EarlyAnswers) {
  World w(6, 3);
  UnitType still = *w.type("IN");
  still.speed = 0;
  PathUnit in = w.mover("IN");

  PathUnit none = in;
  none.type = &still;
  Found same = search(w, none, MapLoc(1, 1), MapLoc(1, 1));
  EXPECT_TRUE(same.ok);
  EXPECT_EQ(same.cost, 0);
  EXPECT_TRUE(same.path.empty());

  Found zero_speed = search(w, none, MapLoc(1, 1), MapLoc(2, 1));
  EXPECT_FALSE(zero_speed.ok);
  EXPECT_EQ(zero_speed.cost, IMPOSSIBLE_COST);

  EXPECT_FALSE(search(w, in, MapLoc(1, 1), kNoLoc).ok);

  w.weather[MapLoc(4, 1).key()] = IMPOSSIBLE_COST;
  EXPECT_FALSE(search(w, in, MapLoc(1, 1), MapLoc(4, 1), 0).ok);
  Found waived = search(w, in, MapLoc(1, 1), MapLoc(4, 1), PATH_NO_WEATHER_INNER | PATH_NO_WEATHER_LAST);
  EXPECT_TRUE(waived.ok);
  EXPECT_EQ(waived.cost, 3);
}

TEST(FindPath, GoalTerrainIsTestedBeforeSearching) {
  World w(6, 3);
  const MapLoc goal(4, 1);
  w.set(goal, T_WATER);
  PathUnit in = w.mover("IN");
  Found f = search(w, in, MapLoc(1, 1), goal);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(w.cb->node_count, 0);  // no node was expanded

  // An own carrier that overrides terrain makes the water square a goal.
  w.put(3, goal, "LS", 0, 60);
  Found boarded = search(w, in, MapLoc(1, 1), goal);
  EXPECT_TRUE(boarded.ok);
  EXPECT_EQ(boarded.cost, 2 + 2);  // two grass squares, then the ship's boarding cost

  // A road user may reach a mountain goal it cannot climb along a road.
  World r(6, 3);
  r.set(goal, T_MOUNTAIN);
  PathUnit ar = r.mover("AR");
  EXPECT_FALSE(search(r, ar, MapLoc(1, 1), goal).ok);
  r.roads = {MapLoc(3, 1).key(), goal.key()};
  Found road = search(r, ar, MapLoc(1, 1), goal);
  EXPECT_TRUE(road.ok);
  EXPECT_EQ(road.cost, 3);
}

TEST(FindPath, SquaresNotKnown) {
  World w(5, 1);
  w.unknown = {MapLoc(2, 0).key(), MapLoc(3, 0).key()};
  PathUnit in = w.mover("IN");
  Found open = search(w, in, MapLoc(0, 0), MapLoc(4, 0), PATH_UNKNOWN_COSTS_ONE);
  EXPECT_TRUE(open.ok);
  EXPECT_EQ(open.cost, 4);
  EXPECT_FALSE(search(w, in, MapLoc(0, 0), MapLoc(4, 0), 0).ok);

  // A goal that is not known is not tested for its terrain either.
  w.set(MapLoc(3, 0), T_WATER);
  EXPECT_TRUE(search(w, in, MapLoc(0, 0), MapLoc(3, 0), PATH_UNKNOWN_COSTS_ONE).ok);
}

TEST(FindPath, CostLimitIsCappedAt254) {
  // Distance 64 with speed 1 would allow 256; the cap is 254.
  World w(65, 1);
  UnitType heavy = *w.type("IN");
  heavy.move_costs = {{'G', 4}, {'F', 2}};
  PathUnit u = w.mover("IN");
  u.type = &heavy;
  EXPECT_FALSE(search(w, u, MapLoc(0, 0), MapLoc(64, 0)).ok);  // 64 x 4 = 256
  w.set(MapLoc(10, 0), T_FOREST);
  Found f = search(w, u, MapLoc(0, 0), MapLoc(64, 0));  // 63 x 4 + 2 = 254
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.cost, 254);
  EXPECT_EQ(f.path.size(), 64u);
}

TEST(FindPath, PrefersTheStraightPathAndAppends) {
  for (int run = 0; run < 20; ++run) {
    World w(3, 3);
    PathUnit in = w.mover("IN");
    std::vector<MapLoc> path = {MapLoc(9, 9)};
    int32_t cost = 0;
    ASSERT_TRUE(find_path(in, kPlanFlags, MapLoc(0, 0), MapLoc(2, 0), path, cost, 0, *w.cb));
    EXPECT_EQ(cost, 2);
    EXPECT_EQ(path, (std::vector<MapLoc>{MapLoc(9, 9), MapLoc(1, 0), MapLoc(2, 0)}));
  }
}

TEST(FindPath, GoalNodeMovedAsideStaysTheGoal) {
  // From (1,1) to the diagonal (2,2), next to two squares that cost nothing.
  // When the goal is reached first and a free square on its row right after,
  // that square takes the slot to be expanded next and the goal node moves to
  // the end of the table: the answer must still be the goal.
  for (int run = 0; run < 64; ++run) {
    World w(3, 3);
    add_category(w.terr_db, 'Z', TCT_LAND, 5, "Slide");
    UnitType slider = *w.type("IN");
    slider.move_costs = {{'Z', 0}, {'G', 1}};
    w.set(MapLoc(2, 1), 5);
    w.set(MapLoc(1, 2), 5);
    PathUnit u = w.mover("IN");
    u.type = &slider;
    Found f = search(w, u, MapLoc(1, 1), MapLoc(2, 2));
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.path.empty());
    EXPECT_EQ(f.path.back(), MapLoc(2, 2));
    EXPECT_EQ(f.cost, 1);
  }
}

TEST(FindPath, AvoidSetAndWasteland) {
  World w(5, 3);
  PathUnit in = w.mover("IN");
  std::set<int32_t> avoid;
  for (int y = 0; y < 3; ++y) avoid.insert(MapLoc(2, y).key());
  in.avoid = &avoid;
  EXPECT_FALSE(search(w, in, MapLoc(0, 1), MapLoc(4, 1)).ok);
  in.avoid = nullptr;
  w.wasteland = avoid;
  EXPECT_FALSE(search(w, in, MapLoc(0, 1), MapLoc(4, 1)).ok);
  PathUnit fi = w.mover("FI", LEVEL_OVERFLIGHT);
  EXPECT_TRUE(search(w, fi, MapLoc(0, 1), MapLoc(4, 1)).ok);  // air units cross wasteland
}

TEST(FindPath, MatchesBruteForceOnRandomMaps) {
  std::mt19937 rng(20261221);
  int compared = 0;
  int dearer = 0;
  for (int map = 0; map < 300; ++map) {
    const bool wrap = map % 3 == 0;
    World w(8, 7, wrap, wrap && map % 2 == 0);
    const bool roads = map % 2 == 1;
    const bool unknown = map % 5 == 0;
    for (int y = 0; y < w.height; ++y) {
      for (int x = 0; x < w.width; ++x) {
        int r = static_cast<int>(rng() % 100);
        MapLoc loc(x, y);
        w.set(loc, r < 45 ? T_GRASS : r < 65 ? T_FOREST : r < 85 ? T_MOUNTAIN : T_WATER);
        if (roads && rng() % 4 == 0) w.roads.insert(loc.key());
        if (unknown && rng() % 8 == 0) w.unknown.insert(loc.key());
        if (rng() % 20 == 0) w.weather[loc.key()] = 1;
      }
    }
    PathUnit u = w.mover(map % 4 == 1 ? "AR" : "IN");
    const uint16_t flags = unknown ? kPlanFlags : (kPlanFlags & ~PATH_UNKNOWN_COSTS_ONE);
    for (int q = 0; q < 6; ++q) {
      MapLoc start(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      MapLoc goal(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      if (start == goal) continue;
      const int64_t expected = brute_force(w, u, flags, start, goal);
      const int64_t limit = std::min<int64_t>(4LL * w.dist(start, goal) * u.type->speed, 254);
      SCOPED_TRACE(testing::Message() << "map " << map << " from " << start.x << "," << start.y
                                      << " to " << goal.x << "," << goal.y);
      Found f = search(w, u, start, goal, flags);
      EXPECT_LE(w.cb->node_count, PATH_MAX_NODES - 1);
      // A node whose estimate reaches the cost limit is not expanded, so a path
      // that costs exactly the limit may or may not be found.
      if (expected > limit) {
        EXPECT_FALSE(f.ok);
        continue;
      }
      if (expected < limit) {
        ASSERT_TRUE(f.ok) << "expected cost " << expected;
      }
      if (!f.ok) continue;
      expect_valid_path(w, u, flags, start, goal, f);
      if (roads) {
        // With roads a step's cost depends on where it starts, and the search
        // stops widening a level once it has reached the goal: it may settle
        // for a dearer path, never a cheaper one than exists.
        EXPECT_GE(f.cost, expected);
        if (f.cost != expected) ++dearer;
      } else {
        EXPECT_EQ(f.cost, expected);
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_LT(dearer, compared / 10);
}

TEST(FindPath, NodeTableNeverOverflows) {
  // A wide open map and a goal walled off by water: the search runs out of nodes.
  World w(120, 120);
  const MapLoc goal(110, 110);
  for (int dir = 0; dir < 8; ++dir) {
    MapLoc n = goal;
    ASSERT_TRUE(w.cb->step(n, XDir(dir), YDir(dir), w.cb->context));
    w.set(n, T_WATER);
  }
  PathUnit in = w.mover("IN");
  Found f = search(w, in, MapLoc(5, 5), goal);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(w.cb->node_count, PATH_MAX_NODES - 1);
  EXPECT_EQ(w.cb->max_nodes, PATH_MAX_NODES);
}

TEST(FindPath, ParentChainLongerThanThePathArray) {
  // A ring of terrain that costs nothing around the goal, entered from one side
  // and left by a single spoke on the other: the cheapest path is about 300
  // squares long, more than the path array holds.
  World w(121, 121);
  add_category(w.terr_db, 'Z', TCT_LAND, 5, "Slide");
  UnitType slider = *w.type("IN");
  slider.move_costs = {{'Z', 0}, {'G', 1}, {'W', INT_MAX}};
  const MapLoc goal(60, 60);
  for (int y = 0; y < 121; ++y)
    for (int x = 0; x < 121; ++x) {
      MapLoc loc(x, y);
      int d = w.dist(loc, goal);
      w.set(loc, d == 60 ? 5 : T_WATER);
    }
  for (int x = 1; x < 60; ++x) w.set(MapLoc(x, 60), T_GRASS);
  w.set(goal, T_GRASS);
  PathUnit u = w.mover("IN");
  u.type = &slider;
  Found f = search(w, u, MapLoc(120, 60), goal);
  EXPECT_FALSE(f.ok);
  EXPECT_TRUE(f.path.empty());
  // Nothing next to the path array was written.
  EXPECT_EQ(w.cb->max_nodes, PATH_MAX_NODES);
  EXPECT_EQ(w.cb->max_path_length, PATH_MAX_LENGTH);
  EXPECT_NE(w.cb->allied, nullptr);

  // The same ring with a spoke on the near side fits.
  for (int x = 61; x < 120; ++x) w.set(MapLoc(x, 60), T_GRASS);
  Found near = search(w, u, MapLoc(120, 60), goal);
  EXPECT_TRUE(near.ok);
  EXPECT_EQ(near.cost, 60);
}

TEST(FindNearestBase, ChoosesTheCheapestOwnCarrier) {
  World w(30, 5);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 5; ++y) w.set(MapLoc(x, y), T_WATER);
  PathUnit fi = w.mover("FI", LEVEL_OVERFLIGHT);
  const MapLoc centre(10, 2);

  // Nothing to land on.
  EXPECT_TRUE(find_nearest_base(fi, 5, 2, centre, false, false, *w.cb).is_none());

  w.put(3, MapLoc(16, 2), "CV", 0, 70);  // 6 away
  w.put(3, MapLoc(13, 2), "CV", 1, 71);  // foreign
  w.put(2, MapLoc(12, 2), "FI", 0, 72);  // same type: never a base
  EXPECT_EQ(find_nearest_base(fi, 5, 2, centre, false, false, *w.cb), MapLoc(16, 2));
  w.put(3, MapLoc(7, 2), "CV", 0, 73);  // 3 away
  EXPECT_EQ(find_nearest_base(fi, 5, 2, centre, false, false, *w.cb), MapLoc(7, 2));

  // Range: moves + fuel x speed + 1 = 3 leaves only carriers closer than 3.
  EXPECT_TRUE(find_nearest_base(fi, 2, 0, centre, false, false, *w.cb).is_none());

  // Charging the carrier's speed: 3 + (3 / 5) x 2 = 3 stays; with moves 0 nothing is charged.
  EXPECT_EQ(find_nearest_base(fi, 5, 2, centre, false, true, *w.cb), MapLoc(7, 2));

  // A carrier on the unit's own square is tried first.
  w.put(3, centre, "CV", 0, 74);
  EXPECT_EQ(find_nearest_base(fi, 5, 2, centre, false, false, *w.cb), centre);

  PathUnit reentering = w.mover("SA", LEVEL_REENTRY);
  EXPECT_TRUE(find_nearest_base(reentering, 5, 2, centre, false, false, *w.cb).is_none());
}

TEST(FindNearestBase, RefuellingCarriersOnly) {
  World w(10, 1);
  PathUnit fi = w.mover("FI", LEVEL_OVERFLIGHT);
  w.put(2, MapLoc(3, 0), "BO", 0, 70);  // carries fighters but does not refuel them
  EXPECT_EQ(find_nearest_base(fi, 5, 2, MapLoc(0, 0), false, false, *w.cb), MapLoc(3, 0));
  EXPECT_TRUE(find_nearest_base(fi, 5, 2, MapLoc(0, 0), true, false, *w.cb).is_none());
}

TEST(FindNearestBase, LargeRangeOnAWrappingMapEnds) {
  World w(12, 12, true, true);
  PathUnit fi = w.mover("FI", LEVEL_OVERFLIGHT);
  EXPECT_TRUE(find_nearest_base(fi, 1000000, 1000000, MapLoc(3, 3), false, false, *w.cb).is_none());
}

TEST(StepCost, Cases) {
  struct Case {
    const char* name;
    const char* type;
    int level;
    MapLoc to;
    std::function<void(World&)> setup;
    bool skip_weather;
    int32_t expected;
    const char* carrier = nullptr;  // the outermost carrier's type
  };
  const MapLoc from(2, 2);
  // An infantry on water in another player's city, with a move-attack letter
  // against cities.
  auto foreign_city = [](char letter) {
    return [letter](World& w) {
      w.set(MapLoc(2, 2), T_WATER);
      w.put(3, MapLoc(2, 2), "CI", 1, 80);
      w.unit_db.find_type(BasicId("IN"))->move_attacks = {UnitAttack(letter, BasicId("CI"), 5)};
    };
  };
  const Case cases[] = {
      {"grass", "IN", 3, MapLoc(3, 2), [](World&) {}, false, 1},
      {"two apart", "IN", 3, MapLoc(4, 2), [](World&) {}, false, IMPOSSIBLE_COST},
      {"forest in rain", "IN", 3, MapLoc(3, 3),
       [](World& w) {
         w.set(MapLoc(3, 3), T_FOREST);
         w.weather[MapLoc(3, 3).key()] = 1;
       },
       false, 3},
      {"rain skipped", "IN", 3, MapLoc(3, 3), [](World& w) { w.weather[MapLoc(3, 3).key()] = 1; }, true,
       1},
      {"storm", "IN", 3, MapLoc(3, 2), [](World& w) { w.weather[MapLoc(3, 2).key()] = IMPOSSIBLE_COST; },
       false, IMPOSSIBLE_COST},
      {"road to road over mountains in rain", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.set(MapLoc(2, 2), T_MOUNTAIN);
         w.set(MapLoc(3, 2), T_MOUNTAIN);
         w.roads = {MapLoc(2, 2).key(), MapLoc(3, 2).key()};
         w.weather[MapLoc(3, 2).key()] = 1;
       },
       false, 1},
      {"road to road in a storm", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.roads = {MapLoc(2, 2).key(), MapLoc(3, 2).key()};
         w.weather[MapLoc(3, 2).key()] = IMPOSSIBLE_COST;
       },
       false, IMPOSSIBLE_COST},
      {"stranded on water without a road", "IN", 3, MapLoc(3, 2), [](World& w) { w.set(MapLoc(2, 2), T_WATER); },
       false, IMPOSSIBLE_COST},
      {"stranded on water, road out elsewhere, none to the target", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.set(MapLoc(2, 2), T_WATER);
         w.roads = {MapLoc(2, 2).key(), MapLoc(1, 1).key()};
       },
       false, IMPOSSIBLE_COST},
      {"leaving an own city on water", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.set(MapLoc(2, 2), T_WATER);
         w.put(3, MapLoc(2, 2), "CI", 0, 80);
       },
       false, 1},
      {"target not known", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.set(MapLoc(3, 2), T_WATER);
         w.unknown = {MapLoc(3, 2).key()};
       },
       false, 1},
      {"orbital type at ground level", "SA", 3, MapLoc(3, 2), [](World&) {}, false, IMPOSSIBLE_COST},
      {"sub type at sub level", "SU", 4, MapLoc(3, 2), [](World& w) { w.set(MapLoc(3, 2), T_WATER); },
       false, 1},
      {"ground type at sub level", "IN", 4, MapLoc(3, 2), [](World&) {}, false, IMPOSSIBLE_COST},
      {"leaving a foreign city it captures ('C')", "IN", 3, MapLoc(3, 2), foreign_city('C'), false, 1},
      {"leaving a foreign city it captures ('s')", "IN", 3, MapLoc(3, 2), foreign_city('s'), false, 1},
      {"stuck in a foreign city it only attacks", "IN", 3, MapLoc(3, 2), foreign_city('A'), false,
       IMPOSSIBLE_COST},
      {"on water aboard a terrain-overriding carrier", "IN", 3, MapLoc(3, 2),
       [](World& w) { w.set(MapLoc(2, 2), T_WATER); }, false, 1, "LS"},
      {"on water aboard a carrier that does not override", "IN", 3, MapLoc(3, 2),
       [](World& w) { w.set(MapLoc(2, 2), T_WATER); }, false, IMPOSSIBLE_COST, "TR"},
      {"off a road onto open ground, aboard a terrain-overriding carrier", "IN", 3, MapLoc(3, 2),
       [](World& w) {
         w.set(MapLoc(2, 2), T_WATER);
         w.roads = {MapLoc(2, 2).key(), MapLoc(1, 2).key()};
       },
       false, 1, "LS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(6, 6);
    c.setup(w);
    const int32_t id = 1;
    const int32_t owner = 0;
    EXPECT_EQ(step_cost(&id, &owner, w.type(c.type), c.carrier ? w.type(c.carrier) : nullptr,
                        c.level, from, c.to, *w.cb,
                        c.skip_weather),
              c.expected);
  }
}

TEST(FindNearestBase, UnitThatCannotMoveOnItsCarrier) {
  World w(5, 1);
  UnitType still = *w.type("FI");
  still.speed = 0;
  PathUnit u = w.mover("FI", LEVEL_OVERFLIGHT);
  u.type = &still;
  w.put(3, MapLoc(2, 0), "CV", 0, 70);
  // Charging the carrier's speed divides by the unit's speed, which is 0 here.
  EXPECT_EQ(find_nearest_base(u, 3, 1, MapLoc(2, 0), false, true, *w.cb), MapLoc(2, 0));
}

// Ties between a diagonal and a straight parent go to the straight one, so
// neighbour order (random) never turns a path onto a diagonal it need not take.
TEST(FindPath, TiesGoToTheStraightParentOnAMixedMap) {
  using Path = std::vector<MapLoc>;
  struct Case {
    MapLoc goal;
    int32_t cost;
    std::vector<Path> allowed;
  };
  const Case cases[] = {
      {MapLoc(2, 3), 3, {{MapLoc(1, 1), MapLoc(1, 2), MapLoc(2, 3)}}},
      // (3, 0) is never entered diagonally from (2, 1): (2, 0) costs the same.
      {MapLoc(4, 1), 4,
       {{MapLoc(1, 1), MapLoc(2, 1), MapLoc(3, 2), MapLoc(4, 1)},
        {MapLoc(1, 1), MapLoc(2, 0), MapLoc(3, 0), MapLoc(4, 1)}}},
  };
  for (const Case& c : cases)
    for (unsigned seed = 0; seed < 10; ++seed) {
      std::srand(seed);
      World w(6, 6);
      for (MapLoc f : {MapLoc(1, 0), MapLoc(2, 2), MapLoc(3, 1)}) w.set(f, T_FOREST);
      PathUnit in = w.mover("IN");
      Found f = search(w, in, MapLoc(0, 0), c.goal);
      ASSERT_TRUE(f.ok);
      EXPECT_EQ(f.cost, c.cost);
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), f.path), c.allowed.end())
          << "goal " << c.goal.x << "," << c.goal.y << " seed " << seed;
    }
}

// One search against the table walk, which prices every step, from the same
// random numbers: found or not, cost, path, the nodes it left and the numbers
// it drew must all be the same.
struct Compared {
  bool found = false;
  int32_t nodes = 0;
};
Compared compare_with_table_walk(World& w, const PathUnit& u, MapLoc start, MapLoc goal, uint16_t flags,
                                 unsigned seed) {
  std::srand(seed);
  Found indexed = search(w, u, start, goal, flags);
  const int draw_after = std::rand();
  const int32_t nodes = w.cb->node_count;
  const std::vector<MapLoc> locs(w.cb->node_loc, w.cb->node_loc + nodes);
  const std::vector<int32_t> costs(w.cb->node_cost, w.cb->node_cost + nodes);
  const std::vector<int32_t> estimates(w.cb->node_estimate, w.cb->node_estimate + nodes);
  const std::vector<int32_t> dirs(w.cb->node_dir, w.cb->node_dir + nodes);

  std::srand(seed);
  Found walked{false, 0, {}};
  walked.ok = path_reference::find_path(u, flags, start, goal, walked.path, walked.cost, 0, *w.cb);
  EXPECT_EQ(std::rand(), draw_after);
  EXPECT_EQ(indexed.ok, walked.ok);
  EXPECT_EQ(indexed.cost, walked.cost);
  EXPECT_EQ(indexed.path, walked.path);
  EXPECT_EQ(nodes, w.cb->node_count);
  if (nodes == w.cb->node_count) {
    EXPECT_EQ(locs, std::vector<MapLoc>(w.cb->node_loc, w.cb->node_loc + nodes));
    EXPECT_EQ(costs, std::vector<int32_t>(w.cb->node_cost, w.cb->node_cost + nodes));
    EXPECT_EQ(estimates, std::vector<int32_t>(w.cb->node_estimate, w.cb->node_estimate + nodes));
    EXPECT_EQ(dirs, std::vector<int32_t>(w.cb->node_dir, w.cb->node_dir + nodes));
  }
  return {indexed.ok, nodes};
}

TEST(FindPath, IndexedSearchMatchesTheTableWalk) {
  // Patchy maps large enough to fill the node table, with roads, unknown
  // squares, weather and foreign units; every answer of the indexed search,
  // which skips the steps into squares it already reached no dearer and prices
  // an inner step into a square once per road case, must be the table walk's,
  // which prices every step: found or not, cost, path, the nodes it left and
  // the random numbers it drew. The last maps are long strips, so that one
  // search reaches squares 64 apart, which share a slot of the price memory and
  // of the node index of a search without the map's shape. Every other search
  // steps through the owner's step and distance instead of the map's shape.
  std::mt19937 rng(20261227);
  int compared = 0, full = 0, found = 0;
  for (int map = 0; map < 28; ++map) {
    const bool wrap = map % 4 == 0;
    const bool strip = map >= 24;
    World w(strip ? 170 : 48, strip ? 7 : 40, wrap, wrap && map % 8 == 0);
    for (int y = 0; y < w.height; y += 3)
      for (int x = 0; x < w.width; x += 3) {
        const int r = static_cast<int>(rng() % 100);
        const uint16_t t = r < 50 ? T_GRASS : r < 70 ? T_FOREST : r < 85 ? T_MOUNTAIN : T_WATER;
        for (int dy = 0; dy < 3 && y + dy < w.height; ++dy)
          for (int dx = 0; dx < 3 && x + dx < w.width; ++dx) w.set(MapLoc(x + dx, y + dy), rng() % 6 ? t : uint16_t{T_GRASS});
      }
    for (int i = 0; i < w.width; ++i)
      if (map % 2) w.roads.insert(MapLoc(i, strip ? 3 : 20).key());
    for (int i = 0; i < 60; ++i) {
      const MapLoc loc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      if (map % 3 == 0) w.unknown.insert(loc.key());
      if (i % 3 == 0) w.weather[loc.key()] = 1;
      if (i % 5 == 0) w.put(LEVEL_GROUND, loc, "IN", 1, 100 + i);
    }
    const PathUnit u = w.mover(map % 3 == 1 ? "AR" : "IN");
    const uint16_t flags = map % 3 == 0 ? kPlanFlags : (kPlanFlags & ~PATH_UNKNOWN_COSTS_ONE);
    const auto map_shape = w.cb->map_shape;
    for (int q = 0; q < 25; ++q) {
      w.cb->map_shape = q % 2 ? nullptr : map_shape;
      const MapLoc start(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      const MapLoc goal(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      const unsigned seed = static_cast<unsigned>(rng());
      SCOPED_TRACE(testing::Message() << "map " << map << " from " << start.x << "," << start.y << " to " << goal.x
                                      << "," << goal.y);
      const Compared c = compare_with_table_walk(w, u, start, goal, flags, seed);
      ++compared;
      full += c.nodes == PATH_MAX_NODES - 1;
      found += c.found;
    }
  }
  EXPECT_EQ(compared, 700);
  // Both ends of the node range and both outcomes were exercised.
  EXPECT_GT(full, 3);
  EXPECT_GT(found, 200);
}

// One block serves the searches of maps that change size under it, as the
// engine's does from game to game, and of a map too large to have an entry per
// square, whose searches step by its shape but index their nodes by table.
TEST(FindPath, OneBlockServesMapsOfEverySize) {
  std::mt19937 rng(20261228);
  World w(48, 40);
  const PathUnit u = w.mover("IN");
  int full = 0, found = 0;
  for (const auto& [width, height] : {std::pair{48, 40}, {30, 90}, {600, 440}, {48, 40}, {513, 512}, {20, 20}}) {
    w.width = width;
    w.height = height;
    w.terrain.assign(static_cast<std::size_t>(width) * height, T_GRASS);
    w.roads.clear();
    for (int y = 0; y < height; y += 4)
      for (int x = 0; x < width; x += 4) {
        const int r = static_cast<int>(rng() % 100);
        const uint16_t t = r < 55 ? T_GRASS : r < 75 ? T_FOREST : r < 88 ? T_MOUNTAIN : T_WATER;
        for (int dy = 0; dy < 4 && y + dy < height; ++dy)
          for (int dx = 0; dx < 4 && x + dx < width; ++dx) w.set(MapLoc(x + dx, y + dy), t);
      }
    for (int i = 0; i < width; ++i) w.roads.insert(MapLoc(i, height / 2).key());
    for (int q = 0; q < 8; ++q) {
      const MapLoc start(static_cast<int>(rng() % width), static_cast<int>(rng() % height));
      // Half the trips go to a square ringed by water, which the search
      // cannot reach: it fills the node table where the map has room.
      const bool ringed = q % 2 == 0;
      const MapLoc goal = ringed ? MapLoc((start.x + width / 2) % width, (start.y + height / 2) % height)
                                 : MapLoc(std::min(width - 1, start.x + static_cast<int>(rng() % 6)),
                                          std::min(height - 1, start.y + static_cast<int>(rng() % 6)));
      if (ringed) {
        w.set(goal, T_GRASS);
        for (int dir = 0; dir < 8; ++dir) {
          MapLoc n = goal;
          if (w.cb->step(n, XDir(dir), YDir(dir), w.cb->context) && n != start) w.set(n, T_WATER);
        }
      }
      SCOPED_TRACE(testing::Message() << width << " x " << height << " from " << start.x << "," << start.y
                                      << " to " << goal.x << "," << goal.y);
      const Compared c = compare_with_table_walk(w, u, start, goal, kPlanFlags, static_cast<unsigned>(rng()));
      full += c.nodes == PATH_MAX_NODES - 1;
      found += c.found;
    }
  }
  EXPECT_GT(full, 3);
  EXPECT_GT(found, 10);
}

// Searches that share their inner step prices answer as searches that price
// their own do, down to the nodes and the random numbers: movers of one kind
// standing among each other on the squares the others cross (a mover passes
// over itself, never over another), movers of other kinds and flag words in
// between, and a change of the map that the owner's counter announces.
TEST(FindPath, SharedStepPricesAnswerAsSearchesOfTheirOwn) {
  std::mt19937 rng(20261230);
  int compared = 0, found = 0, full = 0;
  for (int map = 0; map < 6; ++map) {
    World w(48, 40, map % 3 == 0);
    for (int y = 0; y < w.height; y += 3)
      for (int x = 0; x < w.width; x += 3) {
        const int r = static_cast<int>(rng() % 100);
        const uint16_t t = r < 55 ? T_GRASS : r < 72 ? T_FOREST : r < 86 ? T_MOUNTAIN : T_WATER;
        for (int dy = 0; dy < 3 && y + dy < w.height; ++dy)
          for (int dx = 0; dx < 3 && x + dx < w.width; ++dx) w.set(MapLoc(x + dx, y + dy), t);
      }
    for (int i = 0; i < w.width; ++i)
      if (map % 2) w.roads.insert(MapLoc(i, 20).key());
    // Own infantry (ids 10 on) and foreign units all over the map.
    std::vector<MapLoc> own;
    for (int i = 0; i < 40; ++i) {
      const MapLoc loc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      if (w.at(loc) == T_WATER) continue;
      if (i % 4 == 0) {
        w.put(LEVEL_GROUND, loc, "IN", 1, 500 + i);
      } else {
        w.put(LEVEL_GROUND, loc, "IN", 0, 10 + static_cast<int>(own.size()));
        own.push_back(loc);
      }
    }
    ASSERT_GT(own.size(), 4u);
    uint64_t epoch = 0;
    SharedStepPrices shared(*w.cb, &epoch);
    for (int q = 0; q < 40; ++q) {
      const int who = static_cast<int>(rng() % own.size());
      PathUnit u = w.mover(q % 5 == 4 ? "AR" : "IN", LEVEL_GROUND, 0, 10 + who);
      // Mostly from the mover's own square, now and then from anywhere.
      const MapLoc start = q % 3 ? own[static_cast<std::size_t>(who)]
                                 : MapLoc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      const MapLoc goal = q % 4 ? own[rng() % own.size()]
                                : MapLoc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      // 0x1000 lets no own unit be passed, so only there a mover's own square differs.
      const uint16_t flags = q % 7 == 3   ? uint16_t{0x1DB0}
                             : q % 7 == 5 ? uint16_t{0x1038}
                             : q % 2      ? uint16_t{0x1000}
                                          : kPlanFlags;
      if (q == 20) {
        // A foreign unit across the middle, told by the owner's counter.
        for (int x = 0; x < w.width; x += 2) w.put(LEVEL_GROUND, MapLoc(x, w.height / 2), "IN", 1, 900 + x);
        ++epoch;
      }
      SCOPED_TRACE(testing::Message() << "map " << map << " query " << q << " mover " << u.unit_id << " from "
                                      << start.x << "," << start.y << " to " << goal.x << "," << goal.y);
      const Compared c = compare_with_table_walk(w, u, start, goal, flags, static_cast<unsigned>(rng()));
      ++compared;
      found += c.found;
      full += c.nodes == PATH_MAX_NODES - 1;
    }
    EXPECT_EQ(w.cb->shared_prices, &shared);
  }
  EXPECT_EQ(compared, 240);
  EXPECT_GT(found, 60);
  EXPECT_GT(full, 0);
}

// Many own cities around a ground unit: the base query, whose searches share
// their step costs, must answer as its searches asked one by one do, down to
// the random numbers they draw.
TEST(FindNearestBase, SharedStepCostsAnswerAsSeparateSearches) {
  std::mt19937 rng(20261228);
  int compared = 0, based = 0;
  for (int map = 0; map < 8; ++map) {
    World w(60, 50, map % 2 == 0, false);
    for (int y = 0; y < w.height; ++y)
      for (int x = 0; x < w.width; ++x) {
        const int r = static_cast<int>(rng() % 100);
        w.set(MapLoc(x, y), r < 60 ? T_GRASS : r < 75 ? T_FOREST : r < 88 ? T_MOUNTAIN : T_WATER);
      }
    for (int i = 0; i < 40; ++i) {
      const MapLoc loc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      w.put(LEVEL_GROUND, loc, i % 4 ? "CI" : "IN", i % 5 == 0 ? 1 : 0, 100 + i);
      if (map % 3 == 0 && i % 2) w.unknown.insert(MapLoc(loc.x, (loc.y + 3) % w.height).key());
    }
    const PathUnit u = w.mover("IN");
    for (int q = 0; q < 12; ++q) {
      const MapLoc centre(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      const unsigned seed = static_cast<unsigned>(rng());
      SCOPED_TRACE(testing::Message() << "map " << map << " centre " << centre.x << "," << centre.y);
      std::srand(seed);
      const MapLoc got = find_nearest_base(u, 1, 0, centre, false, false, *w.cb);
      const int draw_after = std::rand();

      // The same rings and candidates, each searched on its own.
      std::srand(seed);
      int64_t range = 20;
      MapLoc best = kNoLoc;
      for (int32_t r = 0; r < range; ++r) {
        bool fresh = false;
        for (int32_t dx = -r; dx <= r; ++dx) {
          const bool edge_column = dx == -r || dx == r;
          for (int32_t dy = -r; dy <= r; dy += (edge_column || r == 0) ? 1 : 2 * r) {
            MapLoc loc = centre;
            if (!w.cb->step(loc, dx, dy, w.cb->context)) continue;
            if (r > 0 && w.dist(centre, loc) < r) continue;
            fresh = true;
            int32_t owner = -1, level = -1, cargo = 0, id = -1;
            const UnitType* t = w.cb->occupant_at(LEVEL_GROUND, loc, &owner, &level, &cargo, &id, w.cb->context);
            if (!t || owner != u.owner || t->basic_id == u.type->basic_id) continue;
            if (!w.unit_db.can_carry(t->basic_id, u.type->basic_id)) continue;
            std::vector<MapLoc> path;
            int32_t c = IMPOSSIBLE_COST;
            if (!path_reference::find_path(u, PATH_UNKNOWN_COSTS_ONE, centre, loc, path, c, 0, *w.cb)) continue;
            if (c < range) {
              range = c;
              best = loc;
            }
          }
        }
        if (!fresh) break;
      }
      EXPECT_EQ(got, best);
      EXPECT_EQ(std::rand(), draw_after);
      ++compared;
      based += !best.is_none();
    }
  }
  EXPECT_EQ(compared, 96);
  EXPECT_GT(based, 30);  // most queries found a base
}

// A unit sent home asks for a refuelling base, then any base, then any base
// counting the carrier's speed; searching each candidate's path once answers
// as the three searches in turn do, for fighters and infantry alike.
TEST(FindNearestBase, HomeBaseAnswersAsTheThreeSearchesInTurn) {
  std::mt19937 rng(20261227);
  struct Mover {
    const char* type;
    int level;
    int32_t moves, fuel;
  };
  const Mover movers[] = {
      {"FI", LEVEL_OVERFLIGHT, 5, 2}, {"FI", LEVEL_OVERFLIGHT, 3, 0}, {"FI", LEVEL_OVERFLIGHT, 0, 3},
      {"FI", LEVEL_OVERFLIGHT, 5, 40}, {"IN", LEVEL_GROUND, 1, 0},
  };
  int compared = 0;
  std::map<std::string, int> answered;  // which of the three searches answered
  for (int map = 0; map < 6; ++map) {
    World w(48, 40, map % 2 == 0, map % 3 == 0);
    for (int y = 0; y < w.height; ++y)
      for (int x = 0; x < w.width; ++x) {
        const int r = static_cast<int>(rng() % 100);
        w.set(MapLoc(x, y), r < 45 ? T_GRASS : r < 55 ? T_FOREST : r < 62 ? T_MOUNTAIN : T_WATER);
      }
    // Cities (bases that do not refuel fighters), carriers at sea (that do),
    // bombers overhead (that carry fighters but do not refuel them), some foreign.
    for (int i = 0; i < 30; ++i) {
      const MapLoc loc(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
      const int owner = i % 6 == 0 ? 1 : 0;
      if (w.at(loc) == T_WATER) {
        w.put(LEVEL_GROUND, loc, "CV", owner, 100 + i);
      } else if (i % 3 == 0) {
        w.put(LEVEL_OVERFLIGHT, loc, "BO", owner, 100 + i);
      } else {
        w.put(LEVEL_GROUND, loc, "CI", owner, 100 + i);
      }
      if (map % 2 && i % 4 == 0) w.unknown.insert(MapLoc((loc.x + 2) % w.width, loc.y).key());
    }
    for (const Mover& m : movers) {
      const PathUnit u = w.mover(m.type, m.level);
      for (int q = 0; q < 10; ++q) {
        const MapLoc centre(static_cast<int>(rng() % w.width), static_cast<int>(rng() % w.height));
        SCOPED_TRACE(testing::Message() << "map " << map << " " << m.type << " moves " << m.moves << " fuel "
                                        << m.fuel << " centre " << centre.x << "," << centre.y);
        std::string which = "refuels";
        MapLoc want = find_nearest_base(u, m.moves, m.fuel, centre, true, false, *w.cb);
        if (want.is_none()) {
          which = "any";
          want = find_nearest_base(u, m.moves, m.fuel, centre, false, false, *w.cb);
        }
        if (want.is_none()) {
          which = "speed";
          want = find_nearest_base(u, m.moves, m.fuel, centre, false, true, *w.cb);
        }
        if (want.is_none()) which = "none";
        EXPECT_EQ(find_home_base(u, m.moves, m.fuel, centre, *w.cb), want);
        ++answered[which];
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 300);
  // Every way of answering came up, and the third search never found what the
  // second did not.
  EXPECT_GT(answered["refuels"], 20);
  EXPECT_GT(answered["any"], 20);
  EXPECT_GT(answered["none"], 20);
  EXPECT_EQ(answered["speed"], 0);
}
