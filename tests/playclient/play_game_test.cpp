// A real game in the play client: one human seat at this machine against the
// staged Brannock computer player, driven through the main window's message
// loop by synthetic keys, clicks and menu choices. The run is seeded, so it
// repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "control/game_controller.h"
#include "control/player_manager.h"
#include "engine/screen_services.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/play_game.h"
#include "platform/core/library.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "playclient/main_menu_commands.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "shell/window_services.h"
#include "tests/playclient/engine_units.h"
#include "tests/support/main_window_game.h"
#include "tests/support/mark_pixels.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;

TEST_F(PlayGameTest, ALocalSeatPlaysTwentyTurnsAgainstTheComputerSavesAndGoesOnFromTheMainMenu) {
  configure();
  g_sent.clear();
  ASSERT_EQ(start_game(), 0);
  ASSERT_NE(client(), nullptr);
  auto panels_owned = std::make_unique<TestPanels>();
  TestPanels* panels = panels_owned.get();
  m_panels = panels;
  client()->set_panels(std::move(panels_owned));
  ASSERT_TRUE(wait_for_my_turn(1, 60000)) << "the first turn never reached the local seat";
  GamePlayClient* c = client();

  // The snapshot put the cursor on the first capital among the own units.
  const GameUnit* capital = nullptr;
  for (const auto& [id, unit] : c->m_units)
    if (unit && unit->m_owner == c->player() && unit->m_capital) {
      capital = unit.get();
      break;
    }
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(panels->start_cursor, capital->m_loc);

  // The queue at turn start held exactly the own units that need the player
  // (the cities produce, so none at turn 1).
  ASSERT_GE(panels->turn_starts, 1);
  EXPECT_EQ(panels->queue_mismatches, 0);
  EXPECT_TRUE(panels->queue_at_start.empty());
  EXPECT_EQ(c->m_turn, 1);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_client_turn_1.png")));

  // End Turn sends command 8; the computer plays its turn and the next turn comes.
  g_sent.clear();
  end_turn_by_menu();
  ASSERT_TRUE(pump_until([&] { return std::count(g_sent.begin(), g_sent.end(), CMD_END_TURN) > 0; }, 20000));
  ASSERT_TRUE(wait_for_my_turn(2, 90000)) << "the computer's turn did not come back";
  EXPECT_EQ(c->m_turn, 2);

  // Units the cities make wait inside them without orders, and the queue
  // offers each to the player at the turn it comes.
  auto mover = [&]() -> GameUnit* {
    GameUnit* u = c->current_unit();
    return u && u->m_type_rec && u->m_type_rec->speed > 0 && u->m_moves > 0 ? u : nullptr;
  };
  while (!mover() && c->m_turn < 12) {
    const int32_t turn = c->m_turn;
    end_turn_by_menu();
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
  }
  GameUnit* walker = mover();
  ASSERT_NE(walker, nullptr) << "no unit that can move by turn " << c->m_turn;
  // Standing orders ran until a unit needs the player: it is current, shown
  // and under the cursor.
  EXPECT_EQ(current_order_kind(*walker), -1);
  EXPECT_EQ(c->shown_unit(), walker);
  EXPECT_GT(panels->queued_units, 0);
  EXPECT_EQ(panels->queue_mismatches, 0);
  EXPECT_EQ(c->cursor_square(), walker->m_loc);
  int32_t id = walker->m_unit_id;

  // A move by click: a short click on a free square next to the current unit.
  bool moved_by_click = false;
  for (int attempt = 0; attempt < 8 && !moved_by_click; ++attempt) {
    GameUnit* u = c->find_unit(id);
    if (!u || u->m_moves == 0 || !c->my_turn()) break;
    if (c->current_unit() != u) {
      plat::simulate_click(g_main_window, centre_of(u->m_loc));
      pump_until([&] { return c->current_unit() == c->find_unit(id); }, 3000);
    }
    const MapLoc from = u->m_loc;
    MapLoc target = from;
    if (!c->valid_loc(target, XDir(attempt), YDir(attempt)) || c->top_unit_at(target)) continue;
    plat::simulate_click(g_main_window, centre_of(target));
    pump_until([&] { const GameUnit* v = c->find_unit(id); return !v || v->m_loc != from; }, 1500);
    const GameUnit* v = c->find_unit(id);
    moved_by_click = v && v->m_loc == target;
  }
  EXPECT_TRUE(moved_by_click) << "no click next to the current unit moved it";

  // The next turn offers a unit with all its movement points again.
  {
    const int32_t turn = c->m_turn;
    end_turn_by_menu();
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
    while (!mover() && c->m_turn < 16) {
      const int32_t t = c->m_turn;
      end_turn_by_menu();
      ASSERT_TRUE(wait_for_my_turn(t + 1, 90000)) << "hang after turn " << t;
    }
    ASSERT_NE(mover(), nullptr);
    id = mover()->m_unit_id;
  }

  // A move by key: the hot-key file binds the arrow keys and the numeric pad.
  static const unsigned kKeys[] = {plat::VK_UP, plat::VK_RIGHT, plat::VK_DOWN, plat::VK_LEFT, plat::VK_HOME,
                                   plat::VK_PRIOR, plat::VK_END, plat::VK_NEXT};
  bool moved_by_key = false;
  for (unsigned key : kKeys) {
    const GameUnit* u = c->find_unit(id);
    if (!u || u->m_moves == 0) break;
    const MapLoc before = u->m_loc;
    if (c->current_unit() != u) {
      plat::simulate_click(g_main_window, centre_of(u->m_loc));
      pump_until([&] { return c->current_unit() == c->find_unit(id); }, 3000);
    }
    plat::simulate_key(g_main_window, key);
    pump_until([&] { const GameUnit* v = c->find_unit(id); return !v || v->m_loc != before; }, 1500);
    u = c->find_unit(id);
    if (u && u->m_loc != before) {
      moved_by_key = true;
      break;
    }
  }
  EXPECT_TRUE(moved_by_key) << "no direction key moved the unit";

  // Twenty turns without a hang.
  while (c->m_turn < 20) {
    const int32_t turn = c->m_turn;
    if (!c->watching()) end_turn_by_menu();
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
    c = client();
    ASSERT_NE(c, nullptr);
  }
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_client_turn_20.png")));

  // Saved, back to the main menu, loaded from there, and the game goes on.
  const int32_t saved_turn = c->m_turn;
  std::string asked_title;
  ASSERT_NO_FATAL_FAILURE(save_and_load_from_main_menu("playclient.qsg", asked_title));
  EXPECT_EQ(asked_title, "Select Saved Game To Load");
  ASSERT_TRUE(wait_for_my_turn(saved_turn, 60000));
  c = client();
  EXPECT_EQ(c->m_turn, saved_turn);
  EXPECT_FALSE(c->m_units.empty());
  end_turn_by_menu();
  ASSERT_TRUE(wait_for_my_turn(saved_turn + 1, 90000)) << "the loaded game did not go on";
}

