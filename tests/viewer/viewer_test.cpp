// The viewer on hand-made events: pacing of the pipeline, the routing of events
// to the per-player models and the shown one, running blind, the world view,
// the end of the game, the weather page and the report texts.
#include <thread>

#include "Source/map_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "Source/weather_odds_row.h"
#include "platform/core/profile.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "settings/property_ids.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/unit_texts.h"
#include "platform/gui/dialog.h"
#include "shell/dialog_toolkit.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/mark_pixels.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace vtest;

// The tick's value doubles as its serial number in the batch: clock_value() gives back the value
// of the last tick played, so a test can tell how far the play has got. Player -1 addresses the
// event to nobody.
std::unique_ptr<ValueEvent> clock_tick(int32_t player, int32_t value) {
  return std::make_unique<ValueEvent>(EVENT_CLOCK_TICK, player, value);
}

// The state of an id the menu lacks is negative, so zero (present, no flags set) still counts as
// present.
bool has_item(plat::Hmenu menu, unsigned id) { return plat::menu_item_state(menu, id, plat::MF_BYCOMMAND) >= 0; }
// Ask this about an item the menu holds. For an absent one the state is a negative result, not a
// set of flags.
bool greyed(plat::Hmenu menu, unsigned id) {
  return (plat::menu_item_state(menu, id, plat::MF_BYCOMMAND) & plat::MF_GRAYED) != 0;
}

class ViewerTest : public ViewerFixture {};

// Follows events through the stages of the pipeline: the callback fills the incoming queue,
// transfer_events moves a group of them to the front queue, and play_events plays from there. The
// test calls the last two by hand, so each count belongs to one known step.
TEST_F(ViewerTest, ABatchCrossesInBoundedGroupsAndPlaysAtMostOneTickAtATime) {
  TestViewer& v = make_viewer();
  // The batch arrives on another thread, as from a computer player's command;
  // events for nobody ride along and are dropped on the way.
  EventQueue batch;
  for (int i = 0; i < 45; ++i) batch.push(clock_tick(0, i + 1));
  // Placed behind the 45 ticks for player 0, so dropping these two cannot disturb the counts after
  // the first two transfers.
  batch.m_events.push_back(clock_tick(-1, 99));
  batch.m_events.push_back(clock_tick(-1, 98));
  std::thread engine([&] { viewer_event_callback(batch); });
  // The batch is captured by reference and the counts are read on this thread, so the callback
  // must have finished before the test goes on.
  engine.join();
  // All 45 + 2 events are still here: the ones for nobody are sorted out during the transfer, not
  // on arrival.
  EXPECT_EQ(v.incoming_count(), 47u);

  std::vector<std::size_t> front;
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(v.transfer_events());
    front.push_back(v.front_count());
  }
  // Each transfer moves at most twenty: 0 + 20, 20 + 20, then just the five ticks that remain for
  // player 0.
  EXPECT_EQ(front, (std::vector<std::size_t>{20, 40, 45}));
  ASSERT_TRUE(v.transfer_events());
  EXPECT_EQ(v.front_count(), 45u);  // the two for nobody went nowhere
  EXPECT_EQ(v.incoming_count(), 0u);

  // While an animation or box holds the gate nothing plays.
  v.enter_busy();
  v.play_events();
  EXPECT_EQ(v.played, 0);
  v.leave_busy();

  v.play_events();
  // One call plays 40 of the 45 waiting events and leaves 5 for the next. The ticks carry 1 to 45
  // in order, so a clock value of 40 also shows that none was skipped or played out of turn.
  EXPECT_EQ(v.played, 40);
  EXPECT_EQ(v.front_count(), 5u);
  EXPECT_EQ(v.clock_value(), 40);
  v.play_events();
  EXPECT_EQ(v.played, 45);
  // The number in brackets is the value of the last tick played.
  EXPECT_EQ(v.turn_pane_text(), "0 (45)");
}

// The viewer holds one model per player, reached through player_view(n), and is itself the model
// being shown. An event goes to the model of the player it is addressed to, and to the shown model
// just when that player is the one displayed.
TEST_F(ViewerTest, TheFirstSnapshotDefinesTheViewAndEveryPlayersEventsReachOnlyTheirModel) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 3, list_of(unit(10, "IN", MapLoc(2, 2), 0))));
  v.dispatch_event(*snapshot(1, 3, list_of(unit(20, "IN", MapLoc(8, 7), 1))));
  // The second snapshot does not take the view over: player 0 came first and stays displayed, so
  // unit 20 is missing from the shown model.
  EXPECT_EQ(v.m_player_position, 0);
  EXPECT_FALSE(v.await_snapshot());
  ASSERT_NE(v.find_unit(10), nullptr);
  EXPECT_EQ(v.find_unit(20), nullptr);
  EXPECT_EQ(v.mark_at(MapLoc(2, 2)), MARK_UNIT);

  // Player 2 sights player 1's unit: only player 2's model learns it.
  v.dispatch_event(SightingEvent(1, *unit(10, "IN", MapLoc(2, 2), 0, true)));
  // The sighting is looked for in three places: the shown model, the model of the player
  // addressed, and the other player's model. A routing mistake in either direction shows up here.
  EXPECT_EQ(v.m_sightings.size(), 0u);
  EXPECT_EQ(v.player_view(1).m_sightings.count(10), 1u);
  EXPECT_EQ(v.player_view(0).m_sightings.size(), 0u);

  // Switching to player 2 shows what player 2 knows.
  v.set_player_view(1);
  EXPECT_EQ(v.m_player_position, 1);
  // Unit 10 was an own unit in the former view and is a sighting in this one. The shown model must
  // be replaced as a whole, for a leftover from player 0 would make the count in m_units 1.
  EXPECT_EQ(v.m_sightings.count(10), 1u);
  EXPECT_EQ(v.m_units.count(20), 1u);
  EXPECT_EQ(v.m_units.count(10), 0u);
  EXPECT_EQ(v.mark_at(MapLoc(8, 7)), MARK_UNIT);
  // The sighted unit gets the same mark as an own unit, though it now comes from m_sightings.
  EXPECT_EQ(v.mark_at(MapLoc(2, 2)), MARK_UNIT);
  EXPECT_EQ(v.cursor_square(), MapLoc(8, 7));  // the first unit's square
}

