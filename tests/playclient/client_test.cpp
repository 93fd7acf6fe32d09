// The play client's rules on a hand-made model, through the real main window:
// standing orders, the message gate, keys, texts, the end of a game and the
// decisions that end a player's part.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "Source/game_snapshot.h"
#include "Source/order_point.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "control/game_controller.h"
#include "control/player_manager.h"
#include "control/remote_conduit.h"
#include "engine/player_config.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "shell/control_message.h"
#include "playclient/info_panels.h"
#include "playclient/key_tables.h"
#include "platform/core/profile.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/menus.h"
#include "shell/player_record.h"
#include "shell/unit_texts.h"
#include "tests/playclient/client_fixture.h"

namespace {

using namespace pctest;

bool last_status_is(const char* text) { return !g_status_history.empty() && g_status_history.back() == text; }

// ---- standing orders

// A city whose limited run is done stands on its alert order: standing orders
// ask it what to make next, send that, and go on past it.
TEST_F(ClientFixture, AProducerAtTheEndOfItsRunIsAskedWhatToMakeNext) {
  TestClient& c = make_client();
  m_panels->production_answer = BasicId("IN");
  GameUnit* city = add_unit("CI", MapLoc(3, 3), 0, one_order(ORDER_ALERT));
  const int32_t id = city->m_unit_id;
  g_sent.clear();
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return m_panels->production_asked > 0; }));
  EXPECT_EQ(m_panels->asked_producer, id);
  ASSERT_TRUE(pump_until([] { return count_sent(CMD_SET_ORDERS) == 1; }));
  // Asked once: the city leaves the queue and waits for nothing.
  pump_for(200);
  EXPECT_EQ(m_panels->production_asked, 1);
  EXPECT_NE(c.current_unit(), c.find_unit(id));
}

TEST_F(ClientFixture, ASentryUnitIsKeptWhileItsRuleIsOffAndDroppedWhileOn) {
  for (const bool rule_on : {false, true}) {
    SCOPED_TRACE(rule_on);
    set_bool_property(PROP_Q_I_SENTRY, rule_on);
    TestClient& c = make_client();
    GameUnit* guard = add_unit("IN", MapLoc(4, 4), 3, one_order(ORDER_SENTRY));
    g_sent.clear();
    continue_turn();
    if (rule_on) {
      // Dropped: nothing needs the player, so the turn ends (the prompt is off).
      ASSERT_TRUE(pump_until([] { return count_sent(CMD_END_TURN) == 1; }));
      EXPECT_EQ(c.current_unit(), nullptr);
      EXPECT_TRUE(c.unit_queue().empty());
    } else {
      ASSERT_TRUE(pump_until([&] { return c.current_unit() == guard; }));
      pump_for(100);
      EXPECT_EQ(c.shown_unit(), guard);
      EXPECT_EQ(c.cursor_square(), guard->m_loc);
      EXPECT_EQ(count_sent(CMD_END_TURN), 0);
      EXPECT_EQ(count_sent(CMD_EXECUTE_ORDERS), 0);  // a standing order needs no engine call
    }
  }
}

TEST_F(ClientFixture, OrdersThatChangeNothingPassAfterPassStopWithAMessage) {
  TestClient& c = make_client();
  OrderList orders;
  orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{MapLoc(8, 8)}, 0));
  GameUnit* walker = add_unit("IN", MapLoc(2, 2), 3, std::move(orders));
  // The engine accepts every execution, but the unit never moves.
  g_answer = 0;
  continue_turn();
  ASSERT_TRUE(pump_until([] { return last_status_is("Unable To Currently Process These Orders"); }));
  EXPECT_EQ(count_sent(CMD_EXECUTE_ORDERS), RRGamePlayClient::kRepeatLimit + 1);
  EXPECT_EQ(c.current_unit(), walker);
  EXPECT_EQ(count_sent(CMD_END_TURN), 0);
}

TEST_F(ClientFixture, AFlyerHandedOverAtItsRangeLimitIsShownShortOnFuel) {
  TestClient& c = make_client();
  const auto flies = std::find_if(m_units.types.begin(), m_units.types.end(), [](const UnitType* t) {
    return t && t->range > 0 && t->speed >= 3 && !t->is_ground_level() && !t->is_orbital();
  });
  ASSERT_NE(flies, m_units.types.end());
  const int id = (*flies)->basic_id.Value();
  const char type[3] = {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF), 0};
  add_unit("CI", MapLoc(2, 4), 0);
  // No fuel left and just the moves to reach the city three squares away.
  GameUnit* flyer = add_unit(type, MapLoc(5, 4), 3);
  flyer->m_level = LEVEL_OVERFLIGHT;
  flyer->m_fuel = 0;
  ASSERT_TRUE(c.at_range_limit(*flyer));
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return c.current_unit() == flyer; }));
  pump_for(50);
  ASSERT_FALSE(g_status_history.empty());
  EXPECT_EQ(g_status_history.back(), describe_unit(*flyer, c, true));
  EXPECT_NE(g_status_history.back().find("***  SHORT ON FUEL  ***"), std::string::npos) << g_status_history.back();
}

