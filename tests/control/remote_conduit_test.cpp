#include "control/remote_conduit.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "control/remote_connection.h"
#include "packets/command_packets.h"
#include "packets/event_packets.h"
#include "packets/pregame_packets.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "tests/control/support/capture_screen.h"
#include "tests/control/transport_test_support.h"

namespace {

using testsupport::CaptureScreen;
using transport_test::wait_until;

constexpr int kWaitMs = 10000;

std::vector<uint8_t> simple_event(int32_t type, int32_t player, int32_t value) {
  auto v = transport_test::be32x2(static_cast<uint32_t>(type), static_cast<uint32_t>(player));
  auto w = transport_test::be32(static_cast<uint32_t>(value));
  v.insert(v.end(), w.begin(), w.end());
  return v;
}

// A conduit on one end of a loopback connection and a pretend host on the
// other, a transport owner that keeps everything the conduit sends.
class ConduitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [client, server] = transport_test::tcp_pair();
    ASSERT_NE(client, INVALID_SOCKET);
    ASSERT_NE(server, INVALID_SOCKET);
    m_client = client;
    m_server = server;
    m_host.add(server);
    m_host.manager.start_receiving();
    auto connection = std::make_unique<RemoteConnection>();
    connection->m_entry = new_host_entry(client);
    m_conduit = std::make_unique<RemoteInterfaceConduit>(std::move(connection), std::make_unique<UnitDB>(),
                                                         std::make_unique<TerrDB>());
    // The play client's side of the messages.
    m_screen.set_handler([this](const CaptureScreen::Posted& p) {
      if (p.id == CONDUIT_MSG_COMMAND_ANSWER) conduit_command_answered(static_cast<int32_t>(p.wparam));
      if (m_on_message) m_on_message(p);
    });
  }
  void TearDown() override {
    for (std::thread& t : m_threads) t.join();
  }

  void make_ready() {
    m_conduit->start(m_client);
    m_conduit->send_client_ready();
    ASSERT_TRUE(wait_until([&] { return m_host.count_taken(m_server, NET_CLIENT_READY) == 1; }, kWaitMs));
  }
  void host_send(char type, const std::vector<uint8_t>& body) {
    m_host.manager.send_message(m_server, type, body.data(), body.size());
  }
  std::vector<transport_test::Taken> host_taken(char type) {
    return m_host.with_lock([&] {
      std::vector<transport_test::Taken> out;
      for (const auto& t : m_host.connections.at(m_server)->taken)
        if (t.type == type) out.push_back(t);
      return out;
    });
  }
  // On a host thread: once the conduit's nth command has arrived, runs the step.
  void after_command(std::size_t nth, std::function<void()> step) {
    m_threads.emplace_back([this, nth, step] {
      if (wait_until([&] { return m_host.count_taken(m_server, NET_COMMAND) >= nth; }, kWaitMs)) step();
    });
  }
  void answer(int32_t result) { host_send(NET_COMMAND_RESULT, encode_u32_packet(result)); }
  std::vector<CaptureScreen::Posted> client_posts() {
    std::vector<CaptureScreen::Posted> out;
    for (const auto& p : m_screen.posted())
      if (p.window == AppWindow::client) out.push_back(p);
    return out;
  }

  CaptureScreen m_screen;  // first made, last gone
  transport_test::Owner m_host;
  std::unique_ptr<RemoteInterfaceConduit> m_conduit;
  std::vector<std::thread> m_threads;
  std::function<void(const CaptureScreen::Posted&)> m_on_message;
  Socket m_client = INVALID_SOCKET;
  Socket m_server = INVALID_SOCKET;
};

TEST_F(ConduitTest, StartAsksForReadinessAndReadySendsB) {
  EXPECT_EQ(running_conduit(), m_conduit.get());
  make_ready();
  const auto posted = m_screen.posted();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].id, CONDUIT_MSG_WAITING_FOR_DATA);
  EXPECT_EQ(posted[0].window, AppWindow::main);
  EXPECT_EQ(posted[0].wparam, m_client);
  const auto ready = host_taken(NET_CLIENT_READY);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].data, std::vector<uint8_t>{0});
  EXPECT_TRUE(m_conduit->enabled());

  m_conduit.reset();
  EXPECT_EQ(running_conduit(), nullptr);
}

TEST_F(ConduitTest, ACommandBeforeTheClientIsReadyFailsAtOnce) {
  m_conduit->start(m_client);
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 20);
  EXPECT_FALSE(m_conduit->busy());
  EXPECT_TRUE(m_screen.waiting_changes().empty()) << "the screen never waited";

  // Readiness afterwards works as usual, and the refused command was never sent.
  make_ready();
  after_command(1, [this] { answer(0); });
  EXPECT_EQ(conduit_send_command(&end_turn), 0);
  EXPECT_EQ(host_taken(NET_COMMAND).size(), 1u);
}

