// The model's planning queries: geometry with the map's wrap, paths and bases
// over what the player knows, range warnings, production and construction times,
// and the clean-up of orders read from files.
#include <algorithm>
#include <climits>

#include "Source/game_play_interface.h"
#include "Source/path_lib.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// With an empty list even index 0 is out of range, so the result is null and callers must test for
// it.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_cur_order < 0 || u.m_cur_order >= static_cast<int32_t>(u.m_orders.size())) return nullptr;
  return u.m_orders[u.m_cur_order].get();
}

// The percent on production and construction times of the model's player; an
// observer without a seat has none.
int32_t own_handicap(const GamePlayInterface& m) {
  if (m.m_player_position < 0 || m.m_player_position >= static_cast<int32_t>(m.m_players.size()))
    return 100;
  // The seat number is used as an index, so m_players has to be in seat order.
  return m.m_players[m.m_player_position].m_prod_handicap;
}

}  // namespace

bool GamePlayInterface::valid_loc(MapLoc& loc, int dx, int dy) const {
  return step_loc(loc, dx, dy, m_width, m_height, m_wrap_x, m_wrap_y);
}

int32_t GamePlayInterface::distance(MapLoc a, MapLoc b) const {
  return a.distance(b, m_wrap_x, m_wrap_y, m_width, m_height);
}

// The portage of everything aboard, at any depth; the unit's own portage is not included.
int32_t GamePlayInterface::cargo_size(const GameUnit& unit) const {
  // Most units carry nothing; they are answered without the cycle guard's list.
  if (m_units.empty() || unit.m_cargo.empty()) return 0;
  std::vector<const GameUnit*> active;
  return cargo_size_guarded(unit, active);
}

// A cargo list that leads back to a record being counted is a cycle: it is not
// counted again. Ids the model does not know are skipped.
int32_t GamePlayInterface::cargo_size_guarded(const GameUnit& unit,
                                              std::vector<const GameUnit*>& active) const {
  if (std::find(active.begin(), active.end(), &unit) != active.end()) return 0;
  // The list holds only the carriers above the record being counted, so each call takes its own
  // entry off again at the end.
  active.push_back(&unit);
  int64_t total = 0;
  for (int32_t id : unit.m_cargo) {
    const GameUnit* c = find_unit(id);
    // An ancestor must be skipped here and not just by the test on entry, or its portage would
    // still be added below. A transport of portage 5 carrying a unit of portage 2 adds 7 to its
    // carrier.
    if (!c || std::find(active.begin(), active.end(), c) != active.end()) continue;
    total += cargo_size_guarded(*c, active);
    if (c->m_type_rec) total += c->m_type_rec->portage_value;
  }
  active.pop_back();
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

PathUnit GamePlayInterface::make_path_unit(const GameUnit& unit) const {
  PathUnit p;
  p.unit_id = unit.m_unit_id;
  p.level = unit.m_level;
  p.owner = unit.m_owner;
  p.type = unit.m_type_rec;
  // A carried unit is described by its outermost carrier, not by the one directly holding it.
  if (unit.m_host_id != NO_UNIT_ID) {
    const GameUnit* carrier = outermost(const_cast<GameUnit*>(&unit));
    if (carrier && carrier != &unit) {
      p.carrier_type = carrier->m_type_rec;
      p.carrier_landed = carrier->m_landed;
    }
  }
  p.cargo_size = cargo_size(unit);
  return p;
}

bool GamePlayInterface::path_cost(const GameUnit& unit, MapLoc from, MapLoc to,
                                  std::vector<MapLoc>& path, int32_t& cost, bool may_attack) {
  // Set before anything can fail, so a caller that ignores the result still reads an impossible
  // cost.
  cost = IMPOSSIBLE_COST;
  if (!unit.m_type_rec) return false;
  uint16_t flags = may_attack ? 0x1DB0 : 0x1C30;
  // Squares at most one step apart get extra flags. None of these bits is set in either base
  // value, so the addition acts as an OR: 0x1DB0 becomes 0x1FF8 and 0x1C30 becomes 0x1E78.
  if (distance(from, to) <= 1) flags = static_cast<uint16_t>(flags + 0x0248);
  return find_path(make_path_unit(unit), flags, from, to, path, cost, 0, m_path_callbacks);
}

MapLoc GamePlayInterface::find_nearest_base_for_unit(const GameUnit& unit, MapLoc centre,
                                                     bool needs_refuel, bool charge_carrier_speed) {
  const UnitType* t = unit.m_type_rec;
  if (!t) return kNoLoc;
  int32_t moves = unit.m_moves;
  int32_t turns = unit.m_fuel;
  // Ground units with a range hold fuel in movement points, so it joins the moves and no further
  // turns remain: 3 moves and 10 fuel give 13 moves and 0 turns. For other units fuel counts
  // turns.
  if (t->range != 0 && t->is_ground_level()) {
    moves = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(unit.m_moves) + unit.m_fuel, INT32_MIN, INT32_MAX));
    turns = 0;
  }
  return find_nearest_base(make_path_unit(unit), moves, turns, centre, needs_refuel,
                           charge_carrier_speed, m_path_callbacks);
}

