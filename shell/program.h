// The program's entry and outer frame: the command-line switches, the crash
// report, start-up, the main window and its message loop, shut-down.
#pragma once
#include <string>
#include <vector>

#include "platform/core/crash_guard.h"
#include "platform/gui/types.h"

class ClientBase;
class GameController;

// Program-wide state; every other part of the shell reads it.
extern ClientBase* g_current_screen;   // receives every main-window message; owned
extern ClientBase* g_retired_screen;   // replaced by the last switch; deleted on UM_SCREEN_SWITCHED
extern plat::Hwnd g_main_window;
extern GameController* g_game_controller;
extern GameController* g_saved_game_controller;  // the same instance, kept for the main menu
extern bool g_quit;
extern bool g_no_crash_guard;
extern bool g_show_assertions;
extern unsigned g_last_size_type;  // wparam of the main window's last WM_SIZE

// The two switches, compared exactly: "NC" and "ASSERT". Others are ignored.
void read_switches(const std::vector<std::string>& args);

// The entry: reads the switches, arms the crash guard unless "NC", runs the program.
int program_main(int argc, char** argv);
// The main body: start-up, message loop and shut-down; the code of the last
// message fetched, or 0 when the main window was not made.
int run_program(int show_command);

// The report's text for a crash.
std::string crash_report_text(const plat::CrashInfo& info);
const char* build_kind_text();
const char* build_date_text();

// The screen the main window starts with; tests replace it (null restores the main menu).
using FirstScreenFactory = ClientBase* (*)();
void set_first_screen_factory(FirstScreenFactory factory);

// Screens of the folders above the shell, each opened by a main menu command;
// the program fills the table at start-up. make_registered_screen gives null
// for a command without a screen.
using ScreenFactory = ClientBase* (*)();
void register_screen_factory(int command, ScreenFactory factory);
ClientBase* make_registered_screen(int command);

// Every dialog template of the shell, so that dialogs open by number.
void register_shell_dialog_templates();
bool register_main_window_class();
bool create_main_window(int show_command);
plat::LResult main_window_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);
// True when a registered modeless dialog took the message.
bool dispatch_to_modeless_dialogs(const plat::Msg& msg);
// True on the thread that runs the windows.
bool on_ui_thread();
void note_ui_thread();
