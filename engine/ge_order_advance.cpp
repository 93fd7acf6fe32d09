// Moving a unit's order queue on to the next order it can carry out now: orders
// with nothing to do are passed over, Repeat Orders wraps the queue, orders
// that need it are set up as they become current, and the owner's drain figures
// follow whether a producer is busy and whether a unit exploits. With it the
// small queue operations of the same callers.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Source/unit_order.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"

namespace {

// What the drain figures know of a unit: busy (a producer is idle without a
// current order or with an idle kind) and exploiting.
struct DrainState {
  bool busy = false;
  bool exploiting = false;
};

DrainState drain_state_of(const EngineOrder* order) {
  DrainState s;
  s.busy = order && !is_idle_order_kind(order->m_kind);
  s.exploiting = order && order->m_kind == ORDER_EXPLOIT;
  return s;
}

// The order a Producing order compares with: its kind and, for Producing, the type.
struct PreviousOrder {
  int32_t kind = -1;
  BasicId type;
};

PreviousOrder previous_of(const EngineOrder* order) {
  PreviousOrder p;
  if (!order) return p;
  p.kind = order->m_kind;
  if (const auto* prod = dynamic_cast<const ProductionEngineOrder*>(order); prod && p.kind == ORDER_PRODUCING)
    p.type = prod->m_unit_type;
  return p;
}

bool is_previous_kind(int32_t kind) {
  return kind == ORDER_PROD_EFF_TO || kind == ORDER_SKIP_TO_TURN || kind == ORDER_SKIP_TURNS;
}

// The owner's drain figures, or null for a unit without a valid owner.
DrainCalculator* owner_drain(GE& ge, const EngineUnit& unit) {
  if (!ge.valid_player(unit.m_owner)) return nullptr;
  const auto owner = static_cast<std::size_t>(unit.m_owner);
  return owner < ge.m_dcalc.size() ? ge.m_dcalc[owner].get() : nullptr;
}

// Counts the change from one state to the other in the owner's figures.
void book_drain_change(GE& ge, const EngineUnit& unit, DrainState before, DrainState after) {
  DrainCalculator* calc = owner_drain(ge, unit);
  const UnitType* type = unit.m_type_info;
  if (!calc || !type) return;
  if (type->is_producer && before.busy != after.busy) {
    if (after.busy)
      calc->start_producing(unit.m_type);
    else
      calc->stop_producing(unit.m_type);
  }
  if (type->can_exploit && before.exploiting != after.exploiting) {
    if (after.exploiting)
      calc->start_exploiting(unit.m_type);
    else
      calc->stop_exploiting(unit.m_type);
  }
}

// The terrain category of the unit's square; null off the map.
const TerrainCategory* square_category(const GE& ge, const EngineUnit& unit) {
  if (!ge.valid_loc(unit.m_loc)) return nullptr;
  return ge.m_terr_db.category_of_terrain(ge.m_map->terrain_at(unit.m_loc));
}

int32_t seat_handicap(const GE& ge, int32_t owner) {
  const PlayerConfig* seat = ge.valid_player(owner) ? ge.seat(owner) : nullptr;
  return seat ? seat->m_prod_handicap : 100;
}

bool on_class_level(const UnitType& type, const EngineUnit& unit) {
  if (type.is_orbital()) return unit.in_orbit();
  if (type.is_sub_level()) return unit.is_sub_level();
  if (type.is_ground_level() || type.is_air()) return unit.on_ground() || unit.is_overflight();
  return false;
}

// Whether the queue stops at this order, setting it up when it does.
bool stops_here(GE& ge, EngineUnit& unit, EngineOrder& order, const PreviousOrder& previous) {
  const UnitType* type = unit.m_type_info;
  const bool carried = unit.m_my_host != nullptr;
  const int32_t kind = order.m_kind;
  switch (kind) {
    case ORDER_LAUNCH:
      return !unit.in_orbit();
    case ORDER_REENTER:
      return unit.m_level == LEVEL_ORBITAL;
    case ORDER_LAND:
      return type && (type->is_orbital() || type->is_air()) && !unit.m_landed;
    case ORDER_TAKEOFF:
      return type && type->is_air() && !unit.is_overflight() && (unit.m_landed || carried);
    case ORDER_EXPLORE:
      return type && type->speed > 0 && on_class_level(*type, unit);
    case ORDER_GO_HOME:
      return !carried;
    case ORDER_PRODUCING: {
      auto* prod = dynamic_cast<ProductionEngineOrder*>(&order);
      if (!prod || carried || !ge.may_make_type(unit.m_owner, prod->m_unit_type)) return false;
      const bool continues = previous.kind == ORDER_PRODUCING && previous.type == prod->m_unit_type;
      prod->m_start_turn = ge.m_turn;
      prod->m_turns_left = ge.production_turns(unit, prod->m_unit_type, !continues);
      prod->m_made = 0;
      return true;
    }
    case ORDER_BUILDING: {
      auto* build = dynamic_cast<BuildingEngineOrder*>(&order);
      if (!build || !type || carried || build->m_unit_type.IsNone()) return false;
      if (!ge.may_make_type(unit.m_owner, build->m_unit_type)) return false;
      const auto entry = std::find_if(type->construction.begin(), type->construction.end(),
                                      [&](const TypeValue& e) { return e.type == build->m_unit_type; });
      if (entry == type->construction.end()) return false;
      const UnitType* built = ge.m_unit_db.find_type(build->m_unit_type);
      const TerrainCategory* category = square_category(ge, unit);
      if (!built || !category || !built->can_enter(category->id)) return false;
      const int64_t turns = int64_t{entry->value} * seat_handicap(ge, unit.m_owner) / 100;
      build->m_count = 1;
      build->m_made = 0;
      build->m_start_turn = ge.m_turn;
      build->m_turns_left = static_cast<int32_t>(std::clamp<int64_t>(turns, 1, INT32_MAX));
      return true;
    }
    case ORDER_MOVE_TO: {
      auto* path = dynamic_cast<PathEngineOrder*>(&order);
      if (!path) return false;
      std::size_t index = 0;
      while (index < path->m_locs.size() && path->m_locs[index] == unit.m_loc) ++index;
      if (index >= path->m_locs.size()) return false;
      path->m_index = static_cast<int32_t>(index);
      return true;
    }
    case ORDER_PATROL_LOCATION:
    case ORDER_RANGE_FIRE: {
      auto* path = dynamic_cast<PathEngineOrder*>(&order);
      if (!path || path->m_locs.empty()) return false;
      path->m_index = 0;
      return true;
    }
    case ORDER_PROD_EFF_TO: {
      const auto* value = dynamic_cast<const ValueEngineOrder*>(&order);
      return value && type && type->is_producer && unit.m_prod_eff < value->m_value;
    }
    case ORDER_SKIP_TO_TURN: {
      const auto* value = dynamic_cast<const ValueEngineOrder*>(&order);
      return value && ge.m_turn < value->m_value;
    }
    case ORDER_SKIP_TURNS: {
      const auto* value = dynamic_cast<const ValueEngineOrder*>(&order);
      return value && value->m_value > 0;
    }
    case ORDER_BUILD_ROAD: {
      auto* value = dynamic_cast<ValueEngineOrder*>(&order);
      const TerrainCategory* category = square_category(ge, unit);
      if (!value || !type || !type->builds_roads || !category) return false;
      for (const TerrainValue& e : type->road_times)
        if (static_cast<uint16_t>(e.terrain) == category->id) {
          value->m_value = e.value;
          return true;
        }
      return false;
    }
    case ORDER_MINE: {
      auto* value = dynamic_cast<ValueEngineOrder*>(&order);
      if (!value || !type || !ge.valid_loc(unit.m_loc)) return false;
      const bool mined = ge.m_map->has_flags() && ge.m_map->mine_at(unit.m_loc) != nullptr;
      if (mined ? !type->disables_mines : !type->builds_mines) return false;
      const int32_t time = mined ? type->mine_disable_time : type->mine_build_time;
      if (time == INT_MAX) return false;
      value->m_value = time;
      return true;
    }
    default:
      // Every other kind (4 to 15, 19 to 28, 32, 33, 35, 36, 38 to 42, 48, 49)
      // has its work checked when it runs; a kind outside the range is not an order.
      return kind >= 0 && kind < ORDER_KIND_COUNT;
  }
}

// Moves the queue's cursor to the order it stops at, the queue emptied when
// there is none. With start -1 the queue moves on from its cursor; with start
// 0 or more the order at that index is the first one looked at.
void walk_to_stop(GE& ge, EngineUnit& unit, OrderQueue& queue, int32_t start, PreviousOrder previous) {
  bool repeat_met = false;
  bool first_step = start >= 0;
  for (;;) {
    if (first_step) {
      queue.m_cursor = start;
      first_step = false;
    } else {
      queue.advance();
    }
    EngineOrder* order = queue.current();
    if (!order) {
      queue.clear();
      return;
    }
    if (order->m_kind == ORDER_REPEAT) {
      // The first one wraps the queue on the next advance; a second one in
      // the same advance means nothing in the loop can be carried out.
      if (repeat_met) {
        queue.clear();
        return;
      }
      repeat_met = true;
      continue;
    }
    if (stops_here(ge, unit, *order, previous)) return;
    if (is_previous_kind(order->m_kind)) previous = previous_of(order);
  }
}

// The advance proper, on the unit's own queue. The drain figures are counted
// from the order that was current on entry.
bool settle_queue(GE& ge, EngineUnit& unit, int32_t start) {
  unit.m_visited.clear();
  OrderQueue& queue = unit.m_orders;
  if (queue.empty()) {
    if (start >= 0) queue.m_cursor = -1;
    return false;
  }
  const EngineOrder* before = queue.current();
  const DrainState state_before = drain_state_of(before);
  const PreviousOrder previous = previous_of(before);
  if (before && before->m_kind == ORDER_MOVE_TO) {
    unit.m_visited.clear();
    unit.m_stop_next_step = false;
  }
  walk_to_stop(ge, unit, queue, start, previous);
  book_drain_change(ge, unit, state_before, drain_state_of(queue.current()));
  return true;
}

}  // namespace

