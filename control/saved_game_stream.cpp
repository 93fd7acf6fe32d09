// The saved-game stream, section by section: the writer and its exact inverse.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Source/engine_object.h"
#include "control/game_controller.h"
#include "control/saved_game.h"
#include "control/saved_game_sections.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/weather_tables.h"
#include "packets/archive_records.h"
#include "packets/order_point_wire.h"
#include "packets/pregame_packets.h"
#include "packets/report_packets.h"
#include "packets/wire.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

namespace {

// A record cut off at the end of the recording would stop every replay there,
// hiding all the continued game records behind it: only whole records are kept.
std::size_t whole_records_length(std::vector<uint8_t>& bytes) {
  // The bytes are read in place as a read-only stream, so the archive reader can run on them as on
  // a file. If the stream cannot be opened, the full length is returned and nothing is cut off.
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!stream) return bytes.size();
  // Moves on only after a record has been read in full, so a failed read leaves it at the end of
  // the last whole one. With records of 100 and 50 bytes and 20 bytes of a third, it goes 0, 100,
  // 150 and stays at 150.
  std::size_t whole = 0;
  ArchiveRecord record;
  while (read_archive_record(stream, record)) whole = static_cast<std::size_t>(std::ftell(stream));
  std::fclose(stream);
  return whole;
}

// Used by writer and reader alike while PROP_332 is 0. The stream has no section tags, only a
// fixed order, so the reader relies on this number alone to know that the layout is its own.
constexpr int32_t kSavedGameVersion = 392;

// Appends big-endian values to the stream.
class StreamOut {
 public:
  void u8(int v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    m_bytes.insert(m_bytes.end(), b, b + 2);
  }
  // Takes 64 bits so that sizes, ids and signed values pass through one method; only the low 32
  // bits are written. 392 goes out as 00 00 01 88, and -1 as four FF bytes, which the reader takes
  // back as -1.
  void u32(int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
  }
  // Four bytes for a place on the map. The minimum element sizes the reader gives to count() for
  // lists of places are built on this.
  void loc(MapLoc l) {
    u16(l.x);
    u16(l.y);
  }
  void raw(const uint8_t* p, std::size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }
  // A body with its length; an empty body is a section that has no form.
  void block(const std::vector<uint8_t>& body) {
    // The failure sticks but does not stop the writing: the sections after it are still written,
    // and encode_saved_game_stream looks at ok() once at the end.
    if (body.empty()) m_ok = false;
    u32(static_cast<int64_t>(body.size()));
    raw(body.data(), body.size());
  }
  void str(const OwnedString& s) {
    u32(static_cast<int64_t>(s.wire_size()));
    if (!s.is_null()) raw(reinterpret_cast<const uint8_t*>(s.get()), s.wire_size());
  }
  void fail() { m_ok = false; }
  bool ok() const { return m_ok; }
  // Gives out the buffer itself, so that the append functions and the unit records can write in
  // place. Whoever changes it must leave its size at the end of the written bytes, because the
  // next value goes there.
  std::vector<uint8_t>& bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_ok = true;
};

// Reads the stream; every count is bounded by the bytes left before anything
// is made for it.
class StreamIn {
 public:
  StreamIn(const uint8_t* data, std::size_t len) : m_reader(data, len) {}
  bool ok() const { return m_reader.ok(); }
  void fail() { m_reader.fail(); }
  std::size_t remaining() const { return m_reader.remaining(); }
  int32_t u32() {
    // Starts at 0 so that a read which stores nothing yields 0 rather than a random value. A 0
    // therefore proves nothing by itself; callers must also look at ok().
    int32_t v = 0;
    m_reader.i32(v);
    return v;
  }
  uint8_t u8() {
    uint8_t v = 0;
    m_reader.byte(v);
    return v;
  }
  MapLoc loc() {
    MapLoc l;
    m_reader.loc(l);
    return l;
  }
  // A count of elements of at least elem_min bytes each.
  uint32_t count(std::size_t elem_min) {
    // Taken as unsigned, so a stored -1 asks for 4294967295 elements and does not slip through as
    // a negative number. A count that does not fit becomes 0, and the loop behind it then makes
    // nothing: 1000 elements of at least 4 bytes need 4000 bytes left.
    const auto n = static_cast<uint32_t>(u32());
    return m_reader.fits(n, elem_min) ? n : 0;
  }
  // The bytes of a block, which stays valid as long as the stream does.
  bool block(const uint8_t*& data, std::size_t& len) {
    const auto n = static_cast<uint32_t>(u32());
    // ok() has to be asked first: a length that could not be read comes back as 0 and would
    // otherwise pass for an empty block.
    if (!ok() || n > remaining()) {
      fail();
      return false;
    }
    // The start is taken before filler() steps over the body. It points into the caller's data
    // without a copy, which is also how the reader later works out where the set-up section lies.
    data = m_reader.cursor();
    len = n;
    m_reader.filler(n);
    return ok();
  }
  std::vector<uint8_t> bytes(std::size_t n) {
    std::vector<uint8_t> v;
    // Compared at full width, before the size is narrowed to 32 bits and before any memory is made
    // for it.
    if (n > remaining()) {
      fail();
      return v;
    }
    m_reader.bytes(v, static_cast<uint32_t>(n));
    return v;
  }
  OwnedString str() {
    OwnedString s;
    m_reader.str(s);
    return s;
  }

 private:
  WireReader m_reader;
};

// Units are scattered over the heap: their lines are asked for this many
// units ahead of their use.
constexpr std::size_t kFetchAhead = 16;

// The unit records' room: most fit in kRecordRoom bytes; the stream grows
// kStreamStretch bytes at a time while they are written.
constexpr std::size_t kRecordRoom = 1024;
// Must not be smaller than kRecordRoom: the stream is stretched when less than kRecordRoom is
// left, and this is then all the room behind the last record. With records of 150 bytes, one
// stretch serves about a hundred units.
constexpr std::size_t kStreamStretch = 16 * 1024;

// Asks for the cache lines of one unit from its start up to m_visited. This leans on the order of
// the members: a saved field declared after m_visited would still be written correctly, but would
// not be fetched ahead.
void fetch_unit(const EngineUnit* unit) {
  // The saved fields end before the move-to memory.
  const auto* bytes = reinterpret_cast<const char*>(unit);
  const auto* end = reinterpret_cast<const char*>(&unit->m_visited);
  for (const char* at = bytes; at < end; at += 64) __builtin_prefetch(at);
  // A unit need not start on a 64-byte line, so the steps of the loop can miss the last line. With
  // 128 bytes starting 32 into a line, the steps touch bytes 32 and 96, while the last byte, 159,
  // lies on a third line.
  __builtin_prefetch(end - 1);
}

