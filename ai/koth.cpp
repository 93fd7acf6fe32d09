// King of the hill (explorers, holders and the missions that take squares from
// over the sea) and the Regicide units kept in the player's cities.
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "ai/unit_stage_helpers.h"
#include "settings/unit_type.h"

using namespace unit_stages;

namespace {

bool lists_square(const KothMission& m, MapLoc s) {
  return std::find(m.m_koth_squares.begin(), m.m_koth_squares.end(), s) != m.m_koth_squares.end();
}

}  // namespace

MapLoc PluginAIPlayer::nearest_unknown_koth_square(MapLoc from) const {
  std::vector<MapLoc> unknown;
  for (const auto& entry : m_koth_squares) {
    const MapLoc loc = MapLoc::from_key(entry.first);
    if (!is_known_square(loc)) unknown.push_back(loc);
  }
  return nearest_square(*this, from, unknown);
}

// The result is the number of missions in the list, not how many the unit was removed from.
int32_t PluginAIPlayer::remove_from_koth_missions(AIUnit& unit) {
  for (auto& mission : m_koth_missions)
    if (mission) remove_from_mission(unit, *mission);
  return static_cast<int32_t>(m_koth_missions.size());
}

void PluginAIPlayer::koth_planner_drop(AIUnit& unit) { remove_from_koth_missions(unit); }

bool PluginAIPlayer::is_free_regicide_goal(MapLoc square) const {
  for (const auto& [id, unit] : m_regicide_units)
    if (unit && unit->m_goal == square) return false;
  return true;
}

// ------------------------------------------------------------------ the planner

