/*
 * Computes where map squares land in the window and paints terrain, borders, links, unit icons,
 * markers and route lines there. Positions count from the scroll origin and wrap round the map
 * edge. Terrain is cut from one picture strip per category, while unit icons are cut from a master
 * bitmap, recoloured and overlaid off screen, then cached. build_unit_master_bitmap has to supply
 * the master and its index before draw_unit_image can find a cell. The picture cache, the master
 * origins and the line style counter are process-wide and have no locks.
 */
#include "shell/map_draw.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/gui/bitmap_io.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "shell/gdi_helpers.h"
#include "shell/map_view.h"
#include "shell/program.h"

using plat::Hdc;
using plat::Hgdi;

namespace {

// Index into the three pen styles of draw_hold_segment. It stays within 0 to 2, because it changes
// only by a step modulo 3 and by the reset to 0.
int g_hold_line_style = 0;

// A memory DC with a bitmap of its own selected, released on scope exit.
class WorkDc {
 public:
  // A width or height of zero or less still yields a bitmap one pixel across, so the DC has
  // something selected in either case.
  WorkDc(int w, int h, Hdc like = nullptr)
      : m_dc(plat::create_compatible_dc(like)), m_bitmap(plat::create_bitmap(std::max(w, 1), std::max(h, 1))) {
    m_old = plat::select_object(m_dc, m_bitmap);
  }
  ~WorkDc() {
    // The old bitmap goes back first: GDI does not delete a bitmap that is still selected into a
    // DC.
    plat::select_object(m_dc, m_old);
    plat::delete_dc(m_dc);
    plat::delete_object(m_bitmap);
  }
  // A copy would release the same DC and bitmap a second time.
  WorkDc(const WorkDc&) = delete;
  WorkDc& operator=(const WorkDc&) = delete;
  Hdc dc() const { return m_dc; }

 private:
  Hdc m_dc;
  Hgdi m_bitmap;
  Hgdi m_old = nullptr;
};

// A bitmap of someone else's selected into a memory DC for reading.
class SourceDc {
 public:
  // The bitmap stays the caller's and has to outlive this object. GDI lets a bitmap be selected
  // into one DC at a time, so keep the scope short when others need the same bitmap.
  explicit SourceDc(Hgdi bitmap, Hdc like = nullptr) : m_dc(plat::create_compatible_dc(like)) {
    m_old = plat::select_object(m_dc, bitmap);
  }
  ~SourceDc() {
    plat::select_object(m_dc, m_old);
    plat::delete_dc(m_dc);
  }
  SourceDc(const SourceDc&) = delete;
  SourceDc& operator=(const SourceDc&) = delete;
  Hdc dc() const { return m_dc; }

 private:
  Hdc m_dc;
  Hgdi m_old = nullptr;
};

// Lays a source region over the target with one colour transparent. The
// masked blit blackens the source's key pixels, so it works on a copy: the
// source may be a shared strip.
void lay_over(Hdc target, int x, int y, int w, int h, Hdc source, int sx, int sy, plat::ColorRef key) {
  // An empty region draws nothing; without this test WorkDc would still make a 1 by 1 bitmap for
  // it.
  if (w <= 0 || h <= 0) return;
  WorkDc copy(w, h, target);
  plat::bit_blt(copy.dc(), 0, 0, w, h, source, sx, sy, plat::SRCCOPY);
  // The mask is a monochrome bitmap of the region's size, made for this call and released below,
  // after being deselected.
  Hdc mask = plat::create_compatible_dc(target);
  Hgdi mask_bitmap = plat::create_mono_bitmap(w, h);
  Hgdi old = plat::select_object(mask, mask_bitmap);
  draw_transparent(target, x, y, w, h, copy.dc(), 0, 0, mask, key);
  plat::select_object(mask, old);
  plat::delete_dc(mask);
  plat::delete_object(mask_bitmap);
}

void fill_color(Hdc dc, int x, int y, int w, int h, plat::ColorRef color) {
  Hgdi brush = plat::create_solid_brush(color);
  plat::fill_rect(dc, plat::Rect{x, y, x + w, y + h}, brush);
  plat::delete_object(brush);
}

// Copies (or stretches, when the sizes differ) a cell of a source DC.
void copy_cell(Hdc target, int x, int y, int w, int h, Hdc source, int sx, int sy, int sw, int sh) {
  if (w == sw && h == sh) {
    plat::bit_blt(target, x, y, w, h, source, sx, sy, plat::SRCCOPY);
    return;
  }
  // COLORONCOLOR drops or repeats pixels instead of mixing them, so key colours survive the
  // stretch exactly and lay_over can still match them. The target's previous mode is put back
  // afterwards.
  int old_mode = plat::set_stretch_blt_mode(target, plat::COLORONCOLOR);
  plat::stretch_blt(target, x, y, w, h, source, sx, sy, sw, sh, plat::SRCCOPY);
  plat::set_stretch_blt_mode(target, old_mode);
}

// Also hands back the terrain number in t, which is set even when there is no database and the
// result is null.
const TerrainCategory* category_at(const MapViewInfo& info, const uint16_t* const* terrain, MapLoc square,
                                   uint16_t& t) {
  // The terrain array is indexed by column first, then row.
  t = terrain[square.x][square.y];
  return info.terrain_database ? info.terrain_database->category_of_terrain(t) : nullptr;
}

// A category without an entry and one whose picture failed to load both give null, so callers need
// a single test.
Hgdi strip_of(const CategoryStrips& strips, int category) {
  auto it = strips.find(category);
  return it == strips.end() ? nullptr : it->second;
}

// The strip holding a terrain number's picture at the base size and the
// picture's offset in it; the blank picture for a number outside its category.
Hgdi terrain_picture(const MapViewInfo& info, const CategoryStrips* strips, const TerrainCategory* c, uint16_t t,
                     int& offset) {
  // With icon_base 10 and a base size of 40, terrain 12 lies at offset 80. Terrain 8 would give
  // -80, which, like the -1 for a missing category, selects the blank picture below.
  offset = c ? (c->id == CAT_BLANK ? 0 : (static_cast<int>(t) - c->icon_base) * info.base_square_size) : -1;
  if (offset < 0) {
    offset = 0;
    return info.blank_terrain_image;
  }
  return strips ? strip_of(*strips, c->id) : nullptr;
}

// One square's terrain on a DC that is its own reference, scaled to the square size.
void draw_scaled_terrain(MapLoc square, int x, int y, Hdc dc, const uint16_t* const* terrain,
                         const CategoryStrips& strips, const MapViewInfo& info) {
  TerrainSquare sq;
  sq.square = square;
  sq.x = x;
  sq.y = y;
  // Reference and target are the same DC here, so the strip's memory DC is made compatible with
  // the surface being drawn.
  sq.reference = dc;
  sq.target = dc;
  sq.terrain = terrain;
  sq.strips = &strips;
  draw_terrain_square(sq, info);
}

// View offset of a column (row) from the scroll origin, as square_to_map_offset has it.
int view_offset(int v, int origin, int size, int s) { return v >= origin ? s * (v - origin) : s * (size - origin + v); }

// The name carries the square size, so each zoom level has its own file, such as
// name_40_unit_master.bmp. An empty result means there is no cache folder, and write_cache_bitmap
// then does nothing.
std::string cache_file_for(const MapViewInfo& info, int size) {
  const std::string folder = cache_folder();
  if (folder.empty()) return {};
  std::string prefix;
  const UnitDB* db = info.unit_database;
  const char* name = db ? (db->icon_name ? db->icon_name : db->db_name) : nullptr;
  // A name that is not a plain file name is left out rather than joined to the folder; the file is
  // then named by size alone.
  if (name && *name && is_plain_file_name(name)) prefix = std::string(name) + "_";
  return folder + "/" + prefix + std::to_string(size) + "_unit_master.bmp";
}

// The bitmap file is written whole (a uniquely named file renamed into place).
void write_cache_bitmap(const std::string& path, Hgdi bitmap) {
  if (path.empty()) return;
  plat::write_bitmap_file(path, bitmap, 24);
}

}  // namespace