TEST_F(ConduitTest, CommandsReturnTheHostsAnswer) {
  make_ready();
  Command end_turn(CMD_END_TURN, 1);
  after_command(1, [this] { answer(21); });
  EXPECT_EQ(conduit_send_command(&end_turn), 21) << "refused re-entry on the host";
  after_command(2, [this] { answer(0); });
  EXPECT_EQ(conduit_send_command(&end_turn), 0);
  // An answer that does not decode still releases the command, as a refusal.
  after_command(3, [this] { host_send(NET_COMMAND_RESULT, {0, 0, 7}); });
  EXPECT_EQ(conduit_send_command(&end_turn), 20);

  const auto sent = host_taken(NET_COMMAND);
  ASSERT_EQ(sent.size(), 3u);
  auto decoded = decode_command_packet(sent[0].data.data(), sent[0].data.size());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(*decoded == end_turn);
  const std::vector<bool> waiting = {true, false, true, false, true, false};
  EXPECT_EQ(m_screen.waiting_changes(), waiting);
  EXPECT_FALSE(m_conduit->busy());
}

TEST_F(ConduitTest, ASecondCommandWhileTheFirstWaitsIsRefusedAndLeavesTheFirstAlone) {
  make_ready();
  std::atomic<int> nested{-1};
  std::atomic<bool> nested_done{false};
  // While the first command waits, the host has the client continue its turn;
  // the client window issues another command from inside that message.
  m_on_message = [&](const CaptureScreen::Posted& p) {
    if (p.id != CONDUIT_MSG_CONTINUE_TURN) return;
    Command wake(CMD_RESIGN, 0);
    nested = conduit_send_command(&wake);
    nested_done = true;
  };
  after_command(1, [&] {
    host_send(NET_CONTINUE_TURN, {0});
    if (wait_until([&] { return nested_done.load(); }, kWaitMs)) answer(33);
  });
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 33);
  EXPECT_EQ(nested.load(), 20);

  // A later command goes out as the second 'Z': the nested one never left.
  after_command(2, [this] { answer(0); });
  Command end_game(CMD_END_GAME, 0);
  EXPECT_EQ(conduit_send_command(&end_game), 0);
  const auto sent = host_taken(NET_COMMAND);
  ASSERT_EQ(sent.size(), 2u);
  auto second = decode_command_packet(sent[1].data.data(), sent[1].data.size());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->m_command_type, CMD_END_GAME);
}

TEST_F(ConduitTest, HostMessagesBecomeClientMessages) {
  make_ready();
  // Each bad message first, so that anything it wrongly posted would come
  // before the good ones.
  host_send(NET_GAME_EVENT, {1, 2, 3});              // does not decode
  host_send(NET_TURN_START, {0, 0, 0, 4, 0});        // does not decode
  host_send(NET_BUY_POINTS, simple_event(7, 0, 0));  // a simple event of the wrong type
  host_send(NET_CITY_SELECTION, simple_event(23, 0, 5));
  host_send(NET_STATUS, encode_u32_packet(2));  // only 1 means anything here
  host_send(NET_STATUS, encode_u32_packet(4));
  host_send(NET_UNIT_PICTURE_FILE, {0, 0, 0, 1, 0, 0, 0, 0, 'x', 0});  // never asked for
  host_send(NET_SOUND_FILE, {0, 0, 0, 0});
  host_send(NET_TERRAIN_PICTURE_FILE, {0});
  host_send(NET_CHAT, encode_string_packet("hello"));  // not a message of the game

  host_send(NET_GAME_EVENT, encode_event_packet(MessageEvent(0, "hello")));
  host_send(NET_TURN_START, encode_event_packet(TurnReportEvent(0, 3)));
  host_send(NET_BUY_POINTS, encode_simple_event(ValueEvent(EVENT_BUY_POINTS, 0, 100)));
  host_send(NET_CITY_SELECTION, encode_simple_event(ValueEvent(EVENT_CITY_SELECTION, 0, 2)));
  host_send(NET_PLACEMENT, encode_event_packet(PlacementEvent(0, {}, true)));
  host_send(NET_COMMAND_RESULT, encode_u32_packet(60));
  host_send(NET_CONTINUE_TURN, {0});

  ASSERT_TRUE(wait_until([&] { return m_screen.count(CONDUIT_MSG_CONTINUE_TURN) == 1; }, kWaitMs));
  const std::vector<std::pair<int32_t, int32_t>> expected = {{CONDUIT_MSG_EVENT, EVENT_MESSAGE},
                                                             {CONDUIT_MSG_TURN_REPORT, EVENT_TURN_REPORT},
                                                             {CONDUIT_MSG_BUY_POINTS, EVENT_BUY_POINTS},
                                                             {CONDUIT_MSG_CITY_SELECTION, EVENT_CITY_SELECTION},
                                                             {CONDUIT_MSG_PLACEMENT, EVENT_PLACEMENT},
                                                             {CONDUIT_MSG_COMMAND_ANSWER, -1},
                                                             {CONDUIT_MSG_CONTINUE_TURN, -1}};
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const auto& p : client_posts()) got.emplace_back(p.id, p.event_type);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(client_posts()[5].wparam, 60);
  // Every message taken out is announced to the main window.
  EXPECT_GE(m_screen.count(CONDUIT_MSG_NET_ACTIVITY), 17u);
  EXPECT_TRUE(m_screen.sounds().empty());
  // The other status values left the conversation as it was. (The client window
  // is idle before the command: it has handled everything posted so far.)
  m_screen.clear();
  after_command(1, [this] { answer(0); });
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 0);
}

