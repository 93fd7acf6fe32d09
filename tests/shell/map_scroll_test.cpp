// Scrolling, centring, the wheel, the scroll bars, the status bar with its
// history, the cursor and the sighting-age dialog of the map view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "platform/core/files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "shell/map_draw.h"
#include "shell/map_scroll.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/small_game.h"
#include "tests/support/client_size.h"

namespace {

using plat::Hdc;
using plat::Rect;

// A map screen whose squares are plain colours.
class ScrollView : public MapView {
 public:
  // Each entry of m_pointers points at the one zeroed m_column, so terrain[x][y] reads 0 for any
  // square of the map. m_column has to be assigned first: assign may move its buffer, and pointers
  // taken earlier would then dangle.
  void set_map(int width, int height, bool h_wrap, bool v_wrap, int square_size) {
    m_width = width;
    m_height = height;
    m_h_wrap = h_wrap;
    m_v_wrap = v_wrap;
    m_square_size = square_size;
    m_column.assign(static_cast<size_t>(height), 0);
    m_pointers.assign(static_cast<size_t>(width), m_column.data());
  }
  // Counts the call, then places the status bar before the scroll bars are worked out and the map
  // is drawn, so the drawing uses the bands as they stand after both.
  void on_resize() override {
    ++resizes;
    layout_status_bar();
    update_scroll_bars();
    redraw_map();
  }
  // Reports the band sizes straight from the shared g_map_bands, so a change made through the two
  // margin setters shows in the next MapViewInfo. A width of 0 gives a null terrain pointer.
  void describe_map(MapViewInfo& info) override {
    info.terrain = m_pointers.empty() ? nullptr : m_pointers.data();
    info.width = m_width;
    info.height = m_height;
    info.h_wrap = m_h_wrap;
    info.v_wrap = m_v_wrap;
    info.square_size = m_square_size;
    info.base_square_size = m_base_square_size;
    info.scroll_x = m_scroll_x;
    info.scroll_y = m_scroll_y;
    info.bottom_band_height = g_map_bands.bottom_band_height;
    info.status_bar_height = g_map_bands.status_bar_height;
    info.vscroll_width = g_map_bands.vscroll_width;
    info.hscroll_height = g_map_bands.hscroll_height;
    info.right_panel_width = g_map_bands.right_panel_width;
  }
  // The two setters write the same global bands that describe_map reads. The values outlive the
  // view, so a later view starts with them unless they are reset.
  void set_bottom_margin(int h) override { g_map_bands.hscroll_height = h; }
  void set_left_margin(int w) override { g_map_bands.vscroll_width = w; }
  // First offers the area to copy_area_to_screen; when that returns true there is nothing to paint
  // and draws stays as it was. Otherwise map_area_metrics fills in the pixel origin, the square
  // counts and the limits aw and ah for the loops.
  void draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info, Rect& dirty) override {
    if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
    ++draws;
    int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
    map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
    const int s = info.square_size;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) {
        const int px = x + c * s, py = y + r * s;
        // Leaves out squares that start at or past the limits; one that starts inside but sticks
        // out is still filled whole.
        if (px >= aw || py >= ah) continue;
        // The modulo carries an area across the map's edge: from column 48 of a 50 wide map, c = 3
        // gives column 1.
        const int col = (from.x + c) % info.width, row = (from.y + r) % info.height;
        // The colour depends on the map square, not on its place on the screen, so scrolling moves
        // the pattern along. Column 3, row 2 gives rgb(49, 96, 60), because 3 + 2 is odd.
        plat::Hgdi brush = plat::create_solid_brush(plat::rgb(40 + col * 3, 90 + row * 3, (col + row) % 2 ? 60 : 140));
        plat::fill_rect(memory_dc, {px, py, px + s, py + s}, brush);
        plat::delete_object(brush);
      }
  }
  // Records each text offered, a null one as "", and returns the answer the test has set. In the
  // tests below 1 holds the text back from the bar and the history, while 2 lets it be shown.
  int defer_status_message(const char* text, bool log) override {
    deferred.push_back(text ? text : "");
    return defer_answer;
  }
  void set_pending_move(bool on) { m_pending_move = on; }

  int resizes = 0;
  int draws = 0;
  int defer_answer = 2;
  std::vector<std::string> deferred;

 private:
  int m_width = 0, m_height = 0;
  bool m_h_wrap = false, m_v_wrap = false;
  std::vector<uint16_t> m_column;
  std::vector<const uint16_t*> m_pointers;
};

