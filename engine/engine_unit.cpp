/*
 * Builds units and the sightings made of them, and works out figures that follow from a unit's
 * type, orders and cargo. A unit keeps the type pointer found at construction, null for an unknown
 * type, so the methods test it before use. A sighting copies the unit's values at one moment,
 * production text included, and holds only the unit's id, not a pointer to it.
 */
#include "engine/engine_unit.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "settings/unit_db.h"
#include "settings/unit_type.h"

EngineUnit::EngineUnit(const UnitDB& db, BasicId type, int32_t owner, const char* name)
    : EngineObject(OBJECT_UNIT), m_name(name), m_type_info(db.find_type(type)), m_type(type),
      m_owner(owner) {
  m_hits = m_type_info ? m_type_info->max_strength : 0;
}

EngineUnit::EngineUnit(const UnitDB& db, BasicId type, int32_t owner, uint32_t stored_id)
    : EngineObject(OBJECT_UNIT, stored_id), m_type_info(db.find_type(type)), m_type(type),
      m_owner(owner) {
  m_hits = m_type_info ? m_type_info->max_strength : 0;
  // A new unit made by the other constructor starts with fuel 0 instead.
  m_fuel = m_type_info ? m_type_info->range : 0;
}

bool EngineUnit::is_crippled() const {
  if (!m_type_info) return false;
  const int32_t max_hits = m_type_info->max_strength;
  // The halving rounds down: with a maximum of 5, a unit is crippled at 2 hits but not at 3.
  return max_hits > 1 && m_hits <= max_hits / 2;
}

int32_t EngineUnit::type_size() const { return m_type_info ? m_type_info->portage_value : 0; }

int32_t EngineUnit::cargo_size() const {
  int32_t total = 0;
  // Recursion counts nested loads: a carrier of size 4 holding one unit of size 1 adds 5. The unit
  // asked about leaves out its own size.
  for (const EngineUnit* unit : m_cargo)
    if (unit) total += unit->cargo_size() + unit->type_size();
  return total;
}

OwnedString EngineUnit::production_text(const UnitDB& db) const {
  const EngineOrder* order = m_orders.current();
  if (!order) return (m_type_info && m_type_info->is_producer) ? OwnedString("No Production") : OwnedString();
  switch (order->m_kind) {
    case ORDER_PRODUCING: {
      // The kind is a plain number that does not guarantee the object's class, hence the checked
      // cast.
      auto* p = dynamic_cast<const ProductionEngineOrder*>(order);
      if (!p) return OwnedString();
      const UnitType* product = db.find_type(p->m_unit_type);
      const char* abbreviation = product && product->abbreviation ? product->abbreviation : "";
      std::string text = std::string("Producing") + " " + abbreviation;
      return OwnedString(text.c_str());
    }
    case ORDER_REST:
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
      return OwnedString("No Production");
    default:
      return OwnedString();
  }
}

int32_t EngineUnit::range_in_squares() const {
  // An unknown type moves one square per point, so both rules agree for it.
  const bool ground = !m_type_info || m_type_info->is_ground_level();
  const int64_t speed = m_type_info ? m_type_info->speed : 1;
  // With 3 moves, 10 fuel and speed 4, a ground unit gets 3 + 10 = 13 and another 10 * 4 + 3 = 43.
  // The 64-bit sum cannot overflow before it is clamped.
  const int64_t range = ground ? static_cast<int64_t>(m_moves) + m_fuel
                               : static_cast<int64_t>(m_fuel) * speed + m_moves;
  return static_cast<int32_t>(std::clamp<int64_t>(range, INT32_MIN, INT32_MAX));
}

HardSpot::HardSpot(const EngineUnit& unit, int32_t turn, int32_t sight_rule, const UnitDB& db)
    : EngineObject(OBJECT_SIGHTING), m_type(unit.m_type), m_loc(unit.m_loc), m_level(unit.m_level),
      m_owner(unit.m_owner), m_turn_seen(turn), m_current(true), m_landed(unit.m_landed),
      m_unit_id(unit.id()), m_prod_text(unit.production_text(db)), m_prod_eff(unit.m_prod_eff),
      m_specialty(unit.m_specialty), m_capital(unit.m_capital), m_important(unit.m_important),
      m_dug_in(unit.m_dug_in) {
  const bool city = unit.m_type_info && unit.m_type_info->is_city_type;
  // Rule 3 reveals every name, rule 2 only a city's; otherwise the name keeps its default.
  if (sight_rule == 3 || (sight_rule == 2 && city)) m_name = unit.m_name;
}

// The base is built afresh, not copied, so that the copy gets its own id. A field added to the
// class must be listed here too, or copies lose its value.
HardSpot::HardSpot(const HardSpot& other)
    : EngineObject(OBJECT_SIGHTING), m_type(other.m_type), m_loc(other.m_loc), m_level(other.m_level),
      m_owner(other.m_owner), m_turn_seen(other.m_turn_seen), m_current(other.m_current),
      m_name(other.m_name), m_landed(other.m_landed), m_unit_id(other.m_unit_id),
      m_prod_text(other.m_prod_text), m_prod_eff(other.m_prod_eff), m_specialty(other.m_specialty),
      m_capital(other.m_capital), m_important(other.m_important), m_dug_in(other.m_dug_in) {}
