#include "control/player_manager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <thread>

#include "Source/command.h"
#include "Source/game_snapshot.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "control/ai_host.h"
#include "control/player_interface.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "platform/core/crash_guard.h"
#include "settings/util.h"

namespace {

std::atomic<PlayerManager*> g_running{nullptr};
// Changed only with the game mutex held; atomic so that other threads may read them.
std::atomic<int32_t> g_dispatch_depth{0};
std::atomic<int32_t> g_command_depth{0};
std::atomic<FinalSaveHook> g_final_save_hook{nullptr};

constexpr const char* kReportTitle = "Please Report";

// The turn-control events, in the order in which one of a batch is acted on.
constexpr int32_t kActOrder[] = {EVENT_CONTINUE_TURN,     EVENT_TURN_REPORT, EVENT_BUY_POINTS,
                                 EVENT_PLACEMENT,         EVENT_CITY_SELECTION, EVENT_CONTINUE_TURN_ALT,
                                 EVENT_GAME_ENDED_BY_AGREEMENT, EVENT_REGISTER};

bool is_turn_control(int32_t type) {
  for (int32_t t : kActOrder)
    if (t == type) return true;
  return false;
}

void assertion(const char* expression) {
  if (assert_switch_on()) show_assertion(expression, __FILE__, __LINE__);
}

void log_dropped(const char* why, const GameEvent& event) {
  std::fprintf(stderr, "quorvale: event type %d for player %d dropped: %s\n", static_cast<int>(event.m_event_type),
               static_cast<int>(event.m_player), why);
}

// One level of a depth counter for a scope: it goes back down however the
// scope is left, an exception included.
class DepthLevel {
 public:
  explicit DepthLevel(std::atomic<int32_t>& depth) : m_depth(depth) { m_depth.fetch_add(1); }
  DepthLevel(const DepthLevel&) = delete;
  DepthLevel& operator=(const DepthLevel&) = delete;
  ~DepthLevel() { m_depth.fetch_sub(1); }

 private:
  std::atomic<int32_t>& m_depth;
};

// How often a wait that gives up once play is halted looks at the flag.
constexpr uint32_t kGiveUpSliceMs = 5;

// Holds a lock for a scope once the wait succeeded; releases only what was taken.
class HeldLock {
 public:
  HeldLock(NamedMutex& mutex, uint32_t timeout_ms) : m_mutex(mutex), m_held(mutex.wait(timeout_ms) == WAIT_OBJECT_0) {}
  // Waits without limit, unless `give_up` (when given) becomes true first.
  HeldLock(NamedMutex& mutex, const std::atomic<bool>* give_up) : m_mutex(mutex), m_held(take(mutex, give_up)) {}
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { release(); }
  bool held() const { return m_held; }
  void release() {
    if (m_held) m_mutex.release();
    m_held = false;
  }

 private:
  static bool take(NamedMutex& mutex, const std::atomic<bool>* give_up) {
    if (!give_up) return mutex.wait(INFINITE) == WAIT_OBJECT_0;
    uint32_t result = mutex.wait(kGiveUpSliceMs);
    while (result == WAIT_TIMEOUT && !give_up->load()) result = mutex.wait(kGiveUpSliceMs);
    return result == WAIT_OBJECT_0;
  }

  NamedMutex& m_mutex;
  bool m_held;
};

}  // namespace

// ---- base

PlayerManager::PlayerManager(GE* engine, std::vector<PlayerInterface*> players)
    : m_player_count(static_cast<int32_t>(players.size())), m_engine(engine), m_players(std::move(players)) {
  m_game_mutex.create("QRVL_PM");
  m_controller_lock.create("CONT_LOCK");
  m_message_lock.create("GC_MSG");
  g_running.store(this);
}

PlayerManager::~PlayerManager() {
  PlayerManager* self = this;
  g_running.compare_exchange_strong(self, nullptr);
}

PlayerInterface* PlayerManager::player(int32_t seat) const {
  if (seat < 0 || seat >= m_player_count || static_cast<std::size_t>(seat) >= m_players.size()) return nullptr;
  return m_players[static_cast<std::size_t>(seat)];
}

