// Unit death, owner change and type change: the one routine through which a unit
// leaves the game, the cargo a damaged carrier has to drop, gifts and other
// changes of hands, and a unit taking another type in place.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/mt_random.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Who caused a death, taken once before anything dies: the killer may itself be
// carried by the unit that dies and be gone before its cargo siblings are.
struct Killer {
  bool present = false;
  int32_t owner = -1;
  OwnedString name;
};

Killer killer_of(const EngineUnit* killer) {
  Killer k;
  if (killer) {
    k.present = true;
    k.owner = killer->m_owner;
    k.name = killer->m_name;
  }
  return k;
}

PlayerStats* stats_of(GE& ge, int32_t player) {
  if (!ge.valid_player(player) || static_cast<std::size_t>(player) >= ge.m_stats.size()) return nullptr;
  return &ge.m_stats[static_cast<std::size_t>(player)];
}

DrainCalculator* drain_of(GE& ge, int32_t player) {
  if (!ge.valid_player(player) || static_cast<std::size_t>(player) >= ge.m_dcalc.size()) return nullptr;
  return ge.m_dcalc[static_cast<std::size_t>(player)].get();
}

// The drain flags of the unit's current order: idle (none, or an idle kind) and
// exploiting (Exploit Resources).
void drain_flags(const EngineUnit& unit, bool& idle, bool& exploiting) {
  const EngineOrder* order = unit.m_orders.current();
  idle = !order || is_idle_order_kind(order->m_kind);
  exploiting = order && order->m_kind == ORDER_EXPLOIT;
}

void drop_from(std::vector<std::vector<EngineUnit*>>& lists, const EngineUnit* unit) {
  for (auto& list : lists) list.erase(std::remove(list.begin(), list.end(), unit), list.end());
}

// The statistics of one death: the dead unit's owner and, for deaths at an
// enemy's hand, the killer's owner; each side only when it is a player.
void count_death(GE& ge, int32_t owner, BasicId type, UnitDeathReason reason, int32_t killer_owner) {
  const int32_t code = death_code(reason);
  if (code < 0 || code > DEATH_REASON_MAX) {
    QASSERT(!"death reason out of range");
    return;
  }
  PlayerStats* dead = stats_of(ge, owner);
  PlayerStats* killer = stats_of(ge, killer_owner);
  switch (code) {
    case 0:
      if (dead) dead->count_lost_reason0(type);
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
      if (dead) dead->count_lost_to(killer_owner, type);
      if (killer) killer->count_destroyed(type, owner);
      break;
    case 5:
      if (dead) dead->count_lost_to(killer_owner, type);
      if (killer) killer->count_captured(type, owner);
      break;
    case 6:
      if (dead) dead->count_lost_reason6(type);
      break;
    case 9:
    case 12:
      if (dead) dead->count_lost_reason9(type);
      break;
    case 10:
      if (dead) dead->count_lost_reason10(type);
      break;
    case 11:
      if (dead) dead->count_lost_reason11(type);
      break;
    default:
      break;
  }
}

int32_t kill_tree(GE& ge, EngineUnit* unit, UnitDeathReason reason, const Killer& killer, EventQueue& events) {
  int32_t count = 1;
  // Cargo first, depth first, each carried unit before its carrier.
  while (!unit->m_cargo.empty()) {
    EngineUnit* first = unit->m_cargo.front();
    if (!first) {
      unit->m_cargo.erase(unit->m_cargo.begin());
      continue;
    }
    if (first->m_my_host != unit) {
      // Listed here but linked elsewhere: it dies as this unit's cargo.
      QASSERT(!"cargo not linked to its carrier");
      first->m_my_host = unit;
    }
    count += kill_tree(ge, first, UnitDeathReason::DEATH_WITH_TRANSPORT, killer, events);
    // The dead unit's unloading took it off the list; never look at it again.
    if (!unit->m_cargo.empty() && unit->m_cargo.front() == first) unit->m_cargo.erase(unit->m_cargo.begin());
  }

  const int32_t owner = unit->m_owner;
  const int32_t killer_owner = killer.present ? killer.owner : owner;
  const char* killer_name = killer.present ? killer.name.get() : nullptr;
  const int32_t id = unit->id();
  const BasicId type = unit->m_type;
  const MapLoc loc = unit->m_loc;

  ge.spots_of_dead_unit(unit, death_code(reason), killer_owner, killer_name, events);

  if (EngineUnit* host = unit->m_my_host) {
    const bool listed = std::find(host->m_cargo.begin(), host->m_cargo.end(), unit) != host->m_cargo.end();
    ge.unload_unit(unit);  // asserts when the host does not list it
    if (!listed) unit->m_my_host = nullptr;
    if (reason != UnitDeathReason::DEATH_WITH_TRANSPORT) {
      ge.mark_dirty(UPDATE_CARGO);
      ge.emit_unit_update(*host, host->m_owner, events);
    }
  }

  // No table may keep pointing at the unit once it is deleted.
  if (ge.m_flag_unit == unit) ge.m_flag_unit = nullptr;
  drop_from(ge.m_gifts_sent, unit);
  drop_from(ge.m_gifts_offered, unit);
  std::unique_ptr<EngineUnit> owned = ge.unregister_unit(unit);

  if (ge.valid_player(owner))
    ge.queue_event(std::make_unique<UnitDeathEvent>(owner, id, death_code(reason), killer_name, killer_owner),
                   events);
  count_death(ge, owner, type, reason, killer_owner);

  owned.reset();
  ge.update_reveal_at(loc, events);
  return count;
}

}  // namespace

