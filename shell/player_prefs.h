// A player's preferences: a fixed subset of the program settings (display
// toggles, pauses and warnings, queue rules, speeds, unit colours, sound
// categories) kept per player in an INI file (.qpp) in the players folder. A
// player without a file starts from the new-player template.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/types.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

enum PlayerPrefsKind : int {
  PREFS_GAME_VIEWER = 1,
  PREFS_NEW_PLAYER_TEMPLATE = 2,
  PREFS_NAMED_PLAYER = 3,
};

inline constexpr const char* kNewPlayerPrefsName = "QRVLNewPlayerPrefs";
inline constexpr const char* kGameViewerPrefsName = "QRVLGameViewer";

// The ints, flags and colours a preference record holds, by setting id.
inline constexpr PropertyId kPrefIntIds[] = {51, 212, 279, 326, 345, 297, 341, 298, 35, 211, 226, 228, 230, 262};
inline constexpr PropertyId kFirstPrefFlag = 172;  // 172 to 210, then the three throttles
inline constexpr PropertyId kLastPrefFlag = 210;
inline constexpr PropertyId kThrottleFlagIds[] = {225, 227, 229};
inline constexpr PropertyId kPrefColorIds[] = {268, 270, 269, 267, 278};
inline constexpr int kPrefIntCount = sizeof kPrefIntIds / sizeof kPrefIntIds[0];
inline constexpr int kPrefFlagCount = kLastPrefFlag - kFirstPrefFlag + 1 + 3;
inline constexpr int kPrefColorCount = sizeof kPrefColorIds / sizeof kPrefColorIds[0];

// The range an int setting read from a file or typed into the dialog is kept
// in (a negative time or a zero hold time would stall the map).
struct PrefRange {
  int32_t min;
  int32_t max;
};
PrefRange pref_int_range(PropertyId id);

class PlayerPrefs {
 public:
  // Spaces in the name become underscores.
  PlayerPrefs(int kind, const char* name);

  // Reads the player's file; a player without one reads the template and is
  // saved under its own name. False when the name cannot name a file (the
  // record then holds the defaults).
  bool load();
  // Writes every field; false when the file could not be written.
  bool save() const;
  // Into the program settings in memory (the sound mask into the sound
  // player); the settings file is not written. capture is the reverse.
  void apply() const;
  void capture();

  // The preference dialog's menu: a toggle or sound item flips, a sort item
  // sets the sort; true when the command was one of them.
  bool menu_command(unsigned command);
  void check_menu(plat::Hmenu menu) const;

  const std::string& name() const { return m_name; }
  int kind() const { return m_kind; }
  // Empty when the name cannot name a file.
  std::string file_path() const;

  // Unknown ids give 0, false or black and change nothing.
  int32_t int_value(PropertyId id) const;
  void set_int(PropertyId id, int32_t value);  // kept in the id's range
  bool flag(PropertyId id) const;
  void set_flag(PropertyId id, bool on);
  PropertyColor colour(PropertyId id) const;
  void set_colour(PropertyId id, PropertyColor c);

 private:
  void read_from(const std::string& file);
  bool write_to(const std::string& file) const;

  std::string m_name;
  int m_kind;
  int32_t m_ints[kPrefIntCount] = {};
  bool m_flags[kPrefFlagCount] = {};
  PropertyColor m_colours[kPrefColorCount] = {};
};

// The values of one id through the preference key table ("T"/"F" flags, decimal
// ints, colours as the row's key with "_RED", "_GREEN" and "_BLUE"). An id
// without a row is neither read nor written; a read keeps the default of the row.
bool read_pref_int(int32_t& out, PropertyId id, const char* file);
bool read_pref_bool(bool& out, PropertyId id, const char* file);
bool read_pref_color(PropertyColor& out, PropertyId id, const char* file);
bool write_pref_int(int32_t value, PropertyId id, const char* file);
bool write_pref_bool(bool value, PropertyId id, const char* file);
bool write_pref_color(PropertyColor value, PropertyId id, const char* file);

// The modal preference dialog 267 for that player; the record is saved when
// the dialog closes with "Save And Close". buffer holds 10000 characters.
plat::LResult show_player_prefs_dialog(const char* name, int kind, char* buffer);
plat::LResult player_prefs_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
void register_player_prefs_template();