// ---- coordinates

void map_area_size(const MapViewInfo& info, int& width, int& height) {
  plat::Rect client = g_main_window ? plat::client_rect(g_main_window) : plat::Rect{};
  // What remains after the scroll bars, side panel, status bar and bottom band is the map area.
  // Its size is in pixels and need not be a multiple of the square size.
  width = client.width() - info.vscroll_width - info.right_panel_width;
  height = client.height() - info.status_bar_height - info.bottom_band_height - info.hscroll_height;
}

// The rectangle is relative to the map area, not to the window's client area; square_to_client
// adds the status bar height to get there.
plat::Rect map_area_rect(const MapViewInfo& info) {
  int aw = 0, ah = 0;
  map_area_size(info, aw, ah);
  const int s = info.square_size;
  plat::Rect r{0, 0, aw, ah};
  // A map narrower than the area is centred: 30 columns of 20 pixels in an area of 800 give left
  // 100 and right 700. A wider map leaves the full width. The rows are handled on their own in the
  // same way.
  if (info.width * s < aw) {
    r.left = (aw - info.width * s) / 2;
    r.right = r.left + info.width * s;
  }
  if (info.height * s < ah) {
    r.top = (ah - info.height * s) / 2;
    r.bottom = r.top + info.height * s;
  }
  return r;
}

void grow_dirty_rect(plat::Rect& r, int x, int y, int w, int h) {
  // A left edge of -1 marks a rectangle that holds nothing yet, so a real region must not start at
  // -1. map_area_metrics clamps to 0 before it calls here.
  if (r.left == -1) {
    r = plat::Rect{x, y, x + w, y + h};
    return;
  }
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x + w);
  r.bottom = std::max(r.bottom, y + h);
}

// x and y are read as well as written: the square offset is added to what the caller passed,
// unless the map is smaller than the area, in which case the centring margin replaces it first.
void map_area_metrics(MapLoc from, MapLoc to, int& x, int& y, int& columns, int& rows, int& aw, int& ah,
                      const MapViewInfo& info, plat::Rect& dirty) {
  map_area_size(info, aw, ah);
  const int s = info.square_size;
  if (info.width * s < aw) x = (aw - info.width * s) / 2;
  if (info.height * s < ah) y = (ah - info.height * s) / 2;
  // Counts squares inclusively and across the seam: from 98 to 1 on a map 100 wide is 1 + 100 - 98
  // + 1 = 4, namely 98, 99, 0 and 1.
  auto span = [](int a, int b, int size) { return a == b ? 1 : a < b ? b - a + 1 : b + size - a + 1; };
  columns = span(from.x, to.x, info.width);
  rows = span(from.y, to.y, info.height);
  // A start before the scroll origin is reached past the seam, so the origin is moved back by one
  // map size. With origin 90, width 100 and column 2, the distance is 2 - (-10) = 12 columns.
  const int sx = from.x < info.scroll_x ? info.scroll_x - info.width : info.scroll_x;
  const int sy = from.y < info.scroll_y ? info.scroll_y - info.height : info.scroll_y;
  x += s * (from.x - sx);
  // A block that would start beyond the right edge is moved one map width left, where its far end
  // may still reach into view.
  if (x >= aw) x -= s * info.width;
  y += s * (from.y - sy);
  if (y >= ah) y -= s * info.height;
  int left = x, top = y, right = x + columns * s, bottom = y + rows * s;
  // A block wholly outside the area leaves dirty untouched, but the position and the counts are
  // still returned.
  if (right <= 0 || left >= aw || bottom <= 0 || top >= ah) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, aw);
  bottom = std::min(bottom, ah);
  grow_dirty_rect(dirty, left, top, right - left, bottom - top);
}

