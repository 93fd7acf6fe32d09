// One builder at a time: the library's exports are looked up by name at every
// call, so nothing of a library outlives its unload.
#include "engine/world_builder_bridge.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/screen_services.h"
#include "mapgen/random_map_builder.h"
#include "platform/core/crash_guard.h"
#include "platform/core/fault_text.h"
#include "platform/core/library.h"
#include "settings/texts.h"

// Loading checks a library for all of these names, and the wb_ functions below look them up again
// by the same spelling. A name that differs between the two places would pass the load and then
// quietly give the fallback.
const char* const kWorldBuilderExports[16] = {
    "SetDatabases",    "MakeMap",           "MakeUnitsAndMines",         "NumberOfRoads",
    "FetchRoads",      "NumberOfResources", "FetchResources",            "NumberOfMines",
    "FetchMines",      "NumberOfUnits",     "FetchUnits",                "NumberOfKothRegionSquares",
    "FetchKothRegion", "NumberOfCTFSpawns", "FetchCTFSpawns",            "AssignOwnersToCities"};

namespace {

// At most one of library and builtin is set, because loading unloads first. The terrain pointer is
// separate: it is not owned, and it survives loading and unloading.
struct BridgeState {
  plat::LibraryHandle library = nullptr;
  std::unique_ptr<MapBuilder> builtin;
  TerrDB* terrain = nullptr;
  // A library that faulted is in an unknown state: it is not called again until
  // the next load.
  bool faulted = false;
};

// The state is built on first use, so it is ready for a caller that runs before this file's other
// statics are set up.
BridgeState& bridge() {
  static BridgeState state;
  return state;
}

const char* text_or(TextId id, const char* fallback) {
  const char* t = get_text(id);
  return t ? t : fallback;
}

// Call this before unloading: freeing the library could replace the error number and the error
// text read here.
void load_failure_box(const char* name, TextId caption, const char* caption_fallback) {
  // Read first, since the print and the text lookups below may change errno.
  const int error = errno;
  std::fprintf(stderr, "world builder: %s\n", plat::library_error().c_str());
  char text[512];
  std::snprintf(text, sizeof text, "%s %s %d", name, text_or(7, "produces error"), error);
  screen_services().message_box(text_or(caption, caption_fallback), text);
}

// Runs the library's export under the guard; after a fault shows the box with
// the operation's caption and answers the fallback.
template <class Fn, class R, class Call>
R guarded(const char* export_name, const char* caption, R fallback, Call&& call) {
  // After a fault the box appears once; later calls return their fallback without a word until a
  // load or unload clears the flag.
  if (bridge().faulted) return fallback;
  auto fn = reinterpret_cast<Fn>(plat::library_symbol(bridge().library, export_name));
  if (!fn) return fallback;
  R result = fallback;
  plat::CrashInfo info;
  // A library call is always guarded, whatever the computer players' switch says.
  const bool was_enabled = plat::plugin_guard_enabled();
  // The switch is shared with other plug-in calls, so its earlier value is put back right after
  // the call, whether the call succeeded or faulted.
  plat::set_plugin_guard_enabled(true);
  const bool ok = plat::run_guarded([&] { result = call(fn); }, &info);
  plat::set_plugin_guard_enabled(was_enabled);
  if (!ok) {
    // Set before the box opens, so that a bridge call made while it is showing already gets the
    // fallback.
    bridge().faulted = true;
    // Nothing the library wrote before the fault is undone; the caller's buffers may be partly
    // filled.
    screen_services().message_box(caption, plat::fault_text(-1, info.kind, info.address).c_str());
    return fallback;
  }
  return result;
}

// Gives an export without a result a dummy 0, so that it can share the guard above. The caller
// cannot tell a fault from success here.
template <class Fn, class Call>
void guarded_void(const char* export_name, const char* caption, Call&& call) {
  guarded<Fn>(export_name, caption, 0, [&](Fn fn) {
    call(fn);
    return 0;
  });
}

}  // namespace

// The previous builder is gone even when the new load fails, which leaves none loaded. A null or
// empty name selects the built-in builder.
bool load_world_builder(const char* library) {
  unload_world_builder();
  BridgeState& s = bridge();
  if (library && *library) {
    s.library = plat::load_library(library);
    if (!s.library) {
      load_failure_box(library, 8, "Cannot Load DLL");
      unload_world_builder();
      return false;
    }
    // Checking every export now refuses an incomplete library at once, instead of letting single
    // calls fall back in the middle of building a map.
    for (const char* name : kWorldBuilderExports) {
      if (!plat::library_symbol(s.library, name)) {
        load_failure_box(name, 9, "Cannot Find Function in DLL");
        unload_world_builder();
        return false;
      }
    }
    return true;
  }
  // The bridge takes ownership of the created builder and deletes it on unload.
  s.builtin.reset(create_builder());
  return s.builtin != nullptr;
}

