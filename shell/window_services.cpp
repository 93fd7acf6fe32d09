#include "shell/window_services.h"

#include <cstdio>

#include "Source/game_event.h"
#include "engine/player_config.h"
#include "platform/gui/message_loop.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/program.h"
#include "shell/progress_window.h"
#include "shell/sound.h"
#include "shell/ui_call.h"

using namespace plat;

WindowScreenServices::~WindowScreenServices() = default;

void WindowScreenServices::progress_begin() { ::progress_begin(nullptr); }
void WindowScreenServices::progress_set_title(const char* text) { ::progress_set_title(text); }
void WindowScreenServices::progress_set_line1(const char* text) { ::progress_set_line1(text); }
void WindowScreenServices::progress_set_line2(const char* text) { ::progress_set_line2(text); }
void WindowScreenServices::progress_set_position(int32_t position) { ::progress_set_position(position); }
void WindowScreenServices::progress_show_soon() { ::progress_show_soon(); }
void WindowScreenServices::progress_end() { ::progress_end(); }

// Posted even from the UI thread, so that the caller (a turn thread or the
// engine's report) never waits for the user.
void WindowScreenServices::message_box(const char* title, const char* text) {
  if (!g_main_window) {
    std::fprintf(stderr, "quorvale: %s: %s\n", title ? title : "", text ? text : "");
    return;
  }
  post_message(g_main_window, UM_SERVICE_MESSAGE_BOX, reinterpret_cast<WParam>(dup_string(title ? title : "")),
               reinterpret_cast<LParam>(dup_string(text ? text : "")));
}

void WindowScreenServices::deliver_engine_event(std::unique_ptr<GameEvent> event) {
  if (!g_current_screen) return;
  g_current_screen->on_app_message(g_main_window, UM_GAME_EVENT, 0, reinterpret_cast<LParam>(event.release()));
}

void WindowScreenServices::deliver_posted(unsigned msg, GameEvent* event) {
  if (!g_main_window || !post_message(g_main_window, msg, 0, reinterpret_cast<LParam>(event))) delete event;
}

void WindowScreenServices::deliver_events_async(std::unique_ptr<GameEvent> event) {
  deliver_posted(UM_TURN_START_EVENTS, event.release());
}
void WindowScreenServices::deliver_turn_start_async() { deliver_posted(UM_CONTINUE_TURN, nullptr); }

void WindowScreenServices::deliver_command_sink(SendCommandFunc send) {
  if (g_current_screen)
    g_current_screen->on_app_message(g_main_window, UM_COMMAND_SINK, 0, reinterpret_cast<LParam>(send));
}
void WindowScreenServices::deliver_unit_db(const UnitDB& units) {
  if (g_current_screen)
    g_current_screen->on_app_message(g_main_window, UM_UNIT_DB, 0,
                                     reinterpret_cast<LParam>(const_cast<UnitDB*>(&units)));
}
void WindowScreenServices::deliver_terrain_db(const TerrDB& terrain) {
  if (g_current_screen)
    g_current_screen->on_app_message(g_main_window, UM_TERRAIN_DB, 0,
                                     reinterpret_cast<LParam>(const_cast<TerrDB*>(&terrain)));
}

namespace {
void post_event(unsigned msg, std::unique_ptr<GameEvent> event) {
  if (!g_main_window) return;  // nobody to take it: the event goes with the pointer
  post_message(g_main_window, msg, 0, reinterpret_cast<LParam>(event.release()));
}
}  // namespace

void WindowScreenServices::post_buy_request(std::unique_ptr<GameEvent> event) {
  post_event(UM_BUY_POINTS_REQUEST, std::move(event));
}
void WindowScreenServices::post_place_request(std::unique_ptr<GameEvent> event) {
  post_event(UM_PLACEMENT_REQUEST, std::move(event));
}
void WindowScreenServices::post_select_request(std::unique_ptr<GameEvent> event) {
  post_event(UM_CITY_SELECTION_REQUEST, std::move(event));
}
void WindowScreenServices::post_event_queue(std::unique_ptr<EventQueue> queue) {
  if (!g_main_window) return;
  post_message(g_main_window, UM_EVENT_QUEUE, 0, reinterpret_cast<LParam>(queue.release()));
}

bool WindowScreenServices::ask_player_password(PlayerConfig& seat, const char* text) {
  // The dialog belongs to the UI thread: a worker (the game's start, the
  // engine's turn) waits for it there, and the seat keeps what was typed.
  bool answered = false;
  const bool ran = run_on_ui_thread([&] {
    if (g_current_screen) answered = g_current_screen->ask_player_password(seat, text);
  });
  if (!ran) return ScreenServices::ask_player_password(seat, text);
  return answered;
}

namespace {
ReadyToSendDialog g_ready_to_send = nullptr;
}  // namespace

void set_ready_to_send_dialog(ReadyToSendDialog dialog) { g_ready_to_send = dialog; }

bool WindowScreenServices::ask_ready_to_send(const char* text, bool allow_stay) {
  // The hand-off may come from a worker (a loaded game's start); the dialog
  // runs on the UI thread while it waits.
  const ReadyToSendDialog dialog = g_ready_to_send;
  if (!dialog) return ScreenServices::ask_ready_to_send(text, allow_stay);
  bool stay = false;
  if (!run_on_ui_thread([&] { stay = dialog(text, allow_stay); })) return ScreenServices::ask_ready_to_send(text, allow_stay);
  return stay;
}

void WindowScreenServices::post_app_message(AppWindow, AppMessage message) {
  // The screens take their messages through the main window's procedure.
  if (!g_main_window) return ScreenServices::post_app_message(AppWindow::main, std::move(message));
  LParam lp = static_cast<LParam>(message.lparam);
  const bool event = message.event != nullptr;
  const bool text = !event && !message.text.empty();
  if (event) lp = reinterpret_cast<LParam>(message.event.release());
  else if (text) lp = reinterpret_cast<LParam>(dup_string(message.text.c_str()));
  if (post_message(g_main_window, static_cast<unsigned>(message.id), static_cast<WParam>(message.wparam), lp)) return;
  // The window is going: nobody will take the payload.
  if (event) delete reinterpret_cast<GameEvent*>(lp);
  if (text) delete[] reinterpret_cast<char*>(lp);
}

void WindowScreenServices::play_sound(int32_t sound) {
  // Off the UI thread the registry posts the request to the main window.
  ::play_sound(static_cast<int>(sound));
}

bool WindowScreenServices::pump_message() {
  if (!on_ui_thread()) return ScreenServices::pump_message() && !g_quit;
  ClientBase::pump_message();
  return !g_quit;
}