// The offset is from the scroll origin alone; it has neither the centring margin nor the status
// bar in it.
void square_to_map_offset(MapLoc square, int& x, int& y, const MapViewInfo& info) {
  x = view_offset(square.x, info.scroll_x, info.width, info.square_size);
  y = view_offset(square.y, info.scroll_y, info.height, info.square_size);
}

void square_to_client(MapLoc square, int& x, int& y, const MapViewInfo& info) {
  square_to_map_offset(square, x, y, info);
  plat::Rect area = map_area_rect(info);
  x += area.left;
  y += area.top + info.status_bar_height;
}

// Returns true for squares out of view too; the marker functions test marker_visible before they
// come here.
bool square_top_left(MapLoc square, plat::Point& out, const MapViewInfo& info, int x0, int y0) {
  square_to_map_offset(square, out.x, out.y, info);
  out.x += x0;
  out.y += y0;
  return true;
}

bool square_bottom_right(MapLoc square, plat::Point& out, const MapViewInfo& info, int x0, int y0) {
  square_top_left(square, out, info, x0, y0);
  // The corner lies one pixel past the square on both axes, as the right and bottom of a rectangle
  // do.
  out.x += info.square_size;
  out.y += info.square_size;
  return true;
}

// Keeps the square in the middle of the area in the middle after a zoom. The step callback moves a
// location by a number of columns and rows and reports whether it could, so the rules at the map
// edge stay with the caller.
void zoom_scroll_origin(const MapViewInfo& info, int new_size, int& scroll_x, int& scroll_y, MapStepFunc step,
                        void* user) {
  // The old origin is the answer until a step succeeds, so each early return leaves a valid
  // result.
  scroll_x = info.scroll_x;
  scroll_y = info.scroll_y;
  if (new_size == info.square_size || new_size <= 0 || info.square_size <= 0 || !step) return;
  int aw = 0, ah = 0;
  map_area_size(info, aw, ah);
  const int s = info.square_size;
  MapLoc centre(info.scroll_x, info.scroll_y);
  if (!step(centre, aw / (2 * s), ah / (2 * s), user)) return;
  // With an area of 800 and squares going from 40 to 20 pixels, the centre is 10 columns right of
  // the old origin and the new origin 20 columns left of that centre, so the view starts 10
  // columns further left.
  const int back_x = -aw / (2 * new_size), back_y = -ah / (2 * new_size);
  MapLoc origin = centre;
  if (step(origin, back_x, back_y, user)) {
    scroll_x = origin.x;
    scroll_y = origin.y;
    return;
  }
  // When the diagonal step fails, each axis is tried alone, so that an edge on one axis does not
  // hold back the other. The location is reset to the centre each time, because a step may have
  // changed it.
  origin = centre;
  if (step(origin, back_x, 0, user)) {
    scroll_x = origin.x;
    return;
  }
  origin = centre;
  if (step(origin, 0, back_y, user)) scroll_y = origin.y;
}

// ---- terrain

void draw_terrain_square(const TerrainSquare& sq, const MapViewInfo& info) {
  if (!sq.terrain || !sq.target) return;
  const int s = info.square_size;
  const int base = info.base_square_size;
  uint16_t t = 0;
  const TerrainCategory* c = category_at(info, sq.terrain, sq.square, t);
  // Squares no larger than the pixel limit are filled with the category's colour instead of a
  // picture. This applies only when scaling; an unscaled draw uses the picture at base size.
  if (sq.scale && info.pixel_limit >= s) {
    if (c) fill_color(sq.target, sq.x, sq.y, s, s, plat::rgb(c->red, c->green, c->blue));
  } else {
    int offset = 0;
    Hgdi strip = terrain_picture(info, sq.strips, c, t, offset);
    // A missing strip leaves the target as it was; the callback below still runs.
    if (plat::is_bitmap(strip)) {
      SourceDc from(strip, sq.reference);
      const int size = sq.scale ? s : base;
      copy_cell(sq.target, sq.x, sq.y, size, size, from.dc(), offset, 0, base, base);
    }
  }
  if (sq.after) {
    // The callback gets local copies, so the caller's square description stays unchanged whatever
    // it does with them.
    MapLoc square = sq.square;
    int x = sq.x, y = sq.y;
    Hdc reference = sq.reference, target = sq.target;
    bool scale = sq.scale;
    sq.after(square, x, y, reference, target, scale, info);
  }
}

void draw_terrain_block(MapLoc from, int x, int y, int columns, int rows, int area_width, int area_height,
                        Hdc target, const uint16_t* const* terrain, const CategoryStrips& strips,
                        const MapViewInfo& info) {
  if (!terrain || !target || info.width <= 0 || info.height <= 0) return;
  const int s = info.square_size, base = info.base_square_size;
  // Colour fills and stretched pictures go square by square.
  const bool copies = info.pixel_limit < s && s == base;
  // Each strip is selected once for the whole block.
  struct Strip {
    Hgdi strip;
    std::unique_ptr<SourceDc> source;
  };
  // The source DCs stay open until the function returns, because the queued cells refer to them.
  // Holding them by pointer lets the vector grow without moving a SourceDc, which cannot be
  // copied.
  std::vector<Strip> used;
  std::vector<plat::CellCopy> cells;
  // A row of squares at a time, all its strips in one pass: the target's rows
  // are then written from left to right while they are at hand.
  auto copy_row = [&] {
    if (!cells.empty()) plat::copy_cells(target, nullptr, s, s, cells.data(), cells.size());
    cells.clear();
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int px = x + c * s, py = y + r * s;
      if (px >= area_width || py >= area_height) continue;
      // A block starting at column 98 of a map 100 wide reaches 101 at c = 3, which wraps to
      // column 1. Without wrapping the square is skipped.
      int mx = from.x + c, my = from.y + r;
      if (mx >= info.width) {
        if (!info.h_wrap) continue;
        mx %= info.width;
      }
      if (my >= info.height) {
        if (!info.v_wrap) continue;
        my %= info.height;
      }
      // The choice is the same for the whole block, so this path never selects a strip that the
      // batched path already holds in a DC.
      if (!copies) {
        draw_scaled_terrain(MapLoc(mx, my), px, py, target, terrain, strips, info);
        continue;
      }
      uint16_t t = 0;
      const TerrainCategory* category = category_at(info, terrain, MapLoc(mx, my), t);
      int offset = 0;
      const Hgdi strip = terrain_picture(info, &strips, category, t, offset);
      // A linear search is enough, as the list has one entry for each different strip met in the
      // block. A null strip is listed too, with no source, and its squares are skipped.
      auto found = std::find_if(used.begin(), used.end(), [&](const Strip& u) { return u.strip == strip; });
      if (found == used.end())
        found = used.insert(used.end(),
                            Strip{strip, plat::is_bitmap(strip) ? std::make_unique<SourceDc>(strip, target) : nullptr});
      if (found->source) cells.push_back({px, py, offset, 0, found->source->dc()});
    }
    copy_row();
  }
}