// While blind, the player models keep taking events but the shown model and its marks stand still.
// The turn chosen as the goal ends the blind run, and the shown model then catches up in one go.
TEST_F(ViewerTest, RunningBlindLeavesTheMapAloneUntilTheTurnStartsThenRebuildsIt) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 8));
  v.dispatch_event(*snapshot(1, 8));
  // Blind until turn 10, so the start of turn 9 below must not end it and the start of turn 10
  // must.
  v.set_run_blind(true, 10);
  EXPECT_FALSE(v.is_visible_now());

  v.dispatch_event(NewUnitEvent(0, unit(30, "IN", MapLoc(4, 4), 0), NEW_UNIT_PRODUCED, -1, 0));
  v.dispatch_event(*turn_begins(0, 9));
  EXPECT_EQ(v.find_unit(30), nullptr);
  EXPECT_EQ(v.mark_at(MapLoc(4, 4)), 0);
  // The player's own model has the unit already. Without that, the rebuild at turn 10 would have
  // nothing to show at (4, 4).
  EXPECT_NE(v.player_view(0).find_unit(30), nullptr);
  EXPECT_TRUE(v.run_blind());

  v.dispatch_event(*turn_begins(0, 10));
  EXPECT_FALSE(v.run_blind());
  EXPECT_TRUE(v.is_visible_now());
  ASSERT_NE(v.find_unit(30), nullptr);
  EXPECT_EQ(v.mark_at(MapLoc(4, 4)), MARK_UNIT);
  EXPECT_EQ(v.m_turn, 10);
}

// Sets up two players who know different things about the same map: both see neutral unit 50,
// player 1 also sees player 0's unit 10, and each has explored a square the other has not. The
// merged view must then show each unit once and the best known terrain.
TEST_F(ViewerTest, TheWorldViewMergesUnitsOnceTerrainByExplorationAndSquareFlags) {
  TestViewer& v = make_viewer();
  const uint16_t land = land_terrain();
  const uint16_t unknown = unexplored_terrain();
  // If the two terrain values were equal, the terrain checks below would pass without any merging.
  ASSERT_NE(land, unknown);
  UnitList first_units = list_of(unit(10, "IN", MapLoc(2, 2), 0));
  UnitList first_seen = list_of(unit(50, "IN", MapLoc(5, 5), -1, true));
  auto first = snapshot(0, 4, std::move(first_units), std::move(first_seen));
  first->m_terrain[1][1] = unknown;
  UnitList second_units = list_of(unit(20, "IN", MapLoc(8, 7), 1));
  UnitList second_seen = list_of(unit(50, "IN", MapLoc(5, 5), -1, true));
  second_seen.push_back(unit(10, "IN", MapLoc(2, 2), 0, true));  // an enemy sighting of player 1's unit
  auto second = snapshot(1, 4, std::move(second_units), std::move(second_seen));
  second->m_terrain[3][3] = unknown;
  // Road and mine are given to the second player alone, so they can reach the world view just by
  // way of the merge.
  second->m_road_squares.push_back(MapLoc(3, 6));
  second->m_mine_squares.push_back(MapLoc(4, 6));
  v.dispatch_event(*first);
  v.dispatch_event(*second);
  // Set in the models after the snapshots went in, so that square (1, 1) is known to player 1
  // alone. Square (3, 3) is the opposite case, unknown in player 1's snapshot.
  v.player_view(0).m_terrain[1][1] = unknown;
  v.player_view(1).m_terrain[1][1] = land;
  v.player_view(0).set_resource(MapLoc(6, 1), 7);

  v.set_world_view();
  EXPECT_TRUE(v.use_world_view());
  EXPECT_EQ(v.m_player_position, 0);  // the displayed player stays
  // Units 10 and 20, the own units of both players.
  EXPECT_EQ(v.m_units.size(), 2u);
  // Three sightings come in: unit 50 twice and unit 10 once. The two copies of 50 fall together,
  // and 10 is left out because its owner already supplies it as a unit.
  ASSERT_EQ(v.m_sightings.size(), 1u);  // the neutral unit once, no enemy copy
  EXPECT_EQ(v.m_sightings.begin()->second->m_owner, -1);
  EXPECT_EQ(v.find_unit_at(MapLoc(2, 2), LEVEL_GROUND)->m_owner, 0);
  // The first player lays the terrain; later ones add what they explored.
  EXPECT_EQ(v.m_terrain[1][1], land);
  // Here player 1's unknown must not overwrite the land that player 0 laid down first.
  EXPECT_EQ(v.m_terrain[3][3], land);
  // Masked, so that other marks on the road square do not matter. The squares after it are
  // compared whole and must carry nothing else.
  EXPECT_EQ(v.mark_at(MapLoc(3, 6)) & MARK_ROAD, MARK_ROAD);
  EXPECT_EQ(v.mark_at(MapLoc(4, 6)), MARK_MINE);
  EXPECT_EQ(v.mark_at(MapLoc(6, 1)), MARK_RESOURCE);
  EXPECT_EQ(v.mark_at(MapLoc(5, 5)), MARK_UNIT);

  // A later sighting of another player's unit is not added to the world view.
  v.dispatch_event(SightingEvent(0, *unit(20, "IN", MapLoc(8, 7), 1, true)));
  // Unit 20 is already present through its owner, so the count stays at the one neutral sighting.
  EXPECT_EQ(v.m_sightings.size(), 1u);
}

// The menu serves as the witness for the mode: item 224 belongs to the menu of the running game,
// Start Over to the replay menu. In a ValueEvent about a result, the second argument is the player
// told and the third the player it is about.
TEST_F(ViewerTest, AVictoryPutsTheViewerIntoTheReplayMenuPausedAndStartOverNeedsARecord) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5));
  EXPECT_TRUE(has_item(v.menu(), 224));
  EXPECT_FALSE(has_item(v.menu(), CMD_VIEWER_START_OVER));
  EXPECT_TRUE(v.playing());

  v.dispatch_event(ValueEvent(EVENT_PLAYER_WON, 0, 1));
  EXPECT_TRUE(v.replay_mode());
  EXPECT_FALSE(v.playing());
  EXPECT_TRUE(has_item(v.menu(), CMD_VIEWER_START_OVER));
  EXPECT_FALSE(has_item(v.menu(), 224));
  EXPECT_FALSE(has_item(v.menu(), 2301));
  // Replay mode begins paused, so there is nothing left to pause, while Start Over is on offer at
  // once.
  EXPECT_TRUE(greyed(v.menu(), CMD_VIEWER_PAUSE));
  EXPECT_FALSE(greyed(v.menu(), CMD_VIEWER_START_OVER));
  // A second victory only announces.
  v.dispatch_event(ValueEvent(EVENT_PLAYER_WON, 1, 1));
  v.dispatch_event(ValueEvent(EVENT_PLAYER_WON, 0, 0));
  // Three victory events name two winners. The repeated news about player 1 adds no announcement,
  // the first news about player 0 does.
  EXPECT_EQ(v.announcements().size(), 2u);
  EXPECT_TRUE(v.replay_mode());

  // Without a recording (here: without a game) there is nothing to replay.
  v.on_command(g_main_window, CMD_VIEWER_START_OVER, 0);
  ASSERT_EQ(v.boxes.size(), 1u);
  EXPECT_EQ(v.boxes[0],
            "The Game cannot be replayed. \r\nEither a final save has not been made, \r\nor the game was originally set "
            "up not to record.|");
  EXPECT_EQ(g_status_history.back(), "Game cannot be replayed!");
  // The refusal leaves the viewer as it was: nothing is queued and play does not start.
  EXPECT_EQ(v.front_count(), 0u);
  EXPECT_FALSE(v.playing());
}

