/*
 * Judges one step in stages, and the first stage that settles the step returns. Hazards, weather,
 * road and terrain come first and fix the cost; then the units on the target square are fetched
 * through the callbacks and tried as a free square, as hostile units, and last as units to share
 * with, board or load. The later stages rely on the earlier ones having let the step through, so
 * their order matters. Both public functions run this same routine and differ only in whether
 * wasteland and mines are asked about.
 */
#include "Source/check_move.h"

#include "Source/path_terrain.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// One unit on the target square, as occupant_at reports it.
struct Occupant {
  const UnitType* type = nullptr;
  int32_t owner = -1;
  int32_t level = -1;
  // The load the occupant already carries, in the units of portage_value.
  int32_t cargo = 0;
  int32_t id = -1;
  explicit operator bool() const { return type != nullptr; }
};

// Gives an empty Occupant when no callback is set, when the level is empty and when the unit found
// is the mover.
Occupant occupant(const PathCallbacks& cb, int level, MapLoc loc, int32_t mover_id) {
  Occupant o;
  if (!cb.occupant_at) return o;
  o.type = cb.occupant_at(level, loc, &o.owner, &o.level, &o.cargo, &o.id, cb.context);
  // Must come before the reset below, which would hide the mover from this flag.
  if (o.type) check_move_met_unit() = true;
  // The mover standing in the target's list never blocks it.
  if (o.type && o.id == mover_id) o = Occupant{};
  return o;
}

// True unless a set step bit lacks its permission bit of the triple.
bool permitted(uint16_t flags, uint16_t first, uint16_t inner, uint16_t last) {
  // A step that is both first and last needs both permissions; with no step bit set the answer is
  // true.
  if ((flags & PATH_STEP_FIRST) && !(flags & first)) return false;
  if ((flags & PATH_STEP_INNER) && !(flags & inner)) return false;
  if ((flags & PATH_STEP_LAST) && !(flags & last)) return false;
  return true;
}

// True when any set step bit has its no-weather bit.
bool weather_waived(uint16_t flags) {
  // One waiver is enough: a step that is both first and last skips weather with only
  // PATH_NO_WEATHER_FIRST.
  return ((flags & PATH_STEP_FIRST) && (flags & PATH_NO_WEATHER_FIRST)) ||
         ((flags & PATH_STEP_INNER) && (flags & PATH_NO_WEATHER_INNER)) ||
         ((flags & PATH_STEP_LAST) && (flags & PATH_NO_WEATHER_LAST));
}

// The cargo's own load counts too: a carrier of capacity 10 holding 6 takes a unit of portage 2
// that carries 2, but not one that carries 3.
bool capacity_holds(const UnitType& carrier, int64_t carrier_cargo, const UnitType& cargo,
                    int64_t cargo_cargo) {
  return carrier_cargo + cargo.portage_value + cargo_cargo <= carrier.portage_capacity;
}

// Adds in 64 bits and caps at IMPOSSIBLE_COST, so an impossible part keeps the sum impossible and
// large costs cannot wrap.
int32_t add_cost(int32_t a, int32_t b) {
  if (a == IMPOSSIBLE_COST || b == IMPOSSIBLE_COST) return IMPOSSIBLE_COST;
  int64_t s = static_cast<int64_t>(a) + b;
  return s >= IMPOSSIBLE_COST ? IMPOSSIBLE_COST : static_cast<int32_t>(s);
}

// Without a unit database nothing carries anything, which rules out both loading and boarding.
bool can_carry(const PathCallbacks& cb, const UnitType& carrier, const UnitType& cargo) {
  return cb.unit_db && cb.unit_db->can_carry(carrier.basic_id, cargo.basic_id);
}

}  // namespace

bool& check_move_met_unit() {
  // One flag per thread, so searches running side by side do not disturb each other's answer.
  static thread_local bool met = false;
  return met;
}

