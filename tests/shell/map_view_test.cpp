// The map view base: zoom table, the off-screen map bitmap and its partial
// redraw with the wrap seam, hit testing, the left button's hold timing and the
// busy gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/game_unit.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/small_game.h"
#include "tests/support/client_size.h"

namespace {

using plat::Hdc;
using plat::Rect;

// A map screen for tests: a terrain grid on the installation's terrain
// database, drawn square by square with the drawing helpers.
class TestMapView : public MapView {
 public:
  struct Range {
    MapLoc from, to;
  };

  void set_map(int width, int height, bool h_wrap, bool v_wrap) {
    m_width = width;
    m_height = height;
    m_h_wrap = h_wrap;
    m_v_wrap = v_wrap;
    m_columns.assign(static_cast<size_t>(width), std::vector<uint16_t>(static_cast<size_t>(height), 0));
    m_pointers.clear();
    for (auto& column : m_columns) m_pointers.push_back(column.data());
  }
  // Land of several terrains in blobs over water, so that every zoom shows a pattern.
  void fill_from_database(const TerrDB& db) {
    std::vector<const TerrainCategory*> land;
    for (const TerrainCategory* c : db.categories)
      if (c && c->icon_count > 0 && c->id != CAT_BLANK) land.push_back(c);
    ASSERT_FALSE(land.empty());
    for (int x = 0; x < m_width; ++x)
      for (int y = 0; y < m_height; ++y) {
        const int blob = ((x / 5) * 7 + (y / 4) * 3 + (x * y) % 5) % static_cast<int>(land.size());
        const TerrainCategory* c = land[static_cast<size_t>(blob)];
        m_columns[static_cast<size_t>(x)][static_cast<size_t>(y)] =
            static_cast<uint16_t>(c->icon_base + (x + y) % c->icon_count);
      }
    m_db = &db;
  }
  void use_zoom(int index) {
    m_square_size = zoom_size(index);
    rebuild_map();
  }
  void set_square_size(int size) { m_square_size = size; }
  void set_terrain(MapLoc square, uint16_t t) { m_columns[square.x][square.y] = t; }
  uint16_t terrain(MapLoc square) const { return m_columns[square.x][square.y]; }
  void set_blanked(bool on) { m_blanked = on; }
  void set_pending(PendingCommandResult* record) { m_pending_result = record; }
  void load_graphics(const TerrDB& db) {
    std::string path;
    load_zoom_graphics(db, path);
  }
  void set_dragging() { m_dragging = true; }

  void on_resize() override {}
  void describe_map(MapViewInfo& info) override {
    info.terrain = m_pointers.empty() ? nullptr : m_pointers.data();
    info.width = m_width;
    info.height = m_height;
    info.h_wrap = m_h_wrap;
    info.v_wrap = m_v_wrap;
    info.square_size = m_square_size;
    info.base_square_size = m_base_square_size;
    info.icons_per_row = m_icons_per_row;
    info.scroll_x = m_scroll_x;
    info.scroll_y = m_scroll_y;
    info.bottom_band_height = g_map_bands.bottom_band_height;
    info.status_bar_height = g_map_bands.status_bar_height;
    info.vscroll_width = g_map_bands.vscroll_width;
    info.hscroll_height = g_map_bands.hscroll_height;
    info.right_panel_width = g_map_bands.right_panel_width;
    info.blank_terrain_image = m_blank_terrain;
    info.terrain_database = m_db;
    info.pixel_limit = m_pixel_limit;
  }
  void set_bottom_margin(int h) override { g_map_bands.hscroll_height = h; }
  void set_left_margin(int w) override { g_map_bands.vscroll_width = w; }
  void draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info, Rect& dirty) override {
    if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
    calls.push_back({from, to});
    int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
    map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
    if (!m_db) return;
    const int s = info.square_size;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) {
        if (x + c * s >= aw || y + r * s >= ah) continue;  // past the area's edge
        TerrainSquare sq;
        sq.square = MapLoc((from.x + c) % info.width, (from.y + r) % info.height);
        sq.x = x + c * s;
        sq.y = y + r * s;
        sq.reference = memory_dc;
        sq.target = memory_dc;
        sq.scale = true;
        sq.terrain = info.terrain;
        sq.strips = &m_category_strips[0];
        draw_terrain_square(sq, info);
      }
  }
  void activate_square(MapLoc square) override { activated.push_back(square); }
  void hover_square(MapLoc square) override { hovered.push_back(square); }
  bool release_square(int, int) override {
    ++releases;
    return true;
  }
  void clear_owner_key_latch() override { ++latch_clears; }

  std::vector<Range> calls;
  std::vector<MapLoc> activated, hovered;
  int releases = 0;
  int latch_clears = 0;

 private:
  int m_width = 0, m_height = 0;
  bool m_h_wrap = false, m_v_wrap = false;
  std::vector<std::vector<uint16_t>> m_columns;
  std::vector<const uint16_t*> m_pointers;
  const TerrDB* m_db = nullptr;
};

