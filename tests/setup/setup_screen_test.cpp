// The set-up screen as a new user meets it: from the main menu's "Setup New
// Game", seats added through the player data dialog, every page in each play
// mode, and Begin Play building the game; the same from configuration files
// with a map file and a scenario; the start's checks and what a failed start
// gives back.
#include "tests/setup/setup_screen.h"
#include "tests/support/dialog_checks.h"

#include "control/ai_player.h"
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/game_map.h"
#include "engine/ge.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "platform/core/library.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"
#include "setup/pbem_windows.h"

namespace {

using namespace plat;
using setuptest::screenshot;
using setuptest::SetupScreen;

TEST_F(SetupScreen, EveryPageInEachPlayModeLooksRight) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "pw");
  add_computer();
  const std::pair<int, const char*> modes[] = {{115, "solitaire"}, {116, "email"}, {117, "network"}};
  for (const auto& [command, mode] : modes) {
    menu(command);
    EXPECT_TRUE(menu_item_state(window_menu(g_main_window), command) & MF_CHECKED);
    const std::vector<std::string> tabs = [&] {
      std::vector<std::string> t;
      for (int i = 0; i < tab_count(item(1009)); ++i) t.push_back(tab_text(item(1009), i));
      return t;
    }();
    EXPECT_EQ(tabs.size(), command == 117 ? 8u : 6u);
    for (const std::string& tab : tabs) {
      click_tab(tab);
      std::string name = std::string("setup_") + mode + "_" + tab + ".png";
      std::replace(name.begin(), name.end(), ' ', '_');
      if (tab == "Victory Conditions") {
        for (int page : {1593, 1594, 1595}) {
          click(page);
          shoot(name.substr(0, name.size() - 4) + "_" + std::to_string(page - 1592) + ".png");
        }
      } else if (tab == "Random Map Info") {
        for (int page : {1596, 1597, 1598}) {
          click(page);
          shoot(name.substr(0, name.size() - 4) + "_" + std::to_string(page - 1595) + ".png");
        }
      } else {
        shoot(name);
      }
    }
  }
  // Back to solitaire: the network pages go again.
  menu(115);
  EXPECT_EQ(tab_count(item(1009)), 6);
  EXPECT_EQ(dialog_item_text(dlg(), 1117), "Set Up For Solitaire Play");
}

// At the window size of a first start the strip is too narrow for a network
// game's eight tabs: its arrows bring each into sight and a click opens it.
TEST_F(SetupScreen, AtTheFirstStartsSizeEveryTabIsReachedByClicks) {
  plat::move_window(g_main_window, 0, 0, 600, 580);
  pump_pending();
  ASSERT_NE(open_setup(), nullptr);
  menu(117);
  Hwnd tab = item(1009);
  ASSERT_EQ(tab_count(tab), 8);
  shoot("setup_first_start_size.png");
  EXPECT_GT(tab_scroll_button_rect(tab, true).width(), 0) << "the strip shows no arrows";
  // Forward to the last tab and back to the first, each by its click.
  std::vector<std::string> order;
  for (int i = 0; i < tab_count(tab); ++i) order.push_back(tab_text(tab, i));
  std::vector<std::string> back(order.rbegin(), order.rend());
  order.insert(order.end(), back.begin() + 1, back.end());
  for (const std::string& caption : order) {
    ASSERT_TRUE(tabclicks::click_tab(tab, caption, [] { pump_pending(); })) << caption;
    EXPECT_EQ(tab_text(tab, tab_cur_sel(tab)), caption);
    // The page of the tab is the one shown: its controls inside the window.
    const Rect r = tab_item_rect(tab, tab_cur_sel(tab));
    EXPECT_GE(r.left, 0) << caption;
    EXPECT_LE(r.right, client_rect(tab).right) << caption;
    if (caption == "Connections") EXPECT_TRUE(is_visible(item(1462))) << "the Connections page's list";
    if (caption == order[order.size() / 2]) shoot("setup_first_start_size_last_tab.png");
  }
}

