// What the engine and the controller ask of the screens: the progress window,
// message boxes, the deliveries to the current screen and the main window, and
// the questions asked of the user. The program installs its windows'
// implementation; without one the headless implementation writes each call to the
// log and answers with the default, so games run and test without a window.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Source/event_queue.h"
#include "Source/game_event.h"

class Command;
class TerrDB;
class UnitDB;
struct PlayerConfig;

extern "C" {
// The game's command sink (the same type as the plug-in interface's).
typedef int (*SendCommandFunc)(Command* command);
}

// The windows a private message can be posted to.
enum class AppWindow { main, client };

// One private window message posted from any thread. The receiver owns the
// payload: an event, a text, or nothing.
struct AppMessage {
  int32_t id = 0;
  int64_t wparam = 0;
  int64_t lparam = 0;
  std::unique_ptr<GameEvent> event;
  std::string text;
};

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  virtual void progress_begin() = 0;
  virtual void progress_set_title(const char* text) = 0;
  virtual void progress_set_line1(const char* text) = 0;
  virtual void progress_set_line2(const char* text) = 0;
  virtual void progress_set_position(int32_t position) = 0;  // 0..1000
  virtual void progress_show_soon() = 0;
  virtual void progress_end() = 0;
  // An OK box owned by the main window.
  virtual void message_box(const char* title, const char* text) = 0;

  // The deliveries below act headless unless overridden: one log line, and an
  // event or queue handed over is deleted as the screen would after showing it.

  // Hands the event to the current screen at once, on the calling thread (1526).
  virtual void deliver_engine_event(std::unique_ptr<GameEvent> event);
  // Hands the turn report to the current screen from a short-lived thread (1525).
  virtual void deliver_events_async(std::unique_ptr<GameEvent> event);
  // Tells the current screen from a short-lived thread to go on with the turn (1529).
  virtual void deliver_turn_start_async();
  // The current screen's command function from now on (1530).
  virtual void deliver_command_sink(SendCommandFunc send);
  // The databases for the current screen (1528, 1527); the caller keeps them.
  virtual void deliver_unit_db(const UnitDB& units);
  virtual void deliver_terrain_db(const TerrDB& terrain);
  // Requests posted to the main window, which owns them (1532, 1533, 1534).
  virtual void post_buy_request(std::unique_ptr<GameEvent> event);
  virtual void post_place_request(std::unique_ptr<GameEvent> event);
  virtual void post_select_request(std::unique_ptr<GameEvent> event);
  // Held events posted to the main window, which drains and frees the queue (1536).
  virtual void post_event_queue(std::unique_ptr<EventQueue> queue);
  // The player-password dialog of the seat ("Player Position # %d") showing the
  // text; true when the player identified himself. Headless: false, since nobody
  // can type a password.
  // A seat without a name or password gets the ones typed.
  virtual bool ask_player_password(PlayerConfig& seat, const char* text);
  // The "Ready To Send" dialog: true for "Stay And Look" (offered only when
  // allow_stay), false for "Leave Game". Headless: false.
  virtual bool ask_ready_to_send(const char* text, bool allow_stay);

  // Posts the message to the window; it is handled later on the user-interface
  // thread. Headless: one log line, the payload is deleted.
  virtual void post_app_message(AppWindow window, AppMessage message);
  // One of the built-in sounds by number; posted to the user-interface thread.
  // Headless: nothing.
  virtual void play_sound(int32_t sound);
  // The current screen's waiting flag: set while a command waits for its answer.
  virtual void set_screen_waiting(bool waiting);
  // Lets the current screen fetch and dispatch one window message, waiting for
  // one when none is there; false once the program is quitting. Headless: sleeps
  // 1 ms and answers true.
  virtual bool pump_message();
};

class HeadlessScreenServices : public ScreenServices {
 public:
  void progress_begin() override;
  void progress_set_title(const char* text) override;
  void progress_set_line1(const char* text) override;
  void progress_set_line2(const char* text) override;
  void progress_set_position(int32_t position) override;
  void progress_show_soon() override {}
  void progress_end() override;
  void message_box(const char* title, const char* text) override;
};

// The installed implementation; the headless one until the program installs its own.
ScreenServices& screen_services();
// Null puts the headless implementation back. The caller keeps ownership.
void set_screen_services(ScreenServices* services);