// Gives each test a 640 x 480 client area, freshly loaded properties and known values for the
// globals that the map views share.
class MapScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
    register_map_view_dialog_templates();
    plat::show_window(m_window.window(), plat::SW_SHOW);
    testsupport::move_client_area(m_window.window(), 0, 0, 640, 480);
    // Handles the messages from showing and resizing the window now, before the bands get their
    // starting values.
    plat::pump_pending();
    g_map_bands = MapBands{};
    // Leaves 480 - 24 = 456 pixels of height for the map, the figure behind the row counts in the
    // tests.
    g_map_bands.status_bar_height = 24;
    g_status_history.clear();
    g_status_history_cursor = kHistoryNewest;
  }
  void TearDown() override {
    g_map_bands = MapBands{};
    reset_property_store();
  }

  // Declared before the window, so it is built first and destroyed last: the temporary install is
  // there for as long as the window is.
  testsupport::TempInstall m_install;  // its settings file takes what "Save" writes
  shelltest::MainWindow m_window{new shelltest::RecordingScreen};
};

std::string status_text(const MapView& view) { return plat::dialog_item_text(view.status_bar(), IDC_STATUS_TEXT); }

// The 61st message takes the history over its limit, and what remains is 61 - 12 + 1 = 50 up to
// 61. The view's own text follows a cursor that stops at both ends of that range.
TEST_F(MapScrollTest, HistoryOf61TrimsToTheNewest12AndStepsWithinIt) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  view.create_status_bar();
  ASSERT_NE(view.status_bar(), nullptr);
  view.step_status_history(true);  // empty: nothing happens
  EXPECT_EQ(status_text(view), "");
  for (int i = 1; i <= 60; ++i) view.show_status(("message " + std::to_string(i)).c_str(), false);
  EXPECT_EQ(g_status_history.size(), 60u);
  view.show_status("message 61", false);
  ASSERT_EQ(g_status_history.size(), 12u);
  EXPECT_EQ(g_status_history.front(), "message 50");
  EXPECT_EQ(g_status_history.back(), "message 61");
  EXPECT_EQ(status_text(view), "message 61");
  view.step_status_history(true);
  EXPECT_EQ(status_text(view), "message 60");
  view.step_status_history(false);
  view.step_status_history(false);  // past the newest: stays on it
  EXPECT_EQ(status_text(view), "message 61");
  // Eleven steps go from message 61 back to message 50; the other nine have to stay on the oldest
  // entry.
  for (int i = 0; i < 20; ++i) view.step_status_history(true);
  EXPECT_EQ(status_text(view), "message 50");
  // Stepping shows without adding.
  EXPECT_EQ(g_status_history.size(), 12u);
}

TEST_F(MapScrollTest, ShowStatusLeavesADeferredTextToTheOwner) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  view.create_status_bar();
  view.defer_answer = 1;
  view.show_status("kept for later", true);
  EXPECT_EQ(view.deferred.back(), "kept for later");
  EXPECT_TRUE(g_status_history.empty());
  EXPECT_EQ(status_text(view), "");
  view.defer_answer = 2;
  view.show_status("now", false);
  EXPECT_EQ(status_text(view), "now");
  // Destroying the bar clears the history of every view.
  plat::destroy_window(view.status_bar());
  EXPECT_TRUE(g_status_history.empty());
  EXPECT_EQ(view.status_bar(), nullptr);
}

