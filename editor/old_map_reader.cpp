/*
 * Reads an old map or scenario from memory: header and directory are checked once, then chunks are
 * found by id and pulled through ChunkReader, which hides whether a chunk is plain or packed. The
 * map part comes from MAPD and then CITY; a scenario reads SDEF before them and SCND and UNIT
 * after, since units are checked against the map size. Within a chunk, fields must be read in
 * stored order and to the last one before end_chunk compares the check word. Bad data empties the
 * result, while accepted data gets a final clean-up of cities and productions.
 */
#include "editor/old_map_reader.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "platform/core/files.h"
#include "settings/util.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct DirEntry {
  char id[4];
  uint8_t sub;
  uint32_t offset;
};

// The file in memory with its directory, and the chunk being read.
class ChunkReader {
 public:
  // Keeps the pointer without copying, so the bytes must outlive the reader.
  ChunkReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  // Returns 0 or a failure code. The magic is compared before the version byte, so a foreign file
  // is reported as wrong magic and not as outdated.
  int open(const char* magic) {
    const uint8_t* header = take_plain(OLD_HEADER_SIZE);
    if (!header) return OLD_SHORT_HEADER;
    if (std::memcmp(header, magic, 4) != 0) return OLD_WRONG_MAGIC;
    if (header[4] < OLD_FORMAT_VERSION) return OLD_OUTDATED;
    if (header[4] > OLD_FORMAT_VERSION) return OLD_NEWER;
    const uint8_t* dir_header = take_plain(12);
    const uint8_t* count = dir_header ? take_plain(2) : nullptr;
    if (!count) return OLD_SHORT_HEADER;
    const uint32_t length = le32(dir_header + 8);
    // The directory must be in the file before anything is made of it.
    if (length > m_size - m_pos) return OLD_SHORT_HEADER;
    const uint8_t* dir = take_plain(length);
    // The smaller of the stated count and what fits in the directory is used: a count of 10 with
    // 60 bytes of 12-byte entries gives 5.
    const std::size_t entries = std::min<std::size_t>(le16(count), length / OLD_DIR_ENTRY_SIZE);
    m_directory.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      const uint8_t* e = dir + i * OLD_DIR_ENTRY_SIZE;
      DirEntry entry{};
      std::memcpy(entry.id, e, 4);
      entry.sub = e[4];
      entry.offset = le32(e + 8);
      m_directory.push_back(entry);
    }
    return 0;
  }

  // Looks for an entry with this id and sub 0; the first match decides, even if its chunk cannot
  // be opened. Clearing the flags here ends the effect of an error in an earlier chunk.
  bool open_chunk(const char* id) {
    m_error = false;
    m_packed = false;
    for (const DirEntry& e : m_directory) {
      if (std::memcmp(e.id, id, 4) != 0 || e.sub != 0) continue;
      if (e.offset > m_size) return false;
      m_pos = e.offset;
      const uint8_t* header = take_plain(12);
      if (!header) return false;
      if (header[5] == OLD_CODING_PACKED) {
        m_packed = true;
        m_run_length = m_run_pos = 0;
        m_register = 0;
      }
      return true;
    }
    return false;
  }

  // Reads count bytes of the chunk into out; false on any failure (the error flag).
  bool read(uint8_t* out, std::size_t count) {
    if (m_error) return false;
    if (!m_packed) {
      const uint8_t* p = take_plain(count);
      if (!p) return fail();
      if (count) std::memcpy(out, p, count);
      return true;
    }
    // A run may reach past the end of one read; its unused bytes stay in m_run and start the next
    // one.
    for (std::size_t i = 0; i < count; ++i) {
      if (m_run_pos == m_run_length && !next_run()) return fail();
      out[i] = m_run[m_run_pos++];
    }
    return true;
  }

  bool end_chunk() {
    if (m_error) return false;
    if (!m_packed) return true;
    m_packed = false;
    // The check word is stored unmasked and is not itself fed to the register, hence take_plain.
    const uint8_t* word = take_plain(2);
    if (!word || le16(word) != m_register) return fail();
    return true;
  }

  // A name: a length byte and that many bytes, cut at the first NUL and to the longest name.
  bool read_name(bool& named, std::string& name) {
    uint8_t length = 0;
    if (!read(&length, 1)) return false;
    uint8_t text[256];
    // The whole stored length is read, even beyond OLD_MAX_NAME, so the next field starts at the
    // right byte. A length byte reaches 255 at most, which text can hold.
    if (!read(text, length)) return false;
    named = length > 0;
    std::size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    name.assign(reinterpret_cast<const char*>(text), std::min(n, OLD_MAX_NAME));
    return true;
  }

 private:
  // m_pos never exceeds m_size, so the subtraction cannot wrap round, and a huge count is refused
  // without being added to the position. After a failure the position sits at the end, so further
  // non-empty reads fail too.
  const uint8_t* take_plain(std::size_t count) {
    if (count > m_size - m_pos) {
      m_pos = m_size;
      return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += count;
    return p;
  }

  uint8_t take_masked() {
    const uint8_t* p = take_plain(1);
    if (!p) {
      m_error = true;
      return 0;
    }
    const uint8_t b = *p ^ OLD_CHUNK_XOR;
    m_register = old_check_word(&b, 1, m_register);
    return b;
  }

  // A control byte with the top bit set repeats one value, otherwise literal bytes follow: 0x83
  // gives 4 copies of the next byte, 0x02 gives the next 3 bytes. Both forms yield 1 to 128 bytes,
  // which is what m_run can hold.
  bool next_run() {
    const uint8_t control = take_masked();
    if (m_error) return false;
    if (control & 0x80) {
      const uint8_t value = take_masked();
      m_run_length = static_cast<std::size_t>(control - 128) + 1;
      std::memset(m_run, value, m_run_length);
    } else {
      m_run_length = static_cast<std::size_t>(control) + 1;
      for (std::size_t i = 0; i < m_run_length; ++i) m_run[i] = take_masked();
    }
    m_run_pos = 0;
    return !m_error;
  }

  bool fail() {
    m_error = true;
    return false;
  }

  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  std::vector<DirEntry> m_directory;
  bool m_error = false;
  bool m_packed = false;
  uint8_t m_run[128] = {};
  std::size_t m_run_length = 0, m_run_pos = 0;
  uint16_t m_register = 0;
};

