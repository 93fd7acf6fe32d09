// One 1 MiB message over loopback through the fragment transport, against the
// same bytes over a plain TCP connection. The transport pays for its
// acknowledgements, its flow limit and its 1 ms receive passes; the ratio shows
// how much.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>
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

double transport_seconds(Owner& sender, Owner& receiver, Socket to, Socket at, const std::vector<uint8_t>& bytes) {
  const std::size_t before = receiver.count_taken(at, 'S');
  const auto start = Clock::now();
  sender.manager.send_message(to, 'S', bytes.data(), bytes.size());
  while (receiver.count_taken(at, 'S') == before) std::this_thread::sleep_for(std::chrono::microseconds(50));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  receiver.with_lock([&] { receiver.connections.at(at)->taken.clear(); });
  return seconds;
}

double tcp_seconds(const std::vector<uint8_t>& bytes) {
  auto [a, b] = tcp_pair();
  const auto start = Clock::now();
  std::thread writer([&, a = a] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const int n = socket_send(a, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else
        socket_wait(a, POLLOUT, 1000);
    }
  });
  std::vector<uint8_t> in(65536);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const int n = static_cast<int>(::recv(b, in.data(), in.size(), 0));
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else
      socket_wait(b, POLLIN, 1000);
  }
  writer.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  socket_close(a);
  socket_close(b);
  return seconds;
}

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
  std::vector<double> transport, tcp;
  for (auto _ : state) {
    transport.push_back(transport_seconds(sender, receiver, to, at, bytes));
    tcp.push_back(tcp_seconds(bytes));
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
