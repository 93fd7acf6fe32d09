/*
 * Carries the game between the host and the play client over one server connection. The socket
 * callback stores fragments in the connection record, the receive thread takes whole packets out
 * and dispatch turns the game messages into posts for the client window. A command runs the other
 * way: send_command sends it, then pumps window messages until command_answered clears m_busy. The
 * socket manager's mutex guards the record, while the flags are atomics shared by the threads. The
 * calls run in order: construction, start, send_client_ready, and only then commands.
 */
#include "control/remote_conduit.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Source/command.h"
#include "Source/game_event.h"
#include "packets/command_packets.h"
#include "packets/event_packets.h"
#include "packets/pregame_packets.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"

namespace {

// Not an owner: the constructor stores the object here, and the plain functions at the end of the
// file reach the conduit through it.
std::atomic<RemoteInterfaceConduit*> g_running_conduit{nullptr};

// The disconnect sound.
constexpr int32_t kHostLeftSound = 27;

// Does not stop the caller, and shows nothing while the switch is off, so each caller still
// handles the failure itself afterwards.
void raise_assertion(const char* expression, int line) {
  if (assert_switch_on()) show_assertion(expression, "RemoteInterfaceConduit", line);
}

// A request event of the expected type, or null: the client's handlers of the
// request messages take the event for what the message says it is.
std::unique_ptr<GameEvent> simple_event_of_type(const Fragment& message, int32_t type) {
  std::size_t consumed = 0;
  auto event = decode_simple_event(message.data(), message.length(), consumed);
  // The event must use up the whole message: one with bytes left over is refused just like one of
  // the wrong type.
  if (!event || consumed != message.length() || event->m_event_type != type) return nullptr;
  return event;
}

}  // namespace

RemoteInterfaceConduit* running_conduit() { return g_running_conduit.load(); }

RemoteInterfaceConduit::RemoteInterfaceConduit(std::unique_ptr<RemoteConnection> connection,
                                               std::unique_ptr<UnitDB> units, std::unique_ptr<TerrDB> terrain)
    : m_connection(std::move(connection)), m_unit_db(std::move(units)), m_terrain_db(std::move(terrain)) {
  g_running_conduit.store(this);
  if (m_connection && m_connection->m_entry)
    m_connection->m_entry->m_receive = [this](Socket socket, std::unique_ptr<Fragment> fragment) {
      store_received_fragment(socket, std::move(fragment));
    };
  // Both callbacks capture this, so the destructor has to end receiving before the members go.
  m_sockets.set_error_callback([this](Socket socket) { connection_failed(socket); });
}

RemoteInterfaceConduit::~RemoteInterfaceConduit() {
  // The thread reads the connection record, so it ends before the record goes.
  m_receive_thread.stop_and_join();
  m_sockets.stop_receiving();
  m_sockets.remove_all_sockets();
  {
    // Freed under the mutex that store_received_fragment takes, so a late fragment finds
    // m_connection null and is dropped.
    NamedMutexLock lock(m_sockets.mutex());
    if (m_connection) {
      m_connection->m_fragments.clear();
      if (m_connection->m_entry) close_socket_entry(*m_connection->m_entry);
      m_connection->m_entry.reset();
      m_connection.reset();
    }
  }
  // Cleared only if the pointer still names this object; a conduit built in the meantime stays the
  // running one. A failed exchange overwrites its first argument, hence the local copy.
  RemoteInterfaceConduit* self = this;
  g_running_conduit.compare_exchange_strong(self, nullptr);
}

void RemoteInterfaceConduit::store_received_fragment(Socket socket, std::unique_ptr<Fragment> fragment) {
  NamedMutexLock lock(m_sockets.mutex());
  // A dropped fragment is freed on return, since its unique_ptr was not moved on.
  if (!fragment || !m_connection || !m_connection->m_entry || socket != m_connection->m_entry->m_socket) return;
  store_fragment(m_connection->m_fragments, std::move(fragment));
}

void RemoteInterfaceConduit::post_client(int32_t id, int64_t wparam, std::unique_ptr<GameEvent> event) {
  AppMessage message;
  message.id = id;
  message.wparam = wparam;
  message.event = std::move(event);
  screen_services().post_app_message(AppWindow::client, std::move(message));
}

void RemoteInterfaceConduit::mark_lost() {
  // Lost first, so that a command that sets busy after this sees it.
  m_lost.store(true);
  // The result goes in before the busy flag drops, because a waiting send_command reads it as soon
  // as it sees m_busy at 0.
  m_result.store(20);
  m_busy.store(0);
}

void RemoteInterfaceConduit::connection_failed(Socket) {
  // Read first, before another call can replace the thread's last error.
  const int code = wsa_get_last_error();
  mark_lost();
  post_client(CONDUIT_MSG_CONNECTION_LOST, code);
}