int32_t GE::kill_unit(EngineUnit* unit, UnitDeathReason reason, EngineUnit* killer, EventQueue& events) {
  if (!unit) return 0;
  return kill_tree(*this, unit, reason, killer_of(killer), events);
}

int32_t GE::lose_cargo_to_damage(EngineUnit* carrier, int32_t new_hits, EngineUnit* killer,
                                 std::vector<BasicId>& lost, EventQueue& events) {
  if (!carrier || !carrier->m_type_info) return 0;
  const UnitType& type = *carrier->m_type_info;
  if (new_hits == carrier->m_hits || carrier->m_cargo.empty() || type.portage_capacity == INT_MAX) return 0;

  const int64_t load = carrier->cargo_size();
  const int64_t capacity = type.portage_capacity;
  int64_t divisor = type.max_strength;
  if (capacity < divisor) {
    if (new_hits >= capacity) return 0;
    divisor = capacity;
  }
  if (divisor <= 0) return 0;  // a type without hits or room has nothing to share out
  const int64_t per_hit = capacity / divisor;
  const int64_t rest = std::min<int64_t>(capacity % divisor, new_hits);
  const int64_t allowed = int64_t{new_hits} * per_hit + rest;
  if (allowed >= load) return 0;

  struct Entry {
    EngineUnit* unit;
    int64_t size;
  };
  std::vector<Entry> drop;
  std::vector<Entry> keep;
  int64_t kept = 0;
  for (EngineUnit* c : carrier->m_cargo) {
    if (!c) continue;
    const Entry e{c, int64_t{c->cargo_size()} + c->type_size()};
    if (e.size > allowed) {
      drop.push_back(e);
    } else {
      keep.push_back(e);
      kept += e.size;
    }
  }
  while (kept > allowed && !keep.empty()) {
    const auto pick = static_cast<std::size_t>(mt_random(static_cast<uint32_t>(keep.size())));
    kept -= keep[pick].size;
    drop.push_back(keep[pick]);
    keep.erase(keep.begin() + static_cast<std::ptrdiff_t>(pick));
  }

  const Killer who = killer_of(killer);
  int32_t count = 0;
  for (const Entry& e : drop) {
    lost.push_back(e.unit->m_type);
    collect_cargo_types(*e.unit, lost);
    count += kill_tree(*this, e.unit, UnitDeathReason::DEATH_CARGO_LOST, who, events);
  }
  return count;
}

int32_t GE::give_away_unit(EngineUnit* unit, int32_t recipient, EventQueue& events) {
  if (!unit) return ENGINE_MISSING;
  if (unit->m_my_host) return ENGINE_GIFT_CARRIED;
  // A recipient that is no seat of this game would hold the gift nowhere.
  if (recipient != -1 && !valid_player(recipient)) return ENGINE_MISSING;
  const int32_t old_owner = unit->m_owner;
  change_owner(unit, -1, events);
  if (recipient != -1 && static_cast<std::size_t>(recipient) < m_gifts_sent.size())
    m_gifts_sent[static_cast<std::size_t>(recipient)].push_back(unit);
  if (valid_player(old_owner)) make_hard_spot(unit, old_owner, false, events, ally_spot_on());
  clear_in_sight(*unit);
  if (valid_loc(unit->m_loc)) scan_square(unit->m_loc, events);
  return ENGINE_OK;
}

void GE::change_owner(EngineUnit* unit, int32_t new_owner, EventQueue& events) {
  if (!unit) return;
  if (new_owner != -1 && !valid_player(new_owner)) {
    QASSERT(!"new owner outside the players");
    return;
  }
  announce_owner_loss(unit, new_owner, events);
  transfer_ownership(unit, new_owner, events);
  announce_new_owner(unit, events);
}

int32_t GE::announce_owner_loss(EngineUnit* unit, int32_t new_owner, EventQueue& events) {
  if (!unit) return 0;
  for (EngineUnit* c : unit->m_cargo)
    if (c) announce_owner_loss(c, new_owner, events);
  const int32_t owner = unit->m_owner;
  if (valid_player(owner)) {
    queue_event(std::make_unique<UnitDeathEvent>(owner, unit->id(), death_code(UnitDeathReason::DEATH_GIVEN_AWAY),
                                                 nullptr, owner),
                events);
    if (PlayerStats* stats = stats_of(*this, owner)) stats->count_lost_reason10(unit->m_type);
  }
  return static_cast<int32_t>(unit->m_cargo.size());
}