void PluginAIPlayer::plan_koth() {
  // The planner sorts the squares into known and unknown, keeps up to two explorers on the unknown
  // ones, and then looks for holders for the known ones. Squares a unit can walk to get a holder
  // directly, those on land without an own city go to a mission, and water squares get a sea
  // holder. It assigns units and goals; the moves are made by stage_koth.
  if (!m_koth_on) return;
  std::vector<MapLoc> known, unknown;
  // Once m_koth_explored is set, each square counts as known, whatever is_known_square says later.
  for (const auto& entry : m_koth_squares) {
    const MapLoc loc = MapLoc::from_key(entry.first);
    (m_koth_explored || is_known_square(loc) ? known : unknown).push_back(loc);
  }

  // The else branch runs when the last unknown square has gone and the flag is not yet set. It
  // releases the explorers and sets the flag, so later runs come in here with an empty unknown
  // list and do no more than tidy the slots.
  if (m_koth_explored || !unknown.empty()) {
    if (m_koth_a != -1 && !own_unit(m_koth_a)) m_koth_a = -1;
    if (m_koth_b != -1 && !own_unit(m_koth_b)) m_koth_b = -1;
    // Once every square is known there is nothing to explore, and no square
    // to recruit near: no new explorers then.
    auto recruit = [this, &unknown](int list, int32_t task, int32_t& slot) {
      if (slot != -1 || unknown.empty()) return;
      std::vector<BasicId> types;
      get_type_list(m_script, list, types);
      // The order of the type list is the preference: the first type with a free unit fills the
      // slot, and -1 stays if none has one.
      for (BasicId type : types) {
        int code = 0;
        AIUnit* unit = find_free_unit(type, true, -1, true, unknown.front(), code, {});
        if (!unit) continue;
        unit->m_goal = MapLoc();
        unit->m_task = task;
        slot = unit->m_unit_id;
        return;
      }
    };
    recruit(TL_KOTH_AIR_EXP, 42, m_koth_a);
    recruit(TL_KOTH_SEA_EXP, 43, m_koth_b);
    for (int32_t id : {m_koth_a, m_koth_b}) {
      AIUnit* explorer = own_unit(id);
      // An explorer keeps its goal while that square is still unknown, so it isn't turned around
      // on each planning run.
      if (!explorer || std::find(unknown.begin(), unknown.end(), explorer->m_goal) != unknown.end()) continue;
      explorer->m_goal = nearest_square(*this, explorer->m_loc, unknown);
      // A newly given goal leaves the list, so the second explorer picks another square, and gives
      // up its own if it was the same one.
      if (!explorer->m_goal.is_none()) unknown.erase(std::find(unknown.begin(), unknown.end(), explorer->m_goal));
    }
  } else {
    for (int32_t id : {m_koth_a, m_koth_b})
      if (AIUnit* explorer = own_unit(id)) release_unit(*explorer);
    m_koth_a = -1;
    m_koth_b = -1;
    m_koth_explored = 1;
  }

  std::vector<MapLoc> home, overseas, water;
  for (MapLoc s : known) {
    auto it = m_koth_squares.find(s.key());
    // A square that already has a holder needs no planning. Clearing the entry in stage_koth is
    // what brings it back here.
    if (it != m_koth_squares.end() && it->second) continue;
    const LandMass* land = m_regions.land_mass_at(s);
    if (!land)
      water.push_back(s);
    else
      (m_regions.own_city_count(*land) > 0 ? home : overseas).push_back(s);
  }

  // A holder of the list for each square that one can reach.
  auto find_holder = [this](MapLoc s, int list, bool is_land, int32_t region_id) {
    std::vector<BasicId> types;
    get_type_list(m_script, list, types);
    for (BasicId type : types) {
      std::set<int32_t> skip;
      // Each unit without a path joins the skip set, so this ends with the idle units.
      for (;;) {
        int code = 0;
        AIUnit* unit = find_free_unit(type, is_land, region_id, true, s, code, skip);
        if (!unit) break;
        std::vector<MapLoc> path;
        int32_t cost = 0;
        if (!path_cost(*unit, unit->m_loc, s, path, cost, false)) {
          skip.insert(unit->m_unit_id);
          continue;
        }
        // Goal, task 39 and the map entry belong together: stage_koth finds a holder through the
        // map and moves it only while its task is 39.
        unit->m_goal = s;
        unit->m_task = 39;
        m_koth_squares[s.key()] = unit;
        return;
      }
    }
  };
  // The land mass can't be null here, since home takes in only squares for which it was just
  // found.
  for (MapLoc s : home) find_holder(s, TL_KOTH_UNIT, true, m_regions.land_mass_at(s)->id());

  for (MapLoc s : overseas) {
    // The planner runs repeatedly, so squares that a mission already lists must not be added
    // twice.
    bool listed = false;
    for (const auto& m : m_koth_missions) listed = listed || (m && lists_square(*m, s));
    if (listed) continue;
    const int32_t land_id = m_regions.land_mass_at(s)->id();
    KothMission* into = nullptr;
    // Squares on one land mass share a mission: of two squares on land mass 3, the first founds
    // the mission and the second is appended to it.
    for (const auto& m : m_koth_missions)
      if (m && m->m_koth_land_mass == land_id) {
        into = m.get();
        break;
      }
    if (into)
      into->m_koth_squares.push_back(s);
    else
      m_koth_missions.push_back(std::make_unique<KothMission>(s, land_id));
  }

  for (auto& owned : m_koth_missions) {
    KothMission& m = *owned;
    if (m.m_koth_squares.empty()) continue;
    const MapLoc first = m.m_koth_squares.front();
    // A home land mass of -1 marks a mission whose route isn't set. The route is worked out once;
    // each failure below leaves or restores -1, so the next planning run tries again.
    if (m.m_home_land_mass == -1) {
      const LandMass* target = m_regions.land_mass_by_id(m.m_koth_land_mass);
      if (!target) continue;
      const LandMass* best_coastal = nullptr;
      const LandMass* best_inland = nullptr;
      int32_t coastal_d = INT_MAX, inland_d = INT_MAX;
      for (const auto& land : m_regions.m_land_masses) {
        if (!land || land.get() == target || land->m_city_squares.empty()) continue;
        // A home needs an own city and a sea that it shares with the target; without either, no
        // transport could make the crossing.
        if (m_regions.own_city_count(*land) == 0 || !m_regions.sea_between(land.get(), target)) continue;
        for (MapLoc c : land->m_city_squares) {
          if (!is_own_city_square(c)) continue;
          const int32_t d = distance(c, first);
          if (m_regions.is_next_to_water(c)) {
            if (!best_coastal || d < coastal_d) best_coastal = land.get(), coastal_d = d;
          } else if (!best_inland || d < inland_d) {
            best_inland = land.get(), inland_d = d;
          }
        }
      }
      // A coastal city wins over an inland one whatever the distance: coastal at 9 beats inland at
      // 3. The inland choice counts only if no candidate has a coastal city.
      const LandMass* home_land = best_coastal ? best_coastal : best_inland;
      if (!home_land) continue;
      LandMass* sea = m_regions.sea_between(home_land, target);
      if (!sea) continue;
      m.m_home_land_mass = home_land->id();
      const AIUnit* staging_city = nullptr;
      int32_t city_d = INT_MAX;
      for (const AIUnit* city : m_cities) {
        // The city must be contained in both the home land mass and the sea, so that units can
        // gather and transports can dock on the same square.
        if (!city || !home_land->contains(city->m_loc) || !sea->contains(city->m_loc)) continue;
        const int32_t d = distance(city->m_loc, first);
        if (!staging_city || d < city_d) staging_city = city, city_d = d;
      }
      if (staging_city) {
        m.m_staging_area = staging_city->m_loc;
        // With a staging city the start is fixed and just the landing zone is sought. Without one,
        // both ends are chosen together.
        choose_landing_zone(*sea, *target, first, m.m_landing_zone, m.m_staging_area);
      } else {
        choose_landing_pair(*sea, *target, first, m.m_landing_zone, *home_land, m.m_staging_area);
      }
      std::vector<AIUnit*> ports;
      for (const auto& [pid, port] : m_ports) ports.push_back(port);
      m.m_staging_tr_square = MapLoc();
      // Transports wait on the staging area itself if it belongs to the sea or has a port.
      // Otherwise they get the first neighbouring sea square that no one has taken.
      if (!m.m_staging_area.is_none() &&
          (sea->contains(m.m_staging_area) || LandMassMap::port_at(m.m_staging_area, ports))) {
        m.m_staging_tr_square = m.m_staging_area;
      } else if (!m.m_staging_area.is_none()) {
        for (int d = 0; d < 8; ++d) {
          MapLoc n = m.m_staging_area;
          if (valid_loc(n, XDir(d), YDir(d)) && sea->contains(n) && !staging_tr_square_taken(n)) {
            m.m_staging_tr_square = n;
            break;
          }
        }
      }
      if (m.m_staging_tr_square.is_none()) {
        m.m_home_land_mass = -1;
        continue;
      }
      m.m_landing_tr_square = MapLoc();
      // Without a landing zone the loop doesn't start, the transport square stays none, and the
      // route is given up just below.
      for (int d = 0; d < 8 && !m.m_landing_zone.is_none(); ++d) {
        MapLoc n = m.m_landing_zone;
        if (valid_loc(n, XDir(d), YDir(d)) && sea->contains(n)) {
          m.m_landing_tr_square = n;
          break;
        }
      }
      if (m.m_landing_tr_square.is_none()) {
        m.m_home_land_mass = -1;
        continue;
      }
      m.m_target_square = first;
      m.m_approach = (first == m.m_landing_zone || LandMassMap::port_at(m.m_staging_tr_square, ports)) ? 2 : 1;
    }
    // This runs on each planning run, not just at the founding, so losses can be made good. The
    // size handed over is the number of squares still to take, which falls as stage_koth places
    // holders.
    ProductionBudget attackers, transports;
    recruit_transport_force(m, attackers, transports, m_script.m_koth_tr,
                            static_cast<int32_t>(m.m_koth_squares.size()), 41, TL_KOTH_TR, 40, TL_KOTH_ATT);
  }

  for (MapLoc s : water) {
    // With no sea found the region is passed as -1, the value the explorers' search also uses when
    // it isn't tied to a region.
    const LandMass* sea = m_regions.sea_at(s);
    find_holder(s, TL_KOTH_UNIT_SEA, false, sea ? sea->id() : -1);
  }
}

