// What the map does as the game happens and as the player drags and clicks:
// live combats and detonations hold the view until they have played, deaths
// flash, the recon walk frames each sighting, the unit cursor follows the unit
// looked at, and clicks, holds and drags on the real map give their orders.
#include <gtest/gtest.h>

#include "Source/combat_event.h"
#include "Source/event_queue.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/player_stats.h"
#include "Source/unit_events.h"
#include "platform/core/profile.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/synthetic_input.h"
#include "playclient/available_orders.h"
#include "playclient/order_points.h"
#include "playclient/queue_editor.h"
#include "playclient/status_report.h"
#include "shell/map_animations.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/map_screen.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// Unlike tests that call the timer handlers by hand, these let the real timers and window messages
// run, so after each simulated input they pump the message queue before looking at the result.
// SetUp loads the unit pictures once the base fixture has built the types.
class LiveDisplay : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    find_unit_pictures(m_units);
  }
  void show_map(TestClient& c) { show_client_map(c); }
  // The centre of a square in the main window's client area.
  plat::Point centre(TestClient& c, MapLoc square) {
    // The map's state is read afresh at each call, because a scroll or a zoom moves the square to
    // other pixels. A point kept from an earlier call stays at its old place in the window.
    MapViewInfo info;
    c.describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    return {x + info.square_size / 2, y + info.square_size / 2};
  }
  // Every running animation played to its end by its own timers.
  static bool animations_over(TestClient& c) {
    // A combat plays as a chain of single effects, so an empty effect list alone does not mean the
    // end. The view, the combat and both kinds of explosion must all be at rest.
    return !c.busy() && !c.animations().combat_shown() && !c.animations().effects_running() &&
           !c.animations().nuclear_running();
  }
};

// Sends a combat and a message in one queue. The combat starts to play at once and makes the
// client busy, which keeps the message waiting; it reaches the chat only after the playback has
// ended.
TEST_F(LiveDisplay, ACombatAsItHappensHoldsTheEventsBehindItUntilItHasPlayed) {
  TestClient& c = make_client();
  show_map(c);
  EventQueue queue;
  // Both rounds are the attacker's, so Alpha is unhurt and the summary looked for below is one
  // sentence.
  queue.push(combat('A', true, {{0, 3}, {0, 4}}));
  queue.push(std::make_unique<MessageEvent>(0, "After the battle"));
  c.dispatch_event_queue(queue);
  EXPECT_TRUE(c.animations().combat_shown());
  EXPECT_TRUE(c.busy());
  EXPECT_EQ(c.queued_messages().size(), 1u);  // the text waits behind the combat
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("live_combat.png")));
  ASSERT_TRUE(pump_until([&] { return animations_over(c); }, 5000));
  // The playback's end and the delivery of the waiting message are separate steps, so some more
  // messages are handled before the chat is read.
  pump_for(50);
  // Counted rather than merely found, so a message delivered once on arrival and again after the
  // wait would fail.
  EXPECT_EQ(std::count(c.chat_lines().begin(), c.chat_lines().end(), "After the battle"), 1);
  // The whole history is searched because the summary need not be its last line.
  EXPECT_NE(std::find(g_status_history.begin(), g_status_history.end(),
                      "Player 2's Bravo lost. "),
            g_status_history.end());
}

TEST_F(LiveDisplay, DetonationsPlayTheirExplosionAndFreeTheView) {
  TestClient& c = make_client();
  show_map(c);
  for (bool nuclear : {false, true}) {
    // Names the kind of detonation in the output of any failure inside this pass.
    SCOPED_TRACE(nuclear);
    c.dispatch_event(std::make_unique<DetonationEvent>(0, MapLoc(5, 5), nuclear));
    EXPECT_TRUE(c.busy());
    // Each kind has a running flag of its own, so only the one that matches the detonation is
    // asked.
    EXPECT_EQ(nuclear ? c.animations().nuclear_running() : c.animations().effects_running(), true);
    // The first explosion has to end before the second begins, or the busy check in the next pass
    // would be met by the old one.
    ASSERT_TRUE(pump_until([&] { return animations_over(c); }, 5000));
  }
}

