/*
 * Tests what the players of one library have in common: the debug log file and the counter for
 * land mass ids. Two threads use each of them at once, and the results must still be whole lines
 * and distinct ids. The script test in between checks that dropped rules reach both the returned
 * report and the log. The log is closed before it is read, and shared settings are reset
 * afterwards.
 */
#include "ai/debug_log.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai_library.h"
#include "ai/ai_script.h"
#include "ai/land_masses.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "tests/support/temp_install.h"

namespace {

class DebugLog : public ::testing::Test {
 protected:
  // An earlier test may have left the log open, so it is closed before the folder changes. The
  // hook answers message boxes with IDOK at once, so a test does not wait for a user.
  void SetUp() override {
    close_debug_log();
    ai_library().debug_flag = 0;
    ai_library().debug_dir = logs.path();
    m_old_hook = plat::set_message_box_hook([](void*, const std::string&, const std::string&, unsigned) {
      return plat::IDOK;
    });
  }
  void TearDown() override {
    close_debug_log();
    ai_library().debug_flag = -1;
    ai_library().debug_dir.clear();
    plat::set_message_box_hook(m_old_hook);
  }
  // The one log file the folder holds.
  std::string log_text() {
    const auto files = plat::list_directory(logs.path());
    // This is EXPECT and not ASSERT because a fatal check can't be used in a function that returns
    // a value. The next line handles the empty case.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : testsupport::read_file(logs.file(files[0]));
  }

  testsupport::TempDir logs;
  plat::MessageBoxHook m_old_hook;
};

// Two seats of one library play on two threads at once and share the log.
TEST_F(DebugLog, TwoThreadsLoggingAtOnceShareOneFileOfWholeLines) {
  constexpr int kLines = 400;
  auto writer = [](char who) {
    for (int i = 0; i < kLines; ++i)
      debug_log(std::string("seat ") + who + " line " + std::to_string(i) + " " + std::string(40, who));
  };
  std::thread a(writer, 'A');
  std::thread b(writer, 'B');
  // Both writers must have ended before the log is closed, or a late line could follow the closing
  // one.
  a.join();
  b.join();
  close_debug_log();

  std::istringstream in(log_text());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u + 2 * kLines);
  EXPECT_EQ(lines.front(), "FILE OPEN");
  EXPECT_EQ(lines.back(), "File Closed");
  std::map<char, int> next = {{'A', 0}, {'B', 0}};
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // "seat A" has 6 characters, so after this check line[5] exists and is the seat letter.
    ASSERT_GE(line.size(), 6u) << line;
    const char who = line[5];
    ASSERT_TRUE(who == 'A' || who == 'B') << line;
    // Each thread's lines arrive whole and in its own order.
    EXPECT_EQ(line, std::string("seat ") + who + " line " + std::to_string(next[who]) + " " + std::string(40, who));
    // The two seats are counted apart, so their lines may interleave freely as long as one seat's
    // numbers rise without a gap.
    ++next[who];
  }
  EXPECT_EQ(next['A'], kLines);
  EXPECT_EQ(next['B'], kLines);
}

TEST_F(DebugLog, ABadRuleIsReportedWithItsLineAndDroppedWhileTheGoodOnesStay) {
  testsupport::TempDir scripts;
  const std::string script = scripts.file("rules.qai");
  testsupport::write_file(script,
                          "# rules\n"
                          "[BRN_ROE][SU][(A)(DIS)(LE)(3)][FE]\n"
                          "[BRN_ROE][SU][(O)(DIS)(LE)(2)(COST)(EQ)(3)][ME]\n"
                          "[BRN_ROE][SU][(A)(HIT)(XX)(3)][EV]\n");
  AIScriptSettings settings;
  const AIScriptReport report = read_ai_script(script.c_str(), settings, nullptr, nullptr);
  EXPECT_EQ(report.problems, (std::vector<std::string>{"line 3: Bad AI Script Data", "line 4: Bad AI Script Data"}));
  ASSERT_EQ(settings.m_roe.size(), 1u);
  const RoeSet& set = settings.m_roe.begin()->second;
  ASSERT_EQ(set.rules.size(), 1u);
  EXPECT_EQ(set.rules[0].action, ROE_FE);
  EXPECT_EQ(set.rules[0].conditions->list, (std::vector<RoeCondition>{{ROE_ATTR_DIS, ROE_LE, 3}}));
  close_debug_log();
  const std::string text = log_text();
  EXPECT_NE(text.find("AI script line 3: Bad AI Script Data, rule dropped: "
                      "[BRN_ROE][SU][(O)(DIS)(LE)(2)(COST)(EQ)(3)][ME]\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("AI script line 4: Bad AI Script Data, rule dropped: [BRN_ROE][SU][(A)(HIT)(XX)(3)][EV]\n"),
            std::string::npos)
      << text;
}

// Both seats' threads number their new regions from the one counter.
TEST(LandMassIds, TwoThreadsNeverTakeTheSameId) {
  // The counter is shared by the process, so its value is put back at the end. The checks are
  // EXPECTs, which do not leave the test early.
  const int32_t saved = next_land_mass_id();
  set_next_land_mass_id(100);
  constexpr int kTakes = 2000;
  std::vector<int32_t> a, b;
  std::thread ta([&a] {
    for (int i = 0; i < kTakes; ++i) a.push_back(take_land_mass_id());
  });
  std::thread tb([&b] {
    for (int i = 0; i < kTakes; ++i) b.push_back(take_land_mass_id());
  });
  ta.join();
  tb.join();
  std::set<int32_t> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  // 4000 distinct ids with a lowest of 100 and a highest of 4099 mean that none was taken twice
  // and none skipped.
  EXPECT_EQ(all.size(), 2u * kTakes);
  EXPECT_EQ(*all.begin(), 100);
  EXPECT_EQ(*all.rbegin(), 100 + 2 * kTakes - 1);
  EXPECT_EQ(next_land_mass_id(), 100 + 2 * kTakes);
  set_next_land_mass_id(saved);
}

}  // namespace
