// One entry of a unit's order queue, an order point's commands, a set-orders
// command or a unit-orders event. Every hand-over between owners clones.
#pragma once
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "Source/inline_list.h"
#include "Source/map_loc.h"
#include "settings/basic_id.h"

enum OrderKind : int32_t {
  ORDER_LAUNCH = 0,
  ORDER_REENTER = 1,
  ORDER_LAND = 2,
  ORDER_TAKEOFF = 3,
  ORDER_SENTRY = 4,
  ORDER_SLEEP = 5,
  ORDER_REST_FULL = 6,
  ORDER_REST = 7,
  ORDER_UNLOAD_ALL = 8,
  ORDER_LOAD_ALL = 9,
  ORDER_LOAD_ALL_ND = 10,
  ORDER_UNLOAD_TILL_EMPTY = 11,
  ORDER_LOAD_TILL_FULL = 12,
  ORDER_LOAD_TILL_FULL_ND = 13,
  ORDER_DIG_IN = 14,
  ORDER_DESTROY_ROAD = 15,
  ORDER_REPEAT = 16,
  ORDER_EXPLORE = 17,
  ORDER_GO_HOME = 18,
  ORDER_DROP = 19,
  ORDER_PICKUP = 20,
  ORDER_CHANGE = 21,
  ORDER_DETONATE = 22,
  ORDER_REPAIR_HOST = 23,
  ORDER_DIVE = 24,
  ORDER_RISE = 25,
  ORDER_EXPLOIT = 26,
  ORDER_SUPPLY_PRODUCER = 27,
  ORDER_SUPPLY_DRAIN = 28,
  ORDER_PRODUCING = 29,
  ORDER_BUILDING = 30,
  ORDER_MOVE_TO = 31,
  ORDER_SWEEP_MINES = 32,
  ORDER_PATROL_PATH = 33,
  ORDER_PATROL_LOCATION = 34,
  ORDER_BUILD_ROAD_PATH = 35,
  ORDER_LAY_MINES = 36,
  ORDER_RANGE_FIRE = 37,
  ORDER_LOAD = 38,
  ORDER_UNLOAD = 39,
  ORDER_MOVE_TO_UNIT = 40,
  ORDER_ESCORT = 41,
  ORDER_MAINTAIN_POS = 42,
  ORDER_PROD_EFF_TO = 43,
  ORDER_SKIP_TO_TURN = 44,
  ORDER_SKIP_TURNS = 45,
  ORDER_BUILD_ROAD = 46,
  ORDER_MINE = 47,
  ORDER_MOVE = 48,
  ORDER_ALERT = 49,
};

inline constexpr int32_t ORDER_KIND_COUNT = 50;

// Which class carries each kind; NONE for a kind outside 0..49.
enum class OrderClass {
  NONE,
  PLAIN,          // UnitOrder
  VALUE,          // ValueOrder
  MOVE,           // MoveOrder
  TARGET_UNIT,    // TargetUnitOrder
  OFFSET_TARGET,  // OffsetTargetOrder
  TARGET_PATH,    // TargetPathOrder
  CARGO,          // CargoOrder
  PATH,           // PathOrder
  PRODUCTION,     // ProductionOrder
};
namespace order_detail {
constexpr OrderClass class_by_kind(int kind) {
  if (kind <= ORDER_SUPPLY_DRAIN) return OrderClass::PLAIN;
  switch (kind) {
    case ORDER_PRODUCING:
    case ORDER_BUILDING:
      return OrderClass::PRODUCTION;
    case ORDER_PATROL_PATH:
      return OrderClass::TARGET_PATH;
    case ORDER_LOAD:
    case ORDER_UNLOAD:
      return OrderClass::CARGO;
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
      return OrderClass::TARGET_UNIT;
    case ORDER_MAINTAIN_POS:
      return OrderClass::OFFSET_TARGET;
    case ORDER_MOVE:
      return OrderClass::MOVE;
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_BUILD_ROAD:
    case ORDER_MINE:
    case ORDER_ALERT:
      return OrderClass::VALUE;
    default:  // 31, 32, 34..37
      return OrderClass::PATH;
  }
}
// Looked up for every order a packet carries, so a table.
inline constexpr auto kClassOfKind = [] {
  std::array<OrderClass, ORDER_KIND_COUNT> table{};
  for (int kind = 0; kind < ORDER_KIND_COUNT; ++kind) table[kind] = class_by_kind(kind);
  return table;
}();
}  // namespace order_detail

