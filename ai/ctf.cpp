// Capture the flag: forces sent to the spawn squares, and the plan that brings
// a flag unit held by this player back to its home square.
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "Source/commands.h"
#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Restarts of a walk after a unit was lost, and moves of one unit in one
// stage call: both end when the engine keeps answering without change.
constexpr int kMaxRestarts = 64;

// True when the unit still holds stored orders with a current one selected. run_ctf uses this to
// choose between run_unit, which carries on with those orders, and order_move_to, which sets out
// afresh for the goal.
bool has_orders(const GameUnit& unit) { return unit.m_cur_order >= 0 && !unit.m_orders.empty(); }

// Shows an assertion only while the assertion switch is on; otherwise it does nothing, so callers
// must still handle the bad state themselves. The line argument is a fixed number given by the
// caller, not the position of the call in this source.
void report(int line) {
  if (assert_switch_on()) show_assertion("0", "BRNCTF", line);
}

}  // namespace

void PluginAIPlayer::refresh_ctf_plan() { reset_ctf_plan(); }
void PluginAIPlayer::set_up_ctf_square(MapLoc square) { set_spawn_region(square); }

// Clears the squares and the carrier id and nothing else: the kind values and the escort lists
// keep their contents. The carrier itself is not released here, so a caller that still needs it
// must look it up by unit_id first, as run_ctf does on arrival.
void PluginAIPlayer::reset_ctf_plan() {
  for (MapLoc& square : m_ctf_plan.squares) square = MapLoc();
  m_ctf_plan.unit_id = -1;
}

// Goes through every spawn mission without checking which of them holds the unit, so
// remove_from_mission is also called for missions the unit does not belong to.
void PluginAIPlayer::leave_ctf_missions(AIUnit& unit) {
  for (auto& [key, spawn] : m_ctf_spawns) remove_from_mission(unit, *spawn);
}

// Records which region the spawn square lies in, trying land before sea. A square that is not a
// spawn key, or not yet known, leaves the record as it was. The stored id may therefore name a sea
// despite the field's name, and plan_ctf_spawns has to try both lookups.
void PluginAIPlayer::set_spawn_region(MapLoc square) {
  auto it = m_ctf_spawns.find(square.key());
  if (it == m_ctf_spawns.end() || !is_known_square(square)) return;
  const LandMass* region = m_regions.land_mass_at(square);
  if (!region) region = m_regions.sea_at(square);
  if (!region) {
    report(37);
    return;
  }
  it->second->m_home_land_mass = region->id();
}

// ------------------------------------------------------------------ planners

