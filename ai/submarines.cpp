// Submarines: each lurks near an enemy or neutral port or stalks a ship on its
// own, submerges near its goal, heads for repair when damaged and slips away
// after an attack.
#include <algorithm>
#include <climits>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

bool carried(const GameUnit& unit) { return unit.m_host_id != NO_UNIT_ID; }

}  // namespace

// A damaged unit aboard a host that can repair its type is left where it is, so run_submarines
// gives it no orders until its hits are back at max_strength. A type with a maximum of 1 is ruled
// out early because it has no damaged state short of zero. A missing host, type record or unit
// database counts as no repair, and the unit is then run normally.
bool PluginAIPlayer::stays_for_repair(const AIUnit& unit) const {
  if (!carried(unit) || !m_unit_db) return false;
  const UnitType* rec = type_of(unit.m_type);
  if (!rec || rec->max_strength == 1) return false;
  const GameUnit* host = find_unit(unit.m_host_id);
  if (!host) return false;
  if (m_unit_db->carry_repair_amount(host->m_type, unit.m_type) <= 0) return false;
  return unit.m_hits < rec->max_strength;
}

// Carried units and units that have already acted are refused. The can_morph_free lambda in
// run_submarines leaves out the acted test, to tell a sub that has merely used its action from one
// that cannot change at all.
bool PluginAIPlayer::may_change_now(const AIUnit& unit) const {
  const UnitType* rec = type_of(unit.m_type);
  return rec && rec->can_morph && !unit.m_acted && !carried(unit);
}

// Compares m_goal2, not m_goal: a sub lurking off a city keeps a nearby sea square in m_goal and
// the city's own square in m_goal2, and it is the city that a second sub must not pick.
bool PluginAIPlayer::square_is_stalked(MapLoc square) const {
  for (const auto& [id, sub] : m_subs)
    if (sub && sub->m_goal2 == square) return true;
  return false;
}

// Reads m_goal2 as the square to get away from, so evade_destination has to run before both goals
// are overwritten. An attack in react_to_threats stores the sub's own square there along with an
// m_aux of -1.
void PluginAIPlayer::evade_sub(AIUnit& sub) {
  sub.m_aux = m_script.m_sub_evade_count;
  const MapLoc away = evade_destination(sub, sub.m_goal2);
  sub.m_goal = away;
  sub.m_goal2 = away;
}

// Only cities and ports in the same body of water as the sub are considered. Off any sea the
// result is an empty location, which the repair branch of run_submarines tests for.
MapLoc PluginAIPlayer::nearest_port(const AIUnit& sub) const {
  const LandMass* sea = m_regions.sea_at(sub.m_loc);
  if (!sea) return MapLoc();
  std::vector<MapLoc> squares;
  for (const AIUnit* city : m_cities)
    if (city && sea->contains(city->m_loc)) squares.push_back(city->m_loc);
  for (const auto& [id, port] : m_ports)
    if (port && sea->contains(port->m_loc)) squares.push_back(port->m_loc);
  return nearest_square(*this, sub.m_loc, squares);
}

// Takes the first neighbour, in direction order, that lies in the same sea and has a path, which
// need not be the nearest. If none qualifies it returns the sub's own location, so the sub then
// counts as being at its goal.
MapLoc PluginAIPlayer::approach_square(AIUnit& sub, MapLoc square) {
  const LandMass* sea = m_regions.sea_at(square);
  if (sea)
    for (int dir = 0; dir < 8; ++dir) {
      MapLoc loc = square;
      if (!valid_loc(loc, XDir(dir), YDir(dir)) || !sea->contains(loc)) continue;
      std::vector<MapLoc> path;
      int32_t cost = 0;
      if (path_cost(sub, sub.m_loc, loc, path, cost, false)) return loc;
    }
  return sub.m_loc;
}

MapLoc PluginAIPlayer::lurk_square(MapLoc center) const {
  const LandMass* sea = m_regions.sea_at(center);
  if (!sea) return center;
  // Rings past the map's size only repeat squares.
  const int32_t range = std::min(m_script.m_sub_lurk_range, std::max(m_width, m_height));
  // Works inward from the widest ring. With a range of 3, ring 2 is looked at only if ring 3 holds
  // no square of this sea.
  for (int32_t r = range; r >= 1; --r) {
    std::vector<MapLoc> ring;
    for (int32_t i = -r; i <= r; ++i)
      for (int32_t j = -r; j <= r; ++j) {
        // Keeps just the border of the block: for r = 2 that is 16 of the 25 offsets.
        if (i != r && i != -r && j != r && j != -r) continue;
        MapLoc loc = center;
        if (!valid_loc(loc, i, j) || !sea->contains(loc)) continue;
        // Two offsets can end on the same square; listing it once keeps it from being favoured in
        // the random pick.
        if (std::find(ring.begin(), ring.end(), loc) == ring.end()) ring.push_back(loc);
      }
    if (!ring.empty()) return ring[random_below(static_cast<uint32_t>(ring.size()))];
  }
  return center;
}

