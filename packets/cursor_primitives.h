// Big-endian primitives on a memory cursor, for the record codecs: every write
// and read advances the cursor by the bytes it took and returns that number;
// every size operation returns the encoded size. A read that does not fit in
// the bytes left returns 0 and leaves the reader failed (see wire.h).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Source/list_helpers.h"
#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "Source/supply_link_share.h"
#include "packets/wire.h"
#include "settings/basic_id.h"

using IntList = std::vector<int32_t>;
using LocationList = std::vector<MapLoc>;
using TypeIdList = std::vector<BasicId>;
// Short maps send keys and values as u16; int maps as u32.
using IntMap = std::map<int32_t, int32_t>;
using IntMapMap = std::map<int32_t, IntMap>;
// Pair lists send the first member as u16 and the second as u32.
using PairList = std::vector<SupplyLinkShare>;

inline int rec_size_u8() { return 1; }
inline int rec_size_u16() { return 2; }
inline int rec_size_u32() { return 4; }

int rec_write_u8(int value, WireWriter& cursor);
int rec_read_u8(uint8_t& out, WireReader& cursor);
int rec_write_u16(int value, WireWriter& cursor);
int rec_read_u16(uint16_t& out, WireReader& cursor);
int rec_write_u32(int value, WireWriter& cursor);
int rec_read_u32(int32_t& out, WireReader& cursor);
int rec_write_location(MapLoc loc, WireWriter& cursor);
int rec_read_location(MapLoc& out, WireReader& cursor);
int rec_write_type_id(BasicId id, WireWriter& cursor);
int rec_read_type_id(BasicId& out, WireReader& cursor);

int rec_size_string(const OwnedString& s);
int rec_write_string(const OwnedString& s, WireWriter& cursor);
int rec_read_string(OwnedString& out, WireReader& cursor);

int rec_size_int_list(const IntList& list);
int rec_write_int_list(const IntList& list, WireWriter& cursor);
int rec_read_int_list(IntList& out, WireReader& cursor);

// Sized by rec_size_int_list: a location takes four bytes like an int.
int rec_write_location_list(const LocationList& list, WireWriter& cursor);
int rec_read_location_list(LocationList& out, WireReader& cursor);

int rec_size_type_id_list(const TypeIdList& list);
int rec_write_type_id_list(const TypeIdList& list, WireWriter& cursor);
int rec_read_type_id_list(TypeIdList& out, WireReader& cursor);

int rec_size_short_map(const IntMap& map);
int rec_write_short_map(const IntMap& map, WireWriter& cursor);
int rec_read_short_map(IntMap& out, WireReader& cursor);

int rec_size_int_map(const IntMap& map);
int rec_write_int_map(const IntMap& map, WireWriter& cursor);
int rec_read_int_map(IntMap& out, WireReader& cursor);

int rec_size_int_map_map(const IntMapMap& map);
int rec_write_int_map_map(const IntMapMap& map, WireWriter& cursor);
int rec_read_int_map_map(IntMapMap& out, WireReader& cursor);

int rec_size_int_list_list(const TeamLists& lists);
int rec_write_int_list_list(const TeamLists& lists, WireWriter& cursor);
int rec_read_int_list_list(TeamLists& out, WireReader& cursor);

int rec_size_pair_list(const PairList& list);
int rec_write_pair_list(const PairList& list, WireWriter& cursor);
int rec_read_pair_list(PairList& out, WireReader& cursor);

// The same containers as transfer functions for the three passes, for forms
// that embed them. The element sizes are those of the functions above.
template <class Io, class Ints>
void transfer_int_list(Io& io, Ints& list) {
  uint32_t n = io.count(list.size());
  transfer_list(io, list, n, 4, [&](int32_t& v) { io.i32(v); });
}

template <class Io>
void transfer_location_list(Io& io, LocationList& list) {
  uint32_t n = io.count(list.size());
  transfer_list(io, list, n, 4, [&](MapLoc& v) { io.loc(v); });
}

template <class Io>
void transfer_type_id_list(Io& io, TypeIdList& list) {
  uint32_t n = io.count(list.size());
  transfer_list(io, list, n, 2, [&](BasicId& v) { io.type_id16(v); });
}

// Maps are sent in ascending key order; a reader that meets a key again keeps
// the later value, so the map may end up smaller than its count.
template <class Io, class Entry>
void transfer_map(Io& io, IntMap& map, std::size_t entry_size, Entry&& entry) {
  uint32_t n = io.count(map.size());
  if constexpr (Io::kReading) {
    map.clear();
    if (!io.fits(n, entry_size)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      int32_t key = 0, value = 0;
      entry(key, value);
      map[key] = value;
    }
  } else {
    for (auto& [k, v] : map) {
      int32_t key = k;
      entry(key, v);
    }
  }
}

template <class Io>
void transfer_short_map(Io& io, IntMap& map) {
  transfer_map(io, map, 4, [&](int32_t& k, int32_t& v) {
    io.u16(k);
    io.u16(v);
  });
}

template <class Io>
void transfer_int_map(Io& io, IntMap& map) {
  transfer_map(io, map, 8, [&](int32_t& k, int32_t& v) {
    io.i32(k);
    io.i32(v);
  });
}

template <class Io>
void transfer_int_map_map(Io& io, IntMapMap& map) {
  uint32_t n = io.count(map.size());
  if constexpr (Io::kReading) {
    map.clear();
    if (!io.fits(n, 8)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      int32_t key = 0;
      io.i32(key);
      IntMap inner;
      transfer_int_map(io, inner);
      map[key] = std::move(inner);
    }
  } else {
    for (auto& [k, inner] : map) {
      int32_t key = k;
      io.i32(key);
      transfer_int_map(io, inner);
    }
  }
}

template <class Io>
void transfer_int_list_list(Io& io, TeamLists& lists) {
  uint32_t n = io.count(lists.size());
  transfer_list(io, lists, n, 4, [&](IntList& inner) { transfer_int_list(io, inner); });
}

template <class Io>
void transfer_pair_list(Io& io, PairList& list) {
  uint32_t n = io.count(list.size());
  transfer_list(io, list, n, 6, [&](SupplyLinkShare& p) {
    io.u16(p.m_player);
    io.i32(p.m_share);
  });
}
