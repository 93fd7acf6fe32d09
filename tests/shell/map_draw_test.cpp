// The map drawing helpers: wrap-aware coordinates, terrain, borders of
// unexplored terrain, road links, the unit master bitmap and recoloured units,
// route lines, and the files that databases name.
#include "shell/map_draw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/gui/bitmap_io.h"
#include "platform/gui/gdi.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db.h"
#include "shell/gdi_helpers.h"
#include "shell/map_view.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

using plat::ColorRef;
using plat::Hdc;
using plat::Hgdi;
using plat::rgb;

namespace {

bool step_plain(MapLoc& loc, int dx, int dy, void* user) {
  const auto* info = static_cast<const MapViewInfo*>(user);
  return step_loc(loc, dx, dy, info->width, info->height, info->h_wrap, info->v_wrap);
}

// A bitmap selected into a memory DC for a test to draw on and read back.
struct Canvas {
  Canvas(int w, int h, ColorRef fill = 0) : dc(plat::create_compatible_dc()), bitmap(plat::create_bitmap(w, h)) {
    old = plat::select_object(dc, bitmap);
    Hgdi brush = plat::create_solid_brush(fill);
    plat::fill_rect(dc, plat::Rect{0, 0, w, h}, brush);
    plat::delete_object(brush);
  }
  ~Canvas() {
    plat::select_object(dc, old);
    plat::delete_dc(dc);
    plat::delete_object(bitmap);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ColorRef at(int x, int y) const { return plat::bitmap_pixel(bitmap, x, y); }
  Hdc dc;
  Hgdi bitmap;
  Hgdi old = nullptr;
};

Hgdi filled_bitmap(int w, int h, ColorRef c) {
  Hgdi b = plat::create_bitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plat::set_bitmap_pixel(b, x, y, c);
  return b;
}

// The map grid as the view hands it out: one pointer per column.
struct Grid {
  Grid(int w, int h, uint16_t fill) : columns(static_cast<size_t>(w), std::vector<uint16_t>(static_cast<size_t>(h), fill)) {
    for (auto& c : columns) pointers.push_back(c.data());
  }
  const uint16_t* const* data() const { return pointers.data(); }
  std::vector<std::vector<uint16_t>> columns;
  std::vector<const uint16_t*> pointers;
};

class MapDraw : public ::testing::Test {
 protected:
  MapDraw() : window(new shelltest::RecordingScreen) {
    plat::show_window(window.window(), plat::SW_SHOW);
    plat::move_window(window.window(), 0, 0, 400, 300);
    plat::pump_pending();
  }

  MapViewInfo info_for(int w, int h, int s, bool wrap = false) {
    MapViewInfo info;
    info.width = w;
    info.height = h;
    info.h_wrap = info.v_wrap = wrap ? 1 : 0;
    info.square_size = s;
    info.base_square_size = s;
    return info;
  }

  shelltest::MainWindow window;
};

TEST_F(MapDraw, SquaresAndPixelsOnAWrappingMap) {
  MapViewInfo info = info_for(50, 20, 32, true);
  info.scroll_x = 45;
  info.status_bar_height = 24;
  struct Case {
    MapLoc square;
    int x, y;
  };
  // The origin square is first; the one before it is at the far right.
  for (const Case& c : {Case{{45, 0}, 0, 0}, Case{{49, 0}, 128, 0}, Case{{0, 1}, 160, 32}, Case{{44, 0}, 49 * 32, 0}}) {
    int x = -1, y = -1;
    square_to_map_offset(c.square, x, y, info);
    EXPECT_EQ(x, c.x) << c.square.x;
    EXPECT_EQ(y, c.y) << c.square.x;
    square_to_client(c.square, x, y, info);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y + 24);
    plat::Point tl, br;
    EXPECT_TRUE(square_top_left(c.square, tl, info, 7, 9));
    square_bottom_right(c.square, br, info, 7, 9);
    EXPECT_EQ(tl.x, c.x + 7);
    EXPECT_EQ(br.y, c.y + 9 + 32);
  }

  // A range through the wrap is counted across it.
  int x = 0, y = 0, columns = 0, rows = 0, aw = 0, ah = 0;
  plat::Rect dirty = kEmptyDirty;
  info.scroll_x = 0;
  map_area_metrics(MapLoc(48, 0), MapLoc(2, 0), x, y, columns, rows, aw, ah, info, dirty);
  EXPECT_EQ(columns, 5);
  EXPECT_EQ(rows, 1);
  plat::Rect client = plat::client_rect(window.window());
  EXPECT_EQ(aw, client.width());
  EXPECT_EQ(ah, client.height() - 24);
  // From column 48 the range starts right of the area's end, so it is drawn one map width back.
  EXPECT_EQ(x, 48 * 32 - 50 * 32);
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.right, 3 * 32);
}

