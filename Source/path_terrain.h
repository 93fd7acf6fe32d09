// Terrain lookups that the path search and the move check share: the category of
// a square through its owner's callbacks and a unit type's cost of entering it.
#pragma once
#include <cstdint>

#include "Source/path_callbacks.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"

// The category owning the square's terrain number; null when the database holds
// none (or there is no database).
inline const TerrainCategory* path_category_at(const PathCallbacks& cb, MapLoc loc) {
  if (!cb.terr_db || !cb.terrain_at) return nullptr;
  return cb.terr_db->category_of_terrain(cb.terrain_at(loc, cb.context));
}

// The category id of the square; CAT_BLANK when no category owns its number.
inline uint16_t path_category_id_at(const PathCallbacks& cb, MapLoc loc) {
  const TerrainCategory* c = path_category_at(cb, loc);
  return c ? c->id : CAT_BLANK;
}

// A terrain number that no category owns cannot be entered.
inline int32_t path_terrain_cost(const UnitType& type, const PathCallbacks& cb, MapLoc loc) {
  const TerrainCategory* c = path_category_at(cb, loc);
  return c ? type.move_cost(*c) : IMPOSSIBLE_COST;
}
