/*
 * Runs the host's side of the lobby, from an accepted socket to the moment play begins. Arriving
 * fragments are stored in the connection's record and a window message is posted; the window side
 * then takes whole messages out and acts on them. The records in m_connections are shared between
 * threads and guarded by the socket manager's mutex, which the same thread must be able to take
 * again while holding it. The start runs in fixed steps: announcement, acknowledgement from
 * everyone, databases packet by packet, a done message from everyone, then play, with the sockets
 * handed to the controller.
 */
#include "setup/lobby_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/game_controller.h"
#include "control/listing_client.h"
#include "control/player_interface.h"
#include "control/socket_manager.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

using Lock = NamedMutexLock;

constexpr const char* kAttempting = "CONTROL: A Player Is Attempting to Log In";
constexpr const char* kTimedOut = "CONTROL: A Player Failed To Login (timed out)";
constexpr const char* kInvalidMessage = "CONTROL: A Player Failed To Login (Invalid Message)";
constexpr const char* kWrongVersion = "CONTROL: A Player Failed To Login (Wrong Ntw Version)";
constexpr const char* kWrongGamePassword = "CONTROL: A Player Failed To Login (Invalid Game Password)";
constexpr const char* kAdvertisingError = "Advertising Error";
constexpr const char* kNoAdvertisingText = "The game could not be advertised.";
// Messages taken out of one connection for one 2036.
constexpr int kMessagesPerNotice = 64;

// Process-wide, never reset: each connection's login timer has its own number.
unsigned g_login_timer_counter = 0;
// Process-wide count of received database acknowledgements.
int g_ready_counter = 0;

// Seats are stored from 0 and shown from 1, so seat 2 reads "# 3"; a negative seat means none.
std::string position_text(int32_t seat) {
  if (seat < 0) return "Not Assigned";
  return "# " + std::to_string(seat + 1);
}

// A line may have at most kMaxChatLine - 1 characters; one of exactly kMaxChatLine loses its last.
std::string bounded_line(std::string text) {
  if (text.size() >= kMaxChatLine) text.resize(kMaxChatLine - 1);
  return text;
}

}  // namespace

// Called for a fragment as it arrives. It takes no lock itself, although it looks into
// m_connections, so the caller has to hold the socket manager's mutex.
void lobby_receive_hook(LobbyHost* lobby, Socket socket, std::unique_ptr<Fragment> fragment) {
  RemoteConnection* connection = lobby ? lobby->find_connection(socket) : nullptr;
  if (!connection || !fragment) return;
  // Read before the fragment is moved away. The last fragment normally completes a message, but a
  // resent one may fill a gap after the last has come, so it gives notice too. If 2 of 3 was lost,
  // fragment 3 gives a notice that finds nothing whole, and the resent 2 gives the one that does.
  const bool complete = fragment->sequence() == fragment->last() || fragment->resend_flag();
  store_fragment(connection->m_fragments, std::move(fragment));
  if (complete && g_main_window) post_message(g_main_window, UM_PLAYER_DATA_COMPLETE, 0, static_cast<LParam>(socket));
}

// Handles the messages that concern the transport and not the lobby. True means the message is
// used up and the caller must not interpret it further.
bool answer_transport_message(SocketManager& sockets, Socket socket, const Fragment& message) {
  Lock lock(sockets.mutex());
  switch (message.type()) {
    case NET_KEEP_ALIVE: sockets.handle_keep_alive(socket, message); return true;
    case NET_ACK: sockets.handle_ack(socket, message); return true;
    case NET_RESEND_REQUEST: sockets.handle_resend_request(socket, message); return true;
    default: return false;
  }
}

// The timer started here comes back through on_lobby_timer, which calls readvertise.
LobbyHost::LobbyHost(GameController* controller) : m_lobby_controller(controller) {
  // The listing service runs the re-advertise timer through the main window.
  set_advertise_timer_hook([](bool run) {
    if (!g_main_window) return;
    if (run)
      set_timer(g_main_window, kReadvertiseTimer, kReadvertisePeriodMs);
    else
      kill_timer(g_main_window, kReadvertiseTimer);
  });
}

// The game is withdrawn while the timer hook is still set, so the listing service can still stop
// its timer through it. The connections are closed last, since their receive hooks point to this
// object.
LobbyHost::~LobbyHost() {
  // An advertisement of the lobby ends with it; a started game advertises on its own.
  if (m_advertising) withdraw_game();
  set_advertise_timer_hook(nullptr);
  close_all_connections();
}

// Takes no lock. The pointer is good while the caller holds the mutex; after that another path may
// have removed the record.
RemoteConnection* LobbyHost::find_connection(Socket socket) {
  auto it = m_connections.find(socket);
  return it == m_connections.end() ? nullptr : it->second.get();
}

std::size_t LobbyHost::connection_count() {
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  return m_connections.size();
}

std::size_t LobbyHost::logged_in_count() {
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  std::size_t n = 0;
  // The flag is compared with 0 first, so a connection adds exactly 0 or 1.
  for (const auto& [s, c] : m_connections) n += c->m_logged_in != 0;
  return n;
}

