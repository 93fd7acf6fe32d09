/*
 * Saves and loads the body of a map through one templated field list, run with FileWriter or
 * FileReader, so both directions keep the same order and widths. Names, size and flags come first,
 * then the grid, resources, square lists, labels and units. The summary functions walk the same
 * layout by hand and skip what they do not report, so a change to transfer_map_body has to be
 * repeated in read_map_summary_head and read_map_summary. A failure sticks in the reader or writer
 * and comes out as false, or as 1 from the functions that take a path.
 */
#include "packets/map_file.h"
#include "settings/util.h"

#include <string>

#include "packets/file_io.h"
#include "packets/stream_limits.h"
#include "packets/stream_primitives.h"
#include "packets/wire.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"

namespace {

// Eight four-byte fields, two flag bytes and the four bytes of a null name: 32 + 2 + 4 = 38. The
// value bounds the unit count when reading, so it must follow any field added to
// transfer_map_city.
constexpr std::size_t MAP_CITY_MIN_SIZE = 38;  // a unit record with a null name
// Four bytes of square and at least four of text.
constexpr std::size_t MAP_LABEL_MIN_SIZE = 8;

// Zero is accepted. The upper bound is tested before width and height are multiplied, which keeps
// the product small enough for the uint32_t count in transfer_grid.
bool valid_side(int32_t side) { return side >= 0 && side <= WIRE_MAX_MAP_SIDE; }

// Runs for the writer, the full load and the capital count of the summary, so all three agree on
// where a record ends.
template <class Io>
void transfer_map_city(Io& io, MapCity& c) {
  io.i32(c.unit_id);
  io.loc(c.loc);
  io.i32(c.level);
  io.i32(c.owner);
  io.i32(c.host_id);
  io.flag(c.capital);
  io.flag(c.important);
  io.i32(c.prod_eff);
  io.type_id32(c.specialty);  // stored before the type
  io.type_id32(c.type);
  io.str(c.name);
}

// Reading appends element by element, so that what was read before a failure stays.
template <class Io, class List, class F>
void transfer_counted(Io& io, List& list, std::size_t elem_min, F&& each) {
  uint32_t n = io.count(list.size());
  if constexpr (Io::kReading) {
    // A count is refused before any element is made: with 100 bytes left and 38 per unit, 100 / 38
    // = 2, so a count of 3 fails here.
    if (!io.fits(n, elem_min)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      typename List::value_type e{};
      each(e);
      // An element cut off by the end of the stream is not appended.
      if (io.ok()) list.push_back(std::move(e));
    }
  } else {
    for (auto& e : list) each(e);
  }
}

// A map keyed by location key; each entry is the key's square and the value,
// in the order the transfer gives.
template <class Io, class Map, class F>
void transfer_keyed(Io& io, Map& map, std::size_t elem_min, F&& each) {
  uint32_t n = io.count(map.size());
  if constexpr (Io::kReading) {
    if (!io.fits(n, elem_min)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      MapLoc loc;
      typename Map::mapped_type value{};
      each(loc, value);
      // When two entries name the same square, the later one replaces the earlier, so the map can
      // end up with fewer entries than the count said.
      if (io.ok()) map[loc.key()] = std::move(value);
    }
  } else {
    for (auto& [key, value] : map) {
      MapLoc loc = MapLoc::from_key(key);
      each(loc, value);
    }
  }
}

// Writing turns terrain numbers into category ids; reading keeps the ids.
template <class Io>
void transfer_grid(Io& io, const TerrDB* terr_db, MapBody& body) {
  // Runs before any size is computed from the sides, since a loaded width or height can be
  // negative or huge.
  if (!valid_side(body.width) || !valid_side(body.height)) {
    io.fail();
    return;
  }
  const std::size_t w = static_cast<std::size_t>(body.width), h = static_cast<std::size_t>(body.height);
  if constexpr (Io::kReading) {
    // Two bytes per cell: a 100 x 50 grid needs 10000 bytes in the rest of the stream before its
    // columns are allocated.
    if (!io.fits(static_cast<uint32_t>(w * h), 2)) return;
    body.grid.assign(w, std::vector<uint16_t>(h));
  } else if (body.grid.size() != w) {
    io.fail();
    return;
  }
  // One buffer serves every column. The file holds the grid column by column, each from y = 0 up,
  // so a cell lies at byte 2 * (x * h + y) of the grid.
  std::vector<uint8_t> column(2 * h);
  for (auto& cells : body.grid) {
    if constexpr (!Io::kReading) {
      if (cells.size() != h) return io.fail();
      for (std::size_t y = 0; y < h; ++y) {
        const TerrainCategory* category = terr_db->category_of_terrain(cells[y]);
        if (!category) return io.fail();  // a map of another terrain database
        // High byte first: category id 258 is stored as 1, 2 and read back as (1 << 8) | 2.
        column[2 * y] = static_cast<uint8_t>(category->id >> 8);
        column[2 * y + 1] = static_cast<uint8_t>(category->id);
      }
    }
    io.raw(column.data(), column.size());
    if constexpr (Io::kReading) {
      for (std::size_t y = 0; y < h; ++y) cells[y] = static_cast<uint16_t>((column[2 * y] << 8) | column[2 * y + 1]);
    }
  }
}

// terr_db is null when reading; only the writing branch of transfer_grid dereferences it. Loading
// and saving the same MapBody is therefore not symmetric: a loaded grid holds category ids, while
// the writer expects terrain numbers.
template <class Io>
void transfer_map_body(Io& io, const TerrDB* terr_db, MapBody& body) {
  OwnedString terrain_name(terr_db ? terr_db->icon_name : nullptr);
  io.str(terrain_name);  // the reader drops it
  io.str(body.unit_db_name);
  // The names choose database folders: a map file must not point outside them.
  if constexpr (Io::kReading)
    if (!is_plain_file_name(terrain_name.get()) || !is_plain_file_name(body.unit_db_name.get())) io.fail();
  io.i32(body.width);
  io.i32(body.height);
  io.flag(body.wrap_x);
  io.flag(body.wrap_y);
  transfer_grid(io, terr_db, body);
  // The amount stands before the square here, the reverse of the labels below.
  transfer_keyed(io, body.resources, 8, [&](MapLoc& loc, int32_t& amount) {
    io.i32(amount);
    io.loc(loc);
  });
  // The order of this list is the file order, and read_map_summary counts on it to find the spawn
  // and king-of-the-hill counts.
  for (auto* list : {&body.roads, &body.mines, &body.ctf_spawns, &body.koth_squares, &body.wasteland})
    transfer_counted(io, *list, 4, [&](MapLoc& loc) { io.loc(loc); });
  transfer_keyed(io, body.labels, MAP_LABEL_MIN_SIZE, [&](MapLoc& loc, OwnedString& text) {
    io.loc(loc);
    io.str(text);
  });
  // Without a unit database name not even a unit count is stored, so the reader must stop here too
  // and not take the following bytes for one.
  if (!io.ok() || body.unit_db_name.is_null()) return;
  transfer_counted(io, body.units, MAP_CITY_MIN_SIZE, [&](MapCity& c) { transfer_map_city(io, c); });
}

}  // namespace

