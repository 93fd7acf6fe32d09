/*
 * Runs the player's side of a network game from the typed address to the moment the play client
 * takes over. Connecting, receiving, scanning and pinging report back through messages posted to
 * the main window, and on_app_message acts on them. A successful connect leads to on_connected and
 * the login; arriving fragments are stored, and handle_packet turns finished messages into lobby
 * text, databases and files. The mutex of m_sockets guards the host's entry and its use for
 * sending, and a generation number tells the current connect from abandoned ones. At the end
 * finish_database_receipt moves the connection and databases into the play client's conduit.
 */
#include "setup/remote_connect.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "control/game_controller.h"
#include "control/icmp_pinger.h"
#include "control/remote_conduit.h"
#include "packets/password_scrambler.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/message_box.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "setup/lobby_host.h"
#include "setup/setup_lists.h"
#include "shell/app_messages.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"
#include "shell/list_utils.h"
#include "shell/main_menu.h"
#include "shell/map_view.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// The window procedures are plain functions and reach the screen through this pointer. The
// constructor sets it before a dialog exists.
RemoteSetupClient* g_remote = nullptr;
// The controller the program had before this screen cleared it.
GameController* g_controller_aside = nullptr;
// Process-wide: numbers the received files in the progress lines.
int g_file_counter = 0;

// The list view's own procedure, saved when init_dialog replaces it. listings_view_proc passes
// every message on to it.
WndProc g_listings_view_previous = nullptr;

// The listings view: a right press picks the row as the list does, then opens
// the popup where the pointer is.
LResult listings_view_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  const LResult result = call_window_proc(g_listings_view_previous, w, msg, wp, lp);
  if (msg == WM_RBUTTONDOWN && g_remote) {
    // The pointer position is two signed 16-bit halves. Without the casts a coordinate left of or
    // above the view, such as 0xFFFF for -1, would turn into 65535.
    const auto at = static_cast<std::uintptr_t>(lp);
    g_remote->show_listings_popup(
        client_to_screen(w, Point{static_cast<int16_t>(low_word(at)), static_cast<int16_t>(high_word(at))}));
  }
  return result;
}

constexpr const char* kSpinner = "-\\|/-";
// Bounds the work done for one posted notice, so that a steady stream from the host still lets the
// window handle other messages.
constexpr int kMessagesPerNotice = 64;
// Texts a host sends are bounded before they are shown.
constexpr std::size_t kMaxHostMessage = 64 * 1024;

// These two lists decide which controls belong to the lobby and which to the connection page; -1
// ends each. A control in neither list would not be hidden by show_mode_controls and would show on
// both pages.
const int kChatGroup[] = {1467, 1456, 1465, 2527, -1};
const int kConnectionGroup[] = {2321, 2325, 1451, 1448, 1450, 1449, 1445, 1446, 1453, 1452, 1455, 1454, 1243, 1447,
                                2323, 2324, 2492, 2493, 2935, 2459, 2494, -1};

constexpr unsigned kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kReadOnlyText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;

// Both pages are built into the one dialog and cover the same area; show_mode_controls makes one
// of them visible at a time.
std::vector<DialogControl> build_remote_controls() {
  std::vector<DialogControl> c;
  auto add = [&](const char* cls, int id, int x, int y, int w, int h, unsigned style, const char* text = "") {
    c.push_back({cls, id, x, y, w, h, style, text});
  };
  // The connection page: the player's and the host's fields on the left, the
  // listed games on the right, as wide as the page allows.
  add("Button", 2321, 4, 2, 392, 294, BS_GROUPBOX);
  add("Button", 2325, 10, 12, 150, 46, BS_GROUPBOX);
  add("Static", 1451, 16, 26, 54, 9, SS_LEFT);
  add("Edit", 1448, 72, 24, 82, 12, kEditStyle);
  add("Static", 1450, 16, 42, 54, 9, SS_LEFT);
  add("Edit", 1449, 72, 40, 82, 12, kEditStyle | ES_PASSWORD);
  add("Button", 1445, 10, 62, 150, 68, BS_GROUPBOX);
  add("Edit", 1446, 16, 76, 138, 12, kEditStyle);
  add("Static", 1453, 16, 96, 20, 9, SS_LEFT);
  add("Edit", 1452, 38, 94, 36, 12, kEditStyle | ES_NUMBER);
  add("Static", 1455, 80, 96, 24, 9, SS_LEFT);
  add("Edit", 1454, 106, 94, 48, 12, kEditStyle | ES_PASSWORD);
  add("Button", 1243, 16, 111, 138, 14, BS_OWNERDRAW | WS_TABSTOP);
  add("Edit", 1447, 10, 134, 150, 58, kReadOnlyText);
  add("Button", 2492, 10, 196, 150, 96, BS_GROUPBOX);
  add("ListBox", 2493, 16, 208, 138, 40, LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER);
  add("ComboBox", 2935, 16, 252, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  add("Button", 2459, 110, 251, 44, 14, BS_OWNERDRAW | WS_TABSTOP);
  add("Button", 2324, 16, 272, 44, 14, BS_OWNERDRAW | WS_TABSTOP);
  add("Static", 2494, 64, 275, 90, 9, SS_LEFT);
  add("SysListView32", 2323, 166, 12, 224, 280, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
  // The lobby page.
  add("Button", 2527, 4, 2, 392, 294, BS_GROUPBOX);
  add("Edit", 1467, 10, 14, 380, 112, kReadOnlyText);
  add("ListBox", 1456, 10, 130, 380, 140, WS_VSCROLL | WS_BORDER);
  add("Edit", 1465, 10, 276, 380, 12, kEditStyle);
  return c;
}

// The static objects last for the run, because the template is registered by address and
// init_dialog reads its control list again.
const DialogTemplate& remote_template() {
  static const std::vector<DialogControl> controls = build_remote_controls();
  static const DialogTemplate t{IDD_REMOTE_CONNECT, 400, 300, "MS Sans Serif", 8,
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, "", controls};
  return t;
}

// The list must end in a negative id, which is the only thing that stops the loop.
void show_ids(Hwnd d, const int* ids, int command) {
  for (const int* id = ids; *id >= 0; ++id) show_window(dialog_item(d, *id), command);
}

void set_remote_connect_captions(Hwnd d) {
  const std::pair<int, const char*> captions[] = {
      {2321, "Connection Info"}, {2325, "Player Info"}, {1451, "Player Name"}, {1450, "Password"},
      {1445, "Enter Host's IP Address"}, {1453, "Port"}, {1455, "GPwd"}, {1243, "Connect"},
      {2324, "Refresh"}, {2492, "Service Hosts"}, {2459, "Page"}, {2527, "Chat"}, {2494, ""}};
  for (const auto& [id, text] : captions) set_dialog_item_text(d, id, text);
  set_dialog_item_text(d, 1447, "\r\nNot Connected");
}

std::string folder_setting(int property) {
  const char* value = get_string_property(property);
  return resolve_path(value ? value : "");
}

// The format must contain exactly one %s. A percent sign in the value does no harm, as the value
// is passed as an argument, and the result is cut at 511 characters.
std::string format_text(const char* format, const std::string& value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value.c_str());
  return text;
}

}  // namespace

