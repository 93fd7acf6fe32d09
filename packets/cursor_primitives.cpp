#include "packets/cursor_primitives.h"

namespace {

// Bytes a write or read took; 0 once the cursor failed.
template <class Io>
int taken(const Io& io, std::size_t before) {
  return io.ok() ? static_cast<int>(io.position() - before) : 0;
}

template <class F>
int size_of(F&& transfer) {
  WireSizer sizer;
  transfer(sizer);
  return static_cast<int>(sizer.position());
}

}  // namespace

int rec_write_u8(int value, WireWriter& cursor) {
  std::size_t at = cursor.position();
  cursor.byte(value);
  return taken(cursor, at);
}

int rec_read_u8(uint8_t& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.byte(out);
  return taken(cursor, at);
}

int rec_write_u16(int value, WireWriter& cursor) {
  std::size_t at = cursor.position();
  cursor.u16(value);
  return taken(cursor, at);
}

int rec_read_u16(uint16_t& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.u16(out);
  return taken(cursor, at);
}

int rec_write_u32(int value, WireWriter& cursor) {
  std::size_t at = cursor.position();
  int32_t v = value;
  cursor.i32(v);
  return taken(cursor, at);
}

int rec_read_u32(int32_t& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.i32(out);
  return taken(cursor, at);
}

int rec_write_location(MapLoc loc, WireWriter& cursor) {
  std::size_t at = cursor.position();
  cursor.loc(loc);
  return taken(cursor, at);
}

int rec_read_location(MapLoc& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.loc(out);
  return taken(cursor, at);
}

int rec_write_type_id(BasicId id, WireWriter& cursor) {
  std::size_t at = cursor.position();
  cursor.type_id16(id);
  return taken(cursor, at);
}

int rec_read_type_id(BasicId& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.type_id16(out);
  return taken(cursor, at);
}

int rec_size_string(const OwnedString& s) { return 4 + static_cast<int>(s.wire_size()); }

int rec_write_string(const OwnedString& s, WireWriter& cursor) {
  std::size_t at = cursor.position();
  cursor.str(const_cast<OwnedString&>(s));
  return taken(cursor, at);
}

int rec_read_string(OwnedString& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  cursor.str(out);
  return taken(cursor, at);
}

// The container triples all run their transfer function.
#define QRVL_CONTAINER_TRIPLE(name, Type)                                    \
  int rec_size_##name(const Type& v) {                                      \
    return size_of([&](WireSizer& s) { transfer_##name(s, const_cast<Type&>(v)); }); \
  }                                                                          \
  int rec_write_##name(const Type& v, WireWriter& cursor) {                 \
    std::size_t at = cursor.position();                                     \
    transfer_##name(cursor, const_cast<Type&>(v));                          \
    return taken(cursor, at);                                               \
  }                                                                          \
  int rec_read_##name(Type& out, WireReader& cursor) {                      \
    std::size_t at = cursor.position();                                     \
    transfer_##name(cursor, out);                                           \
    return taken(cursor, at);                                               \
  }

QRVL_CONTAINER_TRIPLE(int_list, IntList)
QRVL_CONTAINER_TRIPLE(type_id_list, TypeIdList)
QRVL_CONTAINER_TRIPLE(short_map, IntMap)
QRVL_CONTAINER_TRIPLE(int_map, IntMap)
QRVL_CONTAINER_TRIPLE(int_map_map, IntMapMap)
QRVL_CONTAINER_TRIPLE(int_list_list, TeamLists)
QRVL_CONTAINER_TRIPLE(pair_list, PairList)

#undef QRVL_CONTAINER_TRIPLE

int rec_write_location_list(const LocationList& list, WireWriter& cursor) {
  std::size_t at = cursor.position();
  transfer_location_list(cursor, const_cast<LocationList&>(list));
  return taken(cursor, at);
}

int rec_read_location_list(LocationList& out, WireReader& cursor) {
  std::size_t at = cursor.position();
  transfer_location_list(cursor, out);
  return taken(cursor, at);
}
