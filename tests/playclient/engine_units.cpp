/*
 * Reaches into a running game's engine for the tests, to place a unit and to read one back. Both
 * functions take the game's lock first and touch the engine only while they hold it. Without a
 * player manager, a lock or an engine they change nothing and return -1 or an empty view.
 */
#include "tests/playclient/engine_units.h"

#include <memory>

#include "control/game_controller.h"
#include "control/named_mutex.h"
#include "control/player_manager.h"
#include "engine/engine_unit.h"
#include "engine/ge.h"

namespace pctest {

namespace {

// Holds the game's lock for its life, when there is a game.
class GameLock {
 public:
  // Waits at most five seconds. A null mutex or a failed wait leaves m_held false, so callers must
  // ask held() before they use the engine.
  explicit GameLock(GameController& controller)
      : m_mutex(controller.m_player_manager ? &controller.m_player_manager->game_mutex() : nullptr),
        m_held(m_mutex && m_mutex->wait(5000) == WAIT_OBJECT_0) {}
  ~GameLock() {
    if (m_held) m_mutex->release();
  }
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;
  bool held() const { return m_held; }

 private:
  // Must stay declared before m_held, whose initializer reads it.
  NamedMutex* m_mutex;
  bool m_held;
};

}  // namespace

int32_t put_in_capital(GameController& controller, int32_t player, const char* type, const char* name) {
  GameLock lock(controller);
  if (!lock.held() || !controller.m_engine) return -1;
  GE& engine = *controller.m_engine;
  EngineUnit* city = nullptr;
  for (const auto& [id, unit] : engine.m_units)
    if (unit && unit->m_owner == player && unit->m_capital) city = unit.get();
  if (!city) return -1;
  auto made = std::make_unique<EngineUnit>(engine.m_unit_db, BasicId(type), player, name);
  made->m_level = city->m_level;
  EngineUnit* unit = engine.register_unit(std::move(made));
  // The events of the placing go into this local queue and are dropped with it.
  EventQueue unseen;
  engine.set_unit_location(true, unit, city->m_loc, unseen);
  return engine.load_unit(unit, city, false) ? unit->id() : -1;
}

EngineView engine_view(GameController& controller, int32_t id) {
  EngineView view;
  GameLock lock(controller);
  if (!lock.held() || !controller.m_engine) return view;
  if (const EngineUnit* u = controller.m_engine->find_unit(id)) {
    view.found = true;
    view.host = u->m_my_host ? u->m_my_host->id() : -1;
    for (const EngineUnit* c : u->m_cargo) view.cargo.push_back(c->id());
    if (const EngineOrder* o = u->m_orders.current()) view.order_kind = o->m_kind;
    view.orders = u->m_orders.size();
  }
  return view;
}

}  // namespace pctest
