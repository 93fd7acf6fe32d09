// The settings of one seat.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/basic_id.h"
#include "Source/owned_string.h"
#include "Source/player_entry.h"

struct PlayerConfig {
  int32_t m_seat_index = 0;
  int32_t m_seat_type = SEAT_CLOSED;
  int32_t m_ai_index = -1;  // into the game's AI registry
  OwnedString m_name;
  OwnedString m_password;
  // Bracket fields 8 to 12 of the seat line.
  int32_t m_prod_handicap = 0;
  int32_t m_combat_handicap = 0;
  int32_t m_neutral_handicap = 0;
  int32_t m_buy_points = 0;
  int32_t m_start_cities = 0;
  SeatColor m_primary_color;    // bracket field 6
  SeatColor m_secondary_color;  // bracket field 7
  std::vector<BasicId> m_excluded_types;

  bool operator==(const PlayerConfig&) const = default;
};
