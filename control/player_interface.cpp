/*
 * Carries the game's events, turn starts and requests to the player of one seat, in a way that
 * depends on the kind of seat. A local human gets them through the screen services. A
 * play-by-e-mail seat does the same while it is the current seat; otherwise its events go to the
 * controller and a request hands the game off. A network human gets them as lettered packets, sent
 * under the player's own lock and, except for the database transfer, only while enabled. A closed
 * seat agrees to every request and does nothing. The current e-mail seat, the databases and the
 * socket manager are shared by all players.
 */
#include "control/player_interface.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "control/socket_manager.h"
#include "engine/screen_services.h"
#include "packets/event_packets.h"
#include "packets/pregame_packets.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

// ---- base

PlayerInterface::~PlayerInterface() = default;

// Defaults for seats that have no use for these calls: an event is destroyed, and there is no
// saved data and no name.
void PlayerInterface::on_game_event(std::unique_ptr<GameEvent>) {}
void PlayerInterface::command_result(int32_t) {}
void PlayerInterface::request_registration() {}
int PlayerInterface::prep_saved_data() { return 0; }
const uint8_t* PlayerInterface::get_saved_data() { return nullptr; }
void PlayerInterface::release_saved_data() {}
void PlayerInterface::load_saved_data(const uint8_t*, int) {}
const char* PlayerInterface::player_name() { return nullptr; }
void PlayerInterface::suspend() {}

// Null is kept out of the queue because flush_events takes a null from pop as the end.
void PlayerInterface::queue_event(std::unique_ptr<GameEvent> event) {
  if (event) m_pending.push(std::move(event));
}

// Delivers in the order of the queue. An event queued while another is being delivered goes out in
// the same run.
void PlayerInterface::flush_events() {
  while (std::unique_ptr<GameEvent> event = m_pending.pop()) on_game_event(std::move(event));
}

// ---- local human

void LocalPlayer::on_game_event(std::unique_ptr<GameEvent> event) {
  if (event) screen_services().deliver_engine_event(std::move(event));
}

bool LocalPlayer::start_turn(std::unique_ptr<GameEvent> event) {
  screen_services().deliver_events_async(std::move(event));
  return true;
}

bool LocalPlayer::continue_turn() {
  screen_services().deliver_turn_start_async();
  return true;
}

// The screen services receive the function, since the user's commands start in the window and not
// in this object.
void LocalPlayer::set_send_command(SendCommandFunc send) { screen_services().deliver_command_sink(send); }

bool LocalPlayer::do_buypoints(std::unique_ptr<GameEvent> event) {
  screen_services().post_buy_request(std::move(event));
  return true;
}

bool LocalPlayer::do_placement(std::unique_ptr<GameEvent> event) {
  screen_services().post_place_request(std::move(event));
  return true;
}

bool LocalPlayer::do_selection(std::unique_ptr<GameEvent> event) {
  screen_services().post_select_request(std::move(event));
  return true;
}

void LocalPlayer::flush_events() {
  if (m_pending.empty()) return;
  // The window drains the queue later on its own thread, so it gets a queue of
  // its own rather than this object's.
  auto held = std::make_unique<EventQueue>(std::move(m_pending));
  // A moved-from queue has no state to rely on, so a new one is put in its place for the events
  // that follow.
  m_pending = EventQueue();
  screen_services().post_event_queue(std::move(held));
}

// ---- play-by-e-mail human

namespace {

// The one seat now playing at this machine; -1 until it is set.
int32_t g_current_pbem_seat = -1;

}  // namespace

void set_current_pbem_seat(int32_t seat) { g_current_pbem_seat = seat; }
int32_t current_pbem_seat() { return g_current_pbem_seat; }

bool PbemPlayer::is_current() const { return m_player == current_pbem_seat(); }

// An event for a seat that is not current is kept by the controller instead of being shown to
// whoever is at the screen.
void PbemPlayer::on_game_event(std::unique_ptr<GameEvent> event) {
  if (is_current())
    LocalPlayer::on_game_event(std::move(event));
  else if (m_controller && event)
    m_controller->queue_pbem_event(std::move(event));
}

// True lets the caller go on with the event, which is left untouched. For a seat that is not
// current, the event is queued first and the game is then handed off, so the result is false.
bool PbemPlayer::take_request(std::unique_ptr<GameEvent>& event, const char* question) {
  if (!is_current()) {
    if (m_controller) {
      if (event) m_controller->queue_pbem_event(std::move(event));
      m_controller->hand_off_pbem_game(m_player);
    }
    return false;
  }
  // m_ready remembers a passed check, so the credentials are asked for once while it stays set. A
  // refusal leaves it clear and the next request asks again.
  if (!m_ready) {
    if (!m_controller || !m_controller->ask_seat_credentials(m_player, question)) return false;
    m_ready = 1;
  }
  return true;
}

