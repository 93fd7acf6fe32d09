// A human player's career record (.qpf in the players folder): the name, then
// twelve big-endian counts. The play client counts finished games into it; the
// statistics dialog shows it; the Players menu reads names from such files.
#pragma once
#include <cstdint>
#include <string>

#include "Source/owned_string.h"

// A player's name as it stands in the names of the player's files: every space
// an underscore. Empty when the name cannot name a file (empty, or holding "\",
// "/", ":", ".." or a control character): such a name is refused, not mangled.
std::string player_file_stem(const char* name);
// The players folder, the stem and the extension ("qpf", "qpp"); empty when the
// name is refused.
std::string player_file_path(const char* name, const char* extension);
// Replaces every space by an underscore in place.
void underscore_spaces(char* text);
// The name stored at the start of a player file (a new[] string), or null when
// the path is null, the file does not open or holds no readable name.
char* read_player_file_name(const char* path);

class PlayerRecord {
 public:
  enum Value : int {
    GAMES_STARTED,
    GAMES_COMPLETED,
    GAMES_WON,
    GAMES_LOST,
    GAMES_DRAWN,
    RANK_POINTS,
    CITIES_CONTROLLED,
    CITIES_LOST,
    CITIES_CONQUERED,
    HUMAN_OPPONENTS,
    COMPUTER_OPPONENTS,
    SERVICE_BRANCH,  // 1 naval, 0 army
    VALUE_COUNT,
  };

  // The record of that player, loaded from the player's file; a new player
  // gets a random branch.
  explicit PlayerRecord(const char* name);
  // The same from a file chosen by the user, which is also where it is saved.
  PlayerRecord(const char* name, const std::string& file_path);
  PlayerRecord(const PlayerRecord&) = delete;
  PlayerRecord& operator=(const PlayerRecord&) = delete;
  virtual ~PlayerRecord() = default;

  // True when the file opened. Reads the name, then the values in order,
  // stopping at the first that fails: values not read keep their contents.
  bool load();
  // Writes the whole record through a new file renamed over the old one, so a
  // failed save leaves the previous file. False, with error() saying why, when
  // the record could not be written.
  bool save();

  const char* name() const { return m_name.get(); }
  const std::string& file_path() const { return m_path; }
  const std::string& error() const { return m_error; }
  int32_t& operator[](Value v) { return m_values[v]; }
  int32_t operator[](Value v) const { return m_values[v]; }
  bool naval() const { return m_values[SERVICE_BRANCH] == 1; }

 private:
  void init(const char* name);

  OwnedString m_name;
  std::string m_path;  // from the name asked for, never from the name read
  int32_t m_values[VALUE_COUNT] = {};
  std::string m_error;
};
