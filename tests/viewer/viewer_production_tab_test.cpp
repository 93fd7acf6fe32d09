// The information window's Production tab of an own city: its rows, their
// scrolling, and what a foreign city never shows.
#include <algorithm>

#include "Source/unit_order.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "tests/support/dialog_checks.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

TEST(ViewerTypeRows, TheTypeBeingMadeOpensAsTheThirdRowWhenItLiesPastTheFirstEight) {
  struct Row {
    int made, rows, count, first;
  };
  const Row rows[] = {{10, 8, 20, 8}, {8, 8, 9, 1}, {5, 8, 9, 0}, {-1, 8, 20, 0}, {19, 8, 20, 12}, {3, 5, 5, 0}};
  for (const Row& r : rows) EXPECT_EQ(viewer_first_row(r.made, r.rows, r.count), r.first) << r.made << " of " << r.count;
}

class ViewerProductionTab : public ViewerFixture {};

// A click on a tab of the docked twin's strip.
void click_tab(TestViewer& v, int tab) {
  Hwnd tabs = dialog_item(v.info_docked(), 1234);
  const Rect r = tab_item_rect(tabs, tab);
  simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  pump_pending();
}

TEST_F(ViewerProductionTab, AnOwnCityListsWhatItCanMakeEightRowsAtATime) {
  TestViewer& v = make_viewer();
  create_color_scheme();
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.front()->m_name = "Ashford";
  UnitList seen = list_of(unit(40, "CI", MapLoc(6, 3), 1, true));
  v.dispatch_event(*snapshot(0, 5, std::move(units), std::move(seen)));
  v.on_screen_switched();
  const UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  std::vector<const UnitType*> makes;
  for (const TypeValuePair& p : city->production)
    if (v.is_type_allowed(p.type)) makes.push_back(m_units.find_type(p.type));
  ASSERT_FALSE(makes.empty());
  const int rows = std::min<int>(static_cast<int>(makes.size()), 8);

  v.show_unit_info(v.find_unit(10), 80);
  ASSERT_TRUE(v.info_tab_enabled(5));
  // A click on the Production tab of the strip opens the docked twin on it.
  click_tab(v, 5);
  ASSERT_EQ(v.info_tab(), 5);
  EXPECT_EQ(v.info_text(1253), "Ashford");
  const std::vector<int>& shown = v.info_shown_controls();
  auto has = [&](int id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); };
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(has(1263 + k), k < rows) << k;
    EXPECT_EQ(has(1271 + k), k < rows) << k;
    if (k < rows) {
      EXPECT_EQ(v.info_text(1271 + k), makes[static_cast<std::size_t>(k)]->short_name) << k;
    }
  }
  EXPECT_EQ(has(1260), rows == 8);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_production.png")));

  // The scroll bar moves the rows by one, never past the last eight.
  if (makes.size() > 8) {
    send_message(v.info_docked(), WM_VSCROLL, SB_LINEDOWN,
                 reinterpret_cast<LParam>(dialog_item(v.info_docked(), 1260)));
    EXPECT_EQ(v.info_text(1271), makes[1]->short_name);
    for (int i = 0; i < 40; ++i)
      send_message(v.info_docked(), WM_VSCROLL, SB_LINEDOWN,
                   reinterpret_cast<LParam>(dialog_item(v.info_docked(), 1260)));
    EXPECT_EQ(v.info_text(1271 + 7), makes.back()->short_name);
  }

  // The Unit List tab: the square's units in a tree, each with its picture.
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  click_tab(v, 2);
  ASSERT_EQ(v.info_tab(), 2);
  Hwnd tree = dialog_item(v.info_docked(), 1115);
  ASSERT_NE(tree_root(tree), nullptr);
  EXPECT_EQ(tree_item_data(tree, tree_root(tree)), 10);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_unit_tree.png")));

  // Another player's city shows no production at all.
  v.show_unit_info(&*v.m_sightings.at(40), 80);
  EXPECT_FALSE(v.info_tab_enabled(5));
  EXPECT_NE(v.info_tab(), 5);
}

