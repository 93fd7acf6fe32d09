// One player's supply totals under the resource drain rule, turned into a drain
// factor and production times. The engine keeps one per player for the true game;
// every player model keeps one for its own player so that clients and the AI plan
// with the times the engine will count.
#pragma once
#include <cstdint>
#include <vector>

#include "settings/basic_id.h"

class UnitDB;

// The resource drain rule of the last game state loaded into any model of this
// process; drain_percent reads it.
extern uint8_t drain_switch;

// One supply treaty pair, held by the calculators of both players and deleted by
// whoever created it.
class AllySupplyLink {
 public:
  AllySupplyLink(int32_t player_a, int32_t player_b)
      : m_player_a(player_a), m_share_b(0), m_player_b(player_b), m_share_a(0) {}
  virtual ~AllySupplyLink() = default;
  void clear_shares() { m_share_a = m_share_b = 0; }

  int32_t m_player_a;
  int32_t m_share_b;  // credited to player b
  int32_t m_player_b;
  int32_t m_share_a;  // credited to player a
};

// Specialty kinds of production_turns.
enum SpecialtyKind : int {
  SPECIALTY_WANTED = 1,  // the producer specialises in the wanted type
  SPECIALTY_NONE = 2,
  SPECIALTY_OTHER = 3,
};

inline constexpr int DRAIN_PERCENT_MAX = 10000;
inline constexpr int PRODUCTION_TURNS_MAX = 9999;

class DrainCalculator {
 public:
  DrainCalculator() = default;
  DrainCalculator(const DrainCalculator&) = delete;
  DrainCalculator& operator=(const DrainCalculator&) = delete;
  virtual ~DrainCalculator() = default;  // the links belong to their creator

  // Sets the database, zeroes the ten totals and forgets the links; m_player stays.
  void reset(const UnitDB* db);

  void add_unit(BasicId type, bool idle, bool exploiting);
  void remove_unit(BasicId type, bool idle, bool exploiting);
  void start_producing(BasicId type);
  void stop_producing(BasicId type);
  // The new running exploit total, or 0 when the type cannot exploit.
  int32_t start_exploiting(BasicId type);
  int32_t stop_exploiting(BasicId type);

  // Copies the running totals into the start totals (folding in the supply bonus)
  // and sums this player's shares of the links.
  void take_turn_snapshot();

  // 1..10000; 1 whenever drain_switch is off.
  int32_t drain_percent() const;
  // Extra unit cost the player can take on before the factor rises above 100;
  // negative: how much must go.
  int32_t drain_headroom() const;
  // Turns to produce one wanted unit, 1..9999, or -1 when it cannot be told.
  int32_t production_turns(BasicId wanted, BasicId producer, bool use_initial, int32_t efficiency,
                           int32_t specialty_kind, int32_t handicap) const;

  // Takes over the other's database and totals and appends its links (the same
  // objects); m_player stays.
  void copy_from(const DrainCalculator& other);

  const UnitDB* m_db = nullptr;
  int32_t m_start_prod = 0;
  int32_t m_start_idle = 0;
  int32_t m_start_cost = 0;
  int32_t m_start_exploit = 0;
  int32_t m_prod_rt = 0;
  int32_t m_idle_rt = 0;
  int32_t m_cost_rt = 0;
  int32_t m_exploit_rt = 0;
  int32_t m_ally_share = 0;
  int32_t m_supply_bonus = 0;
  int32_t m_player = -1;
  std::vector<AllySupplyLink*> m_links;  // not owned
};

// The factor for the given start figures, without the switch: the formula that
// drain_percent and drain_headroom share.
int32_t drain_factor(int64_t cost, int64_t ally_share, int64_t idle, int64_t exploit, int64_t prod);
