// The phase machine and the turn order.
#include "engine/ge.h"

void GE::run_phase_machine(EventQueue&) {}
void GE::advance_turn(EventQueue&) {}
bool GE::find_next_player() { return true; }
void GE::notify_turn_passed(EventQueue&) {}
void GE::notify_continue(EventQueue&) {}
void GE::burn_fuel_of_ownerless_units(EventQueue&) {}
int32_t GE::estimate_contact_turns() { return 1; }
int32_t GE::place_regicide_units(EventQueue&) { return 0; }