TEST_F(MapDraw, SmallMapIsCentredInTheArea) {
  MapViewInfo info = info_for(5, 4, 32);
  info.status_bar_height = 24;
  plat::Rect client = plat::client_rect(window.window());
  plat::Rect r = map_area_rect(info);
  EXPECT_EQ(r.left, (client.width() - 160) / 2);
  EXPECT_EQ(r.right, r.left + 160);
  EXPECT_EQ(r.top, (client.height() - 24 - 128) / 2);
  int x = 0, y = 0;
  square_to_client(MapLoc(1, 0), x, y, info);
  EXPECT_EQ(x, r.left + 32);
  EXPECT_EQ(y, r.top + 24);
}

TEST_F(MapDraw, DirtyRectangleGrows) {
  struct Case {
    plat::Rect start, add, expect;
  };
  for (const Case& c : {Case{kEmptyDirty, {1, 2, 3, 4}, {1, 2, 4, 6}},
                        Case{{0, 0, 32, 32}, {64, 0, 32, 32}, {0, 0, 96, 32}},
                        Case{{10, 10, 20, 20}, {0, 15, 5, 30}, {0, 10, 20, 45}}}) {
    plat::Rect r = c.start;
    grow_dirty_rect(r, c.add.left, c.add.top, c.add.right, c.add.bottom);
    EXPECT_EQ(r.left, c.expect.left);
    EXPECT_EQ(r.top, c.expect.top);
    EXPECT_EQ(r.right, c.expect.right);
    EXPECT_EQ(r.bottom, c.expect.bottom);
  }
}

TEST_F(MapDraw, ZoomKeepsTheCentreSquare) {
  MapViewInfo info = info_for(100, 100, 32);
  info.scroll_x = 20;
  info.scroll_y = 30;
  int aw = 0, ah = 0;
  map_area_size(info, aw, ah);
  int sx = 0, sy = 0;
  zoom_scroll_origin(info, 16, sx, sy, step_plain, &info);
  EXPECT_EQ(sx, 20 + aw / 64 - aw / 32);
  EXPECT_EQ(sy, 30 + ah / 64 - ah / 32);
  zoom_scroll_origin(info, 32, sx, sy, step_plain, &info);  // same size: unchanged
  EXPECT_EQ(sx, 20);
  // Near the top-left edge of a non-wrapping map zooming out cannot step back.
  info.scroll_x = info.scroll_y = 0;
  zoom_scroll_origin(info, 8, sx, sy, step_plain, &info);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
}

// A small terrain database: plains (numbers 0..3) and unknown terrain (10).
struct SmallTerrain {
  SmallTerrain() {
    db.add_category(new TerrainCategory('P', TCT_LAND, 0, 4, "Plains", "", {}, "p.bmp", 10, 200, 10));
    db.add_category(new TerrainCategory(CAT_BLANK, TCT_OTHER, 10, 1, "Unknown", "", {}, "u.bmp", 0, 0, 0));
  }
  TerrDB db;
};

TEST_F(MapDraw, RegionBorderPieceFromUnknownNeighbours) {
  SmallTerrain terrain;
  const int s = 8;
  MapViewInfo info = info_for(3, 3, s);
  info.terrain_database = &terrain.db;
  Grid grid(3, 3, 0);
  grid.columns[1][0] = 10;  // unknown north and south of the centre
  grid.columns[1][2] = 10;
  info.terrain = grid.data();
  // Piece n of the border strip is filled with red n * 10 + 5.
  Hgdi strip = plat::create_bitmap(16 * s, s);
  for (int n = 0; n < 16; ++n)
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) plat::set_bitmap_pixel(strip, n * s + x, y, rgb(n * 10 + 5, 0, 0));
  plat::set_bitmap_pixel(strip, 5 * s, 0, rgb(255, 255, 255));  // white stays see-through
  CategoryStrips strips{{CAT_BLANK, strip}};
  struct Case {
    MapLoc square;
    bool drawn;
    int piece;
  };
  // (0, 0): north is off the map and adds nothing, east is unknown (bit 2).
  for (const Case& c : {Case{{1, 1}, true, 5}, Case{{0, 0}, true, 2}, Case{{0, 1}, false, 0}}) {
    Canvas canvas(s, s, rgb(1, 2, 3));
    EXPECT_EQ(draw_region_border(c.square, 0, 0, canvas.dc, canvas.dc, step_plain, &info, grid.data(), strips, info),
              c.drawn);
    EXPECT_EQ(canvas.at(3, 3), c.drawn ? rgb(c.piece * 10 + 5, 0, 0) : rgb(1, 2, 3)) << c.square.x << "," << c.square.y;
    if (c.piece == 5) {
      EXPECT_EQ(canvas.at(0, 0), rgb(1, 2, 3));
    }
  }
  delete_bitmap_map(strips);
}

