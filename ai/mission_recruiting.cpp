// Capture mission recruiting: free units of a role's type list join a mission,
// and production is asked for when none are free.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The first free unit of the list's types, in list order; the search ends early
// when there is no free unit at all.
AIUnit* find_of_types(const PluginAIPlayer& ai, const std::vector<BasicId>& types, bool is_land, int32_t region,
                      bool strict, MapLoc near, const std::set<int32_t>& skip) {
  for (BasicId type : types) {
    int code = 0;
    AIUnit* unit = ai.find_free_unit(type, is_land, region, strict, near, code, skip);
    if (unit) return unit;
    if (code == 1) return nullptr;
  }
  return nullptr;
}

// Whether the unit would walk to the square, and farther than a search finds
// its way. The free units come nearest first, so once one is, every other of
// its type is too.
bool walks_too_far(const PluginAIPlayer& ai, const AIUnit& unit, MapLoc square) {
  return unit.m_type_rec && unit.m_type_rec->is_ground_level() && unit.m_type_rec->range == 0 &&
         ai.distance(unit.m_loc, square) > PluginAIPlayer::kFarthestWalk;
}

// A free unit of the types to go to the target on its land mass, not one the
// engine lately refused a way there.
AIUnit* find_walking_attacker(const PluginAIPlayer& ai, std::vector<BasicId>& types, int32_t region, MapLoc target,
                              std::set<int32_t>& skip) {
  while (AIUnit* unit = find_of_types(ai, types, true, region, true, target, skip)) {
    if (walks_too_far(ai, *unit, target))
      PluginAIPlayer::erase_type(types, unit->m_type);
    else if (ai.refused(*unit, target))
      skip.insert(unit->m_unit_id);
    else
      return unit;
  }
  return nullptr;
}

void recruit(AIUnit& unit, AIUnitList& list, int32_t task, const CaptureMission& m) {
  unit.m_task = task;
  unit.m_task_target = m.m_target_id;
  PluginAIPlayer::append_unit(list, &unit);
}

// A unit found aboard a staging transport of the mission makes it ready to sail.
void ready_transport_of(const PluginAIPlayer& ai, CaptureMission& m, const AIUnit& cargo) {
  AIUnit* transport = ai.own_unit(cargo.m_host_id);
  if (!transport || std::find(m.m_stg_tr.begin(), m.m_stg_tr.end(), transport) == m.m_stg_tr.end()) return;
  PluginAIPlayer::erase_unit(m.m_stg_tr, transport);
  PluginAIPlayer::append_unit(m.m_att_tr, transport);
}

int32_t times(int32_t k, int32_t n) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(k) * n, INT32_MIN, INT32_MAX));
}

std::vector<BasicId> attackers_for(const PluginAIPlayer& ai, const CaptureMission& m, int list);

}  // namespace

// ------------------------------------------------------------------ reach

bool PluginAIPlayer::can_reach_with_fuel(AIUnit& unit, MapLoc square, std::vector<MapLoc>& out) {
  const UnitType* type = unit.m_type_rec;
  if (!type) return false;
  int64_t reach = static_cast<int64_t>(type->speed) * type->range;
  if (unit.m_host_id == NO_UNIT_ID) reach = static_cast<int64_t>(type->speed) * unit.m_fuel + unit.m_moves;
  std::vector<MapLoc> path;
  int32_t cost = 0;
  if (!path_cost(unit, unit.m_loc, square, path, cost, false) || cost > reach) return false;
  out.push_back(square);
  return true;
}

bool PluginAIPlayer::order_path_to(AIUnit& unit, MapLoc square) {
  const UnitType* type = unit.m_type_rec;
  if (!type) return false;
  if (unit.m_loc != square) {
    if (type->range == 0) {
      std::vector<MapLoc> path;
      int32_t cost = 0;
      if (!path_cost(unit, unit.m_loc, square, path, cost, false)) return false;
    } else {
      std::vector<MapLoc> reached;
      if (!can_reach_with_fuel(unit, square, reached)) return false;
    }
  }
  return order_move_to(unit.m_unit_id, square, false) == 0;
}

