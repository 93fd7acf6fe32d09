// Explore: head for squares the owner has not explored yet, turn after turn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"

namespace {

constexpr int32_t kFirstSearchRings = 100;
constexpr int32_t kLaterSearchRings = 30;
constexpr int32_t kMaxTargetTries = 6;
// The deepest ring an unranged unit heads for in one go. The ring search
// walks up to 100 rings, but the path search gives up long before that on a
// large map: a deeper target is approached through the square at this depth
// on the search's own route, so that the unit gets there instead of failing
// to find a path, turn after turn.
constexpr int32_t kWaypointDepth = 16;

// The ring search's visited marks and route links, kept by the engine between
// calls so that a search costs no allocation: a square is visited when its
// stamp is the search's; its link names the square it was reached from.
struct RingMarks {
  std::vector<uint32_t>& stamp;
  std::vector<int32_t>& from;
  uint32_t& current;

  void start(std::size_t squares) {
    if (stamp.size() != squares) {
      stamp.assign(squares, 0);
      from.assign(squares, -1);
      current = 0;
    }
    if (++current == 0) {  // the stamps wrapped: forget them all
      std::fill(stamp.begin(), stamp.end(), 0);
      current = 1;
    }
  }
  // Marks the square; false when it was visited already.
  bool visit(int32_t index, int32_t parent) {
    if (stamp[static_cast<std::size_t>(index)] == current) return false;
    stamp[static_cast<std::size_t>(index)] = current;
    from[static_cast<std::size_t>(index)] = parent;
    return true;
  }
};

struct Candidate {
  int32_t score = 0;
  MapLoc loc;
};

int32_t unit_range(const EngineUnit& unit) {
  const UnitType& type = *unit.m_type_info;
  if (type.is_ground_level()) return unit.m_moves + unit.m_fuel;
  return unit.m_fuel * type.speed + unit.m_moves;
}

int32_t half_range(const UnitType& type) {
  return type.is_ground_level() ? type.range / 2 : type.speed * type.range / 2;
}

}  // namespace

