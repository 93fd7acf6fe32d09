// The information window's Production tab of an own city: its rows, their
// scrolling, what a foreign city never shows, and a watched city's count and row.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_draw.h"
#include "tests/support/dialog_checks.h"
#include "tests/viewer/face_off_fixture.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

TEST(ViewerTypeRows, TheTypeBeingMadeOpensAsTheThirdRowWhenItLiesPastTheFirstEight) {
  struct Row {
    int made, rows, count, first;
  };
  const Row rows[] = {{10, 8, 20, 8}, {8, 8, 9, 1}, {5, 8, 9, 0}, {-1, 8, 20, 0}, {19, 8, 20, 12}, {3, 5, 5, 0}};
  for (const Row& r : rows) EXPECT_EQ(viewer_first_row(r.made, r.rows, r.count), r.first) << r.made << " of " << r.count;
}

class ViewerProductionTab : public ViewerFixture {};

// A click on a tab of the docked twin's strip.
void click_tab(TestViewer& v, int tab) {
  Hwnd tabs = dialog_item(v.info_docked(), 1234);
  const Rect r = tab_item_rect(tabs, tab);
  simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  pump_pending();
}

TEST_F(ViewerProductionTab, AnOwnCityListsWhatItCanMakeEightRowsAtATime) {
  TestViewer& v = make_viewer();
  create_color_scheme();
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.front()->m_name = "Ashford";
  UnitList seen = list_of(unit(40, "CI", MapLoc(6, 3), 1, true));
  v.dispatch_event(*snapshot(0, 5, std::move(units), std::move(seen)));
  v.on_screen_switched();
  const UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  std::vector<const UnitType*> makes;
  for (const TypeValuePair& p : city->production)
    if (v.is_type_allowed(p.type)) makes.push_back(m_units.find_type(p.type));
  ASSERT_FALSE(makes.empty());
  const int rows = std::min<int>(static_cast<int>(makes.size()), 8);

  v.show_unit_info(v.find_unit(10), 80);
  ASSERT_TRUE(v.info_tab_enabled(5));
  // A click on the Production tab of the strip opens the docked twin on it.
  click_tab(v, 5);
  ASSERT_EQ(v.info_tab(), 5);
  EXPECT_EQ(v.info_text(1253), "Ashford");
  const std::vector<int>& shown = v.info_shown_controls();
  auto has = [&](int id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); };
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(has(1263 + k), k < rows) << k;
    EXPECT_EQ(has(1271 + k), k < rows) << k;
    if (k < rows) {
      EXPECT_EQ(v.info_text(1271 + k), makes[static_cast<std::size_t>(k)]->short_name) << k;
    }
  }
  EXPECT_EQ(has(1260), rows == 8);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_production.png")));

  // The scroll bar moves the rows by one, never past the last eight.
  if (makes.size() > 8) {
    send_message(v.info_docked(), WM_VSCROLL, SB_LINEDOWN,
                 reinterpret_cast<LParam>(dialog_item(v.info_docked(), 1260)));
    EXPECT_EQ(v.info_text(1271), makes[1]->short_name);
    for (int i = 0; i < 40; ++i)
      send_message(v.info_docked(), WM_VSCROLL, SB_LINEDOWN,
                   reinterpret_cast<LParam>(dialog_item(v.info_docked(), 1260)));
    EXPECT_EQ(v.info_text(1271 + 7), makes.back()->short_name);
  }

  // The Unit List tab: the square's units in a tree, each with its picture.
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  click_tab(v, 2);
  ASSERT_EQ(v.info_tab(), 2);
  Hwnd tree = dialog_item(v.info_docked(), 1115);
  ASSERT_NE(tree_root(tree), nullptr);
  EXPECT_EQ(tree_item_data(tree, tree_root(tree)), 10);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_unit_tree.png")));

  // Another player's city shows no production at all.
  v.show_unit_info(&*v.m_sightings.at(40), 80);
  EXPECT_FALSE(v.info_tab_enabled(5));
  EXPECT_NE(v.info_tab(), 5);
}

