// Orders in which a unit acts on its own square or fires at another: range
// fire, digging in and out, road destruction, morphing, detonation and
// supplying a producer host.
#include <climits>
#include <cstdint>
#include <memory>

#include "Source/drain_calculator.h"
#include "Source/player_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "engine/combat_steps.h"
#include "engine/engine_order.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "engine/unit_death_reason.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The answer depends on the two types alone; distance, sight and whether the firer has acted are
// tested separately in order_range_fire.
bool pair_can_range_attack(const UnitDB& db, const EngineUnit& firer, const EngineUnit& target) {
  return db.find_range_attack(firer.m_type, target.m_type).attack_type != ATT_CANT;
}

// No spot record and an outdated one count alike as unseen, so a lookup result can be passed in
// without a null test.
bool current_spot(const HardSpot* spot) { return spot && spot->m_current; }

}  // namespace

// Tries the target square layer by layer. A unit that cannot make the shot gets ORDER_GO_ON with
// OUT_FIRE_NOTHING. An orbital firer deals with orbit alone; any other firer takes a re-entering
// enemy, then a flyer, then the ground. When range_fire refuses a shot at a seen target, its
// result goes to the caller through out.
int32_t GE::order_range_fire(EngineUnit* unit, MapLoc target, int32_t& out, EventQueue& sink) {
  out = OUT_FIRE_NOTHING;
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(target) || !valid_loc(unit->m_loc)) return ORDER_GO_ON;
  // Both sides must agree: an orbital type fires only while in orbit, and a type that is not
  // orbital only while out of it.
  const bool level_fits = type->is_orbital() == unit->in_orbit();
  // The range limit is inclusive: with fire_range 3, a target at distance 3 passes and one at
  // distance 4 does not.
  if (!type->has_range_attack(0) || type->fire_range < distance(unit->m_loc, target) || type->fire_damage <= 0 ||
      !level_fits || type->is_sub_level() || unit->is_sub_level() || !hosts_allow_fire(*unit))
    return ORDER_GO_ON;
  // Tested after the ability checks, so a unit that could not fire anyway is passed over with
  // ORDER_GO_ON instead of being blocked.
  if (unit->m_acted) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  const int32_t owner = unit->m_owner;
  // Copied before any shot, because firing may remove the firer. Afterwards find_unit(id) == unit
  // compares pointers without reading through one that may be dangling.
  const int32_t id = unit->id();
  if (unit->in_orbit()) {
    EngineUnit* victim = orbit_unit_at(target);
    if (!victim || !pair_can_range_attack(m_unit_db, *unit, *victim)) {
      // The player's own unit in orbit stops the shot without spending it, while an empty orbit or
      // a foreign unit that cannot be hit still uses it up.
      if (victim && victim->m_owner == owner) return ORDER_GO_ON;
      shot_at_nothing(unit, target, false, sink);
      return ORDER_FINISHED;
    }
    if (victim->m_owner == owner) return ORDER_GO_ON;
    if (current_spot(orbit_spot_at(target, owner))) {
      const int32_t result = range_fire(unit, true, victim, sink);
      if (result != 0) {
        out = result;
        // If the firer has gone, the caller must hear ORDER_UNIT_GONE, since it may not touch the
        // unit again.
        return find_unit(id) == unit ? ORDER_GO_ON : ORDER_UNIT_GONE;
      }
    } else if (range_fire(unit, false, victim, sink) != 0 && find_unit(id) == unit) {
      shot_at_nothing(unit, target, false, sink);
    }
    return ORDER_FINISHED;
  }

  // From below orbit: a re-entering enemy first, then the air, then the ground.
  EngineUnit* high = orbit_unit_at(target);
  // Remembers a shot at a re-entering unit, so that the closing shot at an empty square is not
  // made on top of it.
  bool fired = false;
  if (high && high->is_reentering() && high->m_owner != owner && pair_can_range_attack(m_unit_db, *unit, *high)) {
    fired = true;
    if (current_spot(orbit_spot_at(target, owner))) {
      const int32_t result = range_fire(unit, true, high, sink);
      if (result != 0) {
        out = result;
        return find_unit(id) == unit ? ORDER_GO_ON : ORDER_UNIT_GONE;
      }
    } else if (range_fire(unit, false, high, sink) != 0 && find_unit(id) == unit) {
      shot_at_nothing(unit, target, false, sink);
    }
    if (find_unit(id) != unit) return ORDER_UNIT_GONE;
  }
  EngineUnit* flyer = overflight_unit_at(target);
  // An own flyer, or one this type cannot attack, lets the search fall through to the ground. One
  // that can be attacked settles the order here, and the ground unit is not tried.
  if (flyer && flyer->m_owner != owner && pair_can_range_attack(m_unit_db, *unit, *flyer)) {
    const bool seen = current_spot(overflight_spot_at(target, owner));
    const int32_t result = range_fire(unit, seen, flyer, sink);
    QASSERT(seen || result != 0);
    out = result;
    return find_unit(id) == unit ? ORDER_FINISHED : ORDER_UNIT_GONE;
  }
  EngineUnit* ground = ground_unit_at(target);
  if (ground && ground->m_owner != owner) {
    if (!pair_can_range_attack(m_unit_db, *unit, *ground)) {
      shot_at_nothing(unit, target, false, sink);
      return ORDER_FINISHED;
    }
    if (current_spot(ground_spot_at(target, owner))) {
      // At the last level a seen shot's result is the out code; the order still finishes.
      const int32_t result = range_fire(unit, true, ground, sink);
      if (result != 0) out = result;
    } else if (range_fire(unit, false, ground, sink) != 0 && find_unit(id) == unit) {
      shot_at_nothing(unit, target, false, sink);
    }
    return find_unit(id) == unit ? ORDER_FINISHED : ORDER_UNIT_GONE;
  }
  if (find_unit(id) != unit) return ORDER_UNIT_GONE;
  if (fired) return ORDER_FINISHED;
  // Nobody was a target: the shot may still hit the square's mine or road.
  shot_at_nothing(unit, target, true, sink);
  return ORDER_FINISHED;
}