int32_t GE::transfer_ownership(EngineUnit* unit, int32_t new_owner, EventQueue& events) {
  if (!unit) return 0;
  if (new_owner != -1 && !valid_player(new_owner)) {
    QASSERT(!"new owner outside the players");
    return static_cast<int32_t>(unit->m_cargo.size());
  }
  for (EngineUnit* c : unit->m_cargo)
    if (c) transfer_ownership(c, new_owner, events);
  clear_orders(unit);
  if (unit->m_owner != -1)
    if (DrainCalculator* calc = drain_of(*this, unit->m_owner)) calc->remove_unit(unit->m_type, true, false);
  unit->m_owner = new_owner;
  unit->m_capital = new_owner != -1 && new_owner == unit->m_capital_of;
  // Counted whatever the drain rule, as registering counts every unit: its
  // removal at death must find it there.
  if (new_owner != -1)
    if (DrainCalculator* calc = drain_of(*this, new_owner)) calc->add_unit(unit->m_type, true, false);
  update_reveal_at(unit->m_loc, events);
  return static_cast<int32_t>(unit->m_cargo.size());
}

int32_t GE::announce_new_owner(EngineUnit* unit, EventQueue& events) {
  if (!unit) return 0;
  const int32_t host = unit->m_my_host ? unit->m_my_host->id() : -1;
  emit_new_unit(*unit, NEW_UNIT_RECEIVED, unit->m_owner, host, events, events);
  for (EngineUnit* c : unit->m_cargo)
    if (c) announce_new_owner(c, events);
  return static_cast<int32_t>(unit->m_cargo.size());
}

void GE::change_unit_type(EngineUnit* unit, BasicId new_type, bool rename, bool announce, EventQueue& events) {
  if (!unit) return;
  const UnitType* info = m_unit_db.find_type(new_type);
  if (!info) {
    // A unit must never be left without a type record.
    QASSERT(!"type change into an unknown type");
    return;
  }
  if (!unit->m_orders.m_list.empty() || unit->m_orders.current()) {
    clear_orders(unit);
    mark_dirty(UPDATE_ORDERS);
  }
  bool idle = false, exploiting = false;
  drain_flags(*unit, idle, exploiting);
  DrainCalculator* calc = unit->m_owner != -1 ? drain_of(*this, unit->m_owner) : nullptr;
  if (calc) calc->remove_unit(unit->m_type, idle, exploiting);

  PlayerStats* stats = stats_of(*this, unit->m_owner);
  if (stats) stats->count_lost(unit->m_type);
  unit->m_type = new_type;
  unit->m_type_info = info;
  if (stats) stats->count_gained(new_type);
  mark_dirty(UPDATE_TYPE);

  if (rename) {
    unit->m_name = new_unit_name(new_type);
    mark_dirty(UPDATE_NAME);
  }
  if (unit->m_moves != 0) {
    unit->m_moves = 0;
    mark_dirty(UPDATE_MOVES);
  }
  if (info->is_producer && unit->m_prod_eff < 1) {
    unit->m_prod_eff = 100;
    unit->m_start_prod_eff = 100;
    mark_dirty(UPDATE_PROD_EFF);
  }
  const int32_t range = info->range;
  if (range == 0 && unit->m_fuel != 0) {
    unit->m_fuel = 0;
    mark_dirty(UPDATE_FUEL);
  } else if (unit->m_fuel != 0 && int64_t{range} - 1 < unit->m_fuel) {
    unit->m_fuel = range - 1;
    mark_dirty(UPDATE_FUEL);
  }
  if (info->max_strength < unit->m_hits) {
    unit->m_hits = info->max_strength;
    mark_dirty(UPDATE_HITS);
  }

  // The cargo boards again under the new type's rules; what no longer fits is
  // used up, the carrier named as its killer.
  push_dirty();
  std::vector<EngineUnit*> cargo;
  cargo.swap(unit->m_cargo);
  if (!cargo.empty()) mark_dirty(UPDATE_CARGO);
  for (EngineUnit* c : cargo) {
    if (!c) continue;
    c->m_my_host = nullptr;
    if (!load_unit(c, unit, false)) {
      c->m_my_host = unit;
      kill_unit(c, UnitDeathReason::DEATH_CONSUMED, unit, events);
    }
  }
  pop_dirty();

  if (announce) emit_unit_update(*unit, unit->m_owner, events);
  if (calc) {
    drain_flags(*unit, idle, exploiting);
    calc->add_unit(new_type, idle, exploiting);
  }
}

OwnedString GE::new_unit_name(BasicId type) {
  const UnitType* info = m_unit_db.find_type(type);
  OwnedString name;
  if (info) name.adopt(next_unit_name(info, m_unit_db));
  if (!name.is_null()) return name;
  const auto bound = static_cast<uint32_t>(std::min<int64_t>(int64_t{100} * m_name_scale, UINT32_MAX));
  const auto number = static_cast<int>(std::min<uint32_t>(mt_random2(bound), INT_MAX - 1) + 1);
  name.adopt(make_unit_ordinal_name(number, info, nullptr, 0));
  if (--m_name_countdown < 50) {
    m_name_countdown = 100;
    if (m_name_scale < INT_MAX / 100) ++m_name_scale;
  }
  return name;
}
