// A stand-in for one listing-service host: a loopback HTTP listener on an
// ephemeral port that records every request it receives, answers with fixed
// pieces and closes. Plus a fixture part that points the "INET" service hosts at
// such listeners and a screen that records the private messages posted.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/listing_client.h"
#include "engine/screen_services.h"
#include "settings/property_store.h"

namespace listing_test {

inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class FakeService {
 public:
  // What the service does after reading a request: answer with the pieces, each
  // after the first only once the client has closed (so that the client has read
  // exactly the first piece), or stay silent until the client goes.
  struct Behaviour {
    std::vector<std::string> pieces{"HTTP/1.1 200 OK\n\n"};
    bool silent = false;
    // Above 0: each piece after the first follows after this pause instead, as
    // a network that delivers an answer in small segments.
    int pause_ms = 0;
  };

  FakeService() : FakeService(Behaviour{}) {}
  explicit FakeService(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listener, 16) == 0) {
      socklen_t len = sizeof address;
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &len);
      m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { run(); });
  }
  ~FakeService() {
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
  }
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  int port() const { return m_port; }
  // Every complete request received so far, each with its final NUL byte.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
  }
  std::size_t count_containing(const std::string& part) {
    std::size_t n = 0;
    for (const std::string& r : requests())
      if (r.find(part) != std::string::npos) ++n;
    return n;
  }
  bool wait_for_requests(std::size_t n) {
    return wait_until([&] { return requests().size() >= n; });
  }
  // The connections served to their end.
  std::size_t served() { return m_served.load(); }

 private:
  void run() {
    while (!m_stop) {
      pollfd p{m_listener, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      serve(fd);
      ::close(fd);
      ++m_served;
    }
  }

  // Reads up to timeout_ms for data; the bytes read, 0 at the peer's close, -1 on time-out or error.
  int read_some(int fd, char* buffer, int size, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!m_stop && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      return static_cast<int>(::recv(fd, buffer, static_cast<size_t>(size), 0));
    }
    return -1;
  }

  void wait_for_close(int fd) {
    char b[256];
    while (read_some(fd, b, sizeof b, 10000) > 0) {
    }
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    bool complete = false;
    while (!complete) {
      const int n = read_some(fd, buffer, sizeof buffer, 10000);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
      complete = request.find('\0') != std::string::npos;
    }
    if (!complete) return;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_requests.push_back(request);
    }
    if (m_behaviour.silent) {
      wait_for_close(fd);
      return;
    }
    for (std::size_t i = 0; i < m_behaviour.pieces.size(); ++i) {
      if (i > 0 && m_behaviour.pause_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_behaviour.pause_ms));
      else if (i > 0)
        wait_for_close(fd);
      const std::string& piece = m_behaviour.pieces[i];
      std::size_t sent = 0;
      while (sent < piece.size()) {
        const ssize_t n = ::send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  Behaviour m_behaviour;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<std::size_t> m_served{0};
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

// Records every private message posted, in order.
class RecordingScreen : public HeadlessScreenServices {
 public:
  struct Posted {
    AppWindow window;
    int32_t id;
    int64_t wparam;
    std::string text;
  };
  void post_app_message(AppWindow window, AppMessage message) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back({window, message.id, message.wparam, message.text});
  }
  std::vector<Posted> posted() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_posted;
  }
  std::vector<Posted> posted_with(int32_t id) {
    std::vector<Posted> out;
    for (const Posted& p : posted())
      if (p.id == id) out.push_back(p);
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.clear();
  }

 private:
  std::mutex m_lock;
  std::vector<Posted> m_posted;
};

// The "INET" service hosts for a test: each added host is 127.0.0.1 at a port,
// with the paths "/adv<i>", "/upd<i>" and "/list<i>". The table, the process's
// advertising hosts and the screen are put back afterwards.
class ServiceHosts {
 public:
  ServiceHosts() : m_saved(service_host_lists()) {
    service_host_lists().clear();
    set_screen_services(&m_screen);
  }
  ~ServiceHosts() {
    set_advertise_timer_hook(nullptr);  // the test's hook is gone
    stop_listing_requests();
    service_host_lists().clear();
    select_advertising_host(0, -1);  // no host is known: nothing is sent
    service_host_lists() = m_saved;
    set_screen_services(nullptr);
  }
  ServiceHosts(const ServiceHosts&) = delete;
  ServiceHosts& operator=(const ServiceHosts&) = delete;

  int32_t add(int port, const std::string& name = "127.0.0.1") {
    ServiceHostLists& hosts = service_host_lists();
    const int32_t i = hosts.count();
    const std::string n = std::to_string(i);
    hosts.hosts.push_back(name);
    hosts.pages.push_back("page");
    hosts.ports.push_back(port);
    hosts.host_locations.push_back("/adv" + n);
    hosts.user_count_locations.push_back("/upd" + n);
    hosts.count_locations.push_back("/list" + n);
    return i;
  }
  RecordingScreen& screen() { return m_screen; }

 private:
  ServiceHostLists m_saved;
  RecordingScreen m_screen;
};

// A port on which nothing listens.
inline int closed_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t len = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &len);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace listing_test
