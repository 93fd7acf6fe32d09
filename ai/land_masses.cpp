/*
 * Splits the squares that the player's model knows into connected land masses and seas, and picks
 * port and base sites from them. build_land_masses floods the map to make the regions, add_squares
 * grows and merges them later, and place_city ties cities to them. A region keeps its squares as
 * sets of keys, while two grids lead quickly from a square to a region id. Both forms must agree,
 * so flood and put_square write them together. Until m_land_masses_ready is set, cities join no
 * sea and no region is newly marked complete.
 */
#include "ai/land_masses.h"

#include <algorithm>
#include <atomic>
#include <deque>

#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"

namespace {

// Shared by every AI player of the library.
std::atomic<int32_t> g_next_land_mass_id{0};

// Grid entries are 16 bits wide, so ids 0 to 65533 are stored as they are. A negative id or one
// from 65534 up becomes kRegionIdTooLarge, which sends lookups to the regions' square sets; a
// plain cast could turn 65535 into kNoRegion.
uint16_t grid_value(int32_t id) {
  return id >= 0 && id < kRegionIdTooLarge ? static_cast<uint16_t>(id) : kRegionIdTooLarge;
}

// The assertion report of the plug-in: shown only when assertions are on.
void report_assertion(const char* expression, int line) {
  if (assert_switch_on()) show_assertion(expression, "BRNLandMass", line);
}

}  // namespace

int32_t next_land_mass_id() { return g_next_land_mass_id.load(); }
// The counter must end up above the ids of regions already loaded. With a lower value two regions
// of a list could carry the same id, and the lookups by id would return whichever comes first.
void set_next_land_mass_id(int32_t id) { g_next_land_mass_id.store(id); }
int32_t take_land_mass_id() { return g_next_land_mass_id.fetch_add(1); }

// ---- LandMass ----

LandMass::LandMass(bool is_land) : m_is_land(is_land ? 1 : 0) { m_ids.push_back(take_land_mass_id()); }

// Takes nothing from the counter. The region starts without open squares, so is_complete is true
// until its squares are filled in.
LandMass::LandMass(const std::vector<int32_t>& ids, bool is_land) : m_ids(ids), m_is_land(is_land ? 1 : 0) {}

bool LandMass::contains(MapLoc loc) const {
  const int32_t key = loc.key();
  return m_open_squares.count(key) != 0 || m_settled_squares.count(key) != 0;
}

void LandMass::add_square(MapLoc loc) { m_open_squares.insert(loc.key()); }

// A city square may be offered again on each refresh, so duplicates are dropped here;
// choose_port_site ranks seas by the length of this list.
void LandMass::add_city_square(MapLoc loc) {
  if (std::find(m_city_squares.begin(), m_city_squares.end(), loc) == m_city_squares.end())
    m_city_squares.push_back(loc);
}

void LandMass::absorb(const LandMass& other) {
  m_open_squares.insert(other.m_open_squares.begin(), other.m_open_squares.end());
  m_settled_squares.insert(other.m_settled_squares.begin(), other.m_settled_squares.end());
  // The other's ids go behind our own, so id() does not change: {4} absorbing {7, 9} gives {4, 7,
  // 9} with id 4. Grid entries that still say 7 or 9 now resolve to this region through has_id.
  // The other region is left as it was, and the caller has to remove it from its list.
  m_ids.insert(m_ids.end(), other.m_ids.begin(), other.m_ids.end());
  m_city_squares.insert(m_city_squares.end(), other.m_city_squares.begin(), other.m_city_squares.end());
}

// An open square may still have an unknown neighbour; a settled one was seen with all its
// neighbours known and is not examined again. Moving the key between the sets keeps square_count
// the same.
void LandMass::settle_squares(const std::vector<MapLoc>& squares) {
  for (MapLoc loc : squares) {
    m_open_squares.erase(loc.key());
    m_settled_squares.insert(loc.key());
  }
}

