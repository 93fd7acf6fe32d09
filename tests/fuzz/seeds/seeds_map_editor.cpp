// Seeds of the map editor settings target: a file Save writes and
// one with the keys in another case and order.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/editor_settings_file.h"
#include "tests/fuzz/seeds/seeds.h"

namespace fs = std::filesystem;
using seeds::Bytes;
using seeds::write_seed;

namespace {

// Copies the characters as they are, without a terminating zero.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void map_editor_settings_seeds(const fs::path& folder) {
  NewMapValues values;
  values.width = 77;
  values.cities_random = true;
  values.slider[2] = 90;
  values.city_ratio = false;
  // The file lies in the seed folder itself, so it has to be removed again or it would stay there
  // among the seeds.
  const fs::path saved = folder / "saved.tmp";
  fs::remove(saved);
  if (!save_map_editor_settings(saved.string(), values)) {
    seeds::count_failure();
    return;
  }
  std::ifstream in(saved, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the removal, because some systems refuse to delete an open file.
  in.close();
  fs::remove(saved);
  write_seed(folder, "saved", bytes);
  // Mixes the case of section and keys, quotes one value, and puts the height under [OTHER]
  // instead of the section that holds the width.
  write_seed(folder, "cased",
             text("; by hand\r\n[meditor]\r\nprop_edit_map_width = 40\r\nPROP_EDIT_MAP_H_WRAP=t\r\n"
                  "PROP_ME_CITY_RATIO=\"T\"\r\n[OTHER]\r\nPROP_EDIT_MAP_HEIGHT=9\r\n"));
}

}  // namespace

FUZZ_SEEDS("fuzz_map_editor_settings", map_editor_settings_seeds);
