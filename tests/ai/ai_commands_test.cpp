// The commands the computer player sends: what each builder puts in the command,
// the type that the run flag selects, and the queue that insert_go_home resends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/ai_rest_fixture.h"

using namespace airest;

namespace {

// The empty subclass gives these tests their own suite name while SetUp of the base installs the
// recording sink and empties the recorded commands and prepared answers before each test.
class AICommands : public AIRest {};

TEST_F(AICommands, EveryBuilderSendsItsOrdersOnceForTheUnit) {
  auto ai = make_ai("");
  PluginAIPlayer& p = *ai;
  const MapLoc sq(3, 4);
  struct Case {
    const char* name;
    std::function<int(bool run)> send;
    std::string orders;
    // False for the two builders that are not handed the flag, so the test expects CMD_SET_ORDERS
    // from them in both passes.
    bool takes_run;
  };
  // The expected texts are in the format of describe: the order's kind number, then squares in
  // parentheses, "=" before a value and "@" before a target unit. So "18 31(3,4)" is a queue of
  // two orders, of which only the second carries a square.
  const std::vector<Case> cases = {
      {"move to", [&](bool r) { return p.order_move_to(9, sq, r); }, "31(3,4)", true},
      {"drop and move", [&](bool r) { return p.order_drop_and_move(9, sq, r); }, "19 31(3,4)", true},
      {"go home", [&](bool r) { return p.order_go_home(9, r); }, "18", true},
      {"explore", [&](bool r) { return p.order_explore(9, r); }, "17", true},
      {"move then explore", [&](bool r) { return p.order_move_then_explore(9, sq, r); }, "31(3,4) 17", true},
      {"escort", [&](bool r) { return p.order_escort(9, 44, r); }, "41@44", true},
      {"range fire", [&](bool r) { return p.order_range_fire(9, sq, r); }, "37(3,4)", true},
      {"patrol", [&](bool r) { return p.order_patrol(9, sq, r); }, "34(3,4)", true},
      {"go home then move", [&](bool r) { return p.order_go_home_then_move(9, sq, r); }, "18 31(3,4)", true},
      {"launch", [&](bool r) { return p.order_launch(9, r); }, "0", true},
      {"exploit", [&](bool r) { return p.order_exploit(9, r); }, "26", true},
      {"road", [&](bool) { return p.order_build_road_at(9, sq); }, "31(3,4) 46=0", false},
      {"mine", [&](bool) { return p.order_mine_at(9, sq); }, "31(3,4) 47=0", false},
      {"supply producer", [&](bool r) { return p.order_supply(9, false, r); }, "27=9", true},
      {"supply drain", [&](bool r) { return p.order_supply(9, true, r); }, "28=9", true},
      {"re-enter", [&](bool r) { return p.order_reenter(9, r); }, "1", true},
      {"detonate", [&](bool r) { return p.order_detonate(9, r); }, "22", true},
      {"change", [&](bool r) { return p.order_change(9, r); }, "21", true},
      {"rise", [&](bool r) { return p.order_rise(9, r); }, "25", true},
      {"dive", [&](bool r) { return p.order_dive(9, r); }, "24", true},
      {"dig in", [&](bool r) { return p.order_dig_in(9, r); }, "14", true},
  };
  for (const Case& c : cases)
    for (bool run : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (run ? " (run)" : ""));
      // The record is one static list shared by all cases; without this the size check below would
      // count the commands of earlier passes.
      recorded().clear();
      // One answer is used up by each command, so a builder that sent a second command would get 0
      // for it instead of 59.
      answers().push_back(59);  // the sender hands back whatever the sink answers
      EXPECT_EQ(c.send(run), 59);
      // This must stop the test when it fails, since the next line reads element 0.
      ASSERT_EQ(recorded().size(), 1u);
      const Recorded& r = recorded()[0];
      EXPECT_EQ(r.type, run && c.takes_run ? CMD_SET_ORDERS_EXECUTE : CMD_SET_ORDERS);
      EXPECT_EQ(r.player, 1);
      EXPECT_EQ(r.unit_id, 9);
      EXPECT_EQ(r.cur_order, 0);
      EXPECT_EQ(describe(r.orders), c.orders);
    }
}

