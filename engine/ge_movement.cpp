// Movement helpers on top of the path library: geometry with the map's wraps,
// the engine's path and base searches with their flag words, fuel and range
// checks, crashes, and carrying out one allowed step.
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "Source/check_move.h"
#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/path_lib.h"
#include "Source/path_terrain.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Step results besides 0.
constexpr int32_t kStepDestroyed = 57;
// Ranks above kStepNoMovesLeft: a mover that survives fire with 0 moves left reports 59, not 61.
constexpr int32_t kStepStoppedByFire = 59;
constexpr int32_t kStepNoMovesLeft = 61;
// Returned before anything has changed, when the mover has no type or the target square is off the
// map.
constexpr int32_t kStepImpossible = 58;

// Flag words of the engine's path searches.
constexpr uint16_t kMovePath = 0x1030;
// The extra variants add the same bits, 0x180, to both base words: 0x1030 becomes 0x11B0 and
// 0x1038 becomes 0x11B8.
constexpr uint16_t kMovePathExtra = 0x11B0;
constexpr uint16_t kMovePathNear = 0x248;
constexpr uint16_t kBoardingPath = 0x1038;
constexpr uint16_t kBoardingPathExtra = 0x11B8;
// The 0x8 bit missing here is already in kBoardingPath. For squares at most one step apart, moving
// and boarding therefore search with the same word: 0x1030 | 0x248 and 0x1038 | 0x240 both give
// 0x1278.
constexpr uint16_t kBoardingPathNear = 0x240;
constexpr uint16_t kSingleStep = PATH_STEP_FIRST | PATH_STEP_LAST;

// Reports another unit in the middle of the mover's own changes: the mover's
// pending fields wait on the dirty stack meanwhile.
void report_other(GE& ge, EngineUnit& unit, std::initializer_list<int> fields, EventQueue& sink) {
  // The push must come before the clear, or the mover's pending fields would be lost, and the pop
  // must come after the emit, or the other unit's update would carry the mover's fields.
  ge.push_dirty();
  ge.clear_dirty();
  for (int f : fields) ge.mark_dirty(f);
  ge.emit_unit_update(unit, unit.m_owner, sink);
  ge.pop_dirty();
}

// Follows the host links to the outermost carrier and returns the unit itself when it is not
// carried, so callers can compare the result with the unit. The chain must not loop.
const EngineUnit* top_host(const EngineUnit& unit) {
  const EngineUnit* u = &unit;
  while (u->m_my_host) u = u->m_my_host;
  return u;
}

bool ground_class(const EngineUnit& unit) { return unit.m_type_info && unit.m_type_info->is_ground_level(); }
bool air_class(const EngineUnit& unit) { return unit.m_type_info && unit.m_type_info->is_air(); }