TEST_F(ClientFixture, AUnitGivenAnOrderPointsOrdersCarriesThemOutInTheSameTurn) {
  TestClient& c = make_client();
  GameUnit* walker = add_unit("IN", MapLoc(2, 2), 3);
  auto point = std::make_unique<OrderPoint>(7, 0, MapLoc(2, 2), "Muster");
  point->m_filter = {{FILTER_ANY_LEVEL, 0}, {FILTER_ANY_TYPE, 0}};
  point->m_commands.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{MapLoc(6, 2)}, 0));
  c.m_order_points.push_back(std::move(point));
  // The engine takes the point's orders and hands them back to the unit.
  int orders_sent = 0;
  g_on_command = [&](Command& cmd) {
    auto* o = dynamic_cast<OrdersCommand*>(&cmd);
    if (!o || o->m_unit_id != walker->m_unit_id) return;
    ++orders_sent;
    walker->m_orders = clone_orders(o->m_orders);
    walker->m_cur_order = o->m_cur_order;
  };
  continue_turn();
  ASSERT_TRUE(pump_until([] { return count_sent(CMD_EXECUTE_ORDERS) > 0; }));
  EXPECT_EQ(orders_sent, 1);
  EXPECT_EQ(c.current_unit(), walker);
  EXPECT_EQ(count_sent(CMD_END_TURN), 0);
}

TEST_F(ClientFixture, AnEmptyQueuePostsTheEndOfTurnPrompt) {
  set_bool_property(PROP_ETURN_ALWAYS, true);
  TestClient& c = make_client();
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return m_panels->end_turn_prompts == 1; }));
  // Answered No: the turn stays and processing is halted.
  EXPECT_EQ(count_sent(CMD_END_TURN), 0);
  EXPECT_TRUE(c.my_turn());
  m_panels->end_turn_answer = true;
  plat::post_message(g_main_window, plat::WM_COMMAND, 2237, 0);
  ASSERT_TRUE(pump_until([] { return count_sent(CMD_END_TURN) == 1; }));
  EXPECT_EQ(g_sent.back().player, 0);
}

// ---- the message gate

TEST_F(ClientFixture, AnEventFromAWorkerIsHandledOnceOnTheWindowThreadAndHeldWhileBusy) {
  TestClient& c = make_client();
  auto deliver = [&c](const char* text) {
    std::thread worker([&c, text] {
      c.on_app_message(g_main_window, UM_GAME_EVENT, 0,
                       reinterpret_cast<plat::LParam>(new MessageEvent(0, text)));
    });
    worker.join();
  };
  deliver("first");
  EXPECT_TRUE(c.chat_lines().empty());  // not on the worker
  ASSERT_TRUE(pump_until([&] { return c.chat_lines().size() == 1; }));
  pump_for(50);
  ASSERT_EQ(c.chat_lines().size(), 1u);
  ASSERT_EQ(c.event_threads.size(), 1u);
  EXPECT_EQ(c.event_threads[0], std::this_thread::get_id());

  c.enter_busy();
  c.enter_busy();  // nested: the outermost leave replays
  deliver("second");
  pump_for(100);
  EXPECT_EQ(c.chat_lines().size(), 1u);
  c.leave_busy();
  pump_for(50);
  EXPECT_EQ(c.chat_lines().size(), 1u);
  c.leave_busy();
  ASSERT_TRUE(pump_until([&] { return c.chat_lines().size() == 2; }));
  EXPECT_EQ(c.chat_lines().back(), "second");
}

// ---- keys

