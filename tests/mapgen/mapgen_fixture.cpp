/*
 * Builds the small databases, grids and parameter calls the map generation tests run on, and
 * collects what a builder produced so two runs can be compared. A test seeds the main generator,
 * makes a map on a Grid, then has fetch_all copy the squares and the builder's lists into one
 * Generation. Nothing here seeds on its own, so the seed call must come before the map call. The
 * progress log is shared by the whole process, and block() does not empty it.
 */
#include "tests/mapgen/mapgen_fixture.h"

#include "settings/mt_random.h"
#include "settings/unit_type.h"

namespace mapgentest {

// A row whose letter equals omit is left out; a value that matches no row keeps all twelve.
std::unique_ptr<TerrDB> make_terrain_db(uint16_t omit) {
  struct Row {
    uint16_t letter;
    int32_t type;
  };
  static const Row rows[] = {{'S', TCT_WATER}, {'s', TCT_SHALLOW}, {'C', TCT_LAND}, {'K', TCT_LAND},
                             {'M', TCT_LAND},  {'h', TCT_LAND},    {'N', TCT_LAND}, {'D', TCT_LAND},
                             {'f', TCT_LAND},  {'P', TCT_LAND},    {'r', TCT_RIVER}, {'E', TCT_EDGE}};
  auto db = std::make_unique<TerrDB>();
  int base = 0;
  for (const Row& r : rows) {
    // Skipping before base moves keeps the bases consecutive: without 's', 'C' gets base 4 instead
    // of 8.
    if (r.letter == omit) continue;
    const char name[2] = {static_cast<char>(r.letter), 0};
    db->add_category(new TerrainCategory(r.letter, r.type, base, 4, name, "", {}, "t.bmp", 0, 0, 0));
    base += 4;
  }
  return db;
}

std::unique_ptr<UnitDB> make_unit_db(bool with_cities) {
  auto db = std::make_unique<UnitDB>();
  auto add = [&](const char* id, bool city, std::vector<const char*> produces) {
    auto* t = new UnitType();
    t->basic_id = BasicId(id);
    t->is_city_type = city;
    for (const char* p : produces) {
      TypeValuePair entry;
      entry.type = BasicId(p);
      entry.value = 3;
      entry.value2 = 3;
      t->production.push_back(entry);
    }
    // Read after the loop has filled the list, so of these types only CI becomes a producer.
    t->is_producer = !t->production.empty();
    db->add_type(t);
  };
  add("IN", false, {});
  if (with_cities) {
    add("CI", true, {"IN", "AR"});
    add("CT", true, {});
  }
  return db;
}

void seed(uint32_t value) {
  mt_seed_from_time();
  // The fixed value goes in last, so that it decides the draws that follow; tests compare this
  // state with a twin seeded alike.
  mt_seed(value);
}

// Squares lie column by column: (x, y) is at x * height + y, so with height 20 square (2, 3) is
// element 43. The column pointers point into m_data and hold only while it keeps its buffer.
Grid::Grid(int width, int height, uint16_t fill)
    : m_width(width), m_height(height), m_data(static_cast<size_t>(width) * height, fill) {
  for (int x = 0; x < width; ++x) m_columns.push_back(m_data.data() + static_cast<size_t>(x) * height);
}

std::vector<BuilderSeat> seats(int players, int cities_each) {
  std::vector<BuilderSeat> list(static_cast<size_t>(players));
  for (BuilderSeat& s : list) s = BuilderSeat{0, cities_each, 0, nullptr};
  return list;
}

Generation fetch_all(const MapBuilder& b, const Grid& grid) {
  Generation g;
  g.squares = grid.squares();
  // Each list is sized from the builder's count first, because the fetch writes through a bare
  // pointer and cannot grow the vector.
  g.resources.resize(static_cast<size_t>(b.NumberOfResources()));
  b.FetchResources(g.resources.data());
  g.units.resize(static_cast<size_t>(b.NumberOfUnits()));
  b.FetchUnits(g.units.data());
  g.koth.resize(static_cast<size_t>(b.NumberOfKothRegionSquares()));
  b.FetchKothRegion(g.koth.data());
  g.ctf.resize(static_cast<size_t>(b.NumberOfCTFSpawns()));
  b.FetchCTFSpawns(g.ctf.data());
  g.roads = b.NumberOfRoads();
  g.mines = b.NumberOfMines();
  return g;
}

// Only the column pointers are passed, without a size, so p.width and p.height must match the
// grid's own.
void make_map(MapBuilder& b, Grid& grid, const MapParams& p, BuildProgress* progress) {
  b.MakeMap(grid.cells(), p.width, p.height, p.wrap_rows, p.wrap_columns, p.water_random, p.water,
            p.heat_random, p.heat, p.masses_random, p.masses, p.wetness_random, p.wetness,
            p.relief_random, p.relief, p.resources_random, p.resources, 0, p.make_resources, progress);
}

void make_units(MapBuilder& b, Grid& grid, const MapParams& p, UnitParams& u, BuildProgress* progress) {
  b.MakeUnitsAndMines(grid.cells(), p.width, p.height, p.wrap_rows, p.wrap_columns, u.cities,
                      u.base_efficiency, u.efficiency_spread, u.specialty_share, u.nearest_cities,
                      static_cast<int>(u.seats.size()), u.seats.data(), 0, u.capitals,
                      u.important_cities, u.important_count, u.flags, u.spawn_count, u.hill,
                      u.hill_size, progress);
}

// Lines of earlier runs stay until the caller clears them.
std::vector<std::string>& ProgressLog::lines() {
  static std::vector<std::string> log;
  return log;
}

BuildProgress ProgressLog::block() {
  BuildProgress p{};
  p.title = [](const char* t) { lines().push_back(std::string("title:") + t); };
  p.stage = [](const char* t) { lines().push_back(std::string("stage:") + t); };
  p.sub_stage = [](const char* t) { lines().push_back(std::string("sub:") + t); };
  // The "pct:" prefix is four characters, which a reader cuts off to get the number back: 12 is
  // logged as "pct:12".
  p.percent = [](int n) { lines().push_back("pct:" + std::to_string(n)); };
  return p;
}

// Compares position by position, so the same units in another order count as different. The size
// check keeps b[i] in range.
bool same_units(const std::vector<BuilderUnit>& a, const std::vector<BuilderUnit>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const BuilderUnit& u = a[i];
    const BuilderUnit& v = b[i];
    if (u.owner != v.owner || u.type != v.type || u.x != v.x || u.y != v.y || u.important != v.important ||
        u.capital != v.capital || u.efficiency != v.efficiency || u.specialty != v.specialty ||
        u.reserved != v.reserved || u.unit_id != v.unit_id || u.level != v.level)
      return false;
  }
  return true;
}

bool same_squares(const std::vector<BuilderSquare>& a, const std::vector<BuilderSquare>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

bool same_resources(const std::vector<BuilderResource>& a, const std::vector<BuilderResource>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].value != b[i].value || a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

}  // namespace mapgentest
