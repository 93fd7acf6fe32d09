// Capture: a won capture fight hands the defender, with the cargo the captor
// can take, to the captor's owner; the rest of its cargo dies and the capturer
// is absorbed into its prize, perhaps leaving a unit of another type inside it.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/combat_steps.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"

using combat_steps::append_events;
using combat_steps::clamp32;
using combat_steps::lose_efficiency;
using combat_steps::loser_lists;
using combat_steps::wear_readiness;

namespace {

// How the change-into unit reaches its owner (the other "how" values are
// NewUnitHow's).
constexpr int32_t kNewUnitChangeInto = 4;

bool capturable_letter(char letter) { return letter == 'c' || letter == 'C' || letter == 's' || letter == 'm'; }

// The transfer of one unit and of its cargo not yet the captor's owner's.
// Only the outermost call announces: its announcement covers the whole tree,
// so each unit arrives once and, inside its host, after it.
void capture_tree(GE& ge, EngineUnit* captor, EngineUnit* unit, bool announce, EventQueue& events) {
  const int32_t new_owner = captor->m_owner;
  for (;;) {
    EngineUnit* other = nullptr;
    for (EngineUnit* c : unit->m_cargo)
      if (c && c->m_owner != new_owner) {
        other = c;
        break;
      }
    if (!other) break;
    capture_tree(ge, captor, other, false, events);
  }

  const int32_t former = unit->m_owner;
  if (!unit->m_loc.is_none()) ge.unregister_defensive_fire(unit);
  if (ge.valid_player(former)) {
    ge.queue_event(std::make_unique<UnitDeathEvent>(former, unit->id(),
                                                    death_code(UnitDeathReason::DEATH_CAPTURED_IN_COMBAT),
                                                    captor->m_name.get(), new_owner),
                   events);
    if (static_cast<std::size_t>(former) < ge.m_stats.size())
      ge.m_stats[static_cast<std::size_t>(former)].count_lost_to(new_owner, unit->m_type);
  }
  ge.clear_orders(unit);
  if (ge.valid_player(former) && static_cast<std::size_t>(former) < ge.m_dcalc.size())
    ge.m_dcalc[static_cast<std::size_t>(former)]->remove_unit(unit->m_type, true, false);

  unit->m_owner = new_owner;
  // A neutral captor makes nobody's capital.
  unit->m_capital = new_owner != -1 && unit->m_capital_of == new_owner;
  // Counted whatever the drain rule: its removal at death must find it there.
  if (ge.valid_player(new_owner) && static_cast<std::size_t>(new_owner) < ge.m_dcalc.size())
    ge.m_dcalc[static_cast<std::size_t>(new_owner)]->add_unit(unit->m_type, true, false);

  unit->m_experience_level = 0;
  unit->m_experience = 0;
  unit->m_moves = 0;
  if (unit->m_type_info && unit->m_type_info->has_range_attack(0)) unit->m_acted = false;

  if (announce)
    ge.announce_new_unit_tree(unit, NEW_UNIT_CAPTURED, unit->m_my_host ? unit->m_my_host->id() : -1, former,
                              events);
  ge.update_reveal_at(unit->m_loc, events);
}

}  // namespace

int32_t GE::announce_new_unit_tree(EngineUnit* unit, int32_t how, int32_t host_id, int32_t value,
                                   EventQueue& events) {
  if (!unit) return 0;
  emit_new_unit(*unit, how, value, host_id, events, events);
  for (EngineUnit* c : unit->m_cargo)
    if (c) announce_new_unit_tree(c, how, unit->id(), value, events);
  return static_cast<int32_t>(unit->m_cargo.size());
}

bool GE::kill_uncapturable_cargo(EngineUnit* captor, EngineUnit* unit, bool nested, EventQueue& events) {
  if (!captor || !unit) return false;
  std::size_t i = 0;
  while (i < unit->m_cargo.size()) {
    // A death changes the list: look at it again from the start.
    if (kill_uncapturable_cargo(captor, unit->m_cargo[i], true, events))
      i = 0;
    else
      ++i;
  }
  if (capturable_letter(m_unit_db.find_move_attack(captor->m_type, unit->m_type).attack_type)) return false;
  kill_unit(unit, nested ? UnitDeathReason::DEATH_CARGO_LOST : UnitDeathReason::DEATH_KILLED_DEFENDING, captor,
            events);
  return true;
}

void GE::capture_unit(EngineUnit* captor, EngineUnit* unit, EventQueue& events) {
  if (!captor || !unit || captor == unit) return;
  if (captor->m_owner != -1 && !valid_player(captor->m_owner)) {
    QASSERT(!"captor owner outside the players");
    return;
  }
  capture_tree(*this, captor, unit, true, events);
}