void PluginAIPlayer::plan_ctf_spawns() {
  // For each spawn the order is: settle whether its terrain is known, choose the way to reach it,
  // then recruit. Later parts depend on the land and m_spawn_value found by the earlier ones.
  if (!m_ctf_on) return;
  std::vector<AIUnit*> ports;
  for (const auto& [id, port] : m_ports) ports.push_back(port);
  for (auto& [key, spawn_record] : m_ctf_spawns) {
    CtfSpawnMission& m = *spawn_record;
    const MapLoc spawn = m.m_target_square;
    LandMass* land = m_regions.land_mass_by_id(m.m_home_land_mass);
    // An id alone is not enough: the land mass must still contain the spawn. If it does not, land
    // becomes null and the sea lookup below gets its turn.
    if (land && !land->contains(spawn)) land = nullptr;
    const LandMass* sea = land ? nullptr : m_regions.sea_by_id(m.m_home_land_mass);

    // Scouts look at a spawn square whose terrain nobody has seen yet.
    if (land || (sea && sea->contains(spawn))) {
      // The region of the spawn is now known, so scouting has served its purpose and both scouts
      // go back to the free pool.
      for (AIUnit** slot : {&m.m_first_unit, &m.m_second_unit}) {
        if (*slot) release_unit(**slot);
        *slot = nullptr;
      }
    } else {
      const struct {
        AIUnit* CtfSpawnMission::*slot;
        int list;
        int32_t task;
      } scouts[] = {{&CtfSpawnMission::m_first_unit, TL_CTF_AIR_EXP, 37},
                    {&CtfSpawnMission::m_second_unit, TL_CTF_SEA_EXP, 38}};
      for (const auto& scout : scouts) {
        // A filled slot is left alone, so repeated planning only fills gaps. The type list is
        // tried in order, and a later type is searched only when the earlier ones gave no unit
        // with a path.
        if (m.*scout.slot) continue;
        std::vector<BasicId> types;
        get_type_list(m_script, scout.list, types);
        std::set<int32_t> skip;
        AIUnit* chosen = nullptr;
        for (BasicId type : types) {
          int code = 0;
          while (!chosen) {
            AIUnit* unit = find_free_unit(type, true, -1, true, spawn, code, skip);
            if (!unit) break;
            std::vector<MapLoc> path;
            int32_t cost = 0;
            if (!path_cost(*unit, unit->m_loc, spawn, path, cost, false)) {
              // A unit without a path must go into skip before the search is repeated, or
              // find_free_unit could offer it again and the while loop would not end.
              skip.insert(unit->m_unit_id);
              continue;
            }
            chosen = unit;
          }
          if (chosen) break;
        }
        if (!chosen) continue;
        chosen->m_goal = spawn;
        chosen->m_task = scout.task;
        m.*scout.slot = chosen;
        clear_orders(chosen->m_unit_id);
      }
    }
    // Attackers walk on land, so a spawn that lies at sea or in unknown terrain gets scouts at
    // most, and planning moves on to the next spawn.
    if (!land) continue;

    // Value 1 means an own city stands on the spawn's land mass and attackers can walk from there.
    // Value 2 means an overseas landing with its four squares chosen. The city test comes first,
    // so a mission at 2 falls back to 1 once a city is held there; without one, a mission at 2
    // keeps its squares and is not planned again.
    if (m_regions.own_city_count(*land) > 0) {
      m.m_spawn_value = 1;
    } else if (m.m_spawn_value != 2) {
      // Overseas: from the own city nearest the spawn whose land shares a sea with it.
      const AIUnit* from = nullptr;
      LandMass* s = nullptr;
      LandMass* home = nullptr;
      int32_t best = INT_MAX;
      for (AIUnit* city : m_cities) {
        if (!city) continue;
        LandMass* h = m_regions.land_mass_by_id(city->m_land_mass);
        LandMass* between = m_regions.sea_between(h, land);
        const int32_t d = distance(city->m_loc, spawn);
        // The sea and the home land mass are saved together with the city, because the squares
        // below must all belong to the same crossing. A nearer city without a shared sea is passed
        // over: at distances 5 (no sea) and 9 (sea), the one at 9 is taken.
        if (between && (!from || d < best)) {
          from = city;
          best = d;
          s = between;
          home = h;
        }
      }
      if (!from) continue;
      std::vector<MapLoc> joined;
      // A city counts as joined only if both the home land mass and the sea contain its square.
      // Such a city can serve as the staging area by itself, and then only the landing has to be
      // chosen; with none, staging and landing are chosen as a pair.
      for (const AIUnit* city : m_cities)
        if (city && home->contains(city->m_loc) && s->contains(city->m_loc)) joined.push_back(city->m_loc);
      MapLoc staging = nearest_square(*this, spawn, joined);
      MapLoc landing;
      if (!staging.is_none())
        choose_landing_zone(*s, *land, spawn, landing, staging);
      else
        choose_landing_pair(*s, *land, spawn, landing, *home, staging);
      if (staging.is_none() || landing.is_none()) continue;
      MapLoc staging_tr;
      // Ships can use the staging square itself when it belongs to the sea or has a port.
      // Otherwise they wait on the first free neighbouring sea square.
      if (s->contains(staging) || LandMassMap::port_at(staging, ports)) {
        staging_tr = staging;
      } else {
        for (int dir = 0; dir < 8 && staging_tr.is_none(); ++dir) {
          // loc is copied again for each direction because valid_loc applies the offset to it;
          // reusing it would walk away from the staging square instead of round it.
          MapLoc loc = staging;
          if (valid_loc(loc, XDir(dir), YDir(dir)) && s->contains(loc) && !staging_tr_square_taken(loc))
            staging_tr = loc;
        }
      }
      MapLoc landing_tr;
      for (int dir = 0; dir < 8 && landing_tr.is_none(); ++dir) {
        MapLoc loc = landing;
        if (valid_loc(loc, XDir(dir), YDir(dir)) && loc != spawn && s->contains(loc)) landing_tr = loc;
      }
      // The mission is written only after all four squares are found. Leaving earlier keeps the
      // old value and fields, so a half-chosen crossing is not stored and the search is repeated
      // at the next planning.
      if (staging_tr.is_none() || landing_tr.is_none()) continue;
      m.m_staging_area = staging;
      m.m_landing_zone = landing;
      m.m_staging_tr_square = staging_tr;
      m.m_landing_tr_square = landing_tr;
      m.m_approach = (landing == spawn || LandMassMap::port_at(staging_tr, ports)) ? 2 : 1;
      m.m_spawn_value = 2;
    }

    if (m.m_spawn_value == 1 || m.m_spawn_value == 2) {
      std::vector<BasicId> types;
      get_type_list(m_script, TL_CTF_ATT, types);
      // skip lives as long as this recruiting loop, so a unit rejected for one attacker place is
      // not tested again for the next. Each turn of the loop adds one attacker or breaks out.
      std::set<int32_t> skip;
      while (m.attacker_count() < m_script.m_ctf_attack) {
        AIUnit* found = nullptr;
        MapLoc goal;
        for (BasicId type : types) {
          int code = 0;
          while (!found) {
            AIUnit* unit = find_free_unit(type, true, land->id(), true, spawn, code, skip);
            if (!unit) break;
            // The goal is the first reachable square of the eight around the spawn, in direction
            // order and not by distance; the spawn itself is not a candidate. If none can be
            // reached, goal stays empty and the unit is skipped, so the next candidate starts with
            // an empty goal too.
            for (int dir = 0; dir < 8 && goal.is_none(); ++dir) {
              MapLoc loc = spawn;
              std::vector<MapLoc> path;
              int32_t cost = 0;
              if (valid_loc(loc, XDir(dir), YDir(dir)) && path_cost(*unit, unit->m_loc, loc, path, cost, false))
                goal = loc;
            }
            if (goal.is_none())
              skip.insert(unit->m_unit_id);
            else
              found = unit;
          }
          if (found) break;
        }
        if (!found) {
          // Production is asked for only when the mission has no attacker and an own city shares
          // the land. Overseas missions leave recruiting to recruit_transport_force below. A
          // result of 3 ends the requests; any other result tries the next type.
          if (m.attacker_count() == 0 && m.m_spawn_value == 1)
            for (BasicId type : types)
              if (request_production(type, true, land->id(), spawn, true, 8) == 3) break;
          break;
        }
        found->m_goal = goal;
        found->m_task = 8;
        m.m_attackers.push_back(found);
        // Old orders have to go, because move_attackers prefers stored orders to m_goal and would
        // otherwise carry on with the unit's earlier journey.
        clear_orders(found->m_unit_id);
      }
    }
    if (m.m_spawn_value == 2) {
      ProductionBudget attackers, transports;
      recruit_transport_force(m, attackers, transports, m_script.m_ctf_tr, m_script.m_ctf_attack, 9, TL_CTF_TR, 8,
                              TL_CTF_ATT);
    }
  }
}