// Both goals and m_aux stay as they were when nothing suitable is sighted, so callers test m_goal
// again afterwards. A neutral city is used only when there is neither a target ship nor an enemy
// city.
void PluginAIPlayer::choose_sub_target(AIUnit& sub) {
  if (sub.is_sub_level()) return;
  const LandMass* sea = m_regions.sea_at(sub.m_loc);
  if (!sea) return;
  const GameUnit* neutral_city = nullptr;
  const GameUnit* enemy_city = nullptr;
  const GameUnit* target = nullptr;
  int32_t neutral_d = INT_MAX, enemy_d = INT_MAX, target_d = INT_MAX;
  for (const auto& [id, record] : m_sightings) {
    const GameUnit& seen = *record;
    if (is_ally(seen.m_owner) || !sea->contains(seen.m_loc) || square_is_stalked(seen.m_loc)) continue;
    const int32_t d = distance(sub.m_loc, seen.m_loc);
    if (m_regions.is_city(seen)) {
      if (seen.m_loc == sub.m_goal2 || !m_regions.is_next_to_water(seen.m_loc)) continue;
      if (seen.m_owner == -1) {
        if (!neutral_city || d < neutral_d) neutral_city = &seen, neutral_d = d;
      } else if (!enemy_city || d < enemy_d) {
        enemy_city = &seen, enemy_d = d;
      }
    } else if (type_in_list(seen.m_type, TL_SUB_TARGETS)) {
      if (!target || d < target_d) target = &seen, target_d = d;
    }
  }
  auto lurk_at = [&](const GameUnit& city) {
    sub.m_aux = m_script.m_sub_stalk_count;
    sub.m_goal2 = city.m_loc;
    sub.m_goal = lurk_square(city.m_loc);
  };
  auto stalk = [&](int32_t turns) {
    sub.m_aux = turns;
    sub.m_goal = target->m_loc;
    sub.m_goal2 = target->m_loc;
  };
  if (target && enemy_city) {
    // A tie goes to the ship. With both 5 squares away and a stalk count of 9, the sub stalks the
    // ship with m_aux at 4, the integer half.
    if (enemy_d < target_d)
      lurk_at(*enemy_city);
    else
      stalk(m_script.m_sub_stalk_count / 2);
  } else if (target) {
    stalk(1);
  } else if (enemy_city) {
    lurk_at(*enemy_city);
  } else if (neutral_city) {
    lurk_at(*neutral_city);
  }
}