// The staged installation's settings (its pictures and databases), a main
// window of 640 x 480 with a 24-pixel status bar band.
class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
    plat::show_window(m_window.window(), plat::SW_SHOW);
    testsupport::move_client_area(m_window.window(), 0, 0, 640, 480);
    plat::pump_pending();
    g_map_bands = MapBands{};
    g_map_bands.status_bar_height = 24;
  }
  void TearDown() override {
    g_map_bands = MapBands{};
    reset_property_store();
  }
  bool load_terrain(TerrDB& db) {
    const std::string folder = std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Terr/Veldmark";
    if (load_terr_db((folder + "/TerrDB.ini").c_str(), db) != TerrDbLoad::complete) return false;
    replace_string(db.directory, folder.c_str());
    return true;
  }

  testsupport::ScopedEnv m_install{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  shelltest::MainWindow m_window{new shelltest::RecordingScreen};
};

TEST_F(MapViewTest, ZoomTableComesFromSettingsAndAnOutOfRangeLastZoomIsClamped) {
  struct Case {
    int stored;
    int expected_index;
  };
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{6, 5}, Case{1000, 5}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    set_int_property(PROP_LAST_ZOOM, c.stored);
    TestMapView view;
    EXPECT_EQ(view.square_size(), view.zoom_size(c.expected_index));
  }
  TestMapView view;
  const int expected[kZoomLevels] = {32, 28, 24, 16, 8, 1};
  for (int i = 0; i < kZoomLevels; ++i) {
    EXPECT_EQ(view.zoom_size(i), expected[i]);
    EXPECT_EQ(view.zoom_index(expected[i]), i);
  }
  EXPECT_EQ(view.zoom_index(13), 5);
  EXPECT_EQ(g_current_map_view, &view);
}

TEST_F(MapViewTest, FixedImagesLoadAtTheBaseSize) {
  TestMapView view;
  MapViewInfo info;
  view.describe_map(info);
  ASSERT_TRUE(plat::is_bitmap(info.blank_terrain_image));
  EXPECT_EQ(plat::bitmap_size(info.blank_terrain_image).cx, 16 * 32);
  EXPECT_EQ(plat::bitmap_size(info.blank_terrain_image).cy, 32);
}

TEST_F(MapViewTest, WithoutAMapTheAreaIsBackgroundAndNothingIsHit) {
  TestMapView view;
  view.redraw_map();
  ASSERT_NE(view.map_bitmap(), nullptr);
  EXPECT_EQ(plat::bitmap_pixel(view.map_bitmap(), 100, 100), view.background_color());
  EXPECT_EQ(plat::window_pixel(g_main_window, 100, 124), view.background_color());
  plat::Hgdi kept = view.map_bitmap();
  view.redraw_square(MapLoc(0, 0));
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(view.map_bitmap(), kept);
  MapLoc square;
  EXPECT_FALSE(view.square_at_point(100, 100, square));
}

