// The frame of a player's turn: each unit's refresh at the turn start, the
// load and unload orders that act without movement (at the start and at the
// end of the turn), and the turn's end. Also the transport order handlers those
// instant orders run.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Source/player_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Statuses of the order handlers.
constexpr int32_t STATUS_NEXT = 1;
constexpr int32_t STATUS_LATER = 4;
constexpr int32_t STATUS_DONE = 5;
constexpr int32_t STATUS_GONE = 6;

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t order_value(const EngineOrder* order) {
  const auto* v = dynamic_cast<const ValueEngineOrder*>(order);
  return v ? v->m_value : 0;
}

bool is_instant_cargo_kind(int32_t kind) {
  switch (kind) {
    case ORDER_LOAD_ALL:
    case ORDER_LOAD_ALL_ND:
    case ORDER_UNLOAD_TILL_EMPTY:
    case ORDER_LOAD_TILL_FULL:
    case ORDER_LOAD_TILL_FULL_ND:
    case ORDER_LOAD:
    case ORDER_UNLOAD: return true;
    default: return false;
  }
}

bool is_sentry_or_sleep(const EngineUnit& unit) {
  const EngineOrder* order = unit.m_orders.current();
  return order && (order->m_kind == ORDER_SENTRY || order->m_kind == ORDER_SLEEP);
}

// A carrier's capacity less its load, in 64 bits (an unlimited capacity is
// INT_MAX and a load may approach it).
int64_t room_left(const EngineUnit& carrier) {
  const int64_t capacity = carrier.m_type_info ? carrier.m_type_info->portage_capacity : 0;
  return capacity - static_cast<int64_t>(carrier.cargo_size());
}

bool is_full(const EngineUnit& carrier) { return room_left(carrier) <= 0; }

// Type id -> remaining count (INT_MAX: all), from a Load or Unload order's
// pairs; the order itself is not changed. A type listed twice keeps its first count.
std::map<int32_t, int32_t> working_table(const CargoEngineOrder& order) {
  std::map<int32_t, int32_t> table;
  const std::size_t n = std::min(order.m_unit_types.size(), order.m_counts.size());
  for (std::size_t i = 0; i < n; ++i) table.emplace(order.m_unit_types[i], order.m_counts[i]);
  return table;
}

void count_down(std::map<int32_t, int32_t>& table, int32_t type) {
  auto it = table.find(type);
  if (it != table.end() && it->second > 0 && it->second != INT_MAX) --it->second;
}

}  // namespace

// ---- unit refresh