// A tree's values in key order. A tree walk is a chain of cache misses, one
// node after the other: walked as stretches side by side (split by key), the
// misses of the stretches overlap.
template <class Tree, class Value, class Get>
void list_tree(const Tree& tree, std::vector<Value>& out, Get&& get) {
  out.clear();
  out.reserve(tree.size());
  // The first and last keys are read next, which needs at least one entry.
  if (tree.empty()) return;
  constexpr std::size_t kStretches = 8;
  using Key = typename Tree::key_type;
  // Held in 64 bits so that the span of 32-bit keys, multiplied by up to 7, cannot overflow.
  const int64_t first = tree.begin()->first, last = tree.rbegin()->first;
  std::array<typename Tree::const_iterator, kStretches + 1> bounds;
  bounds[0] = tree.begin();
  bounds[kStretches] = tree.end();
  // Splits the key range evenly, not the entries: keys from 100 to 900 give borders at 200, 300
  // and so on up to 800. With keys 5 and 6 only, all the inner borders fall on 5, so the first
  // seven stretches are empty and the last one holds both entries.
  for (std::size_t k = 1; k < kStretches; ++k)
    bounds[k] = tree.lower_bound(static_cast<Key>(first + (last - first) * static_cast<int64_t>(k) / kStretches));
  std::array<typename Tree::const_iterator, kStretches> at;
  std::array<std::vector<Value>, kStretches> parts;
  for (std::size_t k = 0; k < kStretches; ++k) {
    at[k] = bounds[k];
    // Room for an even spread and a little more. Where keys crowd into one stretch, its list
    // simply grows.
    parts[k].reserve(tree.size() / kStretches + 16);
  }
  // Each round takes one entry from every stretch that still has some, which is what lets their
  // cache misses overlap. It ends with the first round in which no stretch had an entry left.
  for (bool more = true; more;) {
    more = false;
    for (std::size_t k = 0; k < kStretches; ++k)
      if (at[k] != bounds[k + 1]) {
        parts[k].push_back(get(*at[k]));
        ++at[k];
        more = true;
      }
  }
  // Each stretch ends where the next one begins and is itself in key order, so joining them in
  // turn gives the whole tree in key order with no entry lost or doubled.
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
}

// Every unit in id order: from the engine's flat list, or its tree should the
// two ever differ.
void list_units(const GE& e, std::vector<const EngineUnit*>& units) {
  const auto& entries = e.m_unit_order.entries();
  // Only the sizes are compared. When they differ, the tree decides, since it holds the units
  // themselves.
  if (e.m_unit_order.size() != e.m_units.size()) {
    list_tree(e.m_units, units, [](const auto& entry) -> const EngineUnit* { return entry.second.get(); });
    return;
  }
  units.clear();
  units.reserve(entries.size());
  for (const auto& [id, unit] : entries)
    if (unit) units.push_back(unit);
}

// The units' ids in ascending order, into one reused list.
void ids_of(const std::vector<const EngineUnit*>& units, std::vector<int32_t>& ids) {
  ids.clear();
  ids.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i + kFetchAhead < units.size()) __builtin_prefetch(units[i + kFetchAhead]);
    ids.push_back(units[i]->id());
  }
  // The units arrive in the order of the tree they were listed from, which need not be the order
  // of their ids, and the id sets are written ascending.
  sort_unit_ids(ids);
}

// Entry t is the category bit for table t of GE::location_tables(). The reader puts the units of
// the t-th id set back under this bit, so the order and number here must match the engine's
// tables.
constexpr uint16_t kLocationBits[7] = {LOC_GROUND,     LOC_OVERFLIGHT, LOC_DEFFIRE,    LOC_ORBIT,
                                       LOC_ORBIT_DEFFIRE, LOC_SUB,     LOC_SUB_DEFFIRE};

// Writes a sparse map as a plain row of values, one for each key from 0 up. A missing key becomes
// 0, so {0: 5, 2: 7} for three players goes out as 5, 0, 7. The reader then makes an entry for
// each of them, including the one that was missing.
template <class Map>
void write_u32_per_player(StreamOut& out, const Map& map, int32_t players) {
  for (int32_t p = 0; p < players; ++p) {
    auto it = map.find(p);
    out.u32(it == map.end() ? 0 : it->second);
  }
}

// Each proposal takes 12 bytes, the minimum read_treaty_lists gives to count(). The lists are
// indexed without a check here; tables_sized has vouched for them.
void write_treaty_lists(StreamOut& out, const std::vector<std::vector<TreatyProposal>>& lists, int32_t players) {
  for (int32_t p = 0; p < players; ++p) {
    const auto& list = lists[static_cast<std::size_t>(p)];
    out.u32(static_cast<int64_t>(list.size()));
    for (const TreatyProposal& t : list) {
      out.u32(t.m_proposer);
      out.u32(t.m_answer);
      out.u32(t.m_kind);
    }
  }
}

// Writes one player's list only, unlike write_treaty_lists, because the caller goes through four
// tables for one player before it turns to the next.
void write_buffer_lists(StreamOut& out, const std::vector<std::vector<std::vector<uint8_t>>>& lists, int32_t p) {
  const auto& list = lists[static_cast<std::size_t>(p)];
  out.u32(static_cast<int64_t>(list.size()));
  for (const auto& buffer : list) {
    out.u32(static_cast<int64_t>(buffer.size()));
    out.raw(buffer.data(), buffer.size());
  }
}

// Every per-player table the writer walks has a slot for each player.
bool tables_sized(const GE& e) {
  const auto n = static_cast<std::size_t>(e.m_total_players);
  // The writer indexes these tables without further checks, so a new per-player table in the
  // stream belongs in this list too. View grids and resource memory may also be empty, since their
  // sections have a form for that: a count of 0.
  return e.m_hardspot_maps.size() >= n && e.m_hardspot_maps_ovflt.size() >= n && e.m_hardspot_maps_orbit.size() >= n &&
         e.m_hardspot_maps_sub.size() >= n && e.m_dcalc.size() >= n && e.m_stats.size() >= n &&
         e.m_in_play.size() >= n && e.m_to_place.size() >= n && e.m_gifts_sent.size() >= n &&
         e.m_gifts_offered.size() >= n && e.m_order_points.size() >= n && e.m_terrain_notes.size() >= n &&
         e.m_treaty_proposals.size() >= n && e.m_treaty_pending.size() >= n && e.m_reported_sightings.size() >= n &&
         e.m_new_sightings.size() >= n && e.m_reported_combats.size() >= n && e.m_new_combats.size() >= n &&
         (e.m_view_grids.empty() || e.m_view_grids.size() >= n) &&
         (e.m_resource_memory.empty() || e.m_resource_memory.size() >= n);
}

}  // namespace