TEST_F(ClientFixture, TheDefaultKeysAndTheirAliasesComeFromTwoTablesOf54And40) {
  static_assert(kDefaultGameKeyCount == 54 && kGameKeyAliasCount == 40);
  TestClient& c = make_client();
  c.load_default_hot_keys();
  ASSERT_EQ(c.m_bindings.size(), 54u);
  c.hot_keys_loaded();
  int bound_sources = 0;
  for (const KeyAlias& a : g_game_key_aliases)
    bound_sources += std::any_of(g_default_game_keys, g_default_game_keys + 54,
                                 [&a](const KeyBinding& b) { return b.command == a.source; });
  EXPECT_EQ(c.m_bindings.size(), 54u + static_cast<size_t>(bound_sources));
  // Each copy keeps its source's key: W waits, and so does its alias 1977.
  auto bound = [&c](int command) {
    for (const KeyBinding& b : c.m_bindings)
      if (b.command == command) return b.virtual_key;
    return -1;
  };
  EXPECT_EQ(bound(1977), 'W');
  EXPECT_EQ(bound(2504), -1);  // its source 2503 is not bound by default
  // Names: whole names only, and the two the play client maps its own way.
  EXPECT_EQ(game_key_command("MV_S"), 2409);
  EXPECT_EQ(game_key_command("MV_M_OF"), 2397);
  EXPECT_EQ(game_key_command("ACT_CEN_Q"), 2504);
  EXPECT_EQ(game_key_command("GLC_PAUSE"), 0);
  EXPECT_EQ(game_key_command("ME_UNDO"), 0);
}

TEST_F(ClientFixture, HeldKeysDoNotRepeatShiftSIsNotSAndNumpad8DoesNothingOnTheMap) {
  TestClient& c = make_client();
  GameUnit* walker = add_unit("IN", MapLoc(5, 5), 3);
  c.load_default_hot_keys();
  c.hot_keys_loaded();
  c.add_hot_key("SB_NEXT", "S", "Shift");
  c.show_unit_info(walker, 80);
  pump_for(100);
  c.commands.clear();
  g_sent.clear();

  // C centres the cursor (140); held down it runs once, again after a key-up.
  plat::simulate_key_down(g_main_window, 'C');
  plat::simulate_key_down(g_main_window, 'C', 0, true);
  plat::simulate_key_down(g_main_window, 'C', 0, true);
  pump_for(50);
  EXPECT_EQ(std::count(c.commands.begin(), c.commands.end(), 140), 1);
  plat::simulate_key_up(g_main_window, 'C');
  plat::simulate_key(g_main_window, 'C');
  pump_for(50);
  EXPECT_EQ(std::count(c.commands.begin(), c.commands.end(), 140), 2);

  // Shift+S is its own binding (the next status message), not S (sentry).
  plat::simulate_key_down(g_main_window, plat::VK_SHIFT, plat::MOD_SHIFT);
  plat::simulate_key(g_main_window, 'S', plat::MOD_SHIFT);
  pump_for(50);
  plat::simulate_key_up(g_main_window, plat::VK_SHIFT);
  pump_for(50);
  EXPECT_EQ(std::count(c.commands.begin(), c.commands.end(), 142), 1);
  EXPECT_EQ(count_sent(CMD_SET_ORDERS), 0);

  // NUMPAD8 is bound to a report list's move; the map leaves it alone.
  plat::simulate_key(g_main_window, plat::VK_NUMPAD1 + 7);
  pump_for(50);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(walker->m_loc, MapLoc(5, 5));
}

// ---- texts

TEST(ControlMessage, OnlyTheTagWithTwoBracketedNumbersIsAControlText) {
  struct Case {
    const char* text;
    bool control;
    int32_t code, player;
  };
  const Case cases[] = {
      {"_DDI![1][3]", true, 1, 3},   {"_DDI![2][0]", true, 2, 0},   {"_DDI!", false, 0, 0},
      {"_DDI![2]", false, 0, 0},     {"_DDI![2][1]x", false, 0, 0}, {"(Bob): _DDI![2][1]", false, 0, 0},
      {"_DDI![x][1]", false, 0, 0},  {"_ddi![2][1]", false, 0, 0},  {nullptr, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text ? k.text : "null");
    int32_t code = -9, player = -9;
    EXPECT_EQ(parse_control_message(k.text, code, player), k.control);
    if (k.control) {
      EXPECT_EQ(code, k.code);
      EXPECT_EQ(player, k.player);
    }
  }
}

TEST_F(ClientFixture, AControlTextIsNotShownAndAPlayersLineIsEvenWhenItCarriesTheTag) {
  TestClient& c = make_client();
  c.dispatch_event(std::make_unique<MessageEvent>(0, "_DDI![2][1]"));
  EXPECT_TRUE(c.chat_lines().empty());
  c.dispatch_event(std::make_unique<MessageEvent>(0, "(Player 2): _DDI![2][1]"));
  ASSERT_EQ(c.chat_lines().size(), 1u);
  EXPECT_EQ(c.chat_lines()[0], "(Player 2): _DDI![2][1]");
}

// ---- the end of a game and the decisions