// Drives the same two commands through the key bindings that the menu offers, and checks the
// greying of the items along with the play state, since a key must not do what its greyed item
// could not.
TEST_F(ViewerTest, PauseAndResumeFollowTheMenuAndTheHotKeysOnlyReachEnabledItems) {
  TestViewer& v = make_viewer();
  // Bindings of their own, ahead of those the key file gave.
  const std::size_t from_file = v.bindings().size();
  v.add_hot_key("GLC_PAUSE", "F20", nullptr);
  v.add_hot_key("GLC_RESUME", "F21", "Shift");
  v.add_hot_key("NOT_A_KEY", "F10", nullptr);
  v.add_hot_key("X", "F10", nullptr);
  v.add_hot_key("SCR_CENTER", "NO_SUCH_KEY", nullptr);
  // Five bindings are offered and two accepted. A command name or a key name that is not
  // recognised is dropped without adding an entry.
  ASSERT_EQ(v.bindings().size(), from_file + 2);
  // New bindings are appended, so the two accepted ones sit right behind those counted in
  // from_file.
  const KeyBinding pause_key = v.bindings()[from_file];
  const KeyBinding resume_key = v.bindings()[from_file + 1];
  EXPECT_EQ(pause_key.command, CMD_VIEWER_PAUSE);
  EXPECT_EQ(resume_key.modifiers, KEY_MOD_SHIFT);
  // The first binding of the list decides; the tests' keys are their own.
  auto press = [&](const KeyBinding& key) {
    // If another command holds the same key and modifiers, the press would run that command
    // instead. Returning false makes the caller's EXPECT_TRUE fail rather than let the test judge
    // the wrong command.
    for (const KeyBinding& b : v.bindings())
      if (b.virtual_key == key.virtual_key && b.modifiers == key.modifiers && b.command != key.command) return false;
    // handle_key takes the modifiers from the viewer's state, not from its arguments, so they have
    // to be set before the call.
    v.set_modifiers_for_test(key.modifiers);
    return v.handle_key(static_cast<unsigned>(key.virtual_key), 0);
  };
  const KeyBinding& p = pause_key;
  const KeyBinding& r = resume_key;

  EXPECT_TRUE(press(p));
  EXPECT_FALSE(v.playing());
  EXPECT_EQ(g_status_history.back(), "Game Paused...");
  EXPECT_TRUE(greyed(v.menu(), CMD_VIEWER_PAUSE));
  // Item 160 goes the opposite way to Pause: enabled while the game is paused, greyed while it
  // plays.
  EXPECT_FALSE(greyed(v.menu(), 160));
  // Held down, a key repeats nothing until it is released.
  EXPECT_TRUE(press(r));
  // The latch is not kept per key: the earlier press of the pause key also holds back the resume
  // key. The press is still reported as handled, which is why the return value alone would not
  // show this.
  EXPECT_FALSE(v.playing());
  v.clear_key_latch();
  EXPECT_TRUE(press(r));
  EXPECT_TRUE(v.playing());
  EXPECT_EQ(g_status_history.back(), "Starting Both Queues (Not Blind)...");
  EXPECT_TRUE(greyed(v.menu(), 160));
  // While playing, Resume Game is greyed: the key is taken and gives nothing.
  v.clear_key_latch();
  EXPECT_TRUE(greyed(v.menu(), CMD_VIEWER_RESUME));
  EXPECT_TRUE(press(r));
  EXPECT_TRUE(v.playing());
}

// Pausing records the displayed player as the home perspective. A resume goes back to it, unless
// keep_perspective is set.
TEST_F(ViewerTest, ResumingReturnsToThePerspectiveOfThePauseUnlessTheViewIsKept) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5));
  v.dispatch_event(*snapshot(1, 5));
  for (bool keep : {false, true}) {
    v.set_player_view(0);
    v.on_command(g_main_window, CMD_VIEWER_PAUSE, 0);
    EXPECT_EQ(v.home_perspective(), 0);
    v.set_keep_perspective(keep);
    v.set_player_view(1);
    // The view was moved to player 1 during the pause. Without keep it returns to 0, with keep it
    // stays at 1.
    v.on_command(g_main_window, CMD_VIEWER_RESUME, 0);
    EXPECT_EQ(v.m_player_position, keep ? 1 : 0) << keep;
  }
}

// Takes the page through three sources in turn: no weather record at all, a front on the cursor's
// square, and global weather. Each stage adds to the same model, so the later ones also show which
// source wins.
TEST_F(ViewerTest, TheWeatherPageReadsTheCursorSquaresFrontOrTheGlobalForecast) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 7));
  v.set_cursor_square(MapLoc(3, 3));
  WeatherPage page = v.weather_page();
  EXPECT_TRUE(page.enabled);
  // With no record for the square the page does not go blank but falls back to the clear weather
  // texts.
  EXPECT_EQ(page.current, "Clear Skies");
  EXPECT_EQ(page.forecast, "Perfect Weather");
  EXPECT_EQ(page.lines, (std::vector<std::string>{"Continued Clear"}));

  WeatherRecord front;
  front.m_loc = MapLoc(3, 3);
  front.m_heading = 2;
  front.m_current = WEATHER_CLOUDS;
  front.m_forecast = WEATHER_RAIN;
  // Fronts are filed under the key of their square, so a front is found just when the cursor
  // stands on that square.
  v.m_weather[front.m_loc.key()] = front;
  WeatherOddsRow row;
  // The row's kind has to match the forecast of the front, rain here. Its pairs then supply the
  // lines, each with its percentage in front.
  row.m_kind = WEATHER_RAIN;
  row.m_pairs = {{WEATHER_RAIN, 60}, {WEATHER_CLEAR, 40}};
  v.m_weather_odds.push_back(row);
  page = v.weather_page();
  EXPECT_EQ(page.current, "Cloudy");
  EXPECT_EQ(page.forecast, "Probable Rain");
  // Heading 2 reads as East.
  EXPECT_EQ(page.heading, "Heading East");
  EXPECT_EQ(page.lines, (std::vector<std::string>{"(60 %) Rain", "(40 %) Clear"}));

  v.m_global_weather = true;
  WeatherRecord global;
  global.m_current = WEATHER_FOG;
  // The global record is filed under NOLOC instead of a square. The front at (3, 3) is still in
  // the map under the cursor, but gives way while m_global_weather is set.
  v.m_weather[NOLOC] = global;
  v.m_weather_forecast = {WEATHER_HEAVY_STORMS, WEATHER_CLEAR};
  page = v.weather_page();
  EXPECT_EQ(page.current, "Foggy");
  EXPECT_EQ(page.heading, "Global Weather Effects");
  // The forecast list starts with the turn after the current one: in turn 7 its first entry is for
  // turn 8, its second for turn 9.
  EXPECT_EQ(page.lines, (std::vector<std::string>{"Turn 8 : Heavy Storms", "Turn 9 : Clear"}));

  v.set_cursor_square(MapLoc(40, 3));
  // Global weather does not depend on a square, yet the page is still switched off according to
  // where the cursor stands.
  EXPECT_FALSE(v.weather_page().enabled);
}