// Writes all 52 sections in the order in which decode_saved_game_stream reads them; a change to
// one side needs the same change on the other. It gives false when there is no engine, a table is
// too short or a section has no form, and result is then left as it was.
bool encode_saved_game_stream(GameController& controller, std::vector<uint8_t>& result) {
  GE* engine = controller.m_engine.get();
  if (!engine || !tables_sized(*engine)) return false;
  GE& e = *engine;
  const int32_t players = e.m_total_players;
  const auto P = [](int32_t p) { return static_cast<std::size_t>(p); };
  StreamOut out;
  // Room for the whole stream at once: mostly unit records, their ids in the
  // location index, and the squares of the map and the explored grids; or, when
  // more, the last stream's size and a little over, which also counts the game
  // record and the AI data.
  const std::size_t squares = e.m_map ? static_cast<std::size_t>(e.m_map->width()) * e.m_map->height() : 0;
  // Comes to 65536 bytes, 144 for each unit and, for each square, 3 plus one per explored grid.
  // 1000 units on a 100 by 100 map with 4 grids give 65536 + 144000 + 70000 = 279536. It is only a
  // reservation: too low a figure costs a regrowth, not the save.
  const std::size_t estimate = (std::size_t{1} << 16) + e.m_units.size() * (4 + UNIT_RECORD_FIXED_SIZE + 32 + 8) +
                               squares * (3 + e.m_view_grids.size());
  // Relaxed order is enough, because the number is only a hint and no other data is handed over
  // with it. A last stream of 800000 bytes reserves 900000.
  const std::size_t last = controller.m_saved_stream_size.load(std::memory_order_relaxed);
  out.bytes().reserve(std::max(estimate, last + last / 8));

  // 1 to 6: the version and the databases.
  out.u32(get_int_property(PROP_332) != 0 ? get_int_property(PROP_332) : kSavedGameVersion);
  out.block(encode_unit_db_header(e.m_unit_db));
  // Lists of blocks all follow this pattern: a count, then each body behind its own length. An
  // empty body still costs 4 bytes, hence the reader's count(4).
  out.u32(static_cast<int64_t>(e.m_unit_db.icon_sets.size()));
  for (const auto& [key, set] : e.m_unit_db.icon_sets) out.block(encode_icon_set(*set));
  out.u32(static_cast<int64_t>(e.m_unit_db.types.size()));
  for (const UnitType* type : e.m_unit_db.types)
    if (!append_unit_type(*type, out.bytes())) out.fail();
  out.block(encode_terrain_db_header(e.m_terr_db));
  out.u32(static_cast<int64_t>(e.m_terr_db.categories.size()));
  for (const TerrainCategory* c : e.m_terr_db.categories) out.block(encode_terrain_category(*c));

  // 7 to 11: the set-up, the map, the grids, the id counter and the units.
  out.block(encode_game_config(controller.m_config.m_ai_registry, controller.m_config));
  if (!append_game_map(e.m_map.get(), e.m_gsi->m_rules.m_def_weather_sel == 1, out.bytes())) out.fail();
  if (e.m_view_grids.empty()) {
    out.u32(0);
  } else {
    // Exactly one grid for each player, even if the table has more slots; the reader accepts
    // either none or the player count.
    out.u32(players);
    for (int32_t p = 0; p < players; ++p) {
      if (!e.m_view_grids[P(p)]) return false;
      out.block(encode_explored_grid(*e.m_view_grids[P(p)]));
    }
  }
  // Goes before the units and hard spots, so that the reader can hold each of their ids against it
  // as they arrive.
  out.u32(next_object_id);
  out.u32(static_cast<int64_t>(e.m_units.size()));
  std::vector<const EngineUnit*> units;
  list_units(e, units);
  const auto tables = e.location_tables();
  // The location tables' ids are gathered on the same pass: in id order, each
  // unit as often as it stands in the table.
  std::array<std::vector<int32_t>, GE::kLocationTables> table_ids;
  // Reserved to the size each list should reach, so that the lists do not regrow during the pass
  // over the units.
  for (std::size_t t = 0; t < GE::kLocationTables; ++t) table_ids[t].reserve(tables[t]->size());
  // The records are written straight into the stream, grown a zero-filled
  // stretch at a time; a record longer than the room left takes the
  // appending way.
  std::vector<uint8_t>& bytes = out.bytes();
  // The true end of the stream during this loop. The vector itself may be longer, with zero bytes
  // behind this point, so nothing may be appended through out until the vector has been cut back
  // to it.
  std::size_t end = bytes.size();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i + kFetchAhead < units.size()) fetch_unit(units[i + kFetchAhead]);
    // A second step of fetching: the name's text lies elsewhere on the heap, and its address is in
    // the unit. The unit was asked for 16 places ahead, so 8 places ahead its pointer has probably
    // arrived.
    if (i + kFetchAhead / 2 < units.size()) __builtin_prefetch(units[i + kFetchAhead / 2]->m_name.get());
    const EngineUnit& unit = *units[i];
    if (bytes.size() - end < kRecordRoom) bytes.resize(end + kStreamStretch);
    // 0 can mean too little room or a unit that has no form. The appending way below tells the two
    // apart, as it needs no room and fails only for the second.
    const std::size_t written = write_unit_record(unit, bytes.data() + end, bytes.size() - end);
    if (written != 0) {
      end += written;
    } else {
      // Cut back first, because the appending function writes behind the vector's last byte, and
      // zeros or a half-written record may lie beyond end.
      bytes.resize(end);
      if (!append_unit_record(unit, bytes)) out.fail();
      end = bytes.size();
    }
    // Most units stand in one table: only the tables with entries are visited,
    // byte t of the word holding table t's count.
    static_assert(sizeof unit.m_table_entries <= sizeof(uint64_t));
    // Holds the seven counts side by side, so that empty tables cost nothing. A unit once in table
    // 0 and twice in table 3 gives 0x02000001: the lowest set bit is 0, which means table 0, and
    // once that byte is cleared it is bit 25, and 25 / 8 is table 3.
    uint64_t entries = 0;
    for (std::size_t t = 0; t < GE::kLocationTables; ++t) entries |= uint64_t{unit.m_table_entries[t]} << (8 * t);
    while (entries != 0) {
      const auto t = static_cast<std::size_t>(__builtin_ctzll(entries) / 8);
      // Puts the id in as many times as the count says. The units come in id order, so each list
      // ends up ascending without a sort.
      table_ids[t].insert(table_ids[t].end(), static_cast<uint8_t>(entries >> (8 * t)), unit.id());
      entries &= ~(uint64_t{0xFF} << (8 * t));
    }
  }
  // Drops the unused rest of the last stretch; otherwise its zeros would stand between the last
  // unit and the hard spots.
  bytes.resize(end);

  // 12: every player's hard spots, the four maps one after the other.
  out.u32(players);
  for (int32_t p = 0; p < players; ++p) {
    // One count covers all four maps. Each spot carries its own level, and the reader picks the
    // map from that, so the stream need not mark where one map ends.
    const HardSpotMap* maps[] = {&e.m_hardspot_maps[P(p)], &e.m_hardspot_maps_ovflt[P(p)],
                                 &e.m_hardspot_maps_orbit[P(p)], &e.m_hardspot_maps_sub[P(p)]};
    std::size_t n = 0;
    for (const HardSpotMap* m : maps) n += m->size();
    out.u32(static_cast<int64_t>(n));
    for (const HardSpotMap* m : maps)
      for (const auto& [key, spot] : *m) out.block(encode_spot(*spot));
  }

  // 13 to 16: treaties, drain figures, statistics, supply links.
  if (e.m_relations) {
    out.block(encode_alliance_table(*e.m_relations));
  } else {
    // The section has no form for a missing matrix, so an empty one with the configuration's
    // default rules stands in. An engine read back from the stream therefore has a matrix in
    // either case.
    const GameConfig& c = *e.m_gsi;
    RelationMatrix none(c.m_def_ally_spot, c.m_def_ally_explore, c.m_def_ally_reveal, c.m_def_ally_stack,
                        c.m_def_ally_supp, c.m_def_ally_teams, c.m_def_ally_break);
    out.block(encode_alliance_table(none));
  }
  // The player count is repeated in front of such tables as a checkpoint: a reader that has lost
  // its place very likely finds another number here and stops.
  out.u32(players);
  for (int32_t p = 0; p < players; ++p) out.block(encode_drain_state(*e.m_dcalc[P(p)]));
  out.u32(players);
  for (int32_t p = 0; p < players; ++p) out.block(encode_player_statistics(e.m_stats[P(p)]));
  out.u32(static_cast<int64_t>(e.m_supply_pairs.size()));
  for (const auto& link : e.m_supply_pairs) out.block(encode_supply_pair(*link));

  // 17 to 29: phase and turn order.
  out.u32(e.m_phase);
  out.u8(e.m_in_contact ? 1 : 0);
  out.u32(e.m_next_turn);
  // One more than the highest key, as the values go out as a row from key 0. Keys 0 and 3 give
  // four values, with 0 for keys 1 and 2.
  const int32_t turn_keys = e.m_player_turn.empty() ? 0 : e.m_player_turn.rbegin()->first + 1;
  out.u32(turn_keys);
  write_u32_per_player(out, e.m_player_turn, turn_keys);
  // Gaps come back as entries of 0. The AI data at the end treats such an entry just like a
  // missing one: the turn has not begun.
  const int32_t started_keys = e.m_turn_started.empty() ? 0 : e.m_turn_started.rbegin()->first + 1;
  out.u32(started_keys);
  for (int32_t k = 0; k < started_keys; ++k) {
    auto it = e.m_turn_started.find(k);
    out.u8(it == e.m_turn_started.end() ? 0 : it->second);
  }
  out.u32(e.m_turn);
  out.u32(e.m_cur_player);
  out.u8(e.m_continued ? 1 : 0);
  out.u32(players);
  for (int32_t p = 0; p < players; ++p) out.u8(e.m_in_play[P(p)]);
  write_u32_per_player(out, e.m_scores, players);
  for (int32_t p = 0; p < players; ++p) {
    auto it = e.m_bought.find(p);
    out.u8(it == e.m_bought.end() ? 0 : it->second);
  }
  write_u32_per_player(out, e.m_cities_to_select, players);
  for (int32_t p = 0; p < players; ++p) {
    out.u32(static_cast<int64_t>(e.m_to_place[P(p)].size()));
    for (const BasicId& id : e.m_to_place[P(p)]) out.u32(id.Value());
  }

  // 30 to 32: countdowns, the location index, the random generator.
  out.block(encode_victory_countdowns(e.m_countdowns));
  for (std::size_t t = 0; t < GE::kLocationTables; ++t) {
    // Counts out of step with a table (a unit it holds that the engine does not)
    // take the table's own entries.
    if (table_ids[t].size() != tables[t]->size()) {
      // The list of all units has done its work by now, so units serves as scratch space here.
      list_tree(*tables[t], units, [](const auto& entry) -> const EngineUnit* { return entry.second; });
      ids_of(units, table_ids[t]);
    }
    append_unit_id_set(table_ids[t], e, out.bytes());
  }
  int state_size = 0;
  // The exported array belongs to this function. The block is built from a copy, so the array can
  // be deleted directly after it.
  unsigned char* state = mt_export_state(state_size);
  if (!state || state_size <= 0) return false;
  out.block(std::vector<uint8_t>(state, state + state_size));
  delete[] state;

  // 33 to 44: gifts, order points, notes, clocks, regions, labels, treaties.
  for (const auto* gifts : {&e.m_gifts_sent, &e.m_gifts_offered})
    for (int32_t p = 0; p < players; ++p) {
      const auto& list = (*gifts)[P(p)];
      out.u32(static_cast<int64_t>(list.size()));
      for (const EngineUnit* unit : list) out.u32(unit ? unit->id() : -1);
    }
  for (int32_t p = 0; p < players; ++p) {
    const auto& points = e.m_order_points[P(p)];
    out.u32(static_cast<int64_t>(points.size()));
    for (const auto& point : points) {
      // Sized first and filled afterwards. The encoder must fill exactly the promised size, or the
      // save fails; a shorter result would leave zeros at the end of the body. A null point has an
      // empty body and fails as well.
      std::vector<uint8_t> body(point ? size_order_point(*point) : 0);
      WireWriter writer(body.data(), body.size());
      if (!point || encode_order_point(writer, *point) != body.size()) out.fail();
      out.block(body);
    }
  }
  for (int32_t p = 0; p < players; ++p) {
    const auto& notes = e.m_terrain_notes[P(p)];
    out.u32(static_cast<int64_t>(notes.size()));
    for (const auto& [key, note] : notes) {
      std::vector<uint8_t> body(note ? size_map_note(*note) : 0);
      WireWriter writer(body.data(), body.size());
      if (!note || encode_map_note(writer, *note) != body.size()) out.fail();
      out.block(body);
    }
  }
  write_u32_per_player(out, e.m_time_bank, players);
  for (const auto* region : {&e.m_ctf_spawns, &e.m_koth_region}) {
    out.u32(static_cast<int64_t>(region->size()));
    for (MapLoc l : *region) out.loc(l);
  }
  // -1 stands for no flag unit; the reader takes any other value as the id of a unit that must
  // exist.
  out.u32(e.m_flag_unit ? e.m_flag_unit->id() : -1);
  out.u32(static_cast<int64_t>(e.m_map_labels.size()));
  for (const auto& [key, text] : e.m_map_labels) {
    // The key is turned back into a place, so the stream holds coordinates and does not depend on
    // how keys are packed in memory.
    out.loc(MapLoc::from_key(key));
    out.str(text);
  }
  out.str(e.m_scenario_text);
  write_treaty_lists(out, e.m_treaty_proposals, players);
  write_treaty_lists(out, e.m_treaty_pending, players);

  // 45 to 50: logged buffers, resource memory, weather, votes.
  for (int32_t p = 0; p < players; ++p)
    for (const auto* lists : {&e.m_reported_sightings, &e.m_new_sightings, &e.m_reported_combats, &e.m_new_combats})
      write_buffer_lists(out, *lists, p);
  if (e.m_resource_memory.empty()) {
    out.u32(0);
  } else {
    out.u32(players);
    for (int32_t p = 0; p < players; ++p) {
      const auto& memory = e.m_resource_memory[P(p)];
      out.u32(static_cast<int64_t>(memory.size()));
      for (const auto& [key, value] : memory) {
        out.loc(MapLoc::from_key(key));
        out.u32(value);
      }
    }
  }
  out.u32(static_cast<int64_t>(e.m_weather_kinds.size()));
  for (const auto& [kind, t] : e.m_weather_kinds) {
    // The kind comes from the record itself, not from the map's key, and the reader uses it as the
    // key. The two must agree for the table to come back the same.
    out.u32(t->m_kind);
    for (const auto* weights : {&t->m_next_weights, &t->m_cell_weights}) {
      out.u32(static_cast<int64_t>(weights->size()));
      for (const auto& [k, w] : *weights) {
        out.u32(k);
        out.u32(w);
      }
    }
  }
  out.u32(static_cast<int64_t>(e.m_weather_systems.size()));
  for (const auto& s : e.m_weather_systems) {
    out.u32(s->m_x_extent);
    out.u32(s->m_y_extent);
    out.loc(s->m_centre);
    out.u32(s->m_direction);
    out.u32(s->m_kind);
    out.u32(s->m_n);
    // The cells are written without a count: the reader expects n times n of them from m_n alone.
    // A different number would shift everything behind it.
    if (s->m_cells.size() != static_cast<std::size_t>(s->m_n) * static_cast<std::size_t>(s->m_n)) return false;
    for (const WeatherCell& c : s->m_cells) {
      out.u8(c.m_life);
      out.u8(c.m_kind);
    }
    out.u32(static_cast<int64_t>(s->m_queue.size()));
    for (int32_t k : s->m_queue) out.u32(k);
  }
  out.u32(static_cast<int64_t>(e.m_weather_by_turn.size()));
  for (const auto& [turn, records] : e.m_weather_by_turn) {
    out.u32(turn);
    out.u32(static_cast<int64_t>(records.size()));
    for (const WeatherRecord& r : records) {
      out.loc(r.m_loc);
      out.u32(r.m_heading);
      out.u32(r.m_current);
      out.u32(r.m_forecast);
    }
  }
  out.u32(static_cast<int64_t>(e.m_victory_votes.size()));
  for (const auto& [player, vote] : e.m_victory_votes) {
    out.u32(player);
    out.u8(vote);
  }

  // 51: the game record, copied by the engine into the stream.
  if (!e.append_record_file(out.bytes())) return false;

  // 52: each seat's AI data, taken from seats that have begun a turn.
  RRobinPlayerManager* manager = controller.m_player_manager.get();
  const int32_t seats = manager ? manager->m_player_count : players;
  for (int32_t seat = 0; seat < seats; ++seat) {
    auto started = e.m_turn_started.find(seat);
    PlayerInterface* object =
        static_cast<std::size_t>(seat) < controller.m_players.size() ? controller.m_players[P(seat)].get() : nullptr;
    // Such a seat gets a length of 0, so that the entries stay in seat order, and its player
    // object is not asked to prepare anything.
    if (!manager || !object || started == e.m_turn_started.end() || !started->second) {
      out.u32(0);
      continue;
    }
    // Preparing, fetching and releasing go together in this order. The bytes must be copied into
    // the stream before release_saved_data() is called.
    const int size = object->prep_saved_data();
    if (size <= 0) {
      out.u32(0);
      continue;
    }
    const uint8_t* data = object->get_saved_data();
    // The length follows the pointer: without data it must be 0, or the reader would take the
    // bytes of the next seat for this one.
    out.u32(data ? size : 0);
    if (data) out.raw(data, static_cast<std::size_t>(size));
    object->release_saved_data();
  }

  if (!out.ok()) return false;
  // Stored only for a finished stream, as the reservation hint for the next save. It has to come
  // before the move below, which takes the bytes out of the buffer.
  controller.m_saved_stream_size.store(out.bytes().size(), std::memory_order_relaxed);
  result = std::move(out.bytes());
  return true;
}

