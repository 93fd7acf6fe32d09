// Threat assessment: what the rules of engagement say each own unit near an
// enemy should do, and the reactions that carry it out.
#include <climits>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_type.h"

namespace {

// What a reaction leaves behind, to tell a pass that changed nothing.
struct UnitTrace {
  MapLoc loc;
  int32_t moves = 0;
  bool acted = false;
  bool operator==(const UnitTrace&) const = default;
};

UnitTrace trace_of(const GameUnit& unit) { return UnitTrace{unit.m_loc, unit.m_moves, unit.m_acted}; }

// A repeated reaction that the engine answers without moving the unit would
// otherwise go on for ever; no unit has more reactions than this in one pass.
constexpr int kMaxReactionsPerUnit = 32;

}  // namespace

StageResult PluginAIPlayer::assess_threats() {
  m_threatened_units.clear();
  for (auto& [id, record] : m_units)
    if (auto* unit = dynamic_cast<AIUnit*>(record.get())) unit->m_stage_marks.clear();
  std::vector<int32_t> ids;
  for (const auto& [id, record] : m_sightings) ids.push_back(id);
  for (int32_t id : ids)
    if (AISighting* s = sighting(id)) assess_sighting(*s);
  return STAGE_DONE;
}

void PluginAIPlayer::assess_sighting(AISighting& seen) {
  if (m_active_player != command_player()) return;
  if (is_ally(seen.m_owner)) return;
  if (seen.m_seen_turn < m_turn - m_script.m_threat_age && !m_regions.is_city(seen)) return;
  const int32_t d = m_script.m_threat_eval_distance;
  const int32_t me = command_player();
  auto own_at = [&](MapLoc loc, int32_t level) -> AIUnit* {
    GameUnit* unit = find_unit_at(loc, level);
    if (!unit || unit->m_owner != me) return nullptr;
    return own_unit(unit->m_unit_id);
  };
  for (int32_t i = -d; i <= d; ++i)
    for (int32_t j = -d; j <= d; ++j) {
      MapLoc loc = seen.m_loc;
      if (!valid_loc(loc, i, j)) continue;
      std::vector<int32_t> levels;
      switch (seen.m_level) {
        case LEVEL_ORBITAL: levels = {LEVEL_ORBITAL}; break;
        case LEVEL_REENTRY:
          if (AIUnit* unit = own_at(loc, LEVEL_ORBITAL))
            record_threat(*unit, seen);
          else
            levels = {LEVEL_REENTRY};
          levels.push_back(LEVEL_OVERFLIGHT);
          levels.push_back(LEVEL_GROUND);
          break;
        case LEVEL_OVERFLIGHT: levels = {LEVEL_OVERFLIGHT, LEVEL_GROUND}; break;
        case LEVEL_GROUND: levels = {LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND}; break;
        case LEVEL_SUB_GROUND: levels = {LEVEL_GROUND, LEVEL_SUB_GROUND}; break;
        default: break;
      }
      for (int32_t level : levels)
        if (AIUnit* unit = own_at(loc, level)) record_threat(*unit, seen);
    }
}

void PluginAIPlayer::record_threat(AIUnit& unit, GameUnit& seen) {
  // Cargo chains come from the model; a cycle in them must not recurse for ever.
  std::vector<AIUnit*> pending{&unit};
  std::set<int32_t> visited;
  while (!pending.empty()) {
    AIUnit* u = pending.back();
    pending.pop_back();
    if (!visited.insert(u->m_unit_id).second) continue;
    if (is_ally(seen.m_owner)) return;
    const RoeAnswer answer = evaluate_roe(m_script, *this, *u, seen);
    if (answer.action != ROE_NA) {
      u->m_stage_marks[seen.m_unit_id] = ThreatEntry{answer.action, answer.priority, &seen};
      m_threatened_units[u->m_unit_id] = u;
    }
    for (auto it = u->m_cargo.rbegin(); it != u->m_cargo.rend(); ++it)
      if (AIUnit* cargo = own_unit(*it)) pending.push_back(cargo);
  }
}

void PluginAIPlayer::react_until_done(int32_t unit_id) {
  for (int i = 0; i < kMaxReactionCalls; ++i)
    if (react_to_threats(unit_id) == STAGE_DONE) return;
}