// Draws unscaled, with offsets counted in the given size, so the strips have to be loaded at that
// same size. Unlike draw_terrain_square, a terrain number without a category draws nothing.
void draw_terrain_picture(const CategoryStrips& strips, Hdc reference, Hdc target, int size, MapLoc square, int x,
                          int y, const MapViewInfo& info) {
  if (!info.terrain || !target) return;
  uint16_t t = 0;
  const TerrainCategory* c = category_at(info, info.terrain, square, t);
  if (!c) return;
  Hgdi strip = strip_of(strips, c->id);
  if (!plat::is_bitmap(strip)) return;
  const int offset = c->id == CAT_BLANK ? 0 : size * (static_cast<int>(t) - c->icon_base);
  SourceDc from(strip, reference);
  plat::bit_blt(target, x, y, size, size, from.dc(), offset, 0, plat::SRCCOPY);
}

// draw_terrain_square measures strip offsets in the base size, so the strips at index 0 have to be
// the base size ones.
void MapView::draw_terrain_cell(MapLoc square, int x, int y, Hdc dc, const MapViewInfo& info) {
  draw_scaled_terrain(square, x, y, dc, info.terrain, m_category_strips[0], info);
}

void MapView::draw_terrain_picture(Hdc reference, Hdc target, int size, MapLoc square, int x, int y,
                                   const MapViewInfo& info) {
  ::draw_terrain_picture(m_category_strips[zoom_index(size)], reference, target, size, square, x, y, info);
}

// Returns whether the square touches blank terrain. That is true even when the blank strip is
// missing and nothing could be drawn.
bool draw_region_border(MapLoc square, int x, int y, Hdc reference, Hdc target, MapStepFunc step, void* user,
                        const uint16_t* const* terrain, const CategoryStrips& strips, const MapViewInfo& info) {
  if (!terrain || !step || !info.terrain_database) return false;
  static constexpr int kDirections[4] = {0, 2, 4, 6};
  int bits = 0;
  for (int i = 0; i < 4; ++i) {
    MapLoc n = square;
    if (!step(n, XDir(kDirections[i]), YDir(kDirections[i]), user)) continue;
    const TerrainCategory* c = info.terrain_database->category_of_terrain(terrain[n.x][n.y]);
    // Each blank neighbour sets the bit of its place in kDirections, not of its direction number.
    // Blank squares in directions 0 and 4 give 1 + 4 = 5, the cell at offset 5 * cell.
    if (c && c->id == CAT_BLANK) bits |= 1 << i;
  }
  if (bits == 0) return false;
  Hgdi strip = strip_of(strips, CAT_BLANK);
  if (!plat::is_bitmap(strip)) return true;
  const int s = info.square_size;
  // Cells are square, so the strip's height is also the width of one; the strip may have been
  // loaded at another size than the current square.
  const int cell = plat::bitmap_size(strip).cy;
  SourceDc from(strip, reference);
  // The cell is scaled in a DC of its own first, because lay_over copies pixels one to one.
  WorkDc piece(s, s, target);
  copy_cell(piece.dc(), 0, 0, s, s, from.dc(), bits * cell, 0, cell, cell);
  lay_over(target, x, y, s, s, piece.dc(), 0, 0, plat::rgb(255, 255, 255));
  return true;
}

void draw_square_links(MapLoc square, SquareFeatureFunc same, MapStepFunc step, void* user, int x, int y,
                       Hdc reference, Hdc target, bool scale, const MapViewInfo& info) {
  if (!same || !step) return;
  bool flag[13] = {};
  // A direction counts as linked when the step stays on the map and the square reached has the
  // feature.
  for (int d = 0; d <= 8; ++d) {
    MapLoc n = square;
    flag[d] = step(n, XDir(d), YDir(d), user) && same(n, user);
  }
  // The last four flags stand for pairs of neighbours two directions apart: 0 with 6, 4 with 6, 4
  // with 2 and 0 with 2. They count even when flag 8 is not set.
  flag[9] = flag[0] && flag[6];
  flag[10] = flag[4] && flag[6];
  flag[11] = flag[4] && flag[2];
  flag[12] = flag[0] && flag[2];
  if (!flag[8] && !flag[9] && !flag[10] && !flag[11] && !flag[12]) return;
  if (!plat::is_bitmap(info.road_images)) return;
  const int base = info.base_square_size;
  const int z = scale ? info.square_size : base;
  // The pieces are gathered on a copy of the square and go back in one blit, so the target never
  // shows a half-drawn set.
  WorkDc work(z, z, target);
  plat::bit_blt(work.dc(), 0, 0, z, z, target, x, y, plat::SRCCOPY);
  SourceDc roads(info.road_images, reference);
  WorkDc piece(z, z, target);
  for (int n = 0; n <= 12; ++n) {
    // Pieces 0 to 7 need flag 8. With only flags 0 and 6 set, piece 9 alone is drawn.
    if (!flag[n] || (!flag[8] && n <= 7)) continue;
    copy_cell(piece.dc(), 0, 0, z, z, roads.dc(), n * base, 0, base, base);
    lay_over(work.dc(), 0, 0, z, z, piece.dc(), 0, 0, KEY_SECONDARY);
  }
  plat::bit_blt(target, x, y, z, z, work.dc(), 0, 0, plat::SRCCOPY);
}