TEST_F(ClientFixture, ADrawBetweenTwoHumansLeavesBothWatchingWithTheWatchingMenu) {
  plat::Hmenu watching = create_menu_by_id(MENU_WATCHING);
  const int watching_items = plat::menu_item_count(watching);
  plat::destroy_menu(watching);
  for (int32_t seat : {0, 1}) {
    SCOPED_TRACE(seat);
    TestClient& c = make_client(seat, 2);
    g_sent.clear();
    c.dispatch_event(std::make_unique<ValueEvent>(EVENT_GAME_OVER, seat, seat));
    EXPECT_TRUE(c.watching());
    EXPECT_EQ(plat::menu_item_count(c.menu()), watching_items);
    EXPECT_EQ(count_sent(CMD_AGREE_END_GAME), 1);
    EXPECT_EQ(m_panels->results, std::vector<int>{0});
    EXPECT_EQ(g_current_screen, &c);  // no viewer replaces a watcher
  }
}

TEST_F(ClientFixture, SaveMapWaitsForTheGameToEndWhileTwoHumansPlay) {
  GameController controller;
  g_game_controller = &controller;
  for (int humans : {2, 1}) {
    SCOPED_TRACE(humans);
    make_client(0, humans);
    plat::post_message(g_main_window, plat::WM_COMMAND, 153, 0);
    plat::post_message(g_main_window, plat::WM_COMMAND, 176, 0);
    pump_for(50);
    EXPECT_EQ(m_panels->save_dialogs, humans > 1 ? 0 : 2);
  }
}

TEST_F(ClientFixture, ResignRecordsTheLossOnlyOnceTheEngineTookItAndARefusedEndGameIsAnOkBox) {
  TestClient& c = make_client();
  GameUnit* waiting = add_unit("IN", MapLoc(3, 3), 3);  // holds the turn open
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return c.current_unit() == waiting; }));
  pump_for(50);

  g_answer = 20;  // refused
  c.on_command(g_main_window, 165, 0);
  EXPECT_EQ(count_sent(CMD_RESIGN), 1);
  EXPECT_TRUE(m_panels->results.empty());
  EXPECT_FALSE(c.resigned());

  c.boxes.clear();
  c.on_command(g_main_window, 2301, 0);
  ASSERT_EQ(c.boxes.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(c.boxes[1].text, "You cannot end this game.");
  EXPECT_EQ(c.boxes[1].type, static_cast<unsigned>(plat::MB_OK));

  g_answer = 0;  // accepted
  c.on_command(g_main_window, 166, 0);
  EXPECT_EQ(count_sent(CMD_ABDICATE), 1);
  EXPECT_EQ(m_panels->results, std::vector<int>{2});
  EXPECT_TRUE(c.resigned());
  // After it the end of turn does nothing.
  const int ends = count_sent(CMD_END_TURN);
  c.end_turn(true);
  EXPECT_EQ(count_sent(CMD_END_TURN), ends);
}

// The second seat scores first: its points are its own, not the first seat's.
TEST_F(ClientFixture, AScoreOfTheSecondSeatIsShownWithItsPoints) {
  TestClient& c = make_client();
  c.dispatch_event(std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{{1, 5}}, 1));
  EXPECT_TRUE(last_status_is("Player 2 scored! Now has 5 points!")) << g_status_history.back();
  EXPECT_EQ(c.m_scores[1], 5);
}

// The resignation's own events take the cities away while the command runs;
// the record counts those the player held when giving up.
TEST_F(ClientFixture, AResignationCountsTheCitiesThePlayerHeldBeforeGivingUp) {
  TestClient& c = make_client();
  GameUnit* waiting = add_unit("IN", MapLoc(3, 3), 3);  // holds the turn open
  const int32_t first = add_unit("CI", MapLoc(5, 5), 0)->m_unit_id;
  const int32_t second = add_unit("CI", MapLoc(7, 5), 0)->m_unit_id;
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return c.current_unit() == waiting; }));
  pump_for(50);
  g_on_command = [&](Command& command) {
    if (command.m_command_type != CMD_RESIGN) return;
    c.dispatch_event(std::make_unique<UnitDeathEvent>(0, first, 3, nullptr, -1));
    c.dispatch_event(std::make_unique<UnitDeathEvent>(0, second, 3, nullptr, -1));
  };
  c.on_command(g_main_window, 165, 0);
  EXPECT_EQ(c.find_unit(first), nullptr);
  EXPECT_EQ(m_panels->results, std::vector<int>{2});
  EXPECT_EQ(m_panels->cities_recorded, std::vector<int32_t>{2});
}

}  // namespace

