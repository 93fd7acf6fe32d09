/*
 * Runs the program from its command line to its exit code. program_main either shows a crash box
 * on behalf of a copy that failed, or reads the switches, arms the crash guard and calls
 * run_program, which builds the global state, makes the main window, pumps messages and takes it
 * all down in a fixed order. main_window_proc hands the window's messages to g_current_screen,
 * while a replaced screen waits in g_retired_screen until UM_SCREEN_SWITCHED arrives or the
 * program shuts down. After a crash, report_crash formats the report in static memory and starts
 * the executable again to show it.
 */
#include "shell/program.h"
#include "shell/ui_call.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "control/game_controller.h"
#include "control/sockets.h"
#include "engine/screen_services.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/chat_bar.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/main_menu.h"
#include "shell/online_dialog.h"
#include "shell/map_view.h"
#include "shell/mini_map.h"
#include "shell/player_prefs.h"
#include "shell/player_stats.h"
#include "shell/progress_window.h"
#include "shell/settings_dialogs.h"
#include "shell/sound.h"
#include "shell/tutorials.h"
#include "shell/window_services.h"
#include "shell/window_state.h"

using namespace plat;

ClientBase* g_current_screen = nullptr;
ClientBase* g_retired_screen = nullptr;
Hwnd g_main_window = nullptr;
GameController* g_game_controller = nullptr;
GameController* g_saved_game_controller = nullptr;
bool g_quit = false;
bool g_no_crash_guard = false;
bool g_show_assertions = false;
unsigned g_last_size_type = 0;

