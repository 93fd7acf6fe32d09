// The AI player's event handling: every event updates its model, and the hooked
// model operations keep its task groups, missions and regions in step.
#include <algorithm>
#include <cstdio>

#include "Source/combat_event.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// Used for log text only. Codes without a case, such as 10 or 13, give "Other".
const char* loss_reason_text(int32_t reason) {
  switch (reason) {
    case 0: return "Disband";
    case 1: case 2: case 3: case 4: return "Killed";
    case 5: return "Captured";
    case 6: return "Crashed";
    case 7: return "Transport Died";
    case 8: return "Collateral Damage";
    case 9: return "Consumed";
    case 11: return "Via Mine";
    default: return "Other";
  }
}

// Building a std::string from a null pointer is undefined behaviour, so a unit without a name gets
// an empty one.
std::string unit_name(const GameUnit& unit) { return unit.m_name.get() ? unit.m_name.get() : ""; }

std::string unit_line(const PluginAIPlayer& ai, const GameUnit& unit, const char* what) {
  return ai_log_prefix(ai) + "(" + std::to_string(unit.m_unit_id) + ") : " + what + ": " + unit_name(unit);
}

bool is_city(const GameUnit& unit) { return unit.m_type_rec && unit.m_type_rec->is_city_type; }

// Compares addresses and removes every occurrence, so a unit entered twice is gone after one call.
// An absent unit leaves the list as it was.
void erase_from(AIUnitList& list, const GameUnit* unit) {
  list.erase(std::remove(list.begin(), list.end(), unit), list.end());
}

}  // namespace

// ------------------------------------------------------------------ dispatch

void PluginAIPlayer::SetGameEvent(GameEvent* event) {
  if (!event) return;
  // Raised before the event is handled. units_of_type compares its cache against this number, so
  // its first call after an event rebuilds the index even if the unit count stayed the same.
  ++m_model_epoch;
  // The type code selects the case and the dynamic_cast then confirms the class. An event whose
  // class doesn't match its code changes nothing in the model apart from the epoch.
  switch (event->m_event_type) {
    case EVENT_SNAPSHOT:
      if (auto* e = dynamic_cast<GameSnapshot*>(event)) load_game_state(*e);
      break;
    case EVENT_TURN_BEGINS:
      if (auto* e = dynamic_cast<TurnEvent*>(event)) start_turn_info(*e);
      break;
    case EVENT_OTHER_TURN:
      if (auto* e = dynamic_cast<TurnEvent*>(event)) set_active_player(*e);
      break;
    case EVENT_LOCATION_UPDATE:
      if (auto* e = dynamic_cast<LocationUpdateEvent*>(event)) update_squares(*e);
      break;
    case EVENT_SIGHTING:
      // The record is copied because the event keeps its own unit, while add_sighting takes
      // ownership of what it is given.
      if (auto* e = dynamic_cast<SightingEvent*>(event); e && e->m_unit) add_sighting(std::make_unique<GameUnit>(*e->m_unit));
      break;
    case EVENT_SIGHTING_LOST:
      if (auto* e = dynamic_cast<SightingLostEvent*>(event)) {
        // An id that isn't held is skipped here. The owner must be read from the record before the
        // removal, as it is passed on as the actor.
        if (const GameUnit* s = sighting(e->m_sighting_id)) remove_sighting(e->m_sighting_id, 13, s->m_owner);
      }
      break;
    case EVENT_UNIT_UPDATE:
      if (auto* e = dynamic_cast<UnitUpdateEvent*>(event)) update_unit(*e);
      break;
    case EVENT_NEW_UNIT:
      if (auto* e = dynamic_cast<NewUnitEvent*>(event); e && e->m_unit) add_unit(std::make_unique<GameUnit>(*e->m_unit));
      break;
    case EVENT_UNIT_ORDERS:
      if (auto* e = dynamic_cast<UnitOrdersEvent*>(event)) update_unit_orders(*e);
      break;
    case EVENT_SIGHTING_DEATH:
      if (auto* e = dynamic_cast<SightingDeathEvent*>(event)) {
        if (sighting(e->m_sighting_id)) remove_sighting(e->m_sighting_id, e->m_reason, e->m_actor);
      }
      break;
    case EVENT_UNIT_DEATH:
      if (auto* e = dynamic_cast<UnitDeathEvent*>(event)) {
        const AIUnit* unit = own_unit(e->m_unit_id);
        // The square is copied first because the record is gone once remove_unit returns. It is
        // needed below: a death with reason 11 marks the square as mined, and an unknown unit
        // leaves it at the default location, which is then not entered.
        const MapLoc square = unit ? unit->m_loc : MapLoc{};
        remove_unit(e->m_unit_id, e->m_reason, e->m_killer_owner);
        log_line(loss_reason_text(e->m_reason));
        if (e->m_reason == 11 && !square.is_none()) m_mined_squares.insert(square.key());
      }
      break;
    case EVENT_COMBAT:
      if (auto* e = dynamic_cast<CombatEvent*>(event)) combat_report(*e);
      break;
    case EVENT_SUPPLY_BONUS:
      if (auto* e = dynamic_cast<ValueEvent*>(event)) set_supply_bonus(*e);
      break;
    case EVENT_PLAYER_INFO:
      if (auto* e = dynamic_cast<PlayerInfoEvent*>(event)) add_player(*e);
      break;
    case EVENT_RELATIONS:
      if (auto* e = dynamic_cast<RelationsEvent*>(event)) update_relations(*e);
      break;
    case EVENT_SCORE:
      if (auto* e = dynamic_cast<ScoreEvent*>(event)) load_scores(*e);
      break;
    case EVENT_TREATY_BROKEN:
      if (auto* e = dynamic_cast<TreatyEvent*>(event)) remove_treaty(*e);
      break;
    case EVENT_TREATY_ENTERED:
      if (auto* e = dynamic_cast<TreatyEvent*>(event)) add_treaty(*e);
      break;
    default:
      break;  // the turn report comes with StartYourTurn
  }
}

