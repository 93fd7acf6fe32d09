// Drawing work that every map screen shares: squares to pixels on a wrapping
// map, terrain squares, borders of unexplored terrain, road links, the unit
// master bitmap and recoloured units with their overlays, markers and route
// lines. The functions keep no state beyond the hold-line pen counter.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "platform/gui/types.h"
#include "settings/basic_id.h"

struct MapViewInfo;  // shell/map_view.h
class TerrDB;
class UnitDB;

// Terrain category id (CAT_BLANK for unknown terrain) -> its image strip.
using CategoryStrips = std::map<int, plat::Hgdi>;

// A move by (dx, dy) that wraps on wrapping axes and fails at a non-wrapping edge.
using MapStepFunc = bool (*)(MapLoc& loc, int dx, int dy, void* user);
// Whether a square has the feature whose links are drawn (a road).
using SquareFeatureFunc = bool (*)(MapLoc loc, void* user);

// How one unit is drawn; the status bits are those of make_unit_icon_key.
struct UnitIconKey {
  BasicId type;
  int32_t owner = -1;
  uint8_t marker_a = 0;  // capital overlay
  uint8_t marker_b = 0;  // important-city overlay
  int32_t efficiency = 0;
  uint32_t flags = 0;
};

class GameUnit;

enum UnitIconFlag : uint32_t {
  ICON_LOADED = 0x1,
  ICON_SENTRY = 0x2,
  ICON_SLEEP = 0x4,
  ICON_MARKED_L = 0x8,
  ICON_REENTERING = 0x10,
  ICON_MOVED = 0x20,
  ICON_READY_0 = 0x100,  // readiness classes up to ICON_READY_0 << 5
  ICON_CRIPPLED = 0x4000,
  ICON_AGE_1 = 0x8000,  // sighting ages 1 .. 9 up to ICON_AGE_1 << 8, then 10 or more
  ICON_AGE_10 = 0x1000000,
  ICON_DUG_IN = 0x2000000,
};

// Where one icon set's images lie in a unit master bitmap.
struct IconSetImages {
  struct Efficiency {
    int32_t threshold = 0;
    int images[2] = {0, 0};  // [0] regular, [1] loaded
  };
  int32_t id = 0;
  int images[2] = {0, 0};
  std::vector<Efficiency> efficiency;
};
// Icon set id -> its index record; the map view owns the records and deletes
// them (delete_icon_set_index).
using IconSetIndex = std::map<int32_t, IconSetImages*>;
void delete_icon_set_index(IconSetIndex& index);

// A rectangle whose left is -1 is empty.
inline constexpr plat::Rect kEmptyDirty{-1, -1, -1, -1};

// ---- coordinates ----
plat::Rect map_area_rect(const MapViewInfo& info);
void map_area_metrics(MapLoc from, MapLoc to, int& x, int& y, int& columns, int& rows, int& area_width,
                      int& area_height, const MapViewInfo& info, plat::Rect& dirty);
void square_to_client(MapLoc square, int& x, int& y, const MapViewInfo& info);
void square_to_map_offset(MapLoc square, int& x, int& y, const MapViewInfo& info);
bool square_top_left(MapLoc square, plat::Point& out, const MapViewInfo& info, int x0, int y0);
bool square_bottom_right(MapLoc square, plat::Point& out, const MapViewInfo& info, int x0, int y0);
void zoom_scroll_origin(const MapViewInfo& info, int new_square_size, int& scroll_x, int& scroll_y, MapStepFunc step,
                        void* user);
void grow_dirty_rect(plat::Rect& dirty, int x, int y, int width, int height);
// The map area size (client area less the five bands of the main window).
void map_area_size(const MapViewInfo& info, int& width, int& height);

// ---- terrain ----
struct TerrainSquare;
using AfterTerrainFunc = void (*)(MapLoc& square, int& x, int& y, plat::Hdc& reference, plat::Hdc& target, bool& scale,
                                  const MapViewInfo& info);