TEST_F(MapScrollTest, PaneToolTipsAskTheProgramWideCallbacks) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  view.create_status_bar();
  // Sends the tool tip request to the pane itself. send_message returns only after the message is
  // handled, so info.text can be read at once, and it is copied into a string before info goes out
  // of scope.
  auto ask = [&](int pane) {
    plat::NotifyDispInfo info;
    info.hdr.code = plat::TTN_GETDISPINFO;
    plat::send_message(plat::dialog_item(view.status_bar(), pane), plat::WM_NOTIFY, 0,
                       reinterpret_cast<plat::LParam>(&info));
    return std::string(info.text);
  };
  EXPECT_EQ(ask(IDC_TURN_PANE), "");  // no callback set
  g_turn_pane_tip = [] { return "Turn 12"; };
  g_picture_pane_tip = [] { return "Tank"; };
  EXPECT_EQ(ask(IDC_TURN_PANE), "Turn 12");
  EXPECT_EQ(ask(IDC_PICTURE_PANE), "Tank");
  // The callbacks are global and SetUp does not touch them, so they are cleared here to keep them
  // from answering in a later test.
  g_turn_pane_tip = nullptr;
  g_picture_pane_tip = nullptr;
}

TEST_F(MapScrollTest, CentringFollowsTheVisibleSquaresAndTheWrap) {
  struct Case {
    int width;
    bool wrap;
    int square_size;
    int column;
    int expected;
  };
  struct Centre {
    int width;
    bool wrap;
    int size;
    int column;
    int expected;
  };
  // With 64 pixel squares 640 / 64 = 10 columns show, so centring takes 5 off the column: 3 - 5 =
  // -2, which becomes 48 on a wrapping map of 50 and 0 on a flat one. The 8 wide map fills only
  // 512 pixels, so half its own width is used: 3 - 4 = -1, giving 7 or 0.
  for (Centre c : {Centre{50, true, 64, 3, 48},     // 10 visible columns
                   Centre{50, false, 64, 3, 0},     // not wrapping: clamped at 0
                   Centre{50, false, 64, 30, 25},   // no upper clamp here
                   Centre{8, true, 64, 3, 3 - 4 + 8},  // the whole map visible: by half its width
                   Centre{8, false, 64, 3, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.wrap ? " wrap " : " ") + std::to_string(c.column));
    ScrollView view;
    view.set_map(c.width, 10, c.wrap, false, c.size);
    view.center_on(MapLoc(c.column, 5));
    EXPECT_EQ(view.scroll_x(), c.expected);
    // set_map does not call on_resize, so a count of at least 1 shows that center_on went through
    // it.
    EXPECT_GE(view.resizes, 1);
  }
}

TEST_F(MapScrollTest, ScrollBarsAppearAsTheMapNeedsThem) {
  struct Case {
    int width, height;
    bool h, v;
  };
  // Area without bars: 640 x 456; each bar takes 20.
  for (Case c : {Case{20, 14, false, false},   // 640 x 448: fits only without bars -> none
                 Case{40, 40, true, true},     // too large both ways
                 Case{20, 30, true, true},     // fits across until the vertical band takes 20 of it
                 Case{10, 30, false, true}}) {  // narrow: only the vertical bar
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The bands are global and still hold what the previous case left. Starting from 20 instead of
    // 0 would shrink the area before the bars are worked out.
    g_map_bands.hscroll_height = g_map_bands.vscroll_width = 0;
    ScrollView view;
    view.set_map(c.width, c.height, false, false, 32);
    view.create_scroll_bars();
    view.update_scroll_bars();
    EXPECT_EQ(plat::is_visible(view.hscroll_dialog()), c.h);
    EXPECT_EQ(plat::is_visible(view.vscroll_dialog()), c.v);
    // The corner piece fills the place where the two bars meet, so it shows only when both do.
    EXPECT_EQ(plat::is_visible(view.corner_dialog()), c.h && c.v);
    EXPECT_EQ(g_map_bands.hscroll_height, c.h ? kScrollBand : 0);
    EXPECT_EQ(g_map_bands.vscroll_width, c.v ? kScrollBand : 0);
  }
}