TEST_F(MapDraw, RoadLinksCentreAndCorners) {
  const int s = 8;
  MapViewInfo info = info_for(3, 3, s);
  // Road piece n marks one pixel of its own; the rest is RGB(1, 1, 1), transparent.
  Hgdi roads = filled_bitmap(13 * s, s, KEY_SECONDARY);
  for (int n = 0; n < 13; ++n) plat::set_bitmap_pixel(roads, n * s + n % s, n / s, rgb(200, 100, 0));
  info.road_images = roads;
  struct Case {
    std::vector<MapLoc> roads;
    std::vector<int> pieces;
  };
  // Roads north and east of the centre: with a road there too, links 0 and 2,
  // the centre and corner 12; without, corner 12 alone.
  const Case cases[] = {{{{1, 1}, {1, 0}, {2, 1}}, {0, 2, 8, 12}}, {{{1, 0}, {2, 1}}, {12}}, {{{0, 0}}, {}}};
  for (const Case& c : cases) {
    // The step function and the feature test share the user value: wrap it.
    struct Both {
      const MapViewInfo* info;
      const std::vector<MapLoc>* roads;
    } both{&info, &c.roads};
    auto step = [](MapLoc& loc, int dx, int dy, void* user) {
      return step_plain(loc, dx, dy, const_cast<MapViewInfo*>(static_cast<Both*>(user)->info));
    };
    auto same = [](MapLoc loc, void* user) {
      auto* list = static_cast<Both*>(user)->roads;
      for (MapLoc r : *list)
        if (r == loc) return true;
      return false;
    };
    Canvas canvas(s, s, rgb(50, 50, 50));
    draw_square_links(MapLoc(1, 1), same, step, &both, 0, 0, canvas.dc, canvas.dc, false, info);
    for (int n = 0; n < 13; ++n) {
      bool expected = false;
      for (int p : c.pieces) expected |= p == n;
      EXPECT_EQ(canvas.at(n % s, n / s), expected ? rgb(200, 100, 0) : rgb(50, 50, 50)) << "piece " << n;
    }
  }
  plat::delete_object(roads);
}

TEST_F(MapDraw, IconCellFollowsLoadedBitAndEfficiency) {
  UnitDB db;
  auto* type = new UnitType;
  type->basic_id = BasicId("CI");
  type->icon_set = 7;
  db.add_type(type);
  MapViewInfo info = info_for(1, 1, 16);
  info.unit_database = &db;
  IconSetIndex index;
  auto* record = new IconSetImages;
  record->id = 7;
  record->images[0] = 3;
  record->images[1] = 4;
  record->efficiency.push_back({60, {12, 13}});
  record->efficiency.push_back({30, {14, 14}});
  index[7] = record;
  struct Case {
    uint32_t flags;
    int efficiency;
    int image;
  };
  // The smallest threshold at or above the efficiency wins.
  for (const Case& c : {Case{0, 100, 3}, Case{ICON_LOADED, 100, 4}, Case{0, 50, 12}, Case{ICON_LOADED, 50, 13},
                        Case{0, 30, 14}, Case{0, 0, 14}}) {
    UnitIconKey key;
    key.type = BasicId("CI");
    int x = -1, y = -1;
    ASSERT_TRUE(unit_icon_cell(key, c.flags, c.efficiency, x, y, index, info, 16));
    EXPECT_EQ(x, 16 * (c.image % 10)) << c.efficiency;
    EXPECT_EQ(y, 16 * (c.image / 10)) << c.efficiency;
  }
  UnitIconKey unknown;
  unknown.type = BasicId("ZZ");
  int x = 0, y = 0;
  EXPECT_FALSE(unit_icon_cell(unknown, 0, 0, x, y, index, info, 16));
  delete_icon_set_index(index);
}

