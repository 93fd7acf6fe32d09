// The viewer's event pipeline and its playback controls: the observer copies
// each batch under "ECHO_MTX", timer 1051 moves bounded groups to the front
// queue, timer 1050 plays bounded groups; pause holds the game itself still.
#include <algorithm>
#include <cstdio>

#include "Source/game_snapshot.h"
#include "control/game_controller.h"
#include "platform/core/message_box.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "viewer/game_viewer_client.h"
#include "shell/program.h"

using namespace plat;

// Carries game events from the observer to the screen in two stages and runs the playback
// controls. Batches are cloned into the incoming queue under the mutex, transfer_events moves a
// limited number to the front queue, and play_events dispatches from there. A replay skips the
// first stage and fills the front queue straight from the game controller. Pausing stops the play
// timer and locks the game, and resume can restart the front queue alone or unlock the game as
// well.
void GameViewerClient::receive_events(const EventQueue& batch) {
  NamedMutexLock lock(m_echo_mutex);
  append_event_clones(m_incoming_events, batch);
}

bool GameViewerClient::transfer_events() {
  // The wait is limited to 10 ms so a busy observer cannot stall the caller for long. On false
  // nothing has moved, and the events remain queued for a later call.
  if (m_echo_mutex.wait(10) != WAIT_OBJECT_0) return false;
  // The limit bounds how long the mutex is held when many events have piled up.
  for (std::size_t moved = 0; moved < kViewerTransferLimit; ++moved) {
    std::unique_ptr<GameEvent> event = m_incoming_events.pop();
    if (!event) break;
    m_front_events.push(std::move(event));
  }
  m_echo_mutex.release();
  return true;
}

std::size_t GameViewerClient::incoming_count() {
  NamedMutexLock lock(m_echo_mutex);
  return m_incoming_events.size();
}

// The front queue is counted without the mutex; incoming_count takes it, so this call can block
// and must not be made where blocking is unacceptable.
std::size_t GameViewerClient::waiting_events() { return m_front_events.size() + incoming_count(); }

// The target turn itself is visible: when running blind to turn 12, turn 11 is hidden and turn 12
// is shown.
bool GameViewerClient::is_visible_now() const { return !(m_run_blind && m_turn < m_blind_to_turn); }

void GameViewerClient::play_events() {
  // A replay tops up the queue before it runs short: with 5 events per tick and 3 left, more are
  // requested first. Playback pauses only if the queue is still empty after that.
  if (m_replay_mode && m_playing && m_front_events.size() < static_cast<std::size_t>(m_events_per_tick)) {
    if (g_game_controller) g_game_controller->continue_replay(m_front_events);
    if (m_front_events.empty()) {
      // The record is played to its end.
      on_command(g_main_window, CMD_VIEWER_PAUSE, 0);
      return;
    }
  }
  for (int i = 0; i < m_events_per_tick; ++i) {
    // The check comes before the pop, so an event met while busy stays in the queue for a later
    // tick. It is repeated per event because a dispatch may change the busy state.
    if (queue_if_busy(0, 0)) break;
    std::unique_ptr<GameEvent> event = m_front_events.pop();
    if (!event) break;
    dispatch_event(*event);
  }
}

void GameViewerClient::start_playback_timer() {
  // An interval of zero or less becomes 1 ms, which also keeps a negative value from turning into
  // a huge unsigned one.
  if (g_main_window) set_timer(g_main_window, TIMER_VIEWER_PLAY, static_cast<unsigned>(std::max(m_play_interval, 1)));
}
void GameViewerClient::stop_playback_timer() {
  if (g_main_window) kill_timer(g_main_window, TIMER_VIEWER_PLAY);
}
void GameViewerClient::start_transfer_timer() {
  if (g_main_window)
    set_timer(g_main_window, TIMER_VIEWER_TRANSFER, static_cast<unsigned>(std::max(m_transfer_interval, 1)));
}
void GameViewerClient::stop_transfer_timer() {
  if (g_main_window) kill_timer(g_main_window, TIMER_VIEWER_TRANSFER);
}

void GameViewerClient::empty_front_queue() { m_front_events.clear(); }

