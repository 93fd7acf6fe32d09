// A square of one player holding a command queue and a unit filter: an idle own
// unit that stops there and passes the filter takes the queue as its orders.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "Source/unit_order.h"

// Filter entry kinds 0..2 test the unit's level, 3..6 its type.
enum OrderPointFilterKind : int32_t {
  FILTER_ANY_LEVEL = 0,
  FILTER_LEVEL = 1,        // level equals the value
  FILTER_ORBIT_LEVEL = 2,  // level 0 or 1
  FILTER_ANY_TYPE = 3,
  FILTER_CLASS = 4,        // class_info equals the value
  FILTER_TYPE = 5,         // type's BasicId value equals the value
  FILTER_GROUND_CLASS = 6, // class 0, 1 or 2
};

struct OrderPointFilter {
  int32_t kind = 0;
  int32_t value = 0;
  bool operator==(const OrderPointFilter&) const = default;
};

class OrderPoint {
 public:
  // Empty filter and commands, m_start_index -1; the name is duplicated.
  OrderPoint(int32_t id, int32_t owner, MapLoc loc, const char* name);
  OrderPoint(const OrderPoint& other);
  OrderPoint& operator=(const OrderPoint& other);
  virtual ~OrderPoint() = default;

  bool has_filter_entry(int32_t kind, int32_t value) const;
  // True once both a level entry and a type entry have passed; an empty filter,
  // or one with entries of only one group, accepts nothing.
  bool accepts_unit(int32_t level, BasicId type, int32_t type_class) const;
  // A Move To whose path leaves the point, or a Move in a direction other than 8.
  bool has_moving_command() const;

  std::vector<OrderPointFilter> m_filter;
  OwnedString m_op_name;
  MapLoc m_op_loc;
  int32_t m_op_owner;
  int32_t m_op_id;        // negative: new, the engine numbers it
  int32_t m_start_index;  // -1: none
  OrderList m_commands;
};

bool operator==(const OrderPoint& a, const OrderPoint& b);
