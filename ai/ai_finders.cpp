// The unit finders, the square choices of the capture missions and the
// orderings the stages sort units and missions by.
#include "ai/ai_finders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

// Removes the first occurrence only and tells the caller whether there was one.
bool remove_unit_from_list(AIUnitList& list, const AIUnit* unit) {
  auto it = std::find(list.begin(), list.end(), unit);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void remove_city_square(LandMass& region, MapLoc square) {
  auto it = std::find(region.m_city_squares.begin(), region.m_city_squares.end(), square);
  if (it != region.m_city_squares.end()) region.m_city_squares.erase(it);
}

// The index by type is rebuilt when an event has arrived or the number of units has changed since
// the last call. The returned reference points into that index, so it must not be kept across an
// event or a change in the units: the rebuild clears the vectors. A type with no units gets a
// shared empty list.
const std::vector<AIUnit*>& PluginAIPlayer::units_of_type(BasicId type) const {
  if (m_units_by_type_epoch != m_model_epoch || m_units_by_type_count != m_units.size()) {
    m_units_by_type.clear();
    for (const auto& [id, record] : m_units)
      if (AIUnit* unit = dynamic_cast<AIUnit*>(record.get())) m_units_by_type[unit->m_type.Value()].push_back(unit);
    m_units_by_type_epoch = m_model_epoch;
    m_units_by_type_count = m_units.size();
  }
  static const std::vector<AIUnit*> none;
  auto it = m_units_by_type.find(type.Value());
  return it == m_units_by_type.end() ? none : it->second;
}

// Looks for a unit with task 0 that needs no repair and isn't in skip. With region id -1 the first
// such unit is taken. Otherwise units in the region are preferred by distance to near, or the
// first one is taken if near is none. out_code is 3 when a unit is returned.
AIUnit* PluginAIPlayer::find_free_unit(BasicId type, bool is_land, int32_t region_id, bool strict, MapLoc near,
                                       int& out_code, const std::set<int32_t>& skip) const {
  const LandMass* region = nullptr;
  if (region_id != -1) region = is_land ? m_regions.land_mass_by_id(region_id) : m_regions.sea_by_id(region_id);
  auto is_free = [&](const AIUnit& unit) {
    return unit.m_task == 0 && !needs_repair(m_script, unit) && !stays_for_repair(unit);
  };
  AIUnit* best = nullptr;
  int32_t best_distance = INT_MAX;
  for (AIUnit* unit : units_of_type(type)) {
    if (skip.count(unit->m_unit_id) || !is_free(*unit)) continue;
    if (region_id == -1) {
      out_code = 3;
      return unit;
    }
    // An id that matches no region leaves the pointer null, so no unit counts as inside. With
    // strict set the search then finds nothing, and without it the first free unit is taken
    // wherever it stands.
    if (region && region->contains(unit->m_loc)) {
      if (near.is_none()) {
        out_code = 3;
        return unit;
      }
      const int32_t d = distance(unit->m_loc, near);
      if (!best || d < best_distance) {
        best = unit;
        best_distance = d;
      }
      // Nothing can be nearer than distance 0, so the search stops here.
      if (d == 0) {
        out_code = 3;
        return unit;
      }
    } else if (!strict) {
      out_code = 3;
      return unit;
    }
  }
  if (best) {
    out_code = 3;
    return best;
  }
  // None fits: 2 while some unit of any type is free, 1 when none is.
  out_code = 1;
  for (const auto& [id, record] : m_units) {
    const AIUnit* unit = dynamic_cast<const AIUnit*>(record.get());
    if (unit && is_free(*unit)) {
      out_code = 2;
      break;
    }
  }
  return nullptr;
}

// Searches the staging transports before the attack transports and returns the first match. Cargo
// ids that aren't own units are skipped.
AIUnit* PluginAIPlayer::find_idle_cargo(const CaptureMission& mission, const std::vector<BasicId>& types) const {
  if (types.empty()) return nullptr;
  for (const AIUnitList* transports : {&mission.m_stg_tr, &mission.m_att_tr})
    for (const AIUnit* transport : *transports) {
      if (!transport) continue;
      for (int32_t id : transport->m_cargo) {
        AIUnit* cargo = own_unit(id);
        if (cargo && cargo->m_task == 0 && cargo->m_type.IsIn(types)) return cargo;
      }
    }
  return nullptr;
}

// Collects the squares within the script's evade distance that lie farthest from the threat and
// draws one of them at random. The unit's own square stands for no move and is returned when there
// is no distance, no type record or no square to go to.
MapLoc PluginAIPlayer::evade_destination(const AIUnit& unit, MapLoc threat) const {
  int32_t d = evade_distance(m_script, unit.m_type);
  const UnitType* rec = type_of(unit.m_type);
  if (d <= 0 || !rec) return unit.m_loc;
  // A script value beyond the map would only repeat squares.
  d = std::min(d, std::max(m_width, m_height));
  const LandMass* land = rec->is_land_only() ? m_regions.land_mass_at(unit.m_loc) : nullptr;
  const LandMass* sea = rec->is_sea_only() ? m_regions.sea_at(unit.m_loc) : nullptr;
  std::vector<MapLoc> short_list;
  int32_t best = INT_MIN;
  for (int32_t i = -d; i <= d; ++i)
    for (int32_t j = -d; j <= d; ++j) {
      MapLoc loc = unit.m_loc;
      if (!valid_loc(loc, i, j)) continue;
      const TerrainCategory* category = m_regions.category_at(loc);
      if (!category || !rec->can_enter(category->id)) continue;
      // A land-only unit has to stay on its present land mass, since an enterable square on
      // another one can't be reached by land. If it stands on no land mass, every square fails and
      // it stays put. The next test does the same for sea-only units.
      if (rec->is_land_only() && !(land && land->contains(loc))) continue;
      if (rec->is_sea_only() && !(sea && sea->contains(loc))) continue;
      const int32_t away = distance(loc, threat);
      if (away > best) {
        // A farther square makes the earlier ones worthless, so the list starts again. With
        // distances 3, 5, 5, 4 the list ends up holding the two squares at 5.
        best = away;
        short_list.clear();
      }
      if (away == best) short_list.push_back(loc);
    }
  if (short_list.empty()) return unit.m_loc;
  return short_list[random_below(static_cast<uint32_t>(short_list.size()))];
}

void PluginAIPlayer::collect_approach_squares(const LandMass& a, const LandMass& b, std::vector<MapLoc>& out) {
  std::vector<MapLoc> mined;
  // out may already hold squares from an earlier call. Comparing with this size tells whether this
  // call added any, which decides if the mined squares are handed to the engineers.
  const std::size_t first = out.size();
  for (const std::set<int32_t>* squares : {&a.m_open_squares, &a.m_settled_squares})
    for (int32_t key : *squares) {
      const MapLoc loc = MapLoc::from_key(key);
      if (is_wasteland(loc) || !m_regions.touches_region(loc, b)) continue;
      (has_mine(loc) ? mined : out).push_back(loc);
    }
  // Only mined squares reach the other region: the engineers clear them.
  if (out.size() == first)
    for (MapLoc loc : mined) m_mined_squares.insert(loc.key());
}

namespace {

// The candidate at the index after a stable sort by score (ties keep visiting
// order); the last one when there are fewer.
template <class T>
const T& pick_by_score(std::vector<std::pair<int64_t, T>>& scored, std::size_t index) {
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  return scored[std::min(index, scored.size() - 1)].second;
}

}  // namespace

void PluginAIPlayer::choose_landing_zone(const LandMass& sea, const LandMass& target, MapLoc q, MapLoc& out,
                                         MapLoc r) {
  out = MapLoc();
  std::vector<MapLoc> candidates;
  collect_approach_squares(target, sea, candidates);
  // The draw runs from -50 to 49. A negative one scores by distance to both r and q and takes the
  // best square. Otherwise only the distance to r counts and draw / 10 gives an index of 0 to 4,
  // so 37 takes the fourth nearest.
  const int32_t draw = static_cast<int32_t>(random_below(100)) - 50;
  if (candidates.empty()) return;
  std::vector<std::pair<int64_t, MapLoc>> scored;
  for (MapLoc c : candidates) {
    const int64_t score = draw < 0 ? int64_t{distance(c, r)} + distance(c, q) : int64_t{distance(c, r)};
    scored.emplace_back(score, c);
  }
  out = pick_by_score(scored, draw < 0 ? 0 : static_cast<std::size_t>(draw / 10));
}

void PluginAIPlayer::choose_landing_pair(const LandMass& sea, const LandMass& target, MapLoc q, MapLoc& out_a,
                                         const LandMass& home, MapLoc& out_b) {
  out_a = MapLoc();
  out_b = MapLoc();
  std::vector<MapLoc> landing, departure;
  collect_approach_squares(target, sea, landing);
  collect_approach_squares(home, sea, departure);
  // The script value is the percentage of draws that turn out negative: with 30 the result runs
  // from -30 to 69, and 30 of the 100 values are below zero. Those add the distances from q to
  // both squares of the pair. The others score by the crossing alone.
  const int32_t draw = static_cast<int32_t>(random_below(100)) - m_script.m_dir_assault_per;
  if (landing.empty() || departure.empty()) return;
  std::vector<std::pair<int64_t, std::pair<MapLoc, MapLoc>>> scored;
  // Every landing square is paired with every departure square, so 40 and 50 squares make 2000
  // pairs.
  scored.reserve(landing.size() * departure.size());
  for (MapLoc a : landing)
    for (MapLoc b : departure) {
      int64_t score = distance(a, b);
      if (draw < 0) score += int64_t{distance(a, q)} + distance(b, q);
      scored.emplace_back(score, std::make_pair(a, b));
    }
  // A negative draw takes the best pair; otherwise one of the ten best.
  const auto& pair = pick_by_score(scored, draw < 0 ? 0 : static_cast<std::size_t>(draw % 10));
  out_a = pair.first;
  out_b = pair.second;
}

bool PluginAIPlayer::mission_nearer_home(const CaptureMission& a, const CaptureMission& b) const {
  return distance(a.m_target_square, m_home_square) < distance(b.m_target_square, m_home_square);
}

bool PluginAIPlayer::unit_nearer_home(const GameUnit& a, const GameUnit& b) const {
  return distance(a.m_loc, m_home_square) < distance(b.m_loc, m_home_square);
}

// A strict ordering for sorting: missions without transports come last, and two such missions
// count as equal. If a mission has attack transports, the first one's distance to the landing zone
// counts. Otherwise it is the first staging transport's way through the staging area, so 4 squares
// there and 6 onward give 10.
bool PluginAIPlayer::mission_less_travel(const CaptureMission& a, const CaptureMission& b) const {
  if (a.transport_count() == 0) return false;
  if (b.transport_count() == 0) return true;
  auto travel = [this](const CaptureMission& m) -> int64_t {
    if (!m.m_att_tr.empty() && m.m_att_tr.front()) return distance(m.m_att_tr.front()->m_loc, m.m_landing_zone);
    if (!m.m_stg_tr.empty() && m.m_stg_tr.front())
      return int64_t{distance(m.m_stg_tr.front()->m_loc, m.m_staging_area)} +
             distance(m.m_landing_zone, m.m_staging_area);
    return INT_MAX;
  };
  return travel(a) < travel(b);
}