bool GamePlayInterface::at_range_limit(const GameUnit& unit) {
  const UnitType* t = unit.m_type_rec;
  if (!t || t->range == 0 || unit.m_owner != m_player_position) return false;
  // The squares still within reach. A flying unit with 2 fuel, speed 10 and 4 moves has 2 * 10 + 4
  // = 24; a ground unit just adds the two.
  const int64_t left = t->is_ground_level()
                           ? static_cast<int64_t>(unit.m_fuel) + unit.m_moves
                           : static_cast<int64_t>(unit.m_fuel) * t->speed + unit.m_moves;
  const MapLoc base = find_nearest_base_for_unit(unit, unit.m_loc, false, false);
  const int64_t d = base.is_none() ? INT32_MAX : distance(base, unit.m_loc);
  // True only at the limit or one square before it: with 24 left, bases at 24 and 23 qualify. A
  // unit already too far away is not reported, and a missing base gives a distance out of reach.
  return left == d || left == d + 1;
}

// True means the move would leave the unit unable to reach a base. Units without a range, and
// units with no base to be found, are never reported.
bool GamePlayInterface::out_of_range_after_move(const GameUnit& unit, int32_t range_left,
                                                MapLoc target) {
  const UnitType* t = unit.m_type_rec;
  if (!t || t->range == 0) return false;
  const MapLoc base = find_nearest_base_for_unit(unit, unit.m_loc, false, false);
  if (base.is_none()) return false;
  const int64_t r = range_left;

  std::vector<MapLoc> to_target;
  int32_t c1 = IMPOSSIBLE_COST;
  if (path_cost(unit, unit.m_loc, target, to_target, c1, true)) {
    if (r < c1) return true;
    std::vector<MapLoc> back;
    int32_t c2 = IMPOSSIBLE_COST;
    path_cost(unit, target, base, back, c2, true);
    // The trip out and back to the present base is too long, so a base nearer to the target gets a
    // chance. With range 10, 6 out and 5 back make 11; another base at cost 4 makes 10, which
    // still fits.
    if (!back.empty() && (c2 == IMPOSSIBLE_COST || r < static_cast<int64_t>(c1) + c2)) {
      const MapLoc base2 = find_nearest_base_for_unit(unit, target, false, false);
      // The same base again would cost the same, so there is nothing better to try.
      if (base2 == base) return true;
      std::vector<MapLoc> other;
      int32_t c3 = IMPOSSIBLE_COST;
      path_cost(unit, target, base2, other, c3, true);
      return c3 == IMPOSSIBLE_COST || r < static_cast<int64_t>(c1) + c3;
    }
    return false;
  }

  // No route leads to the target, so the estimate is the way home from the present square plus one
  // step. If that route is missing too, the answer is true.
  std::vector<MapLoc> home;
  int32_t c = IMPOSSIBLE_COST;
  if (path_cost(unit, unit.m_loc, base, home, c, true)) {
    // The step onto the target is charged the class's default move cost.
    const int64_t step = t->is_air()       ? default_air_move_cost()
                         : t->is_orbital() ? default_orbital_move_cost()
                                           : default_ground_move_cost();
    return c == IMPOSSIBLE_COST || r < step + c;
  }
  return true;
}