// Adds to the strips already there. path is left with the last file looked up, or empty if that
// lookup failed.
void load_category_strips(const TerrDB& db, CategoryStrips& strips, std::string& path, int size) {
  for (const TerrainCategory* c : db.categories) {
    // A category with an entry is skipped, even if the entry is null, so a picture that failed to
    // load is not tried again until the entry is removed.
    if (!c || strips.count(c->id)) continue;
    // The blank strip has 16 cells, one for each combination of the four neighbour bits in
    // draw_region_border.
    const int width = size * (c->id == CAT_BLANK ? 16 : c->icon_count);
    path = database_file_path(db.directory, c->image_file, kMaxDatabaseImageBytes);
    Hgdi strip = (path.empty() || width <= 0) ? nullptr : load_bitmap_stretched(path.c_str(), width, size, true);
    strips[c->id] = strip;
  }
}

// ---- units

void delete_icon_set_index(IconSetIndex& index) {
  // The index owns its records, so they have to be freed before the entries go.
  for (auto& [id, record] : index) delete record;
  index.clear();
}

std::string cache_folder() {
  std::string base;
  // A relative XDG_CACHE_HOME is passed over in favour of HOME. With neither usable the result is
  // empty and nothing is cached on disk.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  const std::string folder = base + "/Quorvale";
  if (!plat::is_directory(folder)) {
    if (!plat::make_directories(base)) return {};
    // The second test accepts a folder that another process made between the first check and this
    // call. Mode 0700 keeps it to the owner.
    if (mkdir(folder.c_str(), 0700) != 0 && !plat::is_directory(folder)) return {};
  }
  return folder;
}

// Copies one picture into cell n. If it cannot be found or loaded, the cell keeps what the bitmap
// had there, and the numbering of later cells is not affected.
void add_master_image(const char* file_name, Hdc master, Hdc scratch, int n, const MapViewInfo& info, int size) {
  if (!file_name || !info.unit_database) return;
  const std::string path = database_file_path(info.unit_database->directory, file_name, kMaxDatabaseImageBytes);
  if (path.empty()) return;
  Hgdi image = load_bitmap_stretched(path.c_str(), size, size, false);
  if (!image) return;
  Hgdi old = plat::select_object(scratch, image);
  // At least one per row avoids a division by zero. The same clamp is used when the master is
  // sized and when unit_icon_cell looks a cell up; the three have to agree. With 10 per row, n =
  // 23 is column 3 of row 2.
  const int per_row = std::max(info.icons_per_row, 1);
  plat::bit_blt(master, size * (n % per_row), size * (n / per_row), size, size, scratch, 0, 0, plat::SRCCOPY);
  plat::select_object(scratch, old);
  plat::delete_object(image);
}

namespace {

// Holds an empty function by default, which makes build_unit_master_bitmap use
// plat::create_bitmap.
std::function<Hgdi(int, int)>& master_bitmap_source() {
  static std::function<Hgdi(int, int)> source;
  return source;
}

// What each master bitmap was made from: the database and a generation that
// every build takes anew, so that a master whose handle reuses a freed one's
// is never taken for it.
struct MasterOrigin {
  const UnitDB* database = nullptr;
  uint64_t generation = 0;
  bool operator==(const MasterOrigin&) const = default;
};
std::map<Hgdi, MasterOrigin>& master_origins() {
  // Window thread only; kept for the run, as the picture cache is.
  static auto* origins = new std::map<Hgdi, MasterOrigin>;
  return *origins;
}
// Raised before use, so the first master gets 1 and the 0 of a default MasterOrigin never matches
// a built one.
uint64_t g_master_generation = 0;

// A bitmap that build_unit_master_bitmap did not record gets the default origin.
MasterOrigin origin_of(Hgdi master) {
  const auto it = master_origins().find(master);
  return it == master_origins().end() ? MasterOrigin{} : it->second;
}

}  // namespace

void set_master_bitmap_source_for_tests(std::function<Hgdi(int, int)> source) {
  master_bitmap_source() = std::move(source);
}

