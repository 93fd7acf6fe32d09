// The information window on a hand-made game: both twins, the tabs and which
// controls they show, the unit tabs, the action rules and buttons, the cargo
// tree's drag and drop, and the texts it shows. Input is synthetic and goes
// through the real message loop; commands reach the recording sink.
#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

#include "Source/commands.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "playclient/available_orders.h"
#include "playclient/info_window.h"
#include "platform/core/files.h"
#include "platform/gui/common_dialogs.h"
#include "playclient/order_points.h"
#include "playclient/report_commands.h"
#include "playclient/report_dialogs.h"
#include "shell/map_draw.h"
#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/unit_texts.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/weather_record.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/tab_pictures.h"
#include "tests/support/temp_install.h"

namespace {

using namespace pctest;
using namespace plat;

Point centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Every orders command the client sent, with its orders.
struct SentOrders {
  int32_t type;
  int32_t unit;
  std::vector<int> kinds;
  std::vector<int> directions;
  int32_t current;
  OrderList orders;
};
std::vector<SentOrders> g_orders;
struct SentTransfer {
  int32_t m_command_type, m_id_a, m_id_b, m_id_c;
};
std::vector<SentTransfer> g_transfers;

void record_detail(Command& command) {
  if (auto* o = dynamic_cast<OrdersCommand*>(&command)) {
    SentOrders s{o->m_command_type, o->m_unit_id, {}, {}, o->m_cur_order, clone_orders(o->m_orders)};
    for (const auto& order : o->m_orders) {
      s.kinds.push_back(order->m_kind);
      s.directions.push_back(order->has_members_of(OrderClass::MOVE) ? static_cast<MoveOrder&>(*order).m_direction : -1);
    }
    g_orders.push_back(std::move(s));
  }
  if (auto* t = dynamic_cast<TransferCommand*>(&command))
    g_transfers.push_back({t->m_command_type, t->m_id_a, t->m_id_b, t->m_id_c});
}

class InfoWindowTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    // The unit pictures of the staged installation, drawn afresh.
    replace_string(m_units.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Unit/Veldmark").c_str());
    g_orders.clear();
    g_transfers.clear();
    create_color_scheme();  // the button colours of the settings, as the program starts with
    move_window(g_main_window, 0, 0, 1024, 720);
    pump_pending();
  }

  // A client with its information window made, as the screen switch makes it.
  TestClient& make_window_client() {
    TestClient& c = make_client();
    // Seat colours, so that the unit pictures show their owners.
    const SeatColor colours[][2] = {{{40, 90, 200}, {255, 255, 255}}, {{200, 40, 40}, {255, 230, 120}}};
    for (std::size_t i = 0; i < c.m_players.size() && i < 2; ++i) {
      c.m_players[i].m_primary_color = colours[i][0];
      c.m_players[i].m_secondary_color = colours[i][1];
    }
    auto window = make_info_window(c);
    m_info = window.get();
    c.set_panels(std::move(window));
    c.on_screen_switched();
    g_on_command = record_detail;
    pump_pending();
    return c;
  }

  UnitType& type(const char* id) { return *m_units.find_type(BasicId(id)); }

  // A unit aboard a carrier.
  static void board(GameUnit* carrier, GameUnit* cargo) {
    cargo->m_host_id = carrier->m_unit_id;
    carrier->m_cargo.push_back(cargo->m_unit_id);
  }

  // Shown in the twin in use (the docked one, expanded).
  bool shown(int id) { return is_visible(dialog_item(m_info->docked(), id)); }
  bool shown_docked(int id) { return is_visible(dialog_item(m_info->docked(), id)); }

  void select(MapLoc square) {
    m_client->place_cursor(square, true);
    pump_pending();
  }

  // An own city at (4, 4) with an infantry unit inside.
  std::pair<GameUnit*, GameUnit*> city_with_infantry() {
    GameUnit* city = add_unit("CI", MapLoc(4, 4), 0);
    GameUnit* infantry = add_unit("IN", MapLoc(4, 4), 1);
    board(city, infantry);
    return {city, infantry};
  }

  // An own infantry unit with movement left, shown in the player's turn (on
  // the Action tab).
  GameUnit* walker_on_action_tab() {
    TestClient& c = make_window_client();
    c.m_active_player = 0;
    GameUnit* u = add_unit("IN", MapLoc(5, 5), 3);
    select(u->m_loc);
    return u;
  }

  // Presses a button of the docked twin.
  void press(int id, Hwnd twin = nullptr) {
    simulate_click(dialog_item(twin ? twin : m_info->docked(), id));
    pump_pending();
  }
  // Chooses the kind in the docked twin's kind box by keys, as a player would.
  void choose_kind(int kind) {
    Hwnd box = dialog_item(m_info->docked(), 1305);
    const int target = combo_find_exact(box, order_kind_name(kind));
    ASSERT_GE(target, 0) << order_kind_name(kind);
    set_focus(box);
    for (int guard = 0; combo_cur_sel(box) != target && guard < 60; ++guard) {
      simulate_key(box, combo_cur_sel(box) < target ? VK_DOWN : VK_UP);
      pump_pending();
    }
    ASSERT_EQ(combo_cur_sel(box), target);
  }
  void choose_tab(int tab) {
    Hwnd strip = dialog_item(m_info->docked(), 1234);
    simulate_click(strip, centre(tab_item_rect(strip, tab)));
    pump_pending();
  }
  void choose_row(int row) {
    Hwnd list = dialog_item(m_info->docked(), 1295);
    const int height = std::max(1, list_box_item_height(list, 0));
    simulate_click(list, {10, row * height + height / 2});
    pump_pending();
  }
  // The queue list's rows as the docked twin shows them.
  std::vector<std::string> queue_rows() {
    Hwnd list = dialog_item(m_info->docked(), 1295);
    std::vector<std::string> rows;
    for (int i = 0; i < list_box_count(list); ++i) rows.push_back(list_box_text(list, i));
    return rows;
  }
  // A click on the map square: left, double (a selection) or right.
  void click_square(MapLoc square, bool twice = false, MouseButton button = MouseButton::Left) {
    MapViewInfo info;
    m_client->describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    const Point p{x + info.square_size / 2, y + info.square_size / 2};
    if (twice)
      simulate_double_click(g_main_window, p);
    else
      simulate_click(g_main_window, p, button);
    pump_for(button == MouseButton::Left && !twice ? 400 : 50);  // the short click waits out the hold timer
  }

  void picture(Hwnd w, const std::string& name) {
    const std::string folder = QUORVALE_SCREENSHOT_DIR;
    ASSERT_TRUE(make_directories(folder));
    EXPECT_TRUE(save_window_png(w, join_path(folder, name + ".png")));
  }

  InfoWindow* m_info = nullptr;
  testsupport::TempDir m_cache;
  testsupport::ScopedEnv m_cache_env{"XDG_CACHE_HOME", m_cache.path()};
};

// ---- the pair

TEST_F(InfoWindowTest, TheFirstSquareSelectedExpandsTheStripAndShowsTheUnitsNaturalTab) {
  TestClient& c = make_window_client();
  EXPECT_EQ(g_map_bands.right_panel_width, 28);
  EXPECT_FALSE(m_info->expanded());
  add_unit("IN", MapLoc(3, 3), 2);
  select(MapLoc(3, 3));
  EXPECT_EQ(g_map_bands.right_panel_width, 300);
  EXPECT_TRUE(m_info->expanded());
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_ACTION);  // an own unit with movement left
  EXPECT_EQ(window_rect(m_info->docked()).width(), 300);
  // Detach, then Attach: back at the same width.
  simulate_click(dialog_item(m_info->docked(), 1227));
  pump_pending();
  EXPECT_FALSE(m_info->docked_mode());
  EXPECT_EQ(g_map_bands.right_panel_width, 28);
  EXPECT_TRUE(is_visible(m_info->floating()));
  simulate_click(dialog_item(m_info->floating(), 1227));
  pump_pending();
  EXPECT_TRUE(m_info->docked_mode());
  EXPECT_EQ(g_map_bands.right_panel_width, 300);
  // Hide on the floating twin: the next restore brings the floating twin back.
  simulate_click(dialog_item(m_info->docked(), 1227));
  pump_pending();
  simulate_click(dialog_item(m_info->floating(), 1226));
  pump_pending();
  EXPECT_FALSE(is_visible(m_info->floating()));
  EXPECT_EQ(g_map_bands.right_panel_width, 28);
  select(MapLoc(5, 5));
  select(MapLoc(3, 3));
  EXPECT_TRUE(is_visible(m_info->floating()));
  EXPECT_FALSE(m_info->docked_mode());
  (void)c;
}

// An empty square: the Terrain tab names its category, its place and what the
// terrain database says of it, in both twins.
TEST_F(InfoWindowTest, TheTerrainTabDescribesAnEmptySquare) {
  TestClient& c = make_window_client();
  const MapLoc square(2, 5);
  select(square);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_TERRAIN);
  const TerrainCategory* category = c.m_terr_db->category_of_terrain(c.terrain_at(square));
  ASSERT_NE(category, nullptr);
  ASSERT_NE(category->description, nullptr);
  for (Hwnd twin : {m_info->docked(), m_info->floating()}) {
    EXPECT_EQ(window_text(dialog_item(twin, 1229)), category->name);
    EXPECT_EQ(window_text(dialog_item(twin, 1965)), "Location: [2, 5]");
    EXPECT_NE(window_text(dialog_item(twin, 1230)).find(category->description), std::string::npos);
  }
}

// ---- the visibility table