struct TerrainSquare {
  MapLoc square;
  int x = 0;
  int y = 0;
  plat::Hdc reference = nullptr;
  plat::Hdc target = nullptr;
  bool scale = true;
  const uint16_t* const* terrain = nullptr;  // [column][row]
  const CategoryStrips* strips = nullptr;    // at the base size
  AfterTerrainFunc after = nullptr;
};
void draw_terrain_square(const TerrainSquare& square, const MapViewInfo& info);
// The terrain of columns x rows squares from `from` onwards, the first at (x, y),
// as draw_terrain_square draws each (scaled, nothing after); squares at or past
// the area's right or bottom edge, or past a non-wrapping map's end, are left
// out. Whole rows of squares are copied from each strip at once.
void draw_terrain_block(MapLoc from, int x, int y, int columns, int rows, int area_width, int area_height,
                        plat::Hdc target, const uint16_t* const* terrain, const CategoryStrips& strips,
                        const MapViewInfo& info);
// The square's terrain image from a strip set of that size. (MapView's own
// draw_terrain_picture is defined with these helpers, in map_draw.cpp, and
// calls this with the strips of the zoom size.)
void draw_terrain_picture(const CategoryStrips& strips, plat::Hdc reference, plat::Hdc target, int size,
                          MapLoc square, int x, int y, const MapViewInfo& info);
bool draw_region_border(MapLoc square, int x, int y, plat::Hdc reference, plat::Hdc target, MapStepFunc step,
                        void* user, const uint16_t* const* terrain, const CategoryStrips& strips,
                        const MapViewInfo& info);
void draw_square_links(MapLoc square, SquareFeatureFunc same, MapStepFunc step, void* user, int x, int y,
                       plat::Hdc reference, plat::Hdc target, bool scale, const MapViewInfo& info);
// Loads the strips of the categories not yet in the map, stretched to `size`.
void load_category_strips(const TerrDB& db, CategoryStrips& strips, std::string& path, int size);

// ---- units ----
// The per-user folder of the program's caches, created owner-only when missing;
// empty when it cannot be made.
std::string cache_folder();
// Builds the master bitmap once (nothing when it exists) and writes a copy of it
// into the cache folder.
void build_unit_master_bitmap(plat::Hgdi& bitmap, IconSetIndex& index, bool store, const MapViewInfo& info,
                              std::string& path, int size);
// Tests: where build_unit_master_bitmap takes its new bitmap from (width,
// height); empty for a fresh one. A test can so hand a new database's master the
// handle an earlier one had, as the allocator may.
void set_master_bitmap_source_for_tests(std::function<plat::Hgdi(int, int)> source);
void add_master_image(const char* file_name, plat::Hdc master, plat::Hdc scratch, int image_index,
                      const MapViewInfo& info, int size);
// False when the unit type or its icon set is not known (nothing to draw).
bool unit_icon_cell(const UnitIconKey& key, uint32_t flags, int32_t efficiency, int& x, int& y,
                    const IconSetIndex& index, const MapViewInfo& info, int size);
void draw_unit_image(const UnitIconKey& key, int x, int y, plat::Hdc reference, plat::Hdc target,
                     plat::Hgdi master, int size, bool full_size, plat::ColorRef primary,
                     plat::ColorRef secondary, int display_view, const IconSetIndex& index,
                     const MapViewInfo& info);
void draw_masked_icon(plat::Hgdi image, int x, int y, plat::Hdc reference, plat::Hdc target, bool scale,
                      const MapViewInfo& info);

// ---- markers and lines ----
void draw_square_marker(plat::Hdc dc, MapLoc square, const MapViewInfo& info, int x0, int y0);
void draw_square_dot(plat::Hdc dc, MapLoc square, const MapViewInfo& info, int x0, int y0);
void draw_route_line(plat::Hdc dc, MapLoc from, MapLoc to, const MapViewInfo& info, int x0, int y0);
void draw_hold_segment(plat::Hdc dc, plat::Point start, plat::Point end, int x0, int y0, const MapViewInfo& info);
// 0 dash-dot, 1 dash, 2 solid: the style of the next hold-line segment.
int hold_line_style();
void reset_hold_line_style();

// A file that a database names, as a path inside its folder: empty unless the
// name is plain and the file a regular file of at most max_bytes.
std::string database_file_path(const char* folder, const char* name, long long max_bytes);
inline constexpr long long kMaxDatabaseImageBytes = 16ll << 20;
