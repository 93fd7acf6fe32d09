// What the shown windows redraw when the watched game's events arrive: the
// Weather tab at a turn's start, the Production rows' counts at a supply bonus,
// the shown unit's blinking picture and a unit's square at a unit update, and
// the status report when a producer's orders change. Pixels of the main window
// and the information window, through the main window's loop.
#include <algorithm>

#include "Source/player_stats.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "Source/weather_record.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/synthetic_input.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_draw.h"
#include "tests/viewer/face_off_fixture.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

// The viewer's blinking unit picture, as pixels.
class CursorViewer : public TestViewer {
 public:
  // Reads the picture row by row through a memory device context. With no picture yet the result
  // is empty, which the callers must rule out, as two empty results would compare as equal.
  std::vector<ColorRef> unit_cursor_pixels() const {
    std::vector<ColorRef> out;
    if (!m_unit_cursor_image) return out;
    const Size s = bitmap_size(m_unit_cursor_image);
    Hdc dc = create_compatible_dc();
    Hgdi old = select_object(dc, m_unit_cursor_image);
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) out.push_back(get_pixel(dc, x, y));
    // The bitmap belongs to the viewer, so it is taken out of the context again before the context
    // is deleted.
    select_object(dc, old);
    delete_dc(dc);
    return out;
  }
};

class ViewerEventRefresh : public ViewerFixture {
 protected:
  // The same steps as make_viewer, but with the derived class, kept in the fixture's m_viewer so
  // that TearDown destroys it too. The cast holds because the object was created here. Both timers
  // are stopped, so events reach the viewer only when a test dispatches them.
  CursorViewer& make_cursor_viewer() {
    m_viewer = std::make_unique<CursorViewer>();
    m_viewer->set_viewer_databases(m_units, m_terrain);
    g_current_screen = m_viewer.get();
    m_viewer->activate();
    m_viewer->stop_playback_timer();
    m_viewer->stop_transfer_timer();
    return static_cast<CursorViewer&>(*m_viewer);
  }
  // Picks a tab as a user would, by a click at the centre of its label, so the control's own
  // selection handling runs. Tabs count from 0, and the pump lets the page change finish before
  // the caller looks.
  static void click_tab(TestViewer& v, int tab) {
    Hwnd tabs = dialog_item(v.info_docked(), 1234);
    const Rect r = tab_item_rect(tabs, tab);
    simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    pump_pending();
  }
  // Pending messages are pumped first, so a repaint that was only requested is on the window
  // before its pixels are read.
  static std::vector<ColorRef> control_pixels(Hwnd control) {
    pump_pending();
    return window_pixels(control, client_rect(control));
  }
  // The square's place is worked out from the view as it is now, so two results compare only while
  // the map is neither scrolled nor zoomed between them.
  static std::vector<ColorRef> square_pixels(TestViewer& v, MapLoc square) {
    pump_pending();
    MapViewInfo info;
    v.describe_map(info);
    int x0 = 0, y0 = 0;
    square_to_client(square, x0, y0, info);
    return window_pixels(g_main_window, Rect{x0, y0, x0 + info.square_size, y0 + info.square_size});
  }
};

TEST_F(ViewerEventRefresh, ATurnsStartRefreshesTheWeatherTabAndItsPicture) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5));
  v.on_screen_switched();
  // The cursor stands on the square the storm below is given for; the tab's texts are checked for
  // this square.
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(nullptr, 40);
  ASSERT_TRUE(v.info_tab_enabled(1));
  click_tab(v, 1);
  ASSERT_EQ(v.info_tab(), 1);
  EXPECT_EQ(v.info_text(1958), "Clear Skies");
  Hwnd picture = dialog_item(v.info_docked(), 1957);
  // The clear picture is the reference for both later checks: the storm must differ from it, and
  // the turn after must match it pixel for pixel.
  const std::vector<ColorRef> clear = control_pixels(picture);

  WeatherRecord storm;
  storm.m_loc = MapLoc(3, 3);
  storm.m_heading = 4;
  storm.m_current = WEATHER_HEAVY_STORMS;
  storm.m_forecast = WEATHER_RAIN;
  // Only the event is dispatched. The tab is neither clicked nor shown again, so the new texts and
  // picture can come from nothing but the turn's start.
  v.dispatch_event(TurnEvent(EVENT_TURN_BEGINS, 0, 6, 0, {storm}, {}));
  EXPECT_EQ(v.info_text(1958), "Heavy Storms");
  EXPECT_EQ(v.info_text(1961), "Heading South");
  EXPECT_NE(control_pixels(picture), clear);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_weather_after_turn_start.png")));

  // The front moves on: the square's weather clears with the next turn.
  v.dispatch_event(TurnEvent(EVENT_TURN_BEGINS, 0, 7, 0, {}, {}));
  EXPECT_EQ(v.info_text(1958), "Clear Skies");
  EXPECT_EQ(control_pixels(picture), clear);
}

