// Unit reports: what each kind lists, the report window's rows, type filter
// and sorting, and the report commands on the selected units.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "playclient/unit_report_window.h"
#include "playclient/unit_reports.h"
#include "platform/gui/controls.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/synthetic_input.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_driver.h"
#include "tests/support/dialog_checks.h"
#include "shell/hot_keys.h"
#include "shell/unit_texts.h"
#include "playclient/available_orders.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// Checks the unit reports at three levels: the functions that collect units and build menus, the
// window that shows them, and the commands and keys that act on the selected rows. Tests start
// with populate, which makes the client, installs the report hooks and adds three units of player
// 0 and one enemy; those that need a window then create m_window. The rows start in the order
// Avon, Brill, Crane, and the tests select by that index. Menu building and command handling share
// g_popup_unit, which names the unit a popup is for.
class UnitReports : public ClientFixture {
 protected:
  // The window goes first, while the hooks and the client it reads through still exist; the base
  // class takes the client down last.
  void TearDown() override {
    m_window.reset();
    install_report_hooks({});
    ClientFixture::TearDown();
  }
  // Gives the two-character id of the first type that passes the test, skipping null entries, or
  // an empty string when none does. The city is found by its properties this way, not by a fixed
  // id.
  std::string type_where(bool (*pick)(const UnitType&)) const {
    for (const UnitType* t : m_units.types)
      if (t && pick(*t)) return {static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar())};
    return "";
  }
  // The movement points differ on purpose for sorting: Avon 0, Brill 3, Crane 1. The last argument
  // of the fourth unit makes player 1 its owner, shown as "Player 2".
  void populate() {
    TestClient& c = make_client();
    install_play_client_report_hooks(c, &m_group);
    m_city = add_unit(type_where([](const UnitType& t) { return t.is_city_type && t.is_producer; }).c_str(), MapLoc(1, 1), 0);
    m_city->m_name = "Avon";
    m_tank = add_unit("IN", MapLoc(4, 2), 3);
    m_tank->m_name = "Brill";
    m_third = add_unit("IN", MapLoc(2, 7), 1);
    m_third->m_name = "Crane";
    m_enemy = add_unit("IN", MapLoc(9, 9), 3, {}, 1);
  }
  // Reads column 0 from top to bottom, so it shows order and filtering at once. m_window must
  // exist.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int r = 0; r < m_window->row_count(); ++r) out.push_back(m_window->cell(r, 0));
    return out;
  }
  std::vector<int32_t> m_group;
  std::unique_ptr<UnitGroupingWindow> m_window;
  GameUnit *m_city = nullptr, *m_tank = nullptr, *m_third = nullptr, *m_enemy = nullptr;
};

TEST_F(UnitReports, EachKindListsItsUnitsUnderItsHeadingAndColumns) {
  populate();
  TestClient& c = *m_client;
  const struct {
    int kind;
    size_t count;
    const char* heading;
    size_t columns;
  } cases[] = {{REPORT_UNITS, 3, "Unit Report", 10},       {REPORT_CONSTRUCTORS, 0, "Constructor Report", 5},
               {REPORT_ENEMY, 1, "Enemy Report", 8},       {REPORT_CITY_TYPES, 1, "City-Type Report", 7},
               {REPORT_PRODUCERS, 1, "Producer Report", 7}, {REPORT_UNITS + REPORT_GROUP_OFFSET, 0, "Group - Unit Report", 10}};
  // The group case runs while m_group is still empty: it lists no units, but keeps the ten columns
  // of the plain unit report and puts "Group - " before its heading.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    std::vector<GameUnit*> units;
    collect_report_units(c, units, k.kind, m_group);
    EXPECT_EQ(units.size(), k.count);
    ReportColumns columns;
    report_columns(columns, k.kind);
    EXPECT_EQ(columns.heading, k.heading);
    EXPECT_EQ(columns.columns.size(), k.columns);
  }
  // Of the three ids, the tank is dropped because it is no enemy and 99999 because no unit has it,
  // which leaves one.
  m_group = {m_tank->m_unit_id, m_enemy->m_unit_id, 99999};
  std::vector<GameUnit*> units;
  collect_report_units(c, units, REPORT_ENEMY + REPORT_GROUP_OFFSET, m_group);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0], m_enemy);
  // report_unit gives the unit back only if the kind would list it, and null otherwise: the enemy
  // is null among the city types but found in the enemy report.
  EXPECT_EQ(report_unit(c, m_enemy->m_unit_id, REPORT_CITY_TYPES), nullptr);
  EXPECT_EQ(report_unit(c, m_enemy->m_unit_id, REPORT_ENEMY), m_enemy);
  EXPECT_EQ(report_unit(c, m_city->m_unit_id, 9), nullptr);
}

