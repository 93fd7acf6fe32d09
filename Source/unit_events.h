// Events about single units and sightings: sightings, new units, deaths and
// order changes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/game_unit.h"
#include "Source/owned_string.h"
#include "Source/unit_order.h"

// Death reasons of UnitDeathEvent and SightingDeathEvent (0..12).
enum DeathReason : int32_t {
  DEATH_DISBANDED = 0,
  DEATH_ATTACKER_KILLED = 1,
  DEATH_DEFENDER_KILLED = 2,
  DEATH_CARGO_HIT = 3,
  DEATH_UNUSED_4 = 4,
  DEATH_CAPTURED = 5,
  DEATH_CRASHED = 6,
  DEATH_CARRIER_DESTROYED = 7,
  DEATH_CARRIER_DAMAGED = 8,
  DEATH_CONSUMED = 9,
  DEATH_GIVEN_AWAY = 10,
  DEATH_CONVERTED = 11,
  DEATH_FLAG_HOME = 12,
};
inline constexpr int32_t DEATH_REASON_MAX = 12;

// How a unit reached its owner (NewUnitEvent::m_how).
enum NewUnitHow : int32_t {
  NEW_UNIT_PRODUCED = 0,
  NEW_UNIT_BUILT = 1,
  NEW_UNIT_CAPTURED = 2,
  NEW_UNIT_RECEIVED = 3,
  NEW_UNIT_PLACED = 6,
  NEW_UNIT_SELECTED = 7,
};

// Type 6: a foreign unit came into sight. Keeps its own copy of the record.
class SightingEvent : public GameEvent {
 public:
  SightingEvent(int32_t player, const GameUnit& unit);
  SightingEvent(const SightingEvent& other);
  SightingEvent* clone() const override { return new SightingEvent(*this); }
  // The 20-byte recon form: u32 unit id, u32 type value, u32 owner, u32 level,
  // u16 x, u16 y, all big-endian.
  virtual std::vector<uint8_t> pack() const;

  std::unique_ptr<GameUnit> m_unit;
};

// Type 7.
class SightingLostEvent : public GameEvent {
 public:
  SightingLostEvent(int32_t player, int32_t sighting_id)
      : GameEvent(EVENT_SIGHTING_LOST, player), m_sighting_id(sighting_id) {}
  SightingLostEvent* clone() const override { return new SightingLostEvent(*this); }
  int32_t m_sighting_id;
};

// Type 11.
class SightingDeathEvent : public GameEvent {
 public:
  SightingDeathEvent(int32_t player, int32_t sighting_id, int32_t reason, int32_t actor,
                     const char* actor_name)
      : GameEvent(EVENT_SIGHTING_DEATH, player), m_sighting_id(sighting_id), m_reason(reason),
        m_actor(actor), m_actor_name(actor_name) {}
  SightingDeathEvent* clone() const override { return new SightingDeathEvent(*this); }
  int32_t m_sighting_id;
  int32_t m_reason;
  int32_t m_actor;
  OwnedString m_actor_name;
};

// Type 9 (EVENT_NEW_UNIT). Takes over the record it is given.
class NewUnitEvent : public GameEvent {
 public:
  NewUnitEvent(int32_t player, std::unique_ptr<GameUnit> unit, int32_t how, int32_t source_id,
               int32_t other_player);
  NewUnitEvent(const NewUnitEvent& other);
  NewUnitEvent* clone() const override { return new NewUnitEvent(*this); }

  std::unique_ptr<GameUnit> m_unit;
  int32_t m_how;
  int32_t m_source_id;     // producer, constructor or carrier
  int32_t m_other_player;  // previous owner for a capture, else the owner
};

// Type 10: the queues of the listed units were replaced by one order, or cleared
// (no order).
class UnitOrdersEvent : public GameEvent {
 public:
  // Copies the ids and clones the order (null stays null).
  UnitOrdersEvent(int32_t player, const std::vector<int32_t>& unit_ids, const UnitOrder* order);
  UnitOrdersEvent(const UnitOrdersEvent& other);
  UnitOrdersEvent* clone() const override { return new UnitOrdersEvent(*this); }

  std::unique_ptr<UnitOrder> m_order;  // may be null
  std::vector<int32_t> m_unit_ids;
};

// Type 12.
class UnitDeathEvent : public GameEvent {
 public:
  UnitDeathEvent(int32_t player, int32_t unit_id, int32_t reason, const char* killer_name,
                 int32_t killer_owner)
      : GameEvent(EVENT_UNIT_DEATH, player), m_unit_id(unit_id), m_reason(reason),
        m_killer_name(killer_name), m_killer_owner(killer_owner) {}
  UnitDeathEvent* clone() const override { return new UnitDeathEvent(*this); }
  int32_t m_unit_id;
  int32_t m_reason;
  OwnedString m_killer_name;  // null when no unit caused it, or it is nameless
  int32_t m_killer_owner;
};