TEST_F(MapScrollTest, ScrollCommandsMoveOnlyVisibleBarsAndWrapOrClamp) {
  ScrollView view;
  // The map is 50 * 32 = 1600 pixels wide but 320 high, which still fits in 456 - 20 = 436 under
  // the horizontal bar. That leaves one bar hidden for the checks on vertical commands.
  view.set_map(50, 10, true, false, 32);  // wide and wrapping; 10 rows fit
  view.create_scroll_bars();
  view.update_scroll_bars();
  ASSERT_TRUE(plat::is_visible(view.hscroll_dialog()));
  ASSERT_FALSE(plat::is_visible(view.vscroll_dialog()));
  view.scroll_command(SB_LINE_LEFT);  // wraps to the last column
  EXPECT_EQ(view.scroll_x(), 49);
  EXPECT_EQ(plat::scroll_pos(plat::dialog_item(view.hscroll_dialog(), IDC_SCROLL_BAR)), 49);
  // A diagonal command is handled for each axis on its own: the column goes from 49 to 50 and
  // wraps to 0, while the row stays because its bar is hidden.
  view.scroll_command(SB_LINE_RDOWN);  // the vertical part goes nowhere
  EXPECT_EQ(view.scroll_x(), 0);
  EXPECT_EQ(view.scroll_y(), 0);
  view.scroll_command(SB_PAGE_RIGHT);  // 640 / 32 columns
  EXPECT_EQ(view.scroll_x(), 20);
  view.scroll_command(SB_PAGE_DOWN);
  EXPECT_EQ(view.scroll_y(), 0);
  view.scroll_command(4242);  // not a scroll command
  EXPECT_EQ(view.scroll_x(), 20);

  ScrollView flat;
  flat.set_map(30, 40, false, false, 32);
  flat.create_scroll_bars();
  flat.update_scroll_bars();
  flat.scroll_command(SB_PAGE_RIGHT);
  // The first page from column 0 already passes the limit of 11, so this one checks that the
  // position stays there.
  flat.scroll_command(SB_PAGE_RIGHT);
  // Clamped so that the last column ends the view: 30 - 620 / 32.
  EXPECT_EQ(flat.scroll_x(), 30 - 19);
  flat.scroll_command(SB_LINE_UP);
  EXPECT_EQ(flat.scroll_y(), 0);
  // The false picks the vertical bar, and the thumb position is taken as the row itself, not as a
  // distance.
  flat.on_scroll(false, plat::SB_THUMBTRACK, 7);
  EXPECT_EQ(flat.scroll_y(), 7);
  // The end of a drag arrives with position 0, which must not be taken as a row, or letting go of
  // the thumb would jump to the top.
  flat.on_scroll(false, plat::SB_ENDSCROLL, 0);
  EXPECT_EQ(flat.scroll_y(), 7);
}

TEST_F(MapScrollTest, WheelScrollsAlongItsAxis) {
  ScrollView view;
  view.set_map(50, 30, true, false, 32);  // 20 columns and 15 rows (rounded up) visible
  view.create_status_bar();
  view.wheel_scroll(-3);  // toward larger rows
  EXPECT_EQ(view.scroll_y(), 3);
  // 456 / 32 is 14 whole rows and part of a 15th. The limit of 16 puts rows 16 to 29 in the 14
  // whole rows, so the last row can be seen in full.
  view.wheel_scroll(-100);  // clamped at 30 - 15 + 1
  EXPECT_EQ(view.scroll_y(), 16);
  view.wheel_scroll(100);
  EXPECT_EQ(view.scroll_y(), 0);
  view.toggle_wheel_axis();
  EXPECT_FALSE(view.wheel_vertical());
  EXPECT_EQ(status_text(view), kWheelHorizontalText);
  // On the horizontal axis a positive turn moves toward smaller columns: 0 - 2 = -2, plus 50 gives
  // 48. The turn back reaches 50, which is column 0 again.
  view.wheel_scroll(2);  // wraps below column 0
  EXPECT_EQ(view.scroll_x(), 48);
  view.wheel_scroll(-2);
  EXPECT_EQ(view.scroll_x(), 0);
  view.toggle_wheel_axis();
  EXPECT_EQ(status_text(view), kWheelVerticalText);
}