// The status marks on the running game's map: the Readiness toggle of the
// Display menu puts the readiness bar of the capital's class on it, and takes
// it away again.
TEST_F(PlayGameTest, TheReadinessToggleMarksTheCapitalOnTheRunningGamesMap) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  static constexpr PropertyId kBars[6] = {PROP_ANN_READY0, PROP_ANN_READY1, PROP_ANN_READY2,
                                          PROP_ANN_READY3, PROP_ANN_READY4, PROP_ANN_READY5};
  const int readiness = capital->m_combat_eff;
  const PropertyId bar = kBars[readiness >= 0 && readiness <= 5 && readiness != 3 ? readiness : 3];
  const MapLoc square = capital->m_loc;
  // The cursor waits elsewhere, so that only the capital's own picture is on its square.
  MapLoc aside = square;
  ASSERT_TRUE(c->valid_loc(aside, 3, 0) || c->valid_loc(aside, -3, 0));
  c->set_cursor_square(aside);
  c->stop_cursor_blink();
  // The city's label is written over the top of its square: the labels go off from the menu.
  GamePlayClient::DisplaySwitches& labels = c->display_switches();
  for (const auto& [id, on] : {std::pair<unsigned, bool*>{2135, &labels.city_names}, {2136, &labels.prod_data},
                               {2137, &labels.prod_eff}, {2138, &labels.map_labels}})
    if (*on) ASSERT_TRUE(plat::trigger_menu_item(c->menu(), id));
  pump_until([&] { return !labels.city_names && !labels.prod_data && !labels.prod_eff && !labels.map_labels; }, 2000);
  c->center_on(square);
  auto bar_pixels = [&](int& total) {
    c->repaint_map();
    plat::pump_pending();
    MapViewInfo info;
    c->describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    const markpixels::Count n = markpixels::mark_on_square(g_main_window, x, y, bar, info.square_size);
    total = n.pixels;
    return n.matching;
  };
  MapViewInfo start;
  c->describe_map(start);
  const bool on = start.show_readiness != 0;
  int total = 0;
  const int before = bar_pixels(total);
  ASSERT_GT(total, 0);
  ASSERT_TRUE(plat::trigger_menu_item(c->menu(), 2131));
  pump_until([] { return false; }, 50);
  const int after = bar_pixels(total);
  EXPECT_EQ((plat::menu_item_state(c->menu(), 2131) & plat::MF_CHECKED) != 0, !on);
  const int shown = on ? before : after, hidden = on ? after : before;
  EXPECT_EQ(shown, total);
  EXPECT_LT(hidden, total);
  if (!on) EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_client_readiness_marks.png")));
}

