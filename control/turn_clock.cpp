// The turn clock: one thread per timed game that, while a player's turn is being
// timed, ticks the player manager every notification interval. Everything the
// clock reads or writes is guarded by the game mutex, so a tick never runs while
// a command is executed and never interleaves with the engine's turn end.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "control/game_controller.h"
#include "engine/ge.h"

namespace {

constexpr auto kClockWake = std::chrono::milliseconds(500);
// The clock thread waits for the game mutex in slices so that a stop request
// reaches it even while a long command holds the game.
constexpr uint32_t kGameWaitSliceMs = 50;

// Whole seconds of a clock that the user cannot set, so that changing the time
// of day neither fires a tick early nor holds one back.
int32_t clock_seconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// The engine's clock switch; reaches the one controller.
void clock_switch_hook(int32_t on) {
  GameController* controller = game_controller();
  if (!controller) return;
  if (on)
    controller->clock_on();
  else
    controller->clock_off();
}

// Holds the game mutex for a scope when the wait succeeded.
class GameHold {
 public:
  explicit GameHold(RRobinPlayerManager* manager) : m_manager(manager) {
    m_held = m_manager && m_manager->game_mutex().wait(INFINITE) == WAIT_OBJECT_0;
  }
  GameHold(const GameHold&) = delete;
  GameHold& operator=(const GameHold&) = delete;
  ~GameHold() { release(); }
  void release() {
    if (m_held) m_manager->game_mutex().release();
    m_held = false;
  }

 private:
  RRobinPlayerManager* m_manager;
  bool m_held = false;
};

}  // namespace

void GameController::start_clock() {
  if (!m_player_manager || !m_engine) return;
  GameHold game(m_player_manager.get());
  if (m_clock_thread || !m_config.m_rules.m_use_clocks) return;
  m_clock_on = false;
  m_engine->m_clock_start = &clock_switch_hook;

  auto wake = std::make_shared<ClockWake>();
  auto thread = std::make_unique<WorkerThread>();
  m_clock_wake = wake;
  if (!thread->create_suspended("turn clock", [this](const std::atomic<bool>& stop) { run_clock(stop); })) {
    std::fprintf(stderr, "quorvale: the turn clock could not be started\n");
    m_clock_wake.reset();
    return;
  }
  m_clock_thread = std::move(thread);
  m_clock_thread->resume();
}

void GameController::stop_clock() {
  if (!m_player_manager) return;
  std::unique_ptr<WorkerThread> thread;
  {
    GameHold game(m_player_manager.get());
    if (!m_clock_thread) return;
    m_clock_thread->request_stop();
    if (m_clock_wake) {
      std::lock_guard lock(m_clock_wake->mutex);
      m_clock_wake->stop = true;
      m_clock_wake->changed.notify_all();
    }
    thread = std::move(m_clock_thread);
    m_clock_on = false;
  }
  // Joined with the game mutex let go: the thread may be waiting for it.
  thread->stop_and_join();
  thread.reset();
  m_clock_wake.reset();
}

void GameController::clock_on() {
  GameHold game(m_player_manager.get());
  m_clock_on = true;
  m_next_tick = clock_seconds() + m_config.m_rules.m_time_notify_client;
}

void GameController::clock_off() {
  GameHold game(m_player_manager.get());
  m_clock_on = false;
}

void GameController::run_clock(const std::atomic<bool>& stop) {
  const std::shared_ptr<ClockWake> wake = m_clock_wake;
  if (!wake) return;
  RRobinPlayerManager* manager = m_player_manager.get();
  if (!manager) return;
  NamedMutex& game = manager->game_mutex();

  while (!stop.load()) {
    {
      std::unique_lock lock(wake->mutex);
      if (wake->changed.wait_for(lock, kClockWake, [&] { return wake->stop || stop.load(); })) break;
    }
    uint32_t result = game.wait(kGameWaitSliceMs);
    while (result == WAIT_TIMEOUT && !stop.load()) result = game.wait(kGameWaitSliceMs);
    if (result != WAIT_OBJECT_0) break;
    if (!stop.load() && m_clock_on && clock_seconds() >= m_next_tick) {
      manager->clock_tick();
      // Counted from when the tick ran, so that ticks held up by a long command
      // do not pile up.
      m_next_tick = clock_seconds() + m_config.m_rules.m_time_notify_client;
    }
    game.release();
  }
}
