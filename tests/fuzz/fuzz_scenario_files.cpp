// Scenario files (.qsn), which players swap. The full reader is the header
// reader followed by the map body reader on the same stream. A file the full
// reader takes must be taken by the summary readers too (from a stream, a path,
// and a folder and name), with the same sides, description, treaties, size,
// wrap flags, unit database and counts; written again it must read back equal.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "settings/terrain_db.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/map_support.h"
#include "tests/fuzz/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Scenario {
  ScenarioSides sides;
  OwnedString description;
  std::vector<TreatyRecord> treaties;
  MapBody body;
};

bool same_sides(const ScenarioSides& a, const ScenarioSides& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
  return true;
}

bool same_scenario(const Scenario& a, const Scenario& b) {
  return same_sides(a.sides, b.sides) && a.description == b.description && a.treaties == b.treaties &&
         a.body == b.body;
}

std::FILE* open_bytes(const Bytes& bytes) {
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  FUZZ_CHECK(stream != nullptr);
  return stream;
}

bool read_full(const Bytes& bytes, Scenario& out) {
  if (bytes.empty()) return false;
  std::FILE* stream = open_bytes(bytes);
  const bool ok = read_scenario_header(stream, out.sides, out.description, out.treaties) &&
                  read_map_body(stream, out.body);
  std::fclose(stream);
  return ok;
}

// One file of the scratch folder, written again for each input.
const std::string kScratchName = "scenario.qsn";
const std::string& scenario_path() {
  static const std::string path = fuzz::scratch_path(kScratchName);
  return path;
}

void check_summary(const Scenario& full, const ScenarioSummary& summary) {
  FUZZ_CHECK(same_sides(summary.sides, full.sides));
  FUZZ_CHECK(summary.description == full.description);
  FUZZ_CHECK(summary.treaties == full.treaties);
  FUZZ_CHECK(summary.map.width == full.body.width && summary.map.height == full.body.height);
  FUZZ_CHECK(summary.map.wrap_x == full.body.wrap_x && summary.map.wrap_y == full.body.wrap_y);
  FUZZ_CHECK(summary.map.unit_db_name == full.body.unit_db_name);
  FUZZ_CHECK(summary.map.ctf_spawn_count == static_cast<int32_t>(full.body.ctf_spawns.size()));
  FUZZ_CHECK(summary.map.koth_square_count == static_cast<int32_t>(full.body.koth_squares.size()));
  FUZZ_CHECK(summary.map.capital_count == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Bytes input(data, data + size);
  Scenario full;
  if (!read_full(input, full)) return 0;

  ScenarioSummary summary;
  std::FILE* stream = open_bytes(input);
  const bool summary_ok = read_scenario_summary(summary, stream);
  std::fclose(stream);
  FUZZ_CHECK(summary_ok);
  check_summary(full, summary);

  std::FILE* file = std::fopen(scenario_path().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(input.data(), 1, input.size(), file) == input.size());
  FUZZ_CHECK(std::fclose(file) == 0);
  ScenarioSummary from_path;
  FUZZ_CHECK(read_scenario_summary_file(from_path, scenario_path().c_str()) == 0);
  check_summary(full, from_path);
  ScenarioSummary from_folder;
  FUZZ_CHECK(read_scenario_summary_at(from_folder, fuzz::scratch_folder().c_str(), kScratchName.c_str()) == 0);
  check_summary(full, from_folder);

  char* written = nullptr;
  std::size_t written_size = 0;
  std::FILE* out = open_memstream(&written, &written_size);
  FUZZ_CHECK(out != nullptr);
  const bool write_ok = write_scenario_header(out, full.sides, full.description, full.treaties) &&
                        write_map_body(out, fuzz::identity_terrain(), full.body);
  std::fclose(out);
  const Bytes encoded(written, written + written_size);
  std::free(written);
  FUZZ_CHECK(write_ok);
  Scenario again;
  FUZZ_CHECK(read_full(encoded, again));
  FUZZ_CHECK(same_scenario(again, full));
  return 0;
}
