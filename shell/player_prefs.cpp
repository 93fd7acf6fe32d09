// The preference record and its file. The dialog, the menu and the hand-over
// to the program settings are in player_prefs_dialog.cpp.
#include "shell/player_prefs.h"

#include <string>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "settings/property_keys.h"
#include "settings/util.h"
#include "shell/player_record.h"

namespace {

// Null for an id without a row; the walk relies on the PROPERTY_TABLE_END row to stop.
const PropertyDef* pref_row(PropertyId id) {
  // The table is small and fixed: a walk finds the row.
  for (const PropertyDef* d = PREFERENCE_KEY_TABLE; d->id != PROPERTY_TABLE_END; ++d)
    if (d->id == id) return d;
  return nullptr;
}

// The slot in m_ints is the position in kPrefIntIds. That order matters in memory only, because
// the file stores values by key.
int int_index(PropertyId id) {
  for (int i = 0; i < kPrefIntCount; ++i)
    if (kPrefIntIds[i] == id) return i;
  return -1;
}

// Ids 172 to 210 take slots 0 to 38 and the three throttles 39 to 41, so 227 gives 40. read_from
// computes the reverse, and the two must stay in step.
int flag_index(PropertyId id) {
  if (id >= kFirstPrefFlag && id <= kLastPrefFlag) return id - kFirstPrefFlag;
  for (int i = 0; i < 3; ++i)
    if (kThrottleFlagIds[i] == id) return kLastPrefFlag - kFirstPrefFlag + 1 + i;
  return -1;
}

int colour_index(PropertyId id) {
  for (int i = 0; i < kPrefColorCount; ++i)
    if (kPrefColorIds[i] == id) return i;
  return -1;
}

// A key absent from the file yields the row's default text, or an empty text when the row has
// none.
std::string row_text(const PropertyDef& row, const std::string& key, const char* file) {
  return plat::get_profile_string(row.section, key.c_str(), row.default_text ? row.default_text : "", file, 1500);
}

uint8_t low_byte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

// Both ends are inclusive. The sound maximum also serves as the bit mask in set_int, so it must
// stay a run of set low bits.
PrefRange pref_int_range(PropertyId id) {
  switch (id) {
    case PROP_AUTO_PROD_TOLERANCE: return {0, 100};
    case PROP_SIGHT_HIDE_AGE: return {0, 10000};
    case PROP_KEY_STEP_FACTOR: return {1, 100};
    case PROP_LEFT_HOLD_TIME: return {50, 10000};
    case PROP_EXPLODE_TIME: return {1, 2000};
    case PROP_TT_SHOW_TIME: return {0, 60000};
    case PROP_TT_HIDE_TIME: return {100, 60000};
    case PROP_MAP_SCROLL_TIME: return {10, 5000};
    case PROP_DEF_PIXEL_LIMIT: return {1, 200};
    case PROP_Q_DEF_SORT: return {0, 7};
    case PROP_SOUND_PREF: return {0, 0x3FFF};
    default: return {0, 10000};  // the three throttle times, ms
  }
}

// Leaves out untouched on failure. A missing key is no failure: out then gets the row's default.
// The range is not applied here but in set_int.
bool read_pref_int(int32_t& out, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  out = parse_decimal(row_text(*row, row->key, file).c_str());
  return true;
}

bool read_pref_bool(bool& out, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  // True for any text that starts with a capital T; "t" and "1" count as false.
  out = row_text(*row, row->key, file).rfind('T', 0) == 0;
  return true;
}

// The row's one default stands in for each missing channel. Values are cut to their low byte, so
// 300 becomes 44 and -1 becomes 255.
bool read_pref_color(PropertyColor& out, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  const std::string key = row->key;
  out.red = low_byte(parse_decimal(row_text(*row, key + "_RED", file).c_str()));
  out.green = low_byte(parse_decimal(row_text(*row, key + "_GREEN", file).c_str()));
  out.blue = low_byte(parse_decimal(row_text(*row, key + "_BLUE", file).c_str()));
  return true;
}

bool write_pref_int(int32_t value, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  return plat::write_profile_string(row->section, row->key, std::to_string(value).c_str(), file);
}

bool write_pref_bool(bool value, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  return plat::write_profile_string(row->section, row->key, value ? "T" : "F", file);
}

bool write_pref_color(PropertyColor value, PropertyId id, const char* file) {
  const PropertyDef* row = pref_row(id);
  if (!row || !file) return false;
  const std::string key = row->key;
  bool ok = plat::write_profile_string(row->section, (key + "_RED").c_str(), std::to_string(value.red).c_str(), file);
  // The write stands before "&& ok" so that it still runs after an earlier channel failed.
  ok = plat::write_profile_string(row->section, (key + "_GREEN").c_str(), std::to_string(value.green).c_str(),
                                  file) && ok;
  ok = plat::write_profile_string(row->section, (key + "_BLUE").c_str(), std::to_string(value.blue).c_str(), file) &&
       ok;
  return ok;
}

PlayerPrefs::PlayerPrefs(int kind, const char* name) : m_name(name ? name : ""), m_kind(kind) {
  // Changes the name in place before anything builds a path from it, so file_path always sees the
  // underscored form.
  underscore_spaces(m_name.data());
  // The defaults of the key table until a file is read.
  for (int i = 0; i < kPrefIntCount; ++i)
    if (const PropertyDef* row = pref_row(kPrefIntIds[i]))
      set_int(kPrefIntIds[i], parse_decimal(row->default_text));
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id)
    if (const PropertyDef* row = pref_row(id)) set_flag(id, row->default_text && row->default_text[0] == 'T');
  for (PropertyId id : kThrottleFlagIds)
    if (const PropertyDef* row = pref_row(id)) set_flag(id, row->default_text && row->default_text[0] == 'T');
  for (int i = 0; i < kPrefColorCount; ++i)
    if (const PropertyDef* row = pref_row(kPrefColorIds[i])) {
      // One default fills all three channels, giving the same grey that read_pref_color produces
      // for a file without the colour's keys.
      const uint8_t v = low_byte(parse_decimal(row->default_text));
      m_colours[i] = PropertyColor{v, v, v};
    }
}

