// Game configuration files (.qcf): INI text with the sections CONFIG, PROPS,
// PLAYERS and STYLE, read and written key by key through the profile functions.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/player_config.h"
#include "settings/basic_id.h"
#include "settings/texts.h"

// Problems the reader reports; the set-up screen shows each with its text.
constexpr ErrorCode CONFIG_FILE_NOT_FOUND = 1;      // "File Not Found"
constexpr ErrorCode CONFIG_BAD_SEAT_LINE = 78;      // "File IO Error": a field or sub-field missing or out of range
constexpr ErrorCode CONFIG_UNKNOWN_AI = 29;         // "Cannot setup AI player": no registry entry, or not a base name
constexpr ErrorCode CONFIG_BAD_DB_NAME = 78;        // "File IO Error": a database name that is not a plain name
constexpr ErrorCode CONFIG_BAD_EXCLUDES = 78;       // "File IO Error": an exclusion shorter than a type id
constexpr ErrorCode CONFIG_BAD_WB_DLL = 23;         // "Cannot initialize World Build DLL"
constexpr ErrorCode CONFIG_BAD_UP_DLL = 24;         // "Cannot initialize unit placement DLL"
constexpr ErrorCode CONFIG_BAD_MAP_FILE = 16;       // "Map load error": PROP_FILE not a plain name (style 2)
constexpr ErrorCode CONFIG_BAD_SCENARIO_FILE = 17;  // "Scenario load error": the same for style 3

struct ConfigLoadResult {
  bool found = false;             // false only when the file does not exist
  ErrorCode error = 0;            // the first problem; 0 when everything was read
  std::vector<ErrorCode> errors;  // every problem, in the order met
};

// Reads the file into config (every key except PROP_ACCEPT_PORT), appends the
// game's exclusions to excludes and the seats to seats. A broken seat line ends
// the seat list there (the seats before it stay) and is reported; so does one
// whose name or script texts hold a "[", and an exclusion holding its list's
// opening character, since no saved line could carry them back; names that
// could reach outside their folder are refused and reported. The unit and
// terrain databases are loaded afresh from the folders the file names; their load
// failures are left to validation and game start. AI seats are matched against
// config.m_ai_registry, which the caller fills first.
ConfigLoadResult load_config(const std::string& path, GameConfig& config, std::vector<BasicId>& excludes,
                             std::vector<std::unique_ptr<PlayerConfig>>& seats);

// Databases read from a saved game carry their names, not their folders: each
// takes the installation's folder of its name (unit and terrain database
// folders), where its pictures are. A name that could reach outside that
// folder leaves the database without one.
void set_installed_database_folders(GameConfig& config);

// Writes the configuration (creating a missing file); keys of the file that are
// not written keep their values. False only when a missing file cannot be
// created. Passwords are never written.
bool save_config(const std::string& path, const GameConfig& config, const std::vector<BasicId>& excludes,
                 const std::vector<std::unique_ptr<PlayerConfig>>& seats);
