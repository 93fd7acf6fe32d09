// The location index: per category of units a table from square to the units
// there, and per square a mask of the categories present, kept in step by every
// change of a unit's square or level. Cargo always moves with its host.
#include <algorithm>

#include "engine/ge.h"
#include "settings/unit_type.h"
#include "settings/util.h"

// Files units by square in one of four level tables (orbit, overflight, ground, sub), and those
// that qualify for defensive fire in a second table as well. Both table and key are worked out
// from m_level and m_loc, so a move or level change takes the unit out under its old values,
// writes the new one and files it again. Lookups test the square's mask before they search a
// table, so a removal has to recompute the bit. Cargo is filed too, and lookups climb from it to
// the outermost host.
UnitLocationTable* GE::table_of_bit(uint16_t bit) {
  switch (bit) {
    case LOC_ORBIT: return &m_orbit_units;
    case LOC_ORBIT_DEFFIRE: return &m_orbit_df_units;
    case LOC_OVERFLIGHT: return &m_overflight_units;
    case LOC_GROUND: return &m_ground_units;
    case LOC_DEFFIRE: return &m_ground_df_units;
    case LOC_SUB: return &m_sub_units;
    case LOC_SUB_DEFFIRE: return &m_sub_df_units;
    default: return nullptr;
  }
}

// Re-entry shares the orbital table, and an unknown level falls to the ground table. bit_of_level
// has to make the same choices, or mask and tables would disagree.
UnitLocationTable& GE::table_of_level(int32_t level) {
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: return m_orbit_units;
    case LEVEL_OVERFLIGHT: return m_overflight_units;
    case LEVEL_SUB_GROUND: return m_sub_units;
    default: return m_ground_units;
  }
}

namespace {

uint16_t bit_of_level(int32_t level) {
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: return LOC_ORBIT;
    case LEVEL_OVERFLIGHT: return LOC_OVERFLIGHT;
    case LEVEL_SUB_GROUND: return LOC_SUB;
    default: return LOC_GROUND;
  }
}

}  // namespace


// The slot is the table's position in location_tables(), found by address; a table that is not
// listed there leaves the unit's counts alone.
void GE::count_table_entry(const UnitLocationTable& table, EngineUnit* unit, int delta) {
  const auto tables = location_tables();
  const auto slot = static_cast<std::size_t>(std::find(tables.begin(), tables.end(), &table) - tables.begin());
  if (slot < kLocationTables) unit->m_table_entries[slot] = static_cast<uint8_t>(unit->m_table_entries[slot] + delta);
}

// Returns the square's mask after the change. No search is made for an entry the unit already has,
// so a caller that refiles a unit must remove it first.
uint16_t GE::add_to_category(uint16_t bit, EngineUnit* unit) {
  UnitLocationTable* table = table_of_bit(bit);
  // The mask is indexed by square: a unit off the map cannot be registered.
  if (!table || !valid_loc(unit->m_loc)) {
    QASSERT(0);
    return square_categories(unit->m_loc);
  }
  table->emplace(unit->m_loc.key(), unit);
  count_table_entry(*table, unit, 1);
  uint16_t& word = m_square_categories[static_cast<std::size_t>(square_index(unit->m_loc))];
  word = static_cast<uint16_t>(word | bit);
  return word;
}

// Searches under m_loc, which must still be the square the unit was filed at. The mask is left to
// refresh_category_bit.
void GE::remove_from_category(UnitLocationTable& table, EngineUnit* unit) {
  auto [first, last] = table.equal_range(unit->m_loc.key());
  for (auto it = first; it != last; ++it) {
    if (it->second == unit) {
      table.erase(it);
      count_table_entry(table, unit, -1);
      return;
    }
  }
}

// Call it after the table has changed. With two ground units on a square and one removed, the
// count is still 1 and the bit stays; it clears when the last one goes.
void GE::refresh_category_bit(const UnitLocationTable& table, MapLoc loc, uint16_t bit) {
  if (!valid_loc(loc)) return;
  uint16_t& word = m_square_categories[static_cast<std::size_t>(square_index(loc))];
  if (table.count(loc.key()))
    word = static_cast<uint16_t>(word | bit);
  else
    word = static_cast<uint16_t>(word & ~bit);
}

// All players share one bit, so it may be cleared only when no player's map holds a spot on the
// square.
void GE::refresh_hard_spot_bit(const std::vector<HardSpotMap>& maps, MapLoc loc, uint16_t bit) {
  if (!valid_loc(loc)) return;
  bool held = false;
  for (int32_t p = 0; p < m_total_players && static_cast<std::size_t>(p) < maps.size() && !held; ++p)
    held = maps[static_cast<std::size_t>(p)].count(loc.key()) != 0;
  uint16_t& word = m_square_categories[static_cast<std::size_t>(square_index(loc))];
  word = static_cast<uint16_t>(held ? (word | bit) : (word & ~bit));
}

