// Capture missions: which cities are worth a mission, from which own land mass
// each one starts, the sea route of an overseas mission, the grouping the
// planner works through, and the rules for leaving and dropping missions.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ai/ai_finders.h"
#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Shows the assertion only while the assert switch is on. The callers carry on after it in either
// case, so a report never replaces handling the odd state.
void report_mission_assertion(const char* expression, int line) {
  if (assert_switch_on()) show_assertion(expression, "BRNCaptureMission", line);
}

// Copies the mapped pointers in the map's own iteration order, so a map keyed by unit id gives a
// list in ascending id. Null entries are copied too.
template <class Map>
std::vector<AIUnit*> map_units(const Map& map) {
  std::vector<AIUnit*> out;
  for (const auto& entry : map) out.push_back(entry.second);
  return out;
}

}  // namespace

// ------------------------------------------------------------------ list operations

void PluginAIPlayer::erase_unit(AIUnitList& list, const AIUnit* unit) { remove_unit_from_list(list, unit); }

// Keeps the list free of nulls and duplicates: a unit already present stays at its old position.
void PluginAIPlayer::append_unit(AIUnitList& list, AIUnit* unit) {
  if (unit && std::find(list.begin(), list.end(), unit) == list.end()) list.push_back(unit);
}

// Removes only the first match; a type listed twice keeps its second entry, and an absent type
// changes nothing.
void PluginAIPlayer::erase_type(std::vector<BasicId>& types, BasicId type) {
  auto it = std::find(types.begin(), types.end(), type);
  if (it != types.end()) types.erase(it);
}

bool PluginAIPlayer::is_in_mission(const CaptureMission& mission, const AIUnit& unit) {
  for (int i = 0; i < CaptureMission::kListCount; ++i) {
    const AIUnitList& list = *mission.list(i);
    if (std::find(list.begin(), list.end(), &unit) != list.end()) return true;
  }
  return false;
}

// Takes the land mass from the target object when it is a sighting or an own unit, and from the
// map square otherwise. A null target fails both casts and so also ends at the square. The answer
// is -1 when the square has no land mass.
int32_t PluginAIPlayer::target_land_mass(const CaptureMission& mission) const {
  if (const auto* seen = dynamic_cast<const AISighting*>(mission.m_target)) return seen->m_land_mass;
  if (const auto* own = dynamic_cast<const AIUnit*>(mission.m_target)) return own->m_land_mass;
  const LandMass* land = m_regions.land_mass_at(mission.m_target_square);
  return land ? land->id() : -1;
}

// ------------------------------------------------------------------ creation

