// Moving a unit between the five levels of its square: launch into orbit,
// re-entry, landing, take-off, diving and rising. Each change is done in one
// step or refused with the driver's statuses.
#include <algorithm>
#include <cstdint>

#include "Source/unit_update_event.h"
#include "Source/weather_record.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Heavy storms keep everything on the ground.
bool storm_at(const GameMap& map, MapLoc loc) {
  WeatherRecord record;
  // A square for which weather_at finds no record counts as free of storm.
  return map.weather_at(loc, record) && record.m_current == WEATHER_HEAVY_STORMS;
}

}  // namespace

const TerrainCategory* GE::square_category(MapLoc loc) const {
  return valid_loc(loc) ? m_terr_db.category_of_terrain(m_map->terrain_at(loc)) : nullptr;
}

// A square without a category, such as one off the map, may not be entered by any type.
bool GE::type_may_enter(const UnitType& type, MapLoc loc) const {
  const TerrainCategory* category = square_category(loc);
  return category && type.can_enter(category->id);
}

// The closing step of take-off and launch. The caller must have set the new level and marked its
// flags, since the update sent here reports them. Old sight is cleared before the scans from the
// new level.
void GE::finish_level_change(EngineUnit* unit, EventQueue& sink) {
  emit_unit_update(*unit, unit->m_owner, sink);
  clear_in_sight(*unit);
  scan_after_move(unit, sink);
  scan_square(unit->m_loc, sink);
}

// ORDER_GO_ON means that this unit cannot take off as it is; ORDER_BLOCKED means that a storm, a
// unit overhead or too few moves stand in the way for now.
int32_t GE::order_takeoff(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(unit->m_loc) || unit->is_overflight() || type->is_orbital() || type->is_sub_level()) {
    out = OUT_NOT_HERE;
    return ORDER_GO_ON;
  }
  const int32_t cost = m_unit_db.ovflt;
  if (storm_at(*m_map, unit->m_loc) || overflight_unit_at(unit->m_loc) || unit->m_moves < cost) {
    out = OUT_NOT_HERE;
    return ORDER_BLOCKED;
  }
  if (EngineUnit* host = unit->m_my_host) {
    const EngineUnit* outer = outermost_host(unit);
    // The outermost host decides, so a unit carried by a carrier that is itself carried is still
    // refused when the outer one has drop_unhosted_only.
    if (outer && outer->m_type_info && outer->m_type_info->drop_unhosted_only) {
      out = OUT_NOT_HERE;
      return ORDER_GO_ON;
    }
    unload_unit(unit);
    // The host's update gets a frame of its own, so that its cargo flag does not mix with the
    // flags gathered for the unit. UPDATE_HOST is marked after the pop because it belongs to the
    // unit.
    push_dirty();
    clear_dirty();
    mark_dirty(UPDATE_CARGO);
    emit_unit_update(*host, host->m_owner, sink);
    pop_dirty();
    mark_dirty(UPDATE_HOST);
  }
  unit->m_moves -= cost;
  unit->m_acted = true;
  mark_dirty(UPDATE_MOVES);
  mark_dirty(UPDATE_ACTED);
  if (unit->m_landed) {
    unit->m_landed = false;
    mark_dirty(UPDATE_LANDED);
  }
  set_overflight_level(unit, sink);
  mark_dirty(UPDATE_LEVEL);
  finish_level_change(unit, sink);
  return ORDER_FINISHED;
}