namespace {

// The fuel check of a unit that is to go to a square.
bool fuel_enough(PluginAIPlayer& ai, AIUnit& unit, MapLoc square) {
  const UnitType* type = unit.m_type_rec;
  if (!type || type->range == 0 || unit.m_loc == square) return true;
  std::vector<MapLoc> path;
  int32_t cost = 0;
  if (!ai.path_cost(unit, unit.m_loc, square, path, cost, false)) return false;
  return static_cast<int64_t>(unit.m_fuel) * type->speed + unit.m_moves >= cost;
}

// A free unit of the types in the region that passes the fuel check to the
// square, not too far to walk to it, and, with a destination, not of a kind
// that lately found no way there.
AIUnit* find_fueled(PluginAIPlayer& ai, const std::vector<BasicId>& types, bool is_land, int32_t region,
                    MapLoc near, MapLoc square, std::set<int32_t>& skip, MapLoc staging = MapLoc()) {
  std::vector<BasicId> near_types = types;
  // Every failed check adds to the skip set, so this ends within the unit count.
  for (std::size_t i = 0, n = ai.m_units.size() + 1; i < n; ++i) {
    AIUnit* unit = find_of_types(ai, near_types, is_land, region, true, near, skip);
    if (!unit) return nullptr;
    if (is_land && walks_too_far(ai, *unit, near)) {
      PluginAIPlayer::erase_type(near_types, unit->m_type);
      continue;
    }
    if ((staging.is_none() || !ai.dead_end(*unit, staging)) && fuel_enough(ai, *unit, square)) return unit;
    skip.insert(unit->m_unit_id);
  }
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ budget

namespace {

// Units already on order count toward what is wanted; production is asked for
// the rest. count is raised to what was covered.
void spend_budget(PluginAIPlayer::ProductionBudget& budget, int32_t region, int32_t wanted, int32_t& count) {
  int32_t& b = budget[region];
  const int64_t missing = static_cast<int64_t>(wanted) - count;
  if (missing < b) {
    b = static_cast<int32_t>(b - missing);
    count = wanted;
  } else {
    count = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(count) + b));
    b = 0;
  }
}

}  // namespace

// ------------------------------------------------------------------ operations

void PluginAIPlayer::recruit_direct_attackers(CaptureMission& m, ProductionBudget& budget, int32_t n, int32_t task,
                                              int list) {
  std::vector<BasicId> types = attackers_for(*this, m, list);
  const int32_t region = target_land_mass(m);
  if (!budget.count(region)) {
    int64_t sum = 0;
    for (BasicId type : types) sum += count_producing(type, true, region, task);
    budget[region] = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  }
  std::set<int32_t> skip;
  std::vector<BasicId> near_types = types;
  int32_t c = m.attacker_count();
  // Each round recruits a unit or skips one for good, so the units bound it.
  for (std::size_t round = 0, rounds = m_units.size() + 1; c < n && round < rounds; ++round) {
    AIUnit* unit = find_walking_attacker(*this, near_types, region, m.m_target_square, skip);
    if (!unit) {
      spend_budget(budget, region, n, c);
      // A producer taken at this priority cannot be taken again, so the
      // requests end within the number of producers.
      for (std::size_t asked = 0, limit = m_producer_priority.size() + types.size() + 1;
           c < n && !types.empty() && asked < limit; ++asked) {
        const int r = request_production(types.front(), true, region, m.m_target_square, true, task);
        if (r == 1) break;
        if (r == 3)
          ++c;
        else
          erase_type(types, types.front());
      }
      return;
    }
    std::vector<MapLoc> path;
    int32_t cost = 0;
    const int32_t id = unit->m_unit_id;
    if ((unit->m_loc == m.m_target_square || path_cost(*unit, unit->m_loc, m.m_target_square, path, cost, true)) &&
        order_move_to(id, m.m_target_square, false) == 0 && own_unit(id)) {
      ++c;
      recruit(*own_unit(id), m.m_attackers, task, m);
    } else {
      skip.insert(id);
    }
  }
}

