// What one player knows of one unit: an own unit (everything it may see and
// command) or a sighting of another player's unit (the few things an observer
// learns). A record owns its orders and both strings, not its type record.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/cargo_ids.h"
#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "Source/unit_order.h"
#include "settings/basic_id.h"
#include "settings/current_unit_db.h"

class UnitDB;
class UnitType;

inline constexpr int32_t GUNIT_UNIT = 0;
inline constexpr int32_t GUNIT_SIGHTING = 1;
inline constexpr int32_t NO_UNIT_ID = -1;


class GameUnit {
 public:
  // Own unit, empty order queue.
  GameUnit(int32_t unit_id, BasicId type, int32_t level, int32_t owner, int32_t hits, bool dug_in,
           bool acted, int32_t moves, int32_t fuel, int32_t host_id,
           const std::vector<int32_t>& cargo, MapLoc loc, bool capital, bool important,
           int32_t prod_eff, int32_t specialty, const char* name, int32_t exp_level,
           int32_t exp_points, int32_t combat_eff, bool landed, bool alerted);
  // Own unit with its orders (each cloned) and current order index (kept as given).
  GameUnit(int32_t unit_id, BasicId type, int32_t level, int32_t owner, int32_t hits, bool dug_in,
           bool acted, int32_t moves, int32_t fuel, int32_t host_id,
           const std::vector<int32_t>& cargo, MapLoc loc, bool capital, bool important,
           int32_t prod_eff, int32_t specialty, const char* name, int32_t exp_level,
           int32_t exp_points, int32_t combat_eff, bool landed, bool alerted,
           const OrderList& orders, int32_t cur_order);
  // Sighting: hits 0, acted 1, moves 0, fuel 0, not carried, no cargo or orders.
  GameUnit(int32_t view_player, BasicId type, int32_t level, int32_t owner, MapLoc loc,
           int32_t unit_id, int32_t seen_turn, const char* name, bool landed,
           const char* prod_text, int32_t prod_eff, int32_t specialty, bool capital,
           bool important, bool dug_in);
  // For readers that overwrite every member: the in-class defaults, no lookup.
  struct ToBeRead {};
  explicit GameUnit(ToBeRead) {}
  GameUnit(const GameUnit& other);
  GameUnit& operator=(const GameUnit& other);
  virtual ~GameUnit();

  void clear_orders();
  // Looks m_type_rec up again in current_unit_db (after m_type changed).
  void refresh_type_rec();

  bool in_orbit() const { return m_level == LEVEL_ORBITAL || m_level == LEVEL_REENTRY; }
  bool is_reentering() const { return m_level == LEVEL_REENTRY; }
  bool is_sub_level() const { return m_level == LEVEL_SUB_GROUND; }

  int32_t m_gunit_type = GUNIT_UNIT;
  int32_t m_view_player = -1;
  int32_t m_unit_id = NO_UNIT_ID;
  BasicId m_type;
  int32_t m_level = LEVEL_GROUND;
  const UnitType* m_type_rec = nullptr;  // not owned
  int32_t m_owner = -1;
  int32_t m_hits = 0;
  bool m_dug_in = false;
  OwnedString m_name;
  bool m_acted = false;
  int32_t m_moves = 0;
  int32_t m_fuel = 0;
  int32_t m_host_id = NO_UNIT_ID;
  CargoIds m_cargo;
  bool m_landed = false;
  MapLoc m_loc;
  bool m_capital = false;
  bool m_important = false;
  int32_t m_prod_eff = 100;
  BasicId m_specialty;
  OrderList m_orders;
  int32_t m_cur_order = -1;
  int32_t m_exp_level = 0;
  int32_t m_exp_points = 0;
  int32_t m_combat_eff = 3;
  int32_t m_seen_turn = -1;
  OwnedString m_prod_text;
  bool m_alerted = false;
};

// Every member except m_type_rec (derived from m_type); orders by class and
// members; null and empty strings differ.
bool operator==(const GameUnit& a, const GameUnit& b);

// Deep copies of unit lists.
using UnitList = std::vector<std::unique_ptr<GameUnit>>;
UnitList clone_units(const UnitList& units);
bool same_units(const UnitList& a, const UnitList& b);