// ------------------------------------------------------------------ own units

void PluginAIPlayer::add_unit(std::unique_ptr<GameUnit> record) {
  if (!record) return;
  // The AI keeps its own record class with task, goal and region fields, so the plain record is
  // copied into an AIUnit. The raw pointer u stays usable after the move below, because moving a
  // unique_ptr hands over ownership without relocating the object.
  auto unit = std::make_unique<AIUnit>(*record);
  record.reset();
  AIUnit* u = unit.get();
  // A second record under a held id replaces the first: nothing may keep
  // pointing at the old one.
  if (auto old = m_units.find(u->m_unit_id); old != m_units.end()) forget_unit(old->second.get());
  GamePlayInterface::add_unit(std::move(unit));
  // Cities get a region and go through add_city, while other units are sorted into a task group. A
  // city therefore never passes through assign_task_group on this path.
  if (is_city(*u)) {
    log_line(unit_line(*this, *u, "City Captured"));
    m_missions_dirty = 1;
    place_new_city(*u);
    add_city(*u);
  } else {
    log_line(unit_line(*this, *u, "Unit Added"));
    assign_task_group(*u);
  }
}

// Files the city under its land mass and, if it is coastal, its sea. An id of -1 stands for no
// region.
void PluginAIPlayer::place_new_city(AIUnit& city) {
  const MapLoc loc = city.m_loc;
  city.m_coastal = m_regions.is_next_to_water(loc) ? 1 : 0;
  // Before the land masses are built there is nothing to look up. load_game_state fills in land
  // mass and coast for the cities later, through refresh_city_regions.
  if (!m_regions.m_land_masses_ready) {
    city.m_land_mass = -1;
    if (city.m_coastal) city.m_sea = -1;
    return;
  }
  LandMass* land = m_regions.land_mass_at(loc);
  // The city may stand on a square that belongs to no land mass yet. The square is added as land
  // and looked up again, and the result may still be null, which the code below allows for.
  if (!land) {
    std::vector<MapLoc> squares{loc};
    m_regions.add_land_squares(squares);
    land = m_regions.land_mass_at(loc);
    if (land && m_turn < 1) land->add_city_square(loc);
  }
  city.m_land_mass = land ? land->id() : -1;
  if (city.m_coastal) {
    // Joining comes before the lookup, so that sea_at can find the sea the city was just joined
    // to.
    m_regions.join_city_to_seas(loc);
    const LandMass* sea = m_regions.sea_at(loc);
    city.m_sea = sea ? sea->id() : -1;
  }
}