int32_t GamePlayInterface::production_turns(const GameUnit& producer, BasicId type) const {
  const UnitType* t = producer.m_type_rec;
  if (!t || !t->is_producer) return -1;
  // When the unit is already producing this type, the turns left on its order are the answer, not
  // a fresh estimate.
  if (const auto* p = dynamic_cast<const ProductionOrder*>(current_order(producer)))
    if (p->m_kind == ORDER_PRODUCING && p->m_product == type) return p->m_turns_left;
  // Three cases feed the estimate: specialised in this type, specialised in another, or not
  // specialised at all.
  int kind = SPECIALTY_NONE;
  if (producer.m_specialty == type)
    kind = SPECIALTY_WANTED;
  else if (!producer.m_specialty.IsNone())
    kind = SPECIALTY_OTHER;
  return m_drain.production_turns(type, producer.m_type, true, producer.m_prod_eff, kind,
                                  own_handicap(*this));
}

int32_t GamePlayInterface::construction_turns(const GameUnit& constructor, BasicId type) const {
  const UnitType* t = constructor.m_type_rec;
  if (!t || !t->is_constructor) return -1;
  if (const auto* p = dynamic_cast<const ProductionOrder*>(current_order(constructor)))
    if (p->m_kind == ORDER_BUILDING && p->m_product == type) return p->m_turns_left;
  for (const TypeValue& entry : t->construction) {
    if (entry.type != type) continue;
    // The percentage is applied in whole numbers and rounds down: 5 turns at 150 give 7, while 1
    // turn at 50 gives 0, which is raised to 1.
    const int64_t turns = static_cast<int64_t>(entry.value) * own_handicap(*this) / 100;
    if (turns == 0) return 1;
    return static_cast<int32_t>(std::clamp<int64_t>(turns, INT32_MIN, INT32_MAX));
  }
  // A type missing from the constructor's list cannot be built, which is answered like a unit that
  // cannot build at all.
  return -1;
}

// Strips what belongs to another game: turn counts, unit ids, squares beyond this map and types
// this database lacks. Kinds not listed pass unchanged.
void GamePlayInterface::fit_order_to_game(UnitOrder& order) const {
  switch (order.m_kind) {
    case ORDER_PRODUCING:
    case ORDER_BUILDING:
      if (auto* p = dynamic_cast<ProductionOrder*>(&order)) {
        p->m_turns_left = -1;
        p->m_start_turn = -1;
      }
      break;
    case ORDER_MOVE_TO:
    case ORDER_SWEEP_MINES:
    case ORDER_PATROL_LOCATION:
    case ORDER_BUILD_ROAD_PATH:
    case ORDER_LAY_MINES:
    case ORDER_RANGE_FIRE:
      if (auto* p = dynamic_cast<PathOrder*>(&order)) {
        auto off_map = [&](MapLoc loc) { return loc.x >= m_width || loc.y >= m_height; };
        // Only the offending squares go and the others keep their order, so a path may end up
        // shorter or empty.
        p->m_path.erase(std::remove_if(p->m_path.begin(), p->m_path.end(), off_map), p->m_path.end());
      }
      break;
    case ORDER_PATROL_PATH:
      if (auto* p = dynamic_cast<TargetPathOrder*>(&order)) {
        p->m_target_id = -1;
        p->m_waypoint_index = -1;
        p->m_waypoints.clear();
      }
      break;
    case ORDER_LOAD:
    case ORDER_UNLOAD:
      if (auto* c = dynamic_cast<CargoOrder*>(&order)) {
        // Types and counts are parallel, so both are rebuilt together and a dropped type takes its
        // count along. A missing count becomes 0, and without a unit database no type is kept.
        std::deque<int32_t> types, counts;
        for (std::size_t i = 0; i < c->m_cargo_types.size(); ++i) {
          const int32_t type = c->m_cargo_types[i];
          if (type < 0 || type > 0xFFFF || !m_unit_db || !m_unit_db->find_type(BasicId(type))) continue;
          types.push_back(type);
          counts.push_back(i < c->m_cargo_counts.size() ? c->m_cargo_counts[i] : 0);
        }
        c->m_cargo_types = std::move(types);
        c->m_cargo_counts = std::move(counts);
      }
      break;
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
      if (auto* p = dynamic_cast<TargetUnitOrder*>(&order)) p->m_target_id = -1;
      break;
    case ORDER_MAINTAIN_POS:
      if (auto* p = dynamic_cast<OffsetTargetOrder*>(&order)) {
        p->m_target_id = -1;
        p->m_dx = 0;
        p->m_dy = 0;
      }
      break;
    default: break;
  }
}
