// The early phase, play without cities, the planning stage and exploration.
// Threats, submarines and capture the flag have files of their own.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Runs of one mover that the engine answers without moving it would repeat
// unchanged; no mover is run more often than this in one stage call.
constexpr int kMaxRunsPerMover = 64;

// Both tests are needed: the index may be negative, and an index without a list of orders leaves
// nothing to run. run_explorers uses this to choose between carrying on and asking for new orders.
bool has_orders(const GameUnit& unit) { return unit.m_cur_order >= 0 && !unit.m_orders.empty(); }

}  // namespace

// ------------------------------------------------------------------ early phase

void PluginAIPlayer::early_production_loop(int list, int32_t priority) {
  std::vector<BasicId> types;
  get_type_list(m_script, list, types);
  // A placed request shows at once as production of the type; when the engine
  // refused the order the count stays 0 and the type is given up.
  bool placed_front = false;
  while (!types.empty()) {
    const BasicId type = types.front();
    // Work already under way for any type that is reached ends the loop, so repeated calls do not
    // pile up orders.
    if (count_producing(type, false, -1, priority) != 0) return;
    if (placed_front) {
      types.erase(types.begin());
      placed_front = false;
      continue;
    }
    const int r = request_production(type, false, -1, MapLoc(), false, priority);
    if (r == 3)
      placed_front = true;
    else
      types.erase(types.begin());
  }
}

