// A computer face-off watched in the viewer: its battles play round by round
// on the map while the playback waits, the losses and new units are told on
// the status line, and detonations explode over their squares.
#include <algorithm>

#include "Source/map_events.h"
#include "platform/gui/gdi.h"
#include "tests/viewer/face_off_fixture.h"

namespace {

using namespace vtest;

bool history_has(const std::string& part) {
  return std::any_of(g_status_history.begin(), g_status_history.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// The colour of a square's centre in the main window.
plat::ColorRef square_centre(GameViewerClient& v, MapLoc square) {
  MapViewInfo info;
  v.describe_map(info);
  int x = 0, y = 0;
  square_to_client(square, x, y, info);
  plat::Hdc dc = plat::get_dc(g_main_window);
  const plat::ColorRef c = plat::get_pixel(dc, x + info.square_size / 2, y + info.square_size / 2);
  plat::release_dc(g_main_window, dc);
  return c;
}

class ViewerBattles : public FaceOffTest {
 protected:
  // The face-off started and shown in a viewer of its own.
  void watch(TestViewer*& viewer) {
    configure();
    ASSERT_EQ(m_controller.start_game(), 0);
    viewer = new TestViewer;
    ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
    ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->status_bar(); }, 5000));
  }
};

TEST_F(ViewerBattles, BattlesPlayRoundByRoundWhileThePlaybackWaitsAndTheLossesAreTold) {
  TestViewer* viewer = nullptr;
  ASSERT_NO_FATAL_FAILURE(watch(viewer));
  // Every player's events are shown.
  viewer->set_world_view();
  bool held = false;
  int played_during_battles = 0;
  std::string attack_line;
  viewer->on_event = [&](const GameEvent&) {
    if (viewer->animations().combat_shown()) ++played_during_battles;
  };
  viewer->after_event = [&](const GameEvent& e) {
    if (e.m_event_type != EVENT_COMBAT || !viewer->animations().combat_shown() || !attack_line.empty()) return;
    // The first round plays: the view is held, and the fight is told.
    held = viewer->busy() && viewer->animations().effects_running();
    attack_line = g_status_history.empty() ? std::string() : g_status_history.back();
    EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_battle_first_round.png")));
    // A few frames on, the round's explosion stands over the unit hit.
    pump_until([] { return false; }, 12);
    EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_battle_mid_round.png")));
  };
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return !attack_line.empty(); }, 120000))
      << "no battle by turn " << viewer->m_turn;
  EXPECT_TRUE(held);
  EXPECT_NE(attack_line.find(" is attacking "), std::string::npos) << attack_line;
  ASSERT_TRUE(pump_until([&] { return !viewer->animations().combat_shown() && !viewer->busy(); }, 30000));
  // The summary names the loser.
  EXPECT_TRUE(history_has(" lost")) << g_status_history.back();
  // Units are lost as the face-off goes on.
  const bool lost = pump_keeping_up(*viewer, [&] { return history_has("killed..."); }, 120000);
  if (!lost) {
    std::string tail;
    for (std::size_t i = g_status_history.size() > 15 ? g_status_history.size() - 15 : 0; i < g_status_history.size(); ++i)
      tail += g_status_history[i] + "\n";
    ADD_FAILURE() << "no loss told by turn " << viewer->m_turn << ":\n" << tail;
  }
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_battle_after.png")));
  // No event played while a battle was being shown.
  EXPECT_EQ(played_during_battles, 0);
}

TEST_F(ViewerBattles, DetonationsExplodeOverTheirSquaresAndReleaseTheViewWhenDone) {
  TestViewer* viewer = nullptr;
  ASSERT_NO_FATAL_FAILURE(watch(viewer));
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 2; }, 120000));
  command(*viewer, CMD_VIEWER_PAUSE);
  viewer->stop_cursor_blink();
  // A square of the shown player's first unit.
  ASSERT_FALSE(viewer->m_units.empty());
  const MapLoc square = viewer->m_units.begin()->second->m_loc;
  viewer->center_on(square);
  viewer->rebuild_map();
  plat::pump_pending();
  const plat::ColorRef before = square_centre(*viewer, square);
  for (bool nuclear : {false, true}) {
    SCOPED_TRACE(nuclear);
    viewer->dispatch_event(DetonationEvent(viewer->m_player_position, square, nuclear));
    EXPECT_TRUE(viewer->busy());
    const auto& family = nuclear ? viewer->animations().nuclear() : viewer->animations().effects();
    ASSERT_EQ(family.size(), 1u);
    const int id = family.begin()->first;
    EXPECT_TRUE(nuclear ? id >= kNuclearFirstId && id <= kNuclearLastId : id >= kEffectFirstId) << id;
    // A few frames in, the square shows the explosion.
    pump_until([] { return false; }, nuclear ? 250 : 120);
    EXPECT_NE(square_centre(*viewer, square), before);
    EXPECT_TRUE(plat::save_window_png(
        g_main_window, screenshot(nuclear ? "viewer_nuclear_explosion.png" : "viewer_explosion.png")));
    ASSERT_TRUE(pump_until([&] { return !viewer->busy() && family.empty(); }, 10000));
    viewer->stop_cursor_blink();
    viewer->rebuild_map();
    plat::pump_pending();
    EXPECT_EQ(square_centre(*viewer, square), before);
  }
}

}  // namespace
