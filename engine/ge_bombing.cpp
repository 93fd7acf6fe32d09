// Bombing, bombardment, range fire and nuclear explosions: the attacks that
// leave the attacker where it stands, and the explosion that wipes a square
// out below orbit.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/map_events.h"
#include "Source/unit_update_event.h"
#include "engine/combat_steps.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "settings/util.h"

using combat_steps::append_events;
using combat_steps::clamp32;
using combat_steps::gain_experience;
using combat_steps::lose_efficiency;
using combat_steps::loser_lists;
using combat_steps::wear_readiness;
using combat_steps::winner_bookkeeping;

namespace {

// Tested against the letter in the attacker's own table entry. A letter added here also needs a
// branch in bombard_attack: there D, k, l and M kill, c and m capture, and anything else ends in
// the QASSERT after the fight has been fought.
bool is_bombard_letter(char letter) {
  return letter == 'D' || letter == 'c' || letter == 'k' || letter == 'l' || letter == 'M' || letter == 'm';
}

// range_fire treats these in three ways: X and L kill or wear down, Y strikes like a bomb through
// apply_bomb_hit, and Z besieges a loaded host but simply kills an empty one.
bool is_range_letter(char letter) { return letter == 'X' || letter == 'L' || letter == 'Y' || letter == 'Z'; }

// Letters l and L reach only what stands on the ground: not a flying aircraft,
// not an orbital unit above ground level.
bool out_of_reach_of_landed_attack(const EngineUnit& target) {
  // The type is read without a null check, so callers must have checked m_type_info first, as
  // bombard_attack and range_fire do at their start.
  const UnitType& type = *target.m_type_info;
  if (type.is_air() && !target.m_landed) return true;
  if (type.is_orbital() && target.m_level != LEVEL_GROUND) return true;
  return false;
}

// The unit a bomb hits: the host itself or one of its direct cargo, each alike.
EngineUnit* pick_bomb_target(EngineUnit& host) {
  const auto n = static_cast<uint32_t>(host.m_cargo.size());
  // One draw covers the cargo and the host together. With three units aboard, 0 to 2 pick a cargo
  // unit and 3 picks the host, a chance of one in four for each. An empty host is still drawn for,
  // and is always the one hit.
  const uint32_t r = mt_random(n + 1);
  if (r >= n) return &host;
  EngineUnit* hit = host.m_cargo[r];
  return hit ? hit : &host;
}

// The movement an attack that stays in place costs, and the crippling rule:
// a unit crippled by this fight loses half its speed besides.
void pay_for_attack(GE& ge, EngineUnit& attacker, int32_t cost, bool crippled_before) {
  // The sum is kept in 64 bits and floored at zero. A unit with 7 moves, a cost of 2 and speed 5
  // is left with 5, or with 3 if this fight crippled it (5 / 2 rounds down to 2). A unit that was
  // crippled before the fight pays only the cost.
  int64_t moves = int64_t{attacker.m_moves} - cost;
  if (attacker.is_crippled() && !crippled_before && attacker.m_type_info) moves -= attacker.m_type_info->speed / 2;
  attacker.m_moves = clamp32(moves < 0 ? 0 : moves);
  ge.mark_dirty(UPDATE_MOVES);
  attacker.m_acted = true;
  ge.mark_dirty(UPDATE_ACTED);
}

}  // namespace

