/*
 * Decides which seat owns which city by writing owner, capital, efficiency and specialty into the
 * shared city records. Cities that arrive marked as capitals, or a lack of home masses, lead to
 * random draws over the whole map; otherwise seats draw their cities from a home mass. Lists of
 * city indexes shrink as they are drawn from, which keeps a city from being handed out twice.
 * Important cities are marked last and do not depend on ownership.
 */
#include "mapgen/city_owners.h"

#include <algorithm>

#include "settings/basic_id.h"

namespace {

// Removes the drawn entry, so repeated calls give distinct values, and the rest keep their order.
// The list must not be empty: wb_random(0) answers 0 and list[0] would not exist.
template <class T>
T take_at_random(std::vector<T>& list) {
  const size_t i = static_cast<size_t>(wb_random(static_cast<int>(list.size())));
  T value = list[i];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  return value;
}

// Without the capital flag an existing mark stays as it is; it is not cleared.
void make_start_city(BuilderUnit& city, int owner, bool capital) {
  city.owner = owner;
  if (capital) city.capital = 1;
  city.efficiency = 100;
  city.specialty = BasicId::kNone;
}

bool seat_plays(const OwnerSettings& s, int j) { return s.seats[j].excluded == 0; }

// Step 2 without nearest cities: rounds in which every seat with cities still to
// come draws one.
void assign_in_cycles(std::vector<BuilderUnit>& cities, std::vector<int>& presets, bool capitals,
                      bool had_presets, const OwnerSettings& s) {
  const int count = static_cast<int>(cities.size());
  int assigned = 0;
  bool gave = true;
  // m is the round number, and a seat takes part while its city_count is above m. With counts 3
  // and 1, round 0 serves both seats and rounds 1 and 2 only the first. A round that gives nothing
  // ends the loop, even with cities left over.
  for (int m = 0; assigned < count && gave && s.players > 0; ++m) {
    gave = false;
    for (int j = 0; j < s.players && assigned < count; ++j) {
      if (!seat_plays(s, j) || s.seats[j].city_count <= m) continue;
      int pick;
      do {
        // Preset capitals go first, in whatever round, until the list is empty; after that the
        // draw repeats until it hits an unowned city. One exists as long as assigned is below
        // count, provided the cities came in without owners.
        pick = capitals && !presets.empty() ? take_at_random(presets) : wb_random(count);
      } while (cities[pick].owner != -1);
      BuilderUnit& city = cities[pick];
      city.owner = j;
      if (m == 0) {
        if (capitals) city.capital = 1;
        city.specialty = BasicId::kNone;
        // Preset capitals mean the cities were prepared beforehand, so their efficiency is kept.
        if (!had_presets) city.efficiency = 100;
      }
      ++assigned;
      gave = true;
    }
  }
}

// Step 2 with nearest cities: each seat in random order gets a start city, then
// random further cities.
void assign_start_cities(std::vector<BuilderUnit>& cities, std::vector<int>& presets, bool capitals,
                         const OwnerSettings& s) {
  std::vector<int> others;
  // Capitals are kept out of this list, so a further city drawn from it is never a preset one.
  for (int i = 0; i < static_cast<int>(cities.size()); ++i)
    if (!cities[i].capital) others.push_back(i);
  std::vector<int> seats;
  for (int j = 0; j < s.players; ++j)
    if (seat_plays(s, j)) seats.push_back(j);
  while (!seats.empty()) {
    const int j = take_at_random(seats);
    // A seat for which no city is left starts without one.
    if (presets.empty() && others.empty()) continue;
    const int start = !presets.empty() ? take_at_random(presets) : take_at_random(others);
    make_start_city(cities[start], j, capitals);
    int owned = 1;
    while (owned < s.seats[j].city_count && !others.empty()) {
      cities[take_at_random(others)].owner = j;
      ++owned;
    }
  }
}

// Step 3: each seat's cities come from its own home mass.
void assign_home_masses(const std::vector<LandMass*>& chosen, std::vector<BuilderUnit>& cities,
                        const OwnerSettings& s, const BuildGrid& g) {
  std::vector<LandMass*> remaining = chosen;
  for (int j = 0; j < s.players && !remaining.empty(); ++j) {
    if (!seat_plays(s, j)) continue;
    // The mass leaves the remaining list, so no two seats share a home, and seats after the last
    // mass get nothing here. The city list is a copy, which leaves the mass itself unchanged.
    std::vector<CityEntry> copy = take_at_random(remaining)->cities;
    const int wanted = s.seats[j].city_count;
    if (!s.nearest_cities) {
      for (int k = 0; k < wanted && !copy.empty(); ++k) {
        BuilderUnit& city = cities[take_at_random(copy).index];
        if (k == 0)
          make_start_city(city, j, s.capitals);
        else
          city.owner = j;
      }
      continue;
    }
    if (copy.empty()) continue;
    const MapLoc centre = copy[static_cast<size_t>(wb_random(static_cast<int>(copy.size())))].loc;
    // The centre is still in the list and sorts to the front at distance 0, so it becomes the
    // start city at k == 0. Ties keep their list order.
    std::stable_sort(copy.begin(), copy.end(), [&](const CityEntry& a, const CityEntry& b) {
      return centre.distance(a.loc, g.wrap_columns, g.wrap_rows, g.width, g.height) <
             centre.distance(b.loc, g.wrap_columns, g.wrap_rows, g.width, g.height);
    });
    for (int k = 0; k < wanted && k < static_cast<int>(copy.size()); ++k) {
      BuilderUnit& city = cities[copy[k].index];
      if (k == 0)
        make_start_city(city, j, s.capitals);
      else
        city.owner = j;
    }
  }
}

void mark_important(std::vector<BuilderUnit>& cities, int important_count) {
  const int count = static_cast<int>(cities.size());
  if (count == 0) return;
  // With 8 cities, a setting of 0 or 12 draws 1 to 8 instead, and 5 is used as it is. Keeping
  // wanted within count lets the redraw below find an unmarked city each time.
  const int wanted = important_count == 0 || important_count > count ? wb_random(count) + 1 : important_count;
  for (int k = 0; k < wanted; ++k) {
    int pick;
    do pick = wb_random(count);
    while (cities[pick].important);
    cities[pick].important = 1;
  }
}

}  // namespace

void assign_city_owners(const std::vector<LandMass*>& chosen, std::vector<BuilderUnit>& cities,
                        const OwnerSettings& settings, const BuildGrid& grid) {
  // A local copy, because a null seat array must turn into zero players before a loop reads it.
  OwnerSettings s = settings;
  if (!s.seats) s.players = 0;
  std::vector<int> presets;
  for (int i = 0; i < static_cast<int>(cities.size()); ++i)
    if (cities[i].capital) presets.push_back(i);
  const bool had_presets = !presets.empty();
  const bool capitals = s.capitals || had_presets;
  // Preset capitals take precedence over home masses, since drawing from a mass would ignore them.
  if (chosen.empty() || had_presets) {
    if (s.nearest_cities)
      assign_start_cities(cities, presets, capitals, s);
    else
      assign_in_cycles(cities, presets, capitals, had_presets, s);
  } else {
    s.capitals = capitals;
    assign_home_masses(chosen, cities, s, grid);
  }
  if (s.important_cities) mark_important(cities, s.important_count);
}