// Works as a switch on m_dug_in: a unit not dug in is only checked here and keeps its order for
// TurnStart::work_dig_in, while a dug-in unit is taken out at once.
int32_t GE::order_dig(EngineUnit* unit, int32_t mode, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(unit->m_loc) || !type->is_ground_level() || !type->can_dig_in || unit->m_my_host ||
      !unit->on_ground() || !type_may_enter(*type, unit->m_loc) || !m_gsi->m_rules.m_def_combat_digin) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (!unit->m_dug_in) {
    // Digging in needs a full allowance: a unit of speed 4 with 3 moves left is blocked.
    // work_dig_in tests the same again before it sets the flag.
    if (unit->m_acted || unit->m_moves != type->speed || !unit->on_ground()) {
      out = OUT_ALREADY_ACTED;
      return ORDER_BLOCKED;
    }
    // The start of turn digs the unit in while the order holds. Order
    // execution is the only caller (mode 0); no other mode has a rule of its own.
    (void)mode;
    return ORDER_LATER;
  }
  if (unit->m_acted) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  // Leaving the position costs the rest of the turn, though unlike digging in it does not ask for
  // full moves.
  unit->m_dug_in = false;
  unit->m_moves = 0;
  unit->m_acted = true;
  for (int flag : {UPDATE_DUG_IN, UPDATE_MOVES, UPDATE_ACTED}) mark_dirty(flag);
  emit_unit_update(*unit, unit->m_owner, sink);
  return ORDER_FINISHED;
}

int32_t GE::order_destroy_road(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !type->destroys_roads) {
    out = OUT_NOT_ALLOWED;
    return ORDER_GO_ON;
  }
  // A square with no road left counts as the order done, so the order does not linger.
  if (!valid_loc(unit->m_loc) || !m_map->has_flags() || !m_map->has_road(unit->m_loc)) return ORDER_FINISHED;
  if (unit->m_moves <= 0) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  destroy_road(unit->m_loc, sink);
  unit->m_acted = true;
  mark_dirty(UPDATE_ACTED);
  if (unit->m_moves > 0) {
    --unit->m_moves;
    mark_dirty(UPDATE_MOVES);
  }
  emit_unit_update(*unit, unit->m_owner, sink);
  return ORDER_FINISHED;
}

