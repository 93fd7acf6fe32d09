/*
 * Keeps the program's settings in one Store object and moves them between memory and INI files.
 * init_property_defs has to run first, because the functions that read or save a single property
 * find its section and key in the definitions and do nothing without one. Readers turn INI text
 * into typed values, setters change memory only, and saving writes the current value back through
 * write_setting. The player colour palette and the recent file list live in the same store.
 */
#include "settings/property_store.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/whole_file.h"
#include "settings/mt_random.h"
#include "settings/util.h"

namespace {

// Values are read with a buffer of 1500 bytes.
constexpr int kReadLimit = 1499;

// An id can be absent from its value map until it is read or set. The strings map owns its new[]
// arrays, and an id that is present may still hold a null pointer.
struct Store {
  std::map<PropertyId, PropertyDef> defs;
  std::map<PropertyId, int32_t> ints;
  std::map<PropertyId, bool> bools;
  std::map<PropertyId, std::unique_ptr<char[]>> strings;
  std::map<PropertyId, PropertyColor> colors;
  std::vector<PlayerColorSet> player_colors;
  ServiceHostLists hosts;
  bool loaded = false;
};

// Built at the first call, so it can be used whatever the start-up order of static objects in
// other files.
Store& store() {
  static Store s;
  return s;
}

const char* text_or_empty(const char* s) { return s ? s : ""; }

// The loader reads the neutral player colours from fixed keys of section "PROPS";
// they are saved there too, so that a saved colour comes back at the next start.
const char* stored_section(const PropertyDef& def) {
  if (def.id == PROP_NEUTRAL_PLAYER_PRIMARY_COLOR || def.id == PROP_NEUTRAL_PLAYER_SECONDARY_COLOR)
    return "PROPS";
  return def.section;
}

std::string read_text(const char* section, const char* key, const char* def, const char* ini_file) {
  return plat::get_profile_string(section, key, text_or_empty(def), ini_file, kReadLimit);
}

// Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
uint8_t low_byte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); }

// Writes one key of the settings file and keeps the file private to its owner.
// The file layer puts the write into the player's own settings file, read over
// the installation's; the installation's file is never changed.
void write_setting(const char* section, const char* key, const char* value) {
  std::string path = settings_file_path();
  if (path.empty()) return;  // no installation folder: there is no settings file to write
  if (plat::write_profile_string(section, key, value, path)) plat::make_private(path);
}

}  // namespace

// All six arrays are emptied together, because count() looks at hosts alone and takes the others
// to be as long.
void ServiceHostLists::clear() {
  hosts.clear();
  pages.clear();
  ports.clear();
  host_locations.clear();
  user_count_locations.clear();
  count_locations.clear();
}

void init_property_defs() {
  Store& s = store();
  // A repeated call changes nothing. If an id occurs twice in the table, emplace keeps the first
  // row.
  if (!s.defs.empty()) return;
  for (const PropertyDef* row = PROPERTY_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row) s.defs.emplace(row->id, *row);
}

// The pointer leads into a map node, which does not move when other definitions are added.
const PropertyDef* find_property_def(PropertyId id) {
  const Store& s = store();
  auto it = s.defs.find(id);
  return it == s.defs.end() ? nullptr : &it->second;
}

int property_def_count() { return static_cast<int>(store().defs.size()); }

void read_int_property(PropertyId id, const char* ini_file) {
  const PropertyDef* def = find_property_def(id);
  if (!ini_file || !def) return;
  store().ints[id] = parse_decimal(read_text(def->section, def->key, def->default_text, ini_file).c_str());
}

void read_bool_property(PropertyId id, const char* ini_file) {
  const PropertyDef* def = find_property_def(id);
  if (!ini_file || !def) return;
  std::string text = read_text(def->section, def->key, def->default_text, ini_file);
  store().bools[id] = !text.empty() && text[0] == 'T';
}

void read_string_property(PropertyId id, const char* ini_file) {
  const PropertyDef* def = find_property_def(id);
  if (!ini_file || !def) return;
  set_string_property(id, read_text(def->section, def->key, def->default_text, ini_file).c_str());
}