// Explore (P) for the capital in a running game: the engine refuses the order
// a city cannot carry out, the status line says so, and the capital's
// production stays as it was, in the engine and in the play client.
TEST_F(PlayGameTest, ExploreOnTheCapitalIsRefusedAndItsProductionStays) {
  configure();
  set_bool_property(PROP_ETURN_ALWAYS, false);
  ASSERT_EQ(start_game(), 0);
  GamePlayClient* c = client();
  ASSERT_NE(c, nullptr);
  auto owned = std::make_unique<GameWindowPanels>(*c);
  GameWindowPanels* window = owned.get();
  c->set_panels(std::move(owned));
  window->create_info_windows();
  ASSERT_TRUE(wait_for_my_turn(1, 60000)) << "the first turn never reached the local seat";
  GameUnit* capital = nullptr;
  for (const auto& [id, unit] : c->m_units)
    if (unit && unit->m_owner == c->player() && unit->m_capital) capital = unit.get();
  ASSERT_NE(capital, nullptr);
  const int32_t id = capital->m_unit_id;
  const pctest::EngineView before = engine_view(id);
  ASSERT_EQ(before.order_kind, ORDER_PRODUCING) << "the first turn's question set the capital producing";
  ASSERT_EQ(capital->m_cur_order >= 0 ? capital->m_orders[capital->m_cur_order]->m_kind : -1, ORDER_PRODUCING);
  const std::size_t client_orders = capital->m_orders.size();

  // The capital is picked on the map, then P pressed over it.
  plat::simulate_double_click(g_main_window, centre_of(capital->m_loc));
  ASSERT_TRUE(pump_until([&] { return window->info_unit() == capital; }, 3000));
  c->center_on(capital->m_loc);
  const std::size_t seen = g_status_history.size();
  g_sent.clear();
  plat::set_focus(g_main_window);
  plat::simulate_key(g_main_window, 'P');
  ASSERT_TRUE(pump_until([&] { return std::count(g_sent.begin(), g_sent.end(), CMD_SET_ORDERS_EXECUTE) > 0; }, 5000))
      << "P sent no order to the engine";
  ASSERT_TRUE(wait_for_my_turn(1, 5000));
  const std::vector<std::string> said(g_status_history.begin() + static_cast<std::ptrdiff_t>(seen),
                                      g_status_history.end());
  EXPECT_NE(std::find(said.begin(), said.end(), "Could not execute command"), said.end())
      << testing::PrintToString(said);
  EXPECT_EQ(c->m_turn, 1) << "the refusal ended nothing: the turn waits for the player";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_client_explore_refused_for_a_city.png")));

  const pctest::EngineView after = engine_view(id);
  EXPECT_EQ(after.order_kind, ORDER_PRODUCING);
  EXPECT_EQ(after.orders, before.orders);
  capital = c->find_unit(id);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(capital->m_orders.size(), client_orders);
  ASSERT_GE(capital->m_cur_order, 0);
  EXPECT_EQ(capital->m_orders[capital->m_cur_order]->m_kind, ORDER_PRODUCING);
  c->set_panels(std::make_unique<InfoPanels>());  // before the game's databases go
}