// The expected difference is only in the reason for the death: both units are alike and belong to
// the same player.
TEST_F(LiveDisplay, ACrashedUnitFlashesAsItDiesAndOtherLossesDoNot) {
  TestClient& c = make_client();
  show_map(c);
  GameUnit* plane = add_unit("IN", MapLoc(6, 6), 0);
  GameUnit* gone = add_unit("IN", MapLoc(7, 6), 0);
  // The quiet loss goes first. After the crash an effect would be running already, and the check
  // for none could not hold.
  c.dispatch_event(std::make_unique<UnitDeathEvent>(0, gone->m_unit_id, DEATH_DISBANDED, nullptr, -1));
  EXPECT_FALSE(c.animations().effects_running());
  c.dispatch_event(std::make_unique<UnitDeathEvent>(0, plane->m_unit_id, DEATH_CRASHED, nullptr, -1));
  ASSERT_TRUE(c.animations().effects_running());
  // The reference is good only while the flash runs, so its fields are read before the timers are
  // pumped.
  const MapAnimation& flash = *c.animations().effects().begin()->second;
  EXPECT_EQ(flash.kind, 1);
  EXPECT_EQ(flash.location, MapLoc(6, 6));
  EXPECT_TRUE(c.busy());
  ASSERT_TRUE(pump_until([&] { return animations_over(c); }, 5000));
}

// A recon report entry as the engine packs it.
ReportBlock recon_entry(int32_t id, const char* type, int32_t owner, MapLoc at) {
  // An entry has 20 bytes: four 32-bit words for id, type, owner and a zero word, then x and y in
  // 16 bits each. The highest byte comes first, so id 7 is stored as 00 00 00 07 and x = 2 as 00
  // 02.
  ReportBlock b;
  auto be32 = [&](uint32_t v) {
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
  };
  be32(static_cast<uint32_t>(id));
  be32(BasicId(type).Value());
  be32(static_cast<uint32_t>(owner));
  // Nothing here uses the fourth word, but it must be present, because the square is read from the
  // bytes after it.
  be32(0);
  for (uint16_t v : {at.x, at.y}) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
  return b;
}

// The middle report is five bytes long and cannot hold a 20-byte entry. It is decoded directly
// first, to show that it is refused, and then the walk is expected to pass over it.
TEST_F(LiveDisplay, TheReconWalkFramesEachSightingInTurnAndSkipsDamagedEntries) {
  TestClient& c = make_client();
  show_map(c);
  c.m_sighting_reports = {recon_entry(7, "AR", 1, MapLoc(2, 2)), ReportBlock(5, 0),
                          recon_entry(8, "IN", 1, MapLoc(6, 4))};
  ReconEntry decoded;
  // Without a decoded entry the four comparisons below would read fields that were never filled
  // in.
  ASSERT_TRUE(decode_recon_entry(c.m_sighting_reports[0], decoded));
  EXPECT_EQ(decoded.unit_id, 7);
  EXPECT_EQ(decoded.type, BasicId("AR"));
  EXPECT_EQ(decoded.owner, 1);
  EXPECT_EQ(decoded.square, MapLoc(2, 2));
  EXPECT_FALSE(decode_recon_entry(c.m_sighting_reports[1], decoded));

  c.on_command(g_main_window, 217, 0);
  // The walk holds the view just as a combat does, so the client is busy until the last sighting
  // has been shown.
  EXPECT_TRUE(c.busy());
  EXPECT_EQ(c.recon_walk_index(), 0);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("recon_walk.png")));
  // The framed square differs from the plain map there.
  MapViewInfo info;
  c.describe_map(info);
  int x = 0, y = 0;
  square_to_client(MapLoc(2, 2), x, y, info);
  // Taken one pixel in from the square's corner, where the frame runs, and kept for comparison
  // after the walk.
  const plat::ColorRef framed = plat::window_pixel(g_main_window, x + 1, y + 1);
  // Entry 1 is the damaged one, so the index goes from 0 straight to 2.
  ASSERT_TRUE(pump_until([&] { return c.recon_walk_index() == 2; }, 3000));
  EXPECT_EQ(c.recon_walk_entry().square, MapLoc(6, 4));
  // A negative index means that no walk is running.
  ASSERT_TRUE(pump_until([&] { return c.recon_walk_index() < 0 && !c.busy(); }, 3000));
  c.repaint_map();
  // The same pixel without the frame must look different. This rests on the square still being at
  // the same place in the window, since x and y are not worked out again.
  EXPECT_NE(plat::window_pixel(g_main_window, x + 1, y + 1), framed);

  // An area walk with nothing in view says so.
  c.m_sighting_reports = {recon_entry(9, "AR", 1, MapLoc(200, 200))};
  // The square (200, 200) lies outside the view. The area walk finds nothing to show, so it ends
  // with a box instead of making the client busy.
  c.on_command(g_main_window, 219, 0);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().text, "Nothing to Report!");
  EXPECT_EQ(c.boxes.back().caption, "Area Recon Report");
  EXPECT_FALSE(c.busy());
}