TEST_F(UnitReports, TheWindowListsSortsFiltersAndFollowsUnitChanges) {
  populate();
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  plat::Hwnd d = m_window->window();
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  EXPECT_EQ(plat::window_text(d), "Report");
  EXPECT_EQ(plat::dialog_item_text(d, IDC_REPORT_HEADING), "Unit Report");
  EXPECT_EQ(plat::dialog_button_checked(d, IDC_REPORT_UNITS), plat::BST_CHECKED);
  EXPECT_EQ(names(), (std::vector<std::string>{"Avon", "Brill", "Crane"}));
  // Row 1 is Brill, placed at MapLoc(4, 2).
  EXPECT_EQ(m_window->cell(1, 2), "[4, 2]");
  for (const std::string& f : dialogchecks::layout_faults(d)) ADD_FAILURE() << f;
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("unit_report_233.png")));
  // The list grows with the window.
  const int list_width = plat::window_rect(plat::dialog_item(d, IDC_REPORT_LIST)).width();
  const plat::Rect outer = plat::window_rect(d);
  plat::move_window(d, outer.left, outer.top, outer.width() + 200, outer.height() + 100);
  plat::pump_pending();
  // The window grew by 200, and the list must take more than 100 of that; the exact share is left
  // to the layout.
  EXPECT_GT(plat::window_rect(plat::dialog_item(d, IDC_REPORT_LIST)).width(), list_width + 100);
  plat::move_window(d, outer.left, outer.top, outer.width(), outer.height());
  plat::pump_pending();

  // Movement points: the first click puts the most first, the second reverses.
  m_window->sort_by_column(4);
  // Points 3, 1, 0 from the top; the second sort on the same column gives 0, 1, 3.
  EXPECT_EQ(names(), (std::vector<std::string>{"Brill", "Crane", "Avon"}));
  m_window->sort_by_column(4);
  EXPECT_EQ(names(), (std::vector<std::string>{"Avon", "Crane", "Brill"}));

  // The type filter hides the type's rows and brings them back.
  int box = -1;
  // A type's index is also the offset of its check box from IDC_REPORT_TYPE_FIRST, and only the
  // first eight types are searched. If "IN" is not among them, box stays -1 and the test stops at
  // the assertion.
  for (size_t i = 0; i < 8 && i < m_units.types.size(); ++i)
    if (m_units.types[i]->basic_id == BasicId("IN")) box = static_cast<int>(i);
  ASSERT_GE(box, 0);
  plat::check_dialog_button(d, IDC_REPORT_TYPE_FIRST + box, 0);
  // The box is set before the call, because type_clicked shows or hides the type by the state the
  // box has now.
  m_window->type_clicked(box);
  EXPECT_EQ(names(), (std::vector<std::string>{"Avon"}));
  // Crane is removed while the filter hides it. Showing the type again must bring back Brill
  // alone, giving two rows with Avon and not three.
  m_window->remove_unit(m_third->m_unit_id);
  plat::check_dialog_button(d, IDC_REPORT_TYPE_FIRST + box, plat::BST_CHECKED);
  m_window->type_clicked(box);
  EXPECT_EQ(m_window->row_count(), 2);  // the removed unit stays away

  // Another kind through its radio button; an update refreshes a kept unit only.
  plat::simulate_click(plat::dialog_item(d, IDC_REPORT_ENEMY));
  plat::pump_pending();
  EXPECT_EQ(m_window->kind(), REPORT_ENEMY);
  EXPECT_EQ(plat::dialog_item_text(d, IDC_REPORT_HEADING), "Enemy Report");
  EXPECT_EQ(m_window->row_count(), 1);
  EXPECT_EQ(m_window->cell(0, 3), "Player 2");
  // The tank does not belong in the enemy report, so its update must not add a row.
  m_window->update_unit(m_tank->m_unit_id);
  EXPECT_EQ(m_window->row_count(), 1);
  plat::simulate_click(plat::dialog_item(d, IDC_REPORT_CLOSE));
  plat::pump_pending();
  // Closing destroys the window but not the object. set_kind then opens a new window, so d is
  // stale from here on and window() has to be asked again.
  EXPECT_EQ(m_window->window(), nullptr);
  m_window->set_kind(REPORT_CITY_TYPES);
  ASSERT_NE(m_window->window(), nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"Avon"}));
}

