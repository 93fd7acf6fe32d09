// Writes maps and scenarios of the older format byte by byte from the format's
// tables, so that tests and fuzz seeds have files of every kind: plain and
// packed chunks, bodies of every chunk and the file's directory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/old_map_reader.h"

namespace oldfmt {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of v, low byte first: 300 goes out as 44, 1. Higher bits are dropped, and
// -1 cast to unsigned goes out as 255, 255.
inline void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// One length byte and then the characters, with no terminator. A name must fit in 255 bytes, since
// the length byte keeps size modulo 256 while the whole name is appended.
inline void put_name(Bytes& b, const std::string& name) {
  b.push_back(static_cast<uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}

// One run as stored before masking: a repeat of value count times (1..128), or literal bytes (1..128).
struct Run {
  bool repeat = false;
  uint8_t value = 0;
  int count = 0;
  Bytes literal;
};

// Runs for a body: repeats of two or more equal bytes, literals in between.
inline std::vector<Run> runs_of(const Bytes& body) {
  std::vector<Run> runs;
  std::size_t i = 0;
  while (i < body.size()) {
    std::size_t j = i;
    while (j < body.size() && body[j] == body[i] && j - i < 128) ++j;
    // A repeat takes two stored bytes, control and value, so a pair already qualifies. The scan
    // stops at 128 equal bytes: 130 zeros give a repeat of 128 and one of 2, while 129 leave a
    // single byte that starts a literal.
    if (j - i >= 2) {
      runs.push_back({true, body[i], static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    Run lit;
    // A literal ends before the next pair of equal bytes, which then opens a repeat on the
    // following pass: 5, 1, 0, 0 gives a literal of 5, 1 and a repeat of two zeros.
    while (i < body.size() && lit.literal.size() < 128 && !(i + 1 < body.size() && body[i] == body[i + 1]))
      lit.literal.push_back(body[i++]);
    if (lit.literal.empty()) lit.literal.push_back(body[i++]);
    runs.push_back(lit);
  }
  return runs;
}

// The stored runs (masked) followed by the check word of their unmasked bytes.
inline Bytes pack_runs(const std::vector<Run>& runs, int check_adjust = 0) {
  Bytes plain;
  for (const Run& r : runs) {
    if (r.repeat) {
      // The control byte's top bit marks a repeat and its low seven bits hold the length less one:
      // five zeros become 132, 0, and a literal of six starts with 5.
      plain.push_back(static_cast<uint8_t>(128 + r.count - 1));
      plain.push_back(r.value);
    } else {
      plain.push_back(static_cast<uint8_t>(r.literal.size() - 1));
      plain.insert(plain.end(), r.literal.begin(), r.literal.end());
    }
  }
  // The check word covers control and data bytes before the mask and is itself stored unmasked. A
  // nonzero check_adjust gives a chunk whose check fails while its runs stay well formed.
  const uint16_t check = static_cast<uint16_t>(old_check_word(plain.data(), plain.size()) + check_adjust);
  Bytes stored;
  for (uint8_t b : plain) stored.push_back(b ^ OLD_CHUNK_XOR);
  put16(stored, check);
  return stored;
}

inline Bytes pack(const Bytes& body) { return pack_runs(runs_of(body)); }

struct Chunk {
  // Needs at least four characters; file_bytes copies exactly four into the directory and into the
  // chunk header.
  std::string id;
  Bytes body;          // as the reader sees it
  bool packed = false;
  Bytes stored;        // when not empty: the bytes after the header, as they are
  uint8_t sub = 0;
};

// The whole file: header, directory header, entry count, directory, chunks.
inline Bytes file_bytes(const char* magic, uint8_t version, const std::vector<Chunk>& chunks) {
  Bytes out(magic, magic + 4);
  out.push_back(version);
  out.push_back(0);
  out.resize(12, 0);
  const uint32_t dir_length = static_cast<uint32_t>(chunks.size() * OLD_DIR_ENTRY_SIZE);
  // Eight zero bytes and the directory's length make up a second 12-byte block; after the two-byte
  // entry count the directory starts at byte 26.
  out.resize(out.size() + 8, 0);
  put32(out, dir_length);
  put16(out, static_cast<unsigned>(chunks.size()));
  const std::size_t dir_at = out.size();
  out.resize(out.size() + dir_length, 0);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& c = chunks[i];
    const auto offset = static_cast<uint32_t>(out.size());
    // This pointer may go stale as soon as out grows, so the entry is filled in before the chunk's
    // own bytes are appended.
    uint8_t* e = out.data() + dir_at + i * OLD_DIR_ENTRY_SIZE;
    for (int k = 0; k < 4; ++k) e[k] = static_cast<uint8_t>(c.id[static_cast<std::size_t>(k)]);
    e[4] = c.sub;
    for (int k = 0; k < 4; ++k) e[8 + k] = static_cast<uint8_t>(offset >> (8 * k));
    out.insert(out.end(), c.id.begin(), c.id.begin() + 4);
    out.push_back(c.sub);
    out.push_back(c.packed ? OLD_CODING_PACKED : 0);
    out.resize(out.size() + 6, 0);
    // Given stored bytes win over body, yet the coding byte above still follows packed, so a test
    // can pass hand-made runs off as a packed chunk.
    const Bytes body = !c.stored.empty() ? c.stored : c.packed ? pack(c.body) : c.body;
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

struct City {
  int x = 0, y = 0, efficiency = 100, production = OLD_NO_PRODUCTION, owner = OLD_NO_OWNER;
  std::string name;
};

struct Unit {
  // carrier is the index of another unit record, with -1 for none. The name is written only when
  // named is set.
  int x = 0, y = 0, carrier = -1, type = 1, owner = 0;
  bool named = false;
  std::string name;
};

// A map's squares as icon codes, index x + y * columns.
struct Map {
  int rows = 0, columns = 0;
  bool h_wrap = false, continents = false;
  Bytes icons;
  int square_count = -1;  // stored count; -1: rows x columns
  uint8_t& at(int x, int y) { return icons[static_cast<std::size_t>(x + y * columns)]; }
};

inline Map filled_map(int columns, int rows, uint8_t icon) {
  Map m;
  m.rows = rows;
  m.columns = columns;
  m.icons.assign(static_cast<std::size_t>(rows * columns), icon);
  return m;
}

inline Bytes mapd_body(const Map& m) {
  Bytes b{static_cast<uint8_t>(m.rows), static_cast<uint8_t>(m.columns)};
  // A square_count of zero or more goes out in place of the true product, so the header can
  // disagree with the icons.
  put16(b, static_cast<unsigned>(m.square_count < 0 ? m.rows * m.columns : m.square_count));
  put16(b, 0);
  put16(b, 0);
  b.push_back(m.h_wrap ? 1 : 0);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(m.columns - 1));
  b.push_back(m.continents ? 1 : 0);
  b.insert(b.end(), m.icons.begin(), m.icons.end());
  if (m.continents) b.insert(b.end(), m.icons.size(), 1);
  return b;
}

inline Bytes city_body(const std::vector<City>& cities) {
  Bytes b;
  put16(b, static_cast<unsigned>(cities.size()));
  for (std::size_t i = 0; i < cities.size(); ++i) {
    const City& c = cities[i];
    Bytes r(OLD_CITY_SIZE, 0);
    r[0] = static_cast<uint8_t>(c.x);
    r[1] = static_cast<uint8_t>(c.y);
    r[4] = static_cast<uint8_t>(i);
    r[7] = static_cast<uint8_t>(c.efficiency);
    r[9] = static_cast<uint8_t>(c.production);
    r[10] = static_cast<uint8_t>(c.owner);
    b.insert(b.end(), r.begin(), r.end());
  }
  // Names follow the last record, in record order; a city without a name still takes one zero
  // length byte.
  for (const City& c : cities) put_name(b, c.name);
  return b;
}

inline Bytes sdef_body(const std::vector<std::string>& texts) {
  // Texts past the sixth and characters past OLD_SDEF_TEXT are left out, and unused places stay
  // zero.
  Bytes b(OLD_SDEF_SIZE, 0);
  for (std::size_t i = 0; i < texts.size() && i < 6; ++i)
    for (std::size_t k = 0; k < texts[i].size() && k < OLD_SDEF_TEXT; ++k)
      b[4 + OLD_SDEF_TEXT * i + k] = static_cast<uint8_t>(texts[i][k]);
  return b;
}

inline Bytes scnd_body(int blocks, int records) {
  Bytes b;
  // Both counts are the caller's and are not compared, so a test can claim 129 records in one
  // block.
  put16(b, static_cast<unsigned>(blocks));
  put16(b, static_cast<unsigned>(records));
  b.resize(OLD_SCND_SIZE, 0);
  return b;
}

// Block after block of 128 records (empty ones past the units), then the names.
inline Bytes unit_body(int blocks, const std::vector<Unit>& units) {
  Bytes b;
  const std::size_t total = static_cast<std::size_t>(blocks) * OLD_UNITS_PER_BLOCK;
  for (std::size_t i = 0; i < total; ++i) {
    Bytes r(OLD_UNIT_SIZE, 0);
    if (i < units.size()) {
      const Unit& u = units[i];
      r[0] = static_cast<uint8_t>(u.x);
      r[1] = static_cast<uint8_t>(u.y);
      r[2] = static_cast<uint8_t>(u.carrier & 0xFF);
      r[3] = static_cast<uint8_t>((u.carrier >> 8) & 0xFF);
      const unsigned slot = u.named ? static_cast<unsigned>(i) : OLD_NO_NAME_SLOT;
      r[4] = static_cast<uint8_t>(slot & 0xFF);
      r[5] = static_cast<uint8_t>(slot >> 8);
      r[8] = static_cast<uint8_t>(u.type);
      r[9] = static_cast<uint8_t>(u.owner);
    } else {
      r[4] = r[5] = 0xFF;
      r[8] = OLD_NO_PRODUCTION;
      r[9] = OLD_NO_OWNER;
    }
    b.insert(b.end(), r.begin(), r.end());
  }
  // The names must come in the order of their records. Units past the last block have no record
  // and so get no name either.
  for (std::size_t i = 0; i < units.size() && i < total; ++i)
    if (units[i].owner != OLD_NO_OWNER && units[i].named) put_name(b, units[i].name);
  return b;
}

inline Bytes map_file(const Map& m, const std::vector<City>& cities, bool packed = true) {
  return file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), packed, {}}, {"CITY", city_body(cities), packed, {}}});
}

inline Bytes scenario_file(const Map& m, const std::vector<City>& cities, const std::vector<Unit>& units,
                           const std::vector<std::string>& texts, bool packed = true) {
  // Rounds up to whole blocks: 130 units need 2, 128 need 1, and an empty list needs 0, which
  // leaves out the UNIT chunk.
  const int blocks = static_cast<int>((units.size() + OLD_UNITS_PER_BLOCK - 1) / OLD_UNITS_PER_BLOCK);
  std::vector<Chunk> chunks = {{"SDEF", sdef_body(texts), packed, {}},
                               {"MAPD", mapd_body(m), packed, {}},
                               {"CITY", city_body(cities), packed, {}},
                               {"SCND", scnd_body(blocks, static_cast<int>(units.size())), packed, {}}};
  if (blocks > 0) chunks.push_back({"UNIT", unit_body(blocks, units), packed, {}});
  return file_bytes("QSCN", 1, chunks);
}

inline bool write_file(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // fclose runs even after a short write, so the handle is released, and its result counts too
  // because buffered bytes may fail only at that point.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace oldfmt