// The names are copied under the lock, so the caller can use the result without it.
std::vector<std::string> LobbyHost::player_names() {
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  std::vector<std::string> names;
  for (const auto& [s, c] : m_connections)
    if (c->m_logged_in) names.push_back(c->m_player_name);
  return names;
}

// ---- accepting

void LobbyHost::set_accepting_edits_writable(bool writable) {
  // The port, the number of players and the password are read once when listening starts, so their
  // fields are locked while it runs.
  Hwnd d = lobby_dialog();
  for (int id : {1459, 1452, 1455}) edit_set_read_only(dialog_item(d, id), !writable);
}

void LobbyHost::release_accept_button() {
  Hwnd d = lobby_dialog();
  set_dialog_item_text(d, 1454, setup_text(291));
  set_button_state(d, 1454, 0);
}

// The button has already changed when its new state is read, and that state picks the action. The
// advertisement is renewed afterwards because the accepting state has changed.
void LobbyHost::on_accepting_toggled() {
  if (toggle_button_state(lobby_dialog(), 1454))
    start_accepting();
  else
    stop_accepting();
  advertise_again();
}

// Checks the port and the player limit before anything is stored. A refused start releases the
// button again, or it would look pressed with nobody listening.
void LobbyHost::start_accepting() {
  Hwnd d = lobby_dialog();
  // Empty or non-numeric text converts to 0, which the range check turns away.
  const int port = std::atoi(dialog_item_text(d, 1459).c_str());
  if (port < 2048 || port > 65535) {
    release_accept_button();
    log_control_line("CONTROL: The port must be between 2048 and 65535");
    return;
  }
  const int allow = std::atoi(dialog_item_text(d, 1452).c_str());
  const std::string password = dialog_item_text(d, 1455);
  set_dialog_item_text(d, 1454, setup_text(292));
  // The limit cannot be below the number already connected: with 3 accepted, an allowance of 2
  // just releases the button.
  if (allow < m_lobby_controller->accept_count()) {
    release_accept_button();
    return;
  }
  set_accepting_edits_writable(false);
  m_lobby_controller->m_config.m_accept_port = port;
  // on_join_request compares logins with this stored password, so it has to be in place before the
  // first connection can arrive. An empty field stores no password, and then any login passes that
  // check.
  m_lobby_controller->m_config.m_password = password.empty() ? OwnedString() : OwnedString(password.c_str());
  if (const int32_t result = m_lobby_controller->start_listening(allow, port, password.c_str()); result != 0) {
    // The button goes back so that the host can try again (another port).
    set_accepting_edits_writable(true);
    release_accept_button();
    log_control_line(std::string("CONTROL: Accept Failed - : ") + socket_error_text());
  }
}

void LobbyHost::stop_accepting() {
  set_accepting_edits_writable(true);
  release_accept_button();
  m_lobby_controller->stop_listening();
}

void LobbyHost::on_accept_failed() {
  release_accept_button();
  set_accepting_edits_writable(true);
  log_control_line(std::string("CONTROL: Accept Failed - : ") + socket_error_text());
}

// Reaching the limit ends the listening but leaves the accepted connections as they are; the
// fields open up so that the host can raise the limit and start again.
void LobbyHost::on_accept_ended() {
  release_accept_button();
  set_accepting_edits_writable(true);
  log_control_line("CONTROL: Maximum Number Of Connections Reached.");
}

// Makes the record for a new socket, registers it for receiving and starts its login time limit.
// The connection gets no row in the list yet; that comes with a valid login.
void LobbyHost::on_connection_accepted(Socket socket) {
  if (socket == INVALID_SOCKET) return;
  auto connection = std::make_unique<RemoteConnection>();
  connection->m_entry = new_host_entry(socket);
  // The hook captures this object, so the entry must not go on receiving through it once the lobby
  // is gone.
  connection->m_entry->m_receive = [this](Socket s, std::unique_ptr<Fragment> f) {
    lobby_receive_hook(this, s, std::move(f));
  };
  const unsigned timer = kLoginTimerBase + g_login_timer_counter++;
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  install_error_callback();
  {
    Lock lock(sockets.mutex());
    // A stale record under a reused socket number goes first.
    if (auto old = m_connections.find(socket); old != m_connections.end()) {
      // The old record leaves the map first, and its row is deleted before the record is given up,
      // because the row holds the record's address.
      std::unique_ptr<RemoteConnection> stale = std::move(old->second);
      m_connections.erase(old);
      remove_connection_row(*stale);
      m_lobby_controller->drop_connection(std::move(stale));
    }
    // Taken before the record moves into the map; the socket manager works with the bare pointer
    // while the record keeps ownership.
    SocketEntry* entry = connection->m_entry.get();
    m_connections[socket] = std::move(connection);
    sockets.add_socket(entry);
    sockets.start_receiving();
  }
  m_login_timers[timer] = socket;
  if (g_main_window) set_timer(g_main_window, timer, kLoginTimeoutMs);
  log_control_line(kAttempting);
}

