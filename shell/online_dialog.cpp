/*
 * Runs one modeless window that is created hidden and then shown or hidden, never rebuilt, so its
 * player rows last as long as the object. The object is reached through g_online, because neither
 * the dialog procedure nor the edit hook carries a pointer to it. The constructor sets g_online,
 * registers the templates and creates the window, whose WM_INITDIALOG leads back into init_dialog.
 * Player rows carry the player's index as item data, and the methods that change or remove a row
 * look it up by that. Advertising and control lines pass from the host's controls to the game
 * controller.
 */
#include "shell/online_dialog.h"

#include <algorithm>
#include <vector>

#include "control/game_controller.h"
#include "control/player_manager.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/list_utils.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

OnlineDialog* g_online = nullptr;
// The edit's own procedure, saved when init_dialog hooks the edit; whatever control_edit_proc does
// not consume must go on to it.
WndProc g_control_edit_previous = nullptr;

// The control-line edit takes every key: Return sends the line; every other
// character clicks before the edit takes it.
LResult control_edit_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // Without this answer the dialog manager would take Return for itself and send IDOK, which hides
  // the window here instead of sending the line.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    if (g_online) g_online->send_control_line();
    return 0;
  }
  // Return also produces a WM_CHAR after its WM_KEYDOWN. It is dropped here, before the click, so
  // that the single-line edit does not beep at it.
  if (msg == WM_CHAR && wp == '\r') return 0;
  if (msg == WM_CHAR) play_sound(26);
  return call_window_proc(g_control_edit_previous, w, msg, wp, lp);
}

constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;

// Both variants share the player list and the Close id 2459; the rest exists for the host alone,
// so code that touches 1939, 1940, 2521 or 2524 must check m_network first. The group box is 16
// units taller than the list: for the host the list ends at 16 + 150 = 166 and the box at 4 + 166
// = 170, for the other variant at 144 and 148, just above its Close button at 152.
std::vector<DialogControl> players_controls(bool host) {
  std::vector<DialogControl> c;
  const int list_h = host ? 150 : 128;
  c.push_back({"Button", 2518, 6, 4, 140, list_h + 16, BS_GROUPBOX, "Network Players"});
  c.push_back({"ListBox", 2522, 12, 16, 128, list_h, LBS_EXTENDEDSEL | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER, ""});
  if (!host) {
    c.push_back({"Button", 2459, 48, 152, 60, 14, kOwnerButton, "Close"});
    return c;
  }
  c.push_back({"Button", 2520, 152, 4, 150, 118, BS_GROUPBOX, "Advertising"});
  c.push_back({"Edit", 1940, 158, 16, 138, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""});
  c.push_back({"ListBox", 2524, 158, 32, 138, 50, WS_VSCROLL | WS_BORDER, ""});
  c.push_back({"Button", 2521, 158, 86, 138, 14, kOwnerButton, "Start Advertise For Players"});
  c.push_back({"Button", 2936, 158, 103, 50, 14, kOwnerButton, "Page"});
  c.push_back({"Button", 2523, 152, 126, 150, 30, BS_GROUPBOX, "CONTROL Messages"});
  c.push_back({"Edit", 1939, 158, 138, 138, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""});
  c.push_back({"Button", 2459, 242, 160, 60, 14, kOwnerButton, "Close"});
  return c;
}

// The statics keep the template and its controls alive until the program ends, since
// register_dialog_template is handed the template's address.
const DialogTemplate& host_template() {
  static const std::vector<DialogControl> controls = players_controls(true);
  static const DialogTemplate t{IDD_ONLINE_HOST, 308, 180, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "Online Data", controls};
  return t;
}

const DialogTemplate& players_template() {
  static const std::vector<DialogControl> controls = players_controls(false);
  static const DialogTemplate t{IDD_ONLINE_PLAYERS, 152, 172, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "Online Data", controls};
  return t;
}

}  // namespace

// Looks each id up before registering it, so every OnlineDialog constructor can call this again
// without harm.
void register_online_dialog_templates() {
  if (!find_dialog_template(IDD_ONLINE_HOST)) register_dialog_template(&host_template());
  if (!find_dialog_template(IDD_ONLINE_PLAYERS)) register_dialog_template(&players_template());
}

OnlineDialog* OnlineDialog::current() { return g_online; }

