/*
 * Writes and reads the header of a scenario file, and builds saving of the whole file and a quick
 * summary on top of it. One template walks sides, treaties and description in file order for both
 * directions, so a change to the layout reaches reader and writer together. Saving sends the
 * header and then the map body through one stream. The summary reads the header, then steps over
 * terrain and lists and keeps little more than counts. Nothing marks where a part begins, so the
 * parts must be taken front to back.
 */
#include "packets/scenario_file.h"

#include <string>

#include "packets/stream_limits.h"
#include "packets/file_io.h"
#include "packets/stream_primitives.h"
#include "packets/wire.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"

namespace {

// The least a side can take: two values (8 bytes), two colours (6) and the count of excluded types
// (4), with no types after it.
constexpr std::size_t SIDE_MIN_SIZE = 18;
constexpr std::size_t TREATY_SIZE = 12;

template <class Io>
void transfer_side(Io& io, ScenarioSide& side) {
  io.i32(side.first_value);
  io.i32(side.second_value);
  for (SeatColor* c : {&side.primary, &side.secondary}) {
    // Both directions pass through this buffer; the reader alone copies it back into the side.
    uint8_t rgb[3] = {c->red, c->green, c->blue};
    io.raw(rgb, 3);
    if constexpr (Io::kReading) *c = {rgb[0], rgb[1], rgb[2]};
  }
  uint32_t n = io.count(side.excluded_types.size());
  if constexpr (Io::kReading) {
    if (!io.fits(n, 4)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      BasicId type;
      io.type_id32(type);
      if (io.ok()) side.excluded_types.push_back(type);
    }
  } else {
    for (BasicId& type : side.excluded_types) io.type_id32(type);
  }
}

// The stored form puts the kind first.
template <class Io>
void transfer_treaty(Io& io, TreatyRecord& t) {
  // The snapshot packet sends these three fields with the kind last, so the two layouts are not
  // interchangeable.
  io.i32(t.m_treaty_kind);
  io.i32(t.m_player_a);
  io.i32(t.m_player_b);
}

// Readers append each side and treaty as it is read; a side cut short stays
// appended, as read so far.
template <class Io>
void transfer_header(Io& io, ScenarioSides& sides, OwnedString& description, std::vector<TreatyRecord>& treaties) {
  uint32_t n = io.count(sides.size());
  if constexpr (Io::kReading) {
    if (!io.fits(n, SIDE_MIN_SIZE)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      sides.push_back(std::make_unique<ScenarioSide>());
      transfer_side(io, *sides.back());
    }
  } else {
    for (auto& side : sides) {
      // A null side has no stored form, and skipping it would leave fewer sides than the count
      // already written.
      if (!side) return io.fail();
      transfer_side(io, *side);
    }
  }
  uint32_t m = io.count(treaties.size());
  if constexpr (Io::kReading) {
    if (!io.fits(m, TREATY_SIZE)) return;
    for (uint32_t i = 0; i < m && io.ok(); ++i) {
      TreatyRecord t;
      transfer_treaty(io, t);
      // Unlike a side, a treaty is appended only when its three values were read whole.
      if (io.ok()) treaties.push_back(t);
    }
  } else {
    for (TreatyRecord& t : treaties) transfer_treaty(io, t);
  }
  io.str(description);
}

}  // namespace

bool write_scenario_header(std::FILE* stream, const ScenarioSides& sides, const OwnedString& description,
                           const std::vector<TreatyRecord>& treaties) {
  FileWriter writer(stream);
  // The writer only reads its arguments.
  transfer_header(writer, const_cast<ScenarioSides&>(sides), const_cast<OwnedString&>(description),
                  const_cast<std::vector<TreatyRecord>&>(treaties));
  return writer.ok();
}

bool read_scenario_header(std::FILE* stream, ScenarioSides& sides, OwnedString& description,
                          std::vector<TreatyRecord>& treaties) {
  FileReader reader(stream);
  transfer_header(reader, sides, description, treaties);
  return reader.ok();
}

int save_scenario_file(const char* folder, const char* name, const TerrDB& terr_db, const MapBody& body,
                       const ScenarioSides& sides, const OwnedString& description,
                       const std::vector<TreatyRecord>& treaties) {
  plat::clear_file_failure();
  const std::string path = std::string(folder ? folder : "") + "\\" + (name ? name : "");
  // The map body follows on the same stream, and is not attempted when the header fails.
  const bool ok = plat::write_file_whole(path, [&](std::FILE* f) {
    return write_scenario_header(f, sides, description, treaties) && write_map_body(f, terr_db, body);
  });
  return ok ? 0 : 1;
}

// The header reader appends, so summary should start empty; a reused one would keep its old sides
// and treaties in front. On false it holds whatever was read up to that point.
bool read_scenario_summary(ScenarioSummary& summary, std::FILE* stream) {
  if (!read_scenario_header(stream, summary.sides, summary.description, summary.treaties)) return false;
  MapSummary& map = summary.map;
  if (!read_map_summary_head(map, stream)) return false;
  // This must come before the product below: a negative side cast to size_t would become a huge
  // number.
  if (map.width < 0 || map.height < 0 || map.width > WIRE_MAX_MAP_SIDE || map.height > WIRE_MAX_MAP_SIDE) return false;
  // Terrain takes two bytes per square, so a 100 by 80 map skips 16000 bytes.
  if (!stream_skip(stream, 2 * static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height)))
    return false;
  // Three lists with entries of 8, 4 and 4 bytes are passed over in file order; a negative result
  // means failure. The fourth list, next, is skipped too but its count is kept.
  if (skip_counted(stream, 8) < 0 || skip_counted(stream, 4) < 0 || skip_counted(stream, 4) < 0) return false;
  if ((map.ctf_spawn_count = skip_counted(stream, 4)) < 0) return false;
  // The rest of the file is not read: only the count of the region squares.
  int32_t koth = 0;
  if (!file_read_u32(koth, stream)) return false;
  map.koth_square_count = koth;
  map.capital_count = 0;
  return true;
}

int read_scenario_summary_file(ScenarioSummary& summary, const char* path) {
  std::FILE* f = path ? plat::open_file(path, "rb") : nullptr;
  if (!f) return 1;
  bool ok = read_scenario_summary(summary, f);
  std::fclose(f);
  return ok ? 0 : 1;
}

int read_scenario_summary_at(ScenarioSummary& summary, const char* folder, const char* name) {
  std::string path = std::string(folder ? folder : "") + "\\" + (name ? name : "");
  return read_scenario_summary_file(summary, path.c_str());
}