// Ends a connection that has not logged in. Such a connection has no row and no seat, so there is
// no list to update. If the record is already gone, nothing is logged.
void LobbyHost::refuse(Socket socket, const char* log_line) {
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  {
    Lock lock(sockets.mutex());
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    std::unique_ptr<RemoteConnection> taken = std::move(it->second);
    m_connections.erase(it);
    m_lobby_controller->drop_connection(std::move(taken));
  }
  log_control_line(log_line);
}

void LobbyHost::on_login_timeout(unsigned timer_id) {
  // A window timer repeats until it is killed, and the login limit should run out once.
  if (g_main_window) kill_timer(g_main_window, timer_id);
  auto it = m_login_timers.find(timer_id);
  if (it == m_login_timers.end()) return;
  const Socket socket = it->second;
  m_login_timers.erase(it);
  bool silent = false;
  {
    Lock lock(m_lobby_controller->m_socket_manager->mutex());
    RemoteConnection* c = find_connection(socket);
    // A player who logged in in time, or a connection already removed, makes the timeout do
    // nothing.
    silent = c && !c->m_logged_in;
  }
  if (silent) refuse(socket, kTimedOut);
}

// Takes one connection out completely and returns the player's name, or empty text if it was
// unknown or had not logged in. Callers use that to announce only players who had really joined.
std::string LobbyHost::remove_connection(Socket socket) {
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  std::unique_ptr<RemoteConnection> taken;
  {
    Lock lock(sockets.mutex());
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return {};
    taken = std::move(it->second);
    m_connections.erase(it);
    // The socket manager lets go of the entry under the lock, before it is closed below, so that
    // it is not used during the closing.
    sockets.remove_socket(socket);
  }
  // The record is still alive here, which the row search and the clearing of its seat need; it is
  // freed when taken goes out of scope.
  remove_connection_row(*taken);
  if (taken->m_entry) close_socket_entry(*taken->m_entry);
  m_lobby_controller->release_accept_slot();
  // erase returns the following iterator, so the map can be trimmed while it is walked.
  for (auto t = m_login_timers.begin(); t != m_login_timers.end();)
    t = t->second == socket ? m_login_timers.erase(t) : std::next(t);
  return taken->m_logged_in ? taken->m_player_name : std::string();
}

// The row is found by the record's address. A connection that had not logged in has none, and the
// rest still runs.
void LobbyHost::remove_connection_row(RemoteConnection& connection) {
  Hwnd list = dialog_item(lobby_dialog(), 1462);
  const int row = list_view_find_data(list, reinterpret_cast<LParam>(&connection));
  if (row >= 0) list_view_delete_item(list, row);
  if (connection.m_seat >= 0) {
    if (PlayerConfig* seat = find_player_by_id(seat_list(), connection.m_seat)) {
      // A seat counts as free when it has no name, so clearing it lets fill_position_combo offer
      // the seat again. The password goes too, or it would stay with the next holder.
      seat->m_name.clear();
      seat->m_password.clear();
    }
  }
  connection.m_seat = -1;
  refresh_connection_rows();
  fill_position_combo();
  seat_rows_changed();
}

void LobbyHost::refresh_connection_rows() {
  Hwnd list = dialog_item(lobby_dialog(), 1462);
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  for (int row = 0; row < list_view_count(list); ++row) {
    // The address from the row is first compared with the records in the map and used only after a
    // match, so a row left over from a freed record is skipped.
    auto* c = reinterpret_cast<RemoteConnection*>(list_view_item_data(list, row));
    bool known = false;
    for (const auto& [s, mine] : m_connections) known = known || mine.get() == c;
    if (!known) continue;
    list_view_set_item_text(list, row, 0, c->m_player_name);
    list_view_set_item_text(list, row, 1, position_text(c->m_seat));
  }
}

// Notes which seat object each seated connection holds, for use by follow_seats after the seat
// list has been changed. Objects are remembered because the indices may shift meanwhile.
LobbyHost::SeatHolders LobbyHost::seat_holders() {
  SeatHolders holders;
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  for (const auto& [s, c] : m_connections)
    if (c->m_seat >= 0)
      if (PlayerConfig* seat = find_player_by_id(seat_list(), c->m_seat)) holders.emplace_back(c.get(), seat);
  return holders;
}

// Gives each connection the present index of its seat: a seat that moved from 3 to 2 sets m_seat
// to 2. Connections that left in the meantime are passed over.
void LobbyHost::follow_seats(const SeatHolders& holders) {
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  for (const auto& [connection, seat] : holders) {
    bool known = false;
    for (const auto& [s, c] : m_connections) known = known || c.get() == connection;
    if (!known) continue;
    const auto& seats = seat_list();
    const bool kept = std::any_of(seats.begin(), seats.end(), [&](const auto& p) { return p.get() == seat; });
    // kept is tested first, so a removed seat is not read through its old pointer. A seat that is
    // no longer for a remote human also leaves its connection unassigned.
    connection->m_seat = kept && seat->m_seat_type == SEAT_REMOTE_HUMAN ? seat->m_seat_index : -1;
  }
}