// Runs a one-time opening step and then keeps a follow-up going until a unit of the TL_EARLY_TR
// list is owned. It reports the stage done in every case.
StageResult PluginAIPlayer::stage_early_phase() {
  auto owns_type_of = [this](int list) {
    for (const auto& [id, unit] : m_units)
      if (type_in_list(unit->m_type, list)) return true;
    return false;
  };
  bool lone_city = false;
  if (!m_cities.empty() && !m_early_phase_done && m_home_expansion_done) {
    // A land mass with at most one city square offers nothing more to take at home. The question
    // is asked only once home expansion is over, because before that more city squares may still
    // be found.
    const LandMass* land = m_regions.land_mass_by_id(m_cities.front()->m_land_mass);
    lone_city = land && land->m_city_squares.size() <= 1;
  }
  // Starts after the first turn with two cities, or with a lone city once there is an explorer.
  // The flag set inside keeps this block from running again.
  if (!m_early_phase_done && m_turn > 1 &&
      (m_cities.size() >= 2 || (!m_explorers.empty() && lone_city))) {
    early_production_loop(TL_EARLY_TR, 22);
    m_early_phase_done = 1;
    m_early_transport_pending = 1;
    // The choice depends on what is owned now: with a TL_EARLY_EX unit in hand the TL_EARLY_CQ
    // list is built, otherwise the TL_EARLY_EX list comes first.
    early_production_loop(owns_type_of(TL_EARLY_EX) ? TL_EARLY_CQ : TL_EARLY_EX, 14);
  }
  // This is the case before the opening step. When the block above has just run, its flag is
  // already set and this one is passed over.
  if (!m_early_phase_done && m_units.size() > 1 && !m_cities.empty()) {
    std::vector<BasicId> types;
    if (get_type_list(m_script, owns_type_of(TL_EARLY_EX) ? TL_EARLY_CQ : TL_EARLY_EX, types))
      request_production(types.front(), true, -1, MapLoc(), true, 14);
  }
  if (m_early_transport_pending) {
    if (owns_type_of(TL_EARLY_TR)) {
      m_early_transport_pending = 0;
    } else {
      std::vector<BasicId> types;
      // Only the first type of the list is considered, and only when none is in production at
      // priority 14, so at most one such order is placed per call while the transport is awaited.
      if (get_type_list(m_script, TL_EARLY_CQ, types) && count_producing(types.front(), false, -1, 14) == 0)
        request_production(types.front(), false, -1, MapLoc(), false, 14);
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ play without cities

StageResult PluginAIPlayer::stage_retake_cities() {
  // With even one city left the stage has nothing to do and the normal stages take over.
  if (!m_cities.empty()) return STAGE_DONE;
  std::vector<BasicId> retake;
  get_type_list(m_script, TL_CITY_RETAKE, retake);
  const int32_t me = command_player();
  // A city square counts while some foreign unit that no ally owns stands on it.
  auto candidate = [&](MapLoc square) {
    const GameUnit* there = find_unit_at(square, LEVEL_GROUND);
    return there && there->m_owner != me && !is_ally(there->m_owner);
  };
  std::vector<int32_t> ids;
  // The ids are copied because running a unit can destroy units and change m_units under the loop;
  // own_unit then looks each one up again and answers for those that are gone.
  for (const auto& [id, unit] : m_units) ids.push_back(id);
  for (int32_t id : ids) {
    AIUnit* unit = own_unit(id);
    if (!unit || !unit->m_type.IsIn(retake)) continue;
    int32_t mover = -1;
    if (const LandMass* land = m_regions.land_mass_at(unit->m_loc)) {
      MapLoc target;
      int32_t best = INT_MAX;
      for (MapLoc square : land->m_city_squares) {
        if (!candidate(square)) continue;
        const int32_t d = distance(unit->m_loc, square);
        // A neighbouring square is taken without a path search. With best at 1, no farther square
        // can win any more, while a second neighbour would replace the first.
        if (d == 1) {
          target = square;
          best = 1;
          continue;
        }
        std::vector<MapLoc> path;
        int32_t cost = 0;
        // The distance test comes before path_cost, so the costly search is made only for squares
        // nearer than the best one so far. At distances 9, 5 and 7, all reachable, the first two
        // are searched and the third is not.
        if (d > 1 && d < best && path_cost(*unit, unit->m_loc, square, path, cost, false)) {
          target = square;
          best = d;
        }
      }
      if (!target.is_none()) {
        order_move_to(id, target, false);
      } else {
        // No target and nothing left to discover on this land: the unit stays where it is.
        // Otherwise it explores, which may bring a city square to light.
        if (land->is_complete()) continue;
        order_explore(id, false);
      }
      mover = id;
    } else {
      const LandMass* sea = m_regions.sea_at(unit->m_loc);
      if (!sea) {
        if (assert_switch_on()) show_assertion("sm", "BRNNoCities", 97);
        continue;
      }
      MapLoc target;
      int32_t best = INT_MAX;
      for (MapLoc square : sea->m_city_squares) {
        if (!candidate(square)) continue;
        const int32_t d = distance(unit->m_loc, square);
        // Across the sea only the distance counts at first; whether a route exists is settled
        // afterwards, for the host.
        if (d < best) {
          target = square;
          best = d;
        }
      }
      if (target.is_none()) continue;
      // A unit that is not carried, or is already next to the city, goes by itself. One still
      // farther off inside a host must be brought closer, so the host is moved in its place.
      if (unit->m_host_id == NO_UNIT_ID || best <= 1) {
        order_move_to(id, target, false);
        mover = id;
      } else {
        GameUnit* host = find_unit(unit->m_host_id);
        if (!host) continue;
        MapLoc destination;
        int32_t best_cost = INT_MAX;
        for (int dir = 0; dir < 8; ++dir) {
          // The host is sent beside the city, not into it. The valid squares around the target are
          // tried and the cheapest reachable one is kept; at equal cost the first one found stays.
          MapLoc loc = target;
          if (!valid_loc(loc, XDir(dir), YDir(dir))) continue;
          std::vector<MapLoc> path;
          int32_t cost = 0;
          if (path_cost(*host, host->m_loc, loc, path, cost, true) && (destination.is_none() || cost < best_cost)) {
            destination = loc;
            best_cost = cost;
          }
        }
        if (destination.is_none()) continue;
        mover = host->m_unit_id;
        order_move_to(mover, destination, false);
      }
    }
    // A run can stop early because of a sighting or low fuel, and the mover is then run again
    // while it has moves. For a carried unit the mover is the host, so its moves are the ones
    // looked at.
    for (int run = 0; run < kMaxRunsPerMover; ++run) {
      const GameUnit* moving = find_unit(mover);
      if (!moving || moving->m_moves <= 0) break;
      const MapLoc from = moving->m_loc;
      const int32_t moves = moving->m_moves;
      const int r = run_unit(mover);
      // Losing the mover changes the units on the map, so the stage is started over instead of
      // going on with choices made before.
      if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
      if (r != RESULT_ENEMY_SIGHTED && r != RESULT_LOW_FUEL) break;
      moving = find_unit(mover);
      // Same square and same moves after a run mean that another run would give the same answer,
      // so the loop stops well before its cap.
      if (moving && moving->m_loc == from && moving->m_moves == moves) break;
    }
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ planning

StageResult PluginAIPlayer::plan_turn() {
  // Home expansion ends once and for all: the flag is set here and not cleared, and the tests are
  // skipped from then on.
  if (!m_home_expansion_done) {
    if (m_unexplored == 0) {
      m_home_expansion_done = 1;
    } else {
      bool first = true;
      int32_t first_land = -1;
      for (const AIUnit* city : m_cities) {
        if (!city) continue;
        if (first) {
          first = false;
          first_land = city->m_land_mass;
          const LandMass* land = m_regions.land_mass_by_id(first_land);
          // These tests look only at the land mass of the first city. Expansion is over if that
          // land is unknown, fully explored, or has reached either size limit of the script; a
          // limit counts as reached when it is equalled.
          if (!land || land->is_complete() ||
              m_regions.city_square_count(*land) >= m_script.m_pri_exp_city_criteria ||
              land->square_count() >= m_script.m_pri_exp_land_criteria) {
            m_home_expansion_done = 1;
            break;
          }
        } else if (city->m_land_mass != first_land) {
          // A city on a second land mass shows that the player has already left home, whatever the
          // size of the first.
          m_home_expansion_done = 1;
          break;
        }
      }
    }
  }
  plan_flag_return();
  plan_ctf_spawns();
  plan_koth();
  choose_regicide_goals();
  // Missions are planned before exploration, and both draw on free units, so explorers are chosen
  // from what the missions left over or gave back.
  plan_capture_missions();
  plan_exploration();
  return STAGE_DONE;
}

// ------------------------------------------------------------------ exploration

void PluginAIPlayer::uncount_explorer(const UnitType* rec) {
  // The tests run in a fixed order and the first match wins, so one explorer lowers exactly one
  // counter even if its type would pass several. A missing record lowers none.
  if (rec && rec->is_air())
    --m_air_explorer_count;
  else if (rec && rec->is_land_only())
    --m_land_explorer_count;
  else if (rec && rec->is_sea_only())
    --m_sea_explorer_count;
  else if (rec && rec->is_ground_level())
    --m_ground_explorer_count;
}

void PluginAIPlayer::release_explorer(AIUnit& explorer) {
  // The counter goes down only if the unit really was in the map, so releasing the same unit twice
  // cannot count it off twice.
  if (m_explorers.erase(explorer.m_unit_id)) uncount_explorer(explorer.m_type_rec);
  release_unit(explorer);
}

void PluginAIPlayer::plan_exploration() {
  // With the whole map known, all explorers are given back. The ids are copied first because
  // release_explorer erases from the map being walked, and the final clear removes entries that
  // hold no unit.
  if (m_unexplored == 0) {
    std::vector<int32_t> ids;
    for (const auto& [id, unit] : m_explorers) ids.push_back(id);
    for (int32_t id : ids) {
      auto it = m_explorers.find(id);
      if (it != m_explorers.end() && it->second) release_explorer(*it->second);
    }
    m_explorers.clear();
    return;
  }
  check_early_phase();
  const int64_t area = static_cast<int64_t>(std::max(m_width, 0)) * std::max(m_height, 0);
  const int64_t unexplored = std::max(m_unexplored, 0);
  // Scales n by the unexplored part of the map, rounding down: 6 with 2,500 of 10,000 squares
  // unexplored gives 15,000 / 10,000 = 1. The product is taken in 64 bits before dividing, and an
  // empty map gives 0.
  auto share = [&](int64_t n) { return area > 0 ? n * unexplored / area : 0; };

  // Takes free units of the list's types for the region; answers how many are
  // still wanted.
  auto recruit = [&](int list, bool is_land, int32_t region, bool strict, int32_t& count, int64_t wanted) {
    std::vector<BasicId> types;
    get_type_list(m_script, list, types);
    std::set<int32_t> skip;
    while (wanted > 0) {
      bool found = false;
      int code = 0;
      for (BasicId type : types) {
        AIUnit* unit = find_free_unit(type, is_land, region, strict, MapLoc(), code, skip);
        // Code 1 ends the search for all types at once, and the number still wanted goes back to
        // the caller.
        if (code == 1) return wanted;
        if (!unit) continue;
        found = true;
        const int32_t id = unit->m_unit_id;
        if (order_explore(id, false) != 0) {
          // A unit that cannot be sent exploring is set aside, and the search starts again from
          // the first type, so the list's order remains the order of preference.
          skip.insert(id);
          break;
        }
        // The order may have changed the model, so the unit is looked up again before it is
        // marked. Task 4 is what run_explorers later tests before it moves an explorer.
        unit = own_unit(id);
        if (!unit) break;
        unit->m_task = 4;
        m_explorers[id] = unit;
        ++count;
        --wanted;
        break;
      }
      if (!found) break;
    }
    return wanted;
  };
  auto produce = [&](int list, bool is_land, int32_t region, int64_t wanted, int32_t priority) {
    std::vector<BasicId> types;
    get_type_list(m_script, list, types);
    // Orders already under way for the same region and priority are taken off first, so a need
    // that lasts several turns is not ordered anew each turn.
    for (BasicId type : types) wanted -= count_producing(type, is_land, region, priority);
    while (wanted > 0 && !types.empty()) {
      // Types are drawn at random here, while recruit follows the list's order. A type that cannot
      // be placed is removed, answer 1 ends the attempt, and a placed type may be drawn again.
      const uint32_t pick = random_below(static_cast<uint32_t>(types.size()));
      const int r = request_production(types[pick], is_land, region, MapLoc(), true, priority);
      if (r == 1) return;
      if (r == 3)
        --wanted;
      else
        types.erase(types.begin() + pick);
    }
  };

  // Air explorers follow the unexplored share of the map.
  int64_t weight = 0;
  for (const auto& land : m_regions.m_land_masses) {
    const int32_t cities = m_regions.city_square_count(*land);
    if (cities < 1) continue;
    // Each land mass with a known city square counts 1, plus 1 for every full m_num_add_cities
    // squares: 7 squares with a setting of 3 give 1 + 2 = 3. A setting of 0 or less adds nothing
    // and avoids a division by zero.
    weight += 1 + (m_script.m_num_add_cities > 0 ? cities / m_script.m_num_add_cities : 0);
  }
  // At least one air explorer is wanted as long as anything is unexplored, even where the share
  // rounds down to 0.
  const int64_t air_wanted = std::max<int64_t>(share(weight), 1);
  if (air_wanted > m_air_explorer_count) {
    const int64_t rest =
        recruit(TL_AIR_EXPLORE, true, -1, false, m_air_explorer_count, air_wanted - m_air_explorer_count);
    // Without any air explorer the player sees no new targets: the first one
    // goes before the neutral missions' attackers.
    produce(TL_AIR_EXPLORE, true, -1, rest, m_air_explorer_count == 0 ? kLoneAirExplorerPriority : 4);
  }

  // Land explorers on every own land mass still unexplored.
  std::set<int32_t> lands;
  for (const AIUnit* city : m_cities)
    if (city && city->m_land_mass >= 0) lands.insert(city->m_land_mass);
  for (int32_t land_id : lands) {
    const LandMass* land = m_regions.land_mass_by_id(land_id);
    if (!land || land->is_complete()) continue;
    const int32_t size = std::max(m_script.m_num_land_units_exp_size, 1);
    // With 90 known squares, a size setting of 40 and a base number of 1, the land wants 2 + 1 = 3
    // explorers; one already standing there leaves 2 to find. The size is raised to at least 1 so
    // that the division holds.
    int64_t wanted = land->square_count() / size + m_script.m_num_land_units_exp;
    for (const auto& [id, e] : m_explorers)
      if (e && e->m_type_rec && e->m_type_rec->is_land_only() && land->contains(e->m_loc)) --wanted;
    if (wanted <= 0) continue;
    const int64_t rest = recruit(TL_LAND_EXPLORE, true, land_id, true, m_land_explorer_count, wanted);
    produce(TL_LAND_EXPLORE, true, land_id, rest, 4);
  }

  // Sea and ground explorers on every sea still unexplored.
  std::vector<int32_t> seas;
  for (const auto& sea : m_regions.m_seas)
    if (!sea->is_complete()) seas.push_back(sea->id());
  auto sea_wanted = [&](const LandMass& sea) {
    const int32_t per = m_script.m_num_sea_sq_per_exp;
    // The added 1 gives every incomplete sea at least one explorer. A sea of 400 squares at 100
    // per explorer, with half the map unexplored, wants 4 / 2 + 1 = 3.
    return share(per > 0 ? sea.square_count() / per : 0) + 1;
  };
  for (int32_t sea_id : seas) {
    const LandMass* sea = m_regions.sea_by_id(sea_id);
    if (!sea) continue;
    int64_t wanted = sea_wanted(*sea);
    for (const auto& [id, e] : m_explorers)
      if (e && e->m_task == 4 && e->m_type_rec && e->m_type_rec->is_sea_only() && sea->contains(e->m_loc))
        --wanted;
    if (wanted <= 0) continue;
    const int64_t rest = recruit(TL_SEA_EXPLORE, false, sea_id, true, m_sea_explorer_count, wanted);
    // Free ships are sent exploring in any case, but new ones are ordered only while
    // m_mission_demand is set.
    if (m_mission_demand) produce(TL_SEA_EXPLORE, false, sea_id, rest, 4);
  }
  for (int32_t sea_id : seas) {
    const LandMass* sea = m_regions.sea_by_id(sea_id);
    if (!sea) continue;
    int64_t wanted = sea_wanted(*sea);
    for (const auto& [id, e] : m_explorers)
      if (e && e->m_task == 4 && e->m_type_rec && e->m_type_rec->is_ground_level() && sea->contains(e->m_loc))
        --wanted;
    if (wanted <= 0) continue;
    // Ground explorers have their own count of those wanted, apart from the ships. The answer is
    // not used: they are taken from free units and not produced for this purpose.
    recruit(TL_GRND_EXPLORE, false, sea_id, true, m_ground_explorer_count, wanted);
  }
}

StageResult PluginAIPlayer::run_explorers() {
  m_missions_changed = 0;
  explore_home_land_mass();
  std::vector<int32_t> ids;
  for (const auto& [id, unit] : m_explorers) ids.push_back(id);
  for (int32_t id : ids) {
    auto it = m_explorers.find(id);
    if (it == m_explorers.end() || !it->second) continue;
    AIUnit* e = it->second;
    if (needs_repair(m_script, *e)) {
      // The release takes the unit out of m_explorers, so the repeated stage does not meet it
      // again and makes progress.
      release_explorer(*e);
      return STAGE_AGAIN;
    }
    if (e->m_moves <= 0 || e->m_task != 4) continue;
    const int r = has_orders(*e) ? run_unit(id) : order_explore(id, true);
    if (r == RESULT_UNIT_GONE || r == RESULT_ENEMY_SIGHTED) return STAGE_AGAIN;
    // Exploring can change the missions as a side effect. The stage then stops, so that the change
    // is dealt with before the next explorer moves.
    if (m_missions_changed) {
      m_missions_changed = 0;
      return STAGE_AGAIN;
    }
    // Only low fuel and an impossible order need more care; after any other answer the explorer
    // keeps its task and the next one is run.
    if (r != RESULT_LOW_FUEL && r != RESULT_NOT_POSSIBLE) continue;
    e = own_unit(id);
    if (!e || !m_explorers.count(id)) return STAGE_AGAIN;
    bool stays = false;
    const UnitType* rec = e->m_type_rec;
    if (r == RESULT_NOT_POSSIBLE && rec && rec->range > 0 && e->m_host_id != NO_UNIT_ID && !m_cities.empty()) {
      // The farthest the unit can go is its remaining fuel in full turns plus the moves left now:
      // fuel 3, speed 10 and 4 moves give 34. A city whose path costs more is passed over.
      const int64_t reach = static_cast<int64_t>(e->m_fuel) * rec->speed + e->m_moves;
      // Cities are drawn at random, half as many times as there are cities, so 5 cities give 2
      // draws and the same city may come up twice. This limits the path searches; the first city
      // within reach ends them.
      const size_t tries = m_cities.size() / 2;
      for (size_t t = 0; t < tries; ++t) {
        const AIUnit* city = m_cities[random_below(static_cast<uint32_t>(m_cities.size()))];
        if (!city || city->m_loc == e->m_loc) continue;
        std::vector<MapLoc> path;
        int32_t cost = 0;
        if (!path_cost(*e, e->m_loc, city->m_loc, path, cost, false) || cost > reach) continue;
        stays = order_move_then_explore(id, city->m_loc, false) == 0;
        break;
      }
    }
    e = own_unit(id);
    if (!e) return STAGE_AGAIN;
    // A ship that found nothing to explore nearby is sent to the first open square of its sea and
    // keeps its task, whatever the order answers.
    if (!stays && r == RESULT_NOT_POSSIBLE && rec && rec->is_sea_only()) {
      const LandMass* sea = m_regions.sea_at(e->m_loc);
      if (sea && !sea->is_complete() && !sea->m_open_squares.empty()) {
        order_move_then_explore(id, MapLoc::from_key(*sea->m_open_squares.begin()), false);
        stays = true;
      }
    }
    if (stays) continue;
    // The explorer could not be kept busy, so it is given back as a free unit. This is also where
    // low fuel ends, since both rescues above ask for RESULT_NOT_POSSIBLE.
    if ((e = own_unit(id))) release_explorer(*e);
    return STAGE_AGAIN;
  }
  return STAGE_DONE;
}
