// The engineer stage: resource facilities, ports, bases, roads between the
// player's cities, ports and bases, and mines to clear or lay.
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "ai/unit_stage_helpers.h"
#include "settings/unit_type.h"

using namespace unit_stages;

bool PluginAIPlayer::is_res_fac_square(MapLoc square) const {
  for (const auto& [id, fac] : m_res_facs)
    if (fac && fac->m_loc == square) return true;
  return false;
}

// An idle engineer's goal is the none square, so none is answered with false at once; otherwise it
// would match each engineer without work. The scan includes the engineer being planned for, so its
// own old goal counts as taken until it is overwritten.
bool PluginAIPlayer::is_engineer_goal(MapLoc square) const {
  if (square.is_none()) return false;
  for (const auto& [id, engineer] : m_engineers)
    if (engineer && engineer->m_goal == square) return true;
  return false;
}

// The pointer leads into m_road_plans itself, not to a copy, and is null when the pair has no plan
// in either direction.
RoadPlan* PluginAIPlayer::find_road_plan(MapLoc a, MapLoc b) {
  // A road serves both ways: a plan made from b to a is the same road.
  for (RoadPlan& plan : m_road_plans)
    if ((plan.from == a && plan.to == b) || (plan.from == b && plan.to == a)) return &plan;
  return nullptr;
}

// Yields one square per call, so a road grows square by square, and several engineers can work on
// it because squares that are another's goal are passed over. With four planned squares, the first
// two paved and the third a goal, the fourth is returned. The none square means fewer than two
// places or nothing left to pave.
MapLoc PluginAIPlayer::choose_road_square(AIUnit& engineer, const std::vector<GameUnit*>& units) {
  if (units.size() < 2) return MapLoc();
  for (const GameUnit* a : units)
    for (const GameUnit* b : units) {
      if (a == b || !a || !b) continue;
      // The end point comes before the stretch between: the square of a place is paved first. If
      // another engineer is already heading there, the search goes on along the path.
      if (!has_road(a->m_loc) && !is_engineer_goal(a->m_loc)) return a->m_loc;
      RoadPlan* plan = find_road_plan(a->m_loc, b->m_loc);
      if (!plan) {
        std::vector<MapLoc> path;
        int32_t cost = 0;
        // A pair without a path is not remembered, so it is tried again on the next call and can
        // succeed once the map allows it.
        if (!path_cost(engineer, a->m_loc, b->m_loc, path, cost, false)) continue;
        // The path is kept so that later calls go on with the same squares. Searching afresh each
        // time could give another route and leave two half-built roads.
        m_road_plans.push_back(RoadPlan{a->m_loc, b->m_loc, std::deque<MapLoc>(path.begin(), path.end())});
        plan = &m_road_plans.back();
      }
      for (MapLoc loc : plan->squares)
        if (!has_road(loc) && !is_engineer_goal(loc)) return loc;
    }
  return MapLoc();
}

// Picks the nearest open square of the region that passes the tests below, or the none square. On
// equal distance the square met first stays.
MapLoc PluginAIPlayer::choose_mine_square(AIUnit& engineer, const LandMass& region) {
  std::vector<MapLoc> city_squares;
  for (const AIUnit* city : m_cities)
    if (city) city_squares.push_back(city->m_loc);
  // Keeps a gap of one square around each blocked square. The copy n is made anew for each
  // direction because valid_loc steps it to the neighbour.
  auto next_to_blocked = [this](MapLoc loc) {
    for (int d = 0; d < 8; ++d) {
      MapLoc n = loc;
      if (valid_loc(n, XDir(d), YDir(d)) && m_blocked_squares.count(n.key())) return true;
    }
    return false;
  };
  MapLoc best;
  int32_t best_d = INT_MAX;
  for (int32_t key : region.m_open_squares) {
    const MapLoc loc = MapLoc::from_key(key);
    if (std::find(region.m_city_squares.begin(), region.m_city_squares.end(), loc) != region.m_city_squares.end())
      continue;
    const int32_t d = distance(engineer.m_loc, loc);
    // The distance is compared before the costlier tests: with a best of 4, squares at 4 or more
    // are dropped here, and just those at 3 or less go on to the path search.
    if (!best.is_none() && d >= best_d) continue;
    if (has_mine(loc) || m_blocked_squares.count(key) || next_to_blocked(loc)) continue;
    // The test is given the squares already blocked as well as the cities, so a new mine is judged
    // together with the earlier ones and not alone.
    if (m_regions.would_cut_passage(loc, city_squares, m_blocked_squares)) continue;
    std::vector<MapLoc> path;
    int32_t cost = 0;
    if (!path_cost(engineer, engineer.m_loc, loc, path, cost, false)) continue;
    best = loc;
    best_d = d;
  }
  return best;
}

