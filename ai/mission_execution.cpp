// Capture mission execution: attackers march on the target, transports gather
// at the staging area, units board, sail and go ashore, and support units
// escort the attackers or fire on what threatens them.
//
// Every command may change the model under the phase (units die, missions are
// dropped by the events it causes), so the phases walk snapshots of unit ids,
// look each unit up again, and stop as soon as m_missions_changed is set.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// What a phase does after one unit's command.
enum class Step { kGoOn, kAgain, kRestartList };

bool has_orders(const GameUnit& unit) { return !unit.m_orders.empty() && unit.m_cur_order >= 0; }

std::vector<int32_t> ids_of(const AIUnitList& list) {
  std::vector<int32_t> ids;
  for (const AIUnit* unit : list)
    if (unit) ids.push_back(unit->m_unit_id);
  return ids;
}

bool holds(const AIUnitList& list, const AIUnit* unit) {
  return std::find(list.begin(), list.end(), unit) != list.end();
}

bool sea_only(const GameUnit& unit) { return unit.m_type_rec && unit.m_type_rec->is_sea_only(); }

MapLoc staging_destination(const CaptureMission& m, const GameUnit& transport) {
  return sea_only(transport) ? m.m_staging_tr_square : m.m_staging_area;
}

// A carried unit whose attack on the target is a fight, not a capture, must
// step into the target's square, and it cannot step from a ship at sea. The
// square beside both the ship and the target where it goes ashore first (the
// landing zone when that will do); none when it can fight from where it is.
MapLoc shore_to_fight_from(const PluginAIPlayer& ai, const CaptureMission& m, const GameUnit& cargo) {
  const GameUnit* target = m.m_target_unit ? m.m_target_unit : m.m_target;
  const UnitType* type = cargo.m_type_rec;
  if (!target || !type || ai.distance(cargo.m_loc, m.m_target_square) > 1) return MapLoc();
  const char letter = type->find_move_attack(target->m_type).attack_type;
  if (letter == 'C' || letter == 's') return MapLoc();
  auto enterable = [&](MapLoc loc) {
    const TerrainCategory* ground = ai.m_regions.category_at(loc);
    return ground && type->can_enter(ground->id);
  };
  if (enterable(cargo.m_loc)) return MapLoc();
  auto fits = [&](MapLoc loc) {
    if (loc.is_none() || loc == m.m_target_square || !enterable(loc)) return false;
    if (ai.distance(loc, cargo.m_loc) > 1 || ai.distance(loc, m.m_target_square) > 1) return false;
    const GameUnit* there = ai.find_unit_at(loc, LEVEL_GROUND);
    return !there || there->m_owner == cargo.m_owner;
  };
  if (fits(m.m_landing_zone)) return m.m_landing_zone;
  for (int dir = 0; dir < 8; ++dir) {
    MapLoc loc = cargo.m_loc;
    if (ai.valid_loc(loc, XDir(dir), YDir(dir)) && fits(loc)) return loc;
  }
  return MapLoc();
}

// One threat to a mission: an enemy near one of its attackers.
struct MissionThreat {
  MapLoc loc;
  BasicId type;
  int32_t unit_id = -1;
  int32_t distance = 0;
};

}  // namespace

