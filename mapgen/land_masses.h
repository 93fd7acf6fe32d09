// Land masses of a finished grid and the choice of the players' home masses.
#pragma once
#include <map>
#include <vector>

#include "Source/map_loc.h"
#include "mapgen/build_grid.h"
#include "mapgen/builder_records.h"
#include "mapgen/terrain_letters.h"

struct CityEntry {
  MapLoc loc;
  int32_t efficiency = 0;
  int32_t index = 0;  // into the city records
};

struct LandMass {
  int number = 0;  // 2 upwards
  int square_count = 0;
  std::vector<CityEntry> cities;
};

using LandMassTable = std::map<int, LandMass>;

// Flood fill of the land (8 neighbours, the map's wrap rules); city squares on water
// count as land. Every city then joins the mass that holds its square.
LandMassTable define_land_masses(const BuildGrid& grid, const TerrainKinds& kinds,
                                 const std::vector<CityEntry>& cities);

// The masses the players start on, in ascending number; empty when there are no
// players or too few masses hold enough cities.
std::vector<LandMass*> choose_home_masses(LandMassTable& masses, int players,
                                          const BuilderSeat* seats, const BuildGrid& grid);

// The side of a home cell: never 0, however many players share a small map.
int home_cell_side(int width, int height, int players);