TEST_F(MapViewTest, DrawsTheMapAtEveryZoomWrappingOrNot) {
  TerrDB db;
  ASSERT_TRUE(load_terrain(db));
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(plat::make_directories(folder));
  for (bool wrap : {false, true}) {
    TestMapView view;
    view.set_map(64, 48, wrap, wrap);
    view.fill_from_database(db);
    view.load_graphics(db);
    view.set_scroll_origin(wrap ? 60 : 3, wrap ? 45 : 2);
    for (int zoom = 0; zoom < kZoomLevels; ++zoom) {
      SCOPED_TRACE("zoom " + std::to_string(zoom) + (wrap ? " wrapping" : ""));
      view.calls.clear();
      view.use_zoom(zoom);
      ASSERT_NE(view.map_bitmap(), nullptr);
      ASSERT_FALSE(view.calls.empty());
      // The full draw starts at the scroll origin.
      EXPECT_EQ(view.calls.front().from, MapLoc(view.scroll_x(), view.scroll_y()));
      // Terrain, not background, where the map lies.
      const int s = view.square_size();
      MapViewInfo info;
      view.describe_map(info);
      const Rect m = map_area_rect(info);
      const int px = m.left + s / 2, py = m.top + s / 2;
      const plat::ColorRef seen = plat::bitmap_pixel(view.map_bitmap(), px, py);
      EXPECT_NE(seen, view.background_color());
      EXPECT_NE(seen & 0xFFFFFF, 0u);  // a terrain picture or colour, not an empty bitmap
      if (zoom == 0 || zoom == 3 || zoom == 5) {
        const std::string name = "map_view_zoom" + std::to_string(zoom) + (wrap ? "_wrap" : "") + ".png";
        EXPECT_TRUE(plat::save_bitmap_png(view.map_bitmap(), plat::join_path(folder, name)));
      }
    }
  }
}

TEST_F(MapViewTest, NonWrappingOriginPastTheLastColumnIsPulledBack) {
  TerrDB db;
  ASSERT_TRUE(load_terrain(db));
  TestMapView view;
  view.set_map(64, 48, false, false);
  view.fill_from_database(db);
  view.set_square_size(32);
  view.set_scroll_origin(60, 47);
  view.rebuild_map();
  // 640 / 32 = 20 columns; 456 / 32 rounded up = 15 rows.
  EXPECT_EQ(view.scroll_x(), 64 - 20);
  EXPECT_EQ(view.scroll_y(), 48 - 15);
  ASSERT_FALSE(view.calls.empty());
  EXPECT_EQ(view.calls.front().from, MapLoc(64 - 20, 48 - 15));
  EXPECT_EQ(view.calls.back().to, MapLoc(63, 47));
}

TEST_F(MapViewTest, ABitmapOfAnOlderAreaSizeIsDrawnAgain) {
  TestMapView view;
  view.set_map(64, 48, false, false);
  view.set_square_size(16);
  view.redraw_map();
  ASSERT_NE(view.map_bitmap(), nullptr);
  EXPECT_EQ(plat::bitmap_size(view.map_bitmap()).cx, 640);
  testsupport::move_client_area(g_main_window, 0, 0, 500, 400);
  plat::pump_pending();
  view.calls.clear();
  view.redraw_square(MapLoc(1, 1));  // a partial redraw finds the old bitmap
  // Whole squares of 16 over the new area of 500 x 376.
  EXPECT_EQ(plat::bitmap_size(view.map_bitmap()).cx, 512);
  EXPECT_EQ(plat::bitmap_size(view.map_bitmap()).cy, 384);
  ASSERT_GE(view.calls.size(), 2u);  // the square, then every visible square again
  EXPECT_EQ(view.calls[0].from, MapLoc(1, 1));
  EXPECT_EQ(view.calls[1].from, MapLoc(0, 0));
  EXPECT_EQ(view.calls.back().to, MapLoc(32, 24));
}