EngineUnit* GE::top_unit_in_category(const UnitLocationTable& table, MapLoc loc) const {
  auto it = table.find(loc.key());
  if (it == table.end()) return nullptr;
  EngineUnit* unit = it->second;
  while (unit->m_my_host) unit = unit->m_my_host;
  return unit;
}

EngineUnit* GE::orbit_unit_at(MapLoc loc) const {
  return square_has(LOC_ORBIT, loc) ? top_unit_in_category(m_orbit_units, loc) : nullptr;
}
EngineUnit* GE::overflight_unit_at(MapLoc loc) const {
  return square_has(LOC_OVERFLIGHT, loc) ? top_unit_in_category(m_overflight_units, loc) : nullptr;
}
EngineUnit* GE::ground_unit_at(MapLoc loc) const {
  return square_has(LOC_GROUND, loc) ? top_unit_in_category(m_ground_units, loc) : nullptr;
}
EngineUnit* GE::sub_unit_at(MapLoc loc) const {
  return square_has(LOC_SUB, loc) ? top_unit_in_category(m_sub_units, loc) : nullptr;
}

// With the bit clear there is nothing to remove, so a unit that was not filed for defensive fire
// can be passed here without harm.
void GE::remove_by_level(UnitLocationTable& table, uint16_t bit, EngineUnit* unit) {
  if (unit->m_loc.is_none()) {
    QASSERT(0);
    return;
  }
  if (!square_has(bit, unit->m_loc)) return;
  remove_from_category(table, unit);
  refresh_category_bit(table, unit->m_loc, bit);
}

void GE::add_at_level(EngineUnit* unit) { add_to_category(bit_of_level(unit->m_level), unit); }

void GE::remove_at_level(EngineUnit* unit) {
  const uint16_t bit = bit_of_level(unit->m_level);
  remove_by_level(*table_of_bit(bit), bit, unit);
}

// Returns true only when the unit was filed. Air types share the ground defensive fire table; the
// orbit and sub tables need both the unit's present level and its type to match.
bool GE::register_defensive_fire(EngineUnit* unit) {
  const UnitType* type = unit->m_type_info;
  if (!type || !type->defensive_fire || type->is_city_type) return false;
  if (unit->m_acted) return false;
  uint16_t bit = 0;
  if (unit->in_orbit() && type->is_orbital())
    bit = LOC_ORBIT_DEFFIRE;
  else if (unit->is_sub_level() && type->is_sub_level())
    bit = LOC_SUB_DEFFIRE;
  else if (type->is_air() || type->is_ground_level())
    bit = LOC_DEFFIRE;
  if (!bit) return false;
  add_to_category(bit, unit);
  return true;
}

void GE::unregister_defensive_fire(EngineUnit* unit) {
  if (unit->in_orbit())
    remove_by_level(m_orbit_df_units, LOC_ORBIT_DEFFIRE, unit);
  else if (unit->is_sub_level())
    remove_by_level(m_sub_df_units, LOC_SUB_DEFFIRE, unit);
  else
    remove_by_level(m_ground_df_units, LOC_DEFFIRE, unit);
}

// Cargo is moved before its host, and only a unit without a host updates the reveal, once
// everything it carries is on the new square. A new unit skips the removal because no level table
// holds it yet.
void GE::set_unit_location(bool new_unit, EngineUnit* unit, MapLoc loc, EventQueue& sink) {
  const MapLoc old_loc = unit->m_loc;
  const bool hosted = unit->m_my_host != nullptr;
  for (EngineUnit* cargo : unit->m_cargo) set_unit_location(new_unit, cargo, loc, sink);
  if (!new_unit && !old_loc.is_none()) remove_at_level(unit);
  unit->m_loc = loc;
  add_at_level(unit);
  if (!hosted) {
    if (!old_loc.is_none()) update_reveal_at(old_loc, sink);
    update_reveal_at(loc, sink);
  }
}

// Removal comes before m_level changes, since the level picks the table to search. A level out of
// range is stored, but the unit is then filed in no level table.
void GE::set_unit_level(EngineUnit* unit, int32_t level, EventQueue& sink) {
  for (EngineUnit* cargo : unit->m_cargo) set_unit_level(cargo, level, sink);
  if (!unit->m_loc.is_none()) remove_at_level(unit);
  unit->m_level = level;
  if (level < LEVEL_ORBITAL || level > LEVEL_SUB_GROUND) {
    QASSERT(0);
  } else if (!unit->m_loc.is_none()) {
    add_at_level(unit);
  }
  if (!unit->m_my_host) update_reveal_at(unit->m_loc, sink);
}