bool PbemPlayer::start_turn(std::unique_ptr<GameEvent> event) {
  // && moves the event only after take_request has returned true, so it is never moved twice. The
  // other requests below rely on the same order.
  return take_request(event, "Ready To Start?") && LocalPlayer::start_turn(std::move(event));
}

bool PbemPlayer::do_buypoints(std::unique_ptr<GameEvent> event) {
  return take_request(event, "Ready To Buy?") && LocalPlayer::do_buypoints(std::move(event));
}

bool PbemPlayer::do_placement(std::unique_ptr<GameEvent> event) {
  return take_request(event, "Ready To Place Units?") && LocalPlayer::do_placement(std::move(event));
}

bool PbemPlayer::do_selection(std::unique_ptr<GameEvent> event) {
  return take_request(event, "Ready To Select?") && LocalPlayer::do_selection(std::move(event));
}

bool PbemPlayer::continue_turn() {
  // There is no event to continue with, and take_request queues nothing for a null one.
  std::unique_ptr<GameEvent> none;
  return take_request(none, "Ready To continue?") && LocalPlayer::continue_turn();
}

void PbemPlayer::request_registration() {
  if (!is_current() && m_controller) m_controller->hand_off_pbem_game(m_player);
}

// ---- network human

namespace {

// Set once for all network players through the static setters and held as plain pointers, so the
// objects must outlive their use here.
UnitDB* g_remote_units = nullptr;
TerrDB* g_remote_terrain = nullptr;
SocketManager* g_remote_sockets = nullptr;

// How long disable waits for a send under way.
constexpr uint32_t kDisableWaitMs = 1000;

}  // namespace

RemotePlayer::RemotePlayer(int32_t player) : PlayerInterface(player, SEAT_REMOTE_HUMAN) {
  // For player 3 at tick 5000 the lock is named "RP_MUTEX_3_5000".
  m_mutex.create("RP_MUTEX_" + std::to_string(player));
}

// The login thread is joined by its own destructor.
RemotePlayer::~RemotePlayer() = default;

void RemotePlayer::set_databases(UnitDB* units, TerrDB* terrain) {
  g_remote_units = units;
  g_remote_terrain = terrain;
  if (units) set_default_move_costs(units->ovflt, units->orb, units->grnd);
}

UnitDB* RemotePlayer::unit_db() { return g_remote_units; }
TerrDB* RemotePlayer::terrain_db() { return g_remote_terrain; }
void RemotePlayer::set_socket_manager(SocketManager* manager) { g_remote_sockets = manager; }
SocketManager* RemotePlayer::socket_manager() { return g_remote_sockets; }

// The caller must hold m_mutex. m_enabled is not tested here, so send_next_database_packet also
// sends to a player who is not enabled yet.
void RemotePlayer::send_locked(char type, const std::vector<uint8_t>& body) {
  SocketManager* sockets = socket_manager();
  if (!sockets || m_socket == INVALID_SOCKET || body.empty()) return;
  sockets->send_message(m_socket, type, body.data(), body.size());
}

void RemotePlayer::send_if_enabled(char type, const std::vector<uint8_t>& body) {
  if (m_mutex.wait(INFINITE) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "quorvale: player %d: send lock unavailable; '%c' not sent\n", m_player, type);
    return;
  }
  // Tested under the lock, so once disable has had the lock no later packet passes this point.
  if (m_enabled) send_locked(type, body);
  m_mutex.release();
}

// An empty body means the event could not be encoded. It is only logged here; send_locked then
// drops it.
void RemotePlayer::send_event(char type, const std::vector<uint8_t>& body) {
  if (body.empty()) std::fprintf(stderr, "quorvale: player %d: event has no packet form; '%c' not sent\n", m_player, type);
  send_if_enabled(type, body);
}

void RemotePlayer::on_game_event(std::unique_ptr<GameEvent> event) {
  if (event) send_event('M', encode_event_packet(*event));
}

bool RemotePlayer::start_turn(std::unique_ptr<GameEvent> event) {
  if (event) send_event('N', encode_event_packet(*event));
  return true;
}

bool RemotePlayer::continue_turn() {
  // One zero byte, because send_locked sends nothing for an empty body.
  send_if_enabled('n', std::vector<uint8_t>{0});
  return true;
}

void RemotePlayer::set_send_command(SendCommandFunc send) { m_send_command = send; }

