// The engine's own form of a unit's orders: one object per queued order, of the
// class its kind needs, owned by the unit's order queue. Players' orders
// (UnitOrder) are turned into these when they arrive and back when they travel.
#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Source/map_loc.h"
#include "Source/unit_order.h"
#include "settings/basic_id.h"

class EngineOrder {
 public:
  explicit EngineOrder(int32_t kind) : m_kind(kind) {}
  virtual ~EngineOrder() = default;
  virtual EngineOrder* clone() const { return new EngineOrder(*this); }

  int32_t m_kind;  // OrderKind

 protected:
  EngineOrder(const EngineOrder&) = default;
  EngineOrder& operator=(const EngineOrder&) = default;
};

// 29 Producing and 30 Building.
class ProductionEngineOrder : public EngineOrder {
 public:
  ProductionEngineOrder(int32_t kind, BasicId type, int32_t turns_left, int32_t start_turn, int32_t count,
                        int32_t made)
      : EngineOrder(kind), m_unit_type(type), m_turns_left(turns_left), m_start_turn(start_turn),
        m_count(count), m_made(made) {}
  ProductionEngineOrder* clone() const override { return new ProductionEngineOrder(*this); }

  BasicId m_unit_type;
  int32_t m_turns_left;  // INT_MAX: not worked out yet
  int32_t m_start_turn;  // the turn the current unit was begun
  int32_t m_count;       // how many to make; INT_MAX without limit
  int32_t m_made;        // made in this run
};
using BuildingEngineOrder = ProductionEngineOrder;

// 31, 32, 34, 35, 36 and 37: a list of squares and the one to reach next.
class PathEngineOrder : public EngineOrder {
 public:
  PathEngineOrder(int32_t kind, std::vector<MapLoc> locs, int32_t index)
      : EngineOrder(kind), m_locs(std::move(locs)), m_index(index) {}
  PathEngineOrder* clone() const override { return new PathEngineOrder(*this); }

  std::vector<MapLoc> m_locs;
  int32_t m_index;
};

// 33 Patrol Path: offsets from a base unit's square.
class PatrolPathEngineOrder : public EngineOrder {
 public:
  struct Offset {
    int32_t dx = 0;
    int32_t dy = 0;
    bool operator==(const Offset&) const = default;
  };
  PatrolPathEngineOrder(int32_t kind, int32_t base_id, std::vector<Offset> offsets, int32_t index)
      : EngineOrder(kind), m_base_id(base_id), m_offsets(std::move(offsets)), m_index(index) {}
  PatrolPathEngineOrder* clone() const override { return new PatrolPathEngineOrder(*this); }

  int32_t m_base_id;
  std::vector<Offset> m_offsets;
  int32_t m_index;
};

// 38 Load and 39 Unload: type ids with parallel counts.
class CargoEngineOrder : public EngineOrder {
 public:
  CargoEngineOrder(int32_t kind, int32_t turn_limit) : EngineOrder(kind), m_turn_limit(turn_limit) {}
  CargoEngineOrder* clone() const override { return new CargoEngineOrder(*this); }

  void add_pair(int32_t type, int32_t count) {
    m_unit_types.push_back(type);
    m_counts.push_back(count);
  }

  std::deque<int32_t> m_unit_types;
  std::deque<int32_t> m_counts;  // INT_MAX: all
  int32_t m_turn_limit;          // INT_MAX: no limit
};

// 40 Mv To Unit Pos and 41 Escort Unit.
class UnitTargetEngineOrder : public EngineOrder {
 public:
  UnitTargetEngineOrder(int32_t kind, int32_t target_id) : EngineOrder(kind), m_target_id(target_id) {}
  UnitTargetEngineOrder* clone() const override { return new UnitTargetEngineOrder(*this); }

  int32_t m_target_id;
};

// 42 Maintain Pos With Unit.
class MaintainPosEngineOrder : public UnitTargetEngineOrder {
 public:
  MaintainPosEngineOrder(int32_t kind, int32_t target_id, int32_t dx, int32_t dy)
      : UnitTargetEngineOrder(kind, target_id), m_dx(dx), m_dy(dy) {}
  MaintainPosEngineOrder* clone() const override { return new MaintainPosEngineOrder(*this); }

  int32_t m_dx;
  int32_t m_dy;
};

// 43, 44, 45 and 49 (a value copied from the player's order), 46 and 47 (the
// work time, worked out when the order becomes current).
class ValueEngineOrder : public EngineOrder {
 public:
  ValueEngineOrder(int32_t kind, int32_t value) : EngineOrder(kind), m_value(value) {}
  ValueEngineOrder* clone() const override { return new ValueEngineOrder(*this); }

  int32_t m_value;
};

// 48 Move: one step in a direction.
class MoveEngineOrder : public EngineOrder {
 public:
  MoveEngineOrder(int32_t kind, int32_t direction, bool force)
      : EngineOrder(kind), m_direction(direction), m_force(force) {}
  MoveEngineOrder* clone() const override { return new MoveEngineOrder(*this); }

  int32_t m_direction;
  bool m_force;  // the move may attack
};

// The engine order for a player's order; null for a kind outside 0..49 or an
// order whose class does not match its kind.
std::unique_ptr<EngineOrder> make_engine_order(const UnitOrder& order);
// The player's form of an engine order (a Producing or Building order reports
// its remaining count); null for a kind outside 0..49 or an order whose class
// does not match its kind.
std::unique_ptr<UnitOrder> make_model_order(const EngineOrder& order);

class OrderQueue {
 public:
  OrderQueue() = default;
  OrderQueue(const OrderQueue&) = delete;
  OrderQueue& operator=(const OrderQueue&) = delete;
  virtual ~OrderQueue() = default;

  // The order at the cursor, or null when the cursor is -1 or past the end.
  EngineOrder* current() const;
  // Nothing on an empty list; the cursor becomes 0 from -1 or from a Repeat
  // Orders order, and otherwise moves on by one (it may pass the end).
  void advance();
  void clear();
  // Takes out the order just before the cursor when it has this kind.
  bool remove_previous(int32_t kind);
  // The new order becomes current and the interrupted one follows it; an
  // interrupted path order drops the squares it has passed. Returns the cursor.
  int32_t insert_at_cursor(std::unique_ptr<EngineOrder> order);
  void append(std::unique_ptr<EngineOrder> order) { m_list.push_back(std::move(order)); }

  bool empty() const { return m_list.empty(); }
  int32_t size() const { return static_cast<int32_t>(m_list.size()); }

  std::deque<std::unique_ptr<EngineOrder>> m_list;
  int32_t m_cursor = -1;
};

// Kinds whose order is a PathEngineOrder.
bool is_path_order_kind(int32_t kind);
