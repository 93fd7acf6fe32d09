// Player preference files (.qpp), INI files that players edit by hand. Every
// value read lies in its range; the record saved into the same file reads
// back field for field, and saving it again changes no byte.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/player_prefs.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

void check_ranges(const PlayerPrefs& p) {
  for (PropertyId id : kPrefIntIds) {
    const PrefRange r = pref_int_range(id);
    FUZZ_CHECK(p.int_value(id) >= r.min && p.int_value(id) <= r.max);
  }
}

bool same(const PlayerPrefs& a, const PlayerPrefs& b) {
  for (PropertyId id : kPrefIntIds)
    if (a.int_value(id) != b.int_value(id)) return false;
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id)
    if (a.flag(id) != b.flag(id)) return false;
  for (PropertyId id : kThrottleFlagIds)
    if (a.flag(id) != b.flag(id)) return false;
  for (PropertyId id : kPrefColorIds)
    if (!(a.colour(id) == b.colour(id))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    const std::string folder = fuzz::scratch_path("prefs");
    mkdir(folder.c_str(), 0700);
    set_string_property(PROP_PLAYER_FILE_PATH, folder.c_str());
    return folder + "/Fuzz_Player.qpp";
  }();
  FUZZ_CHECK(fuzz::write_bytes(path, data, size));

  PlayerPrefs prefs(PREFS_NAMED_PLAYER, "Fuzz Player");
  FUZZ_CHECK(prefs.file_path() == path);
  FUZZ_CHECK(prefs.load());
  check_ranges(prefs);

  FUZZ_CHECK(prefs.save());
  PlayerPrefs again(PREFS_NAMED_PLAYER, "Fuzz Player");
  FUZZ_CHECK(again.load());
  FUZZ_CHECK(same(prefs, again));
  const std::vector<uint8_t> written = fuzz::read_bytes(path);
  FUZZ_CHECK(again.save());
  FUZZ_CHECK(fuzz::read_bytes(path) == written);
  return 0;
}