int32_t clamp_to_int(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Tries the directions from 0 to 8 with step_location, so a neighbour across a wrapped edge is
// found too, and the lowest matching direction wins. The fallback 8 is the value execute_step
// takes as staying on the square.
int32_t GE::direction_to(MapLoc from, MapLoc to) const {
  const int32_t range = distance(from, to);
  QASSERT(range <= 1);
  for (int32_t dir = 0; dir <= 8; ++dir) {
    MapLoc loc = from;
    if (step_location(loc, XDir(dir), YDir(dir)) && loc == to) return dir;
  }
  QASSERT(0);
  return 8;
}

// The result borrows from the unit: avoid points at the unit's own visited list, so a PathUnit
// made with use_visited must not outlive the unit. For cargo inside cargo the carrier is the
// outermost one, since that is the one standing on the map.
PathUnit GE::path_unit(const EngineUnit& unit, bool use_visited) const {
  PathUnit p;
  p.unit_id = unit.id();
  p.level = unit.m_level;
  p.owner = unit.m_owner;
  p.type = unit.m_type_info;
  if (unit.m_my_host) {
    const EngineUnit* top = top_host(unit);
    p.carrier_type = top->m_type_info;
    p.carrier_landed = top->m_landed;
  }
  p.cargo_size = unit.cargo_size();
  p.avoid = use_visited ? &unit.m_visited : nullptr;
  return p;
}

// Prices a single step without a search. Missing type data or a square off the map gives
// IMPOSSIBLE_COST, so callers need no check of their own. The leading :: reaches the path
// library's function rather than this method.
int32_t GE::step_cost(const EngineUnit& unit, MapLoc to) {
  if (!unit.m_type_info || !valid_loc(unit.m_loc) || !valid_loc(to)) return IMPOSSIBLE_COST;
  const int32_t id = unit.id();
  const int32_t owner = unit.m_owner;
  const EngineUnit* top = top_host(unit);
  const UnitType* carrier = top != &unit ? top->m_type_info : nullptr;
  return ::step_cost(&id, &owner, unit.m_type_info, carrier, unit.m_level, unit.m_loc, to, *m_path_callbacks,
                     false);
}

namespace {

// A ground unit's fuel counts squares, not turns: it joins the moves.
void base_reach(const EngineUnit& unit, int32_t& moves, int32_t& fuel) {
  moves = unit.m_moves;
  fuel = unit.m_fuel;
  // Callers must have checked m_type_info. A ground unit with 3 moves and 10 fuel searches with 13
  // moves and 0 fuel, while an aircraft keeps the two apart. The sum is taken in 64 bits so that
  // large values clamp instead of overflowing.
  if (unit.m_type_info->range != 0 && unit.m_type_info->is_ground_level()) {
    moves = clamp_to_int(int64_t{unit.m_moves} + unit.m_fuel);
    fuel = 0;
  }
}

}  // namespace

// The answer is both stored in out and returned, and it is kNoLoc when there is none. The reach
// comes from the unit's present moves and fuel even when from is some other square, as in the
// second query of out_of_range_after_move.
MapLoc GE::nearest_base(MapLoc& out, const EngineUnit& unit, MapLoc from, bool needs_refuel,
                        bool charge_carrier_speed) {
  out = kNoLoc;
  if (!unit.m_type_info || !valid_loc(from)) return out;
  int32_t moves = 0, fuel = 0;
  base_reach(unit, moves, fuel);
  out = find_nearest_base(path_unit(unit, false), moves, fuel, from, needs_refuel, charge_carrier_speed,
                          *m_path_callbacks);
  return out;
}

MapLoc GE::home_base(const EngineUnit& unit) {
  if (!unit.m_type_info || !valid_loc(unit.m_loc)) return kNoLoc;
  int32_t moves = 0, fuel = 0;
  base_reach(unit, moves, fuel);
  return find_home_base(path_unit(unit, false), moves, fuel, unit.m_loc, *m_path_callbacks);
}

namespace {

// Cost is set to IMPOSSIBLE_COST first, so it is defined on every early return. The path is not
// cleared there, so callers should read it only after a true result.
bool search(GE& ge, const EngineUnit& unit, uint16_t flags, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
            int32_t& cost, bool use_visited) {
  cost = IMPOSSIBLE_COST;
  if (to.is_none() || !ge.valid_loc(from) || !ge.valid_loc(to) || !unit.m_type_info) return false;
  return find_path(ge.path_unit(unit, use_visited), flags, from, to, path, cost, 0, *ge.m_path_callbacks);
}

}  // namespace

bool GE::find_move_path(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                        int32_t& cost, bool with_extra, bool use_visited, bool attack_goal) {
  uint16_t flags = with_extra ? kMovePathExtra : kMovePath;
  // The near bits are added only when the goal is the same square or a neighbour, using the map
  // distance that respects wraps.
  if (distance(from, to) <= 1) flags |= kMovePathNear;
  if (attack_goal) flags |= PATH_HOSTILE_LAST;
  return search(*this, unit, flags, from, to, path, cost, use_visited);
}

bool GE::find_move_path_boarding(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                                 int32_t& cost, bool with_extra, bool use_visited) {
  uint16_t flags = with_extra ? kBoardingPathExtra : kBoardingPath;
  if (distance(from, to) <= 1) flags |= kBoardingPathNear;
  return search(*this, unit, flags, from, to, path, cost, use_visited);
}

bool GE::find_plain_path(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                         int32_t& cost) {
  return search(*this, unit, 0, from, to, path, cost, false);
}

// Answers 0 when the unit can reach the target and then a base within the budget, or has no range
// limit, 1 when it cannot, and 2 when no base is found from where it stands now. With a budget of
// 10 and 6 spent on the way out, a base costing 4 fits and one costing 5 does not.
int32_t GE::out_of_range_after_move(const EngineUnit& unit, int32_t budget, MapLoc target) {
  const UnitType* type = unit.m_type_info;
  if (!type || type->range == 0) return 0;
  MapLoc base;
  nearest_base(base, unit, unit.m_loc, false, false);
  if (base.is_none()) return 2;

  std::vector<MapLoc> path;
  int32_t to_target = IMPOSSIBLE_COST;
  if (!find_move_path(unit, unit.m_loc, target, path, to_target, true, false)) {
    // The failed search may have written a cost, so it is reset before the fallback. Only a direct
    // neighbour gets a second chance; check_move then fills to_target, and its other results are
    // not used here.
    to_target = IMPOSSIBLE_COST;
    if (valid_loc(target) && distance(unit.m_loc, target) == 1) {
      // The direct step, priced as the single-step move check prices it.
      StepOrigin origin;
      origin.loc = unit.m_loc;
      origin.road = m_map->has_road(unit.m_loc);
      origin.category = path_category_id_at(*m_path_callbacks, unit.m_loc);
      bool enters = false, airborne = false, with_overflight = false, boards = false, transfer = false;
      bool lands_other = false, raised = false;
      check_move(path_unit(unit, false), origin, target, kSingleStep, *m_path_callbacks, to_target, enters,
                 airborne, false, with_overflight, boards, transfer, lands_other, raised);
    }
  }
  if (budget < to_target) return 1;

  auto back_fits = [&](MapLoc to_base) {
    std::vector<MapLoc> back;
    int32_t cost = IMPOSSIBLE_COST;
    if (!find_move_path(unit, target, to_base, back, cost, false, false)) return false;
    // Widened to 64 bits because two large costs could overflow an int32_t sum.
    return int64_t{to_target} + cost <= budget;
  };
  // The base nearest to the present square is tried first, then the one nearest to the target. If
  // both queries name the same base there is no point in a second search, as it has already
  // failed.
  if (!back_fits(base)) {
    MapLoc other;
    nearest_base(other, unit, target, false, false);
    if (other.is_none() || other == base || !back_fits(other)) return 1;
  }
  return 0;
}

int32_t GE::count_unexplored_around(int32_t radius, int32_t player, MapLoc centre) const {
  // Without view grids (all terrain visible) nothing is left to explore.
  if (!valid_loc(centre) || !valid_player(player) || static_cast<std::size_t>(player) >= m_view_grids.size())
    return 0;
  const PlayerViewGrid* grid = m_view_grids[static_cast<std::size_t>(player)].get();
  if (!grid) return 0;
  int32_t count = 0;
  const int32_t width = m_map->width(), height = m_map->height();
  const bool wrap_x = m_map->x_wrap(), wrap_y = m_map->y_wrap();
  // The square block includes the centre, so radius 1 looks at up to 9 squares. In the corner of a
  // map without wraps step_loc refuses 5 of them and 4 remain.
  for (int32_t i = -radius; i <= radius; ++i) {
    for (int32_t j = -radius; j <= radius; ++j) {
      MapLoc loc = centre;
      if (!step_loc(loc, i, j, width, height, wrap_x, wrap_y)) continue;
      if (loc.x >= grid->width() || loc.y >= grid->height()) continue;
      if (!grid->test(loc, VIEW_EXPLORED)) ++count;
    }
  }
  return count;
}

// True only for a unit in the air with neither moves nor fuel left and nothing holding it up:
// ground types, landed units, carried units and orbital types at ground level are all exempt. The
// can_reenter exemption is not made here but by execute_step.
bool GE::out_of_fuel(const EngineUnit& unit) const {
  const UnitType* type = unit.m_type_info;
  if (!type || type->range <= 0) return false;
  if (type->is_ground_level() || unit.m_landed) return false;
  if (unit.m_moves > 0 || unit.m_fuel > 0 || unit.m_my_host) return false;
  if (type->is_orbital() && unit.m_level == LEVEL_GROUND) return false;
  return true;
}

void GE::crash_unit(EngineUnit* unit, EventQueue& sink) {
  // The square is copied first, because the unit must not be read once kill_unit has dealt with
  // it.
  const MapLoc loc = unit->m_loc;
  kill_unit(unit, UnitDeathReason::DEATH_CRASHED, nullptr, sink);
  if (valid_loc(loc)) scan_square(loc, sink);
}

void GE::send_explosion(int32_t player, MapLoc loc, EventQueue& sink) {
  queue_event(std::make_unique<DetonationEvent>(player, loc, false), sink);
}

// Carries out a step that was already judged allowed; outcome says what it does and nothing is
// checked again. The order is boarding changes, cost, new square, cargo, levels, one update for
// the mover, scans, then fuel, fire and mines. After kStepDestroyed the caller must not use the
// unit.
int32_t GE::execute_step(EngineUnit* unit, int32_t cost, int32_t direction, MapLoc dest, MapLoc left,
                         const StepOutcome& outcome, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  if (!type || !valid_loc(dest)) {
    QASSERT(0);
    return kStepImpossible;
  }
  // The units on the target as they stood before anything moved.
  EngineUnit* overflight = overflight_unit_at(dest);
  // Asked again after the mover has been placed, these lookups could answer with the mover itself.
  EngineUnit* ground = ground_unit_at(dest);
  EngineUnit* orbit = orbit_unit_at(dest);
  EngineUnit* sub = sub_unit_at(dest);

  if (unit->m_my_host && direction != 8 && outcome.enters) {
    // Leaving the host.
    EngineUnit* host = unit->m_my_host;
    // The host pointer was saved above because the host's cargo report follows the unloading. That
    // report goes out at once, while the mover's own host change is only marked and waits for the
    // common update further down.
    unload_unit(unit);
    report_other(*this, *host, {UPDATE_CARGO}, sink);
    mark_dirty(UPDATE_HOST);
  } else if (direction == 8 && type->is_ground_level() && unit->m_level == LEVEL_OVERFLIGHT && !unit->m_my_host &&
             ground && ground->m_owner == unit->m_owner && m_unit_db.can_carry(ground->m_type, unit->m_type) &&
             load_unit(unit, ground, false)) {
    // A raised unit settles into its own carrier below.
    report_other(*this, *ground, {UPDATE_CARGO}, sink);
    mark_dirty(UPDATE_HOST);
    set_ground_level(unit, sink);
    mark_dirty(UPDATE_LEVEL);
  }

  // A crippled unit's last step may cost more than it has left: it ends at 0.
  unit->m_moves = clamp_to_int(std::max<int64_t>(0, int64_t{unit->m_moves} - std::max(0, cost)));
  // With 2 moves left and a cost of 3, the unit ends at max(0, 2 - 3) = 0. A negative cost counts
  // as 0, so a step never adds moves.
  mark_dirty(UPDATE_MOVES);
  unit->m_acted = true;
  mark_dirty(UPDATE_ACTED);

  if (outcome.enters) {
    // The mover is cleared once, before its square changes. The other units whose level changes
    // below are likewise cleared just before their own change.
    clear_in_sight(*unit);
    set_unit_location(false, unit, dest, sink);
    mark_dirty(UPDATE_LOC);

    if (outcome.transfer) {
      const bool aloft = outcome.with_overflight;
      EngineUnit* other = aloft                                  ? overflight
                          : unit->in_orbit()                     ? orbit
                          : unit->m_level == LEVEL_SUB_GROUND    ? sub
                                                                 : ground;
      if (!other || other == unit) {
        QASSERT(0);
      } else if (outcome.mover_boards) {
        if (load_unit(unit, other, true)) {
          report_other(*this, *other, {UPDATE_CARGO}, sink);
          mark_dirty(UPDATE_HOST);
          // UPDATE_MOVES is already marked, so the zero goes out with the mover's update, and the
          // step then ends with kStepNoMovesLeft unless something worse happens first.
          if (m_unit_db.carry_stops_cargo(other->m_type, unit->m_type)) unit->m_moves = 0;
        } else {
          QASSERT(0);
        }
      } else {
        // Here the mover takes the other unit aboard. The mover's marks are set aside while the
        // other unit's are collected, and both outcomes of load_unit must pop them again to keep
        // the stack balanced.
        push_dirty();
        clear_dirty();
        if (load_unit(other, unit, true)) {
          if (!aloft) sentry_if_host_sentries(other, sink);
          if (m_unit_db.carry_stops_cargo(unit->m_type, other->m_type)) {
            other->m_moves = 0;
            other->m_acted = true;
            mark_dirty(UPDATE_MOVES);
            mark_dirty(UPDATE_ACTED);
          }
          mark_dirty(UPDATE_HOST);
          if (!aloft) {
            other->m_landed = false;
            other->m_dug_in = false;
            mark_dirty(UPDATE_LANDED);
            mark_dirty(UPDATE_DUG_IN);
          }
          emit_unit_update(*other, other->m_owner, sink);
          pop_dirty();
          // Marked only after the pop, so that the cargo change belongs to the mover's update and
          // not to the one just sent for the other unit.
          mark_dirty(UPDATE_CARGO);
        } else {
          pop_dirty();
          QASSERT(0);
        }
      }
    }

    if (type->is_air()) {
      // An air unit left standing below the last one leaving takes off.
      EngineUnit* below = ground_unit_at(left);
      // These lookups run after the move, unlike the ones for the target, so they show what the
      // mover really left behind.
      if (!overflight_unit_at(left) && below && below != unit && air_class(*below) && !below->m_landed) {
        clear_in_sight(*below);
        set_overflight_level(below, sink);
        report_other(*this, *below, {UPDATE_LEVEL}, sink);
      }
      // The host check leaves out a unit that the transfer above has just put aboard the mover.
      if (outcome.lands_other && overflight && overflight != unit && !overflight->m_my_host) {
        clear_in_sight(*overflight);
        set_ground_level(overflight, sink);
        report_other(*this, *overflight, {UPDATE_LEVEL}, sink);
      }
      if (outcome.ends_airborne && unit->m_level != LEVEL_OVERFLIGHT) {
        set_overflight_level(unit, sink);
        mark_dirty(UPDATE_LEVEL);
      } else if (!outcome.ends_airborne && unit->m_level == LEVEL_OVERFLIGHT) {
        set_ground_level(unit, sink);
        mark_dirty(UPDATE_LEVEL);
      }
    } else if (type->is_ground_level()) {
      // A raised ground unit comes down once nothing stands below it.
      EngineUnit* raised = overflight_unit_at(left);
      // The class check keeps an aircraft that is flying over the square from being brought down.
      if (!ground_unit_at(left) && raised && raised != unit && ground_class(*raised)) {
        clear_in_sight(*raised);
        set_ground_level(raised, sink);
        report_other(*this, *raised, {UPDATE_LEVEL}, sink);
      }
      if (outcome.ends_raised && unit->m_level == LEVEL_GROUND) {
        set_overflight_level(unit, sink);
        mark_dirty(UPDATE_LEVEL);
      } else if (!outcome.ends_raised && unit->m_level != LEVEL_GROUND) {
        set_ground_level(unit, sink);
        mark_dirty(UPDATE_LEVEL);
      }
    }
  }

  // Sent after all changes to the mover, so a single update carries its square, moves, level, host
  // and cargo, and it is queued ahead of what the scans report.
  emit_unit_update(*unit, unit->m_owner, sink);

  if (outcome.enters) {
    scan_after_move(unit, sink, sink);
    if (valid_loc(left)) scan_square(left, sink);
    scan_square(dest, sink);
  } else if (outcome.scan_in_place) {
    scan_from(unit->m_type, unit->m_level, unit->m_owner, dest, sink);
  } else {
    scan_square(unit->m_loc, sink);
  }

  if (valid_loc(left)) update_reveal_at(left, sink);
  // When the unit stayed on its square, dest and left are equal and one refresh is enough.
  if (dest != left) update_reveal_at(dest, sink);

  // Fuel is checked before fire and mines, so a unit that crashes is not also shot at.
  if (!type->can_reenter && out_of_fuel(*unit)) {
    crash_unit(unit, sink);
    return kStepDestroyed;
  }

  // Enemy firers on watch shoot at the mover first; a mine strikes what is left.
  const int32_t fire = defensive_fire(unit, sink);
  if (fire == DEFFIRE_DESTROYED) return kStepDestroyed;
  if (check_mine_on_arrival(unit, sink)) return kStepDestroyed;
  if (fire == DEFFIRE_SURVIVED) return kStepStoppedByFire;
  if (unit->m_moves <= 0) return kStepNoMovesLeft;
  return 0;
}
