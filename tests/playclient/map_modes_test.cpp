// The map's modes and the popup menu: entering and leaving each mode, the
// routes they build and the orders those become, the popup's sections and the
// group box.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// Drives the client's map modes directly and checks the commands that come out of them. Commands
// sent by the client reach the g_on_command hook, where keep_path or a test's own lambda picks out
// the route, target or order point to compare. Most modes are toggles: one call enters, the next
// leaves, and leaving manual move sends the order. The popup tests build the menu or open it with
// a click, then activate a unit from it. g_path holds the last route caught and outlives a single
// test.
std::vector<MapLoc> g_path;
// Looks only at the first order of an orders command, and only if that is a path. Anything else
// leaves g_path as it was, so an old route stays until a new one replaces it.
void keep_path(Command& c) {
  if (auto* o = dynamic_cast<OrdersCommand*>(&c))
    if (!o->m_orders.empty())
      if (auto* p = dynamic_cast<PathOrder*>(o->m_orders.front().get())) g_path = p->m_path;
}

class MapModes : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    // Cleared for each test, so that a route caught by an earlier one cannot satisfy a comparison
    // here.
    g_path.clear();
    g_on_command = keep_path;
  }
  int orders_sent() const { return count_sent(CMD_SET_ORDERS) + count_sent(CMD_SET_ORDERS_EXECUTE); }
};

TEST_F(MapModes, ManualMoveToOrdersItsRouteAndNeverErasesTheFirstPoint) {
  TestClient& c = make_client();
  GameUnit* unit = add_unit("IN", MapLoc(3, 3), 1);
  c.set_current_unit(unit);
  c.set_cursor_square(unit->m_loc);
  // Finished at once: a path of the cursor square alone.
  c.manual_move_to(false);
  // The second call finishes the mode and sends the route, which starts with the cursor square
  // even when nothing was added.
  c.manual_move_to(false);
  EXPECT_EQ(g_path, (std::vector<MapLoc>{MapLoc(3, 3)}));

  c.manual_move_to(false);
  // Only the starting point is in the route, so there is nothing to take back and the count stays
  // at 1.
  c.erase_route_point();
  EXPECT_EQ(c.route_points().size(), 1u);
  c.move_path_end(2, 2);  // two squares east
  c.add_route_point();
  c.move_path_end(4, 1);  // one south
  // Another mode cannot start meanwhile.
  c.toggle_show_path();
  EXPECT_FALSE(c.show_path_mode());
  // The end at (5, 4) was never added as a point, yet finishing includes it: (3, 3), two east to
  // (5, 3), one south to (5, 4).
  c.manual_move_to(false);
  EXPECT_EQ(g_path, (std::vector<MapLoc>{MapLoc(3, 3), MapLoc(5, 3), MapLoc(5, 4)}));
  EXPECT_FALSE(c.manual_move_mode());
}

TEST_F(MapModes, TheRouteEndStopsAtAnEdgeAndCrossesAWrappingSeam) {
  TestClient& c = make_client();
  GameUnit* unit = add_unit("IN", MapLoc(0, 3), 1);
  c.set_current_unit(unit);
  c.set_cursor_square(unit->m_loc);
  c.manual_move_to(false);
  // Without wrapping, column 0 has no western neighbour, so the end does not move.
  c.move_path_end(6, 1);  // west off the edge
  EXPECT_EQ(c.route_end(), MapLoc(0, 3));
  c.m_wrap_x = true;
  // The same step now wraps: one west of column 0 is column 11 on this map of 12 columns.
  c.move_path_end(6, 1);
  EXPECT_EQ(c.route_end(), MapLoc(11, 3));
  c.manual_move_to(false);
}

TEST_F(MapModes, ADragOfTwoSquaresOntoAnOwnCarrierMovesToTheCarrier) {
  TestClient& c = make_client();
  GameUnit* unit = add_unit("IN", MapLoc(3, 3), 1);
  GameUnit* carrier = add_unit("TR", MapLoc(4, 3), 2);
  // The carrier order depends on this. If the carrier could not take the unit, the drag below
  // would test something else.
  ASSERT_TRUE(m_units.can_carry(carrier->m_type, unit->m_type));
  // No order has been caught while this is -1.
  int32_t target = -1;
  g_on_command = [&](Command& cmd) {
    if (auto* o = dynamic_cast<OrdersCommand*>(&cmd))
      if (!o->m_orders.empty())
        if (auto* t = dynamic_cast<TargetUnitOrder*>(o->m_orders.front().get())) target = t->m_target_id;
  };
  c.drag_route(unit, {MapLoc(3, 3), MapLoc(4, 3)}, false);
  EXPECT_EQ(target, carrier->m_unit_id);
  // Onto an empty square: the path.
  g_on_command = keep_path;
  // The hook is keep_path again, and the path it catches includes the square where the drag began.
  c.drag_route(unit, {MapLoc(3, 3), MapLoc(3, 4)}, false);
  EXPECT_EQ(g_path, (std::vector<MapLoc>{MapLoc(3, 3), MapLoc(3, 4)}));
}

