// Seeds of the older-format reader: a packed map and a scenario with carried
// units, both written by the test encoder.
#include "editor/old_map_reader.h"
#include "tests/editor/old_map_encoder.h"
#include "tests/fuzz/seeds/seeds.h"

namespace {

void old_map_seeds(const std::filesystem::path& folder) {
  oldfmt::Map m = oldfmt::filled_map(8, 6, 0);
  m.h_wrap = true;
  // Sets the whole column at x = 0, six cells, to one value that differs from the fill.
  for (int y = 0; y < 6; ++y) m.at(0, y) = 2;
  m.at(3, 3) = 162;
  m.at(5, 2) = 34;
  const std::vector<oldfmt::City> cities = {{3, 3, 90, 4, 1, "Seed"}, {6, 4, 50, 14, 6, ""}};
  // The second unit's third field is 0, the place of "Ferry" in this list, and it shares that
  // unit's square. The other two have -1 there.
  const std::vector<oldfmt::Unit> units = {
      {1, 1, -1, 3, 1, true, "Ferry"}, {1, 1, 0, 1, 1, false, ""}, {3, 3, -1, 2, 4, false, ""}};
  // The two map entries differ only in the last argument.
  const std::pair<const char*, oldfmt::Bytes> files[] = {
      {"map", oldfmt::map_file(m, cities, true)},
      {"map_plain", oldfmt::map_file(m, cities, false)},
      {"scenario", oldfmt::scenario_file(m, cities, units, {"West", "East"}, true)},
  };
  for (const auto& [name, bytes] : files) {
    // The kind is read from the first letter of the name, so a new scenario entry must start with
    // "s" and a map must not.
    const bool scenario = name[0] == 's';
    OldMapFile file;
    // This reader returns 0 on success.
    const bool decodes = read_old_bytes(bytes.data(), bytes.size(), scenario, file) == 0;
    seeds::write_seed(folder, name, seeds::tagged(scenario ? 1 : 0, bytes), decodes);
  }
}

FUZZ_SEEDS("fuzz_old_map_files", old_map_seeds);

}  // namespace
