// The network pump of a hosted game: one thread takes every remote client's
// complete messages out of its fragment store and acts on them by type letter.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "Source/command.h"
#include "control/game_controller.h"
#include "engine/screen_services.h"
#include "packets/command_packets.h"
#include "packets/pregame_packets.h"
#include "settings/util.h"

namespace {

using HeldLock = NamedMutexLock;

constexpr const char* kInvalidMessage = "CONTROL: A Player Failed To Login (Invalid Message)";
// Bounds the fresh starts within one pass of pump_loop. The 101st one ends the pass, so that
// connections that keep changing cannot hold the game and socket locks for ever.
constexpr int kMaxRestarts = 100;

// True on the pump thread: a failure reported there waits until the message
// that caused it has been handled.
thread_local bool t_on_pump = false;

// The letters a peer may send before its login has succeeded. handle_next_message drops the
// connection on any other letter.
bool allowed_before_login(char type) {
  return type == NET_KEEP_ALIVE || type == NET_STATUS || type == NET_ACK || type == NET_LOGIN ||
         type == NET_RESEND_REQUEST;
}

}  // namespace

// The receiver that adopt_connections hooks into each socket entry. The socket is looked up again
// under the lock because its connection may be gone by now; the fragment is then destroyed on
// return.
void GameController::store_host_fragment(Socket socket, std::unique_ptr<Fragment> fragment) {
  HeldLock sockets(m_socket_manager->mutex());
  auto it = m_connections.find(socket);
  if (it == m_connections.end() || !fragment) return;
  store_fragment(it->second->m_fragments, std::move(fragment));
}

// Takes ownership of the entry in every case: when the result is false, the entry is destroyed
// with the parameter. The socket and the seat must both be free, since a seat has at most one
// connection.
bool GameController::take_over_connection(std::unique_ptr<SocketEntry> entry, int32_t seat, const char* name,
                                          const char* password) {
  if (!entry || entry->m_socket == INVALID_SOCKET || seat < 0 ||
      static_cast<std::size_t>(seat) >= m_config.m_players.size() ||
      !m_config.m_players[static_cast<std::size_t>(seat)] ||
      m_config.m_players[static_cast<std::size_t>(seat)]->m_seat_type != SEAT_REMOTE_HUMAN)
    return false;
  // The sockets mutex is taken before the accept lock; code that needs both has to keep this
  // order, or two threads can block each other.
  HeldLock sockets(m_socket_manager->mutex());
  HeldLock accept(accept_lock());
  const Socket socket = entry->m_socket;
  if (m_connections.count(socket)) return false;
  for (const auto& [s, connection] : m_connections)
    if (connection->m_seat == seat) return false;
  // The seat is taken again, so nobody may rejoin it. erase returns the next element, which is why
  // the iterator advances in only one of the two branches.
  for (auto it = m_rejoin_list.begin(); it != m_rejoin_list.end();)
    it = (*it)->m_seat == seat ? m_rejoin_list.erase(it) : it + 1;
  auto connection = std::make_unique<RemoteConnection>();
  connection->m_entry = std::move(entry);
  connection->m_logged_in = 1;
  connection->m_seat = seat;
  connection->m_player_name = name ? name : "";
  connection->m_player_password = password ? password : "";
  connection->m_accepted_at = connection->m_serve_after = tick_count();
  m_connections[socket] = std::move(connection);
  return true;
}

// Rebuilds the socket manager's list from m_connections, points each receiver at this controller
// and enables the matching player. The pump starts last, once the sockets mutex is free.
void GameController::adopt_connections() {
  {
    HeldLock sockets(m_socket_manager->mutex());
    m_socket_manager->remove_all_sockets();
    for (auto& [socket, connection] : m_connections) {
      if (!connection->m_entry) continue;
      // The hook is set before add_socket, so a fragment that arrives at once already has
      // somewhere to go. It captures this, so the controller must outlive the entry's use.
      connection->m_entry->m_receive = [this](Socket s, std::unique_ptr<Fragment> f) {
        store_host_fragment(s, std::move(f));
      };
      m_socket_manager->add_socket(connection->m_entry.get());
      if (RemotePlayer* player = remote_player(connection->m_seat)) {
        player->set_socket(socket);
        player->enable();
      }
    }
    if (!m_connections.empty()) m_socket_manager->start_receiving();
  }
  start_pump();
}

// One pump at a time: while the thread exists a second call changes nothing and at most shows an
// assertion.
void GameController::start_pump() {
  if (m_pump_thread.exists()) {
    if (assert_switch_on()) show_assertion("0", "GameController", __LINE__);
    return;
  }
  if (!m_pump_thread.create_suspended("network pump", [this](const std::atomic<bool>& stop) { pump_loop(stop); }))
    return;
  m_pump_thread.resume();
}

bool GameController::pump_running() { return m_pump_thread.exists(); }