void PlayerManager::add_player(PlayerInterface* player) {
  m_players.push_back(player);
  m_player_count = static_cast<int32_t>(m_players.size());
}

void PlayerManager::set_player(int32_t seat, PlayerInterface* player) {
  if (seat >= 0 && static_cast<std::size_t>(seat) < m_players.size()) m_players[static_cast<std::size_t>(seat)] = player;
}

void PlayerManager::post_message(const char* text) {
  if (!text) return;
  HeldLock game(m_game_mutex, 1);
  if (!game.held()) {
    HeldLock messages(m_message_lock, INFINITE);
    m_messages.emplace_back(text);
    return;
  }
  EventQueue queue;
  if (m_engine) m_engine->send_message_to_all(text, queue);
  dispatch_events(queue);
}

// ---- round robin

RRobinPlayerManager::RRobinPlayerManager(GE* engine, std::vector<PlayerInterface*> players)
    : PlayerManager(engine, std::move(players)) {}

RRobinPlayerManager::~RRobinPlayerManager() {
  // The thread tests its stop flag between snapshots and then lets go of the game.
  if (m_init_thread) m_init_thread->stop_and_join();
  m_init_thread.reset();
}

int32_t RRobinPlayerManager::execute_command(int32_t caller_kind, const Command& command) {
  const int32_t seat = command.m_player;
  PlayerInterface* object = player(seat);
  if (!object) return 20;

  const int32_t kind = object->m_kind;
  bool allowed = false;
  if (kind == SEAT_LOCAL_HUMAN || kind == SEAT_PBEM_HUMAN)
    allowed = caller_kind == SEAT_LOCAL_HUMAN || caller_kind == SEAT_PBEM_HUMAN;
  else if (kind == SEAT_REMOTE_HUMAN || kind == SEAT_AI)
    allowed = caller_kind == kind;
  if (!allowed) {
    object->command_result(20);
    return 20;
  }

  // Whoever halts the game waits for the computer players' turn calls, perhaps
  // while it holds the game paused, so their commands stop waiting once halted.
  const std::atomic<bool>* give_up = caller_kind == SEAT_AI ? &m_halted : nullptr;
  HeldLock game(m_game_mutex, give_up);
  if (!game.held()) {
    // The seat's object may be on its way out with the game: it is not told.
    if (halted()) return 20;
    std::fprintf(stderr, "quorvale: the game lock is unavailable; command %d of player %d refused\n",
                 static_cast<int>(command.m_command_type), static_cast<int>(seat));
    object->command_result(20);
    return 20;
  }
  // What the engine allows once the game is over (another seat's view, messages)
  // still goes through.
  if (halted() && m_engine && m_engine->m_phase < PHASE_GAME_OVER) {
    if (PlayerInterface* now = player(seat)) now->command_result(20);
    return 20;
  }
  if (g_command_depth.load() != 0 && command.m_command_type != CMD_AGREE_END_GAME) {
    game.release();
    assertion("NO_DUP_PROCESS");
    char text[96];
    std::snprintf(text, sizeof text, "DUP_ERROR = %d (Player %d)", static_cast<int>(command.m_command_type),
                  static_cast<int>(seat + 1));
    screen_services().message_box(kReportTitle, text);
    object->command_result(21);
    return 21;
  }

  int32_t result = 20;
  {
    const DepthLevel depth(g_command_depth);
    EventQueue queue;
    result = m_engine ? m_engine->execute_command(command, queue) : 20;
    dispatch_events(queue);
    // The dispatch may have replaced the seat's object (a successor seat).
    if (PlayerInterface* now = player(seat)) now->command_result(result);
  }
  game.release();

  // A command does not return while the user-interface thread holds the game frozen.
  HeldLock frozen(m_controller_lock, give_up);
  return result;
}

