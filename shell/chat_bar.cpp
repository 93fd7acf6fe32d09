/*
 * Runs a child dialog that holds the chat list, the typing line, an up-down, a light and a clear
 * button. Messages arrive in the static dialog_proc, which finds the object through the window's
 * user data and passes them to on_message; typed text, height changes and light clicks leave
 * through the hooks. m_lines outlives the window, so text can be appended while the bar is closed
 * and open refills the list from it. The height is kept in the shared
 * g_map_bands.bottom_band_height, which open, close and the up-down write and place reads. Two
 * free functions at the end keep the online window's player list up to date.
 */
#include "shell/chat_bar.h"

#include <algorithm>

#include "control/game_controller.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/control_message.h"
#include "shell/dialog_toolkit.h"
#include "shell/list_utils.h"
#include "shell/map_view.h"
#include "shell/online_dialog.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// These positions last only until WM_INITDIALOG, where lay_out_chat_bar moves every control to
// pixel positions.
constexpr DialogControl kChatBarControls[] = {
    {"ListBox", IDC_CHAT_LIST, 0, 0, 200, 14, WS_VSCROLL | WS_BORDER, ""},
    {"Edit", IDC_CHAT_EDIT, 204, 1, 150, 12, WS_TABSTOP | WS_BORDER, ""},
    {WC_UPDOWN, IDC_CHAT_UPDOWN, 356, 1, 10, 12, 0, ""},
    {"Button", IDC_CHAT_LIGHT, 368, 1, 12, 12, BS_OWNERDRAW, ""},
    {"Button", IDC_CHAT_CLEAR, 382, 1, 14, 12, BS_OWNERDRAW, "C"},
};
constexpr DialogTemplate kChatBar{IDD_CHAT_BAR, 400, 15, "MS Sans Serif", 8, WS_CHILD, "", kChatBarControls};

// Right-hand controls keep their width; the list takes what is left.
void lay_out_chat_bar(Hwnd d) {
  const Rect r = client_rect(d);
  const int h = r.height();
  const int edit_w = 260, small = 20, gap = 4;
  // Worked for a client width of 800: right is 728, the clear button starts at 776, the light at
  // 752, the up-down at 712, the edit line at 448, and the list runs from 2 to 444.
  const int right = r.width() - 2 * small - small - gap * 3;
  move_window(dialog_item(d, IDC_CHAT_CLEAR), r.width() - small - gap, 2, small, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_LIGHT), r.width() - 2 * small - 2 * gap, 2, small, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_UPDOWN), right - small + gap, 2, small - 4, std::min(h - 4, 20));
  move_window(dialog_item(d, IDC_CHAT_EDIT), right - small - edit_w, 2, edit_w, std::min(h - 4, 20));
  // The list would get the width less 358, so in a bar narrower than 368 pixels the floor of 10
  // applies and the width cannot turn negative.
  move_window(dialog_item(d, IDC_CHAT_LIST), 2, 0, std::max(10, right - small - edit_w - gap - 2), h);
}

// The edit control's own procedure, stored when WM_INITDIALOG subclasses it. It is shared by all
// bars, and chat_edit_proc passes on to it whatever it does not swallow.
WndProc g_edit_previous = nullptr;

// The chat line: Enter sends it, Escape gives the keys back to the map, and
// every other character plays the typing sound.
LResult chat_edit_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    // Posted rather than sent, so the edit control is done with the key before on_message reads
    // the text and moves the focus.
    if (Hwnd bar = parent_window(w)) post_message(bar, WM_COMMAND, wp == VK_RETURN ? IDOK : IDCANCEL, 0);
    return 0;
  }
  // The key press also produces a character message, which has to be dropped as well, or Enter and
  // Escape would play the typing sound and reach the edit control.
  if (msg == WM_CHAR && (wp == '\r' || wp == 27)) return 0;
  if (msg == WM_CHAR) play_sound(26);
  return call_window_proc(g_edit_previous, w, msg, wp, lp);
}

// Yellow that darkens from phase 1 to 3. advance_light stays within those three, so black is only
// the answer to a phase outside them.
ColorRef light_colour(int phase) {
  switch (phase) {
    case 1: return rgb(255, 255, 0);
    case 2: return rgb(176, 176, 0);
    case 3: return rgb(96, 96, 0);
    default: return rgb(0, 0, 0);
  }
}

}  // namespace

void register_chat_bar_template() { register_dialog_template(&kChatBar); }

