// Screens replacing each other: the retired screen lives until UM_SCREEN_SWITCHED
// is handled, and is gone before the new screen hears of the switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_messages.h"
#include "tests/shell/shell_test_util.h"

namespace {

std::vector<std::string> g_log;

class NamedScreen : public ClientBase {
 public:
  explicit NamedScreen(std::string name) : m_name(std::move(name)) {}
  ~NamedScreen() override { g_log.push_back("delete " + m_name); }
  int activate() override {
    g_log.push_back("activate " + m_name);
    return 0;
  }
  int on_screen_switched() override {
    g_log.push_back("switched " + m_name);
    return 0;
  }
  // Goes on inside this screen after the switch, as the code that switches does.
  void leave_for(ClientBase* next) {
    switch_to(next);
    g_log.push_back("still in " + m_name);
  }

 private:
  std::string m_name;
};

TEST(ScreenSwitch, TheRetiredScreenGoesWhenTheSwitchMessageArrivesBeforeTheNewScreenHearsOfIt) {
  g_log.clear();
  auto* a = new NamedScreen("A");
  shelltest::MainWindow main(a);
  auto* b = new NamedScreen("B");
  a->leave_for(b);
  EXPECT_EQ(g_current_screen, b);
  EXPECT_EQ(g_retired_screen, a);
  EXPECT_EQ(g_log, (std::vector<std::string>{"activate B", "still in A"}));
  ASSERT_TRUE(shelltest::pump_until([] { return g_log.size() == 4; }));
  EXPECT_EQ(g_log, (std::vector<std::string>{"activate B", "still in A", "delete A", "switched B"}));
  EXPECT_EQ(g_retired_screen, nullptr);
}

TEST(ScreenSwitch, TwoQuickSwitchesDeleteTheFirstRetiredScreenAtTheSecondSwitch) {
  g_log.clear();
  auto* a = new NamedScreen("A");
  shelltest::MainWindow main(a);
  auto* b = new NamedScreen("B");
  auto* c = new NamedScreen("C");
  a->leave_for(b);
  b->leave_for(c);  // before the first UM_SCREEN_SWITCHED is handled
  EXPECT_EQ(g_log, (std::vector<std::string>{"activate B", "still in A", "delete A", "activate C", "still in B"}));
  EXPECT_EQ(g_retired_screen, b);
  ASSERT_TRUE(shelltest::pump_until([] { return g_log.size() == 8; }));
  EXPECT_EQ(g_log[5], "delete B");
  EXPECT_EQ(g_log[6], "switched C");
  EXPECT_EQ(g_log[7], "switched C");  // each switch posted its message
  EXPECT_EQ(g_current_screen, c);
  EXPECT_EQ(g_retired_screen, nullptr);
}

}  // namespace
