/*
 * Draws the game map into an off-screen bitmap and copies that to the main window, then puts
 * orders, labels and the cursor on the window alone, so the bitmap holds just the squares. The
 * bitmap works as a ring: a scroll moves its origin m_ring and draws the uncovered band, while a
 * whole draw sets the origin back to zero. Redraws start from a MapViewInfo filled by describe_map
 * and end in draw_map, which chooses between copying the kept frame and drawing a new one. Pointer
 * input turns into hold, click or drag through m_hold_pending and m_dragging. Messages offered
 * between enter_busy and leave_busy wait in two queues and are posted again when the outermost
 * leave_busy runs.
 */
#include "shell/map_view.h"

#include <algorithm>
#include <array>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "platform/core/message_box.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/mini_map.h"
#include "shell/program.h"
#include "shell/settings_dialogs.h"

// Shared sizes of the strips round the map. describe_view copies them into a MapViewInfo and
// map_area_size subtracts them from the client rectangle, so a change that alters the map area
// makes the next draw_map draw the whole frame again.
MapBands g_map_bands;
// The view constructed last. Its destructor clears the pointer, but just when it still points to
// that view.
MapView* g_current_map_view = nullptr;
// One-shot flag: select_square sets it, and the next on_pointer_released clears it and does
// nothing else but note the pointer position.
bool g_swallow_release = false;

namespace {

// A split by copy_area_to_screen is running; its parts must not split again.
bool g_seam_split_running = false;

// A stored zero or negative value counts as unset and gives the fallback.
int int_property_or(PropertyId id, int fallback) {
  int v = get_int_property(id);
  return v > 0 ? v : fallback;
}

plat::Hgdi load_square(PropertyId id, int size) { return load_bitmap_square(get_string_property(id), size); }

// width and height are those of the whole strip in pixels, not of one picture in it.
plat::Hgdi load_strip(PropertyId id, int width, int height) {
  return load_bitmap_stretched(get_string_property(id), width, height, true);
}

// The map inside the map area: centring offsets and the map's visible extent.
plat::Rect map_rect_in_area(const MapViewInfo& info, plat::Size area) {
  plat::Rect r;
  const int s = info.square_size;
  // Coordinates are relative to the map area; callers add status_bar_height to reach window rows.
  // Ten squares of 32 pixels in an area 400 wide give left 40 and right 360.
  if (info.width * s < area.cx) {
    r.left = (area.cx - info.width * s) / 2;
    r.right = r.left + info.width * s;
  } else {
    r.right = area.cx;
  }
  if (info.height * s < area.cy) {
    r.top = (area.cy - info.height * s) / 2;
    r.bottom = r.top + info.height * s;
  } else {
    r.bottom = area.cy;
  }
  return r;
}

// left == -1 is the mark callers set before drawing, meaning that no square has reported a
// rectangle yet. draw_map reads the same mark as "the whole area", so a caller that wants nothing
// copied has to test for it first.
bool dirty_empty(const plat::Rect& r) { return r.left == -1 || r.right <= r.left || r.bottom <= r.top; }

// Holds a memory DC with the view's off-screen bitmap selected.
class BitmapDc {
 public:
  explicit BitmapDc(plat::Hgdi bitmap) : m_dc(plat::create_compatible_dc()) { m_old = plat::select_object(m_dc, bitmap); }
  ~BitmapDc() {
    // The old object goes back before the DC is deleted, because GDI does not delete a bitmap that
    // is still selected into a DC.
    plat::select_object(m_dc, m_old);
    plat::delete_dc(m_dc);
  }
  BitmapDc(const BitmapDc&) = delete;
  BitmapDc& operator=(const BitmapDc&) = delete;
  plat::Hdc dc() const { return m_dc; }