bool GE::refresh_unit(EngineUnit* unit) {
  if (!unit || !unit->m_type_info) return false;
  EngineUnit& u = *unit;
  const UnitType& type = *u.m_type_info;
  const RulesRecord& rules = m_gsi->m_rules;
  bool changed = false;

  // Rest part.
  if (u.m_acted) {
    // A unit that moved or worked last turn only gets its movement back.
    u.m_acted = false;
    mark_dirty(UPDATE_ACTED);
    changed = true;
    const EngineOrder* order = u.m_orders.current();
    if (order && order->m_kind == ORDER_SKIP_TO_TURN && order_value(order) <= m_turn) {
      advance_orders(unit);
      mark_dirty(UPDATE_ORDERS);
    }
  } else {
    const int64_t full_readiness = static_cast<int64_t>(u.m_experience_level) + 3;
    bool repaired = false;
    bool rested = false;
    if (u.m_hits < type.max_strength && u.m_my_host) {
      int32_t amount = 0;
      for (const EngineUnit* host = u.m_my_host; host; host = host->m_my_host)
        amount = std::max(amount, m_unit_db.carry_repair_amount(host->m_type, u.m_type));
      if (rules.m_def_combat_repair && amount != 0) {
        u.m_hits = clamp32(std::min<int64_t>(static_cast<int64_t>(u.m_hits) + amount, type.max_strength));
        mark_dirty(UPDATE_HITS);
        changed = true;
        repaired = rested = true;
      }
    }
    if (!rested && u.m_readiness < full_readiness) {
      u.m_readiness = clamp32(static_cast<int64_t>(u.m_readiness) + 1);
      mark_dirty(UPDATE_COMBAT_EFF);
      changed = true;
      rested = true;
    }
    if (EngineOrder* order = u.m_orders.current()) {
      bool touched = true;
      switch (order->m_kind) {
        case ORDER_REST: advance_orders(unit); break;
        case ORDER_SKIP_TURNS: {
          auto* v = dynamic_cast<ValueEngineOrder*>(order);
          const int64_t left = v ? static_cast<int64_t>(v->m_value) - 1 : 0;
          if (v) v->m_value = clamp32(left);
          if (left <= 0) advance_orders(unit);
          break;
        }
        case ORDER_SKIP_TO_TURN:
          if (order_value(order) <= m_turn)
            advance_orders(unit);
          else
            touched = false;
          break;
        case ORDER_REST_FULL: {
          bool done = true;  // a unit with nothing left to rest for is done
          if (repaired)
            done = u.m_hits == type.max_strength && u.m_readiness == full_readiness;
          else if (rested)
            done = u.m_readiness >= full_readiness;
          if (done)
            advance_orders(unit);
          else
            touched = false;
          break;
        }
        default: touched = false; break;
      }
      if (touched) {
        mark_dirty(UPDATE_ORDERS);
        changed = true;
      }
    }
  }

  // Movement part.
  const bool crippled_slow = rules.m_def_move_crippled && u.is_crippled();
  const bool off_level = (type.is_orbital() && !u.in_orbit()) || (type.is_sub_level() && !u.is_sub_level());
  if (type.range <= 0) {
    int32_t full = type.speed;
    if (crippled_slow) full /= 2;
    if (u.m_moves == full) return changed;
    if (off_level) {
      if (u.m_moves != 0) {
        u.m_moves = 0;
        mark_dirty(UPDATE_MOVES);
        changed = true;
      }
    } else if (!(type.is_ground_level() && u.m_dug_in)) {
      u.m_moves = full;
      mark_dirty(UPDATE_MOVES);
      changed = true;
    }
    return changed;
  }

  // A unit that landed outside a host keeps still unless it has both room to
  // gain movement and fuel to spend.
  if (!type.is_ground_level() && u.m_landed && !u.m_my_host && !(u.m_moves < type.speed && u.m_fuel > 0))
    return changed;

  bool refuelling = false;
  for (const EngineUnit* host = u.m_my_host; host && !refuelling; host = host->m_my_host)
    refuelling = m_unit_db.carry_refuels(host->m_type, u.m_type);
  int32_t full = type.is_orbital() && u.is_reentering() ? type.reentry_speed : type.speed;
  if (crippled_slow) full /= 2;
  const int32_t range = type.range;

  if (refuelling) {
    if (type.is_ground_level()) {
      u.m_moves = std::min(full, range);
      u.m_fuel = clamp32(static_cast<int64_t>(range) - u.m_moves);
    } else {
      u.m_fuel = range - 1;
      u.m_moves = full;
    }
    mark_dirty(UPDATE_MOVES);
    mark_dirty(UPDATE_FUEL);
    return true;
  }

  int64_t moves = u.m_moves;
  int64_t fuel = u.m_fuel;
  if (type.is_ground_level()) {
    // Fuel of a ground unit is a reserve of movement points.
    if (u.m_dug_in) return changed;
    const int64_t missing = static_cast<int64_t>(full) - moves;
    if (missing != 0) {
      if (missing >= fuel) {
        moves += fuel;
        fuel = 0;
      } else {
        fuel -= missing;
        moves = full;
      }
    }
  } else if (off_level) {
    moves = 0;
    fuel = 0;
  } else {
    const bool was_full = moves >= full;
    const bool had_fuel = fuel > 0;
    if (had_fuel) moves = full;
    if (!u.m_my_host || (!was_full && had_fuel)) --fuel;
    if (fuel < 0) {
      QASSERT(0);
      fuel = 0;
    }
  }
  if (moves != u.m_moves) {
    u.m_moves = clamp32(moves);
    mark_dirty(UPDATE_MOVES);
    changed = true;
  }
  if (fuel != u.m_fuel) {
    u.m_fuel = clamp32(fuel);
    mark_dirty(UPDATE_FUEL);
    changed = true;
  }
  return changed;
}

// ---- instant cargo orders

