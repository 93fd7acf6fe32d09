/*
 * Splits a finished grid into numbered bodies of connected land, files the cities under them, and
 * picks the bodies the players start on. One array of marks serves the fill as visited flag and
 * mass number at once, so a city finds its mass by reading its own square. The home masses are
 * returned as pointers into the table the fill built, so that table must outlive them.
 */
#include "mapgen/land_masses.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "settings/util.h"

namespace {

// Square marks: 0 not visited, 1 a city square on water, -1 not land or visited,
// 2 and above the number of its land mass. 32 bits: large maps hold more masses
// than 16 bits can number.
constexpr int32_t kUnvisited = 0;
constexpr int32_t kCityOnWater = 1;
constexpr int32_t kNotLand = -1;
constexpr int32_t kFirstMass = 2;

// A low sum means the mass lies near ref; it separates masses that hold equally many cities.
int64_t distance_sum(const LandMass& m, const MapLoc& ref, const BuildGrid& g) {
  int64_t sum = 0;
  for (const CityEntry& c : m.cities) sum += ref.distance(c.loc, g.wrap_columns, g.wrap_rows, g.width, g.height);
  return sum;
}

int64_t efficiency_sum(const LandMass& m) {
  int64_t sum = 0;
  for (const CityEntry& c : m.cities) sum += c.efficiency;
  return sum;
}

}  // namespace

LandMassTable define_land_masses(const BuildGrid& g, const TerrainKinds& kinds,
                                 const std::vector<CityEntry>& cities) {
  LandMassTable masses;
  if (!g.usable()) return masses;
  const int w = g.width;
  const int h = g.height;
  std::vector<int32_t> marks(static_cast<size_t>(w) * h, kUnvisited);
  auto mark = [&](int x, int y) -> int32_t& { return marks[static_cast<size_t>(x) + static_cast<size_t>(w) * y]; };

  // Marked before the scan so that the fill takes these squares for land: a city on shallow water
  // between two coasts joins them into one mass.
  for (const CityEntry& c : cities)
    if (g.on_map(c.loc.x, c.loc.y) && kinds.is_water_or_shallow(g.at(c.loc.x, c.loc.y)))
      mark(c.loc.x, c.loc.y) = kCityOnWater;

  int32_t next_number = kFirstMass;
  std::deque<MapLoc> queue;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int32_t& m = mark(x, y);
      if (m == kUnvisited && !kinds.is_land(g.at(x, y))) m = kNotLand;
      if (m != kCityOnWater && m != kUnvisited) continue;
      LandMass& mass = masses[next_number];
      mass.number = next_number;
      // Numbered before the fill starts, so that a neighbour stepping back does not count the
      // start square again.
      m = next_number;
      mass.square_count = 1;
      queue.assign(1, MapLoc(x, y));
      while (!queue.empty()) {
        const MapLoc here = queue.front();
        queue.pop_front();
        for (int d = 0; d < 8; ++d) {
          MapLoc n = here;
          if (!step_loc(n, XDir(d), YDir(d), w, h, g.wrap_columns, g.wrap_rows)) continue;
          int32_t& nm = mark(n.x, n.y);
          if (nm != kUnvisited && nm != kCityOnWater) continue;
          if (nm == kCityOnWater || kinds.is_land(g.at(n.x, n.y))) {
            nm = next_number;
            ++mass.square_count;
            queue.push_back(n);
          } else {
            nm = kNotLand;
          }
        }
      }
      ++next_number;
    }

  for (const CityEntry& c : cities) {
    // The table's keys start at 2, so the -1 of a city off the map is sure to miss the lookup.
    const int32_t number = g.on_map(c.loc.x, c.loc.y) ? mark(c.loc.x, c.loc.y) : kNotLand;
    auto it = masses.find(number);
    if (it == masses.end()) {
      // Only with the "ASSERT" switch; the city simply belongs to no mass.
      if (assert_switch_on()) show_assertion("placed", "Terravane", __LINE__);
      continue;
    }
    it->second.cities.push_back(c);
  }
  return masses;
}

