// The Unit List tab's trees: the units of the cursor square with what each
// carries. A change of the square's units updates the items where they are, so
// the unit the user picked and the carrier the user opened stay as they were;
// moving the cursor builds the trees afresh.
#include <algorithm>

#include "Source/unit_update_event.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "shell/dialog_toolkit.h"
#include "shell/tree_items.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

class ViewerUnitTree : public ViewerFixture {
 protected:
  static Hwnd tree_of(Hwnd twin) { return dialog_item(twin, 1115); }
  static Htreeitem item_of(Hwnd tree, int32_t id) { return find_tree_item(tree, tree_root(tree), id, true); }
  static int32_t selected(Hwnd tree) {
    Htreeitem s = tree_selection(tree);
    return s ? static_cast<int32_t>(tree_item_data(tree, s)) : -1;
  }
  static Point centre_of(Hwnd tree, Htreeitem item) {
    const Rect r = tree_item_rect(tree, item);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The city's cargo list changes, as the engine reports it.
  static std::unique_ptr<UnitUpdateEvent> cargo_of(int32_t id, std::vector<int32_t> cargo) {
    auto e = std::make_unique<UnitUpdateEvent>(0, id);
    e->mark(UPDATE_CARGO);
    e->m_cargo = std::move(cargo);
    return e;
  }
  static std::unique_ptr<UnitUpdateEvent> leaves_to(int32_t id, MapLoc square) {
    auto e = std::make_unique<UnitUpdateEvent>(0, id);
    e->mark(UPDATE_HOST);
    e->m_host_id = NO_UNIT_ID;
    e->mark(UPDATE_LOC);
    e->m_loc = square;
    e->m_level = LEVEL_GROUND;
    e->mark(UPDATE_LEVEL);
    return e;
  }
  std::unique_ptr<GameUnit> aboard(int32_t id, int32_t host) const {
    auto u = unit(id, "IN", MapLoc(3, 3), 0);
    u->m_host_id = host;
    return u;
  }
};

TEST_F(ViewerUnitTree, ASquaresChangesUpdateTheTreesInPlaceKeepingThePickAndTheOpenCarrier) {
  TestViewer& v = make_viewer();
  create_color_scheme();
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.front()->m_name = "Ashford";
  units.front()->m_cargo = {11, 12};
  units.push_back(aboard(11, 10));
  units.push_back(aboard(12, 10));
  units.push_back(unit(20, "IN", MapLoc(7, 7), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units)));
  v.on_screen_switched();
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(nullptr, 40);
  Hwnd docked = tree_of(v.info_docked()), floating = tree_of(v.info_floating());
  Htreeitem city = item_of(docked, 10);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(tree_parent(docked, city), nullptr);
  EXPECT_EQ(tree_child_data(docked, city), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(tree_child_data(floating, item_of(floating, 10)), (std::vector<int32_t>{11, 12}));
  EXPECT_NE(tree_text(docked, city).find("Ashford"), std::string::npos);

  // The user opens the Unit List tab, opens the city and picks the second unit aboard.
  Hwnd tabs = dialog_item(v.info_docked(), 1234);
  const Rect list_tab = tab_item_rect(tabs, 2);
  simulate_click(tabs, {(list_tab.left + list_tab.right) / 2, (list_tab.top + list_tab.bottom) / 2});
  pump_pending();
  ASSERT_EQ(v.info_tab(), 2);
  simulate_double_click(docked, centre_of(docked, city));
  pump_pending();
  ASSERT_TRUE(tree_expanded(docked, city));
  EXPECT_TRUE(tree_expanded(floating, item_of(floating, 10)));  // the twin follows
  simulate_click(docked, centre_of(docked, item_of(docked, 12)));
  pump_pending();
  ASSERT_NE(v.shown_unit(), nullptr);
  EXPECT_EQ(v.shown_unit()->m_unit_id, 12);
  EXPECT_EQ(selected(floating), 12);

  // A unit made in the city comes aboard: its item joins at its place in the
  // cargo order; nothing else is rebuilt.
  const Htreeitem first_child = item_of(docked, 11);
  v.dispatch_event(NewUnitEvent(0, aboard(13, 10), NEW_UNIT_PRODUCED, 10, -1));
  v.dispatch_event(*cargo_of(10, {11, 13, 12}));
  pump_pending();
  EXPECT_EQ(item_of(docked, 10), city);
  EXPECT_EQ(item_of(docked, 11), first_child);
  EXPECT_EQ(tree_child_data(docked, city), (std::vector<int32_t>{11, 13, 12}));
  EXPECT_EQ(tree_child_data(floating, item_of(floating, 10)), (std::vector<int32_t>{11, 13, 12}));
  EXPECT_TRUE(tree_expanded(docked, city));
  EXPECT_EQ(selected(docked), 12);
  EXPECT_EQ(selected(floating), 12);
  EXPECT_EQ(v.shown_unit()->m_unit_id, 12);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_unit_tree_updated.png")));

  // One unit marches out and another is lost: both items go, the rest stay.
  v.dispatch_event(*leaves_to(11, MapLoc(4, 3)));
  v.dispatch_event(*cargo_of(10, {13, 12}));
  v.dispatch_event(UnitDeathEvent(0, 13, 0, "", 1));
  v.dispatch_event(*cargo_of(10, {12}));
  pump_pending();
  EXPECT_EQ(item_of(docked, 10), city);
  EXPECT_EQ(tree_child_data(docked, city), (std::vector<int32_t>{12}));
  EXPECT_EQ(tree_child_data(floating, item_of(floating, 10)), (std::vector<int32_t>{12}));
  EXPECT_EQ(item_of(docked, 11), nullptr);
  EXPECT_EQ(item_of(docked, 13), nullptr);
  EXPECT_TRUE(tree_expanded(docked, city));
  EXPECT_EQ(selected(docked), 12);

  // Another square: the trees are built afresh from its units.
  v.activate_square(MapLoc(7, 7));
  pump_pending();
  ASSERT_EQ(v.cursor_square(), MapLoc(7, 7));
  ASSERT_NE(tree_root(docked), nullptr);
  EXPECT_EQ(tree_item_data(docked, tree_root(docked)), 20);
  EXPECT_EQ(tree_next_sibling(docked, tree_root(docked)), nullptr);
  EXPECT_EQ(item_of(docked, 10), nullptr);
  EXPECT_EQ(item_of(floating, 10), nullptr);
}

}  // namespace