void RemotePlayer::command_result(int32_t code) {
  // Sent with the highest byte first: 20 becomes 00 00 00 14 in hexadecimal. Going through
  // unsigned gives negative codes well-defined bytes, so -1 becomes FF FF FF FF.
  const auto u = static_cast<uint32_t>(code);
  send_if_enabled('z', std::vector<uint8_t>{static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                                            static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
}

bool RemotePlayer::do_buypoints(std::unique_ptr<GameEvent> event) {
  if (event) send_event('O', encode_simple_event(*event));
  return true;
}

bool RemotePlayer::do_placement(std::unique_ptr<GameEvent> event) {
  if (event) send_event('o', encode_event_packet(*event));
  return true;
}

bool RemotePlayer::do_selection(std::unique_ptr<GameEvent> event) {
  if (event) send_event('P', encode_simple_event(*event));
  return true;
}

// Only asks the login thread to stop and does not wait for it.
void RemotePlayer::suspend() {
  if (m_login_thread) m_login_thread->request_stop();
}

// -1 marks a header that has not been sent. The next call of send_next_database_packet therefore
// starts again with the unit header, if there is a unit database.
void RemotePlayer::reset_database_sync() {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  m_db_step = -1;
  m_icon_index = 0;
  m_terrain_step = -1;
  if (held) m_mutex.release();
}

// Sends at most one packet per call: the unit header, icon sets, unit types, the terrain header,
// then categories. True means nothing is left. With 2 icon sets, 3 types and 4 categories, 11
// calls return false and the 12th returns true. A missing database is passed over.
bool RemotePlayer::send_next_database_packet() {
  if (m_mutex.wait(INFINITE) != WAIT_OBJECT_0) return false;
  const UnitDB* units = unit_db();
  const TerrDB* terrain = terrain_db();
  bool finished = false;
  if (units && m_db_step < 0) {
    send_locked('e', encode_unit_db_header(*units));
    // From here on m_db_step is the index of the next unit type, but the icon sets go first
    // because their branch is tested earlier.
    m_db_step = 0;
  } else if (units && m_icon_index >= 0 && static_cast<std::size_t>(m_icon_index) < units->icon_sets.size()) {
    // The icon sets are reached by walking from the start, so the container must not change during
    // a transfer or entries would be skipped or repeated.
    auto set = std::next(units->icon_sets.begin(), m_icon_index);
    if (set->second) send_locked('d', encode_icon_set(*set->second));
    ++m_icon_index;
  } else if (units && m_db_step >= 0 && static_cast<std::size_t>(m_db_step) < units->types.size()) {
    if (const UnitType* type = units->types[static_cast<std::size_t>(m_db_step)]) send_locked('a', encode_unit_type(*type));
    ++m_db_step;
  } else if (terrain && m_terrain_step < 0) {
    send_locked('f', encode_terrain_db_header(*terrain));
    m_terrain_step = 0;
  } else if (terrain && static_cast<std::size_t>(m_terrain_step) < terrain->categories.size()) {
    // The step cannot be negative here, since the branch above has already caught that case.
    if (const TerrainCategory* category = terrain->categories[static_cast<std::size_t>(m_terrain_step)])
      send_locked('c', encode_terrain_category(*category));
    ++m_terrain_step;
  } else {
    finished = true;
  }
  m_mutex.release();
  return finished;
}

// The wait is bounded because detach_connection calls this with the sockets mutex held, and a
// stuck send would otherwise stop all network handling.
void RemotePlayer::disable() {
  const bool held = m_mutex.wait(kDisableWaitMs) == WAIT_OBJECT_0;
  if (!held) std::fprintf(stderr, "quorvale: player %d: a send is still under way; disabled all the same\n", m_player);
  m_enabled = 0;
  if (held) m_mutex.release();
}

void RemotePlayer::enable() {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  m_enabled = 1;
  if (held) m_mutex.release();
}

// INVALID_SOCKET makes send_locked drop whatever is sent until a new socket is set.
void RemotePlayer::set_socket(Socket socket) {
  const bool held = m_mutex.wait(INFINITE) == WAIT_OBJECT_0;
  m_socket = socket;
  if (held) m_mutex.release();
}

// Replacing a thread destroys the earlier one, whose destructor joins it, so this must not be
// called from that earlier thread.
void RemotePlayer::set_login_thread(std::unique_ptr<WorkerThread> thread) { m_login_thread = std::move(thread); }

// ---- closed seat

bool ClosedSeatPlayer::start_turn(std::unique_ptr<GameEvent>) { return true; }
bool ClosedSeatPlayer::continue_turn() { return true; }
void ClosedSeatPlayer::set_send_command(SendCommandFunc send) { m_send_command = send; }
bool ClosedSeatPlayer::do_buypoints(std::unique_ptr<GameEvent>) { return true; }
bool ClosedSeatPlayer::do_placement(std::unique_ptr<GameEvent>) { return true; }
bool ClosedSeatPlayer::do_selection(std::unique_ptr<GameEvent>) { return true; }
