#include "playclient/play_game.h"

#include <chrono>
#include <thread>

#include "control/game_controller.h"
#include "control/player_interface.h"
#include "control/player_manager.h"
#include "control/saved_game.h"
#include "playclient/game_lock.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_loop.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/program.h"

int32_t local_human_seat(const GameConfig& config) {
  for (const auto& seat : config.m_players)
    if (seat && seat->m_seat_type == SEAT_LOCAL_HUMAN) return seat->m_seat_index;
  // A game by e-mail has made every human seat an e-mail seat; this machine
  // plays the one whose human identified himself here.
  const int32_t current = current_pbem_seat();
  for (const auto& seat : config.m_players)
    if (seat && seat->m_seat_type == SEAT_PBEM_HUMAN && seat->m_seat_index == current) return current;
  return -1;
}

namespace {

void begin_play_pumping(GameController& controller) {
  PumpingGameLock game(&controller);
  controller.begin_play();
}

}  // namespace

GamePlayClient* open_play_client(GameController& controller, int message_log_mode, bool loaded) {
  const int32_t seat = local_human_seat(controller.m_config);
  if (seat < 0) return nullptr;
  if (!g_game_controller) g_game_controller = &controller;
  if (!loaded) GamePlayClient::note_new_game();
  auto* client = new RRGamePlayClient(seat);
  client->set_message_log_mode(message_log_mode);
  client->set_loaded_game(loaded);
  client->set_unit_db(controller.m_config.m_unit_db);
  client->set_terrain_db(controller.m_config.m_terr_db);
  client->set_panels(make_info_window(*client));
  if (g_current_screen) {
    g_current_screen->switch_to(client);
  } else {
    g_current_screen = client;
    client->activate();
    if (g_main_window) plat::post_message(g_main_window, UM_SCREEN_SWITCHED, 0, 0);
  }
  begin_play_pumping(controller);
  return client;
}

int32_t start_game_in_play_client(GameController& controller) {
  if (local_human_seat(controller.m_config) < 0) return 20;
  if (const int32_t result = controller.start_game(); result != 0) return result;
  if (!open_play_client(controller)) {
    controller.shut_down_game(false);
    return 20;
  }
  return 0;
}

int32_t open_saved_game(const char* path) {
  GameController* controller = g_game_controller;
  if (!controller || !path) return 20;
  const int32_t result = controller->load_game(path);
  if (result != 0) {
    // The saved-game codes have texts of their own (an unreadable file, another
    // version, a damaged file, an e-mail player who did not identify himself).
    if (g_current_screen)
      g_current_screen->message_box(load_game_error_text(result), "While Loading A Saved Game", plat::MB_OK);
    return result;
  }
  // The host of a network game chats with its players and sees who is still missing.
  if (!open_play_client(*controller, controller->has_network_seat() ? 2 : 0, true)) {
    controller->shut_down_game(true);
    if (g_current_screen) g_current_screen->show_error("While Loading A Saved Game", 20);
    return 20;
  }
  return 0;
}
