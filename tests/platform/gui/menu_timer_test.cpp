/*
 * Checks menus and window timers by running the real message loop and reading back menu state,
 * recorded messages and tick counts. Choices and ticks arrive as messages, so the tests pump the
 * queue before counting them. The timer tests share g_log, which timer_proc writes through, so it
 * must point at a live TimerLog before a tick is dispatched.
 */
#include <gtest/gtest.h>

#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;
using guitest::count_of;
using guitest::recorded;

constexpr unsigned ID_SAVE = 2670, ID_HOTKEYS = 2673, ID_SOUND_ON = 2700, ID_SOUND_OFF = 2701, ID_HELP = 2900;

// Sound is nested as the fourth entry of Options, while Help sits greyed on the bar itself. The
// out parameters give the tests the inner handles; lookups by id can start from the bar.
Hmenu build_bar(Hmenu* options_out, Hmenu* sound_out) {
  Hmenu bar = create_menu();
  Hmenu options = create_popup_menu();
  Hmenu sound = create_popup_menu();
  append_menu(options, MF_STRING, ID_SAVE, "Save Window State");
  append_menu(options, MF_STRING, ID_HOTKEYS, "Hot Keys...\tCtrl+K");
  append_menu(options, MF_SEPARATOR, 0);
  append_popup(options, sound, "Sound");
  append_menu(sound, MF_STRING | MF_CHECKED, ID_SOUND_ON, "On");
  append_menu(sound, MF_STRING, ID_SOUND_OFF, "Off");
  append_popup(bar, options, "&Options");
  append_menu(bar, MF_STRING | MF_GRAYED, ID_HELP, "Help");
  *options_out = options;
  *sound_out = sound;
  return bar;
}