// Closes the gap after a seat is removed: with index 2 gone, a holder of 2 becomes unassigned, 3
// becomes 2, and 1 stays.
void LobbyHost::seat_index_removed(int32_t index) {
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  for (const auto& [s, c] : m_connections) {
    if (c->m_seat == index)
      c->m_seat = -1;
    else if (c->m_seat > index)
      --c->m_seat;
  }
}

void LobbyHost::kick_selected() {
  Hwnd list = dialog_item(lobby_dialog(), 1462);
  const int row = list_view_next_selected(list);
  if (row < 0) return;
  auto* chosen = reinterpret_cast<RemoteConnection*>(list_view_item_data(list, row));
  Socket socket = INVALID_SOCKET;
  {
    // The row gives an address, while sending and removing need the socket, so the map is searched
    // for it. No match means the connection has already gone.
    Lock lock(m_lobby_controller->m_socket_manager->mutex());
    for (const auto& [s, c] : m_connections)
      if (c.get() == chosen) socket = s;
    if (socket == INVALID_SOCKET) return;
    // Status 1 tells the player that the connection ends. It has to go out before
    // remove_connection, which takes the socket away from the manager.
    m_lobby_controller->m_socket_manager->send_status(socket, encode_u32_packet(1));
  }
  const std::string name = remove_connection(socket);
  if (!name.empty()) {
    refresh_summary();
    broadcast_control_line("CONTROL: " + name + " has been kicked.");
  }
  advertise_again();
}

// Reached through a window message after a socket error. The pending start is cancelled because it
// would wait for an answer from this player.
void LobbyHost::on_connection_lost(Socket socket) {
  const std::string name = remove_connection(socket);
  if (!name.empty()) {
    refresh_summary();
    broadcast_control_line("CONTROL: " + name + " has disappeared.");
  }
  cancel_start();
}

void LobbyHost::close_all_connections() {
  // The destructor calls this too, so it has to manage without a controller or socket manager.
  if (!m_lobby_controller || !m_lobby_controller->m_socket_manager) return;
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  std::map<Socket, std::unique_ptr<RemoteConnection>> all;
  {
    Lock lock(sockets.mutex());
    // The whole map is taken over under the lock, so no other path finds these records any more;
    // the slower closing then runs without the lock. clear() gives the moved-from map a definite
    // empty state.
    all = std::move(m_connections);
    m_connections.clear();
    for (auto& [s, c] : all) {
      sockets.send_status(s, encode_u32_packet(1));
      sockets.remove_socket(s);
    }
  }
  for (auto& [s, c] : all) {
    if (c->m_entry) close_socket_entry(*c->m_entry);
    m_lobby_controller->release_accept_slot();
  }
  if (g_main_window)
    for (const auto& [timer, s] : m_login_timers) kill_timer(g_main_window, timer);
  m_login_timers.clear();
}

void LobbyHost::install_error_callback() {
  // On the receive thread, with the lock held: the window thread removes the connection.
  m_lobby_controller->m_socket_manager->set_error_callback([](Socket s) {
    // The error code is kept per thread, so it is read here, on the thread where the call failed,
    // and travels in the first message parameter. The socket is in the second, where
    // on_lobby_message looks for it.
    if (g_main_window) post_message(g_main_window, UM_SOCKET_ERROR, static_cast<WParam>(wsa_get_last_error()), s);
  });
}

// Puts the existing connections back into the socket manager, together with the error callback.
// Receiving starts just when there is at least one of them.
void LobbyHost::re_register_connections() {
  install_error_callback();
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  Lock lock(sockets.mutex());
  for (auto& [s, c] : m_connections)
    if (c->m_entry) sockets.add_socket(c->m_entry.get());
  if (!m_connections.empty()) sockets.start_receiving();
}

// ---- control lines, chat and summary

void LobbyHost::send_to_logged_in(char type, const std::vector<uint8_t>& body) {
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  Lock lock(sockets.mutex());
  // The sockets are collected first and looked up again before each send. The loop therefore keeps
  // no iterator into the map, and a connection that vanishes during a send is passed over.
  std::vector<Socket> targets;
  for (const auto& [s, c] : m_connections)
    if (c->m_logged_in) targets.push_back(s);
  // A failed send is skipped; the others still get the message, once each.
  for (Socket s : targets)
    if (m_connections.count(s)) sockets.send_message(s, type, body.data(), body.size());
}

// The line is shortened once, before both uses, so the players and the host's own log show the
// same text.
void LobbyHost::broadcast_control_line(const std::string& text) {
  const std::string line = bounded_line(text);
  send_to_logged_in(NET_CHAT, encode_string_packet(line.c_str()));
  log_control_line(line);
}

void LobbyHost::log_control_line(const std::string& text) {
  append_chat_text(bounded_line(text).c_str(), lobby_dialog(), 1456, CHAT_LIMIT);
}