// Only an own unit can become the current unit, which takes orders. An enemy handed to the same
// call is merely shown, and the cursor goes to its square all the same.
TEST_F(LiveDisplay, TheUnitCursorFollowsTheUnitLookedAt) {
  TestClient& c = make_client();
  show_map(c);
  GameUnit* enemy = add_unit("AR", MapLoc(8, 5), 0, {}, 1);
  c.set_current_unit(enemy);
  EXPECT_EQ(c.current_unit(), nullptr);
  EXPECT_EQ(c.shown_unit(), enemy);
  EXPECT_EQ(c.cursor_square(), MapLoc(8, 5));
  EXPECT_TRUE(c.cursor_phase());  // blinking from the shown phase
  GameUnit* own = add_unit("IN", MapLoc(3, 6), 1);
  c.set_current_unit(own);
  EXPECT_EQ(c.cursor_square(), MapLoc(3, 6));
}

// The square at the middle of the map area.
MapLoc view_centre(TestClient& c) {
  // Half the visible area in squares is added to the scroll origin, rounded down. With an origin
  // of 20, an area 640 pixels wide and 32-pixel squares, x is 20 + 640 / 64 = 30; with 16-pixel
  // squares the origin must drop to 10 for the same result.
  MapViewInfo info;
  c.describe_map(info);
  const plat::Size area = MapView::map_area_size(info);
  return MapLoc(info.scroll_x + area.cx / (2 * info.square_size), info.scroll_y + area.cy / (2 * info.square_size));
}

// Uses a large map with the view scrolled well into it, because showing twice as many squares
// around one centre moves the origin up and to the left, and there must be room for that.
TEST_F(LiveDisplay, AZoomKeepsTheViewsCentreAndTheUnitCursorFollowsWhatTheMapShows) {
  TestClient& c = make_client();
  use_land_map(c, 60, 50);
  show_map(c);
  // The key press below works only through the hot key table, so the default keys are loaded
  // before it is simulated.
  c.load_default_hot_keys();
  c.hot_keys_loaded();
  c.set_scroll_origin(20, 15);
  c.on_resize();
  GameUnit* own = add_unit("IN", MapLoc(22, 17), 1);
  c.set_current_unit(own);
  ASSERT_EQ(c.square_size(), 32);
  ASSERT_EQ(plat::bitmap_size(c.unit_cursor_image()).cx, 32);
  const MapLoc centre = view_centre(c);
  // Were the unit at the centre, a zoom that centred on the unit instead of the view would pass
  // unnoticed.
  ASSERT_NE(centre, own->m_loc);

  // Key 4 is Zoom Level 4: 16-pixel squares around the same centre, the
  // cursor's picture drawn at that size, the level kept in the settings file.
  plat::simulate_key(g_main_window, '4');
  pump_for(50);
  ASSERT_EQ(c.square_size(), 16);
  EXPECT_EQ(plat::bitmap_size(c.unit_cursor_image()).cx, 16);
  EXPECT_EQ(plat::bitmap_size(c.unit_cursor_image()).cy, 16);
  EXPECT_EQ(view_centre(c), centre);
  EXPECT_EQ(c.cursor_square(), own->m_loc);
  // The setting counts from zero, so level 4 is stored as 3. The default of -1 would show that
  // nothing was written.
  EXPECT_EQ(plat::get_profile_int("DISPLAY", "PROP_LAST_ZOOM", -1, settings_file_path()), 3);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("play_zoom_level_4.png")));

  // The display views, the unit marks and the stored colours draw the
  // cursor again: it starts blinking anew from its shown phase.
  ASSERT_EQ(c.display_view(), 145);
  for (int id : {144, 2943, 145, 2130, 2131, 2234, 2823}) {
    // The phase is put to off before each command; if it were on already, the check afterwards
    // would hold without any redraw. The toggle is conditional because it flips the phase either
    // way.
    if (c.cursor_phase()) c.toggle_cursor();
    plat::post_message(g_main_window, plat::WM_COMMAND, static_cast<plat::WParam>(id), 0);
    pump_for(20);
    EXPECT_TRUE(c.cursor_phase()) << id;
    EXPECT_EQ(plat::bitmap_size(c.unit_cursor_image()).cx, 16) << id;
  }
}