void PluginAIPlayer::create_capture_missions() {
  // The countdown drops on each call, even one that returns early. Work is done when the missions
  // are marked dirty, when the countdown reaches exactly 0, or when both mission maps are empty.
  // With m_eval_start at 5 and nothing else forcing it, the fifth call after a run does the next
  // one.
  --m_mission_review;
  if (!m_missions_dirty && m_mission_review != 0 && (!m_neutral_missions.empty() || !m_enemy_missions.empty()))
    return;
  m_mission_review = m_script.m_eval_start;
  m_missions_dirty = 0;

  // Candidates are sighted cities that belong to neither this player nor an ally. Owner -1 is
  // neutral, and it is tested before is_ally so that the ally check never gets it.
  std::vector<AISighting*> candidates;
  for (const auto& [id, record] : m_sightings) {
    AISighting* seen = sighting(id);
    if (!seen || !seen->m_type_rec || !seen->m_type_rec->is_city_type) continue;
    if (seen->m_owner == m_player_position || (seen->m_owner != -1 && is_ally(seen->m_owner))) continue;
    candidates.push_back(seen);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [this](const AISighting* a, const AISighting* b) { return unit_nearer_home(*a, *b); });
  // The cap grows with the number of own cities: 2 cities and a fudge of 3 allow 2 * 3 + 4 = 10
  // targets. The 64-bit product cannot overflow, and a negative fudge from the script ends at 0
  // instead of becoming a huge size. The sort has to come first, so that the cut drops the
  // candidates ranked last.
  const int64_t limit = std::max<int64_t>(
      0, static_cast<int64_t>(m_cities.size()) * m_script.m_mission_review_fudge + 4);
  if (static_cast<int64_t>(candidates.size()) > limit) candidates.resize(static_cast<std::size_t>(limit));

  // Own cities by land mass, visited in ascending land mass id.
  std::map<int32_t, std::pair<LandMass*, std::vector<AIUnit*>>> groups;
  for (AIUnit* city : m_cities) {
    LandMass* land = city ? m_regions.land_mass_by_id(city->m_land_mass) : nullptr;
    if (!land) continue;
    auto& group = groups[land->id()];
    group.first = land;
    group.second.push_back(city);
  }

  // Each target can get one mission per own land mass. The maps are multimaps keyed by target id,
  // so missions from different home lands share a key and are told apart by m_home_land_mass.
  for (AISighting* target : candidates) {
    MissionMap& missions = target->m_owner == -1 ? m_neutral_missions : m_enemy_missions;
    LandMass* target_land = m_regions.land_mass_by_id(target->m_land_mass);
    for (auto& [land_id, group] : groups) {
      LandMass* home = group.first;
      bool exists = false;
      auto range = missions.equal_range(target->m_unit_id);
      for (auto it = range.first; it != range.second && !exists; ++it)
        exists = home->has_id(it->second->m_home_land_mass);
      // A pair of target and home land that already has a mission keeps it, along with its units;
      // only missing pairs are added here.
      if (exists) continue;

      AIUnit* nearest = nullptr;
      int32_t nearest_distance = INT_MAX;
      for (AIUnit* city : group.second) {
        const int32_t d = distance(city->m_loc, target->m_loc);
        if (!nearest || d < nearest_distance) {
          nearest = city;
          nearest_distance = d;
        }
      }
      if (!nearest) continue;

      auto mission = std::make_unique<CaptureMission>(target, home->id());
      mission->m_target_unit = target;
      mission->m_target_city_count = target_land ? m_regions.city_square_count(*target_land) : 0;
      // A mission is either overland or overseas. The unused side holds INT_MAX as its distance
      // and -1 as its city, and group_mission relies on that -1 to tell the two apart.
      const bool overland = target_land == home;
      mission->m_overland_distance = overland ? nearest_distance : INT_MAX;
      mission->m_overland_city = overland ? nearest->m_unit_id : -1;
      mission->m_overseas_distance = overland ? INT_MAX : nearest_distance;
      mission->m_overseas_city = overland ? -1 : nearest->m_unit_id;
      // plan_sea_route reads m_overseas_city, so the fields above must be filled before this call.
      // On failure the unique_ptr destroys the half-planned mission, which has not entered a map
      // yet.
      if (!overland && !plan_sea_route(*mission)) continue;  // no way by sea: the mission is not kept
      missions.emplace(target->m_unit_id, std::move(mission));
    }
  }
}

// ------------------------------------------------------------------ sea route

// Ships that do not override terrain are boarded only in a port: a unit on the
// shore cannot step onto one afloat. When the mission's ships are of that kind,
// its units gather in an own city of the home land on the sea, the one nearest
// the target; none when the ships can be boarded afloat or there is no such city.
MapLoc PluginAIPlayer::port_city_for_ships(const CaptureMission& mission, const LandMass& land,
                                           const LandMass& sea) const {
  std::vector<BasicId> types;
  get_type_list(m_script, mission.m_target_owner == -1 ? TL_NEUT_CAP_TR : TL_ENEMY_CAP_TR, types);
  // One ship type that cannot be boarded afloat is enough to require a port, even if other types
  // in the list could do without.
  const bool boarded_in_port_only = std::any_of(types.begin(), types.end(), [this](BasicId type) {
    const UnitType* rec = type_of(type);
    return rec && rec->is_sea_only() && !rec->override_terrain;
  });
  if (!boarded_in_port_only) return MapLoc();
  MapLoc best;
  int32_t best_distance = INT_MAX;
  for (const AIUnit* city : m_cities) {
    // The city must lie in both the land and the sea, so that units can walk in and ships can dock
    // on the same square. On equal distance the earlier city in m_cities wins.
    if (!city || !land.contains(city->m_loc) || !sea.contains(city->m_loc)) continue;
    const int32_t d = distance(city->m_loc, mission.m_target_square);
    if (d < best_distance) {
      best = city->m_loc;
      best_distance = d;
    }
  }
  return best;
}

