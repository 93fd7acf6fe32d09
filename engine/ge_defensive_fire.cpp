// Defensive fire and mines: what strikes a unit on its own as it moves. Enemy
// firers left standing watch at the end of their owner's turn shoot once at a
// mover they can see and reach; a mine on the square the mover ends on keeps
// hitting it until it misses once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Source/map_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

constexpr int32_t kExploreAllVisible = 4;

// The owner is told the square as it is, with the mine shown or not.
void send_square(GE& ge, int32_t player, MapLoc loc, bool mine, EventQueue& sink) {
  const GameMap& map = *ge.m_map;
  auto update = std::make_unique<LocationUpdateEvent>(player);
  update->add_square(loc, map.terrain_at(loc), map.has_road(loc), map.resource_amount(loc), true, mine,
                     map.is_wasteland(loc));
  ge.queue_event(std::move(update), sink);
}

}  // namespace

int32_t GE::defensive_fire(EngineUnit* target, EventQueue& events) {
  if (!target || !m_gsi->m_rules.m_def_combat_deffire || target->m_my_host) return DEFFIRE_NONE;
  switch (target->m_level) {
    case LEVEL_ORBITAL:
      return defensive_fire_class(target, LOC_ORBIT_DEFFIRE, events);
    case LEVEL_SUB_GROUND:
      return defensive_fire_class(target, LOC_SUB_DEFFIRE, events);
    case LEVEL_REENTRY: {
      // Coming down through both: the orbital watch shoots first.
      const int32_t from_orbit = defensive_fire_class(target, LOC_ORBIT_DEFFIRE, events);
      if (from_orbit == DEFFIRE_DESTROYED) return from_orbit;
      const int32_t from_below = defensive_fire_class(target, LOC_DEFFIRE, events);
      // Shots from orbit that it survived still stopped it.
      return std::max(from_orbit, from_below);
    }
    case LEVEL_OVERFLIGHT:
    case LEVEL_GROUND:
      return defensive_fire_class(target, LOC_DEFFIRE, events);
    default:
      return DEFFIRE_NONE;
  }
}

int32_t GE::defensive_fire_class(EngineUnit* target, int32_t fire_class, EventQueue& events) {
  UnitLocationTable* table = nullptr;
  if (fire_class == LOC_ORBIT_DEFFIRE)
    table = &m_orbit_df_units;
  else if (fire_class == LOC_DEFFIRE)
    table = &m_ground_df_units;
  else if (fire_class == LOC_SUB_DEFFIRE)
    table = &m_sub_df_units;
  if (!table) {
    QASSERT(0);
    return DEFFIRE_NONE;
  }
  if (table->empty() || !target || !target->m_type_info || !m_map || !valid_loc(target->m_loc))
    return DEFFIRE_NONE;

  const int32_t target_id = target->id();
  const int32_t target_owner = target->m_owner;
  const BasicId target_type = target->m_type;
  const MapLoc target_loc = target->m_loc;
  // Offsets beyond the map's own size reach no square that a smaller one does not.
  const int32_t radius = std::min(m_unit_db.max_fire_range, std::max(m_map->width(), m_map->height()));

  std::vector<int32_t> fired;
  auto stand_down = [&] {
    for (int32_t id : fired)
      if (EngineUnit* firer = find_unit(id)) unregister_defensive_fire(firer);
  };
  // On a wrapping map two offsets can name one square: each is searched once.
  std::set<int32_t> searched;
  for (int32_t dy = radius; dy >= -radius; --dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      MapLoc loc = target_loc;
      if (!step_location(loc, dx, dy) || !square_has(static_cast<uint16_t>(fire_class), loc)) continue;
      if (!searched.insert(loc.key()).second) continue;
      // A shot may change the index (a unit killed with the target leaves it):
      // the square's firers are taken by id first.
      std::vector<int32_t> here;
      const auto [first, last] = table->equal_range(loc.key());
      for (auto it = first; it != last; ++it) here.push_back(it->second->id());
      for (int32_t id : here) {
        EngineUnit* firer = find_unit(id);
        if (!firer || !firer->m_type_info) continue;
        const int32_t owner = firer->m_owner;
        if (owner == target_owner || firer->m_acted) continue;
        if (m_relations && m_relations->may_stack(owner, target_owner)) continue;
        if (!m_unit_db.can_range_attack(firer->m_type, target_type)) continue;
        if (!hosts_allow_fire(*firer)) continue;
        if (!player_sees_unit(*target, owner)) continue;
        if (distance(firer->m_loc, target_loc) > firer->m_type_info->fire_range) continue;
        if (range_fire(firer, true, target, events) == COMBAT_ATTACKER_LIVES) fired.push_back(id);
        if (!find_unit(target_id)) {
          stand_down();
          return DEFFIRE_DESTROYED;
        }
      }
    }
  }
  stand_down();
  return fired.empty() ? DEFFIRE_NONE : DEFFIRE_SURVIVED;
}