TEST_F(InfoWindowTest, TheVisibilityTableShowsEachTabsControlsForWhoseUnitItIs) {
  TestClient& c = make_window_client();
  // With no tab only the tab control, Hide, Help, Detach and the hint show.
  select(MapLoc(1, 1));
  ASSERT_TRUE(m_info->expanded());
  m_info->select_info_tab(-1);
  for (const ControlVisibilityRow* r = control_visibility_table(); r->id >= 0; ++r) {
    const bool expect = r->id == 1234 || r->id == 1226 || r->id == 1314 || r->id == 1227 || r->id == 1239;
    EXPECT_EQ(shown(r->id), expect) << r->id;
  }
  // A foreign unit on Unit Info: no Production, Construction, Orders or Action control, even forced.
  add_unit("CI", MapLoc(6, 6), 0, {}, 1);
  select(MapLoc(6, 6));
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_UNIT);
  EXPECT_TRUE(shown(1244));
  EXPECT_EQ(window_text(dialog_item(m_info->floating(), 1246)), "Seen:");
  EXPECT_EQ(window_text(dialog_item(m_info->floating(), 1237)), "-");
  EXPECT_EQ(window_text(dialog_item(m_info->floating(), 1248)), "Unknown");
  for (int tab : {INFO_TAB_UNIT, INFO_TAB_PROD, INFO_TAB_CONST, INFO_TAB_ORDERS, INFO_TAB_ACTION}) {
    m_info->select_info_tab(tab);
    for (const ControlVisibilityRow* r = control_visibility_table(); r->id >= 0; ++r)
      if (!r->foreign) {
        EXPECT_FALSE(shown(r->id)) << "tab " << tab << " control " << r->id;
      }
  }
  EXPECT_FALSE(m_info->tab_enabled(INFO_TAB_PROD));
  EXPECT_FALSE(m_info->tab_enabled(INFO_TAB_ACTION));
  // Pending edits: Save and Cancel show on the Weather tab too.
  GameUnit* own = add_unit("IN", MapLoc(2, 2), 2);
  select(own->m_loc);
  m_info->mark_pending_edit(1232, true);
  m_info->select_info_tab(INFO_TAB_WEATHER);
  EXPECT_TRUE(shown(1243));
  EXPECT_TRUE(shown(1252));
  m_info->discard_pending_edits();
  EXPECT_FALSE(shown(1243));
  (void)c;
}

// Each tab wears its own picture for its state, in both twins: disabled,
// enabled, or current; and a tab that changes state back looks as before.
TEST_F(InfoWindowTest, EachTabWearsItsDisabledEnabledOrCurrentPicture) {
  TestClient& c = make_window_client();
  auto expect_pictures = [&](const char* when) {
    for (Hwnd twin : {m_info->docked(), m_info->floating()})
      for (int n = 0; n < kInfoTabCount; ++n) {
        const int picture = n == m_info->current_tab() ? n + 18 : m_info->tab_enabled(n) ? n + 9 : n;
        EXPECT_EQ(tab_item_image(dialog_item(twin, 1234), n), picture) << when << ", tab " << n;
      }
  };
  Hwnd strip = dialog_item(m_info->docked(), 1234);
  select(MapLoc(1, 1));  // an empty square: no unit tab is enabled
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_TERRAIN);
  ASSERT_FALSE(m_info->tab_enabled(INFO_TAB_PROD));
  expect_pictures("empty square");
  const std::vector<ColorRef> disabled = tabpictures::drawn_tab(strip, INFO_TAB_PROD);
  const std::vector<ColorRef> terrain_current = tabpictures::drawn_tab(strip, INFO_TAB_TERRAIN);

  GameUnit* city = add_unit("CI", MapLoc(4, 4), 0);
  select(city->m_loc);  // an own producer opens on Production
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_PROD);
  expect_pictures("own city");
  const std::vector<ColorRef> current = tabpictures::drawn_tab(strip, INFO_TAB_PROD);
  const std::vector<ColorRef> terrain_enabled = tabpictures::drawn_tab(strip, INFO_TAB_TERRAIN);
  picture(g_main_window, "info_tab_strip_production_current");

  choose_tab(INFO_TAB_UNIT_LIST);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  expect_pictures("unit list chosen");
  const std::vector<ColorRef> enabled = tabpictures::drawn_tab(strip, INFO_TAB_PROD);
  EXPECT_NE(disabled, enabled);
  EXPECT_NE(enabled, current);
  EXPECT_NE(disabled, current);
  EXPECT_NE(terrain_current, terrain_enabled);

  // A disabled tab clicked changes nothing; back on the empty square the
  // Production tab is disabled again and Terrain current, as they looked.
  ASSERT_FALSE(m_info->tab_enabled(INFO_TAB_CONST));  // a city builds no installations
  choose_tab(INFO_TAB_CONST);
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  expect_pictures("disabled tab clicked");
  select(MapLoc(1, 1));
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_TERRAIN);
  expect_pictures("empty square again");
  EXPECT_EQ(tabpictures::drawn_tab(strip, INFO_TAB_PROD), disabled);
  EXPECT_EQ(tabpictures::drawn_tab(strip, INFO_TAB_TERRAIN), terrain_current);
  (void)c;
}

TEST_F(InfoWindowTest, ReapplyingProductionAfterTheListShrankHidesTheSpareRows) {
  TestClient& c = make_window_client();
  UnitType& city = type("CI");
  ASSERT_GE(city.production.size(), 10u);
  GameUnit* producer = add_unit("CI", MapLoc(4, 4), 0);
  select(producer->m_loc);
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_PROD);
  EXPECT_EQ(m_info->prod_rows(), 8);
  EXPECT_TRUE(shown(1263 + 7));
  EXPECT_TRUE(shown(1260));  // the scroll bar of a long list
  city.production.resize(3);
  m_info->refresh_production_tab();
  m_info->select_info_tab(INFO_TAB_PROD);
  EXPECT_EQ(m_info->prod_rows(), 3);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(shown(1263 + k), k < 3) << k;
    EXPECT_EQ(shown(1271 + k), k < 3) << k;
    EXPECT_EQ(shown(1287 + k), k < 3) << k;
  }
  (void)c;
}

TEST_F(InfoWindowTest, AProducerWithoutACurrentIndexIsCountedByItsFirstOrder) {
  TestClient& c = make_window_client();
  GameUnit* producer = add_unit("CI", MapLoc(4, 4), 0);
  select(producer->m_loc);
  const BasicId second = m_info->prod_types().at(1);
  const int before = std::stoi(window_text(dialog_item(m_info->docked(), 1288)));
  // Producing the second type, no index set: that order is the one counted,
  // so the count beside the type stays as the model has it.
  producer->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, second, -1, -1, 3, 3));
  producer->m_cur_order = -1;
  select(MapLoc(1, 1));
  select(producer->m_loc);
  ASSERT_EQ(m_info->producing_row(), 1);
  EXPECT_EQ(std::stoi(window_text(dialog_item(m_info->docked(), 1288))), before);
  (void)c;
}

TEST_F(InfoWindowTest, ChoosingATypeOnTheProductionTabEditsTheOrdersAndSaveSendsThem) {
  TestClient& c = make_window_client();
  GameUnit* producer = add_unit("CI", MapLoc(4, 4), 0);
  select(producer->m_loc);
  const BasicId second = m_info->prod_types().at(1);
  const std::string before = window_text(dialog_item(m_info->docked(), 1288));
  // Without orders the count is unlimited; a limited count gets an alert after it.
  EXPECT_EQ(button_check(dialog_item(m_info->docked(), 1338)), BST_CHECKED);
  simulate_click(dialog_item(m_info->docked(), 1338));
  pump_pending();
  EXPECT_TRUE(is_enabled(dialog_item(m_info->docked(), 1336)));
  simulate_click(dialog_item(m_info->docked(), 1272));
  pump_pending();
  ASSERT_EQ(m_info->edited_orders().size(), 2u);  // limited: Producing then Alert
  EXPECT_EQ(m_info->edited_orders()[0]->m_kind, ORDER_PRODUCING);
  EXPECT_EQ(static_cast<const ProductionOrder&>(*m_info->edited_orders()[0]).m_product, second);
  EXPECT_EQ(m_info->producing_row(), 1);
  // The count beside the type follows the edit before anything is saved.
  EXPECT_EQ(std::stoi(window_text(dialog_item(m_info->docked(), 1288))), std::stoi(before) + 1);
  EXPECT_TRUE(m_info->edits_pending());
  EXPECT_TRUE(shown_docked(1243));
  simulate_click(dialog_item(m_info->docked(), 1243));
  pump_pending();
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().type, CMD_SET_ORDERS);
  EXPECT_EQ(g_orders.back().kinds, (std::vector<int>{ORDER_PRODUCING, ORDER_ALERT}));
  EXPECT_FALSE(m_info->edits_pending());
  // A refused rename stays pending and says so.
  simulate_click(dialog_item(m_info->docked(), 1232));
  set_focus(dialog_item(m_info->docked(), 1232));
  simulate_typing(dialog_item(m_info->docked(), 1232), "x");
  pump_pending();
  EXPECT_TRUE(m_info->edits_pending());
  g_answer = 20;
  simulate_click(dialog_item(m_info->docked(), 1243));
  pump_pending();
  EXPECT_EQ(m_info->pending_edits(), std::deque<int>{1232});
  EXPECT_EQ(g_status_history.back(), "Failed to change unit name");
  (void)c;
}

// ---- decisions

TEST_F(InfoWindowTest, AvailableOrdersFollowTheUnitsState) {
  TestClient& c = make_client();
  c.m_active_player = 0;
  UnitType& infantry = type("IN");
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2);
  u->m_hits = infantry.max_strength;
  struct Case {
    int readiness, experience;
    bool rest;
  };
  for (const Case& k : {Case{3, 1, true}, Case{4, 1, false}, Case{5, 2, false}}) {
    u->m_combat_eff = k.readiness;
    u->m_exp_level = k.experience;
    AvailableOrders orders;
    list_available_orders(c, u, true, orders);
    EXPECT_EQ(orders[2030], k.rest) << k.readiness << "/" << k.experience;
  }
  // Dive: refused at exactly half the strength unless the type dives crippled.
  infantry.can_dive = true;
  infantry.max_strength = 10;
  u->m_hits = 5;
  AvailableOrders dive;
  list_available_orders(c, u, true, dive);
  EXPECT_FALSE(dive[2051]);
  u->m_hits = 6;
  list_available_orders(c, u, true, dive);
  EXPECT_TRUE(dive[2051]);
  u->m_hits = 5;
  infantry.can_dive_crippled = true;
  list_available_orders(c, u, true, dive);
  EXPECT_TRUE(dive[2051]);
  // Build Road: allowed aboard a carrier that does not move, not aboard one that does.
  infantry.builds_roads = true;
  GameUnit* city = add_unit("CI", MapLoc(7, 7), 0);
  ASSERT_EQ(type("CI").speed, 0);
  GameUnit* aboard = add_unit("IN", MapLoc(7, 7), 1);
  board(city, aboard);
  AvailableOrders road;
  list_available_orders(c, aboard, true, road);
  EXPECT_TRUE(road[2039]);
  GameUnit* transport = add_unit("TR", MapLoc(8, 8), 3);
  ASSERT_NE(type("TR").speed, 0);
  GameUnit* sailor = add_unit("IN", MapLoc(8, 8), 1);
  board(transport, sailor);
  list_available_orders(c, sailor, true, road);
  EXPECT_FALSE(road[2039]);
  // A city, which cannot move: no step, Explore or Go Home; its production,
  // Sentry and Sleep, which any unit may take.
  city->m_moves = 0;
  AvailableOrders at_home;
  list_available_orders(c, city, true, at_home);
  for (int id : {2012, 2016, 2020, 2032, 2033}) EXPECT_FALSE(at_home[id]) << id;
  for (int id : {2021, 2028, 2029}) EXPECT_TRUE(at_home[id]) << id;
  // A foreign unit: only Tree Tab and, in the turn, Center Queue.
  GameUnit* enemy = add_unit("IN", MapLoc(9, 9), 0, {}, 1);
  AvailableOrders foreign;
  list_available_orders(c, enemy, true, foreign);
  for (const auto& [id, on] : foreign) EXPECT_EQ(on, id == 2501 || id == 2503) << id;
  // Neither Land nor Takeoff: the combined button holds Takeoff, disabled.
  bool enabled = true;
  EXPECT_EQ(combined_button_command(kCombinedButtons[3], foreign, enabled), 2050);
  EXPECT_FALSE(enabled);
}