TEST_F(SetupScreen, RulesTreeWorldSlidersAndCityRatio) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  GameConfig& c = controller.m_config;
  // "Limited Resources" is chosen alone among the three resource rows.
  const auto& rules = rules_table();
  int limited = -1;
  for (int i = 0; i < static_cast<int>(rules.size()); ++i)
    if (rules[i].text_id == 215) limited = i;
  c.m_rules.m_def_ovl_resource = 1;
  setup->click_rule_row(limited);
  EXPECT_EQ(c.m_rules.m_def_ovl_resource, 2);
  EXPECT_EQ(rule_choice(c, 215), 2);
  // A click on "Terrain Visible" in the tree chooses that exploration mode.
  click_tab("Rules Options");
  Hwnd tree = item(1116);
  int exploration = -1;
  for (int i = 0; i < static_cast<int>(rules.size()); ++i)
    if (rules[i].text_id == 164) exploration = i;
  Point at{-1, -1};
  for (int y = 0; y < client_rect(tree).height() && at.y < 0; y += 2)
    if (Htreeitem hit = tree_hit_test(tree, {60, y}); hit && tree_item_data(tree, hit) == exploration) at = {60, y};
  ASSERT_GE(at.y, 0);
  simulate_click(tree, at);
  EXPECT_TRUE(shelltest::pump_until([&] { return c.m_rules.m_def_exp_mode == 2; }, 2000));
  shoot("setup_rules_tree_clicked.png");
  // The "Combat" heading changes nothing.
  const bool digin = c.m_rules.m_def_combat_digin;
  for (int i = 0; i < static_cast<int>(rules.size()); ++i)
    if (rules[i].text_id == 190) setup->click_rule_row(i);
  EXPECT_EQ(c.m_rules.m_def_combat_digin, digin);

  // The mouse over the Capital Bombing group explains it in help box 1035.
  click_tab("Victory Conditions");
  click(1594);
  const Rect group = window_rect(item(1062));
  const Point inside = screen_to_client(dlg(), {group.left + 10, group.top + 30});
  simulate_mouse_move(dlg(), inside);
  pump_pending();
  EXPECT_EQ(dialog_item_text(dlg(), 1035), get_text(139));
  EXPECT_EQ(hover_help_text(21), nullptr);
  shoot("setup_enemy_defeat_help.png");

  // Land/Water: unticking "?" with 30 shows 70 / 30.
  click_tab("Random Map Info");
  click(1597);
  c.m_def_wb_lw = 30;
  check_dialog_button(dlg(), 1413, 1);
  send_message(dlg(), WM_COMMAND, 1413, 0);
  EXPECT_EQ(dialog_item_text(dlg(), 1418), "? / ?");
  click_check(1413);
  EXPECT_FALSE(c.m_def_wb_lw_rand);
  EXPECT_EQ(dialog_item_text(dlg(), 1418), "70 / 30");

  // Keep City Ratio with 50 on a 100 by 80 map: 160 cities, 144 to 176.
  click(1596);
  c.m_city_ratio = true;
  c.m_city_ratio_val = 50;
  c.m_def_map_height = 80;
  type_over(item(1119), "100");
  pump_pending();
  EXPECT_EQ(c.m_def_map_width, 100);
  EXPECT_EQ(c.m_def_num_cities, 160);
  EXPECT_EQ(c.m_def_num_cities_rand_low, 144);
  EXPECT_EQ(c.m_def_num_cities_rand_high, 176);
  // The random width clears Keep City Ratio and disables it.
  click_check(1127);
  EXPECT_FALSE(c.m_city_ratio);
  EXPECT_FALSE(is_enabled(item(2336)));
  EXPECT_EQ(dialog_item_text(dlg(), 1119), "?");
  click_check(1127);
  EXPECT_TRUE(is_enabled(item(2336)));
}

