// A remote client for the host's tests: a SocketManager peer that connects to a
// host, sends messages (through the transport, or as raw bytes), answers the
// transport's own messages and collects every other message by letter, with
// waits on conditions. join() runs the whole re-join handshake.
#pragma once
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/game_event.h"
#include "Source/player_events.h"
#include "control/socket_manager.h"
#include "control/sockets.h"
#include "packets/command_packets.h"
#include "packets/event_packets.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

namespace nettest {

// Most significant byte first, whatever the machine's own order: 7 becomes 00 00 00 07 and 258
// becomes 00 00 01 02. read_u32 is the inverse.
inline std::vector<uint8_t> u32_body(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}
inline uint32_t read_u32(const std::vector<uint8_t>& b, std::size_t at = 0) {
  // A body too short for four bytes at this offset reads as 0xFFFFFFFF instead of running past the
  // end, so that value in a result can also mean a truncated message.
  if (b.size() < at + 4) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// A login body; the password is scrambled with the name, as a client does.
inline std::vector<uint8_t> login_body(const char* name, const char* password, const char* game_password = nullptr,
                                       int32_t version = get_int_property(PROP_334)) {
  // The default version is read from the property store at each call, not once; a test can pass
  // another number to log in with a different version.
  LoginRequest login;
  login.m_network_version = version;
  login.m_seat_name = name;
  login.m_scrambled_password = scramble_password(name, password);
  login.m_game_password = game_password;
  return encode_login_packet(login);
}

// A file request body for any name, plain or not (the encoder refuses non-plain ones).
inline std::vector<uint8_t> file_request_body(const std::string& name) {
  // The length counts the terminating zero as well: "ab" gives 00 00 00 03, then 'a', 'b', 00.
  std::vector<uint8_t> body = u32_body(static_cast<uint32_t>(name.size() + 1));
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  return body;
}

// Messages arrive through the manager's callbacks while the test calls the query and wait methods,
// so both sides go through m_lock. The queries return copies, which stay valid while more arrives.
class NetTestClient {
 public:
  struct Message {
    char type;
    std::vector<uint8_t> data;
  };

  NetTestClient() {
    // The flag is set once and not reset, not even by close(), so lost() stays true for the rest
    // of the client's life.
    m_manager.set_error_callback([this](Socket) {
      std::lock_guard<std::mutex> g(m_lock);
      m_lost = true;
      m_changed.notify_all();
    });
  }
  ~NetTestClient() { close(); }
  NetTestClient(const NetTestClient&) = delete;
  NetTestClient& operator=(const NetTestClient&) = delete;

  bool connect(int port) {
    const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    if (socket_connect(s, "127.0.0.1", port, 5000) != 0) {
      // Until attach() stores the socket in m_entry, nothing else would close it, so the failure
      // path has to.
      socket_close(s);
      return false;
    }
    attach(s);
    return true;
  }
  // Takes a socket that is connected already.
  void attach(Socket s) {
    const int one = 1;
    // Turns off Nagle's algorithm, so that a small message leaves at once instead of waiting for
    // earlier data to be acknowledged.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The entry gets its socket and callback before it is added and receiving starts, because the
    // first fragment may come right after that.
    m_entry.m_socket = s;
    m_entry.m_receive = [this](Socket socket, std::unique_ptr<Fragment> f) {
      // The fragment goes into the store first; drain() then takes out whatever messages can be
      // read with it.
      store_fragment(m_store, std::move(f));
      drain(socket);
    };
    m_manager.add_socket(&m_entry);
    m_manager.start_receiving();
  }
  void close() {
    // Receiving stops before the entry is removed and closed, so the callback is not left working
    // on an entry that is being torn down.
    m_manager.stop_receiving();
    {
      NamedMutexLock lock(m_manager.mutex());
      m_manager.remove_socket(m_entry.m_socket);
    }
    close_socket_entry(m_entry);
  }
  Socket socket() const { return m_entry.m_socket; }

  bool send(char type, const std::vector<uint8_t>& body) {
    return m_manager.send_message(m_entry.m_socket, type, body.data(), body.size());
  }
  // Bytes written straight to the socket, past the transport.
  bool send_raw(const std::vector<uint8_t>& bytes) {
    // Held over the whole loop, so that nothing else sent under this mutex can land between two
    // parts of the bytes.
    NamedMutexLock lock(m_manager.mutex());
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take only part of the bytes. With 10 to send and 6 accepted, the next pass
      // starts at offset 6 with 4 left. A full send buffer leads to a wait and another try; any
      // other result without progress ends in false.
      const int n = socket_send(m_entry.m_socket, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (n < 0 && wsa_get_last_error() == WSAEWOULDBLOCK)
        socket_wait(m_entry.m_socket, POLLOUT, 1000);
      else
        return false;
    }
    return true;
  }
  bool send_status(uint32_t status) { return send(NET_STATUS, u32_body(status)); }
  bool send_login(const char* name, const char* password, const char* game_password = nullptr,
                  int32_t version = get_int_property(PROP_334)) {
    return send(NET_LOGIN, login_body(name, password, game_password, version));
  }
  bool send_command(const Command& command) { return send(NET_COMMAND, encode_command_packet(command)); }

  // ---- what arrived
  std::size_t count(char type) {
    std::lock_guard<std::mutex> g(m_lock);
    std::size_t n = 0;
    for (const Message& m : m_messages) n += m.type == type;
    return n;
  }
  std::vector<Message> messages(char type) {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Message> out;
    for (const Message& m : m_messages)
      if (m.type == type) out.push_back(m);
    return out;
  }
  std::vector<Message> all() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages;
  }
  std::vector<uint32_t> statuses() {
    std::vector<uint32_t> out;
    for (const Message& m : messages(NET_STATUS)) out.push_back(read_u32(m.data));
    return out;
  }
  std::vector<uint32_t> command_results() {
    std::vector<uint32_t> out;
    for (const Message& m : messages(NET_COMMAND_RESULT)) out.push_back(read_u32(m.data));
    return out;
  }
  // The events of every 'M', decoded.
  std::vector<std::unique_ptr<GameEvent>> events() {
    // Every call decodes all stored bodies afresh and hands the caller its own events. Bodies that
    // do not decode are left out, so there can be fewer events than count(NET_GAME_EVENT).
    std::vector<std::unique_ptr<GameEvent>> out;
    for (const Message& m : messages(NET_GAME_EVENT)) {
      std::size_t used = 0;
      if (auto e = decode_event_packet(m.data.data(), m.data.size(), used)) out.push_back(std::move(e));
    }
    return out;
  }
  // The texts of the message events received.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& e : events())
      if (const auto* m = dynamic_cast<const MessageEvent*>(e.get()); m && m->m_text.get())
        out.push_back(m->m_text.get());
    return out;
  }
  bool has_text(const std::string& text) {
    for (const std::string& t : texts())
      if (t == text) return true;
    return false;
  }
  bool lost() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_lost;
  }

  // Waits up to timeout_ms for the condition, tested whenever something arrives.
  bool wait_for(const std::function<bool()>& condition, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition runs without m_lock held, because conditions call count(), statuses() and the
    // like, which lock it themselves; std::mutex cannot be locked twice by one thread.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return condition();
      std::unique_lock<std::mutex> g(m_lock);
      // An arrival between the test above and this wait notifies nobody. The short limit bounds
      // that delay to about 20 ms before the condition is tested again.
      m_changed.wait_for(g, std::chrono::milliseconds(20));
    }
    return true;
  }
  bool wait_count(char type, std::size_t n, int timeout_ms = 10000) {
    // Counts from the client's start, not from this call: to wait for a second message of a type,
    // pass 2.
    return wait_for([&] { return count(type) >= n; }, timeout_ms);
  }
  bool wait_status(uint32_t status, int timeout_ms = 10000) {
    return wait_for(
        [&] {
          // A status that came earlier satisfies the wait too, since stored messages are not used
          // up.
          for (uint32_t s : statuses())
            if (s == status) return true;
          return false;
        },
        timeout_ms);
  }
  bool wait_text(const std::string& text, int timeout_ms = 10000) {
    return wait_for([&] { return has_text(text); }, timeout_ms);
  }
  // The host closed the connection (after whatever it sent before).
  bool wait_lost(int timeout_ms = 10000) {
    return wait_for([&] { return lost(); }, timeout_ms);
  }

  // ---- the handshake
  // Status 4, then every database record answered with its stored letter until 'b'.
  bool load_databases() {
    if (!send_status(4)) return false;
    // Index of the first record not yet answered. It stays valid between passes because messages
    // are only ever appended. If three records are there, three answers go out and the next wait
    // needs a fourth record or the end message. Each wait has its own time limit.
    std::size_t answered = 0;
    for (;;) {
      const bool got = wait_for([&] { return count(NET_DATABASES_SENT) > 0 || database_records().size() > answered; });
      if (!got) return false;
      if (count(NET_DATABASES_SENT) > 0) return true;
      const std::vector<char> records = database_records();
      for (; answered < records.size(); ++answered)
        if (!send(stored_letter(records[answered]), {0})) return false;
    }
  }
  // Connects, logs in, loads the databases and sends 'B'; true once the
  // snapshot ('M') arrived.
  bool join(int port, const char* name, const char* password, const char* game_password = nullptr) {
    // The order matters: the databases are asked for only after status 7 has answered the login,
    // and any failed step ends the join.
    if (!connect(port) || !send_login(name, password, game_password) || !wait_status(7)) return false;
    if (!load_databases()) return false;
    if (!send(NET_CLIENT_READY, {0})) return false;
    // Another game event does not count; the decoded event must be a snapshot.
    return wait_for([&] {
      for (const auto& e : events())
        if (e->m_event_type == EVENT_SNAPSHOT) return true;
      return false;
    });
  }

 private:
  void drain(Socket socket) {
    // One fragment may make several messages readable, so this runs until none is left. The
    // transport's own three types go to the manager and are not stored, so count() and all() do
    // not show them.
    while (auto m = next_received_packet(m_manager, m_entry, m_store, nullptr, socket)) {
      const char type = m->type();
      if (type == NET_ACK) {
        m_manager.handle_ack(socket, *m);
      } else if (type == NET_KEEP_ALIVE) {
        m_manager.handle_keep_alive(socket, *m);
      } else if (type == NET_RESEND_REQUEST) {
        m_manager.handle_resend_request(socket, *m);
      } else {
        // Taken only to store the message, not during the manager's handlers. The body is copied
        // because the packet is released at the end of the pass.
        std::lock_guard<std::mutex> g(m_lock);
        m_messages.push_back({type, std::vector<uint8_t>(m->data(), m->data() + m->length())});
        m_changed.notify_all();
      }
    }
  }
  std::vector<char> database_records() {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<char> out;
    // The test for zero is needed because strchr also finds the string's terminator, which would
    // let a message of type 0 pass as a record.
    for (const Message& m : m_messages)
      if (std::strchr("edafc", m.type) && m.type != 0) out.push_back(m.type);
    return out;
  }
  static char stored_letter(char record) {
    // database_records() lets five letters through; whichever the four cases do not name gets the
    // default answer.
    switch (record) {
      case NET_UNIT_DB_HEADER: return NET_UNIT_DB_HEADER_STORED;
      case NET_ICON_SET: return NET_ICON_SET_STORED;
      case NET_UNIT_TYPE: return NET_UNIT_TYPE_STORED;
      case NET_TERRAIN_DB_HEADER: return NET_TERRAIN_DB_HEADER_STORED;
      default: return NET_TERRAIN_CATEGORY_STORED;
    }
  }

  // Guards m_messages and m_lost; the socket entry and the fragment store are not covered by it.
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Message> m_messages;
  bool m_lost = false;
  // Declared before the manager, so that the manager's thread ends first.
  SocketEntry m_entry;
  FragmentStore m_store;
  SocketManager m_manager;
};

}  // namespace nettest