namespace {

using namespace pctest;

// ---- the cursor

TEST_F(ClientFixture, AClickNextToTheCurrentUnitMovesItOnlyOntoAFreeSquareOneStepAway) {
  TestClient& c = make_client();
  GameUnit* walker = add_unit("IN", MapLoc(5, 5), 3);
  add_unit("IN", MapLoc(6, 5), 3);  // an own unit east of it
  continue_turn();
  ASSERT_TRUE(pump_until([&] { return c.current_unit() != nullptr; }));
  c.place_cursor(walker->m_loc, true);
  c.set_current_unit(walker);
  ASSERT_EQ(c.cursor_square(), MapLoc(5, 5));
  g_sent.clear();

  struct Case {
    MapLoc square;
    bool moves;
  };
  // Diagonal counts as one step; an occupied square or two steps never move.
  for (const Case& k : {Case{MapLoc(6, 5), false}, Case{MapLoc(7, 7), false}, Case{MapLoc(4, 4), true}}) {
    SCOPED_TRACE(std::to_string(k.square.x) + "," + std::to_string(k.square.y));
    c.place_cursor(MapLoc(5, 5), true);
    c.set_current_unit(walker);
    g_sent.clear();
    c.place_cursor(k.square, false);
    EXPECT_EQ(count_sent(CMD_SET_ORDERS_EXECUTE), k.moves ? 1 : 0);
    if (k.moves) {
      ASSERT_FALSE(g_sent.empty());
      EXPECT_EQ(g_sent.back().unit_id, walker->m_unit_id);
      EXPECT_EQ(c.cursor_square(), MapLoc(5, 5));  // the unit's move events move it
    } else {
      EXPECT_EQ(c.cursor_square(), k.square);
    }
  }
  // The cursor square again only shows what is there.
  c.place_cursor(c.cursor_square(), false);
  EXPECT_EQ(count_sent(CMD_SET_ORDERS_EXECUTE), 1);
}

// ---- the status line

TEST_F(ClientFixture, TextsShownWithAPauseAppearOneAfterTheOther) {
  set_int_property(PROP_PAUSE_STATUS_TIME, 60);
  TestClient& c = make_client();
  c.create_status_bar();
  g_status_history.clear();
  c.show_status("first", true);
  c.show_status("second", true);
  c.show_status("third", true);
  EXPECT_EQ(g_status_history, std::vector<std::string>{"first"});
  ASSERT_TRUE(pump_until([] { return g_status_history.size() == 2; }));
  EXPECT_EQ(g_status_history.back(), "second");
  ASSERT_TRUE(pump_until([] { return g_status_history.size() == 3; }));
  EXPECT_EQ(g_status_history.back(), "third");
}

}  // namespace

namespace {

using namespace pctest;

TEST_F(ClientFixture, TheMapToolTipTellsTheSquareAndWhatStandsOnIt) {
  TestClient& c = make_client();
  GameUnit* own = add_unit("IN", MapLoc(2, 3), 3);
  GameUnit* enemy = add_unit("IN", MapLoc(4, 3), 0, {}, 1);
  enemy->m_seen_turn = 2;
  const std::string terrain = c.m_terr_db->category_of_terrain(land_terrain())->name;
  EXPECT_EQ(c.map_tip_text(MapLoc(7, 8)), "Location: [ 7, 8 ]\r\n-" + terrain + "-");
  EXPECT_EQ(c.map_tip_text(MapLoc(2, 3)),
            "Location: [ 2, 3 ]\r\n" + unit_tip_text(*own, c) + "\r\n-" + terrain + "-");
  const std::string enemy_tip = c.map_tip_text(MapLoc(4, 3));
  EXPECT_NE(enemy_tip.find("Enemy "), std::string::npos) << enemy_tip;
  EXPECT_NE(enemy_tip.find("(Player 2)"), std::string::npos) << enemy_tip;
  EXPECT_NE(enemy_tip.find("(Player 2)\r\nLast Seen: 2"), std::string::npos) << enemy_tip;
  // What was reported with the sighting gets its own line.
  enemy->m_prod_text = "Heading north";
  const std::string reported = "(Player 2)\r\nHeading north\r\nLast Seen: 2\r\n-" + terrain + "-";

  // Resting on a square shows the tip after the settings' delay, once the
  // player has switched map tool tips on.
  plat::trigger_menu_item(c.menu(), 2148);
  pump_for(20);
  set_int_property(PROP_TT_SHOW_TIME, 30);
  set_int_property(PROP_TT_HIDE_TIME, 100000);
  c.on_screen_switched();
  pump_for(50);
  MapViewInfo info;
  c.describe_map(info);
  int x = 0, y = 0;
  square_to_client(MapLoc(7, 8), x, y, info);
  plat::simulate_mouse_move(g_main_window, {x + 5, y + 5});
  ASSERT_TRUE(pump_until([&] { return c.map_tip() && plat::tooltip_shown(c.map_tip()); }, 3000));
  EXPECT_EQ(plat::tooltip_shown_text(c.map_tip()), c.map_tip_text(MapLoc(7, 8)));
  plat::simulate_click(g_main_window, {x + 5, y + 5});
  pump_for(50);
  EXPECT_FALSE(plat::tooltip_shown(c.map_tip()));
  square_to_client(MapLoc(4, 3), x, y, info);
  plat::simulate_mouse_move(g_main_window, {x + 5, y + 5});
  ASSERT_TRUE(pump_until(
      [&] {
        return plat::tooltip_shown(c.map_tip()) &&
               plat::tooltip_shown_text(c.map_tip()).find("[ 4, 3 ]") != std::string::npos;
      },
      3000));
  const std::string shown = plat::tooltip_shown_text(c.map_tip());
  EXPECT_NE(shown.find(reported), std::string::npos) << shown;
}

}  // namespace