TEST_F(MapViewTest, RedrawAcrossTheWrapSeamIsSplitIntoTwoDraws) {
  TestMapView view;
  view.set_map(50, 20, true, false);
  view.set_square_size(8);  // 400 pixels: the whole map in 640
  view.set_scroll_origin(45, 0);
  view.rebuild_map();
  view.calls.clear();
  MapViewInfo info;
  view.describe_map(info);
  view.redraw_area(MapLoc(43, 2), MapLoc(47, 2), info);
  ASSERT_EQ(view.calls.size(), 2u);
  EXPECT_EQ(view.calls[0].from, MapLoc(43, 2));
  EXPECT_EQ(view.calls[0].to, MapLoc(44, 2));
  EXPECT_EQ(view.calls[1].from, MapLoc(45, 2));
  EXPECT_EQ(view.calls[1].to, MapLoc(47, 2));
}

// The map area of the main window as the last draw left it.
std::vector<plat::ColorRef> map_area_pixels(const TestMapView& view) {
  MapViewInfo info;
  const_cast<TestMapView&>(view).describe_map(info);
  const plat::Size area = MapView::map_area_size(info);
  std::vector<plat::ColorRef> out;
  out.reserve(static_cast<size_t>(area.cx) * static_cast<size_t>(area.cy));
  plat::Hdc dc = plat::get_dc(g_main_window);
  for (int y = 0; y < area.cy; ++y)
    for (int x = 0; x < area.cx; ++x) out.push_back(plat::get_pixel(dc, x, y + info.status_bar_height));
  plat::release_dc(g_main_window, dc);
  return out;
}

// Where two frames first differ, or "" when they are the same.
std::string first_difference(const std::vector<plat::ColorRef>& a, const std::vector<plat::ColorRef>& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "pixel " + std::to_string(static_cast<int>(i) % width) + "," + std::to_string(static_cast<int>(i) / width);
  return "";
}

TEST_F(MapViewTest, AScrolledFrameEqualsTheFrameDrawnWholeAtThatOrigin) {
  TerrDB db;
  ASSERT_TRUE(load_terrain(db));
  struct Shape {
    int width, height;
    bool h_wrap, v_wrap;
    int square;
    MapLoc start;
  };
  // 640 x 456 pixels of area: squares of 32 leave a part row, of 28 a part column
  // and row; a map of 10 rows is centred with margins above and below.
  const Shape shapes[] = {
      {64, 48, true, true, 32, MapLoc(60, 44)}, {64, 48, false, false, 32, MapLoc(0, 0)},
      {64, 48, true, false, 28, MapLoc(62, 0)}, {64, 48, false, true, 28, MapLoc(10, 46)},
      {30, 10, true, false, 32, MapLoc(27, 0)},
  };
  struct Step {
    int dx, dy;
  };
  // Single squares each way, diagonals, longer moves, past the seam and back,
  // and a move as long as the view (drawn whole).
  const Step steps[] = {{1, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, -1}, {3, 0}, {0, 5}, {2, 1}, {1, 0},
                        {-7, 2}, {5, -3}, {-1, 0}, {0, -1}, {4, 4}, {25, 0}, {1, 0}, {-1, 0}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + (shape.h_wrap ? " h" : "") +
                 (shape.v_wrap ? " v" : "") + " at " + std::to_string(shape.square));
    TestMapView view;
    view.set_map(shape.width, shape.height, shape.h_wrap, shape.v_wrap);
    view.fill_from_database(db);
    view.load_graphics(db);
    view.set_square_size(shape.square);
    view.set_scroll_origin(shape.start.x, shape.start.y);
    view.rebuild_map();
    MapViewInfo info;
    view.describe_map(info);
    const int area_width = MapView::map_area_size(info).cx;
    int moved_in_place = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      auto next = [](int origin, int d, int size, bool wrap) {
        return wrap ? ((origin + d) % size + size) % size : std::clamp(origin + d, 0, size - 1);
      };
      const int x = next(view.scroll_x(), steps[i].dx, shape.width, shape.h_wrap);
      const int y = next(view.scroll_y(), steps[i].dy, shape.height, shape.v_wrap);
      view.calls.clear();
      view.scroll_to(x, y);
      // A move by one square on one axis draws only that axis's new squares.
      const bool one = std::abs(steps[i].dx) + std::abs(steps[i].dy) == 1;
      if (one && !view.calls.empty() &&
          std::all_of(view.calls.begin(), view.calls.end(), [&](const TestMapView::Range& call) {
            return steps[i].dx ? call.from.x == call.to.x : call.from.y == call.to.y;
          }))
        ++moved_in_place;
      // A square changed after the move is drawn where it shows.
      const MapLoc changed((view.scroll_x() + 2) % shape.width, (view.scroll_y() + 1) % shape.height);
      const MapLoc other((changed.x + 7) % shape.width, (changed.y + 3) % shape.height);
      view.set_terrain(changed, view.terrain(other));
      view.redraw_square(changed);
      const std::vector<plat::ColorRef> scrolled = map_area_pixels(view);
      const int sx = view.scroll_x(), sy = view.scroll_y();
      view.rebuild_map();
      ASSERT_EQ(view.scroll_x(), sx);
      ASSERT_EQ(view.scroll_y(), sy);
      ASSERT_EQ(first_difference(scrolled, map_area_pixels(view), area_width), "");
    }
    // The ring is used, not a whole draw after every move (the centred map moves whole vertically).
    EXPECT_GE(moved_in_place, 4);
  }
}