TEST_F(MapDraw, MaskedIconsAndTerrainSquaresAtAndAwayFromTheBaseSize) {
  SmallTerrain terrain;
  // A base-size overlay: RGB(1, 1, 1) everywhere but its top-left quarter.
  Hgdi icon = filled_bitmap(32, 32, KEY_SECONDARY);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) plat::set_bitmap_pixel(icon, x, y, rgb(240, 240, 0));
  for (int s : {32, 16}) {
    MapViewInfo info = info_for(2, 2, s);
    info.base_square_size = 32;
    Canvas canvas(64, 64, rgb(0, 0, 90));
    draw_masked_icon(icon, s, 0, canvas.dc, canvas.dc, true, info);
    EXPECT_EQ(canvas.at(s + 1, 1), rgb(240, 240, 0)) << s;
    EXPECT_EQ(canvas.at(s + s - 2, s - 2), rgb(0, 0, 90)) << s;
    EXPECT_EQ(canvas.at(s + s / 2 + 1, 1), rgb(0, 0, 90)) << s;
    EXPECT_EQ(canvas.at(s - 1, 1), rgb(0, 0, 90)) << s;  // the square to the left is untouched
  }
  plat::delete_object(icon);

  // Terrain: the image of the terrain number within its category's strip, and
  // the after-draw callback with the square's values.
  Grid grid(2, 1, 2);  // plains picture 2
  grid.columns[1][0] = 77;  // a number without a category takes the blank image
  MapViewInfo info = info_for(2, 1, 8);
  info.base_square_size = 8;
  info.pixel_limit = 4;
  info.terrain_database = &terrain.db;
  Hgdi strip = plat::create_bitmap(4 * 8, 8);
  for (int n = 0; n < 4; ++n)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) plat::set_bitmap_pixel(strip, n * 8 + x, y, rgb(0, n * 50, 0));
  info.blank_terrain_image = filled_bitmap(16 * 8, 8, rgb(9, 9, 9));
  CategoryStrips strips{{'P', strip}};
  static MapLoc seen;
  static int calls = 0;
  calls = 0;
  Canvas canvas(16, 8, rgb(1, 2, 3));
  for (int x = 0; x < 2; ++x) {
    TerrainSquare sq;
    sq.square = MapLoc(x, 0);
    sq.x = x * 8;
    sq.reference = sq.target = canvas.dc;
    sq.terrain = grid.data();
    sq.strips = &strips;
    sq.after = [](MapLoc& square, int&, int&, Hdc&, Hdc&, bool&, const MapViewInfo&) {
      seen = square;
      ++calls;
    };
    draw_terrain_square(sq, info);
  }
  EXPECT_EQ(canvas.at(3, 3), rgb(0, 100, 0));
  EXPECT_EQ(canvas.at(11, 3), rgb(9, 9, 9));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seen, MapLoc(1, 0));
  delete_bitmap_map(strips);
  delete_object_and_clear(info.blank_terrain_image);
}