// The field is cleared even if there is nothing to send. The host's name is put in front here, and
// the finished line takes the same path as a control message.
void LobbyHost::send_chat() {
  Hwnd d = lobby_dialog();
  std::string text = dialog_item_text(d, 1465);
  set_dialog_item_text(d, 1465, "");
  if (text.empty()) return;
  broadcast_control_line(m_lobby_chat_name + ": " + text);
}

// The text is kept in m_summary, so broadcast_summary can send it again to a newcomer without
// building it anew.
void LobbyHost::refresh_summary() {
  m_summary = summary_text();
  set_dialog_item_text(lobby_dialog(), 1467, m_summary);
  broadcast_summary();
}

void LobbyHost::broadcast_summary() { send_to_logged_in(NET_SETUP_TEXT, encode_text_packet(m_summary.c_str())); }

// ---- seats

int LobbyHost::fill_position_combo() {
  // The list holds addresses of seat objects, so it has to be filled again whenever seats are
  // removed or change hands. The returned count leaves out the first entry.
  Hwnd combo = dialog_item(lobby_dialog(), 1458);
  combo_reset(combo);
  combo_add_string(combo, "Not Assigned");
  // The zero is what assign_position reads as a null seat, meaning that the player is to have
  // none.
  combo_set_item_data(combo, 0, 0);
  combo_set_cur_sel(combo, 0);
  int count = 0;
  for (const auto& seat : seat_list()) {
    // Only seats for remote humans that nobody holds are offered; a name marks a seat as taken.
    if (seat->m_seat_type != SEAT_REMOTE_HUMAN || seat->m_name.get()) continue;
    const int at = combo_add_string(combo, std::string(setup_text(332)) + " # " + std::to_string(seat->m_seat_index + 1));
    combo_set_item_data(combo, at, reinterpret_cast<LParam>(seat.get()));
    ++count;
  }
  return count;
}

// Gives the selected player the seat chosen in the combo, or none. Afterwards the rows, combo,
// summary and advertisement are all renewed, since each of them depends on who sits where.
void LobbyHost::assign_position() {
  Hwnd d = lobby_dialog();
  Hwnd combo = dialog_item(d, 1458);
  auto* seat = reinterpret_cast<PlayerConfig*>(combo_item_data(combo, combo_cur_sel(combo)));
  Hwnd list = dialog_item(d, 1462);
  const int row = list_view_next_selected(list);
  if (row < 0) return;
  auto* chosen = reinterpret_cast<RemoteConnection*>(list_view_item_data(list, row));
  {
    Lock lock(m_lobby_controller->m_socket_manager->mutex());
    RemoteConnection* c = nullptr;
    for (const auto& [s, mine] : m_connections)
      if (mine.get() == chosen) c = mine.get();
    if (!c) return;
    auto unassign = [&] {
      if (PlayerConfig* old = c->m_seat >= 0 ? find_player_by_id(seat_list(), c->m_seat) : nullptr) {
        old->m_name.clear();
        old->m_password.clear();
      }
      c->m_seat = -1;
    };
    // Must run before m_seat gets its new value, because the old seat is found through it.
    // Otherwise that seat would keep the player's name and stay blocked.
    unassign();
    if (seat) {
      c->m_seat = seat->m_seat_index;
      seat->m_name = c->m_player_name.c_str();
      seat->m_password = c->m_player_password.c_str();
    }
  }
  refresh_connection_rows();
  fill_position_combo();
  refresh_summary();
  seat_rows_changed();
  advertise_again();
}

// ---- advertising

void LobbyHost::withdraw_advertisement_for_good() {
  if (!m_advertising) return;
  // Cleared before the withdrawal, so a call to advertise_again from here on does nothing. The
  // wait gives requests under way a limited time to finish.
  m_advertising = false;
  withdraw_game();
  wait_for_advertise_requests(500);
}

// Does nothing unless the game is advertised, so it can be called after any change of seats,
// players or accepting state without a check.
void LobbyHost::advertise_again() {
  if (!m_advertising) return;
  AdvertisingState state;
  fill_advertising_state(state);
  if (!advertise_from_state(state)) message_box(nullptr, kNoAdvertisingText, kAdvertisingError, MB_OK);
}

void LobbyHost::on_advertise_toggled() {
  Hwnd d = lobby_dialog();
  m_advertising = toggle_button_state(d, 2489) != 0;
  if (m_advertising) {
    AdvertisingState state;
    fill_advertising_state(state);
    // The port field and control 2487 are locked as long as the advertisement stands, because it
    // was made with their values. Both failure and withdrawal unlock them again.
    enable_window(dialog_item(d, 2487), false);
    enable_window(dialog_item(d, 1459), false);
    // On failure the flag, the button and both controls return to their former state, so the host
    // can correct the choice and press again.
    if (start_advertising(state) != AdvertiseStart::sent) {
      m_advertising = false;
      set_button_state(d, 2489, 0);
      message_box(nullptr, kChooseHostText, kAdvertisingError, MB_OK);
      enable_window(dialog_item(d, 2487), true);
      enable_window(dialog_item(d, 1459), true);
      return;
    }
    set_dialog_item_text(d, 2489, "Stop Advertising");
  } else {
    withdraw_game();
    enable_window(dialog_item(d, 2487), true);
    enable_window(dialog_item(d, 1459), true);
    set_dialog_item_text(d, 2489, "Start Advertising");
  }
}

