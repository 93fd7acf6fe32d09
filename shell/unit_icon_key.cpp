/*
 * Turns a unit record into its picture key. The longer overload starts from the shorter one, which
 * resets the flags, and then adds status bits: a unit with a sighting turn gets an age, one
 * without gets its moved, crippled and readiness state.
 */
#include "shell/unit_icon_key.h"

#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "settings/unit_type.h"

uint32_t sighting_age_bit(int32_t age) {
  if (age < 1) return 0;
  if (age >= 10) return ICON_AGE_10;
  // Ages 1 to 9 take consecutive bits: age 1 shifts by 0, age 3 by 2. From 10 on they share one
  // bit.
  return static_cast<uint32_t>(ICON_AGE_1) << (age - 1);
}

void make_unit_icon_key(UnitIconKey& key, const GameUnit& unit) {
  key.type = unit.m_type;
  key.owner = unit.m_owner;
  key.marker_a = unit.m_capital ? 1 : 0;
  key.marker_b = unit.m_important ? 1 : 0;
  key.efficiency = unit.m_type_rec && unit.m_type_rec->is_producer ? unit.m_prod_eff : 0;
  key.flags = unit.m_cargo.empty() ? 0u : static_cast<uint32_t>(ICON_LOADED);
  if (unit.m_dug_in) key.flags |= ICON_DUG_IN;
}

namespace {
uint32_t readiness_bit(int32_t readiness) {
  switch (readiness) {
    case 0: return ICON_READY_0;
    case 1: return ICON_READY_0 << 1;
    case 2: return ICON_READY_0 << 2;
    case 4: return ICON_READY_0 << 4;
    case 5: return ICON_READY_0 << 5;
    // Readiness 3 and values outside 0 to 5 end up here.
    default: return ICON_READY_0 << 3;
  }
}
}  // namespace

void make_unit_icon_key(UnitIconKey& key, const GameUnit& unit, int32_t current_turn, int32_t active_player) {
  make_unit_icon_key(key, unit);
  if (unit.m_landed) key.flags |= ICON_MARKED_L;
  if (unit.is_reentering()) key.flags |= ICON_REENTERING;
  if (unit.m_seen_turn >= 0) {
    // Players after the active one have not seen this turn yet.
    int32_t age = current_turn - unit.m_seen_turn;
    // Seen on turn 4 with turn 5 current gives 1, which drops to 0 and sets no age bit.
    if (unit.m_owner > active_player) --age;
    if (unit.m_owner != -1) key.flags |= sighting_age_bit(age);
  } else {
    if (unit.m_acted && unit.m_moves <= 0) key.flags |= ICON_MOVED;
    // With a maximum of 10, hits of 5 set the bit and hits of 6 do not.
    if (unit.m_type_rec && unit.m_type_rec->max_strength >= 2 * unit.m_hits) key.flags |= ICON_CRIPPLED;
    key.flags |= readiness_bit(unit.m_combat_eff);
  }
  if (!unit.m_orders.empty() && unit.m_cur_order >= 0 && static_cast<size_t>(unit.m_cur_order) < unit.m_orders.size()) {
    const int32_t kind = unit.m_orders[static_cast<size_t>(unit.m_cur_order)]->m_kind;
    if (kind == ORDER_SENTRY) key.flags |= ICON_SENTRY;
    if (kind == ORDER_SLEEP) key.flags |= ICON_SLEEP;
  }
}
