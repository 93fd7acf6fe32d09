// Seeds of the map editor's loading: a map and a scenario with a carried unit
// and a ring of hosts, written for the shipped databases.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "settings/terrain_db_file.h"
#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
namespace fs = std::filesystem;

// Fields not set here keep the defaults of MapCity. A host of -1 stands for a unit that nothing
// carries.
MapCity unit(int32_t id, int x, int y, const char* type, int32_t owner, int32_t host) {
  MapCity c;
  c.unit_id = id;
  c.loc = MapLoc(x, y);
  c.level = LEVEL_GROUND;
  c.owner = owner;
  c.host_id = host;
  c.type = BasicId(type);
  c.name = "Seed";
  return c;
}

void editor_seeds(const fs::path& folder) {
  TerrDB terrain;
  load_terr_db(QUORVALE_DB_DIR "/Terr/Veldmark/TerrDB.ini", terrain);
  const TerrainCategory* plains = terrain.find_category('C');
  const TerrainCategory* sea = terrain.find_category('S');
  if (!plains || !sea) {
    // Without both categories there is no cell value to fill the grid with, so the failure is
    // counted and no seed is written.
    seeds::count_failure();
    return;
  }
  MapBody body;
  body.unit_db_name = "Veldmark";
  body.width = 12;
  body.height = 10;
  body.wrap_x = true;
  // The grid is indexed column first, so its 12 columns of 10 cells must agree with width and
  // height above.
  body.grid.assign(12, std::vector<uint16_t>(10, static_cast<uint16_t>(plains->icon_base)));
  for (auto& column : body.grid) column[0] = static_cast<uint16_t>(sea->icon_base);
  body.roads = {MapLoc(2, 2)};
  body.labels[MapLoc(3, 3).key()] = "Ford";
  // Unit 7 names unit 6 as its host and shares its square. Units 8 and 9 name each other, which
  // closes the ring.
  body.units = {unit(5, 3, 3, "CI", 0, -1), unit(6, 4, 4, "TR", 1, -1), unit(7, 4, 4, "IN", 1, 6),
                unit(8, 5, 5, "TR", 0, 9), unit(9, 5, 5, "TR", 0, 8)};
  ScenarioSides sides;
  for (int i = 0; i < 2; ++i) sides.push_back(std::make_unique<ScenarioSide>());
  for (bool scenario : {false, true}) {
    char* text = nullptr;
    std::size_t size = 0;
    // The stream sets text and size reliably only once it is flushed or closed, so fclose must
    // come before the bytes are copied. The buffer then belongs to this function and is released
    // with free.
    std::FILE* out = open_memstream(&text, &size);
    bool ok = out != nullptr;
    if (ok && scenario) ok = write_scenario_header(out, sides, OwnedString("Seed"), {TreatyRecord{0, 1, 0}});
    ok = ok && write_map_body(out, terrain, body);
    if (out) std::fclose(out);
    Bytes bytes{static_cast<uint8_t>(scenario ? 1 : 0)};
    bytes.insert(bytes.end(), text, text + size);
    std::free(text);
    seeds::write_seed(folder, scenario ? "scenario" : "map", bytes, ok);
  }
}

FUZZ_SEEDS("fuzz_editor_files", editor_seeds);

}  // namespace