namespace {

ErrorCode check_step(const PathUnit& unit, const StepOrigin& origin, MapLoc target, uint16_t flags,
                     const PathCallbacks& cb, int32_t& cost, bool& can_enter, bool& at_overflight,
                     bool keep_aloft, bool& air_transfer, bool& boards, bool& transfer,
                     bool& joins_air_stack, bool& road_pass, bool hazards_asked) {
  // Set first, so that an early refusal does not leave the caller's old cost standing.
  cost = IMPOSSIBLE_COST;
  if (!unit.type) return MOVE_IMPOSSIBLE;
  const UnitType& type = *unit.type;
  void* ctx = cb.context;
  const bool first = (flags & PATH_STEP_FIRST) != 0;

  // A carrier that unloads only when landed keeps its cargo in the air.
  if (first && unit.carrier_type &&
      (unit.carrier_type->drop_unhosted_only || unit.carrier_type->unload_hosted_only) &&
      !unit.carrier_landed)
    return MOVE_IMPOSSIBLE;

  if (!hazards_asked && (type.is_sub_level() || type.is_ground_level())) {
    if (cb.is_wasteland(target, ctx) || cb.known_mine(unit.type, unit.owner, target, ctx))
      return MOVE_IMPOSSIBLE;
  }

  int32_t w = 0;
  // Weather stays 0 for orbital and sub-level units as well as for waived steps.
  if (!weather_waived(flags) && (type.is_air() || type.is_ground_level())) {
    w = cb.weather_cost(target, unit.type, ctx);
    if (w == IMPOSSIBLE_COST) return MOVE_IMPOSSIBLE;
  }

  bool on_road = false;
  if (origin.road && type.uses_roads && type.is_ground_level()) {
    // With road at both ends a weather cost of exactly 1 is dropped, while a weather cost of 2 is
    // still added in full.
    if (cb.has_road(target, ctx)) {
      on_road = true;
      if (w == 1) w = 0;
    } else if (type.move_cost_of(origin.category) == IMPOSSIBLE_COST) {
      // Standing on a road over terrain the unit cannot cross: only a first step
      // out of a terrain-overriding carrier leaves it.
      if (!(first && unit.carrier_type && unit.carrier_type->override_terrain))
        return MOVE_IMPOSSIBLE;
    }
  }

  // A road step pays the road cost instead of this one, so a road can lead over terrain that is
  // impossible for the unit.
  const int32_t t = path_terrain_cost(type, cb, target);
  if (on_road)
    cost = add_cost(w, cb.unit_db ? cb.unit_db->road : 1);
  else
    cost = add_cost(w, t);

  // Reads cost when called, so a boarding cost put in beforehand decides the result.
  auto ok = [&]() -> ErrorCode { return cost == IMPOSSIBLE_COST ? MOVE_IMPOSSIBLE : MOVE_OK; };
  auto allied = [&](const Occupant& o) { return cb.allied(unit.owner, o.owner, ctx); };
  // A carrier that overrides terrain replaces the terrain cost, so it can be boarded where the
  // mover could not stand. With other carriers the cost stays as computed, even if impossible.
  auto boarding = [&](const Occupant& carrier) {
    if (carrier.type->override_terrain) cost = add_cost(carrier.type->boarding_cost, w);
  };

  Occupant O, A, S, G;
  // Levels that are not asked about stay empty, and the tests below read them as clear.
  if (type.is_orbital()) {
    O = occupant(cb, LEVEL_ORBITAL, target, unit.unit_id);
  } else {
    if (unit.level != LEVEL_SUB_GROUND) A = occupant(cb, LEVEL_OVERFLIGHT, target, unit.unit_id);
    S = occupant(cb, LEVEL_SUB_GROUND, target, unit.unit_id);
    G = occupant(cb, LEVEL_GROUND, target, unit.unit_id);
  }

  const int level = unit.level;
  // Free square.
  bool free_square = false;
  if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY) {
    free_square = !O;
  } else if (level == LEVEL_OVERFLIGHT || level == LEVEL_GROUND) {
    // A unit below ground leaves the square free for aircraft. For others the type must allow it,
    // and the unit below must be allied or one the mover does not attack.
    free_square = !G && !A &&
                  (!S || type.is_air() ||
                   (type.allow_sub_below && (allied(S) || !type.move_attack_sub_level)));
    if (free_square && type.is_air()) at_overflight = true;
  } else if (level == LEVEL_SUB_GROUND) {
    free_square = !S && (!G || (G.type->allow_sub_below && allied(G)));
  }
  if (free_square) {
    // Set even if ok() then refuses because of the cost.
    can_enter = true;
    return ok();
  }

