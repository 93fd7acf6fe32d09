#include "control/ai_host.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Source/game_event.h"
#include "control/ai_player.h"
#include "platform/core/fault_text.h"
#include "platform/core/message_box.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

constexpr const char* kFaultCaption = "AI DLL Error";

// The exports one seat calls, bound from its library.
struct SeatBinding {
  AIPluginLibrary* library = nullptr;
  AISetGameEventFunc set_game_event = nullptr;
  AIStartYourTurnFunc start_your_turn = nullptr;
  AIDoBuypointsFunc do_buypoints = nullptr;
  AIDoSelectionFunc do_selection = nullptr;
  AIDoPlacementFunc do_placement = nullptr;
  AIContYourTurnFunc cont_your_turn = nullptr;
  AIPrepSavedDataFunc prep_saved_data = nullptr;
  AIGetSavedDataFunc get_saved_data = nullptr;
  AIReleaseSavedDataFunc release_saved_data = nullptr;
  AILoadSavedDataFunc load_saved_data = nullptr;
  AIGetPlayerNameFunc get_player_name = nullptr;
};

struct HostState {
  std::vector<std::unique_ptr<AIPluginLibrary>> libraries;  // in load order
  std::map<int32_t, SeatBinding> seats;
  UnitDB* units = nullptr;
  TerrDB* terrain = nullptr;
  AIMessageBoxFunc message_box = nullptr;

  // Forgets everything of the game. The message box stays: it is the program's.
  void reset() {
    libraries.clear();
    seats.clear();
    units = nullptr;
    terrain = nullptr;
  }
};

HostState& host() {
  static HostState state;
  return state;
}

// Events a plug-in faulted on. The fault may have left one half-written, and
// deleting it could fault again outside any guard; there is at most one per seat
// of a faulted library, so they are kept instead.
void keep_event(GameEvent* event) {
  static std::mutex lock;
  static auto* kept = new std::vector<GameEvent*>;  // never destroyed: the events stay reachable
  std::lock_guard<std::mutex> guard(lock);
  kept->push_back(event);
}

void show_fault_box(const char* text) {
  if (AIMessageBoxFunc show = host().message_box)
    show(kFaultCaption, text);
  else
    plat::message_box(nullptr, text, kFaultCaption, plat::MB_OK);
}

template <class Fn>
Fn export_of(const AIPluginLibrary& lib, AIExport which) {
  return reinterpret_cast<Fn>(plat::library_symbol(lib.m_handle, kAIExportNames[which]));
}

bool has_every_export(plat::LibraryHandle lib) {
  for (const char* name : kAIExportNames)
    if (!plat::library_symbol(lib, name)) return false;
  return true;
}

const SeatBinding* binding(int32_t seat) {
  auto& seats = host().seats;
  auto it = seats.find(seat);
  return it == seats.end() ? nullptr : &it->second;
}

enum class CallOutcome { RAN, SKIPPED, FAULTED };

// One call into the seat's plug-in. A library that faulted is not called; the
// first fault of a library marks it and, for calls that tell the user, shows the
// box naming the seat, the fault and the address.
template <class Call>
CallOutcome call_plugin(int32_t seat, AIPluginLibrary& lib, bool tell_user, Call&& call) {
  if (lib.m_faulted.load()) return CallOutcome::SKIPPED;
  plat::CrashInfo info;
  if (plat::run_guarded(call, &info)) return CallOutcome::RAN;
  if (!lib.m_faulted.exchange(true) && tell_user) {
    std::uintptr_t address = 0;
    get_exception_address(info, &address);
    show_fault_box(ai_exception_text(seat, info.kind, address));
  }
  return CallOutcome::FAULTED;
}

// CPU time of the turn calls, by seat: what the plug-in spent in the turn thread.
std::mutex g_turn_cpu_lock;
std::map<int32_t, uint64_t> g_turn_cpu_ns;

uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

template <class Call>
void timed_turn_call(int32_t seat, Call&& call) {
  const uint64_t start = thread_cpu_ns();
  call();
  const uint64_t spent = thread_cpu_ns() - start;
  std::lock_guard lock(g_turn_cpu_lock);
  g_turn_cpu_ns[seat] += spent;
}

// The turn calls that take the request event: the event names the seat.
template <class Fn>
uint32_t run_event_call(void* argument, Fn SeatBinding::*member) {
  auto* event = static_cast<GameEvent*>(argument);
  if (!event) return 0;
  const int32_t seat = event->m_player;
  const SeatBinding* b = binding(seat);
  Fn fn = b ? b->*member : nullptr;
  if (!fn) {
    delete event;
    return 0;
  }
  if (call_plugin(seat, *b->library, true, [&] { fn(event, seat); }) == CallOutcome::FAULTED)
    keep_event(event);
  else
    delete event;
  return 0;
}

