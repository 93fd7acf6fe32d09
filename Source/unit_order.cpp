/*
 * Creates, names, copies and compares unit orders. The kind number selects both the class an order
 * is built as and the text it is shown with, and both lookups accept numbers outside the known
 * range. Lists are copied by cloning entry by entry, and compared entry by entry through the
 * class-aware operator==.
 */
#include "Source/unit_order.h"

#include <cstring>
#include <typeinfo>

#include "Source/cargo_pairs.h"
#include "settings/texts.h"

namespace {

// The name of each kind is a message text; the ids are not in kind order.
constexpr int kKindTextIds[ORDER_KIND_COUNT] = {
    378, 379, 380, 381, 377, 383, 374, 382, 384, 370,  // 0..9
    371, 385, 372, 373, 365, 367, 376, 368, 369, 389,  // 10..19
    390, 391, 392, 388, 393, 394, 395, 396, 397, 386,  // 20..29
    387, 398, 399, 400, 401, 403, 402, 404, 405, 406,  // 30..39
    407, 408, 409, 413, 411, 412, 366, 364, 410, 414,  // 40..49
};
// Stands in for a kind outside the table.
constexpr int kNoOrdersText = 375;

}  // namespace

// The class built matches the kind table, so a reader may fill the members of that class. Kind 33
// maps to TARGET_PATH and gives a TargetPathOrder with target 0, index 0 and no waypoints.
std::unique_ptr<UnitOrder> make_order_of_kind(int kind) {
  switch (order_class_of_kind(kind)) {
    case OrderClass::NONE: return nullptr;
    case OrderClass::PLAIN: return make_blank_order<UnitOrder>(kind);
    case OrderClass::VALUE: return make_blank_order<ValueOrder>(kind);
    case OrderClass::MOVE: return make_blank_order<MoveOrder>(kind);
    case OrderClass::TARGET_UNIT: return make_blank_order<TargetUnitOrder>(kind);
    case OrderClass::OFFSET_TARGET: return make_blank_order<OffsetTargetOrder>(kind);
    case OrderClass::TARGET_PATH: return make_blank_order<TargetPathOrder>(kind);
    case OrderClass::CARGO: return make_blank_order<CargoOrder>(kind);
    case OrderClass::PATH: return make_blank_order<PathOrder>(kind);
    case OrderClass::PRODUCTION: return make_blank_order<ProductionOrder>(kind);
  }
  return nullptr;
}

CargoOrder::CargoOrder(int32_t kind, const std::deque<int32_t>& types,
                       const std::deque<int32_t>& counts, int32_t wait_turns)
    : UnitOrder(kind), m_wait_turns(wait_turns) {
  // Pairs beyond the shorter queue have no partner and are left out.
  std::size_t n = types.size() < counts.size() ? types.size() : counts.size();
  // Types {5, 7, 9} with counts {2, 1} give n = 2, so type 9 is dropped.
  for (std::size_t i = 0; i < n; ++i) add_pair(types[i], counts[i]);
}

void CargoOrder::add_pair(int32_t type, int32_t count) {
  cargo_add_pair(m_cargo_types, m_cargo_counts, type, count);
}

void CargoOrder::remove_pair(int32_t type) { cargo_remove_pair(m_cargo_types, m_cargo_counts, type); }

bool is_idle_order_kind(int kind) {
  return kind == ORDER_REST || kind == ORDER_PROD_EFF_TO || kind == ORDER_SKIP_TO_TURN ||
         kind == ORDER_SKIP_TURNS || kind == ORDER_ALERT;
}

// The range check must come before the table is indexed: kind 7 gives 382, while -1 and 50 give
// 375.
int order_kind_text_id(int kind) {
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return kNoOrdersText;
  return kKindTextIds[kind];
}

// Never returns null, which the copying overload needs for its strlen.
const char* order_kind_name(int kind) {
  const char* text = get_text(order_kind_text_id(kind));
  return text ? text : "";
}

// A null or zero-sized dest is left untouched. "No Orders" into 5 bytes becomes "No O" plus the
// terminator.
void order_kind_name(int kind, char* dest, std::size_t dest_size) {
  if (!dest || dest_size == 0) return;
  const char* name = order_kind_name(kind);
  std::size_t n = std::strlen(name);
  if (n >= dest_size) n = dest_size - 1;
  std::memcpy(dest, name, n);
  dest[n] = '\0';
}

