// Combat resolution: the attack-letter dispatch, the hit exchange every fight
// uses, terrain, experience, the combat report, sieges, and the kill attacks
// with their melee and detonation variants.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/unit_update_event.h"
#include "engine/combat_steps.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

using combat_steps::append_events;
using combat_steps::clamp32;
using combat_steps::loser_lists;
using combat_steps::winner_bookkeeping;

// Either letter makes kill_attack fight a member of the defender's cargo, as long as that cargo is
// not empty.
bool is_siege_letter(char letter) { return letter == 'S' || letter == 's'; }

}  // namespace

// A player without a seat gets 100, which leaves its weight in combat_chance unscaled.
int32_t GE::combat_handicap(int32_t player) const {
  const PlayerConfig* s = seat(player);
  return s ? s->m_combat_handicap : 100;
}

int32_t GE::neutral_handicap(int32_t player) const {
  const PlayerConfig* s = seat(player);
  return s ? s->m_neutral_handicap : 100;
}

char GE::attack_letter(const EngineUnit& attacker, const EngineUnit& defender) const {
  return m_unit_db.find_move_attack(attacker.m_type, defender.m_type).attack_type;
}

// Each side gets a weight and the chance is the attacker's share of the total, in percent.
// Probability 60 with no bonus and both handicaps at 100 gives weights 60 and 40, so 60. A
// handicap divides its own side's weight: 200 for the attacker makes it 30 against 40, so 42.
// Crippled at handicap 100 gives 31 against 40, so 43.
int32_t GE::combat_chance(int32_t probability, int32_t bonus, int32_t attacker_handicap, int32_t defender_handicap,
                          bool defender_neutral, int32_t neutral_handicap, int32_t readiness_difference,
                          bool attacker_crippled, bool defender_dug_in) const {
  // Keeping this within 1 to 99 leaves both sides a positive share before the handicaps are
  // applied.
  const int64_t t = std::clamp<int64_t>(int64_t{probability} + bonus, 1, 99);
  // The set-up screen accepts only handicaps above 0; anything else from a
  // file counts as the strongest it accepts rather than dividing by zero.
  const int64_t att_hc = std::max<int32_t>(attacker_handicap, 1);
  const int64_t def_hc = std::max<int32_t>(defender_handicap, 1);
  int64_t a = t * 100 / att_hc;
  int64_t b = (100 - t) * 100 / def_hc;
  // Values under 100 weaken a neutral defender: at 50 a weight of 40 drops to 20, and 60 against
  // 20 gives a chance of 75.
  if (defender_neutral) b = b * neutral_handicap / 100;
  if (attacker_crippled) a = a / 2 + 1;
  // This halving stacks with the one for a crippled attacker: 60 becomes 31, then 16. The added 1
  // keeps a small weight from reaching 0.
  if (m_gsi->m_rules.m_def_combat_digin && defender_dug_in) a = a / 2 + 1;
  // Both weights 0 (handicaps far above 100 x t): neither side is favoured.
  int64_t chance = a + b != 0 ? a * 100 / (a + b) : 50;
  // Readiness is applied after the ratio, so each point of difference moves the result by three
  // whole percentage points, in either direction.
  if (m_gsi->m_rules.m_def_combat_ueff) chance += 3 * int64_t{readiness_difference};
  // The final clamp leaves both sides a chance in every round, however lopsided the weights are.
  return static_cast<int32_t>(std::clamp<int64_t>(chance, 1, 99));
}

// Fights round by round on the caller's hit counters, which are changed in place, and appends each
// round to the list. One side is hit per round, so a fight ends with at most one counter newly at
// 0. The return value is 0 in every case; callers read the outcome from the counters.
int32_t GE::exchange_hits(int32_t& attacker_hits, int32_t& defender_hits, int32_t attacker_damage,
                          int32_t defender_damage, int32_t probability, int32_t bonus, int32_t attacker_handicap,
                          int32_t defender_handicap, bool defender_neutral, int32_t neutral_handicap,
                          int32_t readiness_difference, bool attacker_crippled, bool defender_dug_in,
                          std::vector<CombatRound>& rounds) {
  const int32_t chance = combat_chance(probability, bonus, attacker_handicap, defender_handicap, defender_neutral,
                                       neutral_handicap, readiness_difference, attacker_crippled, defender_dug_in);
  // When neither side can lose hits the fight could never end.
  if (attacker_damage <= 0 && defender_damage <= 0) return 0;
  while (defender_hits > 0 && attacker_hits > 0) {
    const int32_t roll = static_cast<int32_t>(mt_random(100)) + 1;
    // The comparison includes the chance itself, so a chance of 60 is won by rolls 1 to 60.
    if (roll <= chance) {
      // The first field tells who was hit, 0 for the defender and 1 for the attacker. The damage
      // is recorded in full even when fewer hits were left: 5 hits under damage 2 go 3, 1, 0, with
      // three rounds of 2.
      rounds.push_back(CombatRound{0, attacker_damage});
      defender_hits = std::max(0, clamp32(int64_t{defender_hits} - attacker_damage));
    } else {
      rounds.push_back(CombatRound{1, defender_damage});
      attacker_hits = std::max(0, clamp32(int64_t{attacker_hits} - defender_damage));
    }
  }
  return 0;
}