bool read_map_chunks(ChunkReader& in, OldMapFile& out) {
  uint8_t h[OLD_MAP_HEADER_SIZE];
  if (!in.open_chunk("MAPD") || !in.read(h, sizeof h)) return false;
  OldMapHeader& header = out.header;
  header.rows = h[0];
  header.columns = h[1];
  header.squares = le16(h + 2);
  header.h_wrap = h[8] != 0;
  header.has_continents = h[11] != 0;
  // With these tests passed, icon_at stays in range for any square inside rows and columns. The
  // largest map, 255 by 255, has 65025 squares and still fits the 16-bit field.
  if (header.rows == 0 || header.columns == 0 || header.squares != header.rows * header.columns) return false;
  out.icons.resize(static_cast<std::size_t>(header.squares));
  if (!in.read(out.icons.data(), out.icons.size())) return false;
  if (header.has_continents) {
    // The values are not used, but they have to be read so that a packed stream stands at its
    // check word.
    std::vector<uint8_t> continents(out.icons.size());
    if (!in.read(continents.data(), continents.size())) return false;
  }
  if (!in.end_chunk()) return false;

  uint8_t count_bytes[2];
  if (!in.open_chunk("CITY") || !in.read(count_bytes, 2)) return false;
  const auto count = static_cast<int16_t>(le16(count_bytes));
  if (count < 0) return false;
  out.cities.resize(static_cast<std::size_t>(count));
  for (OldCity& city : out.cities) {
    uint8_t r[OLD_CITY_SIZE];
    if (!in.read(r, sizeof r)) return false;
    city.x = r[0];
    city.y = r[1];
    city.efficiency = r[7];
    city.production = r[9];
    city.owner = out.scenario ? r[10] : OLD_NO_OWNER;
    // An owner the file cannot declare is no side.
    if (city.owner > OLD_NO_OWNER) city.owner = OLD_NO_OWNER;
    if (city.x >= header.columns || city.y >= header.rows) return false;
  }
  for (OldCity& city : out.cities)
    if (!in.read_name(city.named, city.name)) return false;
  return in.end_chunk();
}