bool write_map_body(std::FILE* stream, const TerrDB& terr_db, const MapBody& body) {
  FileWriter writer(stream);
  transfer_map_body(writer, &terr_db, const_cast<MapBody&>(body));  // the writer only reads it
  return writer.ok();
}

bool read_map_body(std::FILE* stream, MapBody& body) {
  FileReader reader(stream);
  transfer_map_body(reader, nullptr, body);
  return reader.ok();
}

int save_map_file(const char* folder, const char* name, const TerrDB& terr_db, const MapBody& body) {
  plat::clear_file_failure();
  const std::string path = std::string(folder ? folder : "") + "\\" + (name ? name : "");
  return plat::write_file_whole(path, [&](std::FILE* f) { return write_map_body(f, terr_db, body); }) ? 0 : 1;
}

// Takes the fields in the order of transfer_map_body and leaves the stream at the first grid cell,
// where read_map_summary goes on.
bool read_map_summary_head(MapSummary& summary, std::FILE* stream) {
  FileReader reader(stream);
  reader.str(summary.terrain_db_name);
  reader.str(summary.unit_db_name);
  reader.i32(summary.width);
  reader.i32(summary.height);
  reader.flag(summary.wrap_x);
  reader.flag(summary.wrap_y);
  return reader.ok() && is_plain_file_name(summary.terrain_db_name.get()) &&
         is_plain_file_name(summary.unit_db_name.get());
}

