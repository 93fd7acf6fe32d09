// The path search as it stood before its nodes were indexed: every lookup walks
// the node table and every level scans it. Kept as the reference that the
// indexed search must match step for step (same nodes, same paths, same draws
// of the random neighbour order).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Source/path_lib.h"
#include "Source/path_terrain.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace path_reference {

constexpr int32_t kLevelCap = 254;     // highest cost limit and first level
constexpr int32_t kEstimateCap = 255;  // estimates never exceed this

inline int plain_axis(int a, int b) { return std::abs(a - b); }

// min of the two axis differences, without wrap: 0 on the goal's row or column.
inline int straightness(MapLoc a, MapLoc goal) {
  return std::min(plain_axis(a.x, goal.x), plain_axis(a.y, goal.y));
}

// The usable sizes of the block's arrays, whatever its limits say.
inline int32_t node_capacity(const PathCallbacks& cb) {
  return std::clamp(cb.max_nodes, 0, PATH_MAX_NODES);
}
inline int32_t path_capacity(const PathCallbacks& cb) {
  return std::clamp(cb.max_path_length, 0, PATH_MAX_LENGTH);
}

struct Search {
  const PathUnit& unit;
  uint16_t flags;
  MapLoc start;
  MapLoc goal;
  int32_t tolerance;
  PathCallbacks& cb;
  int32_t level = 0;
  int32_t limit = 0;
  int32_t count = 0;
  int32_t found = -1;

  void move_slot(int32_t from, int32_t to) {
    cb.node_loc[to] = cb.node_loc[from];
    cb.node_cost[to] = cb.node_cost[from];
    cb.node_estimate[to] = cb.node_estimate[from];
    cb.node_dir[to] = cb.node_dir[from];
    // The goal node keeps being the goal node when it changes slot.
    if (found == from) found = to;
  }

  int32_t lookup(MapLoc loc) const {
    for (int32_t i = 0; i < count; ++i)
      if (cb.node_loc[i].key() == loc.key()) return i;
    return -1;
  }

  // Expands node k; may move the scan back to an improved earlier node.
  void expand(int32_t& k) {
    void* ctx = cb.context;
    const MapLoc L = cb.node_loc[k];
    const int32_t g = cb.node_cost[k];
    const int32_t back = cb.node_dir[k];
    StepOrigin origin;
    origin.loc = L;
    if (cb.is_known(unit.owner, L, ctx)) {
      origin.road = cb.has_road(L, ctx);
      origin.category = path_category_id_at(cb, L);
    }
    const uint16_t base = static_cast<uint16_t>(flags | (L == start ? PATH_STEP_FIRST : 0));
    const int m0 = straightness(L, goal);
    const int32_t max_nodes = node_capacity(cb);
    const int32_t k_here = k;

    int r = std::rand() % 8;
    for (int n = 0; n < 8; ++n) {
      r = (r + 1) % 8;
      if (r == back) continue;  // never straight back to the parent
      MapLoc N = L;
      if (!cb.step(N, XDir(r), YDir(r), ctx)) continue;
      const uint16_t step_flags =
          static_cast<uint16_t>(base | (N == goal ? PATH_STEP_LAST : PATH_STEP_INNER));
      const int32_t c = step_edge_cost(unit, step_flags, origin, N, cb);
      if (c < 0 || c == IMPOSSIBLE_COST) continue;
      const int64_t G64 = static_cast<int64_t>(g) + c;
      if (G64 > limit) continue;
      const int32_t G = static_cast<int32_t>(G64);
      const int32_t dir = (r + 4) % 8;

      const int32_t i = lookup(N);
      if (i >= 0) {
        if (G < cb.node_cost[i]) {
          const int32_t h = cb.node_estimate[i] - cb.node_cost[i];
          cb.node_cost[i] = G;
          cb.node_estimate[i] = G + h;
          cb.node_dir[i] = dir;
          if (h == 0) limit = G;
          // Expand the improved node again in this level.
          if (G + h == level && i < k) k = i - 1;
        } else if (G == cb.node_cost[i] && r % 2 == 0) {
          cb.node_dir[i] = dir;  // ties go to the straight parent
        }
        continue;
      }

      const int32_t d = cb.distance(goal, N, ctx);
      const int64_t h = d;
      if (count >= max_nodes - 1) return;  // the node table is full
      int32_t slot = count++;
      if (k_here + 1 < slot && G + h == cb.node_estimate[k_here]) {
        const int m = straightness(N, goal);
        if (m == 0 || m < m0) {
          move_slot(k_here + 1, slot);
          slot = k_here + 1;
        }
      }
      if (h <= tolerance) {
        limit = G;
        found = slot;
      }
      cb.node_loc[slot] = N;
      cb.node_cost[slot] = G;
      cb.node_estimate[slot] = static_cast<int32_t>(std::min<int64_t>(G + h, kEstimateCap));
      cb.node_dir[slot] = dir;
    }
  }
};


