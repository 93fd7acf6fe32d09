// Capture missions: the planner that hands each mission its units once a turn,
// and the two stages that run the neutral and the enemy missions.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "Source/path_lib.h"
#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"

namespace {

// Owner -1 stands for neutral. The planner asks this per mission to choose between the TL_NEUT_
// and TL_ENEMY_ type lists and their task numbers.
bool is_neutral(const CaptureMission& m) { return m.m_target_owner == -1; }

// The mission is still filed in the map under its key.
bool still_held(const MissionMap& missions, int32_t key, const CaptureMission* mission) {
  // Several missions may share one key, so the whole range is searched. Pointers are compared by
  // address and not followed, so the question may also be asked about a mission that has already
  // been destroyed.
  auto range = missions.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second.get() == mission) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ planner

bool PluginAIPlayer::path_cost(const GameUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                               int32_t& cost, bool may_attack) {
  // The cache works only while plan_capture_missions has the flag set; at other times each
  // question goes straight to the search, because units move and stored answers would go stale.
  if (!m_keep_planned_paths) return GamePlayInterface::path_cost(unit, from, to, path, cost, may_attack);
  // may_attack is part of the key because the same two squares can have a route with attacks
  // allowed and none without.
  const auto key = std::make_tuple(unit.m_unit_id, from.key(), to.key(), may_attack);
  auto it = m_planned_paths.find(key);
  if (it == m_planned_paths.end()) {
    // Idle units stand in piles in the cities: one search tells them all that
    // a target cannot be reached from there.
    const PathKind kind = path_kind(unit, from, to, may_attack);
    PlannedPath answer;
    // An earlier unit of the same kind found no way between these squares, so this one gets the
    // impossible cost without a search. The answer is still stored under its own id, and its next
    // question ends at the first lookup.
    if (m_planned_dead_ends.count(kind)) {
      answer.cost = IMPOSSIBLE_COST;
    } else {
      answer.found = GamePlayInterface::path_cost(unit, from, to, answer.path, answer.cost, may_attack);
      if (!answer.found) m_planned_dead_ends.insert(kind);
    }
    it = m_planned_paths.emplace(key, std::move(answer)).first;
  }
  // The route is appended to whatever the caller's vector already holds, so a caller that wants
  // this route alone must pass an empty vector.
  path.insert(path.end(), it->second.path.begin(), it->second.path.end());
  cost = it->second.cost;
  return it->second.found;
}

PluginAIPlayer::PathKind PluginAIPlayer::path_kind(const GameUnit& unit, MapLoc from, MapLoc to,
                                                   bool may_attack) const {
  // The unit id is left out on purpose: units alike in type, level, carrier, cargo size and
  // squares get equal kinds and share one dead end. Anything else that came to influence the
  // search would have to be added here, or one unit's failure would wrongly speak for another.
  const PathUnit p = make_path_unit(unit);
  return {p.type, p.level, p.carrier_type, p.carrier_landed, p.cargo_size, from.key(), to.key(), may_attack};
}

// Tells whether a unit of this kind failed to reach dest from the same square within the last
// kDeadEndTurns turns. A note made on turn 10 lapses on turn 10 + kDeadEndTurns, after which the
// search may be tried again.
bool PluginAIPlayer::dead_end(const GameUnit& unit, MapLoc dest) const {
  auto it = m_dead_ends.find(path_kind(unit, unit.m_loc, dest, true));
  return it != m_dead_ends.end() && m_turn - it->second < kDeadEndTurns;
}

void PluginAIPlayer::note_dead_end(const GameUnit& unit, MapLoc dest) {
  // Lapsed notes are dropped whenever a new one is written, which keeps the map from growing
  // through a long game. The test is the exact opposite of the one in dead_end, so a note that
  // still counts is not removed.
  std::erase_if(m_dead_ends, [this](const auto& entry) { return m_turn - entry.second >= kDeadEndTurns; });
  m_dead_ends[path_kind(unit, unit.m_loc, dest, true)] = m_turn;
}

// Unlike a dead end, a refusal belongs to one unit id and one destination. It holds wherever the
// unit stands and says nothing about other units of its kind.
bool PluginAIPlayer::refused(const GameUnit& unit, MapLoc dest) const {
  auto it = m_refused.find({unit.m_unit_id, dest.key()});
  return it != m_refused.end() && m_turn - it->second < kDeadEndTurns;
}

void PluginAIPlayer::note_refused(const GameUnit& unit, MapLoc dest) {
  std::erase_if(m_refused, [this](const auto& entry) { return m_turn - entry.second >= kDeadEndTurns; });
  m_refused[{unit.m_unit_id, dest.key()}] = m_turn;
}

// Hands out units in order of need: overland missions first, then overseas missions that already
// have units, then waiting ones while their land has room, then top-ups to the larger numbers, and
// last whatever still waits. Free units are shared by all of these steps, so changing their order
// changes who gets them.
void PluginAIPlayer::plan_capture_missions() {
  m_planned_paths.clear();
  m_planned_dead_ends.clear();
  m_keep_planned_paths = true;
  // The destructor switches the path cache off and empties it however the function is left, so no
  // later stage can read a route planned for old positions.
  struct Forget {
    PluginAIPlayer& ai;
    ~Forget() {
      ai.m_keep_planned_paths = false;
      ai.m_planned_paths.clear();
      ai.m_planned_dead_ends.clear();
    }
  } forget{*this};
  // The pass's searches share their step prices until the model changes.
  SharedStepPrices shared(m_path_callbacks, &m_model_epoch);
  // Both stage counters start again with each plan; index 0 counts calls of the enemy stage and
  // index 1 of the neutral stage, as run_capped uses them.
  m_mission_stage_calls[0] = m_mission_stage_calls[1] = 0;
  create_capture_missions();

  MissionGroups overland;
  MissionGroups overseas;
  for (MissionMap* missions : {&m_neutral_missions, &m_enemy_missions})
    for (auto& [target, mission] : *missions) {
      // Missions closed last turn are opened again here; without this run_missions would skip them
      // for good.
      mission->m_done = 0;
      group_mission(*mission, overland, overseas);
      if (LandMass* land = m_regions.land_mass_by_id(target_land_mass(*mission))) {
        // The per-land totals are rebuilt by tally in the passes below. They must be zero on all
        // target land masses before the first tally, so this is done in the grouping loop and not
        // in the passes.
        land->m_mission_losses = 0;
        land->m_mission_count = 0;
      }
    }

  auto by_distance = [this](MissionQueue& queue) {
    // The stable sort leaves missions that compare equal in their former order.
    std::stable_sort(queue.begin(), queue.end(),
                     [this](const CaptureMission* a, const CaptureMission* b) { return mission_nearer_home(*a, *b); });
  };
  auto tally = [this](CaptureMission& m, int32_t count) {
    if (LandMass* land = m_regions.land_mass_by_id(target_land_mass(m))) {
      land->m_mission_losses += m.m_losses;
      land->m_mission_count += count;
    }
  };
  const int32_t headroom = m_drain.drain_headroom();
  const int32_t neut_att = neutral_attackers(m_script, false, headroom);
  const int32_t neut_att_max = neutral_attackers(m_script, true, headroom);
  const int32_t enemy_att = enemy_attackers(m_script, false, headroom);
  const int32_t enemy_att_max = enemy_attackers(m_script, true, headroom);

  // Each budget is one object for the whole plan and is passed to mission after mission, so what
  // an early mission draws from it is seen by the later ones.
  ProductionBudget direct;           // A
  ProductionBudget force_attackers;  // B
  ProductionBudget force_transports; // C

  // Overland, first pass: direct attackers, then support for the enemy missions.
  for (auto& [land_id, queue] : overland) {
    by_distance(queue);
    for (CaptureMission* m : queue) {
      if (is_neutral(*m))
        recruit_direct_attackers(*m, direct, neut_att, 7, TL_NEUT_CAP_ATT);
      else
        recruit_direct_attackers(*m, direct, enemy_att, 21, TL_ENEMY_CAP_ATT);
      tally(*m, 1);
    }
    for (CaptureMission* m : queue) {
      // Support is given to enemy missions that won at least one attacker in the loop above;
      // without attackers there is nothing to support.
      if (is_neutral(*m) || m->m_attackers.empty()) continue;
      const int32_t region = target_land_mass(*m);
      struct Support {
        AIUnitList CaptureMission::*list;
        int type_list;
        int32_t task;
      };
      for (const Support& s : {Support{&CaptureMission::m_air_supp, TL_ENEMY_CAP_AIR_SUPPORT, 15},
                               Support{&CaptureMission::m_land_supp, TL_ENEMY_CAP_LAND_SUPPORT, 17}}) {
        AIUnitList& list = m->*s.list;
        // Two supporting units are wanted per attacker, counted separately for air and land. With
        // 3 attackers and 2 units already in the list, k is 6 - 2 = 4. The sizes are cast to
        // signed so that a list that is already too long gives a negative k and no round.
        int64_t k = 2 * static_cast<int64_t>(m->m_attackers.size()) - static_cast<int64_t>(list.size());
        std::vector<BasicId> types;
        get_type_list(m_script, s.type_list, types);
        std::set<int32_t> skip;
        // Every round takes a unit, skips one for good or drops a type.
        while (k > 0 && !types.empty()) {
          int code = 0;
          AIUnit* unit = find_free_unit(types.front(), true, region, true, m->m_target_square, code, skip);
          if (!unit) {
            types.erase(types.begin());
            continue;
          }
          if (refused(*unit, m->m_target_square)) {
            // Without the skip set the search could offer the same refused unit again and the loop
            // would not advance.
            skip.insert(unit->m_unit_id);
            continue;
          }
          unit->m_task = s.task;
          unit->m_task_target = m->m_target_id;
          append_unit(list, unit);
          --k;
        }
      }
    }
  }

  // Overseas: missions with units sail first; the others wait their turn.
  std::vector<CaptureMission*> sailing;  // S
  MissionGroups waiting;                 // W, by target id
  for (auto& [target, queue] : overseas)
    for (CaptureMission* m : queue) {
      // Any unit at all, not just a transport, puts a mission among the sailing ones.
      if (m->total_count() != 0)
        sailing.push_back(m);
      else
        waiting[target].push_back(m);
    }
  std::stable_sort(sailing.begin(), sailing.end(),
                   [this](const CaptureMission* a, const CaptureMission* b) { return mission_less_travel(*a, *b); });

  auto transport_force = [&](CaptureMission& m) {
    if (is_neutral(m)) {
      recruit_transport_force(m, force_attackers, force_transports, neutral_transports(m_script, false), neut_att, 5,
                              TL_NEUT_CAP_TR, 6, TL_NEUT_CAP_ATT4TR);
    } else {
      recruit_transport_force(m, force_attackers, force_transports, enemy_transports(m_script, false), enemy_att,
                              19, TL_ENEMY_CAP_TR, 20, TL_ENEMY_CAP_ATT4TR);
    }
  };
  for (CaptureMission* m : sailing) {
    // Sailing missions are tallied before the waiting ones are looked at, so the room test below
    // already counts them against their land masses.
    tally(*m, 1);
    transport_force(*m);
    if (!is_neutral(*m)) {
      recruit_land_support_for_transport(*m, offshore_support(m_script, false), 16, TL_ENEMY_CAP_LAND_SUPPORT);
      recruit_sea_support(*m, naval_support(m_script, false), 18, TL_ENEMY_CAP_SEA_SUPPORT);
    }
  }

  // Waiting missions get transports while their target's land mass has room.
  std::size_t waiting_total = 0;
  for (auto& [target, queue] : waiting) {
    by_distance(queue);
    waiting_total += queue.size();
  }
  // A cycle that takes no mission cannot be followed by one that does.
  for (std::size_t cycle = 0, cycles = 4 * waiting_total + 4; cycle < cycles; ++cycle) {
    MissionQueue batch;
    for (auto& [target, queue] : waiting) {
      if (queue.empty()) continue;
      LandMass* land = m_regions.land_mass_by_id(target_land_mass(*queue.front()));
      // Only the front mission of a queue is tested. If its land is unknown or full, the queue
      // stands still for this cycle and is served by the last loop, which has no room test.
      if (!land || !mission_room_on(*land)) continue;
      batch.push_back(queue.front());
      queue.pop_front();
      ++land->m_mission_count;
    }
    if (batch.empty()) break;
    by_distance(batch);
    for (CaptureMission* m : batch) {
      tally(*m, 1);
      transport_force(*m);
      if (!is_neutral(*m)) {
        recruit_land_support_for_transport(*m, 2, 16, TL_ENEMY_CAP_LAND_SUPPORT);
        recruit_sea_support(*m, 1, 18, TL_ENEMY_CAP_SEA_SUPPORT);
      }
      // A mission that won units joins the sailing ones and so takes part in the top-up below; one
      // that won nothing waits for another cycle.
      if (m->total_count() != 0)
        sailing.push_back(m);
      else
        waiting[m->m_target_id].push_back(m);
    }
  }

  // Overland, second pass: up to the larger numbers.
  for (auto& [land_id, queue] : overland)
    for (CaptureMission* m : queue) {
      // The larger numbers come only now, after the passes above have offered units to the other
      // missions, so one mission cannot fill up while the next has nobody.
      if (is_neutral(*m))
        recruit_attackers(*m, neut_att_max, 7, TL_NEUT_CAP_ATT);
      else
        recruit_attackers(*m, enemy_att_max, 21, TL_ENEMY_CAP_ATT);
    }

  for (CaptureMission* m : sailing) {
    if (is_neutral(*m)) {
      recruit_attackers(*m, neut_att_max, 7, TL_NEUT_CAP_ATT);
      // Free ships up to the larger number, as for an enemy mission: attackers
      // gather at the port faster than one ship carries them over.
      recruit_transports(*m, neutral_transports(m_script, true), 5, TL_NEUT_CAP_TR);
      recruit_attackers_for_transport(*m, neut_att_max, 6, TL_NEUT_CAP_ATT4TR);
    } else {
      recruit_attackers(*m, enemy_att_max, 21, TL_ENEMY_CAP_ATT);
      recruit_transports(*m, enemy_transports(m_script, true), 19, TL_ENEMY_CAP_TR);
      recruit_attackers_for_transport(*m, enemy_att_max, 20, TL_ENEMY_CAP_ATT4TR);
      recruit_land_support_for_transport(*m, offshore_support(m_script, true), 16, TL_ENEMY_CAP_LAND_SUPPORT);
      recruit_sea_support(*m, naval_support(m_script, true), 18, TL_ENEMY_CAP_SEA_SUPPORT);
    }
  }

  // The rest of the waiting missions, without the room rule: each cycle takes
  // one mission from every queue, so the queues run dry.
  for (auto& [target, queue] : waiting) by_distance(queue);
  for (;;) {
    MissionQueue batch;
    for (auto& [target, queue] : waiting)
      if (!queue.empty()) {
        batch.push_back(queue.front());
        queue.pop_front();
      }
    if (batch.empty()) break;
    by_distance(batch);
    for (CaptureMission* m : batch) {
      if (is_neutral(*m)) {
        // Attackers to be carried are sought first here. If that leaves the mission without any
        // unit, no ships are taken, since they would have nothing to carry.
        recruit_attackers_for_transport(*m, neut_att, 6, TL_NEUT_CAP_ATT4TR);
        if (m->total_count() != 0) {
          recruit_transports(*m, neutral_transports(m_script, false), 5, TL_NEUT_CAP_TR);
          recruit_attackers(*m, neut_att, 7, TL_NEUT_CAP_ATT);
        }
        // An overseas mission without a transport cannot cross, so its units are given back for
        // other uses. Missions added to sailing at this point get no further top-up; they only
        // keep the test at the end from dropping everything.
        if (m->transport_count() != 0)
          sailing.push_back(m);
        else
          release_mission_units(*m);
      } else {
        recruit_attackers_for_transport(*m, enemy_att, 20, TL_ENEMY_CAP_ATT4TR);
        if (m->total_count() != 0) {
          recruit_transports(*m, enemy_transports(m_script, false), 19, TL_ENEMY_CAP_TR);
          recruit_attackers(*m, enemy_att, 21, TL_ENEMY_CAP_ATT);
        }
        if (m->transport_count() != 0) {
          recruit_land_support_for_transport(*m, 2, 16, TL_ENEMY_CAP_LAND_SUPPORT);
          recruit_sea_support(*m, 1, 18, TL_ENEMY_CAP_SEA_SUPPORT);
          sailing.push_back(m);
        } else {
          release_mission_units(*m);
        }
      }
      // Closing the empty mission makes the stage skip it this turn; the next plan opens it again.
      if (m->total_count() == 0) m->m_done = 1;
    }
  }

  // No mission can go by land or sea, so all are dropped. The loop takes the first entry afresh
  // each time because dropping changes the map, and it ends only if each drop removes its mission.
  if (sailing.empty() && overland.empty()) {
    for (MissionMap* missions : {&m_enemy_missions, &m_neutral_missions})
      while (!missions->empty()) drop_mission(*missions->begin()->second);
  }
}

// ------------------------------------------------------------------ mission stages

namespace {

using Phase = StageResult (PluginAIPlayer::*)(CaptureMission&);

// Runs the phases of every mission of the map that is not done and has units.
StageResult run_missions(PluginAIPlayer& ai, MissionMap& missions, bool enemy) {
  // The order follows the journey: go to the staging area, board, sail and land. A phase that does
  // not answer STAGE_DONE ends the call, and on the next call this mission starts again from the
  // first phase.
  static constexpr Phase kPhases[] = {&PluginAIPlayer::advance_attackers, &PluginAIPlayer::advance_staging_transports,
                                      &PluginAIPlayer::advance_to_staging, &PluginAIPlayer::board_transports,
                                      &PluginAIPlayer::sail_and_land};
  // The walk uses a copy of the entries because a phase may drop missions, which would break an
  // iterator into the map. The copied pointers do not own anything, hence the still_held test
  // before each use.
  std::vector<std::pair<int32_t, CaptureMission*>> order;
  for (auto& [target, mission] : missions) order.emplace_back(target, mission.get());
  for (const auto& [target, mission] : order) {
    // A mission dropped under the walk is not touched.
    if (!still_held(missions, target, mission)) return STAGE_AGAIN;
    if (mission->m_done || mission->total_count() == 0) continue;
    for (Phase phase : kPhases)
      if ((ai.*phase)(*mission) != STAGE_DONE) return STAGE_AGAIN;
    // The attackers get a second go after the landing phase, so that units it has changed can
    // still act in this pass.
    if (ai.advance_attackers(*mission) != STAGE_DONE) return STAGE_AGAIN;
    if (enemy && ai.escort_and_support(*mission) != STAGE_DONE) return STAGE_AGAIN;
    // Set only when all phases are done. A call repeated after STAGE_AGAIN therefore passes over
    // finished missions and resumes at the first open one.
    mission->m_done = 1;
  }
  return STAGE_DONE;
}

}  // namespace

namespace {

// A game that keeps changing under the missions (every move stopped by a new
// sighting, say) must not hold the turn: past the cap the missions rest.
StageResult run_capped(PluginAIPlayer& ai, MissionMap& missions, bool enemy, int32_t& calls) {
  // The first kMaxMissionStageCalls calls run the missions; the next one closes every mission of
  // this map and reports the stage done, which lasts until the planner resets the counter.
  if (++calls > PluginAIPlayer::kMaxMissionStageCalls) {
    for (auto& [target, mission] : missions) mission->m_done = 1;
    return STAGE_DONE;
  }
  return run_missions(ai, missions, enemy);
}

}  // namespace

StageResult PluginAIPlayer::stage_enemy_missions() {
  return run_capped(*this, m_enemy_missions, true, m_mission_stage_calls[0]);
}

StageResult PluginAIPlayer::stage_neutral_missions() {
  return run_capped(*this, m_neutral_missions, false, m_mission_stage_calls[1]);
}
