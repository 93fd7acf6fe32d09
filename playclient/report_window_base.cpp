#include "playclient/report_window_base.h"

#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

bool owner_button_answer(Hwnd d, unsigned msg, LParam lp) {
  if (msg != WM_DRAWITEM) return false;
  auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
  draw_owner_button(d, static_cast<int>(item->ctl_id), item);
  return true;
}

bool report_window_answer(Hwnd d, unsigned msg, WParam wp, LParam lp, int close_id, LResult& result) {
  if ((result = dialog_color_answer(d, msg, wp, lp)) != 0) return true;
  result = 1;
  if (owner_button_answer(d, msg, lp)) return true;
  const int id = msg == WM_COMMAND ? static_cast<int>(low_word(wp)) : 0;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && (id == IDOK || id == IDCANCEL || (close_id && id == close_id)))) {
    show_window(d, SW_HIDE);
    return true;
  }
  result = 0;
  return false;
}