// Find offers the plug-in folders' world builders by this platform's file type
// and keeps the plug-in's name as a configuration names it.
TEST_F(SetupScreen, FindOffersTheWorldBuilderPlugInsAndKeepsThePlugInsName) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  std::vector<FileDialogRequest> seen;
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return plat::plugin_directory() + "/Terravane.so";
  });
  click_tab("Random Map Info");
  click(1598);
  click(1164);
  click(2334);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].initial_dir, plat::plugin_directory());
  const std::vector<FileFilter> types = parse_file_filter(seen[0].filter);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(file_type_text(types[0]), "Quorvale World Build Plug-in(*.so)");
  EXPECT_STREQ(controller.m_config.m_def_wb_dll.get(), "Terravane.dll");
  EXPECT_STREQ(controller.m_config.m_def_up_dll.get(), "Terravane.dll");
  EXPECT_EQ(dialog_item_text(dlg(), 1165), "Terravane");
  // The named plug-in loads.
  EXPECT_NE(plat::library_path_for(controller.m_config.m_def_wb_dll.get()), "");
  EXPECT_TRUE(std::filesystem::exists(plat::library_path_for(controller.m_config.m_def_wb_dll.get())));
}

TEST_F(SetupScreen, AConfigurationWithAMapFileStartsOnThatMap) {
  // A map file in the maps folder and a configuration that names it and its seats.
  ASSERT_TRUE(testsupport::configure_small_game(controller.m_config, 30, 20, 8));
  MapBody body = plain_body(24, 16);
  const std::string maps = install.path("Data/maps_scns/qmp");
  ASSERT_EQ(save_map_file(maps.c_str(), "Plains.qmp", controller.m_config.m_terr_db, body), 0);
  const std::string seats =
      "PROP_PLAYER_NUM=2\r\nPROP_PLAYER_0=[1][Bea][NULL][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][2][]\r\n"
      "PROP_PLAYER_1=[4][NULL][Brannock.dll][NULL][NULL][(32)(96)(224)][(0)(0)(96)][100][100][50][0][2][]\r\n";
  install.write("Data/configs/Plains.qcf", setuptest::default_config(seats, 2, "Plains.qmp"));
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    EXPECT_EQ(r.title, "Select Configuration File To Load");
    return install.path("Data/configs/Plains.qcf");
  });
  menu(221);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].title);
  EXPECT_EQ(controller.m_config.m_rules.m_style, 2);
  EXPECT_EQ(controller.m_config.m_def_map_width, 24);
  EXPECT_EQ(list_view_count(item(1171)), 2);
  click_tab("Map File Info");
  shoot("setup_map_file_info.png");
  EXPECT_FALSE(is_enabled(item(1124)));
  // The local player is asked nothing more: Begin Play.
  click(1212);
  ASSERT_TRUE(shelltest::pump_until([&] { return controller.m_engine != nullptr && !GameSetupClient::instance(); }, 60000));
  expect_started_with_computer("Bea");
  EXPECT_EQ(controller.m_engine->m_map->width(), 24);
}

