// The set-up screen's side of hosting: its private messages, the lobby's dialog
// commands, what the lobby asks of the screen, cancelling a started network
// game and the hand-over to play.
#include <algorithm>
#include <cstdlib>

#include "control/ai_host.h"
#include "control/game_controller.h"
#include "control/listing_client.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "playclient/play_game.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "viewer/open_viewer.h"
#include "shell/dialog_toolkit.h"
#include "shell/list_utils.h"
#include "shell/program.h"

using namespace plat;

int GameSetupClient::on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (on_lobby_message(msg, wp, lp)) return 0;
  return ClientBase::on_app_message(w, msg, wp, lp);
}

bool GameSetupClient::on_lobby_command(int id, int code) {
  (void)code;
  switch (id) {
    case 1454: on_accepting_toggled(); return true;
    case 1463: assign_position(); return true;
    case 1464: kick_selected(); return true;
    case 2489: on_advertise_toggled(); return true;
    case 2459: {
      Hwnd combo = dialog_item(m_dialog, 2935);
      if (const int at = combo_cur_sel(combo); at >= 0) open_service_host_page(static_cast<int>(combo_item_data(combo, at)));
      return true;
    }
    default: return false;
  }
}

std::string GameSetupClient::summary_text() {
  return build_game_summary(config(), m_seats, m_controller->accept_count(), -1);
}

void GameSetupClient::seat_rows_changed() {
  if (m_dialog) refresh_seat_rows();
}

void GameSetupClient::fill_advertising_state(AdvertisingState& state) {
  Hwnd d = m_dialog;
  Hwnd hosts = dialog_item(d, 2487);
  const int chosen = list_box_cur_sel(hosts);
  state.host = chosen >= 0 ? static_cast<int32_t>(list_box_item_data(hosts, chosen)) : -1;
  state.port = std::atoi(dialog_item_text(d, 1459).c_str());
  state.accepting = button_state(d, 1454) != 0;
  state.players_in = list_view_count(dialog_item(d, 1462));
  int network = 0;
  for (const auto& s : m_seats) network += s->m_seat_type == SEAT_REMOTE_HUMAN;
  const int unassigned = std::max(0, combo_count(dialog_item(d, 1458)) - 1);
  state.players_needed = network;
  state.players_assigned = network - unassigned;
  state.new_game = 1;
  state.title = dialog_item_text(d, 1939);
  state.description = dialog_item_text(d, 2488);
  state.password = dialog_item_text(d, 1455);
}

void GameSetupClient::cancel_start() {
  if (!start_pending()) return;
  m_controller->shut_down_game(false);
  // Shutting the game down let go of every socket and emptied the places; the
  // lobby's players stay, each still holding its place.
  m_controller->set_accept_count(static_cast<int32_t>(connection_count()));
  re_register_connections();
  restore_databases();
  restore_seats();
  unload_ai_plugins();
  clear_start();
  set_dialog_item_text(m_dialog, 1212, "Begin Game");
  enable_window(dialog_item(m_dialog, 1009), true);
  if (m_menu) enable_menu_item(m_menu, 107, MF_BYCOMMAND | MF_ENABLED);
  show_tab(m_current_tab);
  broadcast_control_line("CONTROL: Cancelled Game");
}

void GameSetupClient::start_network_game() {
  set_dialog_item_text(m_dialog, 1212, "Cancel Game");
  enable_window(dialog_item(m_dialog, 1009), false);
  if (m_menu) enable_menu_item(m_menu, 107, MF_BYCOMMAND | MF_GRAYED);
  show_tab(m_current_tab);
  announce_start();
}

void GameSetupClient::begin_network_play() {
  hand_connections_to_game();
  // The host of a network game chats with its players from the start.
  show_window(m_dialog, SW_HIDE);
  if (local_human_seat(m_controller->m_config) >= 0) {
    if (open_play_client(*m_controller, 2)) return;
  } else if (open_hosted_game_in_viewer(*m_controller)) {
    // Nobody here plays: the host's user watches the game and chats from the viewer.
    return;
  }
  hand_game_to_play_client(*this);
}