// Needs m_staging_area and m_landing_zone already set, as the trip is measured between them.
bool PluginAIPlayer::air_transport_flies(const CaptureMission& mission) const {
  std::vector<BasicId> types;
  get_type_list(m_script, mission.m_target_owner == -1 ? TL_NEUT_CAP_TR : TL_ENEMY_CAP_TR, types);
  const int32_t trip = distance(mission.m_staging_area, mission.m_landing_zone);
  return std::any_of(types.begin(), types.end(), [&](BasicId type) {
    const UnitType* rec = type_of(type);
    // Half of range times speed must cover the trip, leaving the other half for the way back. A
    // range of 3 and a speed of 5 give 15 / 2 = 7, so a trip of 7 squares passes and one of 8 does
    // not. The product is taken in 64 bits to avoid overflow.
    return rec && !rec->is_sea_only() && rec->range > 0 && int64_t{rec->range} * rec->speed / 2 >= trip;
  });
}

// Fills the staging area, landing zone, both transport squares and the approach, in that order,
// because later choices read earlier ones. A false answer can leave some of these fields already
// written, so the mission must not be used as routed after it.
bool PluginAIPlayer::plan_sea_route(CaptureMission& mission) {
  LandMass* target_land = m_regions.land_mass_at(mission.m_target_square);
  const AIUnit* city = own_unit(mission.m_overseas_city);
  if (!target_land || !city) return false;
  const MapLoc city_loc = city->m_loc;
  LandMass* source_land = m_regions.land_mass_at(city_loc);
  LandMass* sea = source_land ? m_regions.sea_between(target_land, source_land) : nullptr;
  if (!sea) return false;

  const std::vector<AIUnit*> ports = map_units(m_ports);  // ascending unit id
  const bool own_city_on_sea = LandMassMap::has_own_city_on(*sea, m_cities);
  bool joint = false;
  // The staging area is tried in order of preference: the city itself if it touches the sea, a
  // port square, a port city for ships that need one, then a landing pair if an own city lies on
  // this sea. With none of these, units gather in the city.
  if (sea->contains(city_loc) && source_land->contains(city_loc)) {
    mission.m_staging_area = city_loc;
  } else if (MapLoc port = m_regions.port_square_on_sea(*source_land, *sea, ports); !port.is_none()) {
    mission.m_staging_area = port;
  } else if (MapLoc port = port_city_for_ships(mission, *source_land, *sea); !port.is_none()) {
    mission.m_staging_area = port;
  } else if (own_city_on_sea) {
    // This call picks the staging area and the landing zone together, so the separate landing zone
    // choice below is skipped.
    choose_landing_pair(*sea, *target_land, mission.m_target_square, mission.m_landing_zone, *source_land,
                        mission.m_staging_area);
    if (mission.m_staging_area.is_none()) return false;
    joint = true;
  } else {
    mission.m_staging_area = city_loc;
  }
  if (!joint)
    choose_landing_zone(*sea, *target_land, mission.m_target_square, mission.m_landing_zone,
                        mission.m_staging_area);
  // Without a landing zone there is nowhere to put the attackers ashore.
  if (mission.m_landing_zone.is_none()) return false;

  const MapLoc staging = mission.m_staging_area;
  // Where ships can reach the staging square itself, units and transport meet there and no
  // neighbouring sea square is needed.
  if (sea->contains(staging) || LandMassMap::port_at(staging, ports)) {
    mission.m_staging_tr_square = staging;
  } else if (!own_city_on_sea && mission.m_landing_zone != mission.m_target_square) {
    mission.m_staging_tr_square = staging;
  } else {
    MapLoc found;
    // Takes the first of the eight neighbours that lies on this sea and is not the loading square
    // of a mission in either map, so that two missions do not load on one square.
    for (int dir = 0; dir < 8 && found.is_none(); ++dir) {
      MapLoc next = staging;
      if (valid_loc(next, XDir(dir), YDir(dir)) && sea->contains(next) && !staging_tr_square_taken(next))
        found = next;
    }
    // No ship can be loaded for this sea here; an aircraft that flies there and
    // back is loaded in the city itself.
    if (found.is_none() && air_transport_flies(mission)) found = staging;
    if (found.is_none()) return false;
    mission.m_staging_tr_square = found;
  }

  // The unloading square is the first sea neighbour of the landing zone. The target's own square
  // is excluded, since it may itself count as part of the sea while the city is still to be taken.
  MapLoc landing_tr;
  for (int dir = 0; dir < 8 && landing_tr.is_none(); ++dir) {
    MapLoc next = mission.m_landing_zone;
    if (valid_loc(next, XDir(dir), YDir(dir)) && next != mission.m_target_square && sea->contains(next))
      landing_tr = next;
  }
  if (landing_tr.is_none()) return false;
  mission.m_landing_tr_square = landing_tr;

  mission.m_approach = 0;
  // The approach is 2 when the attackers land on the target itself or the transport loads in a
  // port, and 1 for other routes.
  mission.m_approach = mission.m_landing_zone == mission.m_target_square ||
                               LandMassMap::port_at(mission.m_staging_tr_square, ports)
                           ? 2
                           : 1;
  return true;
}

