// The MiniMap window: one pixel per square in terrain or owner colours, a click
// posts the square to the main window, one window per run that keeps its place.
#include "shell/mini_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_play_interface.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "shell/app_messages.h"
#include "shell/map_view.h"
#include "tests/shell/shell_test_util.h"

using plat::rgb;

namespace {

// A screen that keeps the MiniMap's clicks.
class ClickScreen : public shelltest::RecordingScreen {
 public:
  // Notes the click and still hands every message to the base class, so its recording and return
  // value stay as they are. The column travels in wp and the row in lp.
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override {
    if (msg == UM_MINIMAP_CLICK) clicks.push_back({static_cast<int>(wp), static_cast<int>(lp)});
    return RecordingScreen::on_app_message(w, msg, wp, lp);
  }
  std::vector<std::pair<int, int>> clicks;
};

// A map view describing a map of its own: plains, with sea in column 0.
class TestView : public MapView {
 public:
  // Terrain is stored by column, so a square is columns[x][y]: w vectors of h entries each.
  TestView(int w, int h) : columns(static_cast<size_t>(w), std::vector<uint16_t>(static_cast<size_t>(h), 0)) {
    for (auto& c : columns) c[0] = 0;
    // With the two categories added below, value 5 shows as Sea and 0 as Plains.
    for (auto& v : columns[0]) v = 5;
    // These point into the inner vectors, so the columns must not be resized or replaced once the
    // view is built.
    for (auto& c : columns) pointers.push_back(c.data());
    terrain.add_category(new TerrainCategory('P', TCT_LAND, 0, 4, "Plains", "", {}, "p.bmp", 10, 200, 10));
    terrain.add_category(new TerrainCategory('S', TCT_WATER, 4, 4, "Sea", "", {}, "s.bmp", 0, 0, 150));
  }
  void on_resize() override {}
  void describe_map(MapViewInfo& info) override {
    info.terrain = pointers.data();
    info.width = static_cast<int32_t>(columns.size());
    info.height = static_cast<int32_t>(columns[0].size());
    info.terrain_database = &terrain;
    info.game = game;
  }
  void set_bottom_margin(int) override {}
  void set_left_margin(int) override {}
  void draw_squares(MapLoc, MapLoc, plat::Hdc, plat::Hdc, MapViewInfo&, plat::Rect&) override {}

  std::vector<std::vector<uint16_t>> columns;
  std::vector<const uint16_t*> pointers;
  TerrDB terrain;
  // Null stands for a view without a game model, as in the editor. A test sets it before opening
  // the window.
  GamePlayInterface* game = nullptr;
};

class MiniMap : public ::testing::Test {
 protected:
  // The fixture's members are constructed before SetUp runs, so the main window already exists
  // when these properties are written.
  void SetUp() override {
    set_int_property(PROP_WINDOW_X, 40);
    set_int_property(PROP_WINDOW_Y, 30);
    set_int_property(PROP_WINDOW_W, 300);
    set_int_property(PROP_WINDOW_H, 240);
  }
  // Runs before the members are destroyed, so the MiniMap closes while the main window is still
  // there, and no window is left for the next test.
  void TearDown() override { close_mini_map(); }

  // Sizes the window so that its client area is w x h.
  static void set_client_size(plat::Hwnd w, int cw, int ch) {
    // The outer size is the wanted client size plus the present frame: with an outer width of 300
    // and a client width of 284, asking for 200 gives 216. A resize can change the frame too, for
    // instance when a menu bar wraps, so the sum is repeated from fresh measurements.
    for (int i = 0; i < 3; ++i) {
      plat::Rect wr = plat::window_rect(w), cr = plat::client_rect(w);
      plat::move_window(w, wr.left, wr.top, cw + wr.width() - cr.width(), ch + wr.height() - cr.height());
      plat::pump_pending();
    }
  }

