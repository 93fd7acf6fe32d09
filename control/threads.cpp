#include "control/threads.h"

#include <chrono>
#include <cstdio>

uint32_t tick_count() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

WorkerThread::~WorkerThread() { stop_and_join(); }

bool WorkerThread::create_suspended(std::string name, Procedure procedure) {
  if (m_thread.joinable()) return false;
  m_name = std::move(name);
  auto state = std::make_shared<State>();
  try {
    m_thread = std::thread([state, procedure = std::move(procedure)] {
      {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->resumed; });
      }
      // A thread stopped before it was resumed never runs its procedure.
      if (state->run) procedure(state->stop);
      std::lock_guard lock(state->mutex);
      state->ended = true;
      state->changed.notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_state = std::move(state);
  return true;
}

void WorkerThread::resume() {
  if (!m_state) return;
  std::lock_guard lock(m_state->mutex);
  if (!m_state->resumed) m_state->run = true;
  m_state->resumed = true;
  m_state->changed.notify_all();
}

bool WorkerThread::wait_ended(uint32_t wait_ms) {
  std::unique_lock lock(m_state->mutex);
  m_state->resumed = true;  // a suspended thread must wake to see its stop flag
  m_state->changed.notify_all();
  return m_state->changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return m_state->ended; });
}

bool WorkerThread::stop(uint32_t wait_ms) {
  if (!m_thread.joinable()) return true;
  m_state->stop.store(true);
  if (is_current()) return false;  // a thread cannot join itself; it ends after its pass
  if (!wait_ended(wait_ms)) {
    std::fprintf(stderr, "thread %s has not ended after %u ms; left running\n", m_name.c_str(), wait_ms);
    return false;
  }
  m_thread.join();
  return true;
}

void WorkerThread::stop_and_join() {
  if (!m_thread.joinable()) return;
  m_state->stop.store(true);
  if (is_current()) {
    // The owner is being destroyed by its own thread: the thread ends after its
    // pass on its own, holding only the shared state.
    m_thread.detach();
    return;
  }
  if (!wait_ended(kThreadStopWaitMs))
    std::fprintf(stderr, "thread %s has not ended after %u ms; still waiting\n", m_name.c_str(), kThreadStopWaitMs);
  m_thread.join();
}

std::unique_ptr<WorkerThread> create_suspended_thread(ThreadProc procedure, void* argument) {
  auto thread = std::make_unique<WorkerThread>();
  if (!thread->create_suspended("worker", [procedure, argument](const std::atomic<bool>&) { procedure(argument); }))
    return nullptr;
  return thread;
}

void resume_thread(WorkerThread& thread) { thread.resume(); }
