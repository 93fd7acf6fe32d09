// Hostile peers against a hosted game: broken framing, forged logins and acks,
// commands for other seats, file names that leave the database folder,
// transfers nobody asked for, repeated logins and floods. Each gets its answer
// or its disconnect, and an honest client keeps playing throughout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "packets/pregame_packets.h"
#include "settings/util.h"
#include "tests/control/support/hosted_game.h"
#include "tests/control/support/net_test_client.h"
#include "tests/control/transport_test_support.h"

namespace {

using nettest::eventually;
using nettest::HostedGame;
using nettest::NetTestClient;
using transport_test::fragment_bytes;

enum class Outcome {
  dropped,   // the host closes the connection
  answered,  // the case checks the answer itself; the connection stays
};

struct HostileCase {
  const char* what;
  bool logged_in;  // the attacker first logs in to Ann's seat
  std::function<void(NetTestClient&)> act;
  Outcome outcome;
};

// A plain file that must never be served, and a name that reaches it.
struct Files {
  testsupport::TempDir units, terrain, outside;
  Files() {
    std::ofstream(units.path() + "/ok.wav") << "sound";
    std::ofstream(outside.path() + "/secret") << "secret";
    ::symlink((outside.path() + "/secret").c_str(), (units.path() + "/escape.wav").c_str());
    ::mkdir((units.path() + "/folder.wav").c_str(), 0700);
  }
};

// Sends the request and then one for ok.wav; true when only ok.wav was answered
// (answers come in order, so the first request got none).
// A request for a name that is not plain is answered as a missing file: its
// name and no bytes.
bool answered_missing(NetTestClient& c, char request, const std::string& name) {
  const char answer = static_cast<char>(request - 'a' + 'A');
  const std::size_t before = c.count(answer);
  c.send(request, nettest::file_request_body(name));
  if (!c.wait_count(answer, before + 1)) return false;
  const auto got = c.messages(answer);
  return got.size() == before + 1 && nettest::read_u32(got.back().data) == name.size() + 1 &&
         nettest::read_u32(got.back().data, 4) == 0;
}

// The byte count of the answer to a request for a plain name.
uint32_t answered_size(NetTestClient& c, char request, const std::string& name) {
  const char answer = static_cast<char>(request - 'a' + 'A');
  const std::size_t before = c.count(answer);
  c.send(request, nettest::file_request_body(name));
  if (!c.wait_count(answer, before + 1)) return 0xFFFFFFFFu;
  return nettest::read_u32(c.messages(answer).back().data, 4);
}

uint32_t last_result_after(NetTestClient& c, const Command& command) {
  const std::size_t before = c.count(NET_COMMAND_RESULT);
  c.send_command(command);
  if (!c.wait_count(NET_COMMAND_RESULT, before + 1)) return 0xFFFFFFFFu;
  return c.command_results().back();
}

std::vector<uint8_t> bad_crc_fragment() {
  std::vector<uint8_t> bytes = fragment_bytes(1, NET_LOGIN, {1, 2, 3, 4});
  bytes.back() ^= 0xFF;
  return bytes;
}

std::vector<uint8_t> oversized_fragment() {
  std::vector<uint8_t> bytes = fragment_bytes(1, NET_LOGIN, {1, 2, 3, 4});
  const uint32_t length = FRAGMENT_MAX_DATA + 1;  // the header's length field, past the cap
  for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  return bytes;
}

std::vector<uint8_t> bad_marker_fragment() {
  std::vector<uint8_t> bytes = fragment_bytes(1, NET_KEEP_ALIVE, {0});
  bytes[0] = 'X';
  return bytes;
}

TEST(HostilePeer, EveryCaseGetsItsAnswerOrItsDisconnectAndTheHonestClientPlaysOn) {
  Files files;
  HostedGame game;
  game.controller.m_config.m_password = "gpw";
  replace_string(game.controller.m_config.m_unit_db.directory, files.units.path().c_str());
  replace_string(game.controller.m_config.m_terr_db.directory, files.terrain.path().c_str());
  ASSERT_TRUE(game.start());

  NetTestClient bob;
  ASSERT_TRUE(bob.join(game.port, "Bob", "bpw", "gpw"));

  const std::vector<HostileCase> cases = {
      // Framing.
      {"bad CRC", false, [](NetTestClient& c) { c.send_raw(bad_crc_fragment()); }, Outcome::dropped},
      {"length over the fragment size", false, [](NetTestClient& c) { c.send_raw(oversized_fragment()); },
       Outcome::dropped},
      {"bad marker", false, [](NetTestClient& c) { c.send_raw(bad_marker_fragment()); }, Outcome::dropped},
      {"fragment far past the window", false,
       [](NetTestClient& c) { c.send_raw(fragment_bytes(TRANSPORT_SEQUENCE_WINDOW + 50, NET_LOGIN, {0})); },
       Outcome::dropped},
      {"flood of fragments of one huge message", false,
       [](NetTestClient& c) {
         std::vector<uint8_t> stream;
         const std::vector<uint8_t> data(4096, 'x');
         for (uint32_t i = 1; i <= 300; ++i) {
           auto f = fragment_bytes(i, NET_LOGIN, data, 77, 1, 1000000);
           stream.insert(stream.end(), f.begin(), f.end());
         }
         c.send_raw(stream);
       },
       Outcome::dropped},
      // Before the login.
      {"unknown letter before login", false,
       [](NetTestClient& c) {
         c.send('q', {1, 2});
       },
       Outcome::dropped},
      {"command before login", false, [](NetTestClient& c) { c.send_command(Command(CMD_END_TURN, 0)); },
       Outcome::dropped},
      {"database request before login", false, [](NetTestClient& c) { c.send(NET_UNIT_TYPE_STORED, {0}); },
       Outcome::dropped},
      {"file request before login", false,
       [](NetTestClient& c) { c.send(NET_SOUND_REQUEST, nettest::file_request_body("ok.wav")); }, Outcome::dropped},
      {"wrong network version", false, [](NetTestClient& c) { c.send_login("Ann", "apw", "gpw", 12345); },
       Outcome::dropped},
      {"wrong game password", false, [](NetTestClient& c) { c.send_login("Ann", "apw", "guess"); }, Outcome::dropped},
      {"wrong seat password", false, [](NetTestClient& c) { c.send_login("Ann", "guess", "gpw"); }, Outcome::dropped},
      {"the honest player's seat", false, [](NetTestClient& c) { c.send_login("Bob", "bpw", "gpw"); },
       Outcome::dropped},
      {"oversized login name", false,
       [](NetTestClient& c) { c.send_login(std::string(100000, 'A').c_str(), "apw", "gpw"); }, Outcome::dropped},
      {"truncated login", false,
       [](NetTestClient& c) {
         c.send(NET_LOGIN, {0, 0, 0});
       },
       Outcome::dropped},
      {"forged acks and keep-alives before login", false,
       [](NetTestClient& c) {
         c.send(NET_ACK, transport_test::be32x2(999, 12345));
         c.send(NET_ACK, transport_test::be32x2(1, -5));
         c.send(NET_KEEP_ALIVE, transport_test::be32x2(5, 6));
         c.send(NET_RESEND_REQUEST, transport_test::be32(4000000));
         c.send_status(99);
         // Still served: a proper login gets in.
         c.send_login("Ann", "apw", "gpw");
         EXPECT_TRUE(c.wait_status(7));
       },
       Outcome::answered},
      {"short acknowledgement", false, [](NetTestClient& c) { c.send(NET_ACK, {1}); }, Outcome::dropped},
      // After the login, as Ann.
      {"command for another seat", true,
       [](NetTestClient& c) { EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 1)), 20u); }, Outcome::answered},
      {"commands for seats out of range", true,
       [](NetTestClient& c) {
         for (int32_t player : {-1, 2, 1000, INT32_MAX})
           EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, player)), 20u);
       },
       Outcome::answered},
      {"unreadable command", true,
       [](NetTestClient& c) {
         const std::size_t before = c.count(NET_COMMAND_RESULT);
         c.send(NET_COMMAND, {0, 0, 0, 200, 0, 0, 0, 0});
         EXPECT_TRUE(c.wait_count(NET_COMMAND_RESULT, before + 1));
         EXPECT_EQ(c.command_results().back(), 20u);
       },
       Outcome::answered},
      {"gift to a seat out of range", true,
       [](NetTestClient& c) { EXPECT_NE(last_result_after(c, GiftCommand(0, 77, 1)), 0u); }, Outcome::answered},
      {"path traversal names", true,
       [](NetTestClient& c) {
         for (const char* name : {"../x", "/etc/passwd", "a/../../b", "..", "sub\\ok.wav", "C:ok.wav", ""})
           EXPECT_TRUE(answered_missing(c, NET_SOUND_REQUEST, name)) << name;
         EXPECT_TRUE(answered_missing(c, NET_TERRAIN_PICTURE_REQUEST, "../../../../etc/passwd"));
       },
       Outcome::answered},
      {"names that are no plain file of the folder", true,
       [](NetTestClient& c) {
         EXPECT_EQ(answered_size(c, NET_SOUND_REQUEST, "escape.wav"), 0u);
         EXPECT_EQ(answered_size(c, NET_UNIT_PICTURE_REQUEST, "folder.wav"), 0u);
         EXPECT_EQ(answered_size(c, NET_SOUND_REQUEST, "ok.wav"), 5u);
       },
       Outcome::answered},
      {"file request with a huge length", true,
       [](NetTestClient& c) {
         std::vector<uint8_t> body = nettest::u32_body(0xFFFFFFF0u);
         body.resize(64, 'a');
         c.send(NET_SOUND_REQUEST, body);
         EXPECT_EQ(answered_size(c, NET_SOUND_REQUEST, "ok.wav"), 5u);
       },
       Outcome::answered},
      {"transfers nobody asked for", true,
       [](NetTestClient& c) {
         for (char letter : {NET_SOUND_FILE, NET_UNIT_PICTURE_FILE, NET_TERRAIN_PICTURE_FILE})
           c.send(letter, encode_file_transfer(nullptr, "ok.wav"));
         EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 1)), 20u);
       },
       Outcome::answered},
      {"login again, for the other seat", true,
       [](NetTestClient& c) {
         c.send_login("Bob", "bpw", "gpw");
         c.send_login("Ann", "apw", "gpw");
         // Still Ann: her commands for Bob's seat stay refused.
         EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 1)), 20u);
       },
       Outcome::answered},
      {"every letter the host does not take", true,
       [](NetTestClient& c) {
         const std::string letters = "12abcdefMNnOoPSGHz7xy0~";
         for (char letter : letters) c.send(letter, {0, 0, 0, 1});
         // The seat notices are the host's texts; a client's are nothing.
         c.send(NET_CHAT, encode_text_packet("_DDI![2][1]"));
         c.send(NET_SETUP_TEXT, encode_text_packet("_DDI![1][1]"));
         EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 1)), 20u);
       },
       Outcome::answered},
      {"odd and malformed status values", true,
       [](NetTestClient& c) {
         c.send_status(2);
         c.send_status(7);
         c.send_status(0xFFFFFFFFu);
         c.send(NET_STATUS, {1});
         EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 1)), 20u);
       },
       Outcome::answered},
      {"flood of small messages", true,
       [](NetTestClient& c) {
         for (int i = 0; i < 2000; ++i) c.send(NET_CHAT, {0, 0, 0, 0});
         EXPECT_EQ(last_result_after(c, Command(CMD_END_TURN, 7)), 20u);
       },
       Outcome::answered},
  };
  ASSERT_GE(cases.size(), 20u);

  std::size_t honest_results = 0;
  for (const HostileCase& hostile : cases) {
    SCOPED_TRACE(hostile.what);
    // Ann's seat waits again after the case before.
    ASSERT_TRUE(eventually([&] { return game.controller.rejoin_count() == 1; }));
    {
      NetTestClient attacker;
      ASSERT_TRUE(attacker.connect(game.port));
      if (hostile.logged_in) {
        attacker.send_login("Ann", "apw", "gpw");
        ASSERT_TRUE(attacker.wait_status(7));
        ASSERT_TRUE(attacker.load_databases());
        attacker.send(NET_CLIENT_READY, {0});
        ASSERT_TRUE(attacker.wait_count(NET_CONTINUE_TURN, 1));
      }
      hostile.act(attacker);
      if (hostile.outcome == Outcome::dropped)
        EXPECT_TRUE(attacker.wait_lost()) << "not disconnected";
      else
        EXPECT_FALSE(attacker.lost()) << "disconnected";
    }
    // The honest client is answered after every case.
    bob.send_command(Command(CMD_END_TURN, 1));
    ASSERT_TRUE(bob.wait_count(NET_COMMAND_RESULT, ++honest_results));
    EXPECT_FALSE(bob.lost());
  }
  EXPECT_TRUE(game.seat_enabled(1));
  EXPECT_TRUE(eventually([&] { return game.controller.connection_count() == 1; }));
}

}  // namespace
