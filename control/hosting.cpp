// The host's side of a network game: listening, the connections, the in-game
// login and the answers to database and file requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "control/game_controller.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace {

using HeldLock = NamedMutexLock;

// handle_login posts one of these three texts to the game after a refused login; which one depends
// on the first check that failed.
constexpr const char* kWrongVersion = "CONTROL: A Player Failed To Login (Wrong Ntw Version)";
constexpr const char* kInvalidPassword = "CONTROL: A Player Failed To Login (Invalid Password)";
constexpr const char* kInvalidMessage = "CONTROL: A Player Failed To Login (Invalid Message)";

// A peer's texts are bounded before they are decoded or compared.
constexpr std::size_t kMaxLoginBytes = 64 * 1024;
// This bound is applied to the game password as well as to the seat name.
constexpr std::size_t kMaxLoginName = 255;
constexpr std::size_t kMaxFileRequestBytes = 4096;
// Files larger than this are not served.
constexpr long long kMaxServedFile = 8LL << 20;
// Connections accepted and not yet logged in, at most.
constexpr std::size_t kMaxPendingLogins = 8;

// The signed difference keeps the test right when the tick counter wraps: with since 0xFFFFFFF0
// and now 0x10 it is 32, so 20 ms count as elapsed. It holds while the two ticks are less than
// 2^31 ms apart. With ms 0 it asks whether now has reached since.
bool elapsed(uint32_t now, uint32_t since, uint32_t ms) {
  return static_cast<int32_t>(now - since) >= static_cast<int32_t>(ms);
}

// The text is the key under which failed logins are counted. An address that cannot be converted
// gives an empty string.
std::string address_text(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return std::string();
  return text;
}

// A regular file of servable size whose real path lies directly in the folder.
bool servable_file(const char* folder, const char* name) {
  // The name is checked before the disk is touched, so a refused name costs no file access.
  if (!folder || !*folder || !is_transfer_file_name(name)) return false;
  const std::string file = plat::file_in_folder(folder, name, kMaxServedFile);
  struct stat info {};
  // A file of length 0 is refused too, and the requester then gets the missing-file answer.
  return !file.empty() && stat(file.c_str(), &info) == 0 && info.st_size > 0;
}

// Closes a connection after its last message: the peer gets that message and
// then the end of the stream, not a reset for bytes this side left unread.
void close_after_last_message(SocketEntry& entry) {
  if (entry.m_socket != INVALID_SOCKET) {
    ::shutdown(entry.m_socket, SHUT_WR);
    // A short lingering close: what the peer still sends (a keep-alive) is read
    // for up to 100 ms, so that closing does not answer it with a reset that
    // would throw away our last message before the peer has read it.
    uint8_t discard[4096];
    // Ten rounds of at most 10 ms each give the 100 ms. A round that reads data counts as well, so
    // a peer that keeps sending cannot hold the close beyond ten reads.
    for (int i = 0; i < 10; ++i) {
      pollfd p{entry.m_socket, POLLIN, 0};
      if (::poll(&p, 1, 10) < 0) break;
      if (!(p.revents & POLLIN)) continue;
      if (::recv(entry.m_socket, discard, sizeof discard, MSG_DONTWAIT) <= 0) break;  // the peer closed too
    }
  }
  close_socket_entry(entry);
}

}  // namespace

// ---- listening

NamedMutex& GameController::accept_lock() {
  if (!m_accept_lock.is_created()) m_accept_lock.create("QRVL_ACCEPT_MTX_" + std::to_string(std::time(nullptr)));
  return m_accept_lock;
}

// The accept lock is free again when this returns, so the answer may be out of date;
// start_listening repeats the test under its own hold of the lock.
bool GameController::prepare_accept() {
  m_accept_started = tick_count();
  if (!socklib_startup()) return false;
  HeldLock accept(accept_lock());
  return m_listen_socket == INVALID_SOCKET;
}

// Call with the accept lock held. An earlier listener is closed first and the member is set only
// after listen succeeded, so any failure leaves no listener at all.
int32_t GameController::open_listener(int32_t port) {
  close_listener();
  const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return 67;
  // A host that listens again soon after a game keeps its port.
  const int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The range is tested here because the cast above keeps only 16 bits: port 65536 would become 0
  // and bind to any free port. The test comes first, so bind is not even tried for such a number.
  if (port < 0 || port > 65535 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    record_socket_error(wsa_code_from_errno(errno), "bind");
    socket_close(s);
    return 68;
  }
  if (::listen(s, 5) != 0) {
    record_socket_error(wsa_code_from_errno(errno), "listen");
    socket_close(s);
    return 69;
  }
  m_listen_socket = s;
  return 0;
}

