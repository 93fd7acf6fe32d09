/*
 * Keeps a player's running tallies as maps from unit type to count, with losses to a killer,
 * destroyed and captured units split further by the other player. Every count_lost variant lowers
 * the held table through count_lost and then raises the table of its cause, so one loss takes one
 * call. Readers go through operator[] and so may insert entries, which is why none of them is
 * const.
 */
#include "Source/player_stats.h"

namespace {

int32_t key(BasicId type) { return BasicId::ToInt(type); }

// An absent entry is created with 0 by a decrement and with 1 by an increment.
void up(TypeTable& t, BasicId type) { ++t[key(type)]; }
// Only an entry that already exists goes below zero: from an empty table, two calls leave 0 and
// then -1. A read in between changes nothing, but a read before the first call creates the entry,
// so that call already gives -1.
void down(TypeTable& t, BasicId type) {
  auto it = t.find(key(type));
  if (it == t.end())
    t.emplace(key(type), 0);
  else
    --it->second;
}

}  // namespace

// The copy constructor and operator= both come here, so a new table must be added to this list and
// to operator==. The self check has to precede the clearing, which would otherwise hit the tables
// about to be copied.
void PlayerStats::assign(const PlayerStats& o) {
  if (this == &o) return;
  clear_player_tables(m_lost_to);
  clear_player_tables(m_destroyed);
  clear_player_tables(m_captured);
  m_producing = o.m_producing;
  m_building = o.m_building;
  m_held = o.m_held;
  m_city_owners = o.m_city_owners;
  m_lost_to = o.m_lost_to;
  m_disbanded = o.m_disbanded;
  m_crashed = o.m_crashed;
  m_consumed = o.m_consumed;
  m_converted = o.m_converted;
  m_transferred = o.m_transferred;
  m_destroyed = o.m_destroyed;
  m_captured = o.m_captured;
}

void PlayerStats::count_producing(BasicId type, bool is_up) {
  if (is_up)
    up(m_producing, type);
  else
    down(m_producing, type);
}

void PlayerStats::count_building(BasicId type, bool is_up) {
  if (is_up)
    up(m_building, type);
  else
    down(m_building, type);
}

void PlayerStats::count_gained(BasicId type) { up(m_held, type); }
void PlayerStats::count_lost(BasicId type) { down(m_held, type); }
// A later call for the same square replaces the owner, so each location key holds one owner.
void PlayerStats::set_city_owner(MapLoc loc, int32_t owner) { m_city_owners[loc.key()] = owner; }

void PlayerStats::count_lost_to(int32_t killer, BasicId type) {
  count_lost(type);
  up(m_lost_to[killer], type);
}

void PlayerStats::count_lost_reason0(BasicId type) {
  count_lost(type);
  up(m_disbanded, type);
}

void PlayerStats::count_lost_reason6(BasicId type) {
  count_lost(type);
  up(m_crashed, type);
}

void PlayerStats::count_lost_reason9(BasicId type) {
  count_lost(type);
  up(m_consumed, type);
}

void PlayerStats::count_lost_reason11(BasicId type) {
  count_lost(type);
  up(m_converted, type);
}

void PlayerStats::count_lost_reason10(BasicId type) {
  count_lost(type);
  up(m_transferred, type);
}

// The outer key is the unit's owner, not the player these stats belong to; m_held stays as it is.
void PlayerStats::count_destroyed(BasicId type, int32_t owner) { up(m_destroyed[owner], type); }
void PlayerStats::count_captured(BasicId type, int32_t owner) { up(m_captured[owner], type); }

int32_t PlayerStats::producing_count(BasicId type) { return m_producing[key(type)]; }
int32_t PlayerStats::building_count(BasicId type) { return m_building[key(type)]; }
int32_t PlayerStats::held_count(BasicId type) { return m_held[key(type)]; }

// Any other selector yields 0 without touching a table.
int32_t PlayerStats::order_count(int selector, BasicId type) {
  if (selector == 1) return building_count(type);
  if (selector == 2) return producing_count(type);
  return 0;
}

int32_t PlayerStats::crashed_count(BasicId type) { return m_crashed[key(type)]; }
int32_t PlayerStats::consumed_count(BasicId type) { return m_consumed[key(type)]; }
int32_t PlayerStats::disbanded_count(BasicId type) { return m_disbanded[key(type)]; }
int32_t PlayerStats::converted_count(BasicId type) { return m_converted[key(type)]; }
// An unknown player gains an inner table here, holding a 0 for the type.
int32_t PlayerStats::lost_to_count(int32_t player, BasicId type) { return m_lost_to[player][key(type)]; }
int32_t PlayerStats::destroyed_count(int32_t player, BasicId type) {
  return m_destroyed[player][key(type)];
}
int32_t PlayerStats::captured_count(int32_t player, BasicId type) {
  return m_captured[player][key(type)];
}

// The maps compare entry by entry, so a stored 0 differs from an absent entry: reading a missing
// count on one of two equal objects makes them unequal.
bool operator==(const PlayerStats& a, const PlayerStats& b) {
  return a.m_producing == b.m_producing && a.m_building == b.m_building && a.m_held == b.m_held &&
         a.m_city_owners == b.m_city_owners && a.m_lost_to == b.m_lost_to &&
         a.m_disbanded == b.m_disbanded && a.m_crashed == b.m_crashed &&
         a.m_consumed == b.m_consumed && a.m_converted == b.m_converted &&
         a.m_transferred == b.m_transferred && a.m_destroyed == b.m_destroyed &&
         a.m_captured == b.m_captured;
}
