// Orders that keep a unit moving relative to something else: following or
// escorting a unit, wandering round a square, and patrolling round a base.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Source/unit_update_event.h"
#include "engine/ge.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// A fuel warning sends an escort or a square patrol home only when this holds. A missing type
// counts as not ranged.
bool is_ranged(const EngineUnit& unit) { return unit.m_type_info && unit.m_type_info->range > 0; }

// OUT_BLOCKED is left out, so a wandering unit whose way is shut goes on to try its next square.
bool is_break_in(int32_t result) {
  return result == GE::OUT_ENEMY_SEEN || result == GE::OUT_ALREADY_ACTED || result == GE::OUT_NO_MOVES;
}

}  // namespace

// Lists the squares up to three steps from centre, without centre itself, in random order. The
// rings hold 8, 16 and 24 squares, so the list has at most 48 entries, and fewer where
// step_location refuses a step. An invalid centre gives an empty list.
std::vector<MapLoc> GE::neighbour_rings(MapLoc centre) {
  std::vector<std::pair<uint32_t, MapLoc>> keyed;
  if (!valid_loc(centre)) return {};
  for (int r = 1; r <= 3; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        // Keeps only the outline of the ring. For r = 2 the loops visit 25 offsets, and one like
        // (1, 1) is skipped because its larger step is 1; otherwise the inner ring would be listed
        // again.
        if (std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) != r) continue;
        MapLoc loc = centre;
        if (!step_location(loc, dx, dy)) continue;
        keyed.emplace_back(mt_random2(100), loc);
      }
    }
  }
  // Equal keys keep the order they were made in.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MapLoc> squares;
  squares.reserve(keyed.size());
  for (const auto& entry : keyed) squares.push_back(entry.second);
  return squares;
}

// Moves the unit toward the target's square shifted by dx and dy, worked out anew at each call
// because the target may have moved. A target that is missing, foreign or the unit itself gives
// ORDER_GO_ON.
int32_t GE::order_follow_unit(EngineUnit* unit, int32_t target_id, bool keep_position, int32_t dx, int32_t dy,
                              int32_t& out, EventQueue& sink) {
  if (!unit || !unit->m_type_info) return ORDER_GO_ON;
  const EngineUnit* target = find_unit(target_id);
  if (!target || target == unit || target->m_owner != unit->m_owner) return ORDER_GO_ON;
  MapLoc dest = target->m_loc;
  if (!valid_loc(dest) || !step_location(dest, dx, dy)) return ORDER_GO_ON;

  // Taken before the move, which may destroy the unit; afterwards find_unit(id) is compared with
  // the pointer before the unit is read again.
  const int32_t id = unit->id();
  int32_t status = order_move_to_step(unit, dest, out, sink);
  if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
  if (out == OUT_DESTROYED) return ORDER_UNIT_GONE;

  if (is_ranged(*unit) && !unit->m_my_host) {
    bool go_home = out == OUT_FUEL_WARNING;
    if (!go_home) {
      MapLoc base = kNoLoc;
      nearest_base(base, *unit, unit->m_loc, false, false);
      if (valid_loc(base)) {
        std::vector<MapLoc> path;
        int32_t cost = 0;
        // The unit turns back once the path home costs as much as it has left. With fuel 3 and
        // speed 10 that is 30, so a cost of 30 sends it home and 29 does not. Without a base or a
        // path go_home stays false.
        go_home = find_move_path(*unit, unit->m_loc, base, path, cost, false, false) &&
                  cost >= unit->m_fuel * unit->m_type_info->speed;
      }
    }
    if (go_home) {
      status = go_home_until_clear(unit, out, sink);
      if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
    }
  }

  // Keeping a position has no end, so even a unit on the wanted square gets ORDER_LATER.
  if (keep_position) return ORDER_LATER;
  if (status == ORDER_LATER && unit->m_loc == dest) return ORDER_FINISHED;
  return status;
}

