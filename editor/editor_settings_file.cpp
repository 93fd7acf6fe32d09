/*
 * Moves the map editor's settings between three places: a profile file, the property store and a
 * NewMapValues struct. Loading walks MAP_EDITOR_KEY_TABLE and puts each row's file value into the
 * store, from which new_map_values_from_settings fills a struct. Saving goes straight from a
 * struct to the file and leaves the store alone, so store_new_map_values is a separate step. The
 * table supplies the section, key and default text for an id, and an id without a row is skipped
 * silently in both file directions.
 */
#include "editor/editor_settings_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/whole_file.h"
#include "settings/property_keys.h"
#include "settings/property_store.h"

namespace {

// A value longer than this is cut.
constexpr int kMaxValueChars = 1500;

// Returns null for an id the table lacks. The index is built on the first call and kept for the
// run; if an id had two rows, the later one would win.
const PropertyDef* row_of(PropertyId id) {
  static const std::map<PropertyId, const PropertyDef*> rows = [] {
    std::map<PropertyId, const PropertyDef*> m;
    for (const PropertyDef* d = MAP_EDITOR_KEY_TABLE; d->id != PROPERTY_TABLE_END; ++d) m[d->id] = d;
    return m;
  }();
  auto it = rows.find(id);
  return it == rows.end() ? nullptr : it->second;
}

// A missing default is passed on as empty text, so a null pointer never reaches the profile call.
std::string read_row(const PropertyDef& row, const std::string& path) {
  return plat::get_profile_string(row.section, row.key, row.default_text ? row.default_text : "", path,
                                  kMaxValueChars);
}

// The table has no type column, so the type is taken from the default text: exactly "T" or "F"
// means bool, while "100", an empty text or no default means int. Changing a row's default can
// therefore change how load_map_editor_settings reads it.
bool is_bool_row(const PropertyDef& row) {
  const std::string d = row.default_text ? row.default_text : "";
  return d == "T" || d == "F";
}

}  // namespace

void read_settings_file_int(PropertyId id, const std::string& path) {
  const PropertyDef* row = row_of(id);
  if (!row) return;
  set_int_property(id, parse_decimal(read_row(*row, path).c_str()));
}

void read_settings_file_bool(PropertyId id, const std::string& path) {
  const PropertyDef* row = row_of(id);
  if (!row) return;
  const std::string value = read_row(*row, path);
  // Only the first character counts, and case matters: "T" and "True" give true, while "t", "1"
  // and an empty value give false.
  set_bool_property(id, !value.empty() && value[0] == 'T');
}

void write_settings_file_int(int value, PropertyId id, const std::string& path) {
  const PropertyDef* row = row_of(id);
  if (!row) return;
  plat::write_profile_string(row->section, row->key, std::to_string(value).c_str(), path);
}

void write_settings_file_bool(bool value, PropertyId id, const std::string& path) {
  const PropertyDef* row = row_of(id);
  if (!row) return;
  plat::write_profile_string(row->section, row->key, value ? "T" : "F", path);
}

void load_map_editor_settings(const std::string& path) {
  plat::ProfileReadScope scope(path);
  for (const PropertyDef* d = MAP_EDITOR_KEY_TABLE; d->id != PROPERTY_TABLE_END; ++d) {
    if (is_bool_row(*d))
      read_settings_file_bool(d->id, path);
    else
      read_settings_file_int(d->id, path);
  }
}

