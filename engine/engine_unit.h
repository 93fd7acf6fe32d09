// The engine's authoritative unit, and the hard spot: what one player saw of a
// foreign unit. Both take their ids from the one object-id counter.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "Source/engine_object.h"
#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "engine/engine_order.h"
#include "settings/basic_id.h"

class UnitDB;
class UnitType;

class EngineUnit : public EngineObject {
 public:
  // A new unit with a new id; the type is looked up in db (null when unknown).
  EngineUnit(const UnitDB& db, BasicId type, int32_t owner, const char* name);
  // A unit read from map or scenario data: its stored id, no name, full fuel.
  EngineUnit(const UnitDB& db, BasicId type, int32_t owner, uint32_t stored_id);
  EngineUnit(const EngineUnit&) = delete;
  EngineUnit& operator=(const EngineUnit&) = delete;
  ~EngineUnit() override = default;

  int32_t id() const { return static_cast<int32_t>(m_object_id); }

  // Above half strength no longer: maximum hits above 1 and hits at most half.
  bool is_crippled() const;
  // Sum over the cargo of each unit's own load plus its type's size.
  int32_t cargo_size() const;
  // "Producing <type>", "No Production" or none (null), as the unit's orders say.
  OwnedString production_text(const UnitDB& db) const;

  bool in_orbit() const { return m_level == LEVEL_ORBITAL || m_level == LEVEL_REENTRY; }
  bool is_reentering() const { return m_level == LEVEL_REENTRY; }
  bool is_overflight() const { return m_level == LEVEL_OVERFLIGHT; }
  bool on_ground() const { return m_level == LEVEL_GROUND; }
  bool is_sub_level() const { return m_level == LEVEL_SUB_GROUND; }
  // The type's size (portage value), 0 for an unknown type.
  int32_t type_size() const;
  // The unit's range in squares: fuel counts squares for ground classes and
  // whole turns of movement for the others.
  int32_t range_in_squares() const;

  bool m_landed = false;
  OrderQueue m_orders;
  int32_t m_moves = 0;
  int32_t m_fuel = 0;
  bool m_fuel_warned = false;
  bool m_acted = false;
  int32_t m_hits = 0;
  bool m_dug_in = false;
  // How often the unit stands in each of the engine's location tables, in the
  // order of GE::location_tables.
  uint8_t m_table_entries[7] = {};
  OwnedString m_name;
  std::vector<EngineUnit*> m_cargo;  // not owned, boarding order
  EngineUnit* m_my_host = nullptr;   // not owned
  const UnitType* m_type_info = nullptr;
  BasicId m_type;
  MapLoc m_loc;
  int32_t m_level = LEVEL_GROUND;
  int32_t m_owner = -1;
  bool m_capital = false;
  bool m_important = false;
  int32_t m_capital_of = -1;
  int32_t m_prod_eff = 100;
  int32_t m_start_prod_eff = 100;
  BasicId m_specialty;
  BasicId m_start_specialty;
  int32_t m_idle_turns = 0;
  int32_t m_experience_level = 0;
  int32_t m_experience = 0;
  int32_t m_readiness = 3;
  MapLoc m_explore_target;
  int32_t m_explore_tries = 0;
  bool m_spotted = false;
  bool m_stop_next_step = false;
  // Not saved: kept after the saved fields, so that a saved record reads fewer lines.
  std::set<int32_t> m_visited;  // square keys of the current Move To leg
};

class HardSpot : public EngineObject {
 public:
  // What the player sees of the unit in this turn under the sight rule.
  HardSpot(const EngineUnit& unit, int32_t turn, int32_t sight_rule, const UnitDB& db);
  // A copy with a new id (a spotting partner's own record).
  HardSpot(const HardSpot& other);
  HardSpot& operator=(const HardSpot&) = delete;
  ~HardSpot() override = default;

  int32_t id() const { return static_cast<int32_t>(m_object_id); }

  BasicId m_type;
  MapLoc m_loc;
  int32_t m_level = LEVEL_GROUND;
  int32_t m_owner = -1;
  int32_t m_turn_seen = 0;
  bool m_current = true;
  OwnedString m_name;
  bool m_landed = false;
  int32_t m_unit_id = -1;
  OwnedString m_prod_text;
  int32_t m_prod_eff = 100;
  BasicId m_specialty;
  bool m_capital = false;
  bool m_important = false;
  bool m_dug_in = false;
};
