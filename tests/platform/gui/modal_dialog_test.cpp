/*
 * Checks that modal dialogs and message boxes keep dispatching timers and posted messages while
 * the call that opened them blocks. The test body is held inside dialog_box or message_box, so a
 * window or dialog procedure, usually driven by a timer, does the clicking, answering and closing.
 * It leaves its findings in statics that the test reads afterwards, and these must be set up
 * before the blocking call.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/message_box.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;

constexpr unsigned UM_OPEN = 1650;
constexpr unsigned UM_PING = 1651;
constexpr int kTickTimer = 1;
constexpr int kAnswerTimer = 2;

constexpr DialogControl kModalControls[] = {
    {"Static", 100, 7, 7, 120, 10, 0, "Waiting"},
    {"Button", IDOK, 7, 30, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
};
constexpr DialogTemplate kModal{9001, 140, 60, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Modal", kModalControls};

// Filled in by modal_proc and opener_proc on the thread that runs the loop; the other threads only
// post messages and never touch it.
struct ModalState {
  int ticks = 0;
  int pings = 0;
  bool box_open = false;
  bool box_done = false;
  int box_answer = 0;
  int timers_in_box = 0;
  int pings_in_box = 0;
  bool ok_clicked = false;
  bool owner_disabled = false;
  std::string box_text;
  std::thread worker;
  LResult dialog_result = 0;
};
ModalState* g_state = nullptr;

LResult modal_proc(Hwnd d, unsigned msg, WParam wp, LParam) {
  ModalState& s = *g_state;
  switch (msg) {
    case WM_INITDIALOG:
      set_timer(d, kTickTimer, 5);
      // The thread captures the handle alone and is kept in the state so that the test can join
      // it; destroying a joinable std::thread would end the program.
      s.worker = std::thread([d] {
        for (int i = 0; i < 3; ++i) post_message(d, UM_PING, 0, 0);
      });
      return 1;
    case WM_COMMAND:
      // OK is recorded but does not end this dialog, which has to live on for the message box
      // step.
      if (low_word(wp) == IDOK) s.ok_clicked = true;
      return 1;
    case UM_PING:
      ++s.pings;
      if (s.box_open) ++s.pings_in_box;
      return 1;
    case WM_TIMER:
      if (wp == kTickTimer) {
        ++s.ticks;
        if (s.box_open) ++s.timers_in_box;
        if (s.ticks == 2) {
          // The dialog takes clicks while its owner is disabled.
          s.owner_disabled = !is_enabled(parent_window(d));
          simulate_click(dialog_item(d, IDOK));
        }
        // Waits for the worker's three pings so that the next one can be told apart. Ticks go on
        // arriving inside message_box, so box_open stops them from opening a second box, and
        // box_done does the same after the answer.
        if (s.ticks >= 3 && s.pings == 3 && !s.box_open && !s.box_done) {
          s.box_open = true;
          // Set before message_box because that call blocks. The period of 30 leaves room for
          // several ticks of the 5 timer while the box is open.
          set_timer(d, kAnswerTimer, 30);
          // Joined at once, so the fourth ping is queued before the box opens and is left for the
          // box's own loop to dispatch while box_open is true.
          std::thread([d] { post_message(d, UM_PING, 0, 0); }).join();
          s.box_answer = message_box(d, "Leave now?", "Question", MB_YESNO | MB_DEFBUTTON2);
          s.box_open = false;
          s.box_done = true;
          end_dialog(d, s.box_answer == IDNO ? 42 : 1);
        }
      } else if (wp == kAnswerTimer) {
        // Killed so that the box is answered once. The text is read before the answer, while the
        // box is still shown.
        kill_timer(d, kAnswerTimer);
        s.box_text = shown_message_box_text();
        answer_message_box(IDNO);
      }
      return 1;
    default: return 0;
  }
}

LResult opener_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == UM_OPEN) {
    g_state->dialog_result = dialog_box(kModal, w, modal_proc, 0);
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

TEST(ModalDialog, KeepsDispatchingPostsAndTimersAndItsMessageBoxAnswers) {
  ModalState state;
  g_state = &state;
  WindowClass wc;
  wc.name = "ModalOpener";
  wc.proc = opener_proc;
  register_window_class(wc);
  Hwnd w = create_window("ModalOpener", "Opener", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr);
  ASSERT_NE(w, nullptr);
  post_message(w, UM_OPEN, 0, 0);
  Msg m;
  ASSERT_TRUE(get_message(m));
  dispatch_message(m);  // runs the whole modal dialog
  if (state.worker.joinable()) state.worker.join();
  EXPECT_EQ(state.dialog_result, 42);
  EXPECT_EQ(state.box_answer, IDNO);
  EXPECT_EQ(state.box_text, "Leave now?");
  EXPECT_GE(state.pings, 4);
  EXPECT_GE(state.pings_in_box, 1);
  EXPECT_GE(state.timers_in_box, 1);
  EXPECT_TRUE(state.ok_clicked);
  EXPECT_TRUE(state.owner_disabled);
  EXPECT_TRUE(is_enabled(w));  // the owner is enabled again
  destroy_window(w);
  g_state = nullptr;
}

TEST(ModalDialog, MessageBoxDefaultButton) {
  // Each row: flags and the default button, which a timer then answers.
  struct Row {
    unsigned flags;
    int expected_default;
  } rows[] = {{MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
  Hwnd w = guitest::make_recording_window();
  for (const Row& r : rows) {
    int seen_default = -1;
    int answer = 0;
    struct Ctx {
      int* seen;
    } ctx{&seen_default};
    // A lambda without captures converts to a plain function pointer, so it reaches the row's
    // local ctx through this static, which is pointed at the new ctx on each pass.
    static Ctx* g_ctx;
    g_ctx = &ctx;
    // A timer answers with the default button while the box is open.
    static auto answer_default = [](Hwnd, unsigned msg, WParam, LParam) -> LResult {
      if (msg == WM_TIMER) {
        *g_ctx->seen = shown_message_box_default();
        answer_message_box(*g_ctx->seen);
      }
      return 0;
    };
    WindowClass wc;
    wc.name = "BoxAnswerer";
    wc.proc = +answer_default;
    register_window_class(wc);
    Hwnd a = create_window("BoxAnswerer", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
    set_timer(a, 1, 20);
    answer = message_box(w, "Text", "Caption", r.flags);
    destroy_window(a);
    EXPECT_EQ(seen_default, r.expected_default) << r.flags;
    EXPECT_EQ(answer, r.expected_default) << r.flags;
  }
  destroy_window(w);
}

// Escape answers Cancel where the box has one and OK in an OK box; a yes-no box
// has no answer for it and stays open.
struct EscapeRow {
  unsigned flags;
  int expected;  // 0: the box stays open
};
EscapeRow* g_escape_row = nullptr;
bool g_escape_left_open = false;
int g_escape_ticks = 0;
// Escape is pressed on the first tick. If that closes the box, the test goes on to destroy this
// window; if not, the third tick notes that the box stayed open and answers it, since message_box
// would otherwise keep waiting.
LResult escape_answerer(Hwnd, unsigned msg, WParam, LParam) {
  if (msg != WM_TIMER) return 0;
  ++g_escape_ticks;
  if (g_escape_ticks == 1) {
    press_escape_in_message_box();
  } else if (g_escape_ticks == 3) {
    // Still open two ticks later: close it through its default button.
    g_escape_left_open = true;
    answer_message_box(shown_message_box_default());
  }
  return 0;
}

TEST(ModalDialog, MessageBoxEscapeAnswersCancelOrOkOrNothing) {
  EscapeRow rows[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, 0}};
  WindowClass wc;
  wc.name = "BoxEscaper";
  wc.proc = escape_answerer;
  register_window_class(wc);
  Hwnd w = guitest::make_recording_window();
  for (EscapeRow& r : rows) {
    g_escape_row = &r;
    g_escape_left_open = false;
    g_escape_ticks = 0;
    Hwnd a = create_window("BoxEscaper", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
    set_timer(a, 1, 20);
    int answer = message_box(w, "Text", "Caption", r.flags);
    destroy_window(a);
    if (r.expected) {
      EXPECT_FALSE(g_escape_left_open) << r.flags;
      EXPECT_EQ(answer, r.expected) << r.flags;
    } else {
      EXPECT_TRUE(g_escape_left_open) << r.flags;
      // The third tick closed this box through its default button, which is Yes when no
      // MB_DEFBUTTON flag is given.
      EXPECT_EQ(answer, IDYES) << r.flags;
    }
  }
  destroy_window(w);
  g_escape_row = nullptr;
}

// The owner taking the focus while the dialog runs (a posted message of the
// screen below) gives the activation back to the dialog: keys and the user's
// clicks go to the question, not to the disabled window behind it.
TEST(ModalDialog, StaysActiveWhenItsDisabledOwnerTakesTheFocus) {
  static Hwnd s_owner = nullptr;
  static int s_ticks = 0;
  static bool s_active_at_first = false, s_active_after = false;
  static auto proc = [](Hwnd d, unsigned msg, WParam, LParam) -> LResult {
    if (msg == WM_INITDIALOG) {
      set_timer(d, kTickTimer, 5);
      return 1;
    }
    if (msg != WM_TIMER) return 0;
    ++s_ticks;
    if (s_ticks == 2) {
      s_active_at_first = active_window() == d;
      set_focus(s_owner);  // the activation reaches the owner a little later
    } else if (s_ticks == 12) {
      // Ten ticks after the focus change, which gives the activation time to reach the owner and
      // come back.
      s_active_after = active_window() == d;
      end_dialog(d, 1);
    }
    return 1;
  };
  s_owner = guitest::make_recording_window();
  ASSERT_NE(s_owner, nullptr);
  EXPECT_EQ(dialog_box(kModal, s_owner, +proc, 0), 1);
  EXPECT_TRUE(s_active_at_first);
  EXPECT_TRUE(s_active_after);
  destroy_window(s_owner);
}

TEST(ModalDialog, EndDialogFromInitDialogReturnsAtOnceAndMissingTemplateFails) {
  static auto end_at_once = [](Hwnd d, unsigned msg, WParam, LParam lp) -> LResult {
    if (msg == WM_INITDIALOG) {
      // The init parameter arrives in lp and goes back plus one, so getting 7 for 6 shows that
      // both the parameter and the result are passed through.
      end_dialog(d, lp + 1);
      return 1;
    }
    return 0;
  };
  EXPECT_EQ(dialog_box(kModal, nullptr, +end_at_once, 6), 7);
  // The -1 comes from the failed lookup; had the dialog opened, end_at_once would have given 0 +
  // 1.
  EXPECT_EQ(dialog_box(123456, nullptr, +end_at_once, 0), -1);
  // The lookup gives back this same address, so a template has to outlive its registration; kModal
  // has static storage.
  register_dialog_template(&kModal);
  EXPECT_EQ(find_dialog_template(9001), &kModal);
  EXPECT_EQ(dialog_box(9001, nullptr, +end_at_once, 1), 2);  // opened by number
  // This counts registrations in the whole test program, so a different template registered before
  // this test would change it.
  EXPECT_EQ(registered_dialog_templates().size(), 1u);
}

}  // namespace
