// The bodies of an order point and a map note, as the command packets, the
// event packets, the snapshot and the saved game carry them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Source/map_note.h"
#include "Source/order_point.h"
#include "packets/wire.h"

inline constexpr std::size_t ORDER_POINT_WIRE_FIXED_SIZE = 28;
inline constexpr std::size_t MAP_NOTE_WIRE_FIXED_SIZE = 12;

template <class Io>
void transfer_order_point(Io& io, OrderPoint& point);
template <class Io>
void transfer_map_note(Io& io, MapNote& note);
// The reader creates the object; a writer given none fails (a missing point or
// note has no body).
template <class Io>
void transfer_order_point(Io& io, std::unique_ptr<OrderPoint>& point);
template <class Io>
void transfer_map_note(Io& io, std::unique_ptr<MapNote>& note);

OrderPoint make_blank_order_point();
MapNote make_blank_map_note();

std::size_t size_order_point(const OrderPoint& point);
// Bytes written at the cursor; 0 when the point has no body.
std::size_t encode_order_point(WireWriter& cursor, const OrderPoint& point);
// Null for a malformed body; consumed gets the bytes taken.
std::unique_ptr<OrderPoint> decode_order_point(const uint8_t* data, std::size_t len, std::size_t& consumed);

std::size_t size_map_note(const MapNote& note);
std::size_t encode_map_note(WireWriter& cursor, const MapNote& note);
std::unique_ptr<MapNote> decode_map_note(const uint8_t* data, std::size_t len, std::size_t& consumed);
