// A joining player as the tests drive it by hand: its own transport over one
// loopback connection to the host's lobby, the login, and every message the
// host sends, kept in order.
#pragma once
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/remote_connection.h"
#include "control/socket_manager.h"
#include "control/sockets.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "platform/gui/message_loop.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

namespace setuptest {

// Fragments are stored by the receive callback, while packets are taken out in poll under the
// manager's mutex. The received list and on_message are used without a lock, so poll, wait_for and
// the queries belong on one thread.
class LobbyPeer {
 public:
  struct Message {
    char type;
    std::vector<uint8_t> data;
    // Gives an empty string both for a body that does not decode and for a decoded null text.
    std::string text() const {
      OwnedString t;
      return decode_string_packet(data.data(), data.size(), t) && t.get() ? t.get() : "";
    }
    int32_t status() const {
      int32_t v = -1;
      decode_u32_packet(data.data(), data.size(), v);
      return v;
    }
  };

  LobbyPeer() : m_connection(std::make_unique<RemoteConnection>()) {
    m_manager.set_error_callback([this](Socket) { m_failed = true; });
  }
  ~LobbyPeer() { close(); }

  bool connect(int port) {
    const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    // Until attach has made an entry for the socket, close() does not know it, so a failed connect
    // has to close it here.
    if (socket_connect(s, "127.0.0.1", port, 5000) != 0) {
      socket_close(s);
      return false;
    }
    return attach(s);
  }
  // Takes a connected socket (a host's end, accepted by the test).
  bool attach(Socket s) {
    // Turns off Nagle's delay, so small packets leave at once instead of waiting for earlier ones
    // to be acknowledged.
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = s;
    m_connection->m_entry = new_host_entry(s);
    // Set before the entry is added and receiving starts, so the first fragment already has a
    // place to go.
    m_connection->m_entry->m_receive = [this](Socket, std::unique_ptr<Fragment> f) {
      store_fragment(m_connection->m_fragments, std::move(f));
    };
    m_manager.add_socket(m_connection->m_entry.get());
    m_manager.start_receiving();
    return true;
  }
  void close() {
    // Receiving stops before the mutex is taken and the entry is closed. The destructor calls this
    // again after an explicit close, so the steps must bear repeating.
    m_manager.stop_receiving();
    NamedMutexLock lock(m_manager.mutex());
    m_manager.remove_all_sockets();
    if (m_connection && m_connection->m_entry) close_socket_entry(*m_connection->m_entry);
  }

  bool send(char type, const std::vector<uint8_t>& body) {
    NamedMutexLock lock(m_manager.mutex());
    return m_manager.send_message(m_socket, type, body.data(), body.size());
  }
  // A negative version stands for the program's own from the property store; any other, 0
  // included, is sent as given, which lets a test log in with a differing version.
  bool log_in(const char* name, const char* password, const char* game_password = nullptr, int version = -1) {
    LoginRequest login;
    login.m_network_version = version >= 0 ? version : get_int_property(PROP_334);
    login.m_seat_name = name;
    login.m_scrambled_password = scramble_password(name, password);
    if (game_password) login.m_game_password = game_password;
    return send(NET_LOGIN, encode_login_packet(login));
  }

  // Takes in what has arrived; the transport's own messages are answered here.
  void poll() {
    for (;;) {
      std::unique_ptr<Fragment> m;
      {
        // The lock ends with this block, before on_message runs, because a handler may call send,
        // which takes the same mutex.
        NamedMutexLock lock(m_manager.mutex());
        if (!m_connection->m_entry) return;
        m = next_received_packet(m_manager, *m_connection->m_entry, m_connection->m_fragments, nullptr, m_socket);
        if (m && m->type() == NET_KEEP_ALIVE) m_manager.handle_keep_alive(m_socket, *m);
        if (m && m->type() == NET_ACK) m_manager.handle_ack(m_socket, *m);
        if (m && m->type() == NET_RESEND_REQUEST) m_manager.handle_resend_request(m_socket, *m);
      }
      if (!m) return;
      // Transport messages are not recorded, so count and last see just what the host's lobby
      // sent.
      if (m->type() == NET_KEEP_ALIVE || m->type() == NET_ACK || m->type() == NET_RESEND_REQUEST) continue;
      received.push_back({m->type(), std::vector<uint8_t>(m->data(), m->data() + m->length())});
      // The handler gets a reference into received. It must not call poll or wait_for, since an
      // append can move the elements.
      if (on_message) on_message(received.back());
    }
  }
  // Pumps the window messages (the host runs on this thread) until the condition holds.
  bool wait_for(const std::function<bool()>& done, int timeout_ms = 10000) {
    // Polling comes before the test of the condition, and the deadline after it, so messages
    // already here count even with a timeout of 0.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      poll();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::size_t count(char type) const {
    std::size_t n = 0;
    for (const Message& m : received) n += m.type == type;
    return n;
  }
  bool has_status(int32_t value) const {
    for (const Message& m : received)
      if (m.type == NET_STATUS && m.status() == value) return true;
    return false;
  }
  bool has_text(const std::string& text) const {
    for (const Message& m : received)
      if (m.type == NET_CHAT && m.text() == text) return true;
    return false;
  }
  // The pointer leads into received and holds only until the next message is appended; null means
  // that none of this type has come.
  const Message* last(char type) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->type == type) return &*it;
    return nullptr;
  }
  // True once the host has closed the connection.
  bool closed() const { return m_failed; }
  Socket socket() const { return m_socket; }

  std::vector<Message> received;
  std::function<void(const Message&)> on_message;
  // A test can replace this to drive its host differently, but must not leave it empty: wait_for
  // calls it unchecked.
  std::function<void()> pump = [] { plat::pump_pending(); };

 private:
  std::unique_ptr<RemoteConnection> m_connection;
  Socket m_socket = INVALID_SOCKET;
  std::atomic<bool> m_failed{false};
  // Declared last and so destroyed first, while the connection whose entry it was given still
  // exists.
  SocketManager m_manager;
};

}  // namespace setuptest
