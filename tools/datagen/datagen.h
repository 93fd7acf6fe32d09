// The default installation data, built in code and written with the real file
// writers so that it is valid by construction.
#pragma once
#include <string>

#include "settings/ai_registry.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

namespace datagen {

// Folder names of the default databases below DB\Unit and DB\Terr; each is also
// the database's name (a configuration names a database by its folder) and its
// icon name, so its pictures live next to its file.
inline constexpr const char* kUnitDbFolder = "Veldmark";
inline constexpr const char* kTerrDbFolder = "Veldmark";

void build_default_units(UnitDB& db);
void build_default_terrain(TerrDB& db);
void build_default_ai(AIRegistry& registry);
// Writes the shipped game configuration files into the folder; false on a
// write error.
bool write_default_configs(const std::string& folder);

}  // namespace datagen