bool read_scenario_chunks(ChunkReader& in, OldMapFile& out) {
  uint8_t sdef[OLD_SDEF_SIZE];
  if (!in.open_chunk("SDEF") || !in.read(sdef, sizeof sdef) || !in.end_chunk()) return false;
  for (std::size_t i = 0; i < out.side_texts.size(); ++i) {
    const char* text = reinterpret_cast<const char*>(sdef + 4 + OLD_SDEF_TEXT * i);
    out.side_texts[i].assign(text, strnlen(text, OLD_SDEF_TEXT));
  }
  if (!read_map_chunks(in, out)) return false;

  uint8_t scnd[OLD_SCND_SIZE];
  if (!in.open_chunk("SCND") || !in.read(scnd, sizeof scnd) || !in.end_chunk()) return false;
  const int blocks = le16(scnd);
  const int records = le16(scnd + 2);
  if (blocks > OLD_MAX_BLOCKS || records > OLD_UNITS_PER_BLOCK * blocks) return false;
  if (blocks == 0) return true;

  if (!in.open_chunk("UNIT")) return false;
  // Blocks are stored whole, so all their slots are read even when records is smaller; the surplus
  // is cut off only after the names, which follow the last slot.
  std::vector<OldUnit> all(static_cast<std::size_t>(blocks) * OLD_UNITS_PER_BLOCK);
  std::vector<uint16_t> slots(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    uint8_t r[OLD_UNIT_SIZE];
    if (!in.read(r, sizeof r)) return false;
    OldUnit& u = all[i];
    u.x = r[0];
    u.y = r[1];
    u.carrier = static_cast<int16_t>(le16(r + 2));
    slots[i] = le16(r + 4);
    u.type = r[8];
    u.owner = r[9];
  }
  // The test uses the owner and not empty(), because a record with an owner but no type can still
  // have a name in the stream; skipping it would shift the names that follow.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].owner != OLD_NO_OWNER && slots[i] != OLD_NO_NAME_SLOT && !in.read_name(all[i].named, all[i].name))
      return false;
  if (!in.end_chunk()) return false;
  all.resize(static_cast<std::size_t>(records));

  // Squares and carriers come from the file: every one is checked, and a unit
  // that carries itself or sits in a ring of carriers makes the file bad. Each
  // record is walked once: 1 on the current walk, 2 known to end.
  std::vector<uint8_t> state(all.size(), 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const OldUnit& u = all[i];
    if (u.empty()) continue;
    if (u.x >= out.header.columns || u.y >= out.header.rows) return false;
    std::vector<std::size_t> walk;
    // If record 0 is carried by 2, 2 by 1 and 1 by 0, the walk marks all three and meets record 0
    // again at state 1, which is a ring. A chain may also end at an empty record.
    for (std::size_t c = i; state[c] != 2;) {
      if (state[c] == 1) return false;
      state[c] = 1;
      walk.push_back(c);
      const OldUnit& h = all[c];
      if (h.empty() || h.carrier == -1) break;
      if (h.carrier < -1 || h.carrier >= records) return false;
      c = static_cast<std::size_t>(h.carrier);
    }
    for (std::size_t c : walk) state[c] = 2;
  }
  out.units = std::move(all);
  return true;
}

// Cities standing off a city icon leave a scenario; without a continent map a
// city away from the water loses a naval production.
void clean_up(OldMapFile& out) {
  if (out.scenario) {
    for (std::size_t i = 0; i < out.cities.size();) {
      if (old_icon_type(out.icon_at(out.cities[i].x, out.cities[i].y)) == 0) {
        ++i;
        continue;
      }
      if (assert_switch_on()) show_assertion("old_icon_type(city square) == 0", "MapEditorOldRead", __LINE__);
      // The last city fills the gap and i stays put, so the moved city is tested next. This
      // changes the city order, so city indexes must not be taken before the clean-up.
      out.cities[i] = std::move(out.cities.back());
      out.cities.pop_back();
    }
  }
  if (out.header.has_continents) return;
  const int width = out.header.columns, height = out.header.rows;
  for (OldCity& city : out.cities) {
    if (!old_type_is_naval(city.production)) continue;
    bool coast = false;
    for (int dy = -1; dy <= 1 && !coast; ++dy)
      for (int dx = -1; dx <= 1 && !coast; ++dx) {
        const int y = city.y + dy;
        if ((dx == 0 && dy == 0) || y < 0 || y >= height) continue;
        // Adding width before the modulo keeps the column non-negative: in a map 10 wide, x 0 and
        // dx -1 give column 9. Rows do not wrap.
        coast = old_icon_type(out.icon_at((city.x + dx + width) % width, y)) == 1;
      }
    if (!coast) city.production = OLD_NO_PRODUCTION;
  }
}

}  // namespace