// ---- the screen


RemoteSetupClient* RemoteSetupClient::instance() { return g_remote; }

RemoteSetupClient::RemoteSetupClient()
    : m_server(std::make_unique<RemoteConnection>()),
      m_units(std::make_unique<UnitDB>()),
      m_terrain(std::make_unique<TerrDB>()) {
  g_remote = this;
  // Posted with wp 0, which no connect attempt uses: on_app_message takes such a failure whatever
  // the current generation is.
  m_sockets.set_error_callback([](Socket s) {
    if (g_main_window) post_message(g_main_window, UM_CONNECT_FAILED, 0, static_cast<LParam>(s));
  });
  // The lock has to exist before the thread starts, since ping_loop takes it. Its name ends in the
  // last five digits of the clock: a time ending in 12345 gives "PLIST_12345".
  m_ping_lock.create("PLIST_" + std::to_string(std::time(nullptr) % 100000));
  if (m_ping_thread.create_suspended("ping queue", [this](const std::atomic<bool>& stop) { ping_loop(stop); }))
    m_ping_thread.resume();
}

RemoteSetupClient::~RemoteSetupClient() {
  // The order matters from here on. disconnect still writes to the dialog's controls, so it comes
  // before the window is destroyed, and the window goes while g_remote is still set, so that
  // dialog_proc can answer its last messages.
  stop_ping_thread();
  if (m_popup) destroy_menu(m_popup);
  m_scanner.reset();
  disconnect(m_connect_thread.exists());
  m_connect_thread.stop();
  if (m_dialog) {
    unregister_modeless_dialog(m_dialog);
    destroy_window(m_dialog);
  }
  // Receiving ends before the connection is freed, because the receive callback uses this object
  // and m_server.
  m_sockets.stop_receiving();
  {
    NamedMutexLock lock(m_sockets.mutex());
    // The socket list holds a plain pointer to the entry, so it is emptied before the entry is
    // closed and freed.
    m_sockets.remove_all_sockets();
    if (m_server && m_server->m_entry) close_socket_entry(*m_server->m_entry);
    m_server.reset();
  }
  // Another screen of this kind may have been constructed already and have put itself here; its
  // pointer must stay.
  if (g_remote == this) g_remote = nullptr;
}

// Returns 0 when the dialog was created and 1 when it was not.
int RemoteSetupClient::activate() {
  g_map_bands = MapBands{};
  // The controller is set aside rather than dropped; leaving for the main menu, by command or
  // after a lost connection, puts it back. A null one is not stored, so it cannot replace one set
  // aside earlier.
  if (g_game_controller) {
    g_controller_aside = g_game_controller;
    g_game_controller = nullptr;
  }
  if (g_main_window) {
    Hmenu menu = create_menu_by_id(kRemoteMenu);
    Hmenu old = window_menu(g_main_window);
    set_menu(g_main_window, menu);
    // Only a menu this screen made itself is destroyed; another screen's menu is left to its
    // owner.
    if (old && old == m_menu) destroy_menu(old);
    m_menu = menu;
    update_sound_menu_checks(m_menu);
  }
  register_remote_connect_template();
  m_dialog = create_dialog(IDD_REMOTE_CONNECT, g_main_window, dialog_proc, reinterpret_cast<LParam>(this));
  return m_dialog ? 0 : 1;
}

// Runs inside create_dialog, before activate has its return value, so m_dialog is set here for the
// steps below that already use it.
void RemoteSetupClient::init_dialog(Hwnd d) {
  m_dialog = d;
  register_modeless_dialog(d);
  set_dialog_background(d);
  std::vector<int> ids;
  for (const DialogControl& c : remote_template().controls) ids.push_back(c.id);
  ids.push_back(-1);
  // Made before the window is moved below, so that the WM_SIZE caused by the move finds a layout
  // to apply.
  m_layout = std::make_unique<LayoutManager>(d, ids.data());
  // A drop-down combo's height includes its opened list, so it must not be stretched with the
  // page.
  const int keep[] = {2935, -1};
  m_layout->keep_height(keep);
  if (g_main_window) {
    const Rect r = client_rect(g_main_window);
    move_window(d, 0, 0, r.width(), r.height());
  }
  set_remote_connect_captions(d);
  // The service hosts: every one is scanned unless the player deselects it.
  if (fill_service_host_lists(d, 2493, 2935) > 0) list_box_set_sel(dialog_item(d, 2493), -1, true);
  subclass_chat_entry(dialog_item(d, 1465));
  m_scanner = std::make_unique<ListingScanner>();
  Hwnd view = dialog_item(d, 2323);
  g_listings_view_previous = set_window_proc(view, listings_view_proc);
  list_view_set_extended_style(view, LVS_EX_FULLROWSELECT);
  for (std::size_t i = 0; i < listing_columns().size(); ++i)
    list_view_insert_column(view, static_cast<int>(i), setup_text(listing_columns()[i].text_id),
                            listing_columns()[i].width, listing_columns()[i].format);
  auto text_of = [](int property) -> std::string {
    const char* v = get_string_property(property);
    return v ? v : "";
  };
  set_dialog_item_text(d, 1448, text_of(PROP_REMOTE_PNAME));
  // The remembered passwords are only ever shown masked.
  set_dialog_item_text(d, 1449, text_of(PROP_REMOTE_PPWD));
  set_dialog_item_text(d, 1446, text_of(PROP_REMOTE_IP_ADDR));
  set_dialog_item_text(d, 1452, std::to_string(get_int_property(PROP_REMOTE_IP_PORT)));
  set_dialog_item_text(d, 1454, text_of(PROP_REMOTE_GPWD));
  show_mode_controls();
}