void PluginAIPlayer::recruit_attackers(CaptureMission& m, int32_t n, int32_t task, int list) {
  std::vector<BasicId> types = attackers_for(*this, m, list);
  const int32_t region = target_land_mass(m);
  std::set<int32_t> skip;
  int32_t taken = 0;
  for (std::size_t round = 0, rounds = m_units.size() + 1; taken < n && round < rounds; ++round) {
    AIUnit* unit = find_walking_attacker(*this, types, region, m.m_target_square, skip);
    if (!unit) return;
    std::vector<MapLoc> path;
    int32_t cost = 0;
    const int32_t id = unit->m_unit_id;
    if ((unit->m_loc == m.m_target_square || path_cost(*unit, unit->m_loc, m.m_target_square, path, cost, true)) &&
        order_move_to(id, m.m_target_square, false) == 0 && own_unit(id)) {
      ++taken;
      recruit(*own_unit(id), m.m_attackers, task, m);
    } else {
      skip.insert(id);
    }
  }
}

namespace {

// Whether a ship of the list can serve the mission: one of the player's own
// on the sea it sails from, or a port on that sea that can build one.
bool ships_to_be_had(const PluginAIPlayer& ai, const CaptureMission& m, const std::vector<BasicId>& types) {
  const LandMass* sea = ai.m_regions.sea_at(m.m_staging_tr_square);
  if (!sea || !ai.m_unit_db) return false;
  for (BasicId type : types) {
    const UnitType* rec = ai.m_unit_db->find_type(type);
    if (!rec || !rec->is_sea_only()) continue;
    for (const AIUnit* city : ai.m_cities)
      if (city && city->m_coastal && sea->contains(city->m_loc) && can_produce(*ai.m_unit_db, city->m_type, type))
        return true;
    for (const auto& [id, record] : ai.m_units)
      if (const AIUnit* unit = ai.own_unit(id); unit && unit->m_type == type && sea->contains(unit->m_loc)) return true;
  }
  return false;
}

// The transport rules of a mission: whether the type may serve it at all. An
// aircraft must be able to fly there and back. When no ship can be had, a
// flight to a neutral city that ends in it will do, or an island whose
// producers build no ships would never leave it: with no garrison there, the
// attackers take the city as they land and the aircraft comes down in it. An
// enemy city may hold out, leaving the aircraft nowhere to land.
bool transport_type_fits(const PluginAIPlayer& ai, const CaptureMission& m, const UnitType* type,
                         const std::vector<BasicId>& types) {
  if (!type) return false;
  if (type->unload_hosted_only && !ai.is_own_city_square(m.m_staging_tr_square)) return false;
  if (type->drop_unhosted_only && (m.m_approach & 2)) return false;
  if (type->range > 0) {
    const int64_t reach = static_cast<int64_t>(type->range) * type->speed;
    const int64_t trip = ai.distance(m.m_staging_area, m.m_landing_zone);
    if (reach / 2 >= trip) return true;
    return m.m_target_owner == -1 && reach >= trip + ai.distance(m.m_landing_zone, m.m_target_square) &&
           !ships_to_be_had(ai, m, types);
  }
  return true;
}

// Whether a unit of the type can take the target where it stands. A capture
// goes in from anywhere, a ship included. A neutral city has no garrison to
// wear down, so nothing else takes it; an enemy city's garrison can be fought
// only from ground beside it that the type can stand on, never from a ship,
// and a kill or siege (not a bombardment) steps into the city's square, so the
// type must be able to enter its terrain: a city on shallow water refuses
// every tank's attack.
bool takes_target(const PluginAIPlayer& ai, const CaptureMission& m, const GameUnit& target, BasicId type) {
  const UnitType* rec = ai.m_unit_db->find_type(type);
  if (!rec) return true;
  const char letter = rec->find_move_attack(target.m_type).attack_type;
  if (letter == 'C' || letter == 's') return true;
  if (m.m_target_owner == -1) return false;
  if (letter != 'S' && letter != 'K' && letter != 'D' && letter != 'l') return false;
  if (letter == 'S' || letter == 'K') {
    const TerrainCategory* under = ai.m_regions.category_at(m.m_target_square);
    if (under && under->id != CAT_BLANK && !rec->can_enter(under->id)) return false;
  }
  for (int dir = 0; dir < 8; ++dir) {
    MapLoc loc = m.m_target_square;
    if (!ai.valid_loc(loc, XDir(dir), YDir(dir))) continue;
    const TerrainCategory* ground = ai.m_regions.category_at(loc);
    if (ground && rec->can_enter(ground->id)) return true;
  }
  return false;
}

// The attacker types of the list that can take the mission's target: another
// carried there would keep its transport waiting off the coast for a city it
// can never enter. A list with no such type stays whole.
std::vector<BasicId> attackers_for(const PluginAIPlayer& ai, const CaptureMission& m, int list) {
  std::vector<BasicId> types;
  get_type_list(ai.m_script, list, types);
  const GameUnit* target = m.m_target_unit ? m.m_target_unit : m.m_target;
  if (!target || !ai.m_unit_db) return types;
  std::vector<BasicId> takers = types;
  std::erase_if(takers, [&](BasicId type) { return !takes_target(ai, m, *target, type); });
  return takers.empty() ? types : takers;
}

}  // namespace

