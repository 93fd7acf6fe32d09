// quorvale_datagen <Data folder>: writes the default unit database, terrain
// database, AI registry and game configuration into an installation's Data folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/ai_registry.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tools/datagen/datagen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvale_datagen <Data folder>\n");
    return 2;
  }
  // The generator writes the installation's own files. Run from a source tree,
  // the program would take that tree for its installation and write the
  // player's copies instead; no installation it could find means none.
  setenv("QUORVALE_INSTALL_DIR", "/nonexistent", 1);
  const std::filesystem::path data = argv[1];
  const auto unit_dir = data / "DB" / "Unit" / datagen::kUnitDbFolder;
  const auto terr_dir = data / "DB" / "Terr" / datagen::kTerrDbFolder;
  std::filesystem::create_directories(unit_dir);
  std::filesystem::create_directories(terr_dir);
  std::filesystem::create_directories(data / "DB" / "AI");
  std::filesystem::create_directories(data / "configs");

  bool ok = true;
  UnitDB units;
  datagen::build_default_units(units);
  ok = write_unit_db((unit_dir / "UnitDB.ini").c_str(), units) && ok;

  TerrDB terrain;
  datagen::build_default_terrain(terrain);
  ok = write_terr_db((terr_dir / "TerrDB.ini").c_str(), terrain) && ok;

  AIRegistry registry;
  datagen::build_default_ai(registry);
  ok = write_ai_registry((data / "DB" / "AI" / "AI.ini").c_str(), registry) == 0 && ok;

  ok = datagen::write_default_configs((data / "configs").string()) && ok;
  if (!ok) std::fprintf(stderr, "quorvale_datagen: a file could not be written\n");
  return ok ? 0 : 1;
}
