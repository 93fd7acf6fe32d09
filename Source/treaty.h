// Treaties between two players.
#pragma once
#include <cstdint>

// Each kind is in force only where the game's matching rule allows it.
enum TreatyKind : int32_t {
  TREATY_SPOT = 0,     // PROP_DEF_ALLY_SPOT
  TREATY_REVEAL = 1,   // PROP_DEF_ALLY_REVEAL
  TREATY_EXPLORE = 2,  // PROP_DEF_ALLY_EXPLORE
  TREATY_SUPPLY = 3,   // PROP_DEF_ALLY_SUPP
  TREATY_STACK = 4,    // PROP_DEF_ALLY_STACK
  TREATY_TEAMS = 5,    // PROP_DEF_ALLY_TEAMS
};

struct TreatyRecord {
  int32_t m_player_a = -1;
  int32_t m_player_b = -1;
  int32_t m_treaty_kind = 0;
  bool operator==(const TreatyRecord&) const = default;
};
