// The production question, answered by clicks in dialog 139: the orders and
// commands each answer sends, the group dialog of idle producers, and the
// count field that must hold a number.
#include <gtest/gtest.h>

#include <climits>

#include "playclient/production_choice.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// What the client sent, kept whole.
struct Sent {
  int32_t type = -1;
  std::vector<int32_t> kinds;
  std::vector<int32_t> values;  // ValueOrder values, ProductionOrder counts
  int32_t cur_order = -2;
  std::vector<int32_t> ids;
  int32_t product = 0;
  int32_t count = 0;
};
std::vector<Sent> g_kept;

void keep(Command& c) {
  Sent s;
  s.type = c.m_command_type;
  if (auto* o = dynamic_cast<OrdersCommand*>(&c)) {
    s.cur_order = o->m_cur_order;
    for (const auto& order : o->m_orders) {
      s.kinds.push_back(order->m_kind);
      if (auto* v = dynamic_cast<ValueOrder*>(order.get())) s.values.push_back(v->m_value);
      if (auto* p = dynamic_cast<ProductionOrder*>(order.get())) {
        s.values.push_back(p->m_count);
        s.product = p->m_product.Value();
      }
    }
  }
  if (auto* p = dynamic_cast<ProductionCommand*>(&c)) {
    s.ids = p->m_producer_ids;
    s.product = p->m_product;
    s.count = p->m_count;
  }
  g_kept.push_back(s);
}

class Production : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    find_unit_pictures(m_units);
    g_kept.clear();
    g_on_command = keep;
  }
  GameUnit* city(MapLoc at) {
    colour_seats(*m_client);
    GameUnit* u = add_unit("CI", at, 0);
    u->m_name = ("City " + std::to_string(at.x)).c_str();
    return u;
  }
  DialogAnswers answers{[] { return production_dialog_window(); }};
};

TEST_F(Production, NoneWithAnAlertOrdersTheAlertAndNoneWithoutOneSendsNothing) {
  TestClient& c = make_client();
  GameUnit* producer = city(MapLoc(3, 3));
  answers.then([](plat::Hwnd d) {
    click_item(d, IDC_PROD_NONE);
    click_item(d, IDC_PROD_ALERT);
    plat::set_dialog_item_text(d, IDC_PROD_ALERT_VALUE, "60");
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("production_139.png")));
    click_item(d, IDC_PROD_SET_SINGLE);
  });
  c.ask_production(*producer);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0].type, CMD_SET_ORDERS);
  EXPECT_EQ(g_kept[0].kinds, (std::vector<int32_t>{ORDER_PROD_EFF_TO, ORDER_ALERT}));
  EXPECT_EQ(g_kept[0].values, (std::vector<int32_t>{60, -1}));
  EXPECT_EQ(g_kept[0].cur_order, 0);

  // Alert off (the toggle back), and a producer without orders: nothing at all.
  answers.then([](plat::Hwnd d) { click_item(d, IDC_PROD_SET_SINGLE); });
  g_kept.clear();
  c.ask_production(*producer);
  EXPECT_TRUE(g_kept.empty());
}