// Covers the texts and lookups behind the reports. The lists are chosen by a kind number: 0 gives
// the shown player's units, 2 and 3 draw on the sightings.
TEST_F(ViewerTest, ReportsListByKindAndNameOwnersAndCargo) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "CI", MapLoc(2, 2), 0));
  units.push_back(unit(11, "IN", MapLoc(2, 2), 0));
  units.push_back(unit(12, "IN", MapLoc(2, 2), 0));
  units.push_back(unit(13, "CI", MapLoc(2, 2), 0));
  units[0]->m_cargo = {11, 99, 12, 13};  // 99 is not known
  UnitList seen = list_of(unit(40, "IN", MapLoc(6, 6), 1, true));
  seen.push_back(unit(41, "IN", MapLoc(7, 6), -1, true));
  auto s = snapshot(0, 3, std::move(units), std::move(seen), 3);
  s->m_players[2].m_seat_type = SEAT_CLOSED;
  v.dispatch_event(*s);

  const std::string abbreviation_in = m_units.find_type(BasicId("IN"))->abbreviation;
  const std::string abbreviation_ci = m_units.find_type(BasicId("CI"))->abbreviation;
  // The cargo is counted by type, not listed one by one: 11 and 12 make two IN, 13 makes one CI,
  // and the unknown 99 is passed over instead of spoiling the text.
  EXPECT_EQ(v.cargo_text(*v.find_unit(10)), " 2 " + abbreviation_in + " 1 " + abbreviation_ci);
  // Owner -1 has a name of its own and a closed seat reads as unclaimed. Other players are
  // numbered from one, so player 1 is Seat 2.
  EXPECT_EQ(v.player_name(-1), "Neutral");
  EXPECT_EQ(v.player_name(2), "Unclaimed");
  EXPECT_EQ(v.player_name(1), "Seat 2");
  EXPECT_EQ(v.collect_report_units(0).size(), 4u);
  EXPECT_EQ(v.collect_report_units(2).size(), 2u);
  EXPECT_EQ(v.collect_report_units(3).size(), 2u);
  EXPECT_EQ(v.report_unit(40, 2), v.m_sightings.at(40).get());
  // The lookup stays inside the list of the given kind: a sighting is not found among the own
  // units, nor an own unit among the sightings. A kind without a list, such as 7, gives null.
  EXPECT_EQ(v.report_unit(40, 0), nullptr);
  EXPECT_EQ(v.report_unit(11, 2), nullptr);
  EXPECT_EQ(v.report_unit(11, 7), nullptr);
  // Searching backwards from position 0 can match at the very start alone, so this tests how the
  // text begins and leaves the rest open.
  EXPECT_EQ(v.map_tip_text(MapLoc(9, 9)).rfind("Location: [ 9, 9 ]\r\n-", 0), 0u);
}

// The Running Blind dialog, answered by a timer of a helper window.
std::function<void()> g_answer;
// The command that opens the dialog does not return until the dialog closes, so the test cannot
// act on it in the ordinary way. The timer message arrives through the dialog's own message loop
// and runs the answer from inside it.
plat::LResult answer_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::WM_TIMER) {
    // Too early: the timer is left running and tries again at its next tick.
    if (!open_viewer_dialog() || !plat::is_visible(open_viewer_dialog())) return 0;
    // Stopped before the answer runs, because the answer clicks and pumps messages itself and a
    // further tick could come in the middle of it.
    plat::kill_timer(w, 1);
    if (auto f = g_answer) {
      // Cleared before the call, so that one answer serves one dialog and cannot be run a second
      // time from within itself. The local copy keeps the function alive meanwhile.
      g_answer = nullptr;
      f();
    }
    return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

// The helper window whose timer answers the next Running Blind dialog with f.
class DialogAnswerer {
 public:
  DialogAnswerer() {
    plat::WindowClass wc;
    wc.name = "ViewerDialogAnswer";
    wc.proc = answer_proc;
    plat::register_window_class(wc);
    m_window = plat::create_window("ViewerDialogAnswer", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
  }
  ~DialogAnswerer() { plat::destroy_window(m_window); }
  // The destructor destroys the window, so a copy would destroy the same one twice.
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // Call this before the command that opens the dialog, and once for each dialog. An f that
  // captures locals by reference needs them to outlive the dialog, and f must close it, or the
  // command never returns.
  void answer_with(std::function<void()> f) {
    g_answer = std::move(f);
    plat::set_timer(m_window, 1, 20);
  }

 private:
  plat::Hwnd m_window = nullptr;
};

// The turn field is checked against the current turn when the dialog is accepted. One answer goes
// through a refusal and then a valid entry in the same dialog, so it also shows that a refusal
// loses neither the dialog nor the ticked box.
TEST_F(ViewerTest, TheRunningBlindDialogProposesTheNextTurnAndRefusesOneNotAhead) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 7));
  DialogAnswerer helper;
  std::string proposed;
  // Blind-to 3 in turn 7 proposes 8; entering 7 is refused and the dialog stays.
  v.set_run_blind(false, 3);
  helper.answer_with([&] {
    plat::Hwnd d = open_viewer_dialog();
    // Just read here and compared after the command has returned, when the dialog is gone.
    proposed = plat::dialog_item_text(d, 1939);
    EXPECT_TRUE(plat::save_window_png(d, screenshot("viewer_running_blind_239.png")));
    plat::set_dialog_item_text(d, 1939, "7");
    plat::simulate_click(plat::dialog_item(d, 2296));
    EXPECT_EQ(plat::dialog_button_checked(d, 2296), 1);
    plat::simulate_click(plat::dialog_item(d, 2293));
    // Still the same window, so the dialog was neither closed nor opened anew by the refusal.
    EXPECT_EQ(open_viewer_dialog(), d);
    plat::set_dialog_item_text(d, 1939, "12");
    plat::set_dialog_item_text(d, 1941, "25");
    // Accepted this time, as 12 is ahead of turn 7. This closes the dialog and lets on_command
    // return.
    plat::simulate_click(plat::dialog_item(d, 2293));
  });
  v.on_command(g_main_window, CMD_VIEWER_RUN_BLIND, 0);
  EXPECT_EQ(proposed, "8");
  ASSERT_FALSE(v.boxes.empty());
  // Each entry in boxes holds a message and its title, joined by a bar.
  EXPECT_EQ(v.boxes[0], "Value must be greater than 7|Invalid Value");
  EXPECT_TRUE(v.run_blind());
  EXPECT_EQ(v.blind_to_turn(), 12);
  EXPECT_EQ(v.events_per_tick(), 25);
  EXPECT_EQ(g_status_history.back(), "Have chosen to run blind to turn 12");

  // Blind-to 12 is proposed again; Cancel after flipping the box changes nothing.
  helper.answer_with([&] {
    plat::Hwnd d = open_viewer_dialog();
    proposed = plat::dialog_item_text(d, 1939);
    plat::simulate_click(plat::dialog_item(d, 2296));
    plat::simulate_click(plat::dialog_item(d, 2294));
  });
  v.on_command(g_main_window, CMD_VIEWER_RUN_BLIND, 0);
  // 12 is still ahead of turn 7 and is proposed unchanged, whereas the stale 3 had been replaced
  // by 7 + 1.
  EXPECT_EQ(proposed, "12");
  // The click on the box had turned blind running off in the dialog, and Cancel threw that away.
  EXPECT_TRUE(v.run_blind());
}

