// Opening the viewer on the controller's game, and its start-up registration.
#include "viewer/open_viewer.h"

#include "control/game_controller.h"
#include "platform/gui/message_loop.h"
#include "shell/app_messages.h"
#include "shell/program.h"
#include "viewer/game_viewer_client.h"

// Both one-argument openers end in the two-argument overload, which wires the controller to the
// viewer, makes the viewer the current screen and only then starts play. The hand-over after local
// play does the wiring alone, leaving the switch to its caller and never calling begin_play.
GameViewerClient* open_game_in_viewer(GameController& controller) {
  return open_game_in_viewer(controller, new GameViewerClient(false));
}

GameViewerClient* open_hosted_game_in_viewer(GameController& controller) {
  auto* viewer = new GameViewerClient(false);
  // Set before the shared opener runs, because activation there opens the online window according
  // to this mode.
  viewer->set_online_dialog_mode(2);
  return open_game_in_viewer(controller, viewer);
}

GameViewerClient* open_game_in_viewer(GameController& controller, GameViewerClient* viewer) {
  // A controller that is already registered stays in place, even if a different one was passed in.
  if (!g_game_controller) g_game_controller = &controller;
  controller.set_event_observer(&viewer_event_callback);
  viewer->set_viewer_databases(controller.m_config.m_unit_db, controller.m_config.m_terr_db);
  if (g_current_screen) {
    g_current_screen->switch_to(viewer);
  } else {
    g_current_screen = viewer;
    viewer->activate();
    if (g_main_window) plat::post_message(g_main_window, UM_SCREEN_SWITCHED, 0, 0);
  }
  // Comes last so that the observer, databases and screen are in place before play begins.
  controller.begin_play();
  return viewer;
}

ClientBase* make_viewer_after_play(GameController& controller, const MapView& from, bool finished) {
  auto* viewer = new GameViewerClient(finished);
  controller.set_event_observer(&viewer_event_callback);
  viewer->set_viewer_databases(controller.m_config.m_unit_db, controller.m_config.m_terr_db);
  // Scroll origin and cursor carry over, so the map does not jump when the screens change.
  viewer->set_scroll_origin(from.scroll_x(), from.scroll_y());
  viewer->set_cursor_square(from.cursor_square());
  return viewer;
}

void register_viewer_screen() {
  register_viewer_dialog_templates();
  register_viewer_info_templates();
}