namespace {

// True once, when the events of a command changed a mission under the phase.
bool missions_changed(PluginAIPlayer& ai) {
  if (!ai.m_missions_changed) return false;
  ai.m_missions_changed = 0;
  return true;
}

// Visits the list's units by id, starting over when a visit asks for it. Each
// restart follows a unit leaving the list, so list size + 1 passes bound it.
template <class Visit>
StageResult walk_units(const AIUnitList& list, Visit visit) {
  for (std::size_t pass = 0, limit = list.size() + 1; pass < limit; ++pass) {
    bool restart = false;
    for (int32_t id : ids_of(list)) {
      const Step step = visit(id);
      if (step == Step::kAgain) return STAGE_AGAIN;
      if (step == Step::kRestartList) {
        restart = true;
        break;
      }
    }
    if (!restart) break;
  }
  return STAGE_DONE;
}

// The common move step of the phases for one unit and its destination.
Step common_move(PluginAIPlayer& ai, CaptureMission& m, int32_t unit_id, MapLoc dest) {
  AIUnit* unit = ai.own_unit(unit_id);
  if (!unit) return Step::kAgain;
  const int r = has_orders(*unit) ? ai.run_unit(unit_id) : ai.order_move_to(unit_id, dest, true);
  switch (r) {
    case RESULT_UNIT_GONE:
    case RESULT_LOW_FUEL:
      return Step::kAgain;
    case RESULT_ENEMY_SIGHTED:
      ai.react_until_done(unit_id);
      return Step::kAgain;
    default: break;
  }
  // The events of the command may have dropped this very mission.
  if (missions_changed(ai)) return Step::kAgain;
  if (r == RESULT_NOT_POSSIBLE) {
    if (AIUnit* again = ai.own_unit(unit_id)) ai.remove_from_mission(*again, m);
    return Step::kRestartList;
  }
  return Step::kGoOn;
}

// Where a Sea Only transport puts its cargo ashore: the landing transport
// square, or, while another unit holds it (an escort that came first, say), a
// free square of its kind beside the landing zone, the nearest.
MapLoc landing_square_for(const PluginAIPlayer& ai, const CaptureMission& m, const GameUnit& transport) {
  const MapLoc planned = m.m_landing_tr_square;
  auto free = [&](MapLoc loc) {
    const GameUnit* there = ai.find_unit_at(loc, LEVEL_GROUND);
    return !there || there->m_unit_id == transport.m_unit_id;
  };
  if (planned.is_none() || free(planned)) return planned;
  const UnitType* type = transport.m_type_rec;
  const LandMass* sea = ai.m_regions.sea_at(planned);
  MapLoc best;
  int32_t best_distance = INT_MAX;
  for (int dir = 0; dir < 8 && type && sea; ++dir) {
    MapLoc next = m.m_landing_zone;
    if (!ai.valid_loc(next, XDir(dir), YDir(dir)) || next == m.m_target_square || !sea->contains(next)) continue;
    const TerrainCategory* ground = ai.m_regions.category_at(next);
    if (!ground || !type->can_enter(ground->id) || !free(next)) continue;
    const int32_t d = ai.distance(transport.m_loc, next);
    if (d < best_distance) {
      best = next;
      best_distance = d;
    }
  }
  return best.is_none() ? planned : best;
}

// A free square of the unit's sea beside it that its type can enter, other than
// the one it is to leave free; none when there is no such square.
MapLoc square_aside(const PluginAIPlayer& ai, const GameUnit& unit, MapLoc keep_free) {
  const UnitType* type = unit.m_type_rec;
  const LandMass* sea = ai.m_regions.sea_at(unit.m_loc);
  for (int dir = 0; dir < 8 && type && sea; ++dir) {
    MapLoc next = unit.m_loc;
    if (!ai.valid_loc(next, XDir(dir), YDir(dir)) || next == keep_free || !sea->contains(next)) continue;
    const TerrainCategory* ground = ai.m_regions.category_at(next);
    if (ground && type->can_enter(ground->id) && !ai.find_unit_at(next, LEVEL_GROUND)) return next;
  }
  return MapLoc();
}

}  // namespace

// ------------------------------------------------------------------ phases

StageResult PluginAIPlayer::advance_attackers(CaptureMission& m) {
  m_missions_changed = 0;
  return walk_units(m.m_attackers, [&](int32_t id) {
    AIUnit* unit = own_unit(id);
    if (!unit || !holds(m.m_attackers, unit) || unit->m_moves <= 0) return Step::kGoOn;
    const Step step = common_move(*this, m, id, m.m_target_square);
    // Far from the target a refusal means the engine's search finds no way
    // there; near it, units before the target block the way for a while.
    if (step == Step::kRestartList)
      if (const AIUnit* failed = own_unit(id); failed && distance(failed->m_loc, m.m_target_square) > kNearTarget)
        note_refused(*failed, m.m_target_square);
    return step;
  });
}

