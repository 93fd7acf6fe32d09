// The default computer player, loaded through the real plug-in host, plays one
// turn and spends its buy points on a small engine game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_event.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_order.h"
#include "control/ai_host.h"
#include "control/ai_player.h"
#include "engine/engine_unit.h"
#include "platform/core/library.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/small_game.h"

namespace {

using testsupport::ScopedEnv;

// What the plug-in sent, as far as the test looks at it.
struct Sent {
  int32_t type = -1;
  int32_t player = -1;
  int32_t unit_id = -1;         // orders
  bool produces = false;        // orders: the first order makes something
  std::vector<UnitPurchase> purchases;
};

std::mutex g_sent_lock;
std::vector<Sent> g_sent;
std::vector<std::string> g_boxes;

// The plug-in's sink: every command is taken (0) and recorded. Classes follow
// from the type; the command comes from the plug-in's own copy of them.
int record(Command* command) {
  Sent s;
  s.type = command->m_command_type;
  s.player = command->m_player;
  if (s.type == CMD_SET_ORDERS || s.type == CMD_SET_ORDERS_EXECUTE) {
    const auto* c = static_cast<const OrdersCommand*>(command);
    s.unit_id = c->m_unit_id;
    s.produces = !c->m_orders.empty() && c->m_orders.front()->m_kind == ORDER_PRODUCING;
  }
  if (s.type == CMD_BUY_UNITS) s.purchases = static_cast<const BuyUnitsCommand*>(command)->m_purchases;
  std::lock_guard<std::mutex> lock(g_sent_lock);
  g_sent.push_back(std::move(s));
  return 0;
}

void record_box(const char* caption, const char* text) {
  std::lock_guard<std::mutex> lock(g_sent_lock);
  g_boxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

std::vector<Sent> take_sent() {
  std::lock_guard<std::mutex> lock(g_sent_lock);
  std::vector<Sent> out;
  out.swap(g_sent);
  return out;
}

class AIPluginTurn : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
    set_ai_message_box(&record_box);
    take_sent();
    g_boxes.clear();
  }
  void TearDown() override {
    m_player.reset();
    unload_ai_plugins();
    set_ai_message_box(nullptr);
    plat::set_plugin_directory("");
    EngineFixture::TearDown();
  }

  // Seat 0 is the computer player with two cities and a unit on a plains map.
  void start() {
    make_engine({{SEAT_AI, "Computer"}, {SEAT_LOCAL_HUMAN, "Human"}}, 12, 10);
    m_cities = {place("CI", 0, MapLoc(2, 2))->id(), place("CI", 0, MapLoc(8, 6))->id()};
    place("IN", 0, MapLoc(3, 3));
    place("CI", 1, MapLoc(10, 1));
    set_ai_databases(&m_engine->m_unit_db, &m_engine->m_terr_db);
    m_player.reset(create_ai_player("Brannock.dll", nullptr, 0));
    ASSERT_NE(m_player, nullptr) << plat::library_error();
    ai_set_send_command_all(&record);
    ai_set_game_event(m_engine->build_game_snapshot(0).release(), 0);
  }
  static void on_turn_thread(uint32_t (*proc)(void*), void* argument) {
    uint32_t result = 99;
    std::thread([&] { result = proc(argument); }).join();
    EXPECT_EQ(result, 0u);
  }

  ScopedEnv m_install{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  std::unique_ptr<AIPlayer> m_player;
  std::vector<int32_t> m_cities;
};

TEST_F(AIPluginTurn, ATurnSetsProductionInTheCitiesAndEndsOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  on_turn_thread(&ai_start_turn_proc, new TurnReportEvent(0, 1));
  const std::vector<Sent> sent = take_sent();
  ASSERT_FALSE(sent.empty());
  int end_turns = 0;
  std::set<int32_t> producing;
  for (const Sent& s : sent) {
    EXPECT_EQ(s.player, 0);
    if (s.type == CMD_END_TURN) ++end_turns;
    if (s.produces) producing.insert(s.unit_id);
  }
  EXPECT_EQ(end_turns, 1);
  EXPECT_EQ(sent.back().type, CMD_END_TURN);
  for (int32_t city : m_cities) EXPECT_EQ(producing.count(city), 1u) << "city " << city;
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(AIPluginTurn, BuyPointsAreSpentInOneCommandWithinTheBudgetInTypeOrder) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Prices that tell the types apart: IN 1, AR 2, FI 3.
  m_engine->m_unit_db.find_type(BasicId("AR"))->buy_points = 2;
  m_engine->m_unit_db.find_type(BasicId("FI"))->buy_points = 3;
  constexpr int32_t kBudget = 7;
  on_turn_thread(&ai_buypoints_proc, new ValueEvent(EVENT_BUY_POINTS, 0, kBudget));
  const std::vector<Sent> sent = take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, CMD_BUY_UNITS);
  EXPECT_EQ(sent[0].player, 0);
  const std::vector<UnitPurchase>& bought = sent[0].purchases;
  ASSERT_FALSE(bought.empty());
  int32_t spent = 0;
  for (size_t i = 0; i < bought.size(); ++i) {
    const UnitType* type = m_engine->m_unit_db.find_type(bought[i].m_type);
    ASSERT_NE(type, nullptr);
    EXPECT_GT(bought[i].m_count, 0);
    spent += type->buy_points * bought[i].m_count;
    if (i > 0) {
      EXPECT_LT(bought[i - 1].m_type.Value(), bought[i].m_type.Value());
    }
  }
  EXPECT_LE(spent, kBudget);
  // The rotation IN, AR, FI (the sea type DD is not in this database) buys IN,
  // AR, FI and IN again; the 7 points are then spent.
  EXPECT_EQ(bought, (std::vector<UnitPurchase>{{BasicId("AR"), 1}, {BasicId("FI"), 1}, {BasicId("IN"), 2}}));
}

}  // namespace
