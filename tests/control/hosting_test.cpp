// Hosting: listening in the lobby, the in-game login of returning players with
// its failures and grace time, login completion and file requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Source/command.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "packets/pregame_packets.h"
#include "settings/util.h"
#include "tests/control/support/hosted_game.h"
#include "tests/control/support/net_test_client.h"
#include "tests/support/temp_install.h"

namespace {

using nettest::CaptureScreen;
using nettest::eventually;
using nettest::HostedGame;
using nettest::NetTestClient;

constexpr const char* kWrongVersion = "CONTROL: A Player Failed To Login (Wrong Ntw Version)";
constexpr const char* kInvalidPassword = "CONTROL: A Player Failed To Login (Invalid Password)";
constexpr const char* kInvalidMessage = "CONTROL: A Player Failed To Login (Invalid Message)";

// A listening socket on an ephemeral port, kept open by the test.
struct BusyPort {
  BusyPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~BusyPort() { ::close(fd); }
  int fd = -1;
  int port = 0;
};

class LobbyListening : public ::testing::Test {
 protected:
  void SetUp() override { set_screen_services(&m_screen); }
  void TearDown() override {
    m_controller.stop_listening();
    set_screen_services(nullptr);
  }
  CaptureScreen m_screen;
  GameController m_controller;
};

TEST_F(LobbyListening, RefusesWithoutAFreePlaceAndWhenThePortIsTaken) {
  EXPECT_EQ(m_controller.start_listening(0, 0, nullptr), 20);
  EXPECT_EQ(m_controller.m_listen_socket, INVALID_SOCKET);

  BusyPort busy;
  EXPECT_EQ(m_controller.start_listening(2, busy.port, nullptr), 68);
  EXPECT_EQ(m_controller.m_listen_socket, INVALID_SOCKET);
}

TEST_F(LobbyListening, PostsEachAcceptedSocketAndEndsWhenThePlacesAreTaken) {
  ASSERT_EQ(m_controller.start_listening(1, 0, "gpw"), 0);
  // Listening twice is refused while the first listener runs.
  EXPECT_EQ(m_controller.start_listening(1, 0, "gpw"), 20);
  const int port = m_controller.listening_port();
  ASSERT_GT(port, 0);

  const Socket client = create_socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(socket_connect(client, "127.0.0.1", port, 5000), 0);
  ASSERT_TRUE(eventually([&] { return !m_screen.posted(2026).empty(); }));
  const auto accepted = m_screen.posted(2025);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_GE(accepted[0].wparam, 0);
  EXPECT_EQ(m_controller.accept_count(), 1);
  EXPECT_TRUE(m_screen.posted(2024).empty());

  // No place is left while the accepted player holds his.
  EXPECT_EQ(m_controller.start_listening(1, 0, "gpw"), 20);
  m_controller.release_accept_slot();
  EXPECT_EQ(m_controller.accept_count(), 0);
  // Releasing a slot that was never taken keeps the count at zero.
  m_controller.release_accept_slot();
  EXPECT_EQ(m_controller.accept_count(), 0);
  socket_close(static_cast<Socket>(accepted[0].wparam));
  socket_close(client);
}

TEST_F(LobbyListening, AFailedAcceptPosts2024AndLeavesTheCountAlone) {
  ASSERT_EQ(m_controller.start_listening(3, 0, nullptr), 0);
  // A listener shut down under the thread makes its accept fail.
  ::shutdown(m_controller.m_listen_socket, SHUT_RDWR);
  ASSERT_TRUE(eventually([&] { return !m_screen.posted(2024).empty(); }));
  EXPECT_EQ(m_controller.accept_count(), 0);
  EXPECT_TRUE(m_screen.posted(2025).empty());
  EXPECT_TRUE(eventually([&] { return m_controller.listening_port() == 0; }));
}

TEST_F(LobbyListening, StopListeningEndsTheThreadAndClosesTheSocket) {
  ASSERT_EQ(m_controller.start_listening(2, 0, nullptr), 0);
  const int port = m_controller.listening_port();
  EXPECT_EQ(m_controller.stop_listening(), 0);
  EXPECT_EQ(m_controller.m_listen_socket, INVALID_SOCKET);
  // The port is free again: listening on it works.
  EXPECT_EQ(m_controller.start_listening(2, port, nullptr), 0);
}

// ---- the in-game login

TEST(HostingLogin, EachFailedLoginIsDroppedWithStatus2AndItsReasonPostedIntoTheGame) {
  HostedGame game;
  game.controller.m_config.m_password = "gpw";
  ASSERT_TRUE(game.start());
  NetTestClient bob;
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw", "gpw"));

  struct Case {
    const char* what;
    std::function<void(NetTestClient&)> send;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"wrong network version", [](NetTestClient& c) { c.send_login("Ann", "apw", "gpw", 999999); }, kWrongVersion},
      {"wrong seat password", [](NetTestClient& c) { c.send_login("Ann", "nope", "gpw"); }, kInvalidPassword},
      {"wrong game password", [](NetTestClient& c) { c.send_login("Ann", "apw", "other"); }, kInvalidPassword},
      {"no game password", [](NetTestClient& c) { c.send_login("Ann", "apw", nullptr); }, kInvalidPassword},
      {"seat not waiting", [](NetTestClient& c) { c.send_login("Bob", "bpw", "gpw"); }, kInvalidPassword},
      {"unknown name", [](NetTestClient& c) { c.send_login("Cyd", "apw", "gpw"); }, kInvalidPassword},
      {"message before login", [](NetTestClient& c) { c.send(NET_CLIENT_READY, {0}); }, kInvalidMessage},
      {"unreadable login",
       [](NetTestClient& c) {
         c.send(NET_LOGIN, {1, 2, 3});
       },
       kInvalidMessage},
  };
  // Bob's own login notices come first.
  ASSERT_TRUE(bob.wait_text("_DDI![2][0]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t texts_seen = bob.texts().size();
    NetTestClient client;
    ASSERT_TRUE(client.connect(game.port));
    c.send(client);
    EXPECT_TRUE(client.wait_lost());
    EXPECT_TRUE(client.wait_status(2, 2000));
    EXPECT_TRUE(bob.wait_for([&] { return bob.texts().size() > texts_seen; }));
    const auto texts = bob.texts();
    ASSERT_EQ(texts.size(), texts_seen + 1);
    EXPECT_EQ(texts.back(), c.text);
    // Ann's seat still waits for her.
    EXPECT_EQ(game.controller.rejoin_count(), 1u);
    EXPECT_FALSE(game.seat_enabled(0));
  }
  EXPECT_TRUE(eventually([&] { return game.controller.connection_count() == 1; }));
  EXPECT_EQ(game.controller.accept_count(), 1);
}

TEST(HostingLogin, WithoutAGamePasswordAnyGamePasswordPasses) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient ann;
  ASSERT_TRUE(ann.connect(game.port));
  ann.send_login("Ann", "apw", "whatever");
  EXPECT_TRUE(ann.wait_status(7));
  EXPECT_EQ(game.controller.rejoin_count(), 1u);
}