// ---- the reader

namespace {

// One decoder's verdict per section: the first failure ends the read.
class Decoding {
 public:
  Decoding(const uint8_t* data, std::size_t len) : in(data, len) {}
  // Two sources of failure in one answer: m_ok falls when a value or a section is refused, in.ok()
  // when the bytes themselves run out.
  bool ok() const { return m_ok && in.ok(); }
  void fail() { m_ok = false; }
  // The next block through a decoder that takes (data, len).
  template <class F>
  void block(F&& decode) {
    const uint8_t* data = nullptr;
    std::size_t len = 0;
    // After a failure no further block is read and no decoder runs, so sections can follow one
    // another without a check in between.
    if (!ok() || !in.block(data, len)) return fail();
    if (!decode(data, len)) fail();
  }
  // A u32 that must equal the player count.
  void players(int32_t expected) {
    if (in.u32() != expected) fail();
  }
  StreamIn in;

 private:
  bool m_ok = true;
};

// A range test, so it relies on the levels being numbered from LEVEL_ORBITAL through
// LEVEL_SUB_GROUND without foreign values between them.
bool valid_level(int32_t level) { return level >= LEVEL_ORBITAL && level <= LEVEL_SUB_GROUND; }

// Orbit and re-entry share one set of maps and one bit. For a level without maps the result is
// null and bit is left untouched, so callers must test the pointer first.
std::vector<HardSpotMap>* spot_maps_of(GE& e, int32_t level, uint16_t& bit) {
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: bit = HS_ORBIT; return &e.m_hardspot_maps_orbit;
    case LEVEL_OVERFLIGHT: bit = HS_OVERFLIGHT; return &e.m_hardspot_maps_ovflt;
    case LEVEL_GROUND: bit = HS_GROUND; return &e.m_hardspot_maps;
    case LEVEL_SUB_GROUND: bit = HS_SUB; return &e.m_hardspot_maps_sub;
    default: return nullptr;
  }
}

