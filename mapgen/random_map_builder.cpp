/*
 * Turns the library's flat argument lists into settings structs and runs the generation steps in
 * order. MakeMap writes terrain into the caller's grid and collects resources; MakeUnitsAndMines
 * then reads that grid, places cities, gives them owners and adds the objectives.
 * AssignOwnersToCities runs the same owner steps on cities the caller already has. The steps use
 * the databases stored by SetDatabases, which must therefore come first.
 */
#include "mapgen/random_map_builder.h"

#include <algorithm>
#include <new>

#include "mapgen/build_progress.h"
#include "mapgen/city_owners.h"
#include "mapgen/city_placement.h"
#include "mapgen/land_generation.h"
#include "mapgen/land_masses.h"
#include "mapgen/objective_regions.h"
#include "mapgen/terrain_letters.h"
#include "settings/basic_id.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

namespace {

BuildGrid make_grid(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns) {
  BuildGrid g;
  // The grid is borrowed, not copied: what is written through cells lands in the caller's arrays.
  g.cells = grid;
  g.width = width;
  g.height = height;
  g.wrap_rows = wrap_rows != 0;
  g.wrap_columns = wrap_columns != 0;
  return g;
}

std::vector<CityEntry> city_entries(const std::vector<BuilderUnit>& cities) {
  std::vector<CityEntry> entries;
  entries.reserve(cities.size());
  for (size_t i = 0; i < cities.size(); ++i) {
    CityEntry e;
    // Squares off the map keep a location that no land mass holds.
    e.loc = MapLoc(cities[i].x, cities[i].y);
    e.efficiency = cities[i].efficiency;
    // Ties the entry to its record by position, so the records must not be reordered or removed
    // while the entries are in use.
    e.index = static_cast<int32_t>(i);
    entries.push_back(e);
  }
  return entries;
}

// The six values come from configuration files: a value outside its percent range
// would size the mass counters or the land and resource loops without bound.
int clamp_percent(int value) { return std::clamp(value, 0, 100); }

// Steps 4 to 6 of both operations: land masses, home masses, owners.
void hand_out_cities(const BuildGrid& g, std::vector<BuilderUnit>& cities, const OwnerSettings& owners,
                     const ProgressReporter& progress) {
  progress.stage("Assigning Owners");
  progress.percent(0);
  progress.sub_stage("Defining Land Masses");
  const TerrainKinds kinds(MapBuilder::terrain_db());
  // The masses hold copies of location and efficiency, so later changes to the records do not show
  // in them.
  LandMassTable masses = define_land_masses(g, kinds, city_entries(cities));

  progress.stage("Assigning Owners");
  // Progress runs to 1000, not 100: 333 and 667 mark one and two thirds.
  progress.percent(333);
  progress.sub_stage("Refining Land Masses");
  // These pointers lead into masses, which has to stay alive and unchanged until the owners are
  // assigned. The list may be empty and is passed on all the same.
  const std::vector<LandMass*> chosen = choose_home_masses(masses, owners.players, owners.seats, g);

  progress.stage("Assigning Owners");
  progress.percent(667);
  progress.sub_stage("Positioning Units");
  assign_city_owners(chosen, cities, owners, g);
}

}  // namespace

// Both pointers are stored before the check, so they stay in place even when the result is an
// error. Only the terrain is examined: a null units still returns 0 and shows later, when
// MakeUnitsAndMines finds no city types and places nothing.
int RandomMapBuilder::SetDatabases(UnitDB* units, TerrDB* terrain) {
  MapBuilder::SetDatabases(units, terrain);
  if (!terrain) return WB_TERRAIN_DB_UNSUPPORTED;
  for (uint16_t letter : REQUIRED_TERRAIN_LETTERS)
    if (!terrain->find_category(letter)) return WB_TERRAIN_DB_UNSUPPORTED;
  return 0;
}

void RandomMapBuilder::MakeMap(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                               uint8_t wrap_columns, uint8_t water_random, int water,
                               uint8_t heat_random, int heat, uint8_t masses_random, int masses,
                               uint8_t wetness_random, int wetness, uint8_t relief_random,
                               int relief, uint8_t resources_random, int resources, uint8_t roads,
                               uint8_t make_resources, BuildProgress* progress) {
  // A new map is a new generation: nothing of an earlier one is handed out again.
  m_roads.clear();
  m_resources.clear();
  m_mines.clear();
  m_units.clear();
  m_koth_region.clear();
  m_ctf_spawns.clear();
  LandSettings s;
  s.water_random = water_random != 0;
  // Clamped even when the random flag is set; 140 becomes 100 and -5 becomes 0.
  s.water = clamp_percent(water);
  s.heat_random = heat_random != 0;
  s.heat = clamp_percent(heat);
  s.masses_random = masses_random != 0;
  s.masses = clamp_percent(masses);
  s.wetness_random = wetness_random != 0;
  s.wetness = clamp_percent(wetness);
  s.relief_random = relief_random != 0;
  s.relief = clamp_percent(relief);
  s.resources_random = resources_random != 0;
  s.resources = clamp_percent(resources);
  s.make_resources = make_resources != 0;
  (void)roads;  // this builder lays no roads
  // Resources are appended, so without the clearing above those of the previous map would be
  // handed out again.
  generate_land(make_grid(grid, width, height, wrap_rows, wrap_columns), s, ProgressReporter(progress),
                m_resources);
}