// ------------------------------------------------------------------ planner helpers

void PluginAIPlayer::group_mission(CaptureMission& mission, MissionGroups& overland, MissionGroups& overseas) {
  const int32_t city_id = mission.m_overland_city != -1 ? mission.m_overland_city : mission.m_overseas_city;
  const AIUnit* city = own_unit(city_id);
  const LandMass* source = city ? m_regions.land_mass_by_id(city->m_land_mass) : nullptr;
  const bool is_overland = mission.m_overseas_city == -1;
  // A mission planned overseas counts as overland once its source land contains the target square.
  // Its overseas city then also becomes the overland city.
  if (is_overland || (source && source->contains(mission.m_target_square))) {
    if (mission.m_overland_city == -1) mission.m_overland_city = mission.m_overseas_city;
    // If the starting city is no longer an own unit, the home land mass recorded at creation
    // serves as the key.
    overland[source ? source->id() : mission.m_home_land_mass].push_back(&mission);
  } else {
    overseas[mission.m_target_id].push_back(&mission);
  }
}

// Losses on a land mass raise the number of missions allowed there: 0 to 2 losses allow one, 3 or
// 4 two, 5 or 6 three, and 7 or more four. With 4 losses and one mission running there is room for
// another; with two there is not.
bool PluginAIPlayer::mission_room_on(const LandMass& land) {
  const int32_t losses = land.m_mission_losses;
  const int32_t allowed = losses < 3 ? 1 : losses < 5 ? 2 : losses < 7 ? 3 : 4;
  return land.m_mission_count < allowed;
}

