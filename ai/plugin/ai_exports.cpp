// The computer-player library's exports: 23 functions over the one manager that
// Initialize creates. The build option picks the variant: with
// QUORVALE_AI_EXTERNAL_SCRIPT the player needs the script the host names,
// without it the player reads the installation's default script.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "Source/game_event.h"
#include "ai/ai_library.h"
#include "ai/debug_log.h"
#include "ai/plugin_ai_player.h"
#include "ai/plugin_manager.h"
#include "control/ai_interface.h"
#include "settings/mt_random.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

#define AI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#ifdef QUORVALE_AI_EXTERNAL_SCRIPT
using BuildManager = OskelundManager;
#else
using BuildManager = BrannockManager;
#endif

AIPluginManager* g_manager = nullptr;

// The answers of the build, also before Initialize.
const BuildManager& build_constants() {
  static const BuildManager constants;
  return constants;
}

// Set up when the library is loaded. A manager the host did not release goes
// when the library is unloaded; what its players use is made first, so that it
// is destroyed after them.
struct LibraryLifetime {
  LibraryLifetime() {
    ai_library();
    debug_log_path();
    build_constants();
    // A seeded run must not replay the game's own sequences inside the library.
    mt_main_instance().set_seed_offset(4);
    mt_second_instance().set_seed_offset(5);
  }
  ~LibraryLifetime() {
    delete g_manager;
    g_manager = nullptr;
  }
};
const LibraryLifetime g_lifetime;

const AIPluginManager& active_manager() {
  return g_manager ? *g_manager : static_cast<const AIPluginManager&>(build_constants());
}

PluginAIPlayer* player_of(int player) { return g_manager ? g_manager->find(player) : nullptr; }

// Hands the player a copy of the event; the host keeps its own.
template <class Call>
void with_event_copy(GameEvent* event, int player, Call call) {
  std::unique_ptr<GameEvent> copy(event ? event->clone() : nullptr);
  if (PluginAIPlayer* ai = player_of(player)) call(*ai, copy.get());
}

}  // namespace

AI_EXPORT void* Initialize() {
  if (!g_manager) {
    g_manager = new BuildManager();
    read_ai_debug_settings(ai_library());
  }
  return g_manager;
}

AI_EXPORT int SetDatabases(UnitDB* units, TerrDB* terrain) {
  AILibraryState& lib = ai_library();
  lib.units = units;
  lib.terrain = terrain;
  if (units) set_default_move_costs(units->ovflt, units->orb, units->grnd);
  return static_cast<int>(reinterpret_cast<intptr_t>(terrain));
}

AI_EXPORT SendCommandFunc SetSendCommand(SendCommandFunc send) {
  AILibraryState& lib = ai_library();
  if (!lib.send_command && send) lib.send_command = send;
  return send;
}

AI_EXPORT bool BuildNewAI(int player, const char* script_path) {
  return g_manager && g_manager->build_new_ai(player, script_path);
}

AI_EXPORT void SetGameEvent(GameEvent* event, int player) {
  with_event_copy(event, player, [](PluginAIPlayer& ai, GameEvent* e) { ai.SetGameEvent(e); });
}

AI_EXPORT void StartYourTurn(GameEvent* event, int player) {
  with_event_copy(event, player, [](PluginAIPlayer& ai, GameEvent* e) { ai.StartYourTurn(e); });
}

AI_EXPORT void DoBuypoints(GameEvent* event, int player) {
  with_event_copy(event, player, [](PluginAIPlayer& ai, GameEvent* e) { ai.DoBuypoints(e); });
}

AI_EXPORT void DoPlacement(GameEvent* event, int player) {
  with_event_copy(event, player, [](PluginAIPlayer& ai, GameEvent* e) { ai.DoPlacement(e); });
}

AI_EXPORT void DoSelection(GameEvent* event, int player) {
  with_event_copy(event, player, [](PluginAIPlayer& ai, GameEvent* e) { ai.DoSelection(e); });
}

AI_EXPORT void ContYourTurn(int player) {
  if (PluginAIPlayer* ai = player_of(player)) ai->ContYourTurn();
}

AI_EXPORT int PrepSavedData(int player) { return g_manager ? g_manager->prep_saved_data(player) : 0; }

AI_EXPORT const uint8_t* GetSavedData(int player) {
  return g_manager ? g_manager->get_saved_data(player) : nullptr;
}

AI_EXPORT void ReleaseSavedData(int player) {
  if (g_manager) g_manager->release_saved_data(player);
}

AI_EXPORT void LoadSavedData(int player, int length, const uint8_t* data) {
  if (g_manager) g_manager->load_saved_data(player, length, data);
}

AI_EXPORT const char* GetPlayerName(int player) { return g_manager ? g_manager->player_name(player) : nullptr; }

AI_EXPORT const char* GetName() { return active_manager().name(); }
AI_EXPORT const char* GetDesc() { return active_manager().description(); }
AI_EXPORT bool FileReq() { return active_manager().file_req(); }
AI_EXPORT int MajorV() { return active_manager().major_version(); }
AI_EXPORT int MinorV() { return active_manager().minor_version(); }
AI_EXPORT int MajorVersionNumber() { return MajorV(); }
AI_EXPORT int MinorVersionNumber() { return MinorV(); }

AI_EXPORT void ReleaseAll() {
  delete g_manager;
  g_manager = nullptr;
}

// Checked against the host's function types, so that a changed signature on
// either side does not build.
static_assert(std::is_same_v<decltype(&Initialize), AIInitializeFunc>);
static_assert(std::is_same_v<decltype(&SetDatabases), AISetDatabasesFunc>);
static_assert(std::is_same_v<decltype(&SetSendCommand), AISetSendCommandFunc>);
static_assert(std::is_same_v<decltype(&BuildNewAI), AIBuildNewAIFunc>);
static_assert(std::is_same_v<decltype(&SetGameEvent), AISetGameEventFunc>);
static_assert(std::is_same_v<decltype(&StartYourTurn), AIStartYourTurnFunc>);
static_assert(std::is_same_v<decltype(&DoBuypoints), AIDoBuypointsFunc>);
static_assert(std::is_same_v<decltype(&DoPlacement), AIDoPlacementFunc>);
static_assert(std::is_same_v<decltype(&DoSelection), AIDoSelectionFunc>);
static_assert(std::is_same_v<decltype(&ContYourTurn), AIContYourTurnFunc>);
static_assert(std::is_same_v<decltype(&PrepSavedData), AIPrepSavedDataFunc>);
static_assert(std::is_same_v<decltype(&GetSavedData), AIGetSavedDataFunc>);
static_assert(std::is_same_v<decltype(&ReleaseSavedData), AIReleaseSavedDataFunc>);
static_assert(std::is_same_v<decltype(&LoadSavedData), AILoadSavedDataFunc>);
static_assert(std::is_same_v<decltype(&GetPlayerName), AIGetPlayerNameFunc>);
static_assert(std::is_same_v<decltype(&GetName), AIGetNameFunc>);
static_assert(std::is_same_v<decltype(&GetDesc), AIGetDescFunc>);
static_assert(std::is_same_v<decltype(&FileReq), AIFileReqFunc>);
static_assert(std::is_same_v<decltype(&MajorV), AIMajorVFunc>);
static_assert(std::is_same_v<decltype(&MinorV), AIMinorVFunc>);
static_assert(std::is_same_v<decltype(&ReleaseAll), AIReleaseAllFunc>);