// The name rows are grey with a raised frame in the pens of the settings: the
// heavy pair around the type being made, the normal pair around the others.
TEST_F(ViewerProductionTab, TheRowsAreGreyAndTheTypeBeingMadeHasTheHeavyFrame) {
  set_color_property(PROP_INFO_TOP_PEN_COLOR, {250, 0, 0});
  set_color_property(PROP_INFO_BOTTOM_PEN_COLOR, {0, 0, 250});
  set_color_property(PROP_SEL_TOP_PEN_COLOR, {0, 250, 0});
  set_color_property(PROP_SEL_BOTTOM_PEN_COLOR, {250, 0, 250});
  const ColorRef normal_top = rgb(250, 0, 0), heavy_top = rgb(0, 250, 0), grey = rgb(188, 188, 188);
  TestViewer& v = make_viewer();
  create_color_scheme();
  const UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  std::vector<BasicId> makes;
  for (const TypeValuePair& p : city->production) makes.push_back(p.type);
  ASSERT_GE(makes.size(), 2u);
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.front()->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, makes[1]));
  units.front()->m_cur_order = 0;
  units.push_back(unit(11, "CI", MapLoc(6, 3), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units), {}));
  v.on_screen_switched();
  // How many pixels down the middle of a control's top edge are c, and whether
  // its middle right is grey.
  struct Look {
    int top = 0;
    int other_top = 0;
    bool grey = false;
  };
  auto look = [&](int id, ColorRef top, ColorRef other) {
    Hwnd c = dialog_item(v.info_docked(), id);
    const Rect box = client_rect(c);
    const std::vector<ColorRef> px = window_pixels(c, box);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * box.width() + x)]; };
    Look l;
    for (int y = 0; y < 6; ++y) {
      l.top += at(box.width() / 2, y) == top;
      l.other_top += at(box.width() / 2, y) == other;
    }
    l.grey = at(box.width() - 8, box.height() / 2) == grey;
    return l;
  };
  struct Case {
    int32_t city;
    const char* picture;
  };
  for (const Case c : {Case{10, "viewer_production_rows_making.png"}, Case{11, "viewer_production_rows_idle.png"}}) {
    SCOPED_TRACE(c.city);
    v.set_cursor_square(v.find_unit(c.city)->m_loc);
    v.show_unit_info(v.find_unit(c.city), 80);
    click_tab(v, 5);
    ASSERT_EQ(v.info_tab(), 5);
    pump_pending();
    EXPECT_TRUE(save_window_png(v.info_docked(), screenshot(c.picture)));
    const int made = c.city == 10 ? 1 : -1;
    // The None row is the one being made when nothing is.
    const Look none = look(1257, made == -1 ? heavy_top : normal_top, made == -1 ? normal_top : heavy_top);
    EXPECT_TRUE(none.grey);
    // A pen is centred on the control's edge: half of it shows.
    EXPECT_EQ(none.top, made == -1 ? 2 : 1);
    EXPECT_EQ(none.other_top, 0);
    const int rows = std::min<int>(static_cast<int>(makes.size()), 8);
    for (int k = 0; k < rows; ++k) {
      SCOPED_TRACE(k);
      const bool heavy = k == made;
      const Look row = look(1271 + k, heavy ? heavy_top : normal_top, heavy ? normal_top : heavy_top);
      EXPECT_TRUE(row.grey);
      EXPECT_EQ(row.top, heavy ? 2 : 1);
      EXPECT_EQ(row.other_top, 0);
    }
  }
}

