/*
 * Turns the game model's weather, terrain, order points and notes for one square into display
 * texts. Both tab builders first check that there is a map and that the square lies on it, and
 * otherwise return a tab with filled still false. They read the model without changing it and copy
 * the texts into the tab. The small lookup functions map numeric codes to fixed names.
 */
#include "playclient/square_texts.h"

#include <cstdio>

#include "Source/game_play_interface.h"
#include "settings/terrain_db.h"

const char* level_text(int level) {
  switch (level) {
    case 0: return "Orbital";
    case 1: return "Reentry";
    case 2: return "Overflight";
    case 4: return "Sub-Ground";
    default: return "Ground";
  }
}

namespace {

// Codes outside 1 to 5 fall back to the first name, so an unexpected value cannot index past the
// table.
const char* kind_text(int kind) {
  static const char* const kNames[] = {"Clear", "Foggy", "Cloudy", "Rain", "Heavy Storms", "Solar Flares"};
  return kind >= 1 && kind <= 5 ? kNames[kind] : kNames[0];
}
const char* forecast_text(int kind) {
  static const char* const kNames[] = {"Mostly Clear", "Possible Fog", "Possible Clouds", "Probable Rain",
                                       "Possible Storms", "Solar Interference"};
  return kind >= 1 && kind <= 5 ? kNames[kind] : kNames[0];
}
const char* odds_text(int kind) {
  static const char* const kNames[] = {"Clear", "Fog", "Clouds", "Rain", "Storms", "Solar Flares"};
  return kind >= 1 && kind <= 5 ? kNames[kind] : kNames[0];
}
const char* heading_text(int heading) {
  static const char* const kNames[] = {"Heading North", "Heading Northeast", "Heading East", "Heading Southeast",
                                       "Heading South", "Heading Southwest", "Heading West", "Heading Northwest"};
  return heading >= 0 && heading <= 7 ? kNames[heading] : "Stationary";
}

bool square_known(const GamePlayInterface& game, MapLoc square) {
  return !game.m_terrain.empty() && game.on_map(square);
}

}  // namespace

WeatherTab weather_tab(const GamePlayInterface& game, MapLoc square) {
  WeatherTab tab;
  if (!square_known(game, square)) return tab;
  tab.filled = true;
  tab.list_heading = "Forecasts";
  // Global weather is one record under the key NOLOC; otherwise a square has its own record.
  auto it = game.m_weather.find(game.m_global_weather ? NOLOC : square.key());
  // No record means clear weather, with fixed texts and no heading.
  if (it == game.m_weather.end()) {
    tab.current = "Clear Skies";
    tab.forecast = "Perfect Weather";
    tab.lines.push_back("Continued Clear");
    return tab;
  }
  const WeatherRecord& w = it->second;
  tab.current = kind_text(w.m_current);
  tab.forecast = forecast_text(w.m_forecast);
  char line[120];
  if (game.m_global_weather) {
    tab.heading = "Global Weather Effects";
    for (size_t i = 0; i < game.m_weather_forecast.size(); ++i) {
      // The forecast list starts with the coming turn: in turn 5, entry 0 reads "Turn 6".
      std::snprintf(line, sizeof line, "Turn %d : %s", static_cast<int>(game.m_turn + 1 + static_cast<int>(i)),
                    kind_text(game.m_weather_forecast[i]));
      tab.lines.push_back(line);
    }
    return tab;
  }
  tab.heading = heading_text(w.m_heading);
  // The first row whose kind equals the forecast supplies the lines, and the search stops there.
  for (const WeatherOddsRow& row : game.m_weather_odds) {
    if (row.m_kind != w.m_forecast) continue;
    for (const WeatherOdds& odds : row.m_pairs) {
      std::snprintf(line, sizeof line, "(%d %%) %s", static_cast<int>(odds.m_weight), odds_text(odds.m_next_kind));
      tab.lines.push_back(line);
    }
    break;
  }
  return tab;
}

TerrainTab terrain_tab(const GamePlayInterface& game, MapLoc square) {
  TerrainTab tab;
  if (!square_known(game, square)) return tab;
  tab.filled = true;
  char text[120];
  std::snprintf(text, sizeof text, "%s: [ %d, %d ]", "Location", static_cast<int>(square.x), static_cast<int>(square.y));
  tab.location = text;
  const TerrainCategory* c = game.m_terr_db ? game.m_terr_db->category_of_terrain(game.terrain_at(square)) : nullptr;
  if (c && c->description) tab.description = c->description;
  if (c && c->name) tab.name = c->name;
  if (game.is_wasteland(square)) {
    tab.features = "Wasteland";
  } else {
    const int32_t* resource = game.resource_at(square);
    // Road and resource share one line: both with 30 give "Road, Resources : 30", a road alone
    // "Road".
    if (game.has_road(square)) tab.features = resource ? "Road, " : "Road";
    if (resource) tab.features += "Resources : " + std::to_string(*resource);
  }
  for (const auto& point : game.m_order_points)
    if (point && point->m_op_loc == square)
      tab.order_points.emplace_back(point->m_op_name.get() ? point->m_op_name.get() : "", point->m_op_id);
  // With several notes on the square, the last one in map order with a text wins.
  for (const auto& [key, note] : game.m_map_notes)
    if (note && note->m_note_loc == square && note->m_text.get()) tab.location_text = note->m_text.get();
  return tab;
}