void release_library(AIPluginLibrary& lib) {
  if (!lib.m_faulted.load()) {
    if (auto release_all = export_of<AIReleaseAllFunc>(lib, AI_RELEASE_ALL)) release_all();
    plat::free_library(lib.m_handle);
  } else {
    // Unloading runs the library's own clean-up code, which the fault may have broken.
    plat::run_guarded([&] { plat::free_library(lib.m_handle); });
  }
  lib.m_handle = nullptr;
}

}  // namespace

bool validate_ai_plugin(const char* dll_name) {
  if (!dll_name) return false;
  plat::LibraryHandle lib = plat::load_library(dll_name);
  if (!lib) return false;
  const bool complete = has_every_export(lib);
  if (auto release_all = reinterpret_cast<AIReleaseAllFunc>(plat::library_symbol(lib, "ReleaseAll")))
    release_all();
  plat::free_library(lib);
  return complete;
}

void set_ai_databases(UnitDB* units, TerrDB* terrain) {
  host().units = units;
  host().terrain = terrain;
  if (units) set_default_move_costs(units->ovflt, units->orb, units->grnd);
}

AIPlayer* create_ai_player(const char* dll_name, const char* script_path, int32_t seat) {
  if (!dll_name || seat < 0) return nullptr;
  HostState& state = host();
  AIPluginLibrary* lib = nullptr;
  for (const auto& loaded : state.libraries)
    if (loaded->m_dll_name == dll_name) lib = loaded.get();

  std::unique_ptr<AIPluginLibrary> fresh;
  if (!lib) {
    plat::LibraryHandle handle = plat::load_library(dll_name);
    if (!handle) return nullptr;
    // Names that differ only in case reach the same file and so the same instance,
    // which must not be initialised a second time.
    for (const auto& loaded : state.libraries)
      if (loaded->m_handle == handle) lib = loaded.get();
    if (lib) {
      plat::free_library(handle);  // the list holds its own reference
    } else if (!has_every_export(handle)) {
      // A missing export would be called through a null pointer later.
      plat::free_library(handle);
      return nullptr;
    } else {
      fresh = std::make_unique<AIPluginLibrary>();
      fresh->m_handle = handle;
      fresh->m_dll_name = dll_name;
      lib = fresh.get();
      export_of<AIInitializeFunc>(*lib, AI_INITIALIZE)();
      export_of<AISetDatabasesFunc>(*lib, AI_SET_DATABASES)(state.units, state.terrain);
    }
  }

  // A library that faulted is not asked to build; the seat is bound all the same
  // and plays as its other seats do, ending its turns at once.
  if (!lib->m_faulted.load() && !export_of<AIBuildNewAIFunc>(*lib, AI_BUILD_NEW_AI)(seat, script_path)) {
    if (fresh) release_library(*fresh);
    return nullptr;
  }

  SeatBinding b;
  b.library = lib;
  b.set_game_event = export_of<AISetGameEventFunc>(*lib, AI_SET_GAME_EVENT);
  b.start_your_turn = export_of<AIStartYourTurnFunc>(*lib, AI_START_YOUR_TURN);
  b.do_buypoints = export_of<AIDoBuypointsFunc>(*lib, AI_DO_BUYPOINTS);
  b.do_selection = export_of<AIDoSelectionFunc>(*lib, AI_DO_SELECTION);
  b.do_placement = export_of<AIDoPlacementFunc>(*lib, AI_DO_PLACEMENT);
  b.cont_your_turn = export_of<AIContYourTurnFunc>(*lib, AI_CONT_YOUR_TURN);
  b.prep_saved_data = export_of<AIPrepSavedDataFunc>(*lib, AI_PREP_SAVED_DATA);
  b.get_saved_data = export_of<AIGetSavedDataFunc>(*lib, AI_GET_SAVED_DATA);
  b.release_saved_data = export_of<AIReleaseSavedDataFunc>(*lib, AI_RELEASE_SAVED_DATA);
  b.load_saved_data = export_of<AILoadSavedDataFunc>(*lib, AI_LOAD_SAVED_DATA);
  b.get_player_name = export_of<AIGetPlayerNameFunc>(*lib, AI_GET_PLAYER_NAME);
  state.seats[seat] = b;

  if (++lib->m_seat_count == 1) state.libraries.push_back(std::move(fresh));
  return new AIPlayer(seat);
}