// A unit database in a temporary folder whose one icon is three bands: RGB(1, 1, 1),
// RGB(254, 254, 254) and RGB(249, 0, 249), with a plain grey last row.
class UnitPictures : public MapDraw {
 protected:
  void SetUp() override {
    db_folder = dir.path() + "/Testbed";
    std::filesystem::create_directories(db_folder);
    Hgdi icon = plat::create_bitmap(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        plat::set_bitmap_pixel(icon, x, y,
                               y == kSize - 1     ? rgb(90, 90, 90)
                               : x < kSize / 3     ? KEY_SECONDARY
                               : x < 2 * kSize / 3 ? KEY_PRIMARY
                                                   : KEY_TRANSPARENT);
    ASSERT_TRUE(plat::write_bitmap_file(db_folder + "/unit.bmp", icon, 24));
    plat::delete_object(icon);
    UnitType::set_string(db.directory, (dir.path() + "\\Testbed").c_str());
    UnitType::set_string(db.icon_name, "Testbed");
    db.icon_sets[0] = new IconSet(0, "unit.bmp");
    auto* type = new UnitType;
    type->basic_id = BasicId("IN");
    db.add_type(type);
    info = info_for(4, 4, kSize);
    info.unit_database = &db;
  }
  void TearDown() override {
    delete_icon_set_index(index);
    delete_object_and_clear(master);
  }

  static constexpr int kSize = 24;
  testsupport::TempDir dir;
  testsupport::ScopedEnv cache{"XDG_CACHE_HOME", dir.path() + "/cache"};
  std::string db_folder;
  UnitDB db;
  MapViewInfo info;
  IconSetIndex index;
  Hgdi master = nullptr;
};

TEST_F(UnitPictures, KeyColoursTakeTheOwnersColoursAndShowTheTerrain) {
  std::string path;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  ASSERT_NE(master, nullptr);
  ASSERT_EQ(index.count(0), 1u);
  const ColorRef primary = rgb(220, 30, 30), secondary = rgb(20, 40, 200), ground = rgb(0, 128, 0);
  UnitIconKey key;
  key.type = BasicId("IN");
  Canvas canvas(kSize, kSize, ground);
  draw_unit_image(key, 0, 0, canvas.dc, canvas.dc, master, kSize, false, primary, secondary, SCR_VW_GRND, index, info);
  EXPECT_EQ(canvas.at(1, 1), secondary);
  EXPECT_EQ(canvas.at(kSize / 2, 1), primary);
  EXPECT_EQ(canvas.at(kSize - 2, 1), ground);
  EXPECT_EQ(canvas.at(1, kSize - 1), rgb(90, 90, 90));

  // In the orbital view a unit not drawn full size covers the middle three quarters.
  Canvas orbital(kSize, kSize, ground);
  draw_unit_image(key, 0, 0, orbital.dc, orbital.dc, master, kSize, false, primary, secondary, SCR_VW_ORB, index, info);
  EXPECT_EQ(orbital.at(kSize / 8 - 1, kSize / 8 - 1), ground);
  EXPECT_EQ(orbital.at(kSize / 8, kSize / 8), secondary);
  EXPECT_EQ(orbital.at(kSize / 8, kSize * 7 / 8), ground);
}

// A new database's master bitmap may get the handle of a freed one (the test
// hands it the same handle, as the allocator may): its units show its own
// pictures, not those composed from the old master.
TEST_F(UnitPictures, AMasterThatReusesAnEarlierHandleShowsItsOwnDatabasesPictures) {
  std::string path;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  ASSERT_NE(master, nullptr);
  const ColorRef primary = rgb(220, 30, 30), secondary = rgb(20, 40, 200), ground = rgb(0, 128, 0);
  UnitIconKey key;
  key.type = BasicId("IN");
  Canvas first(kSize, kSize, ground);
  draw_unit_image(key, 0, 0, first.dc, first.dc, master, kSize, false, primary, secondary, SCR_VW_GRND, index, info);
  ASSERT_EQ(first.at(1, 1), secondary);

  // The second database's one icon is all primary key colour.
  const std::string other_folder = dir.path() + "/Other";
  std::filesystem::create_directories(other_folder);
  Hgdi icon = filled_bitmap(kSize, kSize, KEY_PRIMARY);
  ASSERT_TRUE(plat::write_bitmap_file(other_folder + "/unit.bmp", icon, 24));
  plat::delete_object(icon);
  UnitDB other;
  UnitType::set_string(other.directory, (dir.path() + "\\Other").c_str());
  UnitType::set_string(other.icon_name, "Other");
  other.icon_sets[0] = new IconSet(0, "unit.bmp");
  auto* type = new UnitType;
  type->basic_id = BasicId("IN");
  other.add_type(type);
  MapViewInfo other_info = info;
  other_info.unit_database = &other;
  IconSetIndex other_index;
  Hgdi reused = nullptr;
  set_master_bitmap_source_for_tests([this](int, int) { return master; });
  build_unit_master_bitmap(reused, other_index, true, other_info, path, kSize);
  set_master_bitmap_source_for_tests(nullptr);
  ASSERT_EQ(reused, master);
  Canvas second(kSize, kSize, ground);
  draw_unit_image(key, 0, 0, second.dc, second.dc, reused, kSize, false, primary, secondary, SCR_VW_GRND, other_index,
                  other_info);
  EXPECT_EQ(second.at(1, 1), primary);
  EXPECT_EQ(second.at(kSize - 2, 1), primary);
  delete_icon_set_index(other_index);
}

TEST_F(UnitPictures, OverlaysFollowTheStatusBitsAndToggles) {
  std::string path;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  // Overlay n marks pixel (n, 3) in its own colour; the rest is transparent.
  for (int n = 0; n < kOverlayImages; ++n) {
    info.overlay_images[n] = filled_bitmap(kSize, kSize, KEY_SECONDARY);
    plat::set_bitmap_pixel(info.overlay_images[n], n, 3, rgb(n + 100, 0, 0));
  }
  info.capital_image = filled_bitmap(kSize, kSize, KEY_SECONDARY);
  plat::set_bitmap_pixel(info.capital_image, 0, 5, rgb(7, 7, 7));
  struct Case {
    uint32_t flags;
    bool toggles;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {ICON_DUG_IN | ICON_LOADED, false, {0}},
      {ICON_SENTRY | ICON_SLEEP, false, {1}},         // one of the group only
      {ICON_AGE_10, false, {12}},
      {ICON_MOVED | ICON_CRIPPLED | (ICON_READY_0 << 2), false, {}},  // the toggles are off
      {ICON_MOVED | ICON_CRIPPLED | (ICON_READY_0 << 2), true, {14, 15, 19}},
  };
  for (const Case& c : cases) {
    info.show_moved = info.show_crippled = info.show_readiness = c.toggles;
    UnitIconKey key;
    key.type = BasicId("IN");
    key.flags = c.flags;
    key.marker_a = 1;
    Canvas canvas(kSize, kSize, rgb(0, 128, 0));
    draw_unit_image(key, 0, 0, canvas.dc, canvas.dc, master, kSize, false, rgb(250, 0, 0), rgb(0, 0, 250),
                    SCR_VW_GRND, index, info);
    EXPECT_EQ(canvas.at(0, 5), rgb(7, 7, 7));
    for (int n = 0; n < kOverlayImages; ++n) {
      bool expected = false;
      for (int s : c.shown) expected |= s == n;
      EXPECT_EQ(canvas.at(n, 3) == rgb(n + 100, 0, 0), expected) << "flags " << c.flags << " overlay " << n;
    }
  }
  for (Hgdi& b : info.overlay_images) delete_object_and_clear(b);
  delete_object_and_clear(info.capital_image);
}

TEST_F(UnitPictures, MasterBitmapGoesToTheCacheFolderNotTheDatabase) {
  std::string path;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  const std::string expected = dir.path() + "/cache/Quorvale/Testbed_24_unit_master.bmp";
  EXPECT_EQ(path, expected);
  ASSERT_TRUE(plat::path_exists(expected));
  EXPECT_EQ((std::filesystem::status(dir.path() + "/cache/Quorvale").permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  for (const std::string& name : plat::list_directory(db_folder)) EXPECT_EQ(name.find("unit_master"), std::string::npos);
  Hgdi written = plat::load_bitmap_file(expected);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(plat::bitmap_size(written).cx, kSize * 10);
  EXPECT_EQ(plat::bitmap_pixel(written, 1, 1), KEY_SECONDARY);
  plat::delete_object(written);
  // Built once: a second call leaves the bitmap as it is.
  Hgdi before = master;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  EXPECT_EQ(master, before);
}

// Icon and strip names come from database files: only plain names of regular
// files inside the database's folder, of bounded size, are read.
TEST_F(UnitPictures, FilesNamedByDatabasesStayInTheirFolder) {
  testsupport::write_file(dir.path() + "/outside.bmp", testsupport::read_file(db_folder + "/unit.bmp"));
  ASSERT_EQ(symlink((dir.path() + "/outside.bmp").c_str(), (db_folder + "/link.bmp").c_str()), 0);
  std::filesystem::create_directories(db_folder + "/folder.bmp");
  struct Case {
    const char* name;
    bool accepted;
  };
  for (const Case& c : {Case{"unit.bmp", true}, Case{"UNIT.BMP", true}, Case{"..\\outside.bmp", false},
                        Case{"../outside.bmp", false}, Case{"link.bmp", false}, Case{"folder.bmp", false},
                        Case{"missing.bmp", false}, Case{"", false}}) {
    const std::string path = database_file_path(db.directory, c.name, kMaxDatabaseImageBytes);
    EXPECT_EQ(!path.empty(), c.accepted) << c.name;
  }
  EXPECT_TRUE(database_file_path(db.directory, "unit.bmp", 100).empty());  // over the cap

  // An icon set naming a file outside leaves its cell empty.
  UnitType::set_string(db.icon_sets[0]->images[0], "link.bmp");
  std::string path;
  build_unit_master_bitmap(master, index, true, info, path, kSize);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(plat::bitmap_pixel(master, 1, 1), rgb(0, 0, 0));

  // A terrain strip likewise.
  TerrDB terrain;
  UnitType::set_string(terrain.directory, db.directory);
  terrain.add_category(new TerrainCategory('P', TCT_LAND, 0, 1, "Plains", "", {}, "../outside.bmp", 1, 2, 3));
  terrain.add_category(new TerrainCategory('Q', TCT_LAND, 1, 1, "Other", "", {}, "unit.bmp", 1, 2, 3));
  CategoryStrips strips;
  load_category_strips(terrain, strips, path, 16);
  EXPECT_EQ(strips.at('P'), nullptr);
  ASSERT_NE(strips.at('Q'), nullptr);
  EXPECT_EQ(plat::bitmap_size(strips.at('Q')).cx, 16);
  delete_bitmap_map(strips);
}

TEST_F(MapDraw, RouteLinesCrossTheSeamAndCycleTheHoldPen) {
  set_int_property(PROP_HOLD_LINE_WIDTH, 2);
  set_color_property(PROP_HOLD_LINE_COLOR, PropertyColor{255, 0, 0});
  const ColorRef red = rgb(255, 0, 0);
  MapViewInfo info = info_for(10, 4, 16, true);
  reset_hold_line_style();
  Canvas canvas(160, 64);
  // Columns 0 to 2: one segment between the centres.
  draw_route_line(canvas.dc, MapLoc(0, 0), MapLoc(2, 0), info, 0, 0);
  EXPECT_EQ(hold_line_style(), 1);
  EXPECT_EQ(canvas.at(20, 8), red);
  EXPECT_EQ(canvas.at(60, 8), 0u);
  // Column 9 to column 0 goes one step right through the seam: two copies, one
  // running in from the left edge, one out past the right edge.
  Canvas wrapped(160, 64);
  draw_route_line(wrapped.dc, MapLoc(9, 1), MapLoc(0, 1), info, 0, 0);
  EXPECT_EQ(hold_line_style(), 0);
  // (The dashes leave gaps: look for the line anywhere along a stretch.)
  auto red_between = [&](int from, int to, int y) {
    for (int x = from; x < to; ++x)
      if (wrapped.at(x, y) == red) return true;
    return false;
  };
  EXPECT_TRUE(red_between(0, 8, 24));
  EXPECT_TRUE(red_between(152, 160, 24));
  EXPECT_FALSE(red_between(12, 148, 24));
  // Through both seams: four copies; the style keeps cycling across lines.
  draw_route_line(wrapped.dc, MapLoc(9, 3), MapLoc(0, 0), info, 0, 0);
  EXPECT_EQ(hold_line_style(), 1);
}

TEST_F(MapDraw, MarkersAndDotsSkipSquaresBehindAFixedOrigin) {
  MapViewInfo info = info_for(10, 10, 16);
  info.scroll_x = 2;
  Hgdi brush = plat::create_solid_brush(rgb(0, 0, 255));
  Hgdi pen = plat::create_pen(plat::PS_SOLID, 1, rgb(0, 0, 255));
  Canvas canvas(160, 160);
  plat::select_object(canvas.dc, brush);
  plat::select_object(canvas.dc, pen);
  draw_square_marker(canvas.dc, MapLoc(3, 0), info, 0, 0);  // view column 1
  EXPECT_EQ(canvas.at(16 + 8, 8), rgb(0, 0, 255));
  EXPECT_EQ(canvas.at(16 + 2, 8), 0u);
  draw_square_marker(canvas.dc, MapLoc(1, 0), info, 0, 0);  // left of the origin: nothing
  draw_square_dot(canvas.dc, MapLoc(0, 1), info, 0, 0);
  for (int x = 0; x < 160; ++x) EXPECT_EQ(canvas.at(x, 16 + 8), 0u) << x;
  draw_square_dot(canvas.dc, MapLoc(2, 1), info, 0, 0);
  EXPECT_EQ(canvas.at(8, 16 + 8), rgb(0, 0, 255));
  plat::select_object(canvas.dc, plat::stock_object(plat::BLACK_PEN));
  plat::select_object(canvas.dc, plat::stock_object(plat::WHITE_BRUSH));
  plat::delete_object(brush);
  plat::delete_object(pen);
}

// Terrain, borders of unexplored terrain and roads of the shipped database on
// a small map, drawn at two zooms and written as screenshots for a look.
TEST_F(MapDraw, ShippedTerrainAtTwoZooms) {
  TerrDB db;
  const std::string folder = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/Terr/Veldmark";
  ASSERT_EQ(load_terr_db((folder + "/TerrDB.ini").c_str(), db), TerrDbLoad::complete);
  UnitType::set_string(db.directory, folder.c_str());
  auto base_of = [&](const char* name) {
    for (const TerrainCategory* c : db.categories)
      if (std::string(c->name) == name) return static_cast<uint16_t>(c->icon_base);
    return uint16_t{0};
  };
  const uint16_t plains = base_of("Plains"), forest = base_of("Forest"), sea = base_of("Deep Sea"),
                 unknown = base_of("Unknown");
  const int w = 8, h = 6;
  Grid grid(w, h, plains);
  for (int y = 0; y < h; ++y) grid.columns[0][y] = grid.columns[7][y] = sea;
  grid.columns[3][2] = grid.columns[4][2] = forest;
  for (int x = 5; x < 7; ++x)
    for (int y = 3; y < 6; ++y) grid.columns[x][y] = unknown;
  const std::vector<MapLoc> roads{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 4}};
  Hgdi road_images = load_bitmap_file((std::string(QUORVALE_SOURCE_DIR) + "/Data/bitmaps/map/road.bmp").c_str());
  ASSERT_NE(road_images, nullptr);
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);

  for (int s : {32, 16, 8}) {
    MapViewInfo info = info_for(w, h, s);
    info.base_square_size = 32;
    info.terrain = grid.data();
    info.terrain_database = &db;
    info.road_images = road_images;
    CategoryStrips strips;
    std::string path;
    load_category_strips(db, strips, path, 32);
    ASSERT_NE(strips.at('P'), nullptr);
    ASSERT_NE(strips.at(CAT_BLANK), nullptr);
    EXPECT_EQ(plat::bitmap_size(strips.at(CAT_BLANK)).cx, 16 * 32);
    CategoryStrips zoomed;
    load_category_strips(db, zoomed, path, s);
    Canvas canvas(w * s, h * s);
    struct Roads {
      MapViewInfo* info;
      const std::vector<MapLoc>* roads;
    } user{&info, &roads};
    auto step = [](MapLoc& loc, int dx, int dy, void* u) { return step_plain(loc, dx, dy, static_cast<Roads*>(u)->info); };
    auto road_at = [](MapLoc loc, void* u) {
      for (MapLoc r : *static_cast<Roads*>(u)->roads)
        if (r == loc) return true;
      return false;
    };
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        TerrainSquare sq;
        sq.square = MapLoc(x, y);
        sq.x = x * s;
        sq.y = y * s;
        sq.reference = sq.target = canvas.dc;
        sq.terrain = grid.data();
        sq.strips = &strips;
        draw_terrain_square(sq, info);
        if (grid.columns[x][y] != unknown)
          draw_region_border(sq.square, sq.x, sq.y, canvas.dc, canvas.dc, step, &user, grid.data(), zoomed, info);
        draw_square_links(sq.square, road_at, step, &user, sq.x, sq.y, canvas.dc, canvas.dc, true, info);
      }
    EXPECT_TRUE(plat::save_bitmap_png(canvas.bitmap,
                                      std::string(QUORVALE_SCREENSHOT_DIR) + "/map_draw_terrain_" + std::to_string(s) + ".png"));
    const TerrainCategory* sea_cat = db.category_of_terrain(sea);
    if (s <= info.pixel_limit) {
      // At or below the pixel limit a square is its category's colour.
      EXPECT_EQ(canvas.at(1, 1), rgb(sea_cat->red, sea_cat->green, sea_cat->blue));
    } else {
      // Otherwise the terrain image itself, at the zoom size.
      Canvas picture(s, s);
      draw_terrain_picture(zoomed, picture.dc, picture.dc, s, MapLoc(0, 0), 0, 0, info);
      EXPECT_EQ(canvas.at(s / 2, s / 2), picture.at(s / 2, s / 2));
    }
    delete_bitmap_map(strips);
    delete_bitmap_map(zoomed);
  }
  plat::delete_object(road_images);
}

}  // namespace

