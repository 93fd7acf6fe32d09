// The "Game Status Messages" log dialog 249: the newest status line on top.
#pragma once
#include "platform/gui/types.h"

constexpr int IDD_STATUS_LOG = 249;
constexpr int IDC_STATUS_LOG_LIST = 2437;

plat::LResult status_log_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// Creates the dialog hidden, owned by parent; the screen keeps it as the map view's log.
plat::Hwnd create_status_log_dialog(plat::Hwnd parent);
// The log that add_status_log_line writes to (the current map view's); null for none.
void set_status_log_window(plat::Hwnd dialog);
plat::Hwnd status_log_window();
void add_status_log_line(const char* text);
void register_status_log_template();