bool GE::advance_orders(EngineUnit* unit) {
  if (!unit) return false;
  return settle_queue(*this, *unit, -1);
}

bool GE::could_take_orders(EngineUnit& unit, const OrderList& orders, int32_t start) {
  // An index outside the list names no order to judge; such a command only
  // empties the queue.
  if (start < -1 || start >= static_cast<int32_t>(orders.size())) return true;
  // The same walk as setting the orders, on copies: the unit and its queue
  // stay as they are.
  OrderQueue trial;
  for (const auto& o : orders)
    if (std::unique_ptr<EngineOrder> e = o ? make_engine_order(*o) : nullptr) trial.append(std::move(e));
  if (trial.empty()) return true;
  walk_to_stop(*this, unit, trial, start, PreviousOrder{});
  return trial.current() != nullptr;
}

void GE::set_order_cursor(EngineUnit* unit, int32_t index) {
  if (!unit) return;
  if (index < 0) {
    const DrainState before = drain_state_of(unit->m_orders.current());
    unit->m_orders.m_cursor = -1;
    book_drain_change(*this, *unit, before, DrainState{});
    return;
  }
  settle_queue(*this, *unit, index);
}

int32_t GE::insert_order_at_cursor(EngineUnit* unit, std::unique_ptr<EngineOrder> order) {
  // The interrupted order may have been idle or busy: count the change it makes.
  const DrainState before = drain_state_of(unit->m_orders.current());
  const int32_t cursor = unit->m_orders.insert_at_cursor(std::move(order));
  book_drain_change(*this, *unit, before, drain_state_of(unit->m_orders.current()));
  set_order_cursor(unit, cursor);
  return unit->m_orders.m_cursor;
}