TEST_F(InfoWindowTest, UnloadPostMoveKeepsTheCarriersPlaceAndPutsTheCargoInFront) {
  for (const int id : {2044, 2043}) {
    SCOPED_TRACE(id);
    TestClient& c = make_window_client();
    c.m_active_player = 0;
    GameUnit* other = add_unit("IN", MapLoc(1, 1), 2);
    GameUnit* transport = add_unit("TR", MapLoc(4, 4), 3);
    GameUnit* a = add_unit("IN", MapLoc(4, 4), 1);
    GameUnit* b = add_unit("AR", MapLoc(4, 4), 1);
    board(transport, a);
    board(transport, b);
    GameUnit* last = add_unit("IN", MapLoc(2, 1), 2);
    for (GameUnit* u : {transport, other, last}) c.requeue_unit(u, false);
    m_info->unit_command(nullptr, id, transport);
    const auto& q = c.unit_queue();
    ASSERT_GE(q.size(), 5u);
    EXPECT_TRUE((q[0] == a && q[1] == b) || (q[0] == b && q[1] == a));
    if (id == 2044)
      EXPECT_EQ(q[2], transport);
    else
      EXPECT_EQ(q.back(), transport);
    ASSERT_FALSE(g_orders.empty());
    EXPECT_EQ(g_orders.back().kinds, std::vector<int>{ORDER_UNLOAD_ALL});
    EXPECT_EQ(g_orders.back().type, CMD_SET_ORDERS_EXECUTE);
    m_client.reset();
    g_orders.clear();
  }
}

TEST_F(InfoWindowTest, TheActionPadMovesInItsNineDirections) {
  bool force = false, fast = false;
  const int expected[] = {7, 0, 1, 6, 8, 2, 5, 4, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(move_command_direction(2012 + i, force, fast), expected[i]);
  EXPECT_EQ(move_command_direction(2547, force, fast), -1);
  EXPECT_EQ(move_command_direction(2393, force, fast), 7);
  EXPECT_TRUE(force);
  // Clicking the pad of the Action tab sends the moves.
  GameUnit* u = walker_on_action_tab();
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ACTION);
  for (int i = 0; i < 9; ++i) {
    simulate_click(dialog_item(m_info->docked(), 2012 + i));
    pump_pending();
  }
  std::vector<int> sent;
  for (const SentOrders& s : g_orders)
    if (s.kinds == std::vector<int>{ORDER_MOVE}) sent.push_back(s.directions[0]);
  EXPECT_EQ(sent, std::vector<int>(std::begin(expected), std::end(expected)));
  // The keys of the action pad: Up is north.
  g_orders.clear();
  set_focus(g_main_window);
  simulate_key(g_main_window, VK_UP);
  pump_pending();
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().directions, std::vector<int>{0});
  // Without movement points a move says so, once the refusals of the moves
  // above (this engine moves nobody) have had their pause on the status line.
  u->m_moves = 0;
  m_info->unit_command(nullptr, 2013, u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_status_history.back() != "Unit has no movement points" && std::chrono::steady_clock::now() < until) {
    pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(g_status_history.back(), "Unit has no movement points");
}

TEST_F(InfoWindowTest, AnActionButtonOrdersTheShownUnit) {
  GameUnit* u = walker_on_action_tab();
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ACTION);
  ASSERT_TRUE(is_enabled(dialog_item(m_info->docked(), 2033)));
  simulate_click(dialog_item(m_info->docked(), 2033));  // Explore
  pump_pending();
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().unit, u->m_unit_id);
  EXPECT_EQ(g_orders.back().kinds, std::vector<int>{ORDER_EXPLORE});
  EXPECT_EQ(g_orders.back().type, CMD_SET_ORDERS_EXECUTE);
  simulate_click(dialog_item(m_info->docked(), 2028));  // Sentry
  pump_pending();
  EXPECT_EQ(g_orders.back().kinds, std::vector<int>{ORDER_SENTRY});
  EXPECT_EQ(g_orders.back().type, CMD_SET_ORDERS);
}

// The Change button: its own picture while the unit cannot change, the type it
// would become, in the player's colours, while it can.
TEST_F(InfoWindowTest, TheChangeButtonShowsItsPictureOrTheTypeTheUnitBecomes) {
  GameUnit* u = walker_on_action_tab();
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ACTION);
  Hwnd change = dialog_item(m_info->docked(), 2053);
  ASSERT_TRUE(is_visible(change));
  // The colours inside the button's 4-pixel frame.
  auto colours = [&] {
    std::set<ColorRef> seen;
    const Rect r = client_rect(change);
    for (int x = 5; x < r.width() - 5; ++x)
      for (int y = 5; y < r.height() - 5; ++y) seen.insert(window_pixel(change, x, y));
    return seen;
  };
  EXPECT_FALSE(is_enabled(change));
  EXPECT_GT(colours().size(), 1u) << "the disabled button shows no picture";
  UnitType& infantry = type("IN");
  infantry.can_morph = true;
  infantry.morph_type = BasicId("AR");
  select(MapLoc(1, 1));
  select(u->m_loc);
  ASSERT_TRUE(is_enabled(change));
  EXPECT_EQ(colours().count(rgb(40, 90, 200)), 1u) << "no unit picture in the player's colour";
  picture(m_info->docked(), "info_action_change_button");
}

// ---- cargo tree

TEST_F(InfoWindowTest, DraggingACarriedUnitOntoAnotherCarrierLoadsIt) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* transport = add_unit("TR", MapLoc(4, 4), 3);
  GameUnit* a = add_unit("IN", MapLoc(4, 4), 1);
  GameUnit* b = add_unit("AR", MapLoc(4, 4), 1);
  board(transport, a);
  board(transport, b);
  GameUnit* plane = add_unit("FI", MapLoc(4, 4), 5);
  plane->m_level = LEVEL_OVERFLIGHT;
  c.index_unit(c.index_for_level(LEVEL_OVERFLIGHT), plane);
  select(MapLoc(4, 4));
  simulate_click(dialog_item(m_info->docked(), 1234), centre(tab_item_rect(dialog_item(m_info->docked(), 1234), 2)));
  pump_pending();
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  Hwnd tree = dialog_item(m_info->docked(), 1115);
  // Roots in level order, carried units below their carrier in cargo order, expanded.
  Htreeitem first = tree_root(tree);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree_item_data(tree, first), plane->m_unit_id);
  Htreeitem carrier = tree_next_sibling(tree, first);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(tree_item_data(tree, carrier), transport->m_unit_id);
  EXPECT_TRUE(tree_expanded(tree, carrier));
  Htreeitem ca = tree_child(tree, carrier);
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(tree_item_data(tree, ca), a->m_unit_id);
  EXPECT_EQ(tree_item_data(tree, tree_next_sibling(tree, ca)), b->m_unit_id);
  EXPECT_NE(tree_text(tree, ca).find(a->m_name.get()), std::string::npos);
  EXPECT_EQ(tree_count(dialog_item(m_info->floating(), 1115)), 4);
  picture(g_main_window, "info_window_cargo_tree");
  // Drag the infantry onto the plane.
  simulate_drag(tree, centre(tree_item_rect(tree, ca)), centre(tree_item_rect(tree, first)));
  pump_pending();
  EXPECT_FALSE(m_info->dragging());
  ASSERT_EQ(g_transfers.size(), 1u);
  EXPECT_EQ(g_transfers[0].m_command_type, CMD_TRANSFER);
  EXPECT_EQ(g_transfers[0].m_id_a, a->m_unit_id);
  EXPECT_EQ(g_transfers[0].m_id_b, transport->m_unit_id);
  EXPECT_EQ(g_transfers[0].m_id_c, plane->m_unit_id);
  // Refused, onto a unit of the same carrier: the unload form is tried, then the message.
  g_answer = 20;
  g_transfers.clear();
  simulate_drag(tree, centre(tree_item_rect(tree, ca)),
                centre(tree_item_rect(tree, tree_next_sibling(tree, ca))));
  pump_pending();
  ASSERT_EQ(g_transfers.size(), 2u);
  EXPECT_EQ(g_transfers[1].m_command_type, CMD_REORDER_CARGO);
  EXPECT_EQ(g_status_history.back(), "Cannot Stack Like That");
  // A top unit cannot be dragged.
  g_transfers.clear();
  simulate_drag(tree, centre(tree_item_rect(tree, first)), centre(tree_item_rect(tree, carrier)));
  pump_pending();
  EXPECT_TRUE(g_transfers.empty());
}

