// The player objects: the engine side of each seat of a running game. The game
// controller creates one per seat and owns it; the player manager is the only
// caller of the operations, always with the game mutex held. What an object does
// with the events and requests it gets depends on who sits in the seat.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "Source/player_entry.h"
#include "control/ai_interface.h"
#include "control/named_mutex.h"
#include "control/sockets.h"
#include "control/threads.h"

class SocketManager;
class TerrDB;
class UnitDB;

class PlayerInterface {
 public:
  PlayerInterface(int32_t player, int32_t kind) : m_player(player), m_kind(kind) {}
  PlayerInterface(const PlayerInterface&) = delete;
  PlayerInterface& operator=(const PlayerInterface&) = delete;
  // The pending queue deletes the events still held.
  virtual ~PlayerInterface();

  // Every event passed in is owned by the object from then on. The flags that the
  // requests return are true when the request was taken on; the manager ignores them.
  virtual void on_game_event(std::unique_ptr<GameEvent> event);
  virtual bool start_turn(std::unique_ptr<GameEvent> event) = 0;  // the turn report (type 4)
  virtual bool continue_turn() = 0;
  virtual void set_send_command(SendCommandFunc send) = 0;
  virtual void command_result(int32_t code);
  virtual bool do_buypoints(std::unique_ptr<GameEvent> event) = 0;  // type 23
  virtual bool do_placement(std::unique_ptr<GameEvent> event) = 0;  // type 24
  virtual bool do_selection(std::unique_ptr<GameEvent> event) = 0;  // type 25
  virtual void request_registration();
  virtual int prep_saved_data();
  virtual const uint8_t* get_saved_data();
  virtual void release_saved_data();
  virtual void load_saved_data(const uint8_t* data, int length);
  virtual const char* player_name();
  virtual void suspend();
  // Holds the event for flush_events; an event for player -1 is dropped.
  virtual void queue_event(std::unique_ptr<GameEvent> event);
  // Hands every held event to on_game_event, oldest first.
  virtual void flush_events();

  int32_t m_player;  // the seat index (player number, 0-based)
  int32_t m_kind;    // a SeatType; a play-by-e-mail seat reports SEAT_LOCAL_HUMAN
  EventQueue m_pending;
};

// A human at this machine: everything goes to the current screen.
class LocalPlayer : public PlayerInterface {
 public:
  explicit LocalPlayer(int32_t player) : PlayerInterface(player, SEAT_LOCAL_HUMAN) {}

  void on_game_event(std::unique_ptr<GameEvent> event) override;
  bool start_turn(std::unique_ptr<GameEvent> event) override;
  bool continue_turn() override;
  void set_send_command(SendCommandFunc send) override;
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;
  bool do_placement(std::unique_ptr<GameEvent> event) override;
  bool do_selection(std::unique_ptr<GameEvent> event) override;
  // Hands the held events to the main window as one queue that the window owns.
  void flush_events() override;
};

// What a play-by-e-mail seat needs of the game controller.
class PbemHost {
 public:
  virtual ~PbemHost() = default;
  // Keeps the event for the saved game handed to the seat's human.
  virtual void queue_pbem_event(std::unique_ptr<GameEvent> event) = 0;
  // Saves the game for the player who must move next and hands it to the mail program.
  virtual void hand_off_pbem_game(int32_t player) = 0;
  // The ready question; true when the seat's human identified himself.
  virtual bool ask_seat_credentials(int32_t player, const char* text) = 0;
};

// A human who plays by e-mail at this machine. Only the current seat plays; the
// others keep their events for the saved game and hand the game on.
class PbemPlayer : public LocalPlayer {
 public:
  PbemPlayer(int32_t player, PbemHost* controller) : LocalPlayer(player), m_controller(controller) {}

  bool is_current() const;

