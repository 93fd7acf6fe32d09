// The Terravane library: the sixteen exports, each forwarding to the one builder
// that the library creates when it is loaded. Everything else stays hidden, so the
// library's databases and random generator are its own.
#include "mapgen/random_map_builder.h"
#include "settings/mt_random.h"

// C linkage keeps the plain function names for lookup by name, and default visibility exports them
// even when the rest is built hidden.
#define TERRAVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Null before the library is loaded, after it is unloaded, and when the builder could not be
// allocated; each export tests it for that reason.
MapBuilder* g_builder = nullptr;

// Runs while the library is being loaded, so a host that has finished loading it finds the builder
// in place.
__attribute__((constructor)) void create_library_builder() {
  // A seeded run must not replay the game's own sequence inside the library.
  mt_main_instance().set_seed_offset(2);
  g_builder = create_builder();
}
// Runs at unload or program exit. Clearing the pointer makes a late call take the fallback of its
// export instead of reaching a deleted object.
__attribute__((destructor)) void delete_library_builder() {
  delete g_builder;
  g_builder = nullptr;
}

}  // namespace

// A missing builder gives the same code as an unsuitable terrain database, so the host needs a
// single test. Call this before generating: the builder reads both databases from here.
TERRAVANE_EXPORT int SetDatabases(UnitDB* units, TerrDB* terrain) {
  return g_builder ? g_builder->SetDatabases(units, terrain) : WB_TERRAIN_DB_UNSUPPORTED;
}

// Returns no status: without a builder the grid is left as it was. Many neighbouring parameters
// share a type, so a swapped pair in the forwarding call would still compile; keep the order equal
// to the class's.
TERRAVANE_EXPORT void MakeMap(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                              uint8_t wrap_columns, uint8_t water_random, int water,
                              uint8_t heat_random, int heat, uint8_t masses_random, int masses,
                              uint8_t wetness_random, int wetness, uint8_t relief_random, int relief,
                              uint8_t resources_random, int resources, uint8_t roads,
                              uint8_t make_resources, BuildProgress* progress) {
  if (g_builder)
    g_builder->MakeMap(grid, width, height, wrap_rows, wrap_columns, water_random, water, heat_random,
                       heat, masses_random, masses, wetness_random, wetness, relief_random, relief,
                       resources_random, resources, roads, make_resources, progress);
}

// Meant to follow MakeMap on the same grid. It replaces the units, mines, hill and spawns but
// keeps the resources, which can still be fetched afterwards.
TERRAVANE_EXPORT void MakeUnitsAndMines(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                        uint8_t wrap_columns, int cities, int base_efficiency,
                                        int efficiency_spread, int specialty_share,
                                        uint8_t nearest_cities, int players, BuilderSeat* seats,
                                        uint8_t mines, uint8_t capitals, uint8_t important_cities,
                                        int important_count, uint8_t flags, int spawn_count,
                                        uint8_t hill, int hill_size, BuildProgress* progress) {
  if (g_builder)
    g_builder->MakeUnitsAndMines(grid, width, height, wrap_rows, wrap_columns, cities, base_efficiency,
                                 efficiency_spread, specialty_share, nearest_cities, players, seats,
                                 mines, capitals, important_cities, important_count, flags,
                                 spawn_count, hill, hill_size, progress);
}

// Works in place on the caller's city array and leaves the result lists alone, so no fetch follows
// it.
TERRAVANE_EXPORT void AssignOwnersToCities(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                           uint8_t wrap_columns, int city_count,
                                           uint8_t nearest_cities, BuilderCity* cities,
                                           uint8_t capitals, int players, BuilderSeat* seats,
                                           BuildProgress* progress) {
  if (g_builder)
    g_builder->AssignOwnersToCities(grid, width, height, wrap_rows, wrap_columns, city_count,
                                    nearest_cities, cities, capitals, players, seats, progress);
}

// A builder that is missing reports 0 here and in the other counts, which a host sees as an empty
// result.
TERRAVANE_EXPORT int NumberOfRoads() { return g_builder ? g_builder->NumberOfRoads() : 0; }
TERRAVANE_EXPORT int FetchRoads(BuilderSquare* out) { return g_builder ? g_builder->FetchRoads(out) : 0; }
TERRAVANE_EXPORT int NumberOfResources() { return g_builder ? g_builder->NumberOfResources() : 0; }
TERRAVANE_EXPORT int FetchResources(BuilderResource* out) {
  return g_builder ? g_builder->FetchResources(out) : 0;
}
TERRAVANE_EXPORT int NumberOfMines() { return g_builder ? g_builder->NumberOfMines() : 0; }
TERRAVANE_EXPORT int FetchMines(BuilderMine* out) { return g_builder ? g_builder->FetchMines(out) : 0; }
TERRAVANE_EXPORT int NumberOfUnits() { return g_builder ? g_builder->NumberOfUnits() : 0; }
TERRAVANE_EXPORT int FetchUnits(BuilderUnit* out) { return g_builder ? g_builder->FetchUnits(out) : 0; }
// Stays 0 unless the last MakeUnitsAndMines was called with hill set.
TERRAVANE_EXPORT int NumberOfKothRegionSquares() {
  return g_builder ? g_builder->NumberOfKothRegionSquares() : 0;
}
TERRAVANE_EXPORT int FetchKothRegion(BuilderSquare* out) {
  return g_builder ? g_builder->FetchKothRegion(out) : 0;
}
// Can be lower than the requested spawn_count when free squares run out, so size the array from
// this count and not from the request.
TERRAVANE_EXPORT int NumberOfCTFSpawns() { return g_builder ? g_builder->NumberOfCTFSpawns() : 0; }
TERRAVANE_EXPORT int FetchCTFSpawns(BuilderSquare* out) {
  return g_builder ? g_builder->FetchCTFSpawns(out) : 0;
}