// Gives a new unit its standing task and enters it in the matching map. The task number is what
// undo_task later uses to find that map again, so both functions must agree on every number. A
// type that is in none of the lists keeps the task it has.
void PluginAIPlayer::assign_task_group(AIUnit& u) {
  const BasicId type = u.m_type;
  if (m_rules.m_def_regi_vc && type == m_rules.m_def_regi_vc_id) {
    u.m_task = 44;
    m_regicide_units[u.m_unit_id] = &u;
    return;
  }
  if (type_in_list(type, TL_SATELLITE)) {
    // Keeps satellites split between tasks 23 and 24 while squares remain unexplored. The first
    // gets 24, as 0 < 0 is false. It then counts in pile_one, so the second gets 23 (0 < 1) and
    // the third 24 again (1 < 1 is false). With nothing unexplored all held satellites count in
    // pile_two, and a new one gets 24.
    int32_t pile_one = 0, pile_two = 0;
    for (const auto& [id, sat] : m_satellites) {
      if (sat->m_task != 23 && m_unexplored > 0)
        ++pile_one;
      else
        ++pile_two;
    }
    u.m_task = pile_two < pile_one ? 23 : 24;
    m_satellites[u.m_unit_id] = &u;
    return;
  }
  struct Group {
    int list;
    int32_t task;
    AIUnitMap PluginAIPlayer::*map;
  };
  // The first matching row wins, so the order of the rows decides for a type that is in several
  // lists. The maps are named by member pointers because the table is static and shared by all AI
  // players, each with its own maps.
  static const Group kGroups[] = {
      {TL_ROCKET, 32, &PluginAIPlayer::m_rockets},     {TL_NUKE, 33, &PluginAIPlayer::m_nukes},
      {TL_ENGINEER, 27, &PluginAIPlayer::m_engineers}, {TL_RES_FAC, 25, &PluginAIPlayer::m_res_facs},
      {TL_SUPPLY, 26, &PluginAIPlayer::m_supply_units}, {TL_PORTS, 29, &PluginAIPlayer::m_ports},
      {TL_BASE, 30, &PluginAIPlayer::m_bases},         {TL_FORT, 31, &PluginAIPlayer::m_forts},
      {TL_CARRIER, 28, &PluginAIPlayer::m_carriers},   {TL_SUBS, 34, &PluginAIPlayer::m_subs},
  };
  for (const Group& g : kGroups)
    if (type_in_list(type, g.list)) {
      u.m_task = g.task;
      (this->*g.map)[u.m_unit_id] = &u;
      return;
    }
  if (type_in_list(type, TL_CTF_FLAGS)) {
    u.m_task = 36;
    m_flag_units[u.m_unit_id] = &u;
    refresh_ctf_plan();
  }
}

// The order matters. undo_task needs the unit's task and target and the missions still whole,
// forget_unit then clears the remaining pointers, and only after that does the base class take the
// record out of the model. An id that isn't held skips all of this and goes straight to the base
// class.
std::unique_ptr<GameUnit> PluginAIPlayer::remove_unit(int32_t unit_id, int32_t reason, int32_t actor) {
  AIUnit* unit = own_unit(unit_id);
  if (unit) {
    log_line(unit_line(*this, *unit, "Unit Removed"));
    undo_task(*unit);
    if (is_city(*unit)) {
      m_missions_dirty = 1;
      auto drop_by_city = [&](MissionMap& missions) {
        for (auto it = missions.begin(); it != missions.end();) {
          const CaptureMission& m = *it->second;
          // A lost city also ends the missions that depend on it: those that stage at its square,
          // have their transports staged there, or name it as their overland or overseas city.
          // Their units are released before the mission is erased, since the lists naming them go
          // with it.
          if (m.m_staging_area == unit->m_loc || m.m_staging_tr_square == unit->m_loc ||
              m.m_overland_city == unit_id || m.m_overseas_city == unit_id) {
            release_mission_units(*it->second);
            it = missions.erase(it);
            m_missions_changed = 1;
          } else {
            ++it;
          }
        }
      };
      drop_by_city(m_neutral_missions);
      drop_by_city(m_enemy_missions);
    }
    m_threatened_units.erase(unit_id);
    // Whatever its task said, nothing may keep pointing at the record.
    forget_unit(unit);
  }
  return GamePlayInterface::remove_unit(unit_id, reason, actor);
}

