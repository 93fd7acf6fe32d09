#include "engine/engine_order.h"

#include <algorithm>
#include <cstdint>

#include "settings/util.h"

namespace {

// The remaining count a player sees: how many are still to make, unlimited
// staying unlimited.
int32_t remaining_of(int32_t count, int32_t made) {
  if (count == INT_MAX) return INT_MAX;
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(count) - made, INT32_MIN, INT32_MAX));
}

// The inverse for a Building order that comes back from a player: the made
// count is what the number to make and the remaining count imply; a remaining
// count outside 0..count (or an unlimited order) means none made yet.
int32_t made_of(int32_t count, int32_t remaining) {
  if (count == INT_MAX || remaining < 0 || remaining > count) return 0;
  return count - remaining;
}

std::unique_ptr<EngineOrder> no_order() { return nullptr; }

}  // namespace

bool is_path_order_kind(int32_t kind) {
  switch (kind) {
    case ORDER_MOVE_TO:
    case ORDER_SWEEP_MINES:
    case ORDER_PATROL_LOCATION:
    case ORDER_BUILD_ROAD_PATH:
    case ORDER_LAY_MINES:
    case ORDER_RANGE_FIRE:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<EngineOrder> make_engine_order(const UnitOrder& order) {
  const int32_t kind = order.m_kind;
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return no_order();
  if (kind <= ORDER_SUPPLY_DRAIN) return std::make_unique<EngineOrder>(kind);

  // Orders arrive from players; one whose class does not fit its kind is refused
  // rather than read as the class the kind promises.
  switch (kind) {
    case ORDER_PRODUCING: {
      auto* p = dynamic_cast<const ProductionOrder*>(&order);
      if (!p) return no_order();
      // The time is worked out at the next start of turn; a new run has made none.
      return std::make_unique<ProductionEngineOrder>(kind, p->m_product, INT_MAX, 0, p->m_count, 0);
    }
    case ORDER_BUILDING: {
      auto* p = dynamic_cast<const ProductionOrder*>(&order);
      if (!p) return no_order();
      // The player's form carries (remaining, count); the engine keeps (count,
      // made), so made is count - remaining, the inverse of make_model_order.
      return std::make_unique<ProductionEngineOrder>(kind, p->m_product, p->m_turns_left, p->m_start_turn,
                                                     p->m_count, made_of(p->m_count, p->m_remaining));
    }
    case ORDER_PATROL_PATH: {
      auto* p = dynamic_cast<const TargetPathOrder*>(&order);
      if (!p) return no_order();
      std::vector<PatrolPathEngineOrder::Offset> offsets;
      offsets.reserve(p->m_waypoints.size());
      for (const Waypoint& w : p->m_waypoints) offsets.push_back({w.dx, w.dy});
      return std::make_unique<PatrolPathEngineOrder>(kind, p->m_target_id, std::move(offsets),
                                                     p->m_waypoint_index);
    }
    case ORDER_LOAD:
    case ORDER_UNLOAD: {
      auto* p = dynamic_cast<const CargoOrder*>(&order);
      if (!p) return no_order();
      auto e = std::make_unique<CargoEngineOrder>(kind, p->m_wait_turns);
      const std::size_t n = std::min(p->m_cargo_types.size(), p->m_cargo_counts.size());
      for (std::size_t i = 0; i < n; ++i) e->add_pair(p->m_cargo_types[i], p->m_cargo_counts[i]);
      return e;
    }
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT: {
      auto* p = dynamic_cast<const TargetUnitOrder*>(&order);
      if (!p) return no_order();
      return std::make_unique<UnitTargetEngineOrder>(kind, p->m_target_id);
    }
    case ORDER_MAINTAIN_POS: {
      auto* p = dynamic_cast<const OffsetTargetOrder*>(&order);
      if (!p) return no_order();
      return std::make_unique<MaintainPosEngineOrder>(kind, p->m_target_id, p->m_dx, p->m_dy);
    }
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_ALERT: {
      auto* p = dynamic_cast<const ValueOrder*>(&order);
      if (!p) return no_order();
      return std::make_unique<ValueEngineOrder>(kind, p->m_value);
    }
    case ORDER_BUILD_ROAD:
    case ORDER_MINE: {
      if (!dynamic_cast<const ValueOrder*>(&order)) return no_order();
      // The work time is set when the order becomes current.
      return std::make_unique<ValueEngineOrder>(kind, 0);
    }
    case ORDER_MOVE: {
      auto* p = dynamic_cast<const MoveOrder*>(&order);
      if (!p) return no_order();
      return std::make_unique<MoveEngineOrder>(kind, p->m_direction, p->m_forced);
    }
    default:
      break;
  }
  if (is_path_order_kind(kind)) {
    auto* p = dynamic_cast<const PathOrder*>(&order);
    if (!p) return no_order();
    return std::make_unique<PathEngineOrder>(kind, p->m_path, p->m_path_index);
  }
  return std::make_unique<EngineOrder>(kind);
}

namespace {

std::unique_ptr<UnitOrder> model_order_of(const EngineOrder& order) {
  const int32_t kind = order.m_kind;
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return nullptr;
  if (kind <= ORDER_SUPPLY_DRAIN) return std::make_unique<UnitOrder>(kind);

  switch (kind) {
    case ORDER_PRODUCING:
    case ORDER_BUILDING: {
      auto* p = dynamic_cast<const ProductionEngineOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<ProductionOrder>(kind, p->m_unit_type, p->m_start_turn, p->m_turns_left,
                                               remaining_of(p->m_count, p->m_made), p->m_count);
    }
    case ORDER_PATROL_PATH: {
      auto* p = dynamic_cast<const PatrolPathEngineOrder*>(&order);
      if (!p) return nullptr;
      std::vector<Waypoint> waypoints;
      waypoints.reserve(p->m_offsets.size());
      for (const auto& o : p->m_offsets) waypoints.push_back({o.dx, o.dy});
      return std::make_unique<TargetPathOrder>(kind, p->m_base_id, p->m_index, waypoints);
    }
    case ORDER_LOAD:
    case ORDER_UNLOAD: {
      auto* p = dynamic_cast<const CargoEngineOrder*>(&order);
      if (!p) return nullptr;
      // The lists as they stand, not through the player's add_pair, which would
      // merge repeated types.
      auto m = std::make_unique<CargoOrder>(kind, p->m_turn_limit);
      m->m_cargo_types = p->m_unit_types;
      m->m_cargo_counts = p->m_counts;
      return m;
    }
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT: {
      auto* p = dynamic_cast<const UnitTargetEngineOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<TargetUnitOrder>(kind, p->m_target_id);
    }
    case ORDER_MAINTAIN_POS: {
      auto* p = dynamic_cast<const MaintainPosEngineOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<OffsetTargetOrder>(kind, p->m_target_id, p->m_dx, p->m_dy);
    }
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_BUILD_ROAD:
    case ORDER_MINE:
    case ORDER_ALERT: {
      auto* p = dynamic_cast<const ValueEngineOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<ValueOrder>(kind, p->m_value);
    }
    case ORDER_MOVE: {
      auto* p = dynamic_cast<const MoveEngineOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<MoveOrder>(kind, p->m_direction, p->m_force);
    }
    default:
      break;
  }
  if (is_path_order_kind(kind)) {
    auto* p = dynamic_cast<const PathEngineOrder*>(&order);
    if (!p) return nullptr;
    return std::make_unique<PathOrder>(kind, p->m_locs, p->m_index);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<UnitOrder> make_model_order(const EngineOrder& order) {
  auto m = model_order_of(order);
  // The engine makes its orders itself: a kind it does not know, or an order of
  // the wrong class, is a fault of its own.
  if (!m && assert_switch_on()) show_assertion("0", __FILE__, __LINE__);
  return m;
}

EngineOrder* OrderQueue::current() const {
  if (m_cursor < 0 || m_cursor >= size()) return nullptr;
  return m_list[static_cast<std::size_t>(m_cursor)].get();
}

void OrderQueue::advance() {
  if (m_list.empty()) return;
  const EngineOrder* cur = current();
  if (m_cursor < 0 || (cur && cur->m_kind == ORDER_REPEAT))
    m_cursor = 0;
  else
    ++m_cursor;
}

void OrderQueue::clear() {
  m_list.clear();
  m_cursor = -1;
}

bool OrderQueue::remove_previous(int32_t kind) {
  // A cursor more than one past the end has no order just before it.
  if (m_cursor <= 0 || m_cursor > size()) return false;
  auto it = m_list.begin() + (m_cursor - 1);
  if (!*it || (*it)->m_kind != kind) return false;
  m_list.erase(it);
  --m_cursor;
  return true;
}

int32_t OrderQueue::insert_at_cursor(std::unique_ptr<EngineOrder> order) {
  if (!order) return m_cursor;
  if (EngineOrder* cur = current(); cur && is_path_order_kind(cur->m_kind)) {
    if (auto* path = dynamic_cast<PathEngineOrder*>(cur)) {
      const std::size_t passed =
          std::min(static_cast<std::size_t>(std::max(path->m_index, 0)), path->m_locs.size());
      path->m_locs.erase(path->m_locs.begin(), path->m_locs.begin() + static_cast<std::ptrdiff_t>(passed));
      path->m_index = 0;
    }
  }
  if (m_cursor < 0) {
    m_list.push_front(std::move(order));
    advance();
  } else if (m_cursor >= size()) {
    // Past the end there is nothing to interrupt: the new order goes last and is current.
    m_list.push_back(std::move(order));
    m_cursor = size() - 1;
  } else {
    m_list.insert(m_list.begin() + m_cursor, std::move(order));
  }
  return m_cursor;
}