TEST_F(UnitReports, TheCommandsActOnTheSelectedUnits) {
  populate();
  TestClient& c = *m_client;
  const std::vector<int32_t> two = {m_tank->m_unit_id, m_third->m_unit_id};
  // Both units must stand in the queue beforehand, or their absence after the command would prove
  // nothing.
  c.requeue_unit(m_tank, false);
  c.requeue_unit(m_third, false);
  // Sentry leaves the queue only when the engine took the command.
  g_answer = 5;
  run_report_command(c, 2125, two);
  EXPECT_TRUE(c.is_unit_queued(m_tank));
  g_answer = 0;
  run_report_command(c, 2125, two);
  EXPECT_FALSE(c.is_unit_queued(m_tank));
  EXPECT_FALSE(c.is_unit_queued(m_third));
  // Two units in two runs: the refused commands count as sent too.
  EXPECT_EQ(count_sent(CMD_SET_ORDERS), 4);

  // Disband asks once for all; No disbands none.
  c.box_answer = plat::IDNO;
  run_report_command(c, 2127, two);
  EXPECT_EQ(count_sent(CMD_DISBAND), 0);
  c.box_answer = plat::IDYES;
  c.boxes.clear();
  run_report_command(c, 2127, two);
  // The boxes were cleared after the No run, so this counts the Yes run alone: one question for
  // two units.
  EXPECT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(count_sent(CMD_DISBAND), 2);

  // Top Of Queue puts the units first; Focus with two selected does nothing.
  c.requeue_unit(m_city, false);
  c.requeue_unit(m_tank, false);
  run_report_command(c, 2122, {m_tank->m_unit_id});
  EXPECT_EQ(c.unit_queue().front(), m_tank);
  const GameUnit* current = c.current_unit();
  run_report_command(c, 2121, two);
  EXPECT_EQ(c.current_unit(), current);
  // A command the reports do not handle returns false.
  EXPECT_FALSE(run_report_command(c, 2200, two));
}

