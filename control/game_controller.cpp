#include "control/game_controller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Source/command.h"
#include "Source/engine_object.h"
#include "control/ai_host.h"
#include "control/ai_player.h"
#include "control/socket_manager.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "engine/terrain_variants.h"
#include "engine/world_builder_bridge.h"
#include "settings/basic_id.h"
#include "settings/util.h"

namespace {

std::atomic<GameController*> g_controller{nullptr};
// True while the user-interface thread holds the game through lock_game.
std::atomic<bool> g_lock_held{false};
// Counts the pauses begun: a pause still waiting for the game, whose pump ran a
// resume (and perhaps a new pause), sees that it is no longer the current one.
std::atomic<uint64_t> g_lock_generation{0};

constexpr const char* kFirstCredentials = "Enter Player Name And Password";
constexpr const char* kMissingCredentials = "Please Enter User Name And Password";

bool lacks_text(const OwnedString& s) { return s.is_null() || s.get()[0] == '\0'; }

bool is_human(SeatType type) { return type == SEAT_LOCAL_HUMAN || type == SEAT_PBEM_HUMAN; }

// Holds a lock for a scope once the wait succeeded; releases only what was taken.
class HeldLock {
 public:
  explicit HeldLock(NamedMutex& mutex) : m_mutex(mutex), m_held(mutex.wait(INFINITE) == WAIT_OBJECT_0) {}
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() {
    if (m_held) m_mutex.release();
  }

 private:
  NamedMutex& m_mutex;
  bool m_held;
};

// The game mutex for reading the engine, when a game is under way.
std::unique_ptr<HeldLock> hold_game_of(RRobinPlayerManager* manager) {
  return manager ? std::make_unique<HeldLock>(manager->game_mutex()) : nullptr;
}

}  // namespace

GameController* game_controller() { return g_controller.load(); }

namespace {
GameSummaryBuilder g_summary_builder = nullptr;
}

void set_game_summary_builder(GameSummaryBuilder builder) { g_summary_builder = builder; }

OwnedString game_summary_hook() { return g_summary_builder ? g_summary_builder() : OwnedString(); }

GameController::GameController() : m_socket_manager(std::make_unique<SocketManager>()) {
  m_advertising_lock.create("GC_ADV_LOCK");
  m_auto_save_lock.create("GC_ASAVE");
  set_final_save_hook(&GameController::run_final_save);
  m_socket_manager->set_error_callback([this](Socket socket) { connection_error_hook(socket); });
  // The host's fault boxes go through the screens, which show them without
  // blocking the turn thread that reports them.
  set_ai_message_box([](const char* caption, const char* text) { screen_services().message_box(caption, text); });
  g_controller.store(this);
}

GameController::~GameController() {
  for (const auto& object : m_players)
    if (object && object->m_kind == SEAT_AI) object->suspend();
  shut_down_game(true);
  shut_down_hosting();
  m_socket_manager.reset();
  if (final_save_hook() == &GameController::run_final_save) set_final_save_hook(nullptr);
  GameController* self = this;
  g_controller.compare_exchange_strong(self, nullptr);
}

// ---- errors

void GameController::push_error(ErrorCode code, std::string detail) {
  m_errors.push_back(code);
  m_error_details.push_back(std::move(detail));
  m_ok = false;
}

void GameController::clear_errors() {
  m_errors.clear();
  m_error_details.clear();
  m_ok = true;
}

std::string GameController::error_text(std::size_t i) const {
  if (i >= m_errors.size()) return std::string();
  const char* text = get_error_text(m_errors[i]);
  std::string out = text ? text : "";
  if (!m_error_details[i].empty()) out += ": " + m_error_details[i];
  return out;
}

std::string GameController::ai_script_path(const PlayerConfig& seat) {
  if (lacks_text(seat.m_ai_script_folder) || lacks_text(seat.m_ai_script_file)) return std::string();
  return std::string(seat.m_ai_script_folder.get()) + "\\" + seat.m_ai_script_file.get();
}