// Plans one leg of the journey home: a route if the flag unit has no goal, then a carrier if the
// route has a pickup, then escorts. The squares, carrier and escort lists belong to one plan for
// the player, not to the single flag unit. run_ctf carries the leg out and empties the goal when
// another leg is needed.
void PluginAIPlayer::plan_flag_return() {
  if (!m_ctf_on) return;
  std::vector<AIUnit*> ports;
  for (const auto& [id, port] : m_ports) ports.push_back(port);
  MapLoc* sq = m_ctf_plan.squares;
  int32_t* kind = m_ctf_plan.values;

  std::vector<int32_t> ids;
  for (const auto& [id, unit] : m_flag_units) ids.push_back(id);
  // The walk runs over copied ids, and each is checked against m_flag_units again, so a unit that
  // has dropped out since the copy is passed over.
  for (int32_t id : ids) {
    AIUnit* flag = m_flag_units.count(id) ? own_unit(id) : nullptr;
    if (!flag) continue;
    auto has_path = [this](GameUnit& unit, MapLoc from, MapLoc to) {
      std::vector<MapLoc> path;
      int32_t cost = 0;
      return path_cost(unit, from, to, path, cost, false);
    };
    auto first_neighbour_in = [this](MapLoc square, const LandMass& region) {
      for (int dir = 0; dir < 8; ++dir) {
        MapLoc loc = square;
        if (valid_loc(loc, XDir(dir), YDir(dir)) && region.contains(loc)) return loc;
      }
      return MapLoc();
    };
    // The drop-off on the home side, the one nearest to `near` for port cities.
    auto choose_dropoff = [&](const LandMass& home, const LandMass& s, MapLoc home_square, MapLoc near) {
      // Three choices in falling order: an own city on both land and sea, a port square, then a
      // coast square. The first two need a path for the flag unit to home_square; the coast square
      // is taken without that test.
      std::vector<MapLoc> cities;
      for (const AIUnit* city : m_cities)
        if (city && home.contains(city->m_loc) && s.contains(city->m_loc) &&
            has_path(*flag, city->m_loc, home_square))
          cities.push_back(city->m_loc);
      MapLoc drop = nearest_square(*this, near, cities);
      if (!drop.is_none()) {
        // In a city or port the carrier's stop and the flag's landing square are the same. On open
        // coast they differ: the carrier stops on a sea square next to the landing square, and the
        // flag unit walks the last step.
        sq[CTF_DROPOFF] = sq[CTF_DROPOFF_TR] = drop;
        kind[CTF_DROPOFF_KIND] = 1;
        return;
      }
      drop = m_regions.port_square_on_sea(home, s, ports);
      if (!drop.is_none() && has_path(*flag, drop, home_square)) {
        sq[CTF_DROPOFF] = sq[CTF_DROPOFF_TR] = drop;
        kind[CTF_DROPOFF_KIND] = 2;
        return;
      }
      std::vector<MapLoc> coast;
      collect_approach_squares(home, s, coast);
      drop = nearest_square(*this, near, coast);
      // With no drop-off the squares stay empty, and the carrier loop in run_ctf then has no
      // destination once the flag is aboard, so it does not sail.
      if (drop.is_none()) return;
      sq[CTF_DROPOFF] = drop;
      sq[CTF_DROPOFF_TR] = first_neighbour_in(drop, s);
      kind[CTF_DROPOFF_KIND] = 2;
    };

    // An existing goal means a leg is already under way, and its squares must not change beneath
    // the carrier. Only a flag unit without a goal clears the plan and gets a new route.
    if (flag->m_goal.is_none()) {
      reset_ctf_plan();
      const LandMass* on = m_regions.land_mass_at(flag->m_loc);
      const LandMass* home = m_regions.land_mass_at(m_home_square);
      if (on && on == home) {
        flag->m_goal = m_home_square;
      } else if (on) {
        if (const LandMass* s = m_regions.sea_between(on, home)) {
          std::vector<MapLoc> cities;
          for (const AIUnit* city : m_cities)
            if (city && on->contains(city->m_loc) && s->contains(city->m_loc) &&
                has_path(*flag, flag->m_loc, city->m_loc))
              cities.push_back(city->m_loc);
          // Distance is measured from the home square, not from the flag unit: a longer walk on
          // this side is accepted for a pickup closer to home.
          MapLoc pick = nearest_square(*this, m_home_square, cities);
          if (!pick.is_none()) {
            sq[CTF_PICKUP] = sq[CTF_PICKUP_TR] = pick;
            kind[CTF_PICKUP_KIND] = 1;
          } else {
            pick = m_regions.port_square_on_sea(*on, *s, ports);
            if (!pick.is_none() && has_path(*flag, flag->m_loc, pick)) {
              sq[CTF_PICKUP] = sq[CTF_PICKUP_TR] = pick;
            } else {
              std::vector<MapLoc> coast;
              collect_approach_squares(*on, *s, coast);
              pick = nearest_square(*this, m_home_square, coast);
              sq[CTF_PICKUP] = pick;
              // The flag unit waits on the coast square while the carrier comes to a neighbouring
              // sea square. If no coast square was found, the goal set below stays empty, and the
              // route is tried again at the next planning.
              if (!pick.is_none()) sq[CTF_PICKUP_TR] = first_neighbour_in(pick, *s);
            }
            kind[CTF_PICKUP_KIND] = 2;
          }
          // Passing the pickup as the near square keeps the crossing short, since cities and coast
          // squares on the home side are ranked by their distance from it.
          choose_dropoff(*home, *s, m_home_square, sq[CTF_PICKUP]);
          flag->m_goal = sq[CTF_PICKUP];
        } else {
          // No sea joins this land to home, so no crossing is planned. The flag unit heads for the
          // nearest own city here or, without one, for a random square of the land mass.
          std::vector<MapLoc> cities;
          for (const AIUnit* city : m_cities)
            if (city && on->contains(city->m_loc)) cities.push_back(city->m_loc);
          if (!cities.empty()) {
            flag->m_goal = nearest_square(*this, flag->m_loc, cities);
          } else if (on->square_count() > 0) {
            // One draw covers both sets, settled squares first. With 3 settled and 10 open
            // squares, a draw of 2 takes the last settled square, and a draw of 5 takes index 5 -
            // 3 = 2 of the open ones. This holds only while square_count() equals the two sizes
            // added together.
            auto n = static_cast<int32_t>(random_below(static_cast<uint32_t>(on->square_count())));
            const auto settled = static_cast<int32_t>(on->m_settled_squares.size());
            const std::set<int32_t>& keys = n < settled ? on->m_settled_squares : on->m_open_squares;
            auto it = keys.begin();
            std::advance(it, n < settled ? n : n - settled);
            flag->m_goal = MapLoc::from_key(*it);
          }
        }
      } else {
        const LandMass* s = m_regions.sea_at(flag->m_loc);
        if (!s) continue;
        const MapLoc tr = first_neighbour_in(flag->m_loc, *s);
        // The carrier needs a sea square beside the flag unit. Without one the flag is ordered to
        // the first valid neighbour, and planning stops for this call, since the position it was
        // based on may have changed.
        if (tr.is_none()) {
          for (int dir = 0; dir < 8; ++dir) {
            MapLoc loc = flag->m_loc;
            if (valid_loc(loc, XDir(dir), YDir(dir))) {
              order_move_to(id, loc, true);
              break;
            }
          }
          return;
        }
        sq[CTF_PICKUP_TR] = tr;
        sq[CTF_PICKUP] = flag->m_loc;
        // The goal is the flag's own square, which makes it wait: run_ctf does not move a flag
        // unit that already stands on its goal.
        flag->m_goal = flag->m_loc;
        kind[CTF_PICKUP_KIND] = 2;
        const LandMass* home_side = nullptr;
        MapLoc home_square = m_home_square;
        if (home && m_regions.land_mass_touches_sea(*home, *s)) {
          home_side = home;
        } else {
          // When home does not touch this sea, the first land mass that does and holds an own city
          // becomes the next stop. That city then stands in for the home square in the path tests,
          // and the arrival there leads to a further leg.
          for (const auto& land : m_regions.m_land_masses) {
            if (!m_regions.land_mass_touches_sea(*land, *s)) continue;
            for (const AIUnit* city : m_cities)
              if (city && land->contains(city->m_loc)) {
                home_side = land.get();
                home_square = city->m_loc;
                break;
              }
            if (home_side) break;
          }
        }
        if (!home_side) return;
        choose_dropoff(*home_side, *s, home_square, flag->m_loc);
        flag->m_goal = sq[CTF_PICKUP];
      }
    }

    // The carrier that takes the flag across.
    if (!flag->m_goal.is_none() && !sq[CTF_PICKUP].is_none()) {
      if (!own_unit(m_ctf_plan.unit_id)) {
        m_ctf_plan.unit_id = -1;
        const LandMass* s = m_regions.sea_at(sq[CTF_PICKUP_TR]);
        if (s) {
          std::vector<BasicId> types;
          get_type_list(m_script, TL_CTF_TR, types);
          // A kind of 2 marks an end that is not an own city. One such end is enough to demand a
          // sea-only carrier; with cities at both ends, other types in the list may be used as
          // well.
          const bool sea_only = kind[CTF_PICKUP_KIND] == 2 || kind[CTF_DROPOFF_KIND] == 2;
          std::set<int32_t> skip;
          AIUnit* carrier = nullptr;
          for (BasicId type : types) {
            int code = 0;
            while (!carrier) {
              AIUnit* unit = find_free_unit(type, false, s->id(), true, sq[CTF_PICKUP_TR], code, skip);
              if (!unit) break;
              if (sea_only && !(unit->m_type_rec && unit->m_type_rec->is_sea_only())) {
                skip.insert(unit->m_unit_id);
                continue;
              }
              carrier = unit;
            }
            if (carrier) break;
          }
          if (carrier) {
            carrier->m_task = 35;
            // The plan keeps the carrier's id and not a pointer, so a lost carrier shows up as a
            // null from own_unit and is replaced at the next planning.
            m_ctf_plan.unit_id = carrier->m_unit_id;
            clear_orders(carrier->m_unit_id);
          } else {
            for (BasicId type : types)
              if (request_production(type, false, s->id(), sq[CTF_PICKUP_TR], true, 35) == 3) break;
          }
        }
      }
    }

    // Escorts: each list takes units of the first type of its list while any are free.
    flag = own_unit(id);
    if (!flag) continue;
    AIUnit* carrier = own_unit(m_ctf_plan.unit_id);
    const LandMass* flag_land = m_regions.land_mass_at(flag->m_loc);
    const LandMass* carrier_sea = carrier ? m_regions.sea_at(carrier->m_loc) : nullptr;
    // Air and land escorts follow the flag unit, sea escorts the carrier. Land escorts are wanted
    // only while the flag stands on a land mass, and sea escorts only while a carrier is on a sea,
    // because their search needs that region's id.
    const struct {
      int escorts;
      int list;
      int32_t wanted;
      bool is_land;
      int32_t region;
      bool strict;
      MapLoc near;
      int32_t task;
      int32_t target;
      bool wanted_here;
    } kinds[] = {
        {CTF_AIR_ESCORTS, TL_CTF_AIR_SUPPORT, m_script.m_ctf_air_supp, true, -1, false, flag->m_loc, 10, id, true},
        {CTF_LAND_ESCORTS, TL_CTF_LAND_SUPPORT, m_script.m_ctf_land_supp, true, flag_land ? flag_land->id() : -1,
         true, MapLoc(), 11, id, flag_land != nullptr},
        {CTF_SEA_ESCORTS, TL_CTF_SEA_SUPPORT, m_script.m_ctf_sea_supp, false, carrier_sea ? carrier_sea->id() : -1,
         true, carrier ? carrier->m_loc : MapLoc(), 12, carrier ? carrier->m_unit_id : -1,
         carrier != nullptr && carrier_sea != nullptr},
    };
    for (const auto& k : kinds) {
      if (!k.wanted_here) continue;
      AIUnitList& list = m_ctf_plan.lists[k.escorts];
      std::vector<BasicId> types;
      get_type_list(m_script, k.list, types);
      const std::set<int32_t> skip;
      // Each turn either adds a unit or removes a type that has none free, so the loop ends. With
      // 3 wanted, and 2 free units of the first type and 5 of the second, the list takes 2 and
      // then 1.
      while (static_cast<int32_t>(list.size()) < k.wanted && !types.empty()) {
        int code = 0;
        AIUnit* unit = find_free_unit(types.front(), k.is_land, k.region, k.strict, k.near, code, skip);
        if (!unit) {
          types.erase(types.begin());
          continue;
        }
        unit->m_task = k.task;
        unit->m_task_target = k.target;
        list.push_back(unit);
        clear_orders(unit->m_unit_id);
      }
    }
  }
}