// Hides both groups before it shows one, so the result does not depend on which page was up
// before. m_lobby alone decides, and whoever changes it has to call this.
void RemoteSetupClient::show_mode_controls() {
  if (!m_dialog) return;
  show_ids(m_dialog, kChatGroup, SW_HIDE);
  show_ids(m_dialog, kConnectionGroup, SW_HIDE);
  show_ids(m_dialog, m_lobby ? kChatGroup : kConnectionGroup, SW_SHOW);
}

int RemoteSetupClient::on_size(Hwnd, WParam wp, LParam) {
  if (m_dialog && wp != 1 /* minimised */ && g_main_window) {
    const Rect r = client_rect(g_main_window);
    move_window(m_dialog, 0, 0, r.width(), r.height());
  }
  return 0;
}

int RemoteSetupClient::on_close(Hwnd, WParam, LParam) {
  // The host is told while the connection and the window still exist.
  disconnect(true);
  if (g_main_window) destroy_window(g_main_window);
  return 0;
}

int RemoteSetupClient::on_command(Hwnd w, WParam wp, LParam lp) {
  switch (low_word(wp)) {
    case 107:
      // Tells the host, restores the controller set aside by activate and changes the screen last,
      // since this object may not outlive the switch.
      disconnect(true);
      show_window(m_dialog, SW_HIDE);
      if (g_controller_aside) {
        g_game_controller = g_controller_aside;
        g_controller_aside = nullptr;
      }
      switch_to(make_main_menu());
      return 0;
    case 2495: {
      const int row = list_view_next_selected(dialog_item(m_dialog, 2323));
      if (row >= 0 && m_scanner) {
        // Each row's item data is a pointer to its listing entry; without a selected row or an
        // entry the command does nothing.
        auto* entry = reinterpret_cast<const ListingEntry*>(list_view_item_data(dialog_item(m_dialog, 2323), row));
        if (entry) {
          m_scanner->request_refresh(*entry);
          set_dialog_item_text(m_dialog, 2494, kStartingRefreshText);
        }
      }
      return 0;
    }
    case 2496: connect_to_selected_listing(); return 0;
  }
  return ClientBase::on_command(w, wp, lp);
}

void RemoteSetupClient::show_listings_popup(Point at) {
  // The last popup is kept until the next one opens or the screen ends. Its two commands arrive in
  // on_command through the main window and act on the selected row.
  if (m_popup) destroy_menu(m_popup);
  m_popup = create_popup_menu();
  append_menu(m_popup, MF_STRING, 2495, "Refresh Entry");
  append_menu(m_popup, MF_STRING, 2496, "Connect...");
  track_popup_menu(m_popup, 0, at.x, at.y, g_main_window);
}

LResult RemoteSetupClient::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  RemoteSetupClient* s = g_remote;
  if (!s) return 0;
  switch (msg) {
    case WM_INITDIALOG: s->init_dialog(d); return 0;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
    case WM_SIZE:
      // The size is packed as width in the low and height in the high 16 bits: 0x01900320 is 800
      // wide and 400 high. A size of zero is skipped, so the layout is not squeezed to nothing.
      if (s->m_layout && lp) s->m_layout->resize(d, static_cast<int>(lp & 0xFFFF), static_cast<int>((lp >> 16) & 0xFFFF));
      return 0;
    case WM_DRAWITEM:
      draw_owner_button(d, static_cast<int>(reinterpret_cast<const DrawItemStruct*>(lp)->ctl_id),
                        reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NotifyHeader*>(lp);
      if (hdr->id != 2323) return 0;
      if (hdr->code == LVN_COLUMNCLICK) s->sort_listings(reinterpret_cast<const NotifyListView*>(lp)->subitem);
      // The list view needs this result to go on with its custom drawing, so it is returned as it
      // is.
      if (hdr->code == NM_CUSTOMDRAW) return draw_list_stripes(lp);
      if (hdr->code == NM_DBLCLK) s->connect_to_selected_listing();
      return 0;
    }
    case WM_COMMAND: {
      const int id = low_word(wp);
      switch (id) {
        case IDOK:
          // Enter in a dialog arrives as IDOK. It sends a line only while the chat entry has the
          // focus, and otherwise does nothing; it does not close the page.
          if (focus_window() == dialog_item(d, 1465)) s->send_chat_line();
          return 1;
        case 1243: s->on_connect_toggled(); return 1;
        case 2324: s->start_scan(); return 1;
        case 2459: {
          Hwnd combo = dialog_item(d, 2935);
          const int at = combo_cur_sel(combo);
          if (at >= 0) open_service_host_page(static_cast<int>(combo_item_data(combo, at)));
          return 1;
        }
      }
      return 0;
    }
  }
  return 0;
}

// ---- connecting

void RemoteSetupClient::set_edits_locked(bool locked) {
  for (int id : {1449, 1452, 1448, 1454}) edit_set_read_only(dialog_item(m_dialog, id), locked);
  enable_window(dialog_item(m_dialog, 1446), !locked);
}

// Sets the button back to its unpressed state, so that the next press connects. Every early exit
// of connect has to call this, or the next press would count as a disconnect.
void RemoteSetupClient::release_connect_button(const char* caption) {
  set_dialog_item_text(m_dialog, 1243, caption);
  set_button_state(m_dialog, 1243, 0);
}

