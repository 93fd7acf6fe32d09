// A whole network game seen from a remote client: the host runs the game, one
// player joins through the conduit and another through a plain test client, and
// they play until one of them gives up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/game_event.h"
#include "control/game_controller.h"
#include "control/remote_conduit.h"
#include "control/remote_connection.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "tests/control/support/capture_screen.h"
#include "tests/control/support/hosted_game.h"
#include "tests/control/support/net_test_client.h"

namespace {

using testsupport::CaptureScreen;

constexpr auto kGameTime = std::chrono::seconds(60);

// The remote-connect screen's part, as far as the conduit needs it: connects,
// logs in, answers every database record and hands the connection over after
// the last one.
class LoginClient {
 public:
  LoginClient() : m_connection(std::make_unique<RemoteConnection>()) {}
  ~LoginClient() {
    m_manager.stop_receiving();
    NamedMutexLock lock(m_manager.mutex());
    m_manager.remove_all_sockets();
    if (m_connection && m_connection->m_entry) close_socket_entry(*m_connection->m_entry);
  }

  // True once the host has sent the end of the databases.
  bool log_in(int port, const char* name, const char* password) {
    const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    if (socket_connect(s, "127.0.0.1", port, 5000) != 0) {
      socket_close(s);
      return false;
    }
    // As the host's side does: the record-by-record exchange is all small writes.
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = s;
    m_connection->m_entry = new_host_entry(s);
    m_connection->m_entry->m_receive = [this](Socket, std::unique_ptr<Fragment> f) {
      store_fragment(m_connection->m_fragments, std::move(f));
    };
    m_manager.add_socket(m_connection->m_entry.get());
    m_manager.start_receiving();

    LoginRequest login;
    login.m_network_version = get_int_property(PROP_334);
    login.m_seat_name = name;
    login.m_scrambled_password = scramble_password(name, password);
    const auto body = encode_login_packet(login);
    if (!m_manager.send_message(s, NET_LOGIN, body.data(), body.size())) return false;

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      std::unique_ptr<Fragment> m;
      {
        NamedMutexLock lock(m_manager.mutex());
        m = next_received_packet(m_manager, *m_connection->m_entry, m_connection->m_fragments, nullptr, s);
        if (m && m->type() == NET_KEEP_ALIVE) m_manager.handle_keep_alive(s, *m);
        if (m && m->type() == NET_ACK) m_manager.handle_ack(s, *m);
        if (m && m->type() == NET_RESEND_REQUEST) m_manager.handle_resend_request(s, *m);
      }
      if (!m) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const uint8_t zero = 0;
      switch (m->type()) {
        case NET_STATUS: {
          int32_t status = 0;
          if (!decode_u32_packet(m->data(), m->length(), status)) return false;
          if (status == 1 || status == 2) return false;  // refused
          if (status == 7) m_manager.send_status(s, encode_u32_packet(4));
          break;
        }
        case NET_UNIT_DB_HEADER:
          m_manager.send_message(s, NET_UNIT_DB_HEADER_STORED, &zero, 1);
          break;
        case NET_ICON_SET:
          m_manager.send_message(s, NET_ICON_SET_STORED, &zero, 1);
          break;
        case NET_UNIT_TYPE:
          m_manager.send_message(s, NET_UNIT_TYPE_STORED, &zero, 1);
          break;
        case NET_TERRAIN_DB_HEADER:
          m_manager.send_message(s, NET_TERRAIN_DB_HEADER_STORED, &zero, 1);
          break;
        case NET_TERRAIN_CATEGORY:
          m_manager.send_message(s, NET_TERRAIN_CATEGORY_STORED, &zero, 1);
          break;
        case NET_DATABASES_SENT:
          ++m_records;
          return true;
        default:
          break;
      }
      if (std::strchr("edafc", m->type())) ++m_records;
    }
    return false;
  }

  // Stops receiving and gives the connection up, its socket still open.
  std::unique_ptr<RemoteConnection> hand_over() {
    m_manager.stop_receiving();
    NamedMutexLock lock(m_manager.mutex());
    m_manager.remove_all_sockets();
    return std::move(m_connection);
  }
  Socket socket() const { return m_socket; }
  int records() const { return m_records; }

