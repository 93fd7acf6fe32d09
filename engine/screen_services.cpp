/*
 * Passes the engine's screen requests to an installed implementation, or to a headless one that
 * logs to stderr while none is installed. The bodies given for the base class mostly log as well,
 * and its two questions are answered with no, so a run without a screen never waits for a user.
 * Callers go through screen_services() at the time of use, which makes a newly installed
 * implementation take effect at the next call.
 */
#include "engine/screen_services.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

HeadlessScreenServices headless;
ScreenServices* installed = nullptr;

// The text is optional: "progress" with "Loading" gives "quorvale: progress: Loading", while a
// null text drops the colon too.
void log_line(const char* what, const char* text) {
  std::fprintf(stderr, "quorvale: %s%s%s\n", what, text ? ": " : "", text ? text : "");
}

}  // namespace

void HeadlessScreenServices::progress_begin() { log_line("progress begins", nullptr); }
void HeadlessScreenServices::progress_set_title(const char* text) { log_line("progress", text); }
void HeadlessScreenServices::progress_set_line1(const char* text) { log_line("progress", text); }
void HeadlessScreenServices::progress_set_line2(const char* text) { log_line("progress", text); }
// Positions come many times a second; the log keeps only the texts.
void HeadlessScreenServices::progress_set_position(int32_t) {}
void HeadlessScreenServices::progress_end() { log_line("progress ends", nullptr); }

void HeadlessScreenServices::message_box(const char* title, const char* text) {
  // Null is replaced by an empty string because %s must not be given a null pointer.
  std::fprintf(stderr, "quorvale: %s: %s\n", title ? title : "", text ? text : "");
}

ScreenServices& screen_services() { return installed ? *installed : headless; }

// Stores the bare pointer and takes no ownership, so the object must stay alive until another one
// is set. Null brings the headless services back.
void set_screen_services(ScreenServices* services) { installed = services; }

namespace {

void log_event(const char* what, const GameEvent* event) {
  if (event)
    std::fprintf(stderr, "quorvale: %s: event type %d for player %d\n", what, static_cast<int>(event->m_event_type),
                 static_cast<int>(event->m_player));
  else
    std::fprintf(stderr, "quorvale: %s\n", what);
}

}  // namespace

// The event is taken over by value and destroyed once logged; log_event only borrows the pointer
// and accepts null.
void ScreenServices::deliver_engine_event(std::unique_ptr<GameEvent> event) { log_event("screen event", event.get()); }
void ScreenServices::deliver_events_async(std::unique_ptr<GameEvent> event) { log_event("turn report", event.get()); }
void ScreenServices::deliver_turn_start_async() { log_line("continue turn", nullptr); }
void ScreenServices::deliver_command_sink(SendCommandFunc) { log_line("command function set", nullptr); }
void ScreenServices::deliver_unit_db(const UnitDB&) { log_line("unit database delivered", nullptr); }
void ScreenServices::deliver_terrain_db(const TerrDB&) { log_line("terrain database delivered", nullptr); }
void ScreenServices::post_buy_request(std::unique_ptr<GameEvent> event) { log_event("buy request", event.get()); }
void ScreenServices::post_place_request(std::unique_ptr<GameEvent> event) { log_event("placement request", event.get()); }
void ScreenServices::post_select_request(std::unique_ptr<GameEvent> event) { log_event("selection request", event.get()); }

void ScreenServices::post_event_queue(std::unique_ptr<EventQueue> queue) {
  // The typed zero keeps both arms std::size_t, as %zu requires.
  std::fprintf(stderr, "quorvale: held events: %zu\n", queue ? queue->size() : std::size_t{0});
}

// The seat's configuration is left untouched, and false tells the caller that no password was
// given.
bool ScreenServices::ask_player_password(PlayerConfig&, const char* text) {
  log_line("password question (answered no)", text);
  return false;
}

bool ScreenServices::ask_ready_to_send(const char* text, bool) {
  log_line("ready to send (answered leave)", text);
  return false;
}

void ScreenServices::post_app_message(AppWindow window, AppMessage message) {
  if (message.id == 1704) return;  // network activity: one per message, too many to log
  std::fprintf(stderr, "quorvale: message %d to the %s window\n", message.id,
               window == AppWindow::main ? "main" : "client");
}

void ScreenServices::play_sound(int32_t) {}
void ScreenServices::set_screen_waiting(bool) {}

bool ScreenServices::pump_message() {
  // The short sleep keeps a caller that polls in a loop from using a whole processor core.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}