// Lands on open ground, or inside the ground unit of the square if there is one. Flyers must be at
// overflight level, while other types must be re-entering.
int32_t GE::order_land(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  const bool possible = type && valid_loc(unit->m_loc) && !unit->m_landed && !unit->m_my_host &&
                        !type->is_ground_level() && type->can_land &&
                        ((type->is_air() && unit->is_overflight()) || unit->is_reentering());
  if (!possible) {
    out = OUT_NOT_HERE;
    return ORDER_GO_ON;
  }
  const MapLoc loc = unit->m_loc;
  EngineUnit* host = ground_unit_at(loc);
  const int32_t cost = type->is_air() ? m_unit_db.ovflt : m_unit_db.orb;
  bool allowed = unit->m_moves >= cost;
  if (allowed && host) {
    // The ground unit must have room for this one, and a type that is not air also needs a host
    // that can launch.
    allowed = can_take_unit(*host, *unit, false) &&
              (type->is_air() || (host->m_type_info && host->m_type_info->can_launch));
  } else if (allowed) {
    allowed = square_category(loc) && m_unit_db.can_land_on(unit->m_type, square_category(loc)->id);
  }
  if (!allowed) {
    out = OUT_NOT_HERE;
    return ORDER_BLOCKED;
  }
  if (host) {
    // Loading may still refuse. It comes before the changes to moves, flags and level, so there is
    // nothing to undo here.
    if (!load_unit(unit, host, false)) {
      out = OUT_NOT_HERE;
      return ORDER_BLOCKED;
    }
    push_dirty();
    clear_dirty();
    mark_dirty(UPDATE_CARGO);
    emit_unit_update(*host, host->m_owner, sink);
    pop_dirty();
    mark_dirty(UPDATE_HOST);
    QASSERT(unit->m_level <= LEVEL_OVERFLIGHT);
    set_ground_level(unit, sink);
    mark_dirty(UPDATE_LEVEL);
  } else {
    unit->m_landed = true;
    mark_dirty(UPDATE_LANDED);
    // A re-entering unit stays at its level.
    if (unit->is_overflight()) {
      set_ground_level(unit, sink);
      mark_dirty(UPDATE_LEVEL);
    }
  }
  if (type->is_air()) {
    // A flyer pays the landing cost: 6 moves at a cost of 2 leave 4. A host that stops its cargo
    // takes all of them.
    if (host && m_unit_db.carry_stops_cargo(host->m_type, unit->m_type))
      unit->m_moves = 0;
    else
      unit->m_moves = std::max(0, unit->m_moves - cost);
  } else {
    unit->m_moves = 0;
    unit->m_fuel = 0;
    mark_dirty(UPDATE_FUEL);
  }
  mark_dirty(UPDATE_MOVES);
  unit->m_acted = true;
  mark_dirty(UPDATE_ACTED);
  emit_unit_update(*unit, unit->m_owner, sink);
  if (host) sentry_if_host_sentries(unit, sink);
  clear_in_sight(*unit);
  scan_after_move(unit, sink);
  scan_square(loc, sink);
  // Comes last because a mine can destroy the unit, and nothing after it reads the unit.
  if (check_mine_on_arrival(unit, sink)) {
    out = OUT_DESTROYED;
    return ORDER_UNIT_GONE;
  }
  return ORDER_FINISHED;
}

// Sends an orbital unit up from a host that can launch. An enemy in the orbit above must first be
// beaten, and a launch uses up the action of both unit and host.
int32_t GE::order_launch(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  EngineUnit* host = unit ? unit->m_my_host : nullptr;
  const bool fit = type && type->is_orbital() && host && host->m_type_info && host->m_type_info->can_launch;
  if (!fit || !valid_loc(unit->m_loc)) {
    out = OUT_NOT_HERE;
    return ORDER_GO_ON;
  }
  const MapLoc loc = unit->m_loc;
  EngineUnit* holder = orbit_unit_at(loc);
  // A foreign holder counts as an enemy unless the relations let the two stack; without relations
  // every foreign one does. A holder of one's own, or one that may stack, blocks the launch
  // instead of being fought.
  const bool enemy_holds = holder && holder->m_owner != unit->m_owner &&
                           !(m_relations && m_relations->may_stack(unit->m_owner, holder->m_owner));
  if (unit->m_acted || host->m_acted || (holder && !enemy_holds) || storm_at(*m_map, host->m_loc)) {
    out = OUT_NOT_HERE;
    return ORDER_BLOCKED;
  }
  const int32_t unit_id = unit->id();
  if (enemy_holds) {
    // The unit is still inside its host, so the scan is made from the orbital level by type and
    // owner rather than from the unit's own level.
    scan_from(unit->m_type, LEVEL_ORBITAL, unit->m_owner, loc, sink);
    const int32_t result = melee_attack(unit, holder, sink);
    if (result == OUT_DESTROYED || find_unit(unit_id) != unit) {
      if (find_unit(host->id()) == host) {
        // The host's action is spent even though the unit was lost in the fight.
        host->m_acted = true;
        push_dirty();
        clear_dirty();
        mark_dirty(UPDATE_ACTED);
        emit_unit_update(*host, host->m_owner, sink);
        pop_dirty();
      }
      out = OUT_DESTROYED;
      return ORDER_UNIT_GONE;
    }
    // Only a result of 0 lets the launch go on; any other leaves the unit in its host.
    if (result != 0) {
      out = result;
      return ORDER_BLOCKED;
    }
  }
  unload_unit(unit);
  host->m_acted = true;
  push_dirty();
  clear_dirty();
  mark_dirty(UPDATE_CARGO);
  mark_dirty(UPDATE_ACTED);
  emit_unit_update(*host, host->m_owner, sink);
  pop_dirty();
  mark_dirty(UPDATE_HOST);
  set_orbital_level(unit, sink);
  mark_dirty(UPDATE_LEVEL);
  unit->m_moves = 0;
  unit->m_acted = true;
  mark_dirty(UPDATE_MOVES);
  mark_dirty(UPDATE_ACTED);
  // A range of 0 leaves the fuel as it was, and no fuel flag is marked.
  if (type->range > 0) {
    unit->m_fuel = type->range;
    mark_dirty(UPDATE_FUEL);
  }
  set_unit_location(false, unit, loc, sink);
  finish_level_change(unit, sink);
  return defensive_fire(unit, sink) == DEFFIRE_DESTROYED ? ORDER_UNIT_GONE : ORDER_FINISHED;
}

