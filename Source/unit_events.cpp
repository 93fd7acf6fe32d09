/*
 * Builds and copies the events that carry a unit or an order, and packs a sighting into its recon
 * block. Units and orders are held by unique_ptr, so the copy constructors, which clone() relies
 * on, duplicate the object behind the pointer.
 */
#include "Source/unit_events.h"

#include "Source/pack_bytes.h"

SightingEvent::SightingEvent(int32_t player, const GameUnit& unit)
    : GameEvent(EVENT_SIGHTING, player), m_unit(std::make_unique<GameUnit>(unit)) {}

// A null unit stays null in the copy.
SightingEvent::SightingEvent(const SightingEvent& other)
    : GameEvent(other), m_unit(other.m_unit ? std::make_unique<GameUnit>(*other.m_unit) : nullptr) {}

std::vector<uint8_t> SightingEvent::pack() const {
  // Zero-filled up front, so an event without a unit still yields a full 20-byte block.
  std::vector<uint8_t> out(20, 0);
  if (!m_unit) return out;
  pack_u32(&out[0], static_cast<uint32_t>(m_unit->m_unit_id));
  pack_u32(&out[4], static_cast<uint32_t>(BasicId::ToInt(m_unit->m_type)));
  // Negative values keep their bit pattern through the cast: owner -1 packs as four FF bytes.
  pack_u32(&out[8], static_cast<uint32_t>(m_unit->m_owner));
  pack_u32(&out[12], static_cast<uint32_t>(m_unit->m_level));
  pack_u16(&out[16], m_unit->m_loc.x);
  pack_u16(&out[18], m_unit->m_loc.y);
  return out;
}

// Takes ownership, leaving the caller's pointer empty.
NewUnitEvent::NewUnitEvent(int32_t player, std::unique_ptr<GameUnit> unit, int32_t how,
                           int32_t source_id, int32_t other_player)
    : GameEvent(EVENT_NEW_UNIT, player),
      m_unit(std::move(unit)),
      m_how(how),
      m_source_id(source_id),
      m_other_player(other_player) {}

NewUnitEvent::NewUnitEvent(const NewUnitEvent& other)
    : GameEvent(other),
      m_unit(other.m_unit ? std::make_unique<GameUnit>(*other.m_unit) : nullptr),
      m_how(other.m_how),
      m_source_id(other.m_source_id),
      m_other_player(other.m_other_player) {}

UnitOrdersEvent::UnitOrdersEvent(int32_t player, const std::vector<int32_t>& unit_ids,
                                 const UnitOrder* order)
    : GameEvent(EVENT_UNIT_ORDERS, player),
      m_order(order ? order->clone() : nullptr),
      m_unit_ids(unit_ids) {}

UnitOrdersEvent::UnitOrdersEvent(const UnitOrdersEvent& other)
    : GameEvent(other),
      m_order(other.m_order ? other.m_order->clone() : nullptr),
      m_unit_ids(other.m_unit_ids) {}