void RemoteSetupClient::on_connect_toggled() {
  // Pinging ends as soon as the player connects or disconnects.
  stop_ping_thread();
  if (toggle_button_state(m_dialog, 1243)) {
    connect();
  } else {
    disconnect(true);
    set_dialog_item_text(m_dialog, 1447, "No Connection");
  }
}

void RemoteSetupClient::connect() {
  Hwnd d = m_dialog;
  // The checks run in order of password, address, port and name, and each failure puts the button
  // back before it returns.
  if (dialog_item_text(d, 1449).empty() &&
      message_box("You are leaving the password field empty.\r\nYou will have no password protection.\r\nIs this what "
                  "you want?",
                  "No Password Set", MB_YESNO) == IDNO) {
    release_connect_button("Connect to Game");
    return;
  }
  const std::string host = dialog_item_text(d, 1446);
  if (host.empty()) {
    set_dialog_item_text(d, 1447, "IP Address Invalid");
    release_connect_button("Connect to Game");
    return;
  }
  const std::string port_text = dialog_item_text(d, 1452);
  // Text without leading digits gives 0, which then goes through the same range check as a typed
  // number.
  const long port = std::strtol(port_text.c_str(), nullptr, 10);
  if (port < kMinRemotePort || port > kMaxRemotePort) {
    char text[80];
    std::snprintf(text, sizeof text, "Port must be between %d and %d", kMinRemotePort, kMaxRemotePort);
    set_dialog_item_text(d, 1447, text);
    release_connect_button("Connect to Game");
    return;
  }
  if (dialog_item_text(d, 1448).empty()) {
    set_dialog_item_text(d, 1447, "Must Enter A Player Name");
    release_connect_button("Connect to Game");
    return;
  }
  // Locked until the attempt fails or ends, because send_login reads the name and the passwords
  // from these boxes again once the connection is up.
  set_edits_locked(true);
  set_dialog_item_text(d, 1447, "Connecting...");
  set_dialog_item_text(d, 1243, "Connecting...");
  Socket s = INVALID_SOCKET;
  if (socklib_startup()) s = create_socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    set_dialog_item_text(d, 1447, "Socket Error");
    set_edits_locked(false);
    release_connect_button("Connect to Game");
    return;
  }
  // The previous attempt's thread is ended before the thread object is used again.
  m_connect_thread.stop();
  // Numbers this attempt. If attempt 1 is given up, disconnect raises the number to 2 and the next
  // connect to 3, so a late message that carries 1 is recognised as stale.
  const int generation = ++m_connect_generation;
  // The thread works on copies only and uses no member of the screen. It owns the socket until it
  // posts UM_CONNECTED: on failure, or when asked to stop, it closes the socket itself.
  m_connect_thread.create_suspended("connect", [s, host, port, generation](const std::atomic<bool>& stop) {
    const bool ok = socket_connect(s, host.c_str(), static_cast<int>(port)) == 0;
    if (!ok) socket_close(s);
    if (stop.load() || !g_main_window) {
      if (ok) socket_close(s);
      return;
    }
    post_message(g_main_window, ok ? UM_CONNECTED : UM_CONNECT_FAILED, static_cast<WParam>(generation),
                 ok ? static_cast<LParam>(s) : INVALID_SOCKET);
  });
  m_connect_thread.resume();
}

void RemoteSetupClient::disconnect(bool notify) {
  // Guards against being entered again while a disconnect is under way.
  if (m_disconnecting) return;
  m_disconnecting = true;
  // Whatever a connect still under way posts is no longer taken.
  ++m_connect_generation;
  m_connect_thread.request_stop();
  if (m_server && m_server->m_entry && m_server->m_entry->m_socket != INVALID_SOCKET) {
    // The notice to the host goes out under the mutex, which is released again before
    // stop_receiving. The stop is called without the mutex everywhere in this screen: if it waits
    // for a receiver that wants the mutex, holding it would block both.
    if (notify) {
      NamedMutexLock lock(m_sockets.mutex());
      m_sockets.send_status(m_server->m_entry->m_socket, encode_u32_packet(1));
    }
    m_sockets.stop_receiving();
    NamedMutexLock lock(m_sockets.mutex());
    // The list points at the entry, so it is emptied before the entry is closed and freed.
    m_sockets.remove_all_sockets();
    close_socket_entry(*m_server->m_entry);
    m_server->m_entry.reset();
    m_server->m_fragments.clear();
  }
  // Requests made to this host must not let the next one deliver files.
  m_pending_files.clear();
  if (m_dialog) {
    set_edits_locked(false);
    release_connect_button("Connect to Game");
  }
  m_disconnecting = false;
}

void RemoteSetupClient::on_connected(Socket socket) {
  const int one = 1;
  // Without this, TCP may hold small packets back to join them, which would delay chat lines and
  // short answers.
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto entry = new_host_entry(socket);
  // Set before the entry joins the socket list, so that the first fragment already has somewhere
  // to go.
  entry->m_receive = [this](Socket s, std::unique_ptr<Fragment> f) { on_fragment(s, std::move(f)); };
  {
    NamedMutexLock lock(m_sockets.mutex());
    // Left-over fragments of an earlier connection must not be joined with this one's.
    m_server->m_fragments.clear();
    m_server->m_entry = std::move(entry);
    m_sockets.add_socket(m_server->m_entry.get());
  }
  m_sockets.start_receiving();
  set_dialog_item_text(m_dialog, 1447, "Connected..Sending Login Data.");
  // No game data yet, so progress texts go to the lobby's chat list.
  m_game_data = false;
  send_login();
}

void RemoteSetupClient::on_connect_failed(Socket) {
  // Taken before the socket calls below, which could change what it reports.
  const std::string text = socket_error_text();
  m_sockets.stop_receiving();
  disconnect(true);
  set_dialog_item_text(m_dialog, 1447, text.empty() ? "Connection Failed" : text);
  m_game_data = false;
}