void PluginAIPlayer::recruit_transports(CaptureMission& m, int32_t n, int32_t task, int list) {
  std::vector<BasicId> types;
  get_type_list(m_script, list, types);
  std::set<int32_t> skip;
  const LandMass* sea = m_regions.sea_at(m.m_staging_tr_square);
  int32_t count = m.transport_count();
  for (std::size_t round = 0, rounds = m_units.size() + 1; count < n && round < rounds; ++round) {
    AIUnit* found = nullptr;
    for (BasicId type : types) {
      const UnitType* rec = m_unit_db ? m_unit_db->find_type(type) : nullptr;
      if (!transport_type_fits(*this, m, rec, types)) continue;
      int code = 0;
      if (rec->is_sea_only()) {
        if (!sea) continue;
        found = find_free_unit(type, false, sea->id(), true, MapLoc(), code, skip);
      } else {
        found = find_free_unit(type, true, -1, false, MapLoc(), code, skip);
      }
      if (found || code == 1) break;
    }
    if (!found) return;
    const bool sea_only = found->m_type_rec && found->m_type_rec->is_sea_only();
    const MapLoc dest = sea_only ? m.m_staging_tr_square : m.m_staging_area;
    const int32_t id = found->m_unit_id;
    if (order_path_to(*found, dest) && own_unit(id)) {
      recruit(*own_unit(id), m.m_stg_tr, task, m);
      m_mission_demand = 1;
      ++count;
    } else {
      skip.insert(id);
    }
  }
}