// Each pass takes the game mutex, then the sockets mutex, handles at most one message per
// connection before moving to the next socket, frees both and runs the commands collected on the
// way.
void GameController::pump_loop(const std::atomic<bool>& stop) {
  t_on_pump = true;
  while (!stop.load()) {
    // The sleep stands first so that the continue paths below cannot turn into a busy loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PlayerManager* manager = m_player_manager.get();
    if (!manager) continue;
    NamedMutex& game = manager->game_mutex();
    // A bounded wait, so that a stop request is seen while the game is busy.
    if (game.wait(100) != WAIT_OBJECT_0) continue;
    {
      HeldLock sockets(m_socket_manager->mutex());
      std::size_t noted = m_connections.size();
      int restarts = 0;
      auto it = m_connections.begin();
      while (it != m_connections.end()) {
        if (!it->second->m_entry) {
          ++it;
          continue;
        }
        // Copied before the call, because handling the message may erase this map entry and leave
        // the iterator and the connection reference invalid.
        const Socket socket = it->first;
        bool go_on = handle_next_message(*it->second);
        // Failures reported while the message was handled.
        std::vector<std::pair<Socket, int>> failed = std::move(m_deferred_failures);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        m_deferred_failures.clear();
        // fail_connection stands on the left of && so that it runs for each failure, even when
        // go_on is already false.
        for (const auto& [s, error] : failed) go_on = !fail_connection(s, error) && go_on;
        // The map has changed, so the walk begins again. With sockets 4, 7 and 9, losing 7 takes
        // the size from 3 to 2 and socket 4 is looked at again in the same pass.
        if (!go_on || m_connections.size() != noted) {
          if (++restarts > kMaxRestarts) break;
          noted = m_connections.size();
          it = m_connections.begin();
          continue;
        }
        // Finds the next socket by key and not through the old iterator: with 4, 7 and 9, the walk
        // goes from 7 to 9.
        it = m_connections.upper_bound(socket);
      }
    }
    game.release();
    // Commands run with neither lock held: the player manager may wait for the
    // user-interface thread's pause, which takes the game mutex after its own lock.
    std::vector<std::pair<SendCommandFunc, std::unique_ptr<Command>>> commands = std::move(m_pump_commands);
    m_pump_commands.clear();
    // t_on_pump is still set here, so a socket failure reported on this thread by a command is put
    // off until the next pass. The commands themselves are destroyed when this pass ends.
    for (auto& [send, command] : commands) send(command.get());
  }
}

// The caller holds the game and sockets mutexes. False means the connection must not be touched
// again and the walk has to restart. The login delay is tested as a signed difference so that it
// survives the wrap of the tick count: due at 0x10 and now at 0xFFFFFFF0 gives -32, so the peer
// still waits.
bool GameController::handle_next_message(RemoteConnection& connection) {
  if (connection.m_fragments.empty()) return true;
  // A peer whose logins keep failing waits before it is served again.
  if (!connection.m_logged_in && static_cast<int32_t>(tick_count() - connection.m_serve_after) < 0) return true;
  SocketEntry& entry = *connection.m_entry;
  const Socket socket = entry.m_socket;
  uint32_t missing = 0;
  std::unique_ptr<Fragment> message =
      next_received_packet(*m_socket_manager, entry, connection.m_fragments, &missing, socket);
  // No complete message yet; the connection is tried again on the next pass.
  if (!message) return true;

  AppMessage activity;
  activity.id = 1704;
  screen_services().post_app_message(AppWindow::main, std::move(activity));

  const char type = message->type();
  if (!connection.m_logged_in && !allowed_before_login(type)) {
    std::fprintf(stderr, "quorvale: a connection sent '%c' before logging in; dropped\n",
                 type >= 32 && type < 127 ? type : '?');
    // Moved out before the erase, so the connection object outlives its map slot until
    // drop_connection has it. The entry and connection references must not be used after that.
    std::unique_ptr<RemoteConnection> taken = std::move(m_connections[socket]);
    m_connections.erase(socket);
    drop_connection(std::move(taken));
    post_game_text(kInvalidMessage);
    return false;
  }

  switch (type) {
    case NET_KEEP_ALIVE: m_socket_manager->handle_keep_alive(socket, *message); return true;
    case NET_ACK: m_socket_manager->handle_ack(socket, *message); return true;
    case NET_RESEND_REQUEST: m_socket_manager->handle_resend_request(socket, *message); return true;
    case NET_STATUS: return handle_status(connection, *message);
    case NET_LOGIN: return handle_login(connection, *message);
    case NET_UNIT_TYPE_STORED:
    case NET_TERRAIN_CATEGORY_STORED:
    case NET_ICON_SET_STORED:
    case NET_UNIT_DB_HEADER_STORED:
    case NET_TERRAIN_DB_HEADER_STORED: handle_database_request(connection); return true;
    case NET_CLIENT_READY: handle_client_ready(connection); return true;
    case NET_COMMAND: handle_command(connection, *message); return true;
    case NET_SOUND_REQUEST:
    case NET_UNIT_PICTURE_REQUEST:
    case NET_TERRAIN_PICTURE_REQUEST: handle_file_request(connection, *message); return true;
    default:
      // Everything else (texts, transfers, the host's own letters) means nothing
      // coming from a client.
      return true;
  }
}