TEST_F(InfoWindowTest, TheFocusFollowsTheMouseExceptIntoAnEditBeingTyped) {
  TestClient& c = make_window_client();
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2);
  select(u->m_loc);
  m_info->select_info_tab(INFO_TAB_ORDERS);
  Hwnd queue = dialog_item(m_info->docked(), 1295);
  simulate_mouse_move(queue, {10, 10});
  pump_pending();
  EXPECT_EQ(focus_window(), queue);
  // Typing a name: moving over the twin and the player combo keeps the focus there.
  m_info->select_info_tab(INFO_TAB_OTHERS);
  Hwnd name = dialog_item(m_info->docked(), 1232);
  set_focus(name);
  pump_pending();
  ASSERT_EQ(focus_window(), name);
  simulate_mouse_move(m_info->docked(), {150, 530});
  simulate_mouse_move(dialog_item(m_info->docked(), 1339), {10, 5});
  pump_pending();
  EXPECT_EQ(focus_window(), name);
  // Elsewhere on the docked twin the keys go back to the map.
  set_focus(dialog_item(m_info->docked(), 1364));
  pump_pending();
  ASSERT_NE(focus_window(), g_main_window);
  simulate_mouse_move(m_info->docked(), {150, 530});
  pump_pending();
  EXPECT_EQ(focus_window(), g_main_window);
  (void)c;
}

// ---- the unit list, the Others tab, gifts and treaties

TEST_F(InfoWindowTest, UnitListColumnsSortByNameTypeAndAlternatingLocation) {
  TestClient& c = make_window_client();
  reset_unit_list_order();
  GameUnit* a = add_unit("IN", MapLoc(1, 8), 1);
  GameUnit* b = add_unit("AR", MapLoc(9, 2), 1);
  a->m_name.set("Alpha");
  b->m_name.set("Bravo");
  EXPECT_EQ(compare_unit_list_rows(*a, *b, 0), 1);  // no click yet: the flag is off
  flip_unit_list_column(0);
  EXPECT_LT(compare_unit_list_rows(*a, *b, 0), 0);  // first click: ascending names
  flip_unit_list_column(1);
  // First click on Type: the greater type id first.
  EXPECT_EQ(compare_unit_list_rows(*a, *b, 1) < 0, BasicId::ToInt(a->m_type) > BasicId::ToInt(b->m_type));
  // Loc: descending x, then descending y, then x again.
  flip_unit_list_column(2);
  EXPECT_GT(compare_unit_list_rows(*a, *b, 2), 0);  // b has the greater x
  flip_unit_list_column(2);
  EXPECT_LT(compare_unit_list_rows(*a, *b, 2), 0);  // a has the greater y
  flip_unit_list_column(2);
  EXPECT_GT(compare_unit_list_rows(*a, *b, 2), 0);
  add_unit_list_row(m_info->docked(), *a, 0);
  EXPECT_EQ(list_view_item_text(dialog_item(m_info->docked(), 1335), 0, 2), "[1, 8]");
  reset_unit_list_order();
  (void)c;
}

TEST_F(InfoWindowTest, TheOthersTabListsOtherPlayersAndTheDrainHeadroom) {
  TestClient& c = make_window_client();
  Hwnd box = dialog_item(m_info->docked(), 1339);
  ASSERT_EQ(combo_count(box), 2);  // "Neutral" and the computer seat, never the player itself
  EXPECT_EQ(combo_text(box, 0), "Neutral");
  EXPECT_EQ(combo_text(box, 1), "[2]- Player 2");
  EXPECT_EQ(combo_cur_sel(box), 0);
  EXPECT_FALSE(is_enabled(dialog_item(m_info->docked(), 1623)));
  c.m_drain.m_supply_bonus = -3;
  const int32_t h = c.m_drain.drain_headroom();
  m_info->show_drain_headroom();
  EXPECT_EQ(window_text(dialog_item(m_info->docked(), 1430)),
            std::to_string(h) + " - 3 = " + std::to_string(h - 3));
  c.m_drain.m_supply_bonus = 0;
  m_info->show_drain_headroom();
  EXPECT_EQ(window_text(dialog_item(m_info->docked(), 1430)), std::to_string(c.m_drain.drain_headroom()));
  // Proposing a treaty that exists with the chosen player sends nothing.
  c.m_active_player = 0;
  c.m_treaties.push_back(TreatyRecord{1, 0, 2});
  combo_set_cur_sel(box, 1);
  m_info->refresh_relations_tab();
  EXPECT_TRUE(is_enabled(dialog_item(m_info->docked(), 1623)));
  EXPECT_EQ(list_box_count(dialog_item(m_info->docked(), 1632)), 1);
  combo_set_cur_sel(dialog_item(m_info->docked(), 1624), 2);
  g_sent.clear();
  m_info->info_on_command(m_info->docked(), 1623, BN_CLICKED);
  EXPECT_EQ(g_status_history.back(), "That treaty already exists.");
  EXPECT_TRUE(g_sent.empty());
  combo_set_cur_sel(dialog_item(m_info->docked(), 1624), 4);
  m_info->info_on_command(m_info->docked(), 1623, BN_CLICKED);
  EXPECT_EQ(count_sent(CMD_PROPOSE_TREATY), 1);
  // A gift of a carried unit does nothing; of a free unit it asks, then gives.
  GameUnit* city = add_unit("CI", MapLoc(4, 4), 0);
  GameUnit* aboard = add_unit("IN", MapLoc(4, 4), 1);
  board(city, aboard);
  c.set_current_unit(aboard);
  pump_pending();
  m_info->info_on_command(m_info->docked(), 1364, BN_CLICKED);
  EXPECT_EQ(count_sent(CMD_GIFT), 0);
  EXPECT_TRUE(c.boxes.empty());
  GameUnit* free_unit = add_unit("IN", MapLoc(6, 6), 1);
  c.set_current_unit(free_unit);
  pump_pending();
  m_info->info_on_command(m_info->docked(), 1364, BN_CLICKED);
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(c.boxes[0].caption, "Player Gift?");
  EXPECT_EQ(count_sent(CMD_GIFT), 1);
}

// The tabs follow the events that change what they show, each event coming to
// the main window as the local seat's events do: a road on the cursor square,
// a rain front over it at the turn's start, a score and a treaty.
TEST_F(InfoWindowTest, TheTerrainWeatherAndOthersTabsFollowTheEventsThatChangeThem) {
  TestClient& c = make_window_client();
  const MapLoc square(3, 3);
  select(square);
  auto post = [&](GameEvent* e) {
    post_message(g_main_window, UM_GAME_EVENT, 0, reinterpret_cast<LParam>(e));
    pump_pending();
  };
  auto text = [&](int id) { return window_text(dialog_item(m_info->docked(), id)); };
  ASSERT_EQ(text(1230).find("Road"), std::string::npos);
  auto* roads = new LocationUpdateEvent(c.player());
  roads->add_square(square, c.terrain_at(square), true, 0, false, false, false);
  post(roads);
  EXPECT_NE(text(1230).find("Road"), std::string::npos) << text(1230);
  EXPECT_TRUE(save_window_png(m_info->docked(), screenshot_path("info_terrain_tab_after_road.png")));

  ASSERT_EQ(text(1958), "Weather: Clear");
  WeatherRecord rain;
  rain.m_loc = square;
  rain.m_current = WEATHER_RAIN;
  post(new TurnEvent(EVENT_TURN_BEGINS, c.player(), c.m_turn + 1, c.player(), {rain}, {}));
  EXPECT_EQ(text(1958), "Weather: Rain");

  Hwnd box = dialog_item(m_info->docked(), 1339);
  combo_set_cur_sel(box, 1);
  m_info->refresh_relations_tab();
  ASSERT_EQ(list_box_count(dialog_item(m_info->docked(), 1632)), 0);
  post(new ScoreEvent(c.player(), {{c.player(), 7}, {1, 2}}, c.player()));
  EXPECT_EQ(text(1634), "7");
  post(new TreatyEvent(EVENT_TREATY_ENTERED, c.player(), 1, 2, 1));
  EXPECT_EQ(list_box_count(dialog_item(m_info->docked(), 1632)), 1);
  m_info->select_info_tab(INFO_TAB_OTHERS);
  EXPECT_TRUE(save_window_png(m_info->docked(), screenshot_path("info_others_tab_after_treaty.png")));
  post(new TreatyEvent(EVENT_TREATY_BROKEN, c.player(), 1, 2, 1));
  EXPECT_EQ(list_box_count(dialog_item(m_info->docked(), 1632)), 0);
}

TEST_F(InfoWindowTest, ScrollingTheProductionListStopsAtTheLastEightTypes) {
  TestClient& c = make_window_client();
  GameUnit* producer = add_unit("CI", MapLoc(4, 4), 0);
  select(producer->m_loc);
  const int count = static_cast<int>(m_info->prod_types().size());
  ASSERT_GT(count, 8);
  m_info->on_vscroll(m_info->docked(), SB_THUMBTRACK, 500, dialog_item(m_info->docked(), 1260));
  EXPECT_EQ(m_info->prod_first(), count - 8);
  m_info->on_vscroll(m_info->docked(), SB_LINEUP, 0, dialog_item(m_info->docked(), 1260));
  EXPECT_EQ(m_info->prod_first(), count - 9);
  m_info->on_vscroll(m_info->docked(), SB_PAGEUP, 0, dialog_item(m_info->docked(), 1260));
  EXPECT_EQ(m_info->prod_first(), std::max(0, count - 17));
  m_info->on_vscroll(m_info->docked(), SB_THUMBPOSITION, -5, dialog_item(m_info->docked(), 1260));
  EXPECT_EQ(m_info->prod_first(), 0);
  (void)c;
}

// ---- texts

