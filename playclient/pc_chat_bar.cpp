// The play client's side of the chat bar: a typed line goes to the picked
// players, the light opens and closes the "Online Data" window.
#include <string>

#include "playclient/game_play_client.h"
#include "control/game_controller.h"
#include "platform/gui/window.h"
#include "shell/program.h"

using namespace plat;

ChatBar::Hooks GamePlayClient::chat_hooks() {
  ChatBar::Hooks hooks;
  hooks.send = [this](const std::string& text) {
    if (!text.empty()) send_chat(text.c_str());
  };
  hooks.relayout = [this] { on_resize(); };
  hooks.light_clicked = [this] {
    if (!m_online) return;
    m_online->fill_service_hosts();
    m_online->toggle();
  };
  return hooks;
}

void GamePlayClient::show_message_log(int which) {
  if (m_chat.is_open() || !g_main_window) return;
  if (!m_chat.open(g_main_window, g_map_bands.status_bar_height)) return;
  // The host's variant advertises and sends control lines; its players are the network seats.
  const bool host = which == 1;
  m_online = std::make_unique<OnlineDialog>(host, g_game_controller);
  fill_online_players();
  on_resize();
  show_window(m_chat.window(), SW_SHOW);
}

void GamePlayClient::fill_online_players() {
  if (m_online) add_seats_to_online_dialog(*m_online, m_players);
}

void GamePlayClient::place_chat_bar() { m_chat.place(g_main_window); }

void GamePlayClient::blink_network_light() { m_chat.advance_light(); }

void GamePlayClient::add_chat_line(const char* text) { m_chat.append(text); }
