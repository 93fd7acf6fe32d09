// What every small report window of the play client answers alike: the
// dialog colours, its owner-drawn buttons, and Close, OK, Cancel and the
// close box hiding it (close_id 0: no Close button of its own).
#pragma once
#include "platform/gui/types.h"
#include "shell/dialog_toolkit.h"  // owner_button_answer for the buttons alone

// A pointer moving over the window while the main window has the keyboard
// gives the keyboard to the window.
void take_focus_on_hover(plat::Hwnd d, unsigned msg);
// True when the message was answered; result then holds the answer. Takes the
// focus on hover as take_focus_on_hover does.
bool report_window_answer(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp, int close_id,
                          plat::LResult& result);

#include <vector>

#include "shell/shared_reports.h"  // PopupItem
// Shows the rows at the screen point, the right button tracking; the chosen command
// goes to the main window, where the current client runs it.
void show_list_popup(plat::Hwnd list, const std::vector<PopupItem>& items, plat::Point at);
// The same menu; the chosen command comes back (0 for none) instead of going anywhere.
int choose_list_popup(plat::Hwnd list, const std::vector<PopupItem>& items, plat::Point at);
// Subclasses a list so that a right button press asks `rows` for the menu
// (no rows, no menu) instead of changing the selection.
using PopupRows = std::vector<PopupItem> (*)(plat::Hwnd list);
void attach_list_popup(plat::Hwnd list, PopupRows rows);

// Every control of the dialog scales with its size; the listed controls keep
// their height (drop-down lists). layout_answer resizes them on WM_SIZE and
// forgets the layout on WM_DESTROY.
void attach_layout(plat::Hwnd d, const std::vector<int>& keep_height = {});
bool layout_answer(plat::Hwnd d, unsigned msg, plat::LParam lp);
