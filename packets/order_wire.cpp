/*
 * Turns unit orders into wire form and back: the kind number, then the members of the class that
 * order_class_of_kind gives for it. with_order_class maps that class to a C++ type, and the
 * transfer_members overload for the type lists the fields for sizer, writer and reader alike.
 * Writing goes through put_order and leaves the order with its owner; reading goes through
 * read_order_fields, which makes a new object. An optional order has a marker in place of the kind
 * when it is absent. A new order class needs an overload and a case in the switch.
 */
#include "packets/order_wire.h"

namespace {

// Checked in both directions, before the kind is used to choose a class.
bool valid_kind(int32_t kind) { return kind >= 0 && kind < ORDER_KIND_COUNT; }

// The members of each class, in their wire order.
template <class Io>
void transfer_members(Io& io, ProductionOrder& o) {
  io.type_id32(o.m_product);
  io.i32(o.m_turns_left);
  io.i32(o.m_start_turn);
  io.i32(o.m_remaining);
  io.i32(o.m_count);
}

template <class Io>
void transfer_members(Io& io, PathOrder& o) {
  io.i32(o.m_path_index);
  uint32_t k = io.count(o.m_path.size());
  // Each square takes 4 bytes, so a path of three takes 4 + 4 + 12 = 20 with its index and count.
  transfer_list(io, o.m_path, k, 4, [&](MapLoc& l) { io.loc(l); });
}

template <class Io>
void transfer_members(Io& io, TargetPathOrder& o) {
  io.i32(o.m_target_id);
  io.i32(o.m_waypoint_index);
  uint32_t k = io.count(o.m_waypoints.size());
  transfer_list(io, o.m_waypoints, k, 8, [&](Waypoint& w) {
    io.i32(w.dx);
    io.i32(w.dy);
  });
}

template <class Io>
void transfer_members(Io& io, CargoOrder& o) {
  io.i32(o.m_wait_turns);
  // Four bytes that hold no member but keep their place in the layout; the reader has to pass over
  // them to reach the count.
  io.filler(4);
  uint32_t k = io.count(o.m_cargo_types.size());
  if constexpr (Io::kReading) {
    o.m_cargo_types.clear();
    o.m_cargo_counts.clear();
    // Tested before the resize, so a count the data cannot hold allocates nothing.
    if (!io.fits(k, 8)) return;
    o.m_cargo_types.resize(k);
    o.m_cargo_counts.resize(k);
  } else if (o.m_cargo_counts.size() != o.m_cargo_types.size()) {
    io.fail();  // the two queues are kept in step
    return;
  }
  // Entries go in as they come: a repeated type is kept, as it was sent.
  for (uint32_t i = 0; i < k; ++i) {
    // The two parallel queues are interleaved as pairs of type and count, 8 bytes each, which is
    // the size given to fits above.
    io.i32(o.m_cargo_types[i]);
    io.i32(o.m_cargo_counts[i]);
  }
}

template <class Io>
void transfer_members(Io& io, TargetUnitOrder& o) {
  io.i32(o.m_target_id);
}

template <class Io>
void transfer_members(Io& io, OffsetTargetOrder& o) {
  io.i32(o.m_target_id);
  io.i32(o.m_dx);
  io.i32(o.m_dy);
}

template <class Io>
void transfer_members(Io& io, ValueOrder& o) {
  io.i32(o.m_value);
}

template <class Io>
void transfer_members(Io& io, MoveOrder& o) {
  io.i32(o.m_direction);
  io.flag(o.m_forced);
  // Fills the one-byte flag up to four, so the members take 8 bytes in all.
  io.filler(3);
}

// Plain orders consist of their kind alone. The overload is picked by static type, so an order
// passed as UnitOrder& would lose its members without an error; callers cast to the real class
// first.
template <class Io>
void transfer_members(Io&, UnitOrder&) {}

// Calls f with a null pointer of the class the kind uses; false for no class.
template <class F>
bool with_order_class(OrderClass c, F&& f) {
  // The pointer only carries the type to a templated lambda, which must not dereference it.
  switch (c) {
    case OrderClass::NONE: return false;
    case OrderClass::PLAIN: f(static_cast<UnitOrder*>(nullptr)); return true;
    case OrderClass::PRODUCTION: f(static_cast<ProductionOrder*>(nullptr)); return true;
    case OrderClass::PATH: f(static_cast<PathOrder*>(nullptr)); return true;
    case OrderClass::TARGET_PATH: f(static_cast<TargetPathOrder*>(nullptr)); return true;
    case OrderClass::CARGO: f(static_cast<CargoOrder*>(nullptr)); return true;
    case OrderClass::TARGET_UNIT: f(static_cast<TargetUnitOrder*>(nullptr)); return true;
    case OrderClass::OFFSET_TARGET: f(static_cast<OffsetTargetOrder*>(nullptr)); return true;
    case OrderClass::VALUE: f(static_cast<ValueOrder*>(nullptr)); return true;
    case OrderClass::MOVE: f(static_cast<MoveOrder*>(nullptr)); return true;
  }
  return false;
}

// The sizer's and writer's members of an order whose object must be of the
// kind's class (or derive from it).
template <class Io>
void transfer_order_fields(Io& io, UnitOrder& order) {
  const OrderClass c = order_class_of_kind(order.m_kind);
  // The static_cast below is valid only if the object really has the members of that class. A
  // plain order needs no test, as nothing beyond UnitOrder is touched.
  if (c != OrderClass::PLAIN && !order.has_members_of(c)) {
    io.fail();
    return;
  }
  // A kind without a class fails here, after put_order has already sent the kind number.
  if (!with_order_class(c, [&]<class T>(T*) { transfer_members(io, static_cast<T&>(order)); })) io.fail();
}

// The reader's order: an object of the kind's class made at once and filled.
std::unique_ptr<UnitOrder> read_order_fields(WireReader& io, int32_t kind) {
  std::unique_ptr<UnitOrder> order;
  // The result of with_order_class is not needed: for a kind without a class the lambda does not
  // run, order stays null and transfer_unit_order fails the reader. If the data ends within the
  // members, a partly filled order comes back, so callers must look at ok().
  with_order_class(order_class_of_kind(kind), [&]<class T>(T*) {
    std::unique_ptr<T> o = make_blank_order<T>(kind);
    transfer_members(io, *o);
    order = std::move(o);
  });
  return order;
}

// The sizer's and writer's side, on an order that stays the caller's.
template <class Io>
void put_order(Io& io, UnitOrder* order) {
  if (!order || !valid_kind(order->m_kind)) {
    io.fail();
    return;
  }
  // The kind goes first because the reader needs it to choose the class.
  io.i32(order->m_kind);
  transfer_order_fields(io, *order);
}

}  // namespace