// Status 4 starts the database transfer from the beginning, status 1 ends the connection, and
// other values or an unreadable packet are ignored.
bool GameController::handle_status(RemoteConnection& connection, const Fragment& message) {
  int32_t status = 0;
  if (!decode_u32_packet(message.data(), message.length(), status)) return true;
  if (status == 4) {
    if (RemotePlayer* player = remote_player(connection.m_seat)) {
      // The socket must be set first, because the database packets go out on the player's own
      // socket. After the reset, the next call sends the first packet.
      player->set_socket(connection.m_entry->m_socket);
      player->reset_database_sync();
      player->send_next_database_packet();
    }
    return true;
  }
  if (status != 1) return true;

  screen_services().play_sound(27);
  int32_t seat = -1;
  std::string name;
  // Either destroys the connection or moves it to the rejoin list, so seat and name come back as
  // copies and the connection reference is not used afterwards.
  if (!detach_connection(connection.m_entry->m_socket, seat, name)) return false;
  release_accept_slot();
  if (seat >= 0) {
    post_seat_notice(2, seat);
    post_game_text((name + " has disconnected.").c_str());
  }
  return false;
}

// Checks a client's command and queues it; pump_loop runs it after both locks are free. A refused
// command is answered with result 20, but a connection without a player gets no answer.
void GameController::handle_command(RemoteConnection& connection, const Fragment& message) {
  RemotePlayer* player = remote_player(connection.m_seat);
  if (!player) return;
  std::unique_ptr<Command> command = decode_command_packet(message.data(), message.length());
  // The acting seat is the connection's, whatever the packet says.
  if (!command || command->m_player != connection.m_seat) {
    std::fprintf(stderr, "quorvale: player %d sent a command %s; refused\n", static_cast<int>(connection.m_seat + 1),
                 command ? "for another seat" : "that cannot be read");
    player->command_result(20);
    return;
  }
  const SendCommandFunc send = player->send_command();
  if (!send) {
    player->command_result(20);
    return;
  }
  m_pump_commands.emplace_back(send, std::move(command));
}

// Removes the connection under the sockets mutex, which the pump thread may already hold because
// the lock is recursive. False means it was gone already. The accept slot is left to the caller,
// which must call release_accept_slot after a true result.
bool GameController::detach_connection(Socket socket, int32_t& seat, std::string& name) {
  HeldLock sockets(m_socket_manager->mutex());
  auto it = m_connections.find(socket);
  if (it == m_connections.end()) return false;
  std::unique_ptr<RemoteConnection> connection = std::move(it->second);
  m_connections.erase(it);
  // The manager was given a raw pointer to the entry, so it has to forget the socket before the
  // entry is closed and destroyed.
  m_socket_manager->remove_socket(socket);
  if (connection->m_entry) close_socket_entry(*connection->m_entry);
  connection->m_entry.reset();
  connection->m_logged_in = 0;
  seat = connection->m_seat;
  name = connection->m_player_name;
  // A seated connection moves to the rejoin list with its name and password; one without a seat is
  // destroyed on return.
  if (seat >= 0) {
    if (RemotePlayer* player = remote_player(seat)) {
      player->disable();
      // The socket number may soon belong to another peer.
      player->set_socket(INVALID_SOCKET);
    }
    add_to_rejoin_list(std::move(connection));
  }
  return true;
}

// True when there was a connection to remove, which makes the pump restart its walk. A second
// failure for the same socket finds nothing and posts no message. The seat in the message is -1
// when none was assigned.
bool GameController::fail_connection(Socket socket, int error) {
  int32_t seat = -1;
  std::string name;
  if (!detach_connection(socket, seat, name)) return false;
  release_accept_slot();
  AppMessage lost;
  lost.id = 1535;
  lost.wparam = error;
  lost.lparam = seat;
  screen_services().post_app_message(AppWindow::main, std::move(lost));
  return true;
}

void GameController::connection_error_hook(Socket socket) {
  // Read before the lock is taken, since the calls made in waiting could overwrite the thread's
  // last error.
  const int error = wsa_get_last_error();
  HeldLock sockets(m_socket_manager->mutex());
  // On the pump thread, handle_next_message may still be using this connection, so removing it
  // here would leave that code with a dangling reference. Other threads remove it at once.
  if (t_on_pump) {
    m_deferred_failures.emplace_back(socket, error);
    return;
  }
  fail_connection(socket, error);
}
