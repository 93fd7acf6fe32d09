// Start-up: the switches, the main window on the main menu with its message loop
// (offscreen and in a real X session), private messages from workers, and the
// crash report of a faulting program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/screen_services.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "shell/app_messages.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "settings/property_store.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using testsupport::run_command;

struct RunRecord {
  bool menu_shown = false;
  bool exit_item = false;
  std::thread::id worker_message_thread;
  bool worker_message = false;
  bool maximized = false;
};
RunRecord g_run;
constexpr unsigned kStartTimer = 77;

// The main menu, driven as a user would: once the window is up a worker posts a
// private message; when it has arrived the menu's Exit item is chosen.
class DrivenMainMenu : public MainMenu {
 public:
  int activate() override {
    int r = MainMenu::activate();
    set_timer(g_main_window, kStartTimer, 10);
    return r;
  }
  int on_timer(Hwnd w, WParam wp, LParam lp) override {
    if (wp != kStartTimer) return MainMenu::on_timer(w, wp, lp);
    kill_timer(w, kStartTimer);
    Hmenu bar = window_menu(g_main_window);
    g_run.menu_shown = bar != nullptr && bar == menu();
    g_run.exit_item = bar && menu_item_text(bar, 105).find("Exit") != std::string::npos;
    g_run.maximized = is_maximized(g_main_window);
    std::thread([] {
      AppMessage m;
      m.id = UM_LISTING_DONE;
      screen_services().post_app_message(AppWindow::main, std::move(m));
    }).join();
    return 0;
  }
  int on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) override {
    if (msg == UM_LISTING_DONE) {
      g_run.worker_message = true;
      g_run.worker_message_thread = std::this_thread::get_id();
      trigger_menu_item(menu(), 105);
      return 0;
    }
    return MainMenu::on_app_message(w, msg, wp, lp);
  }
};

TEST(Program, StartsOnTheMainMenuAndExitsFromItsMenu) {
  testsupport::TempInstall install;
  reset_property_store();
  g_run = {};
  set_first_screen_factory([]() -> ClientBase* { return new DrivenMainMenu; });
  int code = run_program(SW_SHOWNORMAL);
  set_first_screen_factory(nullptr);
  // The quit message of the destroyed window stays for nobody.
  Msg m;
  while (peek_message(m)) {
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(g_quit);
  EXPECT_TRUE(g_run.menu_shown);
  EXPECT_TRUE(g_run.exit_item);
  EXPECT_TRUE(g_run.worker_message);
  EXPECT_EQ(g_run.worker_message_thread, std::this_thread::get_id());  // arrived on the UI thread
  EXPECT_EQ(g_main_window, nullptr);
  EXPECT_EQ(g_current_screen, nullptr);
  EXPECT_EQ(g_game_controller, nullptr);
  EXPECT_FALSE(g_run.maximized);
  g_quit = false;
}

TEST(Program, OpensMaximisedWhenTheSettingSaysSoWhateverTheShowCommand) {
  testsupport::TempInstall install;
  std::string settings = install.read("Data/Properties.ini");
  std::size_t at = settings.find("PROP_WINDOW_MAX=F");
  ASSERT_NE(at, std::string::npos);
  settings.replace(at, 17, "PROP_WINDOW_MAX=T");
  install.write("Data/Properties.ini", settings);
  reset_property_store();  // the settings are read once per process
  g_run = {};
  set_first_screen_factory([]() -> ClientBase* { return new DrivenMainMenu; });
  EXPECT_EQ(run_program(SW_SHOWNORMAL), 0);
  set_first_screen_factory(nullptr);
  Msg m;
  while (peek_message(m)) {
  }
  EXPECT_TRUE(g_run.maximized);
  g_quit = false;
}

std::string self_path() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = 0;
  return path;
}

TEST(Program, StartsInARealXSession) {
  int status = 0;
  run_command("command -v xvfb-run", status);
  if (status != 0) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  std::string output = run_command("xvfb-run -a env QT_QPA_PLATFORM=xcb '" + self_path() +
                               "' --gtest_filter=Program.StartsOnTheMainMenuAndExitsFromItsMenu",
                           status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(Program, ACrashShowsTheReportBoxAndEndsNonZero) {
  int status = 0;
  // The hidden switch faults right after the guard is armed; the report box
  // (a new copy of the program) answers itself and prints what it showed.
  std::string output = run_command(std::string("'") + QUORVALE_PROGRAM + "' --crash-test", status);
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(status, -1) << output;
  EXPECT_NE(output.find("crash report box: Quorvale has experienced an unrecoverable error."), std::string::npos)
      << output;
  EXPECT_NE(output.find("Please report the following to Harrowmoth:"), std::string::npos) << output;
  EXPECT_NE(output.find("CODE A: 1\n"), std::string::npos) << output;  // access violation
  EXPECT_NE(output.find("CODE C: Mar 30 2005"), std::string::npos) << output;
}

TEST(Program, TheReportShowsTheFourValues) {
  CrashInfo info;
  info.kind = CRASH_OTHER;
  info.address = 0xBEEF12;
  EXPECT_EQ(crash_report_text(info),
            "Quorvale has experienced an unrecoverable error.\r\nPlease report the following to Harrowmoth:\r\n\r\n"
            "Server\r\nCODE A: 17\r\nCODE B: BEEF12\r\nCODE C: Mar 30 2005");
}

TEST(Program, SwitchesAreWholeAndCaseSensitive) {
  struct Case {
    std::vector<std::string> args;
    bool nc, assertions;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"nc", "assert"}, false, false},
      {{"NCX", "-NC"}, false, false},
      {{"ASSERT", "NC"}, true, true},
      {{"NC", "other", "ASSERT"}, true, true},
      {{"NC"}, true, false},
  };
  for (const Case& c : cases) {
    g_no_crash_guard = true;  // cleared by every reading
    g_show_assertions = false;
    read_switches(c.args);
    EXPECT_EQ(g_no_crash_guard, c.nc) << testing::PrintToString(c.args);
    EXPECT_EQ(g_show_assertions, c.assertions) << testing::PrintToString(c.args);
  }
  g_no_crash_guard = g_show_assertions = false;
}

}  // namespace
