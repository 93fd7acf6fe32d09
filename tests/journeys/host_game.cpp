/*
 * Reads one unit's square straight from the engine while holding the game lock.
 */
#include "tests/journeys/host_game.h"

#include "control/game_controller.h"
#include "engine/engine_unit.h"
#include "engine/ge.h"
#include "playclient/game_lock.h"
#include "shell/program.h"

namespace journeys {

std::optional<MapLoc> hosted_unit_square(int32_t unit_id) {
  PumpingGameLock game(g_game_controller);
  if (!game.ok() || !g_game_controller || !g_game_controller->m_engine) return std::nullopt;
  const EngineUnit* u = g_game_controller->m_engine->find_unit(unit_id);
  if (!u) return std::nullopt;
  // The square is copied out while the lock object still lives, so the pointer itself never leaves
  // it.
  return u->m_loc;
}

}  // namespace journeys