void RandomMapBuilder::MakeUnitsAndMines(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                         uint8_t wrap_columns, int cities, int base_efficiency,
                                         int efficiency_spread, int specialty_share,
                                         uint8_t nearest_cities, int players, BuilderSeat* seats,
                                         uint8_t mines, uint8_t capitals, uint8_t important_cities,
                                         int important_count, uint8_t flags, int spawn_count,
                                         uint8_t hill, int hill_size, BuildProgress* progress) {
  // Roads and resources are left out on purpose of this clearing: they belong to the map, and this
  // call may be repeated on it.
  m_units.clear();
  m_mines.clear();
  m_koth_region.clear();
  m_ctf_spawns.clear();
  (void)mines;  // this builder lays no mines
  const ProgressReporter report(progress);
  report.title("Placing Units and Mines");
  report.stage("");
  report.sub_stage("");
  report.percent(0);

  std::vector<UnitType*> city_types;
  if (unit_db()) unit_db()->list_city_types(city_types);
  const BuildGrid g = make_grid(grid, width, height, wrap_rows, wrap_columns);
  // Leaves the four lists empty, so there are no spawns and no hill either, and the progress stays
  // at 0.
  if (city_types.empty() || cities <= 0 || !g.usable()) return;

  report.stage("Placing Cities");
  report.percent(0);
  report.sub_stage("Determining City Types");
  CitySettings cs;
  cs.cities = cities;
  cs.base_efficiency = base_efficiency;
  cs.efficiency_spread = efficiency_spread;
  cs.specialty_share = specialty_share;
  std::vector<BuilderUnit> records;
  place_cities(g, cs, city_types, report, records);

  OwnerSettings owners;
  owners.players = players;
  owners.seats = seats;
  owners.nearest_cities = nearest_cities != 0;
  owners.capitals = capitals != 0;
  owners.important_cities = important_cities != 0;
  owners.important_count = important_count;
  // Changes the records in place, so it has to run before they are copied into m_units, or the
  // fetched units would lack their owners.
  hand_out_cities(g, records, owners, report);

  m_units.insert(m_units.end(), records.begin(), records.end());
  // Needs the placed cities, whose squares are barred to spawns. The hill is not told of cities or
  // spawns and may cover either.
  if (flags) place_ctf_spawns(g, records, spawn_count, m_ctf_spawns);
  if (hill) place_koth_region(g, hill_size, m_koth_region);

  report.stage("Clean Up");
  report.percent(1000);
  report.sub_stage("");
}

void RandomMapBuilder::AssignOwnersToCities(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                            uint8_t wrap_columns, int city_count, uint8_t nearest_cities,
                                            BuilderCity* cities, uint8_t capitals, int players,
                                            BuilderSeat* seats, BuildProgress* progress) {
  if (city_count <= 0 || !cities) return;
  const ProgressReporter report(progress);
  report.title("Assigning Cities");
  report.stage("");
  report.sub_stage("");
  report.percent(0);

  std::vector<BuilderUnit> records;
  records.reserve(static_cast<size_t>(city_count));
  for (int i = 0; i < city_count; ++i) {
    const BuilderCity& c = cities[i];
    // The owner in the input is not carried over; each city starts with whatever new_city_record
    // gives it.
    BuilderUnit u = new_city_record(c.type, c.x, c.y, c.efficiency, c.specialty);
    u.important = c.important;
    u.capital = c.capital;
    u.unit_id = c.unit_id;
    records.push_back(u);
  }
  // The settings for important cities keep their defaults here, as this operation has no
  // parameters for them.
  OwnerSettings owners;
  owners.players = players;
  owners.seats = seats;
  owners.nearest_cities = nearest_cities != 0;
  owners.capitals = capitals != 0;
  const BuildGrid g = make_grid(grid, width, height, wrap_rows, wrap_columns);
  // With an unusable grid the owner steps are skipped, yet the loop below still writes the fresh
  // records back, replacing the old owners.
  if (g.usable()) hand_out_cities(g, records, owners, report);

  // Relies on records keeping the order and length of the input. Only these four fields return to
  // the caller; type, position, importance and unit_id stay as they were.
  for (int i = 0; i < city_count; ++i) {
    cities[i].owner = records[i].owner;
    cities[i].capital = records[i].capital;
    cities[i].efficiency = records[i].efficiency;
    cities[i].specialty = records[i].specialty;
  }
  report.sub_stage("Clean Up");
  report.percent(1000);
}

// Gives null instead of throwing when memory runs out. The caller owns the builder and may delete
// it through the base pointer, whose destructor is virtual.
MapBuilder* create_builder() { return new (std::nothrow) RandomMapBuilder(); }