// Lays the images of all icon sets into one bitmap. The records hold cell numbers, not pixels, so
// an index stored at one size also serves a master of another size built from the same database
// and icons per row.
void build_unit_master_bitmap(Hgdi& bitmap, IconSetIndex& index, bool store, const MapViewInfo& info,
                              std::string& path, int size) {
  // Builds only into an empty handle; to rebuild, the caller has to release the bitmap and set it
  // to null first.
  if (bitmap || !info.unit_database || size <= 0) return;
  const UnitDB& db = *info.unit_database;
  int count = 0;
  for (const auto& [id, set] : db.icon_sets)
    if (set) count += set->image_count();
  const int per_row = std::max(info.icons_per_row, 1);
  // Rounds up: 23 images at 10 per row need (23 + 9) / 10 = 3 rows. An empty database still gets
  // one row.
  const int rows = std::max((count + per_row - 1) / per_row, 1);
  bitmap = master_bitmap_source() ? master_bitmap_source()(size * per_row, size * rows)
                                  : plat::create_bitmap(size * per_row, size * rows);
  // Recorded on each build, so an entry left by a freed bitmap with the same handle is
  // overwritten.
  master_origins()[bitmap] = MasterOrigin{&db, ++g_master_generation};
  Hdc master = plat::create_compatible_dc();
  Hdc scratch = plat::create_compatible_dc();
  Hgdi old = plat::select_object(master, bitmap);
  int n = 0;
  // Each present image takes the next cell; an absent one shows the pair's first.
  auto place_pair = [&](char* const names[2], int images[2]) {
    // With n at 5, two names give cells 5 and 6, and a first name alone gives 5 for both.
    images[0] = images[1] = n;
    for (int k = 0; k < 2; ++k) {
      if (!names[k]) continue;
      add_master_image(names[k], master, scratch, n, info, size);
      // The number goes up for each name, whether or not its file loaded, so cells depend on the
      // database alone.
      images[k] = n++;
    }
    // The reverse case: a second image alone serves for the first as well.
    if (!names[0] && names[1]) images[0] = images[1];
  };
  for (const auto& [id, set] : db.icon_sets) {
    if (!set) continue;
    auto* record = new IconSetImages;
    record->id = set->number;
    place_pair(set->images, record->images);
    for (const EfficiencyImages& e : set->efficiency) {
      IconSetImages::Efficiency entry;
      entry.threshold = e.value;
      place_pair(e.images, entry.images);
      record->efficiency.push_back(entry);
    }
    // With store unset the pixels are still built, but the index is left as it is and the record
    // is freed.
    if (store) {
      auto [it, fresh] = index.emplace(record->id, record);
      // When two sets share a number the later one replaces the earlier, whose record is freed
      // here.
      if (!fresh) {
        delete it->second;
        it->second = record;
      }
    } else {
      delete record;
    }
  }
  // The bitmap is deselected before it is handed to the file writer.
  plat::select_object(master, old);
  plat::delete_dc(master);
  plat::delete_dc(scratch);
  path = cache_file_for(info, size);
  write_cache_bitmap(path, bitmap);
}

// Finds the top left pixel of a unit's cell in a master of the given size. It returns false when
// the type or its icon set is unknown, and draw_unit_image then draws nothing.
bool unit_icon_cell(const UnitIconKey& key, uint32_t flags, int32_t efficiency, int& x, int& y,
                    const IconSetIndex& index, const MapViewInfo& info, int size) {
  if (!info.unit_database) return false;
  const UnitType* type = info.unit_database->find_type(key.type);
  if (!type) return false;
  auto it = index.find(type->icon_set);
  if (it == index.end() || !it->second) return false;
  const IconSetImages& record = *it->second;
  const int loaded = (flags & ICON_LOADED) ? 1 : 0;
  int image = record.images[loaded];
  const IconSetImages::Efficiency* best = nullptr;
  // Picks the lowest threshold that is not below the efficiency. With thresholds 25, 50 and 75, an
  // efficiency of 40 takes the 50 entry; 80 finds none and keeps the set's ordinary image.
  for (const auto& e : record.efficiency)
    if (e.threshold >= efficiency && (!best || e.threshold < best->threshold)) best = &e;
  if (best) image = best->images[loaded];
  const int per_row = std::max(info.icons_per_row, 1);
  x = size * (image % per_row);
  y = size * (image / per_row);
  return true;
}

namespace {

// The status overlays of a unit, in drawing order.
std::vector<int> overlay_order(uint32_t flags, const MapViewInfo& info) {
  std::vector<int> out;
  flags &= ~ICON_LOADED;
  if (flags & ICON_DUG_IN) out.push_back(0);
  if (flags & ICON_MARKED_L) out.push_back(13);
  if (flags & ICON_REENTERING) out.push_back(16);
  static constexpr uint32_t kGroup[12] = {ICON_SENTRY, ICON_SLEEP, 0x8000,   0x10000,  0x20000,  0x40000,
                                          0x80000,     0x100000,   0x200000, 0x400000, 0x800000, ICON_AGE_10};
  for (int i = 0; i < 12; ++i)
    if (flags & kGroup[i]) {
      out.push_back(1 + i);
      break;
    }
  if (info.show_crippled && (flags & ICON_CRIPPLED)) out.push_back(15);
  if (info.show_moved && (flags & ICON_MOVED)) out.push_back(14);
  if (info.show_readiness)
    for (int i = 0; i < 6; ++i)
      if (flags & (ICON_READY_0 << i)) {
        out.push_back(17 + i);
        break;
      }
  return out;
}

}  // namespace

