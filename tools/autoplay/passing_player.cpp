/*
 * Answers each request with fixed commands: the request methods post them to a queue, and the
 * object's own thread sends them in the order they were posted. One lock guards the queue, the
 * send function and the stop flag, and a condition variable wakes the thread when there is work or
 * it should stop.
 */
#include "tools/autoplay/passing_player.h"

#include <utility>

#include "Source/commands.h"
#include "Source/map_events.h"

// The thread may use the lock and the queue at once, so m_thread has to remain the last member
// declared: members are built in that order.
PassingPlayer::PassingPlayer(int32_t player) : PlayerInterface(player, SEAT_LOCAL_HUMAN), m_thread([this] { run(); }) {}

PassingPlayer::~PassingPlayer() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

bool PassingPlayer::start_turn(std::unique_ptr<GameEvent> event) {
  if (event && event->m_player == m_player) post(std::make_unique<Command>(CMD_END_TURN, m_player));
  return true;
}

bool PassingPlayer::continue_turn() {
  // Asked to go on, the seat also agrees to a shared victory; the engine counts
  // the vote only while the winners are being asked.
  post(std::make_unique<Command>(CMD_AGREE_END_GAME, m_player));
  post(std::make_unique<Command>(CMD_END_TURN, m_player));
  return true;
}

void PassingPlayer::set_send_command(SendCommandFunc send) {
  std::lock_guard<std::mutex> g(m_lock);
  m_send = send;
}

bool PassingPlayer::do_buypoints(std::unique_ptr<GameEvent> event) {
  if (event && event->m_player == m_player) post(std::make_unique<BuyUnitsCommand>(m_player));
  return true;
}

bool PassingPlayer::do_placement(std::unique_ptr<GameEvent> event) {
  const auto* request = dynamic_cast<const PlacementEvent*>(event.get());
  // One unit at a time: the engine asks again for the rest.
  if (request && request->m_player == m_player && !request->m_types.empty())
    post(std::make_unique<TypeAtLocationCommand>(m_player, request->m_types.front(), false, MapLoc{}));
  return true;
}

bool PassingPlayer::do_selection(std::unique_ptr<GameEvent> event) {
  if (event && event->m_player == m_player) post(std::make_unique<LocationFlagCommand>(m_player, false, MapLoc{}));
  return true;
}

void PassingPlayer::post(std::unique_ptr<Command> command) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_commands.push_back(std::move(command));
  }
  m_wake.notify_all();
}

void PassingPlayer::run() {
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    m_wake.wait(g, [this] { return m_stop || !m_commands.empty(); });
    // Stopping comes before sending, so commands still queued at destruction are dropped.
    if (m_stop) return;
    std::unique_ptr<Command> command = std::move(m_commands.front());
    m_commands.pop_front();
    // Copied under the lock and called without it, so that a request arriving during the send can
    // post without blocking. A command taken before a send function is set is discarded.
    SendCommandFunc send = m_send;
    g.unlock();
    if (send) send(command.get());
    g.lock();
  }
}