// Each case spoils one field and presses OK twice. The first press is refused and puts the old
// value back in the field, so the second one succeeds and closes the dialog with the tuning
// unchanged.
TEST_F(ViewerTest, TheRunningBlindDialogRefusesATuningBelowOneAndKeepsTheOldValue) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 7));
  DialogAnswerer helper;
  struct Case {
    int field;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {1940, "0", "Queue Time (ms) must be at least 1|Invalid Value"},
      {1941, "0", "# Events Processed must be at least 1|Invalid Value"},
      {1941, "", "# Events Processed must be at least 1|Invalid Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " '" + c.typed + "'");
    // Sets the same starting values for each case: 40 for the interval in field 1940 and 6 for the
    // events in field 1941.
    v.set_play_tuning(40, 6);
    v.boxes.clear();
    std::string kept;
    bool stayed = false;
    helper.answer_with([&] {
      plat::Hwnd d = open_viewer_dialog();
      plat::Hwnd edit = plat::dialog_item(d, c.field);
      plat::simulate_click(edit);
      // Emptied from the end with three Backspaces, which is enough for "40" and for "6". The keys
      // go through the edit control as a user's would.
      plat::simulate_key(edit, plat::VK_END);
      for (int i = 0; i < 3; ++i) plat::simulate_key(edit, plat::VK_BACK);
      plat::simulate_typing(edit, c.typed);
      plat::pump_pending();
      // Makes sure the field really holds the bad entry, or the refusal below would prove nothing.
      // This matters most for the empty case, which must be refused just like a zero.
      EXPECT_EQ(plat::dialog_item_text(d, c.field), c.typed);
      plat::simulate_click(plat::dialog_item(d, 2293));
      // Noted inside the answer and checked later, because the second press closes the dialog.
      stayed = open_viewer_dialog() == d;
      kept = plat::dialog_item_text(d, c.field);
      if (c.field == 1941) EXPECT_TRUE(plat::save_window_png(d, screenshot("viewer_running_blind_refused.png")));
      plat::simulate_click(plat::dialog_item(d, 2293));
    });
    v.on_command(g_main_window, CMD_VIEWER_RUN_BLIND, 0);
    EXPECT_TRUE(stayed);
    // Exactly one box: the second press met a valid value again and raised no complaint.
    ASSERT_EQ(v.boxes.size(), 1u);
    EXPECT_EQ(v.boxes[0], c.message);
    EXPECT_EQ(kept, c.field == 1940 ? "40" : "6");
    EXPECT_EQ(v.play_interval(), 40);
    EXPECT_EQ(v.events_per_tick(), 6);
  }
}

}  // namespace

namespace {

using namespace plat;

using dialogchecks::plain_proc;

TEST_F(ViewerTest, TheViewersDialogTemplatesLayOutCleanly) {
  create_color_scheme();
  for (int id : {226, 239}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const DialogTemplate* t = find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    // A plain procedure stands in for the viewer's own, so the checks judge the template as it is
    // laid out, without anything a viewer would fill in or move.
    Hwnd d = create_dialog(*t, nullptr, plain_proc, 0);
    ASSERT_NE(d, nullptr);
    show_window(d, SW_SHOW);
    pump_pending();
    // Faults are added as failures one at a time, so a single run reports them all for both
    // dialogs.
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    EXPECT_TRUE(save_window_png(d, screenshot(("dialog_" + std::to_string(id) + ".png").c_str())));
    destroy_window(d);
  }
}

}  // namespace

