// The AI player's saved state: its fields as plain values for the block, and
// the block's values back into fields once the saved game's units are known.
#include <algorithm>

#include "ai/debug_log.h"
#include "ai/plugin_ai_player.h"
#include "ai/saved_state.h"

namespace {

// Ids come from the map's keys, so the unit pointers are not read and may be null.
std::vector<int32_t> ids_of(const AIUnitMap& map) {
  std::vector<int32_t> ids;
  for (const auto& [id, unit] : map) ids.push_back(id);
  return ids;
}

// Keeps the list's order. Null entries are left out, so the result can be shorter than the list.
std::vector<int32_t> ids_of(const AIUnitList& list) {
  std::vector<int32_t> ids;
  for (const AIUnit* unit : list)
    if (unit) ids.push_back(unit->m_unit_id);
  return ids;
}

// The set is sorted, so the squares come out in ascending key order; apply_state turns them back
// with key().
std::vector<MapLoc> locs_of(const std::set<int32_t>& keys) {
  std::vector<MapLoc> locs;
  for (int32_t key : keys) locs.push_back(MapLoc::from_key(key));
  return locs;
}

// Copies a mission into plain values. The target pointers are not copied: fill_mission in
// apply_state looks them up again from target_id, which is why the id has to be kept.
SavedMission saved_mission(const CaptureMission& m) {
  SavedMission s;
  s.target_id = m.m_target_id;
  s.target_square = m.m_target_square;
  s.target_owner = m.m_target_owner;
  s.home_land_mass = m.m_home_land_mass;
  // The index is the list's place in CaptureMission::list, and fill_mission reads back by the same
  // index. Reordering that table would put saved units into the wrong lists.
  for (int i = 0; i < CaptureMission::kListCount; ++i) s.lists[i] = ids_of(*m.list(i));
  s.staging_area = m.m_staging_area;
  s.staging_tr_square = m.m_staging_tr_square;
  s.landing_zone = m.m_landing_zone;
  s.landing_tr_square = m.m_landing_tr_square;
  s.approach = m.m_approach;
  s.overseas_distance = m.m_overseas_distance;
  s.overland_distance = m.m_overland_distance;
  s.overland_city = m.m_overland_city;
  s.overseas_city = m.m_overseas_city;
  s.target_city_count = m.m_target_city_count;
  s.losses = m.m_losses;
  return s;
}

// Whether the region is land or sea is not recorded here; apply_state knows it from which of the
// two lists, land_masses or seas, holds the record.
SavedRegion saved_region(const LandMass& r) {
  SavedRegion s;
  s.ids = r.m_ids;
  s.open = locs_of(r.m_open_squares);
  s.settled = locs_of(r.m_settled_squares);
  s.complete = r.m_complete;
  s.cities = r.m_city_squares;
  return s;
}

}  // namespace