TEST_F(AICommands, GenericSendersAndOnePurposeCommands) {
  auto ai = make_ai("", {{12, "IN", MapLoc(2, 2)}});

  OrderList orders;
  orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  orders.push_back(std::make_unique<UnitOrder>(ORDER_EXPLORE));
  // The current order is 1, the second in the queue, and the run flag turns the command into the
  // executing type.
  ai->send_orders(orders, 1, 12, true);
  EXPECT_TRUE(orders.empty());  // the sender's own orders are gone after the send

  // Emptying a queue never runs the unit, even in the player's turn.
  ai->clear_orders(12);
  // The four commands are checked by position below, so the order of these calls fixes which index
  // belongs to which sender.
  ai->run_unit(12);
  ai->disband_unit(*ai->own_unit(12));
  ASSERT_EQ(recorded().size(), 4u);
  EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS_EXECUTE);
  EXPECT_EQ(recorded()[0].cur_order, 1);
  EXPECT_EQ(describe(recorded()[0].orders), "4 17");
  EXPECT_EQ(recorded()[1].type, CMD_SET_ORDERS);
  // An empty queue has no current order and carries -1. Recorded starts at -2, so this value can
  // only have come from the command itself.
  EXPECT_EQ(recorded()[1].cur_order, -1);
  EXPECT_TRUE(recorded()[1].orders.empty());
  EXPECT_EQ(recorded()[2].type, CMD_EXECUTE_ORDERS);
  EXPECT_EQ(recorded()[2].unit_id, 12);
  EXPECT_EQ(recorded()[3].type, CMD_DISBAND);
  EXPECT_EQ(recorded()[3].ids, std::vector<int32_t>{12});
  for (const Recorded& r : recorded()) EXPECT_EQ(r.player, 1);

  // Without a sink every command is refused.
  ai_library().send_command = nullptr;
  // The refusal code is handed back as the result. The sink needs no restoring here, because SetUp
  // installs it again for the next test.
  EXPECT_EQ(ai->run_unit(12), 20);
}

TEST_F(AICommands, InsertGoHomePutsGoHomeAtTheCurrentOrderAndDropsTheLast) {
  struct Case {
    const char* name;
    std::vector<int32_t> queue;
    int32_t cur;
    std::string expected;
  };
  // Go home is kind 18. With the queue 4 17 14 and current order 1 it goes in at index 1, giving 4
  // 18 17 14, and dropping the last order leaves 4 18 17. An empty queue has nothing to drop and
  // becomes just 18.
  const Case cases[] = {
      {"middle of three", {ORDER_SENTRY, ORDER_EXPLORE, ORDER_DIG_IN}, 1, "4 18 17"},
      {"only order current", {ORDER_EXPLORE}, 0, "18"},
      {"no orders", {}, -1, "18"},
      {"first of two", {ORDER_SENTRY, ORDER_EXPLORE}, 0, "18 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case also empties the record, because make_ai clears it after the
    // first game event.
    auto ai = make_ai("", {{12, "IN", MapLoc(2, 2)}});
    AIUnit& unit = *ai->own_unit(12);
    unit.m_orders.clear();
    for (int32_t kind : c.queue) unit.m_orders.push_back(std::make_unique<UnitOrder>(kind));
    unit.m_cur_order = c.cur;
    ai->insert_go_home(unit, true);
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS_EXECUTE);
    // The current order is sent as it was, even the -1 of the empty queue, although the command
    // then holds one order.
    EXPECT_EQ(recorded()[0].cur_order, c.cur);
    EXPECT_EQ(describe(recorded()[0].orders), c.expected);
    EXPECT_EQ(unit.m_orders.size(), c.queue.size());  // the unit's own queue is untouched
  }
}

TEST_F(AICommands, BuildAtPicksATypeThatCanStandOnTheTarget) {
  struct Case {
    const char* name;
    const char* script;
    MapLoc target;
    int result;
    std::string orders;
  };
  const BasicId py("PY");
  // This is the text of a production order: start turn and turns left are both -1, remaining and
  // count are both 1.
  const std::string building = "30<" + std::to_string(py.Value()) + " -1 -1 1 1>";
  // WX has an INT_MAX move cost on 'L' and PY has no such entry, so on the land square (2,2) only
  // PY can stand. The last case lists WX twice around it, so a blind draw would be wrong two times
  // in three.
  const Case cases[] = {
      {"empty list", "", MapLoc(2, 2), 20, ""},
      {"no type fits the land", "[BRN_UT_FORT][WX]\n", MapLoc(2, 2), 20, ""},
      {"the one that fits", "[BRN_UT_FORT][WX][PY][WX]\n", MapLoc(2, 2), 0, "31(2,2) 46=0 " + building},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ai = make_ai(c.script);
    for (int round = 0; round < 5; ++round) {  // the draw is random; the outcome is not
      // Here the same player serves all five rounds, so make_ai does not clear the record between
      // them.
      recorded().clear();
      EXPECT_EQ(ai->order_build_at(7, TL_FORT, c.target), c.result);
      if (c.orders.empty()) {
        // Result 20 comes with no command at all, not with a partial queue that moves the unit and
        // then builds nothing.
        EXPECT_TRUE(recorded().empty());
      } else {
        ASSERT_EQ(recorded().size(), 1u);
        EXPECT_EQ(recorded()[0].type, CMD_SET_ORDERS);
        EXPECT_EQ(recorded()[0].cur_order, 0);
        EXPECT_EQ(describe(recorded()[0].orders), c.orders);
      }
    }
  }
}

}  // namespace
