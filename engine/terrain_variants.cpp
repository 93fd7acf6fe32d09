#include "engine/terrain_variants.h"

#include <algorithm>
#include <cstddef>

#include "engine/world_builder_bridge.h"
#include "mapgen/builder_records.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"

namespace {

// The id a neighbour beyond a border that does not wrap is given.
constexpr uint16_t kMissing = 0xFFFF;

// Drawn once, at the first square that takes the uniform edge rule.
int32_t g_edge_choice = -1;

const char* const kTitle = "Making The Map Pretty";

uint16_t draw(uint32_t n) { return static_cast<uint16_t>(mt_random2(n)); }

void report_title(BuildProgress* p, const char* text) {
  if (p && p->title) p->title(text);
}
void report_line1(BuildProgress* p, const char* text) {
  if (p && p->stage) p->stage(text);
}
void report_line2(BuildProgress* p, const char* text) {
  if (p && p->sub_stage) p->sub_stage(text);
}
void report_position(BuildProgress* p, int per_mille) {
  if (p && p->percent) p->percent(per_mille);
}

class VariantPass {
 public:
  VariantPass(TerrainGrid& grid, const TerrDB& db, int32_t width, int32_t height, bool wrap_vertical,
              bool wrap_horizontal)
      : m_grid(grid), m_db(db), m_width(width), m_height(height), m_wrap_v(wrap_vertical), m_wrap_h(wrap_horizontal) {}

  // False when the square's number belongs to no category; it is left as it is.
  bool resolve(int32_t x, int32_t y) {
    const TerrainCategory* c = m_db.category_of_terrain(m_grid[x][y]);
    if (!c) return false;
    const int32_t base = c->icon_base;
    switch (c->category_type) {
      case TCT_WATER:
      case TCT_SHALLOW: {
        int32_t mask = 0;
        if (!counts_as_water(id_at(x, y - 1))) mask += 2;
        if (!counts_as_water(id_at(x + 1, y))) mask += 4;
        if (!counts_as_water(id_at(x, y + 1))) mask += 8;
        if (!counts_as_water(id_at(x - 1, y))) mask += 16;
        set(x, y, base + mask + draw(2));
        break;
      }
      case TCT_LAND:
      case TCT_RIVER: {
        int32_t mask = 0;
        if (joins(*c, id_at(x, y - 1))) mask += 2;
        if (joins(*c, id_at(x + 1, y))) mask += 4;
        if (joins(*c, id_at(x, y + 1))) mask += 8;
        if (joins(*c, id_at(x - 1, y))) mask += 16;
        set(x, y, base + mask + draw(2));
        break;
      }
      case TCT_OTHER:
        set(x, y, base + draw(static_cast<uint32_t>(std::max(c->icon_count, 0))));
        break;
      case TCT_EDGE: edge(x, y, base); break;
      default: set(x, y, base); break;
    }
    return true;
  }

 private:
  static bool counts_as_water(uint16_t id) { return id == 'S' || id == 's' || id == 'E'; }
  static bool is_water(uint16_t id) { return id == 'S' || id == 's'; }
  static bool joins(const TerrainCategory& c, uint16_t id) {
    return id == c.id || std::find(c.sisters.begin(), c.sisters.end(), id) != c.sisters.end();
  }

  void set(int32_t x, int32_t y, int32_t picture) { m_grid[x][y] = static_cast<uint16_t>(picture); }

  // The id of the square's category; beyond a border that does not wrap, or on a
  // square whose number no category owns, the missing id.
  uint16_t id_at(int32_t x, int32_t y, bool wrap_h, bool wrap_v) const {
    if (x < 0 || x >= m_width) {
      if (!wrap_h) return kMissing;
      x = x < 0 ? m_width - 1 : 0;
    }
    if (y < 0 || y >= m_height) {
      if (!wrap_v) return kMissing;
      y = y < 0 ? m_height - 1 : 0;
    }
    const TerrainCategory* c = m_db.category_of_terrain(m_grid[x][y]);
    return c ? c->id : kMissing;
  }
  uint16_t id_at(int32_t x, int32_t y) const { return id_at(x, y, m_wrap_h, m_wrap_v); }
  // Diagonals of the border rules wrap along the border whatever the flags say.
  bool water_wrapping_columns(int32_t x, int32_t y) const { return is_water(id_at(x, y, true, m_wrap_v)); }
  bool water_wrapping_rows(int32_t x, int32_t y) const { return is_water(id_at(x, y, m_wrap_h, true)); }

  // One border rule: ahead not water gives its own picture pair; else both
  // diagonals, only the second, only the first, or neither.
  struct BorderPictures {
    int32_t ahead_land, both, only_second, only_first, neither;
  };
  int32_t border_offset(bool ahead_water, bool first_water, bool second_water, const BorderPictures& p) {
    if (!ahead_water) return p.ahead_land + draw(2);
    if (first_water && second_water) return p.both + draw(2);
    if (second_water) return p.only_second;
    if (first_water) return p.only_first;
    return p.neither;
  }