TEST_F(SetupScreen, AScenarioFromAConfigurationGetsItsSeatsChosenByTheHost) {
  ASSERT_TRUE(testsupport::configure_small_game(controller.m_config, 30, 20, 8));
  MapBody body = plain_body(20, 14);
  ScenarioSides sides;
  for (int i = 0; i < 2; ++i) sides.push_back(std::make_unique<ScenarioSide>());
  sides[0]->primary = {200, 20, 20};
  sides[1]->primary = {20, 20, 200};
  sides[0]->secondary = {250, 250, 10};
  // Buy points and starting cities as the map editor keeps them.
  sides[0]->first_value = 40;
  sides[0]->second_value = 2;
  sides[1]->second_value = 1;
  const std::string folder = install.path("Data/maps_scns/qsn");
  ASSERT_EQ(save_scenario_file(folder.c_str(), "Border.qsn", controller.m_config.m_terr_db, body, sides,
                               OwnedString("Two sides on a plain"), {}),
            0);
  install.write("Data/configs/Border.qcf", setuptest::default_config("PROP_PLAYER_NUM=0\r\n", 3, "Border.qsn"));
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  set_file_dialog_hook([&](const FileDialogRequest&) -> std::optional<std::string> {
    return install.path("Data/configs/Border.qcf");
  });
  menu(221);
  ASSERT_TRUE(errors.empty()) << errors[0].title;
  EXPECT_EQ(controller.m_config.m_rules.m_style, 3);
  // The scenario's two sides are closed seats; Add and Delete are off.
  ASSERT_EQ(setup->seats().size(), 2u);
  EXPECT_EQ(setup->seats()[0]->m_seat_type, SEAT_CLOSED);
  EXPECT_FALSE(is_enabled(item(1172)));
  EXPECT_EQ(setup->seats()[0]->m_buy_points, 40);
  EXPECT_EQ(setup->seats()[0]->m_start_cities, 2);
  EXPECT_EQ(setup->seats()[1]->m_buy_points, 0);
  EXPECT_EQ(setup->seats()[1]->m_start_cities, 1);
  EXPECT_EQ(list_view_item_text(item(1171), 0, 7), "40");
  EXPECT_EQ(list_view_item_text(item(1171), 0, 8), "2");
  // Buy points turn a placement of 1 into 2.
  EXPECT_EQ(controller.m_config.m_rules.m_def_bp_placement_type, 2);
  click_tab("Map/Scenario Info");
  shoot("setup_scenario_info.png");
  click_tab("General Info");
  EXPECT_NE(dialog_item_text(dlg(), 1467).find("Scenario Description:\r\nTwo sides on a plain"), std::string::npos);
  click_tab("Players");
  // The colour cells wear the seats' colours: a click on the horizontal
  // scroll bar's trough brings them into view.
  const Rect list = client_rect(item(1171));
  for (int i = 0; i < 2; ++i) simulate_click(item(1171), {list.right - 40, list.bottom - 5});
  shelltest::pump_until([] { return false; }, 50);
  shoot("setup_scenario_seats.png");
  const auto cells_of = [&](ColorRef colour) {
    const std::vector<ColorRef> pixels = window_pixels(item(1171), client_rect(item(1171)));
    return std::count(pixels.begin(), pixels.end(), colour);
  };
  EXPECT_GT(cells_of(rgb(200, 20, 20)), 100);
  EXPECT_GT(cells_of(rgb(20, 20, 200)), 100);
  EXPECT_GT(cells_of(rgb(250, 250, 10)), 100);
  edit_seat(0, [](Hwnd d) {
    choose(dialog_item(d, 1118), "Human - Local");
    type_over(dialog_item(d, 1190), "Cid");
  });
  edit_seat(1, [](Hwnd d) { choose(dialog_item(d, 1118), "Brannock"); });
  EXPECT_EQ(list_view_item_text(item(1171), 1, 1), "Brannock");
  click(1212);
  ASSERT_TRUE(shelltest::pump_until([&] { return controller.m_engine != nullptr && !GameSetupClient::instance(); }, 60000));
  expect_started_with_computer("Cid");
  ASSERT_FALSE(controller.m_config.m_players.empty());
  EXPECT_EQ(controller.m_config.m_players[0]->m_buy_points, 40);
}

// A local player's name keys the scrambling of the password in every saved
// game: a blank one is refused where the seat is set up, and nothing is added.
TEST_F(SetupScreen, ALocalPlayerWithABlankNameIsRefusedUntilNamed) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_seat([&](Hwnd d) {
    for (const char* blank : {"", "   "}) {
      Hwnd name = dialog_item(d, 1190);
      set_focus(name);
      edit_set_selection(name, 0, -1);
      simulate_key(name, VK_DELETE);
      simulate_typing(name, blank);
      pump_pending();
      ASSERT_EQ(window_text(name), blank);
      type_over(dialog_item(d, 1208), "pw");
      boxes.clear();
      simulate_click(dialog_item(d, IDOK));
      EXPECT_EQ(boxes, std::vector<std::string>{"Player Name Needed: Please enter a player name."}) << '"' << blank << '"';
      EXPECT_TRUE(is_window(d));
      EXPECT_TRUE(setup->seats().empty());
    }
    type_over(dialog_item(d, 1190), "Ann");
  });
  ASSERT_EQ(setup->seats().size(), 1u);
  EXPECT_STREQ(setup->seats()[0]->m_name.get(), "Ann");
  EXPECT_STREQ(setup->seats()[0]->m_password.get(), "pw");
}