// The information window on a running game: the capital is chosen on the map,
// its queue edited on the Orders tab with the kind box, the value field and the
// queue buttons, and Save gives the engine the new queue, which comes back in
// the unit's update.
TEST_F(PlayGameTest, TheOrdersTabGivesTheCapitalANewQueueInTheRunningGame) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  const int32_t id = capital->m_unit_id;
  const std::size_t before = capital->m_orders.size();

  // A double click on the capital's square shows it on its Production tab.
  plat::simulate_double_click(g_main_window, centre_of(capital->m_loc));
  ASSERT_TRUE(pump_until([&] { return window->info_unit() == capital && window->expanded(); }, 3000));
  EXPECT_EQ(window->current_tab(), INFO_TAB_PROD);
  plat::Hwnd docked = window->docked();
  plat::Hwnd strip = plat::dialog_item(docked, 1234);
  const plat::Rect tab = plat::tab_item_rect(strip, INFO_TAB_ORDERS);
  plat::simulate_click(strip, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  plat::pump_pending();
  ASSERT_EQ(window->current_tab(), INFO_TAB_ORDERS);
  ASSERT_EQ(window->edited_orders().size(), before);

  // Skip turns - 2, inserted after the last order.
  plat::Hwnd box = plat::dialog_item(docked, 1305);
  const int target = plat::combo_find_exact(box, order_kind_name(ORDER_SKIP_TURNS));
  ASSERT_GE(target, 0);
  plat::set_focus(box);
  for (int guard = 0; plat::combo_cur_sel(box) != target && guard < 60; ++guard) {
    plat::simulate_key(box, plat::combo_cur_sel(box) < target ? plat::VK_DOWN : plat::VK_UP);
    plat::pump_pending();
  }
  ASSERT_EQ(plat::combo_cur_sel(box), target);
  plat::Hwnd number = plat::dialog_item(docked, 1317);
  plat::set_window_text(number, "");
  plat::simulate_click(number);
  plat::simulate_typing(number, "2");
  plat::pump_pending();  // the keys land before the button reads the field
  plat::simulate_click(plat::dialog_item(docked, 1297));
  plat::pump_pending();
  ASSERT_EQ(window->edited_orders().size(), before + 1);
  ASSERT_TRUE(window->edits_pending());
  EXPECT_EQ(plat::window_rect(docked).width(), window->info_width());
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("info_orders_tab_in_game.png")));

  g_sent.clear();
  plat::simulate_click(plat::dialog_item(docked, 1243));
  ASSERT_TRUE(pump_until([&] {
    const GameUnit* u = c->find_unit(id);
    return u && u->m_orders.size() == before + 1;
  }, 5000)) << "the engine never gave the capital the edited queue";
  EXPECT_EQ(std::count(g_sent.begin(), g_sent.end(), CMD_SET_ORDERS), 1);
  const GameUnit* u = c->find_unit(id);
  const UnitOrder& last = *u->m_orders.back();
  EXPECT_EQ(last.m_kind, ORDER_SKIP_TURNS);
  ASSERT_TRUE(last.has_members_of(OrderClass::VALUE));
  EXPECT_EQ(static_cast<const ValueOrder&>(last).m_value, 2);
  EXPECT_FALSE(window->edits_pending());
  c->set_panels(std::make_unique<InfoPanels>());  // before the game's databases go
}