TEST_F(ViewerEventRefresh, ASupplyBonusRewritesTheProductionRowsCounts) {
  TestViewer& v = make_viewer();
  create_color_scheme();
  // A city of the shown player on the cursor's square, so that the information window has a
  // producer whose Production tab can be opened.
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units)));
  v.on_screen_switched();
  v.set_cursor_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  click_tab(v, 5);
  ASSERT_EQ(v.info_tab(), 5);
  const UnitType* city = m_units.find_type(BasicId("CI"));
  ASSERT_NE(city, nullptr);
  ASSERT_FALSE(city->production.empty());
  // Control 1287 holds the count of the first row, so the type changed below has to be the first
  // one in the city's production list.
  const BasicId first = city->production.front().type;
  EXPECT_EQ(v.info_text(1287), "0");
  Hwnd count = dialog_item(v.info_docked(), 1287);
  const std::vector<ColorRef> before = control_pixels(count);
  // The model's count of the first row's type changes unannounced; the bonus
  // brings the rows up to date.
  ASSERT_NE(v.m_stats, nullptr);
  v.m_stats->m_producing[first.Value()] = 2;
  // Still the old count: the row does not follow the model by itself, which makes the change to 2
  // after the event the event's own doing.
  EXPECT_EQ(v.info_text(1287), "0");
  v.dispatch_event(ValueEvent(EVENT_SUPPLY_BONUS, 0, 4));
  EXPECT_EQ(v.info_text(1287), "2");
  EXPECT_NE(control_pixels(count), before);
  EXPECT_TRUE(save_window_png(v.info_docked(), screenshot("viewer_production_counts_after_bonus.png")));
}

// The cases run in order on one unit and build on each other: the move order replaces the sentry
// order of the case before. Each case therefore takes its own picture before the update instead of
// sharing one from the start.
TEST_F(ViewerEventRefresh, AUnitUpdateRebuildsTheShownUnitsPictureWhenItsLookChanges) {
  CursorViewer& v = make_cursor_viewer();
  v.dispatch_event(*snapshot(0, 5, list_of(unit(10, "IN", MapLoc(4, 4), 0))));
  v.on_screen_switched();
  v.set_cursor_square(MapLoc(4, 4));
  v.show_unit_info(v.find_unit(10), 80);
  struct Case {
    const char* what;
    std::function<void(UnitUpdateEvent&)> change;
    bool new_picture;
  };
  // Each change sets a field and marks it in the event. Fuel is the counter-example: a real update
  // of the shown unit that must leave its picture as it was.
  const Case cases[] = {
      {"dug in", [](UnitUpdateEvent& e) { e.m_dug_in = true; e.mark(UPDATE_DUG_IN); }, true},
      {"sentry", [](UnitUpdateEvent& e) {
         e.m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
         e.m_cur_order = 0;
         e.mark(UPDATE_ORDERS);
       }, true},
      {"sentry to move", [](UnitUpdateEvent& e) {
         e.m_orders.push_back(std::make_unique<MoveOrder>(ORDER_MOVE, 2, false));
         e.m_cur_order = 0;
         e.mark(UPDATE_ORDERS);
       }, true},
      {"fuel", [](UnitUpdateEvent& e) { e.m_fuel = 3; e.mark(UPDATE_FUEL); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ColorRef> before = v.unit_cursor_pixels();
    ASSERT_FALSE(before.empty());
    UnitUpdateEvent e(0, 10);
    c.change(e);
    v.dispatch_event(e);
    // Compares two truth values, so a picture that changes without need fails just as one that
    // stays stale does.
    EXPECT_EQ(v.unit_cursor_pixels() != before, c.new_picture);
  }
  EXPECT_TRUE(save_window_png(g_main_window, screenshot("viewer_unit_cursor_after_update.png")));
}

TEST_F(ViewerEventRefresh, AUnitIsRedrawnWhenItTakesItsFirstCargoAndDropsItsLast) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "TR", MapLoc(6, 6), 0));
  units.push_back(unit(11, "IN", MapLoc(2, 2), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units)));
  v.on_screen_switched();
  // The cursor is put away from both units and its blinking stopped, so that the cargo update is
  // the only thing that can change the pixels of square (6, 6).
  v.set_cursor_square(MapLoc(1, 1));
  v.show_unit_info(nullptr, 40);
  v.stop_cursor_blink();
  const std::vector<ColorRef> empty = square_pixels(v, MapLoc(6, 6));
  // Sends the complete new cargo list, not a difference: {11} loads the first unit, and the empty
  // list unloads the last.
  auto cargo = [&](std::vector<int32_t> ids) {
    UnitUpdateEvent e(0, 10);
    e.m_cargo = std::move(ids);
    e.mark(UPDATE_CARGO);
    v.dispatch_event(e);
  };
  cargo({11});
  const std::vector<ColorRef> loaded = square_pixels(v, MapLoc(6, 6));
  EXPECT_NE(loaded, empty);
  EXPECT_TRUE(save_window_png(g_main_window, screenshot("viewer_transport_loaded.png")));
  cargo({});
  EXPECT_EQ(square_pixels(v, MapLoc(6, 6)), empty);
}