// Quick order point mode is held open while the others are tried. Each refusal leaves its mode
// off, and the status text is read straight after the call because only the newest message is
// compared. Once the first mode is left, escort selection can start.
TEST_F(MapModes, ModesRefuseToStartOverEachOther) {
  TestClient& c = make_client();
  GameUnit* unit = add_unit("IN", MapLoc(3, 3), 1);
  c.set_current_unit(unit);
  c.toggle_quick_order_point();
  ASSERT_TRUE(c.quick_order_point_mode());
  c.toggle_show_path();
  EXPECT_FALSE(c.show_path_mode());
  EXPECT_EQ(g_status_history.back(), "Cannot Enter Show Path Mode");
  c.toggle_group_select();
  EXPECT_FALSE(c.group_select_mode());
  c.toggle_escort_selection();
  EXPECT_EQ(g_status_history.back(), "Cannot Enter Escort Selection Mode");
  c.toggle_quick_order_point();
  EXPECT_FALSE(c.quick_order_point_mode());
  EXPECT_EQ(g_status_history.back(), "No Longer In Quick Order Point Mode");
  c.toggle_escort_selection();
  EXPECT_TRUE(c.escort_select_mode());
  c.toggle_escort_selection();
}

TEST_F(MapModes, TheQuickOrderPointDialogNeedsALevelAndATypeThenSendsThePoint) {
  TestClient& c = make_client();
  c.set_cursor_square(MapLoc(2, 2));
  c.toggle_quick_order_point();
  c.add_quick_point(MapLoc(2, 2));
  c.add_quick_point(MapLoc(4, 2));
  c.add_quick_point(MapLoc(4, 2));  // the same square twice is one point
  EXPECT_EQ(c.quick_route().size(), 2u);
  c.finish_quick_order_point();
  plat::Hwnd d = c.quick_order_point_dialog();
  ASSERT_NE(d, nullptr);
  // Finishing ends the mode as it opens the dialog, so the two are not active together.
  EXPECT_FALSE(c.quick_order_point_mode());
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("quick_order_point_268.png")));
  // No unit type chosen: the dialog stays.
  click_item(d, plat::IDOK);
  EXPECT_EQ(c.quick_order_point_dialog(), d);
  EXPECT_EQ(count_sent(CMD_SET_ORDER_POINT), 0);
  std::unique_ptr<OrderPoint> sent;
  // The hook gets the command by reference, so the point is copied here to be examined after the
  // click has returned.
  g_on_command = [&](Command& cmd) {
    if (auto* o = dynamic_cast<OrderPointCommand*>(&cmd)) sent = std::make_unique<OrderPoint>(*o->m_order_point);
  };
  click_item(d, 2769);  // "Grnd" chooses every ground unit type
  click_item(d, plat::IDOK);
  EXPECT_EQ(c.quick_order_point_dialog(), nullptr);
  ASSERT_TRUE(sent);
  // The first quick point becomes the order point's own square, and the path holds only what
  // follows: from (2, 2) and (4, 2), the path is just (4, 2).
  EXPECT_EQ(sent->m_op_loc, MapLoc(2, 2));
  EXPECT_STREQ(sent->m_op_name.get(), "Movement Path");
  ASSERT_EQ(sent->m_commands.size(), 1u);
  auto* path = dynamic_cast<PathOrder*>(sent->m_commands[0].get());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->m_path, (std::vector<MapLoc>{MapLoc(4, 2)}));
  EXPECT_TRUE(sent->has_filter_entry(1, 0));
  EXPECT_TRUE(sent->has_filter_entry(1, 4));
}

