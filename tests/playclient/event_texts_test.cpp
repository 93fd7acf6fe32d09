// What the play client makes of single events on a small hand-made model: a
// score told with its total and sound, the turn's start in the status log, a
// sighting beside the shown transport, and a city that arrives while the
// placement dialog waits for a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "shell/sound.h"
#include "shell/status_log.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/map_screen.h"

namespace {

using namespace pctest;

// The message carries only the pointer and is handled after this returns, so the event must be
// made with new and the test must pump messages before it looks for a result.
void post_event(GameEvent* event) {
  plat::post_message(g_main_window, UM_GAME_EVENT, 0, reinterpret_cast<plat::LParam>(event));
}

std::string status_line(TestClient& c) {
  return plat::window_text(plat::dialog_item(c.status_bar(), IDC_STATUS_TEXT));
}

// Answers the production question without the dialog, counting the questions.
class CountingPanels : public InfoPanels {
 public:
  // Gives "IN" as the product and reports that a choice was made, so the caller goes on as if a
  // player had picked it.
  bool choose_production(GamePlayClient&, const GameUnit&, BasicId& product) override {
    ++asked;
    product = BasicId("IN");
    return true;
  }
  int asked = 0;
};

TEST_F(ClientFixture, AScoreIsToldWithItsTotalAndSoundAndATurnsStartGoesToTheStatusLog) {
  TestClient& c = make_client();
  show_client_map(c);
  // Sound 22 must be unregistered at the start, or finding it registered after the event would
  // prove nothing.
  reset_sound_state_for_tests();
  ASSERT_FALSE(is_sound_registered(22));
  // The event carries the totals of both seats, and its last value picks the one told about: 0
  // gives "Player 1" with 12 points, and 1 in the next event gives "Player 2" with 9.
  post_event(new ScoreEvent(0, {{0, 12}, {1, 3}}, 0));
  ASSERT_TRUE(pump_until([&] { return c.m_scores[0] == 12; }));
  EXPECT_EQ(status_line(c), "Player 1 scored! Now has 12 points!");
  EXPECT_TRUE(is_sound_registered(22)) << "the score sound was never asked for";
  post_event(new ScoreEvent(0, {{0, 12}, {1, 9}}, 1));
  ASSERT_TRUE(pump_until([&] { return status_line(c) == "Player 2 scored! Now has 9 points!"; }));

  post_event(new TurnEvent(EVENT_TURN_BEGINS, 0, 3, 0, {}, {}));
  ASSERT_TRUE(pump_until([&] { return c.m_turn == 3; }));
  plat::Hwnd list = plat::dialog_item(c.status_log(), IDC_STATUS_LOG_LIST);
  std::vector<std::string> lines;
  // The whole list is collected and searched, so the check does not depend on where the lines
  // stand or what else was logged.
  for (int i = 0; i < plat::list_box_count(list); ++i) lines.push_back(plat::list_box_text(list, i));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "--------  Turn 3 Starts --------"), lines.end());
  // The score texts, shown with a pause, are logged too.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Player 1 scored! Now has 12 points!"), lines.end());
}

