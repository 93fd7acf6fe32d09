// The command queue editor and the order point editor, driven through their
// controls as a player uses them, and the order points' arrival rule.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Source/map_events.h"
#include "Source/player_events.h"
#include "playclient/order_points.h"
#include "playclient/queue_editor.h"
#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_driver.h"
#include "tests/support/dialog_checks.h"

namespace {

using namespace pctest;

// The tests work on a real editor window: a helper puts a control into the state a player would
// leave it in, then sends the window the message that control would send. Results are read back
// from the queue, from the controls, or from the command caught through g_on_command.
class QueueEditing : public ClientFixture {
 protected:
  // Open editors are found by id outside the fixture, so one left open would outlive its test, and
  // a leftover editor for a new point (-1) would make the next open with -1 return null. They are
  // closed before the base class's part, while the client they were opened on is still there.
  void TearDown() override {
    close_all_order_point_editors();
    ClientFixture::TearDown();
  }
  // Makes the client first, because the editor is opened on it, with -1 standing for a point not
  // stored yet. Call it once per test: while that editor is open, a second open with -1 returns
  // null. The pump lets messages queued by the opening run before the test touches a control.
  OrderPointEditor& editor() {
    make_client();
    OrderPointEditor* e = open_order_point_editor(*m_client, -1);
    EXPECT_NE(e, nullptr);
    plat::pump_pending();
    return *e;
  }
  // Sends what a control sends its parent: id in the low word, notification code in the high word,
  // the control's handle as the LParam. The message is sent, not posted, so its effect can be
  // checked on the next line. It does not change the control itself; a check box, for instance,
  // has to be set or cleared beforehand.
  static void command(OrderPointEditor& e, int id, unsigned code = plat::BN_CLICKED) {
    plat::send_message(e.window, plat::WM_COMMAND, plat::make_wparam(id, static_cast<int>(code)),
                       reinterpret_cast<plat::LParam>(plat::dialog_item(e.window, id)));
  }
  // Finds the row by its item data, since the rows offered depend on the unit type and a position
  // says nothing about the kind. If the kind is not in the box, the old selection stays and the
  // notification still goes out.
  static void pick_kind(OrderPointEditor& e, int kind) {
    plat::Hwnd box = plat::dialog_item(e.window, IDC_KIND_BOX);
    for (int i = 0; i < plat::combo_count(box); ++i)
      if (static_cast<int>(plat::combo_item_data(box, i)) == kind) plat::combo_set_cur_sel(box, i);
    // Setting a combo box's selection from code raises no CBN_SELCHANGE, so without this line the
    // editor would go on showing the old kind's panel.
    command(e, IDC_KIND_BOX, plat::CBN_SELCHANGE);
  }
  // Sends no notification, so the tests rely on the queue asking the list for its row when a
  // button is pressed.
  static void select_row(OrderPointEditor& e, int row) {
    plat::list_box_set_cur_sel(plat::dialog_item(e.window, IDC_QUEUE_LIST), row);
  }
  // The kinds in queue order, so that a whole queue can be compared in one check.
  static std::vector<int> kinds(OrderPointEditor& e) {
    std::vector<int> out;
    for (const auto& o : e.queue.orders()) out.push_back(o->m_kind);
    return out;
  }
  const UnitType* find_type(bool (*pick)(const UnitType&)) const {
    for (const UnitType* t : m_units.types)
      if (t && pick(*t)) return t;
    return nullptr;
  }
};

// Without a unit type there is nothing to filter by and all 50 kinds are offered; 50 itself, one
// past the last, has no panel. With a type, the kinds its speed, city flag, class, portage
// capacity and cargo rule out drop away.
TEST(OrderKinds, TheKindsOfferedFollowTheUnitTypesAbilities) {
  std::vector<int> all;
  list_order_kinds_for_type(all, nullptr);
  EXPECT_EQ(all.size(), 50u);
  UnitType still;
  still.speed = 0;
  std::vector<int> offered;
  list_order_kinds_for_type(offered, &still);
  for (int k : {17, 18, 31, 33, 34, 35, 36, 40, 41, 42, 48, 49})
    EXPECT_EQ(std::count(offered.begin(), offered.end(), k), 0) << k;
  // The city has the same portage capacity and cargo entry as the ship below. Kinds 8, 19, 20, 38
  // and 39, refused here and offered there, therefore depend on what differs between the two: the
  // city flag and the class.
  UnitType city;
  city.is_city_type = true;
  city.portage_capacity = 5;
  city.can_carry.push_back(TransportEntry{BasicId("IN")});
  for (int k : {8, 9, 10, 11, 12, 13, 38, 39, 19, 20}) EXPECT_FALSE(order_kind_offered(k, city)) << k;
  UnitType ship;
  ship.class_info = UC_SEA_ONLY;
  ship.portage_capacity = 5;
  ship.can_carry.push_back(TransportEntry{BasicId("IN")});
  for (int k : {8, 38, 39, 19, 20, 17, 48}) EXPECT_TRUE(order_kind_offered(k, ship)) << k;
  EXPECT_EQ(order_panel_for_kind(ORDER_PATROL_PATH), PANEL_BASED_PATROL);
  EXPECT_EQ(order_panel_for_kind(ORDER_ALERT), PANEL_PLAIN);
  EXPECT_EQ(order_panel_for_kind(50), PANEL_NONE);
}

// One queue is carried through the whole test, so each step starts from the order and selection
// the step before left behind. A new step put in the middle shifts the rows that later steps
// expect.
TEST_F(QueueEditing, TheButtonsInsertMoveReplaceAndDeleteAsTheyShould) {
  OrderPointEditor& e = editor();
  pick_kind(e, ORDER_SENTRY);
  command(e, IDC_QUEUE_AFTER);  // no row: last
  pick_kind(e, ORDER_SLEEP);
  command(e, IDC_QUEUE_BEFORE);  // no row: first
  EXPECT_EQ(kinds(e), (std::vector<int>{ORDER_SLEEP, ORDER_SENTRY}));
  pick_kind(e, ORDER_EXPLORE);
  select_row(e, 1);
  command(e, IDC_QUEUE_BEFORE);
  EXPECT_EQ(kinds(e), (std::vector<int>{ORDER_SLEEP, ORDER_EXPLORE, ORDER_SENTRY}));
  EXPECT_EQ(e.queue.selected_row(), 2);  // still the order selected before

  // Up on the first row and Down on the last do nothing.
  select_row(e, 0);
  // Called directly instead of through a message, because the return value tells whether the
  // button did anything.
  EXPECT_FALSE(e.queue.queue_button(IDC_QUEUE_UP));
  select_row(e, 2);
  EXPECT_FALSE(e.queue.queue_button(IDC_QUEUE_DOWN));
  // Row 2, the sentry, changes places with the explore order above it, and the selection moves
  // along to row 1. Pressing Up repeatedly thus keeps moving the same order.
  command(e, IDC_QUEUE_UP);
  EXPECT_EQ(kinds(e), (std::vector<int>{ORDER_SLEEP, ORDER_SENTRY, ORDER_EXPLORE}));
  EXPECT_EQ(e.queue.selected_row(), 1);

  // The current order replaced stays current; deleted, there is none.
  command(e, IDC_QUEUE_CURRENT);
  EXPECT_EQ(e.queue.current_index(), 1);
  pick_kind(e, ORDER_REST);
  command(e, IDC_QUEUE_REPLACE);
  EXPECT_EQ(kinds(e), (std::vector<int>{ORDER_SLEEP, ORDER_REST, ORDER_EXPLORE}));
  EXPECT_EQ(e.queue.current_index(), 1);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_plain_170.png")));
  // Row 1 is the current order as well as the selected one, so deleting it has to clear both. The
  // current mark must not slide on to the order that moves up into its place.
  select_row(e, 1);
  command(e, IDC_QUEUE_DELETE);
  EXPECT_EQ(e.queue.current(), nullptr);
  EXPECT_EQ(e.queue.selected_row(), -1);
  // Without a selected row these do nothing.
  for (int id : {IDC_QUEUE_REPLACE, IDC_QUEUE_DELETE, IDC_QUEUE_UP, IDC_QUEUE_DOWN, IDC_QUEUE_CURRENT})
    EXPECT_FALSE(e.queue.queue_button(id)) << id;
  // Two orders are left to clear here. A second Clear finds nothing and returns false, yet
  // modified stays set although the queue is as empty as when the editor opened.
  command(e, IDC_QUEUE_CLEAR);
  EXPECT_TRUE(e.queue.orders().empty());
  EXPECT_FALSE(e.queue.queue_button(IDC_QUEUE_CLEAR));
  EXPECT_TRUE(e.modified);
}

// Goes through the panels in one editor: picking a kind shows its panel, build_order turns the
// panel into an order, or into null while something needed is missing, and copy_to_panel goes the
// other way.
TEST_F(QueueEditing, EachPanelBuildsItsOrderAndCopyFillsThePanelBack) {
  OrderPointEditor& e = editor();
  // Each fault is reported as a failure of its own and the test goes on, so one run lists them
  // all. The check is repeated on several panels because each brings its own controls into view.
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << f;

  // Production, unlimited: both counts the largest int; copied back, "Unlimited" and a disabled "1".
  pick_kind(e, ORDER_PRODUCING);
  EXPECT_EQ(e.queue.panel(), PANEL_PRODUCTION);
  EXPECT_GE(plat::combo_cur_sel(plat::dialog_item(e.window, IDC_TYPE_BOX)), 0);
  EXPECT_EQ(plat::dialog_button_checked(e.window, IDC_UNLIMITED), plat::BST_CHECKED);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_production_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "production: " << f;
  command(e, IDC_QUEUE_AFTER);
  ASSERT_EQ(e.queue.orders().size(), 1u);
  const auto& made = static_cast<const ProductionOrder&>(*e.queue.orders()[0]);
  EXPECT_EQ(made.m_count, INT_MAX);
  EXPECT_EQ(made.m_remaining, INT_MAX);
  // The box is cleared by hand first because the message that follows only notifies. The editor
  // then reads the box, finds it off and accepts the number typed next.
  plat::check_dialog_button(e.window, IDC_UNLIMITED, 0);
  command(e, IDC_UNLIMITED);
  plat::set_dialog_item_text(e.window, IDC_NUMBER, "5");
  command(e, IDC_QUEUE_AFTER);
  EXPECT_EQ(static_cast<const ProductionOrder&>(*e.queue.orders()[1]).m_count, 5);
  // The number field last held the 5 typed for the second order, so the "1" found after copying
  // row 0 must come from the copy.
  select_row(e, 0);
  command(e, IDC_QUEUE_COPY);
  EXPECT_EQ(plat::dialog_item_text(e.window, IDC_NUMBER), "1");
  EXPECT_FALSE(plat::is_enabled(plat::dialog_item(e.window, IDC_NUMBER)));

  pick_kind(e, ORDER_BUILDING);
  EXPECT_EQ(e.queue.panel(), PANEL_CONSTRUCTION);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_construction_170.png")));

  // Path: a square outside the map, also from negative text, is not added.
  pick_kind(e, ORDER_MOVE_TO);
  EXPECT_EQ(e.queue.panel(), PANEL_PATH);
  EXPECT_EQ(e.queue.build_order(), nullptr);  // no squares yet
  // Of the three squares [3, 4], [12, 4] and [-1, 4] just the first lies on the map. The test
  // therefore needs a fixture map at least 4 and at most 12 squares wide.
  for (const char* x : {"3", "12", "-1"}) {
    plat::set_dialog_item_text(e.window, IDC_PATH_X, x);
    plat::set_dialog_item_text(e.window, IDC_PATH_Y, "4");
    command(e, IDC_PATH_ADD);
  }
  ASSERT_EQ(e.queue.locations().size(), 1u);
  EXPECT_EQ(plat::list_box_text(plat::dialog_item(e.window, IDC_PATH_LIST), 0), "[3, 4]");
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_path_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "path: " << f;
  auto path = e.queue.build_order();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(static_cast<const PathOrder&>(*path).m_path.size(), 1u);

  // Cargo: a type already listed is replaced and goes to the top.
  pick_kind(e, ORDER_LOAD);
  EXPECT_EQ(e.queue.panel(), PANEL_CARGO);
  plat::Hwnd types = plat::dialog_item(e.window, IDC_CARGO_TYPE);
  ASSERT_GE(plat::combo_count(types), 2);
  plat::combo_set_cur_sel(types, 0);
  command(e, IDC_CARGO_ADD);
  plat::combo_set_cur_sel(types, 1);
  plat::check_dialog_button(e.window, IDC_CARGO_AMOUNT_U, plat::BST_CHECKED);
  command(e, IDC_CARGO_AMOUNT_U);
  EXPECT_FALSE(plat::is_enabled(plat::dialog_item(e.window, IDC_CARGO_AMOUNT)));
  command(e, IDC_CARGO_ADD);
  // The unlimited box is still checked from the second type, so adding the first type again
  // carries INT_MAX. Two entries with this type on top and its count at INT_MAX show that the old
  // entry was replaced, neither kept beside the new one nor left unchanged.
  plat::combo_set_cur_sel(types, 0);
  command(e, IDC_CARGO_ADD);
  ASSERT_EQ(e.queue.cargo().size(), 2u);
  EXPECT_EQ(e.queue.cargo()[0].type, static_cast<int32_t>(plat::combo_item_data(types, 0)));
  EXPECT_EQ(e.queue.cargo()[0].count, INT_MAX);
  EXPECT_EQ(plat::list_box_count(plat::dialog_item(e.window, IDC_CARGO_LIST)), 2);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_cargo_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "cargo: " << f;
  auto cargo = e.queue.build_order();
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(static_cast<const CargoOrder&>(*cargo).m_cargo_types.size(), 2u);

  // Target: a row of the own units.
  add_unit("IN", MapLoc(2, 2), 1);
  pick_kind(e, ORDER_ESCORT);
  EXPECT_EQ(e.queue.panel(), PANEL_TARGET);
  EXPECT_EQ(e.queue.build_order(), nullptr);
  plat::list_view_set_selected(plat::dialog_item(e.window, IDC_TARGET_LIST), 0, true);
  EXPECT_NE(e.queue.build_order(), nullptr);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_target_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "target: " << f;

  // Move: "N" on after filling, whatever the copied order's direction.
  pick_kind(e, ORDER_MOVE);
  EXPECT_EQ(e.queue.panel(), PANEL_MOVE);
  EXPECT_EQ(button_state(e.window, IDC_MOVE_N), 1);
  command(e, 1436);  // SE
  EXPECT_EQ(button_state(e.window, IDC_MOVE_N), 0);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_move_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "move: " << f;
  auto move = e.queue.build_order();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(static_cast<const MoveOrder&>(*move).m_direction, 3);
  EXPECT_TRUE(e.queue.copy_to_panel(*move));
  EXPECT_EQ(button_state(e.window, IDC_MOVE_N), 1);

  // Value: nothing for 0 or less.
  pick_kind(e, ORDER_SKIP_TURNS);
  EXPECT_EQ(e.queue.panel(), PANEL_VALUE);
  plat::set_dialog_item_text(e.window, IDC_NUMBER, "0");
  EXPECT_EQ(e.queue.build_order(), nullptr);
  plat::set_dialog_item_text(e.window, IDC_NUMBER, "4");
  auto value = e.queue.build_order();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<const ValueOrder&>(*value).m_value, 4);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_value_170.png")));

