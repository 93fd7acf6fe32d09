// A builder library for the world builder bridge's tests: it answers fixed small
// lists and counts the calls made into it. Compile definitions make the variants:
// TEST_BUILDER_LACKS_CTF_FETCH leaves out one export, TEST_BUILDER_FAULT_IN_MINES
// and TEST_BUILDER_FAULT_IN_SET_DATABASES fault inside that export,
// TEST_BUILDER_PLACES_NOTHING answers no units and no special squares, and
// TEST_BUILDER_REFUSES=n refuses the databases with n.
#include <cstdint>

#include "mapgen/builder_records.h"

#define TEST_BUILDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_calls = 0;

// Faults on purpose. The address comes through a volatile so the compiler
// cannot see the store is bad; a low non-null address faults in the kernel, not
// in the sanitizers' checks.
[[maybe_unused]] volatile std::uintptr_t g_bad_address = 16;
[[maybe_unused]] void fault() {
  volatile int* p = reinterpret_cast<volatile int*>(g_bad_address);
  *p = 1;
}

const BuilderSquare kRoads[] = {{1, 2}, {3, 4}};
const BuilderResource kResources[] = {{200, 5, 6}};
const BuilderMine kMines[] = {{0, 7, 8}};
const BuilderUnit kUnits[] = {
    {0, 11, 2, 3, 1, 1, {0, 0}, 100, 0xFFFF, -1, -1, 3},
    {-1, 12, 4, 5, 0, 0, {0, 0}, 80, 13, -1, -1, 3},
};
const BuilderSquare kKoth[] = {{9, 9}};
const BuilderSquare kSpawns[] = {{6, 1}};

template <class Rec, int N>
int copy_out(const Rec (&list)[N], Rec* out) {
  if (!out) return 0;
  for (int i = 0; i < N; ++i) out[i] = list[i];
  return N;
}

}  // namespace

// Not one of the builder exports: lets the tests see how often the bridge called in.
TEST_BUILDER_EXPORT int TestBuilderCalls() { return g_calls; }

TEST_BUILDER_EXPORT int SetDatabases(UnitDB*, TerrDB*) {
  ++g_calls;
#ifdef TEST_BUILDER_FAULT_IN_SET_DATABASES
  fault();
#endif
#ifdef TEST_BUILDER_REFUSES
  return TEST_BUILDER_REFUSES;
#else
  return 0;
#endif
}

// Each square gets x * 100 + y, so the test sees the grid and size came through.
TEST_BUILDER_EXPORT void MakeMap(uint16_t** grid, int width, int height, uint8_t, uint8_t, uint8_t, int, uint8_t,
                                 int, uint8_t, int, uint8_t, int, uint8_t, int, uint8_t, int, uint8_t, uint8_t,
                                 BuildProgress* progress) {
  ++g_calls;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) grid[x][y] = static_cast<uint16_t>(x * 100 + y);
  if (progress && progress->title) progress->title("Test Builder");
}

TEST_BUILDER_EXPORT void MakeUnitsAndMines(uint16_t**, int, int, uint8_t, uint8_t, int, int, int, int, uint8_t, int,
                                           BuilderSeat*, uint8_t, uint8_t, uint8_t, int, uint8_t, int, uint8_t, int,
                                           BuildProgress*) {
  ++g_calls;
}

// City i goes to seat i % players.
TEST_BUILDER_EXPORT void AssignOwnersToCities(uint16_t**, int, int, uint8_t, uint8_t, int city_count, uint8_t,
                                              BuilderCity* cities, uint8_t, int players, BuilderSeat*,
                                              BuildProgress*) {
  ++g_calls;
  for (int i = 0; i < city_count && players > 0; ++i) cities[i].owner = i % players;
}

TEST_BUILDER_EXPORT int NumberOfRoads() { return ++g_calls, 2; }
TEST_BUILDER_EXPORT int FetchRoads(BuilderSquare* out) { return ++g_calls, copy_out(kRoads, out); }
TEST_BUILDER_EXPORT int NumberOfResources() { return ++g_calls, 1; }
TEST_BUILDER_EXPORT int FetchResources(BuilderResource* out) { return ++g_calls, copy_out(kResources, out); }
TEST_BUILDER_EXPORT int NumberOfMines() {
  ++g_calls;
#ifdef TEST_BUILDER_FAULT_IN_MINES
  fault();
#endif
  return 1;
}
TEST_BUILDER_EXPORT int FetchMines(BuilderMine* out) { return ++g_calls, copy_out(kMines, out); }
#ifdef TEST_BUILDER_PLACES_NOTHING
constexpr int kPlaced = 0;
#else
constexpr int kPlaced = 1;
#endif
TEST_BUILDER_EXPORT int NumberOfUnits() { return ++g_calls, 2 * kPlaced; }
TEST_BUILDER_EXPORT int FetchUnits(BuilderUnit* out) { return ++g_calls, copy_out(kUnits, out); }
TEST_BUILDER_EXPORT int NumberOfKothRegionSquares() { return ++g_calls, kPlaced; }
TEST_BUILDER_EXPORT int FetchKothRegion(BuilderSquare* out) { return ++g_calls, copy_out(kKoth, out); }
TEST_BUILDER_EXPORT int NumberOfCTFSpawns() { return ++g_calls, kPlaced; }
#ifndef TEST_BUILDER_LACKS_CTF_FETCH
TEST_BUILDER_EXPORT int FetchCTFSpawns(BuilderSquare* out) { return ++g_calls, copy_out(kSpawns, out); }
#endif