TEST_F(MapModes, ThePopupListsActionsAndOtherOwnUnitsButNeverTheShownUnit) {
  TestClient& c = make_client();
  const MapLoc square(5, 5);
  GameUnit* carrier = add_unit("TR", square, 2);
  GameUnit* aboard = add_unit("IN", square, 1);
  // Carrying is recorded on both sides by unit id: the carrier lists its cargo and the cargo names
  // its host.
  carrier->m_cargo = {aboard->m_unit_id};
  aboard->m_host_id = carrier->m_unit_id;
  GameUnit* orbital = add_unit("FG", square, 2);
  c.set_unit_level(orbital, LEVEL_ORBITAL);
  c.m_active_player = 0;  // the actions offered are those of the player's own turn
  c.set_current_unit(carrier);
  // The popup leaves out the shown unit, so the expected list holds only if that is the carrier.
  ASSERT_EQ(c.shown_unit(), carrier);
  ASSERT_TRUE(c.build_map_popup_menu(7, nullptr, nullptr, 0, 0, square));
  std::vector<int32_t> listed;
  for (const auto& [item, id] : c.popup_units()) listed.push_back(id);
  // The order matters as well as the contents: the first entry is the one that command 5000
  // activates below.
  EXPECT_EQ(listed, (std::vector<int32_t>{orbital->m_unit_id, aboard->m_unit_id}));
  auto has_item = [&](int id) {
    return std::any_of(c.popup_items().begin(), c.popup_items().end(), [&](const auto& p) { return p.first == id; });
  };
  EXPECT_TRUE(has_item(1977));  // Wait
  EXPECT_TRUE(has_item(140));
  EXPECT_TRUE(has_item(2534));  // the carried units' WAKE
  // Activate: the cursor goes to the unit, which becomes current.
  c.run_popup_command(5000);
  EXPECT_EQ(c.current_unit(), orbital);
  // A square with no own unit, while the shown unit stands elsewhere: no menu.
  EXPECT_FALSE(c.build_map_popup_menu(7, nullptr, nullptr, 0, 0, MapLoc(1, 1)));
}

TEST_F(MapModes, ARightClickOnASquareOpensThePopupAndActivateTakesTheUnit) {
  TestClient& c = make_client();
  // The window is laid out before the map is described, so that the square's coordinates match
  // where the click lands.
  c.on_screen_switched();
  c.on_resize();
  const MapLoc square(5, 5);
  GameUnit* shown = add_unit("IN", MapLoc(2, 2), 1);
  GameUnit* other = add_unit("AR", square, 1);
  c.set_current_unit(shown);
  MapViewInfo info;
  c.describe_map(info);
  int x = 0, y = 0;
  square_to_client(square, x, y, info);
  // The player picks the popup's first Activate entry once it is open.
  bool chosen = false;
  // The picker must exist before the click, since the menu opens in response to it. It keeps
  // trying until an entry is taken, then stops choosing; it returns null because there is no
  // dialog to answer.
  DialogAnswers picker([&]() -> plat::Hwnd {
    if (!chosen && plat::choose_popup_item(5000)) chosen = true;
    return nullptr;
  });
  // square_to_client gives the square's top left corner, so half a square is added each way to hit
  // its middle.
  plat::simulate_click(g_main_window, {x + info.square_size / 2, y + info.square_size / 2}, plat::MouseButton::Right);
  pump_until([&] { return chosen; }, 3000);
  // Gives the chosen command time to run before the current unit is checked.
  pump_for(50);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(c.current_unit(), other);
}

TEST_F(MapModes, CargoWaitQueuesAndWakeWithoutSentrySendsNothing) {
  TestClient& c = make_client();
  GameUnit* carrier = add_unit("TR", MapLoc(5, 5), 2);
  GameUnit* aboard = add_unit("IN", MapLoc(5, 5), 1);
  carrier->m_cargo = {aboard->m_unit_id};
  c.set_current_unit(carrier);
  // Taken out of the queue first, so that finding it there afterwards shows the cargo action put
  // it back.
  c.dequeue_unit(aboard);
  c.cargo_action(2010);
  EXPECT_TRUE(c.is_unit_queued(aboard));
  EXPECT_EQ(c.wake_unit(aboard), 0);
  EXPECT_EQ(count_sent(CMD_WAKE), 0);
  aboard->m_orders = one_order(ORDER_SENTRY);
  // Makes the sentry order the current one. With it in place, the same wake call that sent nothing
  // before sends one command.
  aboard->m_cur_order = 0;
  c.wake_unit(aboard);
  EXPECT_EQ(count_sent(CMD_WAKE), 1);
  // Disbanding the cargo asks first; No sends nothing.
  c.box_answer = plat::IDNO;
  c.cargo_action(2007);
  EXPECT_EQ(count_sent(CMD_DISBAND), 0);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().caption, "Are you sure?");
}

// The box is given as first and last column, then first and last row. When the first column is
// greater than the last, the box runs across the seam: 10 to 1 on a width of 12 covers columns 10,
// 11, 0 and 1, so 11 and 1 are inside and 5 is not.
TEST(GroupBox, AWrappingBoxRunsPastTheSeam) {
  EXPECT_TRUE(square_in_box(MapLoc(3, 3), 2, 4, 2, 4, false, false, 12, 10));
  EXPECT_FALSE(square_in_box(MapLoc(5, 3), 2, 4, 2, 4, false, false, 12, 10));
  EXPECT_TRUE(square_in_box(MapLoc(1, 3), 10, 1, 2, 4, true, false, 12, 10));
  EXPECT_TRUE(square_in_box(MapLoc(11, 3), 10, 1, 2, 4, true, false, 12, 10));
  EXPECT_FALSE(square_in_box(MapLoc(5, 3), 10, 1, 2, 4, true, false, 12, 10));
}

}  // namespace
