/*
 * Runs the game's status message window, a modeless dialog with a list box that shows the newest
 * line on top. The caller creates the dialog and passes it to set_status_log_window; until then
 * add_status_log_line drops its text. Closing the window or pressing a button hides it, so lines
 * still arrive and are kept. Destroying it frees the layout and forgets the window.
 */
#include "shell/status_log.h"

#include <cstring>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"

namespace {

constexpr int kMaxLines = 150;
// The 151st line cuts the list back to the newest 51, so trimming happens once in 100 added lines
// rather than at each one.
constexpr int kLinesKept = 51;

constexpr plat::DialogControl kStatusLogControls[] = {
    {"ListBox", IDC_STATUS_LOG_LIST, 4, 4, 252, 118, plat::WS_VSCROLL | plat::WS_TABSTOP, ""},
    {"Button", plat::IDOK, 105, 126, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "Done"},
};
constexpr plat::DialogTemplate kStatusLog{IDD_STATUS_LOG, 260, 144, "MS Sans Serif", 8,
                                          plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_THICKFRAME,
                                          "Game Status Messages", kStatusLogControls};

constexpr int kLayoutIds[] = {IDC_STATUS_LOG_LIST, plat::IDOK, -1};

plat::Hwnd g_log = nullptr;

}  // namespace

plat::LResult status_log_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  auto* layout = reinterpret_cast<LayoutManager*>(plat::window_user_data(d));
  switch (msg) {
    case plat::WM_INITDIALOG:
      register_modeless_dialog(d);
      // The dialog owns this layout manager through its user data; WM_DESTROY deletes it and
      // clears the pointer.
      plat::set_window_user_data(d, reinterpret_cast<plat::LParam>(new LayoutManager(d, kLayoutIds)));
      return 1;
    case plat::WM_DRAWITEM:
      draw_owner_button(d, plat::IDOK, reinterpret_cast<const plat::DrawItemStruct*>(lp));
      return 1;
    case plat::WM_SIZE:
      // Size messages can come before WM_INITDIALOG has stored the layout, and a size of 0 by 0 is
      // skipped.
      if (layout && lp != 0)
        layout->resize(d, static_cast<int>(plat::low_word(static_cast<plat::WParam>(lp))),
                       static_cast<int>(plat::high_word(static_cast<plat::WParam>(lp))));
      return 1;
    case plat::WM_MOUSEMOVE:
      plat::set_focus(d);
      return 1;
    case plat::WM_CLOSE:
      plat::show_window(d, plat::SW_HIDE);
      return 1;
    case plat::WM_COMMAND:
      // Any button (Done, Escape's Cancel) only hides the log; it keeps its lines.
      if (static_cast<int>(plat::low_word(wp)) != IDC_STATUS_LOG_LIST) plat::show_window(d, plat::SW_HIDE);
      return 1;
    case plat::WM_DESTROY:
      unregister_modeless_dialog(d);
      delete layout;
      plat::set_window_user_data(d, 0);
      // Another dialog may have been set as the log by then, and that one must stay.
      if (g_log == d) g_log = nullptr;
      return 1;
  }
  return 0;
}

void register_status_log_template() { plat::register_dialog_template(&kStatusLog); }

plat::Hwnd create_status_log_dialog(plat::Hwnd parent) {
  return plat::create_dialog(kStatusLog, parent, status_log_dialog_proc);
}

void set_status_log_window(plat::Hwnd dialog) { g_log = dialog; }
plat::Hwnd status_log_window() { return g_log; }

void add_status_log_line(const char* text) {
  if (!g_log || !plat::is_window(g_log) || !text) return;
  plat::Hwnd list = plat::dialog_item(g_log, IDC_STATUS_LOG_LIST);
  if (!list) return;
  // Only a repeat of the top line is dropped; the same text further down does not count.
  if (plat::list_box_count(list) > 0 && plat::list_box_text(list, 0) == text) return;
  plat::list_box_insert_string(list, 0, text);
  plat::list_box_set_cur_sel(list, 0);
  if (plat::list_box_count(list) > kMaxLines)
    while (plat::list_box_count(list) > kLinesKept) plat::list_box_delete_string(list, plat::list_box_count(list) - 1);
}
