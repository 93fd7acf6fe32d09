// Unit stages: satellites, threatened cities, idle units, carriers, resources and
// supply, rockets and nuclear weapons, engineers.
//
// Every command may change the model under a stage (the sink delivers its events
// before it returns), so units are addressed by id and looked up again after each
// command. Loops that repeat a unit's moves stop when a command leaves the unit's
// square, level and movement unchanged, and after kMaxUnitMoves commands at most.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "ai/unit_stage_helpers.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

using namespace unit_stages;

namespace unit_stages {

// Repeats the threat reaction until it reports STAGE_DONE. The count of kMaxReactions bounds the
// loop even when each reaction leaves a further one to make.
void react_fully(PluginAIPlayer& ai, int32_t unit_id) {
  for (int i = 0; i < kMaxReactions; ++i)
    if (ai.react_to_threats(unit_id) == STAGE_DONE) return;
}

// Copies the ids out of the map so that a stage can loop over them while its commands add or erase
// units. Iterating over the map itself could leave the loop holding an erased entry. An id from
// this list may be stale, so callers look it up with own_unit before use.
std::vector<int32_t> ids_of(const AIUnitMap& units) {
  std::vector<int32_t> ids;
  ids.reserve(units.size());
  for (const auto& entry : units) ids.push_back(entry.first);
  return ids;
}

}  // namespace unit_stages

// ------------------------------------------------------------------ releases

void PluginAIPlayer::release_units(AIUnitList& units) {
  // Empties the caller's list and sets every unit in it back to task 0 with no target; null
  // entries are dropped. Orders and goal stay as they are. stage_idle_units later clears any
  // leftover orders of task 0 units, apart from a single go-home order.
  while (!units.empty()) {
    AIUnit* unit = units.front();
    units.erase(units.begin());
    if (!unit) continue;
    unit->m_task_target = -1;
    unit->m_task = 0;
  }
}

// Goes through a one-element list so that single and group releases reset the same fields.
void PluginAIPlayer::release_unit(AIUnit& unit) {
  AIUnitList one{&unit};
  release_units(one);
}

// Frees the units that carry task 3 with this carrier's id as target. The carrier's own task and
// target are not touched.
void PluginAIPlayer::break_up_carrier_group(AIUnit& carrier) {
  AIUnitList group;
  units_escorting(carrier.m_unit_id, group);
  release_units(group);
}

// The flag only goes from unset to set here. Having no city ends the phase just as having two
// does, and returning to exactly one city does not bring it back.
StageResult PluginAIPlayer::check_early_phase() {
  if (!m_early_phase_done && m_cities.size() != 1) m_early_phase_done = 1;
  return STAGE_DONE;
}

// ------------------------------------------------------------------ satellites