// Reverses what the task number stands for in the AI's books: lists, maps, counters and plan
// slots. It doesn't reset m_task itself. Tasks 5 to 7 are looked up in the neutral missions and 15
// to 21 in the enemy missions, both by m_task_target.
void PluginAIPlayer::undo_task(AIUnit& unit) {
  const int32_t task = unit.m_task;
  const int32_t id = unit.m_unit_id;
  // Takes the unit out of the first named list that holds it, in every mission
  // filed under its target; the last such mission counts the loss.
  auto leave_missions = [&](MissionMap& missions, std::initializer_list<AIUnitList CaptureMission::*> lists) {
    CaptureMission* found = nullptr;
    auto range = missions.equal_range(unit.m_task_target);
    for (auto it = range.first; it != range.second; ++it) {
      for (auto member : lists) {
        AIUnitList& list = (*it->second).*member;
        auto pos = std::find(list.begin(), list.end(), &unit);
        if (pos != list.end()) {
          list.erase(pos);
          found = it->second.get();
          // Leaves only the loop over the lists. The search goes on with the next mission under
          // the same target, so the unit can be taken out of several missions but out of one list
          // in each.
          break;
        }
      }
    }
    // Every tenth loss replans the mission: going from 9 to 10 does, from 10 to 11 doesn't. This
    // waits until the loop is over, so replanning can't disturb the iteration.
    if (found && ++found->m_losses % 10 == 0) replan_after_losses(*found);
  };
  using CM = CaptureMission;
  switch (task) {
    case 4:
      uncount_explorer(unit.m_type_rec);
      m_explorers.erase(id);
      break;
    case 5: leave_missions(m_neutral_missions, {&CM::m_att_tr, &CM::m_stg_tr}); break;
    case 6: case 7:
      leave_missions(m_neutral_missions, {&CM::m_attackers, &CM::m_attackers_for_tr, &CM::m_attackers_for_stg});
      break;
    case 15: leave_missions(m_enemy_missions, {&CM::m_air_supp}); break;
    case 16: case 17:
      leave_missions(m_enemy_missions, {&CM::m_land_supp, &CM::m_land_supp_stg, &CM::m_land_supp_tr});
      break;
    case 18: leave_missions(m_enemy_missions, {&CM::m_sea_supp}); break;
    case 19: leave_missions(m_enemy_missions, {&CM::m_att_tr, &CM::m_stg_tr}); break;
    case 20: case 21:
      leave_missions(m_enemy_missions, {&CM::m_attackers, &CM::m_attackers_for_tr, &CM::m_attackers_for_stg});
      break;
    case 8: case 9:
      for (auto& list : m_ctf_plan.lists) erase_from(list, &unit);
      break;
    // Tasks 10, 11 and 12 map to lists 0, 1 and 2 of the plan.
    case 10: case 11: case 12: erase_from(m_ctf_plan.lists[task - 10], &unit); break;
    case 23: case 24: m_satellites.erase(id); break;
    case 25: m_res_facs.erase(id); break;
    case 26: m_supply_units.erase(id); break;
    case 27: m_engineers.erase(id); break;
    case 29: m_ports.erase(id); break;
    case 30: m_bases.erase(id); break;
    case 31: m_forts.erase(id); break;
    case 32: m_rockets.erase(id); break;
    case 33: m_nukes.erase(id); break;
    case 34: m_subs.erase(id); break;
    case 28:
      // The group is broken up while the carrier is still in m_carriers, and the map entry goes
      // afterwards.
      break_up_carrier_group(unit);
      m_carriers.erase(id);
      break;
    case 35:
      erase_from(m_ctf_plan.lists[2], &unit);
      m_ctf_plan.unit_id = -1;
      break;
    case 36:
      // The flag unit leaves the map first, so that the refreshed plan is worked out without it.
      // The lists are swept after the refresh, which removes any entry that still names the unit.
      m_flag_units.erase(id);
      refresh_ctf_plan();
      for (auto& list : m_ctf_plan.lists) erase_from(list, &unit);
      break;
    case 37: case 38: {
      // The goal square is the key of the spawn mission. Only the unit's slot is emptied, the
      // first for task 37 and the second for 38, and the mission itself stays.
      auto it = m_ctf_spawns.find(unit.m_goal.key());
      if (it != m_ctf_spawns.end()) (task == 37 ? it->second->m_first_unit : it->second->m_second_unit) = nullptr;
      break;
    }
    case 39: {
      auto it = m_koth_squares.find(unit.m_goal.key());
      // The key stays in the map with a null holder, which marks the square as one still to be
      // held.
      if (it != m_koth_squares.end()) it->second = nullptr;
      break;
    }
    case 40: case 41: koth_planner_drop(unit); break;
    case 42: m_koth_a = -1; break;
    case 43: m_koth_b = -1; break;
    case 44: m_regicide_units.erase(id); break;
    case 45: remove_city(unit); break;
    default: break;
  }
}

