// Colour scheme files (.qsc), which players share. The list read is bounded;
// written into the same file it reads back set for set, and writing it again
// changes no byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/property_store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

bool same(const std::vector<PlayerColorSet>& a, const std::vector<PlayerColorSet>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 6; ++k)
      if (a[i].values[k] != b[i].values[k]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch_path("scheme.qsc");
  FUZZ_CHECK(fuzz::write_bytes(path, data, size));

  std::vector<PlayerColorSet> sets;
  read_player_colors(sets, path.c_str());
  FUZZ_CHECK(sets.size() <= static_cast<std::size_t>(kMaxPlayerColorSets));

  write_player_colors(static_cast<int32_t>(sets.size()), sets, path.c_str());
  std::vector<PlayerColorSet> back;
  read_player_colors(back, path.c_str());
  FUZZ_CHECK(same(back, sets));
  const std::vector<uint8_t> written = fuzz::read_bytes(path);
  write_player_colors(static_cast<int32_t>(back.size()), back, path.c_str());
  FUZZ_CHECK(fuzz::read_bytes(path) == written);
  return 0;
}