  pick_kind(e, ORDER_PATROL_PATH);
  EXPECT_EQ(e.queue.panel(), PANEL_BASED_PATROL);
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("queue_editor_based_patrol_170.png")));
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << "patrol: " << f;
  EXPECT_EQ(e.queue.build_order(), nullptr);  // no base

  // Picking the kind already selected keeps what was typed.
  pick_kind(e, ORDER_SKIP_TURNS);
  plat::set_dialog_item_text(e.window, IDC_NUMBER, "9");
  // The selection notification arrives again although the kind has not changed. Refilling the
  // panel on it would wipe out the 9.
  pick_kind(e, ORDER_SKIP_TURNS);
  EXPECT_EQ(plat::dialog_item_text(e.window, IDC_NUMBER), "9");
}

// Follows a new point through its life: saved under -1, taken over under the id the engine gives
// it, then removed.
TEST_F(QueueEditing, ANewOrderPointIsSavedWithBothAllEntriesAndItsQueue) {
  OrderPointEditor& e = editor();
  EXPECT_EQ(open_order_point_editor(*m_client, -1), nullptr);  // one new point at a time
  EXPECT_EQ(plat::dialog_item_text(e.window, IDC_OP_TITLE), "Location: [ 0, 0 ]");
  EXPECT_EQ(plat::dialog_item_text(e.window, IDC_OP_NAME), "Order Point");
  const std::vector<OrderPointFilter> filter = collect_filter_entries(e);
  EXPECT_EQ(filter, (std::vector<OrderPointFilter>{{FILTER_ANY_LEVEL, 0}, {FILTER_ANY_TYPE, 0}}));
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("order_point_editor_170.png")));

  // The handler copies the point, because the command and what it holds belong to the sender and
  // need not outlast the call. Each save replaces the copy, so the checks see the latest one.
  std::unique_ptr<OrderPoint> sent;
  g_on_command = [&](Command& c) {
    if (auto* op = dynamic_cast<OrderPointCommand*>(&c)) sent = std::make_unique<OrderPoint>(*op->m_order_point);
  };
  command(e, IDC_OP_SAVE);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->m_op_id, -1);
  EXPECT_EQ(sent->m_start_index, -1);
  EXPECT_EQ(sent->m_filter, filter);
  pick_kind(e, ORDER_SENTRY);
  command(e, IDC_QUEUE_AFTER);
  command(e, IDC_OP_SAVE);
  // The start index was -1 for the empty queue. With one order and none marked as current it is 0,
  // so the orders start from the first.
  EXPECT_EQ(sent->m_start_index, 0);
  EXPECT_EQ(sent->m_commands.size(), 1u);

  // The engine's answer hands the stored point to this editor under its new id.
  auto stored = std::make_unique<OrderPoint>(*sent);
  stored->m_op_id = 31;
  OrderPointEvent added(EVENT_ORDER_POINT_ADDED, 0, stored.get());
  // The same editor object moves from id -1 to 31, which frees -1 for another new point. Its point
  // now refers to the one in the client's m_order_points, while the queue being edited keeps its
  // order.
  m_client->dispatch_event(std::make_unique<OrderPointEvent>(added));
  EXPECT_EQ(find_order_point_editor(-1), nullptr);
  ASSERT_EQ(find_order_point_editor(31), &e);
  ASSERT_EQ(m_client->m_order_points.size(), 1u);
  EXPECT_EQ(e.point, m_client->m_order_points[0].get());
  EXPECT_EQ(e.queue.orders().size(), 1u);
  // Removed by the engine, its editor closes.
  m_client->dispatch_event(std::make_unique<ValueEvent>(EVENT_ORDER_POINT_REMOVED, 0, 31));
  EXPECT_EQ(find_order_point_editor(31), nullptr);
  EXPECT_TRUE(m_client->m_order_points.empty());
}

