// The world builder of random maps: terrain, then cities, owners, capitals,
// important cities and the special regions; or owners for the cities of a stored map.
#pragma once
#include "mapgen/map_builder.h"

class RandomMapBuilder : public MapBuilder {
 public:
  RandomMapBuilder() = default;
  ~RandomMapBuilder() override = default;

  // Stores the databases, then WB_TERRAIN_DB_UNSUPPORTED for the first required
  // terrain letter that the terrain database lacks.
  int SetDatabases(UnitDB* units, TerrDB* terrain) override;
  int ReservedQueryOne() override { return 1; }
  int ReservedQueryTwo() override { return 0; }
  // Every make call starts its lists afresh: MakeMap all six, MakeUnitsAndMines
  // its units, mines and both square lists (the resources of its map stay).
  // MakeMap takes each of its six percentages as 0 below the range and 100 above it.
  void MakeMap(uint16_t** grid, int width, int height, uint8_t wrap_rows, uint8_t wrap_columns,
               uint8_t water_random, int water, uint8_t heat_random, int heat,
               uint8_t masses_random, int masses, uint8_t wetness_random, int wetness,
               uint8_t relief_random, int relief, uint8_t resources_random, int resources,
               uint8_t roads, uint8_t make_resources, BuildProgress* progress) override;
  void MakeUnitsAndMines(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                         uint8_t wrap_columns, int cities, int base_efficiency,
                         int efficiency_spread, int specialty_share, uint8_t nearest_cities,
                         int players, BuilderSeat* seats, uint8_t mines, uint8_t capitals,
                         uint8_t important_cities, int important_count, uint8_t flags,
                         int spawn_count, uint8_t hill, int hill_size,
                         BuildProgress* progress) override;
  // Adds nothing to the lists; writes owner, capital, efficiency and specialty back.
  void AssignOwnersToCities(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                            uint8_t wrap_columns, int city_count, uint8_t nearest_cities,
                            BuilderCity* cities, uint8_t capitals, int players, BuilderSeat* seats,
                            BuildProgress* progress) override;
};

// A new builder, or null when memory runs out.
MapBuilder* create_builder();
