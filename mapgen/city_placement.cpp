/*
 * Scatters new cities one at a time until the wanted number stands or too many picks were crowded.
 * A pick on water is walked in a straight line towards land, then refused if a city stands on or
 * beside the square. An accepted pick gets a random type, efficiency and perhaps a specialty, and
 * its square is marked for later picks.
 */
#include "mapgen/city_placement.h"

#include <algorithm>

#include "Source/map_loc.h"
#include "mapgen/terrain_letters.h"
#include "settings/basic_id.h"
#include "settings/unit_type.h"

namespace {

constexpr int kMaxFailures = 10000;

bool is_water(uint16_t letter) { return letter == TL_OPEN_WATER || letter == TL_SHORE_WATER; }

// Direction draws 0 .. 8 of the walk off water; 4 abandons the pick.
constexpr int kWalkDx[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int kWalkDy[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
constexpr int kAbandon = 4;

// Walks from a water square towards land for at most `budget` water squares; the
// walk wraps whatever the map's flags. False when the pick is abandoned.
bool walk_to_land(const BuildGrid& g, int& x, int& y) {
  const int d = wb_random(9);
  if (d == kAbandon) return false;
  // A 100 by 100 map gives 16 * 5 + 1 = 81 water squares; below 625 squares the budget is 1.
  long long budget = (static_cast<long long>(g.width) * g.height / 625) * 5 + 1;
  while (true) {
    x = wrap_index(x + kWalkDx[d], g.width);
    y = wrap_index(y + kWalkDy[d], g.height);
    const uint16_t here = g.at(x, y);
    if (is_water(here)) {
      // A used-up budget still counts as success, so a city can end up on water. Frame squares are
      // crossed without cost; the straight line wraps back to its starting water square, so the
      // budget does run out.
      if (--budget == 0) return true;
    } else if (here != TL_FRAME) {
      return true;
    }
  }
}

// Base 100 with spread 30 gives g = 30, a draw of 0 to 59 and a result of 70 to 129. A wide spread
// could go below zero, hence the floor of 1.
int city_efficiency(const CitySettings& s) {
  const long long g = static_cast<long long>(s.base_efficiency) * s.efficiency_spread / 100;
  const long long d = g > 0 ? wb_random(static_cast<int>(std::min<long long>(2 * g, 0x7FFFFFFF))) - g : 0;
  return static_cast<int>(std::max<long long>(s.base_efficiency + d, 1));
}

}  // namespace

// The owner of -1 is what the random assignment looks for when it seeks a free city. Fields not
// set here, such as the capital and important marks, start at zero.
BuilderUnit new_city_record(int type, int x, int y, int efficiency, int specialty) {
  BuilderUnit u{};
  u.owner = -1;
  u.type = type;
  u.x = x;
  u.y = y;
  u.efficiency = efficiency;
  u.specialty = specialty;
  u.reserved = -1;
  u.unit_id = -1;
  u.level = LEVEL_GROUND;
  return u;
}

void place_cities(const BuildGrid& g, const CitySettings& s, const std::vector<UnitType*>& city_types,
                  const ProgressReporter& progress, std::vector<BuilderUnit>& cities) {
  if (!g.usable() || city_types.empty()) return;
  // Squares holding a city, for the neighbour test.
  std::vector<bool> occupied(static_cast<size_t>(g.width) * g.height, false);
  // Starts empty, so cities already in the caller's vector do not block a square.
  auto taken = [&](int x, int y) { return occupied[static_cast<size_t>(x) + static_cast<size_t>(g.width) * y]; };
  int placed = 0;
  int failures = 0;
  while (placed < s.cities && failures < kMaxFailures) {
    progress.percent(static_cast<int>(static_cast<long long>(placed) * 1000 / s.cities));
    int x = pick_coordinate(g.width, g.wrap_columns);
    int y = pick_coordinate(g.height, g.wrap_rows);
    // An abandoned walk does not count as a failure; the pick is simply made again.
    if (is_water(g.at(x, y)) && !walk_to_land(g, x, y)) continue;
    bool crowded = false;
    // Tests the square and its eight neighbours, wrapping even where the map does not, so cities
    // on opposite edges also keep apart.
    for (int dx = -1; dx <= 1 && !crowded; ++dx)
      for (int dy = -1; dy <= 1 && !crowded; ++dy)
        crowded = taken(wrap_index(x + dx, g.width), wrap_index(y + dy, g.height));
    if (crowded) {
      ++failures;
      continue;
    }
    const UnitType& type = *city_types[static_cast<size_t>(wb_random(static_cast<int>(city_types.size())))];
    const int efficiency = city_efficiency(s);
    int specialty = BasicId::kNone;
    if (wb_random(100) + 1 < s.specialty_share && !type.production.empty())
      specialty = BasicId::ToInt(
          type.production[static_cast<size_t>(wb_random(static_cast<int>(type.production.size())))].type);
    cities.push_back(new_city_record(BasicId::ToInt(type.basic_id), x, y, efficiency, specialty));
    occupied[static_cast<size_t>(x) + static_cast<size_t>(g.width) * y] = true;
    ++placed;
  }
}
