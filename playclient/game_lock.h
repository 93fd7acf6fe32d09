// The game mutex taken by the window thread: waited for in short steps with the
// window's messages pumped in between, so that an engine or computer thread
// holding the game never freezes the window. The mutex is recursive, so what
// runs inside (the command sink, a save) takes it again at once.
#pragma once

class GameController;
class NamedMutex;

class PumpingGameLock {
 public:
  // Nothing is taken without a controller, off the window thread, or once the
  // program quits.
  explicit PumpingGameLock(GameController* controller);
  ~PumpingGameLock();
  PumpingGameLock(const PumpingGameLock&) = delete;
  PumpingGameLock& operator=(const PumpingGameLock&) = delete;
  // False when a wait was needed and the mutex could not be had.
  bool ok() const { return !m_mutex || m_held; }

 private:
  NamedMutex* m_mutex = nullptr;
  bool m_held = false;
};
