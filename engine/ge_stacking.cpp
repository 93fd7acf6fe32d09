// Units carrying units: who may board what, loading, unloading, transfers and
// cargo order, tests over the chain of hosts, and the automatic Sentry orders of
// loaded units.
#include <algorithm>

#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// A unit without type info has capacity 0. The 64-bit result lets the sums of sizes below be
// compared without overflow.
int64_t capacity_of(const EngineUnit& unit) {
  return unit.m_type_info ? unit.m_type_info->portage_capacity : 0;
}

// Whether `inner` is `outer` or carried by it at any depth.
bool is_within(const EngineUnit* inner, const EngineUnit* outer) {
  // The walk starts with inner itself, so a unit counts as within itself; load_unit relies on that
  // to refuse a unit as its own carrier.
  for (const EngineUnit* u = inner; u; u = u->m_my_host)
    if (u == outer) return true;
  return false;
}

// Whether the carrier can hold the unit with its whole load.
bool has_room_for(const EngineUnit& carrier, const EngineUnit& unit) {
  // With capacity 10 and 4 already loaded, a unit of size 3 carrying 3 just fits (3 + 3 + 4 = 10);
  // a load of 4 would not.
  return capacity_of(carrier) >=
         int64_t{unit.cargo_size()} + unit.type_size() + int64_t{carrier.cargo_size()};
}

}  // namespace

// Null gives null, and a unit without a host is its own outermost host. The loop ends because
// load_unit lets no chain of hosts close into a ring.
EngineUnit* GE::outermost_host(EngineUnit* unit) const {
  while (unit && unit->m_my_host) unit = unit->m_my_host;
  return unit;
}

// Works for a type with no unit behind it yet, so just the type's own size counts and there is no
// owner or movement to ask about. An unknown type is refused.
bool GE::can_take_type(const EngineUnit& carrier, BasicId type) const {
  const UnitType* t = m_unit_db.find_type(type);
  if (!t || !m_unit_db.can_carry(carrier.m_type, type)) return false;
  return capacity_of(carrier) >= int64_t{t->portage_value} + carrier.cargo_size();
}

// Asks what load_unit asks about owner, type, movement and room, but not whether both stand on one
// square, the unit is already aboard something or the carrier is inside it. True here is therefore
// no promise that load_unit will succeed.
bool GE::can_take_unit(const EngineUnit& carrier, const EngineUnit& unit, bool moving) const {
  if (carrier.m_owner != unit.m_owner) return false;
  if (!m_unit_db.can_carry(carrier.m_type, unit.m_type)) return false;
  if (moving && carrier.m_type_info && carrier.m_type_info->load_not_moving_only) return false;
  return has_room_for(carrier, unit);
}

// The tests come first and the links are set last, so a refusal changes nothing.
bool GE::load_unit(EngineUnit* cargo, EngineUnit* carrier, bool moving) {
  if (cargo->m_owner != carrier->m_owner) return false;
  if (!m_unit_db.can_carry(carrier->m_type, cargo->m_type)) return false;
  // A unit has one host at a time and must be unloaded before it boards another, as transfer_unit
  // does.
  if (cargo->m_my_host) return false;
  if (cargo->m_loc != carrier->m_loc) return false;
  if (moving && carrier->m_type_info && carrier->m_type_info->load_not_moving_only) return false;
  // A unit never boards itself or a carrier it holds: the chain must stay a tree.
  if (is_within(carrier, cargo)) return false;
  if (!has_room_for(*carrier, *cargo)) return false;
  // The two links belong together: the host lists the unit and the unit names its host.
  // unload_unit takes both away.
  carrier->m_cargo.push_back(cargo);
  cargo->m_my_host = carrier;
  return true;
}

// The unit must be aboard a host that lists it; otherwise nothing is changed. The remaining cargo
// keeps its order.
void GE::unload_unit(EngineUnit* unit) {
  EngineUnit* host = unit->m_my_host;
  if (!host) {
    QASSERT(0);
    return;
  }
  auto it = std::find(host->m_cargo.begin(), host->m_cargo.end(), unit);
  if (it == host->m_cargo.end()) {
    QASSERT(0);
    return;
  }
  host->m_cargo.erase(it);
  unit->m_my_host = nullptr;
}