int32_t GE::mine_explosion(EngineUnit* unit, MapMine* mine, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || type->disables_mines) return 0;
  const MapLoc loc = unit->m_loc;
  if (!mine || !valid_loc(loc) || m_map->mine_at(loc) != mine) {
    QASSERT(0);
    return 0;
  }
  const int32_t owner = unit->m_owner;
  const bool all_visible = m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible;

  // The mine scores until it misses once: its one nominal hit is all it has.
  int32_t mine_hits = 1;
  int32_t hits = unit->m_hits;
  std::vector<CombatRound> rounds;
  exchange_hits(mine_hits, hits, 1, type->damage, m_unit_db.mine, 0, 100, combat_handicap(owner), false, 100, 0,
                false, false, rounds);
  const bool mine_won = hits <= 0;

  send_square(*this, owner, loc, true, sink);
  send_explosion(owner, loc, sink);
  if (mine_won) {
    if (!all_visible && valid_player(owner) && static_cast<std::size_t>(owner) < m_view_grids.size() &&
        m_view_grids[static_cast<std::size_t>(owner)])
      m_view_grids[static_cast<std::size_t>(owner)]->set(loc, VIEW_MINE_KNOWN);
    send_square(*this, owner, loc, true, sink);
    kill_unit(unit, UnitDeathReason::DEATH_MINE, nullptr, sink);
  } else {
    if (hits != unit->m_hits) {
      std::vector<BasicId> lost;
      lose_cargo_to_damage(unit, hits, nullptr, lost, sink);
      unit->m_hits = hits;
      mark_dirty(UPDATE_HITS);
    }
    if (add_experience(unit, 1)) mark_dirty(UPDATE_EXP_LEVEL);
    mark_dirty(UPDATE_EXP_POINTS);
    if (m_gsi->m_rules.m_def_combat_ueff && unit->m_readiness > 0) {
      --unit->m_readiness;
      mark_dirty(UPDATE_COMBAT_EFF);
    }
    emit_unit_update(*unit, owner, sink);
    send_square(*this, owner, loc, false, sink);
  }

  --mine->m_charges;
  if (!mine_won || mine->m_charges <= 0) {
    m_map->remove_mine(loc);
    if (all_visible) {
      for (int32_t p = 0; p < m_total_players; ++p) send_square(*this, p, loc, false, sink);
    } else {
      scan_square(loc, sink);
    }
  }
  return mine_won ? COMBAT_ATTACKER_GONE : COMBAT_ATTACKER_LIVES;
}

bool GE::check_mine_on_arrival(EngineUnit* unit, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type) return false;
  // Mines lie on the ground: airborne and orbital units pass over them.
  if (!type->is_ground_level() && !type->is_sub_level() && !unit->m_landed) return false;
  const MapLoc loc = unit->m_loc;
  if (!valid_loc(loc)) return false;
  if (MapMine* mine = m_map->mine_at(loc)) return mine_explosion(unit, mine, sink) == COMBAT_ATTACKER_GONE;

  // No mine here: an owner who still thinks there is one learns otherwise.
  const int32_t owner = unit->m_owner;
  PlayerViewGrid* grid = valid_player(owner) && static_cast<std::size_t>(owner) < m_view_grids.size()
                             ? m_view_grids[static_cast<std::size_t>(owner)].get()
                             : nullptr;
  if (grid) {
    if (!grid->test(loc, VIEW_MINE_KNOWN)) return false;
    grid->clear(loc, VIEW_MINE_KNOWN);
  } else if (m_gsi->m_rules.m_def_exp_mode != kExploreAllVisible) {
    return false;
  }
  send_square(*this, owner, loc, false, sink);
  return false;
}
