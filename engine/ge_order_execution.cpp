// Carrying out a unit's standing orders now: the driver runs the current order
// through its kind's handler and, while the handler says to go on, the next
// one. Long-running work (production, building, repair, rest, skipping) is the
// start of turn's; here such orders only hold the unit.
#include <cstddef>
#include <cstdint>

#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The visit counter starts at -1: the twelfth time the queue stands at its
// start index in one call clears it.
constexpr int32_t kStartVisitLimit = 10;

// Orders after whose end a loaded unit may be sentried by its host.
bool is_movement_kind(int32_t kind) {
  return kind == ORDER_GO_HOME || kind == ORDER_MOVE_TO || kind == ORDER_MOVE_TO_UNIT || kind == ORDER_MAINTAIN_POS ||
         kind == ORDER_MOVE;
}

// Kinds that only hold the unit: the start of turn, commands or other orders
// end them.
bool is_holding_kind(int32_t kind) {
  switch (kind) {
    case ORDER_SENTRY:
    case ORDER_SLEEP:
    case ORDER_REST_FULL:
    case ORDER_REST:
    case ORDER_REPAIR_HOST:
    case ORDER_PRODUCING:
    case ORDER_BUILDING:
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_ALERT:
      return true;
    default:
      return false;
  }
}

// An index that reads inside the list.
bool index_inside(int32_t index, std::size_t size) {
  // An empty list has no index inside it: 0 against size 0 is false, so callers need no separate
  // check before reading an element.
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

// Returns ENGINE_REFUSED for a null unit or a negative handler status, otherwise the out value
// left by the last handler that ran. At most one order finishes per call; orders that answer
// ORDER_GO_ON are passed over within the same call.
int32_t GE::execute_orders(EngineUnit* unit, EventQueue& sink) {
  QASSERT(unit != nullptr);
  if (!unit) return ENGINE_REFUSED;
  // A handler may destroy the unit; from then on only the id is safe to use.
  const int32_t id = unit->id();
  OrderQueue& queue = unit->m_orders;
  bool changed = false;

  const EngineOrder* first = queue.current();
  // Repeat has no work of its own and dispatch_order refuses it, so the cursor must leave it
  // before the loop. The advance also sets up the order it stops at, or empties the queue if
  // nothing can be carried out.
  if (!first || first->m_kind == ORDER_REPEAT) changed = advance_orders(unit);

  // Taken after the first advance, so rounds are counted from an order that can really run.
  const int32_t start = queue.m_cursor;
  int32_t visits = -1;
  // A queue whose start order is passed over on later rounds never comes back
  // to its start index; this bound ends it the same way.
  const int64_t run_limit = int64_t{kStartVisitLimit + 2} * (queue.size() + 1);
  // With three orders queued run_limit is 12 * 4 = 48, so a 49th pass clears the queue instead of
  // running a handler.
  int64_t runs = 0;
  int32_t out = 0;

  while (EngineOrder* order = queue.current()) {
    if (queue.m_cursor == start) ++visits;
    // A lone order followed by Repeat stands at start on each pass: visits goes from 0 to 10 over
    // eleven runs, and the twelfth pass clears the queue.
    if (visits > kStartVisitLimit || ++runs > run_limit) {
      // clear_orders books the drain change before it empties the queue. The update is sent here
      // because this return skips the one at the end.
      clear_orders(unit);
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*unit, unit->m_owner, sink);
      return out;
    }
    // Copied now because advance_orders may empty the queue, after which the order must not be
    // read; the finished kind is still needed below.
    const int32_t kind = order->m_kind;
    const int32_t status = dispatch_order(unit, *order, out, sink);
    if (status < 0) return ENGINE_REFUSED;
    // The unit may be gone whatever the handler answered; never touch it then.
    if (find_unit(id) != unit) return out;
    if (status == ORDER_GO_ON) {
      // The advance answers true whenever the queue held orders, even if it ended up emptying it,
      // so an emptied queue is reported too.
      if (advance_orders(unit)) changed = true;
      // The result belongs to the last order run. If a patrol with an off-map centre sets
      // OUT_IMPOSSIBLE and another order follows, the value is wiped; if the queue has run out,
      // the caller gets it.
      if (queue.current()) out = 0;
      continue;
    }
    // The advance sets up the next order, but the loop then ends, so that order first runs in a
    // later call. Any status other than finished or go-on leaves the cursor on the same order, to
    // be tried again.
    if (status == ORDER_FINISHED) {
      if (advance_orders(unit)) changed = true;
      if (is_movement_kind(kind)) sentry_if_host_sentries(unit, sink);
    }
    break;
  }

  // One update covers all the advances of this call. Progress inside an order does not set
  // changed, so handlers that move their own index send their own update.
  if (changed) {
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }
  return out;
}