void read_color_property(PropertyId id, const char* ini_file) {
  const PropertyDef* def = find_property_def(id);
  if (!ini_file || !def) return;
  const char* section = stored_section(*def);
  std::string key = def->key;
  PropertyColor c;
  // Each channel has its own key, such as KEY_RED for the key KEY. A missing channel falls back to
  // the shared default text, so a default of "255" with no keys present gives white.
  c.red = low_byte(parse_decimal(read_text(section, (key + "_RED").c_str(), def->default_text, ini_file).c_str()));
  c.green = low_byte(parse_decimal(read_text(section, (key + "_GREEN").c_str(), def->default_text, ini_file).c_str()));
  c.blue = low_byte(parse_decimal(read_text(section, (key + "_BLUE").c_str(), def->default_text, ini_file).c_str()));
  store().colors[id] = c;
}

void read_path_property(PropertyId id, const char* ini_file) {
  const PropertyDef* def = find_property_def(id);
  if (!ini_file || !def) return;
  // PROP_317 must have its value before this call, because the joined path is stored and does not
  // follow later changes. With "C:\Game" there and "Maps" in the file, the result is
  // "C:\Game\Maps".
  std::string path = text_or_empty(get_string_property(PROP_317));
  path += '\\';
  path += read_text(def->section, def->key, def->default_text, ini_file);
  set_string_property(id, path.c_str());
}

const char* get_string_property(PropertyId id) {
  const Store& s = store();
  // find is used because operator[] would insert an entry. The returned pointer lasts until the
  // string is replaced or the strings are cleared.
  auto it = s.strings.find(id);
  return it == s.strings.end() ? nullptr : it->second.get();
}

int32_t get_int_property(PropertyId id) {
  const Store& s = store();
  auto it = s.ints.find(id);
  return it == s.ints.end() ? 0 : it->second;
}

bool get_bool_property(PropertyId id) {
  const Store& s = store();
  auto it = s.bools.find(id);
  return it != s.bools.end() && it->second;
}

PropertyColor get_color_property_rgb(PropertyId id) {
  const Store& s = store();
  auto it = s.colors.find(id);
  return it == s.colors.end() ? PropertyColor{} : it->second;
}

uint32_t get_color_property(PropertyId id) {
  PropertyColor c = get_color_property_rgb(id);
  // Red takes the lowest byte: red 1, green 2 and blue 3 give 0x030201.
  return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue) << 16;
}

void set_string_property(PropertyId id, const char* text) {
  // The copy is made before reset frees the old string, so text may be the id's own current value.
  store().strings[id].reset(dup_string(text));
}

void set_int_property(PropertyId id, int32_t value) { store().ints[id] = value; }
void set_bool_property(PropertyId id, bool value) { store().bools[id] = value; }
void set_color_property(PropertyId id, PropertyColor value) { store().colors[id] = value; }

void save_int_property(PropertyId id) {
  const PropertyDef* def = find_property_def(id);
  if (!def) return;
  write_setting(def->section, def->key, std::to_string(get_int_property(id)).c_str());
}

void save_bool_property(PropertyId id) {
  const PropertyDef* def = find_property_def(id);
  if (!def) return;
  write_setting(def->section, def->key, get_bool_property(id) ? "T" : "F");
}

void save_string_property(PropertyId id) {
  const PropertyDef* def = find_property_def(id);
  if (!def) return;
  write_setting(def->section, def->key, get_string_property(id));
}

void save_color_property(PropertyId id) {
  const PropertyDef* def = find_property_def(id);
  if (!def) return;
  const char* section = stored_section(*def);
  std::string key = def->key;
  PropertyColor c = get_color_property_rgb(id);
  write_setting(section, (key + "_RED").c_str(), std::to_string(c.red).c_str());
  write_setting(section, (key + "_GREEN").c_str(), std::to_string(c.green).c_str());
  write_setting(section, (key + "_BLUE").c_str(), std::to_string(c.blue).c_str());
}

std::string settings_file_path() {
  const char* install = get_string_property(PROP_1);
  if (!install || !*install) return {};
  return std::string(install) + "\\Data\\Properties.ini";
}

std::vector<PlayerColorSet>& player_colors() { return store().player_colors; }

