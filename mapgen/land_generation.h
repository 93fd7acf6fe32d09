// MakeMap's world: seas, land masses, shallows, raised terrain, cold and hot bands,
// patches, winding lines, the frame and the resources.
#pragma once
#include <vector>

#include "mapgen/build_grid.h"
#include "mapgen/build_progress.h"
#include "mapgen/builder_records.h"

// Each value with its "draw at random" flag, as MakeMap receives them.
struct LandSettings {
  bool water_random = false;
  int water = 0;  // percent of water
  bool heat_random = false;
  int heat = 0;
  bool masses_random = false;
  int masses = 0;
  bool wetness_random = false;
  int wetness = 0;
  bool relief_random = false;
  int relief = 0;
  bool resources_random = false;
  int resources = 0;
  bool make_resources = false;
};

// Fills the grid with category letters and appends the resources.
void generate_land(const BuildGrid& grid, const LandSettings& settings,
                   const ProgressReporter& progress, std::vector<BuilderResource>& resources);

// The number of land masses the settings ask for, drawing when masses is random.
int land_mass_count(const LandSettings& settings);