// Picks the handler from the kind and hands back its status. The -1 answers mean the order cannot
// be run at all, and execute_orders turns them into ENGINE_REFUSED.
int32_t GE::dispatch_order(EngineUnit* unit, EngineOrder& order, int32_t& out, EventQueue& sink) {
  const int32_t kind = order.m_kind;
  QASSERT(kind >= 0 && kind < ORDER_KIND_COUNT);
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return -1;
  // These kinds have no case in the switch below, so a new holding kind must be added to
  // is_holding_kind or it ends in the default and is refused.
  if (is_holding_kind(kind)) return ORDER_LATER;

  // An order object of another class than its kind is an internal error.
  auto path = [&]() -> PathEngineOrder* {
    auto* p = dynamic_cast<PathEngineOrder*>(&order);
    QASSERT(p != nullptr);
    return p;
  };

  switch (kind) {
    case ORDER_LAUNCH:
      return order_launch(unit, out, sink);
    case ORDER_REENTER:
      return order_reenter(unit, out, sink);
    case ORDER_LAND:
      return order_land(unit, out, sink);
    case ORDER_TAKEOFF:
      return order_takeoff(unit, out, sink);
    case ORDER_UNLOAD_ALL:
      return order_unload_all(unit, out, sink);
    case ORDER_LOAD_ALL:
      return order_load_all(unit, true, out, sink);
    case ORDER_LOAD_ALL_ND:
      return order_load_all(unit, false, out, sink);
    case ORDER_UNLOAD_TILL_EMPTY:
      return order_unload_till_empty(unit, out, sink);
    case ORDER_LOAD_TILL_FULL:
      return order_load_till_full(unit, true, out, sink);
    case ORDER_LOAD_TILL_FULL_ND:
      return order_load_till_full(unit, false, out, sink);
    case ORDER_DIG_IN:
      return order_dig(unit, 0, out, sink);
    case ORDER_DESTROY_ROAD:
      return order_destroy_road(unit, out, sink);
    case ORDER_REPEAT:
      // The advance always moves past it before a handler runs.
      QASSERT(kind != ORDER_REPEAT);
      return -1;
    case ORDER_EXPLORE:
      return order_explore(unit, out, sink);
    case ORDER_GO_HOME:
      return order_go_home(unit, out, sink);
    case ORDER_DROP:
      return order_drop(unit, out, sink);
    case ORDER_PICKUP:
      return order_pickup(unit, out, sink);
    case ORDER_CHANGE:
      return order_change(unit, out, sink);
    case ORDER_DETONATE:
      return order_detonate(unit, out, sink);
    case ORDER_DIVE:
      return order_dive(unit, out, sink);
    case ORDER_RISE:
      return order_rise(unit, out, sink);
    case ORDER_EXPLOIT:
      return order_exploit(unit, out, sink);
    case ORDER_SUPPLY_PRODUCER:
      return order_supply(unit, false, out, sink);
    case ORDER_SUPPLY_DRAIN:
      return order_supply(unit, true, out, sink);
    case ORDER_MOVE_TO: {
      PathEngineOrder* p = path();
      return p ? order_move_to(unit, *p, out, sink) : -1;
    }
    case ORDER_SWEEP_MINES: {
      PathEngineOrder* p = path();
      return p ? order_sweep_mines(unit, *p, out, sink) : -1;
    }
    case ORDER_PATROL_PATH: {
      auto* p = dynamic_cast<PatrolPathEngineOrder*>(&order);
      QASSERT(p != nullptr);
      return p ? order_patrol_path(unit, *p, out, sink) : -1;
    }
    case ORDER_PATROL_LOCATION: {
      PathEngineOrder* p = path();
      return p ? order_patrol_location_entry(unit, *p, out, sink) : -1;
    }
    case ORDER_BUILD_ROAD_PATH: {
      PathEngineOrder* p = path();
      return p ? order_build_road_path(unit, *p, out, sink) : -1;
    }
    case ORDER_LAY_MINES: {
      PathEngineOrder* p = path();
      return p ? order_lay_mines(unit, *p, out, sink) : -1;
    }
    case ORDER_RANGE_FIRE: {
      PathEngineOrder* p = path();
      return p ? order_range_fire_entry(unit, *p, out, sink) : -1;
    }
    case ORDER_LOAD:
    case ORDER_UNLOAD: {
      auto* c = dynamic_cast<CargoEngineOrder*>(&order);
      QASSERT(c != nullptr);
      if (!c) return -1;
      return kind == ORDER_LOAD ? order_load_types(unit, *c, out, sink) : order_unload_types(unit, *c, out, sink);
    }
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT: {
      auto* t = dynamic_cast<UnitTargetEngineOrder*>(&order);
      QASSERT(t != nullptr);
      if (!t) return -1;
      return kind == ORDER_ESCORT ? order_escort(unit, t->m_target_id, out, sink)
                                  : order_follow_unit(unit, t->m_target_id, false, 0, 0, out, sink);
    }
    // Shares its handler with ORDER_MOVE_TO_UNIT, which passes false and a zero offset where this
    // kind passes true and its stored one.
    case ORDER_MAINTAIN_POS: {
      auto* m = dynamic_cast<MaintainPosEngineOrder*>(&order);
      QASSERT(m != nullptr);
      return m ? order_follow_unit(unit, m->m_target_id, true, m->m_dx, m->m_dy, out, sink) : -1;
    }
    case ORDER_BUILD_ROAD:
      return order_build_road_here(unit, out, sink);
    case ORDER_MINE:
      return order_place_clear_mine(unit, out, sink);
    case ORDER_MOVE: {
      auto* m = dynamic_cast<MoveEngineOrder*>(&order);
      QASSERT(m != nullptr);
      return m ? order_move(unit, *m, out, sink) : -1;
    }
    default:
      return -1;
  }
}

