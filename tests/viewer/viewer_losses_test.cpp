// What a spectator is told when units leave or join the shown game, the unit
// texts of the information window and the map's tip, and the orders and labels
// that the Display toggles draw over the map: hand-made events on the viewer.
#include <algorithm>

#include "Source/map_events.h"
#include "Source/player_stats.h"
#include "Source/unit_order.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "shell/map_draw.h"
#include "shell/unit_texts.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;

// Each test hands events straight to a viewer with dispatch_event and then reads the status
// history, the unit and sighting maps, the square marks, the drawn pixels or the window texts. No
// game runs behind them, so whatever changes comes from the events and menu commands the test
// itself sends.
class ViewerLosses : public ViewerFixture {
 protected:
  // Player 0's view: own units 10 to 13 in a row, enemy sightings 40 and 41,
  // and a neutral sighting 50.
  TestViewer& watched() {
    TestViewer& v = make_viewer();
    UnitList units;
    // Units 10 to 13 land on squares (2,2) to (5,2), one to a square, so that losing one leaves no
    // other unit to keep its square marked.
    for (int i = 0; i < 4; ++i) units.push_back(unit(10 + i, "IN", MapLoc(static_cast<uint16_t>(2 + i), 2), 0));
    UnitList seen;
    seen.push_back(unit(40, "IN", MapLoc(2, 6), 1, true));
    seen.push_back(unit(41, "IN", MapLoc(3, 6), 1, true));
    seen.push_back(unit(50, "IN", MapLoc(8, 8), -1, true));
    // The turn has to be set here, since the list is moved into the snapshot on the next line.
    for (auto& s : seen) s->m_seen_turn = 4;
    v.dispatch_event(*snapshot(0, 5, std::move(units), std::move(seen)));
    v.on_screen_switched();
    plat::pump_pending();
    return v;
  }
  // Gives an empty string when nothing has been told yet, because back() needs a history with at
  // least one line.
  static std::string last_status() { return g_status_history.empty() ? std::string() : g_status_history.back(); }
  // Waits for both conditions, the view released and no effect left, and gives up after the time
  // limit, which the caller asserts on.
  bool animations_end(TestViewer& v) {
    return pump_until([&] { return !v.busy() && !v.animations().effects_running(); }, 5000);
  }
};

TEST_F(ViewerLosses, OwnAndEnemyLossesAreToldByReasonAndOnlySomeDieOnScreen) {
  TestViewer& v = watched();
  struct Case {
    bool enemy;
    int32_t id;
    int32_t reason;
    const char* text;
    bool animated;
  };
  // The cases keep only a pointer to this text, so the string must outlive the table.
  const std::string enemy = std::string("Enemy ") + m_units.find_type(BasicId("IN"))->short_name + " killed...";
  const Case cases[] = {
      {false, 10, DEATH_GIVEN_AWAY, "IN has been given away", false},
      {false, 11, DEATH_CRASHED, "IN crashed...", true},
      {false, 12, DEATH_DISBANDED, "IN was disbanded.", false},
      {false, 13, DEATH_DEFENDER_KILLED, "IN killed...", false},
      {true, 40, DEATH_FLAG_HOME, enemy.c_str(), false},
      {true, 41, DEATH_DEFENDER_KILLED, enemy.c_str(), true},
  };
  // Each case removes a different unit of the same viewer, so the order of the cases matters only
  // through animations still running.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The square is read before the event, since afterwards the unit can no longer be looked up by
    // its id.
    const MapLoc square = c.enemy ? v.m_sightings.at(c.id)->m_loc : v.find_unit(c.id)->m_loc;
    if (c.enemy)
      v.dispatch_event(SightingDeathEvent(0, c.id, c.reason, 0, nullptr));
    else
      v.dispatch_event(UnitDeathEvent(0, c.id, c.reason, nullptr, 1));
    EXPECT_EQ(last_status(), c.text);
    // The id must be gone from both maps, whichever side the unit was on.
    EXPECT_EQ(v.find_unit(c.id), nullptr);
    EXPECT_EQ(v.m_sightings.count(c.id), 0u);
    EXPECT_EQ(v.animations().effects_running(), c.animated);
    EXPECT_EQ(v.busy(), c.animated);
    if (c.animated) {
      // The unit's picture flashes on its square while the view is held.
      const MapAnimation& flash = *v.animations().effects().begin()->second;
      EXPECT_EQ(flash.kind, 1);
      EXPECT_EQ(flash.location, square);
      EXPECT_GE(flash.timer_id, kEffectFirstId);
      EXPECT_TRUE(plat::save_window_png(
          g_main_window, screenshot(("viewer_death_animation_" + std::to_string(c.id) + ".png").c_str())));
      // The flash must end before the next case: unit 12 expects no effect running, and would fail
      // on one left over from unit 11.
      ASSERT_TRUE(animations_end(v));
    }
    // Only the unit bit is tested, so other marks on the square do not matter.
    EXPECT_EQ(v.mark_at(square) & MARK_UNIT, 0);
  }
}