// The current terrain database stays set; only wb_reset_current_terrain_db or another
// wb_set_databases changes it.
void unload_world_builder() {
  BridgeState& s = bridge();
  s.builtin.reset();
  s.faulted = false;
  if (s.library) {
    plat::free_library(s.library);
    s.library = nullptr;
  }
}

// A library that has faulted still counts as loaded, although its calls now only give fallbacks.
bool world_builder_loaded() { return bridge().library || bridge().builtin; }

// The answer is the builder's own, or 27 when no builder is loaded, the export is missing or the
// library has faulted.
int wb_set_databases(UnitDB* units, TerrDB* terrain) {
  BridgeState& s = bridge();
  // Stored before any builder is asked, so the terrain variant rule can use the database even when
  // that call fails or no builder is loaded. The caller must keep it alive until it is replaced or
  // reset.
  s.terrain = terrain;
  if (s.library)
    return guarded<WbSetDatabasesFn>("SetDatabases", "World Build DLL Error (Set Databases)", 27,
                                     [&](WbSetDatabasesFn fn) { return fn(units, terrain); });
  return s.builtin ? s.builtin->SetDatabases(units, terrain) : 27;
}

// While this is null, make_map_region_pretty returns false and leaves the grid alone.
TerrDB* wb_current_terrain_db() { return bridge().terrain; }
void wb_reset_current_terrain_db() { bridge().terrain = nullptr; }

// Without a builder nothing happens and the grid stays as it was. No result reports this, so a
// caller that needs to know asks world_builder_loaded first.
void wb_make_map(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                 uint8_t water_random, int water, uint8_t heat_random, int heat, uint8_t masses_random, int masses,
                 uint8_t wetness_random, int wetness, uint8_t relief_random, int relief, uint8_t resources_random,
                 int resources, uint8_t roads, uint8_t make_resources, BuildProgress* progress) {
  BridgeState& s = bridge();
  if (s.library) {
    guarded_void<WbMakeMapFn>("MakeMap", "World Build DLL Error (Make Map)", [&](WbMakeMapFn fn) {
      fn(grid, width, height, wrap_rows, wrap_columns, water_random, water, heat_random, heat, masses_random, masses,
         wetness_random, wetness, relief_random, relief, resources_random, resources, roads, make_resources,
         progress);
    });
  } else if (s.builtin) {
    s.builtin->MakeMap(grid, width, height, wrap_rows, wrap_columns, water_random, water, heat_random, heat,
                       masses_random, masses, wetness_random, wetness, relief_random, relief, resources_random,
                       resources, roads, make_resources, progress);
  }
}

// Takes the same route as wb_make_map: the library under the guard if there is one, else the
// built-in builder, else nothing. The arguments pass through unchecked, in the order both builders
// expect.
void wb_make_units_and_mines(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                             int cities, int base_efficiency, int efficiency_spread, int specialty_share,
                             uint8_t nearest_cities, int players, BuilderSeat* seats, uint8_t mines, uint8_t capitals,
                             uint8_t important_cities, int important_count, uint8_t flags, int spawn_count,
                             uint8_t hill, int hill_size, BuildProgress* progress) {
  BridgeState& s = bridge();
  if (s.library) {
    guarded_void<WbMakeUnitsAndMinesFn>(
        "MakeUnitsAndMines", "World Build DLL Error (Make Units and Mines)", [&](WbMakeUnitsAndMinesFn fn) {
          fn(grid, width, height, wrap_rows, wrap_columns, cities, base_efficiency, efficiency_spread,
             specialty_share, nearest_cities, players, seats, mines, capitals, important_cities, important_count,
             flags, spawn_count, hill, hill_size, progress);
        });
  } else if (s.builtin) {
    s.builtin->MakeUnitsAndMines(grid, width, height, wrap_rows, wrap_columns, cities, base_efficiency,
                                 efficiency_spread, specialty_share, nearest_cities, players, seats, mines, capitals,
                                 important_cities, important_count, flags, spawn_count, hill, hill_size, progress);
  }
}

// The cities and seats are handed on as bare pointers beside their counts, so city_count and
// players must not exceed the arrays behind them.
void wb_assign_owners_to_cities(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
                                int city_count, uint8_t nearest_cities, BuilderCity* cities, uint8_t capitals,
                                int players, BuilderSeat* seats, BuildProgress* progress) {
  BridgeState& s = bridge();
  if (s.library) {
    guarded_void<WbAssignOwnersToCitiesFn>(
        "AssignOwnersToCities", "World Build DLL Error (Assign Owners To Cities)",
        [&](WbAssignOwnersToCitiesFn fn) {
          fn(grid, width, height, wrap_rows, wrap_columns, city_count, nearest_cities, cities, capitals, players,
             seats, progress);
        });
  } else if (s.builtin) {
    s.builtin->AssignOwnersToCities(grid, width, height, wrap_rows, wrap_columns, city_count, nearest_cities, cities,
                                    capitals, players, seats, progress);
  }
}

