// Screen services for tests that watch the private messages a worker posts: every
// posted message is kept (from any thread), and pump_message hands them one at a
// time to a handler on the pumping thread, as a window's message loop would.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/screen_services.h"

namespace testsupport {

class CaptureScreen : public HeadlessScreenServices {
 public:
  struct Posted {
    AppWindow window;
    int32_t id;
    int64_t wparam;
    int64_t lparam;
    int32_t event_type;  // -1 without an event
    std::string text;
  };
  using Handler = std::function<void(const Posted&)>;

  CaptureScreen() { set_screen_services(this); }
  ~CaptureScreen() override { set_screen_services(nullptr); }
  CaptureScreen(const CaptureScreen&) = delete;
  CaptureScreen& operator=(const CaptureScreen&) = delete;

  void post_app_message(AppWindow window, AppMessage message) override {
    Posted p{window,      message.id, message.wparam, message.lparam, message.event ? message.event->m_event_type : -1,
             message.text};
    std::lock_guard lock(m_mutex);
    m_posted.push_back(p);
    m_queue.push_back(p);
    m_changed.notify_all();
  }
  void play_sound(int32_t sound) override {
    std::lock_guard lock(m_mutex);
    m_sounds.push_back(sound);
  }
  void set_screen_waiting(bool waiting) override {
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(waiting);
  }
  // Dispatches one queued message to the handler, waiting a little for one.
  // Answers false (the program is quitting) once the deadline has passed, so that
  // a test whose answer never comes fails instead of hanging.
  bool pump_message() override {
    Posted p{};
    {
      std::unique_lock lock(m_mutex);
      if (std::chrono::steady_clock::now() > m_deadline) return false;
      if (!m_changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_queue.empty(); })) return true;
      p = m_queue.front();
      m_queue.pop_front();
    }
    if (m_handler) m_handler(p);
    return true;
  }

  void set_handler(Handler handler) { m_handler = std::move(handler); }
  void set_pump_limit(std::chrono::milliseconds limit) { m_deadline = std::chrono::steady_clock::now() + limit; }

  std::vector<Posted> posted() {
    std::lock_guard lock(m_mutex);
    return m_posted;
  }
  // The posted messages other than the network-activity notices.
  std::vector<Posted> posted_without(int32_t ignored) {
    std::lock_guard lock(m_mutex);
    std::vector<Posted> out;
    for (const Posted& p : m_posted)
      if (p.id != ignored) out.push_back(p);
    return out;
  }
  std::size_t count(int32_t id) {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const Posted& p : m_posted) n += p.id == id;
    return n;
  }
  std::vector<int32_t> sounds() {
    std::lock_guard lock(m_mutex);
    return m_sounds;
  }
  std::vector<bool> waiting_changes() {
    std::lock_guard lock(m_mutex);
    return m_waiting;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_posted.clear();
    m_queue.clear();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Posted> m_posted;
  std::deque<Posted> m_queue;
  std::vector<int32_t> m_sounds;
  std::vector<bool> m_waiting;
  Handler m_handler;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
};

}  // namespace testsupport
