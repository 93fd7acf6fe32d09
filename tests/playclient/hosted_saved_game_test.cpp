// A hosted network game saved and opened again from the main menu: the host
// plays on in the play client with the host's chat, its online list shows the
// network player as off line until he logs in again through the transport, and
// he then plays his turn.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Source/command.h"
#include "control/game_controller.h"
#include "playclient/game_play_client.h"
#include "playclient/play_game.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "shell/chat_bar.h"
#include "shell/main_menu.h"
#include "shell/online_dialog.h"
#include "shell/program.h"
#include "tests/control/support/net_test_client.h"
#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;

std::string player_line(OnlineDialog& online, int line) {
  return plat::list_box_text(plat::dialog_item(online.window(), 2522), line);
}

class HostedSavedGame : public PlayGameTest {
 protected:
  // The local seat hosts Bob, who plays over the network.
  void configure_hosted() {
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_staged_small_game(config, 24, 16, 6));
    config.m_rules.m_def_cap_kill_vc = true;
    testsupport::add_local_seats(config, 1);
    auto bob = std::make_unique<PlayerConfig>();
    bob->m_seat_index = 1;
    bob->m_seat_type = SEAT_REMOTE_HUMAN;
    bob->m_name = "Bob";
    bob->m_password = "bpw";
    bob->m_start_cities = 2;
    config.m_players.push_back(std::move(bob));
    config.m_accept_port = 0;  // any free port
    set_string_property(PROP_PLAYER_FILE_PATH, m_players.path().c_str());
    set_bool_property(PROP_ETURN_ALWAYS, false);
    g_game_controller = &m_controller;
  }
  // Panels that answer the turns' questions.
  void use_test_panels() {
    auto panels = std::make_unique<TestPanels>();
    m_panels = panels.get();
    client()->set_panels(std::move(panels));
  }
};

TEST_F(HostedSavedGame, TheNetworkPlayerComesBackToTheOpenedGameAndPlaysHisTurn) {
  ASSERT_NO_FATAL_FAILURE(configure_hosted());
  ASSERT_EQ(start_game(), 0);
  use_test_panels();
  ASSERT_TRUE(wait_for_my_turn(1, 60000));
  std::string asked_title;
  ASSERT_NO_FATAL_FAILURE(save_and_load_from_main_menu("hosted.qsg", asked_title));
  ASSERT_TRUE(wait_for_my_turn(1, 60000));
  GamePlayClient* c = client();
  // The host's chat bar and online window, with Bob off line.
  ASSERT_NE(c->chat_window(), nullptr);
  OnlineDialog* online = c->online_dialog();
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(online->network());
  ASSERT_TRUE(pump_until([&] { return online->has_player(1); }, 10000));
  EXPECT_EQ(player_line(*online, 1), "# 2 (OL): Bob");
  plat::simulate_click(plat::dialog_item(c->chat_window(), IDC_CHAT_LIGHT));
  plat::pump_pending();
  EXPECT_TRUE(online->shown());
  EXPECT_TRUE(plat::save_window_png(online->window(), screenshot("hosted_saved_game_missing.png")));
  const int port = m_controller.listening_port();
  ASSERT_GT(port, 0);

  // Bob logs in again with his seat's name and password, while the host's
  // windows go on.
  nettest::NetTestClient bob;
  std::atomic<int> joined{0};
  std::thread joining([&] { joined = bob.join(port, "Bob", "bpw") ? 1 : -1; });
  const bool logged_in = pump_until([&] { return joined.load() != 0; }, 60000);
  joining.join();
  ASSERT_TRUE(logged_in);
  ASSERT_EQ(joined.load(), 1);
  ASSERT_TRUE(pump_until([&] { return player_line(*online, 1) == "# 2 : Bob"; }, 10000));
  EXPECT_TRUE(plat::save_window_png(online->window(), screenshot("hosted_saved_game_online.png")));

  // The host ends his turn; Bob plays his and the host's next turn comes.
  const int32_t turn = c->m_turn;
  end_turn_by_menu();
  ASSERT_TRUE(pump_until([&] { return bob.count(NET_TURN_START) > 0; }, 60000));
  bob.send_command(Command(CMD_END_TURN, 1));
  ASSERT_TRUE(pump_until([&] { return bob.count(NET_COMMAND_RESULT) > 0; }, 10000));
  EXPECT_EQ(bob.command_results().front(), 0u);
  ASSERT_TRUE(wait_for_my_turn(turn + 1, 60000));
}

}  // namespace