StageResult PluginAIPlayer::advance_staging_transports(CaptureMission& m) {
  m_missions_changed = 0;
  return walk_units(m.m_stg_tr, [&](int32_t id) {
    AIUnit* unit = own_unit(id);
    if (!unit || !holds(m.m_stg_tr, unit)) return Step::kGoOn;
    const MapLoc dest = staging_destination(m, *unit);
    if (unit->m_loc != dest && unit->m_moves > 0) {
      const Step step = common_move(*this, m, id, dest);
      if (step != Step::kGoOn) return step;
      unit = own_unit(id);
      if (!unit) return Step::kAgain;
    }
    if (unit->m_loc == dest) {
      erase_unit(m.m_stg_tr, unit);
      append_unit(m.m_att_tr, unit);
      return Step::kAgain;
    }
    return Step::kGoOn;
  });
}

StageResult PluginAIPlayer::advance_to_staging(CaptureMission& m) {
  m_missions_changed = 0;
  for (AIUnitList CaptureMission::*member : {&CaptureMission::m_attackers_for_stg, &CaptureMission::m_land_supp_stg}) {
    AIUnitList& list = m.*member;
    const StageResult result = walk_units(list, [&](int32_t id) {
      AIUnit* unit = own_unit(id);
      if (!unit || !holds(list, unit) || unit->m_loc == m.m_staging_area || unit->m_moves <= 0) return Step::kGoOn;
      const Step step = common_move(*this, m, id, m.m_staging_area);
      if (step == Step::kRestartList)
        if (const AIUnit* failed = own_unit(id)) note_dead_end(*failed, m.m_staging_area);
      return step;
    });
    if (result != STAGE_DONE) return result;
  }
  return STAGE_DONE;
}

StageResult PluginAIPlayer::board_transports(CaptureMission& m) {
  m_missions_changed = 0;
  using List = AIUnitList CaptureMission::*;
  const std::pair<List, List> pairs[] = {{&CaptureMission::m_attackers_for_stg, &CaptureMission::m_attackers_for_tr},
                                         {&CaptureMission::m_land_supp_stg, &CaptureMission::m_land_supp_tr}};
  for (int32_t transport_id : ids_of(m.m_att_tr)) {
    AIUnit* transport = own_unit(transport_id);
    if (!transport || !holds(m.m_att_tr, transport)) continue;
    if (transport->m_loc != staging_destination(m, *transport)) continue;
    for (const auto& [from_member, to_member] : pairs) {
      AIUnitList& from = m.*from_member;
      AIUnitList& to = m.*to_member;
      // Every restart follows a unit that left the list (boarded or removed).
      for (std::size_t pass = 0, limit = from.size() + 1; pass < limit; ++pass) {
        bool restart = false;
        for (int32_t id : ids_of(from)) {
          AIUnit* unit = own_unit(id);
          transport = own_unit(transport_id);
          if (!transport) return STAGE_AGAIN;
          if (!unit || !holds(from, unit)) continue;
          // A unit that reaches the transport's square is examined once more, to load it.
          for (int look = 0; look < 2; ++look) {
            if (unit->m_loc == transport->m_loc && unit->m_host_id != transport_id) {
              TransferCommand load(CMD_TRANSFER, command_player(), id, unit->m_host_id, transport_id);
              send_ai_command(load);
              if (missions_changed(*this)) return STAGE_AGAIN;
            } else if (unit->m_loc != transport->m_loc && unit->m_moves > 0 && look == 0) {
              const int r = order_move_to(id, transport->m_loc, true);
              if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL) return STAGE_AGAIN;
              if (r == RESULT_ENEMY_SIGHTED) {
                react_until_done(id);
                return STAGE_AGAIN;
              }
              if (missions_changed(*this)) return STAGE_AGAIN;
              unit = own_unit(id);
              transport = own_unit(transport_id);
              if (!unit || !transport) return STAGE_AGAIN;
              if (r == RESULT_NOT_POSSIBLE) {
                remove_from_mission(*unit, m);
                restart = true;
                break;
              }
              if (r == 0 && unit->m_loc == transport->m_loc) continue;
            }
            break;
          }
          if (restart) break;
          unit = own_unit(id);
          transport = own_unit(transport_id);
          if (!unit || !transport) return STAGE_AGAIN;
          if (unit->m_host_id == transport_id) {
            erase_unit(from, unit);
            append_unit(to, unit);
            restart = true;
            break;
          }
        }
        if (!restart) break;
      }
    }
  }
  return STAGE_DONE;
}

