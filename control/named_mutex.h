// Named locks. Every lock of the program is a NamedMutex: recursive for the thread
// that holds it (it may wait again and must release as often) and timed. Its name
// is the base name, "_" and the tick count at creation; the name only serves logs
// and tells two locks of the same base name apart.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Results of NamedMutex::wait, and the time-out that waits for ever.
inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_TIMEOUT = 258;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;

class NamedMutex {
 public:
  NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  // Frees the name; it does not release a lock still held.
  ~NamedMutex();

  // Creates the lock under base name "_" tick count. True at once when it exists
  // already. A name in use is tried again with the tick count plus 1 (and on
  // until free); a collision on the first try shows the "Mutex Error" box.
  bool create(const std::string& base_name);
  // WAIT_OBJECT_0 once the calling thread holds the lock, WAIT_TIMEOUT when
  // timeout_ms passed first (INFINITE: no limit), WAIT_FAILED before create.
  uint32_t wait(uint32_t timeout_ms);
  // False when the calling thread does not hold the lock.
  bool release();
  bool is_created() const { return m_lock != nullptr; }
  // Empty before create.
  const std::string& name() const { return m_name; }

 private:
  // The holder alone sets and clears owner and changes depth; a thread that
  // reads itself as owner holds the lock and may wait again or release above
  // the outermost level without the inner mutex.
  struct Lock {
    std::mutex mutex;
    std::condition_variable freed;
    std::atomic<std::thread::id> owner{};
    std::atomic<uint32_t> depth{0};
  };
  std::unique_ptr<Lock> m_lock;
  std::string m_name;
};

// Holds a created NamedMutex for a scope, waiting without a time-out.
class NamedMutexLock {
 public:
  explicit NamedMutexLock(NamedMutex& mutex) : m_mutex(mutex) { m_held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0; }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  ~NamedMutexLock() {
    if (m_held) m_mutex.release();
  }

 private:
  NamedMutex& m_mutex;
  bool m_held = false;
};
