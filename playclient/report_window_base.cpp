/*
 * Supplies what the small report windows have in common: shared answers to messages, right button
 * menus on lists, and controls that scale with their dialog. The attach functions keep their state
 * in maps keyed by window handle, and WM_DESTROY removes the entry. A subclassed list sees its own
 * messages, but a layout works and is released only if the dialog's procedure passes its messages
 * to layout_answer.
 */
#include "playclient/report_window_base.h"

#include <map>
#include <memory>

#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "shell/layout_manager.h"
#include "shell/program.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

void take_focus_on_hover(Hwnd d, unsigned msg) {
  // Keys typed with the pointer over the window then reach it, not the map's hot keys.
  if (msg == WM_MOUSEMOVE && g_main_window && focus_window() == g_main_window) set_focus(d);
}

bool report_window_answer(Hwnd d, unsigned msg, WParam wp, LParam lp, int close_id, LResult& result) {
  take_focus_on_hover(d, msg);
  // A colour answer of 0 means the message was not a colour request, so the checks go on. The 1
  // set next serves for both owner-drawn buttons and closing.
  if ((result = dialog_color_answer(d, msg, wp, lp)) != 0) return true;
  result = 1;
  if (owner_button_answer(d, msg, lp)) return true;
  const int id = msg == WM_COMMAND ? static_cast<int>(low_word(wp)) : 0;
  // Closing only hides the window, so its handle and contents survive. A close_id of 0 is ruled
  // out first, or a command with id 0 would close it.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && (id == IDOK || id == IDCANCEL || (close_id && id == close_id)))) {
    show_window(d, SW_HIDE);
    return true;
  }
  result = 0;
  return false;
}

namespace {

struct ListPopup {
  WndProc previous = nullptr;
  PopupRows rows = nullptr;
};
std::map<Hwnd, ListPopup> g_list_popups;

LResult list_popup_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  auto it = g_list_popups.find(w);
  if (it == g_list_popups.end()) return 0;
  // A copy is taken because WM_DESTROY erases the entry before the previous procedure is called.
  const ListPopup popup = it->second;
  if (msg == WM_RBUTTONDOWN) {
    // The signed 16-bit casts keep positions left of or above the list negative: 0xFFFF becomes
    // -1, not 65535.
    const Point at = client_to_screen(w, Point{static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))),
                                               static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp)))});
    if (popup.rows) show_list_popup(w, popup.rows(w), at);
    return 0;
  }
  if (msg == WM_DESTROY) g_list_popups.erase(it);
  return call_window_proc(popup.previous, w, msg, wp, lp);
}

}  // namespace

namespace {
int track_list_popup(Hwnd list, const std::vector<PopupItem>& items, Point at, unsigned flags) {
  if (items.empty()) return 0;
  Hmenu menu = create_popup_menu();
  for (const PopupItem& i : items) {
    if (i.command == 0)
      append_menu(menu, MF_SEPARATOR, 0);
    else
      append_menu(menu, i.enabled ? MF_STRING : MF_STRING | MF_GRAYED, static_cast<std::uintptr_t>(i.command), i.text);
  }
  // With TPM_RETURNCMD the result is the chosen command; without it the command is sent to the
  // owner window and the result is no command number.
  const int choice = track_popup_menu(menu, flags | TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y,
                                      g_main_window ? g_main_window : list);
  destroy_menu(menu);
  return choice;
}
}  // namespace

void show_list_popup(Hwnd list, const std::vector<PopupItem>& items, Point at) { track_list_popup(list, items, at, 0); }

int choose_list_popup(Hwnd list, const std::vector<PopupItem>& items, Point at) {
  return track_list_popup(list, items, at, TPM_RETURNCMD);
}

void attach_list_popup(Hwnd list, PopupRows rows) {
  // Attaching twice would record list_popup_proc as its own predecessor, and passing a message on
  // would then recurse without end.
  if (!list || g_list_popups.count(list)) return;
  ListPopup p;
  p.rows = rows;
  p.previous = set_window_proc(list, list_popup_proc);
  g_list_popups[list] = p;
}

namespace {
std::map<Hwnd, std::unique_ptr<LayoutManager>> g_layouts;
}

void attach_layout(Hwnd d, const std::vector<int>& keep_height) {
  std::vector<int> ids;
  for (Hwnd c : child_windows(d)) ids.push_back(control_id(c));
  // The -1 marks the end of the array. Only controls that exist at this call are listed, so attach
  // after they are created.
  ids.push_back(-1);
  auto layout = std::make_unique<LayoutManager>(d, ids.data());
  if (!keep_height.empty()) {
    std::vector<int> keep = keep_height;
    keep.push_back(-1);
    layout->keep_height(keep.data());
  }
  g_layouts[d] = std::move(layout);
}

bool layout_answer(Hwnd d, unsigned msg, LParam lp) {
  auto it = g_layouts.find(d);
  if (it == g_layouts.end()) return false;
  if (msg == WM_DESTROY) {
    g_layouts.erase(it);
    return false;  // the window's own handler runs too
  }
  // A minimised window reports a size of 0 by 0, and scaling to that would collapse the controls.
  // Otherwise the low word is the width and the high word the height: 0x00C80140 means 320 by 200.
  if (msg != WM_SIZE || lp == 0) return false;
  it->second->resize(d, static_cast<int>(low_word(static_cast<WParam>(lp))), static_cast<int>(high_word(static_cast<WParam>(lp))));
  return true;
}
