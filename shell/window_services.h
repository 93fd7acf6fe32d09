// The screen services of the windowed program: progress through the progress
// window, boxes owned by the main window, the local player's deliveries to the
// current screen, private messages posted to the main window.
#pragma once

#include "engine/screen_services.h"

// The "Ready To Send" dialog belongs to a screen above this library, which
// installs it; without it the question is answered as without windows.
using ReadyToSendDialog = bool (*)(const char* text, bool allow_stay);
void set_ready_to_send_dialog(ReadyToSendDialog dialog);

class WindowScreenServices : public ScreenServices {
 public:
  WindowScreenServices() = default;
  // Waits (bounded) for the delivery threads still running.
  ~WindowScreenServices() override;

  void progress_begin() override;
  void progress_set_title(const char* text) override;
  void progress_set_line1(const char* text) override;
  void progress_set_line2(const char* text) override;
  void progress_set_position(int32_t position) override;
  void progress_show_soon() override;
  void progress_end() override;
  void message_box(const char* title, const char* text) override;

  void deliver_engine_event(std::unique_ptr<GameEvent> event) override;
  void deliver_events_async(std::unique_ptr<GameEvent> event) override;
  void deliver_turn_start_async() override;
  void deliver_command_sink(SendCommandFunc send) override;
  void deliver_unit_db(const UnitDB& units) override;
  void deliver_terrain_db(const TerrDB& terrain) override;
  void post_buy_request(std::unique_ptr<GameEvent> event) override;
  void post_place_request(std::unique_ptr<GameEvent> event) override;
  void post_select_request(std::unique_ptr<GameEvent> event) override;
  void post_event_queue(std::unique_ptr<EventQueue> queue) override;
  bool ask_player_password(PlayerConfig& seat, const char* text) override;
  bool ask_ready_to_send(const char* text, bool allow_stay) override;

  void post_app_message(AppWindow window, AppMessage message) override;
  void play_sound(int32_t sound) override;
  bool pump_message() override;

 private:
  // Hands a message to the screen that is current when the window thread takes
  // it: posted, so that the caller never waits for the user and no other thread
  // calls into a screen that the window thread may delete meanwhile.
  void deliver_posted(unsigned msg, GameEvent* event);
};