TEST_F(SetupScreen, NetworkChecksComeInTheirOrderAndChangeNothing) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "pw");
  menu(117);
  // No connection and no remote seat.
  click(1212);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "While Verifying Connected Opponents");
  EXPECT_EQ(errors[0].codes, (std::vector<ErrorCode>{74, 71}));
  EXPECT_EQ(tab_text(item(1009), tab_cur_sel(item(1009))), "Connections");
  // One remote seat, nobody seated on it and no connection.
  add_seat([](Hwnd d) { choose(dialog_item(d, 1118), "Human via Network"); });
  click(1212);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].codes, (std::vector<ErrorCode>{74, 73, 72}));
  EXPECT_EQ(setup->seats().size(), 2u);
  EXPECT_TRUE(controller.m_config.m_players.empty());
  EXPECT_EQ(controller.m_engine, nullptr);
  // Enter on the Connections page, or in the chat entry, starts nothing.
  press(1452, VK_RETURN);
  set_focus(item(1465));
  press(1465, VK_RETURN);
  EXPECT_EQ(errors.size(), 2u);
  // On the Players page Enter is Begin Play.
  click_tab("Network Players");
  set_focus(item(1171));
  press(1171, VK_RETURN);
  EXPECT_EQ(errors.size(), 3u);
  errors.resize(2);
  // Solitaire is refused while a network seat is in the game.
  menu(115);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[2].title, "Cannot Switch To Solitaire");
  EXPECT_EQ(errors[2].codes, (std::vector<ErrorCode>{77}));
}

TEST_F(SetupScreen, AFailedStartGivesBackSeatsDatabasesAndLibraries) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "pw");
  add_computer();
  GameConfig& c = controller.m_config;
  // Capture the flag, but the host leaves the flag unit out of the game: the
  // start fails after the databases were pruned.
  click_tab("Victory Conditions");
  click(1595);
  click_check(1102);
  EXPECT_TRUE(c.m_rules.m_def_ctf_vc);
  click_tab("Units");
  int flag_row = -1;
  for (int i = 0; i < static_cast<int>(setup->unit_rows().size()); ++i)
    if (setup->unit_rows()[i]->id == BasicId("FG")) flag_row = i;
  ASSERT_GE(flag_row, 0);
  ASSERT_LT(flag_row, 10);
  const int flag_box = 1010 + flag_row;
  click_check(flag_box);
  EXPECT_FALSE(setup->unit_rows()[flag_row]->included);
  shoot("setup_units_flag_left_out.png");
  const BasicId flag("FG");
  setup->seats()[1]->m_excluded_types = {flag, setup->unit_rows()[flag_row == 0 ? 1 : 0]->id};
  const std::size_t unit_types = c.m_unit_db.types.size();
  const std::size_t categories = c.m_terr_db.categories.size();
  // A terrain-placement library named but not in use goes aside for the start only.
  c.m_def_wb_dll = "Plugins/MyBuilder.dll";
  click(1212);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "While Setting Up The Game");
  EXPECT_EQ(errors[0].codes, (std::vector<ErrorCode>{85}));
  EXPECT_EQ(controller.m_engine, nullptr);
  EXPECT_EQ(c.m_unit_db.types.size(), unit_types);
  EXPECT_NE(c.m_unit_db.find_type(flag), nullptr);
  EXPECT_EQ(c.m_terr_db.categories.size(), categories);
  ASSERT_EQ(setup->seats().size(), 2u);
  EXPECT_TRUE(c.m_players.empty());
  EXPECT_STREQ(setup->seats()[0]->m_name.get(), "Ann");
  EXPECT_STREQ(setup->seats()[0]->m_password.get(), "pw");
  // The computer seat loses its given name and keeps both its exclusions.
  EXPECT_EQ(setup->seats()[1]->m_name.get(), nullptr);
  EXPECT_EQ(setup->seats()[1]->m_excluded_types.size(), 2u);
  EXPECT_STREQ(c.m_def_wb_dll.get(), "Plugins/MyBuilder.dll");
  EXPECT_EQ(list_view_count(item(1171)), 2);
  EXPECT_TRUE(is_enabled(dlg()));
  EXPECT_EQ(window_menu(g_main_window), setup->menu());
  // With the flag unit back in the game the start goes through.
  errors.clear();
  click_check(flag_box);
  click(1212);
  ASSERT_TRUE(shelltest::pump_until([&] { return controller.m_engine != nullptr && !GameSetupClient::instance(); }, 60000));
  ASSERT_TRUE(errors.empty()) << errors[0].title;
  // The next default name comes from where the list went on.
  EXPECT_STREQ(next_default_ai_name(), "Sergeant Bask");
}

