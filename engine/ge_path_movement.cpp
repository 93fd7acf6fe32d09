// Moving a unit along a planned path one single step at a time, and the two
// orders built on it: a Move To leg and Go Home. Every order that takes a unit
// further than one square walks through move_along_path, so re-planning, the
// fuel warning and stopping for enemies behave the same for all of them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/check_move.h"
#include "Source/path_lib.h"
#include "Source/path_terrain.h"
#include "Source/unit_update_event.h"
#include "engine/ge.h"
#include "settings/unit_type.h"

namespace {

// Refusals of a planned square: after this many re-plans the next one ends the move.
constexpr int32_t kMaxReplans = 5;

// The move check's answers that refuse a square outright (a unit to fight
// there, or nothing to be done about it); other answers leave the verdict to
// the single step.
bool is_refusal(int32_t answer) {
  return answer == 48 || (answer >= MOVE_HOSTILE_ORBITAL && answer <= MOVE_HOSTILE_SUB_MIXED);
}

// Whether the unit's class may travel at the level it is at.
bool level_fits_class(const EngineUnit& unit) {
  const UnitType& type = *unit.m_type_info;
  if (type.is_orbital()) return unit.m_level == LEVEL_ORBITAL || unit.m_level == LEVEL_REENTRY;
  if (type.is_sub_level()) return unit.m_level == LEVEL_SUB_GROUND;
  return unit.m_level == LEVEL_GROUND || unit.m_level == LEVEL_OVERFLIGHT;
}

}  // namespace

int32_t GE::move_along_path(EngineUnit* unit, MapLoc target, bool avoid_revisits, EventQueue& sink) {
  if (!unit || !unit->m_type_info) return OUT_IMPOSSIBLE;
  const UnitType& type = *unit->m_type_info;
  if (type.speed == 0 || !level_fits_class(*unit)) return OUT_IMPOSSIBLE;
  // The target comes from an order, and the map does not check squares.
  if (!valid_loc(target) || !valid_loc(unit->m_loc)) return OUT_IMPOSSIBLE;

  const int32_t id = unit->id();
  std::vector<MapLoc> path;
  std::size_t next_index = 0;
  MapLoc last = unit->m_loc;
  MapLoc last_refused = kNoLoc;
  int32_t replans = 0;
  bool need_path = true;
  int32_t state = 0;

  while (state == 0) {
    if (unit->m_stop_next_step) {
      unit->m_stop_next_step = false;
      state = OUT_ENEMY_SEEN;
      break;
    }
    if (unit->m_moves <= 0) {
      state = OUT_NO_MOVES;
      break;
    }
    if (need_path) {
      path.clear();
      next_index = 0;
      int32_t cost = 0;
      // A way that starts by boarding is looked for only when there is no
      // other, with nothing moved between: it prices its inner steps as the
      // first search did.
      SharedStepPrices shared(*m_path_callbacks);
      // The target itself may be hostile: the last step attacks it (the step
      // rule never checks the target square), so the plan may end there.
      if (!find_move_path(*unit, unit->m_loc, target, path, cost, false, avoid_revisits, true)) {
        // Only a way that starts by boarding something: blocked for now.
        std::vector<MapLoc> boarding;
        state = find_move_path_boarding(*unit, unit->m_loc, target, boarding, cost, false, avoid_revisits)
                    ? OUT_BLOCKED
                    : OUT_IMPOSSIBLE;
        break;
      }
      need_path = false;
    }
    if (next_index >= path.size()) break;

    const MapLoc next = path[next_index++];
    const int32_t direction = direction_to(last, next);

    if (type.range > 0 && !unit->m_fuel_warned) {
      if (out_of_range_after_move(*unit, unit->range_in_squares(), next) == 1) {
        unit->m_fuel_warned = true;
        state = OUT_FUEL_WARNING;
        break;
      }
    }
    // Warned once; the move after the warning goes on.
    unit->m_fuel_warned = false;

    bool more_follow = next_index < path.size();

    // The target itself is the single step's to judge: it may attack there.
    if (next != target) {
      StepOrigin origin;
      origin.loc = last;
      origin.road = m_map->has_road(last);
      origin.category = path_category_id_at(*m_path_callbacks, last);
      auto ask = [&](bool follow) {
        int32_t cost = IMPOSSIBLE_COST;
        bool enters = false, airborne = false, with_overflight = false, boards = false, transfer = false;
        bool lands_other = false, raised = false;
        return static_cast<int32_t>(check_move(path_unit(*unit, false), origin, next,
                                               PATH_STEP_FIRST | PATH_STEP_LAST, *m_path_callbacks, cost,
                                               enters, airborne, follow, with_overflight, boards, transfer,
                                               lands_other, raised));
      };
      int32_t answer = ask(more_follow);
      if (answer == MOVE_FRIENDLY_BLOCKED && more_follow) {
        // Refused only because the path goes on: perhaps the unit may stop there.
        answer = ask(false);
        if (answer == MOVE_OK) more_follow = false;
      }
      if (is_refusal(answer)) {
        if (next == last_refused || replans > kMaxReplans) {
          state = OUT_IMPOSSIBLE;
          break;
        }
        ++replans;
        last_refused = next;
        need_path = true;
        last = unit->m_loc;
        continue;
      }
    }

    if (avoid_revisits) unit->m_visited.insert(unit->m_loc.key());

    EventQueue steps;
    state = move_step(unit, direction, more_follow ? 1 : 0, steps);
    // However the step reported it, a unit no longer in the game is gone.
    const bool alive = find_unit(id) == unit;
    if (!alive) state = OUT_DESTROYED;
    if (avoid_revisits && alive) unit->m_visited.insert(unit->m_loc.key());

    const int32_t owner = alive ? unit->m_owner : -1;
    const int32_t step_state = state;
    while (std::unique_ptr<GameEvent> event = steps.pop()) {
      const bool still_going =
          state == 0 || state == OUT_NO_MOVES || state == COMBAT_ATTACKER_LIVES;
      if (still_going && alive && event->m_player == owner) {
        if (event->m_event_type == EVENT_SIGHTING) {
          state = OUT_ENEMY_SEEN;
          // Movement is used up: the next turn's first step stops at once.
          if (step_state == OUT_NO_MOVES) unit->m_stop_next_step = true;
        } else if (event->m_event_type == EVENT_LOCATION_UPDATE) {
          need_path = true;
        }
      }
      // Already queued (and logged) once: handed on as it stands.
      sink.push(std::move(event));
    }
    last = next;
  }
  return state;
}

