// Dropping a unit from a hovering carrier and picking one up from the ground.
// The load and unload orders live with the end of turn, which runs them too.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The update of a unit other than the one being worked on, with its own flags.
void update_other(GE& ge, EngineUnit& other, std::initializer_list<int> flags, EventQueue& sink) {
  // The dirty flags belong to the engine, and those of the unit being worked on may already be
  // marked. They are put aside while the other unit's update goes out, then restored.
  ge.push_dirty();
  ge.clear_dirty();
  for (int flag : flags) ge.mark_dirty(flag);
  ge.emit_unit_update(other, other.m_owner, sink);
  ge.pop_dirty();
}

}  // namespace

int32_t GE::order_drop(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  if (!unit || !unit->m_type_info) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  EngineUnit* dropped = unit;
  if (EngineUnit* own_host = unit->m_my_host) {
    // A loaded carrier inside an immobile host drops its first cargo unit, not itself. That
    // cargo's host is then the carrier, whose own host receives it in the transfer below.
    if (own_host->m_type_info && own_host->m_type_info->speed == 0 && !unit->m_cargo.empty())
      dropped = unit->m_cargo.front();
  } else {
    if (unit->m_cargo.empty()) {
      out = OUT_NOTHING_TO_DROP;
      return ORDER_GO_ON;
    }
    dropped = unit->m_cargo.front();
  }
  EngineUnit* host = dropped->m_my_host;
  const UnitType* host_type = host ? host->m_type_info : nullptr;
  if (!host_type || !dropped->m_type_info || host->m_landed || host_type->is_orbital() || host_type->is_sub_level() ||
      host_type->speed <= 0 || !valid_loc(host->m_loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  // A carrier that is itself carried has no square of its own to drop onto, so the unit moves up
  // one level, into the outer carrier.
  if (EngineUnit* upper = host->m_my_host) {
    const int32_t result = transfer_unit(dropped, host, upper, false, sink);
    if (result != ENGINE_OK) {
      out = result;
      return ORDER_GO_ON;
    }
    return ORDER_FINISHED;
  }
  const MapLoc loc = host->m_loc;
  if (host_type->cannot_drop_units || !type_may_enter(*dropped->m_type_info, loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  EngineUnit* ground = ground_unit_at(loc);
  EngineUnit* flyer = overflight_unit_at(loc);
  // With both levels taken, the order is blocked, which is a different answer from impossible.
  // Past the next check, the only unit at either level can be the carrier itself.
  if (ground && flyer) {
    out = OUT_NOT_HERE;
    return ORDER_BLOCKED;
  }
  if ((flyer && flyer != host) || (ground && ground != host)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  unload_unit(dropped);
  if (!flyer) {
    // The carrier stood on the ground; it rises to make room below.
    clear_in_sight(*host);
    set_overflight_level(host, sink);
    update_other(*this, *host, {UPDATE_LEVEL, UPDATE_CARGO}, sink);
  } else {
    update_other(*this, *host, {UPDATE_CARGO}, sink);
  }
  // The ground level must be free by now, which is why a carrier standing there was raised first.
  set_ground_level(dropped, sink);
  dropped->m_acted = true;
  dropped->m_moves = 0;
  // These flags describe the dropped unit; the carrier's update went out above with a set of its
  // own.
  for (int flag : {UPDATE_LEVEL, UPDATE_HOST, UPDATE_ACTED, UPDATE_MOVES}) mark_dirty(flag);
  emit_unit_update(*dropped, dropped->m_owner, sink);
  wake_if_host_does_not_sentry(dropped, sink);
  clear_in_sight(*dropped);
  scan_after_move(dropped, sink);
  scan_square(loc, sink);
  return ORDER_FINISHED;
}

int32_t GE::order_pickup(EngineUnit* unit, int32_t& out, EventQueue& sink) {
  const UnitType* type = unit ? unit->m_type_info : nullptr;
  // Only a ground-class carrier that hovers and is not carried itself can pick up, because it has
  // to come down on the square afterwards.
  if (!type || unit->m_my_host || !type->is_ground_level() || type->portage_capacity <= 0 ||
      !unit->is_overflight() || !valid_loc(unit->m_loc)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  const MapLoc loc = unit->m_loc;
  EngineUnit* picked = ground_unit_at(loc);
  QASSERT(picked != nullptr);
  if (!picked || picked->m_owner != unit->m_owner || !m_unit_db.can_carry(unit->m_type, picked->m_type) ||
      !can_take_unit(*unit, *picked, false)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  // Having acted already only blocks the pickup, while a wrong owner or a type that does not fit
  // makes it impossible.
  if (picked->m_acted) {
    out = OUT_NO_MOVES;
    return ORDER_BLOCKED;
  }
  if (!load_unit(picked, unit, false)) {
    out = OUT_IMPOSSIBLE;
    return ORDER_GO_ON;
  }
  sentry_if_host_sentries(picked, sink);
  picked->m_moves = 0;
  picked->m_acted = true;
  update_other(*this, *picked, {UPDATE_HOST, UPDATE_MOVES, UPDATE_ACTED}, sink);
  sentry_units({picked->id()}, picked->m_owner, sink);
  // The carrier can take the ground level only now that loading has moved the picked unit off it.
  clear_in_sight(*unit);
  set_ground_level(unit, sink);
  for (int flag : {UPDATE_CARGO, UPDATE_LEVEL}) mark_dirty(flag);
  emit_unit_update(*unit, unit->m_owner, sink);
  clear_in_sight(*picked);
  scan_square(loc, sink);
  return ORDER_FINISHED;
}