TEST_F(MapScrollTest, SquareWellInViewAndBringIntoView) {
  ScrollView view;
  view.set_map(50, 30, true, false, 32);  // 20 x 14 whole squares
  // With column 45 at the left edge, the index of a square in the view is its column less 45, plus
  // 50 if negative: column 5 gives 10 and column 20 gives 25, beyond the 20 shown.
  view.set_scroll_origin(45, 0);
  EXPECT_TRUE(view.square_well_in_view(MapLoc(5, 5), 2));    // column index 10
  EXPECT_FALSE(view.square_well_in_view(MapLoc(46, 5), 2));  // index 1: inside the margin
  EXPECT_FALSE(view.square_well_in_view(MapLoc(20, 5), 0));  // not shown
  // Row 13 is the last of the 14 whole rows, so it lies inside the margin of 2 although it is
  // visible.
  EXPECT_FALSE(view.square_well_in_view(MapLoc(5, 13), 2));
  // This square is already well in view, so the origin has to stay put. The next call names one
  // outside the view, and that one is centred.
  view.bring_into_view(MapLoc(5, 5), 2);
  EXPECT_EQ(view.scroll_x(), 45);
  view.bring_into_view(MapLoc(30, 20), 2);
  EXPECT_EQ(view.scroll_x(), 20);  // 30 - 20 / 2
  EXPECT_EQ(view.scroll_y(), 20 - 7);  // 20 - 15 / 2
}

TEST_F(MapScrollTest, CursorBlinkAndMove) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  view.load_cursor_image();
  view.load_active_cursor_image();
  view.redraw_map();
  view.start_cursor_blink();
  EXPECT_TRUE(view.cursor_phase());
  view.toggle_cursor();
  EXPECT_FALSE(view.cursor_phase());
  // Turns the cursor on again, so that the hiding done by the move below can be told from a phase
  // that was already off.
  view.toggle_cursor();
  view.set_cursor_square(MapLoc(3, 4));
  EXPECT_EQ(view.cursor_square(), MapLoc(3, 4));
  EXPECT_FALSE(view.cursor_phase());  // hidden until the next tick
  view.toggle_cursor();
  view.set_cursor_square(MapLoc(3, 4));  // the same square: nothing changes
  EXPECT_TRUE(view.cursor_phase());
  view.stop_cursor_blink();
  EXPECT_FALSE(view.cursor_phase());
}

TEST_F(MapScrollTest, CursorFrameColourFollowsTheUnitAndTheTurn) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  MapViewInfo info;
  view.describe_map(info);
  view.set_cursor_square(MapLoc(2, 2));
  GameUnit unit(1, BasicId(), LEVEL_GROUND, 0, 1, false, false, 1, 0, NO_UNIT_ID, {}, MapLoc(2, 2), false, false, 100,
                0, "", 0, 0, 3, false, false);
  struct Case {
    int moves, active, own;
    bool pending;
    PropertyId colour;
  };
  // The first two cases differ only in the pending move. Without moves left, or with another
  // player active, the frame takes the inactive colour; an own value of 1 makes the unit an
  // enemy's.
  for (Case c : {Case{1, 0, 0, true, PROP_PENDING_MV_UNIT_COLOR}, Case{1, 0, 0, false, PROP_ACTIVE_MV_UNIT_COLOR},
                 Case{0, 0, 0, false, PROP_INACTIVE_UNIT_COLOR}, Case{1, 1, 0, false, PROP_INACTIVE_UNIT_COLOR},
                 Case{1, 0, 1, false, PROP_ENEMY_UNIT_COLOR}}) {
    SCOPED_TRACE(c.colour);
    unit.m_moves = c.moves;
    view.set_pending_move(c.pending);
    plat::Hgdi target = plat::create_bitmap(100, 100);
    plat::Hdc dc = plat::create_compatible_dc();
    plat::Hgdi old = plat::select_object(dc, target);
    view.draw_cursor(dc, info, &unit, c.active, c.own, 0, 0);
    // Puts the old bitmap back before the context is deleted, so target is free to be read and
    // then deleted.
    plat::select_object(dc, old);
    plat::delete_dc(dc);
    // Square (2, 2) starts at pixel 2 * 32 = 64 both ways. The point read is on its left edge, 16
    // pixels down, which is the middle of that side of the frame.
    EXPECT_EQ(plat::bitmap_pixel(target, 64, 64 + 16), get_color_property(c.colour));
    plat::delete_object(target);
  }
}