void RemoteSetupClient::on_connection_lost() {
  message_box("Connection Lost. Returning to Main Menu", "", MB_OK);
  // Nothing is sent, as there is no host left to tell.
  disconnect(false);
  show_window(m_dialog, SW_HIDE);
  if (g_controller_aside) {
    g_game_controller = g_controller_aside;
    g_controller_aside = nullptr;
  }
  switch_to(make_main_menu());
}

void RemoteSetupClient::send_login() {
  const std::string name = dialog_item_text(m_dialog, 1448);
  const std::string password = dialog_item_text(m_dialog, 1449);
  const std::string game_password = dialog_item_text(m_dialog, 1454);
  LoginRequest login;
  login.m_network_version = get_int_property(PROP_334);
  login.m_seat_name = name.c_str();
  // The name takes part in the scrambling, so the name sent with the password must be exactly the
  // one used here.
  login.m_scrambled_password = scramble_password(name.c_str(), password.c_str());
  // The field stays unset when the box is empty, instead of carrying an empty password.
  if (!game_password.empty()) login.m_game_password = game_password.c_str();
  const std::vector<uint8_t> body = encode_login_packet(login);
  NamedMutexLock lock(m_sockets.mutex());
  if (m_server->m_entry) m_sockets.send_message(m_server->m_entry->m_socket, NET_LOGIN, body.data(), body.size());
}

void RemoteSetupClient::send_chat_line() {
  Hwnd d = m_dialog;
  if (!m_server->m_entry) {
    set_dialog_item_text(d, 1465, "Client No Longer Connected");
    return;
  }
  std::string text = dialog_item_text(d, 1465);
  // Bounds the line before it is sent: at most 99 bytes of name, 2 of separator and 9999 of text,
  // 10100 in all. The entry is emptied whether or not the text was cut.
  if (text.size() > 9999) text.resize(9999);
  set_dialog_item_text(d, 1465, "");
  std::string name = dialog_item_text(d, 1448);
  if (name.size() > 99) name.resize(99);
  const std::string line = name + ": " + text;
  const std::vector<uint8_t> body = encode_string_packet(line.c_str());
  NamedMutexLock lock(m_sockets.mutex());
  m_sockets.send_message(m_server->m_entry->m_socket, NET_CHAT, body.data(), body.size());
}

void RemoteSetupClient::show_progress_text(const std::string& text) {
  // While a running game's data arrives the text replaces the status box on the connection page;
  // otherwise it is added to the lobby's chat list.
  if (m_game_data)
    set_dialog_item_text(m_dialog, 1447, text);
  else
    append_chat_text(text.c_str(), m_dialog, 1456, CHAT_LIMIT);
}

// ---- messages

int RemoteSetupClient::on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case UM_LISTING_DONE: {
      const ServiceHostLists& hosts = service_host_lists();
      // wp is the service host's index. It is checked against the list, and an unknown one leaves
      // the name blank.
      const auto host = static_cast<std::size_t>(wp);
      set_dialog_item_text(m_dialog, 2494,
                           std::string("Scan Complete: ") + (host < hosts.hosts.size() ? hosts.hosts[host] : ""));
      return 0;
    }
    case UM_LISTING_ERROR: {
      // The message carries ownership of a heap text, so it is taken over before anything else and
      // freed on return.
      std::unique_ptr<char[]> text(reinterpret_cast<char*>(lp));
      const ServiceHostLists& hosts = service_host_lists();
      const auto host = static_cast<std::size_t>(wp);
      set_dialog_item_text(m_dialog, 2494,
                           std::string("Error from ") + (host < hosts.hosts.size() ? hosts.hosts[host] : "") + ": " +
                               (text && *text.get() ? text.get() : "Unknown Error"));
      return 0;
    }
    case UM_LISTING_GAME: {
      std::unique_ptr<char[]> item(reinterpret_cast<char*>(lp));
      merge_listing(static_cast<int>(wp), item.get());
      const ServiceHostLists& hosts = service_host_lists();
      const auto host = static_cast<std::size_t>(wp);
      set_dialog_item_text(m_dialog, 2494,
                           std::string("Data from ") + (host < hosts.hosts.size() ? hosts.hosts[host] : ""));
      return 0;
    }
    case UM_PING_REPLY: set_listing_ping(static_cast<int>(wp), static_cast<int>(lp)); return 0;
    case UM_PING_SOCKET_ERROR:
    case UM_PING_SELECT_ERROR:
    case UM_PING_CLOSE_ERROR:
    case UM_PING_HOST_ERROR:
    case UM_PING_TIMEOUT:
    case UM_PING_SEND_ERROR:
    // All the ping failures end here and put -1 in place of a result for the listing that lp
    // names.
    case UM_PING_RECEIVE_ERROR: set_listing_ping(-1, static_cast<int>(lp)); return 0;
    case UM_CONNECT_FAILED:
      // A connect that was given up posts nothing that counts.
      if (wp != 0 && static_cast<int>(wp) != m_connect_generation.load()) return 0;
      on_connect_failed(static_cast<Socket>(lp));
      return 0;
    case UM_CONNECTED:
      if (static_cast<int>(wp) != m_connect_generation.load()) {
        // The thread has already handed this socket over, so nobody else would close it.
        socket_close(static_cast<Socket>(lp));
        return 0;
      }
      on_connected(static_cast<Socket>(lp));
      return 0;
    case UM_PLAYER_DATA_COMPLETE: handle_packet(static_cast<Socket>(lp)); return 0;
    case UM_SOCKET_ERROR: on_connection_lost(); return 0;
    case UM_CONDUIT_STARTED: return 0;
  }
  return ClientBase::on_app_message(w, msg, wp, lp);
}

