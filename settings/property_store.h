// The program-wide property store: every setting by numeric id in four typed
// maps (integer, boolean, string, colour), plus the player colour palette, the
// listing-service hosts and the recent saved games. The loader fills it once at
// start-up; windows change values in memory and save single values back to the
// settings file. There is no lock: values are loaded before any worker thread
// exists, and the getters never insert, so readers never change the maps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_keys.h"
#include "settings/util.h"  // parse_decimal, which readers of settings use

struct PropertyColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

inline bool operator==(const PropertyColor& a, const PropertyColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Primary red, green, blue, then secondary red, green, blue.
struct PlayerColorSet {
  int32_t values[6] = {255, 255, 255, 0, 0, 0};
};

// One entry per listing-service host in each array, all of the same length.
struct ServiceHostLists {
  std::vector<std::string> hosts;
  std::vector<std::string> pages;
  std::vector<int32_t> ports;
  std::vector<std::string> host_locations;
  std::vector<std::string> user_count_locations;
  std::vector<std::string> count_locations;

  int count() const { return static_cast<int>(hosts.size()); }
  void clear();
};

// Counts read from INI files are bounded before anything is allocated for them.
constexpr int kMaxPlayerColorSets = 1000;


// Definitions (the first key table), filled once.
void init_property_defs();
const PropertyDef* find_property_def(PropertyId id);
int property_def_count();

// One table-backed value from an INI file; nothing when ini_file is null or the
// id has no definition.
void read_int_property(PropertyId id, const char* ini_file);
void read_bool_property(PropertyId id, const char* ini_file);
void read_string_property(PropertyId id, const char* ini_file);
void read_color_property(PropertyId id, const char* ini_file);
void read_path_property(PropertyId id, const char* ini_file);

// Getters: the store keeps what it returns; an id without value gives null, 0,
// false or black.
const char* get_string_property(PropertyId id);
int32_t get_int_property(PropertyId id);
bool get_bool_property(PropertyId id);
PropertyColor get_color_property_rgb(PropertyId id);
uint32_t get_color_property(PropertyId id);  // red | green << 8 | blue << 16

// Setters: in memory only. A string is copied (null stores no string) and the
// old one freed.
void set_string_property(PropertyId id, const char* text);
void set_int_property(PropertyId id, int32_t value);
void set_bool_property(PropertyId id, bool value);
void set_color_property(PropertyId id, PropertyColor value);

// Writes the current in-memory value of one id into the settings file under its
// definition's key; nothing for an id without definition. A null string removes
// the key. The settings file holds remembered passwords, so every save leaves it
// readable by its owner only.
void save_int_property(PropertyId id);
void save_bool_property(PropertyId id);
void save_string_property(PropertyId id);
void save_color_property(PropertyId id);

// The installation folder followed by "\Data\Properties.ini"; empty while the
// installation folder is unknown.
std::string settings_file_path();

// The player colour palette (also used on palette files of their own).
std::vector<PlayerColorSet>& player_colors();
void read_player_colors(std::vector<PlayerColorSet>& list, const char* ini_file);
void write_player_colors(int32_t count, const std::vector<PlayerColorSet>& list, const char* ini_file);
void save_player_colors();
bool has_player_color(int index);
// Component 0 to 5 of set index, or the default in integer property 23 + component
// when there is no such set; 0 for any other component.
int32_t get_player_color_component(int component, int index);

ServiceHostLists& service_host_lists();

// A random colour pair drawn with mt_random2: one colour of three channels 0 to
// 128, the other the same colour shifted by 40 to 219 on every channel (wrapping).
void make_random_color_pair(PropertyColor& first, PropertyColor& second);
void init_transparent_colors();

// The recent saved games: names in 318 to 321, folders in 322 to 325, newest first.
int count_recent_files();
void add_recent_file(const char* file_name, const char* folder);

// New heap strings (delete[]); null for null. INI values cannot hold line breaks,
// so texts of several lines are stored with "\r\n" escapes.
char* unescape_newlines(const char* text);
char* escape_newlines(const char* text);

// At shut-down: frees every string value and the listing-service hosts.
void free_properties();

bool properties_loaded();
void set_properties_loaded(bool loaded);
// Empties every value, list and host and clears the loaded flag (the definitions
// stay), so that the store can be loaded afresh.
void reset_property_store();
