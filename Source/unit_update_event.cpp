/*
 * Constructs an update with no field flagged, and deep-copies one for clone().
 */
#include "Source/unit_update_event.h"

UnitUpdateEvent::UnitUpdateEvent(int32_t player, int32_t unit_id)
    : GameEvent(EVENT_UNIT_UPDATE, player), m_unit_id(unit_id) {}

// Spelled out because OrderList cannot be copied and has to go through clone_orders. A member
// added to the class must be added here too, or clones silently get its default value instead.
UnitUpdateEvent::UnitUpdateEvent(const UnitUpdateEvent& o)
    : GameEvent(o),
      m_changed(o.m_changed),
      m_unit_id(o.m_unit_id),
      m_type(o.m_type),
      m_owner(o.m_owner),
      m_hits(o.m_hits),
      m_dug_in(o.m_dug_in),
      m_name(o.m_name),
      m_acted(o.m_acted),
      m_moves(o.m_moves),
      m_fuel(o.m_fuel),
      m_host_id(o.m_host_id),
      m_cargo(o.m_cargo),
      m_level(o.m_level),
      m_loc(o.m_loc),
      m_prod_eff(o.m_prod_eff),
      m_specialty(o.m_specialty),
      m_capital(o.m_capital),
      m_orders(clone_orders(o.m_orders)),
      m_cur_order(o.m_cur_order),
      m_exp_level(o.m_exp_level),
      m_exp_points(o.m_exp_points),
      m_combat_eff(o.m_combat_eff),
      m_landed(o.m_landed),
      m_seen_turn(o.m_seen_turn),
      m_prod_text(o.m_prod_text) {}
