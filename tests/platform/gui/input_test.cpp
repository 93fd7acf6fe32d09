// Keys, modifiers, mouse, wheel, capture, cursors, placement, modeless navigation and file drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;
using guitest::count_of;
using guitest::recorded;

// Searches from the newest message back and returns null when there is none. The pointer leads
// into the recorded list, so it is good only until the next message is recorded or the list is
// cleared.
const guitest::Recorded* last(unsigned msg) {
  for (auto it = recorded().rbegin(); it != recorded().rend(); ++it)
    if (it->message == msg) return &*it;
  return nullptr;
}

// The keys a hot-key table can name, as virtual-key codes.
std::vector<unsigned> bindable_keys() {
  std::vector<unsigned> keys;
  for (unsigned c = 'A'; c <= 'Z'; ++c) keys.push_back(c);
  for (unsigned c = '0'; c <= '9'; ++c) keys.push_back(c);
  // The range starts at 1: numpad 0 is not in the list.
  for (unsigned c = VK_NUMPAD1; c <= VK_NUMPAD9; ++c) keys.push_back(c);
  for (unsigned c : {VK_END, VK_HOME, VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_NEXT, VK_PRIOR, VK_ADD, VK_SUBTRACT,
                     VK_SPACE, VK_INSERT, VK_TAB, VK_BACK, VK_RETURN, VK_PAUSE, VK_ESCAPE, VK_SNAPSHOT, VK_DELETE,
                     VK_MULTIPLY, VK_SEPARATOR, VK_DECIMAL, VK_DIVIDE})
    keys.push_back(c);
  for (unsigned c = VK_F1; c <= VK_F24; ++c) keys.push_back(c);
  for (unsigned c : {VK_CLEAR, VK_NUMPAD_EQUAL, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_1,
                     VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7})
    keys.push_back(c);
  return keys;
}

TEST(Keys, EveryBindableKeyArrivesWithItsVirtualKeyCode) {
  std::vector<unsigned> keys = bindable_keys();
  // 26 letters, 10 digits, 9 numpad digits, 23 named keys, 24 function keys and 13 others make
  // 105. A key added to the list above must be counted here too.
  EXPECT_EQ(keys.size(), 105u);
  EXPECT_EQ(VK_NUMPAD_EQUAL, 146u);
  Hwnd w = guitest::make_recording_window();
  set_focus(w);
  for (unsigned vk : keys) {
    // Cleared for each key, so that last() cannot find the messages of the key before.
    recorded().clear();
    simulate_key(w, vk);
    pump_pending();
    const guitest::Recorded* down = last(WM_KEYDOWN);
    ASSERT_NE(down, nullptr) << vk;
    EXPECT_EQ(down->wparam, vk);
    const guitest::Recorded* up = last(WM_KEYUP);
    ASSERT_NE(up, nullptr) << vk;
    EXPECT_EQ(up->wparam, vk);
    // Bit 31 is set on a release. The cast to 32 bits drops any sign extension of the signed
    // parameter.
    EXPECT_TRUE(static_cast<std::uint32_t>(up->lparam) & 0x80000000u) << "transition bit of a release";
  }
  destroy_window(w);
}

