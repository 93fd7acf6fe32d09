// What the map and scenario targets share.
#pragma once
#include <cstdint>

#include "settings/terrain_db.h"

namespace fuzz {

// Terrain number n belongs to the category with id n, so the grid the reader
// gives (category ids) is written back unchanged.
inline const TerrDB& identity_terrain() {
  static TerrDB* db = [] {
    auto* made = new TerrDB;
    for (int32_t n = 0; n <= 0xFFFF; ++n)
      made->add_category(new TerrainCategory(static_cast<uint16_t>(n), TCT_LAND, n, 1, "t", "", {}, "t.bmp", 0, 0, 0));
    return made;
  }();
  return *db;
}

}  // namespace fuzz
