// The settings of one seat. The seat list of the game configuration owns it.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/owned_string.h"
#include "Source/player_entry.h"
#include "settings/basic_id.h"

struct PlayerConfig {
  int32_t m_seat_index = 0;  // 0 upwards; users see it as "Player Position # %d" with index + 1
  SeatType m_seat_type = SEAT_CLOSED;
  int32_t m_ai_index = -1;  // into the game's AI registry; -1 when none
  OwnedString m_name;       // null = none
  OwnedString m_password;   // null = none; never written to a configuration file
  int32_t m_prod_handicap = 0;
  int32_t m_combat_handicap = 0;
  int32_t m_neutral_handicap = 0;
  OwnedString m_ai_script_folder;  // AI seats only; null = none
  OwnedString m_ai_script_file;    // file name without folder; null = none
  std::vector<BasicId> m_excluded_types;  // unit types the seat may not build
  int32_t m_buy_points = 0;
  int32_t m_start_cities = 0;
  SeatColor m_primary_color;
  SeatColor m_secondary_color;

  // A human seat is registered once it has a name, which keys the password's
  // scrambling in a saved game, and a password, which may be empty.
  bool registered() const { return !m_name.is_null() && m_name.get()[0] != '\0' && !m_password.is_null(); }

  bool operator==(const PlayerConfig&) const = default;
};
