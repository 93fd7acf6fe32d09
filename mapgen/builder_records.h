// The records and entry points that cross the world-builder boundary. The game
// program, its built-in builder and every builder library use this one header, so
// the layouts below are checked here once (64-bit natural layout).
#pragma once
#include <cstddef>
#include <cstdint>

class UnitDB;
class TerrDB;

struct BuilderSquare {
  int32_t x;
  int32_t y;
};

struct BuilderResource {
  int32_t value;  // amount, 150 .. 250
  int32_t x;
  int32_t y;
};

struct BuilderMine {
  int32_t value;  // the game ignores it
  int32_t x;
  int32_t y;
};

struct BuilderUnit {
  int32_t owner;      // -1 for none
  int32_t type;       // BasicId value
  int32_t x;
  int32_t y;
  uint8_t important;
  uint8_t capital;
  uint8_t padding[2];  // never copied
  int32_t efficiency;  // percent
  int32_t specialty;   // BasicId value, 0xFFFF for none
  int32_t reserved;    // -1
  int32_t unit_id;     // -1 for a new unit
  int32_t level;       // always 3 (ground)
};

// One per seat; the builder reads only the first two fields.
struct BuilderSeat {
  int32_t excluded;    // non-zero: closed or not in play
  int32_t city_count;  // starting cities
  int32_t type_count;
  int32_t* type_ids;   // owned by the caller
};

// One per existing city of AssignOwnersToCities.
struct BuilderCity {
  int32_t unit_id;
  int32_t type;
  int32_t x;
  int32_t y;
  int32_t owner;      // written
  uint8_t capital;    // written
  uint8_t important;
  uint8_t padding[2];
  int32_t efficiency;  // written
  int32_t specialty;   // written
};

// Progress reports; the receiver copies the texts. A null block means no reports.
struct BuildProgress {
  void (*title)(const char* text);
  void (*stage)(const char* text);
  void (*sub_stage)(const char* text);
  void (*percent)(int per_mille);  // 0 .. 1000
};

static_assert(sizeof(BuilderSquare) == 8);
static_assert(offsetof(BuilderSquare, y) == 4);
static_assert(sizeof(BuilderResource) == 12);
static_assert(offsetof(BuilderResource, x) == 4 && offsetof(BuilderResource, y) == 8);
static_assert(sizeof(BuilderMine) == 12);
static_assert(offsetof(BuilderMine, x) == 4 && offsetof(BuilderMine, y) == 8);
static_assert(sizeof(BuilderUnit) == 40);
static_assert(offsetof(BuilderUnit, type) == 4 && offsetof(BuilderUnit, x) == 8 &&
              offsetof(BuilderUnit, y) == 12 && offsetof(BuilderUnit, important) == 16 &&
              offsetof(BuilderUnit, capital) == 17 && offsetof(BuilderUnit, efficiency) == 20 &&
              offsetof(BuilderUnit, specialty) == 24 && offsetof(BuilderUnit, reserved) == 28 &&
              offsetof(BuilderUnit, unit_id) == 32 && offsetof(BuilderUnit, level) == 36);
static_assert(sizeof(BuilderSeat) == 24);
static_assert(offsetof(BuilderSeat, city_count) == 4 && offsetof(BuilderSeat, type_count) == 8 &&
              offsetof(BuilderSeat, type_ids) == 16);
static_assert(sizeof(BuilderCity) == 32);
static_assert(offsetof(BuilderCity, type) == 4 && offsetof(BuilderCity, x) == 8 &&
              offsetof(BuilderCity, y) == 12 && offsetof(BuilderCity, owner) == 16 &&
              offsetof(BuilderCity, capital) == 20 && offsetof(BuilderCity, important) == 21 &&
              offsetof(BuilderCity, efficiency) == 24 && offsetof(BuilderCity, specialty) == 28);
static_assert(sizeof(BuildProgress) == 4 * sizeof(void (*)()));
static_assert(offsetof(BuildProgress, stage) == sizeof(void (*)()) &&
              offsetof(BuildProgress, sub_stage) == 2 * sizeof(void (*)()) &&
              offsetof(BuildProgress, percent) == 3 * sizeof(void (*)()));

// The refusal of SetDatabases: the terrain database lacks a category the builder writes.
constexpr int WB_TERRAIN_DB_UNSUPPORTED = 25;

// Signatures of the sixteen library exports. Flags are bytes; the grid is W column
// arrays of H 16-bit squares, indexed grid[x][y].
extern "C" {
using WbSetDatabasesFn = int (*)(UnitDB* units, TerrDB* terrain);
using WbMakeMapFn = void (*)(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                             uint8_t wrap_columns, uint8_t water_random, int water,
                             uint8_t heat_random, int heat, uint8_t masses_random, int masses,
                             uint8_t wetness_random, int wetness, uint8_t relief_random,
                             int relief, uint8_t resources_random, int resources, uint8_t roads,
                             uint8_t make_resources, BuildProgress* progress);
using WbMakeUnitsAndMinesFn = void (*)(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                       uint8_t wrap_columns, int cities, int base_efficiency,
                                       int efficiency_spread, int specialty_share,
                                       uint8_t nearest_cities, int players, BuilderSeat* seats,
                                       uint8_t mines, uint8_t capitals, uint8_t important_cities,
                                       int important_count, uint8_t flags, int spawn_count,
                                       uint8_t hill, int hill_size, BuildProgress* progress);
using WbAssignOwnersToCitiesFn = void (*)(uint16_t** grid, int width, int height,
                                          uint8_t wrap_rows, uint8_t wrap_columns,
                                          int city_count, uint8_t nearest_cities,
                                          BuilderCity* cities, uint8_t capitals, int players,
                                          BuilderSeat* seats, BuildProgress* progress);
using WbCountFn = int (*)();
using WbFetchSquaresFn = int (*)(BuilderSquare* out);
using WbFetchResourcesFn = int (*)(BuilderResource* out);
using WbFetchMinesFn = int (*)(BuilderMine* out);
using WbFetchUnitsFn = int (*)(BuilderUnit* out);
}
