// The player object of a seat that a computer-player plug-in plays. The plug-in
// host creates it when it has bound the seat; every plug-in call for the seat goes
// through the host by the seat index. Each turn call runs on a thread of its own,
// so that the plug-in's commands re-enter the game through the player manager as
// any other seat's do.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "control/player_interface.h"

class AIPlayer : public PlayerInterface {
 public:
  explicit AIPlayer(int32_t player);
  // Waits for every turn thread of the seat (bounded, with a log line).
  ~AIPlayer() override;

  void on_game_event(std::unique_ptr<GameEvent> event) override;
  bool start_turn(std::unique_ptr<GameEvent> event) override;
  bool continue_turn() override;
  // Stores the function (a seat whose plug-in faulted ends its turns through it)
  // and hands it to every loaded plug-in library.
  void set_send_command(SendCommandFunc send) override;
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;
  bool do_placement(std::unique_ptr<GameEvent> event) override;
  bool do_selection(std::unique_ptr<GameEvent> event) override;
  int prep_saved_data() override;
  const uint8_t* get_saved_data() override;
  void release_saved_data() override;
  void load_saved_data(const uint8_t* data, int length) override;
  const char* player_name() override;
  // Asks the running turn thread to stop; the plug-in's loops are bounded.
  void suspend() override;

  // Turn threads started so far that have not been reaped; for tests and logs.
  std::size_t turn_thread_count();
  // Waits up to wait_ms for every turn call of the seat to return; false, with a
  // log line, when one still runs.
  bool wait_turn_calls(uint32_t wait_ms);

  NamedMutex m_mutex;                         // "QRVL_AI_%d"
  WorkerThread* m_turn_thread = nullptr;      // the last turn thread (owned through m_threads)
  SendCommandFunc m_send_command = nullptr;

 private:
  enum class TurnCall { START, BUY, PLACE, SELECT, CONTINUE };
  bool start_call(TurnCall call, std::unique_ptr<GameEvent> event);
  // Joins the threads that have ended; never the calling thread.
  void reap_threads();

  struct TurnThread {
    std::unique_ptr<WorkerThread> thread;
    std::shared_ptr<std::atomic<bool>> done;  // set by the thread as its last step
  };
  std::vector<TurnThread> m_threads;  // under m_mutex
};