void read_player_colors(std::vector<PlayerColorSet>& list, const char* ini_file) {
  list.clear();
  if (!ini_file) return;
  // Up to 1000 keys are read: the file is parsed once for all of them, not once per key.
  const plat::ProfileReadScope one_parse(ini_file);
  // A negative count leaves the list empty, because the loop below starts at 1.
  int32_t n = parse_decimal(read_text("PLY_COLORS", "PROP_NUMBER_PLY_COLORS", "0", ini_file).c_str());
  if (n > kMaxPlayerColorSets) n = kMaxPlayerColorSets;
  TextBuffer tb;
  char key[64];
  for (int32_t k = 1; k <= n; ++k) {
    PlayerColorSet set;
    std::snprintf(key, sizeof key, "PROP_PLY_P_%d", static_cast<int>(k));
    std::string text = read_text("PLY_COLORS", key, "0", ini_file);
    // Fields are numbered from 1 and values from 0. A missing field keeps the set's default, so
    // "[10][20][30]" leaves the secondary colour at 0, 0, 0.
    for (int f = 0; f < 6; ++f)
      if (get_bracket_field(f + 1, tb, text.c_str())) set.values[f] = parse_decimal(tb.data);
    list.push_back(set);
  }
  // One buffer serves all the fields and belongs to this function, so it is freed once here.
  delete[] tb.data;
}

void write_player_colors(int32_t count, const std::vector<PlayerColorSet>& list, const char* ini_file) {
  if (list.empty() || !ini_file) return;
  if (!plat::path_exists(ini_file) && !plat::write_file_whole(ini_file, std::string("\n"))) return;
  init_property_defs();
  // Up to 1000 sets: one rewrite of the file, not one per key.
  plat::ProfileWriteScope batch(ini_file);
  const PropertyDef* def = find_property_def(PROP_NUMBER_PLY_COLORS);
  const char* section = def ? def->section : "PLY_COLORS";
  // The count is written as passed, not taken from the list. read_player_colors reads that many
  // keys, so sets beyond it do not come back.
  plat::write_profile_string(section, "PROP_NUMBER_PLY_COLORS", std::to_string(count).c_str(), ini_file);
  char key[64];
  // The longest value is six numbers of 11 characters, each in two brackets: 78 characters and the
  // closing zero.
  char value[160];
  for (size_t k = 0; k < list.size(); ++k) {
    const int32_t* v = list[k].values;
    std::snprintf(key, sizeof key, "PROP_PLY_P_%zu", k + 1);
    std::snprintf(value, sizeof value, "[%d][%d][%d][%d][%d][%d]", static_cast<int>(v[0]), static_cast<int>(v[1]),
                  static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]));
    plat::write_profile_string(section, key, value, ini_file);
  }
}

void save_player_colors() {
  std::string path = settings_file_path();
  if (path.empty()) return;
  write_player_colors(get_int_property(PROP_NUMBER_PLY_COLORS), player_colors(), path.c_str());
  // The write may have returned without creating a file, for instance with an empty palette.
  if (plat::path_exists(path)) plat::make_private(path);
}

bool has_player_color(int index) {
  return index >= 0 && static_cast<size_t>(index) < player_colors().size();
}

int32_t get_player_color_component(int component, int index) {
  if (component < 0 || component > 5) return 0;
  if (has_player_color(index)) return player_colors()[static_cast<size_t>(index)].values[component];
  // Relies on six consecutive ids in component order: component 3, the secondary red, is PROP_23 +
  // 3.
  return get_int_property(PROP_23 + component);
}

ServiceHostLists& service_host_lists() { return store().hosts; }

// Makes five draws in a fixed order from the second generator, so the same seed gives the same
// pair and the main generator's sequence is not advanced.
void make_random_color_pair(PropertyColor& first, PropertyColor& second) {
  PropertyColor drawn;
  drawn.red = static_cast<uint8_t>(mt_random2(129));
  drawn.green = static_cast<uint8_t>(mt_random2(129));
  drawn.blue = static_cast<uint8_t>(mt_random2(129));
  uint32_t side = mt_random2(2);
  PropertyColor& base = side != 0 ? first : second;
  PropertyColor& derived = side != 0 ? second : first;
  base = drawn;
  // The same offset on every channel; a sum above 255 wraps.
  uint32_t offset = mt_random2(180) + 40;
  // An offset of 40 to 219 is never a multiple of 256, so every channel differs from its base. A
  // base of 100 with offset 200 gives 300, stored as 44.
  derived.red = static_cast<uint8_t>((base.red + offset) & 0xFFu);
  derived.green = static_cast<uint8_t>((base.green + offset) & 0xFFu);
  derived.blue = static_cast<uint8_t>((base.blue + offset) & 0xFFu);
}