OnlineDialog::OnlineDialog(bool network, GameController* controller) : m_network(network), m_controller(controller) {
  // Must come before create_dialog: WM_INITDIALOG arrives during creation, and dialog_proc finds
  // the object through g_online, not through the LPARAM passed below.
  g_online = this;
  register_online_dialog_templates();
  m_dialog = create_dialog(network ? IDD_ONLINE_HOST : IDD_ONLINE_PLAYERS, g_main_window, dialog_proc,
                           reinterpret_cast<LParam>(this));
  if (m_dialog) show_window(m_dialog, SW_HIDE);
}

OnlineDialog::~OnlineDialog() {
  // g_online is still set while the window is destroyed, so dialog_proc can answer the last
  // messages. It is cleared afterwards, and only if it still points here, so that a newer dialog
  // keeps its place.
  if (m_dialog) {
    unregister_modeless_dialog(m_dialog);
    destroy_window(m_dialog);
  }
  if (g_online == this) g_online = nullptr;
}

void OnlineDialog::init_dialog(Hwnd d) {
  // Stored here as well as in the constructor, because create_dialog has not returned yet when
  // this runs.
  m_dialog = d;
  register_modeless_dialog(d);
  set_dialog_background(d);
  set_window_text(d, "Online Data");
  // The template for plain players has none of the edits set up below.
  if (!m_network) return;
  set_dialog_item_text(d, 1940, "A Game In Progress");
  edit_set_limit(dialog_item(d, 1940), 50);
  edit_set_limit(dialog_item(d, 1939), kMaxControlLine);
  // The old procedure is kept only when the hook succeeded, so a failed call does not overwrite
  // the saved pointer with null.
  if (WndProc p = set_window_proc(dialog_item(d, 1939), control_edit_proc)) g_control_edit_previous = p;
}

// Fills the host list once per dialog; later calls return at once and so keep the row picked
// there.
void OnlineDialog::fill_service_hosts() {
  if (m_hosts_filled || !m_network || !m_dialog) return;
  m_hosts_filled = true;
  fill_service_host_lists(m_dialog, 2524, -1);
}

void OnlineDialog::show() {
  if (!m_dialog) return;
  // SW_RESTORE brings a minimised window back to its normal size before it is shown.
  show_window(m_dialog, SW_RESTORE);
  show_window(m_dialog, SW_SHOW);
  m_shown = true;
}

void OnlineDialog::hide() {
  if (m_dialog) show_window(m_dialog, SW_HIDE);
  m_shown = false;
}

// Goes by m_shown rather than asking the window. That holds because closing, IDOK and the Close
// button all pass through hide().
void OnlineDialog::toggle() { m_shown ? hide() : show(); }

// Rows are found by their item data, since a row's position need not equal the player's index once
// players have been removed. Gives -1 when the player has no row.
int OnlineDialog::line_of(int index) {
  Hwnd list = dialog_item(m_dialog, 2522);
  for (int i = 0; i < list_box_count(list); ++i)
    if (list_box_item_data(list, i) == index) return i;
  return -1;
}

void OnlineDialog::add_player(int index, const std::string& name, bool select) {
  Hwnd list = dialog_item(m_dialog, 2522);
  // Position -1 appends. The text shows the index plus one, so index 2 named Ann reads "# 3: Ann".
  // An index already present is not looked for; has_player tells the caller.
  const int at = list_box_insert_string(list, -1, "# " + std::to_string(index + 1) + ": " + name);
  list_box_set_item_data(list, at, index);
  if (select) list_box_set_sel(list, at, true);
}

void OnlineDialog::remove_player(int index) {
  const int line = line_of(index);
  if (line >= 0) list_box_delete_string(dialog_item(m_dialog, 2522), line);
}

void OnlineDialog::mark_player_online(int index) { rewrite_player_line(index, true); }
void OnlineDialog::mark_player_offline(int index) { rewrite_player_line(index, false); }