// The whole gesture goes through simulated mouse input. The press alone gives no drag: only after
// the button has been held does a map mode begin, moving then stretches the route, and the release
// sends it.
TEST_F(LiveDisplay, ARouteDraggedWithTheHeldButtonOrdersTheShownUnitAlongIt) {
  TestClient& c = make_client();
  show_map(c);
  c.m_active_player = 0;
  GameUnit* scout = add_unit("IN", MapLoc(2, 2), 1);
  c.set_current_unit(scout);
  pump_for(20);
  plat::simulate_mouse_down(g_main_window, centre(c, MapLoc(2, 2)));
  // Held past the hold time: the drag begins on the square.
  ASSERT_TRUE(pump_until([&] { return c.any_map_mode(); }, 3000));
  EXPECT_EQ(c.hover_frame(), MapLoc(2, 2));
  plat::simulate_mouse_move(g_main_window, centre(c, MapLoc(5, 4)));
  pump_for(30);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("dragged_route.png")));
  // Orders are due at the release, so whatever was sent earlier is dropped from the count here.
  g_sent.clear();
  plat::simulate_mouse_up(g_main_window, centre(c, MapLoc(5, 4)));
  pump_for(50);
  EXPECT_FALSE(c.any_map_mode());
  // The route holds just the start and the square of the release, not the squares passed on the
  // way.
  EXPECT_EQ(c.drag_route(), (std::vector<MapLoc>{MapLoc(2, 2), MapLoc(5, 4)}));
  EXPECT_EQ(count_sent(CMD_SET_ORDERS) + count_sent(CMD_SET_ORDERS_EXECUTE), 1);
}

