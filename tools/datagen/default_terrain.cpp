// The default terrain database: the categories the world builder draws with, the
// map edge and the blank category of unexplored squares.
#include <vector>

#include "tools/datagen/datagen.h"

namespace datagen {
namespace {

struct CategoryRow {
  uint16_t id;
  int32_t type;
  int32_t count;  // pictures the variant rule of the type needs
  const char* name;
  const char* description;
  std::vector<uint16_t> sisters;
  const char* image;
  uint8_t red, green, blue;
};

// Water, shallow, land and river categories pick among 32 pictures by their
// neighbours; the edge uses 30; the blank category shows one picture.
const std::vector<CategoryRow>& category_rows() {
  static const std::vector<CategoryRow> rows = {
      {'S', TCT_WATER, 32, "Deep Sea", "Open water far from any shore.\r\nOnly ships and submarines cross it.", {'s'}, "deep_sea.bmp", 16, 48, 140},
      {'s', TCT_SHALLOW, 32, "Shallows", "Shallow water along the coasts.\r\nSubmarines cannot dive here.", {'S'}, "shallows.bmp", 48, 112, 190},
      {'C', TCT_LAND, 32, "Plains", "Open grassland; easy going for every ground unit.", {}, "plains.bmp", 96, 168, 64},
      {'K', TCT_LAND, 32, "Peaks", "Bare rock and ice at the heart of a range.\r\nVehicles cannot climb it; defenders gain the most here.", {'M'}, "peaks.bmp", 200, 200, 208},
      {'M', TCT_LAND, 32, "Mountains", "Steep slopes; slow going and strong defence.", {'K', 'h'}, "mountains.bmp", 136, 112, 88},
      {'h', TCT_LAND, 32, "Hills", "Rolling high ground; a modest defence bonus.", {'M'}, "hills.bmp", 150, 150, 70},
      {'N', TCT_LAND, 32, "Tundra", "Frozen ground near the poles.", {}, "tundra.bmp", 220, 228, 236},
      {'D', TCT_LAND, 32, "Desert", "Dry sand and scrub; no cover for a defender.", {}, "desert.bmp", 222, 196, 120},
      {'f', TCT_LAND, 32, "Forest", "Dense woods that slow movement and hide defenders.", {}, "forest.bmp", 24, 100, 40},
      {'P', TCT_RIVER, 32, "Rapids", "A fast, rocky stretch of river.", {'r', 's', 'S'}, "rapids.bmp", 120, 170, 200},
      {'r', TCT_RIVER, 32, "River", "A river valley; crossing it under fire is costly.", {'P', 's', 'S'}, "river.bmp", 64, 128, 220},
      {'E', TCT_EDGE, 30, "Edge", "The end of the world; nothing enters it.", {}, "edge.bmp", 48, 48, 48},
      {CAT_BLANK, TCT_OTHER, 1, "Unknown", "Terrain not explored yet.", {}, "unknown.bmp", 0, 0, 0},
  };
  return rows;
}

}  // namespace

void build_default_terrain(TerrDB& db) {
  db.clear();
  UnitType::set_string(db.db_name, kTerrDbFolder);  // the folder's name, as for the units
  UnitType::set_string(db.icon_name, kTerrDbFolder);
  db.lock = 0;
  int32_t base = 0;
  for (const CategoryRow& s : category_rows()) {
    db.add_category(new TerrainCategory(s.id, s.type, base, s.count, s.name, s.description, s.sisters,
                                        s.image, s.red, s.green, s.blue));
    base += s.count;
  }
}

}  // namespace datagen