TEST_F(ViewerLosses, NewUnitsAreToldByHowTheyCameAndACaptureIsCounted) {
  TestViewer& v = watched();
  const BasicId infantry("IN");
  struct Case {
    int32_t how;
    const char* text;
  };
  const Case cases[] = {{NEW_UNIT_PRODUCED, "New unit: IN"},   {NEW_UNIT_RECEIVED, "Received Gift: IN"},
                        {NEW_UNIT_PLACED, "Placed unit: IN"},  {NEW_UNIT_SELECTED, "Selected: IN"},
                        {NEW_UNIT_CAPTURED, "IN has been captured"}};
  int32_t id = 60;
  // The events differ only in the unit's id and in how it came, so the status text can depend on
  // nothing else here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    v.dispatch_event(NewUnitEvent(0, unit(id, "IN", MapLoc(9, 1), 0), c.how, -1, 1));
    EXPECT_EQ(last_status(), c.text);
    EXPECT_NE(v.find_unit(id), nullptr);
    EXPECT_TRUE(v.mark_at(MapLoc(9, 1)) & MARK_UNIT);
    // A fresh id each time, 60 to 64, makes find_unit prove that this very event added the unit.
    ++id;
  }
  ASSERT_NE(v.m_stats, nullptr);
  // Five units have arrived and the count is 1, so the four other ways of arriving did not add to
  // it.
  EXPECT_EQ(v.m_stats->captured_count(1, infantry), 1);
}

TEST_F(ViewerLosses, InTheWorldViewAUnitTakesThePlaceOfTheNeutralSightingOnItsSquare) {
  TestViewer& v = watched();
  v.dispatch_event(*snapshot(1, 5));
  v.set_world_view();
  ASSERT_TRUE(v.use_world_view());
  // The sighting must still be there at this point, or its absence after the event would prove
  // nothing.
  ASSERT_EQ(v.m_sightings.count(50), 1u);
  v.dispatch_event(NewUnitEvent(1, unit(70, "IN", MapLoc(8, 8), 1), NEW_UNIT_PRODUCED, -1, 1));
  EXPECT_EQ(v.m_sightings.count(50), 0u);
  ASSERT_NE(v.find_unit(70), nullptr);
  EXPECT_EQ(v.find_unit_at(MapLoc(8, 8), LEVEL_GROUND), v.find_unit(70));
  // An enemy loss is told by event 12 of its owner in the world view; event 11 changes nothing.
  const std::size_t lines = g_status_history.size();
  v.dispatch_event(SightingDeathEvent(0, 70, DEATH_DEFENDER_KILLED, 0, nullptr));
  EXPECT_NE(v.find_unit(70), nullptr);
  EXPECT_EQ(g_status_history.size(), lines);
}

// The pixels of the map area of the main window.
std::vector<plat::ColorRef> map_pixels(GameViewerClient& v) {
  // The map is redrawn and the pending messages handled first, so that the pixels show the present
  // state.
  v.redraw_map();
  plat::pump_pending();
  MapViewInfo info;
  v.describe_map(info);
  const plat::Size area = MapView::map_area_size(info);
  std::vector<plat::ColorRef> out;
  plat::Hdc dc = plat::get_dc(g_main_window);
  // Every second pixel each way is sampled, about a quarter of the area. Rows are shifted down by
  // the status bar's height, so a changed status text does not count as a changed map.
  for (int y = 0; y < area.cy; y += 2)
    for (int x = 0; x < area.cx; x += 2) out.push_back(plat::get_pixel(dc, x, y + info.status_bar_height));
  plat::release_dc(g_main_window, dc);
  return out;
}