void RemoteInterfaceConduit::start(Socket server_socket) {
  m_busy.store(0);
  // Commands and the leave status go to this socket, while incoming fragments are checked against
  // the entry's own socket.
  m_server_socket = server_socket;
  m_sockets.start_receiving();
  // A second start keeps the thread that exists. A new one is resumed only if its creation
  // succeeded.
  if (!m_receive_thread.exists() &&
      m_receive_thread.create_suspended("conduit receive",
                                        [this](const std::atomic<bool>& stop) { receive_loop(stop); }))
    m_receive_thread.resume();
  AppMessage message;
  message.id = CONDUIT_MSG_WAITING_FOR_DATA;
  message.wparam = server_socket;
  screen_services().post_app_message(AppWindow::main, std::move(message));
}

void RemoteInterfaceConduit::send_client_ready() {
  NamedMutexLock lock(m_sockets.mutex());
  if (!m_connection || !m_connection->m_entry) {
    raise_assertion("0", __LINE__);
    return;
  }
  // Set before the host hears of it, so a command issued as soon as the game begins is not
  // refused.
  m_enabled.store(1);
  // The manager gets a plain pointer and m_connection keeps the entry, which is why the destructor
  // removes the sockets before it frees the record.
  m_sockets.add_socket(m_connection->m_entry.get());
  const uint8_t zero = 0;
  m_sockets.send_message(m_connection->m_entry->m_socket, NET_CLIENT_READY, &zero, 1);
}

int32_t RemoteInterfaceConduit::send_command(Command* command) {
  // The pump below runs window handlers, and one of them may try to send another command; that one
  // gets 20 here and the first goes on waiting.
  if (m_busy.load()) return 20;
  // Nothing sent before the client is ready or after the host is gone would
  // ever be answered.
  if (!m_enabled.load() || m_lost.load()) return 20;
  m_busy.store(1);
  // Checked again because mark_lost may have run between the first check and the store: its 0 in
  // m_busy would then be overwritten by 1, and with the host gone no answer would clear it.
  if (m_lost.load()) {
    m_busy.store(0);
    return 20;
  }
  screen_services().set_screen_waiting(true);
  // Preset to a refusal, so a pump that ends before any answer still returns 20.
  m_result.store(20);

  const std::vector<uint8_t> body = command ? encode_command_packet(*command) : std::vector<uint8_t>{};
  bool sent = false;
  if (body.empty()) {
    raise_assertion("Y", __LINE__);
  } else {
    // Held for the send only: the receive thread needs this mutex to take the answer out.
    NamedMutexLock lock(m_sockets.mutex());
    sent = m_sockets.send_message(m_server_socket, NET_COMMAND, body.data(), body.size());
  }
  if (!sent) {
    m_busy.store(0);
    screen_services().set_screen_waiting(false);
    return 20;
  }

  // The answer arrives through this same pump. If the host answers 0, dispatch posts
  // CONDUIT_MSG_COMMAND_ANSWER with wparam 0, the client's handler calls command_answered(0),
  // m_busy drops and 0 is returned.
  while (m_busy.load() && screen_services().pump_message()) {
  }
  screen_services().set_screen_waiting(false);
  return m_result.load();
}

void RemoteInterfaceConduit::command_answered(int32_t result) {
  m_result.store(result);
  m_busy.store(0);
}

void RemoteInterfaceConduit::leave_remote_game() {
  if (!m_enabled.load()) {
    raise_assertion("0", __LINE__);
    return;
  }
  if (m_lost.load()) return;  // the host is gone already
  {
    NamedMutexLock lock(m_sockets.mutex());
    // Sent while the socket is still registered; the result is not looked at, as the client leaves
    // either way.
    m_sockets.send_status(m_server_socket, encode_u32_packet(CONDUIT_STATUS_LEAVE));
  }
  m_sockets.stop_receiving();
  {
    NamedMutexLock lock(m_sockets.mutex());
    m_sockets.remove_all_sockets();
  }
  // Releases a waiting command with 20. Unlike the two ways of losing the host, leaving posts
  // nothing to the client.
  mark_lost();
}