// ------------------------------------------------------------------ the stage

StageResult PluginAIPlayer::stage_koth() {
  // Explorers move first, then the missions, then the holders, so a unit landed by a mission can
  // still walk on to its square in the same run. An early STAGE_AGAIN starts over from the
  // explorers.
  m_missions_changed = 0;

  // Explorers.
  for (int32_t* slot : {&m_koth_a, &m_koth_b}) {
    const int32_t id = *slot;
    AIUnit* e = own_unit(id);
    if (!e || e->m_moves <= 0) continue;
    for (int step = 0; step < kMaxUnitMoves; ++step) {
      e = own_unit(id);
      if (!e || e->m_moves <= 0) break;
      // The goal is renewed on arrival, so one explorer can visit several squares in a turn while
      // its moves last.
      if (e->m_goal.is_none() || e->m_loc == e->m_goal) e->m_goal = nearest_unknown_koth_square(e->m_loc);
      if (e->m_goal.is_none()) break;
      // The state is compared after the order. If nothing changed, another try would do the same,
      // so the loop stops.
      const UnitState before = state_of(*e);
      int r = order_move_to(id, e->m_goal, true);
      if (r == RESULT_UNIT_GONE) break;
      if (r == RESULT_NOT_POSSIBLE) {
        // Releasing the unit and emptying the slot lets plan_koth recruit another explorer.
        if ((e = own_unit(id))) release_unit(*e);
        *slot = -1;
        break;
      }
      if (r == RESULT_ENEMY_SIGHTED) {
        react_fully(*this, id);
        return STAGE_AGAIN;
      }
      if (r == RESULT_LOW_FUEL) {
        if ((e = own_unit(id))) r = insert_go_home(*e, true);
        for (int i = 0; r == RESULT_ENEMY_SIGHTED && i < kMaxUnitMoves && own_unit(id); ++i) r = run_unit(id);
      }
      e = own_unit(id);
      if (!e || state_of(*e) == before) break;
    }
  }

  // Missions.
  for (std::size_t mi = 0; mi < m_koth_missions.size(); ++mi) {
    KothMission* m = m_koth_missions[mi].get();
    if (!m) continue;
    // The order matters: transports reach the staging point, then the attackers, then they board.
    // A step that isn't done restarts the stage before the crossing below is looked at.
    if (advance_staging_transports(*m) != STAGE_DONE) return STAGE_AGAIN;
    if (advance_to_staging(*m) != STAGE_DONE) return STAGE_AGAIN;
    if (board_transports(*m) != STAGE_DONE) return STAGE_AGAIN;
    if (m->m_koth_squares.empty()) continue;
    // Ids are copied because the loop moves transports between the mission's lists. Each is then
    // checked again, as an earlier step may have lost it or taken it out of m_att_tr.
    std::vector<int32_t> transports;
    for (const AIUnit* p : m->m_att_tr)
      if (p) transports.push_back(p->m_unit_id);
    for (int32_t pid : transports) {
      AIUnit* p = own_unit(pid);
      if (!p || std::find(m->m_att_tr.begin(), m->m_att_tr.end(), p) == m->m_att_tr.end()) continue;
      const bool sea_only = p->m_type_rec && p->m_type_rec->is_sea_only();
      // A sea-only transport stops on the water beside the landing zone; other transports go to
      // the zone itself. The way back makes the same distinction.
      const MapLoc landing = sea_only ? m->m_landing_tr_square : m->m_landing_zone;
      if (group_shares_target(*p) && !transport_must_wait(*m, *p) && p->m_moves > 0 && p->m_loc != landing) {
        const int r = p->m_orders.empty() ? order_move_to(pid, landing, true) : run_unit(pid);
        if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL) return STAGE_AGAIN;
        if (r == RESULT_NOT_POSSIBLE) {
          release_mission_units(*m);
          return STAGE_AGAIN;
        }
        if (r == RESULT_ENEMY_SIGHTED) {
          react_fully(*this, pid);
          return STAGE_AGAIN;
        }
        if (m_missions_changed) {
          m_missions_changed = 0;
          return STAGE_AGAIN;
        }
      }
      if (!(p = own_unit(pid))) return STAGE_AGAIN;
      if (p->m_loc == landing) {
        // The cargo list is copied because unloading changes it during the loop.
        const std::vector<int32_t> cargo = p->m_cargo;
        for (int32_t cid : cargo) {
          AIUnit* c = own_unit(cid);
          p = own_unit(pid);
          if (!c || !p || c->m_task_target != p->m_task_target || m->m_koth_squares.empty()) continue;
          if (!c->is_attack_task()) {
            erase_unit(m->m_land_supp_stg, c);
            erase_unit(m->m_land_supp_tr, c);
            append_unit(m->m_land_supp, c);
          } else {
            erase_unit(m->m_attackers_for_tr, c);
            erase_unit(m->m_attackers_for_stg, c);
            append_unit(m->m_attackers, c);
          }
          // Each passenger heads for the front square, which is removed once one has left for it.
          // With two squares, the first unit out takes the first, the second takes the other, and
          // the mission ends.
          const MapLoc square = m->m_koth_squares.front();
          const bool drop = p->m_type_rec && p->m_type_rec->drop_unhosted_only;
          const int r = drop ? order_drop_and_move(cid, square, true) : order_move_to(cid, square, true);
          if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL) return STAGE_AGAIN;
          c = own_unit(cid);
          // Leaving the transport is enough to count, even if the square isn't reached yet: the
          // unit becomes its holder, and the holder pass below walks it the rest of the way.
          if (c && c->m_host_id != pid) {
            remove_from_mission(*c, *m);
            c->m_goal = square;
            m->m_koth_squares.erase(m->m_koth_squares.begin());
            m_koth_squares[square.key()] = c;
            c->m_task = 39;
            if (m->m_koth_squares.empty()) {
              auto it = std::find_if(m_koth_missions.begin(), m_koth_missions.end(),
                                     [m](const std::unique_ptr<KothMission>& k) { return k.get() == m; });
              // Ownership moves out of the list first, so the mission outlives its entry until its
              // units are released. The loop can't go on after that, since the index and m no
              // longer fit, hence the return.
              std::unique_ptr<KothMission> done = std::move(*it);
              m_koth_missions.erase(it);
              release_mission_units(*done);
              return STAGE_AGAIN;
            }
          }
          if (r == RESULT_ENEMY_SIGHTED) {
            react_fully(*this, cid);
            return STAGE_AGAIN;
          }
        }
      }
      p = own_unit(pid);
      if (!p) return STAGE_AGAIN;
      const bool carrying_own = group_shares_target(*p);
      const bool attackers_left = !m->m_attackers.empty() || !m->m_attackers_for_tr.empty();
      // The transport stays while it carries its own group and attackers are left. Otherwise it
      // goes back to the staging list to fetch the next load.
      if (carrying_own && attackers_left) continue;
      erase_unit(m->m_att_tr, p);
      append_unit(m->m_stg_tr, p);
      const MapLoc back = sea_only ? m->m_staging_tr_square : m->m_staging_area;
      // Without moves the order is just stored for a later turn; the false asks for no move now.
      if (p->m_moves <= 0) {
        order_move_to(pid, back, false);
        continue;
      }
      const int r = order_move_to(pid, back, true);
      if (r == RESULT_NOT_POSSIBLE) {
        if ((p = own_unit(pid))) remove_from_mission(*p, *m);
      } else if (r == RESULT_ENEMY_SIGHTED) {
        react_fully(*this, pid);
        return STAGE_AGAIN;
      }
      if (m_missions_changed) {
        m_missions_changed = 0;
        return STAGE_AGAIN;
      }
    }
  }

  // Holders.
  std::vector<int32_t> keys;
  // Keys are copied and looked up again, since the calls in the loop can change the map.
  for (const auto& entry : m_koth_squares) keys.push_back(entry.first);
  for (int32_t key : keys) {
    auto it = m_koth_squares.find(key);
    if (it == m_koth_squares.end() || !it->second || it->second->m_task != 39) continue;
    const int32_t id = it->second->m_unit_id;
    AIUnit* h = own_unit(id);
    if (!h) continue;
    if (h->m_loc != h->m_goal) {
      order_move_to(id, h->m_goal, false);
      for (int step = 0; step < kMaxUnitMoves; ++step) {
        h = own_unit(id);
        if (!h || h->m_moves <= 0 || h->m_loc == h->m_goal) break;
        const UnitState before = state_of(*h);
        const int r = run_unit(id);
        if (r == RESULT_UNIT_GONE) break;
        if (r == RESULT_NOT_POSSIBLE || r == RESULT_LOW_FUEL) {
          // Emptying the entry makes the square unheld, so plan_koth looks for another holder. The
          // unit is released and can be used elsewhere.
          m_koth_squares[key] = nullptr;
          if ((h = own_unit(id))) release_unit(*h);
          break;
        }
        if (r == RESULT_ENEMY_SIGHTED) {
          react_fully(*this, id);
          return STAGE_AGAIN;
        }
        // These results mean no more progress this turn but no failure, so the holder keeps its
        // square and its orders.
        if (r == RESULT_ALREADY_ACTED || r == RESULT_NO_MOVES || r == RESULT_BLOCKED) break;
        h = own_unit(id);
        if (!h || state_of(*h) == before) break;
      }
    }
    h = own_unit(id);
    if (h && h->m_task == 39 && h->m_loc == h->m_goal && !h->m_dug_in && h->m_type_rec && h->m_type_rec->can_dig_in)
      order_dig_in(id, true);
  }
  return STAGE_DONE;
}

