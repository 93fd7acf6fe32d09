// Tab 0 of the tool panel: the terrain and neutral unit palettes, the six map
// layer tools, the placement level, the brush size, the database names and the
// default amount of new resource squares.
#pragma once
#include <string>

// The row text of the brush size list: "Brush Size : %d x %d".
std::string brush_size_row(int size);
// The level a unit type is placed on when it is armed: 0 orbital, 4 sub, else 3.
class UnitType;
int placement_level_of(const UnitType* type);