// The name rows are grey with a raised frame in the pens of the settings: the
// heavy pair around the type being made, the normal pair around the others.
TEST_F(ViewerProductionTab, TheRowsAreGreyAndTheTypeBeingMadeHasTheHeavyFrame) {
  set_color_property(PROP_INFO_TOP_PEN_COLOR, {250, 0, 0});
  set_color_property(PROP_INFO_BOTTOM_PEN_COLOR, {0, 0, 250});
  set_color_property(PROP_SEL_TOP_PEN_COLOR, {0, 250, 0});
  set_color_property(PROP_SEL_BOTTOM_PEN_COLOR, {250, 0, 250});
  const ColorRef normal_top = rgb(250, 0, 0), heavy_top = rgb(0, 250, 0), grey = rgb(188, 188, 188);
  TestViewer& v = make_viewer();
  create_color_scheme();
  const UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  std::vector<BasicId> makes;
  for (const TypeValuePair& p : city->production) makes.push_back(p.type);
  ASSERT_GE(makes.size(), 2u);
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.front()->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, makes[1]));
  units.front()->m_cur_order = 0;
  units.push_back(unit(11, "CI", MapLoc(6, 3), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units), {}));
  v.on_screen_switched();
  // How many pixels down the middle of a control's top edge are c, and whether
  // its middle right is grey.
  struct Look {
    int top = 0;
    int other_top = 0;
    bool grey = false;
  };
  auto look = [&](int id, ColorRef top, ColorRef other) {
    Hwnd c = dialog_item(v.info_docked(), id);
    const Rect box = client_rect(c);
    const std::vector<ColorRef> px = window_pixels(c, box);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * box.width() + x)]; };
    Look l;
    for (int y = 0; y < 6; ++y) {
      l.top += at(box.width() / 2, y) == top;
      l.other_top += at(box.width() / 2, y) == other;
    }
    l.grey = at(box.width() - 8, box.height() / 2) == grey;
    return l;
  };
  struct Case {
    int32_t city;
    const char* picture;
  };
  for (const Case c : {Case{10, "viewer_production_rows_making.png"}, Case{11, "viewer_production_rows_idle.png"}}) {
    SCOPED_TRACE(c.city);
    v.set_cursor_square(v.find_unit(c.city)->m_loc);
    v.show_unit_info(v.find_unit(c.city), 80);
    click_tab(v, 5);
    ASSERT_EQ(v.info_tab(), 5);
    pump_pending();
    EXPECT_TRUE(save_window_png(v.info_docked(), screenshot(c.picture)));
    const int made = c.city == 10 ? 1 : -1;
    // The None row is the one being made when nothing is.
    const Look none = look(1257, made == -1 ? heavy_top : normal_top, made == -1 ? normal_top : heavy_top);
    EXPECT_TRUE(none.grey);
    // A pen is centred on the control's edge: half of it shows.
    EXPECT_EQ(none.top, made == -1 ? 2 : 1);
    EXPECT_EQ(none.other_top, 0);
    const int rows = std::min<int>(static_cast<int>(makes.size()), 8);
    for (int k = 0; k < rows; ++k) {
      SCOPED_TRACE(k);
      const bool heavy = k == made;
      const Look row = look(1271 + k, heavy ? heavy_top : normal_top, heavy ? normal_top : heavy_top);
      EXPECT_TRUE(row.grey);
      EXPECT_EQ(row.top, heavy ? 2 : 1);
      EXPECT_EQ(row.other_top, 0);
    }
  }
}

// The staged game has no constructor: one of the test's own database builds.
TEST_F(ViewerProductionTab, AnOwnConstructorShowsTheConstructionHeaderPictureAndFrames) {
  UnitType* engineer = m_units.find_type(BasicId("EN"));
  ASSERT_NE(engineer, nullptr);
  engineer->is_constructor = true;
  engineer->construction = {TypeValue{BasicId("IN"), 2}, TypeValue{BasicId("AR"), 3}};
  TestViewer& v = make_viewer();
  create_color_scheme();
  v.dispatch_event(*snapshot(0, 5, list_of(unit(10, "EN", MapLoc(3, 3), 0)), {}));
  v.on_screen_switched();
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  ASSERT_TRUE(v.info_tab_enabled(6));
  click_tab(v, 6);
  ASSERT_EQ(v.info_tab(), 6);
  for (int id : {1366, 1367, 1368, 1369, 1370, 1371, 1373, 1375, 1376, 1377})
    EXPECT_TRUE(is_visible(dialog_item(v.info_docked(), id))) << id;
  EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), 1378)));  // two types, two rows
  EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), 1372)));
  for (int id : {1255, 1256, 1258, 1259}) EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), id))) << id;
  // The header picture is drawn over the black of an empty control.
  Hwnd header = dialog_item(v.info_docked(), 1368);
  const Rect box = client_rect(header);
  Hdc dc = get_dc(header);
  bool lit = false;
  for (int x = 1; x < box.width() - 1 && !lit; ++x) lit = get_pixel(dc, x, box.height() / 2) != rgb(0, 0, 0);
  release_dc(header, dc);
  EXPECT_TRUE(lit);
  for (int id : {1366, 1368, 1373, 1375, 1376}) EXPECT_EQ(window_font(dialog_item(v.info_docked(), id)), v.info_list_font()) << id;
  for (const std::string& fault : dialogchecks::layout_faults(v.info_docked())) ADD_FAILURE() << fault;
  for (const std::string& fault : dialogchecks::clipped_texts(v.info_docked())) ADD_FAILURE() << fault;
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_construction_heads.png")));
}

}  // namespace
