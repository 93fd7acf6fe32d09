// What the map shows over units and roads: the status marks of units (sentry,
// sleep, dug in, the age of a sighting, and with their toggles moved, crippled
// and readiness), the link pieces that join diagonal roads, squares from the
// host that lie off the map, and a MiniMap click held while the view is busy.
#include <gtest/gtest.h>

#include <vector>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/app_messages.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/mini_map.h"
#include "shell/square_marks.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"
#include "tests/playclient/map_screen.h"
#include "tests/support/mark_pixels.h"

namespace {

using namespace pctest;

class MapMarks : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    find_unit_pictures(m_units);
  }

  // The square's top left in the main window.
  static plat::Point corner(TestClient& c, MapLoc square) {
    MapViewInfo info;
    c.describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    return {x, y};
  }

  // Every pixel of the mark's picture shows on the square.
  static bool mark_shown(TestClient& c, MapLoc square, PropertyId picture) {
    const plat::Point at = corner(c, square);
    return markpixels::mark_on_square(g_main_window, at.x, at.y, picture, 32).whole();
  }

  // Pixels of the square that differ from those of another square, on a grid
  // of every third pixel (each read takes the whole window).
  static int differing_pixels(TestClient& c, MapLoc a, MapLoc b) {
    const plat::Point pa = corner(c, a), pb = corner(c, b);
    int n = 0;
    for (int y = 1; y < 32; y += 3)
      for (int x = 1; x < 32; x += 3)
        n += plat::window_pixel(g_main_window, pa.x + x, pa.y + y) != plat::window_pixel(g_main_window, pb.x + x, pb.y + y);
    return n;
  }

  // A display toggle chosen from the menu, as the player does.
  static void choose(TestClient& c, unsigned id) {
    ASSERT_TRUE(plat::trigger_menu_item(c.menu(), id));
    pump_for(30);
    c.repaint_map();
  }

  static MapViewInfo described(TestClient& c) {
    MapViewInfo info;
    c.describe_map(info);
    return info;
  }

  GameUnit* sighting_seen(MapLoc at, int32_t seen_turn) {
    static int32_t next = 7000;
    auto u = std::make_unique<GameUnit>(0, BasicId("AR"), LEVEL_GROUND, 1, at, next++, seen_turn, "Seen", false,
                                        nullptr, 100, 0, false, false, false);
    GameUnit* raw = u.get();
    m_client->add_sighting(std::move(u));
    return raw;
  }

  // The map of the fixture wraps both ways.
  static void wrap(TestClient& c) {
    c.m_wrap_x = true;
    c.m_wrap_y = true;
  }
};