// The set-up section and the databases read before it.
bool fill_config(const uint8_t* data, std::size_t len, const AIRegistry& registry, const UnitDB& units,
                 const TerrDB& terrain, GameConfig& config) {
  // The databases go in first: the set-up's units take their types from them.
  config.m_unit_db.clear();
  // The configuration gets its own copy, so the same databases can be used again for the engine or
  // for a second configuration. Clearing first keeps entries the configuration already held from
  // mixing with those of the file.
  config.m_unit_db.copy_from(units);
  config.m_terr_db.clear();
  config.m_terr_db.copy_from(terrain);
  return decode_game_config(data, len, registry, config);
}

void read_treaty_lists(Decoding& d, std::vector<std::vector<TreatyProposal>>& lists, int32_t players) {
  for (int32_t p = 0; p < players && d.ok(); ++p) {
    const uint32_t n = d.in.count(12);
    auto& list = lists[static_cast<std::size_t>(p)];
    list.clear();
    for (uint32_t i = 0; i < n && d.ok(); ++i) {
      TreatyProposal t;
      t.m_proposer = d.in.u32();
      t.m_answer = d.in.u32();
      t.m_kind = d.in.u32();
      // The proposer must be a real player, while the answer may also be -1. The entry is still
      // added after a failure; that does no harm, because the whole result is then thrown away.
      if (t.m_proposer < 0 || t.m_proposer >= players || t.m_answer < -1 || t.m_answer >= players) d.fail();
      list.push_back(t);
    }
  }
}

}  // namespace

