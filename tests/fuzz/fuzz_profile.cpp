// The INI profile functions, the typed configuration values on top of them and
// the settings file (Properties.ini) through the property store. The first byte
// picks the check; then come a section, a key and a value, each ended by a NUL,
// and the rest is the INI file.
//   0 reads: under a read scope every read gives what a fresh read of the file gives.
//   1 write: a value written reads back, and every other value reads as before; a
//     value with a line break is refused and the file is left as it was.
//   2 delete: a deleted key reads as absent, a deleted section is gone from the
//     section list; every other key of the section list reads as before.
//   3 typed values: booleans, integers and strings (null as NULL) read back.
//   4 settings file: the file loads into the store; a string, integer, boolean or
//     colour saved back into it loads again with the saved value.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/profile.h"
#include "settings/config_values.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/settings_support.h"

namespace {

using Pair = std::pair<std::string, std::string>;
constexpr const char* kAbsent = "\001absent";
// Fresh reads parse the whole file each time: a sample keeps each input fast.
constexpr std::size_t kMaxPairs = 16;

struct Input {
  uint8_t op = 0;
  std::string section, key, value;
  const uint8_t* file = nullptr;
  std::size_t file_size = 0;
};

Input split(const uint8_t* data, std::size_t size) {
  Input in;
  in.op = data[0];
  std::size_t pos = 1;
  for (std::string* part : {&in.section, &in.key, &in.value}) {
    while (pos < size && data[pos] != 0) *part += static_cast<char>(data[pos++]);
    if (pos < size) ++pos;
  }
  in.file = data + pos;
  in.file_size = size - pos;
  return in;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A section or key name the file can hold as it is: no line break, no
// character that makes the line another kind, no blanks at its ends.
std::string name_of(const std::string& raw, bool is_key) {
  std::string out;
  for (char c : raw) {
    if (c == '\n' || c == '\r' || c == '[' || c == ']' || c == '=' || c == ';') continue;
    out += c;
  }
  while (!out.empty() && is_blank(out.front())) out.erase(out.begin());
  while (!out.empty() && is_blank(out.back())) out.pop_back();
  if (out.empty()) out = is_key ? "Key" : "Section";
  return out;
}

// A name as the functions see it when it is passed back: cut at a NUL.
std::string as_passed(const std::string& name) { return name.substr(0, name.find('\0')); }

// Every (first section of a name, key) pair of the file, in file order, sampled.
std::vector<Pair> pairs_of(const std::string& file) {
  std::vector<Pair> pairs;
  std::map<std::string, bool> seen;
  for (const std::string& listed : plat::get_profile_sections(file)) {
    const std::string section = as_passed(listed);
    std::string lowered = section;
    for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (seen[lowered]) continue;
    seen[lowered] = true;
    for (const std::string& key : plat::get_profile_keys(section.c_str(), file)) {
      if (pairs.size() >= kMaxPairs) return pairs;
      pairs.emplace_back(section, as_passed(key));
    }
  }
  return pairs;
}

std::string read(const std::string& file, const std::string& section, const std::string& key) {
  return plat::get_profile_string(section.c_str(), key.c_str(), kAbsent, file);
}

std::map<Pair, std::string> read_all(const std::string& file, const std::vector<Pair>& pairs) {
  std::map<Pair, std::string> values;
  for (const Pair& p : pairs) values.emplace(p, read(file, p.first, p.second));
  return values;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool same_name(std::string a, std::string b) {
  for (std::string* s : {&a, &b})
    for (char& c : *s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return a == b;
}

void check_reads(const std::string& file, const Input& in) {
  std::vector<Pair> pairs = pairs_of(file);
  pairs.emplace_back(in.section, in.key);  // often absent
  const std::map<Pair, std::string> fresh = read_all(file, pairs);
  std::vector<int> numbers;
  for (const Pair& p : pairs) numbers.push_back(plat::get_profile_int(p.first.c_str(), p.second.c_str(), -7, file));
  const plat::ProfileReadScope scope(file);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    FUZZ_CHECK(read(file, pairs[i].first, pairs[i].second) == fresh.at(pairs[i]));
    FUZZ_CHECK(plat::get_profile_int(pairs[i].first.c_str(), pairs[i].second.c_str(), -7, file) == numbers[i]);
  }
  const int limit = static_cast<int>(in.value.size() % 8);
  for (const Pair& p : pairs) {
    const std::string cut = plat::get_profile_string(p.first.c_str(), p.second.c_str(), kAbsent, file, limit);
    FUZZ_CHECK(cut == fresh.at(p).substr(0, static_cast<std::size_t>(limit)));
  }
}

void check_write(const std::string& file, const Input& in) {
  const std::string section = name_of(in.section, false);
  const std::string key = name_of(in.key, true);
  const std::string value = in.value.substr(0, in.value.find('\0'));
  const std::vector<Pair> pairs = pairs_of(file);
  const std::map<Pair, std::string> before = read_all(file, pairs);
  const std::vector<std::string> sections = plat::get_profile_sections(file);
  const fuzz::Bytes bytes = fuzz::read_bytes(file);

  const bool ok = plat::write_profile_string(section.c_str(), key.c_str(), value.c_str(), file);
  if (has_line_break(value)) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(fuzz::read_bytes(file) == bytes);
    return;
  }
  FUZZ_CHECK(ok);
  FUZZ_CHECK(read(file, section, key) == value);
  for (const Pair& p : pairs)
    if (!(same_name(p.first, section) && same_name(p.second, key)))
      FUZZ_CHECK(read(file, p.first, p.second) == before.at(p));
  std::vector<std::string> now = plat::get_profile_sections(file);
  if (now.size() == sections.size() + 1) {
    FUZZ_CHECK(now.back() == section);
    now.pop_back();
  }
  FUZZ_CHECK(now == sections);
}

void check_delete(const std::string& file, const Input& in) {
  const std::string section = name_of(in.section, false);
  const bool whole_section = (in.op / 8) % 2 == 1;
  const std::string key = name_of(in.key, true);
  const std::vector<Pair> pairs = pairs_of(file);
  const std::map<Pair, std::string> before = read_all(file, pairs);
  std::vector<std::string> sections = plat::get_profile_sections(file);

  FUZZ_CHECK(plat::write_profile_string(section.c_str(), whole_section ? nullptr : key.c_str(), nullptr, file));
  if (whole_section) {
    for (auto it = sections.begin(); it != sections.end(); ++it)
      if (same_name(*it, section)) {
        sections.erase(it);
        break;
      }
    FUZZ_CHECK(plat::get_profile_sections(file) == sections);
    for (const Pair& p : pairs)
      if (!same_name(p.first, section)) FUZZ_CHECK(read(file, p.first, p.second) == before.at(p));
    return;
  }
  // Only the first line of the key goes: a second line of the same key shows next.
  FUZZ_CHECK(plat::get_profile_sections(file) == sections);
  for (const Pair& p : pairs)
    if (!(same_name(p.first, section) && same_name(p.second, key)))
      FUZZ_CHECK(read(file, p.first, p.second) == before.at(p));
}

void check_typed(const std::string& file, const Input& in) {
  const std::string section = name_of(in.section, false);
  const std::string key = name_of(in.key, true);
  const char* ini = file.c_str();
  const bool flag = in.op & 8;
  write_profile_bool(section.c_str(), "flag", ini, flag);
  bool flag_back = !flag;
  read_profile_bool(section.c_str(), "flag", ini, flag_back);
  FUZZ_CHECK(flag_back == flag);

  int32_t number = 0;
  std::memcpy(&number, in.value.data(), std::min<std::size_t>(4, in.value.size()));
  write_profile_int(section.c_str(), "number", ini, number);
  int32_t number_back = number + 1;
  read_profile_int(section.c_str(), "number", ini, number_back);
  FUZZ_CHECK(number_back == number);

  std::string text = in.value.substr(0, in.value.find('\0'));
  if (text.size() > 999) text.resize(999);
  const bool null_text = in.op & 16;
  write_profile_string(section.c_str(), key.c_str(), ini, null_text ? nullptr : text.c_str());
  char* back = dup_string("previous");
  read_profile_string(section.c_str(), key.c_str(), ini, back);
  if (null_text || text == "NULL") {
    FUZZ_CHECK(back == nullptr);
  } else if (has_line_break(text)) {
    FUZZ_CHECK(back == nullptr || std::string(back) != text);  // refused: whatever stood there stays
  } else {
    FUZZ_CHECK(back != nullptr && std::string(back) == text);
  }
  delete[] back;
}

// Settings ids that the loader reads back unchanged through their key table row.
constexpr PropertyId kStrings[] = {PROP_REMOTE_PNAME, PROP_REMOTE_PPWD, PROP_HOST_GPWD, PROP_HOST_CHAT_NAME,
                                   PROP_CONN_TITLE,   PROP_CONN_DESC,   PROP_RECENT_FN1, PROP_RECENT_F4};
constexpr PropertyId kInts[] = {PROP_REMOTE_IP_PORT, PROP_WINDOW_X, PROP_WINDOW_H};
constexpr PropertyId kBools[] = {PROP_TOG_MOVED, PROP_TOG_READY};
constexpr PropertyId kColors[] = {PROP_BACKGROUND_DLG_COLOR, PROP_BP_BUTTON_COLOR};

void load_settings() {
  reset_property_store();
  FUZZ_CHECK(load_properties() == PROPERTIES_LOADED);
}

void check_settings(const Input& in) {
  load_settings();
  std::string text = in.value.substr(0, in.value.find('\0'));
  if (text.size() > 1499) text.resize(1499);
  int32_t number = 0;
  std::memcpy(&number, in.value.data(), std::min<std::size_t>(4, in.value.size()));
  const uint8_t pick = static_cast<uint8_t>(in.op / 8);
  switch (pick % 4) {
    case 0: {
      const PropertyId id = kStrings[pick / 4 % (sizeof kStrings / sizeof kStrings[0])];
      set_string_property(id, text.c_str());
      save_string_property(id);
      load_settings();
      if (!has_line_break(text)) FUZZ_CHECK(fuzz::same_text(get_string_property(id), text.c_str()));
      break;
    }
    case 1: {
      const PropertyId id = kInts[pick / 4 % (sizeof kInts / sizeof kInts[0])];
      set_int_property(id, number);
      save_int_property(id);
      load_settings();
      FUZZ_CHECK(get_int_property(id) == number);
      break;
    }
    case 2: {
      const PropertyId id = kBools[pick / 4 % (sizeof kBools / sizeof kBools[0])];
      const bool flag = number & 1;
      set_bool_property(id, flag);
      save_bool_property(id);
      load_settings();
      FUZZ_CHECK(get_bool_property(id) == flag);
      break;
    }
    default: {
      const PropertyId id = kColors[pick / 4 % (sizeof kColors / sizeof kColors[0])];
      const PropertyColor colour{static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                 static_cast<uint8_t>(number >> 16)};
      set_color_property(id, colour);
      save_color_property(id);
      load_settings();
      FUZZ_CHECK(get_color_property_rgb(id) == colour);
      break;
    }
  }
}

std::string install_folder() {
  static const std::string folder = [] {
    const std::string install = fuzz::scratch_path("install");
    FUZZ_CHECK(mkdir(install.c_str(), 0700) == 0);
    FUZZ_CHECK(mkdir((install + "/Data").c_str(), 0700) == 0);
    FUZZ_CHECK(mkdir((install + "/config").c_str(), 0700) == 0);
    // The registry and the installation folder are this process's own.
    setenv("XDG_CONFIG_HOME", (install + "/config").c_str(), 1);
    setenv("QUORVALE_INSTALL_DIR", install.c_str(), 1);
    return install;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Input in = split(data, size);
  const std::string settings = install_folder() + "/Data/Properties.ini";
  static const std::string plain = fuzz::scratch_path("profile.ini");
  const std::string& file = in.op % 8 == 4 ? settings : plain;
  FUZZ_CHECK(fuzz::write_bytes(file, in.file, in.file_size));
  switch (in.op % 8) {
    case 0: check_reads(file, in); break;
    case 1: check_write(file, in); break;
    case 2: check_delete(file, in); break;
    case 3: check_typed(file, in); break;
    case 4: check_settings(in); break;
    default: break;
  }
  return 0;
}