bool LandMass::has_id(int32_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

// ---- terrain tests ----

const TerrainCategory* LandMassMap::category_at(MapLoc loc) const {
  const GamePlayInterface& m = *m_model;
  // The null result makes the three tests below answer false, so a square off the map or with
  // unmatched terrain is neither known, water nor land.
  if (!m.m_terr_db || loc.is_none() || loc.x >= m.m_width || loc.y >= m.m_height) return nullptr;
  return m.m_terr_db->category_of_terrain(m.terrain_at(loc));
}

bool LandMassMap::is_known_square(MapLoc loc) const {
  const TerrainCategory* c = category_at(loc);
  return c && c->id != CAT_BLANK;
}

bool LandMassMap::is_water_square(MapLoc loc) const {
  const TerrainCategory* c = category_at(loc);
  return c && (c->category_type == TCT_WATER || c->category_type == TCT_SHALLOW);
}

// Not the opposite of is_water_square: blank terrain and category 'E' fail this test too, so
// callers must not take "not land" to mean water.
bool LandMassMap::is_land_square(MapLoc loc) const {
  const TerrainCategory* c = category_at(loc);
  return c && c->category_type != TCT_WATER && c->category_type != TCT_SHALLOW && c->id != CAT_BLANK &&
         c->id != 'E';
}

bool LandMassMap::is_city(const GameUnit& unit) const {
  const UnitType* rec = unit.m_type_rec;
  // The unit's own type record is used when it is set; the database lookup is the fallback, and a
  // type found in neither place counts as no city.
  if (!rec && m_model->m_unit_db) rec = m_model->m_unit_db->find_type(unit.m_type);
  return rec && rec->is_city_type;
}

// ---- grids ----

int LandMassMap::grid_index(MapLoc loc) const {
  const GamePlayInterface& m = *m_model;
  if (loc.is_none() || loc.x >= m.m_width || loc.y >= m.m_height) return -1;
  // Rows lie one after another: on a map 10 wide, square (3, 2) has index 23. The size check
  // covers both grids, so one valid index may be used on either, and unallocated grids give -1.
  const size_t index = static_cast<size_t>(loc.y) * static_cast<size_t>(m.m_width) + loc.x;
  return index < m_land_mass_grid.size() && index < m_sea_grid.size() ? static_cast<int>(index) : -1;
}

bool LandMassMap::on_border(MapLoc loc) const {
  const GamePlayInterface& m = *m_model;
  if (!m.m_wrap_y && (loc.y == 0 || loc.y == m.m_height - 1)) return true;
  return !m.m_wrap_x && (loc.x == 0 || loc.x == m.m_width - 1);
}

void LandMassMap::allocate_grids() {
  // A negative dimension is raised to 0 first, since converting it to size_t would ask for an
  // enormous grid.
  const size_t w = static_cast<size_t>(std::max(m_model->m_width, 0));
  const size_t h = static_cast<size_t>(std::max(m_model->m_height, 0));
  m_land_mass_grid.assign(w * h, kNoRegion);
  m_sea_grid.assign(w * h, kNoRegion);
}

void LandMassMap::rebuild_grids() {
  allocate_grids();
  for (int pass = 0; pass < 2; ++pass) {
    const LandMassList& list = pass == 0 ? m_land_masses : m_seas;
    std::vector<uint16_t>& grid = pass == 0 ? m_land_mass_grid : m_sea_grid;
    for (const auto& region : list) {
      // Writes the region's first id for all its squares, so entries that named an absorbed id are
      // replaced by the surviving one.
      const uint16_t value = grid_value(region->id());
      for (const std::set<int32_t>* squares : {&region->m_open_squares, &region->m_settled_squares})
        for (int32_t key : *squares) {
          const int index = grid_index(MapLoc::from_key(key));
          if (index >= 0) grid[static_cast<size_t>(index)] = value;
        }
    }
  }
}

// The id counter keeps running, so regions built afterwards get fresh numbers. Pointers to the old
// regions dangle after this call.
void LandMassMap::clear() {
  m_land_masses.clear();
  m_seas.clear();
  m_land_mass_grid.clear();
  m_sea_grid.clear();
  m_land_masses_ready = false;
}

// ---- building ----

void LandMassMap::flood(MapLoc start, bool is_land) {
  auto region = std::make_unique<LandMass>(is_land);
  std::vector<uint16_t>& grid = is_land ? m_land_mass_grid : m_sea_grid;
  const uint16_t value = grid_value(region->id());
  grid[static_cast<size_t>(grid_index(start))] = value;
  std::deque<MapLoc> queue{start};
  while (!queue.empty()) {
    const MapLoc loc = queue.front();
    queue.pop_front();
    region->add_square(loc);
    for (int d = 0; d < 8; ++d) {
      // valid_loc moves the location it is given, so each direction begins from a fresh copy.
      MapLoc n = loc;
      if (!m_model->valid_loc(n, XDir(d), YDir(d))) continue;
      const int index = grid_index(n);
      if (index < 0) continue;
      const size_t i = static_cast<size_t>(index);
      // Every square enters the queue once: its grid entry is written first.
      if (is_land) {
        if (m_land_mass_grid[i] != kNoRegion || !is_land_square(n)) continue;
      } else {
        // A sea also stops at squares that a land mass has claimed, which is why land has to be
        // flooded first.
        if (m_land_mass_grid[i] != kNoRegion || m_sea_grid[i] != kNoRegion || !is_water_square(n)) continue;
      }
      grid[i] = value;
      queue.push_back(n);
    }
  }
  (is_land ? m_land_masses : m_seas).push_back(std::move(region));
}

void LandMassMap::build_land_masses() {
  const GamePlayInterface& m = *m_model;
  // Grids of the right size are kept with their entries, so squares that already have a region are
  // not flooded again.
  if (m_land_mass_grid.size() != static_cast<size_t>(std::max(m.m_width, 0)) * std::max(m.m_height, 0))
    allocate_grids();
  // Land masses are made in the first pass and seas in the second, which reads the finished land
  // grid.
  for (int pass = 0; pass < 2; ++pass) {
    const bool land = pass == 0;
    for (int y = 0; y < m.m_height; ++y) {
      // Squares on a non-wrapping edge do not start a region, but a flood that starts further in
      // can still spread onto them.
      if (!m.m_wrap_y && (y == 0 || y == m.m_height - 1)) continue;
      for (int x = 0; x < m.m_width; ++x) {
        if (!m.m_wrap_x && (x == 0 || x == m.m_width - 1)) continue;
        const MapLoc loc(x, y);
        const size_t i = static_cast<size_t>(grid_index(loc));
        if (m_land_mass_grid[i] != kNoRegion || !is_known_square(loc)) continue;
        // The land pass leaves out water; the sea pass leaves out land and squares already in a
        // sea.
        if (land ? is_water_square(loc) : (m_sea_grid[i] != kNoRegion || is_land_square(loc))) continue;
        flood(loc, land);
      }
    }
  }
}

// The set and the grid are written together. Adding to the set alone would hide the square from
// region_at and touches_region, which start from the grid.
void LandMassMap::put_square(LandMass& region, MapLoc loc, bool is_land) {
  region.add_square(loc);
  const int index = grid_index(loc);
  if (index >= 0) (is_land ? m_land_mass_grid : m_sea_grid)[static_cast<size_t>(index)] = grid_value(region.id());
}

void LandMassMap::put_land_square(LandMass& region, MapLoc loc) { put_square(region, loc, true); }
void LandMassMap::put_sea_square(LandMass& region, MapLoc loc) { put_square(region, loc, false); }

void LandMassMap::add_squares(std::vector<MapLoc>& squares, bool is_land) {
  LandMassList& list = is_land ? m_land_masses : m_seas;
  for (MapLoc loc : squares) {
    // Off the map there is no grid entry to write.
    if (grid_index(loc) < 0 || on_border(loc)) continue;
    // Collected anew for each square, because squares placed earlier in the same batch may have
    // created or merged regions.
    std::vector<LandMass*> touched;
    for (const auto& region : list)
      if (touches_region(loc, *region)) touched.push_back(region.get());
    if (touched.empty()) {
      auto region = std::make_unique<LandMass>(is_land);
      put_square(*region, loc, is_land);
      list.push_back(std::move(region));
      continue;
    }
    // The first touched region in list order survives. If a square links regions 3 and 8 in that
    // order, it joins 3, which then takes over the squares and ids of 8, and 8 is erased. The raw
    // pointers stay valid meanwhile because the list owns its regions through unique_ptr.
    LandMass& first = *touched.front();
    put_square(first, loc, is_land);
    for (size_t k = 1; k < touched.size(); ++k) first.absorb(*touched[k]);
    // The absorbed regions' grid entries keep their ids, which first now holds.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<LandMass>& r) {
                                return std::find(touched.begin() + 1, touched.end(), r.get()) != touched.end();
                              }),
               list.end());
  }
  // Emptied even when some squares were skipped, so the caller cannot hand in the same batch
  // again.
  squares.clear();
}