// Several containers of s are appended to, not replaced, so s must arrive empty, as the fresh
// object in PrepSavedData does. Pointers are written as unit ids or sighting ids, because
// addresses mean nothing once the game is loaded again.
void PluginAIPlayer::capture_state(AISavedState& s) const {
  for (const auto& [id, record] : m_units) {
    SavedUnit u;
    u.id = id;
    // A record that is not an AIUnit still gets an entry with its id; the other values stay at
    // SavedUnit's defaults.
    if (const auto* unit = dynamic_cast<const AIUnit*>(record.get())) {
      u.land_mass = unit->m_land_mass;
      u.task = unit->m_task;
      u.task_target = unit->m_task_target;
      u.sea = unit->m_sea;
      u.coastal = unit->m_coastal;
      u.task_turns = unit->m_task_turns;
      for (const auto& [sid, entry] : unit->m_stage_marks) u.marks.push_back(SavedMark{sid, entry.action, entry.priority});
      u.goal = unit->m_goal;
      u.goal2 = unit->m_goal2;
      u.aux = unit->m_aux;
    }
    s.units.push_back(u);
  }
  for (const auto& [id, record] : m_sightings) {
    SavedSighting v;
    v.id = id;
    if (const auto* seen = dynamic_cast<const AISighting*>(record.get())) {
      v.land_mass = seen->m_land_mass;
      v.sea = seen->m_sea;
      v.coastal = seen->m_coastal;
    }
    s.sightings.push_back(v);
  }
  // The four counts go by position: air, land, ground, sea. apply_state reads the same positions,
  // as it does for flags and rotation_bytes, so an index changed here must change there too.
  s.explorer_counts[0] = m_air_explorer_count;
  s.explorer_counts[1] = m_land_explorer_count;
  s.explorer_counts[2] = m_ground_explorer_count;
  s.explorer_counts[3] = m_sea_explorer_count;
  s.explorers = ids_of(m_explorers);
  s.flags[0] = m_home_expansion_done;
  s.flags[1] = m_mission_demand;
  s.flags[2] = m_early_phase_done;
  s.flags[3] = m_early_transport_pending;
  s.satellites = ids_of(m_satellites);
  for (const auto& [target, m] : m_neutral_missions) s.neutral_missions.push_back(saved_mission(*m));
  for (const auto& [target, m] : m_enemy_missions) s.enemy_missions.push_back(saved_mission(*m));
  s.threatened_cities.assign(m_threatened_cities.begin(), m_threatened_cities.end());
  s.next_land_mass_id = next_land_mass_id();
  for (const auto& r : m_regions.m_land_masses) s.land_masses.push_back(saved_region(*r));
  for (const auto& r : m_regions.m_seas) s.seas.push_back(saved_region(*r));
  s.land_masses_ready = m_regions.m_land_masses_ready ? 1 : 0;
  s.producer_priority.assign(m_producer_priority.begin(), m_producer_priority.end());
  s.spare_byte = m_spare_byte;
  s.threatened_units = ids_of(m_threatened_units);
  s.engineers = ids_of(m_engineers);
  for (const RoadPlan& p : m_road_plans)
    s.road_plans.push_back(SavedRoadPlan{p.from, p.to, std::vector<MapLoc>(p.squares.begin(), p.squares.end())});
  s.mined_squares = locs_of(m_mined_squares);
  s.blocked_squares = locs_of(m_blocked_squares);
  // This order must match the groups table in apply_state: the saved lists carry no names, so
  // swapping two entries in one table alone would load, say, bases as ports.
  const AIUnitMap* groups[9] = {&m_res_facs, &m_supply_units, &m_bases, &m_ports, &m_rockets,
                                &m_nukes,    &m_forts,        &m_carriers, &m_subs};
  for (int i = 0; i < 9; ++i) s.groups[i] = ids_of(*groups[i]);
  for (const auto& [key, spawn] : m_ctf_spawns) {
    SavedSpawn sp;
    sp.goal = spawn->m_spawn_goal;
    sp.value = spawn->m_spawn_value;
    sp.first_unit = spawn->m_first_unit ? spawn->m_first_unit->m_unit_id : -1;
    sp.second_unit = spawn->m_second_unit ? spawn->m_second_unit->m_unit_id : -1;
    sp.mission = saved_mission(*spawn);
    s.spawns.push_back(sp);
  }
  s.flag_units = ids_of(m_flag_units);
  s.home_square = m_home_square;
  s.ctf_plan.unit_id = m_ctf_plan.unit_id;
  for (int i = 0; i < 4; ++i) s.ctf_plan.squares[i] = m_ctf_plan.squares[i];
  for (int i = 0; i < 2; ++i) s.ctf_plan.values[i] = m_ctf_plan.values[i];
  for (int i = 0; i < 3; ++i) s.ctf_plan.lists[i] = ids_of(m_ctf_plan.lists[i]);
  for (const auto& [key, holder] : m_koth_squares)
    s.koth_squares.push_back(SavedKothSquare{MapLoc::from_key(key), holder ? holder->m_unit_id : -1});
  for (const auto& k : m_koth_missions)
    s.koth_missions.push_back(SavedKothMission{k->m_koth_squares, k->m_koth_land_mass, saved_mission(*k)});
  s.koth_a = m_koth_a;
  s.koth_b = m_koth_b;
  s.regicide_units = ids_of(m_regicide_units);
  s.rotation_bytes[0] = m_next_cap_prod_byte;
  s.rotation_bytes[1] = m_next_imp_prod_byte;
  s.rotation_bytes[2] = m_buypoint_byte;
  s.unused_int = m_unused_int;
  s.script = m_script;
}

