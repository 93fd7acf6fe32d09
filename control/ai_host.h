// The computer-player plug-in host. It loads a plug-in by its file name, lets one
// loaded library serve every seat that names it, binds the per-seat exports and
// makes every call for the seats' player objects inside the plug-in guard. A
// library that faulted once is never called again: its calls answer their
// fallbacks and its seats' turns end at once; the user is told once.
//
// The host's state is program-wide. The tables are written while a game is built
// or shut down and only read during play.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "control/ai_interface.h"
#include "platform/core/crash_guard.h"
#include "platform/core/library.h"

class AIPlayer;

// One loaded library, owned by the host's loaded-library list.
struct AIPluginLibrary {
  plat::LibraryHandle m_handle = nullptr;
  std::string m_dll_name;  // as the seat named it; compared exactly
  int32_t m_seat_count = 0;
  // Set by the first fault inside any of its calls; nothing calls it after that.
  std::atomic<bool> m_faulted{false};
};

// True when the library loads and exports all 21 names. Loads and frees the
// library apart from the loaded-library list; calls ReleaseAll when present,
// never Initialize.
bool validate_ai_plugin(const char* dll_name);

// The databases that libraries loaded from now on receive; the unit database's
// header also gives the program-wide default move costs. The caller keeps both.
void set_ai_databases(UnitDB* units, TerrDB* terrain);

// Binds the seat to the named library (loading and initialising it on its first
// use) and has the library build the seat's AI player. Null when the library
// cannot be loaded or refuses the seat. The caller owns the result.
AIPlayer* create_ai_player(const char* dll_name, const char* script_path, int32_t seat);

// Releases and unloads every library and forgets every seat; the next game starts
// from nothing. Every turn thread must have ended before.
void unload_ai_plugins();

// Hands the command sink to every loaded library, in load order.
void ai_set_send_command_all(SendCommandFunc send);

// Gives the seat's plug-in the event; the event is deleted in every case.
void ai_set_game_event(GameEvent* event, int32_t seat);

// Thread procedures of the turn calls. The argument is the request event, addressed
// to the seat that must act; the procedure owns it. They answer 0.
uint32_t ai_start_turn_proc(void* event);
uint32_t ai_buypoints_proc(void* event);
uint32_t ai_placement_proc(void* event);
uint32_t ai_selection_proc(void* event);
// The argument points at the seat number (an int32_t that outlives the call).
uint32_t ai_continue_turn_proc(void* seat);
// CPU time the seat's turn calls (start and continue of a turn) have spent in
// their threads since the plug-ins were loaded, in nanoseconds.
uint64_t ai_turn_cpu_ns(int32_t seat);

int ai_prep_saved_data(int32_t seat);                // 0 after a fault
const uint8_t* ai_get_saved_data(int32_t seat);      // null after a fault
void ai_release_saved_data(int32_t seat);            // unguarded
void ai_load_saved_data(int32_t seat, const uint8_t* data, int size);
const char* ai_player_name(int32_t seat);            // null after a fault; shows nothing

// True when the plug-in of the seat faulted: its turns must end at once, as a
// closed seat's do.
bool ai_seat_faulted(int32_t seat);

// The text that tells which player faulted, how and where. kind is a
// plat::CrashKind. The text lives in a buffer of the calling thread that its next
// call overwrites.
const char* ai_exception_text(int player, int kind, std::uintptr_t address);

// Stores the faulting address of a caught fault; answers 1 (the guard handles it).
int get_exception_address(const plat::CrashInfo& info, std::uintptr_t* address);

// How the host tells the user of a fault: the caption "AI DLL Error" and the
// text. The box has no owner window. Null puts back the default, which shows a
// platform message box (standard error without a window layer). The call may come
// from a turn thread.
using AIMessageBoxFunc = void (*)(const char* caption, const char* text);
void set_ai_message_box(AIMessageBoxFunc show);