  void on_game_event(std::unique_ptr<GameEvent> event) override;
  bool start_turn(std::unique_ptr<GameEvent> event) override;
  bool continue_turn() override;
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;
  bool do_placement(std::unique_ptr<GameEvent> event) override;
  bool do_selection(std::unique_ptr<GameEvent> event) override;
  void request_registration() override;

  PbemHost* m_controller;  // not owned
  uint8_t m_ready = 0;

 private:
  // The request taken by a seat that is not current, or refused at the ready
  // question: false. True when the seat may go on as a local player.
  bool take_request(std::unique_ptr<GameEvent>& event, const char* question);
};

// The current play-by-e-mail seat, -1 when none.
void set_current_pbem_seat(int32_t seat);
int32_t current_pbem_seat();

// A human on another machine: every operation is a message on the seat's
// connection, sent under the object's lock and only while it is enabled.
class RemotePlayer : public PlayerInterface {
 public:
  explicit RemotePlayer(int32_t player);
  ~RemotePlayer() override;

  void on_game_event(std::unique_ptr<GameEvent> event) override;                // 'M'
  bool start_turn(std::unique_ptr<GameEvent> event) override;                   // 'N'
  bool continue_turn() override;                                                // 'n'
  void set_send_command(SendCommandFunc send) override;
  void command_result(int32_t code) override;                                   // 'z'
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;                 // 'O'
  bool do_placement(std::unique_ptr<GameEvent> event) override;                 // 'o'
  bool do_selection(std::unique_ptr<GameEvent> event) override;                 // 'P'
  void suspend() override;

  // Database streaming for the client that is loading the game.
  void reset_database_sync();
  // Sends the next database record ('e', 'd', 'a', 'f', 'c', in that order),
  // enabled or not; true when nothing was left to send.
  bool send_next_database_packet();
  // Stops every send; waits at most 1000 ms for a send under way.
  void disable();
  // The client is back on line.
  void enable();
  bool enabled() const { return m_enabled != 0; }
  void set_socket(Socket socket);
  Socket socket() const { return m_socket; }
  SendCommandFunc send_command() const { return m_send_command; }
  // Takes the login-completion thread; the player stops and joins it when it goes.
  void set_login_thread(std::unique_ptr<WorkerThread> thread);

  // The databases every remote player sends; they also set the program-wide
  // default move costs. The caller keeps both.
  static void set_databases(UnitDB* units, TerrDB* terrain);
  static UnitDB* unit_db();
  static TerrDB* terrain_db();
  // The transport every remote player sends through; not owned.
  static void set_socket_manager(SocketManager* manager);
  static SocketManager* socket_manager();

  int32_t m_db_step = -1;
  int32_t m_icon_index = 0;
  int32_t m_terrain_step = -1;
  Socket m_socket = INVALID_SOCKET;
  SendCommandFunc m_send_command = nullptr;
  NamedMutex m_mutex;  // "RP_MUTEX_%d"
  uint8_t m_enabled = 1;
  std::unique_ptr<WorkerThread> m_login_thread;

 private:
  // Under m_mutex; nothing while disabled.
  void send_if_enabled(char type, const std::vector<uint8_t>& body);
  void send_event(char type, const std::vector<uint8_t>& body);
  // The send itself; the caller holds m_mutex.
  void send_locked(char type, const std::vector<uint8_t>& body);
};

// Nobody sits in the seat: every call is accepted and every event deleted.
class ClosedSeatPlayer : public PlayerInterface {
 public:
  explicit ClosedSeatPlayer(int32_t player) : PlayerInterface(player, SEAT_CLOSED) {}

  bool start_turn(std::unique_ptr<GameEvent> event) override;
  bool continue_turn() override;
  void set_send_command(SendCommandFunc send) override;
  bool do_buypoints(std::unique_ptr<GameEvent> event) override;
  bool do_placement(std::unique_ptr<GameEvent> event) override;
  bool do_selection(std::unique_ptr<GameEvent> event) override;

  SendCommandFunc m_send_command = nullptr;
};