// Expects the game's units and sightings to be in the model already, since own_unit, find_unit and
// sighting turn the saved ids back into pointers. Containers are cleared before they are filled,
// so nothing from an earlier plan stays mixed in.
void PluginAIPlayer::apply_state(const AISavedState& s) {
  // Ids that name no current unit are dropped from every container.
  auto fill_map = [this](AIUnitMap& map, const std::vector<int32_t>& ids) {
    map.clear();
    // A repeated id collapses to one map entry, while fill_list keeps it twice: 5, 9, 5 gives two
    // entries here and three there if both units exist.
    for (int32_t id : ids)
      if (AIUnit* unit = own_unit(id)) map[id] = unit;
  };
  auto fill_list = [this](AIUnitList& list, const std::vector<int32_t>& ids) {
    list.clear();
    for (int32_t id : ids)
      if (AIUnit* unit = own_unit(id)) list.push_back(unit);
  };
  // Serves plain, spawn and KOTH missions alike, as it touches just the CaptureMission part; the
  // derived fields are set by the caller.
  auto fill_mission = [&](CaptureMission& m, const SavedMission& sm) {
    m.m_target_id = sm.target_id;
    m.m_target_square = sm.target_square;
    m.m_target_owner = sm.target_owner;
    m.m_home_land_mass = sm.home_land_mass;
    for (int i = 0; i < CaptureMission::kListCount; ++i) fill_list(*m.list(i), sm.lists[i]);
    m.m_staging_area = sm.staging_area;
    m.m_staging_tr_square = sm.staging_tr_square;
    m.m_landing_zone = sm.landing_zone;
    m.m_landing_tr_square = sm.landing_tr_square;
    m.m_approach = sm.approach;
    m.m_overseas_distance = sm.overseas_distance;
    m.m_overland_distance = sm.overland_distance;
    m.m_overland_city = sm.overland_city;
    m.m_overseas_city = sm.overseas_city;
    m.m_target_city_count = sm.target_city_count;
    m.m_losses = sm.losses;
    // Both pointers get the same unit. They are null when the target is not found, which can
    // happen for spawn and KOTH missions, as those are kept without checking for a target.
    m.m_target = m.m_target_unit = find_unit(sm.target_id);
  };

  for (const SavedUnit& u : s.units) {
    AIUnit* unit = own_unit(u.id);
    // A unit lost since the values were captured is skipped; a current unit without a saved record
    // keeps the fields it has.
    if (!unit) continue;
    unit->m_land_mass = u.land_mass;
    unit->m_task = u.task;
    unit->m_task_target = u.task_target;
    unit->m_sea = u.sea;
    unit->m_coastal = u.coastal;
    unit->m_task_turns = u.task_turns;
    unit->m_stage_marks.clear();
    // A mark is kept even if its sighting is not found; its pointer is then null, so users of the
    // entry must test it.
    for (const SavedMark& mark : u.marks)
      unit->m_stage_marks[mark.sighting_id] = ThreatEntry{mark.action, mark.priority, sighting(mark.sighting_id)};
    unit->m_goal = u.goal;
    unit->m_goal2 = u.goal2;
    unit->m_aux = u.aux;
  }
  for (const SavedSighting& v : s.sightings) {
    AISighting* seen = sighting(v.id);
    if (!seen) continue;
    seen->m_land_mass = v.land_mass;
    seen->m_sea = v.sea;
    seen->m_coastal = v.coastal;
  }
  m_air_explorer_count = s.explorer_counts[0];
  m_land_explorer_count = s.explorer_counts[1];
  m_ground_explorer_count = s.explorer_counts[2];
  m_sea_explorer_count = s.explorer_counts[3];
  fill_map(m_explorers, s.explorers);
  m_home_expansion_done = s.flags[0];
  m_mission_demand = s.flags[1];
  m_early_phase_done = s.flags[2];
  m_early_transport_pending = s.flags[3];
  fill_map(m_satellites, s.satellites);
  for (auto [saved, missions] : {std::pair{&s.neutral_missions, &m_neutral_missions},
                                 std::pair{&s.enemy_missions, &m_enemy_missions}}) {
    missions->clear();
    for (const SavedMission& sm : *saved) {
      if (!find_unit(sm.target_id)) continue;  // the target is gone: so is the mission
      auto m = std::make_unique<CaptureMission>();
      fill_mission(*m, sm);
      missions->emplace(sm.target_id, std::move(m));
    }
  }
  m_threatened_cities.assign(s.threatened_cities.begin(), s.threatened_cities.end());
  set_next_land_mass_id(s.next_land_mass_id);
  m_regions.m_land_masses.clear();
  m_regions.m_seas.clear();
  // The third value restores what the saved region does not say: true builds land, false builds
  // sea.
  for (auto [saved, list, is_land] : {std::tuple{&s.land_masses, &m_regions.m_land_masses, true},
                                      std::tuple{&s.seas, &m_regions.m_seas, false}}) {
    for (const SavedRegion& sr : *saved) {
      auto region = std::make_unique<LandMass>(sr.ids, is_land);
      for (MapLoc l : sr.open) region->m_open_squares.insert(l.key());
      for (MapLoc l : sr.settled) region->m_settled_squares.insert(l.key());
      region->m_complete = sr.complete;
      region->m_city_squares = sr.cities;
      list->push_back(std::move(region));
    }
  }
  // The grids are not among the saved values, so they are rebuilt here, once both region lists are
  // filled; an earlier call would miss regions still to be added.
  m_regions.rebuild_grids();
  m_regions.m_land_masses_ready = s.land_masses_ready != 0;
  m_producer_priority.clear();
  for (const auto& [id, priority] : s.producer_priority) m_producer_priority[id] = priority;
  m_spare_byte = s.spare_byte;
  fill_map(m_threatened_units, s.threatened_units);
  fill_map(m_engineers, s.engineers);
  m_road_plans.clear();
  for (const SavedRoadPlan& p : s.road_plans)
    m_road_plans.push_back(RoadPlan{p.from, p.to, std::deque<MapLoc>(p.squares.begin(), p.squares.end())});
  m_mined_squares.clear();
  for (MapLoc l : s.mined_squares) m_mined_squares.insert(l.key());
  m_blocked_squares.clear();
  for (MapLoc l : s.blocked_squares) m_blocked_squares.insert(l.key());
  AIUnitMap* groups[9] = {&m_res_facs, &m_supply_units, &m_bases, &m_ports, &m_rockets,
                          &m_nukes,    &m_forts,        &m_carriers, &m_subs};
  for (int i = 0; i < 9; ++i) fill_map(*groups[i], s.groups[i]);
  m_ctf_spawns.clear();
  for (const SavedSpawn& sp : s.spawns) {
    auto spawn = std::make_unique<CtfSpawnMission>(sp.mission.target_square);
    fill_mission(*spawn, sp.mission);
    spawn->m_spawn_goal = sp.goal;
    spawn->m_spawn_value = sp.value;
    spawn->m_first_unit = own_unit(sp.first_unit);
    spawn->m_second_unit = own_unit(sp.second_unit);
    // The key is computed before the assignment empties spawn, since std::move by itself moves
    // nothing. Two saved spawns with one square would leave the later one.
    m_ctf_spawns[spawn->m_target_square.key()] = std::move(spawn);
  }
  fill_map(m_flag_units, s.flag_units);
  m_home_square = s.home_square;
  m_ctf_plan.unit_id = s.ctf_plan.unit_id;
  for (int i = 0; i < 4; ++i) m_ctf_plan.squares[i] = s.ctf_plan.squares[i];
  for (int i = 0; i < 2; ++i) m_ctf_plan.values[i] = s.ctf_plan.values[i];
  for (int i = 0; i < 3; ++i) fill_list(m_ctf_plan.lists[i], s.ctf_plan.lists[i]);
  m_koth_squares.clear();
  // If the holder is gone the square stays, with a null holder.
  for (const SavedKothSquare& k : s.koth_squares) m_koth_squares[k.square.key()] = own_unit(k.holder);
  m_koth_missions.clear();
  for (const SavedKothMission& k : s.koth_missions) {
    auto mission = std::make_unique<KothMission>();
    fill_mission(*mission, k.mission);
    mission->m_koth_squares = k.squares;
    mission->m_koth_land_mass = k.land_mass;
    m_koth_missions.push_back(std::move(mission));
  }
  m_koth_a = s.koth_a;
  m_koth_b = s.koth_b;
  fill_map(m_regicide_units, s.regicide_units);
  m_next_cap_prod_byte = s.rotation_bytes[0];
  m_next_imp_prod_byte = s.rotation_bytes[1];
  m_buypoint_byte = s.rotation_bytes[2];
  m_unused_int = s.unused_int;
  m_script = s.script;
}

// Builds the block afresh: the fields go into an AISavedState, which write_saved_state turns into
// the contents of m_saved_data. Returns the size of the result.
int32_t PluginAIPlayer::PrepSavedData() {
  m_saved_data.clear();
  AISavedState state;
  capture_state(state);
  write_saved_state(state, m_saved_data);
  return m_saved_data.size();
}

// Parses into a local state first, so a refused block leaves the player's plan fields as they
// were. The result is not plain success: an accepted block with no land mass and no sea is applied
// and still returns false.
bool PluginAIPlayer::read_saved_state() {
  AISavedState state;
  std::string error;
  const bool ok = read_saved_state_block(m_saved_data, state, error);
  // Cleared on both paths, so the block is read once; a second call would find it empty.
  m_saved_data.clear();
  if (!ok) {
    // A block that does not follow the format would leave half a plan: start fresh.
    log_line(ai_log_prefix(*this) + " Saved AI state refused: " + error);
    return false;
  }
  apply_state(state);
  return !state.land_masses.empty() || !state.seas.empty();
}