void GE::run_instant_cargo_orders(bool at_start, int32_t player, EventQueue& player_sink, EventQueue& other_sink) {
  if (!valid_player(player)) return;
  // Every unit holding such an order takes its turn, lowest id first. Ids are
  // kept, not pointers: one unit's loading may end another.
  std::vector<int32_t> ids;
  for (const auto& [id, unit] : m_units) {
    const EngineOrder* order = unit->m_orders.current();
    if (unit->m_owner == player && order && is_instant_cargo_kind(order->m_kind)) ids.push_back(id);
  }

  for (int32_t id : ids) {
    EngineUnit* unit = find_unit(id);
    // An earlier unit's work may have taken this one aboard and given it other orders.
    if (!unit || unit->m_owner != player) continue;
    EngineOrder* order = unit->m_orders.current();
    if (!order || !is_instant_cargo_kind(order->m_kind)) continue;

    EventQueue scratch;
    int32_t out = 0;
    const int32_t capacity = unit->m_type_info ? unit->m_type_info->portage_capacity : 0;
    switch (order->m_kind) {
      case ORDER_LOAD_ALL:
      case ORDER_LOAD_ALL_ND:
        order_load_all(unit, order->m_kind == ORDER_LOAD_ALL, out, scratch);
        if ((unit = find_unit(id)) != nullptr) advance_orders(unit);
        break;
      case ORDER_LOAD_TILL_FULL:
      case ORDER_LOAD_TILL_FULL_ND:
        order_load_all(unit, order->m_kind == ORDER_LOAD_TILL_FULL, out, scratch);
        if ((unit = find_unit(id)) != nullptr && unit->cargo_size() == capacity) advance_orders(unit);
        break;
      case ORDER_UNLOAD_TILL_EMPTY:
        order_unload_all(unit, out, scratch);
        if ((unit = find_unit(id)) != nullptr && unit->cargo_size() == 0) advance_orders(unit);
        break;
      case ORDER_LOAD:
      case ORDER_UNLOAD: {
        auto* cargo_order = dynamic_cast<CargoEngineOrder*>(order);
        if (!cargo_order) {
          QASSERT(0);
          break;
        }
        const int32_t status = order->m_kind == ORDER_LOAD ? order_load_types(unit, *cargo_order, out, scratch)
                                                           : order_unload_types(unit, *cargo_order, out, scratch);
        if ((unit = find_unit(id)) == nullptr) break;
        // The order may have been replaced while its unit moved cargo about.
        if (unit->m_orders.current() != order) break;
        if (status == STATUS_DONE || status == STATUS_NEXT) {
          advance_orders(unit);
        } else if (at_start && cargo_order->m_turn_limit != INT_MAX) {
          cargo_order->m_turn_limit = clamp32(static_cast<int64_t>(cargo_order->m_turn_limit) - 1);
          if (cargo_order->m_turn_limit <= 0) advance_orders(unit);
        }
        break;
      }
      default: QASSERT(0); break;
    }
    if (unit) {
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*unit, unit->m_owner, scratch);
    }
    while (std::unique_ptr<GameEvent> event = scratch.pop()) {
      if (event->m_player == player)
        player_sink.push(std::move(event));
      else
        other_sink.push(std::move(event));
    }
  }
}

// ---- end of turn

void GE::end_of_turn(int32_t player, EventQueue& sink) {
  if (!valid_player(player)) return;
  const auto p = static_cast<std::size_t>(player);
  if (m_clock_start) m_clock_start(0);
  run_instant_cargo_orders(false, player, sink, sink);

  std::vector<int32_t> crashing;
  for (const auto& [id, owned] : m_units) {
    EngineUnit& u = *owned;
    if (u.m_owner != player) continue;
    const UnitType* type = u.m_type_info;
    // What a flyer did not use of its movement is gone: it cannot hover on it.
    if (type && type->range > 0 && !u.m_landed && !u.m_my_host && !type->is_ground_level()) u.m_moves = 0;
    if (out_of_fuel(u))
      crashing.push_back(id);
    else if (type && type->defensive_fire && hosts_allow_fire(u) && !u.m_acted)
      register_defensive_fire(&u);
    u.m_spotted = false;
  }
  for (int32_t id : crashing)
    if (EngineUnit* unit = find_unit(id)) crash_unit(unit, sink);

  refresh_player_spots(player, sink, sink);

  // Proposals the player did not accept are refused now.
  if (p < m_treaty_pending.size()) {
    std::vector<TreatyProposal> open;
    open.swap(m_treaty_pending[p]);
    for (const TreatyProposal& t : open) {
      if (!valid_player(t.m_proposer)) continue;
      if (t.m_answer == -1 || !valid_player(t.m_answer)) {
        queue_event(std::make_unique<TreatyEvent>(EVENT_TREATY_REFUSED, t.m_proposer, player, t.m_kind, player),
                    sink);
        continue;
      }
      const int32_t w = t.m_answer;
      if (m_relations) m_relations->add_treaty(t.m_proposer, w, t.m_kind);
      queue_event(std::make_unique<TreatyEvent>(EVENT_TREATY_ENTERED, t.m_proposer, w, t.m_kind, w), sink);
      queue_event(std::make_unique<TreatyEvent>(EVENT_TREATY_ENTERED, w, t.m_proposer, t.m_kind, w), sink);
      apply_treaty(t.m_proposer, w, t.m_kind, sink);
    }
  }

  if (p < m_new_sightings.size()) m_new_sightings[p].clear();
  if (p < m_new_combats.size()) m_new_combats[p].clear();
}

