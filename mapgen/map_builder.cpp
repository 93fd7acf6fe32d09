/*
 * Answers the count and fetch calls from result lists that the derived builders fill. Fetching
 * copies and does not empty a list, so it can be repeated until the next generation replaces the
 * contents.
 */
#include "mapgen/map_builder.h"

#include <algorithm>

// The pointers are static, so the last call wins for all builders. Nothing is checked here, and
// the databases replaced are not freed.
int MapBuilder::SetDatabases(UnitDB* units, TerrDB* terrain) {
  s_unit_db = units;
  s_terrain_db = terrain;
  return 0;
}

namespace {

template <class Record>
int copy_list(const std::vector<Record>& list, Record* out) {
  // No capacity is passed in, so out must have room for the full list; a null out copies nothing
  // and yields 0.
  if (!out) return 0;
  std::copy(list.begin(), list.end(), out);
  return static_cast<int>(list.size());
}

}  // namespace

int MapBuilder::NumberOfRoads() const { return static_cast<int>(m_roads.size()); }
int MapBuilder::FetchRoads(BuilderSquare* out) const { return copy_list(m_roads, out); }
int MapBuilder::NumberOfResources() const { return static_cast<int>(m_resources.size()); }
int MapBuilder::FetchResources(BuilderResource* out) const { return copy_list(m_resources, out); }
int MapBuilder::NumberOfMines() const { return static_cast<int>(m_mines.size()); }
int MapBuilder::FetchMines(BuilderMine* out) const { return copy_list(m_mines, out); }
int MapBuilder::NumberOfUnits() const { return static_cast<int>(m_units.size()); }
int MapBuilder::NumberOfKothRegionSquares() const { return static_cast<int>(m_koth_region.size()); }
int MapBuilder::FetchKothRegion(BuilderSquare* out) const { return copy_list(m_koth_region, out); }
int MapBuilder::NumberOfCTFSpawns() const { return static_cast<int>(m_ctf_spawns.size()); }
int MapBuilder::FetchCTFSpawns(BuilderSquare* out) const { return copy_list(m_ctf_spawns, out); }

int MapBuilder::FetchUnits(BuilderUnit* out) const {
  if (!out) return 0;
  // Field by field: the caller's padding bytes stay as they were.
  for (const BuilderUnit& u : m_units) {
    // A field added to BuilderUnit must be added here too, or callers will not receive it.
    out->owner = u.owner;
    out->type = u.type;
    out->x = u.x;
    out->y = u.y;
    out->important = u.important;
    out->capital = u.capital;
    out->efficiency = u.efficiency;
    out->specialty = u.specialty;
    out->reserved = u.reserved;
    out->unit_id = u.unit_id;
    out->level = u.level;
    ++out;
  }
  return static_cast<int>(m_units.size());
}