TEST_F(InfoWindowTest, UnitAndOrderTexts) {
  TestClient& c = make_client();
  MoveOrder north(ORDER_MOVE, 0, false);
  // "Move - " and a blank: two blanks after the dash, one at the end.
  EXPECT_EQ(describe_command(north, MapLoc(1, 1), c, true), "Move -  North ");
  MoveOrder forced(ORDER_MOVE, 2, true);
  EXPECT_EQ(describe_command(forced, MapLoc(1, 1), c, true), "Move -  East  (force of)");
  const std::string abbreviation = type("IN").abbreviation;
  ProductionOrder unlimited(ORDER_PRODUCING, BasicId("IN"), -1, -1, INT_MAX, INT_MAX);
  EXPECT_EQ(describe_command(unlimited, MapLoc(1, 1), c, true), "Producing * " + abbreviation);
  ProductionOrder five(ORDER_PRODUCING, BasicId("IN"), -1, -1, 5, 5);
  EXPECT_EQ(describe_command(five, MapLoc(1, 1), c, true), "Producing 5 " + abbreviation);
  PathOrder path(ORDER_MOVE_TO, {MapLoc(5, 4)}, 0);
  EXPECT_EQ(describe_command(path, MapLoc(2, 2), c, true), "Move To - 3 East, 2 South");
  EXPECT_EQ(describe_command(path, MapLoc(2, 2), c, false), "Move To - [5, 4]");
  PathOrder here(ORDER_MOVE_TO, {MapLoc(2, 2), MapLoc(2, 0)}, 0);
  EXPECT_EQ(describe_command(here, MapLoc(2, 2), c, true), "Move To - 2 North");
  CargoOrder load(ORDER_LOAD, INT_MAX);
  load.add_pair(-1, INT_MAX);
  EXPECT_EQ(describe_command(load, MapLoc(2, 2), c, true), "Load -[ U turns] - Any (U)");
  // Range: air 6 speed, fuel 2, 4 points left -> 4/16; ground, fuel 3, 2 left -> 2/5.
  UnitType& plane = type("FI");
  plane.speed = 6;
  plane.range = 10;
  GameUnit* fighter = add_unit("FI", MapLoc(3, 3), 4);
  fighter->m_fuel = 2;
  EXPECT_EQ(format_unit_range(*fighter), "4/16");
  UnitType& infantry = type("IN");
  infantry.range = 5;
  GameUnit* walker = add_unit("IN", MapLoc(3, 4), 2);
  walker->m_fuel = 3;
  EXPECT_EQ(format_unit_range(*walker), "2/5");
  infantry.range = 0;
  EXPECT_EQ(format_unit_range(*walker), "2");
  EXPECT_EQ(format_value_of_max(3, 1), "3");
  EXPECT_EQ(format_value_of_max(3, 10), "3 / 10");
  EXPECT_EQ(type_count_text(-1, INT_MAX), "[**] - U");
  // A foreign unit without a reported order.
  GameUnit* enemy = add_unit("IN", MapLoc(6, 6), 0, {}, 1);
  const std::string line = describe_unit(*enemy, c, false);
  EXPECT_EQ(line.substr(line.size() - std::string(", Orders: Unknown").size()), ", Orders: Unknown");
  // Range read-outs.
  EXPECT_EQ(range_readout_text(nullptr, c, MapLoc(0, 0), MapLoc(3, 1)), "Range is 3 for [0,0] to [3,1]");
  EXPECT_EQ(format_path_range(nullptr, c, {MapLoc(1, 1)}, MapLoc(4, 1)),
            "Range is 3 for [1,1] to [4,1] (Total Distance 3)");
  c.m_wrap_x = true;
  EXPECT_EQ(range_readout_text(nullptr, c, MapLoc(0, 0), MapLoc(11, 0)), "Range is 1 for [0,0] to [11,0]");
  EXPECT_EQ(control_tooltip_text(2774), std::string("Load Till Full (ND)"));
  int menu = 0;
  std::string label;
  ASSERT_TRUE(order_menu_item(nullptr, 2774, menu, label));
  EXPECT_EQ(menu, 2773);
  EXPECT_EQ(label, "Load Till Full(ND)");
  EXPECT_EQ(std::string(control_tooltip_text(1)), "xx");
}

// ---- every tab of both twins, looked at

TEST_F(InfoWindowTest, BothTwinsOnEveryTabLeaveAPictureAndKeepTheirControlsApart) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  // A square with a producer and a carrier with cargo on it, an aircraft above.
  auto [city, a] = city_with_infantry();
  city->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN"), -1, -1, INT_MAX, INT_MAX));
  city->m_cur_order = 0;
  GameUnit* plane = add_unit("FI", MapLoc(4, 4), 5);
  plane->m_level = LEVEL_OVERFLIGHT;
  c.index_unit(c.index_for_level(LEVEL_OVERFLIGHT), plane);
  GameUnit* satellite = add_unit("SA", MapLoc(4, 4), 0);
  c.unindex_unit(c.index_for_level(LEVEL_GROUND), satellite->m_loc, satellite);
  satellite->m_level = LEVEL_ORBITAL;
  c.index_unit(c.index_for_level(LEVEL_ORBITAL), satellite);
  add_unit("IN", MapLoc(5, 4), 0, {}, 1);
  select(MapLoc(4, 4));
  c.set_current_unit(city);
  pump_pending();
  static const char* const kNames[] = {"terrain", "weather", "unit_list", "unit_info", "others",
                                       "production", "construction", "orders", "action"};
  // A constructor of its own on the next square.
  const char* builder_type = nullptr;
  for (const char* id : {"EN", "GN", "PR", "SU", "IN"})
    if (type(id).is_constructor && !type(id).construction.empty()) builder_type = id;
  if (!builder_type) {
    type("EN").is_constructor = true;
    type("EN").construction = {TypeValue{BasicId("IN"), 2}, TypeValue{BasicId("AR"), 3}};
    builder_type = "EN";
  }
  GameUnit* builder = add_unit(builder_type, MapLoc(3, 4), 1);
  for (int tab = 0; tab < kInfoTabCount; ++tab) {
    SCOPED_TRACE(kNames[tab]);
    GameUnit* shown = tab == INFO_TAB_CONST ? builder : tab == INFO_TAB_ACTION ? plane : city;
    c.set_current_unit(shown);
    pump_pending();
    m_info->select_info_tab(tab);
    pump_pending();
    for (const std::string& fault : dialogchecks::layout_faults(m_info->docked())) ADD_FAILURE() << fault;
    picture(g_main_window, "info_docked_" + std::string(kNames[tab]));
  }
  simulate_click(dialog_item(m_info->docked(), 1227));
  pump_pending();
  for (int tab = 0; tab < kInfoTabCount; ++tab) {
    SCOPED_TRACE(kNames[tab]);
    c.set_current_unit(tab == INFO_TAB_CONST ? builder : tab == INFO_TAB_ACTION ? plane : city);
    pump_pending();
    m_info->select_info_tab(tab);
    pump_pending();
    for (const std::string& fault : dialogchecks::layout_faults(m_info->floating())) ADD_FAILURE() << fault;
    picture(m_info->floating(), "info_floating_" + std::string(kNames[tab]));
  }
}

// ---- the Orders tab

TEST_F(InfoWindowTest, TheOrdersTabEditsTheQueueThroughItsPanelsAndSaveSendsIt) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2, one_order(ORDER_SENTRY));
  select(u->m_loc);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ORDERS);  // an own unit with orders
  EXPECT_EQ(queue_rows(), (std::vector<std::string>{"Sentry"}));
  // Only the kinds the type may take are offered, in the order of their names.
  Hwnd box = dialog_item(m_info->docked(), 1305);
  EXPECT_LT(combo_find_exact(box, order_kind_name(ORDER_ALERT)), 0);
  EXPECT_LT(combo_find_exact(box, order_kind_name(ORDER_PRODUCING)), 0);
  for (int i = 1; i < combo_count(box); ++i) EXPECT_LE(combo_text(box, i - 1), combo_text(box, i));

  // A move east, inserted after with no row chosen: it goes last.
  choose_kind(ORDER_MOVE);
  EXPECT_TRUE(shown(1433));
  EXPECT_FALSE(shown(1308));
  EXPECT_EQ(combo_cur_sel(dialog_item(m_info->floating(), 1305)), combo_cur_sel(box));
  press(1435);
  EXPECT_EQ(button_state(m_info->floating(), 1435), 1);  // the twin shows the same
  press(1297);
  ASSERT_EQ(m_info->edited_orders().size(), 2u);
  const auto& move = static_cast<const MoveOrder&>(*m_info->edited_orders()[1]);
  EXPECT_EQ(move.m_kind, ORDER_MOVE);
  EXPECT_EQ(move.m_direction, 2);
  EXPECT_EQ(queue_rows()[1], describe_command(move, MapLoc(), c, false));
  EXPECT_TRUE(m_info->edits_pending());

  // Skip turns replaces the current Sentry and becomes current in its place.
  choose_kind(ORDER_SKIP_TURNS);
  EXPECT_TRUE(shown(1317));
  EXPECT_FALSE(shown(1433));
  set_window_text(dialog_item(m_info->docked(), 1317), "3");
  choose_row(0);
  EXPECT_EQ(list_box_cur_sel(dialog_item(m_info->floating(), 1295)), 0);
  press(1298);
  ASSERT_EQ(m_info->edited_orders().size(), 2u);
  EXPECT_EQ(m_info->edited_orders()[0]->m_kind, ORDER_SKIP_TURNS);
  EXPECT_EQ(static_cast<const ValueOrder&>(*m_info->edited_orders()[0]).m_value, 3);
  EXPECT_EQ(m_info->selected_order(), 0);
  // A value of 0 builds nothing, so Insert Before changes nothing.
  set_window_text(dialog_item(m_info->docked(), 1317), "0");
  press(1296);
  EXPECT_EQ(m_info->edited_orders().size(), 2u);

  // Copy of the move puts its kind back in the box and its panel up.
  choose_row(1);
  press(1321);
  EXPECT_EQ(static_cast<int>(combo_item_data(box, combo_cur_sel(box))), ORDER_MOVE);
  EXPECT_TRUE(shown(1433));
  // Up, then Current: the move leads and is current.
  press(1299);
  EXPECT_EQ(m_info->edited_orders()[0]->m_kind, ORDER_MOVE);
  EXPECT_EQ(m_info->selected_order(), 1);
  press(1303);
  EXPECT_EQ(m_info->selected_order(), 0);
  picture(m_info->docked(), "info_orders_tab_edited");

  press(1243);
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().type, CMD_SET_ORDERS);
  EXPECT_EQ(g_orders.back().unit, u->m_unit_id);
  EXPECT_EQ(g_orders.back().kinds, (std::vector<int>{ORDER_MOVE, ORDER_SKIP_TURNS}));
  EXPECT_EQ(g_orders.back().current, 0);
  EXPECT_FALSE(m_info->edits_pending());
  // Delete of the current order leaves none current; Clear empties the list.
  choose_row(0);
  press(1301);
  EXPECT_EQ(m_info->selected_order(), -1);
  press(1302);
  EXPECT_TRUE(queue_rows().empty());
}

