// What the viewer shows of the cursor square and its units: the status line of
// a shown unit, the Weather page, the map tool tip and the unit reports' texts.
#include <algorithm>
#include <cstdio>

#include "Source/weather_record.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

namespace {

// The four tables share one index, the weather kind 0 to 5, so a kind keeps its place in each:
// kind 3 is "Rain" as current weather and "Probable Rain" as forecast. Lookups go through
// weather_index.
const char* kCurrentTexts[6] = {"Clear", "Foggy", "Cloudy", "Rain", "Heavy Storms", "Solar Flares"};
const char* kForecastTexts[6] = {"Mostly Clear", "Possible Fog", "Possible Clouds", "Probable Rain",
                                 "Possible Storms", "Solar Interference"};
const char* kProbabilityTexts[6] = {"Clear", "Fog", "Clouds", "Rain", "Storms", "Solar Flares"};
const char* kGlobalTexts[6] = {"Clear", "Foggy", "Cloudy", "Rain", "Heavy Storms", "Solar Flares"};
// Compass steps clockwise from north, so a heading of 2 reads "Heading East" and 7 reads "Heading
// Northwest".
const char* kHeadings[8] = {"Heading North", "Heading Northeast", "Heading East", "Heading Southeast",
                            "Heading South", "Heading Southwest", "Heading West", "Heading Northwest"};

// A kind outside 0 to 5 reads as clear.
int weather_index(int32_t kind) { return kind >= 0 && kind < 6 ? kind : 0; }

const char* type_name(const GameUnit& unit) {
  return unit.m_type_rec && unit.m_type_rec->long_name ? unit.m_type_rec->long_name : "";
}

}  // namespace

// Returns a disabled page while no terrain is loaded or the cursor is off the map. Otherwise the
// page takes one of three shapes: fixed clear texts when there is no record, the coming turns
// under global weather, or the odds that follow a local forecast.
WeatherPage GameViewerClient::weather_page() const {
  WeatherPage page;
  if (m_terrain.empty() || m_cursor.x >= m_width || m_cursor.y >= m_height) return page;
  page.enabled = true;
  // Global weather keeps its record under NOLOC, so every cursor square reads the same one; local
  // weather is keyed by square.
  const auto it = m_weather.find(m_global_weather ? NOLOC : m_cursor.key());
  if (it == m_weather.end()) {
    page.current = "Clear Skies";
    page.forecast = "Perfect Weather";
    page.lines.push_back("Continued Clear");
    return page;
  }
  const WeatherRecord& record = it->second;
  page.current = kCurrentTexts[weather_index(record.m_current)];
  page.forecast = kForecastTexts[weather_index(record.m_forecast)];
  char line[80];
  if (m_global_weather) {
    page.heading = "Global Weather Effects";
    for (std::size_t i = 0; i < m_weather_forecast.size(); ++i) {
      // Entry 0 stands for the next turn, not the present one: on turn 12 the first line starts
      // with "Turn 13 : ".
      std::snprintf(line, sizeof line, "Turn %d : %s", static_cast<int>(m_turn + static_cast<int32_t>(i) + 1),
                    kGlobalTexts[weather_index(m_weather_forecast[i])]);
      page.lines.push_back(line);
    }
    return page;
  }
  page.heading = record.is_stationary() ? "Stationary" : kHeadings[record.m_heading];
  for (const WeatherOddsRow& row : m_weather_odds) {
    // The first row for the forecast kind supplies the lines, such as "(40 %) Rain"; a kind
    // without a row leaves the list empty.
    if (row.m_kind != record.m_forecast) continue;
    for (const WeatherOdds& odds : row.m_pairs) {
      std::snprintf(line, sizeof line, "(%d %%) %s", static_cast<int>(odds.m_weight),
                    kProbabilityTexts[weather_index(odds.m_next_kind)]);
      page.lines.push_back(line);
    }
    break;
  }
  return page;
}

// Negative players are neutral. An index past the player list and a closed seat both read
// "Unclaimed", and an entry without a name gives an empty string.
std::string GameViewerClient::player_name(int32_t player) const {
  if (player < 0) return "Neutral";
  if (static_cast<std::size_t>(player) >= m_players.size()) return "Unclaimed";
  const PlayerEntry& entry = m_players[static_cast<std::size_t>(player)];
  if (entry.m_seat_type == SEAT_CLOSED) return "Unclaimed";
  return entry.m_name.get() ? entry.m_name.get() : "";
}

// Counts the carried units by type and writes them in the order in which the types first appear:
// cargo of types A, B, A gives " 2 A 1 B", leading space included. Ids that find_unit does not
// know are passed over.
std::string GameViewerClient::cargo_text(const GameUnit& unit) const {
  std::vector<std::pair<BasicId, int>> counts;
  for (int32_t id : unit.m_cargo) {
    const GameUnit* carried = find_unit(id);
    if (!carried) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == carried->m_type; });
    if (it == counts.end())
      counts.emplace_back(carried->m_type, 1);
    else
      ++it->second;
  }
  std::string text;
  char part[64];
  for (const auto& [type, n] : counts) {
    const UnitType* t = m_unit_db ? m_unit_db->find_type(type) : nullptr;
    std::snprintf(part, sizeof part, " %d %s", n, t && t->abbreviation ? t->abbreviation : "");
    text += part;
  }
  return text;
}

namespace {
// Sightings belong to kind 2 alone. Kinds 1, 3 and 4 also need a type record with the matching
// flag; other values, 0 among them, take whatever is not a sighting.
bool kind_lists(const GameUnit& unit, int kind) {
  const UnitType* type = unit.m_type_rec;
  const bool sighting = unit.m_gunit_type == GUNIT_SIGHTING;
  switch (kind) {
    case 1: return !sighting && type && type->is_constructor;
    case 2: return sighting;
    case 3: return !sighting && type && type->is_city_type;
    case 4: return !sighting && type && type->is_producer;
    default: return !sighting;
  }
}
}  // namespace