TEST_F(MapMarks, UnitStatusMarksShowAndTheMovedCrippledAndReadinessTogglesAddTheirs) {
  TestClient& c = make_client();
  c.m_turn = 20;
  c.m_active_player = 0;
  const UnitType* infantry = m_units.find_type(BasicId("IN"));
  ASSERT_NE(infantry, nullptr);
  ASSERT_GE(infantry->max_strength, 2);

  add_unit("IN", MapLoc(1, 1), 1, one_order(ORDER_SENTRY));
  add_unit("IN", MapLoc(3, 1), 1, one_order(ORDER_SLEEP));
  add_unit("IN", MapLoc(5, 1), 1)->m_dug_in = true;
  sighting_seen(MapLoc(7, 1), 18);  // a later seat's sighting two turns old: age 1
  sighting_seen(MapLoc(9, 1), 5);   // ten turns or more
  GameUnit* moved = add_unit("IN", MapLoc(1, 4), 0);
  moved->m_acted = true;
  GameUnit* crippled = add_unit("IN", MapLoc(3, 4), 1);
  crippled->m_hits = infantry->max_strength / 2;
  add_unit("IN", MapLoc(5, 4), 1)->m_combat_eff = 5;
  add_unit("IN", MapLoc(7, 4), 1)->m_combat_eff = 0;
  GameUnit* plain = add_unit("IN", MapLoc(9, 4), 1);
  plain->m_hits = infantry->max_strength;
  for (const auto& [id, unit] : c.m_units)
    if (unit.get() != crippled) unit->m_hits = infantry->max_strength;
  show_client_map(c);
  c.set_cursor_square(MapLoc(11, 9));
  c.stop_cursor_blink();

  // The three toggles start off, whatever the settings said.
  const struct {
    unsigned id;
    uint8_t MapViewInfo::*flag;
  } kToggles[] = {{2130, &MapViewInfo::show_moved}, {2131, &MapViewInfo::show_readiness},
                  {2234, &MapViewInfo::show_crippled}};
  for (const auto& t : kToggles)
    if (described(c).*t.flag) ASSERT_NO_FATAL_FAILURE(choose(c, t.id));
  c.repaint_map();

  struct Mark {
    MapLoc square;
    PropertyId picture;
  };
  const Mark kAlways[] = {{MapLoc(1, 1), PROP_ANN_SENTRY},
                          {MapLoc(3, 1), PROP_ANN_SLEEP},
                          {MapLoc(5, 1), PROP_ANN_DIGIN},
                          {MapLoc(7, 1), PROP_ANN_OLD_1},
                          {MapLoc(9, 1), PROP_ANN_OLD_9P}};
  for (const Mark& m : kAlways) {
    SCOPED_TRACE(m.picture);
    EXPECT_TRUE(mark_shown(c, m.square, m.picture));
    EXPECT_FALSE(mark_shown(c, MapLoc(9, 4), m.picture));  // the plain unit has none
  }
  // Off: no moved, crippled or readiness marks.
  EXPECT_FALSE(mark_shown(c, MapLoc(1, 4), PROP_ANN_MOVED));
  EXPECT_FALSE(mark_shown(c, MapLoc(3, 4), PROP_ANN_CRIP));
  EXPECT_FALSE(mark_shown(c, MapLoc(5, 4), PROP_ANN_READY5));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("map_status_marks.png")));

  // Each toggle on alone shows its mark, and only where it belongs.
  ASSERT_NO_FATAL_FAILURE(choose(c, 2130));
  EXPECT_TRUE(described(c).show_moved);
  EXPECT_TRUE(mark_shown(c, MapLoc(1, 4), PROP_ANN_MOVED));
  EXPECT_FALSE(mark_shown(c, MapLoc(9, 4), PROP_ANN_MOVED));
  ASSERT_NO_FATAL_FAILURE(choose(c, 2130));
  EXPECT_FALSE(mark_shown(c, MapLoc(1, 4), PROP_ANN_MOVED));

  ASSERT_NO_FATAL_FAILURE(choose(c, 2234));
  EXPECT_TRUE(described(c).show_crippled);
  EXPECT_TRUE(mark_shown(c, MapLoc(3, 4), PROP_ANN_CRIP));
  EXPECT_FALSE(mark_shown(c, MapLoc(9, 4), PROP_ANN_CRIP));
  ASSERT_NO_FATAL_FAILURE(choose(c, 2234));
  EXPECT_FALSE(mark_shown(c, MapLoc(3, 4), PROP_ANN_CRIP));

  ASSERT_NO_FATAL_FAILURE(choose(c, 2131));
  EXPECT_TRUE(mark_shown(c, MapLoc(5, 4), PROP_ANN_READY5));
  EXPECT_TRUE(mark_shown(c, MapLoc(7, 4), PROP_ANN_READY0));
  EXPECT_FALSE(mark_shown(c, MapLoc(7, 4), PROP_ANN_READY5));
  // A sighting has no readiness of its own.
  EXPECT_FALSE(mark_shown(c, MapLoc(7, 1), PROP_ANN_READY0));
  // All three on, for the picture.
  ASSERT_NO_FATAL_FAILURE(choose(c, 2130));
  ASSERT_NO_FATAL_FAILURE(choose(c, 2234));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("map_status_marks_toggled.png")));
}