StageResult PluginAIPlayer::sail_and_land(CaptureMission& m) {
  m_missions_changed = 0;
  for (std::size_t pass = 0, limit = m.m_att_tr.size() + 1; pass < limit; ++pass) {
    bool restart = false;
    for (int32_t id : ids_of(m.m_att_tr)) {
      AIUnit* transport = own_unit(id);
      if (!transport || !holds(m.m_att_tr, transport)) continue;
      const MapLoc dest = sea_only(*transport) ? landing_square_for(*this, m, *transport) : m.m_landing_zone;

      if (group_shares_target(*transport) && !transport_must_wait(m, *transport) && transport->m_loc != dest &&
          transport->m_moves > 0) {
        // A unit of our own that holds the only square to unload from (its
        // escort, say) makes way; else the transport would wait there for good.
        const GameUnit* there = sea_only(*transport) ? find_unit_at(dest, LEVEL_GROUND) : nullptr;
        if (AIUnit* blocker = there ? own_unit(there->m_unit_id) : nullptr;
            blocker && blocker != transport && blocker->m_moves > 0 && blocker->m_host_id == NO_UNIT_ID) {
          if (const MapLoc aside = square_aside(*this, *blocker, dest); !aside.is_none()) {
            const int32_t blocker_id = blocker->m_unit_id;
            const int r = order_move_to(blocker_id, aside, true);
            if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
            if (r == RESULT_ENEMY_SIGHTED) {
              react_until_done(blocker_id);
              return STAGE_AGAIN;
            }
            if (missions_changed(*this)) return STAGE_AGAIN;
            transport = own_unit(id);
            if (!transport) return STAGE_AGAIN;
          }
        }
        const int r = has_orders(*transport) ? run_unit(id) : order_move_to(id, dest, true);
        if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL) return STAGE_AGAIN;
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(id);
          return STAGE_AGAIN;
        }
        if (missions_changed(*this)) return STAGE_AGAIN;
        if (r == RESULT_NOT_POSSIBLE) {
          // The transport cannot sail: the whole mission is given up.
          drop_mission(m);
          return STAGE_AGAIN;
        }
        transport = own_unit(id);
        if (!transport) return STAGE_AGAIN;
      }

      if (transport->m_loc == dest) {
        const std::vector<int32_t> cargo = transport->m_cargo;
        const bool drop_first = transport->m_type_rec && transport->m_type_rec->drop_unhosted_only;
        for (int32_t cargo_id : cargo) {
          AIUnit* unit = own_unit(cargo_id);
          if (!unit || unit->m_task_target != transport->m_task_target) continue;
          if (unit->is_attack_task()) {
            erase_unit(m.m_attackers_for_tr, unit);
            erase_unit(m.m_attackers_for_stg, unit);
            append_unit(m.m_attackers, unit);
          } else {
            erase_unit(m.m_land_supp_stg, unit);
            erase_unit(m.m_land_supp_tr, unit);
            append_unit(m.m_land_supp, unit);
          }
          if (drop_first)
            order_drop_and_move(cargo_id, m.m_target_square, false);
          else if (const MapLoc shore = shore_to_fight_from(*this, m, *unit); !shore.is_none())
            order_move_by(cargo_id, shore, m.m_target_square, false);
          else
            order_move_to(cargo_id, m.m_target_square, false);
          if (missions_changed(*this)) return STAGE_AGAIN;
          transport = own_unit(id);
          if (!transport) return STAGE_AGAIN;
        }
      }

      if (group_shares_target(*transport) && (!m.m_attackers.empty() || !m.m_attackers_for_tr.empty())) continue;
      // Emptied (or nothing to wait for): back to the staging area.
      erase_unit(m.m_att_tr, transport);
      append_unit(m.m_stg_tr, transport);
      const MapLoc home = staging_destination(m, *transport);
      if (transport->m_moves <= 0) {
        order_move_to(id, home, false);
      } else {
        const int r = order_move_to(id, home, true);
        if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(id);
          return STAGE_AGAIN;
        }
        if (missions_changed(*this)) return STAGE_AGAIN;
        if (r == RESULT_NOT_POSSIBLE)
          if (AIUnit* again = own_unit(id)) remove_from_mission(*again, m);
      }
      if (missions_changed(*this)) return STAGE_AGAIN;
      restart = true;
      break;
    }
    if (!restart) break;
  }
  return STAGE_DONE;
}