void RemoteSetupClient::on_fragment(Socket socket, std::unique_ptr<Fragment> fragment) {
  // Drops fragments that come after a disconnect or belong to an earlier socket.
  if (!fragment || !m_server || !m_server->m_entry || socket != m_server->m_entry->m_socket) return;
  // A notice is due with the last fragment of a message, so if last is 2, fragments 0 and 1 are
  // only stored. A resent one also gives notice, because it may fill the gap that held a message
  // back.
  const bool complete = fragment->sequence() == fragment->last() || fragment->resend_flag();
  // Stored before the notice is posted, so that handle_packet finds it.
  store_fragment(m_server->m_fragments, std::move(fragment));
  if (complete && g_main_window) post_message(g_main_window, UM_PLAYER_DATA_COMPLETE, 0, static_cast<LParam>(socket));
}

// The type is the whole answer; the body is a single zero byte.
void RemoteSetupClient::send_answer(char type) {
  const uint8_t zero = 0;
  NamedMutexLock lock(m_sockets.mutex());
  if (m_server->m_entry) m_sockets.send_message(m_server->m_entry->m_socket, type, &zero, 1);
}

void RemoteSetupClient::send_file_request(char type, const std::string& folder, const char* name) {
  const std::vector<uint8_t> body = encode_file_request(name);
  // An empty body means the name could not be encoded. Nothing is sent then, and no file is
  // expected.
  if (body.empty()) return;
  // Noted before the request goes out; receive_file accepts only files entered here.
  m_pending_files.expect(folder, name);
  NamedMutexLock lock(m_sockets.mutex());
  if (m_server->m_entry) m_sockets.send_message(m_server->m_entry->m_socket, type, body.data(), body.size());
}

void RemoteSetupClient::refuse_host(const std::string& reason) {
  disconnect(true);
  m_lobby = false;
  // Back to the connection page first, since the status box with the reason is not visible in the
  // lobby.
  show_mode_controls();
  set_dialog_item_text(m_dialog, 1447, reason);
}

// Takes finished messages one at a time until none is left or the limit is reached. The mutex is
// held only to fetch a message, because the handlers lock it again themselves when they answer.
void RemoteSetupClient::handle_packet(Socket socket) {
  for (int i = 0; i < kMessagesPerNotice; ++i) {
    std::unique_ptr<Fragment> m;
    {
      NamedMutexLock lock(m_sockets.mutex());
      // Checked again for each message, as the one before may have closed the connection; a notice
      // for an older socket ends here as well.
      if (!m_server || !m_server->m_entry || m_server->m_entry->m_socket != socket) return;
      m = next_received_packet(m_sockets, *m_server->m_entry, m_server->m_fragments, nullptr, socket);
    }
    if (!m) return;
    auto progress = [&](const char* tag) {
      char text[64];
      std::snprintf(text, sizeof text, "%s %c", tag, kSpinner[m_spinner]);
      // Steps through the spinner characters and returns to the first after the last.
      m_spinner = (m_spinner + 1) % static_cast<int>(std::strlen(kSpinner));
      show_progress_text(text);
    };
    // Messages of the transport itself are dealt with there and do not reach the switch.
    if (answer_transport_message(m_sockets, socket, *m)) continue;
    switch (m->type()) {
      case NET_STATUS: {
        int32_t value = 0;
        if (decode_u32_packet(m->data(), m->length(), value)) on_status_packet(value);
        break;
      }
      case NET_SETUP_TEXT:
      case NET_CHAT: {
        OwnedString text;
        if (m->length() > kMaxHostMessage || !decode_string_packet(m->data(), m->length(), text) || text.is_null()) break;
        // The first readable text from the host is the sign that the login was accepted, so the
        // lobby replaces the connection page.
        if (!m_lobby) {
          m_lobby = true;
          show_mode_controls();
        }
        if (m->type() == NET_SETUP_TEXT) {
          set_dialog_item_text(m_dialog, 1467, to_crlf_text(text.get(), kMaxHostMessage));
        } else {
          show_progress_text(text.get());
          play_sound(19);
        }
        break;
      }
      case NET_UNIT_TYPE:
        progress("DB_DATA_PKT");
        receive_unit_type(*m);
        break;
      case NET_ICON_SET:
        receive_icon_set(*m);
        progress("DB_ICON_PKT");
        break;
      case NET_TERRAIN_CATEGORY:
        receive_terrain_category(*m);
        progress("DB_CAT_PKT");
        break;
      case NET_UNIT_DB_HEADER:
        receive_unit_db_header(*m);
        progress("DB_UHDR_PKT");
        break;
      case NET_UNIT_PICTURE_FILE:
        receive_file(*m, "Adding UDB Icon File %d", m_unit_dir);
        progress("DB_UICON_FILE_ANS");
        break;
      case NET_SOUND_FILE:
        receive_file(*m, "Adding WAV File %d", m_unit_dir);
        progress("DB_SND_FILE_ANS");
        break;
      case NET_TERRAIN_PICTURE_FILE:
        receive_file(*m, "Adding TDB Icon File %d", m_terr_dir);
        progress("DB_TICON_FILE_ANS");
        break;
      case NET_TERRAIN_DB_HEADER:
        receive_terrain_db_header(*m);
        progress("DB_THDR_PKT");
        break;
      case NET_DATABASES_SENT:
        progress("DB_DATA_DONE");
        finish_database_receipt();
        return;  // the connection belongs to the play client now
      default: break;
    }
    // A refusal or a lost connection ends the exchange.
    if (!m_server || !m_server->m_entry) return;
  }
}

// 1 and 2 mean the host closed the connection, 3 starts the lobby's game and 7 joins a running
// one; other values are ignored. For 3 and 7 everything is made ready first and the host is then
// answered with 4.
void RemoteSetupClient::on_status_packet(int32_t value) {
  if (value == 1 || value == 2) {
    play_sound(27);
    disconnect(false);
    set_dialog_item_text(m_dialog, 1447, "Failed To Login - Connection Closed By Host.");
    m_lobby = false;
    show_mode_controls();
    return;
  }
  if (value != 3 && value != 7) return;
  m_game_data = value == 7;
  // The host starts the lobby's game: a new one for the player's record. A
  // running game (7) may be one this program was in before.
  if (value == 3) GamePlayClient::note_new_game();
  // Fresh databases and an empty list of expected files, so that nothing of an earlier, unfinished
  // transfer mixes with the data that follows.
  m_units = std::make_unique<UnitDB>();
  m_terrain = std::make_unique<TerrDB>();
  m_pending_files.clear();
  {
    NamedMutexLock lock(m_sockets.mutex());
    if (m_server->m_entry) m_sockets.send_status(m_server->m_entry->m_socket, encode_u32_packet(4));
  }
  show_progress_text("SELF: Confirmed Ready For Game Data");
}