TEST_F(InfoWindowTest, PathPanelsPickTheirSquaresOnTheMapAndTheOtherPicksFillTheirFields) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2, one_order(ORDER_SENTRY));
  GameUnit* friend_unit = add_unit("AR", MapLoc(6, 5), 2);
  select(u->m_loc);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ORDERS);
  // The path panel starts the location pick at once, its Select button down.
  choose_kind(ORDER_MOVE_TO);
  EXPECT_EQ(c.pick_mode(), 1);
  EXPECT_EQ(button_state(m_info->docked(), 1307), 1);
  EXPECT_EQ(button_state(m_info->floating(), 1307), 1);
  // A short click writes the square into X and Y; a double click adds it; the right button takes the last off.
  click_square(MapLoc(5, 2));
  EXPECT_EQ(window_text(dialog_item(m_info->docked(), 1309)), "5");
  EXPECT_EQ(window_text(dialog_item(m_info->floating(), 1310)), "2");
  EXPECT_EQ(c.cursor_square(), u->m_loc);  // the pick took the click
  click_square(MapLoc(5, 2), true);
  click_square(MapLoc(7, 4), true);
  click_square(MapLoc(8, 8), true);
  click_square(MapLoc(8, 8), false, MouseButton::Right);
  EXPECT_EQ(list_box_count(dialog_item(m_info->docked(), 1308)), 2);
  EXPECT_EQ(list_box_text(dialog_item(m_info->floating(), 1308), 1), "[7, 4]");
  EXPECT_EQ(c.pick_path(), (std::vector<MapLoc>{MapLoc(5, 2), MapLoc(7, 4)}));
  picture(g_main_window, "info_orders_path_pick");
  press(1297);
  ASSERT_EQ(m_info->edited_orders().size(), 2u);
  EXPECT_EQ(static_cast<const PathOrder&>(*m_info->edited_orders()[1]).m_path,
            (std::vector<MapLoc>{MapLoc(5, 2), MapLoc(7, 4)}));
  // The queue buttons leave the pick; the Select button starts it again and lets it go.
  EXPECT_EQ(c.pick_mode(), 0);
  EXPECT_EQ(button_state(m_info->floating(), 1307), 0);
  press(1307);
  EXPECT_EQ(c.pick_mode(), 1);
  EXPECT_EQ(button_state(m_info->floating(), 1307), 1);
  press(1307);
  EXPECT_EQ(c.pick_mode(), 0);
  EXPECT_EQ(button_state(m_info->docked(), 1307), 0);

  // The target panel: Select, then a click on an own unit's square chooses its row.
  choose_kind(ORDER_ESCORT);
  EXPECT_EQ(c.pick_mode(), 0);
  press(2432);
  EXPECT_EQ(c.pick_mode(), 6);
  click_square(friend_unit->m_loc);
  for (Hwnd twin : {m_info->docked(), m_info->floating()}) {
    Hwnd list = dialog_item(twin, 1335);
    const int row = list_view_next_selected(list);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list_view_item_data(list, row), friend_unit->m_unit_id);
  }
  press(1297);
  ASSERT_EQ(m_info->edited_orders().size(), 3u);
  EXPECT_EQ(static_cast<const TargetUnitOrder&>(*m_info->edited_orders()[2]).m_target_id, friend_unit->m_unit_id);
  EXPECT_EQ(c.pick_mode(), 0);  // the queue buttons leave the pick

  // An order point editor's pick running: the path panel's pick cannot start and its button stays up.
  ASSERT_TRUE(c.begin_pick_mode(2));
  choose_kind(ORDER_PATROL_LOCATION);
  EXPECT_EQ(c.pick_mode(), 2);
  EXPECT_EQ(button_state(m_info->docked(), 1307), 0);
  c.end_pick_mode(2);
  // Showing another unit takes the panel away, and its location pick with it.
  choose_kind(ORDER_MOVE_TO);
  ASSERT_EQ(c.pick_mode(), 1);
  c.set_current_unit(friend_unit);
  pump_pending();
  EXPECT_EQ(c.pick_mode(), 0);
  EXPECT_EQ(button_state(m_info->floating(), 1307), 0);
}

TEST_F(InfoWindowTest, RangeFireAndTheOrderPointEditorTakeTheirSquaresFromTheMap) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  const UnitType* gunner = nullptr;
  for (const UnitType* t : m_units.types)
    if (t && t->has_range_attack(0) && t->fire_range > 0 && t->fire_damage > 0) gunner = t;
  ASSERT_NE(gunner, nullptr);
  const int value = BasicId::ToInt(gunner->basic_id);
  const std::string id{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
  GameUnit* u = add_unit(id.c_str(), MapLoc(3, 3), 2);
  select(u->m_loc);
  c.set_current_unit(u);
  pump_pending();
  m_info->select_info_tab(INFO_TAB_ACTION);
  press(2046);
  ASSERT_EQ(c.pick_mode(), 3);
  click_square(MapLoc(5, 3));
  EXPECT_EQ(c.pick_mode(), 0);
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().kinds, std::vector<int>{ORDER_RANGE_FIRE});
  EXPECT_EQ(static_cast<const PathOrder&>(*g_orders.back().orders[0]).m_path, std::vector<MapLoc>{MapLoc(5, 3)});

  // New Order Pt on the Terrain tab opens the editor; its Select picks squares on the map.
  m_info->select_info_tab(INFO_TAB_TERRAIN);
  press(1484);
  OrderPointEditor* editor = find_order_point_editor(-1);
  ASSERT_NE(editor, nullptr);
  plat::Hwnd box = dialog_item(editor->window, IDC_KIND_BOX);
  combo_set_cur_sel(box, combo_find_exact(box, order_kind_name(ORDER_MOVE_TO)));
  send_message(editor->window, WM_COMMAND, make_wparam(IDC_KIND_BOX, CBN_SELCHANGE),
               reinterpret_cast<LParam>(box));
  pump_pending();
  simulate_click(dialog_item(editor->window, IDC_PATH_SELECT));
  pump_pending();
  EXPECT_EQ(c.pick_mode(), 2);
  // The window's own pick cannot start meanwhile.
  EXPECT_FALSE(c.begin_pick_mode(1));
  click_square(MapLoc(6, 6), true);
  click_square(MapLoc(7, 6), true);
  click_square(MapLoc(7, 6), false, MouseButton::Right);
  EXPECT_EQ(editor->queue.locations(), std::vector<MapLoc>{MapLoc(6, 6)});
  click_square(MapLoc(2, 8));
  EXPECT_EQ(dialog_item_text(editor->window, IDC_PATH_X), "2");
  picture(editor->window, "order_point_editor_map_pick");
  close_order_point_editor(editor->window);
  EXPECT_EQ(c.pick_mode(), 0);
}

TEST_F(InfoWindowTest, OrdersSavedToAScriptFileLoadBackAsAPendingEdit) {
  TestClient& c = make_window_client();
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2, one_order(ORDER_SENTRY));
  select(u->m_loc);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ORDERS);
  testsupport::TempDir folder;
  const std::string path = folder.path() + "/queue.qos";
  FileDialogHook previous = set_file_dialog_hook([&](const FileDialogRequest&) { return std::optional<std::string>(path); });
  press(1488);
  EXPECT_TRUE(path_exists(path));
  press(1302);
  ASSERT_TRUE(m_info->edited_orders().empty());
  press(1487);
  set_file_dialog_hook(previous);
  ASSERT_EQ(m_info->edited_orders().size(), 1u);
  EXPECT_EQ(m_info->edited_orders()[0]->m_kind, ORDER_SENTRY);
  EXPECT_EQ(m_info->selected_order(), 0);
  EXPECT_EQ(queue_rows(), (std::vector<std::string>{"Sentry"}));
  EXPECT_EQ(m_info->pending_edits(), std::deque<int>{1295});
  (void)c;
}

TEST_F(InfoWindowTest, TheProducersPopupSwitchesTheWindowToItsTabsAndTheTreeOpensTheSquarePopup) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  auto [city, a] = city_with_infantry();
  select(MapLoc(2, 2));
  EXPECT_FALSE(m_info->choose_tab(c, INFO_TAB_PROD));  // no producer shown
  select(city->m_loc);
  c.set_current_unit(city);
  pump_pending();
  EXPECT_TRUE(m_info->choose_tab(c, INFO_TAB_PROD));
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_PROD);
  EXPECT_TRUE(m_info->choose_tab(c, INFO_TAB_UNIT_LIST));
  EXPECT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  // A right click on a tree item selects it and opens the square's popup for it.
  Hwnd tree = dialog_item(m_info->docked(), 1115);
  Htreeitem carried = tree_child(tree, tree_root(tree));
  ASSERT_NE(carried, nullptr);
  bool opened = false;
  DialogAnswers closer([&]() -> Hwnd {
    if (!opened && choose_popup_item(140)) opened = true;  // Center On Location
    return nullptr;
  });
  simulate_click(tree, centre(tree_item_rect(tree, carried)), MouseButton::Right);
  pump_until([&] { return opened; }, 3000);
  EXPECT_TRUE(opened);
  EXPECT_EQ(m_info->info_unit(), a);
  EXPECT_FALSE(c.popup_items().empty());
}

TEST_F(InfoWindowTest, DraggingTheSplitterDrawsItsLineOverTheMapAndWidensTheWindow) {
  TestClient& c = make_window_client();
  add_unit("IN", MapLoc(3, 3), 2);
  select(MapLoc(3, 3));
  ASSERT_EQ(m_info->info_width(), 300);
  const Rect client = client_rect(g_main_window);
  Hwnd docked = m_info->docked();
  simulate_mouse_down(docked, {1, 100});
  pump_pending();
  ASSERT_TRUE(m_info->splitter_dragging());
  simulate_mouse_move(docked, {-99, 100});
  pump_pending();
  EXPECT_EQ(m_info->splitter_line().left, client.right - 99 - 300);
  EXPECT_EQ(m_info->splitter_line().width(), 1);
  simulate_mouse_up(docked, {-99, 100});
  pump_pending();
  EXPECT_FALSE(m_info->splitter_dragging());
  EXPECT_EQ(m_info->splitter_line().width(), 0);
  EXPECT_EQ(m_info->info_width(), 399);
  EXPECT_EQ(window_rect(m_info->floating()).width(), 403);
  (void)c;
}

