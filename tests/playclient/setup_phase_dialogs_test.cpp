// The buy-points, placement and city-type selection dialogs, answered by
// clicks: what each click counts and what each answer sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "playclient/setup_phase_dialogs.h"
#include "platform/gui/controls.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// Answers the setup dialogs by clicks and checks both the dialog's state and the commands that
// result. Commands are tallied by count_sent and can be inspected through the g_on_command hook,
// while message boxes are recorded in the client's boxes and answered with box_answer. The reply
// to a sent command comes from g_answer, where 0 accepts and the 20 used here refuses. A dialog
// that is finished is no longer returned by the client's accessor, whereas a hidden one still is.
TEST(BuyStep, CtrlWinsOverShift) {
  EXPECT_EQ(buy_step(false, false), 1);
  EXPECT_EQ(buy_step(true, false), 5);
  EXPECT_EQ(buy_step(false, true), 10);
  EXPECT_EQ(buy_step(true, true), 10);
}

class SetupPhaseDialogs : public ClientFixture {
 protected:
  // The pictures are looked up for the types in m_units, which belongs to the base fixture, so its
  // SetUp has to run first.
  void SetUp() override {
    ClientFixture::SetUp();
    find_unit_pictures(m_units);
  }
  // The number and cost of the row's entry.
  static int number(plat::Hwnd d, int row) { return std::stoi(plat::dialog_item_text(d, IDC_BUY_NUMBER0 + row)); }
  // std::stoi throws when the text holds no number, so reading a row without an entry fails the
  // test instead of giving 0.
  static int cost(plat::Hwnd d, int row) { return std::stoi(plat::dialog_item_text(d, IDC_BUY_COST0 + row)); }
};

TEST_F(SetupPhaseDialogs, BuyPointsCountClicksRefuseOverspendingAndSendExactSpendingAtOnce) {
  TestClient& c = make_client();
  colour_seats(c);
  // The price of the first row is read from the dialog itself, opened once with no points and
  // destroyed again. The budget can then be exactly three units, whatever the unit data says.
  const int each = [&] {
    c.open_buy_points_dialog(0);
    const int v = cost(c.buy_dialog(), 0);
    plat::destroy_window(c.buy_dialog());
    return v;
  }();
  // With a price of zero no number of clicks could overspend, and the checks below would prove
  // nothing.
  ASSERT_GT(each, 0);
  c.open_buy_points_dialog(3 * each);
  plat::Hwnd d = c.buy_dialog();
  ASSERT_NE(d, nullptr);
  // Rows: as many as the types, at most eight, the scroll bar only above eight.
  const size_t types = buy_list().size();
  EXPECT_EQ(plat::is_visible(plat::dialog_item(d, IDC_BUY_SCROLL)), types > 8);
  EXPECT_EQ(plat::dialog_item_text(d, IDC_BUY_LEFT), "Buy Points Left : " + std::to_string(3 * each));

  // The name and the picture of a row both count: a left click adds one unit and a right click
  // takes one away.
  click_item(d, IDC_BUY_NAME0);
  click_item(d, IDC_BUY_PICTURE0);
  EXPECT_EQ(number(d, 0), 2);
  click_item(d, IDC_BUY_NAME0, plat::MouseButton::Right);
  EXPECT_EQ(number(d, 0), 1);
  // Three more clicks bring the number from 1 to 4 with points for 3, so the points left go
  // negative, to minus one price. Clicking is not limited by the budget; the check comes with OK.
  click_item(d, IDC_BUY_NAME0);
  click_item(d, IDC_BUY_NAME0);
  click_item(d, IDC_BUY_NAME0);
  EXPECT_EQ(plat::dialog_item_text(d, IDC_BUY_LEFT), "Buy Points Left : " + std::to_string(-each));
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("buy_points_167.png")));

  // Spent too much: refused, nothing sent, the dialog stays.
  click_item(d, plat::IDOK);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().text, "You have spent too much!");
  EXPECT_EQ(c.boxes.back().caption, "Cannot Continue");
  EXPECT_EQ(count_sent(CMD_BUY_UNITS), 0);
  EXPECT_EQ(c.buy_dialog(), d);

  // Exactly spent: sent at once, no question.
  click_item(d, IDC_BUY_NAME0, plat::MouseButton::Right);
  // The refused attempt has already left a box in the list, so the test compares the count before
  // and after instead of expecting none.
  const size_t boxes = c.boxes.size();
  std::vector<UnitPurchase> purchases;
  g_on_command = [&](Command& cmd) {
    if (auto* b = dynamic_cast<BuyUnitsCommand*>(&cmd)) purchases = b->m_purchases;
  };
  click_item(d, plat::IDOK);
  EXPECT_EQ(c.boxes.size(), boxes);
  EXPECT_EQ(count_sent(CMD_BUY_UNITS), 1);
  // Just the row with a number above zero is sent, as a single entry with its count.
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases[0].m_count, 3);
  EXPECT_EQ(c.buy_dialog(), nullptr);
}