TEST_F(SetupScreen, PlayerDataDialogPlacesSeatsAndChecksItsFields) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "pw");
  add_computer();
  add_computer();
  // A new seat at position 2 moves the seats from there on up by one.
  add_seat([](Hwnd d) {
    choose(dialog_item(d, 1118), "No Player");
    choose(dialog_item(d, 1117), "2");
    type_over(dialog_item(d, 1192), "0");
  });
  ASSERT_EQ(setup->seats().size(), 4u);
  std::vector<int> order;
  for (const auto& seat : setup->seats()) order.push_back(seat->m_seat_index);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 1}));
  // A combat handicap of 0 is stored as 1.
  EXPECT_EQ(setup->seats()[3]->m_combat_handicap, 1);
  // A computer player that needs a script refuses OK without one.
  int seats_before = static_cast<int>(setup->seats().size());
  driver.on_dialog(IDD_PLAYER_DATA, [&](Hwnd d) {
    choose(dialog_item(d, 1118), "Oskelund");
    EXPECT_TRUE(is_visible(dialog_item(d, 1189)));
    EXPECT_EQ(dialog_item_text(d, 1189), "File Required");
    simulate_click(dialog_item(d, IDOK));
    pump_pending();
    EXPECT_EQ(boxes, (std::vector<std::string>{"AI File Needed: AI Player needs a script"}));
    EXPECT_TRUE(is_window(d));
    simulate_click(dialog_item(d, IDCANCEL));
  });
  click(1172);
  EXPECT_EQ(static_cast<int>(setup->seats().size()), seats_before);
  // With a script file chosen it is taken, and the button shows the file.
  std::vector<FileDialogRequest> requests;
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    requests.push_back(r);
    return install.path("Data/AIScripts/Brannock.qai");
  });
  add_seat([](Hwnd d) {
    choose(dialog_item(d, 1118), "Oskelund");
    simulate_click(dialog_item(d, 1189));
    pump_pending();
    EXPECT_EQ(dialog_item_text(d, 1189), "Brannock.qai");
  });
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Enter AI Script File Name");
  EXPECT_STREQ(setup->seats().back()->m_ai_script_file.get(), "Brannock.qai");
  EXPECT_EQ(list_view_item_text(item(1171), list_view_count(item(1171)) - 1, 2), "Brannock.qai");
  for (int i = 0; i < list_view_count(item(1171)); ++i)
    list_view_set_selected(item(1171), i, i == list_view_count(item(1171)) - 1);
  click(1175);
  EXPECT_EQ(static_cast<int>(setup->seats().size()), seats_before);
  // Cancel after a change of kind leaves the edited seat as it was.
  list_view_set_selected(item(1171), 0, true);
  driver.on_dialog(IDD_PLAYER_DATA, [](Hwnd d) {
    choose(dialog_item(d, 1118), "Brannock");
    simulate_click(dialog_item(d, IDCANCEL));
  });
  click(1173);
  EXPECT_EQ(setup->seats()[0]->m_seat_type, SEAT_LOCAL_HUMAN);
  EXPECT_STREQ(setup->seats()[0]->m_name.get(), "Ann");
  EXPECT_STREQ(setup->seats()[0]->m_password.get(), "pw");
  // Moving the first seat to "Last" moves the others down by one.
  edit_seat(0, [](Hwnd d) { choose(dialog_item(d, 1117), "Last"); });
  order.clear();
  for (const auto& seat : setup->seats()) order.push_back(seat->m_seat_index);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
  // The first click on "Buypoints" puts the largest first; the rows keep their seats.
  setup->seats()[2]->m_buy_points = 70;
  fill_player_rows(dlg(), 1171, controller.m_config);
  NotifyListView click_header;
  click_header.hdr.from = item(1171);
  click_header.hdr.id = 1171;
  click_header.hdr.code = LVN_COLUMNCLICK;
  click_header.subitem = 7;
  send_message(dlg(), WM_NOTIFY, 1171, reinterpret_cast<LParam>(&click_header));
  EXPECT_EQ(list_view_item_text(item(1171), 0, 7), "70");
  EXPECT_EQ(reinterpret_cast<PlayerConfig*>(list_view_item_data(item(1171), 0)), setup->seats()[2].get());
  // Delete Player takes the selected row and closes the gap.
  fill_player_rows(dlg(), 1171, controller.m_config);
  EXPECT_EQ(list_view_item_text(item(1171), 0, 7), "70");
  for (int i = 0; i < list_view_count(item(1171)); ++i) list_view_set_selected(item(1171), i, i == 0);
  click(1175);
  EXPECT_EQ(setup->seats().size(), 3u);
}