// ---- start and shut-down

int32_t GameController::start_game() {
  // A game still built would have its engine and seats overwritten.
  if (m_engine || m_player_manager || !m_players.empty()) shut_down_game(false);

  set_next_object_id(0);
  clear_errors();
  m_config.m_unit_db.prepare_for_game();

  if (m_config.m_rules.m_def_ctf_vc && !m_config.m_unit_db.find_type(BasicId("FG")))
    return fail_start(GC_NO_FLAG_UNIT, true);

  m_engine = std::make_unique<RRGE>(m_config);
  m_engine->m_in_contact = m_config.m_rules.m_def_ctf_vc || m_config.m_rules.m_def_koth_vc || !has_pbem_seat();
  m_engine->m_abdicate_hook = [](int32_t player) {
    if (GameController* controller = game_controller()) controller->add_successor(player);
  };
  m_engine->m_turn_hook = &GameController::auto_save_hook;
  m_engine->m_summary_hook = &game_summary_hook;

  if (const int32_t result = start_engine(); result != 0) return fail_start(result, true);

  set_ai_databases(&m_config.m_unit_db, &m_config.m_terr_db);
  if (const int32_t result = build_seats(); result != 0) return fail_start(result, result != GC_START_REFUSED);
  if (const int32_t result = make_map_once_registered(); result != 0) return fail_start(result, true);

  start_player_manager();
  return 0;
}

int32_t GameController::make_map_once_registered() {
  // A game by e-mail is set up without its map while seats still register;
  // the machine at which the last seat identified itself makes it, before
  // anyone is shown the game.
  if (!m_engine || m_engine->m_map || needs_pbem_registration()) return 0;
  return m_engine->initialize_map();
}

void GameController::start_player_manager() {
  std::vector<PlayerInterface*> objects;
  objects.reserve(m_players.size());
  for (const auto& object : m_players) objects.push_back(object.get());
  m_player_manager = std::make_unique<RRobinPlayerManager>(m_engine.get(), std::move(objects));
  start_clock();
}

int32_t GameController::start_engine() {
  return needs_pbem_registration() ? m_engine->setup_game() : m_engine->start_game();
}