int32_t GE::capture_attack(char letter, EngineUnit* attacker, EngineUnit* defender, bool advance,
                           EventQueue& events) {
  if (!attacker || !defender || attacker == defender || !attacker->m_type_info || !defender->m_type_info)
    return COMBAT_NOT_POSSIBLE;
  if (letter != 'C' && letter != 's') return COMBAT_NOT_POSSIBLE;
  if (!valid_loc(attacker->m_loc) || !valid_loc(defender->m_loc)) return COMBAT_NOT_POSSIBLE;
  // The garrison of a host must be destroyed one unit at a time before it can
  // be taken.
  if (letter == 's' && !defender->m_cargo.empty())
    return kill_attack('s', attacker, defender, advance, false, false, events);

  const UnitType& att_type = *attacker->m_type_info;
  const UnitType& def_type = *defender->m_type_info;
  const UnitAttack entry = att_type.find_move_attack(defender->m_type);
  if (entry.attack_type != letter) return COMBAT_NOT_POSSIBLE;

  int64_t bonus = terrain_defence_bonus(entry, *defender);
  if (defender->m_landed) bonus += def_type.land_combat_factor;

  const int32_t attacker_before = attacker->m_hits;
  const int32_t att_owner = attacker->m_owner;
  const int32_t def_owner = defender->m_owner;
  const MapLoc att_loc = attacker->m_loc;
  const int32_t att_level = attacker->m_level;
  const int32_t def_id = defender->id();
  int32_t att_hits = attacker->m_hits;
  int32_t def_hits = defender->m_hits;
  std::vector<CombatRound> rounds;
  exchange_hits(att_hits, def_hits, att_type.damage, def_type.damage, entry.probability, clamp32(bonus),
                combat_handicap(att_owner), combat_handicap(def_owner), def_owner == -1, neutral_handicap(att_owner),
                clamp32(int64_t{attacker->m_readiness} - defender->m_readiness),
                m_gsi->m_rules.m_def_combat_crippled && attacker->is_crippled(), defender->m_dug_in, rounds);

  std::vector<BasicId> att_lost;
  std::vector<BasicId> def_lost;
  EventQueue local;
  loser_lists(*this, *attacker, att_hits, *defender, def_hits, att_lost, def_lost, local);
  send_combat_report(true, letter, *attacker, att_hits, att_lost, *defender, def_hits, def_lost, rounds, events);
  append_events(local, events);

  if (att_hits == 0) {
    kill_unit(attacker, UnitDeathReason::DEATH_KILLED_ATTACKING, defender, events);
    scan_square(att_loc, events);
    // A siege capture never damages the host.
    if (def_hits != defender->m_hits && letter != 's') {
      defender->m_hits = def_hits;
      mark_dirty(UPDATE_HITS);
    }
    wear_readiness(*this, *defender);
    combat_steps::gain_experience(*this, *defender, int64_t{attacker_before} - att_hits);
    emit_unit_update(*defender, defender->m_owner, events);
    return COMBAT_ATTACKER_GONE;
  }

  // The prize keeps its hits; what it lost in the fight is not written back.
  lose_efficiency(*this, *defender, entry.damage);
  kill_uncapturable_cargo(attacker, defender, false, events);
  capture_unit(attacker, defender, events);
  // The transfer never deletes the prize; should it be gone all the same,
  // nothing below may touch it.
  const bool prize_kept = find_unit(def_id) == defender;
  if (!prize_kept && assert_switch_on()) show_assertion("def == olddef", __FILE__, __LINE__);

  // The former owner last saw the capturer where it stood; now it knows where
  // its unit went.
  if (prize_kept && valid_player(def_owner)) {
    const bool pass_on = ally_spot_on();
    HardSpot* seen = spot_at_level(att_level, att_loc, def_owner);
    if (seen && seen->m_unit_id == attacker->id())
      remove_hard_spot(att_level, att_owner, att_loc, def_owner, events, pass_on);
    if (HardSpot* there = spot_at_level(defender->m_level, defender->m_loc, def_owner))
      remove_hard_spot(defender->m_level, there->m_owner, defender->m_loc, def_owner, events, pass_on);
    make_hard_spot(defender, def_owner, false, events, pass_on);
  }

  const int32_t captor = att_owner;
  attacker->m_hits = att_hits;  // no update: the capturer is about to go
  const bool keep_change = !(m_gsi->m_rules.m_def_combat_crippled && attacker->is_crippled());
  OwnedString kept_name;
  if (has_unit_names(attacker->m_type_info)) kept_name = attacker->m_name;

  kill_unit(attacker, UnitDeathReason::DEATH_CONSUMED, prize_kept ? defender : nullptr, events);
  scan_square(att_loc, events);
  if (!prize_kept) return COMBAT_ATTACKER_GONE;

  if (entry.change_into && keep_change && can_take_type(*defender, entry.change_type)) {
    OwnedString name = kept_name.is_null() ? new_unit_name(entry.change_type) : kept_name;
    auto made = std::make_unique<EngineUnit>(m_unit_db, entry.change_type, captor, name.get());
    made->m_level = defender->m_level;
    made->m_moves = 0;
    made->m_acted = true;
    EngineUnit* unit = register_unit(std::move(made));
    EventQueue discarded;
    set_unit_location(true, unit, defender->m_loc, discarded);
    if (load_unit(unit, defender, false)) {
      announce_new_unit_tree(unit, kNewUnitChangeInto, defender->id(), captor, events);
      scan_after_move(unit, events);
      mark_dirty(UPDATE_CARGO);
      emit_unit_update(*defender, defender->m_owner, events);
    } else {
      unregister_unit(unit).reset();
    }
  }

  scan_after_move(defender, events);
  scan_square(defender->m_loc, events);
  scan_square(att_loc, events);
  return COMBAT_ATTACKER_GONE;
}