// Shared by bomb_attack and the Y shots of range_fire. A cargo unit that is hit dies outright, a
// producer hit itself loses efficiency, and any other host takes no damage. Whichever it was, the
// host then gains experience, loses readiness and is reported to its owner.
void GE::apply_bomb_hit(EngineUnit* attacker, EngineUnit* hit, EngineUnit* host, int32_t damage,
                        int32_t attacker_before, int32_t attacker_after, EventQueue& events) {
  if (!hit || !host) return;
  if (hit != host) {
    kill_unit(hit, UnitDeathReason::DEATH_BOMBED, attacker, events);
  } else if (host->m_type_info && host->m_type_info->is_producer) {
    if (lose_efficiency(*this, *host, damage)) mark_dirty(UPDATE_PROD_EFF);
    host->m_idle_turns = 0;
    // The damaged producer starts its current unit afresh at its new efficiency.
    EngineOrder* order = host->m_orders.current();
    if (order && order->m_kind == ORDER_PRODUCING)
      if (auto* production = dynamic_cast<ProductionEngineOrder*>(order)) {
        // This must come after lose_efficiency, because the time is worked out from the host's
        // efficiency as it now stands.
        production->m_turns_left = production_time(*host, production->m_unit_type, true);
        mark_dirty(UPDATE_ORDERS);
      }
  }
  // The host learns from the hits it took off the attacker: 10 before and 7 after count as 3.
  // range_fire passes 1 and 1, so a ranged Y hit gives the host nothing here.
  gain_experience(*this, *host, int64_t{attacker_before} - attacker_after);
  wear_readiness(*this, *host);
  emit_unit_update(*host, host->m_owner, events);
  scan_square(host->m_loc, events);
}