int home_cell_side(int width, int height, int players) {
  // Odd player numbers are rounded up. On a 100 by 60 map with 3 players k is 4, 6000 / 4 is 1500,
  // and the root 38.7 is cut to 38.
  const int64_t k = players % 2 != 0 ? players + 1 : players;
  if (k <= 0) return 1;
  const int side = static_cast<int>(std::sqrt(static_cast<double>(static_cast<int64_t>(width) * height / k)));
  return std::max(side, 1);
}

std::vector<LandMass*> choose_home_masses(LandMassTable& masses, int players, const BuilderSeat* seats,
                                          const BuildGrid& g) {
  std::vector<LandMass*> chosen;
  if (players <= 0 || !seats) return chosen;
  // The largest demand among the seats sets the bar, so that a chosen mass has enough cities for
  // whichever seat gets it.
  int need = seats[0].city_count;
  for (int j = 1; j < players; ++j) need = std::max(need, seats[j].city_count);

  std::vector<LandMass*> candidates;
  for (auto& entry : masses)
    if (static_cast<int64_t>(entry.second.cities.size()) >= need) candidates.push_back(&entry.second);
  const int count = static_cast<int>(candidates.size());
  if (count < players) return chosen;

  const int side = home_cell_side(g.width, g.height, players);
  const int across = g.width / side;
  auto cell_of = [&](const MapLoc& loc) { return loc.x / side + across * (loc.y / side); };
  // Cells of the partial strips at the right and bottom edges are cells of their own.
  std::vector<bool> taken(static_cast<size_t>(cell_of(MapLoc(g.width - 1, g.height - 1))) + 1, false);

  MapLoc ref(g.width / 2, g.height / 2);
  if (g.wrap_columns && !g.wrap_rows) ref = MapLoc(0, g.height / 2);
  if (g.wrap_rows && !g.wrap_columns) ref = MapLoc(g.width / 2, 0);

  // Fewest cities first, then nearest to ref, then lowest total efficiency. Full ties keep the
  // table's ascending numbers, hence the stable sort.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const LandMass* a, const LandMass* b) {
    if (a->cities.size() != b->cities.size()) return a->cities.size() < b->cities.size();
    const int64_t da = distance_sum(*a, ref, g);
    const int64_t db = distance_sum(*b, ref, g);
    if (da != db) return da < db;
    return efficiency_sum(*a) < efficiency_sum(*b);
  });

  std::vector<bool> is_chosen(static_cast<size_t>(count), false);
  int chosen_count = 0;
  auto try_spread = [&](int c) {
    if (is_chosen[c] || chosen_count >= players) return;
    const LandMass& m = *candidates[c];
    // A mass without cities (a seat asking for none) has no city to find a cell by.
    if (m.cities.empty()) return;
    // One random city stands for the whole mass. If its cell is taken, the mass is passed over in
    // this walk and left to the next one.
    const CityEntry& city = m.cities[static_cast<size_t>(wb_random(static_cast<int>(m.cities.size())))];
    const int cell = cell_of(city.loc);
    if (cell < 0 || cell >= static_cast<int>(taken.size()) || taken[cell]) return;
    taken[cell] = true;
    is_chosen[c] = true;
    ++chosen_count;
  };
  // Walks outwards from a random rank, so the picks tend to have similar city counts. With count 5
  // and v 3 the order is 3, 2, 4, 1, 0.
  const int v = wb_random(count);
  for (int lo = v, hi = v; chosen_count < players && (lo >= 0 || hi < count); --lo, ++hi) {
    if (lo >= 0) try_spread(lo);
    if (hi != lo && hi < count) try_spread(hi);
  }
  // Cell clashes can leave the first walk short, so this one ignores cells. It ends only because
  // count is at least players, which the early return above ensures.
  for (int lo = v, hi = v; chosen_count < players; --lo, ++hi) {
    if (lo >= 0 && !is_chosen[lo]) {
      is_chosen[lo] = true;
      ++chosen_count;
    }
    if (hi != lo && hi < count && !is_chosen[hi]) {
      is_chosen[hi] = true;
      ++chosen_count;
    }
  }

  for (int c = 0; c < count; ++c)
    if (is_chosen[c]) chosen.push_back(candidates[c]);
  std::sort(chosen.begin(), chosen.end(), [](const LandMass* a, const LandMass* b) { return a->number < b->number; });
  return chosen;
}
