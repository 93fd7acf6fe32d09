/*
 * Gives the record codecs plain functions over the wire cursors that answer in bytes taken. Writes
 * and reads pass through measured, which compares the cursor's position before and after the
 * operation. The container functions are thin wrappers around the transfer templates in the
 * header, so size, write and read of a container share one layout. Sizes come from running the
 * same template on a sizer.
 */
#include "packets/cursor_primitives.h"

namespace {

// Bytes a write or read took; 0 once the cursor failed.
template <class Io>
int taken(const Io& io, std::size_t before) {
  // A container read that fails halfway also reports 0, not the bytes it got through.
  return io.ok() ? static_cast<int>(io.position() - before) : 0;
}

// Runs one operation on the cursor and answers what it took.
template <class Io, class Op>
int measured(Io& cursor, Op&& op) {
  // The cursor may already stand in the middle of a buffer, so the result is a difference: a u32
  // read at position 8 ends at 12 and gives 4.
  std::size_t before = cursor.position();
  op();
  return taken(cursor, before);
}

// Works on a sizer of its own, so its final position is the full encoded size.
template <class F>
int size_of(F&& transfer) {
  WireSizer sizer;
  transfer(sizer);
  return static_cast<int>(sizer.position());
}

}  // namespace

int rec_write_u8(int value, WireWriter& cursor) {
  return measured(cursor, [&] { cursor.byte(value); });
}

int rec_read_u8(uint8_t& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.byte(out); });
}

int rec_write_u16(int value, WireWriter& cursor) {
  return measured(cursor, [&] { cursor.u16(value); });
}

int rec_read_u16(uint16_t& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.u16(out); });
}

int rec_write_u32(int value, WireWriter& cursor) {
  return measured(cursor, [&] { int32_t v = value; cursor.i32(v); });
}

int rec_read_u32(int32_t& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.i32(out); });
}

int rec_write_location(MapLoc loc, WireWriter& cursor) {
  return measured(cursor, [&] { cursor.loc(loc); });
}

int rec_read_location(MapLoc& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.loc(out); });
}

// Takes two bytes, unlike type_id32 in the command and event bodies, which takes four.
int rec_write_type_id(BasicId id, WireWriter& cursor) {
  return measured(cursor, [&] { cursor.type_id16(id); });
}

int rec_read_type_id(BasicId& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.type_id16(out); });
}

// The 4 is the length field in front of the text, so a wire_size of 5 gives 9.
int rec_size_string(const OwnedString& s) { return 4 + static_cast<int>(s.wire_size()); }

int rec_write_string(const OwnedString& s, WireWriter& cursor) {
  return measured(cursor, [&] { cursor.str(const_cast<OwnedString&>(s)); });
}

int rec_read_string(OwnedString& out, WireReader& cursor) {
  return measured(cursor, [&] { cursor.str(out); });
}

// The container triples all run their transfer function.
#define QRVL_CONTAINER_TRIPLE(name, Type)                                    \
  int rec_size_##name(const Type& v) {                                      \
    return size_of([&](WireSizer& s) { transfer_##name(s, const_cast<Type&>(v)); }); \
  }                                                                          \
  int rec_write_##name(const Type& v, WireWriter& cursor) {                 \
    return measured(cursor, [&] { transfer_##name(cursor, const_cast<Type&>(v)); }); \
  }                                                                          \
  int rec_read_##name(Type& out, WireReader& cursor) {                      \
    return measured(cursor, [&] { transfer_##name(cursor, out); });          \
  }

// The first argument has to be the suffix of an existing transfer function. short_map and int_map
// share the type IntMap but not the layout: after the count, two entries take 8 bytes as a short
// map and 16 as an int map, so the same variant must be used for size, write and read.
QRVL_CONTAINER_TRIPLE(int_list, IntList)
QRVL_CONTAINER_TRIPLE(type_id_list, TypeIdList)
QRVL_CONTAINER_TRIPLE(short_map, IntMap)
QRVL_CONTAINER_TRIPLE(int_map, IntMap)
QRVL_CONTAINER_TRIPLE(int_map_map, IntMapMap)
QRVL_CONTAINER_TRIPLE(int_list_list, TeamLists)
QRVL_CONTAINER_TRIPLE(pair_list, PairList)

#undef QRVL_CONTAINER_TRIPLE

int rec_write_location_list(const LocationList& list, WireWriter& cursor) {
  // Kept out of the macro, which would also define a size function for this list.
  return measured(cursor, [&] { transfer_location_list(cursor, const_cast<LocationList&>(list)); });
}

int rec_read_location_list(LocationList& out, WireReader& cursor) {
  return measured(cursor, [&] { transfer_location_list(cursor, out); });
}
