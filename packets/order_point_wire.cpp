/*
 * Carries order points and map notes to and from their wire bodies. One transfer function per type
 * lists the fields, and a sizer, a writer or a reader runs it, so size, bytes and parsing follow
 * the same list. The size, encode and decode functions wrap these for callers with a plain object
 * or buffer, while the unique_ptr forms serve callers whose object may be missing. The commands of
 * an order point go through transfer_order_list.
 */
#include "packets/order_point_wire.h"

#include "packets/order_wire.h"

OrderPoint make_blank_order_point() { return OrderPoint(0, 0, MapLoc(), nullptr); }
MapNote make_blank_map_note() { return MapNote(0, MapLoc(), nullptr); }

// The name length and both counts stand together ahead of the data they describe. That makes seven
// four-byte fields, the 28 bytes of ORDER_POINT_WIRE_FIXED_SIZE; two filter entries then add 16.
template <class Io>
void transfer_order_point(Io& io, OrderPoint& p) {
  io.loc(p.m_op_loc);
  io.i32(p.m_op_owner);
  io.i32(p.m_op_id);
  io.i32(p.m_start_index);
  uint32_t name_len = io.str_len(p.m_op_name);
  uint32_t n = io.count(p.m_filter.size());
  uint32_t m = io.count(p.m_commands.size());
  io.str_bytes(p.m_op_name, name_len);
  transfer_list(io, p.m_filter, n, 8, [&](OrderPointFilter& f) {
    io.i32(f.kind);
    io.i32(f.value);
  });
  // A command that cannot be transferred fails the whole point.
  transfer_order_list(io, p.m_commands, m);
}

// The owner stands before the square here, unlike the order point.
template <class Io>
void transfer_map_note(Io& io, MapNote& note) {
  io.i32(note.m_note_owner);
  io.loc(note.m_note_loc);
  io.str(note.m_text);
}

template <class Io>
void transfer_order_point(Io& io, std::unique_ptr<OrderPoint>& point) {
  // Reading replaces whatever the pointer held with a blank object for the fields to fill.
  if constexpr (Io::kReading) point = std::make_unique<OrderPoint>(make_blank_order_point());
  if (!point) {
    io.fail();
    return;
  }
  transfer_order_point(io, *point);
}

template <class Io>
void transfer_map_note(Io& io, std::unique_ptr<MapNote>& note) {
  if constexpr (Io::kReading) note = std::make_unique<MapNote>(make_blank_map_note());
  if (!note) {
    io.fail();
    return;
  }
  transfer_map_note(io, *note);
}

// The templates are defined in this source file, so other files can link only against the forms
// listed here.
#define QRVL_INSTANTIATE(Io)                                                  \
  template void transfer_order_point(Io&, OrderPoint&);                       \
  template void transfer_map_note(Io&, MapNote&);                             \
  template void transfer_order_point(Io&, std::unique_ptr<OrderPoint>&);      \
  template void transfer_map_note(Io&, std::unique_ptr<MapNote>&);
QRVL_INSTANTIATE(WireSizer)
QRVL_INSTANTIATE(WireWriter)
QRVL_INSTANTIATE(WireReader)
#undef QRVL_INSTANTIATE

std::size_t size_order_point(const OrderPoint& point) {
  return size_form([&](WireSizer& s) { transfer_order_point(s, const_cast<OrderPoint&>(point)); });
}

std::size_t encode_order_point(WireWriter& cursor, const OrderPoint& point) {
  // Sizing first finds a point with an unusable command before a byte is written, so the cursor
  // stays where it was.
  if (size_order_point(point) == 0) return 0;
  std::size_t at = cursor.position();
  transfer_order_point(cursor, const_cast<OrderPoint&>(point));
  // The cursor may already hold other data, so the result is a difference: from 100 to 128 gives
  // 28.
  return cursor.ok() ? cursor.position() - at : 0;
}

std::unique_ptr<OrderPoint> decode_order_point(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  WireReader reader(data, len);
  std::unique_ptr<OrderPoint> point;
  transfer_order_point(reader, point);
  // consumed is set only on success. Bytes after the body are left to the caller, who goes on from
  // consumed.
  if (!reader.ok()) return nullptr;
  consumed = reader.position();
  return point;
}

std::size_t size_map_note(const MapNote& note) {
  return size_form([&](WireSizer& s) { transfer_map_note(s, const_cast<MapNote&>(note)); });
}

std::size_t encode_map_note(WireWriter& cursor, const MapNote& note) {
  std::size_t at = cursor.position();
  transfer_map_note(cursor, const_cast<MapNote&>(note));
  return cursor.ok() ? cursor.position() - at : 0;
}

std::unique_ptr<MapNote> decode_map_note(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  WireReader reader(data, len);
  std::unique_ptr<MapNote> note;
  transfer_map_note(reader, note);
  if (!reader.ok()) return nullptr;
  consumed = reader.position();
  return note;
}