// Dragged towards the right edge, the splitter stops where the docked window's
// controls would be squeezed: the window keeps its laid-out width.
TEST_F(InfoWindowTest, TheSplitterDoesNotSqueezeTheDockedWindowBelowItsLayout) {
  TestClient& c = make_window_client();
  add_unit("IN", MapLoc(3, 3), 2);
  select(MapLoc(3, 3));
  ASSERT_EQ(m_info->info_width(), 300);
  Hwnd docked = m_info->docked();
  simulate_mouse_down(docked, {1, 100});
  pump_pending();
  simulate_mouse_up(docked, {240, 100});
  pump_pending();
  EXPECT_EQ(m_info->info_width(), 300);
  EXPECT_EQ(window_rect(docked).width(), 300);
  (void)c;
}

TEST_F(InfoWindowTest, TheOrderPointListFollowsTheOrderPointsOfTheCursorSquare) {
  TestClient& c = make_window_client();
  select(MapLoc(4, 4));
  const OrderPoint point(7, 0, MapLoc(4, 4), "Gate");
  c.dispatch_event(std::make_unique<OrderPointEvent>(EVENT_ORDER_POINT_ADDED, 0, &point));
  Hwnd list = dialog_item(m_info->floating(), 1483);
  ASSERT_EQ(list_box_count(list), 1);
  EXPECT_EQ(list_box_text(list, 0), "Gate");
  c.dispatch_event(std::make_unique<ValueEvent>(EVENT_ORDER_POINT_REMOVED, 0, 7));
  EXPECT_EQ(list_box_count(list), 0);
}

TEST_F(InfoWindowTest, TheOrderListsAndTheKindBoxWearTheLargerFontWhileTheyHaveTheFocus) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2, one_order(ORDER_SENTRY));
  select(u->m_loc);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_ORDERS);
  const Hgdi list_font = c.list_font();
  const Hgdi focus_font = c.list_focus_font();
  ASSERT_NE(list_font, nullptr);
  ASSERT_NE(focus_font, nullptr);
  Hwnd docked = m_info->docked();
  Hwnd floating = m_info->floating();
  Hwnd box = dialog_item(docked, 1305);
  for (Hwnd t : {docked, floating}) EXPECT_EQ(window_font(dialog_item(t, 1305)), list_font);

  // A click into the queue list: it alone takes the focus font, and its text grows.
  Hwnd queue = dialog_item(docked, 1295);
  const int plain = window_text_size(queue, "Sentry").cy;
  simulate_mouse_move(queue, {10, 5});  // the lists take the focus as the mouse comes over them
  choose_row(0);
  ASSERT_EQ(focus_window(), queue);
  EXPECT_EQ(window_font(queue), focus_font);
  EXPECT_EQ(window_font(dialog_item(floating, 1295)), nullptr);
  const int focused = window_text_size(queue, "Sentry").cy;
  EXPECT_GT(focused, plain);
  picture(docked, "info_orders_queue_focus_font");

  // The kind box, chosen by keys, takes it next; the queue list goes back to the list font.
  choose_kind(ORDER_MOVE_TO);
  EXPECT_EQ(window_font(box), focus_font);
  EXPECT_EQ(window_font(queue), list_font);
  const int listed = window_text_size(queue, "Sentry").cy;
  EXPECT_LT(listed, focused);
  EXPECT_GE(listed, plain);

  // The path list, clicked, then a click into the X field elsewhere on the panel.
  Hwnd path = dialog_item(docked, 1308);
  ASSERT_TRUE(is_visible(path));
  simulate_mouse_move(path, {10, 10});
  simulate_click(path, {10, 10});
  pump_pending();
  ASSERT_EQ(focus_window(), path);
  EXPECT_EQ(window_font(path), focus_font);
  EXPECT_EQ(window_font(box), list_font);
  picture(docked, "info_orders_path_focus_font");
  // The mouse on the twin's own ground gives the keys back to the map.
  simulate_mouse_move(docked, {150, 530});
  pump_pending();
  EXPECT_EQ(focus_window(), g_main_window);
  EXPECT_EQ(window_font(path), list_font);

  // The floating twin's lists do the same for themselves.
  simulate_click(dialog_item(docked, 1227));  // detach
  pump_pending();
  ASSERT_TRUE(is_visible(floating));
  Hwnd floating_queue = dialog_item(floating, 1295);
  simulate_mouse_move(floating_queue, {10, 5});
  simulate_click(floating_queue, {10, 5});
  pump_pending();
  ASSERT_EQ(focus_window(), floating_queue);
  EXPECT_EQ(window_font(floating_queue), focus_font);
  EXPECT_EQ(window_font(queue), list_font);
  picture(floating, "info_orders_floating_queue_focus_font");
}

TEST_F(InfoWindowTest, TheOrderPointEditorsQueueListAndKindBoxFollowTheFocusWithTheirFonts) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2);
  select(u->m_loc);
  m_info->select_info_tab(INFO_TAB_TERRAIN);
  press(1484);
  OrderPointEditor* editor = find_order_point_editor(-1);
  ASSERT_NE(editor, nullptr);
  Hwnd queue = dialog_item(editor->window, IDC_QUEUE_LIST);
  Hwnd box = dialog_item(editor->window, IDC_KIND_BOX);
  set_focus(queue);
  pump_pending();
  ASSERT_EQ(focus_window(), queue);
  EXPECT_EQ(window_font(queue), c.list_focus_font());
  set_focus(box);
  pump_pending();
  EXPECT_EQ(window_font(queue), c.list_font());
  EXPECT_EQ(window_font(box), c.list_focus_font());
  set_focus(g_main_window);
  pump_pending();
  EXPECT_EQ(window_font(box), c.list_font());
}

// The production and construction figures and the unit list read in the
// information font in both twins; the queue rows are 20 pixels high, taller
// only when the list fonts would not fit.
TEST_F(InfoWindowTest, TheFiguresWearTheInformationFontAndQueueRowsFitTheListFonts) {
  struct Case {
    int font_size;  // the information font's setting, in points
    bool taller;    // rows grow past 20 pixels
  };
  for (const Case& k : {Case{8, false}, Case{16, true}}) {
    SCOPED_TRACE(k.font_size);
    set_int_property(PROP_INFO_PROD_FONT_SIZE, k.font_size);
    TestClient& c = make_window_client();
    c.m_active_player = 0;
    const Hgdi info_font = m_info->info_font();
    ASSERT_NE(info_font, nullptr);
    std::vector<int> ids = {1253, 1254, 1256, 1261, 1262, 1335, 1336, 1337, 1338, 1366, 1368, 1373, 1375};
    for (int id = 1263; id <= 1270; ++id) ids.push_back(id);
    for (int id = 1279; id <= 1294; ++id) ids.push_back(id);
    for (int id = 1376; id <= 1383; ++id) ids.push_back(id);
    for (Hwnd twin : {m_info->docked(), m_info->floating()}) {
      for (int id : ids) EXPECT_EQ(window_font(dialog_item(twin, id)), info_font) << id;
      EXPECT_EQ(window_font(dialog_item(twin, 1305)), c.list_font());
      EXPECT_EQ(window_font(dialog_item(twin, 1232)), nullptr);  // the name keeps the dialog's font
    }
    OrderList orders = one_order(ORDER_SENTRY);
    orders.push_back(make_order_of_kind(ORDER_EXPLORE));
    GameUnit* u = add_unit("IN", MapLoc(3, 3), 2, std::move(orders));
    select(u->m_loc);
    ASSERT_EQ(m_info->current_tab(), INFO_TAB_ORDERS);
    int needed = 0;
    for (Hgdi font : {c.list_font(), c.list_focus_font()}) {
      Hdc dc = create_compatible_dc();
      Hgdi old = select_object(dc, font);
      needed = std::max(needed, text_metrics(dc).height);
      select_object(dc, old);
      delete_dc(dc);
    }
    for (Hwnd twin : {m_info->docked(), m_info->floating()}) {
      Hwnd queue = dialog_item(twin, 1295);
      ASSERT_EQ(list_box_count(queue), 2);
      for (int row = 0; row < 2; ++row) {
        const int height = list_box_item_height(queue, row);
        EXPECT_GE(height, needed);
        if (k.taller)
          EXPECT_GT(height, 20);
        else
          EXPECT_EQ(height, 20);
      }
    }
    // The tabs with the figures still fit their controls in the larger font.
    for (int tab : {INFO_TAB_UNIT_LIST, INFO_TAB_ORDERS}) {
      m_info->select_info_tab(tab);
      pump_pending();
      for (const std::string& fault : dialogchecks::layout_faults(m_info->docked())) ADD_FAILURE() << fault;
    }
    picture(m_info->docked(), "info_orders_rows_font_" + std::to_string(k.font_size));
    m_client.reset();
  }
}

// ---- the strip, the floating twin, the tree's pictures and keys, losses and order points

TEST_F(InfoWindowTest, AClickOnTheChosenTabOfTheCollapsedStripOpensTheWindow) {
  TestClient& c = make_window_client();
  add_unit("IN", MapLoc(3, 3), 2);
  select(MapLoc(3, 3));
  ASSERT_TRUE(m_info->expanded());
  const int tab = m_info->current_tab();
  press(1226);  // Hide: the strip alone
  ASSERT_FALSE(m_info->expanded());
  ASSERT_EQ(g_map_bands.right_panel_width, 28);
  ASSERT_EQ(m_info->current_tab(), tab);
  choose_tab(tab);  // no change of tab, only the click
  EXPECT_TRUE(m_info->expanded());
  EXPECT_EQ(g_map_bands.right_panel_width, 300);
  EXPECT_EQ(m_info->current_tab(), tab);
  (void)c;
}