// ---- transport order handlers (the cases the instant cargo orders use)

int32_t GE::order_unload_all(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  if (!unit || unit->m_cargo.empty()) return STATUS_DONE;
  if (EngineUnit* host = unit->m_my_host) {
    // Each cargo unit moves up into the host; the first refusal ends the order.
    const std::size_t n = unit->m_cargo.size();
    for (std::size_t i = 0; i < n && !unit->m_cargo.empty(); ++i) {
      const int32_t result = transfer_unit(unit->m_cargo.front(), unit, host, false, sink);
      if (result != ENGINE_OK) {
        out = result;
        return STATUS_NEXT;
      }
    }
    return STATUS_DONE;
  }
  // On the map the cargo leaves under its own orders once awake.
  const std::vector<EngineUnit*> cargo = unit->m_cargo;
  for (EngineUnit* c : cargo) {
    if (!is_sentry_or_sleep(*c)) continue;
    advance_orders(c);
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*c, c->m_owner, sink);
  }
  return STATUS_DONE;
}

namespace {

// The loading core of Load All and Load: wanted(type) says whether a unit of
// the type is still to be taken, taken(type) counts one taken. Returns false
// when the carrier itself was lost on the way.
template <class Wanted, class Taken>
bool load_wanted(GE& ge, EngineUnit* carrier, Wanted wanted, Taken taken, EventQueue& sink) {
  const int32_t carrier_id = carrier->id();
  if (EngineUnit* host = carrier->m_my_host) {
    // Inside a host: take from the host's other cargo.
    std::vector<EngineUnit*> candidates;
    for (EngineUnit* c : host->m_cargo)
      if (c != carrier && wanted(c->m_type.Value())) candidates.push_back(c);
    while (!candidates.empty() && !is_full(*carrier)) {
      const auto pick = static_cast<std::size_t>(mt_random2(static_cast<uint32_t>(candidates.size())));
      EngineUnit* c = candidates[pick];
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
      if (!wanted(c->m_type.Value())) continue;
      taken(c->m_type.Value());
      ge.transfer_unit(c, host, carrier, false, sink);
    }
    return true;
  }
  const UnitType* type = carrier->m_type_info;
  if (type->is_air() && !carrier->m_landed) return true;  // nothing boards a flying carrier

  const int32_t owner = carrier->m_owner;
  const MapLoc at = carrier->m_loc;
  const int32_t level = carrier->m_level;
  // One step of a unit toward the carrier; true when it ended aboard.
  auto board = [&](EngineUnit* mover, int32_t direction) {
    const int32_t mover_id = mover->id();
    ge.move_step(mover, (direction + 4) % 8, 0, sink);
    EngineUnit* moved = ge.find_unit(mover_id);
    EngineUnit* still = ge.find_unit(carrier_id);
    if (!moved || !still || moved->m_my_host != still) return false;
    ge.sentry_if_host_sentries(moved, sink);
    return true;
  };

  std::vector<int32_t> directions = {0, 1, 2, 3, 4, 5, 6, 7};
  while (!directions.empty()) {
    EngineUnit* self = ge.find_unit(carrier_id);
    if (!self) return false;
    if (is_full(*self)) break;
    const auto pick = static_cast<std::size_t>(mt_random2(static_cast<uint32_t>(directions.size())));
    const int32_t d = directions[pick];
    directions.erase(directions.begin() + static_cast<std::ptrdiff_t>(pick));
    MapLoc next = at;
    if (!ge.step_location(next, XDir(d), YDir(d))) continue;
    EngineUnit* there = nullptr;
    if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY)
      there = ge.orbit_unit_at(next);
    else if (level == LEVEL_SUB_GROUND)
      there = ge.sub_unit_at(next);
    else
      there = ge.ground_unit_at(next);
    // Only the carrier's own units are called aboard.
    if (!there || there->m_owner != owner) continue;
    if (wanted(there->m_type.Value())) {
      const int32_t t = there->m_type.Value();
      if (board(there, d)) taken(t);
      continue;
    }
    std::vector<int32_t> cargo;
    for (const EngineUnit* c : there->m_cargo)
      if (wanted(c->m_type.Value())) cargo.push_back(c->id());
    while (!cargo.empty()) {
      EngineUnit* self_now = ge.find_unit(carrier_id);
      if (!self_now) return false;
      if (is_full(*self_now)) break;
      const auto i = static_cast<std::size_t>(mt_random2(static_cast<uint32_t>(cargo.size())));
      const int32_t cid = cargo[i];
      cargo.erase(cargo.begin() + static_cast<std::ptrdiff_t>(i));
      EngineUnit* c = ge.find_unit(cid);
      if (!c || !wanted(c->m_type.Value())) continue;
      const int32_t t = c->m_type.Value();
      if (board(c, d)) taken(t);
    }
  }
  return ge.find_unit(carrier_id) != nullptr;
}

}  // namespace

