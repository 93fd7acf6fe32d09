// A seat that nobody plays but that keeps the game moving: it ends every turn at
// once, buys nothing, discards what it should place, passes on every city and
// agrees when the winners are asked to end the game.
// Its commands go out from a thread of its own, as a human's would, since a seat
// must not send while the manager is still handing out the batch that asked it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "Source/command.h"
#include "control/player_interface.h"

class PassingPlayer : public PlayerInterface {
 public:
  explicit PassingPlayer(int32_t player);
  ~PassingPlayer() override;

  bool start_turn(std::unique_ptr<GameEvent> event) override;
  bool continue_turn() override;
  void set_send_command(SendCommandFunc send) override;
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;
  bool do_placement(std::unique_ptr<GameEvent> event) override;
  bool do_selection(std::unique_ptr<GameEvent> event) override;

 private:
  void post(std::unique_ptr<Command> command);
  void run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::unique_ptr<Command>> m_commands;  // under m_lock
  SendCommandFunc m_send = nullptr;                 // under m_lock
  bool m_stop = false;                              // under m_lock
  std::thread m_thread;
};