namespace {

using namespace pctest;

TEST_F(ClientFixture, TheWindowKeepsHandlingMessagesWhileACommandWaitsForTheGame) {
  GameController controller;
  controller.m_player_manager = std::make_unique<RRobinPlayerManager>(nullptr, std::vector<PlayerInterface*>{});
  g_game_controller = &controller;
  TestClient& c = make_client();
  NamedMutex& game = controller.m_player_manager->game_mutex();
  std::atomic<bool> held{false};
  std::thread engine([&] {
    game.wait(INFINITE);
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.release();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  plat::post_message(g_main_window, plat::WM_COMMAND, 142, 0);
  std::vector<int> seen_while_sending;
  g_on_command = [&](Command&) { seen_while_sending = c.commands; };
  Command command(CMD_END_TURN, 5);
  EXPECT_EQ(c.send_command(command, true), 0);
  engine.join();
  // The posted command ran while the window waited for the game.
  EXPECT_EQ(std::count(seen_while_sending.begin(), seen_while_sending.end(), 142), 1);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].player, 0);  // the client's own seat, whatever the command said
  controller.m_player_manager.reset();
}

TEST_F(ClientFixture, AClosedHostOrALostConnectionLeadsBackToTheMainMenu) {
  for (unsigned message : {static_cast<unsigned>(UM_HOST_CLOSED), static_cast<unsigned>(UM_CONNECTION_LOST)}) {
    SCOPED_TRACE(message);
    TestClient* c = &make_client();
    m_client.release();  // the screen switch deletes it
    g_box_texts.clear();
    // A lost connection carries the socket's error code, which the box names.
    plat::post_message(g_main_window, message, 104, 0);
    ASSERT_TRUE(pump_until([&] { return g_current_screen != c && !g_retired_screen; }));
    ASSERT_FALSE(g_box_texts.empty());
    EXPECT_EQ(g_box_texts[0], message == UM_HOST_CLOSED ? "Host has closed the game..."
                                                        : "We have lost connection with the host... (104)");
    delete g_current_screen;  // the main menu that took over
    g_current_screen = nullptr;
  }
}

// A game's first view at turn 0 counts the game as started in the player's
// record once: the same view again (a re-join at turn 0) and the first view of a
// loaded game count nothing; the next game that begins counts again.
namespace {

// A game's first view at turn 0 on a 12 x 10 map of one terrain, with the client's seats.
std::unique_ptr<GameSnapshot> turn_zero_view(const TestClient& c, uint16_t terrain) {
  auto view = std::make_unique<GameSnapshot>(0);
  view->m_turn = 0;
  view->m_width = 12;
  view->m_height = 10;
  view->allocate_terrain(12, 10, terrain);
  view->m_players = c.m_players;
  return view;
}

int32_t games_started_by_player_1() {
  PlayerRecord record("Player 1");
  record.load();
  return record[PlayerRecord::GAMES_STARTED];
}

}  // namespace

TEST_F(ClientFixture, AGamesFirstViewCountsItsStartOnceInThePlayersRecord) {
  TestClient& c = make_client();
  auto first_view = [&] { return turn_zero_view(c, land_terrain()); };
  auto started = games_started_by_player_1;
  GamePlayClient::note_new_game();
  c.dispatch_event(first_view());
  EXPECT_EQ(started(), 1);
  c.dispatch_event(first_view());
  EXPECT_EQ(started(), 1) << "the same game's first view again";
  c.set_loaded_game(true);
  GamePlayClient::note_new_game();
  c.dispatch_event(first_view());
  EXPECT_EQ(started(), 1) << "a loaded game";
  c.set_loaded_game(false);
  c.dispatch_event(first_view());
  EXPECT_EQ(started(), 2) << "a new game that looks the same";
}

// What was counted holds across a fresh start of the program: the player who
// quits and joins the same turn-0 game again, now knowing more of its map,
// counts nothing; a game that differs where the first view knew the map counts.
TEST_F(ClientFixture, AGameCountedBeforeAFreshStartIsNotCountedAgainWhenJoinedAtTurnZero) {
  const uint16_t land = land_terrain();
  uint16_t other = land;
  for (const TerrainCategory* cat : m_terrain.categories)
    if (cat && cat->id != CAT_BLANK && cat->icon_count > 0 && cat->icon_base != land && other == land)
      other = static_cast<uint16_t>(cat->icon_base);
  uint16_t blank = 0;
  while (blank < 0xFFFF && m_terrain.category_of_terrain(blank) && m_terrain.category_of_terrain(blank)->id != CAT_BLANK)
    ++blank;
  ASSERT_NE(other, land);
  // The west half known, or all of it; another game has other terrain in a column.
  auto first_view = [&](TestClient& c, bool all_known, bool other_game) {
    auto view = turn_zero_view(c, land);
    if (!all_known)
      for (int x = 6; x < 12; ++x) view->m_terrain[static_cast<std::size_t>(x)].assign(10, blank);
    if (other_game) view->m_terrain[2].assign(10, other);
    return view;
  };
  auto started = games_started_by_player_1;
  // The joining program: a new game from the host's lobby.
  GamePlayClient::note_new_game();
  make_client().dispatch_event(first_view(*m_client, false, false));
  ASSERT_EQ(started(), 1);

  struct Case {
    const char* name;
    bool all_known, other_game;
    int started;
  };
  const Case cases[] = {
      {"the same game, more of its map known", true, false, 1},
      {"the same game again", false, false, 1},
      {"another game that differs where the first was known", false, true, 2},
      {"that other game again", true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh start of the program: a new client, nothing kept but the files.
    g_current_screen = nullptr;
    m_client.reset();
    TestClient& client = make_client();
    client.dispatch_event(first_view(client, c.all_known, c.other_game));
    EXPECT_EQ(started(), c.started);
  }

  // A memory that no longer reads forgets what it held: the game counts once
  // more, and the record is intact.
  const std::string file = std::string(std::getenv("XDG_STATE_HOME")) + "/Quorvale/first_views.ini";
  ASSERT_TRUE(plat::write_profile_string("Counted First Views", "Squares1", "2.3.x", file));
  ASSERT_TRUE(plat::write_profile_string("Counted First Views", "Squares2", "2.3.x", file));
  g_current_screen = nullptr;
  m_client.reset();
  TestClient& again = make_client();
  again.dispatch_event(first_view(again, false, false));
  EXPECT_EQ(started(), 3);
  again.dispatch_event(first_view(again, false, false));
  EXPECT_EQ(started(), 3);
}

// A joining program's conduit has started: the player learns what is awaited
// while the host sends the game's first view.
TEST_F(ClientFixture, AStartedConduitSaysThatThePlayersDataIsAwaited) {
  TestClient& c = make_client();
  RemoteInterfaceConduit conduit(nullptr, std::make_unique<UnitDB>(), std::make_unique<TerrDB>());
  g_status_history.clear();
  plat::post_message(g_main_window, UM_CONDUIT_STARTED, 0, 0);
  EXPECT_TRUE(pump_until([] { return last_status_is("Waiting for player data..."); }));
  EXPECT_EQ(GamePlayClient::instance(), &c);
}

// On the machine that runs the game the message means a network player's
// connection failed: every seat is told, and the host's own play goes on.
TEST_F(ClientFixture, ANetworkPlayerDroppingIsToldToEverySeatAndTheHostPlaysOn) {
  GameController controller;
  controller.m_player_manager = std::make_unique<RRobinPlayerManager>(nullptr, std::vector<PlayerInterface*>{});
  for (const char* name : {"Ann", "Bob"}) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_name.set(name);
    controller.m_config.m_players.push_back(std::move(seat));
  }
  g_game_controller = &controller;
  TestClient& c = make_client();
  // The game is busy, so the texts wait in the manager's list.
  NamedMutex& game = controller.m_player_manager->game_mutex();
  std::atomic<bool> held{false}, done{false};
  std::thread engine([&] {
    game.wait(INFINITE);
    held = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    game.release();
  });
  while (!held) std::this_thread::yield();
  g_box_texts.clear();
  plat::post_message(g_main_window, UM_CONNECTION_LOST, 10054, 1);
  plat::post_message(g_main_window, UM_CONNECTION_LOST, 10053, static_cast<plat::LParam>(-1));
  pump_for(50);
  done = true;
  engine.join();
  EXPECT_EQ(g_current_screen, &c);
  EXPECT_TRUE(g_box_texts.empty());
  const std::vector<std::string> expected{"_DDI![3][1]", "Bob has dropped.(10054)", "_DDI![3][-1]",
                                          "Unknown has dropped.(10053)"};
  EXPECT_EQ(controller.m_player_manager->m_messages, expected);
  controller.m_player_manager.reset();
}

}  // namespace

