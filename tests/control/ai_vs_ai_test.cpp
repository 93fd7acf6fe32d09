// Computer players against each other, headless, on the staged installation's
// default map: two to four seats play short seeded games under the runner's
// checks (engine invariants every turn, a per-turn watchdog), nothing hangs or
// crashes, and a seeded game repeats exactly. The plug-in that needs a script
// plays the same game when the host names the default plug-in's script.
#include <gtest/gtest.h>


#include <cstdio>
#include <string>
#include <vector>

#include "tests/control/support/autoplay_run.h"
#include "tests/support/temp_install.h"

namespace {

using controltest::ToolRun;

class AIvsAI : public ::testing::Test {
 protected:
  // The default configuration with its seats replaced by `seats` computer seats.
  std::string config(int seats, const std::string& dll = "Brannock.dll", const std::string& script_folder = "NULL",
                     const std::string& script_file = "NULL") const {
    const std::string file = controltest::computer_seats_config(m_dir, seats, dll, script_folder, script_file);
    EXPECT_FALSE(file.empty());
    return file;
  }

  ToolRun run(const std::string& qcf, const std::string& arguments) const {
    return controltest::run_autoplay(m_dir, qcf, arguments);
  }

  static std::vector<std::string> lines(const std::string& text) { return controltest::output_lines(text); }

  // The watchdog's limits for the CI games: generous for the sanitizers, yet a
  // hanging or runaway turn still fails well within the test's time.
  static constexpr const char* kChecked = "--check --watch-seconds 20 --watch-batches 20000";

  testsupport::TempDir m_dir;
};

TEST_F(AIvsAI, TwoToFourSeatsPlayCheckedSeededGames) {
  struct Case {
    int seats;
    int turns;
    int seed;
  };
  const Case cases[] = {{2, 15, 11}, {3, 12, 12}, {4, 10, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seats) + " seats");
    const std::string qcf = config(c.seats);
    const ToolRun r = run(qcf, "--turns " + std::to_string(c.turns) + " --seed " + std::to_string(c.seed) + " " + kChecked);
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("check failed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("watchdog"), std::string::npos) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("result: turns ", 0), 0u) << r.out;
    // The game runs to the limit unless someone won first; every turn that
    // began lists every seat.
    const bool won = out.back().find("winner none") == std::string::npos;
    if (!won) {
      EXPECT_EQ(out.back(), "result: turns " + std::to_string(c.turns) + ", phase 80, winner none");
    }
    EXPECT_EQ((out.size() - 1) % static_cast<std::size_t>(c.seats), 0u) << r.out;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
      EXPECT_NE(out[i].find(" seat " + std::to_string(i % static_cast<std::size_t>(c.seats)) + ": units "),
                std::string::npos)
          << out[i];
  }
}

TEST_F(AIvsAI, ASeededGameRepeatsExactly) {
  const std::string qcf = config(3);
  const std::string args = std::string("--turns 10 --seed 21 ") + kChecked;
  const ToolRun first = run(qcf, args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const ToolRun second = run(qcf, args);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

TEST_F(AIvsAI, TheScriptedPluginPlaysTheDefaultGameWithTheDefaultScript) {
  const std::string folder = std::string(QUORVALE_STAGE_DIR) + "/Data/AIScripts";
  const std::string args = std::string("--turns 10 --seed 31 ") + kChecked;
  const ToolRun scripted = run(config(2, "Oskelund.dll", folder, "Brannock.qai"), args);
  ASSERT_EQ(scripted.exit_code, 0) << scripted.err << scripted.out;
  const std::vector<std::string> out = lines(scripted.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind("result: turns ", 0), 0u) << scripted.out;
  // Same script, same seed: the same game as the default plug-in's.
  const ToolRun builtin = run(config(2), args);
  ASSERT_EQ(builtin.exit_code, 0) << builtin.err;
  EXPECT_EQ(scripted.out, builtin.out);
}

TEST_F(AIvsAI, TheWatchdogFailsARunawayTurnWithAClearLine) {
  const ToolRun r = run(config(2), "--turns 5 --seed 3 --check --watch-batches 1");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.err.find("watchdog: turn 1 passed more than 1 command event batches"), std::string::npos) << r.err;

  for (const char* bad : {"--watch-seconds 0", "--watch-batches x", "--watch-seconds"}) {
    const ToolRun refused = run(config(2), bad);
    EXPECT_EQ(refused.exit_code, 2) << bad;
    EXPECT_NE(refused.err.find("needs a number"), std::string::npos) << refused.err;
  }
}

}  // namespace
