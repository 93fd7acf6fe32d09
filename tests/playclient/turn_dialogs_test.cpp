// The dialogs of a turn, shown modally over the main window and answered by
// clicks, as a player answers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "playclient/turn_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/synthetic_input.h"
#include "tests/playclient/client_fixture.h"

namespace {

using namespace pctest;

// Answers each modal turn dialog from a timer, because the test itself is stuck in the call that
// shows the dialog. A test stores its clicks with answer_with, which also starts the timer on a
// helper window, and then makes the blocking run call. While that call waits, answer_proc receives
// the ticks, finds the dialog open and runs the stored clicks; the last one closes the dialog and
// the run call returns its result. One answer is held at a time, so each run needs its own
// answer_with before it.
std::function<void()> g_answer;
plat::LResult answer_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::WM_TIMER) {
    // Leaving the timer running is the retry: the next tick, 20 ms later, looks for the dialog
    // again.
    if (!open_turn_dialog()) return 0;  // not open yet
    plat::kill_timer(w, 1);
    // The answer is copied out and the global emptied before the call, so it runs once, and an
    // answer that stores a follow-up would not have it wiped afterwards.
    if (auto f = g_answer) {
      g_answer = nullptr;
      f();
    }
    return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

std::string screenshot(const char* name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

// A failed assertion leaves only this helper; an answer with a second click still goes on to it.
void click(int id) {
  plat::Hwnd d = open_turn_dialog();
  ASSERT_NE(d, nullptr);
  plat::simulate_click(plat::dialog_item(d, id));
}

class TurnDialogs : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    plat::WindowClass wc;
    wc.name = "TurnDialogAnswer";
    wc.proc = answer_proc;
    plat::register_window_class(wc);
    m_helper = plat::create_window("TurnDialogAnswer", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
  }
  void TearDown() override {
    plat::destroy_window(m_helper);
    ClientFixture::TearDown();
  }
  void answer_with(std::function<void()> f) {
    g_answer = std::move(f);
    plat::set_timer(m_helper, 1, 20);
  }
  plat::Hwnd m_helper = nullptr;
};

TEST_F(TurnDialogs, EveryTemplateOfThePlayClientHasUniqueControlIds) {
  register_turn_dialog_templates();
  register_chat_bar_template();
  const int templates[] = {IDD_START_TURN, IDD_END_TURN_PROMPT, IDD_CRASH_CHECK, IDD_CHAT_BAR};
  for (int id : templates) {
    SCOPED_TRACE(id);
    const plat::DialogTemplate* t = plat::find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    std::set<int> ids;
    // insert returns false in second for an id already in the set, so ids 1, 2, 1 fail at the
    // third control. EXPECT keeps the loop going and names every duplicate.
    for (const plat::DialogControl& c : t->controls) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  }
}

TEST_F(TurnDialogs, TheStartOfTurnListsTheReportsAndForgetsTheirPromptsWhenAsked) {
  TestClient& c = make_client();
  std::string reports;
  bool box_enabled = false;
  answer_with([&] {
    plat::Hwnd d = open_turn_dialog();
    // Text and state are read inside the answer, since the dialog is gone once the run call
    // returns.
    reports = plat::dialog_item_text(d, IDC_TURN_REPORTS);
    box_enabled = plat::is_enabled(plat::dialog_item(d, IDC_NO_REPORT_PROMPTS));
    EXPECT_TRUE(plat::save_window_png(d, screenshot("start_of_turn_125.png")));
    click(IDC_NO_REPORT_PROMPTS);
    // Cancel after the tick: the call returns false, yet dont_prompt comes back true, so the tick
    // counts however the dialog is left.
    click(plat::IDCANCEL);
  });
  bool dont_prompt = false;
  EXPECT_FALSE(run_start_turn_dialog(c, TurnReports{false, false, true}, dont_prompt));
  EXPECT_TRUE(dont_prompt);
  // Only the combat report: it stands on the first line.
  EXPECT_EQ(reports, "It is time to assume your post!\r\n\r\nCombat Report Available\r\n \r\n ");
  EXPECT_TRUE(box_enabled) << "a report listed, and its prompt cannot be switched off";

  // Nothing to report: "No Reports", and no report kind to stop prompting for.
  answer_with([&] {
    plat::Hwnd d = open_turn_dialog();
    reports = plat::dialog_item_text(d, IDC_TURN_REPORTS);
    box_enabled = plat::is_enabled(plat::dialog_item(d, IDC_NO_REPORT_PROMPTS));
    EXPECT_TRUE(plat::save_window_png(d, screenshot("start_of_turn_125_no_reports.png")));
    click(IDC_PROCESS_UNITS);
  });
  EXPECT_TRUE(run_start_turn_dialog(c, TurnReports{}, dont_prompt));
  // dont_prompt was still true from the first run, so false here proves that the dialog writes the
  // flag even when the box is not ticked.
  EXPECT_FALSE(dont_prompt);
  EXPECT_EQ(reports, "It is time to assume your post!\r\n\r\nNo Reports\r\n \r\n ");
  EXPECT_FALSE(box_enabled);
}

TEST_F(TurnDialogs, TheEndTurnPromptAnswersYesOrNo) {
  TestClient& c = make_client();
  answer_with([] {
    EXPECT_TRUE(plat::save_window_png(open_turn_dialog(), screenshot("end_turn_prompt_126.png")));
    click(plat::IDOK);
  });
  EXPECT_TRUE(run_end_turn_prompt(c));
  answer_with([] { click(plat::IDCANCEL); });
  EXPECT_FALSE(run_end_turn_prompt(c));
}

TEST_F(TurnDialogs, TheCrashCheckListsTheUnitsAndQueuesDitchesOrCancels) {
  make_client();
  // No answer is stored for this call: an empty list must return 1, the same result as Ditch,
  // without opening a dialog that nobody would close.
  EXPECT_EQ(run_crash_check_dialog({}), 1);  // nothing to ask
  const std::vector<std::string> names = {"1st Fighter Wing [3,4]", "2nd Fighter Wing [5,6]"};
  struct Case {
    int button;
    int result;
  };
  for (const Case& k : {Case{IDC_CRASH_QUEUE, -1}, Case{IDC_CRASH_DITCH, 1}, Case{IDC_CRASH_CANCEL, 0}}) {
    SCOPED_TRACE(k.button);
    // Reset for each button, so that a count of 2 left by the previous case cannot pass for this
    // one.
    int rows = 0;
    answer_with([&] {
      plat::Hwnd d = open_turn_dialog();
      rows = plat::list_box_count(plat::dialog_item(d, IDC_CRASH_LIST));
      if (k.button == IDC_CRASH_QUEUE) {
        EXPECT_TRUE(plat::save_window_png(d, screenshot("crash_check_236.png")));
      }
      click(k.button);
    });
    EXPECT_EQ(run_crash_check_dialog(names), k.result);
    EXPECT_EQ(rows, 2);
  }
}

}  // namespace