 private:
  plat::Hdc m_dc;
  plat::Hgdi m_old = nullptr;
};

// Holds the main window's DC for one scope, so that early returns release it too. Copying is
// barred because two owners would release the same DC twice.
class WindowDc {
 public:
  WindowDc() : m_dc(plat::get_dc(g_main_window)) {}
  ~WindowDc() { plat::release_dc(g_main_window, m_dc); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  plat::Hdc dc() const { return m_dc; }

 private:
  plat::Hdc m_dc;
};


// Whole squares over the area: the size of the frame's bitmap.
plat::Size ring_size(plat::Size area, int s) { return {(area.cx + s - 1) / s * s, (area.cy + s - 1) / s * s}; }

// Calls fn(part, shift) for each part of a view rectangle that lies on one side
// of the ring's seams; shift takes the part's view coordinates to the bitmap's.
template <class Fn>
void for_each_ring_part(const plat::Rect& view, plat::Point ring, plat::Size span, Fn&& fn) {
  // Each axis is cut where the bitmap's edge falls in the view. With a span of 320 and ring.x of
  // 96 the cut is at 224: view columns 200 to 224 go to bitmap 296 to 320 with shift 96, and
  // columns 224 to 256 go to 0 to 32 with shift -224. With a ring of 0 the second part is empty,
  // so fn gets one part at most.
  const int xs[3] = {0, span.cx - ring.x, span.cx}, ys[3] = {0, span.cy - ring.y, span.cy};
  const int shift_x[2] = {ring.x, ring.x - span.cx}, shift_y[2] = {ring.y, ring.y - span.cy};
  for (int j = 0; j < 2; ++j) {
    const int top = std::max(view.top, ys[j]), bottom = std::min(view.bottom, ys[j + 1]);
    if (top >= bottom) continue;
    for (int i = 0; i < 2; ++i) {
      const int left = std::max(view.left, xs[i]), right = std::min(view.right, xs[i + 1]);
      if (left < right) fn(plat::Rect{left, top, right, bottom}, plat::Point{shift_x[i], shift_y[j]});
    }
  }
}

// A run of squares along one axis whose pictures lie at one shift in the frame.
struct RingPart {
  // first and last are map coordinates, both included, and last may be below first when the run
  // passes the end of a wrapping map. shift is in pixels, from view position to bitmap position.
  int first, last, shift;
};
// A wrapping run passes the ring's two parts and the unseen squares at most twice.
constexpr int kRingParts = 8;

// About a quarter of a core's second-level cache: a band of the frame, the
// window rows it goes to and the pictures drawn on it stay there together.
constexpr int kFrameBandBytes = 256 << 10;

// Splits the squares first..last of an axis (as draw_squares takes them) into
// runs of one shift; squares out of view keep their view position, which lies
// outside the bitmap.
int ring_parts(int first, int last, int size, int origin, bool wrap, int span, int ring, int s, RingPart* out) {
  // first above last means a range through the map's end: 48 to 1 on a map of 50 gives 1 + 50 - 48
  // + 1 = 4 squares, namely 48, 49, 0 and 1.
  const int count = first == last ? 1 : first < last ? last - first + 1 : last + size - first + 1;
  // The seam is counted in view squares. With a span of 320, squares of 32 and a ring of 96 there
  // are 10 cells and the seam is 7: cells 0 to 6 get shift 96, cells 7 to 9 get 96 - 320 = -224.
  const int cells = span / s, seam = cells - ring / s;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const int c = size > 0 ? (first + i) % size : first + i;
    int v = c - origin;
    // The second modulo brings a negative distance back into range: column 2 seen from origin 45
    // on a map of 50 is -43, which becomes view cell 7.
    if (wrap && size > 0) v = (v % size + size) % size;
    const int shift = v < 0 || v >= cells ? 0 : v < seam ? ring : ring - span;
    // When out is full, the last run is stretched instead of a new one being started, which keeps
    // the writes inside the caller's kRingParts entries.
    if (n > 0 && (out[n - 1].shift == shift || n == kRingParts)) {
      out[n - 1].last = c;
      continue;
    }
    out[n++] = {c, c, shift};
  }
  return n;
}

// On a non-wrapping axis an origin so far on that the view passes the map's
// end by more than a square is pulled back; true when it was.
bool pull_back_origin(int& origin, int visible, int size, bool wrap) {
  // One square past the end is allowed, since the last visible square may be cut by the area's
  // edge. With size 50 and 10 visible, origin 41 stays, while origin 45 is pulled back to 40.
  if (wrap || origin + visible <= size + 1 || origin <= 0) return false;
  origin = visible >= size ? 0 : size - visible;
  return true;
}

// The last square drawn along an axis from the origin; fill is set when the view
// reaches past the map's end.
int last_square(int origin, int visible, int size, bool wrap, bool& fill) {
  // This is one square more than visible counts: origin 5 with 10 visible gives 15, so eleven
  // squares from 5 to 15 are drawn.
  if (origin + visible < size) return origin + visible;
  if (wrap) {
    // The minimum stops the run just before its own origin, so no square is drawn twice. With size
    // 10, 10 visible and origin 3 the run ends at 2. With origin 0 the result is -1, which stands
    // for the last square.
    const int last = std::min(origin + visible - size, origin - 1);
    return last < 0 ? size - 1 : last;
  }
  // fill is set here but not cleared anywhere in the function, so the caller has to pass it in as
  // false.
  fill = true;
  return size - 1;
}

// The background round a map smaller than the area, out to the bitmap's edges.
std::array<plat::Rect, 4> margins_of(plat::Rect m, plat::Size area, plat::Size ring) {
  // A map that fills an axis reaches the bitmap's edge: its squares there are drawn whole.
  if (m.right == area.cx) m.right = ring.cx;
  if (m.bottom == area.cy) m.bottom = ring.cy;
  // The side margins take the full height and the upper and lower ones just the map's width, so
  // they do not overlap. On an axis the map fills, its two rectangles come out empty.
  return {plat::Rect{0, 0, m.left, ring.cy}, plat::Rect{m.right, 0, ring.cx, ring.cy},
          plat::Rect{m.left, 0, m.right, m.top}, plat::Rect{m.left, m.bottom, m.right, ring.cy}};
}

// The background past a non-wrapping map's last column and row.
std::array<plat::Rect, 2> past_the_map(const MapViewInfo& info, plat::Size area, plat::Size ring, int last_x,
                                       int last_y, bool fill_right, bool fill_bottom) {
  const int s = std::max(1, info.square_size);
  const plat::Rect m = map_rect_in_area(info, area);
  std::array<plat::Rect, 2> out{};
  if (fill_right) {
    // With squares of 32, scroll_x 41 and last_x 49 the map ends at 9 * 32 = 288. In an area 300
    // wide the columns from 288 to the bitmap's edge at 320 are then background.
    const int right = m.left + (last_x - info.scroll_x + 1) * s;
    if (right < area.cx) out[0] = {right, 0, ring.cx, ring.cy};
  }
  if (fill_bottom) {
    const int bottom = m.top + (last_y - info.scroll_y + 1) * s;
    if (bottom < area.cy) out[1] = {0, bottom, ring.cx, ring.cy};
  }
  return out;
}
}  // namespace

MapView::MapView() {
  m_background_color = get_color_property(PROP_DEF_BACKGROUND_COLOR);
  // Must be set before load_fixed_images, which sizes its pictures from it.
  m_base_square_size = zoom_size_setting(0);
  m_pixel_limit = get_int_property(PROP_DEF_PIXEL_LIMIT);
  if (m_pixel_limit <= 0) m_pixel_limit = 15;
  m_prop37 = int_property_or(PROP_37, 10);
  m_icons_per_row = int_property_or(PROP_36, 10);
  load_fixed_images();
  m_wheel_vertical = true;
  g_current_map_view = this;
  m_display_view = SCR_VW_GRND;
  m_map_tooltips = get_bool_property(PROP_TOG_TT_MAP);
  m_sight_hide_age = get_int_property(PROP_SIGHT_HIDE_AGE);
  m_location_text = get_bool_property(PROP_TOG_LOCTEXT);
  m_zoom_sizes[0] = m_base_square_size;
  for (int i = 1; i < kZoomLevels; ++i) m_zoom_sizes[i] = zoom_size_setting(i);
  // A hand-edited settings file may hold any index; only six are valid.
  const int last = std::clamp(get_int_property(PROP_LAST_ZOOM), 0, kZoomLevels - 1);
  m_square_size = m_zoom_sizes[last];
  m_release_lock.create("PRELEASE");
}

// Pictures are sized from the base square, not from the current zoom. The handles are overwritten
// without being deleted, so a second call needs delete_fixed_images before it.
void MapView::load_fixed_images() {
  const int b = m_base_square_size;
  m_capital_image = load_square(PROP_CAPITAL_BMP, b);
  m_important_image = load_square(PROP_IMPORTANT_BMP, b);
  m_vert_indicator = load_square(PROP_VERT_IND_BMP, b);
  m_horz_indicator = load_square(PROP_HORZ_IND_BMP, b);
  m_resource_image = load_square(PROP_RESOURCE_BMP, b);
  m_mine_image = load_square(PROP_MINE_BMP, b);
  m_wasteland_image = load_square(PROP_WASTELAND_BMP, b);
  m_ctf_image = load_square(PROP_CTF_BMP, b);
  m_koth_image = load_square(PROP_KOTH_BMP, b);
  m_road_images = load_strip(PROP_ROAD_BMP, 13 * b, b);
  m_blank_terrain = load_strip(PROP_BLANK_TERRAIN, 16 * b, b);
  m_explode_strip = load_strip(PROP_EXPLODE_BMP, 6 * b, b);
  m_firing_strip = load_strip(PROP_FIRING_BMP, 6 * b, b);
  m_mushroom_strip = load_strip(PROP_MUSHROOM_BMP, 39 * b, 3 * b);
}

