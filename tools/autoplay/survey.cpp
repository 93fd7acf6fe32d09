/*
 * Measures the land each seat holds around a chosen city and finds the first meeting of two seats
 * in a batch of events. The land survey first numbers the connected land masses with a flood fill,
 * totalling squares and cities per number, then looks up for each seat the mass under its city.
 * The contact search is independent of it and stops at the first event that qualifies. Both read
 * the engine through const references and keep nothing between calls.
 */
#include "tools/autoplay/survey.h"

#include <cstdio>
#include <deque>
#include <map>

#include "Source/combat_event.h"
#include "Source/event_queue.h"
#include "Source/unit_events.h"
#include "engine/ge.h"
#include "settings/terrain_db.h"

namespace {

// Works by exclusion, so rivers count as land; a square without a category does not.
bool is_land(const GE& engine, MapLoc loc) {
  const TerrainCategory* category = engine.square_category(loc);
  if (!category) return false;
  return category->category_type != TCT_WATER && category->category_type != TCT_SHALLOW &&
         category->category_type != TCT_EDGE;
}

bool is_city(const EngineUnit& unit) { return unit.m_type_info && unit.m_type_info->is_city_type; }

}  // namespace

std::vector<HomeLand> survey_home_lands(const GE& engine) {
  std::vector<HomeLand> homes;
  if (!engine.m_map) return homes;
  const GameMap& map = *engine.m_map;
  const int32_t width = map.width();
  const int32_t height = map.height();
  // Land mass number of every square; 0 none.
  std::vector<int32_t> mass(static_cast<std::size_t>(width * height), 0);
  std::map<int32_t, int32_t> mass_squares;
  std::map<int32_t, int32_t> city_count;  // squares holding a city
  // Filled before the flood fill, because a city makes its square land whatever the terrain. In a
  // row of land, water with a city, land, the three squares form one mass of 3 squares and 1 city.
  std::vector<uint8_t> city_here(mass.size(), 0);
  for (const auto& [id, unit] : engine.m_units)
    if (unit && is_city(*unit) && engine.valid_loc(unit->m_loc)) city_here[map.square_index(unit->m_loc)] = 1;
  int32_t next = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const MapLoc start{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
      const auto index = static_cast<std::size_t>(map.square_index(start));
      if (mass[index] != 0 || !(city_here[index] || is_land(engine, start))) continue;
      const int32_t number = ++next;
      std::deque<MapLoc> queue{start};
      // A square is numbered when it is queued, not when it is taken out; otherwise several
      // neighbours could queue it and it would be counted more than once.
      mass[index] = number;
      while (!queue.empty()) {
        const MapLoc loc = queue.front();
        queue.pop_front();
        ++mass_squares[number];
        if (city_here[map.square_index(loc)]) ++city_count[number];
        for (int d = 0; d < 8; ++d) {
          MapLoc n = loc;
          if (!step_loc(n, XDir(d), YDir(d), width, height, map.x_wrap(), map.y_wrap())) continue;
          const auto ni = static_cast<std::size_t>(map.square_index(n));
          if (mass[ni] != 0 || !(city_here[ni] || is_land(engine, n))) continue;
          mass[ni] = number;
          queue.push_back(n);
        }
      }
    }
  for (int32_t seat = 0; seat < engine.m_total_players; ++seat) {
    HomeLand home;
    home.seat = seat;
    // The capital when there is one, else the seat's first city.
    const EngineUnit* first = nullptr;
    for (const auto& [id, unit] : engine.m_units) {
      if (!unit || !is_city(*unit) || unit->m_owner != seat || !engine.valid_loc(unit->m_loc)) continue;
      // A capital replaces an ordinary city but never another capital, so the result does not
      // depend on where the capital stands in m_units.
      if (!first || (unit->m_capital && !first->m_capital)) first = unit.get();
    }
    if (first) {
      // Never 0 here: the city's square was marked in city_here, so the fill has numbered it.
      const int32_t number = mass[map.square_index(first->m_loc)];
      home.squares = mass_squares[number];
      home.cities = city_count[number];
      for (const auto& [id, unit] : engine.m_units)
        if (unit && is_city(*unit) && unit->m_owner == seat && engine.valid_loc(unit->m_loc) &&
            mass[map.square_index(unit->m_loc)] == number)
          ++home.own_cities;
    }
    // Seats without a city are added too, with zero counts, so an entry's index equals its seat.
    homes.push_back(home);
  }
  return homes;
}

std::string first_contact_in(const EventQueue& batch, const GE& engine) {
  char text[160];
  for (const auto& event : batch.m_events) {
    if (!event || !engine.valid_player(event->m_player)) continue;
    if (event->m_event_type == EVENT_SIGHTING) {
      const auto* seen = dynamic_cast<const SightingEvent*>(event.get());
      if (!seen || !seen->m_unit) continue;
      const int32_t owner = seen->m_unit->m_owner;
      // Sightings of a seat's own units, or of units whose owner is no valid player, are no
      // contact.
      if (!engine.valid_player(owner) || owner == event->m_player) continue;
      std::snprintf(text, sizeof text, "seat %d saw a unit of seat %d", static_cast<int>(event->m_player),
                    static_cast<int>(owner));
      return text;
    }
    if (event->m_event_type == EVENT_COMBAT) {
      const auto* combat = dynamic_cast<const CombatEvent*>(event.get());
      if (!combat || !engine.valid_player(combat->m_att_owner) || !engine.valid_player(combat->m_def_owner) ||
          combat->m_att_owner == combat->m_def_owner)
        continue;
      std::snprintf(text, sizeof text, "seat %d fought seat %d", static_cast<int>(combat->m_att_owner),
                    static_cast<int>(combat->m_def_owner));
      return text;
    }
  }
  return {};
}