void GameViewerClient::set_playing(bool playing) {
  // The flag is set even without a menu, since play_events depends on it to refill a replay.
  m_playing = playing;
  if (!m_menu) return;
  auto enable = [this](std::initializer_list<unsigned> ids, bool on) {
    for (unsigned id : ids) enable_menu_item(m_menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  enable({2902, 2217, 2311, 2116, 2117, 2118, 2119, 2120}, true);
  if (playing) {
    enable({223}, true);
    enable({176, 153, 154, 232, 2298, 160, 2292, 2291, 129, 130}, false);
    if (m_replay_mode)
      enable({2299}, false);
    else
      enable({219, 217, 220, 218, 224, 2301}, false);
  } else {
    // This branch mirrors the one above: an item greyed for playing must be enabled here, or it
    // stays grey after a pause.
    enable({223}, false);
    enable({176, 153, 154, 232, 2298, 160, 2292, 2291, 129, 130}, true);
    if (m_replay_mode)
      enable({2299}, true);
    else
      enable({224, 219, 217, 220, 218, 2301}, true);
  }
  // Saving needs a game.
  if (!g_game_controller) enable({176, 153, 154}, false);
}

void GameViewerClient::pause() {
  stop_playback_timer();
  // The perspective at the moment of pausing is remembered so that resume can return to it after
  // the spectator has looked around.
  m_home_perspective = m_player_position;
  set_playing(false);
  if (g_game_controller) g_game_controller->lock_game();
  show_status("Game Paused...", false);
}

void GameViewerClient::resume(bool both_queues) {
  set_playing(true);
  if (both_queues && m_menu) enable_menu_item(m_menu, m_replay_mode ? 2299u : 224u, MF_BYCOMMAND | MF_GRAYED);
  char text[120];
  if (both_queues) {
    if (m_run_blind)
      std::snprintf(text, sizeof text, "Starting Both Queues...(Blind to turn %d)", static_cast<int>(m_blind_to_turn));
    else
      std::snprintf(text, sizeof text, "Starting Both Queues (Not Blind)...");
  } else {
    if (m_run_blind)
      std::snprintf(text, sizeof text, "Starting Front Queue...(Blind %d)", static_cast<int>(m_blind_to_turn));
    else
      std::snprintf(text, sizeof text, "Starting Front Queue...(Not Blind)");
  }
  show_status(text, false);
  // Undoes a temporary change of perspective made during the pause. A permanent one stays, and a
  // negative home means there is nothing to return to.
  if (!m_keep_perspective && m_home_perspective != m_player_position && m_home_perspective >= 0) {
    set_player_view(m_home_perspective);
    show_unit_info(nullptr, 40);
  }
  show_status(text, false);
  start_playback_timer();
  // With the front queue alone the game stays locked, so events already received play out while
  // the game itself stands still.
  if (both_queues && g_game_controller) g_game_controller->unlock_game();
}

void GameViewerClient::run_blind_command() {
  // The busy state spans the dialog, so the busy check in play_events can hold events back while
  // it is open.
  enter_busy();
  run_blind_dialog(*this);
  leave_busy();
  char text[80];
  if (m_run_blind)
    std::snprintf(text, sizeof text, "Have chosen to run blind to turn %d", static_cast<int>(m_blind_to_turn));
  else
    std::snprintf(text, sizeof text, "Have chosen not to run blind");
  show_status(text, false);
}

void GameViewerClient::go_to_end() {
  GameController* controller = g_game_controller;
  // Nothing happens unless a controller exists and its game is over.
  if (!controller || !controller->is_game_over()) return;
  m_active_player = -1;
  m_shown_unit = nullptr;
  m_await_snapshot = true;
  // Events still waiting are discarded without being played, before begin_play is called.
  empty_front_queue();
  start_playback_timer();
  controller->begin_play();
}

void GameViewerClient::start_over() {
  stop_playback_timer();
  empty_front_queue();
  auto refuse = [this](bool box) {
    if (box)
      message_box("The Game cannot be replayed. \r\nEither a final save has not been made, \r\nor the game was "
                  "originally set up not to record.",
                  "", MB_OK);
    show_status("Game cannot be replayed!", false);
  };
  // The order of the tests matters: the queue is examined for events only after begin_replay has
  // had its chance to fill it.
  if (!g_game_controller || !g_game_controller->begin_replay(m_front_events) || m_front_events.empty()) {
    empty_front_queue();
    refuse(true);
    return;
  }
  // Every seat that plays needs its first view from the record.
  std::vector<std::unique_ptr<GameEvent>> snapshots;
  bool missing = false;
  for (const PlayerEntry& seat : m_players) {
    // Closed seats are skipped, as requiring a snapshot from them would refuse the replay.
    if (seat.m_seat_type == SEAT_CLOSED) continue;
    const int32_t player = seat.m_seat_index;
    auto& events = m_front_events.m_events;
    auto it = std::find_if(events.begin(), events.end(), [player](const std::unique_ptr<GameEvent>& e) {
      return e && e->m_event_type == EVENT_SNAPSHOT && e->m_player == player;
    });
    if (it == events.end()) {
      missing = true;
      break;
    }
    // The snapshot is moved out and its empty slot erased, so it is dispatched below and not a
    // second time during playback.
    snapshots.push_back(std::move(*it));
    events.erase(it);
  }
  // One missing snapshot refuses the whole replay. The queue is emptied so that no half-prepared
  // record is left to play.
  if (missing || snapshots.empty()) {
    empty_front_queue();
    refuse(false);
    return;
  }
  m_use_wv = false;
  m_home_perspective = m_player_position;
  // This has to be set before the snapshots are dispatched just below.
  m_await_snapshot = true;
  m_shown_unit = nullptr;
  for (const auto& snapshot : snapshots) dispatch_event(*snapshot);
  // The replay is left paused with its timer stopped; playback begins when resume is called.
  set_playing(false);
  show_status("Game Paused, Ready To Begin...", false);
}

void GameViewerClient::end_game_command() {
  if (busy()) return;
  enter_busy();
  if (message_box("Are you sure you want to end the game?", "You Really Want To Stop?", MB_YESNO) == IDYES &&
      g_game_controller) {
    g_game_controller->end_game();
    // Ending the game resumes both queues, which also unlocks a game that pause had locked.
    resume(true);
  }
  leave_busy();
}
