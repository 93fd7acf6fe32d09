// A combat between two named units, player 1's infantry attacking player 2's
// armour one square east, for the tests of the combat display.
#pragma once
#include <memory>
#include <vector>

#include "Source/combat_event.h"

namespace pctest {

inline std::unique_ptr<CombatEvent> combat(char letter, bool attacker_won, std::vector<CombatRound> rounds) {
  auto e = std::make_unique<CombatEvent>(0);
  e->m_att_loc = MapLoc(3, 3);
  e->m_def_loc = MapLoc(4, 3);
  e->m_att_type = BasicId("IN");
  e->m_def_type = BasicId("AR");
  e->m_att_owner = 0;
  e->m_def_owner = 1;
  e->m_att_name = "Alpha";
  e->m_def_name = "Bravo";
  e->m_attack_type = letter;
  e->m_attacker_won = attacker_won;
  e->m_rounds = std::move(rounds);
  e->m_att_eff = 100;
  e->m_def_eff = 100;
  return e;
}

}  // namespace pctest
