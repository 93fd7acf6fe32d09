// The Strategic Map opened from the viewer's menu while two computer players
// face off: it follows every square update of the perspective shown, and its
// window shows its picture.
#include "tests/viewer/face_off_fixture.h"

#include "Source/game_event.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "shell/mini_map.h"

namespace {

using namespace vtest;

TEST_F(FaceOffTest, TheOpenStrategicMapFollowsTheSquaresTheShownPlayerSees) {
  configure();
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->status_bar(); }, 5000));
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 1 && !viewer->await_snapshot(); }, 120000));
  command(*viewer, 2942);  // View Strategic Map
  ASSERT_NE(mini_map_window(), nullptr);

  // After each square update the shown player takes, the picture is the map as
  // that player knows it.
  int updates = 0, stale = 0, known_first = -1, known_last = -1;
  auto known = [&] {
    int n = 0;
    for (int32_t x = 0; x < viewer->m_width; ++x)
      for (int32_t y = 0; y < viewer->m_height; ++y) n += viewer->is_known_square(MapLoc(x, y));
    return n;
  };
  viewer->after_event = [&](const GameEvent& e) {
    if (e.m_event_type != EVENT_LOCATION_UPDATE || viewer->use_world_view() ||
        e.m_player != viewer->m_player_position || !mini_map_bitmap())
      return;
    MapViewInfo info;
    viewer->describe_map(info);
    plat::Hgdi fresh = build_mini_map_bitmap(info, mini_map_show_units());
    bool same = fresh != nullptr;
    for (int x = 0; x < info.width && same; ++x)
      for (int y = 0; y < info.height && same; ++y)
        same = plat::bitmap_pixel(mini_map_bitmap(), x, y) == plat::bitmap_pixel(fresh, x, y);
    if (fresh) plat::delete_object(fresh);
    ++updates;
    stale += !same;
    known_last = known();
    if (known_first < 0) known_first = known_last;
  };
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 6; }, 180000)) << viewer->m_turn;
  command(*viewer, CMD_VIEWER_PAUSE);
  viewer->after_event = nullptr;
  EXPECT_GT(updates, 0);
  EXPECT_EQ(stale, 0) << "of " << updates << " square updates";
  EXPECT_GT(known_last, known_first) << "the players explored nothing";

  // The window shows its picture, each square in its pixel's colour.
  plat::Hwnd mini = mini_map_window();
  plat::Hgdi picture = mini_map_bitmap();
  ASSERT_NE(picture, nullptr);
  plat::invalidate(mini, nullptr, false);
  plat::update_window(mini);
  plat::pump_pending();
  const plat::Size size = plat::bitmap_size(picture);
  const plat::Rect r = plat::client_rect(mini);
  int wrong = 0;
  for (int x = 0; x < size.cx; ++x)
    for (int y = 0; y < size.cy; ++y) {
      const int px = (2 * x + 1) * r.width() / (2 * size.cx), py = (2 * y + 1) * r.height() / (2 * size.cy);
      wrong += plat::window_pixel(mini, px, py) != plat::bitmap_pixel(picture, x, y);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(plat::save_window_png(mini, screenshot("viewer_strategic_map_face_off.png")));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_strategic_map_main.png")));
  close_mini_map();
}

}  // namespace
