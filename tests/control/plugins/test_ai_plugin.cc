// A computer-player plug-in for the host's tests: it plays nothing and counts
// every call. Compile definitions give the variants: TEST_AI_WITHOUT_FILE_REQ
// leaves out one export, TEST_AI_REFUSES_SEATS answers false from every BuildNewAI.
// (The file is not a .cpp so that the test executable's glob leaves it out.)
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Source/game_event.h"
#include "tests/control/plugins/test_ai_plugin.h"

// C linkage keeps the plain names by which the host looks the functions up, and default visibility
// exports them even in a build that hides symbols.
#define TEST_AI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One set of counts for the whole library, not one for each seat.
TestAICounts g_counts;
// No export has the number -1, so nothing faults until a test asks for it.
int g_fault_in = -1;
std::uintptr_t g_fault_address = 0;
// Only the size PrepSavedData reports. Changing it does not change the four bytes GetSavedData
// returns.
int g_saved_size = 4;
int g_refused_player = -1;
const uint8_t g_saved_bytes[4] = {7, 8, 9, 10};

// Counts the call and makes the fault the test asked for.
void called(AIExport which) {
  // Counted before the fault, because a faulting call never gets past the next line.
  ++g_counts.calls[which];
  // volatile keeps the compiler from removing a store whose result nobody reads.
  if (g_fault_in == which) *reinterpret_cast<volatile int*>(g_fault_address) = 1;
}

void called_for(AIExport which, int player) {
  // Recorded before called(), which may not return.
  g_counts.last_player = player;
  called(which);
}

void called_with(AIExport which, GameEvent* event, int player) {
  // A null event is noted as -1, so a test can tell it from an event of any real type.
  g_counts.last_event_type = event ? event->m_event_type : -1;
  called_for(which, player);
}

}  // namespace

// The library can stay loaded from one test to the next, so everything a test can set goes back to
// its starting value here.
TEST_AI_EXPORT void TestAIReset() {
  g_counts = TestAICounts{};
  g_fault_in = -1;
  g_fault_address = 0;
  g_saved_size = 4;
  g_refused_player = -1;
}
// Hands out a copy, so later calls do not change what the test is looking at.
TEST_AI_EXPORT void TestAICountsOf(TestAICounts* out) { *out = g_counts; }
// The fault stays armed: every call of that export repeats it until TestAIReset or another
// TestAISetFault.
TEST_AI_EXPORT void TestAISetFault(int which, std::uintptr_t address) {
  g_fault_in = which;
  g_fault_address = address;
}
TEST_AI_EXPORT void TestAISetSavedSize(int size) { g_saved_size = size; }
TEST_AI_EXPORT void TestAIRefusePlayer(int player) { g_refused_player = player; }

TEST_AI_EXPORT void ReleaseAll() { called(AI_RELEASE_ALL); }

TEST_AI_EXPORT bool BuildNewAI(int player, const char* script_path) {
  // A null path and an empty one both end up as "" in last_script, so null is noted separately.
  g_counts.last_script_null = script_path == nullptr;
  // snprintf cuts a path that is too long and always ends the text with a zero.
  std::snprintf(g_counts.last_script, sizeof g_counts.last_script, "%s", script_path ? script_path : "");
  called_for(AI_BUILD_NEW_AI, player);
#ifdef TEST_AI_REFUSES_SEATS
  return false;
#else
  // A refused seat has been counted above all the same. With the default of -1 no ordinary seat is
  // refused.
  return player != g_refused_player;
#endif
}

// The plug-in reads only the event's type. It neither keeps nor deletes the event, as in the other
// calls that take one.
TEST_AI_EXPORT void SetGameEvent(GameEvent* event, int player) { called_with(AI_SET_GAME_EVENT, event, player); }

TEST_AI_EXPORT int SetDatabases(UnitDB* units, TerrDB* terrain) {
  // The addresses are kept only so that a test can compare them with those the host passed.
  g_counts.units = units;
  g_counts.terrain = terrain;
  called(AI_SET_DATABASES);
  return 0;
}

TEST_AI_EXPORT void* Initialize() {
  called(AI_INITIALIZE);
  // Any stable non-null address would serve; this one stays valid while the library is loaded.
  return &g_counts;
}

TEST_AI_EXPORT void StartYourTurn(GameEvent* event, int player) { called_with(AI_START_YOUR_TURN, event, player); }
TEST_AI_EXPORT void ContYourTurn(int player) { called_for(AI_CONT_YOUR_TURN, player); }

TEST_AI_EXPORT SendCommandFunc SetSendCommand(SendCommandFunc send) {
  // The first function given is the one remembered. After A and then B the counts still hold A,
  // though the call returns B and both calls are counted.
  if (!g_counts.send) g_counts.send = send;
  called(AI_SET_SEND_COMMAND);
  return send;
}

