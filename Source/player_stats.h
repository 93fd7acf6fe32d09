// Per unit type counts of what a player holds, produces, builds and loses, and
// what it destroys and captures. Tables key by the BasicId value of the type.
#pragma once
#include <cstdint>
#include <map>

#include "Source/list_helpers.h"
#include "Source/map_loc.h"
#include "settings/basic_id.h"

class PlayerStats {
 public:
  PlayerStats() = default;
  PlayerStats(const PlayerStats& other) { assign(other); }
  PlayerStats& operator=(const PlayerStats& other) {
    assign(other);
    return *this;
  }
  virtual ~PlayerStats() = default;

  // Empties every table, then copies all twelve from other.
  void assign(const PlayerStats& other);

  void count_producing(BasicId type, bool up);
  void count_building(BasicId type, bool up);
  void count_gained(BasicId type);
  void count_lost(BasicId type);
  void set_city_owner(MapLoc loc, int32_t owner);
  void count_lost_to(int32_t killer, BasicId type);
  void count_lost_reason0(BasicId type);   // disbanded
  void count_lost_reason6(BasicId type);   // crashed
  void count_lost_reason9(BasicId type);   // consumed (reasons 9 and 12)
  void count_lost_reason11(BasicId type);  // converted
  void count_lost_reason10(BasicId type);  // changed owner
  void count_destroyed(BasicId type, int32_t owner);
  void count_captured(BasicId type, int32_t owner);

  // Readers create an absent entry with 0, as the tables always did.
  int32_t producing_count(BasicId type);
  int32_t building_count(BasicId type);
  int32_t held_count(BasicId type);
  int32_t order_count(int selector, BasicId type);  // 1 building, 2 producing
  int32_t crashed_count(BasicId type);
  int32_t consumed_count(BasicId type);
  int32_t disbanded_count(BasicId type);
  int32_t converted_count(BasicId type);
  int32_t lost_to_count(int32_t player, BasicId type);
  int32_t destroyed_count(int32_t player, BasicId type);
  int32_t captured_count(int32_t player, BasicId type);

  TypeTable m_producing;
  TypeTable m_building;
  TypeTable m_held;
  std::map<int32_t, int32_t> m_city_owners;  // location key -> owner
  PlayerTable m_lost_to;
  TypeTable m_disbanded;
  TypeTable m_crashed;
  TypeTable m_consumed;  // reasons 9 and 12
  TypeTable m_converted;
  TypeTable m_transferred;
  PlayerTable m_destroyed;
  PlayerTable m_captured;
};

bool operator==(const PlayerStats& a, const PlayerStats& b);