bool PluginAIPlayer::transport_must_wait(const CaptureMission& mission, const AIUnit& transport) const {
  const UnitType* type = transport.m_type_rec;
  const bool sea_only = type && type->is_sea_only();
  // Waiting applies only on the loading square, which is the sea square for ships and the staging
  // area for other transports. Anywhere else the answer is false, so a transport under way is not
  // held up.
  if (transport.m_loc != (sea_only ? mission.m_staging_tr_square : mission.m_staging_area)) return false;
  if (mission.m_attackers.empty() && mission.m_attackers_for_tr.empty()) return true;
  int64_t load = 0;
  for (int32_t id : transport.m_cargo) {
    const AIUnit* cargo = own_unit(id);
    if (cargo && cargo->m_type_rec) load += cargo->m_type_rec->portage_value;
  }
  const bool early = mission.m_losses < m_script.m_losses_range;
  // Against a neutral target any load will do at first; once the losses reach m_losses_range, the
  // transport waits for a load of at least 2.
  if (mission.m_target_owner == -1) return early ? load == 0 : load < 2;
  const int64_t capacity = type ? type->portage_capacity : 0;
  // Against an enemy the transport waits until it is more than half full. With a capacity of 6, a
  // load of 3 still waits (6 >= 6) and a load of 4 leaves (6 < 8). A full transport, or one with
  // no capacity, does not wait.
  return load < capacity && ((early && load == 0) || capacity >= 2 * load);
}

int32_t PluginAIPlayer::sea_escort_target(const CaptureMission& mission) const {
  auto nearest_sea_transport = [this](const AIUnitList& list, MapLoc square) -> int32_t {
    const AIUnit* best = nullptr;
    int32_t best_distance = INT_MAX;
    for (const AIUnit* unit : list) {
      if (!unit || !unit->m_type_rec || !unit->m_type_rec->is_sea_only()) continue;
      const int32_t d = distance(unit->m_loc, square);
      if (!best || d < best_distance) {
        best = unit;
        best_distance = d;
      }
    }
    return best ? best->m_unit_id : -1;
  };
  // Transports on the attack leg come first, and those still staging count only when that list has
  // no ship. The answer is -1 when neither has one.
  const int32_t id = nearest_sea_transport(mission.m_att_tr, mission.m_landing_tr_square);
  return id != -1 ? id : nearest_sea_transport(mission.m_stg_tr, mission.m_staging_tr_square);
}

bool PluginAIPlayer::staging_tr_square_taken(MapLoc square) const {
  for (const MissionMap* missions : {&m_neutral_missions, &m_enemy_missions})
    for (const auto& [target, mission] : *missions)
      if (mission->m_staging_tr_square == square) return true;
  return false;
}

// ------------------------------------------------------------------ leaving and dropping

void PluginAIPlayer::drop_mission(CaptureMission& mission) {
  // Ownership moves here before the map entry is erased; otherwise the erase would destroy the
  // mission while its units still have to be released through the reference.
  std::unique_ptr<CaptureMission> owned;
  bool in_neutral = false;
  bool in_enemy = false;
  // The lookup goes by m_target_id, so that must still be the key the mission is filed under. The
  // break leaves only the inner loop, so both maps are searched and the checks below can tell a
  // mission found in one from one found in neither.
  for (MissionMap* missions : {&m_neutral_missions, &m_enemy_missions}) {
    auto range = missions->equal_range(mission.m_target_id);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.get() == &mission) {
        (missions == &m_neutral_missions ? in_neutral : in_enemy) = true;
        owned = std::move(it->second);
        missions->erase(it);
        break;
      }
  }
  if (in_neutral && in_enemy) report_mission_assertion("!break_check", 283);
  if (!in_neutral && !in_enemy) report_mission_assertion("break_check", 291);
  release_mission_units(mission);
  // A mission found in neither map belongs to its caller, who destroys it.
  owned.reset();
  // For a mission the maps owned, the reference is dead from here on, so nothing after the reset
  // may touch it.
  m_missions_changed = 1;
}

void PluginAIPlayer::drop_missions(MissionQueue& missions) {
  while (!missions.empty()) {
    CaptureMission* mission = missions.front();
    // The entry leaves the queue before the drop, since the drop may destroy the mission. For the
    // same reason a mission may stand in the queue only once.
    missions.pop_front();
    if (mission) drop_mission(*mission);
  }
}