TEST(Keys, CharactersRepeatAndAltKeys) {
  Hwnd w = guitest::make_recording_window();
  set_focus(w);
  Msg m;
  simulate_key_down(w, 'Q', MOD_SHIFT);
  // The last argument marks this press as an auto-repeat, with no release in between.
  simulate_key_down(w, 'Q', MOD_SHIFT, true);
  std::vector<Msg> got;
  // WM_CHAR is produced by translate_message from the key-down message, so the loop must translate
  // before it dispatches.
  while (peek_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
  std::vector<std::uint32_t> downs;
  std::vector<WParam> chars;
  for (const auto& r : recorded()) {
    if (r.message == WM_KEYDOWN) downs.push_back(static_cast<std::uint32_t>(r.lparam));
    if (r.message == WM_CHAR) chars.push_back(r.wparam);
  }
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_FALSE(downs[0] & (1u << 30));  // first press
  EXPECT_TRUE(downs[1] & (1u << 30));   // auto-repeat: the key was down before
  EXPECT_EQ(downs[0] & 0xFFFF, 1u);     // repeat count
  EXPECT_EQ(chars, (std::vector<WParam>{'Q', 'Q'}));
  // Releases Q, so that it is not still held when the Alt part starts from an empty list.
  simulate_key_up(w, 'Q', MOD_SHIFT);
  recorded().clear();
  // With Alt held the key arrives as the WM_SYSKEY pair, and no WM_CHAR is expected.
  simulate_key(w, 'X', MOD_ALT);
  pump_pending();
  EXPECT_EQ(count_of(WM_SYSKEYDOWN), 1);
  EXPECT_EQ(count_of(WM_SYSKEYUP), 1);
  EXPECT_EQ(count_of(WM_CHAR), 0);
  destroy_window(w);
}

TEST(Keys, ModifiersAndBreakAreLiveState) {
  Hwnd w = guitest::make_recording_window();
  set_focus(w);
  struct Row {
    unsigned vk;
    // Pairs each key with the function that reports it, so that both ways of asking are compared.
    bool (*held)();
  } rows[] = {{VK_SHIFT, shift_held}, {VK_CONTROL, ctrl_held}, {VK_MENU, alt_held}};
  for (const Row& r : rows) {
    simulate_key_down(w, r.vk);
    // Nothing is pumped between the simulated press and this check: the key state must be right
    // while the message may still be waiting in the queue.
    EXPECT_TRUE(r.held()) << r.vk;
    EXPECT_TRUE(key_held(r.vk)) << r.vk;
    simulate_key_up(w, r.vk);
    EXPECT_FALSE(r.held()) << r.vk;
  }
  EXPECT_FALSE(key_held(VK_CANCEL));
  simulate_key_down(w, VK_CANCEL);
  EXPECT_TRUE(key_held(VK_CANCEL));
  simulate_key_up(w, VK_CANCEL);
  EXPECT_FALSE(key_held(VK_CANCEL));
  pump_pending();
  destroy_window(w);
}

TEST(Mouse, ButtonsWheelAndCoordinates) {
  Hwnd w = guitest::make_recording_window(200, 150);
  simulate_click(w, {15, 25});
  const guitest::Recorded* down = last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  // A mouse message packs x into the low word and y into the high word of lparam. Reading them as
  // signed shorts keeps coordinates left of or above the client area negative.
  EXPECT_EQ(low_short(static_cast<std::uintptr_t>(down->lparam)), 15);
  EXPECT_EQ(high_short(static_cast<std::uintptr_t>(down->lparam)), 25);
  EXPECT_TRUE(down->wparam & MK_LBUTTON);
  EXPECT_EQ(count_of(WM_LBUTTONUP), 1);
  simulate_click(w, {5, 5}, MouseButton::Right);
  EXPECT_EQ(count_of(WM_RBUTTONDOWN), 1);
  EXPECT_EQ(count_of(WM_RBUTTONUP), 1);
  simulate_double_click(w, {5, 5});
  EXPECT_EQ(count_of(WM_LBUTTONDBLCLK), 1);
  // A class without CS_DBLCLKS sees the second click as another press.
  static int presses = 0, doubles = 0;
  // The counters are static so that the lambda can use them without a capture. Only a lambda
  // without captures converts to the plain function pointer that the class needs, which is what
  // the unary plus does below.
  static auto counter = [](Hwnd h, unsigned msg, WParam wp, LParam lp) -> LResult {
    presses += msg == WM_LBUTTONDOWN;
    doubles += msg == WM_LBUTTONDBLCLK;
    return default_window_proc(h, msg, wp, lp);
  };
  WindowClass plain;
  plain.name = "NoDoubleClicks";
  plain.proc = +counter;
  register_window_class(plain);
  Hwnd p = create_window("NoDoubleClicks", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr);
  simulate_double_click(p, {5, 5});
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(doubles, 0);
  destroy_window(p);
  struct Row {
    // One wheel step is 120, so three steps give 360. The delta is signed, so it is read with
    // high_short; as an unsigned word, -120 would read as 65416.
    int steps;
    int delta;
  } rows[] = {{1, 120}, {-1, -120}, {3, 360}};
  for (const Row& r : rows) {
    simulate_wheel(w, {10, 10}, r.steps);
    const guitest::Recorded* wheel = last(WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(high_short(wheel->wparam), r.delta);
  }
  // The round trip holds wherever the window stands on the screen, so no absolute position is
  // assumed.
  Point s = client_to_screen(w, {7, 9});
  Point back = screen_to_client(w, s);
  EXPECT_EQ(back.x, 7);
  EXPECT_EQ(back.y, 9);
  EXPECT_GT(screen_size().cx, 0);
  destroy_window(w);
}

TEST(Mouse, CaptureSendsTheMouseToTheCapturingWindow) {
  Hwnd a = guitest::make_recording_window(100, 100);
  WindowClass wc;
  wc.name = "CaptureOther";
  wc.proc = default_window_proc;
  register_window_class(wc);
  // This window does not record, so any message in the list must have gone to the capturing
  // window. It also stands well away from the first one.
  Hwnd b = create_window("CaptureOther", "", WS_OVERLAPPED | WS_VISIBLE, 300, 300, 100, 100, nullptr);
  set_capture(a);
  EXPECT_EQ(capture_window(), a);
  recorded().clear();
  simulate_mouse_move(b, {10, 10});
  const guitest::Recorded* move = last(WM_MOUSEMOVE);
  ASSERT_NE(move, nullptr);
  // b's point in a's client coordinates.
  Point expect = screen_to_client(a, client_to_screen(b, {10, 10}));
  EXPECT_EQ(low_short(static_cast<std::uintptr_t>(move->lparam)), expect.x);
  release_capture();
  EXPECT_EQ(capture_window(), nullptr);
  // The same move as before, now without capture, goes to the other window and leaves the list
  // empty.
  recorded().clear();
  simulate_mouse_move(b, {10, 10});
  EXPECT_EQ(count_of(WM_MOUSEMOVE), 0);
  destroy_window(b);
  destroy_window(a);
}

TEST(Windows, CursorsPlacementTextAndUserData) {
  Hwnd w = guitest::make_recording_window(200, 150);
  for (int c : {IDC_HAND, IDC_SIZEWE, IDC_ARROW}) {
    set_cursor(w, c);
    EXPECT_EQ(window_cursor(w), c);
  }
  // The cursor display works as a counter: hiding takes it from 0 to -1, and showing brings it
  // back to 0. The pair must stay balanced, or later tests start from another count.
  EXPECT_EQ(show_cursor(false), -1);
  EXPECT_EQ(show_cursor(true), 0);
  set_window_user_data(w, 1234);
  EXPECT_EQ(window_user_data(w), 1234);
  set_window_text(w, "Quorvale");
  EXPECT_EQ(window_text(w), "Quorvale");
  show_window(w, SW_SHOWMAXIMIZED);
  pump_pending();
  EXPECT_TRUE(is_maximized(w));
  EXPECT_EQ(window_placement(w).show, SW_SHOWMAXIMIZED);
  // Restored before the move, so that the size set below applies to a normal window and not to a
  // maximized one.
  show_window(w, SW_RESTORE);
  pump_pending();
  EXPECT_FALSE(is_maximized(w));
  move_window(w, 20, 30, 300, 200);
  pump_pending();
  // The frame takes the size given; WM_SIZE tells the client area's.
  EXPECT_EQ(window_rect(w).width(), 300);
  const guitest::Recorded* size = last(WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(low_word(static_cast<std::uintptr_t>(size->lparam)), static_cast<unsigned>(client_rect(w).width()));
  show_window(w, SW_HIDE);
  EXPECT_FALSE(is_visible(w));
  enable_window(w, false);
  EXPECT_FALSE(is_enabled(w));
  destroy_window(w);
}

// A modeless dialog served by a loop like the program's main loop.
constexpr int ID_FIRST = 401, ID_SECOND = 402;
// Tab follows the order of this array. BS_DEFPUSHBUTTON makes OK the button that Enter presses
// while an edit has the focus.
constexpr DialogControl kNavControls[] = {
    {"Edit", ID_FIRST, 5, 5, 60, 12, WS_TABSTOP, ""},
    {"Edit", ID_SECOND, 5, 20, 60, 12, WS_TABSTOP, ""},
    {"Button", IDOK, 5, 40, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
    {"Button", IDCANCEL, 50, 40, 40, 14, WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kNav{9200, 100, 60, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Modeless", kNavControls};
std::vector<int> g_commands;
LResult nav_proc(Hwnd, unsigned msg, WParam wp, LParam) {
  if (msg == WM_INITDIALOG) return 1;
  // The high word of wparam is the notification code and the low word the control's id. Testing
  // the code keeps the edits' own notifications out of the list.
  if (msg == WM_COMMAND && high_word(wp) == BN_CLICKED) {
    g_commands.push_back(static_cast<int>(low_word(wp)));
    return 1;
  }
  return 0;
}

// The dialog gets the first look at each message. One that it takes must not be translated and
// dispatched as well, or a Tab would both move the focus and reach the edit.
void serve(Hwnd dialog) {
  process_events();
  Msg m;
  while (peek_message(m)) {
    if (is_dialog_message(dialog, m)) continue;
    translate_message(m);
    dispatch_message(m);
  }
}

TEST(ModelessDialog, TabEnterAndEscapeNavigate) {
  // The list is shared by the tests that use nav_proc, so it must start empty for the exact
  // comparisons below.
  g_commands.clear();
  Hwnd d = create_dialog(kNav, nullptr, nav_proc, 0);
  ASSERT_NE(d, nullptr);
  Hwnd first = dialog_item(d, ID_FIRST), second = dialog_item(d, ID_SECOND);
  set_focus(first);
  serve(d);
  EXPECT_EQ(focus_window(), first);
  simulate_typing(first, "ab");
  serve(d);
  EXPECT_EQ(window_text(first), "ab");  // other keys reach the control
  simulate_key(first, VK_TAB);
  serve(d);
  EXPECT_EQ(focus_window(), second);
  // Shift is pressed and released as a key of its own around the Tab, so the live key state agrees
  // with the modifier passed along with it.
  simulate_key_down(second, VK_SHIFT);
  simulate_key(second, VK_TAB, MOD_SHIFT);
  simulate_key_up(second, VK_SHIFT);
  serve(d);
  EXPECT_EQ(focus_window(), first);
  // The focus is on an edit, not on a button, so Enter has to find the default button and Escape
  // has to report IDCANCEL.
  simulate_key(first, VK_RETURN);
  serve(d);
  EXPECT_EQ(g_commands, (std::vector<int>{IDOK}));
  simulate_key(first, VK_ESCAPE);
  serve(d);
  EXPECT_EQ(g_commands, (std::vector<int>{IDOK, IDCANCEL}));
  destroy_window(d);
}

constexpr int ID_NO_STOP = 403;
// The edit without WS_TABSTOP stands between the two others, so Tab from the first must pass over
// it to reach the last.
constexpr DialogControl kSkipControls[] = {
    {"Edit", ID_FIRST, 5, 5, 60, 12, WS_TABSTOP, ""},
    {"Edit", ID_NO_STOP, 5, 20, 60, 12, 0, ""},
    {"Edit", ID_SECOND, 5, 35, 60, 12, WS_TABSTOP, ""},
};
constexpr DialogTemplate kSkip{9201, 100, 60, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Skip", kSkipControls};

TEST(ModelessDialog, TabSkipsAnEditWithoutATabStop) {
  Hwnd d = create_dialog(kSkip, nullptr, nav_proc, 0);
  ASSERT_NE(d, nullptr);
  Hwnd first = dialog_item(d, ID_FIRST), skipped = dialog_item(d, ID_NO_STOP), second = dialog_item(d, ID_SECOND);
  set_focus(first);
  serve(d);
  simulate_key(first, VK_TAB);
  serve(d);
  EXPECT_EQ(focus_window(), second);
  // It still takes the focus when given it, and takes typing.
  set_focus(skipped);
  serve(d);
  EXPECT_EQ(focus_window(), skipped);
  simulate_typing(skipped, "x");
  serve(d);
  EXPECT_EQ(window_text(skipped), "x");
  destroy_window(d);
}

std::vector<std::string> g_dropped;
LResult drop_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_DROPFILES) {
    auto drop = reinterpret_cast<Hdrop>(wp);
    // The names are taken out before drag_finish, which releases the drop and makes its handle
    // useless.
    g_dropped = drop_files(drop);
    drag_finish(drop);
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

TEST(Windows, DroppedFilesArriveAsOneDropMessage) {
  WindowClass wc;
  wc.name = "DropTarget";
  wc.proc = drop_proc;
  register_window_class(wc);
  Hwnd w = create_window("DropTarget", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr);
  // The first drop comes before drag_accept_files and must produce no message. Without the
  // clearing, names left from elsewhere could hide that.
  g_dropped.clear();
  simulate_drop(w, {"/tmp/a.QSG", "/tmp/b.qmp"});
  pump_pending();
  EXPECT_TRUE(g_dropped.empty());  // not accepted yet
  drag_accept_files(w, true);
  simulate_drop(w, {"/tmp/a.QSG", "/tmp/b.qmp"});
  pump_pending();
  EXPECT_EQ(g_dropped, (std::vector<std::string>{"/tmp/a.QSG", "/tmp/b.qmp"}));
  // A drop for a window that is gone is released by the loop.
  simulate_drop(w, {"/tmp/c.qsg"});
  destroy_window(w);
  pump_pending();
}

}  // namespace

namespace {

constexpr DialogControl kPageControls[] = {{"Button", 601, 2, 2, 40, 14, 0, "Page"}};
constexpr DialogTemplate kPage{9400, 80, 40, "MS Sans Serif", 8, WS_CHILD | WS_VISIBLE, "", kPageControls};

TEST(ChildDialog, LivesInsideItsParentAndIsSizedByIt) {
  Hwnd screen = guitest::make_recording_window(400, 300);
  // Answers 1 to WM_INITDIALOG and 0 to everything else, which leaves the other messages to the
  // dialog's own handling.
  static auto page_proc = [](Hwnd, unsigned msg, WParam, LParam) -> LResult { return msg == WM_INITDIALOG; };
  Hwnd page = create_dialog(kPage, screen, +page_proc, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(parent_window(page), screen);
  EXPECT_EQ(child_windows(screen), std::vector<Hwnd>{page});
  Rect full = client_rect(screen);
  // A child is placed in its parent's client coordinates, so 0, 0 with the full client size covers
  // the parent. The page has no frame, so its client area is just as large.
  move_window(page, 0, 0, full.width(), full.height());
  EXPECT_EQ(client_rect(page).width(), full.width());
  EXPECT_EQ(client_rect(page).height(), full.height());
  EXPECT_NE(dialog_item(page, 601), nullptr);
  // Only the parent is destroyed here; the page must go with it, and its handle must stop counting
  // as a window.
  destroy_window(screen);
  EXPECT_FALSE(is_window(page));
}

}  // namespace