void LandMassMap::add_land_squares(std::vector<MapLoc>& squares) { add_squares(squares, true); }
void LandMassMap::add_sea_squares(std::vector<MapLoc>& squares) { add_squares(squares, false); }

// Puts the city square into the sea grid as well as the land grid. A city that touches two seas
// links them, so they are merged into the first one, as when a new square joins regions.
bool LandMassMap::join_city_to_seas(MapLoc city) {
  if (sea_at(city)) return true;
  if (!m_land_masses_ready) return false;
  std::vector<LandMass*> seas;
  for (const auto& sea : m_seas)
    if (touches_region(city, *sea)) seas.push_back(sea.get());
  if (seas.empty()) {
    report_assertion("seas.size()", 496);
    return false;
  }
  LandMass& first = *seas.front();
  put_sea_square(first, city);
  first.add_city_square(city);
  for (size_t k = 1; k < seas.size(); ++k) first.absorb(*seas[k]);
  m_seas.erase(std::remove_if(m_seas.begin(), m_seas.end(),
                              [&](const std::unique_ptr<LandMass>& r) {
                                return std::find(seas.begin() + 1, seas.end(), r.get()) != seas.end();
                              }),
               m_seas.end());
  return true;
}

// Neighbours that valid_loc rejects do not count, so a square at a map edge can still pass.
bool LandMassMap::all_neighbours_known(MapLoc loc) const {
  for (int d = 0; d < 8; ++d) {
    MapLoc n = loc;
    if (m_model->valid_loc(n, XDir(d), YDir(d)) && !is_known_square(n)) return false;
  }
  return true;
}