TEST_F(Production, ACountGivesProducingWithAnAlertAndUnlimitedProducingAlone) {
  TestClient& c = make_client();
  GameUnit* producer = city(MapLoc(3, 3));
  answers.then([](plat::Hwnd d) {
    click_item(d, IDC_PROD_ROW0);
    // A type row disables the alert controls.
    EXPECT_FALSE(plat::is_enabled(plat::dialog_item(d, IDC_PROD_ALERT)));
    click_item(d, IDC_PROD_UNLIMITED);
    EXPECT_TRUE(plat::is_enabled(plat::dialog_item(d, IDC_PROD_NUMBER)));
    plat::set_dialog_item_text(d, IDC_PROD_NUMBER, "5");
    click_item(d, IDC_PROD_SET_SINGLE);
  });
  answers.then([](plat::Hwnd d) {
    click_item(d, IDC_PROD_ROW0);
    click_item(d, IDC_PROD_SET_SINGLE);
  });
  c.ask_production(*producer);
  c.ask_production(*producer);
  ASSERT_EQ(g_kept.size(), 2u);
  EXPECT_EQ(g_kept[0].kinds, (std::vector<int32_t>{ORDER_PRODUCING, ORDER_ALERT}));
  EXPECT_EQ(g_kept[0].values, (std::vector<int32_t>{5, -1}));
  EXPECT_EQ(g_kept[0].cur_order, 0);
  EXPECT_EQ(g_kept[1].kinds, (std::vector<int32_t>{ORDER_PRODUCING}));
  EXPECT_EQ(g_kept[1].values, (std::vector<int32_t>{INT_MAX}));
  const UnitType* ci = m_units.find_type(BasicId("CI"));
  ASSERT_NE(ci, nullptr);
  ASSERT_FALSE(ci->production.empty());
  EXPECT_EQ(g_kept[0].product, ci->production.front().type.Value());
}

TEST_F(Production, AnEmptyOrBrokenCountIsRefusedAndTheDialogStays) {
  TestClient& c = make_client();
  GameUnit* producer = city(MapLoc(3, 3));
  bool still_open = false;
  answers.then([&](plat::Hwnd d) {
    click_item(d, IDC_PROD_ROW0);
    click_item(d, IDC_PROD_UNLIMITED);
    for (const char* text : {"", "abc", "0", "-3"}) {
      plat::set_dialog_item_text(d, IDC_PROD_NUMBER, text);
      click_item(d, IDC_PROD_SET_SINGLE);
      EXPECT_EQ(production_dialog_window(), d) << text;
    }
    still_open = production_dialog_window() == d;
    // Escape does not close the question either.
    plat::simulate_key(d, plat::VK_ESCAPE);
    plat::pump_pending();
    EXPECT_EQ(production_dialog_window(), d);
    plat::set_dialog_item_text(d, IDC_PROD_NUMBER, "2");
    click_item(d, IDC_PROD_SET_SINGLE);
  });
  c.ask_production(*producer);
  EXPECT_TRUE(still_open);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0].values, (std::vector<int32_t>{2, -1}));
}

TEST_F(Production, IdleProducersAboveTheToleranceShareOneGroupDialog) {
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 2);
  TestClient& c = make_client();
  GameUnit* a = city(MapLoc(1, 1));
  GameUnit* b = city(MapLoc(5, 1));
  GameUnit* d3 = city(MapLoc(9, 1));
  answers.then([](plat::Hwnd d) {
    // Group mode: the producer's own part is hidden, the group buttons show.
    EXPECT_FALSE(plat::is_visible(plat::dialog_item(d, IDC_PROD_NAME)));
    EXPECT_TRUE(plat::is_visible(plat::dialog_item(d, IDC_PROD_SET_INDIVIDUALLY)));
    click_item(d, IDC_PROD_ROW0);
    // The selected row counts the group's three on top of what is in production.
    EXPECT_EQ(plat::dialog_item_text(d, IDC_PROD_IN_PROD0), "3");
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("production_group_139.png")));
    click_item(d, IDC_PROD_SET_GROUP);
  });
  c.ask_production_for_idle();
  EXPECT_EQ(answers.opened(), 1);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0].type, CMD_PRODUCTION);
  EXPECT_EQ(g_kept[0].ids, (std::vector<int32_t>{a->m_unit_id, b->m_unit_id, d3->m_unit_id}));
  EXPECT_EQ(g_kept[0].count, INT_MAX);
}