// Once the map scrolls, a pointer that does not move lies over other squares. The route's end has
// to follow the square now under the pointer, not the one it was first moved to.
TEST_F(LiveDisplay, ADragHeldAtTheViewsEdgeScrollsTheMapAndTheRouteEndFollows) {
  TestClient& c = make_client();
  // A map wider than the view.
  use_land_map(c, 60, 10);
  show_map(c);
  c.m_active_player = 0;
  GameUnit* scout = add_unit("IN", MapLoc(2, 2), 1);
  c.set_current_unit(scout);
  pump_for(20);
  plat::simulate_mouse_down(g_main_window, centre(c, MapLoc(2, 2)));
  ASSERT_TRUE(pump_until([&] { return c.any_map_mode(); }, 3000));
  MapViewInfo info;
  c.describe_map(info);
  // Rounded up so that a partly visible column counts: an area 650 pixels wide with 32-pixel
  // squares gives (650 + 31) / 32 = 21.
  const int visible = (MapView::map_area_size(info).cx + info.square_size - 1) / info.square_size;
  // If the whole map fitted into the view there would be nothing to scroll, and the wait below
  // would run out.
  ASSERT_LT(visible, 60);
  // The last column but one, since the last may be cut off by the edge and its centre lie outside
  // the area. With 21 columns from 0 this is x = 19.
  const MapLoc edge(static_cast<int>(c.scroll_x()) + visible - 2, 2);
  const int before = c.scroll_x();
  // Worked out once, before any scrolling, and used again for the release. Asking again after the
  // scroll would give a different pixel, and the pointer would no longer be resting at the edge.
  const plat::Point at = centre(c, edge);
  plat::simulate_mouse_move(g_main_window, at);
  // The timer scrolls a step at a time while the pointer stays at the edge.
  ASSERT_TRUE(pump_until([&] { return c.scroll_x() >= before + 2; }, 5000));
  MapLoc under;
  ASSERT_TRUE(c.square_under_mouse(under));
  EXPECT_GT(under.x, edge.x);
  plat::simulate_mouse_up(g_main_window, at);
  pump_for(50);
  EXPECT_FALSE(c.any_map_mode());
  ASSERT_FALSE(c.drag_route().empty());
  EXPECT_GT(c.drag_route().back().x, edge.x);
  // Released, the map stays where it is.
  const int after = c.scroll_x();
  // Long enough for a scroll timer that was left running to show itself.
  pump_for(300);
  EXPECT_EQ(c.scroll_x(), after);
}

// Covers both set-up dialogs: a placement that is accepted closes its dialog, while a refused city
// selection must leave its own open for another try.
TEST_F(LiveDisplay, AMapClickPlacesTheUnitChosenInThePlacementDialog) {
  TestClient& c = make_client();
  show_map(c);
  c.open_placement_dialog({BasicId("IN")}, true);
  ASSERT_NE(c.placement_dialog(), nullptr);
  MapLoc at;
  bool place = false;
  // The hook sees the commands the client sends and copies out the fields, since the command
  // itself is not kept. It holds references to two locals here, so it must not be called after
  // this test has returned.
  g_on_command = [&](Command& cmd) {
    if (auto* t = dynamic_cast<TypeAtLocationCommand*>(&cmd)) {
      at = t->m_loc;
      place = t->m_place;
    }
  };
  plat::simulate_click(g_main_window, centre(c, MapLoc(4, 4)));
  pump_for(50);
  EXPECT_EQ(count_sent(CMD_PLACE_UNIT), 1);
  EXPECT_TRUE(place);
  EXPECT_EQ(at, MapLoc(4, 4));
  EXPECT_EQ(c.placement_dialog(), nullptr);

  // A refused selection keeps the dialog and says why.
  c.open_city_type_dialog(1);
  // Set before the click, because the click sends the selection and the answer is what comes back
  // for it.
  g_answer = 20;
  plat::simulate_click(g_main_window, centre(c, MapLoc(6, 6)));
  pump_for(50);
  EXPECT_EQ(count_sent(CMD_SELECT_CITY), 1);
  EXPECT_NE(c.selection_dialog(), nullptr);
  // The error line may arrive later than the command goes out, so it is waited for and not read at
  // once.
  EXPECT_TRUE(pump_until([] {
    return std::find(g_status_history.begin(), g_status_history.end(), "Selection Error") != g_status_history.end();
  }));
}