// ------------------------------------------------------------------ the stage

StageResult PluginAIPlayer::run_ctf() {
  if (!m_ctf_on) return STAGE_DONE;
  // Moves can lose units, start fights or change missions, which makes local pointers and lists
  // stale. After such events the stage returns STAGE_AGAIN, and the next call starts over from
  // current state. This counter shows changes made during a move, so it starts at zero and is
  // cleared before each early return.
  m_missions_changed = 0;
  const int32_t me = command_player();

  std::vector<int32_t> keys;
  for (const auto& [key, spawn] : m_ctf_spawns) keys.push_back(key);
  // Keys are copied and looked up again, so a spawn removed while an earlier one was handled is
  // skipped and no map iterator is held across orders.
  for (int32_t key : keys) {
    auto found = m_ctf_spawns.find(key);
    if (found == m_ctf_spawns.end()) continue;
    CtfSpawnMission& m = *found->second;

    // 1. Scouts.
    for (AIUnit* CtfSpawnMission::*slot : {&CtfSpawnMission::m_first_unit, &CtfSpawnMission::m_second_unit}) {
      if (!(m.*slot)) continue;
      const int32_t sid = (m.*slot)->m_unit_id;
      const int r = order_move_to(sid, (m.*slot)->m_goal, true);
      AIUnit* scout = own_unit(sid);
      if (r == RESULT_UNIT_GONE || !scout) continue;
      if (r == RESULT_NOT_POSSIBLE) {
        release_unit(*scout);
        m.*slot = nullptr;
      } else if (r == RESULT_ENEMY_SIGHTED) {
        react_until_done(sid);
        return STAGE_AGAIN;
      } else if (r == 0 || r == RESULT_LOW_FUEL) {
        int again = insert_go_home(*scout, true);
        // The way home can be interrupted by sightings several times. It is resumed while the
        // scout lives, up to kMaxRestarts, so an unchanging answer cannot hang the stage.
        for (int i = 0; i < kMaxRestarts && again == RESULT_ENEMY_SIGHTED && own_unit(sid); ++i) again = run_unit(sid);
      }
    }

    // 2 and 5. Attackers walk to the squares next to the spawn.
    auto move_attackers = [&](bool clear_blocked_goal) {
      std::vector<int32_t> ids;
      for (const AIUnit* u : m.m_attackers)
        if (u) ids.push_back(u->m_unit_id);
      for (int32_t uid : ids) {
        AIUnit* u = own_unit(uid);
        // An earlier move in this loop may have taken the unit out of the mission, so being alive
        // is not enough; it must still be in the attacker list.
        if (!u || std::find(m.m_attackers.begin(), m.m_attackers.end(), u) == m.m_attackers.end()) continue;
        if (u->m_goal.is_none())
          for (int dir = 0; dir < 8 && u->m_goal.is_none(); ++dir) {
            MapLoc loc = m.m_target_square;
            std::vector<MapLoc> path;
            int32_t cost = 0;
            if (valid_loc(loc, XDir(dir), YDir(dir)) && path_cost(*u, u->m_loc, loc, path, cost, false))
              u->m_goal = loc;
          }
        if (u->m_goal.is_none() || u->m_loc == u->m_goal) continue;
        const int r = has_orders(*u) ? run_unit(uid) : order_move_to(uid, u->m_goal, true);
        u = own_unit(uid);
        if (r == RESULT_UNIT_GONE || !u) return STAGE_AGAIN;
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(uid);
          return STAGE_AGAIN;
        }
        if (r == RESULT_NOT_POSSIBLE || r == RESULT_LOW_FUEL) {
          remove_from_mission(*u, m);
          return STAGE_AGAIN;
        }
        // Before the landing a blocked attacker loses its goal, so the next walk picks a reachable
        // neighbour from where it then stands. The walk after the landing keeps the goal.
        if (r == RESULT_BLOCKED && clear_blocked_goal) u->m_goal = MapLoc();
        if (m_missions_changed) {
          m_missions_changed = 0;
          return STAGE_AGAIN;
        }
      }
      return STAGE_DONE;
    };
    if (!m.m_attackers.empty() && move_attackers(true) == STAGE_AGAIN) return STAGE_AGAIN;

    // 3. Transports gather at the staging area and take the attackers aboard.
    if (advance_staging_transports(m) == STAGE_AGAIN || advance_to_staging(m) == STAGE_AGAIN ||
        board_transports(m) == STAGE_AGAIN)
      return STAGE_AGAIN;

    // 4. Sailing and landing; a transport that cannot sail ends the attempt.
    for (int restart = 0; restart < kMaxRestarts; ++restart) {
      // Sending a transport back changes m_att_tr, so the inner loop breaks after one departure
      // and the ids are collected anew. The outer loop ends at the first pass in which no
      // transport leaves.
      bool left = false;
      std::vector<int32_t> ids;
      for (const AIUnit* t : m.m_att_tr)
        if (t) ids.push_back(t->m_unit_id);
      for (int32_t tid : ids) {
        AIUnit* t = own_unit(tid);
        if (!t || std::find(m.m_att_tr.begin(), m.m_att_tr.end(), t) == m.m_att_tr.end()) continue;
        const bool sea_only = t->m_type_rec && t->m_type_rec->is_sea_only();
        // Sea-only transports stop on the sea square beside the landing zone; other types go to
        // the landing zone itself. The way back below makes the same distinction.
        const MapLoc dest = sea_only ? m.m_landing_tr_square : m.m_landing_zone;
        if (dest.is_none()) continue;
        if (group_shares_target(*t) && !transport_must_wait(m, *t) && t->m_loc != dest && t->m_moves > 0) {
          const int r = has_orders(*t) ? run_unit(tid) : order_move_to(tid, dest, true);
          t = own_unit(tid);
          if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL || !t) return STAGE_AGAIN;
          if (r == RESULT_NOT_POSSIBLE) {
            release_mission_units(m);
            return STAGE_AGAIN;
          }
          if (r == RESULT_ENEMY_SIGHTED) {
            react_until_done(tid);
            return STAGE_AGAIN;
          }
          if (m_missions_changed) {
            m_missions_changed = 0;
            return STAGE_AGAIN;
          }
        }
        if (t->m_loc == dest) {
          const bool drop_first = t->m_type_rec && t->m_type_rec->drop_unhosted_only;
          // The cargo list is copied because unloading may change it during the walk. Only units
          // with the transport's own target are put ashore; those on attack tasks join the
          // attackers, so the second move_attackers call can move them in this same stage call.
          for (int32_t cid : std::vector<int32_t>(t->m_cargo)) {
            AIUnit* cargo = own_unit(cid);
            if (!cargo || cargo->m_task_target != t->m_task_target || !m.drop_unit(cargo)) continue;
            (cargo->is_attack_task() ? m.m_attackers : m.m_land_supp).push_back(cargo);
            if (drop_first)
              order_drop_and_move(cid, m.m_target_square, false);
            else
              order_move_to(cid, m.m_target_square, false);
          }
        }
        t = own_unit(tid);
        if (!t) return STAGE_AGAIN;
        // A transport stays at the landing while its group shares the target and attackers are
        // ashore or waiting for a ship. Otherwise it changes lists and sails back to staging.
        if (group_shares_target(*t) && (!m.m_attackers.empty() || !m.m_attackers_for_tr.empty())) continue;
        auto pos = std::find(m.m_att_tr.begin(), m.m_att_tr.end(), t);
        if (pos == m.m_att_tr.end()) continue;
        m.m_att_tr.erase(pos);
        m.m_stg_tr.push_back(t);
        left = true;
        const MapLoc back = sea_only ? m.m_staging_tr_square : m.m_staging_area;
        if (t->m_moves <= 0) {
          order_move_to(tid, back, false);
        } else {
          const int r = order_move_to(tid, back, true);
          t = own_unit(tid);
          if (r == RESULT_NOT_POSSIBLE && t) remove_from_mission(*t, m);
          if (r == RESULT_ENEMY_SIGHTED) {
            react_until_done(tid);
            return STAGE_AGAIN;
          }
          if (m_missions_changed) {
            m_missions_changed = 0;
            return STAGE_AGAIN;
          }
        }
        break;
      }
      if (!left) break;
    }

    if (!m.m_attackers.empty() && move_attackers(false) == STAGE_AGAIN) return STAGE_AGAIN;
  }

  // The flag units and the plan that takes them home.
  MapLoc* sq = m_ctf_plan.squares;
  for (int restart = 0; restart < kMaxRestarts; ++restart) {
    bool again_walk = false;
    std::vector<int32_t> ids;
    for (const auto& [id, unit] : m_flag_units) ids.push_back(id);
    for (int32_t id : ids) {
      AIUnit* flag = m_flag_units.count(id) ? own_unit(id) : nullptr;
      if (!flag) continue;
      AIUnit* carrier = own_unit(m_ctf_plan.unit_id);

      // 6. Arrivals on the home side.
      if (!sq[CTF_DROPOFF_TR].is_none() && flag->m_loc == sq[CTF_DROPOFF_TR]) flag->m_goal = sq[CTF_DROPOFF];
      if (!sq[CTF_DROPOFF].is_none() && flag->m_loc == sq[CTF_DROPOFF]) {
        const LandMass* here = m_regions.land_mass_at(flag->m_loc);
        // On the home land mass the flag walks on to the home square. Elsewhere the goal is
        // emptied, which makes plan_flag_return plan the next leg from here.
        flag->m_goal = here && here->contains(m_home_square) ? m_home_square : MapLoc();
        // A flag still aboard must be handed to the carrier's own host before the carrier is
        // released below, or it would stay loaded on a unit that is free for other work.
        if (carrier && flag->m_host_id == carrier->m_unit_id) {
          if (carrier->m_host_id != NO_UNIT_ID) {
            TransferCommand load(CMD_TRANSFER, me, id, carrier->m_unit_id, carrier->m_host_id);
            send_ai_command(load);
          } else {
            report(436);
          }
        }
        if ((carrier = own_unit(m_ctf_plan.unit_id))) release_unit(*carrier);
        // sq points into the plan, so the squares read as empty from here on. With carrier null as
        // well, boarding and sailing are skipped for this flag unit.
        reset_ctf_plan();
        carrier = nullptr;
        if (!(flag = own_unit(id))) continue;
      }

      // 7. Boarding.
      if (carrier) {
        // On a coast the flag unit walks onto the carrier's sea square, so it only gets a new goal
        // here. In a city or port both stand on one square, and a transfer from the flag's present
        // host to the carrier does the loading.
        if (sq[CTF_PICKUP] != sq[CTF_PICKUP_TR]) {
          if (carrier->m_loc == sq[CTF_PICKUP_TR] && flag->m_loc == sq[CTF_PICKUP]) flag->m_goal = sq[CTF_PICKUP_TR];
        } else if (carrier->m_loc == sq[CTF_PICKUP] && flag->m_loc == sq[CTF_PICKUP] &&
                   flag->m_host_id != carrier->m_unit_id) {
          TransferCommand load(CMD_TRANSFER, me, id, flag->m_host_id, carrier->m_unit_id);
          send_ai_command(load);
          flag = own_unit(id);
          carrier = own_unit(m_ctf_plan.unit_id);
          if (!flag) continue;
        }
      }

      // 8. The flag unit's own move.
      const bool aboard = carrier && flag->m_host_id == carrier->m_unit_id;
      // An aboard flag unit travels with the carrier and must not move by itself, except at the
      // drop-off stop, where it has to leave.
      if (!flag->m_goal.is_none() && flag->m_loc != flag->m_goal &&
          (!aboard || flag->m_loc == sq[CTF_DROPOFF_TR])) {
        const int r = has_orders(*flag) ? run_unit(id) : order_move_to(id, flag->m_goal, true);
        if (r == RESULT_UNIT_GONE || !own_unit(id)) {
          again_walk = true;
          break;
        }
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(id);
          return STAGE_AGAIN;
        }
        if (!(flag = own_unit(id))) continue;
        carrier = own_unit(m_ctf_plan.unit_id);
      }

      // 9. The carrier sails to the pickup, then to the drop-off.
      if (carrier) {
        const int32_t cid = carrier->m_unit_id;
        // Being aboard decides the destination: the pickup stop before loading, the drop-off stop
        // after it.
        const MapLoc goal = flag->m_host_id == cid ? sq[CTF_DROPOFF_TR] : sq[CTF_PICKUP_TR];
        for (int step = 0; step < kMaxUnitMoves && !goal.is_none(); ++step) {
          AIUnit* c = own_unit(cid);
          if (!c || c->m_moves <= 0 || c->m_loc == goal) break;
          const MapLoc from = c->m_loc;
          const int32_t moves = c->m_moves;
          const int r = order_move_to(cid, goal, true);
          if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
          if (r == RESULT_ENEMY_SIGHTED) {
            react_until_done(cid);
            return STAGE_AGAIN;
          }
          // A refused move would be refused again.
          if (r == RESULT_ALREADY_ACTED || r == RESULT_NO_MOVES || r == RESULT_BLOCKED || r == RESULT_NOT_POSSIBLE)
            break;
          c = own_unit(cid);
          if (!c) return STAGE_AGAIN;
          if (r == RESULT_LOW_FUEL) {
            int home = insert_go_home(*c, true);
            for (int i = 0; i < kMaxRestarts && home == RESULT_ENEMY_SIGHTED && own_unit(cid); ++i)
              home = run_unit(cid);
            break;
          }
          // An order that changed neither position nor moves left would do the same again, so the
          // loop stops before using up its remaining steps.
          if (c->m_loc == from && c->m_moves == moves) break;
        }
        carrier = own_unit(cid);
        if (!(flag = own_unit(id))) continue;
      }

      // 10. Escorts.
      if (!carrier) {
        // Sea escorts guard the carrier, not the flag, so without a carrier they are released. The
        // units are released first because clearing the list drops the pointers to them.
        release_units(m_ctf_plan.lists[CTF_SEA_ESCORTS]);
        m_ctf_plan.lists[CTF_SEA_ESCORTS].clear();
      }
      for (int which : {CTF_LAND_ESCORTS, CTF_SEA_ESCORTS, CTF_AIR_ESCORTS}) {
        AIUnitList& list = m_ctf_plan.lists[which];
        for (int pass = 0; pass < kMaxRestarts; ++pass) {
          bool restart_list = false;
          // Flag and carrier are looked up again on each pass, since an escort's move in the pass
          // before may have cost either of them.
          flag = own_unit(id);
          carrier = own_unit(m_ctf_plan.unit_id);
          if (!flag) break;
          const GameUnit* escorted = which == CTF_SEA_ESCORTS ? static_cast<GameUnit*>(carrier) : flag;
          const LandMass* region = nullptr;
          if (which == CTF_LAND_ESCORTS) region = m_regions.land_mass_at(flag->m_loc);
          if (which == CTF_SEA_ESCORTS && carrier) region = m_regions.sea_at(carrier->m_loc);
          std::vector<int32_t> escort_ids;
          for (const AIUnit* e : list)
            if (e) escort_ids.push_back(e->m_unit_id);
          for (int32_t eid : escort_ids) {
            AIUnit* e = own_unit(eid);
            if (!e || std::find(list.begin(), list.end(), e) == list.end()) continue;
            // Land escorts must share the flag's land mass and sea escorts the carrier's sea;
            // those cut off are released. Once the flag is at sea no land mass is found, so its
            // land escorts all go. Air escorts have no such limit.
            if (!escorted || (which != CTF_AIR_ESCORTS && !(region && region->contains(e->m_loc)))) {
              list.erase(std::find(list.begin(), list.end(), e));
              release_unit(*e);
              continue;
            }
            const int r = order_escort(eid, escorted->m_unit_id, true);
            if (r == RESULT_UNIT_GONE) {
              restart_list = true;
              break;
            }
            if (r == RESULT_ENEMY_SIGHTED) {
              react_until_done(eid);
              return STAGE_AGAIN;
            }
            if (r == RESULT_LOW_FUEL) {
              int home = order_go_home(eid, true);
              for (int i = 0; i < kMaxRestarts && home == RESULT_ENEMY_SIGHTED && own_unit(eid); ++i)
                home = run_unit(eid);
              restart_list = true;
              break;
            }
            if (m_missions_changed) {
              m_missions_changed = 0;
              return STAGE_AGAIN;
            }
          }
          if (!restart_list) break;
        }
      }
    }
    // Only the loss of a flag unit during its own move asks for another walk, with fresh ids;
    // otherwise one walk is enough.
    if (!again_walk) break;
  }
  return STAGE_DONE;
}
