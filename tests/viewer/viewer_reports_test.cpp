// The viewer's end-of-game result boxes, its unit report through the shared
// report window, the turn report's production lines and the report commands
// of its menus.
#include "Source/turn_report_event.h"
#include "Source/unit_update_event.h"
#include "Source/unit_events.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "playclient/production_report.h"
#include "playclient/summaries.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_type_info.h"
#include "shell/dialog_toolkit.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;
using namespace plat;

class ViewerReports : public ViewerFixture {
 protected:
  void TearDown() override {
    call_shared(shared_report_windows().close_report_windows);
    ViewerFixture::TearDown();
  }
  TestViewer& viewer_with_units() {
    TestViewer& v = make_viewer();
    create_color_scheme();
    UnitList units = list_of(unit(10, "CI", MapLoc(2, 2), 0));
    units.push_back(unit(11, "IN", MapLoc(4, 3), 0));
    UnitList seen = list_of(unit(40, "IN", MapLoc(6, 6), 1, true));
    v.dispatch_event(*snapshot(0, 3, std::move(units), std::move(seen)));
    return v;
  }
};

TEST_F(ViewerReports, EachPlayersResultBoxOpensOnceAndOKClosesIt) {
  TestViewer& v = viewer_with_units();
  v.dispatch_event(ValueEvent(EVENT_PLAYER_LOST, 0, 1));
  v.dispatch_event(ValueEvent(EVENT_PLAYER_WON, 0, 0));
  v.dispatch_event(ValueEvent(EVENT_GAME_OVER, 0, 9));
  pump_pending();
  struct Row {
    int32_t key;
    const char* name;
    const char* text;
  };
  const Row rows[] = {{1, "Seat 2", "has lost the game!"},
                      {0, "Seat 1", "has won the game!"},
                      {-1, "On Turn 9", "The Game Has Ended With A Draw"}};
  std::vector<Rect> places;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Hwnd box = v.result_box(row.key);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(is_visible(box));
    EXPECT_EQ(dialog_item_text(box, 1474), row.name);
    EXPECT_EQ(dialog_item_text(box, 1473), row.text);
    places.push_back(window_rect(box));
    EXPECT_TRUE(save_window_png(box, screenshot(("viewer_result_box_" + std::to_string(row.key + 1) + ".png").c_str())));
  }
  // Open boxes do not cover each other exactly.
  EXPECT_NE(places[0].left, places[1].left);
  EXPECT_NE(places[1].top, places[2].top);
  EXPECT_TRUE(save_window_png(g_main_window, screenshot("viewer_result_boxes.png")));

  // While a player's box is open its events only say so on the status line.
  const std::size_t opened = v.announcements().size();
  v.dispatch_event(ValueEvent(EVENT_PLAYER_WON, 1, 0));
  EXPECT_EQ(v.announcements().size(), opened);
  EXPECT_EQ(g_status_history.back(), "Seat 1 has won the game!");

  // OK closes the box and forgets it; the player's next result opens a new one.
  Hwnd box = v.result_box(0);
  simulate_click(dialog_item(box, IDOK));
  pump_pending();
  EXPECT_EQ(v.result_box(0), nullptr);
  EXPECT_FALSE(is_window(box));
  EXPECT_NE(v.result_box(1), nullptr);
  v.dispatch_event(ValueEvent(EVENT_PLAYER_RESIGNED, 1, 0));
  ASSERT_NE(v.result_box(0), nullptr);
  EXPECT_EQ(dialog_item_text(v.result_box(0), 1473), "has resigned from the game!");

  // The boxes go with the screen.
  Hwnd draw = v.result_box(-1);
  v.deactivate();
  EXPECT_FALSE(is_window(draw));
}