// Called by the timer. If advertising has been switched off since, it withdraws the game once more
// and sets the button and controls to the idle state.
void LobbyHost::readvertise() {
  if (m_advertising) {
    advertise_again();
    return;
  }
  Hwnd d = lobby_dialog();
  withdraw_game();
  enable_window(dialog_item(d, 2487), true);
  enable_window(dialog_item(d, 1459), true);
  set_button_state(d, 2489, 0);
  set_dialog_item_text(d, 2489, "Start Advertising");
}

// ---- messages and timers

bool LobbyHost::on_lobby_message(unsigned msg, WParam wp, LParam lp) {
  // True means the message belonged to the lobby. An accepted socket comes in the first parameter;
  // for data and errors it is in the second, which must match the places that post them.
  switch (msg) {
    case UM_ACCEPT_FAILED: on_accept_failed(); return true;
    case UM_ACCEPTED: on_connection_accepted(static_cast<Socket>(wp)); return true;
    case UM_ACCEPT_STOPPED: on_accept_ended(); return true;
    case UM_PLAYER_DATA_COMPLETE: on_setup_packet(static_cast<Socket>(lp)); return true;
    case UM_SOCKET_ERROR: on_connection_lost(static_cast<Socket>(lp)); return true;
    default: return false;
  }
}

bool LobbyHost::on_lobby_timer(unsigned id) {
  if (id == kReadvertiseTimer) {
    readvertise();
    return true;
  }
  // An unknown number is reported as not handled, so the caller can offer the timer to others.
  if (id >= kLoginTimerBase && m_login_timers.count(id)) {
    on_login_timeout(id);
    return true;
  }
  return false;
}

// ---- the start

void LobbyHost::announce_start() {
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  {
    Lock lock(sockets.mutex());
    // The table is filled before status 3 goes out, so an answer finds its entry however early it
    // comes.
    m_start_acks.clear();
    for (const auto& [s, c] : m_connections) m_start_acks[s] = false;
  }
  // Accepting stops before the announcement, since a player who arrived later would not be in the
  // table of expected answers.
  if (button_state(lobby_dialog(), 1454)) stop_accepting();
  broadcast_control_line("CONTROL: Starting Game");
  Lock lock(sockets.mutex());
  for (const auto& [s, acked] : m_start_acks)
    if (m_connections.count(s)) sockets.send_status(s, encode_u32_packet(3));
}

// Collects the answers to announce_start and acts on the last one. With two connections, the first
// answer returns from the loop and the second goes on to the databases. A socket outside the table
// is ignored.
void LobbyHost::on_start_acknowledged(Socket socket) {
  auto it = m_start_acks.find(socket);
  if (it == m_start_acks.end()) return;
  it->second = true;
  for (const auto& [s, acked] : m_start_acks)
    if (!acked) return;
  m_seat_of_socket.clear();
  m_done.clear();
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  for (const auto& [s, c] : m_connections) {
    // The seats are fixed by socket here; on_player_ready uses this table and not the connection
    // records. m_done gets one open entry for each connection.
    m_seat_of_socket[s] = c->m_seat;
    m_done[s] = false;
  }
  for (const auto& [s, seat] : m_seat_of_socket) {
    // The seat number comes from the lobby and indexes the controller's players, so it is checked
    // against their number. A connection without a seat, or whose seat is not a remote player,
    // gets no databases.
    auto* player = seat >= 0 && static_cast<std::size_t>(seat) < m_lobby_controller->m_players.size()
                       ? dynamic_cast<RemotePlayer*>(m_lobby_controller->m_players[static_cast<std::size_t>(seat)].get())
                       : nullptr;
    if (!player) continue;
    // The socket is set and the transfer put back to its beginning before the first packet is
    // sent. The next packets follow one by one, as the player reports the previous one stored.
    player->set_socket(s);
    player->reset_database_sync();
    player->send_next_database_packet();
  }
}

// One acknowledgement releases one packet, so the player sets the pace of the transfer.
void LobbyHost::on_player_ready(Socket socket) {
  auto it = m_seat_of_socket.find(socket);
  if (it == m_seat_of_socket.end() || it->second < 0 ||
      static_cast<std::size_t>(it->second) >= m_lobby_controller->m_players.size())
    return;
  auto* player = dynamic_cast<RemotePlayer*>(m_lobby_controller->m_players[static_cast<std::size_t>(it->second)].get());
  // The player object must still be tied to this very socket; otherwise the report would advance
  // another connection's transfer.
  if (!player || player->socket() != socket) return;
  // True means that nothing is left to send. The closing message then tells the player so, and its
  // body is a single zero byte.
  if (player->send_next_database_packet()) {
    const uint8_t zero = 0;
    Lock lock(m_lobby_controller->m_socket_manager->mutex());
    m_lobby_controller->m_socket_manager->send_message(socket, NET_DATABASES_SENT, &zero, 1);
  }
}