TEST_F(UnitReports, ThePopupMenuFollowsTheSelection) {
  populate();
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  // The handle is used again after set_kind below: changing the kind of an open window keeps the
  // same list control.
  plat::Hwnd list = plat::dialog_item(m_window->window(), IDC_REPORT_LIST);
  EXPECT_TRUE(m_window->popup_rows().empty());
  plat::list_view_set_selected(list, 1, true);
  const std::vector<PopupItem> one = m_window->popup_rows();
  ASSERT_GE(one.size(), 7u);
  EXPECT_EQ(one[0].command, 2121);
  EXPECT_EQ(one[3].command, 2122);
  // popup_rows also sets g_popup_unit: the unit's id for a single selection, -1 for several.
  EXPECT_EQ(g_popup_unit, m_tank->m_unit_id);
  // This adds row 2 to the selection; row 1 stays selected.
  plat::list_view_set_selected(list, 2, true);
  const std::vector<PopupItem> many = m_window->popup_rows();
  EXPECT_EQ(g_popup_unit, -1);
  ASSERT_FALSE(many.empty());
  EXPECT_FALSE(many[0].enabled);
  EXPECT_EQ(many.back().command, 2127);
  // An enemy seen: the locating rows only; two enemies selected: no menu.
  add_unit("IN", MapLoc(8, 8), 3, {}, 1);
  // The second enemy was added before this call, so the list is built with both and has a row 1 to
  // select.
  m_window->set_kind(REPORT_ENEMY);
  plat::list_view_set_selected(list, 0, true);
  EXPECT_EQ(m_window->popup_rows().size(), 2u);
  plat::list_view_set_selected(list, 1, true);
  EXPECT_TRUE(m_window->popup_rows().empty());
  for (const PopupItem& r : multi_selection_menu(REPORT_ENEMY + REPORT_GROUP_OFFSET))
    if (r.command == 2451 || r.command == 2456) {
      EXPECT_FALSE(r.enabled);
    }
}

TEST_F(UnitReports, TheCellsShowTheUnitsOrdersCargoReadinessAndOwner) {
  populate();
  TestClient& c = *m_client;
  m_tank->m_orders = one_order(ORDER_SENTRY);
  // The order list and the index into it are set together; the cell shows the order the index
  // points at.
  m_tank->m_cur_order = 0;
  GameUnit* rider = add_unit("IN", m_tank->m_loc, 1);
  // The same id twice makes the cell count two of the rider's type without a second unit.
  m_tank->m_cargo = {rider->m_unit_id, rider->m_unit_id};
  m_tank->m_capital = true;
  m_tank->m_dug_in = true;
  const struct {
    int32_t column;
    const GameUnit* unit;
    std::string text;
  } cases[] = {
      {625, m_tank, "Sentry"},
      {625, m_third, "No Orders"},
      {633, m_tank, std::string(" 2 ") + rider->m_type_rec->abbreviation},
      {633, m_third, ""},
      {627, m_tank, "(*)(D)"},
      {628, m_tank, describe_unit_readiness(*m_tank)},
      {630, m_tank, "Not Applicable"},
      {631, m_tank, "Not Applicable"},
      {632, m_tank, "-"},
      {635, m_enemy, "Player 2"},
      {635, m_tank, "Player 1"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.column);
    // cell_text is static and takes the column's id, not its position, so these cases need no
    // window.
    EXPECT_EQ(UnitGroupingWindow::cell_text(*k.unit, k.column), k.text);
  }
  // The readiness case above compares the cell with the same function that fills it; this looks at
  // the text itself.
  EXPECT_NE(describe_unit_readiness(*m_tank).find(" ("), std::string::npos);
  (void)c;
}