// Runs the same click with the dialog visible, with it hidden and with none open. Processing is
// stopped before every click, so finding it running again can only come from the click.
TEST_F(LiveDisplay, ARightClickWhileASetUpDialogIsOpenOnlyShowsItAgain) {
  TestClient& c = make_client();
  c.m_active_player = 0;
  show_map(c);
  ASSERT_TRUE(c.my_turn());
  const auto right_click = [&] {
    // Break first: a right click that goes on to processing lets it continue again.
    plat::post_message(g_main_window, plat::WM_COMMAND, 2233, 0);
    // The stop command is posted, not sent, so it takes effect only once the queue has been
    // handled.
    pump_for(20);
    ASSERT_FALSE(c.continue_processing());
    plat::simulate_click(g_main_window, centre(c, MapLoc(7, 7)), plat::MouseButton::Right);
    pump_for(50);
  };
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    c.open_placement_dialog({BasicId("IN")}, true);
    const plat::Hwnd dialog = c.placement_dialog();
    ASSERT_NE(dialog, nullptr);
    // Hiding leaves the dialog alive. The click has to bring back this same window, which the
    // handle comparison below checks, and not open a new one.
    if (hidden) plat::show_window(dialog, plat::SW_HIDE);
    right_click();
    EXPECT_TRUE(plat::is_visible(dialog));
    EXPECT_EQ(c.placement_dialog(), dialog);
    EXPECT_FALSE(c.continue_processing());
    // Each pass needs a dialog of its own, and the last check needs none at all, so it is
    // destroyed and the client given time to notice.
    plat::destroy_window(dialog);
    pump_for(20);
  }
  // With no set-up dialog the click sets processing going again.
  ASSERT_EQ(c.placement_dialog(), nullptr);
  right_click();
  EXPECT_TRUE(c.continue_processing());
}

// The expected entries are worked out from the same list of available orders that the client
// offers for the unit, so the test follows the rules for orders instead of repeating them.
TEST_F(LiveDisplay, ThePopupOffersTheShownUnitsAvailableActions) {
  TestClient& c = make_client();
  c.m_active_player = 0;
  const MapLoc square(5, 5);
  GameUnit* unit = add_unit("IN", square, 1);
  c.set_current_unit(unit);
  ASSERT_TRUE(c.build_map_popup_menu(1, nullptr, nullptr, 0, 0, square));
  AvailableOrders orders;
  list_available_orders(c, unit, true, orders);
  // Exactly the enabled actions, then "Center On Location".
  std::vector<int> expected;
  for (const auto& [command, enabled] : orders) {
    int id = 0;
    std::string label;
    // A command without a menu entry for this type is passed over. 140 is left out here because it
    // is added once at the end, whatever the list says about it.
    if (enabled && command != 140 && order_menu_item(unit->m_type_rec, command, id, label)) expected.push_back(id);
  }
  expected.push_back(140);
  std::vector<int> items;
  for (const auto& [id, label] : c.popup_items()) items.push_back(id);
  // Comparing the two vectors checks the order of the items as well as their presence.
  EXPECT_EQ(items, expected);
  EXPECT_NE(std::find(items.begin(), items.end(), 1979), items.end());  // Sentry
  // An item runs its action for the unit the popup was opened on.
  g_sent.clear();
  c.map_mode_command(1979);
  EXPECT_EQ(count_sent(CMD_SET_ORDERS) + count_sent(CMD_SET_ORDERS_EXECUTE), 1);
}

// The direction keys go to whichever mode is on: they move the route's end in move mode and the
// looked-at square in survey mode, while the unit stays put in both.
TEST_F(LiveDisplay, TheModesKeysStepTheirSquareInsteadOfMovingTheUnit) {
  TestClient& c = make_client();
  show_map(c);
  c.m_active_player = 0;
  GameUnit* scout = add_unit("IN", MapLoc(2, 2), 1);
  c.set_current_unit(scout);
  constexpr int kEast = 2407, kSouth = 2409, kMoveTo = 2444, kPoint = 2445, kSurvey = 2552;
  c.on_command(g_main_window, kMoveTo, 0);
  ASSERT_TRUE(c.manual_move_mode());
  c.on_command(g_main_window, kEast, 0);
  c.on_command(g_main_window, kEast, 0);
  c.on_command(g_main_window, kPoint, 0);
  c.on_command(g_main_window, kSouth, 0);
  // Two steps east take the end from (2, 2) to (4, 2), where a point is fixed, and the step south
  // takes it on to (4, 3). That last square is the route's end but not yet one of its points.
  EXPECT_EQ(c.route_end(), MapLoc(4, 3));
  EXPECT_EQ(c.route_points(), (std::vector<MapLoc>{MapLoc(2, 2), MapLoc(4, 2)}));
  EXPECT_EQ(scout->m_loc, MapLoc(2, 2));
  g_sent.clear();
  c.on_command(g_main_window, kMoveTo, 0);
  EXPECT_FALSE(c.manual_move_mode());
  EXPECT_EQ(count_sent(CMD_SET_ORDERS) + count_sent(CMD_SET_ORDERS_EXECUTE), 1);
  // Survey mode's square walks with the same keys.
  c.on_command(g_main_window, kSurvey, 0);
  ASSERT_TRUE(c.survey_mode());
  // The starting square is read, not assumed, so the step is checked relative to it.
  const MapLoc start = c.survey_square();
  c.on_command(g_main_window, kSouth, 0);
  EXPECT_EQ(c.survey_square(), MapLoc(start.x, start.y + 1));
  c.on_command(g_main_window, kSurvey, 0);
  EXPECT_FALSE(c.survey_mode());
}

