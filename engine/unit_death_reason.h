// Why a unit left the game or its owner: the reason code of a unit-death event
// and of a sighting-death event. Value 4 is never produced.
#pragma once
#include <cstdint>

enum class UnitDeathReason : int32_t {
  DEATH_DISBANDED = 0,
  DEATH_KILLED_ATTACKING = 1,
  DEATH_KILLED_DEFENDING = 2,
  DEATH_BOMBED = 3,
  DEATH_CAPTURED_IN_COMBAT = 5,
  DEATH_CRASHED = 6,
  DEATH_WITH_TRANSPORT = 7,
  DEATH_CARGO_LOST = 8,
  DEATH_CONSUMED = 9,
  DEATH_GIVEN_AWAY = 10,
  DEATH_MINE = 11,
  DEATH_CAPTURED = 12,
};

inline constexpr int32_t death_code(UnitDeathReason reason) { return static_cast<int32_t>(reason); }
