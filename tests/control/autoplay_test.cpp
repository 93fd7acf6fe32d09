// The headless game runner on the staged installation's default configuration:
// it plays the turns asked for, prints a line per seat and turn and a result, and
// a seeded run repeats exactly, its saved game too. Wrong seats and options get a
// clear refusal.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Source/command.h"
#include "Source/game_unit.h"
#include "control/saved_game.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/ai_registry.h"
#include "tests/control/support/net_test_client.h"
#include "tests/control/support/autoplay_run.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

namespace {

using controltest::ToolRun;

// Runs the headless game tool and judges it from outside by exit code, printed output and error
// text. run() picks a configuration and hands it with the arguments to the shared launcher, and
// lines() splits the output so that tests can index the seat lines and check the closing result
// line. Repeatability is tested by running the same seed twice and comparing the whole output.
// Changed configurations and saved games go into m_dir, and one helper decodes a saved game inside
// the test process. The network test differs: the tool runs on a second thread while the test
// plays the client.
class AutoplayTest : public ::testing::Test {
 protected:
  // Runs the tool on the staged AllDefault.qcf with the arguments.
  ToolRun run(const std::string& arguments, const std::string& config = "") const {
    // An empty config stands for the staged default, so the rows of a case table can leave that
    // field blank.
    const std::string qcf = config.empty() ? std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf" : config;
    return controltest::run_autoplay(m_dir, qcf, arguments);
  }

  static std::vector<std::string> lines(const std::string& text) { return controltest::output_lines(text); }