// ------------------------------------------------------------------ sightings

void PluginAIPlayer::add_sighting(std::unique_ptr<GameUnit> record) {
  if (!record) return;
  auto unit = std::make_unique<AISighting>(*record);
  record.reset();
  AISighting* s = unit.get();
  // As in add_unit, pointers to a record already held under this id must be cleared before the
  // base class replaces it.
  if (auto old = m_sightings.find(s->m_unit_id); old != m_sightings.end()) forget_unit(old->second.get());
  GamePlayInterface::add_sighting(std::move(unit));
  assess_sighting(*s);
  if (is_city(*s) && m_regions.m_land_masses_ready) place_sighted_city(*s);
}

void PluginAIPlayer::place_sighted_city(AISighting& city) {
  const MapLoc loc = city.m_loc;
  m_missions_dirty = 1;
  city.m_coastal = m_regions.is_next_to_water(loc) ? 1 : 0;
  const TerrainCategory* cat = m_regions.category_at(loc);
  const int32_t kind = cat ? cat->category_type : -1;
  // A square without a category gets kind -1 and counts as not land. The city still receives a
  // land mass below, because add_land_squares is called for any square that has none. Only the sea
  // is reserved for coastal cities on a land kind.
  const bool land_kind = kind == TCT_LAND || kind == TCT_RIVER || kind == TCT_OTHER;
  if (land_kind && city.m_coastal) {
    m_regions.join_city_to_seas(loc);
    const LandMass* sea = m_regions.sea_at(loc);
    city.m_sea = sea ? sea->id() : -1;
  }
  if (!land_kind && !m_regions.land_mass_at(loc)) {
    std::vector<MapLoc> squares{loc};
    m_regions.add_land_squares(squares);
  }
  LandMass* land = m_regions.land_mass_at(loc);
  if (!land) {
    std::vector<MapLoc> squares{loc};
    m_regions.add_land_squares(squares);
    land = m_regions.land_mass_at(loc);
  }
  city.m_land_mass = land ? land->id() : -1;
  if (land) land->add_city_square(loc);
}

// Both mission maps are multimaps keyed by the target's id, so one target can have several
// missions, and erasing by key drops them all at once. m_missions_changed is set only if something
// was erased.
void PluginAIPlayer::drop_missions_targeting(int32_t unit_id) {
  for (MissionMap* missions : {&m_neutral_missions, &m_enemy_missions}) {
    // A dropped mission's units are free for other work.
    auto range = missions->equal_range(unit_id);
    for (auto it = range.first; it != range.second; ++it) release_mission_units(*it->second);
    if (missions->erase(unit_id) > 0) m_missions_changed = 1;
  }
}