int32_t GameController::build_seats(int32_t handed_to) {
  const std::size_t count = m_config.m_players.size();
  const bool email_game = m_config.m_rules.m_oppo_type == 2;
  auto plays_by_email = [&](int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) return false;
    const PlayerConfig* seat = m_config.m_players[static_cast<std::size_t>(index)].get();
    if (!seat) return false;
    const SeatType type = seat->m_seat_type;
    return type == SEAT_PBEM_HUMAN || (email_game && type == SEAT_LOCAL_HUMAN);
  };
  if (!plays_by_email(handed_to)) handed_to = -1;
  m_players.clear();
  m_players.resize(count);
  set_current_pbem_seat(-1);
  ScreenServices& screen = screen_services();

  for (std::size_t i = 0; i < count; ++i) {
    PlayerConfig* seat = m_config.m_players[i].get();
    if (!seat) continue;
    const auto index = static_cast<int32_t>(i);
    if (m_seat_factory) {
      if (std::unique_ptr<PlayerInterface> object = m_seat_factory(*seat)) {
        m_players[i] = std::move(object);
        continue;
      }
    }
    switch (seat->m_seat_type) {
      case SEAT_LOCAL_HUMAN:
        if (m_config.m_rules.m_oppo_type != 2) {
          screen.deliver_unit_db(m_config.m_unit_db);
          screen.deliver_terrain_db(m_config.m_terr_db);
          m_players[i] = std::make_unique<LocalPlayer>(index);
          break;
        }
        // In an e-mail game every human at this machine plays by e-mail.
        seat->m_seat_type = SEAT_PBEM_HUMAN;
        [[fallthrough]];
      case SEAT_PBEM_HUMAN: {
        screen.deliver_unit_db(m_config.m_unit_db);
        screen.deliver_terrain_db(m_config.m_terr_db);
        auto object = std::make_unique<PbemPlayer>(index, this);
        PbemPlayer* player = object.get();
        m_players[i] = std::move(object);
        if (current_pbem_seat() < 0 && (handed_to < 0 || index == handed_to)) {
          if (!ask_seat_credentials(index, kFirstCredentials)) return GC_START_REFUSED;
          player->m_ready = 1;
          set_current_pbem_seat(index);
        }
        break;
      }
      case SEAT_REMOTE_HUMAN:
        RemotePlayer::set_socket_manager(m_socket_manager.get());
        RemotePlayer::set_databases(&m_config.m_unit_db, &m_config.m_terr_db);
        m_players[i] = std::make_unique<RemotePlayer>(index);
        break;
      case SEAT_AI: {
        const auto& registry = m_config.m_ai_registry.entries;
        const AIRegistryEntry* entry =
            seat->m_ai_index >= 0 && static_cast<std::size_t>(seat->m_ai_index) < registry.size()
                ? registry[static_cast<std::size_t>(seat->m_ai_index)]
                : nullptr;
        if (!entry || !entry->dll_name) {
          std::fprintf(stderr, "quorvale: seat %d names no installed AI player\n", static_cast<int>(index));
          return GC_AI_SETUP_FAILED;
        }
        const std::string script = ai_script_path(*seat);
        std::unique_ptr<AIPlayer> object(
            create_ai_player(entry->dll_name, script.empty() ? nullptr : script.c_str(), index));
        if (!object) return GC_AI_SETUP_FAILED;
        if (const char* name = object->player_name(); name && name[0] != '\0') seat->m_name = name;
        m_players[i] = std::move(object);
        break;
      }
      case SEAT_CLOSED:
        m_players[i] = std::make_unique<ClosedSeatPlayer>(index);
        if (i < m_engine->m_in_play.size()) m_engine->m_in_play[i] = 0;
        break;
      default: break;
    }
  }
  return 0;
}

int32_t GameController::fail_start(ErrorCode code, bool push) {
  shut_down_game(false);
  if (push) push_error(code);
  return code;
}

void GameController::begin_play() {
  if (m_player_manager) m_player_manager->start();
}

void GameController::shut_down_game(bool discard_seats) {
  // A pause still held is let go: the threads stopped below may be waiting for it.
  unlock_game();
  shut_down_hosting();
  stop_clock();

  // The seats leave the manager before their objects go, so that a turn thread
  // or the initialisation still under way reaches none of them: their commands
  // answer 20 from now on.
  std::vector<std::unique_ptr<PlayerInterface>> objects = std::move(m_players);
  m_players.clear();
  if (m_player_manager) {
    HeldLock game(m_player_manager->game_mutex());
    m_player_manager->halt();
    for (int32_t seat = 0; seat < m_player_manager->m_player_count; ++seat) m_player_manager->set_player(seat, nullptr);
  }
  for (const auto& object : objects)
    if (object && object->m_kind == SEAT_AI) object->suspend();
  objects.clear();  // each AI player waits for its turn threads here

  m_player_manager.reset();
  m_engine.reset();
  unload_ai_plugins();
  m_config.m_pending_events.clear();
  clear_per_game_state();
  if (discard_seats) m_config.m_players.clear();
}

void GameController::clear_per_game_state() {
  // Whatever way a game ends, the next one (started or loaded, in this
  // controller or another) finds nothing of it.
  wb_reset_current_terrain_db();
  reset_edge_choice();
  reset_game_globals();
  set_ai_databases(nullptr, nullptr);
  RemotePlayer::set_databases(nullptr, nullptr);
  set_current_pbem_seat(-1);
}

// ---- pausing the game

