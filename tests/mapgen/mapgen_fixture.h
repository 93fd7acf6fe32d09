// Small databases, an owned grid and a generation run shared by the world-builder tests.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mapgen/builder_records.h"
#include "mapgen/random_map_builder.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

namespace mapgentest {

// Every letter the builder writes, 'E' as the edge type; `omit` leaves one out.
std::unique_ptr<TerrDB> make_terrain_db(uint16_t omit = 0);

// City types "CI" (produces "IN" and "AR") and "CT" (produces nothing), and the
// non-city type "IN"; with_cities false keeps only "IN".
std::unique_ptr<UnitDB> make_unit_db(bool with_cities = true);

// The main generator, seeded explicitly (marked seeded so no draw reseeds it).
void seed(uint32_t value);

// W column arrays of H squares, as the game hands them over.
class Grid {
 public:
  Grid(int width, int height, uint16_t fill = 'S');
  uint16_t** cells() { return m_columns.data(); }
  uint16_t at(int x, int y) const { return m_data[static_cast<size_t>(x) * m_height + y]; }
  void set(int x, int y, uint16_t letter) { m_data[static_cast<size_t>(x) * m_height + y] = letter; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::vector<uint16_t> squares() const { return m_data; }

 private:
  int m_width, m_height;
  std::vector<uint16_t> m_data;
  std::vector<uint16_t*> m_columns;
};

struct MapParams {
  int width = 50, height = 50;
  bool wrap_rows = true, wrap_columns = true;
  bool water_random = false;
  int water = 40;
  bool heat_random = false;
  int heat = 50;
  bool masses_random = false;
  int masses = 10;
  bool wetness_random = false;
  int wetness = 50;
  bool relief_random = false;
  int relief = 50;
  bool resources_random = false;
  int resources = 50;
  bool make_resources = true;
};

struct UnitParams {
  int cities = 30;
  int base_efficiency = 100;
  int efficiency_spread = 40;
  int specialty_share = 30;
  bool nearest_cities = false;
  std::vector<BuilderSeat> seats;  // players = seats.size()
  bool capitals = true;
  bool important_cities = false;
  int important_count = 0;
  bool flags = false;
  int spawn_count = 0;
  bool hill = false;
  int hill_size = 0;
};

std::vector<BuilderSeat> seats(int players, int cities_each);

// What one generation produced, fetched through the count and fetch operations.
struct Generation {
  std::vector<uint16_t> squares;
  std::vector<BuilderResource> resources;
  std::vector<BuilderUnit> units;
  std::vector<BuilderSquare> koth;
  std::vector<BuilderSquare> ctf;
  int roads = 0, mines = 0;
};

Generation fetch_all(const MapBuilder& builder, const Grid& grid);
void make_map(MapBuilder& builder, Grid& grid, const MapParams& p, BuildProgress* progress = nullptr);
void make_units(MapBuilder& builder, Grid& grid, const MapParams& p, UnitParams& u,
                BuildProgress* progress = nullptr);

// Records every report of a BuildProgress block as "title:..", "stage:..",
// "sub:.." or "pct:<n>".
struct ProgressLog {
  static std::vector<std::string>& lines();
  static BuildProgress block();
};

bool same_units(const std::vector<BuilderUnit>& a, const std::vector<BuilderUnit>& b);
bool same_squares(const std::vector<BuilderSquare>& a, const std::vector<BuilderSquare>& b);
bool same_resources(const std::vector<BuilderResource>& a, const std::vector<BuilderResource>& b);

}  // namespace mapgentest