namespace {

using namespace pctest;

TEST_F(ClientFixture, ASightingInAnotherPlayersTurnHoldsTheEventsForAMomentButNotInTheOwnTurn) {
  set_bool_property(PROP_PAUSE_ENEMY_SIGHTINGS, true);
  set_int_property(PROP_PAUSE_ENEMY_TIME, 150);
  for (const bool own_turn : {false, true}) {
    SCOPED_TRACE(own_turn);
    TestClient& c = make_client();
    c.m_active_player = own_turn ? 0 : 1;
    GameUnit seen(0, BasicId("IN"), LEVEL_GROUND, 1, MapLoc(6, 6), 900, 2, "Scout", false, nullptr, 100, 0, false,
                  false, false);
    c.dispatch_event(std::make_unique<SightingEvent>(0, seen));
    ASSERT_NE(c.m_sightings.count(900), 0u);
    EXPECT_EQ(c.busy(), !own_turn);
    // An event that arrives meanwhile waits for the pause to end.
    plat::post_message(g_main_window, UM_GAME_EVENT, 0, reinterpret_cast<plat::LParam>(new MessageEvent(0, "later")));
    pump_for(60);
    EXPECT_EQ(c.chat_lines().size(), own_turn ? 1u : 0u);
    ASSERT_TRUE(pump_until([&] { return c.chat_lines().size() == 1; }, 2000));
    EXPECT_FALSE(c.busy());
  }
}

}  // namespace

