// The one wire form of each order kind: a u32 kind, then the fields of the
// kind's class. Units, unit updates, unit-orders events, order points, command
// packets and orders scripts all embed exactly these bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Source/unit_order.h"
#include "packets/wire.h"

// The kind that stands for "no order" in a unit-orders event. Any kind outside
// 0..49 reads as no order in older readers, so the reserved form stays
// readable there; a unit or an order list holding it is malformed.
inline constexpr int32_t ORDER_WIRE_NONE = -1;
inline constexpr std::size_t ORDER_WIRE_MIN_SIZE = 4;

// One order. Writing an order whose kind lies outside 0..49, or whose object is
// not of the kind's class, fails the pass; so does reading such a kind.
template <class Io>
void transfer_unit_order(Io& io, std::unique_ptr<UnitOrder>& order);
// The order of a unit-orders event: null travels as ORDER_WIRE_NONE.
template <class Io>
void transfer_optional_order(Io& io, std::unique_ptr<UnitOrder>& order);
// m orders in queue order (the count travels elsewhere).
template <class Io>
void transfer_order_list(Io& io, OrderList& orders, uint32_t m);

// 0 for a kind outside 0..49.
std::size_t size_unit_order(const UnitOrder& order);
// Bytes written at the cursor; 0 and nothing written for a kind outside 0..49.
std::size_t encode_unit_order(WireWriter& cursor, const UnitOrder& order);
// A new order of the class its kind uses and the bytes it took; null (consumed
// left alone) for a kind outside 0..49 or an order that runs past len.
std::unique_ptr<UnitOrder> decode_unit_order(const uint8_t* data, std::size_t len, std::size_t& consumed);