int32_t GE::order_reenter(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(unit->m_loc) || unit->m_level != LEVEL_ORBITAL || unit->m_my_host || !type->can_reenter) {
    out = OUT_NOT_HERE;
    return ORDER_GO_ON;
  }
  // The cost is only a threshold: with a cost of 3, a unit with 5 moves may re-enter but ends with
  // 0, not 2.
  if (unit->m_moves < type->reentry_cost) {
    out = OUT_NOT_HERE;
    return ORDER_BLOCKED;
  }
  set_reentry_level(unit, sink);
  unit->m_acted = true;
  unit->m_moves = 0;
  unit->m_fuel = type->reentry_range;
  for (int flag : {UPDATE_LEVEL, UPDATE_ACTED, UPDATE_MOVES, UPDATE_FUEL}) mark_dirty(flag);
  emit_unit_update(*unit, unit->m_owner, sink);
  scan_after_move(unit, sink);
  scan_square(unit->m_loc, sink);
  // Defensive fire comes after the update and the scans, as it may destroy the unit; the result
  // tells the caller not to use it again.
  return defensive_fire(unit, sink) == DEFFIRE_DESTROYED ? ORDER_UNIT_GONE : ORDER_FINISHED;
}

int32_t GE::order_dive(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  bool possible = type && valid_loc(unit->m_loc) && type->can_dive && unit->on_ground() && !unit->m_my_host;
  // Being crippled matters only under this rule; then the type must also have can_dive_crippled.
  if (possible && m_gsi->m_rules.m_def_move_crippled && unit->is_crippled()) possible = type->can_dive_crippled;
  if (!possible) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (unit->m_acted) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  if (sub_unit_at(unit->m_loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  set_sub_level(unit, sink);
  mark_dirty(UPDATE_LEVEL);
  // The unit's type may differ after this call, so type, which was read at the start, is not used
  // below it.
  if (type->dive_changes_type) change_unit_type(unit, type->dive_type, false, false, sink);
  emit_unit_update(*unit, unit->m_owner, sink);
  scan_after_move(unit, sink);
  scan_square(unit->m_loc, sink);
  return ORDER_FINISHED;
}

// Brings a unit from below to ground level if nothing is in the way. What is in the way is shown
// to the owner, and the unit stays below with ORDER_GO_ON.
int32_t GE::order_rise(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(unit->m_loc) || !type->can_rise || !unit->is_sub_level() || unit->m_my_host) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (unit->m_acted) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  EngineUnit* above = ground_unit_at(unit->m_loc);
  if (!above) {
    EngineUnit* flyer = overflight_unit_at(unit->m_loc);
    // A ground unit of any owner stops the rise, but a flyer does so only if it is foreign and may
    // not stack with this unit.
    if (flyer && flyer->m_owner != unit->m_owner &&
        !(m_relations && m_relations->may_stack(unit->m_owner, flyer->m_owner)))
      above = flyer;
  }
  if (above) {
    // The owner already knows its own units; only a stranger is shown.
    if (above->m_owner != unit->m_owner) respot_unit(above, unit->m_owner, sink);
    return ORDER_GO_ON;
  }
  set_ground_level(unit, sink);
  mark_dirty(UPDATE_LEVEL);
  if (type->rise_changes_type) change_unit_type(unit, type->rise_type, false, false, sink);
  emit_unit_update(*unit, unit->m_owner, sink);
  scan_after_move(unit, sink);
  scan_square(unit->m_loc, sink);
  return ORDER_FINISHED;
}