// m_aux drives each sub: below zero it has an evasion pending, above zero it is the number of
// passes still to wait at the goal, and at zero an arrived sub moves on to its next step.
StageResult PluginAIPlayer::run_submarines() {
  if (m_subs.empty()) return STAGE_DONE;
  // Ids are collected before any order is given, because orders can remove units from m_subs and
  // would upset a loop running over it.
  std::vector<int32_t> surfaced, submerged, deep;
  for (const auto& [id, sub] : m_subs) {
    if (!sub) continue;
    if (type_in_list(sub->m_type, TL_SUB_SURFACE))
      surfaced.push_back(id);
    else if (type_in_list(sub->m_type, TL_SUB_SUBMERGED))
      submerged.push_back(id);
    else if (type_in_list(sub->m_type, TL_SUB_DEEP))
      deep.push_back(id);
    else if (assert_switch_on())
      show_assertion("0", "BRNSubs", 48);
  }
  // A unit that left m_subs during an earlier command is not run again.
  auto sub_of = [this](int32_t id) -> AIUnit* {
    auto it = m_subs.find(id);
    return it == m_subs.end() ? nullptr : it->second;
  };
  auto can_morph_free = [this](const AIUnit& u) {
    const UnitType* rec = type_of(u.m_type);
    return rec && rec->can_morph && !carried(u);
  };

  for (int32_t id : surfaced) {
    AIUnit* sub = sub_of(id);
    if (!sub || stays_for_repair(*sub)) continue;
    if (sub->m_aux < 0) {
      if (may_change_now(*sub)) {
        evade_sub(*sub);
        order_change(id, true);
        continue;
      }
      evade_sub(*sub);
      // Must follow evade_sub, which has just reset m_aux. The mark is put back so that a later
      // pass tries the change again once the sub may act.
      if (can_morph_free(*sub)) sub->m_aux = -1;
    }
    const bool repair = needs_repair(m_script, *sub);
    if (sub->m_loc == sub->m_goal && !repair) {
      if (may_change_now(*sub)) {
        order_change(id, true);
        continue;
      }
      if (sub->m_aux != 0) {
        --sub->m_aux;
        continue;
      }
      choose_sub_target(*sub);
    } else if (repair) {
      insert_go_home(*sub, false);
      // The unit may be gone after the call, so the old pointer must not be used again.
      if (!(sub = sub_of(id))) continue;
      const MapLoc base = find_nearest_base_for_unit(*sub, sub->m_loc, false, false);
      sub->m_goal = base;
      sub->m_goal2 = base;
      sub->m_aux = 1;
    }
    if (sub->m_goal.is_none()) choose_sub_target(*sub);
    if (sub->m_goal.is_none()) {
      insert_go_home(*sub, false);
    } else if (!repair) {
      // With a tolerance of 3, a sub 3 squares from its goal changes here, while one 4 squares
      // away keeps moving.
      if (may_change_now(*sub) && distance(sub->m_loc, sub->m_goal) <= m_script.m_submerge_tolerance)
        order_change(id, false);
      else
        order_move_to(id, sub->m_goal, false);
    }
    if (run_unit(id) == RESULT_ENEMY_SIGHTED) {
      react_until_done(id);
      return STAGE_AGAIN;
    }
  }

  for (int32_t id : submerged) {
    AIUnit* sub = sub_of(id);
    if (!sub || stays_for_repair(*sub)) continue;
    if (sub->m_aux < 0) {
      const UnitType* rec = type_of(sub->m_type);
      // Slipping away from this level needs can_dive, whereas the fallback mark below depends on
      // can_morph.
      if (rec && rec->can_dive && !sub->m_acted && !carried(*sub)) {
        evade_sub(*sub);
        order_dive(id, true);
        continue;
      }
      evade_sub(*sub);
      if (can_morph_free(*sub)) sub->m_aux = -1;
    }
    const bool repair = needs_repair(m_script, *sub);
    if (sub->m_loc == sub->m_goal && !repair) {
      if (sub->m_aux != 0) {
        --sub->m_aux;
        continue;
      }
      choose_sub_target(*sub);
    } else if (repair) {
      const MapLoc port = nearest_port(*sub);
      if (!port.is_none()) {
        // Close to port the sub surfaces and leaves the rest of the repair trip to the surfaced
        // branch; farther out it heads for a square beside the port. With no port in its sea it
        // keeps its present goal.
        if (distance(sub->m_loc, port) <= m_script.m_sub_surface_range && can_morph_free(*sub)) {
          order_change(id, true);
          continue;
        }
        const MapLoc near = approach_square(*sub, port);
        sub->m_goal = near;
        sub->m_goal2 = near;
        sub->m_aux = 0;
      }
    }
    if (sub->m_goal.is_none()) choose_sub_target(*sub);
    if (!sub->m_goal.is_none())
      order_move_to(id, sub->m_goal, false);
    else if (may_change_now(*sub))
      order_change(id, false);
    else
      sub->m_aux = 2;
    if (run_unit(id) == RESULT_ENEMY_SIGHTED) {
      react_until_done(id);
      return STAGE_AGAIN;
    }
  }

  // Deep subs get no repair check, and the result of run_unit is not used, so a sighting does not
  // end this loop early as it does in the two above.
  for (int32_t id : deep) {
    AIUnit* sub = sub_of(id);
    if (!sub) continue;
    if (sub->m_aux < 0) evade_sub(*sub);
    if (sub->m_loc == sub->m_goal) {
      if (sub->m_aux != 0)
        --sub->m_aux;
      else
        order_rise(id, false);
    } else if (!sub->m_goal.is_none()) {
      // Without a goal there is nowhere to send it; its own orders run.
      order_move_to(id, sub->m_goal, false);
    }
    run_unit(id);
  }
  return STAGE_DONE;
}