// The cargo tree on a running game: the capital's second unit is dragged onto
// its first. Loading one infantry into the other is refused, so the window
// asks the capital to reorder its cargo, and the engine's update puts the
// dragged unit first in the capital's cargo and in the tree.
TEST_F(PlayGameTest, DraggingInTheCargoTreeRearrangesTheCapitalsCargoInTheRunningGame) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  ASSERT_GE(capital->m_cargo.size(), 2u);
  const std::vector<int32_t> cargo = capital->m_cargo;
  const int32_t capital_id = capital->m_unit_id;

  plat::simulate_double_click(g_main_window, centre_of(capital->m_loc));
  ASSERT_TRUE(pump_until([&] { return window->info_unit() == capital && window->expanded(); }, 3000));
  plat::Hwnd strip = plat::dialog_item(window->docked(), 1234);
  const plat::Rect tab = plat::tab_item_rect(strip, INFO_TAB_UNIT_LIST);
  plat::simulate_click(strip, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  plat::pump_pending();
  ASSERT_EQ(window->current_tab(), INFO_TAB_UNIT_LIST);
  plat::Hwnd tree = plat::dialog_item(window->docked(), 1115);
  plat::Htreeitem root = plat::tree_root(tree);
  while (root && plat::tree_item_data(tree, root) != capital_id) root = plat::tree_next_sibling(tree, root);
  ASSERT_NE(root, nullptr);
  plat::Htreeitem first = plat::tree_child(tree, root);
  ASSERT_NE(first, nullptr);
  plat::Htreeitem second = plat::tree_next_sibling(tree, first);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(plat::tree_item_data(tree, first), cargo[0]);
  ASSERT_EQ(plat::tree_item_data(tree, second), cargo[1]);

  g_sent.clear();
  auto middle = [](const plat::Rect& r) { return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  plat::simulate_drag(tree, middle(plat::tree_item_rect(tree, second)), middle(plat::tree_item_rect(tree, first)));
  ASSERT_TRUE(pump_until([&] {
    const GameUnit* u = c->find_unit(capital_id);
    return u && u->m_cargo != cargo;
  }, 5000)) << "the capital's cargo kept its order";
  EXPECT_EQ(g_sent, (std::vector<int32_t>{CMD_TRANSFER, CMD_REORDER_CARGO}));
  // The dragged unit now goes before the one it was dropped on.
  const std::vector<int32_t>& now = c->find_unit(capital_id)->m_cargo;
  EXPECT_LT(std::find(now.begin(), now.end(), cargo[1]) - now.begin(), std::find(now.begin(), now.end(), cargo[0]) - now.begin());
  // The tree follows the capital's new cargo order.
  std::vector<int32_t> shown;
  for (plat::Htreeitem i = plat::tree_child(tree, root); i; i = plat::tree_next_sibling(tree, i))
    shown.push_back(static_cast<int32_t>(plat::tree_item_data(tree, i)));
  EXPECT_EQ(shown, now);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("info_cargo_tree_in_game.png")));
  // The window goes before the game's databases, which its tree's texts read.
  c->set_panels(std::make_unique<InfoPanels>());
}