StageResult PluginAIPlayer::react_to_threats(int32_t which) {
  std::vector<int32_t> ids;
  for (const auto& [id, unit] : m_threatened_units) ids.push_back(id);
  for (int32_t id : ids) {
    bool chose = true;
    for (int pass = 0; pass < kMaxReactionsPerUnit && chose; ++pass) {
      AIUnit* unit = m_threatened_units.count(id) ? own_unit(id) : nullptr;
      if (!unit || !(unit->m_moves > 0 || !unit->m_acted) || unit->m_stage_marks.empty()) break;

      // The nearest attack or fire target, the higher priority on equal
      // distance; an evasion only when this unit asked for its own reaction.
      int32_t best_distance = INT_MAX;
      int32_t best_priority = 0;
      int32_t chosen_key = 0;
      chose = false;
      for (const auto& [key, entry] : unit->m_stage_marks) {
        if (!entry.sighting) continue;
        if (entry.action == ROE_ME || entry.action == ROE_FE) {
          const int32_t d = distance(unit->m_loc, entry.sighting->m_loc);
          if (d < best_distance || (d == best_distance && entry.priority > best_priority)) {
            best_distance = d;
            best_priority = entry.priority;
            chosen_key = key;
            chose = true;
          }
        } else if (entry.action == ROE_EV && which == id && entry.priority > best_priority) {
          best_priority = entry.priority;
          chosen_key = key;
          chose = true;
        }
      }
      if (!chose) break;

      ThreatEntry& entry = unit->m_stage_marks[chosen_key];
      const int32_t action = entry.action;
      const MapLoc target = entry.sighting->m_loc;
      OrderList saved_orders = clone_orders(unit->m_orders);
      const int32_t saved_index = unit->m_cur_order;
      const bool carried = unit->m_host_id != NO_UNIT_ID;
      const UnitTrace before = trace_of(*unit);

      if (action == ROE_ME) {
        int r = order_move_to(id, target, true);
        unit = own_unit(id);
        if (r == RESULT_UNIT_GONE || !unit) return STAGE_AGAIN;
        // A submarine that has shown itself slips away on its next pass.
        if (type_in_list(unit->m_type, TL_SUBS)) {
          unit->m_goal2 = unit->m_loc;
          unit->m_aux = -1;
        }
        int home = 0;
        if (r == RESULT_LOW_FUEL) {
          unit->m_stage_marks.clear();
          home = order_go_home(id, true);
          unit = own_unit(id);
          if (home == RESULT_UNIT_GONE || !unit) return STAGE_AGAIN;
        }
        send_orders(saved_orders, saved_index, id, false);
        unit = own_unit(id);
        if (!unit) return STAGE_AGAIN;
        if (carried) leave_mission(*unit);
        if (r == RESULT_ENEMY_SIGHTED || home == RESULT_ENEMY_SIGHTED) return STAGE_AGAIN;
        auto it = unit->m_stage_marks.find(chosen_key);
        if (it != unit->m_stage_marks.end()) it->second = ThreatEntry{ROE_NA, it->second.priority, nullptr};
        // Stopped short of its target for the turn: the moves it has left must
        // not take it back toward another, or it sways between the two for good.
        if (r == RESULT_ALREADY_ACTED || r == RESULT_NO_MOVES) break;
      } else if (action == ROE_FE) {
        const UnitType* rec = unit->m_type_rec;
        if (!rec || rec->fire_range <= 0 || unit->m_acted || best_distance > rec->fire_range) break;
        const int r = order_range_fire(id, target, true);
        if (!own_unit(id)) return STAGE_AGAIN;
        send_orders(saved_orders, saved_index, id, false);
        unit = own_unit(id);
        if (!unit) return STAGE_AGAIN;
        if (r != 0) break;
      } else {
        const int r = order_move_to(id, evade_destination(*unit, target), true);
        unit = own_unit(id);
        if (r == RESULT_UNIT_GONE || !unit) return STAGE_AGAIN;
        send_orders(saved_orders, saved_index, id, false);
        unit = own_unit(id);
        if (!unit) return STAGE_AGAIN;
        int home = 0;
        if (r == RESULT_LOW_FUEL) {
          unit->m_stage_marks.clear();
          home = order_go_home(id, true);
          unit = own_unit(id);
          if (home == RESULT_UNIT_GONE || !unit) return STAGE_AGAIN;
        }
        if (r == RESULT_ENEMY_SIGHTED || home == RESULT_ENEMY_SIGHTED) return STAGE_AGAIN;
      }
      // Fire and evasion keep their entries: a pass the engine answered
      // without any change to the unit would be repeated unchanged.
      if (action != ROE_ME && trace_of(*unit) == before) break;
    }
  }
  return STAGE_DONE;
}