// Null entries are kept, so every order stays at its index. Reserving first means emplace_back
// never has to grow the list while a fresh clone is still a raw pointer.
OrderList clone_orders(const OrderList& orders) {
  OrderList out;
  out.reserve(orders.size());
  for (const auto& o : orders) out.emplace_back(o ? o->clone() : nullptr);
  return out;
}

OrderList clone_orders(const std::vector<UnitOrder*>& orders) {
  OrderList out;
  out.reserve(orders.size());
  for (const UnitOrder* o : orders) out.emplace_back(o ? o->clone() : nullptr);
  return out;
}

namespace {

// An unchecked downcast: valid only once typeid has confirmed the object's class.
template <class T>
const T& as(const UnitOrder& o) {
  return static_cast<const T&>(o);
}

}  // namespace

// Compares exact classes, so a TargetUnitOrder never equals an OffsetTargetOrder with the same
// target. The kind is tested too because kinds share classes, as ORDER_MOVE_TO_UNIT and
// ORDER_ESCORT do. A new order class needs its own branch here.
bool operator==(const UnitOrder& a, const UnitOrder& b) {
  if (typeid(a) != typeid(b) || a.m_kind != b.m_kind) return false;
  if (typeid(a) == typeid(UnitOrder)) return true;
  if (typeid(a) == typeid(ValueOrder)) return as<ValueOrder>(a).m_value == as<ValueOrder>(b).m_value;
  if (typeid(a) == typeid(MoveOrder)) {
    const auto& x = as<MoveOrder>(a);
    const auto& y = as<MoveOrder>(b);
    return x.m_direction == y.m_direction && x.m_forced == y.m_forced;
  }
  if (typeid(a) == typeid(TargetUnitOrder))
    return as<TargetUnitOrder>(a).m_target_id == as<TargetUnitOrder>(b).m_target_id;
  if (typeid(a) == typeid(OffsetTargetOrder)) {
    const auto& x = as<OffsetTargetOrder>(a);
    const auto& y = as<OffsetTargetOrder>(b);
    return x.m_target_id == y.m_target_id && x.m_dx == y.m_dx && x.m_dy == y.m_dy;
  }
  // Progress counts: the same waypoints at a different index are unequal.
  if (typeid(a) == typeid(TargetPathOrder)) {
    const auto& x = as<TargetPathOrder>(a);
    const auto& y = as<TargetPathOrder>(b);
    return x.m_target_id == y.m_target_id && x.m_waypoints == y.m_waypoints &&
           x.m_waypoint_index == y.m_waypoint_index;
  }
  // The queues compare position by position, so the same pairs in another sequence are unequal.
  if (typeid(a) == typeid(CargoOrder)) {
    const auto& x = as<CargoOrder>(a);
    const auto& y = as<CargoOrder>(b);
    return x.m_cargo_types == y.m_cargo_types && x.m_cargo_counts == y.m_cargo_counts &&
           x.m_wait_turns == y.m_wait_turns;
  }
  if (typeid(a) == typeid(PathOrder)) {
    const auto& x = as<PathOrder>(a);
    const auto& y = as<PathOrder>(b);
    return x.m_path == y.m_path && x.m_path_index == y.m_path_index;
  }
  if (typeid(a) == typeid(ProductionOrder)) {
    const auto& x = as<ProductionOrder>(a);
    const auto& y = as<ProductionOrder>(b);
    return x.m_product == y.m_product && x.m_turns_left == y.m_turns_left &&
           x.m_start_turn == y.m_start_turn && x.m_remaining == y.m_remaining &&
           x.m_count == y.m_count;
  }
  // Without a branch, even an order and its own clone compare unequal.
  return false;  // a class this comparison does not know
}

// Two nulls are equal; one null is not equal to an order.
bool same_order(const UnitOrder* a, const UnitOrder* b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

// Sequence matters, and the size check keeps b[i] within range.
bool same_orders(const OrderList& a, const OrderList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_order(a[i].get(), b[i].get())) return false;
  return true;
}