// ---- the kinds the driver settles itself

int32_t GE::order_unload_till_empty(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  // Only the unit's loss matters here, and it must be caught before the cargo is read. Any other
  // status is dropped, since the cargo left aboard decides whether the order is done.
  if (order_unload_all(unit, out, sink) == ORDER_UNIT_GONE) return ORDER_UNIT_GONE;
  return unit->m_cargo.empty() ? ORDER_FINISHED : ORDER_LATER;
}

int32_t GE::order_load_till_full(EngineUnit* unit, bool default_load, int32_t& out, EventQueue& sink) {
  if (order_load_all(unit, default_load, out, sink) == ORDER_UNIT_GONE) return ORDER_UNIT_GONE;
  // Without type info the capacity counts as 0, so an empty unit finishes at once. With a capacity
  // of 4 and 3 aboard the order stays current and loads again on the next execution.
  const int32_t capacity = unit->m_type_info ? unit->m_type_info->portage_capacity : 0;
  return unit->cargo_size() == capacity ? ORDER_FINISHED : ORDER_LATER;
}

// Never answers finished: the order holds while the square has resources and is passed over once
// they run out or the unit cannot exploit there. The advance that follows then takes the unit out
// of the owner's exploiting figures.
int32_t GE::order_exploit(EngineUnit* unit, int32_t&, EventQueue&) {
  const UnitType* type = unit->m_type_info;
  if (!type || !type->can_exploit || !type->is_ground_level() || !unit->on_ground()) return ORDER_GO_ON;
  if (!valid_loc(unit->m_loc) || !m_map->has_flags()) return ORDER_GO_ON;
  return m_map->resource_amount(unit->m_loc) > 0 ? ORDER_LATER : ORDER_GO_ON;
}

int32_t GE::order_move_to(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  // An index from a re-sent order may point anywhere.
  if (order.m_index < 0) return ORDER_GO_ON;
  // Off-map waypoints are skipped for good, as the index is stored in the order: with two bad
  // entries before a good one it goes from 0 to 2.
  while (index_inside(order.m_index, order.m_locs.size()) &&
         !valid_loc(order.m_locs[static_cast<std::size_t>(order.m_index)]))
    ++order.m_index;
  if (!index_inside(order.m_index, order.m_locs.size())) return ORDER_GO_ON;

  // Held by value because the step may destroy the unit, and with it the queue that owns this
  // order.
  const MapLoc target = order.m_locs[static_cast<std::size_t>(order.m_index)];
  const int32_t id = unit->id();
  int32_t status = order_move_to_step(unit, target, out, sink);
  // The lookup catches a loss that the status does not tell of. Neither unit nor order may be
  // touched before this check.
  if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
  // Cargo always belongs to its host's owner.
  if (unit->m_my_host) QASSERT(unit->m_owner == unit->m_my_host->m_owner);
  if (status == ORDER_FINISHED) {
    // With three waypoints the index goes 0, 1, 2, and the order answers later after the first
    // two; only at 3 does finished reach the driver.
    ++order.m_index;
    // settle_queue does the same reset when the queue leaves a Move To, but between waypoints the
    // cursor stays put, so it has to be done here.
    unit->m_visited.clear();
    unit->m_stop_next_step = false;
    // One waypoint per execution: the next leg starts at the next one.
    if (index_inside(order.m_index, order.m_locs.size())) {
      // The driver reports only queue advances, and ORDER_LATER causes none, so the new index is
      // sent from here.
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*unit, unit->m_owner, sink);
      status = ORDER_LATER;
    }
  }
  return status;
}

