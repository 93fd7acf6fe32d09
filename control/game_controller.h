// The game controller owns one game from its configuration to shut-down: the
// engine, one player object per seat, the player manager and the clock. One
// instance lives for the whole program; the engine's and the manager's hooks reach
// it through the global controller pointer. The user-interface thread can pause
// the game by taking the manager's two locks.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "Source/owned_string.h"
#include "control/game_config.h"
#include "control/named_mutex.h"
#include "control/player_interface.h"
#include "control/player_manager.h"
#include "control/sockets.h"
#include "settings/texts.h"

class RRGE;
class SocketManager;

// Start results beside the engine's own.
constexpr ErrorCode GC_NO_FLAG_UNIT = 85;     // "Database does not have a flag unit"
constexpr ErrorCode GC_AI_SETUP_FAILED = 29;  // "Cannot setup AI player"
constexpr ErrorCode GC_START_REFUSED = 20;    // the first e-mail seat did not identify himself

class GameController : public PbemHost {
 public:
  // Lets the windows handle one message while the user-interface thread waits
  // for the game to pause.
  using MessagePump = std::function<void()>;
  // Builds the object of a seat in place of the one its type gives; null: the
  // seat's type decides. For headless runs and tests.
  using SeatFactory = std::function<std::unique_ptr<PlayerInterface>(const PlayerConfig& seat)>;

  // Becomes the global controller.
  GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;
  virtual ~GameController();

  // Builds the engine, the seats' objects, the player manager and the clock: 0,
  // or the code pushed into the error list. A failed start leaves no game.
  int32_t start_game();
  // Gives every seat its command function and first view, and starts play.
  void begin_play();
  // Stops and deletes everything start_game built; discard_seats also empties
  // the seat list.
  void shut_down_game(bool discard_seats);

  // User-interface thread only: pause and resume the game. lock_game does not
  // nest; unlock_game without it does nothing.
  void lock_game();
  void unlock_game();
  bool game_locked() const;
  void set_message_pump(MessagePump pump) { m_pump = std::move(pump); }

  bool has_human_in_play() const;
  // Called with every dispatched batch; kept only while a player manager exists.
  void set_event_observer(PlayerManager::BatchObserver observer);
  bool is_game_over() const;
  // The recording of a finished recorded game, batch by batch; false when there
  // is none to show.
  bool begin_replay(EventQueue& events);
  void continue_replay(EventQueue& events);
  // The user stops the game: every player is told that it is over.
  void end_game();
  // Every seat becomes a closed seat.
  void close_all_seats();

  void push_error(ErrorCode code);
  void clear_errors();
  const std::deque<ErrorCode>& errors() const { return m_errors; }
  bool ok() const { return m_ok; }

  // ---- play by e-mail
  bool has_pbem_seat() const;
  // A play-by-e-mail game in which some human seat lacks a name or a password.
  bool needs_pbem_registration() const;
  void queue_pbem_event(std::unique_ptr<GameEvent> event) override;
  bool ask_seat_credentials(int32_t player, const char* text) override;
  void hand_off_pbem_game(int32_t player) override;

  // ---- successor seats, clock and hosting
  void add_successor(int32_t player);
  void start_clock();
  void stop_clock();
  void shut_down_hosting();

  void set_seat_factory(SeatFactory factory) { m_seat_factory = std::move(factory); }

  GameConfig m_config;  // the engine keeps a reference to it: declared before the engine
  std::unique_ptr<RRGE> m_engine;
  std::unique_ptr<RRobinPlayerManager> m_player_manager;
  // One per seat, by seat index; the manager holds the same pointers.
  std::vector<std::unique_ptr<PlayerInterface>> m_players;
  std::deque<ErrorCode> m_errors;
  bool m_ok = true;
  std::unique_ptr<SocketManager> m_socket_manager;
  // Hosting.
  NamedMutex m_accept_lock;
  Socket m_listen_socket = INVALID_SOCKET;
  int32_t m_accept_count = 0;
  // Clock.
  bool m_clock_on = false;
  int32_t m_next_tick = 0;
  // Advertising.
  bool m_advertising = false;
  NamedMutex m_advertising_lock;  // "GC_ADV_LOCK"
  OwnedString m_advertising_title;

 private:
  // The engine's start: the set-up alone while e-mail players still register.
  int32_t start_engine();
  // The seats' objects by type: 0, or the code that ends the start.
  int32_t build_seats();
  // Undoes a start that failed with the code: no engine, manager or seat objects stay.
  int32_t fail_start(ErrorCode code, bool push);
  // Puts the object into the seat for the controller and the manager; the old one
  // comes back to the caller, who deletes it once no lock is held.
  std::unique_ptr<PlayerInterface> replace_seat(int32_t seat, std::unique_ptr<PlayerInterface> object);

  MessagePump m_pump;
  SeatFactory m_seat_factory;
  // What lock_game took, so that unlock_game releases exactly that.
  bool m_holds_controller_lock = false;
  bool m_holds_game_mutex = false;
};

// The one controller, or null before it is made and after it is gone.
GameController* game_controller();

// The game summary for a player snapshot: a new copy, or null while there is
// none to give.
OwnedString game_summary_hook();
