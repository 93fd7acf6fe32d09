/*
 * Picks the squares of two game objectives on a finished grid and appends them to the caller's
 * lists. Both functions keep a flag per square so that no square is added twice in a call, and
 * both do nothing on an unusable grid.
 */
#include "mapgen/objective_regions.h"

#include <algorithm>

namespace {

constexpr int kMaxFailedPicks = 10000;

size_t square_index(const BuildGrid& g, int x, int y) {
  return static_cast<size_t>(x) + static_cast<size_t>(g.width) * static_cast<size_t>(y);
}

// A coordinate of the hill around its centre, or false off a non-wrapping edge.
bool hill_coordinate(int& v, int size, bool wrap) {
  if (v >= size) {
    if (!wrap) return false;
    // Corrects by one lap only: with size 10, 12 becomes 2, but 25 becomes 15 and is refused
    // below.
    v -= size;
  } else if (v < 0) {
    if (!wrap) return false;
    v += size;
  }
  return v >= 0 && v < size;
}

}  // namespace

void place_ctf_spawns(const BuildGrid& g, const std::vector<BuilderUnit>& cities, int count,
                      std::vector<BuilderSquare>& spawns) {
  if (!g.usable() || count <= 0) return;
  // Holds the city squares and, as the loop runs, the spawns already placed.
  std::vector<bool> blocked(static_cast<size_t>(g.width) * g.height, false);
  for (const BuilderUnit& c : cities)
    if (g.on_map(c.x, c.y)) blocked[square_index(g, c.x, c.y)] = true;
  int added = 0;
  int failures = 0;
  while (added < count && failures < kMaxFailedPicks) {
    const int x = pick_coordinate(g.width, g.wrap_columns);
    const int y = pick_coordinate(g.height, g.wrap_rows);
    if (blocked[square_index(g, x, y)]) {
      ++failures;
      continue;
    }
    blocked[square_index(g, x, y)] = true;
    spawns.push_back({x, y});
    ++added;
    // The limit counts failures in a row, so a success starts it afresh.
    failures = 0;
  }
}

void place_koth_region(const BuildGrid& g, int size, std::vector<BuilderSquare>& region) {
  if (!g.usable()) return;
  const int cx = pick_coordinate(g.width, g.wrap_columns);
  const int cy = pick_coordinate(g.height, g.wrap_rows);
  // A size of 0 or less still gives the centre; 500 on a 10 by 10 map is cut to 100.
  const long long wanted = std::min<long long>(std::max(size, 1), static_cast<long long>(g.width) * g.height);
  std::vector<bool> in_region(static_cast<size_t>(g.width) * g.height, false);
  long long added = 0;
  // Past this ring every square of the map has been visited.
  const int last_ring = std::max(g.width, g.height);
  for (int r = 0; r <= last_ring && added < wanted; ++r)
    for (int dx = -r; dx <= r && added < wanted; ++dx)
      for (int dy = -r; dy <= r && added < wanted; ++dy) {
        if (std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) != r) continue;  // inner rings came first
        int x = cx + dx;
        int y = cy + dy;
        if (!hill_coordinate(x, g.width, g.wrap_columns) || !hill_coordinate(y, g.height, g.wrap_rows)) continue;
        // On a wrapping map both sides of a ring can meet: with width 5 and cx 2, dx 2 and dx -3
        // both reach column 4.
        if (in_region[square_index(g, x, y)]) continue;
        in_region[square_index(g, x, y)] = true;
        region.push_back({x, y});
        ++added;
      }
}