namespace {

using namespace vtest;

class ViewerInfoWindow : public ViewerFixture {};

// Used to aim clicks at the middle of a tab.
plat::Point centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Tests the two rules behind the window without opening it: which controls a tab shows, depending
// on whether there is a unit and whether it is an own one, and which tab is taken when the wanted
// one is disabled.
TEST_F(ViewerInfoWindow, TabsShowTheirControlsAndForeignUnitsKeepTheirOwnValuesHidden) {
  const std::vector<int> foreign = info_controls_shown(3, true, false);
  const std::vector<int> own = info_controls_shown(3, true, true);
  auto has = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (int id : {1237, 1242, 1245, 1247, 1248, 1249, 1250, 1251}) {
    EXPECT_TRUE(has(own, id)) << id;
    EXPECT_FALSE(has(foreign, id)) << id;
  }
  for (int id : {1231, 1232, 1235, 1236, 1240, 1244, 1246, 2101}) EXPECT_TRUE(has(foreign, id)) << id;
  EXPECT_FALSE(has(info_controls_shown(1, false, false), 1226));  // no bottom buttons on Weather
  // Tab -1 stands for no tab chosen, and just these four controls remain.
  EXPECT_EQ(info_controls_shown(-1, false, false), (std::vector<int>{1226, 1227, 1314, 1239}));
  EXPECT_TRUE(has(info_controls_shown(7, false, false), 1295));  // with no unit every row is allowed
  const bool none[9] = {};
  // The elements not named in the braces are false, so tab 0 alone is enabled here, and tabs 0 and
  // 3 in the next array.
  bool terrain_only[9] = {true};
  bool unit_info[9] = {true, false, false, true};
  // With nothing enabled the answer is -1. With tabs 0 and 3 enabled, a wish for 5 ends at 3 and
  // not at 0, while a wish for 0 is met as it stands.
  EXPECT_EQ(pick_available_tab(5, none), -1);
  EXPECT_EQ(pick_available_tab(5, terrain_only), 0);
  EXPECT_EQ(pick_available_tab(5, unit_info), 3);
  EXPECT_EQ(pick_available_tab(0, unit_info), 0);
}

// Goes through the docked window's life: collapsed to its strip, opened by a click on a tab,
// filled first from a foreign unit and then from an own one, and collapsed again. The width of the
// right band must follow each change, as the map gets the space that is left.
TEST_F(ViewerInfoWindow, TheDockedTwinOpensFromItsStripAndShowsTheSquareAndItsUnit) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "IN", MapLoc(3, 3), 0));
  UnitList seen = list_of(unit(40, "IN", MapLoc(5, 3), 1, true));
  // This turn comes back as the "Turn 4" text of the Seen row below, one turn before the
  // snapshot's turn 5.
  seen.front()->m_seen_turn = 4;
  v.dispatch_event(*snapshot(0, 5, std::move(units), std::move(seen)));
  v.on_screen_switched();
  ASSERT_NE(v.info_docked(), nullptr);
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);
  EXPECT_FALSE(v.info_expanded());

  v.activate_square(MapLoc(5, 3));
  EXPECT_EQ(v.info_tab(), 0);  // a square with no unit picked shows its terrain
  EXPECT_EQ(v.info_text(1233), "Location: [ 5, 3 ]");
  EXPECT_EQ(v.info_text(1236), m_units.find_type(BasicId("IN"))->long_name);
  // A click on the strip opens the docked twin.
  plat::Hwnd tabs = plat::dialog_item(v.info_docked(), 1234);
  plat::simulate_click(tabs, centre(plat::tab_item_rect(tabs, 3)));
  plat::pump_pending();
  EXPECT_TRUE(v.info_expanded());
  EXPECT_EQ(g_map_bands.right_panel_width, 300);
  EXPECT_EQ(v.info_tab(), 3);
  // The foreign unit's value is unknown to the shown player, so a dash takes its place. For the
  // own unit further down it must be something else.
  EXPECT_EQ(v.info_text(1237), "-");
  EXPECT_EQ(v.info_text(1246), "Seen:");
  EXPECT_EQ(v.info_text(1240), "Turn 4");
  EXPECT_EQ(v.info_text(1235), "Seat 2");
  // Focused on, the foreign unit's own-unit values stay hidden.
  v.show_unit_info(v.m_sightings.at(40).get(), 80);
  EXPECT_EQ(v.info_tab(), 3);
  EXPECT_FALSE(plat::is_visible(plat::dialog_item(v.info_docked(), 1237)));
  EXPECT_TRUE(plat::is_visible(plat::dialog_item(v.info_docked(), 1240)));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_info_window_2287_foreign.png")));

  // A disabled tab keeps the current one.
  plat::simulate_click(tabs, centre(plat::tab_item_rect(tabs, 5)));
  plat::pump_pending();
  EXPECT_EQ(v.info_tab(), 3);
  // The tab control has a selection of its own. It must not run ahead to the disabled tab while
  // the viewer stays on 3.
  EXPECT_EQ(plat::tab_cur_sel(tabs), 3);

  v.activate_square(MapLoc(3, 3));
  v.show_unit_info(v.find_unit(10), 80);
  EXPECT_EQ(v.info_text(1236), m_units.find_type(BasicId("IN"))->long_name);
  EXPECT_TRUE(v.info_tab_enabled(7));
  EXPECT_NE(v.info_text(1237), "-");
  EXPECT_TRUE(plat::is_visible(plat::dialog_item(v.info_docked(), 1237)));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_info_window_2287_own.png")));

  // Hide collapses it to the strip again.
  plat::simulate_click(plat::dialog_item(v.info_docked(), 1226));
  plat::pump_pending();
  EXPECT_FALSE(v.info_expanded());
  EXPECT_EQ(g_map_bands.right_panel_width, kInfoCollapsedWidth);
}

}  // namespace

namespace {

using namespace vtest;

class ViewerMapTip : public ViewerFixture {};

// The tip window is made on demand: with tips off a mouse move leaves it null, and the first move
// after they are switched on creates it.
TEST_F(ViewerMapTip, TheTipWindowComesWithTheFirstMoveWhileTipsAreOnAndNamesTheSquare) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5));
  v.on_screen_switched();
  plat::pump_pending();
  MapViewInfo info;
  v.describe_map(info);
  int x = 0, y = 0;
  square_to_client(MapLoc(4, 2), x, y, info);
  // The middle of the square, so that the one-pixel step later stays inside it.
  const plat::Point over{x + info.square_size / 2, y + info.square_size / 2};

  // The switch may start in either state, so it is read from the menu and toggled just when on.
  // The next toggle is then sure to turn it on.
  const bool tips_on = (plat::menu_item_state(v.menu(), 2148) & plat::MF_CHECKED) != 0;
  if (tips_on) v.on_command(g_main_window, 2148, 0);  // tips off
  EXPECT_FALSE(plat::menu_item_state(v.menu(), 2148) & plat::MF_CHECKED);
  plat::simulate_mouse_move(g_main_window, over);
  plat::pump_pending();
  EXPECT_EQ(v.map_tip(), nullptr);

  v.on_command(g_main_window, 2148, 0);  // on
  plat::simulate_mouse_move(g_main_window, {over.x + 1, over.y});
  plat::pump_pending();
  ASSERT_NE(v.map_tip(), nullptr);
  // The window exists at once but the tip itself appears after a delay, hence the wait.
  ASSERT_TRUE(pump_until([&] { return plat::tooltip_shown(v.map_tip()); }, 5000));
  const std::string text = plat::tooltip_shown_text(v.map_tip());
  EXPECT_EQ(text.rfind("Location: [ 4, 2 ]\r\n-", 0), 0u) << text;
  EXPECT_EQ(text.back(), '-');
}