void GameController::lock_game() {
  if (g_lock_held.load() || !m_player_manager) return;
  g_lock_held.store(true);
  const uint64_t generation = ++g_lock_generation;
  m_holds_controller_lock = m_player_manager->controller_lock().wait(INFINITE) == WAIT_OBJECT_0;
  // The windows stay responsive while a command or a dispatch finishes.
  NamedMutex& game = m_player_manager->game_mutex();
  uint32_t result = game.wait(1);
  while (result == WAIT_TIMEOUT) {
    if (m_pump) m_pump();
    // The pump may have run a resume: taking the game now would hold it with
    // nobody left to let it go.
    if (!g_lock_held.load() || g_lock_generation.load() != generation) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = game.wait(1);
  }
  m_holds_game_mutex = result == WAIT_OBJECT_0;
  if (!m_holds_game_mutex && assert_switch_on()) show_assertion("X==WAIT_OBJECT_0", "GameController", __LINE__);
}

void GameController::unlock_game() {
  if (!g_lock_held.load()) return;
  if (m_player_manager) {
    if (m_holds_game_mutex) m_player_manager->game_mutex().release();
    if (m_holds_controller_lock) m_player_manager->controller_lock().release();
  }
  m_holds_game_mutex = false;
  m_holds_controller_lock = false;
  g_lock_held.store(false);
}

bool GameController::game_locked() const { return g_lock_held.load(); }

// ---- the running game

bool GameController::has_human_in_play() const {
  if (!m_engine) return false;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  for (std::size_t i = 0; i < m_config.m_players.size(); ++i) {
    const PlayerConfig* seat = m_config.m_players[i].get();
    if (seat && is_human(seat->m_seat_type) && i < m_engine->m_in_play.size() && m_engine->m_in_play[i]) return true;
  }
  return false;
}

void GameController::set_event_observer(PlayerManager::BatchObserver observer) {
  if (!m_player_manager) return;
  // A dispatch on another thread may be calling the observer.
  HeldLock game(m_player_manager->game_mutex());
  m_player_manager->set_observer(std::move(observer));
}

bool GameController::is_game_over() const {
  if (!m_engine) return false;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  return m_engine->m_phase == PHASE_GAME_OVER;
}

void GameController::copy_terrain_grid(std::vector<std::vector<uint16_t>>& grid) const {
  if (!m_engine) return;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  const GameMap* map = m_engine->m_map.get();
  if (!map) return;
  const int32_t width = std::min<int32_t>(map->width(), static_cast<int32_t>(grid.size()));
  for (int32_t x = 0; x < width; ++x) {
    auto& column = grid[static_cast<std::size_t>(x)];
    const int32_t height = std::min<int32_t>(map->height(), static_cast<int32_t>(column.size()));
    for (int32_t y = 0; y < height; ++y) column[static_cast<std::size_t>(y)] = map->terrain_at_xy(x, y);
  }
}

std::unique_ptr<GameSnapshot> GameController::player_snapshot(int32_t player) {
  if (!m_engine) return nullptr;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  return m_engine->build_game_snapshot(player);
}

bool GameController::begin_replay(EventQueue& events) {
  if (!m_engine) return false;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  if (!m_config.m_record_game || m_engine->m_phase != PHASE_GAME_OVER) return false;
  m_engine->rewind_records();
  if (m_engine->read_record_batch() == 0) return false;
  m_engine->replay_records(events);
  return !events.empty();
}

void GameController::continue_replay(EventQueue& events) {
  if (!m_engine) return;
  std::unique_ptr<HeldLock> game = hold_game_of(m_player_manager.get());
  if (!m_config.m_record_game || m_engine->m_phase != PHASE_GAME_OVER) return;
  if (m_engine->read_record_batch() > 0) m_engine->replay_records(events);
}