// Missions against the sighting go first, then the marks and pointers to it, and last the record
// itself through the base class. The callers in SetGameEvent check that the sighting is held, but
// a null lookup is handled here too.
std::unique_ptr<GameUnit> PluginAIPlayer::remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) {
  drop_missions_targeting(unit_id);
  GameUnit* s = sighting(unit_id);
  for (auto& [id, unit] : m_threatened_units) {
    // The mark's entry is kept but neutralised. Clearing the action as well as the pointer
    // matters, as forget_unit clears only the pointer.
    auto it = unit->m_stage_marks.find(unit_id);
    if (it != unit->m_stage_marks.end()) {
      it->second.action = 0;
      it->second.sighting = nullptr;
    }
  }
  if (s) {
    if (is_city(*s)) m_missions_dirty = 1;
    forget_unit(s);
  }
  return GamePlayInterface::remove_sighting(unit_id, reason, actor);
}

// ------------------------------------------------------------------ updates

void PluginAIPlayer::update_unit(const UnitUpdateEvent& update) {
  const bool cargo_change = update.changed(UPDATE_CARGO);
  GameUnit* unit = find_unit(update.m_unit_id);
  if (cargo_change && unit) {
    log_line("[" + std::to_string(m_player) + "] Units Bug Pre for " + unit_name(*unit));
    for (int32_t id : unit->m_cargo) log_line(std::to_string(id));
  }
  // Must run before the base class applies the update, because the old owner is read from the
  // record and compared with the new one.
  if (unit && update.changed(UPDATE_OWNER) && is_city(*unit) && unit->m_owner != update.m_owner) {
    const int32_t old_owner = unit->m_owner;
    const int32_t new_owner = update.m_owner;
    // Owner -1 means neutral, and neutral and enemy targets are filed in separate maps. A city
    // going from -1 to player 2 has its missions moved from m_neutral_missions to
    // m_enemy_missions, and one going from 2 to -1 the other way.
    if (old_owner == -1 || new_owner == -1) {
      MissionMap& from = old_owner == -1 ? m_neutral_missions : m_enemy_missions;
      MissionMap& to = old_owner == -1 ? m_enemy_missions : m_neutral_missions;
      auto range = from.equal_range(update.m_unit_id);
      // The missions are taken out into a vector first. That leaves null pointers in the old map,
      // so the whole range is erased before anything else looks at it.
      std::vector<std::unique_ptr<CaptureMission>> moving;
      for (auto it = range.first; it != range.second; ++it) moving.push_back(std::move(it->second));
      from.erase(range.first, range.second);
      for (auto& mission : moving) {
        mission->m_target_owner = new_owner;
        if (new_owner != -1 && is_ally(new_owner)) {
          release_mission_units(*mission);  // dropped
          continue;
        }
        replan_mission(*mission);
        to.emplace(update.m_unit_id, std::move(mission));
      }
      m_missions_changed = 1;
    } else {
      // From one player to another the missions stay in the same map and only the target owner
      // changes. They are dropped if the new owner is an ally. erase returns the next iterator,
      // and the end of the range stays valid because other multimap elements aren't touched.
      auto range = m_enemy_missions.equal_range(update.m_unit_id);
      bool changed = false;
      for (auto it = range.first; it != range.second;) {
        it->second->m_target_owner = new_owner;
        changed = true;
        if (is_ally(new_owner)) {
          release_mission_units(*it->second);
          it = m_enemy_missions.erase(it);
        } else {
          ++it;
        }
      }
      if (changed) m_missions_changed = 1;
    }
  }
  GamePlayInterface::update_unit(update);
  unit = find_unit(update.m_unit_id);
  if (cargo_change && unit) {
    log_line("[" + std::to_string(m_player) + "] Units Bug Post for " + unit_name(*unit));
    for (int32_t id : unit->m_cargo) {
      const GameUnit* cargo = find_unit(id);
      log_line(cargo ? std::to_string(id) + " (" + unit_name(*cargo) + ")" : std::to_string(id) + " NOT FOUND");
    }
  }
}