// Moves a unit into carrier, out of present or from outside when present is null. The unit is
// taken out, load_unit is tried, and then either the updates and order changes go out or the unit
// is put back without an event.
int32_t GE::transfer_unit(EngineUnit* unit, EngineUnit* present, EngineUnit* carrier, bool moving,
                          EventQueue& sink) {
  // Every host above the new carrier, up to the present host, must take the
  // unit with its own load.
  const int64_t added = int64_t{unit->type_size()} + unit->cargo_size();
  // The walk stops at the present host, which holds the unit already. A unit of size 2 with a load
  // of 3 adds 5, so a host in between with capacity 10 and 6 aboard refuses it.
  for (EngineUnit* h = carrier->m_my_host; h && h != present; h = h->m_my_host)
    if (capacity_of(*h) < int64_t{h->cargo_size()} + added) return ENGINE_MISSING;

  const bool carrier_sentries = carrier->m_type_info && carrier->m_type_info->sentry_loaded;
  const bool to_sentry = carrier_sentries;  // with or without a present host

  // The present host must be the one the unit is in (none for an unhosted unit).
  if (unit->m_my_host != present) return ENGINE_MISSING;
  // A refused transfer puts the unit back where it was in its host's list.
  std::size_t position = 0;
  if (present) {
    position = static_cast<std::size_t>(
        std::find(present->m_cargo.begin(), present->m_cargo.end(), unit) - present->m_cargo.begin());
    unload_unit(unit);
  }
  // A hosted unit may move only within the stack of one outermost host. It has to be out of its
  // old host by now, since load_unit refuses a unit that still has one.
  const bool same_top = !present || outermost_host(present) == outermost_host(carrier);
  if (same_top && load_unit(unit, carrier, moving)) {
    if (present) {
      mark_dirty(UPDATE_CARGO);
      emit_unit_update(*present, present->m_owner, sink);
    }
    mark_dirty(UPDATE_HOST);
    emit_unit_update(*unit, unit->m_owner, sink);
    mark_dirty(UPDATE_CARGO);
    emit_unit_update(*carrier, carrier->m_owner, sink);
    std::vector<int32_t> ids{unit->id()};
    if (to_sentry) {
      // Computer players keep their own orders for loaded units.
      const PlayerConfig* owner = seat(unit->m_owner);
      if (!owner || owner->m_seat_type != SEAT_AI) sentry_units(ids, unit->m_owner, sink);
    } else if (present) {
      // Moving from a host into a carrier that does not sentry wakes the unit; one that boards
      // such a carrier from outside keeps its orders.
      wake_units(ids, unit->m_owner, sink);
    }
    return ENGINE_OK;
  }
  if (present) {
    auto& list = present->m_cargo;
    // From [a, u, b] the position 1 was noted; unloading left [a, b], and inserting at 1 restores
    // the list.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), unit);
    unit->m_my_host = present;
  }
  return ENGINE_MISSING;
}

// Moves x to just before y: in [a, b, c, d], x = d and y = b give [a, d, b, c]. Both must be
// direct cargo of the carrier. With x equal to y the order stays, yet the update is still sent.
int32_t GE::reorder_cargo(EngineUnit* carrier, EngineUnit* x, EngineUnit* y, EventQueue& sink) {
  auto& list = carrier->m_cargo;
  if (std::find(list.begin(), list.end(), x) == list.end() || std::find(list.begin(), list.end(), y) == list.end())
    return ENGINE_MISSING;
  if (x != y) {
    list.erase(std::find(list.begin(), list.end(), x));
    list.insert(std::find(list.begin(), list.end(), y), x);
  }
  mark_dirty(UPDATE_CARGO);
  emit_unit_update(*carrier, carrier->m_owner, sink);
  return ENGINE_OK;
}

