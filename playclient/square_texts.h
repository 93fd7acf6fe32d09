// What the information window's weather and terrain tabs say about a square,
// and the names of the map levels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source/map_loc.h"

class GamePlayInterface;

// 0 "Orbital", 1 "Reentry", 2 "Overflight", 4 "Sub-Ground", anything else "Ground".
const char* level_text(int level);

struct WeatherTab {
  bool filled = false;  // false: no map yet, or the square lies outside it
  std::string current;  // 1958
  std::string forecast;  // 1960
  std::string heading;  // 1961
  std::string list_heading;  // 1962
  std::vector<std::string> lines;  // 1963
};
WeatherTab weather_tab(const GamePlayInterface& game, MapLoc square);

struct TerrainTab {
  bool filled = false;
  std::string location;  // 1233
  std::string description;  // 1229
  std::string name;  // 1230
  std::string features;  // 1965
  std::vector<std::pair<std::string, int32_t>> order_points;  // 1483: name, id
  std::string location_text;  // 1482
};
TerrainTab terrain_tab(const GamePlayInterface& game, MapLoc square);