// Reads the centre at m_index and never moves the index. The checks are needed because
// keep_order_progress copies the index and squares of a re-sent order unchecked.
int32_t GE::order_patrol_location_entry(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  if (!index_inside(order.m_index, order.m_locs.size())) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  const MapLoc centre = order.m_locs[static_cast<std::size_t>(order.m_index)];
  if (!valid_loc(centre)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  return order_patrol_location(unit, centre, out, sink);
}

int32_t GE::order_range_fire_entry(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  if (order.m_locs.empty()) return ORDER_GO_ON;
  // Unlike order_move_to, an off-map target is not skipped: it ends the whole order, including any
  // targets after it.
  if (!index_inside(order.m_index, order.m_locs.size()) ||
      !valid_loc(order.m_locs[static_cast<std::size_t>(order.m_index)])) {
    out = OUT_FIRE_NOTHING;
    return ORDER_GO_ON;
  }
  const MapLoc target = order.m_locs[static_cast<std::size_t>(order.m_index)];
  int32_t status = order_range_fire(unit, target, out, sink);
  if (status == ORDER_FINISHED) {
    // Each finished target moves the index by one. With two targets the first answers later and
    // the second finished, which lets the driver advance the queue.
    ++order.m_index;
    if (index_inside(order.m_index, order.m_locs.size())) {
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*unit, unit->m_owner, sink);
      status = ORDER_LATER;
    }
  }
  return status;
}

// Builds nothing itself: it holds the unit while the square lacks a road. An existing road ends
// the order and this call, whereas a unit that may not build lets the next order run at once.
int32_t GE::order_build_road_here(EngineUnit* unit, int32_t&, EventQueue&) {
  const UnitType* type = unit->m_type_info;
  if (!type || !type->builds_roads || !m_gsi->m_rules.m_def_ovl_road) return ORDER_GO_ON;
  if (!valid_loc(unit->m_loc) || !m_map->has_flags()) return ORDER_GO_ON;
  return m_map->has_road(unit->m_loc) ? ORDER_FINISHED : ORDER_LATER;
}

int32_t GE::order_place_clear_mine(EngineUnit* unit, int32_t& out, EventQueue&) {
  const UnitType* type = unit->m_type_info;
  bool allowed = type && !unit->m_my_host && m_gsi->m_rules.m_def_ovl_mine && valid_loc(unit->m_loc) &&
                 m_map->has_flags();
  if (allowed) {
    const bool mined = m_map->mine_at(unit->m_loc) != nullptr;
    // The ability needed depends on the square: clearing when a mine lies there, placing when none
    // does. stops_here picks the work time by the same choice.
    allowed = mined ? type->disables_mines : type->builds_mines;
  }
  if (!allowed) {
    out = OUT_NOT_ALLOWED;
    return ORDER_GO_ON;
  }
  return ORDER_LATER;
}

int32_t GE::order_move(EngineUnit* unit, MoveEngineOrder& order, int32_t& out, EventQueue& sink) {
  if (unit->m_landed) {
    const int32_t takeoff = order_takeoff(unit, out, sink);
    if (takeoff == ORDER_UNIT_GONE) return ORDER_UNIT_GONE;
    // A takeoff that does not finish gives up the move too, and out keeps what the takeoff
    // reported. After a finished one the step follows in the same execution and overwrites out.
    if (takeoff != ORDER_FINISHED) return ORDER_GO_ON;
  }
  out = move_step(unit, order.m_direction, order.m_force ? 1 : 0, sink);
  // Works from out alone, because the step may have destroyed the unit.
  return step_status(out);
}

// Turns a step's result into a queue status. A step with no moves left still counts as finished,
// so the order is spent and not retried, while a blocked one stays current. Results not listed
// pass the order over.
int32_t GE::step_status(int32_t out) {
  switch (out) {
    case OUT_DESTROYED:
      return ORDER_UNIT_GONE;
    case OUT_BLOCKED:
      return ORDER_BLOCKED;
    case 0:
    case OUT_NO_MOVES:
    case COMBAT_ATTACKER_LIVES:
      return ORDER_FINISHED;
    default:
      return ORDER_GO_ON;
  }
}
