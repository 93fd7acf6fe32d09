// Helpers of the unit finders that need no AI player.
#pragma once
#include "Source/map_loc.h"
#include "ai/ai_records.h"
#include "ai/land_masses.h"

// Erases the first element equal to the pointer; true when it was found.
bool remove_unit_from_list(AIUnitList& list, const AIUnit* unit);
// Erases the first equal square from the region's city squares, if present.
void remove_city_square(LandMass& region, MapLoc square);
// The disbanding order: the unit idle longest comes first.
inline bool disband_before(const AIUnit& a, const AIUnit& b) { return a.m_task_turns > b.m_task_turns; }