  // Hostile occupants.
  bool h0 = false, ha = false, hg = false, hs = false, hg4 = false, hs4 = false;
  if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY) {
    h0 = O && !allied(O);
  } else if (level == LEVEL_OVERFLIGHT || level == LEVEL_GROUND) {
    ha = A && !allied(A);
    hg = G && !allied(G);
    // A hostile unit below that the mover cannot attack is not counted here and falls through to
    // the sharing rules.
    hs = S && type.move_attack_sub_level && !allied(S);
  } else if (level == LEVEL_SUB_GROUND) {
    hg4 = G && G.type->allow_sub_below && !allied(G);
    hs4 = S && S.owner != unit.owner;
  } else {
    QASSERT(0);
  }

  // A permitted step past hostile units returns ok() without setting can_enter, so a result of 0
  // alone does not mean the unit may stay there.
  const bool hostile_ok =
      permitted(flags, PATH_HOSTILE_FIRST, PATH_HOSTILE_INNER, PATH_HOSTILE_LAST);
  if (h0) return hostile_ok ? ok() : MOVE_HOSTILE_ORBITAL;
  if (hg4) return hostile_ok ? ok() : (S ? MOVE_HOSTILE_GROUND_MIXED : MOVE_HOSTILE_GROUND);
  if (hs4) {
    if (!hostile_ok) return MOVE_HOSTILE_SUB;
    if (S.type->is_city_type) cost = add_cost(S.type->boarding_cost, w);
    return ok();
  }
  if (ha) {
    if (hostile_ok) return ok();
    // Mixed as soon as there is a ground unit too, whoever owns it, or a hostile one below that
    // the mover attacks.
    return !G && !hs ? MOVE_HOSTILE_OVERFLIGHT : MOVE_HOSTILE_OVERFLIGHT_MIXED;
  }
  if (hg) {
    // Done before the permission test, so a hostile result carries the city's boarding cost as
    // well.
    if (G.type->is_city_type) cost = add_cost(G.type->boarding_cost, w);
    if (hostile_ok) return ok();
    return !A && !hs ? MOVE_HOSTILE_GROUND : MOVE_HOSTILE_GROUND_MIXED;
  }
  if (hs) {
    if (hostile_ok) return ok();
    return !A && !G ? MOVE_HOSTILE_SUB : MOVE_HOSTILE_SUB_MIXED;
  }

  // Friendly occupants, or hostile ones this mover does not fight.
  const bool share_ok = permitted(flags, PATH_SHARE_FIRST, PATH_SHARE_INNER, PATH_SHARE_LAST);
  // With share permission a blocked step passes at its normal cost, but can_enter stays unset.
  auto refuse = [&]() -> ErrorCode { return share_ok ? ok() : MOVE_FRIENDLY_BLOCKED; };
  // Stricter than allied: loading and boarding work only between units of one owner.
  auto own = [&](const Occupant& o) { return o && o.owner == unit.owner; };
  // The mover takes the occupant aboard.
  auto loads = [&](const Occupant& o) {
    // A carrier that loads only while standing still cannot pick up units by moving onto them.
    return can_carry(cb, type, *o.type) && !type.load_not_moving_only &&
           capacity_holds(type, unit.cargo_size, *o.type, o.cargo);
  };
  // The occupant takes the mover aboard.
  auto boarded_by = [&](const Occupant& o) {
    return can_carry(cb, *o.type, type) && capacity_holds(*o.type, o.cargo, type, unit.cargo_size);
  };

  if (type.is_orbital()) {
    if (!O || level == LEVEL_REENTRY || O.owner != unit.owner) return refuse();
    // Loading is tried before boarding, so if both would fit, the mover takes the occupant aboard.
    // Here transfer without boards means the mover is the carrier.
    if (loads(O)) {
      can_enter = transfer = true;
      return MOVE_OK;
    }
    if (boarded_by(O)) {
      can_enter = transfer = boards = true;
      boarding(O);
      return MOVE_OK;
    }
    return refuse();
  }

  if (type.is_air()) {
    // A unit staying aloft ignores whatever is on the ground as long as the air above it is clear.
    if (!A && keep_aloft) {
      can_enter = at_overflight = true;
      return MOVE_OK;
    }
    // The test above has returned for an empty A, so there is an occupant to compare.
    if (keep_aloft && A.owner != unit.owner) return refuse();
    if (own(A) && loads(A)) {
      can_enter = transfer = air_transfer = at_overflight = true;
      return MOVE_OK;
    }
    if (own(A) && boarded_by(A)) {
      can_enter = transfer = air_transfer = at_overflight = boards = true;
      boarding(A);
      return MOVE_OK;
    }
    if (keep_aloft) return refuse();
    // No transfer with A was possible, but the ground is clear, so the mover joins the units
    // overhead.
    if (A && !G) {
      can_enter = at_overflight = joins_air_stack = true;
      return MOVE_OK;
    }
    if (A && G) {
      // From the ground an air unit picks up only other air units.
      if (G.type->is_air() && own(G) && loads(G)) {
        can_enter = transfer = true;
        return MOVE_OK;
      }
      if (own(G) && boarded_by(G)) {
        can_enter = transfer = boards = true;
        return MOVE_OK;
      }
      return refuse();
    }
    if (!A && own(G) && boarded_by(G)) {
      can_enter = transfer = boards = true;
      boarding(G);
      return MOVE_OK;
    }
    // It can neither land nor board here, so it stays above the ground unit.
    if (!A && G) {
      can_enter = at_overflight = true;
      return MOVE_OK;
    }
    QASSERT(0);
    return refuse();
  }

  if (type.is_sub_level()) {
    if (G && !G.type->allow_sub_below) return refuse();
    if (!S) return MOVE_IMPOSSIBLE;
    if (S.owner != unit.owner) return refuse();
    if (loads(S)) {
      can_enter = transfer = true;
      return MOVE_OK;
    }
    if (boarded_by(S)) {
      can_enter = transfer = boards = true;
      boarding(S);
      return MOVE_OK;
    }
    return refuse();
  }

  if (type.is_ground_level()) {
    // Only units above or below are left here. The result is MOVE_OK without a look at cost, which
    // may still be impossible.
    if (!G) {
      can_enter = true;
      return MOVE_OK;
    }
    // Ground units try boarding first, then passing on the road, and only then loading.
    if (own(G) && boarded_by(G)) {
      can_enter = transfer = boards = true;
      boarding(G);
      return MOVE_OK;
    }
    // Ownership is not asked: hostile ground units have returned earlier, so an ally's unit can be
    // passed as well. One of the two using roads is enough.
    if (!A && cb.has_road(target, ctx) && (type.uses_roads || G.type->uses_roads)) {
      road_pass = can_enter = true;
      return MOVE_OK;
    }
    if (own(G) && loads(G)) {
      can_enter = transfer = true;
      return MOVE_OK;
    }
    return refuse();
  }

  QASSERT(0);
  return MOVE_IMPOSSIBLE;
}

}  // namespace

ErrorCode check_move(const PathUnit& unit, const StepOrigin& origin, MapLoc target, uint16_t flags,
                     const PathCallbacks& cb, int32_t& cost, bool& can_enter, bool& at_overflight,
                     bool keep_aloft, bool& air_transfer, bool& boards, bool& transfer,
                     bool& joins_air_stack, bool& road_pass) {
  return check_step(unit, origin, target, flags, cb, cost, can_enter, at_overflight, keep_aloft, air_transfer,
                    boards, transfer, joins_air_stack, road_pass, false);
}

ErrorCode check_move_clear_target(const PathUnit& unit, const StepOrigin& origin, MapLoc target, uint16_t flags,
                                  const PathCallbacks& cb, int32_t& cost, bool& can_enter, bool& at_overflight,
                                  bool keep_aloft, bool& air_transfer, bool& boards, bool& transfer,
                                  bool& joins_air_stack, bool& road_pass) {
  return check_step(unit, origin, target, flags, cb, cost, can_enter, at_overflight, keep_aloft, air_transfer,
                    boards, transfer, joins_air_stack, road_pass, true);
}