bool LandMassMap::check_region_complete(LandMass& region, bool /*is_land*/) {
  // A region with no open squares counts as complete already and returns false, so it is not
  // reported as newly completed.
  if (region.is_complete() || !m_land_masses_ready) return false;
  std::vector<MapLoc> walked;
  // Stops at the first open square with an unknown neighbour. Squares passed before it are
  // settled, so the next call need not walk them again: with keys a, b, c and a gap beside c, a
  // and b are settled and c stays open.
  for (int32_t key : region.m_open_squares) {
    const MapLoc loc = MapLoc::from_key(key);
    if (!all_neighbours_known(loc)) {
      // This erases from the set being looped over, so the loop must be left straight afterwards.
      region.settle_squares(walked);
      return false;
    }
    walked.push_back(loc);
  }
  // The open squares are not moved on completion. A complete region can therefore still hold open
  // squares, and code that wants all squares must read both sets.
  region.m_complete = 1;
  return true;
}

void LandMassMap::check_all_complete(std::vector<LandMass*>& completed) {
  for (const auto& region : m_land_masses)
    if (check_region_complete(*region, true)) completed.push_back(region.get());
  for (const auto& region : m_seas)
    if (check_region_complete(*region, false)) completed.push_back(region.get());
}

// Unlike check_region_complete, this goes on past squares with unknown neighbours and settles
// whatever qualifies. Keys are gathered first so that the set does not change during the loop.
void LandMassMap::settle_region(LandMass& region) {
  if (region.is_complete()) return;
  std::vector<MapLoc> settled;
  for (int32_t key : region.m_open_squares) {
    const MapLoc loc = MapLoc::from_key(key);
    if (all_neighbours_known(loc)) settled.push_back(loc);
  }
  region.settle_squares(settled);
}