TEST_AI_EXPORT void DoBuypoints(GameEvent* event, int player) { called_with(AI_DO_BUYPOINTS, event, player); }
TEST_AI_EXPORT void DoPlacement(GameEvent* event, int player) { called_with(AI_DO_PLACEMENT, event, player); }
TEST_AI_EXPORT void DoSelection(GameEvent* event, int player) { called_with(AI_DO_SELECTION, event, player); }

TEST_AI_EXPORT int PrepSavedData(int player) {
  called_for(AI_PREP_SAVED_DATA, player);
  return g_saved_size;
}
TEST_AI_EXPORT const uint8_t* GetSavedData(int player) {
  called_for(AI_GET_SAVED_DATA, player);
  return g_saved_bytes;
}
TEST_AI_EXPORT void ReleaseSavedData(int player) { called_for(AI_RELEASE_SAVED_DATA, player); }
TEST_AI_EXPORT void LoadSavedData(int player, int length, const uint8_t* data) {
  g_counts.load_length = length;
  // Data bytes run from 0 to 255, so -1 clearly means that nothing was there to read.
  g_counts.load_first_byte = data && length > 0 ? data[0] : -1;
  called_for(AI_LOAD_SAVED_DATA, player);
}

TEST_AI_EXPORT const char* GetPlayerName(int player) {
  called_for(AI_GET_PLAYER_NAME, player);
  // A string literal: the caller must not free it, and it is gone once the library is unloaded.
  return "Test Wedge";
}

// The descriptive exports from here on are not counted, so asking for them leaves the test's
// numbers alone.
TEST_AI_EXPORT const char* GetName() { return "Test"; }
TEST_AI_EXPORT const char* GetDesc() { return "A plug-in that counts the host's calls"; }
TEST_AI_EXPORT int MajorV() { return 1; }
TEST_AI_EXPORT int MinorV() { return 0; }
#ifndef TEST_AI_WITHOUT_FILE_REQ
TEST_AI_EXPORT bool FileReq() { return false; }
#endif

// The exports have the types the host calls them with.
static_assert(std::is_same_v<decltype(&ReleaseAll), AIReleaseAllFunc>);
// A lookup by name yields an untyped address, and C names carry no parameter types, so a wrong
// signature would still link and then misbehave at the call. These checks turn it into a compile
// error.
static_assert(std::is_same_v<decltype(&BuildNewAI), AIBuildNewAIFunc>);
static_assert(std::is_same_v<decltype(&SetGameEvent), AISetGameEventFunc>);
static_assert(std::is_same_v<decltype(&SetDatabases), AISetDatabasesFunc>);
static_assert(std::is_same_v<decltype(&Initialize), AIInitializeFunc>);
static_assert(std::is_same_v<decltype(&StartYourTurn), AIStartYourTurnFunc>);
static_assert(std::is_same_v<decltype(&ContYourTurn), AIContYourTurnFunc>);
static_assert(std::is_same_v<decltype(&SetSendCommand), AISetSendCommandFunc>);
static_assert(std::is_same_v<decltype(&DoBuypoints), AIDoBuypointsFunc>);
static_assert(std::is_same_v<decltype(&DoPlacement), AIDoPlacementFunc>);
static_assert(std::is_same_v<decltype(&DoSelection), AIDoSelectionFunc>);
static_assert(std::is_same_v<decltype(&PrepSavedData), AIPrepSavedDataFunc>);
static_assert(std::is_same_v<decltype(&GetSavedData), AIGetSavedDataFunc>);
static_assert(std::is_same_v<decltype(&ReleaseSavedData), AIReleaseSavedDataFunc>);
static_assert(std::is_same_v<decltype(&LoadSavedData), AILoadSavedDataFunc>);
static_assert(std::is_same_v<decltype(&GetPlayerName), AIGetPlayerNameFunc>);
static_assert(std::is_same_v<decltype(&GetName), AIGetNameFunc>);
static_assert(std::is_same_v<decltype(&GetDesc), AIGetDescFunc>);
static_assert(std::is_same_v<decltype(&MajorV), AIMajorVFunc>);
static_assert(std::is_same_v<decltype(&MinorV), AIMinorVFunc>);
// The tests' own control functions are held to their declared types in the same way.
static_assert(std::is_same_v<decltype(&TestAIReset), TestAIResetFunc>);
static_assert(std::is_same_v<decltype(&TestAICountsOf), TestAICountsOfFunc>);
static_assert(std::is_same_v<decltype(&TestAISetFault), TestAISetFaultFunc>);
static_assert(std::is_same_v<decltype(&TestAISetSavedSize), TestAISetSavedSizeFunc>);
static_assert(std::is_same_v<decltype(&TestAIRefusePlayer), TestAIRefusePlayerFunc>);
#ifndef TEST_AI_WITHOUT_FILE_REQ
static_assert(std::is_same_v<decltype(&FileReq), AIFileReqFunc>);
#endif