void MapView::load_status_overlays() {
  // Slot order of the unit drawing; the settings list the pictures in another.
  static constexpr PropertyId kPictures[kOverlayImages] = {
      PROP_ANN_DIGIN,  PROP_ANN_SENTRY, PROP_ANN_SLEEP,  PROP_ANN_OLD_1,  PROP_ANN_OLD_2,   PROP_ANN_OLD_3,
      PROP_ANN_OLD_4,  PROP_ANN_OLD_5,  PROP_ANN_OLD_6,  PROP_ANN_OLD_7,  PROP_ANN_OLD_8,   PROP_ANN_OLD_9,
      PROP_ANN_OLD_9P, PROP_ANN_LAND,   PROP_ANN_MOVED,  PROP_ANN_CRIP,   PROP_ANN_REENTER, PROP_ANN_READY0,
      PROP_ANN_READY1, PROP_ANN_READY2, PROP_ANN_READY3, PROP_ANN_READY4, PROP_ANN_READY5};
  for (int i = 0; i < kOverlayImages; ++i) {
    // The old picture is freed first, so the overlays can be loaded again at any time without a
    // call to delete_fixed_images.
    delete_object_and_clear(m_overlay_images[i]);
    m_overlay_images[i] = load_square(kPictures[i], m_base_square_size);
  }
}

// Covers the overlays, the fixed pictures, the cursor images and the unit masters. The map bitmaps
// and category strips belong to free_map_graphics, and the icon sets are freed by the destructor.
void MapView::delete_fixed_images() {
  for (plat::Hgdi& image : m_overlay_images) delete_object_and_clear(image);
  for (plat::Hgdi* image : {&m_vert_indicator, &m_horz_indicator, &m_blank_terrain, &m_capital_image,
                            &m_important_image, &m_resource_image, &m_road_images, &m_mine_image, &m_wasteland_image,
                            &m_ctf_image, &m_koth_image, &m_cursor_frame_image, &m_active_cursor_image,
                            &m_unit_cursor_image, &m_mushroom_strip, &m_explode_strip, &m_firing_strip})
    delete_object_and_clear(*image);
  for (plat::Hgdi& master : m_unit_master) delete_object_and_clear(master);
}

void MapView::destroy_windows() {
  close_mini_map();
  for (plat::Hwnd* w : {&m_production_report, &m_status_bar, &m_hscroll, &m_vscroll, &m_corner,
                        &m_game_summary, &m_status_log, &m_map_tooltip, &m_sighting_age_dialog}) {
    // A handle may outlive its window, for instance when the window was closed already, so it is
    // checked before the window is destroyed.
    if (*w && plat::is_window(*w)) plat::destroy_window(*w);
    *w = nullptr;
  }
}

MapView::~MapView() {
  // Messages held back while the view was busy go with it.
  for (auto* queue : {&m_queue, &m_late_queue})
    for (const HeldMessage& held : *queue) free_app_payload(held.message, held.payload);
  free_map_graphics();
  destroy_windows();
  delete_fixed_images();
  delete_icon_set_index(m_icon_sets);
  if (g_current_map_view == this) g_current_map_view = nullptr;
}

void MapView::free_map_graphics() {
  // Once the pointer is null, a command result that still arrives is dropped by queue_if_busy and
  // queue_if_busy_late, which test it before writing.
  delete m_pending_result;
  m_pending_result = nullptr;
  m_terrain_scratch.clear();
  m_terrain_scratch.shrink_to_fit();
  delete_object_and_clear(m_map_bitmap);
  delete_object_and_clear(m_second_bitmap);
  // The bitmap is gone, so the next draw has to build a frame instead of copying one.
  m_frame_stale = true;
  for (auto& strips : m_category_strips) delete_bitmap_map(strips);
}

void MapView::load_zoom_graphics(const TerrDB& db, std::string& path) {
  for (int i = 0; i < kZoomLevels; ++i) load_category_strips(db, m_category_strips[i], path, m_zoom_sizes[i]);
  // The table is indexed by terrain id and needs one entry more than the highest sum found: a
  // category with base 40 and count 4 gives 44, hence 45 entries. Empty category slots are
  // skipped, and with no categories a single entry remains.
  int largest = 0;
  for (const TerrainCategory* c : db.categories)
    if (c) largest = std::max(largest, c->icon_base + c->icon_count);
  // Terrain ids are 16-bit; a database claiming more gets no larger table.
  m_terrain_scratch.assign(static_cast<size_t>(std::min(largest, 0xFFFF)) + 1, 0);
}

int MapView::zoom_index(int size) const {
  for (int i = 0; i < kZoomLevels; ++i)
    if (m_zoom_sizes[i] == size) return i;
  // A size that matches no level is taken as the last level. When two levels share a size, the
  // lower index wins.
  return kZoomLevels - 1;
}

int MapView::zoom_size(int index) const { return m_zoom_sizes[std::clamp(index, 0, kZoomLevels - 1)]; }

// The result can be zero or negative when the strips need more room than the window has; draw_map
// draws nothing then, apart from a blanked view.
plat::Size MapView::map_area_size(const MapViewInfo& info) {
  plat::Rect c = plat::client_rect(g_main_window);
  return {c.width() - info.vscroll_width - info.right_panel_width,
          c.height() - info.hscroll_height - info.bottom_band_height - info.status_bar_height};
}

