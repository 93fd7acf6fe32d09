// find_path over a player's model of a 200 x 200 map of mixed terrain with
// roads and scattered foreign units, for short, medium and long trips, and the
// cost per node of the long trips against that of the short ones.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/game_snapshot.h"
#include "Source/path_lib.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

namespace {

constexpr int kSize = 200;

struct Fixture {
  TerrDB terr;
  UnitDB units;
  GamePlayInterface model;
  std::unique_ptr<GameUnit> infantry;
  std::unique_ptr<GameUnit> armour;

  Fixture() {
    const char* names[] = {"Blank", "Grass", "Forest", "Mountain", "Water"};
    const uint16_t ids[] = {CAT_BLANK, 'G', 'F', 'M', 'W'};
    for (int i = 0; i < 5; ++i)
      terr.add_category(new TerrainCategory(ids[i], i == 4 ? TCT_WATER : TCT_LAND, i, 1, names[i], "",
                                            {}, "x.bmp", 0, 0, 0));
    auto* in = new UnitType;
    in->basic_id = BasicId("IN");
    in->class_info = UC_LAND_ONLY;
    in->speed = 1;
    in->uses_roads = true;
    in->move_costs = {{'G', 1}, {'F', 2}, {'M', 3}, {'W', INT_MAX}, {CAT_BLANK, INT_MAX}};
    units.add_type(in);
    auto* ar = new UnitType(*in);
    ar->basic_id = BasicId("AR");
    ar->speed = 2;
    ar->move_costs = {{'G', 1}, {'F', 3}, {'M', INT_MAX}, {'W', INT_MAX}, {CAT_BLANK, INT_MAX}};
    units.add_type(ar);
    set_current_unit_db(&units);
    model.set_databases(&units, &terr);

    GameSnapshot s(0);
    s.m_view_player = 0;
    s.m_width = s.m_height = kSize;
    s.allocate_terrain(kSize, kSize, 1);
    std::mt19937 rng(5);
    // Patches of terrain, so that forests, hills and lakes have some size.
    for (int x = 0; x < kSize; x += 4)
      for (int y = 0; y < kSize; y += 4) {
        int r = static_cast<int>(rng() % 100);
        uint16_t t = r < 50 ? 1 : r < 70 ? 2 : r < 85 ? 3 : 4;
        for (int dx = 0; dx < 4; ++dx)
          for (int dy = 0; dy < 4; ++dy) s.m_terrain[x + dx][y + dy] = rng() % 5 == 0 ? 1 : t;
      }
    for (int i = 0; i < kSize; ++i) {
      s.m_road_squares.push_back(MapLoc(i, 100));
      s.m_road_squares.push_back(MapLoc(60, i));
    }
    s.m_players.resize(2);
    for (int i = 0; i < 300; ++i)
      s.m_sightings.push_back(std::make_unique<GameUnit>(0, BasicId("IN"), LEVEL_GROUND, 1,
                                                         MapLoc(rng() % kSize, rng() % kSize), 1000 + i, 0,
                                                         nullptr, false, nullptr, 100, BasicId::kNone, false,
                                                         false, false));
    model.load_game_state(s);
    infantry = std::make_unique<GameUnit>(1, BasicId("IN"), LEVEL_GROUND, 0, 10, false, false, 1, 0, NO_UNIT_ID,
                                          std::vector<int32_t>{}, MapLoc(0, 0), false, false, 100,
                                          BasicId::kNone, "", 0, 0, 3, false, false);
    armour = std::make_unique<GameUnit>(*infantry);
    armour->m_type = BasicId("AR");
    armour->refresh_type_rec();
  }
};

// Steps tried by the searches: the neighbours of every expanded node, so that
// the time per node can be told apart from how often a search expands a node.
// Counted in an untimed pass, so that the count's wrapper is not in the time.
int64_t g_steps = 0;
bool (*g_model_step)(MapLoc&, int, int, void*) = nullptr;
bool counted_step(MapLoc& loc, int dx, int dy, void* context) {
  ++g_steps;
  return g_model_step(loc, dx, dy, context);
}

Fixture& fixture() {
  static Fixture f;
  if (!g_model_step) g_model_step = f.model.m_path_callbacks.step;
  return f;
}

// Trips of `distance` squares between enterable squares.
std::vector<std::pair<MapLoc, MapLoc>> trips(int distance) {
  Fixture& f = fixture();
  std::mt19937 rng(static_cast<unsigned>(distance));
  std::vector<std::pair<MapLoc, MapLoc>> out;
  while (out.size() < 64) {
    MapLoc a(rng() % (kSize - distance), rng() % kSize);
    const int dy = static_cast<int>(rng() % (distance + 1)) - distance / 2;
    if (a.y + dy < 0 || a.y + dy >= kSize) continue;
    MapLoc b(a.x + distance, a.y + dy);
    if (f.model.terrain_at(a) == 4 || f.model.terrain_at(b) == 4) continue;
    out.push_back({a, b});
  }
  return out;
}

// One search of each trip; the number found, and nodes added to `nodes`.
int64_t search_trips(const GameUnit& unit, const std::vector<std::pair<MapLoc, MapLoc>>& list,
                     std::vector<MapLoc>& path, int64_t& nodes) {
  Fixture& f = fixture();
  int64_t found = 0;
  for (const auto& [from, to] : list) {
    path.clear();
    int32_t cost = 0;
    found += f.model.path_cost(unit, from, to, path, cost, false) ? 1 : 0;
    nodes += f.model.m_path_callbacks.node_count;
  }
  return found;
}

void run(benchmark::State& state, const GameUnit& unit) {
  Fixture& f = fixture();
  const auto list = trips(static_cast<int>(state.range(0)));
  int64_t found = 0, searches = 0, nodes = 0;
  std::vector<MapLoc> path;
  // The steps per node of these trips; every pass over them is the same. The
  // search steps through the callback only without the map's shape.
  int64_t counted_nodes = 0;
  g_steps = 0;
  const auto map_shape = f.model.m_path_callbacks.map_shape;
  f.model.m_path_callbacks.map_shape = nullptr;
  f.model.m_path_callbacks.step = counted_step;
  search_trips(unit, list, path, counted_nodes);
  f.model.m_path_callbacks.step = g_model_step;
  f.model.m_path_callbacks.map_shape = map_shape;
  const double steps_per_node = counted_nodes ? static_cast<double>(g_steps) / counted_nodes : 0.0;
  for (auto _ : state) {
    found += search_trips(unit, list, path, nodes);
    searches += static_cast<int64_t>(list.size());
  }
  state.SetItemsProcessed(searches);
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / searches);
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes) / searches);
  state.counters["steps_per_node"] = benchmark::Counter(steps_per_node);
  // Per node and per step tried, in nanoseconds of CPU.
  state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(nodes) * 1e-9, benchmark::Counter::kIsRate |
                                                     benchmark::Counter::kInvert);
  state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(nodes) * steps_per_node * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FindPathInfantry(benchmark::State& state) { run(state, *fixture().infantry); }
