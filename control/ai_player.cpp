#include "control/ai_player.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Source/commands.h"
#include "Source/map_events.h"
#include "control/ai_host.h"

namespace {

// The command that ends what the call asked for, for a seat whose plug-in will
// never send it: end the turn, buy nothing, discard the first unit to place
// (the engine asks again for the rest), pass on the city.
std::unique_ptr<Command> ending_command(int32_t seat, int call, const std::vector<BasicId>& to_place) {
  switch (call) {
    case 1: return std::make_unique<BuyUnitsCommand>(seat);
    case 2:
      if (to_place.empty()) return nullptr;
      return std::make_unique<TypeAtLocationCommand>(seat, to_place.front(), false, MapLoc{});
    case 3: return std::make_unique<LocationFlagCommand>(seat, false, MapLoc{});
    default: return std::make_unique<Command>(CMD_END_TURN, seat);
  }
}

}  // namespace

AIPlayer::AIPlayer(int32_t player) : PlayerInterface(player, SEAT_AI) {
  m_mutex.create("QRVL_AI_" + std::to_string(player));
}

AIPlayer::~AIPlayer() {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  std::vector<TurnThread> threads = std::move(m_threads);
  m_threads.clear();
  m_turn_thread = nullptr;
  if (held) m_mutex.release();
  for (TurnThread& t : threads) {
    if (!t.thread || t.thread->is_current()) {
      // Destroyed from its own turn thread: that thread ends by itself after the call.
      if (t.thread) t.thread->stop_and_join();
      continue;
    }
    if (!t.thread->stop(kThreadStopWaitMs)) {
      // The thread holds nothing of this object (it works by seat number), so it
      // is left to end by itself rather than waited for without limit.
      std::fprintf(stderr, "quorvale: AI player %d: a turn thread still runs; left to end by itself\n", m_player);
      t.thread.release();
    }
  }
}

void AIPlayer::on_game_event(std::unique_ptr<GameEvent> event) {
  if (event) ai_set_game_event(event.release(), m_player);
}

bool AIPlayer::start_turn(std::unique_ptr<GameEvent> event) { return start_call(TurnCall::START, std::move(event)); }
bool AIPlayer::continue_turn() { return start_call(TurnCall::CONTINUE, nullptr); }
bool AIPlayer::do_buypoints(std::unique_ptr<GameEvent> event) { return start_call(TurnCall::BUY, std::move(event)); }
bool AIPlayer::do_placement(std::unique_ptr<GameEvent> event) { return start_call(TurnCall::PLACE, std::move(event)); }
bool AIPlayer::do_selection(std::unique_ptr<GameEvent> event) { return start_call(TurnCall::SELECT, std::move(event)); }

void AIPlayer::set_send_command(SendCommandFunc send) {
  m_send_command = send;
  ai_set_send_command_all(send);
}

int AIPlayer::prep_saved_data() { return ai_prep_saved_data(m_player); }
const uint8_t* AIPlayer::get_saved_data() { return ai_get_saved_data(m_player); }
void AIPlayer::release_saved_data() { ai_release_saved_data(m_player); }
void AIPlayer::load_saved_data(const uint8_t* data, int length) { ai_load_saved_data(m_player, data, length); }
const char* AIPlayer::player_name() { return ai_player_name(m_player); }

void AIPlayer::suspend() {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  if (m_turn_thread) m_turn_thread->request_stop();
  if (held) m_mutex.release();
}

std::size_t AIPlayer::turn_thread_count() {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  reap_threads();
  const std::size_t count = m_threads.size();
  if (held) m_mutex.release();
  return count;
}

bool AIPlayer::wait_turn_calls(uint32_t wait_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (turn_thread_count() != 0) {
    if (std::chrono::steady_clock::now() >= end) {
      std::fprintf(stderr, "quorvale: AI player %d: a turn call still runs after %u ms\n", m_player,
                   static_cast<unsigned>(wait_ms));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void AIPlayer::reap_threads() {
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    if (it->done->load() && !it->thread->is_current() && it->thread->stop(kThreadStopWaitMs)) {
      if (m_turn_thread == it->thread.get()) m_turn_thread = nullptr;
      it = m_threads.erase(it);
    } else {
      ++it;
    }
  }
}

bool AIPlayer::start_call(TurnCall call, std::unique_ptr<GameEvent> event) {
  if (call != TurnCall::CONTINUE && (!event || event->m_player != m_player)) return true;

  using Proc = uint32_t (*)(void*);
  Proc proc = nullptr;
  int ending = 0;
  switch (call) {
    case TurnCall::START: proc = ai_start_turn_proc; break;
    case TurnCall::BUY: proc = ai_buypoints_proc; ending = 1; break;
    case TurnCall::PLACE: proc = ai_placement_proc; ending = 2; break;
    case TurnCall::SELECT: proc = ai_selection_proc; ending = 3; break;
    case TurnCall::CONTINUE: proc = ai_continue_turn_proc; break;
  }
  std::vector<BasicId> to_place;
  if (call == TurnCall::PLACE)
    if (const auto* placement = dynamic_cast<const PlacementEvent*>(event.get())) to_place = placement->m_types;

  if (m_mutex.wait(INFINITE) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "quorvale: AI player %d: turn lock unavailable; no turn call made\n", m_player);
    return false;
  }
  reap_threads();

  // The thread works by seat number and copies only, so that it needs nothing
  // of this object while it runs.
  const int32_t seat = m_player;
  const SendCommandFunc send = m_send_command;
  auto done = std::make_shared<std::atomic<bool>>(false);
  GameEvent* argument = event.release();
  auto body = [proc, argument, seat, send, ending, to_place, done](const std::atomic<bool>&) {
    int32_t seat_number = seat;
    proc(argument ? static_cast<void*>(argument) : static_cast<void*>(&seat_number));
    // A faulted plug-in sends nothing more: its seat ends what it was asked at
    // once, or the game would wait for it for ever.
    if (send && ai_seat_faulted(seat))
      if (std::unique_ptr<Command> command = ending_command(seat, ending, to_place)) send(command.get());
    done->store(true);
  };

  auto thread = std::make_unique<WorkerThread>();
  const bool made = thread->create_suspended("AI turn " + std::to_string(seat), body);
  if (!made) {
    std::fprintf(stderr, "quorvale: AI player %d: no turn thread could be made\n", m_player);
    delete argument;
    m_mutex.release();
    return false;
  }
  WorkerThread* started = thread.get();
  m_threads.push_back(TurnThread{std::move(thread), done});
  if (call != TurnCall::CONTINUE) m_turn_thread = started;
  started->resume();
  m_mutex.release();
  return true;
}