LandMassMap::CityRegion LandMassMap::place_city(MapLoc city) {
  CityRegion result;
  LandMass* land = land_mass_at(city);
  if (!land) {
    std::vector<MapLoc> one{city};
    add_land_squares(one);
    land = land_mass_at(city);
    // Still null when add_squares refused the square, as it does on a non-wrapping edge; the
    // result then stays at -1 and not coastal.
    if (!land) return result;
  }
  result.land_mass = land->id();
  land->add_city_square(city);
  result.coastal = is_next_to_water(city);
  // The result is ignored, so a city stays coastal even when it could not join a sea.
  if (result.coastal) join_city_to_seas(city);
  return result;
}

// ---- lookups ----

LandMass* LandMassMap::region_at(MapLoc loc, bool is_land) const {
  const int index = grid_index(loc);
  if (index < 0) return nullptr;
  const uint16_t value = (is_land ? m_land_mass_grid : m_sea_grid)[static_cast<size_t>(index)];
  if (value == kNoRegion) return nullptr;
  const LandMassList& list = is_land ? m_land_masses : m_seas;
  // Goes by id, not by square, so entries left behind by a merged region find the survivor. An
  // entry of kRegionIdTooLarge names no region, and the squares themselves are searched below.
  if (value < kRegionIdTooLarge) return is_land ? land_mass_by_id(value) : sea_by_id(value);
  for (const auto& region : list)
    if (region->contains(loc)) return region.get();
  return nullptr;
}

LandMass* LandMassMap::land_mass_at(MapLoc loc) const { return region_at(loc, true); }
LandMass* LandMassMap::sea_at(MapLoc loc) const { return region_at(loc, false); }

LandMass* LandMassMap::land_mass_by_id(int32_t id) const {
  for (const auto& region : m_land_masses)
    if (region->has_id(id)) return region.get();
  return nullptr;
}

LandMass* LandMassMap::sea_by_id(int32_t id) const {
  for (const auto& region : m_seas)
    if (region->has_id(id)) return region.get();
  return nullptr;
}

// Looks at the eight neighbours and not at loc itself. The region's own kind selects the grid, so
// a land square can be tested against a sea and the other way round.
bool LandMassMap::touches_region(MapLoc loc, const LandMass& region) const {
  const std::vector<uint16_t>& grid = region.m_is_land ? m_land_mass_grid : m_sea_grid;
  for (int d = 0; d < 8; ++d) {
    MapLoc n = loc;
    if (!m_model->valid_loc(n, XDir(d), YDir(d))) continue;
    const int index = grid_index(n);
    if (index < 0) continue;
    const uint16_t value = grid[static_cast<size_t>(index)];
    if (value == kNoRegion) continue;
    if (value == kRegionIdTooLarge ? region.contains(n) : region.has_id(value)) return true;
  }
  return false;
}

bool LandMassMap::is_next_to_water(MapLoc loc) const {
  for (int d = 0; d < 8; ++d) {
    MapLoc n = loc;
    if (m_model->valid_loc(n, XDir(d), YDir(d)) && is_water_square(n)) return true;
  }
  return false;
}

bool LandMassMap::land_mass_touches_sea(const LandMass& land, const LandMass& sea) const {
  for (const std::set<int32_t>* squares : {&land.m_open_squares, &land.m_settled_squares})
    for (int32_t key : *squares)
      if (touches_region(MapLoc::from_key(key), sea)) return true;
  return false;
}

// When several seas touch both land masses, the first in m_seas is returned.
LandMass* LandMassMap::sea_between(const LandMass* a, const LandMass* b) const {
  if (!a || !b) return nullptr;
  for (const auto& sea : m_seas)
    if (land_mass_touches_sea(*a, *sea) && land_mass_touches_sea(*b, *sea)) return sea.get();
  return nullptr;
}

MapLoc LandMassMap::nearest_open_square(LandMass& region, MapLoc target) {
  // Settling first drops squares that have nothing unknown beside them, so the search runs over
  // the region's frontier. A region that is already complete is left unchanged.
  settle_region(region);
  MapLoc best;
  int32_t best_distance = 0;
  for (int32_t key : region.m_open_squares) {
    const MapLoc loc = MapLoc::from_key(key);
    if (std::find(region.m_city_squares.begin(), region.m_city_squares.end(), loc) != region.m_city_squares.end())
      continue;
    const int32_t d = m_model->distance(loc, target);
    // The target itself, at distance 0, is passed over. Ties keep the lower key: distances 3, 0,
    // 2, 2 in key order select the first 2.
    if (d > 0 && (best.is_none() || d < best_distance)) {
      best = loc;
      best_distance = d;
    }
  }
  return best;
}