TEST_F(LiveDisplay, TheStatusReportShowsEachTypesPictureInThePlayersColours) {
  TestClient& c = make_client();
  colour_seats(c);
  // The statistics are put in place before the report opens.
  c.m_stats = std::make_unique<PlayerStats>();
  add_unit("CI", MapLoc(1, 1), 0);
  show_status_report(c, c);
  plat::Hwnd d = status_report_window();
  ASSERT_NE(d, nullptr);
  pump_for(50);
  // This proves that the report could be drawn and saved; the colours themselves have to be judged
  // from the picture.
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("status_report_pictures.png")));
  plat::destroy_window(d);
}

// While a path is being picked, a click on the map adds to the editor's path and must leave the
// map's own cursor alone.
TEST_F(LiveDisplay, WhileAnOrderPointEditorPicksAPathTheMapsClicksGoToIt) {
  TestClient& c = make_client();
  show_map(c);
  OrderPointEditor* e = open_order_point_editor(c, -1);
  ASSERT_NE(e, nullptr);
  plat::pump_pending();
  // Imitates the button's own notification: control id and click code packed in one parameter, the
  // button's handle in the other. It is sent rather than posted, so picking has begun by the time
  // the call returns.
  plat::send_message(e->window, plat::WM_COMMAND, plat::make_wparam(IDC_PATH_SELECT, plat::BN_CLICKED),
                     reinterpret_cast<plat::LParam>(plat::dialog_item(e->window, IDC_PATH_SELECT)));
  ASSERT_TRUE(order_point_editor_picking());
  const MapLoc cursor = c.cursor_square();
  plat::simulate_double_click(g_main_window, centre(c, MapLoc(6, 3)));
  pump_for(50);
  ASSERT_NE(order_point_editor_pick_path(), nullptr);
  // A double click is two presses on one square, yet the square may appear in the path only once.
  EXPECT_EQ(*order_point_editor_pick_path(), (std::vector<MapLoc>{MapLoc(6, 3)}));
  EXPECT_EQ(c.cursor_square(), cursor);  // the pick does not move the cursor
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("order_point_path_pick.png")));
  // The editors are reached through free functions and not through the client, so they are closed
  // here, which must also end the picking.
  close_all_order_point_editors();
  EXPECT_FALSE(order_point_editor_picking());
}

// The tip belongs to the client and follows the mode: it shows on entering, changes its text with
// each step and hides on leaving.
TEST_F(LiveDisplay, SurveyModeShowsWhatIsKnownOfItsSquareInATip) {
  TestClient& c = make_client();
  show_map(c);
  c.set_cursor_square(MapLoc(4, 4));
  c.toggle_survey();
  ASSERT_NE(c.survey_tip(), nullptr);
  EXPECT_TRUE(plat::tooltip_shown(c.survey_tip()));
  EXPECT_NE(plat::tooltip_shown_text(c.survey_tip()).find("[ 4, 4 ]"), std::string::npos);
  // The pair is not a distance: (2, 1) moves the square from (4, 4) to (5, 4), one step east and
  // none south.
  c.move_hover_square(2, 1);
  EXPECT_NE(plat::tooltip_shown_text(c.survey_tip()).find("[ 5, 4 ]"), std::string::npos);
  c.leave_survey();
  EXPECT_FALSE(plat::tooltip_shown(c.survey_tip()));
}

}  // namespace