// Finds the attack entry's value for the ground the defender stands on. The result is added to the
// attacker's probability, so a negative value is what helps the defender. Units that are not on
// the ground in the sense of the checks below get 0.
int32_t GE::terrain_defence_bonus(const UnitAttack& entry, const EngineUnit& defender) const {
  const UnitType* type = defender.m_type_info;
  if (!type || type->ignore_terrain_on_defense) return 0;
  if (type->is_air() && !defender.m_landed) return 0;
  if (type->is_orbital() && defender.in_orbit()) return 0;
  if (type->is_sub_level() && defender.is_sub_level()) return 0;
  if (!valid_loc(defender.m_loc)) return 0;
  // The map holds terrain pictures; the bonus list names terrain categories.
  const TerrainCategory* category = m_terr_db.category_of_terrain(m_map->terrain_at(defender.m_loc));
  if (!category) return 0;
  // Only the low 16 bits of the listed terrain are compared with the category id, and the first
  // match decides.
  for (const TerrainValue& tb : entry.terrain_bonus)
    if (static_cast<uint16_t>(tb.terrain & 0xFFFF) == category->id) return tb.value;
  return 0;
}

// Returns true only when the level rises, which tells the caller to mark the level for the unit's
// update. The points are added first, so they grow even when the rule is off or the level no
// longer can.
bool GE::add_experience(EngineUnit* unit, int32_t hits) {
  if (!unit) return false;
  unit->m_experience = clamp32(int64_t{unit->m_experience} + hits);
  if (!m_gsi->m_rules.m_def_combat_uexp || unit->m_experience_level >= 2 || !unit->m_type_info) return false;
  const int32_t level = unit->m_type_info->experience_level(unit->m_experience);
  // A level is raised but not lowered here, and may jump by more than one if enough points arrive
  // at once.
  if (level <= unit->m_experience_level) return false;
  unit->m_experience_level = level;
  return true;
}

// Builds one report and queues a copy for each side. It reads both units, so it has to run before
// the loser is killed. The round list is moved into the report and comes back empty.
void GE::send_combat_report(bool attacker_sees, char letter, const EngineUnit& attacker, int32_t attacker_hits,
                            const std::vector<BasicId>& attacker_lost, const EngineUnit& defender,
                            int32_t defender_hits, const std::vector<BasicId>& defender_lost,
                            std::vector<CombatRound>& rounds, EventQueue& events) {
  (void)defender_hits;  // the report tells who won, not the hits
  auto report = std::make_unique<CombatEvent>(attacker.m_owner);
  report->m_attacker_won = attacker_hits != 0;
  // In a siege the caller passes the garrison unit as defender, so a lost siege names that unit
  // here and not its host.
  report->m_loser_id = report->m_attacker_won ? defender.id() : attacker.id();
  report->m_att_loc = attacker.m_loc;
  report->m_def_loc = defender.m_loc;
  report->m_att_type = attacker.m_type;
  report->m_def_type = defender.m_type;
  report->m_att_name = attacker.m_name;
  report->m_def_name = defender.m_name;
  report->m_att_owner = attacker.m_owner;
  report->m_def_owner = defender.m_owner;
  report->m_att_eff = attacker.m_prod_eff;
  report->m_def_eff = defender.m_prod_eff;
  report->m_attack_type = letter;
  report->m_rounds = std::move(rounds);
  rounds.clear();
  report->m_att_losses = attacker_lost;
  report->m_def_losses = defender_lost;
  report->m_turn = m_turn;

  // The copy has to be taken before the original is moved into the queue. An attacker that may not
  // see the report gets an explosion on the defender's square instead, while the defender's owner
  // still gets the full report.
  std::unique_ptr<CombatEvent> for_defender(report->clone());
  for_defender->m_player = defender.m_owner;
  if (attacker_sees)
    queue_event(std::move(report), events);
  else
    send_explosion(attacker.m_owner, defender.m_loc, events);
  queue_event(std::move(for_defender), events);
}

