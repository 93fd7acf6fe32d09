// How a unit record is to be drawn: its picture key (type, owner, markers,
// efficiency and the status bits the unit drawing turns into overlays).
#pragma once
#include <cstdint>

#include "shell/map_draw.h"

class GameUnit;

// Every field, with the sighting age of the turn as the active player sees it.
void make_unit_icon_key(UnitIconKey& key, const GameUnit& unit, int32_t current_turn, int32_t active_player);
// Type, owner, markers, efficiency and the carries and dug-in bits only.
void make_unit_icon_key(UnitIconKey& key, const GameUnit& unit);
// The age bit of a sighting seen `age` turns ago; 0 below 1.
uint32_t sighting_age_bit(int32_t age);