TEST_F(UnitReports, TheOneUnitMenuOffersTheOrdersTheUnitCanTakeAndRunsThemOnThatUnit) {
  populate();
  TestClient& c = *m_client;
  c.m_active_player = 0;
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  plat::Hwnd list = plat::dialog_item(m_window->window(), IDC_REPORT_LIST);
  plat::list_view_set_selected(list, 1, true);  // Brill, not the shown unit
  std::vector<PopupItem> rows;
  report_menu_items(c, m_tank->m_unit_id, rows, REPORT_UNITS);
  AvailableOrders orders;
  list_available_orders(c, m_tank, true, orders);
  // count comes first because indexing a missing command would insert it into the map, and the
  // loop below would then walk it too.
  ASSERT_TRUE(orders.count(2028) && orders[2028]);
  // The queue rows, a separator, then one item per enabled order.
  ASSERT_GT(rows.size(), 8u);
  EXPECT_EQ(rows[6].command, 2500);
  // Command 0 is the separator, so rows 0 to 7 are the fixed part and the orders start at row 8.
  EXPECT_EQ(rows[7].command, 0);
  size_t enabled = 0;
  for (const auto& [command, on] : orders) {
    int item = 0;
    std::string label;
    // An order counts only if it is enabled and has a menu item for this unit's type. With five
    // such orders the menu has 13 rows.
    enabled += on && order_menu_item(m_tank->m_type_rec, command, item, label);
  }
  EXPECT_EQ(rows.size(), 8 + enabled);
  // The menu row has its own number: Sentry is 1979 here and 2028 among the available orders.
  const auto sentry = std::find_if(rows.begin(), rows.end(), [](const PopupItem& r) { return r.command == 1979; });
  ASSERT_NE(sentry, rows.end());
  EXPECT_STREQ(sentry->text, "Sentry");

  // The player right-clicks the row and picks Sentry: the report's unit gets it.
  c.show_unit_info(m_city, 80);
  bool chosen = false;
  // The callback is tried repeatedly while messages are pumped. Choosing fails until the menu is
  // up, and chosen stops a second pick; the null result says there is no dialog to answer.
  DialogAnswers picker([&]() -> plat::Hwnd {
    if (!chosen && plat::choose_popup_item(1979)) chosen = true;
    return nullptr;
  });
  g_sent.clear();
  plat::simulate_click(list, {20, 30}, plat::MouseButton::Right);
  pump_until([&] { return chosen; }, 3000);
  pump_for(50);
  ASSERT_TRUE(chosen);
  ASSERT_EQ(count_sent(CMD_SET_ORDERS), 1);
  // The city is the shown unit, so an order sent to the tank can only have come from the report's
  // selection.
  EXPECT_EQ(g_sent.back().unit_id, m_tank->m_unit_id);
  // The id is cleared once the menu is done; a leftover one would send the next map popup's order
  // to Brill.
  EXPECT_EQ(g_popup_unit, -1);
  // A map popup afterwards acts on the shown unit again.
  EXPECT_FALSE(run_popup_unit_order(c, 1979));
}

TEST_F(UnitReports, AKeyInTheReportRunsItsFirstBindingsOrderOnTheOneSelectedUnit) {
  populate();
  TestClient& c = *m_client;
  c.m_active_player = 0;
  // The bindings are global and put back on the last line. The checks between are all EXPECT, so a
  // failed one does not skip that.
  const std::vector<KeyBinding> saved = g_key_bindings;
  // Sentry sends an order; Ignore only takes the unit out of the queue.
  g_key_bindings = {{'S', 2028, KEY_MOD_CTRL}, {'S', 2026, 0}, {'Q', 2028, 0}, {'Q', 2026, 0}};
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  plat::Hwnd list = plat::dialog_item(m_window->window(), IDC_REPORT_LIST);
  plat::list_view_set_selected(list, 1, true);
  plat::set_focus(list);
  enum Result { NOTHING, SENTRY, IGNORED };
  // Presses one key and tells from its effects what ran. Each press starts with the tank queued
  // and nothing sent, so that one case cannot colour the next.
  const auto press = [&](unsigned vk, unsigned modifiers) {
    c.requeue_unit(m_tank, false);
    g_sent.clear();
    // The modifier keys are held while the key is pressed.
    plat::note_key_state(plat::VK_CONTROL, modifiers & plat::MOD_CTRL);
    plat::note_key_state(plat::VK_SHIFT, modifiers & plat::MOD_SHIFT);
    plat::simulate_key(list, vk, modifiers);
    // The message is handled before the modifiers are released, since the handler may look at the
    // key state only then.
    plat::pump_pending();
    plat::note_key_state(plat::VK_CONTROL, false);
    plat::note_key_state(plat::VK_SHIFT, false);
    // An order sent is tested first, because Sentry also takes the unit out of the queue; only an
    // empty g_sent tells Ignore from it.
    if (g_sent.size() == 1 && g_sent[0].type == CMD_SET_ORDERS && g_sent[0].unit_id == m_tank->m_unit_id) return SENTRY;
    return g_sent.empty() && !c.is_unit_queued(m_tank) ? IGNORED : NOTHING;
  };
  const struct {
    unsigned vk;
    unsigned modifiers;
    Result result;
  } cases[] = {
      {'S', 0, IGNORED},                          // the binding without modifiers
      {'S', plat::MOD_CTRL, SENTRY},              // exactly Ctrl
      {'S', plat::MOD_CTRL | plat::MOD_SHIFT, NOTHING},
      {'Q', 0, SENTRY},                           // only the first binding of the key
      {'X', 0, NOTHING},                          // bound to nothing
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.vk + 1000 * k.modifiers);
    EXPECT_EQ(press(k.vk, k.modifiers), k.result);
  }
  // Down moves the selection as a list does and runs nothing.
  g_sent.clear();
  plat::simulate_key(list, plat::VK_DOWN);
  plat::pump_pending();
  EXPECT_TRUE(g_sent.empty());
  // Two rows selected: keys do nothing.
  plat::list_view_set_selected(list, 0, true);
  plat::list_view_set_selected(list, 1, true);
  // With one row selected Q gave SENTRY, so NOTHING here comes from the selection and not from the
  // binding.
  EXPECT_EQ(press('Q', 0), NOTHING);
  g_key_bindings = saved;
}