// Squares in plain colours, each with a picture reaching a few pixels into the
// squares above and to the left, drawn row by row: the pixels where pictures
// meet depend on the order, which bands of rows drawn one after another keep.
class OverlapView : public TestMapView {
 public:
  void draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info, Rect& dirty) override {
    if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
    calls.push_back({from, to});
    int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
    map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
    const int s = info.square_size;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int px = x + c * s, py = y + r * s;
        if (px >= aw || py >= ah) continue;
        const int col = (from.x + c) % info.width, row = (from.y + r) % info.height;
        fill(memory_dc, {px, py, px + s, py + s}, plat::rgb(30 + col * 3, 60 + row * 4, 90));
        fill(memory_dc, {px - 3, py - 3, px + s / 2, py + s / 2}, plat::rgb(200, (col * 7) % 256, (row * 11) % 256));
      }
  }

 private:
  static void fill(Hdc dc, const Rect& r, plat::ColorRef colour) {
    plat::Hgdi brush = plat::create_solid_brush(colour);
    plat::fill_rect(dc, r, brush);
    plat::delete_object(brush);
  }
};

std::vector<plat::ColorRef> frame_pixels(const MapView& view, plat::Size area) {
  std::vector<plat::ColorRef> out;
  for (int y = 0; y < area.cy; ++y)
    for (int x = 0; x < area.cx; ++x) out.push_back(plat::bitmap_pixel(view.map_bitmap(), x, y));
  return out;
}

TEST_F(MapViewTest, AWholeFrameDrawnInBandsIsTheFrameDrawnInOneGoAndTheWindowShowsIt) {
  struct Shape {
    int width, height;
    bool h_wrap, v_wrap;
    int square;
    MapLoc origin;
  };
  // Rows wrapping inside the view; the view past a non-wrapping map's last row;
  // part rows and columns; a small map centred in the area.
  const Shape shapes[] = {{64, 48, true, true, 32, MapLoc(60, 44)}, {64, 48, false, false, 32, MapLoc(3, 34)},
                          {64, 48, false, true, 28, MapLoc(5, 40)}, {64, 48, true, false, 8, MapLoc(0, 0)},
                          {30, 10, true, false, 32, MapLoc(27, 0)}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " at " +
                 std::to_string(shape.square) + " from " + std::to_string(shape.origin.y));
    OverlapView view;
    view.set_map(shape.width, shape.height, shape.h_wrap, shape.v_wrap);
    view.set_square_size(shape.square);
    view.set_scroll_origin(shape.origin.x, shape.origin.y);
    view.rebuild_map();
    ASSERT_NE(view.map_bitmap(), nullptr);
    if (shape.height * shape.square > 456) {
      EXPECT_GT(view.calls.size(), 1u);  // drawn in bands
    }
    MapViewInfo info;
    view.describe_map(info);
    const plat::Size area = MapView::map_area_size(info);
    const std::vector<plat::ColorRef> frame = frame_pixels(view, area);
    EXPECT_EQ(first_difference(map_area_pixels(view), frame, area.cx), "");
    // Every band's squares drawn again in one call come out as they are.
    const MapLoc from = view.calls.front().from, to = view.calls.back().to;
    plat::Hdc dc = plat::create_compatible_dc();
    plat::Hgdi old = plat::select_object(dc, view.map_bitmap());
    plat::Hdc window = plat::get_dc(g_main_window);
    Rect dirty{-1, 0, 0, 0};
    view.calls.clear();
    view.draw_squares(from, to, dc, window, info, dirty);
    plat::release_dc(g_main_window, window);
    plat::select_object(dc, old);
    plat::delete_dc(dc);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(first_difference(frame_pixels(view, area), frame, area.cx), "");
  }
}