int32_t GE::order_load_all(EngineUnit* unit, bool default_load, int32_t&, EventQueue& sink) {
  if (!unit || !unit->m_type_info) return STATUS_NEXT;
  const UnitType& type = *unit->m_type_info;
  if (type.can_carry.empty() || type.portage_capacity == 0) return STATUS_NEXT;
  if (is_full(*unit)) return STATUS_DONE;
  std::vector<int32_t> wanted_types;
  for (const TransportEntry& e : type.can_carry)
    if (e.default_load == default_load) wanted_types.push_back(e.type.Value());
  if (wanted_types.empty()) return STATUS_DONE;
  auto wanted = [&](int32_t t) { return std::find(wanted_types.begin(), wanted_types.end(), t) != wanted_types.end(); };
  if (!load_wanted(*this, unit, wanted, [](int32_t) {}, sink)) return STATUS_GONE;
  return STATUS_DONE;
}

int32_t GE::order_load_types(EngineUnit* unit, CargoEngineOrder& order, int32_t&, EventQueue& sink) {
  if (!unit || !unit->m_type_info) return STATUS_NEXT;
  const UnitType& type = *unit->m_type_info;
  if (type.can_carry.empty() || type.portage_capacity == 0) return STATUS_NEXT;
  if (is_full(*unit)) return STATUS_DONE;
  std::map<int32_t, int32_t> table = working_table(order);
  int64_t smallest = INT64_MAX;
  for (const auto& [t, count] : table)
    if (const UnitType* listed = m_unit_db.find_type(BasicId(t)))
      smallest = std::min<int64_t>(smallest, listed->portage_value);
  for (const EngineUnit* c : unit->m_cargo) count_down(table, c->m_type.Value());

  auto wanted = [&](int32_t t) {
    auto it = table.find(t);
    return it != table.end() && it->second > 0;
  };
  auto taken = [&](int32_t t) { count_down(table, t); };
  const int32_t id = unit->id();
  if (!load_wanted(*this, unit, wanted, taken, sink)) return STATUS_GONE;
  unit = find_unit(id);
  if (!unit) return STATUS_GONE;

  if (smallest != INT64_MAX && room_left(*unit) < smallest) return STATUS_DONE;
  for (const auto& [t, count] : table)
    if (count > 0) return STATUS_LATER;
  return STATUS_DONE;
}

int32_t GE::order_unload_types(EngineUnit* unit, CargoEngineOrder& order, int32_t& out, EventQueue& sink) {
  if (!unit || unit->m_cargo.empty()) return STATUS_DONE;
  std::map<int32_t, int32_t> table = working_table(order);
  if (EngineUnit* host = unit->m_my_host) {
    for (auto& [t, count] : table) {
      // A cargo unit the host refuses is not tried again: the next type follows.
      while (count > 0) {
        EngineUnit* first = nullptr;
        for (EngineUnit* c : unit->m_cargo)
          if (c->m_type.Value() == t) {
            first = c;
            break;
          }
        if (!first) break;
        const int32_t result = transfer_unit(first, unit, host, false, sink);
        if (result != ENGINE_OK) {
          out = result;
          break;
        }
        if (count != INT_MAX) --count;
      }
    }
    return STATUS_DONE;
  }
  for (const auto& [t, count] : table) {
    std::vector<EngineUnit*> chosen;
    for (EngineUnit* c : unit->m_cargo) {
      if (count != INT_MAX && static_cast<int64_t>(chosen.size()) >= count) break;
      if (c->m_type.Value() == t) chosen.push_back(c);
    }
    for (EngineUnit* c : chosen) {
      if (!is_sentry_or_sleep(*c)) continue;
      advance_orders(c);
      mark_dirty(UPDATE_ORDERS);
      emit_unit_update(*c, c->m_owner, sink);
    }
  }
  if (order.m_turn_limit < 1) return STATUS_DONE;
  // The emptied order stays current until its turn limit runs out.
  if (!order.m_unit_types.empty() || !order.m_counts.empty()) {
    order.m_unit_types.clear();
    order.m_counts.clear();
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }
  return STATUS_LATER;
}
