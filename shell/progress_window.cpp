/*
 * Drives a single modeless progress dialog on behalf of worker threads. A worker's call copies its
 * text into g_progress under a named lock and posts a message without the text; the UI side then
 * copies the buffer into the dialog. The cancel function travels as the message's lparam, then as
 * the dialog's init parameter, and is called when the button is pressed. The handle is taken out
 * of g_progress under the lock before a window is destroyed, so that nobody picks up a dying one.
 */
#include "shell/progress_window.h"

#include <cstdio>
#include <mutex>

#include "control/named_mutex.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr DialogControl kProgressControls[] = {
    {"Static", ID_PROGRESS_LINE1, 7, 7, 186, 10, SS_LEFT, ""},
    {"Static", ID_PROGRESS_LINE2, 7, 19, 186, 10, SS_LEFT, ""},
    {WC_PROGRESS, ID_PROGRESS_BAR, 7, 33, 186, 10, PBS_SMOOTH, ""},
    {"Button", ID_PROGRESS_CANCEL, 75, 49, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kProgress{251, 200, 70, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Progress",
                                   kProgressControls};

// The one progress window's state. The texts and the handle cross threads only
// under the lock.
struct ProgressState {
  Hwnd dialog = nullptr;
  ProgressCancel cancel = nullptr;
  char title[300] = {};
  char line1[300] = {};
  char line2[300] = {};
};
ProgressState g_progress;

// Lives until the program ends, past the static objects it depends on.
NamedMutex& lock() {
  static NamedMutex* mutex = new NamedMutex;
  static std::once_flag once;
  // The first caller creates the mutex and others wait in call_once until it exists, so the first
  // use may come from any thread.
  std::call_once(once, [] { mutex->create("PROG_MTX"); });
  return *mutex;
}

// Holds the lock for the length of a scope. Copying is barred because a copy would release it a
// second time.
struct Locked {
  Locked() { lock().wait(INFINITE); }
  ~Locked() { lock().release(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Without a main window nothing is posted, so a worker's call then changes the buffers at most.
void post_to_main(unsigned msg, LParam lp = 0) {
  if (g_main_window) post_message(g_main_window, msg, 0, lp);
}

// The array reference keeps the size in the type, so sizeof gives 300 and up to 299 characters are
// kept. Null counts as an empty text.
void set_text(char (&buffer)[300], const char* text, unsigned msg) {
  Locked held;
  std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");  // a longer text is cut
  post_to_main(msg);
}

LResult progress_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Locked held;
      g_progress.dialog = d;
      g_progress.cancel = reinterpret_cast<ProgressCancel>(lp);
      // Texts set between progress_begin and this moment are already in the buffers and appear at
      // once.
      set_window_text(d, g_progress.title);
      set_dialog_item_text(d, ID_PROGRESS_LINE1, g_progress.line1);
      set_dialog_item_text(d, ID_PROGRESS_LINE2, g_progress.line2);
      set_dialog_item_text(d, ID_PROGRESS_CANCEL, "Cancel");
      // An operation that passed no cancel function cannot be stopped, so the button is hidden.
      if (!g_progress.cancel) show_window(dialog_item(d, ID_PROGRESS_CANCEL), SW_HIDE);
      Hwnd bar = dialog_item(d, ID_PROGRESS_BAR);
      // Positions count in thousandths: 250 fills a quarter of the bar.
      progress_set_range(bar, 0, 1000);
      progress_set_pos(bar, 0);
      return 1;
    }
    case WM_DRAWITEM:
      draw_owner_button(d, ID_PROGRESS_CANCEL, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND:
      // The worker ends the dialog; Cancel only tells it to stop.
      if (low_word(wp) == ID_PROGRESS_CANCEL && g_progress.cancel) g_progress.cancel();
      return 1;
  }
  return 0;
}

}  // namespace

// The old texts are cleared before the message goes out, or the new dialog could open with those
// of the previous operation.
void progress_begin(ProgressCancel cancel) {
  {
    Locked held;
    g_progress.title[0] = g_progress.line1[0] = g_progress.line2[0] = 0;
  }
  post_to_main(UM_PROGRESS_CREATE, reinterpret_cast<LParam>(cancel));
}

// Timers belong to the UI thread: the main window starts timer 1013 itself.
void progress_show_soon() { post_to_main(UM_PROGRESS_SHOW_SOON); }
void progress_set_title(const char* text) { set_text(g_progress.title, text, UM_PROGRESS_TITLE); }
void progress_set_line1(const char* text) { set_text(g_progress.line1, text, UM_PROGRESS_LINE1); }
void progress_set_line2(const char* text) { set_text(g_progress.line2, text, UM_PROGRESS_LINE2); }
// The number fits in the lparam, so neither buffer nor lock is needed.
void progress_set_position(int position) { post_to_main(UM_PROGRESS_POSITION, position); }
void progress_end() { post_to_main(UM_PROGRESS_CLOSE); }

void register_progress_template() { register_dialog_template(&kProgress); }

// A dialog left from an earlier operation is replaced. Its handle is cleared under the lock, but
// the window is destroyed after the lock is released.
void create_progress_window(ProgressCancel cancel) {
  Hwnd old;
  {
    Locked held;
    old = g_progress.dialog;
    g_progress.dialog = nullptr;
  }
  if (old && is_window(old)) destroy_window(old);
  // The dialog procedure takes the lock itself while it initialises.
  Hwnd d = create_dialog(kProgress, g_main_window, progress_dialog_proc, reinterpret_cast<LParam>(cancel));
  Locked held;
  // WM_INITDIALOG has stored the handle already; this leaves the field with what create_dialog
  // returned, null included.
  g_progress.dialog = d;
}

void show_progress_window() {
  if (g_progress.dialog && is_window(g_progress.dialog)) show_window(g_progress.dialog, SW_SHOW);
}

// Stopping the timer first keeps a finished operation's dialog from being shown late. Calling this
// with no dialog open does no harm, and run_program does so at every regular shut-down.
void close_progress_window() {
  if (g_main_window) kill_timer(g_main_window, TIMER_PROGRESS_SHOW);
  Hwnd d;
  {
    Locked held;
    d = g_progress.dialog;
    g_progress.dialog = nullptr;
    g_progress.cancel = nullptr;
  }
  if (d && is_window(d)) destroy_window(d);
}

// Shows what the buffer holds now, which may be newer than the text that caused the message.
// Without a dialog the text stays there for WM_INITDIALOG.
void progress_take_title() {
  Locked held;
  if (g_progress.dialog) set_window_text(g_progress.dialog, g_progress.title);
}
void progress_take_line1() {
  Locked held;
  if (g_progress.dialog) set_dialog_item_text(g_progress.dialog, ID_PROGRESS_LINE1, g_progress.line1);
}
void progress_take_line2() {
  Locked held;
  if (g_progress.dialog) set_dialog_item_text(g_progress.dialog, ID_PROGRESS_LINE2, g_progress.line2);
}

void progress_set_bar(int position) {
  if (g_progress.dialog && is_window(g_progress.dialog))
    progress_set_pos(dialog_item(g_progress.dialog, ID_PROGRESS_BAR), position);
}

Hwnd progress_dialog() { return g_progress.dialog; }
