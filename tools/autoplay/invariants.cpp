/*
 * Looks at every unit of an engine and describes the first broken rule it meets, changing nothing.
 * A first pass gathers the addresses of all units, so that the second can tell whether a host or
 * cargo pointer belongs to the game before following it.
 */
#include "tools/autoplay/invariants.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/engine_unit.h"
#include "engine/game_map.h"
#include "engine/ge.h"

namespace {

std::string unit_fault(const EngineUnit& unit, const char* what) {
  char text[192];
  std::snprintf(text, sizeof text, "unit %d (owner %d, square %d,%d, level %d): %s", static_cast<int>(unit.id()),
                static_cast<int>(unit.m_owner), static_cast<int>(unit.m_loc.x), static_cast<int>(unit.m_loc.y),
                static_cast<int>(unit.m_level), what);
  return text;
}

}  // namespace

std::string check_engine_invariants(const GE& engine) {
  if (!engine.m_map) return "the game has no map";
  const GameMap& map = *engine.m_map;
  std::set<const EngineUnit*> units;
  for (const auto& [id, unit] : engine.m_units)
    if (unit) units.insert(unit.get());
  for (const auto& [id, record] : engine.m_units) {
    if (!record) return "a null unit record under id " + std::to_string(id);
    const EngineUnit& unit = *record;
    if (unit.id() != id) return unit_fault(unit, "listed under another id");
    if (!map.on_map(unit.m_loc)) return unit_fault(unit, "off the map");
    // The levels are compared as a range, so LEVEL_ORBITAL must stay the lowest and
    // LEVEL_SUB_GROUND the highest.
    if (unit.m_level < LEVEL_ORBITAL || unit.m_level > LEVEL_SUB_GROUND) return unit_fault(unit, "no such level");
    if (unit.m_owner != -1 && !engine.valid_player(unit.m_owner)) return unit_fault(unit, "owner out of range");
    if (const EngineUnit* host = unit.m_my_host) {
      // Must come before the host's fields are read, since a pointer to a removed unit may not be
      // followed.
      if (!units.count(host)) return unit_fault(unit, "carried by a unit that is not in the game");
      if (std::find(host->m_cargo.begin(), host->m_cargo.end(), &unit) == host->m_cargo.end())
        return unit_fault(unit, "its host does not list it as cargo");
      if (host->m_loc != unit.m_loc) return unit_fault(unit, "not on its host's square");
    }
    for (const EngineUnit* cargo : unit.m_cargo) {
      if (!cargo || !units.count(cargo)) return unit_fault(unit, "lists cargo that is not in the game");
      // Together with the host test above this checks the link from both ends.
      if (cargo->m_my_host != &unit) return unit_fault(unit, "lists cargo carried by another host");
    }
  }
  return {};
}