void unload_ai_plugins() {
  HostState& state = host();
  while (!state.libraries.empty()) {
    std::unique_ptr<AIPluginLibrary> lib = std::move(state.libraries.front());
    state.libraries.erase(state.libraries.begin());
    release_library(*lib);
  }
  state.reset();
  std::lock_guard lock(g_turn_cpu_lock);
  g_turn_cpu_ns.clear();
}

void ai_set_send_command_all(SendCommandFunc send) {
  for (const auto& lib : host().libraries)
    if (!lib->m_faulted.load()) export_of<AISetSendCommandFunc>(*lib, AI_SET_SEND_COMMAND)(send);
}

void ai_set_game_event(GameEvent* event, int32_t seat) {
  const SeatBinding* b = binding(seat);
  if (b && b->set_game_event && event)
    call_plugin(seat, *b->library, true, [&] { b->set_game_event(event, seat); });
  delete event;
}

uint32_t ai_start_turn_proc(void* event) {
  const int32_t seat = event ? static_cast<GameEvent*>(event)->m_player : -1;
  uint32_t result = 0;
  timed_turn_call(seat, [&] { result = run_event_call(event, &SeatBinding::start_your_turn); });
  return result;
}
uint32_t ai_buypoints_proc(void* event) { return run_event_call(event, &SeatBinding::do_buypoints); }
uint32_t ai_placement_proc(void* event) { return run_event_call(event, &SeatBinding::do_placement); }
uint32_t ai_selection_proc(void* event) { return run_event_call(event, &SeatBinding::do_selection); }

uint32_t ai_continue_turn_proc(void* seat_number) {
  if (!seat_number) return 0;
  const int32_t seat = *static_cast<const int32_t*>(seat_number);
  const SeatBinding* b = binding(seat);
  if (b && b->cont_your_turn)
    timed_turn_call(seat, [&] { call_plugin(seat, *b->library, true, [&] { b->cont_your_turn(seat); }); });
  return 0;
}

uint64_t ai_turn_cpu_ns(int32_t seat) {
  std::lock_guard lock(g_turn_cpu_lock);
  const auto it = g_turn_cpu_ns.find(seat);
  return it == g_turn_cpu_ns.end() ? 0 : it->second;
}

int ai_prep_saved_data(int32_t seat) {
  const SeatBinding* b = binding(seat);
  if (!b || !b->prep_saved_data) return 0;
  int size = 0;
  if (call_plugin(seat, *b->library, false, [&] { size = b->prep_saved_data(seat); }) != CallOutcome::RAN)
    return 0;
  // The saved-game writer copies this many bytes; a negative count is no data.
  return size < 0 ? 0 : size;
}

const uint8_t* ai_get_saved_data(int32_t seat) {
  const SeatBinding* b = binding(seat);
  if (!b || !b->get_saved_data) return nullptr;
  const uint8_t* data = nullptr;
  if (call_plugin(seat, *b->library, false, [&] { data = b->get_saved_data(seat); }) != CallOutcome::RAN)
    return nullptr;
  return data;
}

void ai_release_saved_data(int32_t seat) {
  const SeatBinding* b = binding(seat);
  if (b && b->release_saved_data && !b->library->m_faulted.load()) b->release_saved_data(seat);
}

void ai_load_saved_data(int32_t seat, const uint8_t* data, int size) {
  const SeatBinding* b = binding(seat);
  if (b && b->load_saved_data)
    call_plugin(seat, *b->library, true, [&] { b->load_saved_data(seat, size, data); });
}

const char* ai_player_name(int32_t seat) {
  const SeatBinding* b = binding(seat);
  if (!b || !b->get_player_name) return nullptr;
  const char* name = nullptr;
  if (call_plugin(seat, *b->library, false, [&] { name = b->get_player_name(seat); }) != CallOutcome::RAN)
    return nullptr;
  return name;
}

bool ai_seat_faulted(int32_t seat) {
  const SeatBinding* b = binding(seat);
  return b && b->library->m_faulted.load();
}

const char* ai_exception_text(int player, int kind, std::uintptr_t address) {
  // One buffer per thread: two turn threads may fault at once.
  thread_local char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s", plat::fault_text(player, kind, address).c_str());
  return buffer;
}

int get_exception_address(const plat::CrashInfo& info, std::uintptr_t* address) {
  if (address) *address = info.address;
  return 1;
}

void set_ai_message_box(AIMessageBoxFunc show) { host().message_box = show; }