TEST_F(SetupPhaseDialogs, UnderspendingAsksAndARefusedPurchaseKeepsTheDialog) {
  TestClient& c = make_client();
  c.open_buy_points_dialog(1000);
  plat::Hwnd d = c.buy_dialog();
  // Nothing has been bought out of 1000 points, so OK asks first. No leaves the dialog open and
  // sends nothing.
  c.box_answer = plat::IDNO;
  click_item(d, plat::IDOK);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().caption, "Not Everything Spent");
  EXPECT_EQ(count_sent(CMD_BUY_UNITS), 0);
  c.box_answer = plat::IDYES;
  // The command goes out and is counted, but the refusal keeps the dialog, so the player can try
  // again. It closes once the answer is 0.
  g_answer = 20;
  click_item(d, plat::IDOK);
  EXPECT_EQ(count_sent(CMD_BUY_UNITS), 1);
  EXPECT_EQ(c.buy_dialog(), d);
  g_answer = 0;
  click_item(d, plat::IDOK);
  EXPECT_EQ(c.buy_dialog(), nullptr);
}

TEST_F(SetupPhaseDialogs, PlacementListsEveryEntryAndSkipSendsTheTypeAtNoSquare) {
  TestClient& c = make_client();
  const BasicId in("IN"), ar("AR");
  // The same type is listed twice on purpose: entries are not merged, so the list has three, and
  // the status text says 2 of this type among 3 in total.
  c.open_placement_dialog({in, ar, in}, true);
  plat::Hwnd d = c.placement_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(plat::combo_count(plat::dialog_item(d, IDC_PLACE_TYPES)), 3);
  EXPECT_EQ(c.selected_placement_type(), in);
  const std::string name = m_units.find_type(in)->long_name;
  const std::string status = "Set to place " + name + ", (2 left, 3 total units left to place)";
  EXPECT_NE(std::find(g_status_history.begin(), g_status_history.end(), status), g_status_history.end()) << status;
  EXPECT_NE(plat::dialog_item_text(d, IDC_SETUP_TEXT).find("Placement in any explored location"), std::string::npos);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("placement_168.png")));
  EXPECT_TRUE(c.placement_click_armed());
  click_item(d, IDC_PLACE_ARMED);
  EXPECT_FALSE(c.placement_click_armed());
  // Hiding does not end the placement: the client still returns the dialog, and its Skip button is
  // clicked below while it is hidden.
  click_item(d, IDC_PLACE_HIDE);
  EXPECT_FALSE(plat::is_visible(d));
  EXPECT_EQ(c.placement_dialog(), d);

  BasicId type;
  // The flag and the square start with values other than the expected ones, so the checks pass
  // only if the hook has seen the command.
  bool place = true;
  MapLoc at(5, 5);
  g_on_command = [&](Command& cmd) {
    if (auto* t = dynamic_cast<TypeAtLocationCommand*>(&cmd)) {
      type = t->m_type;
      place = t->m_place;
      at = t->m_loc;
    }
  };
  click_item(d, IDC_PLACE_SKIP);
  EXPECT_EQ(count_sent(CMD_PLACE_UNIT), 1);
  EXPECT_EQ(type, in);
  EXPECT_FALSE(place);
  EXPECT_EQ(at, MapLoc(0, 0));
  EXPECT_EQ(c.placement_dialog(), nullptr);
}

TEST_F(SetupPhaseDialogs, CitySelectionSkipsWithFlagZeroAtNoSquare) {
  TestClient& c = make_client();
  c.open_city_type_dialog(2);
  plat::Hwnd d = c.selection_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(plat::dialog_item_text(d, IDC_SETUP_TEXT).find("Number of Selections Remaining:  2"), std::string::npos);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("city_selection_169.png")));
  click_item(d, IDC_SELECT_HIDE);
  EXPECT_FALSE(plat::is_visible(d));
  // Both values start out different from what a skip sends, so an unseen command cannot pass.
  bool select = true;
  MapLoc at(5, 5);
  g_on_command = [&](Command& cmd) {
    if (auto* t = dynamic_cast<LocationFlagCommand*>(&cmd)) {
      select = t->m_select;
      at = t->m_loc;
    }
  };
  click_item(d, IDC_SELECT_SKIP);
  EXPECT_EQ(count_sent(CMD_SELECT_CITY), 1);
  EXPECT_FALSE(select);
  EXPECT_EQ(at, MapLoc(0, 0));
  EXPECT_EQ(c.selection_dialog(), nullptr);
}

TEST_F(SetupPhaseDialogs, EveryTemplateHasUniqueControlIds) {
  register_setup_phase_dialog_templates();
  for (int id : {IDD_BUY_POINTS, IDD_PLACEMENT, IDD_CITY_SELECTION}) {
    const plat::DialogTemplate* t = plat::find_dialog_template(id);
    ASSERT_NE(t, nullptr) << id;
    // A set per dialog: ids may repeat between dialogs but not within one.
    std::set<int> ids;
    for (const plat::DialogControl& k : t->controls) EXPECT_TRUE(ids.insert(k.id).second) << id << ": " << k.id;
  }
}

}  // namespace