// The comment arrives in a later update about a unit already sighted, and belongs between the
// owner and the Last Seen line. Without a comment these two must follow each other with no empty
// line between them.
TEST_F(ViewerMapTip, AnEnemySightingsTipCarriesTheCommentReportedWithIt) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5, {}, list_of(unit(40, "IN", MapLoc(6, 3), 1, true))));
  v.on_screen_switched();
  // A short delay before showing keeps the test quick, and the long display time keeps the tip
  // from vanishing while its text is being waited for.
  set_int_property(PROP_TT_SHOW_TIME, 30);
  set_int_property(PROP_TT_HIDE_TIME, 100000);
  if (!(plat::menu_item_state(v.menu(), 2148) & plat::MF_CHECKED)) v.on_command(g_main_window, 2148, 0);
  plat::pump_pending();
  MapViewInfo info;
  v.describe_map(info);
  const std::string owner = "(" + v.player_name(1) + ")";
  struct Case {
    const char* comment;
    std::string expected;
  };
  // The case without a comment has to come first, since the second one leaves its comment on the
  // unit.
  const Case cases[] = {{nullptr, owner + "\r\nLast Seen: "},
                        {"Heading north", owner + "\r\nHeading north\r\nLast Seen: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment ? c.comment : "none");
    if (c.comment) {
      UnitUpdateEvent seen(0, 40);
      seen.m_prod_text = c.comment;
      // The field is marked as well as set, so that the update names it as one it carries.
      seen.mark(UPDATE_PROD_TEXT);
      v.dispatch_event(seen);
    }
    // Away from the square and back, so that the tip asks for its text again.
    int x = 0, y = 0;
    square_to_client(MapLoc(1, 1), x, y, info);
    plat::simulate_mouse_move(g_main_window, {x + 3, y + 3});
    ASSERT_TRUE(pump_until([&] { return v.map_tip() && plat::tooltip_shown(v.map_tip()); }, 5000));
    square_to_client(MapLoc(6, 3), x, y, info);
    plat::simulate_mouse_move(g_main_window, {x + info.square_size / 2, y + info.square_size / 2});
    ASSERT_TRUE(pump_until(
        [&] {
          // Being shown is not enough, as the tip may still be up with the text of square (1, 1).
          // The wait ends when the text names the new square.
          return plat::tooltip_shown(v.map_tip()) &&
                 plat::tooltip_shown_text(v.map_tip()).find("[ 6, 3 ]") != std::string::npos;
        },
        5000));
    const std::string text = plat::tooltip_shown_text(v.map_tip());
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

}  // namespace

namespace {

using namespace vtest;

// Two cities, one producing and one without orders, go through five settings of the three toggles.
// The second city shows what becomes of the separators and brackets when the product is missing.
TEST_F(ViewerTest, CityLabelsJoinTheNameTheEfficiencyAndTheProductInOneLine) {
  TestViewer& v = make_viewer();
  auto city = unit(10, "CI", MapLoc(2, 2), 0);
  city->m_name = "A";
  city->m_prod_eff = 80;
  city->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN")));
  // Index into m_orders: the production order just added becomes the current one.
  city->m_cur_order = 0;
  auto idle = unit(11, "CI", MapLoc(6, 2), 1);
  idle->m_name = "B";
  idle->m_prod_eff = 50;
  UnitList units = list_of(std::move(city));
  units.push_back(std::move(idle));
  v.dispatch_event(*snapshot(0, 3, std::move(units)));
  const std::string product = m_units.find_type(BasicId("IN"))->long_name;
  struct Case {
    bool city, efficiency, data;
    std::string busy, idle;
  };
  // With the efficiency on, the product joins it behind a colon, or is left out with its colon if
  // there is none: "A(80% : ...)" beside "B(50%)". With the product asked for alone, a city
  // without one shows "**". Brackets appear just when the name stands in front.
  const Case cases[] = {
      {true, false, false, "A", "B"},
      {true, true, false, "A(80% : " + product + ")", "B(50%)"},
      {false, true, false, "80% : " + product, "50%"},
      {false, false, true, product, "**"},
      {true, false, true, "A(" + product + ")", "B(**)"},
  };
  for (const Case& c : cases) {
    v.set_label_toggles(c.city, c.efficiency, c.data);
    EXPECT_EQ(v.map_label_text(*v.find_unit(10)), c.busy);
    EXPECT_EQ(v.map_label_text(*v.find_unit(11)), c.idle);
  }
  v.set_label_toggles(true, true, false);
  v.on_screen_switched();
  v.rebuild_map();
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_city_labels.png")));
}

}  // namespace

namespace {

using namespace vtest;

// Takes one viewer through the view lock, the two application messages that bring events, and the
// zoom items of the menu.
TEST_F(ViewerTest, LockViewKeepsTheMapStillAndMessagesReachTheViewerAsThePartsSay) {
  TestViewer& v = make_viewer();
  UnitList units = list_of(unit(10, "IN", MapLoc(1, 1), 0));
  auto s = snapshot(0, 3, std::move(units));
  // The map has to be larger than the window for scrolling to be possible at all. The terrain is
  // allocated anew because its size must agree with the new width and height.
  s->m_width = 60;
  s->m_height = 50;
  s->allocate_terrain(60, 50, land_terrain());
  v.dispatch_event(*s);
  v.on_screen_switched();
  plat::pump_pending();
  const int x0 = v.scroll_x(), y0 = v.scroll_y();

  v.on_command(g_main_window, 232, 0);
  EXPECT_TRUE(v.view_locked());
  EXPECT_EQ(g_status_history.back(), "View Locked");
  v.dispatch_event(SightingEvent(0, *unit(40, "IN", MapLoc(55, 45), 1, true)));
  EXPECT_EQ(v.scroll_x(), x0);
  EXPECT_EQ(v.scroll_y(), y0);
  v.on_command(g_main_window, 232, 0);
  v.dispatch_event(SightingEvent(0, *unit(41, "IN", MapLoc(56, 46), 1, true)));
  // A shift along either axis is enough. The unit is another one, near the same far corner, so the
  // lock is the difference between the two sightings.
  EXPECT_TRUE(v.scroll_x() != x0 || v.scroll_y() != y0);

  // A text message that comes as message 1526 is shown; another event that way is not played.
  v.on_app_message(g_main_window, 1526, 0, reinterpret_cast<plat::LParam>(new MessageEvent(0, "(Seat 2): hello")));
  // The event was passed as a raw pointer in the message. The test does not keep or delete it
  // afterwards.
  EXPECT_EQ(g_status_history.back(), "(Seat 2): hello");
  const int before = v.played;
  v.on_app_message(g_main_window, 1526, 0,
                   reinterpret_cast<plat::LParam>(new SightingEvent(0, *unit(42, "IN", MapLoc(3, 3), 1, true))));
  // Neither the model nor the count of played events may change, so the sighting was not played.
  EXPECT_EQ(v.m_sightings.count(42), 0u);
  EXPECT_EQ(v.played, before);
  // A final snapshot handed over by the play client (1829) is played.
  v.on_app_message(g_main_window, 1829, 0, reinterpret_cast<plat::LParam>(snapshot(1, 9).release()));
  // Addressed to player 1, who is not displayed, so the result is read from that player's model.
  EXPECT_EQ(v.player_view(1).m_turn, 9);

  // The zoom level in use chosen again changes nothing but the check mark.
  const int size = v.square_size();
  // The zoom commands are 2560 plus this index.
  const int index = v.zoom_index(size);
  v.on_command(g_main_window, static_cast<plat::WParam>(2560 + index), 0);
  EXPECT_EQ(v.square_size(), size);
  EXPECT_TRUE(plat::menu_item_state(v.menu(), static_cast<unsigned>(2560 + index)) & plat::MF_CHECKED);
  // The next of six levels, starting over at the first after the last, so the command is valid
  // whatever level is in use.
  v.on_command(g_main_window, static_cast<plat::WParam>(2560 + (index + 1) % 6), 0);
  EXPECT_NE(v.square_size(), size);
  EXPECT_FALSE(plat::menu_item_state(v.menu(), static_cast<unsigned>(2560 + index)) & plat::MF_CHECKED);
}

}  // namespace

namespace {

using namespace vtest;

// The cursor picture is made for one square size, so a zoom has to build a new one. Its bitmap
// width is compared with the square size before and after.
TEST_F(ViewerTest, AZoomAndTheDisplaySwitchesDrawTheUnitCursorAgain) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 5, list_of(unit(40, "IN", MapLoc(6, 3), 0))));
  v.on_screen_switched();
  v.show_unit_info(v.find_unit(40), 80);
  plat::pump_pending();
  ASSERT_EQ(v.square_size(), 32);
  ASSERT_EQ(plat::bitmap_size(v.unit_cursor_image()).cx, 32);

  // Zoom Level 5 (8-pixel squares), chosen from the menu.
  plat::post_message(g_main_window, plat::WM_COMMAND, 2564, 0);
  plat::pump_pending();
  ASSERT_EQ(v.square_size(), 8);
  EXPECT_EQ(plat::bitmap_size(v.unit_cursor_image()).cx, 8);
  EXPECT_EQ(v.cursor_square(), MapLoc(6, 3));
  // The stored value is the index of the level and not its size: command 2564 - 2560 = 4.
  EXPECT_EQ(plat::get_profile_int("DISPLAY", "PROP_LAST_ZOOM", -1, settings_file_path()), 4);
  v.redraw_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_zoom_level_5.png")));

  // The display views, the unit marks and the stored colours start the
  // cursor's blink anew from its shown phase.
  ASSERT_EQ(v.display_view(), 145);
  for (int id : {144, 2943, 145, 2130, 2131, 2234, 2823}) {
    // Puts the blink into its hidden phase first. If the cursor is in its shown phase after the
    // command, it was the command that started it anew.
    if (v.cursor_phase()) v.toggle_cursor();
    plat::post_message(g_main_window, plat::WM_COMMAND, static_cast<plat::WParam>(id), 0);
    plat::pump_pending();
    EXPECT_TRUE(v.cursor_phase()) << id;
    EXPECT_EQ(plat::bitmap_size(v.unit_cursor_image()).cx, 8) << id;
  }
}