// Returns 0, SAVED_GAME_WRONG_VERSION or SAVED_GAME_MALFORMED, and result.engine is set only with
// 0. The engine is built on config and keeps pointing to it, so config must outlive it, unless
// adopt_saved_game_config moves the engine to another one. On failure config and result may be
// partly filled.
int32_t decode_saved_game_stream(const uint8_t* data, std::size_t len, const AIRegistry& registry, GameConfig& config,
                                 DecodedSavedGame& result) {
  Decoding d(data, len);
  const int32_t version = d.in.u32();
  if (!d.ok()) return SAVED_GAME_MALFORMED;
  // The same choice as in the writer. It comes before any other section is read, so a stream of
  // another layout is reported as a wrong version and not as malformed; one too short to hold the
  // number counts as malformed.
  const int32_t expected = get_int_property(PROP_332) != 0 ? get_int_property(PROP_332) : kSavedGameVersion;
  if (version != expected) return SAVED_GAME_WRONG_VERSION;

  // 2 to 6: the databases, read aside until the engine exists.
  UnitDB units;
  TerrDB terrain;
  d.block([&](const uint8_t* p, std::size_t n) { return decode_unit_db_header(p, n, units) == LobbyDecode::ok; });
  uint32_t count = d.in.count(4);
  for (uint32_t i = 0; i < count && d.ok(); ++i)
    d.block([&](const uint8_t* p, std::size_t n) {
      std::unique_ptr<IconSet> set;
      // A number that appears twice is refused. Until all tests have passed, the unique_ptr owns
      // the set and frees it on the way out.
      if (decode_icon_set(p, n, set) != LobbyDecode::ok || !set || units.icon_sets.count(set->number)) return false;
      // Read before release(): in a single assignment the right side is evaluated first, and set
      // would already be null when its number was needed for the index.
      const int32_t number = set->number;
      units.icon_sets[number] = set.release();
      return true;
    });
  count = d.in.count(4);
  for (uint32_t i = 0; i < count && d.ok(); ++i)
    d.block([&](const uint8_t* p, std::size_t n) {
      std::unique_ptr<UnitType> type;
      if (decode_unit_type(p, n, type) != LobbyDecode::ok || !type || units.find_type(type->basic_id)) return false;
      units.add_type(type.release());
      return true;
    });
  d.block([&](const uint8_t* p, std::size_t n) { return decode_terrain_db_header(p, n, terrain) == LobbyDecode::ok; });
  count = d.in.count(4);
  for (uint32_t i = 0; i < count && d.ok(); ++i)
    d.block([&](const uint8_t* p, std::size_t n) {
      std::unique_ptr<TerrainCategory> category;
      if (decode_terrain_category(p, n, category) != LobbyDecode::ok || !category) return false;
      terrain.add_category(category.release());
      return true;
    });

  // 7: the set-up; then the engine on it.
  d.block([&](const uint8_t* p, std::size_t n) {
    // The place of this section is remembered, because adopt_saved_game_config decodes it a second
    // time from the same bytes.
    result.config_offset = static_cast<std::size_t>(p - data);
    result.config_size = n;
    return fill_config(p, n, registry, units, terrain, config);
  });
  // The engine takes its player count and rules from the configuration, so it must not be built on
  // one that was only partly read.
  if (!d.ok()) return SAVED_GAME_MALFORMED;

  auto engine = std::make_unique<RRGE>(config);
  GE& e = *engine;
  e.m_unit_db.copy_from(units);
  // Only the engine's own copy is prepared for play; the copies in units and config stay as they
  // were read.
  e.m_unit_db.prepare_for_game();
  e.m_terr_db.copy_from(terrain);
  // The global points into the engine object. Moving the unique_ptr into result later does not
  // move that object, so the address stays right.
  set_current_unit_db(&e.m_unit_db);
  drain_switch = config.m_rules.m_def_prod_drain ? 1 : 0;
  const int32_t players = e.m_total_players;
  const auto P = [](int32_t p) { return static_cast<std::size_t>(p); };
  // Must come before the sections below, which index these tables by player without a size check.
  e.allocate_player_tables();
  // Not kept in the file: as a new game has them.
  e.m_explore_turn.assign(P(players), -1);

  // 8 to 11: map, grids, id counter, units.
  std::unique_ptr<GameMap> map;
  d.block([&](const uint8_t* p, std::size_t n) {
    if (!decode_game_map(p, n, map)) return false;
    // Every square's terrain must be one the terrain database knows.
    for (int32_t x = 0; map && x < map->width(); ++x)
      for (int32_t y = 0; y < map->height(); ++y)
        if (!e.m_terr_db.category_of_terrain(map->terrain_at_xy(x, y))) return false;
    return true;
  });
  // Set before the grids are read, since each grid is measured against the engine's map.
  e.set_map(std::move(map));
  const int32_t grids = d.in.u32();
  // Only none or one for each player. A negative count matches neither and is refused as well.
  if (grids != 0 && grids != players) d.fail();
  for (int32_t p = 0; p < grids && d.ok(); ++p)
    d.block([&](const uint8_t* b, std::size_t n) {
      std::unique_ptr<PlayerViewGrid> grid;
      if (!decode_explored_grid(b, n, grid)) return false;
      // A grid makes sense only over a map of exactly its size, so a stream with grids but no map
      // is refused.
      if (!e.m_map || grid->width() != e.m_map->width() || grid->height() != e.m_map->height()) return false;
      e.m_view_grids.push_back(std::move(grid));
      return true;
    });
  const auto counter = static_cast<uint32_t>(d.in.u32());
  // Host and cargo can name units that come later in the stream, so the ids wait here until every
  // unit exists.
  std::map<int32_t, DecodedUnit> links;
  count = d.in.count(UNIT_RECORD_FIXED_SIZE);
  for (uint32_t i = 0; i < count && d.ok(); ++i)
    d.block([&](const uint8_t* p, std::size_t n) {
      DecodedUnit u;
      if (!decode_unit_record(p, n, e.m_unit_db, u)) return false;
      const EngineUnit& unit = *u.unit;
      // The engine relies on every unit's type being in its database.
      if (!unit.m_type_info) return false;
      // Compared as unsigned, so that a negative id becomes a huge number and fails against an
      // ordinary counter: -1 turns into 4294967295. An id at or above the counter could be given
      // out again to a new object.
      if (e.m_units.count(unit.id()) || static_cast<uint32_t>(unit.id()) >= counter) return false;
      if (unit.m_owner < -1 || unit.m_owner >= players || !valid_level(unit.m_level)) return false;
      if (!unit.m_loc.is_none() && !e.valid_loc(unit.m_loc)) return false;
      // Copied out before the unit is handed over to the engine.
      const int32_t id = unit.id();
      e.index_unit(std::move(u.unit));
      links[id].host_id = u.host_id;
      links[id].cargo_ids = std::move(u.cargo_ids);
      return true;
    });
  // Host and cargo name each other and a unit is held once, so that no unit
  // sits in two holds or twice in one: then every unit that names a host is in
  // its hold when as many units are held as name a host.
  std::size_t hosted = 0;
  std::set<int32_t> held;
  for (auto& [id, link] : links) {
    if (!d.ok()) break;
    EngineUnit* unit = e.find_unit(id);
    if (link.host_id != -1) {
      ++hosted;
      unit->m_my_host = e.find_unit(link.host_id);
      if (!unit->m_my_host || unit->m_my_host == unit) d.fail();
    }
    for (int32_t cargo : link.cargo_ids) {
      EngineUnit* carried = e.find_unit(cargo);
      // Both sides must agree: the carried unit has to exist, name this one as its host and not be
      // in a hold already. The set spans all hosts, so a second mention anywhere is caught.
      const auto named = links.find(cargo);
      if (!carried || carried == unit || named == links.end() || named->second.host_id != id ||
          !held.insert(cargo).second) {
        d.fail();
        break;
      }
      unit->m_cargo.push_back(carried);
    }
  }
  // Catches the opposite gap, a unit whose host does not list it. If units 5 and 6 both name 9 as
  // host, but 9 lists only 5, then two are hosted and one is held, and the stream is refused.
  if (d.ok() && held.size() != hosted) d.fail();
  // A chain of hosts that comes back to itself would never end. Each unit is
  // walked once: a walk stops at a unit whose chain is known to end.
  std::map<const EngineUnit*, uint8_t> chain;  // 1: on the walk under way, 2: ends
  std::vector<const EngineUnit*> walk;
  for (const auto& [id, unit] : e.m_units) {
    if (!d.ok()) break;
    walk.clear();
    const EngineUnit* u = unit.get();
    // Reading chain[u] makes a 0 entry for a unit not yet met. The walk goes from host to host
    // until there is none or the next one already has a mark.
    for (; u && chain[u] == 0; u = u->m_my_host) {
      chain[u] = 1;
      walk.push_back(u);
    }
    // Mark 1 can only come from this same walk, so the chain has closed on itself: unit 1 in 2 and
    // 2 in 1 marks both and then meets 1 again. A chain 1, 2, 3 ends at null, and later walks from
    // 2 or 3 stop at once on mark 2.
    if (u && chain[u] == 1) d.fail();
    for (const EngineUnit* w : walk) chain[w] = 2;
  }

  // 12: hard spots, each into the map of its level.
  d.players(players);
  for (int32_t p = 0; p < players && d.ok(); ++p) {
    count = d.in.count(SPOT_FIXED_SIZE);
    for (uint32_t i = 0; i < count && d.ok(); ++i)
      d.block([&](const uint8_t* b, std::size_t n) {
        std::unique_ptr<HardSpot> spot;
        if (!decode_spot(b, n, e.m_unit_db, spot) || !e.valid_loc(spot->m_loc)) return false;
        if (static_cast<uint32_t>(spot->id()) >= counter) return false;
        if (spot->m_owner < -1 || spot->m_owner >= players) return false;
        uint16_t bit = 0;
        std::vector<HardSpotMap>* maps = spot_maps_of(e, spot->m_level, bit);
        if (!maps) return false;
        HardSpotMap& own = (*maps)[P(p)];
        const MapLoc loc = spot->m_loc;
        // One spot for each square within a player's map; a second would silently replace the
        // first.
        if (own.count(loc.key())) return false;
        own[loc.key()] = std::move(spot);
        // The bit is added to what the word already holds, because the spots of other players and
        // levels on the same square share it.
        uint16_t& word = e.m_square_categories[static_cast<std::size_t>(e.square_index(loc))];
        word = static_cast<uint16_t>(word | bit);
        return true;
      });
  }

  // 13 to 16.
  d.block([&](const uint8_t* p, std::size_t n) {
    // Each pair's players are checked before the teams are rebuilt, since the teams are worked out
    // anew from those lists.
    if (!decode_alliance_table(p, n, e.m_relations)) return false;
    for (const auto* list : {&e.m_relations->m_spot_pairs, &e.m_relations->m_explore_pairs,
                             &e.m_relations->m_stack_pairs, &e.m_relations->m_supply_pairs,
                             &e.m_relations->m_reveal_pairs, &e.m_relations->m_team_pairs})
      for (const TreatyRecord& r : *list)
        if (!e.valid_player(r.m_player_a) || !e.valid_player(r.m_player_b)) return false;
    e.m_relations->rebuild_teams();
    return true;
  });
  d.players(players);
  for (int32_t p = 0; p < players && d.ok(); ++p)
    d.block([&](const uint8_t* b, std::size_t n) {
      // The record names its own player, which must match the slot it is read into.
      return decode_drain_state(b, n, *e.m_dcalc[P(p)]) && e.m_dcalc[P(p)]->m_player == p;
    });
  d.players(players);
  for (int32_t p = 0; p < players && d.ok(); ++p)
    d.block([&](const uint8_t* b, std::size_t n) {
      std::size_t consumed = 0;
      // This decoder reports how many bytes it used instead of refusing leftovers itself, so the
      // test for an exact fit is made here. Order points and map notes below work the same way.
      return decode_player_statistics(b, n, e.m_stats[P(p)], consumed) && consumed == n;
    });
  count = d.in.count(SUPPLY_PAIR_SIZE);
  for (uint32_t i = 0; i < count && d.ok(); ++i)
    d.block([&](const uint8_t* b, std::size_t n) {
      std::unique_ptr<AllySupplyLink> link;
      if (!decode_supply_pair(b, n, link)) return false;
      if (!e.valid_player(link->m_player_a) || !e.valid_player(link->m_player_b)) return false;
      // Both players' calculators keep a plain pointer to the link, while m_supply_pairs owns it.
      // Moving the unique_ptr below leaves the link where it is, so these pointers hold. The
      // player numbers must be checked first, as they are used as indexes.
      e.m_dcalc[P(link->m_player_a)]->m_links.push_back(link.get());
      e.m_dcalc[P(link->m_player_b)]->m_links.push_back(link.get());
      e.m_supply_pairs.push_back(std::move(link));
      return true;
    });

  // 17 to 29.
  e.m_phase = d.in.u32();
  e.m_in_contact = d.in.u8() != 0;
  e.m_next_turn = d.in.u32();
  count = d.in.count(4);
  e.m_player_turn.clear();
  for (uint32_t k = 0; k < count && d.ok(); ++k) e.m_player_turn[static_cast<int32_t>(k)] = d.in.u32();
  count = d.in.count(1);
  e.m_turn_started.clear();
  for (uint32_t k = 0; k < count && d.ok(); ++k) e.m_turn_started[static_cast<int32_t>(k)] = d.in.u8();
  e.m_turn = d.in.u32();
  e.m_cur_player = d.in.u32();
  // -1 is accepted as well as the players' numbers.
  if (e.m_cur_player < -1 || e.m_cur_player >= players) d.fail();
  e.m_continued = d.in.u8() != 0;
  d.players(players);
  for (int32_t p = 0; p < players && d.ok(); ++p) e.m_in_play[P(p)] = d.in.u8();
  for (int32_t p = 0; p < players && d.ok(); ++p) e.m_scores[p] = d.in.u32();
  for (int32_t p = 0; p < players && d.ok(); ++p) e.m_bought[p] = d.in.u8();
  for (int32_t p = 0; p < players && d.ok(); ++p) e.m_cities_to_select[p] = d.in.u32();
  for (int32_t p = 0; p < players && d.ok(); ++p) {
    count = d.in.count(4);
    auto& list = e.m_to_place[P(p)];
    list.clear();
    // Only the low 16 bits are kept: 0x00012345 becomes 0x2345.
    for (uint32_t i = 0; i < count && d.ok(); ++i) list.push_back(BasicId(d.in.u32() & 0xFFFF));
  }

  // 30 to 32.
  d.block([&](const uint8_t* p, std::size_t n) {
    if (!decode_victory_countdowns(p, n, e.m_countdowns)) return false;
    for (const auto& c : e.m_countdowns)
      if (!e.valid_player(c->m_player)) return false;
    return true;
  });
  const auto tables = e.location_tables();
  for (std::size_t t = 0; t < tables.size() && d.ok(); ++t)
    d.block([&](const uint8_t* p, std::size_t n) {
      std::vector<int32_t> ids;
      if (!decode_unit_id_set(p, n, ids)) return false;
      // Starts anew for each table: a unit may stand in several tables, but only once in the same
      // set.
      std::set<int32_t> seen;
      for (int32_t id : ids) {
        EngineUnit* unit = e.find_unit(id);
        if (!unit || !e.valid_loc(unit->m_loc) || !seen.insert(id).second) return false;
        // The table is filled through the engine's own method and not directly, under the bit that
        // belongs to this table.
        e.add_to_category(kLocationBits[t], unit);
      }
      return true;
    });
  d.block([&](const uint8_t* p, std::size_t n) { return mt_import_state(p, static_cast<int>(n)); });

  // 33 to 44.
  for (auto* gifts : {&e.m_gifts_sent, &e.m_gifts_offered})
    for (int32_t p = 0; p < players && d.ok(); ++p) {
      count = d.in.count(4);
      auto& list = (*gifts)[P(p)];
      list.clear();
      for (uint32_t i = 0; i < count && d.ok(); ++i) {
        EngineUnit* unit = e.find_unit(d.in.u32());
        if (!unit) d.fail();
        list.push_back(unit);
      }
    }
  for (int32_t p = 0; p < players && d.ok(); ++p) {
    count = d.in.count(ORDER_POINT_WIRE_FIXED_SIZE);
    for (uint32_t i = 0; i < count && d.ok(); ++i)
      d.block([&](const uint8_t* b, std::size_t n) {
        std::size_t consumed = 0;
        auto point = decode_order_point(b, n, consumed);
        if (!point || consumed != n || !e.valid_loc(point->m_op_loc)) return false;
        e.m_order_points[P(p)].push_back(std::move(point));
        return true;
      });
  }
  for (int32_t p = 0; p < players && d.ok(); ++p) {
    count = d.in.count(MAP_NOTE_WIRE_FIXED_SIZE);
    for (uint32_t i = 0; i < count && d.ok(); ++i)
      d.block([&](const uint8_t* b, std::size_t n) {
        std::size_t consumed = 0;
        auto note = decode_map_note(b, n, consumed);
        if (!note || consumed != n || !e.valid_loc(note->m_note_loc)) return false;
        // Taken before the note is moved into the map, where the key is needed once more.
        const int32_t key = note->m_note_loc.key();
        if (e.m_terrain_notes[P(p)].count(key)) return false;
        e.m_terrain_notes[P(p)][key] = std::move(note);
        return true;
      });
  }
  for (int32_t p = 0; p < players && d.ok(); ++p) e.m_time_bank[p] = d.in.u32();
  for (auto* region : {&e.m_ctf_spawns, &e.m_koth_region}) {
    count = d.in.count(4);
    region->clear();
    for (uint32_t i = 0; i < count && d.ok(); ++i) {
      const MapLoc l = d.in.loc();
      if (!e.valid_loc(l)) d.fail();
      region->push_back(l);
    }
  }
  const int32_t flag_id = d.in.u32();
  e.m_flag_unit = flag_id == -1 ? nullptr : e.find_unit(flag_id);
  if (flag_id != -1 && !e.m_flag_unit) d.fail();
  // At least 8 bytes each: 4 for the place and 4 for the length of the text, which may be empty.
  count = d.in.count(8);
  for (uint32_t i = 0; i < count && d.ok(); ++i) {
    const MapLoc l = d.in.loc();
    OwnedString text = d.in.str();
    if (!e.valid_loc(l) || e.m_map_labels.count(l.key())) d.fail();
    e.m_map_labels[l.key()] = std::move(text);
  }
  e.m_scenario_text = d.in.str();
  read_treaty_lists(d, e.m_treaty_proposals, players);
  read_treaty_lists(d, e.m_treaty_pending, players);

  // 45 to 50.
  for (int32_t p = 0; p < players && d.ok(); ++p)
    for (auto* lists : {&e.m_reported_sightings, &e.m_new_sightings, &e.m_reported_combats, &e.m_new_combats}) {
      count = d.in.count(4);
      auto& list = (*lists)[P(p)];
      list.clear();
      for (uint32_t i = 0; i < count && d.ok(); ++i) {
        const auto size = static_cast<uint32_t>(d.in.u32());
        // The size is not checked here, because bytes() refuses one larger than what is left
        // before it makes room for it.
        list.push_back(d.in.bytes(size));
      }
    }
  const int32_t memories = d.in.u32();
  if (memories != 0 && memories != players) d.fail();
  // The count is used only after it has been accepted. A stored million in a game of four players
  // fails above, and the table is then emptied instead of being made that large.
  e.m_resource_memory.assign(static_cast<std::size_t>(d.ok() ? memories : 0), {});
  for (int32_t p = 0; p < memories && d.ok(); ++p) {
    count = d.in.count(8);
    for (uint32_t i = 0; i < count && d.ok(); ++i) {
      const MapLoc l = d.in.loc();
      const int32_t value = d.in.u32();
      if (!e.valid_loc(l)) d.fail();
      e.m_resource_memory[P(p)][l.key()] = value;
    }
  }
  // The smallest form is 12 bytes: the kind and two empty weight lists, each a count of 0.
  count = d.in.count(12);
  for (uint32_t i = 0; i < count && d.ok(); ++i) {
    const int32_t kind = d.in.u32();
    if (kind < 0 || kind > WEATHER_NO_KIND || e.m_weather_kinds.count(kind)) d.fail();
    auto t = std::make_unique<WeatherTransition>(kind);
    for (auto* weights : {&t->m_next_weights, &t->m_cell_weights}) {
      const uint32_t pairs = d.in.count(8);
      for (uint32_t k = 0; k < pairs && d.ok(); ++k) {
        const int32_t key = d.in.u32();
        (*weights)[key] = d.in.u32();
      }
    }
    if (d.ok()) e.m_weather_kinds[kind] = std::move(t);
  }
  // The smallest system takes 30 bytes: five u32 values and a place make 24, its single cell 2 and
  // the empty queue's count 4.
  count = d.in.count(30);
  for (uint32_t i = 0; i < count && d.ok(); ++i) {
    const int32_t x_extent = d.in.u32(), y_extent = d.in.u32();
    const MapLoc centre = d.in.loc();
    const int32_t direction = d.in.u32(), kind = d.in.u32(), n = d.in.u32();
    // The upper limit on n is tested before n is squared, and the bytes for all cells must be
    // there before the system is made. Each cell takes two bytes, so n = 3 needs 18.
    if (!d.ok() || n < 1 || n > WEATHER_MAX_RADIUS ||
        d.in.remaining() < 2 * static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
      d.fail();
      break;
    }
    if (!centre.is_none() && !e.valid_loc(centre)) d.fail();
    auto s = std::make_unique<WeatherSystem>(n);
    s->m_x_extent = x_extent;
    s->m_y_extent = y_extent;
    s->m_centre = centre;
    s->m_direction = direction;
    s->m_kind = kind;
    for (WeatherCell& c : s->m_cells) {
      c.m_life = d.in.u8();
      c.m_kind = d.in.u8();
    }
    const uint32_t queued = d.in.count(4);
    for (uint32_t k = 0; k < queued && d.ok(); ++k) s->m_queue.push_back(d.in.u32());
    e.m_weather_systems.push_back(std::move(s));
  }
  // A turn takes at least 8 bytes, its number and its count; each record in it takes 16, a place
  // and three u32 values.
  count = d.in.count(8);
  for (uint32_t i = 0; i < count && d.ok(); ++i) {
    const int32_t turn = d.in.u32();
    const uint32_t records = d.in.count(16);
    if (e.m_weather_by_turn.count(turn)) d.fail();
    auto& list = e.m_weather_by_turn[turn];
    for (uint32_t k = 0; k < records && d.ok(); ++k) {
      WeatherRecord r;
      r.m_loc = d.in.loc();
      r.m_heading = d.in.u32();
      r.m_current = d.in.u32();
      r.m_forecast = d.in.u32();
      if (!r.m_loc.is_none() && !e.valid_loc(r.m_loc)) d.fail();
      list.push_back(r);
    }
  }
  count = d.in.count(5);
  for (uint32_t i = 0; i < count && d.ok(); ++i) {
    const int32_t player = d.in.u32();
    if (!e.valid_player(player)) d.fail();
    e.m_victory_votes[player] = d.in.u8();
  }

  // 51: the record goes back into a spill file of this engine's own.
  const auto record_len = static_cast<uint32_t>(d.in.u32());
  if (d.ok() && record_len > 0) {
    std::vector<uint8_t> record = d.in.bytes(record_len);
    // Cut to whole records before it is written, because the engine goes on adding records behind
    // these.
    if (d.ok()) record.resize(whole_records_length(record));
    if (d.ok() && !record.empty()) {
      // Flushed at once, so that a failed write shows up here, while the stream can still be
      // refused, and not later in the game.
      if (!e.m_record_file.create() ||
          std::fwrite(record.data(), 1, record.size(), e.m_record_file.stream()) != record.size() ||
          std::fflush(e.m_record_file.stream()) != 0)
        d.fail();
    }
  }

  // 52: the AI data, one entry per seat.
  result.ai_data.assign(P(players), {});
  for (int32_t seat = 0; seat < players && d.ok(); ++seat) {
    const auto size = static_cast<uint32_t>(d.in.u32());
    result.ai_data[P(seat)] = d.in.bytes(size);
  }
  // Every byte must be accounted for: leftovers mean that the stream and this reader do not agree
  // about its contents.
  if (!d.ok() || d.in.remaining() != 0) return SAVED_GAME_MALFORMED;

  if (!e.m_weather_kinds.empty()) set_weather_intensity(config.m_rules.m_def_weather_intensity);
  // Done only once the whole stream has been accepted, so a refused file does not change the
  // global counter. New objects then get ids above all those read.
  set_next_object_id(counter);
  result.engine = std::move(engine);
  return 0;
}

// Moves a decoded engine from the configuration it was built on to target, which must then outlive
// the engine. data must be the same bytes that were decoded, as the set-up is read again at the
// remembered offset. On false target may be partly filled, but the engine still points to read.
bool adopt_saved_game_config(const uint8_t* data, const AIRegistry& registry, const GameConfig& read,
                             DecodedSavedGame& decoded, GameConfig& target) {
  if (!decoded.engine || decoded.engine->m_gsi != &read) return false;
  if (!fill_config(data + decoded.config_offset, decoded.config_size, registry, read.m_unit_db, read.m_terr_db, target))
    return false;
  // Switched over only after target has been filled completely, so the engine never points to a
  // half-read configuration.
  decoded.engine->m_gsi = &target;
  return true;
}