int32_t GE::order_explore(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  if (!unit || !unit->m_type_info) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  if (m_gsi->m_rules.m_def_exp_mode == 4) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  const UnitType& type = *unit->m_type_info;
  const bool ranged = type.range > 0;
  const int32_t owner = unit->m_owner;
  const int32_t id = unit->id();
  if (!valid_player(owner) || !valid_loc(unit->m_loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  int32_t radius = kFirstSearchRings;
  if (ranged) {
    radius = unit_range(*unit);
    const int32_t reach = out_of_range_after_move(*unit, radius, unit->m_loc);
    if (reach == 1 || reach == 2) {
      out = OUT_IMPOSSIBLE;
      return ORDER_GO_ON;
    }
  }

  const std::size_t seat = static_cast<std::size_t>(owner);
  if (seat < m_explore_turn.size() && seat < m_explore_targets.size() && m_explore_turn[seat] != m_turn) {
    m_explore_targets[seat].clear();
    m_explore_turn[seat] = m_turn;
  }

  auto go_home = [&]() {
    const int32_t status = order_go_home(unit, out, sink);
    if (find_unit(id) != unit) return ORDER_UNIT_GONE;
    return (status == ORDER_FINISHED || status == ORDER_LATER) ? ORDER_LATER : status;
  };
  auto reset_target = [&]() {
    unit->m_explore_target = kNoLoc;
    unit->m_explore_tries = 0;
  };
  const int32_t scan = type.base_scan[SIGHT_GROUND];

  int32_t retries = 0;
  // Each round either moves the unit or ends the call; unreachable targets
  // end it after Speed retries. Steps that cost nothing could go on for ever:
  // the bound stops them for this execution.
  const int32_t max_rounds = m_map->width() * m_map->height() + type.speed + 2;
  for (int32_t rounds = 0;; ++rounds) {
    if (unit->m_moves <= 0 || rounds >= max_rounds) return ORDER_LATER;

    MapLoc target = kNoLoc;
    if (valid_loc(unit->m_explore_target)) {
      std::vector<MapLoc> path;
      int32_t cost = 0;
      if (!find_plain_path(*unit, unit->m_loc, unit->m_explore_target, path, cost))
        reset_target();
      else if (ranged && unit->m_my_host && cost > half_range(type))
        reset_target();
      else if (unit->m_explore_tries >= kMaxTargetTries)
        reset_target();
      else if (count_unexplored_around(scan, owner, unit->m_explore_target) < 1)
        reset_target();
      else
        target = unit->m_explore_target;
    }

    bool last_ring = false;
    int32_t target_depth = 0;
    if (!valid_loc(target)) {
      RingMarks marks{m_ring_stamp, m_ring_from, m_ring_current};
      marks.start(static_cast<std::size_t>(m_map->width()) * static_cast<std::size_t>(m_map->height()));
      marks.visit(m_map->square_index(unit->m_loc), -1);
      std::vector<MapLoc> ring{unit->m_loc};
      std::vector<Candidate> candidates;
      for (int32_t depth = 1; depth <= radius && !ring.empty() && candidates.empty(); ++depth) {
        std::vector<MapLoc> next;
        for (const MapLoc from : ring) {
          const int32_t from_index = m_map->square_index(from);
          for (int dir = 0; dir < 8; ++dir) {
            MapLoc loc = from;
            if (!step_location(loc, XDir(dir), YDir(dir))) continue;
            if (!marks.visit(m_map->square_index(loc), from_index)) continue;
            if (!type.is_orbital()) {
              const EngineUnit* ground = ground_unit_at(loc);
              const bool city = ground && ground->m_type_info && ground->m_type_info->is_city_type;
              if (!city) {
                const TerrainCategory* category = m_terr_db.category_of_terrain(m_map->terrain_at(loc));
                if (!category || !type.can_enter(category->id)) continue;
              }
              if (city && ground->m_owner != owner) continue;
            }
            const int32_t score = count_unexplored_around(scan, owner, loc);
            if (score > 0)
              candidates.push_back({score, loc});
            else
              next.push_back(loc);
          }
        }
        if (!candidates.empty()) {
          last_ring = depth == radius;
          target_depth = depth;
          if (ranged) {
            int32_t best = 0;
            for (const Candidate& c : candidates) best = std::max(best, c.score);
            std::vector<MapLoc> top;
            for (const Candidate& c : candidates)
              if (c.score == best) top.push_back(c.loc);
            target = top[mt_random2(static_cast<uint32_t>(top.size()))];
          } else {
            Candidate table[3];
            for (const Candidate& c : candidates) {
              for (int i = 0; i < 3; ++i) {
                if (table[i].score < c.score) {
                  for (int j = 2; j > i; --j) table[j] = table[j - 1];
                  table[i] = c;
                  break;
                }
              }
            }
            uint32_t filled = 0;
            while (filled < 3 && table[filled].score > 0) ++filled;
            target = table[mt_random2(filled)].loc;
          }
        }
        ring = std::move(next);
      }
      // Too deep to find a path to: head for the route's square at the
      // waypoint depth, which the next search starts from.
      if (!ranged && valid_loc(target) && target_depth > kWaypointDepth) {
        int32_t index = m_map->square_index(target);
        for (int32_t depth = target_depth; depth > kWaypointDepth; --depth)
          index = marks.from[static_cast<std::size_t>(index)];
        target = MapLoc(index % m_map->width(), index / m_map->width());
      }
    }

    if (!valid_loc(target)) {
      if (unit->m_my_host || !ranged) {
        out = OUT_IMPOSSIBLE;
        return ORDER_GO_ON;
      }
      return go_home();
    }

    if (!(target == unit->m_explore_target)) {
      unit->m_explore_target = target;
      unit->m_explore_tries = 0;
    } else if (!type.is_ground_level()) {
      ++unit->m_explore_tries;
    }
    if (seat < m_explore_targets.size()) m_explore_targets[seat].push_back(target);

    if (last_ring) {
      if (ranged && !unit->m_my_host) return go_home();
      out = OUT_IMPOSSIBLE;
      return ORDER_GO_ON;
    }

    unit->m_fuel_warned = false;
    const int32_t result = move_along_path(unit, target, false, sink);
    if (result == OUT_DESTROYED || find_unit(id) != unit) {
      out = OUT_DESTROYED;
      return ORDER_UNIT_GONE;
    }
    if (result == OUT_FUEL_WARNING && ranged) return go_home();
    if (result == OUT_IMPOSSIBLE) {
      unit->m_explore_target = kNoLoc;
      if (++retries <= type.speed) continue;
      out = OUT_IMPOSSIBLE;
      return ORDER_GO_ON;
    }
    if (result == 0) {
      unit->m_explore_target = kNoLoc;
      radius = ranged ? unit_range(*unit) : kLaterSearchRings;
      continue;
    }
    out = result;
    if (result == OUT_ENEMY_SEEN || result == OUT_ALREADY_ACTED || result == OUT_NO_MOVES) return ORDER_LATER;
    return ORDER_GO_ON;
  }
}