TEST_F(ConduitTest, TheHostLeavingReleasesAWaitingCommand) {
  make_ready();
  after_command(1, [this] { host_send(NET_STATUS, encode_u32_packet(1)); });
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 20);
  ASSERT_TRUE(wait_until([&] { return m_screen.count(CONDUIT_MSG_HOST_LEFT) == 1; }, kWaitMs));
  EXPECT_EQ(m_screen.sounds(), std::vector<int32_t>{27});
  EXPECT_EQ(m_conduit->socket_manager().socket_count(), 0u);
  EXPECT_FALSE(m_conduit->busy());

  // Nothing more goes out, and nobody waits for an answer that cannot come.
  EXPECT_EQ(conduit_send_command(&end_turn), 20);
  EXPECT_EQ(host_taken(NET_COMMAND).size(), 1u);
  EXPECT_EQ(m_screen.count(CONDUIT_MSG_CONNECTION_LOST), 0u);
}

TEST_F(ConduitTest, ALostConnectionIsReportedAndReleasesAWaitingCommand) {
  make_ready();
  after_command(1, [this] { ::shutdown(m_server, SHUT_RDWR); });
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 20);
  ASSERT_TRUE(wait_until([&] { return m_screen.count(CONDUIT_MSG_CONNECTION_LOST) == 1; }, kWaitMs));
  EXPECT_EQ(conduit_send_command(&end_turn), 20);
  EXPECT_FALSE(m_conduit->busy());
  EXPECT_EQ(m_screen.count(CONDUIT_MSG_HOST_LEFT), 0u);
}

TEST_F(ConduitTest, OnlyTheHostsConnectionReachesTheClient) {
  make_ready();
  // A seat notice that does not come through the server connection, numbered as
  // the host's next message will be.
  const uint32_t next = m_host.with_lock([&] { return m_host.connections.at(m_server)->entry.m_next_send; });
  const auto notice = encode_event_packet(MessageEvent(0, "_DDI![2][1]"));
  FragmentHeader h;
  h.m_sequence = h.m_first = h.m_last = next;
  h.m_type = NET_GAME_EVENT;
  m_conduit->store_received_fragment(m_client + 1000, Fragment::build(h, notice.data(), notice.size()));
  // Time in which a fragment wrongly kept would have been taken out.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_send(NET_CONTINUE_TURN, {0});
  ASSERT_TRUE(wait_until([&] { return m_screen.count(CONDUIT_MSG_CONTINUE_TURN) == 1; }, kWaitMs));
  EXPECT_EQ(m_screen.count(CONDUIT_MSG_EVENT), 0u);

  // The same notice from the host is passed on.
  host_send(NET_GAME_EVENT, notice);
  ASSERT_TRUE(wait_until([&] { return m_screen.count(CONDUIT_MSG_EVENT) == 1; }, kWaitMs));
}

TEST_F(ConduitTest, LeavingTellsTheHostAndEndsTheConversation) {
  make_ready();
  leave_remote_game();
  ASSERT_TRUE(wait_until([&] { return m_host.count_taken(m_server, NET_STATUS) == 1; }, kWaitMs));
  int32_t status = 0;
  const auto taken = host_taken(NET_STATUS);
  ASSERT_TRUE(decode_u32_packet(taken[0].data.data(), taken[0].data.size(), status));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m_conduit->socket_manager().socket_count(), 0u);
  Command end_turn(CMD_END_TURN, 0);
  EXPECT_EQ(conduit_send_command(&end_turn), 20);

  // Going away closes the connection to the host.
  m_conduit.reset();
  EXPECT_TRUE(wait_until([&] { return m_host.failures(m_server) == 1; }, kWaitMs));
}

}  // namespace
