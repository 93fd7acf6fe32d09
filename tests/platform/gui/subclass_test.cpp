// Window subclassing: a procedure put in front of a control or a window sees its
// messages first and hands the rest to the previous procedure.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;

WndProc g_previous = nullptr;
std::vector<unsigned> g_seen_keys;
int g_returns = 0;

// Takes Enter for itself, as a chat line does; everything else goes on.
LResult enter_taking_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_KEYDOWN) g_seen_keys.push_back(static_cast<unsigned>(wp));
  if ((msg == WM_KEYDOWN || msg == WM_CHAR) && wp == VK_RETURN) {
    if (msg == WM_KEYDOWN) ++g_returns;
    return 0;
  }
  return call_window_proc(g_previous, w, msg, wp, lp);
}

void serve() {
  process_events();
  Msg m;
  while (peek_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
}

TEST(Subclass, AnEditKeepsTypingAndTheSubclassTakesItsKeys) {
  Hwnd parent = guitest::make_recording_window(200, 100);
  Hwnd edit = create_window("Edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 120, 20, parent, 77);
  ASSERT_NE(edit, nullptr);
  g_seen_keys.clear();
  g_returns = 0;
  g_previous = set_window_proc(edit, enter_taking_proc);
  ASSERT_NE(g_previous, nullptr);
  set_focus(edit);
  serve();
  simulate_typing(edit, "hi");
  simulate_key(edit, VK_RETURN);
  serve();
  EXPECT_EQ(window_text(edit), "hi");  // typed through the previous procedure
  EXPECT_EQ(g_returns, 1);
  EXPECT_EQ(g_seen_keys, (std::vector<unsigned>{'H', 'I', VK_RETURN}));

  // The control's own behaviour given back: the subclass sees nothing more.
  EXPECT_EQ(set_window_proc(edit, g_previous), enter_taking_proc);
  simulate_typing(edit, "x");
  serve();
  EXPECT_EQ(window_text(edit), "hix");
  EXPECT_EQ(g_seen_keys.size(), 3u);
  destroy_window(parent);
}

WndProc g_window_previous = nullptr;
int g_subclass_timers = 0;
LResult timer_counting_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_TIMER) ++g_subclass_timers;
  return call_window_proc(g_window_previous, w, msg, wp, lp);
}

TEST(Subclass, AWindowProcedureIsChainedAndRestored) {
  Hwnd w = guitest::make_recording_window();
  g_window_previous = set_window_proc(w, timer_counting_proc);
  ASSERT_NE(g_window_previous, nullptr);
  send_message(w, WM_TIMER, 5, 0);
  EXPECT_EQ(g_subclass_timers, 1);
  EXPECT_EQ(guitest::count_of(WM_TIMER), 1);  // the original procedure saw it too
  EXPECT_EQ(set_window_proc(w, g_window_previous), timer_counting_proc);
  send_message(w, WM_TIMER, 5, 0);
  EXPECT_EQ(g_subclass_timers, 1);
  EXPECT_EQ(guitest::count_of(WM_TIMER), 2);
  destroy_window(w);
}

constexpr DialogControl kOneButton[] = {{"Button", IDOK, 5, 5, 40, 14, BS_DEFPUSHBUTTON, "OK"}};
constexpr DialogTemplate kPlain{9301, 60, 30, "MS Sans Serif", 8, WS_POPUP, "Plain", kOneButton};
LResult plain_dialog_proc(Hwnd, unsigned msg, WParam, LParam) { return msg == WM_INITDIALOG ? 1 : 0; }

TEST(Subclass, RefusedForDialogsNullProceduresAndDeadWindows) {
  Hwnd d = create_dialog(kPlain, nullptr, plain_dialog_proc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(set_window_proc(d, timer_counting_proc), nullptr);
  Hwnd w = guitest::make_recording_window();
  EXPECT_EQ(set_window_proc(w, nullptr), nullptr);
  destroy_window(w);
  EXPECT_EQ(set_window_proc(w, timer_counting_proc), nullptr);
  EXPECT_EQ(call_window_proc(timer_counting_proc, w, WM_TIMER, 1, 0), 0);  // nothing reached
  destroy_window(d);
}

}  // namespace

namespace {

WndProc g_list_previous = nullptr;
bool g_keep_presses = false;
std::vector<unsigned> g_list_mouse;

// Sees the list's mouse; keeps the button presses while asked to.
LResult press_keeping_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) g_list_mouse.push_back(msg);
  if (g_keep_presses && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)) return 0;
  return call_window_proc(g_list_previous, w, msg, wp, lp);
}

TEST(Subclass, AControlsMouseGoesToTheSubclassWhichMayKeepIt) {
  Hwnd parent = guitest::make_recording_window(200, 120);
  Hwnd list = create_window("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 5, 5, 150, 100, parent, 78);
  ASSERT_NE(list, nullptr);
  for (const char* t : {"one", "two", "three"}) list_box_add_string(list, t);
  g_list_mouse.clear();
  g_list_previous = set_window_proc(list, press_keeping_proc);
  const int row = list_box_item_height(list, 0);
  // Handed on: the list selects the row clicked.
  g_keep_presses = false;
  simulate_click(list, {20, row / 2});
  serve();
  EXPECT_EQ(list_box_cur_sel(list), 0);
  // Kept: the list never sees the click.
  g_keep_presses = true;
  simulate_click(list, {20, row + row / 2});
  serve();
  EXPECT_EQ(list_box_cur_sel(list), 0);
  // Moves without a button reach the subclass too.
  g_list_mouse.clear();
  simulate_mouse_move(list, {30, 10});
  serve();
  EXPECT_EQ(g_list_mouse, std::vector<unsigned>{WM_MOUSEMOVE});
  set_window_proc(list, g_list_previous);
  destroy_window(parent);
}

}  // namespace