TEST(HostingLogin, ASilentConnectionIsDroppedAfterItsGraceWhileAnotherLogsInMeanwhile) {
  HostedGame game;
  game.controller.set_login_grace_ms(3000);
  ASSERT_TRUE(game.start());
  NetTestClient silent;
  ASSERT_TRUE(silent.connect(game.port));
  ASSERT_TRUE(eventually([&] { return game.controller.connection_count() == 1; }));

  NetTestClient bob;
  ASSERT_TRUE(bob.connect(game.port));
  bob.send_login("Bob", "bpw");
  ASSERT_TRUE(bob.wait_status(7));
  // Bob got in while the silent connection still had its grace time.
  EXPECT_FALSE(silent.lost());

  EXPECT_TRUE(silent.wait_lost(15000));
  EXPECT_EQ(silent.statuses(), std::vector<uint32_t>{2});
  EXPECT_TRUE(eventually([&] { return game.controller.connection_count() == 1; }));
  EXPECT_EQ(game.controller.accept_count(), 1);
  EXPECT_FALSE(bob.lost());
}

TEST(HostingLogin, RepeatedFailuresFromOneAddressDelayItsNextLogin) {
  HostedGame game;
  game.controller.set_login_retry_delay(300, 600);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(game.controller.login_retry_delay("127.0.0.1"), 0u);
  const std::vector<uint32_t> expected = {300, 600, 600};
  for (uint32_t delay : expected) {
    NetTestClient client;
    ASSERT_TRUE(client.connect(game.port));
    client.send_login("Ann", "wrong");
    ASSERT_TRUE(client.wait_lost());
    EXPECT_EQ(game.controller.login_retry_delay("127.0.0.1"), delay);
  }
  // The next connection from the address is served only once the delay is over.
  NetTestClient ann;
  const auto begun = std::chrono::steady_clock::now();
  ASSERT_TRUE(ann.connect(game.port));
  ann.send_login("Ann", "apw");
  ASSERT_TRUE(ann.wait_status(7));
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(400));
  // A success forgets the failures.
  EXPECT_EQ(game.controller.login_retry_delay("127.0.0.1"), 0u);
}

