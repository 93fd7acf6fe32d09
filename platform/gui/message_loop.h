// The message queue and loops. Posting is safe from any thread; everything
// else runs on the UI thread (the thread that started the window system).
#pragma once
#include "platform/gui/types.h"

namespace plat {

// Queues a message for the window; safe from any thread. A message for a
// window that is gone when it comes up is dropped (its payload is handed to the
// dropped-message hook, if one is set).
bool post_message(Hwnd w, unsigned msg, WParam wp, LParam lp);
void post_quit_message(int code);
// Called on the UI thread with each posted message that is dropped because its
// window is gone, so that the program can free the payload it posted.
using DroppedMessageHook = void (*)(const Msg& msg);
void set_dropped_message_hook(DroppedMessageHook hook);
// Calls the window's procedure at once (UI thread only).
LResult send_message(Hwnd w, unsigned msg, WParam wp, LParam lp);
LResult send_dialog_item_message(Hwnd dialog, int id, unsigned msg, WParam wp, LParam lp);

// Waits for the next message; false for WM_QUIT (its code in msg.wparam).
bool get_message(Msg& msg);
// Takes a queued message without waiting; false when none is there.
bool peek_message(Msg& msg);
// Turns a key-down with a character into a following WM_CHAR.
void translate_message(const Msg& msg);
LResult dispatch_message(const Msg& msg);
// Offers a message to a modeless dialog: Tab and Shift+Tab move the focus,
// Enter presses the default button (IDOK), Escape IDCANCEL. True when the
// dialog took the message.
bool is_dialog_message(Hwnd dialog, const Msg& msg);
// Handles whatever is pending without waiting (events, posted messages, timers).
void pump_pending();
// Handles pending window-system events only (input, painting, timers); posted
// messages stay queued for the caller's own loop.
void process_events();

// Timers: WM_TIMER with wparam = id; setting a running id replaces it.
bool set_timer(Hwnd w, unsigned id, unsigned milliseconds);
bool kill_timer(Hwnd w, unsigned id);

}  // namespace plat