TEST_F(InfoWindowTest, OverTheFloatingTwinTheMapTipGoesAndTheTwinTakesTheKeys) {
  TestClient& c = make_window_client();
  add_unit("IN", MapLoc(3, 3), 2);
  select(MapLoc(3, 3));
  press(1227);  // Detach
  ASSERT_TRUE(is_visible(m_info->floating()));
  move_window(m_info->floating(), 20, 60, 304, 550);
  trigger_menu_item(c.menu(), 2148);  // map tips on
  set_int_property(PROP_TT_SHOW_TIME, 30);
  set_int_property(PROP_TT_HIDE_TIME, 100000);
  pump_for(20);
  MapViewInfo info;
  c.describe_map(info);
  int x = 0, y = 0;
  square_to_client(MapLoc(2, 6), x, y, info);
  set_focus(g_main_window);
  simulate_mouse_move(g_main_window, {x + 5, y + 5});
  ASSERT_TRUE(pump_until([&] { return c.map_tip() && tooltip_shown(c.map_tip()); }, 3000));
  // Onto the twin: the tip goes and the twin has the keys.
  simulate_mouse_move(m_info->floating(), {150, 530});
  pump_pending();
  EXPECT_FALSE(tooltip_shown(c.map_tip()));
  EXPECT_EQ(focus_window(), m_info->floating());
  // A tip on its way is stopped as well.
  simulate_mouse_move(g_main_window, {x + 5 + info.square_size, y + 5});
  simulate_mouse_move(m_info->floating(), {150, 530});
  pump_for(150);
  EXPECT_FALSE(tooltip_shown(c.map_tip()));
  // A name being typed in the twin keeps the focus.
  m_info->select_info_tab(INFO_TAB_OTHERS);
  Hwnd name = dialog_item(m_info->floating(), 1232);
  set_focus(name);
  pump_pending();
  ASSERT_EQ(focus_window(), name);
  simulate_mouse_move(m_info->floating(), {150, 530});
  pump_pending();
  EXPECT_EQ(focus_window(), name);
}

TEST_F(InfoWindowTest, ATreeItemTakesTheNewPictureOfAUnitWhoseStateChanged) {
  TestClient& c = make_window_client();
  GameUnit* u = add_unit("IN", MapLoc(4, 4), 1);
  select(MapLoc(4, 4));
  choose_tab(INFO_TAB_UNIT_LIST);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  Hwnd docked = dialog_item(m_info->docked(), 1115), floating = dialog_item(m_info->floating(), 1115);
  const Htreeitem d = tree_root(docked), f = tree_root(floating);
  ASSERT_NE(d, nullptr);
  const int before = tree_item_image(docked, d);
  ASSERT_GE(before, 0);
  EXPECT_EQ(tree_item_image(floating, f), before);
  // The engine says the unit dug in: the same items, a new picture in both trees.
  UnitUpdateEvent update(0, u->m_unit_id);
  update.m_dug_in = true;
  update.mark(UPDATE_DUG_IN);
  c.dispatch_event(std::make_unique<UnitUpdateEvent>(update));
  pump_pending();
  ASSERT_EQ(tree_root(docked), d);
  const int after = tree_item_image(docked, d);
  EXPECT_NE(after, before);
  EXPECT_GE(after, 0);
  EXPECT_EQ(tree_item_image(floating, f), after);
}

TEST_F(InfoWindowTest, KeysOverTheTreeMoveThroughItOrAreTheClientsHotKeys) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* transport = add_unit("TR", MapLoc(5, 5), 3);
  GameUnit* a = add_unit("IN", MapLoc(5, 5), 1);
  board(transport, a);
  select(MapLoc(5, 5));
  choose_tab(INFO_TAB_UNIT_LIST);
  ASSERT_EQ(m_info->current_tab(), INFO_TAB_UNIT_LIST);
  Hwnd tree = dialog_item(m_info->docked(), 1115);
  ASSERT_EQ(tree_count(tree), 2);
  // The mouse over the tree gives it the focus.
  set_focus(g_main_window);
  pump_pending();
  simulate_mouse_move(tree, centre(tree_item_rect(tree, tree_root(tree))));
  pump_pending();
  ASSERT_EQ(focus_window(), tree);
  tree_select(tree, tree_root(tree));
  pump_pending();
  g_orders.clear();
  // Down moves the selection in the tree and orders nothing.
  simulate_key(tree, VK_DOWN);
  pump_pending();
  EXPECT_EQ(tree_selection(tree), tree_child(tree, tree_root(tree)));
  EXPECT_TRUE(g_orders.empty());
  // Left is the map's move key: the shown unit goes west.
  tree_select(tree, tree_root(tree));
  pump_pending();
  g_orders.clear();
  simulate_key(tree, VK_LEFT);
  pump_pending();
  ASSERT_FALSE(g_orders.empty());
  EXPECT_EQ(g_orders.back().kinds, std::vector<int>{ORDER_MOVE});
  EXPECT_EQ(g_orders.back().directions, std::vector<int>{6});
  EXPECT_TRUE(tree_expanded(tree, tree_root(tree)));  // not the tree's collapse
}

TEST_F(InfoWindowTest, ALostUnitLeavesBothTreesAndTheDrainHeadroomIsShownAgain) {
  TestClient& c = make_window_client();
  GameUnit* transport = add_unit("TR", MapLoc(4, 4), 3);
  GameUnit* a = add_unit("IN", MapLoc(4, 4), 1);
  GameUnit* b = add_unit("AR", MapLoc(4, 4), 1);
  board(transport, a);
  board(transport, b);
  select(MapLoc(4, 4));
  choose_tab(INFO_TAB_UNIT_LIST);
  Hwnd docked = dialog_item(m_info->docked(), 1115), floating = dialog_item(m_info->floating(), 1115);
  ASSERT_EQ(tree_count(docked), 3);
  set_window_text(dialog_item(m_info->docked(), 1430), "stale");
  c.dispatch_event(std::make_unique<UnitDeathEvent>(0, a->m_unit_id, DEATH_DEFENDER_KILLED, "", 1));
  pump_pending();
  for (Hwnd tree : {docked, floating}) {
    EXPECT_EQ(tree_count(tree), 2);
    Htreeitem carrier = tree_root(tree);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(tree_item_data(tree, tree_child(tree, carrier)), b->m_unit_id);
  }
  EXPECT_EQ(window_text(dialog_item(m_info->docked(), 1430)), std::to_string(c.m_drain.drain_headroom()));
}

TEST_F(InfoWindowTest, TheOrderPointsWindowFollowsTheEventsAndSaveOP) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  GameUnit* u = add_unit("IN", MapLoc(4, 4), 2);
  select(u->m_loc);
  send_message(g_main_window, WM_COMMAND, static_cast<WParam>(2555), 0);  // Order Points
  pump_pending();
  ASSERT_NE(order_points_window(), nullptr);
  Hwnd list = dialog_item(order_points_window(), IDC_ORDER_POINT_LIST);
  EXPECT_EQ(list_box_count(list), 0);
  const OrderPoint gate(7, 0, MapLoc(4, 4), "Gate");
  c.dispatch_event(std::make_unique<OrderPointEvent>(EVENT_ORDER_POINT_ADDED, 0, &gate));
  ASSERT_EQ(list_box_count(list), 1);
  EXPECT_EQ(list_box_text(list, 0), "[4, 4] Gate");
  const OrderPoint renamed(7, 0, MapLoc(4, 4), "Gatehouse");
  c.dispatch_event(std::make_unique<OrderPointEvent>(EVENT_ORDER_POINT_CHANGED, 0, &renamed));
  ASSERT_EQ(list_box_count(list), 1);
  EXPECT_EQ(list_box_text(list, 0), "[4, 4] Gatehouse");
  // Renamed in its editor and saved: the window shows the new name at once.
  open_order_point_editor(c, 7);
  OrderPointEditor* editor = find_order_point_editor(7);
  ASSERT_NE(editor, nullptr);
  Hwnd field = dialog_item(editor->window, IDC_OP_NAME);
  set_focus(field);
  simulate_key(field, VK_END);
  simulate_key(field, 'S', MOD_SHIFT);
  pump_pending();
  simulate_click(dialog_item(editor->window, IDC_OP_SAVE));
  pump_pending();
  EXPECT_EQ(list_box_text(list, 0), "[4, 4] GatehouseS");
  close_order_point_editor(editor->window);
  c.dispatch_event(std::make_unique<ValueEvent>(EVENT_ORDER_POINT_REMOVED, 0, 7));
  EXPECT_EQ(list_box_count(list), 0);
  close_report_windows();
}

TEST_F(InfoWindowTest, TheOrderPointEditorsUnitListSortsByItsHeadersAndIsStriped) {
  TestClient& c = make_window_client();
  c.m_active_player = 0;
  reset_unit_list_order();
  GameUnit* u = add_unit("IN", MapLoc(3, 3), 2);
  u->m_name.set("Charlie");
  add_unit("IN", MapLoc(5, 6), 2)->m_name.set("Alpha");
  add_unit("AR", MapLoc(7, 2), 2)->m_name.set("Bravo");
  select(u->m_loc);
  m_info->select_info_tab(INFO_TAB_TERRAIN);
  press(1484);
  OrderPointEditor* editor = find_order_point_editor(-1);
  ASSERT_NE(editor, nullptr);
  Hwnd box = dialog_item(editor->window, IDC_KIND_BOX);
  combo_set_cur_sel(box, combo_find_exact(box, order_kind_name(ORDER_MAINTAIN_POS)));
  send_message(editor->window, WM_COMMAND, make_wparam(IDC_KIND_BOX, CBN_SELCHANGE), reinterpret_cast<LParam>(box));
  pump_pending();
  Hwnd list = dialog_item(editor->window, IDC_TARGET_LIST);
  ASSERT_TRUE(is_visible(list));
  ASSERT_GE(list_view_count(list), 3);
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list_view_count(list); ++i) out.push_back(list_view_item_text(list, i, 0));
    return out;
  };
  // The first click on Name sorts the names in ascending order.
  simulate_click(list, {10, 5});
  pump_pending();
  std::vector<std::string> sorted = names();
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << sorted[0] << " " << sorted[1] << " " << sorted[2];
  // The second, descending.
  simulate_click(list, {10, 5});
  pump_pending();
  sorted = names();
  EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));
  // Rows alternate light grey and white.
  std::set<ColorRef> seen;
  for (int y = 24; y < client_rect(list).height() - 4; ++y) seen.insert(window_pixel(list, 2, y));
  EXPECT_TRUE(seen.count(rgb(240, 240, 240)));
  EXPECT_TRUE(seen.count(rgb(255, 255, 255)));
  picture(editor->window, "order_point_editor_unit_list");
  close_order_point_editor(editor->window);
  reset_unit_list_order();
}

}  // namespace