// Draws one cargo unit at random, or null for an empty host. The unit stays in the cargo;
// win_siege takes it out if it loses.
EngineUnit* GE::pick_siege_defender(const EngineUnit& host) {
  if (host.m_cargo.empty()) return nullptr;
  const uint32_t r = mt_random(static_cast<uint32_t>(host.m_cargo.size()));
  return host.m_cargo[std::min<std::size_t>(r, host.m_cargo.size() - 1)];
}

// Settles a siege the attacker has won: the chosen garrison unit dies, while the host survives and
// is credited with the defence.
void GE::win_siege(EngineUnit* siege_defender, EngineUnit* attacker, EngineUnit* host, int32_t attacker_before,
                   int32_t attacker_after, EventQueue& events) {
  if (!siege_defender || !host) return;
  // Shelves the attacker's pending update marks, so that the host's update below carries only the
  // host's own changes. The matching pop_dirty brings them back for kill_attack to send.
  push_dirty();
  unload_unit(siege_defender);
  kill_unit(siege_defender, UnitDeathReason::DEATH_KILLED_DEFENDING, attacker, events);
  mark_dirty(UPDATE_CARGO);
  // The garrison fought with the host's hits, which a siege never lowers.
  if (add_experience(host, clamp32(int64_t{attacker_before} - attacker_after))) mark_dirty(UPDATE_EXP_LEVEL);
  mark_dirty(UPDATE_EXP_POINTS);
  if (m_gsi->m_rules.m_def_combat_ueff && host->m_readiness > 0) {
    --host->m_readiness;
    mark_dirty(UPDATE_COMBAT_EFF);
  }
  emit_unit_update(*host, host->m_owner, events);
  pop_dirty();
}

// Only chooses the handler. The letter comes from the unit database, and kill_attack checks it
// again against the attacker type's own entry, refusing if the two differ.
int32_t GE::resolve_attack(EngineUnit* attacker, EngineUnit* defender, bool advance, EventQueue& events) {
  if (!attacker || !defender || attacker == defender) return COMBAT_NOT_POSSIBLE;
  const char letter = attack_letter(*attacker, *defender);
  switch (letter) {
    case 'S':
    case 'D':
    case 'K':
    case 'l':
      return kill_attack(letter, attacker, defender, advance, false, false, events);
    case 's':
    case 'C':
      // A garrisoned host under s is fought as a siege kill first.
      return capture_attack(letter, attacker, defender, advance, events);
    case 'B':
      return bomb_attack(attacker, defender, false, false, events);
    case 'M':
    case 'c':
    case 'k':
    case 'm':
      return bombard_attack(letter, attacker, defender, events);
    default:
      return COMBAT_NOT_POSSIBLE;
  }
}

