// Alliances and treaties.
#include "engine/ge.h"

// No treaty is in force before the treaty rules exist in this game: nothing is
// revealed to anyone but the square's own units' owners.
void GE::update_reveal_at(MapLoc, EventQueue&) {}