// Works in two passes around the base class update. The first compares the event with the old map
// to find what is new, and the second sorts the new squares into regions by their updated terrain.
// After the base call the old state could no longer be told from the new.
void PluginAIPlayer::update_squares(const LocationUpdateEvent& event) {
  std::vector<MapLoc> newly_known, new_spawns;
  // The event's arrays run in parallel. Taking the shortest length keeps every index valid: with 5
  // locations and 4 terrain values, 4 squares are handled.
  const std::size_t n = std::min({event.m_locs.size(), event.m_mine_known.size(), event.m_mine.size(),
                                  event.m_wasteland.size(), event.m_terrain.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const MapLoc loc = event.m_locs[i];
    if (!on_map(loc)) continue;
    if (!is_known_square(loc)) {
      newly_known.push_back(loc);
      if (GamePlayInterface::m_ctf_spawns.count(loc.key())) new_spawns.push_back(loc);
    }
    // Records a mine only when it is news: known, present, not yet on the map and not on a blocked
    // square. A square that one of the AI's engineers has as its goal is left out as well.
    if (event.m_mine_known[i] && event.m_mine[i] && !has_mine(loc) && !m_blocked_squares.count(loc.key())) {
      bool engineer_goal = false;
      for (const auto& [id, engineer] : m_engineers)
        if (engineer->m_goal == loc) engineer_goal = true;
      if (!engineer_goal) m_mined_squares.insert(loc.key());
    }
    if (event.m_wasteland[i] && !is_wasteland(loc)) {
      // A square that has just become wasteland is no longer a city square for its land mass or
      // its sea, so it is taken out of both lists.
      for (LandMass* region : {m_regions.land_mass_at(loc), m_regions.sea_at(loc)}) {
        if (!region) continue;
        auto it = std::find(region->m_city_squares.begin(), region->m_city_squares.end(), loc);
        if (it != region->m_city_squares.end()) region->m_city_squares.erase(it);
      }
    }
  }
  GamePlayInterface::update_squares(event);
  std::vector<MapLoc> water, land;
  for (MapLoc loc : newly_known) {
    const TerrainCategory* cat = m_regions.category_at(loc);
    if (!cat) continue;
    if (cat->category_type == TCT_WATER || cat->category_type == TCT_SHALLOW)
      water.push_back(loc);
    else if ((cat->category_type == TCT_LAND || cat->category_type == TCT_RIVER ||
              cat->category_type == TCT_OTHER) && cat->id != CAT_BLANK)
      land.push_back(loc);
  }
  if (!land.empty() || !water.empty()) {
    if (!land.empty()) m_regions.add_land_squares(land);
    if (!water.empty()) m_regions.add_sea_squares(water);
    // New squares can complete a region, and the explorers working there are then freed.
    std::vector<LandMass*> completed;
    m_regions.check_all_complete(completed);
    release_explorers(completed);
  }
  // Left to the end so that the spawn squares are set up against the updated map and regions.
  for (MapLoc loc : new_spawns) set_up_ctf_square(loc);
}

// ------------------------------------------------------------------ game state

void PluginAIPlayer::load_game_state(const GameSnapshot& state) {
  // A second game state replaces every record the AI's containers point at.
  if (m_state_loaded) forget_all_units();
  GamePlayInterface::load_game_state(state);
  m_regions.clear();
  m_regions.allocate_grids();
  // A successful read of the saved state replaces all the set-up below. If the read fails, control
  // falls through and the regions and missions are built from the map.
  if (!m_saved_data.empty() && read_saved_state()) return;
  m_regions.build_land_masses();
  std::vector<LandMass*> completed;
  m_regions.refresh_city_regions(
      [](GameUnit& unit, const LandMassMap::CityRegion& region) {
        if (auto* own = dynamic_cast<AIUnit*>(&unit)) {
          own->m_land_mass = region.land_mass;
          own->m_coastal = region.coastal ? 1 : 0;
        } else if (auto* seen = dynamic_cast<AISighting*>(&unit)) {
          seen->m_land_mass = region.land_mass;
          seen->m_coastal = region.coastal ? 1 : 0;
        }
      },
      completed);
  release_explorers(completed);
  update_home_square();
  // The base class has a member of the same name holding the square keys, hidden here by the AI's
  // own map of missions. The qualified name is needed to reach the keys.
  for (int32_t key : GamePlayInterface::m_ctf_spawns) {
    const MapLoc square = MapLoc::from_key(key);
    m_ctf_spawns[key] = std::make_unique<CtfSpawnMission>(square);
    set_up_ctf_square(square);
  }
  for (int32_t key : m_koth_region) m_koth_squares[key] = nullptr;
}

// Explorers of a region that became complete have nothing left to find there.
void PluginAIPlayer::release_explorers(const std::vector<LandMass*>& completed) {
  for (const LandMass* region : completed) {
    const bool is_land = region->m_is_land != 0;
    for (auto it = m_explorers.begin(); it != m_explorers.end();) {
      AIUnit* unit = it->second;
      // Explorers of other regions are passed over. Those that match return to task 0, which
      // find_free_unit takes as free, and the land or sea explorer count drops with each so that
      // it agrees with m_explorers.
      if (!m_regions.explorer_works_in(*region, is_land, *unit)) {
        ++it;
        continue;
      }
      m_missions_changed = 1;
      unit->m_task = 0;
      unit->m_task_target = -1;
      --(is_land ? m_land_explorer_count : m_sea_explorer_count);
      it = m_explorers.erase(it);
    }
  }
}

// ------------------------------------------------------------------ sweeps

std::vector<AIUnitMap*> PluginAIPlayer::unit_maps() {
  // Lists the maps that hold plain AIUnit pointers without owning them. forget_unit and
  // forget_all_units both go through it, so a new map of this kind has to be added here, or it
  // would keep pointers to freed units.
  return {&m_explorers, &m_satellites, &m_threatened_units, &m_engineers, &m_res_facs, &m_supply_units,
          &m_bases,     &m_ports,      &m_rockets,          &m_nukes,     &m_forts,    &m_carriers,
          &m_subs,      &m_flag_units, &m_regicide_units};
}

// Clears every reference to the record by address, for own units and sightings alike. It must be
// called while the record still exists, before the base class replaces or frees it. Missions that
// targeted the unit stay, with their target pointers null, so code using those pointers has to
// allow for null.
void PluginAIPlayer::forget_unit(const GameUnit* unit) {
  if (!unit) return;
  for (AIUnitMap* map : unit_maps())
    for (auto it = map->begin(); it != map->end();) it = it->second == unit ? map->erase(it) : std::next(it);
  m_cities.erase(std::remove(m_cities.begin(), m_cities.end(), unit), m_cities.end());
  for (auto& [id, own] : m_units)
    if (auto* u = dynamic_cast<AIUnit*>(own.get()))
      for (auto& [sid, entry] : u->m_stage_marks)
        if (entry.sighting == unit) entry.sighting = nullptr;
  auto clear_mission = [unit](CaptureMission& m) {
    m.drop_unit(unit);
    if (m.m_target == unit) m.m_target = nullptr;
    if (m.m_target_unit == unit) m.m_target_unit = nullptr;
  };
  for (MissionMap* missions : {&m_neutral_missions, &m_enemy_missions})
    for (auto& [target, mission] : *missions) clear_mission(*mission);
  for (auto& [key, spawn] : m_ctf_spawns) {
    clear_mission(*spawn);
    if (spawn->m_first_unit == unit) spawn->m_first_unit = nullptr;
    if (spawn->m_second_unit == unit) spawn->m_second_unit = nullptr;
  }
  for (auto& mission : m_koth_missions) clear_mission(*mission);
  for (auto& [key, holder] : m_koth_squares)
    if (holder == unit) holder = nullptr;
  for (auto& list : m_ctf_plan.lists) erase_from(list, unit);
}

// Empties the containers outright without releasing units or undoing tasks, since the records
// themselves are about to be replaced. load_game_state refills the spawn missions and hill squares
// afterwards.
void PluginAIPlayer::forget_all_units() {
  for (AIUnitMap* map : unit_maps()) map->clear();
  m_cities.clear();
  m_neutral_missions.clear();
  m_enemy_missions.clear();
  m_ctf_spawns.clear();
  m_koth_missions.clear();
  m_koth_squares.clear();
  for (auto& list : m_ctf_plan.lists) list.clear();
}
