// One 1 MiB message over loopback through the fragment transport, against two
// floors on connections that are already open: the same fragments and
// acknowledgements moved by plain code that keeps no books (the wire's own
// cost: its CRCs, its acknowledgements, its flow window), and the same bytes
// as a plain TCP stream.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "control/socket_manager.h"
#include "tests/control/transport_test_support.h"

namespace {

using namespace transport_test;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMessageBytes = 1u << 20;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Until the receiving owner has taken the message out, stamped by the thread
// that takes it out, as the floor's reader stamps its last byte: neither the
// wake-up of this thread nor the copy the test owner keeps is the transport's.
double transport_seconds(Owner& sender, Owner& receiver, Socket to, Socket at, const std::vector<uint8_t>& bytes) {
  const Owner::Connection& connection = *receiver.connections.at(at);
  const std::atomic<std::size_t>& taken = connection.taken_count;
  const std::size_t before = taken.load();
  const auto start = Clock::now();
  sender.manager.send_message(to, 'S', bytes.data(), bytes.size());
  // Waited for without spinning, which would take the processor from the
  // transport's own threads.
  for (std::size_t now = taken.load(); now == before; now = taken.load()) taken.wait(now);
  const double seconds = std::chrono::duration<double>(connection.taken_at.load() - start).count();
  receiver.with_lock([&] {
    receiver.connections.at(at)->taken.clear();
    receiver.connections.at(at)->taken_count.store(0);
  });
  // The last acknowledgements are still on their way: the floor, timed next,
  // must not share the machine with them.
  const SocketEntry& entry = sender.connections.at(to)->entry;
  wait_until([&] { return sender.with_lock([&] { return entry.m_outstanding == 0 && entry.m_held.empty(); }); });
  return seconds;
}

// The floor: the same bytes over a plain loopback connection that is already
// open, written by a thread of its own that already runs, as the transport's
// connection and threads are. Only the bytes' way from the writer to the reader
// is timed.
class TcpFloor {
 public:
  explicit TcpFloor(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {
    std::tie(m_to, m_at) = tcp_pair();
    m_writer = std::thread([this] { write_rounds(); });
  }
  ~TcpFloor() {
    m_stop.store(true);
    m_rounds.fetch_add(1);
    m_rounds.notify_one();
    m_writer.join();
    socket_close(m_to);
    socket_close(m_at);
  }
  TcpFloor(const TcpFloor&) = delete;
  TcpFloor& operator=(const TcpFloor&) = delete;

  // From the writer's first write to the reader's last byte: the writer's
  // wake-up is left out, as the transport's caller is running when it sends.
  double seconds() {
    std::size_t got = 0;
    m_rounds.fetch_add(1);
    m_rounds.notify_one();
    while (got < m_bytes.size()) {
      const int n = static_cast<int>(::recv(m_at, m_in.data(), m_in.size(), 0));
      if (n > 0)
        got += static_cast<std::size_t>(n);
      else
        socket_wait(m_at, POLLIN, 1000);
    }
    const auto end = Clock::now();
    // The writer is back at its wait before the next round is timed.
    for (int now = m_written.load(); now != m_rounds.load(); now = m_written.load()) m_written.wait(now);
    return std::chrono::duration<double>(end - m_start.load()).count();
  }

 private:
  void write_rounds() {
    int done_rounds = 0;
    for (;;) {
      // Asleep between rounds, so that it takes nothing from the transport's threads.
      m_rounds.wait(done_rounds);
      if (m_stop.load()) return;
      if (m_rounds.load() == done_rounds) continue;
      m_start.store(Clock::now());
      std::size_t done = 0;
      while (done < m_bytes.size()) {
        const int n = socket_send(m_to, m_bytes.data() + done, static_cast<int>(m_bytes.size() - done));
        if (n > 0)
          done += static_cast<std::size_t>(n);
        else
          socket_wait(m_to, POLLOUT, 1000);
      }
      m_written.store(++done_rounds);
      m_written.notify_one();
    }
  }

  const std::vector<uint8_t>& m_bytes;
  Socket m_to = INVALID_SOCKET, m_at = INVALID_SOCKET;
  std::vector<uint8_t> m_in = std::vector<uint8_t>(65536);
  std::atomic<int> m_rounds{0}, m_written{0};
  std::atomic<Clock::time_point> m_start{};
  std::atomic<bool> m_stop{false};
  std::thread m_writer;
};

// The wire's floor: the message's fragments, built beforehand, written by a
// thread of its own as the flow limit lets them out, and read by a reader that
// checks each fragment's CRC, places its data into the message and answers it
// with an acknowledgement, twelve to a write and the rest at the end of each
// read, as the transport does. What is left out is the transport's own
// bookkeeping: numbering, kept and held fragments, the owner's store, locks.
class WireFloor {
 public:
  explicit WireFloor(const std::vector<uint8_t>& bytes) : m_message(bytes.size()) {
    std::tie(m_to, m_at) = tcp_pair();
    const int on = 1;
    for (Socket s : {m_to, m_at}) ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const uint32_t pieces = static_cast<uint32_t>((bytes.size() + FRAGMENT_MAX_DATA - 1) / FRAGMENT_MAX_DATA);
    FragmentHeader h;
    h.m_first = 1;
    h.m_last = pieces;
    h.m_type = 'S';
    h.m_sender_socket = m_to;
    for (uint32_t i = 0; i < pieces; ++i) {
      const std::size_t offset = std::size_t{i} * FRAGMENT_MAX_DATA;
      h.m_sequence = h.m_first + i;
      const std::size_t length = std::min<std::size_t>(FRAGMENT_MAX_DATA, bytes.size() - offset);
      const auto f = Fragment::build(h, bytes.data() + offset, length);
      m_starts.push_back(m_wire.size());
      m_wire.insert(m_wire.end(), f->bytes().begin(), f->bytes().end());
    }
    m_starts.push_back(m_wire.size());
    m_writer = std::thread([this] { write_rounds(); });
  }
  ~WireFloor() {
    m_stop.store(true);
    m_rounds.fetch_add(1);
    m_rounds.notify_one();
    m_writer.join();
    socket_close(m_to);
    socket_close(m_at);
  }
  WireFloor(const WireFloor&) = delete;
  WireFloor& operator=(const WireFloor&) = delete;

