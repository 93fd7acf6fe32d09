// Helpers for the transport tests: loopback connection pairs, an owner that
// keeps its connections' fragment stores as the game's owners do, and a raw peer
// that writes and reads fragment bytes by hand.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "control/socket_manager.h"

namespace transport_test {

// Waits up to timeout_ms for the condition, testing it every few milliseconds.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A connected pair of loopback TCP sockets on an ephemeral port, both non-blocking.
inline std::pair<Socket, Socket> tcp_pair() {
  const Socket listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) {
    ::close(listener);
    return {INVALID_SOCKET, INVALID_SOCKET};
  }
  socklen_t len = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
  const Socket client = create_socket(AF_INET, SOCK_STREAM, 0);
  Socket server = INVALID_SOCKET;
  if (socket_connect(client, "127.0.0.1", ntohs(address.sin_port)) == 0 && socket_wait(listener, POLLIN, 5000) == 1)
    server = socket_accept(listener, nullptr, nullptr);
  ::close(listener);
  return {client, server};
}

// The bytes of one fragment as a peer would send it.
inline std::vector<uint8_t> fragment_bytes(uint32_t sequence, char type, const std::vector<uint8_t>& data,
                                           int32_t sender_socket = 77, uint32_t first = 0, uint32_t last = 0) {
  FragmentHeader h;
  h.m_sequence = sequence;
  h.m_first = first ? first : sequence;
  h.m_last = last ? last : sequence;
  h.m_type = type;
  h.m_sender_socket = sender_socket;
  return Fragment::build(h, data.data(), data.size())->bytes();
}

inline std::vector<uint8_t> be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}
inline std::vector<uint8_t> be32x2(uint32_t a, uint32_t b) {
  auto v = be32(a);
  auto w = be32(b);
  v.insert(v.end(), w.begin(), w.end());
  return v;
}
inline uint32_t read_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// The far end of a connection, driven by the test: writes bytes, reads fragments.
class RawPeer {
 public:
  explicit RawPeer(Socket s) : m_socket(s) {}
  ~RawPeer() { socket_close(m_socket); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  Socket socket() const { return m_socket; }
  void close() {
    socket_close(m_socket);
    m_socket = INVALID_SOCKET;
  }
  bool write(const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const int n = socket_send(m_socket, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && wsa_get_last_error() == WSAEWOULDBLOCK) {
        socket_wait(m_socket, POLLOUT, 1000);
      } else {
        return false;
      }
    }
    return true;
  }
  // Sends a fragment numbered by this peer's own counter.
  bool send(char type, const std::vector<uint8_t>& data, int32_t sender_socket = 77) {
    return write(fragment_bytes(m_next_send++, type, data, sender_socket));
  }

  // The next whole fragment from the stream that the filter accepts (others are
  // skipped), or null after timeout_ms.
  std::unique_ptr<Fragment> read(const std::function<bool(const Fragment&)>& accept = nullptr, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      while (m_buffer.size() >= FRAGMENT_HEADER_SIZE) {
        const std::size_t size = FRAGMENT_HEADER_SIZE + read_be32(m_buffer.data() + 28);
        if (m_buffer.size() < size) break;
        auto f = std::make_unique<Fragment>(std::vector<uint8_t>(m_buffer.begin(), m_buffer.begin() + size));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
        if (!accept || accept(*f)) return f;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return nullptr;
      if (socket_wait(m_socket, POLLIN, static_cast<int>(left.count())) != 1) continue;
      uint8_t chunk[65536];
      const int n = static_cast<int>(::recv(m_socket, chunk, sizeof chunk, 0));
      if (n < 0 && errno == EAGAIN) continue;
      if (n <= 0) {
        m_closed = true;  // shut down, or reset
        return nullptr;
      }
      m_buffer.insert(m_buffer.end(), chunk, chunk + n);
    }
  }
  std::unique_ptr<Fragment> read_type(char type, int timeout_ms = 5000) {
    return read([type](const Fragment& f) { return f.type() == type; }, timeout_ms);
  }
  // True once the other end has shut the connection (reading everything before).
  bool sees_end(int timeout_ms = 5000) {
    read([](const Fragment&) { return false; }, timeout_ms);
    return m_closed;
  }