  void edge(int32_t x, int32_t y, int32_t base) {
    const bool on_border = x == 0 || x == m_width - 1 || y == 0 || y == m_height - 1;
    if ((!m_wrap_v && !m_wrap_h) || !on_border) {
      if (g_edge_choice == -1) g_edge_choice = draw(2);
      set(x, y, base + 15 * g_edge_choice);
      return;
    }
    if (!m_wrap_v && y == 0) {
      const bool d = is_water(id_at(x, y + 1));
      const bool dl = water_wrapping_columns(x - 1, y + 1);
      const bool dr = water_wrapping_columns(x + 1, y + 1);
      set(x, y, base + border_offset(d, dl, dr, {5, 1, 10, 9, 13}));
    } else if (!m_wrap_v && y == m_height - 1) {
      const bool u = is_water(id_at(x, y - 1));
      const bool ul = water_wrapping_columns(x - 1, y - 1);
      const bool ur = water_wrapping_columns(x + 1, y - 1);
      set(x, y, base + border_offset(u, ul, ur, {7, 3, 12, 11, 14}));
    } else if (!m_wrap_h && x == 0) {
      const bool r = is_water(id_at(x + 1, y));
      const bool ru = water_wrapping_rows(x + 1, y - 1);
      const bool rd = water_wrapping_rows(x + 1, y + 1);
      set(x, y, base + border_offset(r, ru, rd, {20, 16, 24, 25, 28}));
    } else if (!m_wrap_h && x == m_width - 1) {
      const bool l = is_water(id_at(x - 1, y));
      const bool lu = water_wrapping_rows(x - 1, y - 1);
      const bool ld = water_wrapping_rows(x - 1, y + 1);
      set(x, y, base + border_offset(l, lu, ld, {22, 18, 26, 27, 29}));
    }
    // Otherwise the square keeps its number.
  }

  TerrainGrid& m_grid;
  const TerrDB& m_db;
  int32_t m_width, m_height;
  bool m_wrap_v, m_wrap_h;
};

bool grid_covers(const TerrainGrid& grid, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || grid.size() < static_cast<std::size_t>(width)) return false;
  for (int32_t x = 0; x < width; ++x)
    if (grid[static_cast<std::size_t>(x)].size() < static_cast<std::size_t>(height)) return false;
  return true;
}

}  // namespace

void reset_edge_choice() { g_edge_choice = -1; }
int32_t edge_choice() { return g_edge_choice; }

bool make_map_pretty(TerrainGrid& grid, int32_t width, int32_t height, bool wrap_vertical, bool wrap_horizontal,
                     BuildProgress* progress) {
  return make_map_region_pretty(grid, 0, 0, width - 1, height - 1, width, height, wrap_vertical, wrap_horizontal,
                                true, progress);
}

bool make_map_region_pretty(TerrainGrid& grid, int32_t first_x, int32_t first_y, int32_t x_span, int32_t y_span,
                            int32_t width, int32_t height, bool wrap_vertical, bool wrap_horizontal,
                            bool convert_letters, BuildProgress* progress) {
  const TerrDB* db = wb_current_terrain_db();
  if (!db) return false;
  // A rectangle off the map would index past the columns.
  if (!grid_covers(grid, width, height) || x_span < 0 || y_span < 0 || first_x < 0 || first_y < 0 ||
      first_x + x_span >= width || first_y + y_span >= height)
    return false;
  const int32_t last_x = first_x + x_span;
  const int32_t last_y = first_y + y_span;

  report_title(progress, kTitle);
  report_line2(progress, "");
  report_line1(progress, "");
  report_position(progress, 0);

  bool all_resolved = true;
  // Squares whose letter names no category keep it and are not treated below:
  // read as a picture number, a letter could fall into an unrelated category.
  std::vector<char> unknown_letter;
  if (convert_letters) {
    unknown_letter.assign(static_cast<std::size_t>(x_span + 1) * static_cast<std::size_t>(y_span + 1), 0);
    for (int32_t x = first_x; x <= last_x; ++x)
      for (int32_t y = first_y; y <= last_y; ++y) {
        if (const TerrainCategory* c = db->find_category(grid[x][y])) {
          grid[x][y] = static_cast<uint16_t>(c->icon_base);
        } else {
          unknown_letter[static_cast<std::size_t>(x - first_x) * static_cast<std::size_t>(y_span + 1) +
                         static_cast<std::size_t>(y - first_y)] = 1;
          all_resolved = false;
        }
      }
  }

  VariantPass pass(grid, *db, width, height, wrap_vertical, wrap_horizontal);
  for (int32_t x = first_x; x <= last_x; ++x) {
    if (progress) {
      // x * y span * 1000 / (x span * y span) reduces to this, and stays defined
      // for a rectangle one column or one row wide.
      const int64_t done = x_span > 0 ? int64_t{x - first_x} * 1000 / x_span : 1000;
      report_position(progress, static_cast<int>(done));
      report_title(progress, kTitle);
      report_line2(progress, "Checking Form");
      report_line1(progress, "Examining Categories");
    }
    for (int32_t y = first_y; y <= last_y; ++y) {
      if (!unknown_letter.empty() &&
          unknown_letter[static_cast<std::size_t>(x - first_x) * static_cast<std::size_t>(y_span + 1) +
                         static_cast<std::size_t>(y - first_y)])
        continue;
      if (!pass.resolve(x, y)) all_resolved = false;
    }
  }
  return all_resolved;
}