inline OrderClass order_class_of_kind(int kind) {
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return OrderClass::NONE;
  return order_detail::kClassOfKind[kind];
}

class UnitOrder {
 public:
  explicit UnitOrder(int32_t kind) : m_kind(kind) {}
  virtual ~UnitOrder() = default;
  virtual UnitOrder* clone() const { return new UnitOrder(*this); }
  // True when the object carries the members of class c: its own class or one
  // it derives from (what a dynamic_cast to that class would allow).
  virtual bool has_members_of(OrderClass c) const { return c == OrderClass::PLAIN; }

  int32_t m_kind;

 protected:
  UnitOrder(const UnitOrder&) = default;
  UnitOrder& operator=(const UnitOrder&) = default;
};

// Most queues hold one or two orders, so those are kept inside the list itself:
// a snapshot of thousands of units then needs no heap block for their queues.
// Moves never throw (so lists of records holding one are moved, not copied,
// when they grow) and copies are made only by clone_orders.
class OrderList : public boost::container::small_vector<std::unique_ptr<UnitOrder>, 2> {
  using Base = boost::container::small_vector<std::unique_ptr<UnitOrder>, 2>;

 public:
  using Base::Base;
  OrderList() = default;
  OrderList(OrderList&&) noexcept = default;
  OrderList& operator=(OrderList&&) noexcept = default;
  OrderList(const OrderList&) = delete;
  OrderList& operator=(const OrderList&) = delete;
  ~OrderList() = default;
};

class ValueOrder : public UnitOrder {
 public:
  ValueOrder(int32_t kind, int32_t value) : UnitOrder(kind), m_value(value) {}
  ValueOrder* clone() const override { return new ValueOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::VALUE || UnitOrder::has_members_of(c);
  }
  int32_t m_value;
};

class MoveOrder : public UnitOrder {
 public:
  MoveOrder(int32_t kind, int32_t direction, bool forced)
      : UnitOrder(kind), m_direction(direction), m_forced(forced) {}
  MoveOrder* clone() const override { return new MoveOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::MOVE || UnitOrder::has_members_of(c);
  }
  int32_t m_direction;
  bool m_forced;
};

class TargetUnitOrder : public UnitOrder {
 public:
  TargetUnitOrder(int32_t kind, int32_t target_id) : UnitOrder(kind), m_target_id(target_id) {}
  TargetUnitOrder* clone() const override { return new TargetUnitOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::TARGET_UNIT || UnitOrder::has_members_of(c);
  }
  int32_t m_target_id;
};

class OffsetTargetOrder : public TargetUnitOrder {
 public:
  OffsetTargetOrder(int32_t kind, int32_t target_id, int32_t dx, int32_t dy)
      : TargetUnitOrder(kind, target_id), m_dx(dx), m_dy(dy) {}
  OffsetTargetOrder* clone() const override { return new OffsetTargetOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::OFFSET_TARGET || TargetUnitOrder::has_members_of(c);
  }
  int32_t m_dx;
  int32_t m_dy;
};

struct Waypoint {
  int32_t dx = 0;
  int32_t dy = 0;
  bool operator==(const Waypoint&) const = default;
};

class TargetPathOrder : public TargetUnitOrder {
 public:
  TargetPathOrder(int32_t kind, int32_t target_id, int32_t waypoint_index,
                  const std::vector<Waypoint>& waypoints)
      : TargetUnitOrder(kind, target_id), m_waypoints(waypoints), m_waypoint_index(waypoint_index) {}
  TargetPathOrder* clone() const override { return new TargetPathOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::TARGET_PATH || TargetUnitOrder::has_members_of(c);
  }
  std::vector<Waypoint> m_waypoints;  // offsets from the base unit's square
  int32_t m_waypoint_index;           // outside the list: back to base
};

