// Scatters the cities of a new random game, each with a city type, an efficiency
// and sometimes a specialty.
#pragma once
#include <vector>

#include "mapgen/build_grid.h"
#include "mapgen/build_progress.h"
#include "mapgen/builder_records.h"

class UnitType;

struct CitySettings {
  int cities = 0;
  int base_efficiency = 100;
  int efficiency_spread = 0;  // percent of the base
  int specialty_share = 0;    // percent
};

// Appends the placed cities in placement order; gives up after 10000 failed picks.
// No two cities stand on the same or neighbouring squares, across any edge.
void place_cities(const BuildGrid& grid, const CitySettings& settings,
                  const std::vector<UnitType*>& city_types, const ProgressReporter& progress,
                  std::vector<BuilderUnit>& cities);

// A city record as both generations start it: no owner, ground level, new unit.
BuilderUnit new_city_record(int type, int x, int y, int efficiency, int specialty);