void LandMassMap::resource_squares_on(const LandMass& region, std::vector<MapLoc>& out) const {
  for (const std::set<int32_t>* squares : {&region.m_open_squares, &region.m_settled_squares})
    for (int32_t key : *squares) {
      const MapLoc loc = MapLoc::from_key(key);
      if (m_model->resource_at(loc)) out.push_back(loc);
    }
}

// Only the land mass's city squares are tested for water, so a complete land mass without cities
// returns true.
bool LandMassMap::is_landlocked_complete(const LandMass& land) const {
  if (!land.is_complete()) return false;
  for (MapLoc city : land.m_city_squares)
    if (is_next_to_water(city)) return false;
  return true;
}

bool LandMassMap::explorer_works_in(const LandMass& region, bool is_land, const GameUnit& explorer) const {
  const UnitType* rec = explorer.m_type_rec;
  if (!rec && m_model->m_unit_db) rec = m_model->m_unit_db->find_type(explorer.m_type);
  if (!rec) return false;
  // Compares region addresses, so the reference passed in must be the object held in the list, not
  // a copy.
  if (is_land) return rec->is_ground_level() && land_mass_at(explorer.m_loc) == &region;
  return rec->is_sea_only() && sea_at(explorer.m_loc) == &region;
}

int32_t LandMassMap::own_city_count(const LandMass& region) const {
  std::vector<GameUnit*> cities;
  own_cities_on(region, cities);
  return static_cast<int32_t>(cities.size());
}

void LandMassMap::own_cities_on(const LandMass& region, std::vector<GameUnit*>& out) const {
  for (MapLoc loc : region.m_city_squares) {
    // m_city_squares also holds cities that were merely sighted, so the ground unit found there
    // must belong to this player.
    GameUnit* unit = m_model->find_unit_at(loc, LEVEL_GROUND);
    if (unit && unit->m_owner == m_model->m_player_position) out.push_back(unit);
  }
}

// ---- sites ----

namespace {

bool some_type_enters(const UnitDB* units, const std::vector<BasicId>& types, const TerrainCategory* category) {
  if (!units || !category) return false;
  for (BasicId type : types) {
    const UnitType* rec = units->find_type(type);
    if (rec && rec->can_enter(category->id)) return true;
  }
  return false;
}

}  // namespace

MapLoc LandMassMap::choose_port_site(LandMass& land, const std::vector<BasicId>& port_types,
                                     std::set<int32_t>& mined, const RandomBelow& random) {
  // Coast squares of an unfinished land mass may still be unknown, so no site is chosen until it
  // is complete.
  if (!land.is_complete() || port_types.empty()) return MapLoc{};
  std::vector<LandMass*> seas;
  for (const auto& sea : m_seas)
    if (land_mass_touches_sea(land, *sea)) seas.push_back(sea.get());
  // Equal counts keep the order of m_seas.
  std::stable_sort(seas.begin(), seas.end(), [](const LandMass* a, const LandMass* b) {
    return a->m_city_squares.size() > b->m_city_squares.size();
  });
  for (LandMass* sea : seas) {
    std::vector<MapLoc> coast;
    std::vector<MapLoc> mined_coast;
    for (const std::set<int32_t>* squares : {&land.m_open_squares, &land.m_settled_squares})
      for (int32_t key : *squares) {
        const MapLoc loc = MapLoc::from_key(key);
        if (m_model->is_wasteland(loc) || !touches_region(loc, *sea)) continue;
        (m_model->has_mine(loc) ? mined_coast : coast).push_back(loc);
      }
    if (coast.empty()) {
      // Reached when this sea has no unmined coast to offer. The mined squares are reported
      // through the set and the next sea is tried, so the set can be filled even when a site is
      // returned.
      for (MapLoc loc : mined_coast) mined.insert(loc.key());
      continue;
    }
    bool has_port = false;
    for (MapLoc loc : coast) {
      const GameUnit* unit = m_model->find_unit_at(loc, LEVEL_GROUND);
      if (unit && unit->m_type.IsIn(port_types)) {
        has_port = true;
        break;
      }
    }
    // One port on the unmined coast is enough for a sea; the search moves on to the next.
    if (has_port) continue;
    std::vector<MapLoc> candidates;
    for (MapLoc loc : coast)
      if (some_type_enters(m_model->m_unit_db, port_types, category_at(loc))) candidates.push_back(loc);
    if (candidates.empty()) continue;
    const uint32_t pick = random ? random(static_cast<uint32_t>(candidates.size())) : 0;
    // The draw is limited to the last index, so a generator that returns too large a number cannot
    // read past the end. Without a generator the first candidate is taken.
    return candidates[std::min<size_t>(pick, candidates.size() - 1)];
  }
  return MapLoc{};
}