std::string PlayerPrefs::file_path() const { return player_file_path(m_name.c_str(), "qpp"); }

int32_t PlayerPrefs::int_value(PropertyId id) const {
  const int i = int_index(id);
  return i < 0 ? 0 : m_ints[i];
}

// Values outside the range are moved to its nearer end, so the stored int always lies within it.
void PlayerPrefs::set_int(PropertyId id, int32_t value) {
  const int i = int_index(id);
  if (i < 0) return;
  const PrefRange r = pref_int_range(id);
  // Masking comes before the clamp: 0x4001 becomes 1, while clamping alone would turn it into
  // 0x3FFF with every sound bit set.
  if (id == PROP_SOUND_PREF) value &= r.max;  // a mask: unknown bits are dropped
  m_ints[i] = value < r.min ? r.min : value > r.max ? r.max : value;
}

bool PlayerPrefs::flag(PropertyId id) const {
  const int i = flag_index(id);
  return i >= 0 && m_flags[i];
}

void PlayerPrefs::set_flag(PropertyId id, bool on) {
  const int i = flag_index(id);
  if (i >= 0) m_flags[i] = on;
}

PropertyColor PlayerPrefs::colour(PropertyId id) const {
  const int i = colour_index(id);
  return i < 0 ? PropertyColor{} : m_colours[i];
}

void PlayerPrefs::set_colour(PropertyId id, PropertyColor c) {
  const int i = colour_index(id);
  if (i >= 0) m_colours[i] = c;
}

// Replaces the whole record rather than merging: a key missing from the file puts the default back
// over the current value.
void PlayerPrefs::read_from(const std::string& file) {
  const plat::ProfileReadScope one_parse(file);
  const char* path = file.c_str();
  for (PropertyId id : kPrefIntIds) {
    int32_t v = 0;
    // Goes through set_int, so an edited file cannot bring in a value out of range.
    if (read_pref_int(v, id, path)) set_int(id, v);
  }
  for (int i = 0; i < kPrefFlagCount; ++i) {
    // The reverse of flag_index: slot 38 is id 210, and slot 40 is kThrottleFlagIds[1], which is
    // 227.
    const PropertyId id = i <= kLastPrefFlag - kFirstPrefFlag ? kFirstPrefFlag + i
                                                               : kThrottleFlagIds[i - (kLastPrefFlag - kFirstPrefFlag + 1)];
    bool on = false;
    if (read_pref_bool(on, id, path)) m_flags[i] = on;
  }
  for (int i = 0; i < kPrefColorCount; ++i) read_pref_color(m_colours[i], kPrefColorIds[i], path);
}

// Each write is tried even after a failure, and the result is true only when all of them and the
// commit succeed.
bool PlayerPrefs::write_to(const std::string& file) const {
  const char* path = file.c_str();
  plat::ProfileWriteScope batch(file);
  bool ok = true;
  for (PropertyId id : kPrefIntIds) ok = write_pref_int(int_value(id), id, path) && ok;
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) ok = write_pref_bool(flag(id), id, path) && ok;
  for (PropertyId id : kThrottleFlagIds) ok = write_pref_bool(flag(id), id, path) && ok;
  for (PropertyId id : kPrefColorIds) ok = write_pref_color(colour(id), id, path) && ok;
  // commit() stands first so that it runs even when a write failed.
  return batch.commit() && ok;
}

bool PlayerPrefs::load() {
  const std::string path = file_path();
  if (path.empty()) return false;
  if (plat::path_exists(path)) {
    read_from(path);
    return true;
  }
  // A new player starts from the template and gets a file of its own; the
  // template itself, when missing, is made with every default.
  const std::string template_path = player_file_path(kNewPlayerPrefsName, "qpp");
  // When this record is the template itself there is nothing to read, and the constructor's
  // defaults are what gets saved.
  if (template_path != path && plat::path_exists(template_path)) read_from(template_path);
  // The result is not passed on: load still returns true, since the values in memory are complete
  // without the file.
  save();
  return true;
}

bool PlayerPrefs::save() const {
  const std::string path = file_path();
  if (path.empty()) return false;
  // The folder is made first, so a first save works before the players folder exists. A failure
  // there shows up in the result of write_to.
  const std::size_t cut = plat::resolve_path(path).find_last_of('/');
  if (cut != std::string::npos) plat::make_directories(plat::resolve_path(path).substr(0, cut));
  return write_to(path);
}
