// Event type 8: chosen fields of one own unit or sighting change. Every value
// travels; the flag of its index says whether the receiver applies it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Source/game_event.h"
#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "Source/unit_order.h"
#include "settings/basic_id.h"

// Each value is an index into m_changed, so the values run from 0 without gaps. A new flag takes
// the next number and raises UNIT_UPDATE_FLAG_COUNT with it.
enum UnitUpdateFlag : int {
  UPDATE_HITS = 0,
  UPDATE_DUG_IN = 1,
  UPDATE_NAME = 2,
  UPDATE_OWNER = 3,
  UPDATE_ACTED = 4,
  UPDATE_MOVES = 5,
  UPDATE_FUEL = 6,
  UPDATE_HOST = 7,
  UPDATE_CARGO = 8,
  UPDATE_LOC = 9,
  UPDATE_PROD_EFF = 10,
  UPDATE_SPECIALTY = 11,
  UPDATE_CAPITAL = 12,
  UPDATE_ORDERS = 13,  // m_orders and m_cur_order
  UPDATE_EXP_LEVEL = 14,
  UPDATE_EXP_POINTS = 15,
  UPDATE_COMBAT_EFF = 16,
  UPDATE_LEVEL = 17,
  UPDATE_LANDED = 18,
  UPDATE_SEEN_TURN = 19,
  UPDATE_PROD_TEXT = 20,
  UPDATE_TYPE = 21,
};
// One more than the highest flag (UPDATE_TYPE, 21); it sizes m_changed and bounds changed() and
// mark().
inline constexpr int UNIT_UPDATE_FLAG_COUNT = 22;

// Assigning a member does not flag it: whoever fills the event must also call mark() with the
// matching index.
class UnitUpdateEvent : public GameEvent {
 public:
  UnitUpdateEvent(int32_t player, int32_t unit_id);
  UnitUpdateEvent(const UnitUpdateEvent& other);
  UnitUpdateEvent* clone() const override { return new UnitUpdateEvent(*this); }

  // The range test runs first, so an unknown flag reads as unchanged and never indexes the array.
  bool changed(int flag) const { return flag >= 0 && flag < UNIT_UPDATE_FLAG_COUNT && m_changed[flag]; }
  // Out-of-range flags such as 22 are ignored.
  void mark(int flag) {
    if (flag >= 0 && flag < UNIT_UPDATE_FLAG_COUNT) m_changed[flag] = 1;
  }

  std::array<uint8_t, UNIT_UPDATE_FLAG_COUNT> m_changed{};  // non-zero: carries a new value
  int32_t m_unit_id;
  BasicId m_type;
  int32_t m_owner = -1;
  int32_t m_hits = 0;
  bool m_dug_in = false;
  OwnedString m_name;
  bool m_acted = false;
  int32_t m_moves = 0;
  int32_t m_fuel = 0;
  int32_t m_host_id = -1;
  std::vector<int32_t> m_cargo;
  int32_t m_level = 0;
  MapLoc m_loc;
  int32_t m_prod_eff = 0;
  BasicId m_specialty;
  bool m_capital = false;
  OrderList m_orders;
  // Shares UPDATE_ORDERS with m_orders, so fill both before marking it.
  int32_t m_cur_order = -1;
  int32_t m_exp_level = 0;
  int32_t m_exp_points = 0;
  int32_t m_combat_eff = 0;
  bool m_landed = false;
  int32_t m_seen_turn = -1;
  OwnedString m_prod_text;
};