  testsupport::TempDir m_dir;
};

TEST_F(AutoplayTest, SeededRunOfTheDefaultConfigurationPlaysTheTurnsAndRepeats) {
  // Both seats are set to pass because seat 0 of the default configuration is a local human, which
  // the tool refuses to run.
  const std::string args = "--seat 0=pass --seat 1=pass --turns 5 --seed 7";
  const ToolRun first = run(args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::vector<std::string> out = lines(first.out);
  // Five turns of two seats give ten seat lines, and the result line makes eleven.
  ASSERT_EQ(out.size(), 11u) << first.out;
  // Seat lines come in turn order, then seat order: turn 3, seat 1 is at index 2 * 2 + 1 = 5.
  // Comparing rfind(text, 0) with 0 is a prefix test, so the unit counts after the prefix stay
  // free to vary.
  for (int turn = 1; turn <= 5; ++turn)
    for (int seat = 0; seat < 2; ++seat)
      EXPECT_EQ(out[static_cast<std::size_t>(2 * (turn - 1) + seat)]
                    .rfind("turn " + std::to_string(turn) + " seat " + std::to_string(seat) + ": units ", 0),
                0u)
          << first.out;
  EXPECT_EQ(out.back(), "result: turns 5, phase 80, winner none");

  const ToolRun second = run(args);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

TEST_F(AutoplayTest, TwoComputerSeatsPlayASeededGameThatRepeats) {
  // The default configuration with seat 0 given to the default plug-in as well.
  std::string qcf = testsupport::read_file(std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf");
  const std::size_t seat0 = qcf.find("PROP_PLAYER_0=");
  ASSERT_NE(seat0, std::string::npos);
  const std::size_t end = qcf.find_first_of("\r\n", seat0);
  // Only the text up to the line end is replaced, so the file keeps its own line terminator, be it
  // CR LF or LF alone.
  qcf.replace(seat0, end - seat0,
              "PROP_PLAYER_0=[4][NULL][Brannock.dll][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][1][]");
  // The changed text is written to the test's own folder, which leaves the staged configuration as
  // the other tests expect it.
  const std::string config = m_dir.file("TwoAI.qcf");
  testsupport::write_file(config, qcf);

  const ToolRun first = run("--turns 3 --seed 5", config);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::vector<std::string> out = lines(first.out);
  // Three turns of two seats plus the result line; the loop below therefore covers indices 0 to 5.
  ASSERT_EQ(out.size(), 7u) << first.out;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NE(out[i].find(" playing"), std::string::npos) << first.out;
  EXPECT_EQ(out.back(), "result: turns 3, phase 80, winner none");

  const ToolRun second = run("--turns 3 --seed 5", config);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

// What a first game offers the sides: both seats played by the computer, the
// home land of each seat told once as play begins and the first contact once.
TEST_F(AutoplayTest, TheSurveyTellsEachSeatsHomeLandAndTheFirstContact) {
  const ToolRun first = run("--seat 0=ai --turns 40 --seed 3 --survey");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  std::vector<std::string> homes, contacts;
  // Survey lines share the output with the turn lines, so they are sorted by prefix and not by
  // position.
  for (const std::string& line : lines(first.out)) {
    if (line.rfind("survey seat ", 0) == 0) homes.push_back(line);
    if (line.rfind("survey contact: turn ", 0) == 0) contacts.push_back(line);
    if (line.rfind("turn ", 0) == 0) EXPECT_NE(line.find(" playing"), std::string::npos) << line;
  }
  ASSERT_EQ(homes.size(), 2u) << first.out;
  for (int seat = 0; seat < 2; ++seat) {
    int s = -1, squares = 0, cities = 0, own = 0;
    // sscanf returns the number of values it stored, so 4 means that the wording matched as far as
    // the last number.
    ASSERT_EQ(std::sscanf(homes[static_cast<std::size_t>(seat)].c_str(), "survey seat %d: home squares %d cities %d own %d",
                          &s, &squares, &cities, &own),
              4)
        << homes[static_cast<std::size_t>(seat)];
    EXPECT_EQ(s, seat);
    // Each seat starts with its cities on its home land.
    EXPECT_GE(squares, 1);
    // A seat's own cities are counted among the cities of its home land, so own can equal cities
    // but not exceed it.
    EXPECT_GE(cities, own);
    EXPECT_GE(own, 1);
  }
  // No contact line at all is accepted too, since the sides need not meet within the turn limit.
  EXPECT_LE(contacts.size(), 1u) << first.out;
  const ToolRun second = run("--seat 0=ai --turns 40 --seed 3 --survey");
  EXPECT_EQ(second.out, first.out);
}

// The turn and phase that a saved game stands at; -1 for both when it does not read.
std::pair<int32_t, int32_t> saved_turn_and_phase(const std::string& path, const std::string& state_folder) {
  testsupport::ScopedEnv state_home("XDG_STATE_HOME", state_folder);
  std::vector<uint8_t> stream;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // The short circuit keeps a null file away from inflate_file. The file is closed before the
  // outcome is looked at, so a failed read does not leave it open.
  const bool inflated = f && inflate_file(f, stream) == 0;
  if (f) std::fclose(f);
  std::pair<int32_t, int32_t> at{-1, -1};
  if (!inflated) return at;
  const AIRegistry no_plugins;
  // Declared outside the inner block so that it outlives the decoded engine. It dies on return, so
  // the current unit database must be reset before then, or that pointer would be left dangling.
  GameConfig config;
  {
    DecodedSavedGame decoded;
    // A failed decode or a missing engine leaves the pair at -1, which matches no expected turn
    // and so fails the caller's comparison.
    if (decode_saved_game_stream(stream.data(), stream.size(), no_plugins, config, decoded) == 0 && decoded.engine)
      at = {decoded.engine->m_turn, decoded.engine->m_phase};
  }
  // The engine made the configuration's unit database the current one.
  set_current_unit_db(nullptr);
  return at;
}

TEST_F(AutoplayTest, SeededAllComputerRunsStopAtTheTurnLimitAndSaveTheSameGame) {
  // Every seat a computer player: at the limit no seat plays on into the next
  // turn, so two runs print and save the very same game.
  constexpr int kTurns = 3;
  for (const int seats : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(seats) + " seats");
    const std::string config = controltest::computer_seats_config(m_dir, seats);
    ASSERT_FALSE(config.empty());
    ToolRun runs[2];
    std::string saved[2];
    for (int i = 0; i < 2; ++i) {
      // Seat count and run number are both in the name, as in all_ai_8_1.qsg, so the second run
      // does not overwrite the file it is compared with.
      const std::string file = m_dir.file("all_ai_" + std::to_string(seats) + "_" + std::to_string(i) + ".qsg");
      runs[i] = run("--turns " + std::to_string(kTurns) + " --seed 17 --save " + file, config);
      ASSERT_EQ(runs[i].exit_code, 0) << runs[i].err;
      saved[i] = testsupport::read_file(file);
    }
    const std::vector<std::string> out = lines(runs[0].out);
    // With three turns this is 7, 10 and 25 lines for 2, 3 and 8 seats.
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kTurns * seats + 1)) << runs[0].out;
    // The 3 is spelled out here, so a change of kTurns has to be made in this text as well.
    EXPECT_EQ(out.back(), "result: turns 3, phase 80, winner none");
    EXPECT_EQ(runs[1].out, runs[0].out);
    ASSERT_FALSE(saved[0].empty());
    EXPECT_EQ(saved[1].size(), saved[0].size());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message instead of two
    // binary files.
    EXPECT_TRUE(saved[1] == saved[0]) << "the saved games differ";
    // Turn 3 was played out and the next one had only begun when the game ended.
    const std::pair<int32_t, int32_t> expected{kTurns + 1, PHASE_GAME_OVER};
    // Reading the first file is enough, as the bytes were compared above. The saved turn is 4
    // although the result line reports 3.
    EXPECT_EQ(saved_turn_and_phase(m_dir.file("all_ai_" + std::to_string(seats) + "_0.qsg"), m_dir.file("state")),
              expected);
  }
}

TEST_F(AutoplayTest, AClosedOpponentLeavesTheOtherSeatTheWinner) {
  const ToolRun r = run("--seat 0=pass --seat 1=closed --turns 5 --seed 7");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind("result: turns ", 0), 0u);
  // The turn count is not checked, because a game with a winner may stop before the limit of 5.
  EXPECT_NE(out.back().find("phase 80, winner 0"), std::string::npos) << r.out;
}

TEST_F(AutoplayTest, TheGameIsSavedAtTheEndWhenAsked) {
  const std::string file = m_dir.file("end.qsg");
  const ToolRun r = run("--seat 0=pass --seat 1=pass --turns 2 --seed 3 --save " + file);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Kept as int so that EOF from an empty file stays distinct from a byte value.
  const int first = std::fgetc(f);
  std::fclose(f);
  EXPECT_EQ(first, 0x78);  // a zlib stream

  // The arguments are well formed and only the writing fails, hence exit code 1 and not the 2
  // given for bad options.
  const ToolRun unwritable = run("--seat 0=pass --seat 1=pass --turns 2 --seed 3 --save /nonexistent-folder/out.qsg");
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.err.find("cannot save the game"), std::string::npos) << unwritable.err;
}