TEST_F(MapMarks, DiagonalRoadsFromSquareUpdatesAreJoinedAndARemovedRoadTakesItsLinksAway) {
  TestClient& c = make_client();
  show_client_map(c);
  c.set_cursor_square(MapLoc(11, 9));
  c.stop_cursor_blink();
  const uint16_t land = land_terrain();
  auto roads = [&](std::vector<std::pair<MapLoc, bool>> squares) {
    auto e = std::make_unique<LocationUpdateEvent>(0);
    for (const auto& [square, road] : squares) e->add_square(square, land, road, 0, false, false, false);
    c.dispatch_event(std::move(e));
    pump_for(20);
    c.repaint_map();
  };
  const MapLoc plain(8, 8);
  // A road from (2, 5) south-east to (3, 6), and on the wrap seam from (11, 2) to (0, 3).
  wrap(c);
  roads({{MapLoc(2, 5), true}, {MapLoc(3, 6), true}, {MapLoc(11, 2), true}, {MapLoc(0, 3), true}});
  for (MapLoc link : {MapLoc(3, 5), MapLoc(2, 6), MapLoc(0, 2), MapLoc(11, 3)}) {
    SCOPED_TRACE(testing::Message() << link.x << "," << link.y);
    EXPECT_TRUE(overlay_bit(link, c, c.overlay(), OVERLAY_ROAD_LINK));
    EXPECT_GT(differing_pixels(c, link, plain), 0);  // a piece of road joins through it
  }
  EXPECT_FALSE(overlay_bit(MapLoc(4, 5), c, c.overlay(), OVERLAY_ROAD_LINK));
  EXPECT_EQ(differing_pixels(c, MapLoc(4, 5), plain), 0);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("map_road_links.png")));

  // The road at (3, 6) goes: its square and both links are plain land again.
  roads({{MapLoc(3, 6), false}});
  for (MapLoc gone : {MapLoc(3, 6), MapLoc(3, 5), MapLoc(2, 6)}) {
    SCOPED_TRACE(testing::Message() << gone.x << "," << gone.y);
    EXPECT_FALSE(overlay_bit(gone, c, c.overlay(), OVERLAY_ROAD_LINK));
    EXPECT_EQ(differing_pixels(c, gone, plain), 0);
  }
  // A road built on a link square joins its own diagonals too.
  roads({{MapLoc(1, 1), true}});
  EXPECT_FALSE(overlay_bit(MapLoc(1, 2), c, c.overlay(), OVERLAY_ROAD_LINK));
  roads({{MapLoc(0, 2), true}});
  EXPECT_TRUE(overlay_bit(MapLoc(1, 2), c, c.overlay(), OVERLAY_ROAD_LINK));
  EXPECT_TRUE(overlay_bit(MapLoc(0, 1), c, c.overlay(), OVERLAY_ROAD_LINK));
}

