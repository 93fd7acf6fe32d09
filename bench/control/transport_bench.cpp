// One 1 MiB message over loopback through the fragment transport, against the
// same bytes over a plain TCP connection, both already open. The transport pays for its
// acknowledgements and its flow limit (a round trip between two receive threads
// for every few fragments); the ratio shows how much.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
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

  // Each iteration times both back to back, so that the machine's load moves
  // them alike; medians keep one stalled round from setting the figure.
  TcpFloor floor(bytes);
  std::vector<double> transport, tcp;
  for (auto _ : state) {
    transport.push_back(transport_seconds(sender, receiver, to, at, bytes));
    tcp.push_back(floor.seconds());
  }
  const double mib = static_cast<double>(kMessageBytes) / (1 << 20);
  const double transport_s = median(transport), tcp_s = median(tcp);
  state.counters["transport_MiB_per_s"] = mib / transport_s;
  state.counters["tcp_MiB_per_s"] = mib / tcp_s;
  state.counters["transport_to_tcp_time"] = transport_s / tcp_s;
  state.counters["of_tcp"] = tcp_s / transport_s;
  state.SetLabel("1 MiB, goal of_tcp >= 0.4");
}
BENCHMARK(BM_TransportVersusTcp)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