TEST(Menu, ItemsKeepTheirChecksGreyingAndKeyLabels) {
  Hmenu options, sound;
  Hmenu bar = build_bar(&options, &sound);
  EXPECT_EQ(menu_item_count(options), 4);
  EXPECT_EQ(menu_item_id(options, 2), 0xFFFFFFFFu);  // separator
  EXPECT_EQ(sub_menu(options, 3), sound);
  EXPECT_EQ(menu_item_text(bar, ID_HOTKEYS), "Hot Keys...\tCtrl+K");
  EXPECT_TRUE(menu_item_state(bar, ID_SOUND_ON) & MF_CHECKED);  // found in a sub-menu
  // The result is the earlier check state, not the new one: On was built checked, so MF_CHECKED
  // comes back, and Off was not, so 0.
  EXPECT_EQ(check_menu_item(bar, ID_SOUND_ON, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  EXPECT_EQ(check_menu_item(bar, ID_SOUND_OFF, MF_CHECKED), 0);
  EXPECT_FALSE(menu_item_state(bar, ID_SOUND_ON) & MF_CHECKED);
  EXPECT_TRUE(menu_item_state(bar, ID_HELP) & MF_GRAYED);
  enable_menu_item(bar, ID_HELP, MF_ENABLED);
  EXPECT_FALSE(menu_item_state(bar, ID_HELP) & MF_GRAYED);
  // An unknown id gives -1. Every bit of -1 is set, so a plain flag test on a missing item would
  // read as true.
  EXPECT_EQ(menu_item_state(bar, 4242), -1);
  EXPECT_TRUE(delete_menu_item(bar, ID_SAVE, MF_BYCOMMAND));
  EXPECT_EQ(menu_item_count(options), 3);
  destroy_menu(bar);
}

TEST(Menu, AChoiceArrivesAsACommandWithTheItemId) {
  Hmenu options, sound;
  Hmenu bar = build_bar(&options, &sound);
  Hwnd w = guitest::make_recording_window();
  set_menu(w, bar);
  EXPECT_EQ(window_menu(w), bar);
  EXPECT_TRUE(trigger_menu_item(bar, ID_SOUND_OFF));
  EXPECT_FALSE(trigger_menu_item(bar, ID_HELP));  // greyed items cannot be chosen
  pump_pending();
  ASSERT_EQ(count_of(WM_COMMAND), 1);
  for (const auto& r : recorded())
    if (r.message == WM_COMMAND) {
      EXPECT_EQ(low_word(r.wparam), ID_SOUND_OFF);
      EXPECT_EQ(high_word(r.wparam), 0u);
    }
  destroy_window(w);
  destroy_menu(bar);
}

// Makes the choice from inside the popup's own loop, which runs while track_popup_menu blocks.
// Killing the timer first keeps it to one choice for each set_timer call.
LResult popup_chooser(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_TIMER) {
    kill_timer(w, 1);
    choose_popup_item(ID_HOTKEYS);
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

TEST(Menu, PopupMenusDispatchTimersWhileOpenAndReturnOrPostTheChoice) {
  WindowClass wc;
  wc.name = "PopupChooser";
  wc.proc = popup_chooser;
  register_window_class(wc);
  Hwnd chooser = create_window("PopupChooser", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
  Hwnd w = guitest::make_recording_window();
  Hmenu popup = create_popup_menu();
  append_menu(popup, MF_STRING, ID_SAVE, "Save");
  append_menu(popup, MF_STRING, ID_HOTKEYS, "Hot Keys");
  set_timer(chooser, 1, 20);
  EXPECT_EQ(track_popup_menu(popup, TPM_RETURNCMD, 30, 30, w), static_cast<int>(ID_HOTKEYS));
  EXPECT_EQ(count_of(WM_EXITMENULOOP), 1);
  EXPECT_EQ(count_of(WM_COMMAND), 0);
  set_timer(chooser, 1, 20);
  // Without TPM_RETURNCMD the result is 1 for success and the id travels as a WM_COMMAND to w, so
  // the count goes from 0 to 1 after pumping.
  EXPECT_EQ(track_popup_menu(popup, 0, 30, 30, w), 1);
  pump_pending();
  EXPECT_EQ(count_of(WM_COMMAND), 1);
  destroy_menu(popup);
  destroy_window(w);
  destroy_window(chooser);
}

struct TimerLog {
  int fast = 0;
  int once = 0;
};
// Set to the test's local log before its window is created and cleared after the window is
// destroyed, because timer_proc dereferences it on ticks of timers 1 and 2.
TimerLog* g_log = nullptr;
LResult timer_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_TIMER) {
    if (wp == 1) ++g_log->fast;
    if (wp == 2) {
      ++g_log->once;
      kill_timer(w, 2);  // a one-shot
    }
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

TEST(Timer, SetKillReplaceAndOneShot) {
  TimerLog log;
  g_log = &log;
  WindowClass wc;
  wc.name = "TimerWindow";
  wc.proc = timer_proc;
  // The class stays registered, and the next test creates its window from it without registering
  // again.
  register_window_class(wc);
  Hwnd w = create_window("TimerWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
  ASSERT_TRUE(set_timer(w, 1, 5));
  ASSERT_TRUE(set_timer(w, 2, 5));
  EXPECT_TRUE(guitest::pump_until([&] { return log.fast >= 3; }));
  // The predicate is never true, so this pumps until its limit of 60 runs out. Timer 2 has a
  // period of 5 and would tick again in that time if timer_proc had not killed it.
  guitest::pump_until([] { return false; }, 60);
  EXPECT_EQ(log.once, 1);
  // Replacing timer 1 with a long period stops the fast ticks.
  set_timer(w, 1, 100000);
  int before = log.fast;
  guitest::pump_until([] { return false; }, 60);
  EXPECT_LE(log.fast, before + 1);  // at most one that was already queued
  // Setting id 1 twice left one timer, not two: the first kill finds it and the second finds
  // nothing.
  EXPECT_TRUE(kill_timer(w, 1));
  EXPECT_FALSE(kill_timer(w, 1));
  EXPECT_FALSE(set_timer(nullptr, 3, 5));
  destroy_window(w);
  g_log = nullptr;
}

TEST(Timer, KilledTimerMessagesAlreadyQueuedAreDropped) {
  TimerLog log;
  g_log = &log;
  Hwnd w = create_window("TimerWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
  // With this long period no real tick is expected during the test. The one WM_TIMER is posted by
  // hand before the kill, so a count of 0 means the kill also covers queued messages.
  set_timer(w, 1, 1000);
  post_message(w, WM_TIMER, 1, 0);  // as if it had just fired
  kill_timer(w, 1);
  pump_pending();
  EXPECT_EQ(log.fast, 0);
  destroy_window(w);
  g_log = nullptr;
}

}  // namespace

namespace {

// A dialog's template gives its client area; a menu bar is added above it.
TEST(Menu, ADialogsMenuBarLeavesTheClientAreaItsTemplateSize) {
  static constexpr DialogControl kControls[] = {{"Button", 1, 10, 60, 50, 14, 0, "OK"}};
  static constexpr DialogTemplate kTemplate{9901, 120, 80, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Menu",
                                            kControls};
  Hwnd d = create_dialog(kTemplate, nullptr, [](Hwnd, unsigned, WParam, LParam) -> LResult { return 0; });
  ASSERT_NE(d, nullptr);
  const Rect want = dialog_units_to_pixels(kTemplate, Rect{0, 0, kTemplate.cx, kTemplate.cy});
  Hmenu bar = create_menu();
  append_menu(bar, MF_STRING, 5, "File");
  set_menu(d, bar);
  show_window(d, SW_SHOW);
  pump_pending();
  EXPECT_EQ(client_rect(d).height(), want.height());
  // Frames are compared once shown: only then are the borders known.
  const int with_bar = window_rect(d).height();
  set_menu(d, nullptr);
  pump_pending();
  // Without the bar the outer window must shrink while the client height stays; putting the bar
  // back must restore the exact outer height.
  EXPECT_LT(window_rect(d).height(), with_bar);
  EXPECT_EQ(client_rect(d).height(), want.height());
  set_menu(d, bar);
  pump_pending();
  EXPECT_EQ(window_rect(d).height(), with_bar);
  EXPECT_EQ(client_rect(d).height(), want.height());
  destroy_menu(bar);
  destroy_window(d);
}

}  // namespace