uint8_t old_icon_type(uint8_t code) {
  struct Range {
    uint8_t first, last, type;
  };
  // The ranges are in order and cover 0 to 255 without gap or overlap, so each code has one type:
  // 50 falls in 34 to 65 and is type 3.
  static constexpr Range kRanges[] = {
      {0, 1, 2},       {2, 33, 1},      {34, 65, 3},     {66, 97, 6},     {98, 129, 4},    {130, 161, 5},
      {162, 163, 0},   {164, 179, 7},   {180, 187, 0},   {188, 193, 7},   {194, 197, 0},   {198, 198, 1},
      {199, 199, 0},   {200, 200, 1},   {201, 201, 0},   {202, 202, 1},   {203, 205, 0},   {206, 211, 255},
      {212, 215, 0},   {216, 216, 1},   {217, 217, 0},   {218, 218, 2},   {219, 219, 0},   {220, 220, 2},
      {221, 221, 0},   {222, 222, 2},   {223, 223, 0},   {224, 224, 2},   {225, 225, 0},   {226, 226, 2},
      {227, 227, 0},   {228, 228, 1},   {229, 231, 0},   {232, 233, 255}, {234, 234, 254}, {235, 235, 255},
      {236, 236, 254}, {237, 237, 255}, {238, 238, 254}, {239, 239, 255}, {240, 240, 254}, {241, 241, 255},
      {242, 242, 254}, {243, 245, 255}, {246, 247, 0},   {248, 251, 255}, {252, 253, 0},   {254, 254, 1},
      {255, 255, 0},
  };
  for (const Range& r : kRanges)
    if (code >= r.first && code <= r.last) return r.type;
  return 0;
}

bool old_type_is_naval(int old_type) { return old_type >= 3 && old_type <= 8; }

// Each bit is shifted in at the bottom, and 0x1021 is XOR-ed in when a set bit leaves the top.
// From 0, the bytes 0x12 and 0x34 simply give 0x1234; a third byte is the first that can trigger
// the XOR. Passing the last result as reg continues the sequence, as take_masked does byte by
// byte.
uint16_t old_check_word(const uint8_t* bytes, std::size_t size, uint16_t reg) {
  for (std::size_t i = 0; i < size; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = reg & 0x8000;
      reg = static_cast<uint16_t>((reg << 1) | ((bytes[i] >> bit) & 1));
      if (top) reg ^= 0x1021;
    }
  return reg;
}

int read_old_bytes(const uint8_t* data, std::size_t size, bool scenario, OldMapFile& out) {
  out = OldMapFile{};
  out.scenario = scenario;
  ChunkReader in(data, size);
  if (int r = in.open(scenario ? "QSCN" : "QMAP")) return r;
  const bool ok = scenario ? read_scenario_chunks(in, out) : read_map_chunks(in, out);
  if (!ok) {
    // Drops half-filled vectors, so a caller never sees part of a bad file.
    out = OldMapFile{};
    return OLD_BAD_DATA;
  }
  clean_up(out);
  return 0;
}

int read_old_file(const std::string& path, bool scenario, OldMapFile& out) {
  out = OldMapFile{};
  std::FILE* file = plat::open_file(path, "rb");
  if (!file) return OLD_NO_FILE;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  std::size_t n = 0;
  bool too_big = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (bytes.size() + n > OLD_MAX_FILE_SIZE) {
      too_big = true;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);
  if (too_big) return OLD_BAD_DATA;
  // An empty file arrives here with size 0 and ends as OLD_SHORT_HEADER.
  return read_old_bytes(bytes.data(), bytes.size(), scenario, out);
}

const char* old_error_reason(int code) {
  switch (code) {
    case OLD_NO_MEMORY: return "Game is short on memory.";
    case OLD_NO_FILE: return "Unable to find file.";
    case OLD_OUTDATED: return "File is from an unsupported/out-dated version of Quorvale.";
    case OLD_NEWER: return "File is from newer version of Quorvale. An update may be available.";
    default: return "File data is bad.";
  }
}

std::string old_error_text(int code, bool scenario, const std::string& path) {
  return std::string("Error loading ") + (scenario ? "Scn" : "Map") + " file\n" + path + "\n" + old_error_reason(code);
}
