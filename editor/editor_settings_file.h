// Map editor settings files (.qme): the New Map dialog's values in the one
// section "MEDITOR" of an INI text, under the keys the settings store uses for
// them. Loading puts the values into the settings store for this run only; the
// program's own settings file is written when a map is then made.
#pragma once
#include <string>

#include "settings/property_ids.h"

// The values the New Map dialog shows and Save writes.
struct NewMapValues {
  int width = 50, height = 50;
  bool width_random = false, height_random = false;
  int width_low = 50, width_high = 100, height_low = 50, height_high = 100;
  bool v_wrap = true, h_wrap = true;  // "North-South Wrap", "West-East Wrap"
  int cities = 30;
  bool cities_random = false;
  int cities_low = 30, cities_high = 50;
  int base_efficiency = 100, variance = 40, specialty = 12;
  // Continents/islands, flat/mountainous, dry/wet, cold/hot, land/water, poor/rich.
  int slider[6] = {75, 60, 60, 50, 25, 50};
  bool slider_random[6] = {};
  bool city_ratio = true;
  int city_ratio_value = 50;
};

// The settings ids of each slider's value and random box, in NewMapValues order.
inline constexpr PropertyId kSliderValueIds[6] = {87, 89, 91, 93, 95, 96};
inline constexpr PropertyId kSliderRandomIds[6] = {86, 88, 90, 92, 94, 97};

// One row of the file: an id without a row reads and writes nothing.
void read_settings_file_int(PropertyId id, const std::string& path);
void read_settings_file_bool(PropertyId id, const std::string& path);
void write_settings_file_int(int value, PropertyId id, const std::string& path);
void write_settings_file_bool(bool value, PropertyId id, const std::string& path);

// Every row of the file into the settings store (a missing key gives its default).
void load_map_editor_settings(const std::string& path);
// Writes the values in the dialog's order; keys of the file that are not ours
// stay. A file that does not exist is made first; false when that fails.
bool save_map_editor_settings(const std::string& path, const NewMapValues& values);

// The New Map values as the settings store holds them, and back (in memory only).
NewMapValues new_map_values_from_settings();
void store_new_map_values(const NewMapValues& values);
