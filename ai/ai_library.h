// What every computer player of one loaded plug-in shares: the game's command
// sink, the host's databases, the debug settings and the player names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/ai_interface.h"

class Command;
class TerrDB;
class UnitDB;

struct AILibraryState {
  SendCommandFunc send_command = nullptr;
  const UnitDB* units = nullptr;  // the host's; never copied, never freed
  const TerrDB* terrain = nullptr;
  int32_t debug_flag = -1;  // the debug log is written when 0 or more
  std::string debug_dir;    // empty: none set
  std::vector<std::string> player_names;
};

AILibraryState& ai_library();

// Runs the command through the game's sink; 20 (refused) when there is none.
int send_ai_command(Command& command);

// Reads the debug settings of the installation named by the registry value
// INSTALL_DIR: section AI_DLL of Data\Properties.ini, keys PROP_AI_DEBUG_FLAG
// (default -1) and PROP_AI_DEBUG_DIR (kept only when not empty).
void read_ai_debug_settings(AILibraryState& state);
