/*
 * Takes the game's mutex on the UI thread without freezing the windows, by waiting in short steps
 * and handling pending messages in between. Callers must test ok(), since the lock is not taken
 * off the UI thread, without a controller or player manager, or when the program quits during the
 * wait.
 */
#include "playclient/game_lock.h"

#include <chrono>
#include <thread>

#include "control/game_controller.h"
#include "control/player_manager.h"
#include "platform/gui/message_loop.h"
#include "shell/program.h"

PumpingGameLock::PumpingGameLock(GameController* controller) {
  if (!controller || !controller->m_player_manager || !on_ui_thread()) return;
  m_mutex = &controller->m_player_manager->game_mutex();
  uint32_t result = m_mutex->wait(1);
  while (result == WAIT_TIMEOUT && !g_quit) {
    // Handlers may run in here, so state read before the lock was requested can have changed by
    // the time it is held.
    plat::pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = m_mutex->wait(1);
  }
  m_held = result == WAIT_OBJECT_0;
}

PumpingGameLock::~PumpingGameLock() {
  if (m_held) m_mutex->release();
}