int32_t skip_counted(std::FILE* stream, std::size_t entry_size) {
  FileReader reader(stream);
  uint32_t n = reader.count(0);
  // The fits test comes first, so n * entry_size cannot exceed what the stream still holds. A
  // count of 5 with 8-byte entries skips 40 bytes and returns 5; an unreadable count also ends in
  // -1.
  if (!reader.fits(n, entry_size) || !stream_skip(stream, n * entry_size)) return -1;
  return static_cast<int32_t>(n);
}

bool read_map_summary(MapSummary& summary, std::FILE* stream) {
  if (!read_map_summary_head(summary, stream)) return false;
  if (!valid_side(summary.width) || !valid_side(summary.height)) return false;
  // The grid has no count of its own; its length follows from the sides, two bytes a cell.
  if (!stream_skip(stream, 2 * static_cast<std::size_t>(summary.width) * static_cast<std::size_t>(summary.height)))
    return false;
  // Resources at 8 bytes an entry, then roads and mines at 4. The wasteland squares are skipped
  // after the two counts that are kept.
  if (skip_counted(stream, 8) < 0 || skip_counted(stream, 4) < 0 || skip_counted(stream, 4) < 0) return false;
  if ((summary.ctf_spawn_count = skip_counted(stream, 4)) < 0) return false;
  if ((summary.koth_square_count = skip_counted(stream, 4)) < 0) return false;
  if (skip_counted(stream, 4) < 0) return false;
  // A new reader on the same stream carries on at its current position.
  FileReader reader(stream);
  // Labels vary in length with their text, so they cannot be skipped by a fixed entry size and
  // have to be read.
  std::map<int32_t, OwnedString> labels;  // read and dropped
  transfer_keyed(reader, labels, MAP_LABEL_MIN_SIZE, [&](MapLoc& loc, OwnedString& text) {
    reader.loc(loc);
    reader.str(text);
  });
  summary.capital_count = 0;
  // A map without a unit section ends here with a capital count of 0, which is a success.
  if (!reader.ok() || summary.unit_db_name.is_null()) return reader.ok();
  uint32_t n = reader.count(0);
  if (!reader.fits(n, MAP_CITY_MIN_SIZE)) return false;
  // Names vary in length as well, so every unit is read whole to reach the next one's capital
  // flag.
  for (uint32_t i = 0; i < n && reader.ok(); ++i) {
    MapCity city;
    transfer_map_city(reader, city);
    if (reader.ok() && city.capital) ++summary.capital_count;
  }
  return reader.ok();
}

// The file is closed whether or not the summary could be read. On a failure, summary keeps the
// fields filled up to that point.
int read_map_summary_file(MapSummary& summary, const char* path) {
  std::FILE* f = path ? plat::open_file(path, "rb") : nullptr;
  if (!f) return 1;
  bool ok = read_map_summary(summary, f);
  std::fclose(f);
  return ok ? 0 : 1;
}

int read_map_summary_at(MapSummary& summary, const char* folder, const char* name) {
  std::string path = std::string(folder ? folder : "") + "\\" + (name ? name : "");
  return read_map_summary_file(summary, path.c_str());
}

void clear_map_cities(std::vector<MapCity>& cities) { cities.clear(); }