// A report entry, a live combat or a detonation whose square is off the map
// (as a hostile host may send) is passed over: the wrapping map's view stays
// on the map and its drawing reads only the terrain grid.
TEST_F(MapMarks, SquaresFromTheHostOffTheWrappingMapAreIgnored) {
  TestClient& c = make_client();
  wrap(c);
  show_client_map(c);

  // The combat report walk: the off-map entry is skipped, the good one shown.
  std::unique_ptr<CombatEvent> far = combat('A', true, {{0, 3}});
  far->m_att_loc = MapLoc(40000, 3);
  std::unique_ptr<CombatEvent> near = combat('A', true, {{0, 3}});
  c.m_combat_reports = {ReportBlock(far->pack()), ReportBlock(near->pack())};
  c.on_command(g_main_window, 218, 0);
  EXPECT_EQ(c.combat_walk_index(), 1);
  ASSERT_TRUE(pump_until([&] { return !c.busy(); }, 5000));
  c.repaint_map();

  // Only off-map entries: nothing to report, and the view has not moved.
  c.m_combat_reports = {ReportBlock(far->pack())};
  c.boxes.clear();
  c.on_command(g_main_window, 218, 0);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().text, "Nothing to Report!");
  EXPECT_FALSE(c.busy());

  ReportBlock recon;
  for (uint32_t v : {9u, static_cast<uint32_t>(BasicId("AR").Value()), 1u, 0u})
    for (int shift : {24, 16, 8, 0}) recon.push_back(static_cast<uint8_t>(v >> shift));
  for (uint16_t v : {uint16_t{40000}, uint16_t{3}}) {
    recon.push_back(static_cast<uint8_t>(v >> 8));
    recon.push_back(static_cast<uint8_t>(v));
  }
  c.m_sighting_reports = {recon};
  c.boxes.clear();
  c.on_command(g_main_window, 217, 0);
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back().text, "Nothing to Report!");

  // Live: neither the combat nor the detonation holds the view.
  c.dispatch_event(std::move(far));
  c.dispatch_event(std::make_unique<DetonationEvent>(0, MapLoc(3, 50000), false));
  EXPECT_FALSE(c.busy());
  EXPECT_FALSE(c.animations().combat_shown());
  EXPECT_FALSE(c.animations().effects_running());

  // A view asked to centre off the map stays where it was; a redraw there draws nothing.
  c.center_on(MapLoc(40000, 50000));
  c.redraw_square(MapLoc(40000, 3));
  c.bring_into_view(MapLoc(3, 40000), 2);
  c.repaint_map();
  EXPECT_LT(c.scroll_x(), c.m_width);
  EXPECT_LT(c.scroll_y(), c.m_height);
}

TEST_F(MapMarks, AMiniMapClickWhileTheViewIsBusyCentresWhereClickedOnceItIsFree) {
  TestClient& c = make_client();
  // A map wider than the window, so that centring moves the view.
  use_land_map(c, 60, 40);
  show_client_map(c);
  ASSERT_TRUE(register_mini_map_class());
  open_mini_map();
  plat::Hwnd mini = mini_map_window();
  ASSERT_NE(mini, nullptr);
  pump_for(30);
  const plat::Rect r = plat::client_rect(mini);
  // A click three quarters across and down.
  const plat::Point at{r.width() * 3 / 4, r.height() * 3 / 4};
  int column = 0, row = 0;
  mini_map_square_at(at.x, at.y, r.width(), r.height(), 60, 40, column, row);
  ASSERT_GT(column, 30);

  c.enter_busy();  // a pause: the click is held
  plat::simulate_click(mini, at);
  pump_for(30);
  ASSERT_EQ(c.queued_messages().size(), 1u);
  EXPECT_EQ(c.queued_messages().front().message, static_cast<unsigned>(UM_MINIMAP_CLICK));
  const int before = c.scroll_x();
  c.leave_busy();
  pump_for(30);
  EXPECT_NE(c.scroll_x(), before);
  EXPECT_TRUE(c.square_well_in_view(MapLoc(column, row), 2));
  close_mini_map();
}

TEST_F(MapMarks, TheTurnAndWeatherPanesTellTheirTextsAsToolTips) {
  TestClient& c = make_client();
  show_client_map(c);
  c.m_active_player = 1;
  plat::Hwnd bar = c.status_bar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    int pane;
    const char* text;
  };
  for (const Case& k : {Case{IDC_TURN_PANE, "Turn 2 : Player 2"}, Case{IDC_PICTURE_PANE, "Clear"}}) {
    SCOPED_TRACE(k.text);
    plat::Hwnd tip = status_pane_tip_window(k.pane);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(plat::tooltip_shown(tip));
    plat::simulate_mouse_move(plat::dialog_item(bar, k.pane), {4, 4});
    pump_for(20);
    EXPECT_TRUE(plat::tooltip_shown(tip));
    EXPECT_EQ(plat::tooltip_shown_text(tip), k.text);
  }
  // No active player.
  c.m_active_player = -1;
  plat::simulate_mouse_move(plat::dialog_item(bar, IDC_TURN_PANE), {5, 5});
  pump_for(20);
  EXPECT_EQ(plat::tooltip_shown_text(status_pane_tip_window(IDC_TURN_PANE)), "Turn 2 : No Active Player");
}

}  // namespace