TEST_F(MapScrollTest, SightingAgeDialogUsesAndSavesTheEditValue) {
  ScrollView view;
  view.set_map(20, 20, false, false, 32);
  view.set_sight_hide_age(20);
  struct Case {
    const char* text;
    int button;
    int expected;
  };
  // The cases share one view and depend on their order: "abc" reads as 0, and the cancelled "99"
  // then has to leave that 0 in place.
  for (Case c : {Case{"15", IDC_SIGHT_AGE_USE, 15}, Case{"abc", IDC_SIGHT_AGE_USE, 0},
                 Case{"99", IDC_SIGHT_AGE_CANCEL, 0}, Case{"33", IDC_SIGHT_AGE_SAVE, 33}}) {
    SCOPED_TRACE(c.text);
    view.open_sighting_age_dialog();
    // The handle is kept in d because the view's own is null once a button has closed the dialog,
    // and is_window below still needs it.
    plat::Hwnd d = view.sighting_age_dialog();
    ASSERT_NE(d, nullptr);
    plat::set_dialog_item_text(d, IDC_SIGHT_AGE_EDIT, c.text);
    plat::send_message(d, plat::WM_COMMAND, plat::make_wparam(c.button, plat::BN_CLICKED), 0);
    EXPECT_EQ(view.sight_hide_age(), c.expected);
    EXPECT_EQ(view.sighting_age_dialog(), nullptr);
    EXPECT_FALSE(plat::is_window(d));
  }
  EXPECT_EQ(get_int_property(PROP_SIGHT_HIDE_AGE), 33);
  // Checks that Save reached the settings file of the temporary install, not just the property in
  // memory.
  EXPECT_NE(testsupport::read_file(m_install.mine("Data/Properties.ini")).find("=33"), std::string::npos);
}

TEST_F(MapScrollTest, MapScreenWithStatusBarAndScrollBarsLooksRight) {
  ScrollView view;
  view.set_map(40, 30, true, false, 32);
  view.create_status_bar();
  view.create_scroll_bars();
  // Lays out the bars and sets both bands first, as the map of 1280 x 960 pixels is too large both
  // ways.
  view.on_resize();
  view.show_status("Status line of the map view", false);
  view.load_cursor_image();
  view.center_on(MapLoc(5, 5));
  // Lets waiting messages, painting among them, be handled before the window is saved as a
  // picture.
  plat::pump_pending();
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(plat::make_directories(folder));
  EXPECT_TRUE(plat::save_window_png(g_main_window, plat::join_path(folder, "map_view_window.png")));
  // The map starts below the status bar; the bars take the bottom and right bands.
  EXPECT_EQ(g_map_bands.hscroll_height, kScrollBand);
  EXPECT_EQ(g_map_bands.vscroll_width, kScrollBand);
  // Half of the 20 columns is 10, so 5 - 10 = -5, and the wrap of 40 makes it 35.
  EXPECT_EQ(view.scroll_x(), 5 - 10 + 40);  // 620 / 32 rounded up = 20 columns
}

}  // namespace