// The cargo tree and the order buttons on a running game, checked in the
// engine: a ground unit of the capital dragged onto the capital's empty
// transport boards it, dragged back onto the capital it leaves it again; the
// transport's Load button fills it from the capital and its Unload button
// empties it.
TEST_F(PlayGameTest, TheCargoTreeAndTheOrderButtonsLoadAndUnloadATransportInTheEngine) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  int32_t ferry = -1;
  ASSERT_NO_FATAL_FAILURE(start_with_transport(window, capital, ferry));
  GamePlayClient* c = client();
  const int32_t capital_id = capital->m_unit_id;
  ASSERT_NE(c->find_unit(ferry), nullptr) << "the first view holds the transport";
  int32_t walker = -1;  // a unit of the capital that the transport takes
  for (int32_t id : capital->m_cargo)
    if (const GameUnit* u = c->find_unit(id); u && id != ferry && c->m_unit_db->can_carry(BasicId("TR"), u->m_type))
      walker = id;
  ASSERT_GE(walker, 0) << "the capital holds nothing the transport takes";

  plat::simulate_double_click(g_main_window, centre_of(capital->m_loc));
  ASSERT_TRUE(pump_until([&] { return window->info_unit() == capital && window->expanded(); }, 3000));
  choose_tab(*window, INFO_TAB_UNIT_LIST);
  ASSERT_EQ(window->current_tab(), INFO_TAB_UNIT_LIST);
  plat::Hwnd tree = plat::dialog_item(window->docked(), 1115);
  auto item_of = [&](int32_t id) {
    std::vector<plat::Htreeitem> open{plat::tree_root(tree)};
    while (!open.empty()) {
      plat::Htreeitem i = open.back();
      open.pop_back();
      for (; i; i = plat::tree_next_sibling(tree, i)) {
        if (plat::tree_item_data(tree, i) == id) return i;
        open.push_back(plat::tree_child(tree, i));
      }
    }
    return static_cast<plat::Htreeitem>(nullptr);
  };
  auto middle = [&](int32_t id) {
    const plat::Rect r = plat::tree_item_rect(tree, item_of(id));
    return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  ASSERT_NE(item_of(ferry), nullptr);
  ASSERT_NE(item_of(walker), nullptr);
  EXPECT_EQ(plat::tree_child(tree, item_of(ferry)), nullptr) << "the transport starts empty";

  // Dragged onto the transport: one load command, and the engine has the unit aboard.
  g_sent.clear();
  plat::simulate_drag(tree, middle(walker), middle(ferry));
  ASSERT_TRUE(pump_until([&] { return engine_view(walker).host == ferry; }, 5000))
      << "the engine did not put the unit aboard the transport";
  EXPECT_EQ(g_sent, std::vector<int32_t>{CMD_TRANSFER});
  EXPECT_EQ(engine_view(ferry).cargo, std::vector<int32_t>{walker});
  // The tree follows: the unit hangs under the transport.
  ASSERT_TRUE(pump_until([&] {
    plat::Htreeitem aboard = item_of(ferry) ? plat::tree_child(tree, item_of(ferry)) : nullptr;
    return aboard && plat::tree_item_data(tree, aboard) == walker;
  }, 3000));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("info_cargo_tree_loaded_in_game.png")));

  // Dragged onto the capital: the engine takes it out of the transport into the capital.
  g_sent.clear();
  plat::simulate_drag(tree, middle(walker), middle(capital_id));
  ASSERT_TRUE(pump_until([&] { return engine_view(walker).host == capital_id; }, 5000))
      << "the engine kept the unit aboard";
  EXPECT_EQ(g_sent, std::vector<int32_t>{CMD_TRANSFER});
  EXPECT_TRUE(engine_view(ferry).cargo.empty());

  // The transport chosen in the tree, its Action tab: Load takes the capital's
  // ground units aboard, Unload puts them back, each an order carried out at once.
  plat::Rect r = plat::tree_item_rect(tree, item_of(ferry));
  plat::simulate_click(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(pump_until([&] { return window->info_unit() && window->info_unit()->m_unit_id == ferry; }, 3000));
  choose_tab(*window, INFO_TAB_ACTION);
  ASSERT_EQ(window->current_tab(), INFO_TAB_ACTION);
  plat::Hwnd load = plat::dialog_item(window->docked(), 2042);
  ASSERT_TRUE(plat::is_enabled(load));
  g_sent.clear();
  plat::simulate_click(load);
  ASSERT_TRUE(pump_until([&] { return !engine_view(ferry).cargo.empty(); }, 5000)) << "Load took nothing aboard";
  EXPECT_EQ(g_sent, std::vector<int32_t>{CMD_SET_ORDERS_EXECUTE});
  for (int32_t id : engine_view(ferry).cargo) EXPECT_EQ(engine_view(id).host, ferry);
  ASSERT_TRUE(pump_until([&] {
    const GameUnit* f = c->find_unit(ferry);
    return f && !f->m_cargo.empty();
  }, 3000));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("info_action_tab_loaded_in_game.png")));
  const std::vector<int32_t> aboard = engine_view(ferry).cargo;
  plat::Hwnd unload = plat::dialog_item(window->docked(), 2043);
  ASSERT_TRUE(pump_until([&] { return plat::is_enabled(unload); }, 3000));
  g_sent.clear();
  plat::simulate_click(unload);
  ASSERT_TRUE(pump_until([&] { return engine_view(ferry).cargo.empty(); }, 5000)) << "Unload left units aboard";
  EXPECT_EQ(g_sent, std::vector<int32_t>{CMD_SET_ORDERS_EXECUTE});
  for (int32_t id : aboard) EXPECT_EQ(engine_view(id).host, capital_id);
  // Back to the main menu: the loaded game's databases go with it, after the client.
  c->set_panels(std::make_unique<InfoPanels>());
  plat::post_message(g_main_window, plat::WM_COMMAND, 162, 0);
  EXPECT_TRUE(pump_until([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; }, 10000));
}

}  // namespace
