// A computer face-off of two staged Brannock players watched in the viewer
// through the main window's message loop: paused, ended from the menu, and
// replayed from its record. The run is seeded, so it repeats; the replay must
// show every player the same units on the same squares at turn 10 as the live
// run did.
#include "tests/viewer/face_off_fixture.h"

namespace {

using namespace vtest;

TEST_F(FaceOffTest, TwoComputerPlayersAreWatchedToTheEndAndTheReplayShowsTurnTenAsItWas) {
  configure();
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  Situation live, replayed;
  bool replaying = false;
  int snapshots = 0;
  viewer->on_event = [&](const GameEvent& e) {
    if (e.m_event_type == EVENT_SNAPSHOT) ++snapshots;
    // The situation as turn 10 begins, before its first event is applied.
    if (e.m_event_type != EVENT_TURN_BEGINS) return;
    const auto* turn = dynamic_cast<const TurnEvent*>(&e);
    if (!turn || turn->m_turn != 10) return;
    Situation& s = replaying ? replayed : live;
    if (s.empty()) s = situation_of(*viewer);
  };
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->status_bar(); }, 5000));
  EXPECT_TRUE(viewer->playing());
  EXPECT_GE(plat::menu_item_state(viewer->menu(), 224), 0);  // menu 237

  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 3; }, 120000)) << viewer->m_turn;
  pictures(*viewer, "turn3");
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 12; }, 240000)) << viewer->m_turn;
  ASSERT_FALSE(live.empty());
  ASSERT_EQ(live.size(), 2u);
  EXPECT_FALSE(live[0].empty());
  EXPECT_FALSE(live[1].empty());

  // Paused, the game itself stands still.
  command(*viewer, CMD_VIEWER_PAUSE);
  EXPECT_FALSE(viewer->playing());
  EXPECT_TRUE(m_controller.game_locked());
  pump_until([] { return false; }, 300);
  const std::size_t waiting = viewer->waiting_events();
  pump_until([] { return false; }, 300);
  EXPECT_EQ(viewer->waiting_events(), waiting);
  pictures(*viewer, "paused");

  // End Game: the last events play and the viewer turns to its replay menu, paused.
  // End Game is refused while a battle holds the view; it is given after it.
  ASSERT_TRUE(pump_until([&] { return !viewer->busy(); }, 20000));
  command(*viewer, CMD_VIEWER_END_GAME);
  ASSERT_TRUE(pump_until([&] { return viewer->replay_mode() && viewer->waiting_events() == 0; }, 120000))
      << "turn " << viewer->m_turn << ", " << viewer->waiting_events() << " events waiting, replay "
      << viewer->replay_mode() << ", game over " << m_controller.is_game_over();
  EXPECT_FALSE(viewer->playing());
  EXPECT_TRUE(m_controller.is_game_over());
  EXPECT_GE(plat::menu_item_state(viewer->menu(), CMD_VIEWER_START_OVER), 0);
  EXPECT_LT(plat::menu_item_state(viewer->menu(), 224), 0);
  EXPECT_FALSE(viewer->announcements().empty());

  // Go To End: the computer players are not started again, but every seat's
  // view of the final state reaches the viewer.
  const int snapshots_before = snapshots;
  command(*viewer, CMD_VIEWER_GO_TO_END);
  ASSERT_TRUE(pump_until([&] { return snapshots >= snapshots_before + 2 && viewer->waiting_events() == 0; }, 30000));
  EXPECT_FALSE(viewer->await_snapshot());
  EXPECT_FALSE(viewer->m_units.empty());
  EXPECT_EQ(viewer->player_views().size(), 2u);

  // Start Over: every seat's first view from the record, paused until the
  // front queue is resumed.
  replaying = true;
  viewer->boxes.clear();
  command(*viewer, CMD_VIEWER_START_OVER);
  ASSERT_TRUE(viewer->boxes.empty()) << viewer->boxes.front();
  EXPECT_EQ(g_status_history.back(), "Game Paused, Ready To Begin...");
  EXPECT_LE(viewer->m_turn, 1);
  command(*viewer, CMD_VIEWER_RESUME_FRONT);
  ASSERT_TRUE(pump_until([&] { return !replayed.empty(); }, 240000)) << viewer->m_turn;
  EXPECT_EQ(replayed, live);
  pictures(*viewer, "replay_turn10");
  // The record plays to its end and the viewer pauses by itself.
  ASSERT_TRUE(pump_until([&] { return !viewer->playing(); }, 240000)) << viewer->m_turn;
  EXPECT_GE(viewer->m_turn, 12);

  // Global perspective of the finished game.
  viewer->set_world_view();
  viewer->rebuild_map();
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_face_off_world_view.png")));
  EXPECT_GE(viewer->m_units.size(), live[0].size());
}

}  // namespace

namespace {

using namespace vtest;

// A face-off set up not to record: its world view shows what the players
// explored while it runs and the true map once it is over, and Start Over
// says that it cannot be replayed.
TEST_F(FaceOffTest, AnUnrecordedGameShowsTheTrueMapWhenOverAndCannotBeReplayed) {
  configure();
  m_controller.m_config.m_record_game = false;
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 2; }, 120000)) << viewer->m_turn;
  command(*viewer, CMD_VIEWER_PAUSE);

  std::vector<std::vector<uint16_t>> truth = viewer->m_terrain;
  m_controller.copy_terrain_grid(truth);
  const TerrainCategory* blank = m_controller.m_config.m_terr_db.find_category(CAT_BLANK);
  ASSERT_NE(blank, nullptr);
  const auto squares_where = [&](const std::function<bool(int, int)>& test) {
    int n = 0;
    for (std::size_t x = 0; x < truth.size(); ++x)
      for (std::size_t y = 0; y < truth[x].size(); ++y) n += test(static_cast<int>(x), static_cast<int>(y)) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(squares_where([&](int x, int y) { return truth[x][y] == blank->icon_base; }), 0);

  // Live, the world is what the two players have explored between them.
  viewer->set_world_view();
  const int unknown_live = squares_where([&](int x, int y) { return viewer->m_terrain[x][y] == blank->icon_base; });
  EXPECT_GT(unknown_live, 0);
  EXPECT_EQ(squares_where([&](int x, int y) {
              return viewer->m_terrain[x][y] != blank->icon_base && viewer->m_terrain[x][y] != truth[x][y];
            }),
            0);

  // Over, the world view is the true map.
  // End Game is refused while a battle holds the view; it is given after it.
  ASSERT_TRUE(pump_until([&] { return !viewer->busy(); }, 20000));
  command(*viewer, CMD_VIEWER_END_GAME);
  ASSERT_TRUE(pump_until([&] { return viewer->replay_mode() && viewer->waiting_events() == 0; }, 240000));
  viewer->set_world_view();
  EXPECT_EQ(viewer->m_terrain, truth);
  viewer->rebuild_map();
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_face_off_unrecorded_world_view.png")));

  viewer->boxes.clear();
  command(*viewer, CMD_VIEWER_START_OVER);
  ASSERT_EQ(viewer->boxes.size(), 1u);
  EXPECT_EQ(viewer->boxes[0].substr(0, 31), "The Game cannot be replayed. \r\n");
  EXPECT_EQ(g_status_history.back(), "Game cannot be replayed!");
  EXPECT_FALSE(viewer->playing());
  EXPECT_EQ(viewer->front_count(), 0u);
}

}  // namespace