TEST_F(SetupScreen, ConfigurationsSaveWithoutPasswordsAndModesConvertSeats) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "topsecret");
  menu(117);
  add_seat([](Hwnd d) { choose(dialog_item(d, 1118), "Human via Network"); });
  // Without connections, e-mail play turns the network seat into an e-mail seat
  // and the network pages go.
  menu(116);
  EXPECT_EQ(setup->seats()[1]->m_seat_type, SEAT_PBEM_HUMAN);
  EXPECT_EQ(tab_count(item(1009)), 6);
  EXPECT_EQ(tab_text(item(1009), tab_position_of(setup, 91)), "PBEM Players");
  // Solitaire is refused while an e-mail seat is in the game.
  menu(115);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].codes, (std::vector<ErrorCode>{75}));
  // Saving writes the seats but never a password.
  set_dialog_item_text(dlg(), 1008, "Saved Game Setup");
  const std::string saved = install.path("Data/configs/Saved.qcf");
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    EXPECT_EQ(r.title, "Select Configuration File To Save");
    return saved;
  });
  menu(222);
  const std::string text = testsupport::read_file(install.mine("Data/configs/Saved.qcf"));
  EXPECT_NE(text.find("PROP_CONFIG_NAME=Saved Game Setup"), std::string::npos);
  EXPECT_NE(text.find("Ann"), std::string::npos);
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  // Back to Main Menu leaves the screen.
  menu(107);
  EXPECT_TRUE(shelltest::pump_until([] { return GameSetupClient::instance() == nullptr; }, 2000));
  EXPECT_NE(dynamic_cast<MainMenu*>(g_current_screen), nullptr);
}

TEST_F(SetupScreen, MapSourceMenusDatabasesAndScrollBars) {
  ASSERT_TRUE(testsupport::configure_small_game(controller.m_config, 30, 20, 8));
  MapBody body = plain_body(24, 16);
  body.ctf_spawns = {MapLoc(3, 3), MapLoc(9, 9)};
  const std::string maps = install.path("Data/maps_scns/qmp");
  ASSERT_EQ(save_map_file(maps.c_str(), "Spawns.qmp", controller.m_config.m_terr_db, body), 0);
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  add_local_human("Ann", "pw");
  // A cancelled map file dialog leaves the random map.
  set_file_dialog_hook([](const FileDialogRequest&) -> std::optional<std::string> { return std::nullopt; });
  menu(113);
  EXPECT_EQ(controller.m_config.m_rules.m_style, 1);
  EXPECT_EQ(tab_text(item(1009), tab_cur_sel(item(1009))), "Random Map Info");
  // A chosen map file: its size, its spawn points fixed, the tab renamed.
  std::vector<FileDialogRequest> requests;
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    requests.push_back(r);
    return maps + "/Spawns.qmp";
  });
  menu(113);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Enter Map File Name");
  EXPECT_TRUE(errors.empty()) << errors[0].title;
  EXPECT_EQ(controller.m_config.m_rules.m_style, 2);
  EXPECT_EQ(controller.m_config.m_def_map_width, 24);
  EXPECT_EQ(tab_text(item(1009), tab_cur_sel(item(1009))), "Map File Info");
  EXPECT_EQ(dialog_item_text(dlg(), 1104), "2");
  EXPECT_TRUE(window_style(item(1104)) & ES_READONLY);
  EXPECT_TRUE(menu_item_state(window_menu(g_main_window), 113) & MF_CHECKED);
  EXPECT_EQ(list_view_count(item(1171)), 1);
  // Back to a random map; page up on the height scroll bar at 5 gives 0.
  menu(112);
  EXPECT_EQ(controller.m_config.m_rules.m_style, 1);
  EXPECT_FALSE(window_style(item(1104)) & ES_READONLY);
  controller.m_config.m_def_map_height = 5;
  send_message(dlg(), WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LParam>(item(1601)));
  EXPECT_EQ(controller.m_config.m_def_map_height, 0);
  EXPECT_EQ(dialog_item_text(dlg(), 1121), "0");
  // A new unit database rebuilds the unit rows and empties every seat's exclusions.
  setup->seats()[0]->m_excluded_types = {setup->unit_rows()[0]->id};
  setup->unit_rows()[0]->included = false;
  set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    EXPECT_EQ(r.title, "Select The Database File To Load");
    return install.path("Data/DB/Unit/Veldmark/UnitDB.ini");
  });
  click_tab("Units");
  click(1028);
  EXPECT_TRUE(setup->unit_rows()[0]->included);
  EXPECT_TRUE(setup->seats()[0]->m_excluded_types.empty());
  EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// The hand-off asks through the program's screen services, from whatever