TEST_F(AutoplayTest, AHostedNetworkSeatIsPlayedByARemoteClient) {
  std::string qcf = testsupport::read_file(std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf");
  const std::size_t seat0 = qcf.find("PROP_PLAYER_0=");
  ASSERT_NE(seat0, std::string::npos);
  const std::size_t end = qcf.find_first_of("\r\n", seat0);
  qcf.replace(seat0, end - seat0,
              "PROP_PLAYER_0=[3][Remy][NULL][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][1][]");
  const std::string config = m_dir.file("Hosted.qcf");
  testsupport::write_file(config, qcf);

  // Configurations keep no names for network seats.
  const ToolRun nameless = run("--host --seat 1=pass --turns 1", config);
  // The name in the second field of the seat line does not count; the run below supplies it with
  // --login.
  EXPECT_EQ(nameless.exit_code, 1);
  EXPECT_NE(nameless.err.find("network seat 0 has no name to log in with"), std::string::npos) << nameless.err;

  // A port that was free a moment ago.
  int port = 0;
  {
    // The zeroed address asks for port 0, which lets the system choose a free port; getsockname
    // then tells which one. The socket is closed again so that the tool can bind that port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::close(fd);
  }

  ToolRun result;
  const std::string arguments =
      "--host --port " + std::to_string(port) + " --login 0=Remy:rpw --seat 1=pass --turns 2 --seed 3";
  // The lambda holds references to result, arguments and config, so they must live until the join.
  // From here to the join use only EXPECT checks: a failing ASSERT would return with the thread
  // still joinable, and its destructor would end the whole test program.
  std::thread tool([&] { result = run(arguments, config); });
  nettest::NetTestClient remy;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool connected = false;
  // The tool needs some time before it listens, so the client retries every 100 ms for up to 60
  // seconds. The assignment in the condition keeps the outcome of the last attempt.
  while (!(connected = remy.connect(port)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(connected);
  if (connected) {
    // The tool speaks the network version its settings loader sets.
    constexpr int32_t kNetworkVersion = 105;
    EXPECT_TRUE(remy.send_login("Remy", "rpw", nullptr, kNetworkVersion));
    EXPECT_TRUE(remy.wait_status(7));
    EXPECT_TRUE(remy.load_databases());
    remy.send(NET_CLIENT_READY, {0});
    // Remy moves first: his view, then his turn.
    EXPECT_TRUE(remy.wait_count(NET_CONTINUE_TURN, 1));
    // One end-turn command is sent for each of the two turns. The first turn is announced by
    // NET_CONTINUE_TURN and the second by NET_TURN_START, so the waits must keep this order.
    remy.send_command(Command(CMD_END_TURN, 0));
    EXPECT_TRUE(remy.wait_count(NET_COMMAND_RESULT, 1));
    EXPECT_EQ(remy.command_results(), std::vector<uint32_t>{0});
    EXPECT_TRUE(remy.wait_count(NET_TURN_START, 1));
    remy.send_command(Command(CMD_END_TURN, 0));
    // The game ends after turn 2, and the host says so.
    EXPECT_TRUE(remy.wait_status(1, 60000));
  }
  // The join comes before the first look at result, which the other thread writes.
  tool.join();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> out = lines(result.out);
  ASSERT_FALSE(out.empty()) << result.err;
  EXPECT_EQ(out.back(), "result: turns 2, phase 80, winner none");
  EXPECT_NE(result.err.find("hosting on port " + std::to_string(port)), std::string::npos) << result.err;
}

TEST_F(AutoplayTest, RefusesWhatItCannotRun) {
  struct Case {
    std::string arguments;
    std::string config;
    int exit_code;
    std::string message;
  };
  // Code 2 marks a faulty option, code 1 a configuration that is missing or cannot be played as it
  // stands. The message is a fragment looked for in the error text. Zero is refused for --turns
  // and --port with the same words as a missing number.
  const std::vector<Case> cases = {
      {"--seat 1=closed", "", 1, "seat 0 is for a human at this machine; replace it with --seat 0=pass"},
      {"--seat 0=pass --seat 1=closed --save", "", 2, "--save needs a file name"},
      {"--seat 0=pass --seat 5=closed", "", 2, "--seat 5: the game has 2 seats"},
      {"--seat 0=open", "", 2, "--seat needs I=closed, I=pass or I=ai"},
      {"--turns 0", "", 2, "--turns needs a number"},
      {"--seed seven", "", 2, "--seed needs a number"},
      {"--seat 0=pass", m_dir.file("missing.qcf"), 1, "no configuration file"},
      {"--seat 0=pass --port 4000", "", 2, "--port needs --host"},
      {"--host --port 0", "", 2, "--port needs a number"},
      {"--seat 0=pass --login 1=Ann", "", 2, "--login needs --host"},
      {"--host --login 1", "", 2, "--login needs I=NAME"},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.arguments, c.config);
    // EXPECT lets the remaining rows run after one fails, and the arguments in the message tell
    // which row it was.
    EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
    // A refusal must come before any game is reported, so the output may not hold a result line.
    EXPECT_EQ(r.out.find("result:"), std::string::npos) << c.arguments;
  }
}

}  // namespace