void GameController::halt_play() {
  if (!m_player_manager) return;
  // Set without waiting for the game, which the computer players' commands could
  // keep taking first for turns on end; every command looks at it under the game
  // mutex, so it lands between two of them all the same.
  m_player_manager->halt();
  // Their turn calls are waited for with no lock held; a command of theirs that
  // waits for the game is answered at once now.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kThreadStopWaitMs);
  for (const auto& object : m_players) {
    if (!object || object->m_kind != SEAT_AI) continue;
    object->suspend();
    auto* ai = dynamic_cast<AIPlayer*>(object.get());
    if (!ai) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    ai->wait_turn_calls(static_cast<uint32_t>(std::max<int64_t>(left.count(), 0)));
  }
}

void GameController::end_game() {
  if (!m_engine || !m_player_manager) return;
  // Nothing more is played, by any seat, between here and the end: the game
  // ends where it stood, with no computer player's turn call still running.
  halt_play();
  {
    HeldLock game(m_player_manager->game_mutex());
    if (m_engine->m_phase == PHASE_GAME_OVER) return;
  }

  // A command waiting for the pause to end may finish in between; the lock is
  // let go and taken back only when this thread holds it.
  NamedMutex& controller_lock = m_player_manager->controller_lock();
  if (controller_lock.release()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controller_lock.wait(INFINITE);
  }

  HeldLock game(m_player_manager->game_mutex());
  if (m_engine->m_phase == PHASE_GAME_OVER) return;
  const Command command(CMD_END_GAME, -1);
  EventQueue events;
  const int32_t result = m_engine->execute_command(command, events);
  if (result != 0)
    std::fprintf(stderr, "quorvale: the engine refused to end the game (%d)\n", static_cast<int>(result));
  m_player_manager->dispatch_events(events);
}

std::unique_ptr<PlayerInterface> GameController::replace_seat(int32_t seat, std::unique_ptr<PlayerInterface> object) {
  const auto slot = static_cast<std::size_t>(seat);
  if (slot >= m_players.size()) return object;
  std::unique_ptr<PlayerInterface> old = std::move(m_players[slot]);
  m_players[slot] = std::move(object);
  if (m_player_manager) m_player_manager->set_player(seat, m_players[slot].get());
  return old;
}

void GameController::close_all_seats() {
  if (!m_player_manager) return;
  std::vector<std::unique_ptr<PlayerInterface>> old;
  {
    HeldLock controller(m_player_manager->controller_lock());
    // The manager reads the seats while it dispatches, under the game mutex.
    HeldLock game(m_player_manager->game_mutex());
    for (std::size_t i = 0; i < m_players.size(); ++i) {
      const auto seat = static_cast<int32_t>(i);
      old.push_back(replace_seat(seat, std::make_unique<ClosedSeatPlayer>(seat)));
    }
  }
  // Deleted with no lock held: an AI player waits for its turn thread, whose
  // command may be waiting for the game.
  for (const auto& object : old)
    if (object && object->m_kind == SEAT_AI) object->suspend();
  old.clear();
}

// ---- play by e-mail

bool GameController::has_pbem_seat() const {
  for (const auto& seat : m_config.m_players)
    if (seat && seat->m_seat_type == SEAT_PBEM_HUMAN) return true;
  return false;
}

bool GameController::needs_pbem_registration() const {
  if (!has_pbem_seat()) return false;
  for (const auto& seat : m_config.m_players)
    if (seat && is_human(seat->m_seat_type) && !seat->registered())
      return true;
  return false;
}

void GameController::queue_pbem_event(std::unique_ptr<GameEvent> event) {
  if (event) m_config.m_pending_events.push_back(std::move(event));
}

bool GameController::ask_seat_credentials(int32_t player, const char* text) {
  if (m_engine && m_engine->m_phase == PHASE_GAME_OVER) return true;
  if (player < 0 || static_cast<std::size_t>(player) >= m_config.m_players.size()) return false;
  PlayerConfig* seat = m_config.m_players[static_cast<std::size_t>(player)].get();
  if (!seat) return false;
  const char* message = seat->registered() ? text : kMissingCredentials;
  return screen_services().ask_player_password(*seat, message);
}

// ---- successors, clock and hosting

