// Worker threads. Every worker is created suspended and resumed separately; it is
// never killed: its owner sets its stop flag and joins it, waiting a bounded time
// with a log line when the thread does not end.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Milliseconds since an arbitrary start, wrapping at 2^32 as the tick count does.
uint32_t tick_count();

// How long an owner waits for a thread to end before it logs that it still runs.
inline constexpr uint32_t kThreadStopWaitMs = 5000;

class WorkerThread {
 public:
  // The procedure runs on the thread; it tests the flag on every pass of its loop.
  using Procedure = std::function<void(const std::atomic<bool>& stop)>;

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Stops and joins the thread; the wait is bounded only by a log line.
  ~WorkerThread();

  // Starts a thread that waits for resume() before it runs the procedure. False
  // when a thread exists already or none could be made. The name is for logs.
  bool create_suspended(std::string name, Procedure procedure);
  void resume();

  bool exists() const { return m_thread.joinable(); }
  bool is_current() const { return m_thread.get_id() == std::this_thread::get_id(); }
  bool stop_requested() const { return m_state && m_state->stop.load(); }
  void request_stop() {
    if (m_state) m_state->stop.store(true);
  }
  // Clears the stop flag of a thread that was asked to stop but still runs.
  void cancel_stop() {
    if (m_state) m_state->stop.store(false);
  }

  // Sets the stop flag, resumes a thread still suspended and waits up to wait_ms
  // for the procedure to return. True, with the thread joined, when it ended (or
  // there was none); otherwise logs and leaves the thread running and joinable.
  bool stop(uint32_t wait_ms = kThreadStopWaitMs);
  // Sets the stop flag and waits for the thread however long it takes, logging
  // once after the bounded wait.
  void stop_and_join();

 private:
  bool wait_ended(uint32_t wait_ms);

  // Shared with the thread, so that a thread left behind never touches a freed owner.
  struct State {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;  // woken, by resume() or by a stop
    bool run = false;      // resume() came first: the procedure runs
    bool ended = false;
  };

  std::string m_name;
  std::thread m_thread;
  std::shared_ptr<State> m_state;
};

// The plain form: a procedure with one pointer-sized argument, created suspended.
// Null when no thread could be made.
using ThreadProc = uint32_t (*)(void* argument);
std::unique_ptr<WorkerThread> create_suspended_thread(ThreadProc procedure, void* argument);
void resume_thread(WorkerThread& thread);