namespace {

using namespace pctest;

TEST_F(ClientFixture, ACarrierThatUnloadsUntilEmptyComesBackToTheQueueOnceItIs) {
  TestClient& c = make_client();
  c.m_active_player = 0;
  GameUnit* carrier = add_unit("IN", MapLoc(3, 3), 3, one_order(ORDER_UNLOAD_TILL_EMPTY));
  GameUnit* cargo = add_unit("IN", MapLoc(3, 3), 3);
  carrier->m_cargo = {cargo->m_unit_id};
  cargo->m_host_id = carrier->m_unit_id;
  ASSERT_FALSE(c.is_unit_queued(carrier));

  UnitUpdateEvent emptied(0, carrier->m_unit_id);
  emptied.mark(UPDATE_CARGO);
  c.dispatch_event(std::make_unique<UnitUpdateEvent>(emptied));
  UnitUpdateEvent left(0, cargo->m_unit_id);
  left.mark(UPDATE_HOST);
  left.m_host_id = NO_UNIT_ID;
  c.dispatch_event(std::make_unique<UnitUpdateEvent>(left));
  EXPECT_EQ(cargo->m_host_id, NO_UNIT_ID);
  EXPECT_TRUE(c.is_unit_queued(carrier));
}

// Without the information windows a save still asks for its file in the
// common dialog, of the kind the extension names.
TEST_F(ClientFixture, ASaveAsksForItsFileInTheCommonFileDialog) {
  TestClient& c = make_client();
  std::vector<plat::FileDialogRequest> seen;
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return std::string("/tmp/games/Border War.") + r.default_ext;
  });
  InfoPanels panels;
  std::string folder = "/tmp", name;
  EXPECT_TRUE(panels.choose_save_file(c, "Please Enter Saved Game Name", "qsg", folder, name));
  EXPECT_EQ(folder, "/tmp/games/");
  EXPECT_EQ(name, "Border War.qsg");
  EXPECT_TRUE(panels.choose_save_file(c, "Enter Scenario File Name", "qsn", folder, name));
  plat::set_file_dialog_hook([](const plat::FileDialogRequest&) -> std::optional<std::string> { return std::nullopt; });
  EXPECT_FALSE(panels.choose_save_file(c, "Enter Map File Name", "qmp", folder, name));
  plat::set_file_dialog_hook(old);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].save);
  EXPECT_EQ(seen[0].filter, "Quorvale Saved Game(*.qsg)");
  EXPECT_EQ(seen[0].title, "Please Enter Saved Game Name");
  EXPECT_EQ(seen[1].filter, "Quorvale Scenario(*.qsn)");
}

}  // namespace
