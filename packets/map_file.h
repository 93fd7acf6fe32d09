// Map files (.qmp): the database names, size and wrap flags, the terrain of
// every square as its category id, the resource, road, mine, capture-the-flag,
// king-of-the-hill and wasteland squares, the labels and, when a unit database
// is named, the units. The same body follows the header of a scenario file.
// Files are big-endian; readers stop at the first field that is not whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "settings/basic_id.h"
#include "settings/terrain_db.h"

// width columns of height cells: grid[x][y].
using MapGrid = std::vector<std::vector<uint16_t>>;

// One unit of the map (a city, or in a scenario any unit).
struct MapCity {
  int32_t unit_id = 0;
  MapLoc loc;
  int32_t level = 0;  // map level 0..4
  int32_t owner = -1;
  int32_t host_id = -1;
  BasicId type;
  bool capital = false;
  bool important = false;
  int32_t prod_eff = 100;
  BasicId specialty;  // none: 0xFFFF
  OwnedString name;

  bool operator==(const MapCity&) const = default;
};

struct MapBody {
  OwnedString unit_db_name;  // null: the map has no unit section
  int32_t width = 0;
  int32_t height = 0;
  bool wrap_x = false;
  bool wrap_y = false;
  // Writing: terrain numbers, turned into category ids through the terrain
  // database. Reading: the category ids as stored.
  MapGrid grid;
  std::map<int32_t, int32_t> resources;  // location key -> amount
  std::vector<MapLoc> roads;
  std::vector<MapLoc> mines;
  std::vector<MapLoc> ctf_spawns;
  std::vector<MapLoc> koth_squares;
  std::vector<MapLoc> wasteland;
  std::map<int32_t, OwnedString> labels;  // location key -> text
  std::vector<MapCity> units;

  bool operator==(const MapBody&) const = default;
};

// False at the first write that fails, for a grid that is not width x height,
// and for a square whose terrain number belongs to no category of terr_db. The
// terrain database's icon_name is written first, as the map's terrain name.
bool write_map_body(std::FILE* stream, const TerrDB& terr_db, const MapBody& body);
// Fills body, which the caller gives empty; the terrain database name is read
// and dropped. False at the first field that is not whole, for a size beyond
// 1000 x 1000 and for counts beyond what the file still holds; what was read
// until then stays in body.
bool read_map_body(std::FILE* stream, MapBody& body);

// 0 on success, 1 when "folder\name" cannot be created or the body not written.
int save_map_file(const char* folder, const char* name, const TerrDB& terr_db, const MapBody& body);

// The preview of a map file, read without its grid and lists.
struct MapSummary {
  int32_t width = 0;
  int32_t height = 0;
  bool wrap_y = false;
  bool wrap_x = false;
  int32_t ctf_spawn_count = 0;
  int32_t koth_square_count = 0;
  int32_t capital_count = 0;  // units whose capital byte is set
  OwnedString terrain_db_name;
  OwnedString unit_db_name;
};

bool read_map_summary(MapSummary& summary, std::FILE* stream);
// 0 on success, 1 when the file cannot be opened or the summary not read.
int read_map_summary_file(MapSummary& summary, const char* path);
int read_map_summary_at(MapSummary& summary, const char* folder, const char* name);

void clear_map_cities(std::vector<MapCity>& cities);

// The map body's fields up to and including the wrap flags, shared with the
// scenario summary.
bool read_map_summary_head(MapSummary& summary, std::FILE* stream);
// Skips a u32 count and count entries of entry_size bytes; the count, or -1
// when the file does not hold them.
int32_t skip_counted(std::FILE* stream, std::size_t entry_size);