// Takes window coordinates and writes square just when it returns true. It fails over the status
// bar, in the margins of a centred map and while there is no terrain.
bool MapView::square_at_point(int x, int y, MapLoc& square) {
  MapViewInfo info;
  describe_map(info);
  if (!info.terrain || y < info.status_bar_height || info.square_size <= 0) return false;
  plat::Rect r = map_rect_in_area(info, map_area_size(info));
  if (x < r.left || x >= r.right || y < r.top + info.status_bar_height || y >= r.bottom + info.status_bar_height)
    return false;
  // The column is counted from the map's left edge and then from the scroll origin: 200 pixels in,
  // with squares of 32 and scroll_x 45, give 6 + 45 = 51, which a wrapping map of 50 columns turns
  // into column 1.
  int col = (x - r.left) / info.square_size + info.scroll_x;
  int row = (y - r.top - info.status_bar_height) / info.square_size + info.scroll_y;
  if (info.h_wrap) {
    while (col >= info.width) col -= info.width;
  } else if (col >= info.width) {
    // The point lies inside the area but in the background past the last column of a map that does
    // not wrap.
    return false;
  }
  if (info.v_wrap) {
    while (row >= info.height) row -= info.height;
  } else if (row >= info.height) {
    return false;
  }
  square = MapLoc(col, row);
  return true;
}

bool MapView::square_under_mouse(MapLoc& square) { return square_at_point(m_pointer.x, m_pointer.y, square); }

// Fills what the view itself knows and needs no game model; describe_model calls it first and adds
// the rest.
void MapView::describe_view(MapViewInfo& info) const {
  info.square_size = m_square_size;
  info.base_square_size = m_base_square_size;
  info.icons_per_row = m_icons_per_row;
  info.display_view = m_display_view;
  info.scroll_x = m_scroll_x;
  info.scroll_y = m_scroll_y;
  info.bottom_band_height = g_map_bands.bottom_band_height;
  info.status_bar_height = g_map_bands.status_bar_height;
  info.vscroll_width = g_map_bands.vscroll_width;
  info.hscroll_height = g_map_bands.hscroll_height;
  info.right_panel_width = g_map_bands.right_panel_width;
  info.blank_terrain_image = m_blank_terrain;
  info.road_images = m_road_images;
  info.pixel_limit = m_pixel_limit;
}

void MapView::describe_model(MapViewInfo& info, GamePlayInterface& model, std::vector<const uint16_t*>& columns) const {
  describe_view(info);
  // The column pointers follow the grid when it was replaced.
  if (columns.size() != model.m_terrain.size() ||
      (!model.m_terrain.empty() && columns.front() != model.m_terrain.front().data())) {
    columns.clear();
    for (const auto& column : model.m_terrain) columns.push_back(column.data());
  }
  // A null terrain is how the drawing and hit-testing code learns that there is no map.
  info.terrain = columns.empty() || model.m_width <= 0 || model.m_height <= 0 ? nullptr : columns.data();
  info.width = model.m_width;
  info.height = model.m_height;
  info.h_wrap = model.m_wrap_x ? 1 : 0;
  info.v_wrap = model.m_wrap_y ? 1 : 0;
  info.important_image = m_important_image;
  info.capital_image = m_capital_image;
  for (int i = 0; i < kOverlayImages; ++i) info.overlay_images[i] = m_overlay_images[i];
  info.unit_database = model.m_unit_db;
  info.terrain_database = model.m_terr_db;
  info.game = &model;
  info.show_moved = m_show_moved;
  info.show_readiness = m_show_readiness;
  info.show_crippled = m_show_crippled;
}

// dirty is in map-area pixels, and left == -1 asks for the whole area. With a kept frame just that
// rectangle is copied from the bitmap; otherwise the whole frame is drawn, whatever dirty says.
void MapView::draw_map(plat::Hdc window_dc, MapViewInfo& info, plat::Rect& dirty) {
  const plat::Rect client = plat::client_rect(g_main_window);
  if (m_blanked) {
    plat::fill_rect(window_dc, client, plat::stock_object(plat::BLACK_BRUSH));
    return;
  }
  const plat::Size area = map_area_size(info);
  if (area.cx <= 0 || area.cy <= 0) return;
  if (dirty.left == -1) dirty = {0, 0, area.cx, area.cy};
  const int s = std::max(1, info.square_size);
  // A frame drawn for an area the window no longer has is drawn again.
  if (m_map_bitmap && (m_frame_area.cx != area.cx || m_frame_area.cy != area.cy)) {
    m_frame_stale = true;
    dirty = {0, 0, area.cx, area.cy};
  }
  if (!frame_kept()) {
    draw_whole_frame(window_dc, info, dirty, area);
    if (info.terrain) draw_window_passes(window_dc, info, area);
    return;
  }
  // A rectangle that is empty or reaches outside the area is refused: nothing is copied and the
  // orders, labels and cursor are not drawn either.
  if (dirty.left < 0 || dirty.left > dirty.right || dirty.right > area.cx || dirty.top < 0 ||
      dirty.top > dirty.bottom || dirty.bottom > area.cy || dirty.width() < 1 || dirty.height() < 1)
    return;
  // Images may overlap their square a little.
  const int grow = (s + 15) / 16;
  // The rectangle grows by about a sixteenth of a square on each side, 2 pixels for squares of 32
  // and 4 for 64, and is cut to the area.
  plat::Rect r{std::max(0, dirty.left - grow), std::max(0, dirty.top - grow), std::min(area.cx, dirty.right + grow),
               std::min(area.cy, dirty.bottom + grow)};
  {
    BitmapDc mem(m_map_bitmap);
    // The source position is the view position plus the ring offset, so it can run past the
    // bitmap's edge; the wrapped copy carries on from the opposite edge.
    plat::bit_blt_wrapped(window_dc, r.left, r.top + info.status_bar_height, r.width(), r.height(), mem.dc(),
                          r.left + m_ring.x, r.top + m_ring.y);
  }
  // These have to follow the copy, which would otherwise paint over them.
  draw_window_passes(window_dc, info, area);
}

// The three passes share one origin, the map's upper left corner in the window, and later passes
// lie on top: orders, then labels, then the cursor.
void MapView::draw_window_passes(plat::Hdc window_dc, MapViewInfo& info, plat::Size area) {
  const plat::Rect m = map_rect_in_area(info, area);
  const int x0 = m.left, y0 = m.top + info.status_bar_height;
  draw_orders(window_dc, info, x0, y0, area.cx, area.cy);
  draw_labels(window_dc, info, x0, y0, area.cx, area.cy);
  draw_cursor_pass(window_dc, info, x0, y0, area.cx, area.cy);
}