// The pointers are borrowed from the unit maps, so the list is good only while those entries live.
std::vector<GameUnit*> GameViewerClient::collect_report_units(int kind) const {
  std::vector<GameUnit*> list;
  const auto& source = kind == 2 ? m_sightings : m_units;
  for (const auto& [id, unit] : source)
    if (unit && kind_lists(*unit, kind)) list.push_back(unit.get());
  return list;
}

// Looks among the units first and the sightings second, then applies the same filter as
// collect_report_units, so an id of the wrong kind yields null just as an unknown one does.
GameUnit* GameViewerClient::report_unit(int32_t unit_id, int kind) const {
  if (kind < 0 || kind > 4) return nullptr;
  GameUnit* unit = find_unit(unit_id);
  if (!unit)
    if (auto it = m_sightings.find(unit_id); it != m_sightings.end()) unit = it->second.get();
  return unit && kind_lists(*unit, kind) ? unit : nullptr;
}

std::string GameViewerClient::unit_tip_description(const GameUnit& unit) const {
  const char* name = unit.m_name.get();
  std::string out = name && *name ? std::string(name) : std::string("Enemy ") + type_name(unit);
  out += "\r\n";
  const UnitType* type = unit.m_type_rec;
  char part[40];
  if (type && type->is_producer) {
    std::snprintf(part, sizeof part, "(%d%%)\r\n", static_cast<int>(unit.m_prod_eff));
    out += part;
  }
  // The text of another player's unit ends here, which keeps its hits, readiness and orders off
  // the tip.
  if (unit.m_owner != m_player_position) return out;
  const int32_t most = type ? type->max_strength : 0;
  out += "Hits: " + format_value_of_max(unit.m_hits, most);
  if (most >= 2) out += "\r\n";
  if (unit.m_dug_in) out += "(Dug-In)\r\n";
  if (m_rules.m_def_combat_ueff) out += describe_unit_readiness(unit) + "\r\n";
  out += describe_current_order(unit, *this);
  return out;
}

void GameViewerClient::show_unit_info(GameUnit* unit, int reason) {
  // Reason 30 refreshes twice: here with the previous unit still in m_shown_unit, and below with
  // the new one.
  if (reason == 30) refresh_info_window(30);
  // Stored before the refresh, because the window's panels and tab choice read m_shown_unit rather
  // than an argument.
  m_shown_unit = unit;
  refresh_info_window(reason);
  set_unit_cursor(unit, *this);
  if (reason == 30) return;
  if (unit) {
    show_status(::describe_unit(*unit, *this, at_range_limit(*unit)).c_str(), false);
    if (unit->m_type_rec) play_unit_sound(unit->m_type.Value(), 1);
  } else {
    stop_unit_sound();
    // With no unit the status line names the terrain instead; the bounds are tested before
    // terrain_at reads the square.
    if (m_terr_db && m_cursor.x < m_width && m_cursor.y < m_height && !m_terrain.empty())
      if (const TerrainCategory* cat = m_terr_db->category_of_terrain(terrain_at(m_cursor)); cat && cat->name)
        show_status(cat->name, false);
  }
  if (m_tog_uord || m_tog_all_uord) redraw_map();
}

std::string GameViewerClient::map_tip_text(MapLoc square) const {
  if (square.x >= m_width || square.y >= m_height || m_terrain.empty()) return {};
  std::string terrain;
  if (m_terr_db)
    if (const TerrainCategory* cat = m_terr_db->category_of_terrain(terrain_at(square)); cat && cat->name)
      terrain = cat->name;
  const GameUnit* unit = nullptr;
  for (int level = 0; level <= 4 && !unit; ++level) unit = find_unit_at(square, level);
  // snprintf cuts the tip at 1199 characters, so overlong names or comments cost it its end, the
  // terrain line first.
  char text[1200];
  if (!unit) {
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]\r\n-%s-", "Location", square.x, square.y, terrain.c_str());
    return text;
  }
  const char* name = unit->m_name.get();
  const bool named = name && *name;
  char eff[32] = " ";
  if (unit->m_type_rec && unit->m_type_rec->is_producer)
    std::snprintf(eff, sizeof eff, "\r\n(%d%%)", static_cast<int>(unit->m_prod_eff));
  if (unit->m_gunit_type == GUNIT_UNIT) {
    const std::string description = unit_tip_description(*unit);
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]\r\n%s\r\n%s\r\n-%s-", "Location", square.x, square.y,
                  player_name(unit->m_owner).c_str(), description.c_str(), terrain.c_str());
  } else if (unit->m_owner == -1) {
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]%s %s\r\n%s %s%s\r\n%s: %d\r\n-%s-", "Location", square.x,
                  square.y, named ? "\r\n" : " ", named ? name : "\r\n", "Neutral", type_name(*unit), eff,
                  "Last Seen", static_cast<int>(unit->m_seen_turn), terrain.c_str());
  } else {
    // The comment reported with the sighting gets a line of its own.
    const char* comment = unit->m_prod_text.get();
    char comment_part[600] = "\r\n";
    if (comment && *comment) std::snprintf(comment_part, sizeof comment_part, "\r\n%s\r\n", comment);
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]%s%s\r\n%s %s%s\r\n(%s)%s%s: %d\r\n-%s-", "Location", square.x,
                  square.y, named ? "\r\n" : " ", named ? name : " ", "Enemy", type_name(*unit), eff,
                  player_name(unit->m_owner).c_str(), comment_part, "Last Seen", static_cast<int>(unit->m_seen_turn),
                  terrain.c_str());
  }
  return text;
}