void RemoteInterfaceConduit::receive_loop(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A bounded wait, so that a stop is seen while another thread holds the lock.
    if (m_sockets.mutex().wait(10) != WAIT_OBJECT_0) continue;
    std::unique_ptr<Fragment> message;
    Socket socket = INVALID_SOCKET;
    if (m_connection && m_connection->m_entry && !m_connection->m_fragments.empty()) {
      // Copied under the lock, since dispatch uses it after the release.
      socket = m_connection->m_entry->m_socket;
      message = next_received_packet(m_sockets, *m_connection->m_entry, m_connection->m_fragments, nullptr, socket);
    }
    // Released before dispatch, which takes the mutex itself where needed and otherwise decodes,
    // posts and plays sounds without holding up the socket side.
    m_sockets.mutex().release();
    if (!message) continue;
    AppMessage activity;
    activity.id = CONDUIT_MSG_NET_ACTIVITY;
    // Posted for each whole message, keep-alives and acknowledgements included, before it is acted
    // on.
    screen_services().post_app_message(AppWindow::main, std::move(activity));
    dispatch(*message, socket);
  }
}

void RemoteInterfaceConduit::dispatch(const Fragment& message, Socket socket) {
  const uint8_t* data = message.data();
  const std::size_t length = message.length();
  switch (message.type()) {
    // This case and the next two are transport upkeep: they work on the manager's state under its
    // mutex and post nothing to the client.
    case NET_KEEP_ALIVE: {
      NamedMutexLock lock(m_sockets.mutex());
      m_sockets.handle_keep_alive(socket, message);
      break;
    }
    case NET_ACK: {
      NamedMutexLock lock(m_sockets.mutex());
      m_sockets.handle_ack(socket, message);
      break;
    }
    case NET_RESEND_REQUEST: {
      NamedMutexLock lock(m_sockets.mutex());
      m_sockets.handle_resend_request(socket, message);
      break;
    }
    case NET_STATUS: {
      int32_t status = 0;
      // A status that does not decode, or has another value, is ignored and the connection stays.
      if (!decode_u32_packet(data, length, status) || status != CONDUIT_STATUS_LEAVE) break;
      screen_services().play_sound(kHostLeftSound);
      m_sockets.stop_receiving();
      {
        NamedMutexLock lock(m_sockets.mutex());
        m_sockets.remove_all_sockets();
      }
      // Marked before the post, so the client's handler already finds commands refused. This
      // thread goes on looping until the destructor joins it.
      mark_lost();
      post_client(CONDUIT_MSG_HOST_LEFT);
      break;
    }
    case NET_GAME_EVENT:
      if (auto event = decode_event_message(data, length)) post_client(CONDUIT_MSG_EVENT, 0, std::move(event));
      break;
    case NET_TURN_START: {
      // The client cannot show a report that did not decode: nothing is posted.
      std::size_t consumed = 0;
      if (auto report = decode_turn_report_event(data, length, consumed))
        post_client(CONDUIT_MSG_TURN_REPORT, 0, std::move(report));
      break;
    }
    case NET_BUY_POINTS:
      if (auto event = simple_event_of_type(message, EVENT_BUY_POINTS))
        post_client(CONDUIT_MSG_BUY_POINTS, 0, std::move(event));
      break;
    case NET_CITY_SELECTION:
      if (auto event = simple_event_of_type(message, EVENT_CITY_SELECTION))
        post_client(CONDUIT_MSG_CITY_SELECTION, 0, std::move(event));
      break;
    case NET_CONTINUE_TURN:
      post_client(CONDUIT_MSG_CONTINUE_TURN);
      break;
    case NET_PLACEMENT: {
      std::size_t consumed = 0;
      if (auto event = decode_placement_event(data, length, consumed))
        post_client(CONDUIT_MSG_PLACEMENT, 0, std::move(event));
      break;
    }
    case NET_COMMAND_RESULT: {
      int32_t result = 20;
      // A garbled answer still releases the waiting command, as a refusal.
      if (!decode_u32_packet(data, length, result)) {
        std::fprintf(stderr, "quorvale: conduit: a command answer of %zu bytes taken as 20\n", length);
        result = 20;
      }
      // Only posted, not stored: m_busy stays 1 until the client's handler passes the result to
      // command_answered.
      post_client(CONDUIT_MSG_COMMAND_ANSWER, result);
      break;
    }
    default:
      // File transfers included: this client asks the host for no files.
      break;
  }
}

// ---- the plain functions

int conduit_send_command(Command* command) {
  // Loaded once, so the test and the call use the same pointer. Without a conduit the command is
  // refused with 20, and the other plain functions do nothing.
  RemoteInterfaceConduit* conduit = running_conduit();
  return conduit ? conduit->send_command(command) : 20;
}

void conduit_command_answered(int32_t result) {
  if (RemoteInterfaceConduit* conduit = running_conduit()) conduit->command_answered(result);
}

void conduit_client_ready() {
  if (RemoteInterfaceConduit* conduit = running_conduit()) conduit->send_client_ready();
}

void leave_remote_game() {
  if (RemoteInterfaceConduit* conduit = running_conduit()) conduit->leave_remote_game();
}