void PluginAIPlayer::release_mission_units(CaptureMission& mission) {
  for (int i = 0; i < CaptureMission::kListCount; ++i) {
    AIUnitList& list = *mission.list(i);
    for (AIUnit* unit : list)
      if (unit) {
        unit->m_task = 0;
        unit->m_task_target = -1;
      }
    // Released units are free for any stage: the mission must not move them again.
    list.clear();
  }
  // Tells code that still holds the mission that it is finished, which matters for a mission its
  // caller owns and keeps after the drop.
  mission.m_done = 1;
}

void PluginAIPlayer::remove_from_mission(AIUnit& unit, CaptureMission& mission) {
  mission.drop_unit(&unit);
  unit.m_task = 0;
  unit.m_task_target = -1;
}

// Walks a copy because drop_unit can shorten the very list passed in, as when switch_mission_kind
// hands over the mission's support lists.
void PluginAIPlayer::remove_from_mission(const AIUnitList& units, CaptureMission& mission) {
  const AIUnitList copy = units;  // the list may be one of the mission's own
  for (AIUnit* unit : copy)
    if (unit) remove_from_mission(*unit, mission);
}

void PluginAIPlayer::leave_mission(AIUnit& unit) {
  const int32_t task = unit.m_task;
  const int32_t target = unit.m_task_target;
  // Tasks 6 and 7 belong to neutral missions, 20 and 21 to enemy ones, and m_task_target is the
  // key into the matching map. A unit with another task is left as it is.
  if (task == 6 || task == 7) {
    auto range = m_neutral_missions.equal_range(target);
    // The neutral side takes the unit out of every mission against the target, while the enemy
    // side stops at the first mission that lists it.
    for (auto it = range.first; it != range.second; ++it) remove_from_mission(unit, *it->second);
  } else if (task == 20 || task == 21) {
    auto range = m_enemy_missions.equal_range(target);
    for (auto it = range.first; it != range.second; ++it)
      if (is_in_mission(*it->second, unit)) {
        remove_from_mission(unit, *it->second);
        break;
      }
  }
}

// Translates unit tasks between the neutral and the enemy numbering in both directions: 5 and 19,
// 6 and 20, 7 and 21 change places. Calling it twice restores those tasks, but not the support
// units, which are released.
void PluginAIPlayer::switch_mission_kind(CaptureMission& mission) {
  for (int i = 0; i <= 6; ++i)
    for (AIUnit* unit : *mission.list(i)) {
      if (!unit) continue;
      switch (unit->m_task) {
        case 5: unit->m_task = 19; break;
        case 19: unit->m_task = 5; break;
        case 6: unit->m_task = 20; break;
        case 20: unit->m_task = 6; break;
        case 7: unit->m_task = 21; break;
        case 21: unit->m_task = 7; break;
        // Tasks 15 to 18 are not expected in the lists walked here; they are reported and left
        // unchanged.
        case 15: case 16: case 17: case 18: report_mission_assertion("false", 2325); break;
        default: break;
      }
    }
  // Support units have no counterpart in the other numbering, so they lose their task and become
  // free.
  remove_from_mission(mission.m_air_supp, mission);
  remove_from_mission(mission.m_land_supp, mission);
  remove_from_mission(mission.m_sea_supp, mission);
}

void PluginAIPlayer::replan_mission(CaptureMission& mission) { switch_mission_kind(mission); }

void PluginAIPlayer::replan_after_losses(CaptureMission& mission) {
  LandMass* target_land = m_regions.land_mass_at(mission.m_target_square);
  LandMass* staging_land = m_regions.land_mass_at(mission.m_staging_area);
  // Both the target and the staging area must lie on known land with a sea between them; otherwise
  // the mission keeps its present route.
  LandMass* sea = target_land && staging_land ? m_regions.sea_between(target_land, staging_land) : nullptr;
  if (!sea) return;
  MapLoc landing;
  choose_landing_zone(*sea, *target_land, mission.m_target_square, landing, mission.m_staging_area);
  // A failed choice keeps the landing zone the mission had.
  if (!landing.is_none()) mission.m_landing_zone = landing;
}
