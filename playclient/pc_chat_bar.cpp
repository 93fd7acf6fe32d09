// The chat bar along the bottom of the main window in a network game: the
// incoming lines, the line the player types, the network light and the
// up-down that makes the bar taller.
#include <algorithm>
#include <string>

#include "playclient/game_play_client.h"
#include "control/game_controller.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

constexpr DialogControl kChatBarControls[] = {
    {"ListBox", IDC_CHAT_LIST, 0, 0, 200, 14, WS_VSCROLL | WS_BORDER, ""},
    {"Edit", IDC_CHAT_EDIT, 204, 1, 150, 12, WS_TABSTOP | WS_BORDER, ""},
    {WC_UPDOWN, IDC_CHAT_UPDOWN, 356, 1, 10, 12, 0, ""},
    {"Button", IDC_CHAT_LIGHT, 368, 1, 12, 12, BS_OWNERDRAW, ""},
    {"Button", IDC_CHAT_CLEAR, 382, 1, 14, 12, BS_OWNERDRAW, "C"},
};
constexpr DialogTemplate kChatBar{IDD_CHAT_BAR, 400, 15, "MS Sans Serif", 8, WS_CHILD, "", kChatBarControls};

constexpr int kChatTextLimit = 450;
constexpr int kChatLineLimit = 60;

// Right-hand controls keep their width; the list takes what is left.
void lay_out_chat_bar(Hwnd d) {
  const Rect r = client_rect(d);
  const int h = r.height();
  const int edit_w = 260, small = 20, gap = 4;
  const int right = r.width() - 2 * small - small - gap * 3;
  move_window(dialog_item(d, IDC_CHAT_CLEAR), r.width() - small - gap, 2, small, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_LIGHT), r.width() - 2 * small - 2 * gap, 2, small, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_UPDOWN), right - small + gap, 2, small - 4, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_EDIT), right - small - edit_w, 2, edit_w, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_LIST), 2, 0, std::max(10, right - small - edit_w - gap - 2), h);
}

WndProc g_edit_previous = nullptr;

// The chat line: Enter sends it, Escape gives the keys back to the map, and
// every other character plays the typing sound.
LResult chat_edit_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    if (Hwnd bar = parent_window(w)) post_message(bar, WM_COMMAND, wp == VK_RETURN ? IDOK : IDCANCEL, 0);
    return 0;
  }
  if (msg == WM_CHAR && wp != '\r' && wp != 27) play_sound(26);
  return call_window_proc(g_edit_previous, w, msg, wp, lp);
}

}  // namespace

void register_chat_bar_template() { register_dialog_template(&kChatBar); }