// Play begins with the last missing report; until then the call just marks this socket.
void LobbyHost::on_player_done(Socket socket) {
  auto it = m_done.find(socket);
  if (it == m_done.end()) return;
  it->second = true;
  for (const auto& [s, done] : m_done)
    if (!done) return;
  begin_network_play();
}

void LobbyHost::hand_connections_to_game() {
  GameController& c = *m_lobby_controller;
  SocketManager& sockets = *c.m_socket_manager;
  // Receiving stops before the records are moved, because the receive hooks look into this map.
  // The call comes before the lock is taken, since the receiving side works under the same lock.
  sockets.stop_receiving();
  {
    Lock lock(sockets.mutex());
    std::map<Socket, std::unique_ptr<RemoteConnection>> all = std::move(m_connections);
    m_connections.clear();
    for (auto& [s, connection] : all) {
      if (!connection->m_entry) continue;
      const int32_t seat = connection->m_seat;
      // The entry moves to the controller while the lobby's record is dropped with the local map.
      // If the controller does not take it, the socket is taken out of the manager.
      if (!c.take_over_connection(std::move(connection->m_entry), seat, connection->m_player_name.c_str(),
                                  connection->m_player_password.c_str())) {
        sockets.remove_socket(s);
        std::fprintf(stderr, "quorvale: a lobby connection without a network seat was closed at the start\n");
      }
    }
    // Replaces the callback that posts errors to the lobby, which no longer knows these sockets.
    // It refers to the controller and so needs it to outlive the socket manager's use of it.
    sockets.set_error_callback([&c](Socket s) { c.connection_error_hook(s); });
  }
  if (g_main_window)
    for (const auto& [timer, s] : m_login_timers) kill_timer(g_main_window, timer);
  m_login_timers.clear();
  m_start_acks.clear();
  m_done.clear();
  m_seat_of_socket.clear();
  // The login timers and the tables of the start are emptied before the controller takes up its
  // own listening and the adopted connections.
  c.start_rejoin_listening();
  c.adopt_connections();
}

// ---- the messages of joined players

void LobbyHost::on_setup_packet(Socket socket) {
  SocketManager& sockets = *m_lobby_controller->m_socket_manager;
  // One notice may find several whole messages waiting. The limit keeps a busy connection from
  // holding the window thread without end.
  for (int i = 0; i < kMessagesPerNotice; ++i) {
    std::unique_ptr<Fragment> message;
    bool logged_in = false;
    {
      Lock lock(sockets.mutex());
      // Looked up anew in each round, because handling the previous message may have removed the
      // connection. The lock covers just the taking out, not the handling.
      RemoteConnection* c = find_connection(socket);
      if (!c || !c->m_entry) return;
      logged_in = c->m_logged_in != 0;
      message = next_received_packet(sockets, *c->m_entry, c->m_fragments, nullptr, socket);
    }
    if (!message) return;
    const char type = message->type();
    // Before login only a login, an acknowledgement or a keep-alive is accepted; anything else
    // ends the connection.
    if (!logged_in && type != NET_LOGIN && type != NET_ACK && type != NET_KEEP_ALIVE) {
      refuse(socket, kInvalidMessage);
      return;
    }
    const uint8_t* data = message->data();
    const std::size_t length = message->length();
    if (answer_transport_message(sockets, socket, *message)) continue;
    switch (type) {
      case NET_LOGIN: on_join_request(socket, data, length); break;
      case NET_CHAT: on_chat_received(data, length); break;
      case NET_STATUS: on_status_received(socket, data, length); break;
      case NET_SOUND_REQUEST:
      case NET_UNIT_PICTURE_REQUEST:
      case NET_TERRAIN_PICTURE_REQUEST: answer_file_request(socket, type, data, length); break;
      case NET_UNIT_TYPE_STORED:
      case NET_TERRAIN_CATEGORY_STORED:
      case NET_ICON_SET_STORED:
      case NET_UNIT_DB_HEADER_STORED:
      case NET_TERRAIN_DB_HEADER_STORED:
        sockets.log("(%d) RDY Recv", g_ready_counter++);
        on_player_ready(socket);
        break;
      case NET_CLIENT_READY:
        sockets.log("DONE Recv");
        on_player_done(socket);
        // Play may have begun: the connection belongs to the game now.
        return;
      default: break;  // anything else from a joined player is ignored
    }
  }
}