TEST_F(MapViewTest, SeamSplitOfRangesInEveryShape) {
  TestMapView view;
  view.set_map(50, 40, true, true);
  view.set_square_size(8);
  struct Case {
    MapLoc from, to, origin;
    std::vector<std::pair<MapLoc, MapLoc>> parts;
  };
  const std::vector<Case> cases = {
      // Not crossing: one draw of the whole range.
      {MapLoc(10, 3), MapLoc(20, 5), MapLoc(5, 0), {{MapLoc(10, 3), MapLoc(20, 5)}}},
      // Starting at the origin column is not a crossing.
      {MapLoc(5, 3), MapLoc(9, 3), MapLoc(5, 0), {{MapLoc(5, 3), MapLoc(9, 3)}}},
      // Both axes.
      {MapLoc(3, 8),
       MapLoc(6, 11),
       MapLoc(5, 10),
       {{MapLoc(3, 8), MapLoc(4, 9)}, {MapLoc(5, 8), MapLoc(6, 9)}, {MapLoc(3, 10), MapLoc(4, 11)},
        {MapLoc(5, 10), MapLoc(6, 11)}}},
      // Only rows.
      {MapLoc(3, 38), MapLoc(6, 2), MapLoc(0, 0), {{MapLoc(3, 38), MapLoc(6, 39)}, {MapLoc(3, 0), MapLoc(6, 2)}}},
      // A range through the last column with the origin after the wrap.
      {MapLoc(48, 1), MapLoc(2, 1), MapLoc(1, 0), {{MapLoc(48, 1), MapLoc(0, 1)}, {MapLoc(1, 1), MapLoc(2, 1)}}},
      // ... and with the origin before the wrap.
      {MapLoc(46, 1), MapLoc(2, 1), MapLoc(48, 0), {{MapLoc(46, 1), MapLoc(47, 1)}, {MapLoc(48, 1), MapLoc(2, 1)}}},
      // A range through the last column that does not contain the origin.
      {MapLoc(48, 1), MapLoc(2, 1), MapLoc(10, 0), {{MapLoc(48, 1), MapLoc(2, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " origin " + std::to_string(c.origin.x));
    view.set_scroll_origin(c.origin.x, c.origin.y);
    view.rebuild_map();
    view.calls.clear();
    MapViewInfo info;
    view.describe_map(info);
    view.redraw_area(c.from, c.to, info);
    ASSERT_EQ(view.calls.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(view.calls[i].from, c.parts[i].first) << i;
      EXPECT_EQ(view.calls[i].to, c.parts[i].second) << i;
    }
  }
}

TEST_F(MapViewTest, HitTestingFollowsTheCentredMapAndTheWrap) {
  TestMapView view;
  view.set_map(10, 5, true, false);
  view.set_square_size(32);  // 320 x 160 in a 640 x 456 area: offsets 160 and 148
  view.set_scroll_origin(8, 0);
  MapLoc square;
  EXPECT_FALSE(view.square_at_point(100, 200, square));  // the band left of the map
  EXPECT_FALSE(view.square_at_point(300, 10, square));   // the status bar
  EXPECT_FALSE(view.square_at_point(300, 24 + 148 - 1, square));
  ASSERT_TRUE(view.square_at_point(160, 24 + 148, square));
  EXPECT_EQ(square, MapLoc(8, 0));
  ASSERT_TRUE(view.square_at_point(160 + 2 * 32 + 5, 24 + 148 + 32 * 4 + 31, square));
  EXPECT_EQ(square, MapLoc(0, 4));  // past the last column the map starts again
  EXPECT_FALSE(view.square_at_point(160 + 320, 24 + 150, square));
}

TEST_F(MapViewTest, LeftButtonClickHoldAndSelect) {
  TestMapView view;
  view.set_map(10, 5, false, false);
  view.set_square_size(32);
  const int x = 160 + 40, y = 24 + 148 + 10;  // square (1, 0)
  // Released before the hold time: a click.
  view.start_hold_timer(x, y);
  view.on_pointer_released(x, y);
  ASSERT_EQ(view.activated.size(), 1u);
  EXPECT_EQ(view.activated[0], MapLoc(1, 0));
  EXPECT_TRUE(view.hovered.empty());
  // Held: the timer hovers, the release adds nothing.
  view.start_hold_timer(x, y);
  view.on_hold_timer();
  view.on_pointer_released(x, y);
  ASSERT_EQ(view.hovered.size(), 1u);
  EXPECT_EQ(view.hovered[0], MapLoc(1, 0));
  EXPECT_EQ(view.activated.size(), 1u);
  // The owner selected on the press: the release is swallowed.
  view.start_hold_timer(x, y);
  view.select_square(MapLoc(1, 0));
  view.on_pointer_released(x, y);
  EXPECT_EQ(view.activated.size(), 1u);
  EXPECT_FALSE(g_swallow_release);
  // A drag ends in release_square, which handled it.
  view.start_hold_timer(x, y);
  view.set_dragging();
  view.on_pointer_released(x, y);
  EXPECT_EQ(view.releases, 1);
  EXPECT_EQ(view.activated.size(), 1u);
}

TEST_F(MapViewTest, BusyGateHoldsEngineMessagesDuringABoxAndReplaysThemInOrder) {
  auto* screen = static_cast<shelltest::RecordingScreen*>(g_current_screen);
  TestMapView view;
  PendingCommandResult* pending = new PendingCommandResult;
  view.set_pending(pending);
  bool busy_inside = false;
  int depth = 0;
  plat::MessageBoxHook old = plat::set_message_box_hook([&](void*, const std::string&, const std::string&, unsigned) {
    if (depth++ > 0) {
      --depth;
      return static_cast<int>(plat::IDOK);
    }
    busy_inside = view.queue_if_busy(0, 0);
    EXPECT_TRUE(view.queue_if_busy(UM_GAME_EVENT, 0));
    EXPECT_TRUE(view.queue_if_busy(UM_TURN_START_EVENTS, 0));
    EXPECT_TRUE(view.queue_if_busy_late(UM_CONTINUE_TURN, 0));
    EXPECT_TRUE(view.queue_if_busy(UM_COMMAND_RESULT, 57));
    EXPECT_TRUE(view.queue_if_busy(UM_EVENT_QUEUE, 0));
    // A nested box inside the gate neither waits nor replays.
    EXPECT_EQ(view.message_box(g_main_window, "inner", "Inner", plat::MB_OK), plat::IDOK);
    EXPECT_TRUE(view.busy());
    --depth;
    return static_cast<int>(plat::IDYES);
  });
  const int answer = view.message_box(g_main_window, "Continue?", "Question", plat::MB_YESNO);
  plat::set_message_box_hook(old);
  EXPECT_EQ(answer, plat::IDYES);
  EXPECT_TRUE(busy_inside);
  EXPECT_FALSE(view.busy());
  EXPECT_FALSE(pending->waiting);
  EXPECT_EQ(pending->result, 57);
  EXPECT_EQ(view.latch_clears, 1);
  screen->app_messages.clear();
  ASSERT_TRUE(shelltest::pump_until([&] { return screen->app_messages.size() >= 4; }));
  const std::vector<unsigned> expected = {UM_GAME_EVENT, UM_TURN_START_EVENTS, UM_EVENT_QUEUE, UM_CONTINUE_TURN};
  EXPECT_EQ(screen->app_messages, expected);
  // Free again: nothing is held.
  EXPECT_FALSE(view.queue_if_busy(UM_GAME_EVENT, 0));
  EXPECT_FALSE(view.queue_if_busy(0, 0));
}

// A worker thread offers a message just as the busy state ends (the hook runs
// there on the UI thread and waits for the worker): it must arrive after the
// messages held before it, never overtake them.
TEST_F(MapViewTest, AMessageOfferedAsTheBusyStateEndsArrivesAfterTheHeldOnes) {
  auto* screen = static_cast<shelltest::RecordingScreen*>(g_current_screen);
  TestMapView view;
  view.enter_busy();
  ASSERT_TRUE(view.queue_if_busy(UM_GAME_EVENT, 0));
  ASSERT_TRUE(view.queue_if_busy(UM_TURN_START_EVENTS, 0));
  MapView::set_leave_busy_hook([&view] {
    std::thread worker([&view] {
      // The gate of a foreign thread: parked while busy, else posted.
      if (!view.queue_if_busy_late(UM_CONTINUE_TURN, 0)) plat::post_message(g_main_window, UM_CONTINUE_TURN, 0, 0);
    });
    worker.join();
  });
  view.leave_busy();
  MapView::set_leave_busy_hook(nullptr);
  EXPECT_FALSE(view.busy());
  screen->app_messages.clear();
  ASSERT_TRUE(shelltest::pump_until([&] { return screen->app_messages.size() >= 3; }));
  const std::vector<unsigned> expected = {UM_GAME_EVENT, UM_TURN_START_EVENTS, UM_CONTINUE_TURN};
  EXPECT_EQ(screen->app_messages, expected);
}

TEST_F(MapViewTest, NestedBusyStateNeverWaitsAndOnlyTheOutermostLeaveReplays) {
  TestMapView view;
  view.enter_busy();
  view.enter_busy();  // would spin for ever if it waited for the flag to clear
  EXPECT_TRUE(view.queue_if_busy(UM_GAME_EVENT, 0));
  view.leave_busy();
  EXPECT_TRUE(view.busy());
  EXPECT_EQ(view.queued_messages().size(), 1u);
  view.leave_busy();
  EXPECT_FALSE(view.busy());
  EXPECT_TRUE(view.queued_messages().empty());
  view.leave_busy();  // unmatched: stays free
  EXPECT_FALSE(view.busy());
  EXPECT_FALSE(view.queue_if_busy(UM_GAME_EVENT, 0));
}

TEST_F(MapViewTest, SightingsOlderThanTheHideAgeAreNotShown) {
  TestMapView view;
  view.set_sight_hide_age(20);
  auto sighting = [](int owner, int seen) {
    GameUnit u(0, BasicId(), LEVEL_GROUND, owner, MapLoc(1, 1), 7, seen, "", false, "", 100, 0, false, false,
               false);
    return u;
  };
  struct Case {
    int owner, seen, turn;
    bool shown;
  };
  for (Case c : {Case{2, 10, 30, true}, Case{2, 10, 31, false}, Case{-1, 0, 100, true}, Case{3, 50, 50, true}}) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.seen) + " " + std::to_string(c.turn));
    EXPECT_EQ(view.sighting_shown(sighting(c.owner, c.seen), c.turn), c.shown);
  }
  GameUnit own(1, BasicId(), LEVEL_GROUND, 0, 1, false, false, 1, 0, NO_UNIT_ID, {}, MapLoc(1, 1), false, false, 100,
               0, "", 0, 0, 3, false, false);
  EXPECT_TRUE(view.sighting_shown(own, 1000));
  // A city seen long ago is still there to be shown; any other type is not.
  UnitType city, tank;
  city.is_city_type = true;
  GameUnit old_city = sighting(2, 1), old_tank = sighting(2, 1);
  old_city.m_type_rec = &city;
  old_tank.m_type_rec = &tank;
  EXPECT_TRUE(view.sighting_shown(old_city, 500));
  EXPECT_FALSE(view.sighting_shown(old_tank, 500));
}

}  // namespace