TEST_F(ViewerReports, TheUnitReportListsTheShownModelWithOwnersAndFocusesTheChosenUnit) {
  TestViewer& v = viewer_with_units();
  v.on_command(g_main_window, 2116, 0);
  Hwnd report = call_shared(shared_report_windows().unit_report_window);
  ASSERT_NE(report, nullptr);
  Hwnd list = dialog_item(report, IDC_REPORT_LIST);
  ASSERT_EQ(list_view_count(list), 2);
  EXPECT_EQ(dialog_item_text(report, IDC_REPORT_HEADING), "Unit Report");
  // Name, Type, Owner, Location...
  EXPECT_EQ(list_view_item_text(list, 0, 2), "Seat 1");
  EXPECT_TRUE(save_window_png(report, screenshot("viewer_unit_report.png")));

  // A change of perspective hands every unit to the model again: the report
  // keeps one row per unit, and a later update reaches that row.
  v.set_player_view(0);
  ASSERT_EQ(list_view_count(list), 2);
  UnitUpdateEvent moves(0, 11);
  moves.mark(UPDATE_MOVES);
  moves.m_moves = 1;
  v.dispatch_event(moves);
  v.dispatch_event(moves);
  ASSERT_EQ(list_view_count(list), 2);
  const int infantry_row = list_view_item_text(list, 0, 0) == "IN" ? 0 : 1;
  EXPECT_EQ(list_view_item_text(list, infantry_row, 5), "1");
  // The other player's perspective lists that player's units only.
  v.player_view(1).add_unit(unit(20, "IN", MapLoc(6, 6), 1));
  v.set_player_view(1);
  ASSERT_EQ(list_view_count(list), 1);
  EXPECT_EQ(list_view_item_text(list, 0, 2), "Seat 2");
  v.set_player_view(0);

  // Enemy Report: the sightings, Owner in the fourth column.
  v.on_command(g_main_window, 2120, 0);
  ASSERT_EQ(list_view_count(list), 1);
  EXPECT_EQ(list_view_item_text(list, 0, 3), "Seat 2");
  const std::vector<PopupItem> rows = v.report_menu_items(40);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].command, 2121);
  EXPECT_STREQ(rows[0].text, "Focus on Unit");
  EXPECT_EQ(rows[1].command, 2129);
  EXPECT_STREQ(rows[1].text, "Center On Loc");
  EXPECT_TRUE(v.report_menu_items(99).empty());

  // A unit the model gains joins the open report.
  v.add_sighting(unit(41, "IN", MapLoc(8, 6), 1, true));
  EXPECT_EQ(list_view_count(list), 2);

  // Focus on Unit: the cursor goes to the one selected row's square.
  list_view_set_selected(list, 0, false);
  list_view_set_selected(list, 1, true);
  const std::string location = list_view_item_text(list, 1, 2);
  v.on_command(g_main_window, 2121, 0);
  char text[32];
  std::snprintf(text, sizeof text, "[%d, %d]", static_cast<int>(v.cursor_square().x), static_cast<int>(v.cursor_square().y));
  EXPECT_EQ(location, text);
  // With two rows selected it does nothing.
  const MapLoc before = v.cursor_square();
  list_view_set_selected(list, 0, true);
  v.on_command(g_main_window, 2121, 0);
  EXPECT_TRUE(v.cursor_square() == before);
}

TEST_F(ViewerReports, ATurnReportAddsTheNewUnitsToTheShownModelAndLogsWhoMadeThem) {
  TestViewer& v = viewer_with_units();
  TurnReportEvent report(0, 4);
  report.m_new_units.push(
      std::make_unique<NewUnitEvent>(0, unit(12, "IN", MapLoc(2, 2), 0), NEW_UNIT_PRODUCED, 10, -1));
  v.player_view(0).find_unit(10)->m_name = "Ashford";
  v.dispatch_event(report);
  ASSERT_NE(v.find_unit(12), nullptr);
  ASSERT_NE(v.player_view(0).find_unit(12), nullptr);
  EXPECT_EQ(v.m_player_position, 0);
  EXPECT_EQ(v.m_active_player, 0);
  // The new unit's name is its type's letters here.
  EXPECT_NE(std::find(g_status_history.begin(), g_status_history.end(), "Ashford produces the IN"),
            g_status_history.end());
  // The production report holds the line and opens from the menu.
  EXPECT_EQ(ProductionReport::line_count(), 1);
  v.on_command(g_main_window, 2311, 0);
  ASSERT_NE(ProductionReport::window(), nullptr);
  EXPECT_TRUE(is_visible(ProductionReport::window()));
  EXPECT_TRUE(save_window_png(ProductionReport::window(), screenshot("viewer_production_report.png")));
}

TEST_F(ViewerReports, TheIntelAndDisplayCommandsOpenTheirWindows) {
  TestViewer& v = viewer_with_units();
  v.show_unit_info(v.find_unit(11), 80);
  struct Row {
    int command;
    std::function<Hwnd()> window;
    const char* picture;
  };
  const Row rows[] = {
      {2902, [] { return unit_type_info_window(); }, "viewer_unit_type_info.png"},
      {197, [&v] { return fill_teams_and_scores(v, false); }, "viewer_scores.png"},
      {2436, [] { return show_game_summary(); }, "viewer_summary.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    v.on_command(g_main_window, static_cast<WParam>(row.command), 0);
    pump_pending();
    Hwnd w = row.window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(is_visible(w));
    EXPECT_TRUE(save_window_png(w, screenshot(row.picture)));
  }
  EXPECT_EQ(unit_type_info_current(), BasicId("IN"));
}

}  // namespace

namespace {

using namespace vtest;

TEST_F(ViewerReports, TheOthersTabShowsTheDrainHeadroomWithTheSupplyBonus) {
  TestViewer& v = viewer_with_units();
  v.create_info_windows();
  v.show_unit_info(nullptr, 40);
  EXPECT_EQ(v.info_text(1430), std::to_string(v.m_drain.drain_headroom()));
  // The headroom, the bonus with its sign, and their sum.
  for (int32_t bonus : {5, -3, 0}) {
    v.dispatch_event(ValueEvent(EVENT_SUPPLY_BONUS, 0, bonus));
    const int32_t h = v.m_drain.drain_headroom();
    const std::string expected = bonus == 0 ? std::to_string(h)
                                 : std::to_string(h) + (bonus > 0 ? " + " : " - ") + std::to_string(bonus < 0 ? -bonus : bonus) +
                                       " = " + std::to_string(h + bonus);
    EXPECT_EQ(v.info_text(1430), expected) << bonus;
  }
  const int32_t headroom = v.m_drain.drain_headroom();
  // Another player's bonus leaves the displayed player's figure alone.
  v.dispatch_event(ValueEvent(EVENT_SUPPLY_BONUS, 1, 9));
  EXPECT_EQ(v.info_text(1430), std::to_string(headroom));
}

}  // namespace