void MapView::draw_whole_frame(plat::Hdc window_dc, MapViewInfo& info, plat::Rect& dirty, plat::Size area) {
  const int s = std::max(1, info.square_size);
  const plat::Size ring = ring_size(area, s);
  if (m_map_bitmap) {
    const plat::Size kept = plat::bitmap_size(m_map_bitmap);
    // Because the bitmap is rounded up to whole squares, a small change of the window often keeps
    // it: with squares of 32, areas 300 and 310 wide both use 320.
    if (kept.cx != ring.cx || kept.cy != ring.cy) delete_object_and_clear(m_map_bitmap);
  }
  const bool fresh = !m_map_bitmap;
  if (fresh) m_map_bitmap = plat::create_bitmap(ring.cx, ring.cy);
  m_frame_stale = false;
  // draw_squares places squares at their view position, so the ring has to start at zero for a
  // whole draw. The m_frame values set below record what the frame was drawn for, and shift_frame
  // refuses to reuse it when they no longer match.
  m_ring = {0, 0};
  m_frame_area = area;
  m_frame_square = s;
  m_frame_width = info.width;
  m_frame_height = info.height;
  m_frame_h_wrap = info.h_wrap != 0;
  m_frame_v_wrap = info.v_wrap != 0;
  plat::Hgdi brush = plat::create_solid_brush(m_background_color);
  BitmapDc mem(m_map_bitmap);
  // A kept bitmap starts as black as a new one: a square its owner leaves undrawn shows black.
  if (!fresh) plat::blacken_bitmap(m_map_bitmap);
  if (!info.terrain) {
    plat::fill_rect(mem.dc(), {0, 0, ring.cx, ring.cy}, brush);
    plat::bit_blt(window_dc, 0, info.status_bar_height, area.cx, area.cy, mem.dc(), 0, 0, plat::SRCCOPY);
    plat::delete_object(brush);
    return;
  }
  for (const plat::Rect& margin : margins_of(map_rect_in_area(info, area), area, ring))
    plat::fill_rect(mem.dc(), margin, brush);

  // Visible squares, rounded up, and the last column and row drawn.
  const int cols = std::min((area.cx + s - 1) / s, info.width);
  const int rows = std::min((area.cy + s - 1) / s, info.height);
  // The origins are corrected before the last squares are worked out from them, and m_scroll_x and
  // m_scroll_y then take the corrected values, so later hit tests agree with what is on the
  // screen.
  pull_back_origin(info.scroll_x, cols, info.width, info.h_wrap != 0);
  pull_back_origin(info.scroll_y, rows, info.height, info.v_wrap != 0);
  bool fill_right = false, fill_bottom = false;
  const int last_x = last_square(info.scroll_x, cols, info.width, info.h_wrap != 0, fill_right);
  const int last_y = last_square(info.scroll_y, rows, info.height, info.v_wrap != 0, fill_bottom);
  m_scroll_x = info.scroll_x;
  m_scroll_y = info.scroll_y;
  // A few rows of squares at a time, each band's pixels copied to the window
  // while they are still in the cache. A band's pictures may reach a little
  // into the band above, so the window gets the rows above a band only once
  // that band is drawn.
  const int top_row = map_rect_in_area(info, area).top;
  // Counts rows through the end of a wrapping map: scroll_y 45 and last_y 5 with height 50 give 5
  // + 50 - 45 + 1 = 11 rows.
  const int total = last_y >= info.scroll_y ? last_y - info.scroll_y + 1 : last_y + info.height - info.scroll_y + 1;
  // At four bytes a pixel, a bitmap 640 wide with squares of 32 needs 81920 bytes for a row of
  // squares, so a band has 3 rows. A wider or larger one still gets at least one row.
  const int per_band = std::max(1, kFrameBandBytes / std::max(1, ring.cx * 4 * s));
  const std::array<plat::Rect, 2> past = past_the_map(info, area, ring, last_x, last_y, fill_right, fill_bottom);
  int copied = 0;
  // Copies the rows between the last call's end and to, cut at the area's lower edge. copied just
  // grows, so no row goes to the window twice.
  auto copy_rows = [&](int to) {
    to = std::min(to, area.cy);
    if (to <= copied) return;
    plat::bit_blt(window_dc, 0, info.status_bar_height + copied, area.cx, to - copied, mem.dc(), 0, copied,
                  plat::SRCCOPY);
    copied = to;
  };
  for (int i = 0; i < total; i += per_band) {
    const int n = std::min(per_band, total - i);
    const int first = info.scroll_y + i, last = info.scroll_y + i + n - 1;
    // The row runs past the map's height on a wrapping map and is reduced here: scroll_y 45 with i
    // = 6 gives 51, which is row 1 of 50.
    draw_squares(MapLoc(info.scroll_x, info.height > 0 ? first % info.height : first),
                 MapLoc(last_x, info.height > 0 ? last % info.height : last), mem.dc(), window_dc, info, dirty);
    // The first band starts at 0 and the last one ends at the bitmap's edge, so the margins above
    // and below a centred map are copied as well.
    const int top = i == 0 ? 0 : top_row + i * s;
    const int bottom = i + n >= total ? ring.cy : top_row + (i + n) * s;
    // The background past the map goes over the squares and before the rows are copied, so it
    // covers what a picture draws beyond the map's edge.
    for (const plat::Rect& p : past) {
      const plat::Rect part{p.left, std::max(p.top, top), p.right, std::min(p.bottom, bottom)};
      if (part.left < part.right && part.top < part.bottom) plat::fill_rect(mem.dc(), part, brush);
    }
    copy_rows(top);
  }
  copy_rows(area.cy);
  plat::delete_object(brush);
}

