// The world builder's base class: the six result lists and their count and fetch
// operations, and the databases every builder of this library generates with.
#pragma once
#include <vector>

#include "mapgen/builder_records.h"

class MapBuilder {
 public:
  MapBuilder() = default;
  MapBuilder(const MapBuilder&) = delete;
  MapBuilder& operator=(const MapBuilder&) = delete;
  virtual ~MapBuilder() = default;

  // Stores both databases for every builder of this library; 0.
  virtual int SetDatabases(UnitDB* units, TerrDB* terrain);
  virtual int ReservedQueryOne() = 0;  // nothing calls these two
  virtual int ReservedQueryTwo() = 0;
  virtual void MakeMap(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                       uint8_t wrap_columns, uint8_t water_random, int water,
                       uint8_t heat_random, int heat, uint8_t masses_random, int masses,
                       uint8_t wetness_random, int wetness, uint8_t relief_random, int relief,
                       uint8_t resources_random, int resources, uint8_t roads,
                       uint8_t make_resources, BuildProgress* progress) = 0;
  virtual void MakeUnitsAndMines(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                 uint8_t wrap_columns, int cities, int base_efficiency,
                                 int efficiency_spread, int specialty_share,
                                 uint8_t nearest_cities, int players, BuilderSeat* seats,
                                 uint8_t mines, uint8_t capitals, uint8_t important_cities,
                                 int important_count, uint8_t flags, int spawn_count, uint8_t hill,
                                 int hill_size, BuildProgress* progress) = 0;
  virtual void AssignOwnersToCities(uint16_t** grid, int width, int height, uint8_t wrap_rows,
                                    uint8_t wrap_columns, int city_count, uint8_t nearest_cities,
                                    BuilderCity* cities, uint8_t capitals, int players,
                                    BuilderSeat* seats, BuildProgress* progress) = 0;

  // Each fetch writes the whole list into the caller's array (sized from the
  // matching count) and returns the number of records written.
  int NumberOfRoads() const;
  int FetchRoads(BuilderSquare* out) const;
  int NumberOfResources() const;
  int FetchResources(BuilderResource* out) const;
  int NumberOfMines() const;
  int FetchMines(BuilderMine* out) const;
  int NumberOfUnits() const;
  int FetchUnits(BuilderUnit* out) const;  // leaves the padding bytes untouched
  int NumberOfKothRegionSquares() const;
  int FetchKothRegion(BuilderSquare* out) const;
  int NumberOfCTFSpawns() const;
  int FetchCTFSpawns(BuilderSquare* out) const;

  static UnitDB* unit_db() { return s_unit_db; }
  static TerrDB* terrain_db() { return s_terrain_db; }

 protected:
  std::vector<BuilderSquare> m_roads;
  std::vector<BuilderResource> m_resources;
  std::vector<BuilderMine> m_mines;
  std::vector<BuilderUnit> m_units;
  std::vector<BuilderSquare> m_koth_region;
  std::vector<BuilderSquare> m_ctf_spawns;

 private:
  // Shared by every builder of the library; the caller keeps them alive.
  static inline UnitDB* s_unit_db = nullptr;
  static inline TerrDB* s_terrain_db = nullptr;
};
