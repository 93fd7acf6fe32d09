// Hands the cities to the players: home masses when there are some, else random
// draws; capitals and important cities.
#pragma once
#include <vector>

#include "mapgen/land_masses.h"

struct OwnerSettings {
  int players = 0;
  const BuilderSeat* seats = nullptr;
  bool nearest_cities = false;
  bool capitals = false;
  bool important_cities = false;
  int important_count = 0;
};

// cities: the city records by index, which the masses' city entries point into.
void assign_city_owners(const std::vector<LandMass*>& chosen, std::vector<BuilderUnit>& cities,
                        const OwnerSettings& settings, const BuildGrid& grid);
