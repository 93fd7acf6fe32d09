// What a journey reads of the game this program hosts, past its screens: the
// engine's own record, for a check that a remote player's orders reached it.
#pragma once
#include <cstdint>
#include <optional>

#include "Source/map_loc.h"

namespace journeys {

// Where the hosted game has the unit, taking the game as the window thread
// does; nothing when there is no such unit or no game.
std::optional<MapLoc> hosted_unit_square(int32_t unit_id);

}  // namespace journeys