bool RRobinPlayerManager::dispatch_events(EventQueue& queue) {
  if (queue.empty()) return false;
  if (g_dispatch_depth.load() != 0 && m_engine && m_engine->m_phase < PHASE_GAME_OVER) {
    assertion("OUT_OF_SYNC_EVENT");
    char text[96];
    std::snprintf(text, sizeof text, "Sync Error: Player # %d (Turn %d)", static_cast<int>(m_engine->m_cur_player + 1),
                  static_cast<int>(m_engine->m_turn));
    screen_services().message_box(kReportTitle, text);
  }
  // A receiver that throws leaves the depth as it found it.
  std::optional<DepthLevel> depth(std::in_place, g_dispatch_depth);

  {
    // Texts posted while the game was busy go first, before the batch's own events.
    HeldLock messages(m_message_lock, INFINITE);
    if (messages.held() && !m_messages.empty()) {
      EventQueue texts;
      for (const std::string& text : m_messages)
        if (m_engine) m_engine->send_message_to_all(text.c_str(), texts);
      m_messages.clear();
      for (auto it = texts.m_events.rbegin(); it != texts.m_events.rend(); ++it)
        queue.m_events.push_front(std::move(*it));
    }
  }

  if (m_engine) m_engine->record_events(queue);
  if (m_observer) m_observer(queue);

  std::map<int32_t, std::unique_ptr<GameEvent>> kept;
  bool final_save_taken = false;
  while (std::unique_ptr<GameEvent> event = queue.pop()) {
    if (final_save_taken) continue;  // nothing follows the final save
    const int32_t type = event->m_event_type;
    // The final save needs no seat; every other event is for a seat of the game.
    if (type != EVENT_GAME_ENDED_BY_AGREEMENT && !player(event->m_player)) {
      log_dropped("no such seat", *event);
      continue;
    }
    if (is_turn_control(type)) {
      std::unique_ptr<GameEvent>& slot = kept[type];
      if (slot) log_dropped("a later one of its type replaced it", *slot);
      slot = std::move(event);
      if (type == EVENT_GAME_ENDED_BY_AGREEMENT) final_save_taken = true;
      continue;
    }
    player(event->m_player)->on_game_event(std::move(event));
  }

  depth.reset();

  std::unique_ptr<GameEvent> chosen;
  for (int32_t type : kActOrder) {
    auto it = kept.find(type);
    if (it == kept.end()) continue;
    if (!chosen)
      chosen = std::move(it->second);
    else
      log_dropped("another turn-control event of the batch was acted on", *it->second);
  }
  if (!chosen) return false;
  // A halted game asks no seat to act again; only the final save still runs.
  if (halted() && chosen->m_event_type != EVENT_GAME_ENDED_BY_AGREEMENT) {
    deliver_report_contents(std::move(chosen));
    return false;
  }
  act_on(std::move(chosen));
  return true;
}

void RRobinPlayerManager::deliver_report_contents(std::unique_ptr<GameEvent> event) {
  // The engine made the units and refreshed the views of the turn start
  // already: a seat whose turn will not begin still takes them into its model,
  // or a game saved now would keep a view of the seat that misses its own units.
  auto* report = dynamic_cast<TurnReportEvent*>(event.get());
  if (!report || event->m_event_type != EVENT_TURN_REPORT) return;
  PlayerInterface* object = player(event->m_player);
  if (!object) return;
  g_dispatch_depth.fetch_add(1);
  for (EventQueue* part : {&report->m_new_units, &report->m_updates})
    while (std::unique_ptr<GameEvent> e = part->pop()) object->on_game_event(std::move(e));
  g_dispatch_depth.fetch_sub(1);
}

void RRobinPlayerManager::act_on(std::unique_ptr<GameEvent> event) {
  const int32_t type = event->m_event_type;
  const int32_t seat = event->m_player;
  if (type == EVENT_GAME_ENDED_BY_AGREEMENT) {
    if (FinalSaveHook hook = g_final_save_hook.load()) hook();
    return;
  }
  PlayerInterface* object = player(seat);
  if (!object) return;  // the seats were checked when the event was kept
  switch (type) {
    case EVENT_CONTINUE_TURN:
    case EVENT_CONTINUE_TURN_ALT: object->continue_turn(); break;
    case EVENT_REGISTER: object->request_registration(); break;
    default:
      if (m_engine) m_engine->m_turn_started[seat] = 1;
      if (type == EVENT_TURN_REPORT)
        object->start_turn(std::move(event));
      else if (type == EVENT_BUY_POINTS)
        object->do_buypoints(std::move(event));
      else if (type == EVENT_PLACEMENT)
        object->do_placement(std::move(event));
      else
        object->do_selection(std::move(event));
      break;
  }
}