  // From the writer's first write to the last fragment's data in place.
  double seconds() {
    m_rounds.fetch_add(1);
    m_rounds.notify_one();
    const std::size_t pieces = m_starts.size() - 1;
    std::size_t placed = 0, used = 0, end = 0;
    std::vector<uint8_t> acks;
    Clock::time_point done{};
    while (placed < pieces) {
      if (used > 0) {
        std::memmove(m_in.data(), m_in.data() + used, end - used);
        end -= used;
        used = 0;
      }
      const ssize_t n = ::recv(m_at, m_in.data() + end, std::min(TRANSPORT_RECEIVE_CHUNK, m_in.size() - end), 0);
      if (n <= 0) {
        socket_wait(m_at, POLLIN, 1000);
        continue;
      }
      end += static_cast<std::size_t>(n);
      int unsent = 0;
      FragmentHeader h;
      std::size_t size = 0;
      while (check_fragment(m_in.data() + used, end - used, h, size) == FragmentCheck::ok) {
        std::memcpy(m_message.data() + std::size_t{h.m_sequence - h.m_first} * FRAGMENT_MAX_DATA,
                    m_in.data() + used + FRAGMENT_HEADER_SIZE, h.m_length);
        used += size;
        if (++placed == pieces) done = Clock::now();
        add_ack(acks, h);
        if (++unsent == 12) {
          write_all(m_at, acks);
          unsent = 0;
        }
      }
      write_all(m_at, acks);
    }
    // The writer has all its acknowledgements before the next round is timed.
    for (int now = m_written.load(); now != m_rounds.load(); now = m_written.load()) m_written.wait(now);
    return std::chrono::duration<double>(done - m_start.load()).count();
  }

  const std::vector<uint8_t>& message() const { return m_message; }

 private:
  void add_ack(std::vector<uint8_t>& acks, const FragmentHeader& acked) {
    FragmentHeader h;
    h.m_sequence = h.m_first = h.m_last = m_next_ack++;
    h.m_type = NET_ACK;
    h.m_sender_socket = m_at;
    uint8_t body[8];
    for (int i = 0; i < 4; ++i) {
      body[i] = static_cast<uint8_t>(acked.m_sequence >> (24 - 8 * i));
      body[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(acked.m_sender_socket) >> (24 - 8 * i));
    }
    const auto f = Fragment::build(h, body, sizeof body);
    acks.insert(acks.end(), f->bytes().begin(), f->bytes().end());
  }

