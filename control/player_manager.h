// The player manager: every command of every seat enters the engine through it,
// and every batch of events the engine produces leaves through it. It holds the
// game mutex while the engine works, refuses a command that arrives while another
// is being executed, hands each event to the seat it is addressed to and turns the
// one turn-control event of a batch into the matching call of a player object.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/event_queue.h"
#include "control/ai_interface.h"
#include "control/named_mutex.h"
#include "control/threads.h"

class Command;
class GE;
class PlayerInterface;

class PlayerManager {
 public:
  using BatchObserver = std::function<void(const EventQueue& batch)>;

  // The players stay the caller's (the game controller's). Becomes the running manager.
  PlayerManager(GE* engine, std::vector<PlayerInterface*> players);
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;
  // Frees the queued texts; stops being the running manager.
  virtual ~PlayerManager();

  // Gives every seat its command function and first view and starts play.
  virtual void start() {}
  // caller_kind: the SeatType of the sender's function (1 local, 3 network, 4 AI,
  // 5 closed). Answers the engine's result code, 20 for a refused caller or seat,
  // 21 while another command is being executed.
  virtual int32_t execute_command(int32_t caller_kind, const Command& command) = 0;
  // Consumes the queue; true when a turn-control event was acted on.
  virtual bool dispatch_events(EventQueue& queue) = 0;
  virtual void clock_tick() = 0;

  // Sends the text to every player now, or with the next batch when the game is busy.
  void post_message(const char* text);

  // A seat added during play (a successor after abdication) or a seat object
  // replaced; call with the game mutex held.
  void add_player(PlayerInterface* player);
  void set_player(int32_t seat, PlayerInterface* player);
  // The seat's object, or null for a seat outside the game.
  PlayerInterface* player(int32_t seat) const;

  // Stops play. Commands and dispatches look at it under the game mutex, so it
  // takes effect between two commands (exactly where it is called, when called
  // with the game mutex held, as from the observer): until the game is over no
  // command of any seat reaches the engine any more, each is answered 20, and no
  // seat is asked to act again; the events of a batch under way are still handed
  // out. A computer player's command waiting for the game gives up at once. Any
  // thread may call it; it lasts as long as the manager.
  void halt() { m_halted.store(true); }
  bool halted() const { return m_halted.load(); }
  // The engine threw while it carried out a command: play halts for good, and
  // the game it holds must never be saved.
  void mark_engine_failed() {
    m_engine_failed.store(true);
    halt();
  }
  bool engine_failed() const { return m_engine_failed.load(); }

  void set_observer(BatchObserver observer) { m_observer = std::move(observer); }
  NamedMutex& game_mutex() { return m_game_mutex; }
  NamedMutex& controller_lock() { return m_controller_lock; }

  uint8_t m_need_registration = 0;
  int32_t m_player_count = 0;
  GE* m_engine;
  std::vector<PlayerInterface*> m_players;
  NamedMutex m_game_mutex;        // "QRVL_PM"
  BatchObserver m_observer;
  NamedMutex m_controller_lock;   // "CONT_LOCK"
  NamedMutex m_message_lock;      // "GC_MSG"
  std::vector<std::string> m_messages;
  std::atomic<bool> m_halted{false};  // see halt()
  std::atomic<bool> m_engine_failed{false};  // see mark_engine_failed()
};

// The round-robin manager, the one implementation.
class RRobinPlayerManager : public PlayerManager {
 public:
  RRobinPlayerManager(GE* engine, std::vector<PlayerInterface*> players);
  // Stops the initialisation thread (bounded wait, with a log line) and deletes
  // the snapshots it did not hand out.
  ~RRobinPlayerManager() override;

  void start() override;
  int32_t execute_command(int32_t caller_kind, const Command& command) override;
  bool dispatch_events(EventQueue& queue) override;
  void clock_tick() override;

  // True while the initialisation thread has not finished.
  bool initializing();
  // Waits until the initialisation thread has ended; false when it did not end in time.
  bool wait_initialized(uint32_t timeout_ms);

  EventQueue m_init_queue;
  std::unique_ptr<WorkerThread> m_init_thread;  // kept until the manager goes, then joined

 private:
  void run_initialization(const std::atomic<bool>& stop);
  // Acts on the turn-control event that a dispatch kept.
  // What a turn report that is not acted on carries for the seat's model.
  void deliver_report_contents(std::unique_ptr<GameEvent> event);
  void act_on(std::unique_ptr<GameEvent> event);

  std::atomic<bool> m_init_done{true};
};

// The running manager, or null.
PlayerManager* running_player_manager();

// The command functions handed to the seats, one per caller kind; each runs the
// command through the running manager (20 when there is none). The caller keeps
// the command.
int send_command_local(Command* command);
int send_command_remote(Command* command);
int send_command_ai(Command* command);
int send_command_closed(Command* command);

// Installed by the game controller: the final save of a finished play-by-e-mail
// game, run when a batch carries the final-save event (type 41). Null: none.
using FinalSaveHook = void (*)();
void set_final_save_hook(FinalSaveHook hook);
FinalSaveHook final_save_hook();

// The numbers of dispatch_events and execute_command calls under way.
int32_t dispatch_depth();
int32_t command_depth();