void PluginAIPlayer::recruit_transport_force(CaptureMission& m, ProductionBudget& attacker_budget,
                                             ProductionBudget& transport_budget, int32_t transports,
                                             int32_t per_transport, int32_t transport_task, int transport_list,
                                             int32_t attacker_task, int attacker_list) {
  const LandMass* home = m_regions.land_mass_at(m.m_staging_area);
  const int32_t region = home ? home->id() : -1;

  // Transports.
  {
    recruit_transports(m, transports, transport_task, transport_list);
    int32_t count = m.transport_count();
    if (count < transports) {
      std::vector<BasicId> types;
      get_type_list(m_script, transport_list, types);
      const std::vector<BasicId> listed = types;  // types leave the list as producers refuse them
      // A ship is only of use when it is built on the sea it is to sail from:
      // ships are counted and asked for in that sea, so a port of the home
      // land on another sea neither covers the need nor builds for it.
      const LandMass* sea = m_regions.sea_at(m.m_staging_tr_square);
      auto sails = [&](BasicId type) {
        const UnitType* rec = m_unit_db ? m_unit_db->find_type(type) : nullptr;
        return sea && rec && rec->is_sea_only();
      };
      const int32_t budget_key = sea ? sea->id() : region;
      if (!transport_budget.count(budget_key)) {
        int64_t sum = 0;
        for (BasicId type : types)
          sum += sails(type) ? count_producing(type, false, sea->id(), transport_task)
                             : count_producing(type, true, region, transport_task);
        transport_budget[budget_key] = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
      }
      spend_budget(transport_budget, budget_key, transports, count);
      for (std::size_t asked = 0, limit = m_producer_priority.size() + types.size() + 1;
           count < transports && asked < limit; ++asked) {
        auto it = std::find_if(types.begin(), types.end(), [&](BasicId type) {
          return transport_type_fits(*this, m, m_unit_db ? m_unit_db->find_type(type) : nullptr, listed);
        });
        if (it == types.end()) break;
        const int r = sails(*it) ? request_production(*it, false, sea->id(), m.m_staging_area, true, transport_task)
                                 : request_production(*it, true, region, m.m_staging_area, true, transport_task);
        if (r == 1) break;
        if (r == 3) {
          ++count;
          m_mission_demand = 1;
        } else {
          types.erase(it);
        }
      }
    }
  }

  // Attackers for the transports, once the mission has one. When every
  // producer is busy with a weightier request the transport waits for one
  // rather than going back to the pool, where a mission with nothing yet
  // would take it over.
  bool held_up = false;
  const int32_t counted = m.transport_count() == 0 ? 0 : [&]() -> int32_t {
    std::vector<BasicId> types = attackers_for(*this, m, attacker_list);
    std::set<int32_t> skip;
    int32_t found = 0;
    int32_t count = m.attacker_count();
    for (std::size_t round = 0, rounds = m_units.size() + 1;
         count < times(per_transport, m.transport_count()) && round < rounds; ++round) {
      AIUnit* unit = find_idle_cargo(m, types);
      const bool aboard = unit != nullptr;
      if (!unit) unit = find_fueled(*this, types, true, region, m.m_staging_tr_square, m.m_staging_tr_square, skip,
                                     m.m_staging_area);
      if (!unit) {
        const int32_t wanted = times(per_transport, m.transport_count());
        if (!attacker_budget.count(region)) {
          int64_t sum = 0;
          for (BasicId type : types) sum += count_producing(type, true, region, attacker_task);
          attacker_budget[region] = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
        }
        const int32_t start = count;
        spend_budget(attacker_budget, region, wanted, count);
        for (std::size_t asked = 0, limit = m_producer_priority.size() + types.size() + 1;
             count < wanted && !types.empty() && asked < limit; ++asked) {
          const int r = request_production(types.front(), true, region, m.m_staging_area, true, attacker_task);
          if (r == 1) {
            held_up = type_of(types.front()) != nullptr && !m_producer_priority.empty();
            break;
          }
          if (r == 3)
            ++count;
          else
            erase_type(types, types.front());
        }
        found += count - start;
        break;
      }
      const int32_t id = unit->m_unit_id;
      if (aboard) {
        recruit(*unit, m.m_attackers_for_tr, attacker_task, m);
        ready_transport_of(*this, m, *unit);
        clear_orders(id);
        ++count;
        ++found;
      } else if (order_move_to(id, m.m_staging_area, false) == 0 && own_unit(id)) {
        recruit(*own_unit(id), m.m_attackers_for_stg, attacker_task, m);
        ++count;
        ++found;
      } else {
        skip.insert(id);
      }
    }
    return found;
  }();
  if (counted == 0 && m.attacker_count() == 0 && !held_up) release_mission_units(m);
}

