/*
 * Holds one player's model of the game: units and sightings by id, the map squares, and the supply
 * links that feed the drain calculator. The id maps own the records, while three location indexes
 * (surface, orbit, below ground) hold plain pointers to them, and an occupied flag per square lets
 * a lookup skip empty squares. A move or level change therefore takes the record out of its index,
 * changes the field and puts it back, cargo before carrier. Code that writes m_loc or m_level
 * directly leaves the indexes out of step.
 */
#include "Source/game_play_interface.h"

#include <algorithm>

#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"

GamePlayInterface::GamePlayInterface() { install_gpi_callbacks(m_path_callbacks, this); }

GamePlayInterface::~GamePlayInterface() {
  clear();
  // clear() leaves the supply links alone. The calculator's raw pointers are dropped here, before
  // m_supply_links destroys the objects they point to.
  m_drain.m_links.clear();
}

// The path callbacks keep their own copies of both pointers, so a database has to be changed
// through this method for the two to agree.
void GamePlayInterface::set_databases(const UnitDB* unit_db, const TerrDB* terr_db) {
  m_unit_db = unit_db;
  m_terr_db = terr_db;
  m_path_callbacks.unit_db = unit_db;
  m_path_callbacks.terr_db = terr_db;
}

// Map size, databases and supply links stay. With the square flags gone, on_map answers false for
// every location until they are filled again.
void GamePlayInterface::clear() {
  m_players.clear();
  m_terrain.clear();
  m_square_flags.clear();
  m_surface_index.clear();
  m_orbit_index.clear();
  m_sub_index.clear();
  m_units.clear();
  m_sightings.clear();
  m_order_points.clear();
  m_map_notes.clear();
  m_sighting_reports.clear();
  m_combat_reports.clear();
  m_weather.clear();
  m_weather_forecast.clear();
  m_weather_odds.clear();
  m_excluded_types.clear();
  m_stats.reset();
  m_resources.clear();
  m_pending_gifts.clear();
  m_proposed_treaties.clear();
  clear_team_lists(m_teams);
}

void GamePlayInterface::replace_supply_links(const std::vector<SupplyLinkShare>& links) {
  // The calculator's list goes first, because it points at the links that the next line destroys.
  m_drain.m_links.clear();
  m_supply_links.clear();
  for (const SupplyLinkShare& pair : links) {
    // The model's own player is always player a, so the credit goes into m_share_a.
    // take_turn_snapshot picks that share when m_player_a equals the calculator's m_player; shares
    // of 30 and 20 then add up to 50.
    auto link = std::make_unique<AllySupplyLink>(m_player_position, pair.m_player);
    link->m_share_a = pair.m_share;
    // The raw pointer must be taken before the move below, which leaves link null.
    m_drain.m_links.push_back(link.get());
    m_supply_links.push_back(std::move(link));
  }
}

// ---- colours ----

SeatColor GamePlayInterface::primary_colour(int32_t player) const {
  if (player < 0 || player >= static_cast<int32_t>(m_players.size())) return SeatColor{0, 0, 0};
  return m_players[player].m_primary_color;
}

SeatColor GamePlayInterface::secondary_colour(int32_t player) const {
  if (player < 0 || player >= static_cast<int32_t>(m_players.size())) return SeatColor{255, 255, 255};
  return m_players[player].m_secondary_color;
}

// ---- units and indexes ----

GameUnit* GamePlayInterface::find_unit(int32_t unit_id) const {
  // Own units are searched before sightings, so a unit wins if both maps hold the id. The maps
  // keep ownership of the result.
  if (unit_id == NO_UNIT_ID) return nullptr;
  auto it = m_units.find(unit_id);
  if (it != m_units.end()) return it->second.get();
  auto st = m_sightings.find(unit_id);
  return st != m_sightings.end() ? st->second.get() : nullptr;
}

GameUnit* GamePlayInterface::outermost(GameUnit* unit) const {
  // A chain longer than the model's record count has a cycle in it.
  std::size_t steps = m_units.size() + m_sightings.size();
  // Each pass climbs one host. With three records at most three climbs are made, so a cycle ends
  // at some member of it instead of looping forever.
  while (unit && unit->m_host_id != NO_UNIT_ID && steps-- > 0) {
    GameUnit* host = find_unit(unit->m_host_id);
    // A host the model does not hold ends the climb at the last record found.
    if (!host) break;
    unit = host;
  }
  return unit;
}

// Two orbit levels share one index, and every level not named here falls to the surface index. A
// reader must therefore still compare m_level, as find_in_index does.
LocationIndex& GamePlayInterface::index_for_level(int32_t level) {
  if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY) return m_orbit_index;
  if (level == LEVEL_SUB_GROUND) return m_sub_index;
  return m_surface_index;
}