StageResult PluginAIPlayer::escort_and_support(CaptureMission& m) {
  m_missions_changed = 0;
  // A unit sent home after its fuel warning keeps going while new sightings stop it.
  auto go_home_now = [this](int32_t id) {
    int r = order_go_home(id, true);
    for (int i = 0; r == RESULT_ENEMY_SIGHTED && i < kMaxMissionRetries; ++i) r = run_unit(id);
  };
  for (AIUnitList CaptureMission::*member : {&CaptureMission::m_air_supp, &CaptureMission::m_land_supp}) {
    const AIUnit* escorted = nullptr;
    int32_t best = INT_MAX;
    for (const AIUnit* attacker : m.m_attackers) {
      if (!attacker) continue;
      const int32_t d = distance(attacker->m_loc, m.m_target_square);
      if (!escorted || d < best) {
        escorted = attacker;
        best = d;
      }
    }
    const int32_t escorted_id = escorted ? escorted->m_unit_id : -1;
    for (int32_t id : ids_of(m.*member)) {
      AIUnit* unit = own_unit(id);
      if (!unit || !holds(m.*member, unit) || unit->m_moves <= 0) continue;
      if (escorted_id != -1) {
        const int r = order_escort(id, escorted_id, true);
        if (r == RESULT_UNIT_GONE) return STAGE_AGAIN;
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(id);
          return STAGE_AGAIN;
        }
        if (r == RESULT_LOW_FUEL) {
          go_home_now(id);
          return STAGE_AGAIN;
        }
        // No way to the unit it escorts: free it for another mission rather
        // than search again every turn.
        if (r == RESULT_NOT_POSSIBLE) {
          if (AIUnit* failed = own_unit(id)) {
            note_refused(*failed, m.m_target_square);
            remove_from_mission(*failed, m);
          }
          continue;
        }
      } else if (unit->m_type_rec && unit->m_type_rec->range > 0) {
        const int r = order_go_home(id, true);
        if (r == RESULT_UNIT_GONE || r == RESULT_LOW_FUEL) return STAGE_AGAIN;
        if (r == RESULT_ENEMY_SIGHTED) {
          react_until_done(id);
          return STAGE_AGAIN;
        }
        if (r == RESULT_NOT_POSSIBLE && order_patrol(id, m.m_target_square, true) == RESULT_UNIT_GONE)
          return STAGE_AGAIN;
      }
      if (missions_changed(*this)) return STAGE_AGAIN;
    }
  }

  return walk_units(m.m_sea_supp, [&](int32_t id) {
    AIUnit* unit = own_unit(id);
    if (!unit || !holds(m.m_sea_supp, unit) || unit->m_moves <= 0) return Step::kGoOn;
    if (unit->m_orders.empty()) {
      const int32_t target = sea_escort_target(m);
      if (target == -1) {
        remove_from_mission(*unit, m);
        return Step::kRestartList;
      }
      order_escort(id, target, false);
      if (missions_changed(*this)) return Step::kAgain;
    }
    const int r = run_unit(id);
    if (r == RESULT_UNIT_GONE) return Step::kAgain;
    if (r == RESULT_ENEMY_SIGHTED) {
      react_until_done(id);
      return Step::kAgain;
    }
    if (r == RESULT_LOW_FUEL) {
      go_home_now(id);
      return Step::kAgain;
    }
    if (r == RESULT_NOT_POSSIBLE) {
      if (AIUnit* failed = own_unit(id)) {
        note_refused(*failed, m.m_landing_tr_square);
        remove_from_mission(*failed, m);
      }
      return Step::kRestartList;
    }
    return missions_changed(*this) ? Step::kAgain : Step::kGoOn;
  });
}

// ------------------------------------------------------------------ support fire

StageResult PluginAIPlayer::support_fire_stage() {
  m_missions_changed = 0;
  // Each restart follows a change of the missions; a game that keeps changing
  // them under us still ends the stage.
  for (int restarts = 0; restarts < kMaxMissionRetries; ++restarts) {
    bool restart = false;
    std::vector<std::pair<int32_t, CaptureMission*>> order;
    for (auto& [target, mission] : m_enemy_missions) order.emplace_back(target, mission.get());
    for (const auto& [target, mission] : order) {
      // Only missions still held by the map are looked at.
      bool present = false;
      auto range = m_enemy_missions.equal_range(target);
      for (auto it = range.first; it != range.second && !present; ++it) present = it->second.get() == mission;
      if (!present) continue;
      support_fire(*mission);
      if (m_missions_changed) {
        m_missions_changed = 0;
        restart = true;
        break;
      }
    }
    if (!restart) break;
  }
  return STAGE_DONE;
}

