/*
 * Converts single typed values to and from INI text and moves them through the platform's profile
 * calls. The public functions do the conversion and leave file access to read_text and write_text,
 * where a null file name is handled. No state is kept between calls.
 */
#include "settings/config_values.h"

#include <string>

#include "platform/core/profile.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace {

std::string read_text(const char* section, const char* key, const char* def, const char* ini_file,
                      int max_chars) {
  // Without a file the caller gets the default, which must not be null because it becomes a
  // std::string.
  if (!ini_file) return def;
  return plat::get_profile_string(section, key, def, ini_file, max_chars);
}

void write_text(const char* section, const char* key, const char* ini_file, const char* value) {
  if (!ini_file) return;
  plat::write_profile_string(section, key, value, ini_file);
}

}  // namespace

void write_profile_bool(const char* section, const char* key, const char* ini_file, bool value) {
  write_text(section, key, ini_file, value ? "T" : "F");
}

void write_profile_int(const char* section, const char* key, const char* ini_file, int32_t value) {
  write_text(section, key, ini_file, std::to_string(value).c_str());
}

void write_profile_string(const char* section, const char* key, const char* ini_file, const char* value) {
  write_text(section, key, ini_file, value ? value : "NULL");
}

void read_profile_bool(const char* section, const char* key, const char* ini_file, bool& result) {
  std::string text = read_text(section, key, "F", ini_file, 99);
  result = !text.empty() && text[0] == 'T';
}

void read_profile_int(const char* section, const char* key, const char* ini_file, int32_t& result) {
  result = parse_decimal(read_text(section, key, "0", ini_file, 999).c_str());
}

void read_profile_string(const char* section, const char* key, const char* ini_file, char*& result) {
  std::string text = read_text(section, key, "", ini_file, 999);
  // The old string must be null or come from new[]. The text has been read by now, so section or
  // key may point into that old string.
  delete[] result;
  result = nullptr;
  if (compare_strings(text.c_str(), "NULL") != 0) result = dup_string(text.c_str());
}
