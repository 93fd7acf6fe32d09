// The world builder as the game sees it: either a builder library named by a
// setting or, for an empty name, the builder compiled into the program. One
// builder is loaded at a time, process-wide; only one thread uses it at a time.
// Every call into a library runs under the plug-in guard: a fault shows a box
// with the operation's caption and the call answers its fallback result.
#pragma once
#include <string>

#include "mapgen/builder_records.h"

class TerrDB;
class UnitDB;

// The sixteen exports a builder library must have, in lookup order.
extern const char* const kWorldBuilderExports[16];

// Unloads what is loaded, then loads the library (a base name from the plug-in
// folder) or, for an empty or null name, creates the built-in builder. A library
// that does not load or lacks an export is refused with a box and unloaded.
bool load_world_builder(const char* library);
void unload_world_builder();
// True while a builder (either kind) is loaded.
bool world_builder_loaded();

// 0, or the builder's refusal 25, 26 or 27 (27 after a fault). Stores the
// terrain database as the current one first, whichever builder answers.
int wb_set_databases(UnitDB* units, TerrDB* terrain);
// The terrain database last handed to wb_set_databases (the variant rule reads it).
TerrDB* wb_current_terrain_db();
// Forgets the current terrain database (a game that starts begins without one).
void wb_reset_current_terrain_db();

void wb_make_map(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                 uint8_t water_random, int water, uint8_t heat_random, int heat, uint8_t masses_random,
                 int masses, uint8_t wetness_random, int wetness, uint8_t relief_random, int relief,
                 uint8_t resources_random, int resources, uint8_t roads, uint8_t make_resources,
                 BuildProgress* progress);
void wb_make_units_and_mines(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                             int cities, int base_efficiency, int efficiency_spread, int specialty_share,
                             uint8_t nearest_cities, int players, BuilderSeat* seats, uint8_t mines,
                             uint8_t capitals, uint8_t important_cities, int important_count, uint8_t flags,
                             int spawn_count, uint8_t hill, int hill_size, BuildProgress* progress);
void wb_assign_owners_to_cities(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                                int city_count, uint8_t nearest_cities, BuilderCity* cities, uint8_t capitals,
                                int players, BuilderSeat* seats, BuildProgress* progress);

// Counts answer 0 after a fault or with nothing loaded; a fetch fills the
// caller's array, sized from the matching count, and answers what it wrote.
int wb_number_of_roads();
int wb_fetch_roads(BuilderSquare* out);
int wb_number_of_resources();
int wb_fetch_resources(BuilderResource* out);
int wb_number_of_mines();
int wb_fetch_mines(BuilderMine* out);
int wb_number_of_units();
int wb_fetch_units(BuilderUnit* out);
int wb_number_of_koth_region_squares();
int wb_fetch_koth_region(BuilderSquare* out);
int wb_number_of_ctf_spawns();
int wb_fetch_ctf_spawns(BuilderSquare* out);

// The progress block that forwards the builder's reports to the progress window.
BuildProgress* engine_build_progress();
