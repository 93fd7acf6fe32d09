// Steps that the capture, bombing, bombardment and range-fire routines share
// with every other fight: the survivor's bookkeeping, the lists of what each
// side lost, and handing on the events kept back until after the report.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/event_queue.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"

namespace combat_steps {

inline int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The events of a private list go on to the caller's, oldest first. They were
// queued (and logged) already.
inline void append_events(EventQueue& from, EventQueue& to) {
  while (std::unique_ptr<GameEvent> e = from.pop()) to.push(std::move(e));
}

// A survivor loses a point of readiness under the readiness rule.
inline void wear_readiness(GE& ge, EngineUnit& unit) {
  if (ge.m_gsi->m_rules.m_def_combat_ueff && unit.m_readiness > 0) {
    --unit.m_readiness;
    ge.mark_dirty(UPDATE_COMBAT_EFF);
  }
}

// Experience for the hits the unit inflicted, with its update flags.
inline void gain_experience(GE& ge, EngineUnit& unit, int64_t inflicted) {
  if (ge.add_experience(&unit, clamp32(inflicted))) ge.mark_dirty(UPDATE_EXP_LEVEL);
  ge.mark_dirty(UPDATE_EXP_POINTS);
}

// The survivor of a fight: its new hits, experience for the hits it inflicted,
// readiness; with emit, the update to its owner.
inline void winner_bookkeeping(GE& ge, EngineUnit& unit, int32_t hits_left, int64_t inflicted, bool emit,
                               EventQueue& events) {
  if (unit.m_hits != hits_left) {
    unit.m_hits = hits_left;
    ge.mark_dirty(UPDATE_HITS);
  }
  gain_experience(ge, unit, inflicted);
  wear_readiness(ge, unit);
  if (emit) ge.emit_unit_update(unit, unit.m_owner, events);
}

// Who lost what after the exchange of a move attack. Cargo dropped by a
// damaged survivor dies into `local`, which the caller hands on after the report.
inline void loser_lists(GE& ge, EngineUnit& attacker, int32_t attacker_hits, EngineUnit& defender,
                        int32_t defender_hits, std::vector<BasicId>& attacker_lost,
                        std::vector<BasicId>& defender_lost, EventQueue& local) {
  if (attacker_hits != 0) {
    ge.lose_cargo_to_damage(&attacker, attacker_hits, &defender, attacker_lost, local);
    ge.collect_cargo_types(defender, defender_lost);
  } else {
    ge.collect_cargo_types(attacker, attacker_lost);
    ge.lose_cargo_to_damage(&defender, defender_hits, &attacker, defender_lost, local);
  }
}

// A captured, bombed or bombarded producer loses the damage percent of its
// efficiency (at least a point) under the efficiency rule, never below 1. True
// when it changed.
inline bool lose_efficiency(GE& ge, EngineUnit& unit, int32_t damage) {
  if (!unit.m_type_info || !unit.m_type_info->is_producer || damage == 0 || !ge.m_gsi->m_rules.m_def_prod_eff)
    return false;
  int64_t loss = int64_t{damage} * unit.m_prod_eff / 100;
  if (loss < 1) loss = 1;
  const int64_t left = int64_t{unit.m_prod_eff} - loss;
  unit.m_prod_eff = left < 1 ? 1 : clamp32(left);
  return true;
}

}  // namespace combat_steps