GameUnit* GamePlayInterface::find_in_index(const LocationIndex& index, MapLoc loc, int32_t level) const {
  auto range = index.equal_range(loc.key());
  for (auto it = range.first; it != range.second; ++it) {
    GameUnit* u = it->second;
    if (u->m_level != level) continue;
    // A sighting of the player's own unit is passed over, so it does not stand in for the real
    // record.
    if (u->m_gunit_type == GUNIT_SIGHTING && u->m_owner == m_player_position) continue;
    // Cargo is indexed at its square as well, so whichever record matches first, the caller gets
    // the carrier.
    return outermost(u);
  }
  return nullptr;
}

GameUnit* GamePlayInterface::find_unit_at(MapLoc loc, int32_t level) const {
  // Also rejects squares off the map. A unit whose square lacks the flag is not found even if it
  // is indexed.
  if (!test_square_flag(loc, SQ_OCCUPIED)) return nullptr;
  // Repeats the choice of index_for_level, which is not const; the two must agree.
  const LocationIndex* index = &m_surface_index;
  if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY)
    index = &m_orbit_index;
  else if (level == LEVEL_SUB_GROUND)
    index = &m_sub_index;
  return find_in_index(*index, loc, level);
}

// Reads the key from m_loc, so the location must be set before the call. Nothing checks for an
// existing entry; indexing twice leaves two.
void GamePlayInterface::index_unit(LocationIndex& index, GameUnit* unit) {
  index.emplace(unit->m_loc.key(), unit);
  set_square_flag(unit->m_loc, SQ_OCCUPIED);
}

// Removes one entry and leaves the occupied flag alone; a caller that empties the square follows
// with update_square_presence.
void GamePlayInterface::unindex_unit(LocationIndex& index, MapLoc loc, const GameUnit* unit) {
  auto range = index.equal_range(loc.key());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == unit) {
      index.erase(it);
      return;
    }
    // An entry whose record stands elsewhere means the index went out of step;
    // the walk goes on so that the record's own entry never stays behind.
    QASSERT(it->second->m_loc.key() == loc.key());
  }
}

// One flag serves all three indexes, so it may be cleared only when none of the five levels has a
// unit to show.
void GamePlayInterface::update_square_presence(MapLoc loc) {
  if (!on_map(loc)) return;
  const bool present = find_in_index(m_surface_index, loc, LEVEL_GROUND) ||
                       find_in_index(m_surface_index, loc, LEVEL_OVERFLIGHT) ||
                       find_in_index(m_orbit_index, loc, LEVEL_ORBITAL) ||
                       find_in_index(m_orbit_index, loc, LEVEL_REENTRY) ||
                       find_in_index(m_sub_index, loc, LEVEL_SUB_GROUND);
  if (present)
    set_square_flag(loc, SQ_OCCUPIED);
  else
    clear_square_flag(loc, SQ_OCCUPIED);
}

void GamePlayInterface::move_unit(GameUnit* unit, MapLoc loc) {
  std::vector<const GameUnit*> active;
  move_unit_guarded(unit, loc, active);
}

// `active` holds the records whose move is under way: a cargo list that leads
// back to one of them is a cycle and is not followed again.
void GamePlayInterface::move_unit_guarded(GameUnit* unit, MapLoc loc,
                                          std::vector<const GameUnit*>& active) {
  if (!unit || unit->m_loc == loc) return;
  // Cargo moves before its carrier, so in a cycle the carrier's m_loc is still the old one and the
  // test above does not stop it. If 5 carries 7 and 7 lists 5, the second visit to 5 ends here,
  // then 7 and 5 each move once.
  if (std::find(active.begin(), active.end(), unit) != active.end()) return;
  active.push_back(unit);
  const std::vector<int32_t> cargo = unit->m_cargo;
  // An id the model does not hold gives null, which the first test of the callee absorbs.
  for (int32_t id : cargo) move_unit_guarded(find_unit(id), loc, active);
  const MapLoc old = unit->m_loc;
  unindex_unit(index_for_level(unit->m_level), old, unit);
  // Must follow the unindexing, or the unit would be found at its old square and keep the flag
  // set.
  update_square_presence(old);
  unit->m_loc = loc;
  index_unit(index_for_level(unit->m_level), unit);
  active.pop_back();
}

void GamePlayInterface::set_unit_level(GameUnit* unit, int32_t level) {
  std::vector<const GameUnit*> active;
  set_level_guarded(unit, level, active);
}

void GamePlayInterface::set_level_guarded(GameUnit* unit, int32_t level,
                                          std::vector<const GameUnit*>& active) {
  if (!unit || unit->m_level == level) return;
  if (std::find(active.begin(), active.end(), unit) != active.end()) return;
  active.push_back(unit);
  const std::vector<int32_t> cargo = unit->m_cargo;
  for (int32_t id : cargo) set_level_guarded(find_unit(id), level, active);
  // The old level selects the index to remove from, so this comes before the assignment. The
  // square does not change, and index_unit sets its flag again.
  unindex_unit(index_for_level(unit->m_level), unit->m_loc, unit);
  unit->m_level = level;
  index_unit(index_for_level(level), unit);
  active.pop_back();
}

