/*
 * Copies picture and sound files between database folders, merges terrain and unit databases, and
 * removes a database folder. A merge copies each record in memory, hands the copy to the target
 * and then brings its files over through copy_into_folder, which relies on copy_file_to. Unit
 * merging must take the icon sets before the types, because the types are pointed at the new set
 * numbers. The other functions find free ids and numbers, lay out icon bases and read typed lock
 * codes.
 */
#include "dbeditors/db_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "shell/sound.h"

bool copy_file_to(const std::string& from, const std::string& to, bool overwrite) {
  if (!overwrite && plat::path_exists(to)) return false;
  // The source is opened before anything is written, so a missing source leaves the target alone.
  std::FILE* in = plat::open_file(from, "rb");
  if (!in) return false;
  plat::WholeFileOptions options;
  options.replace = overwrite;
  const bool ok = plat::write_file_whole(to, [&](std::FILE* out) { return plat::copy_stream(in, out); }, options);
  std::fclose(in);
  // A file already there is the caller's question, not a failure.
  if (!ok && !overwrite && plat::path_exists(to)) plat::clear_file_failure();
  return ok;
}

bool copy_into_folder(const char* from_folder, const char* to_folder, const char* name) {
  // Null or empty names simply give false, so optional fields of a record can be passed in
  // unchecked.
  if (!from_folder || !to_folder || !name || !*name || !is_plain_file_name(name)) return false;
  return copy_file_to(plat::join_path(from_folder, name), plat::join_path(to_folder, name), false);
}

std::string folder_name_from_input(const std::string& typed) {
  std::string out = typed;
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

uint16_t first_free_terrain_id(const TerrDB& db) {
  for (const char* c = kTerrainIdAlphabet; *c; ++c)
    if (!db.find_category(static_cast<uint16_t>(static_cast<unsigned char>(*c)))) return static_cast<unsigned char>(*c);
  // 200 lies outside ASCII and so cannot equal a character of the alphabet.
  return 200;
}

// Counts of 32, 30 and 1 give the bases 0, 32 and 62. A negative count adds nothing, and the
// 64-bit sum is capped at INT_MAX so that huge counts cannot overflow a base.
void renumber_icon_bases(TerrDB& db) {
  int64_t sum = 0;
  for (TerrainCategory* c : db.categories) {
    c->icon_base = static_cast<int32_t>(std::min<int64_t>(sum, INT_MAX));
    sum += std::max(c->icon_count, 0);
  }
}

int32_t default_icon_count(int32_t category_type) {
  if (category_type == TCT_OTHER) return 1;
  if (category_type == TCT_EDGE) return 30;
  return 32;
}

int merge_terrain_db(TerrDB& into, const TerrDB& from) {
  int added = 0;
  for (const TerrainCategory* c : from.categories) {
    // The target grows during the loop, so a second category with the same id in from is skipped
    // too.
    if (into.find_category(c->id)) continue;
    into.add_category(new TerrainCategory(*c));
    copy_into_folder(from.directory, into.directory, c->image_file);
    ++added;
  }
  return added;
}

int32_t free_set_number(const UnitDB& db) {
  int32_t n = 0;
  while (db.icon_sets.count(n)) ++n;
  // Gaps are filled first: with 0, 1 and 3 in use the answer is 2.
  return n;
}

namespace {

void copy_set_pictures(const IconSet& set, const char* from, const char* to) {
  for (const char* image : set.images)
    if (image) copy_into_folder(from, to, image);
  for (const EfficiencyImages& e : set.efficiency)
    for (const char* image : e.images)
      if (image) copy_into_folder(from, to, image);
}

void copy_type_sounds(const UnitType& t, const char* from, const char* to) {
  // Built-in sounds have an id other than -1 and need no file copied.
  for (const char* sound : {t.move_sound, t.fire_sound, t.death_sound})
    if (sound && *sound && builtin_sound_id(sound) == -1) copy_into_folder(from, to, sound);
}

}  // namespace

int merge_unit_db(UnitDB& into, const UnitDB& from) {
  // Old set number to new one. If the target uses 0 and 1, incoming sets 0 and 5 become 2 and 3,
  // and a type with set 5 is then given set 3.
  std::map<int32_t, int32_t> renumbered;
  for (const auto& [number, set] : from.icon_sets) {
    const int32_t n = free_set_number(into);
    auto* copy = new IconSet(*set);
    copy->number = n;
    into.icon_sets[n] = copy;
    renumbered[number] = n;
    copy_set_pictures(*set, from.directory, into.directory);
  }
  int added = 0;
  for (const UnitType* source : from.types) {
    BasicId id = source->basic_id;
    // The first letter stays and the second changes: when AB is taken, A#, A@ and A$ are tried
    // next.
    const char* next = kMergeIdSequence;
    while (into.find_type(id) && *next) id = BasicId(static_cast<unsigned char>(id.FirstChar()), static_cast<unsigned char>(*next++));
    if (into.find_type(id)) continue;  // every id of the sequence is taken
    auto* t = new UnitType(*source);
    t->basic_id = id;
    auto it = renumbered.find(source->icon_set);
    // A type whose set is not among the merged ones falls back to set 0.
    t->icon_set = it != renumbered.end() ? it->second : 0;
    into.add_type(t);
    copy_type_sounds(*t, from.directory, into.directory);
    ++added;
  }
  return added;
}

void copy_unit_db_files(const UnitDB& db, const char* old_folder) {
  if (!old_folder || !db.directory) return;
  for (const auto& [number, set] : db.icon_sets) copy_set_pictures(*set, old_folder, db.directory);
  for (const UnitType* t : db.types) copy_type_sounds(*t, old_folder, db.directory);
}

std::optional<uint32_t> read_lock_code(const std::string& typed) {
  uint64_t value = 0;
  std::size_t i = 0;
  while (i < typed.size() && typed[i] >= '0' && typed[i] <= '9') {
    value = value * 10 + static_cast<uint64_t>(typed[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow. "12ab" reads as 12,
    // "4294967296" as none.
    if (value > UINT32_MAX) return std::nullopt;
    ++i;
  }
  if (i == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

bool remove_database_folder(const std::string& folder, const char* database_file) {
  if (!plat::is_directory(folder)) return false;
  int failures = 0;
  for (const std::string& name : plat::list_directory(folder)) {
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".bmp") != 0) continue;
    // The hundredth failed removal ends the loop; fewer are passed over.
    if (!plat::remove_file(plat::join_path(folder, name)) && ++failures >= 100) break;
  }
  plat::remove_file(plat::join_path(folder, database_file));
  // The folder itself goes only where the player keeps it; the installation's stays.
  return ::rmdir(plat::user_path(folder).c_str()) == 0;
}