// Replaces the row by deleting and inserting it, carrying over the name, the selection and the
// item data. Index 2 named Ann turns from "# 3: Ann" into "# 3 (OL): Ann" when off line.
void OnlineDialog::rewrite_player_line(int index, bool online) {
  const int line = line_of(index);
  if (line < 0) return;
  Hwnd list = dialog_item(m_dialog, 2522);
  const std::string text = list_box_text(list, line);
  // The text before the name holds no colon, so the first one found is the separator and a name
  // with colons of its own survives whole.
  const std::size_t colon = text.find(':');
  std::string name = colon == std::string::npos ? text : text.substr(colon + 1);
  if (!name.empty() && name[0] == ' ') name.erase(0, 1);
  // Must be read before the deletion, which takes the row's selection with it.
  const bool selected = list_box_selected(list, line);
  list_box_delete_string(list, line);
  const std::string mark = online ? "" : "(OL)";
  // Counted after the deletion. With index 5 and three rows left the row goes to position 3, the
  // end, as a larger position would be invalid.
  const int position = std::min(index, list_box_count(list));
  const int at = list_box_insert_string(list, position, "# " + std::to_string(index + 1) + " " + mark + ": " + name);
  list_box_set_item_data(list, at, index);
  if (selected) list_box_set_sel(list, at, true);
}

void OnlineDialog::get_selected_rows(std::map<int, bool>& rows) {
  // Keys are reset, not erased, so a player no longer in the list stays in the map as false.
  for (auto& [index, picked] : rows) picked = false;
  Hwnd list = dialog_item(m_dialog, 2522);
  for (int line : list_box_selected_items(list)) rows[static_cast<int>(list_box_item_data(list, line))] = true;
}

// Puts the controls back to the idle state without calling the controller.
void OnlineDialog::show_advertising_off() {
  if (!m_network) return;
  set_button_state(m_dialog, 2521, 0);
  set_dialog_item_text(m_dialog, 2521, "Start Advertise For Players");
  enable_window(dialog_item(m_dialog, 2524), true);
  enable_window(dialog_item(m_dialog, 1940), true);
}

void OnlineDialog::on_advertise_toggled() {
  const bool on = toggle_button_state(m_dialog, 2521) != 0;
  Hwnd hosts = dialog_item(m_dialog, 2524);
  const int at = list_box_cur_sel(hosts);
  if (at < 0 || !m_controller) return;
  const auto host = static_cast<int32_t>(list_box_item_data(hosts, at));
  std::string title = dialog_item_text(m_dialog, 1940);
  if (title.size() > kMaxAdvertisedTitle) title.resize(kMaxAdvertisedTitle);
  if (!on) {
    m_controller->set_advertising(false, title.c_str(), host);
    set_dialog_item_text(m_dialog, 2521, "Start Advertise For Players");
    enable_window(hosts, true);
    enable_window(dialog_item(m_dialog, 1940), true);
    return;
  }
  if (m_controller->set_advertising(true, title.c_str(), host)) {
    set_dialog_item_text(m_dialog, 2521, "Stop Advertise For Players");
    // The host list and title are locked while advertising runs, so the later stop call reads the
    // same host and title that started it.
    enable_window(hosts, false);
    enable_window(dialog_item(m_dialog, 1940), false);
  }
}

void OnlineDialog::open_service_page() {
  const int at = list_box_cur_sel(dialog_item(m_dialog, 2524));
  if (at < 0) return;
  open_service_host_page(static_cast<int>(list_box_item_data(dialog_item(m_dialog, 2524), at)));
}

void OnlineDialog::send_control_line() {
  std::string text = dialog_item_text(m_dialog, 1939);
  if (text.size() > kMaxControlLine) text.resize(kMaxControlLine);
  // The edit is emptied before the checks below, so the line is gone from it even when there is no
  // game to post to.
  set_dialog_item_text(m_dialog, 1939, "");
  if (text.empty() || !m_controller || !m_controller->m_player_manager) return;
  // The prefix comes after the cut, so the message can reach 9 + 450 = 459 characters.
  m_controller->m_player_manager->post_message(("CONTROL: " + text).c_str());
}

// Colour messages are answered first, even with no object. After that 1 means handled and 0 leaves
// the message to the default handling.
LResult OnlineDialog::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  OnlineDialog* s = g_online;
  if (!s) return 0;
  switch (msg) {
    case WM_INITDIALOG: s->init_dialog(d); return 1;
    // Closing hides the window rather than destroying it; the destructor is what ends it.
    case WM_CLOSE: s->hide(); return 1;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK: s->hide(); return 1;
        case 2459: s->hide(); return 1;
        case 2521:
          // The id alone does not prove the host variant, so the flag is checked before host
          // controls are used.
          if (s->m_network) s->on_advertise_toggled();
          return 1;
        case 2936:
          if (s->m_network) s->open_service_page();
          return 1;
      }
      return 0;
  }
  return 0;
}
