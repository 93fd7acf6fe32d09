// The game controller owns one game from its configuration to shut-down: the
// engine, one player object per seat, the player manager and the clock. One
// instance lives for the whole program; the engine's and the manager's hooks reach
// it through the global controller pointer. The user-interface thread can pause
// the game by taking the manager's two locks.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "Source/owned_string.h"
#include "control/named_mutex.h"
#include "control/player_interface.h"
#include "control/player_manager.h"
#include "control/remote_connection.h"
#include "control/sockets.h"
#include "engine/game_config.h"
#include "settings/texts.h"

class Command;
class GameSnapshot;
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

  // The script file an AI seat names ("folder\\file"), or empty when it names none.
  static std::string ai_script_path(const PlayerConfig& seat);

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
  // The process-wide values one game keeps (the current databases, those of
  // the AI host and of remote seats, the edge choice, name counters, the
  // object-id counter, weather intensity, the e-mail seat), cleared when a game
  // ends.
  static void clear_per_game_state();

  // User-interface thread only: pause and resume the game. lock_game does not
  // nest; unlock_game without it does nothing.
  void lock_game();
  void unlock_game();
  bool game_locked() const;
  void set_message_pump(MessagePump pump) { m_pump = std::move(pump); }

  bool has_human_in_play() const;
  // The engine threw during a command of this game: play has stopped and the
  // game is never saved (as a game, a map or a scenario).
  bool engine_failed() const { return m_player_manager && m_player_manager->engine_failed(); }
  // Called with every dispatched batch; kept only while a player manager exists.
  void set_event_observer(PlayerManager::BatchObserver observer);
  bool is_game_over() const;
  // The running game's terrain numbers into the grid ([x][y]), where it is big
  // enough; nothing without a game.
  void copy_terrain_grid(std::vector<std::vector<uint16_t>>& grid) const;
  // A player's view of the game as it stands (the number of players: the
  // world view), under the game mutex; null without a game or for another number.
  std::unique_ptr<GameSnapshot> player_snapshot(int32_t player);
  // The recording of a finished recorded game, batch by batch; false when there
  // is none to show.
  bool begin_replay(EventQueue& events);
  void continue_replay(EventQueue& events);
  // Stops play between two commands, for every kind of seat (no command reaches
  // the engine any more, no seat is asked to act again), and waits, bounded, for
  // the computer players' turn calls to return. The game is not ended by it.
  void halt_play();
  // The user stops the game: play halts, then every player is told that it is over.
  void end_game();
  // Every seat becomes a closed seat.
  void close_all_seats();

  // A detail (a file's name) is shown after the code's text.
  void push_error(ErrorCode code, std::string detail = {});
  void clear_errors();
  const std::deque<ErrorCode>& errors() const { return m_errors; }
  // The text of entry i of the error list, with its detail; empty past the end.
  std::string error_text(std::size_t i) const;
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

  // ---- configuration validation
  // Clears the error list, runs every check in order, pushes one code per failed
  // check and returns the ok flag.
  bool validate_config();
  // The squares a random map of this size can place cities on: the edge rows and
  // columns that do not wrap are left out.
  static int64_t usable_squares(int32_t height, int32_t width, bool wrap_rows, bool wrap_columns);
  // ---- end of configuration validation

  // ---- turn clock
  // The engine's clock switch, called with the game mutex held: on at the start
  // of a timed turn, off at its end.
  void clock_on();
  void clock_off();
  bool clock_running() const { return m_clock_thread != nullptr; }
  // Ticks the player manager while the clock is on, until the thread is asked to stop.
  void run_clock(const std::atomic<bool>& stop);

 private:
  // Wakes the clock thread's sleep at once when it is asked to stop.
  struct ClockWake {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
  };
  std::unique_ptr<WorkerThread> m_clock_thread;
  std::shared_ptr<ClockWake> m_clock_wake;

 public:
  // ---- end of turn clock

  // ---- saved games and auto-save
  // Writes the running game into folder\name (a .qsg file): 0, or 20 when there
  // is no game, its engine failed during a command, or any part failed to be
  // written; the previous file of that name stays as it was unless the new one
  // was written completely.
  int32_t save_game(const char* folder, const char* name);
  // Replaces the configuration, engine and seats with the saved game at the
  // path: 0, or a SAVED_GAME_* code when the file cannot be read or is
  // malformed, in which case the controller keeps what it had. When the file
  // read but its seats could not be set up (SAVED_GAME_SEAT_REFUSED when the
  // e-mail player to move does not identify himself) no game is left.
  int32_t load_game(const char* path);
  // One auto-save after a completed turn, run by the engine's turn hook under
  // the game mutex.
  void auto_save();
  static void auto_save_hook();
  // Switch auto-save into numbered slots, or into one file per turn; at most
  // one of the two stays on.
  void toggle_auto_save();
  void toggle_auto_save_by_turn();

 private:
  // Held while the switches flip and while an auto-save reads them and writes;
  // it ranks after the game mutex, so the auto-save may wait for it.
  NamedMutex m_auto_save_lock;  // "GC_ASAVE"

 public:
  // ---- end of saved games and auto-save

  // ---- play-by-e-mail hand-off, successors and saving as a map
  // The windows the hand-off needs beside the screen services. Each one left
  // empty answers as a run without windows does: no file chosen, nothing to leave.
  struct PbemWindows {
    // The save-file dialog: the folder (ending with its separator) and the name
    // the user chose; false when he cancelled.
    std::function<bool(const char* title, const char* filter, const char* extension, const char* start_folder,
                       OwnedString& folder, OwnedString& name)>
        choose_file;
    // The play client shuts the game down and returns to the main menu (1539).
    std::function<void()> leave_game;
  };
  void set_pbem_windows(PbemWindows windows) { m_pbem_windows = std::move(windows); }
  // The last save of a finished game: 0 when the user chose no file, else the
  // save's result.
  int32_t final_save();
  // The player manager's final-save hook: final_save on the global controller.
  static void run_final_save();

  // The running game's map with its cities unowned (.qmp), or the whole situation
  // (.qsn): 0, 20 when there is no engine or no map, or the writer's result.
  int32_t save_as_map(const char* folder, const char* name);
  int32_t save_as_scenario(const char* folder, const char* name);

 private:
  // The save-file dialog for a saved game: false when no file was chosen.
  bool ask_save_file(OwnedString& folder, OwnedString& name);
  // Back to the main menu (1539).
  void leave_pbem_game();
  PbemWindows m_pbem_windows;

 public:
  // ---- end of play-by-e-mail hand-off, successors and saving as a map

  // ---- hosting, login and the network pump
  // Notes the time, creates the accept lock if needed; true when no listening
  // socket is open.
  bool prepare_accept();
  // Lobby: listens on the port for up to max_connections players and posts 2025
  // (wparam: the socket) to the main window for each one accepted, 2024 when an
  // accept fails, 2026 when the accept thread ends. 0; 20 busy or no free place,
  // 67 socket, 68 bind, 69 listen.
  int32_t start_listening(int32_t max_connections, int32_t port, const char* game_password);
  // Ends the accept thread and closes the listening socket; 0.
  int32_t stop_listening();
  void release_accept_slot();
  int32_t accept_count();
  // Sets the count of connections held against the places: the lobby keeps its
  // players when a start that shut the game's hosting down is cancelled.
  void set_accept_count(int32_t count);
  // In game: listens on the game's TCP port (m_config.m_accept_port) for players
  // of network seats that lost their connection. 0, or 67, 68, 69 as above.
  int32_t start_rejoin_listening();
  // The port listened on, or 0 when not listening (the chosen one for port 0).
  int32_t listening_port();
  // Every network seat waits for its player: its RemotePlayer is disabled and its
  // record (seat, configured name and password) is in the re-join list. Call
  // after start_game.
  void await_network_seats();
  // Some seat is played over the network.
  bool has_network_seat() const;
  // A loaded game with network seats listens for their players, who log in
  // again as dropped players do, and starts the pump: 0, or 67, 68, 69 as above.
  // Nothing for a game without network seats.
  int32_t await_returning_players();
  // The network seats whose players are not connected, in seat order.
  std::vector<int32_t> missing_network_seats();
  void add_to_rejoin_list(std::unique_ptr<RemoteConnection> connection);
  // Sends status 2, closes the connection and frees its accept slot. The record
  // is already out of the connection table.
  void drop_connection(std::unique_ptr<RemoteConnection> connection);
  // Lobby hand-over: the transport state of a connection whose player logged in
  // before the game started (its counters carry on), with the network seat, the
  // name and the unscrambled password; false for a bad entry or seat, or a
  // socket or seat already taken. adopt_connections then moves every such
  // connection to the host's receive function and starts the pump.
  bool take_over_connection(std::unique_ptr<SocketEntry> entry, int32_t seat, const char* name, const char* password);
  void adopt_connections();
  void start_pump();
  bool pump_running();
  // The socket manager's error function: a lost connection's seat waits for its
  // player again; posts 1535 (wparam: the error code, lparam: the seat).
  void connection_error_hook(Socket socket);
  // What the host's screen does with that message: every seat is told that the
  // seat's player dropped (the control notice, then "<name> has dropped.(error)",
  // "Unknown" for no seat).
  void note_dropped_player(int32_t seat, int error);
  // The receive function of every host-side connection.
  void store_host_fragment(Socket socket, std::unique_ptr<Fragment> fragment);
  std::size_t connection_count();
  std::size_t rejoin_count();
  // Tests shorten these; the defaults are the game's. A pending connection has
  // grace_ms to log in. After a failed login from an address, the next
  // connection from it is served only after a delay that starts at base_ms and
  // doubles with each further failure up to cap_ms.
  void set_login_grace_ms(uint32_t grace_ms) { m_login_grace_ms = grace_ms; }
  void set_login_retry_delay(uint32_t base_ms, uint32_t cap_ms) {
    m_retry_base_ms = base_ms;
    m_retry_cap_ms = cap_ms;
  }
  // The delay the next connection from the address would wait, in ms.
  uint32_t login_retry_delay(const std::string& address);

 private:
  struct FailedLogins {
    uint32_t count = 0;
    uint32_t until = 0;  // tick before which the address's next connection waits
  };
  // The accept lock, created on first use.
  NamedMutex& accept_lock();
  void join_ended_accept_thread();
  void lobby_accept_loop(const std::atomic<bool>& stop, int32_t places);
  void rejoin_accept_loop(const std::atomic<bool>& stop);
  // Opens m_listen_socket on the port: 0, 67, 68 or 69.
  int32_t open_listener(int32_t port);
  void close_listener();
  // Under "SR_RCV" and the accept lock: enters a newly accepted re-join connection.
  void enter_rejoin_connection(Socket socket, const std::string& address);
  // Drops pending connections whose grace time is over.
  void expire_pending_logins();
  // Sends status 1 to every connection and waits a short while for it to leave.
  void say_goodbye();
  void pump_loop(const std::atomic<bool>& stop);
  // False when the walk over the table must start again.
  bool handle_next_message(RemoteConnection& connection);
  bool handle_status(RemoteConnection& connection, const Fragment& message);
  bool handle_login(RemoteConnection& connection, const Fragment& message);
  void handle_database_request(RemoteConnection& connection);
  void handle_file_request(RemoteConnection& connection, const Fragment& message);
  void handle_command(RemoteConnection& connection, const Fragment& message);
  void handle_client_ready(RemoteConnection& connection);
  // Under the game mutex.
  void complete_login(int32_t seat);
  // Takes the connection out of the table and closes it without a status; a
  // seat it had waits for its player again (seat and name come back, seat -1
  // when it had none). False when the socket is not in the table.
  bool detach_connection(Socket socket, int32_t& seat, std::string& name);
  // A lost connection: detached, its slot freed and 1535 posted; false when unknown.
  bool fail_connection(Socket socket, int error);
  // The seat's network player object, or null.
  RemotePlayer* remote_player(int32_t seat);
  void post_game_text(const char* text);
  void post_seat_notice(int32_t state, int32_t seat);
  void note_failed_login(const std::string& address);

  // Guarded by "SR_RCV" (the socket manager's lock).
  std::map<Socket, std::unique_ptr<RemoteConnection>> m_connections;
  std::map<std::string, FailedLogins> m_failed_logins;
  // Guarded by the accept lock.
  std::vector<std::unique_ptr<RemoteConnection>> m_rejoin_list;
  WorkerThread m_accept_thread;
  std::atomic<bool> m_accept_running{false};  // false once the accept loop returned
  WorkerThread m_pump_thread;
  // Sockets whose failure was reported while the pump was handling a message;
  // the pump detaches them after it. Guarded by "SR_RCV".
  std::vector<std::pair<Socket, int>> m_deferred_failures;  // socket, error code
  // The commands of one pump pass, run once the pass has let go of its locks.
  std::vector<std::pair<SendCommandFunc, std::unique_ptr<Command>>> m_pump_commands;
  std::string m_game_password;  // empty: none
  int32_t m_tcp_port = 0;
  uint32_t m_accept_started = 0;
  std::atomic<uint32_t> m_login_grace_ms{5000};
  std::atomic<uint32_t> m_retry_base_ms{500};
  std::atomic<uint32_t> m_retry_cap_ms{16000};

 public:
  // ---- end of hosting, login and the network pump

  // ---- advertising while hosting
  // Switches the in-game advertisement on or off with the title (null: "Game In
  // Progress") at service host index host; a new host gets a withdrawal at the
  // old one first. Starts the advertising thread when it does not run. True.
  bool set_advertising(bool on, const char* title, int32_t host);
  // Withdraws, stops the advertising thread and every listing request, and
  // forgets the title and the host. Safe to call when nothing runs.
  void stop_advertising();
  // User-interface thread.
  bool advertising_running() const { return m_advertising_thread != nullptr; }
  int32_t advertising_host() const { return m_advertising_host; }
  // The repetition period of the advertisement; 30000 ms unless a test shortens it.
  void set_advertise_period_ms(uint32_t period_ms) { m_advertise_period_ms.store(period_ms); }

 private:
  // The advertising thread's loop, until it is asked to stop.
  void run_advertising(const std::atomic<bool>& stop);
  std::unique_ptr<WorkerThread> m_advertising_thread;
  int32_t m_advertising_host = -1;  // guarded by m_advertising_lock
  std::atomic<uint32_t> m_advertise_period_ms{30000};

 public:
  // ---- end of advertising while hosting

  GameConfig m_config;  // the engine keeps a reference to it: declared before the engine
  std::unique_ptr<RRGE> m_engine;
  std::unique_ptr<RRobinPlayerManager> m_player_manager;
  // One per seat, by seat index; the manager holds the same pointers.
  std::vector<std::unique_ptr<PlayerInterface>> m_players;
  std::deque<ErrorCode> m_errors;
  std::deque<std::string> m_error_details;  // one per error, mostly empty
  bool m_ok = true;
  // The size of the last saved-game stream: the next one reserves room from it,
  // so that a long game record does not move the stream while it grows.
  std::atomic<std::size_t> m_saved_stream_size{0};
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
  // The seats' objects by type: 0, or the code that ends the start. The e-mail
  // seat that identifies itself here is the first one, or the seat a loaded
  // game was handed to when that is an e-mail seat.
  int32_t build_seats(int32_t handed_to = -1);
  // The map of a game whose seats have all registered, when it has none yet:
  // 0, or the map initialisation's code.
  int32_t make_map_once_registered();
  // The player manager over the seats' objects, then the clock.
  void start_player_manager();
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
// Who writes that summary (the set-up screen's builder); null: no summary.
using GameSummaryBuilder = OwnedString (*)();
void set_game_summary_builder(GameSummaryBuilder builder);