  // Declared before window because members are initialised in declaration order and window takes
  // this pointer.
  ClickScreen* screen = new ClickScreen;
  shelltest::MainWindow window{screen};
};

TEST_F(MiniMap, ClickPostsTheSquareScaledToTheMap) {
  int column = -1, row = -1;
  // The click is scaled by map size over client size: 150 * 100 / 200 = 75 and 100 * 50 / 200 =
  // 25.
  mini_map_square_at(150, 100, 200, 200, 100, 50, column, row);
  EXPECT_EQ(column, 75);
  EXPECT_EQ(row, 25);

  // The view is not passed to open_mini_map. That it exists is enough, so it has to be created
  // first and outlive the window's use of it.
  TestView view(100, 50);
  open_mini_map();
  plat::Hwnd w = mini_map_window();
  ASSERT_NE(w, nullptr);
  set_client_size(w, 200, 200);
  ASSERT_EQ(plat::client_rect(w).width(), 200);
  ASSERT_EQ(plat::client_rect(w).height(), 200);
  plat::simulate_click(w, plat::Point{150, 100});
  // The square is posted, not sent, so it arrives only once the message loop has run.
  ASSERT_TRUE(shelltest::pump_until([&] { return !screen->clicks.empty(); }));
  EXPECT_EQ(screen->clicks[0], std::make_pair(75, 25));
  EXPECT_TRUE(plat::save_window_png(w, std::string(QUORVALE_SCREENSHOT_DIR) + "/mini_map.png"));
  // The bitmap is stretched over the client area: the sea column is blue at the left.
  EXPECT_EQ(plat::window_pixel(w, 0, 100), rgb(0, 0, 150));
  // Each column is 200 / 100 = 2 pixels wide, so x = 100 falls in column 50, well past the sea.
  EXPECT_EQ(plat::window_pixel(w, 100, 100), rgb(10, 200, 10));
}

TEST_F(MiniMap, ClickWithoutBitmapDoesNothing) {
  open_mini_map();  // no map view: no bitmap
  plat::Hwnd w = mini_map_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(mini_map_bitmap(), nullptr);
  plat::simulate_click(w, plat::Point{5, 5});
  // The condition never holds, so the loop runs to its limit and a click posted by mistake would
  // have time to arrive.
  shelltest::pump_until([] { return false; }, 100);
  EXPECT_TRUE(screen->clicks.empty());
}

TEST_F(MiniMap, OpeningTwiceRestoresOneWindowWhereItWasLeft) {
  TestView view(10, 10);
  open_mini_map();
  plat::Hwnd first = mini_map_window();
  ASSERT_NE(first, nullptr);
  plat::show_window(first, plat::SW_MINIMIZE);
  open_mini_map();
  EXPECT_EQ(mini_map_window(), first);
  EXPECT_FALSE(plat::is_minimized(first));
  plat::move_window(first, 120, 90, 260, 210);
  plat::pump_pending();
  // Read back instead of reusing the requested numbers, because the window system may adjust them.
  const plat::Rect moved = plat::window_rect(first);
  // Sent, not posted, so the window is already gone on the next line.
  plat::send_message(first, plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(mini_map_window(), nullptr);
  open_mini_map();
  ASSERT_NE(mini_map_window(), nullptr);
  const plat::Rect again = plat::window_rect(mini_map_window());
  EXPECT_EQ(again.left, moved.left);
  EXPECT_EQ(again.top, moved.top);
  EXPECT_EQ(again.width(), moved.width());
  EXPECT_EQ(again.height(), moved.height());
}

TEST_F(MiniMap, ShowUnitsTakesTheFirstLevelsOwner) {
  TestView view(6, 4);
  GamePlayInterface game;
  game.m_width = 6;
  game.m_height = 4;
  // One flag per square: 6 * 4 = 24.
  game.m_square_flags.assign(24, 0);
  game.m_terrain = view.columns;
  game.m_players.resize(2);
  game.m_players[0].m_primary_color = SeatColor{200, 0, 0};
  game.m_players[1].m_primary_color = SeatColor{0, 0, 200};
  // An orbital sighting of player 1 over a ground sighting of player 0.
  game.add_sighting(std::make_unique<GameUnit>(0, BasicId("IN"), LEVEL_GROUND, 0, MapLoc(2, 1), 11, 1, "a", false,
                                               nullptr, 0, 0, false, false, false));
  game.add_sighting(std::make_unique<GameUnit>(0, BasicId("SA"), LEVEL_ORBITAL, 1, MapLoc(2, 1), 12, 1, "b", false,
                                               nullptr, 0, 0, false, false, false));
  game.add_sighting(std::make_unique<GameUnit>(0, BasicId("IN"), LEVEL_GROUND, 0, MapLoc(3, 2), 13, 1, "c", false,
                                               nullptr, 0, 0, false, false, false));

  MapViewInfo info;
  view.describe_map(info);
  // Must follow describe_map, which overwrites info.game with the view's own null pointer.
  info.game = &game;
  plat::Hgdi plain = build_mini_map_bitmap(info, false);
  plat::Hgdi units = build_mini_map_bitmap(info, true);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plat::bitmap_size(plain).cx, 6);
  EXPECT_EQ(plat::bitmap_size(plain).cy, 4);
  EXPECT_EQ(plat::bitmap_pixel(plain, 2, 1), rgb(10, 200, 10));
  // Both players have a unit on this square, and the orbital one, of player 1, gives the colour.
  EXPECT_EQ(plat::bitmap_pixel(units, 2, 1), rgb(0, 0, 200));
  EXPECT_EQ(plat::bitmap_pixel(units, 3, 2), rgb(200, 0, 0));
  // A square without a sighting keeps its terrain colour even with units shown.
  EXPECT_EQ(plat::bitmap_pixel(units, 0, 0), rgb(0, 0, 150));
  // Bitmaps from build_mini_map_bitmap are deleted by the caller; the one from mini_map_bitmap()
  // below is only looked at.
  plat::delete_object(plain);
  plat::delete_object(units);
  // Without a game model (the editor) Show Units changes nothing.
  info.game = nullptr;
  plat::Hgdi editor = build_mini_map_bitmap(info, true);
  EXPECT_EQ(plat::bitmap_pixel(editor, 2, 1), rgb(10, 200, 10));
  plat::delete_object(editor);

  // The menu command flips the flag, its check mark and the bitmap.
  view.game = &game;
  open_mini_map();
  plat::Hwnd w = mini_map_window();
  ASSERT_NE(w, nullptr);
  // The flag's starting value is read, not assumed, so the checks hold whichever way the command
  // flips it.
  const bool before = mini_map_show_units();
  plat::send_message(w, plat::WM_COMMAND, IDM_MINI_MAP_UNITS, 0);
  EXPECT_NE(mini_map_show_units(), before);
  EXPECT_EQ(plat::bitmap_pixel(mini_map_bitmap(), 2, 1), mini_map_show_units() ? rgb(0, 0, 200) : rgb(10, 200, 10));
  EXPECT_EQ((plat::menu_item_state(plat::window_menu(w), IDM_MINI_MAP_UNITS) & plat::MF_CHECKED) != 0,
            mini_map_show_units());
  // Ends with the flag off, whatever it was at the start.
  if (mini_map_show_units()) plat::send_message(w, plat::WM_COMMAND, IDM_MINI_MAP_UNITS, 0);
}

}  // namespace