TEST_F(Production, SetIndividuallyOrAGroupWithinTheToleranceAsksEachProducer) {
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 2);
  TestClient& c = make_client();
  city(MapLoc(1, 1));
  city(MapLoc(5, 1));
  city(MapLoc(9, 1));
  answers.then([](plat::Hwnd d) {
    click_item(d, IDC_PROD_PAUSE);
    click_item(d, IDC_PROD_SET_INDIVIDUALLY);
  });
  for (int i = 0; i < 3; ++i)
    answers.then([](plat::Hwnd d) {
      // Single mode: "Set Production" is the third button.
      EXPECT_TRUE(plat::is_visible(plat::dialog_item(d, IDC_PROD_SET_SINGLE)));
      EXPECT_FALSE(plat::is_visible(plat::dialog_item(d, IDC_PROD_SET_GROUP)));
      click_item(d, IDC_PROD_ROW0);
      click_item(d, IDC_PROD_SET_SINGLE);
    });
  c.ask_production_for_idle();
  EXPECT_EQ(answers.opened(), 4);
  EXPECT_EQ(count_sent(CMD_SET_ORDERS), 3);
  EXPECT_EQ(count_sent(CMD_PRODUCTION), 0);
  EXPECT_TRUE(c.pause_when_done());

  // Within the tolerance: one single dialog each, no group.
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 5);
  g_sent.clear();
  for (const auto& [id, unit] : c.m_units) unit->m_orders.clear();
  for (int i = 0; i < 3; ++i)
    answers.then([](plat::Hwnd d) {
      EXPECT_FALSE(plat::is_visible(plat::dialog_item(d, IDC_PROD_SET_INDIVIDUALLY)));
      click_item(d, IDC_PROD_SET_SINGLE);
    });
  c.ask_production_for_idle();
  EXPECT_EQ(answers.opened(), 7);
  EXPECT_EQ(count_sent(CMD_PRODUCTION), 0);
}

TEST_F(Production, GroupNoneStopsEveryProducer) {
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 2);
  TestClient& c = make_client();
  for (int x : {1, 4, 7}) city(MapLoc(x, 2));
  answers.then([](plat::Hwnd d) { click_item(d, IDC_PROD_SET_GROUP); });
  c.ask_production_for_idle();
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0].type, CMD_PRODUCTION);
  EXPECT_EQ(g_kept[0].product, -1);
}

// The first turn's questions end on the capital: the cursor and the view go
// where the information window points, and when the end-turn offer is
// declined the capital taken up again is in view, wherever the view was.
TEST_F(Production, AfterTheFirstQuestionsTheCapitalShownIsOnTheCursorAndInView) {
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 2);
  TestClient& c = make_client();
  // A map larger than the window, so that a square can lie out of view.
  use_land_map(c, 60, 50);
  c.m_active_player = c.player();
  GameUnit* capital = city(MapLoc(5, 5));
  capital->m_capital = true;
  GameUnit* other = city(MapLoc(50, 40));
  for (int i = 0; i < 2; ++i)
    answers.then([](plat::Hwnd d) {
      click_item(d, IDC_PROD_ROW0);
      click_item(d, IDC_PROD_SET_SINGLE);
    });
  c.ask_production_for_idle();
  ASSERT_EQ(answers.opened(), 2);
  // The last question was asked over the other city; the capital is shown now.
  EXPECT_EQ(c.shown_unit(), capital);
  EXPECT_EQ(c.cursor_square(), capital->m_loc);
  EXPECT_TRUE(c.square_well_in_view(capital->m_loc, 2));

  c.center_on(other->m_loc);
  ASSERT_FALSE(c.square_well_in_view(capital->m_loc, 0));
  c.on_app_message(g_main_window, UM_END_TURN_CANCELLED, 0, 0);
  EXPECT_EQ(c.current_unit(), capital);
  EXPECT_TRUE(c.square_well_in_view(capital->m_loc, 2));
}

TEST(ProductionRows, TheFirstRowShownKeepsThePreselectionInView) {
  struct Case {
    int selected, n, top;
  };
  for (const Case& k : {Case{-1, 20, 0}, Case{3, 8, 0}, Case{7, 8, 0}, Case{2, 20, 0}, Case{10, 20, 10},
                        Case{15, 20, 12}, Case{19, 20, 12}})
    EXPECT_EQ(production_first_row(k.selected, k.n), k.top) << k.selected << " of " << k.n;
}

}  // namespace