// A limit of 0 is raised to 1; otherwise add_to_list would trim away the very line it had just
// added.
ChatBar::ChatBar(Hooks hooks, int wrap_width, std::size_t line_limit)
    : m_hooks(std::move(hooks)), m_wrap_width(wrap_width), m_line_limit(std::max<std::size_t>(1, line_limit)) {}

ChatBar::~ChatBar() {
  if (m_window) destroy_window(m_window);
}

bool ChatBar::open(Hwnd main_window, int height) {
  if (m_window) return true;
  if (!main_window) return false;
  register_chat_bar_template();
  g_map_bands.bottom_band_height = height;
  // The object travels as the init parameter and comes back as lp in WM_INITDIALOG, where
  // dialog_proc stores it.
  m_window = create_dialog(IDD_CHAT_BAR, main_window, dialog_proc, reinterpret_cast<LParam>(this));
  if (!m_window) return false;
  Hwnd list = dialog_item(m_window, IDC_CHAT_LIST);
  for (const std::string& line : m_lines) list_box_add_string(list, line);
  if (!m_lines.empty()) list_box_set_cur_sel(list, list_box_count(list) - 1);
  return true;
}

void ChatBar::close() {
  if (!m_window) return;
  destroy_window(m_window);
  m_window = nullptr;
  m_focus = false;
  // The relayout hook is not called here, so the owner has to lay out the map again itself.
  g_map_bands.bottom_band_height = 0;
}

void ChatBar::place(Hwnd main_window) {
  if (!m_window || !main_window) return;
  const Rect r = client_rect(main_window);
  const int h = g_map_bands.bottom_band_height;
  // With a client height of 600 and a band of 30 the bar starts at 570. A changed size brings
  // WM_SIZE, which lays out the controls anew.
  move_window(m_window, 0, r.height() - h, r.width(), h);
  invalidate(m_window);
}

// Trims m_lines and the list box to the same limit, oldest line first, so the two stay in step.
// Selecting the last entry brings the newest line into view.
void ChatBar::add_to_list(const std::string& line) {
  m_lines.push_back(line);
  while (m_lines.size() > m_line_limit) m_lines.erase(m_lines.begin());
  if (!m_window) return;
  Hwnd list = dialog_item(m_window, IDC_CHAT_LIST);
  list_box_add_string(list, line);
  while (list_box_count(list) > static_cast<int>(m_line_limit)) list_box_delete_string(list, 0);
  list_box_set_cur_sel(list, list_box_count(list) - 1);
}

// Null counts as empty, and empty text still adds one blank line. Wrapped text adds one entry per
// piece, and each piece counts towards the line limit.
void ChatBar::append(const char* text) {
  const std::string whole = text ? text : "";
  if (m_wrap_width <= 0 || whole.empty()) {
    add_to_list(whole);
    return;
  }
  for (const std::string& line : wrap_chat_text(whole, m_wrap_width)) add_to_list(line);
}

void ChatBar::advance_light() {
  // Steps 1 to 2, 2 to 3 and 3 back to 1.
  m_light_phase = m_light_phase % 3 + 1;
  if (m_window) invalidate(dialog_item(m_window, IDC_CHAT_LIGHT));
}

void ChatBar::clear_list() {
  m_lines.clear();
  if (m_window) list_box_reset(dialog_item(m_window, IDC_CHAT_LIST));
}

void ChatBar::focus_line() {
  if (!m_window) return;
  m_focus = true;
  set_focus(dialog_item(m_window, IDC_CHAT_EDIT));
  invalidate(dialog_item(m_window, IDC_CHAT_EDIT));
}

LResult ChatBar::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Edit colours are held back from the shared colouring because on_message picks them by focus;
  // it still asks dialog_color_answer about any other edit control.
  if (msg != WM_CTLCOLOREDIT)
    if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_INITDIALOG) set_window_user_data(d, lp);
  auto* bar = reinterpret_cast<ChatBar*>(window_user_data(d));
  // No object is known before WM_INITDIALOG or after WM_DESTROY, so such messages get the default
  // answer.
  if (!bar) return 0;
  return bar->on_message(d, msg, wp, lp);
}