// The fight is settled on copies of the hits, then the bomb's target is drawn, the report is sent
// and only then are units changed or killed. A suicide run needs no moves and pays none, since it
// ends with the attacker's death. COMBAT_ATTACKER_GONE tells the caller that the attacker must not
// be used again.
int32_t GE::bomb_attack(EngineUnit* attacker, EngineUnit* defender, bool suicide, bool nuclear,
                        EventQueue& events) {
  if (!attacker || !defender || attacker == defender || !attacker->m_type_info || !defender->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  if (!valid_loc(attacker->m_loc) || !valid_loc(defender->m_loc)) return COMBAT_NOT_POSSIBLE;
  if (!suicide && attacker->m_moves < m_unit_db.bomb) return COMBAT_NOT_POSSIBLE;
  const UnitType& att_type = *attacker->m_type_info;
  const UnitType& def_type = *defender->m_type_info;
  // A nuke type makes every run a suicide run with a detonation, whatever flags the caller passed.
  if (att_type.is_nuke) suicide = nuclear = true;
  const UnitAttack entry = att_type.find_move_attack(defender->m_type);
  if (entry.attack_type != 'B') return COMBAT_NOT_POSSIBLE;

  // Hits, owners and squares are saved now because they are still needed after kill_unit has
  // removed a unit, for instance to scan the attacker's old square.
  const int32_t attacker_before = attacker->m_hits;
  const int32_t defender_before = defender->m_hits;
  const int32_t att_owner = attacker->m_owner;
  const int32_t def_owner = defender->m_owner;
  const MapLoc att_loc = attacker->m_loc;
  const MapLoc def_loc = defender->m_loc;
  const bool crippled_before = attacker->is_crippled();
  int32_t att_hits = attacker->m_hits;
  int32_t def_hits = defender->m_hits;
  std::vector<CombatRound> rounds;
  // No terrain and no neutral handicap for a bomb run.
  exchange_hits(att_hits, def_hits, att_type.damage, def_type.damage, entry.probability, 0,
                combat_handicap(att_owner), combat_handicap(def_owner), false, 100,
                clamp32(int64_t{attacker->m_readiness} - defender->m_readiness),
                m_gsi->m_rules.m_def_combat_crippled && crippled_before, defender->m_dug_in, rounds);
  // Drawn after the exchange, even when the attacker has lost. Moving or skipping the draw would
  // shift every later random result.
  EngineUnit* hit = pick_bomb_target(*defender);
  scan_from(attacker->m_type, attacker->m_level, att_owner, def_loc, events);

  // A won run on a defender that is no producer, hitting the defender itself,
  // changes nothing worth a report.
  if (att_hits == 0 || hit != defender || def_type.is_producer) {
    const std::vector<BasicId> none;
    send_combat_report(true, 'B', *attacker, att_hits, none, *defender, def_hits, none, rounds, events);
  }

  if (att_hits == 0) {
    winner_bookkeeping(*this, *defender, def_hits, int64_t{attacker_before} - att_hits, true, events);
    kill_unit(attacker, UnitDeathReason::DEATH_KILLED_ATTACKING, defender, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }

  // The defender's own hits stand; only the bomb's effect touches it.
  apply_bomb_hit(attacker, hit, defender, entry.damage, attacker_before, att_hits, events);
  // A suicide attacker gets no experience, payment or update, as it dies just below. A type that
  // is merely consumed_on_attack goes through all three first and dies afterwards.
  if (!suicide) {
    winner_bookkeeping(*this, *attacker, att_hits, int64_t{defender_before} - def_hits, false, events);
    pay_for_attack(*this, *attacker, m_unit_db.bomb, crippled_before);
    emit_unit_update(*attacker, att_owner, events);
  }
  scan_square(def_loc, events);
  if (suicide || att_type.consumed_on_attack) {
    kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    scan_square(att_loc, events);
    // The nuclear flag counts only together with suicide; a consumed attacker without both just
    // has the target square scanned again.
    if (suicide && nuclear)
      nuclear_detonation(def_loc, {att_owner, def_owner}, events);
    else
      scan_square(def_loc, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }
  // Tested after the moves are paid. A unit that crashes here is gone, so it must not go on to
  // draw defensive fire.
  if (out_of_fuel(*attacker)) {
    crash_unit(attacker, events);
    return COMBAT_ATTACKER_GONE;
  }
  if (defensive_fire(attacker, events) == DEFFIRE_DESTROYED) return COMBAT_ATTACKER_GONE;
  return COMBAT_ATTACKER_LIVES;
}

// Follows the same course as bomb_attack, with two differences: the moves are needed in every
// case, and a loaded host attacked with M or m is fought through one unit of its garrison. A
// non-null siege_defender marks such a siege from here to the end of the fight.
int32_t GE::bombard_attack(char letter, EngineUnit* attacker, EngineUnit* defender, EventQueue& events) {
  if (!attacker || !defender || attacker == defender || !attacker->m_type_info || !defender->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  if (!valid_loc(attacker->m_loc) || !valid_loc(defender->m_loc)) return COMBAT_NOT_POSSIBLE;
  if (attacker->m_moves < m_unit_db.bombard) return COMBAT_NOT_POSSIBLE;
  const UnitType& att_type = *attacker->m_type_info;
  const UnitType& def_type = *defender->m_type_info;
  const UnitAttack entry = att_type.find_move_attack(defender->m_type);
  if (!is_bombard_letter(entry.attack_type)) return COMBAT_NOT_POSSIBLE;
  if (!hosts_allow_bombard(*attacker)) return COMBAT_NOT_POSSIBLE;
  if (letter == 'l' && out_of_reach_of_landed_attack(*defender)) return COMBAT_NOT_POSSIBLE;

  EngineUnit* siege_defender = nullptr;
  int64_t probability = entry.probability;
  bool dug_in = defender->m_dug_in;
  if ((letter == 'M' || letter == 'm') && !defender->m_cargo.empty()) {
    siege_defender = pick_siege_defender(*defender);
    // INT_MAX stands for an unset probability and must stay untouched. Taking 10 off it would give
    // a number just below INT_MAX, which would slip past the test further down and be fought with.
    if (entry.probability != INT_MAX) probability -= def_type.siege_defender_value(siege_defender->m_type);
    // In a siege the host type's own setting replaces the defender's dug-in state.
    dug_in = def_type.dig_in_siege_bonus;
  }
  int64_t bonus = terrain_defence_bonus(entry, *defender);
  if (defender->m_landed) bonus += def_type.land_combat_factor;
  // Both values are 64 bits wide, so adding the land factor to an unset bonus cannot wrap round to
  // a negative number and hide it.
  if (probability >= INT_MAX || bonus >= INT_MAX) {
    QASSERT(!"attack probability or bonus unset");
    return COMBAT_NOT_POSSIBLE;
  }

  const int32_t attacker_before = attacker->m_hits;
  const int32_t defender_before = defender->m_hits;
  const int32_t att_owner = attacker->m_owner;
  const MapLoc att_loc = attacker->m_loc;
  const MapLoc def_loc = defender->m_loc;
  const int32_t def_id = defender->id();
  const bool crippled_before = attacker->is_crippled();
  int32_t att_hits = 0;
  int32_t def_hits = 0;
  exchange_and_report(letter, *attacker, *defender, siege_defender, probability, bonus, crippled_before, dug_in,
                      att_hits, def_hits, events);
  scan_from(attacker->m_type, attacker->m_level, att_owner, def_loc, events);

  if (att_hits == 0) {
    // A host under siege keeps its hits: they only stood for the garrison.
    winner_bookkeeping(*this, *defender, siege_defender ? defender_before : def_hits,
                       int64_t{attacker_before} - att_hits, true, events);
    kill_unit(attacker, UnitDeathReason::DEATH_KILLED_ATTACKING, defender, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }

  // A siege ends in win_siege instead of the kill or capture below, so M and m reach those
  // branches only when the host is empty.
  if (siege_defender) {
    win_siege(siege_defender, attacker, defender, attacker_before, att_hits, events);
  } else if (letter == 'k' || letter == 'l' || letter == 'D' || letter == 'M') {
    kill_unit(defender, UnitDeathReason::DEATH_KILLED_DEFENDING, attacker, events);
  } else if (letter == 'c' || letter == 'm') {
    // A capture from afar: the bombarding unit is not absorbed.
    lose_efficiency(*this, *defender, entry.damage);
    // capture_unit hands over all cargo still aboard, whatever its type, so the units this
    // attacker cannot capture have to die first.
    kill_uncapturable_cargo(attacker, defender, false, events);
    capture_unit(attacker, defender, events);
    // The id was saved before the fight, so this looks the prize up without reading it through a
    // pointer that might no longer be good.
    if (find_unit(def_id) == defender)
      scan_after_move(defender, events);
    else if (assert_switch_on())
      show_assertion("def == olddef", __FILE__, __LINE__);
  } else {
    QASSERT(!"bombardment letter without an effect");
  }

  if (att_type.consumed_on_attack) {
    scan_square(def_loc, events);
    // The attacker dies here without an update of its own, so the marks gathered so far are
    // dropped.
    clear_dirty();
    kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }
  // The bookkeeping comes before the payment because pay_for_attack compares the unit's crippled
  // state after the fight with crippled_before.
  winner_bookkeeping(*this, *attacker, att_hits, int64_t{defender_before} - def_hits, false, events);
  pay_for_attack(*this, *attacker, m_unit_db.bombard, crippled_before);
  emit_unit_update(*attacker, att_owner, events);
  scan_square(def_loc, events);
  if (out_of_fuel(*attacker)) {
    crash_unit(attacker, events);
    return COMBAT_ATTACKER_GONE;
  }
  if (defensive_fire(attacker, events) == DEFFIRE_DESTROYED) return COMBAT_ATTACKER_GONE;
  return COMBAT_ATTACKER_LIVES;
}

// Once a shot is fired the shooter survives whatever happens, so the result is
// COMBAT_ATTACKER_LIVES on a hit and on a miss alike. The sees flag is passed on to the combat
// report and decides whether the shooter gains experience.
int32_t GE::range_fire(EngineUnit* firer, bool sees, EngineUnit* target, EventQueue& events) {
  if (!firer || !target || firer == target || !firer->m_type_info || !target->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  if (!valid_loc(firer->m_loc) || !valid_loc(target->m_loc)) return COMBAT_NOT_POSSIBLE;
  const UnitType& fire_type = *firer->m_type_info;
  const UnitType& target_type = *target->m_type_info;
  // end_fire sets m_acted, which bars a second shot until the flag is cleared again. Capture
  // clears it for units with a range attack.
  if (firer->m_acted || fire_type.fire_range == 0 || fire_type.fire_damage == 0) return COMBAT_NOT_POSSIBLE;
  if (!fire_type.has_range_attack(0)) return COMBAT_NOT_POSSIBLE;
  if (distance(firer->m_loc, target->m_loc) > fire_type.fire_range) return COMBAT_NOT_POSSIBLE;
  const int32_t fire_owner = firer->m_owner;
  const int32_t target_owner = target->m_owner;
  if (target_owner == fire_owner) return COMBAT_NOT_POSSIBLE;
  if (m_relations && m_relations->may_stack(fire_owner, target_owner)) return COMBAT_NOT_POSSIBLE;
  const UnitAttack entry = m_unit_db.find_range_attack(firer->m_type, target->m_type);
  const char letter = entry.attack_type;
  if (!is_range_letter(letter)) return COMBAT_NOT_POSSIBLE;
  if (letter == 'L' && out_of_reach_of_landed_attack(*target)) return COMBAT_NOT_POSSIBLE;

  EngineUnit* siege_defender = nullptr;
  int64_t probability = entry.probability;
  bool dug_in = target->m_dug_in;
  if (letter == 'Z' && !target->m_cargo.empty()) {
    siege_defender = pick_siege_defender(*target);
    if (entry.probability != INT_MAX) probability -= target_type.siege_defender_value(siege_defender->m_type);
    dug_in = target_type.dig_in_siege_bonus;
  }
  int64_t bonus = terrain_defence_bonus(entry, *target);
  if (target->m_landed) bonus += target_type.land_combat_factor;
  if (probability >= INT_MAX) return COMBAT_NOT_POSSIBLE;

  // Drawn for every letter, before the exchange, so the generator runs alike.
  EngineUnit* hit = pick_bomb_target(*target);

  const int32_t target_before = target->m_hits;
  const MapLoc target_loc = target->m_loc;
  // The shooter fights with one nominal hit that only a miss can take: it
  // scores until it misses once, and wins only when the target has no hits left.
  int32_t shots = 1;
  int32_t target_hits = target->m_hits;
  std::vector<CombatRound> rounds;
  // With fire_damage 2, a target of 6 hits falls to three scores in a row; a miss after two ends
  // the fire with 2 left. The shooter's readiness is measured against a fixed 3, not against the
  // target's.
  exchange_hits(shots, target_hits, fire_type.fire_damage, 1, clamp32(probability), clamp32(bonus),
                combat_handicap(fire_owner), combat_handicap(target_owner), target_owner == -1,
                neutral_handicap(fire_owner), clamp32(int64_t{firer->m_readiness} - 3),
                m_gsi->m_rules.m_def_combat_crippled && firer->is_crippled(), dug_in, rounds);
  const bool won = shots != 0;

  const std::vector<BasicId> fire_lost;  // the shooter never loses cargo
  if (letter == 'Y') {
    if (!won || hit != target || target_type.is_producer) {
      const std::vector<BasicId> none;
      send_combat_report(sees, letter, *firer, shots, fire_lost, *hit, target_hits, none, rounds, events);
    }
  } else {
    std::vector<BasicId> target_lost;
    // The cargo losses must be known before the report is sent, yet their events should follow it.
    // They wait in this queue until the report is out.
    EventQueue local;
    if (won)
      collect_cargo_types(*target, target_lost);
    else if (letter != 'Z')
      // A siege shot never wears the host down, so it drops no cargo either.
      lose_cargo_to_damage(target, target_hits, firer, target_lost, local);
    send_combat_report(sees, letter, *firer, shots, fire_lost, siege_defender ? *siege_defender : *target,
                       target_hits, target_lost, rounds, events);
    append_events(local, events);
  }

  respot_unit(firer, target_owner, events);

  if (won) {
    if (letter == 'Y') {
      apply_bomb_hit(firer, hit, target, entry.damage, 1, 1, events);
    } else if (siege_defender) {
      win_siege(siege_defender, firer, target, 1, 1, events);
    } else {
      kill_unit(target, UnitDeathReason::DEATH_KILLED_DEFENDING, firer, events);
      scan_square(target_loc, events);
    }
  } else {
    // A lost shot has cost the shooter its one nominal hit, and the target gains experience for
    // just that one.
    gain_experience(*this, *target, 1);
    wear_readiness(*this, *target);
    // Only the kill letters wear a target down.
    if ((letter == 'X' || letter == 'L') && target->m_hits != target_hits) {
      target->m_hits = target_hits;
      mark_dirty(UPDATE_HITS);
    }
    emit_unit_update(*target, target->m_owner, events);
  }

  // Uses the saved hits because the target may be gone by now. A target brought from 8 to 3 counts
  // as 5, even for Y and Z, where the loss is not written back to it.
  if (sees) gain_experience(*this, *firer, int64_t{target_before} - target_hits);
  end_fire(firer, true, events);
  return COMBAT_ATTACKER_LIVES;
}

// Firing uses up the unit's whole turn: all remaining moves go, not a fixed cost as in
// pay_for_attack. With announce false the changes are only marked, and sending the update is left
// to the caller.
void GE::end_fire(EngineUnit* unit, bool announce, EventQueue& events) {
  if (!unit) return;
  wear_readiness(*this, *unit);
  if (unit->m_moves != 0) {
    unit->m_moves = 0;
    mark_dirty(UPDATE_MOVES);
  }
  unit->m_acted = true;
  mark_dirty(UPDATE_ACTED);
  if (announce) emit_unit_update(*unit, unit->m_owner, events);
}

void GE::shot_at_nothing(EngineUnit* firer, MapLoc loc, bool empty_square, EventQueue& events) {
  if (!firer) return;
  if (valid_loc(loc)) {
    send_explosion(firer->m_owner, loc, events);
    // If the square is not empty the shot shows an explosion and does nothing to the mine or road.
    if (empty_square) {
      const bool mine = m_map->mine_at(loc) != nullptr;
      const bool road = m_map->has_road(loc);
      // With both on the square a coin says which one the shot strikes.
      bool at_mine = mine;
      if (mine && road) at_mine = mt_random(2) == 0;
      if (at_mine) {
        // A percentage roll: a kmine of 25 succeeds on draws 0 to 24. If it fails the shot is
        // over; the road is not tried instead.
        if (static_cast<int64_t>(mt_random(100)) < m_unit_db.kmine) {
          m_map->remove_mine(loc);
          report_square_change(loc, false, events);
        }
      } else if (road) {
        if (static_cast<int64_t>(mt_random(100)) < m_unit_db.kroad) {
          m_map->clear_road(loc);
          // The mine flag is passed on because a mine may still lie here, when the coin chose the
          // road. After a removed mine the call above passes false.
          report_square_change(loc, mine, events);
        }
      }
    }
  }
  end_fire(firer, true, events);
}

void GE::nuclear_detonation(MapLoc loc, const std::vector<int32_t>& owners, EventQueue& events) {
  if (!valid_loc(loc)) return;
  // Everything below orbit goes, cargo with its carriers. Units that share the
  // square by treaty stand side by side at a level: each of them goes too.
  for (EngineUnit* (GE::*at_level)(MapLoc) const : {&GE::ground_unit_at, &GE::overflight_unit_at, &GE::sub_unit_at}) {
    // The square is looked up afresh after each death, as cargo goes with its carrier. The unit
    // count taken at the start bounds the loop, so it ends even if a unit were still found after
    // kill_unit.
    for (std::size_t guard = m_units.size(); guard > 0; --guard) {
      EngineUnit* unit = (this->*at_level)(loc);
      if (!unit) break;
      kill_unit(unit, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    }
  }
  for (int32_t p = 0; p < m_total_players; ++p) queue_event(std::make_unique<DetonationEvent>(p, loc, true), events);
  destroy_road(loc, events);
  if (m_map->mine_at(loc)) toggle_mine(-1, loc, events);  // clears whoever laid it
  if (m_gsi->m_rules.m_def_nuke_change && !m_map->is_wasteland(loc)) m_map->set_wasteland(loc);
  for (int32_t owner : owners) {
    // Leaves out the neutral owner, -1, who has no spots to clear and no one to notify.
    if (!valid_player(owner)) continue;
    // Orbit is missing from the list because units there survive the blast and their spots remain
    // true.
    for (int32_t level : {LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND})
      if (HardSpot* spot = spot_at_level(level, loc, owner))
        remove_hard_spot(level, spot->m_owner, loc, owner, events, ally_spot_on());
    auto update = std::make_unique<LocationUpdateEvent>(owner);
    // Road, mine and wasteland have to be settled above before this reads them, or the owners
    // would be sent the square as it was before the explosion.
    update->add_square(loc, m_map->terrain_at(loc), m_map->has_road(loc), m_map->resource_amount(loc), true,
                       m_map->mine_at(loc) != nullptr, m_map->is_wasteland(loc));
    queue_event(std::move(update), events);
  }
  scan_square(loc, events);
}
