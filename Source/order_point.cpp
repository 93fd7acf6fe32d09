/*
 * Holds a queue of commands and decides which units may take it. accepts_unit tests a unit against
 * the filter, and has_moving_command searches the queue for an order that leads off the square.
 * Copies pass the commands through clone_orders, while the other members are copied directly.
 */
#include "Source/order_point.h"

OrderPoint::OrderPoint(int32_t id, int32_t owner, MapLoc loc, const char* name)
    : m_op_name(name), m_op_loc(loc), m_op_owner(owner), m_op_id(id), m_start_index(-1) {}

OrderPoint::OrderPoint(const OrderPoint& other)
    : m_filter(other.m_filter),
      m_op_name(other.m_op_name),
      m_op_loc(other.m_op_loc),
      m_op_owner(other.m_op_owner),
      m_op_id(other.m_op_id),
      m_start_index(other.m_start_index),
      m_commands(clone_orders(other.m_commands)) {}

// The members are listed by hand here, in the copy constructor and in operator==, so a new member
// has to be added to all three.
OrderPoint& OrderPoint::operator=(const OrderPoint& other) {
  if (this == &other) return *this;
  m_filter = other.m_filter;
  m_op_name = other.m_op_name;
  m_op_loc = other.m_op_loc;
  m_op_owner = other.m_op_owner;
  m_op_id = other.m_op_id;
  m_start_index = other.m_start_index;
  m_commands = clone_orders(other.m_commands);
  return *this;
}

bool OrderPoint::has_filter_entry(int32_t kind, int32_t value) const {
  for (const OrderPointFilter& f : m_filter)
    if (f.kind == kind && f.value == value) return true;
  return false;
}

// Entries of one group are alternatives, but both groups must be met, in either order. With
// entries {1, 3} and {5, 40}, a unit at level 3 of type 40 passes; at level 4 only type_match is
// set, so the result is false.
bool OrderPoint::accepts_unit(int32_t level, BasicId type, int32_t type_class) const {
  bool level_match = false;
  bool type_match = false;
  for (const OrderPointFilter& f : m_filter) {
    switch (f.kind) {
      case FILTER_ANY_LEVEL:
        level_match = true;
        break;
      case FILTER_LEVEL:
        if (level == f.value) level_match = true;
        break;
      case FILTER_ORBIT_LEVEL:
        if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY) level_match = true;
        break;
      case FILTER_ANY_TYPE:
        type_match = true;
        break;
      case FILTER_CLASS:
        if (type_class == f.value) type_match = true;
        break;
      case FILTER_TYPE:
        if (BasicId::ToInt(type) == f.value) type_match = true;
        break;
      case FILTER_GROUND_CLASS:
        if (type_class >= 0 && type_class <= 2) type_match = true;
        break;
      // An unknown kind matches nothing but does not reject the unit.
      default:
        break;
    }
    if (level_match && type_match) return true;
  }
  return false;
}

bool OrderPoint::has_moving_command() const {
  for (const auto& c : m_commands) {
    if (!c) continue;
    // One path square other than the point's own is enough; an empty path does not count.
    if (c->m_kind == ORDER_MOVE_TO) {
      if (const auto* p = dynamic_cast<const PathOrder*>(c.get()))
        for (const MapLoc& loc : p->m_path)
          if (loc != m_op_loc) return true;
    } else if (c->m_kind == ORDER_MOVE) {
      // Direction 8 is the step (0, 0), which stays on the square.
      if (const auto* m = dynamic_cast<const MoveOrder*>(c.get()))
        if (m->m_direction != 8) return true;
    }
  }
  return false;
}

bool operator==(const OrderPoint& a, const OrderPoint& b) {
  // Filter entries compare in sequence, so the same entries in another order make the points
  // unequal.
  return a.m_filter == b.m_filter && a.m_op_name == b.m_op_name && a.m_op_loc == b.m_op_loc &&
         a.m_op_owner == b.m_op_owner && a.m_op_id == b.m_op_id &&
         a.m_start_index == b.m_start_index && same_orders(a.m_commands, b.m_commands);
}