// Works in two stages: a unit farther from the target than its moves heads straight for it, and a
// nearer one spends its moves wandering over the squares around it.
int32_t GE::order_escort(EngineUnit* unit, int32_t target_id, int32_t& out, EventQueue& sink) {
  out = 0;
  if (!unit || !unit->m_type_info) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  const EngineUnit* target = find_unit(target_id);
  if (!target || target == unit || target->m_owner != unit->m_owner || unit->m_type_info->speed <= 0 ||
      !valid_loc(target->m_loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (unit->m_moves <= 0) return ORDER_LATER;

  const int32_t id = unit->id();
  // Reaching home does not end the escort, so ORDER_FINISHED becomes ORDER_LATER and the order
  // stays for a later execution.
  auto go_home = [&]() {
    const int32_t status = order_go_home(unit, out, sink);
    if (find_unit(id) != unit) return ORDER_UNIT_GONE;
    return status == ORDER_FINISHED ? ORDER_LATER : status;
  };

  // With 5 moves, a target 6 away is approached, while one 5 away starts the wandering below.
  if (distance(unit->m_loc, target->m_loc) > unit->m_moves) {
    const int32_t result = move_along_path(unit, target->m_loc, false, sink);
    out = result;
    if (result == OUT_DESTROYED || find_unit(id) != unit) {
      out = OUT_DESTROYED;
      return ORDER_UNIT_GONE;
    }
    if (result == OUT_FUEL_WARNING && is_ranged(*unit)) return go_home();
    if (is_break_in(result)) return ORDER_LATER;
    if (result == OUT_BLOCKED) return ORDER_BLOCKED;
    // The path ends next to the target, never on it: a used-up path is a fault.
    QASSERT(result != 0);
    return ORDER_GO_ON;
  }

  // The target may move or die while the escort wanders: its square is taken once.
  const std::vector<MapLoc> squares = neighbour_rings(target->m_loc);
  for (const MapLoc loc : squares) {
    if (unit->m_moves <= 0) break;
    // Each leg starts with an empty visited list, so nothing noted on the way to the previous
    // square carries over.
    unit->m_visited.clear();
    const int32_t result = move_along_path(unit, loc, false, sink);
    if (result == OUT_DESTROYED || find_unit(id) != unit) {
      out = OUT_DESTROYED;
      return ORDER_UNIT_GONE;
    }
    if (result == OUT_FUEL_WARNING && is_ranged(*unit)) return go_home();
    if (is_break_in(result)) {
      out = result;
      return ORDER_LATER;
    }
  }
  // Moves left here mean that every listed square was tried, so the order has nothing more to do
  // now.
  return unit->m_moves <= 0 ? ORDER_LATER : ORDER_GO_ON;
}

// Wanders like the near stage of order_escort, but round a fixed square. It ends with ORDER_LATER
// even when moves are left, so the patrol has no finish of its own.
int32_t GE::order_patrol_location(EngineUnit* unit, MapLoc centre, int32_t& out, EventQueue& sink) {
  out = 0;
  if (!unit || !unit->m_type_info || unit->m_type_info->speed <= 0) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  const int32_t id = unit->id();
  const std::vector<MapLoc> squares = neighbour_rings(centre);
  for (const MapLoc loc : squares) {
    if (unit->m_moves <= 0) break;
    unit->m_visited.clear();
    const int32_t result = move_along_path(unit, loc, false, sink);
    if (result == OUT_DESTROYED || find_unit(id) != unit) {
      out = OUT_DESTROYED;
      return ORDER_UNIT_GONE;
    }
    if (result == OUT_FUEL_WARNING && is_ranged(*unit)) {
      unit->m_visited.clear();
      const int32_t status = order_go_home(unit, out, sink);
      if (find_unit(id) != unit) return ORDER_UNIT_GONE;
      return status == ORDER_FINISHED ? ORDER_LATER : status;
    }
    if (is_break_in(result)) {
      out = result;
      return ORDER_LATER;
    }
  }
  return ORDER_LATER;
}

// m_index names the next waypoint, and a value outside 0..count-1 means the unit is on its way
// back to the base. Waypoints are offsets from the base's present square, so the path shifts along
// with a base that moves.
int32_t GE::order_patrol_path(EngineUnit* unit, PatrolPathEngineOrder& order, int32_t& out, EventQueue& sink) {
  if (!unit || !unit->m_type_info) return ORDER_GO_ON;
  const EngineUnit* base = find_unit(order.m_base_id);
  if (!base || base->m_owner != unit->m_owner || order.m_offsets.empty() || !valid_loc(base->m_loc))
    return ORDER_GO_ON;

  const int32_t id = unit->id();
  const MapLoc home = base->m_loc;
  const int32_t start_index = order.m_index;
  const int32_t count = static_cast<int32_t>(order.m_offsets.size());
  auto home_until_clear = [&]() {
    const int32_t status = go_home_until_clear(unit, out, sink);
    if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
    return ORDER_LATER;
  };

  // Every round either raises m_index or ends the call; the bound is a backstop.
  for (int32_t rounds = 0; rounds <= count + 2; ++rounds) {
    unit->m_visited.clear();
    if (order.m_index < 0 || order.m_index >= count) {
      if (count == 1 && order.m_offsets[0] == PatrolPathEngineOrder::Offset{}) {
        out = OUT_NOT_HERE;
        return ORDER_GO_ON;
      }
      if (unit->m_loc == home) {
        // The path restarts only once something at home carries the unit. The update is sent here
        // because this branch returns before the common one at the end.
        if (unit->m_my_host) {
          order.m_index = 0;
          mark_dirty(UPDATE_ORDERS);
          emit_unit_update(*unit, unit->m_owner, sink);
          return ORDER_LATER;
        }
        return home_until_clear();
      }
      const int32_t status = order_move_to_step(unit, home, out, sink);
      if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
      if (status == ORDER_GO_ON) return ORDER_GO_ON;
      if (unit->m_moves <= 0) return ORDER_LATER;
      if (out == OUT_FUEL_WARNING) return home_until_clear();
      // Back home with movement left: the next round settles it there.
      // Anywhere else the walk home goes on at a later execution.
      if (unit->m_loc == home) continue;
      return ORDER_LATER;
    }

    const auto& offset = order.m_offsets[static_cast<std::size_t>(order.m_index)];
    MapLoc square = home;
    // Offsets are subtracted: (2, -1) means the square at (-2, +1) from home. A square off the
    // map, or the one the unit stands on, counts as done without a move.
    if (!step_location(square, -offset.dx, -offset.dy) || square == unit->m_loc) {
      ++order.m_index;
      continue;
    }
    const int32_t status = order_move_to_step(unit, square, out, sink);
    if (status == ORDER_UNIT_GONE || find_unit(id) != unit) return ORDER_UNIT_GONE;
    // ORDER_GO_ON also passes this test, so a waypoint the move gives up on is skipped. Other
    // statuses keep m_index, and the same waypoint is tried again next time.
    if (status != ORDER_FINISHED && status != ORDER_GO_ON) {
      if (out == OUT_DESTROYED) return ORDER_UNIT_GONE;
      if (out == OUT_FUEL_WARNING && home_until_clear() == ORDER_UNIT_GONE) return ORDER_UNIT_GONE;
      break;
    }
    ++order.m_index;
    if (unit->m_moves <= 0) break;
  }

  if (order.m_index != start_index) {
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }
  return ORDER_LATER;
}