StageResult PluginAIPlayer::stage_satellites() {
  // Cleared first, so that a mission change flagged before this stage does not restart it.
  m_missions_changed = 0;
  // Squares that are already the goal of a task 23 satellite. Sightings on them are skipped below,
  // so two satellites are not sent to watch the same square.
  std::set<int32_t> watched;
  for (const auto& [id, sat] : m_satellites)
    if (sat && sat->m_task == 23 && !sat->m_goal.is_none()) watched.insert(sat->m_goal.key());

  // Runs the satellite's orders; false when the stage must start again.
  auto run_satellite = [this](int32_t id) -> bool {
    // Gives up quietly, with true, when the satellite is gone, has no moves or orders left, or did
    // not change during a run. A loss during the run, a sighting or a changed mission returns
    // false, because the lists built by the stage may no longer fit the model.
    for (int step = 0; step < kMaxUnitMoves; ++step) {
      AIUnit* s = own_unit(id);
      if (!s || s->m_moves <= 0 || s->m_orders.empty()) return true;
      const UnitState before = state_of(*s);
      const int r = run_unit(id);
      if (r == RESULT_UNIT_GONE) return false;
      if (r == RESULT_ENEMY_SIGHTED) {
        react_fully(*this, id);
        return false;
      }
      if (m_missions_changed) {
        m_missions_changed = 0;
        return false;
      }
      s = own_unit(id);
      if (!s || state_of(*s) == before) return true;
    }
    return true;
  };

  for (int32_t id : ids_of(m_satellites)) {
    AIUnit* s = own_unit(id);
    if (!s) continue;
    // A satellite on the ground is only launched; its orders in orbit wait for a later run of the
    // stage.
    if (s->m_level == LEVEL_GROUND) {
      if (order_launch(id, true) == RESULT_UNIT_GONE) return STAGE_AGAIN;
      continue;
    }
    if (!s->in_orbit() || s->m_moves <= 0) continue;
    if (s->m_task == 24) {
      // Explores while squares stay unknown; an explore order that ran out is
      // given again, as long as the satellite still moves.
      for (int round = 0; round < kMaxUnitMoves && m_unexplored > 0; ++round) {
        s = own_unit(id);
        if (!s || s->m_moves <= 0) break;
        const UnitState before = state_of(*s);
        if (s->m_orders.empty()) order_explore(id, false);
        if (!run_satellite(id)) return STAGE_AGAIN;
        s = own_unit(id);
        if (!s || state_of(*s) == before) break;
      }
      // With squares still unknown the satellite keeps task 24 for next time. Once none are left
      // it is looked up again, since commands ran in the loop, and falls through to the watching
      // task in this same pass.
      if (m_unexplored > 0 || !(s = own_unit(id))) continue;
      s->m_task = 23;
    }
    if (s->m_task != 23) continue;
    // A new goal is needed when there is none or the old one has been reached. A reached goal
    // leaves the watched set first, so its square can be picked again.
    if (s->m_goal.is_none() || s->m_loc == s->m_goal) {
      if (!s->m_goal.is_none()) {
        watched.erase(s->m_goal.key());
        s->m_goal = MapLoc();
      }
      // Nearest neutral unit, enemy city and other enemy unit.
      MapLoc best[3];
      // Slot 0 holds neutral units, slot 1 enemy cities and slot 2 other enemy units. A neutral
      // city counts as neutral, because the owner is tested before the city type.
      int32_t best_d[3] = {INT_MAX, INT_MAX, INT_MAX};
      for (const auto& [sid, seen] : m_sightings) {
        if (!seen || seen->in_orbit() || is_ally(seen->m_owner) || watched.count(seen->m_loc.key())) continue;
        const bool city = seen->m_type_rec && seen->m_type_rec->is_city_type;
        const int k = seen->m_owner == -1 ? 0 : city ? 1 : 2;
        const int32_t d = distance(s->m_loc, seen->m_loc);
        if (best[k].is_none() || d < best_d[k]) {
          best[k] = seen->m_loc;
          best_d[k] = d;
        }
      }
      // The class outranks the distance: an enemy unit 40 squares away is chosen over an enemy
      // city 5 squares away, and a neutral unit is taken only when both other slots are empty.
      const MapLoc goal = !best[2].is_none() ? best[2] : !best[1].is_none() ? best[1] : best[0];
      if (goal.is_none()) continue;
      s->m_goal = goal;
      // Added at once, so that the satellites later in this loop see the square as taken.
      watched.insert(goal.key());
      order_move_to(id, goal, false);
    }
    const int r = run_unit(id);
    if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
    if (r == RESULT_ENEMY_SIGHTED) {
      react_fully(*this, id);
      return STAGE_AGAIN;
    }
    if (m_missions_changed) {
      m_missions_changed = 0;
      return STAGE_AGAIN;
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ carriers

void PluginAIPlayer::units_escorting(int32_t carrier_id, AIUnitList& out) const {
  // Appends to the list without clearing it. Ids that own_unit no longer resolves are skipped, so
  // the list holds no null entries.
  for (const auto& [id, record] : m_units) {
    AIUnit* unit = own_unit(id);
    if (unit && unit->m_task == 3 && unit->m_task_target == carrier_id) out.push_back(unit);
  }
}

// A carrier's m_task_target names the ship it accompanies, whereas a group member's names its
// carrier. A unit is free while no carrier points at it, which keeps two carriers from following
// the same ship.
bool PluginAIPlayer::is_free_escort(int32_t unit_id) const {
  for (const auto& [id, carrier] : m_carriers)
    if (carrier && carrier->m_task_target == unit_id) return false;
  return true;
}

void PluginAIPlayer::choose_carrier_escort(AIUnit& carrier) {
  // Cleared before the search so that this carrier's former choice does not make is_free_escort
  // reject the ship. It also means that a carrier off any sea, or without a candidate, ends with
  // -1, which stage_carriers answers with exploring.
  carrier.m_task_target = -1;
  const LandMass* sea = m_regions.sea_at(carrier.m_loc);
  if (!sea) return;
  int32_t best_d = INT_MAX;
  for (const auto& [id, record] : m_units) {
    const AIUnit* unit = own_unit(id);
    if (!unit || unit == &carrier || !type_in_list(unit->m_type, TL_CARRIER_ESCORTS)) continue;
    // Only ships on the carrier's own sea qualify; a nearer one on another sea could not be
    // accompanied.
    if (!sea->contains(unit->m_loc) || !is_free_escort(id)) continue;
    const int32_t d = distance(unit->m_loc, carrier.m_loc);
    if (carrier.m_task_target == -1 || d < best_d) {
      carrier.m_task_target = id;
      best_d = d;
    }
  }
}

// For each carrier this fills the group, then works in a fixed order: members act from the
// carrier's old square, the carrier moves, and the remaining members close up on its new square.
// Moving the carrier first would make the early passes aim at the wrong place.
StageResult PluginAIPlayer::stage_carriers() {
  for (int32_t carrier_id : ids_of(m_carriers)) {
    AIUnit* k = own_unit(carrier_id);
    if (!k) continue;
    AIUnitList members;
    units_escorting(carrier_id, members);
    std::vector<int32_t> group;
    int32_t portage = 0;
    for (AIUnit* u : members) {
      group.push_back(u->m_unit_id);
      if (u->m_type_rec) portage += u->m_type_rec->portage_value;
    }
    std::vector<BasicId> group_types;
    // Adds idle units of the first listed type until the portage sum reaches the script's figure.
    // The last one may overshoot: with a figure of 10 and units worth 4, the sum runs 4, 8, 12 and
    // stops after three.
    if (get_type_list(m_script, TL_CARRIER_GROUP, group_types)) {
      // Each join adds a unit to the group, so the filling ends with the idle units.
      while (portage < m_script.m_carrier_portage) {
        int code = 0;
        AIUnit* u = find_free_unit(group_types.front(), true, -1, false, k->m_loc, code, {});
        if (!u) break;
        u->m_task = 3;
        u->m_task_target = carrier_id;
        group.push_back(u->m_unit_id);
        if (u->m_type_rec) portage += u->m_type_rec->portage_value;
      }
    }

    // What every member's command answer means; false when the stage must start again.
    auto leave = [&group](int32_t id) { group.erase(std::remove(group.begin(), group.end(), id), group.end()); };
    // Takes lost units out of the group, and releases those whose move is impossible so that other
    // stages can use them. A unit low on fuel is sent home but stays a member unless that loses
    // it. Only a sighting ends the stage's current run.
    auto handle = [&](int32_t id, int r) -> bool {
      switch (r) {
        case RESULT_UNIT_GONE: leave(id); return true;
        case RESULT_NOT_POSSIBLE:
          if (AIUnit* u = own_unit(id)) release_unit(*u);
          leave(id);
          return true;
        case RESULT_ENEMY_SIGHTED: react_fully(*this, id); return false;
        case RESULT_LOW_FUEL:
          if (order_go_home(id, true) == RESULT_UNIT_GONE) leave(id);
          return true;
        default: return true;
      }
    };

    // First pass: carried members take off, those elsewhere come back.
    for (int32_t id : std::vector<int32_t>(group)) {
      AIUnit* u = own_unit(id);
      k = own_unit(carrier_id);
      if (!k) break;
      if (!u || u->m_host_id == -1 || u->m_moves <= 0) continue;
      if (u->m_loc == k->m_loc) {
        // Picks one of eight directions and tries the longest flight first. With 40 moves and
        // ovflt at 10, it tries 4 squares, then 3, 2 and 1, until the end square is on the map and
        // holds no city of another owner. If none fits, no new move is ordered.
        const int d = static_cast<int>(random_below(8));
        // The lower bound of 1 keeps the division below valid when the setting is zero or there is
        // no unit database.
        const int32_t cost = m_unit_db ? std::max(m_unit_db->ovflt, 1) : 1;
        for (int32_t n = u->m_moves / cost; n >= 1; --n) {
          MapLoc loc = k->m_loc;
          bool on_map_square = true;
          for (int32_t step = 0; step < n && on_map_square; ++step) on_map_square = valid_loc(loc, XDir(d), YDir(d));
          if (!on_map_square) continue;
          const GameUnit* there = find_unit_at(loc, LEVEL_GROUND);
          if (!there || !(there->m_type_rec && there->m_type_rec->is_city_type) || there->m_owner == command_player()) {
            order_move_to(id, loc, false);
            break;
          }
        }
      } else {
        order_move_to(id, k->m_loc, false);
      }
      if (!handle(id, run_unit(id))) return STAGE_AGAIN;
    }
    // Second pass: members out of fuel head back.
    for (int32_t id : std::vector<int32_t>(group)) {
      AIUnit* u = own_unit(id);
      k = own_unit(carrier_id);
      if (!k) break;
      // Applies to members whose fuel is used up but which still have moves this turn; these must
      // be spent on reaching the carrier.
      if (!u || u->m_fuel > 0 || u->m_moves <= 0) continue;
      if (!handle(id, order_move_to(id, k->m_loc, true))) return STAGE_AGAIN;
    }
    // The carrier itself.
    k = own_unit(carrier_id);
    if (!k) continue;
    // A carrier under repair stays where it is. One that needs repair is sent home before anything
    // else, and only a fit one follows its escort or explores.
    if (!stays_for_repair(*k)) {
      if (needs_repair(m_script, *k)) {
        insert_go_home(*k, false);
      } else {
        // The lookup fails for -1 and for an escort that has been lost, so both cases lead to a
        // new choice.
        if (!own_unit(k->m_task_target)) choose_carrier_escort(*k);
        if (k->m_task_target == -1)
          order_explore(carrier_id, false);
        else
          order_escort(carrier_id, k->m_task_target, false);
      }
      // With the carrier gone there is nothing to join, so the empty group makes the third pass do
      // nothing.
      if (run_unit(carrier_id) == RESULT_UNIT_GONE) group.clear();
    }
    // Third pass: the rest of the group joins the carrier.
    for (int32_t id : std::vector<int32_t>(group)) {
      AIUnit* u = own_unit(id);
      k = own_unit(carrier_id);
      if (!k) break;
      if (!u || u->m_moves <= 0 || u->m_loc == k->m_loc) continue;
      if (!handle(id, order_move_to(id, k->m_loc, true))) return STAGE_AGAIN;
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ threatened cities and idle units

StageResult PluginAIPlayer::rank_threatened_cities() {
  m_threatened_cities.clear();
  std::map<int32_t, int64_t> threat;  // city square key -> threat
  for (const AIUnit* city : m_cities)
    if (city) threat.emplace(city->m_loc.key(), 0);
  // Leaves the list empty when there are no cities, and guarantees that the search below finds a
  // nearest city for each sighting it weighs.
  if (threat.empty()) return STAGE_DONE;
  for (const auto& [id, seen] : m_sightings) {
    if (!seen || seen->m_owner == -1 || is_ally(seen->m_owner) || seen->in_orbit()) continue;
    // A sighting weighs 100 less its age in turns: seen on turn 45, it counts 95 on turn 50. At an
    // age of 100 it adds nothing, and older ones are skipped so that they cannot lower a city's
    // threat.
    const int64_t w = 100 - (static_cast<int64_t>(m_turn) - seen->m_seen_turn);
    if (w < 0) continue;
    auto nearest = threat.end();
    int32_t best_d = INT_MAX;
    for (auto it = threat.begin(); it != threat.end(); ++it) {
      const int32_t d = distance(MapLoc::from_key(it->first), seen->m_loc);
      if (nearest == threat.end() || d < best_d) {
        nearest = it;
        best_d = d;
      }
    }
    // The whole weight goes to the single nearest city. At equal distance this is the one with the
    // lower square key, since the map is walked in key order.
    nearest->second += w;
  }
  // Takes out the highest threat each time, so the list runs from most to least threatened.
  // Threats of 0, 95 and 180 give 180, then 95; a city with no threat is left out.
  for (;;) {
    auto top = threat.end();
    for (auto it = threat.begin(); it != threat.end(); ++it)
      if (it->second > 0 && (top == threat.end() || it->second > top->second)) top = it;
    if (top == threat.end()) break;
    m_threatened_cities.push_back(MapLoc::from_key(top->first));
    threat.erase(top);
  }
  return STAGE_DONE;
}

// Returns false with the unit unchanged when it cannot or need not go, so the caller can do
// something else with it. Only the front city is considered, even if a later one would suit.
bool PluginAIPlayer::send_to_threatened_city(AIUnit& unit) {
  if (m_threatened_cities.empty()) return false;
  if (unit.m_type_rec && unit.m_type_rec->is_sea_only() && !type_in_list(unit.m_type, TL_ENEMY_CAP_SEA_SUPPORT))
    return false;
  const MapLoc target = m_threatened_cities.front();
  if (unit.m_loc == target) return false;
  // A ship cannot help a city off its own sea: it would try the way every turn.
  if (unit.m_type_rec && unit.m_type_rec->is_sea_only()) {
    const LandMass* sea = m_regions.sea_at(unit.m_loc);
    if (sea && !sea->contains(target) && !m_regions.touches_region(target, *sea)) return false;
  }
  unit.m_goal = target;
  // The city moves to the back of the queue, so helpers are shared out in turn: with cities A and
  // B, three units go to A, B and A.
  m_threatened_cities.pop_front();
  m_threatened_cities.push_back(target);
  const int32_t id = unit.m_unit_id;
  order_move_to(id, target, false);
  // Task 1 marks the unit as in transit, which stage_idle_units then carries on. The unit is
  // looked up again because the order may have changed the model.
  if (AIUnit* u = own_unit(id)) u->m_task = 1;
  return true;
}

StageResult PluginAIPlayer::stage_idle_units() {
  std::vector<int32_t> ids;
  for (const auto& entry : m_units) ids.push_back(entry.first);
  for (int32_t id : ids) {
    AIUnit* u = own_unit(id);
    if (!u) continue;
    if (u->m_task == 0) {
      // A lone go-home order survives, so a unit already returning is not asked to find a home
      // afresh. Other leftover orders are cleared before the unit gets new work.
      const bool keep = u->m_orders.empty() || (u->m_orders.size() == 1 && u->m_orders[0] &&
                                                u->m_orders[0]->m_kind == ORDER_GO_HOME);
      if (!keep) {
        clear_orders(id);
        if (!(u = own_unit(id))) continue;
      }
      if (stays_for_repair(*u)) continue;
      const UnitType* type = u->m_type_rec;
      const bool air_or_sea = type && (type->is_air() || type->is_sea_only());
      // Only aircraft and ships are offered to threatened cities. Whatever is not sent there goes
      // home, unless it already sits in a host.
      if (!(air_or_sea && send_to_threatened_city(*u))) {
        if (u->m_host_id == -1) {
          const bool fresh = u->m_orders.empty();
          // Each ask searches every carrier round the unit; one that found
          // none asks again from the same square only some turns later.
          if (fresh && u->m_homeless_turn >= 0 && u->m_homeless_at == u->m_loc &&
              m_turn - u->m_homeless_turn < kHomelessTurns)
            continue;
          const int r = fresh ? order_go_home(id, true) : run_unit(id);
          if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
          AIUnit* left = own_unit(id);
          // Remembers the square and turn of a failed search for a home. The check above then
          // skips the unit until kHomelessTurns turns have passed, but moving to another square
          // allows a new search at once.
          if (fresh && r == RESULT_NOT_POSSIBLE && left) {
            left->m_homeless_at = left->m_loc;
            left->m_homeless_turn = m_turn;
          }
        }
        continue;
      }
      // A unit just sent to a city falls through to the transit part and starts moving in this
      // same pass.
      if (!(u = own_unit(id))) continue;
    }
    if (u->m_task != 1) continue;
    // No orders left means that the trip is over. The unit becomes free, and gets new work when
    // the stage next reaches it.
    if (u->m_orders.empty()) {
      u->m_task = 0;
      continue;
    }
    if (u->m_moves <= 0) continue;
    char text[160];
    std::snprintf(text, sizeof text, "Unit In Transit: %s (%d, %d) => (%d, %d)", u->m_name.get() ? u->m_name.get() : "",
                  u->m_loc.x, u->m_loc.y, u->m_goal.x, u->m_goal.y);
    log_line(ai_log_prefix(*this) + text);
    // Copied before the run, since the goal is still needed for the low fuel case and the unit may
    // have changed or gone by then.
    const MapLoc goal = u->m_goal;
    const int r = run_unit(id);
    if (r == RESULT_UNIT_GONE || r == RESULT_ENEMY_SIGHTED) return STAGE_AGAIN;
    // No way there: the unit is free again rather than trying every turn.
    if (r == RESULT_NOT_POSSIBLE) {
      clear_orders(id);
      if (AIUnit* left = own_unit(id)) left->m_task = 0;
      continue;
    }
    // Refuels at home and then resumes the trip to the saved goal. Sightings on the way only make
    // it run again, up to kMaxUnitMoves times, and the stage starts over afterwards in every case.
    if (r == RESULT_LOW_FUEL) {
      int again = order_go_home_then_move(id, goal, true);
      for (int i = 0; again == RESULT_ENEMY_SIGHTED && i < kMaxUnitMoves && own_unit(id); ++i) again = run_unit(id);
      return STAGE_AGAIN;
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ resources and supply

StageResult PluginAIPlayer::stage_resources_and_supply() {
  for (int32_t id : ids_of(m_res_facs)) {
    AIUnit* r = own_unit(id);
    if (!r) continue;
    const bool resource = resource_at(r->m_loc) != nullptr;
    // A facility on a square without a resource is disbanded; one on a resource gets an exploit
    // order only when it has no orders, so work under way is not disturbed.
    if (!resource) {
      disband_unit(*r);
      // A refused disband leaves the facility where it was: go on rather than
      // ask for it again and again.
      if (!own_unit(id)) return STAGE_AGAIN;
      continue;
    }
    if (r->m_orders.empty()) order_exploit(id, false);
  }
  // A negative headroom means that supply is short. Supply units are ordered one at a time and the
  // figure is read again after each, so no more are used than needed to bring it to zero or above.
  int32_t h = m_drain.drain_headroom();
  for (int32_t id : ids_of(m_supply_units)) {
    if (h >= 0) break;
    if (!own_unit(id)) continue;
    order_supply(id, true, true);
    h = m_drain.drain_headroom();
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ exploring the home land mass

StageResult PluginAIPlayer::explore_home_land_mass() {
  // Runs while either the early phase or the home expansion is unfinished. The home land mass is
  // the one the first city stands on.
  if (m_cities.empty() || (m_early_phase_done && m_home_expansion_done)) return STAGE_DONE;
  LandMass* land = m_cities.front() ? m_regions.land_mass_by_id(m_cities.front()->m_land_mass) : nullptr;
  if (!land || land->is_complete()) return STAGE_DONE;
  // Every restart follows a lost unit, and each explorer sends a bounded number
  // of commands, so the whole walk is bounded.
  int budget = kMaxUnitMoves * static_cast<int>(m_explorers.size() + 1);
  std::vector<int32_t> ids = ids_of(m_explorers);
  for (std::size_t i = 0; i < ids.size() && budget > 0; ++i) {
    const int32_t id = ids[i];
    bool restart = false;
    for (int step = 0; step < kMaxUnitMoves && budget > 0; ++step) {
      // Fetched anew at each step, because the last move may have cost the first city, changed the
      // regions or completed the land mass.
      land = m_cities.empty() || !m_cities.front() ? nullptr : m_regions.land_mass_by_id(m_cities.front()->m_land_mass);
      if (!land || land->is_complete()) return STAGE_DONE;
      AIUnit* e = own_unit(id);
      if (!e || e->m_moves <= 0) break;
      const MapLoc target = m_regions.nearest_open_square(*land, e->m_loc);
      if (target.is_none()) break;
      const UnitState before = state_of(*e);
      // Charged for each exploring move and never refilled on a restart, which is what bounds the
      // walk across restarts.
      --budget;
      const int r = order_move_to(id, target, true);
      if (r == RESULT_UNIT_GONE) {
        restart = true;
        break;
      }
      if (r == RESULT_LOW_FUEL || r == RESULT_BLOCKED) {
        // An explorer that is low on fuel or blocked goes home. Losing it on the way restarts the
        // walk just as losing it while exploring does.
        restart = order_go_home(id, true) == RESULT_UNIT_GONE;
        break;
      }
      if (r == RESULT_ALREADY_ACTED || r == RESULT_NOT_POSSIBLE) break;
      e = own_unit(id);
      if (!e || state_of(*e) == before) break;
    }
    if (restart) {
      ids = ids_of(m_explorers);
      // The loop's increment wraps this back to 0, so the fresh id list is walked from its start.
      // Unsigned wraparound is well defined.
      i = static_cast<std::size_t>(-1);
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ rockets and nuclear weapons

namespace {

// One more than the farthest distance left to the rocket, because callers test with a strict
// less-than. With 5 moves, 3 fuel and speed 10 this gives 36, so a target 35 squares away is still
// in reach.
int32_t reach_of_rocket(const AIUnit& u) {
  const UnitType* t = u.m_type_rec;
  return u.m_moves + u.m_fuel * (t ? t->speed : 1) + 1;
}

// Adds the reentry leg to the orbital one. With 10 moves, 4 fuel, speed 10, reentry cost 5, range
// 2 and reentry speed 6 it is 10 + 40 - 5 + 12 + 1 = 58. Once reentering, only the reentry speed,
// remaining fuel and moves count.
int32_t reach_of_nuke(const AIUnit& u) {
  const UnitType* t = u.m_type_rec;
  if (!t) return u.m_moves + 1;
  if (u.is_reentering()) return t->reentry_speed * u.m_fuel + u.m_moves;
  return u.m_moves + u.m_fuel * t->speed - t->reentry_cost + t->reentry_range * t->reentry_speed + 1;
}

// Works from the type's full range, not from the unit's present fuel and moves. Callers compare it
// inclusively, so it has no extra 1 as the reach functions do.
int32_t launch_range_of(const AIUnit& u, bool nuke) {
  const UnitType* t = u.m_type_rec;
  if (!t) return 0;
  const int32_t base = t->range * t->speed;
  return nuke ? base + t->reentry_range * t->reentry_speed - t->reentry_cost : base;
}

}  // namespace

StageResult PluginAIPlayer::stage_rockets_and_nukes() {
  // ---- rockets ----
  if (!m_rockets.empty()) {
    // Keyed by square, so several enemy units in orbit over one square make a single target.
    std::set<int32_t> targets;
    for (const auto& [id, seen] : m_sightings)
      if (seen && seen->in_orbit() && !is_ally(seen->m_owner)) targets.insert(seen->m_loc.key());
    std::vector<int32_t> orbiting, ground, others, unplaced;
    for (const auto& [id, rocket] : m_rockets)
      if (rocket) (rocket->in_orbit() ? orbiting : ground).push_back(id);
    std::deque<int32_t> ready;
    for (int32_t id : orbiting) {
      AIUnit* p = own_unit(id);
      // A rocket already over a target claims it: erase returns 1 only if the square was still in
      // the set, so a second rocket there goes on to look for another.
      if (p && targets.erase(p->m_loc.key())) ready.push_back(id);
      else if (p) others.push_back(id);
    }
    for (int32_t id : others) {
      AIUnit* p = own_unit(id);
      const int32_t reach = reach_of_rocket(*p);
      auto best = targets.end();
      int32_t best_d = INT_MAX;
      for (auto it = targets.begin(); it != targets.end(); ++it) {
        const int32_t d = distance(p->m_loc, MapLoc::from_key(*it));
        // Takes the nearest target in reach and removes it, so the result depends on the order of
        // the rockets. No command runs in these planning loops, so ids checked above can be used
        // without a new null test.
        if (d < reach && d < best_d) {
          best = it;
          best_d = d;
        }
      }
      if (best == targets.end()) {
        unplaced.push_back(id);
        continue;
      }
      p->m_goal = MapLoc::from_key(*best);
      targets.erase(best);
      ready.push_back(id);
    }
    // Surplus rockets share the goal nearest to them.
    const std::deque<int32_t> assigned = ready;
    for (int32_t id : unplaced) {
      AIUnit* p = own_unit(id);
      const int32_t reach = reach_of_rocket(*p);
      int32_t best_d = INT_MAX;
      MapLoc goal;
      for (int32_t other : assigned) {
        const AIUnit* q = own_unit(other);
        if (!q || q->m_goal.is_none()) continue;
        const int32_t d = distance(p->m_loc, q->m_goal);
        if (d < reach && d < best_d) {
          goal = q->m_goal;
          best_d = d;
        }
      }
      if (!goal.is_none()) p->m_goal = goal;
      ready.push_back(id);
    }
    // Bounds the retries when rockets block each other. A blocked one goes to the back so that
    // others may clear the way first; with 3 rockets the limit is 6, and the seventh block ends
    // the loop.
    const std::size_t limit = 2 * ready.size();
    std::size_t retries = 0;
    while (!ready.empty()) {
      const int32_t id = ready.front();
      ready.pop_front();
      AIUnit* p = own_unit(id);
      // A rocket with nowhere to go is left alone.
      if (!p || p->m_goal.is_none()) continue;
      order_move_to(id, p->m_goal, false);
      p = own_unit(id);
      if (p && p->m_moves > 0 && p->m_loc != p->m_goal) {
        const int r = run_unit(id);
        if (r == RESULT_ENEMY_SIGHTED) {
          react_fully(*this, id);
          return STAGE_AGAIN;
        }
        if (r == RESULT_BLOCKED) {
          ++retries;
          ready.push_back(id);
        }
      }
      if (retries > limit) break;
    }
    if (!targets.empty() && !ground.empty()) {
      // Allows one launch per square in this pass. Each target still unclaimed gets the nearest
      // ground rocket in range from a square not yet used.
      std::set<int32_t> launched_from;
      for (int32_t key : targets) {
        const MapLoc t = MapLoc::from_key(key);
        int32_t chosen = -1, best_d = INT_MAX;
        for (int32_t id : ground) {
          const AIUnit* g = own_unit(id);
          if (!g || launched_from.count(g->m_loc.key())) continue;
          const int32_t d = distance(g->m_loc, t);
          if (launch_range_of(*g, false) >= d && d < best_d) {
            chosen = id;
            best_d = d;
          }
        }
        if (chosen == -1) continue;
        AIUnit* g = own_unit(chosen);
        g->m_goal = t;
        const MapLoc from = g->m_loc;
        if (order_launch(chosen, true) == RESULT_UNIT_GONE) return STAGE_AGAIN;
        launched_from.insert(from.key());
      }
    }
  }

  // ---- nuclear weapons ----
  if (!m_nukes.empty()) {
    std::set<int32_t> targets;
    // Only cities of enemy owners count as nuclear targets; neutral and allied ones are left out.
    for (const auto& [id, seen] : m_sightings)
      if (seen && seen->m_type_rec && seen->m_type_rec->is_city_type && seen->m_owner != -1 && !is_ally(seen->m_owner))
        targets.insert(seen->m_loc.key());
    std::vector<int32_t> orbiting, ground, others, unplaced;
    for (const auto& [id, nuke] : m_nukes)
      if (nuke) (nuke->in_orbit() ? orbiting : ground).push_back(id);
    std::deque<int32_t> ready;
    for (int32_t id : orbiting) {
      AIUnit* n = own_unit(id);
      if (n && targets.erase(n->m_loc.key())) ready.push_back(id);
      else if (n) others.push_back(id);
    }
    for (int32_t id : others) {
      AIUnit* n = own_unit(id);
      const int32_t reach = reach_of_nuke(*n);
      auto best = targets.end();
      int32_t best_d = -1;
      for (auto it = targets.begin(); it != targets.end(); ++it) {
        const int32_t d = distance(n->m_loc, MapLoc::from_key(*it));
        // Unlike the rockets, this takes the farthest target in reach, which leaves nearer ones to
        // weapons with less range. With a reach of 30 and cities at 12, 25 and 40, it picks the
        // one at 25.
        if (d > 0 && d < reach && d > best_d) {
          best = it;
          best_d = d;
        }
      }
      if (best == targets.end()) {
        unplaced.push_back(id);
        continue;
      }
      n->m_goal = MapLoc::from_key(*best);
      targets.erase(best);
      ready.push_back(id);
    }
    const std::deque<int32_t> assigned = ready;
    for (int32_t id : unplaced) {
      AIUnit* n = own_unit(id);
      const int32_t reach = reach_of_nuke(*n);
      int32_t best_d = -1;
      MapLoc goal;
      for (int32_t other : assigned) {
        const AIUnit* q = own_unit(other);
        if (!q || q->m_goal.is_none()) continue;
        const int32_t d = distance(n->m_loc, q->m_goal);
        // Surplus weapons share a goal already assigned, again the farthest in reach. One that
        // finds none keeps the goal it had.
        if (d > 0 && d < reach && d > best_d) {
          goal = q->m_goal;
          best_d = d;
        }
      }
      if (!goal.is_none()) n->m_goal = goal;
      ready.push_back(id);
    }
    const std::size_t limit = 2 * ready.size();
    std::size_t retries = 0;
    while (!ready.empty()) {
      const int32_t id = ready.front();
      ready.pop_front();
      AIUnit* n = own_unit(id);
      if (!n || n->m_goal.is_none()) continue;
      const UnitType* t = n->m_type_rec;
      // The distance that can be covered after reentry. With speed 6 and range 2 it is 12: at 13
      // squares the weapon flies on in orbit, at 12 or less it gets no further orbital move and
      // reenters where it is.
      const int32_t reentry_distance = t ? t->reentry_speed * t->reentry_range : 0;
      MapLoc reentry;
      if (n->is_reentering() || distance(n->m_loc, n->m_goal) > reentry_distance)
        order_move_to(id, n->m_goal, false);
      else
        reentry = n->m_loc;
      n = own_unit(id);
      if (!n) continue;
      // When reentry is due the stopping point is the present square, so the run below is skipped
      // and control goes straight to the reentry order.
      const MapLoc stop = reentry.is_none() ? n->m_goal : reentry;
      bool retry = false;
      if (n->m_moves > 0 && n->m_loc != stop) {
        const int r = run_unit(id);
        if (r == RESULT_ENEMY_SIGHTED) {
          react_fully(*this, id);
          return STAGE_AGAIN;
        }
        if (r == RESULT_BLOCKED) {
          ++retries;
          ready.push_back(id);
          retry = true;
        }
      }
      if (retries > limit) break;
      // A blocked weapon must not reenter or detonate in this round; it waits for its next turn in
      // the queue.
      if (retry) continue;
      int r = 0;
      if (!reentry.is_none()) r = order_reenter(id, true);
      n = own_unit(id);
      // Detonates only on the goal square itself. Reentry can move or lose the weapon, so its
      // result is checked and the unit looked up again first.
      if (r != RESULT_UNIT_GONE && n && n->m_loc == n->m_goal) order_detonate(id, true);
    }
    if (!targets.empty() && !ground.empty()) {
      std::set<int32_t> launched_from;
      for (int32_t key : targets) {
        const MapLoc c = MapLoc::from_key(key);
        int32_t chosen = -1, best_d = -1;
        for (int32_t id : ground) {
          const AIUnit* g = own_unit(id);
          if (!g || launched_from.count(g->m_loc.key())) continue;
          const int32_t d = distance(g->m_loc, c);
          // Mirrors the choice made in orbit: the farthest ground weapon still within launch range
          // is used, and one standing on the target square is ruled out.
          if (d > 0 && d <= launch_range_of(*g, true) && d > best_d) {
            chosen = id;
            best_d = d;
          }
        }
        if (chosen == -1) continue;
        AIUnit* g = own_unit(chosen);
        g->m_goal = c;
        const MapLoc from = g->m_loc;
        if (order_launch(chosen, true) == RESULT_UNIT_GONE) return STAGE_AGAIN;
        launched_from.insert(from.key());
      }
    }
  }
  return STAGE_DONE;
}