// Scrolls the kept frame along one axis from origin from to origin to. The caller must have stored
// the new origin in m_scroll_x or m_scroll_y already, because describe_map reads it from there. On
// false the frame does not show the new position, and the caller has to rebuild it.
bool MapView::shift_frame(bool columns, int from, int to, plat::Hdc window_dc, plat::Rect& dirty) {
  MapViewInfo info;
  describe_map(info);
  const plat::Size area = map_area_size(info);
  const int s = info.square_size;
  if (!frame_kept() || m_blanked || !info.terrain || s <= 0 || s != m_frame_square || area.cx != m_frame_area.cx ||
      area.cy != m_frame_area.cy || info.width != m_frame_width || info.height != m_frame_height ||
      (info.h_wrap != 0) != m_frame_h_wrap || (info.v_wrap != 0) != m_frame_v_wrap)
    return false;
  const int size = columns ? info.width : info.height;
  const bool wrap = columns ? info.h_wrap != 0 : info.v_wrap != 0;
  // A map smaller than the area is centred in it and moves as a whole.
  if (size <= 0 || size * s < (columns ? area.cx : area.cy)) return false;
  const plat::Size ring = plat::bitmap_size(m_map_bitmap);
  const int span = columns ? ring.cx : ring.cy;
  const int cells = span / s;
  int d = to - from;
  if (wrap) {
    // On a wrapping axis the shorter way round is taken. With size 50, going from 48 to 1 is -47,
    // which becomes 3; going from 1 to 48 is 47, which is more than 25 and becomes -3.
    d = (d % size + size) % size;
    if (d > size / 2) d -= size;
  } else {
    // An origin the whole draw would pull back is left to it.
    int origin = to;
    if (to < 0 || pull_back_origin(origin, std::min(cells, size), size, false)) return false;
  }
  // When the move is as long as the view, no drawn square stays visible and there is nothing to
  // reuse.
  if (d == 0 || std::abs(d) >= cells) return false;
  int& offset = columns ? m_ring.x : m_ring.y;
  // Moving the ring replaces moving pixels. With squares of 32 and a span of 320, a scroll by 3
  // sets the offset from 0 to 96, so view cell 0 now reads the pixels that cell 3 showed. The
  // extra modulo keeps the offset in 0 to span - 1 for negative moves.
  offset = ((offset + d * s) % span + span) % span;
  // Scrolling forward by 3 of 10 cells uncovers cells 7 to 9, and scrolling back by 3 uncovers
  // cells 0 to 2.
  draw_view_band(columns, d > 0 ? cells - d : 0, d > 0 ? cells : -d, window_dc, info, dirty);
  return true;
}

// first and last are view cells, last not included. The band covers the full bitmap on the other
// axis, across any seam.
void MapView::draw_view_band(bool columns, int first, int last, plat::Hdc window_dc, MapViewInfo& info,
                             plat::Rect& dirty) {
  const plat::Size area = m_frame_area;
  const plat::Size ring = plat::bitmap_size(m_map_bitmap);
  const int s = info.square_size;
  const plat::Rect band =
      columns ? plat::Rect{first * s, 0, last * s, ring.cy} : plat::Rect{0, first * s, ring.cx, last * s};
  // A rectangle outside the band comes out empty or reversed, which for_each_ring_part skips.
  auto clipped = [&](const plat::Rect& r) {
    return plat::Rect{std::max(r.left, band.left), std::max(r.top, band.top), std::min(r.right, band.right),
                      std::min(r.bottom, band.bottom)};
  };
  plat::Hgdi brush = plat::create_solid_brush(m_background_color);
  BitmapDc mem(m_map_bitmap);
  // The band is drawn as the whole frame draws it: black, margins, squares, what lies past the map.
  for_each_ring_part(band, m_ring, ring, [&](const plat::Rect& part, plat::Point shift) {
    plat::blacken_area(m_map_bitmap,
                       {part.left + shift.x, part.top + shift.y, part.right + shift.x, part.bottom + shift.y});
  });
  for (const plat::Rect& margin : margins_of(map_rect_in_area(info, area), area, ring))
    fill_view(mem.dc(), clipped(margin), brush);
  const int cols = std::min((area.cx + s - 1) / s, info.width);
  const int rows = std::min((area.cy + s - 1) / s, info.height);
  bool fill_right = false, fill_bottom = false;
  const int last_x = last_square(info.scroll_x, cols, info.width, info.h_wrap != 0, fill_right);
  const int last_y = last_square(info.scroll_y, rows, info.height, info.v_wrap != 0, fill_bottom);
  MapLoc from(info.scroll_x, info.scroll_y), to(last_x, last_y);
  const int origin = columns ? info.scroll_x : info.scroll_y;
  const int size = columns ? info.width : info.height;
  const bool wrap = columns ? info.h_wrap != 0 : info.v_wrap != 0;
  // View cells become map squares with b included: origin 45 and cells 7 to 10 give 52 and 54,
  // which on a wrapping map of 50 are 2 and 4.
  int a = origin + first, b = origin + last - 1;
  bool any = true;
  if (wrap) {
    a %= size;
    b %= size;
  } else {
    // The band may lie wholly past the end of a map that does not wrap; then no squares are drawn
    // and the background fill covers it.
    any = a < size;
    b = std::min(b, size - 1);
  }
  if (columns) {
    from.x = a;
    to.x = b;
  } else {
    from.y = a;
    to.y = b;
  }
  if (any) draw_ring_squares(from, to, mem.dc(), window_dc, info, dirty);
  for (const plat::Rect& past : past_the_map(info, area, ring, last_x, last_y, fill_right, fill_bottom))
    fill_view(mem.dc(), clipped(past), brush);
  plat::delete_object(brush);
}

// Takes map squares, both ends included, and draws them where the ring keeps them. The range is
// cut into runs of one shift on each axis, and each pair of runs is one call of draw_squares.
void MapView::draw_ring_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                                plat::Rect& dirty) {
  const int s = info.square_size;
  if ((m_ring.x == 0 && m_ring.y == 0) || s != m_frame_square || s <= 0) {
    draw_squares(from, to, memory_dc, window_dc, info, dirty);
    return;
  }
  const plat::Size span = plat::bitmap_size(m_map_bitmap);
  RingPart xs[kRingParts], ys[kRingParts];
  const int nx = ring_parts(from.x, to.x, info.width, info.scroll_x, info.h_wrap != 0, span.cx, m_ring.x, s, xs);
  const int ny = ring_parts(from.y, to.y, info.height, info.scroll_y, info.v_wrap != 0, span.cy, m_ring.y, s, ys);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // draw_squares goes on working in view coordinates, and the viewport origin moves its output
      // to the bitmap position. The old origin is put back after each call so that shifts do not
      // add up.
      const plat::Point old = plat::set_viewport_origin(memory_dc, {xs[i].shift, ys[j].shift});
      draw_squares(MapLoc(xs[i].first, ys[j].first), MapLoc(xs[i].last, ys[j].last), memory_dc, window_dc, info,
                   dirty);
      plat::set_viewport_origin(memory_dc, old);
    }
}

// view is in view coordinates and may lie across both seams, which makes up to four fills.
void MapView::fill_view(plat::Hdc memory_dc, const plat::Rect& view, plat::Hgdi brush) const {
  for_each_ring_part(view, m_ring, plat::bitmap_size(m_map_bitmap), [&](const plat::Rect& part, plat::Point shift) {
    plat::fill_rect(memory_dc, {part.left + shift.x, part.top + shift.y, part.right + shift.x, part.bottom + shift.y},
                    brush);
  });
}

