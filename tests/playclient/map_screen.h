// What the tests of the map share: the client's map shown in the main window,
// and a combat between two named units.
#pragma once
#include <memory>
#include <vector>

#include "Source/combat_event.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_answers.h"

namespace pctest {

// The client's map shown in the main window at 640 x 480 and drawn.
inline void show_client_map(TestClient& c) {
  colour_seats(c);
  c.on_screen_switched();
  plat::move_window(g_main_window, 0, 0, 640, 480, true);
  c.on_resize();
  c.repaint_map();
  pump_for(50);
}

// Player 1's infantry attacking player 2's armour one square east.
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