template <class Io>
void transfer_unit_order(Io& io, std::unique_ptr<UnitOrder>& order) {
  if constexpr (Io::kReading) {
    int32_t kind = 0;
    io.i32(kind);
    // Dropped before the checks, so a bad kind leaves null and not the previous order.
    order.reset();
    if (!io.ok()) return;
    if (!valid_kind(kind)) {
      // Nothing after it could be found again: the whole form is malformed.
      io.fail();
      return;
    }
    order = read_order_fields(io, kind);
    if (!order) io.fail();
  } else {
    put_order(io, order.get());
  }
}

template <class Io>
void transfer_optional_order(Io& io, std::unique_ptr<UnitOrder>& order) {
  if constexpr (Io::kReading) {
    // Peeking takes no bytes, so for a real order transfer_unit_order still finds the kind in
    // place. With fewer than four bytes left the peek is skipped and the ordinary read fails.
    if (io.remaining() >= 4 && io.peek_i32() == ORDER_WIRE_NONE) {
      int32_t kind = 0;
      io.i32(kind);
      order.reset();
      return;
    }
  } else {
    if (!order) {
      int32_t none = ORDER_WIRE_NONE;
      io.i32(none);
      return;
    }
  }
  transfer_unit_order(io, order);
}

// The count m comes from the caller, since an order point stores it ahead of its name and filter.
// Elements use the form without the none marker, so a null entry in the list fails the writer.
template <class Io>
void transfer_order_list(Io& io, OrderList& orders, uint32_t m) {
  transfer_list(io, orders, m, ORDER_WIRE_MIN_SIZE,
                [&](std::unique_ptr<UnitOrder>& o) { transfer_unit_order(io, o); });
}

// The template bodies are visible only in this source file; these lines provide them to the other
// files for the three wire classes.
template void transfer_unit_order(WireSizer&, std::unique_ptr<UnitOrder>&);
template void transfer_unit_order(WireWriter&, std::unique_ptr<UnitOrder>&);
template void transfer_unit_order(WireReader&, std::unique_ptr<UnitOrder>&);
template void transfer_optional_order(WireSizer&, std::unique_ptr<UnitOrder>&);
template void transfer_optional_order(WireWriter&, std::unique_ptr<UnitOrder>&);
template void transfer_optional_order(WireReader&, std::unique_ptr<UnitOrder>&);
template void transfer_order_list(WireSizer&, OrderList&, uint32_t);
template void transfer_order_list(WireWriter&, OrderList&, uint32_t);
template void transfer_order_list(WireReader&, OrderList&, uint32_t);

std::size_t size_unit_order(const UnitOrder& order) {
  return size_form([&](WireSizer& s) { put_order(s, const_cast<UnitOrder*>(&order)); });
}

std::size_t encode_unit_order(WireWriter& cursor, const UnitOrder& order) {
  // A trial run with the sizer catches an order without a wire form, including one that would fail
  // only after its kind was written, and so leaves the cursor untouched.
  std::size_t size = size_unit_order(order);
  if (size == 0) return 0;
  std::size_t at = cursor.position();
  put_order(cursor, const_cast<UnitOrder*>(&order));
  return cursor.ok() ? cursor.position() - at : 0;
}

std::unique_ptr<UnitOrder> decode_unit_order(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  WireReader reader(data, len);
  std::unique_ptr<UnitOrder> order;
  transfer_unit_order(reader, order);
  // On failure a partly read order is destroyed here and consumed keeps its old value. Bytes after
  // the order are no error.
  if (!reader.ok()) return nullptr;
  consumed = reader.position();
  return order;
}