// ---- login completion, leaving and coming back

TEST(HostingRejoin, TheCurrentPlayerGetsItsSnapshotItsTurnAndTheMissingSeats) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient ann;
  ASSERT_TRUE(ann.connect(game.port));
  ann.send_login("Ann", "apw");
  ASSERT_TRUE(ann.wait_status(7));
  ASSERT_TRUE(ann.load_databases());
  // The databases came in order, unit database first, one record per request.
  const auto all = ann.all();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[1].type, NET_UNIT_DB_HEADER);
  EXPECT_GT(ann.count(NET_UNIT_TYPE), 0u);
  EXPECT_EQ(ann.count(NET_TERRAIN_DB_HEADER), 1u);
  EXPECT_FALSE(game.seat_enabled(0));

  ann.send(NET_CLIENT_READY, {0});
  ASSERT_TRUE(ann.wait_count(NET_CONTINUE_TURN, 1));
  ASSERT_TRUE(ann.wait_text("_DDI![2][1]"));
  EXPECT_TRUE(game.seat_enabled(0));
  const auto events = ann.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()->m_event_type, EVENT_SNAPSHOT);
  EXPECT_TRUE(ann.has_text("_DDI![1][0]"));
  EXPECT_TRUE(ann.has_text("Ann has logged in."));
  EXPECT_TRUE(game.screen.played(23));
}

TEST(HostingRejoin, ALeavingPlayerFreesHisSeatForHisReturn) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  NetTestClient bob;
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));
  // Bob does not move first: no 'n'.
  EXPECT_EQ(bob.count(NET_CONTINUE_TURN), 0u);
  {
    NetTestClient ann;
    ASSERT_TRUE(ann.join(game.port, "Ann", "apw"));
    EXPECT_TRUE(ann.wait_count(NET_CONTINUE_TURN, 1));
    ASSERT_TRUE(bob.wait_text("Ann has logged in."));
    EXPECT_TRUE(bob.has_text("_DDI![1][0]"));
    // Nobody is missing for Ann.
    EXPECT_FALSE(ann.has_text("_DDI![2][1]"));
    EXPECT_EQ(game.controller.rejoin_count(), 0u);

    ann.send_status(1);
    ASSERT_TRUE(bob.wait_text("Ann has disconnected."));
    EXPECT_TRUE(bob.has_text("_DDI![2][0]"));
    EXPECT_FALSE(game.seat_enabled(0));
    EXPECT_EQ(game.controller.rejoin_count(), 1u);
    EXPECT_TRUE(game.screen.played(27));
    EXPECT_TRUE(ann.wait_lost());
  }
  EXPECT_EQ(game.controller.accept_count(), 1);

  NetTestClient again;
  ASSERT_TRUE(again.join(game.port, "Ann", "apw"));
  EXPECT_TRUE(again.wait_count(NET_CONTINUE_TURN, 1));
  EXPECT_TRUE(game.seat_enabled(0));
  EXPECT_EQ(game.controller.rejoin_count(), 0u);
}