namespace {

// A count of 0 can mean none, no builder, a missing export or a fault; the caller sees no
// difference.
int count_call(const char* name, const char* caption, int (MapBuilder::*builtin)() const) {
  BridgeState& s = bridge();
  if (s.library) return guarded<WbCountFn>(name, caption, 0, [](WbCountFn fn) { return fn(); });
  // The explicit get() is needed because unique_ptr has no operator for calling through a member
  // pointer.
  return s.builtin ? (s.builtin.get()->*builtin)() : 0;
}

// Only the pointer reaches the builder, not a capacity: out must have room for as many records as
// the matching count call reports. The compiler checks the record type against the built-in
// method, but a library export is cast by name, so Fn has to be chosen with care.
template <class Fn, class Rec>
int fetch_call(const char* name, const char* caption, int (MapBuilder::*builtin)(Rec*) const, Rec* out) {
  BridgeState& s = bridge();
  if (s.library) return guarded<Fn>(name, caption, 0, [&](Fn fn) { return fn(out); });
  return s.builtin ? (s.builtin.get()->*builtin)(out) : 0;
}

}  // namespace

int wb_number_of_roads() {
  return count_call("NumberOfRoads", "World Build DLL Error (Number Of roads)", &MapBuilder::NumberOfRoads);
}
// Roads, the KOTH region and the CTF spawns share one function type, since all three fill
// BuilderSquare records.
int wb_fetch_roads(BuilderSquare* out) {
  return fetch_call<WbFetchSquaresFn>("FetchRoads", "World Build DLL Error (Fetch Roads)", &MapBuilder::FetchRoads,
                                      out);
}
int wb_number_of_resources() {
  return count_call("NumberOfResources", "World Build DLL Error (Number Of Resources)",
                    &MapBuilder::NumberOfResources);
}
int wb_fetch_resources(BuilderResource* out) {
  return fetch_call<WbFetchResourcesFn>("FetchResources", "World Build DLL Error (Fetch Resources)",
                                        &MapBuilder::FetchResources, out);
}
int wb_number_of_mines() {
  return count_call("NumberOfMines", "World Build DLL Error (Number Of Mines)", &MapBuilder::NumberOfMines);
}
int wb_fetch_mines(BuilderMine* out) {
  return fetch_call<WbFetchMinesFn>("FetchMines", "World Build DLL Error (Fetch Mines)", &MapBuilder::FetchMines,
                                    out);
}
int wb_number_of_units() {
  return count_call("NumberOfUnits", "World Build DLL Error (Number Of Units)", &MapBuilder::NumberOfUnits);
}
int wb_fetch_units(BuilderUnit* out) {
  return fetch_call<WbFetchUnitsFn>("FetchUnits", "World Build DLL Error (Fetch Units)", &MapBuilder::FetchUnits,
                                    out);
}
int wb_number_of_koth_region_squares() {
  return count_call("NumberOfKothRegionSquares", "World Build DLL Error (Number Of KOTH Regions)",
                    &MapBuilder::NumberOfKothRegionSquares);
}
int wb_fetch_koth_region(BuilderSquare* out) {
  return fetch_call<WbFetchSquaresFn>("FetchKothRegion", "World Build DLL Error (Fetch KOTH Regions)",
                                      &MapBuilder::FetchKothRegion, out);
}
int wb_number_of_ctf_spawns() {
  return count_call("NumberOfCTFSpawns", "World Build DLL Error (Number Of CTF Spawns)",
                    &MapBuilder::NumberOfCTFSpawns);
}
int wb_fetch_ctf_spawns(BuilderSquare* out) {
  return fetch_call<WbFetchSquaresFn>("FetchCTFSpawns", "World Build DLL Error (Fetch CTF Spawns)",
                                      &MapBuilder::FetchCTFSpawns, out);
}

namespace {

// These four look up the screen services at every call, so an implementation installed later takes
// effect without a new progress block.
void progress_title(const char* text) { screen_services().progress_set_title(text); }
void progress_line1(const char* text) { screen_services().progress_set_line1(text); }
void progress_line2(const char* text) { screen_services().progress_set_line2(text); }
void progress_position(int per_mille) { screen_services().progress_set_position(per_mille); }

}  // namespace

// One block serves every caller and lasts as long as the program; callers must not free it.
BuildProgress* engine_build_progress() {
  // The initialisers are matched to the fields by position. The three text functions have the same
  // type, so swapping two of them would still compile and send text to the wrong line.
  static BuildProgress block{progress_title, progress_line1, progress_line2, progress_position};
  return &block;
}
