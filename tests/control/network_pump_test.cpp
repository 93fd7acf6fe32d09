// The network pump: clients' commands through their seats, connections taken
// over from the lobby, and the end of hosting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "tests/control/support/hosted_game.h"
#include "tests/control/support/net_test_client.h"
#include "tests/control/transport_test_support.h"

namespace {

using nettest::eventually;
using nettest::HostedGame;
using nettest::NetTestClient;

int32_t current_player(HostedGame& game) {
  NamedMutexLock lock(game.controller.m_player_manager->game_mutex());
  return game.controller.m_engine->m_cur_player;
}

TEST(NetworkPump, CommandsActForTheConnectionsSeatOnly) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient ann, bob;
  ASSERT_TRUE(ann.join(game.port, "Ann", "apw"));
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));
  ASSERT_EQ(current_player(game), 0);

  // Another seat's number, numbers out of range and an unreadable body: refused, not executed.
  for (int32_t player : {1, 2, 99, -1}) {
    SCOPED_TRACE(player);
    const std::size_t before = ann.count(NET_COMMAND_RESULT);
    ann.send_command(Command(CMD_END_TURN, player));
    ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, before + 1));
    EXPECT_EQ(ann.command_results().back(), 20u);
    EXPECT_EQ(current_player(game), 0);
  }
  ann.send(NET_COMMAND, {0, 0, 0, 99});
  ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 5));
  EXPECT_EQ(ann.command_results().back(), 20u);
  EXPECT_EQ(bob.count(NET_TURN_START), 0u);

  // Her own end of turn passes the turn to Bob.
  ann.send_command(Command(CMD_END_TURN, 0));
  ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 6));
  EXPECT_EQ(ann.command_results().back(), 0u);
  EXPECT_TRUE(bob.wait_count(NET_TURN_START, 1));
  EXPECT_EQ(current_player(game), 1);
  // Every message counts as network activity for the main window.
  EXPECT_FALSE(game.screen.posted(1704).empty());
}

TEST(NetworkPump, AnAbdicatingNetworkPlayerGetsASuccessorSeatAndThePumpGoesOn) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient ann, bob;
  ASSERT_TRUE(ann.join(game.port, "Ann", "apw"));
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));

  ann.send_command(Command(CMD_ABDICATE, 0));
  ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 1));
  EXPECT_EQ(ann.command_results().back(), 0u);
  {
    NamedMutexLock lock(game.controller.m_player_manager->game_mutex());
    ASSERT_EQ(game.controller.m_players.size(), 3u);
    EXPECT_EQ(game.controller.m_config.m_players[2]->m_name.get(), std::string("Ann's Successor"));
    EXPECT_NE(game.controller.m_players[2]->m_kind, SEAT_REMOTE_HUMAN);
  }
  // The new seat is no network seat: a command for it is refused, and Bob is still served.
  EXPECT_EQ(game.controller.rejoin_count(), 0u);
  const std::size_t before = bob.count(NET_COMMAND_RESULT);
  bob.send_command(Command(CMD_END_TURN, 2));
  ASSERT_TRUE(bob.wait_count(NET_COMMAND_RESULT, before + 1));
  EXPECT_EQ(bob.command_results().back(), 20u);
}

TEST(NetworkPump, TakesOverALobbyConnectionWithItsSeat) {
  HostedGame game;
  auto [client_socket, host_socket] = transport_test::tcp_pair();
  ASSERT_NE(host_socket, INVALID_SOCKET);
  NetTestClient ann;
  ASSERT_TRUE(game.start([&] {
    GameController& c = game.controller;
    // Only a free network seat, and each socket once.
    EXPECT_FALSE(c.take_over_connection(new_host_entry(host_socket), 7, "Ann", "apw"));
    EXPECT_FALSE(c.take_over_connection(nullptr, 0, "Ann", "apw"));
    ASSERT_TRUE(c.take_over_connection(new_host_entry(host_socket), 0, "Ann", "apw"));
    EXPECT_FALSE(c.take_over_connection(new_host_entry(host_socket), 1, "Bob", "bpw"));
    ann.attach(client_socket);
  }));
  EXPECT_TRUE(game.seat_enabled(0));
  EXPECT_EQ(game.controller.rejoin_count(), 1u);
  // The game's first view and Ann's turn come over the adopted connection.
  ASSERT_TRUE(ann.wait_count(NET_TURN_START, 1));
  EXPECT_TRUE(game.controller.pump_running());
  ann.send_command(Command(CMD_END_TURN, 0));
  ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 1));
  EXPECT_EQ(ann.command_results().back(), 0u);
}

TEST(NetworkPump, ShuttingDownTellsEveryPeerAndStopsThePump) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient ann, waiting;
  ASSERT_TRUE(ann.join(game.port, "Ann", "apw"));
  ASSERT_TRUE(waiting.connect(game.port));
  ASSERT_TRUE(eventually([&] { return game.controller.connection_count() == 2; }));

  game.controller.shut_down_hosting();
  EXPECT_FALSE(game.controller.pump_running());
  EXPECT_EQ(game.controller.connection_count(), 0u);
  EXPECT_EQ(game.controller.accept_count(), 0);
  EXPECT_EQ(game.controller.listening_port(), 0);
  for (NetTestClient* client : {&ann, &waiting}) {
    EXPECT_TRUE(client->wait_status(1));
    EXPECT_TRUE(client->wait_lost());
  }
}

}  // namespace
