// The information window's tab strip in the viewer: each tab shows its picture
// for its state (disabled, enabled, current) in both twins.
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/support/tab_pictures.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

class ViewerTabStrip : public ViewerFixture {};

TEST_F(ViewerTabStrip, EachTabWearsItsDisabledEnabledOrCurrentPicture) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5, list_of(unit(10, "IN", MapLoc(3, 3), 0))));
  v.on_screen_switched();
  ASSERT_NE(v.info_docked(), nullptr);
  auto expect_pictures = [&](const char* when) {
    for (Hwnd twin : {v.info_docked(), v.info_floating()})
      for (int n = 0; n < 9; ++n) {
        const int picture = n == v.info_tab() ? n + 18 : v.info_tab_enabled(n) ? n + 9 : n;
        EXPECT_EQ(tab_item_image(dialog_item(twin, 1234), n), picture) << when << ", tab " << n;
      }
  };
  Hwnd strip = dialog_item(v.info_docked(), 1234);
  auto click_tab = [&](int tab) {
    const Rect r = tab_item_rect(strip, tab);
    simulate_click(strip, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    pump_pending();
  };

  v.activate_square(MapLoc(6, 6));  // an empty square: the Orders tab is disabled
  ASSERT_FALSE(v.info_tab_enabled(7));
  expect_pictures("empty square");
  const std::vector<ColorRef> disabled = tabpictures::drawn_tab(strip, 7);

  v.activate_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  ASSERT_TRUE(v.info_tab_enabled(7));
  click_tab(7);
  ASSERT_EQ(v.info_tab(), 7);
  expect_pictures("orders chosen");
  const std::vector<ColorRef> current = tabpictures::drawn_tab(strip, 7);
  EXPECT_TRUE(save_window_png(g_main_window, screenshot("viewer_info_tab_strip_orders_current.png")));

  click_tab(3);
  ASSERT_EQ(v.info_tab(), 3);
  expect_pictures("unit info chosen");
  const std::vector<ColorRef> enabled = tabpictures::drawn_tab(strip, 7);
  EXPECT_NE(disabled, enabled);
  EXPECT_NE(enabled, current);
  EXPECT_NE(disabled, current);
  // Pictures, not blank tabs: every drawn tab holds more than one colour.
  for (const auto* drawn : {&disabled, &enabled, &current})
    EXPECT_NE(std::count(drawn->begin(), drawn->end(), drawn->front()), static_cast<long>(drawn->size()));

  // A disabled tab clicked keeps the current one and every picture.
  click_tab(5);
  EXPECT_EQ(v.info_tab(), 3);
  expect_pictures("disabled tab clicked");
  click_tab(7);
  EXPECT_EQ(tabpictures::drawn_tab(strip, 7), current);
}

}  // namespace