// Kept at namespace scope so that the hook below can count without capturing anything.
int g_status_refreshes = 0;

TEST_F(ViewerEventRefresh, AProducersNewOrdersRefreshTheStatusReport) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "CI", MapLoc(3, 3), 0));
  units.push_back(unit(11, "IN", MapLoc(5, 5), 0));
  v.dispatch_event(*snapshot(0, 5, std::move(units), list_of(unit(40, "CI", MapLoc(8, 8), 1, true))));
  v.on_screen_switched();
  // The hook is shared by the whole program, so the test replaces it and puts the old one back at
  // the end. Between the two stand only EXPECT checks; an ASSERT that failed there would return
  // early and leave the test's hook installed.
  auto& slot = shared_report_windows().refresh_status_report;
  const auto kept = slot;
  slot = [] { ++g_status_refreshes; };
  struct Case {
    int32_t unit;
    bool refreshed;
  };
  // All three units get the same production order. Only 10, the shown player's own city, may
  // refresh the report; 11 is his infantry, and 40 is a city of the other player known from a
  // sighting.
  for (const Case c : {Case{10, true}, Case{11, false}, Case{40, false}}) {
    SCOPED_TRACE(c.unit);
    // Set back for each case, or the refresh caused by unit 10 would count for the two after it.
    g_status_refreshes = 0;
    UnitUpdateEvent e(0, c.unit);
    e.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN")));
    e.m_cur_order = 0;
    e.mark(UPDATE_ORDERS);
    v.dispatch_event(e);
    EXPECT_EQ(g_status_refreshes > 0, c.refreshed);
  }
  slot = kept;
}

}  // namespace

namespace {

using namespace vtest;

// A face-off under one weather for the whole map, the Weather tab picked by a
// click: after each turn's start of the player shown, the tab shows the
// weather that turn brought, before anything else refreshes the window.
TEST_F(FaceOffTest, TheWeatherTabFollowsEachTurnsStartOfTheWatchedGame) {
  configure();
  // The weather rules are set after configure and before the game starts, so the game is started
  // with them.
  m_controller.m_config.m_rules.m_def_weather_sel = 1;
  m_controller.m_config.m_rules.m_def_weather_intensity = 80;
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  int checked = 0;
  std::set<std::string> seen;
  std::vector<std::string> stale;
  // Runs straight after the viewer has handled an event, before the message loop turns again, so a
  // tab brought up to date only by some later redraw is caught as stale.
  viewer->after_event = [&](const GameEvent& e) {
    if (e.m_event_type != EVENT_TURN_BEGINS || e.m_player != viewer->m_player_position) return;
    // Turns that start before the tab is clicked below are passed over and do not count towards
    // the eight checks.
    if (viewer->info_tab() != 1 || !viewer->info_docked()) return;
    // The text standing in the control is compared with what the page would say now from the
    // viewer's own data.
    const std::string shown = viewer->info_text(1958), now = viewer->weather_page().current;
    ++checked;
    seen.insert(now);
    if (shown != now) stale.push_back("turn " + std::to_string(viewer->m_turn) + ": " + shown + " for " + now);
  };
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->info_docked(); }, 5000));
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 2; }, 120000)) << viewer->m_turn;
  // The playback is paused and any running effect waited out before the click, so the tab is
  // picked while the game stands still; resuming then starts the turns that are checked.
  command(*viewer, CMD_VIEWER_PAUSE);
  ASSERT_TRUE(pump_until([&] { return !viewer->busy(); }, 20000));
  plat::Hwnd tabs = plat::dialog_item(viewer->info_docked(), 1234);
  const plat::Rect r = plat::tab_item_rect(tabs, 1);
  plat::simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  plat::pump_pending();
  ASSERT_EQ(viewer->info_tab(), 1);
  command(*viewer, CMD_VIEWER_RESUME);
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return checked >= 8; }, 240000)) << checked;
  command(*viewer, CMD_VIEWER_PAUSE);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(stale.empty()) << stale.front();
  EXPECT_GE(seen.size(), 2u);  // the weather did change under the tab
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_face_off_weather_tab.png")));
}

}  // namespace