LResult GamePlayClient::chat_bar_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (msg != WM_CTLCOLOREDIT)
    if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  GamePlayClient* c = instance();
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      if (WndProc p = set_window_proc(dialog_item(d, IDC_CHAT_EDIT), chat_edit_proc)) g_edit_previous = p;
      updown_set_range(dialog_item(d, IDC_CHAT_UPDOWN), 0, 4);
      updown_set_pos(dialog_item(d, IDC_CHAT_UPDOWN), 0);
      lay_out_chat_bar(d);
      return 1;
    case WM_SIZE:
      if (lp != 0) lay_out_chat_bar(d);
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (item->ctl_id == static_cast<unsigned>(IDC_CHAT_LIGHT)) {
        const int state = c ? c->m_light_state : 0;
        const ColorRef colour = state == 1 ? rgb(255, 255, 0) : state == 2 ? rgb(176, 176, 0)
                                : state == 3 ? rgb(96, 96, 0) : rgb(0, 0, 0);
        Hgdi brush = create_solid_brush(colour);
        fill_rect(item->hdc, item->rc_item, brush);
        delete_object(brush);
      } else {
        draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      }
      return 1;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (!c || !header || header->code != UDN_DELTAPOS) return 0;
      auto* step = reinterpret_cast<const NotifyUpDown*>(lp);
      const int before = c->m_chat_steps;
      c->m_chat_steps = std::clamp(c->m_chat_steps + (step->delta > 0 ? 1 : step->delta < 0 ? -1 : 0), 0, 10);
      if (c->m_chat_steps != before) {
        g_map_bands.bottom_band_height = c->m_chat_steps * 20 + 30;
        c->on_resize();
      }
      return 1;
    }
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK: {  // Enter in the line: it goes out
          if (!c) return 1;
          std::string text = dialog_item_text(d, IDC_CHAT_EDIT);
          if (text.size() > kChatTextLimit) text.resize(kChatTextLimit);
          if (!text.empty()) c->send_chat(text.c_str());
          set_dialog_item_text(d, IDC_CHAT_EDIT, "");
          c->m_chat_focus = false;
          if (g_main_window) set_focus(g_main_window);
          return 1;
        }
        case IDCANCEL:
          if (g_main_window) set_focus(g_main_window);
          return 1;
        case IDC_CHAT_CLEAR: list_box_reset(dialog_item(d, IDC_CHAT_LIST)); return 1;
        case IDC_CHAT_LIGHT:
          if (c && c->m_online) {
            c->m_online->fill_service_hosts();
            c->m_online->toggle();
          }
          return 1;
        default: break;
      }
      if (high_word(wp) == EN_SETFOCUS && low_word(wp) == IDC_CHAT_EDIT && c) c->m_chat_focus = true;
      if (high_word(wp) == EN_KILLFOCUS && low_word(wp) == IDC_CHAT_EDIT && c) c->m_chat_focus = false;
      return 0;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
  }
  return 0;
}

void GamePlayClient::show_message_log(int which) {
  if (m_chat_window || !g_main_window) return;
  register_chat_bar_template();
  g_map_bands.bottom_band_height = g_map_bands.status_bar_height;
  m_chat_window = create_dialog(IDD_CHAT_BAR, g_main_window, chat_bar_proc, 0);
  if (!m_chat_window) return;
  for (const std::string& line : m_chat_lines) list_box_add_string(dialog_item(m_chat_window, IDC_CHAT_LIST), line);
  // The host's variant advertises and sends control lines; its players are the network seats.
  const bool host = which == 1;
  m_online = std::make_unique<OnlineDialog>(host, g_game_controller);
  fill_online_players();
  on_resize();
  show_window(m_chat_window, SW_SHOW);
}

void GamePlayClient::fill_online_players() {
  if (!m_online) return;
  // Picked at first, so that chat reaches every player until the user narrows it.
  for (const PlayerEntry& p : m_players)
    if (p.m_seat_type != SEAT_CLOSED && !m_online->has_player(p.m_seat_index))
      m_online->add_player(p.m_seat_index, p.m_name.get() ? p.m_name.get() : "", true);
}

void GamePlayClient::place_chat_bar() {
  if (!m_chat_window || !g_main_window) return;
  const Rect r = client_rect(g_main_window);
  const int h = g_map_bands.bottom_band_height;
  move_window(m_chat_window, 0, r.height() - h, r.width(), h);
  invalidate(m_chat_window);
}

void GamePlayClient::blink_network_light() {
  m_light_state = m_light_state % 3 + 1;
  if (m_chat_window) invalidate(dialog_item(m_chat_window, IDC_CHAT_LIGHT));
}

void GamePlayClient::add_chat_line(const char* text) {
  m_chat_lines.emplace_back(text ? text : "");
  while (m_chat_lines.size() > kChatLineLimit) m_chat_lines.erase(m_chat_lines.begin());
  if (!m_chat_window) return;
  Hwnd list = dialog_item(m_chat_window, IDC_CHAT_LIST);
  list_box_add_string(list, text ? text : "");
  while (list_box_count(list) > kChatLineLimit) list_box_delete_string(list, 0);
  list_box_set_cur_sel(list, list_box_count(list) - 1);
}