// One host that refuses, or one without type info, anywhere up the chain is enough for false. A
// unit with no host passes.
bool GE::hosts_allow_fire(const EngineUnit& unit) const {
  for (const EngineUnit* h = unit.m_my_host; h; h = h->m_my_host)
    if (!h->m_type_info || !h->m_type_info->allow_hosted_fire) return false;
  return true;
}

bool GE::hosts_allow_bombard(const EngineUnit& unit) const {
  for (const EngineUnit* h = unit.m_my_host; h; h = h->m_my_host)
    if (!h->m_type_info || !h->m_type_info->allow_hosted_bombard) return false;
  return true;
}

bool GE::hosts_allow_scan(const EngineUnit& unit) const {
  for (const EngineUnit* h = unit.m_my_host; h; h = h->m_my_host)
    if (!h->m_type_info || !h->m_type_info->scan_while_loaded) return false;
  return true;
}

// Unlike the tests above, one matching host is enough here, and a host without type info is passed
// over.
bool GE::has_moving_host(const EngineUnit& unit) const {
  for (const EngineUnit* h = unit.m_my_host; h; h = h->m_my_host)
    if (h->m_type_info && h->m_type_info->speed > 0) return true;
  return false;
}

// Cargo comes before its carrier: if the unit holds A and A holds B, the list gains B, then A, and
// the result is 2. The unit itself is not counted, and repeated types stay in the list.
int32_t GE::collect_cargo_types(const EngineUnit& unit, std::vector<BasicId>& types) const {
  int32_t n = 0;
  for (const EngineUnit* c : unit.m_cargo) {
    n += collect_cargo_types(*c, types);
    types.push_back(c->m_type);
    ++n;
  }
  return n;
}

namespace {

bool sentry_or_sleep(const EngineOrder* order) {
  return order && (order->m_kind == ORDER_SENTRY || order->m_kind == ORDER_SLEEP);
}

}  // namespace

void GE::wake_units(const std::vector<int32_t>& ids, int32_t player, EventQueue& sink) {
  for (int32_t id : ids) {
    EngineUnit* unit = find_unit(id);
    if (!unit || unit->m_owner != player) continue;
    const EngineOrder* order = unit->m_orders.current();
    if (!sentry_or_sleep(order)) continue;
    // The kind is copied out because the order may be gone once advance_orders has run.
    const int32_t kind = order->m_kind;
    advance_orders(unit);
    unit->m_orders.remove_previous(kind);
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }
}

void GE::sentry_units(const std::vector<int32_t>& ids, int32_t player, EventQueue& sink) {
  for (int32_t id : ids) {
    EngineUnit* unit = find_unit(id);
    if (!unit || unit->m_owner != player) continue;
    // A unit already on Sentry or Sleep is left alone, so no second Sentry is added to the first.
    if (sentry_or_sleep(unit->m_orders.current())) continue;
    insert_order_at_cursor(unit, std::make_unique<EngineOrder>(ORDER_SENTRY));
    mark_dirty(UPDATE_ORDERS);
    emit_unit_update(*unit, unit->m_owner, sink);
  }
}

// A unit with no host is woken too, as is one whose host has no type info.
void GE::wake_if_host_does_not_sentry(EngineUnit* unit, EventQueue& sink) {
  const EngineUnit* host = unit->m_my_host;
  if (host && host->m_type_info && host->m_type_info->sentry_loaded) return;
  wake_units({unit->id()}, unit->m_owner, sink);
}

void GE::sentry_if_host_sentries(EngineUnit* unit, EventQueue& sink) {
  const EngineUnit* host = unit->m_my_host;
  if (!host || !host->m_type_info || !host->m_type_info->sentry_loaded) return;
  // Computer seats are exempt here as in transfer_unit; an owner without a seat config is not
  // taken for one.
  const PlayerConfig* owner = seat(unit->m_owner);
  if (owner && owner->m_seat_type == SEAT_AI) return;
  sentry_units({unit->id()}, unit->m_owner, sink);
}