MapLoc LandMassMap::choose_base_site(LandMass& land, const std::vector<BasicId>& base_types,
                                     const std::vector<MapLoc>& base_squares, int32_t min_range,
                                     int32_t max_range, const RandomBelow& random) {
  if (!land.is_complete() || base_types.empty()) return MapLoc{};
  std::vector<MapLoc> anchors = base_squares;
  for (MapLoc city : land.m_city_squares)
    if (m_model->find_unit_at(city, LEVEL_GROUND)) anchors.push_back(city);
  if (anchors.empty()) return MapLoc{};
  std::vector<MapLoc> acceptable;
  for (const std::set<int32_t>* squares : {&land.m_open_squares, &land.m_settled_squares})
    for (int32_t key : *squares) {
      const MapLoc loc = MapLoc::from_key(key);
      bool too_near = false;
      bool within_reach = false;
      for (MapLoc anchor : anchors) {
        const int32_t d = m_model->distance(loc, anchor);
        // A site must keep min_range from every anchor but needs just one within max_range. With a
        // range of 3 to 6, distances 4 and 9 pass, 2 and 5 fail as too near, and 7 and 9 fail as
        // out of reach.
        if (d < min_range) too_near = true;
        if (d <= max_range) within_reach = true;
      }
      if (!too_near && within_reach && some_type_enters(m_model->m_unit_db, base_types, category_at(loc)))
        acceptable.push_back(loc);
    }
  if (acceptable.empty()) return MapLoc{};
  const uint32_t pick = random ? random(static_cast<uint32_t>(acceptable.size())) : 0;
  return acceptable[std::min<size_t>(pick, acceptable.size() - 1)];
}

bool LandMassMap::would_cut_passage(MapLoc loc, const std::vector<MapLoc>& city_squares,
                                    const std::set<int32_t>& blocked) const {
  // City squares are exempt, and this comes before the tests that answer true when the
  // surroundings are not known.
  if (std::find(city_squares.begin(), city_squares.end(), loc) != city_squares.end()) return false;
  const LandMass* region = land_mass_at(loc);
  if (!region) region = sea_at(loc);
  if (!region) {
    report_assertion("0", 891);
    return true;
  }
  bool open[8] = {};
  for (int d = 0; d < 8; ++d) {
    MapLoc n = loc;
    if (!m_model->valid_loc(n, XDir(d), YDir(d))) continue;
    // An unknown neighbour might be part of a passage, so the answer is the cautious one.
    if (!is_known_square(n)) return true;
    open[d] = region->contains(n) && !m_model->has_mine(n) && !m_model->is_wasteland(n) &&
              blocked.count(n.key()) == 0;
  }
  // The eight directions are treated as a ring, and each open neighbour p is compared with those
  // 3, 4 and 5 steps on. If only 0 and 4 are open, both sides between them are closed and loc is
  // their link, so the result is true. If 2 is open as well, it offers a way round and no test
  // fires.
  for (int p = 0; p < 8; ++p) {
    if (!open[p]) continue;
    auto o = [&](int k) { return open[(p + k) % 8]; };
    if (o(3) && !o(2) && !(o(6) && o(4))) return true;
    if (o(4) && !o(2) && !o(6)) return true;
    // Mirror image of the test for 3 steps, since 5 steps one way round the ring are 3 the other
    // way.
    if (o(5) && !o(6) && !(o(2) && o(4))) return true;
  }
  return false;
}