void RRobinPlayerManager::clock_tick() {
  HeldLock game(m_game_mutex, INFINITE);
  if (!game.held() || !m_engine || halted()) return;
  EventQueue queue;
  m_engine->clock_tick(queue);
  dispatch_events(queue);
}

void RRobinPlayerManager::start() {
  HeldLock game(m_game_mutex, INFINITE);
  if (!game.held() || !m_engine) return;
  GameConfig& config = *m_engine->m_gsi;
  EventQueue queue;

  // Events kept from a play-by-e-mail hand-off; a seat that got its snapshot
  // among them needs no new one.
  std::vector<bool> has_snapshot(static_cast<std::size_t>(m_player_count), false);
  for (std::unique_ptr<GameEvent>& event : config.m_pending_events) {
    if (!event) continue;
    if (event->m_event_type == EVENT_SNAPSHOT && event->m_player >= 0 && event->m_player < m_player_count)
      has_snapshot[static_cast<std::size_t>(event->m_player)] = true;
    queue.push(std::move(event));
  }
  config.m_pending_events.clear();

  if (!m_need_registration && m_engine->pbem_seat_in_play()) {
    for (const auto& seat : config.m_players) {
      if (!seat || (seat->m_seat_type != SEAT_LOCAL_HUMAN && seat->m_seat_type != SEAT_PBEM_HUMAN)) continue;
      if (!seat->registered()) m_need_registration = 1;
    }
  }

  bool need_init = false;
  EventQueue watched;
  for (int32_t seat = 0; seat < m_player_count; ++seat) {
    if (has_snapshot[static_cast<std::size_t>(seat)]) continue;
    PlayerInterface* object = player(seat);
    if (!object) {
      std::fprintf(stderr, "quorvale: seat %d has no player object; left out of the start\n", static_cast<int>(seat));
      continue;
    }
    switch (object->m_kind) {
      case SEAT_LOCAL_HUMAN:
        screen_services().deliver_unit_db(config.m_unit_db);
        screen_services().deliver_terrain_db(config.m_terr_db);
        object->set_send_command(send_command_local);
        break;
      case SEAT_PBEM_HUMAN: object->set_send_command(send_command_local); break;
      case SEAT_REMOTE_HUMAN: object->set_send_command(send_command_remote); break;
      case SEAT_AI: object->set_send_command(send_command_ai); break;
      case SEAT_CLOSED: object->set_send_command(send_command_closed); break;
      default: break;
    }
    if (m_need_registration) continue;
    if (m_engine->m_phase == PHASE_GAME_OVER && object->m_kind == SEAT_AI) {
      // A computer player is not started again, but whoever watches the game
      // still takes its view of the final state.
      if (m_observer)
        if (std::unique_ptr<GameSnapshot> snapshot = m_engine->build_game_snapshot(seat))
          watched.push(std::move(snapshot));
      continue;
    }
    if (std::unique_ptr<GameSnapshot> snapshot = m_engine->build_game_snapshot(seat)) {
      queue.push(std::move(snapshot));
      need_init = true;
    }
  }

  if (!watched.empty()) m_observer(watched);

  if (need_init) {
    while (std::unique_ptr<GameEvent> event = queue.pop()) m_init_queue.push(std::move(event));
    m_init_done.store(false);
    auto thread = std::make_unique<WorkerThread>();
    if (thread->create_suspended("player initialisation",
                                 [this](const std::atomic<bool>& stop) { run_initialization(stop); })) {
      m_init_thread = std::move(thread);
      m_init_thread->resume();
      game.release();
      // Gives the thread its start before the caller goes on.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return;
    }
    // Without a thread the snapshots are handed out here.
    std::fprintf(stderr, "quorvale: no initialisation thread could be made; players initialised at once\n");
    static const std::atomic<bool> never{false};
    run_initialization(never);
    return;
  }

  if (!dispatch_events(queue) && !halted()) {
    m_engine->play(queue);
    dispatch_events(queue);
  }
}

