// Reader of the maps and scenarios of the older product: little-endian "QMAP" and
// "QSCN" files of chunks found through a directory, each chunk plain or packed
// (XOR-masked runs with a 16-bit check word). Read only; the editor converts
// what it reads (editor/old_map_import.h). No window code, so the fuzz target
// compiles it on its own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every stored run byte of a packed chunk is XOR-ed with this byte of the format.
inline constexpr uint8_t OLD_CHUNK_XOR = 0xA5;
// The coding byte of a packed chunk header.
inline constexpr uint8_t OLD_CODING_PACKED = 2;
inline constexpr uint8_t OLD_FORMAT_VERSION = 1;

// Failure codes of the reader.
inline constexpr int OLD_BAD_DATA = -2;
inline constexpr int OLD_CHUNK_MEMORY = -4;
inline constexpr int OLD_NO_MEMORY = -10;
inline constexpr int OLD_NO_FILE = -11;
inline constexpr int OLD_SHORT_HEADER = -12;
inline constexpr int OLD_WRONG_MAGIC = -13;
inline constexpr int OLD_OUTDATED = -14;
inline constexpr int OLD_NEWER = -15;

inline constexpr int OLD_NO_PRODUCTION = 14;  // city production: none; unit type: empty record
inline constexpr int OLD_NO_OWNER = 6;         // owner: none; unit owner: empty record
inline constexpr int OLD_MAX_SIDES = 6;        // the owners a file can declare: 0..5
inline constexpr int OLD_UNITS_PER_BLOCK = 128;
inline constexpr int OLD_MAX_BLOCKS = 255;
inline constexpr std::size_t OLD_MAX_NAME = 99;
inline constexpr uint16_t OLD_NO_NAME_SLOT = 0xFFFF;
// The biggest file the reader takes in: far above any map of 255 x 255 squares
// with every unit block and name.
inline constexpr std::size_t OLD_MAX_FILE_SIZE = 16u << 20;

// Sizes of the stored records and bodies.
inline constexpr std::size_t OLD_HEADER_SIZE = 12;
inline constexpr std::size_t OLD_DIR_ENTRY_SIZE = 12;
inline constexpr std::size_t OLD_MAP_HEADER_SIZE = 12;
inline constexpr std::size_t OLD_CITY_SIZE = 16;
inline constexpr std::size_t OLD_UNIT_SIZE = 14;
inline constexpr std::size_t OLD_SDEF_SIZE = 310;
inline constexpr std::size_t OLD_SDEF_TEXT = 51;
inline constexpr std::size_t OLD_SCND_SIZE = 376;

struct OldMapHeader {
  int rows = 0;
  int columns = 0;
  int squares = 0;
  bool h_wrap = false;
  bool has_continents = false;
};

struct OldCity {
  int x = 0;
  int y = 0;
  int efficiency = 0;
  int production = OLD_NO_PRODUCTION;
  int owner = OLD_NO_OWNER;
  bool named = false;
  std::string name;
};

struct OldUnit {
  int x = 0;
  int y = 0;
  int carrier = -1;  // index of the carrying record, -1 none
  int type = OLD_NO_PRODUCTION;
  int owner = OLD_NO_OWNER;
  bool named = false;
  std::string name;
  bool empty() const { return type == OLD_NO_PRODUCTION || owner == OLD_NO_OWNER; }
};

// What one read yields; the units are the scenario's records 0..N-1.
struct OldMapFile {
  bool scenario = false;
  OldMapHeader header;
  std::vector<uint8_t> icons;  // index x + y * columns
  std::vector<OldCity> cities;
  std::array<std::string, 6> side_texts;
  std::vector<OldUnit> units;
  uint8_t icon_at(int x, int y) const { return icons[static_cast<std::size_t>(x + y * header.columns)]; }
};

// The icon type of an icon code: 0 city, 1 water, 2..7 land kinds, 254 and 255 odd pieces.
uint8_t old_icon_type(uint8_t icon_code);
bool old_type_is_naval(int old_type);

// The check register after feeding bytes, most significant bit first, without
// appending zero bits.
uint16_t old_check_word(const uint8_t* bytes, std::size_t size, uint16_t reg = 0);

// Reads a whole file (0 or a failure code above). The file is never left open.
int read_old_file(const std::string& path, bool scenario, OldMapFile& out);
// The same from bytes in memory.
int read_old_bytes(const uint8_t* data, std::size_t size, bool scenario, OldMapFile& out);

// "Error loading Map file\n<path>\n" (or "Scn") followed by the reason of the code.
std::string old_error_text(int code, bool scenario, const std::string& path);
const char* old_error_reason(int code);