// Points on the unit's square are tried in list order: 1 has no orders, 2 has no type entry, 3
// accepts and wins, and 4 would accept too but comes later. The sentry order of point 3 is sent
// with an Alert behind it, hence two orders.
TEST_F(QueueEditing, AnIdleUnitOnAnOrderPointTakesTheFirstAcceptingPointsOrders) {
  TestClient& c = make_client();
  GameUnit* unit = add_unit("IN", MapLoc(5, 5), 3);
  const auto point = [&](int32_t id, std::vector<OrderPointFilter> filter, OrderList orders) {
    auto p = std::make_unique<OrderPoint>(id, 0, MapLoc(5, 5), "P");
    p->m_filter = std::move(filter);
    p->m_commands = std::move(orders);
    c.m_order_points.push_back(std::move(p));
  };
  const std::vector<OrderPointFilter> everything = {{FILTER_ANY_LEVEL, 0}, {FILTER_ANY_TYPE, 0}};
  point(1, everything, {});                                  // no orders: never used
  point(2, {{FILTER_ANY_LEVEL, 0}}, one_order(ORDER_SLEEP));  // no type entry: accepts nothing
  point(3, everything, one_order(ORDER_SENTRY));
  point(4, everything, one_order(ORDER_EXPLORE));
  OrderList sent;
  // A value no command would carry here, so the 0 checked below must have come from the handler.
  int32_t start = -5;
  g_on_command = [&](Command& cmd) {
    if (auto* o = dynamic_cast<OrdersCommand*>(&cmd)) {
      // Cloned because the command owns its orders, and the list is looked at after the command
      // has been handled.
      sent = clone_orders(o->m_orders);
      start = o->m_cur_order;
    }
  };
  EXPECT_TRUE(apply_order_point(c, *unit));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]->m_kind, ORDER_SENTRY);
  EXPECT_EQ(sent[1]->m_kind, ORDER_ALERT);
  EXPECT_EQ(start, 0);
  // A Move To through another square goes without the Alert.
  c.m_order_points.clear();
  OrderList away;
  away.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{6, 5}}, 0));
  point(5, everything, std::move(away));
  // The unit is still idle for this second call: applying a point sends a command but does not put
  // the orders on the unit itself. The list caught before held two orders, so a size of 1 also
  // shows that a new command arrived.
  EXPECT_TRUE(apply_order_point(c, *unit));
  EXPECT_EQ(sent.size(), 1u);
  // A unit with any order is left alone.
  unit->m_orders = one_order(ORDER_ALERT);
  EXPECT_FALSE(apply_order_point(c, *unit));
}