// The staged game has no constructor: one of the test's own database builds.
TEST_F(ViewerProductionTab, AnOwnConstructorShowsTheConstructionHeaderPictureAndFrames) {
  UnitType* engineer = m_units.find_type(BasicId("EN"));
  ASSERT_NE(engineer, nullptr);
  engineer->is_constructor = true;
  engineer->construction = {TypeValue{BasicId("IN"), 2}, TypeValue{BasicId("AR"), 3}};
  TestViewer& v = make_viewer();
  create_color_scheme();
  v.dispatch_event(*snapshot(0, 5, list_of(unit(10, "EN", MapLoc(3, 3), 0)), {}));
  v.on_screen_switched();
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  ASSERT_TRUE(v.info_tab_enabled(6));
  click_tab(v, 6);
  ASSERT_EQ(v.info_tab(), 6);
  for (int id : {1366, 1367, 1368, 1369, 1370, 1371, 1373, 1375, 1376, 1377})
    EXPECT_TRUE(is_visible(dialog_item(v.info_docked(), id))) << id;
  EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), 1378)));  // two types, two rows
  EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), 1372)));
  for (int id : {1255, 1256, 1258, 1259}) EXPECT_FALSE(is_visible(dialog_item(v.info_docked(), id))) << id;
  // The header picture is drawn over the black of an empty control.
  Hwnd header = dialog_item(v.info_docked(), 1368);
  const Rect box = client_rect(header);
  Hdc dc = get_dc(header);
  bool lit = false;
  for (int x = 1; x < box.width() - 1 && !lit; ++x) lit = get_pixel(dc, x, box.height() / 2) != rgb(0, 0, 0);
  release_dc(header, dc);
  EXPECT_TRUE(lit);
  for (int id : {1366, 1368, 1373, 1375, 1376}) EXPECT_EQ(window_font(dialog_item(v.info_docked(), id)), v.info_list_font()) << id;
  for (const std::string& fault : dialogchecks::layout_faults(v.info_docked())) ADD_FAILURE() << fault;
  for (const std::string& fault : dialogchecks::clipped_texts(v.info_docked())) ADD_FAILURE() << fault;
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_info_construction_heads.png")));
}