TEST(HostingRejoin, ALostConnectionPosts1535AndItsSeatWaitsAgain) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  {
    NetTestClient bob;
    ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));
    EXPECT_TRUE(game.seat_enabled(1));
  }
  ASSERT_TRUE(eventually([&] { return !game.screen.posted(1535).empty(); }));
  EXPECT_EQ(game.screen.posted(1535).back().lparam, 1);
  EXPECT_FALSE(game.seat_enabled(1));
  EXPECT_EQ(game.controller.rejoin_count(), 2u);
  EXPECT_EQ(game.controller.connection_count(), 0u);
  EXPECT_EQ(game.controller.accept_count(), 0);
}

// ---- a saved network game loaded again

TEST(HostingRejoin, ALoadedGameTakesItsPlayersBackByTheirSavedSeatsAndPlaysOn) {
  HostedGame game;
  ASSERT_TRUE(game.start());
  testsupport::TempDir folder;
  {
    // Ann plays her turn; the game is saved with Bob to move.
    NetTestClient ann;
    ASSERT_TRUE(ann.join(game.port, "Ann", "apw"));
    ASSERT_TRUE(ann.wait_count(NET_CONTINUE_TURN, 1));
    ann.send_command(Command(CMD_END_TURN, 0));
    ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 1));
    EXPECT_EQ(ann.command_results().front(), 0u);
    ASSERT_EQ(game.controller.save_game(folder.path().c_str(), "net.qsg"), 0);
  }

  ASSERT_EQ(game.controller.load_game(folder.file("net.qsg").c_str()), 0);
  const int32_t turn = game.controller.m_engine->m_turn;
  ASSERT_EQ(game.controller.m_engine->m_cur_player, 1);
  // Nobody is connected yet, and the host sees who is missing.
  EXPECT_EQ(game.controller.missing_network_seats(), (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(game.seat_enabled(0));
  EXPECT_FALSE(game.seat_enabled(1));
  const int port = game.controller.listening_port();
  ASSERT_GT(port, 0);
  EXPECT_TRUE(game.controller.pump_running());
  game.controller.begin_play();
  ASSERT_TRUE(game.controller.m_player_manager->wait_initialized(10000));

  // A wrong password does not take a saved seat.
  NetTestClient impostor;
  ASSERT_TRUE(impostor.connect(port));
  impostor.send_login("Bob", "apw");
  EXPECT_TRUE(impostor.wait_lost());
  EXPECT_EQ(game.controller.missing_network_seats(), (std::vector<int32_t>{0, 1}));

  // Bob, whose move it is, comes back with his saved name and password and plays.
  NetTestClient bob;
  ASSERT_TRUE(bob.join(port, "Bob", "bpw"));
  ASSERT_TRUE(bob.wait_count(NET_CONTINUE_TURN, 1));
  ASSERT_TRUE(bob.wait_text("_DDI![2][0]"));
  EXPECT_EQ(game.controller.missing_network_seats(), std::vector<int32_t>{0});
  EXPECT_TRUE(game.seat_enabled(1));
  bob.send_command(Command(CMD_END_TURN, 1));
  ASSERT_TRUE(bob.wait_count(NET_COMMAND_RESULT, 1));
  EXPECT_EQ(bob.command_results().front(), 0u);

  // The round is complete; Ann comes back to the next turn, hers, and plays it.
  NetTestClient ann;
  ASSERT_TRUE(ann.join(port, "Ann", "apw"));
  ASSERT_TRUE(ann.wait_count(NET_CONTINUE_TURN, 1));
  EXPECT_TRUE(game.controller.missing_network_seats().empty());
  ASSERT_TRUE(bob.wait_text("Ann has logged in."));
  EXPECT_EQ(game.controller.m_engine->m_turn, turn + 1);
  ann.send_command(Command(CMD_END_TURN, 0));
  ASSERT_TRUE(ann.wait_count(NET_COMMAND_RESULT, 1));
  EXPECT_EQ(ann.command_results().front(), 0u);
  EXPECT_TRUE(bob.wait_for([&] { return game.controller.m_engine->m_cur_player == 1; }));
}

TEST(HostingRejoin, ALoadedGameWhosePortIsTakenSaysSoAndLeavesNoGame) {
  HostedGame game;
  BusyPort busy;
  game.controller.m_config.m_accept_port = busy.port;
  ASSERT_TRUE(game.controller.start_game() == 0);
  testsupport::TempDir folder;
  ASSERT_EQ(game.controller.save_game(folder.path().c_str(), "net.qsg"), 0);
  // Nobody could come back to it: the load fails with the listener's code.
  EXPECT_EQ(game.controller.load_game(folder.file("net.qsg").c_str()), 68);
  EXPECT_EQ(game.controller.m_engine, nullptr);
  EXPECT_EQ(game.controller.m_player_manager, nullptr);
  EXPECT_FALSE(game.controller.pump_running());
  ASSERT_FALSE(game.controller.errors().empty());
  EXPECT_EQ(game.controller.errors().back(), 68);
}

// ---- file requests

TEST(HostingFiles, ServesPlainNamesFromTheDatabaseFoldersOnly) {
  HostedGame game;
  testsupport::TempDir units, terrain, outside;
  const std::string sound(300, 's');
  std::ofstream(units.path() + "/boom.wav") << sound;
  std::ofstream(terrain.path() + "/grass.bmp") << "terrain picture";
  std::ofstream(outside.path() + "/secret.txt") << "secret";
  ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(), (units.path() + "/link.wav").c_str()), 0);
  replace_string(game.controller.m_config.m_unit_db.directory, units.path().c_str());
  replace_string(game.controller.m_config.m_terr_db.directory, terrain.path().c_str());
  ASSERT_TRUE(game.start());
  NetTestClient bob;
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw"));

  PendingFileRequests pending;
  testsupport::TempDir received;
  auto fetch = [&](char request, char answer, const char* name) {
    pending.expect(received.path(), name);
    const std::size_t before = bob.count(answer);
    bob.send(request, nettest::file_request_body(name));
    EXPECT_TRUE(bob.wait_count(answer, before + 1));
    const auto m = bob.messages(answer).back();
    return decode_file_transfer(received.path().c_str(), m.data.data(), m.data.size(), pending);
  };
  EXPECT_EQ(fetch(NET_SOUND_REQUEST, NET_SOUND_FILE, "boom.wav"), FileTransferResult::stored);
  std::ifstream in(received.path() + "/boom.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sound);
  EXPECT_EQ(fetch(NET_TERRAIN_PICTURE_REQUEST, NET_TERRAIN_PICTURE_FILE, "grass.bmp"), FileTransferResult::stored);
  // The unit pictures share the unit folder; the terrain folder is not theirs.
  EXPECT_EQ(fetch(NET_UNIT_PICTURE_REQUEST, NET_UNIT_PICTURE_FILE, "grass.bmp"), FileTransferResult::missing);
  EXPECT_EQ(fetch(NET_SOUND_REQUEST, NET_SOUND_FILE, "none.wav"), FileTransferResult::missing);
  // A link out of the folder is not followed.
  EXPECT_EQ(fetch(NET_SOUND_REQUEST, NET_SOUND_FILE, "link.wav"), FileTransferResult::missing);
  EXPECT_FALSE(bob.lost());
}

}  // namespace