void BM_FindPathArmour(benchmark::State& state) { run(state, *fixture().armour); }

double thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The cost per node of long trips, whose searches fill the node table, against
// that of short ones of about 50 nodes (the floor), for the infantry (0) or the
// armour (1). Each iteration times half the short passes, a long pass and the
// other half in turn, so that a noisy machine's drift falls on both figures;
// the ratio reported is the median over iterations.
void BM_FindPathNodeCostRatio(benchmark::State& state) {
  const GameUnit& unit = state.range(0) == 0 ? *fixture().infantry : *fixture().armour;
  const auto short_trips = trips(8);
  const auto long_trips = trips(150);
  constexpr int kShortPasses = 16;  // about as long as one long pass
  std::vector<MapLoc> path;
  std::vector<double> ratios, short_ns, long_ns;
  for (auto _ : state) {
    int64_t short_nodes = 0, long_nodes = 0;
    const double t0 = thread_cpu_ns();
    for (int i = 0; i < kShortPasses / 2; ++i) search_trips(unit, short_trips, path, short_nodes);
    const double t1 = thread_cpu_ns();
    search_trips(unit, long_trips, path, long_nodes);
    const double t2 = thread_cpu_ns();
    for (int i = 0; i < kShortPasses / 2; ++i) search_trips(unit, short_trips, path, short_nodes);
    const double t3 = thread_cpu_ns();
    const double per_short = ((t1 - t0) + (t3 - t2)) / static_cast<double>(short_nodes);
    const double per_long = (t2 - t1) / static_cast<double>(long_nodes);
    short_ns.push_back(per_short);
    long_ns.push_back(per_long);
    ratios.push_back(per_long / per_short);
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["ratio"] = benchmark::Counter(median(ratios));
  state.counters["short_ns_per_node"] = benchmark::Counter(median(short_ns));
  state.counters["long_ns_per_node"] = benchmark::Counter(median(long_ns));
}

}  // namespace

BENCHMARK(BM_FindPathInfantry)->Arg(8)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathArmour)->Arg(8)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathNodeCostRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