 private:
  std::unique_ptr<RemoteConnection> m_connection;
  Socket m_socket = INVALID_SOCKET;
  int m_records = 0;
  SocketManager m_manager;
};

TEST(RemoteGame, AClientPlaysAHostedGameToItsEndThroughTheConduit) {
  nettest::HostedGame game;
  ASSERT_TRUE(game.start());
  CaptureScreen screen;  // after the host's, so that it sees everything posted
  screen.set_pump_limit(kGameTime);

  // Bob ends his turns through a plain client and gives up on his third.
  nettest::NetTestClient bob;
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));
  std::atomic<bool> stop{false};
  std::thread bob_player([&] {
    std::size_t turns = 0;
    while (!stop.load()) {
      if (!bob.wait_for([&] { return stop.load() || bob.count(NET_TURN_START) > turns; }, 200) || stop.load()) continue;
      ++turns;
      bob.send_command(Command(turns >= 3 ? CMD_RESIGN : CMD_END_TURN, 1));
    }
  });

  // Ann logs in as the remote-connect screen does and hands over to the conduit.
  LoginClient login;
  ASSERT_TRUE(login.log_in(game.port, "Ann", "apw"));
  EXPECT_GT(login.records(), 3);
  const Socket server = login.socket();
  auto conduit = std::make_unique<RemoteInterfaceConduit>(login.hand_over(), std::make_unique<UnitDB>(),
                                                          std::make_unique<TerrDB>());

  // The play client: ready on 2074; its turn begins with a report or, right
  // after the login, with the continue message; it ends each turn at once.
  std::atomic<int> my_turns{0};
  std::vector<int32_t> event_types;
  bool game_over = false;
  screen.set_handler([&](const CaptureScreen::Posted& p) {
    if (p.window == AppWindow::main) {
      if (p.id == CONDUIT_MSG_WAITING_FOR_DATA) conduit_client_ready();
      return;
    }
    switch (p.id) {
      case CONDUIT_MSG_COMMAND_ANSWER:
        conduit_command_answered(static_cast<int32_t>(p.wparam));
        break;
      case CONDUIT_MSG_TURN_REPORT:
      case CONDUIT_MSG_CONTINUE_TURN:
        ++my_turns;
        break;
      case CONDUIT_MSG_EVENT:
        event_types.push_back(p.event_type);
        if (p.event_type == EVENT_PLAYER_WON || p.event_type == EVENT_GAME_OVER) game_over = true;
        break;
      default:
        break;
    }
  });
  conduit->start(server);

  std::vector<int> results;
  int handled = 0;
  const auto end = std::chrono::steady_clock::now() + kGameTime;
  while (!game_over && std::chrono::steady_clock::now() < end) {
    if (my_turns.load() > handled) {
      ++handled;
      Command end_turn(CMD_END_TURN, 0);
      results.push_back(conduit_send_command(&end_turn));
    } else if (!screen.pump_message()) {
      break;
    }
  }
  stop = true;
  bob_player.join();

  ASSERT_TRUE(game_over) << "the game did not end through the conduit";
  EXPECT_TRUE(nettest::eventually([&] { return game.controller.is_game_over(); }));
  ASSERT_GE(results.size(), 3u);
  for (int r : results) EXPECT_EQ(r, 0);
  // The first thing the client saw of the game was its snapshot; it saw Bob give
  // up and itself win.
  ASSERT_FALSE(event_types.empty());
  EXPECT_EQ(event_types.front(), EVENT_SNAPSHOT);
  EXPECT_NE(std::find(event_types.begin(), event_types.end(), EVENT_PLAYER_RESIGNED), event_types.end());
  EXPECT_EQ(event_types.back(), EVENT_PLAYER_WON);
  EXPECT_EQ(screen.count(CONDUIT_MSG_CONNECTION_LOST), 0u);

  // Leaving tells the host, which tells the other player.
  leave_remote_game();
  EXPECT_TRUE(bob.wait_text("Ann has disconnected."));
  conduit.reset();
  // The host's threads post to this screen until they stop: a connection that
  // drops now is reported while the screen is still there, not as it goes.
  game.controller.shut_down_game(true);
}

}  // namespace