TEST_F(ClientFixture, ASightingBesideTheShownTransportPutsItsCargoWithOrdersFirstInTheQueue) {
  for (const bool ignore_next_to_enemy : {false, true}) {
    SCOPED_TRACE(ignore_next_to_enemy);
    TestClient& c = make_client();
    c.m_active_player = 0;
    // Rule 14 turns the interruption off: with it set, the same sighting must neither alert the
    // unit nor bring it to the front of the queue.
    c.queue_rules().set(14, ignore_next_to_enemy);
    GameUnit* ship = add_unit("TR", MapLoc(3, 3), 3);
    GameUnit* sentried = add_unit("IN", MapLoc(3, 3), 1, one_order(ORDER_SENTRY));
    GameUnit* idle = add_unit("IN", MapLoc(3, 3), 1);
    // The link between ship and cargo is kept on both sides, as ids in m_cargo and as m_host_id in
    // each unit, so a hand-made model has to set both.
    ship->m_cargo = {sentried->m_unit_id, idle->m_unit_id};
    sentried->m_host_id = idle->m_host_id = ship->m_unit_id;
    GameUnit* elsewhere = add_unit("IN", MapLoc(8, 8), 1);
    c.set_current_unit(ship);
    // Another unit is already waiting, so finding the sentried unit at the front shows that it was
    // put ahead and not merely added.
    c.requeue_unit(elsewhere, false);
    // The sighted unit has id 900 and stands at (4, 3), one square east of the ship at (3, 3).
    GameUnit seen(0, BasicId("IN"), LEVEL_GROUND, 1, MapLoc(4, 3), 900, 2, "Raider", false, nullptr, 100, 0, false,
                  false, false);
    c.dispatch_event(std::make_unique<SightingEvent>(0, seen));
    ASSERT_NE(c.m_sightings.count(900), 0u);
    EXPECT_EQ(!c.unit_queue().empty() && c.unit_queue().front() == sentried, !ignore_next_to_enemy);
    EXPECT_EQ(sentried->m_alerted, !ignore_next_to_enemy);
    EXPECT_FALSE(c.is_unit_queued(idle));  // no orders: nothing to interrupt
  }
}

TEST_F(ClientFixture, ACityArrivingWhileThePlacementDialogWaitsIsAskedAboutOnlyWithoutIt) {
  for (const bool placing : {true, false}) {
    SCOPED_TRACE(placing);
    TestClient& c = make_client();
    auto panels = std::make_unique<CountingPanels>();
    // The client takes over the panels, so a plain pointer is kept to read the count later.
    CountingPanels* counting = panels.get();
    c.set_panels(std::move(panels));
    show_client_map(c);
    if (placing) c.open_placement_dialog({BasicId("CI")}, true);
    auto city = std::make_unique<GameUnit>(700, BasicId("CI"), LEVEL_GROUND, 0, 10, false, false, 0, 0, NO_UNIT_ID,
                                           std::vector<int32_t>{}, MapLoc(5, 5), false, false, 100, 0, "Ashford",
                                           0, 0, 3, false, false);
    // The same city arrives in both passes and joins the model each time; only the production
    // question differs, with none while the placement dialog is open and one without it.
    c.dispatch_event(std::make_unique<NewUnitEvent>(0, std::move(city), NEW_UNIT_PLACED, -1, -1));
    ASSERT_NE(c.find_unit(700), nullptr);
    EXPECT_EQ(counting->asked, placing ? 0 : 1);
  }
}

TEST_F(ClientFixture, RangeWarningFromTheMenuDecidesWhetherAStrandingMoveIsAskedAbout) {
  TestClient& c = make_client();
  c.m_active_player = 0;
  GameUnit* fighter = add_unit("IN", MapLoc(2, 2), 3);
  c.set_current_unit(fighter);
  g_answer = 62;  // the move would leave the unit without the range to come home
  c.box_answer = plat::IDYES;
  // The warning has to be on at the start, because the menu item switches it over and the second
  // half of the test expects it off.
  ASSERT_TRUE(c.stop_on_range());
  c.drag_route(fighter, {MapLoc(2, 2), MapLoc(3, 2), MapLoc(4, 2)}, false);
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(c.boxes[0].caption, "Beware...");
  // One click must change three things together: the client's own setting, the stored property and
  // the menu's check mark.
  plat::trigger_menu_item(c.menu(), 2231);
  plat::pump_pending();
  EXPECT_FALSE(c.stop_on_range());
  EXPECT_FALSE(get_bool_property(PROP_STOP_FUEL));
  EXPECT_EQ(plat::menu_item_state(c.menu(), 2231) & plat::MF_CHECKED, 0);
  // The same route is dragged again. The boxes are never cleared in between, so a count still at 1
  // means that no second question was asked.
  c.drag_route(fighter, {MapLoc(2, 2), MapLoc(3, 2), MapLoc(4, 2)}, false);
  EXPECT_EQ(c.boxes.size(), 1u) << "asked although Range Warning is off";
}

}  // namespace