bool save_map_editor_settings(const std::string& path, const NewMapValues& v) {
  // A file that does not exist yet is first created with a single line break. If that fails, the
  // save stops before any setting is written.
  if (!plat::path_exists(path) && !plat::write_file_whole(path, std::string("\r\n"))) return false;
  plat::ProfileWriteScope batch(path);
  write_settings_file_int(v.width, PROP_EDIT_MAP_WIDTH, path);
  write_settings_file_bool(v.width_random, PROP_EDIT_MAP_WIDTH_RAND, path);
  write_settings_file_int(v.width_low, PROP_EDIT_MAP_WIDTH_RAND_LOW, path);
  write_settings_file_int(v.width_high, PROP_EDIT_MAP_WIDTH_RAND_HIGH, path);
  write_settings_file_int(v.height, PROP_EDIT_MAP_HEIGHT, path);
  write_settings_file_bool(v.height_random, PROP_EDIT_MAP_HEIGHT_RAND, path);
  write_settings_file_int(v.height_low, PROP_EDIT_MAP_HEIGHT_RAND_LOW, path);
  write_settings_file_int(v.height_high, PROP_EDIT_MAP_HEIGHT_RAND_HIGH, path);
  write_settings_file_bool(v.v_wrap, PROP_EDIT_MAP_V_WRAP, path);
  write_settings_file_bool(v.h_wrap, PROP_EDIT_MAP_H_WRAP, path);
  write_settings_file_int(v.cities, PROP_EDIT_NUM_CITIES, path);
  write_settings_file_bool(v.cities_random, PROP_EDIT_NUM_CITIES_RAND, path);
  write_settings_file_int(v.cities_low, PROP_EDIT_NUM_CITIES_RAND_LOW, path);
  write_settings_file_int(v.cities_high, PROP_EDIT_NUM_CITIES_RAND_HIGH, path);
  write_settings_file_int(v.base_efficiency, PROP_EDIT_MAP_BEFF, path);
  write_settings_file_int(v.variance, PROP_EDIT_MAP_VEFF, path);
  write_settings_file_int(v.specialty, PROP_EDIT_MAP_SPEC_PER, path);
  // Index i ties a slider to its two ids, so the id arrays and the struct's arrays must keep the
  // same order.
  for (int i = 0; i < 6; ++i) {
    write_settings_file_int(v.slider[i], kSliderValueIds[i], path);
    write_settings_file_bool(v.slider_random[i], kSliderRandomIds[i], path);
  }
  write_settings_file_bool(v.city_ratio, PROP_ME_CITY_RATIO, path);
  write_settings_file_int(v.city_ratio_value, PROP_ME_CITY_RATIO_VAL, path);
  // The row writers return nothing, so the result of this commit is the only report of whether the
  // values were written. A skipped id does not show in it.
  return batch.commit();
}

namespace {

// Every field with its setting id, for both directions.
template <typename Ints, typename Bools>
void each_field(NewMapValues& v, Ints ints, Bools bools) {
  // Fields are passed by reference, so the same list serves to fill the struct or to read from it.
  // save_map_editor_settings has its own list: a new field must be added to both, and needs a
  // table row to reach the file.
  ints(PROP_EDIT_MAP_WIDTH, v.width);
  ints(PROP_EDIT_MAP_HEIGHT, v.height);
  bools(PROP_EDIT_MAP_WIDTH_RAND, v.width_random);
  ints(PROP_EDIT_MAP_WIDTH_RAND_LOW, v.width_low);
  ints(PROP_EDIT_MAP_WIDTH_RAND_HIGH, v.width_high);
  bools(PROP_EDIT_MAP_HEIGHT_RAND, v.height_random);
  ints(PROP_EDIT_MAP_HEIGHT_RAND_LOW, v.height_low);
  ints(PROP_EDIT_MAP_HEIGHT_RAND_HIGH, v.height_high);
  bools(PROP_EDIT_MAP_V_WRAP, v.v_wrap);
  bools(PROP_EDIT_MAP_H_WRAP, v.h_wrap);
  ints(PROP_EDIT_NUM_CITIES, v.cities);
  bools(PROP_EDIT_NUM_CITIES_RAND, v.cities_random);
  ints(PROP_EDIT_NUM_CITIES_RAND_LOW, v.cities_low);
  ints(PROP_EDIT_NUM_CITIES_RAND_HIGH, v.cities_high);
  ints(PROP_EDIT_MAP_BEFF, v.base_efficiency);
  ints(PROP_EDIT_MAP_VEFF, v.variance);
  ints(PROP_EDIT_MAP_SPEC_PER, v.specialty);
  for (int i = 0; i < 6; ++i) {
    ints(kSliderValueIds[i], v.slider[i]);
    bools(kSliderRandomIds[i], v.slider_random[i]);
  }
  bools(PROP_ME_CITY_RATIO, v.city_ratio);
  ints(PROP_ME_CITY_RATIO_VAL, v.city_ratio_value);
}

}  // namespace

NewMapValues new_map_values_from_settings() {
  NewMapValues v;
  each_field(
      v, [](PropertyId id, int& field) { field = get_int_property(id); },
      [](PropertyId id, bool& field) { field = get_bool_property(id); });
  return v;
}

void store_new_map_values(const NewMapValues& values) {
  // each_field takes a non-const reference, so the constant input is copied first.
  NewMapValues v = values;
  each_field(
      v, [](PropertyId id, int& field) { set_int_property(id, field); },
      [](PropertyId id, bool& field) { set_bool_property(id, field); });
}