LResult ChatBar::on_message(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      if (WndProc p = set_window_proc(dialog_item(d, IDC_CHAT_EDIT), chat_edit_proc)) g_edit_previous = p;
      edit_notify_focus(dialog_item(d, IDC_CHAT_EDIT));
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
        Hgdi brush = create_solid_brush(light_colour(m_light_phase));
        fill_rect(item->hdc, item->rc_item, brush);
        delete_object(brush);
      } else {
        draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      }
      return 1;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (!header || header->code != UDN_DELTAPOS) return 0;
      auto* step = reinterpret_cast<const NotifyUpDown*>(lp);
      const int before = m_steps;
      // Only the sign of the delta counts, so one notification moves one step however large it is.
      // Three steps give 3 * 20 + 30 = 90 pixels; the range runs from 30 to 230.
      m_steps = std::clamp(m_steps + (step->delta > 0 ? 1 : step->delta < 0 ? -1 : 0), 0, 10);
      if (m_steps != before) {
        g_map_bands.bottom_band_height = m_steps * 20 + 30;
        if (m_hooks.relayout) m_hooks.relayout();
      }
      // The bar keeps its own count; the control's position never moves.
      return 1;
    }
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK: {  // Enter in the line: it goes out
          std::string text = dialog_item_text(d, IDC_CHAT_EDIT);
          // Leaves room for the terminator: text of 450 characters or more is cut to 449.
          if (text.size() >= kChatTextBuffer) text.resize(kChatTextBuffer - 1);
          set_dialog_item_text(d, IDC_CHAT_EDIT, "");
          m_focus = false;
          if (Hwnd main = parent_window(d)) set_focus(main);
          // Runs last, when the line is already empty and the focus is back on the main window, so
          // a window the hook opens can keep the focus. Empty text is passed on too.
          if (m_hooks.send) m_hooks.send(text);
          return 1;
        }
        case IDCANCEL:
          // The typed text stays in the line; m_focus is cleared by the EN_KILLFOCUS that follows.
          if (Hwnd main = parent_window(d)) set_focus(main);
          return 1;
        case IDC_CHAT_CLEAR: clear_list(); return 1;
        case IDC_CHAT_LIGHT:
          if (m_hooks.light_clicked) m_hooks.light_clicked();
          return 1;
        default: break;
      }
      if (low_word(wp) == IDC_CHAT_EDIT && (high_word(wp) == EN_SETFOCUS || high_word(wp) == EN_KILLFOCUS)) {
        m_focus = high_word(wp) == EN_SETFOCUS;
        invalidate(dialog_item(d, IDC_CHAT_EDIT));
      }
      return 0;
    case WM_CTLCOLOREDIT: {
      // The line shows whether it has the keys: white on black while it does.
      if (reinterpret_cast<Hwnd>(lp) != dialog_item(d, IDC_CHAT_EDIT))
        return dialog_color_answer(d, msg, wp, lp);
      auto dc = reinterpret_cast<Hdc>(wp);
      set_text_color(dc, m_focus ? rgb(255, 255, 255) : rgb(0, 0, 0));
      set_bk_color(dc, m_focus ? rgb(0, 0, 0) : rgb(255, 255, 255));
      // The brush fills the part of the line without text, so it must match the background colour
      // set above. Stock brushes are not deleted.
      return reinterpret_cast<LResult>(stock_object(m_focus ? BLACK_BRUSH : WHITE_BRUSH));
    }
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      set_window_user_data(d, 0);
      return 0;
  }
  return 0;
}

void add_seats_to_online_dialog(OnlineDialog& online, const std::vector<PlayerEntry>& seats) {
  // At the host, network players who are not connected (a loaded game's, a
  // dropped one's) show as off line from the start.
  GameController* controller = game_controller();
  const std::vector<int32_t> missing = controller ? controller->missing_network_seats() : std::vector<int32_t>{};
  for (const PlayerEntry& p : seats) {
    // Seats already listed are skipped and keep their state, so this can be called again when the
    // seat list grows.
    if (p.m_seat_type == SEAT_CLOSED || online.has_player(p.m_seat_index)) continue;
    online.add_player(p.m_seat_index, p.m_name.get() ? p.m_name.get() : "", true);
    if (std::find(missing.begin(), missing.end(), p.m_seat_index) != missing.end())
      online.mark_player_offline(p.m_seat_index);
  }
}

bool take_control_text(const char* text, OnlineDialog* online) {
  int32_t code = 0, player = 0;
  // Control texts come from the host's own list; a player's chat line always
  // carries its sender's name first, so it can never pass for one.
  if (!parse_control_message(text, code, player)) return false;
  if (online) {
    // Code 1 means on line, 2 and 3 off line. Any other code changes nothing but still counts as a
    // control text, as it does when there is no online window.
    if (code == 1) online->mark_player_online(player);
    if (code == 2 || code == 3) online->mark_player_offline(player);
  }
  return true;
}