// Each turn event is sent to the player whose turn it is. The view moves along to that player
// until keep_perspective is set.
TEST_F(ViewerTest, TheViewFollowsThePlayerWhoseTurnBeginsUnlessItIsKept) {
  TestViewer& v = make_viewer();
  v.dispatch_event(*snapshot(0, 4));
  v.dispatch_event(*snapshot(1, 4));
  auto own_turn = [](int32_t player) {
    return TurnEvent(EVENT_CONTINUE_TURN, player, 4, player, std::vector<WeatherRecord>{}, std::vector<int32_t>{});
  };
  v.dispatch_event(own_turn(1));
  EXPECT_EQ(v.m_player_position, 1);
  v.dispatch_event(own_turn(0));
  EXPECT_EQ(v.m_player_position, 0);
  v.set_keep_perspective(true);
  v.dispatch_event(own_turn(1));
  EXPECT_EQ(v.m_player_position, 0);
  // Score news reach the status line even while running blind.
  v.set_run_blind(true, 9);
  v.dispatch_event(ScoreEvent(0, {{0, 12}, {1, 3}}, 0));
  // The text names the scoring player, 0, with that player's total out of the list. The other
  // player's 3 points are not mentioned.
  EXPECT_EQ(g_status_history.back(), "Seat 1 scored! Now has 12 points!");
}

}  // namespace

namespace {

using namespace vtest;

// The viewer draws through the map view the play client uses: a sentried
// unit carries the sentry mark, and the Readiness toggle adds the bar.
TEST_F(ViewerTest, UnitsCarryTheirStatusMarksAndTheReadinessToggleAddsItsBar) {
  // The marks are looked for in the window's pixels, not in the model, so the test covers the
  // whole way from the unit's orders and readiness to the screen.
  TestViewer& v = make_viewer();
  auto guard = unit(10, "IN", MapLoc(3, 3), 0);
  guard->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  guard->m_cur_order = 0;
  // Chosen to match the PROP_ANN_READY5 picture looked for below.
  guard->m_combat_eff = 5;
  v.dispatch_event(*snapshot(0, 3, list_of(std::move(guard))));
  v.on_screen_switched();
  v.rebuild_map();
  plat::pump_pending();
  // The map's description is fetched anew at each call, so the square is found where it is drawn
  // at that moment.
  auto shown = [&](PropertyId picture) {
    MapViewInfo info;
    v.describe_map(info);
    int x = 0, y = 0;
    square_to_client(MapLoc(3, 3), x, y, info);
    return markpixels::mark_on_square(g_main_window, x, y, picture, info.square_size).whole();
  };
  EXPECT_TRUE(shown(PROP_ANN_SENTRY));
  // The toggle's first state is read from the menu instead of assumed. The bar must agree with it
  // before the command and be the opposite after it.
  const bool ready = (plat::menu_item_state(v.menu(), 2131) & plat::MF_CHECKED) != 0;
  EXPECT_EQ(shown(PROP_ANN_READY5), ready);
  v.on_command(g_main_window, 2131, 0);
  plat::pump_pending();
  EXPECT_EQ(shown(PROP_ANN_READY5), !ready);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_status_marks.png")));
}

}  // namespace