// ---- database receipt

bool RemoteSetupClient::database_folder(const char* header_folder, int folder_property, std::string& out) {
  const std::string base = folder_setting(folder_property);
  if (header_folder && *header_folder) {
    out = join_path(base, header_folder);
  } else {
    // Without a folder name from the host, one is made from the clock in seconds, such as "RDB"
    // followed by the count. out is set even if the folder cannot be created.
    out = join_path(base, "RDB" + std::to_string(static_cast<long long>(std::time(nullptr))));
  }
  // A folder that exists is used as it is, so files from an earlier game with the same database
  // need not be sent again.
  if (is_directory(out)) return true;
  return make_directories(out);
}

bool RemoteSetupClient::take_db_header(LobbyDecode result, const char* db_name, const char* folder, const char* label,
                                       int folder_property, std::string& dir, char*& directory, char answer) {
  // A name that is not a plain folder name ends the connection. Any other decoding failure only
  // drops the name, so the data goes into a folder named by the clock and the host still gets its
  // answer.
  if (result == LobbyDecode::bad_name) {
    refuse_host("The host named a database folder that is not a plain name; the connection was closed.");
    return false;
  }
  if (result != LobbyDecode::ok) folder = nullptr;
  if (folder && *folder) show_progress_text(format_text(label, db_name ? db_name : folder));
  if (!database_folder(folder, folder_property, dir)) show_progress_text("The database folder could not be created: " + plat::shown_path(dir));
  // The database records the folder really used on this machine, in place of what it held before.
  replace_string(directory, dir.c_str());
  send_answer(answer);
  return true;
}

void RemoteSetupClient::receive_unit_db_header(const Fragment& m) {
  // This header sets m_unit_dir, which the icon sets and unit types use to look for and request
  // their files, so it has to be handled before them.
  const LobbyDecode result = decode_unit_db_header(m.data(), m.length(), *m_units);
  take_db_header(result, m_units->db_name, m_units->icon_name, "Adding Database %s", PROP_UNIT_DATABASE_FILE_PATH,
                 m_unit_dir, m_units->directory, NET_UNIT_DB_HEADER_STORED);
}

void RemoteSetupClient::receive_icon_set(const Fragment& m) {
  std::unique_ptr<IconSet> set;
  if (decode_icon_set(m.data(), m.length(), set) == LobbyDecode::ok && set) {
    show_progress_text("Adding Icon Data  " + std::to_string(set->number));
    // Two base pictures and two for each efficiency level: three levels give 2 + 3 * 2 = 8 names.
    // The pointers borrow from set. Only names that are filled in and not yet in the folder are
    // requested.
    std::vector<const char*> names = {set->images[0], set->images[1]};
    for (const EfficiencyImages& e : set->efficiency) names.insert(names.end(), {e.images[0], e.images[1]});
    for (const char* name : names)
      if (name && *name && !path_exists(join_path(m_unit_dir, name)))
        send_file_request(NET_UNIT_PICTURE_REQUEST, m_unit_dir, name);
    const int32_t number = set->number;
    auto old = m_units->icon_sets.find(number);
    // The map owns its sets through plain pointers, so a set sent twice under one number must be
    // freed before it is replaced.
    if (old != m_units->icon_sets.end()) delete old->second;
    m_units->icon_sets[number] = set.release();
  }
  // Answered whatever came, so that the host's stream goes on.
  send_answer(NET_ICON_SET_STORED);
}

void RemoteSetupClient::receive_unit_type(const Fragment& m) {
  std::unique_ptr<UnitType> type;
  if (decode_unit_type(m.data(), m.length(), type) == LobbyDecode::ok && type) {
    show_progress_text(format_text("Adding: %s Data", type->long_name ? type->long_name : ""));
    // Up to three sounds per unit type are requested; built-in ones and those already in the
    // folder are skipped.
    for (const char* sound : {type->move_sound, type->fire_sound, type->death_sound})
      if (sound && *sound && builtin_sound_id(sound) == -1 && !path_exists(join_path(m_unit_dir, sound)))
        send_file_request(NET_SOUND_REQUEST, m_unit_dir, sound);
    // The database takes ownership, so the type's texts are used before this line.
    m_units->add_type(type.release());
  }
  send_answer(NET_UNIT_TYPE_STORED);
}

void RemoteSetupClient::receive_terrain_db_header(const Fragment& m) {
  // Same course as for the units: m_terr_dir is set here and used by the categories that follow.
  const LobbyDecode result = decode_terrain_db_header(m.data(), m.length(), *m_terrain);
  take_db_header(result, m_terrain->db_name, m_terrain->icon_name, "Adding Terrain Database %s",
                 PROP_TERR_DATABASE_FILE_PATH, m_terr_dir, m_terrain->directory, NET_TERRAIN_DB_HEADER_STORED);
}

void RemoteSetupClient::receive_terrain_category(const Fragment& m) {
  std::unique_ptr<TerrainCategory> category;
  if (decode_terrain_category(m.data(), m.length(), category) == LobbyDecode::ok && category) {
    // A category without a picture is still added; only the progress line and the request are left
    // out.
    if (category->image_file && *category->image_file) {
      show_progress_text(format_text("Adding Terrain Category %s", category->name ? category->name : ""));
      if (!path_exists(join_path(m_terr_dir, category->image_file)))
        send_file_request(NET_TERRAIN_PICTURE_REQUEST, m_terr_dir, category->image_file);
    }
    m_terrain->add_category(category.release());
  }
  send_answer(NET_TERRAIN_CATEGORY_STORED);
}

