// The viewer's information window pair driven as a person does: the strip's
// tabs, Hide, Detach and Attach, resizing and closing the floating twin, and
// the Hide hot key; and the order list's rows in their colours.
#include "Source/unit_order.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "shell/unit_order_draw.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;

class ViewerInfoPair : public ViewerFixture {
 protected:
  TestViewer& opened() {
    TestViewer& v = make_viewer();
    UnitList units = list_of(unit(10, "IN", MapLoc(3, 3), 0));
    units.front()->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
    units.front()->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SLEEP));
    units.front()->m_cur_order = 1;
    v.dispatch_event(*snapshot(0, 5, std::move(units)));
    v.on_screen_switched();
    plat::pump_pending();
    return v;
  }
  static plat::Point centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static void click_tab(plat::Hwnd twin, int tab) {
    plat::Hwnd tabs = plat::dialog_item(twin, 1234);
    plat::simulate_click(tabs, centre(plat::tab_item_rect(tabs, tab)));
    plat::pump_pending();
  }
  static void click(plat::Hwnd twin, int id) {
    plat::simulate_click(plat::dialog_item(twin, id));
    plat::pump_pending();
  }
};

TEST_F(ViewerInfoPair, HideDetachAttachAndClosingTheFloatingTwinDecideWhatTheStripOpens) {
  TestViewer& v = opened();
  ASSERT_NE(v.info_floating(), nullptr);
  click_tab(v.info_docked(), 0);
  EXPECT_TRUE(v.info_expanded());
  EXPECT_EQ(g_map_bands.right_panel_width, 300);

  // Hide in the docked twin: the next click on the strip opens it again.
  click(v.info_docked(), 1226);
  EXPECT_FALSE(v.info_expanded());
  EXPECT_TRUE(v.info_expand_on_restore());
  click_tab(v.info_docked(), 0);
  EXPECT_TRUE(v.info_expanded());
  EXPECT_TRUE(v.info_docked_mode());
  EXPECT_EQ(g_map_bands.right_panel_width, 300);

  // Detached, the floating twin shows; made wider, its controls widen with it.
  click(v.info_docked(), 1227);
  EXPECT_FALSE(v.info_docked_mode());
  EXPECT_TRUE(plat::is_visible(v.info_floating()));
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);
  const plat::Rect before = plat::window_rect(v.info_floating());
  const int list_before = plat::window_rect(plat::dialog_item(v.info_floating(), 1234)).width();
  plat::move_window(v.info_floating(), before.left, before.top, before.width() + 120, before.height());
  plat::pump_pending();
  EXPECT_GT(plat::window_rect(plat::dialog_item(v.info_floating(), 1234)).width(), list_before);
  const int wider = v.info_width();
  EXPECT_GT(wider, 300);
  EXPECT_TRUE(plat::save_window_png(v.info_floating(), screenshot("viewer_info_floating_wide.png")));

  // Closed, it leaves the collapsed strip, and the strip opens the floating twin again.
  plat::send_message(v.info_floating(), plat::WM_CLOSE, 0, 0);
  plat::pump_pending();
  EXPECT_FALSE(plat::is_visible(v.info_floating()));
  EXPECT_FALSE(v.info_expanded());
  EXPECT_FALSE(v.info_expand_on_restore());
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);
  click_tab(v.info_docked(), 0);
  EXPECT_TRUE(plat::is_visible(v.info_floating()));
  EXPECT_FALSE(v.info_docked_mode());
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);

  // Attached, the docked twin takes the width the floating one was given.
  click(v.info_floating(), 1227);
  EXPECT_TRUE(v.info_docked_mode());
  EXPECT_FALSE(plat::is_visible(v.info_floating()));
  EXPECT_EQ(g_map_bands.right_panel_width, wider);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_info_docked_wide.png")));
}

TEST_F(ViewerInfoPair, TheHideKeyFoldsThePair) {
  TestViewer& v = opened();
  click_tab(v.info_docked(), 0);
  ASSERT_TRUE(v.info_expanded());
  const std::size_t before = v.bindings().size();
  v.add_hot_key("TAB_HIDE", "F19", nullptr);
  ASSERT_EQ(v.bindings().size(), before + 1);
  const KeyBinding key = v.bindings().back();
  EXPECT_EQ(key.command, 1226);
  v.clear_key_latch();
  EXPECT_TRUE(v.handle_key(static_cast<unsigned>(key.virtual_key), 0));
  EXPECT_FALSE(v.info_expanded());
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);
}

TEST_F(ViewerInfoPair, TheOrderListMarksTheCurrentOrder) {
  TestViewer& v = opened();
  v.activate_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  click_tab(v.info_docked(), 7);
  ASSERT_EQ(v.info_tab(), 7);
  plat::Hwnd list = plat::dialog_item(v.info_docked(), 1295);
  ASSERT_EQ(plat::list_box_count(list), 2);
  EXPECT_EQ(plat::list_box_cur_sel(list), 1);
  EXPECT_TRUE(plat::save_window_png(v.info_docked(), screenshot("viewer_info_orders_tab.png")));
  // The current order, selected, is yellow on olive; the other order black on white.
  // The row colours: current or not, selected or not.
  struct Case {
    bool current;
    unsigned state;
    plat::ColorRef back;
  };
  for (const Case c : {Case{true, plat::ODS_SELECTED, plat::rgb(128, 128, 0)}, Case{true, 0, plat::rgb(255, 255, 255)},
                       Case{false, plat::ODS_SELECTED, plat::rgb(128, 128, 0)}, Case{false, 0, plat::rgb(255, 255, 255)}}) {
    plat::Hdc dc = plat::create_compatible_dc();
    plat::Hgdi bitmap = plat::create_bitmap(120, 20);
    plat::Hgdi old = plat::select_object(dc, bitmap);
    plat::DrawItemStruct item;
    item.hdc = dc;
    item.item_id = 0;
    item.item_state = c.state;
    item.rc_item = plat::Rect{0, 0, 120, 20};
    draw_order_row(item, "WWWWWWWWWW", c.current);
    EXPECT_EQ(plat::get_pixel(dc, 118, 1), c.back);
    // Some of the text is drawn in the row's text colour.
    const plat::ColorRef text = c.current ? (c.state ? plat::rgb(255, 255, 0) : plat::rgb(255, 0, 0))
                                          : (c.state ? plat::rgb(255, 255, 255) : plat::rgb(0, 0, 0));
    bool found = false;
    for (int x = 0; x < 100 && !found; ++x)
      for (int y = 0; y < 20 && !found; ++y) found = plat::get_pixel(dc, x, y) == text;
    EXPECT_TRUE(found) << c.current << " " << c.state;
    plat::select_object(dc, old);
    plat::delete_object(bitmap);
    plat::delete_dc(dc);
  }
}

}  // namespace