namespace {

// Every pixel of two canvases of one size, or where they first differ.
std::string canvas_difference(const Canvas& a, const Canvas& b) {
  const plat::Size size = plat::bitmap_size(a.bitmap);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (a.at(x, y) != b.at(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

}  // namespace

TEST_F(MapDraw, TerrainBlockDrawsWhatSquareBySquareDraws) {
  TerrDB db;
  const std::string folder = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/Terr/Veldmark";
  ASSERT_EQ(load_terr_db((folder + "/TerrDB.ini").c_str(), db), TerrDbLoad::complete);
  UnitType::set_string(db.directory, folder.c_str());
  const int w = 9, h = 7;
  Grid grid(w, h, 0);
  std::vector<uint16_t> numbers;
  for (const TerrainCategory* c : db.categories)
    for (int i = 0; c && i < c->icon_count; ++i) numbers.push_back(static_cast<uint16_t>(c->icon_base + i));
  ASSERT_FALSE(numbers.empty());
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) grid.columns[x][y] = numbers[static_cast<size_t>(x * 5 + y * 3) % numbers.size()];
  grid.columns[2][3] = 60000;  // no category: the blank picture
  CategoryStrips strips;
  std::string path;
  load_category_strips(db, strips, path, 32);
  // A category whose picture is missing draws nothing.
  const uint16_t missing = grid.columns[4][1];
  const int missing_category = db.category_of_terrain(missing)->id;
  Hgdi kept = strips.at(missing_category);
  strips[missing_category] = nullptr;
  Hgdi blank = filled_bitmap(16 * 32, 32, rgb(9, 9, 9));

  struct Case {
    int square;
    bool wrap;
    MapLoc from;
    plat::Point origin;
  };
  // Copies at the base size, stretched squares, colour fills; a block through
  // the map's end, wrapping or left out; the DC moved.
  for (Case c : {Case{32, false, MapLoc(0, 0), {0, 0}}, Case{32, true, MapLoc(5, 4), {0, 0}},
                 Case{32, false, MapLoc(5, 4), {-32, 7}}, Case{16, true, MapLoc(3, 2), {5, -16}},
                 Case{8, true, MapLoc(7, 6), {0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.square) + (c.wrap ? " wrapping" : "") + " from " + std::to_string(c.from.x));
    MapViewInfo info = info_for(w, h, c.square, c.wrap);
    info.base_square_size = 32;
    info.pixel_limit = 10;
    info.terrain = grid.data();
    info.terrain_database = &db;
    info.blank_terrain_image = blank;
    const int s = c.square;
    // The area ends inside the eighth column and the bitmap a little before it.
    const int area_w = 7 * s + 5, area_h = 6 * s;
    Canvas block(7 * s + 2, 6 * s + s / 2, rgb(1, 2, 3)), single(7 * s + 2, 6 * s + s / 2, rgb(1, 2, 3));
    plat::set_viewport_origin(block.dc, c.origin);
    plat::set_viewport_origin(single.dc, c.origin);
    draw_terrain_block(c.from, 0, 0, w, h, area_w, area_h, block.dc, grid.data(), strips, info);
    for (int col = 0; col < w; ++col)
      for (int row = 0; row < h; ++row) {
        int mx = c.from.x + col, my = c.from.y + row;
        if (col * s >= area_w || row * s >= area_h || (!c.wrap && (mx >= w || my >= h))) continue;
        TerrainSquare sq;
        sq.square = MapLoc(mx % w, my % h);
        sq.x = col * s;
        sq.y = row * s;
        sq.reference = sq.target = single.dc;
        sq.terrain = grid.data();
        sq.strips = &strips;
        draw_terrain_square(sq, info);
      }
    EXPECT_EQ(canvas_difference(block, single), "");
  }
  strips[missing_category] = kept;
  delete_bitmap_map(strips);
  plat::delete_object(blank);
}