class CargoOrder : public UnitOrder {
 public:
  CargoOrder(int32_t kind, int32_t wait_turns) : UnitOrder(kind), m_wait_turns(wait_turns) {}
  // Adds each pair in queue order through add_pair, so repeated types collapse.
  CargoOrder(int32_t kind, const std::deque<int32_t>& types, const std::deque<int32_t>& counts,
             int32_t wait_turns);
  CargoOrder* clone() const override { return new CargoOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::CARGO || UnitOrder::has_members_of(c);
  }

  void add_pair(int32_t type, int32_t count);
  void remove_pair(int32_t type);

  std::deque<int32_t> m_cargo_types;   // BasicId values; negative for any type
  std::deque<int32_t> m_cargo_counts;  // INT_MAX unlimited
  int32_t m_wait_turns;                // INT_MAX unlimited
};

// A path order's squares; the next few steps of a short move fit inside the order.
using PathSquares = InlineList<MapLoc, 4>;

class PathOrder : public UnitOrder {
 public:
  explicit PathOrder(int32_t kind) : UnitOrder(kind), m_path_index(0) {}
  PathOrder(int32_t kind, const std::vector<MapLoc>& path, int32_t path_index)
      : UnitOrder(kind), m_path(path), m_path_index(path_index) {}
  PathOrder* clone() const override { return new PathOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::PATH || UnitOrder::has_members_of(c);
  }
  PathSquares m_path;
  int32_t m_path_index;
};

class ProductionOrder : public UnitOrder {
 public:
  ProductionOrder(int32_t kind, BasicId product)
      : UnitOrder(kind), m_product(product), m_turns_left(-1), m_start_turn(-1), m_remaining(-1),
        m_count(-1) {}
  ProductionOrder(int32_t kind, BasicId product, int32_t start_turn, int32_t turns_left,
                  int32_t remaining, int32_t count)
      : UnitOrder(kind), m_product(product), m_turns_left(turns_left), m_start_turn(start_turn),
        m_remaining(remaining), m_count(count) {}
  ProductionOrder* clone() const override { return new ProductionOrder(*this); }
  bool has_members_of(OrderClass c) const override {
    return c == OrderClass::PRODUCTION || UnitOrder::has_members_of(c);
  }
  BasicId m_product;
  int32_t m_turns_left;  // INT_MAX: not yet computed
  int32_t m_start_turn;
  int32_t m_remaining;   // INT_MAX unlimited
  int32_t m_count;       // INT_MAX unlimited
};

// A new default order of class T (zero parameters, empty lists), for readers
// that fill the members afterwards.
template <class T>
std::unique_ptr<T> make_blank_order(int32_t kind) {
  if constexpr (std::is_same_v<T, ValueOrder> || std::is_same_v<T, TargetUnitOrder> || std::is_same_v<T, CargoOrder>)
    return std::make_unique<T>(kind, 0);
  else if constexpr (std::is_same_v<T, MoveOrder>)
    return std::make_unique<T>(kind, 0, false);
  else if constexpr (std::is_same_v<T, OffsetTargetOrder>)
    return std::make_unique<T>(kind, 0, 0, 0);
  else if constexpr (std::is_same_v<T, TargetPathOrder>)
    return std::make_unique<T>(kind, 0, 0, std::vector<Waypoint>{});
  else if constexpr (std::is_same_v<T, ProductionOrder>)
    return std::make_unique<T>(kind, BasicId());
  else
    return std::make_unique<T>(kind);  // UnitOrder, PathOrder
}

// The same for the class that kind uses; null for a kind outside 0..49.
std::unique_ptr<UnitOrder> make_order_of_kind(int kind);

// Kinds under which a producer counts as idle: 7, 43, 44, 45, 49.
bool is_idle_order_kind(int kind);

// The kind's display name from the message texts; "No Orders" outside 0..49.
const char* order_kind_name(int kind);
// Copies the name into dest, cut to dest_size - 1 characters and NUL-terminated.
void order_kind_name(int kind, char* dest, std::size_t dest_size);
int order_kind_text_id(int kind);           // 375 outside 0..49

// Deep copies of order lists.
OrderList clone_orders(const OrderList& orders);
OrderList clone_orders(const std::vector<UnitOrder*>& orders);

// Same class, same kind and equal members. Null equals only null.
bool operator==(const UnitOrder& a, const UnitOrder& b);
bool same_order(const UnitOrder* a, const UnitOrder* b);
bool same_orders(const OrderList& a, const OrderList& b);