void GE::clear_orders(EngineUnit* unit) {
  if (!unit) return;
  book_drain_change(*this, *unit, drain_state_of(unit->m_orders.current()), DrainState{});
  unit->m_orders.clear();
}

void GE::keep_order_progress(EngineUnit* unit, EngineOrder& current, const EngineOrder& new_order) {
  const int32_t kind = current.m_kind;
  if (kind != new_order.m_kind) return;
  switch (kind) {
    case ORDER_PRODUCING: {
      auto* cur = dynamic_cast<ProductionEngineOrder*>(&current);
      const auto* next = dynamic_cast<const ProductionEngineOrder*>(&new_order);
      if (!cur || !next) return;
      if (cur->m_unit_type == next->m_unit_type) {
        cur->m_count = next->m_count;
        return;
      }
      cur->m_unit_type = next->m_unit_type;
      cur->m_count = next->m_count;
      cur->m_made = 0;
      cur->m_turns_left = unit ? production_turns(*unit, cur->m_unit_type, true) : INT_MAX;
      cur->m_start_turn = m_turn;
      return;
    }
    case ORDER_MOVE_TO:
    case ORDER_SWEEP_MINES:
    case ORDER_PATROL_LOCATION:
    case ORDER_BUILD_ROAD_PATH:
    case ORDER_LAY_MINES:
    case ORDER_RANGE_FIRE: {
      auto* cur = dynamic_cast<PathEngineOrder*>(&current);
      const auto* next = dynamic_cast<const PathEngineOrder*>(&new_order);
      if (!cur || !next) return;
      cur->m_locs = next->m_locs;
      cur->m_index = next->m_index;
      return;
    }
    case ORDER_PATROL_PATH: {
      auto* cur = dynamic_cast<PatrolPathEngineOrder*>(&current);
      const auto* next = dynamic_cast<const PatrolPathEngineOrder*>(&new_order);
      if (!cur || !next) return;
      cur->m_base_id = next->m_base_id;
      cur->m_offsets = next->m_offsets;
      cur->m_index = next->m_index;
      return;
    }
    case ORDER_LOAD:
    case ORDER_UNLOAD: {
      auto* cur = dynamic_cast<CargoEngineOrder*>(&current);
      const auto* next = dynamic_cast<const CargoEngineOrder*>(&new_order);
      if (!cur || !next) return;
      cur->m_unit_types = next->m_unit_types;
      cur->m_counts = next->m_counts;
      cur->m_turn_limit = next->m_turn_limit;
      return;
    }
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT: {
      auto* cur = dynamic_cast<UnitTargetEngineOrder*>(&current);
      const auto* next = dynamic_cast<const UnitTargetEngineOrder*>(&new_order);
      if (cur && next) cur->m_target_id = next->m_target_id;
      return;
    }
    case ORDER_MAINTAIN_POS: {
      auto* cur = dynamic_cast<MaintainPosEngineOrder*>(&current);
      const auto* next = dynamic_cast<const MaintainPosEngineOrder*>(&new_order);
      if (!cur || !next) return;
      cur->m_target_id = next->m_target_id;
      cur->m_dx = next->m_dx;
      cur->m_dy = next->m_dy;
      return;
    }
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_ALERT: {
      auto* cur = dynamic_cast<ValueEngineOrder*>(&current);
      const auto* next = dynamic_cast<const ValueEngineOrder*>(&new_order);
      if (cur && next) cur->m_value = next->m_value;
      return;
    }
    case ORDER_MOVE: {
      auto* cur = dynamic_cast<MoveEngineOrder*>(&current);
      const auto* next = dynamic_cast<const MoveEngineOrder*>(&new_order);
      if (!cur || !next) return;
      cur->m_direction = next->m_direction;
      cur->m_force = next->m_force;
      return;
    }
    default:
      // Kinds below 29 carry nothing; Building keeps its progress; the work
      // time of Build A Road and Place/Clear a Mine is the engine's own (a
      // player's order brings 0, which would finish the work at once).
      return;
  }
}

bool GE::may_make_type(int32_t owner, BasicId type) const {
  if (!valid_player(owner)) return false;
  const PlayerConfig* config = seat(owner);
  if (!config) return false;
  return !type.IsIn(config->m_excluded_types);
}

int32_t GE::production_turns(const EngineUnit& producer, BasicId type, bool first_of_run) const {
  const int32_t owner = producer.m_owner;
  if (!valid_player(owner) || static_cast<std::size_t>(owner) >= m_dcalc.size()) return -1;
  const DrainCalculator* calc = m_dcalc[static_cast<std::size_t>(owner)].get();
  const PlayerConfig* config = seat(owner);
  if (!calc || !config) return -1;
  int32_t relation = SPECIALTY_NONE;
  if (!producer.m_specialty.IsNone()) relation = producer.m_specialty == type ? SPECIALTY_WANTED : SPECIALTY_OTHER;
  const bool first = first_of_run || !m_gsi->m_rules.m_def_prod_cont;
  return calc->production_turns(type, producer.m_type, first, producer.m_prod_eff, relation,
                                config->m_prod_handicap);
}
