#include "control/named_mutex.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "control/threads.h"
#include "platform/core/message_box.h"

namespace {

// The names of the locks that exist, as the system keeps them for named locks.
std::mutex g_names_mutex;
std::set<std::string>& names_in_use() {
  static std::set<std::string> names;
  return names;
}

constexpr uint32_t kErrorAlreadyExists = 183;

std::string lock_name(const std::string& base, uint32_t tick) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", tick);
  return base + "_" + number;
}

}  // namespace

NamedMutex::NamedMutex() = default;

NamedMutex::~NamedMutex() {
  if (!m_lock) return;
  std::lock_guard names(g_names_mutex);
  names_in_use().erase(m_name);
}

bool NamedMutex::create(const std::string& base_name) {
  if (m_lock) return true;
  const uint32_t tick = tick_count();
  bool collided = false;
  {
    std::lock_guard names(g_names_mutex);
    // Unlike a shared system lock, two holders must never end up with one lock,
    // so the count goes on past tick + 1 until the name is free.
    uint32_t n = tick;
    std::string name = lock_name(base_name, n);
    while (!names_in_use().insert(name).second) {
      collided = true;
      name = lock_name(base_name, ++n);
    }
    m_name = std::move(name);
  }
  m_lock = std::make_unique<Lock>();
  if (collided) {
    char text[600];
    std::snprintf(text, sizeof text, "%u : %s  : %s", kErrorAlreadyExists, "Mutex Error", m_name.c_str());
    plat::message_box(nullptr, text, "", plat::MB_OK);
  }
  return true;
}

uint32_t NamedMutex::wait(uint32_t timeout_ms) {
  if (!m_lock) return WAIT_FAILED;
  Lock& l = *m_lock;
  const auto self = std::this_thread::get_id();
  if (l.owner.load(std::memory_order_relaxed) == self) {
    l.depth.fetch_add(1, std::memory_order_relaxed);
    return WAIT_OBJECT_0;
  }
  std::unique_lock guard(l.mutex);
  const auto free = [&] { return l.depth.load(std::memory_order_relaxed) == 0; };
  if (timeout_ms == INFINITE) {
    l.freed.wait(guard, free);
  } else if (timeout_ms == 0) {
    // A try: a wait with a time already past would still sleep until the timer fires.
    if (!free()) return WAIT_TIMEOUT;
  } else if (!l.freed.wait_for(guard, std::chrono::milliseconds(timeout_ms), free)) {
    return WAIT_TIMEOUT;
  }
  l.owner = self;
  l.depth = 1;
  return WAIT_OBJECT_0;
}

bool NamedMutex::release() {
  if (!m_lock) return false;
  Lock& l = *m_lock;
  if (l.owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return false;
  if (l.depth.load(std::memory_order_relaxed) > 1) {
    l.depth.fetch_sub(1, std::memory_order_relaxed);
    return true;
  }
  std::lock_guard guard(l.mutex);
  l.owner.store(std::thread::id(), std::memory_order_relaxed);
  l.depth.store(0, std::memory_order_relaxed);
  l.freed.notify_one();
  return true;
}