inline bool find_path(const PathUnit& unit, uint16_t flags, MapLoc start, MapLoc goal,
               std::vector<MapLoc>& path, int32_t& cost, int32_t tolerance, PathCallbacks& cb) {
  void* ctx = cb.context;
  cost = IMPOSSIBLE_COST;
  cb.node_count = 0;
  if (start == goal) {
    cost = 0;
    return true;
  }
  if (goal.is_none() || start.is_none() || !unit.type) return false;
  const UnitType& type = *unit.type;
  if (type.speed == 0) return false;
  if (!(flags & PATH_NO_WEATHER_LAST) && cb.weather_cost(goal, unit.type, ctx) == IMPOSSIBLE_COST)
    return false;

  if (cb.is_known(unit.owner, goal, ctx)) {
    auto enterable = [&](int level) {
      int32_t owner = -1, lvl = -1, cargo = 0, id = -1;
      const UnitType* occ = cb.occupant_at(level, goal, &owner, &lvl, &cargo, &id, ctx);
      if (occ && occ->override_terrain) return true;
      return path_terrain_cost(type, cb, goal) != IMPOSSIBLE_COST;
    };
    if (type.is_ground_level() && (!type.uses_roads || !cb.has_road(goal, ctx))) {
      if (!enterable(LEVEL_GROUND)) return false;
    } else if (type.is_sub_level()) {
      if (!enterable(LEVEL_SUB_GROUND)) return false;
    }
  }

  const int32_t d = cb.distance(start, goal, ctx);
  if (d == IMPOSSIBLE_COST || d < 0) return false;
  const int32_t max_nodes = node_capacity(cb);
  if (max_nodes < 2) return false;

  Search s{unit, flags, start, goal, tolerance, cb};
  s.level = std::min(d, kLevelCap);
  s.limit = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(d) * 4 * std::max(type.speed, 0), kLevelCap));
  cb.node_loc[0] = start;
  cb.node_cost[0] = 0;
  cb.node_estimate[0] = s.level;
  cb.node_dir[0] = 8;
  s.count = 1;

  for (; s.level < s.limit; ++s.level) {
    for (int32_t k = 0; k < s.count; ++k) {
      if (cb.node_estimate[k] != s.level) continue;
      s.expand(k);
      if (s.found >= 0) break;
    }
  }
  cb.node_count = s.count;
  if (s.found < 0) return false;

  // Rebuild from the goal back to the start; the path array is never written
  // outside its bounds.
  int32_t i = s.found;
  int32_t n = path_capacity(cb) - 1;
  for (;;) {
    if (cb.node_loc[i].key() == start.key()) {
      if (n >= 0) cb.path[n] = start;
      break;
    }
    if (n < 0) {
      QASSERT(n >= 0);
      return false;
    }
    cb.path[n] = cb.node_loc[i];
    --n;
    MapLoc parent = cb.node_loc[i];
    bool answer = cb.step(parent, XDir(cb.node_dir[i]), YDir(cb.node_dir[i]), ctx);
    QASSERT(answer);
    if (!answer) return false;
    i = s.lookup(parent);
    if (i < 0) return false;
  }
  cost = cb.node_cost[s.found];
  for (int32_t j = n + 1; j < path_capacity(cb); ++j) path.push_back(cb.path[j]);
  return true;
}

}  // namespace path_reference
