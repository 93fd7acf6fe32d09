/*
 * Rejects map grids and stored units that do not fit their declared size, level range or id rules,
 * changing nothing but the set of ids seen.
 */
#include "engine/map_checks.h"

bool map_grid_usable(const MapBody& body, const TerrDB& terr_db) {
  if (body.width < 1 || body.height < 1) return false;
  const auto width = static_cast<std::size_t>(body.width);
  const auto height = static_cast<std::size_t>(body.height);
  if (body.grid.size() != width) return false;
  for (const auto& column : body.grid)
    if (column.size() != height) return false;
  // A letter the terrain database does not know would leave a square without
  // a category.
  for (const auto& column : body.grid)
    for (uint16_t letter : column)
      if (!terr_db.find_category(letter)) return false;
  return true;
}

bool stored_unit_admissible(MapLoc loc, int32_t level, int32_t id, int32_t width, int32_t height,
                            std::set<int32_t>& ids) {
  if (!square_on_map(loc, width, height)) return false;
  if (level < LEVEL_ORBITAL || level > LEVEL_SUB_GROUND) return false;
  // The id is recorded last, so a unit refused for its square or level does not use it up; insert
  // reports false for a duplicate.
  return ids.insert(id).second;
}