// ------------------------------------------------------------------ Regicide

void PluginAIPlayer::choose_regicide_goals() {
  for (const auto& [id, r] : m_regicide_units) {
    // Units with a goal keep it. As goals are stored during the loop, is_free_regicide_goal sees
    // those just given, and two units choosing in one run get different cities.
    if (!r || !r->m_goal.is_none()) continue;
    const LandMass* land = m_regions.land_mass_at(r->m_loc);
    if (!land) continue;
    MapLoc best;
    int32_t best_d = INT_MAX;
    for (MapLoc c : land->m_city_squares) {
      if (!is_own_city_square(c) || !is_free_regicide_goal(c)) continue;
      const int32_t d = distance(r->m_loc, c);
      if (!best.is_none() && d >= best_d) continue;
      std::vector<MapLoc> path;
      int32_t cost = 0;
      if (!path_cost(*r, r->m_loc, c, path, cost, false)) continue;
      best = c;
      best_d = d;
    }
    // This stays none if no free own city can be reached; the stage then sends the unit home
    // unless it has a host.
    r->m_goal = best;
  }
}

StageResult PluginAIPlayer::stage_regicide_units() {
  for (int32_t id : ids_of(m_regicide_units)) {
    AIUnit* r = own_unit(id);
    if (!r) continue;
    if (r->m_goal.is_none()) {
      if (r->m_host_id == -1) insert_go_home(*r, false);
    } else if (r->m_loc != r->m_goal) {
      order_move_to(id, r->m_goal, false);
    } else if (!r->m_orders.empty()) {
      // On its goal square the unit must stay, so leftover orders are cleared and the loop below
      // ends at once.
      clear_orders(id);
    }
    for (int step = 0; step < kMaxUnitMoves; ++step) {
      r = own_unit(id);
      if (!r || r->m_moves <= 0 || r->m_orders.empty()) break;
      const UnitState before = state_of(*r);
      int result = run_unit(id);
      if (result == RESULT_UNIT_GONE) return STAGE_AGAIN;
      if (result == RESULT_ENEMY_SIGHTED) {
        react_fully(*this, id);
        return STAGE_AGAIN;
      }
      // The loop goes round again only after low fuel, when the way home has been put in front.
      // With another result the unit is finished for this run.
      if (result != RESULT_LOW_FUEL) break;
      if ((r = own_unit(id))) result = insert_go_home(*r, true);
      for (int i = 0; result == RESULT_ENEMY_SIGHTED && i < kMaxUnitMoves && own_unit(id); ++i)
        result = run_unit(id);
      r = own_unit(id);
      if (!r || state_of(*r) == before) break;
    }
  }
  return STAGE_DONE;
}
