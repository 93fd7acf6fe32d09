// The progress window driven from a worker: every step is posted, the window
// lives on the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "shell/app_messages.h"
#include "shell/progress_window.h"
#include "tests/shell/shell_test_util.h"

namespace {

using namespace plat;

// What the UI thread saw after each progress message, through a procedure in
// front of the main window's.
struct Seen {
  // The bar's position as read back after each position message, not the value that was posted.
  std::vector<int> positions;
  // One entry for each dialog created, so its size also counts the dialogs.
  std::vector<std::string> titles_at_create;
  // One entry for each progress message from UM_PROGRESS_CREATE to UM_PROGRESS_SHOW_SOON; it is
  // false as well when there is no dialog.
  std::vector<bool> visible;
  bool closed = false;
  std::thread::id thread;
};
// Global because a window procedure is a plain function. The worker only posts and never touches
// it, so it needs no lock.
Seen g_seen;
WndProc g_main_proc = nullptr;

LResult watching_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // The real procedure runs first and the dialog is looked up afterwards, because handling the
  // message may create or destroy it.
  LResult r = call_window_proc(g_main_proc, w, msg, wp, lp);
  Hwnd d = progress_dialog();
  if (msg == UM_PROGRESS_CREATE && d) g_seen.titles_at_create.push_back(window_text(d));
  if (msg == UM_PROGRESS_POSITION && d) g_seen.positions.push_back(progress_pos(dialog_item(d, ID_PROGRESS_BAR)));
  if (msg >= UM_PROGRESS_CREATE && msg <= UM_PROGRESS_SHOW_SOON) g_seen.visible.push_back(d && is_visible(d));
  if (msg == UM_PROGRESS_CLOSE) {
    // Stays false if the close message was handled but the dialog is still there, so a wait on it
    // would not succeed.
    g_seen.closed = d == nullptr;
    g_seen.thread = std::this_thread::get_id();
  }
  return r;
}

class ProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = {};
    // Returns the procedure that was in place, to which watching_proc passes everything on. The
    // window already exists, since members are built before SetUp runs.
    g_main_proc = set_window_proc(main.window(), watching_proc);
  }
  shelltest::MainWindow main{new shelltest::RecordingScreen};
};

TEST_F(ProgressWindow, PositionsFromAWorkerArriveInOrderAndTheWindowClosesAtTheEnd) {
  std::thread worker([] {
    progress_begin(nullptr);
    progress_set_title("Loading the game");  // may come before the window exists
    progress_set_line1("Reading units");
    for (int p = 100; p <= 1000; p += 100) progress_set_position(p);
    progress_set_line2("Done");
    progress_end();
  });
  // Joining before any message is pumped works only because the progress calls post and return. A
  // call that waited for the UI thread would hang here.
  worker.join();
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.closed; }));
  // All ten steps must arrive, with none merged or dropped.
  EXPECT_EQ(g_seen.positions, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  ASSERT_EQ(g_seen.titles_at_create.size(), 1u);
  EXPECT_EQ(g_seen.titles_at_create[0], "Loading the game");  // taken when the dialog initialised
  EXPECT_EQ(g_seen.thread, std::this_thread::get_id());
  EXPECT_EQ(progress_dialog(), nullptr);
}

TEST_F(ProgressWindow, EndingBeforeTheSecondIsUpLeavesTheWindowUnseenAndNoTimer) {
  std::thread([] {
    progress_begin(nullptr);
    progress_show_soon();
    progress_end();
  }).join();
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.closed; }));
  for (bool v : g_seen.visible) EXPECT_FALSE(v);
  // kill_timer returns false when there is no such timer, so ending the progress must have removed
  // it.
  EXPECT_FALSE(kill_timer(main.window(), TIMER_PROGRESS_SHOW));  // already gone
}

TEST_F(ProgressWindow, TheOneSecondTimerShowsTheWindowOnce) {
  progress_begin(nullptr);
  progress_show_soon();
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.visible.size() == 2; }));  // created, timer started
  EXPECT_FALSE(is_visible(progress_dialog()));
  // Sending the message by hand spares the test the one-second wait.
  send_message(main.window(), WM_TIMER, TIMER_PROGRESS_SHOW, 0);  // as the timer fires
  EXPECT_TRUE(is_visible(progress_dialog()));
  EXPECT_FALSE(kill_timer(main.window(), TIMER_PROGRESS_SHOW));  // killed when it fired
  progress_end();
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.closed; }));
}

std::atomic<int> g_cancels{0};
std::thread::id g_cancel_thread;
void count_cancel() {
  ++g_cancels;
  g_cancel_thread = std::this_thread::get_id();
}

TEST_F(ProgressWindow, CancelIsOfferedOnlyWithACallbackWhichRunsOnTheUiThread) {
  progress_begin(nullptr);
  // Shows the dialog at once instead of going through the timer.
  post_message(main.window(), UM_PROGRESS_SHOW, 0, 0);
  ASSERT_TRUE(shelltest::pump_until([] { return progress_dialog() && is_visible(progress_dialog()); }));
  EXPECT_FALSE(is_visible(dialog_item(progress_dialog(), ID_PROGRESS_CANCEL)));

  g_cancels = 0;
  progress_begin(count_cancel);  // replaces the open dialog
  post_message(main.window(), UM_PROGRESS_SHOW, 0, 0);
  // The first dialog is still visible when this wait begins, so visibility alone could be
  // satisfied by it. The second title proves that the new dialog has replaced it.
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.titles_at_create.size() == 2 && is_visible(progress_dialog()); }));
  Hwnd cancel = dialog_item(progress_dialog(), ID_PROGRESS_CANCEL);
  EXPECT_TRUE(is_visible(cancel));
  button_click(cancel);
  // The wait leaves room for the callback to run later than the click itself.
  ASSERT_TRUE(shelltest::pump_until([] { return g_cancels.load() == 1; }));
  EXPECT_EQ(g_cancel_thread, std::this_thread::get_id());
  EXPECT_NE(progress_dialog(), nullptr);  // the worker ends it, not Cancel
  progress_end();
  ASSERT_TRUE(shelltest::pump_until([] { return g_seen.closed; }));
}

}  // namespace