namespace {
// A square the owner's map does not hold (a peer may name any).
bool off_the_map(MapLoc square, const MapViewInfo& info) {
  return square.is_none() || square.x >= info.width || square.y >= info.height;
}
// An origin kept on the map: reduced round a wrapping axis, else clamped.
int origin_on_map(int at, int size, bool wrap) {
  // Without a size there is nothing to reduce by: the modulo would divide by zero, and std::clamp
  // needs its lower bound not to exceed the upper.
  if (size <= 0) return 0;
  // The second modulo handles scrolling past the start: -3 on 50 squares becomes 47.
  if (wrap) return (at % size + size) % size;
  return std::clamp(at, 0, size - 1);
}
}  // namespace

void MapView::scroll_to(int x, int y) {
  {
    MapViewInfo info;
    describe_map(info);
    x = origin_on_map(x, info.width, info.h_wrap != 0);
    y = origin_on_map(y, info.height, info.v_wrap != 0);
  }
  const int old_x = m_scroll_x, old_y = m_scroll_y;
  // A call that changes neither coordinate leaves moved false and so ends in rebuild_map, which
  // draws the whole frame.
  bool moved = x != old_x || y != old_y;
  {
    WindowDc win;
    plat::Rect dirty{-1, 0, 0, 0};
    // The axes move one after the other. During the first shift m_scroll_y still holds the old
    // row, so the new columns match the frame they join; the second shift then draws whole rows at
    // the new x. If either shift fails, the other coordinate is still stored for the rebuild
    // below.
    m_scroll_x = x;
    moved = moved && (x == old_x || shift_frame(true, old_x, x, win.dc(), dirty));
    m_scroll_y = y;
    moved = moved && (y == old_y || shift_frame(false, old_y, y, win.dc(), dirty));
    if (moved) {
      MapViewInfo info;
      describe_map(info);
      plat::Rect all{-1, 0, 0, 0};
      draw_map(win.dc(), info, all);
    }
  }
  if (!moved) rebuild_map();
}

void MapView::redraw_square(MapLoc square) {
  MapViewInfo info;
  describe_map(info);
  if (!info.terrain || off_the_map(square, info)) return;
  WindowDc win;
  plat::Rect dirty{-1, 0, 0, 0};
  if (frame_kept() && !m_blanked) {
    {
      // The inner block ends before draw_map is called, since draw_map selects the same bitmap
      // into a DC of its own and GDI allows one at a time.
      BitmapDc mem(m_map_bitmap);
      draw_ring_squares(square, square, mem.dc(), win.dc(), info, dirty);
    }
    // Nothing was drawn, so nothing needs copying. Going on with left at -1 would make draw_map
    // copy the whole area.
    if (dirty_empty(dirty)) return;
  }
  draw_map(win.dc(), info, dirty);
}

// On a wrapping axis from may lie beyond to, which means the range through the map's end. A dirty
// rectangle left at -1 makes draw_map copy the whole area.
void MapView::redraw_area(MapLoc from, MapLoc to, MapViewInfo& info) {
  if (!info.terrain || off_the_map(from, info) || off_the_map(to, info)) return;
  WindowDc win;
  plat::Rect dirty{-1, 0, 0, 0};
  if (frame_kept() && !m_blanked) {
    {
      BitmapDc mem(m_map_bitmap);
      draw_ring_squares(from, to, mem.dc(), win.dc(), info, dirty);
    }
  }
  draw_map(win.dc(), info, dirty);
}

// With a kept frame this copies the bitmap and repeats the orders, labels and cursor, without
// drawing squares again. Changed squares need redraw_square, redraw_area or rebuild_map.
void MapView::redraw_map() {
  MapViewInfo info;
  describe_map(info);
  WindowDc win;
  plat::Rect dirty{-1, 0, 0, 0};
  draw_map(win.dc(), info, dirty);
}

void MapView::rebuild_map() {
  m_frame_stale = true;
  redraw_map();
}

// Splits a range that contains the scroll origin somewhere after its start, since the squares on
// either side of the origin lie at opposite ends of the view. True means the parts have been drawn
// through draw_squares; false means nothing was drawn.
bool MapView::copy_area_to_screen(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc,
                                  MapViewInfo& info, plat::Rect& dirty) {
  if (g_seam_split_running) return false;
  const int sx = info.scroll_x, sy = info.scroll_y;
  // The seam lies inside a range when the origin column is in it but does not
  // start it; this holds for ranges through the map's last column too.
  auto crosses = [](int a, int b, int origin) {
    // For a plain range 2 to 6, origin 4 is a crossing and origin 2 is not. For the wrapped range
    // 48 to 3, origin 0 is a crossing and origin 48 is not.
    if (a <= b) return a < origin && origin <= b;
    return origin != a && (origin > a || origin <= b);
  };
  const bool cx = crosses(from.x, to.x, sx);
  const bool cy = crosses(from.y, to.y, sy);
  if (!cx && !cy) return false;
  // The square just before the origin ends the first part, and before square 0 comes the map's
  // last one. Range 2 to 6 with origin 4 is drawn as 2 to 3 and 4 to 6.
  const int s1x = sx == 0 ? info.width - 1 : sx - 1;
  const int s1y = sy == 0 ? info.height - 1 : sy - 1;
  g_seam_split_running = true;
  if (cx && cy) {
    draw_squares(MapLoc(from.x, from.y), MapLoc(s1x, s1y), memory_dc, window_dc, info, dirty);
    draw_squares(MapLoc(sx, from.y), MapLoc(to.x, s1y), memory_dc, window_dc, info, dirty);
    draw_squares(MapLoc(from.x, sy), MapLoc(s1x, to.y), memory_dc, window_dc, info, dirty);
    draw_squares(MapLoc(sx, sy), MapLoc(to.x, to.y), memory_dc, window_dc, info, dirty);
  } else if (cx) {
    draw_squares(MapLoc(from.x, from.y), MapLoc(s1x, to.y), memory_dc, window_dc, info, dirty);
    draw_squares(MapLoc(sx, from.y), MapLoc(to.x, to.y), memory_dc, window_dc, info, dirty);
  } else {
    draw_squares(MapLoc(from.x, from.y), MapLoc(to.x, s1y), memory_dc, window_dc, info, dirty);
    draw_squares(MapLoc(from.x, sy), MapLoc(to.x, to.y), memory_dc, window_dc, info, dirty);
  }
  g_seam_split_running = false;
  return true;
}