TEST_F(ViewerLosses, LabelsAndUnitOrdersAreDrawnOnlyWhileTheirTogglesAreOn) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "IN", MapLoc(4, 4), 0));
  units.front()->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  units.front()->m_cur_order = 0;
  units.push_back(unit(11, "IN", MapLoc(7, 5), 0));
  auto state = snapshot(0, 5, std::move(units));
  state->m_map_labels[MapLoc(2, 7).key()] = "Ford";
  v.dispatch_event(*state);
  v.on_screen_switched();
  // A blinking cursor would change pixels between two readings and upset the comparisons with the
  // plain map.
  v.stop_cursor_blink();
  plat::pump_pending();
  ASSERT_EQ(v.map_labels().size(), 1u);
  // Triggering an item flips it, so only those already checked are triggered; all three are then
  // off for the plain picture.
  for (int id : {2138, 2529, 2530})
    if (plat::menu_item_state(v.menu(), static_cast<unsigned>(id)) & plat::MF_CHECKED)
      plat::trigger_menu_item(v.menu(), static_cast<unsigned>(id));
  v.show_unit_info(v.find_unit(10), 80);
  v.stop_cursor_blink();
  const std::vector<plat::ColorRef> plain = map_pixels(v);
  struct Toggle {
    unsigned id;
    const char* picture;
  };
  // Each toggle is tried alone: on, the map must differ from the plain one; off, it must match it
  // exactly, which also gives the next toggle a clean start.
  for (const Toggle t : {Toggle{2138, "viewer_map_labels.png"}, Toggle{2529, "viewer_current_unit_orders.png"},
                         Toggle{2530, "viewer_all_unit_orders.png"}}) {
    SCOPED_TRACE(t.id);
    ASSERT_TRUE(plat::trigger_menu_item(v.menu(), t.id));
    plat::pump_pending();
    EXPECT_TRUE(plat::menu_item_state(v.menu(), t.id) & plat::MF_CHECKED);
    EXPECT_NE(map_pixels(v), plain);
    EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot(t.picture)));
    ASSERT_TRUE(plat::trigger_menu_item(v.menu(), t.id));
    plat::pump_pending();
    EXPECT_EQ(map_pixels(v), plain);
  }
}

// The expected texts come from the same functions that word them elsewhere, so this test checks
// which text reaches which control, and leaves the wording itself mostly untested.
TEST_F(ViewerLosses, AnOwnUnitShowsItsOrdersReadinessMarksAndEfficiencyInTheWordsOfTheUnitTexts) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "IN", MapLoc(4, 4), 0));
  GameUnit& u = *units.front();
  u.m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  u.m_orders.push_back(std::make_unique<MoveOrder>(ORDER_MOVE, 2, false));
  u.m_cur_order = 0;
  u.m_dug_in = true;
  auto state = snapshot(0, 5, std::move(units));
  // The rule travels with the snapshot, so it is set before the event is dispatched.
  state->m_rules.m_def_combat_ueff = true;
  v.dispatch_event(*state);
  v.on_screen_switched();
  v.activate_square(MapLoc(4, 4));
  // The unit is looked up again by id, so that the expected texts describe what the viewer now
  // holds.
  GameUnit* shown = v.find_unit(10);
  v.show_unit_info(shown, 80);
  EXPECT_EQ(last_status(), describe_unit(*shown, v, v.at_range_limit(*shown)));
  EXPECT_EQ(v.info_text(1242), describe_current_order(*shown, v));
  EXPECT_EQ(v.info_text(1248), describe_unit_readiness(*shown));
  // Without this the comparison above would also pass if both texts were empty.
  EXPECT_FALSE(v.info_text(1248).empty());
  EXPECT_EQ(v.info_text(1249), "Combat Eff.");
  EXPECT_EQ(v.info_text(2101), format_status_marks(*shown));
  EXPECT_EQ(v.info_text(1250), describe_unit_efficiency(*shown));
  plat::Hwnd orders = plat::dialog_item(v.info_docked(), 1295);
  ASSERT_EQ(plat::list_box_count(orders), 2);
  EXPECT_EQ(plat::list_box_text(orders, 0), describe_command(*shown->m_orders[0], shown->m_loc, v, true));
  EXPECT_EQ(plat::list_box_text(orders, 1), describe_command(*shown->m_orders[1], shown->m_loc, v, true));

  // The tip is searched for fragments instead of compared whole; the line breaks in some of them
  // check that those parts end their line.
  const std::string tip = v.map_tip_text(MapLoc(4, 4));
  EXPECT_NE(tip.find("Hits: "), std::string::npos) << tip;
  EXPECT_NE(tip.find("(Dug-In)\r\n"), std::string::npos) << tip;
  EXPECT_NE(tip.find(describe_unit_readiness(*shown) + "\r\n"), std::string::npos) << tip;
  EXPECT_NE(tip.find(describe_current_order(*shown, v)), std::string::npos) << tip;
}

}  // namespace
