// A player as every model knows it.
#pragma once
#include <cstdint>

#include "Source/owned_string.h"

enum SeatType : int32_t {
  SEAT_LOCAL_HUMAN = 1,
  SEAT_PBEM_HUMAN = 2,
  SEAT_REMOTE_HUMAN = 3,
  SEAT_AI = 4,
  SEAT_CLOSED = 5,
};

// Three bytes red, green, blue, in that order in memory (they travel as they lie).
struct SeatColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const SeatColor&) const = default;
};

struct PlayerEntry {
  int32_t m_seat_index = 0;
  int32_t m_seat_type = 0;
  OwnedString m_name;              // may be null
  int32_t m_prod_handicap = 100;   // percent on production and construction times
  int32_t m_combat_handicap = 100; // copied, not used by the model
  int32_t m_neutral_handicap = 100;
  SeatColor m_primary_color;
  SeatColor m_secondary_color;

  bool operator==(const PlayerEntry&) const = default;
};