int32_t GE::order_change(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !type->can_morph || (unit->m_my_host && !type->morph_while_hosted)) return ORDER_GO_ON;
  const UnitType* morph = m_unit_db.find_type(type->morph_type);
  if (!morph) return ORDER_GO_ON;
  if (EngineUnit* host = unit->m_my_host) {
    const UnitType* host_type = host->m_type_info;
    if (!host_type || !m_unit_db.can_carry(host->m_type, morph->basic_id)) return ORDER_GO_ON;
    // The unit is already part of the host's cargo, so its old size comes off as the new one goes
    // on: cargo 10, old size 3 and new size 5 need 12. The sum is 64-bit so that large values
    // cannot wrap.
    const int64_t needed =
        int64_t{host->cargo_size()} + morph->portage_value - type->portage_value;
    // A capacity of INT_MAX means no limit, so it passes even when the needed space is greater.
    if (host_type->portage_capacity != INT_MAX && host_type->portage_capacity < needed) return ORDER_GO_ON;
  }
  if (unit->m_acted) {
    out = OUT_ALREADY_ACTED;
    return ORDER_BLOCKED;
  }
  // The square is tested against the new type, not the present one. A hosted unit skips this, as
  // the carrying checks above stand in for it.
  if (!unit->m_my_host && (!valid_loc(unit->m_loc) || !type_may_enter(*morph, unit->m_loc)))
    return ORDER_GO_ON;
  change_unit_type(unit, morph->basic_id, type->morph_changes_name, true, sink);
  scan_after_move(unit, sink);
  scan_square(unit->m_loc, sink);
  return ORDER_FINISHED;
}

int32_t GE::order_detonate(EngineUnit* unit, int32_t&, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !unit->is_reentering() || !type->can_detonate || !valid_loc(unit->m_loc)) return ORDER_GO_ON;
  // Without a relations table only the owner's own units are spared.
  const auto may_stack = [&](const EngineUnit* other) {
    return other->m_owner == unit->m_owner || (m_relations && m_relations->may_stack(unit->m_owner, other->m_owner));
  };
  // The ground unit is preferred and the flyer is the fallback. With neither, detonate still runs
  // with a null target.
  EngineUnit* target = ground_unit_at(unit->m_loc);
  if (target && may_stack(target)) target = nullptr;
  if (!target) {
    target = overflight_unit_at(unit->m_loc);
    if (target && may_stack(target)) target = nullptr;
  }
  const int32_t result = detonate(unit, target, sink);
  return result == 0 || result == COMBAT_ATTACKER_GONE ? ORDER_UNIT_GONE : ORDER_GO_ON;
}

// Uses up the supplying unit to help its producer host, either by raising the supply bonus of the
// host's owner or by speeding up the host itself.
int32_t GE::order_supply(EngineUnit* unit, bool to_drain, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  EngineUnit* host = unit ? unit->m_my_host : nullptr;
  if (!type || !type->can_supply || !host || !host->m_type_info || !host->m_type_info->is_producer ||
      !m_gsi->m_rules.m_def_prod_supp) {
    out = OUT_NOT_ALLOWED;
    return ORDER_GO_ON;
  }
  if (to_drain) {
    const int32_t player = host->m_owner;
    if (valid_player(player) && static_cast<std::size_t>(player) < m_dcalc.size() && m_dcalc[player]) {
      DrainCalculator& calc = *m_dcalc[static_cast<std::size_t>(player)];
      calc.m_supply_bonus = combat_steps::clamp32(int64_t{calc.m_supply_bonus} + type->supply_value);
      queue_event(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, player, calc.m_supply_bonus), sink);
    }
  } else {
    EngineOrder* current = host->m_orders.current();
    if (current && current->m_kind == ORDER_PRODUCING) {
      if (auto* production = dynamic_cast<ProductionEngineOrder*>(current)) {
        const int64_t left = int64_t{production->m_turns_left} - type->supply_value;
        // The floor is 1, not 0: 5 turns less a supply of 3 leaves 2, but 2 less 3 also gives 1.
        // work_producing counts down before it tests for 0, so an order left at 1 delivers at the
        // next start of turn.
        production->m_turns_left = left < 1 ? 1 : combat_steps::clamp32(left);
        // The flags are set aside so that the host's update carries its order change alone, and
        // those pending for the caller come back with pop_dirty.
        push_dirty();
        clear_dirty();
        mark_dirty(UPDATE_ORDERS);
        emit_unit_update(*host, host->m_owner, sink);
        pop_dirty();
      }
    } else if (!current || is_idle_order_kind(current->m_kind)) {
      // An idle host gains one idle turn whatever the supply value; work_idle_producer measures
      // that count against the efficiency step.
      ++host->m_idle_turns;
    }
  }
  // Comes last because type and host are read through the unit, which must not be used after this.
  kill_unit(unit, UnitDeathReason::DEATH_CONSUMED, nullptr, sink);
  return ORDER_UNIT_GONE;
}