 private:
  Socket m_socket;
  uint32_t m_next_send = 1;
  std::vector<uint8_t> m_buffer;
  bool m_closed = false;
};

// One message as the owner took it out.
struct Taken {
  char type;
  uint32_t first, last;
  std::vector<uint8_t> data;
};

// An owner of connections as the host and the client are: stores each received
// fragment, takes messages out and hands the transport's own to the manager.
class Owner {
 public:
  struct Connection {
    SocketEntry entry;
    FragmentStore store;
    std::vector<FragmentHeader> fragments;  // every fragment received, in order
    std::vector<Taken> taken;               // every message taken out, transport ones too
    // taken's size, readable without the lock; waiters are woken by the
    // owner's messages only, as the transport's own come in by the hundred
    std::atomic<std::size_t> taken_count{0};
    // When the last of the owner's messages was taken out, before the copy
    // kept in taken is made.
    std::atomic<std::chrono::steady_clock::time_point> taken_at{};
  };

  explicit Owner(bool pump_on_receive = true) : m_pump_on_receive(pump_on_receive) {
    manager.set_error_callback([this](Socket s) { failed.push_back(s); });
  }
  ~Owner() {
    manager.stop_receiving();
    for (auto& [s, c] : connections) {
      manager.remove_socket(s);
      close_socket_entry(c->entry);
    }
  }

  Connection& add(Socket s) {
    auto c = std::make_unique<Connection>();
    c->entry.m_socket = s;
    c->entry.m_receive = [this](Socket socket, std::unique_ptr<Fragment> f) {
      Connection& conn = *connections.at(socket);
      conn.fragments.push_back(f->header());
      store_fragment(conn.store, std::move(f));
      if (m_pump_on_receive) pump(socket);
    };
    Connection& ref = *c;
    connections[s] = std::move(c);
    manager.add_socket(&ref.entry);
    return ref;
  }

  // Takes every complete message of the connection out.
  void pump(Socket s) {
    NamedMutexLock lock(manager.mutex());
    Connection& c = *connections.at(s);
    while (auto m = next_received_packet(manager, c.entry, c.store, nullptr, s)) {
      const bool transport_own = m->type() == NET_ACK || m->type() == NET_KEEP_ALIVE || m->type() == NET_RESEND_REQUEST;
      if (!transport_own) c.taken_at.store(std::chrono::steady_clock::now());
      c.taken.push_back({m->type(), m->first(), m->last(), std::vector<uint8_t>(m->data(), m->data() + m->length())});
      c.taken_count.store(c.taken.size());
      // A wake-up call costs the receive thread a system call whenever any
      // thread waits on an atomic: one per ack would tax the transport itself.
      if (!transport_own) c.taken_count.notify_all();
      if (m->type() == NET_ACK) manager.handle_ack(s, *m);
      if (m->type() == NET_KEEP_ALIVE) manager.handle_keep_alive(s, *m);
      if (m->type() == NET_RESEND_REQUEST) manager.handle_resend_request(s, *m);
    }
  }

  // Reads under the manager's lock.
  template <class F>
  auto with_lock(F f) {
    NamedMutexLock lock(manager.mutex());
    return f();
  }

  std::size_t count_taken(Socket s, char type) {
    return with_lock([&] {
      std::size_t n = 0;
      for (const Taken& t : connections.at(s)->taken) n += t.type == type;
      return n;
    });
  }
  std::size_t failures(Socket s) {
    return with_lock([&] {
      std::size_t n = 0;
      for (Socket f : failed) n += f == s;
      return n;
    });
  }

  // Declared before the manager, so that the manager (and its thread) ends first.
  std::map<Socket, std::unique_ptr<Connection>> connections;
  std::vector<Socket> failed;
  SocketManager manager;

 private:
  bool m_pump_on_receive;
};

}  // namespace transport_test