namespace {

constexpr const char* kWindowTitle = "Quorvale";  // string 101
constexpr const char* kClassName = "QRVL";        // string 102
constexpr int kCrashExitCode = 3;

std::thread::id g_ui_thread;
FirstScreenFactory g_first_screen_factory = nullptr;

// ---- the crash report

// The program's own path and the report, kept where the signal handler needs
// no allocation to reach them.
char g_self_path[4096];
// Handed to the new copy as its argv[2], so it has to stay a terminated string.
char g_report[1024];
bool g_crash_test = false;

// Moves out along as it copies, so calls can follow one another on the same buffer. One byte is
// kept for the terminator; a text that does not fit is cut.
void append(char*& out, const char* end, const char* text) {
  while (*text && out < end - 1) *out++ = *text++;
  *out = 0;
}

// Collects the digits from the lowest up, then reverses them. 139 in base 16 gives 'B' (11), then
// '8', and comes out as "8B". The loop body runs once even for zero, which gives "0".
void append_number(char*& out, const char* end, std::uintptr_t v, unsigned base) {
  char digits[32];
  int n = 0;
  do {
    unsigned d = static_cast<unsigned>(v % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v /= base;
  } while (v && n < 31);
  char text[33];
  int i = 0;
  while (n > 0) text[i++] = digits[--n];
  text[i] = 0;
  append(out, end, text);
}

// Only async-signal-safe calls: this runs in the signal handler.
void format_report(const CrashInfo& info, char* buffer, std::size_t size) {
  char* out = buffer;
  const char* end = buffer + size;
  append(out, end, "Quorvale has experienced an unrecoverable error.\r\nPlease report the following to Harrowmoth:\r\n\r\n");
  append(out, end, build_kind_text());
  append(out, end, "\r\nCODE A: ");
  append_number(out, end, static_cast<std::uintptr_t>(info.kind), 10);
  append(out, end, "\r\nCODE B: ");
  append_number(out, end, info.address, 16);
  append(out, end, "\r\nCODE C: ");
  append(out, end, build_date_text());
}

// The faulting process cannot run the window system safely any more: a new
// copy of the program shows the box, and this one waits for it to close.
void report_crash(const CrashInfo& info) {
  // Formatted before the fork, so the child inherits the finished text and has nothing left to do
  // but exec.
  format_report(info, g_report, sizeof g_report);
  print_crash_report(info, build_kind_text(), build_date_text());
  // An empty path means program_main could not read its own location; without it there is no copy
  // to start.
  if (!g_self_path[0]) return;
  pid_t child = fork();
  if (child == 0) {
    char box_switch[] = "--crash-report-box";
    char answer_switch[] = "--answer";
    // In ordinary runs the fourth entry is null and ends the list early, so "--answer" is passed
    // only during a crash test.
    char* argv[] = {g_self_path, box_switch, g_report, g_crash_test ? answer_switch : nullptr, nullptr};
    execv(g_self_path, argv);
    // Reached only when execv failed. _exit leaves without the exit handlers and buffered output
    // inherited from the parent.
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again; any other error ends it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Test runs answer the box themselves, telling what it showed.
LResult answer_crash_box_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_TIMER) {
    std::string text = shown_message_box_text();
    // While there is no text yet the timer keeps running and the next tick looks again. Once there
    // is one, the timer is stopped first, so the box is answered a single time.
    if (!text.empty()) {
      kill_timer(w, 1);
      std::printf("crash report box: %s\n", text.c_str());
      std::fflush(stdout);
      answer_message_box(IDOK);
    }
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

// Runs in the new copy, with only the window system started. The answering window and its 50 ms
// timer must exist before message_box, which does not return until the box is closed; the ticks
// arrive while it is open.
int show_crash_report_box(const char* text, bool answer) {
  init_window_system();
  if (answer) {
    WindowClass wc;
    wc.name = "QRVLCrashAnswer";
    wc.proc = answer_crash_box_proc;
    register_window_class(wc);
    Hwnd w = create_window(wc.name, "", WS_POPUP, 0, 0, 1, 1, nullptr);
    set_timer(w, 1, 50);
  }
  plat::message_box(nullptr, text, "Program Error", MB_OK);
  return 0;
}

}  // namespace

const char* build_kind_text() { return "Server"; }
const char* build_date_text() { return "Mar 30 2005"; }

std::string crash_report_text(const CrashInfo& info) {
  char buffer[1024];
  format_report(info, buffer, sizeof buffer);
  return buffer;
}

void read_switches(const std::vector<std::string>& args) {
  g_no_crash_guard = false;
  for (const std::string& a : args) {
    if (a == "NC") g_no_crash_guard = true;
    else if (a == "ASSERT") g_show_assertions = true;
  }
}

void set_first_screen_factory(FirstScreenFactory factory) { g_first_screen_factory = factory; }

// False on every thread until note_ui_thread has run, because a default thread id matches no
// running thread.
bool on_ui_thread() { return std::this_thread::get_id() == g_ui_thread; }
void note_ui_thread() { g_ui_thread = std::this_thread::get_id(); }

bool dispatch_to_modeless_dialogs(const Msg& msg) { return offer_to_modeless_dialogs(msg); }

LResult main_window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // The retired screen is deleted first, then the message still goes on to the current screen.
  // Clearing the pointer makes a repeated message do nothing here.
  if (msg == UM_SCREEN_SWITCHED && g_retired_screen) {
    delete g_retired_screen;
    g_retired_screen = nullptr;
  }
  // There is no screen while a failed start or the shut-down destroys the window, so those
  // messages get the default handling.
  if (!g_current_screen) return default_window_proc(w, msg, wp, lp);
  return g_current_screen->window_proc(w, msg, wp, lp);
}

void register_shell_dialog_templates() {
  register_toolkit_dialog_templates();
  register_shared_dialog_templates();
  register_progress_template();
  register_map_view_dialog_templates();
  register_main_menu_templates();
  register_tutorial_templates();
  register_player_prefs_template();
  register_player_stats_templates();
  register_colour_organizer_template();
  register_settings_dialog_templates();
  register_online_dialog_templates();
  register_chat_bar_template();
}

bool register_main_window_class() {
  WindowClass wc;
  wc.name = kClassName;
  wc.proc = main_window_proc;
  // CS_DBLCLKS makes double clicks arrive as messages of their own; the other two repaint the
  // whole window when its width or height changes.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.cursor = IDC_ARROW;
  return register_window_class(wc);
}

// On success g_current_screen and g_main_window are both set; on failure both are null and nothing
// made here is left behind.
bool create_main_window(int show_command) {
  // Made before the window, so that messages sent during create_window already find a screen.
  // g_main_window is still null at that point.
  g_current_screen = g_first_screen_factory ? g_first_screen_factory() : make_main_menu();
  const Rect at = remembered_window_rect();
  Hwnd w = create_window(kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, at.left, at.top, at.width(), at.height(),
                         nullptr);
  if (!w) {
    delete g_current_screen;
    g_current_screen = nullptr;
    return false;
  }
  init_transparent_colors();
  {
    const char* install = get_string_property(PROP_1);
    const std::string icons = plat::join_path(plat::resolve_path(install ? install : ""), "Data/bitmaps/icons");
    set_program_icon(plat::join_path(icons, "quorvale.bmp"), plat::join_path(icons, "quorvale_small.bmp"));
  }
  g_main_window = w;
  drag_accept_files(w, true);
  // activate runs only if the texts were loaded, and it can already use g_main_window.
  if (load_texts() != 0 || g_current_screen->activate() != 0) {
    delete g_current_screen;
    g_current_screen = nullptr;
    g_main_window = nullptr;
    // Destroyed after the screen pointer is cleared; otherwise main_window_proc would pass the
    // closing messages to a deleted screen.
    destroy_window(w);
    return false;
  }
  update_sound_menu_checks(g_current_screen->menu());
  // A remembered maximized state takes precedence over the caller's show command.
  show_window(w, get_bool_property(PROP_WINDOW_MAX) ? SW_SHOWMAXIMIZED : show_command);
  update_window(w);
  return true;
}

int run_program(int show_command) {
  init_window_system();
  note_ui_thread();
  g_quit = false;
  // A failed load is reported, but start-up goes on.
  if (load_properties() != 0) plat::message_box(nullptr, "Properties Error", "", MB_OK);
  create_color_scheme();
  register_shell_dialog_templates();
  g_game_controller = new GameController;
  // Both pointers name one controller, so it is deleted once and both are cleared together.
  g_saved_game_controller = g_game_controller;
  // The static keeps a second call of run_program from registering the class again.
  static bool registered = register_main_window_class();
  (void)registered;
  register_mini_map_class();
  // Lives on this function's stack, so the pointer given to set_screen_services is cleared on both
  // ways out.
  WindowScreenServices services;
  set_screen_services(&services);
  // A private message whose window went carries a payload only the program can free.
  set_dropped_message_hook([](const Msg& m) { free_app_payload(m.message, m.lparam); });
  install_ui_call_window();
  if (!create_main_window(show_command)) {
    set_dropped_message_hook(nullptr);
    set_screen_services(nullptr);
    delete g_game_controller;
    g_game_controller = g_saved_game_controller = nullptr;
    delete_color_scheme();
    return 0;
  }

  Msg m;
  int code = 0;
  for (;;) {
    if (!get_message(m)) {
      code = static_cast<int>(m.wparam);
      break;
    }
    code = static_cast<int>(m.wparam);
    // Modeless dialogs get the first look; a message one of them took must not be dispatched a
    // second time.
    if (!dispatch_to_modeless_dialogs(m)) {
      translate_message(m);
      dispatch_message(m);
    }
    // Tested after the dispatch, so a handler that sets g_quit ends the loop without waiting for
    // another message.
    if (g_quit) break;
  }
  // Closing destroyed the window; nothing may be posted to the old handle now.
  if (!is_window(g_main_window)) g_main_window = nullptr;

  destroy_about_box();
  close_tutorial_windows();
  close_progress_window();
  delete g_current_screen;
  g_current_screen = nullptr;
  delete g_retired_screen;
  g_retired_screen = nullptr;
  delete g_game_controller;
  g_game_controller = g_saved_game_controller = nullptr;
  // What was posted after the last message handled (an event from the host, a
  // listing answer) is freed unhandled.
  while (peek_message(m)) free_app_payload(m.message, m.lparam);
  set_dropped_message_hook(nullptr);
  set_screen_services(nullptr);
  if (is_window(g_main_window)) destroy_window(g_main_window);
  g_main_window = nullptr;
  free_properties();
  free_texts();
  socklib_cleanup();
  release_sounds();
  delete_color_scheme();
  return code;
}

int program_main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Tested before the guard is armed, so a fault while showing the box does not start yet another
  // copy.
  if (!args.empty() && args[0] == "--crash-report-box")
    return show_crash_report_box(args.size() > 1 ? args[1].c_str() : "", args.size() > 2 && args[2] == "--answer");
  read_switches(args);
  set_assert_switch_on(g_show_assertions);
  set_assert_switch(g_show_assertions);
  set_plugin_guard_enabled(!g_no_crash_guard);
#ifdef QUORVALE_CRASH_TEST_SWITCH
  // Test builds only: fault at once under the armed guard.
  for (const std::string& a : args)
    if (a == "--crash-test") g_crash_test = true;
#endif
  if (g_no_crash_guard) return run_program(SW_SHOWNORMAL);
  ssize_t n = readlink("/proc/self/exe", g_self_path, sizeof g_self_path - 1);
  // readlink adds no terminator: a path of 12 characters gets its zero at index 12. A failure
  // returns -1 and leaves an empty path, which report_crash checks for.
  g_self_path[n > 0 ? n : 0] = 0;
  set_crash_reporter(report_crash);
  install_outer_guard(kCrashExitCode);
  // Raised only once the path, the reporter and the guard are in place, so the test takes the same
  // route as a real fault.
  if (g_crash_test) std::raise(SIGSEGV);
  return run_program(SW_SHOWNORMAL);
}