TEST_F(UnitReports, TheNextWindowOpensWhereTheLastClosed) {
  populate();
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  plat::Hwnd d = m_window->window();
  plat::move_window(d, 40, 30, 700, 420);
  plat::pump_pending();
  // The position is read back instead of taken as 40, 30, in case the window was placed elsewhere.
  const plat::Rect placed = plat::window_rect(d);
  // The explicit close is needed: the assignment below constructs the new window before it
  // destroys the old object, so the place would not be remembered in time.
  m_window->close();
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_CITY_TYPES);
  d = m_window->window();
  plat::pump_pending();
  EXPECT_EQ(plat::window_rect(d).left, placed.left);
  EXPECT_EQ(plat::window_rect(d).top, placed.top);
  EXPECT_EQ(plat::window_rect(d).width(), 700);
  EXPECT_EQ(plat::window_rect(d).height(), 420);
  // Shrunk to 60 by 200 it closes without changing where the next one opens.
  plat::move_window(d, 10, 10, 60, 200);
  plat::pump_pending();
  m_window->close();
  m_window->set_kind(REPORT_UNITS);
  plat::pump_pending();
  // 700 is the width from the first close; the 60 of the second was not kept. The same object
  // reopens here through set_kind.
  EXPECT_EQ(plat::window_rect(m_window->window()).width(), 700);
  EXPECT_TRUE(plat::save_window_png(m_window->window(), screenshot_path("unit_report_233_reopened.png")));
}

TEST_F(UnitReports, RowsAreStripedAndTheWindowTakesTheKeysUnderTheMouse) {
  populate();
  m_window = std::make_unique<UnitGroupingWindow>(REPORT_UNITS);
  plat::Hwnd d = m_window->window();
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  ASSERT_EQ(m_window->row_count(), 3);
  plat::Hwnd list = plat::dialog_item(d, IDC_REPORT_LIST);
  std::set<plat::ColorRef> seen;
  // Walks down one column of pixels near the left edge and collects the colours met. Both stripe
  // colours must turn up, at whatever height the rows lie.
  for (int y = 24; y < plat::client_rect(list).height() - 4; ++y) seen.insert(plat::window_pixel(list, 2, y));
  EXPECT_TRUE(seen.count(plat::rgb(240, 240, 240)));
  EXPECT_TRUE(seen.count(plat::rgb(255, 255, 255)));
  // The pointer over the window's own background takes the keys there.
  plat::set_focus(g_main_window);
  plat::pump_pending();
  // Without this the last check could pass merely because d had the focus all along.
  ASSERT_EQ(plat::focus_window(), g_main_window);
  // The point is in the window's own coordinates, near its corner and outside the list.
  plat::simulate_mouse_move(d, {2, 2});
  plat::pump_pending();
  EXPECT_EQ(plat::focus_window(), d);
}

}  // namespace
