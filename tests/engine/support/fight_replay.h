// Working out, from the seeded main generator, the fight the rules give at a
// chance, so that a fight drawing in another order or at another chance fails.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Source/combat_event.h"
#include "settings/mt_random.h"

namespace enginetest {

// One round's roll, 1..100.
inline int32_t roll() { return static_cast<int32_t>(mt_random(100)) + 1; }

struct Fight {
  std::vector<CombatRound> rounds;
  int32_t attacker_hits = 0;
  int32_t defender_hits = 0;
};

// The fight at this chance, continuing the generator as it is.
inline Fight replay_fight(int32_t chance, int32_t attacker_hits, int32_t defender_hits, int32_t attacker_damage,
                          int32_t defender_damage) {
  Fight f;
  while (attacker_hits > 0 && defender_hits > 0) {
    if (roll() <= chance) {
      f.rounds.push_back({0, attacker_damage});
      defender_hits = std::max(0, defender_hits - attacker_damage);
    } else {
      f.rounds.push_back({1, defender_damage});
      attacker_hits = std::max(0, attacker_hits - defender_damage);
    }
  }
  f.attacker_hits = attacker_hits;
  f.defender_hits = defender_hits;
  return f;
}

// The first seed for which the trial, run on the freshly seeded generator, holds.
inline uint32_t find_seed(const std::function<bool()>& trial) {
  for (uint32_t seed = 1; seed < 200000; ++seed) {
    mt_seed(seed);
    if (trial()) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 1;
}

// The generator was not drawn from since it was seeded with `seed`.
inline void expect_no_draw(uint32_t seed) {
  const uint32_t next = mt_next();
  mt_seed(seed);
  EXPECT_EQ(next, mt_next()) << "the generator was drawn from";
}

}  // namespace enginetest
