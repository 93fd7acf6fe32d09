// Orders that walk a list of squares and do work on the way: sweeping mines,
// laying mines, building roads. The work itself is a separate order put in
// front of the walk, which the start of turn carries out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/unit_update_event.h"
#include "engine/ge.h"
#include "settings/unit_type.h"

namespace {

bool has_work_ability(const UnitType& type, int32_t kind) {
  switch (kind) {
    case ORDER_SWEEP_MINES:
      return type.disables_mines && type.scans_mines;
    case ORDER_LAY_MINES:
      return type.builds_mines;
    default:
      return type.builds_roads;
  }
}

int32_t work_kind_of(int32_t kind) { return kind == ORDER_BUILD_ROAD_PATH ? ORDER_BUILD_ROAD : ORDER_MINE; }

}  // namespace

int32_t GE::order_sweep_mines(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  return order_path_work(unit, order, ORDER_SWEEP_MINES, out, sink);
}

int32_t GE::order_lay_mines(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  return order_path_work(unit, order, ORDER_LAY_MINES, out, sink);
}

int32_t GE::order_build_road_path(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink) {
  return order_path_work(unit, order, ORDER_BUILD_ROAD_PATH, out, sink);
}

int32_t GE::order_path_work(EngineUnit* unit, PathEngineOrder& order, int32_t kind, int32_t& out, EventQueue& sink) {
  if (!unit || !unit->m_type_info || !has_work_ability(*unit->m_type_info, kind)) return ORDER_GO_ON;
  const int32_t work_kind = work_kind_of(kind);
  const bool sweep = kind == ORDER_SWEEP_MINES;
  const int32_t id = unit->id();

  if (unit->m_orders.remove_previous(work_kind)) {
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }

  // A mined square the sweeper cannot clear; it walks on from there.
  MapLoc uncleared = kNoLoc;
  auto mined_here = [&]() {
    return valid_loc(unit->m_loc) && unit->m_loc != uncleared && m_map->mine_at(unit->m_loc) != nullptr;
  };
  // True when the work order is current; the walk resumes once it is done and
  // taken out again. Work the square does not allow (no road time for its
  // terrain, a mine time without end) is passed over by the advance: the order
  // comes out again at once and the walk goes on, or it would be put in again
  // at every run and the unit would never move on.
  auto insert_work = [&]() {
    insert_order_at_cursor(unit, std::make_unique<ValueEngineOrder>(work_kind, 0));
    const EngineOrder* current = unit->m_orders.current();
    const bool working = current && current->m_kind == work_kind;
    if (!working) unit->m_orders.remove_previous(work_kind);
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
    return working;
  };
  // Putting work in front trims the squares passed so far from the list.
  auto count = [&]() { return static_cast<int32_t>(order.m_locs.size()); };

  // Every step either moves the unit along a planned path or ends the call;
  // the bound only guards against moves that cost nothing.
  const int32_t max_steps = 4 * (count() + 1) * (m_map->width() + m_map->height() + 1);
  for (int32_t steps = 0; steps < max_steps; ++steps) {
    if (sweep && mined_here()) {
      if (insert_work()) return ORDER_LATER;
      uncleared = unit->m_loc;
    }
    if (unit->m_moves <= 0) return ORDER_FINISHED;
    if (order.m_index < 0) order.m_index = 0;

    const int32_t start_index = order.m_index;
    MapLoc target = kNoLoc;
    while (order.m_index < count()) {
      const MapLoc loc = order.m_locs[static_cast<std::size_t>(order.m_index)];
      if (!valid_loc(loc)) {
        ++order.m_index;
        continue;
      }
      if (loc == unit->m_loc) {
        if (sweep) {
          ++order.m_index;
          continue;
        }
        const bool done = kind == ORDER_LAY_MINES ? m_map->mine_at(loc) != nullptr : m_map->has_road(loc);
        if (done) {
          ++order.m_index;
          continue;
        }
        if (insert_work()) return ORDER_LATER;
        ++order.m_index;
        continue;
      }
      target = loc;
      break;
    }
    if (!valid_loc(target)) return ORDER_GO_ON;
    if (order.m_index != start_index) {
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*unit, unit->m_owner, sink);
    }

    std::vector<MapLoc> path;
    int32_t cost = 0;
    if (!find_move_path(*unit, unit->m_loc, target, path, cost, false, false) || path.empty()) return ORDER_GO_ON;
    out = move_step(unit, direction_to(unit->m_loc, path.front()), 0, sink);
    if (find_unit(id) != unit) return ORDER_UNIT_GONE;
    if (out == 0 || out == COMBAT_ATTACKER_LIVES) continue;
    if (out == OUT_FUEL_WARNING) {
      const int32_t status = go_home_until_clear(unit, out, sink);
      return find_unit(id) != unit ? ORDER_UNIT_GONE : status;
    }
    if (out == OUT_BLOCKED) return ORDER_BLOCKED;
    return ORDER_LATER;
  }

  if (sweep && mined_here()) insert_work();
  return ORDER_LATER;
}