namespace {

// The recoloured picture with its overlays, still keyed for transparency (work is scratch).
void compose_unit_picture(const UnitIconKey& key, int cx, int cy, Hdc reference, Hgdi master, int size,
                          plat::ColorRef primary, plat::ColorRef secondary, const MapViewInfo& info, Hdc work,
                          Hdc picture) {
  const Hdc w = work, t = picture;
  // The secondary colour shows through the RGB(1, 1, 1) pixels, then the
  // primary through the RGB(254, 254, 254) ones.
  fill_color(w, 0, 0, size, size, secondary);
  {
    SourceDc cells(master, reference);
    plat::bit_blt(t, 0, 0, size, size, cells.dc(), cx, cy, plat::SRCCOPY);
  }
  lay_over(w, 0, 0, size, size, t, 0, 0, KEY_SECONDARY);
  plat::bit_blt(t, 0, 0, size, size, w, 0, 0, plat::SRCCOPY);
  fill_color(w, 0, 0, size, size, primary);
  lay_over(w, 0, 0, size, size, t, 0, 0, KEY_PRIMARY);

  auto overlay = [&](Hgdi image) {
    if (!plat::is_bitmap(image)) return;
    SourceDc from(image, reference);
    const int base = info.base_square_size;
    // The overlay is scaled from the base size into t, which is free to use because the composed
    // picture is in w by now.
    copy_cell(t, 0, 0, size, size, from.dc(), 0, 0, base, base);
    lay_over(w, 0, 0, size, size, t, 0, 0, KEY_SECONDARY);
  };
  // At most one of the two markers is drawn, marker_a first. The status overlays come later and so
  // cover it where they overlap.
  if (key.marker_a)
    overlay(info.capital_image);
  else if (key.marker_b)
    overlay(info.important_image);
  for (int i : overlay_order(key.flags, info)) overlay(info.overlay_images[i]);

  // The result has to end in t, since the caller caches and places that one.
  plat::bit_blt(t, 0, 0, size, size, w, 0, 0, plat::SRCCOPY);
}

// The picture laid onto the target through the transparent key colour.
void place_unit_picture(int x, int y, Hdc target, int size, bool full_size, int display_view,
                        const MapViewInfo& info, Hdc work, Hdc picture) {
  const Hdc w = work, t = picture;
  // The target's pixels are fetched first and the picture laid over them off screen. This also
  // overwrites w, so nothing left from composing shows through.
  plat::bit_blt(w, 0, 0, size, size, target, x, y, plat::SRCCOPY);
  lay_over(w, 0, 0, size, size, t, 0, 0, KEY_TRANSPARENT);
  if (display_view == SCR_VW_ORB) {
    const int s = info.square_size;
    // Without full_size the picture takes three quarters of the square, centred: with squares of
    // 40 pixels it is 30 across and inset by 5.
    if (full_size)
      copy_cell(target, x, y, s, s, w, 0, 0, size, size);
    else
      copy_cell(target, x + s / 8, y + s / 8, s * 3 / 4, s * 3 / 4, w, 0, 0, size, size);
  } else {
    plat::bit_blt(target, x, y, size, size, w, 0, 0, plat::SRCCOPY);
  }
}

// Composed unit pictures (recoloured, with their overlays, still keyed for
// transparency), one per picture key; the cache belongs to one master bitmap,
// known by what it was made from, never by its handle alone.
using UnitPictureKey = std::tuple<int, int, uint32_t, plat::ColorRef, plat::ColorRef, int, uint8_t, uint8_t, uint8_t>;
struct UnitPictureCache {
  Hgdi master = nullptr;
  MasterOrigin origin;
  std::map<UnitPictureKey, Hgdi> pictures;
  // The cache owns its bitmaps, so dropping the entries without deleting them would leak them.
  void clear() {
    for (auto& [k, picture] : pictures) plat::delete_object(picture);
    pictures.clear();
  }
};
UnitPictureCache& unit_picture_cache() {
  // Window thread only; kept for the run (the drawing layer may be gone at exit).
  static UnitPictureCache* cache = new UnitPictureCache;
  return *cache;
}
// When this many pictures are held, the next draw empties the whole cache; there is no removal of
// single entries.
constexpr size_t kUnitPictureLimit = 4096;

}  // namespace

void draw_unit_image(const UnitIconKey& key, int x, int y, Hdc reference, Hdc target, Hgdi master, int size,
                     bool full_size, plat::ColorRef primary, plat::ColorRef secondary, int display_view,
                     const IconSetIndex& index, const MapViewInfo& info) {
  if (!target || !plat::is_bitmap(master) || size <= 0) return;
  int cx = 0, cy = 0;
  if (!unit_icon_cell(key, key.flags, key.efficiency, cx, cy, index, info, size)) return;
  WorkDc w(size, size, reference);
  WorkDc t(size, size, reference);
  UnitPictureCache& cache = unit_picture_cache();
  const MasterOrigin origin = origin_of(master);
  // The origin is compared along with the handle, because a freed master's handle may be given to
  // a new one while the pictures still show the old icons.
  if (cache.master != master || !(cache.origin == origin) || cache.pictures.size() >= kUnitPictureLimit) {
    cache.clear();
    cache.master = master;
    cache.origin = origin;
  }
  // The display settings are packed into bits, so moved and crippled shown together give 5. A
  // changed setting then leads to another entry instead of a stale picture.
  const uint8_t shown = static_cast<uint8_t>((info.show_moved ? 1 : 0) | (info.show_readiness ? 2 : 0) |
                                             (info.show_crippled ? 4 : 0));
  // Efficiency is missing because it acts only through the cell position; units that share a cell,
  // flags and colours share a picture. Whatever else comes to affect the composed pixels has to
  // join this key.
  const UnitPictureKey picture_key{cx,      cy,   key.flags,    primary,     secondary,
                                   size,    shown, key.marker_a, key.marker_b};
  if (auto it = cache.pictures.find(picture_key); it != cache.pictures.end()) {
    SourceDc cached(it->second, reference);
    plat::bit_blt(t.dc(), 0, 0, size, size, cached.dc(), 0, 0, plat::SRCCOPY);
  } else {
    compose_unit_picture(key, cx, cy, reference, master, size, primary, secondary, info, w.dc(), t.dc());
    Hgdi picture = plat::create_bitmap(size, size);
    {
      // The inner scope deselects the picture before it enters the cache, so that a later draw can
      // select it into a DC of its own.
      SourceDc keep(picture, reference);
      plat::bit_blt(keep.dc(), 0, 0, size, size, t.dc(), 0, 0, plat::SRCCOPY);
    }
    cache.pictures.emplace(picture_key, picture);
  }
  place_unit_picture(x, y, target, size, full_size, display_view, info, w.dc(), t.dc());
}

void draw_masked_icon(Hgdi image, int x, int y, Hdc reference, Hdc target, bool scale, const MapViewInfo& info) {
  if (!plat::is_bitmap(image) || !target) return;
  const int s = info.square_size, base = info.base_square_size;
  SourceDc from(image, reference);
  // lay_over does not scale, so the background is brought to the base size, the icon laid over it
  // there, and the result stretched back to the square.
  if (scale && s != base) {
    WorkDc work(base, base, target);
    copy_cell(work.dc(), 0, 0, base, base, target, x, y, s, s);
    lay_over(work.dc(), 0, 0, base, base, from.dc(), 0, 0, KEY_SECONDARY);
    copy_cell(target, x, y, s, s, work.dc(), 0, 0, base, base);
  } else {
    lay_over(target, x, y, base, base, from.dc(), 0, 0, KEY_SECONDARY);
  }
}