// ---- square flags ----

bool GamePlayInterface::on_map(MapLoc loc) const {
  // The size test also covers flags that are not filled yet. The cast makes the multiplication run
  // in size_t.
  return !loc.is_none() && loc.x < m_width && loc.y < m_height &&
         m_square_flags.size() >= static_cast<std::size_t>(m_width) * m_height;
}

bool GamePlayInterface::test_square_flag(MapLoc loc, uint8_t mask) const {
  if (!on_map(loc)) return false;
  // Flags lie row by row: with a width of 40, x 3 and y 2 give index 83. Terrain is stored the
  // other way, by column.
  return (m_square_flags[static_cast<std::size_t>(loc.y) * m_width + loc.x] & mask) != 0;
}

void GamePlayInterface::set_square_flag(MapLoc loc, uint8_t mask) {
  if (!on_map(loc)) return;
  m_square_flags[static_cast<std::size_t>(loc.y) * m_width + loc.x] |= mask;
}

void GamePlayInterface::clear_square_flag(MapLoc loc, uint8_t mask) {
  if (!on_map(loc)) return;
  m_square_flags[static_cast<std::size_t>(loc.y) * m_width + loc.x] &= static_cast<uint8_t>(~mask);
}

// The result points into m_resources, so it must not be used after clear_resource or clear() has
// removed the entry.
const int32_t* GamePlayInterface::resource_at(MapLoc loc) const {
  if (!test_square_flag(loc, SQ_RESOURCE)) return nullptr;
  auto it = m_resources.find(loc.key());
  return it != m_resources.end() ? &it->second : nullptr;
}

// Flag and map entry are set together, since resource_at needs both; a second call replaces the
// value.
void GamePlayInterface::set_resource(MapLoc loc, int32_t value) {
  if (!on_map(loc)) return;
  set_square_flag(loc, SQ_RESOURCE);
  m_resources[loc.key()] = value;
}

void GamePlayInterface::clear_resource(MapLoc loc) {
  if (!test_square_flag(loc, SQ_RESOURCE)) return;
  clear_square_flag(loc, SQ_RESOURCE);
  m_resources.erase(loc.key());
}

uint16_t GamePlayInterface::terrain_at(MapLoc loc) const {
  // Column lengths are checked one by one, so a short or empty terrain table gives 0 instead of a
  // read past its end.
  if (loc.is_none() || loc.x >= m_terrain.size()) return 0;
  const std::vector<uint16_t>& column = m_terrain[loc.x];
  return loc.y < column.size() ? column[loc.y] : 0;
}

bool GamePlayInterface::is_known_square(MapLoc loc) const {
  if (!m_terr_db || loc.is_none() || loc.x >= m_terrain.size() || loc.y >= m_terrain[loc.x].size())
    return false;
  const TerrainCategory* c = m_terr_db->category_of_terrain(m_terrain[loc.x][loc.y]);
  // A number that no category owns is treated as not known.
  return c && c->id != CAT_BLANK;
}

// ---- players and gifts ----

int GamePlayInterface::human_player_count() const {
  int n = 0;
  for (const PlayerEntry& p : m_players)
    if (p.m_seat_type == SEAT_LOCAL_HUMAN || p.m_seat_type == SEAT_PBEM_HUMAN ||
        p.m_seat_type == SEAT_REMOTE_HUMAN)
      ++n;
  return n;
}

bool GamePlayInterface::is_type_allowed(BasicId type) const { return !type.IsIn(m_excluded_types); }

int32_t GamePlayInterface::type_count(BasicId type) const {
  if (!m_stats) return 0;
  auto it = m_stats->m_producing.find(type.Value());
  return it != m_stats->m_producing.end() ? it->second : 0;
}

int32_t GamePlayInterface::type_count_table1(BasicId type) const {
  if (!m_stats) return 0;
  auto it = m_stats->m_building.find(type.Value());
  return it != m_stats->m_building.end() ? it->second : 0;
}

std::unique_ptr<GameUnit> GamePlayInterface::remove_pending_gift(int32_t unit_id) {
  for (auto it = m_pending_gifts.begin(); it != m_pending_gifts.end(); ++it) {
    if (*it && (*it)->m_unit_id == unit_id) {
      // The gift is moved out before the erase, which would otherwise destroy it; the caller then
      // owns it.
      std::unique_ptr<GameUnit> gift = std::move(*it);
      m_pending_gifts.erase(it);
      return gift;
    }
  }
  return nullptr;
}

void GamePlayInterface::clear_pending_gifts() { m_pending_gifts.clear(); }
void GamePlayInterface::clear_proposed_treaties() { m_proposed_treaties.clear(); }