// Each order a city may be given, arriving as the city's update: the row the
// tab opens on and frames and the count follow its current order, or its first
// when the current index is -1.
TEST_F(ViewerProductionTab, TheCurrentOrderOrTheFirstChoosesTheRowAndTheCount) {
  set_color_property(PROP_SEL_TOP_PEN_COLOR, {0, 250, 0});
  const ColorRef heavy = rgb(0, 250, 0);
  UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  // A long table, so that a type past the first eight opens further down.
  city->production.clear();
  for (const UnitType* t : m_units.types)
    if (t && t->short_name && city->production.size() < 16) city->production.push_back(TypeValuePair{t->basic_id, 1, 0});
  ASSERT_GE(city->production.size(), 14u);
  const std::vector<TypeValuePair> makes = city->production;
  UnitType* engineer = m_units.find_type(BasicId("EN"));
  ASSERT_NE(engineer, nullptr);
  engineer->is_constructor = true;
  engineer->construction = {TypeValue{BasicId("IN"), 2}, TypeValue{BasicId("AR"), 3}};
  TestViewer& v = make_viewer();
  create_color_scheme();
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.push_back(unit(11, "EN", MapLoc(6, 3), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units), {}));
  v.on_screen_switched();
  Hwnd twin = v.info_docked();
  // The ids of the name rows drawn with the heavy frame.
  auto framed = [&](int none, int names) {
    std::vector<int> ids;
    for (int id = none; id <= names + 7; id = id == none ? names : id + 1) {
      Hwnd c = dialog_item(twin, id);
      if (!is_visible(c)) continue;
      const Rect box = client_rect(c);
      const std::vector<ColorRef> px = window_pixels(c, box);
      int top = 0;
      for (int y = 0; y < 6; ++y) top += px[static_cast<std::size_t>(y * box.width() + box.width() / 2)] == heavy;
      if (top == 2) ids.push_back(id);
    }
    return ids;
  };
  auto give = [&](int32_t id, std::unique_ptr<UnitOrder> order, int32_t current) {
    UnitUpdateEvent e(0, id);
    e.m_orders.push_back(std::move(order));
    e.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_SKIP_TURNS, 1));
    e.m_cur_order = current;
    e.mark(UPDATE_ORDERS);
    v.dispatch_event(e);
    pump_pending();
  };
  auto producing = [&](std::size_t i, int32_t count) {
    return std::make_unique<ProductionOrder>(ORDER_PRODUCING, makes[i].type, -1, -1, count, count);
  };
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  click_tab(v, 5);
  ASSERT_EQ(v.info_tab(), 5);

  struct Case {
    const char* name;
    std::function<std::unique_ptr<UnitOrder>()> order;
    int32_t current;
    int first;             // the list index of the first row
    std::vector<int> framed;
    const char* count;     // 1336; null: as before, "U" checked
  };
  const int last_first = static_cast<int>(makes.size()) - 8;
  const Case cases[] = {
      {"producing row 10, judged by the first order", [&] { return producing(10, 4); }, -1, std::min(8, last_first),
       {1271 + 10 - std::min(8, last_first)}, "4"},
      {"producing row 1", [&] { return producing(1, 3); }, 0, 0, {1272}, "3"},
      {"producing without limit", [&] { return producing(2, INT_MAX); }, 0, 0, {1273}, nullptr},
      {"producing without limit, -1", [&] { return producing(3, -1); }, -1, 0, {1274}, nullptr},
      {"the second order, skip turns", [&] { return producing(12, 5); }, 1, 0, {1257}, "0"},
      {"Prod. Eff To", [&] { return std::make_unique<ValueOrder>(ORDER_PROD_EFF_TO, 70); }, -1, 0, {}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = v.info_text(1336);
    give(10, c.order(), c.current);
    ASSERT_EQ(v.info_tab(), 5);
    EXPECT_EQ(scroll_pos(dialog_item(twin, 1260)), c.first);
    EXPECT_EQ(v.info_text(1271), m_units.find_type(makes[static_cast<std::size_t>(c.first)].type)->short_name);
    EXPECT_EQ(framed(1257, 1271), c.framed);
    EXPECT_EQ(v.info_text(1336), c.count ? c.count : before);
    EXPECT_EQ(button_check(dialog_item(twin, 1338)), c.count ? BST_UNCHECKED : BST_CHECKED);
    EXPECT_FALSE(is_enabled(dialog_item(twin, 1336)));
    EXPECT_FALSE(is_enabled(dialog_item(twin, 1338)));
  }
  EXPECT_TRUE(save_window_png(twin, screenshot("viewer_production_first_order.png")));

  // The Construction tab alike: the first order builds the second type.
  v.set_cursor_square(MapLoc(6, 3));
  v.show_unit_info(v.find_unit(11), 80);
  click_tab(v, 6);
  ASSERT_EQ(v.info_tab(), 6);
  give(11, std::make_unique<ProductionOrder>(ORDER_BUILDING, BasicId("AR")), -1);
  EXPECT_EQ(framed(1369, 1384), std::vector<int>{1385});
  give(11, std::make_unique<ProductionOrder>(ORDER_BUILDING, BasicId("AR")), 1);
  EXPECT_EQ(framed(1369, 1384), std::vector<int>{});
  EXPECT_TRUE(save_window_png(twin, screenshot("viewer_construction_first_order.png")));
}

}  // namespace