void PluginAIPlayer::support_fire(CaptureMission& m) {
  if (m.m_attackers.empty() || (m.m_air_supp.empty() && m.m_sea_supp.empty() && m.m_land_supp.empty())) return;
  if (!m_unit_db) return;

  std::vector<MissionThreat> threats;
  for (const auto& [id, record] : m_sightings) {
    const GameUnit* seen = record.get();
    if (!seen || id == m.m_target_id || (seen->m_owner != -1 && is_ally(seen->m_owner))) continue;
    const AIUnit* nearest = nullptr;
    int32_t nearest_distance = INT_MAX;
    for (const AIUnit* attacker : m.m_attackers) {
      if (!attacker) continue;
      const int32_t d = distance(seen->m_loc, attacker->m_loc);
      if (d > m_script.m_threat_tolerance || (nearest && d >= nearest_distance)) continue;
      if (m_unit_db->find_move_attack(seen->m_type, attacker->m_type).attack_type == ATT_CANT &&
          m_unit_db->find_range_attack(seen->m_type, attacker->m_type).attack_type == ATT_CANT)
        continue;
      nearest = attacker;
      nearest_distance = d;
    }
    if (nearest) threats.push_back(MissionThreat{seen->m_loc, seen->m_type, id, nearest_distance});
  }
  std::stable_sort(threats.begin(), threats.end(),
                   [](const MissionThreat& a, const MissionThreat& b) { return a.distance < b.distance; });

  for (const MissionThreat& threat : threats) {
    if (!find_unit(threat.unit_id)) continue;
    for (int32_t id : ids_of(m.m_land_supp)) {
      if (!find_unit(threat.unit_id)) break;
      AIUnit* unit = own_unit(id);
      if (!unit || !holds(m.m_land_supp, unit) || !unit->m_type_rec) continue;
      const int32_t range = unit->m_type_rec->fire_range;
      if (range <= 0 || unit->m_acted || distance(unit->m_loc, threat.loc) >= range) continue;
      if (m_unit_db->find_range_attack(unit->m_type, threat.type).attack_type == ATT_CANT) continue;
      order_range_fire(id, threat.loc, true);
      if (m_missions_changed) return;  // the mission itself may be gone
    }

    // Each restart of the walk follows a lost unit or a new sighting.
    for (std::size_t walk = 0, limit = 2 * m.m_air_supp.size() + 2; walk < limit; ++walk) {
      bool restart = false;
      for (int32_t id : ids_of(m.m_air_supp)) {
        if (!find_unit(threat.unit_id)) break;
        AIUnit* unit = own_unit(id);
        if (!unit || !holds(m.m_air_supp, unit)) continue;
        const int32_t moves = unit->m_moves;
        const int32_t gap = distance(unit->m_loc, threat.loc);
        if (moves < gap) continue;
        if (m_unit_db->find_move_attack(unit->m_type, threat.type).attack_type == ATT_CANT) continue;
        if (gap != 1) {
          std::vector<MapLoc> path;
          int32_t cost = 0;
          if (!path_cost(*unit, unit->m_loc, threat.loc, path, cost, true) || cost > moves) continue;
        }
        int r = order_move_to(id, threat.loc, true);
        for (int i = 0; r == RESULT_LOW_FUEL && i < kMaxMissionRetries; ++i) r = run_unit(id);
        if (r == RESULT_ENEMY_SIGHTED) react_until_done(id);
        if (r == RESULT_NOT_POSSIBLE || r == RESULT_ALREADY_ACTED) {
          if (assert_switch_on()) show_assertion("false", "BRNCaptureMission", 895);
        }
        if (m_missions_changed) return;
        if (r == RESULT_UNIT_GONE || r == RESULT_ENEMY_SIGHTED) {
          restart = true;
          break;
        }
      }
      if (!restart) break;
    }
  }
}
