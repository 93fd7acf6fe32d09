#include "mapgen/terrain_letters.h"

#include "settings/terrain_db.h"

TerrainKinds::TerrainKinds(const TerrDB* terrain) {
  if (!terrain) return;
  // find_category answers with the first category of an id; keep that one.
  for (const TerrainCategory* c : terrain->categories) {
    if (!c || m_kind[c->id] != kUnknown) continue;
    switch (c->category_type) {
      case TCT_WATER:
      case TCT_SHALLOW: m_kind[c->id] = kWater; break;
      case TCT_EDGE: m_kind[c->id] = kOther; break;
      default: m_kind[c->id] = kLand; break;
    }
  }
}