void PluginAIPlayer::recruit_attackers_for_transport(CaptureMission& m, int32_t per_transport, int32_t task,
                                                     int list) {
  std::vector<BasicId> types = attackers_for(*this, m, list);
  const LandMass* home = m_regions.land_mass_at(m.m_staging_area);
  const int32_t region = home ? home->id() : -1;
  std::set<int32_t> skip;
  const int32_t wanted = times(per_transport, std::max(1, m.transport_count()));
  int32_t taken = 0;
  for (std::size_t round = 0, rounds = m_units.size() + 1; taken < wanted && round < rounds; ++round) {
    AIUnit* unit = find_idle_cargo(m, types);
    const bool aboard = unit != nullptr;
    if (!unit) unit = find_fueled(*this, types, true, region, m.m_staging_tr_square, m.m_staging_tr_square, skip,
                                     m.m_staging_area);
    if (!unit) return;
    const int32_t id = unit->m_unit_id;
    if (aboard) {
      recruit(*unit, m.m_attackers_for_tr, task, m);
      ready_transport_of(*this, m, *unit);
      clear_orders(id);
      ++taken;
    } else if (order_move_to(id, m.m_staging_area, false) == 0 && own_unit(id)) {
      recruit(*own_unit(id), m.m_attackers_for_stg, task, m);
      ++taken;
    } else {
      skip.insert(id);
    }
  }
}

void PluginAIPlayer::recruit_land_support_for_transport(CaptureMission& m, int32_t n, int32_t task, int list) {
  if (m.transport_count() == 0) return;
  std::vector<BasicId> types;
  get_type_list(m_script, list, types);
  const LandMass* home = m_regions.land_mass_at(m.m_staging_area);
  const int32_t region = home ? home->id() : -1;
  std::set<int32_t> skip;
  int32_t count = m.land_support_count();
  for (std::size_t round = 0, rounds = m_units.size() + 1; count < n && round < rounds; ++round) {
    AIUnit* unit = find_idle_cargo(m, types);
    const bool aboard = unit != nullptr;
    if (!unit) unit = find_fueled(*this, types, true, region, m.m_staging_tr_square, m.m_staging_tr_square, skip,
                                     m.m_staging_area);
    if (!unit) return;
    const int32_t id = unit->m_unit_id;
    if (aboard) {
      recruit(*unit, m.m_land_supp_tr, task, m);
      ++count;
    } else if (order_move_to(id, m.m_staging_area, false) == 0 && own_unit(id)) {
      recruit(*own_unit(id), m.m_land_supp_stg, task, m);
      ++count;
    } else {
      skip.insert(id);
    }
  }
}

void PluginAIPlayer::recruit_sea_support(CaptureMission& m, int32_t n, int32_t task, int list) {
  if (m.sea_transport_count() == 0) return;
  std::vector<BasicId> types;
  get_type_list(m_script, list, types);
  const LandMass* sea = m_regions.sea_at(m.m_landing_tr_square);
  if (!sea) return;
  std::set<int32_t> skip;
  int32_t count = static_cast<int32_t>(m.m_sea_supp.size());
  for (std::size_t round = 0, rounds = m_units.size() + 1; count < n && round < rounds; ++round) {
    AIUnit* unit = find_fueled(*this, types, false, sea->id(), m.m_landing_tr_square, m.m_landing_tr_square, skip);
    if (!unit) return;
    if (refused(*unit, m.m_landing_tr_square)) {
      skip.insert(unit->m_unit_id);
      continue;
    }
    const int32_t escorted = sea_escort_target(m);
    if (escorted == -1) {
      // No transport to escort: an escort order for no unit is never sent.
      if (assert_switch_on()) show_assertion("uid != NO_UNIT_ID", "BRNCaptureMission", 2247);
      return;
    }
    const int32_t id = unit->m_unit_id;
    if (order_escort(id, escorted, false) == 0 && own_unit(id)) {
      recruit(*own_unit(id), m.m_sea_supp, task, m);
      ++count;
    } else {
      skip.insert(id);
    }
  }
}