// Each idle engineer gets the first job that fits, in a fixed order, and engineers with orders
// just carry on. STAGE_AGAIN asks the caller to run the stage anew because units or plans changed
// under the loop; STAGE_DONE means that the whole list was gone through.
StageResult PluginAIPlayer::stage_engineers() {
  m_missions_changed = 0;
  const RandomBelow random = [this](uint32_t n) { return random_below(n); };
  // The first known mine in key order that the filter takes; squares whose mine
  // is gone are dropped on the way.
  auto first_mined = [this](auto&& take) {
    for (auto it = m_mined_squares.begin(); it != m_mined_squares.end();) {
      const MapLoc loc = MapLoc::from_key(*it);
      if (!has_mine(loc)) {
        it = m_mined_squares.erase(it);
        continue;
      }
      if (take(loc)) return loc;
      ++it;
    }
    return MapLoc();
  };

  for (int32_t id : ids_of(m_engineers)) {
    // Units are looked up by id here and again after orders, because an order can cost the unit
    // and leave an older pointer dangling.
    AIUnit* e = own_unit(id);
    if (!e) continue;
    const UnitType* type = e->m_type_rec;
    const bool idle = e->m_orders.empty() && e->m_moves > 0 && type;
    bool go_home_only = false;
    // A unit bound to land or to sea is planned within the one land mass or sea it stands on. That
    // is why this branch compares plain distances for resources, where the ground branch below
    // asks for a path.
    if (idle && (type->is_land_only() || type->is_sea_only())) {
      const bool land_only = type->is_land_only();
      LandMass* region = land_only ? m_regions.land_mass_at(e->m_loc) : m_regions.sea_at(e->m_loc);
      bool given = false;
      // Resource facility.
      MapLoc square;
      if (region) {
        std::vector<MapLoc> resources;
        m_regions.resource_squares_on(*region, resources);
        int32_t best_d = INT_MAX;
        for (MapLoc loc : resources) {
          if (is_res_fac_square(loc) || is_engineer_goal(loc)) continue;
          const int32_t d = distance(e->m_loc, loc);
          if (square.is_none() || d < best_d) {
            square = loc;
            best_d = d;
          }
        }
      }
      // This is stored even when no resource was found: it wipes the old goal, which
      // is_engineer_goal would otherwise report as taken in the searches below.
      e->m_goal = square;
      if (!square.is_none()) {
        order_build_at(id, TL_RES_FAC, square);
        given = true;
      }
      auto usable = [this](MapLoc loc) { return !loc.is_none() && !is_engineer_goal(loc); };
      // Port, where no city of the land mass reaches the water.
      if (!given && land_only && region && region->is_complete()) {
        // A land mass without cities also ends with false here, so it qualifies for a port.
        bool coastal_city = false;
        for (MapLoc c : region->m_city_squares) coastal_city = coastal_city || m_regions.is_next_to_water(c);
        if (!coastal_city) {
          std::vector<BasicId> ports;
          get_type_list(m_script, TL_PORTS, ports);
          const MapLoc site = m_regions.choose_port_site(*region, ports, m_mined_squares, random);
          if (usable(site)) {
            if ((e = own_unit(id))) e->m_goal = site;
            order_build_at(id, TL_PORTS, site);
            given = true;
          }
        }
      }
      // Base.
      if (!given && land_only && region && region->is_complete()) {
        std::vector<BasicId> bases;
        get_type_list(m_script, TL_BASE, bases);
        std::vector<GameUnit*> base_units;
        for (const auto& [bid, base] : m_bases) base_units.push_back(base);
        std::vector<MapLoc> base_squares;
        m_regions.base_squares_on(*region, base_units, base_squares);
        const MapLoc site = m_regions.choose_base_site(*region, bases, base_squares, m_script.m_min_base_range,
                                                       m_script.m_max_base_range, random);
        if (usable(site)) {
          if ((e = own_unit(id))) e->m_goal = site;
          order_build_at(id, TL_BASE, site);
          given = true;
        }
      }
      // Road between the cities, ports and bases of the land mass.
      if (!given && land_only && region && (e = own_unit(id))) {
        std::vector<GameUnit*> places;
        m_regions.own_cities_on(*region, places);
        std::vector<GameUnit*> ports, bases;
        for (const auto& [pid, port] : m_ports) ports.push_back(port);
        for (const auto& [bid, base] : m_bases) bases.push_back(base);
        m_regions.units_on(*region, ports, places);
        m_regions.units_on(*region, bases, places);
        if (places.size() > 1) {
          const MapLoc site = choose_road_square(*e, places);
          if (usable(site)) {
            e->m_goal = site;
            order_build_road_at(id, site);
            given = true;
          }
        }
      }
      // Clearing a known mine.
      if (!given && region) {
        const MapLoc site = first_mined([&](MapLoc loc) { return region->contains(loc) && !is_engineer_goal(loc); });
        if (!site.is_none()) {
          if ((e = own_unit(id))) e->m_goal = site;
          order_mine_at(id, site);
          // The books change when the order is given, not when the work is done. Engineers later
          // in this pass can then lay mines beside this square again.
          m_blocked_squares.erase(site.key());
          given = true;
        }
      }
      // Laying a mine.
      if (!given && region && (e = own_unit(id))) {
        const MapLoc site = choose_mine_square(*e, *region);
        if (usable(site)) {
          e->m_goal = site;
          order_mine_at(id, site);
          // Entered at once, before has_mine can report the new mine, so the next engineer's
          // choose_mine_square keeps its distance from it.
          m_blocked_squares.insert(site.key());
          given = true;
        }
      }
      if (!given) {
        e = own_unit(id);
        if (e && e->m_host_id == -1 && region && m_regions.own_city_count(*region) > 0) order_go_home(id, false);
        // Set even when no order home was given, for example for an engineer already in a host. It
        // skips run_unit below for this pass.
        go_home_only = true;
      }
    } else if (idle && type->class_info == UC_GROUND) {
      bool given = false;
      // Resource facility anywhere a path leads.
      MapLoc square;
      int32_t best_d = INT_MAX;
      for (const auto& [key, value] : m_resources) {
        const MapLoc loc = MapLoc::from_key(key);
        if (is_res_fac_square(loc) || is_engineer_goal(loc)) continue;
        const int32_t d = distance(e->m_loc, loc);
        if (!square.is_none() && d >= best_d) continue;
        std::vector<MapLoc> path;
        int32_t cost = 0;
        if (!path_cost(*e, e->m_loc, loc, path, cost, false)) continue;
        square = loc;
        best_d = d;
      }
      if (!square.is_none()) {
        e->m_goal = square;
        order_build_at(id, TL_RES_FAC, square);
        given = true;
      }
      // Clearing the nearest known mine.
      if (!given && (e = own_unit(id))) {
        MapLoc site;
        int32_t site_d = INT_MAX;
        // The filter refuses each mine on purpose: first_mined then walks the whole set, dropping
        // stale entries, while site collects the nearest mine. Its return value is of no use here.
        first_mined([&](MapLoc loc) {
          const int32_t d = distance(e->m_loc, loc);
          if (!is_engineer_goal(loc) && (site.is_none() || d < site_d)) {
            site = loc;
            site_d = d;
          }
          return false;
        });
        std::vector<MapLoc> path;
        int32_t cost = 0;
        // The path is checked for the nearest mine alone. If that one can't be reached, the
        // engineer turns to laying a mine instead of trying the next nearest.
        if (!site.is_none() && path_cost(*e, e->m_loc, site, path, cost, false)) {
          e->m_goal = site;
          order_mine_at(id, site);
          given = true;
        }
      }
      // Laying a mine on the land mass, else the sea, of its square.
      if (!given && (e = own_unit(id))) {
        const LandMass* region = m_regions.land_mass_at(e->m_loc);
        if (!region) region = m_regions.sea_at(e->m_loc);
        if (region) {
          const MapLoc site = choose_mine_square(*e, *region);
          if (!site.is_none() && !is_engineer_goal(site)) {
            e->m_goal = site;
            order_mine_at(id, site);
            given = true;
          }
        }
      }
      if (!given) {
        e = own_unit(id);
        if (e && e->m_host_id == -1) order_go_home(id, false);
        go_home_only = true;
      }
    }
    if (go_home_only || !own_unit(id)) continue;

    int r = run_unit(id);
    if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
    if (r == RESULT_NOT_POSSIBLE) {
      clear_orders(id);
      // Giving up the goal as well as the orders frees the square for other engineers and leaves
      // this one idle, to be given new work.
      if ((e = own_unit(id))) e->m_goal = MapLoc();
    } else if (r == RESULT_ENEMY_SIGHTED) {
      react_fully(*this, id);
      return STAGE_AGAIN;
    } else if (r == RESULT_LOW_FUEL) {
      // The result of the way home replaces r, so a sighting there is handled by the loop below,
      // which keeps the unit moving instead of reacting. The step limit ends it if sightings go
      // on.
      if ((e = own_unit(id))) r = insert_go_home(*e, true);
      for (int i = 0; r == RESULT_ENEMY_SIGHTED && i < kMaxUnitMoves && own_unit(id); ++i) r = run_unit(id);
      if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
    }
    if (m_missions_changed) {
      // The flag is taken back before the restart, so one change causes one repeat.
      m_missions_changed = 0;
      return STAGE_AGAIN;
    }
  }
  return STAGE_DONE;
}
