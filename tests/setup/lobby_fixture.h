// The set-up screen as a host: a network game with a local player, one network
// seat and a computer player, accepting on a loopback port, with the screen
// services of the windowed program so that the controller's accept thread and
// the transport reach the screen.
#pragma once
#include <unistd.h>

#include <string>

#include "playclient/game_play_client.h"
#include "shell/window_services.h"
#include "tests/setup/lobby_peer.h"
#include "tests/setup/setup_screen.h"

namespace setuptest {

class LobbyTest : public SetupScreen {
 protected:
  void SetUp() override {
    SetupScreen::SetUp();
    set_screen_services(&window_services);
    port = 20000 + static_cast<int>(getpid() % 20000);
  }
  void TearDown() override {
    SetupScreen::TearDown();
    plat::Msg m;
    while (plat::peek_message(m)) {
    }
  }

  // What the screen reported, for failure messages.
  std::string reported() {
    std::string text;
    for (const auto& e : errors) {
      text += e.title + ":";
      for (ErrorCode c : e.codes) text += " " + std::to_string(c);
      text += "; ";
    }
    for (const auto& b : boxes) text += b + "; ";
    return text;
  }
  // Lines of the control log.
  std::vector<std::string> control_log() {
    std::vector<std::string> lines;
    for (int i = 0; i < plat::list_box_count(item(1456)); ++i) lines.push_back(plat::list_box_text(item(1456), i));
    return lines;
  }
  bool logged(const std::string& line) {
    for (const std::string& l : control_log())
      if (l == line) return true;
    return false;
  }

  // Network mode, the three seats, and Start Accepting on the Connections tab.
  // Without a local player the host only watches: a network seat and the computer.
  void host_network_game(const std::string& game_password, int allow = 4, bool local_player = true) {
    ASSERT_NE(open_setup(), nullptr);
    menu(117);
    if (local_player) add_local_human("Ann", "apw");
    add_seat([](plat::Hwnd d) { choose(plat::dialog_item(d, 1118), "Human via Network"); });
    add_computer();
    ASSERT_EQ(GameSetupClient::instance()->seats().size(), local_player ? 3u : 2u);
    click_tab("Connections");
    type_over(item(1459), std::to_string(port));
    type_over(item(1452), std::to_string(allow));
    type_over(item(1455), game_password);
    click(1454);
    ASSERT_EQ(plat::window_text(item(1454)), "Accepting...");
  }

  // Selects the connection row of the name and assigns it the position by the combo.
  void assign(const std::string& name, const std::string& position) {
    plat::Hwnd rows = item(1462);
    for (int i = 0; i < plat::list_view_count(rows); ++i)
      plat::list_view_set_selected(rows, i, plat::list_view_item_text(rows, i, 0) == name);
    choose(item(1458), position);
    click(1463);
  }

  // The peer answers every database record and reports done after the last.
  static void answer_records(LobbyPeer& peer) {
    peer.on_message = [&peer](const LobbyPeer::Message& m) {
      const uint8_t zero = 0;
      std::vector<uint8_t> one{zero};
      switch (m.type) {
        case NET_STATUS:
          if (m.status() == 3) peer.send(NET_STATUS, encode_u32_packet(4));
          break;
        case NET_UNIT_DB_HEADER: peer.send(NET_UNIT_DB_HEADER_STORED, one); break;
        case NET_ICON_SET: peer.send(NET_ICON_SET_STORED, one); break;
        case NET_UNIT_TYPE: peer.send(NET_UNIT_TYPE_STORED, one); break;
        case NET_TERRAIN_DB_HEADER: peer.send(NET_TERRAIN_DB_HEADER_STORED, one); break;
        case NET_TERRAIN_CATEGORY: peer.send(NET_TERRAIN_CATEGORY_STORED, one); break;
        case NET_DATABASES_SENT: peer.send(NET_CLIENT_READY, one); break;
        default: break;
      }
    };
  }

  WindowScreenServices window_services;
  int port = 0;
};

}  // namespace setuptest