TEST_F(QueueEditing, TheQueueButtonsShowTheirPictures) {
  OrderPointEditor& e = editor();
  // Relies on the button ids from IDC_QUEUE_BEFORE to IDC_QUEUE_DELETE being consecutive, each
  // with an entry in arrows.
  for (int id = IDC_QUEUE_BEFORE; id <= IDC_QUEUE_DELETE; ++id) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(e.arrows.count(id));
    plat::Hwnd button = plat::dialog_item(e.window, id);
    const plat::Rect r = plat::client_rect(button);
    // Inside the frame the picture covers the grey face.
    int picture_pixels = 0;
    // Samples every second pixel, leaving out 4 at each edge so that the frame does not count as
    // picture. A button 32 pixels wide, for example, is sampled at x = 4, 6, up to 26. More than 4
    // samples must differ from the grey face, which a blank button would fail.
    for (int x = 4; x < r.width() - 4; x += 2)
      for (int y = 4; y < r.height() - 4; y += 2) picture_pixels += plat::window_pixel(button, x, y) != plat::rgb(192, 192, 192);
    EXPECT_GT(picture_pixels, 4);
  }
  for (const std::string& f : dialogchecks::layout_faults(e.window)) ADD_FAILURE() << f;
  EXPECT_TRUE(plat::save_window_png(e.window, screenshot_path("order_point_editor_170_buttons.png")));
}

}  // namespace
