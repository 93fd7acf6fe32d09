// A whole random-map generation (terrain, resources, cities, owners, regions) with
// 8 players; the time per square should stay about flat as the map grows.
#include <benchmark/benchmark.h>

#include <vector>

#include "mapgen/random_map_builder.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// Times full map generations on a terrain and unit database put together in code, so no data files
// are read. The databases are built once and shared by all map sizes, while each iteration gets a
// fresh builder that first fills the squares and then places units on the same columns. Seeding
// happens once before the loop, so the iterations carry on one random sequence instead of
// repeating one map.
struct Databases {
  TerrDB terrain;
  UnitDB units;
  Databases() {
    const struct {
      char letter;
      int32_t type;
    } rows[] = {{'S', TCT_WATER}, {'s', TCT_SHALLOW}, {'C', TCT_LAND}, {'K', TCT_LAND},
                {'M', TCT_LAND},  {'h', TCT_LAND},    {'N', TCT_LAND}, {'D', TCT_LAND},
                {'f', TCT_LAND},  {'P', TCT_LAND},    {'r', TCT_RIVER}, {'E', TCT_EDGE}};
    // Each category takes the next four numbers, so ranges never overlap: 'S' has 0 to 3, 's' 4 to
    // 7, and the twelfth row, 'E', 44 to 47.
    int base = 0;
    for (const auto& r : rows) {
      const char name[2] = {r.letter, 0};
      terrain.add_category(new TerrainCategory(static_cast<uint16_t>(r.letter), r.type, base, 4, name, "", {},
                                               "t.bmp", 0, 0, 0));
      base += 4;
    }
    auto* city = new UnitType();
    city->basic_id = BasicId("CI");
    city->is_city_type = true;
    TypeValuePair infantry;
    infantry.type = BasicId("IN");
    city->production.push_back(infantry);
    units.add_type(city);
  }
};

void BM_WholeGeneration(benchmark::State& state) {
  static Databases dbs;
  const int side = static_cast<int>(state.range(0));
  std::vector<uint16_t> squares(static_cast<size_t>(side) * side);
  std::vector<uint16_t*> columns;
  for (int x = 0; x < side; ++x) columns.push_back(squares.data() + static_cast<size_t>(x) * side);
  std::vector<BuilderSeat> seats(8, BuilderSeat{0, 4, 0, nullptr});
  // City density stays fixed at one per 50 squares (50, 200 and 800 cities for the three sizes),
  // so the cost per square can be compared between them.
  const int cities = side * side / 50;
  mt_seed_from_time();
  mt_seed(2026);
  for (auto _ : state) {
    RandomMapBuilder builder;
    builder.SetDatabases(&dbs.units, &dbs.terrain);
    builder.MakeMap(columns.data(), side, side, 0, 1, 0, 40, 0, 50, 0, 50, 0, 50, 0, 60, 0, 50, 0, 1, nullptr);
    builder.MakeUnitsAndMines(columns.data(), side, side, 0, 1, cities, 100, 40, 12, 0, 8, seats.data(), 0, 1, 1,
                              0, 1, 8, 1, 9, nullptr);
    benchmark::DoNotOptimize(builder.NumberOfUnits());
  }
  // The rate is squares per second over all iterations, and the inversion turns it into seconds
  // per square: 40,000 squares in 20 ms give 0.0000005, shown as 500n.
  state.counters["ns_per_square"] = benchmark::Counter(static_cast<double>(side) * side,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_WholeGeneration)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