// Starts telling a click from a hold. If the timer fires first, on_hold_timer treats the press as
// a hold; if the button comes up first, on_pointer_released treats it as a click. m_hold_pending
// is what the two handlers share.
void MapView::start_hold_timer(int x, int y) {
  m_pointer = {x, y};
  m_button_up = false;
  m_hold_pending = true;
  plat::set_timer(g_main_window, TIMER_LEFT_HOLD, static_cast<unsigned>(int_property_or(PROP_LEFT_HOLD_TIME, 400)));
}

void MapView::on_hold_timer() {
  if (!m_hold_pending) return;
  // A window timer repeats until it is killed, so it is stopped at its first tick.
  plat::kill_timer(g_main_window, TIMER_LEFT_HOLD);
  MapLoc square;
  if (square_under_mouse(square)) hover_square(square);
  m_hold_pending = false;
}

void MapView::on_pointer_released(int x, int y) {
  m_pointer = {x, y};
  if (g_swallow_release) {
    g_swallow_release = false;
    return;
  }
  // A handled drag ends here. One that release_square did not handle goes on, so it can still
  // count as a click when the hold is pending.
  if (m_dragging) {
    m_dragging = false;
    const bool handled = release_square(x, y);
    plat::kill_timer(g_main_window, TIMER_DRAG_TIP);
    redraw_map();
    if (handled) return;
  }
  // The button came up before the hold time ran out, so the press is a click on the square under
  // the release point.
  if (m_hold_pending) {
    plat::kill_timer(g_main_window, TIMER_LEFT_HOLD);
    MapLoc square;
    if (square_at_point(x, y, square)) activate_square(square);
    m_hold_pending = false;
  }
  m_button_up = true;
}

void MapView::select_square(MapLoc) {
  plat::kill_timer(g_main_window, TIMER_LEFT_HOLD);
  g_swallow_release = true;
}

// Pairs with leave_busy and may be nested; messages stay held until the outermost pair ends.
void MapView::enter_busy() {
  // Counting instead of waiting: the only waiter would be this same thread,
  // which nothing could ever release.
  ++m_busy_depth;
}

namespace {
// A function-local static is built on first use, so the hook can be set during start-up whatever
// the order of other static objects.
std::function<void()>& leave_busy_hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void MapView::set_leave_busy_hook(std::function<void()> hook) { leave_busy_hook() = std::move(hook); }

void MapView::leave_busy() {
  // Only the UI thread changes the count.
  if (m_busy_depth <= 0) return;
  // An inner leave lowers the count and nothing more; the outermost one runs the hook and posts
  // the held messages.
  if (m_busy_depth > 1) {
    --m_busy_depth;
    return;
  }
  // The hook runs while the count is still 1, so messages offered during it are held too, and
  // before the lock is taken, so it does not keep other threads waiting.
  if (leave_busy_hook()) leave_busy_hook()();
  // replay_queued takes the same lock again on this thread, which relies on the mutex letting its
  // owner in a second time, as a Windows mutex does.
  NamedMutexLock lock(m_release_lock);
  clear_owner_key_latch();
  replay_queued();
}

void MapView::replay_queued() {
  // The view stays busy until the held messages are posted: a worker that
  // offers one meanwhile waits for the lock and parks it behind them, instead
  // of posting it ahead of older ones.
  NamedMutexLock lock(m_release_lock);
  // All of m_queue goes before m_late_queue, and within each the oldest message comes first.
  for (auto* queue : {&m_queue, &m_late_queue}) {
    while (!queue->empty()) {
      // The entry is copied and removed before it is posted, so the payload is no longer in the
      // queue that the destructor would free it from.
      const HeldMessage held = queue->front();
      queue->pop_front();
      plat::post_message(g_main_window, held.message, held.wparam, held.payload);
    }
  }
  m_busy_depth = 0;
  plat::show_cursor(true);
}

// True tells the caller that the message has been taken or that the view is busy. Message 0 stores
// nothing and just asks whether the view is busy.
bool MapView::queue_if_busy(unsigned message, plat::LParam payload, plat::WParam wparam) {
  // A command result is not queued: it goes straight to m_pending_result, because held back it
  // would reach the one waiting for it only after the busy state had ended. Without a pending
  // request it is still reported as taken.
  if (message == UM_COMMAND_RESULT) {
    if (m_pending_result) {
      m_pending_result->waiting = false;
      m_pending_result->result = payload;
    }
    return true;
  }
  if (message == 0 || m_busy_depth <= 0) return m_busy_depth > 0;
  m_queue.push_back({message, wparam, payload});
  return true;
}

bool MapView::queue_if_busy_late(unsigned message, plat::LParam payload, plat::WParam wparam) {
  if (message == UM_COMMAND_RESULT) {
    if (m_pending_result) {
      m_pending_result->waiting = false;
      m_pending_result->result = payload;
    }
    return true;
  }
  // The count is read under the lock that replay_queued holds while posting. A caller that waited
  // out a replay therefore finds the count at 0 and gets false, by which time the older messages
  // have been posted.
  NamedMutexLock lock(m_release_lock);
  if (message == 0 || m_busy_depth <= 0) return m_busy_depth > 0;
  m_late_queue.push_back({message, wparam, payload});
  return true;
}

int MapView::message_box(plat::Hwnd owner, const char* text, const char* caption, unsigned type) {
  // An outer enter_busy already holds messages back, so the box is shown without a pair of its
  // own. Null text or caption becomes an empty string.
  if (busy()) return plat::message_box(owner, text ? text : "", caption ? caption : "", type);
  // A message box runs its own message loop, so messages would otherwise reach the view while the
  // caller is still waiting for the answer.
  enter_busy();
  const int answer = plat::message_box(owner, text ? text : "", caption ? caption : "", type);
  leave_busy();
  return answer;
}

plat::Hwnd MapView::other_info_window(plat::Hwnd window) const {
  // A window that is neither of the two gives the docked one.
  return window == m_info_docked ? m_info_floating : m_info_docked;
}

// Decides whether a unit record is shown. The age limit applies to sightings that have an owner
// and are not cities; other records pass.
bool MapView::sighting_shown(const GameUnit& record, int current_turn) const {
  if (record.m_gunit_type != GUNIT_SIGHTING) return true;
  if (record.m_owner == -1) return true;
  // A city does not move: what was seen of it stays true whatever its age.
  if (record.m_type_rec && record.m_type_rec->is_city_type) return true;
  // The limit itself still counts as shown: with a limit of 3, a sighting from turn 10 is visible
  // through turn 13 and hidden from turn 14.
  return m_sight_hide_age >= current_turn - record.m_seen_turn;
}