// Runs in stages: check cost and entry, fight on copies of the hits, settle the loser, then move
// or charge the attacker. A siege kills only the garrison unit and leaves the attacker where it
// stands. With suicide set, the move check and the terrain bonus are skipped and a winning
// attacker is consumed.
int32_t GE::kill_attack(char letter, EngineUnit* attacker, EngineUnit* defender, bool advance, bool suicide,
                        bool nuclear, EventQueue& events) {
  if (!attacker || !defender || attacker == defender || !attacker->m_type_info || !defender->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  if (!valid_loc(attacker->m_loc) || !valid_loc(defender->m_loc)) return COMBAT_NOT_POSSIBLE;
  const UnitType& att_type = *attacker->m_type_info;
  const UnitType& def_type = *defender->m_type_info;
  const int32_t attacker_before = attacker->m_hits;
  const int32_t defender_before = defender->m_hits;

  // Boarding a host that overrides terrain has its own price, since the ground below it may be
  // impossible for the attacker to enter.
  int32_t cost = letter == 's' && def_type.override_terrain ? def_type.boarding_cost
                                                             : step_cost(*attacker, defender->m_loc);
  // An attacker that cannot enter bombards from where it stands instead.
  if (!suicide && cost == INT_MAX && (letter == 'D' || letter == 'l'))
    return bombard_attack(letter, attacker, defender, events);
  // Taken before the fight, because the loss of speed further down applies only to a unit this
  // fight has crippled.
  const bool crippled_before = attacker->is_crippled();
  if (!suicide && cost > attacker->m_moves) {
    // A crippled unit that has not acted may still make a step its full speed would cover, paying
    // all it has left. With speed 6, 3 moves and a step of 4, the cost becomes 3.
    if (!attacker->m_acted && crippled_before && m_gsi->m_rules.m_def_move_crippled && att_type.speed >= cost)
      cost = attacker->m_moves;
    else
      return COMBAT_NOT_POSSIBLE;
  }
  const UnitAttack entry = att_type.find_move_attack(defender->m_type);
  if (entry.attack_type == ATT_CANT || entry.attack_type != letter) return COMBAT_NOT_POSSIBLE;

  EngineUnit* siege_defender = nullptr;
  int64_t probability = entry.probability;
  bool dug_in = defender->m_dug_in;
  if (is_siege_letter(letter) && !defender->m_cargo.empty()) {
    siege_defender = pick_siege_defender(*defender);
    // The garrison unit's value lowers the attacker's odds: 70 against a value of 20 leaves 50.
    // INT_MAX stands for an unset probability and is left alone, so that the check below still
    // catches it.
    if (entry.probability != INT_MAX) probability -= def_type.siege_defender_value(siege_defender->m_type);
    dug_in = def_type.dig_in_siege_bonus;
  }
  int64_t bonus = 0;
  if (!suicide) {
    bonus = terrain_defence_bonus(entry, *defender);
    if (defender->m_landed) bonus += def_type.land_combat_factor;
  }
  // Without this check an unset value would be clamped to 99 in combat_chance and pass for a near
  // certain win.
  if (probability >= INT_MAX || bonus >= INT_MAX) {
    QASSERT(!"attack probability or bonus unset");
    return COMBAT_NOT_POSSIBLE;
  }

  // Owners and squares are copied now because they are needed after kill_unit has removed one or
  // both units.
  const int32_t att_owner = attacker->m_owner;
  const int32_t def_owner = defender->m_owner;
  const MapLoc att_loc = attacker->m_loc;
  const MapLoc def_loc = defender->m_loc;
  int32_t att_hits = 0;
  int32_t def_hits = 0;
  // The fight changes only the two local counters. The units keep their old hits until
  // winner_bookkeeping, so the losses can be worked out as before minus after.
  exchange_and_report(letter, *attacker, *defender, siege_defender, probability, bonus, crippled_before, dug_in,
                      att_hits, def_hits, events);

  if (att_hits == 0) {
    // A host under siege keeps its hits even when the garrison held: they only
    // stood for the garrison in the fight.
    winner_bookkeeping(*this, *defender, siege_defender ? defender_before : def_hits,
                       clamp32(int64_t{attacker_before} - att_hits), true, events);
    kill_unit(attacker, UnitDeathReason::DEATH_KILLED_ATTACKING, defender, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }

  if (advance) {
    // The defender's owner knew the attacker where it stood; it is about to leave.
    HardSpot* seen = spot_at_level(attacker->m_level, att_loc, def_owner);
    if (seen && seen->m_unit_id == attacker->id())
      remove_hard_spot(attacker->m_level, att_owner, att_loc, def_owner, events, ally_spot_on());
  }
  winner_bookkeeping(*this, *attacker, att_hits, clamp32(int64_t{defender_before} - def_hits), false, events);
  const bool used_up = suicide || att_type.consumed_on_attack;

  if (!siege_defender) {
    // The attacker's marks from winner_bookkeeping are set aside while the defender's death sends
    // its own events, then restored for the attacker's update.
    push_dirty();
    kill_unit(defender, UnitDeathReason::DEATH_KILLED_DEFENDING, attacker, events);
    pop_dirty();
    if (used_up) {
      clear_dirty();
      kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
      if (suicide && nuclear)
        nuclear_detonation(def_loc, {att_owner, def_owner}, events);
      else
        scan_square(def_loc, events);
      scan_square(att_loc, events);
      return COMBAT_ATTACKER_GONE;
    }
    emit_unit_update(*attacker, att_owner, events);
    if (advance && valid_player(def_owner)) {
      // The defender's owner sees the victor arrive where its unit stood.
      attacker->m_loc = def_loc;
      if (spot_at_level(attacker->m_level, def_loc, def_owner))
        remove_hard_spot(attacker->m_level, att_owner, def_loc, def_owner, events, false);
      make_hard_spot(attacker, def_owner, false, events, ally_spot_on());
      // The attacker was placed on the target square only to create the spot there. It goes back
      // before execute_step, which takes both squares and makes the real move.
      attacker->m_loc = att_loc;
    }
    StepOutcome outcome;
    outcome.enters = advance;
    outcome.scan_in_place = !advance;
    outcome.ends_airborne = att_type.is_air();
    const int32_t step =
        execute_step(attacker, cost, direction_to(att_loc, def_loc), def_loc, att_loc, outcome, events);
    // The attacker may be gone after the step, so the result is tested before the unit is touched.
    // A newly crippled unit loses half its type's speed: at speed 7 that is 3, so 5 moves become
    // 2.
    if (step != COMBAT_ATTACKER_GONE && attacker->is_crippled() && !crippled_before) {
      attacker->m_moves = std::max(0, attacker->m_moves - att_type.speed / 2);
      mark_dirty(UPDATE_MOVES);
      emit_unit_update(*attacker, att_owner, events);
    }
    scan_square(def_loc, events);
    scan_square(att_loc, events);
    // A plain 0 from the step becomes the survivor's code; other results are passed on unchanged.
    return step == 0 ? COMBAT_ATTACKER_LIVES : step;
  }

  win_siege(siege_defender, attacker, defender, attacker_before, att_hits, events);
  // No step is executed after a siege, so the cost is charged here. With 6 moves, cost 2 and speed
  // 6, a newly crippled attacker keeps 6 - 2 - 3 = 1; results below 0 are raised to 0.
  int64_t moves = int64_t{attacker->m_moves} - cost;
  if (attacker->is_crippled() && !crippled_before) moves -= att_type.speed / 2;
  attacker->m_moves = clamp32(std::max<int64_t>(0, moves));
  mark_dirty(UPDATE_MOVES);
  if (!attacker->m_acted) {
    attacker->m_acted = true;
    mark_dirty(UPDATE_ACTED);
  }
  if (used_up) {
    // The attacker's pending fields would otherwise ride on the next unit's update.
    clear_dirty();
    kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    if (suicide && nuclear)
      nuclear_detonation(def_loc, {att_owner, def_owner}, events);
    else
      scan_square(def_loc, events);
    return COMBAT_ATTACKER_GONE;
  }
  emit_unit_update(*attacker, att_owner, events);
  scan_square(att_loc, events);
  scan_square(def_loc, events);
  // Fuel and defensive fire are handled here for the same reason, and either can still cost the
  // winner its life. Fuel comes first, since a crashed unit can no longer be fired on.
  if (out_of_fuel(*attacker)) {
    crash_unit(attacker, events);
    return COMBAT_ATTACKER_GONE;
  }
  if (defensive_fire(attacker, events) == DEFFIRE_DESTROYED) return COMBAT_ATTACKER_GONE;
  return COMBAT_ATTACKER_LIVES;
}

// A reduced form of kill_attack for K entries: no move cost, terrain bonus, digging in or siege,
// and the winner stays on its square.
int32_t GE::melee_attack(EngineUnit* attacker, EngineUnit* defender, EventQueue& events) {
  if (!attacker || !defender || attacker == defender || !attacker->m_type_info || !defender->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  const UnitType& att_type = *attacker->m_type_info;
  const UnitType& def_type = *defender->m_type_info;
  const UnitAttack entry = att_type.find_move_attack(defender->m_type);
  if (entry.attack_type != 'K' || entry.probability == INT_MAX) return COMBAT_NOT_POSSIBLE;

  const int32_t attacker_before = attacker->m_hits;
  const int32_t defender_before = defender->m_hits;
  const int32_t att_owner = attacker->m_owner;
  const int32_t def_owner = defender->m_owner;
  const MapLoc att_loc = attacker->m_loc;
  const bool crippled_before = attacker->is_crippled();
  int32_t att_hits = attacker->m_hits;
  int32_t def_hits = defender->m_hits;
  std::vector<CombatRound> rounds;
  exchange_hits(att_hits, def_hits, att_type.damage, def_type.damage, entry.probability, 0,
                combat_handicap(att_owner), combat_handicap(def_owner), def_owner == -1, neutral_handicap(att_owner),
                clamp32(int64_t{attacker->m_readiness} - defender->m_readiness),
                m_gsi->m_rules.m_def_combat_crippled && crippled_before, false, rounds);

  std::vector<BasicId> att_lost;
  std::vector<BasicId> def_lost;
  // Events raised while the losses are listed wait in this queue, so the combat report goes out
  // ahead of them.
  EventQueue local;
  loser_lists(*this, *attacker, att_hits, *defender, def_hits, att_lost, def_lost, local);
  send_combat_report(true, 'K', *attacker, att_hits, att_lost, *defender, def_hits, def_lost, rounds, events);
  append_events(local, events);

  if (att_hits == 0) {
    winner_bookkeeping(*this, *defender, def_hits, clamp32(int64_t{attacker_before} - att_hits), true, events);
    kill_unit(attacker, UnitDeathReason::DEATH_KILLED_ATTACKING, defender, events);
    scan_square(att_loc, events);
    return COMBAT_ATTACKER_GONE;
  }
  winner_bookkeeping(*this, *attacker, att_hits, clamp32(int64_t{defender_before} - def_hits), false, events);
  push_dirty();
  kill_unit(defender, UnitDeathReason::DEATH_KILLED_DEFENDING, attacker, events);
  pop_dirty();
  if (att_type.consumed_on_attack) {
    // A consumed attacker gets no update of its own, so its marks are dropped before they can leak
    // into another unit's.
    clear_dirty();
    kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    return COMBAT_ATTACKER_GONE;
  }
  emit_unit_update(*attacker, att_owner, events);
  scan_square(attacker->m_loc, events);
  return COMBAT_ATTACKER_LIVES;
}

// Blows the unit up, either where it stands or against a target. Without a target it is always
// consumed; with one, the attack is resolved as a fight the unit can lose.
int32_t GE::detonate(EngineUnit* unit, EngineUnit* target, EventQueue& events) {
  if (!unit || unit == target) return COMBAT_NOT_POSSIBLE;
  const bool nuclear = unit->m_type_info && unit->m_type_info->is_nuke;
  if (!target) {
    // Square and owner are read first, because the nuclear branch needs them after the unit is
    // dead.
    const MapLoc loc = unit->m_loc;
    const int32_t owner = unit->m_owner;
    if (nuclear) {
      kill_unit(unit, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
      nuclear_detonation(loc, {owner}, events);
    } else {
      send_explosion(owner, loc, events);
      kill_unit(unit, UnitDeathReason::DEATH_CONSUMED, nullptr, events);
    }
    return COMBAT_ATTACKER_GONE;
  }
  const char letter = attack_letter(*unit, *target);
  if (letter == ATT_CANT) return COMBAT_NOT_POSSIBLE;
  if (letter == 'B') return bomb_attack(unit, target, true, nuclear, events);
  // S is kept so that a garrison is still fought; other letters that reach this point are sent as
  // K. Advance is false because the unit does not survive a win.
  return kill_attack(letter == 'S' ? 'S' : 'K', unit, target, false, true, nuclear, events);
}

// The part of kill_attack that fights and reports without changing either unit's hits; the results
// go back through att_hits and def_hits. Both units need their type info, which kill_attack has
// checked.
void GE::exchange_and_report(char letter, EngineUnit& attacker, EngineUnit& defender, EngineUnit* siege_defender,
                             int64_t probability, int64_t bonus, bool crippled_before, bool dug_in,
                             int32_t& att_hits, int32_t& def_hits, EventQueue& events) {
  const int32_t att_owner = attacker.m_owner;
  const int32_t def_owner = defender.m_owner;
  att_hits = attacker.m_hits;
  def_hits = defender.m_hits;
  std::vector<CombatRound> rounds;
  exchange_hits(att_hits, def_hits, attacker.m_type_info->damage, defender.m_type_info->damage, clamp32(probability),
                clamp32(bonus), combat_handicap(att_owner), combat_handicap(def_owner), def_owner == -1,
                neutral_handicap(att_owner), clamp32(int64_t{attacker.m_readiness} - defender.m_readiness),
                m_gsi->m_rules.m_def_combat_crippled && crippled_before, dug_in, rounds);

  std::vector<BasicId> att_lost;
  std::vector<BasicId> def_lost;
  EventQueue local;
  loser_lists(*this, attacker, att_hits, defender, def_hits, att_lost, def_lost, local);
  // The report names the garrison unit in a siege, although the hits that were fought with are the
  // host's.
  send_combat_report(true, letter, attacker, att_hits, att_lost, siege_defender ? *siege_defender : defender,
                     def_hits, def_lost, rounds, events);
  append_events(local, events);
}
