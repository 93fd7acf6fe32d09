// The single rule book of one step into an adjacent square: whether it may be
// taken, at what cost, and what kind of step it is. The path search calls it for
// every step it tries and the engine for every step a unit makes, so planned
// paths and the engine's verdicts agree.
#pragma once
#include <cstdint>

#include "Source/map_loc.h"
#include "Source/path_callbacks.h"
#include "settings/texts.h"

// Results besides 0: hostile units to fight, impossible, friendly units in the way.
enum MoveCheckResult : int {
  MOVE_OK = 0,
  MOVE_HOSTILE_ORBITAL = 50,
  MOVE_HOSTILE_OVERFLIGHT = 51,
  MOVE_HOSTILE_GROUND = 52,
  MOVE_HOSTILE_OVERFLIGHT_MIXED = 53,
  MOVE_HOSTILE_GROUND_MIXED = 54,
  MOVE_HOSTILE_SUB = 55,
  MOVE_HOSTILE_SUB_MIXED = 56,
  MOVE_IMPOSSIBLE = 58,
  MOVE_FRIENDLY_BLOCKED = 63,
};

// The out flags are only ever set to true: the caller clears them first and
// reads them after a result of 0. A result of 0 with a cost of IMPOSSIBLE_COST
// still means the step cannot be made.
ErrorCode check_move(const PathUnit& unit, const StepOrigin& origin, MapLoc target, uint16_t flags,
                     const PathCallbacks& callbacks, int32_t& cost, bool& can_enter,
                     bool& at_overflight, bool keep_aloft, bool& air_transfer, bool& boards,
                     bool& transfer, bool& joins_air_stack, bool& road_pass);

// check_move for a target the caller has found to be neither wasteland nor a
// known mine for this mover: the same answer, without asking those again.
ErrorCode check_move_clear_target(const PathUnit& unit, const StepOrigin& origin, MapLoc target, uint16_t flags,
                                  const PathCallbacks& callbacks, int32_t& cost, bool& can_enter,
                                  bool& at_overflight, bool keep_aloft, bool& air_transfer, bool& boards,
                                  bool& transfer, bool& joins_air_stack, bool& road_pass);

// Set by a check on this thread that found a unit on the target square, the
// mover itself included (its answer then depends on who moves); never cleared
// by the check, so a caller clears it first.
bool& check_move_met_unit();