// thread runs the game (a loaded game starts on a worker): the question is
// shown on the window thread and its answer comes back.
TEST_F(SetupScreen, TheHandOffsReadyToSendQuestionIsShownByTheProgramsWindows) {
  install_pbem_windows(controller);
  bool on_window_thread = false;
  std::string text;
  driver.on_dialog(IDD_READY_TO_SEND, [&](Hwnd d) {
    on_window_thread = on_ui_thread();
    text = dialog_item_text(d, 1939);
    simulate_click(dialog_item(d, 2459));  // Stay And Look
  });
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = window_services.ask_ready_to_send("Send the game to Ann.", true) ? 1 : 0; });
  const bool answered = shelltest::pump_until([&] { return answer.load() >= 0; }, 20000);
  worker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.load(), 1);
  EXPECT_TRUE(on_window_thread);
  EXPECT_EQ(text, "Send the game to Ann.");
  set_ready_to_send_dialog(nullptr);
}

TEST_F(SetupScreen, ReadyToSendAndTheTemplatesRender) {
  // Dialog 253: "Stay And Look" only when staying is allowed.
  bool stay_shown = true;
  driver.on_dialog(IDD_READY_TO_SEND, [&](Hwnd d) {
    EXPECT_EQ(window_text(d), "Ready To Send");
    EXPECT_EQ(dialog_item_text(d, 1939), "Send the game to Bob.");
    stay_shown = is_visible(dialog_item(d, 2459));
    EXPECT_TRUE(save_window_png(d, screenshot("dialog_253_leave_only.png")));
    simulate_click(dialog_item(d, 2528));
  });
  EXPECT_FALSE(ask_ready_to_send("Send the game to Bob.", false));
  EXPECT_FALSE(stay_shown);
  driver.on_dialog(IDD_READY_TO_SEND, [&](Hwnd d) {
    EXPECT_TRUE(save_window_png(d, screenshot("dialog_253.png")));
    simulate_click(dialog_item(d, 2459));
  });
  EXPECT_TRUE(ask_ready_to_send("Send the game to Bob.", true));
  // The three templates build with every control once, and render.
  for (int id : {IDD_GAME_SETUP, IDD_PLAYER_DATA, IDD_READY_TO_SEND}) {
    const DialogTemplate* t = find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    for (int repeated : dialogchecks::repeated_ids(*t)) ADD_FAILURE() << id << ": " << repeated;
    dialogchecks::Built built = dialogchecks::build_as_shown(*t);
    Hwnd d = built.dialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(child_windows(d).size(), t->controls.size());
    show_window(d, SW_SHOW);
    pump_pending();
    EXPECT_TRUE(save_window_png(built.picture(), screenshot("dialog_" + std::to_string(id) + ".png")));
    built.destroy();
  }
}

}  // namespace