namespace {

using namespace vtest;

// The order a producer is judged by: its current one, or its first when the
// current index is -1.
const UnitOrder* judged(const GameUnit& u) {
  if (u.m_orders.empty()) return nullptr;
  const std::size_t i = u.m_cur_order < 0 ? 0 : static_cast<std::size_t>(u.m_cur_order);
  return i < u.m_orders.size() ? u.m_orders[i].get() : nullptr;
}

// A face-off paused with a city of the shown player producing: a click on its
// square and on the Production tab show its count, "U" when unlimited, and
// the type it makes framed in its row.
TEST_F(FaceOffTest, TheProductionTabShowsTheCountAndTheRowOfTheWatchedCitysProduction) {
  configure();
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->info_docked(); }, 5000));
  auto producers = [&] {
    std::vector<GameUnit*> found;
    for (const auto& [id, u] : viewer->m_units) {
      const UnitOrder* o = u ? judged(*u) : nullptr;
      if (o && o->m_kind == ORDER_PRODUCING && u->m_owner == viewer->m_player_position && u->m_type_rec &&
          u->m_type_rec->is_producer)
        found.push_back(u.get());
    }
    return found;
  };
  ASSERT_TRUE(pump_keeping_up(
      *viewer, [&] { return viewer->m_turn >= 3 && !viewer->await_snapshot() && !producers().empty(); }, 120000))
      << viewer->m_turn;
  command(*viewer, CMD_VIEWER_PAUSE);
  ASSERT_TRUE(pump_until([&] { return !viewer->busy(); }, 20000));

  // The first producer that a click on its square describes.
  GameUnit* city = nullptr;
  for (GameUnit* p : producers()) {
    viewer->center_on(p->m_loc);
    plat::pump_pending();
    MapViewInfo info;
    viewer->describe_map(info);
    int x = 0, y = 0;
    square_to_client(p->m_loc, x, y, info);
    simulate_click(g_main_window, {x + info.square_size / 2, y + info.square_size / 2});
    ASSERT_TRUE(pump_until([&] { return viewer->cursor_square() == p->m_loc; }, 3000));
    // Nothing shown: the window describes the square's top unit.
    const GameUnit* top = viewer->shown_unit();
    for (int level = 0; level <= 4 && !top; ++level) top = viewer->find_unit_at(p->m_loc, level);
    if (top == p) {
      city = p;
      break;
    }
  }
  ASSERT_NE(city, nullptr) << "no click showed a producing city";
  EXPECT_EQ(viewer->info_text(1253), city->m_name.get() ? city->m_name.get() : "");
  ASSERT_TRUE(viewer->info_tab_enabled(5));
  Hwnd twin = viewer->info_docked();
  Hwnd tabs = dialog_item(twin, 1234);
  const Rect tab = tab_item_rect(tabs, 5);
  simulate_click(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  pump_pending();
  ASSERT_EQ(viewer->info_tab(), 5);

  const auto* order = static_cast<const ProductionOrder*>(judged(*city));
  std::vector<BasicId> makes;
  for (const TypeValuePair& p : city->m_type_rec->production)
    if (viewer->is_type_allowed(p.type)) makes.push_back(p.type);
  const auto at = std::find(makes.begin(), makes.end(), order->m_product);
  ASSERT_NE(at, makes.end());
  const int made = static_cast<int>(at - makes.begin());
  SCOPED_TRACE("city " + std::to_string(city->m_unit_id) + " makes row " + std::to_string(made) + " of " +
               std::to_string(makes.size()) + ", count " + std::to_string(order->m_count));

  const bool unlimited = order->m_count == INT_MAX || order->m_count == -1;
  EXPECT_EQ(button_check(dialog_item(twin, 1338)), unlimited ? BST_CHECKED : BST_UNCHECKED);
  if (!unlimited) {
    EXPECT_EQ(viewer->info_text(1336), std::to_string(order->m_count));
  }
  EXPECT_FALSE(is_enabled(dialog_item(twin, 1336)));
  EXPECT_FALSE(is_enabled(dialog_item(twin, 1338)));

  // The row being made is in view, the third when it lies past the first eight,
  // and it alone has the heavy frame.
  const int count = static_cast<int>(makes.size());
  const int first = count > 8 && made >= 8 ? std::min(made - 2, count - 8) : 0;
  const UnitType* product = viewer->m_unit_db ? viewer->m_unit_db->find_type(order->m_product) : nullptr;
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(viewer->info_text(1271 + made - first), product->short_name);
  const ColorRef heavy = get_color_property(PROP_SEL_TOP_PEN_COLOR), normal = get_color_property(PROP_INFO_TOP_PEN_COLOR);
  pump_pending();
  for (int k = 0; k < std::min(count, 8); ++k) {
    Hwnd row = dialog_item(twin, 1271 + k);
    const Rect box = client_rect(row);
    const std::vector<ColorRef> px = window_pixels(row, box);
    int top = 0;
    const ColorRef pen = first + k == made ? heavy : normal;
    for (int y = 0; y < 6; ++y) top += px[static_cast<std::size_t>(y * box.width() + box.width() / 2)] == pen;
    EXPECT_EQ(top, first + k == made ? 2 : 1) << "row " << k;
  }
  EXPECT_TRUE(save_window_png(twin, screenshot("viewer_face_off_production_tab.png")));
  EXPECT_TRUE(save_window_png(g_main_window, screenshot("viewer_face_off_production_main.png")));
}

}  // namespace
