// The capture-the-flag spawn squares and the king-of-the-hill region.
#pragma once
#include <vector>

#include "mapgen/build_grid.h"
#include "mapgen/builder_records.h"

// Distinct squares without a city, picked like city squares; fewer than asked when
// 10000 picks in a row find no free square.
void place_ctf_spawns(const BuildGrid& grid, const std::vector<BuilderUnit>& cities, int count,
                      std::vector<BuilderSquare>& spawns);

// A random centre and the squares around it ring by ring: `size` distinct squares
// (at least the centre), never more than the map holds.
void place_koth_region(const BuildGrid& grid, int size, std::vector<BuilderSquare>& region);
