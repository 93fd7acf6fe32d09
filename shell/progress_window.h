// The program's one progress dialog (251). Workers never touch it: they write
// the texts into shared buffers under the lock "PROG_MTX" and post messages to
// the main window, whose procedure does each step on the UI thread.
#pragma once
#include "platform/gui/types.h"

using ProgressCancel = void (*)();

// Worker side, any thread.
void progress_begin(ProgressCancel cancel);
void progress_show_soon();  // shown when the operation lasts longer than a second
void progress_set_title(const char* text);
void progress_set_line1(const char* text);
void progress_set_line2(const char* text);
void progress_set_position(int position);  // 0..1000
void progress_end();

// UI side.
void register_progress_template();
void create_progress_window(ProgressCancel cancel);
void show_progress_window();
void close_progress_window();
void progress_take_title();
void progress_take_line1();
void progress_take_line2();
void progress_set_bar(int position);
// The open dialog, or null.
plat::Hwnd progress_dialog();

enum ProgressId : int { ID_PROGRESS_BAR = 2506, ID_PROGRESS_LINE1 = 2508, ID_PROGRESS_LINE2 = 2509, ID_PROGRESS_CANCEL = 2511 };
