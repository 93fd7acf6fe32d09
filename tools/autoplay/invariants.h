// Consistency checks of a running game that the headless runner can make after
// every turn (--check): a fault found here is an engine fault, not a player's.
#pragma once
#include <string>

class GE;

// The first broken rule as one line of text; empty when the game is consistent.
// Checked: every unit stands on the map at a known level, its owner is neutral
// or a seat of the game, a carried unit's host lists it as cargo and stands on
// its square, and every cargo entry names a unit of the game carried by that host.
// The caller holds the game mutex.
std::string check_engine_invariants(const GE& engine);