// ---- markers and lines

namespace {

// Squares behind the origin of a non-wrapping axis are not on the screen.
bool marker_visible(MapLoc square, const MapViewInfo& info) {
  if (!info.h_wrap && square.x < info.scroll_x) return false;
  if (!info.v_wrap && square.y < info.scroll_y) return false;
  return true;
}

// Signed steps from a to b: the shorter way round on a wrapping axis.
int axis_delta(int a, int b, int size, bool wrap) {
  if (!wrap) return b - a;
  if (a == b || size <= 0) return 0;
  // Adding the size before the second remainder keeps the value from going negative. On a map 100
  // wide, 98 to 2 gives forward 4; 2 to 98 gives 96, so the answer is -4. An exact half goes
  // forward.
  const int forward = ((b - a) % size + size) % size;
  const int backward = size - forward;
  return forward <= backward ? forward : -backward;
}

}  // namespace

void draw_square_marker(Hdc dc, MapLoc square, const MapViewInfo& info, int x0, int y0) {
  if (!marker_visible(square, info)) return;
  plat::Point p;
  square_top_left(square, p, info, x0, y0);
  const int s = info.square_size;
  // The ellipse fills the middle half of the square, from 10 to 30 in a square of 40, in the pen
  // and brush the caller has selected.
  plat::ellipse(dc, p.x + s / 4, p.y + s / 4, p.x + 3 * s / 4, p.y + 3 * s / 4);
}

void draw_square_dot(Hdc dc, MapLoc square, const MapViewInfo& info, int x0, int y0) {
  // The dot is 6 pixels across at any zoom, so it is left out where the square is too small to
  // hold it.
  if (!marker_visible(square, info) || info.square_size <= 5) return;
  plat::Point p;
  square_top_left(square, p, info, x0, y0);
  const int c = info.square_size / 2;
  plat::ellipse(dc, p.x + c - 3, p.y + c - 3, p.x + c + 3, p.y + c + 3);
}

int hold_line_style() { return g_hold_line_style; }
void reset_hold_line_style() { g_hold_line_style = 0; }

// Each call uses the next of the three styles, so a route drawn piece by piece shows them in turn.
// Call reset_hold_line_style first for a pattern that does not depend on earlier drawing.
void draw_hold_segment(Hdc dc, plat::Point a, plat::Point b, int x0, int y0, const MapViewInfo&) {
  static constexpr int kStyles[3] = {plat::PS_DASHDOT, plat::PS_DASH, plat::PS_SOLID};
  Hgdi pen = plat::create_pen(kStyles[g_hold_line_style], get_int_property(PROP_HOLD_LINE_WIDTH),
                              get_color_property(PROP_HOLD_LINE_COLOR));
  g_hold_line_style = (g_hold_line_style + 1) % 3;
  Hgdi old = plat::select_object(dc, pen);
  plat::move_to(dc, a.x + x0, a.y + y0);
  plat::line_to(dc, b.x + x0, b.y + y0);
  plat::select_object(dc, old);
  plat::delete_object(pen);
}

// Draws a straight line along the shorter way. When it crosses the seam, it is drawn again one map
// size away, so that both ends appear where their squares are shown.
void draw_route_line(Hdc dc, MapLoc from, MapLoc to, const MapViewInfo& info, int x0, int y0) {
  const int s = info.square_size;
  const int dx = axis_delta(from.x, to.x, info.width, info.h_wrap);
  const int dy = axis_delta(from.y, to.y, info.height, info.v_wrap);
  // View positions of the centres; a non-wrapping axis keeps true positions
  // (a square behind the origin lies left of or above the area).
  auto position = [&](int v, int origin, int size, bool wrap) {
    return (wrap ? view_offset(v, origin, size, s) : s * (v - origin)) + s / 2;
  };
  const plat::Point start{position(from.x, info.scroll_x, info.width, info.h_wrap),
                          position(from.y, info.scroll_y, info.height, info.v_wrap)};
  // The end is reckoned from the start and the signed steps, so it may lie beyond the map's edge.
  const plat::Point end{start.x + dx * s, start.y + dy * s};
  // The to-square's view position differs from the straight end by one map
  // size on an axis whose line crosses the seam.
  const plat::Point to_view{position(to.x, info.scroll_x, info.width, info.h_wrap),
                            position(to.y, info.scroll_y, info.height, info.v_wrap)};
  // On a map 100 wide with squares of 10 and origin 0, a line from column 98 to 2 runs from 985 to
  // 1025, while column 2 is shown at 25. The shift is -1000, and the copy from -15 to 25 completes
  // the picture.
  const int shift_x = info.h_wrap ? to_view.x - end.x : 0;
  const int shift_y = info.v_wrap ? to_view.y - end.y : 0;
  if (shift_x == 0 && shift_y == 0) {
    draw_hold_segment(dc, start, end, x0, y0, info);
    return;
  }
  // The copy that ends at the to-square's view position first, then the rest.
  const int xs[2] = {shift_x, 0};
  const int ys[2] = {shift_y, 0};
  // One shifted axis gives two segments and two give four. Each is a draw_hold_segment call and
  // moves the line style on.
  for (int i = 0; i < (shift_y ? 2 : 1); ++i)
    for (int k = 0; k < (shift_x ? 2 : 1); ++k) {
      const int ox = shift_x ? xs[k] : 0, oy = shift_y ? ys[i] : 0;
      draw_hold_segment(dc, {start.x + ox, start.y + oy}, {end.x + ox, end.y + oy}, x0, y0, info);
    }
}

// ---- files named by databases

std::string database_file_path(const char* folder, const char* name, long long max_bytes) {
  // An empty result stands for no usable file; the loaders above test for it and go on without
  // that picture.
  if (!folder || !*folder || !name || !*name || !is_plain_file_name(name)) return {};
  // A database the player made keeps its pictures in the player's folders.
  return plat::file_in_folder(folder, name, max_bytes);
}