void RRobinPlayerManager::run_initialization(const std::atomic<bool>& stop) {
  HeldLock game(m_game_mutex, INFINITE);
  if (!game.held()) {
    m_init_done.store(true);
    return;
  }
  ScreenServices& screen = screen_services();
  screen.progress_begin();
  screen.progress_set_position(0);
  screen.progress_set_title("Initializing Players");
  screen.progress_set_line1("Initializing Players");
  screen.progress_show_soon();
  const int32_t total = m_engine && m_engine->m_total_players > 0 ? m_engine->m_total_players : 1;
  const int32_t step = 1000 / total;
  int32_t position = 0;

  while (!stop.load() && !m_init_queue.empty() && m_init_queue.m_events.front()->m_event_type == EVENT_SNAPSHOT) {
    std::unique_ptr<GameEvent> snapshot = m_init_queue.pop();
    const int32_t shown = snapshot->m_player + 1;
    char waiting[64];
    char complete[64];
    std::snprintf(waiting, sizeof waiting, "Player %d being initialized, please wait...", static_cast<int>(shown));
    std::snprintf(complete, sizeof complete, "Player %d initialization complete.", static_cast<int>(shown));
    EventQueue batch;
    for (int32_t p = 0; p < m_player_count; ++p) batch.push(std::make_unique<MessageEvent>(p, waiting));
    screen.progress_set_line2(waiting);
    batch.push(std::move(snapshot));
    for (int32_t p = 0; p < m_player_count; ++p) batch.push(std::make_unique<MessageEvent>(p, complete));
    screen.progress_set_line2(complete);
    const bool acted = dispatch_events(batch);
    position += step;
    screen.progress_set_position(position);
    if (acted) assertion("!res");
  }
  // The players are initialised: the window goes before play goes on, since
  // what follows may ask the user something (a hand-off's "Ready To Send").
  screen.progress_end();

  if (!stop.load()) {
    bool acted = false;
    if (!m_init_queue.empty()) acted = dispatch_events(m_init_queue);
    if (!acted && m_engine && !halted()) {
      m_engine->play(m_init_queue);
      dispatch_events(m_init_queue);
    }
  }
  game.release();
  m_init_done.store(true);
}

bool RRobinPlayerManager::initializing() { return m_init_thread && !m_init_done.load(); }

bool RRobinPlayerManager::wait_initialized(uint32_t timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (initializing()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// ---- the command functions

namespace {

int send_through(int32_t kind, Command* command) {
  PlayerManager* manager = g_running.load();
  if (!manager || !command) return 20;
  return manager->execute_command(kind, *command);
}

}  // namespace

PlayerManager* running_player_manager() { return g_running.load(); }

int send_command_local(Command* command) { return send_through(SEAT_LOCAL_HUMAN, command); }
int send_command_remote(Command* command) { return send_through(SEAT_REMOTE_HUMAN, command); }
int send_command_closed(Command* command) { return send_through(SEAT_CLOSED, command); }

int send_command_ai(Command* command) {
  try {
    return send_through(SEAT_AI, command);
  } catch (...) {
    // The engine failed on the plug-in's command and its state can no longer be
    // trusted: the game stops where it stands and nothing of it is saved from
    // here on. The exception goes no further, since it would have to unwind
    // through the plug-in; the user is told which player sent the command, and
    // the plug-in gets the refusal.
    if (PlayerManager* manager = g_running.load()) manager->mark_engine_failed();
    const int player = command ? command->m_player : -1;
    screen_services().message_box("Internal Engine Error", ai_exception_text(player, plat::CRASH_OTHER, 0));
    return 20;
  }
}

void set_final_save_hook(FinalSaveHook hook) { g_final_save_hook.store(hook); }
FinalSaveHook final_save_hook() { return g_final_save_hook.load(); }

int32_t dispatch_depth() { return g_dispatch_depth.load(); }
int32_t command_depth() { return g_command_depth.load(); }