void GameController::close_listener() {
  if (m_listen_socket == INVALID_SOCKET) return;
  socket_close(m_listen_socket);
  m_listen_socket = INVALID_SOCKET;
}

// The port is read back from the socket, because for port 0 the system picks one that m_tcp_port
// does not show.
int32_t GameController::listening_port() {
  HeldLock accept(accept_lock());
  if (m_listen_socket == INVALID_SOCKET) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(m_listen_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// An accept loop can return by itself, but its thread object exists until it is stopped and would
// make the next start think that accepting still goes on. The loop clears m_accept_running as its
// last act, so the stop here has only the thread's exit to wait for.
void GameController::join_ended_accept_thread() {
  if (m_accept_thread.exists() && !m_accept_running.load()) m_accept_thread.stop();
}

int32_t GameController::start_listening(int32_t max_connections, int32_t port, const char* game_password) {
  m_game_password = game_password ? game_password : "";
  m_tcp_port = port;
  if (!prepare_accept()) return 20;
  join_ended_accept_thread();
  HeldLock accept(accept_lock());
  // Tested again, since prepare_accept has let go of the lock in between. A thread that still
  // exists after join_ended_accept_thread is one whose loop has not returned.
  if (m_accept_thread.exists() || m_listen_socket != INVALID_SOCKET) return 20;
  const int32_t places = max_connections - m_accept_count;
  if (places <= 0) return 20;
  if (const int32_t result = open_listener(port); result != 0) return result;
  // Set before the thread exists: otherwise join_ended_accept_thread could take a new thread for
  // an ended one and stop it. The loop's first step is to wait for the accept lock, so it does
  // nothing before this call has returned.
  m_accept_running.store(true);
  if (!m_accept_thread.create_suspended(
          "lobby accept", [this, places](const std::atomic<bool>& stop) { lobby_accept_loop(stop, places); })) {
    m_accept_running.store(false);
    close_listener();
    return 20;
  }
  m_accept_thread.resume();
  return 0;
}

// The lock is held while the count is tested and changed and while messages are posted, but not
// during the wait for a player, so that stop_listening and the slot functions can get it
// meanwhile.
void GameController::lobby_accept_loop(const std::atomic<bool>& stop, int32_t places) {
  NamedMutex& lock = accept_lock();
  lock.wait(INFINITE);
  bool ended_itself = true;
  while (m_accept_count < places) {
    // Copied under the lock, because the wait below runs without it.
    const Socket listener = m_listen_socket;
    lock.release();
    // The accept itself waits in short polls, so that stop_listening ends it.
    Socket accepted = INVALID_SOCKET;
    bool failed = false;
    while (!stop.load()) {
      const int ready = socket_wait(listener, POLLIN, 50);
      if (ready < 0) {
        failed = true;
        break;
      }
      // Nobody came within 50 ms: the loop goes round to look at the stop flag.
      if (ready == 0) continue;
      accepted = socket_accept(listener, nullptr, nullptr);
      if (accepted != INVALID_SOCKET) break;
      // WSAEWOULDBLOCK means that the connection seen by the wait was gone before the accept; that
      // is no failure, and the wait goes on.
      if (wsa_get_last_error() != WSAEWOULDBLOCK) {
        failed = true;
        break;
      }
    }
    lock.wait(INFINITE);
    // The stop is looked at before the accepted socket is handed on: a player who got in at the
    // last moment is closed here and never announced. A requested stop posts no 2026.
    if (stop.load()) {
      if (accepted != INVALID_SOCKET) socket_close(accepted);
      ended_itself = false;
      break;
    }
    if (failed) {
      AppMessage message;
      message.id = 2024;
      message.wparam = wsa_get_last_error();
      screen_services().post_app_message(AppWindow::main, std::move(message));
      break;
    }
    AppMessage message;
    message.id = 2025;
    // From here on the socket belongs to whoever handles the message; this loop keeps no copy and
    // does not close it.
    message.wparam = accepted;
    screen_services().post_app_message(AppWindow::main, std::move(message));
    ++m_accept_count;
  }
  close_listener();
  // 2026 follows a full lobby and a failed accept alike, so after a failure the window gets 2024
  // and then 2026. The listener is already closed by then.
  if (ended_itself) {
    AppMessage message;
    message.id = 2026;
    screen_services().post_app_message(AppWindow::main, std::move(message));
  }
  lock.release();
  m_accept_running.store(false);
}

// The thread is stopped before the accept lock is taken. The lobby loop needs that lock to get to
// its stop test, so holding it here would make the two wait for each other.
int32_t GameController::stop_listening() {
  if (m_accept_thread.exists() && !m_accept_thread.is_current()) {
    if (!m_accept_thread.stop())
      std::fprintf(stderr, "quorvale: the accept thread did not end; the listening socket stays open\n");
  }
  HeldLock accept(accept_lock());
  // The lobby loop closes the listener itself, while the re-join loop leaves it open for this
  // line. If the thread could not be stopped, the socket stays open because the thread may still
  // be using it.
  if (!m_accept_thread.exists()) close_listener();
  return 0;
}

void GameController::release_accept_slot() {
  HeldLock accept(accept_lock());
  --m_accept_count;
  if (m_accept_count < 0) {
    if (assert_switch_on()) show_assertion("m_accept_count >= 0", "GameController", __LINE__);
    // A slot freed twice must not let one more player in than the game has places.
    m_accept_count = 0;
  }
}

int32_t GameController::accept_count() {
  HeldLock accept(accept_lock());
  return m_accept_count;
}

// A negative count is stored as 0.
void GameController::set_accept_count(int32_t count) {
  HeldLock accept(accept_lock());
  m_accept_count = count < 0 ? 0 : count;
}

// ---- re-join listening

int32_t GameController::start_rejoin_listening() {
  m_accept_started = tick_count();
  if (!socklib_startup()) return 0;
  // Done before the lock is taken, for a lobby thread that ended by itself would otherwise still
  // exist and count as a running one below.
  join_ended_accept_thread();
  HeldLock accept(accept_lock());
  if (m_accept_thread.exists()) return 0;
  m_tcp_port = m_config.m_accept_port;
  // Unlike in the lobby, port and password come from the configuration. A missing password becomes
  // the empty one, with which handle_login asks for none.
  m_game_password = m_config.m_password.is_null() ? "" : m_config.m_password.get();
  if (const int32_t result = open_listener(m_tcp_port); result != 0) return result;
  m_accept_running.store(true);
  if (!m_accept_thread.create_suspended("re-join accept",
                                        [this](const std::atomic<bool>& stop) { rejoin_accept_loop(stop); })) {
    m_accept_running.store(false);
    close_listener();
    return 0;
  }
  m_accept_thread.resume();
  return 0;
}

// Each pass drops the silent connections, then decides under the locks whether one more may come
// in, and waits and accepts without them. The network seats are counted once, at the start.
void GameController::rejoin_accept_loop(const std::atomic<bool>& stop) {
  std::size_t network_seats = 0;
  {
    HeldLock accept(accept_lock());
    for (const auto& seat : m_config.m_players)
      if (seat && seat->m_seat_type == SEAT_REMOTE_HUMAN) ++network_seats;
  }
  bool reported = false;
  while (!stop.load()) {
    // This sets the pace when there is nothing to listen for; without it the loop would spin as
    // long as no seat is missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    expire_pending_logins();

    // Each pending connection has its own grace time, so one that stays silent
    // never holds up another's login.
    Socket listener = INVALID_SOCKET;
    {
      // The socket manager's lock comes first and the accept lock second, as in shut_down_hosting.
      // Taking them the other way round anywhere could make two threads wait for each other.
      HeldLock sockets(m_socket_manager->mutex());
      HeldLock accept(accept_lock());
      std::size_t pending = 0;
      for (const auto& [socket, connection] : m_connections)
        if (!connection->m_logged_in) ++pending;
      // A player is let in only while a seat waits for one. With 2 network seats, accepting stops
      // at 10 open sockets or at 8 connections not yet logged in. Callers beyond that wait in the
      // system's queue and are taken in a later pass.
      if (!m_rejoin_list.empty() && pending < kMaxPendingLogins &&
          m_socket_manager->socket_count() < network_seats + kMaxPendingLogins)
        listener = m_listen_socket;
    }
    if (listener == INVALID_SOCKET || socket_wait(listener, POLLIN, 10) != 1) continue;

    sockaddr_in address{};
    socklen_t length = sizeof address;
    const Socket accepted = socket_accept(listener, reinterpret_cast<sockaddr*>(&address), &length);
    if (accepted == INVALID_SOCKET) {
      // Reported once per run of the loop, since a lasting error would come back every few
      // milliseconds.
      if (wsa_get_last_error() != WSAEWOULDBLOCK && !reported) {
        std::fprintf(stderr, "quorvale: accepting a returning player failed: %s\n", socket_error_text());
        reported = true;
      }
      continue;
    }
    HeldLock sockets(m_socket_manager->mutex());
    HeldLock accept(accept_lock());
    // The slot is counted before the connection is entered, so that the release in drop_connection
    // always has one to give back.
    ++m_accept_count;
    enter_rejoin_connection(accepted, address_text(address));
  }
  m_accept_running.store(false);
}

// drop_connection may take both locks again on the same thread, so they have to allow nesting.
void GameController::enter_rejoin_connection(Socket socket, const std::string& address) {
  // Requests and answers are small and come in turns; without this every
  // answer would wait for the peer's delayed acknowledgement.
  const int one = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const uint32_t now = tick_count();
  auto connection = std::make_unique<RemoteConnection>();
  connection->m_entry = new_host_entry(socket);
  connection->m_entry->m_receive = [this](Socket s, std::unique_ptr<Fragment> f) {
    store_host_fragment(s, std::move(f));
  };
  connection->m_accepted_at = now;
  connection->m_serve_after = now;
  connection->m_address = address;
  // elapsed with 0 is false while the address's delay still runs. The connection is accepted at
  // once all the same, but is to be served only from that tick on.
  if (auto it = m_failed_logins.find(address); it != m_failed_logins.end() && !elapsed(now, it->second.until, 0))
    connection->m_serve_after = it->second.until;
  // A stale record under a reused socket number goes first.
  if (auto old = m_connections.find(socket); old != m_connections.end()) {
    std::unique_ptr<RemoteConnection> stale = std::move(old->second);
    m_connections.erase(old);
    drop_connection(std::move(stale));
  }
  SocketEntry* entry = connection->m_entry.get();
  // The record is in the table before the transport learns of the socket, so no fragment can come
  // in for a connection the table does not know. The table owns the entry; the manager gets the
  // bare pointer.
  m_connections[socket] = std::move(connection);
  m_socket_manager->add_socket(entry);
  m_socket_manager->start_receiving();
}

void GameController::expire_pending_logins() {
  HeldLock sockets(m_socket_manager->mutex());
  const uint32_t now = tick_count();
  const uint32_t grace = m_login_grace_ms.load();
  for (auto it = m_connections.begin(); it != m_connections.end();) {
    RemoteConnection& c = *it->second;
    // The grace time runs from the later of the two ticks, so a retry delay does not eat it up:
    // accepted at 10000, served from 14000 and with 5000 ms of grace, the connection expires at
    // 19000, not at 15000.
    const uint32_t start = elapsed(c.m_serve_after, c.m_accepted_at, 0) ? c.m_serve_after : c.m_accepted_at;
    if (c.m_logged_in || !elapsed(now, start, grace)) {
      ++it;
      continue;
    }
    // Taken out of the table first, as drop_connection demands; erase gives the next element, so
    // the walk goes on without a step of its own.
    std::unique_ptr<RemoteConnection> expired = std::move(it->second);
    it = m_connections.erase(it);
    drop_connection(std::move(expired));
  }
}

// What waits in the list is the seat with its name and password. Old fragments and the login flag
// are cleared, so nothing from the lost connection carries over to the next one.
void GameController::add_to_rejoin_list(std::unique_ptr<RemoteConnection> connection) {
  if (!connection) return;
  HeldLock accept(accept_lock());
  connection->m_fragments.clear();
  connection->m_logged_in = 0;
  m_rejoin_list.push_back(std::move(connection));
}

void GameController::await_network_seats() {
  for (std::size_t i = 0; i < m_config.m_players.size(); ++i) {
    const PlayerConfig* seat = m_config.m_players[i].get();
    if (!seat || seat->m_seat_type != SEAT_REMOTE_HUMAN) continue;
    const auto index = static_cast<int32_t>(i);
    // A seat without a network player object still gets its record, so its player can log in.
    if (RemotePlayer* player = remote_player(index)) {
      player->disable();
      player->set_socket(INVALID_SOCKET);
    }
    auto record = std::make_unique<RemoteConnection>();
    record->m_seat = index;
    record->m_player_name = seat->m_name.is_null() ? "" : seat->m_name.get();
    record->m_player_password = seat->m_password.is_null() ? "" : seat->m_password.get();
    add_to_rejoin_list(std::move(record));
  }
}

bool GameController::has_network_seat() const {
  for (const auto& seat : m_config.m_players)
    if (seat && seat->m_seat_type == SEAT_REMOTE_HUMAN) return true;
  return false;
}

int32_t GameController::await_returning_players() {
  if (!has_network_seat()) return 0;
  // A lobby left earlier may have pointed the transport's failures elsewhere.
  m_socket_manager->set_error_callback([this](Socket socket) { connection_error_hook(socket); });
  // The records come before the listener, because the re-join loop accepts nobody while the list
  // is empty and handle_login has nothing else to match against. When listening fails, the pump is
  // not started.
  await_network_seats();
  if (const int32_t result = start_rejoin_listening(); result != 0) return result;
  adopt_connections();
  return 0;
}

std::vector<int32_t> GameController::missing_network_seats() {
  std::vector<int32_t> seats;
  {
    HeldLock accept(accept_lock());
    // Records without a seat (-1) are passed over and a seat listed twice is reported once: 2, 0,
    // 2 gives 0, 2.
    for (const auto& record : m_rejoin_list)
      if (record && record->m_seat >= 0) seats.push_back(record->m_seat);
  }
  std::sort(seats.begin(), seats.end());
  seats.erase(std::unique(seats.begin(), seats.end()), seats.end());
  return seats;
}

// Connections that have not logged in yet are counted too.
std::size_t GameController::connection_count() {
  HeldLock sockets(m_socket_manager->mutex());
  return m_connections.size();
}

std::size_t GameController::rejoin_count() {
  HeldLock accept(accept_lock());
  return m_rejoin_list.size();
}

// ---- dropping and shutting down

void GameController::drop_connection(std::unique_ptr<RemoteConnection> connection) {
  if (!connection) return;
  if (connection->m_entry) {
    // The order matters: the status needs a socket the manager still knows, and the manager must
    // let go of the socket before it is closed and the entry deleted.
    HeldLock sockets(m_socket_manager->mutex());
    const Socket s = connection->m_entry->m_socket;
    m_socket_manager->send_status(s, encode_u32_packet(2));
    m_socket_manager->remove_socket(s);
    close_after_last_message(*connection->m_entry);
  }
  connection.reset();
  // A slot is given back even for a record without an entry, so pass in only connections that were
  // counted when they came in. The records made by await_network_seats hold no slot.
  release_accept_slot();
}

// Runs after the pump has stopped, because it takes messages from the same fragment lists as the
// pump. The receiver must still run, or no acknowledgement would arrive.
void GameController::say_goodbye() {
  std::vector<Socket> sockets;
  {
    HeldLock lock(m_socket_manager->mutex());
    for (const auto& [socket, connection] : m_connections) {
      if (!connection->m_entry) continue;
      m_socket_manager->send_status(socket, encode_u32_packet(1));
      sockets.push_back(socket);
    }
  }
  // The status may wait behind fragments held for the flow limit: the peers'
  // acknowledgements let them go, for a short while.
  const uint32_t start = tick_count();
  while (m_socket_manager->is_receiving() && !elapsed(tick_count(), start, 1000)) {
    bool waiting = false;
    {
      HeldLock lock(m_socket_manager->mutex());
      for (Socket socket : sockets) {
        for (;;) {
          // Looked up each time: a failed connection leaves the table.
          auto it = m_connections.find(socket);
          if (it == m_connections.end() || !it->second->m_entry) break;
          SocketEntry& entry = *it->second->m_entry;
          std::unique_ptr<Fragment> message =
              next_received_packet(*m_socket_manager, entry, it->second->m_fragments, nullptr, socket);
          if (!message) {
            // Something is still to go out: whole fragments held back, or the rest of one that was
            // sent in part.
            waiting = waiting || !entry.m_held.empty() || entry.m_unsent_done < entry.m_unsent.size();
            break;
          }
          // Only acknowledgements and resend requests are acted on, as they move the output along.
          // Other messages are taken out and dropped, for the game is over.
          if (message->type() == NET_ACK) m_socket_manager->handle_ack(socket, *message);
          if (message->type() == NET_RESEND_REQUEST) m_socket_manager->handle_resend_request(socket, *message);
        }
      }
    }
    if (!waiting) break;
    // The sleep is outside the lock, so that new fragments can be stored in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The order is the rule here: first the threads that could bring in or serve players end, then the
// peers are told, then receiving stops, and only then are the tables emptied. A thread is never
// asked to wait for its own end, hence the is_current tests.
void GameController::shut_down_hosting() {
  stop_advertising();
  if (m_pump_thread.exists() && !m_pump_thread.is_current() && !m_pump_thread.stop())
    std::fprintf(stderr, "quorvale: the network pump did not end in time\n");
  stop_listening();
  // Login completions wait for the game; they end before the players go.
  for (const auto& object : m_players)
    if (auto* player = dynamic_cast<RemotePlayer*>(object.get()); player && player->m_login_thread)
      if (!player->m_login_thread->is_current()) player->m_login_thread->stop();
  say_goodbye();
  m_socket_manager->stop_receiving();

  HeldLock sockets(m_socket_manager->mutex());
  {
    HeldLock accept(accept_lock());
    // All slots are freed at once. That is why the connections below are closed directly and not
    // through drop_connection, which would release each slot a second time.
    m_accept_count = 0;
    // A new game starts with its own seats waiting.
    m_rejoin_list.clear();
  }
  std::map<Socket, std::unique_ptr<RemoteConnection>> connections = std::move(m_connections);
  // A moved-from map may hold anything, so it is emptied explicitly.
  m_connections.clear();
  for (auto& [socket, connection] : connections) {
    if (!connection->m_entry) continue;
    m_socket_manager->remove_socket(socket);
    close_after_last_message(*connection->m_entry);
  }
  connections.clear();
  m_deferred_failures.clear();
  m_failed_logins.clear();
  m_socket_manager->remove_all_sockets();
}

// ---- login

void GameController::note_failed_login(const std::string& address) {
  // Counted first, so that the delay computed below already includes this failure. The entry lasts
  // until a login from the address succeeds or hosting shuts down.
  FailedLogins& failed = m_failed_logins[address];
  ++failed.count;
  failed.until = tick_count() + login_retry_delay(address);
}

uint32_t GameController::login_retry_delay(const std::string& address) {
  HeldLock sockets(m_socket_manager->mutex());
  auto it = m_failed_logins.find(address);
  if (it == m_failed_logins.end() || it->second.count == 0) return 0;
  uint64_t delay = m_retry_base_ms.load();
  // With the defaults the first failure gives 500 ms, the second 1000, the third 2000, and from
  // the sixth on it stays at 16000. The loop ends at the cap, so even a huge count can neither
  // overflow the 64-bit value nor take long.
  for (uint32_t i = 1; i < it->second.count && delay < m_retry_cap_ms.load(); ++i) delay *= 2;
  return static_cast<uint32_t>(std::min<uint64_t>(delay, m_retry_cap_ms.load()));
}

// Matches the login against the waiting seats. Success only ties the connection to its seat; the
// player object is enabled later, by complete_login. After a false result the connection is
// deleted and the caller must not touch it again.
bool GameController::handle_login(RemoteConnection& connection, const Fragment& message) {
  const Socket socket = connection.m_entry->m_socket;
  if (m_connections.find(socket) == m_connections.end()) return true;
  if (connection.m_logged_in) {
    // One connection plays one seat: a second login keeps the first.
    std::fprintf(stderr, "quorvale: player %d logged in again; refused\n", static_cast<int>(connection.m_seat + 1));
    return true;
  }

  LoginRequest login;
  // The total length is checked before decoding and the text lengths before any comparison. A
  // missing seat name counts as unreadable, a missing game password does not.
  const bool decoded = message.length() <= kMaxLoginBytes &&
                       decode_login_packet(message.data(), message.length(), login) && !login.m_seat_name.is_null() &&
                       std::strlen(login.m_seat_name.get()) <= kMaxLoginName &&
                       (login.m_game_password.is_null() || std::strlen(login.m_game_password.get()) <= kMaxLoginName);
  bool version_ok = false;
  bool accepted = false;
  if (decoded) {
    version_ok = login.m_network_version == get_int_property(PROP_334);
    const bool game_password_ok =
        m_game_password.empty() || (!login.m_game_password.is_null() && m_game_password == login.m_game_password.get());
    if (version_ok && game_password_ok) {
      const char* name = login.m_seat_name.get();
      // The password was scrambled with the seat name, so the name as sent is needed to get it
      // back.
      const OwnedString password =
          unscramble_password(name, login.m_scrambled_password.data(), login.m_scrambled_password.size());
      HeldLock accept(accept_lock());
      for (auto it = m_rejoin_list.begin(); it != m_rejoin_list.end(); ++it) {
        RemoteConnection& record = **it;
        // Name and password must both match, and the seat comes from the record, not from the
        // peer. A password that could not be unscrambled matches nothing, not even a seat with an
        // empty password.
        if (password.is_null() || record.m_player_name != name || record.m_player_password != password.get()) continue;
        connection.m_logged_in = 1;
        connection.m_seat = record.m_seat;
        connection.m_player_name = record.m_player_name;
        connection.m_player_password = record.m_player_password;
        // The erase destroys the record, so its fields are copied before and the loop is left
        // right after.
        m_rejoin_list.erase(it);
        accepted = true;
        break;
      }
    }
  }
  if (accepted) {
    m_failed_logins.erase(connection.m_address);
    m_socket_manager->send_status(socket, encode_u32_packet(7));
    return true;
  }

  // Tested in this order because an unreadable login also leaves version_ok false and would
  // otherwise be reported as a wrong version.
  const char* reason = !decoded ? "unreadable login" : !version_ok ? "network version" : "password or seat";
  std::fprintf(stderr, "quorvale: a player failed to log in: %s\n", reason);
  // Noted before the drop, since the address is deleted with the connection.
  note_failed_login(connection.m_address);
  std::unique_ptr<RemoteConnection> taken = std::move(m_connections[socket]);
  m_connections.erase(socket);
  drop_connection(std::move(taken));
  post_game_text(!decoded ? kInvalidMessage : !version_ok ? kWrongVersion : kInvalidPassword);
  return false;
}

// ---- database and file requests

void GameController::handle_database_request(RemoteConnection& connection) {
  RemotePlayer* player = remote_player(connection.m_seat);
  // The records go where the seat's status 4 pointed them.
  if (!player || player->socket() != connection.m_entry->m_socket) return;
  // One packet goes out per request, so the client sets the pace. A true result is answered with
  // NET_DATABASES_SENT and a single zero byte; the temporary vector lives until the call has
  // returned.
  if (player->send_next_database_packet())
    m_socket_manager->send_message(connection.m_entry->m_socket, NET_DATABASES_SENT, std::vector<uint8_t>{0}.data(), 1);
}

void GameController::handle_file_request(RemoteConnection& connection, const Fragment& message) {
  const char request = message.type();
  const char answer = request == NET_SOUND_REQUEST          ? NET_SOUND_FILE
                      : request == NET_UNIT_PICTURE_REQUEST ? NET_UNIT_PICTURE_FILE
                                                            : NET_TERRAIN_PICTURE_FILE;
  // Sounds come from the unit database's folder, like the unit pictures.
  const char* folder =
      request == NET_TERRAIN_PICTURE_REQUEST ? m_config.m_terr_db.directory : m_config.m_unit_db.directory;
  OwnedString name;
  const LobbyDecode decoded = message.length() > kMaxFileRequestBytes
                                  ? LobbyDecode::malformed
                                  : decode_file_request(message.data(), message.length(), name);
  // A malformed request gets no answer. Every other one gets exactly one, the file or the
  // missing-file reply.
  if (decoded == LobbyDecode::malformed) {
    std::fprintf(stderr, "quorvale: player %d sent an unreadable file request; ignored\n",
                 static_cast<int>(connection.m_seat + 1));
    return;
  }
  // Only plain names of files directly inside the folder are served; any
  // other name is answered as a missing file, without looking at the disk.
  if (decoded == LobbyDecode::bad_name)
    std::fprintf(stderr, "quorvale: player %d asked for a file by a name that is not plain; refused\n",
                 static_cast<int>(connection.m_seat + 1));
  const std::vector<uint8_t> body = decoded == LobbyDecode::ok && servable_file(folder, name.get())
                                        ? encode_file_transfer(folder, name.get())
                                        : encode_missing_file(name.get() ? name.get() : "");
  m_socket_manager->send_message(connection.m_entry->m_socket, answer, body.data(), body.size());
}

// ---- login completion

void GameController::handle_client_ready(RemoteConnection& connection) {
  // The seat number is copied because the completion may run later on another thread, when this
  // connection may be gone.
  const int32_t seat = connection.m_seat;
  RemotePlayer* player = remote_player(seat);
  if (!player || !m_player_manager) return;
  NamedMutex& game = m_player_manager->game_mutex();
  // Normally the login is completed right here. When a long command holds the game mutex for more
  // than 100 ms, a thread of its own does the waiting, so that the pump can go on serving the
  // other players.
  if (game.wait(100) == WAIT_OBJECT_0) {
    complete_login(seat);
    game.release();
    return;
  }
  // A completion still waiting from an earlier login of this seat ends first, so that at most one
  // runs per seat.
  if (player->m_login_thread) player->m_login_thread->stop();
  auto thread = std::make_unique<WorkerThread>();
  const bool made = thread->create_suspended("login completion", [this, seat](const std::atomic<bool>& stop) {
    PlayerManager* manager = m_player_manager.get();
    if (!manager) return;
    while (!stop.load()) {
      // Waits in slices of 50 ms, so that a stop is noticed even while the game stays busy.
      if (manager->game_mutex().wait(50) != WAIT_OBJECT_0) continue;
      complete_login(seat);
      manager->game_mutex().release();
      break;
    }
  });
  if (!made) return;
  WorkerThread* raw = thread.get();
  // The player object owns the thread before it starts running, so shut_down_hosting can find and
  // stop it. The bare pointer is kept only for the resume.
  player->set_login_thread(std::move(thread));
  raw->resume();
}

// Call with the game mutex held. The player is enabled, then gets the whole view of the game, and
// only then continues a turn that is his, so he never acts on an old view.
void GameController::complete_login(int32_t seat) {
  RemotePlayer* player = remote_player(seat);
  if (!player || !m_engine) return;
  player->enable();
  if (std::unique_ptr<GameSnapshot> snapshot = m_engine->build_game_snapshot(seat))
    player->on_game_event(std::move(snapshot));
  if (seat == m_engine->m_cur_player) player->continue_turn();
  post_seat_notice(1, seat);

  std::vector<int32_t> missing;
  for (std::size_t i = 0; i < m_config.m_players.size(); ++i) {
    const auto other = static_cast<int32_t>(i);
    const PlayerConfig* config = m_config.m_players[i].get();
    if (other == seat || !config || config->m_seat_type != SEAT_REMOTE_HUMAN) continue;
    RemotePlayer* other_player = remote_player(other);
    if (!other_player) continue;
    // The other seat's own mutex guards its enabled flag; it is released only if the wait really
    // got it.
    const bool held = other_player->m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
    const bool disabled = !other_player->enabled();
    if (held) other_player->m_mutex.release();
    if (disabled) missing.push_back(other);
  }
  // The seat cannot be negative here, since remote_player returned an object for it; only the
  // upper bound needs a test.
  const PlayerConfig* config = static_cast<std::size_t>(seat) < m_config.m_players.size()
                                   ? m_config.m_players[static_cast<std::size_t>(seat)].get()
                                   : nullptr;
  const std::string name = config && !config->m_name.is_null() ? config->m_name.get() : "";
  post_game_text((name + " has logged in.").c_str());
  screen_services().play_sound(23);
  // The seats still missing are announced last, after the text that names the player who came
  // back.
  for (int32_t other : missing) post_seat_notice(2, other);
}

// ---- shared helpers

RemotePlayer* GameController::remote_player(int32_t seat) {
  if (seat < 0) return nullptr;
  // While a player manager exists its object for the seat counts; the controller's own list is
  // used only without one.
  PlayerInterface* object = m_player_manager ? m_player_manager->player(seat)
                            : static_cast<std::size_t>(seat) < m_players.size()
                                ? m_players[static_cast<std::size_t>(seat)].get()
                                : nullptr;
  // A seat now held by another kind of player gives null, so callers must expect null even for a
  // valid seat number.
  return object && object->m_kind == SEAT_REMOTE_HUMAN ? dynamic_cast<RemotePlayer*>(object) : nullptr;
}

void GameController::post_game_text(const char* text) {
  // Without a player manager the text is dropped.
  if (m_player_manager) m_player_manager->post_message(text);
}

void GameController::note_dropped_player(int32_t seat, int error) {
  const PlayerConfig* config = seat >= 0 && static_cast<std::size_t>(seat) < m_config.m_players.size()
                                   ? m_config.m_players[static_cast<std::size_t>(seat)].get()
                                   : nullptr;
  // Only a negative seat is called "Unknown"; a seat without a configured name gives an empty
  // name.
  const std::string name = seat < 0 ? "Unknown" : config && !config->m_name.is_null() ? config->m_name.get() : "";
  post_seat_notice(3, seat);
  post_game_text((name + " has dropped.(" + std::to_string(error) + ")").c_str());
}

void GameController::post_seat_notice(int32_t state, int32_t seat) {
  char text[64];
  // State 1 stands for a seat that logged in, 2 for one still missing and 3 for one that dropped:
  // seat 2 dropping gives "_DDI![3][2]". Two numbers of full length still fit into the 64 bytes.
  std::snprintf(text, sizeof text, "%s[%d][%d]", "_DDI!", static_cast<int>(state), static_cast<int>(seat));
  post_game_text(text);
}
