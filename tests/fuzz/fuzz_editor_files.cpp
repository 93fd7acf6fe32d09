// Maps and scenarios loaded into the map editor: whatever the file holds, the
// editor's document keeps its unit model whole (every uncarried unit stands in
// its square's level slot, every carried one in its host's cargo, no host
// rings, every square on the map, owners of existing players only), and what it
// saves loads again with the same units. The first byte chooses map (even) or
// scenario (odd); the files name the shipped databases.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "editor/editor_document.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

void check_model(const MapEditorDocument& doc) {
  if (!doc.has_document()) return;
  const auto players = static_cast<int>(doc.m_players.size());
  for (const auto& [id, unit] : doc.m_units) {
    FUZZ_CHECK(unit->m_id == id);
    FUZZ_CHECK(unit->m_loc.x < doc.m_map_width && unit->m_loc.y < doc.m_map_height);
    FUZZ_CHECK(unit->m_owner >= -1 && unit->m_owner < players);
    FUZZ_CHECK(unit->m_unit_type != nullptr);
    if (unit->m_host == -1) {
      FUZZ_CHECK(doc.find_square_unit(unit->m_loc, unit->m_level) == unit.get());
    } else {
      const EditorUnit* host = doc.find_unit(unit->m_host);
      FUZZ_CHECK(host != nullptr);
      int found = 0;
      for (int c : host->m_cargo) found += c == id;
      FUZZ_CHECK(found == 1);
    }
    // Walking up ends at an uncarried unit.
    const EditorUnit* u = unit.get();
    for (std::size_t steps = 0; u->m_host != -1; ++steps) {
      FUZZ_CHECK(steps <= doc.m_units.size());
      u = doc.find_unit(u->m_host);
    }
  }
  for (const auto& map : doc.m_units_by_level)
    for (const auto& [key, unit] : map) FUZZ_CHECK(doc.find_unit(unit->m_id) == unit && unit->m_host == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool scenario = data[0] & 1;
  const std::string name = scenario ? "in.qsn" : "in.qmp";
  FUZZ_CHECK(fuzz::write_bytes(fuzz::scratch_path(name), data + 1, size - 1));
  const std::string terr = QUORVALE_DB_DIR "/Terr", unit = QUORVALE_DB_DIR "/Unit";
  MapEditorDocument doc;
  const EditorFileResult r = scenario ? doc.load_scenario(fuzz::scratch_path(name), terr, unit)
                                      : doc.load_map(fuzz::scratch_path(name), terr, unit);
  FUZZ_CHECK(r.ok() == doc.has_document());
  check_model(doc);
  if (!doc.has_document()) return 0;
  std::set<int> ids;
  for (const auto& [id, u] : doc.m_units) ids.insert(id);
  const EditorFileResult saved = scenario ? doc.save_scenario(fuzz::scratch_folder(), "out.qsn")
                                          : doc.save_map(fuzz::scratch_folder(), "out.qmp");
  if (!saved.ok() || (scenario && doc.m_players.empty())) return 0;
  MapEditorDocument again;
  const EditorFileResult back = scenario ? again.load_scenario(fuzz::scratch_path("out.qsn"), terr, unit)
                                         : again.load_map(fuzz::scratch_path("out.qmp"), terr, unit);
  FUZZ_CHECK(back.ok());
  check_model(again);
  std::set<int> kept;
  for (const auto& [id, u] : again.m_units) kept.insert(id);
  if (scenario) FUZZ_CHECK(kept == ids);
  return 0;
}