void init_transparent_colors() {
  set_color_property(PROP_265, PropertyColor{255, 255, 255});
  set_color_property(PROP_266, PropertyColor{1, 1, 1});
}

int count_recent_files() {
  int n = 0;
  // Counting stops at the first empty name, so only an unbroken run from the front counts: names
  // in slots 0, 1 and 3 give 2.
  while (n < 4) {
    const char* name = get_string_property(PROP_RECENT_FN1 + n);
    if (!name || !*name) break;
    ++n;
  }
  return n;
}

void add_recent_file(const char* file_name, const char* folder) {
  Store& s = store();
  auto& strings = s.strings;
  // Entry e (0 to 3): name id 318 + e, folder id 322 + e.
  auto move_entry = [&](int from, int to) {
    strings[PROP_RECENT_FN1 + to] = std::move(strings[PROP_RECENT_FN1 + from]);
    strings[PROP_RECENT_F1 + to] = std::move(strings[PROP_RECENT_F1 + from]);
  };
  int n = count_recent_files();
  int found = -1;
  for (int i = 0; i < n; ++i) {
    // Name and folder must both match, so one file name in two folders makes two entries.
    if (compare_strings(get_string_property(PROP_RECENT_FN1 + i), file_name) == 0 &&
        compare_strings(get_string_property(PROP_RECENT_F1 + i), folder) == 0) {
      found = i;
      break;
    }
  }
  if (found == 0) return;
  if (found > 0) {
    // The found entry is lifted out before the shift overwrites its slot. With A, B, C, D and
    // found = 2, A and B move down one place and C goes in front: C, A, B, D.
    std::unique_ptr<char[]> name = std::move(strings[PROP_RECENT_FN1 + found]);
    std::unique_ptr<char[]> dir = std::move(strings[PROP_RECENT_F1 + found]);
    for (int e = found; e > 0; --e) move_entry(e - 1, e);
    strings[PROP_RECENT_FN1] = std::move(name);
    strings[PROP_RECENT_F1] = std::move(dir);
  } else {
    // Counting down moves each entry on before its slot is refilled; counting up would carry the
    // first entry through to the last slot.
    for (int e = 3; e > 0; --e) move_entry(e - 1, e);  // the old fourth entry is dropped
    set_string_property(PROP_RECENT_FN1, file_name);
    set_string_property(PROP_RECENT_F1, folder);
  }
  // The new order is saved in both cases, so that the list comes back as shown.
  for (int e = 0; e < 4; ++e) {
    // A slot that holds null has its key removed, so a short list leaves no old name behind there.
    save_string_property(PROP_RECENT_FN1 + e);
    save_string_property(PROP_RECENT_F1 + e);
  }
}

char* unescape_newlines(const char* text) {
  if (!text) return nullptr;
  std::string out;
  for (const char* p = text; *p;) {
    // The tests stop at the first mismatch, so they do not read past the closing zero. Any other
    // backslash is copied as it is.
    if (p[0] == '\\' && p[1] == 'r' && p[2] == '\\' && p[3] == 'n') {
      out += "\r\n";
      p += 4;
    } else {
      out += *p++;
    }
  }
  return dup_string(out.c_str());
}

char* escape_newlines(const char* text) {
  if (!text) return nullptr;
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == '\r') {
      // A lone carriage return gets the full escape too, so unescape_newlines gives it back as a
      // CR LF pair.
      out += "\\r\\n";
      // Only the line feed of a pair goes with the carriage return.
      p += p[1] == '\n' ? 2 : 1;
    } else {
      out += *p++;
    }
  }
  return dup_string(out.c_str());
}

void free_properties() {
  Store& s = store();
  // Pointers obtained from get_string_property end here, while numbers, flags and colours keep
  // their values.
  s.strings.clear();
  s.hosts.clear();
}

bool properties_loaded() { return store().loaded; }
void set_properties_loaded(bool loaded) { store().loaded = loaded; }

void reset_property_store() {
  // The containers are emptied, not replaced, so references from player_colors() and
  // service_host_lists() stay valid; string pointers do not.
  Store& s = store();
  s.ints.clear();
  s.bools.clear();
  s.strings.clear();
  s.colors.clear();
  s.player_colors.clear();
  s.hosts.clear();
  s.loaded = false;
}