  static void write_all(Socket s, std::vector<uint8_t>& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const int n = socket_send(s, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else
        socket_wait(s, POLLOUT, 1000);
    }
    bytes.clear();
  }

  // Writes what the window lets out, then reads acknowledgements, each checked,
  // until every fragment is acknowledged.
  void write_rounds() {
    int done_rounds = 0;
    std::vector<uint8_t> in(65536);
    for (;;) {
      m_rounds.wait(done_rounds);
      if (m_stop.load()) return;
      if (m_rounds.load() == done_rounds) continue;
      m_start.store(Clock::now());
      const std::size_t pieces = m_starts.size() - 1;
      std::size_t sent = 0, acked = 0, outstanding = 0, used = 0, end = 0;
      const auto release = [&](std::size_t limit) {
        const std::size_t from = sent;
        while (sent < pieces && outstanding <= limit) {
          outstanding += m_starts[sent + 1] - m_starts[sent];
          ++sent;
        }
        const std::size_t size = m_starts[sent] - m_starts[from];
        for (std::size_t done = 0; done < size;) {
          const int n = socket_send(m_to, m_wire.data() + m_starts[from] + done, static_cast<int>(size - done));
          if (n > 0)
            done += static_cast<std::size_t>(n);
          else
            socket_wait(m_to, POLLOUT, 1000);
        }
      };
      release(TRANSPORT_FLOW_LIMIT);
      while (acked < pieces) {
        const ssize_t n = ::recv(m_to, in.data() + end, in.size() - end, 0);
        if (n <= 0) {
          socket_wait(m_to, POLLIN, 1000);
          continue;
        }
        end += static_cast<std::size_t>(n);
        FragmentHeader h;
        std::size_t size = 0;
        while (check_fragment(in.data() + used, end - used, h, size) == FragmentCheck::ok) {
          const uint32_t q = read_be32(in.data() + used + FRAGMENT_HEADER_SIZE) - 1;
          outstanding -= m_starts[q + 1] - m_starts[q];
          ++acked;
          used += size;
        }
        std::memmove(in.data(), in.data() + used, end - used);
        end -= used;
        used = 0;
        release(TRANSPORT_FLOW_LIMIT - 1);
      }
      m_written.store(++done_rounds);
      m_written.notify_one();
    }
  }

  std::vector<uint8_t> m_wire;       // every fragment, in order
  std::vector<std::size_t> m_starts;  // where each begins, and the end
  std::vector<uint8_t> m_message;
  std::vector<uint8_t> m_in = std::vector<uint8_t>(TRANSPORT_RECEIVE_CHUNK + FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA);
  uint32_t m_next_ack = 1;
  Socket m_to = INVALID_SOCKET, m_at = INVALID_SOCKET;
  std::atomic<int> m_rounds{0}, m_written{0};
  std::atomic<Clock::time_point> m_start{};
  std::atomic<bool> m_stop{false};
  std::thread m_writer;
};

void BM_TransportVersusTcp(benchmark::State& state) {
  Owner sender;
  Owner receiver;
  auto [to, at] = tcp_pair();
  sender.add(to);
  receiver.add(at);
  sender.manager.start_receiving();
  receiver.manager.start_receiving();
  std::vector<uint8_t> bytes(kMessageBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131);

  // Each iteration times all three back to back, so that the machine's load
  // moves them alike; medians keep one stalled round from setting the figure.
  WireFloor wire(bytes);
  TcpFloor stream(bytes);
  std::vector<double> transport, floor, tcp;
  for (auto _ : state) {
    transport.push_back(transport_seconds(sender, receiver, to, at, bytes));
    floor.push_back(wire.seconds());
    tcp.push_back(stream.seconds());
  }
  if (wire.message() != bytes) state.SkipWithError("the floor's reader put the message together wrongly");
  const double mib = static_cast<double>(kMessageBytes) / (1 << 20);
  const double transport_s = median(transport), floor_s = median(floor), tcp_s = median(tcp);
  state.counters["transport_MiB_per_s"] = mib / transport_s;
  state.counters["floor_MiB_per_s"] = mib / floor_s;
  state.counters["of_floor"] = floor_s / transport_s;
  state.counters["tcp_MiB_per_s"] = mib / tcp_s;
  state.counters["of_tcp"] = tcp_s / transport_s;
  state.SetLabel("1 MiB, goal of_floor >= 0.9");
}
BENCHMARK(BM_TransportVersusTcp)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