int32_t GE::order_move_to_step(EngineUnit* unit, MapLoc target, int32_t& out, EventQueue& sink) {
  if (!unit) return ORDER_GO_ON;
  if (!valid_loc(target)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (unit->m_loc == target) return ORDER_FINISHED;
  const int32_t id = unit->id();
  if (unit->m_landed) {
    const int32_t takeoff = order_takeoff(unit, out, sink);
    if (takeoff != ORDER_FINISHED) return takeoff;
    if (find_unit(id) != unit) return ORDER_UNIT_GONE;
  }

  const int32_t result = move_along_path(unit, target, true, sink);
  out = result;
  if (result == OUT_DESTROYED || find_unit(id) != unit) return ORDER_UNIT_GONE;
  if (result != OUT_IMPOSSIBLE) {
    if (result == OUT_BLOCKED) return ORDER_BLOCKED;
    if (unit->m_loc == target) return ORDER_FINISHED;
    // The last step met the hostile target: it counts as the neighbouring step
    // below would (an attack made finishes the order, a refusal passes it on).
    const bool stopped_on_the_way = result == 0 || result == OUT_NO_MOVES || result == OUT_ENEMY_SEEN ||
                                    result == OUT_FUEL_WARNING;
    if (!stopped_on_the_way && distance(unit->m_loc, target) == 1) return step_status(result);
    return ORDER_LATER;
  }

  // No path: a neighbouring target may still be stepped at (and attacked).
  if (distance(unit->m_loc, target) != 1) return ORDER_GO_ON;
  out = move_step(unit, direction_to(unit->m_loc, target), 0, sink);
  if (find_unit(id) != unit) return ORDER_UNIT_GONE;
  return step_status(out);
}

int32_t GE::order_go_home(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  if (!unit) return ORDER_GO_ON;
  const MapLoc base = home_base(*unit);
  if (base.is_none() || !valid_loc(base)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }

  const int32_t id = unit->id();
  MapLoc before = unit->m_loc;
  int32_t result = move_along_path(unit, base, false, sink);
  // The warning came once; the next try goes past it, as long as each try
  // still gets somewhere.
  while (result == OUT_FUEL_WARNING && find_unit(id) == unit && unit->m_moves > 0 && unit->m_loc != before) {
    before = unit->m_loc;
    result = move_along_path(unit, base, false, sink);
  }
  out = result;
  if (result == OUT_DESTROYED || find_unit(id) != unit) return ORDER_UNIT_GONE;

  // Once more: at the base this returns at once.
  result = move_along_path(unit, base, false, sink);
  out = result;
  if (result == OUT_DESTROYED || find_unit(id) != unit) return ORDER_UNIT_GONE;
  if (result == OUT_IMPOSSIBLE) return ORDER_GO_ON;

  if (unit->m_loc == base && !unit->m_my_host && unit->m_level == LEVEL_OVERFLIGHT) {
    EngineUnit* carrier = ground_unit_at(base);
    // Nothing below to land in: the unit waits over the base.
    if (!carrier) return ORDER_LATER;
    if (load_unit(unit, carrier, false)) {
      push_dirty();
      clear_dirty();
      mark_dirty(UPDATE_CARGO);
      emit_unit_update(*carrier, carrier->m_owner, sink);
      pop_dirty();
      mark_dirty(UPDATE_HOST);
      mark_dirty(UPDATE_LEVEL);
      set_ground_level(unit, sink);
      emit_unit_update(*unit, unit->m_owner, sink);
    }
    return ORDER_FINISHED;
  }
  return unit->m_loc == base ? ORDER_FINISHED : ORDER_LATER;
}

int32_t GE::go_home_until_clear(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  out = 0;
  int32_t status = ORDER_GO_ON;
  do {
    status = order_go_home(unit, out, sink);
  } while (out == OUT_ENEMY_SEEN && status != ORDER_UNIT_GONE);
  return status == ORDER_FINISHED ? ORDER_LATER : status;
}