// Checks a login and, if it passes, turns the connection into a player with a row in the list. The
// newcomer is marked as logged in before the broadcasts, so the summary and the joining line reach
// the new player too.
void LobbyHost::on_join_request(Socket socket, const uint8_t* data, std::size_t length) {
  LoginRequest login;
  // The tests run from left to right and stop at the first failure, so strlen sees no null. A name
  // is required; a missing game password is acceptable here and is judged below.
  const bool decoded = length <= kMaxLobbyMessage && decode_login_packet(data, length, login) &&
                       !login.m_seat_name.is_null() && *login.m_seat_name.get() &&
                       std::strlen(login.m_seat_name.get()) <= kMaxLobbyName &&
                       (login.m_game_password.is_null() || std::strlen(login.m_game_password.get()) <= kMaxLobbyName);
  std::string name;
  {
    Lock lock(m_lobby_controller->m_socket_manager->mutex());
    RemoteConnection* c = find_connection(socket);
    if (!c) return;
    if (c->m_logged_in) {
      // One connection is one player: a second login changes nothing.
      std::fprintf(stderr, "quorvale: a joined player logged in again; ignored\n");
      return;
    }
    if (!decoded) {
      // Logged below, after the lock.
    } else {
      const bool version_ok = login.m_network_version == get_int_property(PROP_334);
      const char* wanted = m_lobby_controller->m_config.m_password.get();
      // With no password set, the one sent is not looked at. Otherwise it must be present and
      // equal, upper and lower case included.
      const bool password_ok = !wanted || !*wanted ||
                               (!login.m_game_password.is_null() && std::strcmp(wanted, login.m_game_password.get()) == 0);
      if (!version_ok || !password_ok) {
        // refuse takes the same mutex again while it is held here, and it gives up the record, so
        // c must not be used afterwards.
        refuse(socket, !version_ok ? kWrongVersion : kWrongGamePassword);
        return;
      }
      c->m_logged_in = 1;
      c->m_player_name = login.m_seat_name.get();
      // The name is an input to the unscrambling, so it has to be the name exactly as it was sent.
      const OwnedString password = unscramble_password(login.m_seat_name.get(), login.m_scrambled_password.data(),
                                                       login.m_scrambled_password.size());
      c->m_player_password = password.is_null() ? "" : password.get();
      name = c->m_player_name;
      Hwnd list = dialog_item(lobby_dialog(), 1462);
      // The row keeps the record's address. From now on the record must be taken out through a
      // path that deletes the row as well.
      const int row = list_view_insert_item(list, list_view_count(list), name, reinterpret_cast<LParam>(c));
      list_view_set_item_text(list, row, 1, position_text(-1));
    }
  }
  if (!decoded) {
    refuse(socket, kInvalidMessage);
    return;
  }
  broadcast_summary();
  broadcast_control_line("CONTROL: " + name + " has joined the group.");
  play_sound(23);
  advertise_again();
}

// A received line goes out to all logged-in players, the sender included, without a name being
// added; it is shortened like any control line.
void LobbyHost::on_chat_received(const uint8_t* data, std::size_t length) {
  OwnedString text;
  if (length > kMaxLobbyMessage || !decode_string_packet(data, length, text) || text.is_null()) return;
  broadcast_control_line(text.get());
  play_sound(19);
}

void LobbyHost::on_status_received(Socket socket, const uint8_t* data, std::size_t length) {
  int32_t value = 0;
  if (!decode_u32_packet(data, length, value)) return;
  // Status 1 is a farewell. A start under way is cancelled first; after the removal the loop in
  // on_setup_packet finds no record and stops. Status 4 answers announce_start, and other values
  // are ignored.
  if (value == 1) {
    play_sound(27);
    cancel_start();
    const std::string name = remove_connection(socket);
    if (!name.empty()) {
      broadcast_control_line("CONTROL: " + name + " has left.");
      refresh_summary();
      advertise_again();
    }
  } else if (value == 4) {
    on_start_acknowledged(socket);
  }
}

void LobbyHost::answer_file_request(Socket socket, char request, const uint8_t* data, std::size_t length) {
  const char answer = request == NET_SOUND_REQUEST          ? NET_SOUND_FILE
                      : request == NET_UNIT_PICTURE_REQUEST ? NET_UNIT_PICTURE_FILE
                                                            : NET_TERRAIN_PICTURE_FILE;
  const GameConfig& config = m_lobby_controller->m_config;
  // Terrain pictures come from the terrain database's folder; sounds and unit pictures both come
  // from the unit database's.
  const char* folder = request == NET_TERRAIN_PICTURE_REQUEST ? config.m_terr_db.directory : config.m_unit_db.directory;
  OwnedString name;
  const LobbyDecode decoded =
      length > 4096 ? LobbyDecode::malformed : decode_file_request(data, length, name);
  // A request that cannot be decoded, or is longer than 4096 bytes, gets no answer. Other unusable
  // requests are answered below.
  if (decoded == LobbyDecode::malformed) return;
  // Only a plain name of a file inside the folder is served; anything else is
  // answered as a missing file.
  const char* asked = name.get() ? name.get() : "";
  const bool plain = decoded == LobbyDecode::ok && is_transfer_file_name(asked);
  // An empty file is treated like a missing one, as is an unset folder. The file is read before
  // the lock is taken, so the disk does not hold up the receiving side.
  const std::vector<uint8_t> body = plain && folder && folder_file_size(folder, asked) > 0
                                        ? encode_file_transfer(folder, asked)
                                        : encode_missing_file(asked);
  Lock lock(m_lobby_controller->m_socket_manager->mutex());
  m_lobby_controller->m_socket_manager->send_message(socket, answer, body.data(), body.size());
}