void RemoteSetupClient::receive_file(const Fragment& m, const char* label, const std::string& folder) {
  char text[64];
  // The number goes up for every file received, refused ones included, and carries on through
  // later connections.
  std::snprintf(text, sizeof text, label, g_file_counter++);
  show_progress_text(text);
  // Only a file this side asked for, by a plain name, is written.
  const FileTransferResult result = decode_file_transfer(folder.c_str(), m.data(), m.length(), m_pending_files);
  if (result == FileTransferResult::bad_name || result == FileTransferResult::not_requested)
    show_progress_text("A file the host sent was refused: it was not asked for by that name.");
}

// The hand-over. It saves the databases, builds the play client and moves the connection into it;
// from then on this screen no longer owns the host's socket.
void RemoteSetupClient::finish_database_receipt() {
  // The host's texts are written so that none can shift the files' lines.
  clear_file_failure();
  bool kept = true;
  // An existing UnitDB.ini in the folder is left untouched. The game itself uses the databases in
  // memory, so a failed write is only reported and does not stop the start.
  if (!m_unit_dir.empty() && !path_exists(join_path(m_unit_dir, "UnitDB.ini")))
    kept = write_unit_db(join_path(m_unit_dir, "UnitDB.ini").c_str(), *m_units);
  // kept stands last in the condition so that the terrain file is written even when the unit file
  // failed.
  if (!m_terr_dir.empty() && !path_exists(join_path(m_terr_dir, "TerrDB.ini")))
    kept = write_terr_db(join_path(m_terr_dir, "TerrDB.ini").c_str(), *m_terrain) && kept;
  if (!kept) show_progress_text("A database the host sent could not be kept: " + take_file_failure());
  m_units->prepare_for_game();

  // The play client learns its seat from the game's first view.
  auto* client = new RRGamePlayClient(-1);
  // A network game: its chat bar opens with the screen.
  client->set_message_log_mode(1);
  GamePlayClient::set_command_sink(&conduit_send_command);
  // The entry's receive callback still points at this screen, so receiving must end before
  // m_server is moved away.
  m_sockets.stop_receiving();
  Socket server = INVALID_SOCKET;
  {
    NamedMutexLock lock(m_sockets.mutex());
    // The socket number is copied out now, because m_server is empty after the move below and
    // conduit->start needs it.
    server = m_server->m_entry ? m_server->m_entry->m_socket : INVALID_SOCKET;
    m_sockets.remove_all_sockets();
  }
  // The play client owns the conduit: the connection ends with the game's screen.
  client->adopt_conduit(
      std::make_unique<RemoteInterfaceConduit>(std::move(m_server), std::move(m_units), std::move(m_terrain)));
  // The screen's other methods use m_server without testing it for null, so an empty connection
  // takes the place of the moved one.
  m_server = std::make_unique<RemoteConnection>();
  RemoteInterfaceConduit* conduit = client->conduit();
  // The databases belong to the conduit now and are reached through it; m_units and m_terrain are
  // null from here on.
  client->set_unit_db(*conduit->unit_db());
  client->set_terrain_db(*conduit->terrain_db());
  client->set_panels(make_info_window(*client));
  show_window(m_dialog, SW_HIDE);
  switch_to(client);
  // Started last, when the play screen is in place to take what arrives. After switch_to only
  // local variables are used, as this screen may be gone by then.
  conduit->start(server);
}

// ---- the ping queue

void RemoteSetupClient::queue_ping(const ListingEntry& entry) {
  NamedMutexLock lock(m_ping_lock);
  // Once pinging was stopped nothing more is queued, and an entry without an address has nothing
  // to ping.
  if (m_pings_stopped || !entry.m_ip.get()) return;
  m_pings.push_back({entry.m_serial, entry.m_ip.get()});
}

// Raises the flag and empties the queue under one lock, so that no request can slip in between. A
// ping already taken from the queue is not affected by the clearing.
void RemoteSetupClient::stop_ping_thread() {
  {
    NamedMutexLock lock(m_ping_lock);
    m_pings_stopped = true;
    m_pings.clear();
  }
  m_ping_thread.request_stop();
}

void RemoteSetupClient::ping_loop(const std::atomic<bool>& stop) {
  IcmpPinger pinger;
  while (!stop.load()) {
    // A short sleep on each pass keeps the loop from using a whole processor while the queue is
    // empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PingRequest request;
    {
      NamedMutexLock lock(m_ping_lock);
      if (m_pings.empty()) continue;
      request = m_pings.front();
      m_pings.pop_front();
    }
    // Runs after the lock is released, so queue_ping does not have to wait while a host is slow to
    // answer. The serial number lets the reply find its listing again.
    pinger.ping_host(3, request.host.c_str(), AppWindow::main, request.serial);
  }
}

// ---- wiring

namespace {

// The connection page before the login, the lobby after it.
std::vector<DialogPage> remote_connect_pages() {
  auto page = [](const char* name, const int* ids) {
    DialogPage p{name, {}};
    // The same id lists that show_mode_controls uses, so the registered pages and the live screen
    // cannot drift apart.
    for (const int* id = ids; *id >= 0; ++id) p.controls.push_back(*id);
    return p;
  };
  return {page("Connection", kConnectionGroup), page("Lobby", kChatGroup)};
}

}  // namespace

// May be called any number of times: the template is registered only if it is not there yet.
void register_remote_connect_template() {
  if (!find_dialog_template(IDD_REMOTE_CONNECT)) register_dialog_template(&remote_template());
  register_dialog_pages(IDD_REMOTE_CONNECT, remote_connect_pages, set_remote_connect_captions);
}

// The new screen belongs to the caller, which passes it to switch_to.
ClientBase* make_remote_connect_screen() {
  register_remote_connect_template();
  return new RemoteSetupClient;
}

void install_remote_connect_screen() {
  // Makes a new screen each time main menu command 2843 is chosen.
  set_main_menu_command(2843, [](MainMenuBase& menu) { menu.switch_to(make_remote_connect_screen()); });
}
