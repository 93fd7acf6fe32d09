// The chat bar of a hosted game the viewer watches: the host's user reads the
// players' lines and writes to them as the host's control lines.
#include <string>

#include "control/game_controller.h"
#include "platform/gui/window.h"
#include "shell/program.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

ChatBar::Hooks GameViewerClient::chat_hooks() {
  ChatBar::Hooks hooks;
  hooks.send = [this](const std::string& text) { send_chat(text); };
  hooks.relayout = [this] { on_resize(); };
  hooks.light_clicked = [this] {
    if (!m_online) return;
    m_online->fill_service_hosts();
    m_online->show();
  };
  return hooks;
}

void GameViewerClient::show_message_log(int which) {
  if (m_chat.is_open() || !g_main_window) return;
  m_online = std::make_unique<OnlineDialog>(which == 1, g_game_controller);
  add_seats_to_online_dialog(*m_online, m_players);
  // The bar starts as tall as the band above the map.
  if (!m_chat.open(g_main_window, g_map_bands.status_bar_height)) return;
  on_resize();
  show_window(m_chat.window(), SW_SHOW);
}

void GameViewerClient::place_chat_window() { m_chat.place(g_main_window); }

void GameViewerClient::send_chat(const std::string& text) {
  if (!g_game_controller || !g_game_controller->m_player_manager) return;
  g_game_controller->m_player_manager->post_message(("CONTROL: " + text).c_str());
}
