// Maps and scenarios of the older format: the chunk reader refuses what it
// cannot use, and what it accepts converts into terrain letters the shipped
// terrain database knows and unit records whose squares, owners and carriers
// are all usable. The first byte chooses map (even) or scenario (odd).
#include <cstddef>
#include <cstdint>
#include <set>

#include "editor/old_map_import.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct Databases {
  Databases() {
    load_terr_db(QUORVALE_DB_DIR "/Terr/Veldmark/TerrDB.ini", terrain);
    load_unit_db(QUORVALE_DB_DIR "/Unit/Veldmark/UnitDB.ini", units);
  }
  TerrDB terrain;
  UnitDB units;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Databases db;
  if (size < 1) return 0;
  const bool scenario = data[0] & 1;
  OldMapFile file;
  if (read_old_bytes(data + 1, size - 1, scenario, file) != 0) {
    FUZZ_CHECK(file.icons.empty() && file.cities.empty() && file.units.empty());
    return 0;
  }
  const int width = file.header.columns, height = file.header.rows;
  FUZZ_CHECK(width > 0 && height > 0 && file.icons.size() == static_cast<std::size_t>(width * height));
  for (const OldUnit& u : file.units)
    if (!u.empty()) FUZZ_CHECK(u.carrier >= -1 && u.carrier < static_cast<int>(file.units.size()));

  OldConversion c;
  convert_old_file(file, db.terrain, db.units, data[0] & 2, c);
  FUZZ_CHECK(c.width == width && c.height == height);
  FUZZ_CHECK(!c.v_wrap || (c.h_wrap && !scenario));
  for (const auto& column : c.letters)
    for (uint16_t letter : column) FUZZ_CHECK(db.terrain.find_category(letter) != nullptr);
  FUZZ_CHECK(c.sides.size() <= OLD_MAX_SIDES);
  std::set<int32_t> ids;
  for (const MapCity& u : c.units) FUZZ_CHECK(ids.insert(u.unit_id).second);
  for (const MapCity& u : c.units) {
    FUZZ_CHECK(u.loc.x < width && u.loc.y < height);
    FUZZ_CHECK(u.owner >= -1 && u.owner < static_cast<int>(c.sides.size()));
    FUZZ_CHECK(u.host_id != u.unit_id);
    FUZZ_CHECK(db.units.find_type(u.type) != nullptr);
    FUZZ_CHECK(u.level >= 0 && u.level <= 4);
  }
  dropped_types_text(c, db.units);
  return 0;
}
